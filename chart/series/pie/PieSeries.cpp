/*
 * Pie series. CalcAngles shares the angle size among the points by magnitude, and
 * DrawVisiblePoints draws one slice per point. Slices can be exploded outward or raised through
 * the per-point FExploded and FHeights lists, which point deletes, swaps and reorders keep in
 * step. With an other-slice style, ShapeDrawingView flags small points as grouped and appends one
 * point carrying their sum; marks, hit tests and legends read these flags. When several pies of
 * one class are active, each draws in its own cell of the chart rectangle, which is saved before
 * drawing and restored after.
 */
#include "chart/series/pie/PieSeries.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/CallDepth.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

namespace cb::chart {

constexpr double kPi = std::numbers::pi;

namespace {
// What a point's value counts for in the pie: its magnitude. A value that
// is no number or infinite is no share of a whole: it counts nothing.
// Sums are long doubles, which no sum of doubles overflows.
long double Magnitude(double v) {
    // -5 counts 5, and NaN or an infinity counts 0.
    return std::isfinite(v) ? std::fabs(static_cast<long double>(v)) : 0;
}
}  // namespace

// --- other slice ---

void TPieOtherSlice::changed() {
    // The chart is repainted only when the slice belongs to a series.
    if (FOwner) FOwner->InvalidateChart();
}

std::string TPieOtherSlice::Text() const {
    // An empty text falls back to the built-in other label.
    return FSettings.Text.empty() ? PlotText(TPlotText::txtOther) : FSettings.Text;
}

TPieOtherSlice::~TPieOtherSlice() = default;

namespace {

// A legend let go while calls are under way (a handler of its own paint
// drops it) is deleted once they end: its paint may still be running.
void LetGo(std::unique_ptr<TPieOtherLegend> legend) {
    // With no call under way, the legend is deleted here when the pointer goes out of scope;
    // during a call, DeferFree takes it over.
    if (!legend || !cb::rtl::TCallDepth::Busy()) return;
    // Already waiting: it is deleted then.
    cb::rtl::DeferFree(legend.release(), [](void* waiting) { delete static_cast<TPieOtherLegend*>(waiting); });
}

}  // namespace

void TPieOtherSlice::SetLegend(std::unique_ptr<TPieOtherLegend> legend) {
    // The new legend goes in first and the old one is let go after, so the slice never holds a
    // legend that is being deleted.
    LetGo(std::exchange(FLegend, std::move(legend)));
    changed();
}

void TPieOtherSlice::Assign(const TPieOtherSlice& s) {
    FSettings = s.FSettings;
    // The source's legend is cloned for this slice's owner; if the source has no legend or this
    // slice has no owner, this slice ends up with none.
    std::unique_ptr<TPieOtherLegend> copy = s.FLegend && FOwner ? s.FLegend->Clone(*FOwner) : nullptr;
    LetGo(std::exchange(FLegend, std::move(copy)));
}

// --- pie ---

TPieSeries::TPieSeries()
    : FExploded([this] { InvalidateChart(); }), FOtherSlice(this),
      FShadow(std::make_unique<TPlotShadow>([this] { InvalidateChart(); })), FHeights([this] { InvalidateChart(); }) {
    // The default and the colour are set with the change handler off, so building the series
    // triggers no repaint; the handler is put back afterwards.
    FShadow->SetDefaultColor(0xA0A0A0);
    FShadow->OnChange = nullptr;
    FShadow->SetColor(0xA0A0A0);
    FShadow->OnChange = [this] { InvalidateChart(); };
    XValues().SetName("");
    YValues().SetName(PlotText(TPlotText::txtValuePie));
    Marks().SetVisible(true);
    Marks().Callout().SetLength(8);
    SetColorEachPoint(true);
    FUseSeriesColor = false;
    FUseOtherList = false;
    // For the same reason, the gradient's handler is lifted out while its start colour and radial
    // direction are set, then returned.
    auto keep = std::move(Gradient().OnChange);
    Gradient().SetStartColor(clWhite);
    Gradient().SetDirection(gdRadial);
    Gradient().OnChange = std::move(keep);
}

// A pie freed during its own drawing gives the chart back its rectangle.
TPieSeries::~TPieSeries() {
    if (TSeriesChart* c = ParentChart(); c && FChartRectSaved) c->SetChartRect(FSavedChartRect);
}

void TPieSeries::SetParentChart(TSeriesChart* chart) {
    // Leaving its chart during its own drawing (freed while the paint runs),
    // it gives the chart back its rectangle as well.
    if (TSeriesChart* c = ParentChart(); c && c != chart && FChartRectSaved) {
        // Cleared so that a later FireAfterDrawValues does not put the old chart's rectangle on
        // the new chart.
        c->SetChartRect(FSavedChartRect);
        FChartRectSaved = false;
    }
    TCircledSeries::SetParentChart(chart);
    // The other-legend follows the pie to its new chart.
    if (TPieOtherLegend* legend = FOtherSlice.Legend()) legend->SetChart(chart);
}

// Replaces the chart's 3D options with the pie's own; SaveOrRestoreView3D has already kept the
// earlier ones.
void TPieSeries::ApplyPreferredView3D() {
    TSeriesChart* c = ParentChart();
    if (!c) return;
    TView3DOptions& v = c->View3DOptions();
    v.SetOrthogonal(false);
    v.SetRotation(360);
    v.SetElevation(315);
    v.SetPerspective(0);
    v.SetTilt(0);
}

void TPieSeries::setGalleryView3D() {
    if (TSeriesChart* c = ParentChart()) {
        TView3DOptions& v = c->View3DOptions();
        v.SetOrthogonal(false);
        v.SetRotation(0);
        v.SetElevation(305);
    }
}

void TPieSeries::ApplyGallery3D(bool on) {
    TChartSeries::ApplyGallery3D(on);
    setGalleryView3D();
    // A gallery pie stays round only when the chart is flat.
    if (TSeriesChart* c = ParentChart()) SetCircled(!c->View3D());
}

void TPieSeries::PrepareGallerySample(bool coloured) {
    // The sample values call the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TCircledSeries::PrepareGallerySample(coloured);
    if (!self) return;
    // Eight sample values are added; their handlers may free the series, hence the check after.
    FillSampleValues(8);
    if (!self) return;
    if (TSeriesChart* c = ParentChart()) c->SetChart3DPercent(75);
    Marks().Callout().SetLength(0);
    Marks().SetDrawEvery(1);
    Gradient().SetVisible(true);
    setGalleryView3D();
    SetColorEachPoint(coloured);
}

void TPieSeries::SetExplodeBiggest(int percent) {
    // The percent is held to kPercentRange and applied to the biggest slice at once.
    StoreIntegerAndRepaint(FExplodeBiggest, kPercentRange.Hold(percent));
    ExplodeBiggestSlice();
}

void TPieSeries::ExplodeBiggestSlice() {
    if (PointCount() == 0) return;
    // Within a paint the points may end in the other slice, which no point
    // of the series is (its explode entry would fall on the next point
    // added), and the points it grouped are not drawn: the biggest slice is
    // the first point holding the largest value of those drawn as
    // themselves.
    const bool view = DrawingViewShown();
    auto drawnAsItself = [&](int i) { return !view || (!IsGrouped(i) && !IsOtherPoint(i)); };
    TSeriesChart* c = ParentChart();
    int first = 0, last = PointCount() - 1;
    if (c && c->MaxPointsPerPage() > 0) {
        // On a paged chart with nothing visible there is no slice to explode; otherwise only the
        // visible page is searched.
        if (FirstVisible() < 0) return;
        first = FirstVisible();
        last = std::min(LastVisible(), last);
    }
    int biggest = -1;
    for (int i = first; i <= last; ++i)
        if (drawnAsItself(i) && (biggest < 0 || YValues().Value(i) > YValues().Value(biggest))) biggest = i;
    if (biggest >= 0) FExploded.SetValue(biggest, FExplodeBiggest);
}

// --- points ---

void TPieSeries::PrepareForPaint() {
    TCircledSeries::PrepareForPaint();
    // Points are sorted by Y only when an order is set and the paint still has time left.
    if (YValues().Order() != loNone && !DrawTimeIsUp()) YValues().SortByOrder();
}

bool TPieSeries::WantsDrawingView() {
    if (FOtherSlice.Style() != poNone) return true;
    // X values that are not the indexes: a paint draws the indexes.
    const double* x = XValues().Data();
    for (int i = 0; i < PointCount(); ++i)
        if (x[i] != i) return true;
    return false;
}

void TPieSeries::ShapeDrawingView(TPointsView& view) {
    // Finds the positions of the X and Y lists among the value lists, so the view's copies of them
    // can be edited.
    int xAt = 0, yAt = 0;
    for (int k = 0; k < ValueLists().Count(); ++k) {
        if (ValueLists()[k] == &XValues()) xAt = k;
        if (ValueLists()[k] == &YValues()) yAt = k;
    }
    std::vector<double>& x = view.Values[std::size_t(xAt)];
    const std::vector<double>& y = view.Values[std::size_t(yAt)];
    const int n = view.Count();
    // In the view, X becomes the index: slices are laid out by position, not by X value.
    for (int i = 0; i < n; ++i) x[std::size_t(i)] = i;
    FGrouped.assign(std::size_t(n), 0);
    FOtherIndex = -1;
    if (FOtherSlice.Style() == poNone) return;
    long double total = 0;
    for (double v : y) total += Magnitude(v);
    // With nothing to share out, no point is grouped and the view holds only the points.
    if (!(total > 0)) return;
    long double grouped = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        long double v = Magnitude(y[std::size_t(i)]);
        if (FOtherSlice.Style() == poBelowPercent) v = v * 100 / total;
        // Each magnitude, or its percent of the total with poBelowPercent, is compared with the
        // slice's value: values 50, 30, 15, 5 with a 10 percent limit group only the 5.
        if (v < FOtherSlice.Value()) {
            grouped += Magnitude(y[std::size_t(i)]);
            x[std::size_t(i)] = kGroupedX;
            FGrouped[std::size_t(i)] = 1;
            any = true;
        }
    }
    if (!any) return;
    // The other slice after the points.
    for (std::vector<double>& values : view.Values) values.push_back(0);
    x.back() = kOtherX;
    view.Values[std::size_t(yAt)].back() = double(grouped);
    view.Labels.SetLabelText(n, FOtherSlice.Text());
    const TColor colour = FOtherSlice.Color();
    // A set other colour needs a colour list. One is made with clDefault for the n points, so the
    // other colour lands at index n; resize first trims or pads an existing list to n.
    if (colour != clDefault && !view.HasColors) {
        view.Colors.assign(std::size_t(n), clDefault);
        view.HasColors = true;
    }
    if (view.HasColors) {
        view.Colors.resize(std::size_t(n), clDefault);
        view.Colors.push_back(colour);
    }
    FGrouped.push_back(0);
    FOtherIndex = n;
    // FGroupedTotal is the sum of every magnitude, grouped ones included. It equals the drawn
    // points plus the other point, 100 in the example.
    FGroupedTotal = double(total);
}

