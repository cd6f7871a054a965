// The image tool's picture on a shown chart: the rectangle it fills (its
// series' range, else the axes' range), behind the series, held to the
// chart box, flat and in 3D.
#include "ShownLineChart.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/tools/ChartImageTool.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace cb::chart;
using charttest::ShownLineChart;

namespace {

struct ImageChart : ShownLineChart {
    TChartImageTool* tool = new TChartImageTool();
    ImageChart() : ShownLineChart({10, 60, 30, 80, 50}) {  // x 0..40, y 10..80
        cb::gfx::TBitmap pic(8, 8);
        pic.Canvas().Brush().SetColor(clRed);
        pic.Canvas().FillRect({0, 0, 8, 8});
        pic.Canvas().ReleasePainter();
        tool->SetPicture(pic);
        chart.Tools().AddTool(tool);
        Grab();
    }
    // The box around every red pixel.
    TRect RedBox() const {
        TRect b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (At(x, y) == clRed)
                    b = {std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x + 1), std::max(b.Bottom, y + 1)};
        return b;
    }
};

void ExpectBoxNear(const TRect& a, const TRect& b, int by) {
    EXPECT_NEAR(a.Left, b.Left, by);
    EXPECT_NEAR(a.Top, b.Top, by);
    EXPECT_NEAR(a.Right, b.Right, by);
    EXPECT_NEAR(a.Bottom, b.Bottom, by);
}

}  // namespace

// Without a series the axes' range, with one the series' lowest to highest
// X and Y; the series' line is drawn over the picture.
TEST(ChartImageToolDraw, FillsTheRangeOfItsSeriesOrOfTheAxesBehindTheSeries) {
    ImageChart t;
    t.shot.save("/tmp/tools139_image_axes.png");
    const TRect all{t.Value(0, 0).x(), t.Value(0, 100).y(), t.Value(100, 0).x(), t.Value(0, 0).y()};
    ExpectBoxNear(t.RedBox(), all, 2);
    t.tool->SetSeries(t.series);  // repaints
    t.Grab();
    t.shot.save("/tmp/tools139_image_series.png");
    const TRect range{t.Value(0, 0).x(), t.Value(0, 80).y(), t.Value(40, 0).x(), t.Value(0, 10).y()};
    ExpectBoxNear(t.tool->PictureRect(), range, 0);
    ExpectBoxNear(t.RedBox(), range, 2);
    // Halfway between the first two points the line crosses the picture.
    const QPoint mid = t.Value(5, 35);
    int blue = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) blue += t.At(mid.x() + dx, mid.y() + dy) == clBlue;
    EXPECT_GT(blue, 0) << "the series is drawn over the picture";
    // Without a picture nothing is drawn.
    t.tool->SetPicture(cb::gfx::TBitmap());
    t.Grab();
    EXPECT_EQ(t.Count(clRed, {0, 0, 600, 400}), 0);
}

// A series reaching past the axes (zoomed in): the picture stays inside the
// chart box.
TEST(ChartImageToolDraw, HeldToTheChartBox) {
    ImageChart t;
    t.tool->SetSeries(t.series);
    t.chart.BottomAxis().SetManualRange(10, 30);
    t.chart.LeftAxis().SetManualRange(30, 60);
    t.Grab();
    TRect box = t.chart.ChartRect();
    box.Bottom += 1;
    const TRect red = t.RedBox();
    ExpectBoxNear(red, box, 1);
    EXPECT_GE(red.Left, box.Left);
    EXPECT_LE(red.Right, box.Right);
}

// In an orthogonal 3D view the picture lies on the back plane; in a
// rotated one it is drawn onto the back plane's shape.
TEST(ChartImageToolDraw, OnTheBackPlaneIn3D) {
    ImageChart t;
    t.chart.SetView3D(true);
    t.Grab();
    t.shot.save("/tmp/tools139_image_3d.png");
    const TRect r = t.tool->PictureRect();
    const TRect back = NormalizeRect(t.chart.Canvas()->ProjectRect(r, t.chart.Width3D()));
    ExpectBoxNear(t.RedBox(), back, 2);
    EXPECT_NE(back.Left, r.Left);  // the back plane is offset
    TView3DOptions& o = t.chart.View3DOptions();
    o.SetOrthogonal(false);
    o.SetRotation(340);
    o.SetElevation(340);
    t.Grab();
    t.shot.save("/tmp/tools139_image_rotated.png");
    const int red = t.Count(clRed, {0, 0, 600, 400});
    EXPECT_GT(red, r.Width() * r.Height() / 4);
    EXPECT_LT(red, r.Width() * r.Height() * 2);
}
