// Copy, cut, paste and smart fill; the grid's own clipboard format between
// two grids and as hostile input; plain text through the X clipboard with
// another program (xclip) under Xvfb.
#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"
#include "grid/data/GridClipboard.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cb::grid;

namespace {

void Fill(TExtStringGrid& grid, int cols, int rows) {
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetOptions(grid.Options() | goEditing);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) grid.SetCells(c, r, std::to_string(c) + ":" + std::to_string(r));
}

std::vector<std::string> Column(const TExtStringGrid& grid, int col, int first, int last) {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r) out.push_back(grid.Cells(col, r));
    return out;
}

}  // namespace

TEST(ClipboardTest, TabTextOfRowsAndOneRow) {
    TExtStringGrid grid;
    Fill(grid, 4, 5);
    TGridClipboard clip(grid);
    EXPECT_EQ(clip.RectAsTabText({1, 1, 2, 3}, false), "1:1\t2:1\r\n1:2\t2:2\r\n1:3\t2:3\r\n");
    EXPECT_EQ(clip.RectAsTabText({1, 2, 3, 2}, false), "1:2\t2:2\t3:2");
    grid.SetCells(1, 1, "<b>bold</b>");
    grid.Navigation.CopyHTMLTagsToClipboard = false;
    EXPECT_EQ(clip.RectAsTabText({1, 1, 1, 1}, false), "bold");
    EXPECT_EQ(MeasureTabText("a\tb\r\nc\td\r\n").Rows, 2);
    EXPECT_EQ(MeasureTabText("a\tb\tc\nd").Cols, 3);
    EXPECT_EQ(MeasureTabText("a\nd").Rows, 2);
}

TEST(ClipboardTest, PastePastTheLastRowAndColumnGrowsFirst) {
    TExtStringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetOptions(grid.Options() | goEditing);
    TGridClipboard clip(grid);
    EXPECT_EQ(clip.PasteTabText(1, 1, "a\tb\r\nc\td"), 4);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(2, 1), "b");
    EXPECT_EQ(grid.Cells(2, 2), "d") << "written after the grid grew, not lost";

    // Without growth the cells outside are left out, the rest written.
    grid.Navigation.AllowClipboardColGrow = grid.Navigation.AllowClipboardRowGrow = false;
    clip.PasteTabText(2, 2, "x\ty\nz");
    EXPECT_EQ(grid.Cells(2, 2), "x");
    EXPECT_EQ(grid.ColCount(), 3);

    // The event may change or refuse a cell; fixed cells are not written.
    grid.OnCanEditCell = [](QObject*, int row, int, bool& can) { can = row != 1; };
    clip.OnClipboardBeforePasteCell = [](QObject*, int col, int, std::string& value, bool& allow) {
        allow = col != 2;
        value = "<" + value + ">";
    };
    clip.PasteTabText(0, 1, "p\tq\tr\ns\tt\tu");
    EXPECT_EQ(grid.Cells(0, 2), "") << "a fixed column";
    EXPECT_EQ(grid.Cells(1, 1), "a") << "refused by OnCanEditCell";
    EXPECT_EQ(grid.Cells(1, 2), "<t>");
    EXPECT_EQ(grid.Cells(2, 2), "x") << "refused by the event";
}

// A paste counts the fields of the text: the block's rows times its
// columns, whether a last line break follows or not.
TEST(ClipboardTest, PastedTabTextCountsItsFields) {
    const struct {
        const char* text;
        int count;
    } cases[] = {
        {"a\tb\r\nc\td", 4}, {"a\tb\r\nc\td\r\n", 4}, {"a\tb\nc\td\n", 4}, {"a\r\n", 1}, {"a\t\r\n", 2}, {"\r\n", 1},
        {"a\t", 2},          {"a\r\n\r\n", 2},
    };
    for (const auto& c : cases) {
        TExtStringGrid grid;
        grid.SetOptions(grid.Options() | goEditing);
        TGridClipboard clip(grid);
        EXPECT_EQ(clip.PasteTabText(1, 1, c.text), c.count) << c.text;
        EXPECT_EQ(MeasureTabText(c.text).Fields, c.count) << c.text;
    }
}

