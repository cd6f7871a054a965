/*
 * Unit tests for the grid's small helpers: reshaping and counting text, the visible part of a long
 * text, classing and normalising number texts, parsing and stepping dates, scanning CSV quotes,
 * halving colours, the progress pie, the filter's condition language and wildcard matcher, the
 * integer lists, the arrow window's shape and the popup caption's frame. Most tests pass
 * CommaDot's settings explicitly, so their results do not depend on the machine's locale.
 * ConditionLanguage instead writes those settings into the process-wide FormatSettings and does
 * not put them back. Drawing tests paint onto a QImage through a TCanvas attached to a QPainter
 * and probe single pixels.
 */
#include "grid/draw/ArrowWindow.h"
#include "grid/draw/DrawUtils.h"
#include "grid/draw/PopupButton.h"
#include "grid/util/DateUtils.h"
#include "grid/util/FilterMatch.h"
#include "grid/util/IntList.h"
#include "grid/util/NumberUtils.h"
#include "grid/util/SortIndexList.h"
#include "grid/util/TextUtils.h"

#include "platform/gfx/Canvas.h"
#include "platform/rtl/CaseFold.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>

using namespace cb::grid;

namespace {

// Fixed settings: ',' groups thousands, '.' is the decimal point, and dates are day/month/year
// with '/'. Fields not set here keep TFormatSettings' defaults.
cb::rtl::TFormatSettings CommaDot() {
    cb::rtl::TFormatSettings fs;
    fs.ThousandSeparator = ',';
    fs.DecimalSeparator = '.';
    fs.DateSeparator = '/';
    fs.ShortDateFormat = "dd/mm/yyyy";
    return fs;
}

TEST(GridUtils, TextHelpers) {
    struct Case {
        std::string in, out;
    };
    // Each word gets an upper first letter and lower rest, and an apostrophe or hyphen starts a
    // new word. A letter after "mc" is raised, and "ii" and "iii" after a name become all
    // capitals. "viii" and "xiv" get only their first letter raised.
    for (const Case& c : std::vector<Case>{{"mcdonald", "McDonald"},
                                           {"henry viii", "Henry Viii"},
                                           {"john smith ii", "John Smith II"},
                                           {"louis xiv iii", "Louis Xiv III"},
                                           {"o'neil-SMITH", "O'Neil-Smith"},
                                           // letters of every script, one character each
                                           {"émile zola", "Émile Zola"},
                                           {"ÉMILE ZOLA", "Émile Zola"},
                                           {"σίσυφος-ΟΜΉΡΟΥ", "Σίσυφος-Ομήρου"},
                                           {"äpfel mcdonald", "Äpfel McDonald"}})
        EXPECT_EQ(CapitaliseName(c.in), c.out) << c.in;

    // Each run of the given character shrinks to one; a text without it comes back unchanged.
    EXPECT_EQ(CollapseRepeatedChar(' ', "a   b  c"), "a b c");
    EXPECT_EQ(CollapseRepeatedChar('x', "abc"), "abc");
    EXPECT_EQ(BackslashNToCR("A\\nB\\n"), "A\rB\r");
    std::string t = "a\nb\r\nc";
    LFToCRLF(t);
    // Every '\n' gets a '\r' before it, even one that already follows a '\r', so an existing CR LF
    // becomes CR CR LF.
    EXPECT_EQ(t, "a\r\nb\r\r\nc");
    t = "a~b";
    TildeToCRLF(t);
    EXPECT_EQ(t, "a\r\nb");
    t = "one\r\ntwo";
    // The text is wrapped in double quotes and each CR LF inside becomes a lone LF.
    QuoteMultiLineText(t);
    EXPECT_EQ(t, "\"one\ntwo\"");
    std::string line;
    t = "first\r\nsecond\rthird";
    // With true, the first line ends at the CR LF, and the separator is removed from t along with
    // the line.
    ExtractFirstLine(t, true, line);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(t, "second\rthird");
    ExtractFirstLine(t, false, line);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(t, "");
    // Lone CRs split lines only when the flag is true; with false the whole text counts as one
    // line.
    EXPECT_EQ(CountTextLines("a\rb\rc", true), 3);
    EXPECT_EQ(CountTextLines("a\rb\rc", false), 1);
    // The position is 1-based: after upper-casing, "BC" starts at index 1 of "ABCD", so 2 is
    // returned.
    EXPECT_EQ(PosInUpperCase("BC", "abcd"), 2);
    // The scan follows the second text, so 'z' wins over 'y' because it comes first in "abzy"; no
    // hit gives '\0'.
    EXPECT_EQ(FirstCharInSet("xyz", "abzy"), 'z');
    EXPECT_EQ(FirstCharInSet("q", "abc"), '\0');
    t = "secret";
    FillWithChar(t, '*');
    EXPECT_EQ(t, "******");
    t = "see mailto:x@y.org";
    // Everything up to and including the scheme's marker goes, text before it too; with two
    // schemes the later one wins.
    StripURLScheme(t);
    EXPECT_EQ(t, "x@y.org");
    t = "mailto:a http://b";
    StripURLScheme(t);
    EXPECT_EQ(t, "b");
}

// Kinds are bare numbers: "=" at the start gives 3, "{\rtf" 2, "|\" 5, a closing tag 1 when html
// is true, and anything else 0.
TEST(GridUtils, CellTextKinds) {
    struct Case {
        const char* text;
        bool html;
        int kind;
    } cases[] = {
        {"", true, 0},         {"=A1+1", true, 3}, {"|\\ab", true, 5}, {"{\\rtf1}", true, 2},
        {"<B>x</B>", true, 1}, {"<B>x", false, 0}, {"a</b>", true, 1}, {"plain", true, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CellTextKind(c.text, c.html), c.kind) << c.text;
}

TEST(GridUtils, VisiblePartOfAText) {
    // A box 10 pixels wide holds at most 4 x (10 + 8) bytes of a line.
    const std::string line = "begin" + std::string(1000, '.') + "end";
    struct Case {
        const char* name;
        std::string text;
        TTextBox box;
        std::string expect;
    } cases[] = {
        {"short", "abc", {10, 20, 10, true, false, taLeftJustify}, "abc"},
        {"left", line, {10, 20, 10, true, false, taLeftJustify}, line.substr(0, 72)},
        {"right", line, {10, 20, 10, true, false, taRightJustify}, line.substr(line.size() - 72)},
        {"centre", line, {10, 20, 10, true, false, taCenter}, line.substr((line.size() - 72) / 2, 72)},
        // 20 / 10 + 2 lines from the top, each cut.
        {"lines", "a\r\nb\nc\rd\r\ne\nf", {10, 20, 10, false, false, taLeftJustify}, "a\r\nb\nc\rd"},
        {"lines cut",
         line + "\n" + line,
         {10, 5, 10, false, false, taLeftJustify},
         line.substr(0, 72) + "\n" + line.substr(0, 72)},
        // Broken at words: the first lines' worth of bytes.
        {"wrapped", line + "\n" + line, {10, 5, 10, false, true, taLeftJustify}, line.substr(0, 144)},
    };
    // line is 5 + 1000 + 3 = 1008 bytes, so "right" keeps bytes 936 onward and "centre" starts at
    // (1008 - 72) / 2 = 468. In "lines cut", a height of 5 gives 5 / 10 + 2 = 2 lines, each
    // clipped to 72 bytes.
    for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text, c.box), c.expect) << c.name;
    // Multi-byte characters are never cut through.
    std::string euros;
    // 100 three-byte characters make 300 bytes, more than the 72-byte budget, so each alignment
    // has to cut somewhere.
    for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
    for (TAlignment a : {taLeftJustify, taRightJustify, taCenter}) {
        // The part must hold whole characters: its size is a multiple of 3 and it starts on a
        // character's first byte.
        const std::string part = VisibleText(euros, {10, 10, 10, true, false, a});
        EXPECT_EQ(part.size() % 3, 0u);
        EXPECT_EQ(part.substr(0, 3), "\xE2\x82\xAC");
    }
    // Two two-byte characters cut to 3 bytes keep only the first one, since a character is never
    // split.
    EXPECT_EQ(CutText("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9");
}

TEST(GridUtils, OemCodePageText) {
    std::string t = "\x8E\x84 \x9B"
                    "3 \xE1 plain \xFF";  // in code page 437
    // Bytes of code page 437 become their UTF-8 forms in place, while ASCII bytes stay as they
    // are.
    OemToAnsiText(t);
    EXPECT_EQ(t, "\xC3\x84\xC3\xA4 \xC2\xA2"
                 "3 \xC3\x9F plain \xC2\xA0");
}

TEST(GridUtils, NumberTexts) {
    auto fs = CommaDot();
    struct Norm {
        const char* in;
        const char* out;
    } norms[] = {{"(1,234.50)", "-1234.50"}, {"EUR -12", "-12"}, {"12 kg", "12"}, {" (5)", "-5"}, {"", ""}};
    // Parentheses make a number negative, group marks are dropped, words before or after the
    // number go, and an empty text stays empty.
    for (const auto& n : norms) EXPECT_EQ(NormaliseNumberText(n.in, fs), n.out) << n.in;
    struct Kind {
        const char* in;
        int kind;
    } kinds[] = {{"-12", 0}, {"1,234.5", 1}, {"1,2,3", 2}, {"1.2.3", 2}, {"", 2}, {"--1", 2}, {",12", 2}, {"1a", 2}};
    // 0 is an integer and 1 a grouped decimal. 2 covers misplaced or repeated separators, an empty
    // text, a doubled sign, a leading comma and a trailing letter.
    for (const auto& k : kinds) EXPECT_EQ(NumberTextKind(k.in, fs), k.kind) << k.in;
    EXPECT_EQ(ClampToLimits(15, 0, 10), 10);
    // Equal limits clamp nothing: 15 comes back even though the limits are 5 and 5.
    EXPECT_EQ(ClampToLimits(15, 5, 5), 15);
    EXPECT_EQ(ClampToLimits(2, 5, 10), 5);
    // The rectangle's bounds are inclusive: column 3 lies inside 1..3, while column 4 does not.
    EXPECT_TRUE(CellInGridRect({1, 1, 3, 3}, 3, 1));
    EXPECT_FALSE(CellInGridRect({1, 1, 3, 3}, 4, 1));
    TGridCoord cell;
    // Letters match in either case; X takes the column after "c" and Y the row after "r". A
    // missing number, or text between the parts, fails.
    EXPECT_TRUE(ParseRowColRef("r12c3", cell));
    EXPECT_EQ(cell, (TGridCoord{3, 12}));
    EXPECT_FALSE(ParseRowColRef("R1C", cell));
    EXPECT_FALSE(ParseRowColRef("R1xC2", cell));
}

TEST(GridUtils, Dates) {
    auto fs = CommaDot();
    TDateTime d = 0;
    EXPECT_TRUE(ParseShortDate("31/12/2004", d, fs));
    EXPECT_EQ(d, EncodeDate(2004, 12, 31));
    // Under dd/mm/yyyy the day comes first: "12/31" fails because 31 is no month, and "31/11"
    // fails because November has 30 days.
    EXPECT_FALSE(ParseShortDate("32/01/2004", d, fs));
    EXPECT_FALSE(ParseShortDate("12/31/2004", d, fs));
    EXPECT_FALSE(ParseShortDate("31/11/2004", d, fs));
    EXPECT_EQ(ParseMDYDate("12/31/04"), EncodeDate(2004, 12, 31));
    // Two-digit years map onto a century: "04" reads as 2004 but "30" as 1930.
    EXPECT_EQ(ParseMDYDate("1-2-30"), EncodeDate(1930, 1, 2));
    EXPECT_EQ(ParseDMYDate("2.1.2030"), EncodeDate(2030, 1, 2));  // four-digit years stand
    // Too few fields give 0, while a month of 13 throws EConvertError instead.
    EXPECT_EQ(ParseDMYDate("2/1"), 0);
    EXPECT_THROW(ParseMDYDate("13/01/04"), cb::rtl::EConvertError);
    // 2004 is a leap year, so three days from 27 February pass 28 and 29 and land on 1 March.
    EXPECT_EQ(StepDate(0, 0, 3, EncodeDate(2004, 2, 27), 0), EncodeDate(2004, 3, 1));
    EXPECT_EQ(StepDate(0, 1, 0, EncodeDate(2004, 12, 15), 0), EncodeDate(2005, 1, 15));
    EXPECT_EQ(StepDate(0, -1, 0, EncodeDate(2004, 1, 15), 0), EncodeDate(2003, 12, 15));
    EXPECT_EQ(StepDate(1, 0, 0, EncodeDate(2004, 5, 6), 0), EncodeDate(2005, 5, 6));
    // With a nonzero last argument this case yields 100 + 7, and the year and month steps leave no
    // mark.
    EXPECT_EQ(StepDate(1, 1, 0, 100.0, 7.0), 107.0);
    // Day and month are padded to two digits.
    EXPECT_EQ(FormatShortDate(EncodeDate(2004, 3, 5), fs), "05/03/2004");
}

TEST(GridUtils, QuotesInCsvFields) {
    int pos = 0;
    // Results are 1-based, and a doubled quote is skipped as an escape. In the second text,
    // characters 2 and 3 pair up, so the closing quote is character 5; no closing quote gives 0.
    EXPECT_EQ(ClosingQuotePos('"', "abc\",x", pos), 4);
    EXPECT_EQ(ClosingQuotePos('"', "a\"\"b\",", pos), 5);
    EXPECT_EQ(ClosingQuotePos('"', "ab\"", pos), 3);
    EXPECT_EQ(ClosingQuotePos('"', "abc", pos), 0);
    EXPECT_EQ(CountClosingQuotes('"', "a\",b\",c\""), 3);
    EXPECT_EQ(CountChar(',', "a,b,,c"), 3);
}

TEST(GridUtils, HalveColor) {
    // Each colour byte is halved, rounding down: 0xC0 gives 0x60 and 0xFF gives 0x7F.
    EXPECT_EQ(HalveColor(0xC0C0C0), 0x606060u);
    EXPECT_EQ(HalveColor(0x0000FF), 0x00007Fu);
}

// The pie of a progress: the elapsed sector, clockwise from twelve
// o'clock, is filled; the rest of the disc stays as it was. Probed at the
// middle of each quarter of a 41 x 41 disc.
TEST(GridUtils, PieProgressFillsTheElapsedSector) {
    // Percentages below 0 draw no sector and those above 100 fill the disc, as -5 and 250 show.
    const struct {
        int Percent;
        bool TopRight, BottomRight, BottomLeft, TopLeft;
    } cases[] = {
        {0, false, false, false, false}, {25, true, false, false, false}, {50, true, true, false, false},
        {75, true, true, true, false},   {100, true, true, true, true},   {-5, false, false, false, false},
        {250, true, true, true, true},
    };
    for (const auto& c : cases) {
        QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        cb::gfx::TCanvas canvas;
        canvas.Attach(&painter);
        DrawPieProgress(canvas, {0, 0, 41, 41}, cb::gfx::clRed, c.Percent);
        // Painting is ended before the image is read, so every stroke has reached its pixels.
        painter.end();
        const auto red = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::red); };
        // The probes sit in the middle of each quarter around the centre (20, 20).
        EXPECT_EQ(red(28, 12), c.TopRight) << c.Percent << " %";
        EXPECT_EQ(red(28, 28), c.BottomRight) << c.Percent << " %";
        EXPECT_EQ(red(12, 28), c.BottomLeft) << c.Percent << " %";
        EXPECT_EQ(red(12, 12), c.TopLeft) << c.Percent << " %";
        EXPECT_FALSE(red(1, 1)) << c.Percent << " %: outside the disc";
        // The top of the disc is never white, because a ring is drawn at every percentage, 0
        // included.
        EXPECT_NE(image.pixelColor(20, 0), QColor(Qt::white)) << c.Percent << " %: the gray ring";
    }
}

