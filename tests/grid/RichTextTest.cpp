// Rich-text cells: the reader and writer round-trip the runs the rich
// editor writes, hostile input is bounded, and rich cells are drawn and
// measured as formatted text, not as their source.
#include "grid/markup/RichText.h"
#include "grid/ExtStringGrid.h"
#include "grid/edit/GridEditPart.h"
#include "tests/grid/GridTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// One run of formatted text, compared field by field in the tests: Color stays an invalid QColor
// when the run sets no foreground, and Points is whatever the char format reports.
struct TRun {
    std::string Text;
    bool Bold = false, Italic = false, Underline = false;
    QColor Color;
    QString Family;
    double Points = 0;
    // Gives EXPECT_EQ on whole run vectors a field-by-field comparison, so a difference in any one
    // of the seven fields fails the round trip.
    bool operator==(const TRun& o) const {
        return Text == o.Text && Bold == o.Bold && Italic == o.Italic && Underline == o.Underline && Color == o.Color &&
               Family == o.Family && Points == o.Points;
    }
};

// The runs of a document, paragraphs marked by a run "\n".
std::vector<TRun> Runs(const QTextDocument& doc) {
    std::vector<TRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Every block but the first is preceded by a "\n" run, so two paragraphs "a" and "b" give
        // the runs a, "\n", b with no trailing separator.
        if (b != doc.begin()) {
            TRun paragraph;
            paragraph.Text = "\n";
            runs.push_back(paragraph);
        }
        // A fragment is a stretch of one char format, so neighbouring insertions that share a
        // format come back as a single run.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            TRun r;
            r.Text = it.fragment().text().toStdString();
            // Any weight at or above QFont::Bold counts as bold, so a format that is heavier still
            // compares equal to plain bold.
            r.Bold = f.fontWeight() >= QFont::Bold;
            r.Italic = f.fontItalic();
            r.Underline = f.fontUnderline();
            // Color is read only when a foreground brush is set, so two runs without a color
            // compare equal instead of both reading some default brush color.
            if (f.hasProperty(QTextFormat::ForegroundBrush)) r.Color = f.foreground().color();
            const QStringList fam = f.fontFamilies().toStringList();
            // Only the first family is kept; a format with no families gives an empty name.
            r.Family = fam.isEmpty() ? QString() : fam.front();
            r.Points = f.fontPointSize();
            runs.push_back(r);
        }
    }
    return runs;
}

// The document holds braces, a backslash, non-ASCII letters, a tab and a second paragraph, each of
// which the writer must escape or encode and the reader must undo.
TEST(RichText, WrittenRunsReadBackTheSame) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({"DejaVu Sans"});
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 10, 20));
    red.setFontItalic(true);
    red.setFontUnderline(true);
    QTextCharFormat big = plain;
    big.setFontFamilies({"Liberation Serif"});
    big.setFontPointSize(14);
    c.insertText("plain {braces} \\ ", plain);
    c.insertText("bold", bold);
    c.insertBlock();
    // é, € and a CJK character have no ASCII form, so the writer has to emit them as escapes for
    // the byte check below to hold.
    c.insertText(QString::fromUtf8("caf\u00e9 \u20ac\u4e2d"), red);
    c.insertText("\tbig", big);
    const std::string rtf = WriteRichText(doc);
    EXPECT_TRUE(IsRichText(rtf));
    // Each byte of the written text is checked, not just the string as a whole.
    for (unsigned char ch : rtf) EXPECT_LT(ch, 0x80) << "rich text is ASCII";
    QTextDocument back;
    ReadRichText(rtf, back);
    // Comparing runs rather than plain text also checks bold, italic, underline, color, family and
    // point size after the round trip.
    EXPECT_EQ(Runs(back), Runs(doc));
}