// Tab text is held to what a paste of the grid's own format may do, and
// refused before the grid changes: its bytes, the cells it writes and the
// cells it makes in the grid's rows.
TEST(ClipboardTest, TabTextPastTheLimitsOfAPasteIsRefusedAsItStands) {
    std::string manyCells;  // 2,000 lines of 10,000 fields
    for (int line = 0; line < 2000; ++line) manyCells += std::string(9999, '\t') + "\n";
    std::string manyRows;  // 600,000 short lines far to the right
    for (int line = 0; line < 600000; ++line) manyRows += "x\n";
    const std::string tooLong((std::size_t(256) << 20) + 1, 'x');
    const struct {
        const char* name;
        const std::string& text;
        int col;
        const char* message;
    } cases[] = {
        {"too many cells", manyCells, 1, "The pasted text has more than 19173961 cells: too large to paste"},
        {"too many cells made", manyRows, 5000,
         "The pasted text would make 3000600000 cells from 1200000 bytes: too large to paste"},
        {"too long", tooLong, 1, "The pasted text is more than 256 MB: too large to paste"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid grid;
        grid.SetColCount(5001);
        grid.SetRowCount(3);
        grid.SetOptions(grid.Options() | goEditing);
        grid.SetCells(1, 1, "kept");
        TGridClipboard clip(grid);
        try {
            clip.PasteTabText(c.col, 1, c.text);
            ADD_FAILURE() << "pasted";
        } catch (const EExtGridError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(grid.ColCount(), 5001);
        EXPECT_EQ(grid.RowCount(), 3);
        EXPECT_EQ(grid.Cells(1, 1), "kept");
        EXPECT_EQ(grid.Cells(2, 1), "");
    }
}

// A paste over the grid's own merged ranges: the ranges reaching into the
// block are split and every pasted text lands in its own cell; the grid
// copies and pastes its cells again afterwards.
TEST(ClipboardTest, APasteOverMergedRangesWritesEveryCell) {
    for (bool ownFormat : {false, true}) {
        SCOPED_TRACE(ownFormat ? "own format" : "tab text");
        TExtStringGrid grid;
        Fill(grid, 7, 7);
        grid.MergeCellRange(1, 1, 2, 2);  // (1,1) to (2,2), reaching into the block
        grid.MergeCellRange(3, 2, 2, 1);  // (3,2) to (4,2), inside it
        if (ownFormat) {
            TExtStringGrid source;
            source.SetColCount(4);
            source.SetRowCount(3);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 2; ++r) source.SetCells(c, r, "p" + std::to_string(c) + std::to_string(r));
            ReadCellStream(grid, 2, 2, WriteCellStream(source, {0, 0, 2, 1}, 7), true, true);
        } else {
            TGridClipboard(grid).PasteTabText(2, 2, "p00\tp10\tp20\r\np01\tp11\tp21");
        }
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(grid.GetCellText(2 + c, 2 + r), "p" + std::to_string(c) + std::to_string(r));
                EXPECT_FALSE(grid.IsInMergedRange(2 + c, 2 + r));
            }
        EXPECT_EQ(grid.GetCellText(1, 1), "1:1") << "the range's base keeps its text";
        EXPECT_EQ(grid.GetCellText(2, 1), "2:1");
        EXPECT_FALSE(grid.IsInMergedRange(1, 1));
        TExtStringGrid again;
        EXPECT_NO_THROW(ReadCellStream(again, 0, 0, WriteCellStream(grid, {0, 0, 6, 6}, 7), true, true));
        EXPECT_EQ(again.GetCellText(3, 3), "p11");
    }
}

