#include "chart/series/ChartSeriesList.h"

#include "chart/core/PlotExceptions.h"
#include "platform/rtl/LiveItems.h"

#include <algorithm>
#include <string>

namespace cb::chart {

// The chart walks its list on every paint and frees each listed series once:
// a hole or a series listed twice is refused.
void TChartSeriesList::PutSeries(int index, TChartSeries* series) {
    SeriesAt(index);
    if (!series) throw ChartException("No series to put at index " + std::to_string(index) + ".");
    const int at = IndexOf(series);
    if (at == index) return;
    if (at >= 0)
        throw ChartException("Series \"" + series->Name() + "\" is already at index " + std::to_string(at) + ".");
    Put(index, series);
}

// Each walk calls out (the series' handlers, the chart's listeners), which
// may free any series: only those still there at their turn are reached.
void TChartSeriesList::EmptyAllSeries() {
    for (TChartSeries* s : cb::rtl::LiveItems(Items())) s->RemoveAllPoints();
}

bool TChartSeriesList::EverySeriesActive() const {
    const std::vector<TChartSeries*> items = Items();
    return std::all_of(items.begin(), items.end(), [](const TChartSeries* s) { return s->Active(); });
}

void TChartSeriesList::SetEverySeriesActive(bool on) {
    for (TChartSeries* s : cb::rtl::LiveItems(Items())) s->SetActive(on);
}

// --- groups ---

TSeriesGroupActive TSeriesGroup::Active() const {
    const auto& items = Series.Items();
    const auto active = std::count_if(items.begin(), items.end(), [](const TChartSeries* s) { return s->Active(); });
    if (active == std::ptrdiff_t(items.size())) return gaYes;
    return active == 0 ? gaNo : gaSome;
}

void TSeriesGroup::SetActive(TSeriesGroupActive value) {
    if (value == gaSome || value == Active()) return;
    for (TChartSeries* s : cb::rtl::LiveItems(Series.Items())) s->SetActive(value == gaYes);
}

TSeriesGroup* TSeriesGroups::GroupAt(int index) const {
    if (index < 0 || index >= Count()) throw ChartException("no series group " + std::to_string(index));
    return FItems[std::size_t(index)].get();
}

int TSeriesGroups::GroupIndexOfSeries(const TChartSeries* series) const {
    for (std::size_t g = 0; g < FItems.size(); ++g)
        if (FItems[g]->Series.IndexOf(series) >= 0) return int(g);
    return -1;
}

TSeriesGroup* TSeriesGroups::Add(const std::string& name) {
    FItems.push_back(std::make_unique<TSeriesGroup>());
    FItems.back()->Name = name;
    return FItems.back().get();
}

void TSeriesGroups::Delete(int index) {
    GroupAt(index);
    // Out of the list before it goes: whoever hears of its going finds the
    // groups whole.
    const std::unique_ptr<TSeriesGroup> gone = std::move(FItems[std::size_t(index)]);
    FItems.erase(FItems.begin() + index);
}

void TSeriesGroups::Clear() {
    const std::vector<std::unique_ptr<TSeriesGroup>> gone = std::move(FItems);
    FItems.clear();
}

void TSeriesGroups::RemoveSeries(const TChartSeries* series) {
    for (auto& g : FItems) g->Series.Remove(series);
}

void TSeriesGroups::ExchangeSeries(const TChartSeries* a, const TChartSeries* b) {
    for (auto& g : FItems) {
        const int i = g->Series.IndexOf(a), j = g->Series.IndexOf(b);
        if (i >= 0 && j >= 0) g->Series.Exchange(i, j);
    }
}

}  // namespace cb::chart
