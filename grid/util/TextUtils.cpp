/*
 * Byte-string helpers for cell text, UTF-8 wherever characters matter. ParseRowColRef rests on
 * ReadCleanInt, which rests on ReadLeadingInt. VisibleText trims lines with CutText and TailText,
 * which step off continuation bytes so no character is split. CountClosingQuotes repeats
 * ClosingQuotePos on what is left of the text. No function keeps state between calls.
 */
#include "grid/util/TextUtils.h"

#include "platform/rtl/CaseFold.h"
#include "platform/rtl/Strings.h"

#include <QChar>

#include <algorithm>

namespace cb::grid {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int FieldHexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ReadLeadingInt(std::string_view text, int& value, bool& clean) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        neg = text[i] == '-';
        ++i;
    }
    // Hexadecimal after "$" or "0x"; a "0x" without a hex digit is the
    // integer 0 followed by the "x".
    int base = 10;
    // "$" commits to hex even without a digit after it, so "$" or "$g" reads no integer and
    // returns false.
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
               FieldHexDigit(text[i + 2]) >= 0) {
        base = 16;
        i += 2;
    }
    size_t start = i;
    long long v = 0;
    while (i < text.size()) {
        const int d = base == 16 ? FieldHexDigit(text[i]) : IsDigit(text[i]) ? text[i] - '0' : -1;
        if (d < 0) break;
        v = v * base + d;
        // The limit is 2147483648, the magnitude of INT_MIN, so "-2147483648" passes here, and one
        // more hex digit stays far inside long long; on false, value and clean are left as they
        // were.
        if (v > 2147483648LL) return false;
        ++i;
    }
    if (i == start) return false;
    if (neg) v = -v;
    // Only positive overflow is left to refuse: "$80000000" fails, "-$80000000" gives INT_MIN.
    if (v > 2147483647LL) return false;
    value = int(v);
    // Trailing blanks also make it unclean: "12 " gives 12 with clean false.
    clean = i == text.size();
    return true;
}

bool ReadCleanInt(std::string_view text, int& value) {
    bool clean = false;
    return ReadLeadingInt(text, value, clean) && clean;
}

// --- text --------------------------------------------------------------------

int PosInUpperCase(std::string_view pattern, std::string_view text) {
    // Only the text is upper-cased; the pattern is searched as given, so it must already be upper
    // case to match.
    return cb::rtl::Pos(pattern, cb::rtl::UpperCase(text));
}

int FirstCharPos(char c, std::string_view text) {
    size_t p = text.find(c);
    // 1-based: 'b' in "abc" gives 2, an absent character 0.
    return p == std::string_view::npos ? 0 : int(p) + 1;
}

int FirstCharPosOut(char c, std::string_view text, int& pos) {
    int p = FirstCharPos(c, text);
    // pos keeps its old value when the character is absent.
    if (p > 0) pos = p;
    return p;
}

int PosWithOut(std::string_view pattern, std::string_view text, int& pos) {
    pos = cb::rtl::Pos(pattern, text);
    return pos;
}

char FirstCharInSet(std::string_view set, std::string_view text) {
    for (char c : text)
        if (set.find(c) != std::string_view::npos) return c;
    return '\0';
}

void FillWithChar(std::string& text, char c) {
    // One copy of c per character as cb::rtl::Utf8CharCount counts them, not one per byte.
    text.assign(cb::rtl::Utf8CharCount(text), c);
}

std::string CollapseRepeatedChar(char c, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A c is dropped only when the previous input byte and the last output byte are both c, so
        // each run of c shrinks to one: "a--b" with '-' gives "a-b".
        if (text[i] == c && !out.empty() && out.back() == c && i > 0 && text[i - 1] == c) continue;
        out += text[i];
    }
    return out;
}

std::string BackslashNToCR(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Backslash followed by n becomes a single CR, with no LF; a lone trailing backslash is
        // kept.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\r';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// Every `from` in text becomes CR LF.
void CharToCRLF(std::string& text, char from, std::size_t extra) {
    std::string out;
    out.reserve(text.size() + extra);
    for (char c : text) {
        if (c == from)
            out += "\r\n";
        else
            out += c;
    }
    text = std::move(out);
}

}  // namespace

void LFToCRLF(std::string& text) {
    if (text.find('\n') == std::string::npos) return;
    CharToCRLF(text, '\n', 8);
}

void TildeToCRLF(std::string& text) {
    CharToCRLF(text, '~', 0);
}

void QuoteMultiLineText(std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of each CR LF pair is dropped and its LF kept, so a, CR LF, b becomes a LF b
        // inside the quotes; a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    out += '"';
    text = std::move(out);
}

