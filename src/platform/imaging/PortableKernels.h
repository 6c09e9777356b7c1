// The pixel kernels with loops written for AVX2 (the fixed-point Gaussian's,
// the zoom blur's passes) take them where the processor has it, and their
// portable loops elsewhere; both give the same bytes (the same integer
// operations). KernelsUseAvx2 answers which; the processor is asked once.
//
// Threads: any. A ScopedPortableKernels (tests) makes every kernel take its
// portable loops while it lives, on every thread, so that a test can compare
// the two.
#pragma once

namespace kavio::CocoaLibMod::CIKernel {

bool KernelsUseAvx2();

class ScopedPortableKernels {
public:
    ScopedPortableKernels();
    ~ScopedPortableKernels();
    ScopedPortableKernels(const ScopedPortableKernels&) = delete;
    ScopedPortableKernels& operator=(const ScopedPortableKernels&) = delete;
};

} // namespace kavio::CocoaLibMod::CIKernel
