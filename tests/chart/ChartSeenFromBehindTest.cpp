// A 3D chart turned so that it is seen from behind: after the series the
// grids of the top and bottom axes are drawn again on the back plane
// (without their floor part), then the back wall over them.
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

constexpr TColor kGrid = 0x00C000, kWall = 0x0000F0;

// Records, in order, the series' end ('s'), grid lines of the grid colour
// on a depth plane ('g', with their depth) or along the depth ('d'), and
// rectangles drawn at a depth ('w').
class TOrderLog : public TPlotCanvas3D {
public:
    struct Step {
        char kind;
        int z;
    };
    std::vector<Step> steps;
    void DrawHorizontalLineAtDepth(int x0, int x1, int y, int z) override {
        if (Pen().Color() == kGrid) steps.push_back({'g', z});
        TPlotCanvas3D::DrawHorizontalLineAtDepth(x0, x1, y, z);
    }
    void DrawVerticalLineAtDepth(int x, int y0, int y1, int z) override {
        if (Pen().Color() == kGrid) steps.push_back({'g', z});
        TPlotCanvas3D::DrawVerticalLineAtDepth(x, y0, y1, z);
    }
    void DrawDepthLine(int x, int y, int z0, int z1) override {
        if (Pen().Color() == kGrid) steps.push_back({'d', z1});
        TPlotCanvas3D::DrawDepthLine(x, y, z0, z1);
    }
    void DrawRectAtDepth(const TRect& r, int z) override {
        steps.push_back({'w', z});
        TPlotCanvas3D::DrawRectAtDepth(r, z);
    }
};

struct TurnedChart {
    TChart chart;
    TOrderLog* log;
    explicit TurnedChart(int rotation) {
        chart.resize(500, 360);
        chart.SetView3D(true);
        chart.Legend().SetVisible(false);
        chart.View3DOptions().SetOrthogonal(false);
        chart.View3DOptions().SetRotation(rotation);
        auto canvas = std::make_unique<TOrderLog>();
        log = canvas.get();
        chart.ReplaceCanvas(std::move(canvas));
        auto* s = chart.CreateSeries<TBarSeries>();
        s->SetSeriesColor(cb::gfx::clBlue);
        s->Marks().SetVisible(false);
        for (double v : {3.0, 5.0, 4.0, 2.0}) s->AddValue(v);
        s->AfterDrawValues = [this](TChartSeries*) { log->steps.push_back({'s', 0}); };
        chart.BottomAxis().Grid().SetColor(kGrid);
        chart.BottomAxis().Grid().SetStyle(cb::gfx::psSolid);
        chart.BackWall().SetColor(kWall);
    }
    // What is drawn after the series, and the picture.
    std::vector<TOrderLog::Step> AfterSeries(const char* saveAs) {
        log->steps.clear();
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        if (std::getenv("CB_SAVE_PICTURES")) b->Image().save(QString("/tmp/") + saveAs + ".png");
        picture = b->Image().copy();
        std::vector<TOrderLog::Step> after;
        bool seen = false;
        for (const auto& s : log->steps) {
            if (s.kind == 's') {
                seen = true;
                after.clear();
            } else if (seen)
                after.push_back(s);
        }
        return after;
    }
    QImage picture;
};

}  // namespace

TEST(ChartSeenFromBehind, GridsAgainThenTheBackWall) {
    // The default turn shows the chart from the front; half a turn from behind.
    struct Case {
        const char* name;
        int rotation;
        bool behind;
    };
    const Case cases[] = {{"front", 345, false}, {"behind", 165, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnedChart t(c.rotation);
        const auto after = t.AfterSeries(c.behind ? "seen_from_behind" : "seen_from_front");
        const int w3 = t.chart.Width3D();
        ASSERT_GT(w3, 0);
        if (!c.behind) {
            EXPECT_TRUE(after.empty());
            continue;
        }
        // Grid lines on the back plane, none along the floor, then the wall.
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after.back().kind, 'w');
        EXPECT_EQ(after.back().z, w3);
        for (std::size_t i = 0; i + 1 < after.size(); ++i) {
            EXPECT_EQ(after[i].kind, 'g') << i;
            EXPECT_EQ(after[i].z, w3) << i;
        }
        // A back wall that hides itself, or is hidden, is not drawn again.
        t.chart.BackWall().SetAutoHide(true);
        EXPECT_TRUE(t.AfterSeries("seen_from_behind_autohide").empty());
    }
}

// An opaque back wall seen from behind stands between the viewer and the
// bars: drawn after them, it hides them where they overlap.
TEST(ChartSeenFromBehind, OpaqueBackWallCoversTheSeries) {
    auto blue = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0x0000FFu;
        return n;
    };
    TurnedChart t(165);
    t.chart.BackWall().SetTransparent(false);
    t.AfterSeries("seen_from_behind_transparent_off");
    const int covered = blue(t.picture);
    t.chart.BackWall().SetVisible(false);
    t.AfterSeries("seen_from_behind_wall_hidden");
    const int bare = blue(t.picture);
    EXPECT_GT(bare, 500);
    EXPECT_LT(covered, bare / 2);
}
