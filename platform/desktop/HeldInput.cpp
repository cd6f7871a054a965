#include "platform/desktop/HeldInput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <utility>

namespace cb::os {

namespace {

// Calls of the functions below under way, and whether one of them may have
// left input aside. Nothing wakes the event loop again for input it set
// aside once (the window system has told it already), so the first events
// run that takes input, blocking or not, is woken for it.
int gHolding = 0;
bool gHeld = false;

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

}  // namespace cb::os
