// The series functions, checked against results that a separate Python
// program computes from the same points.
#include "chart/axis/ChartAxis.h"
#include "chart/component/AxisPanel.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotExceptions.h"
#include "chart/functions/AverageFunction.h"
#include "chart/functions/CustomFunction.h"
#include "chart/functions/HighLowFunctions.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/functions/SortedFunctions.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/line/LineSeries.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Copies the first ValueCount() entries of the list's data.
std::vector<double> Values(const TChartValueList& l) {
    return std::vector<double>(l.Data(), l.Data() + l.ValueCount());
}

// Any name not matched, including "mode", gives the mode function.
std::unique_ptr<TPlotFunction> Make(const std::string& name) {
    if (name == "add") return std::make_unique<TAddPlotFunction>();
    if (name == "subtract") return std::make_unique<TSubtractPlotFunction>();
    if (name == "multiply") return std::make_unique<TMultiplyPlotFunction>();
    if (name == "divide") return std::make_unique<TDividePlotFunction>();
    if (name == "high") return std::make_unique<THighPlotFunction>();
    if (name == "low") return std::make_unique<TLowPlotFunction>();
    if (name == "average") return std::make_unique<TAveragePlotFunction>();
    if (name == "median") return std::make_unique<TMedianPlotFunction>();
    return std::make_unique<TModePlotFunction>();
}

// Uses 17 significant digits so each double round-trips exactly when the reference program reads
// it. An empty vector gives an empty string.
std::string Join(const std::vector<double>& v) {
    std::ostringstream s;
    s.precision(17);
    for (std::size_t i = 0; i < v.size(); ++i) s << (i ? "," : "") << v[i];
    return s.str();
}

// Empty items are skipped, so an empty field gives an empty vector. std::stod throws on an item
// that is not a number.
std::vector<double> Split(const std::string& text) {
    std::vector<double> v;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ','))
        if (!item.empty()) v.push_back(std::stod(item));
    return v;
}

// The reference program's answers, name -> (positions, values).
std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> Reference(const std::string& input) {
    const std::string in = testing::TempDir() + "functions_in.txt";
    const std::string out = testing::TempDir() + "functions_out.txt";
    std::ofstream(in) << input;
    const std::string command =
        "python3 " + std::string(CB_SOURCE_DIR) + "/tests/chart/function_reference.py < " + in + " > " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> r;
    std::ifstream file(out);
    std::string line;
    while (std::getline(file, line)) {
        const auto a = line.find('|'), b = line.find('|', a + 1);
        r[line.substr(0, a)] = {Split(line.substr(a + 1, b - a - 1)), Split(line.substr(b + 1))};
    }
    return r;
}

struct Source {
    std::vector<double> x, y;
};

