#pragma once
// The chart as its axes see it: the panel with its axes and the stages and
// questions that name an axis. The series level (series/SeriesChart.h)
// answers what an axis asks of the series on it.
#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/panel/ChartPanel.h"

#include <functional>
#include <string>

namespace cb::chart {

using TAxisOnGetNextLabel = std::function<void(TChartAxis* sender, int labelIndex, double& labelValue, bool& stop)>;

// An axis of the chart is being destroyed (a custom axis deleted).
class TChartAxisGoing : public TPlotEvent {
public:
    TChartAxis* Axis = nullptr;  // local
};

class TAxisChart : public TChartPanel {
public:
    using TChartPanel::TChartPanel;

    virtual TChartAxis& BottomAxis() = 0;
    virtual TChartAxis& TopAxis() = 0;
    virtual TChartAxis& LeftAxis() = 0;
    virtual TChartAxis& RightAxis() = 0;
    virtual TChartDepthAxis& DepthAxis() = 0;
    virtual TChartDepthAxis& DepthTopAxis() = 0;
    virtual TChartCustomAxes& CustomAxes() = 0;
    virtual TChartAxes& Axes() = 0;

    TAxisOnGetNextLabel OnGetNextAxisLabel;
    // The chart's label event for a label of the axis (valueIndex: the depth
    // axis' series, else -1) that no series gave.
    virtual void FireGetAxisLabel(TChartAxis& axis, int valueIndex, std::string& text) = 0;

    // Asked before a tool scrolls an axis to a new range (only the answer
    // counts); the chart component asks its OnAllowScroll.
    virtual bool AllowAxisScroll(TChartAxis* axis, double newMinimum, double newMaximum) {
        (void)axis;
        (void)newMinimum;
        (void)newMaximum;
        return true;
    }
    // An axis is going (it has left the lists): series, tools and listeners
    // (TChartAxisGoing) drop it.
    virtual void AxisGoing(TChartAxis* axis) { (void)axis; }
    virtual bool IsAxisShown(const TChartAxis* axis) const = 0;
    virtual bool NoActiveSeriesOnAxis(const TChartAxis* axis) const = 0;
    virtual double AxisValueLimit(const TChartAxis* axis, bool lowest, bool horizontal) const = 0;
    double AxisLowestX(const TChartAxis* axis) const { return AxisValueLimit(axis, true, true); }
    double AxisHighestX(const TChartAxis* axis) const { return AxisValueLimit(axis, false, true); }
    double AxisLowestY(const TChartAxis* axis) const { return AxisValueLimit(axis, true, false); }
    double AxisHighestY(const TChartAxis* axis) const { return AxisValueLimit(axis, false, false); }

    // --- pipeline stages ---
    virtual int WallSizeOfAxis(const TChartAxis* axis) {
        (void)axis;
        return 0;
    }
    virtual void ApplyAxisPixelMargins(TChartAxis* axis) = 0;
};

}  // namespace cb::chart
