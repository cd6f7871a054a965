// A pie whose values are sorted in the paint, with series fed from it: the
// paint sorts once, moves every column, label, colour and slice setting
// with its point, and tells the fed series once; past the drawing's
// deadline it sorts nothing.
#include "chart/component/Chart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/chart/EdgeCharts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

using charttest::HeldValues;
using charttest::PointLabels;

constexpr int kPoints = 60;

// Values 1..kPoints in a scrambled order, each labelled with its value.
double Scrambled(int i) {
    return double((i * 37) % kPoints + 1);
}

struct SortedPie {
    TChart chart;
    TPieSeries* pie;
    TLineSeries* fed;
    int refills = 0;
    explicit SortedPie(TChartListOrder order) {
        chart.resize(400, 400);
        chart.SetView3D(false);
        pie = chart.CreateSeries<TPieSeries>();
        pie->Marks().SetVisible(false);
        for (int i = 0; i < kPoints; ++i) {
            const double v = Scrambled(i);
            pie->AddValue(v, "P" + std::to_string(int(v)), v == 7 ? clRed : clDefault);
        }
        // The slice of 7 is exploded.
        for (int i = 0; i < kPoints; ++i)
            if (Scrambled(i) == 7) pie->ExplodedSlice().SetValue(i, 25);
        fed = chart.CreateSeries<TLineSeries>();
        fed->SetDataSource(pie);
        fed->OnClearValues = [this](TChartSeries*) { ++refills; };
        pie->PieValues().SetOrder(order);
    }
    void Paint() {
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
    }
};

std::vector<double> Sorted(bool ascending) {
    std::vector<double> v;
    for (int i = 0; i < kPoints; ++i) v.push_back(Scrambled(i));
    std::sort(v.begin(), v.end());
    if (!ascending) std::reverse(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(SortedPieDependents, APaintSortsOnceAndTellsTheFedSeriesOnce) {
    for (TChartListOrder order : {loAscending, loDescending}) {
        SCOPED_TRACE(order == loAscending ? "ascending" : "descending");
        SortedPie p(order);
        p.refills = 0;
        p.Paint();
        EXPECT_EQ(p.refills, 1);
        const std::vector<double> sorted = Sorted(order == loAscending);
        EXPECT_EQ(HeldValues(*p.pie), sorted);
        // The fed series holds the pie's points, each with its own X.
        ASSERT_EQ(p.fed->PointCount(), kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double x = p.fed->XValues().Value(i);
            EXPECT_EQ(p.fed->MandatoryValue(i), Scrambled(int(x))) << i;
            EXPECT_EQ(p.fed->PointLabel(i), "P" + std::to_string(int(Scrambled(int(x))))) << i;
        }
        // Labels, colours and the exploded slice went with their points.
        const std::vector<std::string> labels = PointLabels(*p.pie);
        for (int i = 0; i < kPoints; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(labels[std::size_t(i)], "P" + std::to_string(int(sorted[std::size_t(i)])));
            const bool seven = sorted[std::size_t(i)] == 7;
            EXPECT_EQ(p.pie->StoredPointColor(i), seven ? clRed : clDefault);
            EXPECT_EQ(p.pie->ExplodedSlice().GetValue(i), seven ? 25 : 0);
        }
        // Sorted already: the next paint tells no one.
        p.refills = 0;
        p.Paint();
        EXPECT_EQ(p.refills, 0);
    }
}

TEST(SortedPieDependents, APaintPastItsDeadlineLeavesThePointsAsTheyStand) {
    SortedPie p(loAscending);
    const std::vector<double> before = HeldValues(*p.pie);
    p.refills = 0;
    SetDrawTimeLimit(std::chrono::nanoseconds(0));
    auto restore = cb::rtl::OnScopeExit([] { SetDrawTimeLimit(kDrawTimeLimit); });
    p.Paint();
    EXPECT_EQ(p.refills, 0);
    EXPECT_EQ(HeldValues(*p.pie), before);
    SetDrawTimeLimit(kDrawTimeLimit);
    p.Paint();
    EXPECT_EQ(p.refills, 1);
    EXPECT_EQ(HeldValues(*p.pie), Sorted(true));
}

// A fed series takes its source's points in the order it keeps its X
// values, points of equal X in the source's order, each with its label.
TEST(SortedPieDependents, AFedSeriesTakesThePointsInItsOwnOrder) {
    const struct {
        TChartListOrder order;
        std::vector<std::string> labels;
    } cases[] = {{loAscending, {"b", "d", "c", "a", "e"}},
                 {loDescending, {"a", "e", "c", "b", "d"}},
                 {loNone, {"a", "b", "c", "d", "e"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.order));
        TChart chart;
        auto* source = chart.CreateSeries<TLineSeries>();
        source->XValues().SetOrder(loNone);
        const double xs[] = {3, 1, 2, 1, 3};
        const char* names[] = {"a", "b", "c", "d", "e"};
        for (int i = 0; i < 5; ++i) source->AddPoint(xs[i], 10 + i, std::string(names[i]));
        auto* fed = chart.CreateSeries<TLineSeries>();
        fed->XValues().SetOrder(c.order);
        fed->SetDataSource(source);
        EXPECT_EQ(PointLabels(*fed), c.labels);
        for (int i = 0; i < fed->PointCount(); ++i) {
            const int from = c.labels[std::size_t(i)][0] - 'a';
            EXPECT_EQ(fed->XValues().Value(i), xs[from]) << i;
            EXPECT_EQ(fed->MandatoryValue(i), 10 + from) << i;
        }
    }
}
