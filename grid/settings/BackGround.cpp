/*
 * Setters for the grid's background picture. Top and Left pass through HoldPos before being
 * stored, and the plain values notify through SetProperty with OnChange. The bitmap and Assign
 * copy the picture and then call OnChange through CallOut when one is set.
 */
#include "grid/settings/BackGround.h"

#include "grid/util/GridLimits.h"
#include "platform/rtl/Event.h"

namespace cb::grid {

using cb::rtl::SetProperty;

// The picture's place is held to the screen's reach.
void TBackGround::SetTop(int v) {
    SetProperty(FSettings.Top, HoldPos(v), OnChange);
}

void TBackGround::SetLeft(int v) {
    SetProperty(FSettings.Left, HoldPos(v), OnChange);
}

void TBackGround::SetDisplay(TBackGroundDisplay v) {
    SetProperty(FSettings.Display, v, OnChange);
}

void TBackGround::SetBitmap(const cb::gfx::TBitmap& b) {
    // The picture is copied and announced without comparing it to the old one.
    FBitmap.Assign(b);
    if (OnChange) cb::rtl::CallOut(OnChange);
}

void TBackGround::SetCells(TBackGroundCells v) {
    SetProperty(FSettings.Cells, v, OnChange);
}

void TBackGround::Assign(const TBackGround& s) {
    FSettings = s.FSettings;
    FBitmap.Assign(s.FBitmap);
    if (OnChange) cb::rtl::CallOut(OnChange);
}

}  // namespace cb::grid
