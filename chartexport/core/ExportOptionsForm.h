#pragma once
// Base of the formats' options forms. A form is made for one format, shows
// its choices and writes them back into the format as they change, so the
// format writes what the form shows whether or not the form is on screen.
// A form fills its parent; the export dialog embeds it. It is a kit widget:
// a Refresh that frees it (or the format that owns it) as it is shown
// leaves it taken away until the calls are over, and its show ends there.
#include "platform/desktop/FreeableWidget.h"

#include <QWidget>

namespace cb::chartexport {

// Shows the format's current choices each time it is shown.
class TExportOptionsForm : public QWidget, public cb::desktop::TFreeableWidget {
public:
    explicit TExportOptionsForm(QWidget* parent = nullptr) : QWidget(parent), TFreeableWidget(this) {}
    virtual void Refresh() = 0;

protected:
    bool event(QEvent* e) override {
        return TakeEvent(e, [&] { return QWidget::event(e); });
    }
    void showEvent(QShowEvent* event) override {
        Refresh();
        if (Gone()) return;
        QWidget::showEvent(event);
    }
};

}  // namespace cb::chartexport
