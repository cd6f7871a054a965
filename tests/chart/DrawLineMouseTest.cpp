// The draw line tool under the mouse on a shown chart: the cursor over
// lines and handles, a line's start dragged by its handle, the button it
// answers, a press left to the chart when it may not draw, and the handles'
// colour on a black chart; a press that moves nothing, and a turned 3D view.
#include "ShownLineChart.h"
#include "chart/tools/DrawLineTool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace cb::chart;
using charttest::ShownLineChart;

namespace {

QPoint Pixel(const TPoint& p) {
    return {p.X, p.Y};
}

}  // namespace

TEST(DrawLineMouse, DefaultsAndCopies) {
    TDrawLineTool d;
    EXPECT_EQ(d.Button(), mbLeft);
    EXPECT_TRUE(d.EnableDraw());
    EXPECT_TRUE(d.EnableSelect());
    EXPECT_EQ(d.Lines().Count(), 0);
    EXPECT_EQ(d.Series(), nullptr);
    EXPECT_EQ(d.Selected(), nullptr);
    EXPECT_EQ(d.DescriptionText(), "Draw Line");
    EXPECT_EQ(d.EditorClassName(), "TDrawLineEdit");
    TDrawLine* l = d.Lines().Add(1, 2, 3, 4);
    EXPECT_EQ(l->Style(), dlLine);
    l->SetStyle(dlVertParallel);
    TDrawLineTool other;
    other.SetLines(d.Lines());  // copies both points and the style
    ASSERT_EQ(other.Lines().Count(), 1);
    EXPECT_EQ(other.Lines()[0]->Settings(), l->Settings());
    EXPECT_NE(other.Lines()[0], l);
}

// Over a line: the hand; over a handle of the selected line: the cross;
// the start handle drags the start only.
TEST(DrawLineMouse, CursorsAndTheStartHandle) {
    ShownLineChart t(std::vector<double>{});
    auto* d = new TDrawLineTool();
    t.chart.Tools().AddTool(d);
    TDrawLine* l = d->Lines().Add(20, 20, 60, 60);
    t.Grab();
    t.Move(t.Value(40, 40));
    EXPECT_EQ(t.chart.cursor().shape(), Qt::PointingHandCursor);
    d->SetSelected(l);
    t.Grab();
    t.Move(Pixel(d->StartPixel(*l)) + QPoint(3, -3));  // the handle's corner
    EXPECT_EQ(t.chart.cursor().shape(), Qt::CrossCursor);
    t.Drag(Pixel(d->StartPixel(*l)), t.Value(10, 80));
    EXPECT_NEAR(l->X0(), 10, 0.3);
    EXPECT_NEAR(l->Y0(), 80, 0.5);
    EXPECT_DOUBLE_EQ(l->X1(), 60);
    EXPECT_DOUBLE_EQ(l->Y1(), 60);
}

// Another button draws nothing; with drawing off a press away from lines
// goes on to the chart, which zooms.
TEST(DrawLineMouse, ItsButtonOnlyAndAPressItMayNotDrawGoesOn) {
    ShownLineChart t(std::vector<double>{});
    auto* d = new TDrawLineTool();
    t.chart.Tools().AddTool(d);
    d->SetButton(mbRight);
    const auto unzoom = [&] {
        t.chart.UndoZoom();
        t.chart.BottomAxis().SetManualRange(0, 100);
        t.chart.LeftAxis().SetManualRange(0, 100);
        t.Grab();
    };
    t.Drag(t.Value(20, 80), t.Value(60, 40));  // left: the chart zooms
    EXPECT_EQ(d->Lines().Count(), 0);
    EXPECT_TRUE(t.chart.Zoomed());
    unzoom();
    QTest::mousePress(&t.chart, Qt::RightButton, {}, t.Value(20, 80));
    QTest::mouseMove(&t.chart, t.Value(60, 40));
    QTest::mouseRelease(&t.chart, Qt::RightButton, {}, t.Value(60, 40));
    EXPECT_EQ(d->Lines().Count(), 1);
    d->SetButton(mbLeft);
    d->SetEnableDraw(false);
    EXPECT_FALSE(t.chart.Zoomed());
    t.Drag(t.Value(10, 95), t.Value(90, 50));  // away from the line
    EXPECT_EQ(d->Lines().Count(), 1);
    EXPECT_FALSE(d->Drawing());
    EXPECT_TRUE(t.chart.Zoomed());
    EXPECT_NEAR(t.chart.BottomAxis().Minimum(), 10, 1);
}

// The selected line's handles: black squares of six pixels, silver on a
// black chart.
TEST(DrawLineMouse, HandlesBlackOrSilverOnABlackChart) {
    for (const bool black : {false, true}) {
        SCOPED_TRACE(black);
        ShownLineChart t(std::vector<double>{});
        auto* d = new TDrawLineTool();
        t.chart.Tools().AddTool(d);
        if (black) t.chart.SetColor(clBlack);
        TDrawLine* l = d->Lines().Add(30, 30, 70, 50);
        d->SetSelected(l);
        t.Grab();
        if (black) t.shot.save("/tmp/tools139_drawline_black.png");
        const TColor handle = black ? clSilver : clBlack;
        for (const TPoint& p : {d->StartPixel(*l), d->EndPixel(*l)}) {
            EXPECT_GE(t.Count(handle, {p.X - 3, p.Y - 3, p.X + 3, p.Y + 3}), 25);
            EXPECT_NE(t.At(p.X + 4, p.Y + 4), handle);
        }
    }
}

