#include "app/ui/views/GridDisplay.h"

#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/query/MDXDisplayManager.h"
#include "app/core/theme/GridViewImages.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/views/CurrentViewTextDisplay.h"
#include "app/ui/widgets/ClickLabel.h"
#include "app/ui/widgets/HelpTopics.h"
#include "app/ui/widgets/SectionHeader.h"
#include "extras/KitItemsPanel.h"
#include "grid/ExtStringGrid.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/rtl/ScopeGuard.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace cb::app {

namespace {

constexpr int kHeaderHeight = 26;
// The rows' height at no zoom; each zoom step adds a pixel, as to the font's points.
constexpr int kRowHeight = 21;
// The grid zooms this many steps either way.
constexpr int kZoomSteps = 10;
// Selection colour until the first layout sets the theme's (red 231, green 180, blue 0).
constexpr TColor kSelectionColor = 46311;

const char* const kRemoveMeasureText =
    "You cannot remove a Measure with this method. \r\rYou can select and unselect Measures from the Grid "
    "Menu. \r\rAlternatively you can double click Measures from the Grid View and select from the Members "
    "Popup Window.";
const char* const kLargeDimensionText =
    "Due to the number of members within this dimension it may take some time to display this dimension. Do you "
    "wish to continue?";

// A key that stands for something on an axis (not a data cell, not a cell
// without a role, not outside the table).
bool IsHeaderKey(const std::string& key) {
    return !key.empty() && key != kDataCellKey && key != kOutsideCellKey;
}

}  // namespace

