// The pixel kernels with loops written for AVX2 (the fixed-point Gaussian's,
// the zoom blur's passes) or for AVX-512 with byte permutes (the tone
// curves' table look-ups) take them where the processor has it, and their
// portable loops elsewhere; both give the same bytes (the same integer
// operations, the same table). KernelsUseAvx2 and KernelsUseAvx512Vbmi
// answer which; the processor is asked once.
//
// Threads: any. A ScopedPortableKernels (tests) makes every kernel take its
// portable loops while it lives, on every thread, so that a test can compare
// the two.
#pragma once

namespace kavio::CocoaLibMod::CIKernel {

bool KernelsUseAvx2();
bool KernelsUseAvx512Vbmi();

class ScopedPortableKernels {
public:
    ScopedPortableKernels();
    ~ScopedPortableKernels();
    ScopedPortableKernels(const ScopedPortableKernels&) = delete;
    ScopedPortableKernels& operator=(const ScopedPortableKernels&) = delete;
};

} // namespace kavio::CocoaLibMod::CIKernel
