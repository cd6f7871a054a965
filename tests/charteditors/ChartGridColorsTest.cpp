// The data grid's colour column: each point's colour chosen with the
// keyboard or a double click, written to the point, told to the host.
#include "EditorTestSupport.h"
#include "chart/series/line/LineSeries.h"
#include "charteditors/controls/ChartGrid.h"

#include <QApplication>

using namespace cb::charteditors;
using cb::chart::TChartSeries;

namespace {

// Gives each test one line series with three points, Y 10, 11 and 12, shown in a focused grid with
// its colour column on; every OnChangeColor call bumps changes, which the tests compare against.
class ChartGridColors : public ::testing::Test {
protected:
    void SetUp() override {
        chart = std::make_unique<cb::chart::TChart>();
        line = chart->AdoptSeries(std::make_unique<cb::chart::TLineSeries>());
        for (int i = 0; i < 3; ++i) line->AddValue(10 + i);
        grid.resize(400, 260);
        grid.SetChart(chart.get());
        grid.SetShowColors(true);
        grid.OnChangeColor = [this] { ++changes; };
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
    }
    // Takes the column first and the row second, while the model's index takes the row first.
    void GoTo(int col, int row) { grid.setCurrentIndex(grid.model()->index(row, col)); }

    std::unique_ptr<cb::chart::TChart> chart;
    TChartSeries* line = nullptr;
    TChartGrid grid;
    int changes = 0;
};

TEST_F(ChartGridColors, EachKeyAndTheDoubleClickChooseThePointsColour) {
    // The colour column follows the number column, so point i's colour cell is column 1, row
    // HeaderRows() + i.
    ASSERT_EQ(grid.ColorsColumn(), 1);
    const int first = grid.HeaderRows();
    struct Case {
        const char* how;
        std::function<void()> open;
        int point;
        unsigned color;
    };
    // Each case opens the dialog its own way on a different point with a different colour, so a
    // colour left over from an earlier case cannot pass for a new one.
    const Case cases[] = {
        {"Enter", [&] { QTest::keyClick(&grid, Qt::Key_Return); }, 0, 0x123456},
        {"space", [&] { QTest::keyClick(&grid, Qt::Key_Space); }, 1, 0x345612},
        {"F2", [&] { QTest::keyClick(&grid, Qt::Key_F2); }, 2, 0x561234},
        {"double click",
         [&] {
             // The double click aims at point 1's cell by its position on screen, so the GoTo
             // before it must pick that same cell.
             const QRect cell = grid.visualRect(grid.model()->index(first + 1, 1));
             cbtest::DoubleClick(grid.viewport(), cell.center());
         },
         1, 0x0A0B0C},
    };
    for (const Case& c : cases) {
        GoTo(1, first + c.point);
        const int before = changes;
        // Queued before the dialog opens, so the dialog answers with c.color as soon as it
        // appears.
        cbtest::ChooseColorInNextDialog(c.color);
        c.open();
        QApplication::processEvents();
        EXPECT_EQ(line->PointColor(c.point), c.color) << c.how;
        EXPECT_EQ(changes, before + 1) << c.how;
        EXPECT_TRUE(line->ManualData()) << c.how;
        EXPECT_FALSE(grid.Editing()) << c.how << ": the colour column has no text editor";
    }
    // A cancelled dialog changes nothing and tells nothing.
    GoTo(1, first);
    const int before = changes;
    cbtest::CancelNextColorDialog();
    QTest::keyClick(&grid, Qt::Key_Return);
    QApplication::processEvents();
    // Point 0 still holds 0x123456, the colour the Enter case gave it.
    EXPECT_EQ(line->PointColor(0), 0x123456u);
    EXPECT_EQ(changes, before);
}

TEST_F(ChartGridColors, SetCellColorWritesOnlyAPointThatExists) {
    const int first = grid.HeaderRows();
    GoTo(1, first + 2);
    grid.SetCellColor(0x123456);
    EXPECT_EQ(line->PointColor(2), 0x123456u);
    EXPECT_EQ(changes, 1);
    // Colours are stored as 0x00BBGGRR: 0x123456 shows as red 0x56, green 0x34 and blue 0x12 in
    // the cell's background.
    EXPECT_EQ(grid.model()->index(first + 2, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0x56, 0x34, 0x12));
    // The number column is no point's: nothing is written or told.
    GoTo(0, first);
    // Column 0 on the first point's row: no point owns the cell, so the change count stays at 1
    // and no point is added.
    grid.SetCellColor(0x654321);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(line->PointCount(), 3);
}

}  // namespace
