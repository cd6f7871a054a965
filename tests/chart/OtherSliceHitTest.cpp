// What a paint drew is what the mouse finds there: a grouped pie's other
// slice answers as the point after the pie's own (which the series never
// holds), for a hit test, a click and a mark tip, until the points change.
#include "chart/component/Chart.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/MarksTipTool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace cb::chart;

namespace {

// 50 40 6 3 1 grouped below 5 percent: the other slice (4) is drawn as
// point 5.
struct ShownGroupedPie {
    TChart chart;
    TPieSeries* pie;
    ShownGroupedPie() {
        chart.resize(400, 400);
        chart.SetView3D(false);
        pie = chart.CreateSeries<TPieSeries>();
        pie->Marks().SetVisible(false);
        const char* names[] = {"A", "B", "C", "D", "E"};
        int i = 0;
        for (double v : {50, 40, 6, 3, 1}) pie->AddValue(v, std::string(names[i++]), clDefault);
        pie->OtherSlice().SetStyle(poBelowPercent);
        pie->OtherSlice().SetValue(5);
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
        (void)chart.grab();
    }
    // Half way out along the middle of a slice of the last paint.
    QPoint Inside(int slice) const {
        const TPieAngle& a = pie->Angles().at(std::size_t(slice));
        const TPoint p = pie->AngleToPos(a.Mid, pie->XRadius() / 2.0, pie->YRadius() / 2.0);
        return {p.X, p.Y};
    }
};

}  // namespace

TEST(OtherSliceHit, TheOtherSliceIsThePointAfterThePies) {
    ShownGroupedPie s;
    ASSERT_EQ(s.pie->Angles().size(), 6u);
    const QPoint other = s.Inside(5);
    EXPECT_EQ(s.pie->PointAtPixel(other.x(), other.y()), 5);
    // The slices of the pie's own points answer as before.
    for (int i : {0, 1, 2}) {
        const QPoint p = s.Inside(i);
        EXPECT_EQ(s.pie->PointAtPixel(p.x(), p.y()), i) << i;
    }
    // The series holds its five points meanwhile.
    EXPECT_EQ(s.pie->PointCount(), 5);
    // A point more: the next paint draws the other slice after it.
    s.pie->AddValue(1, std::string("F"), clDefault);
    (void)s.chart.grab();
    EXPECT_EQ(s.pie->PointAtPixel(s.Inside(6).x(), s.Inside(6).y()), 6);
}

TEST(OtherSliceHit, AClickOnTheOtherSliceReachesTheHandlers) {
    ShownGroupedPie s;
    int seriesIndex = -2, chartIndex = -2;
    s.pie->OnClick = [&](TChartSeries*, int index, TPlotMouseButton, unsigned, int, int) { seriesIndex = index; };
    s.chart.OnClickSeries = [&](TCustomChart*, TChartSeries*, int index, TPlotMouseButton, unsigned, int, int) {
        chartIndex = index;
    };
    QTest::mouseClick(&s.chart, Qt::LeftButton, {}, s.Inside(5));
    EXPECT_EQ(seriesIndex, 5);
    EXPECT_EQ(chartIndex, 5);
}

TEST(OtherSliceHit, AMarkTipOverTheOtherSliceNamesIt) {
    ShownGroupedPie s;
    const int delay = TMarksTipTool::MouseDelay();
    TMarksTipTool::SetMouseDelay(0);
    auto* tips = new TMarksTipTool();
    s.chart.Tools().AddTool(tips);
    tips->SetStyle(smsLabelValue);
    QTest::mouseMove(&s.chart, s.Inside(5));
    EXPECT_EQ(s.chart.toolTip().toStdString(), "Other 4");
    QTest::mouseMove(&s.chart, s.Inside(1));
    EXPECT_EQ(s.chart.toolTip().toStdString(), "B 40");
    TMarksTipTool::SetMouseDelay(delay);
}
