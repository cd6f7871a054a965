/*
 * Tests how the grid keeps row, column and cell marks, and how texts and cell objects travel when
 * rows and columns are inserted, removed, moved, cut or appended, plus how screen points map to
 * cells. Most tests change a TExtStringGrid through its public methods and read results back from
 * it or from TGridAccess::Selection, which exposes the TSelectionMarks behind the grid. One test
 * drives a bare TSelectionMarks against a plain model of row ids. The StyledRows fixture gives
 * each row a text and a brush colour, so a moved row can be recognised by either. Tests that send
 * keys or watch resizes show the widget first and wait for it to be exposed.
 */
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/selection/GridSelection.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace cb::grid;

namespace {

TEST(DisjunctSelection, RangeChecksAndGrowth) {
    TExtStringGrid grid;
    grid.SetRowCount(10);
    EXPECT_FALSE(grid.IsRowSelected(5));
    // Asking about row 5 of 10 leaves the row mark list with 6 entries, rows 0 to 5, not one per
    // grid row.
    EXPECT_EQ(TGridAccess::Selection(grid).RowMarkListSize(), 6);
    try {
        // Row 10 equals RowCount, one past the last valid row, so the call must throw.
        grid.IsRowSelected(10);
        FAIL();
    } catch (const EExtGridError& e) {
        EXPECT_STREQ(e.what(), "Invalid row accessed");
    }
    try {
        grid.SetColumnSelected(-1, true);
        FAIL();
    } catch (const EExtGridError& e) {
        EXPECT_STREQ(e.what(), "Invalid column accessed");
    }
    grid.SetColumnSelected(2, true);
    grid.SetColumnSelected(3, true);
    EXPECT_EQ(grid.GetSelectedColumnCount(), 2);
    grid.ClearColumnSelection();
    EXPECT_EQ(grid.GetSelectedColumnCount(), 0);
}

TEST(DisjunctSelection, SelectColumnRangeWithAndWithoutDisjunctColumns) {
    TExtStringGrid grid;
    grid.SetRowCount(8);
    // Without DisjunctColSelect the call only sets the ordinary selection rectangle, here column 3
    // over rows 1 to 7; with it, columns are marked one by one.
    grid.SelectColumnRange(3, 1);
    EXPECT_EQ(grid.Selection(), (TGridRect{3, 1, 3, 7}));
    grid.MouseActions.DisjunctColSelect = true;
    grid.SelectColumnRange(2, 10);
    EXPECT_TRUE(grid.IsColumnSelected(2));
    EXPECT_TRUE(grid.IsColumnSelected(4));
    EXPECT_EQ(grid.GetSelectedColumnCount(), 3);  // columns beyond the count are skipped
}

TEST(DisjunctSelection, SelectionToRows) {
    TExtStringGrid grid;
    grid.SetRowCount(10);
    grid.SetRowSelected(8, true);
    grid.SetSelection({1, 2, 1, 4});
    // The argument decides whether existing row marks are dropped first: false keeps row 8 beside
    // rows 2 to 4 of the rectangle, true leaves only those three.
    grid.SelectionToRows(false);
    EXPECT_TRUE(grid.IsRowSelected(3));
    EXPECT_TRUE(grid.IsRowSelected(8));
    grid.SelectionToRows(true);
    EXPECT_FALSE(grid.IsRowSelected(8));
    EXPECT_EQ(TGridAccess::Selection(grid).MarkedRowCount(), 3);
}

// Marks keep full row and column numbers and move with their rows and
// columns when others are inserted or removed.
TEST(DisjunctSelection, MarksFollowInsertedAndRemovedRowsAndColumns) {
    TExtStringGrid grid;
    grid.SetColCount(70001);
    grid.SetRowCount(100000);
    grid.SetCellSelected(70000, 99999, true);  // beyond 16 bits in both
    EXPECT_TRUE(TGridAccess::Selection(grid).CellMarked(70000, 99999));
    // Masking both coordinates to 16 bits gives (4464, 34463); that cell must stay unmarked, so
    // marks are not kept in truncated form.
    EXPECT_FALSE(TGridAccess::Selection(grid).CellMarked(70000 & 0xFFFF, 99999 & 0xFFFF));

    TExtStringGrid g;
    g.SetColCount(6);
    g.SetRowCount(10);
    g.SetRowSelected(5, true);
    g.SetColumnSelected(4, true);
    g.SetCellSelected(3, 6, true);
    g.SetCellSelected(2, 2, true);

    // Two rows inserted at 3 shift every mark at row 3 or below by 2: row 5 becomes 7 and cell
    // (3,6) becomes (3,8), while cell (2,2) above stays.
    g.InsertRows(3, 2);
    EXPECT_TRUE(g.IsRowSelected(7));
    EXPECT_FALSE(g.IsRowSelected(5));
    EXPECT_TRUE(TGridAccess::Selection(g).CellMarked(3, 8));
    EXPECT_TRUE(TGridAccess::Selection(g).CellMarked(2, 2));

    g.RemoveRows(1, 2);  // row 2 goes with its cell mark
    // Removing rows 1 and 2 shifts the survivors back by 2, so row 7 returns to 5 and cell (3,8)
    // to (3,6).
    EXPECT_TRUE(g.IsRowSelected(5));
    EXPECT_TRUE(TGridAccess::Selection(g).CellMarked(3, 6));
    EXPECT_EQ(TGridAccess::Selection(g).SelectedCells().size(), 1u);

    // A column inserted at 1 moves column mark 4 to 5 and cell (3,6) to (4,6); removing columns 0
    // and 1 then shifts both left by two.
    g.InsertCols(1, 1);
    EXPECT_TRUE(g.IsColumnSelected(5));
    EXPECT_TRUE(TGridAccess::Selection(g).CellMarked(4, 6));
    g.RemoveCols(0, 2);
    EXPECT_TRUE(g.IsColumnSelected(3));
    EXPECT_TRUE(TGridAccess::Selection(g).CellMarked(2, 6));
}

// Moved rows and columns take their marks along; rows and columns cut away
// by a smaller count take theirs too, so none comes back marked.
TEST(DisjunctSelection, MarksFollowMovesAndGoWithRowsAndColumnsCutAway) {
    TExtStringGrid g;
    g.SetColCount(6);
    g.SetRowCount(10);
    // A reference to the grid's live mark store, so it shows every later change without being
    // fetched again.
    const TSelectionMarks& marks = TGridAccess::Selection(g);
    g.SetRowSelected(2, true);
    g.SetColumnSelected(1, true);
    g.SetCellSelected(1, 2, true);

    // Row 2 is taken out and put in at 5, so rows 3 to 5 shift up one; none of rows 2 to 4 may end
    // up marked.
    g.MoveRow(2, 5);
    EXPECT_TRUE(g.IsRowSelected(5));
    for (int r : {2, 3, 4}) EXPECT_FALSE(g.IsRowSelected(r)) << r;
    EXPECT_TRUE(marks.CellMarked(1, 5));
    g.MoveColumn(1, 4);
    EXPECT_TRUE(g.IsColumnSelected(4));
    EXPECT_FALSE(g.IsColumnSelected(1));
    EXPECT_TRUE(marks.CellMarked(4, 5));
    g.MoveRow(5, 0);
    EXPECT_TRUE(g.IsRowSelected(0));
    EXPECT_TRUE(marks.CellMarked(4, 0));
    EXPECT_EQ(g.Row(), 2) << "the current row follows its row";

    // The marked row, holding the cell mark in column 4, moves to 7 and is cut by the count of 5;
    // growing back to 10 must not revive either mark.
    g.MoveRow(0, 7);
    g.SetRowCount(5);
    g.SetRowCount(10);
    EXPECT_FALSE(g.IsRowSelected(7));
    EXPECT_TRUE(marks.Cells().Empty());
    // The same for columns: marked column 4 is cut by a count of 3 and comes back unmarked.
    g.SetColCount(3);
    g.SetColCount(6);
    EXPECT_FALSE(g.IsColumnSelected(4));
}

// Rows going out of a long grid and coming in, a few runs (each costs its
// rows and a block of the marks) and many (one pass over them): row and
// cell marks move as a plain model of the rows says, and cells in rows
// that go lose their marks.
TEST(DisjunctSelection, MarksOfALongGridFollowFewAndManyRunsOfRows) {
    constexpr int kRows = 20000;
    // ids maps each current row position to the original id of the row there, so a mark set on id
    // x is expected wherever x now sits.
    TSelectionMarks marks;
    // The model: each row an id, marked rows and cells by id.
    std::vector<int> ids(kRows);
    std::iota(ids.begin(), ids.end(), 0);
    std::set<int> rowMarks;
    std::set<std::pair<int, int>> cellMarks;  // (id, column)
    for (int r = 3; r < kRows; r += 7) {
        marks.MarkRow(r, true);
        rowMarks.insert(r);
    }
    for (int r = 0; r < kRows; r += 5) {
        marks.MarkCell(r % 4, r, true);
        cellMarks.insert({r, r % 4});
    }
    int next = kRows;
    // Checks every row and the four columns against the model, then the total of cell marks, so
    // marks of erased rows cannot linger unseen.
    const auto check = [&](const std::string& step) {
        for (int r = 0; r < int(ids.size()); ++r) {
            ASSERT_EQ(marks.RowMarked(r), rowMarks.count(ids[size_t(r)]) > 0) << step << ", row " << r;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(marks.CellMarked(c, r), cellMarks.count({ids[size_t(r)], c}) > 0)
                    << step << ", cell " << c << "," << r;
        }
        EXPECT_EQ(marks.Cells().Size(), cellMarks.size()) << step;
    };
    // The 40-run pass works on the numbering the 2-run pass left behind.
    for (int runs : {2, 40}) {
        // Rows taken out: runs of 3 spread over the grid (ascending).
        std::vector<int> gone;
        for (int i = 0; i < runs; ++i)
            for (int k = 0; k < 3; ++k) gone.push_back(int(ids.size()) * i / runs + 11 + k);
        marks.RowsErased(gone);
        // Erasing from the back keeps each index in the old numbering, the numbering the list
        // passed to RowsErased uses.
        for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
            rowMarks.erase(ids[size_t(*it)]);
            for (int c = 0; c < 4; ++c) cellMarks.erase({ids[size_t(*it)], c});
            ids.erase(ids.begin() + *it);
        }
        check(std::to_string(runs) + " runs out");
        // Rows put in at places in the new numbering (ascending), unmarked.
        std::vector<int> places;
        for (int i = 0; i < runs; ++i)
            for (int k = 0; k < 2; ++k) places.push_back(int(ids.size()) * i / runs + 3 * i + 5 + k);
        marks.RowsPutIn(places);
        // Ascending inserts land each new row at its final place; new ids carry no marks, so check
        // expects those rows unmarked.
        for (int p : places) ids.insert(ids.begin() + p, next++);
        check(std::to_string(runs) + " runs in");
    }
}

