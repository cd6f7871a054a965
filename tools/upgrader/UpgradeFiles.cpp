#include "tools/upgrader/UpgradeFiles.h"

#include "tools/upgrader/Sha256.h"
#include "tools/upgrader/UpgradeJournal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cb::upgrader {

namespace fs = std::filesystem;

namespace {

StepHook gStepHook;

std::string Reason(int error = errno) {
    return std::strerror(error);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Why the last change below failed.
int gLastError = 0;

bool Failed() {
    gLastError = errno;
    return false;
}

// Each change in the folder goes through the hook first; false with
// gLastError (and errno) set when the hook or the change failed.
bool Allowed(const std::string& what) {
    if (!gStepHook) return true;
    const int error = gStepHook(what);
    if (!error) return true;
    errno = error;
    return Failed();
}

bool Rename(const std::string& from, const std::string& to) {
    return Allowed("rename " + from + " " + to) && (::rename(from.c_str(), to.c_str()) == 0 || Failed());
}

// A second name for the entry itself: a symbolic link is not followed.
bool Link(const std::string& from, const std::string& to) {
    return Allowed("link " + from + " " + to) &&
           (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 || Failed());
}

bool Unlink(const std::string& path) {
    return Allowed("unlink " + path) && (::unlink(path.c_str()) == 0 || Failed());
}

// The renames in a folder last through a power cut once the folder is synced.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What stands at a name, not following a link.
struct Entry {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    timespec modified{};
};

Entry Look(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {true, st.st_mode, st.st_ino, st.st_mtim};
}

bool Later(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

std::string Kind(mode_t mode) {
    return S_ISLNK(mode)                    ? "a symbolic link"
           : S_ISDIR(mode)                  ? "a folder"
           : S_ISFIFO(mode)                 ? "a FIFO"
           : S_ISSOCK(mode)                 ? "a socket"
           : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                            : "not a regular file";
}

std::string JournalPath(const std::string& folder) {
    return folder + "/" + kUpgradeJournalName;
}

// The journal replaces the one before it as a whole: written beside it,
// synced, renamed over it.
void WriteJournal(const std::string& folder, const Journal& journal) {
    const std::string path = JournalPath(folder), part = path + ".new";
    ::unlink(part.c_str());
    const std::string text = JournalText(journal);
    const auto fail = [&](int error) {
        ::unlink(part.c_str());
        throw EUpgradeError("Cannot write the journal " + path + ": " + Reason(error));
    };
    if (text.size() > kMaxJournalBytes) fail(EFBIG);  // refused before any change (PutFilesInPlace)
    if (!Allowed("write " + part)) fail(gLastError);
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) fail(errno);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            fail(error);
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    ::close(fd);
    if (!Rename(part, path)) fail(gLastError);
    SyncFolder(folder);
}

// The journal's text, or "" when there is none.
std::string ReadJournal(const std::string& folder) {
    const std::string path = JournalPath(folder);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return {};
        throw EUpgradeError("Cannot read the journal " + path + ": " +
                            (error == ELOOP ? "it is a symbolic link" : Reason(error)));
    }
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > kMaxJournalBytes ||
        st.st_size == 0) {
        ::close(fd);
        throw EUpgradeError("Cannot read the journal " + path + ": it is " +
                            (!S_ISREG(st.st_mode) ? Kind(st.st_mode)
                             : st.st_size == 0    ? "empty"
                                                  : "too large"));
    }
    text.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    text.resize(done);
    return text;
}

// A file's identity read through an open descriptor: its size and digest.
FileIdentity IdentityOf(int fd, const std::string& path) {
    FileIdentity identity{FileIdentity::File, 0, {}};
    Sha256 digest;
    static char buffer[std::size_t(1) << 16];  // one thread reads
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EUpgradeError("Cannot read " + path + ": " + Reason());
        if (n == 0) break;
        digest.Add(buffer, size_t(n));
        identity.size += std::uint64_t(n);
    }
    identity.digest = digest.HexDigest();
    return identity;
}

const FileIdentity kOther{FileIdentity::Other, 0, {}};

// What a person does with a set that cannot be told, said after the reason.
const char* const kWhatToDo =
    "The program does not run on files that may be part old and part new: install it again (an upgrade that brings "
    "every file of the set installs over them), or put back what is gone from a copy of the folder as the upgrade "
    "left it";

// What stands at a name, known by its content; a symbolic link is not
// followed (its content is its target). What cannot be read is Other.
FileIdentity Identify(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? FileIdentity{} : kOther;
    if (S_ISLNK(st.st_mode)) {
        std::string target(std::size_t(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size()) return kOther;
        Sha256 digest;
        digest.Add(target.data(), size_t(n));
        return {FileIdentity::Link, std::uint64_t(n), digest.HexDigest()};
    }
    if (!S_ISREG(st.st_mode)) return kOther;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kOther;
    FileIdentity identity;
    try {
        identity = IdentityOf(fd, path);
    } catch (const EUpgradeError&) {
        identity = kOther;
    }
    ::close(fd);
    return identity;
}

// The mode a file put in place gets: that of the regular file it replaces,
// standing at its name or else kept beside it (kept: "" for none), or that
// of the regular file a link there names; where no file stood (or a link
// to none), 0644, or 0755 for the program's own file. Where an old file
// stood but neither name holds it now (removed by hand), none: the
// download keeps the mode the set gave it.
std::optional<mode_t> InstalledMode(const std::string& target, const std::string& kept, bool hadOld, bool executable) {
    bool stands = false;
    for (const std::string* path : {&target, &kept}) {
        const Entry e = path->empty() ? Entry{} : Look(*path);
        if (e.exists && S_ISREG(e.mode)) return e.mode & 07777;
        struct stat named {};
        if (e.exists && S_ISLNK(e.mode) && ::stat(path->c_str(), &named) == 0 && S_ISREG(named.st_mode))
            return named.st_mode & 07777;
        stands = stands || e.exists;
    }
    if (hadOld && !stands) return std::nullopt;
    return executable ? 0755 : 0644;
}

// Gives a download the mode, through a descriptor that follows no link;
// nothing changes when it has that mode. One with other names (hard links)
// may be a file outside the folder, whose mode is not this program's to
// change: it is refused.
void GiveMode(const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw EUpgradeError("Cannot set the mode of " + path + ": " + Reason(error));
    }
    std::string refused;
    if (!S_ISREG(st.st_mode))
        refused = path + " is " + Kind(st.st_mode) + ", not a downloaded file";
    else if ((st.st_mode & 07777) != mode && st.st_nlink != 1)
        refused = path + " has other names (hard links), so it may be a file outside the folder";
    else if ((st.st_mode & 07777) != mode && (!Allowed("chmod " + path) || (::fchmod(fd, mode) != 0 && !Failed())))
        refused = "Cannot set the mode of " + path + ": " + Reason(gLastError);
    ::close(fd);
    if (!refused.empty()) throw EUpgradeError(refused);
}

// What one file's three names hold.
struct FileState {
    FileIdentity target, download, kept;
};

// The set of a journal, carried forward or back. Each step first looks at
// what the names hold, by content, so either way may start from any point a
// stopped run reached, in the folder it ran in or in a copy of it. A name
// that holds what the set never had stops the run before it changes
// anything: no file is removed or replaced unless another name holds its
// content, or the set is wholly new.
class FileSet {
public:
    // executableName: the program's own file in the folder, which a set
    // going forward makes executable when nothing stood at its name.
    FileSet(std::string folder, Journal journal, std::string executableName = {})
        : FFolder(std::move(folder)), FJournal(std::move(journal)), FExecutable(std::move(executableName)) {}

