// Pie series: angles, the other slice, explode, donut, multi-pie grids, the
// 3D view switch, marks and the slice hit test.
#include "ChartTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/core/PlotGeometry.h"
#include "chart/series/pie/PieSeries.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Streams.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace cb::chart;
using charttest::TestChart;

namespace {

constexpr double kPi = std::numbers::pi;
const TColor kPalette[] = {clRed, clBlue, clGreen, clYellow, RGBColor(255, 0, 255), RGBColor(0, 255, 255)};

TPieSeries* AddPie(TestChart& t, const std::vector<double>& values, bool marks = false) {
    auto* s = t.chart.CreateSeries<TPieSeries>();
    s->Marks().SetVisible(marks);
    for (std::size_t i = 0; i < values.size(); ++i) s->AddValue(values[i], "P" + std::to_string(i), kPalette[i % 6]);
    return s;
}

// The pixel half way out along the angle a (radians, rotation included).
TColor AtAngle(TestChart& t, TPieSeries* s, double a, double f = 0.6) {
    return t.At(s->CircleXCenter() + int(std::cos(a) * s->XRadius() * f),
                s->CircleYCenter() - int(std::sin(a) * s->YRadius() * f));
}

TEST(PieSeries, SliceAnglesFollowValueShares) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {50, 25, 15, 10});
    t.Draw();
    t.Save("/tmp/chartseries_pie.png");
    ASSERT_EQ(s->Angles().size(), 4u);
    const double shares[] = {0.5, 0.25, 0.15, 0.10};
    double start = 0;
    for (int i = 0; i < 4; ++i) {
        const TPieAngle& a = s->Angles()[std::size_t(i)];
        EXPECT_NEAR(a.Start, start, 1e-9);
        EXPECT_NEAR(a.End - a.Start, shares[i] * 2 * kPi, 1e-9) << i;
        start = a.End;
        EXPECT_EQ(AtAngle(t, s, a.Mid), kPalette[i]) << i;
    }
    // Slices run counter-clockwise from the right: the top is in slice 0.
    EXPECT_EQ(AtAngle(t, s, kPi / 2), clRed);
    EXPECT_EQ(AtAngle(t, s, 1.05 * kPi), clBlue);
    // Outside the circle nothing is painted.
    EXPECT_NE(t.At(s->CircleXCenter() + s->XRadius() + 3, s->CircleYCenter()), clRed);
    // The hit test gives the slice under the pixel.
    for (int i = 0; i < 4; ++i) {
        const double a = s->Angles()[std::size_t(i)].Mid;
        EXPECT_EQ(
            s->PointAtPixel(s->CircleXCenter() + int(std::cos(a) * 40), s->CircleYCenter() - int(std::sin(a) * 40)), i);
    }
}

TEST(PieSeries, NegativeValuesGiveSlicesOfTheirMagnitude) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {-30, 10});
    t.Draw();
    EXPECT_NEAR(s->Angles()[0].End, 1.5 * kPi, 1e-9);
    EXPECT_EQ(AtAngle(t, s, s->Angles()[0].Mid), clRed);
}

TEST(PieSeries, AllZeroPieDrawsNoSliceAndNoMarks) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {0, 0, 0}, true);
    t.Draw();
    t.Save("/tmp/chartseries_pie_zero.png");
    for (TColor c : {clRed, clBlue, clGreen}) EXPECT_EQ(t.Count(c), 0);
    // No mark boxes either ("100 %" or the labels).
    EXPECT_EQ(t.Count(clBlack, {s->CircleRect().Left - 40, 0, s->CircleRect().Right + 40, 300}), 0);
    EXPECT_EQ(s->PointAtPixel(s->CircleXCenter() + 20, s->CircleYCenter()), -1);
    // A single zero point is no full ellipse either.
    TestChart one(300, 300);
    AddPie(one, {0});
    one.Draw();
    EXPECT_EQ(one.Count(clRed), 0);
}

