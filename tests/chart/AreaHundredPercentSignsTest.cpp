// 100 % stacks of lines and areas with values of both signs: the positive
// values reach 0 to 100 % of their pile above the origin, the negative ones
// 0 to -100 % of theirs below it, so no area lies over another.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/CustomSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

using namespace cb::chart;

TEST(AreaHundredPercentSigns, NegativeValuesFillTheirShareBelowTheOrigin) {
    RegisterStandardSeriesTypes();
    for (const char* kind : {"TAreaSeries", "TLineSeries"}) {
        SCOPED_TRACE(kind);
        TChart chart;
        chart.resize(500, 400);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        const TColor colours[] = {clRed, clBlue, clGreen};
        // At each point: 3 and 1 above the origin, -2 below.
        const double values[] = {3, -2, 1};
        std::vector<TCustomSeries*> s;
        for (int k = 0; k < 3; ++k) {
            s.push_back(static_cast<TCustomSeries*>(CreateSeriesOfClass(chart, *FindSeriesClassByName(kind))));
            s[k]->SetStacked(cssStack100);
            s[k]->Marks().SetVisible(false);
            s[k]->SetSeriesColor(colours[k]);
            for (int i = 0; i < 3; ++i) s[k]->AddValue(values[k]);
        }
        auto picture = chart.DrawToBitmap(clWhite, chart.PanelRect());
        picture->Canvas().ReleasePainter();
        TChartAxis& axis = chart.LeftAxis();
        EXPECT_LE(axis.Minimum(), -100);
        EXPECT_GE(axis.Maximum(), 100);
        const struct {
            int series;
            double from, to;
        } piles[] = {{0, 0, 75}, {1, 0, -100}, {2, 75, 100}};
        for (const auto& p : piles) {
            EXPECT_EQ(s[std::size_t(p.series)]->ScreenY(1), axis.PixelOfValue(p.to)) << "series " << p.series;
            if (std::string(kind) != "TAreaSeries") continue;
            // Each area's colour shows midway between its ends, between two
            // points, on the picture.
            const int x = (s[0]->ScreenX(0) + s[0]->ScreenX(1)) / 2;
            const QRgb c = picture->Image().pixel(x, axis.PixelOfValue((p.from + p.to) / 2));
            EXPECT_EQ(cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c)), colours[p.series]) << "series " << p.series;
        }
        EXPECT_DOUBLE_EQ(s[1]->LowestY(), -100);
        EXPECT_DOUBLE_EQ(s[0]->LowestY(), 0);
    }
}
