/*
 * Implements the series, colour, axis and paging parts of the axis panel. The constructor fills
 * the axis container with the six standard axes, and the destructor frees series, then tools, then
 * axes. Series come in through AdoptSeries and InsertSeries and leave through RemoveSeries. These
 * keep FSeriesList, FOwnedSeries, the series groups and the series tools in step, and each change
 * is announced with a series event. Listeners may free the chart or a series, so calls that reach
 * them are wrapped in TWidgetAlive or TObjectRef checks, and work stops once the object is gone.
 */
#include "chart/component/AxisPanel.h"

#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/PlotSeriesSource.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/StackBases.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cb::chart {

TAxisPanel::TAxisPanel(QWidget* parent)
    : TCustomAxisPanel(parent), TSeriesOnAxes(static_cast<TCustomAxisPanel&>(*this)) {
    // Auto-repaint stays off from here until the last axis is configured below.
    SetAutoRepaint(false);
    FTools = std::make_unique<TChartTools>(this);
    FSeriesList = std::make_unique<TChartSeriesList>(this);
    FAxes = std::make_unique<TChartAxes>(this);
    FCustomAxes = std::make_unique<TChartCustomAxes>(this);
    // Creation order fixes the axis indices: bottom 0, top 1, left 2, right 3, depth 4, depth-top
    // 5. LayOutAxes treats indices below 5 as built-in when placing an axis.
    FBottomAxis = FAxes->Make<TChartAxis>();
    FBottomAxis->SetHorizontal(true);
    FTopAxis = FAxes->Make<TChartAxis>();
    FTopAxis->SetHorizontal(true);
    FTopAxis->SetOtherSide(true);
    // The top and right axes get z position 100; the bottom and left ones keep their default.
    FTopAxis->SetZPosition(100);
    FLeftAxis = FAxes->Make<TChartAxis>();
    FRightAxis = FAxes->Make<TChartAxis>();
    FRightAxis->SetOtherSide(true);
    FLeftAxis->Title().SetAngle(90);
    FRightAxis->Title().SetAngle(270);
    FRightAxis->SetZPosition(100);
    FDepthAxis = FAxes->Make<TChartDepthAxis>();
    FDepthAxis->SetVisible(false);
    FDepthAxis->SetOtherSide(true);
    FDepthTopAxis = FAxes->Make<TChartDepthAxis>();
    FDepthTopAxis->SetVisible(false);
    SetAutoRepaint(true);
}

TAxisPanel::~TAxisPanel() {
    // FDestroying is set before any series is freed so that RefillSeries returns early.
    // FreeSeriesOfClass with no predicate then frees every listed series.
    AnnounceGoing();
    FDestroying = true;
    SetAutoRepaint(false);
    FreeSeriesOfClass();
    FOwnedSeries.Clear();  // series that were replaced in the list
    FTools->Clear();
    FAxes->Clear();
}

int TAxisPanel::ActiveSeriesCount() const {
    int n = 0;
    // An active series adds 1 (true converts to 1), so the result is the number of active series.
    for (TChartSeries* s : FSeriesList->Items()) n += s->Active();
    return n;
}

// Only active series count; with none active the result is 0.
int TAxisPanel::MaxPointCount() const {
    int n = 0;
    for (TChartSeries* s : FSeriesList->Items())
        if (s->Active()) n = std::max(n, s->PointCount());
    return n;
}

// This overload only attaches the series by setting its parent chart; ownership is not touched.
TChartSeries* TAxisPanel::AdoptSeries(TChartSeries* series) {
    if (series) series->SetParentChart(this);
    return series;
}

// Ownership moves into FOwnedSeries first, then the series is attached like a raw one.
TChartSeries* TAxisPanel::AdoptSeries(std::unique_ptr<TChartSeries> series) {
    TChartSeries* s = FOwnedSeries.Adopt(std::move(series));
    return AdoptSeries(s);
}

void TAxisPanel::InsertSeries(TChartSeries* series) {
    // Null and already listed series are ignored. A series whose parent is another chart is given
    // this one as parent, and SetParentChart re-enters here to take the else branch.
    if (!series || FSeriesList->IndexOf(series) >= 0) return;
    if (series->ParentChart() != this)
        series->SetParentChart(this);  // comes back here
    else {
        // The series is adopted and listed before JoinedChart runs, so handlers already find it in
        // the list.
        FOwnedSeries.Adopt(series);
        FSeriesList->Add(series);
        // A listener told of the series' colour or of its coming may free
        // the chart (and the series with it).
        const cb::desktop::TWidgetAlive<TAxisPanel> self(this);
        series->JoinedChart();
        // If JoinedChart freed the chart, nothing further may touch this.
        if (!self) return;
        BroadcastSeriesEvent(series, seAdd);
        if (self) Invalidate();
    }
}

