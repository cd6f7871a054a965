// The grid's disjunct row, column and cell selections (the marks are kept
// by TSelectionMarks; this checks indexes and repaints).
#include "grid/selection/GridSelection.h"

#include "grid/ExtStringGridPrivate.h"
#include "grid/util/NumberUtils.h"

#include <algorithm>
#include <cstdint>

namespace cb::grid {

// A row inside the grid but past the end of the row mark list reads as unmarked. The list then
// grows to hold it, which is why this query is not const. Any row outside 0 .. RowCount - 1 throws
// before anything changes.
bool TGridSelection::IsRowSelected(int row) {
    if (row < 0 || row >= FGrid.RowCount()) throw EExtGridError("Invalid row accessed");
    GrowRowMarks(row);
    return RowMarked(row);
}

// Columns follow the same rule as rows: the mark list grows to hold col before it is read, and an
// index outside the grid throws first.
bool TGridSelection::IsColumnSelected(int col) {
    if (col < 0 || col >= FGrid.ColCount()) throw EExtGridError("Invalid column accessed");
    GrowColMarks(col);
    return ColMarked(col);
}

void TGridSelection::SetRowSelected(int row, bool marked) {
    if (row < 0 || row >= FGrid.RowCount()) throw EExtGridError("Invalid row accessed");
    // MarkRow returns true only when the stored mark differs from marked, so setting a row to the
    // mark it already has repaints nothing.
    if (MarkRow(row, marked)) FGrid.InvalidateRow(row);
}

void TGridSelection::SetColumnSelected(int col, bool marked) {
    if (col < 0 || col >= FGrid.ColCount()) throw EExtGridError("Invalid column accessed");
    if (MarkCol(col, marked)) FGrid.InvalidateCol(col);
}

void TGridSelection::ClearRowSelection() {
    // Only the rows that were marked are repainted, each as its mark is cleared.
    ClearRowMarks([this](int row) { FGrid.InvalidateRow(row); });
}

void TGridSelection::ClearColumnSelection() {
    ClearColMarks([this](int col) { FGrid.InvalidateCol(col); });
}

// Rows are visited from FixedRows on, so fixed rows keep their marks. Take Top 3, Bottom 5: with
// all false, rows 3, 4 and 5 are marked and the others keep their marks; with all true, every
// other normal row is also unmarked.
void TGridSelection::SelectionToRows(bool all) {
    TGridRect s = FGrid.Selection();
    for (int r = FGrid.FixedRows(); r < FGrid.RowCount(); ++r) {
        bool inside = r >= s.Top && r <= s.Bottom;
        if (all || inside) SetRowSelected(r, inside);
    }
}

void TGridSelection::SelectionToColumns(bool all) {
    TGridRect s = FGrid.Selection();
    for (int c = FGrid.FixedCols(); c < FGrid.ColCount(); ++c) {
        bool inside = c >= s.Left && c <= s.Right;
        if (all || inside) SetColumnSelected(c, inside);
    }
}

void TGridSelection::SelectColumnRange(int firstCol, int count) {
    // The run is held to the grid's columns (a run of none selects nothing).
    const int first = std::max(firstCol, 0);
    // The end is worked out in 64 bits so that firstCol + count cannot overflow, and a negative
    // count counts as none. For example, firstCol -2, count 5 and ColCount 10 give first 0 and end
    // 3, so columns 0 .. 2 are selected.
    const int end = int(std::min<std::int64_t>(std::int64_t(firstCol) + std::max(count, 0), FGrid.ColCount()));
    if (first >= end) return;
    // Without disjunct column selection the run becomes the range selection, from the first
    // non-fixed row to the last row.
    if (!FGrid.MouseActions.DisjunctColSelect) {
        FGrid.SetSelection({first, FGrid.FixedRows(), end - 1, FGrid.RowCount() - 1});
        return;
    }
    // Marks outside the run are left as they are; each column in the run is repainted only if its
    // mark changed.
    for (int c = first; c < end; ++c) SetColumnSelected(c, true);
}

void TGridSelection::SetCellSelected(int col, int row, bool selected) {
    // Only the grid's cells are marked.
    if (col < 0 || row < 0 || col >= FGrid.ColCount() || row >= FGrid.RowCount()) return;
    // The cell is repainted only when its mark actually changed.
    if (MarkCell(col, row, selected)) FGrid.InvalidateCellArea(col, row);
}

void TGridSelection::ClearCellSelection() {
    ClearCellMarks();
    // Cleared cells are not reported one by one, so the whole grid is repainted.
    FGrid.InvalidateGrid();
}

bool TGridSelection::IsCellSelected(int col, int row) const {
    // The row and column marks win over the range selection, with rows checked before columns. The
    // cell marks are not consulted here.
    if (col < FGrid.FixedCols() || row < FGrid.FixedRows()) return false;
    if (FGrid.MouseActions.DisjunctRowSelect) return RowMarked(row);
    if (FGrid.MouseActions.DisjunctColSelect) return ColMarked(col);
    return CellInGridRect(FGrid.Selection(), col, row);
}

void TGridSelection::HideSelection() {
    const TGridRect current = FGrid.Selection();
    // The current range is read before it is overwritten. The new range starts and ends at
    // (ColCount, RowCount), one past the last column and row, so no cell lies inside it.
    FGrid.SetSelection({FGrid.ColCount(), FGrid.RowCount(), FGrid.ColCount(), FGrid.RowCount()});
    Hide(current);
}

void TGridSelection::RestoreSelection() {
    Unhide();
    // The range put aside, held to the cells the grid has now (the current
    // cell never stands outside the grid).
    const TGridRect saved = Saved();
    // If the grid has no columns, lastCol is 0, so the bounds passed to clamp stay in order.
    const int lastCol = std::max(FGrid.ColCount() - 1, 0);
    const int lastNormal = FGrid.RowCount() - FGrid.FixedFooters() - 1;
    // lastRow is the last row before the footers when that row is a normal one, and otherwise the
    // grid's last row. For example, RowCount 10, 2 footers and 1 fixed row give 7; RowCount 3, 2
    // footers and 1 fixed row give 2.
    const int lastRow = std::max(lastNormal >= FGrid.FixedRows() ? lastNormal : FGrid.RowCount() - 1, 0);
    // The lower bound is at most the upper one, as std::clamp requires. With FixedCols 3 and
    // ColCount 2, both bounds are 1.
    const auto col = [&](int c) { return std::clamp(c, std::min(FGrid.FixedCols(), lastCol), lastCol); };
    const auto row = [&](int r) { return std::clamp(r, std::min(FGrid.FixedRows(), lastRow), lastRow); };
    FGrid.SetSelection({col(saved.Left), row(saved.Top), col(saved.Right), row(saved.Bottom)});
}

void TGridSelection::RowsCameIn() {
    // Put aside when the last normal row went: back once there is one.
    if (Hidden() && FGrid.RowCount() - FGrid.FixedFooters() > FGrid.FixedRows()) RestoreSelection();
}

// ---------------------------------------------------------------------------
// The grid's selection members

bool TExtStringGrid::IsRowSelected(int row) {
    return FD->Selection.IsRowSelected(row);
}
bool TExtStringGrid::IsColumnSelected(int col) {
    return FD->Selection.IsColumnSelected(col);
}
void TExtStringGrid::SetRowSelected(int row, bool marked) {
    FD->Selection.SetRowSelected(row, marked);
}
void TExtStringGrid::SetColumnSelected(int col, bool marked) {
    FD->Selection.SetColumnSelected(col, marked);
}
void TExtStringGrid::ClearRowSelection() {
    FD->Selection.ClearRowSelection();
}
void TExtStringGrid::ClearColumnSelection() {
    FD->Selection.ClearColumnSelection();
}
int TExtStringGrid::GetSelectedColumnCount() const {
    // The count comes from a scan of the whole column mark list.
    return FD->Selection.MarkedColCount();
}
void TExtStringGrid::SelectionToRows(bool all) {
    FD->Selection.SelectionToRows(all);
}
void TExtStringGrid::SelectionToColumns(bool all) {
    FD->Selection.SelectionToColumns(all);
}
void TExtStringGrid::SelectColumnRange(int firstCol, int count) {
    FD->Selection.SelectColumnRange(firstCol, count);
}
void TExtStringGrid::SetCellSelected(int col, int row, bool selected) {
    FD->Selection.SetCellSelected(col, row, selected);
}
bool TExtStringGrid::IsCellSelected(int col, int row) const {
    return FD->Selection.IsCellSelected(col, row);
}
void TExtStringGrid::HideSelection() {
    FD->Selection.HideSelection();
}
void TExtStringGrid::RestoreSelection() {
    FD->Selection.RestoreSelection();
}

}  // namespace cb::grid
