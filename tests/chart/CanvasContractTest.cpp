// The drawing interface as its callers use it: the helpers every element
// draws through, the screen canvas's projection reckoned independently
// from its angles, and the buffer's life over a paint.
#include "ChartTestSupport.h"

#include "chart/canvas/PlotBlend.h"
#include "chart/component/Chart.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/ChartPen.h"
#include "chart/style/PlotFont.h"
#include "platform/gfx/Color.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using namespace charttest;

namespace {

// Moves every setting RestoreDefaults covers away from its default, then expects black solid pen
// of width 1, white solid brush, black font with no chart font kept, transparency 0, white
// transparent background and text alignment 0.
TEST(CanvasContract, RestoreDefaultsPutsBackEveryDrawingSetting) {
    Render r;
    TPlotFont font;
    font.SetColor(clRed);
    font.Shadow().SetHorizSize(4);
    r.canvas.AssignFont(font);
    r.canvas.Pen().SetColor(clBlue);
    r.canvas.Pen().SetWidth(5);
    r.canvas.Pen().SetStyle(cb::gfx::psDash);
    r.canvas.Brush().SetColor(clRed);
    r.canvas.Brush().SetStyle(cb::gfx::bsCross);
    r.canvas.SetBackgroundColor(clBlue);
    r.canvas.SetBackgroundMode(cb::gfx::OPAQUE);
    r.canvas.SetTextAlignment(cb::gfx::TA_CENTER);
    // The blend is still open when RestoreDefaults runs, so the transparency must drop to 0 even
    // mid-blend; it is ended only afterwards, at the bottom.
    auto blend = r.canvas.BeginTransparency({0, 0, 10, 10}, 40);
    r.canvas.RestoreDefaults();
    EXPECT_EQ(r.canvas.Pen().Color(), TColor(0));
    EXPECT_EQ(r.canvas.Pen().Width(), 1);
    EXPECT_EQ(r.canvas.Pen().Style(), cb::gfx::psSolid);
    EXPECT_EQ(r.canvas.Brush().Color(), TColor(0xFFFFFF));
    EXPECT_EQ(r.canvas.Brush().Style(), cb::gfx::bsSolid);
    EXPECT_EQ(r.canvas.Font().Color(), TColor(0));
    EXPECT_EQ(r.canvas.ChartFont(), nullptr);
    EXPECT_EQ(r.canvas.Transparency(), 0);
    EXPECT_EQ(r.canvas.GetBackgroundColor(), TColor(0xFFFFFF));
    EXPECT_EQ(r.canvas.GetBackgroundMode(), cb::gfx::TRANSPARENT);
    EXPECT_EQ(r.canvas.GetTextAlignment(), 0u);
    r.canvas.EndTransparency(std::move(blend));
}

// Only the low seven bits of the level are kept: 128 becomes 0, 200 becomes 200 - 128 = 72, 255
// becomes 127. Ending the blend brings the level back to 0 each time.
TEST(CanvasContract, TransparencyKeepsTheLowSevenBits) {
    for (const auto& [given, kept] :
         std::vector<std::pair<int, int>>{{40, 40}, {100, 100}, {127, 127}, {128, 0}, {200, 72}, {255, 127}}) {
        Render r;
        auto blend = r.canvas.BeginTransparency({0, 0, 10, 10}, given);
        EXPECT_EQ(r.canvas.Transparency(), kept) << given;
        r.canvas.EndTransparency(std::move(blend));
        EXPECT_EQ(r.canvas.Transparency(), 0);
    }
}

// The canvas font size is size times zoom / 100, with halves going to even: 9 at 150 is 13.5 and
// becomes 14, 11 at 150 is 16.5 and becomes 16, 10 at 125 is 12.5 and becomes 12.
TEST(CanvasContract, AssignFontZoomsRoundingHalvesToEven) {
    struct Case {
        int size;
        double zoom;
        int expected;
    };
    for (const Case c : {Case{9, 150, 14}, Case{11, 150, 16}, Case{10, 100, 10}, Case{10, 125, 12}, Case{10, 135, 14},
                         Case{8, 50, 4}}) {
        Render r;
        r.canvas.SetFontZoom(c.zoom);
        TPlotFont font;
        font.SetSize(c.size);
        r.canvas.AssignFont(font);
        EXPECT_EQ(r.canvas.Font().Size(), c.expected) << c.size << " at " << c.zoom;
        EXPECT_EQ(font.Size(), c.size);  // the chart font itself keeps its size
    }
}

// The canvas keeps a pointer to the chart font itself, not a copy, and passes its inter-character
// size to the reference canvas; monochrome mode turns the next assigned font black.
TEST(CanvasContract, AssignFontInMonochromeIsBlackAndSetsCharacterSpacing) {
    Render r;
    TPlotFont font;
    font.SetColor(clRed);
    font.SetInterCharSize(3);
    r.canvas.AssignFont(font);
    EXPECT_EQ(r.canvas.Font().Color(), clRed);
    EXPECT_EQ(r.canvas.ReferenceCanvas()->TextCharacterExtra(), 3);
    EXPECT_EQ(r.canvas.ChartFont(), &font);
    r.canvas.SetMonochromeMode(true);
    r.canvas.AssignFont(font);
    EXPECT_EQ(r.canvas.Font().Color(), TColor(0));
}

// The shadow is changed after AssignFont and the sizes still grow, so the canvas reads the shadow
// from the kept chart font when it measures. Negative shadow sizes add their magnitude: -3 adds 3
// to the width, -2 adds 2 to both heights.
TEST(CanvasContract, TextSizesAddTheShadowDistance) {
    Render r;
    const int w = r.canvas.TextWidth("Chart");
    const int h = r.canvas.TextHeight("Chart");
    const int fh = r.canvas.FontHeight();
    TPlotFont font;
    r.canvas.AssignFont(font);
    const int plainW = r.canvas.TextWidth("Chart");
    const int plainH = r.canvas.TextHeight("Chart");
    const int plainFH = r.canvas.FontHeight();
    font.Shadow().SetHorizSize(-3);
    font.Shadow().SetVertSize(-2);
    EXPECT_EQ(r.canvas.TextWidth("Chart"), plainW + 3);
    EXPECT_EQ(r.canvas.TextHeight("Chart"), plainH + 2);
    EXPECT_EQ(r.canvas.FontHeight(), plainFH + 2);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_GT(fh, 0);
}

// A plain pen gives its width and style and takes the colour passed in. A chart pen in monochrome
// mode turns black but keeps its width.
TEST(CanvasContract, PenSelectionInMonochromeAndFromAPlainPen) {
    Render r;
    cb::gfx::TPen plain;
    plain.SetWidth(2);
    plain.SetStyle(cb::gfx::psDot);
    r.canvas.SelectPenWithColor(plain, clRed);
    EXPECT_EQ(r.canvas.Pen().Color(), clRed);
    EXPECT_EQ(r.canvas.Pen().Width(), 2);
    EXPECT_EQ(r.canvas.Pen().Style(), cb::gfx::psDot);
    TChartPen chartPen;
    chartPen.SetWidth(3);
    r.canvas.SetMonochromeMode(true);
    r.canvas.SelectPenWithColor(chartPen, clRed);
    EXPECT_EQ(r.canvas.Pen().Color(), TColor(0));
    EXPECT_EQ(r.canvas.Pen().Width(), 3);
}

// Wide pens end as their end style says: flat at the end point, square
// half the width past it, round in between.
TEST(CanvasContract, WidePenEndsFollowTheEndStyle) {
    // With width 9 the pen reaches 4.5 pixels either side of the line, so x = 16, before the start
    // at x = 20, is covered by square and round ends but not by a flat one.
    struct Case {
        cb::gfx::TPenEndStyle style;
        bool pastEnd;  // pixel 3 past the end, on the line
    };
    for (const Case c : {Case{cb::gfx::esFlat, false}, Case{cb::gfx::esSquare, true}, Case{cb::gfx::esRound, true}}) {
        Render r;
        TChartPen pen;
        pen.SetWidth(9);
        pen.SetEndStyle(c.style);
        r.canvas.SelectPenWithColor(pen, clRed);
        r.canvas.DrawLine(20, 50, 60, 50);
        // The middle of the line is painted whatever the end style, so only the end pixel tells
        // the styles apart.
        EXPECT_EQ(r.At(40, 50), clRed);
        EXPECT_EQ(r.At(16, 50) == clRed, c.pastEnd) << int(c.style);
    }
}

// A pen drawn in XOR mode twice leaves the background.
TEST(CanvasContract, PenModeXorTwiceErases) {
    Render r;
    TChartPen pen;
    pen.SetWidth(3);
    pen.SetMode(cb::gfx::pmXor);
    r.canvas.SelectPenWithColor(pen, clRed);
    r.canvas.DrawLine(10, 50, 90, 50);
    // The first pass must change the pixel, so the second pass has something to undo.
    EXPECT_NE(r.At(50, 50), clWhite);
    r.canvas.DrawLine(10, 50, 90, 50);
    EXPECT_EQ(r.At(50, 50), clWhite);
}

// The line covers x = 10..89, 80 pixels, so alternate pixels give about 40; the 35..45 range
// leaves room for where the dot pattern starts.
TEST(CanvasContract, SmallDotsPenLeavesEveryOtherPixel) {
    Render r;
    TChartPen pen;
    pen.SetSmallDots(true);
    r.canvas.SelectPenWithColor(pen, clRed);
    r.canvas.DrawLine(10, 50, 90, 50);
    int painted = 0;
    for (int x = 10; x < 90; ++x) painted += r.At(x, 50) == clRed;
    EXPECT_GE(painted, 35);
    EXPECT_LE(painted, 45);
}

// The colour passed in overrides the chart brush's own colour for the brush, while the chart
// brush's colour becomes the opaque background behind the hatch.
TEST(CanvasContract, BrushFromAChartBrush) {
    Render r;
    TChartBrush brush;
    brush.SetColor(clBlue);
    brush.SetStyle(cb::gfx::bsFDiagonal);
    r.canvas.AssignBrush(brush, clRed);
    EXPECT_EQ(r.canvas.Brush().Color(), clRed);
    EXPECT_EQ(r.canvas.Brush().Style(), cb::gfx::bsFDiagonal);
    EXPECT_EQ(r.canvas.GetBackgroundMode(), cb::gfx::OPAQUE);
    EXPECT_EQ(r.canvas.GetBackgroundColor(), clBlue);
    // A background of clNone makes the background transparent instead of opaque.
    r.canvas.AssignBrushColor(brush, clRed, clNone);
    EXPECT_EQ(r.canvas.GetBackgroundMode(), cb::gfx::TRANSPARENT);
    r.canvas.SetMonochromeMode(true);
    r.canvas.AssignBrushColor(brush, clRed, clBlue);
    // In monochrome the brush turns white whatever colours are passed.
    EXPECT_EQ(r.canvas.Brush().Color(), TColor(0xFFFFFF));
}

// A system colour is turned into its RGB value before it is stored as the background or written as
// a pixel, and reading the pixel back gives that RGB value.
TEST(CanvasContract, SystemColoursReachTheDeviceAsRgb) {
    Render r;
    r.canvas.SetBackgroundColor(clBtnShadow);
    EXPECT_EQ(r.canvas.GetBackgroundColor(), cb::gfx::ColorToRGB(clBtnShadow));
    r.canvas.PutPixel(5, 5, clBtnShadow);
    EXPECT_EQ(r.At(5, 5), cb::gfx::ColorToRGB(clBtnShadow));
    EXPECT_EQ(r.canvas.GetPixelColor(5, 5), cb::gfx::ColorToRGB(clBtnShadow));
}

// Fewer than three points give no hull and the vector is left alone; three points already convex
// stay in their order; the square's inner point (5,5) is dropped, leaving four corners with (10,0)
// last.
TEST(CanvasContract, ConvexHullCases) {
    std::vector<TPoint> two{{0, 0}, {5, 5}};
    EXPECT_FALSE(TPlotCanvas::ConvexHull(two));
    EXPECT_EQ(two.size(), 2u);
    std::vector<TPoint> three{{0, 0}, {5, 5}, {9, 0}};
    const auto threeCopy = three;
    EXPECT_TRUE(TPlotCanvas::ConvexHull(three));
    EXPECT_EQ(three, threeCopy);
    std::vector<TPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    EXPECT_TRUE(TPlotCanvas::ConvexHull(square));
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square.back(), (TPoint{10, 0}));
    for (const TPoint p : {TPoint{0, 0}, TPoint{10, 10}, TPoint{0, 10}})
        EXPECT_NE(std::find(square.begin(), square.end(), p), square.end());
}

