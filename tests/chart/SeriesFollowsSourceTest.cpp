// A series fed by another follows it point by point: X and Y trade places
// between horizontal and vertical series, extra value lists the source
// lacks read 0, point colours and labels come along; a source that goes
// leaves a series that shows what is left.
#include "chart/component/AxisPanel.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

std::vector<double> Values(const TChartValueList& l) {
    return std::vector<double>(l.Data(), l.Data() + l.ValueCount());
}

// A series with a third value list of its own.
struct ThreeListSeries : TChartSeries {
    TChartValueList* Size;
    ThreeListSeries() { Size = new TChartValueList(this, "Size"); }
};

}  // namespace

TEST(SeriesFollowsSource, PointsCopiedOneByOne) {
    TAxisPanel chart;
    auto* source = chart.CreateSeries<TLineSeries>();
    auto* vertical = chart.CreateSeries<TLineSeries>();
    auto* horizontal = chart.CreateSeries<TBarSeries>();
    horizontal->SetOrientation(boHorizontal);
    auto* extra = chart.CreateSeries<ThreeListSeries>();
    for (TChartSeries* s : std::vector<TChartSeries*>{vertical, horizontal, extra}) s->SetDataSource(source);
    source->AddPoint(1, 10, "one");
    source->AddPoint(2, 20, "", 0x0000FF);
    source->AddPoint(3, 30);
    EXPECT_EQ(Values(vertical->XValues()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(vertical->YValues()), (std::vector<double>{10, 20, 30}));
    // A horizontal series keeps its values on X: the source's values go there.
    EXPECT_EQ(Values(horizontal->XValues()), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Values(horizontal->YValues()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(*extra->Size), (std::vector<double>{0, 0, 0}));
    for (TChartSeries* s : std::vector<TChartSeries*>{vertical, horizontal, extra}) {
        EXPECT_EQ(s->PointLabel(0), "one");
        EXPECT_EQ(s->PointLabel(1), "");
        // The one coloured point keeps its colour; the others stay automatic.
        EXPECT_EQ(s->StoredPointColor(0), clDefault);
        EXPECT_EQ(s->StoredPointColor(1), 0x0000FFu);
        EXPECT_EQ(s->StoredPointColor(2), clDefault);
    }
    // Held updates: the followers see the whole change once, at the release.
    int cleared = 0;
    vertical->OnClearValues = [&](TChartSeries*) { ++cleared; };
    source->HoldUpdates();
    for (int i = 4; i <= 6; ++i) source->AddPoint(i, i * 10);
    EXPECT_EQ(vertical->PointCount(), 3);
    source->ReleaseUpdates();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(Values(vertical->YValues()), (std::vector<double>{10, 20, 30, 40, 50, 60}));
}

// A function fed by two series: when one of them is freed the result is
// computed again from the one left, never kept from the freed one.
TEST(SeriesFollowsSource, FreedSourceOfAFunction) {
    TAxisPanel chart;
    auto* a = chart.CreateSeries<TLineSeries>();
    auto* b = chart.CreateSeries<TLineSeries>();
    auto* sum = chart.CreateSeries<TLineSeries>();
    for (double v : {1.0, 2.0}) a->AddValue(v);
    for (double v : {10.0, 20.0}) b->AddValue(v);
    sum->AttachFunction(std::make_unique<TAddPlotFunction>());
    sum->ConnectDataSource(a, false);
    sum->ConnectDataSource(b, false);
    ASSERT_EQ(sum->PointCount(), 2);
    const std::vector<double> before = Values(sum->YValues());
    delete b;
    EXPECT_EQ(sum->DataSources(), std::vector<TChartSeries*>{a});
    EXPECT_NE(Values(sum->YValues()), before);
    // What the function gives for A alone.
    auto* alone = chart.CreateSeries<TLineSeries>();
    alone->AttachFunction(std::make_unique<TAddPlotFunction>());
    alone->SetDataSource(a);
    EXPECT_EQ(Values(sum->YValues()), Values(alone->YValues()));
    // The last source freed: a series that follows clears empties itself.
    delete a;
    EXPECT_TRUE(sum->DataSources().empty());
    EXPECT_EQ(sum->PointCount(), 0);
}
