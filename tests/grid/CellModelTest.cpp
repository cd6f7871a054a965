/*
 * Tests for a string grid's cell model: merged ranges, row moves and sorts, cell styles, typed
 * reads and writes, and who frees a cell's graphic. Each test builds its own grid, and some use a
 * fixture with one merged block. Most tests first check what a merge writes into each cell object:
 * a base flag and spans. They then check that queries, text reads and writes, and row moves agree
 * with those records. A shared helper walks every cell to confirm that the recorded ranges form
 * non-overlapping rectangles.
 */
#include "grid/CellGraphic.h"
#include "grid/ExtStringGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// Six by six grid whose text sits in (1,1) and whose block spans three columns and two rows.
// MergeCellRange takes a start cell, then a width and a height.
struct MergedGrid : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override {
        grid.SetColCount(6);
        grid.SetRowCount(6);
        grid.SetCellText(1, 1, "base");
        grid.MergeCellRange(1, 1, 3, 2);  // columns 1..3, rows 1..2
    }
};

// Spans count the cells past the base, so a width of 3 gives CellSpanX 2 and a height of 2 gives
// CellSpanY 1. Covered cells carry the same spans but are not base cells, and every cell of the
// block reports the same rectangle.
TEST_F(MergedGrid, BaseAndCoveredCellsRecordTheRange) {
    auto* base = grid.GetCellObject(1, 1);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->IsBaseCell);
    EXPECT_EQ(base->CellSpanX, 2);
    EXPECT_EQ(base->CellSpanY, 1);
    auto* last = grid.GetCellObject(3, 2);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->IsBaseCell);
    EXPECT_EQ(last->CellSpanX, 2);
    EXPECT_EQ(last->CellSpanY, 1);
    EXPECT_EQ(grid.GetMergedCellRect(3, 2), grid.GetMergedCellRect(1, 1));
    EXPECT_EQ(grid.FindBaseCell(2, 2), (TGridCoord{1, 1}));
    EXPECT_EQ(grid.GetMergedSpan(3, 2), (TGridCoord{2, 1}));
    EXPECT_TRUE(grid.IsMergedAcross(2, 1));
    EXPECT_TRUE(grid.IsMergedDown(3, 2));
    // Column 4 is the first column past the block, so it must read as outside.
    EXPECT_FALSE(grid.IsInMergedRange(4, 1));
    // The merged size adds the default sizes of the rows and columns it spans: three columns wide
    // and two rows high.
    EXPECT_EQ(grid.GetMergedCellSize(1, 1).cx, 3 * grid.DefaultColWidth());
    EXPECT_EQ(grid.GetMergedCellSize(1, 1).cy, 2 * grid.DefaultRowHeight());
}

// Reads and writes through a covered cell resolve to (1,1). The covered cell's own stored text
// stays empty.
TEST_F(MergedGrid, ReadsAndWritesOfAnyCellGoToTheBase) {
    EXPECT_EQ(grid.GetCellText(3, 2), "base");
    grid.SetCellText(2, 2, "changed");
    EXPECT_EQ(grid.GetRawCellText(1, 1), "changed");
    EXPECT_EQ(grid.GetRawCellText(2, 2), "");
    EXPECT_EQ(grid.GetCellText(3, 1), "changed");
    grid.SetCellInt(3, 2, 42);
    EXPECT_EQ(grid.GetCellInt(1, 1), 42);
}

// Splitting from the far corner (3,2) still resets all six cells to plain bases with spans of -1.
TEST_F(MergedGrid, SplittingAnyCellDissolvesTheWholeRange) {
    grid.SplitMergedRange(3, 2);
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 2; ++y) {
            auto* p = grid.GetCellObject(x, y);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->IsBaseCell);
            EXPECT_EQ(p->CellSpanX, -1);
            EXPECT_EQ(p->CellSpanY, -1);
        }
    // The text was only ever stored in the base, so the former covered cells now show nothing.
    EXPECT_EQ(grid.GetCellText(3, 2), "");
    EXPECT_EQ(grid.GetCellText(1, 1), "base");
}

