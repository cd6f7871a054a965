// Sorting checked as tables: a column of texts, a style, a direction, and
// the order expected.
#include "LifetimeTestSupport.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/GridSort.h"
#include "grid/draw/GridImageList.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <QLocale>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <stdexcept>

using namespace cb::grid;

namespace {

// A grid with one fixed row and the texts in column 1 (column 2 holds the
// original position, so rows can be followed).
void Fill(TExtStringGrid& grid, const std::vector<std::string>& texts) {
    grid.SetColCount(3);
    grid.SetRowCount(int(texts.size()) + 1);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    for (int i = 0; i < int(texts.size()); ++i) {
        grid.SetCells(1, i + 1, texts[size_t(i)]);
        grid.SetCells(2, i + 1, std::to_string(i));
    }
}

std::vector<std::string> Column(const TExtStringGrid& grid, int col, int first = 1) {
    std::vector<std::string> out;
    for (int r = first; r < grid.RowCount(); ++r) out.push_back(grid.Cells(col, r));
    return out;
}

struct SortCase {
    const char* name;
    std::vector<std::string> texts;
    TSortStyle style;  // ssAutomatic: no OnGetFormat
    const char* prefix;
    const char* suffix;
    TSortDirection direction;
    std::vector<std::string> expected;
};

}  // namespace

