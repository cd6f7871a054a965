#pragma once
// The seven thread priorities components offer, and applying one to the
// calling thread or another thread of the process.
namespace cb::os {

enum TThreadPriority {
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

// The nice value a priority stands for (idle 19 ... time-critical -19).
int NiceOf(TThreadPriority priority);
// Applies it to the calling thread; raising above normal needs privileges
// and quietly stays at normal without them.
void ApplyToCurrentThread(TThreadPriority priority);
// The calling thread's id, for ApplyToThread.
long CurrentThreadId();
// Applies it to the thread of that id (of this process), as above.
void ApplyToThread(long threadId, TThreadPriority priority);

}  // namespace cb::os
