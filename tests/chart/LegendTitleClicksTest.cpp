// Clicks on the legend and the titles of a chart on screen, with the mouse
// as a person uses it.
#include "chart/component/Chart.h"
#include "chart/core/PlotGeometry.h"
#include "chart/series/bar/BarSeries.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/common/CaseNames.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

struct ClickChart {
    TChart chart;
    std::vector<TBarSeries*> series;
    explicit ClickChart(int count = 3, int w = 600, int h = 400) {
        chart.resize(w, h);
        chart.SetView3D(false);
        for (int s = 0; s < count; ++s) {
            auto* b = chart.CreateSeries<TBarSeries>();
            b->SetTitle("Series " + std::to_string(s + 1));
            b->Marks().SetVisible(false);
            for (int i = 0; i < 4; ++i) b->AddValue(10 + i + s);
            series.push_back(b);
        }
        chart.show();
        Shoot();
    }
    QImage Shoot() { return chart.grab().toImage(); }
    // The middle of the text of the item drawn at position p.
    QPoint Item(int p) {
        const TChartLegend& l = chart.Legend();
        return {l.Bounds().Left + l.Bounds().Width() * 2 / 3,
                l.ItemsTop() + 1 + p * l.ItemHeight() + l.ItemHeight() / 2};
    }
    // The check box of the item drawn at position p.
    QPoint Box(int p) {
        const TChartLegend& l = chart.Legend();
        return {l.Bounds().Left + 9, l.ItemsTop() + 1 + p * l.ItemHeight() + l.ItemHeight() / 2};
    }
    static QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
};

struct TitleCase {
    const char* Name;
    TChartTitle& (*Of)(TChart&);
};

void PrintTo(const TitleCase& k, std::ostream* os) {
    *os << k.Name;
}

class TitleClick : public ::testing::TestWithParam<TitleCase> {};

}  // namespace

// Each of the four titles answers a click on its own box, with the button
// and where it was; a click beside every box reaches no title.
TEST_P(TitleClick, ReachesTheTitleUnderTheMouse) {
    ClickChart c;
    c.chart.Title().SetCaption("Sales by region");
    c.chart.SubTitle().SetCaption("Second quarter");
    c.chart.Foot().SetCaption("Source: ledger");
    c.chart.SubFoot().SetCaption("Figures in thousands");
    c.Shoot();
    TChartTitle* clicked = nullptr;
    TPlotMouseButton button = mbLeft;
    int clicks = 0, atX = -1, atY = -1;
    c.chart.OnClickTitle = [&](TCustomChart*, TChartTitle* t, TPlotMouseButton b, unsigned, int x, int y) {
        clicked = t;
        button = b;
        atX = x;
        atY = y;
        ++clicks;
    };
    TChartTitle& title = GetParam().Of(c.chart);
    const QPoint p = ClickChart::Centre(title.Bounds());
    QTest::mouseClick(&c.chart, Qt::RightButton, {}, p);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clicked, &title);
    EXPECT_EQ(button, mbRight);
    EXPECT_EQ(atX, p.x());
    EXPECT_EQ(atY, p.y());
    // Just beside the box, on the same line, nothing of the title.
    QTest::mouseClick(&c.chart, Qt::RightButton, {}, QPoint(title.Bounds().Left - 3, p.y()));
    EXPECT_EQ(clicks, 1);
    // A hidden title takes no clicks where it was (the next title may
    // have moved there).
    title.SetVisible(false);
    c.Shoot();
    clicked = nullptr;
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, p);
    EXPECT_NE(clicked, &title);
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleClick,
                         ::testing::Values(TitleCase{"Title", [](TChart& c) -> TChartTitle& { return c.Title(); }},
                                           TitleCase{"SubTitle",
                                                     [](TChart& c) -> TChartTitle& { return c.SubTitle(); }},
                                           TitleCase{"Foot", [](TChart& c) -> TChartTitle& { return c.Foot(); }},
                                           TitleCase{"SubFoot", [](TChart& c) -> TChartTitle& { return c.SubFoot(); }}),
                         cbtest::PrintedCaseName());

// A title moved by hand is drawn over the plotting area and a click there
// reaches it.
TEST(TitleClicks, CustomPositionedTitleOverThePlot) {
    ClickChart c;
    c.chart.Title().SetCaption("Moved");
    c.chart.Title().SetLeft(200);
    c.chart.Title().SetTop(150);
    c.Shoot();
    ASSERT_TRUE(RectContainsPoint(c.chart.ChartRect(), 205, 155));
    TChartTitle* clicked = nullptr;
    c.chart.OnClickTitle = [&](TCustomChart*, TChartTitle* t, TPlotMouseButton, unsigned, int, int) { clicked = t; };
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, ClickChart::Centre(c.chart.Title().Bounds()));
    EXPECT_EQ(clicked, &c.chart.Title());
}

// A click on a legend item raises OnClickLegend; with check boxes the box
// under the mouse switches its series first, and the event still comes.
TEST(LegendClicks, ItemClickRaisesTheEventAndSwitchesItsSeries) {
    ClickChart c;
    int clicks = 0;
    c.chart.OnClickLegend = [&](TCustomChart*, TPlotMouseButton, unsigned, int, int) { ++clicks; };
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, c.Item(1));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(c.series[1]->Active());

    c.chart.Legend().SetCheckBoxes(true);
    c.Shoot();
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, c.Box(1));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(c.series[1]->Active());
    c.Shoot();
    // Still listed, unticked; a second click brings it back.
    EXPECT_EQ(c.chart.Legend().TotalItems(), 3);
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, c.Box(1));
    EXPECT_TRUE(c.series[1]->Active());
}

