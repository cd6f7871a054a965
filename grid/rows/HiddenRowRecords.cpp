// THiddenRowRecords: records of rows out of view and their numbering.
#include "grid/rows/HiddenRowRecords.h"

#include <algorithm>
#include <iterator>

namespace cb::grid {

std::vector<int> THiddenRowRecords::Sorted() const {
    std::vector<int> rows;
    rows.reserve(FRows.size());
    for (const THiddenRow& item : FRows) rows.push_back(item.Idx);
    std::sort(rows.begin(), rows.end());
    return rows;
}

int THiddenRowRecords::DisplayToReal(int displayRow) const {
    if (FRows.empty()) return displayRow;
    int real = displayRow;
    for (int hidden : Sorted()) {
        if (hidden > real) break;
        ++real;
    }
    return real;
}

int THiddenRowRecords::RealToDisplay(int realRow) const {
    int below = 0;
    for (const THiddenRow& item : FRows)
        if (item.Idx < realRow) ++below;
    return realRow - below;
}

bool THiddenRowRecords::IsHidden(int realRow) const {
    return std::any_of(FRows.begin(), FRows.end(), [realRow](const THiddenRow& item) { return item.Idx == realRow; });
}

std::vector<THiddenRow> THiddenRowRecords::Take(int firstReal, int lastReal) {
    auto keep = std::stable_partition(FRows.begin(), FRows.end(), [&](const THiddenRow& item) {
        return item.Idx < firstReal || item.Idx > lastReal;
    });
    std::vector<THiddenRow> taken(std::make_move_iterator(keep), std::make_move_iterator(FRows.end()));
    FRows.erase(keep, FRows.end());
    return taken;
}

std::vector<THiddenRow> THiddenRowRecords::TakeAll() {
    std::vector<THiddenRow> taken = std::move(FRows);
    FRows.clear();
    return taken;
}

namespace {

// The display row each hidden row stands before: its real number less the
// hidden rows above it.
std::vector<int> DisplayPlaces(const std::vector<THiddenRow>& rows, const std::vector<int>& sorted) {
    std::vector<int> places;
    places.reserve(rows.size());
    for (const THiddenRow& item : rows)
        places.push_back(item.Idx - int(std::lower_bound(sorted.begin(), sorted.end(), item.Idx) - sorted.begin()));
    return places;
}

}  // namespace

void THiddenRowRecords::RowsInserted(int displayRow, int count) {
    if (FRows.empty() || count <= 0) return;
    const std::vector<int> places = DisplayPlaces(FRows, Sorted());
    for (size_t i = 0; i < FRows.size(); ++i)
        if (places[i] > displayRow) FRows[i].Idx += count;
}

void THiddenRowRecords::RowsRemoved(int displayRow, int count) {
    if (FRows.empty() || count <= 0) return;
    const std::vector<int> places = DisplayPlaces(FRows, Sorted());
    for (size_t i = 0; i < FRows.size(); ++i)
        if (places[i] > displayRow) FRows[i].Idx -= std::min(places[i], displayRow + count) - displayRow;
}

void THiddenRowRecords::ForEach(const std::function<void(THiddenRow&)>& visit) {
    for (THiddenRow& item : FRows) visit(item);
}

void THiddenRowRecords::ForEach(const std::function<void(const THiddenRow&)>& visit) const {
    for (const THiddenRow& item : FRows) visit(item);
}

}  // namespace cb::grid
