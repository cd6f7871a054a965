/*
 * Keeps an ordered list of series it does not own, each held in its own heap-allocated reference
 * entry whose OnGone callback erases that entry from this list when the series goes. Entry builds
 * these references, and every insert and replace goes through it. Lookups read the series through
 * each entry's Get(). Methods that take an index check it through SeriesAt, which throws
 * ChartException, before they touch the vector.
 */
#include "chart/series/CustomSeriesList.h"

#include "chart/core/PlotExceptions.h"
#include "chart/series/ChartSeries.h"

#include <algorithm>
#include <string>
#include <utility>

namespace cb::chart {

TCustomSeriesList::TCustomSeriesList(const TCustomSeriesList& other) {
    *this = other;
}

TCustomSeriesList& TCustomSeriesList::operator=(const TCustomSeriesList& other) {
    if (this == &other) return *this;
    // Only the series pointers are copied: each OnGone captures this list, so copied entries would
    // erase from the wrong list, and Add builds fresh ones.
    const std::vector<TChartSeries*> items = other.Items();
    FItems.clear();
    for (TChartSeries* s : items) Add(s);
    return *this;
}

TCustomSeriesList::~TCustomSeriesList() = default;

TCustomSeriesList::TEntry TCustomSeriesList::Entry(TChartSeries* s) {
    // The entry lives on the heap so its address stays fixed while the vector reallocates; the
    // callback finds it by that address.
    auto entry = std::make_unique<cb::rtl::TObjectRef<TChartSeries>>(s);
    const cb::rtl::TObjectRef<TChartSeries>* at = entry.get();
    // Runs as the series goes, inside the reference: the entry leaves the
    // list (ending the reference).
    // tag: at is the entry itself, compared only
    entry->OnGone = [this, at] {
        // Matching is by entry address, not by series, because Get may already read null while the
        // series goes.
        const auto it = std::find_if(FItems.begin(), FItems.end(), [at](const TEntry& e) { return e.get() == at; });
        if (it != FItems.end()) FItems.erase(it);
    };
    return entry;
}

std::vector<TChartSeries*> TCustomSeriesList::Items() const {
    std::vector<TChartSeries*> items;
    items.reserve(FItems.size());
    // A slot made from a nullptr series yields nullptr here.
    for (const TEntry& e : FItems) items.push_back(e->Get());
    return items;
}

TChartSeries* TCustomSeriesList::SeriesAt(int index) const {
    if (index < 0 || index >= Count())
        throw ChartException("Series index " + std::to_string(index) + " out of bounds.");
    return FItems[std::size_t(index)]->Get();
}

int TCustomSeriesList::IndexOf(const TChartSeries* s) const {
    auto it = std::find_if(FItems.begin(), FItems.end(), [s](const TEntry& e) { return e->Get() == s; });
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TCustomSeriesList::Insert(int index, TChartSeries* s) {
    // For example, Insert(10, s) on three items appends at 3, and a negative index puts s first.
    index = std::clamp(index, 0, Count());
    TEntry entry = Entry(s);
    // A series already going is not listed.
    if (s && !entry->Get()) return;
    FItems.insert(FItems.begin() + index, std::move(entry));
}

void TCustomSeriesList::Put(int index, TChartSeries* s) {
    // Called only for its bounds check, so a bad index throws before any entry is made.
    SeriesAt(index);
    TEntry entry = Entry(s);
    if (s && !entry->Get()) return Delete(index);
    FItems[std::size_t(index)] = std::move(entry);
}

void TCustomSeriesList::Remove(const TChartSeries* s) {
    // Every entry of s goes, duplicates included.
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [s](const TEntry& e) { return e->Get() == s; }),
                 FItems.end());
}

void TCustomSeriesList::Delete(int index) {
    SeriesAt(index);
    FItems.erase(FItems.begin() + index);
}

void TCustomSeriesList::Exchange(int i, int j) {
    SeriesAt(i);
    SeriesAt(j);
    std::swap(FItems[std::size_t(i)], FItems[std::size_t(j)]);
}

}  // namespace cb::chart
