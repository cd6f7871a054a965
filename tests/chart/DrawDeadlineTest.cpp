// Every drawing of a chart ends at one deadline: each loop of the drawing
// (points, pointers, marks, bars, slices, labels, ticks, legend items,
// lines of text, gradient steps, shadow lines, tool lines) looks at it and
// stops, and the picture says it was cut short. A chart of a great many
// points of which little shows is drawn whole. Long lines of text are cut
// to what shows before they are drawn, and show as they did whole.
#include "chart/core/DrawDeadline.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/DrawLineTool.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "tests/chart/BoundCharts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace cb::chart;

namespace {

constexpr TColor kInk = 0x0000FF;  // red: what the cases draw many of

struct Picture {
    std::unique_ptr<cb::gfx::TBitmap> bitmap;
    TColor At(int x, int y) const {
        const QRgb c = bitmap->Image().pixel(x, y);
        return cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c));
    }
    int Count(TColor c) const {
        int n = 0;
        for (int y = 0; y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x) n += At(x, y) == c;
        return n;
    }
};

Picture Drawn(TChart& chart) {
    Picture p{chart.DrawToBitmap(clWhite, chart.PanelRect())};
    p.bitmap->Canvas().ReleasePainter();
    return p;
}

// The limit of the drawings within its scope.
struct TLimit {
    explicit TLimit(std::chrono::nanoseconds limit) { SetDrawTimeLimit(limit); }
    ~TLimit() { SetDrawTimeLimit(kDrawTimeLimit); }
};

std::unique_ptr<TChart> NewChart() {
    auto chart = std::make_unique<TChart>();
    chart->resize(600, 400);
    chart->SetView3D(false);
    chart->Legend().SetVisible(false);
    chart->SetColor(clWhite);
    return chart;
}

TPointSeries* Points(TChart& c, int n) {
    auto* s = c.CreateSeries<TPointSeries>();
    s->SetSeriesColor(kInk);
    for (int i = 0; i < n; ++i) s->AddPoint(i, i % 17);
    return s;
}

