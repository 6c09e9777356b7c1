// NarrowAffinity: lets the calling process run on only the first `cores` of
// the cores it may use now (sched_setaffinity), as taskset or a container's
// CPU limit would, for tests of what sizes itself by the usable cores. Call
// it in a death test's child (threadsafe style, so that the child starts
// afresh and nothing was sized before), never in the test process itself.
// Answers how many cores the process may use afterwards: `cores`, or fewer
// when it had fewer to begin with; 0 when the mask could not be changed.
#pragma once

#include <sched.h>

namespace kavio::test {

inline int NarrowAffinity(int cores) {
    cpu_set_t now, narrow;
    CPU_ZERO(&now);
    CPU_ZERO(&narrow);
    if (sched_getaffinity(0, sizeof now, &now) != 0) return 0;
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < cores; ++cpu) {
        if (!CPU_ISSET(cpu, &now)) continue;
        CPU_SET(cpu, &narrow);
        ++kept;
    }
    return sched_setaffinity(0, sizeof narrow, &narrow) == 0 ? kept : 0;
}

} // namespace kavio::test