// Two rows share a merged range when a column holds both in one vertical
// range and no column holds them in two different ones.
// Every cell's base cell holds it in its range, and every cell of a base's
// range names that base: the records describe rectangles that do not
// overlap.
void ExpectRangesConsistent(const TExtStringGrid& g) {
    // Checks every cell, including row 0 and column 0, so that stray records outside the fixture's
    // block are caught too.
    for (int x = 0; x < g.ColCount(); ++x)
        for (int y = 0; y < g.RowCount(); ++y) {
            const TGridCoord b = g.FindBaseCell(x, y);
            const TGridCoord e = g.MergedRangeEnd(b.X, b.Y);
            EXPECT_TRUE(x >= b.X && x <= e.X && y >= b.Y && y <= e.Y)
                << "cell " << x << "," << y << " outside the range of its base " << b.X << "," << b.Y;
            // Only a base walks its whole rectangle, so each range is checked once, from its own
            // corner.
            if (b.X != x || b.Y != y) continue;
            for (int cx = b.X; cx <= e.X; ++cx)
                for (int cy = b.Y; cy <= e.Y; ++cy)
                    EXPECT_EQ(g.FindBaseCell(cx, cy), b)
                        << "cell " << cx << "," << cy << " of the range at " << x << "," << y;
        }
}

