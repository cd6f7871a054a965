#include "platform/desktop/FreeableWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QThread>

#include "platform/rtl/LoopProbe.h"

namespace cb::desktop {

namespace {

// Asks for one drain of the waiting deletions when the toolkit's loop runs
// its deferred deletes: by then its dispatch has returned, and a drain
// posted outside a nested loop waits for that loop to end.
class TDrainRequest : public QObject {
public:
    ~TDrainRequest() override {
        if (!FCancelled) cb::rtl::DrainFreed();
    }
    bool FCancelled = false;
};

// Keeps the focus-out events from a widget that loses the focus as it goes.
class TQuietFocusOut : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        return e->type() == QEvent::FocusOut || e->type() == QEvent::FocusAboutToChange;
    }
};

// Every event the toolkit dispatches in the program counts as a call under
// way, whatever its receiver (a kit widget, a plain window's slot, a
// timer's function): what it frees waits for the end of the turn of the
// loop, when the drain request the turn's first event asked for is taken.
// A deferred delete is no call into its object (TFreeableWidget::Counts).
class TTurnMarker : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (TFreeableWidget::Counts(e)) cb::rtl::MarkTurn();
        return false;
    }
};

bool LoopRuns() {
    QThread* thread = QThread::currentThread();
    return thread && thread->loopLevel() > 0;
}

// Freed with its parent, whose list no longer holds it by then.
bool GoesWithItsParent(const QWidget* widget) {
    const QObject* parent = widget->parent();
    return parent && !parent->children().contains(widget);
}

// The focus inside a widget that goes with its parent is let go quietly,
// not handed on: handing it on, or a button's losing it, searches the
// window's widgets for its default button, the parent's children half gone
// among them.
void DropFocusQuietly(QWidget* widget) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !(focus == widget || widget->isAncestorOf(focus))) return;
    TQuietFocusOut quiet;
    focus->installEventFilter(&quiet);
    focus->clearFocus();
    focus->removeEventFilter(&quiet);
}

QPointer<TDrainRequest>& PendingRequest() {
    static QPointer<TDrainRequest> request;
    return request;
}

QPointer<TTurnMarker>& Marker() {
    static QPointer<TTurnMarker> marker;
    return marker;
}

// The application is ending: what is freed from now goes at once.
bool& Ending() {
    static bool ending = false;
    return ending;
}

bool ScheduleDrain() {
    if (!QCoreApplication::instance() || Ending()) return false;
    if (!PendingRequest()) {
        PendingRequest() = new TDrainRequest;
        PendingRequest()->deleteLater();
    }
    return true;
}

// The application's end deletes what still waits, widgets while the
// toolkit still stands.
void DrainAtEnd() {
    Ending() = true;
    delete Marker().data();
    if (TDrainRequest* request = PendingRequest()) {
        request->FCancelled = true;
        delete request;
    }
    cb::rtl::DrainFreedAtExit();
}

void InstallScheduler() {
    static const bool installed = [] {
        cb::rtl::SetFreeScheduler(&ScheduleDrain);
        cb::rtl::SetLoopProbe(&LoopRuns);
        qAddPostRoutine(&DrainAtEnd);
        return true;
    }();
    (void)installed;
    // The application's events mark the turns (the marker goes with it).
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || Marker() || Ending()) return;
    Marker() = new TTurnMarker;
    Marker()->setParent(app);
    app->installEventFilter(Marker());
}

}  // namespace

// Installed as the application starts (and by the first kit widget).
Q_COREAPP_STARTUP_FUNCTION(InstallScheduler)

TFreeableWidget::TFreeableWidget(QWidget* self) : FSelf(self) {
    InstallScheduler();
}

void TFreeableWidget::FreeWhole() {
    // Its destruction is under way (a handler its destructor ran frees it
    // again): that destruction goes on, once.
    if (FDestroying) return;
    if (cb::rtl::TCallDepth::Busy()) {
        // Freed again while it waits (its parent going now): it leaves that
        // parent, which no longer holds it.
        const bool first = cb::rtl::DeferFree(FSelf, [](void* waiting) { delete static_cast<QWidget*>(waiting); });
        FGone = true;
        takeAway();
        if (first) TakenAway();
        return;
    }
    cb::rtl::ForgetDeferred(FSelf);
    // It goes now, and the parts its destruction frees go with it.
    const cb::rtl::TSettled settled;
    FDestroying = true;
    QWidget* self = FSelf;
    if (GoesWithItsParent(self)) DropFocusQuietly(self);
    void* whole = dynamic_cast<void*>(self);
    self->~QWidget();
    ::operator delete(whole);
}

void TFreeableWidget::takeAway() {
    const bool withParent = GoesWithItsParent(FSelf);
    if (withParent) DropFocusQuietly(FSelf);
    if (!FSelf->isHidden()) FSelf->hide();
    // The dialogs it owns that are up end their loops, as they would going
    // with it.
    QList<QPointer<QDialog>> dialogs;
    for (QDialog* dialog : FSelf->findChildren<QDialog*>())
        if (dialog->isWindow() && dialog->isVisible()) dialogs.append(dialog);
    for (const QPointer<QDialog>& dialog : dialogs)
        if (dialog) dialog->reject();
    // Freed with its parent, whose list no longer holds it by then, it
    // leaves the parent. Freed alone, it stays in place, hidden: Qt's
    // painting of the window may still list it there.
    if (withParent) FSelf->setParent(nullptr);
}

}  // namespace cb::desktop
