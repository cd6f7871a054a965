// Hidden rows with display and real numbering, tree nodes, the row filter,
// the footer row's calculations and merged columns.
#include "LifetimeTestSupport.h"
#include "grid/ExtStringGrid.h"
#include "grid/rows/HiddenRowRecords.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// 10 rows, one fixed; column 1 holds "r<row>".
void Fill(TExtStringGrid& grid) {
    grid.SetColCount(3);
    grid.SetRowCount(10);
    for (int r = 0; r < 10; ++r) grid.SetCellText(1, r, "r" + std::to_string(r));
}

// Column 1 of the shown rows.
std::vector<std::string> Shown(const TExtStringGrid& grid) {
    std::vector<std::string> out;
    for (int r = 0; r < grid.RowCount(); ++r) out.push_back(grid.Cells(1, r));
    return out;
}

TCellGraphic* Node(TExtStringGrid& grid, int row, int span) {
    TCellGraphic* g = grid.CreateCellGraphic(0, row);
    g->CellType = ctNode;
    g->CellIndex = span;
    return g;
}

struct Rows : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override { Fill(grid); }
    std::vector<std::string> Shown() const { return ::Shown(grid); }
    TCellGraphic* Node(int row, int span) { return ::Node(grid, row, span); }
};

TEST_F(Rows, NumberingAroundHiddenRows) {
    grid.HideRows(3, 4);
    EXPECT_EQ(grid.RowCount(), 8);
    EXPECT_EQ(grid.HiddenRows().Count(), 2);
    const struct { int real, display; } realToDisplay[] = {{2, 2}, {3, 3}, {4, 3}, {5, 3}, {9, 7}, {10, 8}};
    for (const auto& c : realToDisplay) EXPECT_EQ(grid.RealToDisplayRow(c.real), c.display) << c.real;
    const struct { int display, real; } displayToReal[] = {{2, 2}, {3, 5}, {7, 9}, {8, 10}};
    for (const auto& c : displayToReal) EXPECT_EQ(grid.DisplayToRealRow(c.display), c.real) << c.display;
    EXPECT_TRUE(grid.IsRowHidden(4));
    EXPECT_FALSE(grid.IsRowHidden(5));

    // A range whose first row is hidden already does nothing.
    grid.HideRows(4, 6);
    EXPECT_EQ(grid.RowCount(), 8);
}

TEST_F(Rows, HiddenRowsComeBackWithTheirObjectsAndHeights) {
    grid.SetCellBrushColor(2, 3, 0x00FF00);
    TCellGraphic* check = grid.CreateCellGraphic(2, 4);
    check->CellType = ctCheckBox;
    TCellProperties* props = grid.GetCellObject(2, 3);
    grid.SetRowHeights(4, 40);
    grid.HideRows(3, 4);
    EXPECT_EQ(props->Owner(), (TGridCoord{-1, -1})) << "in no cell shown";
    EXPECT_EQ(grid.Cells(1, 3), "r5");
    grid.UnhideRows(3, 4);
    EXPECT_EQ(grid.HiddenRows().Count(), 0);
    EXPECT_EQ(grid.Cells(1, 3), "r3");
    EXPECT_EQ(grid.Cells(1, 4), "r4");
    EXPECT_EQ(grid.GetCellObject(2, 3), props);
    EXPECT_EQ(grid.GetCellBrushColor(2, 3), 0x00FF00u);
    EXPECT_EQ(grid.GetCellGraphic(2, 4), check);
    EXPECT_EQ(grid.RowHeights(4), 40);
    EXPECT_EQ(props->Owner(), (TGridCoord{2, 3}));
}

