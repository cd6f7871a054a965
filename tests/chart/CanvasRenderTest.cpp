#include "ChartTestSupport.h"
#include "TitleChartSupport.h"

#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/StylePaint.h"
#include "chart/component/ChartTitle.h"
#include "chart/core/PlotGeometry.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/style/ChartPen.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotGradient.h"
#include "platform/gfx/FontCache.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include "tests/common/CaseNames.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace charttest;

namespace {

constexpr TColor kFill = 0x0000FF;  // red

struct Probe {
    int x, y;
    bool painted;  // true: the fill colour; false: still white
};

struct PrimitiveCase {
    const char* name;
    void (*draw)(TPlotCanvas3D&);
    std::vector<Probe> probes;
};

void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class Primitive2D : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitive2D, PaintsInsideOnly) {
    const PrimitiveCase& c = GetParam();
    Render r;
    r.canvas.Brush().SetColor(kFill);
    r.canvas.Pen().SetColor(kFill);
    c.draw(r.canvas);
    for (const Probe& p : c.probes)
        EXPECT_EQ(r.At(p.x, p.y), p.painted ? kFill : clWhite) << c.name << " at " << p.x << "," << p.y;
}

const TPoint kTriangle[3] = {{10, 90}, {50, 10}, {90, 90}};
const TPoint kZigZag[3] = {{10, 10}, {50, 50}, {90, 10}};

INSTANTIATE_TEST_SUITE_P(
    Shapes, Primitive2D,
    ::testing::Values(
        PrimitiveCase{"rect",
                      [](TPlotCanvas3D& c) { c.DrawRect(20, 20, 60, 60); },
                      {{20, 20, true}, {59, 59, true}, {40, 40, true}, {60, 60, false}, {19, 40, false}}},
        PrimitiveCase{"ellipse",
                      [](TPlotCanvas3D& c) { c.DrawEllipse(10, 10, 90, 90); },
                      {{50, 50, true}, {50, 12, true}, {12, 12, false}, {88, 88, false}}},
        PrimitiveCase{"rounded",
                      [](TPlotCanvas3D& c) { c.DrawRoundedRect(10, 10, 90, 90, 40, 40); },
                      {{50, 50, true}, {11, 11, false}, {50, 11, true}}},
        PrimitiveCase{"fill",
                      [](TPlotCanvas3D& c) {
                          c.FillRectangle({5, 5, 15, 15});
                      },
                      {{5, 5, true}, {14, 14, true}, {15, 15, false}}},
        PrimitiveCase{"polygon",
                      [](TPlotCanvas3D& c) { c.DrawPolygon(kTriangle); },
                      {{50, 60, true}, {15, 20, false}, {85, 20, false}}},
        PrimitiveCase{"hline",
                      [](TPlotCanvas3D& c) { c.DrawHorizontalLine(10, 50, 30); },
                      {{10, 30, true}, {49, 30, true}, {50, 30, false}, {30, 31, false}}},
        PrimitiveCase{"vline",
                      [](TPlotCanvas3D& c) { c.DrawVerticalLine(30, 10, 50); },
                      {{30, 10, true}, {30, 49, true}, {30, 50, false}}},
        PrimitiveCase{"polyline",
                      [](TPlotCanvas3D& c) { c.DrawPolyline(kZigZag); },
                      {{30, 30, true}, {70, 30, true}, {50, 20, false}}},
        PrimitiveCase{"pie",
                      [](TPlotCanvas3D& c) { c.DrawPie(10, 10, 90, 90, 90, 50, 50, 10); },
                      {{70, 30, true}, {30, 70, false}, {30, 30, false}}},
        PrimitiveCase{"donut",
                      [](TPlotCanvas3D& c) { c.DrawDonutSlice(50, 50, 40, 40, 0, std::numbers::pi / 2, 50); },
                      {{75, 25, true}, {55, 45, false}, {25, 75, false}, {30, 30, false}}},
        PrimitiveCase{"wedge",
                      [](TPlotCanvas3D& c) { c.DrawDonutSlice(50, 50, 40, 40, 0, std::numbers::pi / 2, 0); },
                      {{55, 45, true}, {45, 55, false}}},
        PrimitiveCase{"pixel", [](TPlotCanvas3D& c) { c.PutPixel(7, 8, kFill); }, {{7, 8, true}, {8, 8, false}}}),
    cbtest::PrintedCaseName());