TEST(Functions, MatchTheReferenceProgram) {
    const std::map<std::string, Source> sources = {
        {"mixed", {{1, 2, 3, 4, 5, 7, 8, 12}, {3, -1, 4, -1, -5, 9, -2, 6}}},
        {"negative", {{0, 1, 2, 3, 4}, {-4, -8, -2, -8, -6}}},
        {"single", {{5}, {2.5}}},
        {"empty", {{}, {}}},
    };
    struct Period {
        double period;
        const char* style;
        TFunctionPeriodStyle value;
    };
    const std::vector<Period> periods = {
        {0, "points", TFunctionPeriodStyle::psNumPoints},   {0.3, "points", TFunctionPeriodStyle::psNumPoints},
        {1, "points", TFunctionPeriodStyle::psNumPoints},   {2, "points", TFunctionPeriodStyle::psNumPoints},
        {2.5, "points", TFunctionPeriodStyle::psNumPoints}, {3, "points", TFunctionPeriodStyle::psNumPoints},
        {20, "points", TFunctionPeriodStyle::psNumPoints},  {0.3, "range", TFunctionPeriodStyle::psRange},
        {2.5, "range", TFunctionPeriodStyle::psRange},      {100, "range", TFunctionPeriodStyle::psRange},
    };
    const std::vector<std::pair<const char*, TFunctionPeriodAlign>> aligns = {
        {"first", TFunctionPeriodAlign::paFirst},
        {"center", TFunctionPeriodAlign::paCenter},
        {"last", TFunctionPeriodAlign::paLast}};
    const char* functions[] = {"add", "subtract", "high", "low", "average", "median", "mode"};

    struct Ours {
        std::string name;
        std::vector<double> x, y;
    };
    std::vector<Ours> ours;
    std::string input;
    // The full cross product gives 4 sources × 10 periods × 3 aligns × 7 functions × 2 output
    // kinds = 1680 cases. std::to_string writes six decimals (0.3 becomes "0.300000"), the same in
    // the name and the input line.
    for (const auto& [sourceName, src] : sources)
        for (const Period& p : periods)
            for (const auto& [alignName, align] : aligns)
                for (const char* f : functions)
                    for (bool single : {false, true}) {
                        const std::string name = std::string(f) + " of " + sourceName + " period " +
                                                 std::to_string(p.period) + " " + p.style + " " + alignName +
                                                 (single ? " bar" : " line");
                        // Each input line is name|function|period|style|align|bar flag|x list|y
                        // list, in the field order the reference script reads.
                        input += name + "|" + f + "|" + std::to_string(p.period) + "|" + p.style + "|" + alignName +
                                 "|" + (single ? "1" : "0") + "|" + Join(src.x) + "|" + Join(src.y) + "\n";
                        // A fresh chart per case keeps any state from carrying over between cases.
                        TAxisPanel chart;
                        TChartSeries* s = chart.CreateSeries<TLineSeries>();
                        for (std::size_t i = 0; i < src.x.size(); ++i) s->AddPoint(src.x[i], src.y[i]);
                        TChartSeries* out = single ? static_cast<TChartSeries*>(chart.CreateSeries<TBarSeries>())
                                                   : chart.CreateSeries<TLineSeries>();
                        auto fn = Make(f);
                        fn->SetPeriod(p.period);
                        fn->SetPeriodStyle(p.value);
                        fn->SetPeriodAlign(align);
                        out->AttachFunction(std::move(fn));
                        // The results are read right after the data source is set.
                        out->SetDataSource(s);
                        ours.push_back({name, Values(out->XValues()), Values(out->YValues())});
                    }
    const auto reference = Reference(input);
    // Names are unique per case, so the reference must answer with exactly one line for each of
    // our cases.
    ASSERT_EQ(reference.size(), ours.size());
    for (const Ours& o : ours) {
        SCOPED_TRACE(o.name);
        const auto it = reference.find(o.name);
        ASSERT_NE(it, reference.end());
        ASSERT_EQ(o.x.size(), it->second.first.size());
        for (std::size_t i = 0; i < o.x.size(); ++i) {
            // Both X and Y are compared within 1e-9 to allow for different summation rounding.
            EXPECT_NEAR(o.x[i], it->second.first[i], 1e-9) << i;
            EXPECT_NEAR(o.y[i], it->second.second[i], 1e-9) << i;
        }
    }
}

// Several data sources: the value at each index across them.
TEST(Functions, AcrossSources) {
    struct Case {
        const char* function;
        std::vector<std::vector<double>> sources;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"add", {{1, 2, 3}, {10, 20}}, {11, 22, 3}},
        {"subtract", {{10, 10, 10}, {1, 2, 3}, {1, 1, 1}}, {8, 7, 6}},
        {"multiply", {{2, 3}, {4, 5}}, {8, 15}},
        {"divide", {{8, 9}, {2, 0}}, {4, 9}},      // a divisor of 0 is skipped
        {"high", {{-3, -7}, {-5, -1}}, {-3, -1}},  // all negative: never 0
        // Where the first source has no point, the extreme is of the sources
        // that have one (-2, 7), not of them and a 0 no source holds.
        {"high", {{5}, {-4, -2}}, {5, -2}},
        {"low", {{-3}, {-5, 7}}, {-5, 7}},
        {"average", {{1, 2}, {3, 4}, {5, 6}}, {3, 4}},
        {"median", {{1, 9}, {5, 1}, {3, 4}, {7, 2}}, {4, 3}},
        {"mode", {{1, 2}, {2, 3}, {2, 3}, {3, 2}}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        TAxisPanel chart;
        auto* out = chart.CreateSeries<TLineSeries>();
        out->AttachFunction(Make(c.function));
        for (const auto& values : c.sources) {
            auto* s = chart.CreateSeries<TLineSeries>();
            for (double v : values) s->AddValue(v);
            // Each call adds one more source rather than replacing the earlier ones.
            out->ConnectDataSource(s, false);
        }
        // Worked results: subtract takes the first source minus the rest, 10 - 1 - 1 = 8. The
        // median of {1, 5, 3, 7} is (3 + 5) / 2 = 4. The mode at index 1, {2, 3, 3, 2}, is a tie,
        // and 2 wins.
        EXPECT_EQ(Values(out->YValues()), c.expected);
    }
}