void TAxisPanel::RemoveSeries(TChartSeries* series) {
    // Ownership is released even for a series that is not listed; only a listed series goes
    // through the removal steps below.
    if (!series) return;
    (void)FOwnedSeries.Release(series).release();  // the caller or the next chart owns it now
    if (FSeriesList->IndexOf(series) < 0) return;
    // The event goes out while the series is still in the list, before LeftChart and the list and
    // group removal.
    BroadcastSeriesEvent(series, seRemove);
    series->LeftChart();
    FSeriesList->Remove(series);
    FSeriesList->Groups().RemoveSeries(series);
    // Tools aimed at the removed series are pointed at null.
    RetargetSeriesTools(series, nullptr);
    Invalidate();
}

// An empty match selects every series, which is how the destructor calls it.
void TAxisPanel::FreeSeriesOfClass(const std::function<bool(const TChartSeries*)>& match) {
    // Each series freed tells the listeners, which may free others.
    for (TChartSeries* s : cb::rtl::LiveItems(FSeriesList->Items()))
        if (!match || match(s)) {
            // The series is adopted and then destroyed through FOwnedSeries, so it is freed there
            // whether it came in owned or raw.
            FOwnedSeries.Adopt(s);
            FOwnedSeries.Destroy(s);  // the series leaves the chart
            // One put into the list without joining the chart cannot take
            // itself out: its entry goes here, so no freed series stays.
            FSeriesList->Remove(s);
        }
}

void TAxisPanel::ExchangeSeriesAt(int i, int j) {
    // The pointers are read before Exchange, because afterwards indices i and j hold the other
    // series. Both indices must be valid, which SwapSeries ensures.
    TChartSeries* a = SeriesAt(i);
    TChartSeries* b = SeriesAt(j);
    FSeriesList->Exchange(i, j);
    FSeriesList->Groups().ExchangeSeries(a, b);
    const cb::desktop::TWidgetAlive<TAxisPanel> self(this);
    BroadcastSeriesEvent(nullptr, seSwap);
    if (self) Invalidate();
}

void TAxisPanel::SwapSeries(TChartSeries* a, TChartSeries* b) {
    // Does nothing unless both series are in the list.
    const int i = FSeriesList->IndexOf(a), j = FSeriesList->IndexOf(b);
    if (i >= 0 && j >= 0) ExchangeSeriesAt(i, j);
}

void TAxisPanel::BroadcastSeriesEvent(TChartSeries* series, TPlotSeriesEventCode code) {
    // A series came, went, moved, changed its points or its activity.
    StackInputsChanged();
    TPlotSeriesEvent e;
    e.Series = series;
    e.Code = code;
    BroadcastEvent(e);
}

TChartSeries* TAxisPanel::LegendSeriesAt(int n, bool activeOnly) const {
    // Counts only series shown in the legend, and only active ones when activeOnly is set. Because
    // of the short-circuit, n is decremented only on a counted series. Example with legend flags
    // yes, no, yes and n = 1: the first series takes n to 0, the second is skipped, and the third
    // matches.
    if (n < 0) return nullptr;
    for (TChartSeries* s : FSeriesList->Items())
        if (s->ShowInLegend() && (!activeOnly || s->Active()) && n-- == 0) return s;
    return nullptr;
}

std::string TAxisPanel::SeriesLegendTitle(int n, bool activeOnly) const {
    TChartSeries* s = LegendSeriesAt(n, activeOnly);
    return s ? GetSeriesDisplayTitle(*s) : std::string();
}

// With checkBackgrounds set, the panel colour counts as taken. The except series is skipped, so
// its own colour does not block it.
bool TAxisPanel::IsColorFree(TColor color, bool checkBackgrounds, const TChartSeries* except) {
    if (checkBackgrounds && color == Color()) return false;
    for (TChartSeries* s : FSeriesList->Items())
        if (s != except && s->SeriesColor() == color) return false;
    return true;
}

