// TGridRowFilter: testing rows against the filter's conditions and hiding
// the rows that fail.
#include "grid/rows/GridRowFilter.h"

#include "grid/ExtStringGridPrivate.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>

namespace cb::grid {

// ---------------------------------------------------------------------------
// The grid's entry points

bool TExtStringGrid::RowPassesFilter(int row) {
    return FD->RowFilter.Passes(row);
}

void TExtStringGrid::ApplyFilter() {
    FD->RowFilter.Apply();
}

bool TExtStringGrid::FilterActive() const {
    return FD->RowFilter.Active();
}

void TExtStringGrid::SetFilterActive(bool value) {
    // An open editor's text is in its cell before the rows are tested.
    if (value != FilterActive()) BeforeStorageChange();
    FD->RowFilter.SetActive(value);
}

int TExtStringGrid::FilterFixedRows() const {
    return FD->RowFilter.FixedRows();
}

// ---------------------------------------------------------------------------
// Filtering

std::vector<TColumnCondition> TGridRowFilter::ReadConditions() const {
    std::vector<TColumnCondition> conditions;
    const TFilter& filter = FGrid.Filter;
    conditions.reserve(size_t(filter.Count()));
    for (int i = 0; i < filter.Count(); ++i) {
        const TFilterData& f = filter.Item(i);
        conditions.push_back({f.Column, TFilterCondition(f.Condition, f.CaseSensitive)});
    }
    return conditions;
}

bool TGridRowFilter::Passes(const std::vector<TColumnCondition>& conditions, int row) const {
    for (const TColumnCondition& c : conditions)
        if (!c.Condition.Matches(FGrid.GetCellText(c.Column, row))) return false;
    return true;
}

bool TGridRowFilter::RowEmpty(int row) const {
    for (int c = 0; c < FGrid.ColCount(); ++c)
        if (!FGrid.RawCellView(c, row).empty() || FGrid.CellHasProperties(c, row)) return false;
    return true;
}

bool TGridRowFilter::Passes(int row) const {
    return FState.Pass ? Passes(*FState.Pass, row) : Passes(ReadConditions(), row);
}

bool TGridRowFilter::Apply() {
    TExtStringGrid& g = FGrid;
    // The grid, and this filter with it, may go in a progress handler.
    cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
    FState.Pass = ReadConditions();
    auto endPass = cb::rtl::OnScopeExit([this, &alive] {
        if (alive) FState.Pass.reset();
    });
    const int first = g.FixedRows();
    const int end = g.RowCount() - g.FixedFooters();
    const int total = std::max(end - first, 0);
    // Once a row, and a last 100; false when the handler took the grid or
    // its rows away.
    auto report = [&](int examined) {
        if (!g.OnFilterProgress) return true;
        const int rows = g.RowCount(), fixed = g.FixedRows(), footers = g.FixedFooters();
        // No normal rows: done at once.
        const int percent = total > 0 ? int(std::lround(double(examined) / total * 100)) : 100;
        cb::rtl::CallOut(g.OnFilterProgress, &g, percent);
        return alive && g.RowCount() == rows && g.FixedRows() == fixed && g.FixedFooters() == footers;
    };
    // Every row is tested where it stands; the failing ones leave together,
    // each with its own real number.
    const std::vector<int> hidden = FHider.Rows().Sorted();
    size_t h = 0;
    int real = 0;
    int display = 0;
    auto realOf = [&](int d) {
        // Real numbers grow with display rows: walk on from the last one.
        real += d - display;
        display = d;
        while (h < hidden.size() && hidden[h] <= real) {
            ++real;
            ++h;
        }
        return real;
    };
    std::vector<int> failDisplay;
    std::vector<int> failReal;
    for (int r = first; r < end; ++r) {
        if (!g.RowPassesFilter(r)) {
            failDisplay.push_back(r);
            failReal.push_back(realOf(r));
        }
        if (!report(r - first + 1)) return false;
    }
    if (!failDisplay.empty()) FHider.TakeOut(failDisplay, failReal);
    // The last report is 100.
    return report(total);
}

void TGridRowFilter::SetActive(bool value) {
    if (value == FState.Active) return;
    TExtStringGrid& g = FGrid;
    FState.Active = value;
    const int footers = g.FixedFooters();
    if (value) {
        FState.FixedRows = g.FixedRows();
        cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
        g.SuspendRepaint();
        const bool whole = Apply();
        if (!alive) return;
        g.ResumeRepaint();
        if (!whole) {
            // The grid changed under the pass: no placeholder row.
            FState.FixedRows = 0;
            return;
        }
        // A grid keeps one row: without fixed and footer rows the last row
        // that fails stays in view.
        const bool oneFailingLeft = g.RowCount() == 1 && FState.FixedRows == 0 && footers == 0 &&
                                    FHider.Rows().Count() > 0 && !g.RowPassesFilter(0);
        FState.Placeholder = (g.RowCount() == footers + FState.FixedRows || oneFailingLeft) && !g.FixedRowAlways();
        if (FState.Placeholder) {
            // Every normal row went: an empty one stands in their place,
            // above the footer rows.
            g.InsertRows(g.RowCount() - footers, 1);
            if (oneFailingLeft) FHider.Hide(g.DisplayToRealRow(0), g.DisplayToRealRow(0));
            g.SetFixedRows(FState.FixedRows);
        } else {
            FState.FixedRows = 0;
        }
    } else {
        // The empty row is the one normal row left; once the rows come back it
        // stands at its real number.
        const bool placeholder = FState.Placeholder && g.RowCount() == g.FixedRows() + footers + 1;
        const int placeholderRow = placeholder ? g.DisplayToRealRow(g.RowCount() - footers - 1) : -1;
        FState.Placeholder = false;
        FState.FixedRows = g.FixedRows();
        FHider.UnhideAll();
        // It goes unless something was written into it.
        if (placeholder && RowEmpty(placeholderRow)) g.RemoveRows(placeholderRow, 1);
        g.SetFixedRows(FState.FixedRows);
    }
}

}  // namespace cb::grid
