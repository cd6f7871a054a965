#pragma once
// The act of a handler in the grid's lifetime tables: it frees the grid, or
// empties it to one cell, and counts its calls.
#include "platform/desktop/FreeableWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <functional>

namespace cb::grid::test {

template <class TGrid>
std::function<void()> FreeOrEmpty(TGrid* grid, bool free, int& calls) {
    return [grid, free, &calls] {
        ++calls;
        if (free) {
            delete grid;
        } else {
            grid->SetColCount(1);
            grid->SetRowCount(1);
        }
    };
}

// Whether a freed grid went as the components' objects go: at once when no
// call into them was under way, else taken away at once (hidden, read as
// gone) and deleted once the calls are over. Lets those deletions run.
template <class TGrid>
bool WentOnceCallsAreOver(QPointer<TGrid>& grid) {
    if (grid && !(cb::desktop::IsGone(grid.data()) && grid->isHidden())) return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return grid.isNull();
}

}  // namespace cb::grid::test
