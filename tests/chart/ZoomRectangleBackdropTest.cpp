// The zoom rectangle as a user drags it (outline in the pen's colour and
// fill in the brush's over the chart's background, gone again when the
// button is let go), and the panel's backdrop: shadow, picture placed in
// its rectangle and kept out of the shadow.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

TColor ColorOf(const QImage& shot, int x, int y) {
    const QRgb c = shot.pixel(x, y);
    return cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c));
}

TColor PixelAt(cb::gfx::TBitmap& b, int x, int y) {
    return ColorOf(b.Image(), x, y);
}

std::unique_ptr<cb::gfx::TBitmap> Draw(TChart& chart) {
    auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
    b->Canvas().ReleasePainter();
    return b;
}

// A picture of one colour.
std::unique_ptr<cb::gfx::TBitmap> Plain(int w, int h, TColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    auto b = std::make_unique<cb::gfx::TBitmap>();
    b->SetImage(img);
    return b;
}

}  // namespace

// Mid-drag the outline shows exactly the pen's colour and the inside the
// brush's (or the background through a clear brush), whatever the
// background; letting go of a drag too small to zoom restores the screen.
TEST(ZoomRectangle, ShowsPenAndBrushOverTheBackground) {
    struct Case {
        TColor background;
        bool pen;  // a pen of its own, else the zoom's white one
        TColor penColor;
        bool brush;
        TColor brushColor;
    };
    const Case cases[] = {
        {clWhite, false, clWhite, false, 0},     {clSilver, false, clWhite, false, 0},
        {clWhite, true, clRed, false, 0},        {0x336699, true, 0x00FF00, false, 0},
        {clWhite, true, clBlue, true, clYellow}, {clSilver, true, clBlack, true, 0x2040A0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.background) + " pen " + std::to_string(c.penColor) + " brush " +
                     std::to_string(c.brushColor));
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(false);
        chart.SetColor(c.background);
        chart.BackWall().SetTransparent(true);
        chart.LeftAxis().Grid().SetVisible(false);
        chart.BottomAxis().Grid().SetVisible(false);
        chart.Legend().SetVisible(false);
        // A low bar far right, clear of the rectangle.
        auto* bars = chart.CreateSeries<TBarSeries>();
        bars->Marks().SetVisible(false);
        bars->SetSeriesColor(clGreen);
        for (double v : {0.0, 0.0, 0.0, 10.0}) bars->AddValue(v);
        chart.LeftAxis().SetManualRange(0, 100);
        chart.Zoom().MinimumPixels = 1000;  // the drag never zooms
        if (c.pen) chart.Zoom().Pen().SetColor(c.penColor);
        if (c.brush) {
            chart.Zoom().Brush().SetStyle(cb::gfx::bsSolid);
            chart.Zoom().Brush().SetColor(c.brushColor);
        }
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        const QImage before = chart.grab().toImage();
        const TRect& r = chart.ChartRect();
        const QPoint a(r.Left + r.Width() / 5, r.Top + r.Height() / 5),
            b(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
        QTest::mousePress(&chart, Qt::LeftButton, {}, a);
        QTest::mouseMove(&chart, b);
        const QImage shot = chart.grab().toImage();
        if (std::getenv("CB_SAVE_PICTURES")) shot.save(QString("/tmp/zoom_rect_%1.png").arg(&c - cases));
        EXPECT_EQ(ColorOf(shot, (a.x() + b.x()) / 2, a.y()), c.penColor);
        EXPECT_EQ(ColorOf(shot, a.x(), (a.y() + b.y()) / 2), c.penColor);
        EXPECT_EQ(ColorOf(shot, (a.x() + b.x()) / 2, (a.y() + b.y()) / 2), c.brush ? c.brushColor : c.background);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, b);
        EXPECT_FALSE(chart.Zoomed());
        const QImage after = chart.grab().toImage();
        EXPECT_EQ(after, before);
    }
}

