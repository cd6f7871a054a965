#include "grid/controls/UnitEdit.h"

#include "platform/rtl/BoundedStep.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QtDebug>

namespace cb::grid {

TExtGridUnitEditBtn::TExtGridUnitEditBtn(QWidget* parent) : TExtGridEditBtn(parent) {
    FUnitSpace = 20;
    SetRightAlign(true);
    LayoutButton();
}

TExtGridUnitEditBtn::~TExtGridUnitEditBtn() = default;

void TExtGridUnitEditBtn::SetUnitID(const std::string& value) {
    FUnitID = value;
    update();
}

void TExtGridUnitEditBtn::SetUnitSpace(int value) {
    // Pixels: none to the most a widget can be wide.
    FUnitSpace = cb::rtl::HoldInRange(std::int64_t{value}, 0, QWIDGETSIZE_MAX);
    LayoutButton();
    update();
}

QRect TExtGridUnitEditBtn::UnitRect() const {
    int right = width() - (ButtonContainer().width() + 3);
    return QRect(QPoint(right - FUnitSpace, 2), QPoint(right - 1, height() - 1));
}

void TExtGridUnitEditBtn::FireButton(QObject*) {
    // The menu is the edit's own: whatever frees the edit while the menu is
    // open (a timer, a handler of the menu's loop) closes the menu, which
    // goes with the edit, and nothing more of the edit is done afterwards.
    const cb::desktop::TWidgetAlive<TExtGridUnitEditBtn> alive(this);
    const QPointer<QMenu> menu = new QMenu(this);
    for (std::size_t i = 0; i < Units.size(); ++i)
        menu->addAction(QString::fromStdString(Units[i]))->setData(int(i + 1));
    FMenu = menu;
    QAction* chosen = menu->exec(mapToGlobal(QPoint(width() - 15, height())));
    if (!alive) return;
    FMenu = nullptr;
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu.data();
    if (id >= 1 && id <= int(Units.size())) SetUnitID(Units[std::size_t(id - 1)]);
}

void TExtGridUnitEditBtn::TakenAway() {
    if (FMenu) FMenu->close();
}

void TExtGridUnitEditBtn::paintEvent(QPaintEvent* event) {
    TExtGridEditBtn::paintEvent(event);
    if (FUnitID.empty() || FUnitSpace <= 0) return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(UnitRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(FUnitID));
}

}  // namespace cb::grid