void TPieSeries::DrawingViewBegun() {
    // The grouped values count once, through the other slice.
    if (FOtherIndex >= 0) YValues().OverrideSumOfMagnitudes(FGroupedTotal);
}

void TPieSeries::DrawingViewDropped() {
    // Drawing is over: no point is grouped and there is no other point.
    FGrouped.clear();
    FOtherIndex = -1;
}

void TPieSeries::ComputeVisibleRange() {
    TChartSeries::ComputeVisibleRange();
    // With an other slice the base range stands; otherwise the page range narrows it whenever the
    // page has a first point.
    if (FOtherSlice.Style() != poNone) return;
    const auto [first, last] = PageRange();
    if (first >= 0) SetVisibleRange(first, last);
}

void TPieSeries::AssignZOrder() {
    TChartSeries::AssignZOrder();
    // A pie always draws at Z position 0, whatever the base class assigned.
    SetZPosition(0);
}

void TPieSeries::ClearStorage() {
    TChartSeries::ClearStorage();
    // Explode and height entries are cleared along with the points.
    FExploded.Clear();
    FHeights.Clear();
}

void TPieSeries::DeletePoint(int index) {
    // The dependents' handlers may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TChartSeries::DeletePoint(index);
    if (!self) return;
    // Removing an entry shifts the later ones down, keeping them aligned with the points.
    FExploded.RemoveAt(index);
    FHeights.RemoveAt(index);
}

