/*
 * Turns the seven priorities into nice values and sets one on a single thread: setpriority given a
 * kernel thread id from gettid changes that thread alone on Linux.
 */
#include "platform/os/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace cb::os {

int NiceOf(TThreadPriority priority) {
    switch (priority) {
    case tpIdle:
        return 19;
    case tpLowest:
        return 10;
    case tpLower:
        return 5;
    case tpNormal:
        return 0;
    case tpHigher:
        return -5;
    case tpHighest:
        return -10;
    case tpTimeCritical:
        return -19;
    }
    // A value outside the enumeration gets the normal nice value, 0.
    return 0;
}

void ApplyToCurrentThread(TThreadPriority priority) {
    ApplyToThread(CurrentThreadId(), priority);
}

long CurrentThreadId() {
    // The kernel thread id, not a pthread_t, is what setpriority takes.
    return static_cast<long>(::syscall(SYS_gettid));
}

// The result of setpriority is ignored.
void ApplyToThread(long threadId, TThreadPriority priority) {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), NiceOf(priority));
}

}  // namespace cb::os
