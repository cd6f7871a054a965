#pragma once
// What the series tests read back: a value list's values, and the series
// events a chart broadcasts.
#include "chart/panel/PlotEvents.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/SeriesChart.h"

#include <vector>

namespace charttest {

inline std::vector<double> Values(const cb::chart::TChartValueList& l) {
    return std::vector<double>(l.Data(), l.Data() + l.ValueCount());
}

// Records the series events a chart broadcasts.
struct SeriesEvents : cb::chart::TPlotEventListener {
    std::vector<int> codes;
    void HandleEvent(cb::chart::TPlotEvent& e) override {
        if (auto* s = dynamic_cast<cb::chart::TPlotSeriesEvent*>(&e)) codes.push_back(s->Code);
    }
};

}  // namespace charttest
