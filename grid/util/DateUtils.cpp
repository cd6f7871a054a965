/*
 * Converts between calendar dates and TDateTime day numbers and reads and writes the date and time
 * forms typed into cells. Encoding goes through the day count of DaysFromCivil shifted by
 * kDay1970, and DecodeDate runs the same arithmetic backwards. The parsers split text on a
 * separator into integer fields and validate them through TryEncodeDate or EncodeDate. StepDate
 * adds calendar years or months, clamping the day to the target month.
 */
#include "grid/util/DateUtils.h"

#include "grid/util/TextUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace cb::grid {

using cb::rtl::TFormatSettings;

namespace {

// ASCII-only upper-casing, the same under any locale.
char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Days from 0001-01-01 (proleptic Gregorian) for the given date.
long DaysFromCivil(int y, int m, int d) {
    // Counts years from March, so February and its leap day end the year; the month index below
    // runs from 0 for March to 11 for February.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day within that March-based year: m=3 gives (0+2)/5=0, m=4 gives (153+2)/5=31, after the 31
    // days of March.
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;  // days since 1970-01-01
}

constexpr long kDay1970 = 25569;  // 1970-01-01 as a day number

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    // Years 1 to 9999 only; the day is checked against the month length, so day 29 of month 2
    // passes only in leap years.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    date = double(DaysFromCivil(year, month, day) + kDay1970);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d = 0;
    if (!TryEncodeDate(year, month, day, d)) throw cb::rtl::EConvertError("Invalid argument to date encode");
    return d;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    // The time fraction is floored away and the day shifted back to the March-based count of
    // DaysFromCivil, which the next lines invert.
    long z = long(std::floor(cb::rtl::HeldToCalendar(date))) - kDay1970 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 belong to the next calendar year in the March-based count.
    year = int(yoe + era * 400 + (month <= 2));
}

std::string FormatShortDate(TDateTime date, const TFormatSettings& fs) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    const std::string& f = fs.ShortDateFormat;
    std::string out;
    char buf[16];
    for (size_t i = 0; i < f.size();) {
        char c = UpperChar(f[i]);
        size_t n = 1;
        while (i + n < f.size() && UpperChar(f[i + n]) == c) ++n;
        if (c == 'D') {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", d);
            out += buf;
        } else if (c == 'M') {
            std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", m);
            out += buf;
        } else if (c == 'Y') {
            // One or two Y give the year modulo 100 in two digits; three or more give four digits.
            if (n <= 2)
                std::snprintf(buf, sizeof buf, "%02d", y % 100);
            else
                std::snprintf(buf, sizeof buf, "%04d", y);
            out += buf;
        } else if (c == '/') {
            // Each '/' in the format becomes the settings' date separator.
            out.append(n, fs.DateSeparator);
        } else {
            out.append(f, i, n);
        }
        i += n;
    }
    return out;
}

bool ParseShortDate(std::string_view text, TDateTime& date, const TFormatSettings& fs) {
    std::string f = cb::rtl::UpperCase(fs.ShortDateFormat);
    struct Order {
        size_t pos;
        char what;
    } order[3] = {{f.find('D'), 'D'}, {f.find('M'), 'M'}, {f.find('Y'), 'Y'}};
    std::sort(std::begin(order), std::end(order), [](const Order& a, const Order& b) { return a.pos < b.pos; });
    size_t s1 = text.find(fs.DateSeparator);
    if (s1 == std::string_view::npos) return false;
    size_t s2 = text.find(fs.DateSeparator, s1 + 1);
    if (s2 == std::string_view::npos) return false;
    // Only two separators are looked for; anything after the second one belongs to the third
    // field.
    std::string_view fields[3] = {text.substr(0, s1), text.substr(s1 + 1, s2 - s1 - 1), text.substr(s2 + 1)};
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        if (!ReadCleanInt(fields[i], v)) return false;
        if (order[i].what == 'D')
            day = v;
        else if (order[i].what == 'M')
            month = v;
        else
            year = v;
    }
    // The year is taken as typed, with no century added.
    if (day > 31 || month > 12) return false;
    return TryEncodeDate(year, month, day, date);
}

