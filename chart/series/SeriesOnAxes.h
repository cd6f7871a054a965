#pragma once
// What the axes read from the series on them, answered from a chart's
// series: the automatic label style, date-time values, short series and the
// series' point labels. The chart that owns axes and series carries it.
#include "chart/axis/AxisSeries.h"

#include <vector>

namespace cb::chart {

class TSeriesChart;

class TSeriesOnAxes : public IAxisSeries {
public:
    // The chart is not owned; it outlives this (it is its base).
    explicit TSeriesOnAxes(TSeriesChart& chart) : FChart(chart) {}

    TAxisLabelStyle AutoLabelStyle(const TChartAxis& axis) const override;
    TAxisLabelStyle DepthAutoLabelStyle() const override;
    bool HasShortSeries(const TChartAxis& axis, int n) const override;
    bool ShowsDateTime(const TChartAxis& axis) const override;
    std::vector<TChartAxis::TSeriesLabel> SeriesLabelTexts(TChartAxis& axis, TAxisLabelStyle style) override;
    int WidestMarkLabel(const TChartAxis& axis) override;

private:
    TSeriesChart& FChart;  // owner
};

}  // namespace cb::chart
