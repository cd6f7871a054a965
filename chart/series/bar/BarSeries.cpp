/*
 * Draws vertical or horizontal bars from one C++ class. Orientation decides which value list is
 * mandatory, ordered and named as the bar value, and most methods branch on vertical() into a
 * vertical or horizontal helper. Changing orientation swaps the X and Y values and marks stack
 * inputs as changed. Two descriptors, "TBarSeries" and "THorizBarSeries", share typeid(TBarSeries)
 * and are told apart by orientation, so registries and stored charts can name each kind.
 */
#include "chart/series/bar/BarSeries.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesChart.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/StackBases.h"

#include <algorithm>

namespace cb::chart {

TBarSeries::TBarSeries(TBarOrientation orientation) {
    // Horizontal bars carry their values on X, so X is made mandatory before the lists are set up.
    if (orientation == boHorizontal) MakeXMandatory();
    applyOrientation();
}

void TBarSeries::SetOrientation(TBarOrientation orientation) {
    if (orientation == Orientation()) return;
    if (orientation == boHorizontal)
        MakeXMandatory();
    else
        MakeYMandatory();
    // Each point's data follows the bar value: a vertical bar at X 3 with Y 10 becomes a
    // horizontal bar with X 10 and Y 3.
    XValues().SwapValues(YValues());
    applyOrientation();
    // Kept stack bases were built from the old values, so their tables must be emptied.
    StackInputsChanged();
    InvalidateChart();
}

void TBarSeries::applyOrientation() {
    const bool v = vertical();
    // The position list is ascending and the value list unordered.
    XValues().SetOrder(v ? loAscending : loNone);
    YValues().SetOrder(v ? loNone : loAscending);
    XValues().SetName(PlotText(v ? TPlotText::txtValueX : TPlotText::txtValueBar));
    YValues().SetName(PlotText(v ? TPlotText::txtValueBar : TPlotText::txtValueY));
    // The handler is detached while the direction changes, so setting it does not invalidate the
    // chart, then reattached.
    Gradient().OnChange = nullptr;
    Gradient().SetDirection(v ? gdTopBottom : gdLeftRight);
    Gradient().OnChange = [this] { InvalidateChart(); };  // part: the series' own gradient
}

double TBarSeries::HighestX() {
    const double e = TChartSeries::HighestX();
    // On vertical bars X is the position axis, so the position helper widens it; on horizontal
    // bars X carries values.
    return vertical() ? positionHighest(e) : valueHighest(e);
}

double TBarSeries::LowestX() {
    const double e = TChartSeries::LowestX();
    return vertical() ? positionLowest(e) : valueLowest(e);
}

double TBarSeries::HighestY() {
    const double e = TChartSeries::HighestY();
    return vertical() ? valueHighest(e) : positionHighest(e);
}

double TBarSeries::LowestY() {
    const double e = TChartSeries::LowestY();
    return vertical() ? valueLowest(e) : positionLowest(e);
}

void TBarSeries::HorizontalMargins(int& left, int& right) {
    TChartSeries::HorizontalMargins(left, right);
    if (vertical()) {
        positionMargins(left, right);
        return;
    }
    const int room = markRoom();
    if (room <= 0) return;
    const double low = TChartSeries::LowestX(), high = TChartSeries::HighestX();
    // Mark room goes on the left only when the origin is used and some value lies below it, and on
    // the right unless the origin is used and no value exceeds it. With origin 0 and values 2 to
    // 8, only the right side grows.
    if (UseYOrigin() && low < YOrigin()) left += room;
    if (!UseYOrigin() || high > YOrigin()) right += room;
}

void TBarSeries::VerticalMargins(int& top, int& bottom) {
    TChartSeries::VerticalMargins(top, bottom);
    if (!vertical()) {
        // Horizontal bars lay positions along Y, so bottom and top are passed in that order.
        positionMargins(bottom, top);
        return;
    }
    const int room = markRoom();
    if (room <= 0) return;
    const double low = TChartSeries::LowestY(), high = TChartSeries::HighestY();
    if (UseYOrigin() && low < YOrigin()) bottom += room;
    if (!UseYOrigin() || high > YOrigin()) top += room;
}

bool TBarSeries::SharesZOrder() {
    // Vertical side-by-side-all bars never share a z order; every other case is inherited.
    return vertical() && MultiBar() == mbSideAll ? false : TChartSeries::SharesZOrder();
}

bool TBarSeries::GroupDrawsForward(int index) {
    return vertical() ? verticalGroupDrawsForward(index) : horizontalGroupDrawsForward(index);
}

bool TBarSeries::verticalGroupDrawsForward(int index) {
    const bool inverted = GetVertAxis() && GetVertAxis()->Inverted();
    switch (MultiBar()) {
    case mbStacked:
    case mbSelfStack:
        // Stacked bars draw forward when the value is at or above the origin, flipped when the
        // axis is inverted.
        return (YValues().Value(index) >= YOrigin()) != inverted;
    case mbStacked100:
        return !inverted;
    default:
        return TChartSeries::GroupDrawsForward(index);
    }
}

bool TBarSeries::horizontalGroupDrawsForward(int index) {
    const bool inverted = GetHorizAxis() && GetHorizAxis()->Inverted();
    switch (MultiBar()) {
    case mbNone:
        return TChartSeries::GroupDrawsForward(index);
    case mbSide:
    case mbSideAll:
        // Side-by-side horizontal bars always draw backward.
        return false;
    case mbStacked:
    case mbSelfStack:
        return (XValues().Value(index) >= 0) != inverted;
    case mbStacked100:
        return !inverted;
    }
    return true;
}

int TBarSeries::MarkExtent(int index) {
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas()) return 0;
    // The marks' font is set before measuring. Vertical bars need the font height; horizontal bars
    // need a text width, that of the widest mark when index is negative.
    c->Canvas()->AssignFont(Marks().Font());
    if (vertical()) return c->Canvas()->FontHeight();
    if (index >= 0) return Marks().MarkTextWidth(index);
    return WidestMarkText();
}

