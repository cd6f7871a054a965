// The panel's numbers through the chart file: whatever a setter keeps (at
// the ends of an int and at the ends of what the editors offer) is saved in
// both forms and read back as it was, and the chart read back draws.
#include "ChartExportTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PropertyRanges.h"
#include "chart/panel/PlotZoom.h"
#include "chart/series/line/LineSeries.h"
#include "chart/style/PlotShadow.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/raster/ChartRaster.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::chartexport;

namespace {

using cetest::LoadChart;
using cetest::SavedChart;

// A number of the panel: how a program sets it and how it reads it.
struct Door {
    const char* name;
    std::function<void(TChart&, int)> set;
    std::function<int(TChart&)> get;
};

std::vector<Door> PanelDoors() {
    std::vector<Door> doors = {
        {"BorderRound", [](TChart& c, int v) { c.SetBorderRound(v); }, [](TChart& c) { return c.BorderRound(); }},
        {"BevelWidth", [](TChart& c, int v) { c.SetBevelWidth(v); }, [](TChart& c) { return c.BevelWidth(); }},
        {"BorderWidth", [](TChart& c, int v) { c.SetBorderWidth(v); }, [](TChart& c) { return c.BorderWidth(); }},
        {"PrintResolution", [](TChart& c, int v) { c.SetPrintResolution(v); },
         [](TChart& c) { return c.PrintResolution(); }},
        {"Shadow.HorizSize", [](TChart& c, int v) { c.Shadow().SetHorizSize(v); },
         [](TChart& c) { return c.Shadow().HorizSize(); }},
        {"Shadow.VertSize", [](TChart& c, int v) { c.Shadow().SetVertSize(v); },
         [](TChart& c) { return c.Shadow().VertSize(); }},
        {"Shadow.Transparency", [](TChart& c, int v) { c.Shadow().SetTransparency(v); },
         [](TChart& c) { return c.Shadow().Transparency(); }},
        {"MaxPointsPerPage",
         [](TChart& c, int v) {
             if (v >= 0) c.SetMaxPointsPerPage(v);
         },
         [](TChart& c) { return c.MaxPointsPerPage(); }},
        {"Zoom.AnimatedSteps", [](TChart& c, int v) { c.Zoom().AnimatedSteps = v; },
         [](TChart& c) { return c.Zoom().AnimatedSteps; }},
        {"Zoom.MinimumPixels", [](TChart& c, int v) { c.Zoom().MinimumPixels = v; },
         [](TChart& c) { return c.Zoom().MinimumPixels; }},
    };
    for (int i = 0; i < 4; ++i) {
        static const char* const kNames[4] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"};
        doors.push_back(
            {kNames[i], [i](TChart& c, int v) { c.SetMargin(i, v); }, [i](TChart& c) { return c.GetMargin(i); }});
    }
    for (int side = 0; side < 4; ++side) {
        static const char* const kNames[4] = {"PrintMargins.Left", "PrintMargins.Top", "PrintMargins.Right",
                                              "PrintMargins.Bottom"};
        auto field = [side](TRect& r) -> int& {
            return side == 0 ? r.Left : side == 1 ? r.Top : side == 2 ? r.Right : r.Bottom;
        };
        doors.push_back({kNames[side],
                         [field](TChart& c, int v) {
                             TRect r = c.PrintMargins();
                             field(r) = v;
                             c.SetPrintMargins(r);
                         },
                         [field](TChart& c) {
                             TRect r = c.PrintMargins();
                             return field(r);
                         }});
    }
    using V = TView3DOptions;
    struct View {
        const char* name;
        void (V::*set)(int);
        int (V::*get)() const;
    };
    for (const View& v :
         {View{"Elevation", &V::SetElevation, &V::Elevation}, View{"FontZoom", &V::SetFontZoom, &V::FontZoom},
          View{"HorizOffset", &V::SetHorizOffset, &V::HorizOffset},
          View{"OrthoAngle", &V::SetOrthoAngle, &V::OrthoAngle},
          View{"Perspective", &V::SetPerspective, &V::Perspective}, View{"Rotation", &V::SetRotation, &V::Rotation},
          View{"Tilt", &V::SetTilt, &V::Tilt}, View{"VertOffset", &V::SetVertOffset, &V::VertOffset},
          View{"Zoom", &V::SetZoom, &V::Zoom}})
        doors.push_back({v.name, [v](TChart& c, int x) { (c.View3DOptions().*v.set)(x); },
                         [v](TChart& c) { return (c.View3DOptions().*v.get)(); }});
    return doors;
}

// The ends of an int, the small numbers and the ends the editors offer.
const std::vector<int> kValues = {INT_MIN, -2001, -1, 0, 1, 100, 101, 360, 361, 32000, 32001, INT_MAX};

void FillChart(TChart& chart) {
    chart.resize(600, 400);
    auto* line = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 30; ++i) line->AddValue((i * 37) % 11);
}

}  // namespace

// One value at a time in every number of the panel at once, saved in the
// binary and the text form: each reads back as the setter kept it, and the
// chart read back draws at 600 x 400.
TEST(PanelStoredRanges, WhatASetterKeepsIsReadBack) {
    RegisterStandardSeriesTypes();
    const std::vector<Door> doors = PanelDoors();
    for (int value : kValues) {
        TChart chart;
        FillChart(chart);
        for (const Door& d : doors) d.set(chart, value);
        std::vector<int> kept;
        for (const Door& d : doors) kept.push_back(d.get(chart));
        for (bool text : {false, true}) {
            SCOPED_TRACE(std::to_string(value) + (text ? " text" : " binary"));
            TChart back;
            back.resize(600, 400);
            ASSERT_NO_THROW(LoadChart(back, SavedChart(chart, text)));
            for (std::size_t i = 0; i < doors.size(); ++i) EXPECT_EQ(doors[i].get(back), kept[i]) << doors[i].name;
            EXPECT_FALSE(DrawChartImage(back, 0, 0, 600, 400).isNull());
        }
    }
}

// Paging: a chart of 30 points at 10 a page (three pages), and at more
// points a page than a file used to hold.
TEST(PanelStoredRanges, PagingIsReadBack) {
    RegisterStandardSeriesTypes();
    for (int perPage : {10, 32001, INT_MAX}) {
        TChart chart;
        FillChart(chart);
        chart.SetMaxPointsPerPage(perPage);
        chart.SetScaleLastPage(false);
        for (bool text : {false, true}) {
            SCOPED_TRACE(std::to_string(perPage) + (text ? " text" : " binary"));
            TChart back;
            LoadChart(back, SavedChart(chart, text));
            EXPECT_EQ(back.MaxPointsPerPage(), perPage);
            EXPECT_FALSE(back.ScaleLastPage());
            EXPECT_EQ(back.NumPages(), perPage == 10 ? 3 : 1);
        }
    }
    // A negative count is no count: the setter refuses it and keeps 0.
    TChart chart;
    EXPECT_THROW(chart.SetMaxPointsPerPage(-1), ChartException);
    EXPECT_EQ(chart.MaxPointsPerPage(), 0);
}
