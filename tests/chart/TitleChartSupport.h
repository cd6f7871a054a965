#pragma once
// A flat bar chart of three points without marks or legend, for the tests of
// titles and walls: what they draw stands alone on it.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "platform/gfx/Bitmap.h"

#include <memory>

namespace charttest {

struct TitleChart {
    cb::chart::TChart chart;
    explicit TitleChart(bool is3D = false) {
        chart.resize(500, 360);
        chart.SetView3D(is3D);
        auto* s = chart.CreateSeries<cb::chart::TBarSeries>();
        s->Marks().SetVisible(false);
        for (double v : {3.0, 5.0, 4.0}) s->AddValue(v);
        chart.Legend().SetVisible(false);
    }
    std::unique_ptr<cb::gfx::TBitmap> Draw() {
        auto b = chart.DrawToBitmap(cb::gfx::clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        return b;
    }
};

}  // namespace charttest