namespace {
TDateTime ParseThreeFieldDate(std::string_view text, bool monthFirst) {
    // The separator is '/' if present, else '.', else '-'; a third separator means the text is not
    // of the form and gives 0.
    char sep = text.find('/') != std::string_view::npos ? '/' : text.find('.') != std::string_view::npos ? '.' : '-';
    size_t s1 = text.find(sep);
    if (s1 == std::string_view::npos) return 0;
    size_t s2 = text.find(sep, s1 + 1);
    if (s2 == std::string_view::npos || text.find(sep, s2 + 1) != std::string_view::npos) return 0;
    int a = 0, b = 0, y = 0;
    if (!ReadCleanInt(text.substr(0, s1), a) || !ReadCleanInt(text.substr(s1 + 1, s2 - s1 - 1), b) ||
        !ReadCleanInt(text.substr(s2 + 1), y))
        return 0;
    // Two-digit years get a century; four-digit years stand as written.
    if (y >= 0 && y < 100) y += y <= 25 ? 2000 : 1900;
    int month = monthFirst ? a : b;
    int day = monthFirst ? b : a;
    // A day or month out of range throws here instead of giving 0.
    return EncodeDate(y, month, day);
}
}  // namespace

TDateTime ParseMDYDate(std::string_view text) {
    return ParseThreeFieldDate(text, true);
}

TDateTime ParseDMYDate(std::string_view text) {
    return ParseThreeFieldDate(text, false);
}

bool ParseTimeText(std::string_view input, TDateTime& value, const TFormatSettings& fs) {
    char sep = fs.TimeSeparator;
    int parts[3] = {0, 0, 0};
    int n = 0;
    std::size_t start = 0;
    std::string trimmed = cb::rtl::Trim(input);
    std::string_view text = trimmed;
    if (text.empty()) return false;
    // At most three fields; a separator after the third makes the text invalid, and fields not
    // typed stay 0.
    while (n < 3) {
        std::size_t end = text.find(sep, start);
        std::string_view field =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!cb::rtl::TryStrToInt(field, parts[n])) return false;
        ++n;
        if (end == std::string_view::npos) break;
        start = end + 1;
        if (n == 3) return false;
    }
    if (parts[0] < 0 || parts[0] > 23 || parts[1] < 0 || parts[1] > 59 || parts[2] < 0 || parts[2] > 59) return false;
    // Example: 13:30 gives (13*3600 + 30*60) / 86400 = 0.5625.
    value = (parts[0] * 3600 + parts[1] * 60 + parts[2]) / 86400.0;
    return true;
}

TDateTime StepDate(int years, int months, int days, TDateTime date, TDateTime step) {
    // A days-only step moves by whole days and keeps the time of day.
    if (years == 0 && months == 0 && days != 0) return date + days;
    // Only exactly one of years or months with no days is a calendar step; every other mix, and
    // any result outside years 1 to 9999, adds step instead.
    if ((years != 0) != (months != 0) && days == 0) {
        int y, m, d;
        DecodeDate(date, y, m, d);
        // In 64 bits: steps at the ends of an int land outside the calendar.
        long long year = y;
        if (years != 0) {
            year += years;
        } else {
            // Months counted from year 0: month 11 plus 3 gives y*12 + 13, so the year rises by
            // one and m becomes 2.
            const long long total = year * 12 + (m - 1) + months;
            if (total < 0) return date + step;
            year = total / 12;
            m = int(total % 12) + 1;
        }
        if (year < 1 || year > 9999) return date + step;
        y = int(year);
        // Day 31 moved into a 30-day month becomes 30; with year, month and day all in range,
        // TryEncodeDate cannot fail below.
        d = std::min(d, DaysInMonth(y, m));
        TDateTime out = 0;
        TryEncodeDate(y, m, d, out);
        // The time-of-day fraction of date is carried over to the stepped day.
        return out + (date - std::floor(date));
    }
    return date + step;
}

}  // namespace cb::grid
