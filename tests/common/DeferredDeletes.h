#pragma once
// Objects of the components freed while a call into them runs wait for the
// toolkit's loop to delete them; a test that drives no loop lets those
// deletions run itself.
#include "platform/desktop/FreeableWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace cbtest {

// Runs the deletions waiting for the loop, as the loop would.
inline void RunDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whether a freed widget went as the components' objects go: at once when no
// call into them was under way, else taken away at once (hidden, read as
// gone) and deleted once the loop runs. Lets those deletions run.
template <class TWidget>
bool WentOnceCallsAreOver(QPointer<TWidget>& widget) {
    if (widget && !(cb::desktop::IsGone(widget.data()) && widget->isHidden())) return false;
    RunDeferredDeletes();
    return widget.isNull();
}

}  // namespace cbtest
