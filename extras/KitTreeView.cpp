/*
 * A tree widget whose nodes carry a data pointer, a check state of their own and a popup menu,
 * with a multi-selection list (FSelected) kept apart from Qt's selection. Mouse presses, key
 * presses and current-item changes feed that list, while model signals and node destructors remove
 * nodes leaving the tree, so it holds only live nodes. Painting goes through a delegate that asks
 * paintItem for state and colours and lets OnCustomDrawItem change them before Qt draws. Events
 * fire through copies behind alive checks, because any handler may free the tree or the node.
 */
#include "extras/KitTreeView.h"
#include "extras/KitEvents.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Property.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace cb::extras {

TKitTreeNode::TKitTreeNode(const std::string& text, void* data) : FData(data) {
    setText(0, QString::fromStdString(text));
}

TKitTreeNode::~TKitTreeNode() {
    // A deleted node leaves the selection list, and so do its children,
    // which the base class deletes detached from the tree. (A node taken
    // out of the tree left the list then.)
    if (auto* tree = qobject_cast<TKitTreeView*>(treeWidget())) tree->forgetBranch(this);
}

// The check box appears only in column 0 of a TKitTreeView with Checkboxes on. Elsewhere an empty
// value hides the box, while FChecked keeps its state.
QVariant TKitTreeNode::data(int column, int role) const {
    if (role != Qt::CheckStateRole || column != 0) return QTreeWidgetItem::data(column, role);
    const auto* tree = qobject_cast<const TKitTreeView*>(treeWidget());
    if (!tree || !tree->Checkboxes()) return {};
    return FChecked ? Qt::Checked : Qt::Unchecked;
}

// Qt's own box toggling arrives here too. Any value other than Qt::Checked, partial included,
// counts as unchecked. An unchanged state emits nothing, so no repaint is triggered.
void TKitTreeNode::setData(int column, int role, const QVariant& value) {
    if (role != Qt::CheckStateRole || column != 0) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    const bool checked = value.toInt() == Qt::Checked;
    if (checked == FChecked) return;
    FChecked = checked;
    emitDataChanged();
}

QMenu* TKitTreeNode::PopupMenu() {
    // Created on first request and owned by the node. contextMenuEvent shows it only once it holds
    // actions.
    if (!FMenu) FMenu = std::make_unique<QMenu>();
    return FMenu.get();
}

// Draws items through the tree's custom drawing.
class TKitTreeItemDelegate : public QStyledItemDelegate {
public:
    explicit TKitTreeItemDelegate(TKitTreeView* tree) : QStyledItemDelegate(tree), FTree(tree) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        // The custom draw handler may free the node: Qt's drawing of it is
        // skipped then.
        const QPersistentModelIndex held(index);
        // paintItem may change opt. The QPersistentModelIndex becomes invalid if a handler removes
        // the node, and the check below catches that.
        const auto paint = FTree->paintItem(painter, opt, index);
        if (!held.isValid()) return;
        switch (paint) {
        // Plain draws from the untouched option, while Custom draws from the option paintItem
        // adjusted.
        case TKitTreeView::TItemPaint::Plain:
            QStyledItemDelegate::paint(painter, option, index);
            break;
        case TKitTreeView::TItemPaint::Skip:
            break;
        case TKitTreeView::TItemPaint::Custom:
            QStyledItemDelegate::paint(painter, opt, index);
            break;
        }
    }

private:
    TKitTreeView* FTree;  // owner
};

