#pragma once
// A process as the files it leaves name it: its id and the moment it
// started (clock ticks since the boot, as /proc/<pid>/stat gives it). An id
// alone names whichever process has it now, which after its writer's end
// may be another one; with its start it names that writer only.
#include <cstdint>
#include <ctime>

namespace cb::rtl {

// The start of the process (clock ticks since the boot); 0 when no process
// has that id (or it cannot be read).
std::uint64_t ProcessStartTicks(long pid);

// Whether the process that has that id now is the one that started at
// startTicks.
bool ProcessRuns(long pid, std::uint64_t startTicks);

// Whether the process that has that id now may have written something
// last changed at changed: it runs and started no later than that (a
// process started afterwards only has the id again). For names that carry
// the id alone.
bool ProcessMayHaveWritten(long pid, const timespec& changed);

}  // namespace cb::rtl