TEST(FilterMatch, ConditionLanguage) {
    // Date conditions read dd/mm/yyyy through these process-wide settings.
    cb::rtl::FormatSettings() = CommaDot();
    struct Case {
        const char* condition;
        const char* value;
        bool caseSensitive;
        bool match;
    } cases[] = {
        {"A*", "Apple", true, true},
        {"A*", "apple", false, true},
        {"A*", "apple", true, false},
        {"!A*", "Apple", true, false},
        {"!A*", "Pear", true, true},
        {">10 & <20", "15", true, true},
        {">10 & <20", "25", true, false},
        {">5;<2", "7", true, true},
        {">5;<2", "1", true, true},
        {">5;<2", "3", true, false},
        {"ab*b", "ab", true, false},
        {"a*b", "ab", true, true},
        {"a*b", "axxb", true, true},
        {">B", "Cherry", true, true},
        {">B", "Apple", true, false},
        {">01/02/2004", "15/03/2004", true, true},
        {">01/02/2004", "15/01/2004", true, false},
        {"", "", true, true},
        {"", "x", true, false},
        {"?b", "ab", true, true},
        {"?b", "abb", true, false},
        {"a|b", "b", true, true},
        {"= x", "x", true, true},
        {"\"a b\"", "a b", true, true},
        {"*", "", true, true},
        {">=10", "10", true, false},
    };
    // "&" joins terms that must all hold, while ";" and "|" join alternatives. Dates compare as
    // dates, letters compare alphabetically, and a quoted text keeps its space.
    for (const auto& c : cases)
        EXPECT_EQ(MatchFilterCondition(c.condition, c.value, c.caseSensitive), c.match)
            << c.condition << " vs " << c.value;
    // the matcher itself takes ">=" as inclusive
    EXPECT_TRUE(MatchFilterPattern(">=10", "10"));
}