    const Journal& GetJournal() const { return FJournal; }

    const std::string& Folder() const { return FFolder; }

    // What each file's names hold now, as it is.
    std::vector<FileState> Observe() const {
        std::vector<FileState> states;
        states.reserve(FJournal.files.size());
        for (const JournalFile& f : FJournal.files) {
            FileState s{Identify(Target(f)), Identify(Download(f)), {}};
            if (f.HadOld()) s.kept = Identify(Kept(f));
            states.push_back(std::move(s));
        }
        return states;
    }

    // What each file's names hold now; throws when one holds neither the
    // old nor the new file.
    std::vector<FileState> States() const {
        std::vector<FileState> states = Observe();
        Check(states);
        return states;
    }

    // Throws when a name holds what the set never had.
    void Check(const std::vector<FileState>& states) const {
        const std::string wrong = Strange(states);
        if (!wrong.empty()) throw NotAsSaid(wrong);
    }

    // The first name that holds what the set never had, said for a
    // message; "" when there is none.
    std::string Strange(const std::vector<FileState>& states) const {
        for (size_t i = 0; i < states.size(); ++i) {
            const JournalFile& f = FJournal.files[i];
            const FileState& s = states[i];
            // Where the old content is unknown the set only goes forward:
            // while the download is there, what stands at the name goes.
            const bool replaced = OldUnknown(f) && s.download.Exists();
            if (s.target.Exists() && !IsNew(i, s.target) && s.target != f.old && !replaced)
                return Target(f) + " is neither the old nor the new file";
            if (s.download.Exists() && s.download != f.download)
                return Download(f) + " is not the file that was downloaded";
            if (s.kept.Exists() && s.kept != f.old && !replaced) return Kept(f) + " is not the old " + f.name;
        }
        return {};
    }

    EUpgradeError NotAsSaid(const std::string& wrong) const {
        return EUpgradeError("The files of an upgrade that was stopped half way are not as its journal " +
                             JournalPath(FFolder) + " says (" + wrong + "); every file was left as it is");
    }

    // Whether some files are new and others not (old, gone, or what the
    // set never had).
    bool HalfDone(const std::vector<FileState>& states) const {
        bool anyNew = false, anyNotNew = false;
        for (size_t i = 0; i < states.size(); ++i) {
            const bool isNew = IsNew(i, states[i].target), isOld = IsOld(i, states[i].target);
            anyNew = anyNew || (isNew && !isOld);
            anyNotNew = anyNotNew || !isNew;
        }
        return anyNew && anyNotNew;
    }

    // With no download and no kept file left the set can be moved neither
    // way: what stands is all there is. Says which files are not new when
    // the set is neither wholly new nor wholly old, else "".
    std::string LeftAsItStands(const std::vector<FileState>& states) const {
        bool allOld = true;
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i].download.Exists() || states[i].kept.Exists()) return {};
            allOld = allOld && IsOld(i, states[i].target);
        }
        return allOld ? std::string() : NotNew(states);
    }

    // Whether every download was put in place: none is left, no old file
    // stands where a new one was to go, and what is kept is the old file.
    // A set put in place whose new files were then changed or removed by
    // hand stays as it stands: going back would undo what the user did, and
    // going forward has nothing left to move.
    bool PutInPlace(const std::vector<FileState>& states) const {
        for (size_t i = 0; i < states.size(); ++i) {
            const JournalFile& f = FJournal.files[i];
            const FileState& s = states[i];
            if (s.download.Exists() || (s.kept.Exists() && s.kept != f.old)) return false;
            if (f.HadOld() && IsOld(i, s.target) && !IsNew(i, s.target)) return false;
        }
        return true;
    }

    // Whether every file's new content stands at its name and no download
    // is left: the set is done, and what its kept names hold served only a
    // taking back.
    bool WhollyNew(const std::vector<FileState>& states) const {
        for (size_t i = 0; i < states.size(); ++i)
            if (!IsNew(i, states[i].target) || states[i].download.Exists()) return false;
        return true;
    }

    // The kept names that hold what the set never kept, said for a message;
    // "" when there is none.
    std::string KeptChanged(const std::vector<FileState>& states) const {
        std::string changed;
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].kept.Exists() && states[i].kept != FJournal.files[i].old)
                changed += ", " + Kept(FJournal.files[i]);
        return changed.substr(std::min<size_t>(2, changed.size()));
    }

    // Whether no file's download is left.
    bool NoDownloadLeft(const std::vector<FileState>& states) const {
        return std::none_of(states.begin(), states.end(), [](const FileState& s) { return s.download.Exists(); });
    }

    // The files that are not new, and what each is, said for a message.
    std::string NotNew(const std::vector<FileState>& states) const {
        std::string differs;
        for (size_t i = 0; i < states.size(); ++i) {
            const FileState& s = states[i];
            if (IsNew(i, s.target)) continue;
            differs += "; " + Target(FJournal.files[i]) +
                       (!s.target.Exists()   ? " is gone"
                        : IsOld(i, s.target) ? " is the old file"
                                             : " is neither the old nor the new file");
        }
        return differs.substr(std::min<size_t>(2, differs.size()));
    }

    // The first download that is neither in place nor still downloaded,
    // said for a message: "NAME.uTMP is gone"; the file's own name when
    // that is gone too, as a user removes it ("NAME is gone"; for a file new
    // to the folder, which may have been put in place or not, both).
    std::string Missing(const std::vector<FileState>& states) const {
        for (size_t i = 0; i < states.size(); ++i) {
            const JournalFile& f = FJournal.files[i];
            if (IsNew(i, states[i].target) || states[i].download.Exists()) continue;
            if (states[i].target.Exists()) return Download(f) + " is gone";
            return f.HadOld() ? Target(f) + " is gone" : Target(f) + " and " + Download(f) + " are gone";
        }
        return {};
    }

    // The first old file that is neither in its place nor kept.
    std::string OldLost(const std::vector<FileState>& states) const {
        for (size_t i = 0; i < states.size(); ++i) {
            const JournalFile& f = FJournal.files[i];
            if (f.HadOld() && !(states[i].target.Exists() && states[i].target == f.old) &&
                (!states[i].kept.Exists() || OldUnknown(f)))
                return Target(f);
        }
        return {};
    }

    // Gives each download still to go in place the mode of the file it
    // replaces, keeps each old file that is still to be replaced (a second
    // name for it), then puts each download in place. Throws with the
    // reason when a step fails.
    void Forward(const std::vector<FileState>& states, std::vector<std::string>& changed) {
        // A download is known by its content: it may be another copy than
        // the one whose mode the set gave (downloaded again after the set
        // stopped, copied), with a mode of its own.
        for (size_t i = 0; i < states.size(); ++i) {
            const JournalFile& f = FJournal.files[i];
            if (!states[i].download.Exists() || IsNew(i, states[i].target)) continue;
            // Where the old file is unknown, what stands at the name is what
            // the new file replaces; no kept name is this set's.
            const std::string kept = f.HadOld() && !OldUnknown(f) ? Kept(f) : std::string();
            if (const auto mode = InstalledMode(Target(f), kept, f.HadOld(), f.name == FExecutable))
                GiveMode(Download(f), *mode);
        }
        for (size_t i = 0; i < states.size(); ++i) {
            const JournalFile& f = FJournal.files[i];
            const FileState& s = states[i];
            if (!f.HadOld() || !s.download.Exists() || s.kept.Exists() || s.target != f.old) continue;
            if (!Link(Target(f), Kept(f))) Fail("Cannot keep the old " + Target(f) + " as " + Kept(f));
        }
        SyncFolder(FFolder);
        for (size_t i = 0; i < states.size(); ++i) {
            const JournalFile& f = FJournal.files[i];
            if (!states[i].download.Exists()) continue;
            if (IsNew(i, states[i].target)) {
                // A second name of the new file, which a set going back had
                // made: renaming one name of a file over another does nothing.
                if (!Unlink(Download(f))) Fail("Cannot remove " + Download(f));
                continue;
            }
            if (!Rename(Download(f), Target(f))) Fail("Cannot put " + Download(f) + " in place of " + Target(f));
            changed.push_back(f.name);
        }
        SyncFolder(FFolder);
    }

    // Ends the journal of a set that stays as it stands; the old files kept
    // beside it go first. A folder at a kept name (put there by hand) stays;
    // returns those, said for a message.
    std::string End() {
        std::string folders;
        for (const JournalFile& f : FJournal.files) {
            if (!f.HadOld()) continue;
            const Entry kept = Look(Kept(f));
            if (kept.exists && S_ISDIR(kept.mode))
                folders += ", " + Kept(f);
            else if (kept.exists && !Unlink(Kept(f)))
                Fail("Cannot remove " + Kept(f));
        }
        RemoveJournal();
        return folders.substr(std::min<size_t>(2, folders.size()));
    }

    // After Forward: the set is wholly new; the kept files and the journal
    // go. The journal stays while a kept file does, and the next run
    // removes what is left.
    void Finish() {
        bool kept = false;
        for (const JournalFile& f : FJournal.files)
            if (f.HadOld() && Look(Kept(f)).exists && !Unlink(Kept(f))) kept = true;
        if (!kept) Unlink(JournalPath(FFolder));
        SyncFolder(FFolder);
    }

    // Puts each old file back, newest first; a new file goes back to its
    // download name, unless that name holds it already. Returns what could
    // not be put back (the journal then stays for the next run).
    std::string Back(std::vector<std::string>& changed) {
        if (!FJournal.back) {
            FJournal.back = true;
            WriteJournal(FFolder, FJournal);
        }
        const std::vector<FileState> states = States();
        std::string lost;
        for (size_t i = states.size(); i-- > 0;) {
            const JournalFile& f = FJournal.files[i];
            const FileState& s = states[i];
            const auto failed = [&](const std::string& what) {
                lost += "; could not put back " + Target(f) + " (" + what + ": " + Reason(gLastError) + ")";
            };
            if (f.HadOld() && s.target.Exists() && s.target == f.old) {
                // In place: a kept name is a second copy.
                if (s.kept.Exists() && !Unlink(Kept(f))) failed("removing " + Kept(f));
            } else if (f.HadOld()) {
                // The new file or nothing stands there: the kept copy goes back.
                if (!s.kept.Exists()) {
                    lost += "; the old " + Target(f) + " is lost (" + Kept(f) + " is gone)";
                    continue;
                }
                if (s.target.Exists() && !s.download.Exists() && !Link(Target(f), Download(f))) {
                    failed("keeping the new file as " + Download(f));
                    continue;
                }
                if (!Rename(Kept(f), Target(f))) {
                    failed("renaming " + Kept(f));
                    continue;
                }
                changed.push_back(f.name);
            } else if (s.target.Exists()) {
                // A file that is new to the folder goes back to its download name.
                if (s.download.Exists() ? !Unlink(Target(f)) : !Rename(Target(f), Download(f))) {
                    failed("removing the new file");
                    continue;
                }
                changed.push_back(f.name);
            }
        }
        SyncFolder(FFolder);
        if (lost.empty()) RemoveJournal();
        return lost;
    }

