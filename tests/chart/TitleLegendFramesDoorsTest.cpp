// The frames of titles and legend at the ends of what their doors take:
// bevel width, frame pen width, title lines, each laid out and drawn flat
// and in 3D, then hit-tested, under the sanitizers.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using namespace cb::chart;

namespace {

// Builds a 500 by 350 chart with three bar series of four points, named S0 to S2, with a two-line
// title, a subtitle, a foot and a legend title. Series s gets values 1 + i + s, so S1's third
// point is 4.
struct FrameChart {
    TChart chart;
    FrameChart() {
        chart.resize(500, 350);
        for (int s = 0; s < 3; ++s) {
            auto* b = chart.CreateSeries<TBarSeries>();
            b->SetTitle("S" + std::to_string(s));
            // Each series is one higher than the last, so the legend and axes have distinct items
            // to lay out.
            for (int i = 0; i < 4; ++i) b->AddValue(1 + i + s);
        }
        chart.Title().SetText({"Title", "second line"});
        chart.SubTitle().SetCaption("Sub");
        chart.Foot().SetCaption("Foot");
        chart.Legend().Title().SetText({"Legend"});
        chart.Legend().Title().SetTransparent(false);
    }
    // Draws four times: flat and 3D, each with the legend at the right and at the bottom. Then it
    // hit-tests 16 points.
    void Exercise() {
        for (bool is3D : {false, true}) {
            chart.SetView3D(is3D);
            for (TLegendAlignment a : {laRight, laBottom}) {
                chart.Legend().SetAlignment(a);
                auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
                b->Canvas().ReleasePainter();
            }
        }
        // The coordinates take both ends of int, the origin and the panel's middle (250, 175).
        // Results are discarded: only a crash or a sanitizer report fails.
        for (int x : {INT_MIN, 0, 250, INT_MAX})
            for (int y : {INT_MIN, 0, 175, INT_MAX}) {
                (void)chart.HitTest(x, y, false);
                (void)chart.Legend().ItemAtPoint(x, y);
            }
    }
};

// A named setter that writes one value into one frame setting of a given chart.
struct FrameDoor {
    const char* Name;
    std::function<void(FrameChart&, int)> Set;
};

}  // namespace

TEST(TitleLegendFrameDoors, EndsOfEachDoor) {
    const FrameDoor doors[] = {
        {"Title.BevelWidth",
         [](FrameChart& f, int v) {
             // The bevel is set to raised first, since a title with no bevel takes no room from
             // its bevel width.
             f.chart.Title().SetBevel(bcRaised);
             f.chart.Title().SetBevelWidth(v);
         }},
        {"Foot.BevelWidth",
         [](FrameChart& f, int v) {
             f.chart.Foot().SetBevel(bcLowered);
             f.chart.Foot().SetBevelWidth(v);
         }},
        {"Title.Frame.Width",
         [](FrameChart& f, int v) {
             // Shown in black, so its pen width widens the box.
             f.chart.Title().Frame().SetVisible(true);
             f.chart.Title().Frame().SetColor(clBlack);
             f.chart.Title().Frame().SetWidth(v);
         }},
        {"Legend.BevelWidth",
         [](FrameChart& f, int v) {
             f.chart.Legend().SetBevel(bcRaised);
             f.chart.Legend().SetBevelWidth(v);
         }},
        {"Legend.Frame.Width", [](FrameChart& f, int v) { f.chart.Legend().Frame().SetWidth(v); }},
        {"Legend.Title.Pen.Width",
         [](FrameChart& f, int v) {
             f.chart.Legend().Title().Pen().SetVisible(true);
             f.chart.Legend().Title().Pen().SetWidth(v);
         }},
        {"Legend.DividingLines.Width",
         [](FrameChart& f, int v) {
             f.chart.Legend().DividingLines().SetVisible(true);
             f.chart.Legend().DividingLines().SetWidth(v);
         }},
    };
    // Each door gets every value: both int ends, -1, 0, 1 and 1000.
    for (const FrameDoor& d : doors)
        for (int v : {INT_MIN, -1, 0, 1, 1000, INT_MAX}) {
            SCOPED_TRACE(std::string(d.Name) + " = " + std::to_string(v));
            // A new chart for each value, so no earlier width carries over into the next layout.
            FrameChart f;
            d.Set(f, v);
            f.Exercise();
        }
}
