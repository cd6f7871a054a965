// The chart's series and legend queries asked at the ends of an index: an
// index that names no series or point answers none (or raises where the
// query says so) and leaves the chart as it was; the chart then draws.
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"

#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

const int kBadIndexes[] = {INT_MIN, -2, -1, 3, INT_MAX};

struct ThreeSeriesChart {
    TChart chart;
    TBarSeries* bar;
    TLineSeries* line;
    TPieSeries* pie;
    ThreeSeriesChart() {
        chart.resize(400, 300);
        bar = chart.CreateSeries<TBarSeries>();
        line = chart.CreateSeries<TLineSeries>();
        pie = chart.CreateSeries<TPieSeries>();
        bar->SetTitle("Bars");
        line->SetTitle("Line");
        pie->SetTitle("Pie");
        for (int i = 0; i < 4; ++i) {
            bar->AddValue(i + 1, "b" + std::to_string(i));
            line->AddValue(10 - i, "l" + std::to_string(i));
            pie->AddValue(i + 2, "p" + std::to_string(i));
        }
        pie->SetActive(false);
    }
    std::vector<TChartSeries*> Order() {
        std::vector<TChartSeries*> out;
        for (int i = 0; i < chart.NumberOfSeries(); ++i) out.push_back(chart.SeriesAt(i));
        return out;
    }
};

}  // namespace

TEST(SeriesIndexDoors, ChartQueriesAnswerNoneForAnIndexWithoutSeries) {
    ThreeSeriesChart d;
    const std::vector<TChartSeries*> order = d.Order();
    // The inactive pie is the third listed series, but not the third active one.
    EXPECT_EQ(d.chart.LegendSeriesAt(2, false), d.pie);
    EXPECT_EQ(d.chart.LegendSeriesAt(2, true), nullptr);
    EXPECT_EQ(d.chart.SeriesLegendTitle(1, true), "Line");
    for (int n : kBadIndexes) {
        SCOPED_TRACE(n);
        for (bool activeOnly : {false, true}) {
            EXPECT_EQ(d.chart.LegendSeriesAt(n, activeOnly), nullptr);
            EXPECT_EQ(d.chart.SeriesLegendTitle(n, activeOnly), "");
        }
        EXPECT_THROW(d.chart.SeriesAt(n), ChartException);
        EXPECT_THROW(d.chart.ExchangeSeriesAt(n, 0), ChartException);
        EXPECT_THROW(d.chart.ExchangeSeriesAt(0, n), ChartException);
        EXPECT_EQ(d.Order(), order);
        // The palette wraps any index onto one of its entries.
        for (const std::vector<TColor>& palette :
             {std::vector<TColor>{}, std::vector<TColor>{clRed, clBlue, cb::gfx::clLime}}) {
            d.chart.ColorPalette() = palette;
            const TColor c = d.chart.PaletteColor(n);
            if (!palette.empty()) {
                EXPECT_NE(std::find(palette.begin(), palette.end(), c), palette.end());
            }
        }
        d.chart.ColorPalette().clear();
    }
    auto bitmap = d.chart.DrawToBitmap(clWhite, d.chart.PanelRect());
    EXPECT_EQ(d.Order(), order);
}

// The texts and colours of a point asked for a point that does not exist:
// none, or the value list's error, and the chart draws after.
TEST(SeriesIndexDoors, PointTextsAndColoursOutsideThePoints) {
    ThreeSeriesChart d;
    d.pie->SetActive(true);
    for (TChartSeries* s : d.Order()) {
        SCOPED_TRACE(s->Title());
        for (int i : {INT_MIN, -1, 4, INT_MAX}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(d.chart.LegendTextOfPoint(s, i), "");
            (void)s->ValueIndexOfLegendItem(i);
            (void)s->LegendItemColor(i);
            // A text built from the point's values names the index it lacks.
            EXPECT_THROW(d.chart.MarkTextOfPoint(s, i), ChartException);
            for (TLegendTextStyle style : {ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent, ltsRightPercent,
                                           ltsXValue, ltsValue, ltsPercent, ltsXAndValue, ltsXAndPercent})
                EXPECT_THROW(s->LegendItemText(i, style), ChartException) << int(style);
        }
    }
    for (TLegendStyle style : {lsSeries, lsValues, lsLastValues}) {
        d.chart.Legend().SetLegendStyle(style);
        for (int i : {INT_MIN, -1, 4, INT_MAX}) {
            std::string text = "x";
            d.chart.LegendItemText(d.chart.Legend(), i, text);
            EXPECT_EQ(text, "") << int(style) << " at " << i;
        }
        auto bitmap = d.chart.DrawToBitmap(clWhite, d.chart.PanelRect());
    }
}