TEST(ClipboardTest, CopyPasteAndCutThroughTheClipboard) {
    TExtStringGrid a, b;
    Fill(a, 4, 4);
    Fill(b, 3, 3);
    for (auto* g : {&a, &b}) g->Navigation.AllowFmtClipboard = true;
    // Styles, a merged range, an image-list graphic and a check box.
    a.SetCellBrushColor(1, 1, cb::gfx::clYellow);
    a.SetCellFontStyle(2, 1, cb::gfx::fsBold);
    a.SetCellFontName(2, 1, "DejaVu Serif");
    a.MergeCellRange(1, 2, 2, 1);
    TCellGraphic* images = a.CreateCellGraphic(1, 3);
    images->CellType = ctImageList;
    images->CellIndex = 7;
    TCellGraphic* box = a.CreateCellGraphic(2, 3);
    box->CellType = ctCheckBox;
    box->CellBoolean = true;
    TGridClipboard ca(a), cb(b);
    TGridCoord seen{-5, -5};
    cb.OnPasteNotify = [&](QObject*, TGridCoord origin, const TGridRect&, bool) { seen = origin; };
    ca.OnPasteNotify = cb.OnPasteNotify;

    a.SetSelection({1, 1, 2, 3});
    ca.CopySelection();
    // The merged range shows its base cell's text in both cells.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1:1\t2:1\r\n1:2\t1:2\r\n1:3\t2:3\r\n");
    b.SetSelection({2, 2, 2, 2});
    cb.PasteSelection();
    EXPECT_EQ(b.ColCount(), 4) << "grown for the block";
    EXPECT_EQ(b.RowCount(), 5);
    EXPECT_EQ(b.Cells(3, 2), "2:1");
    EXPECT_EQ(b.GetCellBrushColor(2, 2), cb::gfx::clYellow);
    EXPECT_EQ(b.GetCellFontStyle(3, 2), cb::gfx::fsBold);
    EXPECT_EQ(b.GetCellFontName(3, 2), "DejaVu Serif");
    EXPECT_EQ(b.GetMergedSpan(2, 3), a.GetMergedSpan(1, 2)) << "merged where it landed";
    EXPECT_TRUE(b.IsInMergedRange(3, 3));
    ASSERT_NE(b.GetCellGraphic(2, 4), nullptr);
    EXPECT_EQ(b.GetCellGraphic(2, 4)->CellType, ctImageList);
    EXPECT_EQ(b.GetCellGraphic(2, 4)->CellIndex, 7);
    bool checked = false;
    EXPECT_TRUE(b.GetCheckBoxState(3, 4, checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(seen.X, -1) << "from another grid";
    a.SetSelection({0, 0, 0, 0});
    ca.PasteSelection();
    EXPECT_EQ(seen.X, 1) << "from this grid: the copy's origin";

    // Cut empties the selection's writable cells; the paste brings them back.
    TExtStringGrid e;
    Fill(e, 4, 4);
    TGridClipboard ce(e);
    e.SetSelection({1, 1, 2, 1});
    ce.CutSelection();
    EXPECT_EQ(e.Cells(1, 1), "");
    EXPECT_EQ(e.Cells(2, 1), "");
    EXPECT_FALSE(ce.ClipboardFromCopy);
    e.SetSelection({1, 2, 1, 2});
    ce.PasteSelection();
    EXPECT_EQ(e.Cells(1, 2), "1:1");
    EXPECT_EQ(e.Cells(2, 2), "2:1");

    // Cut of marked rows.
    TExtStringGrid d;
    Fill(d, 3, 5);
    d.MouseActions.DisjunctRowSelect = true;
    d.SetRowSelected(2, true);
    d.SetRowSelected(4, true);
    TGridClipboard cd(d);
    cd.CutSelection();
    EXPECT_EQ(Column(d, 1, 1, 4), (std::vector<std::string>{"1:1", "", "1:3", ""}));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "0:2\t1:2\t2:2\r\n0:4\t1:4\t2:4\r\n");
}

TEST(ClipboardTest, FullGridPasteRestoresSizes) {
    TExtStringGrid a, b;
    Fill(a, 3, 2);
    a.SetColWidths(2, 111);
    a.SetRowHeights(1, 44);
    a.Navigation.AllowFmtClipboard = b.Navigation.AllowFmtClipboard = true;
    TGridClipboard ca(a), cb(b);
    ca.CopyRectToClipboard({0, 0, 2, 1}, false);
    b.SetColCount(7);
    b.SetRowCount(9);
    b.SetCells(6, 8, "gone");
    EXPECT_EQ(cb.PasteFromClipboardAt(4, 4), 6);
    EXPECT_EQ(b.ColCount(), 3);
    EXPECT_EQ(b.RowCount(), 2);
    EXPECT_EQ(b.ColWidths(2), 111);
    EXPECT_EQ(b.RowHeights(1), 44);
    EXPECT_EQ(b.Cells(2, 1), "2:1");
}

TEST(ClipboardTest, SmartFill) {
    struct Case {
        const char* name;
        const char* pasted;
        TGridRect selection;
        std::vector<std::string> expected;  // column 1 (or row 1) from the top-left
    } cases[] = {
        {"one value", "7", {1, 1, 1, 4}, {"7", "7", "7", "7"}},
        {"integer series", "1\r\n3", {1, 1, 1, 6}, {"1", "3", "5", "7", "9", "11"}},
        {"float series", "1.5\r\n2", {1, 1, 1, 4}, {"1.50", "2.00", "2.50", "3.00"}},
        {"weekly dates",
         "01/03/2024\r\n08/03/2024",
         {1, 1, 1, 4},
         {"01/03/2024", "08/03/2024", "15/03/2024", "22/03/2024"}},
        {"monthly dates", "31/01/2024\r\n29/02/2024", {1, 1, 1, 3}, {"31/01/2024", "29/02/2024", "29/03/2024"}},
        {"words from a column",
         "red\r\ngreen\r\nblue\r\n",
         {1, 1, 1, 7},
         {"red", "green", "blue", "red", "green", "blue", "red"}},
        {"words from a row", "x\ty", {1, 1, 5, 1}, {"x", "y", "x", "y", "x"}},
        // The pasted run repeats with the period of its cells, whether the
        // text ends with a line break or not.
        {"words from a column without a last line break",
         "red\r\ngreen\r\nblue",
         {1, 1, 1, 5},
         {"red", "green", "blue", "red", "green"}},
        {"words of a row with a line break", "x\ty\r\n", {1, 1, 5, 1}, {"x", "y", "x", "y", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid grid;
        grid.SetColCount(7);
        grid.SetRowCount(9);
        grid.SetOptions(grid.Options() | goEditing);
        grid.Navigation.AllowSmartClipboard = true;
        QApplication::clipboard()->setText(c.pasted);
        grid.SetSelection(c.selection);
        TGridClipboard clip(grid);
        clip.PasteSelection();
        std::vector<std::string> got;
        if (c.selection.Left == c.selection.Right)
            got = Column(grid, 1, c.selection.Top, c.selection.Bottom);
        else
            for (int col = c.selection.Left; col <= c.selection.Right; ++col) got.push_back(grid.Cells(col, 1));
        EXPECT_EQ(got, c.expected);
    }
}

// Where the date separator is "-" (as in year-month-day dates), negative
// numbers hold it too: they still make a number series, while dates make a
// date series and other texts with a "-" fill nothing.
TEST(ClipboardTest, SmartFillWhereTheDateSeparatorIsAMinus) {
    cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    const cb::rtl::TFormatSettings saved = fs;
    auto restore = cb::rtl::OnScopeExit([&] { fs = saved; });
    fs.DateSeparator = '-';
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    const struct {
        const char* name;
        const char* pasted;
        std::vector<std::string> expected;  // column 1, rows 1 to 5
    } cases[] = {
        {"negative integers", "-1\r\n-3", {"-1", "-3", "-5", "-7", "-9"}},
        {"from negative to positive", "-2\r\n-1", {"-2", "-1", "0", "1", "2"}},
        {"negative floats", "-1,5\r\n-1", {"-1,50", "-1,00", "-0,50", "0,00", "0,50"}},
        {"weekly dates",
         "2024-03-01\r\n2024-03-08",
         {"2024-03-01", "2024-03-08", "2024-03-15", "2024-03-22", "2024-03-29"}},
        {"words with a minus", "a-b\r\nc-d", {"a-b", "c-d", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(7);
        grid.SetOptions(grid.Options() | goEditing);
        grid.Navigation.AllowSmartClipboard = true;
        grid.Navigation.AllowClipboardShortCuts = true;
        QApplication::clipboard()->setText(c.pasted);
        grid.SetSelection({1, 1, 1, 5});
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(&grid, &paste);
        EXPECT_EQ(Column(grid, 1, 1, 5), c.expected);
    }
}

namespace {

// A valid stream of one cell with properties and a graphic.
std::string GoodStream(TCellType kind = ctCheckBox) {
    TExtStringGrid src;
    src.SetColCount(3);
    src.SetRowCount(3);
    src.SetCells(1, 1, "x");
    src.SetCellBrushColor(1, 1, cb::gfx::clRed);
    TCellGraphic* g = src.CreateCellGraphic(1, 1);
    g->CellType = kind;
    return WriteCellStream(src, {1, 1, 1, 1}, 1);
}

template <class T>
std::string Patched(std::string s, std::size_t at, T value) {
    std::memcpy(s.data() + at, &value, sizeof(T));
    return s;
}

// Two merged ranges of two cells each, one on row 0 from column 0 and one
// on row 1 from column 1, copied whole; overlapping grows the first to two
// rows, so that both hold cell (1, 1).
std::string MergedStream(bool overlapping) {
    TExtStringGrid src;
    src.SetColCount(4);
    src.SetRowCount(4);
    src.SetCells(0, 0, "a");
    src.SetCells(1, 1, "b");
    src.MergeCellRange(0, 0, 2, 1);
    src.MergeCellRange(1, 1, 2, 1);
    std::string s = WriteCellStream(src, {0, 0, 3, 3}, 1);
    // Cell (0, 0)'s record and its merged height (see HostilePayloadsChangeNoCell).
    const std::size_t at = s.find(std::string("C\0\0\0\0\0\0\0\0\x01\0\0\0a", 14));
    return overlapping && at != std::string::npos ? Patched(s, at + 21, std::int32_t(1)) : s;
}

// A block of cols x rows whose cells (col, r) hold texts, copied whole.
std::string SparseStream(int cols, int rows, int col) {
    TExtStringGrid src;
    src.SetColCount(cols);
    src.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) src.SetCells(col, r, "x");
    return WriteCellStream(src, {0, 0, cols - 1, rows - 1}, 1);
}

}  // namespace

TEST(ClipboardTest, HostilePayloadsChangeNoCell) {
    const std::string good = GoodStream();
    // Offsets of the layout: magic 0, version 4, the block's record at 8
    // (tag, left 9, top 13, cols 17, rows 21, widths...), then the cell's
    // record (tag, col +1, row +5, text length +9, text +13, hasProps +14,
    // the properties' record +15: tag, merged +16, merged width +17...).
    const std::size_t cellAt = good.find(std::string("C\x01\0\0\0\x01\0\0\0", 9));
    ASSERT_NE(cellAt, std::string::npos);
    std::string huge = Patched(Patched(good, 17, std::int32_t(10000)), 21, std::int32_t(1000000));
    huge.resize(4 << 20, '\0');
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"other bytes", "hello world, not cells"},
        {"cut in the header", good.substr(0, 20)},
        {"cut in a cell", good.substr(0, good.size() - 9)},
        {"a billion columns", Patched(good, 17, std::int32_t(1000000000))},
        {"negative rows", Patched(good, 21, std::int32_t(-1))},
        {"4 MB claiming 10,000 x 1,000,000 cells", huge},
        {"a record out of order", Patched(good, cellAt, std::uint8_t('P'))},
        {"a cell left of the block", Patched(good, cellAt + 1, std::int32_t(0))},
        {"a cell below the block", Patched(good, cellAt + 5, std::int32_t(9))},
        {"a text longer than the rest", Patched(good, cellAt + 9, std::uint32_t(4000000))},
        {"a flag of 7", Patched(good, cellAt + 14, std::uint8_t(7))},
        {"a merged width past the block",
         Patched(Patched(good, cellAt + 16, std::uint8_t(1)), cellAt + 17, std::int32_t(50))},
        {"another version", Patched(good, 4, std::uint32_t(9))},
        {"trailing garbage", good + "\x01\x02\x03"},
        {"a second copy of the cell", good + good.substr(cellAt)},
        // 4 million cells may be claimed, but one text a row at column 3999
        // would make 4,000 cells of a row from 20 bytes.
        {"a text far right on every row", SparseStream(4000, 1000, 3999)},
        {"two merged ranges that overlap", MergedStream(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid grid;
        grid.SetColCount(4);
        grid.SetRowCount(4);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) grid.SetCells(col, row, "k");
        EXPECT_THROW(ReadCellStream(grid, 0, 0, c.data, true, true), ECellStreamError);
        EXPECT_EQ(grid.ColCount(), 4);
        EXPECT_EQ(grid.RowCount(), 4);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                EXPECT_EQ(grid.Cells(col, row), "k");
                EXPECT_FALSE(grid.CellHasProperties(col, row));
            }
    }
    // A sparse block of the same width with fewer rows is pasted.
    TExtStringGrid wide;
    ReadCellStream(wide, 0, 0, SparseStream(4000, 200, 3999), true, true);
    EXPECT_EQ(wide.Cells(3999, 199), "x");
    // A graphic kind the grid does not know.
    std::string kindless = good;
    const std::string other = GoodStream(ctNode);
    std::size_t kindAt = 0;
    while (kindAt < good.size() && good[kindAt] == other[kindAt]) ++kindAt;
    ASSERT_EQ(std::uint8_t(good[kindAt]), std::uint8_t(ctCheckBox));
    kindless[kindAt] = char(200);
    TExtStringGrid grid;
    EXPECT_THROW(ReadCellStream(grid, 0, 0, kindless, true, true), ECellStreamError);
    EXPECT_EQ(grid.Cells(0, 0), "");
    // And the good one is read.
    ReadCellStream(grid, 2, 2, good, true, true);
    EXPECT_EQ(grid.Cells(2, 2), "x");
    // Ranges apart are merged again where they land.
    TExtStringGrid merged;
    ReadCellStream(merged, 0, 0, MergedStream(false), true, true);
    int baseCol = -1, baseRow = -1;
    EXPECT_FALSE(merged.ResolveBaseCell(2, 1, baseCol, baseRow));
    EXPECT_EQ(baseCol, 1);
    EXPECT_EQ(baseRow, 1);
}

TEST(ClipboardTest, OwnFormatCarriesPicturesBitmapsIconsAndLists) {
    TExtStringGrid a, b;
    Fill(a, 5, 3);
    for (auto* g : {&a, &b}) g->Navigation.AllowFmtClipboard = true;
    auto image = [](QColor colour) {
        auto bitmap = std::make_unique<cb::gfx::TBitmap>(20, 10);
        bitmap->Image().fill(colour);
        return bitmap;
    };
    TCellGraphic* picture = a.CreateCellGraphic(0, 1);
    picture->CellType = ctPicture;
    picture->TakePicture(image(Qt::red));
    picture->Picture()->SetTransparent(true);
    TCellGraphic* bitmap = a.CreateCellGraphic(1, 1);
    bitmap->CellType = ctBitmap;
    bitmap->TakeBitmap(image(Qt::green));
    TCellGraphic* icon = a.CreateCellGraphic(2, 1);
    icon->CellType = ctIcon;
    icon->TakeIcon(image(Qt::blue));
    TCellGraphic* radio = a.CreateCellGraphic(3, 1);
    radio->CellType = ctRadio;
    radio->RadioItems = {"one", "two"};
    radio->CellCreated = true;
    TCellGraphic* images = a.CreateCellGraphic(4, 1);
    images->CellType = ctImages;
    images->ImageIndexes = {3, 1, 4};
    images->CellCreated = true;
    TGridClipboard ca(a), cb(b);
    a.SetSelection({0, 1, 4, 1});
    ca.CopySelection();
    EXPECT_EQ(cb.PasteFromClipboardAt(0, 0), 5);
    auto pixel = [](const cb::gfx::TGraphic* g) {
        const auto* bitmap = dynamic_cast<const cb::gfx::TBitmap*>(g);
        return bitmap ? bitmap->Image().pixelColor(5, 5) : QColor();
    };
    const TCellGraphic* got = b.GetCellGraphic(0, 0);
    ASSERT_TRUE(got && got->CellType == ctPicture && got->Picture());
    EXPECT_EQ(pixel(got->Picture()), QColor(Qt::red));
    EXPECT_EQ(got->Picture()->Width(), 20);
    EXPECT_TRUE(got->Picture()->Transparent());
    ASSERT_TRUE(b.GetCellGraphic(1, 0) && b.GetCellGraphic(1, 0)->Bitmap());
    EXPECT_EQ(pixel(b.GetCellGraphic(1, 0)->Bitmap()), QColor(Qt::green));
    ASSERT_TRUE(b.GetCellGraphic(2, 0) && b.GetCellGraphic(2, 0)->Icon());
    EXPECT_EQ(pixel(b.GetCellGraphic(2, 0)->Icon()), QColor(Qt::blue));
    ASSERT_TRUE(b.GetCellGraphic(3, 0));
    EXPECT_EQ(b.GetCellGraphic(3, 0)->RadioItems, (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(b.GetCellGraphic(4, 0));
    EXPECT_EQ(b.GetCellGraphic(4, 0)->ImageIndexes, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(b.Cells(2, 0), "2:1");
}

TEST(ClipboardTest, RichCellsAreCopiedAsTheirPlainText) {
    TExtStringGrid grid;
    Fill(grid, 3, 3);
    grid.Navigation.AllowRTFClipboard = true;
    const std::string rich = "{\\rtf1 Hello {\\b bold}}";
    grid.SetCells(1, 1, rich);
    QApplication::clipboard()->setText("something else");
    TGridClipboard clip(grid);
    grid.SetSelection({1, 1, 2, 1});
    clip.CopySelection();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->text().toStdString(), "Hello bold\t2:1");
    EXPECT_EQ(data->data(kRichTextMimeType).toStdString(), rich) << "the rich text itself as rich text";

    // A grid of plain texts (a cube's captions) copies them as they stand.
    grid.PlainTextCells = true;
    clip.CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), rich + "\t2:1");
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(kRichTextMimeType));
}

TEST(ClipboardTest, SmartFillOfTheWidestIntegersKeepsCounting) {
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(6);
    grid.SetOptions(grid.Options() | goEditing);
    grid.Navigation.AllowSmartClipboard = true;
    QApplication::clipboard()->setText("-9223372036854775808\r\n9223372036854775807");
    grid.SetSelection({1, 1, 1, 4});
    TGridClipboard clip(grid);
    clip.PasteSelection();
    EXPECT_EQ(Column(grid, 1, 1, 4), (std::vector<std::string>{"-9223372036854775808", "9223372036854775807",
                                                               "27670116110564327422", "46116860184273879037"}));
    QApplication::clipboard()->setText("9223372036854775807\r\n-9223372036854775808");
    clip.PasteSelection();
    EXPECT_EQ(Column(grid, 1, 1, 4), (std::vector<std::string>{"9223372036854775807", "-9223372036854775808",
                                                               "-27670116110564327423", "-46116860184273879038"}));
}

// --- the X clipboard, shared with another program ------------------------------

namespace {

// Runs a command while the event loop keeps serving the clipboard.
std::string RunServing(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(20);
    }
    return p.readAllStandardOutput().toStdString();
}

}  // namespace

