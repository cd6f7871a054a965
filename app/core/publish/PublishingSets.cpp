#include "app/core/publish/PublishingSets.h"

#include "app/core/publish/PublishReport.h"
#include "platform/os/RegistryStore.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/ProcessIdentity.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::app {

namespace {

const char* const kNotesKey = "\\Software\\Tavo\\Browser\\PublishingSets";

// The name of a note: "<pid>-<n>-<start>", the writer's process id and its
// start (cb::rtl::ProcessStartTicks); the first release wrote "<pid>-<n>".
std::string NoteName(unsigned n) {
    return std::to_string(::getpid()) + "-" + std::to_string(n) + "-" +
           std::to_string(cb::rtl::ProcessStartTicks(::getpid()));
}

bool Runs(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether the writer of a note still runs: the process of its id and start;
// for a note of the first release, any process of its id.
bool NoteWriterRuns(const std::string& name) {
    char* end = nullptr;
    const long pid = std::strtol(name.c_str(), &end, 10);
    if (end == name.c_str() || *end != '-' || pid <= 0) return false;
    const char* number = end + 1;
    std::strtoul(number, &end, 10);
    if (end == number || *end != '-') return pid == ::getpid() || Runs(pid);
    const char* start = end + 1;
    const unsigned long long ticks = std::strtoull(start, &end, 10);
    if (end == start || *end != '\0') return pid == ::getpid() || Runs(pid);
    return cb::rtl::ProcessRuns(pid, ticks);
}

// A pair across two folders (WriteReportPairAcrossFolders) leaves beside its
// picture ".<picture>.pair-<pid>", its journal, and ".<picture>.old-<pid>",
// the old picture's second name; neither is a temporary file that the next
// save into the folder removes. The journal, one name a line ("%" and line
// breaks as "%25", "%0A"):
//   cubebrowser-report-pair 1
//   PICTURE  PICTURE-TEMPORARY  DEVICE INODE (of the temporary)
//   REPORT   REPORT-TEMPORARY   DEVICE INODE
//   KEPT (empty: there was no old picture)
//   end
//   writer PID START (its process and start; the first release wrote none)
// The writer holds the picture's folder (cb::rtl::TFolderLock) from before
// the second name until the pair is in, and so does whoever finishes
// stopped pairs there: what that one finds is a writer's that is gone, or
// one of the first release, which held nothing (known by its process and
// start, or by its process having started after the file was made).
constexpr const char* kPairHeader = "cubebrowser-report-pair 1";
constexpr const char* kWriterMark = "writer ";
constexpr const char* kPairMark = ".pair-";
constexpr const char* kKeptMark = ".old-";

std::string Escaped(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else if (text.compare(i, 3, "%0A") == 0) {
            out += '\n';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct TPairFile {
    std::string Target, Temporary;
    dev_t Device = 0;
    ino_t Inode = 0;
    // Whether name stands and is the new file.
    bool IsNew(const std::string& name) const {
        struct stat st {};
        return ::lstat(name.c_str(), &st) == 0 && st.st_dev == Device && st.st_ino == Inode;
    }
};

std::string SecondName(const std::string& target, const char* mark, long pid) {
    return cb::rtl::ExtractFilePath(target) + "." + cb::rtl::ExtractFileName(target) + mark + std::to_string(pid);
}

// Whether the writer of a pair's file (its journal or second name, by pid
// from its name) may still be at work: the journal's writer line names it
// by its start; else a process of that id that started before the file.
bool PairWriterRuns(const std::string& file, long pid, const std::vector<std::string>& journal) {
    if (journal.size() > 9 && journal[9].rfind(kWriterMark, 0) == 0) {
        unsigned long long ticks = 0;
        long writer = 0;
        if (std::sscanf(journal[9].c_str() + std::strlen(kWriterMark), "%ld %llu", &writer, &ticks) == 2 &&
            writer == pid)
            return cb::rtl::ProcessRuns(pid, ticks);
    }
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && cb::rtl::ProcessMayHaveWritten(pid, st.st_ctim);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Finishes one pair whose writer is gone: forward when both new files
// stand (in place or as temporaries), else back to the old picture while
// the new one is still in its place; then its journal and second name go.
void FinishPair(const std::string& journal, long pid) {
    std::string text;
    if (!cb::rtl::ReadFileBytes(journal, text)) return;
    const std::vector<std::string> lines = Lines(text);
    if (PairWriterRuns(journal, pid, lines)) return;
    if (lines.size() < 9 || lines[0] != kPairHeader || lines[8] != "end")
        return;  // not written whole: nothing moved yet
    TPairFile picture{Unescaped(lines[1]), Unescaped(lines[2])}, report{Unescaped(lines[4]), Unescaped(lines[5])};
    try {
        picture.Device = static_cast<dev_t>(std::stoull(lines[3].substr(0, lines[3].find(' '))));
        picture.Inode = static_cast<ino_t>(std::stoull(lines[3].substr(lines[3].find(' ') + 1)));
        report.Device = static_cast<dev_t>(std::stoull(lines[6].substr(0, lines[6].find(' '))));
        report.Inode = static_cast<ino_t>(std::stoull(lines[6].substr(lines[6].find(' ') + 1)));
    } catch (const std::exception&) {
        return;
    }
    const std::string kept = Unescaped(lines[7]);
    const bool pictureThere = picture.IsNew(picture.Target) || picture.IsNew(picture.Temporary);
    const bool reportThere = report.IsNew(report.Target) || report.IsNew(report.Temporary);
    if (pictureThere && reportThere) {
        if (!picture.IsNew(picture.Target)) ::rename(picture.Temporary.c_str(), picture.Target.c_str());
        if (!report.IsNew(report.Target)) ::rename(report.Temporary.c_str(), report.Target.c_str());
    } else {
        if (picture.IsNew(picture.Target)) {
            if (!kept.empty())
                ::rename(kept.c_str(), picture.Target.c_str());
            else
                ::unlink(picture.Target.c_str());
        }
        for (const TPairFile* f : {&picture, &report})
            if (f->IsNew(f->Temporary)) ::unlink(f->Temporary.c_str());
    }
    if (!kept.empty()) ::unlink(kept.c_str());
    ::unlink(journal.c_str());
}

// The process of a pair's file name ".<picture><mark><pid>"; 0 for another name.
long PairFileOwner(const std::string& name, const char* mark) {
    const std::size_t at = name.rfind(mark);
    if (name.empty() || name[0] != '.' || at == std::string::npos) return 0;
    char* end = nullptr;
    const char* digits = name.c_str() + at + std::strlen(mark);
    const long pid = std::strtol(digits, &end, 10);
    return end != digits && *end == '\0' && pid > 0 ? pid : 0;
}

// The pairs that writers no longer running left in the folder, and the
// second names of old pictures that a writer killed before its journal
// stood left alone: that pair never moved, so the picture is the very file
// of its second name, and only then the name goes (nothing is lost).
void FinishPairsIn(const std::string& folder) {
    const cb::rtl::TFolderLock lock(cb::rtl::IncludeTrailingPathDelimiter(folder) + ".");
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::pair<std::string, long>> journals, kept;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name, path = cb::rtl::IncludeTrailingPathDelimiter(folder) + name;
        if (const long pid = PairFileOwner(name, kPairMark)) journals.emplace_back(path, pid);
        if (const long pid = PairFileOwner(name, kKeptMark)) kept.emplace_back(path, pid);
    }
    ::closedir(d);
    for (const auto& [journal, pid] : journals) FinishPair(journal, pid);
    for (const auto& [name, pid] : kept) {
        const std::size_t at = name.rfind(kKeptMark), slash = name.rfind('/');
        const std::string picture = name.substr(0, slash + 1) + name.substr(slash + 2, at - slash - 2);
        struct stat journalStat {};
        if (::lstat((name.substr(0, at) + kPairMark + std::to_string(pid)).c_str(), &journalStat) == 0) continue;
        struct stat second {};
        struct stat standing {};
        if (::lstat(name.c_str(), &second) != 0 || ::lstat(picture.c_str(), &standing) != 0 ||
            !S_ISREG(second.st_mode) || second.st_dev != standing.st_dev || second.st_ino != standing.st_ino)
            continue;
        if (!PairWriterRuns(name, pid, {})) ::unlink(name.c_str());
    }
}

}  // namespace

TPublishingSetNote::TPublishingSetNote(const std::string& folder) {
    static std::atomic<unsigned> next{0};
    const std::string name = NoteName(++next);
    try {
        cb::os::TRegistryStore store;
        if (!store.OpenKey(kNotesKey, true)) return;
        store.WriteString(name, folder);
        FName = name;
    } catch (const cb::rtl::Exception&) {}
}

TPublishingSetNote::~TPublishingSetNote() {
    if (FName.empty()) return;
    try {
        cb::os::TRegistryStore store;
        if (store.OpenKey(kNotesKey, false)) store.DeleteValue(FName);
    } catch (const cb::rtl::Exception&) {}
}

void FinishStoppedPublishing(std::vector<std::string>* said) {
    try {
        cb::os::TRegistryStore store;
        if (!store.OpenKey(kNotesKey, false)) return;
        for (const std::string& name : store.GetValueNames()) {
            if (NoteWriterRuns(name)) continue;  // its set is still going in
            const std::string folder = store.ReadString(name);
            if (!folder.empty() && ::access(folder.c_str(), F_OK) == 0) {
                try {
                    FinishPairsIn(folder);
                    cb::rtl::RemoveStaleTempFiles(folder + "/" + kReportChartFile, said);
                } catch (const cb::rtl::Exception& e) {
                    if (said) said->push_back(e.what());
                    continue;  // tried again at the next start
                }
            }
            store.DeleteValue(name);
        }
    } catch (const cb::rtl::Exception& e) {
        if (said) said->push_back(e.what());
    }
}

void FinishStoppedPublishingIn(const std::string& fileName) {
    try {
        const std::string folder = cb::rtl::ExtractFilePath(fileName);
        FinishPairsIn(folder.empty() ? "." : folder);
        cb::rtl::RemoveStaleTempFiles(fileName);
        // The chart picture's, when the report's name links elsewhere.
        cb::rtl::RemoveStaleTempFiles(cb::rtl::IncludeTrailingPathDelimiter(folder.empty() ? "." : folder) +
                                      kReportChartFile);
    } catch (const cb::rtl::Exception&) {}
}

void WriteReportPairAcrossFolders(const std::string& picture, const std::string& pictureBytes,
                                  const std::string& reportName, const std::string& report) {
    cb::rtl::TAtomicReplace newPicture(picture), newReport(reportName);
    std::string journalText = std::string(kPairHeader) + "\n";
    for (const auto& [writer, data] : {std::pair{&newPicture, &pictureBytes}, std::pair{&newReport, &report}}) {
        for (std::size_t done = 0; done < data->size();) {
            const ssize_t n = ::write(writer->Handle(), data->data() + done, data->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw cb::rtl::EInOutError(
                    cb::rtl::OsErrorText("Cannot write file", writer->FileName(), n < 0 ? errno : ENOSPC));
            done += std::size_t(n);
        }
        if (::fsync(writer->Handle()) != 0)
            throw cb::rtl::EInOutError(cb::rtl::OsErrorText("Cannot write file", writer->FileName(), errno));
        struct stat st {};
        ::fstat(writer->Handle(), &st);
        journalText += Escaped(writer->Target()) + "\n" + Escaped(writer->TempName()) + "\n" +
                       std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n";
    }
    const std::string target = newPicture.Target();
    const std::string kept = SecondName(target, kKeptMark, ::getpid());
    const std::string journal = SecondName(target, kPairMark, ::getpid());
    cb::rtl::TAtomicReplace newJournal(journal);
    // Held until the pair is in: whoever finishes stopped pairs here waits.
    const cb::rtl::TFolderLock lock(target);
    ::unlink(kept.c_str());
    const bool hadOld = ::link(target.c_str(), kept.c_str()) == 0;
    journalText += (hadOld ? Escaped(kept) : std::string()) + "\nend\n" + kWriterMark + std::to_string(::getpid()) +
                   " " + std::to_string(cb::rtl::ProcessStartTicks(::getpid())) + "\n";
    try {
        for (std::size_t done = 0; done < journalText.size();) {
            const ssize_t n = ::write(newJournal.Handle(), journalText.data() + done, journalText.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw cb::rtl::EInOutError(cb::rtl::OsErrorText("Cannot write file", journal, n < 0 ? errno : ENOSPC));
            done += std::size_t(n);
        }
        newJournal.Commit();
    } catch (...) {
        if (hadOld) ::unlink(kept.c_str());
        throw;
    }
    const auto dropNames = cb::rtl::OnScopeExit([&] {
        if (hadOld) ::unlink(kept.c_str());
        ::unlink(journal.c_str());
    });
    newPicture.Commit();
    try {
        newReport.Commit();
    } catch (const std::exception& e) {
        const bool back = hadOld ? ::rename(kept.c_str(), target.c_str()) == 0 : ::unlink(target.c_str()) == 0;
        throw cb::rtl::EInOutError(
            e.what() + std::string(back ? "; the chart picture " + picture + " is as it was"
                                        : "; the chart picture " + picture + " is the new one, beside the old report"));
    }
}

}  // namespace cb::app
