/*
 * Decodes and encodes UTF-8 one code point at a time and folds case through a sorted table of
 * runs. FoldCase walks the text and takes ASCII bytes on a fast path; it decodes every other
 * sequence with DecodeUtf8, folds it with FoldCodePoint and writes it back with AppendUtf8. The
 * length and count helpers share DecodeUtf8's rules, so a byte that starts no valid sequence
 * counts as one character and every loop moves forward.
 */
#include "platform/rtl/CaseFold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace cb::rtl {

namespace {

// One run of the table: each code point from first to last whose distance from first is a multiple
// of stride folds by adding delta, and the code points between those stay as they are.
struct TFoldRun {
    uint32_t first, last;
    int32_t delta;
    uint32_t stride;
};

// Must be sorted by first, because FoldCodePoint searches it with upper_bound.
constexpr TFoldRun kRuns[] = {
#include "platform/rtl/CaseFoldTable.inc"
};

}  // namespace

char32_t FoldCodePoint(char32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    // The last run that starts at or before cp.
    const TFoldRun* it = std::upper_bound(std::begin(kRuns), std::end(kRuns), uint32_t(cp),
                                          [](uint32_t c, const TFoldRun& r) { return c < r.first; });
    // cp lies before the first run, so no run folds it.
    if (it == std::begin(kRuns)) return cp;
    --it;
    // cp stays when it lies past the run's end, or between the members a stride above 1 picks out.
    if (cp > it->last || (cp - it->first) % it->stride != 0) return cp;
    return char32_t(int64_t(cp) + it->delta);
}

std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    if (i >= s.size()) return 0;
    const auto b = [&](std::size_t k) { return uint8_t(s[i + k]); };
    const uint8_t c = b(0);
    std::size_t n;
    uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is invalid; this is checked before any
    // continuation byte is read.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // An overlong form decodes below its length's minimum (C0 80 gives 0, under 0x80) and is
    // rejected, as are values past 0x10FFFF and surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::size_t Utf8CharLength(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    if (uint8_t(text[i]) < 0x80) return 1;
    char32_t cp = 0;
    // An invalid byte counts as one, so a caller stepping by this length always moves forward.
    return std::max<std::size_t>(DecodeUtf8(text, i, cp), 1);
}

std::size_t Utf8CharCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += Utf8CharLength(text, i)) ++n;
    return n;
}

std::size_t InvalidUtf8At(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (uint8_t(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(text, i, cp);
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::string FoldCase(std::string_view text) {
    std::string out;
    // Only a first size: a folded code point may take a different number of bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const uint8_t c = uint8_t(text[i]);
        if (c < 0x80) {
            out += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(text, i, cp);
        if (n == 0) {
            out += text[i++];  // not UTF-8: the byte as it is
            continue;
        }
        AppendUtf8(FoldCodePoint(cp), out);
        i += n;
    }
    return out;
}

}  // namespace cb::rtl
