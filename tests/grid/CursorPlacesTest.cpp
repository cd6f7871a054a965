// Where the current cell may go and how the grid brings a cell into view:
// the tree's node column, the fixed footer row, merged ranges left by the
// arrow keys (also from a covered cell set directly), the fixed right
// columns and footer rows, GotoCell's centring, and the hidden selection.
#include "grid/CellGraphic.h"
#include "grid/ExtStringGrid.h"
#include "grid/draw/GridScrollBar.h"

#include "GridTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;
using cb::grid::test::Px;

namespace {

struct ShownGrid : ::testing::Test {
    TExtStringGrid g;
    void Show(int cols, int rows, int w = 400, int h = 300) {
        g.SetColCount(cols);
        g.SetRowCount(rows);
        g.resize(w, h);
        g.show();
        QApplication::setActiveWindow(&g);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        g.setFocus();
    }
    void ClickCell(int col, int row) {
        const TRect r = g.CellRect(col, row);
        QTest::mouseClick(&g, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
};

// Column 0 of a tree belongs to its nodes: neither keys nor callers put the
// cursor there, unless the grid selects whole rows. The events still fire.
TEST_F(ShownGrid, TheNodeColumnOfATreeIsNoPlaceForTheCursor) {
    Show(4, 6);
    g.SetFixedCols(0);
    g.FocusCell(1, 2, true);
    // Without a node, column 0 is a cell like any other.
    QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(g.Col(), 0);
    g.FocusCell(1, 2, true);

    g.CreateCellGraphic(0, 4)->CellType = ctNode;
    std::vector<int> asked;
    g.OnColChanging = [&](QObject*, int, int to, bool&) { asked.push_back(to); };
    QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(g.Col(), 1);
    QTest::keyClick(&g, Qt::Key_Home);
    EXPECT_EQ(g.Col(), 1);
    g.SetCol(0);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(asked, (std::vector<int>{0, 0, 0}));

    g.SetOptions(g.Options() | goRowSelect);
    g.SetCol(0);
    EXPECT_EQ(g.Col(), 0);
}

// With the footer shown as the fixed last row, that row is never current:
// not by a key, a click or a caller, and PageDown stops on the row above.
// The footer row paints in the grid's colour only.
TEST_F(ShownGrid, TheFixedFooterRowIsNeverCurrent) {
    Show(4, 6, 400, 400);
    g.FloatingFooter.SetFooterStyle(fsFixedLastRow);
    g.FloatingFooter.SetVisible(true);
    g.FocusCell(1, 2, true);
    g.SetRow(5);
    EXPECT_EQ(g.Row(), 2);
    ClickCell(1, 5);
    EXPECT_EQ(g.Row(), 2);
    QTest::keyClick(&g, Qt::Key_PageDown);
    EXPECT_EQ(g.Row(), 4);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 4);

    g.SetColor(0x00FF00);
    g.SetCells(1, 5, "XXXXXXXX");
    const QImage img = g.RenderToImage();
    const TRect r = g.CellRect(1, 5);
    int other = 0;
    for (int x = r.Left; x < r.Right; ++x)
        for (int y = r.Top; y < r.Bottom; ++y)
            if (Px(img, x, y) != 0x00FF00) ++other;
    EXPECT_EQ(other, 0);
}

// The arrow keys leave a merged range in one step, from its base cell and
// from a covered cell the cursor was put on directly.
TEST_F(ShownGrid, ArrowKeysLeaveAMergedRangeInOneStep) {
    Show(8, 8, 600, 300);
    g.MergeCellRange(2, 2, 3, 2);  // columns 2..4, rows 2..3
    const struct {
        int Col, Row;
        Qt::Key Key;
        int WantCol, WantRow;
    } cases[] = {
        {2, 2, Qt::Key_Right, 5, 2}, {2, 2, Qt::Key_Down, 2, 4}, {5, 2, Qt::Key_Left, 2, 2},
        {2, 4, Qt::Key_Up, 2, 2},    {4, 3, Qt::Key_Left, 1, 3}, {4, 3, Qt::Key_Up, 4, 1},
        {4, 3, Qt::Key_Right, 5, 3}, {3, 3, Qt::Key_Down, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row) + " key " + std::to_string(c.Key));
        g.FocusCell(1, 1, true);
        g.SetCol(c.Col);
        g.SetRow(c.Row);
        QTest::keyClick(&g, c.Key);
        EXPECT_EQ(g.Col(), c.WantCol);
        EXPECT_EQ(g.Row(), c.WantRow);
    }
}

// Left and Up from a covered cell the cursor was put on directly step out
// of the range from its first column (row), and the selection goes along,
// with or without Ctrl; a later change of the counts keeps the selection on
// the grid, around the cursor.
TEST_F(ShownGrid, KeysFromACoveredCellTakeTheSelectionAlong) {
    Show(6, 6, 600, 300);
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    const struct {
        int Col, Row;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        int WantCol, WantRow;
    } cases[] = {
        {1, 0, Qt::Key_Left, Qt::ControlModifier, 0, 0},
        {1, 0, Qt::Key_Left, Qt::NoModifier, 0, 0},
        {3, 2, Qt::Key_Up, Qt::ControlModifier, 3, 0},
        {3, 1, Qt::Key_Up, Qt::NoModifier, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row) + " key " + std::to_string(c.Key) +
                     (c.Mods ? " with Ctrl" : ""));
        g.SetColCount(6);
        g.SetRowCount(6);
        g.MergeCellRange(0, 0, 2, 1);  // columns 0..1 of row 0
        g.MergeCellRange(3, 0, 1, 3);  // rows 0..2 of column 3
        g.FocusCell(5, 5, true);
        g.SetCol(c.Col);
        g.SetRow(c.Row);
        QTest::keyClick(&g, c.Key, c.Mods);
        EXPECT_EQ(g.Col(), c.WantCol);
        EXPECT_EQ(g.Row(), c.WantRow);
        EXPECT_EQ(g.Selection(), (TGridRect{c.WantCol, c.WantRow, c.WantCol, c.WantRow}));
        // Fewer columns, then fewer rows, than the cursor stood on before.
        g.SetColCount(c.WantCol + 1);
        g.SetRowCount(c.WantRow + 1);
        const TGridRect s = g.Selection();
        EXPECT_LE(s.Left, s.Right);
        EXPECT_LE(s.Top, s.Bottom);
        EXPECT_LT(s.Right, g.ColCount());
        EXPECT_LT(s.Bottom, g.RowCount());
        EXPECT_EQ(s, (TGridRect{g.Col(), g.Row(), g.Col(), g.Row()}));
    }
}