// A block marked over ranges it crosses is one range afterwards, and what
// is left of each range it crossed falls apart into plain cells: no cell is
// left naming a base whose range does not hold it.
TEST_F(MergedGrid, MarkingABlockOverOtherRangesMendsThem) {
    // Blocks are given by corners. MarkRange takes a width and a height, so {2,2,4,3} becomes
    // MarkRange(2,2,3,2).
    struct Case {
        const char* Name;
        TGridRect Block;  // Left, Top, Right, Bottom
    } cases[] = {
        {"crossing the bottom right", {2, 2, 4, 3}},  {"crossing the top left", {0, 0, 1, 1}},
        {"inside the range", {2, 1, 3, 2}},           {"one covered cell", {2, 2, 2, 2}},
        {"holding the range and more", {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Rebuilds both ranges before each block, so a case does not see the ranges left by the
        // block before it.
        grid.SplitMergedRange(1, 1);
        grid.MergeCellRange(1, 1, 3, 2);
        // The first case, {2,2,4,3}, cuts into both this block and the one at (1,1).
        grid.MergeCellRange(4, 3, 2, 2);  // columns 4..5, rows 3..4
        const TGridRect& k = c.Block;
        grid.MarkRange(k.Left, k.Top, k.Right - k.Left + 1, k.Bottom - k.Top + 1);
        ExpectRangesConsistent(grid);
        // After marking, the block's far corner names the block's top-left as its base, and the
        // range ends at that corner.
        EXPECT_EQ(grid.FindBaseCell(k.Right, k.Bottom), (TGridCoord{k.Left, k.Top}));
        EXPECT_EQ(grid.MergedRangeEnd(k.Left, k.Top), (TGridCoord{k.Right, k.Bottom}));
    }
}

// Rows A and B are tested both ways round, because the relation must not depend on which row is
// asked first.
TEST(MergedRanges, RowsShareAMergedRangeOnlyWhenNoColumnPartsThem) {
    struct TCase {
        const char* Name;
        // Each rectangle is Left, Top, Right, Bottom and is turned into a width and a height when
        // merged.
        std::vector<TGridRect> Ranges;  // merged blocks, columns then rows
        int A, B;
        bool Want;
    };
    // In the "parted" case, column 1 holds rows 2 and 3 in one range, but column 2 puts them in
    // {2,1,2,2} and {2,3,2,4}. One parting column is enough to make the answer false.
    const std::vector<TCase> cases = {
        {"no ranges", {}, 1, 2, false},
        {"one tall range", {{1, 1, 1, 3}}, 1, 3, true},
        {"across only", {{1, 1, 3, 1}, {1, 2, 3, 2}}, 1, 2, false},
        {"two stacked ranges", {{1, 1, 1, 2}, {1, 3, 1, 4}}, 2, 3, false},
        {"shared in one column, parted in another", {{1, 1, 1, 3}, {2, 1, 2, 2}, {2, 3, 2, 4}}, 2, 3, false},
        {"shared in one column, plain in another", {{1, 1, 1, 3}}, 1, 2, true},
        {"one row inside, one outside", {{1, 1, 1, 2}}, 2, 3, false},
    };
    for (const TCase& c : cases) {
        TExtStringGrid grid;
        grid.SetColCount(5);
        grid.SetRowCount(6);
        for (const TGridRect& r : c.Ranges)
            grid.MergeCellRange(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
        EXPECT_EQ(grid.RowsShareMergedRange(c.A, c.B), c.Want) << c.Name;
        EXPECT_EQ(grid.RowsShareMergedRange(c.B, c.A), c.Want) << c.Name << " (rows swapped)";
    }
}

// Rows change places in one way, whichever operation moves them: a merged
// range stays whole where its rows land one under the other in their
// order, and is split where they part, its cells keeping their texts, so
// every cell reads its own row's text and none names a base that does not
// cover it.
TEST(MergedRows, EveryRowMoveKeepsOrSplitsRangesAlike) {
    // A rectangle at -1 holds no cell, so every cell of a split case is checked as plain.
    const TGridRect kSplit{-1, -1, -1, -1};
    const struct {
        const char* name;
        TGridRect range;                // merged first: columns and rows
        std::vector<std::string> keys;  // column 3 of rows 1 to 5, the sort key
        std::function<void(TExtStringGrid&)> move;
        std::vector<std::string> rows;  // the stored texts of rows 1 to 5 after
        // Spans are checked against this rectangle as extra cells past its base, Right-Left by
        // Bottom-Top.
        TGridRect kept;                 // where the range stands after
    } cases[] = {
        {"an exchange parts a range",
         {1, 1, 2, 2},
         {},
         [](TExtStringGrid& g) { g.ExchangeRows(2, 4); },
         {"a1 b1 c1 d1", "a4 b4 c4 d4", "a3 b3 c3 d3", "a2 b2 c2 d2", "a5 b5 c5 d5"},
         kSplit},
        {"an exchange beside a range keeps it",
         {1, 1, 2, 2},
         {},
         [](TExtStringGrid& g) { g.ExchangeRows(3, 5); },
         {"a1 b1 c1 d1", "a2 b2 c2 d2", "a5 b5 c5 d5", "a4 b4 c4 d4", "a3 b3 c3 d3"},
         {1, 1, 2, 2}},
        {"a row moved past a range shifts it whole",
         {1, 3, 2, 4},
         {},
         [](TExtStringGrid& g) { g.MoveRow(5, 1); },
         {"a5 b5 c5 d5", "a1 b1 c1 d1", "a2 b2 c2 d2", "a3 b3 c3 d3", "a4 b4 c4 d4"},
         {1, 4, 2, 5}},
        {"a row moved out of a range splits it",
         {1, 3, 2, 4},
         {},
         [](TExtStringGrid& g) { g.MoveRow(4, 1); },
         {"a4 b4 c4 d4", "a1 b1 c1 d1", "a2 b2 c2 d2", "a3 b3 c3 d3", "a5 b5 c5 d5"},
         kSplit},
        {"a row moved down past a range shifts it whole",
         {1, 2, 2, 3},
         {},
         [](TExtStringGrid& g) { g.MoveRow(1, 5); },
         {"a2 b2 c2 d2", "a3 b3 c3 d3", "a4 b4 c4 d4", "a5 b5 c5 d5", "a1 b1 c1 d1"},
         {1, 1, 2, 2}},
        {"a row moved into a range from above splits it",
         {1, 4, 2, 5},
         {},
         [](TExtStringGrid& g) { g.MoveRow(1, 4); },
         {"a2 b2 c2 d2", "a3 b3 c3 d3", "a4 b4 c4 d4", "a1 b1 c1 d1", "a5 b5 c5 d5"},
         kSplit},
        {"a row moved into a range from below splits it",
         {1, 1, 2, 2},
         {},
         [](TExtStringGrid& g) { g.MoveRow(4, 2); },
         {"a1 b1 c1 d1", "a4 b4 c4 d4", "a2 b2 c2 d2", "a3 b3 c3 d3", "a5 b5 c5 d5"},
         kSplit},
        {"a range within the moved row goes with it",
         {1, 2, 3, 2},
         {},
         [](TExtStringGrid& g) { g.MoveRow(2, 5); },
         {"a1 b1 c1 d1", "a3 b3 c3 d3", "a4 b4 c4 d4", "a5 b5 c5 d5", "a2 b2 c2 d2"},
         {1, 5, 3, 5}},
        {"a sort moving a range's rows together keeps it",
         {1, 2, 2, 3},
         {"z", "b", "c", "d", "e"},
         [](TExtStringGrid& g) { g.SortByColumn(); },
         {"a2 b2 c2 b", "a3 b3 c3 c", "a4 b4 c4 d", "a5 b5 c5 e", "a1 b1 c1 z"},
         {1, 1, 2, 2}},
        {"a sort parting a range's rows splits it",
         {1, 2, 2, 3},
         {"c", "a", "d", "b", "e"},
         [](TExtStringGrid& g) { g.SortByColumn(); },
         {"a2 b2 c2 a", "a4 b4 c4 b", "a1 b1 c1 c", "a3 b3 c3 d", "a5 b5 c5 e"},
         kSplit},
        {"a single-column sort moves the sort column's cells alone",
         {0, 2, 1, 2},
         {},
         [](TExtStringGrid& g) {
             // A descending sort on column 0 moves only that column's texts, a1..a5 reversed. That
             // parts the range at columns 0..1, row 2.
             g.SortSettings.SingleColumn = true;
             g.SortSettings.Column = 0;
             g.SortSettings.Direction = sdDescending;
             g.SortByColumn();
         },
         {"a5 b1 c1 d1", "a4 b2 c2 d2", "a3 b3 c3 d3", "a2 b4 c4 d4", "a1 b5 c5 d5"},
         kSplit},
        {"NormalCellsOnly keeps column 0 and splits a range across it",
         {0, 2, 1, 2},
         {"e", "d", "c", "b", "a"},
         [](TExtStringGrid& g) {
             // With column 0 fixed and NormalCellsOnly set, the ascending sort reverses rows 1..5
             // in columns 1 to 3 only. The range across columns 0 and 1 loses its alignment and
             // splits.
             g.SetFixedCols(1);
             g.SortSettings.NormalCellsOnly = true;
             g.SortByColumn();
         },
         {"a1 b5 c5 a", "a2 b4 c4 b", "a3 b3 c3 c", "a4 b2 c2 d", "a5 b1 c1 e"},
         kSplit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        g.SetColCount(4);
        g.SetRowCount(6);
        // Each cell starts with its column letter and row number, e.g. (2,4) holds "c4", so every
        // cell's text shows where it came from.
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 4; ++col) g.SetCells(col, r, std::string(1, char('a' + col)) + std::to_string(r));
        // When keys are given, they overwrite column 3 of rows 1 to 5. Example: keys z,b,c,d,e
        // send rows 2 and 3 to rows 1 and 2, still adjacent and in order, so their range survives.
        for (int r = 1; r <= int(c.keys.size()); ++r) g.SetCells(3, r, c.keys[size_t(r - 1)]);
        g.SortSettings.Column = 3;
        // The merge comes after the texts are filled, so it records the range over cells that
        // already hold their texts.
        g.MergeCellRange(c.range.Left, c.range.Top, c.range.Right - c.range.Left + 1, c.range.Bottom - c.range.Top + 1);
        c.move(g);
        for (int r = 1; r <= 5; ++r) {
            std::string stored;
            // Raw texts are compared, so a covered cell's own stored text is checked rather than
            // its base's.
            for (int col = 0; col < 4; ++col) stored += (col ? " " : "") + g.GetRawCellText(col, r);
            EXPECT_EQ(stored, c.rows[size_t(r - 1)]) << "row " << r;
            for (int col = 0; col < 4; ++col) {
                // This is never true for kSplit, whose corners lie at -1.
                const bool inKept = col >= c.kept.Left && col <= c.kept.Right && r >= c.kept.Top && r <= c.kept.Bottom;
                const TGridCoord base = g.FindBaseCell(col, r);
                if (inKept) {
                    EXPECT_EQ(base, (TGridCoord{c.kept.Left, c.kept.Top})) << col << "," << r;
                    EXPECT_EQ(g.GetMergedSpan(col, r),
                              (TGridCoord{c.kept.Right - c.kept.Left, c.kept.Bottom - c.kept.Top}));
                } else {
                    EXPECT_EQ(base, (TGridCoord{col, r})) << col << "," << r << " names another base";
                    EXPECT_FALSE(g.IsInMergedRange(col, r)) << col << "," << r;
                    // A plain cell must display its own stored text, not text borrowed from a
                    // former base.
                    EXPECT_EQ(g.GetCellText(col, r), g.GetRawCellText(col, r)) << col << "," << r;
                }
            }
        }
    }
}

// Reading a style of an untouched cell returns the defaults without making the cell report
// properties. Only a setter does that.
TEST(CellModel, ReadingStylesCreatesNoPropertyObject) {
    TExtStringGrid grid;
    EXPECT_EQ(grid.GetCellBrushColor(2, 2), clNone);
    EXPECT_EQ(grid.GetCellFontColor(2, 2), clNone);
    EXPECT_EQ(grid.GetCellAlignment(2, 2), taLeftJustify);
    EXPECT_FALSE(grid.CellHasProperties(2, 2));
    grid.SetCellFontName(2, 2, "Arial");
    grid.SetCellFontName(3, 2, "Arial");
    EXPECT_TRUE(grid.CellHasProperties(2, 2));
    // Two cells given the same font name report FontNameRef values that compare equal.
    EXPECT_EQ(grid.GetCellObject(2, 2)->FontNameRef(), grid.GetCellObject(3, 2)->FontNameRef());
    EXPECT_EQ(grid.GetCellFontName(2, 2), "Arial");
}

TEST(CellModel, DisplayTextHookAppliesBelowTheRowLimitOnly) {
    TExtStringGrid grid;
    int calls = 0;
    // The hook appends a marker, so a reading that passed through the hook can be told apart from
    // one that did not.
    grid.OnGetDisplText = [&](QObject*, int, int, std::string& v) {
        ++calls;
        v += "!";
    };
    // A new grid has a row limit of 0, so the hook is not called at all.
    EXPECT_EQ(grid.GetCellText(1, 1), "");  // limit 0 before the row count is set
    EXPECT_EQ(calls, 0);
    grid.SetRowCount(4);
    grid.SetCellText(1, 3, "x");
    EXPECT_EQ(grid.GetCellText(1, 3), "x!");
    // Cells returns the stored text, without the hook's change.
    EXPECT_EQ(grid.Cells(1, 3), "x");
}

TEST(CellModel, NewGridDefaults) {
    TExtStringGrid grid;
    EXPECT_EQ(grid.Font().Name(), "Tahoma");
    EXPECT_EQ(grid.DefaultRowHeight(), 21);
    EXPECT_EQ(grid.FixedRowHeight(), 21);
    EXPECT_EQ(grid.SelectionColor(), cb::gfx::clHighlight);
    EXPECT_EQ(grid.SelectionTextColor(), cb::gfx::clHighlightText);
    EXPECT_EQ(grid.Look(), glSoft);
    EXPECT_EQ(grid.FloatFormat, "%.2f");
    EXPECT_TRUE(grid.EnableHTML);
    EXPECT_EQ(grid.GridLineWidth(), 1);
    EXPECT_EQ(grid.GridLineColor(), cb::gfx::clSilver);
    EXPECT_TRUE(grid.Options() & goDrawFocusSelected);
    std::string t, f;
    grid.GetCheckTrue(1, 1, t);
    grid.GetCheckFalse(1, 1, f);
    EXPECT_EQ(t, "Y");
    EXPECT_EQ(f, "N");
    // exactly four navigation settings start on
    const TNavigation& n = grid.Navigation;
    // Each bool adds 0 or 1, so the sum counts the settings that start on.
    int on = n.AllowInsertRow + n.AllowDeleteRow + n.AdvanceOnEnter + n.AdvanceInsert + n.AutoGotoWhenSorted +
             n.AutoGotoIncremental + n.AutoComboDropSize + n.AllowClipboardShortCuts + n.AllowRTFClipboard +
             n.AllowSmartClipboard + n.AllowClipboardAlways + n.AllowClipboardColGrow + n.AllowClipboardRowGrow +
             n.CopyHTMLTagsToClipboard + n.AdvanceAuto + n.CursorWalkEditor + n.MoveRowOnSort + n.ImproveMaskSel +
             n.AlwaysEdit + n.LineFeedOnEnter + n.KeepHorizScroll + n.AllowFmtClipboard + n.TabToNextAtEnd +
             n.EditSelectAll;
    EXPECT_EQ(on, 4);
    // A default-built filter record is case sensitive.
    EXPECT_TRUE(TFilterData{}.CaseSensitive);
}

TEST(CellModel, FixedRowAlwaysAndFixedCellEvent) {
    TExtStringGrid grid;
    // Fixed rows are cleared first, so the next call alone has to bring a fixed row back.
    grid.SetFixedRows(0);
    grid.SetFixedRowAlways(true);
    EXPECT_EQ(grid.FixedRows(), 1);
    grid.SetRowCount(2);
    // The base class reports the fixed row too, even after the row count changes.
    EXPECT_EQ(grid.TBaseGrid::FixedRows(), 1);

    int asked = 0;
    grid.OnIsFixedCell = [&](QObject*, int, int, bool&) { ++asked; };
    bool fixed = false;
    // The corner (0,0) is reported fixed without calling the event. A cell outside the fixed area
    // calls it once.
    grid.IsFixedCell(0, 0, fixed);
    EXPECT_TRUE(fixed);
    EXPECT_EQ(asked, 0);
    fixed = false;
    grid.IsFixedCell(2, 1, fixed);
    EXPECT_EQ(asked, 1);
}

// Asking about the covered cell (2,2) hands the event the base's coordinates, (1,1), in its row
// and col arguments.
TEST(CellModel, CanEditEventSeesTheBaseCell) {
    TExtStringGrid grid;
    grid.MergeCellRange(1, 1, 2, 2);
    int seenRow = -1, seenCol = -1;
    grid.OnCanEditCell = [&](QObject*, int row, int col, bool&) {
        seenRow = row;
        seenCol = col;
    };
    bool can = true;
    grid.CanEditCell(2, 2, can);
    EXPECT_EQ(seenRow, 1);
    EXPECT_EQ(seenCol, 1);
}

// --- typed access ----------------------------------------------------------

TEST(TypedAccess, IntegersFloatsAndTheirErrors) {
    TExtStringGrid grid;
    // An empty cell reads as 0 and 0.0 rather than throwing.
    EXPECT_EQ(grid.GetCellInt(1, 1), 0);
    EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), 0.0);
    grid.SetCellText(1, 1, "12a");
    try {
        grid.GetCellInt(1, 1);
        FAIL();
    } catch (const EExtGridError& e) {
        EXPECT_STREQ(e.what(), "Cell does not contain integer value");
    }
    grid.SetCellText(1, 1, "1.2.3");
    try {
        grid.GetCellFloat(1, 1);
        FAIL();
    } catch (const EExtGridError& e) {
        EXPECT_STREQ(e.what(), "Cell does not contain a float value");
    }
    grid.SetCellFloat(1, 1, 1.5);
    // The default FloatFormat "%.2f" turns 1.5 into "1.50".
    EXPECT_EQ(grid.GetCellText(1, 1), "1.50");
    grid.SetCellText(1, 2, "(1,234.50)");
    // Brackets make the value negative, and the comma is dropped as a thousands separator:
    // "(1,234.50)" reads as -1234.5.
    EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 2), -1234.5);
    grid.SetCellDate(2, 2, EncodeDate(2004, 12, 31));
    // Dates are written day/month/year.
    EXPECT_EQ(grid.GetCellText(2, 2), "31/12/2004");
    grid.FloatFormat = "%s";
    // A format with no numeric conversion for a double makes the write throw.
    EXPECT_THROW(grid.SetCellFloat(1, 1, 2.0), cb::rtl::Exception);
}

