// How a series is drawn around its points: the drawing order by axis
// direction, texts of marks and legend items not covered elsewhere, mark
// sizes under a zoomed 3D view, and the chart's hover pass over every series.
#include "chart/component/Chart.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/bar/BarSeries.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Records each mark the pass hands to the series.
struct MarkSizes : TBarSeries {
    std::vector<TSeriesMarkPosition> positions;
    void DrawPointMark(int i, const std::string& text, TSeriesMarkPosition& p) override {
        positions.push_back(p);
        TBarSeries::DrawPointMark(i, text, p);
    }
};

// Point 0 covers the square 10..20 x 10..20.
struct BoxSeries : TChartSeries {
    int PointAtPixel(int x, int y) override { return x >= 10 && x < 20 && y >= 10 && y < 20 ? 0 : -1; }
};

// Asks for a cross brush in its legend items and records what it paints.
struct CrossedLegend : TBarSeries {
    std::vector<int> painted;
    std::vector<cb::gfx::TBrushStyle> styles;
    void AdjustLegendBrush(int, TColor&, TBrushStyle& style) override { style = cb::gfx::bsCross; }
    void PaintLegendSymbol(int index, const TRect& r) override {
        painted.push_back(index);
        styles.push_back(Brush().Style());
        TBarSeries::PaintLegendSymbol(index, r);
    }
};

}  // namespace

TEST(SeriesDrawing, ALegendItemTakesTheAdjustedBrushForItsSymbolOnlyAndNullPointsDrawNone) {
    TChart chart;
    chart.resize(600, 400);
    chart.SetView3D(false);
    chart.Legend().SetLegendStyle(lsValues);
    auto* s = chart.CreateSeries<CrossedLegend>();
    for (double v : {3, 4, 5}) s->AddValue(v);
    s->SetPointColor(1, clNone);
    const cb::gfx::TBrushStyle before = s->Brush().Style();
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    ASSERT_FALSE(s->painted.empty());
    EXPECT_EQ(std::count(s->painted.begin(), s->painted.end(), 1), 0);  // the null point
    EXPECT_EQ(std::count(s->painted.begin(), s->painted.end(), 2), 1);
    for (cb::gfx::TBrushStyle style : s->styles) EXPECT_EQ(style, cb::gfx::bsCross);
    EXPECT_EQ(s->Brush().Style(), before);  // restored after each item
}

TEST(SeriesDrawing, TheDrawingOrderFollowsTheInvertedAxis) {
    struct Case {
        bool horizontalBars;
        bool bottomInverted, leftInverted;
        bool ascending;
    };
    const Case cases[] = {
        {false, false, false, true}, {false, true, false, false}, {false, false, true, true},
        {true, false, false, true},  {true, false, true, false},  {true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontalBars) + std::to_string(c.bottomInverted) +
                     std::to_string(c.leftInverted));
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(false);
        auto* s = chart.CreateSeries<TBarSeries>();
        if (c.horizontalBars) s->SetOrientation(boHorizontal);
        for (int i = 0; i < 4; ++i) s->AddValue(i + 1);
        chart.BottomAxis().SetInverted(c.bottomInverted);
        chart.LeftAxis().SetInverted(c.leftInverted);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        ASSERT_FALSE(chart.InvertedRotation());
        EXPECT_EQ(s->DrawsAscending(), c.ascending);
        if (!c.horizontalBars) {
            EXPECT_TRUE(s->GroupDrawsForward(0));  // horizontal bars choose their own
        }
        EXPECT_EQ(s->FirstDrawnIndex(), c.ascending ? s->FirstVisible() : s->LastVisible());
    }
}

TEST(SeriesDrawing, LegendStyledMarksAndLegendTexts) {
    TChart chart;
    chart.resize(600, 400);
    auto* s = chart.CreateSeries<TBarSeries>();
    s->AddPoint(2, 1, std::string("a"));
    s->AddPoint(3, 3);
    chart.Legend().SetTextStyle(ltsLeftValue);
    s->Marks().SetStyle(smsLegend);
    EXPECT_EQ(s->BuildMarkText(0), "1 a");  // the column separator becomes a blank
    s->Marks().SetMultiLine(true);
    EXPECT_EQ(s->BuildMarkText(0), "1\x06"
                                   "a");

    struct Case {
        TLegendTextStyle style;
        std::string text;
    };
    const Case cases[] = {
        {ltsXValue, "2"},
        {ltsValue, "1"},
        {ltsPercent, "25 %"},
        {ltsXAndValue, "2\x06"
                       "1"},
        {ltsXAndPercent, "2\x06"
                         "25 %"},
        {ltsRightValue, "a\x06"
                        "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(s->LegendItemText(0, c.style), c.text) << "style " << c.style;
    EXPECT_EQ(s->PercentText(1, false), "75 %");
    EXPECT_EQ(s->PercentText(0, true), "25 %\rof 4");  // marks are MultiLine here
    s->Marks().SetMultiLine(false);
    EXPECT_EQ(s->PercentText(0, true), "25 % of 4");

    // A value list of dates writes the value as a date in the legend.
    s->YValues().SetDateTime(true);
    const std::string date = s->LegendItemText(1, ltsValue);
    EXPECT_NE(date, "3");
    EXPECT_NE(date.find('/') == std::string::npos && date.find('.') == std::string::npos &&
                  date.find('-') == std::string::npos,
              true)
        << date;
}

TEST(SeriesDrawing, AZoomedViewScalesTheMarkFontWhenZoomTextIsOn) {
    auto markHeight = [](int zoom, bool zoomText) {
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(true);
        chart.View3DOptions().SetZoom(zoom);
        chart.View3DOptions().SetZoomText(zoomText);
        auto* s = chart.CreateSeries<MarkSizes>();
        s->Marks().Font().SetSize(20);
        s->AddValue(5);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        return s->positions.empty() ? -1 : s->positions[0].Height;
    };
    const int full = markHeight(100, true);
    ASSERT_GT(full, 0);
    EXPECT_LT(markHeight(50, true), full * 3 / 4);
    EXPECT_EQ(markHeight(50, false), full);
}

// The hover pass asks every active series, from the last to the first, even
// after one of them answered.
TEST(SeriesDrawing, TheHoverPassAsksEverySeries) {
    TChart chart;
    chart.resize(300, 200);
    auto* a = chart.CreateSeries<BoxSeries>();
    auto* b = chart.CreateSeries<BoxSeries>();
    auto* off = chart.CreateSeries<BoxSeries>();
    std::string log;
    for (auto [s, name] : {std::pair{a, 'a'}, std::pair{b, 'b'}, std::pair{off, 'o'}}) {
        s->AddValue(1);
        s->OnMouseEnter = [&log, n = name](TChartSeries*) { log += n; };
        s->OnMouseLeave = [&log, n = std::toupper(name)](TChartSeries*) { log += char(n); };
    }
    off->SetActive(false);
    EXPECT_TRUE(chart.UpdateSeriesHover(15, 15));
    EXPECT_EQ(log, "ba");
    EXPECT_FALSE(chart.UpdateSeriesHover(50, 50));
    EXPECT_EQ(log, "baBA");

    // The mouse over the chart drives the same pass.
    chart.show();
    (void)QTest::qWaitForWindowExposed(&chart);
    QTest::mouseMove(&chart, QPoint(12, 12));
    EXPECT_EQ(log, "baBAba");
    QTest::mouseMove(&chart, QPoint(100, 100));
    EXPECT_EQ(log, "baBAbaBA");
}
