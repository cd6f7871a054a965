// Line, area and point series: positions, stacking, drawing, pointers and
// the hit test.
#include "ChartTestSupport.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cb::chart;
using charttest::TestChart;

namespace {

// Makes a series of kind T on the test chart, coloured so the pixel checks can look for that
// colour, with marks hidden so only the series' own drawing is read. Values are added in order, so
// values[i] is point i. An empty list gives a series with no points, used below as a target for
// assigning or applying styles.
template <class T = TLineSeries>
T* AddSeries(TestChart& t, const std::vector<double>& values, TColor color = clRed) {
    auto* s = t.chart.CreateSeries<T>();
    s->SetSeriesColor(color);
    s->Marks().SetVisible(false);
    for (double v : values) s->AddValue(v);
    return s;
}

TEST(LineSeries, LinePointsSitAtTheirValues) {
    TestChart t;
    auto* s = AddSeries(t, {10, 30, 20, 40});
    s->LinePen().SetWidth(3);
    t.Draw();
    t.Save("/tmp/chartseries_line.png");
    for (int i = 0; i < 4; ++i) {
        // No X values are added, so the bottom axis places point i at the value i itself.
        EXPECT_EQ(s->ScreenX(i), t.chart.BottomAxis().PixelOfValue(i));
        EXPECT_EQ(s->ScreenY(i), t.chart.LeftAxis().PixelOfValue(s->YValues().Value(i)));
    }
    // Inner points (the first and last lie on the axes).
    for (int i = 1; i < 3; ++i) EXPECT_EQ(t.At(s->ScreenX(i), s->ScreenY(i)), clRed) << i;
    // The middle of each segment is on the line; far above it is not.
    const int mx = (s->ScreenX(0) + s->ScreenX(1)) / 2, my = (s->ScreenY(0) + s->ScreenY(1)) / 2;
    EXPECT_EQ(t.At(mx, my), clRed);
    // 20 pixels above the middle of the first segment (values 10 to 30) is off the line, so a red
    // pixel there would mean a wrong slope or a fill.
    EXPECT_NE(t.At(mx, my - 20), clRed);
}

TEST(LineSeries, StairsStepAtTheCurrentOrThePreviousPoint) {
    for (bool inverted : {false, true}) {
        TestChart t;
        auto* s = AddSeries(t, {10, 30});
        s->SetStairs(true);
        s->SetInvertedStairs(inverted);
        t.Draw();
        const int x0 = s->ScreenX(0), y0 = s->ScreenY(0), x1 = s->ScreenX(1), y1 = s->ScreenY(1);
        const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        // Normal: along y0 to x1, then up; inverted: up at x0, then along y1.
        EXPECT_EQ(t.At(mx, y0) == clRed, !inverted) << inverted;
        EXPECT_EQ(t.At(x1, my) == clRed, !inverted) << inverted;
        EXPECT_EQ(t.At(x0, my) == clRed, inverted) << inverted;
        EXPECT_EQ(t.At(mx, y1) == clRed, inverted) << inverted;
        // The horizontal run of the step belongs to the segment's first point: in both cases the
        // hit lands on point 0.
        EXPECT_EQ(s->PointAtPixel(mx, inverted ? y1 : y0), 0);
    }
}

TEST(LineSeries, ZoomedLineEntersFromTheChartEdgeAtItsHeightThere) {
    TestChart t;
    auto* s = AddSeries(t, {0, 10, 20, 30, 40});
    // The range 1.5 to 4 leaves index 1 (value 10) left of the chart, so index 2 is the first
    // visible point. The segment from 1 to 2 is cut at x = 1.5, halfway between 10 and 20, which
    // is the height 15.
    t.chart.BottomAxis().SetManualRange(1.5, 4);
    t.chart.LeftAxis().SetManualRange(0, 40);
    t.Draw();
    ASSERT_EQ(s->FirstVisible(), 2);
    const TRect& r = t.chart.ChartRect();
    const int y = t.chart.LeftAxis().PixelOfValue(15);  // the line's height at x = 1.5
    // A window a few pixels wide just inside the left edge, with some rows of slack on each side
    // of y to allow for rounding.
    EXPECT_GT(t.Count(clRed, {r.Left + 1, y - 2, r.Left + 3, y + 3}), 0);
    // Nothing left of the chart rectangle.
    EXPECT_EQ(t.Count(clRed, {0, 0, r.Left - 1, 300}), 0);
}

TEST(LineSeries, NullPointBreaksTheLine) {
    TestChart t;
    auto* s = AddSeries(t, {10, 20});
    // The null point is index 2. Values 10, 20, null, 20, 10.
    s->AddNullValue();
    s->AddValue(20);
    s->AddValue(10);
    s->Pointer().Show();
    t.Draw();
    // Points 1 and 3 both hold 20, so they share this row. A line bridging the null point would
    // run straight along it.
    const int y = s->ScreenY(1);
    const int between = (s->ScreenX(1) + s->ScreenX(3)) / 2;
    EXPECT_EQ(t.At((s->ScreenX(0) + s->ScreenX(1)) / 2, (s->ScreenY(0) + s->ScreenY(1)) / 2), clRed);
    // No segment into or out of the null point, and no pointer at it.
    EXPECT_NE(t.At((s->ScreenX(1) + s->ScreenX(2)) / 2 + 8, y), clRed);
    EXPECT_NE(t.At(between, y), clRed);
    // A 7 by 7 window around the null point's own place stays free of red, although pointers are
    // shown.
    EXPECT_EQ(t.Count(clRed, {s->ScreenX(2) - 3, s->ScreenY(2) - 3, s->ScreenX(2) + 4, s->ScreenY(2) + 4}), 0);
}

TEST(LineSeries, StackedSeriesPileUpBySign) {
    // Index 0: 5 then 3; index 1: -2 then 4 (stacks on nothing positive);
    // index 2: -2 then -3 (stacks on -2).
    TestChart t;
    auto* a = AddSeries(t, {5, -2, -2});
    auto* b = AddSeries(t, {3, 4, -3}, clBlue);
    // Only a is set, but b reads the same stacking mode back.
    a->SetStacked(cssStack);
    EXPECT_EQ(b->Stacked(), cssStack);
    t.Draw();
    TChartAxis& left = t.chart.LeftAxis();
    const double bases[] = {5, 0, -2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b->StackBase(i, false), bases[i]) << i;
        // Worked example, i = 1: base 0 plus b's own 4 gives 4. The expected pixel is capped at
        // the axis' end pixel with std::min.
        EXPECT_EQ(b->ScreenY(i), std::min(left.PixelOfValue(bases[i] + b->YValues().Value(i)), left.EndPixel()));
        EXPECT_EQ(b->OriginPixel(i), std::min(left.PixelOfValue(bases[i]), left.EndPixel()));
    }
    // Highest 5 + 3 = 8, lowest -2 + -3 = -5. The left axis range must reach both.
    EXPECT_EQ(b->HighestY(), 8);
    EXPECT_EQ(b->LowestY(), -5);
    EXPECT_LE(left.WorkingMinimum(), -5);
    EXPECT_GE(left.WorkingMaximum(), 8);
}

