// The error log with two writers on one file (two windows of the program,
// or a worker thread beside the interface) and lines at the ends of their
// size.
#include "app/core/base/LogFile.h"
#include "platform/rtl/FileLock.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

using cb::app::TLogFile;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace

// Long lines from two writers at once stay whole: each goes in one append.
TEST(LogFileWriters, LinesOfTwoWritersNeverMix) {
    cbtest::TempDir dir;
    const std::string path = dir.file("cube_browser.log");
    constexpr int kLines = 60;
    const std::size_t kSize = 20000;
    std::vector<std::thread> writers;
    for (char c : {'A', 'B'})
        writers.emplace_back([&path, c, kSize] {
            TLogFile log(path);
            for (int i = 0; i < kLines; ++i) log.WriteLine(std::string(kSize, c));
        });
    for (auto& w : writers) w.join();
    const std::vector<std::string> lines = Lines(cbtest::readFile(path));
    ASSERT_EQ(lines.size(), std::size_t(2 * kLines));
    for (const std::string& line : lines) {
        ASSERT_EQ(line.size(), kSize);
        EXPECT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "a line holds another's text";
    }
}

// When one program's log turns the file into "<path>.old", the other's next
// line goes to the new log of that name, not on into the old one (which
// would grow past its bound, and be thrown away by the next turn).
TEST(LogFileWriters, AWriterFollowsTheLogTheOtherRenewed) {
    cbtest::TempDir dir;
    const std::string path = dir.file("cube_browser.log");
    TLogFile first(path), second(path);
    ASSERT_TRUE(second.WriteLine("second before"));
    const std::string line(TLogFile::kMaxLineSize, 'x');
    for (long written = 0; written < TLogFile::kMaxSize; written += long(line.size()) + 2)
        ASSERT_TRUE(first.WriteLine(line));
    ASSERT_TRUE(first.WriteLine("first after"));
    ASSERT_TRUE(second.WriteLine("second after"));
    EXPECT_EQ(cbtest::readFile(path), "first after\r\nsecond after\r\n");
    EXPECT_EQ(cbtest::readFile(path + ".old").rfind("second before\r\n", 0), 0u);

    // A log deleted under the program is begun again.
    fs::remove(path);
    ASSERT_TRUE(second.WriteLine("after delete"));
    EXPECT_EQ(cbtest::readFile(path), "after delete\r\n");
}

// Two programs that find the log full at once turn it once: the one that
// comes second, while the first renames under the log's lock, follows the
// new log rather than renaming it over the history the first kept.
TEST(LogFileWriters, TwoWritersFindingTheLogFullTurnItOnce) {
    cbtest::TempDir dir;
    const std::string path = dir.file("cube_browser.log");
    const std::string history = std::string(TLogFile::kMaxSize, 'h') + "\r\n";
    cbtest::writeFile(path, history);
    TLogFile second(path);
    std::future<bool> written;
    {
        // The first program, half way through its turn.
        const cb::rtl::TFileLock lock(path);
        ASSERT_TRUE(lock.Locked());
        written = std::async(std::launch::async, [&second] { return second.WriteLine("second"); });
        // The second waits for the lock (or, slower, comes after the turn).
        (void)written.wait_for(std::chrono::milliseconds(300));
        fs::rename(path, path + ".old");
        cbtest::writeFile(path, "first\r\n");
    }
    ASSERT_TRUE(written.get());
    EXPECT_EQ(cbtest::readFile(path), "first\r\nsecond\r\n");
    EXPECT_EQ(cbtest::readFile(path + ".old"), history);
}

// Lines at the ends of their size and content: each is written once, as
// it stands or cut at the bound and marked, followed by one line end.
TEST(LogFileWriters, LinesAtTheEndsOfTheirSize) {
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    const std::string bound(TLogFile::kMaxLineSize, 'b');
    const Case cases[] = {
        {"empty", "", "\r\n"},
        {"one character", "x", "x\r\n"},
        {"NUL bytes", std::string("a\0b", 3), std::string("a\0b\r\n", 5)},
        {"line ends inside", "a\r\nb\n", "a\r\nb\n\r\n"},
        {"not UTF-8", "\xFF\xFE", "\xFF\xFE\r\n"},
        {"at the bound", bound, bound + "\r\n"},
        {"one past the bound", bound + "c", bound + " ...\r\n"},
        {"a megabyte", std::string(1 << 20, 'b'), bound + " ...\r\n"},
        // A character that the bound would split is left out whole.
        {"four-byte character across the bound", std::string(TLogFile::kMaxLineSize - 2, 'b') + "\xF0\x9F\x98\x80z",
         std::string(TLogFile::kMaxLineSize - 2, 'b') + " ...\r\n"},
        {"two-byte character across the bound", std::string(TLogFile::kMaxLineSize - 1, 'b') + "\xC3\xA9",
         std::string(TLogFile::kMaxLineSize - 1, 'b') + " ...\r\n"},
        {"four-byte character ending at the bound", std::string(TLogFile::kMaxLineSize - 4, 'b') + "\xF0\x9F\x98\x80z",
         std::string(TLogFile::kMaxLineSize - 4, 'b') + "\xF0\x9F\x98\x80 ...\r\n"},
        {"bytes that are no character at the bound", std::string(TLogFile::kMaxLineSize - 1, 'b') + "\x80\x80",
         std::string(TLogFile::kMaxLineSize - 1, 'b') + "\x80 ...\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cbtest::TempDir dir;
        TLogFile log(dir.file("cube_browser.log"));
        ASSERT_TRUE(log.WriteLine(c.text));
        EXPECT_EQ(cbtest::readFile(dir.file("cube_browser.log")), c.written);
    }
}