TEST(RichText, ReaderTakesTheSubsetOtherWritersUse) {
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
                            "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Writer;}{\\stylesheet{\\s0 Normal;}}"
                            "\\viewkind4\\uc1\\pard\\f0\\fs20 caf\\'e9 \\b bold\\b0  \\cf1 red\\cf0\\par\n"
                            "\\f1 mono \\u8364?\\u-10179?\\u-8694? end}";
    QTextDocument doc;
    ReadRichText(rtf, doc);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("caf\u00e9 bold red\nmono \u20ac\U0001F60A end"));
    const std::vector<TRun> runs = Runs(doc);
    // The runs expected are "café " in Arial, "bold", the single space left after \b0 and its
    // delimiter, "red", then the paragraph mark and the Courier New text.
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[1].Text, "bold");
    EXPECT_TRUE(runs[1].Bold);
    EXPECT_EQ(runs[3].Text, "red");
    EXPECT_EQ(runs[3].Color, QColor(255, 0, 0));
    EXPECT_EQ(runs[0].Family, "Arial");
    // \fs counts half-points, so \fs20 reads as 10 points.
    EXPECT_EQ(runs[0].Points, 10);
    EXPECT_EQ(runs.back().Family, "Courier New");
}

// The inputs are 200000 levels of nesting, a hex escape cut off at the end, out-of-range numeric
// parameters, surplus closing braces and a 1000-letter control word with a 15-digit parameter.
TEST(RichText, HostileInputIsBounded) {
    const std::vector<std::string> inputs = {
        std::string(200000, '{') + "deep" + std::string(200000, '}'), "{\\rtf1 unterminated \\'",
        "{\\rtf1 \\u99999999999999 \\fs-5 \\f999999999 x\\cf77 y}",   "{\\rtf1 }}}} after}",
        "{\\rtf1 \\" + std::string(1000, 'a') + "123456789012345 z}",
    };
    for (const std::string& in : inputs) {
        QTextDocument doc;
        ReadRichText(in, doc);  // no crash, no throw
        // Whatever the reader does with such input, the text it yields stays within 64 characters.
        EXPECT_LE(doc.toPlainText().size(), 64);
    }
    // Text from sibling groups is joined with nothing added between them.
    EXPECT_EQ(RichTextToPlain("{\\rtf1 {\\b x}{\\i y}}"), "xy");
}

// RichTextToPlain reads the source directly, and for every input it must give the same string as
// reading into a QTextDocument and taking its plain text.
TEST(RichText, PlainTextIsWhatTheDocumentGives) {
    // Read straight from the text, as a document read from it gives it.
    const std::vector<std::string> inputs = {
        "{\\rtf1 {\\b x}{\\i y}}",
        "{\\rtf1 one\\par two\\line three\\~four\\_five\\tab six\\par\\par}",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}\\f0\\cf1 caf\\'e9 \\u8364? "
        "\\u-10179?\\u-8694?}",
        "{\\rtf1 {\\*\\unknown hidden} shown {\\pict 0102} \\uc2\\u233 ab c\\'}",
        "{\\rtf1 }}} after",
        std::string("{\\rtf1 ") + std::string(300, '{') + "deep" + std::string(300, '}') + " out}",
        "no group at all \\par second",
    };
    for (const std::string& in : inputs) {
        QTextDocument doc;
        ReadRichText(in, doc);
        // The input is printed on failure, so a mismatch names the case.
        EXPECT_EQ(RichTextToPlain(in), doc.toPlainText().toStdString()) << in;
    }
    // \binN is followed by N bytes of binary data, which are no text (also
    // when they hold braces or backslashes); a count past the end stops.
    EXPECT_EQ(RichTextToPlain("{\\rtf1 A\\bin3 XYZB}"), "AB");
    // After \bin4 and its delimiting space, the four bytes "{}\}" are skipped as data, B sits
    // inside the \pict group, which gives no text, and its closing brace leaves only A and C.
    EXPECT_EQ(RichTextToPlain("{\\rtf1 A{\\pict\\bin4 {}\\}B}C}"), "AC");
    // A \bin count larger than what remains stops the text at the point reached.
    EXPECT_EQ(RichTextToPlain("{\\rtf1 A\\bin99 XY"), "A");
}

