/*
 * Draws line, area and point series as a chain of pieces. Each DrawPoint call works out the
 * current pixel and origin and draws the piece from the previous call's pixel, colour and origin,
 * held in the FOld fields, so points must be drawn in order from FirstDrawnIndex. Stacked modes
 * move the value coordinate onto a pile built by one shared pass over the chart's series, with a
 * slower per-point sum when that pass has no answer. DrawVisiblePoints can run the base drawing
 * three times, with shadow and outline passes set through FPassColor and FPassOffset. Calls that
 * can reach event handlers check afterwards that the series still exists.
 */
#include "chart/series/line/CustomSeries.h"
#include "platform/rtl/ObjectRef.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/StylePaint.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "chart/series/StackBases.h"
#include "platform/rtl/Event.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <typeindex>
#include <vector>

namespace cb::chart {

// Each owned pen, brush, shadow and gradient invalidates the chart when it changes; the pointer is
// given the series itself.
TCustomSeries::TCustomSeries()
    : FAreaChartBrush(std::make_unique<TChartBrush>([this] { InvalidateChart(); })),
      FAreaLinesPen(std::make_unique<TChartPen>([this] { InvalidateChart(); })),
      FOutLine(std::make_unique<TChartHiddenPen>([this] { InvalidateChart(); })),
      FPointer(std::make_unique<TSeriesPointer>(this)),
      FShadow(std::make_unique<TPlotShadow>([this] { InvalidateChart(); })),
      FGradient(std::make_unique<TPlotGradient>([this] { InvalidateChart(); })) {
    // The default area colour is set without the change event, so building a series does not
    // invalidate any chart.
    WithoutChangeEvent(*FAreaChartBrush, [&] { FAreaChartBrush->SetColor(clDefault); });
    FDrawBetweenPoints = true;
}

TCustomSeries::~TCustomSeries() = default;

// --- settings ---

bool TCustomSeries::HasInstance(const TCustomChartSeries* s) const {
    return dynamic_cast<const TCustomSeries*>(s) != nullptr;
}

// True when the other series' class is this one's class or an ancestor of it. For a
// THorizAreaSeries against a TAreaSeries it holds; the other way round it does not.
bool TCustomSeries::sameOrAncestorClass(const TChartSeries* other) const {
    auto* o = dynamic_cast<const TCustomSeries*>(other);
    return o && o->HasInstance(this);
}

void TCustomSeries::SetStacked(TCustomSeriesStack s) {
    if (FSettings.Stacked == s) return;
    FSettings.Stacked = s;
    StackInputsChanged();
    // Series of the same class or an ancestor class get the mode by a direct field write, without
    // their own notifications, and one InvalidateChart covers them all.
    if (TSeriesChart* c = ParentChart())
        for (TChartSeries* other : c->SeriesList().Items())
            if (other != this && sameOrAncestorClass(other)) static_cast<TCustomSeries*>(other)->FSettings.Stacked = s;
    InvalidateChart();
}

void TCustomSeries::SetPointer(const TSeriesPointer& pointer) {
    // Assigning the series' own pointer to itself is skipped.
    if (&pointer == FPointer.get()) return;
    FPointer->Assign(pointer);
    InvalidateChart();
}

void TCustomSeries::SetShadow(const TPlotShadow& shadow) {
    if (&shadow == FShadow.get()) return;
    FShadow->Assign(shadow);
    InvalidateChart();
}

void TCustomSeries::SetParentChart(TSeriesChart* chart) {
    TChartSeries::SetParentChart(chart);
}

TSeriesPointerStyle TCustomSeries::pointerStyle(int index) {
    // With no handler, the pointer's own style is used. The handler runs with the points held, and
    // callers must check a TObjectRef afterwards.
    if (!OnGetPointerStyle) return FPointer->Style();
    const THeldPointsScope held;
    return cb::rtl::CallOut(OnGetPointerStyle, this, index);
}

TColor TCustomSeries::areaColorOf(TColor col) const {
    // Each point keeps its own colour when points are coloured one by one or no area colour is
    // set; otherwise every area piece takes AreaColor.
    return ColorEachPoint() || FSettings.AreaColor == clDefault ? col : FSettings.AreaColor;
}

// --- stacking ---

bool TCustomSeries::sameStackClass(const TChartSeries* other) const {
    return dynamic_cast<const TCustomSeries*>(other) && IsSameSeriesClass(other);
}

namespace {

using TStacksWith = std::function<bool(const TCustomSeries& a, const TCustomSeries& b)>;

// The stack bases of every line, area and point series of the chart in one
// pass, one kind per class (classes that stack with each other take each
// other's values): kept for the drawing under way, else put in scratch.
// Answers those of self, none when self is not in the chart's list.
const TStackBases* WorkOutStackBases(TCustomSeries& self, TSeriesChart& chart, const TStacksWith& stacksWith,
                                     std::vector<TStackBases>& scratch) {
    // Bases already filled during this drawing are reused as they are.
    if (const TStackBases* kept = KeptStackBases(self); kept && kept->Filled) return kept;
    const TChartSeriesList& list = chart.SeriesList();
    // One scratch slot per list entry, so a series without kept bases writes into the slot at its
    // own list position.
    scratch.assign(std::size_t(list.Count()), {});
    std::vector<TStackMember> members;
    std::vector<TCustomSeries*> kinds;  // local: one series of each kind
    std::vector<std::type_index> types;
    const TStackBases* mine = nullptr;
    for (int j = 0; j < list.Count(); ++j) {
        auto* s = dynamic_cast<TCustomSeries*>(list.SeriesAt(j));
        if (!s) continue;
        const std::type_index type(typeid(*s));
        // Each distinct dynamic type is one kind, numbered in order of first appearance; the first
        // series of a kind stands for it when stacksWith is asked.
        auto at = std::find(types.begin(), types.end(), type);
        if (at == types.end()) {
            types.push_back(type);
            kinds.push_back(s);
            at = types.end() - 1;
        }
        TStackBases* bases = KeptStackBases(*s);
        if (!bases) bases = &scratch[std::size_t(j)];
        if (s == &self) mine = bases;
        // Inactive series are members too and carry their Active flag.
        members.push_back({s, int(at - types.begin()), s->Active(), bases});
    }
    // When self is not in the list there is nothing to answer.
    if (!mine) return nullptr;
    FillStackBases(members, int(kinds.size()),
                   [&](int a, int b) { return stacksWith(*kinds[std::size_t(a)], *kinds[std::size_t(b)]); });
    return mine;
}

}  // namespace

double TCustomSeries::StackBase(int index, bool all) {
    TSeriesChart* c = ParentChart();
    if (!c) return 0;
    // The bases are worked out once for all points, and kept until a
    // drawing ends or the stacks change.
    {
        std::vector<TStackBases> scratch;
        const TStackBases* b = WorkOutStackBases(
            *this, *c, [](const TCustomSeries& a, const TCustomSeries& o) { return a.sameStackClass(&o); }, scratch);
        // The shared pass answers when it holds this index; otherwise the base is summed one
        // series at a time.
        if (b && b->Holds(index)) return b->At(index, all);
    }
    // The fallback adds the stack values at index of earlier active series of the same class that
    // have the same sign as this point. Earlier values 5, -3 and 4 give 9 for a value of 2 and -3
    // for a value of -1. With all set, this series and the later ones count too.
    const bool positive = MandatoryValue(index) >= 0;
    double sum = 0;
    const TChartSeriesList& list = c->SeriesList();
    for (int j = 0; j < list.Count(); ++j) {
        TChartSeries* s = list.SeriesAt(j);
        if (!all && s == this) break;
        if (!s->Active() || s->PointCount() <= index || !sameStackClass(s)) continue;
        const double v = s->StackValue(index);
        if (positive ? v > 0 : v < 0) sum += v;
    }
    return sum;
}

int TCustomSeries::stackedPosition(int index, double v) {
    // Without a value axis the end pixel is 0.
    TChartAxis* axis = valueAxis();
    const int end = axis ? axis->EndPixel() : 0;
    const double b = StackBase(index, false) + v;
    // Plain stacking puts the point at the pixel of its base plus its value (base 30 and value 20
    // give the pixel of 50), capped at the axis end pixel.
    if (FSettings.Stacked == cssStack) return std::min(MandatoryToPixel(b), end);
    const double t = StackBase(index, true);
    // Stack100 maps the point's share of the pile's total; a total of 0 puts it at the axis end.
    return t != 0 ? MandatoryToPixel(StackShare(t, b)) : end;
}

static bool stacks(TCustomSeriesStack s) {
    return s == cssStack || s == cssStack100;
}

int TCustomSeries::ScreenY(int index) {
    // Stacking moves only the mandatory coordinate; the other one stays as stored.
    if (YMandatory() && stacks(FSettings.Stacked)) return stackedPosition(index, PointY(index));
    return TChartSeries::ScreenY(index);
}

int TCustomSeries::ScreenX(int index) {
    if (!YMandatory() && stacks(FSettings.Stacked)) return stackedPosition(index, PointX(index));
    return TChartSeries::ScreenX(index);
}

int TCustomSeries::OriginPixel(int index) {
    // When stacked, the origin is the top of the pile below this point, that is its base plus a
    // value of 0.
    if (stacks(FSettings.Stacked)) return stackedPosition(index, 0);
    if (YMandatory()) {
        TChartAxis* a = GetVertAxis();
        if (!a) return 0;
        // Unstacked, the origin is the end pixel of a vertical value axis or the start pixel of a
        // horizontal one, swapped when the axis is inverted; no axis gives 0.
        return a->Inverted() ? a->StartPixel() : a->EndPixel();
    }
    TChartAxis* a = GetHorizAxis();
    if (!a) return 0;
    return a->Inverted() ? a->EndPixel() : a->StartPixel();
}

double TCustomSeries::stackedExtreme(bool highest, double base) {
    if (FSettings.Stacked == cssStack100) {
        // Stack100 tops out at 100, whatever the data.
        if (highest) return 100;
        // 0, or the lowest end of a pile below the origin.
        double r = 0;
        // Time is checked every 4096 points, and when drawing time is up the lowest found so far
        // is answered.
        for (int i = 0; i < PointCount() && !(i % 4096 == 0 && DrawTimeIsUp()); ++i)
            if (const double v = MandatoryValue(i); v < 0)
                r = std::min(r, StackShare(StackBase(i, true), StackBase(i, false) + v));
        return r;
    }
    // Unstacked series keep the extreme they were given.
    if (FSettings.Stacked != cssStack) return base;
    double r = base;
    TSeriesChart* c = ParentChart();
    if (!c) return r;
    std::vector<TStackBases> scratch;
    const TStackBases* b = WorkOutStackBases(
        *this, *c, [](const TCustomSeries& a, const TCustomSeries& o) { return a.sameStackClass(&o); }, scratch);
    if (!b) return r;
    // Only points the bases cover are scanned.
    const int n = std::min(PointCount(), int(b->Below.size()));
    for (int i = 0; i < n; ++i) {
        if (i % 4096 == 0 && DrawTimeIsUp()) break;
        // Below plus the point's value is the top of its piece of the pile; the scan starts from
        // the unstacked extreme passed in as base.
        const double v = b->Below[std::size_t(i)] + MandatoryValue(i);
        r = highest ? std::max(r, v) : std::min(r, v);
    }
    return r;
}

double TCustomSeries::HighestY() {
    // The stacked range applies only to the mandatory axis.
    return YMandatory() ? stackedExtreme(true, TChartSeries::HighestY()) : TChartSeries::HighestY();
}
double TCustomSeries::LowestY() {
    return YMandatory() ? stackedExtreme(false, TChartSeries::LowestY()) : TChartSeries::LowestY();
}
double TCustomSeries::HighestX() {
    return YMandatory() ? TChartSeries::HighestX() : stackedExtreme(true, TChartSeries::HighestX());
}
double TCustomSeries::LowestX() {
    return YMandatory() ? TChartSeries::LowestX() : stackedExtreme(false, TChartSeries::LowestX());
}

void TCustomSeries::AssignZOrder() {
    TSeriesChart* c = ParentChart();
    if (FSettings.Stacked != cssNone && c) {
        // Every stacked series takes the chart's current highest Z position (at least 0) and does
        // not raise it, so stacked series share one depth instead of each taking the next.
        const int z = std::max(0, c->HighestZPosition());
        SetAutoZOrder(z);
        c->SetHighestZPosition(z);
        return;
    }
    TChartSeries::AssignZOrder();
}

// --- margins ---

int TCustomSeries::MarkExtent() {
    // How far a mark sits from its point: callout length plus distance.
    return Marks().Callout().Length() + Marks().Callout().Distance();
}

// Room for wide stairs and the outline on both sides.
void TCustomSeries::lineMargins(int& low, int& high) {
    if (!FSettings.DrawLine) return;
    // Stairs with a pen width of 3 and an outline width of 5 give room 5; the margins are only
    // ever raised.
    int room = FSettings.Stairs ? LinePen().Width() : 0;
    if (FOutLine->Visible()) room = std::max(room, FOutLine->Width());
    low = std::max(low, room);
    high = std::max(high, room);
}

void TCustomSeries::HorizontalMargins(int& left, int& right) {
    TChartSeries::HorizontalMargins(left, right);
    FPointer->HorizMargins(left, right);
    lineMargins(left, right);
    // With X as the value coordinate, marks extend to the right.
    if (!YMandatory() && Marks().Visible()) right = std::max(right, MarkExtent());
}

void TCustomSeries::VerticalMargins(int& top, int& bottom) {
    TChartSeries::VerticalMargins(top, bottom);
    FPointer->VertMargins(top, bottom);
    lineMargins(top, bottom);
    if (YMandatory() && Marks().Visible()) top = std::max(top, MarkExtent());
    TSeriesChart* c = ParentChart();
    // A 3D line band hangs LineHeight pixels below the line, so the bottom margin has to hold it;
    // areas fill to their origin instead.
    if (FSettings.LineHeight > 0 && !FSettings.DrawArea && c && c->View3D())
        bottom = std::max(bottom, FSettings.LineHeight);
}

// --- drawing ---

void TCustomSeries::prepareLinePen(TColor col) {
    // Callers reach this only after finding the chart and its canvas.
    TSeriesChart* chart = ParentChart();
    TCanvas3D& c = *chart->Canvas();
    // A monochrome canvas draws the line in white.
    if (c.IsMonochrome()) col = clWhite;
    // In 3D the line is a ribbon filled with the colour and outlined by the pen as it is set; in
    // 2D the pen itself takes the colour and nothing is filled.
    if (chart->View3D()) {
        c.AssignBrush(Brush(), col);
        c.SelectPen(LinePen());
    } else {
        c.Brush().SetStyle(cb::gfx::bsClear);
        c.SelectPenWithColor(LinePen(), col);
    }
    if (!LinePen().Visible()) c.Pen().SetStyle(cb::gfx::psClear);
    chart->AdjustPenForPrinting(c.Pen());
}

void TCustomSeries::DrawPointer(int x, int y, TColor color, int index) {
    TSeriesChart* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    // In a shadow or outline pass every pointer takes the pass colour.
    if (FPassColor != clDefault) color = FPassColor;
    FPointer->ApplyPenAndBrush(*chart->Canvas(), color);
    // The style handler may free the series.
    const bool asks = bool(OnGetPointerStyle);
    // The ref is null when no handler is set, so the freed check runs only when a handler could
    // have run.
    const cb::rtl::TObjectRef<TChartSeries> self(asks ? this : nullptr);
    const TSeriesPointerStyle style = pointerStyle(index);
    if (asks && !self) return;
    FPointer->DrawPointer(x, y, color, style);
}

void TCustomSeries::DrawVisiblePoints() {
    // Up to three passes run in order: shadow, outline, then the series itself, each painted over
    // the one before.
    if (FShadow->Size() != 0) {
        // Shadow pass: the whole series in the shadow colour, moved.
        const bool pointer = FPointer->Visible();
        FPassColor = FShadow->Color();
        FPassOffset = {FShadow->HorizSize(), FShadow->VertSize()};
        // The shadow pass draws no pointers and offsets every point by the shadow size.
        FPointer->PutVisible(false);
        const cb::rtl::TObjectRef<TChartSeries> self(this);
        TChartSeries::DrawVisiblePoints();
        if (!self) return;  // freed by a handler of a point
        FPointer->PutVisible(pointer);
        FPassOffset = {0, 0};
        FPassColor = clDefault;
    }
    if (FOutLine->Visible()) {
        TChartPen saved;
        saved.Assign(LinePen());
        // The outline is a wider line drawn under the real one: a pen width of 2 and an outline
        // width of 1 give 6, so 2 pixels show on each side.
        const int w = 2 * saved.Width() + FOutLine->Width() + 1;
        // Pens are swapped without change events, so the passes do not invalidate the chart they
        // are drawing.
        WithoutChangeEvent(LinePen(), [&] {
            LinePen().Assign(*FOutLine);
            LinePen().SetWidth(w);
        });
        FPassColor = FOutLine->Color();
        const cb::rtl::TObjectRef<TChartSeries> self(this);
        TChartSeries::DrawVisiblePoints();
        if (!self) return;
        FPassColor = clDefault;
        WithoutChangeEvent(LinePen(), [&] { LinePen().Assign(saved); });
    }
    TChartSeries::DrawVisiblePoints();
}

void TCustomSeries::DrawPoint(int i) {
    TSeriesChart* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    TCanvas3D& c = *chart->Canvas();
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TColor col = PointColor(i);
    // A clNone point stays a gap, even in a pass.
    if (FPassColor != clDefault && col != clNone) col = FPassColor;
    FX = ScreenX(i) + FPassOffset.X;
    FY = ScreenY(i) + FPassOffset.Y;
    if (c.Pen().Color() != clBlack) c.Pen().SetColor(clBlack);
    if (c.Brush().Color() != col) c.Brush().SetColor(col);
    // After a gap the previous position is set to this one, so the segment has zero length and
    // drawSegment draws nothing. This is how lines break at clNone points.
    if (FOldColor == clNone) {
        FOldX = FX;
        FOldY = FY;
    }
    // The origin moves with the pass offset along the value coordinate only.
    FBottomPos = OriginPixel(i) + (YMandatory() ? FPassOffset.Y : FPassOffset.X);
    const bool ascending = DrawsAscending();
    // last is the final point in drawing order, which is the first visible point when drawing runs
    // backwards.
    const bool last = i == (ascending ? LastVisible() : FirstVisible());
    // The first drawn point resets the running state. DrawPoint must then be called for the
    // following points in drawing order, since each call draws the segment from the point before.
    if (i == FirstDrawnIndex()) {
        FOldColor = clNone;
        if (FSettings.Dark3D) {
            const int w = chart->DepthPerSeries();
            // The dark ratio is the 3D height per unit of depth, or 1 when the depth is 0;
            // segments that rise more steeply get the darker fill.
            FDarkRatio = w == 0 ? 1.0 : std::abs(double(chart->HeightPerSeries()) / w);
        }
        FOldX = FX;
        FOldY = FY;
        FOldBottomPos = FBottomPos;
        // When the visible range starts after the first point, a segment still comes in from the
        // point before it. Areas start at that point itself and lines at the chart's edge, and
        // nothing is drawn when that point is empty.
        if (i == FirstVisible() && i > 0) {
            if (FSettings.DrawArea) {
                FOldX = ScreenX(i - 1) + FPassOffset.X;
                FOldY = ScreenY(i - 1) + FPassOffset.Y;
                FOldBottomPos = OriginPixel(i - 1) + (YMandatory() ? FPassOffset.Y : FPassOffset.X);
            } else {
                enterFromEdge(i);
            }
            if (!IsEmptyPoint(i - 1)) drawSegment(i, col, false, last);
        }
        // The first point draws its own pointer only when it is also the last; otherwise
        // drawSegment draws it one step later.
        if (last && FPointer->Visible() && col != clNone) DrawPointer(FX, FY, col, i);
        if (!self) return;
        // In full 3D an area gets a closing face at its first point.
        if (FSettings.DrawArea && chart->View3D() && c.IsFull3D()) c.DrawRectAtX(FX, FY, FBottomPos, StartZ(), EndZ());
    } else
        drawSegment(i, col, true, last);
    // A pointer-style handler may have freed the series.
    if (!self) return;
    FOldX = FX;
    FOldY = FY;
    FOldBottomPos = FBottomPos;
    FOldColor = col;
}

void TCustomSeries::enterFromEdge(int i) {
    // The line enters from the chart's edge at the height it has there.
    TSeriesChart* chart = ParentChart();
    TChartAxis* h = GetHorizAxis();
    TChartAxis* v = GetVertAxis();
    const TRect& r = chart->ChartRect();
    // With X as the value coordinate, or with an axis missing, the line starts at the point
    // before.
    if (!YMandatory() || !h || !v) {
        FOldX = ScreenX(i - 1);
        FOldY = ScreenY(i - 1);
        return;
    }
    // The edge is the right one when the horizontal axis is inverted.
    FOldX = (h->Inverted() ? r.Right : r.Left) + FPassOffset.X;
    if (FSettings.Stairs) {
        FOldY = ScreenY(i - 1) + FPassOffset.Y;
        return;
    }
    const double x0 = PointX(i - 1), x1 = PointX(i);
    if (x0 == x1) {
        FOldY = ScreenY(i - 1) + FPassOffset.Y;
        return;
    }
    const double x = h->ValueAtPixel(FOldX - FPassOffset.X);
    // With x0 0, x1 10 and the edge at 4, t is 0.4. y0 10 and y1 20 then give 14; on a logarithmic
    // axis, interpolating the logarithms, y0 10 and y1 1000 give about 63.1.
    const double t = (x - x0) / (x1 - x0);
    const double y0 = PointY(i - 1), y1 = PointY(i);
    double y;
    if (v->Logarithmic() && y0 > 0 && y1 > 0)
        y = std::exp(std::log(y0) + t * (std::log(y1) - std::log(y0)));
    else
        y = y0 + t * (y1 - y0);
    FOldY = YToPixel(y) + FPassOffset.Y;
}

void TCustomSeries::drawSegment(int i, TColor col, bool withPointers, bool last) {
    TSeriesChart* chart = ParentChart();
    TCanvas3D& c = *chart->Canvas();
    const bool is3D = chart->View3D();
    const int z0 = StartZ(), z1 = EndZ();
    const bool yMandatory = YMandatory();
    // Nothing is drawn for a zero-length segment or a clNone point, but pointers are still handled
    // below.
    if (!(FX == FOldX && FY == FOldY) && col != clNone) {
        if (is3D && (FSettings.DrawArea || FSettings.DrawLine)) {
            c.SelectPen(LinePen());
            if (LinePen().Visible())
                chart->AdjustPenForPrinting(c.Pen());
            else
                c.Pen().SetStyle(cb::gfx::psClear);
            // The ribbon takes the area colour when lines are coloured per point or an area is
            // drawn; otherwise it takes the series or pass colour.
            const TColor ribbon = FSettings.ColorEachLine || FSettings.DrawArea ? areaColorOf(col) : seriesColor();
            c.AssignBrush(Brush(), ribbon);
            // darkened paints one face in a darker shade of the ribbon, then restores the fill
            // (white on a monochrome canvas) for the faces after it.
            auto darkened = [&](auto draw) {
                if (FSettings.Dark3D) c.SetDarkerFill(ribbon, 64);
                draw();
                c.Brush().SetColor(c.IsMonochrome() ? clWhite : ribbon);
            };
            // A 3D stair is two flat faces, the tread at one height and the face at the step.
            // Their order and position flip with InvertedStairs and with the value coordinate, and
            // one face of each pair is darkened.
            if (FSettings.Stairs) {
                if (yMandatory) {
                    if (!FSettings.InvertedStairs) {
                        c.DrawRectAtY(FOldX, FOldY, FX, z0, z1);
                        darkened([&] { c.DrawRectAtX(FX, FY, FOldY, z0, z1); });
                    } else {
                        darkened([&] { c.DrawRectAtX(FOldX, FOldY, FY, z0, z1); });
                        c.DrawRectAtY(FX, FY, FOldX, z0, z1);
                    }
                } else if (!FSettings.InvertedStairs) {
                    c.DrawRectAtX(FOldX, FOldY, FY, z0, z1);
                    darkened([&] { c.DrawRectAtY(FOldX, FY, FX, z0, z1); });
                } else {
                    darkened([&] { c.DrawRectAtY(FX, FY, FOldX, z0, z1); });
                    c.DrawRectAtX(FX, FOldY, FY, z0, z1);
                }
            } else {
                int y = FY, oldY = FOldY;
                // A line with a LineHeight in 3D gets a front band LineHeight pixels deep below
                // it, and the last point closes the band with an end face.
                if (FSettings.LineHeight > 0 && !FSettings.DrawArea) {
                    const TPoint q[4] = {{FX, FY},
                                         {FOldX, FOldY},
                                         {FOldX, FOldY + FSettings.LineHeight},
                                         {FX, FY + FSettings.LineHeight}};
                    c.DrawQuadWithDepths(q, z0, z0);
                    if (last) c.DrawRectAtX(FX, FY, FY + FSettings.LineHeight, z0, z1);
                }
                bool dark = false;
                // With a ratio of 1, a segment from (0, 50) to (10, 30) rises 20 over 10, which is
                // 2, so its top plane is darkened. Screen Y grows downward, so only rising
                // segments qualify. With a band, the darkened plane moves down to the band's
                // bottom edge.
                if (FSettings.Dark3D && !c.IsFull3D() && FX != FOldX && FDarkRatio != 0 &&
                    double(FOldY - FY) / (FX - FOldX) > FDarkRatio) {
                    c.SetDarkerFill(ribbon, 64);
                    dark = true;
                    if (FSettings.LineHeight > 0 && !FSettings.DrawArea) {
                        y += FSettings.LineHeight;
                        oldY += FSettings.LineHeight;
                    }
                }
                if (c.IsMonochrome()) c.Brush().SetColor(clWhite);
                c.DrawPlaneBetween({FX, y}, {FOldX, oldY}, z0, z1);
                if (dark) c.Brush().SetColor(ribbon);
            }
        }
        if (FSettings.DrawArea) {
            const TColor b = areaColorOf(col);
            // The area lines pen draws in its own colour when it has one, in the point's colour
            // when its colour is the default, and not at all when hidden.
            if (FAreaLinesPen->Visible() && FAreaLinesPen->Color() != clDefault)
                c.SelectPen(*FAreaLinesPen);
            else if (FAreaLinesPen->Visible())
                c.SelectPenWithColor(*FAreaLinesPen, col);
            else
                c.Pen().SetStyle(cb::gfx::psClear);
            drawAreaPiece(b, last);
        } else if (!is3D && FSettings.DrawLine) {
            // A 2D line takes the point's colour when lines are coloured per point; otherwise it
            // takes the series or pass colour.
            prepareLinePen(FSettings.ColorEachLine ? col : seriesColor());
            if (FSettings.Stairs) {
                // A 2D stair runs from the previous point to the corner, across at the old height
                // or, inverted, up or down at the old X, and then on to this point.
                if (FSettings.InvertedStairs)
                    c.DrawVerticalLine(FOldX, FOldY, FY);
                else
                    c.DrawHorizontalLine(FOldX, FX, FOldY);
                c.LineToPoint(FX, FY);
            } else
                c.DrawLine(FOldX, FOldY, FX, FY);
        }
    }
    if (withPointers && FPointer->Visible()) {
        const cb::rtl::TObjectRef<TChartSeries> self(this);
        // Each pointer is drawn one step late, after both segments that touch its point, so it
        // lies on top of them; the last point's pointer is drawn at once. No pointer is drawn for
        // a previous point that was clNone.
        if (FOldColor != clNone) DrawPointer(FOldX, FOldY, FOldColor, i - 1);
        if (self && last && col != clNone) DrawPointer(FX, FY, col, i);
    }
}

TColor TCustomSeries::seriesColor() const {
    return FPassColor != clDefault ? FPassColor : SeriesColor();
}

void TCustomSeries::drawAreaPiece(TColor b, bool last) {
    TSeriesChart* chart = ParentChart();
    TCanvas3D& c = *chart->Canvas();
    const bool is3D = chart->View3D();
    const int z0 = StartZ(), z1 = EndZ();
    const bool yMandatory = YMandatory();
    // The area brush colour, or the series or pass colour when it is the default, is passed as the
    // back colour for the brush.
    const TColor back = FAreaChartBrush->Color() == clDefault ? seriesColor() : FAreaChartBrush->Color();
    chart->SelectBrushOverBackground(b, *FAreaChartBrush, back);
    // In 3D the last piece gets an end face from the point down to its base.
    if (is3D && last) {
        if (yMandatory)
            c.DrawRectAtX(FX, FY, FBottomPos, z0, z1);
        else
            c.DrawRectAtY(FX, FY, FBottomPos, z0, z1);
    }
    const int t = GetTransparency();
    const bool linePen = LinePen().Visible();
    if (FSettings.Stairs) {
        // Stairs fill one rectangle per step. When not inverted it takes the previous point's
        // height and base and spans from FOldX to FX + 1; when inverted it takes this point's
        // height and base. Transparency, when set, wraps only the fill.
        const int edge = FSettings.InvertedStairs ? (yMandatory ? FY : FX) : (yMandatory ? FOldY : FOldX);
        const int base = FSettings.InvertedStairs ? FBottomPos : FOldBottomPos;
        const TRect r =
            yMandatory ? NormalizeRect({FOldX, base, FX + 1, edge}) : NormalizeRect({base, FOldY + 1, edge + 1, FY});
        std::unique_ptr<TPlotBlend> blend;
        if (t > 0) blend = c.BeginTransparency(is3D ? c.ProjectedBounds(r, z0) : r, t);
        if (is3D)
            c.DrawRectAtDepth(r, z0);
        else if (FGradient->Visible()) {
            PaintGradient(c, *FGradient, r);
            if (c.Pen().Style() != cb::gfx::psClear) {
                c.Brush().SetStyle(cb::gfx::bsClear);
                c.DrawRectangle(r);
            }
        } else
            c.DrawRectangle(r);
        if (blend) c.EndTransparency(std::move(blend));
        // The line pen traces the step edges only when area lines are hidden, since otherwise the
        // rectangle's outline already shows them.
        if (linePen && !FAreaLinesPen->Visible()) {
            c.SelectPenWithColor(LinePen(), LinePen().Color());
            if (yMandatory && FSettings.InvertedStairs) {
                c.DrawLineAtDepth(FOldX, FY, FX, FY, z0);
                c.DrawLineAtDepth(FOldX, FOldY, FOldX, FY, z0);
            } else if (yMandatory) {
                c.DrawLineAtDepth(FOldX, FOldY, FX, FOldY, z0);
                c.DrawLineAtDepth(FX - 1, FOldY, FX - 1, FY, z0);
            } else if (FSettings.InvertedStairs) {
                c.DrawLineAtDepth(FX, FOldY, FX, FY, z0);
                c.DrawLineAtDepth(FOldX, FOldY, FX, FOldY, z0);
            } else {
                c.DrawLineAtDepth(FOldX, FOldY, FOldX, FY, z0);
                c.DrawLineAtDepth(FOldX, FY, FX, FY, z0);
            }
        }
        return;
    }
    TPoint q[4];
    // A non-stair piece is the quad from the previous base up to the previous point, across to
    // this point and down to this base.
    if (yMandatory) {
        q[0] = {FOldX, FOldBottomPos};
        q[1] = {FOldX, FOldY};
        q[2] = {FX, FY};
        q[3] = {FX, FBottomPos};
    } else {
        q[0] = {FOldBottomPos, FOldY};
        q[1] = {FOldX, FOldY};
        q[2] = {FX, FY};
        q[3] = {FBottomPos, FY};
    }
    std::unique_ptr<TPlotBlend> blend;
    if (t > 0) {
        const TRect bounds = PolygonBounds(q, 4);
        blend = c.BeginTransparency(is3D ? c.ProjectedBounds(bounds, z0) : bounds, t);
    }
    if (is3D) {
        const double rotation = chart->View3DOptions().Rotation();
        // In 3D the fill goes on the back face when the view is turned between 90 and 270 degrees,
        // and on the front otherwise.
        const int depth = rotation > 90 && rotation < 270 ? z1 : z0;
        if (FGradient->Visible())
            PaintGradientQuad(c, *FGradient, q, depth);
        else
            c.DrawQuadAtDepth(q[0], q[1], q[2], q[3], depth);
    } else if (FGradient->Visible()) {
        c.ClipToPolygon(q);
        // The 2D gradient is clipped to the piece but spans the whole value range of the series,
        // so neighbouring pieces join into one gradient.
        TChartAxis* a = valueAxis();
        const int hi = a ? MandatoryToPixel(MandatoryList().Highest()) : 0;
        const int lo = a ? MandatoryToPixel(MandatoryList().Lowest()) : 0;
        const TRect g = yMandatory ? NormalizeRect({FOldX, hi, FX, lo}) : NormalizeRect({lo, FOldY, hi, FY});
        PaintGradient(c, *FGradient, g);
        c.RemoveClip();
        c.Brush().SetStyle(cb::gfx::bsClear);
        // Over the gradient, only the edge at the previous point is outlined, from its height to
        // its base.
        if (c.Pen().Style() != cb::gfx::psClear) {
            if (yMandatory)
                c.DrawVerticalLine(FOldX, FOldY, FOldBottomPos);
            else
                c.DrawHorizontalLine(FOldBottomPos, FOldX, FOldY);
        }
    } else
        c.DrawPolygon(q);
    if (blend) c.EndTransparency(std::move(blend));
    // The top edge is drawn with the line pen after any transparency has ended, so it stays
    // opaque.
    if (linePen) {
        c.SelectPenWithColor(LinePen(), LinePen().Color());
        chart->AdjustPenForPrinting(c.Pen());
        if (is3D)
            c.DrawLineAtDepth(FOldX, FOldY, FX, FY, z0);
        else
            c.DrawLine(FOldX, FOldY, FX, FY);
    }
}

void TCustomSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    Marks().SetZPosition(StartZ());
    // Callouts are applied only when Y carries the values; the horizontal area variant places its
    // marks itself.
    if (YMandatory()) Marks().ApplyCallout(position);
    TChartSeries::DrawPointMark(index, text, position);
}