// Conditions match characters, not bytes, and fold the case of every
// letter as Unicode's simple case folding does; without case they compare
// in upper case, so the characters between the upper and the lower case
// letters ("[", "_", "`") order after every letter.
TEST(FilterMatch, CharactersAndTheCaseOfEveryScript) {
    const struct {
        const char* condition;
        const char* value;
        bool caseSensitive;
        bool match;
    } cases[] = {
        {"Z?rich", "Zürich", true, true},
        {"Z??rich", "Zürich", true, false},
        {"*?", "ü", true, true},
        {"*??", "ü", true, false},
        {"?", "日", true, true},
        {"café", "CAFÉ", false, true},
        {"café", "CAFÉ", true, false},
        {"ä*", "Äpfel", false, true},
        {"!ä*", "Äpfel", false, false},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", false, true},
        {"zürich|wien", "WIEN", false, true},
        {"STRASSE", "straße", false, false},  // one letter stands for one letter
        {">ä", "Ö", false, true},
        {">ä", "Ö", true, false},
        {">A", "_x", false, true},
        {"<A", "_x", false, false},
        {">z", "[", false, true},
        {"<_", "a", false, true},
        {">`", "B", false, false},
        {">A", "_x", true, true},
        {"<_", "a", true, false},
        {"A?", "a_", false, true},
        {">ab", "AC", false, true},
    };
    // '_' lies between 'Z' and 'a'. Without case, "a" compares as "A", which is below "_"; with
    // case, "a" sorts above it, so "<_" flips from true to false.
    for (const auto& c : cases)
        EXPECT_EQ(MatchFilterCondition(c.condition, c.value, c.caseSensitive), c.match)
            << c.condition << " vs " << c.value << (c.caseSensitive ? " (case)" : "");
}

