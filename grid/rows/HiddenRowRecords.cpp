// THiddenRowRecords: records of rows out of view and their numbering.
#include "grid/rows/HiddenRowRecords.h"

#include <algorithm>
#include <iterator>

namespace cb::grid {

namespace {

bool IdxBefore(const THiddenRow& item, int realRow) {
    return item.Idx < realRow;
}

}  // namespace

std::vector<int> THiddenRowRecords::Sorted() const {
    std::vector<int> rows;
    rows.reserve(FRows.size());
    for (const THiddenRow& item : FRows) rows.push_back(item.Idx);
    return rows;
}

int THiddenRowRecords::HiddenBefore(int realRow) const {
    return int(std::lower_bound(FRows.begin(), FRows.end(), realRow, IdxBefore) - FRows.begin());
}

int THiddenRowRecords::DisplayToReal(int displayRow) const {
    // The real row is displayRow plus the hidden rows before it: the first
    // record j whose row lies beyond displayRow + j tells how many those are
    // (Idx - j never falls from one record to the next).
    const auto beyond = std::partition_point(FRows.begin(), FRows.end(), [&](const THiddenRow& item) {
        return item.Idx - int(&item - FRows.data()) <= displayRow;
    });
    return displayRow + int(beyond - FRows.begin());
}

int THiddenRowRecords::RealToDisplay(int realRow) const {
    return realRow - HiddenBefore(realRow);
}

bool THiddenRowRecords::IsHidden(int realRow) const {
    const auto at = std::lower_bound(FRows.begin(), FRows.end(), realRow, IdxBefore);
    return at != FRows.end() && at->Idx == realRow;
}

void THiddenRowRecords::Add(std::vector<THiddenRow> rows) {
    const auto byIdx = [](const THiddenRow& a, const THiddenRow& b) { return a.Idx < b.Idx; };
    if (!std::is_sorted(rows.begin(), rows.end(), byIdx)) std::sort(rows.begin(), rows.end(), byIdx);
    if (rows.empty()) return;
    // Rows hidden together mostly fall between the same two records.
    const auto from = std::lower_bound(FRows.begin(), FRows.end(), rows.front().Idx, IdxBefore);
    const auto to = std::lower_bound(from, FRows.end(), rows.back().Idx, IdxBefore);
    if (from == to) {
        FRows.insert(from, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        return;
    }
    std::vector<THiddenRow> merged;
    merged.reserve(FRows.size() + rows.size());
    std::merge(std::make_move_iterator(FRows.begin()), std::make_move_iterator(FRows.end()),
               std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()), std::back_inserter(merged),
               byIdx);
    FRows = std::move(merged);
}

std::vector<THiddenRow> THiddenRowRecords::Take(int firstReal, int lastReal) {
    const auto from = std::lower_bound(FRows.begin(), FRows.end(), firstReal, IdxBefore);
    const auto to = std::lower_bound(from, FRows.end(), lastReal + 1, IdxBefore);
    std::vector<THiddenRow> taken(std::make_move_iterator(from), std::make_move_iterator(to));
    FRows.erase(from, to);
    return taken;
}

std::vector<THiddenRow> THiddenRowRecords::TakeAll() {
    std::vector<THiddenRow> taken = std::move(FRows);
    FRows.clear();
    return taken;
}

// The display row each hidden row stands before is its real number less
// the hidden rows above it: Idx - its place in the records.

void THiddenRowRecords::RowsInserted(int displayRow, int count) {
    if (FRows.empty() || count <= 0) return;
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Idx - int(i) > displayRow) FRows[i].Idx += count;
}

void THiddenRowRecords::RowsRemoved(int displayRow, int count) {
    if (FRows.empty() || count <= 0) return;
    for (size_t i = 0; i < FRows.size(); ++i) {
        const int place = FRows[i].Idx - int(i);
        if (place > displayRow) FRows[i].Idx -= std::min(place, displayRow + count) - displayRow;
    }
}

void THiddenRowRecords::ForEach(const std::function<void(THiddenRow&)>& visit) {
    for (THiddenRow& item : FRows) visit(item);
}

void THiddenRowRecords::ForEach(const std::function<void(const THiddenRow&)>& visit) const {
    for (const THiddenRow& item : FRows) visit(item);
}

}  // namespace cb::grid
