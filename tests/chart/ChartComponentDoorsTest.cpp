// Every door of the chart control and its parts at the ends of what it
// takes: legend, titles, walls, marks, pointer and callout, back image,
// zoom settings and palettes, each value set, then the chart drawn (2D and
// 3D), hit-tested and asked, under the sanitizers.
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// The five integer ends every door is driven with: both limits of int, and -1, 0 and 1 on either
// side of zero.
const int kEnds[] = {INT_MIN, -1, 0, 1, INT_MAX};

// A fresh 600 by 400 chart with a bar series and a line series of six points each, built anew for
// every door and value so that no setting carries over into the next case.
struct DoorChart {
    TChart chart;
    TBarSeries* bar;
    TLineSeries* line;
    DoorChart() {
        chart.resize(600, 400);
        bar = chart.CreateSeries<TBarSeries>();
        line = chart.CreateSeries<TLineSeries>();
        for (int i = 0; i < 6; ++i) {
            bar->AddValue(10 + i * 3, "B" + std::to_string(i));
            line->AddValue(30 - i * 2, "L" + std::to_string(i));
        }
        // Marks are shown on both series, and the line's callout and symbol as well, so that the
        // mark, arrow and callout doors reach layout and drawing in Exercise.
        bar->Marks().SetVisible(true);
        line->Marks().SetVisible(true);
        line->Marks().Callout().SetVisible(true);
        line->Marks().Symbol().SetVisible(true);
    }
    // Drawn flat and in 3D; the last picture is kept.
    void Exercise() {
        // Each picture is drawn flat, then in 3D, because wall sizes only count in 3D; the painter
        // is released before the bitmap goes out of scope.
        for (bool is3D : {false, true}) {
            chart.SetView3D(is3D);
            auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
            b->Canvas().ReleasePainter();
        }
        // Back to flat before hit-testing. Five x ends times three y values give fifteen points,
        // each asked of the legend items, the legend check box, the bar marks and the title; the
        // answers are discarded, and the calls only have to return.
        chart.SetView3D(false);
        for (int x : kEnds)
            for (int y : {INT_MIN, 0, INT_MAX}) {
                (void)chart.Legend().ItemAtPoint(x, y);
                (void)chart.Legend().ClickCheckBox(x, y);
                (void)bar->Marks().MarkAtPoint(x, y);
                (void)chart.Title().ContainsPoint(x, y);
            }
    }
};

// One integer setting under test. set applies a value, get reads it back, and low and high give
// the range the value is held to.
struct Door {
    const char* name;
    std::function<void(DoorChart&, int)> set;
    // What a value reads back as, when the door holds it; none: not checked.
    std::function<int(DoorChart&)> get = nullptr;
    // The default range is the whole of int, so a door without a range is expected to read back
    // exactly what was set.
    int low = INT_MIN, high = INT_MAX;
};

}  // namespace

