// Pictures handed to the toolkit's readers through the grid's and the
// chart's picture properties: a grid cell's picture file (read for its size,
// then drawn into its cell), a mark-up picture, the chart's back image from
// a file (the chart drawn at 600 x 400) and a chart brush's bitmap. A
// picture that cannot be read is refused with an exception, and none takes
// long or much memory to read or draw. Built with Qt by fuzz/build.sh, then:
//   ./fuzz_pictures corpus_pictures /work/main/fuzz/seeds/pictures -max_total_time=600 -rss_limit_mb=2048 -timeout=10
#include "chart/component/Chart.h"
#include "chart/panel/BackImage.h"
#include "chartexport/raster/ChartRaster.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzScratch.h"
#include "grid/draw/FilePicture.h"
#include "grid/markup/HTMLPicture.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzScratchFolder() + "/picture";
    cb::rtl::WriteFileAtomic(path, bytes);

    // The grid: a cell picture by file name, drawn stretched into its cell.
    cb::grid::TFilePicture cell;
    try {
        cell.SetFilename(path);
        QImage image(600, 400, QImage::Format_RGB32);
        cb::gfx::TCanvas canvas(&image);
        cell.DrawStretched(canvas, {10, 10, 210, 110});
    } catch (const cb::rtl::Exception&) {}
    // A picture of the grid's mark-up (an IMG of a cell or label).
    cb::grid::THTMLPicture markup;
    try {
        markup.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const cb::rtl::Exception&) {}

    // The chart: a back wall brush's bitmap and a back image read from a
    // file, drawn.
    cb::chart::TChart chart;
    chart.resize(600, 400);
    cb::gfx::TBitmap bitmap;
    try {
        bitmap.LoadFromBmpBytes(data, size);
        chart.BackWall().Brush().SetImage(&bitmap);
    } catch (const cb::rtl::Exception&) {}
    try {
        chart.BackImage().LoadFromFile(path);
    } catch (const cb::rtl::Exception&) {}
    (void)cb::chartexport::DrawChartImage(chart, 0, 0, 600, 400);
    return 0;
}
