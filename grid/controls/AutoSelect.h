#pragma once
// The AutoSelect rule of the grid's line edits as the focus comes in.
#include <QFocusEvent>
#include <QLineEdit>

namespace cb::grid {

// Runs the edit's own focus-in (focusIn: the toolkit's, which selects
// everything when the keyboard brings the focus), then the rule: with
// autoSelect everything is selected when the keyboard brings the focus, or
// whatever brings it when selectOnMouse; without, a keyboard focus leaves
// the caret where it was.
template <class F>
void FocusInWithAutoSelect(QLineEdit& edit, const QFocusEvent& event, bool autoSelect, bool selectOnMouse,
                           const F& focusIn) {
    const int caret = edit.cursorPosition();
    focusIn();
    const bool byMouse = event.reason() == Qt::MouseFocusReason;
    if (autoSelect && (!byMouse || selectOnMouse))
        edit.selectAll();
    else if (!autoSelect && edit.hasSelectedText() && !byMouse) {
        edit.deselect();
        edit.setCursorPosition(caret);
    }
}

}  // namespace cb::grid
