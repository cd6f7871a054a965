/*
 * Draws arrows at the start, end or both ends of an axis after the chart paints, and scrolls the
 * axis when one is pressed. ArrowAt hit-tests against the same axis line and arrow length that
 * drawing uses. A press turns ScrollPercent of the axis range into a value delta for ScrollAxis,
 * which asks the chart for leave and then moves the axis and, when a series spans both, its twin.
 * Liveness guards surround calls into chart handlers, which may free the chart, axis or tool.
 */
#include "chart/tools/AxisArrowTool.h"
#include "platform/rtl/Event.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

#include <cstdlib>

namespace cb::chart {

std::string TAxisArrowTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolAxisArrows);
}

// Drawing and hit tests need a visible axis on a chart that has a canvas.
bool TAxisArrowTool::usable() const {
    return Axis() && Axis()->Visible() && ParentChart() && ParentChart()->Canvas();
}

void TAxisArrowTool::HandleChartStage(TChartStage code) {
    if (code != csEndOfPaint || !usable()) return;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& c = *chart->Canvas();
    TChartAxis& a = *Axis();
    c.AssignBrush(Brush(), Brush().Color());
    c.SelectPen(Pen());
    // An invisible pen becomes a clear pen, so arrows draw without outlines.
    if (!Pen().Visible()) c.Pen().SetStyle(cb::gfx::psClear);
    // In 3D, an axis on the other side is drawn at the chart's full depth.
    const int z = chart->View3D() && a.OtherSide() ? chart->Width3D() : 0;
    const int line = a.AxisLinePosition();
    const auto at = [&](int along) { return a.Horizontal() ? TPoint{along, line} : TPoint{line, along}; };
    // Each arrow runs FLength pixels along the axis and points out to the axis end.
    if (FPosition != aaEnd) c.DrawArrow(true, at(a.StartPixel() + FLength), at(a.StartPixel()), 8, 8, z);
    if (FPosition != aaStart) c.DrawArrow(true, at(a.EndPixel() - FLength), at(a.EndPixel()), 8, 8, z);
}

int TAxisArrowTool::ArrowAt(int x, int y) const {
    if (!usable()) return 0;
    const TChartAxis& a = *Axis();
    const int across = a.Horizontal() ? y : x, along = a.Horizontal() ? x : y;
    // A hit must lie within 2 pixels of the axis line and strictly between an axis end and FLength
    // inside it. Example: StartPixel 100 and length 16 make 101 to 115 the start arrow; the start
    // arrow is checked first.
    if (std::abs(across - a.AxisLinePosition()) >= 3) return 0;
    if (FPosition != aaEnd && along > a.StartPixel() && along < a.StartPixel() + FLength) return 1;
    if (FPosition != aaStart && along > a.EndPixel() - FLength && along < a.EndPixel()) return 2;
    return 0;
}

void ScrollAxisAndTwin(TChartAxis& axis, double delta) {
    TCustomAxisPanel* chart = ChartOf(axis);
    axis.ScrollRange(delta, false);
    if (!chart) return;
    TChartAxis* twin = nullptr;
    if (&axis == &chart->BottomAxis())
        twin = &chart->TopAxis();
    else if (&axis == &chart->TopAxis())
        twin = &chart->BottomAxis();
    else if (&axis == &chart->LeftAxis())
        twin = &chart->RightAxis();
    else if (&axis == &chart->RightAxis())
        twin = &chart->LeftAxis();
    if (!twin) return;
    for (int i = 0; i < chart->NumberOfSeries(); ++i) {
        TChartSeries* s = chart->SeriesAt(i);
        // One series drawn against both horizontal (or both vertical) axes and linked to this axis
        // is enough; the twin then moves by the same delta once.
        const bool both = axis.Horizontal() ? s->HorizAxis() == aBothHorizAxis : s->VertAxis() == aBothVertAxis;
        if (both && s->IsLinkedToAxis(&axis)) {
            twin->ScrollRange(delta, false);
            return;
        }
    }
}

void TAxisArrowTool::ScrollAxis(double delta) {
    TChartAxis* a = Axis();
    TCustomAxisPanel* chart = ParentChart();
    if (!a || !chart) return;
    // The chart's handlers may free the chart, this tool or the axis.
    const cb::desktop::TWidgetAlive<TCustomAxisPanel> held(chart);
    const cb::rtl::TObjectRef<TChartAxis> axis(a);
    // The chart sees the proposed minimum and maximum and can refuse; its handler may free things,
    // so the guards are checked after it.
    if (!chart->AllowAxisScroll(a, a->Minimum() + delta, a->Maximum() + delta)) return;
    if (!held || !axis) return;
    ScrollAxisAndTwin(*a, delta);
    if (chart->OnScroll) chart->OnScroll(chart);
}

void TAxisArrowTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton, unsigned, int x, int y) {
    const int arrow = ArrowAt(x, y);
    // ArrowAt is non-zero only when usable() holds, so Axis() is set below.
    if (arrow == 0) return;
    if (kind == meDown) {
        if (FScrollPercent == 0) return;
        // Example: an axis from 0 to 200 at 10 percent gives 20; the start arrow scrolls by +20,
        // the end arrow by -20, and ScrollInverted swaps the signs.
        double delta = (Axis()->Maximum() - Axis()->Minimum()) * FScrollPercent / 100.0;
        if (FScrollInverted) delta = -delta;
        // Taken before the chart's scroll handlers run: they may free this
        // tool.
        cancelMouse();
        const cb::rtl::TObjectRef<TAxisArrowTool> alive(this);
        ScrollAxis(arrow == 1 ? delta : -delta);
        // OnClick is told true for the start arrow.
        if (alive) cb::rtl::CallOut(OnClick, this, arrow == 1);
    } else if (kind == meMove) {
        setChartCursor(crHandPoint);
        cancelMouse();
    }
}

}  // namespace cb::chart