void TPieSeries::SwapPoints(int i, int j) {
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TChartSeries::SwapPoints(i, j);
    if (!self) return;
    for (TSliceValueList* l : {&FExploded, &FHeights})
        if (!l->Empty()) {
            // A list shorter than the points is padded first so both indices exist; empty lists
            // stay empty.
            l->PadTo(PointCount());
            l->Exchange(i, j);
        }
}

void TPieSeries::ReorderPoints(const std::vector<int>& from) {
    // The exploded and raised slices move with their points, before the
    // dependents hear of the move.
    if (int(from.size()) == HeldPointCount())
        for (TSliceValueList* l : {&FExploded, &FHeights})
            if (!l->Empty()) l->Reorder(from);
    TChartSeries::ReorderPoints(from);
}

void TPieSeries::SortByMandatoryOrder() {
    // Sets ascending X order and repaints; no point is moved here.
    XValues().SetOrder(loAscending);
    InvalidateChart();
}

// A pie never widens the axes.
double TPieSeries::HighestX() {
    // Each bound is the axis' current one, so the pie adds nothing to the range; without an axis
    // the bound is 0.
    TChartAxis* a = GetHorizAxis();
    return a ? a->Maximum() : 0;
}
double TPieSeries::LowestX() {
    TChartAxis* a = GetHorizAxis();
    return a ? a->Minimum() : 0;
}
double TPieSeries::HighestY() {
    TChartAxis* a = GetVertAxis();
    return a ? a->Maximum() : 0;
}
double TPieSeries::LowestY() {
    TChartAxis* a = GetVertAxis();
    return a ? a->Minimum() : 0;
}

