// Typed reads of cells: a number reads as the cell shows it, with an
// exponent or with the group marks the user's locale writes; and the wide
// combo's items.
#include "grid/ExtStringGrid.h"
#include "grid/controls/UniControls.h"
#include "grid/util/NumberUtils.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/common/TestSupport.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace cb::grid;

namespace {

std::string FloatError(const TExtStringGrid& grid, int col, int row) {
    try {
        grid.GetCellFloat(col, row);
        return "read";
    } catch (const EExtGridError& e) {
        return e.what();
    }
}

TEST(TypedNumbers, AFloatWrittenWithAnExponentReadsBackWhole) {
    TExtStringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(3);
    const struct {
        const char* Format;
        double Value;
        const char* Shown;
    } cases[] = {{"%g", 1.5e10, "1.5e+10"}, {"%e", 1.5e10, "1.500000e+10"}, {"%g", -2.5e-7, "-2.5e-07"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        grid.FloatFormat = c.Format;
        grid.SetCellFloat(1, 1, c.Value);
        EXPECT_EQ(grid.Cells(1, 1), c.Shown);
        EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), c.Value);
        EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), grid.SumColumnRange(1, 1, 1));
    }
    // Typed by hand: "E" too; a number too large to hold is no number.
    grid.SetCells(1, 1, "2E3");
    EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), 2000);
    grid.SetCells(1, 1, "1e400");
    EXPECT_EQ(FloatError(grid, 1, 1), "Cell does not contain a float value");
    // Text after a number still ends it; a lone "e" is no exponent.
    grid.SetCells(1, 1, "12 each");
    EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), 12);
    grid.SetCells(1, 1, "3e");
    EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), 3);
}

// The process-wide settings put back when the test ends.
struct KeptSettings {
    cb::rtl::TFormatSettings Kept = cb::rtl::FormatSettings();
    ~KeptSettings() { cb::rtl::FormatSettings() = Kept; }
};

// Numbers written the locale's way, with the group mark the locale uses
// (a narrow or plain no-break space, a right single quotation mark), are
// numbers: they align right and read as their value.
TEST(TypedNumbers, LocaleGroupMarksReadAsNumbers) {
    for (const char* name : {"fr_FR", "ru_RU", "sv_SE", "de_CH", "en_US"}) {
        SCOPED_TRACE(name);
        const KeptSettings keep;
        const QLocale locale{QString::fromLatin1(name)};
        cb::os::LoadRegionalSettings(locale);
        const std::string written = locale.toString(1234567.5, 'f', 1).toStdString();
        EXPECT_EQ(NumberTextKind(written), ntkFloat) << written;
        EXPECT_EQ(NumberTextKind(locale.toString(1234567).toStdString()), ntkFloat);
        TExtStringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(2);
        grid.AutoNumAlign = true;
        grid.SetCells(1, 1, written);
        EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), 1234567.5) << written;
        TVAlignment v = vtaTop;
        EXPECT_EQ(grid.ResolveTextAlignment(1, 1, v), taRightJustify) << written;
        // Marks too close together are no grouping.
        const std::string mark = locale.groupSeparator().toStdString();
        EXPECT_EQ(NumberTextKind("1" + mark + "2" + mark + "3"), ntkNotANumber);
    }
}

