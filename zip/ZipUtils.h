#pragma once
// Small helpers of the zip library: percentages, MS-DOS time stamps, file
// attributes, the OEM code page, temporary files and moving files.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace cb::zip {

// part * 100 / whole rounded, capped at 100; 0 when whole <= 0.
int Percentage(std::int64_t part, std::int64_t whole);

// True when s holds * ? < > or |.
bool HasWildcard(std::string_view s);

// An MS-DOS stamp (time in the low half) with every part clamped into range.
std::uint32_t CheckDosDateTime(std::uint32_t stamp);
// Local time to an MS-DOS stamp; times before 1980 become 1 January 1980.
std::uint32_t UnixToDosDateTime(std::time_t unixTime);
// The stamp as local time; false when it names no real moment.
bool DosDateTimeToUnix(std::uint32_t stamp, std::time_t& unixTime);
// As above; a stamp that cannot be converted counts as now.
std::time_t DosDateTimeOrNow(std::uint32_t stamp);

// MS-DOS attribute bits as the archive keeps them.
inline constexpr std::uint32_t faReadOnly = 0x01;
inline constexpr std::uint32_t faDirectory = 0x10;
inline constexpr std::uint32_t faArchive = 0x20;

struct TFileInfo {
    bool Exists = false;
    bool IsDirectory = false;
    bool IsRegular = false;  // a plain file (not a folder, FIFO or device)
    std::uint64_t Size = 0;
    std::time_t ModTime = 0;
    std::uint32_t Attributes = 0;  // faDirectory, faArchive, faReadOnly
    unsigned Mode = 0;             // permission bits
};
// Follows symbolic links; Exists false when nothing is there.
TFileInfo GetFileInfo(const std::string& path);

// UTF-8 text to the OEM code page (437) and back; a character without an
// OEM equivalent becomes "?".
std::string AnsiToOem(std::string_view s);
std::string OemToAnsi(std::string_view s);
// There and back: what a name looks like once stored with OEM conversion.
std::string OemRoundTrip(std::string_view s);

// Creates a new empty file dir/.KPZ.tmp-<pid>-XXXXXX (dir empty: the
// system's temporary folder) and returns its name. Throws EInOutError.
std::string MakeTempFileName(const std::string& dir);

// Renames source over target in one step (the target stays whole until the
// new one takes its name). Both must be on one file system; false on failure.
bool MoveFile(const std::string& source, const std::string& target);
// Moves, else copies byte for byte with the source's permissions and times
// (the copy synced to disk, then renamed over target); false when neither
// worked. A copy that fails is told to showMessage ("Could not copy from
// source -> target", caption "Error") when it is given.
bool MoveOrCopyFile(const std::string& source, const std::string& target,
                    const std::function<void(const std::string& text, const std::string& caption)>& showMessage = {});

// Flushes the folder's entry list to disk (after a rename into it).
void SyncDirectory(const std::string& dir);

// The folder part with a trailing "/", or empty.
std::string DirectoryOf(std::string_view path);
// The part after the last "/".
std::string NameOf(std::string_view path);

}  // namespace cb::zip