void TBarSeries::DrawTickLine(int d, TBarStyle style) {
    if (vertical())
        drawVerticalTickLine(d, style);
    else
        drawHorizontalTickLine(d, style);
}

void TBarSeries::drawVerticalTickLine(int d, TBarStyle style) {
    TSeriesChart* chart = ParentChart();
    // Assumes a parent chart with a canvas, since neither is checked here.
    TCanvas3D& c = *chart->Canvas();
    const int left = FBarBounds.Left, right = FBarBounds.Right;
    const int top = FBarBounds.Top, bottom = FBarBounds.Bottom;
    const int z0 = StartZ(), z1 = EndZ();
    switch (style) {
    case bsRectangle:
    case bsRectGradient:
    case bsBevel:
        c.DrawHorizontalLineAtDepth(left, right, d, z0);
        if (chart->View3D()) {
            const TPoint a = c.ProjectToPoint(right, bottom, z0), b = c.ProjectToPoint(right, bottom, z1),
                         e = c.ProjectToPoint(right, top, z1);
            // The depth edge goes on the right when that face is not a back face, else on the left
            // when the left triple tests as a back face.
            if (!IsBackFace(a, b, e))
                c.DrawDepthLine(right, d, z0, z1);
            else if (IsBackFace(c.ProjectToPoint(left, bottom, z0), c.ProjectToPoint(left, bottom, z1),
                                c.ProjectToPoint(left, top, z1)))
                c.DrawDepthLine(left, d, z0, z1);
        }
        break;
    case bsArrow: {
        // The arrow style spans the middle half: a width of 40 gives q 10, so the line runs from
        // left+10 to right-10 at middle depth.
        const int q = (right - left) / 4;
        c.DrawHorizontalLineAtDepth(left + q, right - q, d, MiddleZ());
        break;
    }
    default:
        break;
    }
}

