/*
 * Holds the disjunct cell set as one ascending column vector per row. FRows maps each row to a
 * 1-based slot in FSlots, with 0 for a row without cells. Slots emptied by DropRow wait in FFree
 * until MakeRow reuses them, so FSlots shrinks only on Clear. FCount is the total cell count and
 * lets every row-shifting call return at once when the set is empty.
 */
#include "grid/util/CellList.h"

#include <algorithm>

namespace cb::grid {

// Null for a negative row, a row past FRows or a row whose slot is 0.
TCellList::TColumns* TCellList::RowCells(int row) {
    if (row < 0 || size_t(row) >= FRows.size()) return nullptr;
    const std::uint32_t slot = FRows[size_t(row)];
    return slot ? &FSlots[slot - 1] : nullptr;
}

const TCellList::TColumns* TCellList::RowCells(int row) const {
    if (row < 0 || size_t(row) >= FRows.size()) return nullptr;
    const std::uint32_t slot = FRows[size_t(row)];
    return slot ? &FSlots[slot - 1] : nullptr;
}

// Pads FRows with cell-less rows up to row; a freed slot is reused before FSlots grows.
TCellList::TColumns& TCellList::MakeRow(int row) {
    if (FRows.size() <= size_t(row)) FRows.resize(size_t(row) + 1, 0);
    std::uint32_t& slot = FRows[size_t(row)];
    if (!slot) {
        if (FFree.empty()) {
            FSlots.emplace_back();
            slot = std::uint32_t(FSlots.size());
        } else {
            slot = FFree.back() + 1;
            FFree.pop_back();
        }
    }
    return FSlots[slot - 1];
}

// The row must lie inside FRows: each caller either checks the bound or has just found the row's
// columns.
void TCellList::DropRow(int row) {
    std::uint32_t& slot = FRows[size_t(row)];
    if (!slot) return;
    FCount -= FSlots[slot - 1].size();
    FSlots[slot - 1].clear();
    FFree.push_back(slot - 1);
    slot = 0;
}

bool TCellList::Contains(TGridCoord cell) const {
    const TColumns* cols = RowCells(cell.Y);
    return cols && std::binary_search(cols->begin(), cols->end(), cell.X);
}

bool TCellList::Add(TGridCoord cell) {
    if (cell.Y < 0) return false;
    TColumns& cols = MakeRow(cell.Y);
    const auto at = std::lower_bound(cols.begin(), cols.end(), cell.X);
    if (at != cols.end() && *at == cell.X) return false;
    cols.insert(at, cell.X);
    ++FCount;
    return true;
}

bool TCellList::Remove(TGridCoord cell) {
    TColumns* cols = RowCells(cell.Y);
    if (!cols) return false;
    const auto at = std::lower_bound(cols->begin(), cols->end(), cell.X);
    if (at == cols->end() || *at != cell.X) return false;
    cols->erase(at);
    --FCount;
    if (cols->empty()) DropRow(cell.Y);
    return true;
}

void TCellList::Clear() {
    FRows.clear();
    FSlots.clear();
    FFree.clear();
    FCount = 0;
}

std::vector<TGridCoord> TCellList::Items() const {
    std::vector<TGridCoord> items;
    items.reserve(FCount);
    FRows.ForEach([&](std::uint32_t slot, std::size_t row) {
        if (slot)
            for (int c : FSlots[slot - 1]) items.push_back({c, int(row)});
    });
    return items;
}

void TCellList::RowsPutIn(const std::vector<int>& places) {
    // With no cells nothing moves, so FRows is left as it is.
    if (FCount) FRows.InsertEach(places, 0);
}

void TCellList::RowsErased(const std::vector<int>& rows) {
    if (!FCount) return;
    // Each erased row's slot is freed before EraseEach drops its entry, else the slot would stay
    // held with no row pointing at it; the rows are ascending, so the first one past FRows ends
    // the loop.
    for (int r : rows) {
        if (r < 0) continue;
        if (size_t(r) >= FRows.size()) break;
        DropRow(r);
    }
    FRows.EraseEach(rows);
}

void TCellList::RowsMoved(const std::vector<TIndexMove>& moves, int firstCol) {
    if (!FCount) return;
    // The cells that go along, taken out of every moving row first.
    std::vector<std::pair<int, TColumns>> moving;
    for (const TIndexMove& m : moves) {
        TColumns* cols = RowCells(m.From);
        if (!cols) continue;
        // Columns before firstCol stay in the old row.
        const auto from = std::lower_bound(cols->begin(), cols->end(), firstCol);
        if (from == cols->end()) continue;
        moving.push_back({m.To, TColumns(from, cols->end())});
        FCount -= size_t(cols->end() - from);
        cols->erase(from, cols->end());
        if (cols->empty()) DropRow(m.From);
    }
    // Cells are put back only after every moving row was emptied, so a row that both sends and
    // receives keeps only what arrives: with firstCol 1, row 3 {0,2} and row 5 {4} swapped give
    // row 3 {0,4} and row 5 {2}.
    for (const auto& [to, cols] : moving)
        for (int c : cols) Add({c, to});
}

void TCellList::RemapRows(const std::vector<int>& map) {
    if (!FCount) return;
    std::vector<TGridCoord> items = Items();
    Clear();
    for (TGridCoord c : items) {
        // Rows past the map keep their index; any negative entry drops the cell, and Add merges
        // cells mapped onto one place.
        if (c.Y < int(map.size())) {
            if (map[size_t(c.Y)] < 0) continue;
            c.Y = map[size_t(c.Y)];
        }
        Add(c);
    }
}

void TCellList::UpdateCols(const std::function<bool(int&)>& update) {
    if (!FCount) return;
    FCount = 0;
    std::vector<int> emptied;
    FRows.ForEach([&](std::uint32_t slot, std::size_t row) {
        if (!slot) return;
        TColumns& cols = FSlots[slot - 1];
        TColumns kept;
        for (int c : cols)
            if (update(c)) kept.push_back(c);
        // update may move columns out of order or onto each other, so each row is sorted and
        // deduplicated again.
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        cols = std::move(kept);
        FCount += cols.size();
        if (cols.empty()) emptied.push_back(int(row));
    });
    // Emptied rows are dropped after the walk so FRows is not changed while ForEach runs; their
    // size is already 0, so FCount stays right.
    for (int r : emptied) DropRow(r);
}

}  // namespace cb::grid
