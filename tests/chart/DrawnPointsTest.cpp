// What a series holds against what a paint draws. A grouped pie's other
// slice and an animation's values on their way belong to the paint: the
// functions, dependents, copies, changes of type and files see the points
// the series was given, before and after any number of paints.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/functions/AverageFunction.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "platform/rtl/Streams.h"
#include "tests/chart/EdgeCharts.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

using charttest::HeldValues;
using charttest::PointLabels;

// The values and labels a paint draws of the series, read as its drawing
// code reads them (a handler of the paint reads the points it holds).
struct Drawn {
    std::vector<double> values;
    std::vector<std::string> labels;
};
Drawn Paint(TChart& chart, TChartSeries& s) {
    Drawn d;
    s.BeforeDrawValues = [&](TChartSeries* p) {
        EXPECT_EQ(HeldValues(*p).size(), std::size_t(p->HeldPointCount()));
        const TDrawnPointsScope drawing;
        d.values = HeldValues(*p);
        d.labels = PointLabels(*p);
    };
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    s.BeforeDrawValues = nullptr;
    return d;
}

// 50 40 6 3 1 grouped below 5 percent: 3 and 1 go to the other slice.
struct GroupedPie {
    TChart chart;
    TPieSeries* pie;
    GroupedPie() {
        chart.resize(300, 300);
        chart.SetView3D(false);
        pie = chart.CreateSeries<TPieSeries>();
        pie->SetName("Pie");
        const char* names[] = {"A", "B", "C", "D", "E"};
        int i = 0;
        for (double v : {50, 40, 6, 3, 1}) pie->AddValue(v, std::string(names[i++]), clDefault);
        pie->OtherSlice().SetStyle(poBelowPercent);
        pie->OtherSlice().SetValue(5);
    }
};

const std::vector<double> kPie = {50, 40, 6, 3, 1};
const std::vector<std::string> kPieLabels = {"A", "B", "C", "D", "E"};

}  // namespace

TEST(DrawnPoints, APaintedGroupedPieDrawsItsOtherSliceAndHoldsItsOwnPoints) {
    GroupedPie p;
    for (int paint = 0; paint < 3; ++paint) {
        SCOPED_TRACE(paint);
        const Drawn d = Paint(p.chart, *p.pie);
        EXPECT_EQ(d.values, (std::vector<double>{50, 40, 6, 3, 1, 4}));
        EXPECT_EQ(d.labels.back(), "Other");
        EXPECT_EQ(HeldValues(*p.pie), kPie);
        EXPECT_EQ(PointLabels(*p.pie), kPieLabels);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(p.pie->XValues().Value(i), i);
        EXPECT_EQ(p.pie->YValues().SumOfMagnitudes(), 100);
        // The grouping of the last paint stays known between paints.
        EXPECT_TRUE(p.pie->IsGrouped(3));
        EXPECT_TRUE(p.pie->IsGrouped(4));
        EXPECT_FALSE(p.pie->IsGrouped(2));
        EXPECT_TRUE(p.pie->IsOtherPoint(5));
        ASSERT_EQ(p.pie->Angles().size(), 6u);
    }
}

// Each reader of the pie's points, fed before and after the paints.
TEST(DrawnPoints, EveryReaderOfAPaintedGroupedPieSeesItsPoints) {
    RegisterStandardSeriesTypes();
    GroupedPie p;
    auto* fed = p.chart.CreateSeries<TLineSeries>();
    fed->SetDataSource(p.pie);
    auto* sum = p.chart.CreateSeries<TBarSeries>();
    sum->AttachFunction(std::make_unique<TAddPlotFunction>());
    sum->SetDataSource(p.pie);
    auto* average = p.chart.CreateSeries<TBarSeries>();
    average->AttachFunction(std::make_unique<TAveragePlotFunction>());
    average->SetDataSource(p.pie);
    for (int paint = 0; paint < 2; ++paint) Paint(p.chart, *p.pie);

    EXPECT_EQ(HeldValues(*fed), kPie);
    EXPECT_EQ(PointLabels(*fed), kPieLabels);
    ASSERT_EQ(sum->PointCount(), 1);
    EXPECT_EQ(sum->YValues().Value(0), 100);
    ASSERT_EQ(average->PointCount(), 1);
    EXPECT_EQ(average->YValues().Value(0), 20);

    // A source fed after the paints, and a copy.
    auto* late = p.chart.CreateSeries<TLineSeries>();
    late->SetDataSource(p.pie);
    EXPECT_EQ(HeldValues(*late), kPie);
    TChartSeries* copy = DuplicateSeries(*p.pie);
    ASSERT_NE(copy, nullptr);
    Paint(p.chart, *p.pie);
    EXPECT_EQ(HeldValues(*copy), kPie);
    EXPECT_EQ(PointLabels(*copy), kPieLabels);
    // The copy, painted, keeps its slices in their order.
    EXPECT_EQ(Paint(p.chart, *copy).values, (std::vector<double>{50, 40, 6, 3, 1, 4}));
    EXPECT_EQ(HeldValues(*copy), kPie);

    // Stored and read back.
    cb::rtl::TMemoryStream data;
    p.pie->WriteData(data);
    data.SetPosition(0);
    TPieSeries back;
    back.ReadData(data);
    EXPECT_EQ(HeldValues(back), kPie);
    EXPECT_EQ(PointLabels(back), kPieLabels);

    // Into a bar: five bars.
    TChartSeries* pie = p.pie;
    ChangeSeriesClass(pie, BarSeriesClass());
    ASSERT_NE(dynamic_cast<TBarSeries*>(pie), nullptr);
    EXPECT_EQ(HeldValues(*pie), kPie);
    EXPECT_EQ(PointLabels(*pie), kPieLabels);
}

