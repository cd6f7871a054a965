/*
 * Draws a line by joining point pixels with move and line calls on the chart canvas, at the
 * series' middle depth in 3D. FOldX and FOldY hold the pixel last drawn to and are shared by the
 * full paint, the single-point drawing after an add, and DrawPoint. Whoever calls DrawPoint must
 * first set them and move the pen to that pixel. Points that fall on the same pixel column are
 * dropped, and gaps at empty points are honoured. The hit test walks the same segments.
 */
#include "chart/series/fastline/FastLineSeries.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/ObjectRef.h"

namespace cb::chart {

TFastLineSeries::TFastLineSeries() {
    FAllowSinglePoint = false;
    FDrawBetweenPoints = true;
}

void TFastLineSeries::SetPen(const TChartPen& pen) {
    TCustomLineSeries::SetPen(pen);
    // The base setter is called directly, so this class's SetSeriesColor does not run and set the
    // pen colour a second time.
    TChartSeries::SetSeriesColor(pen.Color());
}

void TFastLineSeries::SetSeriesColor(TColor c) {
    // The line takes only what the series took.
    if (!kColorRange.Holds(std::int64_t(c))) return;
    TChartSeries::SetSeriesColor(c);
    LinePen().SetColor(c);
}

TPoint TFastLineSeries::PointPixel(int index) {
    return {XToPixel(PointX(index)), YToPixel(PointY(index))};
}

void TFastLineSeries::PrepareCanvas() {
    TSeriesChart* chart = ParentChart();
    TCanvas3D& c = *chart->Canvas();
    c.SelectPen(LinePen());
    if (!LinePen().Visible()) c.Pen().SetStyle(cb::gfx::psClear);
    chart->AdjustPenForPrinting(c.Pen());
    c.Brush().SetStyle(cb::gfx::bsClear);
    c.SetBackgroundMode(1);
}

void TFastLineSeries::moveTo(int x, int y) {
    TSeriesChart* chart = ParentChart();
    if (chart->View3D())
        chart->Canvas()->MoveToAtDepth(x, y, MiddleZ());
    else
        chart->Canvas()->MoveToPoint(x, y);
}

void TFastLineSeries::lineTo(int x, int y) {
    TSeriesChart* chart = ParentChart();
    if (chart->View3D())
        chart->Canvas()->LineToAtDepth(x, y, MiddleZ());
    else
        chart->Canvas()->LineToPoint(x, y);
}

int TFastLineSeries::margin() const {
    const int w = const_cast<TFastLineSeries*>(this)->LinePen().Width();
    // Widths 1, 5 and 6 give margins of 1, 4 and 4 pixels on each side.
    return w - (w - 2) / 2;
}

void TFastLineSeries::HorizontalMargins(int& left, int& right) {
    TCustomLineSeries::HorizontalMargins(left, right);
    left += margin();
    right += margin();
}

void TFastLineSeries::VerticalMargins(int& top, int& bottom) {
    TCustomLineSeries::VerticalMargins(top, bottom);
    top += margin();
    bottom += margin();
}

void TFastLineSeries::DrawVisiblePoints() {
    TSeriesChart* chart = ParentChart();
    const int f = FirstVisible(), l = LastVisible();
    if (!chart || !chart->Canvas() || f < 0) return;
    PrepareCanvas();
    // The pen starts at the point before the first visible one, so the segment that enters the
    // view is drawn by DrawPoint(f). When f is 0, the first point is only moved to.
    const TPoint start = PointPixel(f > 0 ? f - 1 : f);
    FOldX = start.X;
    FOldY = start.Y;
    moveTo(FOldX, FOldY);
    if (f > 0) DrawPoint(f);
    for (int i = f + 1; i <= l && !DrawTimeIsUp(); ++i) DrawPoint(i);
}

void TFastLineSeries::DrawPoint(int index) {
    const TPoint p = PointPixel(index);
    // A point on the same pixel column as the last one drawn is skipped, unless DrawAllPoints is
    // set and its Y differs. A skipped point leaves FOldX and FOldY unchanged.
    if (p.X == FOldX && (!FSettings.DrawAllPoints || p.Y == FOldY)) return;
    if (!FSettings.IgnoreNulls && IsEmptyPoint(index))
        moveTo(p.X, p.Y);
    else if (!FSettings.IgnoreNulls && index > 0 && IsEmptyPoint(index - 1))
        moveTo(p.X, p.Y);  // the line resumes at the point after the gap
    else {
        // From (10, 50) to (20, 30), stairs pass through (20, 50); inverted stairs pass through
        // (10, 30).
        if (FSettings.Stairs) {
            if (FSettings.InvertedStairs)
                lineTo(FOldX, p.Y);
            else
                lineTo(p.X, FOldY);
        }
        lineTo(p.X, p.Y);
    }
    FOldX = p.X;
    FOldY = p.Y;
}

void TFastLineSeries::PointAdded(TChartSeries* sender, int index) {
    if (FSettings.AutoRepaint) {
        TCustomLineSeries::PointAdded(sender, index);
        return;
    }
    // Only the add event and the repaint are left out: the series that take
    // their points from this one get the new point as ever. Their handlers
    // may free this series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // Dependent series are told of the new point before the chart is checked, so they get it even
    // when the series is inactive.
    NotifyDependents(dcAdded, index);
    TSeriesChart* chart = self ? ParentChart() : nullptr;
    if (!chart || !Active()) return;
    // Straight onto the picture the window shows; the chart is not drawn
    // again, so the axes keep their ranges until it is. The segment is held
    // to the chart box as the chart's drawing holds the line.
    chart->DrawOverShownPicture([&](TCanvas3D& canvas) {
        const bool clipped = chart->ClipPoints() && chart->ClipToChartBox();
        // The segment starts from the previous point. For index 0 it starts from the point itself,
        // and DrawPoint then skips it because the pixel is the same.
        const TPoint p = PointPixel(index > 0 ? index - 1 : 0);
        FOldX = p.X;
        FOldY = p.Y;
        canvas.SelectPen(LinePen());
        moveTo(FOldX, FOldY);
        DrawPoint(index);
        // The clip is removed only when the chart clips points to the chart box.
        if (clipped) canvas.RemoveClip();
    });
}

int TFastLineSeries::PointAtPixel(int x, int y) {
    // The points as drawn.
    const TDrawnPointsScope drawing;
    if (FirstVisible() < 0 || LastVisible() < 0) return -1;
    TSeriesChart* chart = ParentChart();
    // The click is brought back to the middle depth, where the line is drawn.
    if (chart && chart->Canvas()) chart->Canvas()->UnprojectPoint(x, y, MiddleZ());
    TPoint prev{0, 0};
    for (int i = FirstVisible(); i <= LastVisible(); ++i) {
        const TPoint p{ScreenX(i), ScreenY(i)};
        if (p.X == x && p.Y == y) return i;
        // A click on the segment between two points reports the earlier one. An exact pixel hit on
        // a point, tested first, reports that point.
        if (i > FirstVisible() && PointOnSegmentExact({x, y}, p.X, p.Y, prev.X, prev.Y)) return i - 1;
        prev = p;
    }
    return -1;
}

void TFastLineSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    Marks().ApplyCallout(position);
    TCustomLineSeries::DrawPointMark(index, text, position);
}

