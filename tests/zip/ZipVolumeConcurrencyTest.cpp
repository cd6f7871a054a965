// Builds in blocks of one archive by two processes at once, saves that meet a
// killed build's set, and a set whose journal was damaged: every row ends
// with the archive's files those of one build, whole, byte for byte, and
// nothing a killed build wrote is thrown away unsaid.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "tests/common/TestSupport.h"
#include "tests/zip/KillPoints.h"
#include "tests/zip/ZipTestSupport.h"
#include "tests/zip/ZipVolumeSupport.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cb::zip;
using namespace ziptest;

namespace {

std::vector<std::string> MakeFiles(const std::string& dir, const std::vector<std::size_t>& sizes, unsigned seed) {
    std::filesystem::create_directories(dir);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        names.push_back(dir + "f" + std::to_string(i) + ".bin");
        cbtest::writeFile(names.back(), MakeRandom(sizes[i], seed + unsigned(i)));
        const timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
        ::utimensat(AT_FDCWD, names.back().c_str(), times, 0);
    }
    return names;
}

// A build of set.zip in blocks; waitAt runs once its blocks are begun.
std::vector<std::string> Build(const std::string& dir, const std::vector<std::string>& files,
                               const std::function<void()>& waitAt = {}) {
    TZipWriter zip;
    zip.SetZipName(dir + "set.zip");
    zip.SetMultiMode(TMultiMode::mmBlocks);
    zip.MultiZipInfo.FirstBlockSize = 1000;
    zip.MultiZipInfo.BlockSize = 500;
    zip.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
    zip.FilesList() = files;
    if (waitAt) zip.OnStartZipInfo = [&](int, std::int64_t, TEndCentral&, bool&) { waitAt(); };
    zip.ZipFiles();
    return zip.BuildMessages();
}

std::map<std::string, std::string> FolderFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename()] = e.is_regular_file() ? cbtest::readFile(e.path()) : "not a file";
    return files;
}

std::string Names(const std::map<std::string, std::string>& files) {
    std::string out;
    for (const auto& [name, bytes] : files) out += name + " ";
    return out;
}

// A child process that runs fn once the parent says go: it says it is ready
// on a pipe first. Its exit status is 0 when fn returned.
class TChild {
public:
    explicit TChild(const std::function<void(const std::function<void()>& ready)>& fn) {
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) throw std::runtime_error("pipe");
        std::fflush(nullptr);
        FPid = ::fork();
        if (FPid == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            const auto ready = [&] {
                char c = 'r';
                if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) ::_exit(3);
            };
            try {
                fn(ready);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child: %s\n", e.what());
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        FReady = toParent[0];
        FGo = toChild[1];
    }
    ~TChild() {
        ::close(FReady);
        ::close(FGo);
        if (FPid > 0 && !FWaited) ::waitpid(FPid, nullptr, 0);
    }
    void WaitReady() {
        char c;
        ASSERT_EQ(::read(FReady, &c, 1), 1);
    }
    void Go() { ASSERT_EQ(::write(FGo, "g", 1), 1); }
    int Wait() {
        int status = 0;
        ::waitpid(FPid, &status, 0);
        FWaited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t FPid = -1;
    int FReady = -1, FGo = -1;
    bool FWaited = false;
};

struct TFixture {
    std::string Root;
    std::vector<std::string> Before, Longer, Shorter;
    std::map<std::string, std::string> LongerFiles, ShorterFiles;
};

TFixture MakeFixture(const std::string& root) {
    TFixture f;
    f.Root = root;
    f.Before = MakeFiles(root + "before/", {900, 700, 600}, 40);
    f.Longer = MakeFiles(root + "longer/", {900, 700, 600, 800, 500, 700}, 60);
    f.Shorter = MakeFiles(root + "shorter/", {800, 400}, 80);
    for (const char* ref : {"ref-longer/", "ref-shorter/"}) std::filesystem::create_directories(root + ref);
    Build(root + "ref-longer/", f.Longer);
    Build(root + "ref-shorter/", f.Shorter);
    f.LongerFiles = FolderFiles(root + "ref-longer/");
    f.ShorterFiles = FolderFiles(root + "ref-shorter/");
    return f;
}

}  // namespace