// --- hit test ---

bool TCustomSeries::PointerContains(int index, int px, int py, int x, int y) {
    // The style handler may free the series.
    const bool asks = bool(OnGetPointerStyle);
    const cb::rtl::TObjectRef<TChartSeries> self(asks ? this : nullptr);
    const TSeriesPointerStyle style = pointerStyle(index);
    // A series freed by the handler reports no hit. Otherwise a hit must lie strictly within the
    // half sizes: a HorizSize of 4 takes x from px - 3 to px + 3, and psNothing is never hit.
    if (asks && !self) return false;
    // In 64 bits: the pixel asked about may lie anywhere an int reaches.
    return style != psNothing && std::abs(std::int64_t(px) - x) < FPointer->HorizSize() &&
           std::abs(std::int64_t(py) - y) < FPointer->VertSize();
}

int TCustomSeries::PointAtPixel(int x, int y) {
    // The points as drawn.
    const TDrawnPointsScope drawing;
    TSeriesChart* chart = ParentChart();
    // The pixel is unprojected at the series' front depth, so in 3D it can be compared with
    // ScreenX and ScreenY.
    if (chart && chart->Canvas()) chart->Canvas()->UnprojectPoint(x, y, StartZ());
    if (FirstVisible() < 0 || LastVisible() < 0) return -1;
    const TPoint pixel{x, y};
    // kept holds the pointer's sizes across the PreparePointer calls below; it is dismissed once
    // the series is gone.
    TPointerSizesKept kept(*FPointer);
    // The pointer handlers may free the series: it then keeps nothing.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    const bool is3D = chart && chart->View3D();
    const int w3 = chart ? chart->DepthPerSeries() : 0, h3 = chart ? chart->HeightPerSeries() : 0;
    TPoint prev{0, 0};
    // Tests run per point and the first hit wins: the point's pointer, its exact pixel, then with
    // ClickableLine the line from the point before and the area under it, both answered with the
    // earlier point's index.
    for (int i = FirstVisible(); i <= LastVisible() && i < PointCount(); ++i) {
        const TPoint p{ScreenX(i), ScreenY(i)};
        if (FPointer->Visible()) {
            PreparePointer(i);
            const bool hit = PointerContains(i, p.X, p.Y, x, y);
            if (!self) {
                kept.Dismiss();
                return -1;
            }
            if (hit) {
                if (OnClickPointer) {
                    // The handler reads and writes the points the series holds.
                    const THeldPointsScope held;
                    // The click handler runs only for a pointer hit, and the index is answered
                    // even if the handler freed the series.
                    cb::rtl::CallOut(OnClickPointer, this, i, x, y);
                }
                if (!self) kept.Dismiss();
                return i;
            }
        }
        if (p.X == x && p.Y == y) return i;
        if (i > FirstVisible() && FSettings.ClickableLine) {
            bool hit = false;
            if (is3D) {
                // In 3D the line is hit over its ribbon, the quad from the two points to copies of
                // them shifted by one series' depth and height.
                const std::vector<TPoint> ribbon = {p, {p.X + w3, p.Y - h3}, {prev.X + w3, prev.Y - h3}, prev};
                hit = PolygonContainsPoint(pixel, ribbon);
            } else if (FSettings.Stairs) {
                // A stair is two straight pieces through its corner: when inverted the corner is
                // at the previous X and this point's height, otherwise at this X and the previous
                // height.
                const TPoint corner = FSettings.InvertedStairs ? TPoint{prev.X, p.Y} : TPoint{p.X, prev.Y};
                hit = PointOnSegmentPoints(pixel, prev, corner, 0) || PointOnSegmentPoints(pixel, corner, p, 0);
            } else
                hit = PointOnSegmentPoints(pixel, prev, p, 0);
            if (hit) return i - 1;
            if (FSettings.DrawArea) {
                // The area under the segment reaches down to each point's origin pixel.
                const std::vector<TPoint> area = {prev, p, {p.X, OriginPixel(i)}, {prev.X, OriginPixel(i - 1)}};
                if (PolygonContainsPoint(pixel, area)) return i - 1;
            }
        }
        prev = p;
    }
    return -1;
}