// A selection left standing past the new last row or column (set by a
// caller) is held to the grid as the counts shrink, never inverted.
TEST(Selection, ShrinkingCountsHoldTheSelectionToTheGrid) {
    TExtStringGrid g;
    g.SetColCount(8);
    g.SetRowCount(8);
    g.SetOptions(g.Options() | goRangeSelect);
    g.SetSelection({4, 4, 6, 6});
    g.FocusCell(1, 1, false);  // the anchor stays at 4,4
    g.SetColCount(3);
    g.SetRowCount(3);
    const TGridRect s = g.Selection();
    EXPECT_EQ(s, (TGridRect{1, 1, 2, 2}));
}

// Fixed right columns and footer rows paint as fixed cells and take no
// cursor.
TEST_F(ShownGrid, FixedRightColumnsAndFooterRowsAreFixedCells) {
    Show(5, 5);
    g.SetLook(glStandard);
    g.SetFixedColor(0x00FFFF);
    g.SetFixedRightCols(1);
    g.SetFixedFooters(1);
    const QImage img = g.RenderToImage();
    for (auto [col, row] : {std::pair{4, 2}, std::pair{2, 4}}) {
        const TRect r = g.CellRect(col, row);
        EXPECT_EQ(Px(img, r.Left + 5, r.Top + 5), 0x00FFFFu) << col << "," << row;
    }
    const TRect normal = g.CellRect(2, 2);
    EXPECT_NE(Px(img, normal.Left + 5, normal.Top + 5), 0x00FFFFu);
    g.FocusCell(1, 1, true);
    g.SetCol(4);
    g.SetRow(4);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
}

// GotoCell leaves a visible cell (and the cursor) alone, brings another
// into the middle of the view, and ignores cells past the grid.
TEST_F(ShownGrid, GotoCellCentresACellOutOfView) {
    Show(40, 100);
    g.GotoCell(2, 2);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.LeftCol(), 1);
    EXPECT_EQ(g.TopRow(), 1);
    const int cols = g.VisibleColCount();
    const int rows = g.VisibleRowCount();
    g.GotoCell(30, 60);
    EXPECT_EQ(g.Col(), 30);
    EXPECT_EQ(g.Row(), 60);
    EXPECT_EQ(g.LeftCol(), 30 - cols / 2);
    EXPECT_EQ(g.TopRow(), 60 - rows / 2);
    g.GotoCell(40, 2);
    g.GotoCell(2, 100);
    EXPECT_EQ(g.Col(), 30);
    EXPECT_EQ(g.Row(), 60);
}

