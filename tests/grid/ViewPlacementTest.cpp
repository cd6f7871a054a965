// Where the grid shows itself and its cells: the height of whole rows, a
// cell brought into view only when it is out of view, and the footer row
// that is no cell to go to.
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

using namespace cb::grid;

namespace {

// With IntegralHeight the grid takes a height of whole default rows: less
// one pixel, and less the horizontal bar's room when no bar is needed.
TEST(ViewPlacement, IntegralHeightShowsWholeRows) {
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(30);
    g.SetBounds(0, 0, 300, 100);
    EXPECT_EQ(g.height(), 100);
    g.SetIntegralHeight(true);
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    g.SetBounds(0, 0, 300, 100);
    EXPECT_EQ(g.height(), 100 + 21 - 100 % 21 - 1 - bar);
    // Columns past the width: whole rows above the bar.
    g.SetColCount(30);
    g.SetBounds(0, 0, 300, 100);
    EXPECT_EQ(g.height(), 100 - 100 % 21 - 1);
    g.SetIntegralHeight(false);
    g.SetBounds(0, 0, 300, 100);
    EXPECT_EQ(g.height(), 100);
}

// GotoCell scrolls a cell out of view to the middle and makes it current;
// a cell in view changes neither the scroll position nor the current cell.
TEST(ViewPlacement, GotoCellMovesOnlyForACellOutOfView) {
    TExtStringGrid g;
    g.resize(300, 200);
    g.SetColCount(40);
    g.SetRowCount(100);
    g.FocusCell(1, 1, true);
    g.GotoCell(2, 3);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(g.LeftCol(), 1);
    g.GotoCell(20, 60);
    EXPECT_EQ(g.Col(), 20);
    EXPECT_EQ(g.Row(), 60);
    EXPECT_FALSE(g.CellRect(20, 60).IsEmpty());
    const int top = g.TopRow();
    g.GotoCell(20, 61);
    EXPECT_EQ(g.Row(), 60);
    EXPECT_EQ(g.TopRow(), top);
    // Outside the grid: nothing.
    g.GotoCell(40, 5);
    g.GotoCell(5, -1);
    EXPECT_EQ(g.Col(), 20);
}

// The floating footer's last row is painted as a footer and never becomes
// the current cell, by a click or by the caller.
TEST(ViewPlacement, TheFixedFooterRowIsNoCellToGoTo) {
    TExtStringGrid g;
    g.resize(300, 300);
    g.SetColCount(4);
    g.SetRowCount(6);
    g.FloatingFooter.SetVisible(true);
    ASSERT_TRUE(g.FooterRowFixed());
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.FocusCell(2, 2, true);
    const TRect last = g.CellRect(2, 5);
    ASSERT_FALSE(last.IsEmpty());
    QTest::mouseClick(&g, Qt::LeftButton, {}, QPoint((last.Left + last.Right) / 2, (last.Top + last.Bottom) / 2));
    EXPECT_EQ(g.Row(), 2);
    g.FocusCell(2, 5, true);
    EXPECT_EQ(g.Row(), 2);
    g.FocusCell(2, 4, true);
    EXPECT_EQ(g.Row(), 4);
}

}  // namespace