TEST(SortTest, ColumnsByStyle) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto locale = cb::rtl::OnScopeExit([] { QLocale::setDefault(QLocale::c()); });
    const SortCase cases[] = {
        {"numbers", {"10", "9", "100", "-3"}, ssAutomatic, "", "", sdAscending, {"-3", "9", "10", "100"}},
        {"numbers descending", {"10", "9", "100"}, ssAutomatic, "", "", sdDescending, {"100", "10", "9"}},
        {"thousand separators",
         {"1,200", "950", "12,000.5"},
         ssAutomatic,
         "",
         "",
         sdAscending,
         {"950", "1,200", "12,000.5"}},
        // A text that holds no number after its suffix goes out sorts as a
        // text after the numbers ("12.5kg" read as 125 would put it last
        // by chance, and "abc" first as 0): a sound mend kept on purpose.
        {"suffixed",
         {"40 kg", "5 kg", "12.5kg", "abc"},
         ssNumeric,
         "",
         " kg",
         sdAscending,
         {"5 kg", "40 kg", "12.5kg", "abc"}},
        // Likewise "-7x" sorts as a text after the numbers, not as 7.
        {"prefixed", {"$30", "$4", "-7x", "$-2"}, ssNumeric, "$", "", sdAscending, {"$-2", "$4", "$30", "-7x"}},
        {"financial", {"1,000", "200", "3,000,000"}, ssFinancial, "", "", sdAscending, {"200", "1,000", "3,000,000"}},
        {"dates day first",
         {"02/01/2024", "01/02/2024", "31/12/2023", "45/45/2024"},
         ssShortDateEU,
         "",
         "",
         sdAscending,
         {"45/45/2024", "31/12/2023", "02/01/2024", "01/02/2024"}},
        {"dates month first",
         {"02/01/2024", "01/02/2024", "12/31/2023"},
         ssShortDateUS,
         "",
         "",
         sdAscending,
         {"12/31/2023", "01/02/2024", "02/01/2024"}},
        {"automatic dates",
         {"15/03/2024", "01/12/2023", "02/03/2024"},
         ssAutomatic,
         "",
         "",
         sdAscending,
         {"01/12/2023", "02/03/2024", "15/03/2024"}},
        {"bytes", {"b", "A", "a", "B"}, ssAlphabetic, "", "", sdAscending, {"A", "B", "a", "b"}},
        {"no case", {"b", "A", "a", "B"}, ssAlphaNoCase, "", "", sdAscending, {"A", "a", "b", "B"}},
        {"locale",
         {"f", "\xC3\xA9t\xC3\xA9", "e", "Ezra"},
         ssAnsiAlphaNoCase,
         "",
         "",
         sdAscending,
         {"e", "\xC3\xA9t\xC3\xA9", "Ezra", "f"}},
        {"locale with case", {"b", "B", "a"}, ssAnsiAlphaCase, "", "", sdAscending, {"a", "b", "B"}},
        {"mixed column",
         {"b", "10", "", "2", "a", "9/1/2020"},
         ssAutomatic,
         "",
         "",
         sdAscending,
         {"", "2", "10", "9/1/2020", "a", "b"}},
        {"text that only starts like a number",
         {"10/x", "123/4", "2"},
         ssAutomatic,
         "",
         "",
         sdAscending,
         {"2", "10/x", "123/4"}},
        {"html", {"<b>b</b>", "a", "<i>c</i>"}, ssHTML, "", "", sdAscending, {"a", "<b>b</b>", "<i>c</i>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid grid;
        Fill(grid, c.texts);
        if (c.style != ssAutomatic) {
            grid.OnGetFormat = [&](QObject*, int, TSortStyle& style, std::string& prefix, std::string& suffix) {
                style = c.style;
                prefix = c.prefix;
                suffix = c.suffix;
            };
        }
        grid.SortSettings.Column = 1;
        grid.SortSettings.Direction = c.direction;
        grid.SortByColumn();
        EXPECT_EQ(Column(grid, 1), c.expected);
    }
}

TEST(SortTest, TiesFooterBlanksAndFixedColumn) {
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(6);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    grid.SetFixedFooters(1);
    const char* rows[][3] = {{"b", "2", "x"}, {"a", "9", "y"}, {"b", "1", "z"}, {"a", "9", "w"}};
    for (int r = 0; r < 4; ++r) {
        grid.SetCells(0, r + 1, std::to_string(r + 1));
        for (int c = 0; c < 3; ++c) grid.SetCells(c + 1, r + 1, rows[r][c]);
    }
    grid.SetCells(1, 5, "Total");
    grid.SortSettings.NormalCellsOnly = true;
    grid.SortSettings.Column = 1;
    grid.SortByColumn();
    // Ties go to the columns on the right, never the left.
    EXPECT_EQ(Column(grid, 3), (std::vector<std::string>{"w", "y", "z", "x", ""}));
    EXPECT_EQ(Column(grid, 1).back(), "Total") << "the footer row stays last";
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"1", "2", "3", "4", ""})) << "row numbers stay";

    grid.SortSettings.Full = false;
    grid.SortSettings.Direction = sdDescending;
    grid.SortByColumn();
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"b", "b", "a", "a", "Total"}));
    EXPECT_EQ(Column(grid, 3), (std::vector<std::string>{"z", "x", "w", "y", ""})) << "equal rows keep their order";

    // Blanks last in both directions.
    grid.SetCells(2, 2, "");
    grid.SortSettings.Column = 2;
    grid.SortSettings.IgnoreBlanks = true;
    grid.SortSettings.BlankPos = blLast;
    for (auto dir : {sdAscending, sdDescending}) {
        grid.SortSettings.Direction = dir;
        grid.SortByColumn();
        EXPECT_EQ(grid.Cells(2, 4), "") << "direction " << dir;
    }
}

// An index entry's own direction decides where blanks go: a descending
// entry (a second Shift-click on its header) keeps them first or last as a
// descending plain sort does, whatever direction the plain sort was left in.
TEST(SortTest, BlanksKeepTheirPlaceInEachIndexEntrysDirection) {
    const struct {
        bool entryDescending;
        TSortBlankPosition pos;
        std::vector<std::string> expected;
    } cases[] = {
        {false, blFirst, {"", "", "a", "b", "c"}},
        {false, blLast, {"a", "b", "c", "", ""}},
        {true, blFirst, {"", "", "c", "b", "a"}},
        {true, blLast, {"c", "b", "a", "", ""}},
    };
    for (const auto& c : cases)
        for (TSortDirection plain : {sdAscending, sdDescending}) {
            SCOPED_TRACE(std::string(c.entryDescending ? "descending" : "ascending") + " entry, blanks " +
                         (c.pos == blFirst ? "first" : "last") + ", plain direction " + std::to_string(plain));
            TExtStringGrid grid;
            Fill(grid, {"b", "", "a", "c", ""});
            grid.SortSettings.IgnoreBlanks = true;
            grid.SortSettings.BlankPos = c.pos;
            grid.SortSettings.Direction = plain;
            grid.SortIndexes.AddIndex(1, !c.entryDescending);
            grid.SortByIndex();
            EXPECT_EQ(Column(grid, 1), c.expected);
        }
}