TEST(TypedAccess, WideTextCells) {
    TExtStringGrid grid;
    grid.SetWideCellText(1, 1, u"\u00e9");
    // Wide text is stored after a "|\" prefix, two bytes per character with the high byte first.
    // U+00E9 becomes the bytes 0x00 and 0xE9.
    EXPECT_EQ(grid.GetRawCellText(1, 1), std::string("|\\\0\xE9", 4));
    EXPECT_EQ(grid.GetWideCellText(1, 1), u"\u00e9");
    // After the prefix, bytes 0x01 and 0x02 form one character, 0x0102. The unpaired last byte is
    // dropped.
    grid.SetCellText(1, 2, std::string("|\\\x01\x02\x03", 5));
    EXPECT_EQ(grid.GetWideCellText(1, 2), std::u16string(1, char16_t(0x0102)));
    grid.SetCellText(1, 3, "abc");
    // Text without the prefix is widened character by character.
    EXPECT_EQ(grid.GetWideCellText(1, 3), u"abc");
    grid.SetWideCellText(1, 4, u"");
    // An empty wide string stores the prefix alone.
    EXPECT_EQ(grid.GetRawCellText(1, 4), "|\\");
}

TEST(TypedAccess, ColumnCalculations) {
    TExtStringGrid grid;
    grid.SetRowCount(5);
    grid.SetCellText(1, 1, "3");
    grid.SetCellText(1, 2, "1");
    grid.SetCellText(1, 3, "2");
    // Calculations run over column 1, rows 1 to 3, which hold 3, 1 and 2.
    EXPECT_DOUBLE_EQ(grid.MinColumnRange(1, 1, 3), 1);
    EXPECT_DOUBLE_EQ(grid.MaxColumnRange(1, 1, 3), 3);
    EXPECT_DOUBLE_EQ(grid.SumColumnRange(1, 1, 3), 6);
    EXPECT_DOUBLE_EQ(grid.AverageColumnRange(1, 1, 3), 2);
    // A reversed row range, 3 to 1, sums to 0 rather than counting backwards.
    EXPECT_DOUBLE_EQ(grid.SumColumnRange(1, 3, 1), 0);
}

