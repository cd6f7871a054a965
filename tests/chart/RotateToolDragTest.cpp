// The rotate tool driven with the mouse on a shown chart: which of rotation
// and elevation a drag turns, by how much, inverted, with which button, and
// the outline it draws while dragging with its pen.
#include "chart/canvas/View3DOptions.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/tools/RotateTool.h"
#include "platform/gfx/Color.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

using namespace cb::chart;

namespace {

struct RotatedChart {
    TChart chart;
    TRotateTool* tool = new TRotateTool();
    RotatedChart() {
        chart.resize(600, 400);
        auto* bars = chart.CreateSeries<TBarSeries>();
        for (double v : {30, 50, 20, 60}) bars->AddValue(v);
        chart.Tools().AddTool(tool);
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
        (void)chart.grab();
    }
    QImage Shot() { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace

// Half the chart's width turns by 45 degrees, a sixth of its height tilts
// by 15; from rotation 345 and elevation 345.
TEST(RotateToolDrag, StyleAndInvertedChooseWhatTurnsAndWhichWay) {
    struct Case {
        const char* name;
        TRotateToolStyles style;
        bool inverted;
        int startRotation, dxSign;
        int rotation, elevation;
    };
    const Case cases[] = {
        {"all", rsAll, false, 345, 1, 30, 360},  // 390 wraps to 30; 360 at most
        {"rotation only", rsRotation, false, 345, 1, 30, 345},
        {"elevation only", rsElevation, false, 345, 1, 345, 360},
        {"inverted", rsAll, true, 345, 1, 300, 330},
        {"left across 0", rsAll, false, 10, -1, 325, 360},
        {"left across 0, inverted", rsAll, true, 10, -1, 55, 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RotatedChart t;
        TView3DOptions& o = t.chart.View3DOptions();
        t.chart.SetView3D(false);
        o.SetOrthogonal(true);
        o.SetRotation(c.startRotation);
        o.SetElevation(345);
        t.tool->SetStyle(c.style);
        t.tool->SetInverted(c.inverted);
        int rotated = 0;
        t.tool->OnRotate = [&](TRotateTool*) { ++rotated; };
        const int w = t.chart.ChartWidth(), h = t.chart.ChartHeight();
        const QPoint from{300, 250};
        const QPoint to = from + QPoint(c.dxSign * w / 2, -h / 6);
        QTest::mousePress(&t.chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&t.chart, to);
        QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, to);
        EXPECT_EQ(o.Rotation(), c.rotation);
        EXPECT_EQ(o.Elevation(), c.elevation);
        EXPECT_EQ(rotated, 1);
        EXPECT_TRUE(t.chart.View3D());
        EXPECT_FALSE(o.Orthogonal());
        EXPECT_FALSE(t.tool->Dragging());
        EXPECT_FALSE(t.chart.Zoomed()) << "the drag is the tool's";
    }
}

// Only the tool's button drags; moving without a press turns nothing.
TEST(RotateToolDrag, OnlyItsButtonDrags) {
    RotatedChart t;
    TView3DOptions& o = t.chart.View3DOptions();
    const int rotation = o.Rotation(), elevation = o.Elevation();
    int rotated = 0;
    t.tool->OnRotate = [&](TRotateTool*) { ++rotated; };
    QTest::mouseMove(&t.chart, {100, 100});
    QTest::mouseMove(&t.chart, {400, 300});
    t.tool->SetButton(mbRight);
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, {100, 200});
    QTest::mouseMove(&t.chart, {400, 100});
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, {400, 100});
    EXPECT_EQ(o.Rotation(), rotation);
    EXPECT_EQ(o.Elevation(), elevation);
    EXPECT_EQ(rotated, 0);
    QTest::mousePress(&t.chart, Qt::RightButton, {}, {100, 200});
    QTest::mouseMove(&t.chart, {400, 200});
    QTest::mouseRelease(&t.chart, Qt::RightButton, {}, {400, 200});
    EXPECT_NE(o.Rotation(), rotation);
    EXPECT_EQ(rotated, 1);
}

// With its pen shown the tool draws the chart box's outline over the chart
// while dragging: white by default, exclusive-or, so it shows over a white
// chart as well; the chart repaints on release.
TEST(RotateToolDrag, OutlineWithItsPenWhileDragging) {
    EXPECT_EQ(TRotateTool().Pen().Color(), clWhite);
    EXPECT_EQ(TRotateTool().Pen().Mode(), cb::gfx::pmXor);
    EXPECT_FALSE(TRotateTool().Pen().Visible());
    RotatedChart t;
    t.chart.SetColor(clWhite);
    t.tool->Pen().Show();
    const QImage before = t.Shot();
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, {300, 200});
    QTest::mouseMove(&t.chart, {330, 190});
    const QImage during = t.Shot();
    during.save("/tmp/tools139_rotate_outline.png");
    // The picture stays as it was under the outline: only the outline's
    // pixels differ, each the inverse of what was there.
    int inverted = 0, other = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y), b = during.pixel(x, y);
            if (a == b) continue;
            (qRgb(255 - qRed(a), 255 - qGreen(a), 255 - qBlue(a)) == b ? inverted : other)++;
        }
    const int w = t.chart.ChartWidth(), h = t.chart.ChartHeight();
    EXPECT_GT(inverted, w + h) << "the outline shows";
    EXPECT_LT(other, inverted / 10);
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, {330, 190});
    EXPECT_TRUE(t.chart.AutoRepaint());
    const QImage after = t.Shot();
    after.save("/tmp/tools139_rotate_after.png");
    EXPECT_NE(after, during);
}

