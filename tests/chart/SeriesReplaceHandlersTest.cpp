// A series changed to another class keeps the handlers a program gave it:
// a click on the new series reaches the old series' click handlers.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace cb::chart;

// A line series with every handler set is changed to a bar series found by name; the handlers must
// survive and still fire when the series is drawn and clicked.
TEST(SeriesReplace, ChangedClassKeepsEveryHandlerAndClicksReachIt) {
    RegisterStandardSeriesTypes();
    TChart chart;
    chart.resize(600, 400);
    chart.SetView3D(false);
    chart.Zoom().Allow = false;
    TChartSeries* s = chart.CreateSeries<TLineSeries>();
    s->Marks().SetVisible(false);
    for (double v : {10.0, 40.0, 20.0, 30.0}) s->AddValue(v);
    int clicked = -1, doubleClicked = -1, handled = 0;
    s->OnClick = [&](TChartSeries*, int index, TPlotMouseButton, unsigned, int, int) { clicked = index; };
    s->OnDblClick = [&](TChartSeries*, int index, TPlotMouseButton, unsigned, int, int) { doubleClicked = index; };
    // Always true once incremented, so adds go ahead while still being counted.
    s->OnBeforeAdd = [&](TChartSeries*) { return ++handled > 0; };
    s->OnAfterAdd = [&](TChartSeries*, int) { ++handled; };
    s->OnClearValues = [&](TChartSeries*) { ++handled; };
    s->OnGetMarkText = [&](TChartSeries*, int, std::string&) { ++handled; };
    s->BeforeDrawValues = [&](TChartSeries*) { ++handled; };
    s->AfterDrawValues = [&](TChartSeries*) { ++handled; };

    // The lookup by name relies on the registration at the top of the test.
    ChangeSeriesClass(s, *FindSeriesClassByName("TBarSeries"));
    ASSERT_NE(dynamic_cast<TBarSeries*>(s), nullptr);
    EXPECT_TRUE(s->OnClick && s->OnDblClick && s->OnBeforeAdd && s->OnAfterAdd && s->OnClearValues && s->OnGetMarkText);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    chart.grab();
    // Reset after the screen paint, so only the bitmap draw below is counted.
    handled = 0;
    chart.DrawToBitmap(clWhite, chart.PanelRect())->Canvas().ReleasePainter();
    EXPECT_GE(handled, 2);  // before and after drawing the values
    // Five pixels right of point 1's X and ten above the plot's bottom, inside the bar of value
    // 40.
    const QPoint bar(s->ScreenX(1) + 5, chart.ChartRect().Bottom - 10);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, bar);
    EXPECT_EQ(clicked, 1);
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, bar);
    EXPECT_EQ(doubleClicked, 1);
}
