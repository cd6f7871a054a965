#pragma once
// The clip series tool: clips the drawing of one series to its axes,
// hooked into the series' BeforeDrawValues and AfterDrawValues (beside the
// series' own handlers) until it gets another series or goes.
#include "chart/tools/PlotCustomTool.h"
#include "platform/rtl/Event.h"

namespace cb::chart {

class TClipSeriesTool : public TPlotCustomToolSeries {
public:
    void SetSeries(TChartSeries* series) override;
    std::string DescriptionText() const override;

private:
    bool FClipped = false;
    cb::rtl::TConnection FBefore, FAfter;
};

}  // namespace cb::chart
