// Measuring cells and fitting columns and rows, exchanging rows, the stretch
// column, sizing that scales all columns, and the widths kept in the
// settings store or an INI file.
#include "LifetimeTestSupport.h"
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/draw/GridImageList.h"
#include "grid/util/GridLimits.h"
#include "tests/common/TestSupport.h"

#include "platform/os/RegistryIniFile.h"
#include "platform/os/RegistryStore.h"
#include "platform/rtl/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace cb::grid;

namespace {

int TextWidthIn(const cb::gfx::TFont& font, const std::string& text) {
    cb::gfx::TCanvas canvas;
    canvas.Font().Assign(font);
    return canvas.TextWidth(text);
}

int GhHeight(const cb::gfx::TFont& font) {
    cb::gfx::TCanvas canvas;
    canvas.Font().Assign(font);
    return canvas.TextHeight("gh");
}

TEST(Measure, LinesOfACellAndItsFont) {
    TExtStringGrid grid;
    grid.SetCellText(1, 1, "first\r\nsecond line");
    const int gh = GhHeight(grid.Font());
    EXPECT_EQ(grid.MeasureCellContent(1, 1, false).cy, gh + 4);
    grid.SetMultilinecells(true);
    const auto size = grid.MeasureCellContent(1, 1, false);
    EXPECT_EQ(size.cy, 2 * gh + 4);
    EXPECT_EQ(size.cx, TextWidthIn(grid.Font(), "second line") + 4);

    // The cell's own font is the one measured.
    grid.SetCellFontSize(1, 1, 20);
    cb::gfx::TFont big;
    big.Assign(grid.Font());
    big.SetSize(20);
    EXPECT_EQ(grid.MeasureCellContent(1, 1, false).cx, TextWidthIn(big, "second line") + 4);
}

TEST(Measure, ColumnsFitTheirWidestCell) {
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetCellText(1, 1, "short");
    grid.SetCellText(1, 2, "a rather longer text");
    grid.SetCellFontStyle(1, 2, cb::gfx::fsBold);
    grid.SetCellText(1, 0, "head");  // the fixed font
    cb::gfx::TFont bold;
    bold.Assign(grid.Font());
    bold.SetStyle(cb::gfx::fsBold);
    grid.FitColumnWidth(1);
    // Two grid lines, the text and its margins, one more margin and 2.
    EXPECT_EQ(grid.ColWidths(1), 2 + TextWidthIn(bold, "a rather longer text") + 4 + 2 + 2);

    // An image 16 wide over empty text: 16 + 4 + 2 grid lines + 2 + 2.
    TGridImageList images(16, 16);
    images.Add(QImage(16, 16, QImage::Format_ARGB32));
    grid.GridImages = &images;
    grid.SetCellImageIndex(2, 1, 0, haLeft, vaTop);
    grid.FitColumnWidth(2);
    EXPECT_EQ(grid.ColWidths(2), 26);

    // An empty column fits to MinColumnWidth at least.
    grid.SetGridLineWidth(0);
    grid.FitColumnWidth(3);
    EXPECT_EQ(grid.ColWidths(3), 10);

    // Only growing keeps a wide column; the extra pixels come all the same.
    grid.SetColWidths(1, 300);
    grid.AutoSizeOnlyGrow = true;
    grid.FitColumnWidths(false, 10);
    EXPECT_EQ(grid.ColWidths(1), 310);

    // The owner has the last word.
    grid.AutoSizeOnlyGrow = false;
    grid.OnUpdateColumnSize = [](QObject*, int col, int& width) {
        if (col == 3) width = 77;
    };
    grid.FitColumnWidth(3);
    EXPECT_EQ(grid.ColWidths(3), 77);
}

// Texts with characters above U+FFFF, and texts of 100,000 characters,
// measure as the canvas draws them: whole characters, one line each unless
// broken; a wrapped long text makes a tall row.
TEST(Measure, LongTextsAndCharactersAboveTheBasicPlaneMeasureAsDrawn) {
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    const int gh = GhHeight(grid.Font());
    std::string astral;
    for (int i = 0; i < 20000; ++i) astral += "\xF0\x9F\x98\x80 \xF0\x9D\x94\xB8";  // U+1F600, U+1D538
    const std::string texts[] = {"\xF0\x9F\x98\x80",
                                 "a\xF0\x9D\x94\xB8"
                                 "b",
                                 std::string(100000, 'x'), astral};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 12) + " (" + std::to_string(text.size()) + " bytes)");
        grid.SetCellText(1, 1, text);
        const cb::gfx::TSize size = grid.MeasureCellContent(1, 1, false);
        EXPECT_EQ(size.cx, TextWidthIn(grid.Font(), text) + 4);
        EXPECT_EQ(size.cy, gh + 4);
        grid.FitColumnWidth(1);
        // Held to the largest extent a cell takes.
        EXPECT_EQ(grid.ColWidths(1), std::min(2 + TextWidthIn(grid.Font(), text) + 4 + 2 + 2, kMaxCellExtent));
    }
    // Lines of characters above U+FFFF.
    grid.SetMultilinecells(true);
    grid.SetCellText(1, 1, "\xF0\x9F\x98\x80\r\n\xF0\x9D\x94\xB8\xF0\x9D\x94\xB8");
    EXPECT_EQ(grid.MeasureCellContent(1, 1, false).cy, 2 * gh + 4);
    // A long text wrapped in a narrow column.
    grid.SetMultilinecells(false);
    grid.SetWordWrap(true);
    grid.SetColWidths(1, 100);
    grid.SetCellText(1, 1, astral);
    grid.FitRowHeight(1);
    EXPECT_GT(grid.RowHeights(1), 100 * gh);
    EXPECT_FALSE(grid.RenderToImage().isNull());
}

