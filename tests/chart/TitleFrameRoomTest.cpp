// A title's box: the frame's width, the shadow and the lines it holds, and
// the room it takes from the chart rectangle.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "tests/chart/TitleChartSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace cb::chart;
using namespace cb::gfx;

namespace {

using charttest::TitleChart;

// The frame pen (when shown in a colour of its own) or the bevel widens the
// box on every side and the gap below it; an opaque title adds its shadow.
TEST(TitleFrameRoom, FrameWidthAndShadowWidenTheBoxAndTheGap) {
    struct Case {
        const char* name;
        int penWidth;  // 0: hidden
        TBevelCut bevel;
        int bevelWidth;
        bool transparent;
        int shadow;
        int fw;
    };
    const Case cases[] = {
        {"plain", 0, bcNone, 2, true, 0, 0},
        {"pen 3", 3, bcNone, 2, true, 0, 3},
        {"bevel 4", 1, bcLowered, 4, true, 0, 4},
        {"opaque shadow 6", 0, bcNone, 2, false, 6, 0},
        {"transparent shadow 6", 0, bcNone, 2, true, 6, 0},
    };
    TitleChart plain;
    plain.chart.Title().SetVisible(false);
    plain.Draw();
    for (const Case& c : cases) {
        TitleChart t;
        TChartTitle& title = t.chart.Title();
        title.SetText({"one", "two"});
        if (c.penWidth) {
            title.Frame().SetVisible(true);
            title.Frame().SetColor(clBlack);
            title.Frame().SetWidth(c.penWidth);
        } else {
            title.Frame().SetVisible(false);
        }
        title.SetBevel(c.bevel);
        title.SetBevelWidth(c.bevelWidth);
        title.SetTransparent(c.transparent);
        title.Shadow().SetVertSize(c.shadow);
        title.Shadow().SetHorizSize(c.shadow);
        t.Draw();
        const TRect box = title.Bounds();
        t.chart.Canvas()->AssignFont(title.Font());
        const int lh = t.chart.Canvas()->FontHeight();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box.Height(), 2 * lh + 2 * c.fw);
        const int gap = 5 + c.fw + (c.transparent ? 0 : c.shadow);
        EXPECT_EQ(t.chart.ChartRect().Top - plain.chart.ChartRect().Top, box.Height() + gap);
    }
}

// With AdjustFrame the box is as wide as the widest line and a "W".
TEST(TitleFrameRoom, AdjustedFrameIsAsWideAsTheWidestLineAndAW) {
    for (TAlignment a : {taLeftJustify, taRightJustify, taCenter}) {
        TitleChart t;
        TChartTitle& title = t.chart.Title();
        title.SetText({"short", "a longer line"});
        title.Frame().SetVisible(false);
        title.SetAlignment(a);
        t.Draw();
        t.chart.Canvas()->AssignFont(title.Font());
        const int w = t.chart.Canvas()->TextWidth("W");
        const int widest = t.chart.Canvas()->TextWidth("a longer line");
        const TRect b = title.Bounds();
        EXPECT_NEAR(b.Width(), w + widest, a == taCenter ? 1 : 0) << a;
    }
}

// A foot title writes its first line lowest.
// Also at a custom position, where the box hangs down from its Top and
// takes no room from the chart.
TEST(TitleFrameRoom, FootTitleWritesItsFirstLineLowest) {
    for (const bool custom : {false, true}) {
        SCOPED_TRACE(custom);
        TitleChart t;
        t.chart.Foot().SetText({"WWWWWWWW", "i"});
        if (custom) {
            t.chart.Foot().SetLeft(100);
            t.chart.Foot().SetTop(60);
        }
        auto bmp = t.Draw();
        const TRect b = t.chart.Foot().Bounds();
        const int mid = (b.Top + b.Bottom) / 2;
        auto redIn = [&](int top, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = b.Left; x < b.Right; ++x) {
                    const QRgb c = bmp->Image().pixel(x, y);
                    if (qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120) ++n;
                }
            return n;
        };
        EXPECT_GT(redIn(mid, b.Bottom), 4 * redIn(b.Top, mid));
        if (custom) {
            EXPECT_EQ(b.Top, 60);
            EXPECT_EQ(b.Left, 100);
            EXPECT_GT(t.chart.ChartRect().Bottom, b.Bottom);
        }
    }
}

TEST(TitleFrameRoom, TheBoxEdgesAreInside) {
    TitleChart t;
    t.chart.Title().SetCaption("Hello");
    t.Draw();
    const TRect b = t.chart.Title().Bounds();
    EXPECT_TRUE(t.chart.Title().ContainsPoint(b.Left, b.Top));
    EXPECT_TRUE(t.chart.Title().ContainsPoint(b.Right, b.Bottom));
    EXPECT_FALSE(t.chart.Title().ContainsPoint(b.Right + 1, b.Bottom));
    EXPECT_FALSE(t.chart.Title().ContainsPoint(b.Left - 1, b.Top));
}

}  // namespace