// Corners far out (a chart zoomed far in projects its box there): the hull
// is still found, with no arithmetic past the ints.
TEST(CanvasContract, ConvexHullOfFarCorners) {
    // Edges here span 2 * (INT_MAX - 1), more than an int holds, so differences and cross products
    // must be taken in wider arithmetic; the centre point is still dropped, leaving four corners.
    const int big = INT_MAX - 1;
    std::vector<TPoint> pts{{-big, -big}, {big, -big}, {big, big}, {-big, big}, {0, 0}};
    EXPECT_TRUE(TPlotCanvas::ConvexHull(pts));
    EXPECT_EQ(pts.size(), 4u);
}

// In the orthogonal view at 45 degrees a depth of 10 moves a point 10 right and 10 up: left 50
// becomes 60, top 10 becomes 0.
TEST(CanvasContract, ProjectedRectangles) {
    cb::gfx::TCanvas device;
    TView3DOptions o;
    o.SetOrthogonal(true);
    o.SetOrthoAngle(45);
    TPlotCanvas3D c;
    c.SetBuffered(false);
    c.BeginDraw(&device, &o, clWhite, true, {0, 0, 200, 100});
    c.SetProjectionCenter(20, {0, 0, 200, 100}, {0, 0, 200, 100});
    // Right-to-left rectangle stays as given.
    EXPECT_EQ(c.ProjectRect({50, 10, 20, 40}, 10), (TRect{60, 0, 30, 30}));
    TPoint corners[4];
    // Corners come in the order top-left, top-right, bottom-right, bottom-left.
    c.ProjectRectCorners({20, 10, 50, 40}, 10, corners);
    EXPECT_EQ(corners[0], (TPoint{30, 0}));
    EXPECT_EQ(corners[1], (TPoint{60, 0}));
    EXPECT_EQ(corners[2], (TPoint{60, 30}));
    EXPECT_EQ(corners[3], (TPoint{30, 30}));
    // The bounds run one past the projected corners, (60,30) giving right 61 and bottom 31, so the
    // rectangle covers the last column and row.
    EXPECT_EQ(c.ProjectedBounds({20, 10, 50, 40}, 10), (TRect{30, 0, 61, 31}));
}

// One camera per case: elevation, rotation and tilt in degrees, perspective, zoom in percent and
// the horizontal and vertical offsets.
struct View {
    int elevation, rotation, tilt, perspective, zoom, hOffset, vOffset;
};

// Used to round expected values the way the canvas rounds them.
long double R(long double v) {
    return std::nearbyint(v);  // halves to even under the default rounding mode
}

