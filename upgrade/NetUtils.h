#pragma once
// Free functions shared by the HTTP client and the upgrade component: URLs,
// versions, HTTP dates, file times and sizes, the online test.
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <string>

namespace cb::upgrade {

// round(part * 100 / whole) as 0..255; 0 when whole is 0 or the result is not finite.
std::uint8_t PercentOf(double part, double whole);

// True when the machine has an interface address other than loopback.
bool HasNonLoopbackAddress();
// The online test of the upgrade timer: an up, non-loopback interface.
bool IsOnline();

// Opens an address with the user's browser ("http://" put in front when it
// has no scheme). newWindow is accepted for callers; the desktop decides.
bool OpenURL(const std::string& url, bool newWindow);

enum TSplitOption : unsigned {
    soAppendToBefore = 1,
    soPrependToAfter = 2
};
// Splits text at the first sep; when sep is absent the whole text goes to
// after (notFoundGoesAfter) or to before.
void SplitAt(const std::string& sep, const std::string& text, std::string& before, std::string& after,
             bool notFoundGoesAfter, unsigned options = 0);
// Splits a registered open command into the program (left in command) and its parameters.
void SplitCommandLine(std::string& command, std::string& params);

// The temporary folder with a trailing "/"; the program's folder when the
// temporary folder does not exist.
std::string GetTempDir();
bool IsDirectory(const std::string& path);

struct TURLParts {
    std::string Scheme, Host, UserName, Password, Path, ExtraInfo;
    std::uint16_t Port = 0;
};
// Splits a URL ("http://" assumed without a scheme), escapes decoded. False
// when it cannot be read (parts unchanged).
bool CrackURL(const std::string& url, TURLParts& parts);
std::string GetURLHost(const std::string& url);
// The file-name part of a URL: empty for one that ends in "/".
std::string GetURLFileName(const std::string& url);

// Compares dotted versions of up to four numeric parts; text that is not a
// number makes it a plain text comparison. Negative, 0 or positive.
int CompareVersions(const std::string& a, const std::string& b);

// HTTP dates in the three forms HTTP/1.1 allows, with zone names (0) or
// numeric offsets; the result is local time, 0 for an empty or unreadable text.
cb::rtl::TDateTime ParseHTTPDate(const std::string& text);
// "+hhmm" / "-hhmm" as a fraction of a day; anything else 0.
double ParseGMTOffset(const std::string& text);
// 1-based index of "Sun".."Sat" / "Jan".."Dec" (first three letters, any case), 0 otherwise.
int DayOfWeekIndex(const std::string& name);
int MonthIndex(const std::string& name);
// Local time from utc and back, both as TDateTime.
cb::rtl::TDateTime UTCToLocalDateTime(cb::rtl::TDateTime utc);

// Sets the file's times; -1 keeps a time. Linux keeps no creation time: it
// is ignored. False when the file cannot be changed.
bool SetFileTimes(const std::string& fileName, cb::rtl::TDateTime creation, cb::rtl::TDateTime lastWrite,
                  cb::rtl::TDateTime lastAccess);
// Size of an existing file, -1 when it cannot be read.
std::int64_t GetFileSize64(const std::string& fileName);

// Closes the application's main window when there is one (so it saves what
// it saves on closing), then asks the application to end its event loop.
void CloseApplication();

}  // namespace cb::upgrade
