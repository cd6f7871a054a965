#pragma once
// A widget whose handlers may free it while Qt's code for it still runs
// (its events, its paint, a signal Qt emits in the middle of its own work):
// after the handler, Qt goes on with the widget. Such a widget derives from
// TFreeableWidget, marks the calls Qt makes into it with a TWidgetBusy, and
// routes its `delete` to Free through a destroying operator delete:
//
//     void operator delete(TMyWidget* w, std::destroying_delete_t) { Free(w); }
//
// Freed while busy, the widget is hidden at once (and leaves its parent when
// the parent is what is being freed), reads as gone (Gone, TWidgetAlive),
// and is deleted once the outermost busy call ends, by a deferred delete:
// Qt runs it when its dispatch has returned. Freed at rest, it goes at once.
// The owner's delete of its children comes here too, so freeing the window
// that holds a busy widget leaves the widget to Qt until then.
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <new>

namespace cb::desktop {

class TFreeableWidget {
public:
    // Freed, its deletion waiting for Qt's code to return.
    bool Gone() const { return FGone; }
    // Whether an event counts as a call into the widget: its own deferred
    // delete does not.
    static bool Counts(const QEvent* e) { return e->type() != QEvent::DeferredDelete; }

protected:
    explicit TFreeableWidget(QWidget* self) : FSelf(self) {}
    ~TFreeableWidget() = default;
    TFreeableWidget(const TFreeableWidget&) = delete;
    TFreeableWidget& operator=(const TFreeableWidget&) = delete;

    // Deletes the widget, or takes it away now and deletes it later (above).
    template <class T>
    static void Free(T* widget) {
        TFreeableWidget& w = *widget;
        if (w.FBusy > 0) {
            w.takeAway();
            return;
        }
        void* whole = dynamic_cast<void*>(widget);
        widget->~T();
        ::operator delete(whole);
    }

private:
    friend class TWidgetBusy;
    void takeAway();
    void leave();

    QWidget* FSelf;  // owner: the widget itself
    int FBusy = 0;
    bool FGone = false;
    bool FDue = false;  // the deferred delete is posted
};

// Marks a call Qt makes into the widget (an event, a signal's slot) for the
// length of the scope.
class TWidgetBusy {
public:
    explicit TWidgetBusy(TFreeableWidget& widget) : FWidget(widget) { ++FWidget.FBusy; }
    ~TWidgetBusy() { FWidget.leave(); }
    TWidgetBusy(const TWidgetBusy&) = delete;
    TWidgetBusy& operator=(const TWidgetBusy&) = delete;

private:
    TFreeableWidget& FWidget;  // local
};

// Whether the widget is freed: none, or one whose deletion waits.
inline bool IsGone(const QWidget* widget) {
    if (!widget) return true;
    const auto* freeable = dynamic_cast<const TFreeableWidget*>(widget);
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