TEST(Functions, NullsAndSortedExtremes) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TLineSeries>();
    for (double v : {1.0, 2.0, 2.0, 3.0, 3.0}) s->AddValue(v);
    // The null point counts as 0 in the sum but still counts as a point when nulls are included.
    s->AddNullValue();
    auto* out = chart.CreateSeries<TBarSeries>();
    auto average = std::make_unique<TAveragePlotFunction>();
    TAveragePlotFunction* a = average.get();
    out->AttachFunction(std::move(average));
    out->SetDataSource(s);
    // The six points including the null sum to 11, giving 11/6. Without the null there are five
    // points, giving 11/5.
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{11.0 / 6}));
    a->SetIncludeNulls(false);
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{11.0 / 5}));
    // Attaching another function recalculates the output from the same source.
    out->AttachFunction(std::make_unique<TModePlotFunction>());
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{2}));  // runs of 2 and of 3: the smaller wins
    auto median = std::make_unique<TMedianPlotFunction>();
    median->SetIncludeNulls(false);
    out->AttachFunction(std::move(median));
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{2}));  // 1 2 2 3 3 without the null 0
}

TEST(Functions, PeriodsThatWouldNeverEnd) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TLineSeries>();
    for (double x : {0.0, 5.0, 1e6}) s->AddPoint(x, 1);
    auto* out = chart.CreateSeries<TLineSeries>();
    auto f = std::make_unique<TAddPlotFunction>();
    TPlotFunction* fn = f.get();
    out->AttachFunction(std::move(f));
    out->SetDataSource(s);
    fn->SetPeriodStyle(TFunctionPeriodStyle::psRange);
    try {
        // The points span 0 to 1e6, so a range of 1e-6 would need 1e12 periods, and the setter
        // refuses it.
        fn->SetPeriod(1e-6);  // 1e12 periods
        ADD_FAILURE() << "no error";
    } catch (const ChartException& e) {
        EXPECT_NE(std::string(e.what()).find("too small"), std::string::npos) << e.what();
    }
    EXPECT_EQ(out->PointCount(), 0);
    // After the refusal the output has no points and no update hold left behind.
    EXPECT_FALSE(out->UpdatesHeld());
    fn->SetPeriod(500000);
    // The ranges [0, 500000) and [500000, 1e6) plus the last point: the first holds x = 0 and 5,
    // giving 1 + 1 = 2. The empty second range gives 0, and x = 1e6 gives 1.
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{2, 0, 1}));
}

TEST(Functions, CustomFunctionAsksItsHandler) {
    TAxisPanel chart;
    auto* out = chart.CreateSeries<TLineSeries>();
    auto f = std::make_unique<TCustomPlotFunction>();
    TCustomPlotFunction* fn = f.get();
    // A custom function starts with a period of 1.
    EXPECT_EQ(fn->Period(), 1);
    out->AttachFunction(std::move(f));
    EXPECT_EQ(out->PointCount(), 0);  // no handler
    // Holding recalculation lets the handler and the period be set with a single recalculation at
    // release.
    fn->HoldRecalculation();
    fn->OnCalculate = [](TCustomPlotFunction*, double x, double& y) { y = x * x; };
    fn->SetPeriod(0.5);
    fn->ReleaseRecalculation();
    // With a period of 0.5, 100 points run from x = 0 to 99 × 0.5 = 49.5, and each y is x².
    ASSERT_EQ(out->PointCount(), 100);
    EXPECT_EQ(out->XValues().Value(99), 49.5);
    EXPECT_EQ(out->YValues().Value(99), 49.5 * 49.5);
    // Points computed by the function are not flagged as manual data.
    EXPECT_FALSE(out->ManualData());
}