void ExtractFirstLine(std::string& text, bool keepRest, std::string& line) {
    size_t cr = text.find('\r');
    // Only CR breaks a line: a text without one goes wholly to line and text is emptied, whatever
    // keepRest says.
    if (cr == std::string::npos) {
        line = text;
        text.clear();
        return;
    }
    line = text.substr(0, cr);
    size_t rest = cr + 1;
    if (rest < text.size() && text[rest] == '\n') ++rest;
    if (keepRest)
        text.erase(0, rest);
    else
        text.clear();
}

int CountTextLines(std::string_view text, bool multiLine) {
    if (!multiLine) return 1;
    // Lines are counted by CR, so CR LF counts once and an LF alone not at all.
    return 1 + int(std::count(text.begin(), text.end(), '\r'));
}

void OemToAnsiText(std::string& text) {
    // The upper half of code page 437; the lower half is ASCII.
    static const char16_t kHigh[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
        0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
        0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
        0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
        0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
        0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
        0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
        0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    if (std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; })) return;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char c : text) {
        const unsigned char b = (unsigned char)c;
        if (b < 0x80) {
            out += c;
            continue;
        }
        const char16_t u = kHigh[b - 0x80];
        // Values below 0x800 take two UTF-8 bytes, the others three: 0x00E9 gives C3 A9, 0x2591
        // gives E2 96 91.
        if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
        }
        out += char(0x80 | (u & 0x3F));
    }
    text = std::move(out);
}

std::string_view CutText(std::string_view text, std::size_t max) {
    if (text.size() <= max) return text;
    // Back to the start of a UTF-8 character.
    std::size_t n = max;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

namespace {

// The last bytes of a text, at most max, from a character's start.
std::string_view TailText(std::string_view text, std::size_t max) {
    if (text.size() <= max) return text;
    std::size_t from = text.size() - max;
    while (from < text.size() && ((unsigned char)text[from] & 0xC0) == 0x80) ++from;
    return text.substr(from);
}

}  // namespace

std::string VisibleText(std::string_view text, const TTextBox& box) {
    // A character is at least a pixel wide and at most 4 bytes long; a few
    // more allow for what a line's edge cuts.
    const std::size_t perLine = 4 * (std::size_t(std::max(box.Width, 0)) + 8);
    const auto part = [&](std::string_view line) {
        if (line.size() <= perLine) return line;
        if (box.Align == taRightJustify) return TailText(line, perLine);
        // Centred: cut to the first (size + perLine) / 2 bytes, then keep the last perLine of
        // those; 1000 bytes with perLine 432 keep bytes 284 to 716, the middle.
        if (box.Align == taCenter) return TailText(CutText(line, (line.size() + perLine) / 2), perLine);
        return CutText(line, perLine);
    };
    if (box.SingleLine) return std::string(part(text));
    // Several lines are drawn from the top: the first ones that fit.
    const std::size_t lines = std::size_t(std::max(box.Height, 0) / std::max(box.LineHeight, 1)) + 2;
    std::string out;
    std::size_t used = 0, pos = 0;
    while (used < lines) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (box.Wrap) {
            // A line broken at words takes at least one line of the box for
            // every perLine bytes.
            out += CutText(line, perLine * (lines - used));
            // The whole line's length sets the count, so a 1000-byte line with perLine 432 uses 2;
            // used may pass lines and end the loop.
            used += std::max<std::size_t>(1, line.size() / perLine);
        } else {
            out += part(line);
            ++used;
        }
        if (end >= text.size() || used >= lines) break;
        std::size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        // The text's own break bytes (CR, LF or CR LF) are copied, so the result's lines line up
        // with the text's.
        out += text.substr(end, next - end);
        pos = next;
    }
    return out;
}

char LowerAsciiChar(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string CapitaliseName(std::string_view text) {
    static const std::string_view kSeparators = " ',-.";
    std::string out;
    out.reserve(text.size());
    bool capNext = true;
    const size_t total = cb::rtl::Utf8CharCount(text);
    size_t written = 0;  // characters
    size_t firstMc = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        const size_t n = cb::rtl::Utf8CharLength(text, i);
        char32_t cp = 0;
        // Space, apostrophe, comma, hyphen and dot are copied and make the next letter a capital:
        // "o'neil-smith" gives "O'Neil-Smith".
        if (n == 1 && kSeparators.find(text[i]) != std::string_view::npos) {
            out += text[i];
            capNext = true;
        } else if (cb::rtl::DecodeUtf8(text, i, cp) == n) {
            cb::rtl::AppendUtf8(capNext ? QChar::toTitleCase(cp) : QChar::toLower(cp), out);
            capNext = false;
        } else {
            out.append(text.substr(i, n));  // not UTF-8: kept as it is
            capNext = false;
        }
        i += n;
        ++written;
        // After this character: special capitals.
        const size_t pos = out.size();
        // These checks run after capNext was cleared for this character, so they override it;
        // "mcdonald" gives "McDonald".
        if (out == "Mc") capNext = true;
        // The first " Mc" of the text: found once, as its "c" is written.
        if (firstMc == std::string::npos && pos >= 3 && out.compare(pos - 3, 3, " Mc") == 0) firstMc = pos - 3;
        // True only just after the "c" of the first " Mc" is written, so "ann mcbride" gives "Ann
        // McBride"; any later " Mc" gets no capital.
        if (firstMc != std::string::npos && firstMc + 3 == pos && pos > 2) capNext = true;
        // Within a text's last two characters, an " I" or " II" just written capitalises the next
        // one: "john iii" gives "John III".
        if (written + 2 >= total) {
            if ((out.size() >= 2 && out.compare(out.size() - 2, 2, " I") == 0) ||
                (out.size() >= 3 && out.compare(out.size() - 3, 3, " II") == 0))
                capNext = true;
        }
    }
    return out;
}