TKitTreeView::TKitTreeView(QWidget* parent) : QTreeWidget(parent), TFreeableWidget(this) {
    setItemDelegate(new TKitTreeItemDelegate(this));
    viewport()->setMouseTracking(true);  // the hot item
    // Clearing the tree deletes the nodes detached from it.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this]() { FSelected.clear(); });
    // The list holds only nodes of the tree: a node taken out (to be freed
    // or put elsewhere) leaves it with the nodes below it.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                // Nothing to prune while the list is empty, which spares walking the removed rows.
                if (FSelected.empty()) return;
                for (int row = first; row <= last; ++row)
                    if (QTreeWidgetItem* item = itemFromIndex(model()->index(row, 0, parent))) forgetBranch(item);
            });
    setHeaderHidden(true);
    setColumnCount(1);
    // These are the same triggers SetReadOnly(false) restores.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Scrolling by the user (arrows, pages, thumb, wheel) or by the drag
    // timer is reported once the view has moved.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) { scrolled(Qt::Vertical); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) { scrolled(Qt::Horizontal); });
    FParentColor.Changed(this);
    // Dragging scrolls only by the tree's own timer, and only with
    // AutoDragScroll on.
    setAutoScroll(false);
    // Each tick moves one single step, so a drag held at an edge scrolls about five steps a
    // second.
    FScrollTimer.setInterval(200);
    connect(&FScrollTimer, &QTimer::timeout, this, [this]() {
        QScrollBar* v = verticalScrollBar();
        // triggerAction emits actionTriggered, so timer scrolling also reaches scrolled() and the
        // scroll events.
        v->triggerAction(FDragScroll < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        // Each event may free the tree, or the node; Qt goes on with the
        // tree after this.
        const cb::desktop::TWidgetBusy busy(*this);
        const cb::desktop::TWidgetAlive<TKitTreeView> alive(this);
        const cb::rtl::TObjectRef<TKitTreeNode> node(dynamic_cast<TKitTreeNode*>(current));
        if (FMultiSelect) {
            // The flags come from keyPressEvent. They are reset before any handler runs, so a
            // nested change of current node cannot reuse them.
            const bool clear = FPendingClear, select = FPendingSelect;
            FPendingClear = FPendingSelect = false;
            if (clear) ClearSelection();
            if (!alive) return;
            if (select) addSelected(node);
            if (!alive) return;
        }
        // OnChange fires after the list has been updated, and the linked page is shown only after
        // that.
        FireThroughCopy(OnChange, *this);
        if (alive) showLinkedPage(node);
    });
}

TKitTreeView::~TKitTreeView() {
    // The hint is left before the list is cleared.
    FHint.Leave();
    FSelected.clear();
}

bool TKitTreeView::event(QEvent* e) {
    // Only events that Counts accepts run under the busy guard.
    if (!Counts(e)) return QTreeWidget::event(e);
    const cb::desktop::TWidgetBusy busy(*this);
    return QTreeWidget::event(e);
}

bool TKitTreeView::viewportEvent(QEvent* e) {
    const cb::desktop::TWidgetBusy busy(*this);
    return QTreeWidget::viewportEvent(e);
}

