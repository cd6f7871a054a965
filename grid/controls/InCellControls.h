#pragma once
// The edit and the combo box the grid places over an EDIT or COMBO control
// of a mark-up cell. Both end their edit through OnExit: when they lose the
// focus, and when Enter is pressed in them (the grid then writes the value
// into the cell's control tag and hides them). OnExit may free them, or the
// grid they sit on (FreeableWidget.h).
#include "grid/controls/FlatCombo.h"
#include "platform/desktop/FreeableWidget.h"

#include <QLineEdit>

#include <functional>

namespace cb::grid {

class TControlEdit : public QLineEdit, public cb::desktop::TFreeableWidget {
public:
    explicit TControlEdit(QWidget* parent = nullptr) : QLineEdit(parent), TFreeableWidget(this) {}
    std::function<void()> OnExit;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool FExiting = false;
};

class TControlCombo : public TExtGridComboBox, public cb::desktop::TFreeableWidget {
public:
    explicit TControlCombo(QWidget* parent = nullptr) : TExtGridComboBox(parent), TFreeableWidget(this) {}
    std::function<void()> OnExit;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool FExiting = false;
};

}  // namespace cb::grid
