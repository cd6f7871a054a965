// Pyramid and fast line series.
#include "ChartTestSupport.h"

#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/pyramid/PyramidSeries.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace cb::chart;
using charttest::TestChart;

namespace {

const TColor kPalette[] = {clRed, clBlue, clGreen, clYellow};

TPyramidSeries* AddPyramid(TestChart& t, const std::vector<double>& values) {
    auto* s = t.chart.CreateSeries<TPyramidSeries>();
    s->Marks().SetVisible(false);
    s->Pen().Hide();
    for (std::size_t i = 0; i < values.size(); ++i) s->AddValue(values[i], std::nullopt, kPalette[i % 4]);
    return s;
}

// Width of the run of colour c along row y.
int RunWidth(TestChart& t, int y, TColor c) {
    int n = 0;
    for (int x = 0; x < t.bitmap->Width(); ++x)
        if (t.At(x, y) == c) ++n;
    return n;
}

TEST(PyramidSeries, SlicesNarrowLinearlyToTheApex) {
    // 10, 20, 70 with SizePercent 100: widths 400, 360, 280 and 0 at the
    // slice boundaries for a 400-pixel axis.
    TestChart t(500, 400);
    auto* s = AddPyramid(t, {10, 20, 70});
    s->SetSizePercent(100);
    t.Draw();
    t.Save("/tmp/chartseries_pyramid.png");
    EXPECT_EQ(s->HighestY(), 100);
    EXPECT_EQ(s->LowestY(), 0);
    EXPECT_EQ(s->HighestX(), 0);
    TChartAxis& left = t.chart.LeftAxis();
    const double l = t.chart.BottomAxis().PixelSize();
    struct Probe {
        double value;  // value at the middle of a slice
        TColor colour;
    };
    for (const Probe p : {Probe{5, clRed}, {20, clBlue}, {65, clGreen}}) {
        const int y = left.PixelOfValue(p.value);
        const double expected = l * (100 - p.value) / 100;
        EXPECT_NEAR(RunWidth(t, y, p.colour), expected, 3) << p.value;
    }
}

TEST(PyramidSeries, GuardsAndSigns) {
    // Zero total: nothing drawn, nothing raised.
    TestChart zero(300, 300);
    AddPyramid(zero, {0, 0});
    zero.Draw();
    EXPECT_EQ(zero.Count(clRed) + zero.Count(clBlue), 0);
    // Values that cancel out: slices by magnitude, inside the axis. (Signed
    // sums would put slices past the apex and off the axis.)
    TestChart mixed(300, 300);
    auto* s = AddPyramid(mixed, {30, -10, 20});
    mixed.Draw();
    mixed.Save("/tmp/chartseries_pyramid_mixed.png");
    EXPECT_EQ(s->HighestY(), 60);
    const TRect r = mixed.chart.ChartRect();
    for (TColor c : {clRed, clBlue, clGreen}) {
        EXPECT_GT(mixed.Count(c, r), 50);
        EXPECT_EQ(mixed.Count(c) - mixed.Count(c, {r.Left, r.Top, r.Right, r.Bottom + 1}), 0);
    }
    // A null point draws nothing but still counts below the slices above it.
    TestChart nulls(300, 300);
    auto* n = AddPyramid(nulls, {10, 10, 10});
    n->SetPointColor(1, clNone);
    nulls.Draw();
    EXPECT_EQ(nulls.Count(clBlue), 0);
    EXPECT_EQ(n->SumBelow(2), 20);
}

TEST(PyramidSeries, ThreeDSlicesAreFrustums) {
    TestChart t(400, 400, true);
    auto* s = AddPyramid(t, {10, 20, 70});
    s->SetSizePercent(80);
    t.Draw();
    t.Save("/tmp/chartseries_pyramid3d.png");
    // Every slice shows, the widest at the bottom.
    TChartAxis& left = t.chart.LeftAxis();
    const int red = RunWidth(t, left.PixelOfValue(5), clRed);
    const int green = RunWidth(t, left.PixelOfValue(60), clGreen);
    EXPECT_GT(red, green);
    EXPECT_GT(green, 0);
    EXPECT_GT(t.Count(clBlue), 100);
}

TEST(PyramidSeries, SecondPyramidStandsBesideTheFirst) {
    TestChart t(500, 300);
    auto* a = AddPyramid(t, {1, 2});
    auto* b = AddPyramid(t, {3});
    t.Draw();
    EXPECT_EQ(b->LowestX(), 1);
    EXPECT_GT(b->ScreenX(0), a->ScreenX(0));
    t.chart.LeftAxis().SetInverted(true);
    EXPECT_FALSE(a->DrawsAscending());
}

TFastLineSeries* AddFast(TestChart& t, const std::vector<double>& values) {
    auto* s = t.chart.CreateSeries<TFastLineSeries>();
    s->Marks().SetVisible(false);
    s->SetSeriesColor(clRed);
    for (double v : values) s->AddValue(v);
    return s;
}

TEST(FastLineSeries, DrawsOnePolylineInItsPenColour) {
    TestChart t;
    auto* s = AddFast(t, {10, 30, 20, 40});
    EXPECT_EQ(s->LinePen().Color(), clRed);
    t.Draw();
    for (int i = 1; i < 3; ++i) EXPECT_EQ(t.At(s->ScreenX(i), s->ScreenY(i)), clRed);
    // Clicks: exactly on a point, on a segment, one pixel beside it.
    EXPECT_EQ(s->PointAtPixel(s->ScreenX(2), s->ScreenY(2)), 2);
    TestChart flat;
    auto* f = AddFast(flat, {5, 5, 5});
    flat.Draw();
    const int mx = (f->ScreenX(0) + f->ScreenX(1)) / 2;
    EXPECT_EQ(f->PointAtPixel(mx, f->ScreenY(0)), 0);
    EXPECT_EQ(f->PointAtPixel(mx, f->ScreenY(0) + 1), -1);
    // Pen width 3 widens every margin by 3.
    f->LinePen().SetWidth(3);
    int l = 0, r = 0;
    f->HorizontalMargins(l, r);
    EXPECT_EQ(l, 3);
    f->LinePen().SetWidth(6);
    l = r = 0;
    f->HorizontalMargins(l, r);
    EXPECT_EQ(r, 4);
}

TEST(FastLineSeries, NullsStairsAndColumns) {
    TestChart t;
    auto* s = AddFast(t, {10, 20, 30, 20});
    s->SetPointColor(2, clNone);
    s->SetIgnoreNulls(false);
    t.Draw();
    const int gap = (s->ScreenX(1) + s->ScreenX(2)) / 2;
    const int y12 = (s->ScreenY(1) + s->ScreenY(2)) / 2;
    EXPECT_NE(t.At(gap, y12), clRed);
    s->SetIgnoreNulls(true);
    t.Draw();
    EXPECT_EQ(t.Count(clRed, {gap - 1, y12 - 2, gap + 2, y12 + 3}) > 0, true);

    // Stairs go along first, then up; inverted the other way round.
    for (bool inverted : {false, true}) {
        TestChart st;
        auto* f = AddFast(st, {10, 30, 20});
        f->SetStairs(true);
        f->SetInvertedStairs(inverted);
        st.Draw();
        const int mx = (f->ScreenX(0) + f->ScreenX(1)) / 2;
        EXPECT_EQ(st.At(mx, f->ScreenY(0)) == clRed, !inverted);
        EXPECT_EQ(st.At(mx, f->ScreenY(1)) == clRed, inverted);
    }
}

TEST(FastLineSeries, DottedStyleDrawsEveryOtherPixelInThePensMode) {
    // The gallery's dotted fast line: one pixel wide and every other pixel,
    // whatever width and dashes the pen had, drawn in the pen's own mode.
    struct Case {
        const char* what;
        cb::gfx::TPenMode mode;
        bool drawn;
    };
    const Case cases[] = {{"copy", cb::gfx::pmCopy, true}, {"no-op", cb::gfx::pmNop, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestChart t;
        auto* s = AddFast(t, {5, 5, 5});
        s->LinePen().SetWidth(4);
        s->LinePen().SetStyle(cb::gfx::psDash);
        s->LinePen().SetMode(c.mode);
        s->ApplySubGalleryStyle(s, 2);
        ASSERT_TRUE(s->LinePen().SmallDots());
        t.Draw();
        const int y = s->ScreenY(0);
        const int x0 = s->ScreenX(0) + 2, x1 = s->ScreenX(2) - 2;
        ASSERT_GT(x1 - x0, 20);
        EXPECT_EQ(t.Count(clRed, {x0, y - 3, x1, y}), 0);
        EXPECT_EQ(t.Count(clRed, {x0, y + 1, x1, y + 4}), 0);
        if (!c.drawn) {
            EXPECT_EQ(t.Count(clRed, {x0, y, x1, y + 1}), 0);
            continue;
        }
        for (int x = x0; x < x1; ++x) EXPECT_NE(t.At(x, y) == clRed, t.At(x + 1, y) == clRed) << x;
    }
}

TEST(FastLineSeries, OneSegmentPerColumnWithoutDrawAllPoints) {
    // Two points per column: a spike inside a column disappears.
    TestChart t(300, 200);
    std::vector<double> v;
    for (int i = 0; i < 2000; ++i) v.push_back(i % 2 ? 10 : 12);
    v[1001] = 100;
    auto* s = AddFast(t, v);
    s->SetDrawAllPoints(false);
    t.Draw();
    const int top = t.chart.LeftAxis().PixelOfValue(90);
    EXPECT_EQ(t.Count(clRed, {0, 0, 300, top}), 0);
    s->SetDrawAllPoints(true);
    t.Draw();
    EXPECT_GT(t.Count(clRed, {0, 0, 300, top}), 0);
}

TEST(FastLineSeries, AddingWithoutAutoRepaintDrawsOneSegment) {
    TestChart t;
    auto* s = AddFast(t, {10, 20, 10, 20});
    t.Draw();
    int added = 0;
    s->OnAfterAdd = [&](TChartSeries*, int) { ++added; };
    s->SetAutoRepaint(false);
    s->AddValue(15);
    EXPECT_EQ(added, 0);
    s->SetAutoRepaint(true);
    s->AddValue(15);
    EXPECT_EQ(added, 1);
}

// On a shown chart, a point added with AutoRepaint off appears at once as
// one more segment on the picture the window shows, without the chart
// being drawn again; the next drawing draws the whole line.
TEST(FastLineSeries, PointAddedWithoutAutoRepaintShowsOnTheWindow) {
    RegisterStandardSeriesTypes();
    TChart chart;
    chart.resize(500, 300);
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
    int drawings = 0;
    chart.OnAfterDraw = [&](TCustomAxisPanel*) { ++drawings; };
    auto* s = static_cast<TFastLineSeries*>(CreateSeriesOfClass(chart, *FindSeriesClassByName("TFastLineSeries")));
    s->SetSeriesColor(clRed);
    for (double v : {10, 30, 20, 40}) s->AddValue(v);
    chart.BottomAxis().SetManualRange(0, 10);
    chart.LeftAxis().SetManualRange(0, 50);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const auto shot = [&] {
        QApplication::processEvents();
        return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto red = [](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixel(x, y + dy) == qRgb(255, 0, 0)) return true;
        return false;
    };
    QImage before = shot();
    const int shown = drawings;
    ASSERT_GT(shown, 0);
    // Midway along the new segment from (3, 40) to (4, 5).
    const int mx = (chart.BottomAxis().PixelOfValue(3) + chart.BottomAxis().PixelOfValue(4)) / 2;
    const int my = (chart.LeftAxis().PixelOfValue(40) + chart.LeftAxis().PixelOfValue(5)) / 2;
    EXPECT_FALSE(red(before, mx, my));
    s->SetAutoRepaint(false);
    s->AddValue(5);
    const QImage after = shot();
    EXPECT_TRUE(red(after, mx, my));
    EXPECT_EQ(drawings, shown);
    // The earlier segments are still there, and nothing else moved.
    const int x1 = (chart.BottomAxis().PixelOfValue(1) + chart.BottomAxis().PixelOfValue(2)) / 2;
    EXPECT_TRUE(red(after, x1, (chart.LeftAxis().PixelOfValue(30) + chart.LeftAxis().PixelOfValue(20)) / 2));
    s->InvalidateChart();
    EXPECT_TRUE(red(shot(), mx, my));
    EXPECT_GT(drawings, shown);
}

}  // namespace

namespace {

// What the registry's fast line starts with, its gallery styles, its pen
// and series colour kept alike, and the margins its pen width adds.
TEST(FastLineSeries, DefaultsGalleryStylesPenAndMargins) {
    RegisterStandardSeriesTypes();
    TestChart t;
    auto* s = static_cast<TFastLineSeries*>(CreateSeriesOfClass(t.chart, *FindSeriesClassByName("TFastLineSeries")));
    EXPECT_TRUE(s->AutoRepaint());
    EXPECT_TRUE(s->DrawAllPoints());
    EXPECT_TRUE(s->IgnoreNulls());
    EXPECT_FALSE(s->Stairs());
    EXPECT_FALSE(s->InvertedStairs());
    EXPECT_EQ(s->EditorClassName(), "TFastLineSeriesEditor");
    std::vector<std::string> styles;
    s->ListSubGalleryStyles([&](const std::string& name) { styles.push_back(name); });
    EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Marks", "Dotted", "Stairs"}));
    s->ApplySubGalleryStyle(s, 1);
    EXPECT_TRUE(s->Marks().Visible());
    s->ApplySubGalleryStyle(s, 3);
    EXPECT_TRUE(s->Stairs());

    TChartPen pen;
    pen.SetColor(clBlue);
    pen.SetWidth(2);
    s->SetPen(pen);
    EXPECT_EQ(s->SeriesColor(), clBlue);
    EXPECT_EQ(s->LinePen().Width(), 2);
    s->SetSeriesColor(clGreen);
    EXPECT_EQ(s->LinePen().Color(), clGreen);

    const std::pair<int, int> widths[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 4}};
    for (const auto& [width, added] : widths) {
        s->LinePen().SetWidth(width);
        int left = 0, right = 0, top = 0, bottom = 0;
        s->HorizontalMargins(left, right);
        s->VerticalMargins(top, bottom);
        EXPECT_EQ((std::vector<int>{left, right, top, bottom}), (std::vector<int>(4, added))) << width;
    }
}

// With the first visible point not the first, the line enters the chart
// rectangle from the point before it, and leaves it toward the point after
// the last visible one.
TEST(FastLineSeries, LineEntersFromThePointBeforeTheVisibleRange) {
    TestChart t;
    AddFast(t, {10, 10, 10, 30, 30, 30});
    t.chart.BottomAxis().SetManualRange(2.5, 4.5);
    t.chart.LeftAxis().SetManualRange(0, 40);
    t.Draw();
    const TRect area = t.chart.ChartRect();
    TChartAxis& v = t.chart.LeftAxis();
    // From (2, 10) to (3, 30): at x 2.5 the line is at 20.
    EXPECT_GT(t.Count(clRed, {area.Left, v.PixelOfValue(21), area.Left + 3, v.PixelOfValue(19)}), 0);
    EXPECT_GT(t.Count(clRed, {area.Right - 3, v.PixelOfValue(30) - 1, area.Right, v.PixelOfValue(30) + 2}), 0);
}

}  // namespace