TEST(PieSeries, SinglePointIsAFullEllipse) {
    for (bool is3D : {false, true}) {
        TestChart t(300, 300, is3D);
        auto* s = AddPie(t, {7});
        t.Draw();
        const double area = kPi * s->XRadius() * s->YRadius();
        EXPECT_GT(t.Count(clRed) + t.Count(DarkenColor(clRed, 32)), (is3D ? 0.6 : 0.9) * area) << is3D;
    }
}

// A circled pie drawn on a device whose pixels are not square (more of
// them to the millimetre across than down, or the other way) is round on
// that device: its width over its height in pixels is the device's ratio.
TEST(PieSeries, ACircledPieIsRoundOnADeviceOfOblongPixels) {
    constexpr int kDotsPerMetre = 3780;  // 96 dots per inch
    const struct {
        int across, down;
        double ratio;  // width over height of the drawn pie
    } cases[] = {{kDotsPerMetre, kDotsPerMetre, 1.0},
                 {2 * kDotsPerMetre, kDotsPerMetre, 2.0},
                 {kDotsPerMetre, 2 * kDotsPerMetre, 0.5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.across) + " x " + std::to_string(k.down));
        TestChart t(400, 300);
        auto* s = AddPie(t, {7});
        s->SetCircled(true);
        cb::gfx::TBitmap device(400, 300);
        device.Image().fill(Qt::white);
        device.Image().setDotsPerMeterX(k.across);
        device.Image().setDotsPerMeterY(k.down);
        t.chart.DrawUnbuffered(&device.Canvas(), t.chart.PanelRect());
        device.Canvas().ReleasePainter();
        const QImage& image = device.Image();
        // The red disc's bounding box (its outline and the slice edge are
        // drawn in the pen's colour).
        int l = image.width(), r = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                    l = std::min(l, x);
                    r = std::max(r, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(r, l);
        EXPECT_NEAR(double(r - l + 1) / (bottom - top + 1), k.ratio, 0.03);
    }
}

TEST(PieSeries, OtherSliceGroupsSmallPoints) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {50, 40, 6, 3, 1});
    s->OtherSlice().SetStyle(poBelowPercent);
    s->OtherSlice().SetValue(5);
    // The legend as the paint lists it: the main legend, then the other
    // slice's.
    int items = 0, lastItem = 0, otherItems = 0, lastOther = 0;
    double drawnOther = 0, drawnSum = 0;
    std::string otherLabel;
    s->AfterDrawValues = [&](TChartSeries*) {
        // Read as the paint's drawing code reads the slices.
        const TDrawnPointsScope drawing;
        items = s->LegendItemCount();
        lastItem = s->ValueIndexOfLegendItem(3);
        s->SetOtherLegendInUse(true);
        otherItems = s->LegendItemCount();
        lastOther = s->ValueIndexOfLegendItem(1);
        s->SetOtherLegendInUse(false);
        drawnOther = s->YValues().Value(5);
        drawnSum = s->YValues().SumOfMagnitudes();
        otherLabel = s->PointLabel(5);
    };
    for (int paint = 0; paint < 2; ++paint) {
        t.Draw();
        // The other slice is the paint's own: rebuilt each paint, never held.
        ASSERT_EQ(s->PointCount(), 5) << paint;
        ASSERT_EQ(s->Angles().size(), 6u) << paint;
        EXPECT_TRUE(s->IsGrouped(3));
        EXPECT_TRUE(s->IsGrouped(4));
        EXPECT_FALSE(s->IsGrouped(2));
        EXPECT_TRUE(s->IsOtherPoint(5));
        EXPECT_EQ(drawnOther, 4);
        EXPECT_EQ(otherLabel, "Other");
    }
    EXPECT_EQ(drawnSum, 100);
    EXPECT_EQ(s->YValues().SumOfMagnitudes(), 100);
    EXPECT_EQ(items, 4);
    EXPECT_EQ(lastItem, 5);
    EXPECT_EQ(otherItems, 2);
    EXPECT_EQ(lastOther, 4);
    s->AfterDrawValues = nullptr;
    // The other slice covers 4 % of the pie, at its end.
    const TPieAngle& other = s->Angles()[5];
    EXPECT_NEAR(other.End - other.Start, 0.04 * 2 * kPi, 1e-9);
    EXPECT_NEAR(other.End, 2 * kPi, 1e-12);

    // Below a value: the limit itself stays a slice of its own.
    TestChart v(300, 300);
    auto* w = AddPie(v, {6, 5, 20});
    w->OtherSlice().SetStyle(poBelowValue);
    w->OtherSlice().SetValue(6);
    v.Draw();
    EXPECT_FALSE(w->IsGrouped(0));
    EXPECT_TRUE(w->IsGrouped(1));
    EXPECT_TRUE(w->IsOtherPoint(3));
    EXPECT_EQ(w->PointCount(), 3);
}