TEST(Measure, AutoSizeAddsTenPixelsToEveryNormalColumn) {
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetColWidths(0, 40);
    grid.SetCellText(2, 1, "value");
    grid.SetAutoSize(true);
    EXPECT_EQ(grid.ColWidths(0), 40);
    EXPECT_EQ(grid.ColWidths(2), 2 + TextWidthIn(grid.Font(), "value") + 4 + 2 + 2 + 10);
}

// A grid with a width of its own for fitted columns: fitting asks the grid,
// whose answer stays within the limits.
struct OwnWidthGrid : TExtStringGrid {
    void UpdateAutoColumnSize(int col, int& width) override { width = col == 2 ? 500 : 77; }
};

TEST(Measure, TheGridsOwnHookGivesTheFittedWidth) {
    OwnWidthGrid grid;
    grid.SetColCount(3);
    grid.MaxColumnWidth = 300;
    grid.SetCellText(1, 1, "a rather long text");
    grid.FitColumnWidths(true, 0);
    EXPECT_EQ(grid.ColWidths(0), 77);
    EXPECT_EQ(grid.ColWidths(1), 77);
    EXPECT_EQ(grid.ColWidths(2), 300);
}

TEST(Measure, RowsFitTheirTallestCell) {
    TExtStringGrid grid;
    grid.SetMultilinecells(true);
    grid.SetCellText(1, 2, "a\rb\rc");
    grid.FitRowHeight(2);
    EXPECT_EQ(grid.RowHeights(2), 2 + 3 * GhHeight(grid.Font()) + 4 + 2);
    EXPECT_EQ(grid.GetRowLineCount(2), 3);
    grid.SetRowHeightForLines(3, 2, 4);
    const int h = GhHeight(grid.Font());
    EXPECT_EQ(grid.RowHeights(3), std::max(4 + 2 * (h + h / 8), grid.MinRowHeight));
}

