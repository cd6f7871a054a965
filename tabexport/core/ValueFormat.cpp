/*
 * Reads cell text in the notation of the runtime's format settings and lays values out again by a
 * column's picture. Numbers first try a fast reader for plain C notation; otherwise Normalise
 * rewrites the locale notation into C notation for strtod or strtoll. Dates and times are read
 * field by field and encoded by the runtime. Type detection, type merging and picture guessing
 * build on these readers, and FormatExportValue picks a reader and a formatter by column type.
 */
#include "tabexport/core/ValueFormat.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace cb::tabexport {

namespace {

// Every byte up to and including the space counts as blank, so control characters are stripped
// too.
std::string_view Strip(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Parses the number into plain C notation; integral tells whether it had
// neither decimal part nor exponent.
bool Normalise(std::string_view s, std::string& out, bool& integral) {
    const auto& fs = cb::rtl::FormatSettings();
    s = Strip(s);
    out.clear();
    integral = true;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') out += '-';
        ++i;
    }
    // Integer part, with thousands separators only between groups of three.
    size_t digits = 0, group = 0;
    bool grouped = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (IsDigit(c)) {
            out += c;
            ++digits;
            ++group;
        } else if (c == fs.ThousandSeparator && fs.ThousandSeparator != fs.DecimalSeparator && digits > 0) {
            // Example: "1,234,567" gives groups of 1, 3 and 3 and passes. "12,34" ends on a group
            // of 2 and fails at the check after the loop. "1234,567" fails here because its first
            // group is longer than three.
            if ((grouped && group != 3) || (!grouped && group > 3)) return false;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    if (grouped && group != 3) return false;
    size_t fraction = 0;
    if (i < s.size() && s[i] == fs.DecimalSeparator) {
        integral = false;
        out += '.';
        for (++i; i < s.size() && IsDigit(s[i]); ++i, ++fraction) out += s[i];
    }
    // A lone sign or separator has no digits and fails here, while ".5" and "5." both pass.
    if (digits == 0 && fraction == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integral = false;
        out += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
        size_t exp = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i, ++exp) out += s[i];
        if (exp == 0) return false;
    }
    // Anything left over, such as a currency sign or a second decimal point, refuses the whole
    // text.
    return i == s.size();
}

bool ReadUInt(std::string_view s, size_t& i, int maxDigits, int& value) {
    int n = 0;
    value = 0;
    // Reading stops after maxDigits digits, so "12345" read with 4 leaves "5", which the caller
    // then meets in place of a separator and fails on.
    while (i < s.size() && IsDigit(s[i]) && n < maxDigits) {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    return n > 0;
}

bool ReadDate(std::string_view s, size_t& i, double& value) {
    const auto& fs = cb::rtl::FormatSettings();
    size_t start = i;
    int a = 0, b = 0, c = 0;
    if (!ReadUInt(s, i, 4, a)) return false;
    // ISO year first.
    if (i - start == 4 && i < s.size() && s[i] == '-') {
        ++i;
        if (!ReadUInt(s, i, 2, b) || i >= s.size() || s[i] != '-') return false;
        ++i;
        if (!ReadUInt(s, i, 2, c)) return false;
        return cb::rtl::TryEncodeDate(a, b, c, value);
    }
    char sep = fs.DateSeparator;
    if (i >= s.size() || s[i] != sep) return false;
    ++i;
    if (!ReadUInt(s, i, 4, b) || i >= s.size() || s[i] != sep) return false;
    ++i;
    size_t yStart = i;
    if (!ReadUInt(s, i, 4, c)) return false;
    // Order of day, month and year from the short date format.
    std::string order;
    for (char ch : cb::rtl::LowerCase(fs.ShortDateFormat))
        if ((ch == 'd' || ch == 'm' || ch == 'y') && order.find(ch) == std::string::npos) order += ch;
    // Example: "dd/mm/yyyy" yields "dmy" and "M/d/yy" yields "mdy"; a format naming fewer than all
    // three letters falls back to "dmy".
    if (order.size() != 3) order = "dmy";
    int parts[3] = {a, b, c};
    int y = 0, m = 0, d = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[size_t(k)] == 'd') d = parts[k];
        if (order[size_t(k)] == 'm') m = parts[k];
        if (order[size_t(k)] == 'y') y = parts[k];
    }
    // Only a year written last with one or two digits is widened: 49 becomes 2049 and 50 becomes
    // 1950.
    if (order[2] == 'y' && i - yStart <= 2) y += y < 50 ? 2000 : 1900;
    return cb::rtl::TryEncodeDate(y, m, d, value);
}

