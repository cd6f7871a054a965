#pragma once
// TGridRowFilter: the grid's row filter. Switched on, every normal row that
// fails a condition of the grid's Filter settings is taken out of view (with
// progress reported through OnFilterProgress, once a row and a last 100);
// switched off, the hidden rows come back. A filter that leaves no normal
// row keeps the fixed rows over an empty one, above the footer rows, and
// gives that row up again when it is switched off, unless something was
// written into it.
//
// It keeps nothing of its own: it works on the Filter settings and on the
// filter's state (TRowFilterState), which the grid's private data holds;
// it reaches the grid through its public interface and hides rows through
// the grid's row hider.

#include "grid/util/FilterMatch.h"

#include <optional>
#include <vector>

namespace cb::grid {

class TExtStringGrid;
class TGridRowHider;

// One condition of the filter, read for a pass over the rows.
struct TColumnCondition {
    int Column;
    TFilterCondition Condition;
};

struct TRowFilterState {
    bool Active = false;
    // The fixed rows when the filter was last switched.
    int FixedRows = 0;
    // An empty row stands in for the rows the filter hid, all of them.
    bool Placeholder = false;
    // The conditions read for the pass under way.
    std::optional<std::vector<TColumnCondition>> Pass;
};

class TGridRowFilter {
public:
    TGridRowFilter(TExtStringGrid& grid, TGridRowHider& hider, TRowFilterState& state)
        : FGrid(grid), FHider(hider), FState(state) {}

    bool Active() const { return FState.Active; }
    void SetActive(bool value);
    int FixedRows() const { return FState.FixedRows; }
    // Whether a row meets every condition (the grid's default test).
    bool Passes(int row) const;
    // Hides every normal row that fails the grid's test. The conditions are
    // read once, as the pass starts. A progress handler that frees the grid
    // or changes its rows ends the pass with nothing hidden: false then.
    bool Apply();

private:
    std::vector<TColumnCondition> ReadConditions() const;
    bool Passes(const std::vector<TColumnCondition>& conditions, int row) const;
    // No text and no property object in any cell of the row.
    bool RowEmpty(int row) const;

    TExtStringGrid& FGrid;    // owner
    TGridRowHider& FHider;    // owner: the grid's, freed after the filter
    TRowFilterState& FState;  // owner: the grid's, freed after the filter
};

}  // namespace cb::grid
