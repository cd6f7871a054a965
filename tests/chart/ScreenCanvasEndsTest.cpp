// The screen canvas at the ends of what its doors accept: every drawing
// operation with coordinates, depths, sizes, angles, pen widths, font
// sizes and point counts at the ends of int and of double, in the flat,
// orthogonal and rotated views, for the sanitizers to watch. Whatever it is
// handed, a drawing ends within its deadline and walks what can show.
#include "ChartTestSupport.h"

#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotShadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// The two ends of int with -1 and 0, so each sign change is crossed. DrawEverything takes every
// pairing of two of them, so a span such as b - a runs from INT_MIN to INT_MAX, which is wider
// than int can hold.
constexpr int kEnds[] = {INT_MIN, -1, 0, INT_MAX};
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// NaN, both infinities, values near the largest finite double, and zero. The drawing test uses
// only indices 0, 1 and 3 (NaN, +inf, 1e300); the projection test walks all six.
constexpr double kDoubleEnds[] = {kNaN, kInf, -kInf, 1e300, -1e300, 0};

// Every drawing operation of the canvas with a and b for its whole numbers
// and d for its fractions.
void DrawEverything(TPlotCanvas3D& c, int a, int b, double d) {
    // The four corners of the square between a and b; when a equals b they all fall on one point,
    // which gives a degenerate polygon.
    const TPoint pts[] = {{a, b}, {b, a}, {a, a}, {b, b}};
    const TPoint3D p0{a, b, a}, p1{b, a, b}, p2{a, a, b};
    // unsigned(a) turns INT_MIN and -1 into large flag sets; the fixed value 6 then replaces it
    // before any text is written.
    c.SetTextAlignment(unsigned(a));
    c.SetTextAlignment(6);
    // An out-of-range mode first, then OPAQUE, the same way as the alignment above.
    c.SetBackgroundMode(a);
    c.SetBackgroundMode(cb::gfx::OPAQUE);
    c.SetBackgroundColor(TColor(a));
    c.PutPixel(a, b, TColor(b));
    (void)c.GetPixelColor(a, b);
    (void)c.GetPixelColorAtDepth(a, b, a);
    c.PutPixelAtDepth(a, b, b, clRed);
    c.DrawArc(a, b, b, a, a, a, b, b);
    c.DrawPie(a, b, b, a, a, a, b, b);
    // The first slice takes d and -d as its angles and d as its last argument; the second has
    // fixed angles 0 and 1 and b as the last argument.
    c.DrawDonutSlice(a, b, b, a, d, -d, d);
    c.DrawDonutSlice(a, b, a, b, 0, 1, b);
    c.DrawEllipse(a, b, b, a);
    c.FillRectangle({a, b, b, a});
    c.FillBackground({b, a, a, b});
    TRect bevel{a, b, b, a};
    // A bevel width of a (negative, zero or huge), then an ordinary width of 3.
    c.DrawBevelFrame(bevel, clRed, clBlue, a);
    c.DrawBevelFrame(bevel, clRed, clBlue, 3);
    c.MoveToPoint(a, b);
    c.LineToPoint(b, a);
    c.DrawRect(a, b, b, a);
    c.DrawRoundedRect(a, b, b, a, a, b);
    c.DrawLine(a, b, b, a);
    c.DrawHorizontalLine(a, b, a);
    c.DrawVerticalLine(a, b, b);
    c.DrawPolyline(pts);
    c.DrawPolygon(pts);
    // An empty span: a polygon with no points at all.
    c.DrawPolygon(std::span<const TPoint>());
    c.OutputText(a, b, "x");
    c.OutputRotatedText(a, b, "y", d);
    (void)c.TextWidth("W");
    (void)c.TextHeight("W");
    // Each gradient direction by its enum value from gdTopBottom to gdDiagonalDown, first with a
    // as the last argument, then with 50.
    for (int dir = gdTopBottom; dir <= gdDiagonalDown; ++dir) {
        c.FillGradient({a, b, b, a}, clRed, clBlue, TGradientDirection(dir), a);
        c.FillGradient({a, b, b, a}, clRed, clBlue, TGradientDirection(dir), 50);
    }
    c.ClipToRect({a, b, b, a});
    c.ClipToRoundRect({a, b, b, a}, a);
    c.ClipToEllipse({a, b, b, a});
    c.ClipToPolygon(pts);
    c.ClipToBox({a, b, b, a}, a, b);
    // Five clips are set above, and these five calls remove them; the extra call removes one with
    // no clip left.
    for (int i = 0; i < 5; ++i) c.RemoveClip();
    c.RemoveClip();
    c.DrawRectAtDepth({a, b, b, a}, a);
    c.DrawRectAtX(a, b, a, b, a);
    c.DrawRectAtY(a, b, a, b, a);
    c.DrawPlaneBetween(pts[0], pts[1], a, b);
    c.DrawQuadAtDepth(pts[0], pts[1], pts[2], pts[3], b);
    c.DrawQuadWithDepths(pts, a, b);
    c.DrawTriangleAtDepth(pts[0], pts[1], pts[2], a);
    c.DrawColoredTriangle(p0, p1, p2, clGreen);
    c.DrawCircleAtDepth(a, b, a, d);
    c.DrawCircleAtDepth(a, b, a, b);
    c.DrawEllipseAtDepth(a, b, b, a, a);
    c.DrawLineAtDepth(a, b, b, a, a);
    c.DrawHorizontalLineAtDepth(a, b, a, b);
    c.DrawVerticalLineAtDepth(a, b, a, b);
    c.DrawDepthLine(a, b, a, b);
    c.MoveToAtDepth(a, b, a);
    c.LineToAtDepth(b, a, b);
    c.DrawPolygonAtDepth(pts, a);
    c.DrawPolylineAtDepth(pts, b);
    c.DrawBox(a, b, b, a, a, b, true);
    c.DrawCylinder(true, a, b, b, a, a, b, true);
    c.DrawCylinder(false, a, b, b, a, b, a, false);
    c.DrawCone(true, a, b, b, a, a, b, true, a);
    c.DrawCone(false, a, b, b, a, a, b, false, b);
    c.DrawPyramid(true, a, b, b, a, a, b, true);
    c.DrawPyramid(false, a, b, b, a, b, a, false);
    c.DrawFrustum({a, b, b, a}, a, b, a, b);
    // A visible radial gradient whose centre offset is a and whose balance is b; the second pie
    // slice is given no gradient.
    TPlotGradient g;
    g.SetVisible(true);
    g.SetDirection(gdRadial);
    g.SetRadialX(a);
    g.SetBalance(b);
    c.DrawPieSlice3D(a, b, b, a, a, b, d, -d, true, true, a, &g);
    c.DrawPieSlice3D(a, b, b, a, a, b, 0, 1, true, true, b, nullptr);
    c.DrawArrow(true, pts[0], pts[1], a, b, a);
    c.DrawArrow(false, pts[1], pts[0], b, a, b);
    c.OutputTextAtDepth(a, b, a, "z");
    c.OutputRotatedTextAtDepth(a, b, b, "w", d);
    PaintGradient(c, g, {a, b, b, a}, a);
    PaintGradientQuad(c, g, pts, a);
    // The token from BeginTransparency is moved into EndTransparency, so the fill between them
    // goes into that blend.
    auto blend = c.BeginTransparency({a, b, b, a}, a);
    c.FillRectangle({a, b, b, a});
    c.EndTransparency(std::move(blend));
    // A 3×2 bitmap, drawn, stretched and placed at a depth into rectangles whose size can be zero
    // or span all of int.
    cb::gfx::TBitmap picture(3, 2);
    c.DrawGraphic(a, b, &picture);
    c.StretchGraphic({a, b, b, a}, &picture);
    c.DrawPictureAtDepth({a, b, b, a}, &picture, a);
    (void)c.ProjectedBounds({a, b, b, a}, a);
    // x and y are passed as variables rather than a and b themselves, so whatever UnprojectPoint
    // writes stays inside this call.
    int x = a, y = b;
    c.UnprojectPoint(x, y, a);
    (void)c.ProjectFloatPoint(d, -d, a);
}

