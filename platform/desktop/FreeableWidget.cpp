#include "platform/desktop/FreeableWidget.h"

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
    void* whole = dynamic_cast<void*>(self);
    self->~QWidget();
    ::operator delete(whole);
}

void TFreeableWidget::takeAway() {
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
    QObject* parent = FSelf->parent();
    if (parent && !parent->children().contains(FSelf)) FSelf->setParent(nullptr);
}

}  // namespace cb::desktop
