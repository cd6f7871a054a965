// The points a paint draws when they are not those a series holds: made at
// the start of the paint from the held points into lists of their own,
// beside the held ones, which nothing here ever changes. Drawing code reads
// them inside a TDrawnPointsScope; every other reader, and every change,
// meets the held points. They stay after the paint for the hit tests until
// the points change (or the next paint makes them again). A series whose
// points change during a paint draws, for the rest of it, the points it
// started with: a series drawn from its held points gets a copy of them at
// the first such change.
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesImpl.h"
#include "chart/series/StackBases.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cb::chart {

TChartSeries::TPointsView TChartSeries::CopyPoints() const {
    TPointsView view;
    const int n = HeldPointCount();
    for (int i = 0; i < FImpl->ValueLists.Count(); ++i) {
        const TChartValueList* list = FImpl->ValueLists[i];
        const int have = std::min(n, list->ValueCount());
        std::vector<double> values(list->Data(), list->Data() + have);
        values.resize(std::size_t(n), 0);
        view.Values.push_back(std::move(values));
    }
    view.Labels = FImpl->Labels;
    view.Colors = FImpl->Colors;
    view.HasColors = FImpl->HasColors;
    return view;
}

TChartValueList& TChartSeries::ShownList(TChartValueList& held) {
    if (!DrawingViewShown()) return held;
    for (int k = 0; k < FImpl->ValueLists.Count() && k < FImpl->Drawn->Lists.Count(); ++k)
        if (FImpl->ValueLists[k] == &held) return *FImpl->Drawn->Lists[k];
    return held;
}

void TChartSeries::SetDrawnValues(TDrawnValue value) {
    FImpl->DrawnValues = std::move(value);
    // The next paint draws them; one under way goes on with its own.
    if (FImpl->Painting > 0)
        FImpl->DrawnOutdated = true;
    else
        DropDrawingView();
    InvalidateChart();
}

double TChartSeries::DrawnValue(int index) {
    const double held = FMandatory->Value(index);
    if (!FImpl->DrawnValues) return held;
    const double v = FImpl->DrawnValues(index, held);
    return std::isfinite(v) ? v : 0;
}

void TChartSeries::BeginDrawingView() {
    // A paint within a paint (a handler's) draws the points the outer one
    // draws; one started in the middle of a change draws the points as
    // they stand.
    if (FImpl->Painting++ > 0 || FImpl->Changing > 0) return;
    DropDrawingView();
    FImpl->DrawnOutdated = false;
    const bool drawn = bool(FImpl->DrawnValues);
    if (!drawn && !WantsDrawingView()) return;
    TPointsView view = CopyPoints();
    if (drawn)
        for (int k = 0; k < FImpl->ValueLists.Count(); ++k) {
            if (FImpl->ValueLists[k] != FMandatory) continue;
            std::vector<double>& values = view.Values[std::size_t(k)];
            for (int i = 0; i < int(values.size()); ++i) {
                const double v = FImpl->DrawnValues(i, values[std::size_t(i)]);
                values[std::size_t(i)] = std::isfinite(v) ? v : 0;
            }
        }
    ShapeDrawingView(view);
    Show(view);
}

void TChartSeries::Show(TPointsView& view) {
    // Every list as long as the first; colours, when kept, one per point.
    const int n = view.Count();
    for (std::vector<double>& values : view.Values) values.resize(std::size_t(n), 0);
    view.Values.resize(std::size_t(FImpl->ValueLists.Count()), std::vector<double>(std::size_t(n), 0));
    if (view.HasColors) view.Colors.resize(std::size_t(n), clDefault);

    auto drawn = std::make_unique<TImpl::TDrawn>();
    for (int k = 0; k < FImpl->ValueLists.Count(); ++k) {
        const TChartValueList* held = FImpl->ValueLists[k];
        TChartValueList* list = drawn->Lists.Make(nullptr, held->Name());
        list->Assign(*held);
        int count = n;
        list->ExchangeStorage(view.Values[std::size_t(k)], count);
        if (held == FX) FDrawnX = list;
        if (held == FY) FDrawnY = list;
        if (held == FMandatory) FDrawnMandatory = list;
        if (held == FOther) FDrawnOther = list;
    }
    drawn->Labels = std::move(view.Labels);
    drawn->Colors = std::move(view.Colors);
    drawn->HasColors = view.HasColors;
    FImpl->Drawn = std::move(drawn);
    StackInputsChanged();
    const TDrawnPointsScope drawing;
    DrawingViewBegun();
}

const TChartValueList* TChartSeries::DrawnBeyondHeld(const TChartValueList& held, int index) const {
    if (!FImpl || !FImpl->Drawn || index < HeldPointCount() || !DrawnOnlyPoint(index)) return nullptr;
    for (int k = 0; k < FImpl->ValueLists.Count() && k < FImpl->Drawn->Lists.Count(); ++k)
        if (FImpl->ValueLists[k] == &held) {
            const TChartValueList* drawn = FImpl->Drawn->Lists[k];
            return index < drawn->ValueCount() ? drawn : nullptr;
        }
    return nullptr;
}

void TChartSeries::DropDrawingView() {
    if (!FImpl || !FImpl->Drawn) return;
    FDrawnX = FDrawnY = FDrawnMandatory = FDrawnOther = nullptr;
    FImpl->Drawn.reset();
    StackInputsChanged();
    DrawingViewDropped();
}

void TChartSeries::EndDrawingView() {
    if (!FImpl || FImpl->Painting == 0 || --FImpl->Painting > 0) return;
    // Points changed during the paint: the drawn ones are out of date.
    if (FImpl->DrawnOutdated) DropDrawingView();
    FImpl->DrawnOutdated = false;
}

void TChartSeries::BeginPointsChange() {
    StackInputsChanged();
    if (!FImpl || FImpl->Changing++ > 0) return;
    if (FImpl->Painting == 0) {
        DropDrawingView();
        return;
    }
    // The paint goes on with the points it started with.
    FImpl->DrawnOutdated = true;
    if (!FImpl->Drawn) {
        TPointsView view = CopyPoints();
        Show(view);
    }
}

void TChartSeries::EndPointsChange() {
    StackInputsChanged();
    if (FImpl && FImpl->Changing > 0) --FImpl->Changing;
}

}  // namespace cb::chart
