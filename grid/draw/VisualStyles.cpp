/*
 * Maps the grid's theme calls onto the platform style painter. Theme data is only a class name
 * from a fixed set of four. Drawing clamps the rectangle, splits the part state into a checked
 * flag and a hot, pressed or disabled state, and picks the painter routine for the part.
 */
#include "grid/draw/VisualStyles.h"

#include "platform/gfx/StylePainter.h"

#include <algorithm>
#include <set>

namespace cb::grid {

using namespace cb::gfx;

bool IsThemeActive() {
    return cb::gfx::IsThemeActive();
}

std::unique_ptr<TThemeData> OpenThemeData(const std::string& className) {
    static const std::set<std::string> kKnown = {"BUTTON", "COMBOBOX", "SPIN", "SCROLLBAR"};
    // Any other class name opens nothing, and DrawThemeBackground then draws nothing for it.
    if (!kKnown.count(className)) return nullptr;
    return std::make_unique<TThemeData>(TThemeData{className});
}

void DrawThemeBackground(const TThemeData* theme, TCanvas& canvas, TThemePart part, TThemePartState state,
                         const TRect& at) {
    if (!theme) return;
    // Held far inside an int, and a part to a size the style can cache as a
    // picture: it works with the rectangle's size.
    constexpr long long kLimit = 1 << 28, kMaxSide = 2048;
    // For example, a rectangle from left 10 to right 5000 keeps left 10 and is drawn 2048 wide, to
    // 2058, while a negative width becomes 0.
    const long long left = std::clamp<long long>(at.Left, -kLimit, kLimit);
    const long long top = std::clamp<long long>(at.Top, -kLimit, kLimit);
    const TRect rect{int(left), int(top), int(left + std::clamp((long long)at.Right - at.Left, 0LL, kMaxSide)),
                     int(top + std::clamp((long long)at.Bottom - at.Top, 0LL, kMaxSide))};
    // This relies on the enum order: the four Checked states follow the four plain ones, so
    // Checked and every later state mean checked.
    bool checked = state >= TThemePartState::Checked;
    TThemeState s;
    switch (state) {
    case TThemePartState::Hot:
    case TThemePartState::CheckedHot:
        s = TThemeState::Hot;
        break;
    case TThemePartState::Pressed:
    case TThemePartState::CheckedPressed:
        s = TThemeState::Pressed;
        break;
    case TThemePartState::Disabled:
    case TThemePartState::CheckedDisabled:
        s = TThemeState::Disabled;
        break;
    default:
        s = TThemeState::Normal;
        break;
    }
    switch (part) {
    case TThemePart::CheckBox:
        // The theme's class name is not consulted here: the part alone picks the routine.
        DrawThemedCheckBox(canvas, rect, checked ? TCheckState::Checked : TCheckState::Unchecked, s);
        break;
    case TThemePart::RadioButton:
        DrawThemedRadioButton(canvas, rect, checked, s);
        break;
    case TThemePart::PushButton:
        DrawThemedPushButton(canvas, rect, s);
        break;
    case TThemePart::ComboButton:
        DrawThemedComboButton(canvas, rect, s);
        break;
    case TThemePart::SpinUp:
        // Spin arrows are drawn as scroll arrows pointing up and down.
        DrawThemedScrollArrow(canvas, rect, TScrollDirection::Up, s);
        break;
    case TThemePart::SpinDown:
        DrawThemedScrollArrow(canvas, rect, TScrollDirection::Down, s);
        break;
    case TThemePart::ScrollLeft:
        DrawThemedScrollArrow(canvas, rect, TScrollDirection::Left, s);
        break;
    case TThemePart::ScrollRight:
        DrawThemedScrollArrow(canvas, rect, TScrollDirection::Right, s);
        break;
    }
}

}  // namespace cb::grid
