#pragma once
// A modal dialog made for one showing.
//
// While a dialog's loop runs, anything may happen: a timer or a chart's
// owner frees the object being edited or shown, the window that asked, or
// the window that owns the dialog (which takes the dialog along). So a dialog is never
// an object on the stack: the holder keeps it through a QPointer and frees
// it afterwards only when it is still there, and Run() tells whether the
// caller is still there too. After the loop the caller looks its object up
// again through its guard before it uses it. The loop counts as a call under
// way (platform/rtl/CallDepth.h): a kit widget or an object of the
// components freed meanwhile is taken away and deleted once the calls are
// over, so the caller (and what it holds) is still there, gone, when the
// loop ends.
#include "platform/desktop/FreeableWidget.h"
#include "platform/rtl/CallDepth.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <utility>

namespace cb::os {

template <class D>
class TModalDialog {
public:
    // The dialog, made with these arguments (its parent first, as a rule).
    template <class... A>
    explicit TModalDialog(A&&... args) : FDialog(new D(std::forward<A>(args)...)) {}
    ~TModalDialog() { delete FDialog.data(); }
    TModalDialog(TModalDialog&& other) noexcept : FDialog(std::exchange(other.FDialog, nullptr)) {}
    TModalDialog(const TModalDialog&) = delete;
    TModalDialog& operator=(const TModalDialog&) = delete;
    TModalDialog& operator=(TModalDialog&&) = delete;

    // Null once the dialog went with its owner.
    D* get() const { return FDialog.data(); }
    D* operator->() const { return FDialog.data(); }
    D& operator*() const { return *FDialog; }

    // Shows the dialog modally and answers its result, or kGone when the
    // dialog went during its loop or the caller (a widget whose member
    // function runs this) did.
    static constexpr int kGone = -1;
    int Run(const QObject* caller = nullptr) {
        // A kit widget freed before its showing (by a handler of its
        // setting up) waits, gone: it is not shown.
        if (!FDialog || cb::desktop::IsGone(FDialog)) return kGone;
        const QPointer<QObject> alive(const_cast<QObject*>(caller));
        int result = 0;
        {
            const cb::rtl::TCallDepth call;
            result = FDialog->exec();
        }
        if (!FDialog || cb::desktop::IsGone(FDialog) || (caller && cb::desktop::IsGone(alive))) return kGone;
        return result;
    }
    // True when the dialog was closed with OK and it and the caller are
    // still there.
    bool Exec(const QObject* caller = nullptr) { return Run(caller) == QDialog::Accepted; }

private:
    QPointer<D> FDialog;
};

}  // namespace cb::os
