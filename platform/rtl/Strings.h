#pragma once
// Text helpers in the toolkit's style. Text is UTF-8 kept as bytes; case
// rules are ASCII only; positions given to or returned by Pos are 1-based.
#include <cstdint>
#include <string>
#include <string_view>

namespace cb::rtl {

// Blanks and control characters (<= ' ') are trimmed.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, ASCII case folded.
int CompareText(std::string_view a, std::string_view b);
bool StartsText(std::string_view subText, std::string_view text);
bool EndsText(std::string_view subText, std::string_view text);
bool StartsStr(std::string_view subText, std::string_view text);
// 1-based position of subStr in s, 0 when absent (or subStr is empty).
int Pos(std::string_view subStr, std::string_view s, int offset = 1);

enum TReplaceFlag : unsigned {
    rfNone = 0,
    rfReplaceAll = 1,
    rfIgnoreCase = 2
};
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern, unsigned flags);

std::string IntToStr(long long value);
// Upper-case hex, at least digits digits (two's complement for negatives).
std::string IntToHex(long long value, int digits);
std::string IntToHex(unsigned long long value, int digits);
// Decimal with optional sign, "$hex", "0xhex" or "xhex"; blanks around are
// allowed. Hex may use all 32 bits (wrapping to a negative int). Throws
// EConvertError naming the text.
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int defaultValue);
bool TryStrToInt(std::string_view s, int& value);
long long StrToInt64(std::string_view s);
long long StrToInt64Def(std::string_view s, long long defaultValue);
bool TryStrToInt64(std::string_view s, long long& value);

// Shortest text that reads back as the same double, '.' as decimal separator;
// scientific ("1E-7", "1.5E-12") below 1E-5; a whole number shows every
// digit the double holds ("1152921504606846976" for 2^60).
// NAN, INF and -INF for the special values.
std::string FloatToStr(double value);
// The same layout for the value rounded to significant digits (1 to 17):
// with 15, a sum that lands a few steps above 8244594.64 reads 8244594.64,
// where FloatToStr gives 8244594.640000004 (a whole number: all digits).
std::string FloatToStrDigits(double value, int significant);
// '.' as decimal separator, optional exponent; blanks around allowed.
double StrToFloat(std::string_view s);
double StrToFloatDef(std::string_view s, double defaultValue);
bool TryStrToFloat(std::string_view s, double& value);

// Text for HTML and XML: & < > and " as entity references.
std::string EscapeMarkup(std::string_view s);

// 'It''s' style quoting.
std::string QuotedStr(std::string_view s, char quote = '\'');
// The reverse of QuotedStr; a text without the leading quote comes back as is.
std::string DequotedStr(std::string_view s, char quote = '\'');

// File names with '/' as the separator.
std::string ExtractFileName(std::string_view fileName);
// Folder with its trailing '/', empty when there is none.
std::string ExtractFilePath(std::string_view fileName);
// The last extension with its dot (".ini"), empty when none.
std::string ExtractFileExt(std::string_view fileName);
// Replaces the last extension, or appends extension when there is none.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
std::string IncludeTrailingPathDelimiter(std::string_view s);
std::string ExcludeTrailingPathDelimiter(std::string_view s);

}  // namespace cb::rtl
