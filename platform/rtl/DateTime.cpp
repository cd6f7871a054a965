/*
 * Converts between calendar values and TDateTime, a day count from 1899-12-30 whose fraction is
 * the time of day, and formats it through a picture. Encoding goes through DaysFromCivil. Decoding
 * goes through Split, which first holds the value to the calendar's range, and then CivilFromDays.
 * Formatting takes two steps: WalkDateTimePicture cuts the picture into pieces, and Append turns
 * each piece into text. Append takes names and separators from the shared FormatSettings, and it
 * recurses into the settings' own pictures for c, t, ddddd and dddddd.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace cb::rtl {

namespace {

constexpr long long kMSecsPerDay = 86400000;
// Days from 0000-03-01 style civil counting to 1899-12-30.
constexpr long long kEpochOffset = -25569;  // 1899-12-30 relative to 1970-01-01

// Days since 1970-01-01 for a proleptic Gregorian date, with years counted from March so that the
// leap day ends each year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080,
// and 4*146097 + 135080 - 719468 = 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverts DaysFromCivil for days since 1970-01-01. An era of 146097 days is 400 years. January and
// February count as the end of the previous March-based year, hence the + (m <= 2).
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

// The first and the last millisecond the calendar has: 0001-01-01 00:00
// and 9999-12-31 23:59:59.999 (before 1899-12-30 the fraction adds the
// time to the day the integer part counts back to).
constexpr double kOneMSec = 1.0 / kMSecsPerDay;
// Each end sits one millisecond inside a whole number, so the integer part that Split takes as the
// day stays on the first or last calendar day rather than the day beyond.
constexpr TDateTime kFirstDateTime = -693594 + kOneMSec;
constexpr TDateTime kLastDateTime = 2958466 - kOneMSec;

// Whole days (counted from 1899-12-30) and milliseconds of the day.
void Split(TDateTime dt, long long& day, long long& ms) {
    // NaN, infinities and values beyond the calendar are held first, so the casts below stay in
    // range.
    dt = HeldToCalendar(dt);
    double ip;
    double frac = std::modf(dt, &ip);
    day = static_cast<long long>(ip);
    // The fraction's magnitude is the time, for negative values too: -1.25 is day -1 at 06:00.
    ms = std::llround(std::fabs(frac) * kMSecsPerDay);
    // Rounding can reach a whole day: 1.9999999999 gives 86400000 ms, which becomes day 2 at 0 ms.
    if (ms >= kMSecsPerDay) {
        ms -= kMSecsPerDay;
        day += dt < 0 ? -1 : 1;
    }
}

}  // namespace

TDateTime HeldToCalendar(TDateTime dateTime) {
    // NaN compares unequal to itself; it reads as 0, which is 1899-12-30 at midnight.
    if (!(dateTime == dateTime)) return 0;
    return std::clamp(dateTime, kFirstDateTime, kLastDateTime);
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // For a month out of range this returns 0, so TryEncodeDate rejects every day.
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // Everything is checked before computing, so the casts to unsigned below see only a valid
    // month and day. For example, 1970-01-01 gives 0 - (-25569) = 25569.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    result = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                 kEpochOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

bool TryEncodeTime(int hour, int min, int sec, int mSec, TDateTime& result) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || mSec < 0 || mSec > 999) return false;
    // Whole milliseconds over a day: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    result = static_cast<double>(((hour * 60LL + min) * 60 + sec) * 1000 + mSec) / kMSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int mSec) {
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, mSec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime dateTime, int& year, int& month, int& day) {
    long long days, ms;
    Split(dateTime, days, ms);
    // Split's day counts from 1899-12-30; adding kEpochOffset moves it to 1970-01-01 for
    // CivilFromDays.
    CivilFromDays(days + kEpochOffset, year, month, day);
}

void DecodeTime(TDateTime dateTime, int& hour, int& min, int& sec, int& mSec) {
    long long day, ms;
    Split(dateTime, day, ms);
    // After Split, ms is below 86400000, so hour stays within 0 to 23.
    mSec = static_cast<int>(ms % 1000);
    ms /= 1000;
    sec = static_cast<int>(ms % 60);
    ms /= 60;
    min = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

void DecodeDateTime(TDateTime dateTime, int& year, int& month, int& day, int& hour, int& min, int& sec, int& mSec) {
    DecodeDate(dateTime, year, month, day);
    DecodeTime(dateTime, hour, min, sec, mSec);
}

int DayOfWeek(TDateTime dateTime) {
    long long day, ms;
    Split(dateTime, day, ms);
    // 1899-12-30 was a Saturday.
    long long w = (day + 6) % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

TDateTime Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm lt{};
    // localtime_r is the POSIX form that writes into the caller's tm; it gives the local calendar
    // time of the same instant.
    localtime_r(&t, &lt);
    // time_t holds whole seconds, so the millisecond comes from the clock itself.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    if (ms < 0) ms += 1000;
    return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
           EncodeTime(lt.tm_hour, lt.tm_min, std::min(lt.tm_sec, 59), ms);
}

TDateTime Date() {
    // Dropping the fraction leaves midnight of the day, since current dates are positive.
    return std::floor(Now());
}

namespace {

bool StartsNoCase(std::string_view s, std::size_t at, std::string_view what) {
    // Callers pass at within s. what must already be lower case, because only s is lowered.
    if (s.size() - at < what.size()) return false;
    for (std::size_t i = 0; i < what.size(); ++i) {
        char a = s[at + i], b = what[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

std::string Two(int v) {
    std::string s = std::to_string(v);
    // Pads to at least two digits: 7 gives 07.
    return s.size() < 2 ? "0" + s : s;
}

void Append(std::string& out, std::string_view f, TDateTime dt, int depth) {
    const TFormatSettings& fs = FormatSettings();
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    bool twelve = false;
    // First pass: an AM/PM piece anywhere in the picture puts every hour piece on the 12-hour
    // clock, including hour pieces written before it.
    WalkDateTimePicture(f, [&](const TDateTimePicturePiece& p) {
        twelve = twelve || p.Kind == TDateTimePicturePiece::pkAmPm || p.Kind == TDateTimePicturePiece::pkAP ||
                 p.Kind == TDateTimePicturePiece::pkAmPmSettings;
    });
    WalkDateTimePicture(f, [&](const TDateTimePicturePiece& p) {
        const std::size_t n = p.Count;
        switch (p.Kind) {
        case TDateTimePicturePiece::pkLiteral:
        case TDateTimePicturePiece::pkCode:
            out.append(p.Text);
            break;
        case TDateTimePicturePiece::pkYear: {
            const std::string year = std::to_string(y);
            // y or yy give the last two digits. Three or more give the full year padded to four
            // digits: year 5 gives 0005.
            out += n <= 2 ? Two(y % 100) : std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
            break;
        }
        case TDateTimePicturePiece::pkMonth:
            // m and mm are numbers; mmm and longer are names from the settings, indexed from
            // January at 0.
            if (n == 1)
                out += std::to_string(mo);
            else if (n == 2)
                out += Two(mo);
            else if (n == 3)
                out += fs.ShortMonthNames[static_cast<std::size_t>(mo - 1)];
            else
                out += fs.LongMonthNames[static_cast<std::size_t>(mo - 1)];
            break;
        case TDateTimePicturePiece::pkMinute:
            out += n == 1 ? std::to_string(mi) : Two(mi);
            break;
        case TDateTimePicturePiece::pkDay:
            // d to dddd work as months do, with weekday names indexed by DayOfWeek (Sunday at 0).
            // ddddd expands the settings' short date picture, and longer runs the long one.
            if (n == 1)
                out += std::to_string(d);
            else if (n == 2)
                out += Two(d);
            else if (n == 3)
                out += fs.ShortDayNames[static_cast<std::size_t>(DayOfWeek(dt) - 1)];
            else if (n == 4)
                out += fs.LongDayNames[static_cast<std::size_t>(DayOfWeek(dt) - 1)];
            else if (depth < 2)
                Append(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, dt, depth + 1);
            break;
        case TDateTimePicturePiece::pkHour: {
            int hh = h;
            if (twelve) {
                // 13 gives 1, and 0 gives 12.
                hh = h % 12;
                if (hh == 0) hh = 12;
            }
            out += n == 1 ? std::to_string(hh) : Two(hh);
            break;
        }
        case TDateTimePicturePiece::pkSecond:
            out += n == 1 ? std::to_string(s) : Two(s);
            break;
        case TDateTimePicturePiece::pkMillisecond: {
            const std::string z = std::to_string(ms);
            // z gives the bare number; zz and longer give three digits, so 7 gives 007.
            out += n == 1 ? z : std::string(3 - z.size(), '0') + z;
            break;
        }
        case TDateTimePicturePiece::pkAmPm:
            // Text holds am/pm as written, so its case carries over: AM/PM at 14:00 gives PM.
            out.append(p.Text.substr(h < 12 ? 0 : 3, 2));
            break;
        case TDateTimePicturePiece::pkAP:
            // Takes index 0 or 2 of a/p as written.
            out += p.Text[h < 12 ? 0 : 2];
            break;
        case TDateTimePicturePiece::pkAmPmSettings:
            out += h < 12 ? fs.TimeAMString : fs.TimePMString;
            break;
        case TDateTimePicturePiece::pkDateTime:
            // Nested pictures expand at most two levels deep, so a settings picture that names c,
            // t or ddddd cannot recurse without end.
            if (depth < 2) {
                Append(out, fs.ShortDateFormat, dt, depth + 1);
                // At exactly midnight the time is left out, and c gives only the short date.
                if (h != 0 || mi != 0 || s != 0 || ms != 0) {
                    out += ' ';
                    Append(out, fs.LongTimeFormat, dt, depth + 1);
                }
            }
            break;
        case TDateTimePicturePiece::pkTime:
            // t takes the short time picture; tt and longer take the long one.
            if (depth < 2) Append(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, depth + 1);
            break;
        case TDateTimePicturePiece::pkDateSeparator:
            out += fs.DateSeparator;
            break;
        case TDateTimePicturePiece::pkTimeSeparator:
            out += fs.TimeSeparator;
            break;
        }
    });
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime dateTime) {
    std::string out;
    // An empty picture formats as c.
    Append(out, format.empty() ? std::string_view("c") : format, dateTime, 0);
    return out;
}

std::string DateTimeToStr(TDateTime dateTime) {
    return FormatDateTime("c", dateTime);
}
std::string DateToStr(TDateTime dateTime) {
    return FormatDateTime(FormatSettings().ShortDateFormat, dateTime);
}
std::string TimeToStr(TDateTime dateTime) {
    return FormatDateTime(FormatSettings().LongTimeFormat, dateTime);
}

void WalkDateTimePicture(std::string_view f, const std::function<void(const TDateTimePicturePiece&)>& piece,
                         bool spreadsheetCodes) {
    using P = TDateTimePicturePiece;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    char last = 0;
    std::size_t i = 0;
    // The letters of a run, in either case.
    auto run = [&](char letter) {
        std::size_t n = 0;
        while (i + n < f.size() && lower(f[i + n]) == letter) ++n;
        i += n;
        return n;
    };
    auto emit = [&](P::TKind kind, std::size_t count, std::string_view text = {}) {
        P p;
        p.Kind = kind;
        p.Count = count;
        p.Text = text;
        piece(p);
    };
    while (i < f.size()) {
        const char c = f[i];
        char lc = lower(c);
        if (lc >= 'a' && lc <= 'z') {
            // m right after h (letters between count) is the minute
            if (lc == 'm' && last == 'h') lc = 'n';
            // Characters that are not letters leave last unchanged, so in hh:mm the m still
            // follows h. After a minute, last is n, so a later m reads as a month again.
            last = lc == 'n' ? 'n' : lc;
        }
        if (spreadsheetCodes && c == '[') {
            std::size_t j = f.find(']', i);
            // A bracket that is never closed runs to the end of the picture.
            j = j == std::string_view::npos ? f.size() : j + 1;
            emit(P::pkCode, 0, f.substr(i, j - i));
            i = j;
            continue;
        }
        if (spreadsheetCodes && c == '\\') {
            // The backslash and the character after it pass as one code piece. At the very end
            // only the backslash remains, and i passes the end, which ends the loop.
            emit(P::pkCode, 0, f.substr(i, 2));
            i += 2;
            continue;
        }
        switch (lc) {
        case '"':
        case '\'': {
            // A quote that is never closed makes the rest of the picture literal; i then passes
            // the end.
            std::size_t j = f.find(c, i + 1);
            if (j == std::string_view::npos) j = f.size();
            emit(P::pkLiteral, 0, f.substr(i + 1, j - i - 1));
            i = j + 1;
            break;
        }
        case 'y':
            emit(P::pkYear, run('y'));
            break;
        case 'm':
        case 'n': {
            const char base = lower(c);  // the letter written: m or n
            const std::size_t n = run(base);
            // An m that follows h was turned into n above and becomes a minute; a written n is
            // always a minute.
            emit(base == 'm' && lc == 'm' ? P::pkMonth : P::pkMinute, n);
            break;
        }
        case 'd':
            emit(P::pkDay, run('d'));
            break;
        case 'h':
            emit(P::pkHour, run('h'));
            break;
        case 's':
            emit(P::pkSecond, run('s'));
            break;
        case 'z':
            emit(P::pkMillisecond, run('z'));
            break;
        case 'a':
            // An a that starts none of the three markers is a plain character.
            if (StartsNoCase(f, i, "am/pm")) {
                emit(P::pkAmPm, 1, f.substr(i, 5));
                i += 5;
            } else if (StartsNoCase(f, i, "a/p")) {
                emit(P::pkAP, 1, f.substr(i, 3));
                i += 3;
            } else if (StartsNoCase(f, i, "ampm")) {
                emit(P::pkAmPmSettings, 1, f.substr(i, 4));
                i += 4;
            } else {
                emit(P::pkLiteral, 0, f.substr(i, 1));
                ++i;
            }
            break;
        case 'c':
            // c takes no run, so cc gives two pieces.
            emit(P::pkDateTime, 1);
            ++i;
            break;
        case 't':
            emit(P::pkTime, run('t'));
            break;
        case '/':
            // The written separator is kept in Text, but Append writes the settings' separator
            // instead.
            emit(P::pkDateSeparator, 1, f.substr(i, 1));
            ++i;
            break;
        case ':':
            emit(P::pkTimeSeparator, 1, f.substr(i, 1));
            ++i;
            break;
        default:
            emit(P::pkLiteral, 0, f.substr(i, 1));
            ++i;
            break;
        }
    }
}

}  // namespace cb::rtl
