/*
 * Turns text, fonts and colours into RTF and keeps the font and colour tables in step with the
 * output stream. Writing a table records where it starts. A font or colour first met after that is
 * spliced into the written table by InsertText, which shifts everything after it and any recorded
 * table position behind the splice. Fonts are matched by name without regard to case, and colours
 * by value through FColorIndex; anything new is appended to its table.
 */
#include "tabexport/rtf/RTFWriter.h"
#include "platform/rtl/Strings.h"

#include "platform/rtl/Streams.h"
#include "tabexport/core/TabExportTypes.h"
#include "tabexport/core/Utf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace cb::tabexport {

namespace {

// Only values whose high byte is zero count as RGB: 0x0000FF passes, 0xFF000000 does not.
bool IsRealColor(cb::gfx::TColor c) {
    return (c & 0xFF000000u) == 0;
}

}  // namespace

std::string TRTFFontTableItem::Text() const {
    // A ';' ends a name in the font table, and a line break is no part of
    // one: neither is written.
    std::string name;
    for (char c : FontName)
        if (c != ';' && static_cast<unsigned char>(c) >= 0x20) name += c;
    // Number 2, family "nil" and name "Arial" give "{\f2\fnil Arial;}".
    return "{\\f" + std::to_string(Number) + "\\f" + Family + " " + RTFEscape(name) + ";}";
}

std::string TRTFColorTableItem::Text() const {
    // Red 255, green 0 and blue 0 give "\red255\green0\blue0;".
    return "\\red" + std::to_string(Red) + "\\green" + std::to_string(Green) + "\\blue" + std::to_string(Blue) + ";";
}

std::string RTFEscape(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // NextCodePoint moves i past the code point it returns, which the CR branch relies on when
        // it peeks at utf8[i].
        char32_t cp = NextCodePoint(utf8, i);
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\n') {
            out += "\\line ";
        } else if (cp == '\r') {
            // CR LF and a lone CR both end a line once
            if (i >= utf8.size() || utf8[i] != '\n') out += "\\line ";
        } else if (cp == '\t') {
            out += "\\tab ";
        } else if (cp < 0x20) {
            // other control characters are dropped
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (int code = WinAnsiCode(cp); code >= 0) {
            static const char* digits = "0123456789abcdef";
            out += "\\'";
            out += digits[(code >> 4) & 15];
            out += digits[code & 15];
        } else {
            auto unit = [&](unsigned v) { out += "\\u" + std::to_string(static_cast<int16_t>(v)) + "?"; };
            // A code point above 0xFFFF goes out as a surrogate pair. For example, 0x10400 minus
            // 0x10000 is 0x400, giving units 0xD801 and 0xDC00.
            if (cp > 0xFFFF) {
                cp -= 0x10000;
                unit(0xD800 + (cp >> 10));
                unit(0xDC00 + (cp & 0x3FF));
            } else {
                unit(cp);
            }
        }
    }
    return out;
}

std::string TTabRTFWriter::AlignToStr(TTabExportColAlign align) {
    switch (align) {
    case ecaLeft:
        return "\\ql";
    case ecaCenter:
        return "\\qc";
    case ecaRight:
        return "\\qr";
    }
    // An alignment outside the three cases yields no control word.
    return {};
}

void TTabRTFWriter::WriteHeader() {
    // With the default header this writes "\rtf1\ansi\deff0\deftab720".
    WriteLine("\\rtf" + std::to_string(Header.Version) + "\\" + Header.CharSet + "\\deff" +
              std::to_string(Header.DefaultFont) + "\\deftab" + std::to_string(Header.DefaultTab));
}

void TTabRTFWriter::WriteFontTable() {
    std::string s = "{\\fonttbl";
    for (const auto& f : FFontTable) s += f.Text();
    // The position is taken before the line is written, so it points at the opening "{\fonttbl".
    FFontTableAt = Stream()->Position();
    WriteLine(s + "}");
}

void TTabRTFWriter::WriteColorTable() {
    std::string s = "{\\colortbl";
    for (const auto& c : FColorTable) s += c.Text();
    FColorTableAt = Stream()->Position();
    WriteLine(s + "}");
}

void TTabRTFWriter::AddFont(const std::string& fontName) {
    int number = 0;
    // The new number is one above the highest in use, or 0 when the table is empty.
    for (const auto& f : FFontTable) number = std::max(number, f.Number + 1);
    // This is computed before the push, from the old length. FontTableLength counts "{\fonttbl" (9
    // bytes), "}" and a two-byte line end, so minus 3 lands on the closing brace.
    const std::int64_t at = FFontTableAt + FontTableLength() - 3;  // before the table's closing "}"
    FFontTable.push_back({number, "nil", fontName});
    if (FFontTableAt >= 0) InsertText(at, FFontTable.back().Text());
}

