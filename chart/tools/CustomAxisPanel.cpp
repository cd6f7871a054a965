#include "chart/tools/CustomAxisPanel.h"

#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "platform/rtl/ObjectRef.h"

#include <vector>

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

bool TCustomAxisPanel::UpdateSeriesHover(int x, int y) {
    // Held by reference: an enter or leave handler may free any series.
    const std::vector<TChartSeries*> items = SeriesList().Items();
    const std::vector<cb::rtl::TObjectRef<TChartSeries>> series(items.rbegin(), items.rend());
    bool any = false;
    for (TChartSeries* s : series)
        if (s && s->Active()) any = s->UpdateMouseHover(x, y) || any;
    return any;
}

TCustomAxisPanel* ChartOf(const TChartAxis& axis) {
    return dynamic_cast<TCustomAxisPanel*>(axis.ParentChart());
}

TCustomAxisPanel* ChartOf(const TCustomChartSeries& series) {
    return dynamic_cast<TCustomAxisPanel*>(series.ParentChart());
}

}  // namespace cb::chart
