// A handler the paint calls (a mark's or value's text, a pointer's style,
// the legend's text, an axis label) that adds a point to the series being
// drawn: the paint draws the points it started with, whichever way the
// series runs, into a bitmap and on the screen; the next paint draws the
// new point too.
#include "chart/component/Chart.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// The four series kinds the test runs through; only Line and HorizLine carry a pointer, so only
// they take the PointerStyle case.
enum class Kind {
    Line,
    HorizLine,
    Bar,
    HorizBar
};
// Where the handler that adds a point hangs: on the series (mark text, value text, pointer style)
// or on the chart (legend text, axis label).
enum class Place {
    MarkText,
    ValueText,
    PointerStyle,
    LegendText,
    AxisLabel
};

// Each Name indexes an array by the enum's value, so the array must list the names in the enum's
// order; the names label SCOPED_TRACE.
const char* Name(Kind k) {
    const char* n[] = {"Line", "HorizLine", "Bar", "HorizBar"};
    return n[int(k)];
}
const char* Name(Place p) {
    const char* n[] = {"MarkText", "ValueText", "PointerStyle", "LegendText", "AxisLabel"};
    return n[int(p)];
}

// A flat 500 by 400 chart with six points and visible marks and pointers, whose chosen handler
// adds a seventh point the first time a paint calls it.
struct GrowingChart {
    TChart chart;
    TChartSeries* series = nullptr;
    std::set<int> marked;  // indexes whose mark text the last paint asked for
    // Set by the first call of grow, so at most one point is ever added, however many paints and
    // handler calls follow.
    bool added = false;

    GrowingChart(Kind kind, Place place) {
        chart.resize(500, 400);
        chart.SetView3D(false);
        // With the legend listing values, the legend asks for a text per point, so the LegendText
        // handler is reached while the legend is drawn.
        chart.Legend().SetLegendStyle(lsValues);
        switch (kind) {
        case Kind::Line:
            series = chart.CreateSeries<TLineSeries>();
            break;
        case Kind::HorizLine:
            series = chart.CreateSeries<THorizLineSeries>();
            break;
        case Kind::Bar:
            series = chart.CreateSeries<TBarSeries>();
            break;
        case Kind::HorizBar:
            // The horizontal bar series is built from its registered class and handed to the chart
            // with AdoptSeries.
            series = chart.AdoptSeries(HorizBarSeriesClass().Create());
            break;
        }
        // The values 5, 3, 8, 2, 7, 4 become indexes 0 to 5, labelled P5, P3 and so on, so the
        // added point gets index 6.
        for (double v : {5, 3, 8, 2, 7, 4}) series->AddValue(v, std::string("P") + std::to_string(int(v)), clDefault);
        series->Marks().SetVisible(true);
        series->Marks().SetStyle(smsValue);
        if (auto* line = dynamic_cast<TCustomSeries*>(series)) line->Pointer().SetVisible(true);
        // Adds one point, the first time the handler runs.
        auto grow = [this] {
            if (added) return;
            added = true;
            series->AddValue(6, std::string("new"), clDefault);
        };
        // Records every index whose mark text is asked for, whatever the case, and grows the
        // series only in the MarkText case.
        series->OnGetMarkText = [this, grow, place](TChartSeries*, int index, std::string&) {
            marked.insert(index);
            if (place == Place::MarkText) grow();
        };
        switch (place) {
        case Place::MarkText:
            break;
        case Place::ValueText:
            series->OnGetValueText = [grow](TChartSeries*, int, std::string&) { grow(); };
            break;
        case Place::PointerStyle:
            // For bars the cast gives null and no pointer handler is set; the loop below skips
            // that pairing.
            if (auto* line = dynamic_cast<TCustomSeries*>(series))
                line->OnGetPointerStyle = [grow](TChartSeries*, int) {
                    grow();
                    return psRectangle;
                };
            break;
        case Place::LegendText:
            chart.OnGetLegendText = [grow](TCustomAxisPanel*, TLegendStyle, int, std::string&) { grow(); };
            break;
        case Place::AxisLabel:
            chart.OnGetAxisLabel = [grow](TChartAxis*, TChartSeries*, int, std::string&) { grow(); };
            break;
        }
    }
};

}  // namespace

TEST(SeriesGrowingMidPaint, APointAddedByAHandlerWaitsForTheNextPaint) {
    std::vector<std::string> said;
    SetEngineErrorSink([&](const std::string& text) { said.push_back(text); });
    for (Kind kind : {Kind::Line, Kind::HorizLine, Kind::Bar, Kind::HorizBar})
        for (Place place :
             {Place::MarkText, Place::ValueText, Place::PointerStyle, Place::LegendText, Place::AxisLabel}) {
            // Four kinds by five places, less the two bar kinds with PointerStyle, makes 18 cases.
            const bool pointer = kind == Kind::Line || kind == Kind::HorizLine;
            if (place == Place::PointerStyle && !pointer) continue;
            SCOPED_TRACE(std::string(Name(kind)) + " " + Name(place));
            // Into a bitmap (as every export draws).
            {
                GrowingChart g(kind, place);
                EXPECT_NO_THROW(g.chart.DrawToBitmap(clWhite, g.chart.PanelRect()));
                EXPECT_TRUE(g.added);
                // Six points plus the one the handler added.
                EXPECT_EQ(g.series->PointCount(), 7);
                // The first paint asked no mark text for index 6, although the point existed
                // before that paint ended.
                EXPECT_EQ(g.marked.count(6), 0u);
                g.marked.clear();
                EXPECT_NO_THROW(g.chart.DrawToBitmap(clWhite, g.chart.PanelRect()));
                EXPECT_EQ(g.marked.count(6), 1u);
            }
            // On the screen.
            {
                GrowingChart g(kind, place);
                // Emptied so that only errors reported while this chart shows on screen count.
                said.clear();
                g.chart.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.chart));
                (void)g.chart.grab();
                QTest::qWait(1);
                EXPECT_TRUE(g.added);
                EXPECT_EQ(said, std::vector<std::string>{});
                g.marked.clear();
                g.chart.Invalidate();
                (void)g.chart.grab();
                EXPECT_EQ(g.marked.count(6), 1u);
            }
        }
    // The sink's lambda holds said by reference, so the sink is cleared before said goes out of
    // scope.
    SetEngineErrorSink({});
}
