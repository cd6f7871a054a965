/*
 * Exports the chart as GIF, either to a stream or to the clipboard. MakeImage draws the panel at
 * Width x Height as RGB32 and copies the compression, dither and reduction choices into a new GIF
 * image. It then assigns the picture to that image, and both SaveToStream and DoCopyToClipboard
 * start from the result. A helper counts the picture's colours so that a chart left without
 * reduction can still be written.
 */
#include "chartexport/raster/GIFExportFormat.h"

#include "chartexport/raster/RasterOptions.h"

#include "chart/core/DrawDeadline.h"
#include "chartexport/raster/ChartRaster.h"
#include "gif/GIFImage.h"
#include "gif/GIFPictureFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <unordered_set>

namespace cb::chartexport {

namespace {
// picture is RGB32.
bool MoreThan256Colours(const QImage& picture) {
    // Colours are compared with the alpha byte masked off, and the scan stops as soon as a 257th
    // distinct colour appears, so a many-coloured picture is not read to its end.
    std::unordered_set<QRgb> seen;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // With all 32 bits set, this start value can never equal a masked colour, so each row's
        // first pixel is always counted; after it, runs of one colour skip the set.
        QRgb last = ~0u;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = p[x] & 0xFFFFFFu;
            if (c == last) continue;
            last = c;
            seen.insert(c);
            if (seen.size() > 256) return true;
        }
    }
    return false;
}
}  // namespace

std::unique_ptr<cb::gif::TGIFImage> TGIFExportFormat::MakeImage() {
    CheckPanel();
    CheckSize();
    const QImage picture = DrawChartImage(*Panel, 0, 0, Width, Height);
    auto image = std::make_unique<cb::gif::TGIFImage>();
    image->CompressionMethod = Compression;
    image->DitherKind = Dither;
    image->ReductionKind = Reduction;
    // The picture is tested only when no reduction was chosen; a chart of 300 colours is then
    // quantised, while one of 200 keeps rkNone.
    if (Reduction == cb::gif::rkNone && MoreThan256Colours(picture)) image->ReductionKind = cb::gif::rkQuantize;
    image->Assign(picture);
    return image;
}

void TGIFExportFormat::SaveToStream(cb::rtl::TStream& stream) {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingWritten);
    MakeImage()->SaveToStream(stream);
}

// The picture the file would hold (reduced as chosen), with the file itself.
void TGIFExportFormat::DoCopyToClipboard() {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingCopied);
    const std::unique_ptr<cb::gif::TGIFImage> image = MakeImage();
    auto data = std::make_unique<QMimeData>();
    cb::gif::SaveToMimeData(*image, *data);
    // The clipboard takes ownership of the mime data, so the pointer is released rather than freed
    // here.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

QWidget* TGIFExportFormat::Options(bool create) {
    if (!OptionsForm() && create) KeepOptions(std::make_unique<TPlotGIFOptions>(*this));
    return OptionsForm();
}

}  // namespace cb::chartexport