// Each kind of element a chart draws many of, in red: drawn whole, then
// with a deadline that has passed before the drawing begins, when no loop
// takes a single step: no red at all, and the note in the top left corner.
TEST(DrawDeadline, EveryLoopOfADrawingStopsAtTheDeadline) {
    struct Case {
        const char* what;
        std::function<void(TChart&)> make;
    } cases[] = {
        {"pointers", [](TChart& c) { Points(c, 300); }},
        {"line segments",
         [](TChart& c) {
             TPointSeries* s = Points(c, 300);
             s->Pointer().SetVisible(false);
             s->SetDrawLine(true);
         }},
        {"area pieces",
         [](TChart& c) {
             auto* s = c.CreateSeries<TAreaSeries>();
             s->SetSeriesColor(kInk);
             s->AreaLinesPen().SetVisible(false);
             for (int i = 0; i < 300; ++i) s->AddValue(1 + i % 5);
         }},
        {"fast line",
         [](TChart& c) {
             auto* s = c.CreateSeries<TFastLineSeries>();
             s->SetSeriesColor(kInk);
             for (int i = 0; i < 300; ++i) s->AddPoint(i, i % 7);
         }},
        {"bars, flat and in 3D",
         [](TChart& c) {
             c.SetView3D(true);
             auto* s = c.CreateSeries<TBarSeries>();
             s->SetSeriesColor(kInk);
             s->BarPen().SetVisible(false);
             s->Marks().SetVisible(false);
             for (int i = 0; i < 50; ++i) s->AddValue(1 + i % 5);
         }},
        {"pie slices",
         [](TChart& c) {
             auto* p = c.CreateSeries<TPieSeries>();
             p->SetColorEachPoint(false);
             p->SetSeriesColor(kInk);
             p->Marks().SetVisible(false);
             for (int i = 0; i < 20; ++i) p->AddValue(1);
         }},
        {"marks",
         [](TChart& c) {
             TPointSeries* s = Points(c, 100);
             s->Pointer().SetVisible(false);
             s->SetSeriesColor(clBlack);
             s->Marks().SetVisible(true);
             s->Marks().SetColor(kInk);
         }},
        {"axis labels",
         [](TChart& c) {
             Points(c, 20)->SetSeriesColor(clBlack);
             c.LeftAxis().LabelsFont().SetColor(kInk);
         }},
        {"grid lines and ticks",
         [](TChart& c) {
             Points(c, 20)->SetSeriesColor(clBlack);
             c.LeftAxis().Grid().SetColor(kInk);
             c.LeftAxis().Grid().SetStyle(cb::gfx::psSolid);
             c.LeftAxis().Ticks().SetColor(kInk);
         }},
        {"legend items",
         [](TChart& c) {
             TPointSeries* s = Points(c, 20);
             s->SetSeriesColor(clBlack);
             s->Pointer().SetVisible(false);
             c.Legend().SetVisible(true);
             c.Legend().SetLegendStyle(lsValues);
             c.Legend().Font().SetColor(kInk);
         }},
        {"lines of a title",
         [](TChart& c) {
             c.Title().SetText(std::vector<std::string>(20, "a line of the title"));
             c.Title().Font().SetColor(kInk);
         }},
        {"gradient steps",
         [](TChart& c) {
             c.Gradient().SetVisible(true);
             c.Gradient().SetStartColor(kInk);
             c.Gradient().SetEndColor(kInk);
         }},
        {"lines of a tool",
         [](TChart& c) {
             Points(c, 2)->SetSeriesColor(clBlack);
             auto tool = std::make_unique<TDrawLineTool>();
             tool->Pen().SetColor(kInk);
             for (int i = 0; i < 50; ++i) tool->Lines().Add(0, i % 17, 1, 16 - i % 17);
             c.Tools().AddTool(tool.release());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto chart = NewChart();
        c.make(*chart);
        const Picture whole = Drawn(*chart);
        EXPECT_FALSE(chart->LastDrawCutShort());
        EXPECT_GT(whole.Count(kInk), 0);
        EXPECT_NE(whole.At(8, 8), kCutShortColor);
        const TLimit none(std::chrono::nanoseconds(0));
        const Picture cut = Drawn(*chart);
        EXPECT_TRUE(chart->LastDrawCutShort());
        EXPECT_EQ(cut.Count(kInk), 0);
        EXPECT_EQ(cut.At(8, 8), kCutShortColor);
    }
}

// The charts of many points that little of shows are drawn whole and are
// saved as any other; those that hold more than a drawing shows stop at
// the deadline and say so.
TEST(DrawDeadline, ManyPointsOfWhichLittleShowsAreDrawnWhole) {
    for (const charttest::TBoundChart& b : charttest::BoundCharts()) {
        SCOPED_TRACE(b.Name);
        auto chart = NewChart();
        b.Fill(*chart, b.Heavy ? 0.05 : 0.1);
        if (!b.Heavy) {
            (void)Drawn(*chart);
            EXPECT_FALSE(chart->LastDrawCutShort());
            continue;
        }
        const TLimit none(std::chrono::nanoseconds(0));
        const Picture cut = Drawn(*chart);
        EXPECT_TRUE(chart->LastDrawCutShort());
        EXPECT_EQ(cut.At(8, 8), kCutShortColor);
    }
}

// A line of text longer than the picture shows is cut to what shows
// before it is drawn: the picture is the one the whole line makes, left,
// centred and right aligned, flat and turned, starting inside the picture
// and far outside it.
TEST(DrawDeadline, ALongLineOfTextShowsAsItDidWhole) {
    const std::string text = charttest::LongText(4000) + " the end";
    struct Case {
        int x, y;
        unsigned align;
        double angle;
    } cases[] = {
        {10, 50, cb::gfx::TA_LEFT, 0},      {300, 50, cb::gfx::TA_CENTER, 0},    {590, 80, cb::gfx::TA_RIGHT, 0},
        {-20000, 100, cb::gfx::TA_LEFT, 0}, {20000, 120, cb::gfx::TA_RIGHT, 0},  {200, 300, cb::gfx::TA_LEFT, 90},
        {250, 100, cb::gfx::TA_CENTER, 30}, {300, -5000, cb::gfx::TA_LEFT, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.x) + ", " + std::to_string(c.y) + " turned " +
                     std::to_string(int(c.angle)));
        auto draw = [&](bool whole) {
            cb::gfx::TBitmap b(400, 300);
            cb::gfx::TCanvas& g = b.Canvas();
            g.Brush().SetColor(clWhite);
            g.FillRect({0, 0, 400, 300});
            g.Font().SetHeight(-13);
            g.Font().SetOrientation(int(c.angle * 10));
            g.SetTextAlign(c.align);
            g.SetBkMode(cb::gfx::TRANSPARENT);
            if (whole) {
                g.TextOut(c.x, c.y, text);
            } else {
                TPlotCanvas3D canvas;
                canvas.SetBuffered(false);
                TView3DOptions view;
                canvas.BeginDraw(&g, &view, clWhite, false, {0, 0, 400, 300});
                canvas.Font().SetHeight(-13);
                canvas.Font().SetOrientation(int(c.angle * 10));
                canvas.SetTextAlignment(c.align);
                canvas.SetBackgroundMode(cb::gfx::TRANSPARENT);
                canvas.OutputText(c.x, c.y, text);
            }
            g.ReleasePainter();
            return b.Image().convertToFormat(QImage::Format_RGB32);
        };
        const QImage whole = draw(true), cut = draw(false);
        const QRgb white = qRgb(255, 255, 255);
        // Turned by a whole quarter the glyphs land on the same pixels; at
        // another angle the cut line starts on the nearest pixel, so each
        // glyph lies within a pixel of where the whole line put it.
        const int near = std::fmod(c.angle, 90) == 0 ? 0 : 1;
        auto inkNear = [&](const QImage& in, int x, int y) {
            for (int v = std::max(0, y - near); v <= std::min(299, y + near); ++v)
                for (int u = std::max(0, x - near); u <= std::min(399, x + near); ++u)
                    if (in.pixel(u, v) != white) return true;
            return false;
        };
        int ink = 0, astray = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                if (near == 0) {
                    astray += whole.pixel(x, y) != cut.pixel(x, y);
                } else {
                    astray += whole.pixel(x, y) != white && !inkNear(cut, x, y);
                    astray += cut.pixel(x, y) != white && !inkNear(whole, x, y);
                }
                ink += whole.pixel(x, y) != white;
            }
        EXPECT_GT(ink, 0);
        EXPECT_EQ(astray, 0) << ink << " pixels of ink";
    }
}

}  // namespace
