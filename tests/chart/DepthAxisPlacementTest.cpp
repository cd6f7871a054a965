// The depth axis placed beside a 3D chart: its labels (the series' titles)
// take a band of the chart rectangle on its side and are written there,
// with the title beyond them.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "ChartTestSupport.h"
#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

using namespace cb::chart;
using charttest::BoundsOf;

namespace {

bool Blue(QRgb p) {
    return qBlue(p) > 160 && qRed(p) < 110 && qGreen(p) < 110;
}
bool Red(QRgb p) {
    return qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
}

}  // namespace

TEST(DepthAxisPlacement, LabelsTakeTheirBandOnTheAxisSide) {
    for (const bool orthogonal : {true, false}) {
        const std::string name = orthogonal ? "orthogonal" : "turned";
        SCOPED_TRACE(name);
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(true);
        chart.Legend().SetVisible(false);
        chart.View3DOptions().SetOrthogonal(orthogonal);
        for (int k = 0; k < 3; ++k) {
            auto* s = chart.CreateSeries<TBarSeries>();
            s->SetTitle("Series" + std::to_string(k));
            s->SetSeriesColor(cb::gfx::clGreen);
            s->Marks().SetVisible(false);
            s->SetMultiBar(mbNone);
            for (double v : {3.0, 5.0, 4.0}) s->AddValue(v + k);
        }
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        const TRect without = chart.ChartRect();
        TChartAxis& a = chart.DepthAxis();
        a.SetVisible(true);
        a.LabelsFont().SetColor(cb::gfx::clBlue);
        a.Title().SetCaption("Depth");
        a.Title().Font().SetColor(clRed);
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        const QImage img = b->Image().copy();
        if (std::getenv("CB_SAVE_PICTURES")) img.save(QString::fromStdString("/tmp/depthaxis_" + name + ".png"));
        const TRect r = chart.ChartRect();
        const TRect labels = BoundsOf(img, Blue), title = BoundsOf(img, Red);
        ASSERT_LT(labels.Left, labels.Right);
        ASSERT_LT(title.Left, title.Right);
        // A band for the labels ("Series0", about 36 pixels) besides the line
        // and ticks (7) is taken from the axis' side.
        EXPECT_GE(without.Right - r.Right, 7 + 30);
        // The labels are written in it, the title beyond them; all of
        // them on the panel.
        EXPECT_GE(labels.Left, r.Right - 4);
        EXPECT_GE(title.Left, labels.Left);
        EXPECT_LT(labels.Right, img.width() - 1);
    }
}
