#pragma once
// TGridSelection: the grid's disjunct selections: the marks (TSelectionMarks, which keeps them in step with rows and
// columns moving in storage) and the operations the grid publishes on
// them. It checks the indexes it is given against the grid and repaints
// what changed; the grid's selection members forward here.
#include "grid/selection/SelectionMarks.h"
#include "grid/util/GridTypes.h"

#include <vector>

namespace cb::grid {

class TExtStringGrid;

class TGridSelection : public TSelectionMarks {
public:
    explicit TGridSelection(TExtStringGrid& grid) : FGrid(grid) {}

    // Marked rows and columns; an index outside the grid raises EExtGridError.
    bool IsRowSelected(int row);
    bool IsColumnSelected(int col);
    void SetRowSelected(int row, bool marked);
    void SetColumnSelected(int col, bool marked);
    void ClearRowSelection();
    void ClearColumnSelection();
    // The rows (columns) of the range selection marked; all: the others
    // unmarked too.
    void SelectionToRows(bool all);
    void SelectionToColumns(bool all);
    void SelectColumnRange(int firstCol, int count);

    // Marked cells.
    void SetCellSelected(int col, int row, bool selected);
    void ClearCellSelection();
    // The marked cells, row by row.
    std::vector<TGridCoord> SelectedCells() const { return Cells().Items(); }

    bool IsCellSelected(int col, int row) const;
    // The range selection put aside (HideSelection) and back.
    void HideSelection();
    void RestoreSelection();
    // Rows came into the grid: a selection put aside because no normal row
    // was left comes back once one is there.
    void RowsCameIn();

private:
    TExtStringGrid& FGrid;  // owner
};

}  // namespace cb::grid
