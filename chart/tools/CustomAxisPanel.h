#pragma once
// The axis panel: the chart with its axes, series and tools, as the tools
// and everything above them see it. TAxisPanel (chart/component) owns the
// axes, series and tools and runs the paint pipeline.
#include "chart/series/SeriesChart.h"
#include "platform/rtl/Event.h"

#include <functional>

namespace cb::chart {

class TChartTools;
class TCustomAxisPanel;

// The owner's handler; companions hook it (Connect), a picture taken aside mutes it.
using TPlotNotifyEvent = cb::rtl::TEvent<TCustomAxisPanel*>;

class TCustomAxisPanel : public TSeriesChart {
public:
    explicit TCustomAxisPanel(QWidget* parent = nullptr);
    ~TCustomAxisPanel() override;

    virtual TChartTools& Tools() = 0;

    TPlotNotifyEvent OnAfterDraw, OnBeforeDrawAxes, OnBeforeDrawChart, OnBeforeDrawSeries, OnPageChange;
    virtual void FireAfterDraw();
    virtual void FireBeforeDrawAxes();
    virtual void FireBeforeDrawChart();
    virtual void FireBeforeDrawSeries();

    virtual void Assign(const TCustomAxisPanel& source);

    // The mouse at (x, y): every active series, from the last to the first,
    // updates its hover state; True when any of them is under the mouse.
    bool UpdateSeriesHover(int x, int y);
};

// The chart an axis or a series is in, with its tools (none: in no chart).
TCustomAxisPanel* ChartOf(const TChartAxis& axis);
TCustomAxisPanel* ChartOf(const TCustomChartSeries& series);

}  // namespace cb::chart
