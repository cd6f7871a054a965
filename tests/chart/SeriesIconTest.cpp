// A series' gallery picture drawn where a list or a page asks for it.
#include "chart/component/Chart.h"
#include "chart/core/PlotResources.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace cb::chart;

namespace {

// Pixels that are not white inside r.
int Marked(const QImage& image, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += QColor(image.pixel(x, y)) != QColor(Qt::white);
    return n;
}

}  // namespace

TEST(SeriesIcon, DrawsTheClassPictureAtTheCorner) {
    TChart chart;
    auto* line = chart.CreateSeries<TLineSeries>();
    auto* bar = chart.CreateSeries<TBarSeries>();
    for (TChartSeries* s : {static_cast<TChartSeries*>(line), static_cast<TChartSeries*>(bar)}) {
        cb::gfx::TBitmap target(60, 40);
        target.Image().fill(Qt::white);
        DrawSeriesIcon(target.Canvas(), *s, 20, 10);
        target.Canvas().ReleasePainter();
        const int s16 = kGalleryBitmapSize;
        EXPECT_GT(Marked(target.Image(), 20, 10, 20 + s16, 10 + s16), 0) << SeriesClassName(*s);
        // Nothing outside the picture's square.
        EXPECT_EQ(Marked(target.Image(), 0, 0, 60, 10), 0);
        EXPECT_EQ(Marked(target.Image(), 0, 0, 20, 40), 0);
        EXPECT_EQ(Marked(target.Image(), 20 + s16, 0, 60, 40), 0);
        EXPECT_EQ(Marked(target.Image(), 0, 10 + s16, 60, 40), 0);
    }
}

namespace {

class TMyBarSeries : public TBarSeries {};
class TMyLineSeries : public TLineSeries {};
class TMyOwnLineSeries : public TMyLineSeries {};

QImage IconOf(const TChartSeries& s) {
    cb::gfx::TBitmap target(40, 40);
    target.Image().fill(Qt::white);
    DrawSeriesIcon(target.Canvas(), s, 10, 10);
    target.Canvas().ReleasePainter();
    return target.Image().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// A series of a class without a picture of its own shows its parent
// class's picture (a horizontal bar series' subclass the horizontal bars'),
// and no other; a class two steps below a picture shows none.
TEST(SeriesIcon, AClassWithoutAPictureShowsItsParentClasssPicture) {
    TChart chart;
    auto* bar = chart.CreateSeries<TBarSeries>();
    auto* horizontal = chart.CreateSeries<TBarSeries>();
    horizontal->SetOrientation(boHorizontal);
    auto* line = chart.CreateSeries<TLineSeries>();
    auto* myBar = chart.CreateSeries<TMyBarSeries>();
    auto* myHorizontal = chart.CreateSeries<TMyBarSeries>();
    myHorizontal->SetOrientation(boHorizontal);
    auto* myLine = chart.CreateSeries<TMyLineSeries>();
    auto* grandChild = chart.CreateSeries<TMyOwnLineSeries>();
    ASSERT_NE(IconOf(*bar), IconOf(*line));
    ASSERT_NE(IconOf(*bar), IconOf(*horizontal));
    EXPECT_EQ(IconOf(*myBar), IconOf(*bar));
    EXPECT_EQ(IconOf(*myHorizontal), IconOf(*horizontal));
    EXPECT_EQ(IconOf(*myLine), IconOf(*line));
    EXPECT_EQ(Marked(IconOf(*grandChild), 0, 0, 40, 40), 0);
    EXPECT_EQ(SeriesParentClassName(*myHorizontal), "THorizBarSeries");
    EXPECT_EQ(SeriesParentClassName(*grandChild), "TMyLineSeries");
}
