// The legend: what it lists, its layout, the item under a point, check
// boxes and paging.
#include "chart/component/Chart.h"
#include "chart/component/PieOtherLegend.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "tests/common/DeferredDeletes.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include "tests/common/CaseNames.h"

#include <map>
#include <memory>
#include <vector>

using namespace cb::chart;

namespace {

// Builds a flat chart of the given size holding count bar series, each with points values labelled
// P0, P1 and so on; series s gets 10 + i + s at point i, so series index 1 has 11, 12, 13, 14 with
// the defaults.
struct LegendChart {
    TChart chart;
    std::vector<TBarSeries*> series;
    explicit LegendChart(int count = 3, int points = 4, int w = 600, int h = 400) {
        chart.resize(w, h);
        chart.SetView3D(false);
        for (int s = 0; s < count; ++s) {
            auto* b = chart.CreateSeries<TBarSeries>();
            b->SetTitle("Series " + std::to_string(s + 1));
            b->Marks().SetVisible(false);
            for (int i = 0; i < points; ++i) b->AddValue(10 + i + s, "P" + std::to_string(i));
            series.push_back(b);
        }
    }
    TChartLegend& Legend() { return chart.Legend(); }
    // Draws the whole panel to a bitmap; the legend's bounds, rows, columns and item texts are
    // read only after a draw has laid them out.
    void Draw() { chart.DrawToBitmap(clWhite, chart.PanelRect()); }
    // Centre of the item drawn at position p (row-major).
    TPoint ItemCentre(int p) {
        TChartLegend& l = Legend();
        const TRect& b = l.Bounds();
        // Treats a reported zero columns as one, so the divisions below never divide by zero.
        const int cols = std::max(1, l.Columns());
        const int row = p / cols, col = p % cols;
        const int colWidth = b.Width() / cols;
        return {b.Left + 1 + col * colWidth + colWidth / 2,
                l.ItemsTop() + 1 + row * l.ItemHeight() + l.ItemHeight() / 2};
    }
};

}  // namespace

// With more than one series the automatic style lists series; with a single series it lists that
// series' points, one item per point.
TEST(ChartLegend, AutoStyleListsSeriesOrPoints) {
    LegendChart two(2, 5);
    two.Draw();
    EXPECT_EQ(two.Legend().EffectiveStyle(), lsSeries);
    EXPECT_EQ(two.Legend().TotalItems(), 2);
    EXPECT_EQ(two.Legend().ItemTexts()[1].Column[0], "Series 2");

    LegendChart one(1, 5);
    one.Draw();
    EXPECT_EQ(one.Legend().EffectiveStyle(), lsValues);
    EXPECT_EQ(one.Legend().TotalItems(), 5);

    // Visible, but no active series and no check boxes: not shown.
    LegendChart none(1, 5);
    none.series[0]->SetActive(false);
    EXPECT_FALSE(none.Legend().IsShown());
    none.Legend().SetCheckBoxes(true);
    EXPECT_TRUE(none.Legend().IsShown());
}

TEST(ChartLegend, TextColumnsAlignByTextStyle) {
    LegendChart c(1, 3);
    c.Legend().SetTextStyle(ltsLeftValue);
    c.Draw();
    // Column 0 the value, column 1 the label.
    ASSERT_EQ(c.Legend().ItemTexts().size(), 3u);
    EXPECT_EQ(c.Legend().ItemTexts()[0].Column[1], "P0");
    EXPECT_GT(c.Legend().ColumnWidth(0), 0);
    EXPECT_GT(c.Legend().ColumnWidth(1), 0);
}

TEST(ChartLegend, VerticalLayoutTakesItsWidthFromTheRight) {
    LegendChart c(3, 4);
    // Records the chart rectangle with the legend hidden, so the width the legend takes can be
    // compared after it is shown again.
    const TRect before = [&] {
        c.Legend().SetVisible(false);
        c.Draw();
        return c.chart.ChartRect();
    }();
    c.Legend().SetVisible(true);
    c.Draw();
    const TRect& box = c.Legend().Bounds();
    EXPECT_EQ(c.Legend().Rows(), 3);
    EXPECT_EQ(c.Legend().Columns(), 1);
    EXPECT_LT(c.chart.ChartRect().Right, box.Left);
    EXPECT_LT(c.chart.ChartRect().Right, before.Right);
    // Top at TopPos percent of the panel height.
    EXPECT_EQ(box.Top, c.chart.ChartBounds().Top + Round(10 * c.chart.ChartBounds().Height() / 100.0));
    // Three rows of items plus two pixels, the same one-pixel offset above the rows that
    // ItemCentre adds.
    EXPECT_EQ(box.Height(), 3 * c.Legend().ItemHeight() + 2);
}

