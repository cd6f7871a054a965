// The XLS exporter's settings in an INI-style store: a section per cell
// format, field formats and strip styles numbered, the rest in "XLS".
#include "platform/gfx/Color.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "tabexport/core/TabExportOptions.h"
#include "tabexport/xls/TabExportXLS.h"

#include <algorithm>

namespace cb::tabexport {

namespace {

// Writes the colour's 0x00BBGGRR value as text through ColorToString. ReadColor parses the same
// form back and compares it with the palette values.
void WriteColor(cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& ident, TxlsColor c) {
    store.WriteString(section, ident, cb::gfx::ColorToString(XlsColorInfo(c).Color));
}

// The palette colour of the stored colour text; not among the 40: defaultValue.
TxlsColor ReadColor(const cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& ident,
                    TxlsColor defaultValue) {
    // An absent or empty key gives defaultValue. Text that does not parse, or a value that matches
    // none of the 40 palette colours, gives black. When two entries share a value, the first one
    // in enumeration order wins.
    const std::string text = store.ReadString(section, ident, "");
    if (text.empty()) return defaultValue;
    cb::gfx::TColor value;
    try {
        value = cb::gfx::StringToColor(text);
    } catch (const cb::rtl::Exception&) {
        return clrBlack;
    }
    for (int i = 0; i < kXlsColorCount; ++i)
        if (XlsColorInfo(TxlsColor(i)).Color == value) return TxlsColor(i);
    return clrBlack;
}

// Two keys per border: the style as an integer under name, and the colour under name plus "Color",
// for example "BorderTop" and "BorderTopColor".
void SaveBorder(cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& name,
                const TxlsBorder& b) {
    store.WriteInteger(section, name, b.Style);
    WriteColor(store, section, name + "Color", b.Color);
}

void LoadBorder(const cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& name,
                TxlsBorder& b) {
    // The fourth argument of ReadEnum is one past the last enumerator, here bstSlantedDashDot + 1.
    b.Style = ReadEnum(store, section, name, bstNone, bstSlantedDashDot + 1);
    b.Color = ReadColor(store, section, name + "Color", clrBlack);
}

const char* const kXls = "XLS";
const char* const kFieldPrefix = "XLS_FIELD_FORMAT";
const char* const kStripPrefix = "XLS_STRIP_STYLE";

// A pointer to a TXLSOptions member lets one loop in SaveOptions and one in LoadOptions handle all
// six named formats.
struct TNamedFormat {
    const char* Section;
    TxlsFormat TXLSOptions::*Format;
};
const TNamedFormat kOptionFormats[] = {
    {"XLS_HEADER_FORMAT", &TXLSOptions::HeaderFormat}, {"XLS_CAPTIONS_FORMAT", &TXLSOptions::CaptionsFormat},
    {"XLS_DATA_FORMAT", &TXLSOptions::DataFormat},     {"XLS_AGGREGATE_FORMAT", &TXLSOptions::AggregateFormat},
    {"XLS_FOOTER_FORMAT", &TXLSOptions::FooterFormat}, {"XLS_HYPERLINK_FORMAT", &TXLSOptions::HyperlinkFormat},
};

}  // namespace

// Only the top, bottom, left and right borders are written. Diagonal borders, script, charset,
// indent and wrap get no keys.
void TxlsFormat::SaveToStore(cb::rtl::TCustomIniFile& store, const std::string& section) const {
    const TxlsFormat& f = *this;
    store.WriteText(section, "FontName", f.Font.Name);
    store.WriteInteger(section, "FontSize", f.Font.Size);
    WriteColor(store, section, "FontColor", f.Font.Color);
    store.WriteBool(section, "FontBold", f.Font.Style & xfsBold);
    store.WriteBool(section, "FontItalic", f.Font.Style & xfsItalic);
    store.WriteBool(section, "FontStrikeOut", f.Font.Style & xfsStrikeOut);
    store.WriteInteger(section, "FontUnderline", f.Font.Underline);
    store.WriteInteger(section, "HorAlignment", f.Alignment.Horizontal);
    store.WriteInteger(section, "VertAlignment", f.Alignment.Vertical);
    SaveBorder(store, section, "BorderTop", f.Borders.Top);
    SaveBorder(store, section, "BorderBottom", f.Borders.Bottom);
    SaveBorder(store, section, "BorderLeft", f.Borders.Left);
    SaveBorder(store, section, "BorderRight", f.Borders.Right);
    store.WriteInteger(section, "FillPattern", f.Fill.Pattern);
    WriteColor(store, section, "FillBackground", f.Fill.Background);
    WriteColor(store, section, "FillForeground", f.Fill.Foreground);
}

void TxlsFormat::LoadFromStore(const cb::rtl::TCustomIniFile& store, const std::string& section) {
    TxlsFormat& f = *this;
    f.Font.Name = store.ReadText(section, "FontName", "arial");
    const int size = store.ReadInteger(section, "FontSize", 10);
    // A size outside 1 .. 409, such as 0 or 500, becomes 10.
    f.Font.Size = size >= 1 && size <= 409 ? size : 10;  // the sizes a workbook shows
    f.Font.Color = ReadColor(store, section, "FontColor", clrBlack);
    // Style is cleared first because SetStyle only sets or clears one bit at a time, so bits from
    // before the load would otherwise survive.
    f.Font.Style = 0;
    f.Font.SetStyle(xfsBold, store.ReadBool(section, "FontBold", false));
    f.Font.SetStyle(xfsItalic, store.ReadBool(section, "FontItalic", false));
    f.Font.SetStyle(xfsStrikeOut, store.ReadBool(section, "FontStrikeOut", false));
    f.Font.Underline = ReadEnum(store, section, "FontUnderline", fulNone, fulDoubleAccounting + 1);
    f.Alignment.Horizontal = ReadEnum(store, section, "HorAlignment", halGeneral, halFill + 1);
    f.Alignment.Vertical = ReadEnum(store, section, "VertAlignment", valBottom, valJustify + 1);
    LoadBorder(store, section, "BorderTop", f.Borders.Top);
    LoadBorder(store, section, "BorderBottom", f.Borders.Bottom);
    LoadBorder(store, section, "BorderLeft", f.Borders.Left);
    LoadBorder(store, section, "BorderRight", f.Borders.Right);
    f.Fill.Pattern = ReadEnum(store, section, "FillPattern", ptNone, ptThinThinSpots + 1);
    f.Fill.Background = ReadColor(store, section, "FillBackground", clrWhite);
    f.Fill.Foreground = ReadColor(store, section, "FillForeground", clrBlack);
}

// The field name and width are written before the shared format keys and the aggregate after them,
// all in one section.
void TxlsFieldFormat::SaveToStore(cb::rtl::TCustomIniFile& store, const std::string& section) const {
    store.WriteText(section, "FieldName", FieldName);
    store.WriteInteger(section, "Width", Width);
    TxlsFormat::SaveToStore(store, section);
    store.WriteInteger(section, "Aggregate", Aggregate);
}

void TxlsFieldFormat::LoadFromStore(const cb::rtl::TCustomIniFile& store, const std::string& section) {
    FieldName = store.ReadText(section, "FieldName", "");
    // A negative stored width becomes 0.
    Width = std::max(0, store.ReadInteger(section, "Width", 0));
    TxlsFormat::LoadFromStore(store, section);
    Aggregate = ReadEnum(store, section, "Aggregate", aggNone, aggMax + 1);
}

// List items go to sections named by prefix and 0-based index, for example XLS_FIELD_FORMAT0. The
// item count goes under "XLS", so loading knows how many sections to read.
void TTabExportXLS::SaveOptions(cb::rtl::TCustomIniFile& store) {
    TTabExportFormatText::SaveOptions(store);
    store.WriteText(kXls, "PageHeader", Options.PageHeader);
    store.WriteText(kXls, "PageFooter", Options.PageFooter);
    store.WriteText(kXls, "SheetTitle", Options.SheetTitle());
    store.WriteInteger(kXls, "StripType", StripType);
    store.WriteInteger(kXls, "HeaderRows", HeaderRows);
    store.WriteInteger(kXls, "FooterRows", FooterRows);
    store.WriteInteger(kXls, "StartDataCol", StartDataCol);
    store.WriteBool(kXls, "AutoCalcColWidth", AutoCalcColWidth);
    for (const TNamedFormat& f : kOptionFormats) (Options.*f.Format).SaveToStore(store, f.Section);
    store.WriteInteger(kXls, "FieldFormatCount", FieldFormats.Count());
    for (int i = 0; i < FieldFormats.Count(); ++i)
        FieldFormats.Items(i).SaveToStore(store, kFieldPrefix + std::to_string(i));
    // Called with the count just written, once the items' sections exist.
    EraseItemSections(store, kFieldPrefix, FieldFormats.Count());
    store.WriteInteger(kXls, "StripStyleCount", int(StripStyles.size()));
    for (size_t i = 0; i < StripStyles.size(); ++i) StripStyles[i].SaveToStore(store, kStripPrefix + std::to_string(i));
    EraseItemSections(store, kStripPrefix, int(StripStyles.size()));
}

// Every read falls back to the current value, so a missing key keeps the current setting. Negative
// row and column numbers are clamped to 0.
void TTabExportXLS::LoadOptions(const cb::rtl::TCustomIniFile& store) {
    TTabExportFormatText::LoadOptions(store);
    Options.PageHeader = store.ReadText(kXls, "PageHeader", Options.PageHeader);
    Options.PageFooter = store.ReadText(kXls, "PageFooter", Options.PageFooter);
    Options.SetSheetTitle(store.ReadText(kXls, "SheetTitle", Options.SheetTitle()));
    StripType = ReadEnum(store, kXls, "StripType", StripType, ssRow + 1);
    HeaderRows = std::max(0, store.ReadInteger(kXls, "HeaderRows", HeaderRows));
    FooterRows = std::max(0, store.ReadInteger(kXls, "FooterRows", FooterRows));
    StartDataCol = std::max(0, store.ReadInteger(kXls, "StartDataCol", StartDataCol));
    AutoCalcColWidth = store.ReadBool(kXls, "AutoCalcColWidth", AutoCalcColWidth);
    for (const TNamedFormat& f : kOptionFormats)
        if (store.SectionExists(f.Section)) (Options.*f.Format).LoadFromStore(store, f.Section);
    // The field formats are replaced only when a count key exists; without one, the current list
    // stays.
    if (store.ValueExists(kXls, "FieldFormatCount")) {
        FieldFormats.Clear();
        const int n = ReadItemCount(store, kXls, "FieldFormatCount");
        // Add appends to a deque, so the reference it returns stays valid while LoadFromStore
        // fills it in.
        for (int i = 0; i < n; ++i) FieldFormats.Add().LoadFromStore(store, kFieldPrefix + std::to_string(i));
    }
    if (store.ValueExists(kXls, "StripStyleCount")) {
        // Sizes the list to the stored count with default formats, then fills each one from its
        // numbered section.
        StripStyles.assign(size_t(ReadItemCount(store, kXls, "StripStyleCount")), TxlsFormat());
        for (size_t i = 0; i < StripStyles.size(); ++i)
            StripStyles[i].LoadFromStore(store, kStripPrefix + std::to_string(i));
    }
}

}  // namespace cb::tabexport
