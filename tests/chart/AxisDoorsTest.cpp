// Every number an axis takes, at the ends of its type: each setter holds it
// to the range a stored chart keeps (or refuses it as its check says), and
// axes of every kind with all their numbers at one end, and points at the
// ends of the double range, are drawn at 600 x 400. The paging and depth
// rows of the panel take any int as well.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// One number of the axis: how it is set and read, and the range it is held
// to. refuses: the values its check raises AxisException for.
struct Door {
    const char* name;
    std::function<void(TChartAxis&, double)> set;
    std::function<double(const TChartAxis&)> get;
    double low, high;
    bool whole;
    std::function<bool(double)> refuses = [](double) { return false; };
};

template <class R>
Door Whole(const char* name, void (TChartAxis::*set)(int), int (TChartAxis::*get)() const, R range) {
    return {name,
            [set](TChartAxis& a, double v) { (a.*set)(int(v)); },
            [get](const TChartAxis& a) { return double((a.*get)()); },
            double(range.Low),
            double(range.High),
            true};
}

std::vector<Door> Doors() {
    using A = TChartAxis;
    std::vector<Door> d = {
        Whole("MinimumOffset", &A::SetMinimumOffset, &A::MinimumOffset, kAxisOffsetRange),
        Whole("MaximumOffset", &A::SetMaximumOffset, &A::MaximumOffset, kAxisOffsetRange),
        Whole("LabelsSize", &A::SetLabelsSize, &A::LabelsSize, kAxisSizeRange),
        Whole("TitleSize", &A::SetTitleSize, &A::TitleSize, kAxisSizeRange),
        Whole("TickLength", &A::SetTickLength, &A::TickLength, kTickLengthRange),
        Whole("TickInnerLength", &A::SetTickInnerLength, &A::TickInnerLength, kTickLengthRange),
        Whole("MinorTickLength", &A::SetMinorTickLength, &A::MinorTickLength, kTickLengthRange),
        Whole("MinorTickCount", &A::SetMinorTickCount, &A::MinorTickCount, kMinorTickCountRange),
        Whole("LabelsAngle", &A::SetLabelsAngle, &A::LabelsAngle, TIntRange{0, 359}),
        {"LabelsSeparation", [](A& a, double v) { a.SetLabelsSeparation(int(v)); },
         [](const A& a) { return double(a.LabelsSeparation()); }, 0, 100, true, [](double v) { return v < 0; }},
        {"Title.Angle", [](A& a, double v) { a.Title().SetAngle(int(v)); },
         [](const A& a) { return double(const_cast<A&>(a).Title().Angle()); }, 0, 359, true},
        {"StartPosition", &A::SetStartPosition, &A::StartPosition, 0, 100, false},
        {"EndPosition", &A::SetEndPosition, &A::EndPosition, 0, 100, false},
        {"PositionPercent", &A::SetPositionPercent, &A::PositionPercent, kAxisPositionRange.Low,
         kAxisPositionRange.High, false},
        {"ZPosition", &A::SetZPosition, &A::ZPosition, 0, 100, false},
        {"GridZPosition", &A::SetGridZPosition, [](const A& a) { return a.Settings().GridZPosition; }, -1, 100, false},
        {"Increment", &A::SetIncrement, &A::Increment, 0, kLargest, false, [](double v) { return !(v >= 0); }},
        {"LogarithmicBase", &A::SetLogarithmicBase, &A::LogarithmicBase, kLogarithmicBaseRange.Low, kLargest, false,
         [](double v) { return !(v > 0) || v == 1; }},
        // Limits: each set on an axis whose other end is at the other end
        // of the double range, so that only no number is refused.
        {"Maximum",
         [](A& a, double v) {
             a.SetMinimum(-kLargest);
             a.SetMaximum(v);
         },
         &A::Maximum, -kLargest, kLargest, false, [](double v) { return std::isnan(v) || v == -kInf; }},
        {"Minimum",
         [](A& a, double v) {
             a.SetMaximum(kLargest);
             a.SetMinimum(v);
         },
         &A::Minimum, -kLargest, kLargest, false, [](double v) { return std::isnan(v) || v == kInf; }},
        {"SetManualRange (low end)", [](A& a, double v) { a.SetManualRange(v, 5); }, &A::Minimum, -kLargest, 5, false},
        {"SetManualRange (high end)", [](A& a, double v) { a.SetManualRange(-5, v); }, &A::Maximum, -5, kLargest,
         false},
        {"ScrollRange", [](A& a, double v) { a.ScrollRange(v, false); }, &A::Maximum, -kLargest, kLargest, false},
        {"custom label Value", [](A& a, double v) { a.Items().AddLabel(v); },
         [](const A& a) { return a.Items().Count() ? a.Items().ItemAt(a.Items().Count() - 1)->Value() : 0; }, -kLargest,
         kLargest, false},
    };
    return d;
}

