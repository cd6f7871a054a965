// The pointer tools past their main paths: their defaults, the cursor's
// snapping when its style or series changes and its first snap, which
// presses the cursor takes and the pointer over each line, the look of its
// lines over the chart, the axis arrows' twin axis and each nearest-point
// figure as drawn.
#include "ShownLineChart.h"
#include "chart/core/PlotResources.h"
#include "chart/tools/AxisArrowTool.h"
#include "chart/tools/CursorTool.h"
#include "chart/tools/DragMarksTool.h"
#include "chart/tools/NearestTool.h"
#include "chart/tools/RotateTool.h"
#include "platform/gfx/Color.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using charttest::ShownLineChart;
using namespace cb::chart;

TEST(PointerToolGestures, Defaults) {
    TCursorTool cursor;
    EXPECT_EQ(cursor.Style(), cssBoth);
    EXPECT_FALSE(cursor.Snap());
    EXPECT_FALSE(cursor.FollowMouse());
    EXPECT_FALSE(cursor.UseSeriesZ());
    EXPECT_EQ(cursor.X(), -1);
    EXPECT_EQ(cursor.Y(), -1);
    EXPECT_EQ(cursor.SnappedIndex(), -1);
    TAxisArrowTool arrows;
    EXPECT_EQ(arrows.Length(), 16);
    EXPECT_EQ(arrows.Position(), aaBoth);
    EXPECT_EQ(arrows.ScrollPercent(), 10);
    EXPECT_FALSE(arrows.ScrollInverted());
    TNearestTool nearest;
    EXPECT_EQ(nearest.Brush().Style(), cb::gfx::bsClear);
    EXPECT_EQ(nearest.Pen().Style(), cb::gfx::psDot);
    EXPECT_EQ(nearest.Pen().Color(), clWhite);
    EXPECT_TRUE(nearest.DrawLine());
    EXPECT_EQ(nearest.LinePen().Style(), cb::gfx::psSolid);
    EXPECT_TRUE(nearest.FullRepaint());
    EXPECT_EQ(nearest.Size(), 20);
    EXPECT_EQ(nearest.Style(), hsCircle);
    EXPECT_EQ(nearest.Point(), -1);
    TRotateTool rotate;
    EXPECT_EQ(rotate.Button(), mbLeft);
    EXPECT_FALSE(rotate.Inverted());
    EXPECT_EQ(rotate.Style(), rsAll);
    EXPECT_FALSE(rotate.Pen().Visible());
    EXPECT_EQ(rotate.Pen().Mode(), cb::gfx::pmXor);
    EXPECT_EQ(rotate.Pen().Color(), clWhite);
}

// The first move that snaps reports its point through OnSnapChange, also
// when it is the point the first paint placed the cursor on.
TEST(PointerToolGestures, CursorFirstSnapOfAMoveIsReported) {
    ShownLineChart t;
    AddSnappingCursor(t);
    // Placed at the middle, on point 5 (x 50).
    EXPECT_EQ(t.log, (std::vector<std::string>{"change 5"}));
    t.log.clear();
    t.Move(t.Value(49, 10));
    t.Move(t.Value(52, 30));
    EXPECT_EQ(t.log, (std::vector<std::string>{"change 5", "snap 5", "change 5"}));
}

// Style and series snap again at once: by Y only, by X only, or by both in
// axis units; the first of equal distances wins.
TEST(PointerToolGestures, CursorSnapsAgainOnStyleAndSeries) {
    ShownLineChart t;  // points (10 i, {10, 60, 30, 80, 50, 20, 70, 40, 90, 0, 55})
    auto* c = new TCursorTool();
    c->SetSnap(true);
    t.chart.Tools().AddTool(c);
    t.Grab();
    c->SetValues(41, 41);
    c->SetSeries(t.series);  // both: (40, 50) is nearest
    EXPECT_EQ(c->XValue(), 40);
    EXPECT_EQ(c->YValue(), 50);
    c->SetValues(21, 85);
    c->SetStyle(cssHorizontal);  // 80 and 90 lie 5 away: the first, 80
    EXPECT_EQ(c->XValue(), 21);
    EXPECT_EQ(c->YValue(), 80);
    c->SetStyle(cssVertical);
    EXPECT_EQ(c->XValue(), 20);
    EXPECT_EQ(c->YValue(), 80);
    t.Grab();
    EXPECT_EQ(c->X(), t.chart.BottomAxis().PixelOfValue(20));
}

