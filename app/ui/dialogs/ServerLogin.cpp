/*
 * Connects the XMLA provider's password request to a modal login dialog. InstallServerLogin
 * registers a callback that holds the owner through a QPointer, so an owner destroyed in the
 * meantime gives a null parent rather than a dangling one; RemoveServerLogin unregisters it. Each
 * request builds a new dialog with the last user name filled in. On OK the typed user name and
 * password go back through the reference arguments and the callback returns true; on Cancel it
 * returns false and they are left unchanged.
 */
#include "app/ui/dialogs/ServerLogin.h"

#include "app/ui/widgets/ContentForm.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/desktop/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace cb::app {

namespace {

bool AskLogin(QWidget* owner, const std::string& server, const std::string& realm, bool refused, std::string& user,
              std::string& password) {
    // Requests arriving on a thread other than the GUI thread, or before there is an application,
    // get false, as a Cancel would.
    if (!qApp || QThread::currentThread() != qApp->thread()) return false;
    cb::os::TModalDialog<QDialog> dialog(owner);
    dialog->setObjectName("frmServerLogin");
    dialog->setWindowFlags(kDialogFlags);
    dialog->setWindowTitle("Analysis Server Login");
    auto* layout = new QVBoxLayout(dialog.get());
    // A single border: the window manager offers no maximise button.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    std::string text = "The analysis server " + server + " asks for a user name and password";
    // Example: with an empty realm the text ends "password."; with realm R it ends "password
    // (R).".
    text += realm.empty() ? "." : " (" + realm + ").";
    if (refused) text += "\n\nThe server did not accept the user name and password given last: please type them again.";
    auto* label = new QLabel(QString::fromStdString(text), dialog.get());
    label->setObjectName("lblLoginText");
    // Plain text keeps the server and realm names from being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setMinimumWidth(320);
    layout->addWidget(label);
    auto* form = new QFormLayout;
    auto* edtUser = new QLineEdit(QString::fromStdString(user), dialog.get());
    edtUser->setObjectName("edtUser");
    auto* edtPassword = new QLineEdit(dialog.get());
    edtPassword->setObjectName("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    form->addRow("&User name:", edtUser);
    form->addRow("&Password:", edtPassword);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    (user.empty() ? edtUser : edtPassword)->setFocus();
    // An arrow is pushed over any busy cursor for the dialog and popped right after Exec, so the
    // pair stays balanced on both answers.
    QApplication::setOverrideCursor(Qt::ArrowCursor);  // over a busy cursor
    // The answer is read only from a dialog that is still there.
    const bool ok = dialog.Exec();
    QApplication::restoreOverrideCursor();
    // On Cancel, user and password are left as the caller passed them.
    if (!ok) return false;
    user = edtUser->text().toStdString();
    password = edtPassword->text().toStdString();
    return true;
}

}  // namespace

void InstallServerLogin(QWidget* owner) {
    QPointer<QWidget> guarded(owner);
    cb::olap::xmla::SetPasswordRequest(
        [guarded](const std::string& server, const std::string& realm, bool refused, std::string& user,
                  std::string& password) { return AskLogin(guarded.data(), server, realm, refused, user, password); });
}

void RemoveServerLogin() {
    cb::olap::xmla::SetPasswordRequest(nullptr);
}

}  // namespace cb::app
