#pragma once
// The chart as its series see it: the axis chart with its series list, the
// series' events and the stages that draw or refill a series.
#include "chart/axis/AxisChart.h"
#include "chart/series/ChartSeriesList.h"

#include <functional>
#include <memory>
#include <string>

namespace cb::chart {

class TChartSeries;

enum TPlotSeriesEventCode : int {
    seAdd = 0,
    seRemove = 1,
    seChangeTitle = 2,
    seChangeColor = 3,
    seSwap = 4,
    seChangeActive = 5,
    seDataChanged = 6
};

// A series of the chart changed (Series is none for seSwap).
class TPlotSeriesEvent : public TPlotEvent {
public:
    TChartSeries* Series = nullptr;  // local
    TPlotSeriesEventCode Code = seAdd;
};

using TAxisOnGetLabel =
    std::function<void(TChartAxis* sender, TChartSeries* series, int valueIndex, std::string& labelText)>;

class TSeriesChart : public TAxisChart {
public:
    using TAxisChart::TAxisChart;

    virtual TChartSeriesList& SeriesList() = 0;
    TAxisOnGetLabel OnGetAxisLabel;
    // The handler reads and writes the points the series hold, whatever
    // text asks (an axis label, a mark's or legend item's X text).
    void FireGetAxisLabel(TChartAxis& axis, int valueIndex, std::string& text) final;

    // --- series ---
    virtual TChartSeries* SeriesAt(int index) const = 0;
    // The chart owns its series and frees them when it goes; a series freed
    // first leaves it, and one that leaves for another chart changes owner.
    virtual TChartSeries* AdoptSeries(TChartSeries* series) = 0;
    virtual TChartSeries* AdoptSeries(std::unique_ptr<TChartSeries> series) = 0;
    template <class T>
    T* CreateSeries() {
        auto series = std::make_unique<T>();
        T* s = series.get();
        AdoptSeries(std::move(series));
        return s;
    }
    virtual void InsertSeries(TChartSeries* series) = 0;
    virtual void RemoveSeries(TChartSeries* series) = 0;
    // Frees every series for which match answers True (every series for an
    // empty match); the others keep their order.
    virtual void FreeSeriesOfClass(const std::function<bool(const TChartSeries*)>& match = {}) = 0;
    template <class T>
    void FreeSeriesOfType() {
        FreeSeriesOfClass([](const TChartSeries* s) { return dynamic_cast<const T*>(s) != nullptr; });
    }
    virtual void ExchangeSeriesAt(int i, int j) = 0;
    virtual void SwapSeries(TChartSeries* a, TChartSeries* b) = 0;
    virtual void BroadcastSeriesEvent(TChartSeries* series, TPlotSeriesEventCode code) = 0;
    virtual TChartSeries* LegendSeriesAt(int n, bool activeOnly) const = 0;

    // --- colours ---
    virtual TColor FirstFreeColor(bool checkBackgrounds, const TChartSeries* except) = 0;
    // True when no series but except uses the colour (and, when asked, it
    // differs from the panel colour).
    virtual bool IsColorFree(TColor color, bool checkBackgrounds, const TChartSeries* except) = 0;

    // --- axes ---
    virtual TChartSeries* FirstSeriesOnAxis(const TChartAxis* axis) const = 0;
    virtual TChartSeries* LargestSeriesOnAxis(const TChartAxis* axis) const = 0;
    virtual std::string MarkTextOfPoint(TChartSeries* series, int index) = 0;

    // --- pipeline stages ---
    virtual void RefillSeries(TChartSeries* series) = 0;
    virtual std::string LegendTextOfPoint(TChartSeries* series, int index) {
        (void)series;
        (void)index;
        return {};
    }
    // Draws a series alone, or with the series that share its depth row.
    virtual void DrawOneSeries(TChartSeries* series) = 0;
    virtual void DrawSeriesMarks(TChartSeries* series) = 0;

    // Tools that work on series from work on series to.
    virtual void RetargetSeriesTools(const TChartSeries* from, TChartSeries* to) = 0;
};

}  // namespace cb::chart
