/*
 * Free helpers for the upgrade and HTTP code: URL splitting with percent decoding, command-line
 * splitting, version comparison, HTTP date parsing into local TDateTime, file times and sizes
 * through POSIX stat calls, an interface-based online test and a Qt shutdown. The functions keep
 * no shared state. ParseHTTPDate builds on the name lookups, ParseGMTOffset and
 * UTCToLocalDateTime; CrackURL on Unescape, Sendable and NumberOr; SplitCommandLine on FileExt.
 * The anonymous-namespace helpers are reachable only from this file.
 */
#include "upgrade/NetUtils.h"

#include "platform/desktop/Shell.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cb::upgrade {

namespace {

// Whole days from the TDateTime origin to the Unix epoch; UTCToLocalDateTime subtracts it to get
// Unix seconds.
constexpr double kUnixEpoch = 25569.0;  // 1970-01-01 as a TDateTime

// The whole text as a non-negative integer, -1 when it is not one.
long long NumberOr(const std::string& s, long long fallback) {
    // At most eighteen characters keep v below 10^18, so the accumulation cannot overflow a long
    // long. A leading '+' or '-' is accepted, and a lone sign or any non-digit gives fallback:
    // "-42" gives -42, "4x" gives fallback.
    if (s.empty() || s.size() > 18) return fallback;
    long long v = 0;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
        if (s.size() == 1) return fallback;
    }
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return fallback;
        v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

// Cuts the text up to sep (or all of it) off the front of text.
std::string CutToken(std::string& text, const std::string& sep) {
    // text keeps what follows the separator: CutToken on "1.2.3" with "." returns "1" and leaves
    // "2.3". With no match the whole text is returned and text becomes empty, so repeated calls
    // run out.
    auto p = text.find(sep);
    std::string token;
    if (p == std::string::npos) {
        token = text;
        text.clear();
    } else {
        token = text.substr(0, p);
        text.erase(0, p + sep.size());
    }
    return token;
}

// The extension with its dot, taken from the last dot only when no '\\', '/' or ':' follows it:
// "a/b.c" gives ".c", and "a.b/c" gives "".
std::string FileExt(const std::string& path) {
    auto dot = path.rfind('.');
    auto sep = path.find_last_of("\\/:");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
    return path.substr(dot);
}

// Value of one hex digit in either case, -1 for any other character; Unescape uses this to leave a
// malformed escape as text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A part of a URL that decodes to a NUL or a line break cannot be sent.
bool Sendable(const std::string& s) {
    // The explicit length of 3 puts the embedded NUL in the set; a plain literal would end at it.
    return s.find_first_of(std::string("\0\r\n", 3)) == std::string::npos;
}

// Decodes each %XX once, left to right: "a%20b" becomes "a b", "%2541" becomes "%41", and a '%'
// without two hex digits after it, as in "50%", is copied as it is.
std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Rounds to the nearest whole percent: 1 of 3 gives 33 and 3 of 2 gives 150. A negative, infinite
// or NaN result, or one above 255, gives 0, as does whole == 0 before any division.
std::uint8_t PercentOf(double part, double whole) {
    if (whole == 0) return 0;
    double v = std::round(part * 100.0 / whole);
    if (!std::isfinite(v) || v < 0 || v > 255) return 0;
    return static_cast<std::uint8_t>(v);
}

// Walks the getifaddrs list until it meets an interface that is up, not loopback and has an IPv4
// or IPv6 address. Entries without an address or of another family are passed over. A failing
// getifaddrs reads as offline, and a fetched list is freed after the walk.
bool HasNonLoopbackAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        found = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    ::freeifaddrs(list);
    return found;
}

bool IsOnline() {
    return HasNonLoopbackAddress();
}

bool OpenURL(const std::string& url, bool /*newWindow*/) {
    std::string target = url.find("://") == std::string::npos ? "http://" + url : url;
    return cb::os::OpenWebAddress(target);
}