// The rotated projection reckoned from the angles, point by point.
TEST(CanvasContract, RotatedProjectionFollowsTheAngles) {
    const TRect chart{20, 10, 380, 240};
    const int depth = 40;
    for (const View v :
         {View{345, 345, 0, 0, 100, 0, 0}, View{315, 20, 0, 60, 100, 5, -7}, View{340, 330, 10, 30, 120, 0, 0},
          View{0, 90, 0, 0, 100, 0, 0}, View{10, 0, 45, 15, 75, 3, 3}}) {
        cb::gfx::TCanvas device;
        TView3DOptions o;
        o.SetOrthogonal(false);
        o.SetElevation(v.elevation);
        o.SetRotation(v.rotation);
        o.SetTilt(v.tilt);
        o.SetPerspective(v.perspective);
        o.SetZoom(v.zoom);
        o.SetHorizOffset(v.hOffset);
        o.SetVertOffset(v.vOffset);
        TPlotCanvas3D c;
        c.SetBuffered(false);
        c.BeginDraw(&device, &o, clWhite, true, {0, 0, 400, 250});
        c.SetProjectionCenter(depth, {0, 0, 400, 250}, chart);
        // Degrees to radians, pi / 180; elevation and rotation enter negated, tilt as given.
        const long double k = 0.017453292519943295L;
        const long double s1 = std::sin(-v.elevation * k), c1 = std::cos(-v.elevation * k);
        const long double s2 = std::sin(-v.rotation * k), c2 = std::cos(-v.rotation * k);
        const long double s3 = std::sin(v.tilt * k), c3 = std::cos(v.tilt * k);
        // The projection centre is the chart rectangle's middle, (200, 125), at half the depth,
        // 20.
        const int cx = (chart.Left + chart.Right) / 2, cy = (chart.Top + chart.Bottom) / 2;
        const int cz = int(R(depth * 0.5L));
        const int ox = cx + v.hOffset, oy = cy + v.vOffset;
        const long double zoom = v.zoom * 0.01L;
        // Perspective shrinks with distance by a factor of perspective times zoom over 150 times
        // the chart width; with perspective 0 the scale is just the zoom.
        const long double zp = v.perspective * zoom * 0.0066666666666666667L / (chart.Right - chart.Left);
        for (const TPoint3D p : {TPoint3D{60, 50, 0}, TPoint3D{300, 200, 40}, TPoint3D{200, 125, 20}}) {
            // Rotation turns about the vertical axis (giving U across and F in depth), elevation
            // about the horizontal axis (giving V), then tilt turns the result in the screen
            // plane. For elevation 0 and rotation 90, point (60,50,0) gives X = -140, Y = -75, Z =
            // -20, so F = -140, U = 20, V = -75 and the screen point (220, 50).
            const long double X = p.X - cx, Y = p.Y - cy, Z = p.Z - cz;
            const long double F = Z * c2 - X * s2;
            const long double g = v.perspective > 0 ? zoom / ((c1 * F + Y * s1) * zp + 1) : zoom;
            const long double U = X * c2 + Z * s2, V = Y * c1 - s1 * F;
            TPoint want;
            if (v.tilt == 0)
                want = {int(R(U * g)) + ox, int(R(V * g)) + oy};
            else
                want = {int(R((c3 * U - s3 * V) * g)) + ox, int(R((c3 * V + s3 * U) * g)) + oy};
            const TPoint got = c.ProjectPoint3D(p);
            // One pixel is allowed either way, as the expected value is reckoned in long double
            // independently of the canvas.
            EXPECT_NEAR(got.X, want.X, 1) << v.elevation << "/" << v.rotation << "/" << v.tilt << " " << p.X;
            EXPECT_NEAR(got.Y, want.Y, 1) << v.elevation << "/" << v.rotation << "/" << v.tilt << " " << p.Y;
            const TPoint f = c.ProjectFloatPoint(p.X, p.Y, p.Z);
            // The float projection must agree exactly with the integer one for the same point.
            EXPECT_EQ(f, got);
        }
    }
}

TEST(CanvasContract, OrthogonalZoomAndOffsets) {
    cb::gfx::TCanvas device;
    TView3DOptions o;
    o.SetOrthogonal(true);
    o.SetOrthoAngle(45);
    o.SetZoom(200);
    o.SetHorizOffset(7);
    o.SetVertOffset(-4);
    TPlotCanvas3D c;
    c.SetBuffered(false);
    c.BeginDraw(&device, &o, clWhite, true, {0, 0, 200, 100});
    c.SetProjectionCenter(20, {0, 0, 200, 100}, {0, 0, 200, 100});
    // centre (100, 50): X = -50, Y = -10, z = 10 -> ((10 - 50) * 2 + 107, (-10 - 10) * 2 + 46)
    EXPECT_EQ(c.ProjectCoords(50, 40, 10), (TPoint{27, 6}));
    // Unprojecting at the same depth undoes the step above: (27 - 107) / 2 - 10 + 100 = 50 and (6
    // - 46) / 2 + 10 + 50 = 40.
    int x = 27, y = 6;
    c.UnprojectPoint(x, y, 10);
    EXPECT_EQ((TPoint{x, y}), (TPoint{50, 40}));
    // Orthogonal angle 0: depth moves only sideways.
    o.SetOrthoAngle(0);
    o.SetZoom(100);
    // A new BeginDraw is needed to take up the changed angle and zoom from the options.
    c.BeginDraw(&device, &o, clWhite, true, {0, 0, 200, 100});
    c.SetProjectionCenter(20, {0, 0, 200, 100}, {0, 0, 200, 100});
    const TPoint a = c.ProjectCoords(50, 40, 0), b = c.ProjectCoords(50, 40, 10);
    EXPECT_EQ(b.X - a.X, 10);
    EXPECT_EQ(b.Y - a.Y, 0);
}

// Switching the projection off in an orthogonal paint leaves the depth
// offsets in force: only rotated paints draw flat.
TEST(CanvasContract, SuspendedOrthogonalPaintKeepsProjecting) {
    cb::gfx::TCanvas device;
    TView3DOptions o;
    o.SetOrthogonal(true);
    TPlotCanvas3D c;
    c.BeginDraw(&device, &o, clWhite, true, {0, 0, 200, 100});
    c.SetProjectionCenter(20, {0, 0, 200, 100}, {0, 0, 200, 100});
    const TPoint p = c.ProjectCoords(10, 10, 20);
    // In the orthogonal paint the same point must project the same with rotation off as with it
    // on.
    c.DisableRotation();
    EXPECT_EQ(c.ProjectCoords(10, 10, 20), p);
    c.EnableRotation();
}

