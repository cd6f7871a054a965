// The series animation tool's passes: one way again and again, there and
// back, stopped; its defaults; and what the series holds meanwhile (only
// the drawing moves: functions, copies and the series' values stay real).
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/functions/AverageFunction.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "tests/chart/EdgeCharts.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace cb::chart;

namespace {

using charttest::HeldValues;

std::vector<double> Drawn(TChartSeries& s) {
    std::vector<double> v;
    for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.DrawnValue(i));
    return v;
}

struct AnimatedChart {
    TChart chart;
    TBarSeries* bars;
    TSeriesAnimationTool* tool = new TSeriesAnimationTool();
    AnimatedChart() {
        chart.resize(600, 400);
        chart.SetView3D(false);
        bars = chart.CreateSeries<TBarSeries>();
        for (double v : {20, 40, 80}) bars->AddValue(v);
        chart.Tools().AddTool(tool);
        tool->SetSeries(bars);
        tool->SetStepInterval(0);
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
    }
};

}  // namespace

TEST(SeriesAnimationLoops, Defaults) {
    TSeriesAnimationTool a;
    EXPECT_EQ(a.Steps(), 100);
    EXPECT_TRUE(a.StartAtMin());
    EXPECT_EQ(a.StartValue(), 0);
    EXPECT_EQ(a.DrawEvery(), 0);
    EXPECT_EQ(a.Loop(), salNo);
    EXPECT_EQ(a.Series(), nullptr);
    EXPECT_EQ(a.DescriptionText(), "Series Animation");
    EXPECT_EQ(a.EditorClassName(), "TSeriesAnimToolEditor");
    a.Play();  // without a series: nothing
    EXPECT_FALSE(a.Running());
}

// Steps 2 from StartValue 4: a forward step e draws f × v + 4 − 4f, a
// backward one (there and back) (2 − e) / 2 × v; each pass begins at 4.
// The drawn values of six steps (two passes), then stopped.
TEST(SeriesAnimationLoops, OneWayRepeatsAndCircularComesBack) {
    struct Case {
        TSeriesAnimationLoop loop;
        std::vector<std::vector<double>> seen;
    };
    const Case cases[] = {
        {salOneWay, {{4, 4, 4}, {12, 22, 42}, {20, 40, 80}, {4, 4, 4}, {12, 22, 42}, {20, 40, 80}}},
        {salCircular, {{4, 4, 4}, {12, 22, 42}, {20, 40, 80}, {20, 40, 80}, {10, 20, 40}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        AnimatedChart t;
        t.tool->SetSteps(2);
        t.tool->SetStartAtMin(false);
        t.tool->SetStartValue(4);
        t.tool->SetLoop(c.loop);
        std::vector<std::vector<double>> seen;
        std::vector<int> steps;
        t.tool->OnStep = [&](TSeriesAnimationTool* sender, int e) {
            EXPECT_EQ(sender, t.tool);
            steps.push_back(e);
            seen.push_back(Drawn(*t.bars));
            if (seen.size() == 6) sender->Stop();
        };
        t.tool->Play();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !t.tool->Running(); }, 5000));
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 0, 1, 2}));
        EXPECT_EQ(HeldValues(*t.bars), (std::vector<double>{20, 40, 80}));
        EXPECT_EQ(Drawn(*t.bars), (std::vector<double>{20, 40, 80}));
        EXPECT_FALSE(t.bars->UpdatesHeld());
    }
}

// Mid-animation the series holds its real values: a function of it, a copy
// made then and its own values see them; a second Play while playing
// changes nothing.
TEST(SeriesAnimationLoops, OnlyTheDrawingMoves) {
    RegisterStandardSeriesTypes();
    AnimatedChart t;
    auto* average = t.chart.CreateSeries<TBarSeries>();
    average->AttachFunction(std::make_unique<TAveragePlotFunction>());
    average->SetDataSource(t.bars);
    t.tool->SetSteps(4);
    std::vector<double> copied, averaged, drawn;
    t.tool->OnStep = [&](TSeriesAnimationTool* sender, int e) {
        if (e != 1) return;
        // Nothing to hold: the series' values never move.
        EXPECT_FALSE(t.bars->UpdatesHeld());
        sender->Play();  // already playing
        drawn = Drawn(*t.bars);
        TChartSeries* copy = DuplicateSeries(*t.bars);
        copied = HeldValues(*copy);
        average->Function()->Recalculate();
        (void)t.chart.grab();
        averaged = HeldValues(*average);
    };
    t.tool->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.tool->Running(); }, 5000));
    EXPECT_EQ(drawn, (std::vector<double>{20, 25, 35}));  // a quarter of the way from the smallest
    EXPECT_EQ(copied, (std::vector<double>{20, 40, 80}));
    ASSERT_EQ(averaged.size(), 1u);
    EXPECT_NEAR(averaged[0], 140.0 / 3, 1e-9);
    EXPECT_EQ(HeldValues(*t.bars), (std::vector<double>{20, 40, 80}));
}

// A change of the series while it is animated is told as any other: its
// handlers and the series fed from it hear of a point added, with or
// without an animation running.
TEST(SeriesAnimationLoops, APointAddedMeanwhileIsToldAsEver) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "still");
        AnimatedChart t;
        auto* fed = t.chart.CreateSeries<TBarSeries>();
        fed->SetDataSource(t.bars);
        int added = 0, addedAt = -1;
        t.bars->OnAfterAdd = [&](TChartSeries*, int index) {
            ++added;
            addedAt = index;
        };
        t.tool->SetSteps(4);
        if (animated) {
            t.tool->OnStep = [&](TSeriesAnimationTool*, int e) {
                if (e == 2) t.bars->AddValue(100);
            };
            t.tool->Play();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !t.tool->Running(); }, 5000));
        } else {
            t.bars->AddValue(100);
        }
        EXPECT_EQ(added, 1);
        EXPECT_EQ(addedAt, 3);
        EXPECT_EQ(HeldValues(*fed), (std::vector<double>{20, 40, 80, 100}));
        EXPECT_FALSE(t.bars->UpdatesHeld());
    }
}
