// A handler the chart calls while it draws may replace or take the chart's
// canvas or ask for another picture of the chart (a bitmap, a metafile, a print). The
// drawing under way ends on the canvas and the target it began with, and is
// the same picture as without the handler; a replaced canvas takes over from
// the next drawing.
#include "chart/canvas/Metafile.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace cb::chart;

namespace {

enum TStage {
    sBeforeChart,
    sBeforeAxes,
    sBeforeSeries,
    sAfterDraw
};

struct TStageCase {
    const char* name;
    TStage stage;
};

const TStageCase kStages[] = {
    {"BeforeChart", sBeforeChart},
    {"BeforeAxes", sBeforeAxes},
    {"BeforeSeries", sBeforeSeries},
    {"AfterDraw", sAfterDraw},
};

struct TwoSeries {
    TChart chart;
    explicit TwoSeries(bool view3D) {
        chart.resize(420, 300);
        chart.SetView3D(view3D);
        auto* bars = chart.CreateSeries<TBarSeries>();
        auto* line = chart.CreateSeries<TLineSeries>();
        for (int i = 0; i < 6; ++i) {
            bars->AddValue(10 + i * 3, "P" + std::to_string(i));
            line->AddValue(30 - i * 2);
        }
    }
    // Calls f once, at the stage, from the chart's own drawing event.
    void At(TStage stage, std::function<void()> f) {
        auto once = [this, f, done = std::make_shared<bool>(false)](TCustomAxisPanel*) {
            if (*done) return;
            *done = true;
            f();
        };
        switch (stage) {
        case sBeforeChart:
            chart.OnBeforeDrawChart = once;
            break;
        case sBeforeAxes:
            chart.OnBeforeDrawAxes = once;
            break;
        case sBeforeSeries:
            chart.OnBeforeDrawSeries = once;
            break;
        case sAfterDraw:
            chart.OnAfterDraw = once;
            break;
        }
    }
    QImage Bitmap() {
        auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
        bitmap->Canvas().ReleasePainter();
        return bitmap->Image().convertToFormat(QImage::Format_RGB32);
    }
    // The picture the screen shows: the chart's own paint, through its
    // buffered canvas.
    QImage Screen() { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

class CanvasInDrawing : public testing::TestWithParam<TStageCase> {};

}  // namespace

TEST_P(CanvasInDrawing, ACanvasReplacedMidDrawingTakesOverFromTheNextDrawing) {
    for (bool view3D : {false, true}) {
        SCOPED_TRACE(view3D ? "3D" : "2D");
        TwoSeries reference(view3D);
        const QImage expected = reference.Bitmap();

        TwoSeries t(view3D);
        TCanvas3D* replacement = nullptr;
        t.At(GetParam().stage, [&] {
            auto canvas = std::make_unique<TPlotCanvas3D>();
            replacement = canvas.get();
            t.chart.ReplaceCanvas(std::move(canvas));
        });
        EXPECT_EQ(t.Bitmap(), expected) << "the drawing under way did not end on its own canvas";
        ASSERT_NE(replacement, nullptr);
        EXPECT_EQ(t.chart.Canvas(), replacement);
        EXPECT_EQ(t.Bitmap(), expected);

        // On the screen, where the canvas draws through its buffer.
        TwoSeries s(view3D);
        const QImage screen = s.Screen();
        s.At(GetParam().stage, [&] { s.chart.ReplaceCanvas(std::make_unique<TPlotCanvas3D>()); });
        s.chart.Invalidate();
        EXPECT_EQ(s.Screen(), screen);
    }
}

TEST_P(CanvasInDrawing, APictureAskedForMidDrawingLeavesTheDrawingWhole) {
    for (bool view3D : {false, true}) {
        SCOPED_TRACE(view3D ? "3D" : "2D");
        TwoSeries reference(view3D);
        const QImage expected = reference.Bitmap();
        const QImage screen = reference.Screen();

        // A bitmap of the same size and one of another size, from the
        // drawing of a bitmap and from the screen's paint.
        for (bool onScreen : {false, true})
            for (int grow : {0, 77}) {
                SCOPED_TRACE(std::string(onScreen ? "screen" : "bitmap") + " grow " + std::to_string(grow));
                TwoSeries t(view3D);
                QImage inner;
                t.At(GetParam().stage, [&] {
                    const TRect r = t.chart.PanelRect();
                    auto bitmap = t.chart.DrawToBitmap(clWhite, {r.Left, r.Top, r.Right + grow, r.Bottom + grow});
                    bitmap->Canvas().ReleasePainter();
                    inner = bitmap->Image().convertToFormat(QImage::Format_RGB32);
                });
                if (onScreen) {
                    t.chart.Invalidate();
                    EXPECT_EQ(t.Screen(), screen);
                } else {
                    EXPECT_EQ(t.Bitmap(), expected);
                }
                ASSERT_FALSE(inner.isNull());
                if (grow == 0 && GetParam().stage == sBeforeChart) {
                    EXPECT_EQ(inner, expected);
                }
            }

        // A metafile asked for mid-drawing.
        TwoSeries m(view3D);
        std::unique_ptr<TMetafile> metafile;
        m.At(GetParam().stage, [&] { metafile = m.chart.DrawToMetafile(true, m.chart.PanelRect()); });
        EXPECT_EQ(m.Bitmap(), expected);
        EXPECT_NE(metafile, nullptr);
    }
}

TEST_P(CanvasInDrawing, ACanvasTakenMidDrawingLeavesTheDrawingWhole) {
    for (bool view3D : {false, true}) {
        SCOPED_TRACE(view3D ? "3D" : "2D");
        TwoSeries reference(view3D);
        const QImage expected = reference.Bitmap();

        // Taken and freed at once: the drawing under way ends on the canvas
        // it began with, and the chart is left with none after it.
        TwoSeries t(view3D);
        t.At(GetParam().stage, [&] { t.chart.TakeCanvas(); });
        EXPECT_EQ(t.Bitmap(), expected);
        EXPECT_EQ(t.chart.Canvas(), nullptr);

        // Taken, kept past the drawing and given back, as an export does.
        TwoSeries k(view3D);
        std::unique_ptr<TCanvas3D> kept;
        k.At(GetParam().stage, [&] { kept = k.chart.TakeCanvas(); });
        EXPECT_EQ(k.Bitmap(), expected);
        ASSERT_NE(kept, nullptr);
        k.chart.ReplaceCanvas(std::move(kept));
        EXPECT_EQ(k.Bitmap(), expected);

        // Replaced, then taken: what the handler takes is the canvas that
        // waited, and the chart keeps drawing.
        TwoSeries r(view3D);
        TCanvas3D* replacement = nullptr;
        std::unique_ptr<TCanvas3D> taken;
        r.At(GetParam().stage, [&] {
            auto canvas = std::make_unique<TPlotCanvas3D>();
            replacement = canvas.get();
            r.chart.ReplaceCanvas(std::move(canvas));
            taken = r.chart.TakeCanvas();
        });
        EXPECT_EQ(r.Bitmap(), expected);
        EXPECT_EQ(taken.get(), replacement);
        EXPECT_EQ(r.chart.Canvas(), nullptr);

        // On the screen, taken and given back at once.
        TwoSeries s(view3D);
        const QImage screen = s.Screen();
        s.At(GetParam().stage, [&] { s.chart.ReplaceCanvas(s.chart.TakeCanvas()); });
        s.chart.Invalidate();
        EXPECT_EQ(s.Screen(), screen);
        EXPECT_NE(s.chart.Canvas(), nullptr);
    }
}

// Buffering switched off (and on again) by a handler of the screen's paint:
// the buffer the drawing goes to stays until the drawing ends and is shown,
// and the next paints, unbuffered or buffered, show the same chart.
TEST_P(CanvasInDrawing, BufferingSwitchedMidDrawingShowsTheWholeDrawing) {
    for (bool view3D : {false, true})
        for (bool backOn : {false, true}) {
            SCOPED_TRACE(std::string(view3D ? "3D" : "2D") + (backOn ? " off and on" : " off"));
            TwoSeries reference(view3D);
            const QImage screen = reference.Screen();

            TwoSeries s(view3D);
            s.Screen();
            s.At(GetParam().stage, [&] {
                s.chart.SetBuffered(false);
                if (backOn) s.chart.SetBuffered(true);
            });
            s.chart.Invalidate();
            EXPECT_EQ(s.Screen(), screen);
            ASSERT_NE(s.chart.Canvas(), nullptr);
            EXPECT_EQ(s.chart.Canvas()->IsBuffered(), backOn);
            // The next paint as a chart of that buffering shows it.
            TwoSeries after(view3D);
            after.chart.SetBuffered(backOn);
            s.chart.Invalidate();
            EXPECT_EQ(s.Screen(), after.Screen());
        }
}

INSTANTIATE_TEST_SUITE_P(Stages, CanvasInDrawing, testing::ValuesIn(kStages),
                         [](const testing::TestParamInfo<TStageCase>& info) { return std::string(info.param.name); });
