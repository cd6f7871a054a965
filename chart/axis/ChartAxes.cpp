/*
 * Keeps one owning list of all of a chart's axes and a separate non-owning list of its custom
 * ones. The axes keep the two in step themselves: an axis joins them when it is constructed and
 * leaves both in its LeaveChart. The built-in axis getters and the axis behind and visible flags
 * pass straight to the chart.
 */
#include "chart/axis/ChartAxes.h"

#include "chart/axis/AxisChart.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotExceptions.h"

#include <algorithm>
#include <string>

namespace cb::chart {

// --- TChartAxes ---

TChartAxes::~TChartAxes() {
    Clear();
}

void TChartAxes::Add(TChartAxis* axis) {
    FItems.Adopt(axis);
}

// Called from the axis' own LeaveChart, so the list gives up ownership without deleting: the axis
// is being destroyed or withdrawn by its caller.
void TChartAxes::Remove(const TChartAxis* axis) {
    (void)FItems.Release(axis).release();  // the axis is on its way out
}

void TChartAxes::Destroy(const TChartAxis* axis) {
    FItems.Destroy(axis);
}

void TChartAxes::Clear() {
    FItems.Clear();
}

TChartAxis* TChartAxes::AxisAt(int index) const {
    if (index < 0 || index >= Count()) throw ChartException("Axis index " + std::to_string(index) + " out of bounds.");
    return FItems.At(index);
}

TChartAxis* TChartAxes::GetBottomAxis() const {
    return &FChart->BottomAxis();
}
TChartAxis* TChartAxes::GetTopAxis() const {
    return &FChart->TopAxis();
}
TChartAxis* TChartAxes::GetLeftAxis() const {
    return &FChart->LeftAxis();
}
TChartAxis* TChartAxes::GetRightAxis() const {
    return &FChart->RightAxis();
}
TChartAxis* TChartAxes::GetDepthAxis() const {
    return &FChart->DepthAxis();
}
TChartAxis* TChartAxes::GetDepthTopAxis() const {
    return &FChart->DepthTopAxis();
}
bool TChartAxes::GetAxisBehind() const {
    return FChart->AxisBehind();
}
bool TChartAxes::GetAxisVisible() const {
    return FChart->AxisVisible();
}
void TChartAxes::SetAxisBehind(bool on) {
    FChart->SetAxisBehind(on);
}
void TChartAxes::SetAxisVisible(bool on) {
    FChart->SetAxisVisible(on);
}

// --- TChartCustomAxes ---

TChartAxis* TChartCustomAxes::AxisAt(int index) const {
    if (index < 0 || index >= Count())
        throw ChartException("Custom axis index " + std::to_string(index) + " out of bounds.");
    return FItems[std::size_t(index)];
}

TChartAxis* TChartCustomAxes::Add() {
    // The new axis' constructor joins both lists; with the six built-in axes already there, it
    // lands in this one too.
    return FChart->Axes().Make<TChartAxis>();
}

void TChartCustomAxes::Delete(int index) {
    FChart->Axes().Destroy(AxisAt(index));
}

void TChartCustomAxes::Clear() {
    // Iterates a copy, because each Destroy runs the axis' LeaveChart, which erases it from FItems
    // mid-loop.
    const std::vector<TChartAxis*> axes = FItems;
    for (auto it = axes.rbegin(); it != axes.rend(); ++it) FChart->Axes().Destroy(*it);  // each leaves this list
    FItems.clear();
}

// Absent axes, such as the built-in ones, leave the list unchanged.
void TChartCustomAxes::Leave(const TChartAxis* axis) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), axis), FItems.end());
}

}  // namespace cb::chart