TEST(ChartComponentDoors, IntegerDoorsAtTheEndsOfTheirRange) {
    const Door doors[] = {
        {"Legend.HorizMargin", [](DoorChart& d, int v) { d.chart.Legend().SetHorizMargin(v); },
         [](DoorChart& d) { return d.chart.Legend().HorizMargin(); }, kLegendMarginRange.Low, kLegendMarginRange.High},
        {"Legend.VertMargin", [](DoorChart& d, int v) { d.chart.Legend().SetVertMargin(v); },
         [](DoorChart& d) { return d.chart.Legend().VertMargin(); }, kLegendMarginRange.Low, kLegendMarginRange.High},
        {"Legend.TopPos", [](DoorChart& d, int v) { d.chart.Legend().SetTopPos(v); },
         [](DoorChart& d) { return d.chart.Legend().TopPos(); }, kLegendTopPosRange.Low, kLegendTopPosRange.High},
        {"Legend.VertSpacing", [](DoorChart& d, int v) { d.chart.Legend().SetVertSpacing(v); },
         [](DoorChart& d) { return d.chart.Legend().VertSpacing(); }, kLegendVertSpacingRange.Low,
         kLegendVertSpacingRange.High},
        {"Legend.MaxNumRows", [](DoorChart& d, int v) { d.chart.Legend().SetMaxNumRows(v); },
         [](DoorChart& d) { return d.chart.Legend().MaxNumRows(); }, kLegendRowsRange.Low, kLegendRowsRange.High},
        {"Legend.ColorWidth pixels",
         [](DoorChart& d, int v) {
             // Units are set to pixels before the width, so the width is applied in pixels.
             d.chart.Legend().Symbol().SetWidthUnits(lcsPixels);
             d.chart.Legend().SetColorWidth(v);
         },
         [](DoorChart& d) { return d.chart.Legend().Symbol().Width(); }, kLegendSymbolWidthRange.Low,
         kLegendSymbolWidthRange.High},
        {"Legend.Symbol.Width percent, bottom",
         [](DoorChart& d, int v) {
             // Bottom alignment is set first, so the percent width is laid out in a horizontal
             // legend.
             d.chart.Legend().SetAlignment(laBottom);
             d.chart.Legend().Symbol().SetWidth(v);
         },
         [](DoorChart& d) { return d.chart.Legend().Symbol().Width(); }, kLegendSymbolWidthRange.Low,
         kLegendSymbolWidthRange.High},
        {"Legend.FirstValue (below 0 refused)",
         [](DoorChart& d, int v) {
             // Negative first values must throw LegendException. This door has no getter, so
             // nothing is read back for any value.
             if (v < 0) {
                 EXPECT_THROW(d.chart.Legend().SetFirstValue(v), LegendException);
                 return;
             }
             d.chart.Legend().SetFirstValue(v);
         }},
        {"Legend.Left", [](DoorChart& d, int v) { d.chart.Legend().SetLeft(v); },
         [](DoorChart& d) { return d.chart.Legend().Left(); }, kCoordinateRange.Low, kCoordinateRange.High},
        {"Title.Top",
         [](DoorChart& d, int v) {
             // A caption is given so the title has text to place at the extreme position; Foot
             // below does the same.
             d.chart.Title().SetCaption("Title");
             d.chart.Title().SetTop(v);
         },
         [](DoorChart& d) { return d.chart.Title().Top(); }, kCoordinateRange.Low, kCoordinateRange.High},
        {"Foot.Left",
         [](DoorChart& d, int v) {
             d.chart.Foot().SetCaption("Foot");
             d.chart.Foot().SetLeft(v);
         },
         [](DoorChart& d) { return d.chart.Foot().Left(); }, kCoordinateRange.Low, kCoordinateRange.High},
        {"Walls.AllSizes", [](DoorChart& d, int v) { d.chart.Walls().SetAllSizes(v); },
         [](DoorChart& d) { return d.chart.LeftWall().Size(); }, kWallSizeRange.Low, kWallSizeRange.High},
        {"RightWall.Size",
         [](DoorChart& d, int v) {
             // The right wall is hidden on a new chart, so it is shown first to make its size take
             // part in drawing.
             d.chart.RightWall().SetVisible(true);
             d.chart.RightWall().SetSize(v);
         },
         [](DoorChart& d) { return d.chart.RightWall().Size(); }, kWallSizeRange.Low, kWallSizeRange.High},
        {"Marks.Angle",
         [](DoorChart& d, int v) {
             d.bar->Marks().SetAngle(v);
             d.line->Marks().SetAngle(v);
         }},
        {"Marks.DrawEvery", [](DoorChart& d, int v) { d.bar->Marks().SetDrawEvery(v); },
         [](DoorChart& d) { return d.bar->Marks().DrawEvery(); }, kMarksEveryRange.Low, kMarksEveryRange.High},
        {"Marks.ArrowLength", [](DoorChart& d, int v) { d.line->Marks().SetArrowLength(v); },
         [](DoorChart& d) { return d.line->Marks().ArrowLength(); }, kCalloutRange.Low, kCalloutRange.High},
        {"Marks.Callout.Distance", [](DoorChart& d, int v) { d.line->Marks().Callout().SetDistance(v); },
         [](DoorChart& d) { return d.line->Marks().Callout().Distance(); }, kCalloutRange.Low, kCalloutRange.High},
        {"Marks.Callout.ArrowHeadSize",
         [](DoorChart& d, int v) {
             // A solid arrow head is set so that the head size is actually drawn.
             d.line->Marks().Callout().SetArrowHead(ahSolid);
             d.line->Marks().Callout().SetArrowHeadSize(v);
         },
         [](DoorChart& d) { return d.line->Marks().Callout().ArrowHeadSize(); }, kCalloutRange.Low, kCalloutRange.High},
        {"Pointer.HorizSize (0 and below refused)",
         [](DoorChart& d, int v) {
             // 0 and below must throw ChartException and leave the horizontal size at 4. "refused"
             // in the name makes the loop skip the read-back for these values. Positive values set
             // both sizes, and the vertical one is read back.
             if (v <= 0) {
                 EXPECT_THROW(d.line->Pointer().SetHorizSize(v), ChartException);
                 EXPECT_EQ(d.line->Pointer().HorizSize(), 4);
                 return;
             }
             d.line->Pointer().SetHorizSize(v);
             d.line->Pointer().SetVertSize(v);
         },
         [](DoorChart& d) { return d.line->Pointer().VertSize(); }, kPointerSizeRange.Low, kPointerSizeRange.High},
        {"Pointer.Transparency", [](DoorChart& d, int v) { d.line->Pointer().SetTransparency(v); },
         [](DoorChart& d) { return d.line->Pointer().Transparency(); }, kTransparencyRange.Low,
         kTransparencyRange.High},
        {"BackImage.Left/Top custom",
         [](DoorChart& d, int v) {
             // A 30 by 20 picture in custom mode, so Left and Top place it on the back.
             cb::gfx::TBitmap picture;
             picture.SetSize(30, 20);
             d.chart.BackImage().SetGraphic(&picture);
             d.chart.BackImage().SetMode(pbmCustom);
             d.chart.BackImage().SetLeft(v);
             d.chart.BackImage().SetTop(v);
         },
         [](DoorChart& d) { return d.chart.BackImage().Top(); }, kCoordinateRange.Low, kCoordinateRange.High},
        {"ColorPalette", [](DoorChart& d, int v) { ApplyColorPalette(d.chart, v); }},
    };
    // Every door meets all five ends, each on a new DoorChart.
    for (const Door& door : doors)
        for (int v : kEnds) {
            DoorChart d;
            door.set(d, v);
            if (door.get) {
                // The expected value is v clamped into [low, high]. With low 0 and high 100,
                // INT_MIN reads back 0, INT_MAX reads back 100, and 1 stays 1.
                const int held = std::max(door.low, std::min(door.high, v));
                // Only doors named with "refused" skip the check, and only for v of 0 or below,
                // where the setter threw and kept the old value.
                const bool refused = std::string(door.name).find("refused") != std::string::npos && v <= 0;
                if (!refused) {
                    EXPECT_EQ(door.get(d), held) << door.name << " " << v;
                }
            }
            // Twice: the same value again changes nothing.
            door.set(d, v);
            // Draws in 2D and 3D and hit-tests with the value in place.
            d.Exercise();
        }
}