// A point the series was given with the X values the pie uses for its
// marks (2147483647, -1) is a point like any other.
TEST(DrawnPoints, APieKeepsPointsWhoseXLooksLikeItsMarks) {
    TChart chart;
    chart.resize(300, 300);
    auto* pie = chart.CreateSeries<TPieSeries>();
    pie->AddPoint(2147483647, 10, std::string("max"));
    pie->AddPoint(-1, 20, std::string("minus one"));
    pie->XValues().SetOrder(loNone);
    for (int paint = 0; paint < 2; ++paint) {
        const Drawn d = Paint(chart, *pie);
        EXPECT_EQ(d.values.size(), 2u);
    }
    ASSERT_EQ(pie->PointCount(), 2);
    EXPECT_EQ(pie->XValues().Value(0), -1);
    EXPECT_EQ(pie->XValues().Value(1), 2147483647);
    EXPECT_FALSE(pie->IsGrouped(0));
    EXPECT_FALSE(pie->IsOtherPoint(1));
}

// --- animation ---

namespace {

// Plays the animation with steps of no delay; at the step asked for runs
// what the test does; returns the drawn values of each step.
std::vector<std::vector<double>> Play(TChart& chart, TChartSeries& s, int steps, int at,
                                      const std::function<void()>& then) {
    auto* a = new TSeriesAnimationTool();
    chart.Tools().AddTool(a);
    a->SetSeries(&s);
    a->SetSteps(steps);
    a->SetStepInterval(0);
    std::vector<std::vector<double>> seen;
    a->OnStep = [&](TSeriesAnimationTool*, int e) {
        seen.push_back(Paint(chart, s).values);
        if (e == at && then) then();
    };
    a->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a->Running(); }, 5000));
    EXPECT_FALSE(s.UpdatesHeld());
    return seen;
}

}  // namespace

TEST(DrawnPoints, AnAnimationDrawsItsValuesAndLeavesTheHeldOnesAlone) {
    TChart chart;
    chart.resize(400, 300);
    chart.SetView3D(false);
    auto* bars = chart.CreateSeries<TBarSeries>();
    for (double v : {10, 20, 30, 40}) bars->AddValue(v);
    auto* fed = chart.CreateSeries<TLineSeries>();
    fed->SetDataSource(bars);
    std::vector<double> stored;
    const auto seen = Play(chart, *bars, 4, 2, [&] {
        // Mid-way the series holds its values, for a file and a dependent.
        EXPECT_EQ(HeldValues(*bars), (std::vector<double>{10, 20, 30, 40}));
        cb::rtl::TMemoryStream data;
        bars->WriteData(data);
        data.SetPosition(0);
        TBarSeries back;
        back.ReadData(data);
        stored = HeldValues(back);
    });
    ASSERT_EQ(seen.size(), 5u);
    // From the smallest value up: 10 + (v - 10) × e / 4.
    EXPECT_EQ(seen[0], (std::vector<double>{10, 10, 10, 10}));
    EXPECT_EQ(seen[2], (std::vector<double>{10, 15, 20, 25}));
    EXPECT_EQ(seen[4], (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(stored, (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(HeldValues(*bars), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(HeldValues(*fed), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(Paint(chart, *bars).values, (std::vector<double>{10, 20, 30, 40}));
}

TEST(DrawnPoints, APointDeletedMidAnimationLeavesTheRestReal) {
    TChart chart;
    chart.resize(400, 300);
    auto* bars = chart.CreateSeries<TBarSeries>();
    for (double v : {10, 20, 30, 40}) bars->AddValue(v);
    Play(chart, *bars, 5, 3, [&] { bars->DeletePoint(3); });
    EXPECT_EQ(HeldValues(*bars), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Paint(chart, *bars).values, (std::vector<double>{10, 20, 30}));
}

TEST(DrawnPoints, AnAnimatedGroupedPieEndsWithItsValues) {
    GroupedPie p;
    Paint(p.chart, *p.pie);
    const auto seen = Play(p.chart, *p.pie, 4, -1, nullptr);
    ASSERT_EQ(seen.size(), 5u);
    // The other slice groups the drawn values: 1 + 1 at the start.
    EXPECT_EQ(seen[0], (std::vector<double>{1, 1, 1, 1, 1}));
    EXPECT_EQ(seen[4], (std::vector<double>{50, 40, 6, 3, 1, 4}));
    EXPECT_EQ(HeldValues(*p.pie), kPie);
    EXPECT_EQ(Paint(p.chart, *p.pie).values, (std::vector<double>{50, 40, 6, 3, 1, 4}));
}
