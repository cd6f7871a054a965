/*
 * Implements the editor dialog's life around its guarded object. Binding reloads the controls
 * while the form is visible, and a show started by the program applies the translation hook and
 * loads them. Cancel restores the backup only while the object lives. When the object goes, a
 * visible modal dialog is rejected and any other form is disabled.
 */
#include "charteditors/common/EditorForm.h"

#include "chart/core/PlotHelpers.h"

#include <QCloseEvent>
#include <QShowEvent>

#include <exception>

namespace cb::charteditors {

// Each event is handed to TakeEvent, with the dialog's own handling passed as the callback.
bool TEditorForm::event(QEvent* event) {
    return TakeEvent(event, [&] { return QDialog::event(event); });
}

TEditorForm::TEditorForm(QWidget* owner) : QDialog(owner), TFreeableWidget(this) {
    FEdited.OnGone = [this] { ObjectGone(); };
}

TEditorForm::~TEditorForm() {
    FEdited.OnGone = nullptr;
}

void TEditorForm::BindObject(const TEditedObject& object) {
    FEdited.Set(object);
    if (isVisible()) LoadControls();
}

// Only std::exception is caught. The engine's text is shown, then the controls are reloaded from
// what the object kept.
bool TEditorForm::TryWrite(const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const std::exception& e) {
        cb::chart::ShowEngineError(e.what());
    }
    // The refused value is not kept: the controls show the object again.
    if (!FEdited.Empty()) LoadControls();
    return false;
}

void TEditorForm::KeepBackup(std::function<void()> restore) {
    FRestore = std::move(restore);
}

void TEditorForm::RestoreBackup() {
    if (FRestore) FRestore();
}

void TEditorForm::reject() {
    // Without the object the backup has nothing left to restore into.
    if (!FEdited.Empty()) RestoreBackup();
    FRestore = nullptr;
    QDialog::reject();
}

// The backup is dropped first so nothing restores into a freed object. Calling QDialog::reject
// directly skips this class's reject and its restore.
void TEditorForm::ObjectGone() {
    FRestore = nullptr;
    if (isModal() && isVisible())
        QDialog::reject();
    else
        setEnabled(false);
}

void TEditorForm::LoadControls() {
    TFilling filling(*this);
    FormShow();
}

void TEditorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the window, does not reload, so the
    // controls keep what the user typed.
    if (event->spontaneous()) return;
    cb::chart::ApplyTranslationHook(this);
    if (!FEdited.Empty()) LoadControls();
}

void TEditorForm::closeEvent(QCloseEvent* event) {
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace cb::charteditors
