#include "platform/desktop/PlainMessageBox.h"

#include "platform/desktop/ModalDialog.h"

#include <QLabel>

namespace cb::os {

QMessageBox::StandardButton PlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    TModalDialog<QMessageBox> box(icon, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    // Over a window that stays on top, the box does too, or it would stand
    // behind what it speaks for.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (defaultButton != QMessageBox::NoButton) box->setDefaultButton(defaultButton);
    // With standard buttons the answer is the button's value.
    const int answer = box.Run();
    return answer == box.kGone ? QMessageBox::NoButton : QMessageBox::StandardButton(answer);
}

QLabel* PlainLabel(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    return label;
}

}  // namespace cb::os
