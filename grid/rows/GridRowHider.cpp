// TGridRowHider: taking rows out of the grid's storage and putting them
// back, and the grid's numbering of display and real rows.
#include "grid/rows/GridRowHider.h"

#include "grid/ExtStringGridPrivate.h"

#include <algorithm>
#include <cstdint>

namespace cb::grid {

// ---------------------------------------------------------------------------
// The grid's entry points

int TExtStringGrid::DisplayToRealRow(int displayRow) const {
    return FD->RowHider.Rows().DisplayToReal(displayRow);
}

int TExtStringGrid::RealToDisplayRow(int realRow) const {
    return FD->RowHider.Rows().RealToDisplay(realRow);
}

bool TExtStringGrid::IsRowHidden(int realRow) const {
    return FD->RowHider.Rows().IsHidden(realRow);
}

const THiddenRowRecords& TExtStringGrid::HiddenRows() const {
    return FD->RowHider.Rows();
}

void TExtStringGrid::HideRows(int firstReal, int lastReal) {
    FD->RowHider.Hide(firstReal, lastReal);
}

void TExtStringGrid::UnhideRows(int firstReal, int lastReal) {
    FD->RowHider.Unhide(firstReal, lastReal);
}

void TExtStringGrid::UnhideAllRows() {
    FD->RowHider.UnhideAll();
}

// ---------------------------------------------------------------------------
// Taking rows out and putting them back

void TGridRowHider::TakeOut(const std::vector<int>& displayRows, const std::vector<int>& realRows) {
    TExtStringGrid& g = FGrid;
    if (!displayRows.empty()) g.BeforeStorageChange();
    auto& rows = g.RowStore();
    auto& heights = g.RowHeightStore();
    const int oldCount = g.RowCount();
    // A grid keeps at least one row.
    size_t count = std::min(displayRows.size(), size_t(std::max(oldCount - 1, 0)));
    std::vector<std::uint8_t> gone(size_t(oldCount), 0);
    for (size_t i = 0; i < count; ++i) {
        const int d = displayRows[i];
        if (d >= 0 && d < oldCount) gone[size_t(d)] = 1;
    }
    // A range over more than one row is split when one of its rows goes (a
    // row out of view keeps only the ranges within itself).
    for (int d = 0; d < oldCount; ++d)
        if (gone[size_t(d)]) g.SplitTallRanges(d);
    size_t taken = 0;
    for (size_t i = 0; i < count; ++i) {
        const int d = displayRows[i];
        if (d < 0 || d >= oldCount || gone[size_t(d)] != 1) continue;
        gone[size_t(d)] = 2;
        FRows.Add({realRows[i], std::move(rows[size_t(d)]), heights[size_t(d)]});
        ++taken;
    }
    if (taken == 0) return;
    for (auto& flag : gone) flag = flag != 0;

    g.SuspendRepaint();
    const int oldTop = g.TopRow();
    const int oldRow = g.Row();
    // New index of each kept row, -1 for a row taken out.
    std::vector<int> map(size_t(oldCount), -1);
    int w = 0;
    for (int r = 0; r < oldCount; ++r) {
        if (gone[size_t(r)]) continue;
        map[size_t(r)] = w;
        if (w != r) {
            rows[size_t(w)] = std::move(rows[size_t(r)]);
        }
        ++w;
    }
    rows.resize(size_t(w));
    heights.EraseMarked(gone);
    // The marks follow their rows.
    g.FD->Selection.RemapRows(map, -1);
    g.RowsRemoved(oldRow, oldTop);
    g.ResumeRepaint();
    const int first = displayRows.front();
    g.CellsChanged({0, first, g.ColCount() - 1, first + int(taken)});
    if (g.TopRow() >= g.RowCount() - 1) g.SetTopRow(g.RowCount() - 1);
}

void TGridRowHider::PutBack(std::vector<THiddenRow> back) {
    if (back.empty()) return;
    TExtStringGrid& g = FGrid;
    g.BeforeStorageChange();
    // Rows hidden top down (a filter, a folded node) come back in order.
    const auto byIndex = [](const THiddenRow& a, const THiddenRow& b) { return a.Idx < b.Idx; };
    if (!std::is_sorted(back.begin(), back.end(), byIndex)) std::stable_sort(back.begin(), back.end(), byIndex);
    // A row comes back at its real number less the rows still hidden above.
    const std::vector<int> still = FRows.Sorted();
    // A range over more than one row that a row comes back into is split:
    // a row lands before the shown row that follows it in real numbers.
    {
        const int oldCount = g.RowCount();
        size_t before = 0;
        for (const THiddenRow& item : back) {
            const int above = int(std::lower_bound(still.begin(), still.end(), item.Idx) - still.begin());
            const int shownBefore = item.Idx - above - int(before++);
            if (shownBefore > 0 && shownBefore < oldCount) g.SplitTallRanges(shownBefore, true);
        }
    }
    auto& rows = g.RowStore();
    auto& heights = g.RowHeightStore();
    const int oldCount = g.RowCount();
    const int total = oldCount + int(back.size());
    TGridRows merged;
    TAxisSizes mergedHeights;
    merged.reserve(size_t(total));
    mergedHeights.reserve(size_t(total));
    std::vector<int> map(size_t(oldCount), -1);
    size_t next = 0;
    int shown = 0;
    auto takeShown = [&] {
        map[size_t(shown)] = int(merged.size());
        merged.push_back(std::move(rows[size_t(shown)]));
        mergedHeights.push_back(heights[size_t(shown)]);
        ++shown;
    };
    while (next < back.size() || shown < oldCount) {
        if (next < back.size()) {
            const int idx = back[next].Idx;
            const int above = int(std::lower_bound(still.begin(), still.end(), idx) - still.begin());
            const int at = idx - above;
            if (shown >= oldCount || int(merged.size()) >= at) {
                THiddenRow& item = back[next++];
                item.Items.Truncate(g.ColCount());
                merged.push_back(std::move(item.Items));
                mergedHeights.push_back(item.Height);
                continue;
            }
        }
        takeShown();
    }
    rows = std::move(merged);
    heights = std::move(mergedHeights);
    // The marks follow the rows that were shown; rows back are unmarked.
    g.FD->Selection.RemapRows(map, total);
    g.StorageMoved();
    g.SetDisplayTextRowLimit(g.RowCount());
    g.UpdateScrollBars();
    g.InvalidateGrid();
}

void TGridRowHider::Hide(int firstReal, int lastReal) {
    if (FRows.IsHidden(firstReal)) return;
    // The shown rows among first .. last, whatever is hidden between them.
    const std::vector<int> hidden = FRows.Sorted();
    std::vector<int> display;
    std::vector<int> real;
    size_t h = size_t(std::lower_bound(hidden.begin(), hidden.end(), firstReal) - hidden.begin());
    int d = FRows.RealToDisplay(firstReal);
    for (int k = firstReal; k <= lastReal && d < FGrid.RowCount(); ++k) {
        if (h < hidden.size() && hidden[h] == k) {
            ++h;
            continue;
        }
        display.push_back(d++);
        real.push_back(k);
    }
    if (display.empty()) {
        FGrid.CellsChanged({0, d, FGrid.ColCount() - 1, d});
        return;
    }
    TakeOut(display, real);
}

void TGridRowHider::Unhide(int firstReal, int lastReal) {
    if (!FRows.IsHidden(firstReal)) return;
    PutBack(FRows.Take(firstReal, lastReal));
}

void TGridRowHider::UnhideAll() {
    PutBack(FRows.TakeAll());
}

}  // namespace cb::grid
