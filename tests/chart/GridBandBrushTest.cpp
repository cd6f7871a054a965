// The grid band tool's brushes: the colour behind a hatched band (the back
// wall's without one of its own), its transparency, and a change told only
// when a value changes.
#include "ShownLineChart.h"
#include "chart/tools/GridBandTool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace cb::chart;
using charttest::ShownLineChart;

TEST(GridBandBrush, DefaultsAndChangesToldOnlyOnChange) {
    TGridBandTool g;
    for (TGridBandBrush* b : {&g.Band1(), &g.Band2()}) {
        EXPECT_EQ(b->BackColor(), clNone);
        EXPECT_EQ(b->Transparency(), 0);
    }
    int told = 0;
    const auto repaint = g.Band1().OnChange;
    ASSERT_TRUE(repaint);
    g.Band1().OnChange = [&](cb::gfx::TGraphicsObject& s) {
        ++told;
        repaint(s);
    };
    g.Band1().SetBackColor(clNone);
    g.Band1().SetTransparency(0);
    EXPECT_EQ(told, 0);
    g.Band1().SetBackColor(clBlue);
    g.Band1().SetBackColor(clBlue);
    g.Band1().SetTransparency(40);
    g.Band1().SetTransparency(40);
    EXPECT_EQ(told, 2);
}

// A hatched band over the back wall's colour, or over its own BackColor;
// a transparent band lets the wall through.
TEST(GridBandBrush, BehindTheHatchAndThroughTheBand) {
    ShownLineChart t(std::vector<double>{});
    t.chart.BackWall().SetColor(clYellow);
    t.chart.LeftAxis().SetIncrement(20);
    auto* g = new TGridBandTool();
    g->SetAxis(&t.chart.LeftAxis());
    g->Band1().SetColor(clRed);
    g->Band1().SetStyle(cb::gfx::bsHorizontal);
    g->Band2().SetStyle(cb::gfx::bsClear);
    t.Grab();
    // Inside the band from 40 to 60 (Band1 covers every other band).
    const QPoint a = t.Value(30, 55), b = t.Value(70, 45);
    const TRect band{a.x(), a.y(), b.x(), b.y()};
    const int area = band.Width() * band.Height();
    const auto seen = [&] {
        t.Grab();
        return std::vector<int>{t.Count(clYellow, band), t.Count(clBlue, band), t.Count(clRed, band)};
    };
    std::vector<int> n = seen();
    EXPECT_GT(n[0], area / 2) << "the back wall's colour behind the hatch";
    EXPECT_GT(n[2], area / 10) << "hatched in the band's colour";
    g->Band1().SetBackColor(clBlue);
    n = seen();
    EXPECT_EQ(n[0], 0);
    EXPECT_GT(n[1], area / 2) << "its own colour behind the hatch";
    EXPECT_GT(n[2], area / 10) << "hatched in the band's colour";
    // Solid and half transparent: half way between red and what lies
    // under the band.
    g->Band1().SetStyle(cb::gfx::bsClear);
    t.Grab();
    const QRgb under = t.shot.pixel(t.Value(50, 50));
    g->Band1().SetStyle(cb::gfx::bsSolid);
    g->Band1().SetBackColor(clNone);
    g->Band1().SetTransparency(50);
    t.Grab();
    const QRgb mid = t.shot.pixel(t.Value(50, 50));
    EXPECT_NEAR(qRed(mid), (255 + qRed(under)) / 2, 3);
    EXPECT_NEAR(qGreen(mid), qGreen(under) / 2, 3);
    EXPECT_NEAR(qBlue(mid), qBlue(under) / 2, 3);
}
