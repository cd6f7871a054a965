// Points of a series: adding, deleting, colours of points, and the series
// that follow this one's data.
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesImpl.h"
#include "chart/series/GuardedPointsChange.h"
#include "platform/rtl/Event.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace cb::chart {

// --- points ---

int TChartSeries::AddValue(double value, const std::optional<std::string>& label, TColor color) {
    // Numbered after the held points; OnBeforeAdd may free the series.
    const TGuardedPointsChange change(this);
    const double n = PointCount();
    return FYMandatory ? AddPoint(n, value, label, color) : AddPoint(value, n, label, color);
}

int TChartSeries::AddNullValue(const std::optional<std::string>& label) {
    return AddValue(0, label, clNone);
}

int TChartSeries::AddNullPoint(double x, double y, const std::optional<std::string>& label) {
    return AddPoint(x, y, label, clNone);
}

int TChartSeries::AddPoint(double x, double y, const std::optional<std::string>& label, TColor color) {
    // OnBeforeAdd may free the series: the change ends only on a series
    // still there.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    const THeldPointsScope held;
    BeginPointsChange();
    auto end = cb::rtl::OnScopeExit([&self] {
        if (self) self->EndPointsChange();
    });
    FX->SetParkedValue(x);
    FY->SetParkedValue(y);
    if (OnBeforeAdd && (!cb::rtl::CallOut(OnBeforeAdd, this) || !self)) return -1;
    if (!kColorRange.Holds(std::int64_t(color))) color = clDefault;  // a number that is no colour
    // A point with a value that is no finite number is kept as a null point
    // (its lists store 0): it is counted and labelled, and drawn as the
    // series draws null points.
    for (int i = 0; i < FImpl->ValueLists.Count(); ++i)
        if (TChartValueList* list = FImpl->ValueLists[i]; !std::isfinite(list->ParkedValue())) {
            color = clNone;
            list->SetParkedValue(0);
        }
    const int index = FX->InsertParkedValue();
    for (int i = 1; i < FImpl->ValueLists.Count(); ++i)
        FImpl->ValueLists[i]->InsertValueAt(index, FImpl->ValueLists[i]->ParkedValue());
    if (FImpl->HasColors)
        FImpl->Colors.insert(FImpl->Colors.begin() + index, color);
    else if (color != clDefault) {
        CreateColorList();  // the new point is already counted
        FImpl->Colors[std::size_t(index)] = color;
    }
    if (label || !FImpl->Labels.Empty()) FImpl->Labels.InsertText(index, label.value_or(std::string()));
    if (FImpl->Filling == 0) FImpl->ManualData = true;
    if (!UpdatesHeld()) PointAdded(this, index);
    return index;
}

void TChartSeries::PointAdded(TChartSeries* sender, int index) {
    // The handler and the dependents' handlers may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    cb::rtl::CallOut(OnAfterAdd, sender, index);
    if (!self) return;
    NotifyDependents(dcAdded, index);
    if (self && Active()) InvalidateChart();
}

void TChartSeries::CreateColorList() {
    FImpl->Colors.assign(std::size_t(PointCount()), clDefault);
    FImpl->HasColors = true;
}

void TChartSeries::DeletePoint(int index) {
    const TGuardedPointsChange change(this);
    if (index < 0 || index >= PointCount())
        throw ChartException(
            FormatPlotText(TPlotText::msgSeriesDelete, {std::to_string(index), std::to_string(PointCount() - 1)}));
    for (int i = 0; i < FImpl->ValueLists.Count(); ++i) FImpl->ValueLists[i]->DeleteValue(index);
    if (FImpl->HasColors && index < int(FImpl->Colors.size())) FImpl->Colors.erase(FImpl->Colors.begin() + index);
    FImpl->Labels.RemoveAt(index);
    FMarks->Positions().DeleteSlots(index);
    FMarks->Items().DeleteSlots(index);
    // A dependent's handler may free this series.
    NotifyDependents(dcDeleted, index);
    if (!change.Gone() && Active()) InvalidateChart();
}