// --- inserting and removing with cell objects ---------------------------------

struct StyledRows : ::testing::Test {
    TExtStringGrid grid;
    // Column 1 holds "r" plus the row number and column 2 a brush colour equal to the row number,
    // giving every row two independent tags.
    void SetUp() override {
        grid.SetColCount(4);
        grid.SetRowCount(8);
        for (int r = 0; r < 8; ++r) {
            std::string text = "r";
            text += std::to_string(r);
            grid.SetCellText(1, r, text);
            grid.SetCellBrushColor(2, r, TColor(r));
        }
    }
};

TEST_F(StyledRows, InsertMovesObjectsDownAndLeavesNewRowsPlain) {
    // The pointer is compared afterwards, so the object itself must move, not a copy, and its
    // Owner must follow it to (2,5).
    auto* moved = grid.GetCellObject(2, 2);
    grid.InsertRows(2, 3);
    EXPECT_EQ(grid.RowCount(), 11);
    EXPECT_EQ(grid.GetCellObject(2, 5), moved);
    EXPECT_EQ(moved->Owner(), (TGridCoord{2, 5}));
    for (int r = 2; r < 5; ++r) {
        EXPECT_FALSE(grid.CellHasProperties(2, r));
        EXPECT_EQ(grid.GetCellText(1, r), "");
        EXPECT_EQ(grid.RowHeights(r), grid.DefaultRowHeight());
    }
    EXPECT_EQ(grid.GetCellText(1, 5), "r2");
}