TEST_F(Rows, UnhideAllPutsEveryRowBackInPlace) {
    grid.HideRows(7, 8);
    grid.HideRows(2, 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r4", "r5", "r6", "r9"}));
    grid.UnhideAllRows();
    EXPECT_EQ(grid.HiddenRows().Count(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
}

// A range to show that runs past the last real row, to the end of int,
// brings back every hidden row from its first on, in place; a range that
// ends before a hidden row leaves it out of view.
TEST_F(Rows, UnhideToTheEndOfIntBringsEveryRowBack) {
    const std::vector<std::string> all{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
    for (int last : {5, 6, 7, 9, 10, 100, INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE(last);
        grid.HideRows(3, 5);
        grid.HideRows(7, 7);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r6", "r8", "r9"}));
        grid.UnhideRows(3, last);
        if (last < 7) {
            EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r8", "r9"}));
            EXPECT_TRUE(grid.IsRowHidden(7));
            grid.UnhideRows(7, last == 5 ? INT_MAX : 7);
        }
        EXPECT_EQ(grid.HiddenRows().Count(), 0);
        EXPECT_EQ(Shown(), all);
    }
}

// Rows inserted or removed while others are hidden: the hidden rows come
// back where they belong among the rows that are left.
TEST_F(Rows, HiddenRowsKeepTheirPlaceThroughInsertsAndRemovals) {
    const struct {
        const char* name;
        bool insert;
        int row, count;  // display rows
        std::vector<std::string> after;
    } cases[] = {
        {"insert above", true, 1, 2, {"r0", "", "", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}},
        {"insert right below", true, 3, 1, {"r0", "r1", "r2", "r3", "r4", "", "r5", "r6", "r7", "r8", "r9"}},
        {"insert further below", true, 4, 1, {"r0", "r1", "r2", "r3", "r4", "r5", "", "r6", "r7", "r8", "r9"}},
        {"append", true, 8, 1, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", ""}},
        {"remove above", false, 1, 1, {"r0", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}},
        {"remove around", false, 2, 2, {"r0", "r1", "r3", "r4", "r6", "r7", "r8", "r9"}},
        {"remove below", false, 5, 2, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r9"}},
    };
    for (const auto& c : cases) {
        Fill(grid);
        grid.HideRows(3, 4);  // shown: r0 r1 r2 r5 r6 r7 r8 r9
        if (c.insert)
            grid.InsertRows(c.row, c.count);
        else
            grid.RemoveRows(c.row, c.count);
        EXPECT_EQ(grid.HiddenRows().Count(), 2) << c.name;
        grid.UnhideAllRows();
        EXPECT_EQ(Shown(), c.after) << c.name;
    }
}

// A merged range grows with rows inserted inside it and shrinks with rows
// removed from it; when its first row goes, the rows left form the range.
TEST_F(Rows, MergedRangesFollowInsertedAndRemovedRows) {
    grid.SetColCount(4);
    grid.MergeCellRange(1, 2, 2, 4);  // columns 1 and 2, rows 2 to 5
    using TSpan = std::pair<int, int>;
    auto span = [this](int col, int row) {
        const TGridCoord s = grid.GetMergedSpan(col, row);
        return TSpan{s.X, s.Y};
    };
    grid.RemoveRows(3, 2);
    EXPECT_EQ(span(1, 2), (TSpan{1, 1}));
    EXPECT_EQ(grid.FindBaseCell(2, 3), (TGridCoord{1, 2}));
    EXPECT_FALSE(grid.IsInMergedRange(1, 4));
    grid.InsertRows(3, 2);  // inside: the new rows are covered
    EXPECT_EQ(span(1, 2), (TSpan{1, 3}));
    EXPECT_EQ(grid.FindBaseCell(2, 5), (TGridCoord{1, 2}));
    EXPECT_FALSE(grid.IsInMergedRange(1, 6));
    grid.InsertRows(2, 1);  // above the base: the range moves down whole
    EXPECT_FALSE(grid.IsInMergedRange(1, 2));
    EXPECT_EQ(span(1, 3), (TSpan{1, 3}));
    grid.RemoveRows(3, 1);  // the base row
    EXPECT_EQ(grid.FindBaseCell(2, 5), (TGridCoord{1, 3}));
    EXPECT_EQ(span(1, 3), (TSpan{1, 2}));
    EXPECT_TRUE(grid.IsBaseCellAt(1, 3));
    grid.RemoveRows(3, 2);  // one row is left: two cells side by side
    EXPECT_EQ(span(1, 3), (TSpan{1, 0}));
    EXPECT_EQ(grid.FindBaseCell(2, 3), (TGridCoord{1, 3}));
    EXPECT_FALSE(grid.IsInMergedRange(1, 4));
}

// A merged range loses the columns removed from it and takes the columns
// inserted inside it; its cells keep reading and writing its base cell.
TEST_F(Rows, MergedRangesFollowInsertedAndRemovedColumns) {
    const struct {
        const char* name;
        bool insert;
        int col, count;
        int left, right;  // the range after, on row 1
    } cases[] = {
        {"remove its first column", false, 1, 1, 1, 2},   {"remove an inner column", false, 2, 1, 1, 2},
        {"remove columns left of it", false, 0, 1, 0, 2}, {"insert inside", true, 2, 1, 1, 4},
        {"insert at its first column", true, 1, 2, 3, 5}, {"insert right of it", true, 4, 1, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        Fill(g);
        g.SetColCount(6);
        g.SetCellText(0, 1, "left");
        g.MergeCellRange(1, 1, 3, 1);  // columns 1 to 3
        if (c.insert)
            g.InsertCols(c.col, c.count);
        else
            g.RemoveCols(c.col, c.count);
        EXPECT_EQ(g.FindBaseCell(c.right, 1), (TGridCoord{c.left, 1}));
        EXPECT_EQ(g.GetMergedSpan(c.left, 1), (TGridCoord{c.right - c.left, 0}));
        EXPECT_FALSE(g.IsInMergedRange(c.right + 1, 1));
        g.SetCellText(c.right, 1, "W");
        EXPECT_EQ(g.GetCellText(c.left, 1), "W");
        EXPECT_EQ(g.Cells(c.left, 1), "W");
        if (c.left > 0) {
            EXPECT_FALSE(g.IsInMergedRange(c.left - 1, 1));
            EXPECT_NE(g.Cells(c.left - 1, 1), "W");
        }
    }
}

// Rows out of view move, lose and gain cells with their columns.
TEST_F(Rows, HiddenRowsFollowColumnOperations) {
    grid.SetColCount(4);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 4; ++c) grid.SetCellText(c, r, std::string(1, char('a' + c)) + std::to_string(r));
    const auto row3 = [this] {
        std::vector<std::string> out;
        for (int c = 0; c < grid.ColCount(); ++c) out.push_back(grid.Cells(c, 3));
        return out;
    };
    grid.HideRows(3, 3);
    grid.MoveColumn(1, 3);  // a header drag
    grid.UnhideAllRows();
    EXPECT_EQ(row3(), (std::vector<std::string>{"a3", "c3", "d3", "b3"}));
    grid.HideRows(3, 3);
    grid.RemoveCols(1, 1);
    grid.InsertCols(0, 1);
    grid.SetColCount(3);
    grid.SetColCount(5);
    grid.UnhideAllRows();
    EXPECT_EQ(row3(), (std::vector<std::string>{"", "a3", "d3", "", ""}));
    EXPECT_EQ(grid.Cells(1, 4), "a4");
}

TEST_F(Rows, NodesFoldTheirGroups) {
    // node row, span (0: up to the next node), a later node, rows shown after
    // contracting, display to real map after contracting.
    const struct {
        const char* name;
        int node, span, nextNode;
        std::vector<std::string> contracted;
        std::vector<std::pair<int, int>> displayToReal;
    } cases[] = {
        {"span 3", 2, 3, -1, {"r0", "r1", "r2", "r5", "r6", "r7", "r8", "r9"}, {{2, 2}, {3, 5}, {7, 9}}},
        {"to the next node", 2, 0, 6, {"r0", "r1", "r2", "r6", "r7", "r8", "r9"}, {{2, 2}, {3, 6}}},
        {"to the end", 2, 0, -1, {"r0", "r1", "r2"}, {{2, 2}, {3, 10}}},
        {"one row", 2, 1, -1, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}, {{3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        Fill(g);
        TCellGraphic* node = ::Node(g, c.node, c.span);
        if (c.nextNode >= 0) ::Node(g, c.nextNode, 0);
        g.ContractNode(c.node);
        EXPECT_TRUE(node->CellBoolean);
        EXPECT_TRUE(g.IsNodeContracted(c.node));
        EXPECT_EQ(::Shown(g), c.contracted);
        for (const auto& [display, real] : c.displayToReal) EXPECT_EQ(g.DisplayToRealRow(display), real);
        g.ExpandNode(c.node);
        EXPECT_FALSE(node->CellBoolean);
        EXPECT_EQ(g.HiddenRows().Count(), 0);
        EXPECT_EQ(::Shown(g), ::Shown(grid));
    }
}

TEST_F(Rows, NodeOperationsThatDoNothing) {
    Node(2, 3);
    grid.ExpandNode(2);  // not contracted
    EXPECT_EQ(grid.RowCount(), 10);
    grid.ContractNode(5);  // no node
    EXPECT_EQ(grid.RowCount(), 10);
    grid.ContractNode(2);
    grid.ContractNode(2);  // already contracted
    EXPECT_EQ(grid.RowCount(), 8);
}

TEST_F(Rows, FoldingKeepsTheFooterRowInView) {
    grid.FloatingFooter.SetVisible(true);
    Node(2, 0);
    grid.ContractNode(2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r9"}));
}

TEST_F(Rows, TreeLinePositions) {
    Node(1, 3);
    Node(4, 0);
    EXPECT_EQ(grid.NodeCount(), 2);
    EXPECT_EQ(grid.GetTreeLinePosition(1), 0);  // a node
    EXPECT_EQ(grid.GetTreeLinePosition(2), 2);  // inside the group
    EXPECT_EQ(grid.GetTreeLinePosition(3), 1);  // its last row
    EXPECT_EQ(grid.GetTreeLinePosition(5), 2);
    EXPECT_EQ(grid.GetTreeLinePosition(9), 1);  // the last normal row
}

TEST_F(Rows, ClearingAllCellsClearsHiddenRowsToo) {
    grid.SetCellBrushColor(2, 3, 0x00FF00);
    grid.HideRows(3, 4);
    grid.ClearAllCells();
    grid.UnhideAllRows();
    EXPECT_EQ(grid.Cells(1, 3), "");
    EXPECT_EQ(grid.Cells(1, 4), "");
    EXPECT_FALSE(grid.CellHasProperties(2, 3));
}

// ---------------------------------------------------------------------------
// Filter

struct FilterRows : Rows {
    std::vector<int> progress;
    void SetUp() override {
        Rows::SetUp();
        grid.OnFilterProgress = [this](QObject*, int p) { progress.push_back(p); };
    }
};

TEST_F(FilterRows, FailingRowsAreHiddenAndComeBack) {
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    f.Condition = "!r4";
    grid.SetFilterActive(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r5", "r6", "r7", "r8", "r9"}));
    EXPECT_EQ(grid.DisplayToRealRow(4), 5);
    // Once for each of the nine normal rows, then a last 100.
    EXPECT_EQ(progress, (std::vector<int>{11, 22, 33, 44, 56, 67, 78, 89, 100, 100}));
    grid.SetFilterActive(false);
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(grid.Cells(1, 4), "r4");
}

// A progress handler that frees the grid, or empties it to one cell, at the
// first row or a middle one ends the filtering there: no row of the old
// grid is hidden into the new one, and the grid left paints and switches its
// filter off. At the last report the failing row is hidden already: it comes
// back when the filter goes off, as hidden rows do after any new row count.
TEST(FilterLifetime, AProgressHandlerThatFreesOrEmptiesTheGridEndsTheFilter) {
    const struct {
        int at;
        int rowsAfterOff;
    } cases[] = {{1, 1}, {5, 1}, {10, 2}};
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            const int at = c.at;
            SCOPED_TRACE(std::string(free ? "frees" : "empties") + " at report " + std::to_string(at));
            auto* grid = new TExtStringGrid;
            QPointer<TExtStringGrid> g(grid);
            Fill(*grid);
            TFilterData& f = grid->Filter.Add();
            f.Column = 1;
            f.Condition = "!r4";
            int calls = 0, reports = 0;
            const auto act = cb::grid::test::FreeOrEmpty(grid, free, calls);
            grid->OnFilterProgress = [&reports, at, act](QObject*, int) {
                if (++reports == at) act();
            };
            grid->SetFilterActive(true);
            EXPECT_EQ(calls, 1) << "the handler acted";
            EXPECT_TRUE(free ? cbtest::WentOnceCallsAreOver(g) : bool(g));
            if (!g) continue;
            EXPECT_EQ(g->RowCount(), 1);
            EXPECT_EQ(g->ColCount(), 1);
            EXPECT_FALSE(g->RenderToImage().isNull());
            g->SetFilterActive(false);
            EXPECT_EQ(g->RowCount(), c.rowsAfterOff);
            EXPECT_EQ(g->ColCount(), 1);
            delete g.data();
        }
}

TEST_F(FilterRows, ConditionsMatchCharactersAndFoldTheCaseOfEveryLetter) {
    const char* towns[] = {"Zürich", "ZÜRICH", "Zurich", "Zxrich", "Zü", "café", "CAFÉ", "Äpfel"};
    for (int r = 1; r <= 8; ++r) grid.SetCellText(1, r, towns[r - 1]);
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    const struct {
        const char* condition;
        bool caseSensitive;
        std::vector<std::string> shown;
    } cases[] = {
        {"Z?rich", true, {"r0", "Zürich", "Zurich", "Zxrich"}},
        {"zürich", false, {"r0", "Zürich", "ZÜRICH"}},
        {"CAFÉ|ä*", false, {"r0", "café", "CAFÉ", "Äpfel"}},
    };
    for (const auto& c : cases) {
        f.Condition = c.condition;
        f.CaseSensitive = c.caseSensitive;
        grid.SetFilterActive(true);
        std::vector<std::string> shown = Shown();
        grid.SetFilterActive(false);
        EXPECT_EQ(shown, c.shown) << c.condition;
    }
}

TEST_F(FilterRows, FilterOverRowsAlreadyHidden) {
    // Rows 2 to 3 are folded away; the filter hides the odd rows it sees.
    grid.HideRows(2, 3);
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    f.Condition = "!*1&!*3&!*5&!*7&!*9";
    grid.SetFilterActive(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r4", "r6", "r8"}));
    for (int real : {1, 2, 3, 5, 7, 9}) EXPECT_TRUE(grid.IsRowHidden(real)) << real;
    grid.SetFilterActive(false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
}

TEST_F(FilterRows, NoRowPassesLeavesAnEmptyRowBelowTheFixedOne) {
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    f.Condition = "nothing";
    grid.SetFilterActive(true);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Cells(1, 0), "r0");
    EXPECT_EQ(grid.Cells(1, 1), "");
    grid.SetFilterActive(false);
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
}

// What is written into the empty row that stands in for the rows the filter
// hid stays: the row is kept, last, when the filter goes off.
TEST_F(FilterRows, TextWrittenIntoTheEmptyRowStays) {
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    f.Condition = "nothing";
    grid.SetFilterActive(true);
    ASSERT_EQ(grid.RowCount(), 2);
    grid.SetCellText(1, 1, "typed");
    grid.SetFilterActive(false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "typed"}));
}

// With a footer row the empty row stands above it, and the footer stays
// last when the filter goes off, below the rows back and what was typed.
TEST_F(FilterRows, TheFooterRowStaysLastThroughAFilterNothingPasses) {
    grid.SetCellText(1, 9, "SUM");
    grid.FloatingFooter.SetVisible(true);
    ASSERT_EQ(grid.FixedFooters(), 1);
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    f.Condition = "nothing";
    grid.SetFilterActive(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "", "SUM"}));
    grid.SetCellText(1, 1, "typed");
    grid.SetFilterActive(false);
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "typed", "SUM"}));

    // Nothing typed: the empty row goes again.
    grid.SetFilterActive(true);
    grid.SetFilterActive(false);
    EXPECT_EQ(grid.RowCount(), 11);
    EXPECT_EQ(Shown().back(), "SUM");
}

// A row count set while rows are filtered out: the rows that stay keep the
// hidden rows between them, the hidden rows among the rows cut away come
// back after the rows that stay, and new rows come after them all.
TEST_F(FilterRows, ARowCountSetWhileFilteredKeepsHiddenRowsOutOfTheNewRows) {
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    f.Condition = "!r2&!r5&!r7";
    grid.SetFilterActive(true);  // shown: r0 r1 r3 r4 r6 r8 r9
    grid.SetRowCount(4);         // r0 r1 r3 r4
    grid.SetRowCount(7);
    for (int r = 4; r < 7; ++r) grid.SetCellText(1, r, "n" + std::to_string(r));
    grid.SetFilterActive(false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r7", "n4", "n5", "n6"}));
}

TEST_F(FilterRows, NoRowPassesInAGridWithoutFixedRowsShowsTheEmptyRow) {
    grid.SetFixedRows(0);
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    f.Condition = "nothing";
    grid.SetFilterActive(true);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cells(1, 0), "") << "the empty row, not a failing one";
    EXPECT_EQ(grid.HiddenRows().Count(), 10);
    grid.SetFilterActive(false);
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));

    // One row passes: it alone shows, with no empty row.
    f.Condition = "r7";
    grid.SetFilterActive(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"r7"}));
    grid.SetFilterActive(false);
    EXPECT_EQ(grid.RowCount(), 10);
}