struct View {
    const char* Name;
    bool Is3D, Orthogonal;
};

// Each view gets its options pushed to the ends of int and its font and pen set to extremes. Then
// every pair of int ends with three double ends is drawn: 4 × 4 × 3 = 48 runs per view, 144 in
// all.
TEST(ScreenCanvasEnds, EveryOperationAtTheEndsOfItsArguments) {
    const View views[] = {{"flat", false, true}, {"orthogonal", true, true}, {"rotated", true, false}};
    for (const View& v : views) {
        charttest::Render r(60, 40, v.Is3D, v.Orthogonal);
        r.options.SetPerspective(INT_MAX);
        r.options.SetZoom(INT_MAX);
        r.options.SetOrthoAngle(INT_MIN);
        r.options.SetElevation(INT_MAX);
        r.options.SetRotation(INT_MIN);
        r.options.SetTilt(INT_MAX);
        r.options.SetHorizOffset(INT_MAX);
        r.options.SetVertOffset(INT_MIN);
        r.options.SetFontZoom(INT_MAX);
        // The projection centre is set after BeginDraw, at INT_MAX, with bounds that cover all of
        // int.
        r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, v.Is3D, {0, 0, 60, 40});
        r.canvas.SetProjectionCenter(INT_MAX, {0, 0, 60, 40}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
        // The font size, spacing, shadow offsets and outline width are set to the ends of int, and
        // its gradient is shown.
        TPlotFont font;
        font.SetSize(INT_MAX);
        font.SetInterCharSize(INT_MIN);
        font.Shadow().SetHorizSize(INT_MIN);
        font.Shadow().SetVertSize(INT_MAX);
        font.Shadow().SetTransparency(50);
        font.OutLine().SetVisible(true);
        font.OutLine().SetWidth(INT_MAX);
        font.Gradient().SetVisible(true);
        r.canvas.AssignFont(font);
        r.canvas.Pen().SetWidth(INT_MAX);
        r.canvas.Pen().SetStyle(cb::gfx::psDash);
        r.canvas.Brush().SetStyle(cb::gfx::bsSolid);
        for (int a : kEnds)
            for (int b : kEnds)
                for (double d : {kDoubleEnds[0], kDoubleEnds[1], kDoubleEnds[3]}) {
                    // Each run has its own deadline, so a run that is cut short fails with its own
                    // view, a, b and d.
                    TDrawDeadline deadline;
                    DrawEverything(r.canvas, a, b, d);
                    EXPECT_FALSE(deadline.CutShort()) << v.Name << " " << a << " " << b << " " << d;
                }
        // Brings the canvas back to its defaults before the next view's Render.
        r.canvas.RestoreDefaults();
    }
}

