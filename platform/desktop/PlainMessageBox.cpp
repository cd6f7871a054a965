/*
 * Helpers that make a message box or label show its text as written. PlainMessageBox makes its box
 * through TModalDialog, so a parent that goes during the box's loop takes the box along and the
 * answer becomes NoButton.
 */
#include "platform/desktop/PlainMessageBox.h"

#include "platform/desktop/ModalDialog.h"

#include <QLabel>

namespace cb::os {

QMessageBox::StandardButton PlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    TModalDialog<QMessageBox> box(icon, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    StayOnTopWith(box.get(), parent);
    if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
    // With standard buttons the answer is the button's value.
    const int answer = box.Run();
    // Run's kGone (-1) is no button's value and so maps to NoButton; any other answer is the
    // clicked standard button's value.
    return answer == box.kGone ? QMessageBox::NoButton : QMessageBox::StandardButton(answer);
}

void StayOnTopWith(QWidget* window, const QWidget* over) {
    // The test reads the flag of over's top-level window, so a child widget inside a stay-on-top
    // window counts as well.
    if (window && over && over->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
}

QLabel* PlainLabel(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    return label;
}

}  // namespace cb::os
