/*
 * Shows the application's messages and questions in plain message boxes that have no parent and
 * use the application name as caption. The confirm methods turn the chosen button into a bool, and
 * AskYesNoCancel turns it into an mr code. SetBusy reports work under way to the platform layer,
 * switches the wait cursor on or off, and processes pending events with input held.
 */
#include "app/ui/dialogs/MessageBoxInterface.h"

#include "platform/desktop/HeldInput.h"
#include "platform/desktop/PlainMessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QString>

namespace cb::app {

namespace {
QString Caption() {
    return QApplication::applicationName();
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

void TMessageBoxInterface::ShowError(const std::string& text) {
    cb::os::PlainMessageBox(nullptr, QMessageBox::Critical, Caption(), Q(text));
}

void TMessageBoxInterface::ShowInformation(const std::string& text) {
    cb::os::PlainMessageBox(nullptr, QMessageBox::NoIcon, Caption(), Q(text));
}

bool TMessageBoxInterface::ConfirmOKCancel(const std::string& text) {
    // Ok is the default; only an Ok answer gives true, and any other result gives false.
    return cb::os::PlainMessageBox(nullptr, QMessageBox::Question, Caption(), Q(text),
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool TMessageBoxInterface::ConfirmYesNo(const std::string& text) {
    return cb::os::PlainMessageBox(nullptr, QMessageBox::Question, Caption(), Q(text),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

int TMessageBoxInterface::AskYesNoCancel(const std::string& text) {
    const auto r = cb::os::PlainMessageBox(nullptr, QMessageBox::Information, Caption(), Q(text),
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    switch (r) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    // Cancel and any other result, such as the box closed without a button, count as Cancel.
    default:
        return mrCancel;
    }
}

void TMessageBoxInterface::SetBusy(bool busy) {
    // What waits for the end of a gesture (the upgrade's question) waits for this.
    cb::os::SetWorkUnderWay(busy);
    // While busy, an existing override cursor is replaced rather than stacked, so repeated busy
    // calls push no more than one cursor; when not busy, every override on Qt's cursor stack is
    // popped, so the normal cursor returns however many were pushed.
    if (busy) {
        if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
    // The cursor shows at once; the user's input waits for the work it marks.
    cb::os::ProcessEventsHoldingInput();
}

}  // namespace cb::app
