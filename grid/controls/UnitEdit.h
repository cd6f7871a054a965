#pragma once
// An edit with a button that opens a menu of measurement units; the unit
// chosen is shown beside the number.
#include "grid/controls/EditWithButton.h"

#include <QMenu>
#include <QPointer>

#include <string>
#include <vector>

namespace cb::grid {

class TExtGridUnitEditBtn : public TExtGridEditBtn {
public:
    explicit TExtGridUnitEditBtn(QWidget* parent = nullptr);
    ~TExtGridUnitEditBtn() override;

    std::vector<std::string> Units;
    const std::string& UnitID() const { return FUnitID; }
    void SetUnitID(const std::string& value);
    int UnitSpace() const { return FUnitSpace; }
    void SetUnitSpace(int value);
    // The rectangle the unit is drawn in.
    QRect UnitRect() const;
    // The menu while it is open (null otherwise).
    QMenu* OpenMenu() const { return FMenu; }

    // Opens the unit menu; OnClickBtn does not fire.
    void FireButton(QObject* sender) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Taken away while its menu is open, it closes the menu.
    void TakenAway() override;

private:
    std::string FUnitID;
    QPointer<QMenu> FMenu;  // guarded: set during FireButton only
};

}  // namespace cb::grid