TEST(Functions, RegisteredOnTheStandardPage) {
    RegisterStandardFunctionTypes();
    std::vector<std::string> names;
    for (int i = 0; i < SeriesTypes().Count(); ++i)
        if (const TFunctionClass* f = SeriesTypes().GetItem(i)->FunctionClass) {
            names.push_back(SeriesTypes().GetItem(i)->DescriptionText());
            EXPECT_NE(f->Create(), nullptr);
        }
    // The custom "y = f(x)" entry sits between Average and Median in registration order.
    EXPECT_EQ(names, (std::vector<std::string>{"Add", "Subtract", "Multiply", "Divide", "High", "Low", "Average",
                                               "y = f(x)", "Median", "Mode"}));
}

}  // namespace

namespace {

// A period or a number of points a function cannot work with is refused at
// its setter and the function keeps what it had; the ends it can work with
// give results.
TEST(Functions, SettingsAtTheEndsOfWhatTheyTake) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TBarSeries>();
    // The points are (1, 10), (2, 20) and (3, 30).
    for (double x : {1.0, 2.0, 3.0}) s->AddPoint(x, x * 10);
    auto* out = chart.CreateSeries<TBarSeries>();
    auto f = std::make_unique<TAddPlotFunction>();
    TPlotFunction* fn = f.get();
    out->AttachFunction(std::move(f));
    out->SetDataSource(s);
    fn->SetPeriod(2);
    // Negative, infinite, NaN and the smallest negative normal period are each refused.
    for (double bad : {-1.0, -inf, inf, std::numeric_limits<double>::quiet_NaN(), -DBL_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(fn->SetPeriod(bad), ChartException);
        EXPECT_EQ(fn->Period(), 2);
        EXPECT_EQ(Values(out->YValues()), (std::vector<double>{30}));  // 1 and 2; the third alone adds nothing
    }
    // The largest period: no group of points is that long, and one range
    // holds them all.
    fn->SetPeriod(DBL_MAX);
    EXPECT_EQ(out->PointCount(), 0);
    fn->SetPeriodStyle(TFunctionPeriodStyle::psRange);
    // One range holds all three points, 10 + 20 + 30 = 60, and its X position stays finite despite
    // the huge period.
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{60}));
    EXPECT_TRUE(std::isfinite(out->XValues().Value(0)));

    auto* curve = chart.CreateSeries<TLineSeries>();
    auto c = std::make_unique<TCustomPlotFunction>();
    TCustomPlotFunction* custom = c.get();
    custom->OnCalculate = [](TCustomPlotFunction*, double x, double& y) { y = x; };
    curve->AttachFunction(std::move(c));
    ASSERT_EQ(curve->PointCount(), 100);
    // Limits are 0..1000000; each value just outside, and each int extreme, is refused with the
    // value in the message.
    for (int bad : {INT_MIN, -1, 1000001, INT_MAX}) {
        SCOPED_TRACE(bad);
        try {
            custom->SetNumPoints(bad);
            ADD_FAILURE() << "taken";
        } catch (const ChartException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The number of points must be from 0 to 1000000, not " + std::to_string(bad) + ".");
        }
        // A refused count leaves both the setting and the 100 computed points as they were.
        EXPECT_EQ(custom->NumPoints(), 100);
        EXPECT_EQ(curve->PointCount(), 100);
    }
    custom->SetNumPoints(0);
    EXPECT_EQ(curve->PointCount(), 0);
    custom->SetNumPoints(1);
    // A single point sits at x = 0, and the identity handler gives y = 0.
    EXPECT_EQ(Values(curve->YValues()), (std::vector<double>{0}));
}

}  // namespace

