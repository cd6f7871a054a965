/*
 * Maps between the workbook's fixed colour palette and the graphics layer's fonts, and holds small
 * helpers of the cell format types. kColors pairs each palette entry with a name, a colour value
 * and a further number, and XlsColorInfo indexes it by TxlsColor. TxlsFont::AssignFrom and
 * AssignTo convert a TFont into the workbook's font fields and back, with the colour going through
 * the palette both ways. TxlsFieldFormats keeps per-field formats in a list searched by field
 * name.
 */
#include "tabexport/xls/XlsFormat.h"

#include "platform/gfx/GdiObjects.h"
#include "platform/rtl/Strings.h"

namespace cb::tabexport {

namespace {

// The table is looked up by position, so its order must follow the values of TxlsColor.
const TxlsColorInfo kColors[kXlsColorCount] = {
    {"Black", 0x00000000, 8},
    {"Brown", 0x00003399, 60},
    {"Olive Green", 0x00003333, 59},
    {"Dark Green", 0x00003300, 58},
    {"Dark Teal", 0x00663300, 56},
    {"Dark Blue", 0x00800000, 18},
    {"Indigo", 0x00993333, 62},
    {"Gray-80%", 0x00333333, 63},
    {"Dark Red", 0x00000080, 16},
    {"Orange", 0x000066FF, 53},
    {"Dark Yellow", 0x00008080, 19},
    {"Green", 0x00008000, 17},
    {"Teal", 0x00808000, 21},
    {"Blue", 0x00FF0000, 12},
    {"Blue-Gray", 0x00996666, 54},
    {"Gray-50%", 0x00808080, 23},
    {"Red", 0x000000FF, 10},
    {"Light Orange", 0x000099FF, 52},
    {"Lime", 0x0000CC99, 50},
    {"Sea Green", 0x00669933, 57},
    {"Aqua", 0x00CCCC33, 49},
    {"Light Blue", 0x00FF6633, 48},
    {"Violet", 0x00800080, 20},
    {"Gray-40%", 0x00969696, 55},
    {"Pink", 0x00FF00FF, 14},
    {"Gold", 0x0000CCFF, 51},
    {"Yellow", 0x0000FFFF, 13},
    {"Bright Green", 0x0000FF00, 11},
    {"Turquoise", 0x00FFFF00, 15},
    {"Sky Blue", 0x00FFCC00, 40},
    {"Plum", 0x00663399, 61},
    {"Gray-25%", 0x00C0C0C0, 22},
    {"Rose", 0x00CC99FF, 45},
    {"Tan", 0x0099CCFF, 47},
    {"Light Yellow", 0x0099FFFF, 43},
    {"Liht Green", 0x00CCFFCC, 42},
    {"Light Turquoise", 0x00FFFFCC, 41},
    {"Pale Blue", 0x00FFCC99, 44},
    {"Lavender", 0x00FF99CC, 46},
    {"White", 0x00FFFFFF, 9},
};

}  // namespace

const TxlsColorInfo& XlsColorInfo(TxlsColor color) {
    int i = int(color);
    // A colour out of range falls back to entry 0 rather than reading past the table.
    return kColors[i >= 0 && i < kXlsColorCount ? i : 0];
}

void TxlsFont::AssignFrom(const cb::gfx::TFont& font) {
    Size = font.Size();
    // Style is cleared first, so bold, italic and strike-out set by an earlier assignment do not
    // survive.
    Style = 0;
    SetStyle(xfsBold, font.Bold());
    SetStyle(xfsItalic, font.Italic());
    SetStyle(xfsStrikeOut, font.StrikeOut());
    // Any underline becomes single underline.
    Underline = font.Underline() ? fulSingle : fulNone;
    // Only these fifteen exact colour values map to a palette entry. Any other value, including a
    // near match, becomes clrBlack.
    switch (font.Color()) {
    case 0x000080:
        Color = clrDarkRed;
        break;
    case 0x0000FF:
        Color = clrRed;
        break;
    case 0x008000:
        Color = clrGreen;
        break;
    case 0x008080:
        Color = clrDarkYellow;
        break;
    case 0x00FF00:
        Color = clrBrightGreen;
        break;
    case 0x00FFFF:
        Color = clrYellow;
        break;
    case 0x800000:
        Color = clrDarkBlue;
        break;
    case 0x800080:
        Color = clrViolet;
        break;
    case 0x808000:
        Color = clrTeal;
        break;
    case 0x808080:
        Color = clrGray50Percent;
        break;
    case 0xC0C0C0:
        Color = clrGray25Percent;
        break;
    case 0xFF0000:
        Color = clrBlue;
        break;
    case 0xFF00FF:
        Color = clrPink;
        break;
    case 0xFFFF00:
        Color = clrTurquoise;
        break;
    case 0xFFFFFF:
        Color = clrWhite;
        break;
    default:
        Color = clrBlack;
        break;
    }
    // Script is reset to none.
    Script = fscNone;
    Charset = font.Charset();
    Name = font.Name();
}

void TxlsFont::AssignTo(cb::gfx::TFont& font) const {
    font.SetName(Name);
    font.SetSize(Size);
    cb::gfx::TFontStyles s = 0;
    // Any underline other than fulNone sets the font's underline style.
    if (Style & xfsBold) s |= cb::gfx::fsBold;
    if (Style & xfsItalic) s |= cb::gfx::fsItalic;
    if (Style & xfsStrikeOut) s |= cb::gfx::fsStrikeOut;
    if (Underline != fulNone) s |= cb::gfx::fsUnderline;
    font.SetStyle(s);
    // The colour comes from the palette entry, so only palette colours ever reach the font.
    font.SetColor(XlsColorInfo(Color).Color);
    font.SetCharset(Charset);
}

bool TxlsBorders::Any() const {
    // True if any of the six borders, diagonals included, has a style other than bstNone.
    for (const TxlsBorder* b : {&Left, &Right, &Top, &Bottom, &DiagDown, &DiagUp})
        if (b->Style != bstNone) return true;
    return false;
}

bool TxlsFormat::IsDefault() const {
    // A format is default when it equals a freshly constructed one.
    return *this == TxlsFormat();
}

void SetBoldFormat(TxlsFormat& format) {
    // Reset first, so only bold remains of whatever format was there.
    format.Reset();
    format.Font.SetStyle(xfsBold, true);
}

TxlsFieldFormat& TxlsFieldFormats::Add() {
    // Returns the new last element for the caller to fill in.
    FItems.emplace_back();
    return FItems.back();
}

const TxlsFieldFormat* TxlsFieldFormats::Find(const std::string& fieldName) const {
    // Returns the first entry whose FieldName matches under SameText, or nullptr when none does.
    for (const auto& f : FItems)
        if (cb::rtl::SameText(f.FieldName, fieldName)) return &f;
    return nullptr;
}

}  // namespace cb::tabexport
