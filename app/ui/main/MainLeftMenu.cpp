/*
 * Builds the main window's left menu: a scrolling column with a check list of measures and a
 * dimension list between two bookcase edges, filled from a cube definition by BuildLists. Ticking
 * or unticking a measure adds or removes it through the display manager. SyncMeasureChecks copies
 * the manager's selection back into the ticks when the cube resets or the measures change, and
 * FSyncingMeasures keeps those ticks from being treated as the user's. Dimension entries reach an
 * axis by double click, the popup menu or a drag. The display manager's drag source carries the
 * entry between this list and the grid. Handlers that start queries hold a QPointer, because a
 * query may destroy the menu.
 */
#include "app/ui/main/MainLeftMenu.h"

#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/widgets/HelpTopics.h"
#include "app/ui/widgets/SectionHeader.h"
#include "extras/KitCheckListBox.h"
#include "extras/KitItemsPanel.h"
#include "grid/ExtStringGrid.h"
#include "platform/rtl/ErrorLog.h"
#include "platform/rtl/ScopeGuard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace cb::app {

using namespace cb::olap;

namespace {

// Row heights in pixels. The dimension list is its entry count times this tall, so 12 entries give
// 240.
constexpr int kDimensionItemHeight = 20;
// The measures pane is its count times this plus 5, so 4 measures give 57.
constexpr int kMeasureItemHeight = 13;
// Shown when a measure entry dragged from the grid is tested over the dimension list
// (CanAcceptGridDrag).
const char* const kMeasureRemoveText =
    "You cannot remove a Measure with this method. \r\rYou can select and unselect Measures from the Grid "
    "Menu. \r\rAlternatively you can double click Measures from the Grid View and select from the Members "
    "Popup Window.";

// The dimension list: reports the pointer's position with every gesture and
// knows where a drag comes from.
class TDimensionsPanel : public cb::extras::TKitItemsPanel {
public:
    // FMenu is the menu that builds the panel and is its ancestor through the scroll area, so it
    // outlives the panel.
    TDimensionsPanel(QWidget* parent, TfrmMainLeftMenu* menu) : TKitItemsPanel(parent), FMenu(menu) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The base class handles the press first; the menu then records the entry under the
        // pointer as the drag source.
        TKitItemsPanel::mousePressEvent(e);
        const QPoint p = e->position().toPoint();
        FMenu->DimensionsMouseDown(e->button(), p.x(), p.y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // The base press handler runs rather than the base double-click handler, so the list
        // treats a double click as another press. Buttons other than the left one stop here.
        TKitItemsPanel::mousePressEvent(e);
        if (e->button() != Qt::LeftButton) return;
        const QPoint p = e->position().toPoint();
        // The press is replayed first so the drag source names the entry under the pointer;
        // DimensionsDblClick then takes it and clears it.
        FMenu->DimensionsMouseDown(e->button(), p.x(), p.y());
        FMenu->DimensionsDblClick(p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        TKitItemsPanel::mouseMoveEvent(e);
        // Each move lets the menu start a pending drag or drop it.
        FMenu->DimensionsMouseMove();
    }
    void leaveEvent(QEvent* e) override {
        TKitItemsPanel::leaveEvent(e);
        // Leaving the panel runs the same check, so pressing and moving straight out of the list
        // still starts the drag.
        FMenu->DimensionsMouseMove();
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        // Stored before the menu opens, so the chosen action can find the row under the point
        // where it opened.
        FMenu->SetPopupPosition(e->globalPos());
        FMenu->pmDimensions->exec(e->globalPos());
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Enter and move use the same test, so the drop cursor matches what a drop would do.
        if (FMenu->DimensionsDragOver(e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (FMenu->DimensionsDragOver(e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        // The drop is tested again on the same terms and refused if the test fails.
        if (!FMenu->DimensionsDragOver(e->source())) {
            e->ignore();
            return;
        }
        FMenu->DimensionsDragDrop(e->source());
        e->acceptProposedAction();
    }

private:
    TfrmMainLeftMenu* FMenu;  // owner
};

// A strip of fixed height in the menu's column.
QWidget* Strip(QWidget* parent, int height) {
    // Filled automatically so the palette colour set in ApplyTheme paints the strip.
    auto* w = new QWidget(parent);
    w->setFixedHeight(height);
    w->setAutoFillBackground(true);
    return w;
}

// The two ends of the "bookcase" around the dimension list.
QPixmap BookcaseEdge(int width, int height, bool top) {
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x99, 0x99, 0x99));
    const int y = top ? height - 2 : 1;
    p.drawLine(6, y, width - 6, y);
    p.drawLine(6, top ? y : 0, 6, top ? height : y);
    p.drawLine(width - 6, top ? y : 0, width - 6, top ? height : y);
    return pm;
}

}  // namespace

TfrmMainLeftMenu::TfrmMainLeftMenu(QWidget* parent, TDisplayManager* displayManager, TAppContext context)
    : TContentForm(parent), FDisplayManager(displayManager), FContext(context) {
    setObjectName("frmMainLeftMenu");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    sbLeftMenu = new QScrollArea(this);
    sbLeftMenu->setFrameShape(QFrame::NoFrame);
    sbLeftMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbLeftMenu->setWidgetResizable(true);
    // The lists inside take the focus, not the area around them.
    sbLeftMenu->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(sbLeftMenu);

    auto* column = new QWidget;
    column->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* panGridMenuSpacer = Strip(column, 36);
    imgHeader = MakeSectionHeader(panGridMenuSpacer, TSectionIcon::GridMenu, "Grid Menu", kHelpTopicGridMenu);
    imgHeader->move(5, 8);
    layout->addWidget(panGridMenuSpacer);

    QWidget* panMeasuserLabelContainer = Strip(column, 18);
    lblTotals = new QLabel(" Measures", panMeasuserLabelContainer);
    QFont bold = lblTotals->font();
    bold.setBold(true);
    lblTotals->setFont(bold);
    lblTotals->move(0, 2);
    layout->addWidget(panMeasuserLabelContainer);

    panMeasures = new QWidget(column);
    panMeasures->setAutoFillBackground(true);
    auto* measuresLayout = new QHBoxLayout(panMeasures);
    measuresLayout->setContentsMargins(0, 0, 0, 0);
    measuresLayout->setSpacing(0);
    panTotalsBuffer = new QWidget(panMeasures);
    panTotalsBuffer->setFixedWidth(25);
    panTotalsBuffer->setAutoFillBackground(true);
    measuresLayout->addWidget(panTotalsBuffer);
    cblMeasures = new cb::extras::TKitCheckListBox(panMeasures);
    cblMeasures->setObjectName("cblMeasures");
    cblMeasures->SetBorderStyle(cb::extras::bsNone);
    cblMeasures->SetItemHeight(kMeasureItemHeight);
    // SetChecked calls from code fire this too; MeasureStateChange ignores the ones
    // SyncMeasureChecks makes.
    cblMeasures->OnStateChange = [this](cb::extras::TKitCheckListBox&, int index) { MeasureStateChange(index); };
    measuresLayout->addWidget(cblMeasures, 1);
    // 5 pixels is the height with no measures; BuildMeasureList sets the real height.
    panMeasures->setFixedHeight(5);
    layout->addWidget(panMeasures);

    QWidget* panMeasuresCheckboxesSerperator = Strip(column, 10);
    layout->addWidget(panMeasuresCheckboxesSerperator);
    QWidget* panDimensionsLabelContainer = Strip(column, 24);
    lblDimensions = new QLabel(" Dimensions", panDimensionsLabelContainer);
    lblDimensions->setFont(bold);
    lblDimensions->move(0, 6);
    layout->addWidget(panDimensionsLabelContainer);
    QWidget* panBookcaseTopContainer = Strip(column, 17);
    auto* top = new QLabel(panBookcaseTopContainer);
    top->setPixmap(BookcaseEdge(200, 17, true));
    layout->addWidget(panBookcaseTopContainer);

    ipDimensions = new TDimensionsPanel(column, this);
    ipDimensions->setObjectName("ipDimensions");
    ipDimensions->SetItemHeight(kDimensionItemHeight);
    ipDimensions->SetAlignment(cb::extras::taLeftJustify);
    ipDimensions->setCursor(Qt::PointingHandCursor);
    ipDimensions->SetHotTrack(false);
    // The panel itself neither hot-tracks nor handles clicks; the menu handles presses, drags and
    // double clicks.
    ipDimensions->SetClickable(false);
    // Drops are accepted so entries dragged from the grid can be removed here
    // (DimensionsDragDrop).
    ipDimensions->setAcceptDrops(true);
    layout->addWidget(ipDimensions);

    QWidget* panBookcaseBottomLabel = Strip(column, 16);
    auto* bottom = new QLabel(panBookcaseBottomLabel);
    bottom->setPixmap(BookcaseEdge(200, 16, false));
    layout->addWidget(panBookcaseBottomLabel);
    layout->addStretch(1);
    sbLeftMenu->setWidget(column);

    pmDimensions = new QMenu(this);
    QMenu* add = pmDimensions->addMenu("&Add To Display");
    // Axis 1 is used for rows and 2 for columns; measures go to axis 4 (MeasureStateChange).
    pmiToRows = add->addAction("To &Rows", this, [this] { PopupAddToAxis(1); });
    pmiToColumns = add->addAction("To &Columns", this, [this] { PopupAddToAxis(2); });

    timDoubleClickJustRan = new QTimer(this);
    // For 400 ms after a double click, presses and further double clicks on the list are ignored.
    timDoubleClickJustRan->setInterval(400);
    timDoubleClickJustRan->setSingleShot(true);
    connect(timDoubleClickJustRan, &QTimer::timeout, this, [this] { FDoubleClickJustRan = false; });

    // Each of these gets the theme's background colour in ApplyTheme, the scroll area's viewport
    // included.
    FBackgroundPanels = {panMeasures,
                         panTotalsBuffer,
                         panGridMenuSpacer,
                         panMeasuresCheckboxesSerperator,
                         column,
                         sbLeftMenu->viewport(),
                         panMeasuserLabelContainer,
                         panDimensionsLabelContainer,
                         panBookcaseTopContainer,
                         panBookcaseBottomLabel};

    // Connected for the menu's whole life; the measures-changed hook waits until a cube definition
    // is set.
    if (FDisplayManager) FCubeResetHook = FDisplayManager->OnCubeReset.Connect([this] { SyncMeasureChecks(); });
}

TfrmMainLeftMenu::~TfrmMainLeftMenu() = default;

void TfrmMainLeftMenu::SetCubeDef(std::shared_ptr<CubeDef> cubeDef) {
    // The same definition again does not rebuild the lists, so the measure ticks stay as they are.
    if (cubeDef == FCubeDef) return;
    FCubeDef = std::move(cubeDef);
    // False means the menu was freed while building, so no member may be touched after it.
    if (!BuildLists()) return;
    // Connected once; later cube definitions keep using the same connection.
    if (FDisplayManager && !FMeasuresHook.Connected())
        FMeasuresHook = FDisplayManager->OnMeasuresChanged.Connect([this] { SyncMeasureChecks(); });
}

bool TfrmMainLeftMenu::BuildLists() {
    // The list's items are cleared before the entries they point to are freed, so the list never
    // holds a freed entry.
    ipDimensions->Items().Clear();
    FDimensionItems.clear();
    if (!FCubeDef) {
        // Passing the now empty items back redraws the panel as empty.
        ipDimensions->SetItems(ipDimensions->Items());
        return true;
    }
    // The definition stays while it is walked, whatever becomes of the menu.
    const std::shared_ptr<CubeDef> cubeDef = FCubeDef;
    cb::rtl::TStringList items;
    for (const auto& dimension : cubeDef->Dimensions()) {
        // The measures dimension gets no dimension row; its hierarchy fills the check list
        // instead.
        if (dimension->UniqueName() != "[Measures]") {
            auto item = std::make_unique<TDimensionObject>();
            item->AdoObject = dimension;
            item->Kind = dokDimension;
            item->UniqueName = dimension->UniqueName();
            items.AddObject(dimension->Name(), item.get());
            FDimensionItems.push_back(std::move(item));
        }
        for (const auto& hierarchy : dimension->Hierarchies()) {
            // Only the first level's members become measures. A measures hierarchy with no levels
            // leaves the check list unchanged.
            if (hierarchy->UniqueName() == "[Measures]") {
                if (hierarchy->Levels().Count() > 0 && !BuildMeasureList(dimension, *hierarchy->Levels().Item(0)))
                    return false;
                continue;
            }
            for (const auto& level : hierarchy->Levels()) {
                auto item = std::make_unique<TDimensionObject>();
                item->AdoObject = dimension;
                item->Kind = dokLevel;
                item->UniqueName = level->UniqueName();
                // Levels are indented four spaces under their dimension row. Each level entry
                // keeps the dimension as AdoObject and the level's own unique name.
                items.AddObject("    " + level->Name(), item.get());
                FDimensionItems.push_back(std::move(item));
            }
        }
    }
    ipDimensions->SetItems(items);
    // For example, 15 entries at 20 pixels need 300. The fixed height is at least 1 pixel, so an
    // empty list is not zero high.
    const int needed = items.Count() * ipDimensions->ItemHeight();
    ipDimensions->setMinimumHeight(std::max(ipDimensions->minimumHeight(), needed));
    ipDimensions->setFixedHeight(std::max(needed, 1));
    return true;
}

bool TfrmMainLeftMenu::BuildMeasureList(const std::shared_ptr<Dimension>& dimension, const Level& level) {
    // As in BuildLists, the list's items go before the entries they point to.
    cblMeasures->Items().Clear();
    FMeasureItems.clear();
    for (const auto& member : level.Members()) {
        auto item = std::make_unique<TDimensionObject>();
        item->AdoObject = dimension;
        item->Kind = dokMember;
        item->UniqueName = member->UniqueName();
        // The returned index is the new row, and only row 0 is ticked.
        const int index = cblMeasures->Items().AddObject("    " + member->Name(), item.get());
        FMeasureItems.push_back(std::move(item));
        // The first measure is ticked as a user would tick it; the query it
        // runs may free the menu (see MeasureStateChange).
        if (index == 0) {
            const QPointer<TfrmMainLeftMenu> alive(this);
            // SetChecked fires OnStateChange, so MeasureStateChange runs and starts the measure's
            // query.
            cblMeasures->SetChecked(0, true);
            if (!alive) return false;
        }
    }
    // For example, 3 measures at 13 pixels give 3*13+5 = 44.
    panMeasures->setFixedHeight(cblMeasures->Items().Count() * cblMeasures->GetItemHeight() + 5);
    return true;
}

const TDimensionObject* TfrmMainLeftMenu::DimensionItem(int index) const {
    // A negative or too-large index gives null instead of reading past the vector.
    if (index < 0 || index >= static_cast<int>(FDimensionItems.size())) return nullptr;
    return FDimensionItems[static_cast<std::size_t>(index)].get();
}

const TDimensionObject* TfrmMainLeftMenu::MeasureItem(int index) const {
    if (index < 0 || index >= static_cast<int>(FMeasureItems.size())) return nullptr;
    return FMeasureItems[static_cast<std::size_t>(index)].get();
}

void TfrmMainLeftMenu::AddToAxis(const TDimensionObject* item, int axis) {
    if (!item || !FDisplayManager) return;
    // Does nothing for a null item or when no display manager is set.
    FDisplayManager->AddToAxisWithUnion(AxisSetOf(*item), axis, true);
}

void TfrmMainLeftMenu::MeasureStateChange(int index) {
    // Ticks made by SyncMeasureChecks are not sent back to the display manager.
    if (FSyncingMeasures || !FDisplayManager) return;
    const TDimensionObject* item = MeasureItem(index);
    if (!item) return;
    // The message, the query or a handler of its events may free the menu
    // (a cube closed meanwhile): the tick ends there.
    const QPointer<TfrmMainLeftMenu> alive(this);
    // The name is copied because the entry may be freed with the menu during the query.
    const std::string name = item->UniqueName;
    // The chart's measure menu follows in the same change.
    const TDisplayManager::TGesture gesture(*FDisplayManager);
    // A ticked measure goes to axis 4. An untick while only one plain measure remains is refused:
    // the user is told and the tick is put back, which enters this method again through
    // OnStateChange with the box ticked. For example, with two measures shown, unticking one
    // removes it; with one left, the untick is undone.
    if (cblMeasures->GetChecked(index)) {
        FDisplayManager->AddToAxis(name, 4, true);
    } else if (FDisplayManager->CountPlainMeasures() == 1) {
        FContext.ShowError("You can not remove all measures. You must have at least one selected for display.");
        if (!alive) return;
        cblMeasures->SetChecked(index, true);
    } else {
        FDisplayManager->RemoveMeasure(name, true);
    }
    // Runs only if the menu survived. Through the hook connected in SetCubeDef, it ends in
    // SyncMeasureChecks copying the manager's selection back.
    if (alive && FDisplayManager) FDisplayManager->OnMeasuresChanged();
}

void TfrmMainLeftMenu::SyncMeasureChecks() {
    // The busy state needs the user interface, and the ticks need a manager to ask.
    if (!FContext.UserInterface || !FDisplayManager) return;
    try {
        FContext.SetBusy(true);
        FSyncingMeasures = true;
        // Runs on every way out, early return and exception alike, so the flag and the busy state
        // are always reset.
        const auto reset = cb::rtl::OnScopeExit([this] {
            FSyncingMeasures = false;
            FContext.SetBusy(false);
        });
        std::unique_ptr<TDimension> measures = FDisplayManager->BuildDimension("[Measures]");
        if (!measures) return;
        // Rows and members are paired by index, and only as many as both have: 5 rows and 3
        // members tick rows 0 to 2.
        const int n = std::min(cblMeasures->Items().Count(), measures->GetMemberCount());
        for (int i = 0; i < n; ++i) cblMeasures->SetChecked(i, measures->GetMember(i)->Selected);
    } catch (...) {
        // The ticks stay as they were.
        cb::rtl::LogCurrentException("Ticking the measures shown");
    }
}

void TfrmMainLeftMenu::DimensionsMouseDown(Qt::MouseButton button, int x, int y) {
    // Only left presses outside a double click, and outside its 400 ms window, record a drag
    // source.
    if (button != Qt::LeftButton || FDoubleClickJustRan || FDoubleClickInProgress || !FDisplayManager) return;
    const int index = ipDimensions->ItemAtPoint(x, y);
    if (index < 0) return;
    // The drag source is set on the press, but the drag itself waits for a move with the button
    // held (DimensionsMouseMove).
    FDisplayManager->SetDragSource(FDimensionItems[static_cast<std::size_t>(index)].get());
    FDragging = true;  // begins at the first movement
}

void TfrmMainLeftMenu::StartItemDrag(int index) {
    // The pending flag is cleared first, so this drag is not started a second time.
    FDragging = false;
    // The entries belong to the list, so nothing is freed here; the drag
    // source is cleared however the drag ends.
    const auto clear = cb::rtl::OnScopeExit([this] {
        if (FDisplayManager) FDisplayManager->SetDragSource(nullptr);
    });
    ipDimensions->BeginDrag(index);
}

void TfrmMainLeftMenu::DimensionsMouseMove() {
    // With no drag source there is nothing to drag, so the pending drag and the cursor are reset.
    if (!FDisplayManager || !FDisplayManager->GetDragSource()) {
        FDragging = false;
        ipDimensions->setCursor(Qt::ArrowCursor);
        return;
    }
    // With no pending press or the button up, only the pending drag is dropped; the drag source
    // stays set.
    if (!FDragging || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        FDragging = false;
        return;
    }
    const TDimensionObject* source = FDisplayManager->GetDragSource();
    // The source must be one of this list's entries; a source the grid set does not start a drag
    // from here.
    for (std::size_t i = 0; i < FDimensionItems.size(); ++i)
        if (FDimensionItems[i].get() == source) {
            StartItemDrag(static_cast<int>(i));
            return;
        }
    FDragging = false;
}

void TfrmMainLeftMenu::DimensionsDblClick(int x, int y) {
    if (FDoubleClickJustRan || FDoubleClickInProgress || !FDisplayManager) return;
    // Set before the query, so a double click arriving while it runs is ignored.
    FDoubleClickInProgress = true;
    FContext.SetBusy(true);
    // The query may free the menu (see MeasureStateChange).
    const QPointer<TfrmMainLeftMenu> alive(this);
    // The context is captured by copy because the menu may be gone when the guard runs; the flag
    // is reset only if the menu still exists.
    const auto reset = cb::rtl::OnScopeExit([this, alive, context = FContext] {
        if (alive) FDoubleClickInProgress = false;
        context.SetBusy(false);
    });
    // A double click on empty space still resets the flag and the busy state through the guard.
    if (ipDimensions->ItemAtPoint(x, y) < 0) return;
    FDragging = false;
    // The source was set by the press replayed just before this call. It is cleared before the
    // query so that no later move drags it.
    const TDimensionObject* source = FDisplayManager->GetDragSource();
    FDisplayManager->SetDragSource(nullptr);
    // A double click always sends the entry to axis 1.
    AddToAxis(source, 1);
    if (!alive) return;
    // Starts the 400 ms window during which presses are ignored.
    FDoubleClickJustRan = true;
    timDoubleClickJustRan->start();
}

void TfrmMainLeftMenu::PopupAddToAxis(int axis) {
    const QPoint local = ipDimensions->mapFromGlobal(FPopupPosition);
    // Only the vertical position picks the row; x=3 lies inside every row.
    const int index = ipDimensions->ItemAtPoint(3, local.y());
    if (index < 0) return;
    FContext.SetBusy(true);
    // The query may free the menu (see MeasureStateChange).
    const auto idle = cb::rtl::OnScopeExit([context = FContext] { context.SetBusy(false); });
    AddToAxis(DimensionItem(index), axis);
}

bool TfrmMainLeftMenu::CanAcceptGridDrag(const QObject* source) {
    // FInDropTest keeps the test from running again inside itself while it, and its message, run.
    if (FInDropTest || !FDisplayManager) return false;
    FInDropTest = true;
    // The message may free the menu (see MeasureStateChange).
    const QPointer<TfrmMainLeftMenu> alive(this);
    const auto done = cb::rtl::OnScopeExit([this, alive] {
        if (alive) FInDropTest = false;
    });
    const auto* grid = dynamic_cast<const cb::grid::TExtStringGrid*>(source);
    // A drag may come from the grid itself or from its viewport.
    if (!grid && source) grid = dynamic_cast<const cb::grid::TExtStringGrid*>(source->parent());
    TDimensionObject* item = FDisplayManager->GetDragSource();
    // Only the grid named gridDisplay, with a drag source set, can drop here.
    if (!grid || grid->objectName() != "gridDisplay" || !item) return false;
    // Measures cannot be removed by a drop: the source is cleared, the user is told, and the drop
    // is refused.
    if (TDisplayManager::ExtractFirstBracketedName(item->UniqueName) == "Measures") {
        FDisplayManager->SetDragSource(nullptr);
        FContext.ShowInformation(kMeasureRemoveText);
        return false;
    }
    return true;
}

bool TfrmMainLeftMenu::DimensionsDragOver(const QObject* source) {
    // Drags inside the list are accepted for the cursor only; DimensionsDragDrop ignores them.
    if (source == ipDimensions) return true;
    if (!FDisplayManager || !FDisplayManager->GetDragSource()) return false;
    return CanAcceptGridDrag(source);
}

void TfrmMainLeftMenu::DimensionsDragDrop(const QObject* source) {
    if (source == ipDimensions || !FDisplayManager) return;
    TDimensionObject* item = FDisplayManager->GetDragSource();
    if (!item) return;
    // Copied first because the grid view frees the entry once its drag ends.
    const std::string name = item->UniqueName;
    // The grid view owns the item and frees it when its drag ends.
    FDisplayManager->SetDragSource(nullptr);
    QApplication::restoreOverrideCursor();
    // The display manager removes the entry by name from the display's axes.
    FDisplayManager->RemoveFromAxes(name, true);
}

void TfrmMainLeftMenu::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    // With no theme, only the base form's handling runs.
    if (!theme) return;
    ipDimensions->SetColor(theme->AccentColor);
    ipDimensions->Font().SetColor(theme->TextColor);
    // Both Window and Base are set, so plain widgets and the scroll viewport take the background
    // colour.
    for (QWidget* w : FBackgroundPanels) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, gfx::ToQColor(theme->BackgroundColor));
        p.setColor(QPalette::Base, gfx::ToQColor(theme->BackgroundColor));
        w->setPalette(p);
    }
    cblMeasures->SetColor(theme->BackgroundColor);
    // The scroll bar has its own palette, so it is coloured separately.
    QPalette sp = sbLeftMenu->verticalScrollBar()->palette();
    sp.setColor(QPalette::Window, gfx::ToQColor(theme->BackgroundColor));
    sbLeftMenu->verticalScrollBar()->setPalette(sp);
}

}  // namespace cb::app
