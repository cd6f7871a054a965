#include "chart/axis/ChartAxis.h"
#include "chart/component/AxisPanel.h"
#include "chart/component/Chart.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <vector>

using namespace cb::chart;

namespace {

std::vector<double> LabelValues(const TChartAxis& a) {
    std::vector<double> v;
    for (const TAxisLabel& l : a.LabelList()) v.push_back(l.Value);
    return v;
}

// A chart with one series on the bottom and left axes, its horizontal axis
// on pixels 0..300.
struct Labels {
    TAxisPanel chart;
    TChartSeries* series;
    Labels() {
        chart.SetChartRect({0, 0, 300, 300});
        series = chart.CreateSeries<TChartSeries>();
    }
    TChartAxis& Bottom(double lo, double hi) {
        TChartAxis& a = chart.BottomAxis();
        a.SetLabelStyle(talValue);
        a.PlaceEnds();
        a.SetWorkingRange(lo, hi);
        return a;
    }
};

TEST(AxisLabels, NiceSteps) {
    const std::pair<double, double> cases[] = {{1, 2},       {2, 5}, {5, 10},    {20, 50},
                                               {0.02, 0.05}, {3, 5}, {0.3, 0.5}, {7, 10}};
    for (auto [x, next] : cases) EXPECT_NEAR(NextNiceStep(x), next, 1e-12) << x;
}

TEST(AxisLabels, IncrementForLabelExtent) {
    Labels t;
    TChartAxis& a = t.Bottom(0, 100);
    a.SetAxisValuesFormat("0");
    t.series->AddPoint(0, 0);
    t.series->AddPoint(100, 0);
    // 30-pixel labels with 10 % separation: 9 fit, 100 / 10 gives 10, so 20.
    EXPECT_DOUBLE_EQ(a.IncrementForLabelSize(30), 20);
    a.SetLabelsSeparation(0);  // 10 fit, the start value is kept unchecked
    EXPECT_NEAR(a.IncrementForLabelSize(30), 100.0 / 11, 1e-12);
    EXPECT_DOUBLE_EQ(a.IncrementForLabelSize(0), 50);  // one label

    struct Case {
        double lo, hi, increment;
        int room;
        double expected;
    };
    const Case cases[] = {
        {0, 1000, 0, 10, 100}, {0, 1, 0, 4, 1 /* two points: at least 1 */},
        {0, 0.5, 0, 4, 1},     {0, 100, 7, 100, 7},
        {0, 100, 7, 5, 20},    {5, 5, 0, 10, 1},
    };
    a.SetLabelsSeparation(10);
    for (const Case& c : cases) {
        a.SetIncrement(c.increment);
        a.SetWorkingRange(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(a.CalcIncrementFor(c.room), c.expected) << c.lo << ".." << c.hi << " room " << c.room;
    }
}

// An axis shorter than its labels (a plot squeezed by wide marks or
// legend) labels its ends, at one step: 10,000 labels before.
TEST(AxisLabels, AnAxisShorterThanALabelLabelsItsEnds) {
    for (int pixels : {4, 0, -40}) {
        Labels t;
        t.chart.SetChartRect({0, 0, pixels, 300});
        TChartAxis& a = t.Bottom(0, 1);
        a.SetAxisValuesFormat("0.000000");
        a.ComputeLabels();
        EXPECT_LE(a.LabelList().size(), 3u) << pixels << " pixels";
    }
}

TEST(AxisLabels, ShortSeriesStepsAtLeastOne) {
    Labels t;
    for (int i = 0; i < 5; ++i) t.series->AddValue(i);
    TChartAxis& a = t.Bottom(0, 4);
    EXPECT_GE(a.CalcIncrementFor(5), 1);
    EXPECT_GE(a.CalcIncrementFor(40), 1);
}

TEST(AxisLabels, DateTimeIncrementClimbsTheStepTable) {
    Labels t;
    t.series->XValues().SetDateTime(true);
    t.series->AddPoint(cb::rtl::EncodeDate(2024, 3, 1), 1);
    TChartAxis& a = t.Bottom(45000, 45001);
    ASSERT_TRUE(a.ShowsDateTime());
    EXPECT_DOUBLE_EQ(a.CalcIncrementFor(8), 6.0 / 24);  // 2 hours would make 12 labels
    EXPECT_DOUBLE_EQ(a.CalcIncrementFor(0), kDateTimeSteps[0]);
    a.SetWorkingRange(45000, 45000 + 3650);  // ten years, 4 labels: whole years doubled
    EXPECT_DOUBLE_EQ(a.CalcIncrementFor(4), 1460);
}

TEST(AxisLabels, LinearLabelsFromTheTopDown) {
    struct Case {
        double lo, hi, increment;
        bool roundFirst;
        std::vector<double> labels;
    };
    const Case cases[] = {
        {0, 100, 20, true, {100, 80, 60, 40, 20, 0}},
        {3.7, 97.2, 10, true, {90, 80, 70, 60, 50, 40, 30, 20, 10}},
        {3.7, 97.2, 30, false, {97.2, 67.2, 37.2, 7.2}},
        {-25, 25, 10, true, {20, 10, 0, -10, -20}},
        {5, 5, 1, true, {5}},
    };
    for (const Case& c : cases) {
        Labels t;
        TChartAxis& a = t.Bottom(c.lo, c.hi);
        a.SetIncrement(c.increment);
        a.SetRoundFirstLabel(c.roundFirst);
        a.ComputeLabels();
        const std::vector<double> got = LabelValues(a);
        ASSERT_EQ(got.size(), c.labels.size()) << c.lo << ".." << c.hi;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.labels[i], 1e-9);
    }
}

TEST(AxisLabels, LabelTextsAndPixels) {
    Labels t;
    TChartAxis& a = t.Bottom(0, 3000);
    a.SetIncrement(1000);
    a.ComputeLabels();
    ASSERT_EQ(a.LabelList().size(), 4u);
    EXPECT_EQ(a.LabelList()[0].Text, "3,000");
    EXPECT_EQ(a.LabelList()[0].Pixel, 300);
    EXPECT_EQ(a.LabelList()[3].Text, "0");
    EXPECT_EQ(a.LabelList()[3].Pixel, 0);
    a.SetLabelsOnAxis(false);  // labels at the very ends are left out
    a.ComputeLabels();
    EXPECT_EQ(LabelValues(a), (std::vector<double>{2000, 1000}));
    a.SetLabelsOnAxis(true);
    a.SetAxisValuesFormat("0.0 'k'");
    a.SetLabelsMultiLine(true);
    t.chart.OnGetAxisLabel = [](TChartAxis*, TChartSeries*, int, std::string& text) { text = "<" + text + ">"; };
    a.ComputeLabels();
    EXPECT_EQ(a.LabelList()[1].Text, "<2000.0\rk>");
    EXPECT_EQ(CountLabelLines(a.LabelList()[1].Text), 2);
    EXPECT_EQ(CountLabelLines(""), 0);
    EXPECT_EQ(CountLabelLines("a\r"), 1);
}

// A coarser step in place of no labels at all: an axis without a single
// label gives a reader nothing to go by.
// The next step is above every positive step, the subnormal ones too, and
// an axis given the smallest of them as its increment draws its labels.
TEST(AxisLabels, StepsAsSmallAsADoubleGoesStillGrow) {
    const double smallest = std::numeric_limits<double>::denorm_min();
    for (double x : {smallest, 3 * smallest, 1e-320, 1e-310, std::numeric_limits<double>::min(), 1e-300})
        EXPECT_GT(NextNiceStep(x), x) << x;
    for (double increment : {smallest, 1e-320, 1e-300})
        for (int separation : {0, 10}) {
            Labels t;
            TChartAxis& a = t.Bottom(0, 9);
            a.SetLabelsSeparation(separation);
            a.SetIncrement(increment);
            a.ComputeLabels();
            EXPECT_FALSE(a.LabelList().empty()) << increment << ", separation " << separation;
            EXPECT_LE(a.LabelList().size(), 301u);
        }
}

TEST(AxisLabels, TooManyIncrementsStillGetCoarserLabels) {
    Labels t;
    TChartAxis& a = t.Bottom(0, 100);
    a.SetLabelsSeparation(0);
    a.SetIncrement(0.001);  // 100,000 increments
    a.ComputeLabels();
    ASSERT_FALSE(a.LabelList().empty());
    EXPECT_LE(a.LabelList().size(), 301u) << "more labels than the axis has pixels";
    const double step = a.LabelList()[0].Value - a.LabelList()[1].Value;
    EXPECT_GE(step, 0.01);
    EXPECT_NEAR(a.LabelList().front().Value, 100, step);
    EXPECT_NEAR(a.LabelList().back().Value, 0, step);
}

TEST(AxisLabels, LogarithmicLabels) {
    struct Case {
        double lo, hi;
        bool minorGrid;
        std::vector<double> labels;
        std::vector<double> extraTicks;
    };
    std::vector<double> adding;
    for (int v = 150; v <= 800; v += 10) adding.push_back(v);
    const Case cases[] = {
        {1, 1000, false, {1, 10, 100, 1000}, {}},
        {0, 1000, false, {0.1, 1, 10, 100, 1000}, {}},
        {150, 800, false, adding, {}},
        {500, 800, true, {}, {50, 1000}},
    };
    for (const Case& c : cases) {
        Labels t;
        TChartAxis& a = t.chart.BottomAxis();
        a.SetAutomatic(false);
        a.SetMaximum(c.hi);
        a.SetMinimum(c.lo);
        a.SetLogarithmic(true);
        a.MinorGrid().SetVisible(c.minorGrid);
        t.Bottom(c.lo, c.hi);
        a.ComputeLabels();
        const std::vector<double> got = LabelValues(a);
        ASSERT_EQ(got.size(), c.labels.size()) << c.lo << ".." << c.hi;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.labels[i], 1e-9);
        for (double v : c.extraTicks) {
            const auto& ticks = a.TickPositions();
            EXPECT_NE(std::find(ticks.begin(), ticks.end(), a.PixelOfValue(v)), ticks.end()) << v;
        }
    }
}

