// Shape series: figures between two points, text inside, hit tests.
#include "ChartTestSupport.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/series/shape/ShapeSeries.h"

#include <gtest/gtest.h>

using namespace cb::chart;
using charttest::TestChart;

namespace {

// A red shape without outline on fixed 0..100 axes.
TChartShape* AddShape(TestChart& t, TChartShapeStyle style) {
    // Both axes are fixed at 0..100 so the pixels of a value box are known before drawing, and
    // with the pen hidden every red pixel counted below comes from the fill.
    t.chart.BottomAxis().SetManualRange(0, 100);
    t.chart.LeftAxis().SetManualRange(0, 100);
    auto* s = t.chart.CreateSeries<TChartShape>();
    s->SetSeriesColor(clRed);
    s->Pen().Hide();
    s->SetShapeStyle(style);
    return s;
}

// Maps the value corners (x0, y0) and (x1, y1) to pixels through the two axes; the tests read the
// result's Top, Bottom, Left and Right as the edges of the figure.
TRect AxisBox(TestChart& t, double x0, double y0, double x1, double y1) {
    TChartAxis& h = t.chart.BottomAxis();
    TChartAxis& v = t.chart.LeftAxis();
    return NormalizeRect({h.PixelOfValue(x0), v.PixelOfValue(y0), h.PixelOfValue(x1), v.PixelOfValue(y1)});
}

}  // namespace

TEST(ShapeSeries, NewShapeIsACircleBetweenTheTwoAxisPoints) {
    TestChart t(400, 400);
    auto* s = AddShape(t, chasCircle);
    // Puts back whatever style a fresh shape has, which must be the circle; a fresh shape also
    // holds two points, and X1 is 100.
    s->SetShapeStyle(TChartShape().ShapeStyle());
    EXPECT_EQ(s->ShapeStyle(), chasCircle);
    EXPECT_EQ(s->XYStyle(), xysAxis);
    EXPECT_EQ(s->PointCount(), 2);
    EXPECT_EQ(s->X1(), 100);
    // The axes are widened to -10..110 so the circle's box lies inside the plot and b.Left - 3 is
    // a chart pixel beside the figure.
    t.chart.BottomAxis().SetManualRange(-10, 110);
    t.chart.LeftAxis().SetManualRange(-10, 110);
    t.Draw();
    t.Save(charttest::PictureFolder() + "/shape_circle.png");
    const TRect b = AxisBox(t, 0, 0, 100, 100);
    const TPoint c = RectCenter(b);
    EXPECT_EQ(t.At(c.X, c.Y), clRed);
    // A corner of the box lies outside the inscribed ellipse, so it is neither painted nor hit:
    // PointAtPixel gives 0 for a hit on the shape and -1 for a miss.
    EXPECT_NE(t.At(b.Left + 3, b.Top + 3), clRed);  // inside the box, outside the ellipse
    EXPECT_NE(t.At(b.Left - 3, c.Y), clRed);
    EXPECT_EQ(s->PointAtPixel(c.X, c.Y), 0);
    EXPECT_EQ(s->PointAtPixel(b.Left + 3, b.Top + 3), -1);
}

TEST(ShapeSeries, FilledShareOfTheBoxByStyle) {
    struct Case {
        TChartShapeStyle style;
        double share;
    };
    // Share is the filled part of the bounding box: a circle covers pi/4, about 0.785, a triangle,
    // diamond or 2D pyramid half, and a rectangle or cube all of it. The 0.06 tolerance absorbs
    // the edge pixels.
    const Case cases[] = {{chasRectangle, 1.0}, {chasCircle, 0.785}, {chasTriangle, 0.5}, {chasInvertTriangle, 0.5},
                          {chasDiamond, 0.5},   {chasPyramid, 0.5},  {chasCube, 1.0}};
    for (const Case& k : cases) {
        TestChart t(300, 300);
        auto* s = AddShape(t, k.style);
        s->SetX0(20);
        s->SetY0(20);
        s->SetX1(80);
        s->SetY1(80);
        t.Draw();
        const TRect b = AxisBox(t, 20, 20, 80, 80);
        const double area = double(b.Width()) * b.Height();
        EXPECT_NEAR(t.Count(clRed) / area, k.share, 0.06) << k.style;
        // No red pixel may lie outside the box widened by one pixel at the left and top and by two
        // at the right and bottom.
        EXPECT_EQ(t.Count(clRed) - t.Count(clRed, {b.Left - 1, b.Top - 1, b.Right + 2, b.Bottom + 2}), 0) << k.style;
    }
}

