#pragma once
// Merged ranges through column operations, worked out one row at a time.
// In any row, the cells of one range are the cells whose property objects
// name the same base column, so every row (a shown one, or one kept out of
// view) is brought up to date on its own, without the rows above it. A
// range loses the columns removed from it and takes the columns inserted
// inside it; what is left of a range of one row and one column is a plain
// cell.
namespace cb::grid {

class TBaseGrid;
class TGridRow;

// Erases columns first .. first + count - 1 of the row (cells it does not
// hold are nothing to erase).
void RemoveRowColumns(TGridRow& row, int first, int count);
// Inserts count empty cells at col; where a range lies across col, the new
// cells join it (property objects made for the grid at row rowIndex).
void InsertRowColumns(TBaseGrid* grid, TGridRow& row, int rowIndex, int col, int count);
// Whether a range over more than one column has a cell of the row in
// columns lo .. hi (a move of those columns would tear it).
bool RowMergedAcross(const TGridRow& row, int lo, int hi);

}  // namespace cb::grid
