// The upgrade program's journal read at the ends of what each of its fields
// takes: the version line, the way, the counts and sizes, the digests, the
// names (escaped, at the file system's length, reserved), the number of
// files, the end line; each empty, cut short, or given twice; version 1's
// inode numbers and old-file marks alike. A journal the reader takes is
// written back to the same journal; one it refuses gives an error that
// names the journal and quotes no control character. And the journal's
// file itself: empty, too large, no regular file, or half written.
#include "tests/common/TestSupport.h"
#include "tests/upgrade/UpgradeProgramSupport.h"
#include "tools/upgrader/UpgradeFiles.h"
#include "tools/upgrader/UpgradeJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace cb::upgrader;

namespace {

// This path is never opened. It is only passed to the parsers so that every refusal can be checked
// to name it.
const std::string kPath = "/some/folder/cubebrowser-upgrade.journal";
// kDigest is 64 lowercase hex digits, the only digest form the cases accept. kFile is the identity
// "file:12:<digest>", a kind, a size and a digest.
const std::string kDigest(64, 'a');
const std::string kFile = "file:12:" + kDigest;
const std::string kHeader2 = "cubebrowser-upgrade-journal 2\n", kHeader1 = "cubebrowser-upgrade-journal 1\n";

// A version 2 journal going forward with these file lines.
std::string Journal2(const std::string& lines) {
    // Builds a version 2 header, then "forward", the given lines and "end", each ending in "\n".
    return kHeader2 + "forward\n" + lines + "end\n";
}
std::string Line2(const std::string& download, const std::string& old, const std::string& name) {
    // Builds a file line of four blank-separated fields: "file", the download identity, the old
    // identity and the (escaped) name.
    return "file " + download + " " + old + " " + name + "\n";
}
std::string Journal1(const std::string& lines) {
    return kHeader1 + "forward\n" + lines + "end\n";
}

// Reads a journal as the upgrade program does; the error, or "".
std::string Read(const std::string& text) {
    // IsFirstJournal picks the parser, so version 1 texts go to ParseFirstJournal and all others
    // to ParseJournal. Every accepted journal must list at least one file.
    try {
        if (IsFirstJournal(text)) {
            const FirstJournal first = ParseFirstJournal(text, kPath);
            EXPECT_FALSE(first.files.empty());
        } else {
            const Journal journal = ParseJournal(text, kPath);
            EXPECT_FALSE(journal.files.empty());
            // Written back, it reads the same.
            const Journal again = ParseJournal(JournalText(journal), kPath);
            EXPECT_EQ(again.back, journal.back);
            EXPECT_EQ(again.files.size(), journal.files.size());
            // The loop is bounded by the smaller size so that a count mismatch, already reported
            // above, cannot index past either vector.
            for (size_t i = 0; i < std::min(again.files.size(), journal.files.size()); ++i) {
                EXPECT_EQ(again.files[i].name, journal.files[i].name);
                EXPECT_EQ(again.files[i].download, journal.files[i].download);
                EXPECT_EQ(again.files[i].old, journal.files[i].old);
            }
        }
        return {};
    } catch (const EUpgradeError& e) {
        // A refusal returns the EUpgradeError's what(), and acceptance returns "". Any other
        // exception propagates and fails the test.
        return e.what();
    }
}

// Concatenates line(i) for i from 0 to count - 1. For count 2 with std::to_string names, the file
// names are "0" and "1".
std::string Many(size_t count, const std::function<std::string(size_t)>& line) {
    std::string lines;
    for (size_t i = 0; i < count; ++i) lines += line(i);
    return lines;
}

}  // namespace

