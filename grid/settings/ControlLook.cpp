/*
 * Setters for the look of the controls drawn in cells. Check and radio sizes are held by
 * HoldExtent, and plain values notify OnChange through SetProperty. The four glyphs are copied
 * whole through SetGlyph.
 */
#include "grid/settings/ControlLook.h"

#include "grid/util/GridLimits.h"

namespace cb::grid {

using cb::rtl::SetProperty;

// Glyph sizes are held to what a cell can be.
void TControlLook::SetCheckSize(int v) {
    SetProperty(FCheckSize, HoldExtent(v), OnChange);
}

void TControlLook::SetRadioSize(int v) {
    SetProperty(FRadioSize, HoldExtent(v), OnChange);
}

void TControlLook::SetControlStyle(TControlStyle v) {
    SetProperty(FControlStyle, v, OnChange);
}

void TControlLook::SetColor(TColor v) {
    SetProperty(FColor, v, OnChange);
}

void TControlLook::SetFlatButton(bool v) {
    SetProperty(FFlatButton, v, OnChange);
}

namespace {
// A glyph is replaced whole: no comparison, always announced.
void SetGlyph(cb::gfx::TBitmap& glyph, const cb::gfx::TBitmap& b, const TChangeEvent& changed) {
    // The glyph is assigned even when it equals the old one.
    glyph.Assign(b);
    // OnChange fires after every glyph assignment when it is set, unlike the compared values
    // above.
    if (changed) changed();
}
}  // namespace

void TControlLook::SetCheckedGlyph(const cb::gfx::TBitmap& b) {
    SetGlyph(FCheckedGlyph, b, OnChange);
}

void TControlLook::SetUnCheckedGlyph(const cb::gfx::TBitmap& b) {
    SetGlyph(FUnCheckedGlyph, b, OnChange);
}

void TControlLook::SetRadioOnGlyph(const cb::gfx::TBitmap& b) {
    SetGlyph(FRadioOnGlyph, b, OnChange);
}

void TControlLook::SetRadioOffGlyph(const cb::gfx::TBitmap& b) {
    SetGlyph(FRadioOffGlyph, b, OnChange);
}

}  // namespace cb::grid
