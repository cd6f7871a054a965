// The one file layer: the checked open that every reader uses, and the one
// atomic writer (symbolic links, stale and interrupted temporary files).
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/RtlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cb::rtl;
using rtltest::FolderEntries;

namespace {

// The message of what throws, or "" when nothing does.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A process id that no longer runs.
pid_t DeadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

}  // namespace

// A FIFO (or a folder) where a file is expected gives a clear error at once
// in every reader; without the checked open these hang forever.
TEST(RtlFileLayer, EveryReaderRefusesWhatIsNotARegularFile) {
    cbtest::TempDir dir;
    const std::string fifo = dir.file("pipe"), folder = dir.file("folder");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    struct Reader {
        const char* name;
        std::function<void(const std::string&)> read;
    };
    const Reader readers[] = {
        {"ReadFileBytes",
         [](const std::string& f) {
             std::string data;
             ReadFileBytes(f, data);
         }},
        {"TMemIniFile", [](const std::string& f) { TMemIniFile ini(f); }},
        {"TStringList", [](const std::string& f) { TStringList().LoadFromFile(f); }},
        {"TFileStream", [](const std::string& f) { TFileStream s(f, TFileMode::fmOpenRead); }},
        {"TMemoryStream", [](const std::string& f) { TMemoryStream().LoadFromFile(f); }},
        {"OpenFileForAppending", [](const std::string& f) { ::close(OpenFileForAppending(f)); }},
        {"CheckRegularFile", [](const std::string& f) { CheckRegularFile(f); }},
    };
    for (const Reader& r : readers) {
        const std::string e = ErrorOf([&] { r.read(fifo); });
        EXPECT_NE(e.find("\"" + fifo + "\": not a regular file"), std::string::npos) << r.name << ": " << e;
        EXPECT_NE(ErrorOf([&] { r.read(folder); }).find("\"" + folder + "\""), std::string::npos) << r.name;
    }
    // A missing file is no error where the reader allows it.
    std::string data = "x";
    EXPECT_FALSE(ReadFileBytes(dir.file("missing"), data));
    EXPECT_EQ(OpenFileForReading(dir.file("missing")), -1);
    EXPECT_FALSE(CheckRegularFile(dir.file("missing")));
    EXPECT_EQ(TMemIniFile(dir.file("missing")).ReadString("a", "b", "none"), "none");
}

