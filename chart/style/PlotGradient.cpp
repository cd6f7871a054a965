/*
 * Holds a gradient's settings (colours, direction, balance, radial centre, visibility and an
 * optional middle colour) and reports changes through the OnChange callback given at construction.
 * Setters hold numbers to fixed ranges and pass over numbers that are no colour. Each setter then
 * hands the value and OnChange to SetProperty. The middle colour is kept as a value plus a flag,
 * so switching it off keeps the last colour. Assign copies settings without reporting a change.
 */
#include "chart/style/PlotGradient.h"

#include "chart/core/PlotGeometry.h"
#include "chart/core/PropertyRanges.h"
#include "platform/gfx/Canvas.h"

#include "platform/rtl/Property.h"

#include <algorithm>
#include <cmath>

namespace cb::chart {

TCustomPlotGradient::TCustomPlotGradient(TChangeEvent onChange) : OnChange(std::move(onChange)) {}

void TCustomPlotGradient::Changed() {
    if (OnChange) OnChange();
}

// Numbers are held to what a stored chart and the editor take; a number
// that is no colour is passed over.
void TCustomPlotGradient::SetBalance(int v) {
    cb::rtl::SetProperty(FSettings.Balance, kGradientBalanceRange.Hold(v), OnChange);
}

void TCustomPlotGradient::SetDirection(TGradientDirection v) {
    cb::rtl::SetProperty(FSettings.Direction, v, OnChange);
}

void TCustomPlotGradient::SetEndColor(TColor v) {
    if (!kColorRange.Holds(v)) return;
    cb::rtl::SetProperty(FSettings.EndColor, v, OnChange);
}

void TCustomPlotGradient::SetRadialX(int v) {
    cb::rtl::SetProperty(FSettings.RadialX, kGradientRadialRange.Hold(v), OnChange);
}

void TCustomPlotGradient::SetRadialY(int v) {
    cb::rtl::SetProperty(FSettings.RadialY, kGradientRadialRange.Hold(v), OnChange);
}

void TCustomPlotGradient::SetStartColor(TColor v) {
    if (!kColorRange.Holds(v)) return;
    cb::rtl::SetProperty(FSettings.StartColor, v, OnChange);
}

void TCustomPlotGradient::SetVisible(bool v) {
    cb::rtl::SetProperty(FSettings.Visible, v, OnChange);
}

void TCustomPlotGradient::SetMidColor(TColor c) {
    if (!kColorRange.Holds(c)) return;
    // clNone clears only the flag and MidColor keeps its value, so a later EnableMidColor brings
    // back the same colour.
    if (c == clNone) {
        if (FSettings.HasMidColor) {
            FSettings.HasMidColor = false;
            Changed();
        }
        return;
    }
    // A change is reported when the colour is newly switched on or differs from the current one;
    // setting the same active colour again reports nothing.
    if (!FSettings.HasMidColor || FSettings.MidColor != c) {
        FSettings.MidColor = c;
        FSettings.HasMidColor = true;
        Changed();
    }
}

void TCustomPlotGradient::EnableMidColor() {
    if (!FSettings.HasMidColor) {
        FSettings.HasMidColor = true;
        Changed();
    }
}

// The whole settings block is copied and Changed is not called, so no OnChange fires here.
void TCustomPlotGradient::Assign(const TCustomPlotGradient& s) {
    FSettings = s.FSettings;
}

void TPlotFontGradient::SetOutline(bool v) {
    cb::rtl::SetProperty(FSettings.Outline, v, [this] { Changed(); });
}

void TPlotFontGradient::Assign(const TCustomPlotGradient& source) {
    TCustomPlotGradient::Assign(source);
    // When the source is also a font gradient, its own settings, Outline among them, come over as
    // well.
    if (auto* f = dynamic_cast<const TPlotFontGradient*>(&source)) FSettings = f->FSettings;
}

}  // namespace cb::chart
