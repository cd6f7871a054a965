/*
 * Writes the chart as a BMP file or puts it on the clipboard. MakeBitmapFile checks the panel and
 * sizes, then draws the panel at Width x Height into a 32-bit bitmap. BitsPerPixel picks the
 * file's depth, and the bitmap is reduced to that depth by median cut. SaveToStream writes those
 * bytes. DoCopyToClipboard decodes the same bytes back into an image, so the clipboard gets the
 * chosen depth too. The options form is made on request and then kept.
 */
#include "chartexport/raster/BMPExportFormat.h"

#include "chartexport/raster/RasterOptions.h"

#include "chart/core/DrawDeadline.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chartexport/raster/ChartRaster.h"
#include "extras/BmpImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace cb::chartexport {

// The checks run in order of priority: a 24-bit canvas wins over Monochrome, and Monochrome wins
// over Colors. For bcDefault, a 16- or 24-bit primary screen gives its own depth, while any other
// depth gives 32, and so does having no screen; a 30-bit screen, for example, yields 32.
int TBMPExportFormat::BitsPerPixel(bool canvasNeeds24) const {
    if (canvasNeeds24) return 24;
    if (Monochrome) return 1;
    switch (Colors) {
    case bcDefault: {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int depth = screen ? screen->depth() : 32;
        return depth == 16 || depth == 24 ? depth : 32;
    }
    case bc1bit:
        return 1;
    case bc4bit:
        return 4;
    case bc8bit:
        return 8;
    case bc15bit:
        return 15;
    case bc16bit:
        return 16;
    case bc24bit:
        return 24;
    case bc32bit:
        break;
    }
    return 32;
}

std::string TBMPExportFormat::MakeBitmapFile() {
    CheckPanel();
    CheckSize();
    CheckPictureSize();
    // The bitmap is always asked for at 32 bits, and the pixel format it comes back with tells
    // whether the canvas forced 24.
    auto bitmap = Panel->DrawToBitmap(Panel->Color(), {0, 0, Width, Height}, cb::gfx::pf32bit);
    // A canvas that renders a full 3D scene asks for 24-bit bitmaps.
    const int bits = BitsPerPixel(bitmap->PixelFormat() == cb::gfx::pf24bit);
    auto file = cb::extras::BitmapToReducedStream(*bitmap, cb::extras::TKitPixelFormat(bits), cb::extras::rdMedianCut);
    return std::string(file->View());
}

void TBMPExportFormat::SaveToStream(cb::rtl::TStream& stream) {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingWritten);
    stream.WriteBuffer(MakeBitmapFile());
}

// The picture the file would hold, at the colour depth chosen.
void TBMPExportFormat::DoCopyToClipboard() {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingCopied);
    // Decoding the finished file, rather than copying the drawn bitmap, gives the clipboard only
    // the colours the chosen depth kept.
    const std::string file = MakeBitmapFile();
    QImage picture;
    if (!picture.loadFromData(QByteArrayView(file.data(), qsizetype(file.size())), "BMP"))
        throw EExportError("The bitmap could not be put on the clipboard");
    QGuiApplication::clipboard()->setImage(picture);
}

// The form is created only when create is set and none is kept yet; otherwise the kept one is
// returned, which is null if none was ever made.
QWidget* TBMPExportFormat::Options(bool create) {
    if (!OptionsForm() && create) KeepOptions(std::make_unique<TBMPOptions>(*this));
    return OptionsForm();
}

}  // namespace cb::chartexport