TEST(TypedAccess, FooterTemplate) {
    TExtStringGrid grid;
    grid.SetRowCount(6);
    grid.SetCellText(1, 4, "one");
    grid.SetCellText(3, 4, "three");
    // Footer tags read from the current row, set here to 4.
    grid.SetRow(4);
    // Each <#n> becomes column n of the current row.
    EXPECT_EQ(grid.ExpandFooterTemplate("a<#1>b<#3>c"), "aonebthreec");
    // A tag whose body is not a number is dropped.
    EXPECT_EQ(grid.ExpandFooterTemplate("x<#q>y"), "xy");
    // A tag with no closing ">" is left as written.
    EXPECT_EQ(grid.ExpandFooterTemplate("x<#1>y<#3"), "xoney<#3");
}

TEST(TypedAccess, HeadersAreWrittenUpToTheColumnCount) {
    TExtStringGrid grid;
    grid.SetColCount(2);
    // Three headers for two columns: the extra one is ignored, and the column count stays 2.
    grid.SetColumnHeaders({"A\\nB", "C", "D"});
    // The two characters backslash and n in a header become a carriage return.
    EXPECT_EQ(grid.GetCellText(0, 0), "A\rB");
    EXPECT_EQ(grid.GetCellText(1, 0), "C");
    EXPECT_EQ(grid.ColCount(), 2);
}

