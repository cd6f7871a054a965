/*
 * Parses numbered theme sections of an INI file into owned theme objects, and converts colours
 * between "RRGGBB" text and packed values. ParseFile reads the count, then builds one theme per
 * section through the colour, font-name and font-size readers, and adds each theme to the parser's
 * list only after all its keys are read. Each colour read goes through HexToColor, which throws on
 * bad text and so ends the parse; themes already added stay. ColorToHex reverses HexToColor's byte
 * order.
 */
#include "app/core/theme/GridTheme.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"

#include <algorithm>
#include <filesystem>

namespace cb::app {

namespace {

// More themes than this in one file is damage, not a theme list.
constexpr int kMaxThemes = 1000;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the two characters at start as one hexadecimal byte. A lone last character is taken as one
// digit, so "12345" gives 5 for the part at 4; a start at or past the end throws.
int HexPart(const std::string& text, std::size_t start) {
    const std::string part = start < text.size() ? text.substr(start, 2) : std::string();
    if (part.empty()) throw rtl::EConvertError("'" + text + "' is not a valid colour");
    int value = 0;
    for (char c : part) {
        const int d = HexDigit(c);
        if (d < 0) throw rtl::EConvertError("'" + text + "' is not a valid colour");
        value = value * 16 + d;
    }
    return value;
}

// A missing key reads as "000000", colour 0; a present key with a bad value throws out of the
// whole parse.
TColor ReadColor(const rtl::TCustomIniFile& ini, const std::string& section, const std::string& key) {
    return HexToColor(ini.ReadString(section, key, "000000"));
}

// A blank font name (no font at all) reads as the default font.
std::string ReadFontName(const rtl::TCustomIniFile& ini, const std::string& section, const std::string& key) {
    const std::string name = ini.ReadString(section, key, "Tahoma");
    return name.empty() ? "Tahoma" : name;
}

// A size outside 1..100 is pulled into that range: 0 becomes 1 and 250 becomes 100.
int ReadFontSize(const rtl::TCustomIniFile& ini, const std::string& section, const std::string& key) {
    return std::clamp(ini.ReadInteger(section, key, 8), TGridDisplayTheme::kMinFontSize,
                      TGridDisplayTheme::kMaxFontSize);
}

}  // namespace

const TDepthStyle& TGridDisplayTheme::ForDepth(int depth) const {
    // Depth 12 reads Depths[9] and depth -3 reads Depths[0], so no depth reaches outside the
    // array.
    return Depths[static_cast<std::size_t>(std::clamp(depth, 0, kDepthCount - 1))];
}

bool TThemeList::Add(std::unique_ptr<TGridDisplayTheme> theme) {
    if (!theme) return false;
    FThemes.push_back(std::move(theme));
    return true;
}

TGridDisplayTheme* TThemeList::FindByName(const std::string& name) const {
    for (const auto& t : FThemes)
        if (t->Name == name) return t.get();
    return nullptr;
}

TGridDisplayTheme* TThemeList::GetTheme(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return FThemes[static_cast<std::size_t>(index)].get();
}

bool TThemeParser::LoadFromFile(const std::string& path) {
    std::error_code ec;
    // The error-code overload keeps a failing filesystem query from throwing; such a path is
    // treated as absent.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    return ParseFile(path);
}

bool TThemeParser::ParseFile(const std::string& path) {
    try {
        rtl::TMemIniFile ini(path);
        // A negative count reads no themes; a count above kMaxThemes reads only the first 1000.
        const int count = std::min(ini.ReadInteger("Themes", "ThemeCount", 0), kMaxThemes);
        for (int i = 1; i <= count; ++i) {
            const std::string s = "Theme" + std::to_string(i);
            // Built apart and added only at the end, so a theme whose colour throws midway is
            // freed with the unique_ptr, not left half-read in the list.
            auto t = std::make_unique<TGridDisplayTheme>();
            t->Name = ini.ReadString(s, "Name", "Default");
            t->DimensionColor = ReadColor(ini, s, "DimensionColor");
            t->DimensionFontName = ReadFontName(ini, s, "DimensionFontName");
            t->DimensionFontColor = ReadColor(ini, s, "DimensionFontColor");
            t->DimensionFontSize = ReadFontSize(ini, s, "DimensionFontSize");
            t->DimensionFontBold = ini.ReadBool(s, "DimensionFontBold", false);
            t->SelectionColor = ReadColor(ini, s, "SelectionColor");
            t->BorderColor = ReadColor(ini, s, "BorderColor");
            t->DataColor = ReadColor(ini, s, "DataColor");
            t->DataFontName = ReadFontName(ini, s, "DataFontName");
            t->DataFontColor = ReadColor(ini, s, "DataFontColor");
            t->DataFontSize = ReadFontSize(ini, s, "DataFontSize");
            t->DataFontBold = ini.ReadBool(s, "DataFontBold", false);
            // Key suffixes run 1..10 while array indexes run 0..9: key "Depth3" fills Depths[2].
            for (int k = 1; k <= TGridDisplayTheme::kDepthCount; ++k) {
                const std::string n = std::to_string(k);
                TDepthStyle& d = t->Depths[static_cast<std::size_t>(k - 1)];
                d.Color = ReadColor(ini, s, "Depth" + n);
                d.FontName = ReadFontName(ini, s, "DepthFontName" + n);
                d.FontColor = ReadColor(ini, s, "DepthFontColor" + n);
                d.FontSize = ReadFontSize(ini, s, "DepthFontSize" + n);
                d.FontBold = ini.ReadBool(s, "DepthFontBold" + n, false);
            }
            FThemeList.Add(std::move(t));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TColor HexToColor(const std::string& text) {
    const int r = HexPart(text, 0);
    const int g = HexPart(text, 2);
    const int b = HexPart(text, 4);
    // Red goes in the low byte: "FF8000" gives r 255, g 128, b 0, packed as 0x0080FF.
    return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}

std::string ColorToHex(TColor color) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Walks the bytes from the lowest, so red comes out first: 0x0080FF gives "FF8000".
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned byte = (color >> shift) & 0xFF;
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

}  // namespace cb::app
