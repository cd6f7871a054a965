/*
 * Tests for the plot panel and its style attributes. A panel subclass paints its chart rectangle
 * solid green, so each test can find that rectangle in a bitmap, a clipboard image or a saved
 * file. The tests check the margin and frame arithmetic, int values at their limits, and the paint
 * buffer that skips redraws. They also check how assigned settings reach the widget, event
 * broadcasts and print-page sums. The last group checks defaults and change callbacks of
 * gradients, fonts and pens, and how shadows add to text width and fade.
 */
#include "ChartTestSupport.h"

#include "chart/panel/CustomPlotPanel.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotGradient.h"
#include "chart/style/PlotShadow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <tuple>

#include "chart/canvas/StylePaint.h"
#include "tests/common/TestSupport.h"

using namespace charttest;

namespace {

// Fills its chart rectangle, so tests can see where it lies.
class FillPanel : public TCustomPlotPanel {
public:
    // Counts each call so the buffering tests can tell a real redraw from a copied buffer, then
    // fills ChartRect() with solid 0x00A000.
    void DrawContents(const TRect&) override {
        ++drawings;
        Canvas()->Brush().SetColor(0x00A000);
        Canvas()->Brush().SetStyle(cb::gfx::bsSolid);
        Canvas()->FillRectangle(ChartRect());
    }
    int drawings = 0;
};

// Counts every event it receives, whatever its kind.
struct Counter : TPlotEventListener {
    int events = 0;
    void HandleEvent(TPlotEvent&) override { ++events; }
};

// 0x00A000 holds only a green byte, so it compares the same whichever order RGB packs the
// channels.
TColor Pixel(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c));
}

TEST(Panel, DrawsToBitmapInsideMargins) {
    FillPanel panel;  // 400 x 250, margins 3, 4, 3, 4 percent
    panel.SetBevelOuter(bvNone);
    auto bmp = panel.DrawToBitmap(clWhite, panel.PanelRect());
    ASSERT_EQ(bmp->Width(), 400);
    ASSERT_EQ(bmp->Height(), 250);
    // Percent margins: 3% of 400 is 12 and 4% of 250 is 10, giving right 400 - 12 = 388 and bottom
    // 250 - 10 = 240. With no bevel, no frame is added.
    EXPECT_EQ(panel.ChartRect(), (TRect{12, 10, 388, 240}));
    const QImage& img = bmp->Image();
    // Right and Bottom are exclusive, so (387, 239) is the last pixel inside and (11, 100) is just
    // outside.
    EXPECT_EQ(Pixel(img, 12, 10), 0x00A000u);
    EXPECT_EQ(Pixel(img, 387, 239), 0x00A000u);
    EXPECT_EQ(Pixel(img, 11, 100), clWhite);
    EXPECT_EQ(Pixel(img, 200, 245), clWhite);

    // The colour passed to DrawToBitmap fills everything outside the chart rectangle.
    auto grey = panel.DrawToBitmap(clSilver, panel.PanelRect());
    EXPECT_EQ(Pixel(grey->Image(), 2, 2), clSilver);
}

TEST(Panel, PixelMarginsAndFrame) {
    FillPanel panel;
    panel.SetMarginUnits(muPixels);
    panel.SetBorderWidth(2);
    panel.SetBevelInner(bvLowered);  // outer raised by default: 2 + 1 + 1
    auto bmp = panel.DrawToBitmap(clWhite, panel.PanelRect());
    // The margins 3 and 4 are read as pixels, and the 4-pixel frame is added on each side: left 3
    // + 4 = 7, top 4 + 4 = 8.
    EXPECT_EQ(panel.ChartRect(), (TRect{3 + 4, 4 + 4, 400 - 3 - 4, 250 - 4 - 4}));
}

TEST(Panel, ChartRectNormalised) {
    FillPanel panel;
    panel.resize(20, 20);
    panel.SetMarginUnits(muPixels);
    // On a 20-pixel panel, left and right margins of 15 cross over (right edge 5 is left of 15).
    // The rectangle is normalised to width 1 instead of going negative.
    panel.SetMargin(0, 15);
    panel.SetMargin(2, 15);
    panel.DrawToBitmap(clWhite, panel.PanelRect());
    EXPECT_EQ(panel.ChartRect().Width(), 1);
}

