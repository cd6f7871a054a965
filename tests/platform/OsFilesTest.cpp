/*
 * Exercises the desktop file and process helpers against the real file system: the program's own
 * folder and file, folders made and removed, files renamed, deleted and created with distinct
 * names, locks held through another descriptor, and starting a program from an argument list. Most
 * tests work inside a cbtest::TempDir folder.
 */
#include "platform/desktop/Shell.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exception.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace cb::os;

// The folder ends with a slash and is a prefix of the executable's full name, so a file name can
// be appended to it with no separator.
TEST(OsFiles, ApplicationPathIsTheExecutablesFolder) {
    const std::string dir = GetApplicationPath();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    const std::string exe = GetApplicationFileName();
    EXPECT_EQ(exe.substr(0, dir.size()), dir);
    EXPECT_TRUE(FileExists(exe));
    EXPECT_EQ(GetTempDirectory().back(), '/');
}

TEST(OsFiles, FoldersAndFiles) {
    cbtest::TempDir dir;
    const std::string deep = dir.file("a/b/c");
    EXPECT_FALSE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(ForceDirectories(deep));  // already there
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));  // a folder is not a file

    const std::string f = dir.file("a/x.txt");
    cbtest::writeFile(f, "x");
    // A path below an existing file cannot become a folder, so ForceDirectories reports false
    // instead of throwing.
    EXPECT_FALSE(ForceDirectories(f + "/sub"));  // under a file
    EXPECT_TRUE(RenameFile(f, dir.file("a/y.txt")));
    EXPECT_FALSE(FileExists(f));
    EXPECT_TRUE(DeleteFile(dir.file("a/y.txt")));
    EXPECT_FALSE(DeleteFile(dir.file("a/y.txt")));
    EXPECT_FALSE(DeleteFile(deep));  // not for folders
    EXPECT_TRUE(RemoveDirectoryTree(dir.file("a")));
    EXPECT_FALSE(DirectoryExists(dir.file("a")));

    // Two temp files made with the same prefix, suffix and folder get distinct names that keep the
    // suffix at the end; a folder that does not exist raises EInOutError instead.
    const std::string t1 = CreateTempFile("cbt-", ".xls", dir.path().string());
    const std::string t2 = CreateTempFile("cbt-", ".xls", dir.path().string());
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(FileExists(t1));
    EXPECT_EQ(t1.substr(t1.size() - 4), ".xls");
    EXPECT_THROW(CreateTempFile("x", "", dir.file("missing")), cb::rtl::EInOutError);
    const std::string td = CreateTempDirectory("cbt-");
    EXPECT_TRUE(DirectoryExists(td));
    EXPECT_TRUE(RemoveDirectoryTree(td));
}

TEST(OsFiles, LockedFilesAreSeen) {
    cbtest::TempDir dir;
    const std::string f = dir.file("report.xls");
    EXPECT_FALSE(IsFileLocked(f));  // missing
    cbtest::writeFile(f, "data");
    EXPECT_FALSE(IsFileLocked(f));
    {
        // An exclusive flock held through another descriptor counts as locked, and closing that
        // descriptor releases it.
        int fd = ::open(f.c_str(), O_RDWR);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_TRUE(IsFileLocked(f));
        ::close(fd);
    }
    EXPECT_FALSE(IsFileLocked(f));
    {
        int fd = ::open(f.c_str(), O_RDWR);
        // The zeroed struct leaves start and length at 0, so this open-file-description write lock
        // covers the whole file and is detected too.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        EXPECT_TRUE(IsFileLocked(f));
        ::close(fd);
    }
    EXPECT_FALSE(IsFileLocked(f));
    EXPECT_FALSE(IsFileLocked(f));  // the check itself leaves no lock behind
}

TEST(OsShell, ProcessesStartWithoutAShell) {
    cbtest::TempDir dir;
    const std::string out = dir.file("out.txt");
    const std::string tricky = "a b; echo injected > " + dir.file("bad");
    // The arguments go as a list, so sh sees the tricky text only as $1: its semicolon runs no
    // second command and the bad file is never made.
    ASSERT_TRUE(StartProcess("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out}));
    std::string got;
    // The child runs on its own, so the output is polled every 25 ms for at most 200 rounds, about
    // five seconds, until it holds the whole text.
    for (int i = 0; i < 200 && got.size() < tricky.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (FileExists(out)) got = cbtest::readFile(out);
    }
    EXPECT_EQ(got, tricky);
    EXPECT_FALSE(FileExists(dir.file("bad")));
    EXPECT_FALSE(StartProcess(dir.file("no-such-program"), {}));
    EXPECT_FALSE(StartProcess("", {}));
    // Nothing to hand on: no viewer is started.
    EXPECT_FALSE(ShellOpen(""));
    EXPECT_FALSE(ShellOpen(dir.file("missing.html")));
    EXPECT_FALSE(ShellOpen("file://" + dir.file("missing.html")));
}
