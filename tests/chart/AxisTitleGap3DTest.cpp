// An axis title in a turned 3D chart keeps on the screen the gap it has to
// the labels in the chart's plane: the tilt that draws the plane shorter
// does not bring the title onto the labels.
#include "chart/component/AxisPanel.h"
#include "chart/series/ChartSeries.h"

#include "ChartTestSupport.h"
#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

using namespace cb::chart;
using charttest::BoundsOf;

namespace {}  // namespace

TEST(AxisTitleGap3D, TitleKeepsItsGapToTheLabels) {
    struct Case {
        const char* name;
        int elevation, rotation;
    };
    const Case cases[] = {{"level", 360, 360}, {"tilted", 300, 345}, {"tilted and turned", 310, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAxisPanel chart;
        chart.resize(500, 400);
        chart.SetView3D(true);
        chart.View3DOptions().SetOrthogonal(false);
        chart.View3DOptions().SetElevation(c.elevation);
        chart.View3DOptions().SetRotation(c.rotation);
        auto* s = chart.CreateSeries<TChartSeries>();
        for (int i = 0; i <= 4; ++i) s->AddPoint(i * 25, i * 25);
        TChartAxis& a = chart.BottomAxis();
        a.Title().SetCaption("Time");
        a.Title().Font().SetColor(clRed);
        a.LabelsFont().SetColor(cb::gfx::clBlue);
        a.LabelsFont().SetSize(12);
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        const QImage img = b->Image().copy();
        if (std::getenv("CB_SAVE_PICTURES")) img.save(QString("/tmp/titlegap_") + c.name + ".png");
        // The title, and the label at the middle of the axis above it.
        const TRect title = BoundsOf(img, {0, 0, img.width(), img.height()},
                                     [](QRgb p) { return qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110; });
        ASSERT_LT(title.Top, title.Bottom);
        const TRect label = BoundsOf(img, {title.Left, 0, title.Right, title.Top},
                                     [](QRgb p) { return qBlue(p) > 160 && qRed(p) < 110 && qGreen(p) < 110; });
        ASSERT_LT(label.Top, label.Bottom);
        // The title's gap to the labels in the plane is the label band.
        EXPECT_NEAR(title.Top - label.Top, a.LabelsThickness(), 4);
    }
}