TEST_F(FilterRows, EmptyFilterAndNoNormalRowsReportDone) {
    grid.SetFilterActive(true);
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(progress.back(), 100);
    grid.SetFilterActive(false);

    // A fixed and a footer row, no normal row: nothing to examine, done at
    // once (no division by zero).
    progress.clear();
    grid.SetRowCount(2);
    grid.SetFixedFooters(1);
    grid.ApplyFilter();
    EXPECT_EQ(progress, std::vector<int>{100});
}

// A grid with a test of its own: the filter asks the grid, whose test may
// replace the conditions.
struct EvenRowsGrid : TExtStringGrid {
    bool RowPassesFilter(int row) override { return row % 2 == 0; }
};

TEST(FilterHook, TheGridsOwnTestDecidesWhatIsHidden) {
    EvenRowsGrid grid;
    Fill(grid);
    grid.SetFilterActive(true);
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"r0", "r2", "r4", "r6", "r8"}));
    grid.SetFilterActive(false);
    EXPECT_EQ(grid.RowCount(), 10);
}

// With fixed and footer rows, a filter nothing passes takes every normal
// row away and the selection with them: it comes back on the empty row
// and when the rows come back, so the current cell never stands outside
// the grid; a click and a sort that follows the current row then work.
TEST(FilterAndFooter, TheCurrentCellStaysInTheGrid) {
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(7);
    grid.SetFixedRows(1);
    grid.SetFixedFooters(1);
    for (int r = 1; r < 6; ++r) grid.SetCellText(1, r, "r" + std::to_string(6 - r));
    grid.resize(400, 300);
    grid.FocusCell(2, 3, true);
    const auto inGrid = [&](const char* when) {
        EXPECT_TRUE(grid.Col() >= 0 && grid.Col() < grid.ColCount() && grid.Row() >= 0 && grid.Row() < grid.RowCount())
            << when << ": current cell " << grid.Col() << "," << grid.Row() << " of " << grid.ColCount() << " x "
            << grid.RowCount();
        const TGridRect s = grid.Selection();
        EXPECT_TRUE(s.Left <= grid.Col() && grid.Col() <= s.Right && s.Top <= grid.Row() && grid.Row() <= s.Bottom)
            << when << ": the selection holds the current cell";
    };
    TFilterData& f = grid.Filter.Add();
    f.Column = 1;
    f.Condition = "nothing";
    grid.SetFilterActive(true);
    ASSERT_EQ(grid.RowCount(), 3);
    inGrid("filtered");
    EXPECT_EQ(grid.Row(), 1) << "on the empty row";
    grid.SetFilterActive(false);
    ASSERT_EQ(grid.RowCount(), 7);
    inGrid("filter off");
    EXPECT_EQ(grid.Col(), 2);

    const TRect cell = grid.CellRect(1, 2);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);

    grid.Navigation.MoveRowOnSort = true;
    grid.SortSettings.Column = 1;
    EXPECT_NO_THROW(grid.SortByColumn());
    EXPECT_EQ(grid.Cells(1, 1), "r1");
    EXPECT_EQ(grid.Cells(1, grid.Row()), "r4") << "the current row follows its data";
    inGrid("sorted");
}

