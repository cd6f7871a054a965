/*
 * Holds at most one page, the no-cube page or the grid view, each created anew, themed, docked and
 * owned through a unique_ptr. Each Show call frees the current page first, so switching always
 * destroys the previous page. FState records which page was shown last. The grid setters do
 * nothing while no grid view exists.
 */
#include "app/ui/main/HomeContainer.h"

#include "app/core/query/DisplayManager.h"
#include "app/ui/main/MainNoCubeOpen.h"
#include "app/ui/views/GridDisplay.h"

#include <QCloseEvent>

namespace cb::app {

TfrmHomeContainer::TfrmHomeContainer(QWidget* parent, TDisplayManager* displayManager, TAppContext context)
    : TContentForm(parent), FDisplayManager(displayManager), FContext(context) {
    setObjectName("frmHomeContainer");
}

TfrmHomeContainer::~TfrmHomeContainer() {
    FreeContent();
}

void TfrmHomeContainer::ShowNoCubePage() {
    FreeContent();
    FNoCubePage = std::make_unique<TfrmMainNoCubeOpen>(this);
    FNoCubePage->ApplyTheme(Theme());
    // Copied when the page is made, so setting OnOpenCube later does not reach a page already
    // shown.
    FNoCubePage->OnOpenCube = OnOpenCube;
    FNoCubePage->ShowDocked();
    show();
    FState = hcsNoCubePage;
}

void TfrmHomeContainer::ShowGridView() {
    FreeContent();
    FGridView = std::make_unique<TfrmGridDisplay>(this, FDisplayManager, FContext);
    FGridView->ApplyTheme(Theme());
    FGridView->ShowDocked();
    show();
    FState = hcsGridView;
}

void TfrmHomeContainer::FreeContent() {
    FNoCubePage.reset();
    FGridView.reset();
}

cb::grid::TExtStringGrid* TfrmHomeContainer::GetGrid() const {
    return FGridView ? FGridView->gridDisplay : nullptr;
}

void TfrmHomeContainer::SetCubeName(const std::string& text) {
    if (FGridView) FGridView->SetCubeName(text);
}

void TfrmHomeContainer::SetLastProcessed(const std::string& text) {
    if (FGridView) FGridView->SetLastProcessed(text);
}

void TfrmHomeContainer::ClearContent() {
    // Content is freed only for a known page state; the state ends as hcsNothing in every case.
    if (FState == hcsNoCubePage || FState == hcsGridView) FreeContent();
    FState = hcsNothing;
}

void TfrmHomeContainer::closeEvent(QCloseEvent* event) {
    // Ends with OK: the dialog's own close would reject.
    ClearContent();
    // The result is set before the close is accepted, so whoever reads the result sees it as
    // accepted.
    setResult(QDialog::Accepted);
    event->accept();
}

}  // namespace cb::app
