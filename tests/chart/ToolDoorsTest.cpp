// The chart tools at the ends of what they accept: every tool the program
// registers at start, made by its class name on a shown chart, driven with
// the mouse anywhere (on the widget, far off it, at the ends of int), and
// each tool's numeric properties set to the ends of their types, then
// painted and used.
#include "ShownLineChart.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/StandardTools.h"
#include "chart/core/PlotExceptions.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/AxisArrowTool.h"
#include "chart/tools/ColorBandTool.h"
#include "chart/tools/ColorLineTool.h"
#include "chart/tools/CursorTool.h"
#include "chart/tools/DrawLineTool.h"
#include "chart/tools/GridBandTool.h"
#include "chart/tools/MarksTipTool.h"
#include "chart/tools/NearestTool.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "chart/tools/ToolTypes.h"

#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace cb::chart;
using charttest::ShownLineChart;

namespace {

// Non-finite ends, fed through kDoubles to every double setter below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Both int ends, plus -1, 0 and 1 where sign and zero change, are fed to every int setter.
// SetSteps is expected to throw for the first three.
const std::vector<int> kInts = {INT_MIN, -1, 0, 1, INT_MAX};
// NaN, both infinities, values close to the largest finite magnitudes, and zero. The cursor and
// colour line tests expect no setter to store the NaN.
const std::vector<double> kDoubles = {kNaN, kInf, -kInf, -1e308, 1e308, 0};

// Points a user can reach and points only a synthetic event reaches.
const std::vector<std::pair<int, int>> kPoints = {
    {0, 0}, {599, 399}, {300, 200}, {-1, -1}, {600, 400}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};

// Every mouse event kind with every button at every point, through the
// chart's own mouse handling (which hands each event to its tools first);
// then a real drag across the widget.
void DriveEverywhere(ShownLineChart& t) {
    TChart& c = t.chart;
    // Eight points times three buttons makes 24 press, move, move, release rounds.
    for (auto [x, y] : kPoints)
        for (TPlotMouseButton b : {mbLeft, mbRight, mbMiddle}) {
            // The press comes before the moves so tools that act on a held button see a drag, not
            // a hover.
            c.ChartMouseDown(b, 0, x, y);
            c.ChartMouseMove(0, x, y);
            // The swapped move reaches mirrored points too, so {INT_MIN, INT_MAX} is also visited
            // as {INT_MAX, INT_MIN}.
            c.ChartMouseMove(0, y, x);
            c.ChartMouseUp(b, 0, x, y);
        }
    // Each drag here starts at the middle point {300, 200}, so anything picked up there is carried
    // to every point, the int ends included.
    for (auto [x, y] : kPoints) {
        c.ChartMouseDown(mbLeft, 0, 300, 200);
        c.ChartMouseMove(0, x, y);
        c.ChartMouseUp(mbLeft, 0, x, y);
        // The three event kinds go straight to the tools at each release point, outside the
        // chart's own press, move and release path.
        for (int kind : {0, 1, 2}) c.NotifyToolsMouse(kind, mbLeft, 0, x, y);
    }
    // This runs last, so the real widget drag meets tools that have already taken every synthetic
    // event.
    t.Drag({20, 380}, {590, 10});  // grabs the chart as it ends
}

}  // namespace

