#pragma once
// Calling a control's events.

#include <utility>

namespace cb::extras {

// Calls an event through a copy: the handler may free the control, and the
// event with it.
template <class TEvent, class... TArgs>
void FireThroughCopy(const TEvent& event, TArgs&&... args) {
    if (!event) return;
    const TEvent handler = event;
    handler(std::forward<TArgs>(args)...);
}

}  // namespace cb::extras
