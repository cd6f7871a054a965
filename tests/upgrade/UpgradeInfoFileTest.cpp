// The upgrade information file read once, within its limits, from texts
// made here: keys and their first occurrence, the url chain, and hostile
// files (too large, too many files, a flood of "#").
#include "upgrade/UpgradeInfoFile.h"

#include <gtest/gtest.h>

using cb::upgrade::EUpgradeInfoFile;
using cb::upgrade::TUpgradeInfoFile;

namespace {

// "#date=...", "#url=f1", then url2 ... urlN.
std::string ListOf(std::size_t n) {
    // The loop starts at 2, so every list holds at least "#url=f1", even for n of 0 or 1. For n =
    // 3 the text is "#date=1/1/2030\n#url=f1\n#url2=f2\n#url3=f3\n".
    std::string t = "#date=1/1/2030\n#url=f1\n";
    for (std::size_t i = 2; i <= n; ++i) t += "#url" + std::to_string(i) + "=f" + std::to_string(i) + "\n";
    return t;
}

}  // namespace

// Each case reads its text once, then checks the file list and one key's value. The cases cover
// these behaviours: keys compare without regard to case, the first occurrence of a key wins, a
// value ends at the first byte below 32 (tab, CR), a message in braces may span lines, and an
// unclosed brace runs to the end of the text.
TEST(UpgradeInfoFile, KeysValuesAndTheUrlChain) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> files;
        std::string key, value;
    };
    const Case cases[] = {
        {"url and url2", "#url=a\n#url2=b\n", {"a", "b"}, "url2", "b"},
        {"url0 and url1: the next key read is url2", "#url0=a\n#url1=b\n", {"a"}, "url1", "b"},
        {"case of keys", "#URL=a\n#Url2=b\n#VERSION=1.2B\n", {"a", "b"}, "version", "1.2B"},
        {"the first occurrence counts", "#url=a\n#url=b\n", {"a"}, "url", "a"},
        {"an empty url is not a file", "#url=\n#url1=b\n", {"b"}, "url", ""},
        {"values end below 32", "#url=a\tb\n#method=2x\r\n", {"a"}, "method", "2x"},
        {"message spans lines", "#message={two\nlines} #date=1/1/2001", {}, "message", "two\nlines"},
        {"message without a brace", "#message=plain\n", {}, "message", ""},
        {"unclosed message", "#message={runs on", {}, "message", "runs on"},
        {"no keys", "x", {}, "date", ""},
        {"hashes without =", std::string(1000, '#') + "#url=a", {"a"}, "url", "a"},
        {"a key past the key length", "#" + std::string(100, 'k') + "=v\n#url=a\n", {"a"}, std::string(100, 'k'), ""},
        {"value at the end", "#url=a", {"a"}, "url", "a"},
        {"256 files", ListOf(256), {}, "url256", "f256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TUpgradeInfoFile info(c.text);
        // An empty expected list means the files are not checked, not that none are expected. The
        // "256 files" case relies on this and is checked below instead.
        if (!c.files.empty()) {
            EXPECT_EQ(info.Files(), c.files);
        }
        EXPECT_EQ(info.Value(c.key), c.value);
    }
    // ListOf(256) gives url and url2 through url256, so exactly 256 files, which is the most a
    // file may list.
    EXPECT_EQ(TUpgradeInfoFile(ListOf(256)).Files().size(), 256u);
}

// Hostile files are refused as a whole, in one pass (the test runner's
// timeout bounds these; a file of 64,000 urls once took minutes).
TEST(UpgradeInfoFile, HostileFilesAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // empty: read
    };
    // full is exactly kMaxSize bytes: kMaxSize - 6 bytes of 'x' plus the 6 bytes of "#url=a". One
    // more byte crosses the limit.
    const std::string full = std::string(TUpgradeInfoFile::kMaxSize - 6, 'x') + "#url=a";
    const Case cases[] = {
        {"64,000 urls (1.7 MB)", ListOf(64000), "too large"},
        {"one byte past 64 KB", full + "x", "too large"},
        {"exactly 64 KB", full, ""},
        {"257 files", ListOf(257), "more than 256 files"},
        {"64 KB of hashes", std::string(TUpgradeInfoFile::kMaxSize, '#'), ""},
        {"64 KB of short keys",
         [] {
             // Appends the 4-byte "#a=\n" while it still fits, so the text never exceeds kMaxSize.
             std::string t;
             while (t.size() + 4 <= TUpgradeInfoFile::kMaxSize) t += "#a=\n";
             return t;
         }(),
         ""},
        {"64 KB of long keys without =",
         [] {
             // Appends 64-byte chunks, each a "#" and 63 'k' with no "=", while they fit within
             // kMaxSize.
             std::string t;
             while (t.size() + 64 <= TUpgradeInfoFile::kMaxSize) t += "#" + std::string(63, 'k');
             return t;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty message means the text must be read without any exception.
        if (*c.message == '\0') {
            EXPECT_NO_THROW(TUpgradeInfoFile{c.text});
            continue;
        }
        // A case with a message must throw EUpgradeInfoFile whose what() contains that message.
        // Constructing without a throw is recorded as the failure "read".
        try {
            TUpgradeInfoFile info(c.text);
            ADD_FAILURE() << "read";
        } catch (const EUpgradeInfoFile& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