// A program may set any int as a margin: the chart rectangle is worked out
// without overflow, and the panel and a chart with axes draw.
TEST(Panel, MarginsAtTheEndsOfInt) {
    // Every near/far pair runs in both margin units, including sums and differences that would
    // overflow a plain int.
    const int ends[] = {INT_MIN, INT_MIN + 1, -2001, 0, 2001, INT_MAX - 1, INT_MAX};
    for (TPlotUnits units : {muPixels, muPercent})
        for (int near : ends)
            for (int far : ends) {
                SCOPED_TRACE(testing::Message() << "units " << int(units) << ", margins " << near << " and " << far);
                FillPanel panel;
                TestChart chart(200, 150);
                // The same margins go on a bare panel and on a chart with axes, so both layout
                // paths meet the extreme values.
                for (TCustomPlotPanel* p :
                     {static_cast<TCustomPlotPanel*>(&panel), static_cast<TCustomPlotPanel*>(&chart.chart)}) {
                    p->SetMarginUnits(units);
                    p->SetMargin(0, near);
                    p->SetMargin(1, near);
                    p->SetMargin(2, far);
                    p->SetMargin(3, far);
                }
                panel.DrawToBitmap(clWhite, panel.PanelRect());
                const TRect r = panel.ChartRect();
                EXPECT_GE(r.Left, 0);
                EXPECT_GT(r.Width(), 0);
                EXPECT_GT(r.Height(), 0);
                // The right edge may pass the panel only by a bounded amount (1 << 17).
                EXPECT_LE(r.Right, panel.width() + (1 << 17));
                chart.Draw();
            }
}

// Bevels and borders as wide as an int draw at once: the frame's lines
// while they fit, the chart's rectangle moved in by the rest.
TEST(Panel, BevelAndBorderWidthsAtTheEndsOfInt) {
    // Corner radius 0 and 10 run both the square and the rounded frame paths.
    for (int round : {0, 10})
        for (int width : {INT_MIN, -1, 0, 1, 2001, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", corners " << round);
            FillPanel panel;
            panel.SetBevelOuter(bvRaised);
            panel.SetBevelInner(bvLowered);
            panel.SetBevelWidth(width);
            panel.SetBorderWidth(width);
            panel.SetBorderRound(round);
            panel.DrawToBitmap(clWhite, panel.PanelRect());
            TestChart chart(200, 150);
            chart.chart.SetBevelOuter(bvRaised);
            chart.chart.SetBevelWidth(width);
            chart.chart.SetBorderWidth(width);
            chart.chart.SetBorderRound(round);
            chart.Draw();
        }
}

TEST(Panel, EmptyPanelDrawsNothing) {
    FillPanel panel;
    // A zero-size panel never calls DrawContents. Print margins and the clipboard copy must not
    // throw on zero sizes.
    panel.resize(0, 0);
    std::unique_ptr<cb::gfx::TBitmap> bmp;
    EXPECT_NO_THROW(bmp = panel.DrawToBitmap(clWhite, panel.PanelRect()));
    EXPECT_EQ(panel.drawings, 0);
    EXPECT_NO_THROW(panel.ProportionalPrintMargins(0, 0, 1.0));
    EXPECT_NO_THROW(panel.CopyBitmapToClipboard());
}

TEST(Panel, CopiesToClipboard) {
    FillPanel panel;
    panel.CopyBitmapToClipboard();
    // (200, 125) is the centre of the 400 x 250 panel, inside the chart rectangle.
    const QImage img = QGuiApplication::clipboard()->image();
    ASSERT_EQ(img.width(), 400);
    EXPECT_EQ(Pixel(img, 200, 125), 0x00A000u);
    EXPECT_EQ(Pixel(img, 1, 1), clWhite);
}

TEST(Panel, SavesBitmapFileReadBack) {
    cbtest::TempDir dir;
    FillPanel panel;
    const std::string file = dir.file("chart.bmp");
    // Reading the file back through QImage shows the written bitmap is a format Qt can load.
    panel.SaveBitmapFile(file);
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 400);
    EXPECT_EQ(Pixel(img, 200, 125), 0x00A000u);
}

TEST(Panel, BufferedPaintReusesBuffer) {
    FillPanel panel;
    QImage target(400, 250, QImage::Format_RGB32);
    // The first render fills the paint buffer. A later render with nothing changed copies it
    // without calling DrawContents.
    panel.render(&target);
    EXPECT_EQ(panel.drawings, 1);
    panel.render(&target);
    EXPECT_EQ(panel.drawings, 1);  // a clean buffer is copied, not redrawn
    EXPECT_EQ(Pixel(target, 200, 125), 0x00A000u);
    // A margin change invalidates the buffer, so the next render draws again.
    panel.SetMargin(0, 10);
    panel.render(&target);
    EXPECT_EQ(panel.drawings, 2);
    panel.SetAutoRepaint(false);
    // With auto repaint off, the change does not invalidate, and the old buffer is copied.
    panel.SetMargin(0, 20);
    panel.render(&target);
    EXPECT_EQ(panel.drawings, 2);  // no invalidation while auto repaint is off
}

