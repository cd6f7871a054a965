// Sample values of the shape, Gantt, arrow and bubble series, made by class
// name as the editors make them: points each type can draw, the gallery's
// preparation of each, and a drawn chart that shows them.
#include "ChartTestSupport.h"

#include "chart/axis/ChartAxis.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace cb::chart;
using charttest::TestChart;

namespace {

template <class T>
T* Make(TCustomAxisPanel& chart, const char* className) {
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    const TSeriesClass* cls = FindSeriesClassByName(className);
    EXPECT_NE(cls, nullptr) << className;
    auto* s = dynamic_cast<T*>(chart.AdoptSeries(cls->Create()));
    EXPECT_NE(s, nullptr) << className;
    return s;
}

// Pixels inside the chart rectangle that are not the white of the chart.
int Drawn(TestChart& t) {
    const TRect& r = t.chart.ChartRect();
    return (r.Right - r.Left - 2) * (r.Bottom - r.Top - 2) -
           t.Count(clWhite, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
}

void WhiteChart(TestChart& t) {
    t.chart.SetColor(clWhite);
    t.chart.LeftAxis().Grid().Hide();
    t.chart.BottomAxis().Grid().Hide();
}

}  // namespace

// Tasks from today on that end after they start, each joined to an earlier
// task that ends before it; one task for a count of 1, 11 to 25 for 25.
TEST(TypeSamples, GanttTasksEndAfterTheyStartAndChainUp) {
    const std::set<std::string> names = {"Design",  "Prototyping", "Development", "Sales",       "Marketing",
                                         "Testing", "Manufac.",    "Debugging",   "New Version", "Banking"};
    TestChart t;
    auto* g = Make<TGanttSeries>(t.chart, "TGanttSeries");
    const double today = cb::rtl::Date();
    std::set<int> counts;
    for (int run = 0; run < 40; ++run) {
        g->FillSampleValues(25);
        const int n = g->PointCount();
        counts.insert(n);
        ASSERT_GE(n, 11);
        ASSERT_LE(n, 25);
        int linked = 0;
        for (int i = 0; i < n; ++i) {
            const double start = g->StartValues().Value(i), end = g->EndValues().Value(i);
            EXPECT_GE(start, today);
            EXPECT_GE(end, start + 9);
            EXPECT_LE(end, start + 24);
            EXPECT_TRUE(names.count(g->PointLabel(i))) << g->PointLabel(i);
            const int next = int(g->NextTask().Value(i));
            if (next < 0) continue;
            ++linked;
            ASSERT_LT(next, n);
            EXPECT_LT(end, g->StartValues().Value(next));
        }
        EXPECT_GT(linked, 0);
        EXPECT_GE(g->StartValues().Value(1), g->StartValues().Value(0));  // kept in start order
    }
    EXPECT_GT(counts.size(), 3u);  // the count varies
    g->FillSampleValues(1);
    EXPECT_EQ(g->PointCount(), 1);
    EXPECT_FALSE(g->ManualData());
}

// Every arrow goes from a point to one right of and above it, within the
// sample ranges (X from today, as the X values are dates).
TEST(TypeSamples, ArrowsRunUpAndRightWithinTheRanges) {
    TestChart t;
    auto* a = Make<TArrowSeries>(t.chart, "TArrowSeries");
    a->FillSampleValues(10);
    ASSERT_EQ(a->PointCount(), 10);
    const double today = cb::rtl::Date();
    int moving = 0;
    for (int i = 0; i < 10; ++i) {
        const double x0 = a->StartXValues().Value(i), y0 = a->StartYValues().Value(i);
        const double x1 = a->EndXValues().Value(i), y1 = a->EndYValues().Value(i);
        EXPECT_GE(x0, today);
        EXPECT_LT(x0, today + 10);
        EXPECT_GE(y0, 0);
        EXPECT_LT(y0, 1000);
        EXPECT_GE(x1, x0);
        EXPECT_GE(y1, y0);
        moving += x1 != x0 || y1 != y0;
    }
    EXPECT_GT(moving, 5);
}

// Eight bubbles by default, one step apart, each of a radius that shows.
TEST(TypeSamples, BubblesHaveARadiusThatShows) {
    TestChart t;
    auto* b = Make<TBubbleSeries>(t.chart, "TBubbleSeries");
    EXPECT_EQ(b->DefaultSampleCount(), 8);
    b->FillSampleValues();
    ASSERT_EQ(b->PointCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(b->XValues().Value(i), i);
        EXPECT_GE(b->YValues().Value(i), 0);
        EXPECT_LT(b->YValues().Value(i), 1000);
        // R(1000 / (10..24)) + 1000 / 15
        EXPECT_GE(b->RadiusValues().Value(i), 42 + 1000.0 / 15);
        EXPECT_LE(b->RadiusValues().Value(i), 100 + 1000.0 / 15);
    }
}

// Two points whatever the count: (0, 0) and (100, 100) alone, within the
// other series' ranges beside them.
TEST(TypeSamples, ShapesKeepTheirTwoPoints) {
    TestChart t;
    auto* s = Make<TChartShape>(t.chart, "TChartShape");
    s->FillSampleValues(25);
    ASSERT_EQ(s->PointCount(), 2);
    EXPECT_EQ(s->X0(), 0);
    EXPECT_EQ(s->Y0(), 0);
    EXPECT_EQ(s->X1(), 100);
    EXPECT_EQ(s->Y1(), 100);
    auto* line = t.chart.CreateSeries<TLineSeries>();
    for (int i = 0; i <= 8; ++i) line->AddPoint(i * 10, 200 + i * 25);
    s->FillSampleValues(25);
    ASSERT_EQ(s->PointCount(), 2);
    EXPECT_EQ(s->X0(), 10);
    EXPECT_EQ(s->X1(), 70);
    EXPECT_GE(s->Y0(), 100);
    EXPECT_LT(s->Y0(), 200);
    EXPECT_GE(s->Y1(), 2 * s->Y0());
}

TEST(TypeSamples, GalleryPreparationOfEachType) {
    TestChart t;
    auto* g = Make<TGanttSeries>(t.chart, "TGanttSeries");
    g->PrepareGallerySample(true);
    EXPECT_EQ(g->PointCount(), 4);
    EXPECT_EQ(g->Pointer().VertSize(), 3);
    EXPECT_TRUE(g->Pointer().Gradient().Visible());
    EXPECT_TRUE(g->ColorEachPoint());
    EXPECT_FALSE(g->Marks().Visible());
    g->PrepareGallerySample(false);
    EXPECT_FALSE(g->ColorEachPoint());
    EXPECT_EQ(g->SeriesColor(), clSilver);

    TestChart arrows;
    auto* a = Make<TArrowSeries>(arrows.chart, "TArrowSeries");
    a->PrepareGallerySample(true);
    EXPECT_EQ(a->PointCount(), 3);
    EXPECT_EQ(a->ArrowWidth(), 12);
    EXPECT_EQ(a->ArrowHeight(), 12);
    EXPECT_EQ(a->SeriesColor(), arrows.chart.PaletteColor(0));
    a->PrepareGallerySample(false);
    EXPECT_EQ(a->SeriesColor(), clSilver);

    TestChart bubbles;
    auto* b = Make<TBubbleSeries>(bubbles.chart, "TBubbleSeries");
    b->PrepareGallerySample(true);
    EXPECT_EQ(b->PointCount(), 4);
    EXPECT_TRUE(b->Pointer().Gradient().Visible());

    // Two shapes, as the gallery shows them: a triangle, then a circle.
    TestChart shapes;
    auto* first = Make<TChartShape>(shapes.chart, "TChartShape");
    auto* second = Make<TChartShape>(shapes.chart, "TChartShape");
    first->PrepareGallerySample(true);
    second->PrepareGallerySample(true);
    EXPECT_EQ(first->ShapeStyle(), chasTriangle);
    EXPECT_EQ(first->Brush().Color(), clRed);
    EXPECT_EQ(first->Text(), std::vector<std::string>{"123"});
    EXPECT_EQ(second->ShapeStyle(), chasCircle);
    EXPECT_EQ(second->Brush().Color(), clBlue);
    EXPECT_EQ(second->Text(), std::vector<std::string>{"abc"});
    EXPECT_EQ(second->Font().Color(), clYellow);
    EXPECT_TRUE(second->Font().Bold());
    EXPECT_EQ(second->Font().Size(), 12);
    EXPECT_EQ(second->PointCount(), 2);
    second->PrepareGallerySample(false);
    EXPECT_EQ(second->Brush().Color(), clSilver);
    EXPECT_EQ(second->Font().Color(), clGray);
}

// Drawn at a usual size, each type's samples cover a good part of the
// chart (before, Gantt bars ended before they started, bubbles had no
// radius, arrows ended at (0, 0) and a shape of 25 points drew nothing).
TEST(TypeSamples, EachTypeDrawsItsSamples) {
    struct Case {
        const char* className;
        int atLeast;
    };
    for (const Case& c : {Case{"TGanttSeries", 4000}, Case{"TArrowSeries", 300}, Case{"TBubbleSeries", 8000},
                          Case{"TChartShape", 400}}) {
        SCOPED_TRACE(c.className);
        TestChart t(500, 350);
        WhiteChart(t);
        TChartSeries* s = Make<TChartSeries>(t.chart, c.className);
        s->Marks().SetVisible(false);
        s->FillSampleValues();
        t.Draw();
        t.Save(std::string("/tmp/chart_samples_") + c.className + ".png");
        EXPECT_GT(Drawn(t), c.atLeast);
    }
}