TEST(ShapeSeries, PointsInEitherOrderDrawTheSameExceptTheLine) {
    const auto picture = [](TChartShapeStyle style, bool reversed, TestChart& t) {
        auto* s = AddShape(t, style);
        s->Pen().Show();
        s->Pen().SetColor(clBlue);
        s->SetX0(reversed ? 80 : 20);
        s->SetX1(reversed ? 20 : 80);
        s->SetY0(20);
        s->SetY1(80);
        t.Draw();
        return t.bitmap->Image();
    };
    for (TChartShapeStyle style : {chasTriangle, chasDiamond, chasStar, chasRectangle}) {
        TestChart a(300, 300), b(300, 300);
        // Swapping X0 and X1 must give the identical image for these symmetric styles.
        EXPECT_EQ(picture(style, false, a), picture(style, true, b)) << style;
    }
    // The line runs from point 0 to point 1: (20, 20) to (80, 80) rises,
    // (80, 20) to (20, 80) falls.
    TestChart up(300, 300), down(300, 300);
    picture(chasLine, false, up);
    picture(chasLine, true, down);
    const TRect b = AxisBox(up, 20, 20, 80, 80);
    // Small windows at the lower-left and upper-left corners of the box: a line rising from (20,
    // 20) starts at the lower left, because larger values sit higher on the screen.
    const TRect lowLeft{b.Left, b.Bottom - 6, b.Left + 6, b.Bottom + 1};
    const TRect highLeft{b.Left, b.Top, b.Left + 6, b.Top + 6};
    EXPECT_GT(up.Count(clBlue, lowLeft), 3);
    EXPECT_EQ(up.Count(clBlue, highLeft), 0);
    EXPECT_GT(down.Count(clBlue, highLeft), 3);
    EXPECT_EQ(down.Count(clBlue, lowLeft), 0);
}

TEST(ShapeSeries, OutsideTheChartDrawsNothingTextIncluded) {
    TestChart t(300, 300);
    auto* s = AddShape(t, chasRectangle);
    s->SetText({"outside"});
    s->Font().SetColor(clBlue);
    s->SetX0(200);
    s->SetX1(300);
    t.Draw();
    // X 200..300 lies wholly right of the 0..100 axis, so neither the fill nor the blue text may
    // appear.
    EXPECT_EQ(t.Count(clRed), 0);
    EXPECT_EQ(t.Count(clBlue), 0);
}

TEST(ShapeSeries, AxisOriginGivesAPixelSizeFromPointZero) {
    TestChart t(300, 300);
    auto* s = AddShape(t, chasRectangle);
    // With xysAxisOrigin point 0 is placed through the axes and point 1 is read as a pixel width
    // and height. Here that gives a box from (x, y) to (x + 50, y + 20).
    s->SetXYStyle(xysAxisOrigin);
    s->SetX0(30);
    s->SetY0(60);
    s->SetX1(50);
    s->SetY1(20);
    t.Draw();
    const int x = t.chart.BottomAxis().PixelOfValue(30), y = t.chart.LeftAxis().PixelOfValue(60);
    EXPECT_EQ(s->GetShapeBounds(), (TRect{x, y, x + 50, y + 20}));
    // The rectangle is drawn one pixel wider and taller than its bounds.
    EXPECT_EQ(t.Count(clRed), 51 * 21);
    EXPECT_EQ(t.At(x, y), clRed);
    EXPECT_EQ(t.At(x + 50, y + 20), clRed);
    EXPECT_NE(t.At(x - 1, y), clRed);
}

TEST(ShapeSeries, TextInTheBrushColourTurnsBlackOrWhite) {
    for (TColor font : {clWhite, clBlack}) {
        TestChart t(300, 300);
        auto* s = AddShape(t, chasRectangle);
        // Fill and font share one colour, so text drawn as set would vanish; at least 40 pixels of
        // the opposite colour inside the box show that it was switched to black or white.
        s->SetSeriesColor(font);
        s->Font().SetColor(font);
        s->Font().SetSize(14);
        s->SetText({"WWW", "MMM"});
        t.chart.SetColor(clGray);
        t.Draw();
        const TRect b = AxisBox(t, 0, 0, 100, 100);
        const TColor other = font == clWhite ? clBlack : clWhite;
        EXPECT_GT(t.Count(other, b), 40) << font;
    }
}

TEST(ShapeSeries, PointChangesMoveTheAxesAndClearedShapesRefuse) {
    TestChart t(300, 300);
    auto* s = t.chart.CreateSeries<TChartShape>();
    t.Draw();
    // A fresh shape spans 0..100, so the automatic axis ends at 100. Moving X1 raises HighestX at
    // once, before any draw.
    EXPECT_EQ(t.chart.BottomAxis().Maximum(), 100);
    s->SetX1(250);
    EXPECT_EQ(s->HighestX(), 250);
    t.Draw();
    // Up to the label at or above the shape's edge.
    EXPECT_GE(t.chart.BottomAxis().Maximum(), 250);
    EXPECT_LT(t.chart.BottomAxis().Maximum(), 300);
    s->RemoveAllPoints();
    // Once the points are removed, reading or setting a corner throws ChartException, hit tests
    // miss, and drawing must not throw.
    EXPECT_THROW(s->X0(), ChartException);
    EXPECT_THROW(s->SetY1(3), ChartException);
    EXPECT_EQ(s->PointAtPixel(10, 10), -1);
    t.Draw();  // nothing to draw, nothing raised
}

