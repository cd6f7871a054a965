#pragma once
// The two-list selector: picks an ordered subset of items by moving them
// from the "available" list to the "selected" one and ordering them there.
// Each item carries a value (QListWidgetItem's Qt::UserRole data), which
// moves with it. OnChange runs after every move. A kit widget
// (platform/desktop/FreeableWidget.h): OnChange may free it.
#include "platform/desktop/FreeableWidget.h"

#include <QWidget>

#include <functional>

class QListWidget;
class QPushButton;
class QToolButton;

namespace cb::charteditors {

class TSelectListForm : public QWidget, public cb::desktop::TFreeableWidget {
public:
    explicit TSelectListForm(QWidget* owner = nullptr);

    QListWidget* FromList;   // part
    QListWidget* ToList;     // part
    QPushButton* BRightOne;  // part
    QPushButton* BRightAll;  // part
    QPushButton* BLeftOne;   // part
    QPushButton* BLeftAll;   // part
    QToolButton* BMoveUP;    // part
    QToolButton* BMoveDown;  // part

    // Runs after every move between or within the lists.
    std::function<void(TSelectListForm* sender)> OnChange;

    // Enables the buttons that have something to do.
    void EnableButtons();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void MoveRight(bool all);
    void MoveLeft(bool all);
    void MoveSelected(int by);
    void Changed();
};

}  // namespace cb::charteditors
