// Typed reads of cells: a number reads as the cell shows it, with an
// exponent or with the group marks the user's locale writes; and the wide
// combo's items.
#include "grid/ExtStringGrid.h"
#include "grid/controls/UniControls.h"
#include "grid/util/NumberUtils.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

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