const std::vector<double> kWholeEnds = {double(INT_MIN), -1, 0, 1, double(INT_MAX)};
const std::vector<double> kRealEnds = {kNaN, -kInf, -kLargest, -1, -kTiny, 0, kTiny, 1, kLargest, kInf};

// Each number is held to the range a stored chart keeps, or refused as
// its check says, the old value kept.
TEST(AxisDoors, EveryNumberIsHeldToItsRange) {
    for (const Door& door : Doors())
        for (double v : door.whole ? kWholeEnds : kRealEnds) {
            TChart chart;
            TChartAxis& a = chart.LeftAxis();
            const double before = door.get(a);
            const std::string what = std::string(door.name) + " = " + std::to_string(v);
            try {
                door.set(a, v);
                EXPECT_FALSE(door.refuses(v)) << what << " was taken";
            } catch (const AxisException&) {
                EXPECT_TRUE(door.refuses(v)) << what << " was refused";
                if (std::string(door.name) != "Maximum" && std::string(door.name) != "Minimum") {
                    EXPECT_EQ(door.get(a), before) << what;
                }
                continue;
            }
            const double got = door.get(a);
            EXPECT_GE(got, door.low) << what;
            EXPECT_LE(got, door.high) << what;
            if (!std::isnan(v) && v >= door.low && v <= door.high && door.name != std::string("ZPosition") &&
                door.name != std::string("LabelsAngle") && door.name != std::string("Title.Angle") &&
                door.name != std::string("ScrollRange")) {
                EXPECT_EQ(got, v) << what << " is in range and kept as it is";
            }
        }
}

enum TAxisKind {
    akLinear,
    akLogarithmic,
    akDateTime,
    akDepth,
    akInverted
};

// A chart of 600 x 400 with a bar and a line series whose points reach the
// ends of the double range (and values that are no number), its axes of
// one kind.
struct KindChart {
    TChart chart;
    KindChart(TAxisKind kind, double end) {
        chart.resize(600, 400);
        chart.SetView3D(kind == akDepth);
        auto* line = chart.CreateSeries<TLineSeries>();
        auto* bars = chart.CreateSeries<TBarSeries>();
        const bool positive = kind == akLogarithmic || kind == akDateTime;
        const std::vector<double> values =
            positive ? std::vector<double>{kTiny, 1, 1e10, kLargest, kInf, kNaN}
                     : std::vector<double>{-kLargest, -1, 0, kTiny, kLargest, -kInf, kInf, kNaN};
        for (double v : values) {
            line->AddValue(v, "point");
            bars->AddValue(v);
        }
        if (kind == akDateTime) {
            line->XValues().SetDateTime(true);
            bars->XValues().SetDateTime(true);
        }
        for (TChartAxis* a : {&chart.LeftAxis(), &chart.BottomAxis(), &chart.RightAxis(), &chart.TopAxis()}) {
            if (kind == akLogarithmic && !a->Horizontal()) a->SetLogarithmic(true);
            if (kind == akInverted) a->SetInverted(true);
        }
        if (kind == akDepth) {
            chart.DepthAxis().SetVisible(true);
            chart.DepthTopAxis().SetVisible(true);
        }
        for (int i = 0; i < chart.Axes().Count(); ++i) {
            TChartAxis& a = *chart.Axes()[i];
            a.MinorGrid().SetVisible(true);
            a.Title().SetCaption("Title");
            for (const Door& door : Doors()) {
                const std::string name = door.name;
                // The limits are left automatic (and the labels automatic);
                // the others at the end.
                if (name == "Maximum" || name == "Minimum" || name.starts_with("SetManualRange") ||
                    name == "ScrollRange" || name == "custom label Value")
                    continue;
                const double v = door.whole ? (end < 0 ? INT_MIN : INT_MAX) : end;
                try {
                    door.set(a, v);
                } catch (const AxisException&) {}
            }
        }
    }
};