// Index 0 totals 1 + 3 = 4, so a sits at 25% and b, stacked on it, at 100%. Index 1 totals 0, so
// no share can be taken, and both points sit at the axis' end pixel.
TEST(LineSeries, HundredPercentStackWithZeroTotalSitsAtTheAxisEnd) {
    TestChart t;
    auto* a = AddSeries<TAreaSeries>(t, {1, 0});
    auto* b = AddSeries<TAreaSeries>(t, {3, 0}, clBlue);
    a->SetMultiArea(maStacked100);
    EXPECT_EQ(b->MultiArea(), maStacked100);
    t.Draw();
    TChartAxis& left = t.chart.LeftAxis();
    EXPECT_EQ(b->HighestY(), 100);
    EXPECT_EQ(a->ScreenY(0), left.PixelOfValue(25));
    EXPECT_EQ(b->ScreenY(0), left.PixelOfValue(100));
    EXPECT_EQ(a->ScreenY(1), left.EndPixel());
    EXPECT_EQ(b->ScreenY(1), left.EndPixel());
}

TEST(LineSeries, HitTestOnPointsSegmentsAndPointers) {
    TestChart t;
    auto* s = AddSeries(t, {10, 20, 15, 30, 5});
    t.Draw();
    EXPECT_EQ(s->PointAtPixel(s->ScreenX(2), s->ScreenY(2)), 2);
    const int mx = (s->ScreenX(3) + s->ScreenX(4)) / 2;
    // The midpoint of the segment from 30 (point 3) to 5 (point 4) is 17.5. Its rounded pixel may
    // miss the drawn line by a row or two.
    const int my = s->YToPixel((30 + 5) / 2.0);
    // The exact pixel on the segment: walk the column near the middle.
    int hit = -1;
    for (int y = my - 2; y <= my + 2 && hit < 0; ++y)
        if (s->PointAtPixel(mx, y) == 3) hit = y;
    EXPECT_GE(hit, 0);
    EXPECT_EQ(s->PointAtPixel(mx, my - 40), -1);
    s->Pointer().Show();
    // With the line no longer clickable, only the pointers answer the hit test.
    s->SetClickableLine(false);
    int clicked = -1;
    // The hit test itself runs this handler when a pointer is hit, so clicked is set by the
    // PointAtPixel call below.
    s->OnClickPointer = [&](TCustomSeries*, int i, int, int) { clicked = i; };
    const int px = s->ScreenX(1), py = s->ScreenY(1);
    // (3, -3) from the centre lies inside the default pointer, whose sizes are 4.
    EXPECT_EQ(s->PointAtPixel(px + 3, py - 3), 1);
    EXPECT_EQ(clicked, 1);
    // |dx| must stay below HorizSize.
    EXPECT_EQ(s->PointAtPixel(px + s->Pointer().HorizSize(), py), -1);
}

