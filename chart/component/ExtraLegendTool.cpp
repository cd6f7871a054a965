#include "chart/component/ExtraLegendTool.h"

#include "chart/core/PlotTexts.h"
#include "chart/tools/CustomAxisPanel.h"

namespace cb::chart {

TExtraLegendTool::~TExtraLegendTool() {
    FLegend.reset();
}

std::string TExtraLegendTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolExtraLegend);
}

std::unique_ptr<TChartLegend> TExtraLegendTool::makeLegend(TCustomAxisPanel* chart) const {
    auto legend = std::make_unique<TChartLegend>(chart);
    legend->SetCustomPosition(true);
    legend->SetLegendStyle(lsValues);
    return legend;
}

TChartLegend& TExtraLegendTool::Legend() {
    if (!FLegend) FLegend = makeLegend(ParentChart());
    return *FLegend;
}

void TExtraLegendTool::SetParentChart(TCustomAxisPanel* chart) {
    TPlotCustomToolSeries::SetParentChart(chart);
    if (!FLegend) return;
    if (chart)
        // owner: the tool's chart frees the tool (and its legend) or gives it another chart first
        FLegend->DividingLines().OnChange = [chart](cb::gfx::TGraphicsObject&) { chart->SettingChanged(); };
    else
        FLegend->DividingLines().OnChange = nullptr;
    FLegend->SetParentPanel(chart);
}

void TExtraLegendTool::SetSeries(TChartSeries* series) {
    TPlotCustomToolSeries::SetSeries(series);
    InvalidateChart();
}

void TExtraLegendTool::HandleChartStage(TChartStage code) {
    if (code != csEndOfPaint || !ParentChart() || !Series()) return;
    Legend();
    // The legend's handlers may free this tool: the legend then ends its
    // paint, and goes with it.
    const std::shared_ptr<TChartLegend> legend = FLegend;
    legend->SetLegendSeries(Series());
    if (legend->Visible()) legend->Paint();
}

}  // namespace cb::chart