TColor TAxisPanel::FirstFreeColor(bool checkBackgrounds, const TChartSeries* except) {
    // The palette size is used, or kDefaultPaletteSize when the palette is empty. When every
    // colour is taken, the last one is reused; with three colours all used, this returns
    // PaletteColor(2).
    const int n = ColorPalette().empty() ? kDefaultPaletteSize : int(ColorPalette().size());
    for (int i = 0; i < n; ++i) {
        const TColor c = PaletteColor(i);
        if (IsColorFree(c, checkBackgrounds, except)) return c;
    }
    return PaletteColor(n - 1);
}

void TAxisPanel::ReassignAutomaticColors() {
    // Only series whose stored colour is clDefault are recoloured. Each excludes itself from the
    // check, so it can keep its current colour if no other series uses it.
    for (TChartSeries* s : cb::rtl::LiveItems(FSeriesList->Items()))
        if (s->StoredSeriesColor() == clDefault) s->AssignAutomaticColor(FirstFreeColor(true, s));
}

// Series, then axis tools, then event listeners are told of the axis before it is freed.
void TAxisPanel::AxisGoing(TChartAxis* axis) {
    for (TChartSeries* s : FSeriesList->Items()) s->ForgetAxis(axis);
    for (TPlotCustomTool* t : FTools->Items())
        if (auto* at = dynamic_cast<TPlotCustomToolAxis*>(t)) at->AxisDestroyed(axis);
    TChartAxisGoing going;
    going.Axis = axis;
    BroadcastEvent(going);
}

bool TAxisPanel::IsAxisShown(const TChartAxis* axis) const {
    // A depth axis is shown only in 3D. For the others, the first active series decides: one that
    // does not use axes hides the axis, and one linked to it shows it. With no active series at
    // all, the axis is shown.
    if (!AxisVisible() || !axis->Visible()) return false;
    if (axis->IsDepthAxis()) return View3D();
    bool anyActive = false;
    for (TChartSeries* s : FSeriesList->Items()) {
        if (!s->Active()) continue;
        anyActive = true;
        if (!s->UsesAxes()) return false;
        if (s->IsLinkedToAxis(axis)) return true;
    }
    return !anyActive;
}

bool TAxisPanel::NoActiveSeriesOnAxis(const TChartAxis* axis) const {
    for (TChartSeries* s : FSeriesList->Items())
        if (s->Active() && s->IsLinkedToAxis(axis)) return false;
    return true;
}

TChartSeries* TAxisPanel::FirstSeriesOnAxis(const TChartAxis* axis) const {
    for (TChartSeries* s : FSeriesList->Items())
        if (s->Active() && s->IsLinkedToAxis(axis)) return s;
    return nullptr;
}

TChartSeries* TAxisPanel::LargestSeriesOnAxis(const TChartAxis* axis) const {
    TChartSeries* best = nullptr;
    for (TChartSeries* s : FSeriesList->Items())
        if (s->Active() && s->IsLinkedToAxis(axis) && (!best || s->PointCount() > best->PointCount())) best = s;
    return best;
}

