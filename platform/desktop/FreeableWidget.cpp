#include "platform/desktop/FreeableWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>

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

bool ScheduleDrain() {
    if (!QCoreApplication::instance()) return false;
    if (!PendingRequest()) {
        PendingRequest() = new TDrainRequest;
        PendingRequest()->deleteLater();
    }
    return true;
}

// The application's end deletes what still waits, widgets while the
// toolkit still stands.
void DrainAtEnd() {
    if (TDrainRequest* request = PendingRequest()) {
        request->FCancelled = true;
        delete request;
    }
    cb::rtl::DrainFreedAtExit();
}

void InstallScheduler() {
    static const bool installed = [] {
        cb::rtl::SetFreeScheduler(&ScheduleDrain);
        qAddPostRoutine(&DrainAtEnd);
        return true;
    }();
    (void)installed;
}

}  // namespace

TFreeableWidget::TFreeableWidget(QWidget* self) : FSelf(self) {
    InstallScheduler();
}

void TFreeableWidget::FreeWhole() {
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
