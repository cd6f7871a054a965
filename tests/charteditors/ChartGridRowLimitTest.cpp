// Text set in a data grid cell far below its rows: the grid takes a cell of
// the rows it shows, or of the line just below them where a new point is
// typed, and passes over rows past that (no point is made for them).
#include "EditorTestSupport.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/line/LineSeries.h"
#include "charteditors/controls/ChartGrid.h"

#include <climits>

using namespace cb::charteditors;
using cb::chart::TChartSeries;

namespace {

TEST(ChartGridRowLimit, CellsPastTheNewPointLineMakeNoPoints) {
    cb::chart::TChart chart;
    chart.resize(400, 300);
    TChartSeries* longer = chart.AdoptSeries(std::make_unique<cb::chart::TLineSeries>());
    TChartSeries* shorter = chart.AdoptSeries(std::make_unique<cb::chart::TLineSeries>());
    for (int i = 0; i < 5; ++i) longer->AddValue(10 + i, "p");
    for (int i = 0; i < 2; ++i) shorter->AddValue(20 + i);
    TChartGrid grid;
    grid.SetChart(&chart);
    const int headers = grid.HeaderRows();
    auto columnOf = [&](TChartSeries* s) {
        for (int c = 1; c < grid.ColCount(); ++c)
            if (grid.ColumnList(c) == &s->MandatoryList()) return c;
        return -1;
    };
    const int labels = grid.LabelsColumn();
    ASSERT_GT(labels, 0);
    ASSERT_GT(columnOf(shorter), 0);

    // Rows past the line below the points, at the ends of an int: nothing.
    for (int row : {headers + 6, headers + 1000, INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE(row);
        for (int col : {labels, columnOf(longer), columnOf(shorter)}) grid.SetCellText(col, row, "7");
        EXPECT_EQ(longer->PointCount(), 5);
        EXPECT_EQ(shorter->PointCount(), 2);
    }
    for (int row : {INT_MIN, -1}) {
        grid.SetCellText(columnOf(longer), row, "7");
        EXPECT_EQ(longer->PointCount(), 5);
    }

    // A row the grid shows: the shorter series is filled up to it.
    grid.SetCellText(columnOf(shorter), headers + 4, "8");
    EXPECT_EQ(shorter->PointCount(), 5);
    EXPECT_TRUE(shorter->IsEmptyPoint(3));
    EXPECT_DOUBLE_EQ(shorter->MandatoryValue(4), 8);

    // The line below the points takes a new point.
    grid.SetCellText(columnOf(longer), headers + 5, "9");
    EXPECT_EQ(longer->PointCount(), 6);
    EXPECT_DOUBLE_EQ(longer->MandatoryValue(5), 9);
    grid.SetCellText(labels, headers + 6, "new");
    EXPECT_EQ(longer->PointCount(), 7);
    EXPECT_EQ(longer->PointLabel(6), "new");
}

}  // namespace
