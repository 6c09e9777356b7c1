// KAVIO_VECTOR_CLONES before a function with inner loops the compiler
// vectorises: on x86-64 with GCC it builds a second copy for processors with
// AVX2 and FMA, chosen once at load time (the sanitizer builds keep one
// copy). Each copy gives the same result whatever the tiling and threads.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) &&            \
    !defined(__SANITIZE_ADDRESS__)
#define KAVIO_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define KAVIO_VECTOR_CLONES
#endif