// The events measuring asks (the cell's text, colour and number format) may
// take the measured cell's graphic or its row away, or put another graphic
// in: measuring goes on with what the cell holds then.
TEST(Measure, EventsThatTakeTheMeasuredGraphicAway) {
    enum TTake {
        tkGraphic,
        tkRows,
        tkOtherGraphic
    };
    using TSet = std::function<void(TExtStringGrid&, std::function<void(int, int)>)>;
    const struct {
        const char* name;
        TSet set;
    } events[] = {
        {"display text",
         [](TExtStringGrid& g, std::function<void(int, int)> take) {
             g.OnGetDisplText = [take](QObject*, int col, int row, std::string&) { take(col, row); };
         }},
        {"cell colour",
         [](TExtStringGrid& g, std::function<void(int, int)> take) {
             g.OnGetCellColor = [take](QObject*, int row, int col, TGridDrawState, cb::gfx::TBrush&, cb::gfx::TFont&) {
                 take(col, row);
             };
         }},
        {"float format",
         [](TExtStringGrid& g, std::function<void(int, int)> take) {
             g.OnGetFloatFormat = [take](QObject*, int col, int row, bool&, std::string&) { take(col, row); };
         }},
    };
    const std::pair<const char*, std::function<void(TExtStringGrid&)>> measures[] = {
        {"fit the column", [](TExtStringGrid& g) { g.FitColumnWidths(false, 0); }},
        {"fit the row", [](TExtStringGrid& g) { g.FitRowHeight(1); }},
        {"measure the cell", [](TExtStringGrid& g) { (void)g.MeasureCellContent(1, 1, false); }},
        {"measure the cell wrapped", [](TExtStringGrid& g) { (void)g.MeasureCellContent(1, 1, true); }},
    };
    const TCellType kinds[] = {ctRotated, ctRadio, ctImageList, ctButton};
    for (const auto& e : events)
        for (const auto& [measureName, measure] : measures)
            for (const TCellType kind : kinds)
                for (const TTake t : {tkGraphic, tkRows, tkOtherGraphic}) {
                    SCOPED_TRACE(std::string(e.name) + ", " + measureName + ", kind " + std::to_string(kind) +
                                 ", take " + std::to_string(t));
                    TExtStringGrid grid;
                    grid.SetColCount(3);
                    grid.SetRowCount(4);
                    TGridImageList images(16, 16);
                    grid.GridImages = &images;
                    grid.SetCellText(1, 1, "12");
                    TCellGraphic* graphic = grid.CreateCellGraphic(1, 1);
                    graphic->CellType = kind;
                    graphic->CellAngle = 90;
                    graphic->CellVAlign = vaFull;
                    graphic->RadioItems = {"one", "two"};
                    int calls = 0;
                    e.set(grid, [&grid, &calls, t](int col, int row) {
                        if (col != 1 || row != 1 || ++calls != 1) return;
                        if (t == tkRows)
                            grid.SetRowCount(1);
                        else if (t == tkGraphic)
                            grid.RemoveCellGraphic(1, 1);
                        else
                            grid.CreateCellGraphic(1, 1)->CellType = ctComment;
                    });
                    measure(grid);
                    EXPECT_GT(calls, 0);
                    grid.GridImages = nullptr;
                }
}

TEST(ExchangeRows, RowsTakeTheirHeightsAndObjects) {
    TExtStringGrid grid;
    grid.SetCellText(1, 1, "one");
    grid.SetCellText(1, 3, "three");
    grid.SetCellBrushColor(2, 1, 0xFF);
    grid.SetRowHeights(1, 40);
    TGridAccess::SortTrackedRow(grid) = 3;
    grid.ExchangeRows(1, 3);
    EXPECT_EQ(grid.Cells(1, 1), "three");
    EXPECT_EQ(grid.Cells(1, 3), "one");
    EXPECT_EQ(grid.RowHeights(3), 40);
    EXPECT_EQ(grid.RowHeights(1), grid.DefaultRowHeight());
    EXPECT_EQ(grid.GetCellBrushColor(2, 3), 0xFFu);
    EXPECT_EQ(grid.GetCellObject(2, 3)->Owner(), (TGridCoord{2, 3}));
    EXPECT_EQ(TGridAccess::SortTrackedRow(grid), 1);

    grid.SortSettings.SingleColumn = true;
    grid.SortSettings.Column = 1;
    grid.ExchangeRows(1, 3);
    EXPECT_EQ(grid.Cells(1, 1), "one");
    EXPECT_EQ(grid.GetCellBrushColor(2, 3), 0xFFu);  // other columns stay
}

