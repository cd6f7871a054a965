// The draw cost model: what it counts of each element a chart draws many
// of, and the charts of the issue's tries, refused or not as they draw.
#include "chart/component/DrawCost.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/tools/DrawLineTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace cb::chart;

namespace {

std::unique_ptr<TChart> NewChart() {
    auto chart = std::make_unique<TChart>();
    chart->resize(600, 400);
    return chart;
}

TPointSeries* Points(TChart& chart, int n) {
    auto* s = chart.CreateSeries<TPointSeries>();
    s->SetName("Dots");
    for (int i = 0; i < n; ++i) s->AddValue(100 + i % 17);
    return s;
}

// Each kind of element a chart draws many of, set up at a count that
// takes too long to draw, is refused naming it; at a small count the same
// chart is taken.
TEST(DrawCost, EveryElementThatMultipliesIsCounted) {
    struct Case {
        const char* element;  // what the refusal names
        std::function<void(TChart&, int)> make;
        int many, few;
    } cases[] = {
        {"series Dots: Pointer: ",
         [](TChart& c, int n) {
             TPointSeries* s = Points(c, n);
             s->Pointer().SetHorizSize(1000);
             s->Pointer().SetVertSize(1000);
             s->Pointer().SetTransparency(50);
         },
         1000, 10},
        {"series Dots: Marks: ",
         [](TChart& c, int n) {
             TPointSeries* s = Points(c, n);
             s->Marks().SetVisible(true);
             s->Marks().Font().SetHeight(-200);
             s->Marks().Gradient().SetVisible(true);
         },
         4000, 10},
        {"series Dots: Marks.Callout: ",
         [](TChart& c, int n) {
             TPointSeries* s = Points(c, n);
             s->Marks().SetVisible(true);
             s->Marks().SetTransparent(true);
             s->Marks().Callout().SetVisible(true);
             s->Marks().Callout().SetHorizSize(1000);
             s->Marks().Callout().SetVertSize(1000);
             s->Marks().Callout().SetTransparency(10);
         },
         1000, 10},
        {"series Bars: bars: ",
         [](TChart& c, int n) {
             auto* b = c.CreateSeries<TBarSeries>();
             b->SetName("Bars");
             b->SetCustomBarSize(2000);
             b->SetTransparency(30);
             for (int i = 0; i < n; ++i) b->AddValue(i);
         },
         1000, 10},
        {"LeftAxis: labels: ",
         [](TChart& c, int n) {
             Points(c, 1);
             for (int i = 0; i < n; ++i) {
                 TAxisItem* item = c.LeftAxis().Items().AddLabel(i, "label");
                 item->SetTransparent(false);
                 item->SetTransparency(40);
                 item->Font().SetHeight(-400);
             }
         },
         4000, 3},
        {"BottomAxis: labels: ",
         [](TChart& c, int n) {
             TPointSeries* s = Points(c, 0);
             for (int i = 0; i < n; ++i) s->AddValue(i, "point " + std::to_string(i));
             c.BottomAxis().SetLabelsSeparation(0);
             c.BottomAxis().LabelsFont().SetHeight(-300);
         },
         20000, 10},
        {"Title: lines",
         [](TChart& c, int n) { c.Title().SetText(std::vector<std::string>(std::size_t(n), "a title line")); }, 100000,
         10},
        {"tool Lines: lines",
         [](TChart& c, int n) {
             auto tool = std::make_unique<TDrawLineTool>();
             tool->SetName("Lines");
             tool->Pen().SetWidth(100);
             for (int i = 0; i < n; ++i) tool->Lines().Add(0, 0, 1, 1);
             c.Tools().AddTool(tool.release());
         },
         100000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        auto many = NewChart(), few = NewChart();
        c.make(*many, c.many);
        c.make(*few, c.few);
        const std::string why = DrawCostRefusal(*many);
        EXPECT_EQ(why.rfind(c.element, 0), 0u) << why;
        EXPECT_NE(why.find(" to draw at 600 x 400 (the whole chart "), std::string::npos) << why;
        EXPECT_EQ(DrawCostRefusal(*few), "");
        EXPECT_GT(ChartDrawCost(*many).Total(), 100 * ChartDrawCost(*few).Total() / c.few);
    }
}

// A legend counts the items that fit, not every point; marks count every
// DrawEvery-th point.
TEST(DrawCost, OnlyWhatIsDrawnIsCounted) {
    auto chart = NewChart();
    TPointSeries* s = Points(*chart, 100000);
    s->SetColorEachPoint(true);
    chart->Legend().SetLegendStyle(lsValues);
    s->Marks().SetVisible(true);
    s->Marks().SetDrawEvery(1000);
    const TDrawCost cost = ChartDrawCost(*chart);
    for (const TDrawCostItem& i : cost.Items) {
        if (i.Element == "Legend: items") {
            EXPECT_LT(i.Count, 100);
        }
        if (i.Element == "series Dots: Marks") {
            EXPECT_EQ(i.Count, 100);
        }
    }
}

// The tries of the issue: marks of 1,000-pixel text seen through on 2,000
// and on 500 points take seconds and are refused (each blends the whole
// chart); 24,066 pointers of 9 x 9 seen through and 2,000 of 61 x 61 draw
// in a moment and are taken. So are 400 marks of nine 1,000-pixel glyphs
// in a plain box (they draw in some 20 ms): the chart shows two or three
// glyphs of each, the others are cut away.
TEST(DrawCost, TheIssuesCharts) {
    auto marks = [](int points, int transparency, double value) {
        auto chart = NewChart();
        TPointSeries* s = Points(*chart, 0);
        for (int i = 0; i < points; ++i) s->AddValue(value + i % 17);
        s->Marks().SetVisible(true);
        s->Marks().Font().SetHeight(-1000);
        s->Marks().SetTransparency(transparency);
        return DrawCostRefusal(*chart);
    };
    for (int points : {2000, 500})
        EXPECT_EQ(marks(points, 50, 100).rfind("series Dots: Marks: " + std::to_string(points) + " marks of ", 0), 0u);
    EXPECT_EQ(marks(400, 0, 1234.5678), "");
    auto pointers = [](int points, int half) {
        auto chart = NewChart();
        chart->SetView3D(false);
        TPointSeries* s = Points(*chart, points);
        s->Pointer().SetHorizSize(half);
        s->Pointer().SetVertSize(half);
        s->Pointer().SetTransparency(50);
        return DrawCostRefusal(*chart);
    };
    EXPECT_EQ(pointers(24066, 4), "");
    EXPECT_EQ(pointers(2000, 30), "");
}

}  // namespace
