// A series' draw handlers may free a series of the chart while it paints:
// series that share one depth in 3D (a z group, drawn point by point
// together) and series drawn one after another. The paint ends, the freed
// series draws nothing, and the others draw as before.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace cb::chart;

namespace {

const std::array<TColor, 3> kColors = {clRed, cb::gfx::clLime, clBlue};

enum THandler {
    hBeforeValues,
    hAfterValues
};

struct TCase {
    const char* name;
    bool zGroup;       // the three series share one depth
    int handlerOn;     // the series whose handler runs
    THandler handler;  // which of its handlers
    int freed;         // the series it frees
};

const TCase kCases[] = {
    {"GroupFreesNextBeforeValues", true, 0, hBeforeValues, 1},
    {"GroupFreesLastBeforeValues", true, 0, hBeforeValues, 2},
    {"GroupFreesItselfBeforeValues", true, 0, hBeforeValues, 0},
    {"GroupFreesNextAfterValues", true, 0, hAfterValues, 1},
    {"GroupFreesFirstAfterValues", true, 1, hAfterValues, 0},
    {"GroupSecondFreesItself", true, 1, hBeforeValues, 1},
    {"OneByOneFreesNextAfterValues", false, 0, hAfterValues, 1},
    {"OneByOneFreesItselfBeforeValues", false, 1, hBeforeValues, 1},
};

class SeriesFreedMidPaint : public testing::TestWithParam<TCase> {};

int CountColor(const QImage& image, TColor c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)) == c;
        }
    return n;
}

}  // namespace

TEST_P(SeriesFreedMidPaint, PaintEndsAndTheFreedSeriesIsNotDrawn) {
    const TCase& k = GetParam();
    TChart chart;
    chart.resize(400, 300);
    chart.SetView3D(true);
    chart.Legend().SetVisible(false);
    std::array<TBarSeries*, 3> bars{};
    for (int i = 0; i < 3; ++i) {
        bars[i] = chart.CreateSeries<TBarSeries>();
        bars[i]->SetSeriesColor(kColors[i]);
        bars[i]->Marks().SetVisible(false);
        for (int p = 0; p < 4; ++p) bars[i]->AddValue(10 + 5 * i + p);
        bars[i]->SetZOrder(k.zGroup ? 0 : i);
    }
    ASSERT_EQ(bars[0]->SharesZOrder(), k.zGroup);

    TBarSeries* freed = bars[k.freed];
    bool ran = false;
    auto handler = [&](TChartSeries*) {
        if (ran) return;
        ran = true;
        delete freed;
    };
    if (k.handler == hBeforeValues)
        bars[k.handlerOn]->BeforeDrawValues = handler;
    else
        bars[k.handlerOn]->AfterDrawValues = handler;

    auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
    bitmap->Canvas().ReleasePainter();
    ASSERT_TRUE(ran);
    EXPECT_EQ(chart.NumberOfSeries(), 2);
    // A series freed before its points were drawn leaves no trace; the
    // others are drawn.
    const bool freedBeforeDrawing = k.handler == hBeforeValues || (!k.zGroup && k.freed > k.handlerOn);
    if (freedBeforeDrawing) {
        EXPECT_EQ(CountColor(bitmap->Image(), kColors[k.freed]), 0);
    }
    for (int i = 0; i < 3; ++i) {
        if (i != k.freed) {
            EXPECT_GT(CountColor(bitmap->Image(), kColors[i]), 0) << i;
        }
    }

    // The next paint draws the two that are left.
    auto again = chart.DrawToBitmap(clWhite, chart.PanelRect());
    again->Canvas().ReleasePainter();
    EXPECT_EQ(CountColor(again->Image(), kColors[k.freed]), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesFreedMidPaint, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });
