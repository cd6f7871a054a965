/*
 * Stores one optional text per point in a vector that grows only as far as the last index written.
 * Public methods first check the index against the owning series' held point count through
 * isPoint, then call a private helper that edits the vector. Only SetLabelText repaints the
 * series, and only when a text actually changed.
 */
#include "chart/series/LabelsList.h"

#include "chart/series/ChartSeries.h"

#include <algorithm>
#include <string>
#include <utility>

namespace cb::chart {

std::string TLabelsList::LabelAt(int index) const {
    return index >= 0 && index < Count() ? FItems[std::size_t(index)] : std::string();
}

bool TLabelsList::isPoint(int index) const {
    // There is no upper bound without an owner.
    return index >= 0 && (!FOwner || index < FOwner->HeldPointCount());
}

bool TLabelsList::setLabel(int index, const std::string& text) {
    if (text.empty()) {
        // Clearing a slot past the end or one already empty reports no change, so nothing
        // repaints. The vector is never shortened here.
        if (index >= Count() || FItems[std::size_t(index)].empty()) return false;
        FItems[std::size_t(index)].clear();
        return true;
    }
    // For example, index 5 on two items grows the vector to six, leaving slots 2 to 4 empty.
    if (index >= Count()) FItems.resize(std::size_t(index) + 1);
    if (FItems[std::size_t(index)] == text) return false;
    FItems[std::size_t(index)] = text;
    return true;
}

void TLabelsList::insert(int index, const std::string& text) {
    if (text.empty() && FItems.empty()) return;
    // For example, inserting at 4 into two items pads to four and then inserts, giving five.
    if (index > Count()) FItems.resize(std::size_t(index));
    FItems.insert(FItems.begin() + index, text);
}

void TLabelsList::erase(int index, int n) {
    if (index >= Count()) return;
    // For example, index 3 with n 10 on five items erases only items 3 and 4.
    n = std::min(n, Count() - index);
    FItems.erase(FItems.begin() + index, FItems.begin() + index + n);
}

void TLabelsList::exchange(int i, int j) {
    // Either index past the end pads the vector so both slots exist.
    if (std::max(i, j) >= Count()) FItems.resize(std::size_t(std::max(i, j)) + 1);
    std::swap(FItems[std::size_t(i)], FItems[std::size_t(j)]);
}

void TLabelsList::SetLabelText(int index, const std::string& text) {
    if (!isPoint(index)) return;
    if (setLabel(index, text) && FOwner) FOwner->InvalidateChart();
}

void TLabelsList::InsertText(int index, const std::string& text) {
    if (!isPoint(index)) return;
    insert(index, text);
}

void TLabelsList::RemoveAt(int index, int n) {
    if (index < 0 || n < 1) return;
    erase(index, n);
}

void TLabelsList::Exchange(int i, int j) {
    if (!isPoint(i) || !isPoint(j)) return;
    exchange(i, j);
}

void TLabelsList::Reorder(const std::vector<int>& from) {
    if (FItems.empty()) return;
    std::vector<std::string> items(from.size());
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i] >= 0 && from[i] < Count()) items[i] = FItems[std::size_t(from[i])];
    while (!items.empty() && items.back().empty()) items.pop_back();
    FItems.swap(items);
}

void TLabelsList::ClearLabels() {
    FItems.clear();
}

void TLabelsList::CopyLabels(const TLabelsList& other) {
    if (&other == this) return;
    const std::vector<std::string> texts = other.FItems;
    ClearLabels();
    // Each text passes through InsertText, so texts at indices past this series' points are
    // dropped.
    for (int i = 0; i < int(texts.size()); ++i) InsertText(i, texts[std::size_t(i)]);
}

}  // namespace cb::chart
