// Every number the grid takes, at the ends of its type and of its range,
// through every door that sets it: the grid's properties, setters and
// method arguments, the cell properties a caller writes, the settings
// objects, the stored column widths and the grid's own clipboard stream.
// After each value the grid is painted, scrolled, edited, copied, sorted
// and saved, so an overflow, a read out of bounds or a loop over what was
// asked rather than what exists fails the run under the sanitizers. A
// value the grid cannot work with is held at the door: the checks below
// say what the grid holds.
#include "grid/CellGraphic.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"
#include "grid/data/GridClipboard.h"
#include "grid/draw/GridScrollBar.h"
#include "grid/util/GridLimits.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// The ends of int and of the ranges of counts and indexes.
constexpr int kEnds[] = {INT_MIN, -1, 0, INT_MAX};
// A huge count or size, past what a column can be.
constexpr int kHuge[] = {kMaxCellExtent + 1};
// Colours: no colour, the default, system colours in and out of the table,
// and the ends of the type.
constexpr cb::gfx::TColor kColors[] = {0, 0x1FFFFFFF, 0x20000000, 0xFF00000F, 0xFF0000FF, 0xFFFFFFFF, 0x7FFFFFFF};

// Gives every table the same five values in a fixed order: the four ends from kEnds, then one past
// the largest cell extent. Each door is tried with each of them, so a table of n doors runs 5n
// rounds.
std::vector<int> Values() {
    std::vector<int> v(std::begin(kEnds), std::end(kEnds));
    v.insert(v.end(), std::begin(kHuge), std::end(kHuge));
    return v;
}