// A range whose ratio is no double (1e-160..1e160 is 1e320) is labelled at
// every power as a small one is, spread evenly along an axis with a pixel
// for each; a shorter axis labels every other power or fewer.
TEST(AxisLabels, LogarithmicRangeBeyondADouble) {
    {
        Labels t;
        TChartAxis& a = t.chart.BottomAxis();
        a.SetLogarithmic(true);
        t.Bottom(1e-300, 1e300);
        a.ComputeLabels();
        EXPECT_LE(a.LabelList().size(), 301u);
        EXPECT_GE(a.LabelList().size(), 100u);
    }
    for (auto [lo, hi, powers] : {std::tuple{1e-160, 1e160, 320}, {1e-300, 1e300, 600}, {1e-5, 1e300, 305}}) {
        Labels t;
        t.chart.SetChartRect({0, 0, 700, 300});
        TChartAxis& a = t.chart.BottomAxis();
        a.SetLogarithmic(true);
        t.Bottom(lo, hi);
        a.ComputeLabels();
        const std::vector<TAxisLabel>& labels = a.LabelList();
        ASSERT_EQ(int(labels.size()), powers + 1) << lo << ".." << hi;
        EXPECT_DOUBLE_EQ(labels.front().Value, lo);
        EXPECT_DOUBLE_EQ(labels.back().Value, hi);
        const int first = labels.front().Pixel, last = labels.back().Pixel;
        EXPECT_EQ(first, a.StartPixel());
        EXPECT_GE(last - first, 299);
        for (std::size_t i = 0; i < labels.size(); ++i)
            ASSERT_NEAR(labels[i].Pixel, first + (last - first) * double(i) / powers, 1.0) << labels[i].Value;
    }
}

