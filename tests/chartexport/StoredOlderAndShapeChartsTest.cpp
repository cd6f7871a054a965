// Native chart files a person keeps: a shape's place comes back whether the
// series' points were stored or not, and charts stored by earlier versions
// (the back wall's colour as "BackColor", the zoom switches, the border
// style) load, colour names included, in both forms.
#include "ChartExportTestSupport.h"
#include "FullChart.h"

#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/panel/PlotZoom.h"
#include "chart/series/shape/ShapeSeries.h"
#include "chartexport/native/FileObject.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace cb::chart;
using namespace cb::chartexport;
using namespace cetest;

namespace {

std::string Binary(const std::string& text) {
    return std::string("\x60\x30\x57\x01", 4) + WriteFileBinary(ReadFileText(text));
}

std::tuple<double, double, double, double> Place(TChartShape& s) {
    return {s.X0(), s.Y0(), s.X1(), s.Y1()};
}

}  // namespace

TEST(StoredShapes, AShapesPlaceComesBackWithAndWithoutItsPoints) {
    RegisterTypes();
    TChart chart;
    auto* shape = chart.CreateSeries<TChartShape>();
    shape->SetName("Box");
    shape->SetX0(10);
    shape->SetY0(20);
    shape->SetX1(30.5);
    shape->SetY1(40);
    for (bool text : {true, false})
        for (bool data : {true, false}) {
            SCOPED_TRACE(std::string(text ? "text" : "binary") + (data ? " with data" : " without data"));
            TChart back;
            LoadChart(back, SavedChart(chart, text, data));
            ASSERT_EQ(back.NumberOfSeries(), 1);
            auto* s = dynamic_cast<TChartShape*>(back.SeriesAt(0));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(Place(*s), std::make_tuple(10.0, 20.0, 30.5, 40.0));
            EXPECT_EQ(s->PointCount(), 2);
        }
    // A shape left at the place a new one takes comes back there.
    TChart plain;
    plain.CreateSeries<TChartShape>()->SetName("Plain");
    TChart back;
    LoadChart(back, SavedChart(plain, true, false));
    auto* s = dynamic_cast<TChartShape*>(back.SeriesAt(0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Place(*s), std::make_tuple(0.0, 0.0, 100.0, 100.0));
}

// A chart as an earlier version stored it: the back wall's colour as a
// number or a colour's name, the zoom switches and the border style.
TEST(StoredOlderCharts, OlderPropertiesLoadInBothForms) {
    RegisterTypes();
    TChart chart;
    std::string text = SavedChart(chart, true);
    const std::string head = "object TChart\r\n";
    ASSERT_EQ(text.rfind(head, 0), 0u);
    struct Case {
        const char* lines;
        TColor back;
        bool allow, animated;
        int steps;
        bool border;
    } cases[] = {
        {"  BackColor = 65535\r\n", clYellow, true, false, 8, false},
        {"  BackColor = clWhite\r\n", clWhite, true, false, 8, false},
        {"  BackColor = 'clRed'\r\n", clRed, true, false, 8, false},
        {"  AllowZoom = False\r\n  AnimatedZoom = True\r\n  AnimatedZoomSteps = 3\r\n", TColor(0), false, true, 3,
         false},
        {"  BorderStyle = bsSingle\r\n", TColor(0), true, false, 8, true},
        {"  BorderStyle = bsNone\r\n  BackColor = clBlue\r\n", clBlue, true, false, 8, false},
    };
    for (const Case& c : cases) {
        std::string older = text;
        older.insert(head.size(), c.lines);
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.lines) + (binary ? " binary" : " text"));
            TChart back;
            const TColor was = back.BackWall().Color();
            ASSERT_NO_THROW(LoadChart(back, binary ? Binary(older) : older));
            EXPECT_EQ(back.BackWall().Color(), c.back == TColor(0) ? was : c.back);
            EXPECT_EQ(back.Zoom().Allow, c.allow);
            EXPECT_EQ(back.Zoom().Animated, c.animated);
            EXPECT_EQ(back.Zoom().AnimatedSteps, c.steps);
            EXPECT_EQ(back.Border().Visible(), c.border);
            // Read, never written.
            const std::string again = SavedChart(back, true);
            for (const char* name : {"BackColor", "AllowZoom", "AnimatedZoom", "BorderStyle"})
                EXPECT_EQ(again.find(std::string("  ") + name + " ="), std::string::npos) << name;
        }
    }
    // A value none of them takes refuses the file naming the property.
    const char* refused[] = {"  BackColor = clNoSuchColour\r\n", "  BackColor = 16777216\r\n", "  AllowZoom = 3\r\n",
                             "  AnimatedZoomSteps = True\r\n", "  BorderStyle = 1\r\n"};
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        std::string older = text;
        older.insert(head.size(), line);
        TChart back;
        try {
            LoadChart(back, older);
            ADD_FAILURE() << "read";
        } catch (const ChartException& e) {
            const std::string l(line);
            const std::string name = l.substr(2, l.find(' ', 2) - 2);
            EXPECT_NE(std::string(e.what()).find("property " + name), std::string::npos) << e.what();
        }
    }
}