namespace {

// The wildcard match as first written: every way the stars can split the
// value is tried (exponential in the stars); small cases only.
bool TriedEveryWay(std::string_view p, std::string_view v) {
    size_t pi = 0;
    while (pi < p.size()) {
        const char c = p[pi];
        // Quotes and "!" are skipped as if absent; the negation that "!" brings is applied by the
        // caller.
        if (c == '"' || c == '!') {
            ++pi;
            continue;
        }
        if (c == '*') {
            while (pi < p.size() && (p[pi] == '*' || p[pi] == '"' || p[pi] == '!')) ++pi;
            if (pi == p.size()) return true;
            // Every split on a character boundary is tried, including the empty rest, before the
            // loop gives up.
            for (size_t i = 0;; i += cb::rtl::Utf8CharLength(v, i)) {
                if (TriedEveryWay(p.substr(pi), v.substr(i))) return true;
                if (i >= v.size()) return false;
            }
        }
        if (v.empty()) return false;
        if (c == '?') {
            // '?' consumes one whole UTF-8 character, however many bytes it has.
            v.remove_prefix(cb::rtl::Utf8CharLength(v, 0));
            ++pi;
            continue;
        }
        // A letter compares single bytes, so a two-byte letter matches over two turns of the loop.
        if (c != v.front()) return false;
        v.remove_prefix(1);
        ++pi;
    }
    // The pattern is used up, so the answer is a match only if the value is used up too.
    return v.empty();
}

}  // namespace

