// Gantt tasks as a person sees them: a bar is found by the mouse wherever it
// is drawn, whichever way it runs across the screen, and a Gantt series fed
// from another joins the same tasks as its source after tasks are inserted.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/tools/MarksTipTool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::chart;

namespace {

std::vector<int> NextTasks(TGanttSeries& g) {
    std::vector<int> v;
    for (int i = 0; i < g.PointCount(); ++i) v.push_back(int(g.NextTask().Value(i)));
    return v;
}

}  // namespace

// One task on row 1, its bar's middle clicked, hovered and hit-tested: with
// the axis as made, with the axis inverted, and for a task whose end lies
// before its start.
TEST(GanttTasksAsDrawn, ABarIsHitWhereverItIsDrawn) {
    struct Case {
        const char* name;
        double start, end;
        bool inverted;
    } cases[] = {{"left to right", 20, 60, false},
                 {"axis inverted", 20, 60, true},
                 {"end before start", 60, 20, false},
                 {"both", 60, 20, true}};
    const int delay = TMarksTipTool::MouseDelay();
    TMarksTipTool::SetMouseDelay(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChart chart;
        chart.resize(400, 300);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        chart.BottomAxis().SetManualRange(0, 100);
        chart.BottomAxis().SetInverted(c.inverted);
        chart.LeftAxis().SetManualRange(0, 2);
        auto* g = chart.CreateSeries<TGanttSeries>();
        g->AddTask(c.start, c.end, 1, std::string("Design"), clRed);
        int clicked = -1;
        g->OnClick = [&](TChartSeries*, int index, TPlotMouseButton, unsigned, int, int) { clicked = index; };
        auto* tips = new TMarksTipTool();
        chart.Tools().AddTool(tips);
        tips->SetStyle(smsLabel);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        (void)chart.grab();
        const int x0 = chart.BottomAxis().PixelOfValue(c.start), x1 = chart.BottomAxis().PixelOfValue(c.end);
        const int y = chart.LeftAxis().PixelOfValue(1);
        const QImage picture = chart.grab().toImage();
        // Drawn there: both ends and the middle of the bar are red.
        for (int x : {std::min(x0, x1) + 2, (x0 + x1) / 2, std::max(x0, x1) - 2})
            EXPECT_EQ(picture.pixel(x, y) & 0xFFFFFF, 0xFF0000u) << x;
        for (int x : {std::min(x0, x1) + 2, (x0 + x1) / 2, std::max(x0, x1) - 2})
            EXPECT_EQ(g->PointAtPixel(x, y), 0) << x;
        // Outside the bar nothing is hit.
        EXPECT_EQ(g->PointAtPixel(std::min(x0, x1) - 4, y), -1);
        EXPECT_EQ(g->PointAtPixel(std::max(x0, x1) + 4, y), -1);
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint((x0 + x1) / 2, y));
        EXPECT_EQ(clicked, 0);
        QTest::mouseMove(&chart, QPoint((x0 + x1) / 2 + 3, y));
        EXPECT_EQ(chart.toolTip().toStdString(), "Design");
    }
    TMarksTipTool::SetMouseDelay(delay);
}

// A Gantt copy of another: a task inserted before linked tasks in the source
// leaves the copy's links on the same tasks as the source's.
TEST(GanttTasksAsDrawn, ACopyJoinsTheSameTasksAsItsSourceAfterAnInsert) {
    TChart chart;
    chart.resize(400, 300);
    auto* source = chart.CreateSeries<TGanttSeries>();
    source->AddTask(10, 15, 0);         // A
    source->AddTask(20, 25, 1);         // B
    source->AddTask(30, 35, 2);         // C
    source->NextTask().SetValue(0, 1);  // A -> B
    source->NextTask().SetValue(1, 2);  // B -> C
    auto* copy = chart.CreateSeries<TGanttSeries>();
    copy->SetDataSource(source);
    ASSERT_EQ(NextTasks(*copy), (std::vector<int>{1, 2, -1}));
    // Before A, and between B and C.
    source->AddTask(0, 5, 3);
    EXPECT_EQ(NextTasks(*source), (std::vector<int>{-1, 2, 3, -1}));
    EXPECT_EQ(NextTasks(*copy), NextTasks(*source));
    source->AddTask(27, 28, 3);
    EXPECT_EQ(NextTasks(*source), (std::vector<int>{-1, 2, 4, -1, -1}));
    EXPECT_EQ(NextTasks(*copy), NextTasks(*source));
    // A task added at the end keeps them as they are.
    source->AddTask(40, 45, 3);
    EXPECT_EQ(NextTasks(*copy), NextTasks(*source));
    // Whatever the copy took in between, a refill gives the same.
    source->NotifyDataChanged();
    EXPECT_EQ(NextTasks(*copy), NextTasks(*source));
}
