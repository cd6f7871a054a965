// The pie one step past its everyday use: turned either way, values that are
// no numbers, points of no colour under a gradient, handlers that free a pie
// while it paints, and many points.
#include "ChartTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/component/PieOtherLegend.h"
#include "chart/series/pie/PieSeries.h"
#include "tests/common/DeferredDeletes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace cb::chart;
using charttest::TestChart;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TPieSeries* AddPie(TCustomAxisPanel& chart, const std::vector<double>& values) {
    auto* s = chart.CreateSeries<TPieSeries>();
    s->Marks().SetVisible(false);
    for (double v : values) s->AddValue(v);
    return s;
}

// The pixel at fraction f of the radii along the middle of slice i.
TPoint InSlice(TPieSeries* s, int i, double f = 0.5) {
    const double a = s->Angles()[std::size_t(i)].Mid + s->Rotation();
    return {s->CircleXCenter() + int(std::lround(std::cos(a) * s->XRadius() * f)),
            s->CircleYCenter() - int(std::lround(std::sin(a) * s->YRadius() * f))};
}

}  // namespace

// A click finds the slice under it however the pie is turned, against the
// clock as well as with it.
TEST(PieDoors, ASliceAnswersUnderTheMouseAtEveryRotation) {
    for (int rotation : {-359, -300, -90, -30, -1, 0, 1, 30, 90, 300, 359}) {
        TestChart t(300, 300);
        auto* s = AddPie(t.chart, {1, 2, 3, 4, 5});
        s->SetRotationAngle(rotation);
        t.Draw();
        for (int i = 0; i < 5; ++i) {
            const TPoint p = InSlice(s, i);
            EXPECT_EQ(s->PointAtPixel(p.X, p.Y), i) << "rotation " << rotation << " slice " << i;
            const double a = s->PointToAngle(p.X, p.Y);
            EXPECT_TRUE(a >= 0 && a < 2 * std::numbers::pi) << rotation << ": " << a;
        }
    }
}

// The biggest slice is the biggest drawn: a value that is no number or is
// infinite has no slice of its own (it counts nothing) and is never exploded.
TEST(PieDoors, TheBiggestSliceIsABiggestNumber) {
    struct TCase {
        std::vector<double> values;
        int biggest;
    };
    const TCase cases[] = {
        {{kNaN, 10, 60}, 2}, {{kInf, 10, 60}, 2}, {{10, -kInf, 60, kNaN}, 2}, {{60, kInf, 10}, 0}, {{-5, -1}, 1},
    };
    for (const TCase& c : cases) {
        TestChart t(300, 300);
        auto* s = AddPie(t.chart, c.values);
        s->SetExplodeBiggest(30);
        t.Draw();
        for (int i = 0; i < int(c.values.size()); ++i)
            EXPECT_EQ(s->ExplodedSlice().GetValue(i), i == c.biggest ? 30 : 0) << c.biggest << " at " << i;
    }
}

// A point of no colour is drawn with a clear brush, also in 3D under the
// series' gradient: it shows what lies behind it, not a gradient.
TEST(PieDoors, APointOfNoColourIsNotFilledByTheGradient) {
    for (bool is3D : {false, true}) {
        TestChart t(300, 300, is3D);
        auto* s = t.chart.CreateSeries<TPieSeries>();
        s->Marks().SetVisible(false);
        s->Gradient().SetVisible(true);
        s->AddValue(1, "", clRed);
        s->AddValue(1, "", clNone);
        t.Draw();
        // Slice 0 is the upper half, slice 1 the lower one.
        int upper = 0, lower = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                const TColor c = t.At(x, y);
                const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
                if (r > g + 40 && r > b + 40) {
                    upper += y < s->CircleYCenter() - 10;
                    lower += y > s->CircleYCenter() + 10;
                }
            }
        EXPECT_GT(upper, 1000) << is3D;
        EXPECT_LT(lower, 50) << is3D;
    }
}

// A pie's BeforeDrawValues handler may free the pie itself or another pie:
// the paint goes on, and the pies left are laid out in the chart as if the
// freed one had never been there.
TEST(PieDoors, AHandlerFreesAPieWhileItPaints) {
    for (int freed : {0, 1}) {
        TChart chart;
        chart.resize(400, 400);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        auto* first = AddPie(chart, {1, 2});
        auto* second = AddPie(chart, {3, 4});
        TPieSeries* victim = freed == 0 ? first : second;
        bool ran = false;
        first->BeforeDrawValues = [&](TChartSeries*) {
            if (ran) return;
            ran = true;
            delete victim;
        };
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        ASSERT_TRUE(ran);
        EXPECT_EQ(chart.NumberOfSeries(), 1);
        TPieSeries* left = freed == 0 ? second : first;
        const TRect whole = chart.ChartRect();
        if (freed == 0) {
            // The pie left has the whole chart, not the freed one's cell.
            const TRect drawn = left->CircleRect();
            left->BeforeDrawValues = nullptr;
            chart.DrawToBitmap(clWhite, chart.PanelRect());
            EXPECT_EQ(left->CircleRect(), drawn);
        }
        EXPECT_EQ(chart.ChartRect(), whole);
    }
}