// One rule for every write: a symbolic link is followed (it keeps pointing
// at the file, which is replaced); a dangling link creates its target.
TEST(RtlFileLayer, AtomicWritesFollowSymbolicLinksAndKeepTheMode) {
    cbtest::TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    const std::string target = dir.file("real/settings.ini"), link = dir.file("settings.ini");
    cbtest::writeFile(target, "old");
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_symlink("real/settings.ini", link);

    WriteFileAtomic(link, "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(cbtest::readFile(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    TMemIniFile ini(link);  // the INI writer goes through the same writer
    ini.WriteString("S", "K", "V");
    ini.UpdateFile();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(cbtest::readFile(target), "new\r\n\r\n[S]\r\nK=V\r\n");

    const std::string dangling = dir.file("dangling");
    std::filesystem::create_symlink("real/created.txt", dangling);
    WriteFileAtomic(dangling, "made");
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(cbtest::readFile(dir.file("real/created.txt")), "made");

    std::filesystem::create_symlink("loop2", dir.file("loop1"));
    std::filesystem::create_symlink("loop1", dir.file("loop2"));
    EXPECT_NE(ErrorOf([&] { WriteFileAtomic(dir.file("loop1"), "x"); }).find("loop1"), std::string::npos);

    EXPECT_EQ(FolderEntries(dir.file("real")), (std::vector<std::string>{"created.txt", "settings.ini"}));
}

// Temporary files carry the writer's process id: those of processes that
// are gone are removed from the folder, whatever target they were for (and
// a writer's private folder named so, with what it holds); those of running
// ones and other files stay.
TEST(RtlFileLayer, StaleTemporaryFilesOfTheFolderAreRemoved) {
    cbtest::TempDir dir;
    const std::string out = dir.file("out.cub");
    const std::string dead = std::to_string(DeadPid()), alive = std::to_string(::getpid());
    for (const std::string& name :
         std::vector<std::string>{".out.cub.tmp-" + dead + "-a1b2c3", ".out.cub.tmp-" + dead + "-x9y8z7-journal",
                                  ".out.cub.tmp-" + alive + "-q1w2e3", ".other.cub.tmp-" + dead + "-a1b2c3",
                                  ".out.cub.tmp-notapid-a1b2c3", ".out.cub.tmp-" + dead + "-a1b2",
                                  "notes.tmp-" + dead + "-a1b2c3", ".out.cub.tmp-" + dead + "-a1b2c3.bak", "out.cub"})
        cbtest::writeFile(dir.file(name), "x");
    std::filesystem::create_directories(dir.file(".cubecopy.tmp-" + dead + "-Zz9Yy8") + "/inner");
    cbtest::writeFile(dir.file(".cubecopy.tmp-" + dead + "-Zz9Yy8") + "/inner/copy.cub", "x");
    EXPECT_EQ(RemoveStaleTempFiles(out), 4);
    std::vector<std::string> kept = {".out.cub.tmp-" + alive + "-q1w2e3",    ".out.cub.tmp-" + dead + "-a1b2",
                                     ".out.cub.tmp-" + dead + "-a1b2c3.bak", ".out.cub.tmp-notapid-a1b2c3",
                                     "notes.tmp-" + dead + "-a1b2c3",        "out.cub"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderEntries(dir.path()), kept);

    // A writer's own temporary file is named so.
    TAtomicReplace w(out);
    EXPECT_EQ(w.TempName().rfind(dir.file(".out.cub.tmp-" + alive + "-"), 0), 0u) << w.TempName();
}

// A set of files replaced together (CommitSet): each member goes over its
// name, the names to remove go, and nothing else is left; a member at a link
// into another folder is refused before anything changes; a set whose
// process was killed half way is finished by the next save into the folder
// from the member after the last one in place (a name removed first and
// taken again by a member is not removed again). A journal that is not whole
// is kept (RtlFileSetTest.cpp).
TEST(RtlFileLayer, ASetOfFilesIsReplacedAllOrNone) {
    cbtest::TempDir dir;
    const auto write = [&](const std::string& name, const std::string& text) {
        cbtest::writeFile(dir.file(name), text);
    };
    const auto member = [&](const std::string& name, const std::string& text) {
        auto m = std::make_unique<TAtomicReplace>(dir.file(name));
        cbtest::writeFile(m->TempName(), text);
        return m;
    };
    for (const char* name : {"a.001", "a.002", "a.003", "a.zfc"}) write(name, std::string("old ") + name);
    std::vector<std::unique_ptr<TAtomicReplace>> set;
    set.push_back(member("a.001", "new a.001"));
    set.push_back(member("a.002", "new a.002"));
    CommitSet(set, {dir.file("a.zfc")}, {dir.file("a.003")});
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"a.001", "a.002"}));
    EXPECT_EQ(cbtest::readFile(dir.file("a.001")), "new a.001");
    EXPECT_EQ(cbtest::readFile(dir.file("a.002")), "new a.002");

    std::filesystem::create_directories(dir.file("other"));
    write("other/b.002", "old b.002");
    std::filesystem::create_symlink("other/b.002", dir.file("b.002"));
    write("b.001", "old b.001");
    set.clear();
    set.push_back(member("b.001", "new b.001"));
    set.push_back(member("b.002", "new b.002"));
    EXPECT_EQ(ErrorOf([&] { CommitSet(set, {}, {}); }), "Cannot write file " + dir.file("b.002") +
                                                            ": it stands in another folder than " + dir.file("b.001") +
                                                            ", which is replaced with it");
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"a.001", "a.002", "b.001", "b.002", "other"}));
    EXPECT_EQ(cbtest::readFile(dir.file("b.001")), "old b.001");
    EXPECT_EQ(cbtest::readFile(dir.file("other/b.002")), "old b.002");
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());

    // Killed after its second member went in place: c.002 was removed first,
    // then taken by that member.
    const std::string temp = ".c.001.tmp-" + std::to_string(DeadPid()) + "-";
    write("c.001", "new c.001");
    write("c.002", "new c.002");
    write(temp + "cccccc", "new c.003");
    write("c.004", "old c.004");
    write(temp + "jjjjjj-set", "cubebrowser-file-set 1\nremove c.002\nrename " + temp + "aaaaaa c.001\nrename " + temp +
                                   "bbbbbb c.002\nrename " + temp + "cccccc c.003\nremove c.004\nend\n");
    RemoveStaleTempFiles(dir.file("c.001"));
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"c.001", "c.002", "c.003"}));
    EXPECT_EQ(cbtest::readFile(dir.file("c.002")), "new c.002");
    EXPECT_EQ(cbtest::readFile(dir.file("c.003")), "new c.003");
}

// A process stopped by SIGTERM or SIGINT in the middle of a write removes
// its temporary file and still dies of the signal.
TEST(RtlFileLayer, SignalsRemoveTheTemporaryFilesOfOpenWriters) {
    cbtest::TempDir dir;
    for (int sig : {SIGTERM, SIGINT}) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            InstallTempFileCleanupOnSignals();
            TAtomicFileStream w(dir.file("big.dat"));
            w.WriteBuffer(std::string(100000, 'x'));
            (void)!::write(ready[1], "r", 1);
            for (;;) ::pause();
        }
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_EQ(FolderEntries(dir.path()).size(), 1u);  // the temporary file
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{}) << "signal " << sig;
    }
}

// With the program's signal set-up, a write past the file-size limit is an
// error naming the file, not the end of the process; the old file stays and
// no temporary file is left.
TEST(RtlFileLayer, AWritePastTheFileSizeLimitIsAnError) {
    cbtest::TempDir dir;
    const std::string file = dir.file("settings.ini");
    cbtest::writeFile(file, "old");
    const pid_t pid = ::fork();
    if (pid == 0) {
        InstallTempFileCleanupOnSignals();
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string error = ErrorOf([&] {
            TAtomicFileStream w(file);
            w.WriteBuffer(std::string(100000, 'x'));
            w.Commit();
        });
        std::_Exit(error.find(file) != std::string::npos && error.find("too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the process died (status " << status << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no error naming the file and the limit";
    EXPECT_EQ(cbtest::readFile(file), "old");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"settings.ini"});
}