// A flat donut whose slice is a whole turn is a ring (its hole shows what
// lies beneath), and one whose slice is too thin for its ends to part on
// the screen is no more than that thin slice: the slice's angles say which,
// not its ends rounded to pixels.
TEST(Canvas, DonutSlicesOfAWholeTurnAndOfAlmostNothing) {
    struct Case {
        const char* name;
        std::vector<double> values;
    };
    for (const Case& c : {Case{"one value", {5}}, Case{"a tiny second value", {100000, 1}}}) {
        SCOPED_TRACE(c.name);
        TestChart t(300, 300);
        auto* s = t.chart.CreateSeries<TPieSeries>();
        s->Marks().SetVisible(false);
        const TColor colours[] = {clRed, clBlue};
        for (std::size_t i = 0; i < c.values.size(); ++i) s->AddValue(c.values[i], "", colours[i]);
        s->SetDonutHolePercent(50);
        t.Draw();
        const int x = s->CircleXCenter(), y = s->CircleYCenter(), ry = s->YRadius();
        EXPECT_EQ(t.At(x, y - ry / 5), t.At(2, 2));  // the hole
        EXPECT_EQ(t.At(x, y + ry / 5), t.At(2, 2));
        EXPECT_EQ(t.At(x, y - ry * 3 / 4), clRed);  // the ring, all round
        EXPECT_EQ(t.At(x - s->XRadius() * 3 / 4, y), clRed);
        EXPECT_EQ(t.At(x, y + ry * 3 / 4), clRed);
        EXPECT_LT(t.Count(clBlue), 10);
    }
}

TEST(Canvas, ClippingNestsPerCanvas) {
    Render a;
    Render b;
    a.canvas.ClipToRect({0, 0, 50, 100});
    b.canvas.ClipToRect({50, 0, 100, 100});  // another canvas's clipping must not disturb a's
    a.canvas.ClipToRect({0, 0, 100, 50});
    a.canvas.Brush().SetColor(kFill);
    a.canvas.FillRectangle({0, 0, 100, 100});
    EXPECT_EQ(a.At(25, 25), kFill);
    EXPECT_EQ(a.At(75, 25), clWhite);
    EXPECT_EQ(a.At(25, 75), clWhite);
    a.canvas.RemoveClip();
    a.canvas.Brush().SetColor(clBlue);
    a.canvas.FillRectangle({0, 0, 100, 100});
    EXPECT_EQ(a.At(25, 75), clBlue);  // the outer clipping is back in force
    EXPECT_EQ(a.At(75, 75), clWhite);
    a.canvas.RemoveClip();
    a.canvas.RemoveClip();  // one too many does nothing
    a.canvas.FillRectangle({0, 0, 100, 100});
    EXPECT_EQ(a.At(75, 75), clBlue);
    EXPECT_EQ(a.canvas.ClipDepth(), 0);
}

TEST(Canvas, BevelFrameShrinksByWidth) {
    Render r;
    TRect rect{10, 10, 50, 50};
    r.canvas.DrawBevelFrame(rect, clBlue, kFill, 0);
    EXPECT_EQ(rect, (TRect{10, 10, 50, 50}));
    r.canvas.DrawBevelFrame(rect, clBlue, kFill, 2);
    EXPECT_EQ(rect, (TRect{12, 12, 48, 48}));
    EXPECT_EQ(r.At(10, 30), clBlue);
    EXPECT_EQ(r.At(30, 10), clBlue);
    EXPECT_EQ(r.At(49, 30), kFill);
    EXPECT_EQ(r.At(30, 49), kFill);
    EXPECT_EQ(r.At(30, 30), clWhite);
    // A width past the frame's size draws what fits and moves the edges in
    // by the rest, at once, held to the ints.
    for (int width : {30, INT_MAX}) {
        TRect wide{10, 10, 50, 50};
        r.canvas.DrawBevelFrame(wide, clBlue, kFill, width);
        EXPECT_EQ(wide, (TRect{int(std::min<std::int64_t>(10LL + width, INT_MAX)),
                               int(std::min<std::int64_t>(10LL + width, INT_MAX)), 50 - width, 50 - width}));
        EXPECT_NE(r.At(30, 30), clWhite);  // framed to the middle
    }
}