void TChartSeries::DeletePoints(int index, int count, bool renumber) {
    const TGuardedPointsChange change(this);
    if (index < 0 || index >= PointCount() || count <= 0) return;
    count = std::min(count, PointCount() - index);
    for (int i = 0; i < FImpl->ValueLists.Count(); ++i) FImpl->ValueLists[i]->DeleteRange(index, count);
    if (FImpl->HasColors) {
        if (index < int(FImpl->Colors.size()))
            FImpl->Colors.erase(FImpl->Colors.begin() + index,
                                FImpl->Colors.begin() + std::min<int>(index + count, int(FImpl->Colors.size())));
        if (FImpl->Colors.empty()) FImpl->HasColors = false;
    }
    FImpl->Labels.RemoveAt(index, count);
    FMarks->Positions().DeleteSlots(index, count);
    FMarks->Items().DeleteSlots(index, count);
    // A dependent's handler may free this series.
    NotifyDependents(dcDeleted, -1);
    if (change.Gone()) return;
    if (Active()) InvalidateChart();
    if (renumber) FOther->FillWithIndexes();
}

void TChartSeries::ClearStorage() {
    const TPointsChange change(this);
    for (int i = 0; i < FImpl->ValueLists.Count(); ++i) FImpl->ValueLists[i]->ClearValues();
    FImpl->Colors.clear();
    FImpl->HasColors = false;
    FImpl->Labels.ClearLabels();
    FMarks->ClearMarks();
}

void TChartSeries::RemoveAllPoints() {
    // The clear handler may free the series: the change ends on it only
    // while it is there.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    BeginPointsChange();
    const auto change = cb::rtl::OnScopeExit([&self] {
        if (self) self->EndPointsChange();
    });
    // A paint under way goes on through the range of the points it draws.
    if (FImpl->Painting == 0) FFirstVisible = FLastVisible = -1;
    ClearStorage();
    // A series freed while calls were under way was taken away then (its
    // references cleared, so self reads none): its deletion tells nobody.
    if (OnClearValues && self) {
        cb::rtl::CallOut(OnClearValues, this);
        if (!self) return;  // nothing more is told
    }
    NotifyDependents(dcCleared, 0);
    if (!self) return;  // a dependent's handler freed it
    if (FFunction) FFunction->SourceCleared();
    if (Active() && ParentChart() && !FDestroying) InvalidateChart();
}

void TChartSeries::SwapPoints(int i, int j) {
    const TGuardedPointsChange change(this);
    // Each exchange tells the dependents, whose handlers may free this series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    for (int k = 0; self && k < FImpl->ValueLists.Count(); ++k) FImpl->ValueLists[k]->ExchangeValues(i, j);
    if (!self) return;
    if (FImpl->HasColors && i < int(FImpl->Colors.size()) && j < int(FImpl->Colors.size()))
        std::swap(FImpl->Colors[std::size_t(i)], FImpl->Colors[std::size_t(j)]);
    if (!FImpl->Labels.Empty()) FImpl->Labels.Exchange(i, j);
}

void TChartSeries::ReorderPoints(const std::vector<int>& from) {
    const int n = HeldPointCount();
    if (int(from.size()) != n) return;
    {
        const TPointsChange change(this);
        for (int k = 0; k < FImpl->ValueLists.Count(); ++k)
            if (FImpl->ValueLists[k]->ValueCount() == n) FImpl->ValueLists[k]->Reorder(from);
        if (FImpl->HasColors) {
            std::vector<TColor> colors(std::size_t(n), clDefault);
            for (int i = 0; i < n; ++i)
                if (from[std::size_t(i)] < int(FImpl->Colors.size()))
                    colors[std::size_t(i)] = FImpl->Colors[std::size_t(from[std::size_t(i)])];
            colors.resize(std::max(colors.size(), FImpl->Colors.size()), clDefault);
            FImpl->Colors.swap(colors);
        }
        FImpl->Labels.Reorder(from);
    }
    const THeldPointsScope held;
    NotifyDependents(dcModified, 0);
}

