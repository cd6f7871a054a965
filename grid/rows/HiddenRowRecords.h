#pragma once
// THiddenRowRecords: the rows taken out of the grid's view, each a record of its
// real row number, its cells (texts and property objects) and its height,
// kept until it comes back. Display rows are the grid's rows; real rows
// count the hidden ones too. The records are kept in real order in blocks
// (TBlockVector), so that numbering a row either way costs O(log hidden
// rows), and hiding or showing k rows O(k) and a block, however many rows
// are out of view already.
#include "grid/BaseGrid.h"
#include "grid/util/BlockVector.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace cb::grid {

struct THiddenRow {
    int Idx = 0;  // the real row
    TGridRow Items;
    int Height = 0;
};

class THiddenRowRecords {
public:
    bool Empty() const { return FRows.empty(); }
    int Count() const { return int(FRows.size()); }
    // The real numbers of all hidden rows, ascending.
    std::vector<int> Sorted() const;
    int DisplayToReal(int displayRow) const;
    int RealToDisplay(int realRow) const;
    bool IsHidden(int realRow) const;
    // Hidden rows with a real number below realRow.
    int HiddenBefore(int realRow) const;
    // Adds records of rows not hidden yet (any order).
    void Add(std::vector<THiddenRow> rows);
    // Takes the records of real rows first .. last out, in real order.
    std::vector<THiddenRow> Take(int firstReal, int lastReal);
    std::vector<THiddenRow> TakeAll();
    // The records in real order.
    void ForEach(const std::function<void(THiddenRow&)>& visit);
    void ForEach(const std::function<void(const THiddenRow&)>& visit) const;
    // Shown rows inserted before display row displayRow, or removed from it
    // on: the hidden rows after them are renumbered. A hidden row stands
    // before the shown row it was above, so rows inserted at that shown row
    // come after it.
    void RowsInserted(int displayRow, int count);
    void RowsRemoved(int displayRow, int count);

private:
    // The place of the first record whose real row is realRow or more.
    std::size_t LowerBound(std::int64_t realRow) const;
    // One record per row out of view, by real number.
    TBlockVector<THiddenRow> FRows;
};

}  // namespace cb::grid
