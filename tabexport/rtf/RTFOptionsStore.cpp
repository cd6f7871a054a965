// The RTF exporter's settings in an INI-style store: one section per style,
// the strip styles numbered, the rest in "RTF".
#include "platform/rtl/IniFile.h"
#include "tabexport/core/TabExportOptions.h"
#include "tabexport/rtf/TabExportRTF.h"

namespace cb::tabexport {

// RTF sizes are half points in a 16-bit field.
constexpr int kMaxFontPoints = 16383;

void TrtfStyle::SaveToIni(cb::rtl::TCustomIniFile& store, const std::string& section) const {
    store.WriteText(section, "FontName", Font.Name());
    store.WriteInteger(section, "FontSize", Font.Size());
    store.WriteInteger(section, "FontColor", static_cast<int>(Font.Color()));
    store.WriteBool(section, "FontBold", Font.Bold());
    store.WriteBool(section, "FontItalic", Font.Italic());
    store.WriteBool(section, "FontUnderline", Font.Underline());
    store.WriteBool(section, "FontStrikeOut", Font.StrikeOut());
    store.WriteInteger(section, "BackgroundColor", static_cast<int>(BackgroundColor));
    store.WriteInteger(section, "HighlightColor", static_cast<int>(HighlightColor));
    store.WriteBool(section, "AllowHighlight", AllowHighlight);
    store.WriteBool(section, "AllowBackground", AllowBackground);
    store.WriteInteger(section, "Alignment", static_cast<int>(Alignment));
}

// SetDefault runs first, and every key is read with the reset field as its fallback. So a missing
// key gives the style's default, not the value the style held before. For example, a section with
// only FontSize=14 yields a default style at 14 points.
void TrtfStyle::LoadFromIni(const cb::rtl::TCustomIniFile& store, const std::string& section) {
    SetDefault();
    Font.SetName(store.ReadText(section, "FontName", Font.Name()));
    const int size = store.ReadInteger(section, "FontSize", Font.Size());
    // A size outside 1 .. kMaxFontPoints, such as 0 or 20000, is ignored and the default size
    // stays.
    if (size > 0 && size <= kMaxFontPoints) Font.SetSize(size);
    Font.SetColor(
        static_cast<cb::gfx::TColor>(store.ReadInteger(section, "FontColor", static_cast<int>(Font.Color()))));
    // The style is rebuilt bit by bit rather than merged. Each flag falls back to the default
    // font's own flag when its key is missing.
    cb::gfx::TFontStyles style = 0;
    if (store.ReadBool(section, "FontBold", Font.Bold())) style |= cb::gfx::fsBold;
    if (store.ReadBool(section, "FontItalic", Font.Italic())) style |= cb::gfx::fsItalic;
    if (store.ReadBool(section, "FontUnderline", Font.Underline())) style |= cb::gfx::fsUnderline;
    if (store.ReadBool(section, "FontStrikeOut", Font.StrikeOut())) style |= cb::gfx::fsStrikeOut;
    Font.SetStyle(style);
    BackgroundColor =
        static_cast<cb::gfx::TColor>(store.ReadInteger(section, "BackgroundColor", static_cast<int>(BackgroundColor)));
    HighlightColor =
        static_cast<cb::gfx::TColor>(store.ReadInteger(section, "HighlightColor", static_cast<int>(HighlightColor)));
    AllowHighlight = store.ReadBool(section, "AllowHighlight", AllowHighlight);
    AllowBackground = store.ReadBool(section, "AllowBackground", AllowBackground);
    Alignment = ReadEnum(store, section, "Alignment", Alignment, 4);
}

namespace {
const char* const kRtf = "RTF";
const char* const kStripPrefix = "RTF_STRIP_STYLE";
}  // namespace

// The base settings go first, then the "RTF" section and one section per style. Strip style i goes
// to "RTF_STRIP_STYLE" followed by i, so three styles use sections 0, 1 and 2. The prefix and
// count are then handed to EraseItemSections for the numbered sections beyond the list.
void TTabExportRTF::SaveOptions(cb::rtl::TCustomIniFile& store) {
    TTabExportFormatText::SaveOptions(store);
    store.WriteInteger(kRtf, "PageOrientation", static_cast<int>(Options.PageOrientation));
    store.WriteInteger(kRtf, "StripType", static_cast<int>(Options.StripType));
    store.WriteInteger(kRtf, "StripStyleCount", static_cast<int>(Options.StripStyles.size()));
    SaveLinesSection(store, "RTF_CAPTION_ALIGNS", "line", Options.CaptionAligns);
    Options.CaptionStyle.SaveToIni(store, "RTF_CAPTION_STYLE");
    Options.DataStyle.SaveToIni(store, "RTF_DATA_STYLE");
    Options.HeaderStyle.SaveToIni(store, "RTF_HEADER_STYLE");
    Options.FooterStyle.SaveToIni(store, "RTF_FOOTER_STYLE");
    const int n = static_cast<int>(Options.StripStyles.size());
    for (int i = 0; i < n; ++i) Options.StripStyles[size_t(i)].SaveToIni(store, kStripPrefix + std::to_string(i));
    EraseItemSections(store, kStripPrefix, n);
}

void TTabExportRTF::LoadOptions(const cb::rtl::TCustomIniFile& store) {
    TTabExportFormatText::LoadOptions(store);
    // Orientation and strip type go through ReadEnum with their current values as the fallback.
    Options.PageOrientation = ReadEnum(store, kRtf, "PageOrientation", Options.PageOrientation, 2);
    Options.StripType = ReadEnum(store, kRtf, "StripType", Options.StripType, 3);
    LoadLinesSection(store, "RTF_CAPTION_ALIGNS", Options.CaptionAligns);
    // A style without a section keeps its settings.
    auto load = [&](TrtfStyle& style, const std::string& section) {
        if (store.SectionExists(section)) style.LoadFromIni(store, section);
    };
    load(Options.CaptionStyle, "RTF_CAPTION_STYLE");
    load(Options.DataStyle, "RTF_DATA_STYLE");
    load(Options.HeaderStyle, "RTF_HEADER_STYLE");
    load(Options.FooterStyle, "RTF_FOOTER_STYLE");
    // The strip list is replaced only when the count key exists; a store without it leaves the
    // current strip styles as they are.
    if (store.ValueExists(kRtf, "StripStyleCount")) {
        // The whole list becomes fresh default styles before loading. A numbered section that is
        // missing therefore leaves its strip style at the defaults, unlike the four named styles
        // above.
        Options.StripStyles.assign(size_t(ReadItemCount(store, kRtf, "StripStyleCount")), TrtfStyle());
        for (size_t i = 0; i < Options.StripStyles.size(); ++i)
            Options.StripStyles[i].LoadFromIni(store, kStripPrefix + std::to_string(i));
    }
}

}  // namespace cb::tabexport