TEST(Canvas, DarkerFillLowersChannels) {
    struct Case {
        TColor in;
        int amount;
        TColor out;
    };
    for (const Case c : {Case{0x7F7F7F, 128, 0x000000}, Case{0xFFFFFF, 64, 0xBFBFBF}, Case{0x102030, 32, 0x000010}}) {
        Render r;
        r.canvas.SetDarkerFill(c.in, c.amount);
        EXPECT_EQ(r.canvas.Brush().Color(), c.out);
    }
    Render hatched;
    hatched.canvas.Brush().SetStyle(cb::gfx::bsCross);
    hatched.canvas.SetDarkerFill(0xFFFFFF, 64);
    EXPECT_EQ(hatched.canvas.GetBackgroundColor(), TColor(0xBFBFBF));
}

TEST(Canvas, InvisiblePenIsClearAndKeepsColour) {
    Render r;
    r.canvas.Pen().SetColor(clBlue);
    TChartPen pen;
    pen.SetColor(kFill);
    pen.Hide();
    r.canvas.SelectPen(pen);
    EXPECT_EQ(r.canvas.Pen().Style(), cb::gfx::psClear);
    EXPECT_EQ(r.canvas.Pen().Color(), clBlue);
    pen.Show();
    pen.SetWidth(3);
    r.canvas.SelectPen(pen);
    EXPECT_EQ(r.canvas.Pen().Color(), kFill);
    EXPECT_EQ(r.canvas.Pen().Width(), 3);
}

// A chart font selected on two canvases (a drawing inside another's, a
// picture drawn while the chart draws) and then freed, in each order of
// letting go: neither canvas reads it afterwards, and one that still holds
// it measures with its shadow until then.
TEST(Canvas, ChartFontOnTwoCanvasesFreed) {
    for (int order = 0; order < 4; ++order) {
        SCOPED_TRACE(order);
        Render a;
        Render b;
        const int plain = a.canvas.TextWidth("Hi");
        auto font = std::make_unique<TPlotFont>();
        font->Shadow().SetHorizSize(2);
        a.canvas.AssignFont(*font);
        b.canvas.AssignFont(*font);
        if (order == 1) b.canvas.RestoreDefaults();
        if (order == 2) a.canvas.RestoreDefaults();
        if (order == 3) {
            TPlotFont other;
            b.canvas.AssignFont(other);
            b.canvas.RestoreDefaults();
        }
        if (order != 2) {
            EXPECT_EQ(a.canvas.TextWidth("Hi"), plain + 2);
        }
        font.reset();
        EXPECT_EQ(a.canvas.ChartFont(), nullptr);
        EXPECT_EQ(b.canvas.ChartFont(), nullptr);
        EXPECT_EQ(a.canvas.TextWidth("Hi"), plain);
        TPlotFont next;
        a.canvas.AssignFont(next);
        b.canvas.AssignFont(next);
    }
}
TEST(Canvas, GradientTopBottomEndColourOnTop) {
    Render r;
    r.canvas.FillGradient({0, 0, 100, 100}, clWhite, clBlack, gdTopBottom, 50);
    EXPECT_EQ(r.At(50, 0), clBlack);
    EXPECT_EQ(r.At(50, 99), clWhite);
    const int mid = cb::gfx::GetRValue(r.At(50, 50));
    EXPECT_GT(mid, 100);
    EXPECT_LT(mid, 156);
    Render thin(100, 1);
    thin.canvas.FillGradient({0, 0, 100, 1}, clBlack, clBlack, gdTopBottom, 50);
    EXPECT_EQ(thin.At(50, 0), clWhite);  // one pixel high draws nothing
}

