// Legend items of the series types: the symbol each draws in its rectangle.
#include "ChartTestSupport.h"

#include "chart/canvas/PlotCanvas3D.h"
#include "chart/component/Chart.h"
#include "chart/component/ChartLegend.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace cb::chart;
using charttest::TestChart;

namespace {

// Draws item (index) of the series into r at the end of the paint.
void DrawItem(TestChart& t, TChartSeries* s, int index, const TRect& r, TColor legendColor = clWhite) {
    t.chart.OnAfterDraw = [=](TCustomAxisPanel*) { s->DrawLegendItem(index, r, legendColor, nullptr); };
    t.Draw();
}

TEST(LegendSymbol, EachSeriesTypeDrawsItsSymbol) {
    const TRect r{10, 10, 40, 24};
    {
        TestChart t;
        auto* area = t.chart.CreateSeries<TAreaSeries>();
        area->SetSeriesColor(clBlue);
        area->AddValue(1);
        DrawItem(t, area, -1, r);
        EXPECT_EQ(t.At(25, 17), clBlue);  // filled box
    }
    {
        TestChart t;
        auto* line = t.chart.CreateSeries<TLineSeries>();
        line->SetSeriesColor(clRed);
        line->AddValue(1);
        DrawItem(t, line, -1, r);
        EXPECT_EQ(t.At(25, 17), clRed);                  // the line through the middle
        EXPECT_EQ(t.Count(clRed, {10, 10, 40, 15}), 0);  // nothing above it
        line->Pointer().Show();
        DrawItem(t, line, -1, r);
        EXPECT_GT(t.Count(clRed, {20, 12, 31, 22}), 30);  // the pointer square
    }
    {
        TestChart t;
        auto* fast = t.chart.CreateSeries<TFastLineSeries>();
        fast->SetSeriesColor(clGreen);
        fast->AddValue(1);
        DrawItem(t, fast, -1, r);
        EXPECT_EQ(t.At(25, 17), clGreen);
    }
    {
        TestChart t;
        auto* pie = t.chart.CreateSeries<TPieSeries>();
        pie->AddValue(1, "a", clRed);
        pie->AddValue(2, "b", clBlue);
        DrawItem(t, pie, 1, r);
        EXPECT_EQ(t.At(25, 17), clBlue);
        // The whole series of a coloured-by-point pie has no item.
        DrawItem(t, pie, -1, {50, 10, 80, 24});
        EXPECT_NE(t.At(65, 17), pie->SeriesColor());
    }
}

TEST(LegendSymbol, SymbolInTheLegendColourKeepsAnOutline) {
    TestChart t;
    auto* area = t.chart.CreateSeries<TAreaSeries>();
    area->SetSeriesColor(clBlack);
    area->AddValue(1);
    DrawItem(t, area, -1, {10, 10, 40, 24}, clBlack);
    EXPECT_EQ(t.At(10, 17), clWhite);  // white outline on black
    EXPECT_EQ(t.At(25, 17), clBlack);
}

// The outline shows also where the series draws no border, and never in the
// symbol's own colour.
TEST(LegendSymbol, TheOutlineShowsWhateverTheSeriesPen) {
    struct Case {
        const char* name;
        bool penVisible;
        TColor penColor;
        TColor outline;
    };
    const Case cases[] = {
        {"border off", false, clBlue, clNone},  // any colour but the legend's
        {"border on", true, clBlue, clBlue},
        {"border in the symbol's colour", true, clWhite, clBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChart t;
        auto* bar = t.chart.CreateSeries<TBarSeries>();
        bar->SetSeriesColor(clWhite);
        bar->Pen().SetColor(c.penColor);
        bar->Pen().SetVisible(c.penVisible);
        bar->AddValue(1);
        DrawItem(t, bar, -1, {10, 10, 40, 24}, clWhite);
        EXPECT_NE(t.At(10, 17), clWhite);
        if (c.outline != clNone) EXPECT_EQ(t.At(10, 17), c.outline);
        EXPECT_EQ(t.At(25, 17), clWhite);
    }
}

// A legend whose symbol has a pen of its own draws a line series' symbol
// line with that pen, not with the line's; the pointer keeps its colour.
TEST(LegendSymbol, TheLegendsOwnSymbolPenDrawsTheLine) {
    for (bool pointer : {false, true}) {
        SCOPED_TRACE(pointer ? "with pointer" : "plain line");
        TChart chart;
        chart.resize(400, 300);
        chart.SetView3D(false);
        auto* line = chart.CreateSeries<TLineSeries>();
        line->SetSeriesColor(clBlue);
        line->GetLinePen().SetWidth(3);
        for (double v : {3, 5, 4}) line->AddValue(v);
        line->Pointer().SetVisible(pointer);
        TChartLegend& legend = chart.Legend();
        legend.SetLegendStyle(lsSeries);
        legend.SetAlignment(laRight);
        legend.Symbol().SetWidthUnits(lcsPixels);
        legend.Symbol().SetWidth(40);
        legend.Symbol().SetDefaultPen(false);
        legend.Symbol().Pen().SetColor(clRed);
        auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
        bitmap->Canvas().ReleasePainter();
        const QImage image = bitmap->Image();
        const TRect box = legend.Bounds();
        int red = 0, blue = 0;
        for (int y = box.Top + 1; y < box.Bottom - 1; ++y)
            for (int x = box.Left + 1; x < box.Right - 1; ++x) {
                const QRgb p = image.pixel(x, y);
                red += p == qRgb(255, 0, 0);
                blue += p == qRgb(0, 0, 255);
            }
        EXPECT_GE(red, 8);  // the symbol's line, in the legend's pen
        if (pointer)
            EXPECT_GT(blue, 4);  // the pointer, in the series' colour
        else
            EXPECT_EQ(blue, 0);
    }
}

// A hatched bar symbol in the legend lies over what the bars lie over: the
// bar brush's colour, or the chart's when that is automatic; never the
// legend's own colour.
TEST(LegendSymbol, AHatchedBarSymbolLiesOverTheBarBrushColour) {
    const TColor green = cb::gfx::RGB(160, 230, 160);
    struct Case {
        const char* name;
        TColor brush;     // BarBrush's colour
        TColor expected;  // under the hatch
    } cases[] = {{"own colour", clYellow, clYellow}, {"automatic", clDefault, green}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TChart chart;
        chart.resize(400, 300);
        chart.SetView3D(false);
        chart.SetColor(green);
        auto* bars = chart.CreateSeries<TBarSeries>();
        bars->SetSeriesColor(clBlue);
        bars->BarBrush().SetStyle(cb::gfx::bsDiagCross);
        bars->BarBrush().SetColor(k.brush);
        for (double v : {3, 5, 4}) bars->AddValue(v);
        TChartLegend& legend = chart.Legend();
        legend.SetLegendStyle(lsSeries);
        legend.SetAlignment(laRight);
        legend.SetColor(clWhite);
        auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
        bitmap->Canvas().ReleasePainter();
        const QImage image = bitmap->Image();
        const TRect box = legend.Bounds();
        const QRgb want =
            qRgb(cb::gfx::GetRValue(k.expected), cb::gfx::GetGValue(k.expected), cb::gfx::GetBValue(k.expected));
        int under = 0, hatch = 0;
        for (int y = box.Top + 1; y < box.Bottom - 1; ++y)
            for (int x = box.Left + 1; x < box.Right - 1; ++x) {
                const QRgb p = image.pixel(x, y);
                under += p == want;
                hatch += p == qRgb(0, 0, 255);
            }
        EXPECT_GT(under, 10);
        EXPECT_GT(hatch, 10);
    }
}

}  // namespace

// A series of no chart draws its symbol, as the editors draw it, through the
// chart it is given or one of its own. A handler the symbol calls may free
// that chart, or replace or take its canvas: the symbol is drawn whole on
// the canvas it began with, the series is left without a chart, and a chart
// freed meanwhile goes once the drawing is over.
TEST(LegendSymbol, ASeriesOfNoChartOutlivesWhatItsHandlersFree) {
    struct Case {
        const char* name;
        bool given;  // the caller gives a chart
        std::function<void(TChartSeries*)> act;
    };
    const Case cases[] = {
        {"FreesTheChart", true, [](TChartSeries* s) { delete s->ParentChart(); }},
        {"FreesItsOwnChart", false, [](TChartSeries* s) { delete s->ParentChart(); }},
        {"ReplacesTheCanvas", true,
         [](TChartSeries* s) { s->ParentChart()->ReplaceCanvas(std::make_unique<TPlotCanvas3D>()); }},
        {"TakesTheCanvas", true, [](TChartSeries* s) { s->ParentChart()->TakeCanvas(); }},
        {"TakesItsOwnChartsCanvas", false, [](TChartSeries* s) { s->ParentChart()->TakeCanvas(); }},
        {"LeavesTheChart", true, [](TChartSeries* s) { s->SetParentChart(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* chart = c.given ? new TChart : nullptr;
        const QPointer<TChart> alive(chart);
        TLineSeries series;
        series.SetSeriesColor(clRed);
        series.Pointer().SetVisible(true);
        series.AddValue(1);
        bool once = false;
        series.OnGetPointerStyle = [&](TChartSeries* s, int) {
            if (!once) {
                once = true;
                c.act(s);
            }
            return psRectangle;
        };
        cb::gfx::TBitmap bmp(40, 20);
        DrawSeriesLegendSymbol(series, bmp.Canvas(), {2, 2, 38, 18}, chart);
        bmp.Canvas().ReleasePainter();
        EXPECT_TRUE(once);
        EXPECT_EQ(series.ParentChart(), nullptr);
        const QRgb p = bmp.Image().pixel(20, 10);
        EXPECT_EQ(cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)), clRed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (std::string(c.name) == "FreesTheChart") {
            EXPECT_TRUE(alive.isNull());
        }
        delete alive.data();
    }
}
