/*
 * Helpers for the zip code: rounded percentages, packing and unpacking MS-DOS date and time
 * stamps, reading file facts through stat, converting between UTF-8 and code page 437 through
 * iconv, and moving files. MoveOrCopyFile first tries a rename with MoveFile. When that fails it
 * uses CopyOver, which writes into a MakeTempFileName file in the target's folder (found with
 * DirectoryOf), renames it over the target, then runs SyncDirectory. AnsiToOem and OemToAnsi both
 * go through Convert, and OemRoundTrip chains the two.
 */
#include "zip/ZipUtils.h"

#include "platform/os/Files.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "zip/ZipErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cb::zip {

// Rounds half up through long double. For example, part 1 of whole 3 gives 33.33 + 0.5, which
// truncates to 33, while part 2 of 3 gives 66.67 + 0.5, which becomes 67.
int Percentage(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return 0;
    // Held to 0..100 before it becomes a whole number: a part far past the
    // whole is 100, not what an overflowing conversion gives.
    const long double p = static_cast<long double>(part) * 100.0L / static_cast<long double>(whole) + 0.5L;
    return p >= 100.0L ? 100 : (p < 0.0L ? 0 : static_cast<int>(p));
}

bool HasWildcard(std::string_view s) {
    return s.find_first_of("*?<>|") != std::string_view::npos;
}

std::uint32_t CheckDosDateTime(std::uint32_t stamp) {
    // Stamp layout: in the low half, seconds/2 are in bits 0-4, the minute in 5-10 and the hour in
    // 11-15. In the high half, the day is in bits 16-20, the month in 21-24 and years since 1980
    // in 25-31. The year limit of 120 therefore ends at 2099.
    std::uint32_t sec2 = stamp & 0x1F, min = (stamp >> 5) & 0x3F, hour = (stamp >> 11) & 0x1F;
    std::uint32_t day = (stamp >> 16) & 0x1F, month = (stamp >> 21) & 0x0F, year = (stamp >> 25) & 0x7F;
    // A stamp whose fields are all in range is returned bit for bit. Only out-of-range fields are
    // clamped below.
    if (sec2 <= 29 && min <= 59 && hour <= 23 && day >= 1 && month >= 1 && month <= 12 && year < 120) return stamp;
    if (sec2 > 29) sec2 = 29;
    if (min > 59) min = 59;
    if (hour > 23) hour = 23;
    if (day == 0) day = 1;
    if (month == 0) month = 1;
    if (month > 12) month = 12;
    if (year >= 120) year = 119;
    return sec2 | (min << 5) | (hour << 11) | (day << 16) | (month << 21) | (year << 25);
}

std::uint32_t UnixToDosDateTime(std::time_t unixTime) {
    std::tm tm{};
    // A time past what the calendar can say is at one end or the other.
    if (!localtime_r(&unixTime, &tm)) tm.tm_year = unixTime < 0 ? 0 : 80 + 120;
    // Month 1, day 1, year 0 and time 0: 1 January 1980 at 00:00:00.
    if (tm.tm_year < 80) return (1u << 21) | (1u << 16);
    // Every field starts at its maximum and is clamped: seconds/2 31→29, minute 63→59, hour 31→23,
    // month 15→12, year 127→119. The result is 31 December 2099 at 23:59:58.
    if (tm.tm_year > 80 + 119) return CheckDosDateTime(0xFFFFFFFFu);
    const std::uint32_t date =
        static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds are halved, so 59 s is stored as 29 and read back as 58 s.
    const std::uint32_t time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return (date << 16) | time;
}

bool DosDateTimeToUnix(std::uint32_t stamp, std::time_t& unixTime) {
    std::tm tm{};
    tm.tm_sec = static_cast<int>(stamp & 0x1F) * 2;
    tm.tm_min = static_cast<int>((stamp >> 5) & 0x3F);
    tm.tm_hour = static_cast<int>((stamp >> 11) & 0x1F);
    tm.tm_mday = static_cast<int>((stamp >> 16) & 0x1F);
    tm.tm_mon = static_cast<int>((stamp >> 21) & 0x0F) - 1;
    tm.tm_year = static_cast<int>((stamp >> 25) & 0x7F) + 80;
    // Lets mktime decide whether daylight saving applies at that moment.
    tm.tm_isdst = -1;
    if (tm.tm_sec > 59 || tm.tm_min > 59 || tm.tm_hour > 23 || tm.tm_mday < 1 || tm.tm_mon < 0 || tm.tm_mon > 11)
        return false;
    const int mday = tm.tm_mday, mon = tm.tm_mon;
    unixTime = std::mktime(&tm);
    // mktime normalises an impossible day instead of failing. For example, 31 February 2021
    // becomes 3 March, so the changed day or month makes this return false.
    return unixTime != static_cast<std::time_t>(-1) && tm.tm_mday == mday && tm.tm_mon == mon;
}

std::time_t DosDateTimeOrNow(std::uint32_t stamp) {
    std::time_t t;
    return DosDateTimeToUnix(stamp, t) ? t : std::time(nullptr);
}

TFileInfo GetFileInfo(const std::string& path) {
    TFileInfo info;
    struct stat st {};
    // An empty path or a failed stat leaves Exists false and every other field at its default.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return info;
    info.Exists = true;
    info.IsDirectory = S_ISDIR(st.st_mode);
    info.IsRegular = S_ISREG(st.st_mode);
    info.Size = info.IsDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
    info.ModTime = st.st_mtime;
    // 07777 keeps the setuid, setgid and sticky bits along with the permission bits.
    info.Mode = st.st_mode & 07777;
    info.Attributes = info.IsDirectory ? faDirectory : faArchive;
    // Read-only is decided only from the owner-write bit.
    if (!(st.st_mode & S_IWUSR)) info.Attributes |= faReadOnly;
    return info;
}