// Patterned slices are drawn over CircleBackColor, else over the back wall
// when it is opaque, else over the chart's colour; the stored points never
// hold the other slice (the next paint makes it again from the points).
TEST(PieSeries, PatternsLieOverTheBackWallAndTheOtherSliceIsNotStored) {
    TChart chart;
    chart.resize(300, 300);
    chart.Legend().SetVisible(false);
    chart.SetView3D(false);
    chart.SetColor(clRed);
    auto* s = chart.CreateSeries<TPieSeries>();
    s->Marks().SetVisible(false);
    s->SetUsePatterns(true);
    for (double v : {50, 40, 6, 3, 1}) s->AddValue(v, "", clBlue);
    chart.BackWall().SetTransparent(false);
    chart.BackWall().SetColor(clGreen);
    EXPECT_EQ(s->EffectiveBackColor(), clGreen);
    auto drawn = chart.DrawToBitmap(clWhite, chart.PanelRect());
    // A hatched slice shows the wall's colour between its lines.
    int green = 0;
    for (int y = s->CircleYCenter() - 20; y < s->CircleYCenter() + 20; ++y)
        for (int x = s->CircleXCenter() - 20; x < s->CircleXCenter() + 20; ++x) {
            const QRgb c = drawn->Image().pixel(x, y);
            green += qGreen(c) > 100 && qRed(c) < 60 && qBlue(c) < 60;
        }
    EXPECT_GT(green, 100);
    chart.BackWall().SetColor(clDefault);
    EXPECT_EQ(s->EffectiveBackColor(), clRed);  // a wall of no colour of its own: the chart's
    chart.BackWall().SetTransparent(true);
    EXPECT_EQ(s->EffectiveBackColor(), clRed);
    s->SetCircleBackColor(clYellow);
    EXPECT_EQ(s->EffectiveBackColor(), clYellow);

    // Grouped, then stored and read back three times: the points stay.
    s->OtherSlice().SetStyle(poBelowPercent);
    s->OtherSlice().SetValue(5);
    for (int cycle = 0; cycle < 3; ++cycle) {
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        ASSERT_EQ(s->PointCount(), 5) << cycle;
        EXPECT_TRUE(s->IsOtherPoint(5)) << cycle;
        cb::rtl::TMemoryStream data;
        s->WriteData(data);
        data.SetPosition(0);
        s->ReadData(data);
        EXPECT_EQ(s->PointCount(), 5) << cycle;
        EXPECT_EQ(s->YValues().SumOfMagnitudes(), 100) << cycle;
    }
}

TEST(PieSeries, RotationIsStoredModulo360) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {1, 1, 1, 1});
    s->SetRotationAngle(370);
    EXPECT_EQ(s->RotationAngle(), 10);
    s->SetRotationAngle(-30);
    EXPECT_EQ(s->RotationAngle(), -30);
    s->SetRotationAngle(90);
    t.Draw();
    // Slice 0 now covers 90..180 degrees: the upper left quarter.
    EXPECT_EQ(AtAngle(t, s, 0.75 * kPi), clRed);
    EXPECT_EQ(AtAngle(t, s, 0.25 * kPi), kPalette[3]);
}