// ParseRichText gives the characters, a format index per span and the paragraph breaks, without
// building a QTextDocument.
TEST(RichText, ReaderMakesSpansOfOneFormatAndParagraphs) {
    const TRichTextContent c =
        ParseRichText("{\\rtf1{\\fonttbl{\\f1 Courier New;}}a{\\b b\\i c}d\\par\\f1\\fs30 e\\par\\par}");
    EXPECT_EQ(c.Chars, u"abcde");
    // Each \par records the number of characters read so far: 4 after "abcd", then 5 after "e",
    // then 5 again for the empty paragraph.
    ASSERT_EQ(c.Paragraphs, (std::vector<std::uint32_t>{4, 5, 5}));
    // The spans are a, b, c, d and e: \i inside the bold group makes c a new span, and closing the
    // group starts d.
    ASSERT_EQ(c.Spans.size(), 5u);
    const auto format = [&](std::size_t span) { return c.Formats[c.Spans[span].Format]; };
    EXPECT_FALSE(format(0).Bold);
    EXPECT_TRUE(format(1).Bold);
    EXPECT_FALSE(format(1).Italic);
    EXPECT_TRUE(format(2).Bold && format(2).Italic);
    // d returns to the same format index as a, so equal formats share one entry in Formats.
    EXPECT_EQ(c.Spans[3].Format, c.Spans[0].Format) << "back to the first format after the group";
    // Family is an index into Families; it is checked before being used as an index.
    ASSERT_GE(format(4).Family, 0);
    EXPECT_EQ(c.Families[size_t(format(4).Family)], "Courier New");
    // HalfPoints keeps the \fs value as given, 30 for 15 points.
    EXPECT_EQ(format(4).HalfPoints, 30);
}

// Columns 1 and 2 are 220 pixels wide so six letters fit, and the white background lets dark
// pixels stand for text.
class RichCells : public ::testing::Test {
public:
    void SetUp() override {
        Grid.SetColCount(3);
        Grid.SetRowCount(4);
        Grid.SetColWidths(1, 220);
        Grid.SetColWidths(2, 220);
        Grid.resize(500, 120);
        Grid.SetColor(cb::gfx::clWhite);
        Grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    }
    // Rightmost dark pixel of a cell's text, relative to the cell.
    int InkRight(const QImage& img, int col, int row) {
        // The scan leaves out a few pixels at each edge of the cell so that grid lines do not
        // count as ink; -1 means no dark pixel was found.
        const TRect r = Grid.CellRect(col, row);
        int right = -1;
        for (int y = r.Top + 2; y < r.Bottom - 3; ++y)
            for (int x = r.Left + 2; x < r.Right - 4; ++x)
                if (test::IsDark(test::Px(img, x, y))) right = std::max(right, x - r.Left);
        return right;
    }
    TExtStringGrid Grid;
};

TEST_F(RichCells, BoldRunDrawsWiderThanPlainAndNotAsItsSource) {
    Grid.SetCells(1, 2, "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 {\\b WWWWWW}}");
    Grid.SetCells(2, 2, "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 WWWWWW}");
    // The current cell is moved to row 3, away from the two cells under test.
    Grid.FocusCell(1, 3, true);
    const QImage img = Grid.RenderToImage();
    img.save(QString::fromStdString(std::string(CB_BIN_DIR) + "/../tests/rich-cells.png"));
    const int bold = InkRight(img, 1, 2);
    const int plain = InkRight(img, 2, 2);
    // The plain width must first be above 10 pixels, so the comparisons below are not made against
    // a blank cell.
    ASSERT_GT(plain, 10);
    EXPECT_GT(bold, plain);
    // The source ("{\rtf1...") would run past the six letters by far.
    EXPECT_LT(plain, 120);
}

