/*
 * Keeps an optional picture alongside the platform brush settings. The picture is made on first
 * use, and changes made to it in place reach the brush's change event. Assign carries the picture
 * before the plain settings, inside one update.
 */
#include "chart/style/ChartBrush.h"

#include "chart/core/PropertyRanges.h"
#include "chart/style/ChartPen.h"
#include "platform/gfx/Bitmap.h"

namespace cb::chart {

void TChartBrush::Hold(cb::gfx::TBrush::TSettings& s) const {
    if (!kColorRange.Holds(s.Color)) s.Color = Color();
}

TChartBrush::TChartBrush(TChangeEvent onChange) {
    SetColor(clDefault);
    BindChangeEvent(*this, std::move(onChange));
}

TChartBrush::~TChartBrush() = default;

cb::gfx::TBitmap& TChartBrush::Image() {
    if (!FImage) {
        FImage = std::make_unique<cb::gfx::TBitmap>();
        // A picture changed in place changes the brush.
        FImage->OnChange = [this] { Changed(); };
    }
    return *FImage;
}

void TChartBrush::SetImage(const cb::gfx::TBitmap* image) {
    if (!image) {
        // Freeing signals a change only when there was a picture.
        if (FImage) {
            FImage.reset();
            Changed();
        }
        return;
    }
    // Passing the brush's own picture does nothing.
    if (image == FImage.get()) return;
    Image().Assign(*image);  // tells the brush's owner
}

void TChartBrush::Assign(const cb::gfx::TBrush& source) {
    if (this == &source) return;
    BeginUpdate();
    // A plain platform brush as source leaves the picture as it is.
    if (auto* b = dynamic_cast<const TChartBrush*>(&source)) SetImage(b->FImage.get());
    cb::gfx::TBrush::Assign(source);
    EndUpdate();
}

}  // namespace cb::chart
