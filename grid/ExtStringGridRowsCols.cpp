// TExtStringGrid: clearing, inserting, removing, cutting and exchanging rows
// and columns, keeping cell objects and selection marks with their cells.
#include "grid/ExtStringGridPrivate.h"
#include "grid/rows/MergedColumns.h"
#include "grid/util/GridLimits.h"
#include "platform/rtl/Event.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <set>
#include <type_traits>
#include <utility>

namespace cb::grid {

namespace {

// The merged ranges over more than one row with a cell in the row, each
// once, as the rectangle it covers; only those that start above the row
// when aboveOnly.
std::vector<TGridRect> RangesThroughRow(const TExtStringGrid& grid, int row, bool aboveOnly) {
    std::vector<TGridRect> ranges;
    if (row < 0 || row >= grid.RowCount()) return ranges;
    for (int c = 0; c < grid.ColCount(); ++c) {
        if (!grid.IsInMergedRange(c, row)) continue;
        const TGridCoord base = grid.FindBaseCell(c, row);
        const TGridCoord span = grid.GetMergedSpan(c, row);
        if (aboveOnly && base.Y >= row) continue;
        const TGridRect r{base.X, base.Y, base.X + span.X, base.Y + span.Y};
        if (std::find(ranges.begin(), ranges.end(), r) == ranges.end()) ranges.push_back(r);
        c = r.Right;
    }
    return ranges;
}

// The ranges that reach past rows first .. last: those crossing its first
// or its last row.
std::vector<TGridRect> RangesReachingPast(const TExtStringGrid& grid, int first, int last) {
    std::vector<TGridRect> ranges = RangesThroughRow(grid, first, false);
    for (const TGridRect& r : RangesThroughRow(grid, last, false))
        if (std::find(ranges.begin(), ranges.end(), r) == ranges.end()) ranges.push_back(r);
    std::erase_if(ranges, [&](const TGridRect& r) { return r.Top >= first && r.Bottom <= last; });
    return ranges;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows and columns

void TExtStringGrid::CellsChanged(const TGridRect& cells) {
    // The handler may free the grid.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    if (OnCellsChanged) cb::rtl::CallOut(OnCellsChanged, this, cells);
    if (alive) AllCellsChanged();
}

void TExtStringGrid::ClearRect(int c1, int r1, int c2, int r2) {
    BeforeStorageChange();
    // The block is held to the grid's cells; only the cells rows hold are
    // walked (a cell never written is empty already).
    c1 = std::max(c1, 0);
    r1 = std::max(r1, 0);
    c2 = std::min(c2, ColCount() - 1 + HiddenColumnCount());
    r2 = std::min(r2, RowCount() - 1);
    if (c1 > c2 || r1 > r2) return;
    // A range reaching out of the block is split: its cells outside keep
    // their texts.
    if (!Destroying() && !KeepCellObjects) SplitRangesInto({c1, r1, c2, r2}, true);
    bool freed = false;
    for (int row = r1; row <= r2; ++row)
        for (int d = c1, end = std::min(c2, RowStore()[size_t(row)].Size() - 1); d <= end; ++d) {
            int k = RealColIndex(d);
            if (CellHasProperties(k, row) && !KeepCellObjects) {
                ReplaceCellObject(k, row, nullptr);
                freed = true;
            }
            if (!Destroying() && !RawCellView(k, row).empty()) {
                SetCellText(k, row, std::string());
                if (k != d) InvalidateCellArea(d, row);
            }
        }
    if (Destroying()) return;
    // A control whose cell was cleared no longer shows.
    if (freed) PlaceCellControls();
    CellsChanged({c1, r1, c2, r2});
}

namespace {
// The last index of a run of count from first, held to an int.
int RunLast(int first, int count) {
    return int(std::min<std::int64_t>(std::int64_t(first) + count - 1, INT_MAX));
}
}  // namespace

void TExtStringGrid::ClearRowRange(int row, int count) {
    if (RowCount() > 0 && ColCount() > 0 && count > 0)
        ClearRect(0, row, ColCount() - 1 + HiddenColumnCount(), RunLast(row, count));
}

void TExtStringGrid::ClearColumnRange(int col, int count) {
    if (RowCount() > 0 && ColCount() > 0 && count > 0) ClearRect(col, 0, RunLast(col, count), RowCount() - 1);
}

void TExtStringGrid::ClearAllCells() {
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    if (RowCount() > 0 && ColCount() > 0) ClearRect(0, 0, ColCount() - 1 + HiddenColumnCount(), RowCount() - 1);
    // A handler of the change may have freed the grid.
    if (!alive) return;
    // Hidden rows too: they come back empty.
    FD->RowHider.Rows().ForEach([this](THiddenRow& item) {
        for (TCell& cell : item.Items) {
            cell.ClearText();
            if (!KeepCellObjects) cell.SetProps(nullptr);
        }
    });
    // What was typed to find a row no longer has rows to find.
    FD->Input.LookupText.clear();
}

void TExtStringGrid::RemoveRows(int row, int count) {
    BeforeStorageChange();
    if (count <= 0 || row < 0 || row >= RowCount()) return;
    count = std::min(count, RowCount() - row);
    // A grid keeps one row: removing them all leaves it empty.
    const bool keepOne = count == RowCount();
    const int removeCount = keepOne ? count - 1 : count;
    // Merged ranges lose the rows that go; the rows left stay one range.
    const std::vector<TGridRect> ranges =
        keepOne ? std::vector<TGridRect>() : RangesReachingPast(*this, row, row + count - 1);
    FreeCellObjects(0, row, ColCount() - 1, row + count - 1);

    SuspendRepaint();
    int oldTop = TopRow();
    int oldRow = Row();
    auto& rows = RowStore();
    auto& heights = RowHeightStore();
    rows.Erase(size_t(row), size_t(removeCount));
    heights.Erase(size_t(row), size_t(removeCount));
    if (keepOne)
        for (auto& c : rows[0]) c.ClearText();
    // The marks follow their rows (the row left of a grid emptied has none),
    // and rows out of view keep their place.
    FD->Selection.RowsRemoved(row, keepOne ? count : removeCount);
    FD->RowHider.Rows().RowsRemoved(row, removeCount);
    RowsRemoved(oldRow, oldTop);
    for (const TGridRect& r : ranges) {
        const int gone = std::min(r.Bottom, row + removeCount - 1) - std::max(r.Top, row) + 1;
        MarkRange(r.Left, std::min(r.Top, row), r.Right - r.Left + 1, r.Bottom - r.Top + 1 - gone);
    }
    ResumeRepaint();
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    CellsChanged({0, row, ColCount() - 1, row + count});
    // A handler of the change may have freed the grid.
    if (alive && TopRow() >= RowCount() - 1) SetTopRow(RowCount() - 1);
}

void TExtStringGrid::RowsRemoved(int oldRow, int oldTop) {
    StorageMoved();
    SetDisplayTextRowLimit(RowCount());
    const int lastNormal = RowCount() - FD->FFixedFooters - 1;
    if (oldRow < RowCount() - FD->FFixedFooters && oldRow >= FixedRows()) {
        SetSelection({Col(), oldRow, Col(), oldRow});
        SetTopRow(oldTop);
    } else if (lastNormal >= FixedRows()) {
        SetSelection({Col(), lastNormal, Col(), lastNormal});
    } else {
        HideSelection();
    }
}

void TExtStringGrid::InsertRows(int row, int count) {
    BeforeStorageChange();
    // The grid grows up to the most rows it holds.
    count = std::min(count, kMaxGridRows - RowCount());
    if (count <= 0) return;
    row = std::clamp(row, 0, RowCount());
    // Rows inserted inside a merged range belong to it.
    const std::vector<TGridRect> ranges = RangesThroughRow(*this, row, true);
    auto& rows = RowStore();
    auto& heights = RowHeightStore();
    // New rows hold no cells until one is written.
    rows.Insert(size_t(row), size_t(count));
    heights.Insert(size_t(row), size_t(count), DefaultRowHeight());
    FD->Selection.RowsInserted(row, count);
    FD->RowHider.Rows().RowsInserted(row, count);
    StorageMoved();
    for (const TGridRect& r : ranges) MarkRange(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1 + count);
    SetDisplayTextRowLimit(RowCount());
    FD->Selection.RowsCameIn();
    UpdateScrollBars();
    InvalidateGrid();
}

void TExtStringGrid::RemoveCols(int col, int count) {
    BeforeStorageChange();
    if (count <= 0 || col < 0 || col >= ColCount()) return;
    count = std::min(count, ColCount() - col);
    // A grid keeps one column: removing them all leaves it empty.
    const bool keepOne = count == ColCount();
    const int removeCount = keepOne ? count - 1 : count;
    // Every row loses the columns' cells with their objects, the rows out of
    // view too; merged ranges keep the columns left.
    const auto remove = [&](TGridRow& row) {
        RemoveRowColumns(row, col, removeCount);
        if (keepOne)
            if (TGridCell* cell = row.Cell(0)) *cell = TGridCell();
    };
    for (auto& r : RowStore()) remove(r);
    VisitRowsOutOfView([&](TGridRow& r, int) { remove(r); });
    auto& widths = ColWidthStore();
    widths.Erase(size_t(col), size_t(removeCount));
    FD->Selection.ColsRemoved(col, keepOne ? count : removeCount);
    StorageMoved();
    SizeChanged(ColCount(), RowCount());
    CellsChanged({col, 0, col + count, RowCount() - 1});
}

void TExtStringGrid::InsertCols(int col, int count) {
    BeforeStorageChange();
    count = std::min(count, kMaxGridCols - ColCount());
    if (count <= 0) return;
    col = std::clamp(col, 0, ColCount());
    // Ranges across col take the new columns, in the rows out of view too.
    int index = 0;
    for (auto& r : RowStore()) InsertRowColumns(this, r, index++, col, count);
    VisitRowsOutOfView([&](TGridRow& r, int real) { InsertRowColumns(this, r, real, col, count); });
    auto& widths = ColWidthStore();
    widths.Insert(size_t(col), size_t(count), DefaultColWidth());
    FD->Selection.ColsInserted(col, count);
    StorageMoved();
    SizeChanged(ColCount(), RowCount());
}

// Cuts count rows at row: their content goes and the rows below move up. The
// current and top row stay where they were while the current row exists.
// (Moving the rows below up before deleting as well would take twice the
// rows' content away.)
void TExtStringGrid::CutRows(int row, int count) {
    BeforeStorageChange();
    if (count <= 0 || row < 0 || row >= RowCount()) return;
    const int oldRow = Row();
    const int oldTop = TopRow();
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    RemoveRows(row, count);
    if (!alive) return;
    if (oldRow < RowCount()) {
        SetSelection({Col(), oldRow, Col(), oldRow});
        SetTopRow(oldTop);
    } else if (FixedRows() < RowCount()) {
        SetSelection({Col(), FixedRows(), Col(), FixedRows()});
        SetTopRow(FixedRows());
    }
}

void TExtStringGrid::RemoveSelectedRows() {
    SuspendRepaint();
    if (!MouseActions.DisjunctRowSelect) SelectionToRows(true);
    int row = FixedRows();
    // A handler of a removal's change may free the grid.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    while (row < RowCount() - FD->FFixedFooters && RowCount() > 1) {
        if (IsRowSelected(row)) {
            RemoveRows(row, 1);
            if (!alive) return;
        } else {
            ++row;
        }
    }
    ResumeRepaint();
}

// The footer rows stay last: the floating footer's and the fixed ones.
void TExtStringGrid::AppendRow() {
    const int footers = std::max(FixedFooters(), FloatingFooter.Visible() ? 1 : 0);
    InsertRows(std::max(0, RowCount() - footers), 1);
}

// ---------------------------------------------------------------------------
// Sorting and exchanging rows

namespace {

void SortBy(TExtStringGrid& grid, TGridSortKind kind) {
    TGridPart* data = grid.Part(TGridPartKind::Data);
    if (!data || !data->Sort(kind)) throw EExtGridError("Sorting is not available");
}

}  // namespace

void TExtStringGrid::SortByColumn() {
    BeforeStorageChange();
    SortBy(*this, TGridSortKind::ByColumn);
}

void TExtStringGrid::SortByIndex() {
    BeforeStorageChange();
    SortBy(*this, TGridSortKind::ByIndex);
}

void TExtStringGrid::SortNodeGroups() {
    BeforeStorageChange();
    SortBy(*this, TGridSortKind::NodeGroups);
}

void TExtStringGrid::ExchangeRows(int a, int b) {
    BeforeStorageChange();
    if (a == b || a < 0 || b < 0 || a >= RowCount() || b >= RowCount()) return;
    MoveRowsAsSorts({{std::min(a, b), std::max(a, b)}, {std::max(a, b), std::min(a, b)}}, 0);
    InvalidateRow(a);
    InvalidateRow(b);
}

void TExtStringGrid::PermuteRows(int lo, const std::vector<int>& order, int firstCol) {
    BeforeStorageChange();
    const int n = int(order.size());
    if (n < 2 || lo < 0 || std::int64_t(lo) + n > RowCount()) return;
    // Only a permutation of the block is taken. dest[j]: where the row at
    // lo + j goes.
    std::vector<int> dest(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const int from = order[size_t(i)];
        if (from < lo || from >= lo + n || dest[size_t(from - lo)] >= 0) return;
        dest[size_t(from - lo)] = lo + i;
    }
    std::vector<TIndexMove> moves;
    for (int j = 0; j < n; ++j)
        if (dest[size_t(j)] != lo + j) moves.push_back({lo + j, dest[size_t(j)]});
    MoveRowsAsSorts(moves, firstCol);
    InvalidateGrid();
}

void TExtStringGrid::MoveRowsAsSorts(const std::vector<TIndexMove>& moves, int firstCol) {
    if (moves.empty()) return;
    if (SortSettings.SingleColumn) {
        // Only the sort column's cells move.
        const int col = SortSettings.Column;
        if (col >= firstCol && col < ColCount()) ReorderRows(moves, col, col, false);
        return;
    }
    ReorderRows(moves, firstCol, ColCount() - 1, true);
    if (MouseActions.DisjunctRowSelect && Navigation.MoveRowOnSort) FD->Selection.RowsMoved(moves, firstCol);
    int& tracked = FD->SortTrackedRow;
    for (const TIndexMove& m : moves)
        if (m.From == tracked) {
            tracked = m.To;
            break;
        }
}

}  // namespace cb::grid