// ---------------------------------------------------------------------------
// Widths with the window

struct Shown : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override {
        grid.SetScrollBars(ssNone);
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.resize(300, 100);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
};

TEST_F(Shown, TheStretchColumnFillsTheClientWidth) {
    grid.SetColWidths(0, 64);
    grid.SetColWidths(1, 64);
    grid.ColumnSize.SetStretch(true);
    EXPECT_EQ(grid.ColWidths(2), 300 - 128 - 1);
    grid.SetColWidths(0, 400);  // no room left
    EXPECT_EQ(grid.ColWidths(2), grid.DefaultColWidth());
    grid.SetColWidths(0, 100);
    grid.resize(400, 100);
    EXPECT_EQ(grid.ColWidths(2), 400 - 164 - 1);

    // A stretch column the grid no longer has is left alone by the grid's
    // own stretching (asked for directly, it is an error: StretchColumn test).
    grid.ColumnSize.StretchColumn = 7;
    EXPECT_NO_THROW(grid.SetColCount(4));
}

TEST_F(Shown, ColumnsFollowTheGridWidth) {
    grid.ColumnSize.SynchWithGrid = true;
    grid.resize(200, 100);
    grid.SetColWidths(1, 100);
    grid.resize(300, 100);
    EXPECT_EQ(grid.ColWidths(1), 150);
}

// With SizeWithForm the grid keeps its distance to its form's right and
// bottom edges as the form is resized; without it the grid keeps its size.
TEST(SizeWithForm, TheGridKeepsItsDistanceToTheFormsEdges) {
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow);
        QWidget form;
        form.resize(300, 200);
        auto* grid = new TExtStringGrid(&form);
        grid->setGeometry(10, 10, 250, 150);
        grid->SizeWithForm = follow;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.resize(400, 260);
        QApplication::processEvents();
        EXPECT_EQ(grid->size(), follow ? QSize(350, 210) : QSize(250, 150));
        form.resize(200, 120);
        QApplication::processEvents();
        EXPECT_EQ(grid->size(), follow ? QSize(150, 70) : QSize(250, 150));
    }
}