// A rich text keeps the text margin once more inside the text rectangle a
// plain text is drawn in: the same letters in the same font start that many
// pixels further right.
TEST_F(RichCells, RichTextSitsInsideTheTextMarginOnceMore) {
    Grid.SetCells(1, 2, "{\\rtf1 WWWWWW}");
    Grid.SetCells(2, 2, "WWWWWW");
    Grid.FocusCell(1, 3, true);
    const QImage img = Grid.RenderToImage();
    // The cell is scanned column by column from its left edge, so the first dark pixel found gives
    // the text's left edge; -1 if none.
    const auto inkLeft = [&](int col) {
        const TRect r = Grid.CellRect(col, 2);
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
                if (test::IsDark(test::Px(img, x, y))) return x - r.Left;
        return -1;
    };
    ASSERT_GT(inkLeft(2), 0);
    // For example, if plain ink starts 4 pixels in and TextMargin.X is 2, the rich ink must start
    // 6 pixels in.
    EXPECT_EQ(inkLeft(1), inkLeft(2) + Grid.TextMargin.X);
}

TEST_F(RichCells, MeasuringFollowsTheFormattedText) {
    Grid.SetCells(1, 1, "{\\rtf1\\fs20 {\\b WWWWWW}}");
    Grid.SetCells(1, 2, "{\\rtf1\\fs20 WWWWWW}");
    Grid.SetCells(1, 3, "{\\rtf1\\fs20 W\\par W\\par W}");
    const auto bold = Grid.MeasureCellContent(1, 1, false);
    const auto plain = Grid.MeasureCellContent(1, 2, false);
    const auto lines = Grid.MeasureCellContent(1, 3, false);
    EXPECT_GT(bold.cx, plain.cx);
    EXPECT_LT(plain.cx, 120);
    // Three paragraphs must measure taller than two single-line heights, so each \par has to count
    // as a line.
    EXPECT_GT(lines.cy, 2 * plain.cy);
}

// OnGetEditorType forces the rich editor for every cell; goTabs makes Tab end the edit.
TEST_F(RichCells, RichEditorKeepsTheRunsOfTheCell) {
    Grid.SetOptions(Grid.Options() | goEditing | goTabs);
    Grid.OnGetEditorType = [](QObject*, int, int, TEditorType& kind) { kind = edRichEdit; };
    QApplication::setActiveWindow(&Grid);
    Grid.setFocus();
    Grid.SetCells(1, 1, "{\\rtf1 {\\b bold} plain}");
    Grid.FocusCell(1, 1, true);
    // Unchanged: the cell keeps its text as it was.
    QTest::keyClick(&Grid, Qt::Key_F2);
    ASSERT_TRUE(Grid.EditorShown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // An edit with no change must leave the source string exactly as it was, not as the writer
    // would rewrite it.
    EXPECT_EQ(Grid.Cells(1, 1), "{\\rtf1 {\\b bold} plain}");
    Grid.FocusCell(1, 1, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    // The typed text goes in at the caret, after "plain", and should take the plain format of the
    // run before it.
    QTest::keyClicks(QApplication::focusWidget(), " more");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTextDocument doc;
    ReadRichText(Grid.Cells(1, 1), doc);
    EXPECT_EQ(doc.toPlainText(), "bold plain more");
    const std::vector<TRun> runs = Runs(doc);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].Text, "bold");
    EXPECT_TRUE(runs[0].Bold);
    EXPECT_FALSE(runs[1].Bold);
}