// Each case is read through Read. An accepted case must give no error. A refused case's error must
// contain the given part, and also the common checks in the loop below.
TEST(UpgradeJournalDoors, EveryFieldAtTheEndsOfWhatItTakes) {
    struct Case {
        std::string name;
        std::string text;
        std::string refused;  // a part of the error, "" when read
    };
    // Both are fragments of error texts: malformed is for a line that does not parse, and notPlain
    // is for a name that is not allowed as a plain file name.
    const std::string malformed = "a malformed line", notPlain = "no plain name in the folder";
    // maxSize is 2^64 - 1, the largest 64-bit unsigned value, and pastSize is one more. Sizes and
    // version 1 inode numbers accept the first and refuse the second.
    const std::string maxSize = "18446744073709551615", pastSize = "18446744073709551616";
    // 255 bytes is accepted and 256 refused, so 255 is the longest name a file line may carry.
    const std::string name255(255, 'n'), name256(256, 'n');
    // The version line must be exactly "cubebrowser-upgrade-journal 2\n" or the version 1 line. A
    // trailing blank, a leading zero, CR LF or a byte order mark is refused, and names are
    // unescaped before the duplicate check, so "%41" clashes with "A".
    const std::vector<Case> cases = {
        // The version line.
        {"a whole journal", Journal2(Line2(kFile, "none", "a")), ""},
        {"empty", "", "it is not a journal of this upgrade program"},
        {"the version line alone", "cubebrowser-upgrade-journal 2", "no direction"},
        {"no version", "cubebrowser-upgrade-journal\nforward\nend\n", "not a journal of this upgrade program"},
        {"version 0", "cubebrowser-upgrade-journal 0\nforward\nend\n", "written by another version"},
        {"version 3", "cubebrowser-upgrade-journal 3\nforward\n" + Line2(kFile, "none", "a") + "end\n",
         "written by another version"},
        {"version -1", "cubebrowser-upgrade-journal -1\nforward\nend\n", "written by another version"},
        {"version past 64 bits", "cubebrowser-upgrade-journal 18446744073709551618\nforward\nend\n",
         "written by another version"},
        {"version 02", "cubebrowser-upgrade-journal 02\nforward\nend\n", "written by another version"},
        {"a blank after the version", "cubebrowser-upgrade-journal 2 \nforward\nend\n", "written by another version"},
        {"a byte order mark", "\xEF\xBB\xBF" + Journal2(Line2(kFile, "none", "a")), "not a journal"},
        {"lines ended by CR LF", "cubebrowser-upgrade-journal 2\r\nforward\r\n" + Line2(kFile, "none", "a") + "end\r\n",
         "written by another version"},
        {"the version line twice", kHeader2 + Journal2(Line2(kFile, "none", "a")), "no direction"},
        // The way.
        {"no way", kHeader2 + Line2(kFile, "none", "a") + "end\n", "no direction"},
        {"going back", kHeader2 + "back\n" + Line2(kFile, "none", "a") + "end\n", ""},
        {"another way", kHeader2 + "sideways\n" + Line2(kFile, "none", "a") + "end\n", "no direction"},
        {"the way twice", kHeader2 + "forward\nback\n" + Line2(kFile, "none", "a") + "end\n", malformed},
        // Sizes and digests.
        {"size 0", Journal2(Line2("file:0:" + kDigest, "none", "a")), ""},
        {"the largest size", Journal2(Line2("file:" + maxSize + ":" + kDigest, "file:" + maxSize + ":" + kDigest, "a")),
         ""},
        {"a size past 64 bits", Journal2(Line2("file:" + pastSize + ":" + kDigest, "none", "a")), malformed},
        {"size -1", Journal2(Line2("file:-1:" + kDigest, "none", "a")), malformed},
        {"size +1", Journal2(Line2("file:+1:" + kDigest, "none", "a")), malformed},
        {"no size", Journal2(Line2("file::" + kDigest, "none", "a")), malformed},
        {"a size in hex", Journal2(Line2("file:0x10:" + kDigest, "none", "a")), malformed},
        {"a size of a thousand digits", Journal2(Line2("file:" + std::string(1000, '9') + ":" + kDigest, "none", "a")),
         malformed},
        {"a digest of 63 digits", Journal2(Line2("file:1:" + kDigest.substr(1), "none", "a")), malformed},
        {"a digest of 65 digits", Journal2(Line2("file:1:" + kDigest + "a", "none", "a")), malformed},
        {"a digest in capitals", Journal2(Line2("file:1:" + std::string(64, 'A'), "none", "a")), malformed},
        {"a digest that is no hex", Journal2(Line2("file:1:" + std::string(63, 'a') + "g", "none", "a")), malformed},
        {"no digest", Journal2(Line2("file:1:", "none", "a")), malformed},
        {"a kind alone", Journal2(Line2("file", "none", "a")), malformed},
        // What each identity may be.
        {"a download that is a link", Journal2(Line2("link:3:" + kDigest, "none", "a")), malformed},
        {"a download gone", Journal2(Line2("gone", "none", "a")), malformed},
        {"a download not known (version 1's)", Journal2(Line2("none", "file:1:" + kDigest, "a")), ""},
        {"an old link", Journal2(Line2(kFile, "link:8:" + kDigest, "a")), ""},
        {"an old file gone", Journal2(Line2(kFile, "gone", "a")), ""},
        {"an identity of another kind", Journal2(Line2(kFile, "other", "a")), malformed},
        {"fields short", Journal2("file " + kFile + " none\n"), malformed},
        {"a field more", Journal2("file " + kFile + " none a b\n"), malformed},
        {"a line that is no file", Journal2("fiel " + kFile + " none a\n"), malformed},
        {"an empty line", Journal2("\n" + Line2(kFile, "none", "a")), malformed},
        {"control characters quoted", Journal2("file \x1b[31m\x07 none a\n"), "%1B[31m%07"},
        // Names.
        {"a name of 255 bytes", Journal2(Line2(kFile, "none", name255)), ""},
        {"a name of 256 bytes", Journal2(Line2(kFile, "none", name256)), notPlain},
        {"a name escaped", Journal2(Line2(kFile, "none", "my%20file%25%09")), ""},
        {"a name escaped in small letters", Journal2(Line2(kFile, "none", "a%2fb")), notPlain},
        {"a name with a slash", Journal2(Line2(kFile, "none", "a/b")), notPlain},
        {"a name with a NUL", Journal2(Line2(kFile, "none", "a%00b")), notPlain},
        {"an escape cut short", Journal2(Line2(kFile, "none", "a%4")), notPlain},
        {"a lone percent", Journal2(Line2(kFile, "none", "a%")), notPlain},
        {"an escape that is no hex", Journal2(Line2(kFile, "none", "a%G1")), notPlain},
        {"an escape with a sign", Journal2(Line2(kFile, "none", "a%+1")), notPlain},
        {"the name .", Journal2(Line2(kFile, "none", ".")), notPlain},
        {"the name ..", Journal2(Line2(kFile, "none", "..")), notPlain},
        {"a download's name", Journal2(Line2(kFile, "none", "a.uTMP")), notPlain},
        {"a kept file's name", Journal2(Line2(kFile, "none", "a.uOLD")), notPlain},
        {"the journal's name", Journal2(Line2(kFile, "none", "cubebrowser-upgrade.journal")), notPlain},
        {"the half written journal's name", Journal2(Line2(kFile, "none", "cubebrowser-upgrade.journal.new")),
         notPlain},
        {"a name twice", Journal2(Line2(kFile, "none", "a") + Line2(kFile, "none", "a")), "a is listed twice"},
        {"a name twice, once escaped", Journal2(Line2(kFile, "none", "A") + Line2(kFile, "none", "%41")),
         "A is listed twice"},
        {"a name of control characters twice",
         Journal2(Line2(kFile, "none", "%1B%5B2J") + Line2(kFile, "none", "%1B%5B2J")), "%1B[2J is listed twice"},
        // The number of files and the end.
        {"no files", Journal2(""), "no files"},
        {"16384 files", Journal2(Many(16384, [](size_t i) { return Line2(kFile, "none", std::to_string(i)); })), ""},
        {"16385 files", Journal2(Many(16385, [](size_t i) { return Line2(kFile, "none", std::to_string(i)); })),
         "more than 16384 files"},
        {"no end", kHeader2 + "forward\n" + Line2(kFile, "none", "a"), "it does not end where it should"},
        {"the end twice", Journal2(Line2(kFile, "none", "a")) + "end\n", "it does not end where it should"},
        {"a line after the end", Journal2(Line2(kFile, "none", "a")) + Line2(kFile, "none", "b"),
         "it does not end where it should"},
        {"a blank after end", kHeader2 + "forward\n" + Line2(kFile, "none", "a") + "end \n", malformed},
        {"larger than a journal may be", Journal2(Line2(kFile, "none", "a")) + std::string(kMaxJournalBytes, '\n'),
         "it is larger than 16777216 bytes"},
        // Version 1.
        {"version 1", Journal1("file 12 1 a\nfile 0 0 b\n"), ""},
        {"version 1, the largest inode", Journal1("file " + maxSize + " 1 a\n"), ""},
        {"version 1, an inode past 64 bits", Journal1("file " + pastSize + " 1 a\n"), malformed},
        {"version 1, inode -1", Journal1("file -1 1 a\n"), malformed},
        {"version 1, inode +1", Journal1("file +1 1 a\n"), malformed},
        {"version 1, an inode with a letter", Journal1("file 1a 1 a\n"), malformed},
        {"version 1, an old mark 2", Journal1("file 1 2 a\n"), malformed},
        {"version 1, an old mark 01", Journal1("file 1 01 a\n"), malformed},
        {"version 1, a field more", Journal1("file 1 1 a b\n"), malformed},
        {"version 1, a name twice", Journal1("file 1 1 a\nfile 2 1 a\n"), "a is listed twice"},
        {"version 1, a reserved name", Journal1("file 1 1 a.uOLD\n"), notPlain},
        {"version 1, no files", Journal1(""), "no files"},
        {"version 1, 16385 files",
         Journal1(Many(16385, [](size_t i) { return "file " + std::to_string(i) + " 0 " + std::to_string(i) + "\n"; })),
         "more than 16384 files"},
        {"version 1, no end", kHeader1 + "back\nfile 1 1 a\n", "it does not end where it should"},
    };
    // SCOPED_TRACE labels any failure in this iteration with the case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = Read(c.text);
        if (c.refused.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        // Beyond the case's own part, every refusal must start with the fixed sentence naming
        // kPath at position 0 and must say the files beside it were left alone.
        EXPECT_NE(error.find(c.refused), std::string::npos) << error;
        EXPECT_EQ(error.find("The journal " + kPath + " of an upgrade that was stopped cannot be read ("), 0u) << error;
        EXPECT_NE(error.find("the files beside it were left as they are"), std::string::npos) << error;
        // No byte below 0x20 and no DEL may appear in the error, so control characters from the
        // journal must come out escaped. For example, ESC appears as "%1B", as the "control
        // characters quoted" case expects.
        for (const char ch : error) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << error;
    }
}

