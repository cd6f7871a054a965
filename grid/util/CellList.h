#pragma once
// A set of cells held row by row (the disjunct cell selection): a dragged
// range may add a million cells and every painted cell asks. Rows that come
// in or go out (inserted, removed, hidden, shown) move the cells below them
// at the cost of their own rows and a block of the row list, however many
// cells the list holds (the rows are held in blocks); column changes and
// remaps pass over every cell.
#include "grid/util/BlockVector.h"
#include "grid/util/GridTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace cb::grid {

class TCellList {
public:
    bool Contains(TGridCoord cell) const;
    // False when the cell was already listed (Add) or not listed (Remove).
    bool Add(TGridCoord cell);
    bool Remove(TGridCoord cell);
    void Clear();
    bool Empty() const { return FCount == 0; }
    size_t Size() const { return FCount; }
    // The cells row by row, each row's columns ascending.
    std::vector<TGridCoord> Items() const;

    // Rows came in at the places named (ascending, in the new numbering), or
    // the rows named (ascending) went with their cells: the cells below move.
    // A few runs cost their rows and a block; many runs, one pass.
    void RowsPutIn(const std::vector<int>& places);
    void RowsErased(const std::vector<int>& rows);
    // Rows changed places (moves sorted by From, a permutation of the rows
    // they name): their cells from column firstCol on go along.
    void RowsMoved(const std::vector<TIndexMove>& moves, int firstCol);
    // Rows took new places: map holds the new index of each old row (-1: the
    // row went; rows past the map stay).
    void RemapRows(const std::vector<int>& map);
    // Each cell's column is handed to update, which may move it and returns
    // false to drop the cell.
    void UpdateCols(const std::function<bool(int&)>& update);

private:
    // The columns marked in a row, ascending.
    using TColumns = std::vector<int>;
    TColumns* RowCells(int row);
    const TColumns* RowCells(int row) const;
    // The row's columns, made when it has none.
    TColumns& MakeRow(int row);
    // Frees the row's columns (the row keeps its place).
    void DropRow(int row);

    // Per row, up to the last row with a cell: 0 for none, else 1 + the
    // index of its columns in FSlots.
    TBlockVector<std::uint32_t> FRows;
    std::vector<TColumns> FSlots;
    std::vector<std::uint32_t> FFree;  // slots no row holds
    size_t FCount = 0;
};

}  // namespace cb::grid