// Every direction from black to white over 100 x 100 (at 10, 10): the red
// channel at the four corners and the centre. Each fill runs from one
// colour to the other; the corner fills reach the far corners as well.
TEST(Canvas, GradientCornersAndCentreOfEveryDirection) {
    struct Case {
        TGradientDirection direction;
        int topLeft, topRight, bottomLeft, bottomRight, centre;
    };
    const Case cases[] = {
        {gdTopBottom, 252, 252, 2, 2, 126},    {gdBottomTop, 2, 2, 252, 252, 129},
        {gdLeftRight, 252, 2, 252, 2, 126},    {gdRightLeft, 2, 252, 2, 252, 129},
        {gdFromCenter, 250, 250, 250, 250, 6}, {gdFromTopLeft, 250, 5, 5, 5, 128},
        {gdFromBottomLeft, 5, 5, 250, 5, 128}, {gdRadial, 255, 255, 255, 255, 0},
        {gdDiagonalUp, 126, 250, 3, 126, 126}, {gdDiagonalDown, 3, 126, 126, 250, 126},
    };
    for (const Case& c : cases) {
        Render r(120, 120);
        r.canvas.FillGradient({10, 10, 110, 110}, clBlack, clWhite, c.direction, 50);
        if (std::getenv("CB_SAVE_PICTURES")) {
            r.bitmap.Canvas().ReleasePainter();
            r.bitmap.Image().save(QString("/tmp/gradient_%1.png").arg(int(c.direction)));
        }
        // One pixel in from each corner: a diagonal fill's lines leave out
        // their last pixel, at the left edge.
        const std::pair<TPoint, int> probes[] = {{{11, 11}, c.topLeft},
                                                 {{108, 11}, c.topRight},
                                                 {{11, 108}, c.bottomLeft},
                                                 {{108, 108}, c.bottomRight},
                                                 {{60, 60}, c.centre}};
        for (const auto& [p, red] : probes)
            EXPECT_NEAR(cb::gfx::GetRValue(r.At(p.X, p.Y)), red, 8)
                << "direction " << c.direction << " at " << p.X << "," << p.Y;
    }
    // Every fill stays inside its rectangle, also wide and tall ones (the
    // diagonal fills' lines are cut to it: their ends walk along edges just
    // outside it); the corner fills end at the far corner.
    for (int d = gdTopBottom; d <= gdDiagonalDown; ++d)
        for (const TRect box : {TRect{10, 10, 110, 110}, TRect{10, 10, 170, 70}, TRect{10, 10, 70, 170}}) {
            const auto direction = TGradientDirection(d);
            Render r(200, 200);
            r.canvas.FillGradient(box, clRed, clBlue, direction, 50);
            int outside = 0;
            for (int i = 0; i < 200; ++i)
                outside += (r.At(i, box.Top - 1) != clWhite) + (r.At(i, box.Bottom) != clWhite) +
                           (r.At(box.Left - 1, i) != clWhite) + (r.At(box.Right, i) != clWhite);
            EXPECT_EQ(outside, 0) << "direction " << d << ", right " << box.Right;
            if (direction != gdFromTopLeft && direction != gdFromBottomLeft) continue;
            const TPoint far =
                direction == gdFromTopLeft ? TPoint{box.Right - 1, box.Bottom - 1} : TPoint{box.Right - 1, box.Top};
            EXPECT_GE(cb::gfx::GetRValue(r.At(far.X, far.Y)), 250) << "direction " << d << ", right " << box.Right;
        }
}

// --- 3D solids in a rotated and an orthogonal view ---

TEST(Solids, BoxShowsFrontAndDarkenedSide) {
    Render r(200, 200, true, true);
    r.canvas.SetProjectionCenter(40, {0, 0, 200, 200}, {0, 0, 200, 200});
    r.canvas.Brush().SetColor(0x00C000);
    r.canvas.Pen().SetStyle(cb::gfx::psClear);
    r.canvas.DrawBox(60, 120, 80, 160, 0, 40, true);
    EXPECT_EQ(r.At(90, 120), TColor(0x00C000));  // front face
    // Orthogonal at 45: depth moves right and up, so the right side and top show.
    const TColor side = r.At(135, 110);
    EXPECT_EQ(side, DarkenColor(0x00C000, 128));
    const TColor top = r.At(100, 70);
    EXPECT_EQ(top, DarkenColor(0x00C000, 64));
    EXPECT_EQ(r.At(30, 30), clWhite);
    EXPECT_EQ(r.At(55, 120), clWhite);  // no left face
}

