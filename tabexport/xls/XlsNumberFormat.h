#pragma once
// Number formats of a workbook from the export's pictures.
#include <string>
#include <string_view>

namespace cb::tabexport {

// The spreadsheet's number format that shows a date-time as
// cb::rtl::FormatDateTime shows it with this picture: d, m, y, h, s and the
// separators stay; n is the minute, z the milliseconds, ampm the 12-hour
// marker; c, t, tt, ddddd and dddddd become the regional settings' pictures
// they stand for; quoted and other literal text is quoted (bracketed codes
// and backslash escapes of the spreadsheet's own pass as they are). An
// empty picture is "c".
std::string SheetDateTimeFormat(std::string_view picture);

}  // namespace cb::tabexport