// Runs under a real X server only (the parent test below starts one).
TEST(ClipboardX11, DISABLED_Child) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TExtStringGrid grid;
    Fill(grid, 4, 4);
    TGridClipboard clip(grid);
    grid.SetSelection({1, 1, 2, 2});
    clip.CopySelection();
    EXPECT_EQ(RunServing("xclip", {"-o", "-selection", "clipboard"}), "1:1\t2:1\r\n1:2\t2:2\r\n");

    // Another program fills the clipboard; the paste grows the grid.
    RunServing("xclip", {"-i", "-selection", "clipboard"}, QByteArray("p\tq\tr\r\ns\tt\tu\r\n"));
    QTest::qWait(200);
    grid.SetSelection({3, 3, 3, 3});
    clip.PasteSelection();
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.Cells(5, 4), "u");

    // Our own format is offered to other programs beside the text.
    grid.Navigation.AllowFmtClipboard = true;
    clip.CopySelection();
    std::string targets = RunServing("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"});
    EXPECT_NE(targets.find(kGridCellsMimeType), std::string::npos) << targets;
    std::string stream = RunServing("xclip", {"-o", "-selection", "clipboard", "-t", kGridCellsMimeType});
    EXPECT_EQ(stream.substr(0, 4), "CBGC");
}