// A fresh canvas is buffered and dirty, with font zoom 100, and has no buffer to show yet.
TEST(CanvasContract, ConstructionAndBufferOverAPaint) {
    TPlotCanvas3D c;
    EXPECT_EQ(c.FontZoom(), 100);
    EXPECT_TRUE(c.IsBuffered());
    EXPECT_TRUE(c.IsDirty());
    EXPECT_FALSE(c.ShowBufferIfValid());
    cb::gfx::TBitmap window(120, 80);
    TView3DOptions o;
    o.SetFontZoom(130);
    // With buffering the paint goes to a 100 x 50 buffer whose rectangle starts at (0,0), while
    // Bounds keeps the window rectangle and the font zoom comes from the options.
    const TRect got = c.BeginDraw(&window.Canvas(), &o, clWhite, false, {10, 20, 110, 70});
    EXPECT_EQ(got, (TRect{0, 0, 100, 50}));
    EXPECT_EQ(c.Bounds(), (TRect{10, 20, 110, 70}));
    EXPECT_EQ(c.FontZoom(), 130);
    ASSERT_NE(c.Buffer(), nullptr);
    EXPECT_EQ(c.Buffer()->Width(), 100);
    EXPECT_EQ(c.Buffer()->Height(), 50);
    c.Brush().SetColor(clRed);
    c.FillRectangle({0, 0, 100, 50});
    // EndDraw copies the buffer to the window at (10,20), so the red fill lands on 10..109 across
    // and 20..69 down, and the buffer is then clean.
    c.EndDraw(&window.Canvas(), &window.Canvas(), {10, 20, 110, 70});
    EXPECT_FALSE(c.IsDirty());
    EXPECT_EQ(c.ReferenceCanvas(), &window.Canvas());
    window.Canvas().ReleasePainter();
    // Each read releases the window canvas's painter first, as at the line above, before taking
    // the pixel from the image.
    auto at = [&](int x, int y) {
        window.Canvas().ReleasePainter();
        const QRgb q = window.Image().pixel(x, y);
        return cb::gfx::RGB(qRed(q), qGreen(q), qBlue(q));
    };
    EXPECT_EQ(at(10, 20), clRed);
    EXPECT_EQ(at(109, 69), clRed);
    EXPECT_NE(at(9, 19), clRed);
    // A repaint with a clean buffer copies it at (0, 0).
    EXPECT_TRUE(c.ShowBufferIfValid());
    EXPECT_EQ(at(0, 0), clRed);
    // Once marked dirty, the buffer is no longer shown on a repaint.
    c.MarkDirty();
    EXPECT_FALSE(c.ShowBufferIfValid());
    // Switching buffering off drops the buffer and leaves the canvas dirty; BeginDraw then hands
    // back the window rectangle unchanged.
    c.SetBuffered(false);
    EXPECT_EQ(c.Buffer(), nullptr);
    EXPECT_TRUE(c.IsDirty());
    EXPECT_EQ(c.BeginDraw(&window.Canvas(), &o, clWhite, false, {10, 20, 110, 70}), (TRect{10, 20, 110, 70}));
    EXPECT_EQ(c.ReferenceCanvas(), &window.Canvas());
}

// The buffer let go in the middle of a paint, by switching buffering off
// or freeing it: the drawing goes on to the buffer it began on, and the end
// of the paint shows it whole on the target.
TEST(CanvasContract, BufferLetGoMidPaint) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "buffering off" : "buffer freed");
        cb::gfx::TBitmap window(100, 100);
        TView3DOptions o;
        TPlotCanvas3D c;
        c.BeginDraw(&window.Canvas(), &o, clWhite, false, {0, 0, 100, 100});
        c.Brush().SetColor(clWhite);
        c.FillRectangle({0, 0, 100, 100});
        // Both ways drop the canvas's own buffer in the middle of the paint, yet the red square
        // drawn afterwards must still reach the window.
        if (way == 0)
            c.SetBuffered(false);
        else
            c.FreeBuffer();
        EXPECT_EQ(c.Buffer(), nullptr);
        c.Brush().SetColor(clRed);
        c.FillRectangle({0, 0, 50, 50});
        // The buffer's top-left 50 x 50 lands at (10,10)..(59,59) in the window, so (30,30) is
        // red.
        c.EndDraw(&window.Canvas(), &window.Canvas(), {10, 10, 110, 110});
        EXPECT_EQ(c.ReferenceCanvas(), &window.Canvas());
        window.Canvas().ReleasePainter();
        const QRgb q = window.Image().pixel(30, 30);
        EXPECT_EQ(cb::gfx::RGB(qRed(q), qGreen(q), qBlue(q)), clRed);
        // With the buffer gone there is nothing to show on a repaint, and drawing after the paint
        // ended must still return.
        EXPECT_FALSE(c.ShowBufferIfValid());
        c.DrawLine(0, 0, 99, 99);
    }
}

// Taking the monochrome setting from another canvas asks for one repaint; setting the same value
// again asks for none.
TEST(CanvasContract, MonochromeChangeRepaintsOnce) {
    TPlotCanvas3D c;
    int repaints = 0;
    c.OnRepaintRequest = [&] { ++repaints; };
    TPlotCanvas3D other;
    other.SetMonochromeMode(true);
    c.AssignSettings(other);
    EXPECT_TRUE(c.IsMonochrome());
    EXPECT_EQ(repaints, 1);
    c.SetMonochromeMode(true);
    EXPECT_EQ(repaints, 1);
}

// The 2D clip of (10,10)-(50,50) leaves out the left column and the top row and ends before x = 50
// and y = 49, so the fill covers x 11..49 and y 11..48.
TEST(CanvasContract, ClipToBoxInTwoDLeavesTheEdges) {
    Render r;
    r.canvas.ClipToBox({10, 10, 50, 50}, 0, 10);
    r.canvas.Brush().SetColor(clRed);
    r.canvas.FillRectangle({0, 0, 100, 100});
    r.canvas.RemoveClip();
    EXPECT_EQ(r.At(10, 30), clWhite);
    EXPECT_EQ(r.At(11, 30), clRed);
    EXPECT_EQ(r.At(30, 10), clWhite);
    EXPECT_EQ(r.At(30, 11), clRed);
    EXPECT_EQ(r.At(49, 30), clRed);
    EXPECT_EQ(r.At(50, 30), clWhite);
    EXPECT_EQ(r.At(30, 48), clRed);
    EXPECT_EQ(r.At(30, 49), clWhite);
}

// The ellipse covers column 50 and row 50 of its rectangle but nothing past them, with the depth
// leaving it where given.
TEST(CanvasContract, FlatEllipseAtDepthTakesItsLastColumnAndRow) {
    Render r;
    r.canvas.Pen().SetColor(clRed);
    r.canvas.Brush().SetColor(clRed);
    r.canvas.DrawEllipseAtDepth(10, 10, 50, 50, 5);
    EXPECT_EQ(r.At(50, 30), clRed);
    EXPECT_EQ(r.At(30, 50), clRed);
    EXPECT_EQ(r.At(51, 30), clWhite);
}

// A radius of 10.5 rounds to 10, halves going to even, so the filled circle ends with x = 60
// painted and x = 61 not.
TEST(CanvasContract, CircleAtDepthRoundsItsRadiusHalfToEven) {
    Render r;
    r.canvas.Pen().SetColor(clRed);
    r.canvas.Brush().SetColor(clRed);
    r.canvas.DrawCircleAtDepth(50, 50, 0, 10.5);  // r = 10: 40..61 flat
    EXPECT_EQ(r.At(60, 50), clRed);
    EXPECT_EQ(r.At(61, 50), clWhite);
}

// The projection works on its own copy: the caller's points are unchanged after both the polygon
// and the polyline.
TEST(CanvasContract, PolygonAtDepthLeavesTheCallersPoints) {
    Render r(100, 100, true, true);
    r.canvas.SetProjectionCenter(20, {0, 0, 100, 100}, {0, 0, 100, 100});
    std::vector<TPoint> pts{{10, 10}, {40, 10}, {40, 40}};
    const auto copy = pts;
    r.canvas.DrawPolygonAtDepth(pts, 10);
    r.canvas.DrawPolylineAtDepth(pts, 10);
    EXPECT_EQ(pts, copy);
}

// The triangle is filled with the colour given, with the pen clear; a clear brush leaves it
// unfilled.
TEST(CanvasContract, ColouredTriangleUnlessTheBrushIsClear) {
    Render r;
    r.canvas.Pen().SetStyle(cb::gfx::psClear);
    r.canvas.DrawColoredTriangle({10, 10, 0}, {60, 10, 0}, {10, 60, 0}, clRed);
    EXPECT_EQ(r.At(20, 20), clRed);
    Render clear;
    clear.canvas.Pen().SetStyle(cb::gfx::psClear);
    clear.canvas.Brush().SetStyle(cb::gfx::bsClear);
    clear.canvas.DrawColoredTriangle({10, 10, 0}, {60, 10, 0}, {10, 60, 0}, clRed);
    EXPECT_EQ(clear.At(20, 20), clWhite);
}