TEST(ChartLegend, HorizontalLayoutWrapsIntoColumnsAndRows) {
    // Twelve series at the bottom: as many columns as fit, then rows, at
    // most MaxNumRows.
    LegendChart c(12, 2, 500, 400);
    TChartLegend& l = c.Legend();
    l.SetAlignment(laBottom);
    l.SetMaxNumRows(100);
    c.Draw();
    ASSERT_GT(l.Columns(), 1);
    // Rows are the item count divided by the columns, rounded up; with 5 columns, 12 items take 3
    // rows.
    EXPECT_EQ(l.Rows(), (12 + l.Columns() - 1) / l.Columns());
    EXPECT_GT(l.Bounds().Top, c.chart.ChartRect().Bottom);
    l.SetMaxNumRows(1);
    c.Draw();
    EXPECT_EQ(l.Rows(), 1);
    // Held to one row, only the first row's items are shown, so with 5 columns the last shown
    // value is index 4.
    EXPECT_EQ(l.LastValue(), l.Columns() - 1);
}

struct HitCase {
    TLegendAlignment Alignment;
    bool Inverted;
    int Position;  // drawn position probed
    int Expected;  // item index
};

// Prints a case for the test's name and failure output; it indexes the names by the alignment's
// value, so it relies on left, right, top and bottom counting from 0 in that order.
void PrintTo(const HitCase& k, std::ostream* os) {
    const char* names[] = {"left", "right", "top", "bottom"};
    *os << names[k.Alignment] << (k.Inverted ? " inverted" : "") << " at " << k.Position;
}

class LegendHit : public ::testing::TestWithParam<HitCase> {};

