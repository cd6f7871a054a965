/*
 * Places a crosshair of one or two lines at an x/y value pair on a series' axes; the user drags
 * it, or it follows the mouse. valuesFromPixels and pixelsFromValues keep values and pixels in
 * step through the axes. When snapping is on, SnapToPoint moves the values onto the nearest point
 * of the series. Pixels of -1 mark an unplaced cursor, which the first end of paint centres in the
 * axis area. The lines are drawn in XOR on the overlay stage.
 */
#include "chart/tools/CursorTool.h"
#include "platform/rtl/Event.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

#include <cmath>
#include <cstdlib>

namespace cb::chart {

TCursorTool::TCursorTool() = default;

std::string TCursorTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolCursor);
}

void TCursorTool::SetStyle(TCursorToolStyle s) {
    if (s == FStyle) return;
    FStyle = s;
    // A new style changes which distance snapping measures, so the values are snapped again.
    SnapToPoint();
    InvalidateChart();
}

void TCursorTool::SetSeries(TChartSeries* series) {
    TPlotCustomToolSeries::SetSeries(series);
    // While the chart is loading, the saved values are kept and not snapped.
    if (series && !(ParentChart() && ParentChart()->Loading())) {
        SnapToPoint();
        repaintOverlay();
    }
}

void TCursorTool::SetValues(double x, double y) {
    FXValue = kValueRange.Hold(x);
    FYValue = kValueRange.Hold(y);
    pixelsFromValues();
    repaintOverlay();
}

TRect TCursorTool::Area() const {
    const TChartAxis* h = HorizontalAxis();
    const TChartAxis* v = VerticalAxis();
    if (!h || !v) return {0, 0, 0, 0};
    return NormalizeRect({h->StartPixel(), v->StartPixel(), h->EndPixel(), v->EndPixel()});
}

void TCursorTool::unproject(int& x, int& y) const {
    TCustomAxisPanel* chart = ParentChart();
    if (FUseSeriesZ && chart && chart->Canvas())
        chart->Canvas()->UnprojectPoint(x, y, Series() ? Series()->StartZ() : 0);
}

void TCursorTool::valuesFromPixels(int x, int y, TPart part) {
    unproject(x, y);
    // Dragging only the vertical line leaves the y value untouched, and dragging only the
    // horizontal line leaves x untouched.
    if (part != partVertical) FYValue = VerticalAxis()->ValueAtPixel(y);
    if (part != partHorizontal) FXValue = HorizontalAxis()->ValueAtPixel(x);
}

void TCursorTool::pixelsFromValues() {
    const TChartAxis* h = HorizontalAxis();
    const TChartAxis* v = VerticalAxis();
    if (!h || !v) return;
    FX = h->PixelOfValue(FXValue);
    FY = v->PixelOfValue(FYValue);
}

int TCursorTool::SnapToPoint() {
    TChartSeries* s = Series();
    if (!FSnap || !s || s->PointCount() == 0) return -1;
    int first = 0, last = s->PointCount() - 1;
    if (s->CalculatesVisiblePoints() && s->FirstVisible() >= 0) {
        first = s->FirstVisible();
        last = std::min(s->LastVisible(), last);
    }
    const double* xs = s->XValues().Data();
    const double* ys = s->YValues().Data();
    int best = -1;
    double bestDistance = 0;
    for (int i = first; i <= last; ++i) {
        const double dx = FXValue - xs[i], dy = FYValue - ys[i];
        // A horizontal-only cursor measures vertical distance, a vertical-only cursor measures
        // horizontal distance, and a cursor with both lines uses straight-line distance. For
        // example, dx 3 and dy 4 give 4, 3 and 5 respectively.
        const double d = FStyle == cssHorizontal ? std::abs(dy)
                         : FStyle == cssVertical ? std::abs(dx)
                                                 : std::hypot(dx, dy);
        // The strict comparison keeps the first of several equally near points.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best >= 0) {
        // Only the coordinates the style shows move onto the point.
        if (FStyle != cssHorizontal) FXValue = xs[best];
        if (FStyle != cssVertical) FYValue = ys[best];
    }
    // Returns -1 when snapping is off, there is no series, or the series is empty.
    return best;
}

void TCursorTool::NotifyChange(int valueIndex) {
    cb::rtl::CallOut(OnChange, this, FX, FY, FXValue, FYValue, Series(), valueIndex);
}

