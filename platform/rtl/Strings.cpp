/*
 * Implements ASCII case mapping, trimming, 1-based searching, pattern replacement, integer and
 * float conversion both ways, markup escaping, doubled-quote quoting and '/'-separated file name
 * handling. Every function takes a string_view and returns a new string or value, and no state is
 * shared between calls. All integer readers go through ParseInteger. Each Str-to-value function
 * wraps its Try form, either with Converted, which throws EConvertError, or with ConvertedOr,
 * which returns a default. Both float writers lay out their text through FloatText.
 */
#include "platform/rtl/Strings.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace cb::rtl {

namespace {

// Only 'A'..'Z' and 'a'..'z' change, so every other byte, including each byte of a UTF-8 sequence,
// passes through and a text keeps its byte length.
char LowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
char UpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
// Every byte up to 0x20 counts as blank, so tabs, newlines and other control characters trim like
// spaces; the unsigned cast keeps bytes of 0x80 and above from reading as negative and being
// trimmed.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Any other character gives -1, which ParseInteger treats as a failed parse.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = LowerChar(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Narrows the view without copying; an empty or all-blank input gives an empty view because both
// ends stop where they meet.
std::string_view TrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Parses into an unsigned magnitude; bits limits hex (which may fill every
// bit), decimal is checked by the caller against the signed range.
bool ParseInteger(std::string_view s, int bits, long long& out) {
    // Prefixes are taken in a fixed order: surrounding blanks first, then one sign, then one hex
    // marker. So "-$FF" and " 0x1f " parse, but "$-FF" fails on the '-' digit.
    s = TrimView(s);
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    bool hex = false;
    if (!s.empty() && s[0] == '$') {
        hex = true;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    } else if (!s.empty() && (s[0] == 'x' || s[0] == 'X')) {
        hex = true;
        s.remove_prefix(1);
    }
    // A lone sign or marker ("-", "$", "0x") leaves no digits and fails.
    if (s.empty()) return false;
    unsigned long long v = 0;
    if (hex) {
        // bits/4 is the digit count that fills the type: 8 for 32 bits, 16 for 64. Longer text
        // passes only when the surplus leading digits are '0', so with 32 bits "$0000000FF" drops
        // one zero and reads 255, while "$100000000" fails.
        if (s.size() > static_cast<std::size_t>(bits / 4)) {
            // Leading zeros are fine.
            std::size_t extra = s.size() - static_cast<std::size_t>(bits / 4);
            for (std::size_t i = 0; i < extra; ++i)
                if (s[i] != '0') return false;
            s.remove_prefix(extra);
        }
        for (char c : s) {
            int d = HexDigit(c);
            if (d < 0) return false;
            // No more than bits/4 digits remain here, so v cannot overflow 64 bits.
            v = (v << 4) | static_cast<unsigned>(d);
        }
        long long sv;
        // For 32 bits the value is reinterpreted as an int32, so "$FFFFFFFF" gives -1 rather than
        // 4294967295; with 64 bits the unsigned-to-signed conversion does the same for 16 digits.
        if (bits == 32)
            sv = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        else
            sv = static_cast<long long>(v);
        // Negation is done in unsigned arithmetic so that negating the most negative value wraps
        // instead of overflowing; the second 32-bit wrap keeps "-$80000000" at -2147483648.
        out = neg ? static_cast<long long>(0ull - static_cast<unsigned long long>(sv)) : sv;
        if (bits == 32) out = static_cast<std::int32_t>(static_cast<std::uint32_t>(out));
        return true;
    }
    // Decimal gets the signed range: the magnitude may reach 2^31 (or 2^63) only with a minus
    // sign, so "-2147483648" reads with 32 bits but "2147483648" fails.
    const unsigned long long limit = neg ? (bits == 32 ? 2147483648ull : 9223372036854775808ull)
                                         : (bits == 32 ? 2147483647ull : 9223372036854775807ull);
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        unsigned d = static_cast<unsigned>(c - '0');
        // v*10+d exceeds limit exactly when v > (limit-d)/10, and testing before multiplying keeps
        // v from ever wrapping. With limit 2147483647 and v 214748364, d 7 passes ((2147483640)/10
        // = 214748364) and d 8 fails (214748363).
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    // With v = 2^63 (only reachable with a minus sign), 0ull - v is again 2^63, which converts to
    // the most negative long long.
    out = neg ? static_cast<long long>(0ull - v) : static_cast<long long>(v);
    return true;
}

}  // namespace

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

std::string TrimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpperChar(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowerChar(c);
    return r;
}

// Bytes compare as unsigned after folding, so non-ASCII bytes sort after all ASCII; when one text
// is a prefix of the other, the shorter sorts first.
int CompareText(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(LowerChar(a[i]));
        unsigned char y = static_cast<unsigned char>(LowerChar(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The size test first skips the byte loop for texts of different length.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(std::string_view subText, std::string_view text) {
    return text.size() >= subText.size() && SameText(text.substr(0, subText.size()), subText);
}

bool EndsText(std::string_view subText, std::string_view text) {
    return text.size() >= subText.size() && SameText(text.substr(text.size() - subText.size()), subText);
}

// Case-sensitive; substr clips to text's length, so a subText longer than text compares unequal
// instead of throwing.
bool StartsStr(std::string_view subText, std::string_view text) {
    return text.substr(0, subText.size()) == subText;
}

// offset is 1-based like the result. An offset below 1 or past the text gives 0. Example: Pos("b",
// "abcb", 3) searches from index 2, finds index 3 and returns 4.
int Pos(std::string_view subStr, std::string_view s, int offset) {
    if (subStr.empty() || offset < 1 || static_cast<std::size_t>(offset) > s.size()) return 0;
    auto p = s.find(subStr, static_cast<std::size_t>(offset - 1));
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags) {
    // An empty pattern would match at every position, so the text comes back unchanged.
    if (oldPattern.empty()) return std::string(s);
    const bool all = flags & rfReplaceAll;
    const bool icase = flags & rfIgnoreCase;
    // With rfIgnoreCase only the search copies are lowercased; since LowerChar keeps byte length,
    // positions found in hay slice the original s, so unmatched text keeps its case. Example:
    // "aXa" with "x" replaced by "-" gives "a-a".
    std::string hay = icase ? LowerCase(s) : std::string(s);
    std::string needle = icase ? LowerCase(oldPattern) : std::string(oldPattern);
    std::string out;
    std::size_t from = 0;
    for (;;) {
        auto p = hay.find(needle, from);
        if (p == std::string::npos) break;
        out.append(s.substr(from, p - from));
        out.append(newPattern);
        // The search resumes after each match, so inserted text is never rescanned: replacing "a"
        // by "aa" in "aa" with rfReplaceAll gives "aaaa" and ends.
        from = p + needle.size();
        if (!all) break;
    }
    out.append(s.substr(from));
    return out;
}

std::string IntToStr(long long value) {
    return std::to_string(value);
}

// Builds digits from the lowest nibble up, always at least one, so zero prints "0". It then pads
// with zeros to digits but never truncates: IntToHex(255ull, 1) gives "FF".
std::string IntToHex(unsigned long long value, int digits) {
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    do {
        r.insert(r.begin(), hex[value & 15]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(r.size()) < digits) r.insert(0, static_cast<std::size_t>(digits) - r.size(), '0');
    return r;
}

std::string IntToHex(long long value, int digits) {
    // Negative values print their two's complement in 32 bits when they fit,
    // as a 32-bit integer would.
    if (value < 0 && value >= std::numeric_limits<std::int32_t>::min())
        return IntToHex(static_cast<unsigned long long>(static_cast<std::uint32_t>(value)), digits);
    // Negatives below -2^31 reach this line and print their 64-bit two's complement, 16 digits.
    return IntToHex(static_cast<unsigned long long>(value), digits);
}

namespace {

// The value tryRead reads from s; EConvertError naming s when it is not a
// valid what.
template <class T>
T Converted(std::string_view s, bool (*tryRead)(std::string_view, T&), const char* what) {
    T v;
    if (!tryRead(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid " + what);
    return v;
}

template <class T>
T ConvertedOr(std::string_view s, bool (*tryRead)(std::string_view, T&), T defaultValue) {
    // Any parse failure, out-of-range text included, yields defaultValue; whatever tryRead left in
    // v is ignored.
    T v;
    return tryRead(s, v) ? v : defaultValue;
}

}  // namespace

bool TryStrToInt(std::string_view s, int& value) {
    long long v;
    if (!ParseInteger(s, 32, v)) return false;
    // ParseInteger with 32 bits has already wrapped or range-checked v into int range, so this
    // narrowing loses nothing.
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view s) {
    return Converted(s, TryStrToInt, "integer value");
}

int StrToIntDef(std::string_view s, int defaultValue) {
    return ConvertedOr(s, TryStrToInt, defaultValue);
}

bool TryStrToInt64(std::string_view s, long long& value) {
    return ParseInteger(s, 64, value);
}

long long StrToInt64(std::string_view s) {
    return Converted(s, TryStrToInt64, "integer value");
}

long long StrToInt64Def(std::string_view s, long long defaultValue) {
    return ConvertedOr(s, TryStrToInt64, defaultValue);
}

namespace {

// The value in scientific notation with significant digits (0: the
// shortest that reads back), laid out as FloatToStr says.
std::string FloatText(double value, int significant) {
    // Special values and zero are settled first, so the scientific text parsed below always
    // belongs to a finite nonzero number and contains an 'e'.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    // A whole number shows every digit the double holds.
    if (value == std::trunc(value)) {
        // 400 bytes hold the largest double's 309 integer digits plus a sign. Whole numbers print
        // in full here whatever significant asks for.
        char digits[400];
        const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 0).ptr;
        return std::string(digits, end);
    }
    // With significant 0, to_chars gives the shortest digits that read back; otherwise precision
    // significant-1 after the point gives exactly significant digits.
    char buf[64];
    auto res = significant > 0
                   ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1)
                   : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci is "[-]d[.ddd]e[+-]xx"
    bool neg = sci[0] == '-';
    if (neg) sci.erase(0, 1);
    auto ePos = sci.find('e');
    // stoi accepts the '+' of "e+06".
    int exp = std::stoi(sci.substr(ePos + 1));
    // digits is the mantissa without its point, trailing zeros dropped; the first digit has weight
    // 10^exp.
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = neg ? "-" : "";
    // Example: 1.5e-12 gives digits "15" and exp -12, so "1.5E-12"; 0.00125 has exp -3 and becomes
    // "0." + "00" + "125".
    if (exp < -5) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exp);
    } else if (exp < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    } else {
        // Example: "8.24459464000000e+06" at 15 digits trims to "824459464" with exp 6, so 7
        // integer digits give "8244594.64". Rounding 99.99 to 2 digits gives "1.0e+02", trimmed to
        // "1" with exp 2 and padded to "100".
        std::size_t intDigits = static_cast<std::size_t>(exp) + 1;
        if (digits.size() <= intDigits)
            out += digits + std::string(intDigits - digits.size(), '0');
        else
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
    return out;
}

}  // namespace

std::string FloatToStr(double value) {
    return FloatText(value, 0);
}

std::string FloatToStrDigits(double value, int significant) {
    // Values outside 1..17 are clamped, so 0 cannot select the shortest form here.
    return FloatText(value, std::clamp(significant, 1, 17));
}

bool TryStrToFloat(std::string_view s, double& value) {
    // The sign is taken here because from_chars refuses a leading '+'. A second sign after the
    // first is rejected below, so "+-1" fails instead of reading -1.
    s = TrimView(s);
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    double v;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // from_chars leaves v unset on a range error, so when it consumed the whole text, the value is
    // read again with strtod_l in the C locale.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not a number we keep.
        if (res.ptr != s.data() + s.size()) return false;
        std::string t(s);
        static const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));  // '.' whatever the locale
        v = strtod_l(t.c_str(), nullptr, kCLocale);
        if (std::isinf(v)) return false;
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return false;
    }
    // Negating after the parse turns "-0" into -0.0.
    value = neg ? -v : v;
    return true;
}

double StrToFloat(std::string_view s) {
    return Converted(s, TryStrToFloat, "floating point value");
}

double StrToFloatDef(std::string_view s, double defaultValue) {
    return ConvertedOr(s, TryStrToFloat, defaultValue);
}

// Every other byte, UTF-8 included, is copied as it is; the reserve covers a text with nothing to
// escape.
std::string EscapeMarkup(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Example: It's with quote ' gives 'It''s'; an empty text gives two quotes.
std::string QuotedStr(std::string_view s, char quote) {
    std::string r(1, quote);
    for (char c : s) {
        r += c;
        if (c == quote) r += quote;
    }
    r += quote;
    return r;
}

// Reads up to the first quote that is not doubled and ignores anything after it; without a closing
// quote, everything after the opening one comes back. Example: 'It''s' x gives It's, and 'ab gives
// ab.
std::string DequotedStr(std::string_view s, char quote) {
    if (s.empty() || s[0] != quote) return std::string(s);
    std::string r;
    std::size_t i = 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                r += quote;
                i += 2;
                continue;
            }
            break;
        }
        r += s[i++];
    }
    return r;
}

