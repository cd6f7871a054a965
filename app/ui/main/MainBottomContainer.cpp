/*
 * Owns at most one chart view. ShowChartView replaces it, and ClearContent, FreeChartView or the
 * destructor frees it. The display manager is passed into each new view, so SetDisplayManager
 * reaches only views made afterwards.
 */
#include "app/ui/main/MainBottomContainer.h"

#include "app/core/query/DisplayManager.h"
#include "app/ui/views/MainGraphDisplay.h"

#include <QCloseEvent>

namespace cb::app {

TfrmMainBottomContainer::TfrmMainBottomContainer(QWidget* parent, TDisplayManager* displayManager)
    : TContentForm(parent), FDisplayManager(displayManager) {
    setObjectName("frmMainBottomContainer");
}

TfrmMainBottomContainer::~TfrmMainBottomContainer() {
    FreeChartView();
}

void TfrmMainBottomContainer::SetDisplayManager(TDisplayManager* displayManager) {
    FDisplayManager = displayManager;
}

void TfrmMainBottomContainer::ShowChartView(const cb::olap::CubeDef* cubeDef) {
    // A null definition leaves any existing chart view in place.
    if (!cubeDef) return;
    FreeChartView();
    FChartView = std::make_unique<TfrmMainGraphDisplay>(this, FDisplayManager);
    FChartView->ApplyTheme(Theme());
    FChartView->ShowDocked();
    show();
}

void TfrmMainBottomContainer::ClearContent() {
    FreeChartView();
    // The pane stays visible after clearing, as an empty area.
    show();
}

void TfrmMainBottomContainer::FreeChartView() {
    FChartView.reset();
}

cb::chart::TChart* TfrmMainBottomContainer::GetChart() const {
    return FChartView ? FChartView->chartGraph() : nullptr;
}

void TfrmMainBottomContainer::closeEvent(QCloseEvent* event) {
    // Closing sets the result but leaves the chart view in place.
    setResult(QDialog::Accepted);
    event->accept();
}

}  // namespace cb::app