private:
    std::string Target(const JournalFile& f) const { return FFolder + "/" + f.name; }
    std::string Download(const JournalFile& f) const { return Target(f) + kDownloadSuffix; }
    std::string Kept(const JournalFile& f) const { return Target(f) + kKeptSuffix; }
    // Whether what stands at the file's name is its new content, or what
    // stood there before the set began.
    bool IsNew(size_t i, const FileIdentity& at) const { return at.Exists() && at == FJournal.files[i].download; }
    bool IsOld(size_t i, const FileIdentity& at) const { return at == FJournal.files[i].old; }
    static bool OldUnknown(const JournalFile& f) { return f.old.kind == FileIdentity::Gone; }
    void RemoveJournal() {
        if (!Unlink(JournalPath(FFolder))) Fail("Cannot remove the journal " + JournalPath(FFolder));
        SyncFolder(FFolder);
    }
    [[noreturn]] static void Fail(const std::string& what) { throw EUpgradeError(what + ": " + Reason(gLastError)); }

    std::string FFolder;
    Journal FJournal;
    std::string FExecutable;
};

// Which way a stopped set goes: the way its journal goes when every file it
// needs is there (forward: each new file, in place or downloaded; back: each
// old file, in place or kept), else the other way when that one's are all
// there; as it stands when neither way has anything left to move, or when
// every new file was put in place and then changed by hand.
enum class Way {
    Forward,
    Back,
    AsItStands,
};

// Throws, changing nothing, when the set can go no way; states: what the
// files' names hold.
Way Decide(const FileSet& set, std::vector<FileState>& states) {
    states = set.Observe();
    if (!set.LeftAsItStands(states).empty()) return Way::AsItStands;
    const std::string wrong = set.Strange(states);
    if (!wrong.empty()) {
        if (set.PutInPlace(states) || set.WhollyNew(states)) return Way::AsItStands;
        throw set.NotAsSaid(wrong);
    }
    const std::string missing = set.Missing(states), lost = set.OldLost(states);
    if (missing.empty() && (!set.GetJournal().back || !lost.empty())) return Way::Forward;
    if (lost.empty()) return Way::Back;
    // No download is left to go forward with, and an old file is gone so it
    // cannot go back: the set was put in place and its old files were being
    // removed, then a person changed a file (restored an old one from a
    // backup): it ends as it stands, naming the file.
    if (set.PutInPlace(states) || set.NoDownloadLeft(states)) return Way::AsItStands;
    throw EUpgradeError("An upgrade that was stopped half way can be neither finished" +
                        (missing.empty() ? std::string() : " (" + missing + ")") + " nor taken back (the old " + lost +
                        " is gone); every file was left as it is");
}

// The set of the journal in the folder, a version 1 journal made a version
// 2 one (first says which it was); false when there is no journal.
// putBack (when given) is set to a file of a version 1 set that was put back
// by hand, which takes the set back, said for a message.
bool ReadSet(const std::string& folder, Journal& journal, bool* first = nullptr, std::string* putBack = nullptr);

// What the next run does with the set a failure left, said for a message.
std::string NextRun(const std::string& folder) {
    try {
        Journal journal;
        if (!ReadSet(folder, journal)) return "nothing is left for the next run";
        FileSet set(folder, std::move(journal));
        std::vector<FileState> states;
        switch (Decide(set, states)) {
        case Way::Forward:
            return "the next run puts the new files in place";
        case Way::Back:
            return "the next run takes the rest back";
        case Way::AsItStands:
            break;
        }
        return "the next run ends it, leaving the files as they stand";
    } catch (const EUpgradeError& e) {
        return std::string("the next run cannot finish it either: ") + e.what();
    }
}