// Following the grid's width through a width of nothing scales nothing, so
// the widths come back whole; and an editor open while the columns follow
// goes with them: a control editor is closed with its value written, the
// plain edit moves with its cell.
TEST_F(Shown, ColumnsFollowTheGridWidthThroughNothingAndUnderAnOpenEditor) {
    grid.ColumnSize.SynchWithGrid = true;
    grid.resize(200, 100);
    grid.SetColWidths(1, 100);
    grid.resize(0, 100);
    grid.resize(200, 100);
    EXPECT_EQ(grid.ColWidths(1), 100);

    grid.SetOptions(grid.Options() | goEditing);
    QApplication::setActiveWindow(&grid);
    for (const TEditorType kind : {edNormal, edComboEdit}) {
        SCOPED_TRACE(int(kind));
        grid.resize(200, 100);
        for (int c = 0; c < 3; ++c) grid.SetColWidths(c, 60);
        grid.OnGetEditorType = [kind](QObject*, int, int, TEditorType& k) { k = kind; };
        grid.SetCells(1, 1, "old");
        grid.setFocus();
        grid.FocusCell(1, 1, true);
        QTest::keyClick(&grid, Qt::Key_F2);
        ASSERT_TRUE(grid.EditorShown());
        QTest::keyClicks(QApplication::focusWidget(), "typed");
        std::string shown;  // what the combo's edit holds
        if (kind != edNormal) {
            const QWidget* focus = QApplication::focusWidget();
            const auto* line = qobject_cast<const QLineEdit*>(focus);
            const auto* combo = qobject_cast<const QComboBox*>(focus);
            ASSERT_TRUE(line || combo);
            shown = (line ? line->text() : combo->currentText()).toStdString();
            ASSERT_NE(shown, "old");
        }
        grid.resize(300, 100);
        ASSERT_EQ(grid.ColWidths(1), 90);
        const TRect cell = grid.CellRect(1, 1);
        if (kind == edNormal) {
            ASSERT_TRUE(grid.EditorShown());
            const QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            const QRect placed(editor->mapTo(&grid, QPoint(0, 0)), editor->size());
            EXPECT_EQ(placed.left(), cell.Left);
            EXPECT_EQ(placed.right(), cell.Right - 2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_EQ(grid.Cells(1, 1), "old");
        } else {
            EXPECT_FALSE(grid.EditorShown());
            EXPECT_EQ(grid.Cells(1, 1), shown);
        }
    }
}

TEST_F(Shown, SizingOneColumnScalesTheOthers) {
    grid.SetOptions(grid.Options() | goColSizing);
    grid.MouseActions.AllColumnSize = true;
    for (int c = 0; c < 3; ++c) grid.SetColWidths(c, 50);
    std::vector<std::string> events;
    grid.OnEndColumnSize = [&](QObject*, int col) { events.push_back("end " + std::to_string(col)); };
    grid.OnUpdateColumnSize = [&](QObject*, int col, int& width) {
        events.push_back("update " + std::to_string(col) + " " + std::to_string(width));
        width += 1;
    };
    const TRect r = grid.CellRect(2, 0);
    const QPoint edge(r.Right - 1, 5);
    QTest::mousePress(&grid, Qt::LeftButton, {}, edge);
    QTest::mouseMove(&grid, edge + QPoint(50, 0));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, edge + QPoint(50, 0));
    EXPECT_EQ(grid.ColWidths(1), 100);
    EXPECT_EQ(grid.ColWidths(0), 50);  // fixed
    EXPECT_EQ(grid.ColWidths(2), 101);
    EXPECT_EQ(events, (std::vector<std::string>{"end 2", "update 2 100"}));
}

// The events at the end of a sizing drag may free the grid or take the sized
// column (row) away: the drag ends there and touches nothing that went.
TEST(SizingEvents, HandlersThatFreeOrShrinkTheGridEndTheDrag) {
    enum TAct {
        Free,
        Shrink
    };
    struct TCase {
        const char* Name;
        bool Rows;
        int Event;  // 0 OnEndColumnSize / OnEndRowSize, 1 OnUpdateColumnSize
        TAct Act;
    };
    const TCase cases[] = {
        {"end of a column sizing frees", false, 0, Free},
        {"column width update frees", false, 1, Free},
        {"end of a row sizing frees", true, 0, Free},
        {"end of a column sizing takes the column away", false, 0, Shrink},
        {"column width update takes the column away", false, 1, Shrink},
        {"end of a row sizing takes the row away", true, 0, Shrink},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* grid = new TExtStringGrid;
        QPointer<TExtStringGrid> alive(grid);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(4);
        grid->SetRowCount(4);
        grid->SetOptions(grid->Options() | goColSizing | goRowSizing);
        grid->MouseActions.AllColumnSize = true;
        grid->MouseActions.AllRowSize = true;
        grid->resize(300, 150);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
        const auto act = [&c, grid] {
            if (c.Act == Free)
                delete grid;
            else if (c.Rows)
                grid->SetRowCount(2);
            else
                grid->SetColCount(2);
        };
        if (c.Rows)
            grid->OnEndRowSize = [act](QObject*, int) { act(); };
        else if (c.Event == 0)
            grid->OnEndColumnSize = [act](QObject*, int) { act(); };
        else
            grid->OnUpdateColumnSize = [act](QObject*, int, int& width) {
                act();
                width += 7;
            };
        const TRect r = c.Rows ? grid->CellRect(0, 3) : grid->CellRect(3, 0);
        const QPoint edge = c.Rows ? QPoint(5, r.Bottom - 1) : QPoint(r.Right - 1, 5);
        const QPoint to = edge + (c.Rows ? QPoint(0, 20) : QPoint(20, 0));
        QTest::mousePress(grid, Qt::LeftButton, {}, edge);
        if (alive) QTest::mouseMove(grid, to);
        if (alive) QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
        EXPECT_TRUE(c.Act == Shrink ? bool(alive) : cbtest::WentOnceCallsAreOver(alive));
        if (alive) {
            EXPECT_EQ(c.Rows ? grid->RowCount() : grid->ColCount(), 2);
            EXPECT_NO_THROW(grid->RenderToImage());
            delete grid;
        }
    }
}