TEST(SortTest, IndexedSortWithDirections) {
    TExtStringGrid grid;
    Fill(grid, {"b", "a", "b", "a"});
    for (int r = 1; r <= 4; ++r) grid.SetCells(2, r, std::to_string(r));
    grid.SortIndexes.AddIndex(1, true);
    grid.SortIndexes.AddIndex(2, false);
    grid.SortByIndex();
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"a", "a", "b", "b"}));
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"4", "2", "3", "1"}));
    grid.SortIndexes.ToggleIndex(1);
    EXPECT_TRUE(TSortIndexList::Descending(grid.SortIndexes.Item(0)));

    grid.SortIndexes.Clear();
    try {
        grid.SortByIndex();
        FAIL();
    } catch (const EExtGridError& e) {
        EXPECT_STREQ(e.what(), "No indexes specified for indexed sort");
    }
}

TEST(SortTest, CheckBoxesAndNodeGroups) {
    TExtStringGrid boxes;
    Fill(boxes, {"", "", ""});
    for (int r = 1; r <= 3; ++r) {
        TCellGraphic* g = boxes.CreateCellGraphic(1, r);
        g->CellType = ctCheckBox;
        g->CellBoolean = r != 2;
    }
    boxes.SortSettings.Column = 1;
    boxes.SortByColumn();
    EXPECT_EQ(Column(boxes, 2), (std::vector<std::string>{"1", "0", "2"})) << "unticked first, objects travel";

    // Two groups under node rows and a footer row below the last group.
    TExtStringGrid tree;
    Fill(tree, {"Group A", "c", "a", "b", "Group B", "z", "y", "Sum"});
    tree.SetFixedFooters(1);
    for (int r : {1, 5}) {
        TCellGraphic* g = tree.CreateCellGraphic(0, r);
        g->CellType = ctNode;
        g->CellIndex = r == 1 ? 4 : 3;
    }
    tree.SortSettings.Column = 1;
    // The cursor follows its row through a sort of the groups, also without
    // MoveRowOnSort (a plain sort keeps the row number then).
    ASSERT_FALSE(tree.Navigation.MoveRowOnSort);
    tree.FocusCell(1, 2, true);  // c
    tree.SortNodeGroups();
    EXPECT_EQ(Column(tree, 1), (std::vector<std::string>{"Group A", "a", "b", "c", "Group B", "y", "z", "Sum"}));
    EXPECT_EQ(tree.Row(), 4) << "the cursor went with c";
    tree.SortSettings.Direction = sdDescending;
    tree.SortByColumn();
    EXPECT_EQ(tree.Row(), 4) << "a plain sort keeps the row number";
}

// Image cells order by their image index (cells without one first); data
// check boxes by whether their text is the check-true text, unticked first.
TEST(SortTest, ImagesAndDataCheckBoxes) {
    TExtStringGrid images;
    Fill(images, {"", "", "", ""});
    TGridImageList list(16, 16);
    images.GridImages = &list;
    images.SetCellImageIndex(1, 1, 3, haLeft, vaTop);
    images.SetCellImageIndex(1, 3, 1, haLeft, vaTop);
    images.SetCellImageIndex(1, 4, 2, haLeft, vaTop);
    images.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssImages; };
    images.SortSettings.Column = 1;
    images.SortByColumn();
    EXPECT_EQ(Column(images, 2), (std::vector<std::string>{"1", "2", "3", "0"}));
    images.SortSettings.Direction = sdDescending;
    images.SortByColumn();
    EXPECT_EQ(Column(images, 2), (std::vector<std::string>{"0", "3", "2", "1"}));

    TExtStringGrid boxes;
    Fill(boxes, {"Y", "N", "Y", "N"});
    for (int r = 1; r <= 4; ++r) boxes.CreateCellGraphic(1, r)->CellType = ctDataCheckBox;
    boxes.SortSettings.Column = 1;
    boxes.SortSettings.Full = false;
    boxes.SortByColumn();
    EXPECT_EQ(Column(boxes, 2), (std::vector<std::string>{"1", "3", "0", "2"}));
    boxes.OnGetCheckTrue = [](QObject*, int, int, std::string& text) { text = "N"; };
    boxes.SortByColumn();
    EXPECT_EQ(Column(boxes, 1), (std::vector<std::string>{"Y", "Y", "N", "N"}));
}

