#pragma once
// A kit widget: one whose handlers may free it (or the window around it)
// while code of the components still runs for it: its events, its paint, a
// signal Qt emits in the middle of its own work, a handler it called out to.
// Such a widget derives from TFreeableWidget, whose destroying operator
// delete takes every `delete` of it (its owner's, a unique_ptr's, the
// toolkit parent's delete of its children), and hands the events Qt brings
// it on through TakeEvent in its event():
//
//     bool TMyWidget::event(QEvent* e) {
//         return TakeEvent(e, [&] { return QWidget::event(e); });
//     }
//
// Freed while any call into the components is under way (platform/rtl/
// CallDepth.h: a call out, any event the toolkit dispatches, a modal loop),
// the widget is
// taken away at once: it hides, rejects the dialogs it owns that are up, leaves
// its parent when the parent is what is being freed, and reads as gone
// (Gone, IsGone, TWidgetAlive); it is deleted once the toolkit's dispatch has
// returned to its loop, or at the program's end. Freed at rest, it goes at
// once. A delete that meets a widget whose destruction is under way (a
// handler its destructor runs) does nothing more. A window that is not a kit widget (a plain toolkit window) goes at
// once as Qt's rule says: free it with deleteLater from inside its events.
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/rtl/CallDepth.h"

#include <new>

namespace cb::desktop {

class TFreeableWidget {
public:
    // Freed, its deletion waiting for the calls to be over.
    bool Gone() const { return FGone; }
    // Whether an event counts as a call into the widget: its deferred
    // delete does not.
    static bool Counts(const QEvent* e) { return e->type() != QEvent::DeferredDelete; }

    // Deletes the widget, or takes it away now and deletes it later (above).
    static void operator delete(TFreeableWidget* widget, std::destroying_delete_t) { Free(widget); }

protected:
    explicit TFreeableWidget(QWidget* self);
    // Taken away while calls are under way (hidden, read as gone): a widget
    // tells here what its destructor would tell its watchers first.
    virtual void TakenAway() {}
    ~TFreeableWidget() = default;
    TFreeableWidget(const TFreeableWidget&) = delete;
    TFreeableWidget& operator=(const TFreeableWidget&) = delete;

    // Hands an event Qt brings the widget on to the toolkit's handling
    // (toolkitEvent) as a call under way (TWidgetBusy). A widget that went
    // meanwhile answers the event as taken, so Qt hands it on to no parent.
    template <class F>
    bool TakeEvent(QEvent* e, const F& toolkitEvent);

    // As the operator above (the widgets that declare their own call it).
    template <class T>
    static void Free(T* widget) {
        static_cast<TFreeableWidget*>(widget)->FreeWhole();
    }

private:
    void FreeWhole();
    void takeAway();

    QWidget* FSelf;  // owner: the widget itself
    bool FGone = false;
    bool FDestroying = false;
};

// Marks a call Qt makes into a kit widget (an event, a signal's slot) for
// the length of the scope: a call under way (cb::rtl::TCallDepth). A widget
// that went meanwhile answers its event as taken, so Qt hands it on to no
// parent.
class TWidgetBusy {
public:
    explicit TWidgetBusy(TFreeableWidget&) {}
    TWidgetBusy(const TWidgetBusy&) = delete;
    TWidgetBusy& operator=(const TWidgetBusy&) = delete;

private:
    cb::rtl::TCallDepth FCall;
};

template <class F>
bool TFreeableWidget::TakeEvent(QEvent* e, const F& toolkitEvent) {
    if (!Counts(e)) return toolkitEvent();
    const TWidgetBusy busy(*this);
    const bool taken = toolkitEvent() || Gone();
    if (Gone()) e->accept();
    return taken;
}

// Whether the widget is freed: none, or one whose deletion waits.
inline bool IsGone(const QObject* object) {
    if (!object) return true;
    const auto* freeable = dynamic_cast<const TFreeableWidget*>(object);
    return freeable && freeable->Gone();
}

// A widget held across a call-out: false once it is freed, whether its
// deletion waits or not.
template <class T>
class TWidgetAlive {
public:
    explicit TWidgetAlive(T* widget) : FWidget(widget) {}
    explicit operator bool() const { return FWidget && !FWidget->Gone(); }
    T* operator->() const { return FWidget.data(); }

private:
    QPointer<T> FWidget;
};

}  // namespace cb::desktop
