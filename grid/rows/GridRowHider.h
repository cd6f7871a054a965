#pragma once
// TGridRowHider: the grid's rows taken out of view. A hidden row leaves the
// row storage for a record (HiddenRowRecords.h) that keeps its cells and height
// until it comes back; display rows are the grid's rows, real rows count
// the hidden ones too. Hiding or showing k rows one under the other costs
// O(k) and a block of the row storage (TGridRows), whatever the grid's
// size; a change of many scattered rows (a filter) costs one pass over the
// rows.
//
// Owned by the grid's private data; it works on the grid's row storage and
// selection marks (a friend of the grid for that).
#include "grid/rows/HiddenRowRecords.h"

#include <vector>

namespace cb::grid {

class TExtStringGrid;

class TGridRowHider {
public:
    explicit TGridRowHider(TExtStringGrid& grid) : FGrid(grid) {}

    // The records of the rows out of view.
    THiddenRowRecords& Rows() { return FRows; }
    const THiddenRowRecords& Rows() const { return FRows; }

    // Takes the shown rows among first .. last (real rows) out of view;
    // nothing when first is already hidden.
    void Hide(int firstReal, int lastReal);
    // Brings hidden rows first .. last back; nothing unless first is hidden.
    void Unhide(int firstReal, int lastReal);
    void UnhideAll();
    // Takes display rows out of storage into records (real numbers given,
    // ascending), with the steps of a row removal but no objects freed.
    void TakeOut(const std::vector<int>& displayRows, const std::vector<int>& realRows);

private:
    // Hidden rows back into storage, each at its real number less the rows
    // still hidden above it.
    void PutBack(std::vector<THiddenRow> back);

    TExtStringGrid& FGrid;  // owner
    THiddenRowRecords FRows;
};

}  // namespace cb::grid
