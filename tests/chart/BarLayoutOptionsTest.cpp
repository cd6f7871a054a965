// The bar layout's options on a drawn chart: series switched off stand
// aside, the offset, the points per page, bar sizes from the axis range,
// the share of the depth, and bars seen through.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace cb::chart;

namespace {

// Builds a 600 x 400 chart of count bar series, where series k holds the values k+1 to k+4. Draw
// must run before At, because At reads the picture that Draw stores.
struct Bars {
    TChart chart;
    std::vector<TBarSeries*> series;
    std::unique_ptr<cb::gfx::TBitmap> picture;
    explicit Bars(int count, bool is3D = false) {
        RegisterStandardSeriesTypes();
        chart.resize(600, 400);
        chart.SetView3D(is3D);
        chart.Legend().SetVisible(false);
        for (int k = 0; k < count; ++k) {
            auto* s = static_cast<TBarSeries*>(CreateSeriesOfClass(chart, *FindSeriesClassByName("TBarSeries")));
            s->Marks().SetVisible(false);
            for (double v : {1, 2, 3, 4}) s->AddValue(v + k);
            series.push_back(s);
        }
    }
    // The painter is released after drawing so that At can read the image's pixels.
    void Draw() {
        picture = chart.DrawToBitmap(clWhite, chart.PanelRect());
        picture->Canvas().ReleasePainter();
    }
    TColor At(int x, int y) const {
        const QRgb c = picture->Image().pixel(x, y);
        return cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c));
    }
};

// Round(percent of the slot) div bars, made even.
int ExpectedBarSize(int percent, int slot, int bars) {
    // The percent of the slot is rounded before the integer division, and an odd result is raised
    // by one. For example, 70 % of a 100-pixel slot is 70, and 70 / 3 gives 23, which becomes 24.
    int size = int(std::nearbyint(percent * 0.01 * slot)) / bars;
    return size % 2 ? size + 1 : size;
}

}  // namespace

TEST(BarLayoutOptions, LayoutFollowsItsOptions) {
    struct Case {
        const char* what;
        std::function<void(Bars&)> set;
        std::function<void(Bars&, TBarSeries& first)> check;
    };
    // Each case sets one option on a fresh chart of three series, draws it, and checks the first
    // series.
    const Case cases[] = {
        {"a series switched off takes no place", [](Bars& b) { b.series[2]->SetActive(false); },
         [](Bars& b, TBarSeries& s) {
             // With series 2 inactive, only two bars share each slot, and the slot is the axis's
             // pixel size split into 5.
             EXPECT_EQ(s.NumBars(), 2);
             EXPECT_EQ(s.MaxBarPoints(), 5);
             EXPECT_EQ(b.series[1]->OrderPos(), 2);
             EXPECT_EQ(s.BarSize(), ExpectedBarSize(70, b.chart.BottomAxis().PixelSize() / 5, 2));
         }},
        {"the offset moves every bar by its share of the bar size", [](Bars& b) { b.series[0]->SetOffsetPercent(50); },
         [](Bars& b, TBarSeries& s) {
             // With three bars centred on position 1, the first bar's left edge is 1.5 bar sizes
             // left of that position's pixel. An offset of 50 moves series 0 half a bar further,
             // while series 1 stays one bar right of that edge. With a pixel of 100 and a bar size
             // of 24, the edge is at 64, series 0 at 76 and series 1 at 88.
             const int centred = b.chart.BottomAxis().PixelOfValue(1) + int(std::nearbyint(-1.5 * s.BarSize()));
             EXPECT_EQ(s.ScreenX(1), centred + int(std::nearbyint(0.5 * s.BarSize())));
             EXPECT_EQ(b.series[1]->ScreenX(1), centred + s.BarSize());
         }},
        {"points per page set the slots", [](Bars& b) { b.chart.SetMaxPointsPerPage(2); },
         [](Bars& b, TBarSeries& s) {
             EXPECT_EQ(s.MaxBarPoints(), 2);
             EXPECT_EQ(s.BarSize(), ExpectedBarSize(70, b.chart.BottomAxis().PixelSize() / 2, 3));
         }},
        {"a bar size from the axis range", [](Bars& b) { b.series[0]->SetAutoBarSize(true); },
         [](Bars& b, TBarSeries& s) {
             // The range the axis has when the chart asks for margins: the
             // positions 0 to 3, before the margins widen it.
             const TChartAxis& a = b.chart.BottomAxis();
             // The positions 0 to 3 plus 2 give five slots. Here the division is rounded, while
             // series 1, which keeps the plain size, gets the truncated pixel size / 5.
             const int slot = int(std::nearbyint(a.PixelSize() / (3.0 - 0.0 + 2)));
             EXPECT_EQ(s.BarSize(), ExpectedBarSize(70, slot, 3));
             EXPECT_EQ(b.series[1]->BarSize(), ExpectedBarSize(70, a.PixelSize() / 5, 3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars b(3);
        c.set(b);
        b.Draw();
        c.check(b, *b.series[0]);
    }
}

TEST(BarLayoutOptions, DepthShareIsCentredInTheSeriesDepth) {
    Bars full(1, true), half(1, true);
    half.series[0]->SetDepthPercent(50);
    full.Draw();
    half.Draw();
    const TBarSeries &f = *full.series[0], &h = *half.series[0];
    ASSERT_GT(f.EndZ() - f.StartZ(), 2);
    // k is half of 50 % of the full depth, rounded. A depth of 20 gives k = 5, so the half-depth
    // bar spans StartZ+5 to EndZ-5, centred in the full depth.
    const int k = int(std::nearbyint(50 * (f.EndZ() - f.StartZ()) * 0.005));
    EXPECT_EQ(h.StartZ(), f.StartZ() + k);
    EXPECT_EQ(h.EndZ(), f.EndZ() - k);
}

TEST(BarLayoutOptions, TransparentBarsShowWhatLiesBehind) {
    Bars b(1);
    TBarSeries& s = *b.series[0];
    s.SetSeriesColor(clRed);
    s.BarPen().Hide();
    b.Draw();
    // Between the grid lines.
    const int x = s.ScreenX(1) + s.BarSize() / 4, y = b.chart.LeftAxis().PixelOfValue(0.7);
    const TColor behind = b.At(x, s.ScreenY(1) - 5);
    EXPECT_EQ(b.At(x, y), clRed);
    s.SetTransparency(50);
    b.Draw();
    const TColor seen = b.At(x, y);

    // At 50 % transparency, each 8-bit channel should be the mean of the bar's and the
    // background's channel, within 2. For example, red over white gives 255 in red and 127 in
    // green.
    for (int channel : {0, 8, 16}) {
        const int bar = (clRed >> channel) & 0xFF, back = (behind >> channel) & 0xFF;
        EXPECT_NEAR((seen >> channel) & 0xFF, (bar + back) / 2, 2) << "channel " << channel;
    }
}