// Indexes into the per-point parts of marks and labels: only points and
// what a stored chart may hold past them.
TEST(ChartComponentDoors, PointIndexesOfMarksAndLabels) {
    DoorChart d;
    // Indexes with no point. PointItem throws; ItemOrMarks falls back to the series' own Marks;
    // PositionAt gives null; MarkTextWidth only has to return.
    for (int index : {INT_MIN, -1, INT_MAX}) {
        EXPECT_THROW(d.bar->Marks().PointItem(index), ChartException) << index;
        EXPECT_EQ(&d.bar->Marks().ItemOrMarks(index), &d.bar->Marks()) << index;
        EXPECT_EQ(d.bar->Marks().Positions().PositionAt(index), nullptr) << index;
        (void)d.bar->Marks().MarkTextWidth(index);
    }
    // Index 5 is the last of the six points, and its colour reads back through ItemOrMarks.
    d.bar->Marks().PointItem(5).SetColor(clRed);
    EXPECT_EQ(d.bar->Marks().ItemOrMarks(5).Color(), clRed);
    d.Exercise();
    // There is still exactly one item per point after drawing, so the out-of-range calls above
    // added none.
    EXPECT_EQ(d.bar->Marks().Items().Count(), 6);
}

// An animated zoom takes as many steps as it may, whatever was asked: a drag
// on a real chart with INT_MAX steps ends.
TEST(ChartComponentDoors, AnimatedZoomStepsAreHeld) {
    TChart chart;
    chart.resize(200, 150);
    auto* line = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 10; ++i) line->AddValue(i * i);
    // The chart is shown and exposed first, so the simulated mouse events are delivered.
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // Read from an older file, INT_MAX is held to the top of kZoomStepsRange.
    EXPECT_TRUE(chart.ReadLegacyProperty("AnimatedZoomSteps", std::to_string(INT_MAX)));
    EXPECT_EQ(chart.Zoom().AnimatedSteps, kZoomStepsRange.High);
    // The field is then written directly, bypassing the hold, and the animated drag must still
    // finish.
    chart.Zoom().AnimatedSteps = INT_MAX;
    chart.Zoom().Animated = true;
    const double before = chart.BottomAxis().Maximum();
    // A drag down and to the right, from (60,40) to (120,100), zooms in, so the bottom axis
    // maximum ends below its value before the drag.
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(60, 40));
    QTest::mouseMove(&chart, QPoint(120, 100));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(120, 100));
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_LT(chart.BottomAxis().Maximum(), before);
}