namespace {

std::string Convert(std::string_view s, const char* to, const char* from) {
    bool plain = true;
    // Input that is all ASCII is returned as it is, without calling iconv; bytes below 0x80 mean
    // the same in both encodings.
    for (unsigned char c : s) plain = plain && c < 0x80;
    if (plain) return std::string(s);
    iconv_t cd = iconv_open(to, from);
    // If iconv cannot open this conversion, the text is returned unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(s);
    std::string out;
    std::vector<char> buf(s.size() * 4 + 16);
    char* in = const_cast<char*>(s.data());
    std::size_t inLeft = s.size();
    while (inLeft > 0) {
        char* o = buf.data();
        std::size_t oLeft = buf.size();
        const std::size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        // The output produced before an error is kept, so the characters in front of a bad one are
        // not lost.
        out.append(buf.data(), buf.size() - oLeft);
        if (rc == static_cast<std::size_t>(-1)) {
            // E2BIG only means the buffer filled up. The loop goes round again with an empty
            // buffer and continues from where iconv stopped.
            if (errno == E2BIG) continue;
            // A character the target cannot hold (or a broken sequence):
            // replace it and skip its bytes.
            out += '?';
            std::size_t skip = 1;
            // From UTF-8, the UTF-8 continuation bytes (10xxxxxx) are skipped too. A two-byte "é"
            // therefore yields a single '?'.
            if (std::string_view(from) == "UTF-8")
                while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string AnsiToOem(std::string_view s) {
    return Convert(s, "CP437", "UTF-8");
}
std::string OemToAnsi(std::string_view s) {
    return Convert(s, "UTF-8", "CP437");
}
// A name that code page 437 can hold comes back equal. Any other comes back with '?' in it, so
// comparing the result with the input shows whether storing would change the name.
std::string OemRoundTrip(std::string_view s) {
    return OemToAnsi(AnsiToOem(s));
}

std::string MakeTempFileName(const std::string& dir) {
    std::string base = dir.empty() ? cb::os::GetTempDirectory() : dir;
    if (base.back() != '/') base += '/';
    // Named as the program's other temporary files are, so that what a killed
    // writer left goes at the next save to the folder (RemoveStaleTempFiles).
    std::string tmpl = base + ".KPZ.tmp-" + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // mkstemp replaces the X's and creates the file exclusively. The file is closed but left in
    // place, so the name stays reserved.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw cb::rtl::EInOutError(cb::rtl::OsErrorText("Cannot create temporary file in", base, errno));
    ::close(fd);
    return std::string(name.data());
}

bool MoveFile(const std::string& source, const std::string& target) {
    // rename() replaces the target in one step; nothing need be set aside.
    if (::rename(source.c_str(), target.c_str()) != 0) return false;
    // Syncing the folder makes the new name itself reach the disk.
    SyncDirectory(DirectoryOf(target));
    return true;
}

namespace {

// Copies source over target through a temporary file beside the target,
// synced and renamed into place; removes source once the copy stands.
bool CopyOver(const std::string& source, const std::string& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // The moved file keeps its permissions and its times, as a rename does.
    struct stat from {};
    if (::fstat(in, &from) != 0) {
        ::close(in);
        return false;
    }
    std::string tmp;
    try {
        cb::rtl::RemoveStaleTempFiles(target);
        // The temporary file sits in the target's folder so that the final rename stays on one
        // file system. A bare file name gives "." as the folder.
        tmp = MakeTempFileName(DirectoryOf(target).empty() ? "." : DirectoryOf(target));
    } catch (const std::exception&) {
        ::close(in);
        return false;
    }
    // This opens the empty file that mkstemp already created.
    const int out = ::open(tmp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = out >= 0;
    std::vector<char> buf(65536);
    while (ok) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write that returns 0 counts as a failure; otherwise the inner loop would never
            // end.
            ok = w > 0;
            if (ok) done += w;
        }
    }
    ::close(in);
    if (out >= 0) {
        const struct timespec times[2] = {from.st_atim, from.st_mtim};
        // Permissions and times are set on the copy before it takes the target's name.
        ok = ok && ::fchmod(out, from.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
        ok = ok && ::fsync(out) == 0;
        // close comes before ok in the condition so that it always runs. A close that fails also
        // fails the copy.
        ok = ::close(out) == 0 && ok;
    }
    ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
    // On any failure only the temporary file goes; the source and the old target stay.
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncDirectory(DirectoryOf(target));
    ::unlink(source.c_str());
    return true;
}

}  // namespace

bool MoveOrCopyFile(const std::string& source, const std::string& target,
                    const std::function<void(const std::string& text, const std::string& caption)>& showMessage) {
    if (MoveFile(source, target)) return true;
    // Another file system: copy it. An empty file copies too; only a copy
    // that did not come about is told.
    if (CopyOver(source, target)) return true;
    // Nothing is shown when no callback is given.
    if (showMessage)
        showMessage(std::string(texts::kCouldNotCopy) + source + " -> " + target, texts::kCopyErrorCaption);
    return false;
}

void SyncDirectory(const std::string& dir) {
    // An empty folder means the current one, matching what DirectoryOf returns for a bare name. A
    // folder that cannot be opened is skipped silently.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string DirectoryOf(std::string_view path) {
    const auto p = path.rfind('/');
    // For example, "a/b/c.txt" gives "a/b/", "c.txt" gives "" and "/x" gives "/".
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string NameOf(std::string_view path) {
    const auto p = path.rfind('/');
    // A path ending in "/" gives an empty name.
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

}  // namespace cb::zip