// --- legend ---

void TCustomSeries::PaintLegendSymbol(int item, const TRect& r) {
    TSeriesChart* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    TCanvas3D& c = *chart->Canvas();
    // Item -1 stands for the whole series.
    const TColor col = item == -1 ? SeriesColor() : LegendItemColor(item);
    const int midY = (r.Top + r.Bottom) / 2;
    // The legend's own symbol pen, when it chose one, draws the line.
    const bool legendPen = FLegendPenSelected;
    // With pointers, the line runs across the middle and the pointer sits at the centre. The
    // pointer is a third of the box each way when the line crosses it, otherwise half plus one,
    // and never larger than the pointer itself: a 30 by 12 box with a line gives 10 by 4.
    if (FPointer->Visible()) {
        bool through = false;
        if (FSettings.DrawLine) {
            if (!legendPen) prepareLinePen(col);
            through = legendPen ? c.Pen().Style() != cb::gfx::psClear : LinePen().Visible();
            if (through) c.DrawHorizontalLine(r.Left, r.Right, midY);
        }
        int h = through ? r.Width() / 3 : r.Width() / 2 + 1;
        int v = through ? r.Height() / 3 : r.Height() / 2 + 1;
        h = std::min(h, FPointer->HorizSize());
        v = std::min(v, FPointer->VertSize());
        FPointer->ApplyPenAndBrush(c, col);
        // The style handler may free the series.
        const cb::rtl::TObjectRef<TChartSeries> self(this);
        // For the series' own entry the style handler is asked about point 0.
        const TSeriesPointerStyle style = pointerStyle(item < 0 ? 0 : item);
        if (!self) return;
        FPointer->DrawShape(c, false, (r.Left + r.Right) / 2, midY, h, v, col, style);
        return;
    }
    // Areas, and series that draw no line, take the base symbol.
    if (!FSettings.DrawLine || FSettings.DrawArea) {
        TChartSeries::PaintLegendSymbol(item, r);
        return;
    }
    if (!legendPen) prepareLinePen(col);
    // In 3D the line symbol is a rectangle drawn with the line pen and the series brush; in 2D it
    // is a line across the middle.
    if (chart->View3D())
        c.DrawRectangle(r);
    else
        c.DrawHorizontalLine(r.Left, r.Right, midY);
}

