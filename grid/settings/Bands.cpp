/*
 * Setters for the banded row colours. Toggling Active notifies OnChange through SetProperty.
 * Colour and length changes go through ActiveChanged, which notifies only while bands are active.
 * Both lengths are held by HoldCount to kMaxGridRows.
 */
#include "grid/settings/Bands.h"

#include "grid/util/GridLimits.h"
#include "platform/rtl/Event.h"

namespace cb::grid {

using cb::rtl::SetProperty;

void TBands::ActiveChanged() {
    if (FActive && OnChange) cb::rtl::CallOut(OnChange);
}

void TBands::SetActive(bool value) {
    SetProperty(FActive, value, OnChange);
}

void TBands::SetPrimaryColor(TColor value) {
    SetProperty(FPrimaryColor, value, [this] { ActiveChanged(); });
}

void TBands::SetSecondaryColor(TColor value) {
    SetProperty(FSecondaryColor, value, [this] { ActiveChanged(); });
}

// A band is at most as long as a grid can be.
void TBands::SetPrimaryLength(int value) {
    SetProperty(FPrimaryLength, HoldCount(value, kMaxGridRows), [this] {
        // Period is recomputed before ActiveChanged, so a listener sees the new sum. For example,
        // lengths 2 and 3 give 5.
        FPeriod = FPrimaryLength + FSecondaryLength;
        ActiveChanged();
    });
}

void TBands::SetSecondaryLength(int value) {
    SetProperty(FSecondaryLength, HoldCount(value, kMaxGridRows), [this] {
        FPeriod = FPrimaryLength + FSecondaryLength;
        ActiveChanged();
    });
}

}  // namespace cb::grid
