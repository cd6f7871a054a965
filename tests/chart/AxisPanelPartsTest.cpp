// The axis panel's parts beside its pipeline: the offsets it gives each
// axis' ends, the colours it hands out from its palette, and the stage its
// tools hear when the mouse leaves.
#include "chart/component/AxisPanel.h"
#include "chart/component/Chart.h"
#include "chart/series/line/LineSeries.h"
#include "tests/common/DeferredDeletes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace cb::chart;

namespace {

// MinimumOffset keeps its pixels beside the minimum and MaximumOffset
// beside the maximum, on either side an inverted axis puts them.
TEST(AxisPanelParts, OffsetsAtTheirEnds) {
    for (bool inverted : {false, true})
        for (bool vertical : {true, false}) {
            TAxisPanel chart;
            chart.resize(400, 300);
            chart.SetView3D(false);
            chart.CreateSeries<TChartSeries>()->AddValue(50);
            TChartAxis& a = vertical ? chart.LeftAxis() : chart.BottomAxis();
            a.SetManualRange(0, 100);
            a.SetMinimumOffset(20);
            a.SetMaximumOffset(10);
            a.SetInverted(inverted);
            chart.DrawToBitmap(clWhite, chart.PanelRect());
            // Where the low and the high end of the range lie along the axis.
            const bool lowAtStart = vertical == inverted;
            const int low = lowAtStart ? a.StartPixel() + 20 : a.EndPixel() - 20;
            const int high = lowAtStart ? a.EndPixel() - 10 : a.StartPixel() + 10;
            EXPECT_EQ(a.PixelOfValue(0), low) << inverted << vertical;
            EXPECT_EQ(a.PixelOfValue(100), high) << inverted << vertical;
        }
}

// The published axes are assigned into the chart's own: each keeps its
// object and takes the given axis' settings, and the custom axes become
// copies of the given ones, axes of this chart; handed its own, a chart
// keeps what it has.
TEST(AxisPanelParts, AxesAreAssignedIntoTheChartsOwn) {
    struct Row {
        const char* name;
        std::function<TChartAxis&(TChart&)> axis;
        std::function<void(TChart& to, TChart& from)> set;
    };
    const Row rows[] = {
        {"BottomAxis", [](TChart& c) -> TChartAxis& { return c.BottomAxis(); },
         [](TChart& t, TChart& f) { t.SetBottomAxis(f.BottomAxis()); }},
        {"LeftAxis", [](TChart& c) -> TChartAxis& { return c.LeftAxis(); },
         [](TChart& t, TChart& f) { t.SetLeftAxis(f.LeftAxis()); }},
        {"RightAxis", [](TChart& c) -> TChartAxis& { return c.RightAxis(); },
         [](TChart& t, TChart& f) { t.SetRightAxis(f.RightAxis()); }},
        {"TopAxis", [](TChart& c) -> TChartAxis& { return c.TopAxis(); },
         [](TChart& t, TChart& f) { t.SetTopAxis(f.TopAxis()); }},
        {"DepthAxis", [](TChart& c) -> TChartAxis& { return c.DepthAxis(); },
         [](TChart& t, TChart& f) { t.SetDepthAxis(f.DepthAxis()); }},
        {"DepthTopAxis", [](TChart& c) -> TChartAxis& { return c.DepthTopAxis(); },
         [](TChart& t, TChart& f) { t.SetDepthTopAxis(f.DepthTopAxis()); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TChart source, target;
        r.axis(source).Title().SetCaption("given");
        r.axis(source).SetInverted(true);
        TChartAxis* own = &r.axis(target);
        r.set(target, source);
        EXPECT_EQ(&r.axis(target), own);
        EXPECT_EQ(own->Title().Caption(), "given");
        EXPECT_TRUE(own->Inverted());
        EXPECT_EQ(own->ParentChart(), &target);
        r.set(target, target);
        EXPECT_EQ(own->Title().Caption(), "given");
    }
    TChart source, target;
    source.CustomAxes().Add()->Title().SetCaption("one");
    source.CustomAxes().Add()->Title().SetCaption("two");
    target.CustomAxes().Add()->Title().SetCaption("old");
    target.SetCustomAxes(source.CustomAxes());
    ASSERT_EQ(target.CustomAxes().Count(), 2);
    EXPECT_EQ(target.CustomAxes().AxisAt(0)->Title().Caption(), "one");
    EXPECT_EQ(target.CustomAxes().AxisAt(1)->Title().Caption(), "two");
    EXPECT_EQ(target.CustomAxes().AxisAt(1)->ParentChart(), &target);
    target.SetCustomAxes(target.CustomAxes());
    ASSERT_EQ(target.CustomAxes().Count(), 2);
    EXPECT_EQ(target.CustomAxes().AxisAt(1)->Title().Caption(), "two");
}

// Free colours come from the palette in order, with every entry taken the
// last one; automatic colours are handed out again in list order, stored
// ones kept.
TEST(AxisPanelParts, ColoursFromThePalette) {
    TAxisPanel chart;
    chart.ColorPalette() = {0x0000FF, 0x00FF00, 0xFF0000};
    EXPECT_EQ(chart.PaletteColor(4), 0x00FF00u);
    auto* a = chart.CreateSeries<TChartSeries>();
    auto* b = chart.CreateSeries<TChartSeries>();
    auto* fixed = chart.CreateSeries<TChartSeries>();
    fixed->SetSeriesColor(0x0000FF);
    EXPECT_EQ(a->SeriesColor(), 0x0000FFu);  // given at creation
    EXPECT_EQ(b->SeriesColor(), 0x00FF00u);
    // In list order each takes the first entry no other series has at its
    // turn: a's own is the fixed one's now.
    chart.ReassignAutomaticColors();
    EXPECT_EQ(a->SeriesColor(), 0xFF0000u);
    EXPECT_EQ(b->SeriesColor(), 0x00FF00u);
    EXPECT_EQ(fixed->SeriesColor(), 0x0000FFu);
    EXPECT_EQ(chart.FirstFreeColor(false, nullptr), 0xFF0000u);  // none free: the last
    EXPECT_EQ(chart.FirstFreeColor(false, b), 0x00FF00u);        // b's own is free for b
}

struct StageLog : TPlotCustomTool {
    std::vector<int> stages;
    void HandleChartStage(TChartStage code) override { stages.push_back(code); }
};

TEST(AxisPanelParts, ToolsHearTheMouseLeave) {
    TAxisPanel chart;
    auto* tool = new StageLog;
    chart.Tools().AddTool(tool);
    QEvent leave(QEvent::Leave);
    QGuiApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(tool->stages, std::vector<int>{csMouseLeave});
}

// A panel handed itself to Assign keeps its custom axes and the series on
// them.
TEST(AxisPanelParts, APanelGivenItselfKeepsItsCustomAxes) {
    TChart chart;
    TChartAxis* custom = chart.CustomAxes().Add();
    custom->SetManualRange(5, 9);
    auto* line = chart.CreateSeries<TLineSeries>();
    line->SetCustomVertAxis(custom);
    TCustomAxisPanel& panel = chart;
    panel.Assign(chart);
    ASSERT_EQ(chart.CustomAxes().Count(), 1);
    EXPECT_EQ(chart.CustomAxes().AxisAt(0), custom);
    EXPECT_EQ(line->CustomVertAxis(), custom);
    EXPECT_EQ(custom->Maximum(), 9);
}

struct PageFreesChart : TPlotEventListener {
    std::function<void()> free;
    void HandleEvent(TPlotEvent& e) override {
        if (dynamic_cast<TChartChangePage*>(&e) && free) std::exchange(free, nullptr)();
    }
};

// A page-change listener that frees the chart ends the change: neither
// setter touches the chart after it.
TEST(AxisPanelParts, APageListenerFreesTheChart) {
    const std::function<void(TChart&)> changes[] = {
        [](TChart& c) { c.SetPage(2); }, [](TChart& c) { c.SetMaxPointsPerPage(10); },
        [](TChart& c) { c.SetMaxPointsPerPage(20); },  // the page moves back to 2
    };
    for (const auto& change : changes) {
        QPointer<TChart> chart = new TChart();
        auto* line = chart->CreateSeries<TLineSeries>();
        for (int i = 0; i < 25; ++i) line->AddValue(i);
        chart->SetMaxPointsPerPage(5);
        chart->SetPage(3);
        int pageChanges = 0;
        chart->OnPageChange = [&](TCustomAxisPanel*) { ++pageChanges; };
        PageFreesChart listener;
        listener.free = [&] { delete chart.data(); };
        chart->Listeners().Add(&listener);
        change(*chart);
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(chart));
        EXPECT_EQ(pageChanges, 0);
        delete chart.data();
    }
}

}  // namespace