// A stored or edited base can ask for any number of steps: logarithmic and
// depth labels are bounded as the linear ones are, with a coarser step
// (a power of the base, a larger addend, every n-th depth slot) that still
// covers the range from end to end.
TEST(AxisLabels, LogarithmicAndDepthLabelsStayBounded) {
    struct Case {
        double base, lo, hi;
        bool adding;  // the multiplying pass finds no label
    };
    const Case cases[] = {
        {1.0001, 1, 1e6, false}, {1.0001, 0.5, 2, false},    {2, 3, 1e6, false},    {10, 1, 1e300, false},
        {10, 150, 800, true},    {1000, 2000, 900000, true}, {1e5, 2e5, 9e9, true},
    };
    for (const Case& c : cases) {
        Labels t;
        TChartAxis& a = t.chart.BottomAxis();
        a.SetLogarithmicBase(c.base);
        a.SetLogarithmic(true);
        t.Bottom(c.lo, c.hi);
        a.ComputeLabels();
        const std::vector<double> got = LabelValues(a);
        ASSERT_GE(got.size(), 2u) << c.base << " " << c.lo << ".." << c.hi;
        EXPECT_LT(got.size(), 10000u) << c.base << " " << c.lo << ".." << c.hi;
        for (double v : got) {
            EXPECT_GE(v, c.lo * (1 - 1e-12));
            EXPECT_LE(v, c.hi * (1 + 1e-12));
        }
        if (c.adding) {
            const double d = got[1] - got[0];
            EXPECT_LT(got.front() - d, c.lo) << c.base;
            EXPECT_GT(got.back() + d * (1 + 1e-9), c.hi) << c.base;
        } else {
            const double r = got[1] / got[0];
            EXPECT_LT(got.front() / r, c.lo) << c.base;
            EXPECT_GT(got.back() * r * (1 + 1e-9), c.hi) << c.base;
        }
    }
    // A depth axis over a million slots titles every n-th, the first one
    // with its series' title.
    Labels t;
    t.series->SetTitle("Sales");
    TChartAxis& depth = t.chart.DepthAxis();
    depth.SetLabelStyle(talText);
    depth.PlaceEnds();
    depth.SetWorkingRange(0, 1e6);
    depth.ComputeLabels();
    const std::vector<TAxisLabel>& titles = depth.LabelList();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_LT(titles.size(), 10000u);
    EXPECT_EQ(titles.front().Text, "Sales");
    EXPECT_EQ(titles.front().Value, 0);
    EXPECT_GE(titles.back().Value, 1e6 - (titles[1].Value - titles[0].Value));
}