// Each of the four picture pixels fills a 10 x 10 quad of the 20 x 20 rectangle, and the pen is
// left clear afterwards.
TEST(CanvasContract, PictureAtDepthPaintsEachPixelAsAQuad) {
    cb::gfx::TBitmap picture(2, 2);
    picture.Canvas().SetPixel(0, 0, clRed);
    picture.Canvas().SetPixel(1, 0, clBlue);
    picture.Canvas().SetPixel(0, 1, cb::gfx::clLime);
    picture.Canvas().SetPixel(1, 1, clBlack);
    picture.Canvas().ReleasePainter();
    Render r;
    r.canvas.DrawPictureAtDepth({10, 10, 30, 30}, &picture, 0);
    EXPECT_EQ(r.canvas.Pen().Style(), cb::gfx::psClear);
    EXPECT_EQ(r.At(15, 15), clRed);
    EXPECT_EQ(r.At(25, 15), clBlue);
    EXPECT_EQ(r.At(15, 25), cb::gfx::clLime);
    EXPECT_EQ(r.At(25, 25), clBlack);
    EXPECT_EQ(r.At(35, 35), clWhite);
    // A null picture, an empty bitmap and a null graphic are each accepted, with nothing further
    // checked.
    r.canvas.DrawPictureAtDepth({10, 10, 30, 30}, nullptr, 0);
    cb::gfx::TBitmap empty;
    r.canvas.DrawPictureAtDepth({10, 10, 30, 30}, &empty, 0);
    r.canvas.DrawGraphic(0, 0, nullptr);
    r.canvas.StretchGraphic({0, 0, 5, 5}, nullptr);
    r.canvas.DrawGraphic(0, 0, &empty);
}

}  // namespace

namespace {

// NaN, both infinities and plus or minus 1e300 go in as radius, angles, rotation, coordinates and
// font zoom; the calls only have to return.
TEST(CanvasContract, EndsOfRealArguments) {
    const double nan = std::nan(""), inf = INFINITY;
    for (double v : {nan, inf, -inf, 1e300, -1e300}) {
        Render r(100, 100, true, false);
        r.canvas.SetProjectionCenter(20, {0, 0, 100, 100}, {0, 0, 100, 100});
        r.canvas.DrawCircleAtDepth(50, 50, 5, v);
        r.canvas.DrawDonutSlice(50, 50, 30, 30, v, 1.0, 50);
        r.canvas.DrawDonutSlice(50, 50, 30, 30, 0, 1.0, v);
        r.canvas.DrawPieSlice3D(50, 50, 30, 30, 0, 10, v, 1.0, true, true, 30, nullptr);
        r.canvas.OutputRotatedText(50, 50, "x", v);
        r.canvas.ProjectFloatPoint(v, v, 5);
        TPlotFont font;
        r.canvas.SetFontZoom(v);
        r.canvas.AssignFont(font);
    }
}

// With zoom 0 the point cannot be scaled back, so it is left as given, and the options keep their
// zoom of 0.
TEST(CanvasContract, UnprojectAtZoomZeroLeavesThePoint) {
    cb::gfx::TCanvas device;
    TView3DOptions o;
    o.SetOrthogonal(true);
    o.SetZoom(0);
    TPlotCanvas3D c;
    c.BeginDraw(&device, &o, clWhite, true, {0, 0, 200, 100});
    c.SetProjectionCenter(20, {0, 0, 200, 100}, {0, 0, 200, 100});
    int x = 33, y = 44;
    c.UnprojectPoint(x, y, 10);
    EXPECT_EQ(o.Zoom(), 0);
    EXPECT_EQ((TPoint{x, y}), (TPoint{33, 44}));
}

// An empty, a reversed and a one-pixel rectangle each go through a full paint; the rectangle
// handed back never has negative width.
TEST(CanvasContract, BeginDrawOnAnEmptyOrReversedRectangle) {
    cb::gfx::TBitmap window(50, 50);
    TView3DOptions o;
    for (const TRect r : {TRect{0, 0, 0, 0}, TRect{40, 40, 10, 10}, TRect{0, 0, 1, 1}}) {
        TPlotCanvas3D c;
        const TRect got = c.BeginDraw(&window.Canvas(), &o, clWhite, true, r);
        c.SetProjectionCenter(10, r, r);
        c.FillRectangle({0, 0, 30, 30});
        c.DrawBox(0, 10, 0, 10, 0, 5, true);
        c.DrawEllipseAtDepth(0, 0, 10, 10, 3);
        c.EndDraw(&window.Canvas(), &window.Canvas(), r);
        EXPECT_TRUE(got.Width() >= 0);
    }
}

// In the rotated view the clip follows the projected outline of the box, so its middle is painted
// and the far corners of the window are not.
TEST(CanvasContract, ClipToBoxInARotatedViewFollowsTheBoxOutline) {
    Render r(200, 200, true, false);
    r.options.SetElevation(345);
    r.options.SetRotation(345);
    r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, true, {0, 0, 200, 200});
    r.canvas.SetProjectionCenter(40, {0, 0, 200, 200}, {0, 0, 200, 200});
    r.canvas.ClipToBox({50, 50, 150, 150}, 0, 40);
    r.canvas.Brush().SetColor(clRed);
    r.canvas.FillRectangle({0, 0, 200, 200});
    r.canvas.RemoveClip();
    const TPoint mid = r.canvas.ProjectCoords(100, 100, 20);
    EXPECT_EQ(r.At(mid.X, mid.Y), clRed);
    EXPECT_EQ(r.At(2, 2), clWhite);
    EXPECT_EQ(r.At(197, 197), clWhite);
    // Every corner of the box lies on or inside the clipping.
    for (const TPoint3D p :
         {TPoint3D{52, 52, 1}, TPoint3D{148, 148, 39}, TPoint3D{52, 148, 39}, TPoint3D{148, 52, 1}}) {
        const TPoint s = r.canvas.ProjectPoint3D(p);
        EXPECT_EQ(r.At(s.X, s.Y), clRed) << p.X << "," << p.Y << "," << p.Z;
    }
}

// In the rotated view the ellipse face is filled with the brush and outlined with the pen, and the
// pen is solid afterwards.
TEST(CanvasContract, RotatedEllipseAtDepthFillsAndOutlines) {
    Render r(200, 200, true, false);
    r.options.SetElevation(345);
    r.options.SetRotation(345);
    r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, true, {0, 0, 200, 200});
    r.canvas.SetProjectionCenter(40, {0, 0, 200, 200}, {0, 0, 200, 200});
    r.canvas.Brush().SetColor(clRed);
    r.canvas.Pen().SetColor(clBlue);
    r.canvas.DrawEllipseAtDepth(50, 50, 150, 150, 20);
    const TPoint c = r.canvas.ProjectCoords(100, 100, 20);
    EXPECT_EQ(r.At(c.X, c.Y), clRed);
    EXPECT_EQ(r.canvas.Pen().Style(), cb::gfx::psSolid);
    const TPoint edge = r.canvas.ProjectCoords(100, 150, 20);
    bool blue = false;
    // The outline is looked for in the 3 x 3 pixels around the projected edge point, as rounding
    // can move it by one.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) blue |= r.At(edge.X + dx, edge.Y + dy) == clBlue;
    EXPECT_TRUE(blue);
    // Clear brush: the outline only.
    Render o(200, 200, true, false);
    o.options.SetElevation(345);
    o.options.SetRotation(345);
    o.canvas.BeginDraw(&o.bitmap.Canvas(), &o.options, clWhite, true, {0, 0, 200, 200});
    o.canvas.SetProjectionCenter(40, {0, 0, 200, 200}, {0, 0, 200, 200});
    o.canvas.Brush().SetStyle(cb::gfx::bsClear);
    o.canvas.Pen().SetColor(clBlue);
    o.canvas.DrawEllipseAtDepth(50, 50, 150, 150, 20);
    // With a clear brush the projected centre stays white: only the outline is drawn.
    EXPECT_EQ(o.At(c.X, c.Y), clWhite);
}

