#pragma once
// Reading numbers and dates from cell text, guessing a column's type, and
// formatting a value by its column's picture.
#include "tabexport/core/TabExportTypes.h"

#include <string>
#include <string_view>

namespace cb::tabexport {

// A number in the locale's notation: optional sign, digits with optional
// thousands separators in groups of three, optional decimal part and
// exponent. Surrounding blanks are allowed.
bool TryReadNumber(std::string_view text, double& value);
// The same without a decimal part or exponent, within 64 bits.
bool TryReadInteger(std::string_view text, long long& value);
// A date in the order of the short date format (or ISO yyyy-mm-dd), a time
// (h:n[:s[.z]] with an optional AM/PM), or a date followed by a time.
bool TryReadDateTime(std::string_view text, double& value);

// The number picture a number's text was written with ("#,##0.00" for
// "-1,234.50" and for "12.50", "0" for "2022", "0.0%" for "40.0%"), in
// the workbook's notation; "General" for an exponent.
// Text that TryReadNumber refuses gives "General" too.
std::string NumberPictureOf(std::string_view text);

TTabExportColType DetectColType(std::string_view text, std::string_view booleanTrue, std::string_view booleanFalse);
// Joins the types of two cells of one column into the column's type.
TTabExportColType MergeColTypes(TTabExportColType a, TTabExportColType b);

// Text formatted by type; blank text stays empty. Integers are read and
// written as 64-bit integers: text that is no number gives 0, a number
// past their range throws EConvertError; float, currency and date types
// that do not read throw EConvertError.
std::string FormatExportValue(const std::string& text, const std::string& format, TTabExportColType type);
// An integer with a number picture, every digit exact.
std::string FormatIntegerValue(const std::string& format, long long value);
// Text as a 64-bit integer (a number with a fraction rounded); false for
// text that is no number; throws EConvertError past the range.
bool ReadExportInteger(const std::string& text, long long& value);

}  // namespace cb::tabexport
