/*
 * Answers whether the vector loops may run: the processor must have the instructions and no
 * portable scope may be alive. The scopes are counted, so overlapping ones on several threads keep
 * the portable loops until the last has ended.
 */
#include "platform/imaging/PortableKernels.h"

#include <atomic>

namespace kavio::CocoaLibMod::CIKernel {

namespace {

// How many ScopedPortableKernels live.
std::atomic<int> gPortableScopes{0};

bool ProcessorHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

bool ProcessorHasAvx512Vbmi() {
#if defined(__x86_64__) && defined(__GNUC__)
    // The answer is yes only when all three features are reported.
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

} // namespace

bool KernelsUseAvx512Vbmi() {
    return ProcessorHasAvx512Vbmi() && gPortableScopes.load(std::memory_order_relaxed) == 0;
}

bool KernelsUseAvx2() { return ProcessorHasAvx2() && gPortableScopes.load(std::memory_order_relaxed) == 0; }

ScopedPortableKernels::ScopedPortableKernels() { gPortableScopes.fetch_add(1); }

ScopedPortableKernels::~ScopedPortableKernels() { gPortableScopes.fetch_sub(1); }

} // namespace kavio::CocoaLibMod::CIKernel