// Whatever the pen, the frame draws one-pixel rings, blue on the left and top, red on the right
// and bottom, then shrinks the rectangle by the width on each side and leaves a solid pen of width
// 1.
TEST(CanvasContract, BevelFrameRingsAreOnePixelWhateverThePen) {
    Render r;
    r.canvas.Pen().SetWidth(7);
    r.canvas.Pen().SetStyle(cb::gfx::psDash);
    TRect rect{10, 10, 60, 60};
    r.canvas.DrawBevelFrame(rect, clBlue, clRed, 1);
    EXPECT_EQ(rect, (TRect{11, 11, 59, 59}));
    EXPECT_EQ(r.At(10, 30), clBlue);
    EXPECT_EQ(r.At(11, 30), clWhite);
    EXPECT_EQ(r.At(59, 30), clRed);
    EXPECT_EQ(r.At(58, 30), clWhite);
    EXPECT_EQ(r.canvas.Pen().Width(), 1);
    EXPECT_EQ(r.canvas.Pen().Style(), cb::gfx::psSolid);
}

// Each line stops before its end point: 10..20 paints up to 19, for the plain line, the horizontal
// and vertical ones and the line at depth 0.
TEST(CanvasContract, LinesLeaveTheirEndPixel) {
    Render r;
    r.canvas.Pen().SetColor(clRed);
    r.canvas.DrawLine(10, 10, 20, 10);
    r.canvas.DrawHorizontalLine(10, 20, 20);
    r.canvas.DrawVerticalLine(30, 10, 20);
    r.canvas.DrawLineAtDepth(10, 40, 20, 40, 0);
    EXPECT_EQ(r.At(19, 10), clRed);
    EXPECT_EQ(r.At(20, 10), clWhite);
    EXPECT_EQ(r.At(20, 20), clWhite);
    EXPECT_EQ(r.At(30, 19), clRed);
    EXPECT_EQ(r.At(30, 20), clWhite);
    EXPECT_EQ(r.At(20, 40), clWhite);
}

// The grab leaves the chart's buffer clean; switching to monochrome must make it dirty again.
TEST(CanvasContract, MonochromeOfAChartRepaintsIt) {
    TestChart t(200, 150);
    t.chart.show();
    QApplication::processEvents();
    auto* c = dynamic_cast<TPlotCanvas3D*>(t.chart.Canvas());
    ASSERT_NE(c, nullptr);
    t.chart.grab();
    ASSERT_FALSE(c->IsDirty());
    c->SetMonochromeMode(true);
    EXPECT_TRUE(c->IsDirty());
}

// A red picture stretched over a 100 x 100 face at depth 20 in the rotated view covers the face's
// projected centre.
TEST(CanvasContract, PictureAtDepthOfAMetafileAndRotated) {
    cb::gfx::TBitmap picture(4, 4);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect({0, 0, 4, 4});
    picture.Canvas().ReleasePainter();
    Render r(200, 200, true, false);
    r.options.SetElevation(345);
    r.options.SetRotation(345);
    r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, true, {0, 0, 200, 200});
    r.canvas.SetProjectionCenter(40, {0, 0, 200, 200}, {0, 0, 200, 200});
    r.canvas.DrawPictureAtDepth({50, 50, 150, 150}, &picture, 20);
    const TPoint c = r.canvas.ProjectCoords(100, 100, 20);
    EXPECT_EQ(r.At(c.X, c.Y), clRed);
}

}  // namespace

namespace {

// Each flat primitive at a depth in the orthogonal view at 45 degrees:
// depth 10 moves 10 right and 10 up, so the middle of each face is found
// at its projection and nothing is drawn where it was unprojected.
TEST(CanvasContract, FacesAtDepthLandOnTheirProjection) {
    // Each case draws one face and names a point in its middle in 3D; a depth of 10 lands that
    // point 10 right and 10 up, so (40,60,10) is found at (50,50).
    struct Case {
        const char* name;
        void (*draw)(TPlotCanvas3D&);
        TPoint3D inside;
    };
    const Case cases[] = {
        {"RectAtDepth",
         [](TPlotCanvas3D& c) {
             c.DrawRectAtDepth({20, 40, 60, 80}, 10);
         },
         {40, 60, 10}},
        {"RectAtY", [](TPlotCanvas3D& c) { c.DrawRectAtY(20, 60, 60, 0, 30); }, {40, 60, 15}},
        {"RectAtX", [](TPlotCanvas3D& c) { c.DrawRectAtX(40, 40, 80, 0, 30); }, {40, 60, 15}},
        {"PlaneBetween",
         [](TPlotCanvas3D& c) {
             c.DrawPlaneBetween({20, 60}, {60, 60}, 0, 30);
         },
         {40, 60, 15}},
        {"QuadAtDepth",
         [](TPlotCanvas3D& c) {
             c.DrawQuadAtDepth({20, 40}, {60, 40}, {60, 80}, {20, 80}, 10);
         },
         {40, 60, 10}},
        {"QuadWithDepths",
         [](TPlotCanvas3D& c) {
             const TPoint p[4] = {{20, 60}, {60, 60}, {60, 60}, {20, 60}};
             c.DrawQuadWithDepths(p, 0, 30);
         },
         {40, 60, 15}},
        {"TriangleAtDepth",
         [](TPlotCanvas3D& c) {
             c.DrawTriangleAtDepth({20, 40}, {60, 40}, {20, 80}, 10);
         },
         {30, 50, 10}},
        {"PolygonAtDepth",
         [](TPlotCanvas3D& c) {
             const TPoint p[3] = {{20, 40}, {60, 40}, {20, 80}};
             c.DrawPolygonAtDepth(p, 10);
         },
         {30, 50, 10}},
        {"EllipseAtDepth", [](TPlotCanvas3D& c) { c.DrawEllipseAtDepth(20, 40, 60, 80, 10); }, {40, 60, 10}},
    };
    for (const Case& k : cases) {
        // The corner (2,118) lies where no face reaches, projected or not.
        Render r(120, 120, true, true);
        r.options.SetOrthoAngle(45);
        r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, true, {0, 0, 120, 120});
        r.canvas.SetProjectionCenter(30, {0, 0, 120, 120}, {0, 0, 120, 120});
        r.canvas.Brush().SetColor(clRed);
        r.canvas.Pen().SetColor(clRed);
        k.draw(r.canvas);
        const TPoint p = r.canvas.ProjectPoint3D(k.inside);
        EXPECT_EQ(r.At(p.X, p.Y), clRed) << k.name;
        EXPECT_EQ(r.At(2, 118), clWhite) << k.name;
    }
}

// A pixel at (40,60) and depth 10 lands alone at (50,50) and is read back through the same
// projection.
TEST(CanvasContract, PixelsAndPathsAtDepth) {
    Render r(120, 120, true, true);
    r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, true, {0, 0, 120, 120});
    r.canvas.SetProjectionCenter(30, {0, 0, 120, 120}, {0, 0, 120, 120});
    r.canvas.PutPixelAtDepth(40, 60, 10, clRed);
    EXPECT_EQ(r.At(50, 50), clRed);
    EXPECT_EQ(r.At(51, 50), clWhite);
    EXPECT_EQ(r.canvas.GetPixelColorAtDepth(40, 60, 10), clRed);
    r.canvas.Pen().SetColor(clBlue);
    // The line at y 90 and depth 10 lands at y 80 across x 30..70, so (40,80) is blue.
    r.canvas.MoveToAtDepth(20, 90, 10);
    r.canvas.LineToAtDepth(60, 90, 10);
    EXPECT_EQ(r.At(40, 80), clBlue);
    // The depth line at (80,100) runs from depth 0 to 20; its point at depth 5 lands at (85,95).
    r.canvas.DrawDepthLine(80, 100, 0, 20);
    EXPECT_EQ(r.At(85, 95), clBlue);
    EXPECT_FALSE(r.canvas.DrawsTextAtDepth());
    r.canvas.ReservedOperation(1, 2, 3, 4, 5, 6);
}