TEST(LineSeries, PointerSizesAndMargins) {
    TestChart t;
    auto* s = AddSeries<TPointSeries>(t, {1, 2});
    EXPECT_TRUE(s->Pointer().Visible());
    // Sizes of 0 or below are refused with an exception, and the old sizes of 4 remain.
    EXPECT_THROW(s->Pointer().SetHorizSize(0), ChartException);
    EXPECT_THROW(s->Pointer().SetVertSize(-2), ChartException);
    EXPECT_EQ(s->Pointer().HorizSize(), 4);
    EXPECT_EQ(s->Pointer().VertSize(), 4);
    // Each margin is 5, one more than the pointer size 4.
    int l = 0, r = 0, top = 0, bottom = 0;
    s->HorizontalMargins(l, r);
    s->VerticalMargins(top, bottom);
    EXPECT_EQ(l, 5);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 5);
    t.Draw();
    // The axes keep HorizSize + 1 pixels beside the first and last point.
    EXPECT_GE(s->ScreenX(0) - t.chart.ChartRect().Left, 5);
    EXPECT_GE(t.chart.ChartRect().Right - s->ScreenX(1), 5);
}

TEST(LineSeries, PointerFiguresIn2D) {
    charttest::Render r(200, 100);
    // A pointer with no series is drawn straight onto a canvas.
    TSeriesPointer p(nullptr);
    p.ApplyPenAndBrush(r.canvas, clRed);
    p.DrawShape(r.canvas, false, 100, 50, 4, 4, clRed, psRectangle);
    // Covers 96..104 and 46..54; right and bottom exclusive.
    EXPECT_EQ(r.At(96, 46), clRed);
    EXPECT_EQ(r.At(104, 54), clRed);
    EXPECT_EQ(r.At(100, 50), clRed);
    EXPECT_EQ(r.At(105, 50), clWhite);
    EXPECT_EQ(r.At(100, 55), clWhite);
    EXPECT_EQ(r.At(95, 50), clWhite);
    // A hatched brush in the automatic colour draws black on the point colour.
    p.Brush().SetStyle(cb::gfx::bsCross);
    p.ApplyPenAndBrush(r.canvas, clBlue);
    EXPECT_EQ(r.canvas.Brush().Color(), clBlack);
    p.Brush().SetStyle(cb::gfx::bsSolid);
    p.ApplyPenAndBrush(r.canvas, clGreen);
    // A small dot of size 1 covers only its centre pixel.
    p.DrawShape(r.canvas, false, 30, 50, 1, 1, clGreen, psSmallDot);
    EXPECT_EQ(r.At(30, 50), clGreen);
    EXPECT_EQ(r.At(31, 50), clWhite);
    // psNothing draws nothing even at size 6.
    p.DrawShape(r.canvas, false, 160, 50, 6, 6, clGreen, psNothing);
    EXPECT_EQ(r.At(160, 50), clWhite);
}