// Takes a set back; says what could not be put back ("" when all was).
std::string TakeBack(FileSet& set, std::vector<std::string>& changed) {
    try {
        return set.Back(changed);
    } catch (const EUpgradeError& e) {
        return std::string("; ") + e.what() + " (" + NextRun(set.Folder()) + ")";
    }
}

// Carries a set forward from the states given; on a failure takes it back
// (unless an old file is lost: the set then waits for the next run to put
// it in place) and throws.
std::vector<std::string> Complete(FileSet& set, const std::vector<FileState>& states) {
    std::vector<std::string> changed;
    try {
        set.Forward(states, changed);
    } catch (const EUpgradeError& e) {
        if (const std::string old = set.OldLost(states); !old.empty())
            throw EUpgradeError(e.what() + std::string("; the set cannot be taken back, since the old ") + old +
                                " is gone (" + NextRun(set.Folder()) + ")");
        const std::string lost = TakeBack(set, changed);
        throw EUpgradeError(e.what() + (lost.empty() ? std::string("; the old files are back in place") : lost));
    }
    set.Finish();
    return changed;
}

// A version 1 journal, which knew each download by its inode, made a
// version 2 one from what the folder holds. That release changed the folder
// in one order, file by file in the journal's order: the downloads' modes,
// the journal, a second name NAME.uOLD for each old file, the renames
// NAME.uTMP -> NAME, each NAME.uOLD removed, the journal removed. Going back
// (the journal marked "back" first) it went newest first: a file not
// renamed lost its NAME.uOLD, a renamed one kept the new file as NAME.uTMP
// (a second name) and got its NAME.uOLD back. So the renamed files are
// always the first ones of the journal, and each point of its run leaves
// each file's three names holding the old file, the new one or nothing in a
// way known beforehand.
//
// The folder is read against every such point. Each name the point leaves
// that is gone costs 1 (removed by hand, or missed by a backup), each name
// it does not leave that stands there costs 3, and a file whose old and new
// files would read the same costs 2 (one name was taken for the other);
// names that must hold one file but differ rule the point out. The point
// that costs least says which files were renamed, and so what each name
// holds: the new file is what NAME holds once renamed, else NAME.uTMP; the
// old file what NAME holds while not renamed, else NAME.uOLD. Where every
// name that held one is gone it is unknown ("none" or "gone"), and the set
// can only go the other way, or not at all. A file's cost depends only on
// which side of a point's bounds it lies, so sums over the journal's
// prefixes give every point's cost in time linear in the files.
//
// Two more things tell: a name modified after the journal (the file's time,
// which cp -a and mv keep) holds what the set never had; and in the folder
// that release ran in, where no file says otherwise, the download's inode
// says which name holds the new file.
struct SeenName {
    bool present = false;
    bool changed = false;   // modified after the journal was written
    bool download = false;  // a regular file with the download's inode
    FileIdentity identity;  // what it holds
    bool Usable() const { return present && !changed; }
};

struct SeenFile {
    SeenName target, download, kept;
};

// Where a file stands at a point of that release's run.
enum Role : int {
    kWaitingKept,    // not renamed: NAME and NAME.uOLD the old file, NAME.uTMP the new one
    kWaitingUnkept,  // not renamed, no NAME.uOLD
    kWaitingEither,  // not renamed, NAME.uOLD there or not (going back)
    kRenamedKept,    // renamed: NAME the new file, NAME.uOLD the old one
    kHalfBack,       // as kRenamedKept, NAME.uTMP a second name of NAME (being taken back)
    kRenamedUnkept,  // renamed, no NAME.uOLD
    kRoles
};

constexpr std::int64_t kRuledOut = std::int64_t(1) << 40;  // beyond the costs of a whole set
constexpr std::int64_t kGoneCost = 1, kStandsCost = 3, kSameCost = 2;

// Whether what stands at a renamed file's name is not the file that
// release put there: a link where it put a downloaded file, put back by
// hand (from a backup, cp -a keeping its old time).
// In the folder that release ran in (byInode), a file at a renamed file's
// name that is not the download's inode was put there since, as a restore
// that writes a new file and renames it into place does (rsync), keeping
// the old time.
bool PutBackAt(const SeenName& target, bool byInode) {
    return target.Usable() && (target.identity.kind != FileIdentity::File || (byInode && !target.download));
}

std::int64_t RoleCost(bool hadOld, const SeenFile& s, Role role, bool byInode) {
    const bool renamed = role >= kRenamedKept;
    std::int64_t cost = 0;
    bool ruledOut = false;
    const FileIdentity* holds[2] = {nullptr, nullptr};  // the old file, the new one
    const auto holding = [&](const SeenName& name, bool isNew, bool optional) {
        if (!name.Usable()) {
            if (name.present || !optional) cost += kGoneCost;
            return;
        }
        if (isNew && &name == &s.target && PutBackAt(name, byInode)) {
            cost += kStandsCost;  // what the set never put there stands at the name
            return;
        }
        const bool file = name.identity.kind == FileIdentity::File;
        if ((isNew && !file) || (byInode && file && name.download != isNew)) ruledOut = true;
        if (holds[isNew] && *holds[isNew] != name.identity) ruledOut = true;
        holds[isNew] = &name.identity;
    };
    const auto empty = [&](const SeenName& name) {
        if (name.present) cost += kStandsCost;
    };
    if (renamed || hadOld)
        holding(s.target, renamed, false);
    else
        empty(s.target);
    if (!renamed || role == kHalfBack)
        holding(s.download, true, false);
    else
        empty(s.download);
    if (hadOld) {
        if (role == kWaitingUnkept || role == kRenamedUnkept)
            empty(s.kept);
        else
            holding(s.kept, false, role == kWaitingEither);
    }
    if (ruledOut || (role == kHalfBack && !hadOld)) return kRuledOut;
    return cost + (holds[0] && holds[1] && *holds[0] == *holds[1] ? kSameCost : 0);
}

// The roles of the files at the point of that release's run that the folder
// matches best, and its cost (kRuledOut or more: none matches). Points that
// match as well may have renamed more or fewer files: the files from
// renamedFrom to renamedTo are renamed at one of those points and not at
// another.
struct BestMatch {
    std::vector<Role> roles;
    std::int64_t cost = std::numeric_limits<std::int64_t>::max();
    size_t renamedFrom = 0, renamedTo = 0;
};