// Six series give six items; with Inverted the item drawn first is the last one, so position 0
// holds item 5.
TEST_P(LegendHit, ItemAtPoint) {
    const HitCase& k = GetParam();
    LegendChart c(6, 2, 700, 400);
    c.Legend().SetAlignment(k.Alignment);
    c.Legend().SetInverted(k.Inverted);
    c.Draw();
    const TPoint p = c.ItemCentre(k.Position);
    EXPECT_EQ(c.Legend().ItemAtPoint(p.X, p.Y), k.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LegendHit,
                         ::testing::Values(HitCase{laRight, false, 0, 0}, HitCase{laRight, false, 5, 5},
                                           HitCase{laRight, true, 0, 5}, HitCase{laLeft, false, 2, 2},
                                           HitCase{laBottom, false, 0, 0}, HitCase{laBottom, false, 4, 4},
                                           HitCase{laBottom, true, 0, 5}, HitCase{laTop, false, 3, 3}),
                         cbtest::PrintedCaseName());

TEST(ChartLegend, PointsOutsideHitNothing) {
    LegendChart c(3, 2);
    c.Draw();
    const TRect& b = c.Legend().Bounds();
    // One pixel left of the legend's box hits no item.
    EXPECT_EQ(c.Legend().ItemAtPoint(b.Left - 1, b.Top + 5), -1);
    // Inside the box (made taller by the chart's hook) but below the last
    // row.
    c.chart.OnGetLegendRect = [](TCustomChart*, TRect& r) { r.Bottom += 40; };
    c.Draw();
    EXPECT_EQ(c.Legend().ItemAtPoint(b.Left + 5, c.Legend().Bounds().Bottom - 5), -1);
    EXPECT_EQ(c.Legend().ItemAtPoint(b.Left + 5, c.Legend().Bounds().Bottom + 1), -1);
}

TEST(ChartLegend, CheckBoxesSwitchSeries) {
    LegendChart c(3, 2);
    TChartLegend& l = c.Legend();
    // Series 1 is switched off before check boxes are turned on, so the legend must still list it.
    c.series[1]->SetActive(false);
    l.SetCheckBoxes(true);
    c.Draw();
    // The inactive series is listed (unticked) and a click activates it.
    EXPECT_EQ(l.TotalItems(), 3);
    const TPoint p = c.ItemCentre(1);
    // A click on a check box reports true and flips that series, so two clicks on the same item
    // turn it on and then off again.
    EXPECT_TRUE(l.ClickCheckBox(p.X, p.Y));
    EXPECT_TRUE(c.series[1]->Active());
    EXPECT_TRUE(l.ClickCheckBox(p.X, p.Y));
    EXPECT_FALSE(c.series[1]->Active());
    // Radio style: the click activates only that series.
    l.SetCheckBoxesStyle(cbsRadio);
    c.Draw();
    const TPoint q = c.ItemCentre(2);
    EXPECT_TRUE(l.ClickCheckBox(q.X, q.Y));
    EXPECT_FALSE(c.series[0]->Active());
    EXPECT_FALSE(c.series[1]->Active());
    EXPECT_TRUE(c.series[2]->Active());
}

// Switching to radio style with all three series active keeps only the first one on.
TEST(ChartLegend, RadioStyleLeavesTheFirstActive) {
    LegendChart c(3, 2);
    c.Legend().SetCheckBoxes(true);
    c.Legend().SetCheckBoxesStyle(cbsRadio);
    EXPECT_TRUE(c.series[0]->Active());
    EXPECT_FALSE(c.series[1]->Active());
    EXPECT_FALSE(c.series[2]->Active());
}

TEST(ChartLegend, RadioClickWithSeriesHiddenFromTheLegend) {
    // Two of four series are not in the legend: the click walks the chart's
    // series count but only reaches the legend's own series.
    LegendChart c(4, 2);
    c.series[0]->SetShowInLegend(false);
    c.series[2]->SetShowInLegend(false);
    c.Legend().SetCheckBoxes(true);
    c.Legend().SetCheckBoxesStyle(cbsRadio);
    c.Draw();
    ASSERT_EQ(c.Legend().TotalItems(), 2);
    // With series 0 and 2 left out, the legend's second item is series 3; a radio click turns it
    // on and turns off series 1 as well.
    const TPoint p = c.ItemCentre(1);
    EXPECT_TRUE(c.Legend().ClickCheckBox(p.X, p.Y));
    EXPECT_FALSE(c.series[1]->Active());
    EXPECT_TRUE(c.series[3]->Active());
}

// Forty points at ten per page: page 3 starts at point (3 - 1) * 10 = 20, so the legend lists P20
// to P29.
TEST(ChartLegend, ValuesLegendFollowsThePage) {
    LegendChart c(1, 40);
    c.chart.SetMaxPointsPerPage(10);
    c.chart.SetPage(3);
    c.Draw();
    EXPECT_EQ(c.Legend().FirstValue(), 20);
    EXPECT_EQ(c.Legend().TotalItems(), 10);
    ASSERT_FALSE(c.Legend().ItemTexts().empty());
    EXPECT_NE(c.Legend().ItemTexts()[0].Column[1].find("P20"), std::string::npos);
}

TEST(ChartLegend, NegativeFirstValueIsRefused) {
    LegendChart c(1, 3);
    c.Legend().SetFirstValue(1);
    // A refused value leaves the earlier first value of 1 in place.
    EXPECT_THROW(c.Legend().SetFirstValue(-1), LegendException);
    EXPECT_EQ(c.Legend().FirstValue(), 1);
    try {
        c.Legend().SetFirstValue(-1);
    } catch (const LegendException& e) {
        EXPECT_STREQ(e.what(), "First Legend Value must be > 0");
    }
}

TEST(ChartLegend, EmptyLegendLeavesTheChartRectangle) {
    // A values legend over a series with no points lists nothing and takes no width from the
    // chart's rectangle.
    LegendChart c(1, 0);
    c.Legend().SetLegendStyle(lsValues);
    c.Draw();
    const TRect withLegend = c.chart.ChartRect();
    c.Legend().SetVisible(false);
    c.Draw();
    EXPECT_EQ(c.chart.ChartRect().Right, withLegend.Right);
}

TEST(ChartLegend, SeriesSymbolDrawnAnywhere) {
    // A series without a chart draws its symbol on a plain canvas through
    // a temporary chart, and is left without a chart afterwards.
    TBarSeries series;
    series.SetSeriesColor(clRed);
    cb::gfx::TBitmap bmp(40, 20);
    DrawSeriesLegendSymbol(series, bmp.Canvas(), {2, 2, 38, 18}, nullptr);
    bmp.Canvas().ReleasePainter();
    // Samples the centre of the symbol rectangle, which the bar symbol fills with the series
    // colour.
    const QRgb c = bmp.Image().pixel(20, 10);
    EXPECT_EQ(cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c)), clRed);
    EXPECT_EQ(series.ParentChart(), nullptr);
}