// The projection of points at the ends of int lands within int (held to
// what a device can show) in every view, and the inverse does not wrap.
TEST(ScreenCanvasEnds, ProjectionHoldsItsResults) {
    const View views[] = {{"flat", false, true}, {"orthogonal", true, true}, {"rotated", true, false}};
    for (const View& v : views)
        for (int zoom : {0, 100, INT_MAX}) {
            charttest::Render r(60, 40, v.Is3D, v.Orthogonal);
            r.options.SetZoom(zoom);
            r.options.SetPerspective(100);
            r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, v.Is3D, {0, 0, 60, 40});
            // A projection centre of INT_MIN with ordinary bounds.
            r.canvas.SetProjectionCenter(INT_MIN, {0, 0, 60, 40}, {0, 0, 60, 40});
            for (int a : kEnds)
                for (int b : kEnds)
                    for (int z : kEnds) {
                        // Nothing is compared: each point is projected, taken back at the same
                        // depth, and projected from double ends, so only the calls themselves can
                        // fail the test.
                        const TPoint p = r.canvas.ProjectCoords(a, b, z);
                        int x = p.X, y = p.Y;
                        r.canvas.UnprojectPoint(x, y, z);
                        for (double d : kDoubleEnds) (void)r.canvas.ProjectFloatPoint(d, d, z);
                    }
        }
}