// A step of exactly half a degree rounds to the even neighbour: a quarter
// of the width is 22.5 degrees (22), three quarters 67.5 (68).
TEST(RotateToolDrag, HalfDegreesRoundToEven) {
    RotatedChart t;
    for (int extra = 0; extra < 4 && t.chart.ChartWidth() % 4 != 0; ++extra) {
        t.chart.resize(601 + extra, 400);
        (void)t.chart.grab();
    }
    const int w = t.chart.ChartWidth();
    ASSERT_EQ(w % 4, 0);
    TView3DOptions& o = t.chart.View3DOptions();
    o.SetRotation(0);
    o.SetElevation(345);
    for (const auto& [dx, rotation] : {std::pair{w / 4, 22}, std::pair{3 * w / 4, 90}}) {
        QTest::mousePress(&t.chart, Qt::LeftButton, {}, {10, 200});
        QTest::mouseMove(&t.chart, {10 + dx, 200});
        QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, {10 + dx, 200});
        EXPECT_EQ(o.Rotation(), rotation) << dx;
    }
}

// A drag that shows the outline holds the chart's repaints; a tool that
// goes, or stops taking the mouse, in the middle of it (here from its
// OnRotate) gives them back, so the chart shows what changes after.
TEST(RotateToolDrag, AToolGoneMidDragLeavesTheChartRepainting) {
    const std::pair<const char*, std::function<void(TChart&, TRotateTool*)>> cases[] = {
        {"freed", [](TChart&, TRotateTool* tool) { delete tool; }},
        {"switched off", [](TChart&, TRotateTool* tool) { tool->SetActive(false); }},
        {"taken from the chart",
         [](TChart&, TRotateTool* tool) {
             tool->SetParentChart(nullptr);  // the tool is the caller's now
             delete tool;
         }},
    };
    for (const auto& [name, act] : cases) {
        RotatedChart t;
        t.tool->Pen().Show();
        TRotateTool* tool = t.tool;
        bool done = false;
        tool->OnRotate = [&, act = act](TRotateTool* sender) {
            if (done) return;
            done = true;
            act(t.chart, sender);
        };
        QTest::mousePress(&t.chart, Qt::LeftButton, {}, {300, 200});
        QTest::mouseMove(&t.chart, {330, 190});
        QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, {330, 190});
        ASSERT_TRUE(done) << name;
        EXPECT_TRUE(t.chart.AutoRepaint()) << name;
        const QImage before = t.Shot();
        t.chart.SetColor(clRed);
        const QImage after = t.Shot();
        EXPECT_NE(after, before) << name << ": the chart shows its new colour";
    }
}