void TBarSeries::drawHorizontalTickLine(int d, TBarStyle style) {
    TSeriesChart* chart = ParentChart();
    TCanvas3D& c = *chart->Canvas();
    const int top = FBarBounds.Top, bottom = FBarBounds.Bottom;
    const int z0 = StartZ(), z1 = EndZ();
    switch (style) {
    case bsRectangle:
    case bsRectGradient:
    case bsBevel:
        c.DrawVerticalLineAtDepth(d, top, bottom, z0);
        if (chart->View3D()) {
            // Along the depth on the top face when it shows, else the bottom.
            const int y =
                IsBackFace(c.ProjectToPoint(FBarBounds.Left, top, z0), c.ProjectToPoint(FBarBounds.Right, top, z0),
                           c.ProjectToPoint(FBarBounds.Right, top, z1))
                    ? top
                    : bottom;
            c.DrawDepthLine(d, y, z0, z1);
        }
        break;
    case bsArrow: {
        const int q = (bottom - top) / 4;
        c.DrawVerticalLineAtDepth(d, top + q, bottom - q, MiddleZ());
        break;
    }
    default:
        break;
    }
}

void TBarSeries::DrawPointMark(int i, const std::string& text, TSeriesMarkPosition& p) {
    if (vertical())
        placeVerticalMark(i, p);
    else
        placeHorizontalMark(i, p);
    TChartSeries::DrawPointMark(i, text, p);
}

void TBarSeries::placeVerticalMark(int i, TSeriesMarkPosition& p) {
    // Half the bar size moves the mark to the bar's centre.
    const int h = BarSize() / 2;
    TMarksCallout& callout = Marks().Callout();
    const int d = callout.Distance();
    int n = callout.Length() + d;
    // When the bar's origin lies above the arrow start, the mark flips below. With length 8,
    // distance 2 and height 12, n is -22 and the mark moves down 22 pixels.
    if (OriginY(i) < p.ArrowFrom.Y) {
        n = -n - p.Height;
        p.ArrowFrom.Y += d;
    } else
        p.ArrowFrom.Y -= d;
    p.LeftTop.X += h;
    p.LeftTop.Y -= n;
    p.ArrowTo.X += h;
    p.ArrowTo.Y -= n;
    p.ArrowFrom.X += h;
    // Only vertical marks are moved to avoid overlapping earlier marks.
    if (AutoMarkPosition()) Marks().AvoidOverlap(FirstVisible(), i, p);
}

void TBarSeries::placeHorizontalMark(int i, TSeriesMarkPosition& p) {
    const int h = BarSize() / 2;
    TMarksCallout& callout = Marks().Callout();
    const int d = callout.Distance();
    int n = callout.Length() + d;
    const bool leftOfOrigin = p.ArrowFrom.X < OriginX(i);
    // Marks left of the origin move left by their width plus the callout.
    if (leftOfOrigin) n = -n - p.Width;
    p.LeftTop.X += n + p.Width / 2;
    p.LeftTop.Y += h + p.Height / 2;
    p.ArrowTo.X += n;
    p.ArrowTo.Y += h;
    p.ArrowFrom.Y += h;
    p.ArrowFrom.X += leftOfOrigin ? -d : d;
}

namespace {

template <TBarOrientation O>
const TSeriesClass& barClass(const char* name) {
    // One static descriptor per orientation comes from the template. Is uses static_cast because
    // IsClassOf calls it only after a typeid match, while InstanceOf uses dynamic_cast because it
    // also answers for derived classes.
    static const TSeriesClass kClass{
        name, typeid(TBarSeries), [] { return std::make_unique<TBarSeries>(O); },
        [](const TChartSeries& s) { return static_cast<const TBarSeries&>(s).Orientation() == O; },
        [](const TChartSeries& s) {
            auto* bar = dynamic_cast<const TBarSeries*>(&s);
            return bar && bar->Orientation() == O;
        }};
    return kClass;
}

}  // namespace

TCustomBarSeries* TBarSeries::CreateSeriesOfOwnClass() {
    TSeriesChart* chart = ParentChart();
    if (!chart) return nullptr;
    // The new series gets the descriptor of its own orientation, so it is made with the same kind
    // of bars.
    return static_cast<TBarSeries*>(
        CreateSeriesOfClass(*chart, Orientation() == boVertical ? BarSeriesClass() : HorizBarSeriesClass()));
}

const TSeriesClass& BarSeriesClass() {
    return barClass<boVertical>("TBarSeries");
}

const TSeriesClass& HorizBarSeriesClass() {
    return barClass<boHorizontal>("THorizBarSeries");
}

}  // namespace cb::chart