// With `excluded` a file of the set: only the points that have it renamed
// as `excludedRenamed` says, and what its own names cost left out.
BestMatch BestPoint(const FirstJournal& first, const std::vector<SeenFile>& seen, bool byInode,
                    size_t excluded = std::numeric_limits<size_t>::max(), bool excludedRenamed = false) {
    const size_t n = first.files.size();
    std::vector<std::array<std::int64_t, kRoles>> sums(n + 1);  // each role's costs of the files before
    std::vector<size_t> olds;                                   // the index of each file that had an old file, then n
    for (size_t i = 0; i < n; ++i) {
        for (int r = 0; r < kRoles; ++r) {
            std::int64_t cost = RoleCost(first.files[i].hadOld, seen[i], Role(r), byInode);
            // (A link at its name is no renamed file's.)
            if (i == excluded)
                cost = cost < kRuledOut && (r >= kRenamedKept) == excludedRenamed &&
                               !(r >= kRenamedKept && PutBackAt(seen[i].target, byInode))
                           ? 0
                           : kRuledOut;
            sums[i + 1][r] = sums[i][r] + cost;
        }
        if (first.files[i].hadOld) olds.push_back(i);
    }
    olds.push_back(n);
    const auto sum = [&](Role role, size_t from, size_t to) { return sums[to][role] - sums[from][role]; };
    // A point: its files before `upTo` in one role, those from `from` on in
    // another, those between in a third. With it come how many of the first
    // files it has renamed, the fewest and the most where several points
    // of one kind match as well.
    struct Point {
        Role before, between, after;
        size_t upTo, from;
    } chosen{kWaitingUnkept, kWaitingUnkept, kWaitingUnkept, 0, 0};
    BestMatch match;
    const auto consider = [&](std::int64_t cost, const Point& point, size_t fewest, size_t most) {
        if (cost > match.cost) return;
        if (cost < match.cost) {
            match.cost = cost;
            chosen = point;
            match.renamedFrom = fewest;
            match.renamedTo = most;
        }
        match.renamedFrom = std::min(match.renamedFrom, fewest);
        match.renamedTo = std::max(match.renamedTo, most);
    };
    if (!first.back) {
        for (const size_t at : olds)  // the old files before `at` kept
            consider(sum(kWaitingKept, 0, at) + sum(kWaitingUnkept, at, n),
                     {kWaitingKept, kWaitingUnkept, kWaitingUnkept, at, at}, 0, 0);
        for (size_t at = 0; at <= n; ++at)  // the files before `at` renamed
            consider(sum(kRenamedKept, 0, at) + sum(kWaitingKept, at, n),
                     {kRenamedKept, kWaitingKept, kWaitingKept, at, at}, at, at);
        for (const size_t at : olds)  // every file renamed, the kept names before `at` removed
            consider(sum(kRenamedUnkept, 0, at) + sum(kRenamedKept, at, n),
                     {kRenamedUnkept, kRenamedKept, kRenamedKept, at, at}, n, n);
    } else {
        // The files before `renamed` had been renamed, those from `back` on
        // were taken back (renamed <= back): for each `back` the best
        // `renamed` are those before it with the least lead. Or the last
        // renamed file is being taken back, every file after it taken back.
        size_t fewest = 0, most = 0;
        std::int64_t lead = std::numeric_limits<std::int64_t>::max();
        for (size_t back = 0; back <= n; ++back) {
            const std::int64_t here = sum(kRenamedKept, 0, back) - sum(kWaitingEither, 0, back);
            if (here < lead) {
                lead = here;
                fewest = back;
            }
            if (here <= lead) most = back;
            consider(lead + sum(kWaitingEither, 0, back) + sum(kWaitingUnkept, back, n),
                     {kRenamedKept, kWaitingEither, kWaitingUnkept, fewest, back}, fewest, most);
            if (back > 0)
                consider(sum(kRenamedKept, 0, back - 1) + sum(kHalfBack, back - 1, back) + sum(kWaitingUnkept, back, n),
                         {kRenamedKept, kHalfBack, kWaitingUnkept, back - 1, back}, back, back);
        }
    }
    match.roles.resize(n);
    for (size_t i = 0; i < n; ++i)
        match.roles[i] = i < chosen.upTo ? chosen.before : i < chosen.from ? chosen.between : chosen.after;
    return match;
}

// A file of the set for its version 2 journal: what it is known to hold new
// and old, as the folder shows it once it was renamed or not.
// With putBack, the renamed file's name holds what was put back by hand:
// the new file is only what its download name may hold.
JournalFile FromSeen(const FirstJournalFile& f, const SeenFile& s, bool renamed, bool putBack = false) {
    const auto content = [](const SeenName& name) { return name.Usable() ? name.identity : FileIdentity{}; };
    const auto newFile = [&](const SeenName& name) {
        return content(name).kind == FileIdentity::File ? name.identity : FileIdentity{};
    };
    JournalFile file{f.name, {}, {}};
    file.download = renamed && !putBack && newFile(s.target).Exists() ? newFile(s.target) : newFile(s.download);
    if (f.hadOld) {
        file.old = renamed ? FileIdentity{} : content(s.target);
        if (!file.old.Exists()) file.old = content(s.kept);
        if (!file.old.Exists()) file.old = {FileIdentity::Gone, 0, {}};
    }
    return file;
}

// What of a file's download and kept copy cannot be read, said for a
// message: the names that are gone and those changed since the journal.
std::string Unread(const FirstJournalFile& f, const SeenFile& s) {
    std::vector<std::string> gone, changed;
    const auto note = [&](const SeenName& name, const std::string& suffix) {
        if (!name.present)
            gone.push_back(f.name + suffix);
        else if (name.changed)
            changed.push_back(f.name + suffix);
    };
    note(s.download, kDownloadSuffix);
    if (f.hadOld) note(s.kept, kKeptSuffix);
    const auto names = [](const std::vector<std::string>& list) {
        std::string text;
        for (size_t i = 0; i < list.size(); ++i)
            text += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + list[i];
        return text;
    };
    std::string said;
    if (!gone.empty()) said = names(gone) + (gone.size() == 1 ? " is gone" : " are gone");
    if (!changed.empty())
        said += (said.empty() ? "" : ", and ") + names(changed) + (changed.size() == 1 ? " was" : " were") +
                " changed after the upgrade stopped";
    return said.empty() ? "what " + f.name + kDownloadSuffix + (f.hadOld ? " and " + f.name + kKeptSuffix : "") +
                              " hold does not tell"
                        : said;
}