// A press on a line is the cursor's (the chart hears nothing of it); a
// press away from the lines, or any press while the cursor follows the
// mouse, goes on to the chart. The pointer shows which lines lie under it.
TEST(PointerToolGestures, CursorPressesAndPointerShapes) {
    struct Case {
        const char* name;
        TCursorToolStyle style;
        bool follow;
        QPoint offset;  // from the crossing of the lines
        bool taken;
        bool ownShape;  // the tool sets the pointer
        int shape;
    };
    const Case cases[] = {
        {"both lines", cssBoth, false, {1, 1}, true, true, crSizeAll},
        {"horizontal line", cssBoth, false, {60, 2}, true, true, crVSplit},
        {"vertical line", cssBoth, false, {-2, 60}, true, true, crHSplit},
        {"away", cssBoth, false, {60, 60}, false, false, 0},
        {"vertical line of a horizontal cursor", cssHorizontal, false, {0, 60}, false, false, 0},
        {"horizontal line of a vertical cursor", cssVertical, false, {60, 0}, false, false, 0},
        {"following the mouse", cssBoth, true, {1, 1}, false, true, crSizeAll},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ShownLineChart t;
        auto* c = new TCursorTool();
        c->SetStyle(k.style);
        t.chart.Tools().AddTool(c);
        t.Grab();
        c->SetValues(40, 50);
        const QPoint p = QPoint(c->X(), c->Y()) + k.offset;
        if (!k.follow) {
            t.Move(p);
            EXPECT_EQ(t.chart.cursor().shape(),
                      k.ownShape ? ScreenCursor(k.shape).shape() : t.chart.SavedCursor().shape());
        }
        c->SetFollowMouse(k.follow);
        int clicks = 0;
        t.chart.OnClickBackground = [&](TCustomChart*, TPlotMouseButton, unsigned, int, int) { ++clicks; };
        t.Press(p);
        EXPECT_EQ(clicks, k.taken ? 0 : 1);
        t.Release(p);
    }
}

// The lines are drawn with the pen's colour XOR the chart's colour, in XOR
// mode: over the chart's colour they show in the pen's colour, over other
// colours as their inversion, so that drawing them again takes them away.
TEST(PointerToolGestures, CursorLinesInvertWhatTheyCross) {
    for (const TColor chartColor : {clDefault, clWhite}) {
        SCOPED_TRACE(chartColor);
        ShownLineChart t;
        if (chartColor != clDefault) t.chart.SetColor(chartColor);
        t.chart.BackWall().SetTransparent(false);
        t.chart.BackWall().SetColor(clSilver);
        t.chart.LeftAxis().Grid().SetVisible(false);
        t.chart.BottomAxis().Grid().SetVisible(false);
        auto* c = new TCursorTool();
        c->Pen().SetColor(clRed);
        t.chart.Tools().AddTool(c);
        t.Grab();
        c->SetValues(33, 47);
        t.Grab();
        const TColor panel = ColorToRGB(chartColor == clDefault ? clBtnFace : chartColor);
        const TColor penColor = ColorToRGB(clRed) ^ panel;
        const TRect a = c->Area();
        // On the silver wall, away from the series.
        EXPECT_EQ(t.At(c->X(), a.Bottom - 3), ColorToRGB(clSilver) ^ penColor);
        EXPECT_EQ(t.At(a.Left + 3, c->Y()), ColorToRGB(clSilver) ^ penColor);
        // The crossing is drawn twice, and shows the wall again.
        EXPECT_EQ(t.At(c->X(), c->Y()), ColorToRGB(clSilver));
    }
}