// A journal cut short anywhere is refused; only the whole journal (its last
// line's end may be missing) is read.
TEST(UpgradeJournalDoors, AJournalCutShortIsRefusedWhereverItIsCut) {
    // One version 2 journal with escaped names and a "gone" old file, and one version 1 journal.
    // Both must be accepted whole, so that any refusal of a prefix comes from the cut alone.
    const std::string texts[] = {
        Journal2(Line2(kFile, "file:7:" + std::string(64, 'b'), "my%20file") + Line2(kFile, "gone", "b")),
        Journal1("file 12 1 a\nfile 13 0 b%25\n"),
    };
    for (const std::string& text : texts) {
        // Every prefix from length 0 to size - 1 is read, and only size - 1 (the whole text
        // without its final "\n") may be accepted. For a text ending "end\n", "...end" is read but
        // "...en" is refused.
        for (size_t length = 0; length < text.size(); ++length) {
            SCOPED_TRACE(text.substr(0, length));
            EXPECT_EQ(Read(text.substr(0, length)).empty(), length + 1 == text.size());
        }
        EXPECT_EQ(Read(text), "");
    }
}

// The journal's file: what stands at its name is read only when it is a
// regular file of at most the journal's size; anything else stops the run
// with its name, changing nothing. A half written journal (its ".new",
// written before any change) is removed and nothing else is done.
TEST(UpgradeJournalDoors, TheJournalsFileItself) {
    // make creates whatever stands at the journal's name. error is the text expected right after
    // the journal's path in the message, with "" meaning no error is expected.
    struct Case {
        const char* name;
        std::function<void(const fs::path& journal)> make;
        std::string error;  // after the journal's path, "" for none
    };
    // Only the half written case succeeds. Each other case puts something at the journal's name
    // that must stop the run: an empty file, one byte over kMaxJournalBytes, a symbolic link, a
    // folder or a FIFO.
    const Case cases[] = {
        {"empty", [](const fs::path& j) { cbtest::writeFile(j.string(), ""); }, ": it is empty"},
        {"one byte past the largest journal",
         [](const fs::path& j) { cbtest::writeFile(j.string(), std::string(kMaxJournalBytes + 1, 'x')); },
         ": it is too large"},
        {"a symbolic link", [](const fs::path& j) { fs::create_symlink("elsewhere", j); }, ": it is a symbolic link"},
        {"a folder", [](const fs::path& j) { fs::create_directory(j); }, ": it is a folder"},
        {"a FIFO", [](const fs::path& j) { ASSERT_EQ(::mkfifo(j.c_str(), 0644), 0); }, ": it is a FIFO"},
        {"half written", [](const fs::path& j) { cbtest::writeFile(j.string() + ".new", "cubebrowser-upgrade-jou"); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary folder, so what one case creates at the journal's name
        // cannot affect the next.
        cbtest::TempDir dir;
        // An old file and its ".uTMP" download lie beside the journal. These are the files that
        // must stay untouched whatever stands at the journal's name.
        cbtest::writeFile((dir.path() / "a.dat").string(), "old a.dat\n");
        cbtest::writeFile((dir.path() / "a.dat.uTMP").string(), "new a.dat\n");
        const fs::path journal = dir.path() / upgradetest::kJournal;
        c.make(journal);
        // The folder's state is taken after make, so it includes whatever the case created. It is
        // the state the run must leave unchanged.
        upgradetest::TState before = upgradetest::StateOf(dir.path());
        try {
            const FinishResult r = FinishInterrupted(dir.path().string(), "cubebrowser");
            // Reaching this line means FinishInterrupted returned, which only the half written
            // case may do. It must report no journal found, and only its ".new" file may be gone,
            // so that name is dropped from the expected state.
            EXPECT_EQ(c.error, "") << "read";
            EXPECT_FALSE(r.found);
            before.erase(upgradetest::kJournal + ".new");
        } catch (const EUpgradeError& e) {
            // A refusal must name the journal's full path followed by the case's reason, such as
            // ": it is a FIFO".
            EXPECT_NE(std::string(e.what()).find("Cannot read the journal " + journal.string() + c.error),
                      std::string::npos)
                << e.what();
        }
        // Whether refused or finished, the folder must match the snapshot. In particular a.dat and
        // a.dat.uTMP keep their contents in every case.
        EXPECT_EQ(upgradetest::StateOf(dir.path()), before);
    }
}