// Patterns of stars, question marks, quotes, "!" and letters (one of two
// bytes among them) against values of those letters: the same answers as
// trying every way the stars split the value.
TEST(FilterMatch, WildcardsAnswerAsTryingEveryWay) {
    // "**" tests runs of stars, and the two-byte letter tests character counting.
    const char* const patternParts[] = {"a", "b", "\xC3\xA9", "?", "*", "\"", "!", "**"};
    const char* const valueParts[] = {"a", "b", "\xC3\xA9"};
    // The fixed seed makes every run draw the same 20000 cases.
    std::mt19937 rng(87);
    for (int i = 0; i < 20000; ++i) {
        std::string pattern, value;
        for (int n = int(rng() % 7); n > 0; --n) pattern += patternParts[rng() % 8];
        for (int n = int(rng() % 9); n > 0; --n) value += valueParts[rng() % 3];
        // A pattern containing any "!" expects the opposite of the reference answer.
        const bool expected = TriedEveryWay(pattern, value) != (pattern.find('!') != std::string::npos);
        ASSERT_EQ(MatchFilterPattern(pattern, value), expected) << pattern << " vs " << value;
    }
}

// Many stars against a long value that almost matches: answered at once (a
// match that tries every split of the value never ends).
TEST(FilterMatch, ManyStarsAgainstALongValueEnd) {
    // Sixteen "*a" and a closing "*b" against 64 'a's cannot match, because there is no 'b'.
    std::string pattern;
    for (int i = 0; i < 16; ++i) pattern += "*a";
    pattern += "*b";
    const std::string value(64, 'a');
    // The promise lives in a shared_ptr, so the detached thread can still set it after the test
    // stops waiting.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> done = answer->get_future();
    // The thread is detached, so a match that never ends does not block the test; it gets its own
    // copies of pattern and value.
    std::thread([answer, pattern, value] { answer->set_value(MatchFilterCondition(pattern, value, true)); }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the match did not end";
    EXPECT_FALSE(done.get());
    EXPECT_TRUE(MatchFilterCondition(pattern, value + "b", true));
}

TEST(IntList, CommaTextAndCallbacks) {
    TIntList list(2, 3);
    int calls = 0;
    // The list was built for column 2 and row 3, and each OnChange call reports them back.
    list.OnChange = [&](TIntList&, int col, int row) {
        ++calls;
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 3);
    };
    list.FromCommaText("3,1,2");
    EXPECT_EQ(list.Count(), 3);
    // Loading three values fires OnChange once per value. InsertValue fires nothing, while
    // DeleteValue fires once.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(list.ToCommaText(), "3,1,2");
    list.InsertValue(0, 9);
    EXPECT_EQ(calls, 3);
    list.DeleteValue(0);
    EXPECT_EQ(calls, 4);
    // The load throws at "x", and the list has already been replaced, so it keeps the "4" read
    // before it.
    EXPECT_THROW(list.FromCommaText("4,x,5"), cb::rtl::EConvertError);
    EXPECT_EQ(list.ToCommaText(), "4");
    TSortIndexList sort;
    sort.AddValue(3);
    // The high bit marks an entry as descending. FindIndex(5) finds it by its value with that bit
    // ignored.
    sort.AddValue(int(0x80000000u | 5u));
    EXPECT_EQ(sort.FindIndex(5), 1);
    EXPECT_TRUE(TSortIndexList::Descending(sort.Item(1)));
}