// ---------------------------------------------------------------------------
// Footer row

struct Footer : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override {
        grid.SetColCount(3);
        grid.SetRowCount(5);  // header, three values, footer
        const char* values[] = {"3", "1", "2"};
        for (int r = 1; r <= 3; ++r) grid.SetCellText(1, r, values[r - 1]);
        grid.FloatingFooter.SetVisible(true);
    }
    void Kind(int col, int kind) { grid.EnsureCellProperties(col, grid.RowCount() - 1)->FooterCalcKind = kind; }
};

TEST_F(Footer, CalculationsByKind) {
    const struct {
        int kind;
        const char* text;
    } cases[] = {{1, "6.00"}, {2, "2.00"}, {3, "3.00"}, {4, "1.00"}, {5, "3.00"}, {0, ""}, {0x81, "6.00"}, {9, "keep"}};
    for (const auto& c : cases) {
        grid.SetCellText(1, 4, "keep");
        Kind(1, c.kind);
        grid.UpdateFooter(1);
        EXPECT_EQ(grid.Cells(1, 4), c.text) << c.kind;
    }
}

TEST_F(Footer, FollowsChangesAndSkipsCellsWithoutKind) {
    Kind(1, 1);
    grid.SetCellText(2, 4, "mine");
    grid.RemoveRows(1, 1);  // a change of cells recomputes it
    EXPECT_EQ(grid.Cells(1, grid.RowCount() - 1), "3.00");
    EXPECT_EQ(grid.Cells(2, grid.RowCount() - 1), "mine");
}