TEST_F(Shown, SizingEdges) {
    grid.SetOptions(grid.Options() | goColSizing | goRowSizing);
    const TRect r = grid.CellRect(2, 0);
    EXPECT_TRUE(grid.IsNearSizingEdge(r.Right - 2, 5));
    EXPECT_FALSE(grid.IsNearSizingEdge((r.Left + r.Right) / 2, 5));
    const TRect f = grid.CellRect(0, 2);
    EXPECT_TRUE(grid.IsNearSizingEdge(5, f.Bottom - 1));
}

// ---------------------------------------------------------------------------
// Stored widths

struct StoredWidths : ::testing::Test {
    cbtest::TempDir dir;
    void SetUp() override { cb::os::TRegistryStore::SetRootPath(dir.path().string()); }
    void TearDown() override { cb::os::TRegistryStore::SetRootPath(""); }
    std::unique_ptr<TExtStringGrid> Make(TColumnSizeLocation where, const std::string& key) {
        auto grid = std::make_unique<TExtStringGrid>();
        grid->SetColCount(3);
        grid->ColumnSize.Save = true;
        grid->ColumnSize.Location = where;
        grid->ColumnSize.Key = key;
        grid->ColumnSize.Section = "Grid";
        return grid;
    }
};

TEST_F(StoredWidths, KeptInBothStoresAndRestoredWhenShown) {
    const struct {
        TColumnSizeLocation where;
        std::string key;
    } stores[] = {{clIniFile, dir.file("widths.ini")}, {clRegistry, "Software\\Tavo\\GridTest"}};
    for (const auto& s : stores) {
        SCOPED_TRACE(s.key);
        {
            auto grid = Make(s.where, s.key);
            grid->show();  // the stored widths (none yet) come
            grid->SetColWidths(0, 64);
            grid->SetColWidths(1, 80);
            grid->SetColWidths(2, 20);
        }  // saved as the grid goes
        if (s.where == clIniFile) {
            cb::rtl::TIniFile ini(s.key);
            EXPECT_EQ(ini.ReadSectionValues("Grid"), (std::vector<std::string>{"Col0=64", "Col1=80", "Col2=20"}));
        } else {
            cb::os::TRegistryIniFile reg(s.key);
            EXPECT_EQ(reg.ReadInteger("Grid", "Col1", 0), 80);
        }
        auto grid = Make(s.where, s.key);
        EXPECT_EQ(grid->ColWidths(1), grid->DefaultColWidth());
        grid->show();
        EXPECT_EQ(grid->ColWidths(0), 64);
        EXPECT_EQ(grid->ColWidths(1), 80);
        EXPECT_EQ(grid->ColWidths(2), 20);
        grid->ColumnSize.Save = false;
    }
}

