// Annotation, rectangle and colour band tools driven with real presses,
// moves and releases on a shown chart: the cursor over each part of the
// box, moving and resizing by each edge, clicks with any button, and what
// reaches the chart after the tools.
#include "ShownLineChart.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotResources.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/ColorBandTool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::chart;
using charttest::ShownLineChart;

namespace {

void Press(ShownLineChart& t, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers k = {}) {
    QTest::mousePress(&t.chart, b, k, p);
}
void Release(ShownLineChart& t, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseRelease(&t.chart, b, {}, p);
}
Qt::CursorShape CursorAt(ShownLineChart& t, QPoint p) {
    QTest::mouseMove(&t.chart, p);
    return t.chart.cursor().shape();
}

}  // namespace

// The cursor over the box's parts, then moving it and resizing it by each
// of its four edges with the left button; presses elsewhere reach the chart.
TEST(RectangleGestures, CursorsMoveAndEachEdge) {
    ShownLineChart t;
    auto* r = new TRectangleTool();
    t.chart.Tools().AddTool(r);
    std::vector<std::string> log;
    r->OnDragging = [&](TRectangleTool*) { log.push_back("drag"); };
    r->OnResizing = [&](TRectangleTool*) { log.push_back("resize"); };
    t.Grab();
    // The box: 10,10 - 60,60.
    EXPECT_EQ(CursorAt(t, {35, 35}), Qt::PointingHandCursor);
    EXPECT_EQ(CursorAt(t, {12, 35}), Qt::SizeHorCursor);  // within 3 of the left edge
    EXPECT_EQ(CursorAt(t, {58, 35}), Qt::SizeHorCursor);
    EXPECT_EQ(CursorAt(t, {35, 13}), Qt::SizeVerCursor);
    EXPECT_EQ(CursorAt(t, {35, 57}), Qt::SizeVerCursor);
    EXPECT_EQ(CursorAt(t, {14, 35}), Qt::PointingHandCursor);

    // Moved by its middle: the size stays.
    Press(t, {35, 35});
    QTest::mouseMove(&t.chart, {85, 65});
    QTest::mouseMove(&t.chart, {135, 95});
    Release(t, {135, 95});
    EXPECT_EQ(r->Shape().Bounds(), (TRect{110, 70, 160, 120}));
    EXPECT_EQ(log, (std::vector<std::string>{"drag", "drag"}));
    EXPECT_FALSE(r->Dragging());
    EXPECT_FALSE(t.chart.Zoomed());
    t.Grab();
    EXPECT_EQ(r->LayoutBox(), (TRect{110, 70, 160, 120}));

    // Each edge: grabbed one pixel inside, pulled outwards by 20 and then
    // across the opposite edge, where it stops 3 pixels short of it.
    struct Case {
        QPoint grab, out, across;
        TRect afterOut;
    };
    const Case cases[] = {
        {{111, 95}, {91, 95}, {300, 95}, {90, 70, 160, 120}},
        {{135, 71}, {135, 51}, {135, 300}, {110, 50, 160, 120}},
        {{159, 95}, {179, 95}, {0, 95}, {110, 70, 180, 120}},
        {{135, 119}, {135, 139}, {135, 0}, {110, 70, 160, 140}},
    };
    for (int edge = 0; edge < 4; ++edge) {
        SCOPED_TRACE(edge);
        const Case& c = cases[edge];
        r->Shape().Bounds() = {110, 70, 160, 120};
        log.clear();
        Press(t, c.grab);
        EXPECT_EQ(r->ResizingEdge(), edge);
        QTest::mouseMove(&t.chart, c.out);
        EXPECT_EQ(r->Shape().Bounds(), c.afterOut);
        QTest::mouseMove(&t.chart, c.across);
        Release(t, c.across);
        EXPECT_EQ(r->ResizingEdge(), -1);
        const TRect b = r->Shape().Bounds();
        const int kept[4] = {b.Right - b.Left, b.Bottom - b.Top, b.Right - b.Left, b.Bottom - b.Top};
        EXPECT_EQ(kept[edge], 3);
        EXPECT_EQ(log, (std::vector<std::string>{"resize", "resize"}));
        EXPECT_FALSE(t.chart.Zoomed());
    }

    // A press away from the box is the chart's: it zooms.
    r->Shape().Bounds() = {110, 70, 160, 120};
    t.Drag(t.Value(60, 80), t.Value(90, 20));
    EXPECT_TRUE(t.chart.Zoomed());
    EXPECT_EQ(r->Shape().Bounds(), (TRect{110, 70, 160, 120}));
}