TCursorTool::TPart TCursorTool::partAt(int x, int y) const {
    unproject(x, y);
    if (!RectContainsPoint(Area(), x, y)) return partNone;
    // A line counts as near within two pixels. At the crossing, a cursor with both lines reports
    // both.
    const bool nearH = std::abs(y - FY) < 3, nearV = std::abs(x - FX) < 3;
    if (FStyle == cssBoth && nearH && nearV) return partBoth;
    if (FStyle != cssVertical && nearH) return partHorizontal;
    if (FStyle != cssHorizontal && nearV) return partVertical;
    return partNone;
}

void TCursorTool::draw() {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !chart->Canvas() || FX < 0 || FY < 0) return;
    TCanvas3D& c = *chart->Canvas();
    const TRect a = Area();
    c.SelectPen(Pen());
    if (!Pen().Visible()) return;
    // Inverted over what lies below: the pen's own colour over the chart's
    // colour, and drawing the lines again takes them away.
    const TColor back = chart->Color() == clDefault ? clBtnFace : chart->Color();
    c.Pen().SetColor(ColorToRGB(Pen().Color()) ^ ColorToRGB(back));
    c.Pen().SetMode(cb::gfx::pmXor);
    c.Brush().SetStyle(cb::gfx::bsClear);
    const bool is3D = chart->View3D();
    const int z = FUseSeriesZ && Series() ? Series()->StartZ() : 0;
    if (FStyle != cssVertical) {
        if (is3D)
            c.DrawHorizontalLineAtDepth(a.Left, a.Right, FY, z);
        else
            c.DrawHorizontalLine(a.Left, a.Right, FY);
    }
    if (FStyle != cssHorizontal) {
        if (is3D)
            c.DrawVerticalLineAtDepth(FX, a.Top, a.Bottom, z);
        else
            c.DrawVerticalLine(FX, a.Top, a.Bottom);
    }
    // Copy mode is restored so that later drawing on the canvas is not XORed.
    c.Pen().SetMode(cb::gfx::pmCopy);
}

void TCursorTool::HandleChartStage(TChartStage code) {
    if (code == csEndOfPaint) {
        if (!HorizontalAxis() || !VerticalAxis()) return;
        if (FX == -1 || FY == -1) {
            const TRect a = Area();
            FX = (a.Left + a.Right) / 2;
            FY = (a.Top + a.Bottom) / 2;
            // The centred values are snapped and the pixels recomputed before OnChange reports the
            // placed cursor.
            valuesFromPixels(FX, FY, partBoth);
            const int index = SnapToPoint();
            pixelsFromValues();
            NotifyChange(index);
        } else
            pixelsFromValues();
    } else if (code == csOverlay)
        draw();
}

void TCursorTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton, unsigned, int x, int y) {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !HorizontalAxis() || !VerticalAxis()) return;
    switch (kind) {
    case meDown:
        if (FFollowMouse) return;
        FDragging = partAt(x, y);
        if (FDragging != partNone) cancelMouse();
        break;
    case meMove: {
        int ux = x, uy = y;
        unproject(ux, uy);
        if ((FDragging != partNone || FFollowMouse) && RectContainsPoint(Area(), ux, uy)) {
            // Following the mouse with no drag moves both lines; a drag moves only the part that
            // was grabbed.
            valuesFromPixels(x, y, FFollowMouse && FDragging == partNone ? partBoth : FDragging);
            const int index = SnapToPoint();
            pixelsFromValues();
            repaintOverlay();
            // OnChange may free the tool.
            const cb::rtl::TObjectRef<TCursorTool> alive(this);
            NotifyChange(index);
            // OnSnapChange fires only when the snapped index differs from the last one, including
            // a change to or from -1.
            if (alive && index != FSnapIndex) {
                FSnapIndex = index;
                cb::rtl::CallOut(OnSnapChange, this, FX, FY, FXValue, FYValue, Series(), index);
            }
        } else if (FDragging == partNone) {
            const TPart p = partAt(x, y);
            if (p != partNone) {
                setChartCursor(p == partHorizontal ? crVSplit : p == partVertical ? crHSplit : crSizeAll);
                cancelMouse();
            }
        }
        break;
    }
    case meUp:
        FDragging = partNone;
        break;
    }
}

}  // namespace cb::chart
