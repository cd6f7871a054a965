/*
 * Scrolls axes by dragging them: a press records the axis under the pointer, each move turns the
 * pixels moved since the last event into a value shift for it, and release ends the drag. Other
 * axes of the same orientation that share a series with it scroll by the same pixel count, each in
 * its own range.
 */
#include "chart/tools/AxisScrollTool.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

namespace cb::chart {

std::string TAxisScrollTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolAxisScroll);
}

TChartAxis* TAxisScrollTool::AxisAt(int x, int y) const {
    // With an axis assigned, only that axis can be hit; otherwise the first visible axis hit in
    // the chart's axis list wins.
    if (Axis()) return Axis()->Visible() && Axis()->HitTest(x, y) ? Axis() : nullptr;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return nullptr;
    for (int i = 0; i < chart->Axes().Count(); ++i)
        if (TChartAxis* a = chart->Axes()[i]; a->Visible() && a->HitTest(x, y)) return a;
    return nullptr;
}

namespace {
// Scrolls a by d pixels' worth of its range.
void ScrollByPixels(TChartAxis& a, int d) {
    // Example: a range of 0 to 100 over 500 pixels moved by 50 pixels scrolls by 10; a zero-length
    // axis is left alone.
    const int length = a.PixelSize();
    if (length == 0) return;
    a.ScrollRange((a.Maximum() - a.Minimum()) * d / length, false);
}

bool ShareASeries(TCustomAxisPanel& chart, const TChartAxis* a, const TChartAxis* b) {
    for (int i = 0; i < chart.NumberOfSeries(); ++i) {
        const TChartSeries* s = chart.SeriesAt(i);
        if (s->IsLinkedToAxis(a) && s->IsLinkedToAxis(b)) return true;
    }
    return false;
}
}  // namespace

void TAxisScrollTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton, unsigned, int x, int y) {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !Active()) return;
    switch (kind) {
    case meDown:
        FDragged = AxisAt(x, y);
        FLastX = x;
        FLastY = y;
        break;
    case meMove:
        if (FDragged) {
            const bool horizontal = FDragged->Horizontal();
            // d is the step since the last event; the axis's Inverted flag flips it, a vertical
            // axis flips it once more, and ScrollInverted flips it again.
            int d = horizontal ? FLastX - x : FLastY - y;
            if (FDragged->Inverted()) d = -d;
            if (horizontal == FScrollInverted) d = -d;
            ScrollByPixels(*FDragged, d);
            for (int i = 0; i < chart->Axes().Count(); ++i) {
                TChartAxis* other = chart->Axes()[i];
                // Depth axes never follow the dragged axis.
                if (other != FDragged && other->Horizontal() == horizontal && !other->IsDepthAxis() &&
                    ShareASeries(*chart, FDragged, other))
                    ScrollByPixels(*other, d);
            }
            FLastX = x;
            FLastY = y;
            cancelMouse();
        } else if (AxisAt(x, y)) {
            setChartCursor(crHandPoint);
            cancelMouse();
        }
        break;
    case meUp:
        FDragged = nullptr;
        break;
    }
}

}  // namespace cb::chart
