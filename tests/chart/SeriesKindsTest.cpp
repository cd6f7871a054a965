// Rules of the series kinds that their own tests leave out: what a line
// series keeps when it copies another, and how a pie shares out values
// that are no number or past any number.
#include "chart/component/Chart.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace cb::chart;

namespace {

// A line series copying a series of its own class, or of one derived from
// it, keeps the pointer it copied; from any other class it hides it.
TEST(SeriesKinds, ALineSeriesKeepsThePointerOfItsOwnClassAndDerivedOnes) {
    struct Case {
        const char* from;
        std::unique_ptr<TCustomSeries> source;
        bool kept;
    };
    std::vector<Case> cases;
    cases.push_back({"a line series", std::make_unique<TLineSeries>(), true});
    cases.push_back({"a horizontal line series", std::make_unique<THorizLineSeries>(), true});
    cases.push_back({"a point series", std::make_unique<TPointSeries>(), false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.from);
        c.source->Pointer().Show();
        TLineSeries target;
        target.AssignSeries(*c.source);
        EXPECT_EQ(target.Pointer().Visible(), c.kept);
        EXPECT_TRUE(target.DrawLine());
        EXPECT_FALSE(target.DrawArea());
    }
}

// A value that is no number or infinite is no share of the pie: the other
// slices share the whole pie as if it were 0, and values at the largest
// double share it without the sum running past any number.
TEST(SeriesKinds, APieSharesOutOnlyValuesThatAreNumbers) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kMax = std::numeric_limits<double>::max();
    const double full = 2 * std::numbers::pi;
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<double> shares;  // of the whole pie, per point
    } cases[] = {
        {"no number", {1, std::nan(""), 3}, {0.25, 0, 0.75}},
        {"infinite", {2, kInf, 2, -kInf}, {0.5, 0, 0.5, 0}},
        {"the largest doubles", {kMax, kMax, -kMax, kMax}, {0.25, 0.25, 0.25, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChart chart;
        chart.resize(400, 300);
        auto* pie = chart.CreateSeries<TPieSeries>();
        for (double v : c.values) pie->AddValue(v);
        (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
        ASSERT_EQ(pie->Angles().size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const TPieAngle& a = pie->Angles()[i];
            EXPECT_NEAR(a.End - a.Start, c.shares[i] * full, 1e-9) << "point " << i;
        }
        EXPECT_NEAR(pie->Angles().back().End, full, 1e-9);
    }
}

}  // namespace