bool ReadTime(std::string_view text, size_t& i, double& value) {
    const auto& fs = cb::rtl::FormatSettings();
    int h = 0, n = 0, s = 0, z = 0;
    // Hours and minutes are required and seconds and milliseconds optional, so "9:05", "9:05:30"
    // and "9:05:30.250" all read.
    if (!ReadUInt(text, i, 2, h) || i >= text.size() || text[i] != fs.TimeSeparator) return false;
    ++i;
    if (!ReadUInt(text, i, 2, n)) return false;
    if (i < text.size() && text[i] == fs.TimeSeparator) {
        ++i;
        if (!ReadUInt(text, i, 2, s)) return false;
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (!ReadUInt(text, i, 3, z)) return false;
        }
    }
    while (i < text.size() && text[i] == ' ') ++i;
    std::string_view rest = text.substr(i);
    if (cb::rtl::StartsText("am", rest) || cb::rtl::StartsText(fs.TimeAMString, rest)) {
        // With a marker, 12 AM becomes hour 0, 12 PM stays 12 and 1 PM becomes 13; an hour of 0 or
        // above 12 fails.
        if (h < 1 || h > 12) return false;
        if (h == 12) h = 0;
        i += cb::rtl::StartsText("am", rest) ? 2 : fs.TimeAMString.size();
    } else if (cb::rtl::StartsText("pm", rest) || cb::rtl::StartsText(fs.TimePMString, rest)) {
        if (h < 1 || h > 12) return false;
        if (h != 12) h += 12;
        i += cb::rtl::StartsText("pm", rest) ? 2 : fs.TimePMString.size();
    }
    return cb::rtl::TryEncodeTime(h, n, s, z, value);
}