std::string ExtractFileName(std::string_view fileName) {
    // Only '/' separates, so a backslash stays part of the name; a path ending in '/' gives an
    // empty name.
    auto p = fileName.rfind('/');
    return std::string(p == std::string_view::npos ? fileName : fileName.substr(p + 1));
}

std::string ExtractFilePath(std::string_view fileName) {
    auto p = fileName.rfind('/');
    return p == std::string_view::npos ? std::string() : std::string(fileName.substr(0, p + 1));
}

std::string ExtractFileExt(std::string_view fileName) {
    // Searching for '.' or '/' finds whichever comes last, so a dot in a folder name ("a.d/file")
    // is not taken as the extension.
    auto p = fileName.find_last_of("./");
    if (p == std::string_view::npos || fileName[p] != '.') return {};
    return std::string(fileName.substr(p));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
    auto p = fileName.find_last_of("./");
    // With no dot in the last component the extension is appended: ChangeFileExt("a.d/file",
    // ".txt") gives "a.d/file.txt".
    if (p == std::string_view::npos || fileName[p] != '.') return std::string(fileName) + std::string(extension);
    return std::string(fileName.substr(0, p)) + std::string(extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view s) {
    std::string r(s);
    // An empty text becomes "/".
    if (r.empty() || r.back() != '/') r += '/';
    return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view s) {
    std::string r(s);
    // A lone "/" is kept, so a root path does not turn empty.
    if (!r.empty() && r.back() == '/' && r.size() > 1) r.pop_back();
    return r;
}

}  // namespace cb::rtl