bool IsURLOrMail(std::string_view text) {
    return text.find("://") != std::string_view::npos || text.find("mailto:") != std::string_view::npos;
}

void StripURLScheme(std::string& text) {
    size_t p = text.find("://");
    if (p != std::string::npos) {
        text.erase(0, p + 3);
        return;
    }
    p = text.find("mailto:");
    if (p != std::string::npos) text.erase(0, p + 7);
}

TCellTextKind CellTextKind(std::string_view t, bool htmlEnabled) {
    // Checks go in order: formula, wide-text mark, rich-text mark, then, only when enabled, the
    // case-sensitive HTML tags; an empty text is plain.
    if (t.empty()) return ctkPlain;
    if (t[0] == '=') return ctkFormula;
    if (t.size() >= 2 && t[0] == '|' && t[1] == '\\') return ctkWideText;
    if (t.size() >= 2 && t[0] == '{' && t[1] == '\\') return ctkRichText;
    if (htmlEnabled)
        // "</", "<B" or "<I" anywhere.
        for (size_t p = t.find('<'); p != std::string_view::npos && p + 1 < t.size(); p = t.find('<', p + 1))
            if (t[p + 1] == '/' || t[p + 1] == 'B' || t[p + 1] == 'I') return ctkHTML;
    return ctkPlain;
}

std::u16string DecodeWideText(std::string_view text) {
    std::u16string wide;
    // Starts at byte 2, past the mark, without checking it; bytes 0x00 0x41 give the character
    // 0x0041.
    for (size_t i = 2; i + 1 < text.size(); i += 2)
        wide += char16_t((unsigned char)text[i] * 256 + (unsigned char)text[i + 1]);
    return wide;
}

std::string EncodeWideText(std::u16string_view text) {
    std::string s = "|\\";
    s.reserve(2 + text.size() * 2);
    for (char16_t c : text) {
        s += char((c >> 8) & 0xFF);
        s += char(c & 0xFF);
    }
    return s;
}

bool ParseRowColRef(std::string_view text, TGridCoord& cell) {
    std::string t = cb::rtl::UpperCase(text);
    // Upper-casing first lets "r3c4" through; texts of three characters or fewer are refused.
    if (t.size() <= 3 || t[0] != 'R') return false;
    size_t c = t.find('C');
    if (c == std::string::npos) return false;
    int row = 0;
    int col = 0;
    if (!ReadCleanInt(std::string_view(t).substr(1, c - 1), row) ||
        !ReadCleanInt(std::string_view(t).substr(c + 1), col))
        return false;
    // Column first: "R3C4" gives column 4, row 3.
    cell = {col, row};
    return true;
}

// --- CSV fields --------------------------------------------------------------

int ClosingQuotePos(char quote, std::string_view text, int& pos) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != quote) {
            ++i;
            continue;
        }
        // A run of quotes is measured whole: an even run inside the text is escaped quotes and is
        // skipped; an odd run, or any run reaching the end, closes the field.
        size_t run = 0;
        while (i + run < text.size() && text[i + run] == quote) ++run;
        size_t last = i + run - 1;
        if (i + run == text.size() || run % 2 == 1) {
            // pos is the 1-based position of the run's last quote: in ab""c"d the pair is skipped
            // and pos is 6.
            pos = int(last) + 1;
            return pos;
        }
        i += run;
    }
    return 0;
}

int CountClosingQuotes(char quote, std::string_view text) {
    int count = 0;
    int pos = 0;
    while (!text.empty() && ClosingQuotePos(quote, text, pos) > 0) {
        ++count;
        // Each round drops the text through the closing quote found; pos is at least 1, so the
        // text shrinks and the loop ends.
        text.remove_prefix(size_t(pos));
    }
    return count;
}

int CountChar(char c, std::string_view text) {
    return int(std::count(text.begin(), text.end(), c));
}

}  // namespace cb::grid
