#pragma once
// Message boxes and labels whose text is shown as written. Qt takes a text
// that looks like mark-up as rich text and a message box opens its links
// with the desktop; a text that holds a file's, a cube's or a server's words
// goes through these instead.
#include <QMessageBox>
#include <QString>

class QLabel;

namespace cb::os {

// The button clicked; NoButton when the box went with its parent. Over a
// parent that stays on top, the box stays on top as well.
QMessageBox::StandardButton PlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A window over one that stays on top (its parent) stays on top as well,
// or it would stand behind what it speaks for.
void StayOnTopWith(QWidget* window, const QWidget* over);

// The label shows its texts as plain text from now on; returns it.
QLabel* PlainLabel(QLabel* label);

}  // namespace cb::os
