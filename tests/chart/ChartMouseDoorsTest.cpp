// The chart's zoom settings at the ends of int, driven by a real drag: the
// zoom ends on its target after a bounded number of repaints, and the size
// a drag needs follows MinimumPixels at either end.
#include "ShownLineChart.h"

#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <string>

using charttest::ShownLineChart;
using namespace cb::chart;

TEST(ChartMouseDoors, ZoomSettingsAtTheEndsOfInt) {
    struct Case {
        int steps;
        int minimumPixels;
        bool zooms;
    };
    const Case cases[] = {{INT_MIN, 16, true}, {-1, 16, true},           {0, 16, true}, {1, 16, true},
                          {INT_MAX, 16, true}, {8, INT_MIN, true},       {8, -1, true}, {8, 0, true},
                          {8, INT_MAX, false}, {INT_MAX, INT_MAX, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps, " + std::to_string(c.minimumPixels) + " pixels");
        ShownLineChart t;
        t.chart.Zoom().Animated = true;
        t.chart.Zoom().AnimatedSteps = c.steps;
        t.chart.Zoom().MinimumPixels = c.minimumPixels;
        int repaints = 0;
        t.chart.OnAfterDraw = [&](TCustomAxisPanel*) { ++repaints; };
        const QPoint from = t.Value(20, 80), to = t.Value(60, 20);
        const double left = t.chart.BottomAxis().ValueAtPixel(from.x());
        const double right = t.chart.BottomAxis().ValueAtPixel(to.x());
        t.Drag(from, to);
        EXPECT_LE(repaints, 110);
        if (c.zooms) {
            EXPECT_TRUE(t.chart.Zoomed());
            EXPECT_DOUBLE_EQ(t.chart.BottomAxis().Minimum(), left);
            EXPECT_DOUBLE_EQ(t.chart.BottomAxis().Maximum(), right);
        } else {
            EXPECT_FALSE(t.chart.Zoomed());
            EXPECT_EQ(t.chart.BottomAxis().Minimum(), 0);
        }
    }
}

// The hit test at any point, with every part it looks at present: marks,
// a legend at a place of its own, titles, a bar and a line series.
TEST(ChartMouseDoors, HitTestAnywhere) {
    ShownLineChart t;
    t.series->Marks().SetVisible(true);
    t.series->OnClick = [](TChartSeries*, int, TPlotMouseButton, unsigned, int, int) {};
    t.chart.Title().SetCaption("Title");
    t.chart.Foot().SetCaption("Foot");
    t.chart.Foot().SetVisible(true);
    t.chart.Legend().SetCustomPosition(true);
    t.Grab();
    const int ends[] = {INT_MIN, -1, 0, 300, INT_MAX};
    for (int x : ends)
        for (int y : ends)
            for (bool onlyWithHandlers : {false, true}) {
                const TChartHit hit = t.chart.HitTest(x, y, onlyWithHandlers);
                if (x == INT_MIN || x == INT_MAX || y == INT_MIN || y == INT_MAX) {
                    EXPECT_EQ(hit.Kind, cpNone) << x << "," << y;
                }
            }
    const QPoint point = t.Value(30, 80);
    EXPECT_EQ(t.chart.HitTest(point.x(), point.y(), true).Kind, cpSeries);
}