TEST(Solids, CylinderFillsItsOutline) {
    Render r(200, 200, true, false);
    r.options.SetElevation(345);
    r.options.SetRotation(345);
    r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, true, {0, 0, 200, 200});
    r.canvas.SetProjectionCenter(40, {0, 0, 200, 200}, {0, 0, 200, 200});
    r.canvas.Brush().SetColor(0xC00000);
    r.canvas.Pen().SetStyle(cb::gfx::psClear);
    r.canvas.DrawCylinder(true, 70, 40, 130, 160, 0, 40, false);
    const TPoint centre = r.canvas.ProjectCoords(100, 100, 20);
    EXPECT_EQ(r.At(centre.X, centre.Y), TColor(0xC00000));
    EXPECT_EQ(r.At(10, 100), clWhite);
    EXPECT_EQ(r.At(190, 100), clWhite);
    EXPECT_EQ(r.At(100, 5), clWhite);
}

TEST(Solids, PieSliceCoversItsQuarter) {
    Render r(200, 200, true, true);
    r.options.SetOrthoAngle(90);
    r.canvas.BeginDraw(&r.bitmap.Canvas(), &r.options, clWhite, true, {0, 0, 200, 200});
    r.canvas.SetProjectionCenter(10, {0, 0, 200, 200}, {0, 0, 200, 200});
    r.canvas.Brush().SetColor(0x0080FF);
    r.canvas.Pen().SetStyle(cb::gfx::psClear);
    // The face lies at depth 10: 10 pixels right and up of the flat slice.
    r.canvas.DrawPieSlice3D(100, 100, 60, 60, 0, 10, 0, std::numbers::pi / 2, true, true, 0, nullptr);
    EXPECT_EQ(r.At(130, 60), TColor(0x0080FF));  // inside the quarter, on the face
    EXPECT_EQ(r.At(60, 130), clWhite);           // the opposite quarter
    EXPECT_EQ(r.At(70, 50), clWhite);
    // The slice draws 7 points per arc for 10 degrees and at most 96.
}

TEST(Solids, FlatEllipseAtDepthInTwoD) {
    Render r;
    r.canvas.Brush().SetColor(kFill);
    r.canvas.DrawEllipseAtDepth(20, 20, 80, 80, 30);
    EXPECT_EQ(r.At(50, 50), kFill);
    EXPECT_EQ(r.At(22, 22), clWhite);
}

TEST(Solids, ArrowFromPointToItselfDrawsNothing) {
    Render r;
    r.canvas.Brush().SetColor(kFill);
    r.canvas.DrawArrow(true, {50, 50}, {50, 50}, 10, 10, 0);
    EXPECT_EQ(r.At(50, 50), clWhite);
    r.canvas.DrawArrow(true, {10, 50}, {90, 50}, 20, 20, 0);
    EXPECT_EQ(r.At(80, 52), kFill);    // head
    EXPECT_EQ(r.At(30, 50), kFill);    // shaft
    EXPECT_EQ(r.At(30, 58), clWhite);  // outside the shaft, inside the head's width
}

// A pixel put with a wide pen is a round dot of the pen's width in the
// colour given, whatever brush the canvas holds; pen and brush stay.
TEST(Solids, WidePenPixelIsADotWhateverTheBrush) {
    for (const cb::gfx::TBrushStyle style :
         {cb::gfx::bsSolid, cb::gfx::bsClear, cb::gfx::bsCross, cb::gfx::bsHorizontal}) {
        SCOPED_TRACE(int(style));
        Render r;
        r.canvas.Brush().SetColor(clBlue);
        r.canvas.Brush().SetStyle(style);
        r.canvas.Pen().SetColor(clGreen);
        r.canvas.Pen().SetWidth(9);
        r.canvas.PutPixelAtDepth(50, 50, 0, kFill);
        for (const auto& [x, y] : {std::pair{50, 50}, {47, 50}, {53, 50}, {50, 47}, {50, 53}, {52, 52}})
            EXPECT_EQ(r.At(x, y), kFill) << x << "," << y;
        EXPECT_EQ(r.At(50, 58), clWhite);
        EXPECT_EQ(r.At(58, 50), clWhite);
        EXPECT_EQ(r.canvas.Brush().Style(), style);
        EXPECT_EQ(r.canvas.Brush().Color(), clBlue);
        EXPECT_EQ(r.canvas.Pen().Color(), clGreen);
        EXPECT_EQ(r.canvas.Pen().Width(), 9);
    }
}

// --- text with effects ---