// A 6 x 8 grid with a fixed row and column, texts and numbers, a merged
// range, a check box, a radio group, a picture and a tree node, shown and
// focused so that editing and painting run as for a user.
class GridDoors : public ::testing::Test {
protected:
    // Dir is built before SetUp runs. If the temporary directory could not be made, the test stops
    // here, before any grid points its widths file into it. A fatal failure in SetUp keeps the
    // test body from running.
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Reset();
    }

    // Each call replaces G with a new grid and destroys the old one, so no door's value or setting
    // reaches the next round. Every TEST_F body calls it after each value.
    void Reset() {
        G = std::make_unique<TExtStringGrid>();
        TExtStringGrid& g = *G;
        // The grid has columns 0..5 and rows 0..7; the cells, graphics and merged range below all
        // lie inside these counts.
        g.SetColCount(6);
        g.SetRowCount(8);
        g.SetOptions(g.Options() | goEditing | goColSizing | goRowSizing);
        // Each text is (c*7 + r*3) mod 11, so the values run from 0 to 10. For example, cell (2,3)
        // gets (14 + 9) % 11 = 1. Sorting column 1 therefore meets both repeated and distinct
        // numbers.
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 8; ++r) g.SetCells(c, r, std::to_string((c * 7 + r * 3) % 11));
        // Marks the range starting at column 2, row 2, two columns wide and two rows high. This
        // makes (2,2) its base and (3,3) a covered cell, the cells the property doors below write.
        g.MergeCellRange(2, 2, 2, 2);
        // CreateCellGraphic returns the new graphic, so its type is written straight into it.
        g.CreateCellGraphic(1, 5)->CellType = ctCheckBox;
        TCellGraphic* radio = g.CreateCellGraphic(4, 5);
        radio->CellType = ctRadio;
        // Three items take indexes 0 to 2; index 1 starts the group on the middle one.
        radio->RadioItems = {"a", "b", "c"};
        radio->CellIndex = 1;
        TCellGraphic* picture = g.CreateCellGraphic(5, 6);
        picture->CellType = ctPicture;
        auto bitmap = std::make_unique<cb::gfx::TBitmap>();
        bitmap->SetSize(20, 10);
        // The bitmap is moved into the graphic, so the local pointer is empty after this line.
        picture->TakePicture(std::move(bitmap));
        // On a picture this field is read as the stretch mode, not as an angle.
        picture->CellAngle = 2;
        g.CreateCellGraphic(0, 3)->CellType = ctNode;
        // Widths go to an ini file inside Dir, under section Grid. The path stays the same across
        // every Reset of one test, and the stored-widths test writes its Col1 and Col2 keys into
        // this section.
        g.ColumnSize.Location = clIniFile;
        g.ColumnSize.Key = Dir.filePath("widths.ini").toStdString();
        g.ColumnSize.Section = "Grid";
        g.SortSettings.Column = 1;
        g.resize(320, 200);
        g.show();
        // Making the grid the active window lets the key clicks in Exercise reach it. The wait
        // returns only once the window is exposed. A failed ASSERT here ends only Reset, and its
        // caller goes on.
        QApplication::setActiveWindow(G.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(G.get()));
        g.setFocus();
    }

    // What a user and a caller do with the grid after a door was set; an
    // error is a failure of that value, and the table goes on.
    void Exercise(const std::string& where) {
        // Every failure raised while this object lives carries the door's name and value, so one
        // failing round among hundreds can be found.
        SCOPED_TRACE(where);
        try {
            ExerciseSteps();
        } catch (const std::exception& e) {
            // The exception's message is recorded as a non-fatal failure, so the caller still goes
            // on to Reset. Only exceptions derived from std::exception are caught here.
            ADD_FAILURE() << e.what();
        }
    }
    void ExerciseSteps() {
        TExtStringGrid& g = *G;
        // Painted, the focused cell too, and with the editor open.
        g.RenderToImage();
        // Scrolled to the far end and back, by the scroll bars and the grid.
        g.SetTopRow(g.RowCount() - 1);
        g.SetLeftCol(g.ColCount() - 1);
        g.RenderToImage();
        // The bottom-right cell is reached by navigation as well as by the scroll position.
        g.GotoCell(g.ColCount() - 1, g.RowCount() - 1);
        int col = -1, row = -1;
        // The bottom-right pixel of the widget is mapped to a cell. col and row are outputs that
        // are not checked; the call is made for what it reads.
        g.MouseToCell(g.width() - 1, g.height() - 1, col, row);
        // Scrolling back to the top left keeps the cell chosen for editing in view.
        g.SetTopRow(0);
        g.SetLeftCol(0);
        // Edited: a normal cell in view gets a typed value.
        const int ec = std::min(std::max(g.FixedCols(), 1), g.ColCount() - 1);
        const int er = std::min(std::max(g.FixedRows(), 1), g.RowCount() - 1);
        // Skips the edit when every row or every column is fixed, since then no normal cell
        // exists.
        if (g.FixedCols() < g.ColCount() && g.FixedRows() < g.RowCount()) {
            g.FocusCell(ec, er, true);
            g.setFocus();
            // F2 is sent to the grid. The typed text and Return go to whichever widget holds focus
            // afterwards, so they reach an editor if F2 opened one.
            QTest::keyClick(G.get(), Qt::Key_F2);
            QTest::keyClicks(QApplication::focusWidget(), "7");
            g.RenderToImage();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // If Return left an editor shown, Escape closes it, so copying and sorting start with
            // no edit open.
            if (g.EditorShown()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        // Copied as text and in the grid's own format, and pasted back.
        TGridClipboard clip(g);
        // The block runs from the first cell to at most column 7 and row 11. On the 6 x 8 grid it
        // is {0,0,5,7}; on a grid of thousands of columns only the first eight are copied.
        const TGridRect some{0, 0, std::min(g.ColCount(), 8) - 1, std::min(g.RowCount(), 12) - 1};
        clip.RectAsTabText(some, false);
        // The block is written in the grid's own stream format and read back at the top left, over
        // the same cells it came from.
        const std::string stream = WriteCellStream(g, some, 1);
        ReadCellStream(g, 0, 0, stream, false, false);
        // Sorted by a column.
        g.SortSettings.Column = std::min(1, g.ColCount() - 1);
        // Sorting is skipped for grids over 100000 rows or columns, which keeps a round short when
        // a count door has left the grid at its largest.
        if (g.RowCount() <= 100000 && g.ColCount() <= 100000) g.SortByColumn();
        // Saved and read back.
        if (g.ColCount() <= 100000) {
            // Saving and then loading at once reads back exactly what this round wrote to the ini
            // file.
            g.SaveColumnWidths();
            g.LoadColumnWidths();
        }
        g.RenderToImage();
        // Whatever was set, the grid's sizes are ones it can work with.
        for (int c = 0; c < std::min(g.ColCount(), 100); ++c) {
            EXPECT_GE(g.ColWidths(c), 0);
            EXPECT_LE(g.ColWidths(c), kMaxCellExtent);
        }
        EXPECT_LE(g.ColCount(), kMaxGridCols);
        EXPECT_LE(g.RowCount(), kMaxGridRows);
    }

    // The stored widths go to memory where the system offers it: a save
    // for every value then costs no wait for the disk.
    QTemporaryDir Dir{QDir("/dev/shm").exists() ? QString("/dev/shm/cbgrid-XXXXXX")
                                                : QDir::tempPath() + "/cbgrid-XXXXXX"};
    // Reset replaces this pointer; the doors, Exercise and the tests reach the current grid
    // through it.
    std::unique_ptr<TExtStringGrid> G;
};

// Name labels the trace of each round; Set applies the value to the grid handed in.
struct TDoor {
    const char* Name;
    std::function<void(TExtStringGrid&, int)> Set;
};

// A door that may refuse a value with the grid's error (nothing else).
void Through(const TDoor& door, TExtStringGrid& g, int v) {
    // Only EExtGridError and cb::rtl::Exception are swallowed, so a value the grid refuses still
    // has its grid exercised. Any other exception leaves Through and reaches the test body.
    try {
        door.Set(g, v);
    } catch (const EExtGridError&) {
    } catch (const cb::rtl::Exception&) {}
}

// The grid's own doors: properties, setters and the arguments of its
// methods.
const std::vector<TDoor>& GridDoorTable() {
    // The table is built once, on first use. The lambdas capture nothing and act only on the grid
    // passed in, so one table serves every round and every fresh grid.
    static const std::vector<TDoor> kDoors = {
        {"ColCount", [](TExtStringGrid& g, int v) { g.SetColCount(v); }},
        {"RowCount", [](TExtStringGrid& g, int v) { g.SetRowCount(v); }},
        {"FixedCols", [](TExtStringGrid& g, int v) { g.SetFixedCols(v); }},
        {"FixedRows", [](TExtStringGrid& g, int v) { g.SetFixedRows(v); }},
        {"FixedFooters", [](TExtStringGrid& g, int v) { g.SetFixedFooters(v); }},
        {"FixedRightCols", [](TExtStringGrid& g, int v) { g.SetFixedRightCols(v); }},
        {"FixedRowHeight", [](TExtStringGrid& g, int v) { g.SetFixedRowHeight(v); }},
        {"DefaultColWidth", [](TExtStringGrid& g, int v) { g.SetDefaultColWidth(v); }},
        {"DefaultRowHeight", [](TExtStringGrid& g, int v) { g.SetDefaultRowHeight(v); }},
        {"ColWidths", [](TExtStringGrid& g, int v) { g.SetColWidths(2, v); }},
        {"ColWidths of every column",
         [](TExtStringGrid& g, int v) {
             // Walks the current column count, six after Reset, and not the value.
             for (int c = 0; c < g.ColCount(); ++c) g.SetColWidths(c, v);
         }},
        {"ColWidths index", [](TExtStringGrid& g, int v) { g.SetColWidths(v, 50); }},
        {"RowHeights", [](TExtStringGrid& g, int v) { g.SetRowHeights(2, v); }},
        {"RowHeights of every row",
         [](TExtStringGrid& g, int v) {
             for (int r = 0; r < g.RowCount(); ++r) g.SetRowHeights(r, v);
         }},
        {"RowHeights index", [](TExtStringGrid& g, int v) { g.SetRowHeights(v, 30); }},
        {"GridLineWidth", [](TExtStringGrid& g, int v) { g.SetGridLineWidth(v); }},
        {"MaxEditLength", [](TExtStringGrid& g, int v) { g.SetMaxEditLength(v); }},
        {"ScrollWidth", [](TExtStringGrid& g, int v) { g.SetScrollWidth(v); }},
        {"TextMargin",
         [](TExtStringGrid& g, int v) {
             // Both parts of the margin get the same value.
             g.TextMargin = {v, v};
         }},
        {"MinColumnWidth and MaxColumnWidth",
         [](TExtStringGrid& g, int v) {
             // With the minimum equal to the maximum, FitColumnWidths has one width to fit each
             // column to, and an extra of 0 adds nothing.
             g.MinColumnWidth = v;
             g.MaxColumnWidth = v;
             g.FitColumnWidths(false, 0);
         }},
        {"MinRowHeight and MaxRowHeight",
         [](TExtStringGrid& g, int v) {
             // Rows get the same treatment, applied by measuring row 2.
             g.MinRowHeight = v;
             g.MaxRowHeight = v;
             g.MeasureRowHeight(2, false);
         }},
        {"Col", [](TExtStringGrid& g, int v) { g.SetCol(v); }},
        {"Row", [](TExtStringGrid& g, int v) { g.SetRow(v); }},
        {"TopRow", [](TExtStringGrid& g, int v) { g.SetTopRow(v); }},
        {"LeftCol", [](TExtStringGrid& g, int v) { g.SetLeftCol(v); }},
        {"Selection",
         [](TExtStringGrid& g, int v) {
             // Both corners sit at (v,v), giving a one-cell selection at the value.
             g.SetSelection({v, v, v, v});
         }},
        {"Selection from a cell",
         [](TExtStringGrid& g, int v) {
             // Runs from cell (1,1) to (v,v), so a negative v gives a selection whose far corner
             // lies before its start.
             g.SetSelection({1, 1, v, v});
         }},
        {"FocusCell", [](TExtStringGrid& g, int v) { g.FocusCell(v, v, true); }},
        {"GotoCell", [](TExtStringGrid& g, int v) { g.GotoCell(v, v); }},
        {"MergeCellRange counts", [](TExtStringGrid& g, int v) { g.MergeCellRange(1, 1, v, v); }},
        {"MergeCellRange cell", [](TExtStringGrid& g, int v) { g.MergeCellRange(v, v, 2, 2); }},
        {"MarkRange",
         [](TExtStringGrid& g, int v) {
             // The value goes into each argument in turn: the column count, the row count, the
             // start cell, and then the start column with both counts.
             g.MarkRange(1, 1, v, 2);
             g.MarkRange(1, 1, 2, v);
             g.MarkRange(v, v, 2, 2);
             g.MarkRange(v, 1, v, v);
         }},
        {"SplitMergedRange", [](TExtStringGrid& g, int v) { g.SplitMergedRange(v, v); }},
        {"SelectColumnRange count", [](TExtStringGrid& g, int v) { g.SelectColumnRange(1, v); }},
        {"SelectColumnRange column", [](TExtStringGrid& g, int v) { g.SelectColumnRange(v, 2); }},
        {"SelectColumnRange disjunct",
         [](TExtStringGrid& g, int v) {
             // The disjunct flag sends SelectColumnRange down the path that marks single columns.
             // The flag stays on this round's grid only.
             g.MouseActions.DisjunctColSelect = true;
             g.SelectColumnRange(v, v);
             g.SelectColumnRange(1, v);
         }},
        {"ClearRect", [](TExtStringGrid& g, int v) { g.ClearRect(v, v, v, v); }},
        {"ClearRect from a cell", [](TExtStringGrid& g, int v) { g.ClearRect(1, 1, v, v); }},
        {"ClearRect to a cell", [](TExtStringGrid& g, int v) { g.ClearRect(v, v, 2, 2); }},
        {"ClearRowRange count", [](TExtStringGrid& g, int v) { g.ClearRowRange(1, v); }},
        {"ClearRowRange row", [](TExtStringGrid& g, int v) { g.ClearRowRange(v, 2); }},
        {"ClearColumnRange count", [](TExtStringGrid& g, int v) { g.ClearColumnRange(1, v); }},
        {"ClearColumnRange column", [](TExtStringGrid& g, int v) { g.ClearColumnRange(v, 2); }},
        {"SetCellInt", [](TExtStringGrid& g, int v) { g.SetCellInt(2, 3, v); }},
        {"SetCellFontSize", [](TExtStringGrid& g, int v) { g.SetCellFontSize(3, 3, v); }},
        {"cell coordinates",
         [](TExtStringGrid& g, int v) {
             // Every reader and writer of a single cell takes (v,v); the (v,1) calls pair the
             // value with a valid row.
             g.SetCellText(v, v, "x");
             g.SetCells(v, 1, "x");
             g.SetCellBrushColor(v, v, cb::gfx::clRed);
             g.SetCellFontName(v, 1, "Arial");
             g.EnsureCellProperties(v, v);
             g.GetCellText(v, v);
             g.CreateCellGraphic(v, v);
             g.RemoveCellGraphic(v, v);
             g.SetCellSelected(v, v, true);
             g.InvalidateCellRange({v, v, v, v});
             g.InvalidateCellArea(v, v);
         }},
        {"row and column marks",
         [](TExtStringGrid& g, int v) {
             // Row and column marks take the value as their index.
             g.SetRowSelected(v, true);
             g.SetColumnSelected(v, true);
             g.IsRowSelected(v);
         }},
        {"hidden rows",
         [](TExtStringGrid& g, int v) {
             // HideRows and UnhideRows get the value as either argument. The calls HideRows(3, 5)
             // are repeated so that the unhide after each has hidden rows to work on.
             g.HideRows(v, v);
             g.HideRows(1, v);
             g.UnhideRows(v, v);
             g.HideRows(3, 5);
             g.UnhideRows(3, v);
             g.HideRows(3, 5);
             g.UnhideRows(v, INT_MAX);
             g.UnhideRows(3, INT_MAX);
             // Converts between display and real row indexes with the value taken as either kind.
             g.DisplayToRealRow(v);
             g.RealToDisplayRow(v);
             g.IsRowHidden(v);
         }},
        {"tree nodes",
         [](TExtStringGrid& g, int v) {
             // The node at (0,3) gets the value as its index before row 3 is contracted. The tree
             // queries, expand and contract then take the value as a row.
             g.GetCellGraphic(0, 3)->CellIndex = v;
             g.ContractNode(3);
             g.GetTreeLinePosition(v);
             g.GetNodeSpan(v);
             g.ExpandNode(3);
             g.ContractNode(v);
             g.ExpandNode(v);
         }},
        {"Zoom", [](TExtStringGrid& g, int v) { g.Zoom(v); }},
        {"FitColumnWidths extra", [](TExtStringGrid& g, int v) { g.FitColumnWidths(false, v); }},
        {"SetRowHeightForLines",
         [](TExtStringGrid& g, int v) {
             // The value goes to each argument of SetRowHeightForLines in turn, with the others
             // held valid.
             g.SetRowHeightForLines(2, v, 0);
             g.SetRowHeightForLines(3, 1, v);
             g.SetRowHeightForLines(v, 1, 1);
         }},
        {"MeasureRowHeight and MeasureColumnWidth",
         [](TExtStringGrid& g, int v) {
             // The value is taken as the row to measure and then as the column to measure.
             g.MeasureRowHeight(v, false);
             g.MeasureColumnWidth(v, false);
         }},
        {"StretchColumnToFit",
         [](TExtStringGrid& g, int v) {
             // Stretching is switched on first, so StretchColumnToFit works on the value as the
             // column.
             g.ColumnSize.SetStretch(true);
             g.StretchColumnToFit(v);
         }},
        {"column sums",
         [](TExtStringGrid& g, int v) {
             // The value takes each position of the range calls. ~v flips every bit, so
             // AverageColumnRange pairs INT_MAX with INT_MIN, 0 with -1, -1 with 0 and INT_MIN
             // with INT_MAX.
             g.SumColumnRange(1, v, v);
             g.SumColumnRange(v, 1, 2);
             g.AverageColumnRange(1, ~v, v);
             g.MinColumnRange(1, v, 2);
             g.MaxColumnRange(1, 1, v);
         }},
        {"UpdateFooter", [](TExtStringGrid& g, int v) { g.UpdateFooter(v); }},
        {"moves",
         [](TExtStringGrid& g, int v) {
             // The value is taken as the source column, the target row and one row of the
             // exchange.
             g.MoveColumn(v, 1);
             g.MoveRow(1, v);
             g.ExchangeRows(v, 2);
         }},
        {"rows and columns in and out",
         [](TExtStringGrid& g, int v) {
             // Removal takes the value as index and then as count, and insertion takes it as
             // index. All calls act on the same grid in order, so each later call sees what the
             // earlier ones left.
             g.RemoveRows(v, 1);
             g.RemoveRows(1, v);
             g.RemoveCols(v, 1);
             g.RemoveCols(1, v);
             g.InsertRows(v, 1);
             g.InsertCols(v, 1);
         }},
        {"InsertRows count", [](TExtStringGrid& g, int v) { g.InsertRows(1, v); }},
        {"InsertCols count", [](TExtStringGrid& g, int v) { g.InsertCols(1, v); }},
        {"CycleRadio",
         [](TExtStringGrid& g, int v) {
             // The radio's index is set to the value and cycled twice. The held-blocks test below
             // expects an index past the items to go round to 0.
             g.GetCellGraphic(4, 5)->CellIndex = v;
             g.CycleRadio(4, 5, false);
             g.CycleRadio(4, 5, false);
         }},
        {"graphic sizes",
         [](TExtStringGrid& g, int v) {
             // The value is taken first as the print width and height. It is then converted to
             // double and passed as the fifth argument, where 1.0 is used otherwise.
             g.GetCellGraphicPrintSize(5, 6, v, v, 1.0);
             g.GetCellGraphicPrintSize(5, 6, 100, 100, v);
         }},
        {"AdvanceCell", [](TExtStringGrid& g, int v) { g.AdvanceCell(v, v, true, false, true); }},
        {"AdvanceCell backward", [](TExtStringGrid& g, int v) { g.AdvanceCell(v, v, true, true, false); }},
        // From a cell outside the grid nothing moves and nothing is added,
        // in either direction with AdvanceInsert.
        {"AdvanceCell from outside inserting",
         [](TExtStringGrid& g, int v) {
             // The check holds only when v lies outside the columns; with v = 0 the call from
             // (0,2) starts inside the grid and may move.
             g.Navigation.AdvanceInsert = true;
             for (const TAdvanceDirection dir : {adLeftRight, adTopBottom}) {
                 g.Navigation.AdvanceDirection = dir;
                 const int cols = g.ColCount();
                 const int rows = g.RowCount();
                 // The counts and the focused cell are taken before the two calls, once for each
                 // direction.
                 const TGridCoord at{g.Col(), g.Row()};
                 g.AdvanceCell(v, 2, true, false, true);
                 g.AdvanceCell(2, v, true, false, true);
                 if (v < 0 || v >= cols) {
                     EXPECT_EQ(g.ColCount(), cols);
                     EXPECT_EQ(g.RowCount(), rows);
                     EXPECT_EQ((TGridCoord{g.Col(), g.Row()}), at);
                 }
             }
             g.Navigation.AdvanceInsert = false;
         }},
        {"SetBounds with IntegralHeight",
         [](TExtStringGrid& g, int v) {
             // Integral height is on while the value is given as the height, then as the width,
             // then as the position.
             g.SetIntegralHeight(true);
             g.SetBounds(0, 0, 320, v);
             g.SetBounds(0, 0, v, 200);
             g.SetBounds(v, v, 320, 200);
         }},
        {"IntegralHeight with DefaultRowHeight",
         [](TExtStringGrid& g, int v) {
             // The default row height is set before integral height is switched on, so the fit of
             // whole rows is worked out with the value as the row height.
             g.SetDefaultRowHeight(v);
             g.SetIntegralHeight(true);
             g.SetBounds(0, 0, 320, 200);
         }},
        {"FixedRowAlways and FixedColAlways with counts",
         [](TExtStringGrid& g, int v) {
             // With no fixed rows or columns and both always flags on, the counts take the value,
             // including 0 and negatives.
             g.SetFixedRowAlways(true);
             g.SetFixedColAlways(true);
             g.SetFixedRows(0);
             g.SetFixedCols(0);
             g.SetRowCount(v);
             g.SetColCount(v);
         }},
        {"HideSelection and counts",
         [](TExtStringGrid& g, int v) {
             // The selection is hidden before the counts change, so RestoreSelection brings
             // {1,1,3,3} back onto a grid that may no longer hold it.
             g.SetSelection({1, 1, 3, 3});
             g.HideSelection();
             g.SetRowCount(v);
             g.SetColCount(v);
             g.RestoreSelection();
         }},
        {"SelectionToRows and SelectionToColumns",
         [](TExtStringGrid& g, int v) {
             // The selection reaches (v,v) and is widened to rows and columns. The fixed counts
             // then take the value, and the widening is repeated with the flags reversed.
             g.SetSelection({1, 1, v, v});
             g.SelectionToRows(true);
             g.SelectionToColumns(false);
             g.SetFixedRows(v);
             g.SetFixedCols(v);
             g.SelectionToRows(false);
             g.SelectionToColumns(true);
         }},
        {"ColumnHeaders and RowHeaders",
         [](TExtStringGrid& g, int v) {
             // The header count is clamped to 0..1000. INT_MIN and -1 give no headers, while
             // INT_MAX gives 1000 headers for a grid of six columns and eight rows. The text holds
             // a backslash followed by n.
             const size_t n = size_t(std::clamp(v, 0, 1000));
             g.SetColumnHeaders(std::vector<std::string>(n, "h\\nx"));
             g.SetRowHeaders(std::vector<std::string>(n, "r"));
             g.SetFixedRows(v);
             // Two headers are set after the fixed rows change, fewer than the grid's columns.
             g.SetColumnHeaders({"a", "b"});
         }},
        {"thumbs dragged with hints",
         [](TExtStringGrid& g, int v) {
             // The slider signals are emitted directly, as a dragged thumb would send them, with
             // hints on for both bars. Proportional scrolling is on only for a positive v.
             g.ScrollHints = shBoth;
             g.SetScrollProportional(v > 0);
             emit g.VertScrollBar()->sliderMoved(v);
             emit g.HorzScrollBar()->sliderMoved(v);
             emit g.VertScrollBar()->sliderReleased();
             // The row count changes between the two drags, so the second drag reports the value
             // against the new count.
             g.SetRowCount(v);
             emit g.VertScrollBar()->sliderMoved(v);
             emit g.VertScrollBar()->sliderReleased();
         }},
        {"ScrollProportional with counts",
         [](TExtStringGrid& g, int v) {
             // Proportional scrolling is on while the counts and one column width take the value,
             // and both scroll bars are then updated.
             g.SetScrollProportional(true);
             g.SetRowCount(v);
             g.SetColCount(v);
             g.SetColWidths(1, v);
             g.UpdateVertScrollInfo();
             g.UpdateHorzScrollInfo();
         }},
        {"check boxes and buttons at any cell",
         [](TExtStringGrid& g, int v) {
             // checked and r are outputs only; every query and setter takes (v,v) as the cell.
             bool checked = false;
             g.SetCheckBoxState(v, v, true);
             g.ToggleCheckBox(v, v, true);
             g.GetCheckBoxState(v, v, checked);
             TRect r;
             g.GetButtonRect(v, v, r);
             g.IsButtonCell(v, v);
             g.IsCheckOrRadioCell(v, 1);
             g.GetCellGraphicSize(v, v);
         }},
        {"points on the grid",
         [](TExtStringGrid& g, int v) {
             // The value is used as pixel coordinates, both at once and one at a time. col and row
             // are outputs.
             g.IsNearSizingEdge(v, v);
             g.IsNearSizingEdge(5, v);
             int col = 0, row = 0;
             g.ScreenToCell({v, v}, col, row);
             g.MouseToCell(v, 5, col, row);
         }},
        {"row indicator at the current row",
         [](TExtStringGrid& g, int v) {
             // An 8 x 8 bitmap is set as the row indicator. The current row and then the fixed
             // column count take the value.
             cb::gfx::TBitmap b;
             b.SetSize(8, 8);
             g.SetRowIndicator(b);
             g.SetRow(v);
             g.SetFixedCols(v);
         }},
        {"real and display columns and rows",
         [](TExtStringGrid& g, int v) {
             // Index conversions and row queries take the value; their results are not kept.
             g.RealColIndex(v);
             g.DisplColIndex(v);
             g.IsNodeRow(v);
             g.IsNodeContracted(v);
             g.IsRowHidden(v);
         }},
        {"twice: filter, hidden rows, ranges and headers",
         [](TExtStringGrid& g, int v) {
             // Filter.Add returns the new filter entry by reference, and it is written in place.
             // Filter on, hiding, filter off, merge, split and headers are each done twice, so the
             // second call meets the state the first one left.
             TFilterData& f = g.Filter.Add();
             f.Column = v;
             f.Condition = "1";
             g.SetFilterActive(true);
             g.SetFilterActive(true);
             g.HideRows(v, v);
             g.HideRows(v, v);
             g.SetFilterActive(false);
             g.SetFilterActive(false);
             g.MergeCellRange(1, 1, v, 2);
             g.MergeCellRange(2, 2, 2, v);
             g.SplitMergedRange(2, 2);
             g.SplitMergedRange(2, 2);
             g.SetColumnHeaders({});
             g.SetColumnHeaders({});
         }},
        {"a node row at any level, contracted with the filter on",
         [](TExtStringGrid& g, int v) {
             // The node level and index of (0,3) take the value. The node is contracted with a
             // filter on and column 0 made current with no fixed columns; then the filter goes off
             // and the node is expanded.
             g.EnsureCellProperties(0, 3)->NodeLevel = v;
             g.GetCellGraphic(0, 3)->CellIndex = v;
             g.ContractNode(3);
             g.Filter.Add().Column = 1;
             g.SetFilterActive(true);
             g.SetFixedCols(0);
             g.SetCol(0);
             g.SetFilterActive(false);
             g.ExpandNode(3);
         }},
        {"ActiveCellShow with the cursor",
         [](TExtStringGrid& g, int v) {
             // With the active cell shown, the focus and then the fixed row count take the value.
             g.SetActiveCellShow(true);
             g.FocusCell(v, v, true);
             g.SetFixedRows(v);
         }},
    };
    return kDoors;
}

// Each door is tried with each of the five values on a fresh grid: the value is set, the grid is
// exercised, and Reset follows.
TEST_F(GridDoors, EveryGridDoorAtTheEndsOfItsType) {
    for (const TDoor& door : GridDoorTable())
        for (int v : Values()) {
            const std::string where = std::string(door.Name) + " = " + std::to_string(v);
            Through(door, *G, v);
            Exercise(where);
            Reset();
        }
}

// A short name for EnsureCellProperties. The doors write fields of the returned object directly,
// without the grid's setters.
TCellProperties* Props(TExtStringGrid& g, int col, int row) {
    return g.EnsureCellProperties(col, row);
}

// The cell properties a caller writes, on a plain cell, on the base and on
// a covered cell of a merged range, and on the node row's first cell.
const std::vector<TDoor>& CellPropertyDoorTable() {
    static const std::vector<TDoor> kDoors = {
        {"CellSpanX and CellSpanY of a plain cell",
         [](TExtStringGrid& g, int v) {
             // (4,4) lies outside the merged range made by Reset.
             TCellProperties* p = Props(g, 4, 4);
             p->CellSpanX = v;
             p->CellSpanY = v;
         }},
        {"CellSpanX and CellSpanY of a base cell",
         [](TExtStringGrid& g, int v) {
             // (2,2) is the base of the range made by Reset.
             Props(g, 2, 2)->CellSpanX = v;
             Props(g, 2, 2)->CellSpanY = v;
         }},
        {"CellSpanX and CellSpanY of a covered cell",
         [](TExtStringGrid& g, int v) {
             // (3,3) is covered by that range. Its Y span gets ~v, so INT_MAX goes with INT_MIN
             // and -1 with 0.
             Props(g, 3, 3)->CellSpanX = v;
             Props(g, 3, 3)->CellSpanY = ~v;
         }},
        {"IsBaseCell with spans",
         [](TExtStringGrid& g, int v) {
             // (1,1) is marked as not a base cell, yet it is given a span.
             TCellProperties* p = Props(g, 1, 1);
             p->IsBaseCell = false;
             p->CellSpanX = v;
             p->CellSpanY = 1;
         }},
        {"OwnerCol and OwnerRow",
         [](TExtStringGrid& g, int v) {
             // The owner fields point at any cell, and a brush colour is then written to the same
             // cell.
             Props(g, 1, 2)->OwnerCol = v;
             Props(g, 1, 2)->OwnerRow = v;
             Props(g, 1, 2)->SetBrushColor(cb::gfx::clRed);
         }},
        {"BorderWidth", [](TExtStringGrid& g, int v) { Props(g, 1, 2)->BorderWidth = v; }},
        {"FontSize", [](TExtStringGrid& g, int v) { Props(g, 1, 2)->FontSize = v; }},
        {"NodeLevel", [](TExtStringGrid& g, int v) { Props(g, 0, 3)->NodeLevel = v; }},
        {"PaintStamp", [](TExtStringGrid& g, int v) { Props(g, 2, 2)->PaintStamp = std::uint32_t(v); }},
        {"FooterCalcKind",
         [](TExtStringGrid& g, int v) {
             g.FloatingFooter.SetVisible(true);
             // Only the low byte survives the cast: INT_MIN and 0 give 0, while -1 and INT_MAX
             // give 255. This is written to every cell of the last row, and UpdateFooter then runs
             // with -1.
             for (int c = 0; c < g.ColCount(); ++c) Props(g, c, g.RowCount() - 1)->FooterCalcKind = std::uint8_t(v);
             g.UpdateFooter(-1);
         }},
        {"ordinals of the enumerations",
         [](TExtStringGrid& g, int v) {
             TCellProperties* p = Props(g, 1, 4);
             // The enumerations get the low byte of v, so -1 and INT_MAX give ordinal 255 and
             // INT_MIN gives 0. FontStyle gets all 32 bits, so -1 sets every style bit.
             p->Alignment = TAlignment(std::uint8_t(v));
             p->Editor = TEditorType(std::uint8_t(v));
             p->BrushStyle = std::uint8_t(v);
             p->SetVAlignment(TVAlignment(std::uint8_t(v)));
             p->FontStyle = TFontStyles(unsigned(v));
         }},
        {"colours",
         [](TExtStringGrid& g, int v) {
             // unsigned(v) % 7 picks the colour. 0 gives index 0, INT_MAX gives 1, INT_MIN
             // (2147483648) gives 2 and -1 (4294967295) gives 3.
             const cb::gfx::TColor c = kColors[unsigned(v) % std::size(kColors)];
             TCellProperties* p = Props(g, 1, 2);
             p->SetBrushColor(c);
             p->FontColor = c;
             p->BorderColor = c;
             // A nonzero width gives the border colour a border to be drawn with.
             p->BorderWidth = 2;
             g.SetCellBrushColor(2, 1, c);
             g.SetCellFontColor(2, 1, c);
         }},
        {"graphic index of every kind",
         [](TExtStringGrid& g, int v) {
             g.GetCellGraphic(4, 5)->CellIndex = v;  // the radio item
             g.GetCellGraphic(5, 6)->CellIndex = v;  // the picture's margin
             g.GetCellGraphic(0, 3)->CellIndex = v;  // the node's span
             // New graphics go to (3,6), (2,6) and (1,6), cells that Reset left without one.
             TCellGraphic* button = g.CreateCellGraphic(3, 6);
             button->CellType = ctButton;
             button->CellIndex = v;
             TCellGraphic* images = g.CreateCellGraphic(2, 6);
             images->CellType = ctImages;
             images->ImageIndexes = {v, v};
             TCellGraphic* image = g.CreateCellGraphic(1, 6);
             image->CellType = ctImageList;
             image->CellIndex = v;
         }},
        {"graphic angle",
         [](TExtStringGrid& g, int v) {
             // A rotated graphic at (3,4) is turned by the value, with text set so there is
             // something to turn.
             TCellGraphic* rotated = g.CreateCellGraphic(3, 4);
             rotated->CellType = ctRotated;
             rotated->CellAngle = v;
             g.SetCells(3, 4, "turned");
             g.GetCellGraphic(5, 6)->CellAngle = v;  // the picture's stretch mode
         }},
        {"graphic error range",
         [](TExtStringGrid& g, int v) {
             TCellGraphic* marked = g.CreateCellGraphic(2, 4);
             marked->CellType = ctComment;
             marked->CellText = "note";
             // The start takes the low 16 bits of v and the length the high 16. INT_MAX gives
             // start -1 and length 32767; INT_MIN gives 0 and -32768; -1 gives -1 and -1; 0 gives
             // 0 and 0.
             marked->CellErrFrom = std::int16_t(v);
             marked->CellErrLen = std::int16_t(v >> 16);
             g.SetCells(2, 4, "some text");
         }},
        {"graphic placement",
         [](TExtStringGrid& g, int v) {
             TCellGraphic* radio = g.GetCellGraphic(4, 5);
             // Only the low byte reaches the alignments, as in the enumeration door.
             radio->CellHAlign = TCellHAlign(std::uint8_t(v));
             radio->CellVAlign = TCellVAlign(std::uint8_t(v));
         }},
    };
    return kDoors;
}

// The values of the graphics that hold a number: NaN, the infinities and
// the ends of a double.
TEST_F(GridDoors, EveryGraphicValueAtTheEndsOfADouble) {
    // The values are NaN, both infinities, the largest double of each sign, zero, minus one and a
    // value past any int.
    const double values[] = {std::nan(""), INFINITY, -INFINITY, DBL_MAX, -DBL_MAX, 0, -1, 1e10};
    for (TCellType kind : {ctValue, ctProgress, ctProgressPie, ctButton, ctBitButton})
        for (double v : values) {
            // Each round creates the graphic at (3,4) on the grid that the previous Reset, or
            // SetUp, left.
            TCellGraphic* g = G->CreateCellGraphic(3, 4);
            g->CellType = kind;
            g->CellValue = v;
            g->CellIndex = 0x00100020;
            // The kind is named by its ordinal in the trace.
            Exercise(std::to_string(int(kind)) + " value " + std::to_string(v));
            Reset();
        }
}

TEST_F(GridDoors, EveryCellPropertyAtTheEndsOfItsType) {
    for (const TDoor& door : CellPropertyDoorTable())
        for (int v : Values()) {
            Through(door, *G, v);
            Exercise(std::string(door.Name) + " = " + std::to_string(v));
            Reset();
        }
}

// The settings objects' numbers and the ordinals of the grid's
// enumerations (stored settings carry them as ints).
const std::vector<TDoor>& SettingsDoorTable() {
    static const std::vector<TDoor> kDoors = {
        {"ColumnSize.StretchColumn",
         [](TExtStringGrid& g, int v) {
             // The stretch column takes the value before stretching is switched on.
             g.ColumnSize.StretchColumn = v;
             g.ColumnSize.SetStretch(true);
         }},
        {"Bands lengths",
         [](TExtStringGrid& g, int v) {
             g.Bands.SetActive(true);
             g.Bands.SetPrimaryLength(v);
             g.Bands.SetSecondaryLength(v);
         }},
        {"ControlLook sizes",
         [](TExtStringGrid& g, int v) {
             g.ControlLook.SetCheckSize(v);
             g.ControlLook.SetRadioSize(v);
         }},
        {"FloatingFooter column and height",
         [](TExtStringGrid& g, int v) {
             // The footer is shown first; its column and height then take the value.
             g.FloatingFooter.SetVisible(true);
             g.FloatingFooter.SetColumn(v);
             g.FloatingFooter.SetFooterHeight(v);
         }},
        {"FloatingFooter preview with a column",
         [](TExtStringGrid& g, int v) {
             g.FloatingFooter.SetFooterStyle(fsColumnPreview);
             g.FloatingFooter.SetVisible(true);
             g.FloatingFooter.SetColumn(v);
         }},
        {"SortSettings column and row",
         [](TExtStringGrid& g, int v) {
             // The column is written directly and the row through its setter, and the sort
             // indicator is switched on.
             g.SortSettings.Column = v;
             g.SortSettings.SetRow(v);
             g.SortSettings.Show = true;
         }},
        {"BackGround place",
         [](TExtStringGrid& g, int v) {
             // The background's position takes the value on both axes.
             g.BackGround.SetTop(v);
             g.BackGround.SetLeft(v);
         }},
        {"Filter column",
         [](TExtStringGrid& g, int v) {
             // The new filter entry is written in place through the returned reference; the filter
             // is then switched on.
             g.Filter.Add().Column = v;
             g.SetFilterActive(true);
         }},
        {"HTMLSettings and PrintSettings",
         [](TExtStringGrid& g, int v) {
             // The chained assignments give every HTML size the same value; the print sizes below
             // work the same way.
             g.HTMLSettings.BorderSize = g.HTMLSettings.CellSpacing = g.HTMLSettings.CellPadding = v;
             g.HTMLSettings.Width = v;
             TPrintSettings& p = g.PrintSettings;
             p.TitleSpacing = p.PageNumberOffset = p.MaxPagesOffset = p.FooterSize = p.HeaderSize = v;
             p.LeftSize = p.RightSize = p.ColumnSpacing = p.RowSpacing = p.FixedWidth = p.FixedHeight = v;
             // The font size is clamped to -400..400, so INT_MAX sets 400 and INT_MIN sets -400.
             p.Font.SetSize(std::clamp(v, -400, 400));
         }},
        {"CellNode colours and glyphs",
         [](TExtStringGrid& g, int v) {
             // The colour is picked by the same index rule as in the colours door, and the node
             // colour copies it.
             g.CellNode.Color = kColors[unsigned(v) % std::size(kColors)];
             g.CellNode.NodeColor = g.CellNode.Color;
             g.CellNode.SetShowTree(true);
             // unsigned(v) % 4: INT_MIN and 0 give type 0, while -1 and INT_MAX give 3.
             g.CellNode.SetNodeType(TNodeType(unsigned(v) % 4));
             g.GetCellGraphic(0, 3)->CellIndex = 2;
         }},
        // An enumeration takes its own values only: its first and last.
        {"enumerations at their ends",
         [](TExtStringGrid& g, int v) {
             // end(last) sends INT_MIN, -1 and 0 to ordinal 0, and INT_MAX and the huge value to
             // last, so each setter gets only its first or last enumerator.
             const auto end = [v](int last) { return v <= 0 ? 0 : last; };
             g.SetLook(TGridLook(end(glExt)));
             g.SetScrollType(TScrollType(end(ssEncarta)));
             g.ScrollHints = TScrollHintType(end(shBoth));
             g.IntelliPan = TIntelliPan(end(ipNone));
             // This setter gets the low byte instead: 0 for INT_MIN and 0, and 255 for -1 and
             // INT_MAX.
             g.SetVAlignment(TVAlignment(std::uint8_t(v)));
             g.Navigation.AdvanceDirection = TAdvanceDirection(end(adTopBottom));
             g.Navigation.HomeEndKey = THomeEndAction(end(heFirstLastRow));
             g.Navigation.InsertPosition = TInsertPosition(end(pInsertAfter));
             g.ControlLook.SetControlStyle(TControlStyle(end(csTheme)));
             g.FloatingFooter.SetFooterStyle(TFooterStyle(end(fsCustomPreview)));
         }},
    };
    return kDoors;
}

TEST_F(GridDoors, EverySettingAtTheEndsOfItsType) {
    // The same round as the other tables: set, exercise, then Reset.
    for (const TDoor& door : SettingsDoorTable())
        for (int v : Values()) {
            Through(door, *G, v);
            Exercise(std::string(door.Name) + " = " + std::to_string(v));
            Reset();
        }
}

// The stored column widths, read back from a file a person or another
// program may have written: any number, held to what a column can be.
TEST_F(GridDoors, StoredWidthsAtTheEndsOfInt) {
    // The texts are int's two ends, a number past int's range, -1, 0 and a string that is no
    // number.
    const char* stored[] = {"2147483647", "-2147483648", "99999999999", "-1", "0", "x"};
    for (const char* w : stored) {
        {
            // The ini object lives only in this block, so it is gone before the grid reads the
            // same file.
            cb::rtl::TIniFile ini(G->ColumnSize.Key);
            // Both column keys get the text, but only column 1 is checked.
            ini.WriteString("Grid", "Col1", w);
            ini.WriteString("Grid", "Col2", w);
        }
        G->LoadColumnWidths();
        EXPECT_GE(G->ColWidths(1), 0) << w;
        EXPECT_LE(G->ColWidths(1), kMaxCellExtent) << w;
        Exercise(std::string("stored width ") + w);
        // After Reset the next text overwrites the same two keys in the same file.
        Reset();
    }
}

// Each count and size is held at its door to what the grid works with.
TEST_F(GridDoors, CountsAndSizesAreHeldAtTheDoor) {
    TExtStringGrid& g = *G;
    // Set writes Value through the door and Get reads it back; Held is what must come back.
    struct TCase {
        std::function<void(int)> Set;
        std::function<int()> Get;
        int Value, Held;
    };
    // The cases run in order on one grid with no reset between them, so each starts from what the
    // earlier ones left. For example, the column count goes to kMaxGridCols and then to 1.
    const std::vector<TCase> cases = {
        {[&](int v) { g.SetColWidths(1, v); }, [&] { return g.ColWidths(1); }, INT_MAX, kMaxCellExtent},
        {[&](int v) { g.SetColWidths(1, v); }, [&] { return g.ColWidths(1); }, INT_MIN, 0},
        {[&](int v) { g.SetRowHeights(1, v); }, [&] { return g.RowHeights(1); }, INT_MAX, kMaxCellExtent},
        {[&](int v) { g.SetDefaultColWidth(v); }, [&] { return g.DefaultColWidth(); }, INT_MAX, kMaxCellExtent},
        {[&](int v) { g.SetDefaultRowHeight(v); }, [&] { return g.DefaultRowHeight(); }, INT_MAX, kMaxCellExtent},
        {[&](int v) { g.SetGridLineWidth(v); }, [&] { return g.GridLineWidth(); }, INT_MAX, kMaxLineWidth},
        {[&](int v) { g.SetGridLineWidth(v); }, [&] { return g.GridLineWidth(); }, INT_MIN, 0},
        {[&](int v) { g.SetFixedFooters(v); }, [&] { return g.FixedFooters(); }, INT_MIN, 0},
        {[&](int v) { g.SetFixedRightCols(v); }, [&] { return g.FixedRightCols(); }, INT_MIN, 0},
        {[&](int v) { g.SetColCount(v); }, [&] { return g.ColCount(); }, INT_MAX, kMaxGridCols},
        {[&](int v) { g.SetColCount(v); }, [&] { return g.ColCount(); }, INT_MIN, 1},
    };
    for (const TCase& c : cases) {
        c.Set(c.Value);
        EXPECT_EQ(c.Get(), c.Held) << c.Value;
    }
    // Held sizes are painted: the cells of a column of the widest kind
    // take what a screen shows of it, in no time.
    g.SetColCount(6);
    // Every column is set to INT_MAX, which the first case shows is held to kMaxCellExtent. The
    // grid is then painted with a focused cell.
    for (int col = 0; col < 6; ++col) g.SetColWidths(col, INT_MAX);
    g.FocusCell(1, 1, true);
    g.RenderToImage();
}

// A block to clear or select is held to the grid's cells: the cleared
// block reported is the one that exists, and the rows walked are those
// the grid has.
TEST(GridHeldBlocks, ClearAndSelectTakeTheCellsThatExist) {
    // A plain grid outside the fixture, never shown; its change event is the record being checked.
    TExtStringGrid g;
    g.SetColCount(6);
    g.SetRowCount(20);
    for (int r = 0; r < 20; ++r) g.SetCells(3, r, "x");
    std::vector<TGridRect> changed;
    // Each report is appended, so a clear that reports more than once shows up as a size above 1.
    g.OnCellsChanged = [&](QObject*, const TGridRect& r) { changed.push_back(r); };
    const struct {
        std::function<void()> Clear;
        TGridRect Reported;
    } cases[] = {
        {[&] { g.ClearRect(0, 0, 5, 100000000); }, {0, 0, 5, 19}},
        {[&] { g.ClearRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, {0, 0, 5, 19}},
        {[&] { g.ClearRowRange(2, INT_MAX); }, {0, 2, 5, 19}},
        {[&] { g.ClearRowRange(INT_MAX, INT_MAX); }, {-1, -1, -1, -1}},
        {[&] { g.ClearColumnRange(4, INT_MAX); }, {4, 0, 5, 19}},
        {[&] { g.ClearColumnRange(INT_MAX - 1, 2); }, {-1, -1, -1, -1}},
    };
    // A Reported rectangle with a left of -1 marks a case that must report nothing and leave
    // column 3 as it was.
    for (const auto& c : cases) {
        changed.clear();
        // Column 3 is refilled with x before every case, so each clear starts from the same cells.
        for (int r = 0; r < 20; ++r) g.SetCells(3, r, "x");
        c.Clear();
        if (c.Reported.Left < 0) {
            EXPECT_TRUE(changed.empty());
            EXPECT_EQ(g.Cells(3, 5), "x");
        } else {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(changed[0], c.Reported);
            // (3,19) is cleared only when the reported block includes column 3. The first three
            // cases start at column 0, while the column clear from 4 leaves it.
            EXPECT_EQ(g.Cells(3, 19), c.Reported.Left <= 3 ? "" : "x");
        }
    }
    // Selects from column 2 to the last; the expected rectangle runs over rows 1 to 19.
    g.SelectColumnRange(2, INT_MAX);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 1, 5, 19}));
    // A start past the last column leaves the selection unchanged.
    g.SelectColumnRange(INT_MAX, INT_MAX);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 1, 5, 19}));
    // With disjunct selection on, columns 4 and 5 are marked one by one and column 3 is not.
    g.MouseActions.DisjunctColSelect = true;
    g.SelectColumnRange(4, INT_MAX);
    EXPECT_TRUE(g.IsColumnSelected(4));
    EXPECT_TRUE(g.IsColumnSelected(5));
    EXPECT_FALSE(g.IsColumnSelected(3));
}