int TPieSeries::ScreenX(int index) {
    // The other point has no X of its own and sits at screen x 0.
    return IsOtherPoint(index) ? 0 : TChartSeries::ScreenX(index);
}

// --- multi-pie ---

int TPieSeries::ActivePieCount() {
    TSeriesChart* c = ParentChart();
    if (!c) return 0;
    int n = 0;
    for (TChartSeries* s : c->SeriesList().Items()) {
        auto* p = dynamic_cast<TPieSeries*>(s);
        // Counts active pies of the same series class, including this one when it is active.
        if (p && p->Active() && IsSameSeriesClass(p)) ++n;
    }
    return n;
}

void TPieSeries::MultiPieRect() {
    TSeriesChart* c = ParentChart();
    const int n = ActivePieCount();
    if (!c || n < 2) return;
    int k = 0;
    for (TChartSeries* s : c->SeriesList().Items()) {
        if (s == this) break;
        auto* p = dynamic_cast<TPieSeries*>(s);
        if (p && p->Active() && IsSameSeriesClass(p)) ++k;
    }
    // The grid comes from n. For n = 3 there are 2 columns and Round(2.23) = 2 rows, and the third
    // pie (k = 2) takes column 0, row 1. For n = 5 there are 2 columns and 3 rows.
    const int cols = Round(std::sqrt(double(n)));
    const int rows = Round(std::sqrt(double(n)) + 0.5);
    const TRect r = c->ChartRect();
    const int w = (r.Right - r.Left) / cols, h = (r.Bottom - r.Top) / rows;
    TRect cell;
    cell.Left = r.Left + (k % cols) * w;
    cell.Right = cell.Left + w;
    cell.Top = r.Top + (k / cols) * h;
    cell.Bottom = cell.Top + h;
    // The cell is projected at depth 0 before it becomes the chart rectangle the circle is fitted
    // into.
    if (c->Canvas()) cell = c->Canvas()->ProjectRect(cell, 0);
    c->SetChartRect(cell);
}

void TPieSeries::FireBeforeDrawValues() {
    TSeriesChart* c = ParentChart();
    if (c) {
        // The rectangle is saved before a multi-pie cell replaces it, and FireAfterDrawValues puts
        // it back.
        FSavedChartRect = c->ChartRect();
        FChartRectSaved = true;
        if (FMultiPie == mpAutomatic) MultiPieRect();
    }
    TCircledSeries::FireBeforeDrawValues();
}

void TPieSeries::FireAfterDrawValues() {
    if (FChartRectSaved) {
        if (TSeriesChart* c = ParentChart()) c->SetChartRect(FSavedChartRect);
        FChartRectSaved = false;
    }
    TCircledSeries::FireAfterDrawValues();
}

// --- angles ---

void TPieSeries::CalcAngles() {
    // The range of this paint, within the points the series shows now.
    const int first = FirstVisible(), last = std::min(LastVisible(), PointCount() - 1);
    // Every point (the other point standing for the grouped ones), or the
    // page shown.
    const bool whole = FOtherSlice.Style() != poNone || first < 0;
    long double total = 0;
    for (int i = whole ? 0 : first, end = whole ? PointCount() - 1 : last; i <= end; ++i)
        if (!IsGrouped(i)) total += Magnitude(YValues().Value(i));
    FTotal = double(total);
    FAngles.resize(std::size_t(PointCount()));
    if (first < 0) return;
    // Angle size in radians: 360 gives 2 pi, 180 gives pi.
    const double f = FAngleSize * kPi / 180;
    long double s = 0;
    for (int j = first; j <= last; ++j) {
        TPieAngle& a = FAngles[std::size_t(j)];
        // Each slice starts where the one before it ended; a grouped point adds nothing, so its
        // slice has no width.
        a.Start = j == first ? 0 : FAngles[std::size_t(j - 1)].End;
        if (total == 0)
            a.End = a.Start;  // nothing to share out: no slice has width
        else {
            if (!IsGrouped(j)) s += Magnitude(YValues().Value(j));
            // End is the running share of f: values 1, 1, 2 over 360 degrees give ends pi/2, pi
            // and 2 pi, and mids pi/4, 3pi/4 and 3pi/2. Reaching the total snaps the end to
            // exactly f, so rounding leaves no gap.
            a.End = s == total ? f : double(s * (f / total));
            if (a.End - a.Start > f) a.End = a.Start + f;
        }
        a.Mid = (a.Start + a.End) / 2;
    }
}

// Sort key for 3D drawing: the angular distance of the slice's middle, rotation added, from f/4,
// measured either way round. For a full pie f/4 is pi/2, straight up on screen: a slice there gets
// 0 and is drawn first, and one pointing down gets pi and is drawn last.
double TPieSeries::sliceKey(int i) const {
    const double f = FAngleSize * kPi / 180;
    double a = FAngles[std::size_t(i)].Mid + Rotation();
    if (a > f) a -= f;
    const double q = f / 4;
    if (a <= q) return q - a;
    const double r = a - q;
    return r <= kPi ? r : f - r;
}

