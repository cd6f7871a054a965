#pragma once
// The program's run from start to end: start-up tables and help state,
// loading screen, singletons, main window, event loop, then everything
// freed in order. Returns the exit status: 0 after a normal close,
// non-zero when start-up failed (the failure is logged and shown first).
//
// The environment variable CB_QUIT_AFTER_MS=<n> closes the main window
// (through its normal close) and any start-up message n ms after they show;
// it serves unattended runs.
//
// The switch "--startup-time" measures the start: once the grid has painted
// for the first time the program prints "Start to first painted grid: N ms"
// (from the process's start) on standard output and closes. Without a grid
// to paint it prints why and ends with status 2.
#include <string>
#include <vector>

namespace cb::app {

// An upgrade stopped half way is finished first, before the program reads
// any of its files, with the loading screen saying so meanwhile; what it
// came to is said first, and the program does not run on a set half done
// (cb::upgrade::FinishStoppedUpgradeAtStart).
int RunApplication(int& argc, char** argv);

// What the program offers from start-up on, registered by RunApplication
// first: the analysis-server provider, the chart's series, function and
// tool types, the chart export formats and the chart editors.
void RegisterProgramTypes();

// Milliseconds since the process started (from the kernel's start time).
double MillisecondsSinceProcessStart();

}  // namespace cb::app