// Every tool class of the program's start-up registration, by its stored
// class name, with and without its series or axis.
TEST(ToolDoors, EveryRegisteredToolTakesTheMouseAnywhere) {
    // Registration has to happen before ToolTypes() is read, or the name list below would not
    // match.
    RegisterStandardToolTypes();
    std::vector<std::string> names;
    // The names are collected in registry order, so the comparison checks both the set of tools
    // and their order.
    for (int i = 0; i < ToolTypes().Count(); ++i) names.push_back(ToolTypes().GetItem(i)->Name);
    // The class names stored charts carry, in the gallery's order.
    const std::vector<std::string> stored = {
        "TCursorTool",     "TDragMarksTool",       "TAxisArrowTool", "TDrawLineTool",   "TNearestTool",
        "TColorBandTool",  "TColorLineTool",       "TRotateTool",    "TChartImageTool", "TMarksTipTool",
        "TAnnotationTool", "TSeriesAnimationTool", "TGridBandTool",  "TAxisScrollTool", "TRectangleTool",
        "TClipSeriesTool", "TExtraLegendTool"};
    // ASSERT rather than EXPECT, so the loop never runs over a list other than these 17 classes.
    ASSERT_EQ(names, stored);
    for (int i = 0; i < ToolTypes().Count(); ++i) {
        const TToolClass* c = ToolTypes().GetItem(i);
        SCOPED_TRACE(c->Name);
        // A fresh chart for each class, so no tool's state carries into the next one.
        ShownLineChart t;
        // release() hands the raw pointer over to the chart's tool list. The test never frees it.
        TPlotCustomTool* tool = t.chart.Tools().AddTool(c->Create().release());
        // Grabs once before any mouse input, so the first pass meets a drawn chart with the tool
        // unbound.
        t.Grab();
        DriveEverywhere(t);
        // Then bound to its series or axis, at the widest range an axis takes.
        if (auto* s = dynamic_cast<TPlotCustomToolSeries*>(tool)) s->SetSeries(t.series);
        if (auto* a = dynamic_cast<TPlotCustomToolAxis*>(tool)) a->SetAxis(&t.chart.LeftAxis());
        t.Grab();
        // The span is 1e308 - (-1e308) = 2e308, which exceeds the largest double (about 1.8e308).
        // Anything computed from max minus min therefore meets an infinite span.
        t.chart.BottomAxis().SetManualRange(-1e308, 1e308);
        DriveEverywhere(t);
        // No amount of mouse input may add a tool or drop this one.
        EXPECT_EQ(t.chart.Tools().Count(), 1);
    }
}

// --- annotation and rectangle ---

TEST(ToolDoors, AnnotationSizesPositionsAndCalloutAtTheEnds) {
    // Five ints times two unit kinds gives ten fresh charts.
    for (int v : kInts)
        for (TPlotUnits units : {muPixels, muPercent}) {
            SCOPED_TRACE(std::to_string(v) + (units == muPixels ? " pixels" : " percent"));
            ShownLineChart t;
            auto* a = new TAnnotationTool();
            t.chart.Tools().AddTool(a);
            // "\r" is the line separator in these texts, so this gives two lines.
            a->SetText("one\rtwo");
            a->SetPositionUnits(units);
            // The same v goes into position, size and callout. At INT_MAX, left plus width would
            // overflow int if added as is.
            a->Shape().SetLeft(v);
            a->Shape().SetTop(v);
            a->SetWidth(v);
            a->SetHeight(v);
            a->Callout().SetVisible(true);
            a->Callout().SetXPosition(v);
            a->Callout().SetYPosition(v);
            a->Callout().SetZPosition(v);
            a->Callout().SetDistance(v);
            t.Grab();
            DriveEverywhere(t);
            // Read after the grab, so the box is the one the paint laid out. Even negative or
            // INT_MIN sizes must not give an inverted box.
            const TRect box = a->LayoutBox();
            EXPECT_LE(box.Left, box.Right);
            EXPECT_LE(box.Top, box.Bottom);
        }
}