namespace {

// The box of the pixels that are not white.
QRect InkBox(Render& r) {
    QRect box;
    for (int y = 0; y < r.bitmap.Height(); ++y)
        for (int x = 0; x < r.bitmap.Width(); ++x)
            if (r.At(x, y) != clWhite) box |= QRect(x, y, 1, 1);
    return box;
}

int ChannelGap(TColor a, TColor b) {
    return std::max({std::abs(int(GetRValue(a)) - int(GetRValue(b))), std::abs(int(GetGValue(a)) - int(GetGValue(b))),
                     std::abs(int(GetBValue(a)) - int(GetBValue(b)))});
}

}  // namespace

// Text with a font gradient shows, inside its glyphs, what the same gradient
// shows over the text's rectangle: every direction, a balance, a middle
// colour.
TEST(TextEffects, GradientTextShowsTheGradientOfItsRectangle) {
    struct Case {
        TGradientDirection direction;
        int balance;
        bool middle;
    };
    std::vector<Case> cases;
    for (int d = gdTopBottom; d <= gdDiagonalDown; ++d) cases.push_back({TGradientDirection(d), 50, false});
    cases.push_back({gdTopBottom, 80, false});
    cases.push_back({gdLeftRight, 20, false});
    cases.push_back({gdBottomTop, 50, true});
    cases.push_back({gdRadial, 70, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " balance " << c.balance
                                        << (c.middle ? " middle" : ""));
        Render text(240, 100), plain(240, 100);
        TPlotFont font;
        font.SetName("DejaVu Sans");
        font.SetSize(54);
        font.SetStyle(cb::gfx::fsBold);
        TPlotFontGradient& g = font.Gradient();
        g.SetVisible(true);
        g.SetDirection(c.direction);
        g.SetBalance(c.balance);
        g.SetStartColor(kFill);
        g.SetEndColor(clBlue);
        if (c.middle) g.SetMidColor(cb::gfx::clLime);
        text.canvas.AssignFont(font);
        text.canvas.OutputText(8, 6, "WMW");
        const TRect rect{8, 6, 8 + text.canvas.TextWidth("WMW"), 6 + text.canvas.TextHeight("WMW")};
        PaintGradient(plain.canvas, g, rect);
        // Pixels well inside the glyphs: black, with all their neighbours,
        // where the same text is written in plain black.
        Render solid(240, 100);
        TPlotFont black;
        black.Assign(font);
        black.SetGradient(nullptr);
        black.SetColor(clBlack);
        solid.canvas.AssignFont(black);
        solid.canvas.OutputText(8, 6, "WMW");
        int inside = 0, off = 0;
        for (int y = rect.Top + 2; y < rect.Bottom - 2; ++y)
            for (int x = rect.Left + 2; x < rect.Right - 2; ++x) {
                bool deep = true;
                for (int dy = -1; dy <= 1 && deep; ++dy)
                    for (int dx = -1; dx <= 1 && deep; ++dx) deep = solid.At(x + dx, y + dy) == clBlack;
                if (!deep) continue;
                ++inside;
                if (ChannelGap(text.At(x, y), plain.At(x, y)) > 1) ++off;
            }
        EXPECT_GT(inside, 500);
        EXPECT_EQ(off, 0) << "of " << inside;
    }
}

// Outlined and gradient text turns with the font as plain text does.
TEST(TextEffects, OutlineAndGradientTextTurnWithTheText) {
    for (const double angle : {0.0, 90.0, 30.0, 270.0}) {
        for (const bool gradient : {false, true}) {
            SCOPED_TRACE(testing::Message() << angle << (gradient ? " gradient" : " outline"));
            auto draw = [&](bool effects) {
                auto r = std::make_unique<Render>(160, 160);
                TPlotFont font;
                font.SetName("DejaVu Sans");
                font.SetSize(20);
                font.SetColor(clBlack);
                if (effects && gradient) {
                    font.Gradient().SetVisible(true);
                    font.Gradient().SetStartColor(clBlack);
                    font.Gradient().SetEndColor(clBlack);
                }
                if (effects && !gradient) {
                    font.OutLine().SetVisible(true);
                    font.OutLine().SetColor(clBlack);
                }
                r->canvas.AssignFont(font);
                r->canvas.OutputRotatedText(80, 80, "Wide", angle);
                return InkBox(*r);
            };
            const QRect plain = draw(false), effects = draw(true);
            ASSERT_FALSE(plain.isEmpty());
            EXPECT_NEAR(effects.left(), plain.left(), 3);
            EXPECT_NEAR(effects.top(), plain.top(), 3);
            EXPECT_NEAR(effects.right(), plain.right(), 3);
            EXPECT_NEAR(effects.bottom(), plain.bottom(), 3);
        }
    }
}