TEST(ShapeSeries, HitTestsFollowTheFigure) {
    TestChart t(300, 300);
    auto* s = AddShape(t, chasRectangle);
    // With xysPixels the points are pixels, so the box runs from (100, 100) to (200, 160) with its
    // centre at (150, 130).
    s->SetXYStyle(xysPixels);
    s->SetX0(100);
    s->SetY0(100);
    s->SetX1(200);
    s->SetY1(160);
    t.Draw();
    struct Case {
        TChartShapeStyle style;
        int x, y;
        bool hit;
    };
    // Apexes sit at the mid-edges: at the top centre for the triangle and at the bottom centre for
    // the inverted one. The vertical and horizontal lines cross the centre with under 2 pixels of
    // slack. The diagonal runs from (100, 100) to (200, 160), and the star, unlike the diamond,
    // counts a point near the box corner as a hit.
    const Case cases[] = {
        {chasRectangle, 100, 100, true},       {chasRectangle, 99, 100, false},
        {chasCircle, 150, 130, true},          {chasCircle, 102, 102, false},
        {chasTriangle, 150, 105, true},        {chasTriangle, 105, 105, false},
        {chasInvertTriangle, 105, 102, true},  {chasInvertTriangle, 150, 158, true},
        {chasInvertTriangle, 105, 158, false}, {chasVertLine, 150, 120, true},
        {chasVertLine, 152, 120, false},       {chasHorizLine, 120, 130, true},
        {chasHorizLine, 120, 132, false},      {chasLine, 150, 130, true},
        {chasLine, 150, 110, false},           {chasDiamond, 150, 130, true},
        {chasDiamond, 104, 104, false},        {chasStar, 104, 104, true},
    };
    for (const Case& k : cases) {
        // Only the style changes, with no redraw, so PointAtPixel works from the stored points and
        // the current style.
        s->SetShapeStyle(k.style);
        EXPECT_EQ(s->PointAtPixel(k.x, k.y) == 0, k.hit) << k.style << " at " << k.x << "," << k.y;
    }
}

TEST(ShapeSeries, GalleryStylesAndAssignment) {
    TChartShape s;
    std::vector<std::string> names;
    s.ListSubGalleryStyles([&](const std::string& n) { names.push_back(n); });
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names[1], "Rectangle");
    EXPECT_EQ(names[14], "Hollow");
    // Gallery index 5 sets the inverted triangle and index 14 sets transparency; AssignSeries must
    // carry these over with the text and the pixel XY style, which keeps the copy off the axes.
    s.ApplySubGalleryStyle(&s, 5);
    EXPECT_EQ(s.ShapeStyle(), chasInvertTriangle);
    s.ApplySubGalleryStyle(&s, 14);
    EXPECT_TRUE(s.Transparent());
    s.SetText({"a", "b"});
    s.SetXYStyle(xysPixels);
    TChartShape copy;
    copy.AssignSeries(s);
    EXPECT_EQ(copy.ShapeStyle(), chasInvertTriangle);
    EXPECT_EQ(copy.Text(), s.Text());
    EXPECT_TRUE(copy.Transparent());
    EXPECT_FALSE(copy.UsesAxes());
    EXPECT_TRUE(copy.CanCopyFrom(&s));
    TChartSeries other;
    EXPECT_FALSE(copy.CanCopyFrom(&other));
}

// In a 3D chart the pyramid stands on its base with the apex up, the
// inverted one hangs from its base with the apex down: the filled width
// shrinks toward the apex in both, whatever the direction.
TEST(ShapeSeries, PyramidsIn3DPointUpOrDown) {
    for (TChartShapeStyle style : {chasPyramid, chasInvertPyramid}) {
        TestChart t(300, 300, true);
        auto* s = AddShape(t, style);
        s->SetX0(20);
        s->SetY0(20);
        s->SetX1(80);
        s->SetY1(80);
        t.Draw();
        t.Save(charttest::PictureFolder() + "/shape_pyramid3d_" + std::to_string(style) + ".png");
        const TRect b = AxisBox(t, 20, 20, 80, 80);
        // Pixels of the figure (red, or a darkened red on its sides) along a row.
        const auto width = [&](int y) {
            int n = 0;
            // The scan reaches 20 pixels beyond the box on both sides because the 3D depth shifts
            // the figure sideways.
            for (int x = b.Left - 20; x < b.Right + 20; ++x) {
                const TColor c = t.At(x, y);
                // A pixel counts when all its bits above the low byte are zero and the low byte
                // exceeds 0x40, which takes in the darkened sides and leaves out near-black.
                n += (c & 0xFFFF00) == 0 && (c & 0xFF) > 0x40;
            }
            return n;
        };
        // Rows one eighth of the height in from the top and the bottom; the row at the base must
        // be more than three times as wide as the row at the apex.
        const int nearTop = width(b.Top + b.Height() / 8), nearBottom = width(b.Bottom - b.Height() / 8);
        if (style == chasPyramid) {
            EXPECT_GT(nearBottom, 3 * nearTop) << nearTop << " " << nearBottom;
        } else {
            EXPECT_GT(nearTop, 3 * nearBottom) << nearTop << " " << nearBottom;
        }
    }
}
