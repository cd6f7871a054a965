// TExtStringGrid: the footer row's calculations and the merging of equal
// runs in columns.
#include "grid/ExtStringGridPrivate.h"

namespace cb::grid {

// ---------------------------------------------------------------------------
// Footer row

void TExtStringGrid::UpdateFooter(int col) {
    // Only a footer shown as the fixed last row is computed; in every other case no cell changes.
    if (!FloatingFooter.Visible() || FloatingFooter.FooterStyle() != fsFixedLastRow) return;
    // The footer is the last row and the summed rows run from FixedRows() to RowCount() - 2; a
    // negative col means every column. With 10 rows and 1 fixed row, the footer is row 9 over rows
    // 1 to 8.
    const int footer = RowCount() - 1;
    const int first = FixedRows();
    const int last = RowCount() - 2;
    const int from = col < 0 ? 0 : col;
    const int to = col < 0 ? ColCount() - 1 : col;
    for (int c = from; c <= to; ++c) {
        const TCellProperties* p = CellProps(c, footer);
        if (!p) continue;
        // The low seven bits choose the calculation: 0 clears, 1 sums, 2 averages, 3 counts, 4 and
        // 5 take the minimum and maximum. Other values leave the cell as it is.
        const int kind = p->FooterCalcKind & 0x7F;
        // Average, minimum and maximum of no rows are no value.
        if (last < first && (kind == 2 || kind == 4 || kind == 5)) {
            SetCellText(c, footer, std::string());
            continue;
        }
        switch (kind) {
        case 0:
            SetCellText(c, footer, std::string());
            break;
        case 1:
            SetCellFloat(c, footer, SumColumnRange(c, first, last));
            break;
        case 2:
            SetCellFloat(c, footer, AverageColumnRange(c, first, last));
            break;
        case 3:
            // With 10 rows and 1 fixed row, the count is 10 - 1 - 1 = 8.
            SetCellFloat(c, footer, double(RowCount() - first - 1));
            break;
        case 4:
            SetCellFloat(c, footer, MinColumnRange(c, first, last));
            break;
        case 5:
            SetCellFloat(c, footer, MaxColumnRange(c, first, last));
            break;
        default:
            break;
        }
    }
}

void TExtStringGrid::CellChanged(int col) {
    try {
        UpdateFooter(col);
    } catch (const EExtGridError&) {
        // A change of cells is never refused for the footer's sake.
    }
}

void TExtStringGrid::AllCellsChanged() {
    RecalcFooter();
}

void TExtStringGrid::RecalcFooter() {
    if (!FloatingFooter.Visible() || FloatingFooter.FooterStyle() != fsFixedLastRow) return;
    try {
        UpdateFooter(-1);
    } catch (const EExtGridError&) {
        // A change of cells is never refused for the footer's sake.
    }
}

// ---------------------------------------------------------------------------
// Merged columns

void TExtStringGrid::SplitColumnMerges(int col) {
    // After a split, r jumps to b.Y + span, so rows of the range just split are not visited again.
    const int last = RowCount() - FD->FFixedFooters - 2;
    for (int r = 0; r <= last; ++r) {
        if (!IsInMergedRange(col, r)) continue;
        const TGridCoord b = FindBaseCell(col, r);
        const int span = GetMergedSpan(b.X, b.Y).Y;
        SplitMergedRange(col, r);
        r = b.Y + span;
    }
}

// A run ends where a row's text differs from the row above. For columns after the first, it also
// ends where the two rows share no merged range, so these columns merge only inside earlier
// groups. With texts A, A, B, rows 1 and 2 merge, and the last one-row run is left alone.
void TExtStringGrid::MergeEqualRuns(int col, bool first) {
    const int end = RowCount() - FD->FFixedFooters;
    int start = FixedRows();
    if (start >= end) return;
    for (int a = FixedRows() + 1; a < end; ++a) {
        if (GetCellText(col, a) != GetCellText(col, a - 1) || (!first && !RowsShareMergedRange(a, a - 1))) {
            MergeCellRange(col, start, 1, a - start);
            start = a;
        }
    }
    if (end - start > 1) MergeCellRange(col, start, 1, end - start);
}

void TExtStringGrid::SplitAllColumnMerges() {
    for (int c = 0; c < ColCount(); ++c) SplitColumnMerges(c);
}

void TExtStringGrid::MergeListedColumns() {
    // Only the first listed column merges on its texts alone.
    for (int i = 0; i < MergeColumnList.Count(); ++i) MergeEqualRuns(MergeColumnList.Item(i), i == 0);
}

}  // namespace cb::grid