// The rich-text editor reports every move of its caret or selection through
// the grid, once per move; opening it on the cell's text reports nothing.
TEST_F(RichCells, RichEditorReportsSelectionChanges) {
    Grid.SetOptions(Grid.Options() | goEditing);
    Grid.OnGetEditorType = [](QObject*, int, int, TEditorType& kind) { kind = edRichEdit; };
    std::vector<QObject*> senders;
    // Every report is collected so that both the count and the sender can be checked per key.
    Grid.OnRichEditSelectionChange = [&](QObject* sender) { senders.push_back(sender); };
    QApplication::setActiveWindow(&Grid);
    Grid.setFocus();
    Grid.SetCells(1, 1, "{\\rtf1 {\\b bold} plain}");
    Grid.FocusCell(1, 1, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    ASSERT_TRUE(Grid.EditorShown());
    // Loading the cell's text into the editor must not count as a selection change.
    EXPECT_TRUE(senders.empty()) << "opening";
    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        size_t Reports;
    } steps[] = {
        {"caret left", Qt::Key_Left, Qt::NoModifier, 1},
        {"selection to the start", Qt::Key_Home, Qt::ShiftModifier, 1},
        {"select all", Qt::Key_A, Qt::ControlModifier, 1},
        {"shift+end with the caret at the end already", Qt::Key_End, Qt::ShiftModifier, 0},
        {"typed text", Qt::Key_X, Qt::NoModifier, 1},
    };
    for (const auto& s : steps) {
        senders.clear();
        QTest::keyClick(QApplication::focusWidget(), s.Key, s.Mods);
        EXPECT_EQ(senders.size(), s.Reports) << s.Name;
        // Each report names the grid as its sender, not the editor widget.
        for (QObject* sender : senders) EXPECT_EQ(sender, &Grid) << s.Name;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(Grid.EditorShown());
}

// Up and Down in the rich-text editor: with WordWrap or Multilinecells they
// move the caret between the lines of the text; without either they end the
// edit and move the grid's current cell.
TEST_F(RichCells, RichEditorUpAndDownStayInTheTextOnlyWithWrapOrLines) {
    Grid.SetOptions(Grid.Options() | goEditing);
    Grid.OnGetEditorType = [](QObject*, int, int, TEditorType& kind) { kind = edRichEdit; };
    QApplication::setActiveWindow(&Grid);
    const struct {
        const char* Name;
        bool Wrap, Lines;
        bool Stays;
    } cases[] = {
        {"plain", false, false, false},
        {"word wrap", true, false, true},
        {"multi-line cells", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both settings are set on every pass, so one case's settings do not carry into the next.
        Grid.SetWordWrap(c.Wrap);
        Grid.SetMultilinecells(c.Lines);
        Grid.SetCells(1, 2, "{\\rtf1 one\\par two}");
        Grid.setFocus();
        Grid.FocusCell(1, 2, true);
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        auto* edit = qobject_cast<QTextEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Up);
        EXPECT_EQ(Grid.EditorShown(), c.Stays);
        // Without wrap or multi-line cells, Up ends the edit and the current row goes from 2 to 1.
        EXPECT_EQ(Grid.Row(), c.Stays ? 2 : 1);
        if (c.Stays) {
            EXPECT_EQ(edit->textCursor().blockNumber(), 0) << "the caret went up a line";
            QTest::keyClick(edit, Qt::Key_Down);
            EXPECT_TRUE(Grid.EditorShown());
            EXPECT_EQ(edit->textCursor().blockNumber(), 1);
            QTest::keyClick(edit, Qt::Key_Escape);
        }
        EXPECT_FALSE(Grid.EditorShown());
        // Neither moving the caret nor leaving the editor may change the cell's text.
        EXPECT_EQ(Grid.Cells(1, 2), "{\\rtf1 one\\par two}");
    }
}

// With SizeWhileTyping.Height the row grows with the lines typed, never past
// the bottom of the grid; the text loaded when the editor opens does not
// resize it.
TEST_F(RichCells, RichEditorGrowsTheRowWhileTyping) {
    Grid.SetOptions(Grid.Options() | goEditing);
    Grid.OnGetEditorType = [](QObject*, int, int, TEditorType& kind) { kind = edRichEdit; };
    int sized = -1;
    Grid.OnEndRowSize = [&](QObject*, int row) { sized = row; };
    QApplication::setActiveWindow(&Grid);
    const struct {
        const char* Name;
        bool Sizing;
        int Row;
        const char* Loaded;
        int Lines;
        bool Grows;
    } cases[] = {
        {"typed lines grow the row", true, 1, "", 3, true},
        {"no sizing", false, 1, "", 3, false},
        {"loaded lines do not", true, 1, "{\\rtf1 a\\par b\\par c\\par d}", 0, false},
        {"never past the bottom", true, 3, "", 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Row heights are reset at the start of every case, so growth left from an earlier case
        // does not count.
        const int before = Grid.DefaultRowHeight();
        for (int r = 1; r < Grid.RowCount(); ++r) Grid.SetRowHeights(r, before);
        Grid.SizeWhileTyping.Height = c.Sizing;
        Grid.SetCells(1, c.Row, c.Loaded);
        sized = -1;
        Grid.setFocus();
        Grid.FocusCell(1, c.Row, true);
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        // Opening the editor on four loaded paragraphs must leave the row height as it was.
        EXPECT_EQ(Grid.RowHeights(c.Row), before) << "opening";
        for (int i = 0; i < c.Lines; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), "x");
        }
        EXPECT_EQ(Grid.RowHeights(c.Row) > before, c.Grows);
        EXPECT_EQ(sized, c.Grows ? c.Row : -1);
        // The row's bottom may pass the bottom of the cell area by at most 5 pixels, even after 12
        // typed lines in row 3.
        EXPECT_LE(Grid.CellRect(1, c.Row).Top + Grid.RowHeights(c.Row) - 5, Grid.CellArea().Bottom);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(Grid.EditorShown());
    }
}

