#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/ErrorLog.h"
#include "platform/rtl/EscapedName.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/ProcessIdentity.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::rtl {

namespace {

std::string DirOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPrefix(const std::string& target) {
    return "." + BaseOf(target) + ".tmp-";
}

// Temporary files of open writers, for the signal handler: fixed storage,
// claimed and released with atomics, read without allocating.
constexpr int kCleanupSlots = 16;
struct CleanupSlot {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a name
    char name[PATH_MAX + 1] = {};
};
CleanupSlot gCleanup[kCleanupSlots];

int ClaimSlot(const std::string& name) {
    if (name.size() > PATH_MAX) return -1;
    for (int i = 0; i < kCleanupSlots; ++i) {
        int expected = 0;
        if (gCleanup[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(gCleanup[i].name, name.c_str(), name.size() + 1);
            gCleanup[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void ReleaseSlot(int slot) {
    if (slot >= 0) gCleanup[slot].state.store(0);
}

extern "C" void RemoveTempFilesOnSignal(int sig) {
    for (CleanupSlot& s : gCleanup)
        if (s.state.load() == 2) ::unlink(s.name);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename stands all the same.
    if (rc != 0 && err != EINVAL && err != EROFS)
        throw EWriteError(OsErrorText("Cannot flush folder", dir.empty() ? "." : dir, err));
}

}  // namespace

std::string ResolveWriteTarget(const std::string& fileName) {
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return path;
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : DirOf(path) + link;
    }
    throw EInOutError(OsErrorText("Cannot write file", fileName, ELOOP));
}

TAtomicReplace::TAtomicReplace(const std::string& fileName) : FFileName(fileName) {
    FTarget = ResolveWriteTarget(fileName);
    // What a killed writer of this target left goes first.
    RemoveStaleTempFiles(FTarget);
    FTempName = DirOf(FTarget) + TempPrefix(FTarget) + std::to_string(::getpid()) + "-XXXXXX";
    // The signals that remove temporary files wait until this one is known.
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
    ::pthread_sigmask(SIG_BLOCK, &block, &old);
    FHandle = ::mkostemp(FTempName.data(), O_CLOEXEC);
    const int err = errno;
    FTempLeft = FHandle >= 0;
    if (FHandle >= 0) FSlot = ClaimSlot(FTempName);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (FHandle < 0) throw EFCreateError(OsErrorText("Cannot create file", fileName, err));
    struct stat st {};
    mode_t mode = ::stat(FTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
    ::fchmod(FHandle, mode);
}

TAtomicReplace::~TAtomicReplace() {
    if (!FCommitted) Discard();
}

void TAtomicReplace::Discard() {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    if (FTempLeft) ::unlink(FTempName.c_str());
    FTempLeft = false;
    ReleaseSlot(FSlot);
    FSlot = -1;
}

TFolderLock::TFolderLock(const std::string& fileName)
    : FHandle(::open(DirOf(fileName).empty() ? "." : DirOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // Where the file system has no locks the work goes on unlocked.
    if (FHandle >= 0)
        while (::flock(FHandle, LOCK_EX) != 0 && errno == EINTR) {}
}

TFolderLock::~TFolderLock() {
    if (FHandle >= 0) ::close(FHandle);
}

void TAtomicReplace::Fail(int err) {
    Discard();
    throw EWriteError(OsErrorText("Cannot write file", FFileName, err));
}

void TAtomicReplace::Flush() {
    if (FHandle < 0) throw EWriteError(OsErrorText("Cannot write file", FFileName, EBADF));
    if (::fsync(FHandle) != 0) Fail(errno);
    const int fd = FHandle;
    FHandle = -1;
    if (::close(fd) != 0) Fail(errno);
}

void TAtomicReplace::HandOver() {
    FTempLeft = false;
    FCommitted = true;
    ReleaseSlot(FSlot);
    FSlot = -1;
}

void TAtomicReplace::Commit() {
    if (FCommitted) return;
    Flush();
    if (::rename(FTempName.c_str(), FTarget.c_str()) != 0) Fail(errno);
    HandOver();
    SyncFolder(DirOf(FTarget));
}

namespace {

// What a set's journal (CommitSet) adds to a temporary file's name.
constexpr const char* kSetSuffix = "-set";

// The process that wrote a temporary file (or folder) of ours, from its name
// ".<target>.tmp-<pid>-XXXXXX", optionally followed by what a writer added
// ("-journal", "-wal" or "-shm" of SQLite, "-set" of a set's journal); 0 for
// any other name.
long TempFileOwner(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    std::size_t end = name.size();
    for (const char* added : {"-journal", "-wal", "-shm", kSetSuffix}) {
        const std::size_t n = std::strlen(added);
        if (end > n && name.compare(end - n, n, added) == 0) {
            end -= n;
            break;
        }
    }
    // mkostemp's six characters.
    constexpr std::size_t kRandom = 6;
    if (end < kRandom + 1) return 0;
    for (std::size_t i = end - kRandom; i < end; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
    std::size_t i = end - kRandom - 1;
    if (name[i] != '-') return 0;
    const std::size_t digitsEnd = i;
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    static const std::string kTmp = ".tmp-";
    if (i == digitsEnd || digitsEnd - i > 9 || i < kTmp.size() + 1 ||
        name.compare(i - kTmp.size(), kTmp.size(), kTmp) != 0)
        return 0;
    return std::stol(name.substr(i, digitsEnd - i));
}

// A set's journal: the steps that put it in place, each name one in the
// folder, "%XX" for "%", blanks and control characters, and the process
// that wrote it, by its id and start (ProcessStartTicks), which journals of
// the first releases do not name:
//   cubebrowser-file-set 1
//   remove NAME
//   rename TEMPORARY NAME
//   end
//   writer PID START
constexpr const char* kSetHeader = "cubebrowser-file-set 1";
constexpr const char* kWriterMark = "writer ";

struct TSetStep {
    std::string Temp;  // empty: remove Name
    std::string Name;
};

// A plain name in the folder.
bool ReadName(const std::string& text, std::string& name) {
    return UnescapeName(text, name) && !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string SetJournalText(const std::vector<TSetStep>& steps) {
    std::string text = std::string(kSetHeader) + "\n";
    for (const TSetStep& s : steps)
        text += s.Temp.empty() ? "remove " + EscapeName(s.Name) + "\n"
                               : "rename " + EscapeName(s.Temp) + " " + EscapeName(s.Name) + "\n";
    return text + "end\n" + kWriterMark + std::to_string(::getpid()) + " " +
           std::to_string(ProcessStartTicks(::getpid())) + "\n";
}

// False for a text that is no whole journal.
bool ParseSetJournal(const std::string& text, std::vector<TSetStep>& steps) {
    steps.clear();
    std::size_t at = 0;
    const auto line = [&](std::string& out) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        out = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string l;
    if (!line(l) || l != kSetHeader) return false;
    while (line(l)) {
        if (l == "end") return at == text.size() || (line(l) && l.rfind(kWriterMark, 0) == 0 && at == text.size());
        const std::size_t blank = l.find(' '), second = l.find(' ', blank + 1);
        TSetStep step;
        const std::string verb = l.substr(0, blank);
        if (verb == "remove" && blank != std::string::npos && second == std::string::npos &&
            ReadName(l.substr(blank + 1), step.Name)) {
            steps.push_back(step);
        } else if (verb == "rename" && second != std::string::npos && l.find(' ', second + 1) == std::string::npos &&
                   ReadName(l.substr(blank + 1, second - blank - 1), step.Temp) &&
                   ReadName(l.substr(second + 1), step.Name)) {
            steps.push_back(step);
        } else {
            return false;
        }
    }
    return false;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Takes the steps from the one after the last member renamed (a member's
// temporary file is gone once it is in place), so that a removal done
// before a member took that name is not done again. 0, or the errno of the
// step that failed (failed: its name).
int TakeSetSteps(const std::string& dir, const std::vector<TSetStep>& steps, std::string& failed) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (!steps[i].Temp.empty() && !Exists(dir + steps[i].Temp)) from = i + 1;
    for (std::size_t i = from; i < steps.size(); ++i) {
        const TSetStep& s = steps[i];
        const std::string name = dir + s.Name;
        if (s.Temp.empty() ? ::unlink(name.c_str()) != 0 && errno != ENOENT
                           : ::rename((dir + s.Temp).c_str(), name.c_str()) != 0) {
            failed = name;
            return errno;
        }
    }
    return 0;
}

std::string ReadSmallFile(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() > (std::size_t(16) << 20)) return {};
        text.append(buffer, std::size_t(n));
    }
    return text;
}

// Says that the set of a journal cannot be finished: in said when given,
// else once per process and journal in the error log.
void SayDamaged(const std::string& path, long pid, std::vector<std::string>* said) {
    const std::string text = "Cannot finish the set of files a stopped save was putting in place: its journal " + path +
                             " is damaged; it and the temporary files of that save (process " + std::to_string(pid) +
                             ") are kept beside it";
    if (said) {
        said->push_back(text);
        return;
    }
    static std::mutex lock;
    static std::set<std::string> told;
    {
        std::lock_guard guard(lock);
        if (!told.insert(path).second) return;
    }
    LogError("Finishing a stopped save", text);
}

// Finishes the set whose journal a process that no longer runs left in the
// folder (the caller holds the folder's lock). False when it cannot be: the
// journal stays for another try, and so does everything its process wrote.
bool FinishStaleSet(const std::string& dir, const std::string& journal, long pid, std::vector<std::string>* said) {
    const std::string path = dir + journal;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const auto closeFd = OnScopeExit([fd] { ::close(fd); });
    // A program that did not take the folder's lock may be finishing it.
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_nlink == 0) return true;
    std::vector<TSetStep> steps;
    if (!ParseSetJournal(ReadSmallFile(fd), steps)) {
        // What is left to do cannot be told: nothing is done, nothing goes.
        SayDamaged(path, pid, said);
        return false;
    }
    std::string failed;
    if (TakeSetSteps(dir, steps, failed) != 0) return false;
    ::unlink(path.c_str());
    try {
        SyncFolder(dir);
    } catch (const EWriteError&) {
        // The next save flushes the folder; what is on it stands.
    }
    return true;
}

// Whether the process that wrote a temporary file of ours (by the id its
// name carries) may still be at work on it. An id alone names whichever
// process has it now, which after the writer's end may be another one: a
// set's journal names its writer by its id and start; any other file (or a
// journal of the first releases) counts as that process's while it started
// no later than the file's last change.
bool WriterMayRun(const std::string& path, long pid, const struct stat& st, bool journal) {
    if (journal && S_ISREG(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const std::string text = ReadSmallFile(fd);
            ::close(fd);
            const std::string mark = std::string("\nend\n") + kWriterMark;
            const std::size_t at = text.rfind(mark);
            long writer = 0;
            unsigned long long ticks = 0;
            if (at != std::string::npos &&
                std::sscanf(text.c_str() + at + mark.size(), "%ld %llu", &writer, &ticks) == 2 && writer == pid)
                return ProcessRuns(pid, ticks);
        }
    }
    return ProcessMayHaveWritten(pid, st.st_ctim);
}

}  // namespace

void CommitSet(std::vector<std::unique_ptr<TAtomicReplace>>& members, const std::vector<std::string>& removeFirst,
               const std::vector<std::string>& removeAfter) {
    CommitSet(members, [&](std::vector<std::string>& first, std::vector<std::string>& after) {
        first = removeFirst;
        after = removeAfter;
    });
}

void CommitSet(std::vector<std::unique_ptr<TAtomicReplace>>& members,
               const std::function<void(std::vector<std::string>&, std::vector<std::string>&)>& names) {
    if (members.empty()) throw EWriteError("A set of files to replace has no file");
    const auto discardAll = [&] {
        for (const auto& m : members) m->Discard();
    };
    const std::string dir = DirOf(members.front()->Target());
    std::vector<TSetStep> steps;
    const auto add = [&](const std::string& fileName, const std::string& target, const std::string& temp) {
        if (DirOf(target) != dir) {
            discardAll();
            throw EWriteError("Cannot write file " + fileName + ": it stands in another folder than " +
                              members.front()->FileName() + ", which is replaced with it");
        }
        steps.push_back({temp.empty() ? std::string() : BaseOf(temp), BaseOf(target)});
    };
    for (const auto& m : members) add(m->FileName(), m->Target(), m->TempName());
    // The signals that remove temporary files wait until the set is in place.
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
    ::pthread_sigmask(SIG_BLOCK, &block, &old);
    const auto unblock = OnScopeExit([&] { ::pthread_sigmask(SIG_SETMASK, &old, nullptr); });
    // From here to the journal's end no other set or clean-up of the folder runs.
    const TFolderLock lock(members.front()->Target());
    std::vector<std::string> removeFirst, removeAfter;
    try {
        if (names) names(removeFirst, removeAfter);
    } catch (...) {
        discardAll();
        throw;
    }
    std::vector<TSetStep> memberSteps;
    memberSteps.swap(steps);
    for (const std::string& name : removeFirst) add(name, name, {});
    steps.insert(steps.end(), memberSteps.begin(), memberSteps.end());
    for (const std::string& name : removeAfter) add(name, name, {});
    try {
        for (const auto& m : members) m->Flush();
    } catch (...) {
        discardAll();
        throw;
    }
    // The journal, written whole and then given its name.
    std::string temp = dir + TempPrefix(members.front()->Target()) + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    const std::string text = SetJournalText(steps);
    if (fd >= 0) {
        for (std::size_t done = 0; done < text.size() && !err;) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n > 0)
                done += std::size_t(n);
            else if (n == 0 || errno != EINTR)
                err = n < 0 ? errno : EIO;
        }
        if (!err && ::fsync(fd) != 0) err = errno;
        if (::close(fd) != 0 && !err) err = errno;
        if (!err && ::rename(temp.c_str(), (temp + kSetSuffix).c_str()) != 0) err = errno;
        if (err) ::unlink(temp.c_str());
    }
    if (err) {
        discardAll();
        throw EWriteError(OsErrorText("Cannot write file", members.front()->FileName(), err));
    }
    SyncFolder(dir);
    // From here on the set is the journal's.
    for (const auto& m : members) m->HandOver();
    std::string failed;
    if (const int stepErr = TakeSetSteps(dir, steps, failed))
        throw EWriteError(OsErrorText("Cannot replace file", failed, stepErr) +
                          "; the next save into its folder puts the rest of its set in place");
    SyncFolder(dir);
    ::unlink((temp + kSetSuffix).c_str());
    SyncFolder(dir);
}

int RemoveStaleTempFiles(const std::string& fileName, std::vector<std::string>* said) {
    const std::string dir = DirOf(ResolveWriteTarget(fileName));
    // What is listed is what is removed: no set goes in meanwhile.
    const TFolderLock lock(dir + ".");
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    // What processes of this user that no longer run (WriterMayRun) left.
    struct TStale {
        std::string Name;
        struct stat St;
        long Pid;
    };
    std::vector<TStale> stale;
    const auto isJournal = [](const std::string& name) {
        const std::size_t n = std::strlen(kSetSuffix);
        return name.size() > n && name.compare(name.size() - n, n, kSetSuffix) == 0;
    };
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const long pid = TempFileOwner(name);
        if (pid <= 0) continue;
        struct stat st {};
        if (::lstat((dir + name).c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
        if (WriterMayRun(dir + name, pid, st, isJournal(name))) continue;
        stale.push_back({name, st, pid});
    }
    ::closedir(d);
    // Their sets are put in place first; what the process of a set that
    // cannot be finished wrote stays for another try.
    std::set<long> kept;
    for (const TStale& s : stale)
        if (isJournal(s.Name) && S_ISREG(s.St.st_mode) && !FinishStaleSet(dir, s.Name, s.Pid, said)) kept.insert(s.Pid);
    int removed = 0;
    for (const TStale& s : stale) {
        if (isJournal(s.Name) || kept.count(s.Pid)) continue;
        // A regular file or a folder (a writer's private one).
        const std::string full = dir + s.Name;
        std::error_code ec;
        if (S_ISREG(s.St.st_mode) ? ::unlink(full.c_str()) == 0
                                  : S_ISDIR(s.St.st_mode) && std::filesystem::remove_all(full, ec) > 0 && !ec)
            ++removed;
    }
    return removed;
}

void InstallTempFileCleanupOnSignals() {
    // A write past the file-size limit fails with EFBIG and a message
    // instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal the process was told to ignore stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = RemoveTempFilesOnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
}

}  // namespace cb::rtl