// An arrow's scroll moves the opposite axis too when a series of this axis
// is drawn against both axes of its orientation.
TEST(PointerToolGestures, AxisArrowScrollsTheTwinOfABothAxesSeries) {
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both);
        ShownLineChart t;
        if (both) t.series->SetHorizAxis(aBothHorizAxis);
        t.chart.TopAxis().SetManualRange(0, 100);
        auto* a = new TAxisArrowTool();
        a->SetAxis(&t.chart.BottomAxis());
        t.chart.Tools().AddTool(a);
        int scrolls = 0;
        t.chart.OnScroll = [&](TCustomPlotPanelExtended*) { ++scrolls; };
        t.Grab();
        TChartAxis& ax = t.chart.BottomAxis();
        QTest::mouseClick(&t.chart, Qt::LeftButton, {}, {ax.StartPixel() + 5, ax.AxisLinePosition()});
        EXPECT_EQ(ax.Minimum(), 10);
        EXPECT_EQ(t.chart.TopAxis().Minimum(), both ? 10 : 0);
        EXPECT_EQ(scrolls, 1);
    }
}

// Each figure of the nearest-point tool around the point, as drawn.
TEST(PointerToolGestures, NearestToolFigures) {
    struct Case {
        TNearestToolStyle style;
        bool circle, square, diamond;
    };
    const Case cases[] = {{hsNone, false, false, false},
                          {hsCircle, true, false, false},
                          {hsRectangle, false, true, false},
                          {hsDiamond, false, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.style));
        ShownLineChart t;
        t.chart.BackWall().SetTransparent(false);
        t.chart.BackWall().SetColor(clWhite);
        t.chart.LeftAxis().Grid().SetVisible(false);
        t.chart.BottomAxis().Grid().SetVisible(false);
        auto* n = new TNearestTool();
        n->SetSeries(t.series);
        n->SetStyle(k.style);
        n->SetDrawLine(false);
        n->Pen().SetColor(clRed);
        n->Pen().SetStyle(cb::gfx::psSolid);
        t.chart.Tools().AddTool(n);
        t.Grab();
        const QPoint p = t.Value(50, 20);
        // A point of its own per case: a move to where the mouse already is may
        // not be sent.
        t.Move(p + QPoint(3, int(k.style)));
        t.Grab();
        ASSERT_EQ(n->Point(), 5);
        const int s = n->Size();
        const auto redNear = [&](int x, int y) {
            return t.Count(clRed, {p.x() + x - 1, p.y() + y - 1, p.x() + x + 2, p.y() + y + 2}) > 0;
        };
        EXPECT_EQ(redNear(0, -s), k.circle || k.square || k.diamond);  // every figure reaches the top
        EXPECT_EQ(redNear(14, 14), k.circle);                          // the circle's diagonal
        EXPECT_EQ(redNear(s, s), k.square);                            // the square's corner
        EXPECT_EQ(redNear(s / 2, -s / 2), k.diamond);                  // the diamond's edge
    }
}

