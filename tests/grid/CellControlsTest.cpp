// Controls in cells put in as the cell model gives (the Control of a cell's
// property object), the column headers' list through column moves, and the
// grid settings an open editor takes.
#include "grid/ExtStringGrid.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/edit/InplaceEdit.h"
#include "tests/grid/EditingTestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

class CellControls : public EditingFixture {
protected:
    QRect Rect(const TRect& r) const { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
};

// A control put into a cell's properties is placed on paint, on a scroll
// and after every change of what shows where, as one put in with
// SetCellControl is; out of view it has no size.
TEST_F(CellControls, PutInThroughThePropertiesItStandsOnItsCell) {
    Grid.SetRowCount(60);
    for (int r = 1; r < 60; ++r) Grid.SetCells(1, r, r == 3 ? "a" : "b" + std::to_string(100 + r));
    QLineEdit control(&Grid);
    control.resize(90, 30);
    control.show();
    Grid.EnsureCellProperties(2, 3)->Control = &control;
    const auto standsOn = [&](int col, int row) { return control.geometry() == Rect(Grid.CellRect(col, row)); };
    const struct {
        const char* Step;
        std::function<void()> Change;
        int Col, Row;  // its cell afterwards (-1: out of view)
    } steps[] = {
        {"painted", [&] { (void)Grid.RenderToImage(); }, 2, 3},
        {"scrolled away", [&] { Grid.SetTopRow(20); }, -1, -1},
        {"scrolled back", [&] { Grid.SetTopRow(1); }, 2, 3},
        {"its row hidden", [&] { Grid.HideRows(3, 3); }, -1, -1},
        {"its row shown", [&] { Grid.UnhideAllRows(); }, 2, 3},
        {"its row sorted out of view",
         [&] {
             Grid.SortSettings.Column = 1;
             Grid.SortSettings.Direction = sdDescending;
             Grid.SortByColumn();
         },
         -1, -1},
        {"sorted back",
         [&] {
             Grid.SortSettings.Direction = sdAscending;
             Grid.SortByColumn();
         },
         2, 1},
    };
    for (const auto& s : steps) {
        s.Change();
        if (s.Col >= 0)
            EXPECT_TRUE(standsOn(s.Col, s.Row)) << s.Step << ": at " << control.x() << "," << control.y() << " "
                                                << control.width() << "x" << control.height();
        else
            EXPECT_EQ(control.size(), QSize(0, 0)) << s.Step;
    }
}

// A control in the base cell of a merged range covers the whole range.
TEST_F(CellControls, OverAMergedRangeItCoversTheRange) {
    Grid.SetColWidths(2, 64);
    Grid.SetColWidths(3, 64);
    Grid.SetRowHeights(2, 21);
    Grid.SetRowHeights(3, 21);
    Grid.MergeCellRange(2, 2, 2, 2);
    QLineEdit control(&Grid);
    control.show();
    Grid.EnsureCellProperties(2, 2)->Control = &control;
    (void)Grid.RenderToImage();
    EXPECT_EQ(control.size(), QSize(128, 42));
    EXPECT_EQ(control.geometry(), Rect(Grid.GetMergedCellRect(2, 2)));
    control.setText("a control over a merged range");
    QImage shot = Grid.grab().toImage();
    shot.save(QDir::temp().filePath("cb-grid-cell-control-merged.png"));
}

// Moving a column moves its entry of ColumnHeaders: writing the list again
// keeps every header over its own column.
TEST_F(CellControls, MovedColumnsTakeTheirHeadersAlong) {
    Grid.SetColumnHeaders({"zero", "one", "two"});
    for (int r = 1; r < 6; ++r) Grid.SetCells(1, r, "data of one");
    Grid.SetCells(3, 0, "three");
    Grid.MoveColumn(1, 4);
    EXPECT_EQ(Grid.Cells(4, 0), "one");
    Grid.SetColumnHeaders(Grid.ColumnHeaders());
    const std::vector<std::string> want = {"zero", "two", "three", "", "one"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Grid.Cells(c, 0), want[size_t(c)]) << "column " << c;
    EXPECT_EQ(Grid.Cells(4, 1), "data of one");
    EXPECT_EQ(Grid.ColumnHeaders(), (std::vector<std::string>{"zero", "two", "three", "", "one"}));
}

// MaxEditLength and WordWrap reach an editor that is already open.
TEST_F(CellControls, EditorSettingsReachAnOpenEditor) {
    Grid.SetCells(2, 2, "old");
    for (TEditorType kind : {edNormal, edEditBtn, edUnitEditBtn, edPassword}) {
        SCOPED_TRACE(int(kind));
        Kind = kind;
        Grid.SetMaxEditLength(0);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        QWidget* editor = EditPartOf(Grid)->EditorWidget();
        Grid.SetMaxEditLength(4);
        if (auto* inplace = dynamic_cast<TExtInplaceEdit*>(editor)) {
            EXPECT_EQ(inplace->LengthLimit, 4);
            Grid.SetWordWrap(true);
            EXPECT_EQ(inplace->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            Grid.SetWordWrap(false);
            EXPECT_EQ(inplace->lineWrapMode(), QPlainTextEdit::NoWrap);
        } else {
            auto* line = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->maxLength(), 4);
        }
        QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

}  // namespace
