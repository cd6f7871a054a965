// Clicks of the mouse on a shown chart reach the fast line, Gantt, shape and
// bubble series made from the registry: which point each click names, or
// none.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/shape/ShapeSeries.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Make finds a class in the registry by name, builds a series of it on the chart and casts the
// result to T without a check, so T must match the named class and the name must already be
// registered.
template <class T>
T* Make(TChart& chart, const char* name) {
    return static_cast<T*>(CreateSeriesOfClass(chart, *FindSeriesClassByName(name)));
}

TEST(SeriesFamilyClicks, EachClickNamesThePointItFalls) {
    // Registration has to come first so that the name lookups in Make find the classes.
    RegisterStandardSeriesTypes();
    TChart chart;
    chart.resize(600, 400);
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
    // A fast line along 5 from 0 to 60, then down to 0 at 70.
    auto* line = Make<TFastLineSeries>(chart, "TFastLineSeries");
    line->AddPoint(0, 5);
    line->AddPoint(60, 5);
    line->AddPoint(70, 0);
    // A task from 10 to 20 on row 1.
    auto* gantt = Make<TGanttSeries>(chart, "TGanttSeries");
    gantt->AddTask(10, 20, 1, "a");
    // A circle between (40, 2) and (50, 4).
    auto* shape = Make<TChartShape>(chart, "TChartShape");
    shape->SetX0(40);
    shape->SetY0(2);
    shape->SetX1(50);
    shape->SetY1(4);
    // A bubble of radius 0.5 at (30, 3).
    auto* bubble = Make<TBubbleSeries>(chart, "TBubbleSeries");
    bubble->AddBubblePoint(30, 3, 0.5);
    // Marks are hidden so that no mark box sits under a click point and takes the click.
    for (TChartSeries* s : {static_cast<TChartSeries*>(line), static_cast<TChartSeries*>(gantt),
                            static_cast<TChartSeries*>(shape), static_cast<TChartSeries*>(bubble)})
        s->Marks().SetVisible(false);
    // Fixed ranges keep PixelOfValue the same for every case instead of letting the axes scale to
    // the data.
    chart.BottomAxis().SetManualRange(0, 70);
    chart.LeftAxis().SetManualRange(-1, 6);
    std::string clicked;
    // The handler writes "name index" of the point that was hit; it is cleared before each click,
    // so an empty string means no point.
    chart.OnClickSeries = [&](TCustomChart*, TChartSeries* s, int i, TPlotMouseButton, unsigned, int, int) {
        clicked = s->Name() + " " + std::to_string(i);
    };
    chart.show();
    // Clicks need a shown window, and the pixel positions below are read after it is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    TChartAxis& h = chart.BottomAxis();
    TChartAxis& v = chart.LeftAxis();
    struct Case {
        const char* what;
        QPoint at;
        std::string expected;
    };
    const int lineY = v.PixelOfValue(5), ganttY = v.PixelOfValue(1);
    // Two pixels inside the top-left corner of the shape's box (X 40, Y 4): within the box but
    // outside the circle, whose curve leaves the corners empty.
    const QPoint shapeCorner{h.PixelOfValue(40) + 2, v.PixelOfValue(4) + 2};
    // The bubble spans Y 2.5 to 3.5, so 3.4 is inside and 3.6 is just above it; one pixel off the
    // line's Y is expected to miss.
    const std::vector<Case> cases = {
        {"on the line's second point", {h.PixelOfValue(60), lineY}, line->Name() + " 1"},
        {"on the line's first segment", {h.PixelOfValue(25), lineY}, line->Name() + " 0"},
        {"a pixel beside the first segment", {h.PixelOfValue(25), lineY + 1}, ""},
        {"inside the task", {h.PixelOfValue(15), ganttY}, gantt->Name() + " 0"},
        {"on the task's end pixel", {h.PixelOfValue(20), ganttY}, gantt->Name() + " 0"},
        {"VertSize above the task", {h.PixelOfValue(15), ganttY - gantt->Pointer().VertSize()}, ""},
        {"inside the circle", {h.PixelOfValue(45), v.PixelOfValue(3)}, shape->Name() + " 0"},
        {"in the circle's box outside the ellipse", shapeCorner, ""},
        {"inside the bubble", {h.PixelOfValue(30), v.PixelOfValue(3.4)}, bubble->Name() + " 0"},
        {"above the bubble", {h.PixelOfValue(30), v.PixelOfValue(3.6)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicked.clear();
        QTest::mouseClick(&chart, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(clicked, c.expected);
    }
}

}  // namespace
