#include "platform/desktop/HeldInput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace cb::os {

namespace {

// Calls of the functions below under way, and whether one of them may have
// left input aside. Nothing wakes the event loop again for input it set
// aside once (the window system has told it already), so the first events
// run that takes input, blocking or not, is woken for it.
int gHolding = 0;
bool gHeld = false;
// The work's own waits running events, and the busy mark.
int gPumps = 0;
bool gBusy = false;

// Steps waiting for the end of the work, in order.
struct TAfterWork {
    QPointer<QObject> Context;
    std::function<void()> Step;
};
std::vector<TAfterWork>& Waiting() {
    static std::vector<TAfterWork> steps;
    return steps;
}

void Release();

// While steps wait, a look every 50 ms whether the work is done, from any
// loop that runs timers (one that never blocks, such as a test's wait, too).
void WatchWork() {
    static bool watching = false;
    if (watching || Waiting().empty()) return;
    watching = true;
    QTimer::singleShot(50, QCoreApplication::instance(), [] {
        watching = false;
        Release();
        WatchWork();
    });
}

// Runs a step, or puts it back in the queue while work is (again) under way.
void RunOrWait(TAfterWork step) {
    if (!step.Context) return;
    if (WorkUnderWay()) {
        Waiting().push_back(std::move(step));
        WatchWork();
        return;
    }
    step.Step();
}

// Hands the waiting steps to the event loop: each runs from it, not from
// inside the dispatcher's own signal.
void Release() {
    if (Waiting().empty() || WorkUnderWay()) return;
    std::vector<TAfterWork> steps = std::exchange(Waiting(), {});
    for (TAfterWork& s : steps) {
        QObject* context = s.Context.data();
        if (!context) continue;
        QMetaObject::invokeMethod(
            context, [s = std::move(s)]() mutable { RunOrWait(std::move(s)); }, Qt::QueuedConnection);
    }
}

void WatchLoops() {
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || watched == dispatcher) return;
    watched = dispatcher;
    const auto takeUp = [dispatcher] {
        if (gHolding == 0 && std::exchange(gHeld, false)) dispatcher->wakeUp();
    };
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, takeUp);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, takeUp);
    // A loop that is about to wait for the user, with no work under way,
    // is between gestures.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { Release(); });
}

class THold {
public:
    THold() {
        WatchLoops();
        ++gHolding;
    }
    ~THold() {
        --gHolding;
        gHeld = true;
    }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;
};

}  // namespace

void ProcessEventsHoldingInput() {
    const THold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitForEventsHoldingInput() {
    const THold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

int ExecHoldingInput(QEventLoop& loop) {
    const THold hold;
    return loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void SetWorkUnderWay(bool on) {
    WatchLoops();
    gBusy = on;
}

bool WorkUnderWay() {
    return gBusy || gHolding > 0 || gPumps > 0;
}

void AfterWork(QObject* context, std::function<void()> step) {
    WatchLoops();
    if (!context) context = QCoreApplication::instance();
    if (!context || !step) return;
    Waiting().push_back({context, std::move(step)});
    // Without work under way the step runs at the next turn of the loop.
    Release();
    WatchWork();
}

TWorkPump::TWorkPump() {
    WatchLoops();
    ++gPumps;
}

TWorkPump::~TWorkPump() {
    --gPumps;
}

}  // namespace cb::os
