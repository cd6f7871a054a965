// A value list inside its series on a chart: a new source field refills
// the series, and the default date-time flag is the flag a list starts
// with.
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/component/Chart.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/line/LineSeries.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace cb::chart;

// Naming another source field refills the series from its data source
// (only on a change); a series without a source keeps its points.
TEST(ValueListOwner, NewValueSourceRefillsTheSeries) {
    TChart chart;
    auto* source = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 6; ++i) source->AddValue(i * 10);
    auto* copy = chart.CreateSeries<TLineSeries>();
    copy->SetDataSource(source);
    ASSERT_EQ(copy->PointCount(), 6);
    copy->RemoveAllPoints();
    copy->YValues().SetValueSource("");
    EXPECT_EQ(copy->PointCount(), 0);  // unchanged: nothing asked
    copy->YValues().SetValueSource("Y");
    EXPECT_EQ(copy->PointCount(), 6);
    EXPECT_EQ(copy->YValues().Value(5), 50);

    auto* alone = chart.CreateSeries<TLineSeries>();
    alone->AddValue(3);
    alone->YValues().SetValueSource("Amount");
    EXPECT_EQ(alone->PointCount(), 1);
    EXPECT_EQ(alone->YValues().ValueSource(), "Amount");
}

// SetDefaultDateTime sets the flag and what counts as its default (which a
// file leaves out); a later SetDateTime changes the flag only.
TEST(ValueListOwner, DefaultDateTime) {
    TChartValueList l(nullptr, "End");
    EXPECT_FALSE(l.DateTime());
    l.SetDefaultDateTime(true);
    EXPECT_TRUE(l.DateTime());
    EXPECT_FALSE(l.IsDateTimeStored());
    l.SetDateTime(false);
    EXPECT_FALSE(l.DateTime());
    EXPECT_TRUE(l.IsDateTimeStored());
}

// Turning a list's dates on or off repaints the chart; the same value does
// not.
TEST(ValueListOwner, DateTimeRepaintsTheChartOnChange) {
    TChart chart;
    chart.resize(300, 200);
    auto* s = chart.CreateSeries<TLineSeries>();
    s->AddValue(1);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    auto* canvas = dynamic_cast<TPlotCanvas3D*>(chart.Canvas());
    ASSERT_NE(canvas, nullptr);
    for (bool on : {false, true, true, false}) {
        chart.repaint();
        ASSERT_FALSE(canvas->IsDirty());
        const bool change = s->XValues().DateTime() != on;
        s->XValues().SetDateTime(on);
        EXPECT_EQ(canvas->IsDirty(), change) << on;
    }
}
