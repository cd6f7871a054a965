// The panel's frame colours, its mouse broadcast driven by the mouse on a
// real chart, canvas replacement and the brush chosen over a background.
#include "ChartTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/core/PlotHelpers.h"
#include "chart/panel/PlotEvents.h"
#include "chart/series/line/LineSeries.h"
#include "chart/style/ChartBrush.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace charttest;

namespace {

TColor PixelOf(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c));
}

// Notes the mouse events it sees; takes those of one kind.
struct MouseNotes : TPlotEventListener {
    TCustomPlotPanel* panel = nullptr;
    int takes = -1;  // a TPlotMouseEventKind, -1: none
    std::vector<int> kinds;
    void HandleEvent(TPlotEvent& e) override {
        auto* m = dynamic_cast<TPlotMouseEvent*>(&e);
        if (!m) return;
        EXPECT_EQ(m->Sender, panel);
        kinds.push_back(m->Kind);
        if (m->Kind == takes) panel->SetCancelMouse(true);
    }
};

}  // namespace

// Raised draws highlight over shadow, lowered the other way round, space
// highlight on both sides; the colours are the system's button colours.
TEST(PanelFrame, BevelColoursAt600x400) {
    const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
    ASSERT_NE(light, dark);
    struct Case {
        TPanelBevel kind;
        TColor topLeft, bottomRight;
    };
    for (const Case& c : {Case{bvRaised, light, dark}, Case{bvLowered, dark, light}, Case{bvSpace, light, light}}) {
        TChart chart;
        chart.resize(600, 400);
        chart.SetBevelOuter(c.kind);
        chart.SetBevelWidth(3);
        chart.SetColor(0x00C0FF);
        auto bmp = chart.DrawToBitmap(clWhite, chart.PanelRect());
        const QImage& img = bmp->Image();
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(PixelOf(img, 1, 200), c.topLeft);
        EXPECT_EQ(PixelOf(img, 300, 1), c.topLeft);
        EXPECT_EQ(PixelOf(img, 598, 200), c.bottomRight);
        EXPECT_EQ(PixelOf(img, 300, 398), c.bottomRight);
        // Inside the bevel, the panel's colour.
        EXPECT_EQ(PixelOf(img, 4, 200), 0x00C0FFu);
    }
}

// The mouse on a real chart: each listener sees down, move and up in list
// order; one that takes an event stops the listeners after it for that
// event only, and the next event reaches everyone again.
TEST(PanelMouse, ListenerThatTakesAnEventStopsThoseAfterIt) {
    TChart chart;
    chart.resize(600, 400);
    auto* line = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 10; ++i) line->AddValue(i);
    chart.SetAllowZoom(false);
    chart.SetAllowPanning(pmNone);
    MouseNotes first, second;
    first.panel = second.panel = &chart;
    first.takes = meDown;
    chart.Listeners().Add(&first);
    chart.Listeners().Add(&second);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&chart, QPoint(150, 120));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(150, 120));
    EXPECT_EQ(first.kinds, (std::vector<int>{meDown, meMove, meUp}));
    // The move clears the flag the down left behind; the up does not.
    ASSERT_GE(second.kinds.size(), 1u);
    EXPECT_EQ(second.kinds.front(), meMove);
    EXPECT_EQ(std::count(second.kinds.begin(), second.kinds.end(), meDown), 0);
    chart.Listeners().Remove(&first);
    chart.Listeners().Remove(&second);
}

// Nothing for none; otherwise the new canvas takes the old one's settings
// and draws from then on, and the chart is drawn anew.
TEST(PanelCanvas, ReplaceCanvasCarriesSettings) {
    TChart chart;
    chart.resize(600, 400);
    auto* line = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 10; ++i) line->AddValue(i % 4);
    chart.SetMonochrome(true);
    TCanvas3D* old = chart.Canvas();
    chart.ReplaceCanvas(nullptr);
    EXPECT_EQ(chart.Canvas(), old);

    auto fresh = std::make_unique<TPlotCanvas3D>();
    TCanvas3D* next = fresh.get();
    EXPECT_FALSE(next->IsMonochrome());
    chart.ReplaceCanvas(std::move(fresh));
    EXPECT_EQ(chart.Canvas(), next);
    EXPECT_TRUE(chart.Monochrome());
    const auto bmp = chart.DrawToBitmap(clWhite, chart.PanelRect());
    EXPECT_EQ(bmp->Width(), 600);
}

