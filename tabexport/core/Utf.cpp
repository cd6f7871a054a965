/*
 * Walks UTF-8 text one code point at a time through NextCodePoint, which advances the byte
 * position it is given. On that walk it counts characters, converts to UTF-16 and cuts text at
 * whole code points.
 */
#include "tabexport/core/Utf.h"

namespace cb::tabexport {

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) NextCodePoint(text, i);
    return n;
}

std::size_t AppendUtf16(std::string_view text, std::u16string& out) {
    std::size_t before = out.size();
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = NextCodePoint(text, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Code points from U+10000 take a surrogate pair: U+1F600 becomes 0xF600, then 0xD83D
            // and 0xDE00.
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out.size() - before;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // One byte of UTF-8 never yields more than one UTF-16 unit, so the byte count is enough.
    out.reserve(text.size());
    AppendUtf16(text, out);
    return out;
}

std::string Utf8Left(std::string_view text, std::size_t maxChars) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < maxChars && i < text.size(); ++n) NextCodePoint(text, i);
    return std::string(text.substr(0, i));
}

std::string Utf16Left(std::string_view text, std::size_t maxUnits) {
    std::size_t i = 0;
    for (std::size_t units = 0; i < text.size();) {
        std::size_t next = i;
        const std::size_t need = NextCodePoint(text, next) >= 0x10000 ? 2 : 1;
        // A pair that would pass the limit is left out whole: "a" followed by U+1F600 with
        // maxUnits 2 gives "a".
        if (units + need > maxUnits) break;
        units += need;
        i = next;
    }
    return std::string(text.substr(0, i));
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) units += NextCodePoint(text, i) >= 0x10000 ? 2 : 1;
    return units;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace cb::tabexport
