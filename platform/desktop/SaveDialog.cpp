#include "platform/desktop/SaveDialog.h"

#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/rtl/Strings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace cb::os {

namespace {

std::string& LastFolder() {
    static std::string folder;
    return folder;
}

std::string DocumentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return folder.toStdString();
}

}  // namespace

std::string LastSaveFolder() {
    const std::string& folder = LastFolder();
    return !folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir() ? folder : DocumentsFolder();
}

void RememberSaveFolder(const std::string& fileName) {
    const QFileInfo info(QString::fromStdString(fileName));
    if (info.absoluteDir().exists()) LastFolder() = info.absolutePath().toStdString();
}

std::string CompleteSaveFileName(const std::string& typed, const std::vector<std::string>& extensions,
                                 std::string& error) {
    error.clear();
    const std::string name = cb::rtl::Trim(typed);
    if (name.empty() || extensions.empty()) return name;
    QFileInfo info(QString::fromStdString(name));
    if (info.isRelative()) info = QFileInfo(QDir(QString::fromStdString(LastSaveFolder())), info.filePath());
    const QString suffix = info.suffix();
    std::string file = QDir::cleanPath(info.absoluteFilePath()).toStdString();
    if (suffix.isEmpty()) return file + "." + extensions.front();
    for (const std::string& e : extensions)
        if (cb::rtl::SameText(suffix.toStdString(), e)) return file;
    error = "The name " + info.fileName().toStdString() + " ends in ." + suffix.toStdString() +
            ", which is not the format being saved. Use the extension ." + extensions.front() + " or none.";
    return {};
}

std::string AskSaveFileName(QWidget* parent, const TSaveFileRequest& request) {
    // The parent may go while the dialog is up, and take it along: then
    // nothing was chosen.
    TModalDialog<QFileDialog> dialog(parent, QString::fromStdString(request.Title),
                                     QString::fromStdString(LastSaveFolder()), QString::fromStdString(request.Filter));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.Extensions.empty()) dialog->setDefaultSuffix(QString::fromStdString(request.Extensions.front()));
    if (!request.ConfirmOverwrite) dialog->setOption(QFileDialog::DontConfirmOverwrite);
    for (;;) {
        if (!dialog.Exec() || dialog->selectedFiles().isEmpty()) return {};
        std::string error;
        const std::string file =
            CompleteSaveFileName(dialog->selectedFiles().front().toStdString(), request.Extensions, error);
        if (!file.empty()) {
            RememberSaveFolder(file);
            return file;
        }
        PlainMessageBox(dialog.get(), QMessageBox::Warning, dialog->windowTitle(), QString::fromStdString(error));
        if (!dialog.get()) return {};
    }
}

}  // namespace cb::os
