// Bar series one step past their everyday use: the gallery's sample values
// and stack styles on a lone series, bar-style handlers that free what they
// are handed or answer a style that is none, and the other orientation.
#include "chart/component/Chart.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::chart;

namespace {

TBarSeries* AddBars(TCustomAxisPanel& chart, const std::vector<double>& values, TBarOrientation o = boVertical) {
    auto* s = chart.CreateSeries<TBarSeries>();
    s->SetOrientation(o);
    s->Marks().SetVisible(false);
    for (double v : values) s->AddValue(v);
    return s;
}

int CountColor(cb::gfx::TBitmap& b, TColor c) {
    b.Canvas().ReleasePainter();
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const QRgb p = b.Image().pixel(x, y);
            n += cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)) == c;
        }
    return n;
}

}  // namespace

// Samples: six points, or as many as the first other bar series with
// points has.
TEST(BarDoors, SampleCountAndSamplePositions) {
    for (TBarOrientation o : {boVertical, boHorizontal}) {
        TChart chart;
        auto* a = AddBars(chart, {}, o);
        EXPECT_EQ(a->DefaultSampleCount(), 6);
        a->FillSampleValues(0);
        ASSERT_EQ(a->PointCount(), 6);
        auto* b = AddBars(chart, {}, o);
        a->RemoveAllPoints();
        for (int i = 0; i < 4; ++i) {
            if (o == boVertical)
                a->AddPoint(10.5 * i, i + 1);
            else
                a->AddPoint(i + 1, 10.5 * i);
        }
        EXPECT_EQ(b->DefaultSampleCount(), 4) << o;
        b->FillSampleValues(0);
        EXPECT_EQ(b->PointCount(), 4);
        // A line series with points does not count for the bars' samples.
        TChart other;
        auto* line = other.CreateSeries<TLineSeries>();
        line->AddValue(1);
        auto* c = AddBars(other, {}, o);
        EXPECT_EQ(c->DefaultSampleCount(), 6);
        c->FillSampleValues(3);
        EXPECT_EQ(c->PointCount(), 3);
    }
}

// The gallery's stack and side styles on a lone series make it a second
// series of its own kind to stack with, and both take the style.
TEST(BarDoors, StackStylesOnALoneSeriesMakeASecondSeries) {
    struct TCase {
        int style;
        TMultiBar mode;
    };
    for (TBarOrientation o : {boVertical, boHorizontal})
        for (const TCase c : {TCase{6, mbStacked}, {7, mbStacked100}, {8, mbSelfStack}, {9, mbSide}, {10, mbSideAll}}) {
            TChart chart;
            auto* a = AddBars(chart, {1, 2, 3, 4, 5}, o);
            a->Marks().SetVisible(true);
            a->SetBarWidthPercent(55);
            a->ApplySubGalleryStyle(a, c.style);
            ASSERT_EQ(chart.NumberOfSeries(), 2) << c.style;
            auto* b = dynamic_cast<TBarSeries*>(chart.SeriesAt(1));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->Orientation(), o);
            EXPECT_EQ(a->PointCount(), 2);
            EXPECT_EQ(b->PointCount(), 2);
            EXPECT_EQ(b->Title(), "");
            EXPECT_EQ(b->Name().rfind("Series", 0), 0u) << b->Name();
            EXPECT_NE(b->Name(), a->Name());
            EXPECT_FALSE(a->Marks().Visible());
            EXPECT_FALSE(b->Marks().Visible());
            EXPECT_EQ(b->BarWidthPercent(), 55);
            EXPECT_EQ(a->MultiBar(), c.mode);
            EXPECT_EQ(b->MultiBar(), c.mode);
            // Once there are two, a style changes the layout only.
            a->ApplySubGalleryStyle(a, 9);
            EXPECT_EQ(chart.NumberOfSeries(), 2);
            EXPECT_EQ(a->PointCount(), 2);
        }
}

// A bar-style handler may answer a number past the styles (the bar is not
// drawn) or free the series it is handed, in a paint or a hit test.
TEST(BarDoors, BarStyleHandlerEnds) {
    for (TBarOrientation o : {boVertical, boHorizontal})
        for (int answer : {11, 15}) {
            TChart chart;
            chart.resize(400, 300);
            chart.SetView3D(false);
            auto* s = AddBars(chart, {3, 4, 5}, o);
            s->SetSeriesColor(clRed);
            s->OnGetBarStyle = [&](TCustomBarSeries*, int index, TBarStyle& style) {
                if (index == 1) style = TBarStyle(answer);
            };
            auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
            EXPECT_GT(CountColor(*b, clRed), 100) << answer;
        }
    for (bool is3D : {false, true})
        for (bool inPaint : {true, false}) {
            TChart chart;
            chart.resize(400, 300);
            chart.SetView3D(is3D);
            auto* s = AddBars(chart, {3, 4, 5});
            auto* sibling = AddBars(chart, {1, 2, 3});
            sibling->SetSeriesColor(clBlue);
            chart.DrawToBitmap(clWhite, chart.PanelRect());
            const int x = s->ScreenX(1) + 1, y = s->ScreenY(1) + 1;
            bool ran = false;
            s->OnGetBarStyle = [&](TCustomBarSeries* sender, int, TBarStyle&) {
                if (ran) return;
                ran = true;
                delete sender;
            };
            if (inPaint) {
                auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
                EXPECT_GT(CountColor(*b, clBlue), 0);
            } else
                EXPECT_EQ(s->PointAtPixel(x, y), -1);
            EXPECT_TRUE(ran);
            EXPECT_EQ(chart.NumberOfSeries(), 1);
        }
}