void SplitAt(const std::string& sep, const std::string& text, std::string& before, std::string& after,
             bool notFoundGoesAfter, unsigned options) {
    // An empty sep counts as not found. With sep "=" and text "a=b=c", before is "a" and after is
    // "b=c"; soAppendToBefore makes before "a=", and soPrependToAfter makes after "=b=c".
    auto p = sep.empty() ? std::string::npos : text.find(sep);
    if (p == std::string::npos) {
        if (notFoundGoesAfter) {
            after = text;
            before.clear();
        } else {
            before = text;
            after.clear();
        }
        return;
    }
    before = text.substr(0, p);
    after = text.substr(p + sep.size());
    if (options & soAppendToBefore) before += sep;
    if (options & soPrependToAfter) after = sep + after;
}

// A quoted program comes first: for "\"/opt/app dir/run\" -x" the quotes go, command is /opt/app
// dir/run and params is -x, with up to two further quotes dropped from params. Without quotes the
// separators are tried in order until one yields params: "run.sh -x" gives "run.sh" and "-x".
void SplitCommandLine(std::string& command, std::string& params) {
    command = cb::rtl::Trim(command);
    params.clear();
    if (command.empty()) return;
    auto q1 = command.find('"');
    if (q1 != std::string::npos) {
        std::string rest = command;
        rest.erase(q1, 1);
        auto q2 = rest.find('"', q1);
        if (q2 != std::string::npos) {
            rest.erase(q2, 1);
            if (q1 == 0) {
                params = cb::rtl::Trim(rest.substr(q2));
                for (int k = 0; k < 2; ++k) {
                    auto q = params.find('"');
                    if (q != std::string::npos) params.erase(q, 1);
                }
                command = rest.substr(0, q2);
            } else {
                params = rest.substr(q1);
                command = rest.substr(0, q1 == 0 ? 0 : q1 - 1);
            }
        } else {
            command = rest;
        }
    } else {
        const std::string unsplit = command;
        const std::string seps[] = {" -", " /", " \\", ",", " %"};
        for (const auto& sep : seps) {
            if (!params.empty()) break;
            auto p = command.find(sep);
            if (p == std::string::npos) continue;
            std::string before = command.substr(0, p);
            // " -" keeps its "-" in front of the parameters; "," is dropped
            std::string after = command.substr(p + 1);
            // A split whose left part has no extension while the whole text has one is skipped, so
            // a " -" inside a folder name that comes before "app.exe" does not split there.
            if (!FileExt(command).empty() && FileExt(before).empty()) continue;
            params = after;
            command = before;
        }
        // For a rundll command the untouched text is split again at the first blank after its last
        // slash or backslash. command becomes the folder plus that name, and params is what
        // follows the blank.
        if (cb::rtl::UpperCase(FileExt(command)) == ".DLL" &&
            cb::rtl::UpperCase(command).find("RUNDLL") != std::string::npos) {
            auto slash = unsplit.find_last_of("\\/");
            std::string folder = slash == std::string::npos ? "" : unsplit.substr(0, slash + 1);
            std::string name = slash == std::string::npos ? unsplit : unsplit.substr(slash + 1);
            auto blank = name.find(' ');
            command = folder + (blank == std::string::npos ? name : name.substr(0, blank));
            params = blank == std::string::npos ? "" : name.substr(blank + 1);
        }
    }
    command = cb::rtl::Trim(command);
    params = cb::rtl::Trim(params);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// IsDirectory is false for an empty string, so an unset temporary folder also falls back to the
// application path.
std::string GetTempDir() {
    std::string dir = cb::os::GetTempDirectory();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (IsDirectory(dir)) return dir;
    return cb::os::GetApplicationPath();
}

// Worked case: "u:p%40w@[::1]:8080/a%20b?q=1" gives scheme http, user u, password p@w, host ::1
// without brackets, port 8080, path "/a b" and ExtraInfo "?q=1", which keeps its leading '?' or
// '#'. Every part is built in the local p, so a false return leaves parts untouched.
bool CrackURL(const std::string& url, TURLParts& parts) {
    std::string whole = url.find("://") == std::string::npos ? "http://" + url : url;
    auto schemeEnd = whole.find("://");
    TURLParts p;
    p.Scheme = whole.substr(0, schemeEnd);
    if (p.Scheme.empty()) return false;
    std::string rest = whole.substr(schemeEnd + 3);
    auto pathStart = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathStart);
    std::string tail = pathStart == std::string::npos ? "" : rest.substr(pathStart);
    // The last '@' ends the user part, so an '@' inside the password does not move the host.
    auto at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string user = authority.substr(0, at);
        authority.erase(0, at + 1);
        auto colon = user.find(':');
        p.UserName = Unescape(user.substr(0, colon));
        if (colon != std::string::npos) p.Password = Unescape(user.substr(colon + 1));
    }
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return false;
        p.Host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') portText = authority.substr(close + 2);
    } else {
        // Without brackets the last ':' starts the port; when there is none, rfind gives npos and
        // the whole authority is the host.
        auto colon = authority.rfind(':');
        p.Host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (p.Host.empty()) return false;
    if (!portText.empty()) {
        // digits alone: a sign is not a port
        if (!std::isdigit(static_cast<unsigned char>(portText[0]))) return false;
        long long port = NumberOr(portText, -1);
        // Port 0 and values above 65535 are refused, and NumberOr's 18-character limit stops a
        // long run of digits before it can overflow.
        if (port < 1 || port > 65535) return false;
        p.Port = static_cast<std::uint16_t>(port);
    } else {
        std::string s = cb::rtl::UpperCase(p.Scheme);
        // With no port given, HTTPS maps to 443, FTP to 21 and every other scheme to 80, compared
        // in any case.
        p.Port = s == "HTTPS" ? 443 : s == "FTP" ? 21 : 80;
    }
    auto extra = tail.find_first_of("?#");
    p.Path = Unescape(tail.substr(0, extra));
    if (extra != std::string::npos) p.ExtraInfo = Unescape(tail.substr(extra));
    // Checked after decoding, so an escaped %0D, %0A or %00 in any of these parts makes the URL
    // unreadable.
    for (const std::string* part : {&p.Host, &p.UserName, &p.Password, &p.Path, &p.ExtraInfo})
        if (!Sendable(*part)) return false;
    parts = p;
    return true;
}