// The hidden selection lies just outside the grid and comes back as it was.
TEST(HiddenSelection, LiesOutsideTheGridAndComesBack) {
    TExtStringGrid g;
    g.SetColCount(5);
    g.SetRowCount(6);
    g.SetSelection({1, 1, 3, 2});
    g.HideSelection();
    EXPECT_EQ(g.Selection(), (TGridRect{5, 6, 5, 6}));
    EXPECT_FALSE(g.IsCellSelected(2, 2));
    g.RestoreSelection();
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 3, 2}));
}

// The horizontal thumb's hint counts from the first normal column.
TEST_F(ShownGrid, HorizontalThumbHintNamesTheColumn) {
    Show(40, 10);
    g.ScrollHints = shHorizontal;
    std::vector<std::string> hints;
    g.OnScrollHint = [&](QObject*, int, std::string& h) { hints.push_back(h); };
    TGridScrollBar* bar = g.HorzScrollBar();
    emit bar->sliderMoved(bar->minimum());
    emit bar->sliderMoved(bar->maximum());
    emit g.VertScrollBar()->sliderMoved(1);
    emit bar->sliderReleased();
    EXPECT_EQ(hints, (std::vector<std::string>{"Col : 1", "Col : " + std::to_string(40 - g.VisibleColCount())}));
}

// Headers go into the fixed row and column only, a "\n" in them becomes a
// line break, and extra entries are dropped.
TEST(Headers, RowHeadersNeedAFixedColumn) {
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(2, 0, "old");
    g.SetColumnHeaders({"A\\nB", "x"});
    EXPECT_EQ(g.Cells(0, 0), "A\rB");
    EXPECT_EQ(g.Cells(2, 0), "");
    g.SetRowHeaders({"r0", "r1", "r2", "r3"});
    EXPECT_EQ(g.Cells(0, 1), "r1");
    EXPECT_EQ(g.Cells(0, 2), "r2");
    g.SetFixedCols(0);
    g.SetRowHeaders({"q0", "q1"});
    EXPECT_EQ(g.Cells(0, 1), "r1");
}

// An arrow key in a merged range steps from the range's far edge, but the
// current cell moves only by the step: a move the selection events refuse
// leaves the current cell and the selection where they were, from the base
// cell and from a covered cell the cursor was put on directly.
TEST_F(ShownGrid, ARefusedArrowKeyLeavesTheCursorInItsMergedRange) {
    Show(8, 8, 600, 300);
    g.MergeCellRange(2, 2, 3, 2);  // columns 2..4, rows 2..3
    const struct {
        int Col, Row;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
    } cases[] = {
        {2, 2, Qt::Key_Right, {}},
        {2, 2, Qt::Key_Down, {}},
        {4, 3, Qt::Key_Left, {}},
        {4, 3, Qt::Key_Up, {}},
        {2, 2, Qt::Key_Right, Qt::ShiftModifier},
        {2, 2, Qt::Key_Down, Qt::ShiftModifier},
    };
    const std::function<void()> refusals[] = {
        [&] { g.OnCellChanging = [](QObject*, int, int, int, int, bool& allow) { allow = false; }; },
        [&] { g.OnSelectCell = [](QObject*, int, int, bool& can) { can = false; }; },
    };
    for (const auto& refuse : refusals)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row) + " key " + std::to_string(c.Key) +
                         (c.Mods ? " with Shift" : ""));
            g.OnCellChanging = nullptr;
            g.OnSelectCell = nullptr;
            g.FocusCell(1, 1, true);
            g.SetCol(c.Col);
            g.SetRow(c.Row);
            const TGridRect selection = g.Selection();
            refuse();
            QTest::keyClick(&g, c.Key, c.Mods);
            EXPECT_EQ(g.Col(), c.Col);
            EXPECT_EQ(g.Row(), c.Row);
            EXPECT_EQ(g.Selection(), selection);
        }
    g.OnCellChanging = nullptr;
    g.OnSelectCell = nullptr;
}

}  // namespace