TEST(ToolDoors, RectangleDraggedAndResizedToTheEndsOfInt) {
    ShownLineChart t;
    auto* r = new TRectangleTool();
    t.chart.Tools().AddTool(r);
    for (auto [x, y] : kPoints)
        for (int start : {0, 1, 2, 3, 4}) {  // left, top, right, bottom edge, then the middle
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " from " + std::to_string(start));
            // Reset to the same 50 by 50 box each round, so every grab point starts from the same
            // place.
            r->Shape().Bounds() = {100, 100, 150, 150};
            const TRect b = r->Shape().Bounds();
            // Each grab point sits 20 pixels along an edge or inside the box. For example, the
            // left edge is grabbed at {100, 120} and the middle at {120, 120}.
            const std::pair<int, int> grab[] = {{b.Left, b.Top + 20},
                                                {b.Left + 20, b.Top},
                                                {b.Right, b.Top + 20},
                                                {b.Left + 20, b.Bottom},
                                                {b.Left + 20, b.Top + 20}};
            t.chart.ChartMouseDown(mbLeft, 0, grab[start].first, grab[start].second);
            t.chart.ChartMouseMove(0, x, y);
            // The repeated move is a zero-length second step at the far point.
            t.chart.ChartMouseMove(0, x, y);
            t.chart.ChartMouseUp(mbLeft, 0, x, y);
            const TRect n = r->Shape().Bounds();
            // Strict: pulling an edge past the opposite one must still leave a positive width and
            // height.
            EXPECT_LT(n.Left, n.Right);
            EXPECT_LT(n.Top, n.Bottom);
            // Even a drag to INT_MIN or INT_MAX must leave the box within the 16-bit range,
            // widened by 50 on each side (the box's size): left no lower than -32818, right no
            // higher than 32817.
            EXPECT_GE(n.Left, -32768 - 50);
            EXPECT_LE(n.Right, 32767 + 50);
            t.Grab();
        }
    // Dragged by hand into the chart's bottom right corner, where it shows.
    r->Shape().Bounds() = {10, 10, 60, 60};
    // Red and opaque, so the pixel read at 560,360 is plain red.
    r->Shape().SetColor(clRed);
    r->Shape().SetTransparency(0);
    // The drag is from the box's middle, (35, 35), by (525, 325). So {10, 10, 60, 60} becomes
    // {535, 335, 585, 385}, as checked below.
    t.Drag({35, 35}, {560, 360});
    // A fixed path, overwritten on each run, for looking at the result by eye.
    t.shot.save("/tmp/charttools_rectangle.png");
    EXPECT_EQ(r->Shape().Bounds(), (TRect{535, 335, 585, 385}));
    // 560,360 lies inside the moved box.
    EXPECT_EQ(t.At(560, 360), clRed);
    DriveEverywhere(t);
}

// --- pointer tools ---

TEST(ToolDoors, PointerToolNumbersAtTheEnds) {
    for (int v : kInts) {
        SCOPED_TRACE(v);
        ShownLineChart t;
        auto* n = new TNearestTool();
        n->SetSeries(t.series);
        // The size is set before the tool is added, so the first paint already uses the extreme
        // value.
        n->SetSize(v);
        t.chart.Tools().AddTool(n);
        // Three styles times two repaint modes gives six move and grab rounds for each size.
        for (TNearestToolStyle s : {hsCircle, hsRectangle, hsDiamond}) {
            n->SetStyle(s);
            for (bool full : {true, false}) {
                n->SetFullRepaint(full);
                t.Move(t.Value(30, 30));
                t.Grab();
            }
        }
        auto* arrows = new TAxisArrowTool();
        arrows->SetAxis(&t.chart.LeftAxis());
        // Length and scroll percent both take v. At INT_MIN or INT_MAX, clicking an arrow scrolls
        // by an extreme share of the axis.
        arrows->SetLength(v);
        arrows->SetScrollPercent(v);
        t.chart.Tools().AddTool(arrows);
        t.Grab();
        DriveEverywhere(t);
        const TChartAxis& left = t.chart.LeftAxis();
        // After the arrows are clicked, the left axis ends are expected to stay finite.
        EXPECT_TRUE(std::isfinite(left.Minimum()) && std::isfinite(left.Maximum()));
    }
}

TEST(ToolDoors, CursorValuesAtTheEnds) {
    for (double v : kDoubles) {
        SCOPED_TRACE(v);
        ShownLineChart t;
        auto* c = new TCursorTool();
        c->SetSeries(t.series);
        // Snapping is on, so each value set below is also tried against the series' points.
        c->SetSnap(true);
        t.chart.Tools().AddTool(c);
        t.Grab();
        for (TCursorToolStyle s : {cssHorizontal, cssVertical, cssBoth}) {
            c->SetStyle(s);
            // Both values take v, under each of the three styles.
            c->SetValues(v, v);
            // Only XValue is checked: even after SetValues(NaN, NaN) it must not be NaN.
            EXPECT_FALSE(std::isnan(c->XValue()));
            t.Grab();
        }
        DriveEverywhere(t);
    }
}

// --- colour line, colour band, grid band ---

