/*
 * Draws a rectangle of a panel into an RGB32 image, refusing sides that are zero, negative or over
 * kMaxPictureSide before any drawing starts.
 */
#include "chartexport/raster/ChartRaster.h"

#include "chart/panel/CustomPlotPanel.h"
#include "chartexport/core/PlotExportFormat.h"

#include <climits>

namespace cb::chartexport {

QImage DrawChartImage(cb::chart::TCustomPlotPanel& panel, int left, int top, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        throw EExportError("Invalid picture size " + std::to_string(width) + " x " + std::to_string(height));
    // The far corner must be a number too.
    if (left > INT_MAX - width || top > INT_MAX - height)
        throw EExportError("Invalid picture position " + std::to_string(left) + ", " + std::to_string(top));
    // The rectangle is passed as left, top, right, bottom; left 10 with width 200 gives right 210.
    auto bitmap = panel.DrawToBitmap(panel.Color(), {left, top, left + width, top + height}, cb::gfx::pf32bit);
    return bitmap->Image().convertToFormat(QImage::Format_RGB32);
}

}  // namespace cb::chartexport
