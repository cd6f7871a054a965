// A control over a merged range follows the scroll as the range does: it
// keeps the range's size while any row of the range shows, whichever row
// scrolled away, and shows only the part below the fixed row.
#include "grid/ExtStringGrid.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace cb::grid;

namespace {

QRect Rect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

TEST(CellControlScroll, ARangeControlKeepsItsSizeWhileAnyRowOfTheRangeShows) {
    TExtStringGrid grid;
    grid.SetColCount(5);
    grid.SetRowCount(40);
    grid.SetDefaultColWidth(64);
    grid.SetDefaultRowHeight(20);
    for (int r = 1; r < 40; ++r) grid.SetCells(1, r, "row " + std::to_string(r));
    grid.resize(360, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Column 2, rows 3 to 6: four rows of 20 pixels under one control.
    grid.MergeCellRange(2, 3, 1, 4);
    QLineEdit control(&grid);
    control.show();
    grid.SetCellControl(2, 3, &control);
    const int fixedHeight = grid.RowHeights(0);

    const struct {
        int TopRow;
        int RowsShown;  // rows of the range in view (0: none)
    } steps[] = {{1, 4}, {4, 3}, {6, 1}, {7, 0}, {5, 2}, {3, 4}, {1, 4}};
    for (const auto& s : steps) {
        SCOPED_TRACE("top row " + std::to_string(s.TopRow));
        grid.SetTopRow(s.TopRow);
        ASSERT_EQ(grid.TopRow(), s.TopRow);
        if (s.RowsShown == 0) {
            EXPECT_EQ(control.size(), QSize(0, 0));
            continue;
        }
        const QRect range = Rect(grid.GetMergedCellRect(2, 3));
        EXPECT_EQ(range.size(), QSize(64, 80));
        EXPECT_EQ(control.geometry(), range);
        // The rows scrolled under the fixed row are not shown.
        const QRect shown = control.mask().isEmpty() ? control.rect() : control.mask().boundingRect();
        EXPECT_EQ(shown.height(), 20 * s.RowsShown);
        EXPECT_EQ(control.mapToParent(shown.topLeft()).y(), s.RowsShown == 4 ? range.top() : fixedHeight);
        if (s.TopRow == 5) {
            control.setText("a control over rows 3 to 6");
            grid.grab().save(QDir::temp().filePath("cb-grid-range-control-scrolled.png"));
        }
    }
}

}  // namespace