// A legend text handler that frees the pie while its other-slice legend
// paints ends that legend's paint; nothing freed is read.
TEST(PieDoors, ALegendTextHandlerFreesThePieOfTheOtherSliceLegend) {
    TChart chart;
    chart.resize(400, 400);
    chart.SetView3D(false);
    auto* pie = AddPie(chart, {50, 40, 6, 3, 1});
    pie->OtherSlice().SetStyle(poBelowPercent);
    pie->OtherSlice().SetValue(5);
    OtherSliceLegend(*pie).SetVisible(true);
    bool ran = false;
    chart.OnGetLegendText = [&](TCustomAxisPanel*, TLegendStyle, int, std::string&) {
        if (ran || !pie) return;
        ran = true;
        delete pie;
        pie = nullptr;
    };
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    EXPECT_TRUE(ran);
    EXPECT_EQ(chart.NumberOfSeries(), 0);
}

// A text handler of the other slice's legend, called while it paints, drops
// that legend, copies the other slice of a pie without one, or moves the
// pie to another chart (which gives it a legend there): the paint ends and
// the pie has what the handler left it.
TEST(PieDoors, AHandlerDropsOrMovesTheOtherSliceLegendWhileItPaints) {
    enum {
        kDrop,
        kCopyWithout,
        kMove
    };
    for (int action : {kDrop, kCopyWithout, kMove}) {
        TChart chart, other;
        for (TChart* c : {&chart, &other}) {
            c->resize(400, 400);
            c->SetView3D(false);
        }
        auto* pie = AddPie(chart, {50, 40, 6, 3, 1});
        TPieSeries plain;
        pie->OtherSlice().SetStyle(poBelowPercent);
        pie->OtherSlice().SetValue(5);
        OtherSliceLegend(*pie).SetVisible(true);
        bool ran = false;
        OtherSliceLegend(*pie).OnGetText = [&](TCustomChartLegend*, int, std::string&) {
            if (ran || !pie->LegendInUse()) return;
            ran = true;
            if (action == kDrop)
                pie->OtherSlice().SetLegend(nullptr);
            else if (action == kCopyWithout)
                pie->OtherSlice().Assign(plain.OtherSlice());
            else
                pie->SetParentChart(&other);
        };
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        cbtest::RunDeferredDeletes();
        EXPECT_TRUE(ran) << action;
        EXPECT_EQ(pie->LegendInUse(), nullptr) << action;
        if (action == kMove) {
            ASSERT_NE(pie->OtherSlice().Legend(), nullptr);
            EXPECT_EQ(OtherSliceLegend(*pie).Chart(), &other);
            other.DrawToBitmap(clWhite, other.PanelRect());
        } else
            EXPECT_EQ(pie->OtherSlice().Legend(), nullptr) << action;
    }
}

// Many points, grouped and not, with marks and the legend: the paint ends
// and every point keeps its angle.
TEST(PieDoors, AHundredThousandPoints) {
    for (TPieOtherStyle style : {poNone, poBelowPercent}) {
        TChart chart;
        chart.resize(400, 400);
        chart.SetView3D(false);
        auto* pie = chart.CreateSeries<TPieSeries>();
        for (int i = 0; i < 100000; ++i) pie->AddValue(i % 7 + 1);
        pie->OtherSlice().SetStyle(style);
        pie->OtherSlice().SetValue(0.001);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        ASSERT_GE(pie->Angles().size(), 100000u);
        // The last slice (the other slice when there is one) closes the pie.
        EXPECT_NEAR(pie->Angles().back().End, 2 * std::numbers::pi, 1e-9) << style;
    }
}

