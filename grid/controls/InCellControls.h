#pragma once
// The edit and the combo box the grid places over an EDIT or COMBO control
// of a mark-up cell. Both end their edit through OnExit: when they lose the
// focus, and when Enter is pressed in them (the grid then writes the value
// into the cell's control tag and hides them).
#include "grid/controls/FlatCombo.h"

#include <QLineEdit>

#include <functional>

namespace cb::grid {

class TControlEdit : public QLineEdit {
public:
    explicit TControlEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    std::function<void()> OnExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TControlCombo : public TExtGridComboBox {
public:
    explicit TControlCombo(QWidget* parent = nullptr) : TExtGridComboBox(parent) {}
    std::function<void()> OnExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace cb::grid
