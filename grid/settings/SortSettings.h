#pragma once
// How the sort column is shown.
#include "grid/util/GridTypes.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Exception.h"

#include <functional>

namespace cb::grid {

enum TSortDirection {
    sdAscending,
    sdDescending
};

enum TSortBlankPosition {
    blFirst,
    blLast
};
// How the grid sorts and shows its sort column.
struct TSortSettings {
    // The header row whose clicks sort. A row below the fixed rows is
    // refused (cb::rtl::Exception); the fixed row count itself is taken, as
    // stored settings hold row 0 for grids without fixed rows.
    int Row() const { return FRow; }
    void SetRow(int row) {
        if (FFixedRows && row > FFixedRows())
            throw cb::rtl::Exception("Sort row should be smaller than number of fixed rows");
        FRow = row;
    }
    // The owning grid's fixed row count.
    void SetOwner(std::function<int()> fixedRows) { FFixedRows = std::move(fixedRows); }

    bool Show = false;
    int Column = 0;
    TSortDirection Direction = sdAscending;
    bool FixedCols = false;
    bool IndexShow = false;
    // Sorts move only the cells of Column.
    bool SingleColumn = false;
    // Merged cells are split before a header-click sort and equal runs of
    // MergeColumnList merged again after it.
    bool AutoColumnMerge = false;
    // A tie is broken by the next column (the next index entry).
    bool Full = true;
    // Empty cells go first (BlankPos blFirst) or last whatever the direction.
    bool IgnoreBlanks = false;
    TSortBlankPosition BlankPos = blFirst;
    // The style of a column starts as ssAutomatic (read from the cells),
    // else as ssAlphabetic.
    bool AutoFormat = true;
    // With fixed columns, column 0 keeps its order.
    bool NormalCellsOnly = false;
    TColor IndexColor = cb::gfx::clYellow;
    cb::gfx::TBitmap UpGlyph, DownGlyph, IndexUpGlyph, IndexDownGlyph;

private:
    int FRow = 0;
    std::function<int()> FFixedRows;
};

}  // namespace cb::grid