// Negative numbers as locales that write the minus sign U+2212 show them:
// a number, right-aligned, and read back negative.
TEST(TypedNumbers, TheMinusSignOfTheLocaleKeepsANumberNegative) {
    for (const char* name : {"sv_SE", "fi_FI", "nb_NO"}) {
        SCOPED_TRACE(name);
        const KeptSettings keep;
        const QLocale locale{QString::fromLatin1(name)};
        cb::os::LoadRegionalSettings(locale);
        TExtStringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(3);
        grid.AutoNumAlign = true;
        const struct {
            std::string written;
            double value;
            TNumberTextKind kind;
        } cases[] = {
            {locale.toString(-1234567.5, 'f', 1).toStdString(), -1234567.5, ntkFloat},
            {locale.toString(-12).toStdString(), -12, ntkInteger},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.written);
            ASSERT_EQ(c.written.rfind("\xE2\x88\x92", 0), 0u) << "the locale writes U+2212";
            EXPECT_EQ(NumberTextKind(c.written), c.kind);
            grid.SetCells(1, 1, c.written);
            EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), c.value);
            TVAlignment v = vtaTop;
            EXPECT_EQ(grid.ResolveTextAlignment(1, 1, v), taRightJustify);
        }
        EXPECT_EQ(NumberTextKind("\xE2\x88\x92"
                                 "1\xE2\x88\x92"
                                 "2"),
                  ntkNotANumber)
            << "two minus signs";
    }
}

// The process under a locale whose '.' groups thousands, as the program
// runs there: the C library's locale (generated with localedef, as the
// locales package allows) and the format settings read from Qt's.
class DotGroupingLocale {
public:
    explicit DotGroupingLocale(const char* name) {
        // Each locale is generated once for all the tests.
        static const cbtest::TempDir dir;
        const std::string utf8 = std::string(name) + ".UTF-8";
        const std::string command = "test -d '" + dir.file(utf8) + "' || localedef -i " + std::string(name) +
                                    " -f UTF-8 '" + dir.file(utf8) + "' >/dev/null 2>&1";
        Ready = std::system(command.c_str()) == 0 && setenv("LOCPATH", dir.path().c_str(), 1) == 0 &&
                std::setlocale(LC_ALL, utf8.c_str()) != nullptr;
        cb::os::LoadRegionalSettings(QLocale(QString::fromLatin1(name)));
    }
    ~DotGroupingLocale() {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    bool Ready = false;

private:
    KeptSettings FKept;
};

constexpr const char* kDotGroupingLocales[] = {"de_DE", "it_IT", "es_ES"};

// "%n" groups the whole part with the locale's mark and writes its decimal
// separator, also where the mark is '.': the text reads back as the value,
// written by SetCellFloat or shown through OnGetFloatFormat.
TEST(TypedNumbers, ThousandsFormatWhereDotsGroupThousands) {
    for (const char* name : kDotGroupingLocales) {
        SCOPED_TRACE(name);
        const DotGroupingLocale locale(name);
        ASSERT_TRUE(locale.Ready) << "localedef (libc-bin, locales) is needed";
        ASSERT_EQ(cb::rtl::FormatSettings().ThousandSeparator, '.');
        TExtStringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(3);
        grid.FloatFormat = "%.2n";
        const struct {
            double Value;
            const char* Shown;
        } cases[] = {{1234.5, "1.234,50"},
                     {1234567.25, "1.234.567,25"},
                     {-1234567.25, "-1.234.567,25"},
                     {999.5, "999,50"},
                     {0.25, "0,25"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Shown);
            grid.SetCellFloat(1, 1, c.Value);
            EXPECT_EQ(grid.Cells(1, 1), c.Shown);
            EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), c.Value);
        }
        grid.FloatFormat = "%.0n";
        grid.SetCellFloat(1, 1, 1234567);
        EXPECT_EQ(grid.Cells(1, 1), "1.234.567");
        // A cell shown through the format event.
        grid.OnGetFloatFormat = [](QObject*, int, int, bool&, std::string& format) { format = "%.2n"; };
        grid.SetCells(1, 2, "1234567,25");
        EXPECT_EQ(grid.GetFloatFormattedText(1, 2), "1.234.567,25");
    }
}

