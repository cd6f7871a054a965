/*
 * Converts UTF-8 text into the byte forms PDF content uses. NextCodePoint decodes one code point
 * at a time, WinAnsiCode and WinAnsiChar map between code points and code page 1252 bytes through
 * the 32-entry table, and Utf8ToWinAnsi chains the two. The escapes and std::to_chars number
 * formatting give the same output whatever the locale.
 */
#include "platform/rtl/PdfText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace cb::rtl {

namespace {

// Unicode code points of WinAnsi codes 0x80..0x9F (0: none).
const char32_t kWinAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte gives the length; the bytes 0x80..0xC1 (stray continuations and overlong
    // two-byte leads) give 0 and decode as U+FFFD.
    int len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || i + std::size_t(len) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // 0x7F >> len keeps the lead byte's payload bits. For é, C3 A9: len is 2, 0xC3 & 0x1F = 3,
    // then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char t = b(i + std::size_t(k));
        if ((t & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong three- and four-byte forms, UTF-16 surrogates and values past U+10FFFF are
    // rejected. Only one byte is consumed, so decoding resumes at the next byte.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
        ++i;
        return 0xFFFD;
    }
    i += std::size_t(len);
    return cp;
}

int WinAnsiCode(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int k = 0; k < 32; ++k)
        if (kWinAnsiHigh[k] == codePoint) return 0x80 + k;
    return -1;
}

char32_t WinAnsiChar(unsigned char code) {
    return code >= 0x80 && code < 0xA0 ? kWinAnsiHigh[code - 0x80] : char32_t(code);
}

std::string Utf8ToWinAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Each code point becomes one byte, so the input length bounds the output. U+FFFD is not in
    // the table, so malformed input also comes out as '?'.
    for (std::size_t i = 0; i < utf8.size();) {
        int code = WinAnsiCode(NextCodePoint(utf8, i));
        out += code >= 0 ? static_cast<char>(code) : '?';
    }
    return out;
}

std::string PdfEscapeString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c == 127) {
            char oct[5];
            std::snprintf(oct, sizeof oct, "\\%03o", c);
            out += oct;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string PdfName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        // Regular characters stand as they are; a delimiter, "#", a blank or
        // a byte outside printable ASCII as #xx.
        if (c > 32 && c < 127 && !std::strchr("()<>[]{}/%#", c)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            // A blank becomes #20 and '#' itself becomes #23, so a reader can undo every escape.
            std::snprintf(hex, sizeof hex, "#%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string PdfNumber(double value, int decimals) {
    std::string s;
    AppendPdfNumber(s, value, decimals);
    return s;
}

void AppendPdfNumber(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    // Far past what a reader takes, and within what the buffer holds.
    value = std::clamp(value, -1e15, 1e15);
    decimals = std::clamp(decimals, 0, 20);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    const std::string_view s(buf, std::size_t(r.ptr - buf));
    // No "-0.00": a number that rounds to zero has no sign.
    const bool zero = s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos;
    out.append(zero ? s.substr(1) : s);
}

}  // namespace cb::rtl