// A rectangle put into a corner by Position shows its edges where it is
// drawn and is moved from there: the move gives the box a position of its
// own again.
TEST(RectangleGestures, MovedOutOfACorner) {
    ShownLineChart t;
    auto* r = new TRectangleTool();
    t.chart.Tools().AddTool(r);
    r->Shape().Bounds() = {300, 200, 350, 250};
    r->SetPosition(ppLeftTop);
    t.Grab();
    const TRect corner = r->LayoutBox();
    EXPECT_EQ(corner, (TRect{6, 8, 56, 58}));
    const QPoint from{(corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2};
    EXPECT_EQ(CursorAt(t, {corner.Left + 1, from.y()}), Qt::SizeHorCursor);
    Press(t, from);
    EXPECT_TRUE(r->Dragging());
    QTest::mouseMove(&t.chart, from + QPoint(100, 100));
    Release(t, from + QPoint(100, 100));
    EXPECT_TRUE(r->Shape().CustomPosition());
    const TRect moved = r->LayoutBox();
    EXPECT_EQ(moved, r->Shape().Bounds());
    EXPECT_EQ(moved, (TRect{106, 108, 156, 158}));
}

// Any button on the box reports the click with its button, keys and place;
// only the left one moves the box. The cursor of an annotation shows over
// its box and nowhere else.
TEST(AnnotationGestures, ClicksWithAnyButtonAndItsCursor) {
    ShownLineChart t;
    auto* r = new TRectangleTool();
    t.chart.Tools().AddTool(r);
    auto* a = new TAnnotationTool();
    t.chart.Tools().AddTool(a);
    a->SetText("Note");
    a->SetCursor(crCross);
    std::vector<std::string> clicks;
    const auto logger = [&](const char* who) {
        return [&clicks, who](TAnnotationTool*, TPlotMouseButton b, unsigned shift, int x, int y) {
            clicks.push_back(std::string(who) + " " + std::to_string(int(b)) + " " +
                             std::to_string((shift & ssShift) != 0) + " " + std::to_string(x) + "," +
                             std::to_string(y));
        };
    };
    r->OnClick = logger("rect");
    r->Shape().Bounds() = {200, 20, 260, 60};
    t.Grab();
    Press(t, {230, 40}, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_FALSE(r->Dragging());
    Release(t, {230, 40}, Qt::RightButton);
    Press(t, {230, 40});
    EXPECT_TRUE(r->Dragging());
    Release(t, {230, 40});
    EXPECT_EQ(clicks, (std::vector<std::string>{"rect " + std::to_string(int(mbRight)) + " 1 230,40",
                                                "rect " + std::to_string(int(mbLeft)) + " 0 230,40"}));
    clicks.clear();
    a->OnClick = logger("note");
    t.Grab();
    const TRect box = a->LayoutBox();
    Press(t, {box.Right, box.Bottom}, Qt::MiddleButton);  // on its border
    Release(t, {box.Right, box.Bottom}, Qt::MiddleButton);
    Press(t, {box.Right + 1, box.Bottom}, Qt::MiddleButton);
    Release(t, {box.Right + 1, box.Bottom}, Qt::MiddleButton);
    EXPECT_EQ(clicks, (std::vector<std::string>{"note " + std::to_string(int(mbMiddle)) + " 0 " +
                                                std::to_string(box.Right) + "," + std::to_string(box.Bottom)}));
    EXPECT_EQ(CursorAt(t, {box.Left + 2, box.Top + 2}), Qt::CrossCursor);
    EXPECT_NE(CursorAt(t, {300, 200}), Qt::CrossCursor);
}

// The band reports clicks inside it and shows its cursor over it; while
// the chart zooms the move still reaches the zoom.
TEST(ColorBandGestures, ClickCursorAndAZoomGoingOn) {
    ShownLineChart t;
    auto* b = new TColorBandTool();
    b->SetAxis(&t.chart.BottomAxis());
    b->SetStartValue(40);
    b->SetEndValue(60);
    b->SetCursor(crHandPoint);
    std::vector<std::string> clicks;
    b->OnClick = [&](TColorBandTool*, TPlotMouseButton button, unsigned, int x, int y) {
        clicks.push_back(std::to_string(int(button)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    t.Grab();
    const QPoint inside = t.Value(50, 50), outside = t.Value(30, 50);
    EXPECT_EQ(CursorAt(t, inside), Qt::PointingHandCursor);
    EXPECT_NE(CursorAt(t, outside), Qt::PointingHandCursor);
    Press(t, inside, Qt::RightButton);
    Release(t, inside, Qt::RightButton);
    Press(t, outside, Qt::RightButton);
    Release(t, outside, Qt::RightButton);
    EXPECT_EQ(clicks, (std::vector<std::string>{std::to_string(int(mbRight)) + " " + std::to_string(inside.x()) + "," +
                                                std::to_string(inside.y())}));
    // A zoom started outside the band goes on over it.
    Press(t, t.Value(20, 80));
    QTest::mouseMove(&t.chart, t.Value(35, 60));
    QTest::mouseMove(&t.chart, inside);
    EXPECT_TRUE(t.chart.Zoom().Active);
    EXPECT_EQ(t.chart.Zoom().X1, inside.x());
    Release(t, inside);
    EXPECT_TRUE(t.chart.Zoomed());
}