TfrmGridDisplay::TfrmGridDisplay(QWidget* parent, TDisplayManager* displayManager, TAppContext context)
    : TContentForm(parent), FDisplayManager(displayManager), FContext(context) {
    setObjectName("frmGridDisplay");
    setFont(QFont("Tahoma", 8));
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panDataDisplay = new QWidget(this);
    panDataDisplay->setObjectName("panDataDisplay");
    panDataDisplay->setFixedHeight(kHeaderHeight);
    panDataDisplay->setAutoFillBackground(true);
    imgHeader = MakeSectionHeader(panDataDisplay, TSectionIcon::GridView, "Grid View", kHelpTopicGridView);
    imgHeader->move(5, 5);
    // The help opens through the view's own handler.
    imgHeader->OnClick = [this] { imgHeaderClick(); };
    lblCubeName = cb::os::PlainLabel(new QLabel("Cube Name", panDataDisplay));
    lblCubeName->setToolTip("Current cube name");
    lblCubeName->move(std::max(168, imgHeader->x() + imgHeader->width() + 7), 8);
    lblCubeName->adjustSize();
    lblLastProcessed = cb::os::PlainLabel(new QLabel("Last Processed:", panDataDisplay));
    lblLastProcessed->setToolTip("Last time the cube was processed");
    lblLastProcessed->move(lblCubeName->x() + 80, 8);
    lblLastProcessed->adjustSize();
    layout->addWidget(panDataDisplay);

    gridDisplay = new cb::grid::TExtStringGrid(this);
    gridDisplay->setObjectName("gridDisplay");
    gridDisplay->SetBorderStyle(cb::grid::bsNone);
    gridDisplay->SetColCount(1);
    gridDisplay->SetRowCount(1);
    gridDisplay->SetFixedRows(0);
    gridDisplay->SetFixedCols(0);
    gridDisplay->SetDefaultRowHeight(kRowHeight);
    gridDisplay->SetGridLineColor(gfx::clGray);
    gridDisplay->SetGridLineWidth(1);
    gridDisplay->SetOptions(cb::grid::goFixedVertLine | cb::grid::goFixedHorzLine | cb::grid::goVertLine |
                            cb::grid::goHorzLine | cb::grid::goDrawFocusSelected);
    gridDisplay->SetActiveCellColor(gfx::clGray);
    gridDisplay->ActiveCellFont().SetName("MS Sans Serif");
    gridDisplay->ActiveCellFont().SetStyle(gfx::fsBold);
    gridDisplay->EnableHTML = true;
    gridDisplay->EnableWheel = true;
    gridDisplay->SetScrollType(cb::grid::ssFlat);
    gridDisplay->SetScrollWidth(16);
    // The layout sets the theme's selection colour; the text stays black on it.
    gridDisplay->SetSelectionColor(kSelectionColor);
    gridDisplay->SetSelectionTextColor(gfx::clBlack);
    gridDisplay->FloatFormat = "%.2f";
    gridDisplay->GridImages = &GridViewImages();  // ilGrid
    // Only the application's own drags are taken: a file or text dropped on
    // the pivot grid would overwrite its cells.
    gridDisplay->DragDropSettings.OleDropTarget = false;
    gridDisplay->AcceptedDragTypes = {cb::extras::ItemsPanelMimeType()};
    gridDisplay->setAcceptDrops(true);
    gridDisplay->installEventFilter(this);
    layout->addWidget(gridDisplay, 1);

    gridDisplay->OnDragOver = [this](QObject*, const QMimeData* data, int, int, bool& accept) {
        accept = FormDragOver(data);
    };
    gridDisplay->OnDragDrop = [this](QObject*, const QMimeData* data, int, int y) { FormDragDrop(data, y); };
    gridDisplay->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton) FAwaitingRelease = true;
        gridDisplayMouseDown(button);
    };
    gridDisplay->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton) FAwaitingRelease = false;
        // A press that never became a drag leaves no item behind.
        if (button == Qt::LeftButton && !gridDisplay->Dragging()) FreeHeaderItem();
    };
    gridDisplay->OnStartDrag = [this](QObject*, std::unique_ptr<QMimeData>& data) {
        if (!FHeaderItem || !FDisplayManager || FDisplayManager->GetDragSource() != FHeaderItem.get()) return;
        data = std::make_unique<QMimeData>();
        data->setData(kGridHeaderMimeType, QByteArray::fromStdString(FHeaderItem->UniqueName));
    };
    gridDisplay->OnEndDrag = [this](QObject*, Qt::DropAction) { FreeHeaderItem(); };
    gridDisplay->OnMouseWheel = [this](QObject*, Qt::KeyboardModifiers keys, int delta, int, int, bool& handled) {
        if (!(keys & Qt::ControlModifier) || !gridDisplay->IntelliZoom) return;
        handled = true;
        gridDisplayZoom(delta);
    };
    gridDisplay->OnClickCell = [this](QObject*, int row, int col) { gridDisplayClickCell(row, col); };
    gridDisplay->OnDblClickCell = [this](QObject*, int row, int col) { gridDisplayDblClickCell(row, col); };
    gridDisplay->OnRightClickCell = [this](QObject*, int row, int col) { gridDisplayRightClickCell(row, col); };
    gridDisplay->OnColChanging = [this](QObject*, int, int newCol, bool&) {
        if (FDisplayManager) FDisplayManager->SelectChartColumn(newCol);
    };
    gridDisplay->OnRowChanging = [this](QObject*, int, int newRow, bool&) {
        if (FDisplayManager) FDisplayManager->SelectChartRow(newRow);
    };

    pmGrid = new QMenu(this);
    pmGrid->setObjectName("pmGrid");
    pmiRemoveFromDisplay = pmGrid->addAction("Remove From Display", this, [this] { pmiRemoveFromDisplayClick(); });
    pmiRowSelect = pmGrid->addAction("Highlight Entire Row", this, [this] { pmiRowSelectClick(); });
    pmiRowSelect->setCheckable(true);
    pmiSelectEntireColumn =
        pmGrid->addAction("Highlight Entire Column", this, [this] { pmiSelectEntireColumnClick(); });
    pmiSelectEntireColumn->setCheckable(true);
    pmiDescribecurrentdisplay =
        pmGrid->addAction("&Describe current display", this, [this] { pmiDescribecurrentdisplayClick(); });
    gridDisplay->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridDisplay, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmGridPopup();
        pmGrid->exec(gridDisplay->mapToGlobal(at));
    });
}

TfrmGridDisplay::~TfrmGridDisplay() {
    FreeHeaderItem();
}

void TfrmGridDisplay::SetCubeName(const std::string& text) {
    lblCubeName->setText(QString::fromStdString(text));
    lblCubeName->adjustSize();
    lblLastProcessed->move(lblCubeName->x() + lblCubeName->width() + 7, lblLastProcessed->y());
}

void TfrmGridDisplay::SetLastProcessed(const std::string& text) {
    lblLastProcessed->setText(QString::fromStdString("Last Processed: " + text));
    lblLastProcessed->adjustSize();
    FLastProcessed = text;
}

