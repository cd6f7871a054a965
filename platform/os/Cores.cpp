/*
 * Counts the cores the calling thread's affinity mask allows, and falls back to the hardware
 * thread count, never returning 0.
 */
#include "platform/os/Cores.h"

#include <sched.h>

#include <thread>

namespace cb::os {

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
    const unsigned all = std::thread::hardware_concurrency();
    return all ? all : 1;
}

}  // namespace cb::os