void TFastLineSeries::AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) {
    (void)index;
    (void)background;
    (void)style;
    // Only the pen is prepared; the background and style stay as given.
    if (ParentChart() && ParentChart()->Canvas()) PrepareCanvas();
}

void TFastLineSeries::PaintLegendSymbol(int item, const TRect& r) {
    (void)item;
    TSeriesChart* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    // A horizontal line is drawn across the middle of the symbol rectangle with the pen the canvas
    // holds.
    chart->Canvas()->DrawHorizontalLine(r.Left, r.Right, (r.Top + r.Bottom) / 2);
}

void TFastLineSeries::ListSubGalleryStyles(const std::function<void(const std::string&)>& add) {
    TCustomLineSeries::ListSubGalleryStyles(add);
    for (const TPlotText s : {TPlotText::txtStyleMarks, TPlotText::txtStyleDotted, TPlotText::txtStyleStairs})
        add(PlotText(s));
}

void TFastLineSeries::ApplySubGalleryStyle(TChartSeries* series, int style) {
    auto* s = dynamic_cast<TFastLineSeries*>(series);
    if (!s) return;
    switch (style) {
    case 1:
        s->Marks().SetVisible(true);
        break;
    case 2:
        s->LinePen().SetSmallDots(true);
        break;
    case 3:
        s->SetStairs(true);
        break;
    default:
        break;
    }
}

void TFastLineSeries::AssignSeries(const TChartSeries& source) {
    if (this == &source) return;
    auto* from = dynamic_cast<const TFastLineSeries*>(&source);
    if (!from) {
        // A source of another class gives only what TChartSeries::Assign copies; the line settings
        // are kept.
        TChartSeries::Assign(source);
        return;
    }
    const TFastLineSeries& s = *from;
    FSettings = s.FSettings;
    TChartSeries::Assign(s);
}

}  // namespace cb::chart
