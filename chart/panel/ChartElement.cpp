/*
 * Implements the chart element's setters and copying; the owned brush and pen report each change
 * through ElementChanged, which repaints the element's chart when it has one.
 */
#include "chart/panel/ChartElement.h"

#include "chart/core/PropertyRanges.h"
#include "chart/panel/ChartPanel.h"

namespace cb::chart {

TCustomChartElement::TCustomChartElement() {
    FBrush = std::make_unique<TChartBrush>([this] { ElementChanged(); });
    FPen = std::make_unique<TChartPen>([this] { ElementChanged(); });
}

TCustomChartElement::~TCustomChartElement() = default;

void TCustomChartElement::SetTag(long t) {
    FTag = kTagRange.Hold(t);
}

void TCustomChartElement::SetActive(bool on) {
    StoreBooleanAndRepaint(FActive, on);
}

void TCustomChartElement::InvalidateChart() {
    if (FParentChart) FParentChart->Invalidate();
}

void TCustomChartElement::Assign(const TCustomChartElement& source) {
    FActive = source.FActive;
    FBrush->Assign(*source.FBrush);
    // This goes through the virtual SetPen, so a derived element's own pen handling also runs when
    // copying.
    SetPen(*source.FPen);
    FTag = source.FTag;
}

}  // namespace cb::chart
