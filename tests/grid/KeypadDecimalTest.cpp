// The keypad's decimal key under a locale whose decimal separator is a
// comma: with ExcelStyleDecimalSeparator it types the comma, also as the
// key that opens the editor; the main keyboard's "." stays a full stop.
#include "platform/rtl/FormatSettings.h"
#include "tests/grid/EditingTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

class KeypadDecimal : public EditingFixture {};

TEST_F(KeypadDecimal, TypesTheLocalesSeparatorFromTheFirstKeyOn) {
    cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    const cb::rtl::TFormatSettings saved = fs;
    struct TRestore {
        cb::rtl::TFormatSettings& Fs;
        cb::rtl::TFormatSettings Saved;
        ~TRestore() { Fs = Saved; }
    } restore{fs, saved};
    fs.DecimalSeparator = ',';
    for (bool excel : {true, false}) {
        Grid.ExcelStyleDecimalSeparator = excel;
        Grid.SetCells(2, 2, "");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        // Keypad ".", keypad ".", main ".", then Enter.
        QTest::keyClick(&Grid, Qt::Key_Period, Qt::KeypadModifier);
        ASSERT_TRUE(Grid.EditorShown());
        QTest::keyClick(Focus(), Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClick(Focus(), Qt::Key_Period);
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_EQ(Grid.Cells(2, 2), excel ? ",,." : "...");
    }
}

}  // namespace
