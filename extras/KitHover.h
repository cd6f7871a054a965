#pragma once
// Helpers the page control and the tree view share: the application's hint
// colour taken over while the mouse is over a control, and noticing a change
// of the parent's colour.
#include "platform/gfx/Color.h"

#include <QPalette>

#include <optional>

class QWidget;

namespace cb::extras {

// The application's hint colour (the tool tip background).
cb::gfx::TColor ApplicationHintColor();

// Swaps nest in any order: the colour shown is the one of the swap entered
// last that has not left, and the application's own comes back when the
// last one leaves.
class TKitHintSwap {
public:
    TKitHintSwap() = default;
    ~TKitHintSwap() { Leave(); }
    TKitHintSwap(const TKitHintSwap&) = delete;
    TKitHintSwap& operator=(const TKitHintSwap&) = delete;
    // Puts `hint` in the application's hint colour's place.
    void Enter(cb::gfx::TColor hint);
    // Gives the place back (nothing when not entered).
    void Leave();
    bool Inside() const { return FInside; }

private:
    bool FInside = false;
    cb::gfx::TColor FHint = 0;
};

// True once each time the parent's background colour differs from the one
// seen before (call from the control's palette and parent change events).
class TKitParentColorWatch {
public:
    bool Changed(const QWidget* control);

private:
    std::optional<cb::gfx::TColor> FSeen;
};

}  // namespace cb::extras