// Spans written into the cell properties directly are read as the grid
// can hold them: a range ends at the grid's last cell, a covered cell's
// base lies at or before it, and the grid paints, copies and splits them.
TEST(GridHeldBlocks, SpansFromTheCellPropertiesAreHeldToTheGrid) {
    TExtStringGrid g;
    g.SetColCount(6);
    g.SetRowCount(8);
    g.resize(300, 200);
    // The base's spans reach past the grid both ways.
    TCellProperties* base = g.EnsureCellProperties(2, 2);
    base->IsBaseCell = true;
    base->CellSpanX = INT_MAX;
    base->CellSpanY = INT_MAX;
    // (4,3) is marked as covered, with its spans at opposite ends of int.
    TCellProperties* covered = g.EnsureCellProperties(4, 3);
    covered->IsBaseCell = false;
    covered->CellSpanX = INT_MAX;
    covered->CellSpanY = INT_MIN;
    // The span is held to the last cell: from (2,2) in six columns and eight rows it is 5 - 2 = 3
    // and 7 - 2 = 5.
    EXPECT_EQ(g.GetMergedSpan(2, 2), (TGridCoord{3, 5}));
    // The covered cell's base is held to column 0 in the cell's own row.
    EXPECT_EQ(g.FindBaseCell(4, 3), (TGridCoord{0, 3}));
    const TRect whole = g.GetMergedCellRect(2, 2);
    // The merged rectangle ends where the last plain cell, (5,7), ends.
    EXPECT_EQ(whole.Right, g.GetPlainCellRect(5, 7).Right);
    EXPECT_EQ(whole.Bottom, g.GetPlainCellRect(5, 7).Bottom);
    g.RenderToImage();
    // The range is copied as text and round-tripped through the stream, and the held span must
    // come through unchanged.
    TGridClipboard(g).RectAsTabText({0, 0, 5, 7}, false);
    ReadCellStream(g, 0, 0, WriteCellStream(g, {0, 0, 5, 7}, 1), false, false);
    EXPECT_EQ(g.GetMergedSpan(2, 2), (TGridCoord{3, 5}));
    // After the split, the grid's last cell belongs to no range.
    g.SplitMergedRange(2, 2);
    EXPECT_FALSE(g.IsInMergedRange(5, 7));
    // The fixed footers and right columns of any number paint as well.
    g.SetFixedFooters(INT_MIN);
    g.SetFixedRightCols(INT_MIN);
    g.RenderToImage();
    g.SetFixedFooters(INT_MAX);
    g.SetFixedRightCols(INT_MAX);
    g.RenderToImage();
}

