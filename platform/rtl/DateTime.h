#pragma once
// Dates and times as the toolkit keeps them: a double counting days since
// 1899-12-30, the fraction being the time of day. Before that day the
// integer part counts back and the fraction still adds the time (-1.25 is
// 1899-12-29 06:00).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace cb::rtl {

using TDateTime = double;

// The local date and time.
TDateTime Now();
TDateTime Date();

// The calendar's range: 0001-01-01 00:00 to 9999-12-31 23:59:59.999.
// A value past either end (or no number) has no date: every routine below
// that splits a value into a date and a time holds it to the range first
// (HeldToCalendar), so a label, a mark or a cell of a value such as 1e300
// shows the last day the calendar has, never an overflow.
TDateTime HeldToCalendar(TDateTime dateTime);

// Throw EConvertError for a date outside 1..9999 or an impossible day or
// time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int mSec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int mSec, TDateTime& result);
// Times are rounded to the millisecond; the value is held to the calendar.
void DecodeDate(TDateTime dateTime, int& year, int& month, int& day);
void DecodeTime(TDateTime dateTime, int& hour, int& min, int& sec, int& mSec);
void DecodeDateTime(TDateTime dateTime, int& year, int& month, int& day, int& hour, int& min, int& sec, int& mSec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime dateTime);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Pictures:
//   d dd ddd dddd    day, two digits, short and long day name
//   ddddd dddddd     short and long date format
//   m mm mmm mmmm    month, two digits, short and long month name;
//                    right after h or hh (letters between count) they mean minutes
//   yy yyyy          year in two or four digits
//   h hh n nn s ss   hour, minute, second; z zzz milliseconds
//   am/pm a/p ampm   12-hour clock with the marker (ampm: the settings' texts)
//   c                short date, then the long time unless it is midnight
//   t tt             short and long time format
//   /  :             date and time separators of the settings
//   "text" 'text'    literal; any other character is literal
// An empty picture means "c".
std::string FormatDateTime(std::string_view format, TDateTime dateTime);

// One piece of a picture as FormatDateTime reads it.
struct TDateTimePicturePiece {
    enum TKind {
        pkLiteral,        // Text as it stands: quoted text (without its quotes) or one character
        pkYear,           // Count letters y
        pkMonth,          // Count letters m
        pkMinute,         // Count letters n, or m right after h
        pkDay,            // Count letters d (5: the short date, more: the long date)
        pkHour,           // Count letters h
        pkSecond,         // Count letters s
        pkMillisecond,    // Count letters z
        pkAmPm,           // "am/pm" as written (Text)
        pkAP,             // "a/p" as written (Text)
        pkAmPmSettings,   // "ampm": the settings' texts
        pkDateTime,       // c
        pkTime,           // t (Count 1) or tt
        pkDateSeparator,  // /
        pkTimeSeparator,  // :
        pkCode            // a spreadsheet's own code, [...] or a backslash and its character (Text)
    };
    TKind Kind = pkLiteral;
    std::size_t Count = 0;
    std::string_view Text;
};
// Walks a picture piece by piece, in order, as FormatDateTime reads it; with
// spreadsheetCodes, bracketed codes ([h], [Red]) and backslash escapes are
// pieces of their own instead of literal characters.
void WalkDateTimePicture(std::string_view picture, const std::function<void(const TDateTimePicturePiece&)>& piece,
                         bool spreadsheetCodes = false);
std::string DateTimeToStr(TDateTime dateTime);
std::string DateToStr(TDateTime dateTime);
std::string TimeToStr(TDateTime dateTime);

}  // namespace cb::rtl