TEST(SortTest, AFailingCompareLeavesTheGridAsItWas) {
    TExtStringGrid grid;
    Fill(grid, {"c", "a", "b", "d"});
    grid.SetRowHeights(2, 40);
    grid.FocusCell(1, 3, true);
    grid.Navigation.MoveRowOnSort = true;
    int calls = 0;
    grid.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssCustom; };
    grid.OnCustomCompare = [&](QObject*, const std::string& a, const std::string& b, int& res) {
        if (++calls == 4) throw std::runtime_error("compare failed");
        res = a.compare(b);
    };
    grid.SortSettings.Column = 1;
    EXPECT_THROW(grid.SortByColumn(), std::runtime_error);
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(grid.RowCount(), 5) << "no scratch rows left behind";
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.RepaintSuspendCount(), 0);

    // The same sort without the failure: the cursor and the height follow.
    calls = -1000;
    grid.SortByColumn();
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(grid.Row(), 2) << "the cursor follows its row (b)";
    EXPECT_EQ(grid.RowHeights(1), 40) << "the height travels with a";
}

// A sorted row takes its height, its cells' objects and its mark along, the
// positions below follow the new heights, and a display hook's text is
// what is sorted; with SingleColumn only the sort column's cells move.
TEST(SortTest, RowsMoveWholeAndTheShownTextIsSorted) {
    TExtStringGrid grid;
    Fill(grid, {"d", "b", "a", "c"});
    grid.MouseActions.DisjunctRowSelect = true;
    grid.Navigation.MoveRowOnSort = true;
    for (int r = 1; r <= 4; ++r) {
        grid.SetRowHeights(r, 10 * r);
        grid.EnsureCellProperties(2, r)->FontColor = TColor(r);
    }
    grid.SetRowSelected(2, true);                   // b
    ASSERT_GT(grid.GetPlainCellRect(1, 4).Top, 0);  // the positions summed before the sort
    grid.SortSettings.Column = 1;
    grid.SortByColumn();
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"2", "1", "3", "0"}));
    // Laid out as a grid made with the heights in this order.
    TExtStringGrid laidOut;
    Fill(laidOut, {"", "", "", ""});
    for (int r = 1; r <= 4; ++r) laidOut.SetRowHeights(r, 10 * (std::stoi(grid.Cells(2, r)) + 1));
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        const int from = std::stoi(grid.Cells(2, r)) + 1;
        EXPECT_EQ(grid.RowHeights(r), 10 * from);
        EXPECT_EQ(grid.GetPlainCellRect(1, r).Top, laidOut.GetPlainCellRect(1, r).Top);
        TCellProperties* p = grid.GetCellObject(2, r);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->FontColor, TColor(from));
        EXPECT_EQ(p->Owner(), (TGridCoord{2, r}));
        EXPECT_EQ(grid.IsRowSelected(r), grid.Cells(1, r) == "b");
    }

    // The hook shows d a c b as 1 2 3 4.
    grid.OnGetDisplText = [](QObject*, int col, int, std::string& text) {
        if (col == 1) text = std::string(1, char('1' + std::string("dacb").find(text[0])));
    };
    grid.SortByColumn();
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"d", "a", "c", "b"}));
    grid.OnGetDisplText = nullptr;

    grid.SortSettings.SingleColumn = true;
    grid.SortByColumn();
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"0", "2", "3", "1"})) << "the other columns stay";
}

