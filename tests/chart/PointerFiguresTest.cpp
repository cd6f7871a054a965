// The pointer's figures, its gradient and blend, its margins, and the
// callout's arrow and figure.
#include "ChartTestSupport.h"

#include "chart/core/PlotExceptions.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/SeriesPointer.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace cb::chart;
using charttest::Render;
using charttest::TestChart;

namespace {

// Each figure of half size 6 at (50, 50) on a flat canvas: pixels it covers
// and pixels it leaves white.
TEST(PointerFigures, EachStyleCoversItsFigureIn2D) {
    struct Case {
        TSeriesPointerStyle style;
        std::vector<TPoint> in, out;
    };
    const Case cases[] = {
        // Right and bottom edges one past the half size: 44..56 of 6 at 50.
        {psRectangle, {{44, 44}, {56, 56}, {50, 50}}, {{57, 50}, {50, 57}, {43, 50}, {50, 43}}},
        {psCircle, {{50, 50}, {50, 45}, {45, 50}}, {{44, 44}, {56, 56}}},
        {psTriangle, {{50, 54}, {45, 55}, {55, 55}, {50, 46}}, {{45, 45}, {55, 45}, {50, 58}}},
        {psDownTriangle, {{50, 46}, {45, 45}, {55, 45}, {50, 54}}, {{45, 55}, {55, 55}, {50, 42}}},
        {psCross, {{50, 44}, {50, 56}, {44, 50}, {56, 50}}, {{46, 46}, {54, 54}}},
        {psDiagCross, {{44, 44}, {56, 56}, {56, 44}, {45, 55}}, {{50, 44}, {44, 50}}},
        {psStar, {{50, 44}, {44, 50}, {44, 44}, {56, 44}}, {{47, 44}, {44, 47}}},
        {psDiamond, {{50, 50}, {50, 45}, {45, 50}, {54, 50}}, {{45, 45}, {55, 55}}},
        {psLeftTriangle, {{55, 46}, {55, 54}, {46, 50}}, {{45, 45}, {45, 55}}},
        {psRightTriangle, {{45, 46}, {45, 54}, {54, 50}}, {{55, 45}, {55, 55}}},
        {psSmallDot, {{50, 50}}, {{51, 50}, {50, 51}, {49, 50}, {50, 49}}},
        {psNothing, {}, {{50, 50}, {44, 44}}},
    };
    for (const Case& c : cases) {
        Render r(100, 100);
        TSeriesPointer p(nullptr);
        p.ApplyPenAndBrush(r.canvas, clRed);
        p.DrawShape(r.canvas, false, 50, 50, 6, 6, clRed, c.style);
        for (const TPoint& q : c.in) EXPECT_EQ(r.At(q.X, q.Y), clRed) << c.style << " at " << q.X << "," << q.Y;
        for (const TPoint& q : c.out) EXPECT_EQ(r.At(q.X, q.Y), clWhite) << c.style << " at " << q.X << "," << q.Y;
    }
}

// A pen in its own colour outlines a figure filled by the point colour.
TEST(PointerFigures, PenAndBrushTakeThePointColourOnlyWhenLeftDefault) {
    Render r(100, 100);
    TSeriesPointer p(nullptr);
    p.Pen().SetColor(clBlue);
    p.ApplyPenAndBrush(r.canvas, clRed);
    p.DrawShape(r.canvas, false, 50, 50, 6, 6, clRed, psRectangle);
    EXPECT_EQ(r.At(44, 50), clBlue);
    EXPECT_EQ(r.At(50, 50), clRed);
    // A hidden pen draws no outline; a brush of its own colour fills.
    p.Pen().Hide();
    p.SetBrushColor(clGreen);
    EXPECT_EQ(p.GetBrushColor(), clGreen);
    p.ApplyPenAndBrush(r.canvas, clRed);
    p.DrawShape(r.canvas, false, 20, 20, 6, 6, clRed, psRectangle);
    EXPECT_EQ(r.At(20, 20), clGreen);
    EXPECT_EQ(r.At(14, 20), clGreen);
}

// A pointer's gradient ends in the point's colour at each drawing and keeps
// its own end colour; a callout's keeps its colours.
TEST(PointerFigures, GradientEndsInThePointColourForPointersOnly) {
    auto bottomOf = [](TSeriesPointer& p) {
        Render r(100, 100);
        p.Gradient().SetVisible(true);
        p.Gradient().SetDirection(gdTopBottom);
        p.Gradient().SetStartColor(clBlue);
        p.Gradient().SetEndColor(clYellow);
        p.ApplyPenAndBrush(r.canvas, clRed);
        p.DrawShape(r.canvas, false, 50, 50, 20, 20, clRed, psRectangle);
        // The start colour at the bottom: top to bottom runs from the end.
        const TColor start = r.At(50, 69);
        EXPECT_GT(cb::gfx::GetBValue(start), 240);
        EXPECT_LT(cb::gfx::GetRValue(start), 20);
        return r.At(50, 32);
    };
    TSeriesPointer pointer(nullptr);
    const TColor end = bottomOf(pointer);
    EXPECT_GT(cb::gfx::GetRValue(end), 200);
    EXPECT_LT(cb::gfx::GetGValue(end), 40);
    EXPECT_EQ(pointer.Gradient().EndColor(), clYellow);
    TCallout callout(nullptr);
    const TColor own = bottomOf(callout);
    EXPECT_GT(cb::gfx::GetRValue(own), 200);
    EXPECT_GT(cb::gfx::GetGValue(own), 200);
}

// The gradient stays inside the figure it covers: clipped to the circle and
// the triangles, laid on the diamond.
TEST(PointerFigures, GradientStaysInsideItsFigure) {
    struct Case {
        TSeriesPointerStyle style;
        TPoint inside, outside;  // figure of half size 20 at (50, 50)
    };
    const Case cases[] = {
        {psRectangle, {50, 50}, {75, 50}},    {psCircle, {50, 50}, {34, 34}},
        {psTriangle, {50, 62}, {34, 34}},     {psDownTriangle, {50, 38}, {34, 66}},
        {psLeftTriangle, {62, 50}, {34, 34}}, {psRightTriangle, {38, 50}, {66, 34}},
        {psDiamond, {50, 50}, {34, 34}},
    };
    for (const Case& c : cases) {
        Render r(100, 100);
        TSeriesPointer p(nullptr);
        p.Gradient().SetVisible(true);
        p.Gradient().SetStartColor(clBlue);
        p.Gradient().SetEndColor(clBlue);
        p.Pen().Hide();
        p.SetBrushColor(clGreen);  // the gradient, not the fill, makes it blue
        p.ApplyPenAndBrush(r.canvas, clBlue);
        p.DrawShape(r.canvas, false, 50, 50, 20, 20, clBlue, c.style);
        const TColor in = r.At(c.inside.X, c.inside.Y);
        EXPECT_GT(cb::gfx::GetBValue(in), 200) << c.style;
        EXPECT_LT(cb::gfx::GetRValue(in), 40) << c.style;
        EXPECT_EQ(r.At(c.outside.X, c.outside.Y), clWhite) << c.style;
    }
}

TEST(PointerFigures, TransparencyBlendsWithWhatIsBelow) {
    for (int percent : {0, 50, 100}) {
        Render r(100, 100);
        TSeriesPointer p(nullptr);
        p.SetTransparency(percent);
        p.ApplyPenAndBrush(r.canvas, clRed);
        p.DrawShape(r.canvas, false, 50, 50, 6, 6, clRed, psRectangle);
        const TColor c = r.At(50, 50);
        EXPECT_EQ(cb::gfx::GetRValue(c), 255) << percent;
        // Green and blue rise from none to white's with the percentage.
        EXPECT_NEAR(cb::gfx::GetGValue(c), percent * 255 / 100, 3) << percent;
    }
    TSeriesPointer p(nullptr);
    for (int v : {INT_MIN, -1, 101, INT_MAX}) {
        p.SetTransparency(v);
        EXPECT_GE(p.Transparency(), 0) << v;
        EXPECT_LE(p.Transparency(), 100) << v;
    }
}

// Sizes: at or below 0 refused with the old size kept; the bubble's door
// stores anything without a word; margins grow only for a visible
// pointer that inflates them, and never shrink.
TEST(PointerFigures, SizesAndMarginsAtTheEnds) {
    TSeriesPointer p(nullptr);
    EXPECT_TRUE(p.SizeEditable());
    EXPECT_EQ(p.StartDepth(), 0);
    EXPECT_EQ(p.MiddleDepth(), 0);
    EXPECT_EQ(p.EndDepth(), 0);
    for (int v : {0, -1, INT_MIN}) {
        try {
            p.SetHorizSize(v);
            ADD_FAILURE() << v;
        } catch (const ChartException& e) {
            EXPECT_STREQ(e.what(), "Pointer size must be greater than zero") << v;
        }
        EXPECT_THROW(p.SetVertSize(v), ChartException) << v;
        EXPECT_EQ(p.HorizSize(), 4);
        EXPECT_EQ(p.VertSize(), 4);
    }
    p.SetHorizSize(INT_MAX);
    EXPECT_GT(p.HorizSize(), 4);
    p.SetHorizSize(7);
    p.PutVertSize(0);
    EXPECT_EQ(p.VertSize(), 0);
    p.PutVertSize(3);
    struct Case {
        bool visible, inflate;
        int before, horiz, vert;
    };
    const Case cases[] = {
        {true, true, 0, 8, 4},  {true, true, 20, 20, 20}, {false, true, 0, 0, 0},
        {true, false, 0, 0, 0}, {true, true, -5, 8, 4},
    };
    for (const Case& c : cases) {
        p.SetVisible(c.visible);
        p.SetInflateMargins(c.inflate);
        int l = c.before, r = c.before, t = c.before, b = c.before;
        p.HorizMargins(l, r);
        p.VertMargins(t, b);
        EXPECT_EQ(l, c.horiz);
        EXPECT_EQ(r, c.horiz);
        EXPECT_EQ(t, c.vert);
        EXPECT_EQ(b, c.vert);
    }
}

// The marks' callout on a shown line chart: each arrow head, a hidden
// arrow pen and a hidden callout.
TEST(PointerFigures, CalloutArrowHeadsAndFigure) {
    struct Case {
        const char* name;
        TArrowHeadStyle head;
        bool arrow, visible;
        bool shaft, square;
    };
    const Case cases[] = {
        {"line, square", ahNone, true, true, true, true},
        {"open head", ahLine, true, true, true, false},
        {"no arrow, square", ahNone, false, true, false, true},
        {"arrow only", ahNone, true, false, true, false},
    };
    for (const Case& c : cases) {
        TestChart t(600, 400);
        auto* s = t.chart.CreateSeries<TLineSeries>();
        s->SetSeriesColor(clRed);
        s->LinePen().Hide();
        for (double v : {10, 30, 20}) s->AddValue(v);
        s->Marks().SetVisible(true);
        TMarksCallout& callout = s->Marks().Callout();
        callout.SetVisible(c.visible);
        callout.SetLength(20);
        callout.Arrow().SetColor(clBlue);
        callout.Arrow().SetVisible(c.arrow);
        callout.SetArrowHead(c.head);
        t.Draw();
        t.Save(std::string("/tmp/pointerfigures_callout_") + std::to_string(&c - cases) + ".png");
        const int x = s->ScreenX(1), y = s->ScreenY(1);
        EXPECT_EQ(t.At(x, y - 12) == clBlue, c.shaft) << c.name;
        EXPECT_EQ(t.At(x - 3, y + 3) == clBlack, c.square) << c.name;
    }
}

}  // namespace