// A graphic that counts how many of its kind are alive.
struct CountedGraphic : TCellGraphic {
    // Shared by every instance and reset before each case, so each count starts from zero.
    static inline int Alive = 0;
    CountedGraphic() { ++Alive; }
    ~CountedGraphic() override { --Alive; }
};

// Each case drops the graphic at (3,3) in a different way and then counts how many graphics are
// still alive.
TEST(CellGraphics, EveryWayACellLosesItsGraphicFreesIt) {
    struct Case {
        const char* name;
        std::function<void(TExtStringGrid&)> drop;  // drops the graphic of cell (3, 3)
        int aliveAfter;
    };
    const Case cases[] = {
        {"grid shrinks", [](TExtStringGrid& g) { g.SetRowCount(2); }, 0},
        {"columns shrink", [](TExtStringGrid& g) { g.SetColCount(3); }, 0},
        {"object taken", [](TExtStringGrid& g) { (void)g.TakeCellObject(3, 3); }, 0},
        {"object replaced", [](TExtStringGrid& g) { g.SetCellObject(3, 3, nullptr); }, 0},
        {"graphic replaced",
         [](TExtStringGrid& g) { g.SetCellGraphicObject(3, 3, std::make_unique<CountedGraphic>()); }, 1},
        {"cell cleared", [](TExtStringGrid& g) { g.ClearCell(3, 3); }, 0},
        {"row removed", [](TExtStringGrid& g) { g.RemoveRows(3, 1); }, 0},
        {"grid destroyed", [](TExtStringGrid&) {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountedGraphic::Alive = 0;
        {
            TExtStringGrid grid;
            grid.SetColCount(5);
            grid.SetRowCount(5);
            grid.SetCellGraphicObject(3, 3, std::make_unique<CountedGraphic>());
            ASSERT_EQ(CountedGraphic::Alive, 1);
            c.drop(grid);
            EXPECT_EQ(CountedGraphic::Alive, c.aliveAfter);
        }
        // Once the grid is gone, no graphic may remain, whichever path each case took.
        EXPECT_EQ(CountedGraphic::Alive, 0);
    }
}

TEST(CellGraphics, SettingTheHeldGraphicAgainKeepsIt) {
    CountedGraphic::Alive = 0;
    TExtStringGrid grid;
    auto* graphic = new CountedGraphic;
    // Hands over a plain pointer. Setting the same pointer a second time must neither free it nor
    // replace it.
    grid.SetCellGraphicObject(2, 2, graphic);
    grid.SetCellGraphicObject(2, 2, graphic);
    EXPECT_EQ(grid.GetCellGraphicObject(2, 2), graphic);
    EXPECT_EQ(CountedGraphic::Alive, 1);
    grid.SetCellGraphicObject(9, 9, new CountedGraphic);  // outside the grid: freed at once
    // Only the graphic held at (2,2) is still counted.
    EXPECT_EQ(CountedGraphic::Alive, 1);
}

}  // namespace