// The sort row must be one of the fixed rows: a row below them is refused
// with the settings' message and the old row kept. The fixed row count
// itself is taken (stored settings hold row 0 for grids without fixed
// rows), but a click on such a row (a data row) never sorts.
TEST(SortTest, SortRowIsAFixedRowAndOnlyItsClicksSort) {
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(6);
    grid.SetFixedRows(2);
    grid.SetFixedCols(1);
    for (int r = 2; r < 6; ++r) grid.SetCells(1, r, std::string(1, char('e' - r)));
    grid.SortSettings.Show = true;
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    try {
        grid.SortSettings.SetRow(3);
        FAIL() << "row 3 below two fixed rows";
    } catch (const cb::rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Sort row should be smaller than number of fixed rows");
    }
    EXPECT_EQ(grid.SortSettings.Row(), 0);
    const auto click = [&](int col, int row) {
        const TRect r = grid.CellRect(col, row);
        QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };
    // Row 2 (the first data row) is taken, and its clicks do not sort.
    grid.SortSettings.SetRow(2);
    EXPECT_EQ(grid.SortSettings.Row(), 2);
    click(1, 2);
    EXPECT_EQ(Column(grid, 1, 2), (std::vector<std::string>{"c", "b", "a", "`"}));
    // A header row sorts.
    grid.SortSettings.SetRow(1);
    click(1, 1);
    EXPECT_EQ(Column(grid, 1, 2), (std::vector<std::string>{"`", "a", "b", "c"}));
}