TColor TChartSeries::StoredPointColor(int index) const {
    const bool drawn = DrawingViewShown() || (FImpl->Drawn && index >= HeldPointCount() && DrawnOnlyPoint(index));
    const std::vector<TColor>& colors = drawn ? FImpl->Drawn->Colors : FImpl->Colors;
    const bool has = drawn ? FImpl->Drawn->HasColors : FImpl->HasColors;
    return has && index >= 0 && index < int(colors.size()) ? colors[std::size_t(index)] : clDefault;
}

TColor TChartSeries::PointColor(int index) {
    const TColor c = StoredPointColor(index);
    if (c != clDefault) return c;
    if (FSettings.ColorEachPoint)
        return ParentChart() ? ParentChart()->PaletteColor(index) : DefaultPaletteColor(index);
    return SeriesColor();
}

void TChartSeries::SetPointColor(int index, TColor color) {
    const TPointsChange change(this);
    if (index < 0 || index >= PointCount())
        throw ChartException("Series point index " + std::to_string(index) + " out of bounds (0 to " +
                             std::to_string(PointCount() - 1) + ").");
    if (!kColorRange.Holds(std::int64_t(color))) color = clDefault;  // a number that is no colour
    if (!FImpl->HasColors) {
        if (color == clDefault) return;
        CreateColorList();
    }
    FImpl->Colors[std::size_t(index)] = color;
    InvalidateChart();
}

void TChartSeries::SortByMandatoryOrder() {
    if (FMandatory->Order() == loNone) return;
    // The exchanges tell the dependents, whose handlers may free this series.
    const TGuardedPointsChange change(this);
    FMandatory->SortByOrder();
    if (change.Gone()) return;
    if (FOther->ValueSource().empty()) FOther->FillWithIndexes();
    if (change.Gone()) return;
    InvalidateChart();
}

// --- updates and dependents ---

void TChartSeries::ReleaseUpdates() {
    if (FHoldCount == 0) return;
    if (--FHoldCount == 0) NotifyDataChanged();
}

void TChartSeries::NotifyDataChanged() {
    // A dependent's handler may free this series: the chart is told only of
    // a series still there.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    NotifyDependents(dcRefreshed, -1);
    if (self && ParentChart()) ParentChart()->BroadcastSeriesEvent(this, seDataChanged);
}

void TChartSeries::RequestDataRefresh() {
    if (!UpdatesHeld() && ParentChart()) ParentChart()->RefillSeries(this);
}

void TChartSeries::NotifyDependents(int code, int index) {
    if (UpdatesHeld()) return;
    // A dependent's handlers may free any dependent, and this series: the
    // walk ends when it goes.
    for (TChartSeries* d : cb::rtl::LiveItems(FDependents.Items(), this)) {
        switch (code) {
        case dcCleared:
            if (d->FSettings.RefreshOptions & roFollowClears) d->RemoveAllPoints();
            break;
        case dcAdded:
            // A function's results depend on every point: it computes again.
            if (!(d->FSettings.RefreshOptions & roFollowInserts)) break;
            if (d->FFunction)
                d->RefillFromSeries(*this);
            else
                d->CopyPointFrom(*this, index);
            break;
        case dcDeleted:
            if (!(d->FSettings.RefreshOptions & roFollowDeletes)) break;
            if (d->FFunction)
                d->RefillFromSeries(*this);
            else
                d->SourcePointDeleted(*this, index);
            break;
        case dcRefreshed:
            d->RefillFromSeries(*this);
            break;
        case dcModified:
            if (d->FSettings.RefreshOptions & roFollowModifications) d->RefillFromSeries(*this);
            break;
        default:
            break;
        }
    }
}

void TChartSeries::RemoveDataSource(TChartSeries* source) {
    const int at = FDataSources.IndexOf(source);
    if (at < 0) return;
    FDataSources.Delete(at);
    source->FDependents.Remove(this);
}

void TChartSeries::UnlinkFromSources() {
    for (TChartSeries* s : cb::rtl::LiveItems(FDataSources.Items())) RemoveDataSource(s);
}

