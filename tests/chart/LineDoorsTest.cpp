// Line, area and point series, and the kinds built on the point series, one
// step past their everyday use: pointer handlers that free the series they
// are handed, in a hit test and in a paint, for every kind of the family.
#include "chart/component/Chart.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace cb::chart;

namespace {

struct TKind {
    const char* name;
    std::function<TCustomSeries*(TChart&)> make;
    bool hitAsksStyle = true;  // a Gantt bar is hit whatever its figure
};

const TKind kKinds[] = {
    {"line", [](TChart& c) { return c.CreateSeries<TLineSeries>(); }},
    {"horizontal line", [](TChart& c) { return c.CreateSeries<THorizLineSeries>(); }},
    {"area", [](TChart& c) { return c.CreateSeries<TAreaSeries>(); }},
    {"point", [](TChart& c) { return c.CreateSeries<TPointSeries>(); }},
    // Tasks from their value to 100, one per row; bubbles of radius 2.
    {"gantt",
     [](TChart& c) {
         auto* g = c.CreateSeries<TGanttSeries>();
         g->EndValues().SetParkedValue(100);
         return g;
     },
     false},
    {"bubble",
     [](TChart& c) {
         auto* b = c.CreateSeries<TBubbleSeries>();
         b->RadiusValues().SetParkedValue(2);
         return b;
     }},
};

TCustomSeries* Shown(TChart& chart, const TKind& kind, bool is3D) {
    chart.resize(400, 300);
    chart.SetView3D(is3D);
    // The legend asks the style of its symbols too; here the series' own points.
    chart.Legend().SetVisible(false);
    TCustomSeries* s = kind.make(chart);
    s->Marks().SetVisible(false);
    s->Pointer().SetVisible(true);
    for (int i = 0; i < 5; ++i) s->AddValue(10 + 3 * i);
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    return s;
}

}  // namespace

// A click on a pointer whose OnClickPointer handler frees the series: the
// hit test answers the point and reads nothing of the freed series.
TEST(LineDoors, APointerClickHandlerFreesTheSeries) {
    for (const TKind& kind : kKinds)
        for (bool is3D : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (is3D ? " 3D" : " 2D"));
            TChart chart;
            TCustomSeries* s = Shown(chart, kind, is3D);
            const int x = s->ScreenX(2), y = s->ScreenY(2);
            bool ran = false;
            s->OnClickPointer = [&](TCustomSeries* sender, int, int, int) {
                ran = true;
                delete sender;
            };
            EXPECT_EQ(s->PointAtPixel(x, y), 2);
            EXPECT_TRUE(ran);
            EXPECT_EQ(chart.NumberOfSeries(), 0);
        }
}

// A pointer-style handler that frees the series, asked by a hit test or by
// a paint: the series is gone and nothing freed is read.
TEST(LineDoors, APointerStyleHandlerFreesTheSeries) {
    for (const TKind& kind : kKinds)
        for (bool inPaint : {false, true}) {
            if (!inPaint && !kind.hitAsksStyle) continue;
            SCOPED_TRACE(std::string(kind.name) + (inPaint ? " paint" : " hit test"));
            TChart chart;
            TCustomSeries* s = Shown(chart, kind, false);
            const int x = s->ScreenX(2), y = s->ScreenY(2);
            bool ran = false;
            s->OnGetPointerStyle = [&](TChartSeries* sender, int) {
                if (!ran) {
                    ran = true;
                    delete sender;
                }
                return psRectangle;
            };
            if (inPaint)
                chart.DrawToBitmap(clWhite, chart.PanelRect());
            else
                s->PointAtPixel(x, y);
            EXPECT_TRUE(ran);
            EXPECT_EQ(chart.NumberOfSeries(), 0);
        }
}

// The same handler with the legend shown, freeing the series at each of the
// calls one drawing makes in turn: in the series' paint and in the legend's
// symbol, by series and by values.
TEST(LineDoors, APointerStyleHandlerFreesTheSeriesWhereverTheChartAsks) {
    for (const TKind& kind : kKinds)
        for (TLegendStyle style : {lsSeries, lsValues}) {
            int calls = 0;
            {
                TChart chart;
                TCustomSeries* s = Shown(chart, kind, false);
                chart.Legend().SetVisible(true);
                chart.Legend().SetLegendStyle(style);
                s->OnGetPointerStyle = [&](TChartSeries*, int) {
                    ++calls;
                    return psRectangle;
                };
                chart.DrawToBitmap(clWhite, chart.PanelRect());
            }
            ASSERT_GT(calls, 0);
            for (int at = 1; at <= calls; ++at) {
                SCOPED_TRACE(std::string(kind.name) + (style == lsSeries ? " by series" : " by values") + ", call " +
                             std::to_string(at));
                TChart chart;
                TCustomSeries* s = Shown(chart, kind, false);
                chart.Legend().SetVisible(true);
                chart.Legend().SetLegendStyle(style);
                int n = 0;
                s->OnGetPointerStyle = [&](TChartSeries* sender, int) {
                    if (++n == at) delete sender;
                    return psRectangle;
                };
                chart.DrawToBitmap(clWhite, chart.PanelRect());
                EXPECT_EQ(chart.NumberOfSeries(), 0);
                chart.DrawToBitmap(clWhite, chart.PanelRect());
            }
        }
}
