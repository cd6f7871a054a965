// A build in blocks that replaces the blocks of an earlier build of the same
// archive, killed (SIGKILL, in a child process) before each change of a
// name it makes, every rename and removal (KillPoints.h): what a reader
// finds meanwhile, joining the blocks or opening the archive, is the earlier
// archive, the new one or none, never a mix; after the next save into the
// folder the archive's files are those of the earlier build or of the new
// one, byte for byte, with nothing left over; and once a kill point leaves
// the new build, every later one does.
#include "platform/rtl/AtomicFile.h"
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

// The files of a build: the same names, other bytes.
std::vector<std::string> MakeFiles(const std::string& dir, const std::vector<std::size_t>& sizes, unsigned seed) {
    std::filesystem::create_directories(dir);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        names.push_back(dir + "f" + std::to_string(i) + ".bin");
        cbtest::writeFile(names.back(), MakeRandom(sizes[i], seed + unsigned(i)));
        // The entries' times are the files': one for both builds (1 January 2020).
        const timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
        ::utimensat(AT_FDCWD, names.back().c_str(), times, 0);
    }
    return names;
}

void Build(const std::string& dir, const std::vector<std::string>& files) {
    TZipWriter zip;
    zip.SetZipName(dir + "set.zip");
    zip.SetMultiMode(TMultiMode::mmBlocks);
    zip.MultiZipInfo.FirstBlockSize = 1000;
    zip.MultiZipInfo.BlockSize = 500;
    zip.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
    zip.FilesList() = files;
    zip.ZipFiles();
}

// Every name in the folder but the tests' own, with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (name != "join") files[name] = e.is_regular_file() ? cbtest::readFile(e.path()) : "not a file";
    }
    return files;
}

// What a reader finds of the archive: the joined blocks' entries (or the
// archive's when one block made it), "none" when they are no archive.
std::string Found(const std::string& dir) {
    const int blocks = CountBlocks(dir + "set");
    if (blocks > 0) {
        const std::string listed = JoinAndList(dir, "set", blocks);
        return listed.rfind("zip could not join", 0) == 0 ? "none" : listed;
    }
    std::string out;
    if (!std::filesystem::exists(dir + "set.zip")) return "none";
    std::filesystem::create_directories(dir + "join");
    std::filesystem::copy_file(dir + "set.zip", dir + "join/set.001",
                               std::filesystem::copy_options::overwrite_existing);
    return JoinAndList(dir + "join/", "set", 1);
}

}  // namespace

TEST(ZipVolumes, AKilledBuildLeavesTheEarlierSetOrTheNewOne) {
    struct Case {
        const char* name;
        std::vector<std::size_t> before, after;
    };
    const Case cases[] = {
        {"a longer set", {900, 700, 600}, {900, 700, 600, 800, 500}},
        {"a shorter set", {900, 700, 600, 800, 500}, {700, 600}},
        {"one block", {900, 700, 600}, {300}},
    };
    // A file system in memory: the many flushes to disk cost nothing there.
    cbtest::SmallFileSystem disk(std::size_t(64) << 20);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    for (const Case& c : cases) {
        const std::string root = disk.file(std::string(c.name) + "/");
        std::filesystem::create_directories(root);
        const auto before = MakeFiles(root + "old/", c.before, 40);
        const auto after = MakeFiles(root + "new/", c.after, 60);
        std::filesystem::create_directories(root + "ref-old");
        std::filesystem::create_directories(root + "ref-new");
        Build(root + "ref-old/", before);
        Build(root + "ref-new/", after);
        const auto oldFiles = FolderFiles(root + "ref-old/"), newFiles = FolderFiles(root + "ref-new/");
        const std::string oldLines = Md5Lines(before), newLines = Md5Lines(after);
        ASSERT_EQ(Found(root + "ref-old/"), oldLines);
        ASSERT_EQ(Found(root + "ref-new/"), newLines);
        bool sawNew = false;
        int points = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(c.name) + ", killed before change " + std::to_string(k));
            const std::string dir = root + "k" + std::to_string(k) + "/";
            std::filesystem::create_directories(dir);
            Build(dir, before);
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                killpoints::Arm(k);
                try {
                    Build(dir, after);
                } catch (...) {
                    ::_exit(2);
                }
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
            const std::string found = Found(dir);
            EXPECT_TRUE(found == "none" || found == oldLines || found == newLines) << found;
            // The next save into the folder.
            cb::rtl::RemoveStaleTempFiles(dir + "set.001");
            const auto files = FolderFiles(dir);
            const bool isNew = files == newFiles;
            EXPECT_TRUE(isNew || files == oldFiles) << "files: " << files.size();
            EXPECT_TRUE(isNew || !sawNew);
            sawNew = sawNew || isNew;
            std::filesystem::remove_all(dir);
            if (!killed) break;
            ++points;
        }
        EXPECT_TRUE(sawNew);
        std::filesystem::remove_all(root);
        // Each block's rename, a removal or more, the journal's.
        EXPECT_GT(points, int(CountBlocks(root + "ref-new/set")) + 2);
    }
}
