#include "grid/util/NumberUtils.h"

#include "platform/rtl/Strings.h"

#include <algorithm>

namespace cb::grid {

using cb::rtl::TFormatSettings;

namespace {

constexpr std::string_view kMinusSign = "\xE2\x88\x92";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length in bytes of the group mark at i (0: none). Where the locale
// groups with a narrow, thin or no-break space, or with a right single
// quotation mark, the settings hold a blank or an apostrophe for it: the
// text a person types has the mark itself, in UTF-8.
size_t GroupMarkAt(std::string_view t, size_t i, const TFormatSettings& fs) {
    if (t[i] == fs.ThousandSeparator) return 1;
    const std::string_view rest = t.substr(i);
    if (fs.ThousandSeparator == ' ') {
        if (rest.starts_with("\xC2\xA0")) return 2;                                          // no-break space
        if (rest.starts_with("\xE2\x80\xAF") || rest.starts_with("\xE2\x80\x89")) return 3;  // narrow, thin
    }
    if (fs.ThousandSeparator == '\'' && rest.starts_with("\xE2\x80\x99")) return 3;
    return 0;
}

// An exponent at i ("e", a sign, digits): its length, 0 when none.
size_t ExponentAt(std::string_view t, size_t i) {
    if (i >= t.size() || (t[i] != 'e' && t[i] != 'E')) return 0;
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const size_t digits = j;
    while (j < t.size() && IsDigit(t[j])) ++j;
    return j > digits ? j - i : 0;
}

}  // namespace

int ClampToLimits(int value, int lower, int upper) {
    if (lower == upper) return value;
    if (upper > 0 && value > upper) return upper;
    if (lower > 0 && value < lower) return lower;
    return value;
}

int MaxOfTwo(int a, int b) {
    return a > b ? a : b;
}

int MinOfTwo(int a, int b) {
    return a < b ? a : b;
}

bool CellInGridRect(const TGridRect& r, int col, int row) {
    return r.Left <= col && col <= r.Right && r.Top <= row && row <= r.Bottom;
}

std::string NormaliseNumberText(std::string_view text, const TFormatSettings& fs) {
    std::string t = cb::rtl::Trim(text);
    if (t.empty()) return {};
    bool negative = t.front() == '(' && t.back() == ')';
    // Leading characters that are no part of a number go (all but the last).
    size_t from = 0;
    while (t.size() - from >= 2 && !IsDigit(t[from]) && t[from] != fs.ThousandSeparator &&
           t[from] != fs.DecimalSeparator) {
        // The minus sign many locales write (U+2212, in UTF-8) is a minus.
        if (std::string_view(t).substr(from).starts_with(kMinusSign)) {
            negative = true;
            from += kMinusSign.size();
            continue;
        }
        if (t[from] == '-') negative = true;
        ++from;
    }
    // A number written with an exponent ("1.5e+10", "-2.5E-3") is in the
    // plain notation: its '.' is the point also where '.' groups thousands
    // (a mantissa is not grouped), unless the user's decimal separator is
    // there.
    bool dotIsPoint = false;
    if (fs.DecimalSeparator != '.') {
        size_t end = from;
        bool decimal = false;
        while (end < t.size() && (IsDigit(t[end]) || t[end] == '.' || t[end] == '-' || t[end] == fs.DecimalSeparator ||
                                  GroupMarkAt(t, end, fs))) {
            decimal = decimal || t[end] == fs.DecimalSeparator;
            end += std::max<size_t>(GroupMarkAt(t, end, fs), 1);
        }
        dotIsPoint = !decimal && ExponentAt(t, end) > 0;
    }
    std::string out;
    bool digits = false;
    for (size_t i = from; i < t.size();) {
        const char c = t[i];
        if (c == '.' && dotIsPoint) {
            out += '.';
            ++i;
            continue;
        }
        if (const size_t mark = GroupMarkAt(t, i, fs)) {
            i += mark;
            continue;
        }
        if (c == fs.DecimalSeparator) {
            out += '.';
        } else if (c == '-' || c == '.' || IsDigit(c)) {
            out += c;
            digits = digits || IsDigit(c);
        } else {
            // A number written with an exponent keeps it ("1.5e+10").
            if (const size_t e = digits ? ExponentAt(t, i) : 0) out.append(t, i, e);
            break;
        }
        ++i;
    }
    if (negative) out.insert(out.begin(), '-');
    return out;
}

bool IsWholeNumberText(std::string_view text, const TFormatSettings& fs) {
    const std::string t = cb::rtl::Trim(text);
    if (t.empty()) return false;
    if (NumberTextKind(t, fs) != ntkNotANumber) return true;
    size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (IsDigit(t[i])) {
            digits = true;
        } else if ((t[i] == '.' || t[i] == fs.DecimalSeparator) && !point) {
            point = true;
        } else {
            break;
        }
    }
    return digits && i + ExponentAt(t, i) == t.size();
}

TNumberTextKind NumberTextKind(std::string_view text, const TFormatSettings& fs) {
    if (text.empty()) return ntkNotANumber;
    bool isInt = true;
    bool isFloat = true;
    int minus = 0;
    int decimals = 0;
    int lastThousand = -1;
    // A group mark groups thousands: three digits follow it before the next
    // mark, the decimal separator or the end, and none stands after the
    // decimal separator ("0.5" where '.' groups thousands is no number).
    int digitsAfterMark = 0;
    const auto groupEnds = [&] {
        if (lastThousand >= 0 && decimals == 0 && digitsAfterMark != 3) isFloat = false;
    };
    // Positions count characters: a group mark may take more than a byte.
    int pos = 0;
    for (size_t i = 0; i < text.size(); ++pos) {
        const char c = text[i];
        if (const size_t mark = GroupMarkAt(text, i, fs)) {
            isInt = false;
            if (pos == 0 || (lastThousand >= 0 && pos - lastThousand < 3) || decimals > 0) isFloat = false;
            groupEnds();
            lastThousand = pos;
            digitsAfterMark = 0;
            i += mark;
            continue;
        }
        if (text.substr(i).starts_with(kMinusSign)) {
            ++minus;
            i += kMinusSign.size();
            continue;
        }
        const bool digit = IsDigit(c);
        if (c == '-') ++minus;
        if (!(c == '-' || digit)) isInt = false;
        if (c == fs.DecimalSeparator) {
            groupEnds();
            ++decimals;
        }
        if (digit) ++digitsAfterMark;
        if (!(c == '-' || digit || c == fs.DecimalSeparator)) isFloat = false;
        ++i;
    }
    groupEnds();
    if (minus > 1 || decimals > 1) return ntkNotANumber;
    if (isInt) return ntkInteger;
    return isFloat ? ntkFloat : ntkNotANumber;
}

}  // namespace cb::grid
