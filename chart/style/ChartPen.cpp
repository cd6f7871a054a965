/*
 * Adds visibility and small dots to the platform pen and binds change events as plain callbacks.
 * The fixed-colour pens set their starting look inside WithoutChangeEvent, so building one does
 * not fire the owner's callback.
 */
#include "chart/style/ChartPen.h"

#include "chart/core/PropertyRanges.h"
#include "platform/rtl/Property.h"

namespace cb::chart {

void BindChangeEvent(cb::gfx::TGraphicsObject& object, TChangeEvent onChange) {
    // An empty callback clears the object's change event instead of storing a callable that would
    // do nothing.
    if (onChange)
        object.OnChange = [f = std::move(onChange)](cb::gfx::TGraphicsObject&) { f(); };
    else
        object.OnChange = nullptr;
}

TChartPen::TChartPen(TChangeEvent onChange) {
    BindChangeEvent(*this, std::move(onChange));
}

void TChartPen::SetVisible(bool v) {
    cb::rtl::SetProperty(FSettings.Visible, v, [this] { Changed(); });
}

void TChartPen::SetSmallDots(bool v) {
    cb::rtl::SetProperty(FSettings.SmallDots, v, [this] { Changed(); });
}

void TChartPen::Assign(const cb::gfx::TPen& source) {
    if (this == &source) return;
    BeginUpdate();
    // The chart-only settings are copied as a whole and notify only if they differ. A plain pen as
    // source leaves them unchanged.
    if (auto* p = dynamic_cast<const TChartPen*>(&source))
        cb::rtl::SetProperty(FSettings, p->FSettings, [this] { Changed(); });
    cb::gfx::TPen::Assign(source);
    EndUpdate();
}

void TChartPen::Hold(cb::gfx::TPen::TSettings& s) const {
    s.Width = kPenWidthRange.Hold(s.Width);
    if (!kColorRange.Holds(s.Color)) s.Color = Color();  // a number that is no colour
}

TChartHiddenPen::TChartHiddenPen(TChangeEvent onChange) : TChartPen(std::move(onChange)) {
    WithoutChangeEvent(*this, [this] {
        SetVisible(false);
        // Hidden is also made the default, so a hidden pen is not stored as changed.
        SetDefaultVisible(false);
    });
}

TDottedGrayPen::TDottedGrayPen(TChangeEvent onChange) : TChartPen(std::move(onChange)) {
    WithoutChangeEvent(*this, [this] {
        SetColor(clGray);
        SetStyle(cb::gfx::psDot);
    });
}

TDarkGrayPen::TDarkGrayPen(TChangeEvent onChange) : TChartPen(std::move(onChange)) {
    WithoutChangeEvent(*this, [this] { SetColor(clGray); });
}

TWhitePen::TWhitePen(TChangeEvent onChange) : TChartPen(std::move(onChange)) {
    WithoutChangeEvent(*this, [this] { SetColor(clWhite); });
}

}  // namespace cb::chart