// Header clicks on a fixed column sort only with SortSettings.FixedCols; a
// grid of a header and one row is not sorted; with whole-row selection and
// KeepHorizScroll the columns stay scrolled as they were.
TEST(SortTest, HeaderClicksOnFixedColumnsSmallGridsAndTheKeptScroll) {
    TExtStringGrid grid;
    grid.SetColCount(12);
    grid.SetRowCount(5);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    for (int r = 1; r < 5; ++r)
        for (int c = 0; c < 12; ++c) grid.SetCells(c, r, std::string(1, char('a' + (r * 7 + c * 3) % 5)));
    grid.SortSettings.Show = true;
    grid.SortSettings.Column = 11;  // clicks on other columns sort ascending
    std::vector<int> sorted;
    grid.OnClickSort = [&](QObject*, int col) { sorted.push_back(col); };
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const auto click = [&](TExtStringGrid& g, int col) {
        const TRect r = g.CellRect(col, 0);
        QTest::mouseClick(&g, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };
    click(grid, 0);
    EXPECT_TRUE(sorted.empty()) << "a fixed column";
    grid.SortSettings.FixedCols = true;
    click(grid, 0);
    EXPECT_EQ(sorted, (std::vector<int>{0}));
    const auto sortedBy = [&](int col) {
        const std::vector<std::string> texts = Column(grid, col);
        return std::is_sorted(texts.begin(), texts.end());
    };
    EXPECT_TRUE(sortedBy(0));

    grid.Navigation.KeepHorizScroll = true;
    grid.SetOptions(grid.Options() | goRowSelect);
    grid.SetLeftCol(6);
    const int left = grid.LeftCol();
    ASSERT_GT(left, 1);
    click(grid, left);
    EXPECT_EQ(sorted.back(), left);
    EXPECT_TRUE(sortedBy(left));
    EXPECT_EQ(grid.LeftCol(), left);

    TExtStringGrid small;
    Fill(small, {"z"});
    small.SortSettings.Show = true;
    small.OnClickSort = [&](QObject*, int col) { sorted.push_back(col); };
    small.resize(200, 100);
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    const std::size_t before = sorted.size();
    click(small, 1);
    EXPECT_EQ(sorted.size(), before) << "two rows are not sorted";
}

// A plain sort orders the sort column's keys as values and reads the next
// columns only for rows that tie; the indexed sort compares rows through the
// same keys one entry after the other. Given the columns from the sort
// column on, all in the sort's direction, both must give the same order, in
// every style, direction and blank rule, on a column that mixes numbers,
// texts, dates and empty cells with many ties.
TEST(SortTest, PlainSortOrdersAsTheRowByRowComparison) {
    const std::vector<std::string> pool = {"",         "",    "7",   "-3", "12.5", "1,200",    "40 kg",
                                           "5 kg",     "abc", "Abc", "b",  "x1",   "2/1/2020", "15/03/2024",
                                           "<b>z</b>", "nan", "1e3", "0",  "007",  "$4",       "9x"};
    std::mt19937 rng(5);
    const int rows = 300;
    std::vector<std::vector<std::string>> cells(4, std::vector<std::string>(size_t(rows)));
    for (int c = 1; c < 4; ++c)
        for (int r = 0; r < rows; ++r) cells[size_t(c)][size_t(r)] = pool[rng() % pool.size()];
    const TSortStyle styles[] = {ssAutomatic, ssAlphabetic,  ssAlphaNoCase, ssNumeric, ssFinancial,
                                 ssDate,      ssShortDateEU, ssShortDateUS, ssHTML};
    const auto fill = [&](TExtStringGrid& g) {
        g.SetColCount(5);
        g.SetRowCount(rows + 1);
        g.SetFixedRows(1);
        for (int r = 0; r < rows; ++r) {
            for (int c = 1; c < 4; ++c) g.SetCells(c, r + 1, cells[size_t(c)][size_t(r)]);
            g.SetCells(4, r + 1, std::to_string(r));
        }
    };
    for (TSortStyle style : styles)
        for (TSortDirection direction : {sdAscending, sdDescending})
            for (int blanks : {0, 1, 2}) {
                SCOPED_TRACE("style " + std::to_string(int(style)) + ", direction " + std::to_string(int(direction)) +
                             ", blanks " + std::to_string(blanks));
                const auto setup = [&](TExtStringGrid& g) {
                    fill(g);
                    g.OnGetFormat = [&](QObject*, int col, TSortStyle& s, std::string&, std::string& suffix) {
                        if (col == 1) s = style;
                        if (col == 1 && style == ssNumeric) suffix = " kg";
                    };
                    g.SortSettings.Direction = direction;
                    g.SortSettings.IgnoreBlanks = blanks > 0;
                    g.SortSettings.BlankPos = blanks == 2 ? blLast : blFirst;
                };
                TExtStringGrid plain, indexed;
                setup(plain);
                setup(indexed);
                plain.SortSettings.Column = 1;
                plain.SortByColumn();
                for (int c = 1; c < 5; ++c) indexed.SortIndexes.AddIndex(c, direction == sdAscending);
                indexed.SortByIndex();
                EXPECT_EQ(Column(plain, 4), Column(indexed, 4));
            }
}

// The three sorts are the grid's own operations: a call from code asks
// OnGetFormat and OnCustomCompare exactly as a header click does, and a
// grid that overrides a sort has its override run by the click.
TEST(SortTest, CallsFromCodeAndHeaderClicksSortAlike) {
    struct TCountingGrid : TExtStringGrid {
        int Sorts = 0;
        void SortByColumn() override {
            ++Sorts;
            TExtStringGrid::SortByColumn();
        }
    };
    // By length, then backwards by bytes: an order no built-in style gives.
    const auto byLength = [](QObject*, const std::string& a, const std::string& b, int& res) {
        res = a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : b.compare(a) < 0 ? -1 : b.compare(a) > 0;
    };
    const std::vector<std::string> texts = {"ccc", "a", "bb", "b", "aaaa"};
    const std::vector<std::string> expected = {"b", "a", "bb", "ccc", "aaaa"};
    const auto setup = [&](TExtStringGrid& grid) {
        Fill(grid, texts);
        grid.OnGetFormat = [](QObject*, int col, TSortStyle& style, std::string&, std::string&) {
            if (col == 1) style = ssCustom;
        };
        grid.OnCustomCompare = byLength;
        grid.SortSettings.Column = 1;
    };
    TCountingGrid fromCode;
    setup(fromCode);
    fromCode.SortByColumn();
    EXPECT_EQ(Column(fromCode, 1), expected);

    TCountingGrid clicked;
    setup(clicked);
    clicked.SortSettings.Column = 2;  // a click on column 1 sorts it ascending
    clicked.SortSettings.Show = true;
    clicked.resize(300, 200);
    clicked.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clicked));
    const TRect r = clicked.CellRect(1, 0);
    QTest::mouseClick(&clicked, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(clicked.Sorts, 1) << "the click runs the grid's own operation";
    EXPECT_EQ(Column(clicked, 1), expected);

    // The indexed sort asks the same events.
    TExtStringGrid indexed;
    setup(indexed);
    indexed.SortIndexes.AddIndex(1, true);
    indexed.SortByIndex();
    EXPECT_EQ(Column(indexed, 1), expected);
}

