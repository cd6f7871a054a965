// The chart's three lists as the editors and the program use them: series
// (every series at once, entries put in place), axes (built-in ones first,
// then custom ones) and tools (each freed once, a tool that leaves takes
// its drawing with it).
#include "ShownLineChart.h"

#include "chart/axis/ChartAxes.h"
#include "chart/component/AxisPanel.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/tools/ColorBandTool.h"
#include "chart/tools/PlotCustomTool.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

std::vector<std::string> Log;

struct NamedSeries : TChartSeries {
    NamedSeries() = default;
    explicit NamedSeries(std::string name) { SetName(std::move(name)); }
    ~NamedSeries() override { Log.push_back("~" + Name()); }
};

struct NamedTool : TPlotCustomTool {
    std::string Tag;
    explicit NamedTool(std::string tag) : Tag(std::move(tag)) {}
    ~NamedTool() override { Log.push_back("~" + Tag); }
};

}  // namespace

TEST(ChartLists, EverySeriesAtOnce) {
    TAxisPanel chart;
    TChartSeriesList& list = chart.SeriesList();
    EXPECT_TRUE(list.EverySeriesActive());  // nothing inactive in an empty list
    list.SetEverySeriesActive(false);       // nothing to switch
    list.EmptyAllSeries();
    std::vector<TChartSeries*> series;
    for (const char* name : {"A", "B", "C"}) {
        auto* s = chart.CreateSeries<TChartSeries>();
        s->SetName(name);
        for (int i = 0; i < 3; ++i) s->AddValue(i);
        s->OnClearValues = [](TChartSeries* cleared) { Log.push_back(cleared->Name()); };
        series.push_back(s);
    }
    series[1]->SetActive(false);
    EXPECT_FALSE(list.EverySeriesActive());
    list.SetEverySeriesActive(true);
    EXPECT_TRUE(list.EverySeriesActive());
    list.SetEverySeriesActive(false);
    for (TChartSeries* s : series) EXPECT_FALSE(s->Active());
    EXPECT_FALSE(list.EverySeriesActive());
    Log.clear();
    list.EmptyAllSeries();
    EXPECT_EQ(Log, (std::vector<std::string>{"A", "B", "C"}));  // in list order
    for (TChartSeries* s : series) EXPECT_EQ(s->PointCount(), 0);
    TSeriesGroup* g = list.NewSeriesGroup("Sales");
    EXPECT_EQ(g->Name, "Sales");
    TSeriesGroup* again = list.NewSeriesGroup("Sales");  // a second group of the same name
    EXPECT_EQ(list.GroupAt(1), again);
    EXPECT_EQ(list.GroupCount(), 2);
}

