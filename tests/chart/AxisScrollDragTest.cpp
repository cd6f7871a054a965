// The axis scroll tool dragged on a shown chart: which way each axis moves
// (inverted axis, ScrollInverted), only its own axis when it has one, the
// hand over an axis, and nothing while switched off.
#include "ShownLineChart.h"
#include "chart/tools/AxisScrollTool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace cb::chart;
using charttest::ShownLineChart;

namespace {

// Drags the axis by a tenth of its length towards larger pixels (right or
// down) and returns its new minimum (0 before).
double DragAxis(ShownLineChart& t, TChartAxis& axis) {
    t.Grab();
    const bool h = axis.Horizontal();
    const int line = axis.AxisLinePosition() + (h ? 5 : -5);
    const QPoint from = h ? QPoint(t.Value(50, 0).x(), line) : QPoint(line, t.Value(0, 50).y());
    const int tenth = axis.PixelSize() / 10;
    const QPoint to = from + (h ? QPoint(tenth, 0) : QPoint(0, tenth));
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(&t.chart, to);
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, to);
    return axis.Minimum();
}

}  // namespace

TEST(AxisScrollDrag, DirectionsByAxisInvertedAndScrollInverted) {
    struct Case {
        bool horizontal, axisInverted, scrollInverted;
        double minimum;  // after a drag right or down by a tenth
    };
    const Case cases[] = {
        {true, false, false, -10}, {true, true, false, 10},   {true, false, true, 10},   {true, true, true, -10},
        {false, false, false, 10}, {false, true, false, -10}, {false, false, true, -10}, {false, true, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << c.axisInverted << c.scrollInverted);
        ShownLineChart t;
        auto* tool = new TAxisScrollTool();
        tool->SetScrollInverted(c.scrollInverted);
        t.chart.Tools().AddTool(tool);
        TChartAxis& axis = c.horizontal ? t.chart.BottomAxis() : t.chart.LeftAxis();
        axis.SetInverted(c.axisInverted);
        EXPECT_NEAR(DragAxis(t, axis), c.minimum, 0.6);
        EXPECT_DOUBLE_EQ(axis.Maximum() - axis.Minimum(), 100);
        EXPECT_FALSE(t.chart.Zoomed());
    }
}

TEST(AxisScrollDrag, ItsAxisOnlyTheHandAndSwitchedOff) {
    ShownLineChart t;
    auto* tool = new TAxisScrollTool();
    EXPECT_FALSE(tool->ScrollInverted());
    EXPECT_EQ(tool->Axis(), nullptr);
    t.chart.Tools().AddTool(tool);
    tool->SetAxis(&t.chart.LeftAxis());
    EXPECT_DOUBLE_EQ(DragAxis(t, t.chart.BottomAxis()), 0);  // not its axis
    EXPECT_NEAR(DragAxis(t, t.chart.LeftAxis()), 10, 0.6);
    // Over its axis the hand, elsewhere not.
    t.Move({t.chart.LeftAxis().AxisLinePosition() - 5, t.Value(0, 50).y()});
    EXPECT_EQ(t.chart.cursor().shape(), Qt::PointingHandCursor);
    tool->SetActive(false);
    t.chart.setCursor(Qt::ArrowCursor);
    t.Move({t.chart.LeftAxis().AxisLinePosition() - 6, t.Value(0, 40).y()});
    EXPECT_NE(t.chart.cursor().shape(), Qt::PointingHandCursor);
    const double before = t.chart.LeftAxis().Minimum();
    EXPECT_DOUBLE_EQ(DragAxis(t, t.chart.LeftAxis()), before);
}

// An axis of the same orientation that shares a series with the dragged one
// scrolls by the same pixels, in its own units; one that shares none stays.
TEST(AxisScrollDrag, AxesSharingASeriesScrollTogether) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared);
        ShownLineChart t;
        t.series->SetHorizAxis(shared ? aBothHorizAxis : aBottomAxis);
        t.chart.TopAxis().SetVisible(true);
        t.chart.TopAxis().SetManualRange(0, 50);
        t.chart.RightAxis().SetManualRange(0, 100);
        t.chart.Tools().AddTool(new TAxisScrollTool());
        t.Grab();
        const double tenthOfTop = 50.0 * (t.chart.BottomAxis().PixelSize() / 10) / t.chart.TopAxis().PixelSize();
        EXPECT_NEAR(DragAxis(t, t.chart.BottomAxis()), -10, 0.6);
        EXPECT_NEAR(t.chart.TopAxis().Minimum(), shared ? -tenthOfTop : 0, 0.3);
        EXPECT_DOUBLE_EQ(t.chart.RightAxis().Minimum(), 0);
        EXPECT_DOUBLE_EQ(t.chart.LeftAxis().Minimum(), 0);
    }
}