// Two builds of one archive begun at once over an earlier set: whichever
// goes in last finds the other's set in place and replaces it whole, so the
// folder holds one build's blocks and nothing of the other.
TEST(ZipVolumeConcurrency, TwoBuildsOfOneArchiveEachGoInWhole) {
    cbtest::SmallFileSystem disk(std::size_t(32) << 20);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const TFixture f = MakeFixture(disk.file("fixture/"));
    ASSERT_GT(f.LongerFiles.size(), f.ShorterFiles.size() + 2) << Names(f.LongerFiles);
    enum class TOrder {
        LongerFirst,
        ShorterFirst,
        AtOnce
    };
    const std::pair<const char*, TOrder> rows[] = {{"the longer set first", TOrder::LongerFirst},
                                                   {"the shorter set first", TOrder::ShorterFirst},
                                                   {"at once", TOrder::AtOnce},
                                                   {"at once again", TOrder::AtOnce}};
    int row = 0;
    for (const auto& [name, order] : rows) {
        SCOPED_TRACE(name);
        const std::string dir = disk.file("r" + std::to_string(row++) + "/");
        std::filesystem::create_directories(dir);
        Build(dir, f.Before);
        TChild longer([&](const auto& ready) { Build(dir, f.Longer, ready); });
        TChild shorter([&](const auto& ready) { Build(dir, f.Shorter, ready); });
        // Both have found the earlier set before either puts its own in place.
        longer.WaitReady();
        shorter.WaitReady();
        TChild& first = order == TOrder::ShorterFirst ? shorter : longer;
        TChild& second = order == TOrder::ShorterFirst ? longer : shorter;
        first.Go();
        if (order != TOrder::AtOnce) {
            EXPECT_EQ(first.Wait(), 0);
        }
        second.Go();
        EXPECT_EQ(second.Wait(), 0);
        if (order == TOrder::AtOnce) {
            EXPECT_EQ(first.Wait(), 0);
        }
        const auto files = FolderFiles(dir);
        const bool shorterLast = files == f.ShorterFiles, longerLast = files == f.LongerFiles;
        EXPECT_TRUE(order == TOrder::LongerFirst    ? shorterLast
                    : order == TOrder::ShorterFirst ? longerLast
                                                    : shorterLast || longerLast)
            << Names(files);
    }
}

// A build killed once its journal stands, found by two saves into the folder
// at once (another file's save, another build's blocks): one finishes the
// set, and neither takes a block from under the other.
TEST(ZipVolumeConcurrency, TwoSavesFinishAKilledBuildWhole) {
    cbtest::SmallFileSystem disk(std::size_t(32) << 20);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const TFixture f = MakeFixture(disk.file("fixture/"));
    int killAt = 1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string dir = disk.file("r" + std::to_string(round) + "/");
        std::filesystem::create_directories(dir);
        Build(dir, f.Before);
        // Killed at the first change after its journal went in.
        for (int& k = killAt;; ++k) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                killpoints::Arm(k);
                Build(dir, f.Longer);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the build ended before its journal stood";
            bool journal = false;
            for (const auto& e : std::filesystem::directory_iterator(dir))
                journal = journal || e.path().string().ends_with("-set");
            if (journal) break;
        }
        const auto save = [&](const auto& ready) {
            ready();
            cb::rtl::TAtomicFileStream notes(dir + "notes.txt");
            notes.WriteBuffer(std::string("notes"));
            notes.Commit();
        };
        TChild one(save), two(save);
        one.WaitReady();
        two.WaitReady();
        one.Go();
        two.Go();
        EXPECT_EQ(one.Wait(), 0);
        EXPECT_EQ(two.Wait(), 0);
        auto files = FolderFiles(dir);
        EXPECT_EQ(files["notes.txt"], "notes");
        files.erase("notes.txt");
        EXPECT_TRUE(files == f.LongerFiles) << Names(files);
    }
}

// A journal cut short cannot tell what is left to do: the next build keeps
// it and the killed build's blocks, says so, and puts its own set in place.
TEST(ZipVolumeConcurrency, ADamagedJournalIsKeptAndTheBuildSaysSo) {
    cbtest::SmallFileSystem disk(std::size_t(32) << 20);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const TFixture f = MakeFixture(disk.file("fixture/"));
    const std::string dir = disk.file("set/");
    std::filesystem::create_directories(dir);
    Build(dir, f.Before);
    std::string journal;
    for (int k = 1; journal.empty(); ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            killpoints::Arm(k);
            Build(dir, f.Longer);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the build ended before its journal stood";
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().string().ends_with("-set")) journal = e.path();
    }
    const std::string text = cbtest::readFile(journal);
    cbtest::writeFile(journal, text.substr(0, text.size() / 2));
    std::map<std::string, std::string> left;
    for (const auto& [name, bytes] : FolderFiles(dir))
        if (name.front() == '.') left[name] = bytes;
    ASSERT_GT(left.size(), 3u) << Names(left);

    const auto said = Build(dir, f.Shorter);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(journal), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("damaged"), std::string::npos) << said[0];
    auto files = FolderFiles(dir);
    for (const auto& [name, bytes] : left) {
        EXPECT_EQ(files[name], bytes) << name;
        files.erase(name);
    }
    EXPECT_TRUE(files == f.ShorterFiles) << Names(files);
}