// A pie's other-slice legend writes its items in its own text style, the
// chart's legend in the chart's.
TEST(ChartLegend, OtherSliceLegendWritesInItsOwnTextStyle) {
    TChart chart;
    chart.resize(500, 400);
    chart.Legend().SetTextStyle(ltsLeftValue);
    auto* pie = chart.CreateSeries<TPieSeries>();
    for (double v : {50.0, 40.0, 6.0, 3.0, 1.0}) pie->AddValue(v);
    // The values total 100, so a limit of 5 percent groups 3 and 1 into the other slice; the
    // chart's legend then lists 50, 40, 6 and the other slice, four items in all.
    pie->OtherSlice().SetStyle(poBelowPercent);
    pie->OtherSlice().SetValue(5);
    TChartLegend& other = OtherSliceLegend(*pie);
    other.SetTextStyle(ltsPercent);
    other.Show();
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    ASSERT_EQ(other.ItemTexts().size(), 2u);
    // The other-slice legend's two items are the grouped slices, each written as a percentage
    // ending in '%'.
    for (const TLegendItemText& t : other.ItemTexts()) EXPECT_EQ(t.Column[0].back(), '%') << t.Column[0];
    ASSERT_EQ(chart.Legend().ItemTexts().size(), 4u);
    EXPECT_EQ(chart.Legend().ItemTexts()[0].Column[0], "50");
}

#include "chart/series/SeriesChart.h"

#include <QPointer>

#include <functional>
#include <utility>

