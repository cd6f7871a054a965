// The text and file helpers at the ends of what they take: empty and huge
// texts, bytes that are not UTF-8, patterns longer than the text, names
// that are folders, FIFOs or too long for the file system.
#include "app/core/base/Helpers.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sys/stat.h>

using namespace cb::app;

// Reversing keeps every byte, whatever the text holds: a UTF-8 character
// stays whole, a stray byte stands alone, and a valid text reversed twice
// is itself.
TEST(HelpersDoors, ReverseTextKeepsEveryByte) {
    std::mt19937 rng(11);
    for (int length : {0, 1, 2, 3, 4, 5, 7, 300, 1 << 16}) {
        std::string bytes(std::size_t(length), '\0');
        for (char& c : bytes) c = char(rng());
        const std::string reversed = ReverseText(bytes);
        ASSERT_EQ(reversed.size(), bytes.size()) << length;
        std::string a = bytes, b = reversed;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << length;
    }
    for (const std::string& text :
         {std::string("\xF0\x9F\x98\x80x\xC3\xA9"), std::string(1 << 20, 'z'), std::string("a\0b", 3)})
        EXPECT_EQ(ReverseText(ReverseText(text)), text);
    EXPECT_EQ(ReverseText("\x80\x80\x80\x80\x80"), "\x80\x80\x80\x80\x80");
}

TEST(HelpersDoors, TextHelpersAtTheirEnds) {
    struct PosCase {
        std::string pattern, text;
        int pos;
    };
    const PosCase positions[] = {
        {".", "", 0},
        {"", "", 0},
        {"abcd", "abc", 0},
        {"abc", "abc", 1},
        {".", ".", 1},
        {std::string(1, '\0'), std::string("a\0b\0", 4), 4},
        {"x", std::string(1 << 20, 'x'), 1 << 20},
    };
    for (const PosCase& c : positions) EXPECT_EQ(LastPosOf(c.pattern, c.text), c.pos) << c.pattern;

    struct BlankCase {
        std::string text;
        bool blank;
    };
    const BlankCase blanks[] = {
        {std::string(1, '\0'), true},
        {"\x01\x1F \t\r\n", true},
        {std::string(1 << 20, ' '), true},
        {std::string(1 << 20, ' ') + "x", false},
        {"\xC2\xA0", false},  // a no-break space is a character, not a blank
    };
    for (const BlankCase& c : blanks) EXPECT_EQ(IsBlankString(c.text), c.blank) << c.text.size();

    EXPECT_EQ(EnsureTrailingBackslash("/"), "/");
    EXPECT_EQ(EnsureTrailingBackslash("a\\"), "a\\/");
    EXPECT_EQ(EnsureTrailingBackslash(std::string(5000, 'd')), std::string(5000, 'd') + "/");

    EXPECT_EQ(ReplaceFileExtension("", "cub"), ".cub");
    EXPECT_EQ(ReplaceFileExtension("/dir.d/", "cub"), "/dir.d/.cub");
    EXPECT_EQ(ReplaceFileExtension(".hidden", "cub"), ".cub");
    EXPECT_EQ(ReplaceFileExtension("a.", "cub"), "a.cub");

    for (const std::string& text : {std::string(), std::string("@"), std::string("a@"), std::string("@@@@@@@"),
                                    std::string(1 << 16, 'a'), std::string("a@") + std::string(1 << 16, 'b')})
        EXPECT_FALSE(IsValidEmailAddress(text)) << text.size();
    EXPECT_TRUE(IsValidEmailAddress(std::string(1 << 16, 'a') + "@bc.de"));
}

// A lock test on what is no plain file answers at once: a FIFO is no
// locked document, and it does not hang the test.
TEST(HelpersDoors, IsFileLockedOnWhatIsNoPlainFile) {
    cbtest::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(IsFileLocked(""));
    EXPECT_FALSE(IsFileLocked(fifo));
    EXPECT_FALSE(ShellOpen(""));
    EXPECT_FALSE(ShellOpen(dir.file(std::string(300, 'n'))));
}
