/*
 * Provides shared helpers for style editors: converting a library font to QFont and editing it
 * through a font dialog, choosing a picture file, loading it into a bitmap within size limits,
 * reporting picture errors, and toggling a background picture. The file chooser and the error sink
 * are process-wide hooks held in function-local statics. When a hook is unset, a QFileDialog or a
 * warning message box is used instead. EditFont and ToggleBackImage watch the holding object
 * across the modal wait and change nothing if it is emptied meanwhile.
 */
#include "charteditors/style/StyleHelpers.h"

#include "chart/panel/BackImage.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/common/ModalDialog.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>

namespace cb::charteditors {

namespace {

// Pictures larger than this (file bytes, or pixels per side) are refused
// before anything is allocated for them.
constexpr std::size_t kMaxPictureFileSize = 64u * 1024u * 1024u;
constexpr int kMaxPictureSide = 16384;

// Constructed on first use. An empty function means no hook is set.
TPictureFileChooser& Chooser() {
    static TPictureFileChooser chooser;
    return chooser;
}

TPictureErrorSink& ErrorSink() {
    static TPictureErrorSink sink;
    return sink;
}

}  // namespace

QFont ToQFont(const cb::gfx::TFont& f) {
    QFont q(QString::fromStdString(f.Name()));
    // Sizes below 1 become 1, because QFont ignores point sizes that are not positive.
    q.setPointSize(std::max(1, f.Size()));
    q.setBold(f.Bold());
    q.setItalic(f.Italic());
    q.setUnderline(f.Underline());
    q.setStrikeOut(f.StrikeOut());
    return q;
}

bool EditFont(QWidget* form, cb::gfx::TFont& font, const TEditedObject& holder) {
    // holder may be a guard's own object, emptied when the font goes.
    const bool guarded = !holder.Empty();
    // The guard watches holder while the dialog is open. Empty() afterwards tells that the holder
    // went away.
    TObjectGuard held;
    held.Set(holder);
    TModalDialog<QFontDialog> dialog(ToQFont(font), form);
    dialog->setWindowTitle("Font");
    // The font (with what holds it) or the form may go while the dialog is up.
    if (!dialog.Exec(form) || (guarded && held.Empty())) return false;
    const QFont chosen = dialog->selectedFont();
    cb::gfx::TFontStyles style = 0;
    if (chosen.bold()) style |= cb::gfx::fsBold;
    if (chosen.italic()) style |= cb::gfx::fsItalic;
    if (chosen.underline()) style |= cb::gfx::fsUnderline;
    if (chosen.strikeOut()) style |= cb::gfx::fsStrikeOut;
    // The name, size and style writes are bracketed as one update.
    font.BeginUpdate();
    font.SetName(chosen.family().toStdString());
    // pointSize() returns -1 for a font set in pixels; in that case the font keeps its current
    // size.
    if (chosen.pointSize() > 0) font.SetSize(chosen.pointSize());
    font.SetStyle(style);
    font.EndUpdate();
    return true;
}

void SetPictureFileChooser(TPictureFileChooser chooser) {
    Chooser() = std::move(chooser);
}

std::string ChoosePictureFile(QWidget* form) {
    // A set hook replaces the dialog entirely. An empty result means no file was chosen.
    if (Chooser()) return Chooser()(form);
    TModalDialog<QFileDialog> dialog(form, "Open", QString(),
                                     "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.ico *.xpm *.svg);;All files (*)");
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Cancelling, or confirming with nothing selected, yields an empty string.
    if (!dialog.Exec() || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front().toStdString();
}

std::unique_ptr<cb::gfx::TBitmap> LoadPictureBitmap(const std::string& fileName) {
    std::string data;
    // The read is capped at kMaxPictureFileSize. Any failure to read, including an oversized file,
    // raises the same exception.
    if (!cb::rtl::ReadFileBytes(fileName, data, kMaxPictureFileSize))
        throw cb::rtl::EInOutError("Picture file \"" + fileName + "\" does not exist");
    QByteArray bytes(data.data(), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // size() reads only the header, so oversized pictures (for example 20000 x 100) are refused
    // before decoding. Formats that report no size give an invalid QSize and are checked again
    // after reading.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
        throw cb::rtl::EInOutError("Picture \"" + fileName + "\" is too large (" + std::to_string(size.width()) +
                                   " x " + std::to_string(size.height()) + ")");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw cb::rtl::EInOutError("Cannot read picture \"" + fileName + "\": " + reader.errorString().toStdString());
    if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        throw cb::rtl::EInOutError("Picture \"" + fileName + "\" is too large");
    // Pictures with transparent parts are drawn onto white, as onto a new
    // bitmap.
    if (image.hasAlphaChannel()) {
        // RGB32 has no alpha, so transparent pixels end up white.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    auto bitmap = std::make_unique<cb::gfx::TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

void SetPictureErrorSink(TPictureErrorSink sink) {
    ErrorSink() = std::move(sink);
}

// A set sink takes the message instead of the message box.
void ShowPictureError(QWidget* form, const std::string& message) {
    if (ErrorSink()) {
        ErrorSink()(message);
        return;
    }
    ShowMessageBox(QMessageBox::Warning, QString(), QString::fromStdString(message), QMessageBox::Ok, form);
}

void ToggleBackImage(QWidget* form, cb::chart::TBackImage& picture, const TEditedObject& holder) {
    // An existing picture is cleared without asking for a file.
    if (picture.HasGraphic()) {
        picture.SetGraphic(nullptr);
        return;
    }
    const bool guarded = !holder.Empty();
    TObjectGuard held;
    held.Set(holder);
    // The QPointer becomes null if the form is destroyed during the file dialog.
    const QPointer<QWidget> alive(form);
    const std::string file = ChoosePictureFile(form);
    // The picture may have gone (with what holds it) while the file was
    // chosen, or the form (which then waits for the dialog's end, gone).
    if (file.empty() || cb::desktop::IsGone(alive) || (guarded && held.Empty())) return;
    // Load errors derived from cb::rtl::Exception are reported through ShowPictureError, and the
    // picture is left unchanged.
    try {
        std::unique_ptr<cb::gfx::TBitmap> bitmap = LoadPictureBitmap(file);
        picture.SetGraphic(bitmap.get());
    } catch (const cb::rtl::Exception& e) {
        ShowPictureError(form, e.what());
    }
}

}  // namespace cb::charteditors