// A hatched brush in the background's own colour would not show: it takes
// black, or white over black; a solid brush keeps its colour.
TEST(PanelCanvas, BrushOverBackground) {
    struct Case {
        cb::gfx::TBrushStyle style;
        TColor color, background, expected;
    };
    const Case cases[] = {
        {cb::gfx::bsSolid, clWhite, clWhite, clWhite}, {cb::gfx::bsCross, clWhite, clWhite, clBlack},
        {cb::gfx::bsCross, clBlack, clBlack, clWhite}, {cb::gfx::bsCross, 0x123456, 0x123456, clBlack},
        {cb::gfx::bsFDiagonal, clRed, clWhite, clRed},
    };
    TChart chart;
    for (const Case& c : cases) {
        TChartBrush brush;
        brush.SetStyle(c.style);
        chart.SelectBrushOverBackground(c.color, brush, c.background);
        EXPECT_EQ(chart.Canvas()->Brush().Color(), c.expected) << c.style << " " << c.color;
        EXPECT_EQ(chart.Canvas()->Brush().Style(), c.style);
    }
}

// Decimal text of any int.
TEST(PanelHelpers, IntegerToString) {
    struct Case {
        int value;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "0"}, Case{-1, "-1"}, Case{42, "42"}, Case{INT_MAX, "2147483647"}, Case{INT_MIN, "-2147483648"}})
        EXPECT_EQ(IntegerToString(c.value), c.text);
}

namespace {

// Draws nothing of its own: the panel alone.
class PlainPanel : public TCustomPlotPanel {
public:
    void DrawContents(const TRect&) override {}
};

}  // namespace

// A new panel as it is created.
TEST(PanelDefaults, AsCreated) {
    PlainPanel p;
    EXPECT_EQ(p.width(), 400);
    EXPECT_EQ(p.height(), 250);
    EXPECT_TRUE(p.View3D());
    EXPECT_EQ(p.GetMargin(0), 3);
    EXPECT_EQ(p.GetMargin(1), 4);
    EXPECT_EQ(p.GetMargin(2), 3);
    EXPECT_EQ(p.GetMargin(3), 4);
    EXPECT_EQ(p.MarginUnits(), muPercent);
    EXPECT_FALSE(p.Monochrome());
    EXPECT_TRUE(p.PrintProportional());
    EXPECT_EQ(p.PrintResolution(), 0);
    EXPECT_EQ(p.PrintMargins(), (TRect{15, 15, 15, 15}));
    EXPECT_EQ(p.Color(), TColor(0xFF00000F));
    EXPECT_EQ(p.BevelInner(), bvNone);
    EXPECT_EQ(p.BevelOuter(), bvRaised);
    EXPECT_EQ(p.BevelWidth(), 1);
    EXPECT_EQ(p.BorderWidth(), 0);
    EXPECT_EQ(p.BorderRound(), 0);
    EXPECT_FALSE(p.Border().Visible());
    EXPECT_EQ(p.Border().EndStyle(), cb::gfx::esFlat);
    EXPECT_TRUE(p.AutoRepaint());
    EXPECT_TRUE(p.ApplyZOrder());
}

// A chart rectangle whose right edge falls left of its left edge is one
// pixel wide; one of no width is as wide as the control (and so for the
// height).
TEST(PanelDefaults, ChartRectangleOfNoWidth) {
    struct Case {
        int margin;  // pixels on each side, inside the one-pixel bevel
        int width, height;
    };
    for (const Case& c : {Case{9, 20, 20}, Case{10, 1, 1}, Case{4, 10, 10}}) {
        PlainPanel p;
        p.resize(20, 20);
        p.SetMarginUnits(muPixels);
        for (int i = 0; i < 4; ++i) p.SetMargin(i, c.margin);
        p.DrawToBitmap(clWhite, p.PanelRect());
        EXPECT_EQ(p.ChartRect().Width(), c.width) << c.margin;
        EXPECT_EQ(p.ChartRect().Height(), c.height) << c.margin;
        EXPECT_EQ(p.ChartXCenter(), (p.ChartRect().Left + p.ChartRect().Right) / 2);
    }
}
