#pragma once
// What an axis reads from the series on it. The axis folder owns the
// question, the series folder answers it (series/SeriesOnAxes.h) and the
// chart that owns both carries the answer: an axis finds it on its chart.
#include "chart/axis/ChartAxis.h"

#include <vector>

namespace cb::chart {

class IAxisSeries {
public:
    virtual ~IAxisSeries() = default;
    // Text when a series along the axis has point labels, value when any
    // active series is on it, none when no series is.
    virtual TAxisLabelStyle AutoLabelStyle(const TChartAxis& axis) const = 0;
    // Value when a series has its own depths or more than one, else text.
    virtual TAxisLabelStyle DepthAutoLabelStyle() const = 0;
    // An active series along the axis holds n points or fewer.
    virtual bool HasShortSeries(const TChartAxis& axis, int n) const = 0;
    // The first active series with a value list on the axis holds dates.
    virtual bool ShowsDateTime(const TChartAxis& axis) const = 0;
    // The point labels (or marks) of the series on the axis, by point index.
    virtual std::vector<TChartAxis::TSeriesLabel> SeriesLabelTexts(TChartAxis& axis, TAxisLabelStyle style) = 0;
    // The widest mark text of the points of the active series on the axis,
    // their marks shown or not (the axis shows the texts as its labels).
    virtual int WidestMarkLabel(const TChartAxis& axis) = 0;
};

}  // namespace cb::chart
