/*
 * Keeps one process-wide stack of entered hint swaps. Each Enter puts its colour into a copy of
 * the tool tip palette saved when the stack was empty. A Leave from the top shows the next swap
 * down, or the saved palette once the stack is empty. A parent colour watch compares the parent's
 * background colour with the one it saw last.
 */
#include "extras/KitHover.h"

#include <QToolTip>
#include <QWidget>

#include <vector>

namespace cb::extras {

using namespace cb::gfx;

TColor ApplicationHintColor() {
    return FromQColor(QToolTip::palette().color(QPalette::ToolTipBase));
}

namespace {

// The swaps entered, last on top, and the palette they took over.
struct THintSwaps {
    std::vector<const TKitHintSwap*> entered;  // registered: each leaves as it goes
    QPalette saved;
};

THintSwaps& Swaps() {
    static THintSwaps swaps;
    return swaps;
}

}  // namespace

void TKitHintSwap::Enter(TColor hint) {
    THintSwaps& s = Swaps();
    if (s.entered.empty()) s.saved = QToolTip::palette();
    // Entering again moves the swap to the top instead of listing it twice.
    std::erase(s.entered, this);
    s.entered.push_back(this);
    FInside = true;
    FHint = hint;
    QPalette p = s.saved;
    p.setColor(QPalette::ToolTipBase, ToQColor(hint));
    QToolTip::setPalette(p);
}

void TKitHintSwap::Leave() {
    if (!FInside) return;
    FInside = false;
    THintSwaps& s = Swaps();
    const bool top = !s.entered.empty() && s.entered.back() == this;
    std::erase(s.entered, this);
    // A swap below the top leaves without touching the palette, since a later swap's colour is
    // showing.
    if (!top) return;
    QPalette p = s.saved;
    if (!s.entered.empty()) p.setColor(QPalette::ToolTipBase, ToQColor(s.entered.back()->FHint));
    QToolTip::setPalette(p);
}

bool TKitParentColorWatch::Changed(const QWidget* control) {
    const QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent) return false;
    const TColor now = FromQColor(parent->palette().color(parent->backgroundRole()));
    // The first call only records the colour, so it never reports a change.
    const bool changed = FSeen && *FSeen != now;
    FSeen = now;
    return changed;
}

}  // namespace cb::extras