TEST_F(StyledRows, RemoveKeepsTheCursorRowNumber) {
    grid.SetRow(3);
    TGridRect reported{};
    grid.OnCellsChanged = [&](QObject*, const TGridRect& r) { reported = r; };
    // Removing rows 3 and 4 keeps the cursor at 3, which now shows the former row 5; the reported
    // rectangle runs over all 4 columns from row 3 to the new last row 5.
    grid.RemoveRows(3, 2);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.GetCellText(1, 3), "r5");
    EXPECT_EQ(grid.GetCellBrushColor(2, 3), TColor(5));
    EXPECT_EQ(reported, (TGridRect{0, 3, 3, 5}));

    grid.SetRow(5);
    // With the cursor at 5 and rows 4 and 5 removed, its row no longer exists and it lands on the
    // last row.
    grid.RemoveRows(4, 2);
    EXPECT_EQ(grid.Row(), grid.RowCount() - 1);
}

TEST_F(StyledRows, ColumnsMoveWithTheirObjects) {
    // The new column 1 pushes texts to column 2 and colours to 3; removing column 2 then takes the
    // texts, so colours sit at 2 with no text.
    grid.InsertCols(1, 1);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.GetCellText(2, 4), "r4");
    EXPECT_EQ(grid.GetCellBrushColor(3, 4), TColor(4));
    EXPECT_FALSE(grid.CellHasProperties(1, 4));
    grid.RemoveCols(2, 1);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.GetCellBrushColor(2, 4), TColor(4));
    EXPECT_EQ(grid.GetCellText(2, 4), "");
}