// A header click whose OnCanSort or OnClickSort frees the grid ends the
// click there; an event that shrinks the grid during the sort leaves the
// grid as the event left it, painting resumed.
TEST(SortTest, HandlersThatFreeOrClearTheGrid) {
    struct Case {
        const char* name;
        int what;  // 0 OnCanSort frees, 1 OnClickSort frees, 2 compare clears, 3 format clears
    };
    for (const Case c : {Case{"can sort frees", 0}, Case{"click sort frees", 1}, Case{"compare clears", 2},
                         Case{"format clears", 3}}) {
        SCOPED_TRACE(c.name);
        auto* grid = new TExtStringGrid;
        QPointer<TExtStringGrid> alive(grid);
        Fill(*grid, {"c", "a", "b", "d"});
        grid->SortSettings.Show = true;
        grid->SortSettings.Column = 2;
        grid->resize(300, 200);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
        if (c.what == 0) grid->OnCanSort = [grid](QObject*, int, bool&) { delete grid; };
        if (c.what == 1) grid->OnClickSort = [grid](QObject*, int) { delete grid; };
        if (c.what >= 2) {
            grid->OnGetFormat = [grid, c](QObject*, int, TSortStyle& style, std::string&, std::string&) {
                style = ssCustom;
                if (c.what == 3) grid->SetRowCount(2);
            };
            grid->OnCustomCompare = [grid, c](QObject*, const std::string& a, const std::string& b, int& res) {
                if (c.what == 2) grid->SetRowCount(2);
                res = a.compare(b);
            };
        }
        const TRect r = grid->CellRect(1, 0);
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        if (c.what <= 1) {
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(alive));
        }
        if (alive) {
            EXPECT_EQ(alive->RowCount(), 2);
            EXPECT_EQ(alive->RepaintSuspendCount(), 0);
            delete alive.data();
        }
    }
}