TEST(ToolDoors, ColourLineAndBandValuesAtTheEnds) {
    for (double v : kDoubles) {
        SCOPED_TRACE(v);
        ShownLineChart t;
        auto* line = new TColorLineTool();
        line->SetAxis(&t.chart.BottomAxis());
        // With no drag limit, the mouse passes below can carry the line anywhere along the bottom
        // axis.
        line->SetNoLimitDrag(true);
        t.chart.Tools().AddTool(line);
        auto* band = new TColorBandTool();
        band->SetAxis(&t.chart.LeftAxis());
        band->SetResizeStart(true);
        band->SetResizeEnd(true);
        band->SetTransparency(50);
        t.chart.Tools().AddTool(band);
        for (TColorLineStyle s : {clMaximum, clCustom}) {
            line->SetStyle(s);
            line->SetValue(v);
            band->SetStartValue(v);
            // The end is -v. For v = -1e308 the band runs from -1e308 to 1e308, for 1e308 it is
            // reversed, and for 0 it is empty.
            band->SetEndValue(-v);
            // Neither stored value may be NaN, whatever style is set.
            EXPECT_FALSE(std::isnan(line->Value()) || std::isnan(band->StartValue()));
            t.Grab();
        }
        DriveEverywhere(t);
    }
}

TEST(ToolDoors, TransparenciesAtTheEnds) {
    for (int v : kInts) {
        SCOPED_TRACE(v);
        ShownLineChart t;
        auto* band = new TColorBandTool();
        band->SetAxis(&t.chart.LeftAxis());
        band->SetStartValue(20);
        band->SetEndValue(60);
        // INT_MIN and -1 lie below the 0 to 100 range, and INT_MAX lies above it.
        band->SetTransparency(v);
        // Checked before AddTool, so the clamp has to come from the setter itself, not from a
        // paint.
        EXPECT_GE(band->Transparency(), 0);
        EXPECT_LE(band->Transparency(), 100);
        t.chart.Tools().AddTool(band);
        auto* grid = new TGridBandTool();
        grid->SetAxis(&t.chart.LeftAxis());
        grid->Band1().SetTransparency(v);
        EXPECT_GE(grid->Band1().Transparency(), 0);
        EXPECT_LE(grid->Band1().Transparency(), 100);
        t.chart.Tools().AddTool(grid);
        auto* note = new TAnnotationTool();
        note->Shape().SetTransparency(v);
        EXPECT_GE(note->Shape().Transparency(), 0);
        EXPECT_LE(note->Shape().Transparency(), 100);
        t.chart.Tools().AddTool(note);
        t.Grab();
    }
}

// --- draw line ---

TEST(ToolDoors, DrawnLinesAtTheEnds) {
    for (double v : kDoubles) {
        SCOPED_TRACE(v);
        ShownLineChart t;
        auto* d = new TDrawLineTool();
        t.chart.Tools().AddTool(d);
        for (TDrawLineStyle s : {dlLine, dlHorizParallel, dlVertParallel}) {
            // Add() returns the new line. One line is added per style, so three build up on each
            // chart.
            TDrawLine& l = *d->Lines().Add();
            // X0 and Y1 take v while the other ends stay at 50. With v = 0 this is the line from
            // (0, 50) to (50, 0).
            l.SetX0(v);
            l.SetY0(50);
            l.SetX1(50);
            l.SetY1(v);
            l.SetStyle(s);
            // The newest line is made the selected one before each grab.
            d->SetSelected(&l);
            t.Grab();
        }
        DriveEverywhere(t);
    }
}

// --- animation and mark tips ---

TEST(ToolDoors, AnimationAndMarkTipNumbersAtTheEnds) {
    for (int v : kInts) {
        SCOPED_TRACE(v);
        ShownLineChart t;
        auto* anim = new TSeriesAnimationTool();
        anim->SetSeries(t.series);
        t.chart.Tools().AddTool(anim);
        // INT_MIN, -1 and 0 must throw. 1 and INT_MAX are accepted, but the stored count is
        // expected to be at most 10000.
        if (v < 1) {
            EXPECT_THROW(anim->SetSteps(v), ChartException);
        } else {
            anim->SetSteps(v);
            EXPECT_LE(anim->Steps(), 10000);
        }
        // Any v, the negative ends included, must leave DrawEvery non-negative.
        anim->SetDrawEvery(v);
        EXPECT_GE(anim->DrawEvery(), 0);
        anim->SetStartValue(double(v));
        anim->Play();
        // Whatever the start value and step count, Play is expected to leave the second point's Y
        // at 60.
        EXPECT_EQ(t.series->YValues().Value(1), 60);

        // MouseDelay is static and shared by every marks tip tool. It is saved and restored so
        // later tests see the usual delay.
        const int delay = TMarksTipTool::MouseDelay();
        TMarksTipTool::SetMouseDelay(v);
        EXPECT_GE(TMarksTipTool::MouseDelay(), 0);
        TMarksTipTool::SetMouseDelay(delay);
    }
}