TEST(LineSeries, PointerIsABoxIn3DAndFlatWithoutDraw3D) {
    TestChart t(400, 300, true);
    t.chart.View3DOptions().SetOrthogonal(true);
    auto* s = AddSeries<TPointSeries>(t, {1, 2, 3});
    s->Pointer().SetHorizSize(6);
    s->Pointer().SetVertSize(6);
    t.Draw();
    t.Save("/tmp/chartseries_points3d.png");
    // Counts red plus two darkened reds, so that pixels drawn in shaded colours count too.
    const int boxed = t.Count(clRed) + t.Count(DarkenColor(clRed, 128)) + t.Count(RGBColor(0x80, 0, 0));
    s->Pointer().SetDraw3D(false);
    t.Draw();
    const int flat = t.Count(clRed);
    // The flat squares alone give over 300 red pixels. The box adds more on top of that.
    EXPECT_GT(flat, 3 * 100);
    EXPECT_GT(boxed, flat);
}

TEST(LineSeries, MarksCalloutDrawsItsArrowAndASquareOrAHead) {
    for (TArrowHeadStyle head : {ahNone, ahSolid}) {
        TestChart t;
        auto* s = AddSeries(t, {10, 30, 20});
        s->LinePen().Hide();
        s->Marks().SetVisible(true);
        TMarksCallout& callout = s->Marks().Callout();
        callout.SetVisible(true);
        // An arrow 20 pixels long. The sample 12 pixels above the point lies within it.
        callout.SetLength(20);
        callout.Arrow().SetColor(clBlue);
        callout.SetArrowHead(head);
        callout.SetArrowHeadSize(8);
        t.Draw();
        const int x = s->ScreenX(1), y = s->ScreenY(1);
        // The arrow runs up from the point to the mark: a blue line, or
        // a black-filled arrow outlined in blue.
        const TColor shaft = t.At(x, y - 12);
        EXPECT_TRUE(head == ahNone ? shaft == clBlue : shaft == clBlack || shaft == clBlue) << head;
        // A black square around the point without a head; below the point
        // nothing with one.
        EXPECT_EQ(t.At(x - 3, y + 3) == clBlack, head == ahNone) << head;
    }
}

TEST(LineSeries, AreaFillsDownToTheOrigin) {
    TestChart t;
    auto* s = AddSeries<TAreaSeries>(t, {10, 30, 20});
    s->AreaLinesPen().Hide();
    t.Draw();
    t.Save("/tmp/chartseries_area.png");
    const int x = (s->ScreenX(0) + s->ScreenX(1)) / 2;
    const int top = (s->ScreenY(0) + s->ScreenY(1)) / 2;
    EXPECT_EQ(t.At(x, top + 5), clRed);
    // Two pixels above the origin is still filled, so the fill reaches the origin.
    EXPECT_EQ(t.At(x, s->OriginPixel(0) - 2), clRed);
    EXPECT_NE(t.At(x, top - 10), clRed);
    // Clicking inside the area returns the segment's first point.
    EXPECT_EQ(s->PointAtPixel(x, (top + s->OriginPixel(0)) / 2), 0);
    // A YOrigin above the values fills from there downwards.
    s->SetUseYOrigin(true);
    s->SetYOrigin(40);
    // The origin takes part in the series' range: 40 is now its highest Y.
    EXPECT_EQ(s->HighestY(), 40);
    t.Draw();
    t.Save("/tmp/chartseries_area_origin.png");
    const int line = (s->ScreenY(0) + s->ScreenY(1)) / 2;
    // With the origin above the values, the fill lies above the line: 5 pixels up is red, 10
    // pixels down is not.
    EXPECT_EQ(t.At(x, line - 5), clRed);
    EXPECT_NE(t.At(x, line + 10), clRed);
}