namespace {

// Pixels in shades of red: a red figure with its darkened faces.
int RedPixels(const TestChart& t) {
    int n = 0;
    const QImage& img = t.bitmap->Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 90 && qGreen(c) < 60 && qBlue(c) < 60) ++n;
        }
    return n;
}

// On a 3D chart with Draw3D the rectangle is a box and the triangles
// pyramids from the series' start to its end depth; without it, and for
// figures that have no solid, a flat figure on the front plane.
TEST(PointerFigures, SolidsIn3DOnlyWithDraw3D) {
    struct Case {
        TSeriesPointerStyle style;
        bool solid;
    };
    const Case cases[] = {
        {psRectangle, true}, {psTriangle, true}, {psDownTriangle, true}, {psDiamond, false}, {psLeftTriangle, false}};
    for (const Case& c : cases) {
        int drawn[2];
        for (bool draw3D : {false, true}) {
            TestChart t(600, 400, true);
            t.chart.View3DOptions().SetOrthogonal(true);
            auto* s = t.chart.CreateSeries<TPointSeries>();
            s->SetSeriesColor(clRed);
            s->Marks().SetVisible(false);
            s->Pointer().SetVisible(true);
            s->Pointer().SetStyle(c.style);
            s->Pointer().SetHorizSize(8);
            s->Pointer().SetVertSize(8);
            s->Pointer().SetDraw3D(draw3D);
            for (double v : {1, 3, 2}) s->AddValue(v);
            t.Draw();
            if (draw3D) t.Save("/tmp/pointerfigures_3d_" + std::to_string(c.style) + ".png");
            drawn[draw3D] = RedPixels(t);
        }
        EXPECT_GT(drawn[0], 3 * 60) << c.style;
        if (c.solid)
            EXPECT_GT(drawn[1], drawn[0] + 3 * 20) << c.style;
        else
            EXPECT_EQ(drawn[1], drawn[0]) << c.style;
    }
}

}  // namespace
