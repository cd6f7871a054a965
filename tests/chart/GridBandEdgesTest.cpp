// Where the grid band tool's bands end on a flat chart: the bands of either
// axis reach the right side of the chart rectangle.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/GridBandTool.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

using namespace cb::chart;

TEST(GridBandEdges, BandsOfEitherAxisReachTheRightSideOfTheChart) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "left axis" : "bottom axis");
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        auto* s = chart.CreateSeries<TLineSeries>();
        s->SetSeriesColor(clBlack);
        for (double v : {1, 5, 3, 8, 2}) s->AddValue(v);
        auto* g = new TGridBandTool();
        chart.Tools().AddTool(g);
        g->SetAxis(vertical ? &chart.LeftAxis() : &chart.BottomAxis());
        g->Band1().SetColor(clYellow);
        g->Band2().SetColor(clYellow);
        auto picture = chart.DrawToBitmap(clWhite, chart.PanelRect());
        picture->Canvas().ReleasePainter();
        const TRect r = chart.ChartRect();
        // A row between the grid lines, clear of the line.
        const int y = chart.LeftAxis().PixelOfValue(7.1);
        for (int x = r.Right - 3; x <= r.Right; ++x) {
            const QRgb c = picture->Image().pixel(x, y);
            EXPECT_EQ(cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c)), clYellow) << "column " << x;
        }
    }
}