TEST(LineSeries, OutlineIsDrawnWideUnderTheLine) {
    TestChart t;
    auto* s = AddSeries(t, {20, 20});
    s->LinePen().SetWidth(3);
    s->OutLine().SetWidth(2);
    s->OutLine().SetColor(clBlue);
    s->OutLine().Show();
    t.Draw();
    const int x = (s->ScreenX(0) + s->ScreenX(1)) / 2, y = s->ScreenY(0);
    EXPECT_EQ(t.At(x, y), clRed);
    // Width 2 * 3 + 2 + 1 = 9: blue runs 4 pixels each side, the red line 1.
    EXPECT_EQ(t.At(x, y - 3), clBlue);
    EXPECT_EQ(t.At(x, y + 3), clBlue);
    EXPECT_NE(t.At(x, y - 6), clBlue);
    // The pen is given back.
    EXPECT_EQ(s->LinePen().Width(), 3);
    // The pen's own colour stays black even though the line was drawn in the series colour.
    EXPECT_EQ(s->LinePen().Color(), clBlack);
}

TEST(LineSeries, SinglePointDrawsOnlyItsPointer) {
    TestChart t;
    auto* s = AddSeries(t, {5});
    t.Draw();
    // A single point makes no segment, and its pointer is still hidden, so nothing red is drawn.
    EXPECT_EQ(t.Count(clRed), 0);
    s->Pointer().Show();
    t.Draw();
    const int x = s->ScreenX(0), y = s->ScreenY(0);
    // Every red pixel lies in the 9 by 9 box around the point. More than 20 of them shows a filled
    // shape rather than a dot.
    EXPECT_EQ(t.Count(clRed, {x - 4, y - 4, x + 5, y + 5}), t.Count(clRed));
    EXPECT_GT(t.Count(clRed), 20);
}

TEST(LineSeries, LinesIn3DAreRibbons) {
    TestChart t(400, 300, true);
    auto* s = AddSeries(t, {10, 30, 20});
    t.Draw();
    t.Save("/tmp/chartseries_line3d.png");
    // A ribbon is as wide as the series depth, far more than a line.
    EXPECT_GT(t.Count(clRed) + t.Count(DarkenColor(clRed, 64)), 10 * 100);
    (void)s;
}

TEST(LineSeries, HorizontalLineTakesValuesAlongTheBottomAxis) {
    TestChart t;
    auto* s = AddSeries<THorizLineSeries>(t, {10, 30, 20, 40, 5});
    t.Draw();
    t.Save("/tmp/chartseries_horizline.png");
    // The horizontal line swaps the axes: values run along the bottom axis and indexes up the left
    // axis.
    EXPECT_FALSE(s->YMandatory());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s->ScreenX(i), t.chart.BottomAxis().PixelOfValue(s->XValues().Value(i)));
        EXPECT_EQ(s->ScreenY(i), t.chart.LeftAxis().PixelOfValue(i));
    }
    for (int i = 1; i < 3; ++i) EXPECT_EQ(t.At(s->ScreenX(i), s->ScreenY(i)), clRed) << i;
}

TEST(LineSeries, GalleryStylesAndAssign) {
    TestChart t;
    auto* line = AddSeries(t, {1, 2});
    std::vector<std::string> styles;
    line->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    ASSERT_EQ(styles.size(), 9u);
    EXPECT_EQ(styles[0], "Normal");
    EXPECT_EQ(styles[8], "Outline");
    // Index 3 is "Height" (after Normal, Stairs and Points), which sets the line height to 5.
    line->ApplySubGalleryStyle(line, 3);
    EXPECT_EQ(line->LineHeight(), 5);
    auto* points = AddSeries<TPointSeries>(t, {});
    // Assigned from a line series, the point series keeps its pointer shown and neither draws nor
    // clicks a line.
    points->AssignSeries(*line);
    EXPECT_TRUE(points->Pointer().Visible());
    EXPECT_FALSE(points->DrawLine());
    EXPECT_FALSE(points->ClickableLine());
    auto* area = AddSeries<TAreaSeries>(t, {});
    // Assigned from the point series, the area series still draws its area and hides its pointer.
    area->AssignSeries(*points);
    EXPECT_TRUE(area->DrawArea());
    EXPECT_FALSE(area->Pointer().Visible());
}