// In 3D the cursor lies in the plane of its series' front with UseSeriesZ,
// else in the front plane: the lines are drawn and taken by the mouse there.
TEST(PointerToolGestures, CursorInTheSeriesPlaneIn3D) {
    for (const bool seriesZ : {false, true}) {
        SCOPED_TRACE(seriesZ);
        ShownLineChart t;
        t.chart.SetView3D(true);
        t.chart.SetChart3DPercent(40);
        // The series added last stands in front; the first one behind it.
        auto* front = t.chart.CreateSeries<TLineSeries>();
        for (int i = 0; i <= 10; ++i) front->AddPoint(i * 10, 50);
        TChartSeries* back = t.series;
        auto* c = new TCursorTool();
        c->SetSeries(back);
        c->SetUseSeriesZ(seriesZ);
        c->SetStyle(cssVertical);
        c->Pen().SetColor(clRed);
        t.chart.Tools().AddTool(c);
        t.Grab();
        c->SetValues(40, 50);
        t.Grab();
        const int z = back->StartZ();
        ASSERT_GT(z, 12);
        const TRect a = c->Area();
        const TPoint onLine = t.chart.Canvas()->ProjectToPoint(c->X(), (a.Top + a.Bottom) / 2, seriesZ ? z : 0);
        const TPoint other = t.chart.Canvas()->ProjectToPoint(c->X(), (a.Top + a.Bottom) / 2, seriesZ ? 0 : z);
        const auto lineNear = [&](TPoint p) {
            for (int dx = -1; dx <= 1; ++dx)
                if (t.At(p.X + dx, p.Y) != t.At(p.X + 8, p.Y)) return true;
            return false;
        };
        EXPECT_TRUE(lineNear(onLine));
        // A press on the line drags it; one where the other plane would
        // have it is the chart's.
        int clicks = 0;
        t.chart.OnClickBackground = [&](TCustomChart*, TPlotMouseButton, unsigned, int, int) { ++clicks; };
        t.Press({other.X, other.Y});
        t.Release({other.X, other.Y});
        EXPECT_EQ(clicks, 1);
        t.Drag({onLine.X, onLine.Y}, {onLine.X + 40, onLine.Y});
        EXPECT_EQ(clicks, 1);
        EXPECT_NEAR(c->XValue(), t.chart.BottomAxis().ValueAtPixel(c->X()), 1e-9);
        EXPECT_GT(c->XValue(), 45);
    }
}

// Over a mark of an active series the pointer is a hand and a press drags
// the mark; a switched-off series' marks are neither.
TEST(PointerToolGestures, DragMarksOnlyOfActiveSeries) {
    ShownLineChart t;
    t.series->Marks().SetVisible(true);
    t.chart.Tools().AddTool(new TDragMarksTool());
    t.Grab();
    const TRect m = t.series->Marks().Positions().PositionAt(6)->MarkRect();
    const QPoint over{(m.Left + m.Right) / 2, (m.Top + m.Bottom) / 2};
    t.Move(over + QPoint(0, 60));
    t.Move(over);
    EXPECT_EQ(t.chart.cursor().shape(), ScreenCursor(crHandPoint).shape());
    t.series->SetActive(false);
    t.Grab();
    t.Move(over + QPoint(0, 60));
    t.Move(over);
    EXPECT_EQ(t.chart.cursor().shape(), t.chart.SavedCursor().shape());
    t.Drag(over, over + QPoint(20, 20));
    EXPECT_FALSE(t.series->Marks().Positions().PositionAt(6)->Custom);
}

// In 3D the nearest point is found where the point is drawn: projected at
// its series' depth, and the figure is drawn around it there.
TEST(PointerToolGestures, NearestPointAtItsSeriesDepthIn3D) {
    ShownLineChart t;
    t.chart.SetView3D(true);
    t.chart.SetChart3DPercent(40);
    auto* front = t.chart.CreateSeries<TLineSeries>();
    for (int i = 0; i <= 10; ++i) front->AddPoint(i * 10, 95);
    auto* n = new TNearestTool();
    n->SetSeries(t.series);  // behind the front series
    n->SetDrawLine(false);
    n->SetSize(6);
    n->Pen().SetColor(clRed);
    n->Pen().SetStyle(cb::gfx::psSolid);
    t.chart.Tools().AddTool(n);
    t.Grab();
    const int z = t.series->StartZ();
    ASSERT_GT(z, 12);
    // Point 4 (40, 50) as drawn, and where it would stand at the front.
    const TPoint drawn = t.chart.Canvas()->ProjectToPoint(t.series->ScreenX(4), t.series->ScreenY(4), z);
    t.Move({drawn.X + 1, drawn.Y});
    t.Grab();
    EXPECT_EQ(n->Point(), 4);
    EXPECT_GT(t.Count(clRed, {drawn.X - 8, drawn.Y - 8, drawn.X + 9, drawn.Y + 9}), 8);
}
