#include "grid/rows/MergedColumns.h"

#include "grid/CellProperties.h"
#include "grid/CellStore.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace cb::grid {

namespace {

// The property object of a cell in a range, else nullptr (a cell merged
// alone is a plain cell).
TCellProperties* RangeProps(const TGridRow& row, int col) {
    const TGridCell* cell = row.Cell(col);
    TCellProperties* p = cell ? cell->Props() : nullptr;
    if (!p || p->CellSpanX == -1 || p->CellSpanY == -1) return nullptr;
    if (p->IsBaseCell && p->CellSpanX == 0 && p->CellSpanY == 0) return nullptr;
    return p;
}

int BaseColumn(const TCellProperties& p, int col) {
    return p.IsBaseCell ? col : col - p.CellSpanX;
}

// The row's cells of each range, by base column (left to right).
std::map<int, std::vector<int>> Runs(const TGridRow& row) {
    std::map<int, std::vector<int>> runs;
    for (int c = 0; c < row.Size(); ++c)
        if (const TCellProperties* p = RangeProps(row, c)) runs[BaseColumn(*p, c)].push_back(c);
    return runs;
}

}  // namespace

void RemoveRowColumns(TGridRow& row, int first, int count) {
    if (count <= 0 || first >= row.Size()) return;
    const int end = first + count;
    for (const auto& [base, cells] : Runs(row)) {
        std::vector<int> kept;
        for (int c : cells)
            if (c < first || c >= end) kept.push_back(c);
        if (kept.size() == cells.size() || kept.empty()) continue;
        // Its first cell in the row stands in its base column: the base
        // itself in the range's top row, where it tells the range's height.
        const TCellProperties& front = *RangeProps(row, cells.front());
        const bool top = front.IsBaseCell;
        const int height = top ? front.CellSpanY : 0;
        const int down = top ? 0 : front.CellSpanY;
        const auto moved = [&](int c) { return c < first ? c : c - count; };
        const int left = moved(kept.front()), width = int(kept.size());
        for (int c : kept) {
            TCellProperties& p = *RangeProps(row, c);
            const int at = moved(c);
            p.IsBaseCell = top && at == left;
            if (p.IsBaseCell) {
                p.CellSpanX = width - 1;
                p.CellSpanY = height;
                if (width == 1 && height == 0) p.CellSpanX = p.CellSpanY = -1;
            } else {
                p.CellSpanX = at - left;
                p.CellSpanY = down;
            }
        }
    }
    row.Erase(first, count);
}

void InsertRowColumns(TBaseGrid* grid, TGridRow& row, int rowIndex, int col, int count) {
    if (count <= 0 || col >= row.Size()) return;
    // The ranges across col: their base, the offset down of this row.
    std::vector<std::pair<int, int>> across;
    for (const auto& [base, cells] : Runs(row))
        if (cells.front() < col && col <= cells.back()) {
            const TCellProperties& front = *RangeProps(row, cells.front());
            across.push_back({base, front.IsBaseCell ? 0 : front.CellSpanY});
            for (int c : cells)
                if (c >= col) RangeProps(row, c)->CellSpanX += count;
            if (front.IsBaseCell) RangeProps(row, cells.front())->CellSpanX += count;
        }
    row.InsertEmpty(col, count);
    for (const auto& [base, down] : across)
        for (int c = col; c < col + count; ++c) {
            auto p = std::make_unique<TCellProperties>(grid, c, rowIndex);
            p->IsBaseCell = false;
            p->CellSpanX = c - base;
            p->CellSpanY = down;
            row.Make(c, 0).SetProps(std::move(p));
        }
}

bool RowMergedAcross(const TGridRow& row, int lo, int hi) {
    for (int c = std::max(lo, 0); c <= hi && c < row.Size(); ++c)
        if (const TCellProperties* p = RangeProps(row, c))
            if (p->CellSpanX > 0) return true;
    return false;
}

}  // namespace cb::grid