TEST(CanvasContract, ArcsAndWedgesGoCounterClockwise) {
    // From the radial through the right to the radial through the top: the
    // top-right quarter only.
    Render r;
    r.canvas.Pen().SetColor(clRed);
    r.canvas.Brush().SetColor(clRed);
    // The wedge in (20,20)-(80,80) starts on the radial through (100,50), to the right, and ends
    // on the one through (50,0), at the top; going counterclockwise this is the top-right quarter.
    r.canvas.DrawPie(20, 20, 80, 80, 100, 50, 50, 0);
    EXPECT_EQ(r.At(65, 35), clRed);
    EXPECT_EQ(r.At(35, 65), clWhite);
    EXPECT_EQ(r.At(35, 35), clWhite);
    Render a;
    a.canvas.Pen().SetColor(clRed);
    a.canvas.DrawArc(20, 20, 80, 80, 100, 50, 50, 0);
    // Pixels in the top-right quadrant count as top, all others as bottom; a few strays are
    // allowed for the ends of the arc.
    int top = 0, bottom = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (a.At(x, y) == clRed) (y < 50 && x >= 50 ? top : bottom)++;
    EXPECT_GT(top, 20);
    EXPECT_LT(bottom, 4);
}

TEST(CanvasContract, DonutSliceLeavesItsHole) {
    Render r;
    r.canvas.Pen().SetColor(clRed);
    r.canvas.Brush().SetColor(clRed);
    // Angles 0 to pi give the upper half; a hole of 50 leaves (50,40), 10 from the centre,
    // unpainted while (50,20), 30 out, is in the ring.
    r.canvas.DrawDonutSlice(50, 50, 40, 40, 0, std::numbers::pi, 50);
    EXPECT_EQ(r.At(50, 50 - 30), clRed);    // in the ring
    EXPECT_EQ(r.At(50, 50 - 10), clWhite);  // in the hole
    EXPECT_EQ(r.At(50, 70), clWhite);       // the other half
    Render w;
    w.canvas.Pen().SetColor(clRed);
    w.canvas.Brush().SetColor(clRed);
    // With a hole of 0 the slice is a full wedge, painted up to the centre.
    w.canvas.DrawDonutSlice(50, 50, 40, 40, 0, std::numbers::pi, 0);
    EXPECT_EQ(w.At(50, 50 - 10), clRed);  // a wedge
}

TEST(CanvasContract, GraphicsUnscaledAndStretched) {
    cb::gfx::TBitmap picture(10, 10);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect({0, 0, 10, 10});
    picture.Canvas().ReleasePainter();
    Render r;
    // The 10 x 10 picture drawn unscaled at (5,5) covers 5..14.
    r.canvas.DrawGraphic(5, 5, &picture);
    EXPECT_EQ(r.At(5, 5), clRed);
    EXPECT_EQ(r.At(14, 14), clRed);
    EXPECT_EQ(r.At(15, 15), clWhite);
    // Stretched into (40,40)-(80,80) it covers 40..79.
    r.canvas.StretchGraphic({40, 40, 80, 80}, &picture);
    EXPECT_EQ(r.At(79, 79), clRed);
    EXPECT_EQ(r.At(80, 80), clWhite);
}

// At 90 degrees the text rises from (100,150): pixels lie above y = 140 and none to the right of x
// = 140.
TEST(CanvasContract, RotatedTextTurnsCounterClockwise) {
    Render r(200, 200);
    TPlotFont font;
    font.SetSize(14);
    r.canvas.AssignFont(font);
    r.canvas.OutputRotatedText(100, 150, "WWWWWW", 90);
    int above = 0, right = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (r.At(x, y) != clWhite) {
                above += y < 140;
                right += x > 140;
            }
    EXPECT_GT(above, 50);
    EXPECT_EQ(right, 0);
}

}  // namespace

namespace {

// A canvas taken out of a chart that then goes: what it kept of the chart
// (the repaint it asks for, the 3D settings) is not reached afterwards.
TEST(CanvasContract, CanvasTakenFromAChartThatGoes) {
    // Each step makes one call on the canvas after its chart is destroyed, touching in turn the
    // repaint request, the rotation, the perspective, the projection centre and the buffer.
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        auto chart = std::make_unique<TChart>();
        chart->resize(200, 150);
        chart->SetView3D(true);
        chart->grab();
        std::unique_ptr<TCanvas3D> taken = chart->TakeCanvas();
        ASSERT_NE(taken, nullptr);
        chart.reset();
        auto* screen = dynamic_cast<TPlotCanvas3D*>(taken.get());
        ASSERT_NE(screen, nullptr);
        if (step == 0) screen->SetMonochromeMode(true);
        if (step == 1) screen->CalcRotation();
        if (step == 2) screen->CalcPerspective({0, 0, 100, 100});
        if (step == 3) screen->SetProjectionCenter(10, {0, 0, 100, 100}, {0, 0, 100, 100});
        if (step == 4) EXPECT_FALSE(screen->ShowBufferIfValid() && screen->ReferenceCanvas());
    }
}

}  // namespace

namespace {

// A canvas that goes before the chart font it selected or the blend it
// handed out: neither reaches it afterwards.
TEST(CanvasContract, CanvasGoesBeforeItsFontAndBlend) {
    // The canvas is destroyed at the end of the block while the chart font and the blend it handed
    // out live on; changing and freeing them afterwards must not reach it.
    auto font = std::make_unique<TPlotFont>();
    std::unique_ptr<TPlotBlend> blend;
    {
        Render r;
        r.canvas.AssignFont(*font);
        blend = r.canvas.BeginTransparency({0, 0, 20, 20}, 50);
    }
    font->SetSize(20);
    font.reset();
    blend.reset();
}

}  // namespace

namespace {

// A chart brush with a picture fills with the picture, on an opaque
// background of the background colour given.
TEST(CanvasContract, BrushWithAPicture) {
    // A 2 x 2 checker of red and blue, so tiled fills repeat every two pixels.
    cb::gfx::TBitmap picture(2, 2);
    picture.Canvas().SetPixel(0, 0, clRed);
    picture.Canvas().SetPixel(1, 0, clBlue);
    picture.Canvas().SetPixel(0, 1, clBlue);
    picture.Canvas().SetPixel(1, 1, clRed);
    picture.Canvas().ReleasePainter();
    TChartBrush brush;
    brush.SetImage(&picture);
    Render r;
    // A picture brush sets an opaque background of the background colour given.
    r.canvas.AssignBrushColor(brush, cb::gfx::clLime, cb::gfx::clYellow);
    EXPECT_EQ(r.canvas.GetBackgroundMode(), cb::gfx::OPAQUE);
    EXPECT_EQ(r.canvas.GetBackgroundColor(), cb::gfx::clYellow);
    r.canvas.Pen().SetStyle(cb::gfx::psClear);
    r.canvas.FillRectangle({0, 0, 20, 20});
    // Diagonal neighbours match and side neighbours differ, as the tiled checker requires.
    EXPECT_EQ(r.At(10, 10), r.At(11, 11));
    EXPECT_NE(r.At(10, 10), r.At(11, 10));
    EXPECT_TRUE(r.At(10, 10) == clRed || r.At(10, 10) == clBlue);
    // A plain brush afterwards leaves the picture.
    TChartBrush plain;
    // A plain brush after the picture one fills solid in its colour.
    r.canvas.AssignBrush(plain, cb::gfx::clLime);
    r.canvas.FillRectangle({0, 0, 20, 20});
    EXPECT_EQ(r.At(10, 10), cb::gfx::clLime);
}

}  // namespace

