// Clicking an axis: the spot answers where the axis is drawn, from its
// line (moved by PositionPercent) to its label position, on a chart of
// 600 x 400, as the chart's own hit test and the axis tools see it.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/series/line/LineSeries.h"

#include <gtest/gtest.h>

using namespace cb::chart;

namespace {

struct HitCase {
    const char* what;
    bool left;  // else the bottom axis
    double position;
    TAxisPositionUnits units;
    bool labels;
};

TEST(AxisHit, FromTheDrawnLineToTheLabels) {
    const HitCase cases[] = {
        {"left at 50 %", true, 50, apuPercent, true},
        {"bottom at 50 %", false, 50, apuPercent, true},
        {"left 40 pixels in", true, 40, apuPixels, true},
        {"left at the edge", true, 0, apuPercent, true},
        {"left at 50 %, no labels", true, 50, apuPercent, false},
        {"bottom at 30 %, no labels", false, 30, apuPercent, false},
    };
    for (const HitCase& c : cases) {
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(false);
        auto* s = chart.CreateSeries<TLineSeries>();
        s->AddValue(1);
        s->AddValue(5);
        TChartAxis& a = c.left ? chart.LeftAxis() : chart.BottomAxis();
        a.SetPositionUnits(c.units);
        a.SetPositionPercent(c.position);
        a.SetLabels(c.labels);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        const TRect r = chart.ChartRect();
        const int line = a.AxisLinePosition();
        const int edge = c.left ? r.Left : r.Bottom;
        const int inward = c.left ? 1 : -1;  // towards the chart's inside
        if (c.position != 0) {
            EXPECT_NE(line, edge) << c.what;
        }
        // Along the axis: a spot near its start, clear of the line series
        // and of the other axis.
        const int along = a.StartPixel() + 10;
        auto hit = [&](int across) { return c.left ? a.HitTest(across, along) : a.HitTest(along, across); };
        EXPECT_TRUE(hit(line)) << c.what;
        EXPECT_TRUE(hit(line + inward * 3)) << c.what;
        EXPECT_FALSE(hit(line + inward * 4)) << c.what;
        const int labels = c.labels ? a.LabelsPosition() : line - inward * a.LineAndTicksThickness();
        EXPECT_TRUE(hit(labels)) << c.what;
        EXPECT_FALSE(hit(labels - inward)) << c.what;
        if (c.position != 0) {
            EXPECT_FALSE(hit(edge)) << c.what;
        }
        // Beyond the axis' ends.
        const int beyond = a.EndPixel() + 5;
        EXPECT_FALSE(c.left ? a.HitTest(line, beyond) : a.HitTest(beyond, line)) << c.what;
        // The chart's click finds the axis there.
        const TChartHit h = c.left ? chart.HitTest(line, along, false) : chart.HitTest(along, line, false);
        EXPECT_EQ(h.Kind, cpAxis) << c.what;
        EXPECT_EQ(h.Axis, &a) << c.what;
    }
}

}  // namespace