void TPieSeries::ExplodeOffset(int index, int& dx, int& dy) {
    dx = dy = 0;
    const int e = FExploded.GetValue(index);
    // There is no offset unless sides are drawn and this point has a positive explode percent and
    // a computed angle.
    if (!FDrawSides || FExploded.Empty() || e <= 0 || index >= int(FAngles.size())) return;
    TSeriesChart* c = ParentChart();
    double a = FAngles[std::size_t(index)].Mid;
    if (c && c->Canvas() && c->Canvas()->IsFull3D()) a += FAngleSize * kPi / 45 + kPi;
    a += Rotation();
    // The offset is a percent of each radius along the slice's middle: 20 percent with X radius
    // 100 and middle 0 gives dx = 20, dy = 0. Callers subtract dy from y, so a positive dy moves
    // the slice up.
    dx = Round(std::cos(a) * XRadius() * e * 0.01);
    dy = Round(std::sin(a) * YRadius() * e * 0.01);
}

void TPieSeries::ExplodedRadii(int index, int& rx, int& ry) {
    // The radii grow by the explode percent: 20 percent of 100 gives 120.
    const double f = 1 + FExploded.GetValue(index) * 0.01;
    rx = Round(XRadius() * f);
    ry = Round(f * YRadius());
}

int TPieSeries::SliceTopZ(int index) {
    if (index >= FHeights.Count()) return EndZ();
    // The height percent places the top between StartZ and EndZ: 40 percent of 0..50 gives 20. A
    // point past the end of the list takes EndZ.
    return StartZ() + Round(FHeights.GetValue(index) * (EndZ() - StartZ()) * 0.01);
}

// --- drawing ---

void TPieSeries::DrawVisiblePoints() {
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas()) return;
    TCanvas3D& canvas = *c->Canvas();
    // The biggest slice is refreshed first, then the most exploded visible point is found; ties
    // keep the first.
    if (FExplodeBiggest > 0) ExplodeBiggestSlice();
    int biggest = -1;
    for (int i = FirstVisible(); i >= 0 && i <= LastVisible(); ++i) {
        const int e = FExploded.GetValue(i);
        if (e > 0 && (biggest < 0 || e > FExploded.GetValue(biggest))) biggest = i;
    }
    CalcAngles();
    if (FTotal == 0) return;  // an all-zero pie has no slices
    // FDrawSides is set before ExplodeOffset is called, because ExplodeOffset returns zero offsets
    // while it is off.
    FDrawSides = biggest >= 0 || !FHeights.Empty();
    if (biggest >= 0) {
        int dx, dy;
        ExplodeOffset(biggest, dx, dy);
        // The circle shrinks by half the largest offset on each side, so a dx of 20 takes 10
        // pixels off the left and 10 off the right.
        TRect r = CircleRect();
        r.Left += std::abs(dx) / 2;
        r.Right -= std::abs(dx) / 2;
        r.Top += std::abs(dy) / 2;
        r.Bottom -= std::abs(dy) / 2;
        SetCircleRect(r);
        NormalizeCircleRect();
        ApplyRadii();
    }
    // The 2D pie draws each slice from the end point of the one before; the chain starts at angle
    // 0.
    FStartPoint = AngleToPos(0, XRadius(), YRadius());
    // The shadow is drawn before any slice, so the slices cover it.
    PaintShadowEllipse(canvas, *FShadow, CircleRect(), EndZ() - 10);
    if (c->View3D() && !canvas.IsFull3D() && (FDrawSides || FDonutPercent > 0)) {
        std::vector<int> order;
        for (int i = FirstVisible(); i <= LastVisible(); ++i) order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sliceKey(a) < sliceKey(b); });
        // A partial donut without sides still closes its two ends: the first and last visible
        // slices are drawn with sides on, switched back off after each.
        const bool closeEnds = !FDrawSides && FDonutPercent > 0 && FAngleSize != 360;
        for (int i : order) {
            // Slices still left when drawing time runs out are not drawn.
            if (DrawTimeIsUp()) break;
            const bool end = closeEnds && (i == FirstVisible() || i == LastVisible());
            if (end) FDrawSides = true;
            DrawPoint(i);
            if (end) FDrawSides = false;
        }
    } else {
        // A flat chart, a full 3D canvas, or 3D with neither sides nor a hole: slices are drawn in
        // point order.
        TChartSeries::DrawVisiblePoints();
    }
    PaintOtherLegend();
}

