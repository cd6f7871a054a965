#pragma once
// Sorting a grid's normal rows (FixedRows up to the footer rows) by one
// column, by the columns of its sort index list, or within the groups
// under its node rows. The order is found first, comparing the rows where
// they stand; the rows are then moved by exchanging them (so objects,
// heights and marks travel with their rows). A comparison that fails
// leaves the grid as it was. Equal rows keep their order.
#include "grid/util/GridTypes.h"

namespace cb::grid {

class TExtStringGrid;

// The sorts the grid's SortByColumn, SortByIndex and SortNodeGroups carry
// out. Each asks the grid's OnGetFormat per column and its OnCustomCompare
// and OnRawCompare per comparison, whoever starts the sort.

// By SortSettings.Column in SortSettings.Direction (SortIndexes emptied).
void SortByColumn(TExtStringGrid& grid);
// By SortIndexes; EExtGridError "No indexes specified for indexed sort"
// when it is empty.
void SortByIndex(TExtStringGrid& grid);
// The rows under each node row, by SortSettings.Column; the footer rows
// stay out.
void SortNodeGroups(TExtStringGrid& grid);

}  // namespace cb::grid
