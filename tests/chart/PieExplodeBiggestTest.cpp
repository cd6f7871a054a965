// A pie's biggest slice pushed out: which slice it is when small points are
// grouped into the other slice, and on pages.
#include "chart/component/Chart.h"
#include "chart/series/pie/PieSeries.h"

#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace cb::chart;

namespace {

struct PieChart {
    TChart chart;
    TPieSeries* pie;
    explicit PieChart(const std::vector<double>& values) {
        chart.resize(600, 400);
        pie = chart.CreateSeries<TPieSeries>();
        for (double v : values) pie->AddValue(v);
    }
    void Draw(const char* picture = nullptr) {
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        if (picture && std::getenv("CB_SAVE_PICTURES")) b->Image().save(picture);
    }
};

}  // namespace

// The other slice is drawn, but it is no point of the series: when it is
// bigger than every point, the biggest point drawn as itself is pushed out,
// and no explode entry falls past the points (where the next point added
// would take it).
TEST(PieExplodeBiggest, NeverPicksTheOtherSliceOrAGroupedPoint) {
    PieChart t({20, 5, 5, 5, 5, 5, 5});
    t.pie->OtherSlice().SetStyle(poBelowValue);
    t.pie->OtherSlice().SetValue(6);  // the other slice holds 30
    t.pie->SetExplodeBiggest(30);
    t.Draw("/tmp/chartcomp_pie_explode_other.png");
    ASSERT_TRUE(t.pie->IsOtherPoint(7));
    EXPECT_EQ(t.pie->ExplodedSlice().GetValue(0), 30);
    EXPECT_LE(t.pie->ExplodedSlice().Count(), 7);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(t.pie->ExplodedSlice().GetValue(i), 0) << i;
    int dx = 0, dy = 0;
    t.pie->ExplodeOffset(0, dx, dy);
    EXPECT_TRUE(dx != 0 || dy != 0);
    // A point added later is not pushed out.
    t.pie->OtherSlice().SetStyle(poNone);
    t.pie->AddValue(1);
    t.Draw();
    EXPECT_EQ(t.pie->ExplodedSlice().GetValue(7), 0);

    // Every point grouped: only the other slice is drawn, and it takes no
    // entry (the one set outside the paint, on the biggest point, stays).
    PieChart all({1, 2, 3});
    all.pie->OtherSlice().SetStyle(poBelowValue);
    all.pie->OtherSlice().SetValue(10);
    all.pie->SetExplodeBiggest(20);
    all.Draw();
    EXPECT_TRUE(all.pie->IsOtherPoint(3));
    EXPECT_EQ(all.pie->ExplodedSlice().GetValue(2), 20);
    EXPECT_LE(all.pie->ExplodedSlice().Count(), 3);
}

// Without a page the first point of the highest value; on a page the biggest
// of the page's points.
TEST(PieExplodeBiggest, FirstOfTheHighestAndOnePerPage) {
    PieChart t({10, 60, 30, 60});
    t.pie->SetExplodeBiggest(25);
    EXPECT_EQ(t.pie->ExplodedSlice().GetValue(1), 25);
    EXPECT_EQ(t.pie->ExplodedSlice().GetValue(3), 0);
    // Setting 0 writes 0 into the biggest slice's entry.
    t.pie->SetExplodeBiggest(0);
    EXPECT_EQ(t.pie->ExplodedSlice().GetValue(1), 0);

    PieChart paged({10, 60, 30, 5, 40, 20});
    paged.chart.SetMaxPointsPerPage(3);
    paged.chart.SetPage(2);
    paged.pie->SetExplodeBiggest(15);
    paged.Draw();
    EXPECT_EQ(paged.pie->ExplodedSlice().GetValue(4), 15);
}