// Each sub-style the gallery lists for line and area series, applied by its
// index in that list, changes what its name says; a series of another kind
// is left as it was.
TEST(LineSeries, EachGallerySubStyleDoesWhatItsNameSays) {
    // area picks the family under test. applied reads back whether the sub-style's setting holds
    // on a given series.
    struct Case {
        bool area;
        const char* name;
        bool (*applied)(TCustomSeries& s);
    };
    const Case cases[] = {
        {false, "Stairs", [](TCustomSeries& s) { return s.Stairs(); }},
        {false, "Points", [](TCustomSeries& s) { return s.Pointer().Visible(); }},
        {false, "Height", [](TCustomSeries& s) { return s.LineHeight() == 5; }},
        {false, "Hollow", [](TCustomSeries& s) { return s.LineBrush().Style() == cb::gfx::bsClear; }},
        {false, "Colors", [](TCustomSeries& s) { return s.ColorEachPoint(); }},
        {false, "Marks", [](TCustomSeries& s) { return s.Marks().Visible(); }},
        {false, "No Border", [](TCustomSeries& s) { return !s.LinePen().Visible(); }},
        {false, "Outline", [](TCustomSeries& s) { return s.OutLine().Visible(); }},
        {true, "Stairs", [](TCustomSeries& s) { return s.Stairs(); }},
        {true, "Marks", [](TCustomSeries& s) { return s.Marks().Visible(); }},
        {true, "Colors", [](TCustomSeries& s) { return s.ColorEachPoint(); }},
        {true, "Hollow", [](TCustomSeries& s) { return s.AreaChartBrush().Style() == cb::gfx::bsClear; }},
        {true, "No Lines", [](TCustomSeries& s) { return !s.AreaLinesPen().Visible(); }},
        {true, "Stack", [](TCustomSeries& s) { return s.Stacked() == cssStack; }},
        {true, "Stack 100%", [](TCustomSeries& s) { return s.Stacked() == cssStack100; }},
        {true, "Points", [](TCustomSeries& s) { return s.Pointer().Visible(); }},
        {true, "Gradient", [](TCustomSeries& s) { return s.Gradient().Visible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area ? "area " : "line ") + c.name);
        TestChart t;
        TCustomSeries* s =
            c.area ? static_cast<TCustomSeries*>(AddSeries<TAreaSeries>(t, {1, 2})) : AddSeries<TLineSeries>(t, {1, 2});
        // A horizontal series of the same family applies the sub-style too.
        TCustomSeries* by = c.area ? static_cast<TCustomSeries*>(AddSeries<THorizAreaSeries>(t, {}))
                                   : AddSeries<THorizLineSeries>(t, {});
        auto* other = AddSeries<TPointSeries>(t, {1, 2});
        TCustomSeries* otherFamily =
            c.area ? static_cast<TCustomSeries*>(AddSeries<TLineSeries>(t, {1, 2})) : AddSeries<TAreaSeries>(t, {1, 2});
        std::vector<std::string> names;
        s->ListSubGalleryStyles([&](const std::string& n) { names.push_back(n); });
        // The index is found by name, so the cases do not depend on the list's order.
        const auto at = std::find(names.begin(), names.end(), c.name);
        ASSERT_NE(at, names.end());
        const int index = int(at - names.begin());
        // The setting must be absent at first, or the check after applying it would prove nothing.
        ASSERT_FALSE(c.applied(*s));
        by->ApplySubGalleryStyle(s, index);
        EXPECT_TRUE(c.applied(*s));
        // The settings are recorded first because some already hold. For example, a point series
        // shows its pointer by default, so "Points" is true before and after.
        const bool otherHad = c.applied(*other), familyHad = c.applied(*otherFamily);
        s->ApplySubGalleryStyle(other, index);
        s->ApplySubGalleryStyle(otherFamily, index);
        EXPECT_EQ(c.applied(*other), otherHad);
        EXPECT_EQ(c.applied(*otherFamily), familyHad);
    }
}

}  // namespace
