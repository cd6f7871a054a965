#include "platform/desktop/FreeableWidget.h"

namespace cb::desktop {

void TFreeableWidget::takeAway() {
    if (!FGone) {
        FGone = true;
        FSelf->hide();
    }
    // Freed with its parent, whose list no longer holds it by then, it
    // leaves the parent. Freed alone, it stays in place, hidden: Qt's
    // painting of the window may still list it there.
    QObject* parent = FSelf->parent();
    if (parent && !parent->children().contains(FSelf)) FSelf->setParent(nullptr);
}

void TFreeableWidget::leave() {
    if (--FBusy > 0 || !FGone || FDue) return;
    FDue = true;
    FSelf->deleteLater();
}

}  // namespace cb::desktop