// A zoom pen taken away is made again, white, for the next drag.
TEST(ZoomRectangle, PenTakenAwayComesBackWhite) {
    TChart chart;
    chart.resize(600, 400);
    chart.SetView3D(false);
    chart.BackWall().SetTransparent(true);
    chart.SetColor(clSilver);
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->Marks().SetVisible(false);
    bars->AddValue(1);
    chart.LeftAxis().SetManualRange(0, 100);
    chart.Zoom().Pen().SetColor(clRed);
    chart.Zoom().SetPen(nullptr);
    EXPECT_EQ(chart.Zoom().PenIfAny(), nullptr);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    chart.grab();
    const TRect& r = chart.ChartRect();
    const QPoint a(r.Left + 40, r.Top + 40), b(r.Left + 200, r.Top + 150);
    QTest::mousePress(&chart, Qt::LeftButton, {}, a);
    QTest::mouseMove(&chart, b);
    const QImage shot = chart.grab().toImage();
    EXPECT_EQ(ColorOf(shot, a.x() + 60, a.y()), clWhite);
    ASSERT_NE(chart.Zoom().PenIfAny(), nullptr);
    EXPECT_EQ(chart.Zoom().Pen().Color(), clWhite);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, b);
}

// The panel's shadow: the corner it leaves shows the panel's colour (no
// parent window here), the strips right and below show the shadow, and a
// centred picture larger than the panel stays out of them.
TEST(PanelBackdrop, ShadowAndPictureInTheirPlaces) {
    struct Case {
        TPlotBackImageMode mode;
        int left, top;  // offsets of a custom place
    };
    const Case cases[] = {{pbmCenter, 0, 0},
                          {pbmStretch, 0, 0},
                          {pbmTile, 0, 0},
                          {pbmCustom, 30, 20},
                          {pbmCustom, INT_MAX, INT_MIN},
                          {pbmCustom, -1000, -1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " at " + std::to_string(c.left) + ", " + std::to_string(c.top));
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(false);
        chart.SetBevelOuter(bvNone);
        chart.SetColor(clWhite);
        chart.Shadow().SetColor(clBlack);
        chart.Shadow().SetHorizSize(10);
        chart.Shadow().SetVertSize(8);
        chart.Shadow().SetSmooth(false);
        const auto picture = Plain(c.mode == pbmCenter ? 900 : 50, c.mode == pbmCenter ? 700 : 40, clRed);
        chart.BackImage().SetGraphic(picture.get());
        chart.SetBackImageMode(c.mode);
        chart.BackImage().SetLeft(c.left);
        chart.BackImage().SetTop(c.top);
        auto bmp = Draw(chart);
        if (std::getenv("CB_SAVE_PICTURES")) bmp->Image().save(QString("/tmp/backdrop_%1.png").arg(&c - cases));
        EXPECT_EQ(PixelAt(*bmp, 598, 2), clWhite);    // above the right strip
        EXPECT_EQ(PixelAt(*bmp, 2, 398), clWhite);    // left of the bottom strip
        EXPECT_EQ(PixelAt(*bmp, 595, 200), clBlack);  // the right strip
        EXPECT_EQ(PixelAt(*bmp, 300, 396), clBlack);  // the bottom strip
        const TColor corner = PixelAt(*bmp, 3, 3);
        if (c.mode == pbmCustom)
            EXPECT_EQ(corner, clWhite);  // the picture is placed away from the corner
        else
            EXPECT_EQ(corner, clRed);
        if (c.mode == pbmCustom && c.left == 30) {
            EXPECT_EQ(PixelAt(*bmp, 29, 25), clWhite);
            EXPECT_EQ(PixelAt(*bmp, 31, 21), clRed);
            EXPECT_EQ(PixelAt(*bmp, 79, 59), clRed);
            EXPECT_EQ(PixelAt(*bmp, 81, 61), clWhite);
        }
    }
}

