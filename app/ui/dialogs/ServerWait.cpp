#include "app/ui/dialogs/ServerWait.h"

#include "app/ui/dialogs/MDXProgressScreen.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/desktop/HeldInput.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace cb::app {

namespace {

// A wait shorter than this shows no window (most answers come sooner).
constexpr long kShowScreenAfterMs = 250;

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The watch of the user-interface thread's requests, and of the work other
// threads do for it (a copy's requests, WaitForWork). While a request
// waits, pending events are processed through a filter that holds off the
// user's input: windows repaint, timers run, nothing the user does starts
// another change meanwhile. Escape, in any window, ends the wait; so do
// the Cancel button a window offers while it waits and closing the main
// window. After a stop no request is sent until the change that waited has
// unwound: until the event loop it ran from waits for the user, or the user
// presses a key or a button there (not in a message it shows on the way).
class TServerWait final : public QObject, public cb::olap::xmla::RequestWatch {
public:
    explicit TServerWait(QWidget* owner) : FOwner(owner) {
        qApp->installEventFilter(this);
        // An event loop with nothing to do: whatever was stopped has ended.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (!FActive && OutsideStoppedChange()) FStopped = false;
            });
    }
    ~TServerWait() override {
        Done();
        qApp->removeEventFilter(this);
    }

    bool Waiting(long waitedMs) override {
        if (FInside) return !Ended();  // an event handler's own request
        FInside = true;
        FActive = true;
        if (!FScreen && !FOwnProgress && waitedMs >= kShowScreenAfterMs && !Ended()) {
            QWidget* over = QApplication::activeModalWidget();
            if (!over) over = FOwner;
            FScreen = std::make_unique<TfrmMDXProgressScreen>(over);
            FScreen->show();
        }
        // Input that a pump without input took aside (the waiting window's
        // tick does so) is handed out only once the event dispatcher is
        // woken again: Escape would wait for the next event the window
        // system sends, which may not come while the user waits.
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
        const cb::os::TWorkPump pump;  // a change is under way meanwhile
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        FInside = false;
        return !Ended();
    }

    void Done() override {
        if (FInside) return;
        FScreen.reset();
        FActive = false;
    }

    bool Stopped() const override { return Ended(); }

    // The button's clicks cancel until another (or none) is set; its window
    // shows its own progress when ownProgress (no "Loading ..." window).
    void SetCancelButton(QAbstractButton* button, bool ownProgress) {
        QObject::disconnect(FClicked);
        FCancelButton = button;
        FCancelled = false;
        FOwnProgress = button && ownProgress;
        if (button) FClicked = connect(button, &QAbstractButton::clicked, this, [this] { FCancelled = true; });
    }
    bool Cancelled() const { return FCancelled; }
    bool Active() const { return FActive; }
    // Ends the wait under way and every request begun before the change
    // that waited has unwound.
    void Stop() {
        if (FActive) StopChange();
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!FActive) {
            // What the user does next is a new start.
            if (FStopped && event->spontaneous() && OutsideStoppedChange() &&
                (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
                FStopped = false;
            return false;
        }
        QWidget* cancelWindow = FCancelButton ? FCancelButton->window() : nullptr;
        const bool inCancelWindow =
            cancelWindow && (target == cancelWindow->windowHandle() ||
                             (target->isWidgetType() && static_cast<QWidget*>(target)->window() == cancelWindow));
        // Windows close as they would (the main window ends the wait
        // first); closing the one with the Cancel button cancels too.
        if (event->type() == QEvent::Close) {
            if (inCancelWindow) FCancelled = true;
            return false;
        }
        if (!IsInput(event->type())) return false;
        // Escape stops; the window with the Cancel button stays open.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            StopChange();
            return true;
        }
        if (inCancelWindow) {
            // The window passes the button's mouse events on to it.
            if (!target->isWidgetType()) return false;
            auto* widget = static_cast<QWidget*>(target);
            if (widget == FCancelButton || FCancelButton->isAncestorOf(widget)) return false;
        }
        event->ignore();
        return true;  // held off
    }

private:
    bool Ended() const { return FCancelled || FStopped; }

    void StopChange() {
        if (!FStopped) FStopLoopLevel = QThread::currentThread()->loopLevel();
        FStopped = true;
    }
    // In the event loop the stopped change ran from, or one around it; not
    // in a window it opened on its way out.
    bool OutsideStoppedChange() const { return QThread::currentThread()->loopLevel() <= FStopLoopLevel; }

    QPointer<QWidget> FOwner;
    QPointer<QAbstractButton> FCancelButton;
    QMetaObject::Connection FClicked;
    std::unique_ptr<TfrmMDXProgressScreen> FScreen;
    bool FInside = false, FActive = false, FCancelled = false, FStopped = false, FOwnProgress = false;
    int FStopLoopLevel = 0;
};

std::unique_ptr<TServerWait> gWait;

}  // namespace

void InstallServerWait(QWidget* owner) {
    RemoveServerWait();
    gWait = std::make_unique<TServerWait>(owner);
    cb::olap::xmla::SetRequestWatch(gWait.get());
}

void RemoveServerWait() {
    if (!gWait) return;
    cb::olap::xmla::SetRequestWatch(nullptr);
    gWait.reset();
}

bool WaitingForServer() {
    return gWait && gWait->Active();
}

void StopServerWait() {
    if (gWait) gWait->Stop();
}

TServerRequestCancel::TServerRequestCancel(QAbstractButton* button, bool ownProgress) {
    if (!gWait) return;
    gWait->SetCancelButton(button, ownProgress);
}

TServerRequestCancel::~TServerRequestCancel() {
    if (!gWait) return;
    gWait->SetCancelButton(nullptr, false);
}

bool TServerRequestCancel::Cancelled() const {
    return gWait && gWait->Cancelled();
}

}  // namespace cb::app
