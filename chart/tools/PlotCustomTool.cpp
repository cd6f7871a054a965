/*
 * Base classes for chart tools. SetParentChart keeps the tool's chart field and the chart's tools
 * list in step, repainting both charts involved. Small helpers forward cursor changes, mouse
 * cancelling and overlay repaints to the target chart. Series tools take their axes from the
 * series, falling back to the chart's bottom and left axes. Axis tools join their axis' chart and
 * store the axis as its index in the chart's axes list.
 */
#include "chart/tools/PlotCustomTool.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotResources.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

namespace cb::chart {

// --- tools ---

TPlotCustomTool::~TPlotCustomTool() {
    // The chart's tools list drops the tool, and the chart repaints without it.
    SetParentChart(nullptr);
}

void TPlotCustomTool::SetParentChart(TCustomAxisPanel* chart) {
    TCustomAxisPanel* old = ParentChart();
    // Same chart: no list change and no repaint.
    if (chart == old) return;
    // The chart left is repainted also when the tool moves to another:
    // its picture would keep what the tool drew.
    if (old) {
        old->Tools().Remove(this);
        old->Invalidate();
    }
    FChart = chart;
    SetParentChartField(chart);
    if (chart) {
        chart->Tools().Add(this);
        chart->Invalidate();
    }
}

void TPlotCustomTool::setChartCursor(int cursor) {
    if (TCustomAxisPanel* c = TargetChart()) c->setCursor(ScreenCursor(cursor));
}

void TPlotCustomTool::cancelMouse() {
    if (TCustomAxisPanel* c = TargetChart()) c->SetCancelMouse(true);
}

void TPlotCustomTool::repaintOverlay() {
    if (TCustomAxisPanel* c = TargetChart()) c->RepaintOverlays();
}

TPlotCustomToolSeries::TPlotCustomToolSeries() {
    // Runs when the series is freed, after the reference already reads null.
    FSeries.OnGone = [this] { SeriesGone(); };
}

void TPlotCustomToolSeries::SetSeries(TChartSeries* series) {
    FSeries = series;
}

TChartAxis* TPlotCustomToolSeries::HorizontalAxis() const {
    if (FSeries) return FSeries->GetHorizAxis();
    return ParentChart() ? &ParentChart()->BottomAxis() : nullptr;
}

TChartAxis* TPlotCustomToolSeries::VerticalAxis() const {
    if (FSeries) return FSeries->GetVertAxis();
    return ParentChart() ? &ParentChart()->LeftAxis() : nullptr;
}

void TPlotCustomToolAxis::SetAxis(TChartAxis* axis) {
    if (axis == FAxis) return;
    FAxis = axis;
    // A null axis takes the tool out of its chart.
    SetParentChart(axis ? ChartOf(*axis) : nullptr);
    InvalidateChart();
}

void TPlotCustomToolAxis::StoreAxis(TChartAxis* axis) {
    FAxis = axis;
}

int TPlotCustomToolAxis::WriteAxisID() const {
    // -1 when there is no axis or no chart.
    return FAxis && ParentChart() ? ParentChart()->Axes().IndexOf(FAxis) : -1;
}

void TPlotCustomToolAxis::ReadAxisID(int id) {
    if (!ParentChart()) throw ChartException("Axis tool: no chart to find axis " + std::to_string(id) + " in.");
    TChartAxes& axes = ParentChart()->Axes();
    if (id >= 0 && id < axes.Count()) SetAxis(axes[id]);
}

}  // namespace cb::chart
