/*
 * Saves a chart as JPEG through a format object or through free functions. Every route ends in
 * CreateChartJPEGImage, which draws the panel region with DrawChartImage and compresses it with
 * the gray scale, quality and performance settings. SaveChartToJPEGFile fixes those settings and
 * hands over to SaveChartToJPEGFileWithOptions, which completes the file name and fills in a
 * missing size. The format object takes its settings from its own fields and draws at Width x
 * Height.
 */
#include "chartexport/raster/JPEGExportFormat.h"

#include "chartexport/raster/RasterOptions.h"

#include "chart/core/DrawDeadline.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chartexport/raster/ChartRaster.h"

#include <QClipboard>
#include <QGuiApplication>

#include <filesystem>

namespace cb::chartexport {

std::unique_ptr<TJPEGImage> CreateChartJPEGImage(cb::chart::TCustomPlotPanel& panel, const TJPEGSettings& settings,
                                                 int left, int top, int width, int height) {
    return std::make_unique<TJPEGImage>(DrawChartImage(panel, left, top, width, height), settings);
}

void SaveChartToJPEGFileWithOptions(cb::chart::TCustomPlotPanel& panel, const std::string& fileName, bool grayScale,
                                    TJPEGPerformance performance, int quality, int width, int height) {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingWritten);
    std::string name = fileName;
    // Only the last part of the path is looked at: "chart" becomes "chart.jpg", while "chart.png"
    // is kept as it is.
    if (!std::filesystem::path(name).has_extension()) name += ".jpg";
    TJPEGSettings settings;
    settings.GrayScale = grayScale;
    settings.Quality = quality;
    settings.Performance = performance;
    const cb::chart::TRect r = panel.PanelRect();
    // Each side falls back on its own, so a 640 x 480 panel with width 0 and height 300 is drawn
    // at 640 x 300.
    if (width <= 0) width = r.Width();
    if (height <= 0) height = r.Height();
    CreateChartJPEGImage(panel, settings, 0, 0, width, height)->SaveToFile(name);
}

void SaveChartToJPEGFile(cb::chart::TCustomPlotPanel& panel, const std::string& fileName, int width, int height) {
    SaveChartToJPEGFileWithOptions(panel, fileName, false, jpBestQuality, 100, width, height);
}

// The panel is checked before anything else and the size before drawing, so a missing panel fails
// ahead of a bad size.
std::unique_ptr<TJPEGImage> TJPEGExportFormat::MakeImage() {
    CheckPanel();
    TJPEGSettings settings;
    settings.GrayScale = GrayScale;
    settings.Quality = Quality;
    settings.Performance = Performance;
    CheckSize();
    return CreateChartJPEGImage(*Panel, settings, 0, 0, Width, Height);
}

void TJPEGExportFormat::SaveToStream(cb::rtl::TStream& stream) {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingWritten);
    MakeImage()->SaveToStream(stream);
}

void TJPEGExportFormat::DoCopyToClipboard() {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingCopied);
    const auto image = MakeImage();
    QImage decoded;
    // The clipboard gets the decoded JPEG, so it shows the compression's loss and any gray scale
    // rather than the picture as drawn.
    decoded.loadFromData(reinterpret_cast<const uchar*>(image->Data().data()), int(image->Data().size()), "JPEG");
    QGuiApplication::clipboard()->setImage(decoded);
}

QWidget* TJPEGExportFormat::Options(bool create) {
    if (!OptionsForm() && create) KeepOptions(std::make_unique<TPlotJPEGOptions>(*this));
    return OptionsForm();
}

}  // namespace cb::chartexport