// A rich text far larger than its cell is drawn as what shows of it: the
// cell looks as it does with a text that holds just that part.
TEST_F(RichCells, HugeRichTextsDrawWhatShows) {
    struct TCase {
        const char* name;
        std::string huge, small;
    };
    // Alternates \b x and \b0 y, so each toggle adds one one-character span of the other weight.
    auto toggles = [](int count) {
        std::string t = "{\\rtf1\\fs20 ";
        for (int i = 0; i < count; ++i) t += i % 2 ? "\\b0 y" : "\\b x";
        return t + "}";
    };
    // \fs144 is 144 half-points, 72 points, so one line is taller than the 60-pixel row.
    auto paragraphs = [](int count) {
        std::string t = "{\\rtf1\\fs144 ";
        for (int i = 0; i < count; ++i) t += "line " + std::to_string(i) + "\\par ";
        return t + "}";
    };
    const TCase cases[] = {
        {"40,000 bold toggles", toggles(40000), toggles(1000)},
        {"20,000 paragraphs at 72 points", paragraphs(20000), paragraphs(5)},
    };
    // A row tall enough for some of a 72-point line inside the text margins.
    Grid.resize(500, 200);
    Grid.SetRowHeights(2, 60);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRect r = Grid.CellRect(1, 2);
        Grid.SetCells(1, 2, c.huge);
        // Only the cell's rectangle is compared, cut from the whole render.
        const QImage huge = Grid.RenderToImage().copy(r.Left, r.Top, r.Width(), r.Height());
        Grid.SetCells(1, 2, c.small);
        const QImage small = Grid.RenderToImage().copy(r.Left, r.Top, r.Width(), r.Height());
        // Pixel equality shows that the huge text is drawn exactly as the small one that holds the
        // part on view.
        EXPECT_EQ(huge, small);
        int dark = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) dark += test::IsDark(test::Px(small, x, y));
        // Requiring more than 10 dark pixels keeps two blank cells from passing as equal.
        EXPECT_GT(dark, 10);
    }
}

}  // namespace