void TTabRTFWriter::AddColor(cb::gfx::TColor color) {
    // ColorTableLength's 13 is "{\colortbl" (10 bytes), "}" and the two-byte line end, so minus 3
    // again lands on the closing brace.
    const std::int64_t at = FColorTableAt + ColorTableLength() - 3;
    FColorTable.push_back({static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                           static_cast<int>((color >> 16) & 0xFF)});
    // emplace keeps the first entry for a value. A colour that is not RGB still gets a table entry
    // but no index entry.
    if (IsRealColor(color)) FColorIndex.emplace(color, static_cast<int>(FColorTable.size()) - 1);
    if (FColorTableAt >= 0) InsertText(at, FColorTable.back().Text());
}

void TTabRTFWriter::ClearTables() {
    FFontTable.clear();
    FColorTable.clear();
    FColorIndex.clear();
    // A position of -1 means AddFont and AddColor only append to the table and insert nothing.
    FFontTableAt = FColorTableAt = -1;
}

std::int64_t TTabRTFWriter::FontTableLength() const {
    std::int64_t n = 12;
    for (const auto& f : FFontTable) n += static_cast<std::int64_t>(f.Text().size());
    return n;
}

std::int64_t TTabRTFWriter::ColorTableLength() const {
    std::int64_t n = 13;
    for (const auto& c : FColorTable) n += static_cast<std::int64_t>(c.Text().size());
    return n;
}

std::string TTabRTFWriter::FontToRTF(const cb::gfx::TFont& font, bool writeIt) {
    return FontToRTF(font.Name(), font.Size(), writeIt);
}

std::string TTabRTFWriter::FontToRTF(const std::string& fontName, int pointSize, bool writeIt) {
    int number = -1;
    for (const auto& f : FFontTable)
        if (cb::rtl::SameText(f.FontName, fontName)) {
            number = f.Number;
            break;
        }
    if (number < 0) {
        AddFont(fontName);
        number = FFontTable.back().Number;
    }
    // Half-points are positive; a size the font does not give is 12 points.
    const long long points = pointSize == 0 ? 12 : std::min(std::llabs(static_cast<long long>(pointSize)), 1638LL);
    std::string text = "\\f" + std::to_string(number) + "\\fs" + std::to_string(points * 2);
    if (writeIt) WriteLine(text);
    return text;
}

std::string TTabRTFWriter::ColorToRTF(cb::gfx::TColor color, int kind) {
    // Backgrounds and highlights that are not RGB produce nothing, so the reader's default
    // applies.
    if (!IsRealColor(color)) return kind == 0 ? "\\cf0" : "";
    int index = -1;
    if (const auto found = FColorIndex.find(color); found != FColorIndex.end()) index = found->second;
    if (index < 0) {
        AddColor(color);
        index = static_cast<int>(FColorTable.size()) - 1;
    }
    static const char* words[] = {"\\cf", "\\cbpat", "\\highlight"};
    // A kind outside 0 .. 2 falls back to \cf.
    return words[kind < 0 || kind > 2 ? 0 : kind] + std::to_string(index);
}

// Throws when the position lies outside 0 .. stream size. Everything from the position to the end
// is read into memory, then the text and that tail are written back. The stream grows by the
// text's length and is left positioned at its end, so later writes append.
void TTabRTFWriter::InsertText(std::int64_t position, const std::string& text) {
    auto* stream = Stream();
    std::int64_t size = stream->Size();
    if (position < 0 || position > size)
        throw ETabExportError("RTF table position " + std::to_string(position) + " is outside the document (" +
                              std::to_string(size) + " bytes)");
    std::string tail;
    try {
        tail.resize(static_cast<size_t>(size - position));
    } catch (const std::bad_alloc&) {
        // A tail too large to hold becomes an ETabExportError instead of escaping as bad_alloc.
        throw ETabExportError("VirtualAlloc failed! :-(");
    }
    stream->SetPosition(position);
    if (!tail.empty()) stream->ReadBuffer(tail.data(), tail.size());
    stream->SetPosition(position);
    stream->WriteBuffer(text);
    stream->WriteBuffer(tail);
    // the tables after the insertion moved with it
    const auto moved = static_cast<std::int64_t>(text.size());
    // Only a table starting strictly after the insertion point moves. The table receiving the text
    // starts before it and keeps its position.
    for (std::int64_t* at : {&FFontTableAt, &FColorTableAt})
        if (*at > position) *at += moved;
}

}  // namespace cb::tabexport