// A base below 1, or a hair from it either way, is a base the axis takes:
// its increments are found (they used to be multiplied by the base without
// end) and a base below 1 gives no logarithmic labels. So is a range to the
// top of the double range, on every axis of a chart that is drawn.
// A step rounded to a power of a base near 1 is the power nearest to it,
// also where the power's exponent passes an int.
TEST(AxisLabels, LogRoundFindsThePowerNearestTheStep) {
    for (double base : {1.0000001, 1.0001, 2.0, 10.0}) {
        Labels t;
        TChartAxis& a = t.chart.BottomAxis();
        a.SetLogarithmicBase(base);
        for (double v : {1e-300, 0.5, 1e300, std::numeric_limits<double>::max() / 10}) {
            const double r = a.LogRound(v);
            EXPECT_TRUE(r >= v / base / 1.0001 && r <= v * base * 1.0001) << base << ": " << v << " -> " << r;
        }
    }
}

TEST(AxisLabels, BasesAtAndNearOneFindTheirIncrements) {
    const double below = std::nextafter(1.0, 0.0), above = std::nextafter(1.0, 2.0);
    const double bases[] = {
        0.9, 0.99, below, above, 1.000000001, 1.0000001, 1.0001, 0.0001, std::numeric_limits<double>::min()};
    for (double base : bases) {
        Labels t;
        t.series->AddPoint(1, 1);
        t.series->AddPoint(1e6, 1e6);
        TChartAxis& a = t.chart.BottomAxis();
        a.SetLogarithmicBase(base);
        a.SetLogarithmic(true);
        for (auto [lo, hi] : {std::pair{1.0, 1e6}, {1e-300, std::numeric_limits<double>::max()}}) {
            t.Bottom(lo, hi);
            for (int room : {1, 9, 300}) {
                const double i = a.CalcIncrementFor(room);
                EXPECT_TRUE(i > 0 && std::isfinite(i)) << base << " " << hi << " " << room << ": " << i;
            }
            a.ComputeLabels();
            if (base < 1) {
                EXPECT_TRUE(a.LabelList().empty()) << base;
            }
            EXPECT_LE(a.LabelList().size(), 301u) << base;
        }
    }
    for (double base : {1.0001, 0.0001, below, above}) {
        TAxisPanel chart;
        chart.resize(600, 400);
        auto* s = chart.CreateSeries<TChartSeries>();
        s->AddPoint(1e-300, 1e-300);
        s->AddPoint(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        for (TChartAxis* a : {&chart.BottomAxis(), &chart.TopAxis(), &chart.LeftAxis(), &chart.RightAxis()}) {
            a->SetLogarithmicBase(base);
            a->SetLogarithmic(true);
            a->SetLabelsSeparation(1);
            a->MinorGrid().SetVisible(true);
        }
        s->SetHorizAxis(aBothHorizAxis);
        s->SetVertAxis(aBothVertAxis);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        EXPECT_LE(chart.LeftAxis().LabelList().size(), 401u) << base;
    }
}

// Labels of a date-time axis whose range runs past any calendar (to 1e300
// and to the largest double) show the last day the calendar has.
TEST(AxisLabels, DateTimeLabelsPastTheCalendar) {
    for (double hi : {1e300, std::numeric_limits<double>::max()}) {
        Labels t;
        t.series->XValues().SetDateTime(true);
        t.series->AddPoint(0, 1);
        t.series->AddPoint(hi, 1);
        TChartAxis& a = t.Bottom(0, hi);
        a.SetDateTimeFormat("yyyy-mm-dd");
        a.ComputeLabels();
        ASSERT_FALSE(a.LabelList().empty()) << hi;
        for (const TAxisLabel& l : a.LabelList()) EXPECT_EQ(l.Text.size(), 10u) << l.Value;
        EXPECT_EQ(a.FormatLabelValue(hi), "9999-12-31");
        for (int k : {dtOneMonth, dtOneYear}) {
            a.SetIncrement(kDateTimeSteps[k]);
            a.ComputeLabels();
            EXPECT_FALSE(a.LabelList().empty()) << k;
        }
        // A whole chart with the points, its marks showing their X values.
        TAxisPanel chart;
        chart.resize(300, 200);
        auto* s = chart.CreateSeries<TChartSeries>();
        s->XValues().SetDateTime(true);
        s->AddPoint(0, 1);
        s->AddPoint(hi, 2);
        s->Marks().SetVisible(true);
        s->Marks().SetStyle(smsXValue);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        EXPECT_EQ(s->BuildMarkText(1), cb::rtl::FormatDateTime(DateTimeFormatForStep(hi), hi));
    }
}

// The automatic maximum of a value axis is raised to the label above it
// (as the increment for the axis' pixels gives), so the tallest bar has a
// label above it instead of the frame alone; one on a label, a fixed one
// and a logarithmic one stay as they are.
TEST(AxisLabels, AutomaticMaximumLeavesRoomForTheTopLabel) {
    struct Case {
        double value;
        bool automatic, logarithmic;
        double maximum;  // 0: the value itself
        bool labels = true;
    } cases[] = {
        {6.99e9, true, false, 7e9},      {97.2, true, false, 100}, {100, true, false, 0},
        {6.99e9, false, false, 0},       {6.99e9, true, true, 0},  {-3.3, true, false, -3},
        {6.99e9, true, false, 0, false},
    };
    for (const Case& c : cases) {
        TAxisPanel chart;
        chart.resize(480, 320);
        auto* s = chart.CreateSeries<TChartSeries>();
        s->AddPoint(0, c.value < 0 ? -10 : 1);
        s->AddPoint(1, c.value);
        TChartAxis& left = chart.LeftAxis();
        if (!c.automatic) left.SetManualRange(0, c.value);
        left.SetLogarithmic(c.logarithmic);
        left.SetLabels(c.labels);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        const double expected = c.maximum == 0 ? c.value : c.maximum;
        EXPECT_DOUBLE_EQ(left.WorkingMaximum(), expected) << c.value;
        if (!c.labels) continue;
        const std::vector<double> labels = LabelValues(left);
        ASSERT_FALSE(labels.empty()) << c.value;
        // The top label at the top of the axis, at or above the value.
        if (c.automatic && !c.logarithmic) {
            EXPECT_DOUBLE_EQ(labels.front(), expected) << c.value;
            EXPECT_EQ(left.LabelList().front().Pixel, left.StartPixel()) << c.value;
        }
    }
}

// A full chart of 600 x 400 whose tallest bar is 6.99e9 has a label at or
// above it.
TEST(AxisLabels, TheTallestBarHasALabelAboveIt) {
    TChart chart;
    chart.resize(600, 400);
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->Marks().SetVisible(false);  // marks would make room of their own
    for (double v : {2.1e9, 4.8e9, 6.99e9, 3.3e9}) bars->AddValue(v);
    auto bmp = chart.DrawToBitmap(clWhite, chart.PanelRect());
    if (std::getenv("CB_SAVE_PICTURES")) bmp->Image().save("/tmp/axis_top_label.png");
    const TChartAxis& left = chart.LeftAxis();
    ASSERT_FALSE(left.LabelList().empty());
    EXPECT_GE(left.LabelList().front().Value, 6.99e9);
}

TEST(AxisLabels, DateTimeLabelsFollowTheCalendar) {
    Labels t;
    t.series->XValues().SetDateTime(true);
    t.series->AddPoint(cb::rtl::EncodeDate(2024, 1, 10), 1);
    TChartAxis& a = t.Bottom(cb::rtl::EncodeDate(2024, 1, 10), cb::rtl::EncodeDate(2024, 5, 20));
    a.SetIncrement(30);
    a.SetDateTimeFormat("yyyy-mm-dd");
    a.ComputeLabels();
    std::vector<std::string> texts;
    for (const TAxisLabel& l : a.LabelList()) texts.push_back(l.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"2024-05-01", "2024-04-01", "2024-03-01", "2024-02-01"}));

    cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    const cb::rtl::TFormatSettings keep = fs;
    fs.ShortDateFormat = "d mmm yyyy";
    fs.ShortTimeFormat = "hh.nn";
    a.SetDateTimeFormat("");  // short date above one day
    a.ComputeLabels();
    EXPECT_EQ(a.LabelList().front().Text, "1 May 2024");
    a.SetWorkingRange(45000.25, 45000.75);  // short time within a day
    a.SetIncrement(kDateTimeSteps[13]);     // 2 hours
    a.ComputeLabels();
    EXPECT_EQ(a.LabelList().front().Text, "18.00");
    fs = keep;
    EXPECT_EQ(a.FormatLabelValue(-1), "");
}

