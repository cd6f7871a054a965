/*
 * Chart panel base used by the tools. It fires optional draw callbacks, copies another panel
 * through AssignPanel, and updates mouse hover across its series. ChartOf finds the panel behind
 * an axis or a series.
 */
#include "chart/tools/CustomAxisPanel.h"

#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ObjectRef.h"

#include <algorithm>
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
    // An enter or leave handler may free any series.
    std::vector<TChartSeries*> items = SeriesList().Items();
    // Series are asked from the last one to the first.
    std::reverse(items.begin(), items.end());
    bool any = false;
    for (TChartSeries* s : cb::rtl::LiveItems(items))
        if (s->Active()) any = s->UpdateMouseHover(x, y) || any;
    return any;
}

TCustomAxisPanel* ChartOf(const TChartAxis& axis) {
    // Returns null when the axis' parent chart is not a TCustomAxisPanel.
    return dynamic_cast<TCustomAxisPanel*>(axis.ParentChart());
}

TCustomAxisPanel* ChartOf(const TCustomChartSeries& series) {
    return dynamic_cast<TCustomAxisPanel*>(series.ParentChart());
}

}  // namespace cb::chart