namespace {

// Frees something once, when a series is switched on or off.
struct FreeOnActiveChange : TPlotEventListener {
    std::function<void()> free;
    void HandleEvent(TPlotEvent& e) override {
        auto* s = dynamic_cast<TPlotSeriesEvent*>(&e);
        // std::exchange empties free before calling it, so a second change event fired during or
        // after the free calls nothing, and the test can see from an empty free that the listener
        // was reached.
        if (s && s->Code == seChangeActive && free) std::exchange(free, nullptr)();
    }
};

// The chart's listeners hear every series a check box switches: one that
// frees a series the switch has still to reach, or the whole chart, ends
// nothing but what went; the series clicked is the one switched on.
TEST(ChartLegend, CheckBoxSwitchesOutliveWhatTheListenersFree) {
    enum TVictim {
        vLaterSeries,
        vChart
    };
    enum TSwitch {
        swRadioClick,
        swCheckClick,
        swRadioStyle
    };
    struct Case {
        const char* name;
        TVictim victim;
        TSwitch how;
    };
    const Case cases[] = {
        {"radio click frees a later series", vLaterSeries, swRadioClick},
        {"radio click frees the chart", vChart, swRadioClick},
        {"check click frees the chart", vChart, swCheckClick},
        {"radio style frees a later series", vLaterSeries, swRadioStyle},
        {"radio style frees the chart", vChart, swRadioStyle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The QPointer becomes null when the chart is freed, which tells the later steps whether
        // the chart is still there.
        QPointer<TChart> chart = new TChart();
        chart->resize(600, 400);
        chart->SetView3D(false);
        std::vector<TBarSeries*> series;
        for (int s = 0; s < 3; ++s) {
            auto* b = chart->CreateSeries<TBarSeries>();
            b->SetTitle("Series " + std::to_string(s + 1));
            for (int i = 0; i < 3; ++i) b->AddValue(10 + i + s);
            series.push_back(b);
        }
        TChartLegend& legend = chart->Legend();
        legend.SetCheckBoxes(true);
        // For the radio-click cases radio style is set before the listener is added; in the
        // radio-style cases setting that style is itself the switch under test.
        if (c.how == swRadioClick) legend.SetCheckBoxesStyle(cbsRadio);
        chart->DrawToBitmap(clWhite, chart->PanelRect());
        FreeOnActiveChange listener;
        listener.free = [&] {
            if (c.victim == vChart)
                delete chart.data();
            else
                delete series[c.how == swRadioStyle ? 2 : 1];
        };
        chart->Listeners().Add(&listener);
        if (c.how == swRadioStyle) {
            legend.SetCheckBoxesStyle(cbsRadio);
        } else {
            const TRect& b = legend.Bounds();
            // The y position repeats ItemCentre's arithmetic; x is the middle of the legend's box.
            const int item = c.how == swRadioClick ? 2 : 1;
            const int y = legend.ItemsTop() + 1 + item * legend.ItemHeight() + legend.ItemHeight() / 2;
            EXPECT_TRUE(legend.ClickCheckBox((b.Left + b.Right) / 2, y));
        }
        EXPECT_TRUE(listener.free == nullptr) << "the listener was not reached";
        if (c.victim == vChart) {
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(chart));
            // If the chart went, data() is null and this delete does nothing; it frees the chart
            // only if it survived.
            delete chart.data();
            continue;
        }
        chart->Listeners().Remove(&listener);
        // One of the three series was freed by the listener, so two remain.
        ASSERT_EQ(chart->NumberOfSeries(), 2);
        if (c.how == swRadioClick) {
            EXPECT_FALSE(series[0]->Active());
            EXPECT_TRUE(series[2]->Active());
        } else {
            EXPECT_TRUE(series[0]->Active());
            EXPECT_FALSE(series[1]->Active());
        }
        chart->DrawToBitmap(clWhite, chart->PanelRect());
        delete chart.data();
    }
}

}  // namespace

// Every item is hit where it is drawn, also when Inverted lists a grid of
// columns that its items do not fill (five items in two or three columns)
// and when the legend starts further down its list.
TEST(ChartLegend, EveryItemIsHitWhereItIsDrawn) {
    struct Case {
        TLegendAlignment alignment;
        int width;
        bool inverted;
        int firstValue;
    };
    std::vector<Case> cases;
    // Top and bottom at three widths, each with and without Inverted, starting at 0 or 1: 24
    // cases, plus 2 on the right.
    for (TLegendAlignment a : {laBottom, laTop})
        for (int w : {300, 360, 600})
            for (bool inverted : {false, true})
                for (int first : {0, 1}) cases.push_back({a, w, inverted, first});
    for (bool inverted : {false, true}) cases.push_back({laRight, 600, inverted, 1});
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << k.alignment << " width " << k.width << " inverted "
                                        << k.inverted << " first " << k.firstValue);
        // One more series for each skipped first value keeps five items shown; the width changes
        // how many columns those five fill.
        LegendChart c(5 + k.firstValue, 1, k.width);  // five items shown
        // Long titles make each item wider, so fewer columns fit at the narrower widths.
        for (int s = 0; s < 5 + k.firstValue; ++s)
            c.series[std::size_t(s)]->SetTitle("Series number " + std::to_string(s));
        TChartLegend& l = c.Legend();
        l.SetAlignment(k.alignment);
        l.SetInverted(k.inverted);
        l.SetFirstValue(k.firstValue);
        std::map<int, TPoint> drawnAt;
        // Records where the chart places each item it draws, keyed by item index.
        c.chart.OnGetLegendPos = [&](TCustomChart*, int index, int& x, int& y, int&) { drawnAt[index] = {x, y}; };
        c.Draw();
        ASSERT_EQ(drawnAt.size(), 5u);
        // Probes three pixels right of each item's drawn position and half an item height down,
        // which must hit that same item.
        for (const auto& [index, p] : drawnAt) EXPECT_EQ(l.ItemAtPoint(p.X + 3, p.Y + l.ItemHeight() / 2), index);
    }
}
