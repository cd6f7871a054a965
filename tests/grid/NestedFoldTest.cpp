// A node whose group holds folded nodes: folding it puts its rows out of
// view among the rows its inner nodes folded before, and unfolding brings
// every row back in order, each display row numbered as the row it shows.
#include "grid/ExtStringGrid.h"

#include <gtest/gtest.h>

#include <string>

using namespace cb::grid;

namespace {

// Every display row shows the text of the real row it is numbered as, and
// real rows follow one another upwards.
void ExpectNumbered(const TExtStringGrid& grid, const std::string& step) {
    int last = -1;
    for (int d = 0; d < grid.RowCount(); ++d) {
        const int real = grid.DisplayToRealRow(d);
        ASSERT_EQ(grid.Cells(1, d), "row " + std::to_string(real)) << step << ", display row " << d;
        ASSERT_GT(real, last) << step << ", display row " << d;
        last = real;
    }
}

TEST(NestedFold, FoldingAroundFoldedNodesKeepsEveryRowInItsPlace) {
    // Every 101 rows from row 10 an outer node over ten inner nodes, each
    // inner node over the 9 rows below it: enough rows out of view that a
    // fold among them is put in gap by gap.
    constexpr int kEvery = 101, kGroups = 120, kRows = 10 + kGroups * kEvery + 10;
    TExtStringGrid grid;
    grid.BeginUpdate();
    grid.SetColCount(3);
    grid.SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r) grid.SetCells(1, r, "row " + std::to_string(r));
    for (int outer = 10; outer + kEvery <= kRows; outer += kEvery) {
        TCellGraphic* node = grid.CreateCellGraphic(0, outer);
        node->CellType = ctNode;
        node->CellIndex = 11;  // itself and its ten inner nodes while they are folded
        for (int inner = outer + 1; inner < outer + kEvery; inner += 10) {
            TCellGraphic* n = grid.CreateCellGraphic(0, inner);
            n->CellType = ctNode;
            n->CellIndex = 10;
        }
    }
    grid.EndUpdate();
    for (int outer = 10; outer + kEvery <= kRows; outer += kEvery)
        for (int inner = outer + 1; inner < outer + kEvery; inner += 10) grid.ContractNode(inner);
    const int folded = kRows - kGroups * 90;
    ASSERT_EQ(grid.RowCount(), folded);
    ExpectNumbered(grid, "inner nodes folded");

    // The first outer node and one in the middle fold their ten shown rows.
    const int middle = 10 + 59 * kEvery;
    for (int outer : {10, middle}) {
        grid.ContractNode(outer);
        EXPECT_TRUE(grid.IsNodeContracted(grid.RealToDisplayRow(outer)));
    }
    EXPECT_EQ(grid.RowCount(), folded - 20);
    EXPECT_EQ(grid.Cells(1, 11), "row 111");
    EXPECT_TRUE(grid.IsRowHidden(11) && grid.IsRowHidden(101) && grid.IsRowHidden(middle + 1));
    EXPECT_FALSE(grid.IsRowHidden(111));
    ExpectNumbered(grid, "outer nodes folded");

    // Unfolding brings back every row of the group, its inner rows too.
    grid.ExpandNode(middle);
    EXPECT_EQ(grid.RowCount(), folded - 10 + 90);
    ExpectNumbered(grid, "one outer node unfolded");
    grid.UnhideAllRows();
    EXPECT_EQ(grid.RowCount(), kRows);
    ExpectNumbered(grid, "all rows shown");
}

}  // namespace