// Text written at an angle is written from an outline face, smoothed, as
// the chart's turned texts (a vertical axis' title) and the canvas' own
// turned output reach it; level text keeps the face's own choice.
TEST(TextEffects, TurnedTextIsWrittenFromAnOutlineFaceSmoothed) {
    struct TStrategyLog : TPlotCanvas3D {
        std::vector<std::pair<std::string, QFont::StyleStrategy>>* log = nullptr;
        void OutputText(int x, int y, const std::string& text) override {
            log->emplace_back(text, Font().CacheEntry().font.styleStrategy());
            TPlotCanvas3D::OutputText(x, y, text);
        }
    };
    const auto turned = [](QFont::StyleStrategy s) {
        return (s & QFont::ForceOutline) != 0 && (s & QFont::NoAntialias) == 0 && (s & QFont::PreferAntialias) != 0;
    };
    std::vector<std::pair<std::string, QFont::StyleStrategy>> log;
    TestChart t;
    auto* s = t.chart.CreateSeries<TChartSeries>();
    s->AddPoint(0, 0);
    s->AddPoint(1, 1);
    auto* right = t.chart.CreateSeries<TChartSeries>();
    right->SetVertAxis(aRightAxis);
    right->AddPoint(0, 1);
    t.chart.LeftAxis().Title().SetCaption("Upwards");
    t.chart.RightAxis().Title().SetCaption("Downwards");
    t.chart.BottomAxis().Title().SetCaption("Level");
    auto canvas = std::make_unique<TStrategyLog>();
    canvas->log = &log;
    t.chart.ReplaceCanvas(std::move(canvas));
    t.Draw();
    std::vector<std::string> seen;
    for (const auto& [text, strategy] : log) {
        if (text != "Upwards" && text != "Downwards" && text != "Level") continue;
        seen.push_back(text);
        EXPECT_EQ(turned(strategy), text != "Level") << text;
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Downwards", "Level", "Upwards"}));

    // The canvas' own turned output, at angles on both sides of level.
    for (const double angle : {90.0, -30.0, 450.0}) {
        cb::gfx::TBitmap bitmap(160, 160);
        TView3DOptions options;
        TStrategyLog logged;
        log.clear();
        logged.log = &log;
        logged.SetBuffered(false);
        logged.BeginDraw(&bitmap.Canvas(), &options, clWhite, false, {0, 0, 160, 160});
        logged.OutputRotatedText(80, 80, "Wide", angle);
        logged.OutputText(10, 10, "Flat");
        ASSERT_EQ(log.size(), 2u);
        EXPECT_TRUE(turned(log[0].second)) << angle;
        EXPECT_FALSE(turned(log[1].second)) << angle;
        logged.EndDraw(nullptr, nullptr, {0, 0, 160, 160});
    }
}

// --- blending ---

// A transparency begun inside another ends at its own percentage and gives
// the outer one back: a half-transparent title over white shows half its
// blue whatever the transparency of its shadow, drawn inside the title's.
TEST(Blend, TransparencyInsideAnotherEndsAtItsOwn) {
    for (const int shadow : {0, 30, 100}) {
        SCOPED_TRACE(shadow);
        TitleChart t;
        t.chart.SetColor(clWhite);
        TChartTitle& title = t.chart.Title();
        title.SetCaption("Title");
        title.SetTransparent(false);
        title.SetColor(clBlue);
        title.SetTransparency(50);
        title.Shadow().SetSize(6);
        title.Shadow().SetColor(clRed);
        title.Shadow().SetTransparency(shadow);
        const auto picture = t.Draw();
        const TRect box = title.Bounds();
        const QRgb c = picture->Image().pixel(box.Left + 2, (box.Top + box.Bottom) / 2);
        EXPECT_NEAR(qRed(c), 127, 3);
        EXPECT_NEAR(qGreen(c), 127, 3);
        EXPECT_EQ(qBlue(c), 255);
    }
}

TEST(Blend, ZeroAndFullTransparency) {
    cb::gfx::TBitmap background(4, 1, cb::gfx::pf24bit);
    cb::gfx::TBitmap target(4, 1, cb::gfx::pf24bit);
    auto paint = [](cb::gfx::TBitmap& b, TColor c) {
        b.Canvas().Brush().SetColor(c);
        b.Canvas().FillRect({0, 0, 4, 1});
        b.Canvas().ReleasePainter();
    };
    paint(background, clBlue);
    paint(target, kFill);
    BlendBitmaps(background, target, 0, 0, 100);  // transparency 0
    EXPECT_EQ(target.ScanLine(0)[2], 255);
    EXPECT_EQ(target.ScanLine(0)[0], 0);
    BlendBitmaps(background, target, 0, 0, 0);  // transparency 100
    EXPECT_EQ(target.ScanLine(0)[0], 255);
    EXPECT_EQ(target.ScanLine(0)[2], 0);
    paint(target, clWhite);
    BlendBitmaps(background, target, 0, 0, 100);
    EXPECT_EQ(target.ScanLine(0)[2], 254);  // white marked before mixing
}

TEST(Blend, TransparentFillMixesWithBackground) {
    Render r;
    r.canvas.Brush().SetColor(clBlack);
    auto blend = r.canvas.BeginTransparency({-10, -10, 40, 40}, 50);
    r.canvas.FillRectangle({0, 0, 100, 100});
    r.canvas.EndTransparency(std::move(blend));
    const int inside = cb::gfx::GetRValue(r.At(20, 20));
    EXPECT_GT(inside, 100);
    EXPECT_LT(inside, 160);
    EXPECT_EQ(r.At(60, 60), clBlack);  // outside the blended rectangle
}

// A device whose text state the drawing of a picture resets, as a device
// context may.
struct ForgetfulCanvas : TPlotCanvas3D {
    void DrawGraphic(int x, int y, const cb::gfx::TGraphic* graphic) override {
        TPlotCanvas3D::DrawGraphic(x, y, graphic);
        SetTextAlignment(cb::gfx::TA_LEFT);
        Font().SetSize(5);
    }
};

// The blend puts the chart font and the text alignment back when the
// device lost them while the blended picture was drawn back.
TEST(Blend, ChartFontAndAlignmentComeBackAfterTheBlend) {
    cb::gfx::TBitmap bitmap(100, 100);
    TView3DOptions options;
    ForgetfulCanvas canvas;
    canvas.SetBuffered(false);
    canvas.BeginDraw(&bitmap.Canvas(), &options, clWhite, false, {0, 0, 100, 100});
    canvas.RestoreDefaults();
    TPlotFont font;
    font.SetSize(20);
    canvas.AssignFont(font);
    canvas.SetTextAlignment(cb::gfx::TA_CENTER);
    auto blend = canvas.BeginTransparency({10, 10, 60, 60}, 50);
    canvas.Brush().SetColor(clBlack);
    canvas.FillRectangle({0, 0, 100, 100});
    canvas.EndTransparency(std::move(blend));
    EXPECT_EQ(canvas.GetTextAlignment(), unsigned(cb::gfx::TA_CENTER));
    EXPECT_EQ(canvas.Font().Size(), 20);
}

TEST(Blend, SmoothStretch) {
    cb::gfx::TBitmap src(1, 1, cb::gfx::pf24bit);
    src.ScanLine(0)[0] = 10;
    src.ScanLine(0)[1] = 20;
    src.ScanLine(0)[2] = 30;
    cb::gfx::TBitmap dst(3, 3, cb::gfx::pf24bit);
    SmoothStretch(src, dst, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(dst.ScanLine(y)[x * 3], 10);
            EXPECT_EQ(dst.ScanLine(y)[x * 3 + 2], 30);
        }
    cb::gfx::TBitmap empty;
    try {
        SmoothStretch(empty, dst, false);
        FAIL() << "no error";
    } catch (const cb::rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "SmoothStretch: Source bitmap too small");
    }
    cb::gfx::TBitmap big(8, 8, cb::gfx::pf24bit);
    cb::gfx::TBitmap small(3, 3, cb::gfx::pf24bit);
    EXPECT_NO_THROW(SmoothStretch(big, small, false));  // all white stays white
    EXPECT_GE(small.ScanLine(1)[3], 250);
}

}  // namespace