void TfrmGridDisplay::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    if (!theme) return;
    gridDisplay->SetColor(theme->GridBackgroundColor);
    QPalette p = panDataDisplay->palette();
    p.setColor(QPalette::Window, gfx::ToQColor(theme->GridBackgroundColor));
    p.setColor(QPalette::WindowText, gfx::ToQColor(theme->TextColor));
    panDataDisplay->setPalette(p);
}

// ---- the current cell's look -------------------------------------------------

namespace {

// The selection's colour while the grid has no focus: the theme's colour as
// a grey of its brightness, a little darker, as lists grey a selection that
// has no focus.
TColor UnfocusedSelectionColor(TColor focused) {
    const QColor c = gfx::ToQColor(focused);
    const int grey = std::max(0, qGray(c.rgb()) - 40);
    return gfx::RGB(grey, grey, grey);
}

}  // namespace

void TfrmGridDisplay::ShowFocusInSelection() {
    // Every layout gives the grid the theme's colour again.
    const TColor shown = gridDisplay->SelectionColor();
    if (shown != FUnfocusedSelection) {
        FFocusedSelection = shown;
        FUnfocusedSelection = UnfocusedSelectionColor(shown);
    }
    const TColor wanted = gridDisplay->hasFocus() ? FFocusedSelection : FUnfocusedSelection;
    if (wanted != shown) gridDisplay->SetSelectionColor(wanted);
}

bool TfrmGridDisplay::eventFilter(QObject* watched, QEvent* event) {
    // The grid repaints when it gains or loses the focus and after a layout.
    if (watched == gridDisplay && event->type() == QEvent::Paint) ShowFocusInSelection();
    return TContentForm::eventFilter(watched, event);
}

// ---- drops ------------------------------------------------------------------

bool TfrmGridDisplay::FormDragOver(const QMimeData* data) const {
    if (!data || !FDisplayManager || !FDisplayManager->IsCubeOpen()) return false;
    cb::extras::TKitItemsPanelDragData drag;
    if (!cb::extras::DecodeItemsPanelDrag(data, drag) || drag.SourceName != "ipDimensions") return false;
    const TDimensionObject* source = FDisplayManager->GetDragSource();
    return source && (source->Kind == dokDimension || source->Kind == dokLevel);
}

int TfrmGridDisplay::DropAxis(int y) const {
    return y < gridDisplay->y() ? axColumns : axRows;
}

void TfrmGridDisplay::FormDragDrop(const QMimeData* data, int y) {
    if (!FormDragOver(data)) return;
    const TDimensionObject* source = FDisplayManager->GetDragSource();
    FDisplayManager->AddToAxisWithUnion(AxisSetOf(*source), DropAxis(y), true);
}

