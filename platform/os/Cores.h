#pragma once
// How many cores work may be shared out over.
namespace cb::os {

// The cores the calling thread may run on, at least 1: a program started on
// fewer cores than the machine has (taskset, a container's CPU set) keeps to
// them, where more threads than cores would take turns and slow the work.
unsigned UsableCores();

}  // namespace cb::os
