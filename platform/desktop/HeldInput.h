#pragma once
// The program's only ways of running events from inside a long piece of work
// (an opening, a query, a report, a copy): windows repaint, timers and the
// answers of other threads run, but the user's keys, clicks and window
// closes wait in the window system's queue. They are taken up once an event
// loop that takes input has nothing else to do, so none of them runs on a
// half-built state. A wait that must take some input (the wait for a server,
// which Escape ends) filters it instead. User-interface thread only.
class QEventLoop;

namespace cb::os {

// Runs the events that are pending, the user's input held back.
void ProcessEventsHoldingInput();
// Waits until something other than input happens (a timer, a post from
// another thread), then runs what is pending, the user's input held back.
void WaitForEventsHoldingInput();
// Runs the loop until it quits, the user's input held back; answers the
// loop's exit code.
int ExecHoldingInput(QEventLoop& loop);

}  // namespace cb::os