TEST_F(Footer, RowsInsertedByKeyAreCounted) {
    Kind(1, 3);
    grid.Navigation.AllowInsertRow = true;
    grid.SetSelection({1, 2, 1, 2});
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Cells(1, 5), "4.00");
}

TEST_F(Footer, EmptyRangeAndOtherStyles) {
    grid.SetRowCount(2);  // header and footer only
    for (int kind : {2, 4, 5}) {
        grid.SetCellText(1, 1, "x");
        Kind(1, kind);
        grid.UpdateFooter(1);
        EXPECT_EQ(grid.Cells(1, 1), "") << kind;  // no value, no division by zero
    }
    Kind(1, 1);
    grid.UpdateFooter(1);
    EXPECT_EQ(grid.Cells(1, 1), "0.00");

    grid.FloatingFooter.SetFooterStyle(fsColumnPreview);
    grid.SetCellText(1, 1, "keep");
    grid.UpdateFooter(-1);
    EXPECT_EQ(grid.Cells(1, 1), "keep");
}

TEST_F(Footer, TextInASummedColumnRaisesButChangesGoOn) {
    Kind(1, 1);
    grid.SetCellText(1, 2, "1.2.3");
    EXPECT_THROW(grid.UpdateFooter(1), EExtGridError);
    EXPECT_NO_THROW(grid.ClearRowRange(3, 1));  // the change itself is not refused
}