// A grid never shown (a tab page never opened, a dialog built and dropped)
// never had the stored widths: it leaves them as they are, and the next
// grid shown has them.
TEST_F(StoredWidths, AGridNeverShownLeavesTheStoredWidths) {
    const struct {
        TColumnSizeLocation where;
        std::string key;
    } stores[] = {{clIniFile, dir.file("kept.ini")}, {clRegistry, "Software\\Tavo\\Kept"}};
    for (const auto& s : stores) {
        SCOPED_TRACE(s.key);
        {
            auto grid = Make(s.where, s.key);
            grid->show();
            grid->SetColWidths(0, 100);
            grid->SetColWidths(1, 150);
            grid->SetColWidths(2, 30);
        }
        { auto dropped = Make(s.where, s.key); }
        {
            auto page = Make(s.where, s.key);
            page->SetColWidths(1, 77);  // set by the program, never shown
        }
        auto grid = Make(s.where, s.key);
        grid->show();
        EXPECT_EQ(grid->ColWidths(0), 100);
        EXPECT_EQ(grid->ColWidths(1), 150);
        EXPECT_EQ(grid->ColWidths(2), 30);
        grid->ColumnSize.Save = false;
    }
}

// The settings store is one file that every change rewrites: the widths of
// all columns are written in one change (and read in one reading), so a
// grid of many columns does not rewrite the file once per column.
TEST_F(StoredWidths, TheSettingsStoreIsWrittenOnceForAllColumns) {
    cb::os::TRegistryIniFile("Software\\Tavo\\Other").WriteInteger("S", "x", 1);  // the store exists
    const std::string folder = dir.path().string() + "/cubebrowser";
    const int fd = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_GE(inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO | IN_OPEN), 0);
    // How often the store file was put in place, and opened, since last
    // asked (opens in a row count once: inotify folds repeated events).
    const auto events = [fd] {
        int moved = 0, opened = 0;
        alignas(inotify_event) char buf[65536];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && std::string(e->name) == "registry.ini") {
                    if (e->mask & IN_MOVED_TO) ++moved;
                    if (e->mask & IN_OPEN) ++opened;
                }
                p += sizeof(inotify_event) + e->len;
            }
        return std::pair{moved, opened};
    };
    {
        auto grid = Make(clRegistry, "Software\\Tavo\\Many");
        grid->SetColCount(40);
        grid->show();  // the stored widths (none yet) come
        for (int c = 0; c < 40; ++c) grid->SetColWidths(c, 10 + c);
        events();
    }  // saved as the grid goes
    const auto [written, openedToWrite] = events();
    EXPECT_LE(written, 2);
    EXPECT_LE(openedToWrite, 8);
    auto grid = Make(clRegistry, "Software\\Tavo\\Many");
    grid->ColumnSize.Save = false;
    grid->SetColCount(41);
    events();
    grid->LoadColumnWidths();
    EXPECT_EQ(events().first, 0);
    for (int c = 0; c < 40; ++c) EXPECT_EQ(grid->ColWidths(c), 10 + c);
    EXPECT_EQ(grid->ColWidths(40), grid->DefaultColWidth());
    close(fd);
}

TEST_F(StoredWidths, MissingAndUntrustedValues) {
    const std::string file = dir.file("few.ini");
    {
        cb::rtl::TIniFile ini(file);
        ini.WriteInteger("Grid", "Col0", 33);
        ini.WriteInteger("Grid", "Col2", -5);
        ini.WriteInteger("Grid", "Col7", 99);
    }
    auto grid = Make(clIniFile, file);
    grid->ColumnSize.Save = false;
    grid->SetColWidths(1, 90);
    grid->LoadColumnWidths();
    EXPECT_EQ(grid->ColWidths(0), 33);
    EXPECT_EQ(grid->ColWidths(1), grid->DefaultColWidth());
    EXPECT_EQ(grid->ColWidths(2), 0);

    // Nothing without key or section.
    grid->ColumnSize.Section.clear();
    grid->SetColWidths(0, 50);
    grid->LoadColumnWidths();
    EXPECT_EQ(grid->ColWidths(0), 50);
}

}  // namespace
