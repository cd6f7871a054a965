// Walls as drawn in 3D: a side wall in front of the series is drawn after
// them unless it hides itself, and a chart of round series has no walls.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        if (saveAs && std::getenv("CB_SAVE_PICTURES")) b->Image().save(QString("/tmp/") + saveAs + ".png");
        int n = 0;
        const QImage& img = b->Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)) == c;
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