// Axes of every kind with every number at one end of its type, drawn: the
// labels of each are finite numbers, bounded in count, on pixels within the
// axis' pixel limit.
TEST(AxisDoors, EveryKindDrawsAtTheEnds) {
    for (TAxisKind kind : {akLinear, akLogarithmic, akDateTime, akDepth, akInverted})
        for (double end : {-kInf, kNaN, kInf}) {
            KindChart k(kind, end);
            k.chart.DrawToBitmap(clWhite, k.chart.PanelRect());
            for (int i = 0; i < k.chart.Axes().Count(); ++i) {
                const TChartAxis& a = *k.chart.Axes()[i];
                const std::string what =
                    "kind " + std::to_string(int(kind)) + " end " + std::to_string(end) + " axis " + std::to_string(i);
                EXPECT_TRUE(std::isfinite(a.WorkingMinimum()) && std::isfinite(a.WorkingMaximum())) << what;
                EXPECT_LE(a.LabelList().size(), 10000u) << what;
                for (const TAxisLabel& l : a.LabelList()) {
                    EXPECT_TRUE(std::isfinite(l.Value)) << what;
                    EXPECT_LE(std::abs(l.Pixel), kAxisPixelLimit) << what;
                }
            }
        }
}

// Label values from the chart's event that are no number, or infinite,
// end the labels; a custom label at such a place is held to a number.
TEST(AxisDoors, LabelValuesThatAreNoNumber) {
    for (double bad : {kNaN, kInf, -kInf}) {
        TChart chart;
        chart.resize(600, 400);
        chart.CreateSeries<TLineSeries>()->AddValue(5);
        int calls = 0;
        chart.OnGetNextAxisLabel = [&](TChartAxis*, int index, double& value, bool& stop) {
            ++calls;
            stop = false;
            value = index == 0 ? 5 : bad;
        };
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        EXPECT_EQ(chart.LeftAxis().LabelList().size(), 1u) << bad;
        EXPECT_LT(calls, 20) << bad;
        chart.OnGetNextAxisLabel = nullptr;
        chart.LeftAxis().Items().AddLabel(bad, "custom");
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        EXPECT_TRUE(std::isfinite(chart.LeftAxis().Items().ItemAt(0)->Value())) << bad;
    }
    // As many custom labels as a stored chart keeps, and no more.
    TChart chart;
    TAxisItems& items = chart.LeftAxis().Items();
    for (int i = 0; i < kAxisItemCountRange.High; ++i) items.AddLabel(i);
    EXPECT_THROW(items.AddLabel(0), ChartException);
    EXPECT_EQ(items.Count(), kAxisItemCountRange.High);
}

// Paging and depth rows at the ends of an int: the page count is counted
// without overflow (it was negative for INT_MAX points a page), a page is
// held to the pages there are, and a series' depth row to the rows a chart
// keeps, so that a 3D chart of it is drawn.
TEST(AxisDoors, PagesAndDepthRowsAtTheEndsOfAnInt) {
    TChart chart;
    chart.resize(600, 400);
    auto* bars = chart.CreateSeries<TBarSeries>();
    auto* line = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 25; ++i) bars->AddValue(i), line->AddValue(25 - i);
    struct Page {
        int perPage, pages;
    };
    for (Page p : {Page{INT_MAX, 1}, Page{INT_MAX - 1, 1}, Page{24, 2}, Page{10, 3}, Page{1, 25}, Page{0, 1}}) {
        chart.SetMaxPointsPerPage(p.perPage);
        EXPECT_EQ(chart.NumPages(), p.pages) << p.perPage;
        for (int page : {INT_MIN, -1, 0, INT_MAX, 2}) {
            chart.SetPage(page);
            EXPECT_GE(chart.Page(), 1) << p.perPage << " " << page;
            EXPECT_LE(chart.Page(), p.pages) << p.perPage << " " << page;
        }
        chart.DrawToBitmap(clWhite, chart.PanelRect());
    }
    EXPECT_THROW(chart.SetMaxPointsPerPage(INT_MIN), ChartException);
    EXPECT_EQ(chart.MaxPointsPerPage(), 0);

    chart.SetView3D(true);
    chart.DepthAxis().SetVisible(true);
    for (int z : {INT_MAX, INT_MIN, -1, 0, kZOrderRange.High}) {
        bars->SetZOrder(z);
        line->SetZOrder(-1);  // after it: one row further
        EXPECT_GE(bars->ZOrder(), kZOrderRange.Low) << z;
        EXPECT_LE(bars->ZOrder(), kZOrderRange.High) << z;
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        EXPECT_GE(chart.HighestZPosition(), bars->ZOrder()) << z;
        EXPECT_TRUE(std::isfinite(chart.DepthAxis().WorkingMaximum())) << z;
    }
}

}  // namespace
