// The points a paint draws in place of those a series holds: made at the
// start of the paint from the held points, traded in for the paint and
// traded back at its end, or as soon as anyone changes or stores the points.
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesImpl.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cb::chart {

TChartSeries::TPointsView TChartSeries::CopyPoints() const {
    TPointsView view;
    const int n = PointCount();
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

bool TChartSeries::DrawingViewShown() const {
    return FImpl && FImpl->ViewShown;
}

void TChartSeries::SetDrawnValues(TDrawnValue value) {
    FImpl->DrawnValues = std::move(value);
    InvalidateChart();
}

double TChartSeries::DrawnValue(int index) {
    const double held = FMandatory->Value(index);
    if (!FImpl->DrawnValues || FImpl->ViewShown) return held;
    const double v = FImpl->DrawnValues(index, held);
    return std::isfinite(v) ? v : 0;
}

void TChartSeries::BeginDrawingView() {
    EndDrawingView();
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
    // Every list as long as the first; colours, when kept, one per point.
    const int n = view.Count();
    for (std::vector<double>& values : view.Values) values.resize(std::size_t(n), 0);
    view.Values.resize(std::size_t(FImpl->ValueLists.Count()), std::vector<double>(std::size_t(n), 0));
    if (view.HasColors) view.Colors.resize(std::size_t(n), clDefault);

    FImpl->HeldValues.assign(view.Values.size(), {});
    FImpl->HeldCounts.assign(view.Values.size(), 0);
    for (int k = 0; k < FImpl->ValueLists.Count(); ++k) {
        int count = n;
        FImpl->ValueLists[k]->ExchangeStorage(view.Values[std::size_t(k)], count);
        FImpl->HeldValues[std::size_t(k)] = std::move(view.Values[std::size_t(k)]);
        FImpl->HeldCounts[std::size_t(k)] = count;
    }
    FImpl->HeldLabels = std::move(FImpl->Labels);
    FImpl->Labels = std::move(view.Labels);
    FImpl->HeldColors = std::move(FImpl->Colors);
    FImpl->Colors = std::move(view.Colors);
    FImpl->HeldHasColors = FImpl->HasColors;
    FImpl->HasColors = view.HasColors;
    FImpl->ViewShown = true;
    DrawingViewBegun();
}

void TChartSeries::EndDrawingView() {
    if (!FImpl || !FImpl->ViewShown) return;
    FImpl->ViewShown = false;
    for (int k = 0; k < FImpl->ValueLists.Count() && k < int(FImpl->HeldValues.size()); ++k)
        FImpl->ValueLists[k]->ExchangeStorage(FImpl->HeldValues[std::size_t(k)], FImpl->HeldCounts[std::size_t(k)]);
    FImpl->HeldValues.clear();
    FImpl->HeldCounts.clear();
    FImpl->Labels = std::move(FImpl->HeldLabels);
    FImpl->HeldLabels.Clear();
    FImpl->Colors = std::move(FImpl->HeldColors);
    FImpl->HeldColors.clear();
    FImpl->HasColors = FImpl->HeldHasColors;
}

}  // namespace cb::chart
