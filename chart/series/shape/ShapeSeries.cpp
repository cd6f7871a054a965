/*
 * Draws one figure between the series' two points and answers hit tests on it. GetShapeBounds
 * turns points 0 and 1 into a screen rectangle according to the XY style. DrawPoint normalises and
 * culls that rectangle, sets pen and brush, then passes it to drawFigure for the figure and to
 * drawText for the lines of text. PointAtPixel tests a pixel against the same bounds using the
 * figure's own geometry, and the legend reuses drawFigure flat. Point values are read and written
 * through pointValue and setPointValue, which require both points to exist.
 */
#include "chart/series/shape/ShapeSeries.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesChart.h"

#include <algorithm>
#include <cmath>

namespace cb::chart {

namespace {
// Toward zero, held to the pixels an axis reaches (no number: 0), so that
// corners and sums of them stay whole numbers.
int Trunc(double v) {
    // NaN is the only value not equal to itself, so a missing number gives 0 instead of reaching
    // the conversion.
    if (!(v == v)) return 0;
    // For example, 12.9 gives 12 and -12.9 gives -12. A value past the axis pixel limit stops at
    // the limit before truncation, so the int conversion stays in range.
    return int(std::trunc(std::clamp(v, double(-kAxisPixelLimit), double(kAxisPixelLimit))));
}
}  // namespace

TChartShape::TChartShape() {
    const auto repaint = [this] { InvalidateChart(); };
    FFont = std::make_unique<TPlotFont>(repaint);
    FGradient = std::make_unique<TPlotGradient>(repaint);
    Brush().SetColor(clWhite);
    // The brush got its colour just above, so the base setter is enough here.
    TChartSeries::SetSeriesColor(clWhite);
    FNewSeriesColor = clWhite;
    FCalcVisiblePoints = false;
    // The two points exist from construction, so the X0..Y1 accessors can be read before any data
    // is added.
    AddPoint(0, 0);
    AddPoint(100, 100);
}

TChartShape::~TChartShape() = default;

void TChartShape::AddSampleValues(int, bool) {
    const TSampleRanges r = SampleRanges(1);
    const double x0 = r.PositionLow, dx = r.PositionStep, dy = r.ValueRange;
    // OnBeforeAdd may free the series: the second point waits for it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // If the chart's other series give no step, the fixed points (0, 0) and (100, 100) are used.
    if (dx == 0) {
        AddPoint(0, 0);
        if (self) AddPoint(100, 100);
        return;
    }
    // Example: with a low position of 0 and a step of 80, the points go at x 10 and 70. Point 0's
    // y is half of a random value above the low, and point 1's y is that value plus another random
    // amount.
    const double ys = r.ValueLow + SampleRandom(int(std::lround(std::fabs(dy))));
    AddPoint(x0 + dx / 8, ys / 2);
    if (self) AddPoint(x0 + 7 * dx / 8, ys + SampleRandom(int(std::lround(std::fabs(dy)))));
}

void TChartShape::PrepareGallerySample(bool coloured) {
    // The sample values call the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TChartSeries::PrepareGallerySample(coloured);
    // The base preparation may have freed this series, and nothing below may touch it then.
    if (!self) return;
    FFont->SetColor(coloured ? clYellow : clGray);
    FFont->SetStyle(cb::gfx::fsBold);
    FFont->SetSize(12);
    TSeriesChart* chart = ParentChart();
    // Only the series at position 1 of a chart with more than one series counts as second. Any
    // other series, or one without a chart, gets the triangle.
    const bool second = chart && chart->NumberOfSeries() > 1 && chart->SeriesAt(1) == this;
    SetShapeStyle(second ? chasCircle : chasTriangle);
    Brush().SetColor(coloured ? (second ? clBlue : clRed) : clSilver);
    SetText({PlotText(second ? TPlotText::txtShapeText1 : TPlotText::txtShapeText2)});
}

double TChartShape::pointValue(int index, bool x) const {
    auto* self = const_cast<TChartShape*>(this);
    // Only the count is checked: with two points, index 0 or 1 is read. The message names the
    // count found.
    if (self->PointCount() < 2)
        throw ChartException("Shape series has " + std::to_string(self->PointCount()) + " points; point " +
                             std::to_string(index) + " is not there.");
    return x ? self->XValues().Value(index) : self->YValues().Value(index);
}

void TChartShape::setPointValue(int index, bool x, double v) {
    // Reading first raises the same exception before either list is touched.
    pointValue(index, x);  // refuses a shape without its two points
    TChartValueList& list = x ? XValues() : YValues();
    // An unchanged value returns without notifying, so setting the same corner again causes no
    // redraw.
    if (list.Value(index) == v) return;
    list.SetValue(index, v);
    NotifyDataChanged();
    InvalidateChart();
}

void TChartShape::SetText(const std::vector<std::string>& lines) {
    FText = lines;
    InvalidateChart();
}

void TChartShape::SetSeriesColor(TColor c) {
    // The brush takes only what the series took.
    if (!kColorRange.Holds(std::int64_t(c))) return;
    TChartSeries::SetSeriesColor(c);
    Brush().SetColor(c);
}

void TChartShape::AssignZOrder() {
    // In pixel mode the shape takes no z order from the base.
    if (UsesAxes()) TChartSeries::AssignZOrder();
}

TRect TChartShape::GetShapeBounds() {
    switch (FXYStyle) {
    // Both points are pixel coordinates, truncated.
    case xysPixels:
        return {Trunc(X0()), Trunc(Y0()), Trunc(X1()), Trunc(Y1())};
    case xysAxis:
        // Both points are placed through the axes.
        return {ScreenX(0), ScreenY(0), ScreenX(1), ScreenY(1)};
    case xysAxisOrigin:
    // Point 0 is placed by the axes and point 1 is a size in pixels from it. For example,
    // ScreenX(0) = 40 and X1 = 25 give Right = 65. Any other style value also lands here.
    default: {
        const int l = ScreenX(0), t = ScreenY(0);
        return {l, t, l + Trunc(X1()), t + Trunc(Y1())};
    }
    }
}

void TChartShape::DrawPoint(int index) {
    TSeriesChart* chart = ParentChart();
    // The single figure is drawn once, for point 0, and only while exactly two points exist and
    // the chart has a canvas.
    if (index != 0 || PointCount() != 2 || !chart || !chart->Canvas()) return;
    TCanvas3D& c = *chart->Canvas();
    const TRect given = GetShapeBounds();
    TRect r = NormalizeRect(given);
    // A rectangle with no width or height is widened to one pixel.
    if (r.Right == r.Left) ++r.Right;
    if (r.Bottom == r.Top) ++r.Bottom;
    const TRect& area = chart->ChartRect();
    // A figure lying wholly outside the chart area is skipped.
    if (r.Right < area.Left || r.Left > area.Right || r.Bottom < area.Top || r.Top > area.Bottom) return;
    // Pixel shapes are always flat; the others follow the chart's 3D view.
    const bool is3D = FXYStyle != xysPixels && chart->View3D();
    c.SelectPen(Pen());
    if (FTransparent)
        c.Brush().SetStyle(cb::gfx::bsClear);
    else
        c.AssignBrush(Brush(), SeriesColor());
    c.SetBackgroundMode(Brush().Color() == clNone ? 1 : 2);
    // A line keeps the given order so it runs from point 0 to point 1. Points (10, 50) and (60,
    // 20), once normalised, would draw the other diagonal, from (10, 20) to (60, 50).
    drawFigure(c, FStyle == chasLine ? given : r, is3D, false);
    if (!FText.empty()) drawText(c, r);
}

void TChartShape::drawFigure(TCanvas3D& c, const TRect& b, bool is3D, bool flat) {
    const TRect r = b;
    const int cx = Trunc((r.Left + r.Right) / 2.0), cy = Trunc((r.Top + r.Bottom) / 2.0);
    const int zm = MiddleZ();
    // The gradient fills only rectangles and circles, and never in the legend (flat) or when the
    // shape is transparent.
    const bool gradient =
        !flat && !FTransparent && FGradient->Visible() && (FStyle == chasRectangle || FStyle == chasCircle);
    // A rounded rectangle drawn flat gets no gradient. In 3D the rectangle is drawn square at
    // depth, so there the gradient applies.
    if (gradient && !(FStyle == chasRectangle && FRoundRectangle && !is3D)) {
        // In 3D the gradient fills the rectangle as projected at the series' middle depth.
        const TRect g = is3D ? NormalizeRect(c.ProjectRect(r, zm)) : r;
        if (FStyle == chasCircle) c.ClipToEllipse(g);
        PaintGradient(c, *FGradient, g);
        if (FStyle == chasCircle) c.RemoveClip();
        // Once the gradient is painted, the brush is cleared so the figure drawn below shows only
        // its outline over it.
        c.Brush().SetStyle(cb::gfx::bsClear);
    }
    const auto line = [&](int x0, int y0, int x1, int y1) {
        if (is3D)
            c.DrawLineAtDepth(x0, y0, x1, y1, zm);
        else
            c.DrawLine(x0, y0, x1, y1);
    };
    const auto polygon = [&](std::vector<TPoint> p) {
        if (is3D)
            c.DrawPolygonAtDepth(p, zm);
        else
            c.DrawPolygon(p);
    };
    switch (FStyle) {
    case chasRectangle:
        // Only the plain 2D rectangle and the 2D lines extend their far end by one pixel. The
        // calls at depth take the corners as they are.
        if (is3D)
            c.DrawRectAtDepth(r, zm);
        else if (FRoundRectangle)
            c.DrawRoundedRect(r.Left, r.Top, r.Right, r.Bottom, 12, 12);
        else
            c.DrawRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
        break;
    case chasCircle:
        if (is3D)
            c.DrawEllipseAtDepth(r.Left, r.Top, r.Right, r.Bottom, zm);
        else
            c.DrawEllipse(r.Left, r.Top, r.Right, r.Bottom);
        break;
    case chasVertLine:
        line(cx, r.Top, cx, r.Bottom);
        break;
    case chasHorizLine:
        line(r.Left, cy, is3D ? r.Right : r.Right + 1, cy);
        break;
    case chasTriangle:
        polygon({{r.Left, r.Bottom}, {cx, r.Top}, {r.Right, r.Bottom}});
        break;
    case chasInvertTriangle:
        polygon({{r.Left, r.Top}, {cx, r.Bottom}, {r.Right, r.Top}});
        break;
    case chasPyramid:
    case chasInvertPyramid:
        if (is3D) {
            // The apex lies at the edge given as the top: the upper one, or
            // the lower one for the inverted pyramid.
            const bool up = FStyle == chasPyramid;
            c.DrawPyramid(true, r.Left, up ? r.Top : r.Bottom, r.Right, up ? r.Bottom : r.Top, StartZ(), EndZ(),
                          !FTransparent);
        } else if (FStyle == chasPyramid)
            polygon({{r.Left, r.Bottom}, {cx, r.Top}, {r.Right, r.Bottom}});
        else
            polygon({{r.Left, r.Top}, {cx, r.Bottom}, {r.Right, r.Top}});
        break;
    case chasLine:
        line(r.Left, r.Top, r.Right, r.Bottom);
        break;
    case chasDiamond:
        polygon({{r.Left, cy}, {cx, r.Top}, {r.Right, cy}, {cx, r.Bottom}});
        break;
    case chasCube:
        if (is3D)
            c.DrawBoxRect(r, StartZ(), EndZ(), !FTransparent);
        else
            c.DrawRectangle(r);
        break;
    case chasCross:
    case chasDiagCross:
    case chasStar:
        // The star draws both the upright and the diagonal cross, a cross only the first, and a
        // diagonal cross only the second.
        if (FStyle != chasDiagCross) {
            line(cx, r.Top, cx, is3D ? r.Bottom : r.Bottom + 1);
            line(r.Left, cy, is3D ? r.Right : r.Right + 1, cy);
        }
        if (FStyle != chasCross) {
            if (is3D) {
                line(r.Left, r.Top, r.Right, r.Bottom);
                line(r.Left, r.Bottom, r.Right, r.Top);
            } else {
                line(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
                // In 2D the rising diagonal ends one pixel past the corner up and right, matching
                // the falling one's extra pixel down and right.
                line(r.Left, r.Bottom, r.Right + 1, r.Top - 1);
            }
        }
        break;
    }
}

void TChartShape::drawText(TCanvas3D& c, const TRect& r) {
    c.AssignFont(*FFont);
    // Text in the brush's colour would not show, so it turns white when the font is black and
    // black otherwise.
    if (Brush().Color() == FFont->Color()) c.Font().SetColor(FFont->Color() == clBlack ? clWhite : clBlack);
    const int h = c.FontHeight();
    const int n = int(FText.size());
    const int cx = Trunc((r.Left + r.Right) / 2.0), cy = Trunc((r.Top + r.Bottom) / 2.0);
    // Example: three lines of height 14 centred on cy = 100 start at y = 100 - 21 = 79. Bottom
    // alignment starts the block n*h above the bottom edge.
    int y = FVertAlign == vaTop      ? r.Top
            : FVertAlign == vaCenter ? cy - int(std::nearbyint(n * h / 2.0))
                                     : r.Bottom - n * h;
    const int penWidth = Pen().Visible() ? Pen().Width() : 0;
    c.SetTextAlignment(0);
    c.SetBackgroundMode(1);
    // This is reached only from DrawPoint, which has already made sure the chart exists.
    const bool atDepth = FXYStyle != xysPixels && ParentChart()->View3D();
    for (const std::string& line : FText) {
        // Drawing stops between lines once the drawing's time is up.
        if (DrawTimeIsUp()) break;
        const int w = c.TextWidth(line);
        // Left and right alignment keep 4 pixels plus the pen width from the edge; a hidden pen
        // counts as width 0.
        const int x = FAlignment == taLeftJustify ? r.Left + penWidth + 4
                      : FAlignment == taCenter    ? cx - Trunc(w / 2.0)
                                                  : r.Right - penWidth - w - 4;
        if (atDepth)
            c.OutputTextAtDepth(x, y, StartZ(), line);
        else
            c.OutputText(x, y, line);
        y += h;
    }
}

int TChartShape::PointAtPixel(int x, int y) {
    // The points as drawn.
    const TDrawnPointsScope drawing;
    if (PointCount() != 2) return -1;
    TSeriesChart* chart = ParentChart();
    if (chart && chart->Canvas() && UsesAxes()) chart->Canvas()->UnprojectPoint(x, y, StartZ());
    const TRect b = GetShapeBounds();
    const TPoint p{x, y};
    const int cx = Trunc((b.Left + b.Right) / 2.0), cy = Trunc((b.Top + b.Bottom) / 2.0);
    // The line styles test against the bounds as given, and the others against the normalised
    // rectangle.
    const TRect r = NormalizeRect(b);
    bool hit = false;
    switch (FStyle) {
    case chasCircle:
        hit = EllipseRectContainsPoint(p, r);
        break;
    case chasVertLine:
        hit = PointOnSegmentExact(p, cx, b.Top, cx, b.Bottom);
        break;
    case chasHorizLine:
        hit = PointOnSegmentExact(p, b.Left, cy, b.Right, cy);
        break;
    case chasTriangle:
    case chasPyramid:
        // Pyramids test as their flat triangles: apex at the top, or at the bottom for the
        // inverted ones.
        hit = TriangleContainsPoint(p, r.Left, r.Right, r.Bottom, r.Top);
        break;
    case chasInvertTriangle:
    case chasInvertPyramid:
        hit = TriangleContainsPoint(p, r.Left, r.Right, r.Top, r.Bottom);
        break;
    case chasLine:
        hit = PointOnSegmentBetween(p, {b.Left, b.Top}, {b.Right, b.Bottom});
        break;
    case chasDiamond:
        hit = PolygonContainsPoint(p, std::vector<TPoint>{{r.Left, cy}, {cx, r.Top}, {r.Right, cy}, {cx, r.Bottom}});
        break;
    default:
        // Rectangles, cubes, crosses and the star count a hit anywhere inside their rectangle.
        hit = RectContainsPoint(r, x, y);
        break;
    }
    // 0 is the series' only drawn point.
    return hit ? 0 : -1;
}

void TChartShape::PaintLegendSymbol(int index, const TRect& r) {
    (void)index;
    TSeriesChart* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    // Drawn flat and without 3D, the legend shows the bare figure in the legend's rectangle, with
    // no gradient.
    drawFigure(*chart->Canvas(), r, false, true);
}

void TChartShape::ListSubGalleryStyles(const std::function<void(const std::string&)>& add) {
    TChartSeries::ListSubGalleryStyles(add);
    // The order matches kStyles in ApplySubGalleryStyle, with the hollow toggle last as style 14.
    for (const TPlotText s :
         {TPlotText::txtStyleRectangle, TPlotText::txtStyleVertLine, TPlotText::txtStyleHorizLine,
          TPlotText::txtStyleEllipse, TPlotText::txtStyleDownTri, TPlotText::txtStyleLine, TPlotText::txtStyleDiamond,
          TPlotText::txtStyleCube, TPlotText::txtStyleCross, TPlotText::txtStyleDiagCross, TPlotText::txtStyleStar,
          TPlotText::txtStylePyramid, TPlotText::txtStyleInvPyramid, TPlotText::txtStyleHollow})
        add(PlotText(s));
}

void TChartShape::ApplySubGalleryStyle(TChartSeries* series, int style) {
    auto* s = dynamic_cast<TChartShape*>(series);
    if (!s) return;
    static const TChartShapeStyle kStyles[] = {
        chasRectangle, chasVertLine, chasHorizLine, chasCircle, chasInvertTriangle, chasLine,         chasDiamond,
        chasCube,      chasCross,    chasDiagCross, chasStar,   chasPyramid,        chasInvertPyramid};
    // Styles 1 to 13 pick a figure, and 14 toggles transparency on the series passed in. Any other
    // number changes nothing.
    if (style >= 1 && style <= 13)
        s->SetShapeStyle(kStyles[style - 1]);
    else if (style == 14)
        s->SetTransparent(!s->Transparent());
}

void TChartShape::AssignSeries(const TChartSeries& source) {
    // Shape fields come only from another shape, never from this one. Font and gradient are copied
    // into the existing objects, so their repaint events stay bound.
    if (auto* s = dynamic_cast<const TChartShape*>(&source); s && s != this) {
        FAlignment = s->FAlignment;
        FFont->Assign(*s->FFont);
        FGradient->Assign(*s->FGradient);
        FRoundRectangle = s->FRoundRectangle;
        FStyle = s->FStyle;
        FText = s->FText;
        FTransparent = s->FTransparent;
        FVertAlign = s->FVertAlign;
        FXYStyle = s->FXYStyle;
    }
    // The base copy runs whatever the source is.
    TChartSeries::AssignSeries(source);
}

}  // namespace cb::chart
