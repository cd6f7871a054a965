// When a paint draws a series: its drawing events fire only for a series
// with points in view, and series sharing one depth slot in 3D are drawn
// point by point together.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/series/line/LineSeries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace cb::chart;

namespace {

std::vector<std::pair<std::string, int>> gDrawn;

class TRecordedLine : public TLineSeries {
public:
    void DrawPoint(int index) override {
        gDrawn.emplace_back(Name(), index);
        TLineSeries::DrawPoint(index);
    }
};

TEST(SeriesDrawEvents, FireOnlyForASeriesWithPointsInView) {
    struct Case {
        double low, high;
        int events;
    };
    for (const Case c : {Case{100, 200, 0}, Case{-10, 10, 1}}) {
        SCOPED_TRACE(c.low);
        TChart chart;
        chart.resize(300, 200);
        chart.SetView3D(false);
        auto* s = chart.CreateSeries<TLineSeries>();
        for (int i = 0; i < 5; ++i) s->AddValue(i);
        chart.BottomAxis().SetManualRange(c.low, c.high);
        int before = 0, after = 0;
        s->BeforeDrawValues = [&](TChartSeries*) { ++before; };
        s->AfterDrawValues = [&](TChartSeries*) { ++after; };
        (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
        EXPECT_EQ(before, c.events);
        EXPECT_EQ(after, c.events);
    }
}

TEST(SeriesDrawEvents, SeriesOfOneDepthSlotAreDrawnPointByPoint) {
    TChart chart;
    chart.resize(300, 200);
    chart.SetView3D(true);
    auto* a = new TRecordedLine();
    auto* b = new TRecordedLine();
    a->SetName("A");
    b->SetName("B");
    chart.AdoptSeries(a);
    chart.AdoptSeries(b);
    for (auto* s : {a, b}) {
        s->SetZOrder(0);
        for (int i = 0; i < 3; ++i) s->AddValue(i + 1);
    }
    gDrawn.clear();
    (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
    const std::vector<std::pair<std::string, int>> expected = {{"A", 0}, {"B", 0}, {"A", 1},
                                                               {"B", 1}, {"A", 2}, {"B", 2}};
    EXPECT_EQ(gDrawn, expected);
    // Apart (2D), each series draws its own points in turn.
    chart.SetView3D(false);
    gDrawn.clear();
    (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
    const std::vector<std::pair<std::string, int>> apart = {{"A", 0}, {"A", 1}, {"A", 2}, {"B", 0}, {"B", 1}, {"B", 2}};
    EXPECT_EQ(gDrawn, apart);
}

// The members of a depth slot come into view at different indexes (their X
// values differ): each still draws every point of its own in view, and only
// those, as it would alone.
TEST(SeriesDrawEvents, EveryMemberOfADepthSlotDrawsItsPointsInView) {
    TChart chart;
    chart.resize(400, 300);
    chart.SetView3D(true);
    auto* a = new TRecordedLine();
    auto* b = new TRecordedLine();
    a->SetName("A");
    b->SetName("B");
    chart.AdoptSeries(a);
    chart.AdoptSeries(b);
    for (int i = 0; i < 10; ++i) {
        a->AddPoint(i, 5);
        b->AddPoint(i - 5, 5);
    }
    for (auto* s : {a, b}) s->SetZOrder(0);
    chart.BottomAxis().SetManualRange(2, 6);
    gDrawn.clear();
    (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
    for (auto* s : {a, b}) {
        SCOPED_TRACE(s->Name());
        ASSERT_GE(s->FirstVisible(), 0);
        std::vector<int> drawn, inView;
        for (const auto& [name, index] : gDrawn)
            if (name == s->Name()) drawn.push_back(index);
        for (int i = s->FirstVisible(); i <= s->LastVisible(); ++i) inView.push_back(i);
        EXPECT_EQ(drawn, inView);
    }
}

}  // namespace
