// A shape series takes its two points only from another shape: any other
// series offered as its source is refused and the shape keeps its place.
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/shape/ShapeSeries.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace cb::chart;

namespace {

std::tuple<double, double, double, double> Place(TChartShape& s) {
    return {s.X0(), s.Y0(), s.X1(), s.Y1()};
}

}  // namespace

TEST(ShapeDataSource, OnlyAnotherShapeFeedsAShape) {
    TChart chart;
    auto* shape = chart.CreateSeries<TChartShape>();
    shape->SetX0(10);
    shape->SetY0(20);
    shape->SetX1(30);
    shape->SetY1(40);
    auto* line = chart.CreateSeries<TLineSeries>();
    auto* bar = chart.CreateSeries<TBarSeries>();
    auto* pie = chart.CreateSeries<TPieSeries>();
    for (TChartSeries* s :
         {static_cast<TChartSeries*>(line), static_cast<TChartSeries*>(bar), static_cast<TChartSeries*>(pie)}) {
        s->AddValue(5);
        s->AddValue(7);
        SCOPED_TRACE(typeid(*s).name());
        EXPECT_FALSE(shape->FunctionAcceptsSource(s));
        EXPECT_THROW(shape->ConnectDataSource(s, true), ChartException);
        EXPECT_THROW(shape->SetDataSource(s), ChartException);
        EXPECT_THROW(shape->AddDataSource(s), ChartException);
        EXPECT_TRUE(shape->DataSources().empty());
        EXPECT_EQ(shape->PointCount(), 2);
        EXPECT_EQ(Place(*shape), std::make_tuple(10.0, 20.0, 30.0, 40.0));
    }
    // Another shape is taken, and its place copied.
    auto* other = chart.CreateSeries<TChartShape>();
    other->SetX0(1);
    other->SetY0(2);
    other->SetX1(3);
    other->SetY1(4);
    EXPECT_TRUE(shape->FunctionAcceptsSource(other));
    shape->SetDataSource(other);
    EXPECT_EQ(shape->DataSource(), other);
    EXPECT_EQ(Place(*shape), std::make_tuple(1.0, 2.0, 3.0, 4.0));
    // A shape still feeds other kinds as before.
    EXPECT_NO_THROW(line->SetDataSource(other));
}
