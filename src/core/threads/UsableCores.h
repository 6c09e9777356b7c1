// UsableCores: how many processor cores this process may run on, for sizing
// thread pools. The count is that of the process's CPU affinity mask
// (sched_getaffinity), which taskset, a container's cpuset and a CI runner's
// pinning narrow; std::thread::hardware_concurrency() counts every core of
// the machine instead, and a pool sized by it runs more threads than cores
// that then take turns on the few they may use.
//
// Threads: any; asks the kernel on every call (a mask changed while the
// program runs counts from the next call on). Failures: none; when the mask
// cannot be read the machine's core count is answered, and never less than 1.
#pragma once

namespace kavio {

int UsableCores();

} // namespace kavio
