/*
 * Checks the text, number and file-name helpers and the TStringList container. Most tests walk a
 * table of cases in a loop and stream the input into each failure message, so a failing row names
 * itself. The conversion tests pair each parse with its other forms, TryStrToInt with StrToIntDef
 * and StrToInt, and StrToFloat with StrToFloatDef. Every FloatToStr result must parse back to the
 * same double. The TStringList tests round-trip lists through comma text, strict delimited text
 * and line text, then cover editing, case-aware lookup, name=value pairs and CRLF files.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cb::rtl;

TEST(RtlStrings, TextHelpers) {
    // Tabs, spaces, CR and LF are all trimmed from both ends; the inner space is kept.
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    // TrimRight also drops the control character \x01, not only blanks.
    EXPECT_EQ(TrimRight("  x \x01"), "  x");
    EXPECT_EQ(UpperCase("abc\xC3\xA9"), "ABC\xC3\xA9");  // ASCII only
    EXPECT_TRUE(SameText("Measures", "MEASURES"));
    EXPECT_FALSE(SameText("abc", "abd"));
    // The first argument is the prefix, and the match ignores case.
    EXPECT_TRUE(StartsText("[measures]", "[Measures].[Sales]"));
    // Pos is 1-based and returns 0 when there is no match.
    EXPECT_EQ(Pos("b", "abcb"), 2);
    // The third argument is a 1-based start: searching from 3 finds the second "b" at 4.
    EXPECT_EQ(Pos("b", "abcb", 3), 4);
    // An empty substring counts as not found.
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("z", "abc"), 0);
    // Without rfIgnoreCase the capital X is not matched.
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
    // Without rfReplaceAll only the first match, the capital X, is replaced.
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfIgnoreCase), "a-bxc");
    // Replacement text is not scanned again, so each of the three "a" becomes "aa" once, giving
    // six with no endless loop.
    EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(DequotedStr("'it''s'"), "it's");
    // The digit count is a minimum width, so 255 is zero-padded to four digits.
    EXPECT_EQ(IntToHex(255LL, 4), "00FF");
    // A negative value is shown as its 32-bit two's complement, wider than the 2 digits asked for.
    EXPECT_EQ(IntToHex(-1LL, 2), "FFFFFFFF");
}

// The table shows the accepted forms. "$" and "0x" introduce hex, and a sign may precede "$".
// Blanks around the number are allowed but not inside it. "$FFFFFFFF" wraps into int as -1, while
// "$100000000" needs 33 bits and is rejected, as is 2147483648, one past the int maximum.
TEST(RtlStrings, IntegerAndFloatConversion) {
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    } ints[] = {
        {"42", true, 42},
        {" -7 ", true, -7},
        {"+3", true, 3},
        {"$ff", true, 255},
        {"0x1A", true, 26},
        {"$FFFFFFFF", true, -1},
        {"-$10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"12a", false, 0},
        {"$", false, 0},
        {"1 2", false, 0},
    };
    for (const auto& c : ints) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        // Every input that TryStrToInt rejects makes StrToIntDef return the default -99.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
    }
    EXPECT_THROW(StrToInt("x y"), EConvertError);
    // The 64-bit parse accepts the largest long long.
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<long long>::max());

    // FloatToStr gives the shortest text that reads back as the same double. Whole numbers are
    // printed in full without an exponent, so the value stored for 1e23 shows every digit of the
    // double nearest to it. Small values such as 1e-7 switch to exponent form.
    struct FloatCase {
        double value;
        const char* text;
    } floats[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-0.1, "-0.1"},
        {100, "100"},
        {1e15, "1000000000000000"},
        {123456789012345.0, "123456789012345"},
        // every whole number a double holds exactly, with all its digits
        {1000000000000001.0, "1000000000000001"},
        {-9007199254740991.0, "-9007199254740991"},
        {9007199254740992.0, "9007199254740992"},
        {-9007199254740992.0, "-9007199254740992"},
        {9007199254740994.0, "9007199254740994"},
        {1152921504606846976.0, "1152921504606846976"},  // 2^60
        {12345678901234567.0, "12345678901234568"},      // the double nearest
        {1e23, "99999999999999991611392"},
        {1.5e20, "150000000000000000000"},
        {1000000000000000.5, "1000000000000000.5"},
        {0.0001, "0.0001"},
        {1e-7, "1E-7"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : floats) {
        EXPECT_EQ(FloatToStr(c.value), c.text);
        // Each printed text must parse back to exactly the same double.
        EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;  // round trip
    }
    // NaN cannot be compared with ==, so the round trip is checked with isnan.
    EXPECT_TRUE(std::isnan(StrToFloat(FloatToStr(std::nan("")))));
    // Rounded to 15 significant digits: what a sum's last bits add goes.
    const double sum = 8244594.640000004;  // five steps above 8244594.64
    // This checks first that the unrounded form still carries the trailing digits that the
    // 15-digit case below removes.
    ASSERT_EQ(FloatToStr(sum), "8244594.640000004");
    // FloatToStrDigits rounds to the given number of significant digits and drops trailing zeros.
    // For example, 8244594.640000004 to 15 digits is 8244594.64000000, shown as "8244594.64".
    // -1234.5678 to 6 digits is -1234.57.
    struct DigitsCase {
        double value;
        int digits;
        const char* text;
    } rounded[] = {
        {sum, 15, "8244594.64"},
        {0.1 + 0.2, 15, "0.3"},
        {2.0 / 3, 15, "0.666666666666667"},
        {-1234.5678, 6, "-1234.57"},
        {1e15, 15, "1000000000000000"},
        {1000000000000001.0, 15, "1000000000000001"},
        {123456789012345.6, 15, "123456789012346"},
        {1.25e-7, 15, "1.25E-7"},
        {0, 15, "0"},
        {std::nan(""), 15, "NAN"},
        {-std::numeric_limits<double>::infinity(), 15, "-INF"},
    };
    for (const auto& c : rounded) EXPECT_EQ(FloatToStrDigits(c.value, c.digits), c.text) << c.text;
    // A comma is not taken as the decimal separator.
    EXPECT_EQ(StrToFloatDef("1,5", -1), -1);
    // A value too large for a double is rejected rather than returned as infinity.
    EXPECT_EQ(StrToFloatDef("1e999", -1), -1);
    EXPECT_EQ(StrToFloatDef("--1", -1), -1);
    // Surrounding blanks and an exponent are both accepted: 2.5e-1 is 0.25.
    EXPECT_EQ(StrToFloatDef(" 2.5e-1 ", -1), 0.25);
    EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

// The name is the text after the last '/', and the path keeps that trailing '/'. The extension is
// taken from the last dot of the name part only, so "/a/b.d/report" has none. ".hidden" counts
// entirely as an extension, so changing it leaves just ".pdf".
TEST(RtlStrings, FileNames) {
    struct Case {
        const char* path;
        const char* name;
        const char* dir;
        const char* ext;
        const char* changed;
    } cases[] = {
        {"/a/b/report.xls", "report.xls", "/a/b/", ".xls", "/a/b/report.pdf"},
        {"/a/b.d/report", "report", "/a/b.d/", "", "/a/b.d/report.pdf"},
        {"archive.tar.gz", "archive.tar.gz", "", ".gz", "archive.tar.pdf"},
        {"/a/b/", "", "/a/b/", "", "/a/b/.pdf"},
        {".hidden", ".hidden", "", ".hidden", ".pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ChangeFileExt(c.path, ".pdf"), c.changed) << c.path;
    }
    // An empty new extension removes the old one.
    EXPECT_EQ(ChangeFileExt("x.ini", ""), "x");
    // The delimiter is added only when it is missing.
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
}

// The lists cover the cases a round trip can lose: no items, one empty item, empty items at either
// end, and items holding spaces, commas, quotes, tabs or leading and trailing blanks.
TEST(RtlStringList, TextAndCommaTextRoundTrips) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {""},
        {"a"},
        {"a", ""},
        {"", "a"},
        {"a", "", "b"},
        {"with space", "comma,inside", "quote\"d", "plain"},
        {"tab\there", " lead", "trail "},
    };
    for (const auto& items : lists) {
        TStringList l(items);
        TStringList back;
        back.SetCommaText(l.CommaText());
        EXPECT_EQ(back.ToVector(), items) << l.CommaText();
        TStringList strict(items);
        // With a strict ';' delimiter only ';' splits items, so spaces and commas inside items
        // survive.
        strict.SetDelimiter(';');
        strict.SetStrictDelimiter(true);
        TStringList back2;
        back2.SetDelimiter(';');
        back2.SetStrictDelimiter(true);
        back2.SetDelimitedText(strict.DelimitedText());
        EXPECT_EQ(back2.ToVector(), items) << strict.DelimitedText();
    }
    TStringList l{"with space", "comma,inside", "x"};
    // Items holding a space or comma are double-quoted; plain items are left bare.
    EXPECT_EQ(l.CommaText(), "\"with space\",\"comma,inside\",x");
    // In non-strict mode an unquoted space also splits, so "a b" gives two items. A doubled quote
    // inside quotes reads as one quote, and the blank after a comma is dropped.
    l.SetCommaText("a b,\"c \"\"d\"\"\", e");
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"a", "b", "c \"d\"", "e"}));

    TStringList t;
    // CRLF, LF and CR each end a line, and a final line break does not add an empty item.
    t.SetText("one\r\ntwo\nthree\rfour\r\n");
    EXPECT_EQ(t.ToVector(), (std::vector<std::string>{"one", "two", "three", "four"}));
    // Text writes CRLF after every item, the last one included.
    EXPECT_EQ(t.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n");
    // An empty line in the middle is kept as "", and a last line without a break still counts.
    t.SetText("a\r\n\r\nb");
    EXPECT_EQ(t.ToVector(), (std::vector<std::string>{"a", "", "b"}));
}

TEST(RtlStringList, EditingLookupAndNameValues) {
    TStringList l{"Beta", "alpha", "Gamma"};
    // Lookup ignores case by default; passing true makes it exact.
    EXPECT_EQ(l.IndexOf("ALPHA"), 1);
    EXPECT_EQ(l.IndexOf("ALPHA", true), -1);
    // The default sort also ignores case: alpha, Beta, Gamma.
    l.Sort();
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    l.SetCaseSensitive(true);
    // Case-sensitive sorting orders by character code, so capitals come before "alpha".
    l.Sort();
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"Beta", "Gamma", "alpha"}));
    // Trace: [Beta,Gamma,alpha] after Exchange is [alpha,Gamma,Beta], after Insert(1) is
    // [alpha,x,Gamma,Beta], after Delete(0) is [x,Gamma,Beta].
    l.Exchange(0, 2);
    l.Insert(1, "x");
    l.Delete(0);
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"x", "Gamma", "Beta"}));
    // With three items, index 3, index -1 and insert position 5 are all out of range and throw
    // EListError.
    EXPECT_THROW(l.Strings(3), EListError);
    EXPECT_THROW(l.Delete(-1), EListError);
    EXPECT_THROW(l.Insert(5, "y"), EListError);
    int obj = 0;
    // An object pointer sits beside each item, and IndexOfObject finds it by pointer.
    l.SetObjects(1, &obj);
    EXPECT_EQ(l.IndexOfObject(&obj), 1);

    // A name is the text before the first '='; "bare" has no '='.
    TStringList nv{"Server=localhost", "Catalog=Sales=2024", "bare"};
    // Name lookup ignores case.
    EXPECT_EQ(nv.Values("server"), "localhost");
    // The value keeps every '=' after the first one.
    EXPECT_EQ(nv.Values("Catalog"), "Sales=2024");
    EXPECT_EQ(nv.Names(1), "Catalog");
    EXPECT_EQ(nv.Values("bare"), "");
    // Trace: Server is replaced in place, Port is new and goes to the end, and an empty value
    // deletes the Catalog entry.
    nv.SetValue("Server", "db1");
    nv.SetValue("Port", "2383");
    nv.SetValue("Catalog", "");
    EXPECT_EQ(nv.ToVector(), (std::vector<std::string>{"Server=db1", "bare", "Port=2383"}));
}

TEST(RtlStringList, FilesAreCrLfAndSkipBom) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("list.txt");
    TStringList l{"one", "two"};
    // Each line, the last one included, is saved with CRLF.
    l.SaveToFile(fn);
    EXPECT_EQ(cbtest::readFile(fn), "one\r\ntwo\r\n");
    // The three leading bytes are the byte-order mark that loading drops, and the LF ending is
    // accepted.
    cbtest::writeFile(fn, "\xEF\xBB\xBFx\ny");
    TStringList r;
    r.LoadFromFile(fn);
    EXPECT_EQ(r.ToVector(), (std::vector<std::string>{"x", "y"}));
    // A missing file raises EInOutError.
    EXPECT_THROW(r.LoadFromFile(dir.file("missing")), EInOutError);
}