// Sort columns outside the grid sort nothing (an index entry for one is
// refused); 100,000-byte texts and texts above U+FFFF sort by every style
// that reads texts.
TEST(SortTest, ColumnsAndTextsAtTheEnds) {
    for (int col : {INT_MIN, -1, 3, INT_MAX}) {
        TExtStringGrid grid;
        Fill(grid, {"c", "a", "b"});
        grid.SortSettings.Column = col;
        grid.SortByColumn();
        grid.SortNodeGroups();
        EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"c", "a", "b"})) << col;
    }
    for (int col : {3, INT_MAX}) {
        TExtStringGrid grid;
        Fill(grid, {"c", "a", "b"});
        grid.SortIndexes.AddIndex(col, true);
        EXPECT_THROW(grid.SortByIndex(), EExtGridError);
    }
    // Long texts, texts above U+FFFF, a locale with a decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto locale = cb::rtl::OnScopeExit([] { QLocale::setDefault(QLocale::c()); });
    const std::string longA(100000, 'a'), longB = std::string(99999, 'a') + "b";
    const struct {
        TSortStyle style;
        std::vector<std::string> texts, expected;
    } cases[] = {
        {ssAlphabetic, {longB, longA}, {longA, longB}},
        {ssAnsiAlphaNoCase, {longB, longA}, {longA, longB}},
        {ssUnicode, {"b", "a\xF0\x9F\x98\x80", "a"}, {"a", "a\xF0\x9F\x98\x80", "b"}},
        {ssAnsiAlphaCase, {"b", "a\xF0\x9F\x98\x80", "a"}, {"a", "a\xF0\x9F\x98\x80", "b"}},
        {ssHTML, {"<b>" + longB, longA}, {longA, "<b>" + longB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        TExtStringGrid grid;
        Fill(grid, c.texts);
        grid.OnGetFormat = [&](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = c.style; };
        grid.SortSettings.Column = 1;
        grid.SortByColumn();
        EXPECT_EQ(Column(grid, 1), c.expected);
    }
}

// Date-times as the user's regional settings write them: a 12-hour clock
// with its AM and PM strings, a day-first date with points, a time alone.
TEST(SortTest, DateTimesInTheUsersRegionalSettings) {
    auto& fs = cb::rtl::FormatSettings();
    const auto saved = fs;
    auto restore = cb::rtl::OnScopeExit([&] { fs = saved; });
    const struct {
        const char* name;
        QLocale locale;
        std::vector<std::string> texts, expected;
    } cases[] = {
        {"12-hour clock",
         QLocale(QLocale::English, QLocale::UnitedStates),
         {"1/2/2024 10:30 PM", "1/2/2024 11:00 AM", "1/2/2024 12:05 AM", "1/1/2024 11:59 PM", "1/2/2024 12:10 PM",
          "1/2/2024"},
         {"1/1/2024 11:59 PM", "1/2/2024", "1/2/2024 12:05 AM", "1/2/2024 11:00 AM", "1/2/2024 12:10 PM",
          "1/2/2024 10:30 PM"}},
        {"AM and PM in lower case",
         QLocale(QLocale::English, QLocale::UnitedStates),
         {"1/2/2024 1:00 pm", "1/2/2024 2:00 am"},
         {"1/2/2024 2:00 am", "1/2/2024 1:00 pm"}},
        {"day first with points",
         QLocale(QLocale::German, QLocale::Germany),
         {"02.01.2024 10:30", "31.12.2023", "02.01.2024 09:15:30", "15.06.2023"},
         {"15.06.2023", "31.12.2023", "02.01.2024 09:15:30", "02.01.2024 10:30"}},
        // Two-digit years in the century the short-date readers give them.
        {"two-digit years, day first",
         QLocale(QLocale::German, QLocale::Germany),
         {"02.01.24", "01.01.1999", "31.12.23", "2.1.2024 08:00", "1.1.99"},
         {"01.01.1999", "1.1.99", "31.12.23", "02.01.24", "2.1.2024 08:00"}},
        {"two-digit years, month first",
         QLocale(QLocale::English, QLocale::UnitedStates),
         {"1/2/24", "1/1/1999", "12/31/23 11:00 PM", "6/15/75"},
         {"6/15/75", "1/1/1999", "12/31/23 11:00 PM", "1/2/24"}},
        {"times alone",
         QLocale(QLocale::German, QLocale::Germany),
         {"10:30", "9:15", "23:59:59", "0:00"},
         {"0:00", "9:15", "10:30", "23:59:59"}},
        {"times alone, 12-hour clock",
         QLocale(QLocale::English, QLocale::UnitedStates),
         {"1:00 PM", "11:00 AM", "12:30 AM"},
         {"12:30 AM", "11:00 AM", "1:00 PM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs = cb::os::FormatSettingsOf(c.locale);
        TExtStringGrid grid;
        Fill(grid, c.texts);
        grid.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssDate; };
        grid.SortSettings.Column = 1;
        grid.SortByColumn();
        EXPECT_EQ(Column(grid, 1), c.expected);
    }
}

// Numbers written with a decimal comma and thousand points.
TEST(SortTest, NumbersInALocaleWithADecimalComma) {
    auto& fs = cb::rtl::FormatSettings();
    const auto saved = fs;
    auto restore = cb::rtl::OnScopeExit([&] { fs = saved; });
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    const struct {
        TSortStyle style;
        std::vector<std::string> texts, expected;
    } cases[] = {
        {ssNumeric, {"10", "1,5", "1,25"}, {"1,25", "1,5", "10"}},
        // A point groups thousands here: "3.000" is no plain number (as
        // "3,000" is none where the comma groups them), never 3.
        {ssNumeric, {"12", "3.000", "200", "-1.500"}, {"12", "200", "-1.500", "3.000"}},
        {ssFinancial, {"1.000,5", "200", "3.000"}, {"200", "1.000,5", "3.000"}},
        {ssAutomatic, {"10", "1,5", "1,25", "2"}, {"1,25", "1,5", "2", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        TExtStringGrid grid;
        Fill(grid, c.texts);
        if (c.style != ssAutomatic)
            grid.OnGetFormat = [&](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = c.style; };
        grid.SortSettings.Column = 1;
        grid.SortByColumn();
        EXPECT_EQ(Column(grid, 1), c.expected);
    }
}