// A number text reads one way in every read: GetCellFloat and the column
// calculations agree, an exponent's mantissa taking '.' or the decimal
// separator as its point also where '.' groups thousands.
TEST(TypedNumbers, OneReadingOfANumberForEveryRead) {
    for (const char* name : kDotGroupingLocales) {
        SCOPED_TRACE(name);
        const DotGroupingLocale locale(name);
        ASSERT_TRUE(locale.Ready) << "localedef (libc-bin, locales) is needed";
        TExtStringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(2);
        const struct {
            const char* Text;
            double Value;
        } cases[] = {{"1.5e+10", 1.5e10}, {"-2.5E-3", -0.0025},    {"1,5e3", 1500}, {"2e3", 2000},
                     {"1.234,5", 1234.5}, {"1.500", 1500},         {"+3", 3},       {" 7,25 ", 7.25},
                     {"1.234e2", 123.4},  {"-1.234.567", -1234567}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Text);
            grid.SetCells(1, 1, c.Text);
            EXPECT_DOUBLE_EQ(grid.GetCellFloat(1, 1), c.Value);
            EXPECT_DOUBLE_EQ(grid.SumColumnRange(1, 1, 1), c.Value);
        }
    }
}

// Where '.' groups thousands, a '.' that groups no thousands ("0.5",
// "12.34", one after the decimal comma) makes the text no number: it is
// shown as typed, not read as 5 or 1234 and shown as "5,00".
TEST(TypedNumbers, AGroupMarkThatGroupsNoThousandsIsNoNumber) {
    for (const char* name : kDotGroupingLocales) {
        SCOPED_TRACE(name);
        const DotGroupingLocale locale(name);
        ASSERT_TRUE(locale.Ready) << "localedef (libc-bin, locales) is needed";
        const struct {
            const char* Text;
            TNumberTextKind Kind;
        } cases[] = {{"0.5", ntkNotANumber},      {"1.5", ntkNotANumber},     {"12.34", ntkNotANumber},
                     {"1.234.56", ntkNotANumber}, {"1,500.5", ntkNotANumber}, {"1.2345", ntkNotANumber},
                     {"1.234", ntkFloat},         {"1.234.567,5", ntkFloat},  {"-12.345,25", ntkFloat},
                     {"0,5", ntkFloat},           {"1234", ntkInteger}};
        TExtStringGrid grid;
        grid.SetColCount(2);
        grid.SetRowCount(2);
        grid.OnGetFloatFormat = [](QObject*, int, int, bool&, std::string& format) { format = "%.2n"; };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Text);
            EXPECT_EQ(NumberTextKind(c.Text), c.Kind);
            grid.SetCells(1, 1, c.Text);
            if (c.Kind == ntkNotANumber) EXPECT_EQ(grid.GetFloatFormattedText(1, 1), c.Text);
        }
    }
}

TEST(TypedNumbers, WideComboItemsEndAtTheirFirstNulAndRefuseInsertsPastTheEnd) {
    TExtGridUniComboBox combo;
    TWideStrings& items = combo.Items();
    items.Add(u"red");
    items.Add(std::u16string(u"blue\0hidden", 11));
    EXPECT_EQ(items.Get(1), u"blue");
    for (int index : {3, -1}) {
        try {
            items.Insert(index, u"green");
            ADD_FAILURE() << "inserted at " << index;
        } catch (const EOutOfResources& e) {
            EXPECT_STREQ(e.what(), "Unable to insert a line");
        }
    }
    items.Insert(2, u"green");
    EXPECT_EQ(items.Get(2), u"green");
    EXPECT_EQ(items.GetCount(), 3);
}

// The in-place edit is there once an edit made it.
TEST(TypedNumbers, TheInplaceEditIsReachable) {
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetOptions(grid.Options() | goEditing);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.GetInplaceEdit(), nullptr);
    grid.FocusCell(1, 1, true);
    QTest::keyClicks(&grid, "7");
    ASSERT_NE(grid.GetInplaceEdit(), nullptr);
    EXPECT_TRUE(grid.GetInplaceEdit()->isVisible());
    EXPECT_EQ(grid.GetInplaceEdit()->toPlainText(), "7");
}

}  // namespace
