/*
 * Exercises the INI file classes end to end through temporary files: reading with defaults, value
 * parsing, rewriting that keeps other lines intact, erasing, in-memory buffering, error handling
 * and escaped text. Each test builds its file with the shared writeFile helper or through the
 * class under test, then checks the exact bytes with readFile or reads values back. TIniFile tests
 * check the file after each write, while TMemIniFile tests change nothing on disk until
 * UpdateFile. Section and key names are matched without regard to case throughout, and the first
 * of two equal names wins.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/RtlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace cb::rtl;

TEST(RtlIniFile, MissingFileReadsAsEmptyAndWriteCreatesItWithCrLf) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("app.ini");
    {
        TIniFile ini(fn);
        // Reading alone must not create the file, as the exists check below confirms.
        EXPECT_EQ(ini.ReadString("Main", "Theme", "Default"), "Default");
        EXPECT_FALSE(ini.SectionExists("Main"));
        EXPECT_FALSE(std::filesystem::exists(fn));
        ini.WriteString("Main", "Theme", "Blue");
        ini.WriteInteger("Main", "Width", 640);
        ini.WriteBool("Options", "Grid", true);
    }
    // Sections are separated by one blank line and every line ends in CR LF, whatever the
    // platform's own line end.
    EXPECT_EQ(cbtest::readFile(fn), "[Main]\r\nTheme=Blue\r\nWidth=640\r\n\r\n[Options]\r\nGrid=1\r\n");
    TIniFile again(fn);
    // A fresh reader finds the values under any mix of case in section and key names.
    EXPECT_EQ(again.ReadString("MAIN", "theme", ""), "Blue");
    EXPECT_EQ(again.ReadInteger("main", "WIDTH", 0), 640);
    EXPECT_TRUE(again.ReadBool("options", "grid", false));
}

TEST(RtlIniFile, ValuesParseLikeTheToolkitAndFallBackToDefault) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("v.ini");
    // Spaces around a number, a dollar or 0x hex prefix, and malformed, empty and missing values
    // are all mixed in one section.
    cbtest::writeFile(fn, "[S]\nDec= -42 \nHex=$1F\nHex2=0x10\nColor=$80000005\nBig=99999999999\n"
                          "Junk=12abc\nEmpty=\nT=true\nF=False\nTwo=2\nZero=0\nFl=1.5E3\nBadFl=1,5\n");
    TIniFile ini(fn);
    struct Case {
        const char* key;
        int expected;
    } ints[] = {
        {"Dec", -42}, {"Hex", 31}, {"Hex2", 16}, {"Color", static_cast<int>(0x80000005u)},
        {"Big", 7},   {"Junk", 7}, {"Empty", 7}, {"Missing", 7},
    };
    // Hex gives 31 and Hex2 gives 16; Color wraps past the int range to a negative value; Big does
    // not fit 32 bits, so it falls back to the default 7, as Junk, Empty and Missing do.
    for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("S", c.key, 7), c.expected) << c.key;
    struct BoolCase {
        const char* key;
        bool def;
        bool expected;
    } bools[] = {
        {"T", false, true},   {"F", true, false},     {"Two", false, true},    {"Zero", true, false},
        {"Junk", true, true}, {"Junk", false, false}, {"Missing", true, true},
    };
    // Any nonzero number reads as true and "true" or "False" in any case is accepted; unparsable
    // Junk returns whichever default is given.
    for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("S", c.key, c.def), c.expected) << c.key;
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Fl", 0), 1500.0);
    // A comma as decimal point does not parse, so the default is returned.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "BadFl", -1), -1.0);
    // A key present with an empty value yields "" rather than the default.
    EXPECT_EQ(ini.ReadString("S", "Empty", "x"), "");
}

TEST(RtlIniFile, RewriteKeepsOrderCommentsAndLineEndsOfOthers) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("keep.ini");
    // \r\n, \n and a lone \r; a BOM; comments and blank lines.
    cbtest::writeFile(fn, "\xEF\xBB\xBF; top comment\r\n[Zeta]\r\nb=2\na=1\r; note\n\n[alpha]\r\nk = v \r\n");
    // The input mixes a BOM, comments, blank lines and CR LF, lone LF and lone CR line ends.
    TIniFile ini(fn);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Zeta", "alpha"}));
    EXPECT_EQ(ini.ReadSection("zeta"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(ini.ReadString("ALPHA", "K", ""), "v");
    ini.WriteString("zeta", "c", "3");   // after the comment, before the blank line
    ini.WriteString("Zeta", "B", "20");  // existing key keeps its place and spelling
    ini.WriteString("New", "x", "line1\nline2");
    // After rewriting, the BOM and comments stay, every line end becomes CR LF, and the newline
    // inside the new value is written as a space.
    EXPECT_EQ(cbtest::readFile(fn), "\xEF\xBB\xBF; top comment\r\n[Zeta]\r\nb=20\r\na=1\r\n; note\r\nc=3\r\n\r\n"
                                    "[alpha]\r\nk = v \r\n\r\n[New]\r\nx=line1 line2\r\n");
    EXPECT_EQ(ini.ReadSectionValues("Zeta"), (std::vector<std::string>{"b=20", "a=1", "c=3"}));
}

TEST(RtlIniFile, EraseDeleteAndDuplicates) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("e.ini");
    // The file holds a duplicate key and a second section [a] that differs from [A] only in case.
    cbtest::writeFile(fn, "[A]\r\nx=1\r\nx=2\r\ny=3\r\n[B]\r\nz=4\r\n[a]\r\nw=5\r\n");
    TIniFile ini(fn);
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");  // first one wins
    // The second [a] is not listed again, since names compare without case.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
    ini.DeleteKey("a", "X");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    EXPECT_TRUE(ini.ValueExists("A", "y"));
    ini.DeleteKey("Missing", "x");  // no effect, no error
    // Erasing by one spelling removes both [A] and [a].
    ini.EraseSection("a");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(cbtest::readFile(fn), "[B]\r\nz=4\r\n");
    ini.EraseSection("B");
    // Removing the last section leaves an empty file rather than deleting it.
    EXPECT_EQ(cbtest::readFile(fn), "");
    EXPECT_TRUE(ini.ReadSections().empty());
}

TEST(RtlIniFile, MemIniFileWritesOnlyOnUpdate) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("m.ini");
    {
        TMemIniFile ini(fn);
        ini.WriteFloat("S", "f", 0.1);
        ini.WriteBool("S", "b", false);
        // The writes above only changed memory, so the file does not exist yet.
        EXPECT_TRUE(ini.Modified());
        EXPECT_FALSE(std::filesystem::exists(fn));
        ini.UpdateFile();
        EXPECT_FALSE(ini.Modified());
        // Written after UpdateFile and never saved, since destruction does not write; the file
        // check below shows it is absent.
        ini.WriteString("S", "lost", "x");
    }
    EXPECT_EQ(cbtest::readFile(fn), "[S]\r\nf=0.1\r\nb=0\r\n");
    TMemIniFile back(fn);
    // Exact equality: 0.1 must survive the text round trip without rounding.
    EXPECT_EQ(back.ReadFloat("S", "f", 0), 0.1);
    EXPECT_FALSE(back.ReadBool("S", "b", true));
}

TEST(RtlIniFile, BadFilesAndFailedWrites) {
    cbtest::TempDir dir;
    const std::string big = dir.file("big.ini");
    // The file is one byte over 16 MiB, so opening it must fail with a message naming the size
    // problem and the path.
    cbtest::writeFile(big, std::string(16 * 1024 * 1024 + 1, 'x'));
    try {
        TIniFile ini(big);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message().find("too large"), std::string::npos);
        EXPECT_NE(e.Message().find(big), std::string::npos);
    }
    // A folder path is rejected on construction.
    EXPECT_THROW(TIniFile(dir.path().string()), EInOutError);  // a folder

    const std::string fn = dir.file("keep.ini");
    const std::string old = "[S]\r\nA=1\r\n";
    cbtest::writeFile(fn, old);
    TIniFile ini(fn);
    {
        // With the size limit at 64 bytes, the 200-byte value cannot be written.
        rtltest::FileSizeLimit limit(64);
        EXPECT_THROW(ini.WriteString("S", "B", std::string(200, 'y')), EInOutError);
    }
    // After the failed write the old contents are intact, and the folder holds only the two files
    // made here.
    EXPECT_EQ(cbtest::readFile(fn), old);
    EXPECT_EQ(rtltest::FolderEntries(dir.path()), (std::vector<std::string>{"big.ini", "keep.ini"}));

    // Construction succeeds; the missing folder only surfaces on the first write, with the file
    // name and the system error in the message.
    TIniFile nowhere(dir.file("no/such/folder/x.ini"));
    try {
        nowhere.WriteInteger("S", "k", 1);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message().find("x.ini"), std::string::npos);
        EXPECT_NE(e.Message().find("No such file"), std::string::npos);
    }
}

TEST(RtlIniFile, IndependentReaderSeesTheSameValues) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("check.ini");
    {
        TIniFile ini(fn);
        ini.WriteString("AppSettings", "CurrentTheme", "Ocean Blue");
        ini.WriteInteger("AppSettings", "LastCubeConnectionType", 2);
        ini.WriteBool("AppSettings", "StartMaxed", true);
        // A value containing '=' must come back whole, since only the first '=' splits key from
        // value.
        ini.WriteString("Connection1", "Location", "C:/cubes/a=b.cub");
        ini.WriteFloat("Connection1", "Scale", -0.125);
    }
    std::string out;
    // Python's configparser is the independent reader: interpolation is off so values are taken as
    // written, and optionxform=str keeps key case.
    const std::string script = "import configparser,sys\n"
                               "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                               "c.optionxform=str\n"
                               "c.read(sys.argv[1])\n"
                               "for s in c.sections():\n"
                               "  for k,v in c.items(s): print(s+'|'+k+'|'+v)\n";
    cbtest::writeFile(dir.file("read.py"), script);
    // ASSERT stops the test if the script fails, since its output would be meaningless.
    ASSERT_EQ(cbtest::runCommand("python3 " + dir.file("read.py") + " " + fn, &out), 0);
    EXPECT_EQ(out, "AppSettings|CurrentTheme|Ocean Blue\n"
                   "AppSettings|LastCubeConnectionType|2\n"
                   "AppSettings|StartMaxed|1\n"
                   "Connection1|Location|C:/cubes/a=b.cub\n"
                   "Connection1|Scale|-0.125\n");
}

// A text written with WriteText reads back with ReadText as it was, from
// the file read again: every byte alone and at either end of a word, the
// forms a line changes (blanks, line breaks, quotes, backslashes) and
// seeded random byte strings. Plain values read as ReadString reads them.
TEST(RtlIniFile, TextsReadBackAsWritten) {
    std::vector<std::string> texts = {"",
                                      " ",
                                      "\r\n",
                                      "\\",
                                      "\"\"",
                                      "''",
                                      "\"quoted\"",
                                      "'one'",
                                      "\"half",
                                      " \"x\" ",
                                      "\\n",
                                      "\\\"",
                                      "a=b;c",
                                      "[s]",
                                      ";x",
                                      "C:\\a\\",
                                      " C:\\a ",
                                      "\"q\nr\"",
                                      "'s\n'",
                                      "\t\t",
                                      "\xEF\xBB\xBF"
                                      "bom"};
    // Each of the 256 byte values is tried alone, at either end and inside a word, five texts per
    // byte.
    for (int b = 0; b < 256; ++b) {
        const std::string c(1, char(b));
        for (const std::string& t : {c, c + "word", "word" + c, "wo" + c + "rd", c + "word" + c}) texts.push_back(t);
    }
    // A fixed seed keeps the random texts the same on every run.
    std::mt19937 random(5);
    for (int k = 0; k < 300; ++k) {
        // Each random text is 0 to 11 characters long.
        std::string t(random() % 12, '\0');
        for (char& ch : t) ch = "ab \t\r\n\"'\\=;[]\x01\xC3\xA9"[random() % 17];
        texts.push_back(t);
    }
    cbtest::TempDir dir;
    const std::string fn = dir.file("texts.ini");
    {
        TMemIniFile ini(fn);
        for (size_t i = 0; i < texts.size(); ++i) ini.WriteText("Texts", "K" + std::to_string(i), texts[i]);
        ini.UpdateFile();
    }
    // A new object reads the saved file, so the test covers what was written to disk, not memory.
    const TMemIniFile again(fn);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(again.ReadText("Texts", "K" + std::to_string(i), "<missing>"), texts[i]) << i;
    EXPECT_EQ(again.ReadText("Texts", "Missing", "<missing>"), "<missing>");
    // A plain value is written and read as it stands; what older files hold
    // reads as it did.
    EXPECT_NE(cbtest::readFile(fn).find(
                  "K" + std::to_string(std::find(texts.begin(), texts.end(), "a=b;c") - texts.begin()) + "=a=b;c\r\n"),
              std::string::npos);
    // Hand-written older values: doubled quotes, a backslash path, an unclosed quote, single
    // quotes and surrounding spaces.
    cbtest::writeFile(fn, "[Old]\nQuoted=\"\"quoted\"\"\nPath=C:\\new\nHalf=\"half\nBare='bare'\nSpaced=  a b  \n");
    const TMemIniFile old(fn);
    const std::pair<const char*, const char*> kept[] = {
        {"Quoted", "\"quoted\""}, {"Path", "C:\\new"}, {"Half", "\"half"}, {"Bare", "bare"}, {"Spaced", "a b"}};
    for (const auto& [key, value] : kept) EXPECT_EQ(old.ReadText("Old", key, ""), value) << key;
}

// Look-ups go through an index (a list of 100,000 sections loads at once);
// it must follow every change: first of equal names wins in any case,
// erased and added sections and keys are found or not as they should be.
TEST(RtlIniFile, IndexedLookUpsFollowEveryChange) {
    // One header section plus 100,000 numbered sections, each with one key.
    std::string text = "[Connections]\r\nNumConnections=100000\r\n";
    for (int i = 1; i <= 100000; ++i)
        text += "[Connection" + std::to_string(i) + "]\r\nConnectionName=n" + std::to_string(i) + "\r\n";
    // A duplicate of Connection7 in other case, placed last.
    text += "[CONNECTION7]\r\nConnectionName=second\r\n";
    // With an empty name the object is filled through SetText instead of a file.
    TMemIniFile ini("");
    ini.SetText(text);
    // 100,001 is the header plus the 100,000 numbered sections; the upper-case duplicate adds
    // none.
    EXPECT_EQ(ini.ReadSections().size(), 100001u);  // "CONNECTION7" is "Connection7"
    EXPECT_EQ(ini.ReadString("connection7", "connectionname", ""), "n7");
    EXPECT_EQ(ini.ReadString("Connection100000", "ConnectionName", ""), "n100000");

    // Both spellings go, so the look-up must not find the later duplicate afterwards.
    ini.EraseSection("Connection7");  // both sections of that name
    EXPECT_FALSE(ini.SectionExists("Connection7"));
    EXPECT_EQ(ini.ReadString("Connection8", "ConnectionName", ""), "n8");
    ini.WriteString("New", "A", "1");
    ini.WriteString("new", "B", "2");
    // Two writes under differently cased names land in one section, in order.
    EXPECT_EQ(ini.ReadSectionValues("NEW"), (std::vector<std::string>{"A=1", "B=2"}));

    // A key added before trailing blank lines, then one removed.
    ini.SetText("[S]\r\nA=1\r\n\r\n\r\n[T]\r\nX=1\r\n");
    ini.WriteString("S", "B", "2");
    ini.WriteString("S", "C", "3");
    EXPECT_EQ(ini.ReadString("S", "b", ""), "2");
    ini.DeleteKey("S", "A");
    EXPECT_EQ(ini.ReadString("S", "A", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("S", "C", ""), "3");
    ini.WriteString("S", "A", "back");
    // B and C go in before the blank lines, and A, re-added after removal, comes after them at the
    // end of S's keys.
    EXPECT_EQ(ini.GetText(), "[S]\r\nB=2\r\nC=3\r\nA=back\r\n\r\n\r\n[T]\r\nX=1\r\n");
}