void TfrmGridDisplay::dragEnterEvent(QDragEnterEvent* event) {
    if (FormDragOver(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmGridDisplay::dragMoveEvent(QDragMoveEvent* event) {
    if (FormDragOver(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmGridDisplay::dropEvent(QDropEvent* event) {
    if (!FormDragOver(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    FormDragDrop(event->mimeData(), int(event->position().y()));
}

// ---- the grid's events ------------------------------------------------------

std::string TfrmGridDisplay::CurrentKey() const {
    if (!FDisplayManager) return kOutsideCellKey;
    return FDisplayManager->GetCellKey(gridDisplay->Col(), gridDisplay->Row());
}

void TfrmGridDisplay::gridDisplayZoom(int wheelDelta) {
    // Whole notches of 120, as the grid counts them, one zoom step each (not
    // the lines a notch scrolls); then the rows and the columns grow with the
    // text, as they do at every later layout.
    // What is left over stays within a notch, so any delta adds to it in 64
    // bits; a turn past the last step stops there.
    const long long total = static_cast<long long>(FZoomRemainder) + wheelDelta;
    const long long notches = total / 120;
    FZoomRemainder = static_cast<int>(total - notches * 120);
    const int step = gridDisplay->ZoomStep();
    const int target = static_cast<int>(std::clamp<long long>(step - notches, -kZoomSteps, kZoomSteps));
    // Past the last step nothing is kept: one notch back steps back.
    if (target != step - notches) FZoomRemainder = 0;
    if (target == step) return;
    gridDisplay->Zoom(target - step);
    gridDisplay->SetDefaultRowHeight(kRowHeight + gridDisplay->ZoomStep());
    if (FDisplayManager) FDisplayManager->FitGridToZoom();
}

void TfrmGridDisplay::FreeHeaderItem() {
    FHeaderItem.reset();
}

void TfrmGridDisplay::gridDisplayMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton || !FDisplayManager || !FDisplayManager->IsCubeOpen()) return;
    if (gridDisplay->Col() < 0 || gridDisplay->Row() < 0) return;
    const std::string key = CurrentKey();
    if (!IsHeaderKey(key)) return;
    FreeHeaderItem();
    FHeaderItem = std::make_unique<TDimensionObject>();
    FHeaderItem->Kind = dokGridHeader;
    FHeaderItem->UniqueName = key;
    FDisplayManager->SetDragSource(FHeaderItem.get());
    // Starts once the mouse moves with the button held.
    gridDisplay->BeginDrag(false);
}

bool TfrmGridDisplay::RowHighlighting() const {
    return gridDisplay->Options() & cb::grid::goRowSelect;
}

void TfrmGridDisplay::SetRowHighlighting(bool on) {
    const auto options = gridDisplay->Options();
    gridDisplay->SetOptions(on ? options | cb::grid::goRowSelect : options & ~cb::grid::goRowSelect);
    // The current row is marked, which the grid paints across while its
    // rows are selected whole.
    gridDisplay->ClearRowSelection();
    if (on && gridDisplay->Row() >= 0) gridDisplay->SetRowSelected(gridDisplay->Row(), true);
}

bool TfrmGridDisplay::InGrid(int col, int row) const {
    return col >= 0 && row >= 0 && col < gridDisplay->ColCount() && row < gridDisplay->RowCount();
}

void TfrmGridDisplay::gridDisplayClickCell(int row, int col) {
    // A click outside the cells switches the highlighting off all the same.
    const bool inside = InGrid(col, row);
    if (RowHighlighting()) {
        SetRowHighlighting(false);
        pmiRowSelect->setChecked(false);
        if (inside) {
            for (int c = 0; c < gridDisplay->ColCount(); ++c)
                if (c != col) gridDisplay->SetCellSelected(c, row, false);
            gridDisplay->FocusCell(col, row, true);
        }
    }
    if (gridDisplay->GetSelectedColumnCount() > 0) {
        for (int c = 0; c < gridDisplay->ColCount(); ++c) gridDisplay->SetColumnSelected(c, false);
        if (inside) gridDisplay->FocusCell(col, row, true);
    }
    pmiSelectEntireColumn->setChecked(false);
}

void TfrmGridDisplay::gridDisplayDblClickCell(int row, int col) {
    if (!FDisplayManager || !FDisplayManager->IsCubeOpen()) return;
    if ((col == 0 && row == 0) || col < 0 || row < 0) return;
    const std::string key = FDisplayManager->GetCellKey(col, row);
    if (!IsHeaderKey(key)) return;
    // A press of the double click may have prepared a drag of the header.
    FreeHeaderItem();
    if (TDisplayManager::IsDimensionKey(key)) {
        gridDisplay->FocusCell(col, row, true);
        SelectMembers();
    } else {
        // The member double-clicked stays the current cell, where the rows or
        // columns its drill brings leave it.
        const TMemberPlace place = PlaceOf(col, row);
        // A handler of the drill may free this view (its cube closes and the
        // pane goes): nothing of it is touched after that.
        const QPointer<TfrmGridDisplay> alive(this);
        FDisplayManager->ToggleDrillDown(key);
        if (!alive) return;
        // A handler of the drill may have freed the manager: nothing to find then.
        if (FDisplayManager) FocusPlace(place);
        GiveLostRelease();
    }
}

void TfrmGridDisplay::GiveLostRelease() {
    // The button came up while the view was refreshed and the grid was
    // disabled, so the grid never got the release: it would go on selecting
    // the cells the mouse moves over. It gets it now, on its current cell.
    if (!FAwaitingRelease || (QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    const auto cell = gridDisplay->CellRect(gridDisplay->Col(), gridDisplay->Row());
    const QPointF at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QMouseEvent release(QEvent::MouseButtonRelease, at, gridDisplay->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(gridDisplay, &release);
    FAwaitingRelease = false;
}

TfrmGridDisplay::TMemberPlace TfrmGridDisplay::PlaceOf(int col, int row) const {
    // A row member's row ends in data cells; a column member's column does.
    TMemberPlace place;
    place.InRow = FDisplayManager->GetCellKey(gridDisplay->ColCount() - 1, row) == kDataCellKey;
    if (place.InRow)
        for (int c = 0; c <= col; ++c) place.Path.push_back(FDisplayManager->GetCellKey(c, row));
    else
        for (int r = 0; r <= row; ++r) place.Path.push_back(FDisplayManager->GetCellKey(col, r));
    return place;
}

void TfrmGridDisplay::FocusPlace(const TMemberPlace& place) {
    if (place.Path.empty()) return;
    const int n = static_cast<int>(place.Path.size());
    const auto matches = [&](int col, int row) {
        for (int i = 0; i < n; ++i)
            if (FDisplayManager->GetCellKey(place.InRow ? i : col, place.InRow ? row : i) != place.Path[size_t(i)])
                return false;
        return true;
    };
    const auto found = [&]() -> std::pair<int, int> {
        if (place.InRow) {
            for (int r = 0; r < gridDisplay->RowCount(); ++r)
                if (matches(n - 1, r)) return {n - 1, r};
        } else {
            for (int c = 0; c < gridDisplay->ColCount(); ++c)
                if (matches(c, n - 1)) return {c, n - 1};
        }
        // Laid out otherwise: the member's first cell.
        for (int r = 0; r < gridDisplay->RowCount(); ++r)
            for (int c = 0; c < gridDisplay->ColCount(); ++c)
                if (FDisplayManager->GetCellKey(c, r) == place.Path.back()) return {c, r};
        return {-1, -1};
    }();
    if (found.first >= 0) gridDisplay->FocusCell(found.first, found.second, true);
}

void TfrmGridDisplay::gridDisplayRightClickCell(int row, int col) {
    if (!InGrid(col, row) || !FDisplayManager) {
        pmiRemoveFromDisplay->setVisible(false);
        return;
    }
    gridDisplay->FocusCell(col, row, true);
    pmiRemoveFromDisplay->setVisible(IsHeaderKey(FDisplayManager->GetCellKey(col, row)));
    if (FDisplayManager->GetChartEnabled()) {
        FDisplayManager->SelectChartColumn(col);
        FDisplayManager->SelectChartRow(row);
    }
}

void TfrmGridDisplay::pmGridPopup() {
    pmiRemoveFromDisplay->setVisible(!RowHighlighting() && IsHeaderKey(CurrentKey()) &&
                                     !pmiSelectEntireColumn->isChecked());
}

void TfrmGridDisplay::pmiRemoveFromDisplayClick() {
    if (!FDisplayManager) return;
    const std::string key = CurrentKey();
    if (!IsHeaderKey(key)) return;
    if (TDisplayManager::ExtractFirstBracketedName(key) == "Measures") {
        FContext.ShowInformation(kRemoveMeasureText);
        return;
    }
    FDisplayManager->RemoveFromAxes(key, true);
}

void TfrmGridDisplay::pmiRowSelectClick() {
    if (!RowHighlighting()) {
        SetRowHighlighting(true);
        pmiRowSelect->setChecked(true);
        pmiSelectEntireColumn->setChecked(false);
    } else {
        SetRowHighlighting(false);
        pmiRowSelect->setChecked(false);
    }
}

void TfrmGridDisplay::pmiSelectEntireColumnClick() {
    SetRowHighlighting(false);
    pmiRowSelect->setChecked(false);
    gridDisplay->SelectColumnRange(gridDisplay->Col(), 1);
    pmiSelectEntireColumn->setChecked(true);
    gridDisplay->update();
}

void TfrmGridDisplay::pmiDescribecurrentdisplayClick() {
    if (!FDisplayManager) return;
    cb::os::TModalDialog<TfrmCurrentViewTextDisplay> summary(window());
    summary->ApplyTheme(Theme());
    summary->SetText(FDisplayManager->GetCurrentViewText());
    summary.Run(this);
}

void TfrmGridDisplay::imgHeaderClick() {
    ShowHelpTopic(kHelpTopicGridView);
}

void TfrmGridDisplay::SelectMembers() {
    if (!FDisplayManager || !FDisplayManager->IsCubeOpen()) return;
    const std::string key = CurrentKey();
    if (!TDisplayManager::IsDimensionKey(key)) return;
    // The view may go while the question or the window is up (the cube
    // closes, the window closes): nothing of it is touched after that.
    const QPointer<TfrmGridDisplay> alive(this);
    // A large dimension is asked about before its members are read, from
    // what is known of its levels (their counts, their parents' children);
    // one whose levels say too little, once read.
    bool asked = false;
    const auto confirmLarge = [&](long long members) {
        if (asked || members <= kLargeDimensionMembers) return true;
        asked = true;
        return FContext.ConfirmYesNo(kLargeDimensionText) && alive;
    };
    std::unique_ptr<TDimension> dimension;
    int axis = axNone;
    // Reading a server's members waits in a loop of its own, where the view
    // may go as well.
    const TAppContext context = FContext;
    try {
        const long long known = FDisplayManager->CountDimensionMembers(key, kLargeDimensionMembers);
        if (!alive || !confirmLarge(known)) return;
        if (!FDisplayManager || !FDisplayManager->IsCubeOpen()) return;  // closed while asked
        context.SetBusy(true);
        const auto idle = cb::rtl::OnScopeExit([context] { context.SetBusy(false); });
        dimension = FDisplayManager->BuildDimension(key);
        if (!alive || !FDisplayManager) return;
        axis = FDisplayManager->GetAxisOfDimension(TDisplayManager::ExtractFirstBracketedName(key));
    } catch (const cb::olap::xmla::ERequestCancelled& e) {
        // The user stopped reading a server's members: no window.
        context.ShowInformation(ServerStopText(e));
        return;
    } catch (const std::exception& e) {
        // A server's answer refused (or a failed read): said, and no window.
        context.ShowError("Unable to read the members of the dimension " + key + " with error: " + e.what());
        return;
    }
    if (!alive || (dimension && !confirmLarge(dimension->GetMemberCount()))) return;
    cb::os::TModalDialog<TfrmSelectMembersForDisplay> window(FContext, this->window());
    window->ApplyTheme(Theme());
    window->SetDimensionKey(key);
    window->SetDimension(dimension.get());
    // The members' flags as they were, to see what the window changed.
    TDimension before;
    if (dimension) before.Assign(*dimension);
    if (!window.Exec(this) || !dimension || !alive) return;
    // The cube may have closed while the window was up.
    if (!FDisplayManager || !FDisplayManager->IsCubeOpen()) return;

    // The change runs on the manager, held here: a handler of any step may
    // free this view, or the manager, and the change ends there.
    const cb::rtl::TObjectRef<TDisplayManager> manager(FDisplayManager.Get());
    context.SetBusy(true);
    const auto idle = cb::rtl::OnScopeExit([context] { context.SetBusy(false); });
    // One change: a query that fails leaves the view and its history as they were.
    const TDisplayManager::TGesture gesture(*manager);
    manager->SaveUndoState();
    if (!manager) return;
    if (dimension->IsMeasures) {
        for (int i = 0; i < dimension->GetMemberCount(); ++i) {
            const TDimensionMember* now = dimension->GetMember(i);
            const TDimensionMember* was = before.GetMember(i);
            if (now->Selected == was->Selected) continue;
            if (was->Selected)
                manager->RemoveMeasure(now->UniqueName, false);
            else
                manager->AddToAxis(now->UniqueName, axis, false);
            if (!manager) return;
        }
        if (manager->OnMeasuresChanged) manager->OnMeasuresChanged();
        if (!manager) return;
        if (manager->OnCubeReset) manager->OnCubeReset();
        if (!manager) return;
    } else {
        manager->RemoveFromAxes(key, false);
        if (!manager) return;
        TTextList selected;
        for (int i = 1; i < dimension->GetMemberCount(); ++i)
            if (dimension->GetMember(i)->Selected) selected.push_back(dimension->GetMember(i)->UniqueName);
        manager->AppendToAxis(selected, axis);
        if (!manager) return;
    }
    manager->Refresh();
}

void TfrmGridDisplay::showEvent(QShowEvent* event) {
    TContentForm::showEvent(event);
    if (!FDisplayManager) return;
    // The chart is built again first: a build forgets the cell it charted,
    // and the current cell chosen before it would be lost.
    if (FDisplayManager->GetChartEnabled() && FDisplayManager->GetChartDataMode() != cdmAllCells) {
        const QPointer<TfrmGridDisplay> alive(this);
        FDisplayManager->RefreshChart();
        // A handler of the build (the chart closed) may free the view or the manager.
        if (!alive || !FDisplayManager) return;
    }
    FDisplayManager->SelectChartColumn(gridDisplay->Col());
    FDisplayManager->SelectChartRow(gridDisplay->Row());
}

}  // namespace cb::app
