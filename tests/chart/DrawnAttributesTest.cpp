// Drawing a chart reads the attributes of its series; it never writes them.
// A gradient that takes each point's colour takes it for the drawing only.
#include "ChartTestSupport.h"

#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace cb::chart;
using charttest::TestChart;

namespace {

struct GradientCase {
    std::string name;
    bool is3D;
    // Adds a series with a visible gradient to the chart; answers its gradient.
    std::function<TCustomPlotGradient&(TestChart&)> add;
};

TCustomPlotGradient& AddBars(TestChart& t) {
    auto* s = t.chart.CreateSeries<TBarSeries>();
    s->Marks().SetVisible(false);
    s->SetBarStyle(bsRectGradient);
    s->AddValue(10, "a", clRed);
    s->AddValue(20, "b", clBlue);
    s->Gradient().SetVisible(true);
    return s->Gradient();
}

TCustomPlotGradient& AddPie(TestChart& t) {
    auto* s = t.chart.CreateSeries<TPieSeries>();
    s->Marks().SetVisible(false);
    s->AddValue(10, "a", clRed);
    s->AddValue(20, "b", clBlue);
    s->Gradient().SetVisible(true);
    return s->Gradient();
}

TCustomPlotGradient& AddPoints(TestChart& t) {
    auto* s = t.chart.CreateSeries<TPointSeries>();
    s->Marks().SetVisible(false);
    s->AddValue(10, "a", clRed);
    s->AddValue(20, "b", clBlue);
    s->Pointer().SetHorizSize(12);
    s->Pointer().SetVertSize(12);
    s->Pointer().Gradient().SetVisible(true);
    return s->Pointer().Gradient();
}

TEST(DrawnAttributes, GradientKeepsItsColoursThroughADrawing) {
    const GradientCase cases[] = {
        {"bars 2D", false, AddBars}, {"bars 3D", true, AddBars},      {"pie 2D", false, AddPie},
        {"pie 3D", true, AddPie},    {"points 2D", false, AddPoints}, {"points 3D", true, AddPoints},
    };
    for (const GradientCase& c : cases) {
        TestChart t(600, 400, c.is3D);
        TCustomPlotGradient& g = c.add(t);
        const TCustomPlotGradient::TSettings before = g.Settings();
        int changes = 0;
        g.OnChange = [&changes] { ++changes; };
        t.Draw();
        EXPECT_EQ(g.EndColor(), before.EndColor) << c.name;
        EXPECT_TRUE(g.Settings() == before) << c.name;
        EXPECT_EQ(changes, 0) << c.name;
        // The points still show their own colours at the gradient's end.
        EXPECT_GT(t.Count(clBlue), 0) << c.name;
        std::string file = "/tmp/chartgfx_gradient_" + c.name + ".png";
        std::replace(file.begin(), file.end(), ' ', '_');
        t.Save(file);
    }
}

TEST(DrawnAttributes, PieBrushKeepsItsStyleThroughADrawing) {
    for (bool patterns : {false, true}) {
        TestChart t(600, 400);
        auto* s = t.chart.CreateSeries<TPieSeries>();
        s->Marks().SetVisible(false);
        s->AddValue(10, "a", clRed);
        s->AddValue(20, "b", clBlue);
        s->SetUsePatterns(patterns);
        s->Brush().SetStyle(cb::gfx::bsCross);
        t.Draw();
        EXPECT_EQ(s->Brush().Style(), cb::gfx::bsCross) << patterns;
        // Without patterns the slices are solid all the same.
        if (!patterns) {
            EXPECT_GT(t.Count(clBlue), 1000);
        }
    }
}

}  // namespace
