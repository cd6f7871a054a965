// Who frees what: the chart frees its series, tools and axes once each,
// whether they were freed before, moved to another chart or replaced.
#include "chart/component/AxisPanel.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardTools.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace cb::chart;

namespace {

std::map<std::string, int> Freed;

struct CountedSeries : TChartSeries {
    std::string Tag;
    explicit CountedSeries(std::string tag = {}) : Tag(std::move(tag)) {}
    ~CountedSeries() override { ++Freed[Tag]; }
};

struct CountedTool : TPlotCustomTool {
    std::string Tag;
    explicit CountedTool(std::string tag) : Tag(std::move(tag)) {}
    ~CountedTool() override { ++Freed[Tag]; }
};

}  // namespace

TEST(Ownership, EveryElementIsFreedExactlyOnce) {
    Freed.clear();
    auto other = std::make_unique<TAxisPanel>();
    {
        TAxisPanel chart;
        auto* kept = chart.CreateSeries<CountedSeries>();
        kept->Tag = "kept";
        auto* gone = chart.CreateSeries<CountedSeries>();
        gone->Tag = "gone";
        auto* moved = chart.CreateSeries<CountedSeries>();
        moved->Tag = "moved";
        auto* replaced = chart.CreateSeries<CountedSeries>();
        replaced->Tag = "replaced";
        auto* stranger = new CountedSeries("stranger");
        chart.SeriesList().PutSeries(chart.SeriesList().IndexOf(replaced), stranger);

        delete gone;  // leaves the chart on the way out
        EXPECT_EQ(Freed["gone"], 1);
        moved->SetParentChart(other.get());
        EXPECT_EQ(chart.NumberOfSeries(), 2);  // kept and stranger

        chart.Tools().AddTool(new CountedTool("tool"));
        delete chart.Tools().AddTool(new CountedTool("early tool"));
        EXPECT_EQ(chart.Tools().Count(), 1);

        const int builtIn = chart.Axes().Count();
        TChartAxis* custom = chart.CustomAxes().Add();
        chart.CustomAxes().Add();
        EXPECT_EQ(chart.Axes().Count(), builtIn + 2);
        EXPECT_EQ(chart.Axes().IndexOf(custom), builtIn);
        chart.CustomAxes().Delete(0);
        EXPECT_EQ(chart.CustomAxes().Count(), 1);
        EXPECT_EQ(chart.Axes().Count(), builtIn + 1);

        new TChartValueList(kept, "Extra");  // held by the series
        EXPECT_EQ(kept->ValueLists().Count(), 3);
    }
    const std::map<std::string, int> once = {{"kept", 1},     {"gone", 1}, {"replaced", 1},
                                             {"stranger", 1}, {"tool", 1}, {"early tool", 1}};
    for (const auto& [tag, n] : once) EXPECT_EQ(Freed[tag], n) << tag;
    EXPECT_EQ(Freed["moved"], 0);  // the other chart holds it now
    EXPECT_EQ(other->NumberOfSeries(), 1);
    other.reset();
    EXPECT_EQ(Freed["moved"], 1);
}

// What refers to a series without owning it (the legend, every standard
// tool bound to a series) reads none once the series is freed, and the
// chart draws on without it.
TEST(Ownership, AFreedSeriesLeavesNoReferenceBehind) {
    TChart chart;
    chart.resize(400, 300);
    auto* kept = chart.CreateSeries<TBarSeries>();
    auto* gone = chart.CreateSeries<TBarSeries>();
    for (int i = 0; i < 3; ++i) kept->AddValue(10 + i, "K" + std::to_string(i));
    for (int i = 0; i < 5; ++i) gone->AddValue(20 + i, "G" + std::to_string(i));
    chart.Legend().SetLegendStyle(lsValues);
    chart.Legend().SetLegendSeries(gone);
    std::vector<std::pair<std::string, TPlotCustomToolSeries*>> tools;
    for (const TToolClass* cls : StandardToolClasses()) {
        std::unique_ptr<TPlotCustomTool> made = cls->Create();
        auto* bound = dynamic_cast<TPlotCustomToolSeries*>(made.get());
        if (!bound) continue;
        chart.Tools().AddTool(made.release());
        bound->SetSeries(gone);
        tools.emplace_back(cls->Name, bound);
    }
    ASSERT_FALSE(tools.empty());
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    EXPECT_EQ(chart.Legend().TotalItems(), 5);

    delete gone;
    EXPECT_EQ(chart.Legend().LegendSeries(), nullptr);
    for (const auto& [name, tool] : tools) EXPECT_EQ(tool->Series(), nullptr) << name;
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    EXPECT_EQ(chart.Legend().TotalItems(), 3);  // the first active series' values again
}
