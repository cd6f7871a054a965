// 100 % stacks of bars with values of both signs: the positive values fill
// 0 to 100 % of their total above the origin, the negative ones 0 to
// -100 % of theirs below it, and no bar covers another.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

using namespace cb::chart;

namespace {

TColor PixelAt(cb::gfx::TBitmap& b, int x, int y) {
    const QRgb c = b.Image().pixel(x, y);
    return cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c));
}

}  // namespace

TEST(BarHundredPercentSigns, NegativeValuesFillTheirShareBelowTheOrigin) {
    RegisterStandardSeriesTypes();
    for (const char* kind : {"TBarSeries", "THorizBarSeries"}) {
        TChart chart;
        chart.resize(500, 400);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        const TColor colours[] = {clRed, clBlue, clGreen};
        // Point 0: 3 and 1 above the origin, -2 below; point 1: all above.
        const std::vector<double> values[] = {{3, 1}, {-2, 1}, {1, 2}};
        std::vector<TBarSeries*> s;
        for (int k = 0; k < 3; ++k) {
            s.push_back(static_cast<TBarSeries*>(CreateSeriesOfClass(chart, *FindSeriesClassByName(kind))));
            s[k]->SetMultiBar(mbStacked100);
            s[k]->Marks().SetVisible(false);
            s[k]->BarPen().Hide();
            s[k]->SetSeriesColor(colours[k]);
            for (double v : values[k]) s[k]->AddValue(v);
        }
        auto picture = chart.DrawToBitmap(clWhite, chart.PanelRect());
        picture->Canvas().ReleasePainter();
        const bool vertical = s[0]->YMandatory();
        TChartAxis& valueAxis = vertical ? chart.LeftAxis() : chart.BottomAxis();
        SCOPED_TRACE(kind);
        EXPECT_LE(valueAxis.Minimum(), -100);
        EXPECT_GE(valueAxis.Maximum(), 100);
        // Both ends of each bar of point 0, in percent of its pile.
        const struct {
            int series;
            double from, to;
        } bars[] = {{0, 0, 75}, {1, 0, -100}, {2, 75, 100}};
        for (const auto& bar : bars) {
            TBarSeries& b = *s[std::size_t(bar.series)];
            EXPECT_EQ(b.OriginEnd(0), valueAxis.PixelOfValue(bar.from)) << "series " << bar.series;
            EXPECT_EQ(b.ValueEnd(0), valueAxis.PixelOfValue(bar.to)) << "series " << bar.series;
            // Its colour shows midway along it, on the picture.
            const int along = valueAxis.PixelOfValue((bar.from + bar.to) / 2);
            const int across = b.BarStart(0) + b.BarSize() / 2;
            EXPECT_EQ(vertical ? PixelAt(*picture, across, along) : PixelAt(*picture, along, across),
                      colours[bar.series])
                << "series " << bar.series;
        }
        // A stack without negative values is as ever: 0 to 100 %.
        EXPECT_EQ(s[0]->ValueEnd(1), valueAxis.PixelOfValue(25));
        EXPECT_EQ(s[2]->ValueEnd(1), valueAxis.PixelOfValue(100));
        EXPECT_DOUBLE_EQ(vertical ? s[0]->LowestY() : s[0]->LowestX(), 0);
        EXPECT_DOUBLE_EQ(vertical ? s[1]->LowestY() : s[1]->LowestX(), -100);
    }
}
