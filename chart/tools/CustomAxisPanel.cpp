#include "chart/tools/CustomAxisPanel.h"

#include "chart/series/ChartSeries.h"

namespace cb::chart {

TCustomAxisPanel::TCustomAxisPanel(QWidget* parent) : TSeriesChart(parent) {}

TCustomAxisPanel::~TCustomAxisPanel() = default;

void TCustomAxisPanel::FireAfterDraw() {
    if (OnAfterDraw) OnAfterDraw(this);
}

void TCustomAxisPanel::FireBeforeDrawAxes() {
    if (OnBeforeDrawAxes) OnBeforeDrawAxes(this);
}

void TCustomAxisPanel::FireBeforeDrawChart() {
    if (OnBeforeDrawChart) OnBeforeDrawChart(this);
}

void TCustomAxisPanel::FireBeforeDrawSeries() {
    if (OnBeforeDrawSeries) OnBeforeDrawSeries(this);
}

void TCustomAxisPanel::Assign(const TCustomAxisPanel& source) {
    AssignPanel(source);
}

TCustomAxisPanel* ChartOf(const TChartAxis& axis) {
    return dynamic_cast<TCustomAxisPanel*>(axis.ParentChart());
}

TCustomAxisPanel* ChartOf(const TCustomChartSeries& series) {
    return dynamic_cast<TCustomAxisPanel*>(series.ParentChart());
}

}  // namespace cb::chart
