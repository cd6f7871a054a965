// Drawing and hit-testing one bar, for vertical and horizontal bars alike:
// coordinates run along the position axis (the bar's thickness) and the
// value axis (its length), and turn into screen points by orientation.
#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/SeriesChart.h"
#include "chart/series/bar/CustomBarSeries.h"
#include "platform/rtl/ObjectRef.h"

#include <algorithm>
#include <vector>

namespace cb::chart {

// Vertical bars put the position on X and the value on Y; horizontal bars swap them.
TPoint TCustomBarSeries::screenPoint(int position, int value) const {
    return vertical() ? TPoint{position, value} : TPoint{value, position};
}

// For example, position pixels 10 to 20 and value pixels 50 to 80 give {10, 50, 20, 80} for a
// vertical bar and {50, 10, 80, 20} for a horizontal one.
TRect TCustomBarSeries::screenRect(int position0, int value0, int position1, int value1) const {
    return vertical() ? TRect{position0, value0, position1, value1} : TRect{value0, position0, value1, position1};
}

void TCustomBarSeries::DrawPoint(int i) {
    FBarColor = PointColor(i);
    if (FBarColor == clNone) return;
    // A 100 % stack without a total has nothing to show.
    if (MultiBar() == mbStacked100 && StackBase(i, true) == 0) return;
    const int start = BarStart(i);
    // The far edge along the position axis lies one pixel past the bar size: start 40 with BarSize
    // 12 gives end 53.
    int end = start + BarSize() + 1;
    if (BarWidthPercent() == 100 && CustomBarSize() == 0) {
        // Full width: the bar reaches the next bar along the pixels.
        TChartAxis* axis = positionAxis();
        // This is true for vertical bars on a normal axis and for horizontal bars on an inverted
        // one. Then the far edge is the start of point i + 1; otherwise it is the start of point i
        // - 1. The last point, or the first, keeps the computed end.
        const bool pixelsGrow = vertical() != (axis && axis->Inverted());
        if (pixelsGrow && i < PointCount() - 1)
            end = BarStart(i + 1);
        else if (!pixelsGrow && i > 0)
            end = BarStart(i - 1);
    }
    int value = ValueEnd(i), origin = OriginEnd(i);
    if (!BarPen().Visible()) {
        // Without a pen the excluded right and bottom edges are filled too;
        // a horizontal bar left of its origin also reaches one pixel further
        // out at its value end.
        if (vertical()) {
            if (origin > value)
                ++origin;
            else
                ++value;
        } else if (value > origin) {
            ++value;
        } else {
            ++origin;
            --value;
        }
        // The thickness also gains the pixel that a pen would have drawn.
        ++end;
    }
    // From the value end to the origin, as the solids expect.
    FBarBounds = screenRect(start, value, end, origin);
    TCanvas3D* canvas = ParentChart()->Canvas();
    // A null blend means no transparency was begun, so only a non-null one is ended afterwards.
    auto blend = beginBarTransparency(FBarBounds);
    // The bar-style handler may free the series: the canvas is the chart's.
    DrawBar(i, std::min(value, origin), std::max(value, origin));
    if (blend) canvas->EndTransparency(std::move(blend));
}

void TCustomBarSeries::DrawBar(int i, int low, int high) {
    TSeriesChart* chart = ParentChart();
    TCanvas3D& c = *chart->Canvas();
    prepareBar();
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // StyleOfPoint may run OnGetBarStyle, which can free the series. The reference is checked
    // before any member is touched again.
    const TBarStyle style = StyleOfPoint(i);
    if (!self) return;
    const bool v = vertical();
    const int p0 = v ? FBarBounds.Left : FBarBounds.Top, p1 = v ? FBarBounds.Right : FBarBounds.Bottom;
    // These are the centres across and along the bar: p0 40 and p1 53 give pc 46.
    const int pc = (p0 + p1) / 2, vc = (low + high) / 2;
    // Pixels of the high and the low value end (up for vertical bars, right for horizontal ones).
    const int top = v ? low : high, base = v ? high : low;
    // Unlike FBarBounds, which runs from the value end to the origin, this has its value pixels in
    // ascending order. The 3D box and the gradient use it.
    const TRect sorted = screenRect(p0, low, p1, high);
    const TRect& b = FBarBounds;
    // Solids span the series' depth from z0 to z1. Flat shapes are drawn at the middle depth zm.
    const int z0 = StartZ(), z1 = EndZ(), zm = MiddleZ();
    const bool is3D = chart->View3D();
    auto polygon = [&](std::initializer_list<TPoint> pts) {
        const std::vector<TPoint> p(pts);
        if (is3D)
            c.DrawPolygonAtDepth(p, zm);
        else
            c.DrawPolygon(p);
    };
    // The apex and foot are value pixels. For horizontal bars they go into the x slots, so the
    // argument order differs.
    auto pyramid = [&](int apex, int foot) {
        if (v)
            c.DrawPyramid(true, p0, apex, p1, foot, z0, z1, Dark3D());
        else
            c.DrawPyramid(false, foot, p0, apex, p1, z0, z1, Dark3D());
    };
    switch (style) {
    case bsRectangle:
    case bsRectGradient:
    case bsBevel:
        if (is3D)
            c.DrawBoxRect(sorted, z0, z1, Dark3D());
        else
            drawBarRectangle(b.Left, b.Top, b.Right, b.Bottom);
        break;
    case bsPyramid:
    case bsCone:
        // In 2D, pyramid and cone both become a triangle with its foot on the low value end and
        // its apex at the centre of the high one.
        if (is3D && style == bsPyramid)
            pyramid(top, base);
        else if (is3D)
            c.DrawCone(v, b.Left, b.Top, b.Right, b.Bottom, z0, z1, Dark3D(), conePercent());
        else {
            const TPoint p[3] = {screenPoint(p0, base), screenPoint(pc, top), screenPoint(p1, base)};
            c.DrawPolygon(p);
        }
        break;
    case bsInvPyramid:
        if (is3D)
            pyramid(base, top);
        else {
            const TPoint p[3] = {screenPoint(p0, top), screenPoint(pc, base), screenPoint(p1, top)};
            c.DrawPolygon(p);
        }
        break;
    case bsCilinder:
        if (is3D)
            c.DrawCylinder(v, b.Left, b.Top, b.Right, b.Bottom, z0, z1, Dark3D());
        else
            drawBarRectangle(b.Left, b.Top, b.Right, b.Bottom);
        break;
    case bsEllipse:
        if (is3D)
            c.DrawEllipseAtDepth(b.Left, b.Top, b.Right, b.Bottom, zm);
        else
            c.DrawEllipse(b.Left, b.Top, b.Right, b.Bottom);
        break;
    case bsArrow:
        // The arrow runs along the centre line from the low value end to the high one. Its two
        // size arguments are the full thickness and half of it.
        c.DrawArrow(true, screenPoint(pc, base), screenPoint(pc, top), p1 - p0, (p1 - p0) / 2, zm);
        break;
    case bsSlantCube:
        if (is3D) {
            // With the facet count set to 4, the cylinder is drawn as a four-sided prism. The
            // canvas's own count is restored afterwards, so later cylinders keep it.
            const int keep = c.FacetCount();
            c.SetFacetCount(4);
            c.DrawCylinder(v, b.Left, b.Top, b.Right, b.Bottom, z0, z1, Dark3D());
            c.SetFacetCount(keep);
        } else {
            drawBarRectangle(b.Left, b.Top, b.Right, b.Bottom);
            const TPoint a = screenPoint(pc, v ? b.Top : b.Left), e = screenPoint(pc, v ? b.Bottom : b.Right);
            c.DrawLine(a.X, a.Y, e.X, e.Y);
        }
        break;
    case bsDiamond:
        polygon({screenPoint(pc, top), screenPoint(p1, vc), screenPoint(pc, base), screenPoint(p0, vc)});
        break;
    }
    if (style == bsRectGradient)
        drawGradient(i, sorted);
    else if (style == bsBevel)
        drawBevel(FBarBounds);
    // Tick lines are drawn for every style. DrawTickLine does nothing here unless a subclass
    // overrides it.
    drawTickLines(low, high, style);
}

// Hit test for one bar. In 2D, points outside the bar's thickness are rejected first. Pyramids and
// cones are tested as a triangle; other styles test the value span, and ellipses test the ellipse
// inside the bar rectangle. In 3D the point is brought back to the front plane before the span
// tests.
bool TCustomBarSeries::BarContainsPoint(int i, const TPoint& p) {
    TSeriesChart* chart = ParentChart();
    if (!chart) return false;
    const bool is3D = chart->View3D() && chart->Canvas();
    const bool v = vertical();
    // The far edge here is BarSize past the start. It includes neither the extra pixel nor the
    // full-width reach that DrawPoint adds.
    const int p0 = BarStart(i), p1 = p0 + BarSize();
    auto positionOf = [v](const TPoint& q) { return v ? q.X : q.Y; };
    auto valueOf = [v](const TPoint& q) { return v ? q.Y : q.X; };
    // In 3D this check waits until the point has been unprojected, because screen pixels do not
    // match the bar's own pixels there.
    if (!is3D && (positionOf(p) < p0 || positionOf(p) > p1)) return false;
    const int low = std::min(ValueEnd(i), OriginEnd(i)), high = std::max(ValueEnd(i), OriginEnd(i));
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    const TBarStyle style = StyleOfPoint(i);
    if (!self) return false;
    if (style == bsPyramid || style == bsCone || style == bsInvPyramid) {
        // The base lies at the low value end: the bottom, or the left.
        const bool inv = style == bsInvPyramid;
        const int lowEnd = v ? high : low, highEnd = v ? low : high;
        const int base = inv ? highEnd : lowEnd, apex = inv ? lowEnd : highEnd;
        // In 3D the foot corners are projected at the front depth and the apex at the middle
        // depth, matching how the solid is drawn.
        std::vector<TPoint> t = {screenPoint(p0, base), screenPoint(p0 + BarSize() / 2, apex), screenPoint(p1, base)};
        if (is3D) {
            TCanvas3D& c = *chart->Canvas();
            t = {c.ProjectTPoint(t[0], StartZ()), c.ProjectTPoint(t[1], MiddleZ()), c.ProjectTPoint(t[2], StartZ())};
        }
        return PolygonContainsPoint(p, t);
    }
    TPoint q = p;
    if (is3D) {
        chart->Canvas()->UnprojectPoint(q.X, q.Y, StartZ());
        if (positionOf(q) < p0 || positionOf(q) > p1) return false;
    }
    if (style == bsEllipse) return EllipseRectContainsPoint(q, screenRect(p0, low, p1, high));
    // Both value ends count as inside.
    return low <= valueOf(q) && valueOf(q) <= high;
}

}  // namespace cb::chart