// A series put in place of another at every index an int can hold: only an
// index inside the list and a series not listed elsewhere are taken; the
// chart then draws and frees each of its series once.
TEST(ChartLists, PutSeriesAtTheEndsOfItsDoors) {
    Log.clear();
    {
        TChart chart;
        chart.resize(300, 200);
        auto* a = chart.CreateSeries<NamedSeries>();
        auto* b = chart.CreateSeries<NamedSeries>();
        a->SetName("A");
        b->SetName("B");
        a->AddValue(1);
        b->AddValue(2);
        TChartSeriesList& list = chart.SeriesList();
        auto* stranger = new NamedSeries("S");
        for (int index : {INT_MIN, -1, 2, INT_MAX}) {
            SCOPED_TRACE(index);
            EXPECT_THROW(list.PutSeries(index, stranger), ChartException);
        }
        EXPECT_THROW(list.PutSeries(0, nullptr), ChartException);  // the list holds series, not holes
        EXPECT_THROW(list.PutSeries(0, b), ChartException);        // B would be listed twice
        EXPECT_EQ(list.Items(), (std::vector<TChartSeries*>{a, b}));
        list.PutSeries(1, b);  // the same series in its own place: nothing changes
        EXPECT_EQ(list.Items(), (std::vector<TChartSeries*>{a, b}));
        list.PutSeries(1, stranger);
        EXPECT_EQ(list.Items(), (std::vector<TChartSeries*>{a, stranger}));
        (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
        list.EmptyAllSeries();
        list.SetEverySeriesActive(false);
        EXPECT_FALSE(list.EverySeriesActive());
    }
    std::map<std::string, int> freed;
    for (const std::string& l : Log) ++freed[l];
    EXPECT_EQ(freed, (std::map<std::string, int>{{"~A", 1}, {"~B", 1}, {"~S", 1}}));
}

TEST(ChartLists, AxesInCreationOrder) {
    TAxisPanel chart;
    TChartAxes& axes = chart.Axes();
    ASSERT_EQ(axes.Count(), 6);
    const std::vector<TChartAxis*> builtIn = {axes.GetBottomAxis(), axes.GetTopAxis(),   axes.GetLeftAxis(),
                                              axes.GetRightAxis(),  axes.GetDepthAxis(), axes.GetDepthTopAxis()};
    const std::vector<TChartAxis*> expected = {&chart.BottomAxis(), &chart.TopAxis(),   &chart.LeftAxis(),
                                               &chart.RightAxis(),  &chart.DepthAxis(), &chart.DepthTopAxis()};
    EXPECT_EQ(builtIn, expected);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(axes.AxisAt(i), expected[std::size_t(i)]) << i;
    TChartAxis* first = chart.CustomAxes().Add();
    TChartAxis* second = chart.CustomAxes().Add();
    EXPECT_EQ(axes.IndexOf(first), 6);
    EXPECT_EQ(axes.AxisAt(7), second);
    EXPECT_EQ(chart.CustomAxes().AxisAt(1), second);
    for (int index : {INT_MIN, -1, 8, INT_MAX}) EXPECT_THROW(axes.AxisAt(index), ChartException) << index;
    for (int index : {INT_MIN, -1, 2, INT_MAX}) EXPECT_THROW(chart.CustomAxes().AxisAt(index), ChartException) << index;
    // The two flags are the chart's own.
    axes.SetAxisVisible(false);
    EXPECT_FALSE(chart.AxisVisible());
    axes.SetAxisBehind(false);
    EXPECT_FALSE(chart.AxisBehind());
    chart.SetAxisBehind(true);
    EXPECT_TRUE(axes.GetAxisBehind());
    EXPECT_FALSE(axes.GetAxisVisible());
    // A custom axis freed leaves the list; the later ones move up.
    chart.CustomAxes().Delete(0);
    EXPECT_EQ(axes.IndexOf(second), 6);
}

TEST(ChartLists, ToolsJoinInOrderAndAreFreedOnceFromTheFront) {
    Log.clear();
    {
        TAxisPanel chart;
        TChartTools& tools = chart.Tools();
        EXPECT_EQ(tools.AddTool(nullptr), nullptr);
        auto* a = new NamedTool("a");
        auto* b = new NamedTool("b");
        EXPECT_EQ(tools.AddTool(a), a);
        b->SetParentChart(&chart);
        EXPECT_EQ(tools.AddTool(a), a);  // already there: stays first
        EXPECT_EQ(tools.Items(), (std::vector<TPlotCustomTool*>{a, b}));
        for (int index : {INT_MIN, -1, 2, INT_MAX}) EXPECT_THROW(tools.ToolAt(index), ChartException) << index;
        // Leaving and joining again puts a tool last.
        a->SetParentChart(nullptr);
        EXPECT_EQ(a->ParentChart(), nullptr);
        tools.AddTool(a);
        EXPECT_EQ(tools.ToolAt(1), a);
        tools.AddTool(new NamedTool("c"));
        tools.Clear();
        EXPECT_EQ(tools.Count(), 0);
        EXPECT_EQ(Log, (std::vector<std::string>{"~b", "~a", "~c"}));
        // A tool added after the clear is the chart's again, freed with it.
        tools.AddTool(new NamedTool("d"));
    }
    EXPECT_EQ(Log.back(), "~d");
    EXPECT_EQ(Log.size(), 4u);
}

// A tool that leaves for no chart takes its drawing with it: the chart it
// left is drawn again at once.
TEST(ChartLists, AToolThatLeavesIsNoLongerDrawn) {
    charttest::ShownLineChart t;
    auto* band = new TColorBandTool;
    band->SetAxis(&t.chart.BottomAxis());
    band->SetStartValue(30);
    band->SetEndValue(50);
    band->SetColor(clRed);
    t.Grab();
    const QPoint middle = t.Value(40, 95);
    EXPECT_EQ(t.At(middle.x(), middle.y()), clRed);
    band->SetParentChart(nullptr);
    EXPECT_EQ(t.chart.Tools().Count(), 0);
    t.Grab();
    EXPECT_NE(t.At(middle.x(), middle.y()), clRed);
    delete band;
}

// A series tool follows its series: set without a repaint, none once the
// series is freed, and then the chart's first axes.
TEST(ChartLists, SeriesToolAxesFollowItsSeries) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    s->SetHorizAxis(aTopAxis);
    s->SetVertAxis(aRightAxis);
    auto* tool = new TPlotCustomToolSeries;
    EXPECT_EQ(tool->HorizontalAxis(), nullptr);  // no chart, no series
    chart.Tools().AddTool(tool);
    EXPECT_EQ(tool->HorizontalAxis(), &chart.BottomAxis());
    EXPECT_EQ(tool->VerticalAxis(), &chart.LeftAxis());
    tool->SetSeries(s);
    tool->SetSeries(s);
    EXPECT_EQ(tool->HorizontalAxis(), &chart.TopAxis());
    EXPECT_EQ(tool->VerticalAxis(), &chart.RightAxis());
    delete s;
    EXPECT_EQ(tool->Series(), nullptr);
    EXPECT_EQ(tool->HorizontalAxis(), &chart.BottomAxis());
    EXPECT_EQ(tool->VerticalAxis(), &chart.LeftAxis());
    EXPECT_EQ(tool->EditorClassName(), "TSeriesToolEditor");
    EXPECT_EQ(TPlotCustomToolAxis().EditorClassName(), "TAxisToolEditor");
}

// An axis tool's stored axis number at the ends of an int: only an index of
// the chart's axes moves the tool; without an axis none is written.
TEST(ChartLists, AxisToolStoredAxisNumber) {
    TAxisPanel chart;
    auto* tool = new TPlotCustomToolAxis;
    chart.Tools().AddTool(tool);
    EXPECT_EQ(tool->WriteAxisID(), -1);
    tool->SetAxis(&chart.LeftAxis());
    EXPECT_EQ(tool->WriteAxisID(), 2);
    for (int id : {INT_MIN, -1, 6, INT_MAX}) {
        tool->ReadAxisID(id);
        EXPECT_EQ(tool->Axis(), &chart.LeftAxis()) << id;
    }
    for (int id = 0; id < 6; ++id) {
        tool->ReadAxisID(id);
        EXPECT_EQ(tool->Axis(), chart.Axes().AxisAt(id));
        EXPECT_EQ(tool->WriteAxisID(), id);
    }
    TAxisPanel other;
    tool->SetAxis(&other.TopAxis());  // follows its axis to the other chart
    EXPECT_EQ(tool->ParentChart(), &other);
    EXPECT_EQ(chart.Tools().Count(), 0);
    EXPECT_EQ(other.Tools().ToolAt(0), tool);
    EXPECT_EQ(tool->WriteAxisID(), 1);
}
