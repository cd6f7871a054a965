// THiddenRowRecords: records of rows out of view and their numbering.
#include "grid/rows/HiddenRowRecords.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

namespace cb::grid {

std::size_t THiddenRowRecords::LowerBound(std::int64_t realRow) const {
    return FRows.PartitionPoint([&](const THiddenRow& item, std::size_t) { return item.Idx < realRow; });
}

std::vector<int> THiddenRowRecords::Sorted() const {
    std::vector<int> rows;
    rows.reserve(FRows.size());
    FRows.ForEach([&](const THiddenRow& item, std::size_t) { rows.push_back(item.Idx); });
    return rows;
}

int THiddenRowRecords::HiddenBefore(int realRow) const {
    return int(LowerBound(realRow));
}

int THiddenRowRecords::DisplayToReal(int displayRow) const {
    // The real row is displayRow plus the hidden rows before it: the first
    // record j whose row lies beyond displayRow + j tells how many those are
    // (Idx - j never falls from one record to the next).
    const std::size_t before =
        FRows.PartitionPoint([&](const THiddenRow& item, std::size_t j) { return item.Idx - int(j) <= displayRow; });
    return int(std::min<std::int64_t>(std::int64_t(displayRow) + std::int64_t(before), INT_MAX));
}

int THiddenRowRecords::RealToDisplay(int realRow) const {
    return realRow - HiddenBefore(realRow);
}

bool THiddenRowRecords::IsHidden(int realRow) const {
    const std::size_t at = LowerBound(realRow);
    return at < FRows.size() && FRows[at].Idx == realRow;
}

void THiddenRowRecords::Add(std::vector<THiddenRow> rows) {
    const auto byIdx = [](const THiddenRow& a, const THiddenRow& b) { return a.Idx < b.Idx; };
    if (!std::is_sorted(rows.begin(), rows.end(), byIdx)) std::sort(rows.begin(), rows.end(), byIdx);
    if (rows.empty()) return;
    // Rows hidden together fall between a few records (a fold, also one
    // around folds made before): one insertion per gap, each costing its
    // rows and a block. Rows scattered among many records (a filter over
    // rows already hidden) are merged in one pass.
    struct TGap {
        std::size_t At;     // place among the records
        std::size_t First;  // the first of the rows that go there
    };
    std::vector<TGap> gaps;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t at = LowerBound(rows[i].Idx);
        if (gaps.empty() || gaps.back().At != at) gaps.push_back({at, i});
    }
    const std::size_t count = FRows.size();
    const std::size_t perGap =
        TBlockVector<THiddenRow>::kBlockItems + count / TBlockVector<THiddenRow>::kBlockItems + 1;
    if (gaps.size() * perGap <= count + rows.size()) {
        // From the last gap up, so that the places above stay.
        for (std::size_t g = gaps.size(); g-- > 0;) {
            const std::size_t last = g + 1 < gaps.size() ? gaps[g + 1].First : rows.size();
            FRows.Insert(gaps[g].At, std::make_move_iterator(rows.begin() + std::ptrdiff_t(gaps[g].First)),
                         std::make_move_iterator(rows.begin() + std::ptrdiff_t(last)));
        }
        return;
    }
    std::vector<THiddenRow> old = FRows.Take(0, FRows.size());
    std::vector<THiddenRow> merged;
    merged.reserve(old.size() + rows.size());
    std::merge(std::make_move_iterator(old.begin()), std::make_move_iterator(old.end()),
               std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()), std::back_inserter(merged),
               byIdx);
    FRows.Insert(0, std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
}

std::vector<THiddenRow> THiddenRowRecords::Take(int firstReal, int lastReal) {
    const std::size_t from = LowerBound(firstReal);
    const std::size_t to = std::max(from, LowerBound(std::int64_t(lastReal) + 1));
    return FRows.Take(from, to - from);
}

std::vector<THiddenRow> THiddenRowRecords::TakeAll() {
    return FRows.Take(0, FRows.size());
}

// The display row each hidden row stands before is its real number less
// the hidden rows above it: Idx - its place in the records.

void THiddenRowRecords::RowsInserted(int displayRow, int count) {
    if (FRows.empty() || count <= 0) return;
    FRows.ForEach([&](THiddenRow& item, std::size_t i) {
        if (item.Idx - int(i) > displayRow) item.Idx += count;
    });
}

void THiddenRowRecords::RowsRemoved(int displayRow, int count) {
    if (FRows.empty() || count <= 0) return;
    FRows.ForEach([&](THiddenRow& item, std::size_t i) {
        const int place = item.Idx - int(i);
        if (place > displayRow) item.Idx -= std::min(place, displayRow + count) - displayRow;
    });
}

void THiddenRowRecords::ForEach(const std::function<void(THiddenRow&)>& visit) {
    FRows.ForEach([&](THiddenRow& item, std::size_t) { visit(item); });
}

void THiddenRowRecords::ForEach(const std::function<void(const THiddenRow&)>& visit) const {
    FRows.ForEach([&](const THiddenRow& item, std::size_t) { visit(item); });
}

}  // namespace cb::grid