Journal FromFirstJournal(const std::string& folder, const FirstJournal& first, std::string* putBack) {
    const timespec written = Look(JournalPath(folder)).modified;
    std::vector<SeenFile> seen;
    seen.reserve(first.files.size());
    size_t held = 0;  // files whose download's inode stands at NAME.uTMP or NAME
    bool inodesAgree = true;
    for (const FirstJournalFile& f : first.files) {
        const std::string target = folder + "/" + f.name;
        const auto see = [&](const std::string& path) {
            const Entry e = Look(path);
            SeenName name;
            if (!e.exists) return name;
            name.present = true;
            name.identity = Identify(path);
            // What the upgrade never writes there (a folder, a file that
            // cannot be read) a person put there.
            name.changed = name.identity.kind == FileIdentity::Other || Later(e.modified, written);
            name.download = S_ISREG(e.mode) && e.inode == f.inode;
            return name;
        };
        SeenFile s{see(target), see(target + kDownloadSuffix), f.hadOld ? see(target + kKeptSuffix) : SeenName{}};
        // In the folder that release ran in, the download's inode stands at
        // NAME.uTMP, and at NAME where its content shows it new.
        const bool shownNew = s.target.Usable() && s.target.identity.kind == FileIdentity::File &&
                              (f.hadOld ? s.kept.Usable() && s.kept.identity != s.target.identity : true);
        held += s.target.download || s.download.download;
        inodesAgree = inodesAgree && (!s.download.present || s.download.download) && (!shownNew || s.target.download);
        seen.push_back(std::move(s));
    }
    // Two files at least, so that a copy whose inode numbers happen to meet
    // the journal's is not taken for that folder.
    const bool byInode = inodesAgree && held >= std::min<size_t>(2, first.files.size());
    bool inodesTell = byInode;
    BestMatch match = BestPoint(first, seen, byInode);
    if (match.cost >= kRuledOut && byInode) {
        match = BestPoint(first, seen, false);
        inodesTell = false;
    }
    const auto notAsSaid = [&](const std::string& why) {
        return EUpgradeError("The files of an upgrade that was stopped half way are not as its journal " +
                             JournalPath(folder) + " says (" + why + "); every file was left as it is");
    };
    const auto untold = [&](const std::string& why) {
        return ECannotBeTold(std::string(notAsSaid(why).what()) + ". " + kWhatToDo);
    };
    // Every file renamed at the point chosen, and no download left anywhere.
    const bool wholeAndNoDownload =
        match.cost < kRuledOut && !first.back &&
        std::all_of(match.roles.begin(), match.roles.end(), [](Role r) { return r >= kRenamedKept; }) &&
        std::none_of(seen.begin(), seen.end(), [](const SeenFile& s) { return s.download.present; });
    Journal journal;
    journal.back = first.back;
    std::string putBackName;  // the first renamed file whose name holds what was put back
    for (size_t i = 0; i < first.files.size(); ++i) {
        const FirstJournalFile& f = first.files[i];
        const SeenFile& s = seen[i];
        const std::string target = folder + "/" + f.name;
        if (match.cost >= kRuledOut && RoleCost(f.hadOld, s, match.roles[i], false) >= kRuledOut)
            throw notAsSaid(target + ", " + f.name + kDownloadSuffix + " and " + f.name + kKeptSuffix +
                            " hold files that the upgrade never left together");
        const bool renamed = match.roles[i] >= kRenamedKept;
        // A renamed file's name that holds what the set did not put there,
        // or what its kept copy holds (the old file), was put back by hand.
        const bool putBack = renamed && f.hadOld &&
                             (PutBackAt(s.target, inodesTell) ||
                              (s.target.Usable() && s.kept.Usable() && s.target.identity == s.kept.identity));
        JournalFile file = FromSeen(f, s, renamed, putBack);
        if (putBack && file.old.kind == FileIdentity::Gone)
            throw untold(target + " is not the file the upgrade put in its place (it was put back by hand, from a "
                                  "backup?), and its old file is gone, so the set can be neither finished nor taken "
                                  "back");
        if (putBack && putBackName.empty()) putBackName = target;
        const auto cannotBeTold = [&] {
            return untold("whether " + target + " is the old or the new file cannot be told: " + Unread(f, s));
        };
        // A file whose download and kept copy are both gone, where the point
        // chosen has lost one of them too, is told only by the other files:
        // when they match a point that has it renamed the other way as well,
        // the point that loses fewer of its own names is no evidence. But
        // where that point has every file renamed and no download is left,
        // the set is wholly new: not renamed, this file's download would
        // stand there too, and its lost kept copy only served a taking back.
        if (const std::int64_t own = RoleCost(f.hadOld, s, match.roles[i], inodesTell);
            !putBack && f.hadOld && s.target.Usable() && !s.download.Usable() && !s.kept.Usable() && own > 0 &&
            !wholeAndNoDownload) {
            const BestMatch other = BestPoint(first, seen, inodesTell, i, !renamed);
            if (other.cost < kRuledOut && other.cost <= match.cost - own) throw cannotBeTold();
        }
        // Where the folder matches points as well that differ on this file,
        // and what it holds differs with them, it cannot be told.
        if (i >= match.renamedFrom && i < match.renamedTo) {
            const JournalFile other = FromSeen(f, s, !renamed);
            if (other.download != file.download || other.old != file.old) throw cannotBeTold();
        }
        journal.files.push_back(std::move(file));
    }
    // A file put back by hand is old among new ones: the set goes back
    // whole when every old file is there, else it cannot be made whole.
    if (!putBackName.empty())
        for (const JournalFile& file : journal.files)
            if (file.old.kind == FileIdentity::Gone)
                throw untold(putBackName +
                             " is not the file the upgrade put in its place (it was put back by hand, from a "
                             "backup?), and old files of the set are gone, so the set can be neither finished nor "
                             "taken back");
    if (putBack) *putBack = putBackName;
    return journal;
}

bool ReadSet(const std::string& folder, Journal& journal, bool* first, std::string* putBack) {
    const std::string text = ReadJournal(folder);
    if (text.empty()) return false;
    const bool isFirst = IsFirstJournal(text);
    if (first) *first = isFirst;
    journal = isFirst ? FromFirstJournal(folder, ParseFirstJournal(text, JournalPath(folder)), putBack)
                      : ParseJournal(text, JournalPath(folder));
    return true;
}

// A download opened without following a link, for its mode to be set.
struct Download {
    std::string name;
    int fd = -1;
    FileIdentity identity;
    FileIdentity old;
    mode_t mode = 0644;
    Download() = default;
    Download(Download&& other) noexcept { *this = std::move(other); }
    Download& operator=(Download&& other) noexcept {
        std::swap(name, other.name);
        std::swap(fd, other.fd);
        std::swap(identity, other.identity);
        std::swap(old, other.old);
        mode = other.mode;
        return *this;
    }
    ~Download() {
        if (fd >= 0) ::close(fd);
    }
};

Download OpenDownload(const std::string& folder, const std::string& name) {
    Download d;
    d.name = name.substr(0, name.size() - kDownloadSuffix.size());
    const std::string path = folder + "/" + name;
    d.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (d.fd < 0 || ::fstat(d.fd, &st) != 0) {
        const int error = errno;
        if (error == ELOOP)
            throw EUpgradeError(path + " is a symbolic link, not a downloaded file; nothing was changed");
        throw EUpgradeError("Cannot open " + path + ": " + Reason(error) + "; nothing was changed");
    }
    if (!S_ISREG(st.st_mode)) throw EUpgradeError(path + " is " + Kind(st.st_mode) + "; nothing was changed");
    if (st.st_nlink != 1)
        throw EUpgradeError(path + " has other names (hard links), so it may be a file outside the folder; nothing "
                                   "was changed");
    try {
        d.identity = IdentityOf(d.fd, path);
    } catch (const EUpgradeError& e) {
        throw EUpgradeError(e.what() + std::string("; nothing was changed"));
    }
    return d;
}

}  // namespace

void SetStepHook(StepHook hook) {
    gStepHook = std::move(hook);
}

FolderLock::FolderLock(const std::string& folder, bool* waited) {
    if (waited) *waited = false;
    FFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFd < 0 && errno == ENOENT) return;  // no folder: nothing in it to change
    if (FFd < 0) throw EUpgradeError("Cannot open the folder " + folder + ": " + Reason());
    if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) return;
    if (waited && errno == EWOULDBLOCK) *waited = true;
    while (::flock(FFd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(FFd);
        throw EUpgradeError("Cannot hold the folder " + folder + " for the upgrade: " + Reason(error));
    }
}

FolderLock::~FolderLock() {
    if (FFd >= 0) ::close(FFd);  // lets go of the lock
}

std::vector<int> ProgramProcesses(const std::string& executable) {
    std::vector<int> found;
    std::error_code ec;
    const std::string exe = fs::canonical(executable, ec).string();
    if (ec) return found;  // no such file: nothing runs it
    const std::string self = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* e = ::readdir(proc)) {
        const std::string pid = e->d_name;
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit) || pid == self) continue;
        char buffer[4096];
        const ssize_t n = ::readlink(("/proc/" + pid + "/exe").c_str(), buffer, sizeof buffer - 1);
        if (n <= 0) continue;
        const std::string link(buffer, size_t(n));
        if (link == exe || link == exe + " (deleted)") found.push_back(std::stoi(pid));
    }
    ::closedir(proc);
    return found;
}

