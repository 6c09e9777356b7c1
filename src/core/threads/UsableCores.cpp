#include "core/threads/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace kavio {

int UsableCores() {
    // A fixed set covers 1024 cores; larger machines need a mask of their size.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(size_t(cpus));
        if (!set) break;
        const size_t bytes = CPU_ALLOC_SIZE(size_t(cpus));
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int error = errno;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read) return std::max(1, count);
        if (error != EINVAL) break; // EINVAL: the kernel's mask is larger
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace kavio
