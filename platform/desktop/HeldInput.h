#pragma once
// The program's only ways of running events from inside a long piece of work
// (an opening, a query, a report, a copy): windows repaint, timers and the
// answers of other threads run, but the user's keys, clicks and window
// closes wait in the window system's queue. They are taken up once an event
// loop that takes input has nothing else to do, so none of them runs on a
// half-built state. A wait that must take some input (the wait for a server,
// which Escape ends) filters it instead. User-interface thread only.
#include <functional>

class QEventLoop;
class QObject;

namespace cb::os {

// Runs the events that are pending, the user's input held back.
void ProcessEventsHoldingInput();
// Waits until something other than input happens (a timer, a post from
// another thread), then runs what is pending, the user's input held back.
void WaitForEventsHoldingInput();
// Runs the loop until it quits, the user's input held back; answers the
// loop's exit code.
int ExecHoldingInput(QEventLoop& loop);

// Between gestures. A piece of work is under way while the busy mark is on
// (the busy cursor sets it), while events are run from inside work (the
// functions above), and while a wait of the work's own that takes some
// input runs events (TWorkPump: the wait for a server).
void SetWorkUnderWay(bool on);
bool WorkUnderWay();
// Runs step from an event loop that takes the user's input, once no work is
// under way: at the next turn of the loop when none is, else once the work
// is done and the program waits for the user again. A step whose context
// (qApp when null) has gone does not run.
void AfterWork(QObject* context, std::function<void()> step);

// Marks a wait of the work's own that runs events (and filters the user's
// input itself) for as long as it lives.
class TWorkPump {
public:
    TWorkPump();
    ~TWorkPump();
    TWorkPump(const TWorkPump&) = delete;
    TWorkPump& operator=(const TWorkPump&) = delete;
};

}  // namespace cb::os