// A range marked past the grid's cells covers the cells the grid has, its
// base at the first of them; the cells walked are those.
TEST(GridHeldBlocks, MarkedRangesAreHeldToTheGrid) {
    const struct {
        int Col, Row, ColCount, RowCount;
        TGridCoord Base, Span;
    } cases[] = {
        {1, 1, INT_MAX, 2, {1, 1}, {1, 1}},
        {1, 1, 2, INT_MAX, {1, 1}, {1, 8}},
        {1, 8, 100000000, 100000000, {1, 8}, {1, 1}},
        {-2, -3, 4, 5, {0, 0}, {1, 1}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row) + " " + std::to_string(c.ColCount) + "x" +
                     std::to_string(c.RowCount));
        TExtStringGrid g;
        g.SetColCount(3);
        g.SetRowCount(10);
        g.MarkRange(c.Col, c.Row, c.ColCount, c.RowCount);
        // The span is the offset from the base to the far corner. For {1,1,2,INT_MAX} on 3 columns
        // and 10 rows, columns 1..2 and rows 1..9 give span {1,8} and far cell (2,9).
        const TGridCoord far{c.Base.X + c.Span.X, c.Base.Y + c.Span.Y};
        EXPECT_EQ(g.FindBaseCell(far.X, far.Y), c.Base);
        EXPECT_EQ(g.GetMergedSpan(c.Base.X, c.Base.Y), c.Span);
        g.RenderToImage();
        // Splitting at the base must free the far cell too.
        g.SplitMergedRange(c.Base.X, c.Base.Y);
        EXPECT_FALSE(g.IsInMergedRange(far.X, far.Y));
    }
    // A range wholly off the grid marks nothing.
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(10);
    const struct {
        int Col, Row, ColCount, RowCount;
    } off[] = {{3, 0, INT_MAX, 2}, {0, 10, 2, INT_MAX}, {INT_MIN, 0, 2, 2}, {0, 0, INT_MIN, INT_MIN}};
    for (const auto& r : off) {
        // All four ranges are marked on the same grid, so a wrong mark from any of them leaves a
        // merged cell behind.
        g.MarkRange(r.Col, r.Row, r.ColCount, r.RowCount);
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 10; ++row) EXPECT_FALSE(g.IsInMergedRange(c, row)) << c << "," << row;
    }
}