TEST(PieSeries, HalfPieAndDonut) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {1, 1});
    s->SetAngleSize(180);
    t.Draw();
    EXPECT_EQ(AtAngle(t, s, 0.25 * kPi), clRed);
    EXPECT_EQ(AtAngle(t, s, 0.75 * kPi), clBlue);
    EXPECT_EQ(t.Count(clRed, {0, s->CircleYCenter() + 3, 300, 300}), 0);
    s->SetAngleSize(360);
    s->SetDonutHolePercent(40);
    t.Draw();
    t.Save("/tmp/chartseries_donut.png");
    EXPECT_EQ(AtAngle(t, s, 0.5 * kPi, 0.2), t.At(2, 2));  // the hole shows the background
    EXPECT_EQ(AtAngle(t, s, 0.5 * kPi, 0.7), clRed);
    EXPECT_EQ(AtAngle(t, s, 1.5 * kPi, 0.7), clBlue);
}

TEST(PieSeries, ExplodeBiggestShrinksThePieToKeepTheSliceInside) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {10, 60, 30});
    t.Draw();
    const int full = s->XRadius();
    s->SetExplodeBiggest(30);
    EXPECT_EQ(s->ExplodedSlice().GetValue(1), 30);
    t.Draw();
    t.Save("/tmp/chartseries_pie_exploded.png");
    EXPECT_LT(s->XRadius(), full);
    int dx, dy;
    s->ExplodeOffset(1, dx, dy);
    EXPECT_NE(dx, 0);
    // The slice moved out along its middle: the pixel just outside its tip is background.
    EXPECT_NE(t.At(s->CircleXCenter() + dx / 3, s->CircleYCenter() - dy / 3), clBlue);
    // A click in the gap next to the exploded slice still counts for it.
    const double a = s->Angles()[1].Mid;
    const int gx = s->CircleXCenter() + int(std::cos(a) * 3), gy = s->CircleYCenter() - int(std::sin(a) * 3);
    EXPECT_EQ(s->PointAtPixel(gx, gy), 1);
}

TEST(PieSeries, MultiPieGrid) {
    struct Case {
        int pies, cols, rows;
    };
    for (const Case c : {Case{2, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 3}, {6, 2, 3}, {9, 3, 4}, {10, 3, 4}}) {
        TestChart t(600, 600);
        std::vector<TPieSeries*> pies;
        for (int k = 0; k < c.pies; ++k) pies.push_back(AddPie(t, {1, 2}));
        t.Draw();
        const TRect r = t.chart.ChartRect();
        const int w = r.Width() / c.cols, h = r.Height() / c.rows;
        for (int k = 0; k < c.pies; ++k) {
            const TRect& circle = pies[std::size_t(k)]->CircleRect();
            EXPECT_GE(circle.Left, r.Left + (k % c.cols) * w) << c.pies << " pie " << k;
            EXPECT_LE(circle.Right, r.Left + (k % c.cols + 1) * w) << c.pies << " pie " << k;
            EXPECT_GE(circle.Top, r.Top + (k / c.cols) * h) << c.pies << " pie " << k;
            EXPECT_LE(circle.Bottom, r.Top + (k / c.cols + 1) * h) << c.pies << " pie " << k;
        }
    }
}

TEST(PieSeries, ThreeDViewIsSavedAndRestored) {
    TestChart t(300, 300, true);
    TView3DOptions& v = t.chart.View3DOptions();
    v.SetOrthogonal(true);
    v.SetElevation(345);
    auto* s = AddPie(t, {1, 2});
    EXPECT_FALSE(v.Orthogonal());
    EXPECT_EQ(v.Elevation(), 315);
    EXPECT_EQ(v.Rotation(), 360);
    v.SetElevation(300);  // replaced by the saved view when the pie goes
    s->SetActive(false);
    EXPECT_TRUE(v.Orthogonal());
    EXPECT_EQ(v.Elevation(), 345);
    s->SetActive(true);
    EXPECT_EQ(v.Elevation(), 315);
    t.chart.RemoveSeries(s);
    std::unique_ptr<TChartSeries> removed(s);
    EXPECT_TRUE(v.Orthogonal());
    EXPECT_EQ(v.Elevation(), 345);
}