double TAxisPanel::AxisValueLimit(const TChartAxis* axis, bool lowest, bool horizontal) const {
    const auto& items = FSeriesList->Items();
    // With value labels, a depth axis spans the Z range of active series, and 0 when none has a
    // number. Otherwise it spans -0.5 to HighestZPosition + 0.5; with HighestZPosition 2 that is
    // -0.5 to 2.5.
    if (axis->IsDepthAxis()) {
        if (axis->EffectiveLabelStyle() == talValue) {
            bool any = false;
            double r = 0;
            for (TChartSeries* s : items) {
                if (!s->Active()) continue;
                double v = lowest ? s->LowestZ() : s->HighestZ();
                if (std::isnan(v)) continue;
                v = std::clamp(v, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
                r = any ? (lowest ? std::min(r, v) : std::max(r, v)) : v;
                any = true;
            }
            return r;
        }
        return lowest ? -0.5 : HighestZPosition() + 0.5;
    }
    TChartSeries* first = FirstSeriesOnAxis(axis);
    // Paging limits apply only along the direction in which points are laid out, which is
    // horizontal when the first series on the axis is YMandatory or there is none. The limits come
    // from the largest series' current page.
    const bool positionHorizontal = !first || first->YMandatory();
    if (MaxPointsPerPage() > 0 && horizontal == positionHorizontal) {
        TChartSeries* s = LargestSeriesOnAxis(axis);
        if (!s || s->PointCount() == 0) return 0;
        auto [a, b] = s->PageRange();
        if (a < 0) return 0;
        TChartValueList& list = horizontal ? s->XValues() : s->YValues();
        if (lowest) return list.Value(a);
        double high = list.Value(b);
        const int n = b - a + 1;
        // A short last page is stretched to a full page's span unless ScaleLastPage is set. With
        // 10 points per page, 4 points and values 30 to 33, the result is 30 + 10*3/4 = 37.5. When
        // the values are equal (30 to 30), it is 30 + 10/4 = 32.5.
        if (!ScaleLastPage() && n < MaxPointsPerPage()) {
            const double lo = list.Value(a);
            high = high != lo ? lo + MaxPointsPerPage() * (high - lo) / n : lo + double(MaxPointsPerPage()) / n;
        }
        return high;
    }
    auto onAxis = [&](TChartSeries* s) {
        if (s->PointCount() == 0) return false;
        if (horizontal) return s->HorizAxis() == aBothHorizAxis || s->GetHorizAxis() == axis;
        return s->VertAxis() == aBothVertAxis || s->GetVertAxis() == axis;
    };
    // If any active series with points is on the axis, inactive ones are ignored. With none
    // active, inactive series still give the range, and the result is 0 if nothing contributes.
    bool anyActive = false;
    for (TChartSeries* s : items)
        if (s->Active() && onAxis(s)) anyActive = true;
    bool any = false;
    double r = 0;
    for (TChartSeries* s : cb::rtl::LiveItems(items)) {
        if (!onAxis(s) || (anyActive && !s->Active())) continue;
        double v = horizontal ? (lowest ? s->LowestX() : s->HighestX()) : (lowest ? s->LowestY() : s->HighestY());
        // An axis spans numbers (as a stored chart keeps them): a value that
        // is none takes no part, an infinite one reaches the end of the
        // doubles.
        if (std::isnan(v)) continue;
        v = std::clamp(v, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        r = any ? (lowest ? std::min(r, v) : std::max(r, v)) : v;
        any = true;
    }
    return r;
}

int TAxisPanel::WidestSeriesLabel() {
    // Inactive series count too, and measuring stops once the drawing deadline has passed.
    int w = 0;
    for (TChartSeries* s : FSeriesList->Items())
        for (int i = 0; i < s->Labels().Count() && !DrawTimeIsUp(); ++i)
            w = std::max(w, MultiLineTextWidth(s->Labels().LabelAt(i)));
    return w;
}

int TAxisPanel::WidestMarkOfSeries() {
    int w = 0;
    for (TChartSeries* s : cb::rtl::LiveItems(FSeriesList->Items()))
        if (s->Active()) w = std::max(w, s->WidestMarkText());
    return w;
}

std::string TAxisPanel::MarkTextOfPoint(TChartSeries* series, int index) {
    return series->BuildMarkText(index);
}

int TAxisPanel::NumPages() const {
    // With paging off (a value below 1) or no series, there is one page.
    if (MaxPointsPerPage() < 1 || FSeriesList->Count() == 0) return 1;
    TChartSeries* first = FSeriesList->SeriesAt(0);
    // Each side counts pages from the most points of an active series linked to it. For example,
    // 25 points at 10 per page gives 2 + 1 = 3 pages. The first series picks the horizontal or the
    // vertical pair of axes.
    auto pagesOf = [&](const TChartAxis* axis) {
        int m = 0;
        for (TChartSeries* s : FSeriesList->Items())
            if (s->Active() && s->IsLinkedToAxis(axis)) m = std::max(m, s->PointCount());
        const int per = MaxPointsPerPage();
        return m <= 0 ? 1 : m / per + (m % per != 0);  // ceil(m / per) for any per
    };
    if (first->YMandatory()) return std::max(pagesOf(FTopAxis), pagesOf(FBottomAxis));
    return std::max(pagesOf(FLeftAxis), pagesOf(FRightAxis));
}

void TAxisPanel::SetPage(int v) {
    // The value is clamped into 1..NumPages, and an unchanged page returns before any invalidate
    // or event.
    v = std::clamp(v, 1, std::max(1, NumPages()));
    if (v == Page()) return;
    StorePage(v);
    Invalidate();
    // A listener may free the chart.
    const cb::desktop::TWidgetAlive<TAxisPanel> self(this);
    TChartChangePage e;
    BroadcastEvent(e);
    if (self && OnPageChange) OnPageChange(this);
}

void TAxisPanel::SetMaxPointsPerPage(int v) {
    // Negative values throw, and 0 turns paging off. A page now beyond the last one is pulled back
    // through SetPage, which sends its own change event; the event below is sent in any case.
    if (v < 0) throw ChartException(PlotText(TPlotText::msgMaxPointsPerPage));
    StoreMaxPointsPerPage(v);
    const cb::desktop::TWidgetAlive<TAxisPanel> self(this);
    if (Page() > NumPages()) SetPage(NumPages());
    if (!self) return;
    TChartChangePage e;
    BroadcastEvent(e);
}

void TAxisPanel::NotifyTools(TChartStage code) {
    // A tool's event handler (a cursor's OnChange on the first paint) may
    // free any tool.
    for (TPlotCustomTool* t : cb::rtl::LiveItems(FTools->Items()))
        if (t->Active()) t->HandleChartStage(code);
}

void TAxisPanel::DrawOverlays() {
    // Skipped when there are no tools or the chart rectangle has no width. Canvas defaults are
    // restored on both sides of the tools' drawing.
    if (FTools->Count() == 0 || ChartRect().Width() <= 0) return;
    Canvas()->RestoreDefaults();
    NotifyTools(csOverlay);
    Canvas()->RestoreDefaults();
}

void TAxisPanel::RetargetSeriesTools(const TChartSeries* from, TChartSeries* to) {
    for (TPlotCustomTool* t : cb::rtl::LiveItems(FTools->Items()))
        if (auto* st = dynamic_cast<TPlotCustomToolSeries*>(t); st && st->Series() == from) st->SetSeries(to);
}

void TAxisPanel::RefillSeries(TChartSeries* series) {
    // A chart going away frees its series one by one: the dependents left go
    // too, so none computes again from the sources left.
    if (!series || Loading() || FDestroying || GoingAway()) return;
    if (TChartSeries* source = series->DataSource()) {
        series->RefillFromSeries(*source);
        return;
    }
    if (TPlotSeriesSource* source = series->SeriesSource()) {
        source->Reload();
        return;
    }
    TPlotFunction* function = series->Function();
    if (function && function->NeedsNoSource()) {
        // The clear and the function's handlers may free the series (and
        // the function with it) or this chart: the refill ends then.
        const cb::rtl::TObjectRef<TChartSeries> held(series);
        const cb::rtl::TObjectRef<TPlotFunction> filling(function);
        {
            // Held updates and the filling state are undone by the guard on any exit, but only if
            // the series still exists.
            series->HoldUpdates();
            series->BeginFilling();
            auto release = cb::rtl::OnScopeExit([&held] {
                if (!held) return;
                held->EndFilling();
                held->ReleaseUpdates();
            });
            series->RemoveAllPoints();
            // The function is called with no source, since it needs none.
            if (held && filling) function->AddPointsFromSource(nullptr);
        }
        // A handler of the fill put another function in place (the fill
        // ended there): the series is filled by the one that stands.
        if (held && held->Function() && held->Function() != filling.Get()) RefillSeries(held);
        return;
    }
    // Sample values are added only to series without manual data that allow them.
    if (!series->ManualData() && series->MayAddSampleValues()) series->FillSampleValues(series->DefaultSampleCount());
}

void TAxisPanel::SetCustomAxes(const TChartCustomAxes& axes) {
    // Without this check, Clear would empty the very axes about to be copied.
    if (&axes == FCustomAxes.get()) return;
    FCustomAxes->Clear();
    for (int i = 0; i < axes.Count(); ++i) FCustomAxes->Add()->Assign(*axes.AxisAt(i));
}

void TAxisPanel::Assign(const TCustomAxisPanel& source) {
    // Handed itself, the panel would first clear the custom axes it copies.
    if (&source == this) return;
    // const_cast is needed because the axis accessors are non-const overrides.
    auto& s = const_cast<TCustomAxisPanel&>(source);
    FBottomAxis->Assign(s.BottomAxis());
    SetCustomAxes(s.CustomAxes());
    FLeftAxis->Assign(s.LeftAxis());
    FDepthAxis->Assign(s.DepthAxis());
    FDepthTopAxis->Assign(s.DepthTopAxis());
    FRightAxis->Assign(s.RightAxis());
    FTopAxis->Assign(s.TopAxis());
    TCustomAxisPanel::Assign(source);
}

}  // namespace cb::chart