namespace {

TEST(CanvasContract, RoundAndEllipticClipping) {
    struct Case {
        const char* name;
        void (*clip)(TPlotCanvas3D&);
        TPoint in, out;
    };
    const Case cases[] = {
        {"round",
         [](TPlotCanvas3D& c) {
             // A corner radius of 40 cuts off (12,12) while (50,12), in the middle of the top
             // edge, stays inside.
             c.ClipToRoundRect({10, 10, 90, 90}, 40);
         },
         {50, 12},
         {12, 12}},
        {"ellipse",
         [](TPlotCanvas3D& c) {
             c.ClipToEllipse({10, 10, 90, 90}, false);
         },
         {50, 50},
         {15, 15}},
        {"polygon",
         [](TPlotCanvas3D& c) {
             // The triangle's long edge runs from (90,10) to (10,90), so (80,80) lies outside it.
             const TPoint p[3] = {{10, 10}, {90, 10}, {10, 90}};
             c.ClipToPolygon(p);
         },
         {20, 20},
         {80, 80}},
    };
    for (const Case& k : cases) {
        Render r;
        k.clip(r.canvas);
        r.canvas.Brush().SetColor(clRed);
        r.canvas.FillRectangle({0, 0, 100, 100});
        r.canvas.RemoveClip();
        EXPECT_EQ(r.At(k.in.X, k.in.Y), clRed) << k.name;
        EXPECT_EQ(r.At(k.out.X, k.out.Y), clWhite) << k.name;
        EXPECT_EQ(r.At(2, 2), clWhite) << k.name;
        // After RemoveClip a second fill reaches the corner the clip kept out.
        r.canvas.FillRectangle({0, 0, 100, 100});
        EXPECT_EQ(r.At(2, 2), clRed) << k.name;  // the clipping is gone
    }
}

// A canvas that renders the whole scene itself: the back wall's gradient
// is placed at the wall's depth, and the depth is back to 0 after it.
class TFull3DRecorder : public TPlotCanvas3D {
public:
    // Reporting a full-scene canvas makes the chart draw through its full-scene path.
    bool IsFull3D() override { return true; }
    // Records the gradient depth at each gradient fill before drawing it as usual.
    void FillGradient(const TRect& r, TColor a, TColor b, TGradientDirection d, int balance) override {
        depths.push_back(GradientDepth());
        TPlotCanvas3D::FillGradient(r, a, b, d, balance);
    }
    // One entry per gradient fill, in drawing order.
    std::vector<unsigned> depths;
};

TEST(CanvasContract, FullSceneCanvasPlacesTheWallGradientAtItsDepth) {
    TChart chart;
    chart.resize(300, 200);
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.BackWall().Gradient().SetVisible(true);
    chart.BackWall().SetTransparent(false);
    auto recorder = std::make_unique<TFull3DRecorder>();
    TFull3DRecorder* rec = recorder.get();
    // The recorder replaces the chart's canvas and is kept through the raw pointer taken above.
    chart.ReplaceCanvas(std::move(recorder));
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    ASSERT_FALSE(rec->depths.empty());
    // One of the fills was made at the chart's 3D width, the depth of the back wall, and the
    // gradient depth is 0 once drawing ends.
    EXPECT_NE(std::find(rec->depths.begin(), rec->depths.end(), unsigned(chart.Width3D())), rec->depths.end());
    EXPECT_EQ(rec->GradientDepth(), 0u);
}

}  // namespace

namespace {

// Degenerate point sets: the hull holds every point and turns one way.
TEST(CanvasContract, ConvexHullOfDegenerateSets) {
    // The sets are four equal points, four points on a horizontal line, five on a diagonal, a
    // square with repeated corners and ten scattered points.
    const std::vector<std::vector<TPoint>> sets = {
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
        {{0, 0}, {10, 0}, {20, 0}, {30, 0}},
        {{0, 0}, {10, 10}, {20, 20}, {30, 30}, {40, 40}},
        {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}},
        {{3, 7}, {9, 1}, {4, 4}, {8, 8}, {1, 2}, {6, 0}, {0, 6}, {5, 5}, {2, 9}, {7, 3}},
    };
    for (const auto& set : sets) {
        std::vector<TPoint> hull = set;
        EXPECT_TRUE(TPlotCanvas::ConvexHull(hull));
        ASSERT_FALSE(hull.empty());
        EXPECT_LE(hull.size(), set.size());
        const std::int64_t n = std::int64_t(hull.size());
        if (n < 3) continue;
        // Sign of the cross product of edge i with the point, in 64 bits so coordinate products
        // cannot overflow.
        const auto cross = [&](std::int64_t i, const TPoint p) {
            const TPoint a = hull[i], b = hull[(i + 1) % n];
            return std::int64_t(b.X - a.X) * (p.Y - a.Y) - std::int64_t(b.Y - a.Y) * (p.X - a.X);
        };
        int turn = 0;  // the side every point lies on, the same for every edge
        for (const TPoint p : set)
            for (std::int64_t i = 0; i < n; ++i) {
                const std::int64_t c = cross(i, p);
                // Points on an edge's line lie on neither side and are skipped; the first nonzero
                // sign fixes the side all others must match.
                if (c == 0) continue;
                if (turn == 0) turn = c > 0 ? 1 : -1;
                EXPECT_EQ(c > 0 ? 1 : -1, turn) << p.X << "," << p.Y << " outside edge " << i;
            }
    }
}

TEST(CanvasContract, TransparencyEndedWithNoneOrAnotherCanvasBlend) {
    Render a;
    Render b;
    // Ending with no blend leaves the canvas as it was.
    a.canvas.EndTransparency(nullptr);
    auto fromB = b.canvas.BeginTransparency({0, 0, 50, 50}, 50);
    // The blend area reaches past the canvas on every side.
    auto fromA = a.canvas.BeginTransparency({-20, -20, 500, 500}, 50);
    a.canvas.Brush().SetColor(clRed);
    a.canvas.FillRectangle({0, 0, 100, 100});
    // A blend from another canvas ends nothing here: that canvas keeps its level of 50, and only
    // this canvas's own blend brings it to 0.
    a.canvas.EndTransparency(std::move(fromB));
    a.canvas.EndTransparency(std::move(fromA));
    EXPECT_EQ(a.canvas.Transparency(), 0);
    // The red fill comes out mixed with the white below it, neither white nor red.
    EXPECT_NE(a.At(10, 10), clWhite);
    EXPECT_NE(a.At(10, 10), clRed);
    EXPECT_EQ(b.canvas.Transparency(), 50);
}

}  // namespace

namespace {

// The screen's paint with a clean buffer shows the buffer and draws
// nothing; a change draws again once.
TEST(CanvasContract, ChartRepaintWithACleanBufferDrawsNothing) {
    TChart chart;
    chart.resize(200, 150);
    chart.show();
    QApplication::processEvents();
    int drawings = 0;
    // The counter goes up once for each time the chart is drawn.
    chart.OnBeforeDrawChart = [&](TCustomAxisPanel*) { ++drawings; };
    chart.Invalidate();
    chart.repaint();
    EXPECT_EQ(drawings, 1);
    const QImage first = chart.grab().toImage();
    // Repaints with a clean buffer show it again without drawing, and the picture stays the same.
    chart.repaint();
    chart.repaint();
    EXPECT_EQ(drawings, 1);
    EXPECT_EQ(chart.grab().toImage(), first);
    // After Invalidate the chart draws once more and, with nothing else changed, gives the same
    // picture.
    chart.Invalidate();
    chart.repaint();
    EXPECT_EQ(drawings, 2);
    EXPECT_EQ(chart.grab().toImage(), first);
}

}  // namespace