TEST_F(StyledRows, ClearRectFreesMergedRangeAndReportsTheRectangle) {
    grid.SetCellText(1, 1, "merged");
    // Merging creates cell objects over the range; ClearRect must free every one and report
    // exactly the cleared rectangle.
    grid.MergeCellRange(1, 1, 2, 2);
    TGridRect reported{};
    grid.OnCellsChanged = [&](QObject*, const TGridRect& r) { reported = r; };
    grid.ClearRect(1, 1, 2, 2);
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 2; ++r) {
            EXPECT_FALSE(grid.CellHasProperties(c, r));
            EXPECT_EQ(grid.GetCellText(c, r), "");
        }
    EXPECT_EQ(reported, (TGridRect{1, 1, 2, 2}));
}

TEST_F(StyledRows, RemoveSelectedRowsRemovesExactlyTheMarkedOnes) {
    grid.MouseActions.DisjunctRowSelect = true;
    grid.SetRowSelected(2, true);
    grid.SetRowSelected(4, true);
    grid.SetRowSelected(7, true);
    grid.RemoveSelectedRows();
    EXPECT_EQ(grid.RowCount(), 5);
    std::vector<std::string> left;
    for (int r = 0; r < grid.RowCount(); ++r) left.push_back(grid.GetCellText(1, r));
    EXPECT_EQ(left, (std::vector<std::string>{"r0", "r1", "r3", "r5", "r6"}));
}

// A cut takes the cut rows' content and nothing else: the rows below move up
// with their objects, and the cursor keeps its row number while it exists.
TEST_F(StyledRows, CutRowsTakesExactlyTheCutRows) {
    struct TCase {
        int Row, Count, Cursor;
        std::vector<std::string> Left;
        int CursorAfter;
    };
    // The last case cuts 9 rows from 5, past the end, taking only rows 5 to 7; with cursor row 7
    // gone, the cursor is expected at row 1.
    const TCase cases[] = {
        {2, 2, 5, {"r0", "r1", "r4", "r5", "r6", "r7"}, 5},
        {6, 1, 3, {"r0", "r1", "r2", "r3", "r4", "r5", "r7"}, 3},
        {5, 9, 7, {"r0", "r1", "r2", "r3", "r4"}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + " x " + std::to_string(c.Count));
        SetUp();
        grid.SetRow(c.Cursor);
        grid.CutRows(c.Row, c.Count);
        std::vector<std::string> left;
        for (int r = 0; r < grid.RowCount(); ++r) left.push_back(grid.GetCellText(1, r));
        EXPECT_EQ(left, c.Left);
        EXPECT_EQ(grid.Row(), c.CursorAfter);
        // The row now at the cut position must carry the colour of the first row below the cut,
        // for example row 2 holding former row 4's colour; a cut that reached the end leaves
        // nothing to check.
        const int moved = c.Row < grid.RowCount() ? c.Row : -1;
        if (moved >= 0) {
            EXPECT_EQ(grid.GetCellBrushColor(2, moved), TColor(c.Row + c.Count));
        }
    }
}

TEST_F(StyledRows, AppendRowStaysAboveAVisibleFooter) {
    // A visible floating footer makes the last row a fixed footer, so the appended row goes in at
    // 7 and "r7" moves to 8.
    grid.FloatingFooter.SetVisible(true);
    EXPECT_EQ(grid.FixedFooters(), 1);
    EXPECT_TRUE(grid.FooterRowFixed());
    grid.AppendRow();
    EXPECT_EQ(grid.RowCount(), 9);
    EXPECT_EQ(grid.GetCellText(1, 8), "r7");
    EXPECT_EQ(grid.GetCellText(1, 7), "");
    grid.FloatingFooter.SetVisible(false);
    EXPECT_EQ(grid.FixedFooters(), 0);
}

