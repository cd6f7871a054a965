// Characters of UTF-8 text and their case folding.
#include "platform/rtl/CaseFold.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace cb::rtl;

// Each case gives the text's character count and the byte offset of its first invalid sequence
// (npos when valid); each stray byte counts as one character, so "\xC0\xAF" gives 2 characters,
// invalid at 0.
TEST(RtlCaseFold, CharactersOfUtf8Text) {
    const struct {
        const char* text;
        size_t chars;
        size_t invalidAt;
    } cases[] = {
        {"", 0, std::string::npos},
        {"abc", 3, std::string::npos},
        {"Zürich", 6, std::string::npos},
        {"日本", 2, std::string::npos},
        {"a\xC3", 2, 1},         // a cut sequence: one byte, one character
        {"\xC0\xAF", 2, 0},      // overlong "/"
        {"\xED\xA0\x80", 3, 0},  // a surrogate
        {"x\xF0\x9F\x98\x80y", 3, std::string::npos},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8CharCount(c.text), c.chars) << c.text;
        EXPECT_EQ(InvalidUtf8At(c.text), c.invalidAt) << c.text;
    }
    std::string out;
    // The four code points take 1, 2, 3 and 4 bytes, so ü starts at offset 1 and the emoji at 1 +
    // 2 + 3 = 6; DecodeUtf8 returns the length of the sequence it read.
    for (char32_t cp : {char32_t(0x41), char32_t(0xFC), char32_t(0x65E5), char32_t(0x1F600)}) AppendUtf8(cp, out);
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(out, 1, cp), 2u);
    EXPECT_EQ(cp, 0xFCu);
    EXPECT_EQ(DecodeUtf8(out, 6, cp), 4u);
    EXPECT_EQ(cp, 0x1F600u);
}

TEST(RtlCaseFold, OneLetterFoldsToOneLetter) {
    // Folding is one letter to one letter: ß and İ stay as they are, final sigma folds like any
    // sigma, and a cut byte passes through unchanged.
    EXPECT_EQ(FoldCase("ZÜRICH"), FoldCase("Zürich"));
    EXPECT_EQ(FoldCase("ΣΊΣΥΦΟΣ"), "σίσυφοσ");
    EXPECT_EQ(FoldCase("Straße"), "straße");
    EXPECT_EQ(FoldCase("İ"), "İ");
    EXPECT_EQ(FoldCase("A\xC3"), "a\xC3");
}

// The table in the source is what the generator makes of Unicode's data.
TEST(RtlCaseFold, FoldTableIsTheGeneratorsOutput) {
    std::string generated;
    // Stderr is merged into the output so that a failing script's own message appears in the
    // assertion.
    ASSERT_EQ(cbtest::runCommand(std::string(CB_SOURCE_DIR) + "/scripts/gen-case-fold 2>&1", &generated), 0)
        << "CaseFolding.txt comes with the unicode-data package: " << generated;
    EXPECT_EQ(generated, cbtest::readFile(std::string(CB_SOURCE_DIR) + "/platform/rtl/CaseFoldTable.inc"));
}

}  // namespace