TEST(ArrowWindow, Shapes) {
    TArrowWindow down(nullptr, TArrowDirection::Down);
    EXPECT_EQ(down.Dir(), TArrowDirection::Down);
    // The mask keeps only the arrow's shape, so the corner (0, 0) falls outside it.
    EXPECT_TRUE(down.mask().contains(QPoint(5, 6)));
    EXPECT_FALSE(down.mask().contains(QPoint(0, 0)));
    EXPECT_EQ(TArrowWindow::ArrowPoints(TArrowDirection::Down).size(), 7u);
}

}  // namespace

namespace {

// A field's integer reads as the mark-up's numbers do: blanks before it, a
// sign, decimal digits or hexadecimal ones after "$" or "0x"; it reads
// cleanly only when nothing follows.
TEST(GridUtils, FieldsReadTheirIntegersWithBlanksSignAndHex) {
    const auto fs = CommaDot();
    const struct {
        const char* Text;
        bool Read;
    } shortDates[] = {
        {" 31/ 12/ 2004", true}, {"$1F/$C/2004", true},  {"0x1F/0XC/$7D4", true}, {"+31/12/2004", true},
        {"31 /12/2004", false},  {"31/12/2004 ", false}, {"$/12/2004", false},    {"0x/12/2004", false},
    };
    // "$1F", "$C" and "$7D4" are 31, 12 and 2004 in hex. A blank may come before a field's number
    // but not after it, and "$" or "0x" without digits fails.
    for (const auto& c : shortDates) {
        TDateTime d = 0;
        EXPECT_EQ(ParseShortDate(c.Text, d, fs), c.Read) << c.Text;
        if (c.Read) {
            EXPECT_EQ(d, EncodeDate(2004, 12, 31)) << c.Text;
        }
    }
    EXPECT_EQ(ParseMDYDate(" 12/ 31/ 04"), EncodeDate(2004, 12, 31));
    EXPECT_EQ(ParseDMYDate("$1F.$C.$4"), EncodeDate(2004, 12, 31));
    // A trailing blank makes the MDY parse return 0 rather than throw.
    EXPECT_EQ(ParseMDYDate("12/31/04 "), 0);
    TGridCoord cell;
    EXPECT_TRUE(ParseRowColRef("R 12C 3", cell));
    EXPECT_EQ(cell, (TGridCoord{3, 12}));
    EXPECT_TRUE(ParseRowColRef("r$aC0x1b", cell));
    // "$a" is 10 and "0x1b" is 27, so the row is 10 and the column 27.
    EXPECT_EQ(cell, (TGridCoord{27, 10}));
    EXPECT_FALSE(ParseRowColRef("R12 C3", cell));
}

// The zigzag of an error mark runs under the marked characters, counted as
// characters (not bytes) in a text of accented letters; a start past the
// text's end stands 4 pixels right of its last character.
TEST(GridUtils, ErrorUnderlineCountsCharacters) {
    const struct {
        const char* Text;
        int Start, Length;
        const char* Before;  // the text left of the zigzag's start
        int Past;            // and the pixels past it
    } cases[] = {
        {"\xC3\xA9\xC3\xA9\xC3\xA9 abc", 4, 3, "\xC3\xA9\xC3\xA9\xC3\xA9 ", 0},
        {"\xC3\xA9t\xC3\xA9", 1, 1, "\xC3\xA9", 0},
        {"ab\xE2\x82\xAC", 7, 2, "ab", 4},
    };
    for (const auto& c : cases) {
        QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        cb::gfx::TCanvas canvas;
        canvas.Attach(&painter);
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(12);
        // The zigzag should start at the rectangle's left edge, 10, plus the width of the text
        // before it and any extra pixels.
        const int before = canvas.TextWidth(c.Before) + c.Past;
        DrawErrorUnderline(canvas, c.Text, c.Length, c.Start, 0, {10, 0, 190, 40});
        painter.end();
        int first = -1;
        // Columns are scanned left to right for the first strongly red pixel, which is the
        // zigzag's colour.
        for (int x = 0; x < image.width() && first < 0; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80) {
                    first = x;
                    break;
                }
        // One pixel of slack allows for rounding in the text widths.
        EXPECT_NEAR(first, 10 + before, 1) << c.Text;
    }
}

}  // namespace

