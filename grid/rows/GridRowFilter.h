#pragma once
// TGridRowFilter: the grid's row filter. Switched on, every normal row that
// fails a condition of the grid's Filter settings is taken out of view (with
// progress reported through OnFilterProgress); switched off, the hidden rows
// come back. A filter that leaves no normal row keeps the fixed rows over an
// empty one, and gives that row up again when it is switched off, unless
// something was written into it.
//
// Owned by the grid's private data; it reaches the grid through its public
// interface and hides rows through the grid's row hider.

#include "grid/util/FilterMatch.h"

#include <optional>
#include <vector>

namespace cb::grid {

class TExtStringGrid;
class TGridRowHider;

class TGridRowFilter {
public:
    TGridRowFilter(TExtStringGrid& grid, TGridRowHider& hider) : FGrid(grid), FHider(hider) {}

    bool Active() const { return FActive; }
    void SetActive(bool value);
    // The fixed rows when the filter was last switched.
    int FixedRows() const { return FFixedRows; }
    // Whether a row meets every condition (the grid's default test).
    bool Passes(int row) const;
    // Hides every normal row that fails the grid's test. The conditions are
    // read once, as the pass starts.
    void Apply();

private:
    struct TColumnCondition {
        int Column;
        TFilterCondition Condition;
    };
    std::vector<TColumnCondition> ReadConditions() const;
    bool Passes(const std::vector<TColumnCondition>& conditions, int row) const;
    // No text and no property object in any cell of the row.
    bool RowEmpty(int row) const;

    TExtStringGrid& FGrid;  // owner
    TGridRowHider& FHider;
    bool FActive = false;
    int FFixedRows = 0;
    // An empty row stands in for the rows the filter hid, all of them.
    bool FPlaceholder = false;
    // The conditions read for the pass under way.
    std::optional<std::vector<TColumnCondition>> FPass;
};

}  // namespace cb::grid
