// The PDF exporter's settings in an INI-style store: page and table in
// "PDF", a section per font. Page sizes and margins are kept in points.
#include "platform/rtl/IniFile.h"
#include "tabexport/core/TabExportOptions.h"
#include "tabexport/pdf/TabExportPDF.h"

namespace cb::tabexport {

namespace {

// Section that holds the page and table settings; each font is stored in a section of its own,
// named in kFonts.
const char* const kPdf = "PDF";

// Pairs a font's section name with a pointer to the matching TPDFOptions member, so SaveOptions
// and LoadOptions handle all four fonts in one loop through Options.*f.Font.
struct TNamedFont {
    const char* Section;
    TPDFFont TPDFOptions::*Font;
};
const TNamedFont kFonts[] = {
    {"PDF_HEADER_FONT", &TPDFOptions::HeaderFont},
    {"PDF_CAPTION_FONT", &TPDFOptions::CaptionFont},
    {"PDF_DATA_FONT", &TPDFOptions::DataFont},
    {"PDF_FOOTER_FONT", &TPDFOptions::FooterFont},
};

// Reads a point value from the "PDF" section. A missing key, a value below min, or a value above
// kMaxPagePoints keeps current. For example, a stored PageWidth of 0 with min 1 leaves the width
// as it was.
int ReadPoints(const cb::rtl::TCustomIniFile& store, const std::string& ident, int current, int min) {
    const int v = store.ReadInteger(kPdf, ident, current);
    return v >= min && v <= kMaxPagePoints ? v : current;
}

}  // namespace

// Sets every field directly, without the room check the setters make and without SetOrientation's
// swap. The caller must first check LeavesRoom. Width, height and margins must already be in the
// given orientation.
void TTabExportPDFPageOptions::RestorePoints(TTabExportPageFormat format, TTabExportPageOrientation orientation,
                                             int width, int height, int left, int right, int top, int bottom) {
    FFormat = format;
    FOrientation = orientation;
    FWidth = width;
    FHeight = height;
    FLeft = left;
    FRight = right;
    FTop = top;
    FBottom = bottom;
}

// Writes the base class's settings first. Margins are derived back from the print box. Since
// GetPrintBox puts Right at width - right - 1, the stored MarginRight equals the right margin:
// width 595 and right 42 give Right 552, and 595 - 1 - 552 = 42.
void TTabExportPDF::SaveOptions(cb::rtl::TCustomIniFile& store) {
    TTabExportFormatText::SaveOptions(store);
    const TTabExportPDFPageOptions& p = Options.PageOptions;
    store.WriteInteger(kPdf, "PageFormat", p.Format());
    store.WriteInteger(kPdf, "Units", p.Units);
    store.WriteInteger(kPdf, "Orientation", p.Orientation());
    store.WriteInteger(kPdf, "PageWidth", p.WidthPoints());
    store.WriteInteger(kPdf, "PageHeight", p.HeightPoints());
    const TPDFBox print = p.GetPrintBox();
    store.WriteInteger(kPdf, "MarginLeft", print.Left);
    store.WriteInteger(kPdf, "MarginRight", p.WidthPoints() - 1 - print.Right);
    store.WriteInteger(kPdf, "MarginTop", p.HeightPoints() - 1 - print.Top);
    store.WriteInteger(kPdf, "MarginBottom", print.Bottom);
    store.WriteFloat(kPdf, "RowSpacing", Options.RowSpacing);
    store.WriteFloat(kPdf, "ColSpacing", Options.ColSpacing);
    store.WriteInteger(kPdf, "GridLineWidth", Options.GridLineWidth);
    store.WriteInteger(kPdf, "GridLineColor", static_cast<int>(Options.GridLineColor));
    for (const TNamedFont& f : kFonts) {
        const TPDFFont& font = Options.*f.Font;
        store.WriteInteger(f.Section, "BaseFont", font.BaseFont);
        store.WriteInteger(f.Section, "FontSize", font.FontSize);
        store.WriteInteger(f.Section, "FontEncoding", font.FontEncoding);
        store.WriteInteger(f.Section, "FontColor", static_cast<int>(font.FontColor));
    }
}

// Page values are read in points, defaulting to the current ones, and are applied together only
// when they leave room. Format and orientation are read only in that case. ReadEnum is given one
// past each enum's last value as its bound.
void TTabExportPDF::LoadOptions(const cb::rtl::TCustomIniFile& store) {
    TTabExportFormatText::LoadOptions(store);
    TTabExportPDFPageOptions& p = Options.PageOptions;
    p.Units = ReadEnum(store, kPdf, "Units", p.Units, unDot + 1);
    // Taken before anything changes, so that every margin's default is the current margin in
    // points.
    const TPDFBox print = p.GetPrintBox();
    const int w = ReadPoints(store, "PageWidth", p.WidthPoints(), 1);
    const int h = ReadPoints(store, "PageHeight", p.HeightPoints(), 1);
    const int l = ReadPoints(store, "MarginLeft", print.Left, 0);
    const int r = ReadPoints(store, "MarginRight", p.WidthPoints() - 1 - print.Right, 0);
    const int t = ReadPoints(store, "MarginTop", p.HeightPoints() - 1 - print.Top, 0);
    const int b = ReadPoints(store, "MarginBottom", print.Bottom, 0);
    // Margins that leave no room keep the page as it was.
    if (TTabExportPDFPageOptions::LeavesRoom(w, h, l, r, t, b))
        p.RestorePoints(ReadEnum(store, kPdf, "PageFormat", p.Format(), pfUser + 1),
                        ReadEnum(store, kPdf, "Orientation", p.Orientation(), poLandscape + 1), w, h, l, r, t, b);
    // A NaN fails both comparisons, so like any value outside 0..kMaxSpacing it keeps the current
    // spacing.
    const double rows = store.ReadFloat(kPdf, "RowSpacing", Options.RowSpacing);
    if (rows >= 0 && rows <= kMaxSpacing) Options.RowSpacing = rows;
    const double cols = store.ReadFloat(kPdf, "ColSpacing", Options.ColSpacing);
    if (cols >= 0 && cols <= kMaxSpacing) Options.ColSpacing = cols;
    const int line = store.ReadInteger(kPdf, "GridLineWidth", Options.GridLineWidth);
    if (line >= 0 && line <= kMaxGridLineWidth) Options.GridLineWidth = line;
    // The grid line colour is taken as stored, with no range check.
    Options.GridLineColor =
        static_cast<cb::gfx::TColor>(store.ReadInteger(kPdf, "GridLineColor", static_cast<int>(Options.GridLineColor)));
    // Each font's size must lie in 1..kMaxPDFFontSize, or the current size stays. Base font and
    // encoding go through ReadEnum with their own bounds.
    for (const TNamedFont& f : kFonts) {
        TPDFFont& font = Options.*f.Font;
        font.BaseFont = ReadEnum(store, f.Section, "BaseFont", font.BaseFont, poZapfDingbats + 1);
        const int size = store.ReadInteger(f.Section, "FontSize", font.FontSize);
        if (size >= 1 && size <= kMaxPDFFontSize) font.FontSize = size;
        font.FontEncoding = ReadEnum(store, f.Section, "FontEncoding", font.FontEncoding, poPDFDocEncoding + 1);
        font.FontColor =
            static_cast<cb::gfx::TColor>(store.ReadInteger(f.Section, "FontColor", static_cast<int>(font.FontColor)));
    }
}

}  // namespace cb::tabexport
