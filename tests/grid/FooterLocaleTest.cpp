// The footer row's calculations read the column's numbers as the grid reads
// a cell's number, under the user's separators.
#include "grid/ExtStringGrid.h"
#include "grid/data/GridClipboard.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <string>

using namespace cb::grid;

namespace {

// Decimal comma, thousands dot: "1.500" is fifteen hundred.
struct CommaLocaleFooter : ::testing::Test {
    cb::rtl::TFormatSettings saved = cb::rtl::FormatSettings();
    TExtStringGrid grid;
    void SetUp() override {
        auto& fs = cb::rtl::FormatSettings();
        fs.DecimalSeparator = ',';
        fs.ThousandSeparator = '.';
        grid.SetColCount(2);
        grid.SetRowCount(5);  // header, three values, footer
        grid.SetOptions(grid.Options() | goEditing);
        grid.FloatingFooter.SetVisible(true);
    }
    void TearDown() override { cb::rtl::FormatSettings() = saved; }
};

}  // namespace

// Typed or pasted numbers with thousands marks count at their value in every
// calculation the footer offers, and in the public column calculations.
TEST_F(CommaLocaleFooter, ThousandsMarksCountAtTheirValue) {
    TGridClipboard(grid).PasteTabText(1, 1, "1.500\r\n2,5\r\n-1.000,5");
    ASSERT_EQ(grid.Cells(1, 3), "-1.000,5");
    EXPECT_EQ(grid.GetCellFloat(1, 1), 1500);
    EXPECT_EQ(grid.SumColumnRange(1, 1, 3), 502);
    EXPECT_EQ(grid.MinColumnRange(1, 1, 3), -1000.5);
    EXPECT_EQ(grid.MaxColumnRange(1, 1, 3), 1500);

    const struct {
        int kind;
        const char* text;
    } cases[] = {{1, "502,00"}, {2, "167,33"}, {3, "3,00"}, {4, "-1000,50"}, {5, "1500,00"}};
    for (const auto& c : cases) {
        grid.EnsureCellProperties(1, 4)->FooterCalcKind = std::uint8_t(c.kind);
        // A change of the cells recomputes the footer.
        TGridClipboard(grid).PasteTabText(1, 2, "2,5");
        EXPECT_EQ(grid.Cells(1, 4), c.text) << "kind " << c.kind;
    }
    // Numbers in their plain form still count.
    grid.SetCellText(1, 3, "1e5");
    grid.SetCellText(1, 2, "+3");
    EXPECT_EQ(grid.SumColumnRange(1, 2, 3), 100003);
}