TEST(AxisLabels, EventLabels) {
    Labels t;
    TChartAxis& a = t.Bottom(0, 100);
    a.SetIncrement(50);
    t.chart.OnGetNextAxisLabel = [](TChartAxis*, int, double&, bool& stop) { stop = true; };
    a.ComputeLabels();
    EXPECT_EQ(LabelValues(a), (std::vector<double>{100, 50, 0}));  // stopped at once: normal labels

    t.chart.OnGetNextAxisLabel = [](TChartAxis*, int index, double& v, bool& stop) {
        stop = index == 3;
        v = index * 7;
    };
    a.ComputeLabels();
    EXPECT_EQ(LabelValues(a), (std::vector<double>{0, 7, 14}));

    int calls = 0;
    t.chart.OnGetNextAxisLabel = [&](TChartAxis*, int, double& v, bool& stop) {
        ++calls;
        stop = false;
        v = 1;
    };
    a.ComputeLabels();
    EXPECT_EQ(calls, 2001);
    EXPECT_EQ(a.LabelList().size(), 2001u);
}

TEST(AxisLabels, CustomLabelsReplaceAutomaticOnes) {
    Labels t;
    TChartAxis& a = t.chart.BottomAxis();
    a.SetAutomatic(false);
    a.SetMaximum(100);
    a.SetIncrement(10);
    a.Items().AddLabel(25, "quarter");
    a.Items().AddLabel(50);
    a.Items().AddLabel(500, "outside");
    t.Bottom(0, 100);
    a.ComputeLabels();
    ASSERT_EQ(a.LabelList().size(), 2u);
    EXPECT_EQ(a.LabelList()[0].Text, "quarter");
    EXPECT_EQ(a.LabelList()[0].Pixel, 75);
    EXPECT_EQ(a.LabelList()[1].Text, "50");
}

TEST(AxisLabels, PointLabelsSkipOverlapsAndEmptyTexts) {
    Labels t;
    for (int i = 0; i < 30; ++i) t.series->AddValue(i, "Label " + std::to_string(i));
    TChartAxis& a = t.chart.BottomAxis();
    EXPECT_EQ(a.EffectiveLabelStyle(), talText);
    EXPECT_EQ(t.chart.LeftAxis().EffectiveLabelStyle(), talValue);
    a.PlaceEnds();
    a.SetWorkingRange(0, 29);
    a.ComputeLabels();
    const std::size_t withSeparation = a.LabelList().size();
    EXPECT_GT(withSeparation, 1u);
    EXPECT_LT(withSeparation, 30u);
    a.SetLabelsSeparation(0);
    a.ComputeLabels();
    EXPECT_EQ(a.LabelList().size(), 30u);
    t.chart.OnGetAxisLabel = [](TChartAxis*, TChartSeries*, int index, std::string& text) {
        if (index == 3) text.clear();
    };
    a.ComputeLabels();
    EXPECT_EQ(a.LabelList().size(), 29u);
    EXPECT_EQ(a.LabelList()[3].Text, "Label 4");
}

}  // namespace
