// Sizing a row with the mouse: with AllRowSize every other normal row takes
// the same factor, OnEndRowSize names the sized row once; a new size of the
// window fires OnResize.
#include "grid/ExtStringGrid.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace cb::grid;

namespace {

TEST(RowSizing, SizingOneRowScalesTheOthersWithAllRowSize) {
    TExtStringGrid grid;
    grid.SetScrollBars(ssNone);
    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.resize(300, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.SetOptions(grid.Options() | goRowSizing);
    std::vector<int> ends;
    grid.OnEndRowSize = [&](QObject*, int r) { ends.push_back(r); };
    const auto drag = [&](int row, int by) {
        const TRect r = grid.CellRect(0, row);
        const QPoint edge(5, r.Bottom - 1);
        QTest::mousePress(&grid, Qt::LeftButton, {}, edge);
        QTest::mouseMove(&grid, edge + QPoint(0, by));
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, edge + QPoint(0, by));
    };
    for (int r = 0; r < 4; ++r) grid.SetRowHeights(r, 20);
    drag(2, 10);
    EXPECT_EQ(grid.RowHeights(2), 30);
    EXPECT_EQ(grid.RowHeights(1), 20);

    grid.MouseActions.AllRowSize = true;
    for (int r = 0; r < 4; ++r) grid.SetRowHeights(r, 20);
    drag(2, 20);
    EXPECT_EQ(grid.RowHeights(2), 40);
    EXPECT_EQ(grid.RowHeights(1), 40);
    EXPECT_EQ(grid.RowHeights(3), 40);
    EXPECT_EQ(grid.RowHeights(0), 20);  // fixed
    EXPECT_EQ(ends, (std::vector<int>{2, 2}));

    int resized = 0;
    grid.OnResize = [&](QObject*) { ++resized; };
    grid.resize(310, 300);
    EXPECT_EQ(resized, 1);
}

}  // namespace
