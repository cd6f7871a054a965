#include "app/core/base/LogFile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using cb::app::TLogFile;

TEST(LogFile, AppendsAcrossOpensWithCrLfAndFlushesEachLine) {
    cbtest::TempDir dir;
    const std::string path = dir.file("cube_browser.log");
    {
        TLogFile log(path);
        ASSERT_TRUE(log.IsOpen());
        EXPECT_TRUE(log.WriteLine("first"));
        // Visible on disk before the log is closed.
        EXPECT_EQ(cbtest::readFile(path), "first\r\n");
    }
    {
        TLogFile log(path);
        EXPECT_TRUE(log.WriteLine("two\nlines"));
        EXPECT_TRUE(log.WriteLine(""));
        EXPECT_EQ(cbtest::readFile(path), "first\r\ntwo\nlines\r\n\r\n");
    }
    // Reopening an open log does not truncate either.
    TLogFile log(path);
    EXPECT_TRUE(log.Open());
    EXPECT_TRUE(log.WriteLine("third"));
    EXPECT_EQ(cbtest::readFile(path), "first\r\ntwo\nlines\r\n\r\nthird\r\n");
}

TEST(LogFile, UnusablePathsGiveALogThatNeverWrites) {
    cbtest::TempDir dir;
    for (const std::string& path :
         {std::string(), std::string(" \t"), dir.path().string(), dir.file("missing/dir/x.log")}) {
        TLogFile log(path);
        EXPECT_FALSE(log.IsOpen()) << path;
        EXPECT_FALSE(log.Open()) << path;
        EXPECT_FALSE(log.WriteLine("lost")) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(LogFile, ClosedLogRefusesWrites) {
    cbtest::TempDir dir;
    TLogFile log(dir.file("a.log"));
    log.Close();
    EXPECT_FALSE(log.WriteLine("x"));
    EXPECT_EQ(cbtest::readFile(dir.file("a.log")), "");
}

// A FIFO (or a folder) in the log's place leaves the log closed at once
// instead of hanging the program; writes then return false.
TEST(LogFile, FifoOrFolderInItsPlaceLeavesItClosed) {
    cbtest::TempDir dir;
    const std::string fifo = dir.file("cube_browser.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir.path().string()}) {
        TLogFile log(path);
        EXPECT_FALSE(log.IsOpen()) << path;
        EXPECT_FALSE(log.WriteLine("lost")) << path;
    }
}

// Past its size the log becomes "<path>.old" (replacing the one before) and
// a new one starts, where an append-only log would grow until the disk is
// full; a line longer than the bound is cut and marked.
TEST(LogFile, RotatesPastItsSizeAndCutsLongLines) {
    cbtest::TempDir dir;
    const std::string path = dir.file("cube_browser.log");
    {
        std::FILE* f = std::fopen((path + ".old").c_str(), "wb");
        std::fputs("older\r\n", f);
        std::fclose(f);
    }
    TLogFile log(path);
    const std::string line(TLogFile::kMaxLineSize, 'x');
    long written = 0;
    while (written < TLogFile::kMaxSize) {
        ASSERT_TRUE(log.WriteLine(line));
        written += long(line.size()) + 2;
    }
    EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t(written));
    ASSERT_TRUE(log.WriteLine("after"));
    EXPECT_EQ(cbtest::readFile(path), "after\r\n");
    EXPECT_EQ(std::filesystem::file_size(path + ".old"), std::uintmax_t(written));

    ASSERT_TRUE(log.WriteLine(std::string(TLogFile::kMaxLineSize + 10, 'y')));
    const std::string text = cbtest::readFile(path);
    EXPECT_EQ(text.size(), 7 + TLogFile::kMaxLineSize + 4 + 2);
    EXPECT_EQ(text.substr(text.size() - 6), " ...\r\n");
}

// A full disk (here a file-size limit) cuts a line short: that write says
// false, and the line written once there is room again stands on a line of
// its own instead of running on from the piece of the cut one.
TEST(LogFile, ALineCutShortByAFullDiskDoesNotSwallowTheNext) {
    cbtest::TempDir dir;
    const std::string path = dir.file("cube_browser.log");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        TLogFile log(path);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit full{10, limit.rlim_max};
        bool ok = log.WriteLine("first") && ::setrlimit(RLIMIT_FSIZE, &full) == 0;
        ok = ok && !log.WriteLine("cut short");
        ok = ok && ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && log.WriteLine("after");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cbtest::readFile(path);
    const std::string text = cbtest::readFile(path);
    EXPECT_EQ(text.rfind("first\r\ncut", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nafter\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 7), "after\r\n") << text;
}