bool WaitForProgramEnd(const std::string& executable, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ProgramProcesses(executable).empty()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

FinishResult FinishInterrupted(const std::string& folder, const std::string& executableName) {
    FinishResult result;
    ::unlink((JournalPath(folder) + ".new").c_str());  // a journal that was never finished: nothing had changed
    Journal journal;
    bool first = false;
    std::string putBack;
    if (!ReadSet(folder, journal, &first, &putBack)) return result;
    result.found = true;
    FileSet set(folder, std::move(journal), executableName);
    std::vector<FileState> states;
    std::vector<std::string> changed;
    const Way way = Decide(set, states);
    if (first) {
        // Written again in this version before anything changes, so that a
        // copy made after a stop from here on is finished too.
        try {
            WriteJournal(folder, set.GetJournal());
        } catch (const EUpgradeError& e) {
            throw EUpgradeError(e.what() + std::string("; every file was left as it is"));
        }
    }
    switch (way) {
    case Way::Forward:
        if (set.GetJournal().back)
            result.note = "An upgrade that was being taken back was finished instead, since the old " +
                          set.OldLost(states) + " is gone";
        changed = Complete(set, states);
        break;
    case Way::Back: {
        const std::string missing =
            putBack.empty() ? set.Missing(states)
                            : putBack + " is not the file the upgrade put in its place: it was put back by hand";
        result.rolledBack = true;
        for (const JournalFile& f : set.GetJournal().files) result.takenBack.push_back(f.name + kDownloadSuffix);
        result.note = "An upgrade that was stopped half way was taken back" +
                      (missing.empty() ? std::string() : " (" + missing + ")");
        const std::string notBack = TakeBack(set, changed);
        if (!notBack.empty())
            throw EUpgradeError("An upgrade that was stopped half way could not be taken back" + notBack);
        break;
    }
    case Way::AsItStands:
        if (set.WhollyNew(states) && !set.KeptChanged(states).empty())
            result.note = "An upgrade that was stopped after its new files were put in place was finished with "
                          "its new files as they stand (" +
                          set.KeptChanged(states) +
                          " had been changed since; an old file kept beside a new one only serves a taking back)";
        else if (!set.LeftAsItStands(states).empty())
            result.note = "An upgrade that was stopped half way was ended with its files as they stand, since "
                          "nothing of it was left to finish or to take back: " +
                          set.NotNew(states) + "; every file was left as it is";
        else
            result.note = "An upgrade that was stopped after its new files were put in place was ended with its "
                          "files as they stand, since they were changed since: " +
                          set.NotNew(states) + "; every file was left as it is, and the old files kept beside them (*" +
                          kKeptSuffix + ") were removed";
        if (const std::string folders = set.End(); !folders.empty())
            result.note += "; " + folders + " (a folder) was left as it is: remove it before the next upgrade";
        break;
    }
    result.executableChanged = std::find(changed.begin(), changed.end(), executableName) != changed.end();
    return result;
}

StoppedSet InspectStopped(const std::string& folder) {
    StoppedSet stopped;
    try {
        Journal journal;
        if (!ReadSet(folder, journal)) return stopped;
        stopped.found = true;
        const FileSet set(folder, std::move(journal));
        stopped.halfDone = set.HalfDone(set.Observe());
    } catch (const ECannotBeTold&) {
        stopped.found = true;
        stopped.halfDone = true;
    } catch (const EUpgradeError&) {
        stopped.found = true;
    }
    stopped.nextRun = NextRun(folder);
    return stopped;
}

namespace {

// The names of the files of the journal in the folder, as it stands (no
// file is read); empty when there is none or it cannot be read.
std::vector<std::string> JournalNames(const std::string& folder) {
    std::vector<std::string> names;
    try {
        const std::string text = ReadJournal(folder);
        if (text.empty()) return names;
        if (IsFirstJournal(text)) {
            for (const FirstJournalFile& f : ParseFirstJournal(text, JournalPath(folder)).files)
                names.push_back(f.name);
        } else {
            for (const JournalFile& f : ParseJournal(text, JournalPath(folder)).files) names.push_back(f.name);
        }
    } catch (const EUpgradeError&) {
        names.clear();
    }
    return names;
}

}  // namespace

std::string PutFilesInPlace(const std::string& folder, const std::string& executableName,
                            const std::vector<std::string>& named) {
    FinishResult earlier;
    // The files of a stopped set that could not be finished, which this
    // upgrade brings every one of: it goes in place over them.
    std::vector<std::string> over;
    try {
        earlier = FinishInterrupted(folder, executableName);
    } catch (const EUpgradeError& e) {
        over = JournalNames(folder);
        const bool all = !over.empty() && std::all_of(over.begin(), over.end(), [&](const std::string& name) {
            return std::find(named.begin(), named.end(), name + kDownloadSuffix) != named.end();
        });
        if (!all) throw;
        earlier.found = true;
        earlier.note = std::string("An upgrade that was stopped half way could not be finished (") + e.what() +
                       "); this upgrade brings every file of it and was put in place over it";
    }
    const auto isOver = [&](const std::string& name) {
        return std::find(over.begin(), over.end(), name) != over.end();
    };
    // A stopped set taken back is an upgrade that was handed over too: its
    // downloads go in place with the listed ones, as before it stopped, when
    // they are all there (one that is gone would leave its file old among
    // new ones: the set then stays old, and its downloads go).
    std::vector<std::string> listed = named;
    const bool wholeBack =
        std::all_of(earlier.takenBack.begin(), earlier.takenBack.end(), [&](const std::string& name) {
            return Look(folder + "/" + name).exists || std::find(named.begin(), named.end(), name) != named.end();
        });
    for (const std::string& name : earlier.takenBack)
        if (wholeBack && std::find(listed.begin(), listed.end(), name) == listed.end()) listed.push_back(name);
    for (const std::string& name : listed)
        if (name.size() <= kDownloadSuffix.size() || !EndsWith(name, kDownloadSuffix) ||
            name.find('/') != std::string::npos)
            throw EUpgradeError("\"" + name + "\" is no download (*" + kDownloadSuffix + ") in " + folder);
    // Only the listed downloads are put in place; those an earlier upgrade
    // left (kept after a failure, or taken back) go.
    std::vector<std::string> names, gone;
    std::vector<std::string> present;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (EndsWith(name, kDownloadSuffix)) present.push_back(name);
    }
    if (ec) throw EUpgradeError("Cannot list the folder " + folder + ": " + ec.message());
    for (const std::string& name : listed)
        (std::find(present.begin(), present.end(), name) != present.end() ? names : gone).push_back(name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (!names.empty() && !gone.empty())
        throw EUpgradeError("The download " + folder + "/" + gone.front() +
                            " is gone (it was removed after it was downloaded), so nothing was installed");
    for (const std::string& name : present) {
        const std::string path = folder + "/" + name;
        if (std::find(listed.begin(), listed.end(), name) == listed.end() && S_ISREG(Look(path).mode)) Unlink(path);
    }
    if (names.empty()) {
        if (earlier.found) return earlier.note;  // the set a stopped run left was all there was
        throw EUpgradeError("There are no downloaded files (*" + kDownloadSuffix + ") in " + folder);
    }
    // A set its journal could not hold is refused whole.
    if (names.size() > kMaxJournalFiles)
        throw EUpgradeError("There are " + std::to_string(names.size()) + " downloaded files in " + folder +
                            ", more than the " + std::to_string(kMaxJournalFiles) +
                            " one upgrade puts in place; nothing was changed");
    std::vector<Download> downloads;
    for (const std::string& name : names) downloads.push_back(OpenDownload(folder, name));
    // What stands at each name is a file or a link, kept as it is, or nothing.
    for (Download& d : downloads) {
        const std::string target = folder + "/" + d.name;
        if (!IsPlainTargetName(d.name) || cb::os::IsUpgradeProgramOwnName(d.name))
            throw EUpgradeError(target + kDownloadSuffix +
                                " would take the place of a file the upgrade keeps for "
                                "itself; nothing was changed");
        const Entry old = Look(target);
        if (old.exists && !S_ISREG(old.mode) && !S_ISLNK(old.mode))
            throw EUpgradeError(target + " is " + Kind(old.mode) + ", which no file may replace; nothing was changed");
        if (old.exists) {
            d.old = Identify(target);
            if (d.old.kind == FileIdentity::Other)
                throw EUpgradeError("Cannot read " + target + ", which the upgrade would keep; nothing was changed");
            if (Look(target + kKeptSuffix).exists && !isOver(d.name))
                throw EUpgradeError(target + kKeptSuffix + " is in the way: the upgrade keeps the old " + target +
                                    " under that name; nothing was changed");
        }
        d.mode = *InstalledMode(target, "", false, d.name == executableName);
    }
    for (const Download& d : downloads) {
        const std::string path = folder + "/" + d.name + kDownloadSuffix;
        if (!Allowed("chmod " + path) || (::fchmod(d.fd, d.mode) != 0 && !Failed()))
            throw EUpgradeError("Cannot set the mode of " + path + ": " + Reason(gLastError) + "; nothing was changed");
    }
    // Over a stopped set the old files are not known: that set's names stand
    // as it left them, so the new set only goes forward.
    Journal journal;
    std::vector<FileState> states;
    for (const Download& d : downloads) {
        const bool unknown = d.old.Exists() && isOver(d.name);
        journal.files.push_back({d.name, d.identity, unknown ? FileIdentity{FileIdentity::Gone, 0, {}} : d.old});
        states.push_back({d.old, d.identity, {}});
    }
    downloads.clear();
    try {
        WriteJournal(folder, journal);
    } catch (const EUpgradeError& e) {
        throw EUpgradeError(e.what() + std::string("; nothing was changed"));
    }
    // The stopped set's kept names serve nothing now; gone before any file
    // is replaced (a later run would take them for this set's).
    for (const std::string& name : over) {
        const std::string kept = folder + "/" + name + kKeptSuffix;
        const Entry e = Look(kept);
        if (e.exists && !S_ISDIR(e.mode) && !Unlink(kept))
            throw EUpgradeError("Cannot remove " + kept + ": " + Reason(gLastError) + " (" + NextRun(folder) + ")");
    }
    FileSet set(folder, std::move(journal), executableName);
    Complete(set, states);
    return earlier.note;
}

bool IsDownloadName(const std::string& name) {
    return EndsWith(name, kDownloadSuffix) && IsPlainTargetName(name.substr(0, name.size() - kDownloadSuffix.size()));
}

int RunSetup(const std::string& folder, const std::string& setupName, const std::string& sha256) {
    if (!IsDownloadName(setupName))
        throw EUpgradeError("\"" + setupName + "\" is no downloaded setup (*" + kDownloadSuffix + ")");
    const std::string download = folder + "/" + setupName;
    if (!Look(download).exists)
        throw EUpgradeError("The setup " + download +
                            " is gone (it was removed after it was downloaded), so nothing was installed");
    {
        const Download d = OpenDownload(folder, setupName);
        // Changed since its download was checked: not what the update lists.
        if (!sha256.empty() && d.identity.digest != sha256)
            throw EUpgradeError("The setup " + download +
                                " is not the file that was downloaded (its SHA-256 checksum differs), so it was not "
                                "run and nothing was installed");
        if (::fchmod(d.fd, 0700) != 0) throw EUpgradeError("Cannot run " + download + ": " + Reason());
    }
    const pid_t pid = ::fork();
    if (pid < 0) throw EUpgradeError("Cannot start " + download + ": " + Reason());
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execl(download.c_str(), download.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    ::unlink(download.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) throw EUpgradeError("Cannot start the setup " + download);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool TakenByAnotherRun(const std::string& folder, const std::vector<std::string>& downloads) {
    if (downloads.empty() || Look(JournalPath(folder)).exists || Look(JournalPath(folder) + ".new").exists)
        return false;
    return std::none_of(downloads.begin(), downloads.end(),
                        [&](const std::string& name) { return Look(folder + "/" + name).exists; });
}

void WriteFailureNote(const std::string& folder, const std::string& text) {
    const std::string path = folder + "/" + cb::os::kUpgradeFailedName, part = path + ".new";
    ::unlink(part.c_str());
    const int fd =
        Allowed("note " + part) ? ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644) : -1;
    bool written = fd >= 0;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            written = false;
        else
            done += size_t(n);
    }
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (written && ::rename(part.c_str(), path.c_str()) == 0) return;
    const int error = errno;
    ::unlink(part.c_str());
    std::fprintf(stderr, "cubebrowser-upgrader: Cannot write %s: %s\n", path.c_str(), Reason(error).c_str());
}

void RemoveFailureNote(const std::string& folder) {
    ::unlink((folder + "/" + cb::os::kUpgradeFailedName).c_str());
    ::unlink((folder + "/" + cb::os::kUpgradeHandedName).c_str());  // what was handed over is in place
}

void StartProgram(const std::string& executable, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string folder = fs::path(executable).parent_path().string();
    // The program that runs it says through this pipe why it could not
    // (an errno value); the pipe closes unread once it runs.
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0) throw EUpgradeError("Cannot start " + executable + ": " + Reason());
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(told[0]);
        ::close(told[1]);
        throw EUpgradeError("Cannot start " + executable + ": " + Reason(error));
    }
    if (pid == 0) {
        // A grandchild of a new session: it outlives this program, which
        // does not wait for it to end.
        ::close(told[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(grandchild < 0 ? errno : 0);
        int error = ::chdir(folder.c_str()) == 0 ? 0 : errno;
        // On its own: nothing of this program's standard files.
        if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
            for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
            if (null > 2) ::close(null);
        }
        if (!error) {
            ::execv(executable.c_str(), argv.data());
            error = errno;
        }
        if (error == ENOEXEC) {
            // A script without its interpreter's line runs in the shell, as
            // a shell starts it.
            std::vector<char*> shell{const_cast<char*>("sh")};
            shell.insert(shell.end(), argv.begin(), argv.end());
            ::execv("/bin/sh", shell.data());
            error = errno;
        }
        while (::write(told[1], &error, sizeof error) < 0 && errno == EINTR) {}
        ::_exit(127);
    }
    ::close(told[1]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t n;
    while ((n = ::read(told[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    ::close(told[0]);
    if (n == ssize_t(sizeof error) && error != 0)
        throw EUpgradeError("Cannot start " + executable + ": " + Reason(error));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw EUpgradeError("Cannot start " + executable + ": " +
                            Reason(WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : ECHILD));
}

}  // namespace cb::upgrader
