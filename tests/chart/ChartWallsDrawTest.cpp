// Walls as drawn in 3D: a side wall in front of the series is drawn after
// them unless it hides itself, and a chart of round series has no walls.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace cb::chart;

namespace {

struct Round : TBarSeries {
    bool UsesAxes() const override { return false; }
};

struct WallChart {
    TChart chart;
    explicit WallChart(bool round = false) {
        chart.resize(600, 400);
        chart.SetView3D(true);
        chart.Legend().SetVisible(false);
        TBarSeries* s = round ? chart.CreateSeries<Round>() : chart.CreateSeries<TBarSeries>();
        s->SetSeriesColor(clBlue);
        s->Marks().SetVisible(false);
        for (double v : {3.0, 5.0, 4.0}) s->AddValue(v);
    }
    // Pixels of colour c in the picture.
    int Count(TColor c, const char* saveAs = nullptr) {
        return CountWhere([c](QRgb p) { return cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)) == c; }, saveAs);
    }
    template <class F>
    int CountWhere(F&& match, const char* saveAs = nullptr) {
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        if (saveAs && std::getenv("CB_SAVE_PICTURES")) b->Image().save(QString("/tmp/") + saveAs + ".png");
        int n = 0;
        const QImage& img = b->Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                n += match(img.pixel(x, y));
            }
        return n;
    }
};

}  // namespace

// In the default view the right wall stands in front of the series: hidden
// at first, drawn (after the series) once shown, and not at all while it
// hides itself.
TEST(ChartWallsDraw, RightWallInFront) {
    WallChart w;
    w.chart.RightWall().SetColor(clRed);
    w.chart.RightWall().SetSize(6);
    EXPECT_EQ(w.Count(clRed), 0);
    w.chart.RightWall().SetVisible(true);
    ASSERT_TRUE(w.chart.RightWallFacesAway());
    EXPECT_GT(w.Count(clRed, "walls_right_front"), 200);
    w.chart.RightWall().SetAutoHide(true);
    EXPECT_EQ(w.Count(clRed), 0);
}

// The left wall, behind the series in the default view, is drawn before
// them, whatever AutoHide says; a chart whose series are all round has no
// walls.
TEST(ChartWallsDraw, LeftWallBehindAndRoundSeries) {
    WallChart axes;
    axes.chart.LeftWall().SetColor(clRed);
    axes.chart.LeftWall().SetAutoHide(true);
    ASSERT_FALSE(axes.chart.LeftWallFacesAway());
    EXPECT_GT(axes.Count(clRed, "walls_left"), 200);
    WallChart round(true);
    round.chart.LeftWall().SetColor(clRed);
    round.chart.BottomWall().SetColor(clRed);
    round.chart.BackWall().SetTransparent(false);
    round.chart.BackWall().SetColor(clRed);
    EXPECT_EQ(round.Count(clRed, "walls_round"), 0);
}

// A side wall or the floor that is not transparent: a visible gradient fills
// its outline in place of its colour, and a transparency blends its colour
// with what is below.
TEST(ChartWallsDraw, GradientAndTransparencyOfAWall) {
    struct Case {
        const char* name;
        bool gradient;
        int transparency;
        bool red, blended, green;  // which colours show
    };
    const Case cases[] = {{"plain", false, 0, true, false, false},
                          {"gradient", true, 0, false, false, true},
                          {"half transparent", false, 50, false, true, false}};
    // Half red over the panel's light grey: red near full, green and blue
    // about half, near alike.
    auto halfRed = [](QRgb p) {
        return qRed(p) > 200 && qGreen(p) > 90 && qGreen(p) < 170 && std::abs(qGreen(p) - qBlue(p)) < 16;
    };
    for (const bool floor : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(floor ? "floor, " : "left, ") + c.name);
            WallChart w;
            TChartWall& wall = floor ? w.chart.BottomWall() : w.chart.LeftWall();
            wall.SetColor(clRed);
            wall.SetTransparency(c.transparency);
            if (c.gradient) {
                wall.Gradient().SetStartColor(cb::gfx::clLime);
                wall.Gradient().SetEndColor(cb::gfx::clLime);
                wall.Gradient().SetVisible(true);
            }
            EXPECT_EQ(w.Count(clRed) > 100, c.red);
            EXPECT_EQ(w.CountWhere(halfRed) > 100, c.blended);
            EXPECT_EQ(w.Count(cb::gfx::clLime) > 100, c.green);
        }
}