int TChartSeries::CopyPointValues(TChartSeries& source, int index) {
    const int lists = std::min(FImpl->ValueLists.Count(), source.FImpl->ValueLists.Count());
    for (int i = 2; i < FImpl->ValueLists.Count(); ++i)
        FImpl->ValueLists[i]->SetParkedValue(i < lists ? source.FImpl->ValueLists[i]->Value(index) : 0.0);
    // Series that differ in their value list trade X and Y.
    const bool crossed = FYMandatory != source.FYMandatory;
    const double x = crossed ? source.FY->Value(index) : source.FX->Value(index);
    const double y = crossed ? source.FX->Value(index) : source.FY->Value(index);
    FX->SetParkedValue(x);
    const int at = FX->InsertParkedValue();
    for (int i = 1; i < FImpl->ValueLists.Count(); ++i)
        FImpl->ValueLists[i]->InsertValueAt(at, i == 1 ? y : FImpl->ValueLists[i]->ParkedValue());
    if (FImpl->HasColors) FImpl->Colors.insert(FImpl->Colors.begin() + at, clDefault);
    if (!FImpl->Labels.Empty()) FImpl->Labels.InsertText(at, std::string());
    return at;
}

void TChartSeries::CopyPointFrom(TChartSeries& source, int index) {
    const int at = copyPointWithExtras(source, index);
    PointAdded(this, at);
}

int TChartSeries::copyPointWithExtras(TChartSeries& source, int index) {
    const int at = CopyPointValues(source, index);
    const TColor c = source.StoredPointColor(index);
    if (c != clDefault) SetPointColor(at, c);
    // CopyPointValues made room in a label list that holds labels; entries
    // past the end of a shorter list read as no label.
    const std::string label = source.PointLabel(index);
    if (!label.empty()) FImpl->Labels.SetLabelText(at, label);
    return at;
}

void TChartSeries::RefillFromSeries(TChartSeries& source) {
    // The clear and the adds call out: a handler may free this series, the
    // source or the chart; the refill then ends, reading neither.
    const cb::rtl::TObjectRef<TChartSeries> self(this), held(&source);
    HoldUpdates();
    BeginFilling();
    auto release = cb::rtl::OnScopeExit([&self] {
        if (!self) return;
        self->EndFilling();
        self->ReleaseUpdates();
        if (self) self->InvalidateChart();
    });
    RemoveAllPoints();
    if (!self || !held) return;
    if (FFunction) {
        FX->SetDateTime(source.FX->DateTime());
        FY->SetDateTime(source.FY->DateTime());
        FFunction->AddPointsFromSource(&source);
    } else if (CanCopyFrom(&source)) {
        // Taken in the order this series keeps its X values, each point
        // lands at the end: one sort in place of a search per point. The
        // sort is stable, as the inserts are (a point goes after its equals).
        const int n = source.PointCount();
        std::vector<int> order(static_cast<std::size_t>(n), 0);
        std::iota(order.begin(), order.end(), 0);
        const TChartValueList& keys = FYMandatory != source.FYMandatory ? *source.FY : *source.FX;
        const auto key = [&keys](int i) {
            const double v = keys.Value(i);
            return std::isfinite(v) ? v : 0.0;  // as the list stores it
        };
        if (FX->Order() == loAscending)
            std::stable_sort(order.begin(), order.end(), [&key](int a, int b) { return key(a) < key(b); });
        else if (FX->Order() == loDescending)
            std::stable_sort(order.begin(), order.end(), [&key](int a, int b) { return key(a) > key(b); });
        for (int i : order) {
            if (!self || !held || i >= source.PointCount()) break;
            const int at = copyPointWithExtras(source, i);
            // Each point copied is an added point to the series' own handler
            // (its dependents hear of the refill once, at the release).
            if (OnAfterAdd) cb::rtl::CallOut(OnAfterAdd, this, at);
        }
    }
}

void TChartSeries::SourcePointDeleted(TChartSeries& source, int index) {
    // A range deletion has no single index: follow by refilling.
    if (index < 0 || index >= PointCount())
        RefillFromSeries(source);
    else
        DeletePoint(index);
}

}  // namespace cb::chart