// Panel settings copied from one chart to another: picture, gradient,
// panning and zoom (all but the zoom's minimum size and up-left choice).
TEST(PanelBackdrop, AssignCopiesPictureGradientPanningAndZoom) {
    TChart source, target;
    const auto picture = Plain(8, 8, clRed);
    source.BackImage().SetGraphic(picture.get());
    source.SetBackImageMode(pbmTile);
    source.Gradient().SetVisible(true);
    source.Gradient().SetStartColor(clBlue);
    source.SetAllowPanning(pmVertical);
    source.Zoom().Allow = false;
    source.Zoom().Direction = tzdHorizontal;
    source.Zoom().MinimumPixels = 30;
    source.Zoom().UpLeftZooms = true;
    target.Zoom().Brush();
    target.Assign(source);
    EXPECT_TRUE(target.HasBackImage());
    EXPECT_EQ(target.BackImageMode(), pbmTile);
    EXPECT_TRUE(target.Gradient().Visible());
    EXPECT_EQ(target.Gradient().StartColor(), clBlue);
    EXPECT_EQ(target.AllowPanning(), pmVertical);
    EXPECT_FALSE(target.Zoom().Allow);
    EXPECT_EQ(target.Zoom().Direction, tzdHorizontal);
    EXPECT_EQ(target.Zoom().MinimumPixels, 16);
    EXPECT_FALSE(target.Zoom().UpLeftZooms);
    EXPECT_EQ(target.Zoom().BrushIfAny(), nullptr);  // the source made none
    // Taken away on the source, taken away on the copy.
    source.SetBackImage(nullptr);
    source.SetGradient(nullptr);
    target.Assign(source);
    EXPECT_FALSE(target.HasBackImage());
    EXPECT_FALSE(target.BackImageInside());
    EXPECT_FALSE(target.Gradient().Visible());
}

// Zoom settings stored by older files, at the ends of what they hold.
TEST(PanelBackdrop, OlderZoomSettings) {
    struct Case {
        const char* name;
        const char* value;
        bool allow, animated;
        int steps;
    };
    const Case cases[] = {{"AllowZoom", "False", false, false, 8},
                          {"AllowZoom", "True", true, false, 8},
                          {"AnimatedZoom", "True", true, true, 8},
                          {"AnimatedZoomSteps", "3", true, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        TChart chart;
        chart.BeginLoading();
        EXPECT_TRUE(chart.ReadLegacyProperty(c.name, c.value));
        chart.Loaded();
        EXPECT_EQ(chart.Zoom().Allow, c.allow);
        EXPECT_EQ(chart.Zoom().Animated, c.animated);
        EXPECT_EQ(chart.Zoom().AnimatedSteps, c.steps);
    }
    TChart chart;
    for (const char* margins : {"-2147483648 0 2147483647 15", "15 15 15 15", "0 0 0 0"}) {
        chart.ReadLegacyProperty("PrintMargins", margins);
        const TRect m = chart.PrintMargins();
        const std::string written = chart.PrintMarginsText();
        if (written.empty()) {
            EXPECT_EQ(m, (TRect{15, 15, 15, 15})) << margins;
        } else {
            // What is written reads back as the same margins.
            TChart again;
            again.ReadLegacyProperty("PrintMargins", written);
            EXPECT_EQ(again.PrintMargins(), m) << margins;
        }
    }
}

TEST(ZoomRectangle, DragStateCorners) {
    TZoomPanning p;
    p.Activate(50, 40);
    EXPECT_TRUE(p.Active);
    EXPECT_EQ(p.X0, 50);
    EXPECT_EQ(p.X1, 50);
    EXPECT_EQ(p.Y0, 40);
    EXPECT_EQ(p.Y1, 40);
    p.X1 = 10;
    p.Y1 = 90;
    p.Normalize();
    EXPECT_EQ((std::vector<int>{p.X0, p.Y0, p.X1, p.Y1}), (std::vector<int>{10, 40, 50, 90}));
    p.X1 = INT_MIN;
    p.Y0 = INT_MAX;
    p.Normalize();
    EXPECT_EQ((std::vector<int>{p.X0, p.Y0, p.X1, p.Y1}), (std::vector<int>{INT_MIN, 90, 10, INT_MAX}));
}