// Long point lists: every point is drawn, none is read past its end.
TEST(ScreenCanvasEnds, LongAndEmptyPointLists) {
    charttest::Render r(60, 40, true, false);
    // The indices run through 97 and 89 values, both less 20: x lies in -20..76 and y in -20..68,
    // mostly outside the 60×40 bitmap. The pairs repeat every 97 × 89 = 8633 points.
    std::vector<TPoint> many(200000);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = {int(i % 97) - 20, int(i % 89) - 20};
    // All 200000 points, none, and a single point.
    for (std::span<const TPoint> pts :
         {std::span<const TPoint>(many), std::span<const TPoint>(), std::span<const TPoint>(many.data(), 1)}) {
        r.canvas.DrawPolygon(pts);
        r.canvas.DrawPolyline(pts);
        r.canvas.DrawPolygonAtDepth(pts, 5);
        r.canvas.DrawPolylineAtDepth(pts, 5);
        r.canvas.ClipToPolygon(pts);
        r.canvas.RemoveClip();
        // The hull is taken from a copy, because ConvexHull reorders the vector it is given.
        std::vector<TPoint> hull(pts.begin(), pts.end());
        TPlotCanvas::ConvexHull(hull);
    }
    // The hull of points at the ends of int keeps the four corners, the
    // pivot (smallest y, then largest x) last. (Its single-precision angle
    // keys cannot tell the inner points' angles apart at this size.)
    std::vector<TPoint> ends;
    // The 4 × 4 grid of kEnds pairs: 16 distinct points.
    for (int a : kEnds)
        for (int b : kEnds) ends.push_back({a, b});
    ASSERT_TRUE(TPlotCanvas::ConvexHull(ends));
    EXPECT_EQ(ends.back(), (TPoint{INT_MAX, INT_MIN}));
    for (const TPoint corner : {TPoint{INT_MIN, INT_MIN}, TPoint{INT_MIN, INT_MAX}, TPoint{INT_MAX, INT_MAX}})
        EXPECT_NE(std::find(ends.begin(), ends.end(), corner), ends.end());
}

// Rotated text loses whole turns above 360 degrees; an angle that is no
// number writes level, and one of 1e300 degrees ends.
TEST(ScreenCanvasEnds, RotatedTextAngles) {
    // Draws "Wy" in 14-point Arial about the centre of an 80×80 bitmap. The painter is released
    // before the image is copied, so what was drawn is in the copy.
    auto drawn = [](double angle) {
        charttest::Render r(80, 80);
        r.canvas.Font().SetName("Arial");
        r.canvas.Font().SetSize(14);
        r.canvas.OutputRotatedText(40, 40, "Wy", angle);
        r.bitmap.Canvas().ReleasePainter();
        return r.bitmap.Image().copy();
    };
    const QImage level = drawn(0), turned = drawn(90);
    EXPECT_NE(level, turned);
    // 450 and 810 are 90 plus one and two whole turns, and -390 is -30 less one turn.
    EXPECT_EQ(drawn(450), turned);
    EXPECT_EQ(drawn(810), turned);
    EXPECT_EQ(drawn(-30), drawn(-390));
    EXPECT_EQ(drawn(kNaN), level);
    EXPECT_EQ(drawn(kInf), level);
    (void)drawn(1e300);
    (void)drawn(-1e300);
}

}  // namespace
