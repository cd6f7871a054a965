// The series registry and helpers at their edges: the two kinds of bars
// are registered apart, series of no chart are copied and converted, and a
// function made for a series gets a name of its own.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/functions/AverageFunction.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "tests/chart/EdgeCharts.h"
#include "tests/chart/RegistryKept.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

using charttest::HeldValues;
using charttest::PointLabels;
using charttest::TRegistryKept;

}  // namespace

// Removing by the C++ type of TBarSeries drops only the vertical bars' class; the horizontal bars
// share that C++ type yet keep their own registered class until it is removed by itself.
TEST(SeriesHelpersEdges, EachKindOfBarsIsUnregisteredOnItsOwn) {
    RegisterStandardSeriesTypes();
    const TRegistryKept kept;
    TBarSeries vertical, horizontal;
    horizontal.SetOrientation(boHorizontal);
    UnregisterSeriesOrFunction(true, typeid(TBarSeries));
    EXPECT_EQ(SeriesTypes().FindSeriesClassOf(vertical), nullptr);
    ASSERT_NE(SeriesTypes().FindSeriesClassOf(horizontal), nullptr);
    // A registered class gives its description, here with a carriage return between the words; a
    // series whose class is no longer registered falls back to the class name.
    EXPECT_EQ(SeriesTypeDescription(horizontal), "Horizontal\rBar");
    EXPECT_EQ(SeriesTypeDescription(vertical), "TBarSeries");
    UnregisterSeriesClass(HorizBarSeriesClass());
    EXPECT_EQ(SeriesTypes().FindSeriesClassOf(horizontal), nullptr);
    // The other types stay.
    TLineSeries line;
    EXPECT_EQ(SeriesTypeDescription(line), "Line");
}

TEST(SeriesHelpersEdges, ASeriesOfNoChartIsCopiedAndConverted) {
    RegisterStandardSeriesTypes();
    // Made with new because ChangeSeriesClass below replaces the object; the unique_ptr converted
    // then owns whatever s points to.
    auto* line = new TLineSeries();
    line->SetName("Sales");
    line->SetTitle("Sales by year");
    const char* names[] = {"a", "b", "c"};
    int i = 0;
    for (double v : {1, 2, 3}) line->AddValue(v, std::string(names[i++]), clDefault);

    // The copy is owned by its own unique_ptr and, like its source, belongs to no chart.
    std::unique_ptr<TChartSeries> copy(DuplicateSeries(*line));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), line);
    EXPECT_NE(dynamic_cast<TLineSeries*>(copy.get()), nullptr);
    EXPECT_EQ(copy->ParentChart(), nullptr);
    EXPECT_EQ(HeldValues(*copy), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(PointLabels(*copy), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(copy->Title(), "Sales by year");

    // ChangeSeriesClass takes s by reference and points it at the new bar series; line is not used
    // after this.
    TChartSeries* s = line;
    ChangeSeriesClass(s, BarSeriesClass());
    std::unique_ptr<TChartSeries> converted(s);
    ASSERT_NE(converted, nullptr);
    ASSERT_NE(dynamic_cast<TBarSeries*>(converted.get()), nullptr);
    EXPECT_EQ(converted->Name(), "Sales");
    EXPECT_EQ(converted->Title(), "Sales by year");
    EXPECT_EQ(HeldValues(*converted), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(PointLabels(*converted), (std::vector<std::string>{"a", "b", "c"}));
}

// Function names are numbered across the whole chart, so the functions of two series get 1 and 2;
// a function of a series of no chart is numbered only among that series' own and starts again at
// 1.
TEST(SeriesHelpersEdges, AFunctionMadeForASeriesIsNamedApartFromTheOthersOfItsChart) {
    TChart chart;
    auto* a = chart.CreateSeries<TLineSeries>();
    auto* b = chart.CreateSeries<TLineSeries>();
    TPlotFunction* first = CreateSeriesFunction(*a, FunctionClassOf<TAveragePlotFunction>("TAveragePlotFunction"));
    TPlotFunction* second = CreateSeriesFunction(*b, FunctionClassOf<TAddPlotFunction>("TAddPlotFunction"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Name(), "PlotFunction1");
    EXPECT_EQ(second->Name(), "PlotFunction2");
    // Of a series of no chart, among its own.
    TLineSeries alone;
    TPlotFunction* own = CreateSeriesFunction(alone, FunctionClassOf<TAddPlotFunction>("TAddPlotFunction"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Name(), "PlotFunction1");
}

// A copy of a series with a function gets a function of its own, named
// apart from the others and set as the source's; a series changed to
// another class keeps its function under the function's name.
TEST(SeriesHelpersEdges, FunctionsOfCopiedAndConvertedSeriesKeepNames) {
    RegisterStandardSeriesTypes();
    TChart chart;
    auto* source = chart.CreateSeries<TLineSeries>();
    for (double v : {1, 2, 3, 4}) source->AddValue(v);
    const TFunctionClass& average = FunctionClassOf<TAveragePlotFunction>("TAveragePlotFunction");
    // Passing the average class makes the new series carry that function from the start; with no
    // other function in the chart it takes the number 1.
    TChartSeries* s = CreateSeriesOfClass(chart, SeriesClassOf<TLineSeries>("TLineSeries"), &average);
    ASSERT_NE(s->Function(), nullptr);
    EXPECT_EQ(s->Function()->Name(), "PlotFunction1");
    // The period and the data source are set before copying, so the copy and the converted series
    // can be checked for them.
    s->Function()->SetPeriod(2);
    s->SetDataSource(source);

    TChartSeries* copy = DuplicateSeries(*s);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->Function(), nullptr);
    // The copy's function takes the next free number in the chart, while the source's function
    // keeps its name.
    EXPECT_EQ(copy->Function()->Name(), "PlotFunction2");
    EXPECT_EQ(copy->Function()->Period(), 2);
    EXPECT_EQ(s->Function()->Name(), "PlotFunction1");

    // s is replaced by a bar series that keeps the function's name and period and the data source.
    ChangeSeriesClass(s, BarSeriesClass());
    ASSERT_NE(dynamic_cast<TBarSeries*>(s), nullptr);
    ASSERT_NE(s->Function(), nullptr);
    EXPECT_EQ(s->Function()->Name(), "PlotFunction1");
    EXPECT_EQ(s->Function()->Period(), 2);
    EXPECT_EQ(s->DataSource(), source);
}
