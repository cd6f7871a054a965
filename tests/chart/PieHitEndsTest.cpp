// The pie's hit test at the ends of a pixel: a slice answers under the mouse,
// and a pixel anywhere an int reaches answers no slice, asked directly or
// through the chart's hit test, grouped or not.
#include "chart/component/Chart.h"
#include "chart/series/pie/PieSeries.h"

#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

using namespace cb::chart;

namespace {

struct ShownPie {
    TChart chart;
    TPieSeries* pie;
    explicit ShownPie(bool grouped) {
        chart.resize(600, 400);
        chart.SetView3D(false);
        pie = chart.CreateSeries<TPieSeries>();
        pie->Marks().SetVisible(false);
        for (double v : {50, 40, 6, 3, 1}) pie->AddValue(v);
        if (grouped) {
            pie->OtherSlice().SetStyle(poBelowPercent);
            pie->OtherSlice().SetValue(5);
        }
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
        chart.grab();
    }
    // A pixel halfway out along the middle of slice index.
    QPoint InSlice(int index) {
        const TPieAngle& a = pie->Angles()[std::size_t(index)];
        const double at = a.Mid + pie->Rotation();
        return {pie->CircleXCenter() + int(std::cos(at) * pie->XRadius() / 2),
                pie->CircleYCenter() - int(std::sin(at) * pie->YRadius() / 2)};
    }
};

}  // namespace

TEST(PieHitEnds, ASliceAnswersUnderTheMouseAndNoPixelOverflows) {
    for (bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "plain");
        ShownPie p(grouped);
        int clicked = -1;
        p.pie->OnClick = [&](TChartSeries*, int index, TPlotMouseButton, unsigned, int, int) { clicked = index; };
        const QPoint at = p.InSlice(1);
        QTest::mouseClick(&p.chart, Qt::LeftButton, {}, at);
        EXPECT_EQ(clicked, 1);
        EXPECT_EQ(p.pie->PointAtPixel(at.x(), at.y()), 1);

        const int ends[] = {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX - 1, INT_MAX};
        for (int x : ends)
            for (int y : ends) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                EXPECT_EQ(p.pie->PointAtPixel(x, y), -1);
                const TChartHit hit = p.chart.HitTest(x, y, false);
                EXPECT_NE(hit.Kind, cpSeries);
                const double a = p.pie->PointToAngle(x, y);
                EXPECT_TRUE(a >= 0 && a <= 2 * std::numbers::pi) << a;
            }
    }
}
