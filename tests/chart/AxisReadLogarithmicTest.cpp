// A logarithmic axis whose fixed range reaches below 0: the chart can be
// put in that state at run time (Minimum is not checked against the
// logarithmic flag), so a stored chart that holds it must read back; only
// switching the flag on outside reading is refused.
#include "chart/component/AxisPanel.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/ChartSeries.h"

#include <gtest/gtest.h>

using namespace cb::chart;

TEST(AxisReadLogarithmic, AStoredNegativeRangeReadsBack) {
    TAxisPanel chart;
    chart.resize(400, 300);
    auto* s = chart.CreateSeries<TChartSeries>();
    for (int i = 1; i <= 5; ++i) s->AddPoint(i, i * 10);
    TChartAxis& a = chart.LeftAxis();
    // Reached at run time: logarithmic first, then a fixed range below 0.
    a.SetLogarithmic(true);
    a.SetManualRange(-5, 100);
    ASSERT_TRUE(a.Logarithmic());
    a.SetLogarithmic(false);
    // Outside reading the flag is refused and the axis stays linear.
    try {
        a.SetLogarithmic(true);
        ADD_FAILURE();
    } catch (const AxisException& e) {
        EXPECT_STREQ(e.what(), "Logarithmic Axis Min and Max values should be >= 0");
    }
    EXPECT_FALSE(a.Logarithmic());
    // Read from a stored chart (range before the flag, as it is stored).
    chart.SetLoading(true);
    a.SetMinimum(-5);
    a.SetMaximum(100);
    EXPECT_NO_THROW(a.SetLogarithmic(true));
    chart.SetLoading(false);
    EXPECT_TRUE(a.Logarithmic());
    EXPECT_EQ(a.Minimum(), -5);
    // It draws: the labels start at the smallest power the axis takes.
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    ASSERT_FALSE(a.LabelList().empty());
    EXPECT_GT(a.LabelList().front().Value, 0);
}