TPlotCustomShapePosition* TPieSeries::LegendInUse() {
    TPieOtherLegend* legend = FOtherSlice.Legend();
    // Non-null only while PaintOtherLegend runs, when the legend's items are the grouped points.
    return FOtherLegendInUse && legend ? legend->Legend() : nullptr;
}

void TPieSeries::PaintOtherLegend() {
    TPieOtherLegend* legend = FOtherSlice.Legend();
    if (!legend || !legend->Visible()) return;
    // While it paints, the legend items are the grouped points. Its
    // handlers may let it go (or move the pie to another chart, which
    // makes it anew there): it is deleted once the paint is over.
    FOtherLegendInUse = true;
    // The flag goes back off when the scope ends, even if Paint throws. TCallDepth marks calls as
    // busy, so a legend let go meanwhile has its deletion deferred.
    auto back = cb::rtl::OnScopeExit([this] { FOtherLegendInUse = false; });
    const cb::rtl::TCallDepth call;
    legend->Paint();
}

TBrushStyle TPieSeries::SliceBrushStyle(int index) {
    TSeriesChart* c = ParentChart();
    if (FUsePatterns || (c && c->Monochrome())) {
        static constexpr TBrushStyle kPatterns[6] = {cb::gfx::bsHorizontal, cb::gfx::bsVertical, cb::gfx::bsFDiagonal,
                                                     cb::gfx::bsBDiagonal,  cb::gfx::bsCross,    cb::gfx::bsDiagCross};
        // Patterns cycle by index: point 7 gets the second one, vertical.
        return kPatterns[index % 6];
    }
    return cb::gfx::bsSolid;
}

void TPieSeries::SelectSlicePen(int index) {
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas()) return;
    // With FDarkPen set, the pen takes the slice colour passed through DarkenColor with 255 -
    // FDarkPen; a hidden pen is drawn clear.
    if (FDarkPen > 0)
        c->Canvas()->SelectPenWithColor(PiePen(), DarkenColor(PointColor(index), 255 - FDarkPen));
    else
        c->Canvas()->SelectPen(PiePen());
    if (!PiePen().Visible()) c->Canvas()->Pen().SetStyle(cb::gfx::psClear);
}

void TPieSeries::DrawPoint(int index) {
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas() || index >= int(FAngles.size())) return;
    // A circle under 5 pixels in either direction draws nothing, and grouped points are drawn only
    // as the other slice.
    if (CircleWidth() < 5 || CircleHeight() < 5 || IsGrouped(index)) return;
    TCanvas3D& canvas = *c->Canvas();
    // The slice's pattern is the drawing's: the series' brush keeps its own.
    TChartBrush sliceBrush;
    const TChartBrush* brush = &Brush();
    if (const TBrushStyle style = SliceBrushStyle(index); style != Brush().Style()) {
        sliceBrush.Assign(Brush());
        sliceBrush.SetStyle(style);
        brush = &sliceBrush;
    }
    const TColor colour = c->Monochrome() ? clBlack : PointColor(index);
    // A clNone slice is drawn with a clear brush and gets no gradient.
    FSliceClear = colour == clNone;
    if (FSliceClear)
        canvas.Brush().SetStyle(cb::gfx::bsClear);
    else {
        c->SelectBrushOverBackground(colour, *brush, EffectiveBackColor());
        if (Gradient().Visible()) {
            FSliceGradient.Assign(Gradient());
            // The gradient runs from its start colour to this slice's colour.
            FSliceGradient.SetEndColor(colour);
        }
    }
    SelectSlicePen(index);
    DrawSlice(index);
}

void TPieSeries::DrawSlice(int index) {
    TSeriesChart* c = ParentChart();
    TCanvas3D& canvas = *c->Canvas();
    const TPieAngle& a = FAngles[std::size_t(index)];
    int dx, dy;
    ExplodeOffset(index, dx, dy);
    const int xc = CircleXCenter(), yc = CircleYCenter();
    if (c->View3D()) {
        // In 3D a zero-width slice is skipped unless it is the only point.
        if (a.End == a.Start && PointCount() > 1) return;
        canvas.DrawPieSlice3D(xc + dx, yc - dy, XRadius(), YRadius(), StartZ(), SliceTopZ(index), a.Start + Rotation(),
                              a.End + Rotation(), FDark3D, FDrawSides, FDonutPercent,
                              Gradient().Visible() && !FSliceClear ? &FSliceGradient : nullptr);
    } else if (FDonutPercent > 0) {
        if (a.End == a.Start) return;
        canvas.DrawDonutSlice(xc + dx, yc - dy, XRadius(), YRadius(), a.Start + Rotation(), a.End + Rotation(),
                              FDonutPercent);
    } else {
        FEndPoint = AngleToPos(a.End, XRadius(), YRadius());
        // A slice is drawn when its end point has moved, when it is the only point, or when it
        // spans more than 1 radian, since a near-full slice can end where it began. A skipped
        // slice leaves FStartPoint where it was, so the next slice's arc covers it.
        if (!(FStartPoint == FEndPoint) || PointCount() == 1 || a.End - a.Start > 1) {
            const TRect& r = CircleRect();
            // The rectangle and the arc ends move by the explode offset, with y inverted.
            canvas.DrawPie(r.Left + dx, r.Top - dy, r.Right + dx, r.Bottom - dy, FStartPoint.X + dx, FStartPoint.Y - dy,
                           FEndPoint.X + dx, FEndPoint.Y - dy);
            FStartPoint = FEndPoint;
        }
    }
}

void TPieSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& p) {
    // Grouped points, an empty total or a point with no angle get no mark.
    if (IsGrouped(index) || FTotal == 0 || index >= int(FAngles.size())) return;
    TSeriesChart* c = ParentChart();
    int rx, ry;
    ExplodedRadii(index, rx, ry);
    double angle = FAngles[std::size_t(index)].Mid;
    if (c && c->Canvas() && c->Canvas()->IsFull3D()) {
        angle += kPi + kPi / 2;
        Marks().SetZPosition(StartZ());
    } else
        Marks().SetZPosition(SliceTopZ(index));
    const int l = Marks().Callout().Length(), d = Marks().Callout().Distance();
    p.ArrowFix = true;
    // The arrow runs along the slice's middle, starting d beyond the exploded edge and ending l
    // further out.
    p.ArrowTo = AngleToPos(angle, rx + l + d, ry + l + d);
    p.ArrowFrom = AngleToPos(angle, rx + d, ry + d);
    // The mark sits on the far side of the arrow tip from the centre: with centre x 100 and tip x
    // 160 the box starts at 160, and with tip x 40 and width 30 it starts at 10.
    p.LeftTop.X = p.ArrowTo.X > CircleXCenter() ? p.ArrowTo.X : p.ArrowTo.X - p.Width;
    p.LeftTop.Y = p.ArrowTo.Y > CircleYCenter() ? p.ArrowTo.Y : p.ArrowTo.Y - p.Height;
    if (FAutoMarkPosition) Marks().AvoidOverlap(FirstVisible(), index, p);
    TChartSeries::DrawPointMark(index, text, p);
}

// --- hit test ---

int TPieSeries::PointAtPixel(int x, int y) {
    // The slices as drawn: the other slice is the point after the others.
    const TDrawnPointsScope drawing;
    // A pixel far off the chart hits no slice; held, it stays a number.
    x = kCoordinateRange.Hold(x);
    y = kCoordinateRange.Hold(y);
    // The base hit test runs first; slices are tested only when it finds nothing.
    const int base = TCircledSeries::PointAtPixel(x, y);
    return base != -1 ? base : SliceAtPixel(x, y);
}

int TPieSeries::SliceAtPixel(int x, int y) {
    if (FAngles.empty() || FTotal == 0) return -1;
    TSeriesChart* c = ParentChart();
    // The pixel is brought back to the pie's plane before its angle and distance are measured.
    if (c && c->Canvas()) c->Canvas()->UnprojectPoint(x, y, c->Width3D());
    // PointToAngle removes the rotation, matching the stored angles, which leave it out.
    const double a = PointToAngle(x, y);
    const double d = std::hypot(double(x) - CircleXCenter(), double(y) - CircleYCenter());
    for (int b = 0; b < int(FAngles.size()); ++b) {
        const TPieAngle& s = FAngles[std::size_t(b)];
        // Angles of a paint of more points than are drawn now.
        if (b >= PointCount()) break;
        // A hit needs the angle to lie inside a slice of nonzero width, and the distance to be
        // within the hypotenuse of the two radii, each grown by the explode offset.
        if (s.Start <= a && a <= s.End && s.End > s.Start) {
            int ox, oy;
            ExplodeOffset(b, ox, oy);
            if (std::hypot(double(std::abs(ox) + XRadius()), double(std::abs(oy) + YRadius())) >= d) return b;
        }
    }
    return -1;
}

// --- legend ---

int TPieSeries::LegendItemCount() {
    // The items are the slices drawn.
    const TDrawnPointsScope drawing;
    int grouped = 0;
    for (int i = 0; i < PointCount(); ++i)
        if (IsGrouped(i)) ++grouped;
    // While the other-legend paints, its items are the grouped points. Otherwise the items are
    // every drawn point that is not grouped, the other point included: four points with one
    // grouped give 4 items, and 1 in the other-legend.
    return FOtherLegendInUse ? grouped : PointCount() - grouped;
}