// A line reaching past the axes is drawn up to the chart box only.
TEST(DrawLineMouse, LinesHeldToTheAxesBox) {
    ShownLineChart t(std::vector<double>{});
    auto* d = new TDrawLineTool();
    d->Pen().SetColor(clRed);
    t.chart.Tools().AddTool(d);
    d->Lines().Add(50, 50, 400, 50);
    d->Lines().Add(50, 30, 50, -300);
    t.Grab();
    const TRect& r = t.chart.ChartRect();
    EXPECT_GT(t.Count(clRed, r), r.Width() / 3);
    EXPECT_EQ(t.Count(clRed, {r.Right + 1, 0, 600, 400}), 0);
    EXPECT_EQ(t.Count(clRed, {0, r.Bottom + 1, 600, 400}), 0);
}

// A press and release that moves nothing (on a line's body, on the
// selected line's start or end handle, or away and back to the press)
// leaves the line's values exactly as they were: only a moved end is
// read back from its pixel.
TEST(DrawLineMouse, APressThatMovesNothingKeepsTheValues) {
    struct Case {
        const char* where;
        bool selectFirst;
        int end;  // -1 body, 0 start handle, 1 end handle
        bool awayAndBack;
    } cases[] = {
        {"body of an unselected line", false, -1, false},
        {"body of the selected line", true, -1, false},
        {"start handle", true, 0, false},
        {"end handle", true, 1, false},
        {"body, away and back", false, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        ShownLineChart t(std::vector<double>{});
        auto* d = new TDrawLineTool();
        t.chart.Tools().AddTool(d);
        TDrawLine* l = d->Lines().Add(20.123456, 30.987654, 60.4321, 70.13579);
        const TDrawLine::TSettings before = l->Settings();
        if (k.selectFirst) d->SetSelected(l);
        t.Grab();
        const QPoint at = k.end < 0 ? t.Value(40.27, 50.56) : Pixel(k.end == 0 ? d->StartPixel(*l) : d->EndPixel(*l));
        t.Press(at);
        if (k.awayAndBack) {
            t.Move(at + QPoint(30, 20));
            t.Move(at);
        }
        t.Release(at);
        EXPECT_EQ(d->Selected(), l);
        EXPECT_EQ(l->Settings(), before);
    }
    // A moved end is read back; the end that stayed keeps its values, and
    // so does a coordinate the drag left where it was.
    ShownLineChart t(std::vector<double>{});
    auto* d = new TDrawLineTool();
    t.chart.Tools().AddTool(d);
    TDrawLine* l = d->Lines().Add(20.123456, 30.987654, 60.4321, 70.13579);
    d->SetSelected(l);
    t.Grab();
    t.Drag(Pixel(d->EndPixel(*l)), t.Value(90, 10));
    EXPECT_DOUBLE_EQ(l->X0(), 20.123456);
    EXPECT_DOUBLE_EQ(l->Y0(), 30.987654);
    EXPECT_NEAR(l->X1(), 90, 0.3);
    EXPECT_NEAR(l->Y1(), 10, 0.5);
    const QPoint mid = (Pixel(d->StartPixel(*l)) + Pixel(d->EndPixel(*l))) / 2;
    t.Drag(mid, mid + QPoint(0, -40));  // straight up: the x values stay
    EXPECT_DOUBLE_EQ(l->X0(), 20.123456);
    EXPECT_NEAR(l->X1(), 90, 0.3);
    EXPECT_GT(l->Y0(), 40);
}

// In a turned 3D view the line lands where the mouse drew it (taken back
// to the front plane, where lines are drawn), the band follows the mouse
// while it is drawn, and a drag moves the line with the mouse.
TEST(DrawLineMouse, ATurnedViewDrawsAndDragsUnderTheMouse) {
    ShownLineChart t(std::vector<double>{});
    t.chart.SetView3D(true);
    t.chart.View3DOptions().SetOrthogonal(false);
    t.chart.View3DOptions().SetRotation(340);
    t.chart.View3DOptions().SetElevation(340);
    t.chart.View3DOptions().SetPerspective(30);
    auto* d = new TDrawLineTool();
    d->Pen().SetColor(clRed);
    d->Pen().SetWidth(3);
    t.chart.Tools().AddTool(d);
    t.Grab();
    const TRect r = t.chart.ChartRect();
    const QPoint a(r.Left + r.Width() / 4, r.Top + r.Height() / 3);
    const QPoint b(r.Left + 3 * r.Width() / 4, r.Top + r.Height() / 3);
    // Red within a pixel or two of p, up or down.
    const auto redNear = [&](QPoint p) {
        for (int dy = -2; dy <= 2; ++dy)
            if (t.At(p.x(), p.y() + dy) == clRed) return true;
        return false;
    };
    t.Press(a);
    t.Move(b);
    t.Grab();
    EXPECT_TRUE(redNear((a + b) / 2)) << "band";
    t.Release(b);
    t.Grab();
    ASSERT_EQ(d->Lines().Count(), 1);
    TDrawLine* l = d->Lines()[0];
    for (const QPoint& p : {(3 * a + b) / 4, (a + b) / 2, (a + 3 * b) / 4}) {
        EXPECT_TRUE(redNear(p)) << p.x() << "," << p.y();
        EXPECT_EQ(d->LineAt(p.x(), p.y()), l) << p.x() << "," << p.y();
    }
    const QPoint shift(0, 60);
    t.Drag((a + b) / 2, (a + b) / 2 + shift);
    EXPECT_EQ(d->Selected(), l);
    EXPECT_TRUE(redNear((a + b) / 2 + shift));
    EXPECT_EQ(d->LineAt((a + b).x() / 2, (a + b).y() / 2 + shift.y()), l);
}

// With a series the lines are in the units of its axes (here the top and
// right ones) and are held to the box those axes span; without it, the
// bottom and left axes again.
TEST(DrawLineMouse, TheSeriesAxesCarryTheLinesAndHoldThem) {
    ShownLineChart t(std::vector<double>{});
    t.series->SetHorizAxis(aTopAxis);
    t.series->SetVertAxis(aRightAxis);
    t.chart.TopAxis().SetManualRange(1000, 2000);
    t.chart.RightAxis().SetManualRange(-50, 50);
    t.chart.RightAxis().SetEndPosition(50);  // the upper half of the chart
    auto* d = new TDrawLineTool();
    d->SetSeries(t.series);
    d->Pen().SetColor(clRed);
    t.chart.Tools().AddTool(d);
    t.Grab();
    const auto at = [&](double x, double y) {
        return QPoint(t.chart.TopAxis().PixelOfValue(x), t.chart.RightAxis().PixelOfValue(y));
    };
    t.Drag(at(1200, -20), at(1800, 30));
    ASSERT_EQ(d->Lines().Count(), 1);
    TDrawLine* l = d->Lines()[0];
    EXPECT_NEAR(l->X0(), 1200, 3);
    EXPECT_NEAR(l->Y0(), -20, 0.6);
    EXPECT_NEAR(l->X1(), 1800, 3);
    EXPECT_NEAR(l->Y1(), 30, 0.6);
    EXPECT_EQ(t.At(at(1500, 5).x(), at(1500, 5).y()), clRed);
    // A line running down out of the right axis' half stops at its end.
    d->Lines().Clear();
    d->Lines().Add(1500, 0, 1500, -1000);
    t.Grab();
    const int x = at(1500, 0).x();
    EXPECT_EQ(t.At(x, t.chart.RightAxis().EndPixel() - 2), clRed);
    EXPECT_EQ(t.Count(clRed, {x - 1, t.chart.RightAxis().EndPixel() + 2, x + 2, t.chart.ChartRect().Bottom}), 0);
    // The series gone: the bottom and left axes.
    delete t.series;
    t.series = nullptr;
    EXPECT_EQ(d->HorizontalAxis(), &t.chart.BottomAxis());
    EXPECT_EQ(d->VerticalAxis(), &t.chart.LeftAxis());
}

// The selected line is found first where lines lie over each other, and
// the band of a dragged line has the line's style.
TEST(DrawLineMouse, SelectedLineFirstAndTheBandInTheLinesStyle) {
    ShownLineChart t(std::vector<double>{});
    auto* d = new TDrawLineTool();
    d->Pen().SetColor(clRed);
    t.chart.Tools().AddTool(d);
    TDrawLine* a = d->Lines().Add(20, 50, 80, 50);
    TDrawLine* b = d->Lines().Add(30, 50, 70, 50);
    const QPoint over = t.Value(50, 50);
    EXPECT_EQ(d->LineAt(over.x(), over.y()), a);
    d->SetSelected(b);
    EXPECT_EQ(d->LineAt(over.x(), over.y()), b);
    d->Lines().Clear();
    TDrawLine* p = d->Lines().Add(20, 20, 60, 60);
    p->SetStyle(dlHorizParallel);
    t.Grab();
    t.Press(t.Value(40, 20));
    t.Move(t.Value(40, 25));
    t.Move(t.Value(40, 30));
    t.Grab();
    // Two level lines 10 higher, no slanted one between them.
    EXPECT_EQ(t.At(t.Value(40, 30).x(), t.Value(40, 30).y()), clRed);
    EXPECT_EQ(t.At(t.Value(40, 70).x(), t.Value(40, 70).y()), clRed);
    EXPECT_NE(t.At(t.Value(40, 50).x(), t.Value(40, 50).y()), clRed);
    t.Release(t.Value(40, 30));
    EXPECT_EQ(p->Style(), dlHorizParallel);
    EXPECT_NEAR(p->Y0(), 30, 0.5);
    EXPECT_NEAR(p->Y1(), 70, 0.5);
}