// Circled, and radii fixed by hand, are shared by the pies of a chart:
// Circled makes the pie round in a wide chart and drops every pie's fixed
// radii; a fixed radius reaches every pie and is what the paint uses.
TEST(PieDoors, CircledAndFixedRadiiAreSharedByThePies) {
    TestChart t(500, 240);
    auto* a = AddPie(t.chart, {1, 2});
    auto* b = AddPie(t.chart, {3, 4});
    a->SetMultiPie(mpDisabled);
    b->SetMultiPie(mpDisabled);
    a->SetCustomXRadius(50);
    EXPECT_EQ(b->CustomXRadius(), 50);
    b->SetCustomYRadius(30);
    EXPECT_EQ(a->CustomYRadius(), 30);
    t.Draw();
    EXPECT_EQ(a->XRadius(), 50);
    EXPECT_EQ(a->YRadius(), 30);
    EXPECT_EQ(a->CircleRect().Width(), 100);
    EXPECT_EQ(a->CircleRect().Height(), 60);
    a->SetCircled(true);
    EXPECT_TRUE(b->Circled());
    for (TPieSeries* s : {a, b}) {
        EXPECT_EQ(s->CustomXRadius(), 0);
        EXPECT_EQ(s->CustomYRadius(), 0);
    }
    t.Draw();
    EXPECT_EQ(a->XRadius(), a->YRadius());
    EXPECT_GT(a->XRadius(), 40);
    // Radii past what a screen holds are held.
    for (int r : {INT_MIN, -1, INT_MAX}) {
        a->SetCustomXRadius(r);
        EXPECT_GE(a->CustomXRadius(), 0) << r;
        EXPECT_LE(a->CustomXRadius(), 2000) << r;
    }
}

// What a new pie holds, the styles the gallery offers and what each does.
TEST(PieDoors, DefaultsAndGalleryStyles) {
    TestChart t;
    auto* s = t.chart.CreateSeries<TPieSeries>();
    EXPECT_EQ(s->AngleSize(), 360);
    EXPECT_TRUE(s->AutoMarkPosition());
    EXPECT_TRUE(s->Dark3D());
    EXPECT_TRUE(s->ColorEachPoint());
    EXPECT_TRUE(s->Marks().Visible());
    EXPECT_EQ(s->Marks().Callout().Length(), 8);
    EXPECT_EQ(s->Shadow().Color(), TColor(0xA0A0A0));
    EXPECT_EQ(s->Gradient().StartColor(), clWhite);
    EXPECT_EQ(s->Gradient().Direction(), gdRadial);
    EXPECT_EQ(s->MultiPie(), mpAutomatic);
    EXPECT_EQ(s->OtherSlice().Text(), "Other");
    EXPECT_EQ(s->YValues().Name(), "Pie");
    EXPECT_EQ(s->XValues().Name(), "");
    EXPECT_EQ(s->DefaultSampleCount(), 8);
    EXPECT_EQ(s->EditorClassName(), "TPieSeriesEditor");

    std::vector<std::string> styles;
    s->ListSubGalleryStyles([&](const std::string& name) { styles.push_back(name); });
    const std::vector<std::string> expected = {"Normal", "Patterns", "Exploded",  "Shadow",
                                               "Marks",  "Semi Pie", "No Border", "Dark Border"};
    EXPECT_EQ(styles, expected);
    s->ApplySubGalleryStyle(s, 1);
    EXPECT_TRUE(s->UsePatterns());
    s->AddValue(5);
    s->ApplySubGalleryStyle(s, 2);
    EXPECT_EQ(s->ExplodeBiggest(), 30);
    s->ApplySubGalleryStyle(s, 3);
    EXPECT_EQ(s->Shadow().HorizSize(), 10);
    EXPECT_EQ(s->Shadow().VertSize(), 10);
    s->ApplySubGalleryStyle(s, 4);
    ASSERT_EQ(s->PointCount(), 2);
    EXPECT_EQ(s->YValues().Value(1), 70);
    EXPECT_EQ(s->PointLabel(0), "A");
    s->ApplySubGalleryStyle(s, 5);
    EXPECT_EQ(s->AngleSize(), 180);
    s->ApplySubGalleryStyle(s, 6);
    EXPECT_FALSE(s->PiePen().Visible());
    s->ApplySubGalleryStyle(s, 7);
    EXPECT_EQ(s->DarkPen(), 32);

    s->RemoveAllPoints();
    s->AddSampleValues(10);
    ASSERT_EQ(s->PointCount(), 10);
    EXPECT_EQ(s->PointLabel(0), "Cars");
    EXPECT_EQ(s->PointLabel(8), "Cars");
    EXPECT_EQ(s->PointLabel(7), "Chairs");
    for (int i = 0; i < 10; ++i) {
        EXPECT_GE(s->YValues().Value(i), 1);
        EXPECT_LE(s->YValues().Value(i), 1000);
    }
}