// Radio boxes: switching to them leaves the first series on; a click on a
// box leaves only its series on.
TEST(LegendClicks, RadioBoxesLeaveOneSeriesOn) {
    ClickChart c;
    c.chart.Legend().SetCheckBoxes(true);
    c.chart.Legend().SetCheckBoxesStyle(cbsRadio);
    EXPECT_TRUE(c.series[0]->Active());
    EXPECT_FALSE(c.series[1]->Active());
    EXPECT_FALSE(c.series[2]->Active());
    c.Shoot();
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, c.Box(2));
    EXPECT_FALSE(c.series[0]->Active());
    EXPECT_FALSE(c.series[1]->Active());
    EXPECT_TRUE(c.series[2]->Active());
    const QImage shot = c.Shoot();
    if (std::getenv("CB_SAVE_PICTURES")) shot.save("/tmp/legend_radio.png");
}

// Once the legend is no longer drawn (its series all switched off, no check
// boxes), a click where it stood reaches no legend item.
TEST(LegendClicks, LegendNotDrawnTakesNoClicks) {
    ClickChart c;
    const QPoint where = c.Item(0);
    int legendClicks = 0;
    c.chart.OnClickLegend = [&](TCustomChart*, TPlotMouseButton, unsigned, int, int) { ++legendClicks; };
    for (TBarSeries* s : c.series) s->SetActive(false);
    c.Shoot();
    ASSERT_FALSE(c.chart.Legend().IsShown());
    EXPECT_EQ(c.chart.Legend().ItemAtPoint(where.x(), where.y()), -1);
    EXPECT_EQ(c.chart.HitTest(where.x(), where.y(), false).Kind, cpNone);
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, where);
    EXPECT_EQ(legendClicks, 0);
    // Shown again, it takes clicks again.
    c.series[0]->SetActive(true);
    c.series[1]->SetActive(true);
    c.Shoot();
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, c.Item(0));
    EXPECT_EQ(legendClicks, 1);
}

// A legend placed by hand over the plotting area is hit before the series
// under it.
TEST(LegendClicks, CustomPositionedLegendOverTheSeries) {
    ClickChart c;
    const TRect area = c.chart.ChartRect();
    c.chart.Legend().SetLeft(area.Left + 20);
    c.chart.Legend().SetTop(area.Bottom - 80);
    c.Shoot();
    ASSERT_TRUE(RectContainsPoint(area, c.Item(0).x(), c.Item(0).y()));
    int legendClicks = 0, seriesClicks = 0;
    c.chart.OnClickLegend = [&](TCustomChart*, TPlotMouseButton, unsigned, int, int) { ++legendClicks; };
    c.chart.OnClickSeries = [&](TCustomChart*, TChartSeries*, int, TPlotMouseButton, unsigned, int, int) {
        ++seriesClicks;
    };
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, c.Item(0));
    EXPECT_EQ(legendClicks, 1);
    EXPECT_EQ(seriesClicks, 0);
}

// A title whose text was taken away is no longer drawn, and a click where
// it stood reaches no title.
TEST(TitleClicks, TitleWithoutTextTakesNoClicks) {
    ClickChart c;
    c.chart.Title().SetCaption("Sales by region");
    c.Shoot();
    const QPoint where = ClickChart::Centre(c.chart.Title().Bounds());
    int clicks = 0;
    c.chart.OnClickTitle = [&](TCustomChart*, TChartTitle*, TPlotMouseButton, unsigned, int, int) { ++clicks; };
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, where);
    EXPECT_EQ(clicks, 1);
    c.chart.Title().SetCaption("");
    c.Shoot();
    EXPECT_FALSE(c.chart.Title().ContainsPoint(where.x(), where.y()));
    QTest::mouseClick(&c.chart, Qt::LeftButton, {}, where);
    EXPECT_EQ(clicks, 1);
}

// A bottom legend listed last first, with five series in columns they do
// not fill: a click on an item's check box switches the series drawn
// there, and no other.
TEST(LegendClicks, InvertedBottomLegendSwitchesTheSeriesClicked) {
    ClickChart c(5, 360);
    for (int s = 0; s < 5; ++s) c.series[std::size_t(s)]->SetTitle("Series number " + std::to_string(s + 1));
    TChartLegend& l = c.chart.Legend();
    l.SetAlignment(laBottom);
    l.SetInverted(true);
    l.SetCheckBoxes(true);
    std::vector<std::pair<int, QPoint>> drawn;  // series index, its text
    c.chart.OnGetLegendPos = [&](TCustomChart*, int index, int& x, int& y, int&) {
        drawn.push_back({index, QPoint(x + 3, y + l.ItemHeight() / 2)});
    };
    c.Shoot();
    ASSERT_EQ(drawn.size(), 5u);
    ASSERT_GT(l.Rows(), 1);
    ASSERT_NE(l.Columns() * l.Rows(), 5);
    c.chart.OnGetLegendPos = nullptr;
    for (const auto& [index, where] : drawn) {
        SCOPED_TRACE(index);
        QTest::mouseClick(&c.chart, Qt::LeftButton, {}, where);
        for (int s = 0; s < 5; ++s) EXPECT_EQ(c.series[std::size_t(s)]->Active(), s != index) << "series " << s;
        QTest::mouseClick(&c.chart, Qt::LeftButton, {}, where);
        EXPECT_TRUE(c.series[std::size_t(index)]->Active());
    }
}