TEST(PieSeries, SliceHeightsAndThreeDSlices) {
    TestChart t(300, 300, true);
    auto* s = AddPie(t, {1, 1, 1});
    s->SliceHeight().SetValue(0, 50);
    t.Draw();
    t.Save("/tmp/chartseries_pie3d.png");
    const int z0 = s->StartZ(), z1 = s->EndZ();
    ASSERT_GT(z1, z0);
    EXPECT_EQ(s->SliceTopZ(0), z0 + Round((z1 - z0) * 0.5));
    EXPECT_EQ(s->SliceTopZ(2), z1);  // beyond the list: full depth
    EXPECT_GT(t.Count(clRed), 100);
    EXPECT_GT(t.Count(clBlue), 100);
}

TEST(PieSeries, MarksHangOutsideOnTheirSide) {
    TestChart t(400, 300);
    auto* s = AddPie(t, {1, 1, 1, 1}, true);
    s->SetRotationAngle(45);
    std::vector<TSeriesMarkPosition> seen;
    s->Marks().SetVisible(true);
    t.Draw();
    t.Save("/tmp/chartseries_pie_marks.png");
    for (int i = 0; i < 4; ++i) {
        TSeriesMarkPosition* p = s->Marks().Positions().PositionAt(i);
        ASSERT_NE(p, nullptr) << i;
        const bool right = p->ArrowTo.X > s->CircleXCenter();
        const bool below = p->ArrowTo.Y > s->CircleYCenter();
        EXPECT_EQ(p->LeftTop.X, right ? p->ArrowTo.X : p->ArrowTo.X - p->Width) << i;
        if (!p->Custom) {
            EXPECT_EQ(p->LeftTop.Y >= p->ArrowTo.Y, below) << i;
        }
    }
}

// DarkPen outlines each slice in its own colour darkened (each channel
// lowered by 255 - DarkPen), in place of the pie pen's black.
TEST(PieSeries, DarkPenOutlinesEachSliceInItsOwnColour) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {1, 1});
    t.Draw();
    EXPECT_GT(t.Count(clBlack), 50);
    EXPECT_EQ(t.Count(RGBColor(32, 0, 0)), 0);
    s->SetDarkPen(32);
    t.Draw();
    EXPECT_EQ(t.Count(clBlack), 0);
    EXPECT_GT(t.Count(RGBColor(32, 0, 0)), 50);
    EXPECT_GT(t.Count(RGBColor(0, 0, 32)), 50);
}

// A paged chart shows the pie of the page's points: they share the whole
// pie, and the next page shows the next points.
TEST(PieSeries, APagedPieSharesThePieAmongThePagesPoints) {
    TestChart t(300, 300);
    auto* s = AddPie(t, {1, 2, 3, 4, 5, 6});
    t.chart.SetMaxPointsPerPage(3);
    t.Draw();
    EXPECT_EQ(s->FirstVisible(), 0);
    EXPECT_EQ(s->LastVisible(), 2);
    EXPECT_NEAR(s->Angles()[0].End, 2 * kPi / 6, 1e-9);
    EXPECT_NEAR(s->Angles()[2].End, 2 * kPi, 1e-12);
    EXPECT_EQ(AtAngle(t, s, s->Angles()[2].Mid), kPalette[2]);
    t.chart.SetPage(2);
    t.Draw();
    EXPECT_EQ(s->FirstVisible(), 3);
    EXPECT_EQ(s->LastVisible(), 5);
    EXPECT_NEAR(s->Angles()[3].End, 2 * kPi * 4 / 15, 1e-9);
    EXPECT_EQ(AtAngle(t, s, s->Angles()[5].Mid), kPalette[5]);
}

TEST(PieSeries, DeleteAndSwapKeepSliceListsInStep) {
    TestChart t;
    auto* s = AddPie(t, {1, 2, 3});
    s->ExplodedSlice().SetValue(2, 20);
    s->SwapPoints(0, 2);
    EXPECT_EQ(s->ExplodedSlice().GetValue(0), 20);
    s->DeletePoint(0);
    EXPECT_EQ(s->ExplodedSlice().GetValue(0), 0);
    EXPECT_EQ(s->ExplodedSlice().GetValue(5), 0);
    s->RemoveAllPoints();
    EXPECT_TRUE(s->ExplodedSlice().Empty());
}

}  // namespace