namespace {

// The caption that follows a moved column is a bordered window: a line of
// the window frame's colour round it, inside it a raised frame (white top
// and left, gray bottom and right) unless it is flat, on the button face.
TEST(PopupButton, BorderedWindowWithARaisedFrameUnlessFlat) {
    using namespace cb::gfx;
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "raised");
        TPopupButton button(nullptr);
        button.Flat = flat;
        button.resize(60, 20);
        // grab renders the widget into a pixmap, so the frame can be read without showing the
        // window.
        const QImage image = button.grab().toImage();
        // The alpha byte is masked off, so only the colour is compared.
        const auto px = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)) & 0xFFFFFF; };
        // The corners and edge midpoints of the 60 x 20 window all lie on the outer line.
        for (const auto& [x, y] : {std::pair{0, 0}, {30, 0}, {0, 10}, {59, 19}, {59, 0}, {0, 19}})
            EXPECT_EQ(px(x, y), ColorToRGB(clWindowFrame)) << x << "," << y;
        // One pixel inside, a raised frame is white at top and left and gray at bottom and right;
        // a flat one shows the button face.
        EXPECT_EQ(px(1, 1), flat ? ColorToRGB(clBtnFace) : clWhite);
        EXPECT_EQ(px(1, 10), flat ? ColorToRGB(clBtnFace) : clWhite);
        EXPECT_EQ(px(58, 18), flat ? ColorToRGB(clBtnFace) : clGray);
        EXPECT_EQ(px(30, 18), flat ? ColorToRGB(clBtnFace) : clGray);
        // The interior is the button face in both styles.
        EXPECT_EQ(px(5, 10), ColorToRGB(clBtnFace));
    }
}

}  // namespace