int TPieSeries::ValueIndexOfLegendItem(int item) {
    const TDrawnPointsScope drawing;
    int n = 0;
    for (int i = 0; i < PointCount(); ++i)
        if (IsGrouped(i) == FOtherLegendInUse) {
            if (n == item) return i;
            ++n;
        }
    return item;
}

// The legend hands its symbols the point an item stands for
// (ValueIndexOfLegendItem), not the item.
void TPieSeries::AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) {
    TCircledSeries::AdjustLegendBrush(index, background, style);
    SelectSlicePen(index);
    // Pen and pattern match the slice drawn for that point.
    style = SliceBrushStyle(index);
}

void TPieSeries::PaintLegendSymbol(int index, const TRect& r) {
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas()) return;
    const TColor colour = c->Monochrome() ? clBlack : PointColor(index);
    if (Gradient().Visible() && colour != clNone) {
        TCanvas3D& canvas = *c->Canvas();
        TPlotGradient drawn;
        drawn.Assign(Gradient());
        drawn.SetEndColor(colour);
        // The gradient fills the symbol, then a clear brush draws only its outline with the slice
        // pen.
        PaintGradient(canvas, drawn, r);
        SelectSlicePen(index);
        canvas.Brush().SetStyle(cb::gfx::bsClear);
        canvas.DrawRectangle(r);
        return;
    }
    TCircledSeries::PaintLegendSymbol(index, r);
}

// --- gallery, samples, copying ---

void TPieSeries::AddSampleValues(int count, bool valuesOnly) {
    (void)valuesOnly;
    static const TPlotText kNames[8] = {TPlotText::txtSampleCars,   TPlotText::txtSamplePhones,
                                        TPlotText::txtSampleTables, TPlotText::txtSampleMonitors,
                                        TPlotText::txtSampleLamps,  TPlotText::txtSampleKeyboards,
                                        TPlotText::txtSampleBikes,  TPlotText::txtSampleChairs};
    // OnBeforeAdd may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // Names cycle through the eight, so the ninth value is named like the first; adding stops if a
    // handler frees the series.
    for (int k = 0; self && k < count; ++k)
        AddValue(double(SampleRandom(1000) + 1), PlotText(kNames[k % 8]), clDefault);
}

void TPieSeries::ListSubGalleryStyles(const std::function<void(const std::string&)>& add) {
    TCircledSeries::ListSubGalleryStyles(add);
    for (const TPlotText s :
         {TPlotText::txtStylePatterns, TPlotText::txtStyleExploded, TPlotText::txtStyleShadow, TPlotText::txtStyleMarks,
          TPlotText::txtStyleSemiPie, TPlotText::txtStyleNoBorder, TPlotText::txtStyleDarkBorder})
        add(PlotText(s));
}

void TPieSeries::ApplySubGalleryStyle(TChartSeries* series, int style) {
    auto* s = dynamic_cast<TPieSeries*>(series);
    if (!s) return;
    // Numbers 1 to 7 follow the order of the texts listed above; style 4 replaces every point with
    // two values, 30 and 70, and style 5 makes a half pie of 180 degrees.
    switch (style) {
    case 1:
        s->SetUsePatterns(true);
        break;
    case 2:
        s->SetExplodeBiggest(30);
        break;
    case 3:
        s->Shadow().SetHorizSize(10);
        s->Shadow().SetVertSize(10);
        break;
    case 4:
        s->Marks().SetVisible(true);
        s->RemoveAllPoints();
        s->AddValue(30, "A", clDefault);
        s->AddValue(70, "B", clDefault);
        break;
    case 5:
        s->SetAngleSize(180);
        break;
    case 6:
        s->PiePen().Hide();
        break;
    case 7:
        s->SetDarkPen(32);
        break;
    default:
        break;
    }
}

void TPieSeries::AssignSeries(const TChartSeries& source) {
    if (this == &source) return;
    auto* from = dynamic_cast<const TPieSeries*>(&source);
    // The copy's clear handler may free this series: nothing more is set then.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // A source that is not a pie copies only the round-series state. Either way, each point keeps
    // its own colour afterwards.
    if (!from) {
        TCircledSeries::AssignSeries(source);
        if (self) SetColorEachPoint(true);
        return;
    }
    const TPieSeries& s = *from;
    FAngleSize = s.FAngleSize;
    FAutoMarkPosition = s.FAutoMarkPosition;
    FDark3D = s.FDark3D;
    FDarkPen = s.FDarkPen;
    FExplodeBiggest = s.FExplodeBiggest;
    FExploded.Assign(s.FExploded);
    FHeights.Assign(s.FHeights);
    FUsePatterns = s.FUsePatterns;
    FOtherSlice.Assign(s.FOtherSlice);
    FShadow->Assign(*s.FShadow);
    TCircledSeries::AssignSeries(s);
    if (self) SetColorEachPoint(true);
}

}  // namespace cb::chart
