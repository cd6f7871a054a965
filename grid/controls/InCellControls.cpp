#include "grid/controls/InCellControls.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace cb::grid {

namespace {

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// An exit handler runs once per exit: a hidden control may lose the focus
// after Enter already ended its edit.
void RunExit(QWidget& control, const std::function<void()>& onExit) {
    if (onExit && control.isVisible()) onExit();
}

}  // namespace

void TControlEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    if (!IsEnter(event)) return;
    event->accept();  // the Enter ends here, not in the grid
    RunExit(*this, OnExit);
}

void TControlEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    RunExit(*this, OnExit);
}

void TControlCombo::keyPressEvent(QKeyEvent* event) {
    TExtGridComboBox::keyPressEvent(event);
    if (!IsEnter(event)) return;
    event->accept();
    RunExit(*this, OnExit);
}

void TControlCombo::focusOutEvent(QFocusEvent* event) {
    TExtGridComboBox::focusOutEvent(event);
    // The combo's own list takes the focus while it is open: no exit.
    if (event->reason() == Qt::PopupFocusReason || (view() && view()->isVisible())) return;
    RunExit(*this, OnExit);
}

}  // namespace cb::grid
