#include "chart/style/PlotShadow.h"

#include "chart/core/PlotGeometry.h"
#include "chart/core/PropertyRanges.h"
#include "chart/style/PlotGradient.h"

#include "platform/rtl/Property.h"

#include <algorithm>

namespace cb::chart {

TPlotShadow::TPlotShadow(TChangeEvent onChange) : OnChange(std::move(onChange)) {}

void TPlotShadow::Changed() {
    if (OnChange) OnChange();
}

// A number that is no colour leaves the colour as it was.
void TPlotShadow::SetColor(TColor v) {
    if (!kColorRange.Holds(std::int64_t(v))) return;
    cb::rtl::SetProperty(FSettings.Color, v, OnChange);
}

// Offsets are held to what a stored chart and the editor take, so that a
// shadow added to a coordinate or a text's extent stays within an int.
void TPlotShadow::SetHorizSize(int v) {
    cb::rtl::SetProperty(FSettings.HorizSize, kShadowSizeRange.Hold(v), OnChange);
}

void TPlotShadow::SetVertSize(int v) {
    cb::rtl::SetProperty(FSettings.VertSize, kShadowSizeRange.Hold(v), OnChange);
}

void TPlotShadow::SetSmooth(bool v) {
    cb::rtl::SetProperty(FSettings.Smooth, v, OnChange);
}

void TPlotShadow::SetTransparency(int v) {
    cb::rtl::SetProperty(FSettings.Transparency, std::clamp(v, 0, 100), OnChange);
}

int TPlotShadow::Size() const {
    return std::max(FSettings.HorizSize, FSettings.VertSize);
}

void TPlotShadow::SetSize(int v) {
    v = kShadowSizeRange.Hold(v);
    if (FSettings.HorizSize != v || FSettings.VertSize != v) {
        FSettings.HorizSize = v;
        FSettings.VertSize = v;
        Changed();
    }
}

void TPlotShadow::Assign(const TPlotShadow& s) {
    FSettings = s.FSettings;
}

}  // namespace cb::chart
