#include "grid/controls/InCellControls.h"

#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeGuard.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace cb::grid {

namespace {

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// An exit handler runs once per exit: a hidden control may lose the focus
// after Enter already ended its edit, and the focus leaves inside the exit
// when its handler hides or frees the window. A control freed and waiting
// for the calls to be over exits no more.
void RunExit(QWidget& control, bool& exiting, const std::function<void()>& onExit) {
    if (!onExit || exiting || !control.isVisible() || cb::desktop::IsGone(&control)) return;
    // The control waits when freed in the call: the flag is still its own.
    exiting = true;
    const auto done = cb::rtl::OnScopeExit([&exiting] { exiting = false; });
    cb::rtl::CallOut(onExit);
}

}  // namespace

bool TControlEdit::event(QEvent* event) {
    return TakeEvent(event, [&] { return QLineEdit::event(event); });
}

bool TControlCombo::event(QEvent* event) {
    return TakeEvent(event, [&] { return TExtGridComboBox::event(event); });
}

void TControlEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    if (!IsEnter(event)) return;
    event->accept();  // the Enter ends here, not in the grid
    RunExit(*this, FExiting, OnExit);
}

void TControlEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    RunExit(*this, FExiting, OnExit);
}

void TControlCombo::keyPressEvent(QKeyEvent* event) {
    TExtGridComboBox::keyPressEvent(event);
    if (!IsEnter(event)) return;
    event->accept();
    RunExit(*this, FExiting, OnExit);
}

void TControlCombo::focusOutEvent(QFocusEvent* event) {
    TExtGridComboBox::focusOutEvent(event);
    // The combo's own list takes the focus while it is open: no exit.
    if (event->reason() == Qt::PopupFocusReason || (view() && view()->isVisible())) return;
    RunExit(*this, FExiting, OnExit);
}

}  // namespace cb::grid