std::string GetURLHost(const std::string& url) {
    TURLParts p;
    return CrackURL(url, p) ? p.Host : std::string();
}

std::string GetURLFileName(const std::string& url) {
    // Whatever follows the last '/', '\\' or ':' is kept, query included: ".../f.zip?x=1" gives
    // "f.zip?x=1". A URL with none of them is returned whole.
    auto p = url.find_last_of("/\\:");
    return p == std::string::npos ? url : url.substr(p + 1);
}

// Each side gets a '.' appended and is cut into exactly four parts, with empty ones read as 0. So
// "1.2" becomes 1,2,0,0: it equals "1.2.0", is below "1.10", and parts past the fourth are
// ignored. Any part NumberOr rejects, or a negative one, switches the result to a text comparison
// of the whole strings.
int CompareVersions(const std::string& a, const std::string& b) {
    auto parts = [](const std::string& v) {
        std::string text = v + ".";
        std::string out[4];
        for (auto& part : out) {
            part = CutToken(text, ".");
            if (part.empty()) part = "0";
        }
        return std::vector<std::string>(out, out + 4);
    };
    auto pa = parts(a), pb = parts(b);
    for (int i = 0; i < 4; ++i) {
        long long x = NumberOr(pa[i], -1), y = NumberOr(pb[i], -1);
        if (x < 0 || y < 0) {
            int c = a.compare(b);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

int DayOfWeekIndex(const std::string& name) {
    static const char* days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    // Only the first three letters count, so "Sunday" and "sun," both give 1.
    std::string u = cb::rtl::UpperCase(name.substr(0, 3));
    for (int i = 0; i < 7; ++i)
        if (u == days[i]) return i + 1;
    return 0;
}

int MonthIndex(const std::string& name) {
    static const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The whole name is compared, so only the three-letter form matches: "mar" gives 3, "March"
    // gives 0.
    std::string u = cb::rtl::UpperCase(name);
    for (int i = 0; i < 12; ++i)
        if (u == months[i]) return i + 1;
    return 0;
}

double ParseGMTOffset(const std::string& text) {
    // Exactly four digits must follow the sign: "+0530" is 330 minutes, 330/1440 ≈ 0.229 of a day,
    // and "-0800" is -1/3.
    if (text.size() < 5 || (text[0] != '+' && text[0] != '-')) return 0;
    for (int i = 1; i < 5; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    int h = (text[1] - '0') * 10 + (text[2] - '0');
    int m = (text[3] - '0') * 10 + (text[4] - '0');
    double v = (h * 60 + m) / 1440.0;
    return text[0] == '-' ? -v : v;
}

cb::rtl::TDateTime UTCToLocalDateTime(cb::rtl::TDateTime utc) {
    // The day count becomes Unix seconds, rounded to the nearest second, so localtime_r can report
    // the offset in effect at that instant, summer time included. The 1e15 bound keeps the cast to
    // time_t in range, and on failure utc comes back unchanged. For example, 25569.5 is 43200
    // seconds, and an offset of 3600 adds 1/24.
    double secs = std::floor((utc - kUnixEpoch) * 86400.0 + 0.5);
    if (!std::isfinite(secs) || std::fabs(secs) > 1e15) return utc;
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return utc;
    return utc + local.tm_gmtoff / 86400.0;
}

// A leading weekday is dropped with everything up to its first blank. Then come day and month in
// either order, the year, an optional h:m:s and a zone.
cb::rtl::TDateTime ParseHTTPDate(const std::string& text) {
    std::string s = cb::rtl::Trim(text);
    if (s.empty()) return 0;
    double date = 0;
    try {
        if (s.size() >= 3 && DayOfWeekIndex(s.substr(0, 3)) > 0) {
            auto blank = s.find(' ');
            s = blank == std::string::npos ? "" : cb::rtl::TrimLeft(s.substr(blank + 1));
        }
        auto blank = s.find(' ');
        auto dash = s.find('-');
        // A dash before the first blank selects the dash-separated form, as in "07-Mar-99".
        // Otherwise tokens are blank-separated, and when the first one is a month, as in asctime
        // output, month is read before day.
        std::string sep = (dash != std::string::npos && dash >= 1 && dash < blank) ? "-" : " ";
        auto peek = s.substr(0, s.find(sep));
        int day, month;
        auto readDay = [&] {
            std::string t = CutToken(s, sep);
            s = cb::rtl::TrimLeft(s);
            long long d = NumberOr(t, 1);
            if (d < 1 || d > 31) throw cb::rtl::EConvertError("\"" + t + "\" is not a day of a month");
            return static_cast<int>(d);
        };
        auto readMonth = [&] {
            std::string t = CutToken(s, sep);
            s = cb::rtl::TrimLeft(s);
            return MonthIndex(t);
        };
        if (MonthIndex(peek) > 0) {
            month = readMonth();
            day = readDay();
        } else {
            day = readDay();
            month = readMonth();
        }
        std::string yearToken = CutToken(s, " ");
        s = cb::rtl::TrimLeft(s);
        long long year = NumberOr(yearToken, 1900);
        if (year == 1900) {
            // asctime form: the time comes before the year
            std::string rest = s;
            // In this case the token just cut was the time, e.g. "10:20:30", and the year is the
            // next token. The time is put back in front of s so the time step below finds it.
            std::string timeToken = yearToken;
            std::string y = CutToken(rest, " ");
            year = NumberOr(y, 1900);
            s = timeToken + " " + rest;
        }
        if (year < 0 || year > 9999) throw cb::rtl::EConvertError(std::to_string(year) + " is not a year");
        // Two-digit years: 0..79 become 2000..2079 and 80..99 become 1980..1999, so "99" gives
        // 1999 and "05" gives 2005.
        if (year < 80)
            year += 2000;
        else if (year < 100)
            year += 1900;
        date = cb::rtl::EncodeDate(static_cast<int>(year), month, day);
        // A time is read only while a ':' remains. Missing parts read as 0, seconds up to 60 allow
        // a leap second, and any exception above ends in 0 through the catch.
        if (s.find(':') != std::string::npos) {
            std::string t = CutToken(s, " ");
            s = cb::rtl::TrimLeft(s);
            std::string hh = CutToken(t, ":"), mm = CutToken(t, ":"), ss = t;
            long long h = NumberOr(hh, 0), m = NumberOr(mm, 0), sec = NumberOr(ss, 0);
            if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 60)
                throw cb::rtl::EConvertError("\"" + hh + ":" + mm + ":" + ss + "\" is not a time of day");
            date += (h * 3600 + m * 60 + sec) / 86400.0;
        }
    } catch (...) {
        date = 0;
    }
    if (date == 0) return 0;  // a missing or unreadable date never reads as a real instant
    std::string zone = cb::rtl::TrimLeft(s);
    // Only a numeric "+hhmm" or "-hhmm" zone moves the time; a name such as GMT gives 0.
    // Subtracting the offset yields UTC: 10:00 +0100 is 09:00 UTC before the conversion to local
    // time.
    double offset = zone.size() > 4 ? ParseGMTOffset(zone.substr(0, 5)) : 0;
    return UTCToLocalDateTime(date - offset);
}

bool SetFileTimes(const std::string& fileName, cb::rtl::TDateTime /*Creation*/, cb::rtl::TDateTime lastWrite,
                  cb::rtl::TDateTime lastAccess) {
    struct stat st {};
    // Only regular files are changed. utimensat takes the access time first, then the modification
    // time, and with no flags it follows a symbolic link.
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    auto toSpec = [](cb::rtl::TDateTime local, const timespec& keep) {
        // -1 keeps the time, and so does a time that is no number.
        if (local == -1 || !std::isfinite(local)) return keep;
        // local time -> seconds since the epoch, at two-second precision as file dates kept it
        int y, mo, d, h, mi, s, ms;
        cb::rtl::DecodeDateTime(local, y, mo, d, h, mi, s, ms);
        // a time a DOS date cannot hold (before 1980, after 2107) is kept too
        if (y < 1980 || y > 2107) return keep;
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        // Rounded down to an even second: 37 becomes 36, and the nanoseconds stay 0.
        tm.tm_sec = s - s % 2;
        // -1 lets mktime decide whether summer time applies to that local time.
        tm.tm_isdst = -1;
        std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) return keep;
        timespec out{};
        out.tv_sec = t;
        return out;
    };
    timespec times[2] = {toSpec(lastAccess, st.st_atim), toSpec(lastWrite, st.st_mtim)};
    return ::utimensat(AT_FDCWD, fileName.c_str(), times, 0) == 0;
}

std::int64_t GetFileSize64(const std::string& fileName) {
    struct stat st {};
    // Directories and other non-regular files also give -1 rather than their st_size.
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

void CloseApplication() {
    // In an application without widgets, no window is looked for and only quit is asked for; with
    // no application object at all, nothing is done.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The main window: the first shown one, else the first there is.
        QMainWindow* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<QMainWindow*>(w);
            if (!candidate) continue;
            if (!main || (!main->isVisible() && candidate->isVisible())) main = candidate;
        }
        // Its close handler may free it or end the application itself.
        const QPointer<QMainWindow> held(main);
        if (held) held->close();
    }
    if (QCoreApplication::instance()) QCoreApplication::quit();
}

}  // namespace cb::upgrade