// The shadow, the 3D options and the border are assigned into the panel's
// own: handed what the panel has, it keeps its picture (the buffer is shown
// again); handed another setting, it draws anew.
TEST(Panel, AssignedPartsRepaintOnlyOnChange) {
    // Each row names one setting and a setter. With change false, it hands the panel a copy of its
    // current value; with true, a value that differs.
    struct Row {
        const char* name;
        std::function<void(FillPanel&, bool change)> set;
    };
    const Row rows[] = {
        {"Shadow",
         [](FillPanel& p, bool change) {
             TPlotShadow s;
             s.Assign(p.Shadow());
             if (change) s.SetSize(4);
             p.SetShadow(s);
         }},
        {"View3DOptions",
         [](FillPanel& p, bool change) {
             TView3DOptions o;
             o.Assign(p.View3DOptions());
             if (change) o.SetPerspective(o.Perspective() + 5);
             p.SetView3DOptions(o);
         }},
        {"Border",
         [](FillPanel& p, bool change) {
             TChartHiddenPen pen;
             pen.Assign(p.Border());
             if (change) pen.SetVisible(true);
             p.SetBorder(pen);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FillPanel panel;
        QImage target(400, 250, QImage::Format_RGB32);
        // The first render must draw once, or the counts below mean nothing.
        panel.render(&target);
        ASSERT_EQ(panel.drawings, 1);
        r.set(panel, false);
        panel.render(&target);
        EXPECT_EQ(panel.drawings, 1);
        r.set(panel, true);
        panel.render(&target);
        EXPECT_EQ(panel.drawings, 2);
    }
}

// A panel given another's settings puts its colour and corner size on its
// window as their setters do: no colour makes the window transparent, a
// corner size gives it the round region; given a plain panel's, both go.
TEST(Panel, AssignPutsColourAndCornersOnTheWindow) {
    QWidget parent;
    parent.resize(400, 250);
    auto* source = new FillPanel;
    auto* set = new FillPanel;
    auto* assigned = new FillPanel;
    for (FillPanel* p : {source, set, assigned}) p->setParent(&parent);
    source->SetColor(clNone);
    source->SetBorderRound(40);
    set->SetColor(clNone);
    set->SetBorderRound(40);
    assigned->Assign(*source);
    // Gathers colour, both widget attributes and the mask into one tuple, so one comparison covers
    // the whole window state.
    const auto window = [](const FillPanel& p) {
        return std::tuple(p.Color(), p.testAttribute(Qt::WA_TranslucentBackground),
                          p.testAttribute(Qt::WA_OpaquePaintEvent), p.mask());
    };
    EXPECT_TRUE(std::get<1>(window(*set)));
    // A corner size of 40 gives a rounded mask that leaves out the corner pixel (0, 0).
    EXPECT_FALSE(std::get<3>(window(*set)).contains(QPoint(0, 0)));
    EXPECT_EQ(window(*assigned), window(*set));
    FillPanel plain;
    assigned->Assign(plain);
    // The setters bring set to the plain panel's state, to compare it with what Assign produced.
    set->SetColor(plain.Color());
    set->SetBorderRound(0);
    EXPECT_TRUE(std::get<3>(window(*set)).isEmpty());
    EXPECT_EQ(window(*assigned), window(*set));
}

TEST(Panel, View3DBroadcastsOnlyOnChange) {
    FillPanel panel;
    Counter listener;
    panel.Listeners().Add(&listener);
    // Setting true sends nothing, which holds only because a new panel already has 3D on.
    panel.SetView3D(true);
    EXPECT_EQ(listener.events, 0);
    panel.SetView3D(false);
    EXPECT_EQ(listener.events, 1);
    // Once removed, the listener hears no later change.
    panel.RemoveListener(&listener);
    panel.SetView3D(true);
    EXPECT_EQ(listener.events, 1);
}

TEST(Panel, PrintMargins) {
    FillPanel wide;  // 400 x 250
    // The 400 x 250 panel is wider than the square page, so the sides keep 15 and top and bottom
    // grow to keep its shape.
    const TRect m = wide.ProportionalPrintMargins(1000, 1000, 1.0);
    EXPECT_EQ(m.Left, 15);
    EXPECT_EQ(m.Right, 15);
    EXPECT_EQ(m.Top, m.Bottom);
    EXPECT_GT(m.Top, 15);
    FillPanel square;
    square.resize(200, 200);
    // A square panel on a tall page keeps top and bottom at 15 instead.
    const TRect s = square.ProportionalPrintMargins(1000, 1400, 1.0);
    EXPECT_EQ(s.Top, 15);
    EXPECT_EQ(s.Bottom, 15);
    // 15% of 1000 is 150 and 15% of 2000 is 300, so the right edge is 1000 - 150 = 850 and the
    // bottom 2000 - 300 = 1700.
    EXPECT_EQ(TCustomPlotPanel::PageRectFromMargins({15, 15, 15, 15}, 1000, 2000, 300, 300),
              (TRect{150, 300, 850, 1700}));
    TRect r{0, 0, 800, 500};
    int ww = 0, wh = 0;
    // With a negative print resolution, the extents equal the 800 x 500 rectangle, which is left
    // unchanged.
    wide.SetPrintResolution(-100);
    wide.CalcPrintExtents(r, wide.PanelRect(), ww, wh);
    EXPECT_EQ(ww, 800);
    EXPECT_EQ(wh, 500);
    EXPECT_EQ(r, (TRect{0, 0, 800, 500}));
}

TEST(Attributes, ChangeNotificationOnlyOnChange) {
    int changes = 0;
    TPlotGradient g([&] { ++changes; });
    // Setting the mid colour to clNone sends no callback, so clNone is the default. Moving away
    // from it and back sends one each.
    g.SetMidColor(clNone);
    EXPECT_EQ(changes, 0);
    g.SetMidColor(clRed);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(g.MidColor(), clRed);
    g.SetMidColor(clNone);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(g.MidColor(), clNone);
    // White is already the start colour, so nothing is sent.
    g.SetStartColor(clWhite);
    EXPECT_EQ(changes, 2);

    TPlotFont font([&] { ++changes; });
    // A new font reports no shadow, yet Shadow() still gives one: silver, size 0.
    EXPECT_EQ(font.ShadowIfAny(), nullptr);
    const TPlotShadow& sh = font.Shadow();
    EXPECT_EQ(sh.Color(), clSilver);
    EXPECT_EQ(sh.Size(), 0);
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_EQ(font.Color(), clBlack);

    TChartHiddenPen pen;
    EXPECT_FALSE(pen.Visible());
    // The hidden pen's visibility is not stored, since false is its default.
    EXPECT_FALSE(pen.IsVisibleStored());
    TDottedGrayPen dotted;
    EXPECT_EQ(dotted.Color(), clGray);
    EXPECT_EQ(dotted.Style(), cb::gfx::psDot);
}

TEST(Attributes, TextWidthAddsShadow) {
    Render r;
    TPlotFont font;
    r.canvas.AssignFont(font);
    const int plain = r.canvas.TextWidth("Cars");
    // A shadow offset of -3 still widens the text by 3: the size counts, not its sign.
    font.Shadow().SetHorizSize(-3);
    EXPECT_EQ(r.canvas.TextWidth("Cars"), plain + 3);
}

TEST(Attributes, SmoothShadowFadesOutward) {
    Render r;
    TPlotShadow shadow;
    shadow.SetColor(clBlack);
    shadow.SetSize(4);
    // Rotation is switched off only around the shadow paint.
    r.canvas.DisableRotation();
    PaintShadow(r.canvas, shadow, {20, 20, 60, 60});
    r.canvas.EnableRotation();
    // Below the rectangle, rows 60 to 63 get lighter going outward while staying short of white,
    // and row 64 is untouched.
    const int first = cb::gfx::GetRValue(r.At(40, 60));
    const int last = cb::gfx::GetRValue(r.At(40, 63));
    EXPECT_LT(first, last);
    EXPECT_LT(last, 255);
    EXPECT_EQ(r.At(40, 64), clWhite);
    EXPECT_NE(r.At(61, 40), clWhite);
    // A shadow left as constructed paints nothing next to the rectangle.
    TPlotShadow none;
    Render blank;
    PaintShadow(blank.canvas, none, {20, 20, 60, 60});
    EXPECT_EQ(blank.At(40, 61), clWhite);
}

}  // namespace
