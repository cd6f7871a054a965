// The points a paint draws in place of those a series holds: made at the
// start of the paint from the held points, traded in for the paint and
// traded back at its end. A change of the points during the paint (a
// handler's) trades the held points back in while it lasts, so the change
// reaches them and the paint goes on with the points it started with; a
// series drawn from its held points gets a copy of them at the first such
// change.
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
    // A paint started by a handler in the middle of a change draws the
    // points as they stand, and leaves the paint under way its own.
    if (FImpl->Changing > 0) return;
    EndDrawingView();
    FImpl->Painting = true;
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
    FImpl->Show(view);
    DrawingViewBegun();
}

void TChartSeries::TImpl::Show(TPointsView& view) {
    // Every list as long as the first; colours, when kept, one per point.
    const int n = view.Count();
    for (std::vector<double>& values : view.Values) values.resize(std::size_t(n), 0);
    view.Values.resize(std::size_t(ValueLists.Count()), std::vector<double>(std::size_t(n), 0));
    if (view.HasColors) view.Colors.resize(std::size_t(n), clDefault);

    HeldValues.assign(view.Values.size(), {});
    HeldCounts.assign(view.Values.size(), 0);
    for (int k = 0; k < ValueLists.Count(); ++k) {
        int count = n;
        ValueLists[k]->ExchangeStorage(view.Values[std::size_t(k)], count);
        HeldValues[std::size_t(k)] = std::move(view.Values[std::size_t(k)]);
        HeldCounts[std::size_t(k)] = count;
    }
    HeldLabels = std::move(Labels);
    Labels = std::move(view.Labels);
    HeldColors = std::move(Colors);
    Colors = std::move(view.Colors);
    HeldHasColors = HasColors;
    HasColors = view.HasColors;
    ViewShown = true;
}

void TChartSeries::TImpl::TradeShownAndHeld() {
    for (int k = 0; k < ValueLists.Count() && k < int(HeldValues.size()); ++k)
        ValueLists[k]->ExchangeStorage(HeldValues[std::size_t(k)], HeldCounts[std::size_t(k)]);
    std::swap(Labels, HeldLabels);
    std::swap(Colors, HeldColors);
    std::swap(HasColors, HeldHasColors);
}

void TChartSeries::TImpl::DropHeld() {
    HeldValues.clear();
    HeldCounts.clear();
    HeldLabels.Clear();
    HeldColors.clear();
}

void TChartSeries::EndDrawingView() {
    if (!FImpl || FImpl->Changing > 0) return;
    FImpl->Painting = false;
    if (FImpl->ViewSetAside) {
        // The held points are in place already; the paint's go.
        FImpl->ViewSetAside = false;
        FImpl->DropHeld();
        return;
    }
    if (!FImpl->ViewShown) return;
    FImpl->ViewShown = false;
    FImpl->TradeShownAndHeld();
    FImpl->DropHeld();
}

void TChartSeries::BeginPointsChange() {
    if (!FImpl || FImpl->Changing++ > 0 || !FImpl->Painting) return;
    // A series drawn from the points it holds gets a copy of them to draw
    // for the rest of the paint.
    if (!FImpl->ViewShown) {
        TPointsView view = CopyPoints();
        FImpl->Show(view);
    }
    FImpl->TradeShownAndHeld();
    FImpl->ViewShown = false;
    FImpl->ViewSetAside = true;
}

void TChartSeries::EndPointsChange() {
    if (!FImpl || FImpl->Changing == 0 || --FImpl->Changing > 0 || !FImpl->ViewSetAside) return;
    FImpl->ViewSetAside = false;
    FImpl->TradeShownAndHeld();
    FImpl->ViewShown = true;
    DrawingViewBegun();
}

}  // namespace cb::chart