// The column calculations read numbers only: an empty cell is 0, anything
// else that is no number raises, also where a number leads the text.
TEST_F(Footer, ColumnCalculationsRaiseOnCellsThatAreNoNumbers) {
    using TCalc = double (TExtStringGrid::*)(int, int, int) const;
    const TCalc calcs[] = {&TExtStringGrid::SumColumnRange, &TExtStringGrid::AverageColumnRange,
                           &TExtStringGrid::MinColumnRange, &TExtStringGrid::MaxColumnRange};
    for (const char* text : {"abc", "12 kg", "1.2.3", "kg 12"}) {
        grid.SetCellText(1, 2, text);
        for (TCalc calc : calcs) EXPECT_THROW((grid.*calc)(1, 1, 3), EExtGridError) << text;
    }
    grid.SetCellText(1, 2, "");
    EXPECT_EQ(grid.SumColumnRange(1, 1, 3), 5);
    EXPECT_EQ(grid.MinColumnRange(1, 1, 3), 0);
    grid.SetCellText(1, 2, " -1.5 ");
    EXPECT_EQ(grid.MinColumnRange(1, 1, 3), -1.5);
    // Minimum and maximum start from the first row's value, read also when
    // the range ends before it; the sum of such a range is 0.
    EXPECT_EQ(grid.MinColumnRange(1, 3, 1), 2);
    EXPECT_EQ(grid.MaxColumnRange(1, 1, 0), 3);
    EXPECT_EQ(grid.SumColumnRange(1, 3, 1), 0);
}