TEST(ClipboardX11, RoundTripsWithAnotherProgram) {
    // A free display number, an X server on it, this program again there.
    int display = 90 + int(getpid() % 100);
    pid_t xvfb = fork();
    if (xvfb == 0) {
        std::string d = ":" + std::to_string(display);
        execl("/usr/bin/Xvfb", "Xvfb", d.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(xvfb, 0);
    QTest::qWait(700);
    std::string cmd = "DISPLAY=:" + std::to_string(display) + " QT_QPA_PLATFORM=xcb '" +
                      QCoreApplication::applicationFilePath().toStdString() +
                      "' --gtest_also_run_disabled_tests --gtest_filter=ClipboardX11.DISABLED_Child 2>&1";
    std::string out;
    int rc = cbtest::runCommand(cmd, &out);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// What the grid copies with its formats, its paste takes back: a cell of 20
// MB copies and pastes; a copy past the paste's 256 MB is refused with the
// paste's own message (through the keys: the error is reported and the
// clipboard keeps what it had), and so is a text past what the paste
// reads.
TEST(ClipboardTest, WhatTheGridCopiesItCanPasteBack) {
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(20);
    grid.Navigation.AllowFmtClipboard = true;
    const std::string big(20u << 20, 'x');
    grid.SetCells(1, 1, big);
    const std::string one = WriteCellStream(grid, {1, 1, 1, 1}, 1);
    TExtStringGrid target;
    ReadCellStream(target, 0, 0, one, true, true);
    EXPECT_EQ(target.Cells(0, 0).size(), big.size());

    // 17 cells of 16 MB: 272 MB.
    const std::string part(16u << 20, 'p');
    for (int r = 1; r <= 17; ++r) grid.SetRawCellText(1, r, part);
    std::string message;
    try {
        (void)WriteCellStream(grid, {1, 1, 1, 17}, 1);
    } catch (const ECellStreamError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("256 MB"), std::string::npos) << message;
    for (int r = 1; r <= 17; ++r) grid.SetCells(1, r, {});
    // A payload one byte past the limit, in pages never touched.
    const std::size_t past = (256u << 20) + 1;
    void* pages = ::mmap(nullptr, past, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    try {
        ReadCellStream(target, 0, 0, std::string_view(static_cast<const char*>(pages), past), true, true);
        ADD_FAILURE() << "a payload past 256 MB was taken";
    } catch (const ECellStreamError& e) {
        EXPECT_EQ(message, e.what()) << "the copy refuses with the paste's message";
    }
    ::munmap(pages, past);

    // A list item past what the paste reads.
    TCellGraphic* radio = grid.CreateCellGraphic(2, 2);
    radio->CellType = ctRadio;
    radio->RadioItems = {std::string(5000, 'r')};
    radio->CellCreated = true;
    EXPECT_THROW(WriteCellStream(grid, {2, 2, 2, 2}, 1), ECellStreamError);
}

// An empty cell with a check box of its own is copied as its check text
// ("Y", "N" or what OnGetCheckTrue and OnGetCheckFalse give); a check box
// cell with a text, and a data check box, are copied as their text.
TEST(ClipboardTest, CheckBoxCellsAreCopiedAsTheirCheckText) {
    TExtStringGrid grid;
    Fill(grid, 5, 2);
    const auto box = [&](int col, TCellType type, bool checked, const std::string& text) {
        grid.SetCells(col, 1, text);
        TCellGraphic* g = grid.CreateCellGraphic(col, 1);
        g->CellType = type;
        g->CellBoolean = checked;
    };
    box(0, ctCheckBox, true, "");
    box(1, ctCheckBox, false, "");
    box(2, ctCheckBox, true, "paid");
    box(3, ctDataCheckBox, false, "");
    TGridClipboard clip(grid);
    EXPECT_EQ(clip.RectAsTabText({0, 1, 4, 1}, false), "Y\tN\tpaid\t\t4:1");
    grid.OnGetCheckTrue = [](QObject*, int, int, std::string& text) { text = "\xE2\x9C\x93"; };
    grid.OnGetCheckFalse = [](QObject*, int, int, std::string& text) { text.clear(); };
    EXPECT_EQ(clip.RectAsTabText({0, 1, 1, 1}, false), "\xE2\x9C\x93\t");
}