// A radio group's index past its items goes round to the first item; a
// picture's margin of any size leaves no room below none.
TEST(GridHeldBlocks, RadioIndexAndPictureMarginAtTheEndsOfInt) {
    TExtStringGrid g;
    TCellGraphic* radio = g.CreateCellGraphic(1, 1);
    radio->CellType = ctRadio;
    radio->RadioItems = {"a", "b", "c"};
    // INT_MAX and 3 lie past items 0..2, and 2 is the last item; all three are expected to land on
    // item 0, with its text in the cell.
    for (int index : {INT_MAX, 3, 2}) {
        radio->CellIndex = index;
        g.CycleRadio(1, 1, false);
        EXPECT_EQ(radio->CellIndex, 0) << index;
        EXPECT_EQ(g.Cells(1, 1), "a") << index;
    }
    // A stand-alone graphic outside any grid, given its bitmap directly.
    TCellGraphic picture;
    picture.CellType = ctPicture;
    auto bitmap = std::make_unique<cb::gfx::TBitmap>();
    bitmap->SetSize(200, 100);
    picture.TakePicture(std::move(bitmap));
    // Stretch modes 1 to 4 and then 0 are each tried with margins at the ends of int.
    for (int mode : {1, 2, 3, 4, 0})
        for (int margin : {INT_MIN, -1, 0, INT_MAX}) {
            picture.CellAngle = mode;
            picture.CellIndex = margin;
            // Asks for the picture's size within a 100 x 100 area.
            const cb::gfx::TSize s = picture.GetPictureSize(100, 100);
            EXPECT_GE(s.cx, 0) << mode << " " << margin;
            EXPECT_GE(s.cy, 0) << mode << " " << margin;
            // With the largest margin, every mode but 0 is expected to leave no width.
            if (margin == INT_MAX && mode != 0) {
                EXPECT_EQ(s.cx, 0) << mode;
            }
        }
}

}  // namespace
