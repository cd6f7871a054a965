/*
 * Implements the series base and the chart series. Title and active changes are announced to the
 * parent chart. The point data sits in value lists held by an impl. When a drawing view is shown,
 * the list, label and colour accessors answer from the drawn copy. The axis choice is kept as a
 * kind plus an optional custom axis, and ResolveAxes turns these into the axis objects, so it is
 * run after every change of chart or axis. SetParentChart moves a series between charts, while
 * JoinedChart and LeftChart set up and undo the chart-bound state. Several paths hold a TObjectRef
 * because a handler may free the series.
 */
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesImpl.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/PlotSeriesSource.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ObjectRef.h"

#include <algorithm>
#include <optional>

namespace cb::chart {

// --- TCustomChartSeries ---

void TCustomChartSeries::SetParentChartField(TSeriesChart* chart) {
    FChart = chart;
    TCustomChartElement::SetParentChartField(chart);
}

void TCustomChartSeries::SetParentChart(TSeriesChart* chart) {
    SetParentChartField(chart);
}

void TCustomChartSeries::SetTitle(const std::string& title) {
    StoreStringAndRepaint(FSettings.Title, title);
    // The event names the series through a dynamic_cast, which gives nullptr when this element is
    // not a TChartSeries.
    if (ParentChart()) ParentChart()->BroadcastSeriesEvent(dynamic_cast<TChartSeries*>(this), seChangeTitle);
}

void TCustomChartSeries::SetActive(bool on) {
    // Computed before the base call, which updates FActive, so the chart hears only of a real
    // change.
    const bool changed = FActive != on;
    TCustomChartElement::SetActive(on);
    if (changed && ParentChart())
        ParentChart()->BroadcastSeriesEvent(dynamic_cast<TChartSeries*>(this), seChangeActive);
}

void TCustomChartSeries::Assign(const TCustomChartSeries& source) {
    FSettings = source.FSettings;
    TCustomChartElement::Assign(source);
}

// --- TChartSeries ---

TChartSeries::TChartSeries() : FImpl(std::make_unique<TImpl>(this)), FMarks(std::make_unique<TSeriesMarks>(this)) {
    FSettings.PercentFormat = PlotText(TPlotText::txtPercentFormat);
    FSettings.ValueFormat = PlotText(TPlotText::txtValuesFormat);
    // X is list 0 and Y list 1, which is why ValueListByName starts its search at 2.
    FX = FImpl->ValueLists.Make(this, PlotText(TPlotText::txtValueX));
    FX->SetOrder(loAscending);
    FY = FImpl->ValueLists.Make(this, PlotText(TPlotText::txtValueY));
    FMandatory = FY;
    // By default Y is the mandatory list and X, kept ascending, is the other.
    FOther = FX;
}

TChartSeries::~TChartSeries() {
    // Set first, before any handler runs during teardown.
    FDestroying = true;
    // The clear handler and the chart's listeners, told of the going, may
    // free the chart: it goes once this series has left it.
    std::optional<cb::desktop::TWidgetBusy> chartBusy;
    // The busy hold lasts until the destructor ends, so the chart stays alive through every step
    // below.
    if (TSeriesChart* chart = ParentChart()) chartBusy.emplace(*chart);
    FFunction.reset();
    if (TPlotSeriesSource* source = FSeriesSource) {
        // Cleared first: should the source call back SetSeriesSource(nullptr), it finds nothing to
        // change and does not call seriesLeft.
        FSeriesSource = nullptr;
        source->SetSeries(nullptr);
    }
    UnlinkFromSources();
    // A dependent fed by other series too computes again from those; the
    // others lose their only source and, following clears, empty themselves.
    for (TChartSeries* d : cb::rtl::LiveItems(FDependents.Items())) {
        d->FDataSources.Remove(this);
        if (d->FDataSources.Count() == 0) continue;
        FDependents.Remove(d);
        d->RequestDataRefresh();
    }
    RemoveAllPoints();
    FDependents.Clear();
    // Leaving through SetParentChart removes the series from its chart's list.
    SetParentChart(nullptr);
    FImpl->ValueLists.Clear();
}

TChartValueLists& TChartSeries::ValueLists() {
    return DrawingViewShown() ? FImpl->Drawn->Lists : FImpl->ValueLists;
}
TLabelsList& TChartSeries::Labels() {
    return DrawingViewShown() ? FImpl->Drawn->Labels : FImpl->Labels;
}
bool TChartSeries::HasColorList() const {
    return DrawingViewShown() ? FImpl->Drawn->HasColors : FImpl->HasColors;
}
std::string TChartSeries::PointLabel(int index) const {
    // A label also comes from the drawn copy for an index past the held points that only the
    // drawing has.
    const bool drawn = DrawingViewShown() || (FImpl->Drawn && index >= HeldPointCount() && DrawnOnlyPoint(index));
    return (drawn ? FImpl->Drawn->Labels : FImpl->Labels).LabelAt(index);
}
bool TChartSeries::ManualData() const {
    return FImpl->ManualData;
}
void TChartSeries::SetManualData(bool on) {
    FImpl->ManualData = on;
}
bool TChartSeries::DontSaveData() const {
    return FImpl->DontSave;
}
void TChartSeries::SetDontSaveData(bool on) {
    FImpl->DontSave = on;
}
bool TChartSeries::ForceSaveData() const {
    return FImpl->ForceSave;
}
void TChartSeries::SetForceSaveData(bool on) {
    FImpl->ForceSave = on;
}
bool TChartSeries::StoresData() const {
    // ForceSave always stores; otherwise only manual data stores, and only when DontSave is off.
    return FImpl->ForceSave || (FImpl->ManualData && !FImpl->DontSave);
}
void TChartSeries::BeginFilling() {
    // A nesting count: each BeginFilling needs its own EndFilling.
    ++FImpl->Filling;
}
void TChartSeries::EndFilling() {
    --FImpl->Filling;
}
int TChartSeries::SampleCount() const {
    return FImpl->SampleCount;
}
void TChartSeries::SetSampleCount(int n) {
    FImpl->SampleCount = kSampleCountRange.Hold(n);
}

void TChartSeries::SetCursor(int c) {
    FSettings.Cursor = kCursorRange.Hold(c);
}

void TChartSeries::SetDepth(int d) {
    StoreIntegerAndRepaint(FSettings.Depth, kSeriesDepthRange.Hold(d));
}

void TChartSeries::SetRefreshOptions(unsigned o) {
    // Keeps only the bits that are set in the range's High.
    FSettings.RefreshOptions = o & unsigned(kRefreshOptionsRange.High);
}

void TChartSeries::SetSeriesSource(TPlotSeriesSource* source) {
    if (source == FSeriesSource) return;
    TPlotSeriesSource* old = FSeriesSource;
    FSeriesSource = source;
    // The old source is told it lost its series only if it still names this one.
    if (old && old->Series() == this) old->seriesLeft();
}

void TChartSeries::SetColorSource(const std::string& s) {
    if (FSettings.ColorSource != s) {
        FSettings.ColorSource = s;
        RequestDataRefresh();
    }
}

void TChartSeries::SetXLabelsSource(const std::string& s) {
    if (FSettings.XLabelsSource != s) {
        FSettings.XLabelsSource = s;
        RequestDataRefresh();
    }
}

void TChartSeries::SetHorizAxis(THorizAxis a) {
    if (FHorizAxis == a) return;
    FHorizAxis = a;
    // A stored chart may set the axis before the custom one is read.
    if (a != aCustomHorizAxis && !(ParentChart() && ParentChart()->Loading())) FCustomHoriz = nullptr;
    ResolveAxes();
    InvalidateChart();
}

void TChartSeries::SetVertAxis(TVertAxis a) {
    if (FVertAxis == a) return;
    FVertAxis = a;
    if (a != aCustomVertAxis && !(ParentChart() && ParentChart()->Loading())) FCustomVert = nullptr;
    ResolveAxes();
    InvalidateChart();
}

void TChartSeries::SetCustomHorizAxis(TChartAxis* axis) {
    FCustomHoriz = axis;
    // A null axis falls back to the bottom axis.
    FHorizAxis = axis ? aCustomHorizAxis : aBottomAxis;
    ResolveAxes();
    InvalidateChart();
}

void TChartSeries::SetCustomVertAxis(TChartAxis* axis) {
    FCustomVert = axis;
    // A null axis falls back to the left axis.
    FVertAxis = axis ? aCustomVertAxis : aLeftAxis;
    ResolveAxes();
    InvalidateChart();
}

void TChartSeries::ForgetAxis(const TChartAxis* axis) {
    if (FCustomHoriz == axis) {
        FCustomHoriz = nullptr;
        FHorizAxis = aBottomAxis;
    }
    if (FCustomVert == axis) {
        FCustomVert = nullptr;
        FVertAxis = aLeftAxis;
    }
    // Both sides are checked, since one axis may serve as both the horizontal and the vertical
    // custom axis.
    ResolveAxes();
}

void TChartSeries::ResolveAxes() {
    TSeriesChart* c = ParentChart();
    if (!c) {
        FHorizAxisObj = FVertAxisObj = nullptr;
        return;
    }
    // Bottom and left are the fallbacks. This covers aBothHorizAxis, and a custom kind with no
    // axis set.
    FHorizAxisObj = &c->BottomAxis();
    if (FHorizAxis == aTopAxis)
        FHorizAxisObj = &c->TopAxis();
    else if (FHorizAxis == aCustomHorizAxis && FCustomHoriz)
        FHorizAxisObj = FCustomHoriz;
    FVertAxisObj = &c->LeftAxis();
    if (FVertAxis == aRightAxis)
        FVertAxisObj = &c->RightAxis();
    else if (FVertAxis == aCustomVertAxis && FCustomVert)
        FVertAxisObj = FCustomVert;
}

bool TChartSeries::IsLinkedToAxis(const TChartAxis* axis) const {
    if (!UsesAxes() || !axis) return false;
    // A series on both horizontal (or both vertical) axes is linked to every one of them.
    if (axis->Horizontal()) return FHorizAxis == aBothHorizAxis || axis == FHorizAxisObj;
    return FVertAxis == aBothVertAxis || axis == FVertAxisObj;
}

TChartValueList* TChartSeries::ValueListForAxis(const TChartAxis* axis) {
    // The depth axes show the series' order, not one of its value lists; a
    // series with depth values of its own answers them itself.
    if (!axis || axis->IsDepthAxis() || !IsLinkedToAxis(axis)) return nullptr;
    return axis->Horizontal() ? &XValues() : &YValues();
}

int TChartSeries::XToPixel(double x) const {
    // Without a resolved axis, every value maps to pixel 0.
    return FHorizAxisObj ? FHorizAxisObj->PixelOfValue(x) : 0;
}
int TChartSeries::YToPixel(double y) const {
    return FVertAxisObj ? FVertAxisObj->PixelOfValue(y) : 0;
}

void TChartSeries::MakeXMandatory() {
    FMandatory = FX;
    FOther = FY;
    // FYMandatory tells ComputeVisibleRange which axis the other list runs along.
    FYMandatory = false;
}

void TChartSeries::MakeYMandatory() {
    FMandatory = FY;
    FOther = FX;
    FYMandatory = true;
}

void TChartSeries::SetXValues(const TChartValueList& source) {
    FX->Assign(source);
    InvalidateChart();
}

void TChartSeries::SetYValues(const TChartValueList& source) {
    FY->Assign(source);
    InvalidateChart();
}

TChartValueList& TChartSeries::ValueListByName(const std::string& name) {
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string key = lower(name);
    // The search ignores case and skips X and Y; an unknown name gets Y.
    for (int i = 2; i < FImpl->ValueLists.Count(); ++i)
        if (lower(FImpl->ValueLists[i]->Name()) == key) return ShownList(*FImpl->ValueLists[i]);
    return YValues();
}

// --- colours ---

void TChartSeries::SetSeriesColor(TColor c) {
    // A number that is no colour leaves the colour as it was.
    if (!kColorRange.Holds(std::int64_t(c))) return;
    // Setting the automatic colour on a series still on clDefault is no change, so it stays
    // automatic.
    if (FSettings.Color == clDefault && c == FSettings.AutoColor) return;
    if (c == clDefault) {
        // Back to an automatic colour: the one the series would get on
        // joining its chart now, as when it is read back.
        if (FSettings.Color == clDefault) return;
        StoreColorAndRepaint(FSettings.Color, c);
        // The automatic colour is chosen by the chart again, skipping the colours already in use.
        if (ParentChart()) FSettings.AutoColor = ParentChart()->FirstFreeColor(true, this);
        AnnounceColorChange();
        return;
    }
    StoreColorAndRepaint(FSettings.Color, c);
    // An explicit colour also becomes the automatic one.
    FSettings.AutoColor = FSettings.Color;
    AnnounceColorChange();
}

void TChartSeries::AssignAutomaticColor(TColor c) {
    // Set first: for a series on clDefault, SetSeriesColor then sees c equal to AutoColor and
    // returns, so only the automatic colour changes.
    FSettings.AutoColor = c;
    SetSeriesColor(c);
}

void TChartSeries::AnnounceColorChange() {
    if (ParentChart()) ParentChart()->BroadcastSeriesEvent(this, seChangeColor);
}

// --- chart ---

void TChartSeries::SetParentChart(TSeriesChart* chart) {
    if (chart == ParentChart()) return;
    if (ParentChart()) ParentChart()->RemoveSeries(this);
    SetParentChartField(chart);
    if (chart) chart->InsertSeries(this);
}

void TChartSeries::JoinedChart() {
    // A new automatic colour is picked only for a series left on clDefault.
    if (FSettings.Color == clDefault && ParentChart()) {
        FSettings.AutoColor = ParentChart()->FirstFreeColor(true, this);
        // A listener may free the chart, and this series with it.
        const cb::rtl::TObjectRef<TChartSeries> self(this);
        AnnounceColorChange();
        if (!self) return;
    }
    FMarks->SetParentPanel(ParentChart());
    ResolveAxes();
    RequestDataRefresh();
}

void TChartSeries::LeftChart() {
    // The chart's saved cursor is restored only while the chart still shows this series' cursor.
    // That means the same shape, and for a bitmap cursor also the same hot spot.
    if (TSeriesChart* c = ParentChart(); c && FSettings.Cursor != 0) {
        const QCursor mine = ScreenCursor(FSettings.Cursor);
        const QCursor shown = c->cursor();
        if (shown.shape() == mine.shape() && (shown.shape() != Qt::BitmapCursor || shown.hotSpot() == mine.hotSpot()))
            c->setCursor(c->SavedCursor());
    }
    FMouseInside = false;
    UnlinkFromSources();
    // The field is cleared before the marks and axes, so ResolveAxes sets both axis objects to
    // null.
    SetParentChartField(nullptr);
    FMarks->SetParentPanel(nullptr);
    ResolveAxes();
}

void TChartSeries::ListSubGalleryStyles(const std::function<void(const std::string&)>& add) {
    add(PlotText(TPlotText::txtStyleNormal));
}

void TChartSeries::ApplyGallery3D(bool on) {
    if (ParentChart()) ParentChart()->SetView3D(on);
}

bool TChartSeries::UpdateMouseHover(int x, int y) {
    // With no cursor and no handlers there is nothing to track, so hovering never counts.
    if (FSettings.Cursor == 0 && !OnMouseEnter && !OnMouseLeave) return false;
    // The series' hit tests work in the chart's coordinates.
    if (PointAtPixel(kCoordinateRange.Hold(x), kCoordinateRange.Hold(y)) == -1) {
        if (FMouseInside) {
            FMouseInside = false;
            if (OnMouseLeave) cb::rtl::CallOut(OnMouseLeave, this);
        }
        return false;
    }
    // The cursor is set on every move over a point, but OnMouseEnter fires only once per entry.
    if (FSettings.Cursor != 0 && ParentChart()) ParentChart()->setCursor(ScreenCursor(FSettings.Cursor));
    if (!FMouseInside) {
        FMouseInside = true;
        if (OnMouseEnter) cb::rtl::CallOut(OnMouseEnter, this);
    }
    return true;
}

// --- depth, visible and page ranges ---

void TChartSeries::SetZOrder(int z) {
    StoreIntegerAndRepaint(FSettings.ZOrder, std::clamp(z, kZOrderRange.Low, kZOrderRange.High));
}

void TChartSeries::AssignZOrder() {
    TSeriesChart* c = ParentChart();
    if (!c) return;
    // -1 means automatic. In 3D, with the highest position at 2, the series gets 3 and the chart's
    // highest becomes 3. In 2D it gets 0.
    if (FSettings.ZOrder == -1) {
        FAutoZOrder = c->View3D() ? c->HighestZPosition() + 1 : 0;
        c->SetHighestZPosition(std::max(c->HighestZPosition(), FAutoZOrder));
    } else
        c->SetHighestZPosition(std::max(c->HighestZPosition(), FSettings.ZOrder));
}

bool TChartSeries::SharesZOrder() {
    TSeriesChart* c = ParentChart();
    if (!c || !c->ApplyZOrder()) return false;
    for (int i = 0; i < c->NumberOfSeries(); ++i) {
        TChartSeries* s = c->SeriesAt(i);
        // Another active series without its own Z values shares the slot when its effective order
        // is the same.
        if (s != this && s->Active() && !s->HasOwnZValues() && s->EffectiveZOrder() == EffectiveZOrder()) return true;
    }
    return false;
}

void TChartSeries::ComputeDepthRange() {
    TSeriesChart* c = ParentChart();
    const int per = c ? c->DepthPerSeries() : 0;
    FStartZ = per * FZPosition;
    // With 15 per series and position 2, the start is 30. Depth -1 gives an end of 45 and a middle
    // of 37; depth 10 gives 40 and 35.
    FEndZ = FStartZ + (FSettings.Depth == -1 ? per : FSettings.Depth);
    FMiddleZ = (FStartZ + FEndZ) / 2;
    FMarks->SetZPosition(FMiddleZ);
}

void TChartSeries::ComputeVisibleRange() {
    FFirstVisible = FLastVisible = -1;
    const int n = PointCount();
    if (n == 0) return;
    TChartAxis* axis = FYMandatory ? FHorizAxisObj : FVertAxisObj;
    TSeriesChart* c = ParentChart();
    TChartValueList& other = OtherList();
    // All points count as visible when nothing is computed, the other list is unordered, or there
    // is no axis or chart.
    if (!FCalcVisiblePoints || other.Order() == loNone || !axis || !c) {
        FFirstVisible = 0;
        FLastVisible = n - 1;
        return;
    }
    const TRect& r = c->ChartRect();
    double low, high;
    if (FYMandatory) {
        // The chart rectangle's edges are turned into values on the axis and swapped if needed so
        // that low <= high.
        low = axis->ValueAtPixel(axis->Inverted() ? r.Right : r.Left);
        high = axis->ValueAtPixel(axis->Inverted() ? r.Left : r.Right);
    } else {
        low = axis->ValueAtPixel(axis->Inverted() ? r.Top : r.Bottom);
        high = axis->ValueAtPixel(axis->Inverted() ? r.Bottom : r.Top);
    }
    if (low > high) std::swap(low, high);
    const double* v = other.Data();
    int first = -1;
    // The first point at or past low; if there is none, both indexes stay -1.
    for (int i = 0; i < n; ++i)
        if (v[i] >= low) {
            first = i;
            break;
        }
    if (first < 0) return;
    int last = n - 1;
    // For values 1..5, low 1.5 and high 3.5, first is 1 and the search stops at index 3 (value 4).
    // Without drawing between points, last steps back to 2; with it, last stays 3 so the line to
    // the point beyond can be drawn.
    if (v[n - 1] > high) {
        last = n - 1;
        for (int i = first; i < n; ++i)
            if (v[i] >= high) {
                last = i;
                break;
            }
        if (!FDrawBetweenPoints && v[last] > high && last > first) --last;
    }
    FFirstVisible = first;
    FLastVisible = last;
}

std::pair<int, int> TChartSeries::PageRange() const {
    const int n = PointCount();
    if (n == 0) return {-1, -1};
    TSeriesChart* c = ParentChart();
    const int p = c ? c->MaxPointsPerPage() : 0;
    // Without a chart, or with no page limit, the page is the whole series.
    if (p <= 0) return {0, n - 1};
    // A page past the series' end shows its last full page.
    long long first = (long long)p * std::max(0, c->Page() - 1);
    if (first >= n) first = (long long)p * std::max(0, n / p - 1);
    long long last = first + p - 1;
    // With 25 points, 10 per page and page 3, first is 20 and last is 24. Page 5 starts past the
    // end and falls back to 10..19.
    if (last >= n) last = n % p + first - 1;
    return {int(first), int(last)};
}

// --- drawing hooks ---

void TChartSeries::DrawVisiblePoints() {
    if (FFirstVisible < 0) return;
    // A handler a point calls out to may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // Each step checks that the series is still alive and that drawing time has not run out.
    if (DrawsAscending())
        for (int i = FFirstVisible; self && i <= FLastVisible && !DrawTimeIsUp(); ++i) DrawPoint(i);
    else
        for (int i = FLastVisible; self && i >= FFirstVisible && !DrawTimeIsUp(); --i) DrawPoint(i);
}

void TChartSeries::FireBeforeDrawValues() {
    const THeldPointsScope held;
    if (BeforeDrawValues) BeforeDrawValues(this);
}

void TChartSeries::FireAfterDrawValues() {
    const THeldPointsScope held;
    if (AfterDrawValues) AfterDrawValues(this);
}

std::string GetSeriesDisplayTitle(const TChartSeries& series) {
    // The fallbacks run title, then name, then the series text plus its 1-based position in the
    // chart, then an empty string.
    if (!series.Title().empty()) return series.Title();
    if (!series.Name().empty()) return series.Name();
    if (TSeriesChart* c = series.ParentChart()) {
        const int i = c->SeriesList().IndexOf(&series);
        if (i >= 0) return PlotText(TPlotText::txtSeries) + std::to_string(i + 1);
    }
    return {};
}

}  // namespace cb::chart