// --- extra legend ---

TEST(ToolDoors, ExtraLegendPlacedAtTheEnds) {
    for (int v : kInts) {
        SCOPED_TRACE(v);
        ShownLineChart t;
        auto* e = new TExtraLegendTool();
        e->SetSeries(t.series);
        t.chart.Tools().AddTool(e);
        // Both left and top take v, but only left is checked against the 16-bit range.
        e->Legend().SetLeft(v);
        e->Legend().SetTop(v);
        t.Grab();
        EXPECT_GE(e->Legend().Left(), -32768);
        EXPECT_LE(e->Legend().Left(), 32767);
        DriveEverywhere(t);
    }
}

// --- handlers that free tools ---

// A click handler may dismiss the box it was given, or clear the chart's
// tools, while the chart is still handing the click round.
TEST(ToolDoors, ClickHandlersThatFreeTools) {
    // Two tool kinds times two handler actions gives four cases.
    for (bool rectangle : {false, true})
        for (bool clearAll : {false, true}) {
            SCOPED_TRACE(std::string(rectangle ? "rectangle" : "annotation") +
                         (clearAll ? " clears all" : " frees itself"));
            ShownLineChart t;
            // A TRectangleTool is stored through a TAnnotationTool pointer, so the same OnClick
            // and LayoutBox serve both kinds.
            TAnnotationTool* first = rectangle ? new TRectangleTool() : new TAnnotationTool();
            first->SetText("Click to dismiss");
            first->Shape().SetLeft(100);
            first->Shape().SetTop(100);
            t.chart.Tools().AddTool(first);
            auto* second = new TAnnotationTool();
            t.chart.Tools().AddTool(second);
            int clicks = 0;
            // The handler frees its own tool, or every tool, while the click is still being handed
            // round.
            first->OnClick = [&](TAnnotationTool* sender, TPlotMouseButton, unsigned, int, int) {
                ++clicks;
                if (clearAll)
                    t.chart.Tools().Clear();
                else
                    delete sender;
            };
            t.Grab();
            // The box comes from the paint just grabbed. The click lands 10 and 8 pixels inside
            // its top-left corner.
            const TRect box = first->LayoutBox();
            const QPoint inside{box.Left + 10, box.Top + 8};
            // A real widget click through QTest, not a call to ChartMouseDown.
            QTest::mouseClick(&t.chart, Qt::LeftButton, {}, inside);
            EXPECT_EQ(clicks, 1);
            // Freeing itself leaves the second annotation. Clearing leaves none.
            EXPECT_EQ(t.chart.Tools().Count(), clearAll ? 0 : 1);
            t.Grab();
            // A second click on the same spot must not reach the handler of the freed tool, so
            // clicks stays at 1.
            QTest::mouseClick(&t.chart, Qt::LeftButton, {}, inside);
            EXPECT_EQ(clicks, 1);
        }
}

// A cursor's first change comes in the middle of a paint; a handler that
// clears the chart's tools there leaves the paint with nothing to draw.
TEST(ToolDoors, ChangeHandlerThatClearsToolsWhilePainting) {
    ShownLineChart t;
    auto* cursor = new TCursorTool();
    int changes = 0;
    // Clearing inside the paint also frees the cursor running this handler.
    cursor->OnChange = [&](TCursorTool*, int, int, double, double, TChartSeries*, int) {
        ++changes;
        t.chart.Tools().Clear();
    };
    t.chart.Tools().AddTool(cursor);
    // The nearest tool comes after the cursor, so the paint still has list entries left when the
    // clear happens.
    t.chart.Tools().AddTool(new TNearestTool());
    t.Grab();
    // The first grab fires exactly one change, and the clear holds.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(t.chart.Tools().Count(), 0);
    // Painting again with an empty tool list.
    t.Grab();
}

