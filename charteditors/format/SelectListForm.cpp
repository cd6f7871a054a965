/*
 * Builds the two-list selector's widgets and wires them together. The arrow buttons and
 * double-clicks move items between FromList and ToList through MoveRight and MoveLeft, and the
 * tool buttons reorder ToList through MoveSelected. Each of these ends in Changed, which refreshes
 * the buttons and then runs OnChange. EnableButtons alone decides which buttons can act, and it
 * runs after every selection change, every move and each show, so the buttons follow the lists'
 * contents.
 */
#include "charteditors/format/SelectListForm.h"

#include "charteditors/common/ArrowBitmaps.h"
#include "charteditors/common/EditorHelpers.h"
#include "platform/rtl/Event.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace cb::charteditors {

namespace {

// Extended selection lets several rows be selected at once with Shift and Ctrl.
QListWidget* MakeList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// The fixed 32-pixel width keeps the four arrow buttons equally wide in the middle column.
QPushButton* MakeButton(QWidget* parent, const char* caption) {
    auto* b = new QPushButton(caption, parent);
    b->setFixedWidth(32);
    return b;
}

}  // namespace

TSelectListForm::TSelectListForm(QWidget* owner) : QWidget(owner), TFreeableWidget(this) {
    auto* lFrom = new QLabel("A&vailable:", this);
    FromList = MakeList(this);
    lFrom->setBuddy(FromList);
    auto* lTo = new QLabel("&Selected: ", this);
    ToList = MakeList(this);
    lTo->setBuddy(ToList);
    BRightOne = MakeButton(this, ">");
    BRightAll = MakeButton(this, ">>");
    BLeftOne = MakeButton(this, "<");
    BLeftAll = MakeButton(this, "<<");
    BMoveUP = new QToolButton(this);
    BMoveDown = new QToolButton(this);
    QPixmap up, down;
    LoadArrowBitmaps(up, down);
    BMoveUP->setIcon(up);
    BMoveUP->setIconSize(up.size());
    BMoveUP->setToolTip("Move up");
    BMoveDown->setIcon(down);
    BMoveDown->setIconSize(down.size());
    BMoveDown->setToolTip("Move down");

    // Stretches above and below centre the buttons vertically between the lists.
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QWidget* b : {BRightOne, BRightAll, BLeftOne, BLeftAll}) middle->addWidget(b);
    middle->addStretch();
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(BMoveUP);
    order->addWidget(BMoveDown);
    order->addStretch();
    // Row 0 holds the labels and row 1 the lists; columns run: available list, move buttons,
    // selected list, order buttons.
    auto* grid = new QGridLayout(this);
    grid->addWidget(lFrom, 0, 0);
    grid->addWidget(lTo, 0, 2);
    grid->addWidget(FromList, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(ToList, 1, 2);
    grid->addLayout(order, 1, 3);
    setTabOrder(FromList, BRightOne);
    setTabOrder(BRightOne, BRightAll);
    setTabOrder(BRightAll, BLeftOne);
    setTabOrder(BLeftOne, BLeftAll);
    setTabOrder(BLeftAll, ToList);
    setTabOrder(ToList, BMoveUP);
    setTabOrder(BMoveUP, BMoveDown);

    connect(BRightOne, &QPushButton::clicked, this, [this] { MoveRight(false); });
    connect(BRightAll, &QPushButton::clicked, this, [this] { MoveRight(true); });
    connect(BLeftOne, &QPushButton::clicked, this, [this] { MoveLeft(false); });
    connect(BLeftAll, &QPushButton::clicked, this, [this] { MoveLeft(true); });
    connect(BMoveUP, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(BMoveDown, &QToolButton::clicked, this, [this] { MoveSelected(+1); });
    // Changed already ran inside MoveRight, before the last row became current, so the buttons are
    // refreshed again for that row.
    connect(FromList, &QListWidget::itemDoubleClicked, this, [this] {
        MoveRight(false);
        if (ToList->count() > 0) ToList->setCurrentRow(ToList->count() - 1);
        EnableButtons();
    });
    connect(ToList, &QListWidget::itemDoubleClicked, this, [this] { MoveLeft(false); });
    for (QListWidget* list : {FromList, ToList})
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { EnableButtons(); });
    EnableButtons();
}

// Move buttons need only a non-empty source list; order buttons need a current ToList row that is
// also selected. Example: 3 items with row 2 current and selected enables Up and disables Down,
// since 2 < 3 - 1 fails.
void TSelectListForm::EnableButtons() {
    const bool left = FromList->count() > 0;
    const bool right = ToList->count() > 0;
    BRightOne->setEnabled(left);
    BRightAll->setEnabled(left);
    BLeftOne->setEnabled(right);
    BLeftAll->setEnabled(right);
    // A current item that is not selected counts as no row (-1), which disables both order
    // buttons.
    const int row = ToList->currentItem() && ToList->currentItem()->isSelected() ? ToList->currentRow() : -1;
    BMoveUP->setEnabled(row > 0);
    BMoveDown->setEnabled(row >= 0 && row < ToList->count() - 1);
}

void TSelectListForm::MoveRight(bool all) {
    if (all)
        MoveAllItems(FromList, ToList);
    else
        MoveSelectedItems(FromList, ToList);
    Changed();
    // Once the source list is empty, focus goes to the list that still holds items.
    if (FromList->count() == 0) ToList->setFocus();
}

void TSelectListForm::MoveLeft(bool all) {
    if (all)
        MoveAllItems(ToList, FromList);
    else
        MoveSelectedItems(ToList, FromList);
    Changed();
    if (ToList->count() == 0) FromList->setFocus();
}

// by is -1 or +1. Example: row 0 with by = -1 gives to = -1, and nothing moves.
void TSelectListForm::MoveSelected(int by) {
    const int row = ToList->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= ToList->count()) return;
    // takeItem detaches the item without deleting it, so the same item, with its data, is
    // reinserted at the new row and then made the only selection.
    QListWidgetItem* item = ToList->takeItem(row);
    ToList->insertItem(to, item);
    ToList->clearSelection();
    ToList->setCurrentItem(item);
    item->setSelected(true);
    ToList->setFocus();
    Changed();
}

void TSelectListForm::Changed() {
    // Buttons are refreshed before OnChange, whose handler may free this widget; OnChange is
    // skipped once Gone() reports that.
    EnableButtons();
    if (!Gone()) cb::rtl::CallOut(OnChange, this);
}

bool TSelectListForm::event(QEvent* event) {
    return TakeEvent(event, [&] { return QWidget::event(event); });
}

void TSelectListForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    EnableButtons();
    (FromList->count() > 0 ? FromList : ToList)->setFocus();
}

}  // namespace cb::charteditors