TKitTreeNode* TKitTreeView::newNode(const std::string& text, void* data) {
    auto* node = new TKitTreeNode(text, data);
    // Every node made here is editable; the edit triggers decide whether editing can actually
    // start.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

TKitTreeNode* TKitTreeView::AddRootNode(const std::string& text, void* data) {
    auto* node = newNode(text, data);
    addTopLevelItem(node);
    return node;
}

TKitTreeNode* TKitTreeView::AddChildNode(TKitTreeNode* parent, const std::string& text, void* data) {
    // A null parent makes a root node.
    if (!parent) return AddRootNode(text, data);
    auto* node = newNode(text, data);
    parent->addChild(node);
    return node;
}

void TKitTreeView::showLinkedPage(TKitTreeNode* node) {
    if (cb::desktop::IsGone(FPageControl) || !node) return;
    const QString caption = node->text(0);
    // Tabs are searched from the last one backwards, so when captions repeat the highest index
    // wins: for tabs "A", "B", "A", caption "A" shows tab 2.
    for (int i = FPageControl->count() - 1; i >= 0; --i)
        if (FPageControl->tabText(i) == caption) {
            const QPointer<QWidget> page = FPageControl->widget(i);
            // The page control's own change event may free the page
            // control, this tree, the node or the page: the page shown is
            // then no news of the node's.
            const cb::desktop::TWidgetAlive<TKitTreeView> alive(this);
            const cb::rtl::TObjectRef<TKitTreeNode> held(node);
            FPageControl->setCurrentIndex(i);
            if (!alive || !held || cb::desktop::IsGone(page) || cb::desktop::IsGone(FPageControl)) return;
            FireThroughCopy(OnPageChanged, *this, node, page.data());
            return;
        }
}

void TKitTreeView::scrolled(Qt::Orientation orientation) {
    // The slider applies the action after this signal: report afterwards.
    QMetaObject::invokeMethod(
        this,
        [this, orientation]() {
            const TNotifyEvent& event = orientation == Qt::Vertical ? OnVerticalScroll : OnHorizontalScroll;
            if (event) event(*this);
        },
        Qt::QueuedConnection);
}

void TKitTreeView::SetReadOnly(bool value) {
    FReadOnly = value;
    // Read-only removes every edit trigger; clearing it restores the defaults.
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void TKitTreeView::SetCtl3D(bool value) {
    // Repeating the current value changes nothing and fires no OnCtl3DChanged.
    if (value == FCtl3D) return;
    FCtl3D = value;
    setFrameShadow(value ? QFrame::Sunken : QFrame::Plain);
    FireThroughCopy(OnCtl3DChanged, *this);
}

void TKitTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeWidget::closeEditor(editor, hint);
    // RevertModelCache marks an edit that was cancelled rather than committed. The event fires
    // after the editor has closed.
    if (hint == QAbstractItemDelegate::RevertModelCache) FireThroughCopy(OnEditCancelled, *this);
}

void TKitTreeView::enterEvent(QEnterEvent* e) {
    QTreeWidget::enterEvent(e);
    FMouseOver = true;
    FHint.Enter(FHintColor);
    if (FMultiSelect) viewport()->update();
    FireThroughCopy(OnMouseEnter, *this);
}

void TKitTreeView::leaveEvent(QEvent* e) {
    QTreeWidget::leaveEvent(e);
    // Clears the hot node so no underline is left behind after the pointer leaves.
    setHot({});
    FMouseOver = false;
    FHint.Leave();
    if (FMultiSelect) viewport()->update();
    FireThroughCopy(OnMouseLeave, *this);
}

void TKitTreeView::changeEvent(QEvent* e) {
    QTreeWidget::changeEvent(e);
    // OnParentColorChange fires only when FParentColor.Changed reports a change after a palette or
    // parent change.
    if ((e->type() == QEvent::PaletteChange || e->type() == QEvent::ParentChange) && FParentColor.Changed(this))
        FireThroughCopy(OnParentColorChange, *this);
}

TKitTreeNode* TKitTreeView::SelectedNode(int index) const {
    // Indexes follow the order nodes were added; with two selected nodes, index 2 or -1 throws.
    if (index < 0 || index >= int(FSelected.size()))
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FSelected[std::size_t(index)];
}

int TKitTreeView::NodeCount() const {
    int n = 0;
    // Counts every item depth-first, collapsed branches included, so the cost grows with the whole
    // tree.
    for (QTreeWidgetItemIterator it(const_cast<TKitTreeView*>(this)); *it; ++it) ++n;
    return n;
}

TKitTreeNode* TKitTreeView::Node(int index) const {
    int n = 0;
    // Indexes run in depth-first pre-order: with root A holding A1 and A2, then root B, Node(3) is
    // B. A negative or too-large index, or an item that is no TKitTreeNode, gives null.
    for (QTreeWidgetItemIterator it(const_cast<TKitTreeView*>(this)); *it; ++it)
        if (n++ == index) return dynamic_cast<TKitTreeNode*>(*it);
    return nullptr;
}

TKitTreeNode* TKitTreeView::GetFirstNode() const {
    return dynamic_cast<TKitTreeNode*>(topLevelItem(0));
}

void TKitTreeView::ClearNodes() {
    // The list is cleared before the items go, so it never points at deleted nodes.
    FSelected.clear();
    clear();
}

TKitTreeNode* TKitTreeView::Selected() const {
    return dynamic_cast<TKitTreeNode*>(currentItem());
}

void TKitTreeView::SetSelected(TKitTreeNode* node) {
    // This goes through currentItemChanged, so OnChange and the linked page follow.
    setCurrentItem(node);
}

void TKitTreeView::SetCheckboxes(bool value) {
    // The nodes keep their states; only the boxes come and go.
    FCheckboxes = value;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (auto* node = dynamic_cast<TKitTreeNode*>(*it)) node->emitDataChanged();
    doItemsLayout();
}

bool TKitTreeView::GetNodeChecked(const TKitTreeNode* node) const {
    // A null node reads as unchecked.
    return node && node->FChecked;
}

void TKitTreeView::SetNodeChecked(TKitTreeNode* node, bool checked) {
    // Goes through setData, so only a real change emits a data change.
    if (node) node->setData(0, Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
}

void TKitTreeView::SetMultiSelect(bool value) {
    if (value == FMultiSelect) return;
    FPendingClear = FPendingSelect = false;
    const cb::desktop::TWidgetAlive<TKitTreeView> alive(this);  // the selection event may free the tree
    // OnSelectionChange fires while the old mode still holds.
    ClearSelection();
    if (!alive) return;
    FMultiSelect = value;
    // The list alone shows as selected; the current node is still tracked.
    if (value) selectionModel()->clearSelection();
    // In multi-select mode Qt selects nothing and the list does all the showing. Leaving it
    // reselects the current node the Qt way.
    setSelectionMode(value ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    if (!value && currentItem()) currentItem()->setSelected(true);
    viewport()->update();
}

bool TKitTreeView::IsSelected(const TKitTreeNode* node) const {
    // A linear search over the list.
    return std::find(FSelected.begin(), FSelected.end(), node) != FSelected.end();
}

void TKitTreeView::ClearSelection() {
    // An empty list fires nothing. Otherwise OnSelectionChange fires before the clear, so its
    // handler still sees the old list.
    if (FSelected.empty()) return;
    const cb::desktop::TWidgetAlive<TKitTreeView> alive(this);
    FireThroughCopy(OnSelectionChange, *this);
    if (!alive) return;
    FSelected.clear();
    viewport()->update();
}

void TKitTreeView::addSelected(TKitTreeNode* node) {
    // A null or already-listed node is ignored. New nodes go to the end, and only their own row is
    // repainted.
    if (!node || IsSelected(node)) return;
    FSelected.push_back(node);
    viewport()->update(visualItemRect(node));
    FireThroughCopy(OnSelectionChange, *this);
}

void TKitTreeView::toggleSelected(TKitTreeNode* node) {
    if (!node) return;
    if (IsSelected(node)) {
        // Removing a node fires OnSelectionChange just as adding one does.
        std::erase(FSelected, node);
        viewport()->update(visualItemRect(node));
        FireThroughCopy(OnSelectionChange, *this);
    } else {
        addSelected(node);
    }
}

void TKitTreeView::forgetBranch(QTreeWidgetItem* item) {
    std::vector<QTreeWidgetItem*> pending{item};
    // An explicit stack walks the branch depth-first and stops early once the list is empty. Each
    // list entry is compared as a QTreeWidgetItem pointer, so next is never cast, even while it is
    // being destroyed.
    while (!pending.empty() && !FSelected.empty()) {
        QTreeWidgetItem* next = pending.back();
        pending.pop_back();
        std::erase_if(FSelected, [next](TKitTreeNode* n) { return static_cast<QTreeWidgetItem*>(n) == next; });
        for (int i = 0; i < next->childCount(); ++i) pending.push_back(next->child(i));
    }
}

void TKitTreeView::mousePressEvent(QMouseEvent* e) {
    FPendingClear = FPendingSelect = false;
    if (FMultiSelect && e->button() == Qt::LeftButton) {
        // The events may free the tree, or the node.
        const cb::desktop::TWidgetAlive<TKitTreeView> alive(this);
        const cb::rtl::TObjectRef<TKitTreeNode> node(dynamic_cast<TKitTreeNode*>(itemAt(e->position().toPoint())));
        if (node) {
            // With Ctrl the clicked node toggles; a plain click replaces the list with it. A click
            // on blank space leaves the list alone.
            if (e->modifiers() & Qt::ControlModifier) {
                toggleSelected(node);
            } else {
                ClearSelection();
                if (alive) addSelected(node);
            }
        }
        if (!alive) return;
    }
    // A right click makes the clicked node current before the base handler runs, so the context
    // menu and Selected see it.
    if (e->button() == Qt::RightButton)
        if (TKitTreeNode* node = clickedNode(e->position().toPoint())) setCurrentItem(node);
    QTreeWidget::mousePressEvent(e);
}

TKitTreeNode* TKitTreeView::clickedNode(QPoint p) const {
    const auto at = [this](QPoint q) -> TKitTreeNode* {
        QTreeWidgetItem* item = itemAt(q);
        // Only a point inside the item's own rectangle counts, not its indentation.
        return item && visualItemRect(item).contains(q) ? dynamic_cast<TKitTreeNode*>(item) : nullptr;
    };
    TKitTreeNode* node = at(p);
    // With check boxes, a point 16 px further right is tried: a click 10 px left of the item's
    // rectangle lands 6 px inside it.
    if (!node && FCheckboxes) node = at(p + QPoint(16, 0));
    return node;
}

// A left click selects the node it lands on, also on its check box (or,
// with check boxes, on its expand button), after the tree's own handling.
void TKitTreeView::mouseReleaseEvent(QMouseEvent* e) {
    const cb::desktop::TWidgetAlive<TKitTreeView> alive(this);  // the check's change may free the tree
    QTreeWidget::mouseReleaseEvent(e);
    if (!alive || e->button() != Qt::LeftButton) return;
    TKitTreeNode* node = clickedNode(e->position().toPoint());
    // The current item is set only when it differs, so a click on the current node fires no
    // change.
    if (node && node != currentItem()) setCurrentItem(node);
}

void TKitTreeView::keyPressEvent(QKeyEvent* e) {
    if (FMultiSelect && !(e->modifiers() & Qt::AltModifier)) {
        // Space toggles the current node in the list. Other keys set pending flags that
        // currentItemChanged uses; Shift or Ctrl keep the list and extend it. With Alt held the
        // key goes on unchanged.
        if (e->key() == Qt::Key_Space) {
            toggleSelected(Selected());
            e->accept();
            return;
        }
        FPendingSelect = true;
        FPendingClear = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    } else if (FCheckboxes && e->key() == Qt::Key_Space && Selected()) {
        // Without multi-select, Space flips the current node's check.
        SetNodeChecked(Selected(), !GetNodeChecked(Selected()));
        e->accept();
        return;
    }
    const cb::desktop::TWidgetAlive<TKitTreeView> alive(this);  // the change of node may free the tree
    QTreeWidget::keyPressEvent(e);
    // The flags are cleared after the base handling, so a later change of current node not caused
    // by this key does not use them.
    if (alive) FPendingClear = FPendingSelect = false;
}

void TKitTreeView::contextMenuEvent(QContextMenuEvent* e) {
    // A right click on blank space leaves the selected node as it is: its
    // menu is the one shown.
    auto* node = dynamic_cast<TKitTreeNode*>(itemAt(e->pos()));
    // Only a mouse request on blank space falls back to the selected node; a keyboard request
    // there gets the base menu.
    if (!node && e->reason() == QContextMenuEvent::Mouse) node = Selected();
    if (node && node->FMenu && !node->FMenu->isEmpty()) {
        node->FMenu->popup(e->globalPos());
        e->accept();
        return;
    }
    QTreeWidget::contextMenuEvent(e);
}

void TKitTreeView::setDragScroll(int direction) {
    // The timer restarts only when the direction changes: -1 scrolls up, 1 scrolls down and 0
    // stops.
    if (direction == FDragScroll) return;
    FDragScroll = direction;
    if (direction != 0)
        FScrollTimer.start();
    else
        FScrollTimer.stop();
}

void TKitTreeView::DragOverAt(int y) {
    if (!FAutoDragScroll) {
        setDragScroll(0);
        return;
    }
    // y is in viewport coordinates. With a 300 px viewport, y from 0 to 19 scrolls up, above 280
    // scrolls down, and anything between stops.
    if (y <= 19)
        setDragScroll(-1);
    else if (y > viewport()->height() - 20)
        setDragScroll(1);
    else
        setDragScroll(0);
}

void TKitTreeView::dragMoveEvent(QDragMoveEvent* e) {
    DragOverAt(e->position().toPoint().y());
    QTreeWidget::dragMoveEvent(e);
}

void TKitTreeView::dragLeaveEvent(QDragLeaveEvent* e) {
    DragEnded();
    QTreeWidget::dragLeaveEvent(e);
}

void TKitTreeView::dropEvent(QDropEvent* e) {
    DragEnded();
    QTreeWidget::dropEvent(e);
}

TKitTreeNode* TKitTreeView::HotNode() const {
    // Null when there is no hot index, or when its item is no TKitTreeNode.
    return FHot.isValid() ? dynamic_cast<TKitTreeNode*>(itemFromIndex(FHot)) : nullptr;
}

void TKitTreeView::setHot(const QModelIndex& index) {
    // Normalising to column 0 means moving across the columns of one row does not count as a
    // change; both the old and the new rectangle are repainted.
    const QModelIndex hot = index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
    if (hot == FHot) return;
    if (FHot.isValid()) viewport()->update(visualRect(FHot));
    FHot = hot;
    if (FHot.isValid()) viewport()->update(visualRect(FHot));
}

void TKitTreeView::mouseMoveEvent(QMouseEvent* e) {
    setHot(indexAt(e->position().toPoint()));
    QTreeWidget::mouseMoveEvent(e);
}

void TKitTreeView::SetHideSelection(bool value) {
    cb::rtl::SetProperty(FHideSelection, value, [this] { viewport()->update(); });
}

TKitTreeView::TItemPaint TKitTreeView::paintItem(QPainter* painter, QStyleOptionViewItem& opt,
                                                 const QModelIndex& index) const {
    using namespace cb::gfx;
    // With neither multi-select nor a custom draw handler, Qt draws unaided.
    if (!FMultiSelect && !OnCustomDrawItem) return TItemPaint::Plain;
    auto* node = dynamic_cast<TKitTreeNode*>(itemFromIndex(index));
    if (!node || index.column() != 0) return TItemPaint::Plain;
    const bool current = node == currentItem();
    TCustomDrawState state = 0;
    // In multi-select mode Qt selects nothing, so the current node is what counts as selected.
    if (selectionModel()->isSelected(index) || (FMultiSelect && current)) state |= cdsSelected;
    if (current && hasFocus()) state |= cdsFocused;
    if (!(opt.state & QStyle::State_Enabled) || !(node->flags() & Qt::ItemIsEnabled)) state |= cdsDisabled;
    if (node->FChecked) state |= cdsChecked;
    if (FHot.isValid() && FHot == index) state |= cdsHot;

    const TColor fontColor = FromQColor(palette().color(QPalette::Text));
    const TColor color = FromQColor(palette().color(QPalette::Base));
    bool defaultDraw = true;
    TColor textColor = fontColor, background = color;
    TFontStyles styles = 0;
    // The painter state is saved around the canvas, so anything the handler sets on it does not
    // reach Qt's drawing.
    painter->save();
    {
        TCanvas c(painter);
        TFontStyles own = 0;
        if (opt.font.bold()) own |= fsBold;
        if (opt.font.italic()) own |= fsItalic;
        if (opt.font.underline()) own |= fsUnderline;
        if (opt.font.strikeOut()) own |= fsStrikeOut;
        c.Font().SetName(opt.font.family().toStdString());
        // QFontInfo gives a pixel size even for fonts set in points, where QFont::pixelSize
        // returns -1.
        c.Font().SetHeight(QFontInfo(opt.font).pixelSize());
        c.Font().SetStyle(own);
        c.Font().SetColor(fontColor);
        c.Brush().SetColor(color);
        if (FMultiSelect) {
            // A hot node gets an underline, which stays whatever follows. Listed nodes then get
            // highlight colours when the tree has focus, or text on clInactiveBorder when
            // unfocused with HideSelection off. Unlisted nodes get plain colours.
            if (state & cdsHot) {
                c.Font().SetStyle(c.Font().Style() | fsUnderline);
                c.Font().SetColor(state & cdsSelected ? clHighlightText : clHighlight);
            }
            if (!IsSelected(node)) {
                c.Font().SetColor(fontColor);
                c.Brush().SetColor(color);
            } else if (hasFocus()) {
                c.Font().SetColor(clHighlightText);
                c.Brush().SetColor(clHighlight);
            } else if (!FHideSelection) {
                c.Font().SetColor(fontColor);
                c.Brush().SetColor(clInactiveBorder);
            }
        }
        // The handler may change the canvas colours and styles or clear defaultDraw; the results
        // are read back before the painter is restored.
        FireThroughCopy(OnCustomDrawItem, *const_cast<TKitTreeView*>(this), node, state, c, defaultDraw);
        textColor = c.Font().Color();
        styles = c.Font().Style();
        background = c.Brush().Color();
    }
    painter->restore();
    // Clearing defaultDraw means the handler drew the item itself, so Qt draws nothing.
    if (!defaultDraw) return TItemPaint::Skip;
    // The canvas's look replaces the selection highlight.
    opt.state &= ~QStyle::State_Selected;
    opt.font.setBold(styles & fsBold);
    opt.font.setItalic(styles & fsItalic);
    opt.font.setUnderline(styles & fsUnderline);
    opt.font.setStrikeOut(styles & fsStrikeOut);
    // The metrics are recomputed, so layout matches the styles the handler chose.
    opt.fontMetrics = QFontMetrics(opt.font);
    // All three roles take the text colour, whichever one the style draws with.
    for (auto role : {QPalette::Text, QPalette::HighlightedText, QPalette::WindowText})
        opt.palette.setColor(role, ToQColor(textColor));
    // The background is filled first; the base delegate then draws text over it.
    painter->fillRect(opt.rect, ToQColor(background));
    return TItemPaint::Custom;
}

}  // namespace cb::extras
