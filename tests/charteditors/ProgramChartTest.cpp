// The editors on the program's own chart: the chart view after a real query
// on the sample cube.
#include "EditorTestSupport.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/ChartLegend.h"
#include "chart/panel/PlotShape.h"
#include "chart/series/ChartValueList.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/ChartPen.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/PenDialog.h"
#include "charteditors/controls/ChartGrid.h"
#include "charteditors/controls/ChartScrollBar.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/GradientEditor.h"
#include "charteditors/style/ShapeEditor.h"

#include "tests/app/ChartViewTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include <QSpinBox>

using namespace cb::charteditors;

namespace {

// Adds nothing to cbtest::ChartViewFixture: each test calls OpenChartView first, then works on the
// fixture's view and the chart it shows.
class ProgramChart : public cbtest::ChartViewFixture {};

// The chart view's own scroll bar is left hidden and tied to no chart. It still keeps its steps:
// 3000 for a large change and 300 for a small one, with a page size of 0.
TEST_F(ProgramChart, TheViewsScrollBarIsHiddenAndBoundToNoChart) {
    OpenChartView();
    TChartScrollBar* bar = view->csbScroller;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->Chart(), nullptr);
    EXPECT_EQ(bar->LargeChange(), 3000);
    EXPECT_EQ(bar->SmallChange(), 300);
    EXPECT_EQ(bar->PageSize(), 0);
}

TEST_F(ProgramChart, PenDialogOnASeriesPenThenCancel) {
    OpenChartView();
    cb::chart::TChart* chart = view->chartGraph();
    ASSERT_GT(chart->NumberOfSeries(), 0);
    cb::chart::TChartSeries* series = chart->SeriesAt(0);
    cb::chart::TChartPen& pen = series->Pen();
    const int width = pen.Width();
    TButtonPen button(view);
    button.LinkPen(TEditedObject::Part(&pen, series));
    // This handler is set before the click and runs inside the pen dialog the click opens. The
    // width changes at once, before any OK, and Escape must take it back, which the check after
    // the click proves.
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        ASSERT_NE(d, nullptr);
        // Focus comes first, so the Up key steps this spin box by one and no other control.
        d->SEWidth->setFocus();
        QTest::keyClick(d->SEWidth, Qt::Key_Up);
        EXPECT_EQ(pen.Width(), width + 1);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    button.click();
    EXPECT_EQ(pen.Width(), width);
}

TEST_F(ProgramChart, StyleEditorsOnTheLegendAndPanelThenCancel) {
    OpenChartView();
    cb::chart::TChart* chart = view->chartGraph();
    cb::chart::TChartLegend& legend = chart->Legend();
    // Only whether the legend is round is kept, so the check holds whatever style it started with.
    // The round box flips that, and Escape flips it back.
    const bool round = legend.ShapeStyle() == cb::chart::fosRoundRectangle;
    TFormPlotShape* shape =
        CreateShapeEditor(view, TEditedObject::Part<cb::chart::TPlotCustomShape>(&legend, chart), nullptr);
    shape->show();
    shape->CBRound->click();
    EXPECT_NE(legend.ShapeStyle() == cb::chart::fosRoundRectangle, round);
    QTest::keyClick(shape, Qt::Key_Escape);
    EXPECT_EQ(legend.ShapeStyle() == cb::chart::fosRoundRectangle, round);
    delete shape;

    cb::chart::TPlotGradient& gradient = chart->Gradient();
    const int direction = int(gradient.Direction());
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotGradientEditor*>(w);
        ASSERT_NE(d, nullptr);
        d->CBDirection->setCurrentIndex(int(cb::chart::gdRadial));
        EXPECT_EQ(gradient.Direction(), cb::chart::gdRadial);
        d->BCancel->click();
    });
    // Cancel makes EditGradient return false, and the radial direction already seen on the
    // gradient must be undone.
    EXPECT_FALSE(EditGradient(view, TEditedObject::Part(&gradient, chart)));
    EXPECT_EQ(int(gradient.Direction()), direction);

    cb::chart::TChartBrush& brush = legend.Brush();
    const auto style = brush.Style();
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TBrushDialog*>(w);
        ASSERT_NE(d, nullptr);
        // The list's rows are taken to follow the brush style values, so row bsDiagCross picks
        // that style.
        d->LStyle->setCurrentRow(int(cb::gfx::bsDiagCross));
        EXPECT_EQ(brush.Style(), cb::gfx::bsDiagCross);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(EditChartBrush(view, TEditedObject::Part(&brush, chart)));
    EXPECT_EQ(brush.Style(), style);
}

TEST_F(ProgramChart, DataGridEditsTheQueriedValues) {
    OpenChartView();
    cb::chart::TChart* chart = view->chartGraph();
    ASSERT_GT(chart->NumberOfSeries(), 0);
    cb::chart::TChartSeries* series = chart->SeriesAt(0);
    ASSERT_GT(series->PointCount(), 0);
    TChartGrid grid;
    grid.SetChart(chart);
    // Column 0 is passed over. The search stops at the column whose value list is the first
    // series' mandatory list, and it must find one.
    int col = 1;
    while (col < grid.ColCount() && grid.ColumnList(col) != &series->MandatoryList()) ++col;
    ASSERT_LT(col, grid.ColCount());
    EXPECT_EQ(grid.RowCount(), grid.HeaderRows() + series->PointCount());
    // The first row after the headers holds point 0: with one header row and 5 points the grid has
    // 6 rows, and row 1 is point 0. Writing the cell sets the value itself, and the list's highest
    // value must reach it.
    grid.SetCellText(col, grid.HeaderRows(), "123456");
    EXPECT_DOUBLE_EQ(series->MandatoryList().Value(0), 123456);
    EXPECT_GE(series->MandatoryList().Highest(), 123456) << "the chart's scale follows";
}

}  // namespace
