/*
 * Asks the user for a file name to save under. AskSaveFileName shows a QFileDialog through
 * TModalDialog, completes the chosen name with CompleteSaveFileName, checks its folder, and warns
 * and shows the dialog again until it has a usable name or nothing was chosen. LastFolder is
 * process-wide state: StartFolder and LastSaveFolder read it, RememberSaveFolder sets it after a
 * successful choice, and relative names are resolved against it.
 */
#include "platform/desktop/SaveDialog.h"

#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/rtl/Strings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QStandardPaths>

namespace cb::os {

namespace {

std::string& LastFolder() {
    // Empty until the first RememberSaveFolder; shared by every save dialog of the process.
    static std::string folder;
    return folder;
}

std::string DocumentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location, or one that is not a folder, falls back to the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return folder.toStdString();
}

// The folder a dialog for the request starts in.
QString StartFolder(const TSaveFileRequest& request) {
    const std::string& last = LastFolder();
    // Order: the remembered folder while it still exists, then the request's folder, then the
    // documents folder.
    if (!last.empty() && QFileInfo(QString::fromStdString(last)).isDir()) return QString::fromStdString(last);
    const QFileInfo initial(QString::fromStdString(request.InitialFolder));
    if (!request.InitialFolder.empty() && initial.isDir()) return QDir::cleanPath(initial.absoluteFilePath());
    return QString::fromStdString(DocumentsFolder());
}

// Hides the files a dialog lists that are read-only: marked so (no write
// permission for the owner) or not writable by this user.
class THideReadOnlyFiles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // A source that is not a file system model gives no file information, so every row stays.
        if (!files) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        if (info.isDir()) return true;
        // Both must hold: a file this user can write through its group but without the owner's
        // write bit is still hidden.
        return info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
    }
};

}  // namespace

std::string LastSaveFolder() {
    const std::string& folder = LastFolder();
    return !folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir() ? folder : DocumentsFolder();
}

void RememberSaveFolder(const std::string& fileName) {
    const QFileInfo info(QString::fromStdString(fileName));
    // Stores the folder holding the file, not the file, and only when that folder exists.
    if (info.absoluteDir().exists()) LastFolder() = info.absolutePath().toStdString();
}

std::string CompleteSaveFileName(const std::string& typed, const std::vector<std::string>& extensions,
                                 std::string& error) {
    error.clear();
    const std::string name = cb::rtl::Trim(typed);
    // An empty name, or a request without extensions, comes back trimmed but unresolved and with
    // no error.
    if (name.empty() || extensions.empty()) return name;
    QFileInfo info(QString::fromStdString(name));
    // A relative name goes under LastSaveFolder: "report" with last folder /home/u/out gives
    // /home/u/out/report.
    if (info.isRelative()) info = QFileInfo(QDir(QString::fromStdString(LastSaveFolder())), info.filePath());
    const QString suffix = info.suffix();
    std::string file = QDir::cleanPath(info.absoluteFilePath()).toStdString();
    // No suffix: the first extension is added, so "report" with {"csv","txt"} becomes
    // ".../report.csv".
    if (suffix.isEmpty()) return file + "." + extensions.front();
    for (const std::string& e : extensions)
        if (cb::rtl::SameText(suffix.toStdString(), e)) return file;
    error = "The name " + info.fileName().toStdString() + " ends in ." + suffix.toStdString() +
            ", which is not the format being saved. Use the extension ." + extensions.front() + " or none.";
    // An empty name with the error set; the dialog shows the error and asks again.
    return {};
}

std::string AskSaveFileName(QWidget* parent, const TSaveFileRequest& request) {
    // The parent may go while the dialog is up, and take it along: then
    // nothing was chosen.
    TModalDialog<QFileDialog> dialog(parent, QString::fromStdString(request.Title), StartFolder(request),
                                     QString::fromStdString(request.Filter));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.Extensions.empty()) dialog->setDefaultSuffix(QString::fromStdString(request.Extensions.front()));
    if (!request.ConfirmOverwrite) dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (request.HideReadOnlyFiles) {
        // The lists are filtered in the dialog's own widgets only.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // Parented to the dialog, so the proxy is freed along with it.
        dialog->setProxyModel(new THideReadOnlyFiles(dialog.get()));
    }
    for (;;) {
        if (!dialog.Exec() || dialog->selectedFiles().isEmpty()) return {};
        std::string error;
        const std::string file =
            CompleteSaveFileName(dialog->selectedFiles().front().toStdString(), request.Extensions, error);
        const QFileInfo chosen(QString::fromStdString(file));
        // Checked on the completed name, so the folder tested is the one the file would really go
        // in.
        if (!file.empty() && request.PathMustExist && !chosen.absoluteDir().exists())
            error = "The folder " + chosen.absolutePath().toStdString() +
                    " does not exist. Please choose an existing folder.";
        if (!error.empty()) {
            PlainMessageBox(dialog.get(), QMessageBox::Warning, dialog->windowTitle(), QString::fromStdString(error));
            // The box's parent is the dialog; a dialog gone during the box's loop leaves get()
            // null and ends the request.
            if (!dialog.get()) return {};
            continue;
        }
        // An empty name without an error (the selection was blank) shows the dialog again.
        if (!file.empty()) {
            RememberSaveFolder(file);
            return file;
        }
    }
}

}  // namespace cb::os
