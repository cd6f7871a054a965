/*
 * Measures text widths with the canvas of a 1×1 bitmap. For each font it caches the advance of
 * every ASCII character, so ASCII text is summed without canvas calls; any other text goes to the
 * canvas. Widths finds a font's cache by a key built from name, size, style and underline. It also
 * remembers the font it returned last, so repeated calls with an equal font skip building the key.
 */
#include "tabexport/xls/TextMeasure.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "tabexport/core/Utf.h"

#include <algorithm>

namespace cb::tabexport {

struct TTextMeasure::TFontWidths {
    TxlsFont Font;
    std::array<int, 128> Advance;
};

TTextMeasure::TTextMeasure() : FBitmap(std::make_unique<cb::gfx::TBitmap>(1, 1)) {}
TTextMeasure::~TTextMeasure() = default;

TTextMeasure::TFontWidths& TTextMeasure::Widths(const TxlsFont& font) {
    // The shortcut compares whole fonts with ==, while the map key holds only name, size, style
    // and underline.
    if (FLast && FLast->Font == font) return *FLast;
    std::string key = font.Name + "|" + std::to_string(font.Size) + "|" + std::to_string(font.Style) + "|" +
                      std::to_string(int(font.Underline));
    auto& slot = FFonts[key];
    if (!slot) {
        slot = std::make_unique<TFontWidths>();
        slot->Font = font;
        font.AssignTo(FBitmap->Canvas().Font());
        for (int c = 0; c < 128; ++c) {
            char ch = char(c);
            // Control characters below 32 add nothing, so "a\tb" measures as the width of "a" plus
            // "b".
            slot->Advance[size_t(c)] = c < 32 ? 0 : FBitmap->Canvas().TextWidth(std::string_view(&ch, 1));
        }
    }
    FLast = slot.get();
    return *slot;
}

int TTextMeasure::TextWidth(std::string_view text, const TxlsFont& font) {
    TFontWidths& w = Widths(font);
    if (IsAscii(text)) {
        int sum = 0;
        for (char c : text) sum += w.Advance[static_cast<unsigned char>(c)];
        return sum;
    }
    // The canvas font is set again because Widths sets it only when it fills a new cache entry, so
    // after a cache hit the canvas may still hold another font.
    font.AssignTo(FBitmap->Canvas().Font());
    return FBitmap->Canvas().TextWidth(text);
}

int TTextMeasure::ZeroWidth() {
    // Never returns 0, even when "0" measures zero wide.
    return std::max(TextWidth("0"), 1);
}

}  // namespace cb::tabexport