// Plain C notation ('.' decimal point, no grouping) read directly; false
// when the text needs the full reader.
bool FastNumber(std::string_view s, double& value, bool& integral) {
    // Only a '.' decimal separator makes C notation the locale's own; with any other the text must
    // go through Normalise.
    if (cb::rtl::FormatSettings().DecimalSeparator != '.') return false;
    s = Strip(s);
    if (s.empty() || s.size() > 40) return false;
    integral = true;
    for (char c : s) {
        if (IsDigit(c) || c == '-') continue;
        if (c == '.' || c == 'e' || c == 'E') {
            integral = false;
            continue;
        }
        return false;
    }
    if (s.front() == '.' || s.back() == '.' || (s.front() == '-' && s.size() > 1 && s[1] == '.')) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    // from_chars must consume the whole text, so "1-2" or "1e" fail here, and a value beyond the
    // double range is refused.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// A number of the locale's notation, with its text in C notation (plain).
bool ReadNumber(std::string_view text, double& value, std::string& plain) {
    bool integral = false;
    double fast = 0;
    if (FastNumber(text, fast, integral)) {
        value = fast;
        plain.assign(Strip(text));
        return true;
    }
    if (!Normalise(text, plain, integral)) return false;
    char* end = nullptr;
    double v = std::strtod(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

bool TryReadNumber(std::string_view text, double& value) {
    std::string plain;
    return ReadNumber(text, value, plain);
}

bool TryReadInteger(std::string_view text, long long& value) {
    std::string plain;
    bool integral = false;
    // Text with a decimal part or an exponent is refused even when its value is whole, so "5.0"
    // and "1e3" are no integers here.
    if (!Normalise(text, plain, integral) || !integral) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(plain.c_str(), &end, 10);
    // strtoll sets errno on overflow, so "9223372036854775808" fails instead of being clamped.
    if (errno != 0 || end != plain.c_str() + plain.size()) return false;
    value = v;
    return true;
}

namespace {

// A date, a time, or a date followed by a time; hasDate tells whether the
// text held a date.
bool ReadDateTime(std::string_view text, double& value, bool& hasDate) {
    std::string_view s = Strip(text);
    if (s.empty()) return false;
    size_t i = 0;
    double date = 0, time = 0;
    hasDate = ReadDate(s, i, date);
    if (hasDate) {
        if (i < s.size()) {
            // A date may be followed by a time after any run of spaces and 'T' characters, as in
            // yyyy-mm-ddThh:nn; any other character after the date fails.
            if (s[i] != ' ' && s[i] != 'T') return false;
            while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
            if (!ReadTime(s, i, time)) return false;
        }
    } else {
        // Without a date the scan restarts at 0, since ReadDate may have moved past digits before
        // rejecting them.
        i = 0;
        if (!ReadTime(s, i, time)) return false;
    }
    if (i != s.size()) return false;
    // A negative date counts backward, so its time is subtracted, keeping the size of the fraction
    // equal to the time of day.
    value = date < 0 ? date - time : date + time;
    return true;
}

}  // namespace

bool TryReadDateTime(std::string_view text, double& value) {
    bool hasDate = false;
    return ReadDateTime(text, value, hasDate);
}

std::string NumberPictureOf(std::string_view text) {
    // A percentage's picture: the number's, then "%".
    const std::string_view stripped = Strip(text);
    if (stripped.size() > 1 && stripped.back() == '%') {
        const std::string picture = NumberPictureOf(stripped.substr(0, stripped.size() - 1));
        // A bare "%" is no percentage and gives "General", and a number whose picture is "General"
        // gets no "%" added.
        return picture == "General" ? picture : picture + "%";
    }
    double value = 0;
    if (!TryReadNumber(text, value)) return "General";
    const auto& fs = cb::rtl::FormatSettings();
    const std::string_view s = Strip(text);
    if (s.find_first_of("eE") != std::string_view::npos) return "General";
    const size_t point = s.find(fs.DecimalSeparator);
    const std::string_view whole = s.substr(0, point);
    // Below 1,000 a grouped picture shows the same text: such numbers take
    // the grouped one, so a column's numbers share their picture.
    const bool grouped =
        (fs.ThousandSeparator != fs.DecimalSeparator && whole.find(fs.ThousandSeparator) != whole.npos) ||
        std::fabs(value) < 1000;
    std::string picture = grouped ? "#,##0" : "0";
    if (point != std::string_view::npos) {
        size_t decimals = 0;
        for (size_t i = point + 1; i < s.size() && IsDigit(s[i]); ++i) ++decimals;
        // Decimals are counted from the text, trailing zeros included, and capped at 30 places.
        if (decimals > 0) picture += "." + std::string(std::min<size_t>(decimals, 30), '0');
    }
    return picture;
}

TTabExportColType DetectColType(std::string_view text, std::string_view booleanTrue, std::string_view booleanFalse) {
    if (text.empty()) return ectString;
    // The boolean words are tried first and integers before floats, so "12" is an integer rather
    // than a float.
    if (cb::rtl::SameText(text, booleanTrue) || cb::rtl::SameText(text, booleanFalse)) return ectBoolean;
    long long i = 0;
    if (TryReadInteger(text, i)) return ectInteger;
    double d = 0;
    if (TryReadNumber(text, d)) return ectFloat;
    if (bool hasDate = false; ReadDateTime(text, d, hasDate)) {
        // A time alone is a time, midnight too.
        if (!hasDate) return ectTime;
        double whole = std::trunc(d);
        // A value within 1e-9 of a whole day is a date alone; a whole part of 0 with a time is a
        // time.
        if (std::fabs(d - whole) < 1e-9) return ectDate;
        if (whole == 0) return ectTime;
        return ectDateTime;
    }
    return ectString;
}

TTabExportColType MergeColTypes(TTabExportColType a, TTabExportColType b) {
    if (a == ectUnknown) return b;
    if (b == ectUnknown || a == b) return a;
    auto numeric = [](TTabExportColType t) { return t == ectInteger || t == ectBigint || t == ectFloat; };
    auto dated = [](TTabExportColType t) { return t == ectDate || t == ectTime || t == ectDateTime; };
    // Integer with float gives float and date with time gives date-time. Any other mix, such as
    // integer with date, gives string, and unknown acts as the neutral start.
    if (numeric(a) && numeric(b)) return ectFloat;
    if (dated(a) && dated(b)) return ectDateTime;
    return ectString;
}

std::string FormatIntegerValue(const std::string& format, long long value) {
    // Laid out from the value's own digits: a double would lose those past 2^53.
    if (format.empty()) return std::to_string(value);
    return cb::rtl::FormatDecimal(format, std::to_string(value));
}

bool ReadExportInteger(const std::string& text, long long& value) {
    if (TryReadInteger(text, value)) return true;
    double d = 0;
    if (!TryReadNumber(text, d)) return false;
    // 2^63 itself is past the range; every double below it converts.
    if (!(std::fabs(d) < 9223372036854775808.0))
        throw cb::rtl::EConvertError("'" + cb::rtl::Trim(text) + "' is out of the range of 64-bit integers");
    value = std::llround(d);
    return true;
}

std::string FormatExportValue(const std::string& text, const std::string& format, TTabExportColType type) {
    // A blank cell stays blank, whatever its column holds.
    const bool blank = Strip(text).empty();
    switch (type) {
    case ectInteger:
    case ectBigint: {
        if (blank) return {};
        long long v = 0;
        // Text that is no number becomes 0 rather than throwing, unlike the float and date types.
        if (!ReadExportInteger(text, v)) v = 0;
        return FormatIntegerValue(format, v);
    }
    case ectFloat:
    case ectCurrency: {
        if (blank) return {};
        double v = 0;
        std::string plain;
        if (!ReadNumber(text, v, plain))
            throw cb::rtl::EConvertError("'" + text + "' is not a valid floating point value");
        // The digits of the text, not of the double nearest to it.
        return cb::rtl::FormatDecimal(format, plain);
    }
    case ectDate:
    case ectTime:
    case ectDateTime: {
        if (blank) return {};
        double v = 0;
        if (!TryReadDateTime(text, v)) throw cb::rtl::EConvertError("'" + text + "' is not a valid date and time");
        return cb::rtl::FormatDateTime(format, v);
    }
    default:
        return text;
    }
}

}  // namespace cb::tabexport