namespace {

// Periods of a range on dates: on an exact date-time axis a period of about
// a month runs to the first of the next month; otherwise it is the period's
// length in days.
TEST(Functions, RangePeriodsOnDatesFollowTheCalendar) {
    RegisterStandardSeriesTypes();
    RegisterStandardFunctionTypes();
    const TFunctionClass* average = nullptr;
    // Looks up the Average function class by its description text.
    for (int i = 0; i < SeriesTypes().Count(); ++i)
        if (SeriesTypes().GetItem(i)->FunctionClass && SeriesTypes().GetItem(i)->DescriptionText() == "Average")
            average = SeriesTypes().GetItem(i)->FunctionClass;
    ASSERT_NE(average, nullptr);
    const auto day = [](int y, int m, int d) { return cb::rtl::EncodeDate(y, m, d); };
    struct Case {
        bool exact;
        std::vector<double> starts;
    };
    // On an exact axis the first range runs from the first point to the start of the next month,
    // and each later range is one calendar month, giving four starts. Otherwise the ranges are 30
    // days each from the first point, giving three starts over the 90 days.
    const Case cases[] = {
        {true, {day(2024, 1, 10), day(2024, 2, 1), day(2024, 3, 1), day(2024, 4, 1)}},
        {false, {day(2024, 1, 10), day(2024, 2, 9), day(2024, 3, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exact);
        TAxisPanel chart;
        TChartSeries* source = CreateSeriesOfClass(chart, *FindSeriesClassByName("TLineSeries"));
        source->XValues().SetDateTime(true);
        for (int i = 0; i < 90; ++i) source->AddPoint(day(2024, 1, 10) + i, 1);  // to 8 April
        chart.BottomAxis().SetExactDateTime(c.exact);
        TChartSeries* out = CreateSeriesOfClass(chart, *FindSeriesClassByName("TLineSeries"), average);
        TPlotFunction* fn = out->Function();
        fn->SetPeriodStyle(TFunctionPeriodStyle::psRange);
        fn->SetPeriodAlign(TFunctionPeriodAlign::paFirst);
        fn->SetPeriod(30);
        out->SetDataSource(source);
        EXPECT_TRUE(out->XValues().DateTime());
        EXPECT_EQ(Values(out->XValues()), c.starts);
        // Every source value is 1, so each range averages to 1.
        EXPECT_EQ(Values(out->YValues()), std::vector<double>(c.starts.size(), 1));
    }
}

}  // namespace

namespace {

// A function reads the source's list that the output series' ValueSource
// names (in any case; the Y list when no list has the name); the median
// and the mode read the source's Y list whatever it names.
TEST(Functions, ReadTheListTheValueSourceNames) {
    struct Case {
        const char* function;
        const char* valueSource;
        double expected;
    };
    // The bubble radii are 10, 20 and 30, and Y is 1, 2, 3. "RADIUS" matches in any case, so add
    // gives 60. An empty or unknown name falls back to Y, giving 6. The median and the mode read
    // Y: the median is 2, and with each value once the mode is 1.
    const Case cases[] = {
        {"add", "", 6},         {"add", "RADIUS", 60},   {"add", "Depth", 6},
        {"high", "radius", 30}, {"median", "Radius", 2}, {"mode", "Radius", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " of " + c.valueSource);
        TAxisPanel chart;
        auto* bubbles = chart.CreateSeries<TBubbleSeries>();
        bubbles->AddBubblePoint(1, 1, 10);
        bubbles->AddBubblePoint(2, 2, 20);
        bubbles->AddBubblePoint(3, 3, 30);
        auto* out = chart.CreateSeries<TBarSeries>();
        out->YValues().SetValueSource(c.valueSource);
        out->AttachFunction(Make(c.function));
        out->SetDataSource(bubbles);
        EXPECT_EQ(Values(out->YValues()), (std::vector<double>{c.expected}));
        // The single output point always sits at x = 2, the middle of 1 to 3.
        EXPECT_EQ(Values(out->XValues()), (std::vector<double>{2}));
    }
}

}  // namespace
