/*
 * Tracks the series point nearest to the mouse and marks it with a figure, plus an optional line
 * from the mouse to it. Each mouse move finds the point with NearestTo, stores it with the mouse
 * position, calls OnChange and then repaints. The chart later calls HandleChartStage, which draws
 * either at the end of every paint (full repaint) or in the overlay stage. screenPoint gives a
 * point's pixel place, projected when the chart shows 3D. Leaving the chart clears both the point
 * and the mouse, so the figure goes.
 */
#include "chart/tools/NearestTool.h"
#include "platform/rtl/Event.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

#include <cmath>
#include <vector>

namespace cb::chart {

// The callback handed to the line pen repaints the overlay.
TNearestTool::TNearestTool() : FLinePen(std::make_unique<TChartPen>([this] { repaintOverlay(); })) {
    // Clear brush and white dotted pen: by default the figure is a hollow dotted outline.
    Brush().SetStyle(cb::gfx::bsClear);
    Pen().SetColor(clWhite);
    Pen().SetStyle(cb::gfx::psDot);
}

TNearestTool::~TNearestTool() = default;

std::string TNearestTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolNearestPoint);
}

// Depth is the series' StartZ unless the series has its own Z values in a third value list; then
// the depth axis turns that value into pixels. The depth is reported before the point is
// projected.
TPoint TNearestTool::screenPoint(int i, int* depth) const {
    TChartSeries* s = Series();
    TCustomAxisPanel* chart = ParentChart();
    TPoint p{s->ScreenX(i), s->ScreenY(i)};
    int z = s->StartZ();
    if (s->HasOwnZValues() && s->ValueLists().Count() > 2)
        z = chart->DepthAxis().PixelOfValue(s->ValueLists()[2]->Value(i));
    if (depth) *depth = z;
    if (chart->View3D() && chart->Canvas()) p = chart->Canvas()->ProjectToPoint(p.X, p.Y, z);
    return p;
}

int TNearestTool::NearestTo(int x, int y) const {
    TChartSeries* s = Series();
    TCustomAxisPanel* chart = ParentChart();
    // No series, no chart or no points gives -1.
    if (!s || !chart || s->PointCount() == 0) return -1;
    int first = 0, last = s->PointCount() - 1;
    // Only the visible range is searched when the series tracks one; the last index is clamped to
    // the point count.
    if (s->CalculatesVisiblePoints() && s->FirstVisible() >= 0) {
        first = s->FirstVisible();
        last = std::min(s->LastVisible(), last);
    }
    const TRect& r = chart->ChartRect();
    // Starting at 10000 means a point 10000 pixels or more away is never picked. The strict
    // comparison keeps the lower index on ties.
    int best = -1, bestDistance = 10000;
    for (int i = first; i <= last; ++i) {
        if (s->IsEmptyPoint(i)) continue;
        const TPoint p = screenPoint(i, nullptr);
        if (!RectContainsPoint(r, p.X, p.Y)) continue;
        // Rounded pixel distance: an offset of (3, 4) gives 5.
        const int d = int(std::nearbyint(std::hypot(double(p.X - x), double(p.Y - y))));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TNearestTool::draw() {
    TChartSeries* s = Series();
    TCustomAxisPanel* chart = ParentChart();
    // FPoint is checked against the current count, since the series may have shrunk since the last
    // mouse move.
    if (!s || !chart || !chart->Canvas() || FPoint < 0 || FPoint >= s->PointCount()) return;
    TCanvas3D& c = *chart->Canvas();
    int z = 0;
    const TPoint p{s->ScreenX(FPoint), s->ScreenY(FPoint)};
    // Only the depth is used here: the figure is drawn at the unprojected point, at that depth.
    screenPoint(FPoint, &z);
    const bool is3D = chart->View3D();
    // A full repaint redraws the picture anyway, so copy mode is used; otherwise the figure goes
    // over the kept picture in not-XOR mode.
    const cb::gfx::TPenMode mode = FFullRepaint ? cb::gfx::pmCopy : cb::gfx::pmNotXor;
    c.SelectPen(Pen());
    c.Pen().SetMode(mode);
    if (!Pen().Visible()) c.Pen().SetStyle(cb::gfx::psClear);
    c.AssignBrush(Brush(), Brush().Color());
    const int n = FSize;
    switch (FStyle) {
    case hsCircle:
        if (is3D)
            c.DrawEllipseAtDepth(p.X - n, p.Y - n, p.X + n, p.Y + n, z);
        else
            c.DrawEllipse(p.X - n, p.Y - n, p.X + n, p.Y + n);
        break;
    case hsRectangle:
        if (is3D)
            c.DrawRectAtDepth({p.X - n, p.Y - n, p.X + n, p.Y + n}, z);
        else
            c.DrawRect(p.X - n, p.Y - n, p.X + n, p.Y + n);
        break;
    case hsDiamond: {
        const std::vector<TPoint> d = {{p.X, p.Y - n}, {p.X + n, p.Y}, {p.X, p.Y + n}, {p.X - n, p.Y}};
        c.DrawPolygonAtDepth(d, is3D ? z : 0);
        break;
    }
    case hsNone:
        break;
    }
    // FMouse.X is -1 once the mouse has left the chart, so no line is drawn then.
    if (FLinePen->Visible() && FMouse.X >= 0) {
        c.SelectPen(*FLinePen);
        c.Pen().SetMode(mode);
        const TPoint end = is3D ? c.ProjectToPoint(p.X, p.Y, z) : p;
        c.DrawLine(FMouse.X, FMouse.Y, end.X, end.Y);
    }
    // Copy mode is restored so later drawing on the canvas is not in not-XOR mode.
    c.Pen().SetMode(cb::gfx::pmCopy);
}

void TNearestTool::repaint() {
    if (!FFullRepaint)
        repaintOverlay();
    else if (TCustomAxisPanel* chart = ParentChart())
        chart->Invalidate();
}

// Draws only in the stage that matches the repaint mode.
void TNearestTool::HandleChartStage(TChartStage code) {
    if (code == (FFullRepaint ? csEndOfPaint : csOverlay))
        draw();
    else if (code == csMouseLeave && (FPoint >= 0 || FMouse.X >= 0)) {
        FPoint = -1;
        FMouse = {-1, -1};
        repaint();
    }
}

void TNearestTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton, unsigned, int x, int y) {
    if (kind != meMove || !Series()) return;
    FPoint = NearestTo(x, y);
    FMouse = {x, y};
    if (OnChange) {
        // The handler may free the tool.
        const cb::rtl::TObjectRef<TNearestTool> alive(this);
        cb::rtl::CallOut(OnChange, this);
        // The tool was freed: no member may be touched.
        if (!alive) return;
    }
    repaint();
}

}  // namespace cb::chart