// Handlers of the pointer tools that free their own tool as the mouse
// moves or selects.
TEST(ToolDoors, PointerHandlersThatFreeTheirTool) {
    {
        ShownLineChart t;
        auto* cursor = new TCursorTool();
        cursor->SetFollowMouse(true);
        t.chart.Tools().AddTool(cursor);
        t.Grab();
        // The handler is set after the first grab, so only the moves below can call it, not the
        // paint-time change.
        int changes = 0;
        cursor->OnChange = [&](TCursorTool* sender, int, int, double, double, TChartSeries*, int) {
            ++changes;
            delete sender;
        };
        t.Move(t.Value(30, 30));
        t.Move(t.Value(40, 40));
        // The second move finds no cursor, so the count stays at one.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(t.chart.Tools().Count(), 0);
    }
    {
        ShownLineChart t;
        auto* nearest = new TNearestTool();
        nearest->SetSeries(t.series);
        // Each of the two handlers frees its own tool. Two moves to different places must leave
        // neither tool in the list.
        nearest->OnChange = [](TNearestTool* sender) { delete sender; };
        t.chart.Tools().AddTool(nearest);
        auto* tips = new TMarksTipTool();
        tips->OnGetText = [](TMarksTipTool* sender, std::string&) { delete sender; };
        t.chart.Tools().AddTool(tips);
        t.Grab();
        t.Move(t.Value(30, 30));
        t.Move(t.Value(10, 60));
        EXPECT_EQ(t.chart.Tools().Count(), 0);
    }
    {
        ShownLineChart t;
        auto* d = new TDrawLineTool();
        // The line runs from (20,20) to (80,80) in the values t.Value maps, so the drag from
        // (50,50) starts on it.
        d->Lines().Add(20, 20, 80, 80);
        t.chart.Tools().AddTool(d);
        t.Grab();
        // Set after the grab, so the handler fires on the drag's selection.
        d->OnSelect = [](TDrawLineTool* sender) { delete sender; };
        t.Drag(t.Value(50, 50), t.Value(60, 50));
        EXPECT_EQ(t.chart.Tools().Count(), 0);
    }
}

// Texts at the ends: none, a line separator only, many lines, a very long
// line; each laid out, drawn and clicked.
TEST(ToolDoors, AnnotationTextsAtTheEnds) {
    std::string manyLines;
    // 3000 separators make 15000 characters.
    for (int i = 0; i < 3000; ++i) manyLines += "line\r";
    // The three-argument constructor keeps the embedded NUL; built from the literal alone, the
    // string would stop at it.
    const std::string texts[] = {"", "\r", "\r\r\r", manyLines, std::string(30000, 'W'), std::string("a\0b", 3)};
    ShownLineChart t;
    auto* a = new TAnnotationTool();
    a->Callout().SetVisible(true);
    a->Callout().SetXPosition(300);
    a->Callout().SetYPosition(200);
    t.chart.Tools().AddTool(a);
    // Six texts times two positions gives twelve lay-out, draw and click rounds.
    for (const std::string& text : texts)
        for (TAnnotationPosition p : {ppLeftTop, ppRightBottom}) {
            // Traced by size, since the texts themselves are too long to print.
            SCOPED_TRACE(text.size());
            a->SetText(text);
            a->SetPosition(p);
            a->SetTextAlignment(taCenter);
            t.Grab();
            const TRect box = a->LayoutBox();
            EXPECT_LE(box.Left, box.Right);
            EXPECT_LE(box.Top, box.Bottom);
            // The click lands on the box's top-left corner, its very edge.
            t.chart.ChartMouseDown(mbLeft, 0, box.Left, box.Top);
            t.chart.ChartMouseUp(mbLeft, 0, box.Left, box.Top);
        }
    // As a person sees it: two lines at a place of their own, the arrow
    // ending on the point it names.
    a->SetText("Peak\r80 in March");
    // Set after the last ppRightBottom position, and the test expects these explicit coordinates
    // to win: the box is checked at exactly 120,40 below.
    a->Shape().SetLeft(120);
    a->Shape().SetTop(40);
    // The callout takes the pixel that t.Value gives for the named point, so the arrow ends on it.
    a->Callout().SetXPosition(t.Value(30, 80).x());
    a->Callout().SetYPosition(t.Value(30, 80).y());
    a->Callout().Arrow().SetVisible(true);
    t.Grab();
    // Saved for looking at by eye, next to the rectangle image.
    t.shot.save("/tmp/charttools_annotation.png");
    const TRect box = a->LayoutBox();
    EXPECT_EQ(box.Left, 120);
    EXPECT_EQ(box.Top, 40);
}