// Rows appended, by the application or by Enter at the last normal cell
// with AdvanceInsert, go above the fixed footer rows: the footers keep
// their texts and stay last, and the cursor goes to the new empty row.
TEST(AppendedRows, GoAboveTheFixedFooterRows) {
    for (const int footers : {1, 2}) {
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(std::to_string(footers) + (byKey ? " footers, Enter" : " footers, AppendRow"));
            TExtStringGrid grid;
            grid.resize(400, 400);
            grid.SetColCount(4);
            grid.SetRowCount(8);
            for (int r = 0; r < 8; ++r) grid.SetCellText(1, r, "r" + std::to_string(r));
            grid.SetFixedFooters(footers);
            // The last row above the footers, e.g. 6 with one footer of 8 rows.
            const int lastNormal = 7 - footers;
            if (byKey) {
                grid.SetOptions(grid.Options() | goEditing);
                grid.Navigation.AdvanceOnEnter = true;
                grid.Navigation.AdvanceInsert = true;
                grid.Navigation.AdvanceDirection = adLeftRight;
                grid.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
                // Column 3 is the last of four, so Enter with left-to-right advance runs past the
                // row end, where AdvanceInsert adds a row.
                grid.FocusCell(3, lastNormal, true);
                QTest::keyClick(&grid, Qt::Key_Return);
                // If the first Return left focus in a separate editor widget, a second Return is
                // sent there so the advance happens from the editor.
                if (QWidget* editor = QApplication::focusWidget(); editor && editor != &grid)
                    QTest::keyClick(editor, Qt::Key_Return);
            } else {
                grid.AppendRow();
            }
            ASSERT_EQ(grid.RowCount(), 9);
            EXPECT_EQ(grid.GetCellText(1, lastNormal + 1), "") << "the new row";
            for (int f = 0; f < footers; ++f)
                EXPECT_EQ(grid.GetCellText(1, 8 - f), "r" + std::to_string(7 - f)) << "footer row " << f;
            if (byKey) {
                EXPECT_EQ(grid.Row(), lastNormal + 1);
            }
        }
    }
}

// --- geometry -------------------------------------------------------------------

TEST(Geometry, HitTestsAndScrolledRectangles) {
    TExtStringGrid grid;
    grid.resize(400, 300);
    grid.SetColCount(50);
    grid.SetRowCount(200);
    // The probes assume 64-pixel columns: x 63 is still column 0 and 64 column 1; widened column 3
    // covers x 192 to 291, so 292 is column 4.
    grid.SetColWidths(3, 100);
    struct Probe {
        int x, y, col, row;
    } probes[] = {
        {5, 5, 0, 0}, {64, 21, 1, 1}, {63, 20, 0, 0}, {64 * 3 + 99, 25, 3, 1}, {64 * 3 + 100, 25, 4, 1},
    };
    for (const auto& p : probes) {
        TGridCoord c = grid.MouseCoord(p.x, p.y);
        EXPECT_EQ(c, (TGridCoord{p.col, p.row})) << p.x << "," << p.y;
    }
    // Scrolled to row 50 and column 10, x 70 falls just past fixed column 0 into column 10, while
    // x 10 stays in the fixed column.
    grid.SetTopRow(50);
    grid.SetLeftCol(10);
    EXPECT_EQ(grid.MouseCoord(70, 25), (TGridCoord{10, 50}));
    EXPECT_EQ(grid.MouseCoord(10, 25), (TGridCoord{0, 50}));
    // a cell scrolled out lies above the visible area
    TRect r = grid.GetPlainCellRect(5, 40);
    EXPECT_LT(r.Bottom, 21);
    EXPECT_TRUE(grid.CellRect(5, 40).IsEmpty());
    // GotoCell moves the cursor and scrolls the cell into view, so its CellRect is no longer
    // empty.
    grid.GotoCell(30, 150);
    EXPECT_EQ(grid.Col(), 30);
    EXPECT_EQ(grid.Row(), 150);
    EXPECT_FALSE(grid.CellRect(30, 150).IsEmpty());
}

TEST(Geometry, RefusesMovesOutsideTheGrid) {
    TExtStringGrid grid;
    EXPECT_THROW(grid.SetRow(99), EExtGridError);
}

// A grid freed before its form: resizing the form afterwards must not reach it.
struct WatchingGrid : TExtStringGrid {
    // Points at a counter owned by the test, raised on each FormResized call.
    int* count = nullptr;
    using TExtStringGrid::TExtStringGrid;
    void FormResized(int, int, int, int) override { ++*count; }
};

TEST(FormResize, FreedGridIsNotCalledByItsForm) {
    auto* form = new QWidget;
    form->resize(300, 200);
    int count = 0;
    // Made a child of the form, so resizing the form reaches the grid's FormResized.
    auto* grid = new WatchingGrid(form);
    grid->count = &count;
    form->show();
    form->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(count, 1);
    delete grid;
    // After the grid is deleted, a further form resize must leave the count at 1.
    form->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(count, 1);
    delete form;
}

}  // namespace
