// TGridRowHider: taking rows out of the grid's storage and putting them
// back, and the grid's numbering of display and real rows.
#include "grid/rows/GridRowHider.h"

#include "grid/ExtStringGridPrivate.h"
#include "grid/util/BlockVector.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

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
//
// Rows leave and come back a run at a time (a run: rows one under the
// other), each run erased from or inserted into the row storage, its
// heights and its marks: k rows of a grid of millions cost O(k) and a block
// of the storage (TGridRows), not a pass over every row. A change of many
// scattered runs (a filter) is done in one pass over the rows instead.

namespace {

// Whether one pass over all rows is cheaper than a splice per run.
bool OnePass(size_t runs, size_t rows) {
    return runs * (TGridRows::kBlockRows + rows / TGridRows::kBlockRows + 1) > rows;
}

}  // namespace

void TGridRowHider::TakeOut(const std::vector<int>& displayRows, const std::vector<int>& realRows) {
    TExtStringGrid& g = FGrid;
    if (!displayRows.empty()) g.BeforeStorageChange();
    auto& rows = g.RowStore();
    auto& heights = g.RowHeightStore();
    const int oldCount = g.RowCount();
    // A grid keeps at least one row; the rows named are taken in order, once.
    std::vector<int> display;
    std::vector<THiddenRow> out;
    for (size_t i = 0; i < displayRows.size() && int(display.size()) < oldCount - 1; ++i) {
        const int d = displayRows[i];
        if (d < 0 || d >= oldCount || (!display.empty() && d <= display.back())) continue;
        display.push_back(d);
        out.push_back({realRows[i], TGridRow(), 0});
    }
    if (display.empty()) return;
    // A range over more than one row is split when one of its rows goes (a
    // row out of view keeps only the ranges within itself).
    for (int d : display) g.SplitTallRanges(d);

    g.SuspendRepaint();
    const int oldTop = g.TopRow();
    const int oldRow = g.Row();
    for (size_t i = 0; i < display.size(); ++i) {
        out[i].Items = std::move(rows[size_t(display[i])]);
        out[i].Height = heights[size_t(display[i])];
    }
    FRows.Add(std::move(out));
    const std::vector<std::pair<int, int>> runs = ConsecutiveRuns(display);
    if (OnePass(runs.size(), size_t(oldCount))) {
        std::vector<std::uint8_t> gone(size_t(oldCount), 0);
        for (int d : display) gone[size_t(d)] = 1;
        TGridRows kept;
        int r = 0;
        for (TGridRow& row : rows)
            if (!gone[size_t(r++)]) kept.push_back(std::move(row));
        rows = std::move(kept);
        heights.EraseMarked(gone);
    } else {
        // From the bottom up, so that the runs above keep their places.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            rows.Erase(size_t(run->first), size_t(run->second));
            heights.Erase(size_t(run->first), size_t(run->second));
        }
    }
    // The marks follow their rows.
    g.FD->Selection.RowsErased(display);
    g.RowsRemoved(oldRow, oldTop);
    g.ResumeRepaint();
    const int first = display.front();
    g.CellsChanged({0, first, g.ColCount() - 1, first + int(display.size())});
    if (g.TopRow() >= g.RowCount() - 1) g.SetTopRow(g.RowCount() - 1);
}

void TGridRowHider::PutBack(std::vector<THiddenRow> back) {
    if (back.empty()) return;
    TExtStringGrid& g = FGrid;
    g.BeforeStorageChange();
    // Rows hidden top down (a filter, a folded node) come back in order.
    const auto byIndex = [](const THiddenRow& a, const THiddenRow& b) { return a.Idx < b.Idx; };
    if (!std::is_sorted(back.begin(), back.end(), byIndex)) std::stable_sort(back.begin(), back.end(), byIndex);
    const int oldCount = g.RowCount();
    // A row comes back at its real number less the rows still hidden above
    // it; a range over more than one row that a row comes back into is
    // split (a row lands before the shown row that follows it in real
    // numbers).
    std::vector<int> places(back.size());
    for (size_t i = 0; i < back.size(); ++i) {
        const int above = FRows.HiddenBefore(back[i].Idx);
        places[i] = back[i].Idx - above;
        const int shownBefore = places[i] - int(i);
        if (shownBefore > 0 && shownBefore < oldCount) g.SplitTallRanges(shownBefore, true);
    }
    auto& rows = g.RowStore();
    auto& heights = g.RowHeightStore();
    const int total = oldCount + int(back.size());
    const std::vector<std::pair<int, int>> runs = ConsecutiveRuns(places);
    if (OnePass(runs.size(), size_t(total))) {
        TGridRows merged;
        TAxisSizes mergedHeights;
        size_t next = 0;
        int shown = 0;
        for (TGridRow& row : rows) {
            while (next < back.size() && places[next] == int(merged.size())) {
                back[next].Items.Truncate(g.ColCount());
                merged.push_back(std::move(back[next].Items));
                mergedHeights.push_back(back[next++].Height);
            }
            merged.push_back(std::move(row));
            mergedHeights.push_back(heights[size_t(shown++)]);
        }
        for (; next < back.size(); ++next) {
            back[next].Items.Truncate(g.ColCount());
            merged.push_back(std::move(back[next].Items));
            mergedHeights.push_back(back[next].Height);
        }
        rows = std::move(merged);
        heights = std::move(mergedHeights);
    } else {
        // From the top down: a run lands where the rows above it, shown and
        // back, already stand.
        size_t next = 0;
        for (const auto& [at, length] : runs) {
            rows.Insert(size_t(at), size_t(length));
            std::vector<int> runHeights;
            for (int k = 0; k < length; ++k, ++next) {
                back[next].Items.Truncate(g.ColCount());
                rows[size_t(at + k)] = std::move(back[next].Items);
                runHeights.push_back(back[next].Height);
            }
            heights.Insert(size_t(at), size_t(length), runHeights.front());
            heights.Replace(size_t(at), runHeights);
        }
    }
    // The marks follow the rows that were shown; rows back are unmarked.
    g.FD->Selection.RowsPutIn(places);
    g.StorageMoved();
    g.SetDisplayTextRowLimit(g.RowCount());
    g.FD->Selection.RowsCameIn();
    g.UpdateScrollBars();
    g.InvalidateGrid();
}

void TGridRowHider::Hide(int firstReal, int lastReal) {
    // Rows before the first are none.
    firstReal = std::max(firstReal, 0);
    if (FRows.IsHidden(firstReal)) return;
    // The shown rows among first .. last, whatever is hidden between them.
    std::vector<int> display;
    std::vector<int> real;
    int d = FRows.RealToDisplay(firstReal);
    for (int k = firstReal; k <= lastReal && d < FGrid.RowCount(); ++k) {
        if (FRows.IsHidden(k)) continue;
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