void TCustomSeries::AssignSeries(const TChartSeries& source) {
    if (this == &source) return;
    auto* from = dynamic_cast<const TCustomSeries*>(&source);
    // A source of another family brings only the common chart series properties.
    if (!from) {
        TChartSeries::Assign(source);
        return;
    }
    const TCustomSeries& s = *from;
    // The settings and every owned part are copied before the base copy.
    FSettings = s.FSettings;
    FAreaChartBrush->Assign(*s.FAreaChartBrush);
    FAreaLinesPen->Assign(*s.FAreaLinesPen);
    FPointer->Assign(*s.FPointer);
    FOutLine->Assign(*s.FOutLine);
    FShadow->Assign(*s.FShadow);
    FGradient->Assign(*s.FGradient);
    TChartSeries::Assign(s);
}

void TCustomSeries::ListSubGalleryStyles(const std::function<void(const std::string&)>& add) {
    TCustomLineSeries::ListSubGalleryStyles(add);
    // The inherited names come first, then this class's table in its own order.
    for (const TSubGalleryStyle& style : SubGalleryStyles()) add(PlotText(style.Name));
}

void TCustomSeries::ApplySubGalleryStyle(TChartSeries* series, int style) {
    const std::span<const TSubGalleryStyle> styles = SubGalleryStyles();
    auto* s = dynamic_cast<TCustomSeries*>(series);
    // The target must use the very same table, so a style number from one class never applies
    // another class's entry. Style n is entry n - 1, and out-of-range numbers do nothing.
    if (!s || style < 1 || style > int(styles.size()) || s->SubGalleryStyles().data() != styles.data()) return;
    styles[style - 1].Apply(*s);
}

}  // namespace cb::chart