// ---------------------------------------------------------------------------
// Merged columns

TEST(MergedColumns, ListedColumnsMergeEqualRunsInsideEarlierOnes) {
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(6);
    const char* a[] = {"", "x", "x", "x", "y", "y"};
    const char* b[] = {"", "p", "p", "q", "q", "q"};
    for (int r = 0; r < 6; ++r) {
        grid.SetCellText(1, r, a[r]);
        grid.SetCellText(2, r, b[r]);
    }
    grid.MergeColumnList.AddValue(1);
    grid.MergeColumnList.AddValue(2);
    EXPECT_EQ(grid.GetMergedSpan(1, 1).Y, 2);
    EXPECT_EQ(grid.GetMergedSpan(1, 4).Y, 1);
    // Column 2 merges only inside column 1's blocks: q of row 3 stays apart.
    EXPECT_EQ(grid.GetMergedSpan(2, 1).Y, 1);
    EXPECT_FALSE(grid.IsInMergedRange(2, 3));
    EXPECT_EQ(grid.GetMergedSpan(2, 4).Y, 1);

    grid.SplitAllColumnMerges();
    for (int r = 1; r < 6; ++r) {
        EXPECT_FALSE(grid.IsInMergedRange(1, r));
        EXPECT_FALSE(grid.IsInMergedRange(2, r));
    }
}

}  // namespace
