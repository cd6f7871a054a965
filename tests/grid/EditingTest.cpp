// Editing cells in place: starting an edit, typing through the editor
// kind's filter, validating, Escape and commit, with the grid's events in
// order; advancing; edits that meet row and column changes, scrolling and
// the focus leaving.
#include "grid/ExtStringGrid.h"
#include "grid/edit/CharFilter.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/InplaceEdit.h"
#include "grid/edit/LookupCompletion.h"
#include "grid/markup/RichText.h"
#include "grid/util/GridLimits.h"
#include "grid/util/TextUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/grid/EditingTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace cb::grid;
using cb::grid::test::EditingFixture;
using cb::grid::test::TCheck;
using cb::grid::test::TOpen;

namespace {

enum class TStart {
    Type,
    F2,
    DoubleClick,
    DirectEdit,
    Enter
};
enum class TEnd {
    Enter,
    Tab,
    Escape,
    ClickCell
};

class EditingGrid : public EditingFixture {
public:
    void Type(const QString& text) {
        for (QChar ch : text) QTest::keyClick(Focus(), ch.toLatin1());
    }
    // Opens the editor on (2, 2), which holds before, and types text over
    // its whole value.
    void EditOver(const std::string& before, const char* text) {
        Grid.SetCells(2, 2, before);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focus(), text);
    }
    void Start(TStart how, const QString& typed) {
        switch (how) {
        case TStart::Type:
            QTest::keyClicks(&Grid, typed.left(1));
            Type(typed.mid(1));
            return;
        case TStart::F2:
            Open(TOpen::F2);
            break;
        case TStart::Enter:
            QTest::keyClick(&Grid, Qt::Key_Return);
            break;
        case TStart::DoubleClick:
            Open(TOpen::DoubleClick);
            break;
        case TStart::DirectEdit:
            Open(TOpen::DirectEdit);
            break;
        }
        // Started without a typed character: replace what the editor shows.
        if (QWidget* w = Focus()) {
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_Delete);
        }
        Type(typed);
    }
    void End(TEnd how) {
        switch (how) {
        case TEnd::Enter:
            QTest::keyClick(Focus(), Qt::Key_Return);
            break;
        case TEnd::Tab:
            QTest::keyClick(Focus(), Qt::Key_Tab);
            break;
        case TEnd::Escape:
            QTest::keyClick(Focus(), Qt::Key_Escape);
            break;
        case TEnd::ClickCell:
            QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(4, 4));
            break;
        }
    }
};

struct TEditCase {
    const char* Name;
    TEditorType Kind;
    TStart Start;
    const char* Typed;
    TEnd End;
    TCheck Check;
    const char* Cell;  // the cell afterwards
    std::vector<std::string> Events;
    bool EditorOpen = false;  // still editing afterwards
};

// Every case edits cell (2, 2), which holds "old".
const std::vector<TEditCase>& TextCases() {
    static const std::vector<TEditCase> kCases = {
        {"typed and Enter",
         edNormal,
         TStart::Type,
         "new",
         TEnd::Enter,
         TCheck::Accept,
         "new",
         {"validate 2,2 new", "changed 2,2", "done"}},
        {"F2 and Tab",
         edNormal,
         TStart::F2,
         "xy",
         TEnd::Tab,
         TCheck::Accept,
         "xy",
         {"validate 2,2 xy", "changed 2,2", "done"}},
        {"Enter starts",
         edNormal,
         TStart::Enter,
         "ab",
         TEnd::Enter,
         TCheck::Accept,
         "ab",
         {"validate 2,2 ab", "changed 2,2", "done"}},
        {"double click",
         edNormal,
         TStart::DoubleClick,
         "dc",
         TEnd::Enter,
         TCheck::Accept,
         "dc",
         {"validate 2,2 dc", "changed 2,2", "done"}},
        {"direct edit",
         edNormal,
         TStart::DirectEdit,
         "de",
         TEnd::Enter,
         TCheck::Accept,
         "de",
         {"validate 2,2 de", "changed 2,2", "done"}},
        {"click elsewhere commits",
         edNormal,
         TStart::Type,
         "moved",
         TEnd::ClickCell,
         TCheck::Accept,
         "moved",
         {"validate 2,2 moved", "changed 2,2", "done"}},
        {"Escape restores", edNormal, TStart::Type, "gone", TEnd::Escape, TCheck::Accept, "old", {"done"}},
        {"refused stays",
         edNormal,
         TStart::Type,
         "bad",
         TEnd::Enter,
         TCheck::Refuse,
         "old",
         {"validate 2,2 bad"},
         true},
        {"refused click stays",
         edNormal,
         TStart::Type,
         "bad",
         TEnd::ClickCell,
         TCheck::Refuse,
         "old",
         {"validate 2,2 bad"},
         true},
        {"corrected",
         edNormal,
         TStart::Type,
         "raw",
         TEnd::Enter,
         TCheck::Correct,
         "fixed",
         {"validate 2,2 raw", "changed 2,2", "done"}},
        {"numeric drops letters",
         edNumeric,
         TStart::Type,
         "-1x2",
         TEnd::Enter,
         TCheck::Accept,
         "-12",
         {"validate 2,2 -12", "changed 2,2", "done"}},
        {"positive refuses sign",
         edPositiveNumeric,
         TStart::Type,
         "-34",
         TEnd::Enter,
         TCheck::Accept,
         "34",
         {"validate 2,2 34", "changed 2,2", "done"}},
        {"float one point",
         edFloat,
         TStart::Type,
         "1.5.2,0",
         TEnd::Enter,
         TCheck::Accept,
         "1.520",
         {"validate 2,2 1.520", "changed 2,2", "done"}},
        {"upper case",
         edUpperCase,
         TStart::Type,
         "abc",
         TEnd::Enter,
         TCheck::Accept,
         "ABC",
         {"validate 2,2 ABC", "changed 2,2", "done"}},
        {"lower case",
         edLowerCase,
         TStart::Type,
         "AbC",
         TEnd::Tab,
         TCheck::Accept,
         "abc",
         {"validate 2,2 abc", "changed 2,2", "done"}},
        {"mixed case",
         edMixedCase,
         TStart::Type,
         "john smith",
         TEnd::Enter,
         TCheck::Accept,
         "John Smith",
         {"validate 2,2 John Smith", "changed 2,2", "done"}},
        {"password",
         edPassword,
         TStart::Type,
         "s3cret",
         TEnd::Enter,
         TCheck::Accept,
         "s3cret",
         {"validate 2,2 s3cret", "changed 2,2", "done"}},
        {"password Escape", edPassword, TStart::F2, "zz", TEnd::Escape, TCheck::Accept, "old", {"done"}},
    };
    return kCases;
}

void RunCase(EditingGrid& t, const TEditCase& c) {
    SCOPED_TRACE(c.Name);
    t.Events.clear();
    t.Grid.SetCells(2, 2, "old");
    t.Grid.FocusCell(2, 2, true);
    t.Grid.setFocus();
    t.Kind = c.Kind;
    t.Check = c.Check;
    t.Start(c.Start, QString::fromLatin1(c.Typed));
    ASSERT_TRUE(t.Grid.EditorShown());
    EXPECT_EQ(t.Grid.EditorKind(), c.Kind);
    t.End(c.End);
    EXPECT_EQ(t.Grid.Cells(2, 2), c.Cell);
    EXPECT_EQ(t.Events, c.Events);
    EXPECT_EQ(t.Grid.EditorShown(), c.EditorOpen);
    if (c.EditorOpen) {
        EXPECT_EQ(t.Grid.Col(), 2);
        EXPECT_EQ(t.Grid.Row(), 2);
        t.Check = TCheck::Accept;
        t.End(TEnd::Escape);
        EXPECT_FALSE(t.Grid.EditorShown());
    }
    t.Grid.MouseActions.DirectEdit = false;
}

TEST_F(EditingGrid, EveryTextKindThroughStartTypeValidateAndEnd) {
    for (const TEditCase& c : TextCases()) RunCase(*this, c);
}

// An ended edit reports a text that really changed, once it is written:
// the column's footer follows first, so OnCellsChanged sees the cell and
// its footer as they now stand. The same text again, a refused text and
// Escape report nothing.
TEST_F(EditingGrid, AChangedTextIsReportedOnceWrittenWithItsColumnsFooter) {
    for (int r = 1; r <= 4; ++r) Grid.SetCells(2, r, "1");
    Grid.FloatingFooter.SetVisible(true);
    Grid.EnsureCellProperties(2, 5)->FooterCalcKind = 1;  // the sum of column 2
    Grid.UpdateFooter(2);
    ASSERT_EQ(Grid.Cells(2, 5), "4.00");
    Grid.OnCellsChanged = [this](QObject*, const TGridRect& r) {
        Events.push_back("changed " + std::to_string(r.Left) + "," + std::to_string(r.Top) + " cell " +
                         Grid.Cells(2, 2) + " footer " + Grid.Cells(2, 5));
    };
    const struct {
        const char* Typed;
        TCheck Check;
        int EndKey;
        const char* Cell;
        std::vector<std::string> Events;
    } cases[] = {
        {"5", TCheck::Accept, Qt::Key_Return, "5", {"validate 2,2 5", "changed 2,2 cell 5 footer 8.00", "done"}},
        {"5", TCheck::Accept, Qt::Key_Return, "5", {"done"}},
        {"9", TCheck::Refuse, Qt::Key_Return, "5", {"validate 2,2 9"}},
        {"7", TCheck::Accept, Qt::Key_Escape, "5", {"done"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " " + std::to_string(c.EndKey));
        Check = c.Check;
        Grid.FocusCell(2, 2, true);
        QTest::keyClicks(&Grid, c.Typed);
        ASSERT_TRUE(Grid.EditorShown());
        Events.clear();
        QTest::keyClick(Focus(), Qt::Key(c.EndKey));
        EXPECT_EQ(Grid.Cells(2, 2), c.Cell);
        EXPECT_EQ(Events, c.Events);
        EXPECT_EQ(Grid.Cells(2, 5), "8.00");
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
        ASSERT_FALSE(Grid.EditorShown());
    }
}

// A grid that overrides the change operations hears an edit's change of one
// column and a change of cells, each before its footer is worked out again.
class TChangeHearingGrid : public TExtStringGrid {
public:
    std::vector<std::string> Heard;
    void CellChanged(int col) override {
        Heard.push_back("cell " + std::to_string(col) + " footer " + Cells(2, 5));
        TExtStringGrid::CellChanged(col);
    }
    void AllCellsChanged() override {
        Heard.push_back("all footer " + Cells(2, 5));
        TExtStringGrid::AllCellsChanged();
    }
};

TEST(EditingChanges, TheChangeOperationsAreHeardAndKeepTheFooter) {
    TChangeHearingGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(6);
    grid.SetOptions(grid.Options() | goEditing);
    for (int r = 1; r <= 4; ++r) grid.SetCells(2, r, "1");
    grid.FloatingFooter.SetVisible(true);
    grid.EnsureCellProperties(2, 5)->FooterCalcKind = 1;
    grid.UpdateFooter(2);
    grid.resize(400, 200);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.FocusCell(2, 2, true);
    QTest::keyClicks(&grid, "5");
    ASSERT_TRUE(grid.EditorShown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.Heard, (std::vector<std::string>{"cell 2 footer 4.00", "all footer 8.00"}));
    EXPECT_EQ(grid.Cells(2, 5), "8.00");

    grid.Heard.clear();
    grid.SetCells(2, 1, "3");
    grid.CellsChanged({2, 1, 2, 1});
    EXPECT_EQ(grid.Heard, (std::vector<std::string>{"all footer 8.00"}));
    EXPECT_EQ(grid.Cells(2, 5), "10.00");
}

TEST_F(EditingGrid, DirectEditOpensOnlyOnClicksWellInsideTheCell) {
    // A click within 3 pixels of a cell's left or right edge is left to
    // sizing and selecting; one further in opens the editor.
    const TRect r = Grid.CellRect(2, 2);
    const int y = (r.Top + r.Bottom) / 2;
    const struct {
        int x;
        bool opens;
    } cases[] = {{r.Left + 1, false}, {r.Left + 3, false}, {r.Left + 4, true}, {(r.Left + r.Right) / 2, true},
                 {r.Right - 4, true}, {r.Right - 3, false}};
    Grid.MouseActions.DirectEdit = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x - r.Left);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, QPoint(c.x, y));
        QCoreApplication::processEvents();
        EXPECT_EQ(Grid.EditorShown(), c.opens);
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

TEST_F(EditingGrid, EndingWithoutAChangeFiresNoValidation) {
    Grid.SetCells(2, 2, "same");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    ASSERT_TRUE(Grid.EditorShown());
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Events, (std::vector<std::string>{"done"}));
}

// A validator that refuses a value but gives another: the cell takes that
// value and the editor stays open on it, on the edited cell (Tab in the
// in-place edit moves on all the same, as with any refusal). One that
// throws: the error is reported, the cell keeps its text, and later edits
// validate as usual.
TEST_F(EditingGrid, ValidatorsThatReplaceARefusedValueOrThrow) {
    Grid.OnCellValidate = [this](QObject*, int, int, std::string& value, bool& valid) {
        Events.push_back("validate " + value);
        if (value == "throw") throw std::runtime_error("broken check");
        if (value == "bad") {
            value = "better";
            valid = false;
        }
    };
    for (const TEnd end : {TEnd::Enter, TEnd::Tab, TEnd::ClickCell}) {
        SCOPED_TRACE(int(end));
        Events.clear();
        EditOver("old", "bad");
        End(end);
        EXPECT_EQ(Grid.Cells(2, 2), "better");
        if (end == TEnd::Tab) {
            EXPECT_FALSE(Grid.EditorShown());
            EXPECT_EQ(Grid.Col(), 3);
            continue;
        }
        ASSERT_TRUE(Grid.EditorShown());
        EXPECT_EQ(Grid.Col(), 2);
        EXPECT_EQ(Grid.Row(), 2);
        EXPECT_EQ(QApplication::focusWidget(), Grid.GetInplaceEdit());
        EXPECT_EQ(Grid.GetInplaceEdit()->toPlainText(), "better");
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Cells(2, 2), "better");
    }
    Events.clear();
    EditOver("old", "throw");
    End(TEnd::Enter);
    EXPECT_EQ(Grid.Cells(2, 2), "old");
    EXPECT_EQ(Events, (std::vector<std::string>{"validate throw", "error broken check"}));
    if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
    Events.clear();
    EditOver("old", "next");
    End(TEnd::Enter);
    EXPECT_EQ(Grid.Cells(2, 2), "next");
    EXPECT_EQ(Events, (std::vector<std::string>{"validate next", "changed 2,2", "done"}));
}

TEST_F(EditingGrid, MarkupCellEditsAsPlainTextAndKeepsItsTagsWhenUnchanged) {
    Grid.SetCells(2, 2, "<B>bold</B>");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    auto* edit = EditPartOf(Grid)->InplaceEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "bold");
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "<B>bold</B>");
    EXPECT_EQ(Events, (std::vector<std::string>{"done"}));
}

TEST_F(EditingGrid, TabWalksCellsWithTheEditorShownAtEach) {
    Grid.SetOptions(Grid.Options() | goAlwaysShowEditor);
    Grid.FocusCell(1, 1, true);
    QTest::keyClicks(&Grid, "a");
    QTest::keyClick(Focus(), Qt::Key_Tab);
    ASSERT_TRUE(Grid.EditorShown());
    EXPECT_EQ(Grid.Col(), 2);
    Type("b");
    QTest::keyClick(Focus(), Qt::Key_Tab);
    QTest::keyClick(Focus(), Qt::Key_Backtab);
    EXPECT_EQ(Grid.Col(), 2);
    EXPECT_EQ(Grid.Cells(1, 1), "a");
    EXPECT_EQ(Grid.Cells(2, 1), "b");
}

TEST_F(EditingGrid, ArrowsLeaveASingleLineEditAndMove) {
    Grid.FocusCell(2, 2, true);
    QTest::keyClicks(&Grid, "v");
    QTest::keyClick(Focus(), Qt::Key_Down);
    EXPECT_FALSE(Grid.EditorShown());
    EXPECT_EQ(Grid.Row(), 3);
    EXPECT_EQ(Grid.Cells(2, 2), "v");
}

TEST_F(EditingGrid, UpAndDownStayInsideAMultiLineText) {
    Grid.Navigation.LineFeedOnEnter = true;
    Grid.SetCells(2, 2, "one\ntwo\nthree");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    EditPartOf(Grid)->InplaceEdit()->moveCursor(QTextCursor::Start);
    QTest::keyClick(Focus(), Qt::Key_Down);
    EXPECT_TRUE(Grid.EditorShown());
    EditPartOf(Grid)->InplaceEdit()->moveCursor(QTextCursor::End);
    QTest::keyClick(Focus(), Qt::Key_Down);
    EXPECT_FALSE(Grid.EditorShown());
    EXPECT_EQ(Grid.Row(), 3);
}

TEST_F(EditingGrid, CursorWalkMovesAtTheEndsOfTheText) {
    Grid.Navigation.CursorWalkEditor = true;
    Grid.SetCells(2, 2, "ab");
    Grid.FocusCell(2, 2, true);
    Grid.Navigation.EditSelectAll = false;
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClick(Focus(), Qt::Key_Right);
    EXPECT_EQ(Grid.Col(), 3);
    EXPECT_FALSE(Grid.EditorShown());
}

// Only the plain arrow walks: Left at the start or Right at the end of the
// text, nothing selected. With Shift the arrow stays in the edit, as it
// does anywhere else in the text.
TEST_F(EditingGrid, CursorWalkTakesOnlyThePlainArrowAtTheEndsOfTheText) {
    Grid.Navigation.CursorWalkEditor = true;
    Grid.Navigation.EditSelectAll = false;
    const struct {
        const char* Name;
        bool AtStart;  // the caret at the start of the text, else at its end
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        int Col;  // the current column afterwards
    } cases[] = {
        {"left at the start", true, Qt::Key_Left, Qt::NoModifier, 1},
        {"right at the end", false, Qt::Key_Right, Qt::NoModifier, 3},
        {"shift left at the start", true, Qt::Key_Left, Qt::ShiftModifier, 2},
        {"shift right at the end", false, Qt::Key_Right, Qt::ShiftModifier, 2},
        {"left at the end", false, Qt::Key_Left, Qt::NoModifier, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid.SetCells(2, 2, "ab");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        EditPartOf(Grid)->InplaceEdit()->moveCursor(c.AtStart ? QTextCursor::Start : QTextCursor::End);
        QTest::keyClick(Focus(), c.Key, c.Mods);
        EXPECT_EQ(Grid.Col(), c.Col);
        EXPECT_EQ(Grid.EditorShown(), c.Col == 2);
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_EQ(Grid.Cells(2, 2), "ab");
    }
}

TEST_F(EditingGrid, RefusedTabInTheInplaceEditMovesOnWithTheOldText) {
    Check = TCheck::Refuse;
    Grid.SetCells(2, 2, "old");
    Grid.FocusCell(2, 2, true);
    QTest::keyClicks(&Grid, "x");
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(Grid.Col(), 3);
    EXPECT_EQ(Grid.Cells(2, 2), "old");
}

TEST_F(EditingGrid, FocusLeavingForAnotherWidgetCommitsOnce) {
    QLineEdit other(&Grid);
    other.setGeometry(300, 150, 80, 20);
    other.show();
    Grid.FocusCell(2, 2, true);
    QTest::keyClicks(&Grid, "k");
    Type("ept");
    other.setFocus();
    EXPECT_FALSE(Grid.EditorShown());
    EXPECT_EQ(Grid.Cells(2, 2), "kept");
    EXPECT_EQ(Events, (std::vector<std::string>{"validate 2,2 kept", "changed 2,2", "done"}));
}

TEST_F(EditingGrid, RowAndColumnChangesNeverWriteIntoAnotherCell) {
    struct TChange {
        const char* Name;
        std::function<void(TExtStringGrid&)> Apply;
        int Col, Row;  // where the edited value ends up (-1: gone)
    };
    const std::vector<TChange> changes = {
        {"row removed above", [](TExtStringGrid& g) { g.RemoveRows(1, 1); }, 2, 1},
        {"row inserted above", [](TExtStringGrid& g) { g.InsertRows(1, 1); }, 2, 3},
        {"column removed left", [](TExtStringGrid& g) { g.RemoveCols(1, 1); }, 1, 2},
        {"rows exchanged", [](TExtStringGrid& g) { g.ExchangeRows(2, 4); }, 2, 4},
        {"cells cleared", [](TExtStringGrid& g) { g.ClearRect(1, 1, 4, 5); }, -1, -1},
        {"edited row removed", [](TExtStringGrid& g) { g.RemoveRows(2, 1); }, -1, -1},
    };
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.Name);
        Grid.SetColCount(5);
        Grid.SetRowCount(6);
        for (int r = 1; r < 6; ++r)
            for (int col = 1; col < 5; ++col) Grid.SetCells(col, r, "c" + std::to_string(col) + std::to_string(r));
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClicks(&Grid, "t");
        Type("yped");
        ASSERT_TRUE(Grid.EditorShown());
        c.Apply(Grid);
        EXPECT_FALSE(Grid.EditorShown());
        int found = 0;
        for (int r = 0; r < Grid.RowCount(); ++r)
            for (int col = 0; col < Grid.ColCount(); ++col)
                if (Grid.Cells(col, r) == "typed") {
                    ++found;
                    EXPECT_EQ(col, c.Col);
                    EXPECT_EQ(r, c.Row);
                }
        EXPECT_EQ(found, c.Col < 0 ? 0 : 1);
        // Nothing is written when the editor's cell is gone.
        QTest::keyClick(&Grid, Qt::Key_Escape);
    }
}

// Every operation that hides, shows, moves, sorts, inserts or removes rows
// (or moves columns) commits an open editor to its own cell first, whatever
// the editor's family: the typed value is found afterwards in the edited
// row (known by its other cells) and column, and nowhere else; where the
// edited row is gone, nowhere.
TEST_F(EditingGrid, RowOperationsCommitAnOpenEditorOfEachFamilyToItsOwnCell) {
    using TOp = std::function<void(TExtStringGrid&)>;
    const auto node = [](TExtStringGrid& g, int row, int span) {
        TCellGraphic* n = g.CreateCellGraphic(0, row);
        n->CellType = ctNode;
        n->CellIndex = span;
    };
    const auto filterOut = [](TExtStringGrid& g, const char* condition) {
        g.Filter.Clear();
        TFilterData& f = g.Filter.Add();
        f.Column = 1;
        f.Condition = condition;
        g.SetFilterActive(true);
    };
    struct TOperation {
        const char* Name;
        TOp Before;  // before the edit starts (may be empty)
        TOp Apply;   // while the editor is open on (2, 2)
        bool Gone;   // the edited row is gone
    };
    const std::vector<TOperation> operations = {
        {"rows hidden above", {}, [](TExtStringGrid& g) { g.HideRows(1, 1); }, false},
        {"the edited row hidden", {}, [](TExtStringGrid& g) { g.HideRows(2, 3); }, false},
        {"rows shown above", [](TExtStringGrid& g) { g.HideRows(1, 1); }, [](TExtStringGrid& g) { g.UnhideAllRows(); },
         false},
        {"node contracted over the row", [&](TExtStringGrid& g) { node(g, 1, 3); },
         [](TExtStringGrid& g) { g.ContractNode(1); }, false},
        {"node expanded above",
         [&](TExtStringGrid& g) {
             node(g, 1, 2);
             g.ContractNode(1);
         },
         [](TExtStringGrid& g) { g.ExpandNode(1); }, false},
        {"filter hides rows above", {}, [&](TExtStringGrid& g) { filterOut(g, "!c11"); }, false},
        {"filter hides the edited row", {}, [&](TExtStringGrid& g) { filterOut(g, "!c12"); }, false},
        {"filter switched off", [&](TExtStringGrid& g) { filterOut(g, "!c11"); },
         [](TExtStringGrid& g) { g.SetFilterActive(false); }, false},
        {"sorted descending",
         {},
         [](TExtStringGrid& g) {
             g.SortSettings.Column = 3;
             g.SortSettings.Direction = sdDescending;
             g.SortByColumn();
         },
         false},
        {"sorted by index",
         {},
         [](TExtStringGrid& g) {
             g.SortIndexes.Clear();
             g.SortIndexes.AddIndex(3, false);
             g.SortByIndex();
         },
         false},
        {"row moved", {}, [](TExtStringGrid& g) { g.MoveRow(2, 5); }, false},
        {"column moved", {}, [](TExtStringGrid& g) { g.MoveColumn(2, 4); }, false},
        {"rows cut below", {}, [](TExtStringGrid& g) { g.CutRows(3, 2); }, false},
        {"a row cut above", {}, [](TExtStringGrid& g) { g.CutRows(1, 1); }, false},
        {"rows cut above, the edited one with them", {}, [](TExtStringGrid& g) { g.CutRows(1, 2); }, true},
        {"the edited row cut", {}, [](TExtStringGrid& g) { g.CutRows(2, 1); }, true},
        {"rows inserted above", {}, [](TExtStringGrid& g) { g.InsertRows(1, 2); }, false},
        {"rows removed above", {}, [](TExtStringGrid& g) { g.RemoveRows(1, 1); }, false},
        {"rows exchanged", {}, [](TExtStringGrid& g) { g.ExchangeRows(2, 6); }, false},
        {"row count cut below the row", {}, [](TExtStringGrid& g) { g.SetRowCount(2); }, true},
    };
    struct TFamily {
        TEditorType Kind;
        const char* Typed;
        const char* Stored;  // as plain text
    };
    const TFamily families[] = {
        {edNormal, "typed", "typed"},   {edSpinEdit, "77", "77"},      {edComboEdit, "typed", "typed"},
        {edEditBtn, "typed", "typed"},  {edUniEdit, "typed", "typed"}, {edRichEdit, "typed", "typed"},
        {edUnitEditBtn, "77", "77c"},  // the unit of "c22" stays
        {edPassword, "typed", "typed"},
    };
    const auto plain = [](const std::string& text) {
        if (text.size() >= 2 && text[0] == '|' && text[1] == '\\')
            return QString::fromStdU16String(DecodeWideText(text)).toStdString();
        return IsRichText(text) ? RichTextToPlain(text) : text;
    };
    for (const TFamily& family : families)
        for (const TOperation& op : operations) {
            SCOPED_TRACE(std::string(op.Name) + ", kind " + std::to_string(int(family.Kind)));
            Kind = family.Kind;
            Grid.SetFilterActive(false);
            Grid.UnhideAllRows();
            Grid.ClearAllCells();
            Grid.SetColCount(5);
            Grid.SetRowCount(8);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 5; ++c) Grid.SetCells(c, r, "c" + std::to_string(c) + std::to_string(r));
            for (int r = 1; r < 8; ++r) Grid.SetCells(3, r, std::to_string(r));  // the sort key
            if (op.Before) op.Before(Grid);
            Grid.FocusCell(2, 2, true);
            Grid.setFocus();
            const std::string rowKey = Grid.Cells(1, 2);
            QTest::keyClick(&Grid, Qt::Key_F2);
            ASSERT_TRUE(Grid.EditorShown());
            QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(Focus(), Qt::Key_Delete);
            QTest::keyClicks(Focus(), family.Typed);
            op.Apply(Grid);
            EXPECT_FALSE(Grid.EditorShown());
            Grid.SetFilterActive(false);
            Grid.UnhideAllRows();
            int found = 0;
            for (int r = 0; r < Grid.RowCount(); ++r)
                for (int c = 0; c < Grid.ColCount(); ++c)
                    if (plain(Grid.Cells(c, r)) == family.Stored) {
                        ++found;
                        EXPECT_EQ(Grid.Cells(c, 0), "c20") << "in the edited column";
                        EXPECT_EQ(Grid.Cells(c == 1 ? 2 : 1, r), c == 1 ? "c12" : rowKey) << "in the edited row";
                    }
            EXPECT_EQ(found, op.Gone ? 0 : 1);
            if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
        }
}

// The editor follows its cell while the grid scrolls; once the cell leaves
// the view the value is committed and the editor closes. A refused value
// brings the cell back into view with the editor open on the cell's text.
TEST_F(EditingGrid, EditorFollowsScrollingAndCommitsWhenItsCellLeavesTheView) {
    Grid.SetRowCount(40);
    for (int r = 1; r < 40; ++r) Grid.SetRowHeights(r, 22);
    for (TEditorType kind : {edNormal, edEditBtn})
        for (TCheck check : {TCheck::Accept, TCheck::Refuse}) {
            SCOPED_TRACE(std::to_string(int(kind)) + (check == TCheck::Accept ? " accepted" : " refused"));
            Kind = kind;
            Check = check;
            Grid.SetTopRow(1);
            Grid.SetLeftCol(1);
            EditOver("old", "s");
            QWidget* editor = EditPartOf(Grid)->EditorWidget();
            ASSERT_NE(editor, nullptr);
            // Scrolled sideways with the cell still in view: the editor follows.
            Grid.SetLeftCol(2);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->x(), Grid.CellRect(2, 2).Left);
            Events.clear();
            Grid.SetTopRow(20);
            if (check == TCheck::Accept) {
                EXPECT_FALSE(Grid.EditorShown());
                EXPECT_FALSE(editor->isVisible());
                EXPECT_EQ(Grid.Cells(2, 2), "s");
                EXPECT_EQ(Events, (std::vector<std::string>{"validate 2,2 s", "changed 2,2", "done"}));
                EXPECT_EQ(Grid.TopRow(), 20);
            } else {
                EXPECT_TRUE(Grid.EditorShown());
                EXPECT_TRUE(editor->isVisible());
                EXPECT_EQ(editor->y(), Grid.CellRect(2, 2).Top) << "the cell back in view";
                EXPECT_EQ(Grid.Cells(2, 2), "old");
                EXPECT_EQ(Events, (std::vector<std::string>{"validate 2,2 s"}));
                QTest::keyClick(Focus(), Qt::Key_Escape);
            }
        }
}

// A press that does not move the current cell onto another cell ends the
// edit with its value: outside the cells, on a fixed cell, on a cell's
// button or check box. A press on another cell commits as the move does.
TEST_F(EditingGrid, PressesOutsideTheEditedCellEndTheEdit) {
    Grid.SetColCount(4);
    for (int c = 0; c < 4; ++c) Grid.SetColWidths(c, 60);
    Grid.CreateCellGraphic(3, 3)->CellType = ctCheckBox;
    Grid.CreateCellGraphic(3, 4)->CellType = ctButton;
    struct TPress {
        const char* Name;
        QPoint At;
    };
    const TPress presses[] = {
        {"outside the cells", QPoint(380, 60)},
        {"a fixed cell", At(2, 0)},
        {"a check box", At(3, 3)},
        {"a button", At(3, 4)},
        {"another cell", At(1, 3)},
    };
    for (TEditorType kind : {edNormal, edEditBtn, edComboEdit})
        for (const TPress& p : presses) {
            SCOPED_TRACE(std::string(p.Name) + ", kind " + std::to_string(int(kind)));
            Kind = kind;
            EditOver("old", "new");
            Events.clear();
            QTest::mouseClick(&Grid, Qt::LeftButton, {}, p.At);
            EXPECT_FALSE(Grid.EditorShown());
            EXPECT_EQ(Grid.Cells(2, 2), "new");
            EXPECT_EQ(Events, (std::vector<std::string>{"validate 2,2 new", "changed 2,2", "done"}));
        }
}

TEST_F(EditingGrid, CellControlsFollowTheirCellsWhenScrolling) {
    Grid.SetRowCount(40);
    for (int r = 1; r < 40; ++r) Grid.SetRowHeights(r, 22);
    QLineEdit control(&Grid);
    control.show();
    Grid.EnsureCellProperties(2, 4)->Control = &control;
    EXPECT_EQ(Grid.GetCellControl(2, 4), &control);
    const auto placed = [&] {
        const TRect r = Grid.CellRect(2, 4);
        return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    };
    Grid.SetTopRow(2);
    EXPECT_EQ(control.geometry(), placed());
    const QPoint corner = control.pos();
    Grid.SetTopRow(10);
    EXPECT_EQ(control.size(), QSize(0, 0));
    EXPECT_EQ(control.pos(), corner);
    Grid.SetTopRow(3);
    EXPECT_EQ(control.geometry(), placed());
    Grid.SetLeftCol(2);
    EXPECT_EQ(control.geometry(), placed());
}

// A cell's control stands on its cell without a scroll, and follows it
// through every operation that moves or hides it; while the cell is out
// of view the control keeps its corner at zero size.
TEST_F(EditingGrid, CellControlsFollowTheirCellsThroughEveryMove) {
    Grid.SetRowCount(60);
    for (int r = 1; r < 60; ++r) Grid.SetCells(1, r, r == 2 ? "a" : "b" + std::to_string(100 + r));
    QLineEdit control(&Grid);
    control.show();
    const auto standsOn = [&](int col, int row) {
        const TRect r = Grid.CellRect(col, row);
        return r.Right > r.Left && control.geometry() == QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    };
    Grid.SetCellControl(2, 2, &control);
    EXPECT_TRUE(standsOn(2, 2)) << "placed without a scroll";
    EXPECT_EQ(Grid.GetCellControl(2, 2), &control);
    const struct {
        const char* step;
        std::function<void()> change;
        int col, row;  // where the control's cell is shown after (-1: out of view)
    } steps[] = {
        {"a row inserted above", [&] { Grid.InsertRows(1, 1); }, 2, 3},
        {"that row hidden", [&] { Grid.HideRows(1, 1); }, 2, 2},
        {"shown again", [&] { Grid.UnhideAllRows(); }, 2, 3},
        {"removed", [&] { Grid.RemoveRows(1, 1); }, 2, 2},
        {"its column moved", [&] { Grid.MoveColumn(2, 3); }, 3, 2},
        {"its row hidden", [&] { Grid.HideRows(2, 2); }, -1, -1},
        {"its row shown", [&] { Grid.UnhideAllRows(); }, 3, 2},
        {"its row sorted last, out of view",
         [&] {
             Grid.SortSettings.Column = 1;
             Grid.SortSettings.Direction = sdDescending;
             Grid.SortByColumn();
         },
         -1, -1},
        {"scrolled to its row", [&] { Grid.SetTopRow(59); }, 3, 59},
        {"scrolled back", [&] { Grid.SetTopRow(1); }, -1, -1},
        {"scrolled to it again", [&] { Grid.SetTopRow(59); }, 3, 59},
        {"taken out of its cell", [&] { Grid.SetCellControl(3, 59, nullptr); }, -1, -1},
    };
    for (const auto& s : steps) {
        s.change();
        if (s.col >= 0)
            EXPECT_TRUE(standsOn(s.col, s.row)) << s.step;
        else
            EXPECT_EQ(control.size(), QSize(0, 0)) << s.step;
    }

    // A control set on a grid before it is shown stands on its cell once it is.
    TExtStringGrid other;
    QLineEdit second(&other);
    other.EnsureCellProperties(2, 2)->Control = &second;
    other.resize(300, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const TRect r = other.CellRect(2, 2);
    EXPECT_EQ(second.geometry(), QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}

TEST_F(EditingGrid, EditorSitsOverItsCellInEitherLayoutDirection) {
    // The grid lays its columns out left to right in both directions, so
    // its editors sit over the cell rectangle as drawn.
    Grid.MergeCellRange(2, 2, 2, 1);
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(dir));
        Grid.setLayoutDirection(dir);
        Grid.FocusCell(2, 2, true);
        QTest::keyClick(&Grid, Qt::Key_F2);
        QWidget* editor = EditPartOf(Grid)->EditorWidget();
        ASSERT_NE(editor, nullptr);
        const TRect r = Grid.GetMergedCellRect(2, 2);
        EXPECT_EQ(editor->geometry(), QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
        QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

TEST_F(EditingGrid, InplaceEditGrowsItsRowOnCtrlEnterAndTyping) {
    int sized = -1;
    Grid.OnEndRowSize = [&](QObject*, int row) { sized = row; };
    struct TGrowCase {
        const char* Name;
        bool Multiline, Height, Wrap;
        bool CtrlEnter;
        const char* Typed;
        const char* Cell;
        bool Grows;
    };
    const std::vector<TGrowCase> cases = {
        {"Ctrl+Enter breaks the line and grows", true, true, false, true, "b", "a\nb", true},
        {"Ctrl+Enter breaks the line, no sizing", true, false, false, true, "b", "a\nb", false},
        {"single-line cells take no break", false, true, false, true, "b", "ab", false},
        {"wrapped typing grows", false, true, true, false, " wraps over the narrow column width",
         "a wraps over the narrow column width", true},
        {"wrapped typing without sizing", false, false, true, false, " wraps over the narrow column width",
         "a wraps over the narrow column width", false},
    };
    for (const TGrowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid.SetRowHeights(2, 22);
        Grid.SetMultilinecells(c.Multiline);
        Grid.SetWordWrap(c.Wrap);
        Grid.SizeWhileTyping.Height = c.Height;
        sized = -1;
        Grid.SetCells(2, 2, "");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClicks(&Grid, "a");
        if (c.CtrlEnter) QTest::keyClick(Focus(), Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(Grid.EditorShown());
        QTest::keyClicks(Focus(), c.Typed);
        QWidget* editor = EditPartOf(Grid)->EditorWidget();
        EXPECT_EQ(Grid.RowHeights(2) > 22, c.Grows);
        EXPECT_EQ(sized, c.Grows ? 2 : -1);
        EXPECT_EQ(editor->height(), std::min(Grid.RowHeights(2) - 1, Grid.CellArea().Bottom - editor->y()));
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Cells(2, 2), c.Cell);
    }
}

// With SizeWhileTyping.Width the column grows with the text being typed
// (before it is written to the cell), never shrinks while typing, and the
// edit keeps covering the grown cell; without it the column keeps its width.
TEST_F(EditingGrid, SizeWhileTypingWidthGrowsTheColumnWithTheTypedText) {
    const QString typed = "a text wider than its column";
    for (const bool width : {false, true}) {
        SCOPED_TRACE(width ? "width on" : "width off");
        Grid.SizeWhileTyping.Width = width;
        Grid.SetColWidths(2, 70);
        Grid.SetCells(2, 2, "");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClicks(&Grid, typed.left(1));
        QTest::keyClicks(Focus(), typed.mid(1));
        ASSERT_TRUE(Grid.EditorShown());
        TExtInplaceEdit* edit = EditPartOf(Grid)->InplaceEdit();
        const int textWidth = QFontMetrics(edit->font()).horizontalAdvance(typed);
        if (width) {
            EXPECT_GT(Grid.ColWidths(2), textWidth);
            EXPECT_EQ(edit->width(), Grid.ColWidths(2) - 1) << "the edit covers the grown cell";
            const int grown = Grid.ColWidths(2);
            for (int i = 0; i < 20; ++i) QTest::keyClick(Focus(), Qt::Key_Backspace);
            EXPECT_EQ(Grid.ColWidths(2), grown) << "typing never shrinks the column";
        } else {
            EXPECT_EQ(Grid.ColWidths(2), 70);
        }
        QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

// Enter breaks the line with LineFeedOnEnter, as Ctrl+Enter does in
// multi-line cells, only in the text kinds: a number edit takes no line
// break and stays open on its number.
TEST_F(EditingGrid, OnlyTheTextKindsTakeALineBreakFromEnter) {
    const struct {
        TEditorType Kind;
        bool LineFeed;  // Navigation.LineFeedOnEnter (else Ctrl+Enter in multi-line cells)
        const char* Text;
    } cases[] = {
        {edNormal, true, "12\n"},  {edUpperCase, true, "12\n"},     {edMixedCase, true, "12\n"},
        {edNumeric, true, "12"},   {edPositiveNumeric, true, "12"}, {edFloat, true, "12"},
        {edNormal, false, "12\n"}, {edLowerCase, false, "12\n"},    {edFloat, false, "12"},
        {edNumeric, false, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.Kind)) + (c.LineFeed ? ", Enter" : ", Ctrl+Enter"));
        Kind = c.Kind;
        Grid.Navigation.LineFeedOnEnter = c.LineFeed;
        Grid.SetMultilinecells(!c.LineFeed);
        Grid.SetCells(2, 2, "");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClicks(&Grid, "1");
        QTest::keyClicks(Focus(), "2");
        QTest::keyClick(Focus(), Qt::Key_Return, c.LineFeed ? Qt::NoModifier : Qt::ControlModifier);
        ASSERT_TRUE(Grid.EditorShown());
        EXPECT_EQ(EditPartOf(Grid)->InplaceEdit()->Text().toStdString(), c.Text);
        QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

TEST_F(EditingGrid, AdvanceAutoMovesOnWhenTheEditIsFull) {
    Grid.SetMaxEditLength(3);
    Grid.Navigation.AdvanceOnEnter = true;
    struct TFullCase {
        const char* Name;
        bool Auto;
        const char* Typed;
        const char* Cell;  // (2, 2) afterwards
        int Col;           // current column afterwards
    };
    const std::vector<TFullCase> cases = {
        {"full edit moves on", true, "abc", "abc", 3},
        {"a blank keeps it", true, "a b", "old", 2},
        {"not full", true, "ab", "old", 2},
        {"off", false, "abc", "old", 2},
    };
    for (const TFullCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid.Navigation.AdvanceAuto = c.Auto;
        Grid.SetCells(2, 2, "old");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClicks(&Grid, QString(c.Typed).left(1));
        QTest::keyClicks(Focus(), QString(c.Typed).mid(1));
        EXPECT_EQ(Grid.Cells(2, 2), c.Cell);
        EXPECT_EQ(Grid.Col(), c.Col);
        EXPECT_EQ(Grid.EditorShown(), c.Col == 2);
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

// The editable combos complete what is typed from their items: the typed
// text stays, the item's rest follows selected, the item becomes the
// combo's current one, and Enter stores the completed item.
TEST_F(EditingGrid, EditableCombosCompleteTheTypedPrefixWithTheirItem) {
    Grid.Lookup = true;
    const struct {
        TEditorType kind;
        const char* typed;
        const char16_t* completed;
    } cases[] = {{edComboEdit, "gre", u"green"}, {edUniComboEdit, "gr", u"gr\u00fcn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        Kind = c.kind;
        Grid.SetCells(2, 2, "");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        QTest::keyClicks(Focus(), c.typed);
        auto* combo = qobject_cast<QComboBox*>(EditPartOf(Grid)->EditorWidget());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText().toStdU16String(), c.completed);
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(combo->lineEdit()->selectedText().size(),
                  qsizetype(std::u16string(c.completed).size() - std::strlen(c.typed)));
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.GetWideCellText(2, 2), c.completed);
    }
}

TEST_F(EditingGrid, LookupHistoryKeepsWhatWasTyped) {
    Grid.Lookup = true;
    for (bool history : {true, false}) {
        SCOPED_TRACE(history);
        Grid.LookupHistory = history;
        Grid.LookupItems = {"Pear"};
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClicks(&Grid, "A");
        QTest::keyClicks(Focus(), "pple");
        QTest::keyClick(Focus(), Qt::Key_Return);
        // Typed twice: listed once.
        QTest::keyClicks(&Grid, "A");
        QTest::keyClicks(Focus(), "pple");
        QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_EQ(Grid.LookupItems,
                  history ? std::vector<std::string>({"Pear", "Apple"}) : std::vector<std::string>({"Pear"}));
        Grid.FocusCell(3, 3, true);
        QTest::keyClicks(&Grid, "a");
        QTest::keyClicks(Focus(), "p");
        EXPECT_EQ(EditPartOf(Grid)->InplaceEdit()->Text(), history ? "apple" : "ap");
        QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

TEST_F(EditingGrid, RefusedCellsSwitchEditingOffAndEditableOnesBackOn) {
    Grid.OnCanEditCell = [](QObject*, int row, int col, bool& can) { can = !(col == 3 && row == 3); };
    Grid.FocusCell(3, 3, true);
    EXPECT_FALSE(Grid.Options() & goEditing);
    QTest::keyClicks(&Grid, "z");
    EXPECT_FALSE(Grid.EditorShown());
    Grid.FocusCell(2, 3, true);
    EXPECT_TRUE(Grid.Options() & goEditing);
}

// A cell marked read-only refuses editing whatever the handler says: typing,
// F2 and Space on its check box change nothing, on the cell and on a covered
// cell of a read-only base; the cell beside them edits.
TEST_F(EditingGrid, ReadOnlyCellsRefuseEditingWhateverTheHandlerSays) {
    Grid.OnCanEditCell = [](QObject*, int, int, bool& can) { can = true; };
    Grid.SetCells(3, 3, "kept");
    Grid.EnsureCellProperties(3, 3)->ReadOnly = true;
    Grid.MergeCellRange(1, 4, 2, 1);
    Grid.EnsureCellProperties(1, 4)->ReadOnly = true;
    TCellGraphic* box = Grid.CreateCellGraphic(4, 2);
    box->CellType = ctCheckBox;
    Grid.EnsureCellProperties(4, 2)->ReadOnly = true;
    for (const TGridCoord at : {TGridCoord{3, 3}, TGridCoord{2, 4}}) {
        SCOPED_TRACE(std::to_string(at.X) + "," + std::to_string(at.Y));
        Grid.FocusCell(at.X, at.Y, true);
        QTest::keyClicks(&Grid, "z");
        EXPECT_FALSE(Grid.EditorShown());
        QTest::keyClick(&Grid, Qt::Key_F2);
        EXPECT_FALSE(Grid.EditorShown());
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Return);
    }
    EXPECT_EQ(Grid.Cells(3, 3), "kept");
    EXPECT_EQ(Grid.Cells(1, 4), "");
    Grid.FocusCell(4, 2, true);
    QTest::keyClick(&Grid, Qt::Key_Space);
    EXPECT_FALSE(box->CellBoolean);
    Grid.FocusCell(2, 3, true);
    QTest::keyClicks(&Grid, "z");
    ASSERT_TRUE(Grid.EditorShown());
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 3), "z");
}

TEST_F(EditingGrid, VersionText) {
    EXPECT_EQ(Grid.GetVersionText(), "2.4.0.3 Jan, 2003");
    EXPECT_EQ(Grid.GetVersionNumber(), 0x02040003u);
}

// ---------------------------------------------------------------------------
// Advancing

TEST_F(EditingGrid, AdvanceFollowsReadingOrderAndItsEnds) {
    // A 3 x 3 normal area: columns 1..3, rows 1..3.
    Grid.SetColCount(4);
    Grid.SetRowCount(4);
    Grid.Navigation.AdvanceOnEnter = true;
    struct TStep {
        const char* Name;
        int FromCol, FromRow;
        bool Forward;
        TAdvanceDirection Direction;
        int Col, Row;
    };
    const std::vector<TStep> steps = {
        {"next column", 1, 1, true, adLeftRight, 2, 1},
        {"wraps to next row", 3, 1, true, adLeftRight, 1, 2},
        {"last cell wraps to first", 3, 3, true, adLeftRight, 1, 1},
        {"back from first to last", 1, 1, false, adLeftRight, 3, 3},
        {"down", 2, 1, true, adTopBottom, 2, 2},
        {"bottom to next column top", 2, 3, true, adTopBottom, 3, 1},
        {"up wraps to previous column", 2, 1, false, adTopBottom, 1, 3},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        Grid.Navigation.AdvanceDirection = s.Direction;
        Grid.FocusCell(s.FromCol, s.FromRow, true);
        Grid.AdvanceCell(s.FromCol, s.FromRow, false, false, s.Forward);
        EXPECT_EQ(Grid.Col(), s.Col);
        EXPECT_EQ(Grid.Row(), s.Row);
    }
}

// The normal area ends before the footer rows and the fixed right
// columns: advancing wraps inside it both ways.
TEST_F(EditingGrid, AdvanceWrapsInsideTheFootersAndFixedRightColumns) {
    Grid.SetColCount(6);
    Grid.SetRowCount(7);
    Grid.SetFixedRightCols(1);  // normal columns 1..4
    Grid.SetFixedFooters(1);    // normal rows 1..5
    Grid.Navigation.AdvanceOnEnter = true;
    struct TStep {
        const char* Name;
        TAdvanceDirection Direction;
        int FromCol, FromRow;
        bool Forward;
        int Col, Row;
    };
    const std::vector<TStep> steps = {
        {"left-right past the last normal column", adLeftRight, 4, 2, true, 1, 3},
        {"left-right back past the first", adLeftRight, 1, 3, false, 4, 2},
        {"left-right from the last normal cell", adLeftRight, 4, 5, true, 1, 1},
        {"left-right back from the first normal cell", adLeftRight, 1, 1, false, 4, 5},
        {"top-bottom past the last normal row", adTopBottom, 2, 5, true, 3, 1},
        {"top-bottom from the last normal cell", adTopBottom, 4, 5, true, 1, 1},
        {"top-bottom back from the first normal cell", adTopBottom, 1, 1, false, 4, 5},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        Grid.Navigation.AdvanceDirection = s.Direction;
        Grid.FocusCell(s.FromCol, s.FromRow, true);
        Grid.AdvanceCell(s.FromCol, s.FromRow, false, false, s.Forward);
        EXPECT_EQ(Grid.Col(), s.Col);
        EXPECT_EQ(Grid.Row(), s.Row);
    }
    Grid.SetFixedRightCols(0);
    Grid.SetFixedFooters(0);
}

TEST_F(EditingGrid, AdvanceInsertAddsARowUnlessRefused) {
    Grid.SetColCount(4);
    Grid.SetRowCount(4);
    Grid.Navigation.AdvanceOnEnter = true;
    Grid.Navigation.AdvanceInsert = true;
    int added = -1;
    Grid.OnAutoAddRow = [&](QObject*, int row) { added = row; };
    bool allow = false;
    Grid.OnCanAddRow = [&](QObject*, bool& a) { a = allow; };
    Grid.FocusCell(3, 3, true);
    Grid.AdvanceCell(3, 3, false, false, true);
    EXPECT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(Grid.Col(), 3);
    allow = true;
    Grid.AdvanceCell(3, 3, false, false, true);
    EXPECT_EQ(Grid.RowCount(), 5);
    EXPECT_EQ(added, 4);
    EXPECT_EQ(Grid.Col(), 1);
    EXPECT_EQ(Grid.Row(), 4);
}

// A row or column added at the end of the normal area goes above the fixed
// footer rows and before the fixed right columns: what they show stays in
// them, and the new empty cell becomes current.
TEST_F(EditingGrid, AdvanceInsertAddsInsideTheFootersAndFixedRightColumns) {
    Grid.Navigation.AdvanceOnEnter = true;
    Grid.Navigation.AdvanceInsert = true;
    struct TCase {
        const char* Name;
        TAdvanceDirection Direction;
        int Footers, RightCols;
    };
    const TCase cases[] = {
        {"a row above one footer", adLeftRight, 1, 0},
        {"a row above two footers", adLeftRight, 2, 1},
        {"a column before one fixed right column", adTopBottom, 0, 1},
        {"a column before two fixed right columns", adTopBottom, 1, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid.SetFixedFooters(0);
        Grid.SetFixedRightCols(0);
        Grid.SetColCount(6);
        Grid.SetRowCount(6);
        Grid.ClearAllCells();
        Grid.SetFixedFooters(c.Footers);
        Grid.SetFixedRightCols(c.RightCols);
        Grid.Navigation.AdvanceDirection = c.Direction;
        const int lastCol = 5 - c.RightCols, lastRow = 5 - c.Footers;
        for (int k = 0; k < c.Footers; ++k) Grid.SetCells(2, lastRow + 1 + k, "footer " + std::to_string(k));
        for (int k = 0; k < c.RightCols; ++k) Grid.SetCells(lastCol + 1 + k, 2, "total " + std::to_string(k));
        int added = -1;
        Grid.OnAutoAddRow = [&](QObject*, int row) { added = row; };
        Grid.OnAutoInsertCol = [&](QObject*, int col) { added = col; };
        Grid.FocusCell(lastCol, lastRow, true);
        Grid.AdvanceCell(lastCol, lastRow, false, false, true);
        const bool rows = c.Direction == adLeftRight;
        EXPECT_EQ(Grid.RowCount(), 6 + rows);
        EXPECT_EQ(Grid.ColCount(), 6 + !rows);
        EXPECT_EQ(added, rows ? lastRow + 1 : lastCol + 1);
        EXPECT_EQ(Grid.Col(), rows ? 1 : lastCol + 1);
        EXPECT_EQ(Grid.Row(), rows ? lastRow + 1 : 1);
        for (int k = 0; k < c.Footers; ++k)
            EXPECT_EQ(Grid.Cells(2, lastRow + 1 + rows + k), "footer " + std::to_string(k));
        for (int k = 0; k < c.RightCols; ++k)
            EXPECT_EQ(Grid.Cells(lastCol + 1 + !rows + k, 2), "total " + std::to_string(k));
        EXPECT_EQ(Grid.Cells(Grid.Col(), Grid.Row()), "");
    }
    Grid.SetFixedFooters(0);
    Grid.SetFixedRightCols(0);
}

// A grid holding the most columns it can gets none more: the advance at
// its end stays where it is and reports no added column. (A grid of the
// most rows takes a gigabyte; the row path keeps the same guard.)
TEST_F(EditingGrid, AdvanceInsertAtTheMostColumnsReportsNoneAdded) {
    Grid.Navigation.AdvanceOnEnter = true;
    Grid.Navigation.AdvanceInsert = true;
    Grid.Navigation.AdvanceDirection = adTopBottom;
    int reported = 0;
    Grid.OnAutoInsertCol = [&](QObject*, int) { ++reported; };
    Grid.SetColCount(kMaxGridCols);
    const int cols = Grid.ColCount(), rows = Grid.RowCount();
    Grid.FocusCell(cols - 1, rows - 1, true);
    Grid.AdvanceCell(cols - 1, rows - 1, false, false, true);
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(Grid.ColCount(), cols);
    EXPECT_EQ(Grid.Col(), cols - 1);
    EXPECT_EQ(Grid.Row(), rows - 1);
    Grid.SetColCount(5);
}

TEST_F(EditingGrid, AdvanceSkipsCoveredAndUneditableCellsAndStopsAfterOnePass) {
    Grid.Navigation.AdvanceOnEnter = true;
    Grid.MergeCellRange(1, 1, 2, 1);
    Grid.FocusCell(1, 1, true);
    Grid.AdvanceCell(1, 1, false, false, true);
    EXPECT_EQ(Grid.Col(), 3);
    // Nothing editable ahead: one pass, then the cell stays.
    Grid.OnCanEditCell = [](QObject*, int, int, bool& can) { can = false; };
    Grid.FocusCell(3, 2, true);
    Grid.AdvanceCell(3, 2, false, false, true);
    EXPECT_EQ(Grid.Col(), 3);
    EXPECT_EQ(Grid.Row(), 2);
}

// With AdvanceInsert and no editable cell ahead, one advance adds one row
// (one column top to bottom) at the end, as the wrap past the last cell
// asks, and no more while it searches; the current cell stays.
TEST_F(EditingGrid, AdvanceInsertAddsOnceWhenNothingAheadIsEditable) {
    Grid.Navigation.AdvanceOnEnter = true;
    Grid.Navigation.AdvanceInsert = true;
    int added = 0;
    Grid.OnAutoAddRow = [&](QObject*, int) { ++added; };
    Grid.OnAutoInsertCol = [&](QObject*, int) { ++added; };
    Grid.OnCanEditCell = [](QObject*, int, int, bool& can) { can = false; };
    for (const TAdvanceDirection dir : {adLeftRight, adTopBottom}) {
        SCOPED_TRACE(int(dir));
        Grid.Navigation.AdvanceDirection = dir;
        added = 0;
        const int cols = Grid.ColCount();
        const int rows = Grid.RowCount();
        Grid.FocusCell(cols - 1, rows - 1, true);
        Grid.AdvanceCell(cols - 1, rows - 1, false, false, true);
        EXPECT_EQ(added, 1);
        EXPECT_EQ(Grid.RowCount(), rows + (dir == adLeftRight));
        EXPECT_EQ(Grid.ColCount(), cols + (dir == adTopBottom));
        EXPECT_EQ(Grid.Col(), cols - 1);
        EXPECT_EQ(Grid.Row(), rows - 1);
    }
    // The search goes on over the added cells and the whole area before:
    // the one editable cell, just before the start, is found.
    const struct {
        TAdvanceDirection Direction;
        int Col, Row;  // the editable cell
    } searches[] = {{adLeftRight, 3, 5}, {adTopBottom, 4, 3}};
    for (const auto& f : searches) {
        SCOPED_TRACE(int(f.Direction));
        Grid.OnCanEditCell = [f](QObject*, int row, int col, bool& can) { can = col == f.Col && row == f.Row; };
        Grid.SetColCount(5);
        Grid.SetRowCount(6);
        Grid.Navigation.AdvanceDirection = f.Direction;
        Grid.FocusCell(4, 5, true);
        Grid.AdvanceCell(4, 5, false, false, true);
        EXPECT_EQ(Grid.RowCount() + Grid.ColCount(), 12);
        EXPECT_EQ(Grid.Col(), f.Col);
        EXPECT_EQ(Grid.Row(), f.Row);
    }
}

// A range over two rows (or two columns across the advance) is one cell:
// advancing visits it once, at its base, and goes past its covered cells in
// both directions, forward and back being each other's reverse.
TEST_F(EditingGrid, AdvancePassesTheCoveredCellsOfTallAndWideRanges) {
    Grid.SetColCount(4);
    Grid.SetRowCount(4);
    Grid.Navigation.AdvanceOnEnter = true;
    struct TStep {
        const char* Name;
        TGridRect Range;  // merged block
        TAdvanceDirection Direction;
        int FromCol, FromRow;
        bool Forward;
        int Col, Row;
    };
    const std::vector<TStep> steps = {
        {"left-right past a tall range's lower cell", {1, 1, 1, 2}, adLeftRight, 3, 1, true, 2, 2},
        {"left-right back past it", {1, 1, 1, 2}, adLeftRight, 2, 2, false, 3, 1},
        {"left-right onto its base", {1, 1, 1, 2}, adLeftRight, 3, 3, true, 1, 1},
        {"top-bottom past a wide range's right cell", {1, 1, 2, 1}, adTopBottom, 1, 3, true, 2, 2},
        {"top-bottom back past it", {1, 1, 2, 1}, adTopBottom, 2, 2, false, 1, 3},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        Grid.SplitRangesInto({0, 0, 3, 3});
        Grid.MergeCellRange(s.Range.Left, s.Range.Top, s.Range.Right - s.Range.Left + 1,
                            s.Range.Bottom - s.Range.Top + 1);
        Grid.Navigation.AdvanceDirection = s.Direction;
        Grid.FocusCell(s.FromCol, s.FromRow, true);
        Grid.AdvanceCell(s.FromCol, s.FromRow, false, false, s.Forward);
        EXPECT_EQ(Grid.Col(), s.Col);
        EXPECT_EQ(Grid.Row(), s.Row);
    }
}

TEST_F(EditingGrid, EnterAdvancesAndAdvancingFiresCellChangingOnce) {
    Grid.Navigation.AdvanceOnEnter = true;
    int changing = 0;
    Grid.OnCellChanging = [&](QObject*, int, int, int, int, bool&) { ++changing; };
    Grid.FocusCell(2, 2, true);
    changing = 0;
    QTest::keyClicks(&Grid, "q");
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "q");
    EXPECT_EQ(Grid.Col(), 3);
    EXPECT_EQ(changing, 1);
    // Enter on a cell with no editor open opens one there, with or without
    // AdvanceOnEnter; the next Enter ends it and moves on.
    for (bool advance : {true, false}) {
        SCOPED_TRACE(advance);
        Grid.Navigation.AdvanceOnEnter = advance;
        Grid.FocusCell(3, 3, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_Return);
        ASSERT_TRUE(Grid.EditorShown());
        EXPECT_EQ(Grid.Col(), 3);
        QTest::keyClicks(Focus(), "e");
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Col(), advance ? 4 : 3);
    }
}

// Enter moves on to the next cell whatever the shift state: from the
// in-place edit, from a control editor, and on a check box cell with no
// editor (only the custom link's own editor goes back with Shift).
TEST_F(EditingGrid, ShiftEnterAdvancesForwardLikeEnter) {
    Grid.Navigation.AdvanceOnEnter = true;
    for (const TEditorType kind : {edNormal, edSpinEdit, edEditBtn}) {
        SCOPED_TRACE(int(kind));
        Kind = kind;
        Grid.SetCells(2, 2, "1");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        QTest::keyClick(Focus(), Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Col(), 3);
        EXPECT_EQ(Grid.Row(), 2);
    }
    Kind = edNormal;
    Grid.CreateCellGraphic(2, 2)->CellType = ctCheckBox;
    Grid.FocusCell(2, 2, true);
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Grid.Col(), 3);
    // The grid's own leave for Enter (what the editor controls call).
    Grid.FocusCell(2, 3, true);
    Grid.LeaveEditorByKey(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Grid.Col(), 3);
    EXPECT_EQ(Grid.Row(), 3);

    cb::grid::test::TLineEditLink link;
    Grid.SetEditLink(&link);
    Kind = edCustom;
    Grid.FocusCell(3, 4, true);
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_F2);
    ASSERT_TRUE(Grid.EditorShown());
    QTest::keyClick(Focus(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Grid.Col(), 2) << "the link's editor goes back";
    Grid.SetEditLink(nullptr);
}

// ---------------------------------------------------------------------------
// The character filter, paste and completion

TEST(CharFilter, TypedCharactersByKind) {
    struct TCase {
        TEditorType Kind;
        const char* Text;
        int SelStart, SelLength;
        char Ch;
        TCharVerdict Verdict;
    };
    const TCase cases[] = {
        {edNumeric, "12", 0, 0, '-', TCharVerdict::Accept},
        {edNumeric, "12", 1, 0, '-', TCharVerdict::Beep},
        {edNumeric, "-12", 0, 0, '-', TCharVerdict::Beep},
        {edNumeric, "-12", 0, 1, '-', TCharVerdict::Accept},
        {edNumeric, "12", 2, 0, 'a', TCharVerdict::Beep},
        {edPositiveNumeric, "", 0, 0, '-', TCharVerdict::Beep},
        {edPositiveNumeric, "", 0, 0, '7', TCharVerdict::Accept},
        {edFloat, "1.5", 3, 0, '.', TCharVerdict::Drop},
        {edFloat, "1.5", 1, 1, '.', TCharVerdict::Accept},
        {edFloat, "15", 2, 0, ',', TCharVerdict::Drop},
        {edFloat, "15", 2, 0, 'x', TCharVerdict::Drop},
        {edFloat, "15", 1, 0, '-', TCharVerdict::Beep},
        {edFloat, "-15", 0, 2, '-', TCharVerdict::Accept},
        {edNormal, "", 0, 0, '\x08', TCharVerdict::Accept},
        {edSpinEdit, "1", 1, 0, 'z', TCharVerdict::Beep},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " + " + c.Ch);
        QChar ch(c.Ch);
        EXPECT_EQ(FilterTypedChar(c.Kind, {QString::fromLatin1(c.Text), c.SelStart, c.SelLength}, ch), c.Verdict);
    }
}

TEST(CharFilter, PastesPassTheRulesOfTyping) {
    struct TCase {
        TEditorType Kind;
        const char* Text;
        int Caret;
        const char* Pasted;
        const char* Result;  // nullptr: refused
    };
    const TCase cases[] = {
        {edPositiveNumeric, "", 0, "-5", nullptr}, {edNumeric, "", 0, "-5", "-5"},
        {edNumeric, "3", 1, "-5", nullptr},        {edFloat, "", 0, "1,5x", nullptr},
        {edFloat, "", 0, "2.25", "2.25"},          {edFloat, "1.5", 3, "0.1", nullptr},
        {edUpperCase, "a", 1, "bc", "aBC"},        {edNumeric, "1", 1, "2\n", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " <- " + c.Pasted);
        const auto out =
            FilterPaste(c.Kind, {QString::fromLatin1(c.Text), c.Caret, 0}, QString::fromLatin1(c.Pasted), 0);
        if (!c.Result) {
            EXPECT_FALSE(out.has_value());
        } else {
            ASSERT_TRUE(out.has_value());
            EXPECT_EQ(out->Text, QString::fromLatin1(c.Result));
        }
    }
    // A limit of 32768 or more is a limit, not a wrap to "none" or a negative.
    const QString big(40000, QChar('1'));
    EXPECT_TRUE(FilterPaste(edNumeric, {}, big, 40000).has_value());
    EXPECT_FALSE(FilterPaste(edNumeric, {}, big + "1", 40000).has_value());
}

TEST_F(EditingGrid, PasteIntoTheEditorTakesTheGridsEventsAndLimits) {
    Kind = edPositiveNumeric;
    Grid.SetMaxEditLength(40000);
    std::vector<std::string> log;
    Grid.OnClipboardPaste = [&](QObject* sender, bool&) {
        log.push_back(sender == EditPartOf(Grid)->InplaceEdit() ? "paste from edit" : "paste from elsewhere");
    };
    Grid.SetCells(2, 2, "");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    TExtInplaceEdit* edit = EditPartOf(Grid)->InplaceEdit();
    // OnClipboardPaste is asked before the kind's rule: a paste the rule
    // refuses is asked too, one past the length limit is not.
    edit->PasteText("-5");
    EXPECT_EQ(edit->Text(), "");
    edit->PasteText(QString(33000, QChar('9')));
    EXPECT_EQ(edit->Text().size(), 33000);
    edit->PasteText(QString(7001, QChar('9')));
    EXPECT_EQ(edit->Text().size(), 33000);
    EXPECT_EQ(log, (std::vector<std::string>{"paste from edit", "paste from edit"}));
    QTest::keyClick(Focus(), Qt::Key_Escape);
}

// Every way text enters the in-place edit goes through the kind's
// character rules and length limit: typed keys, keys with Alt (which type
// their text) and the text an input method commits (dead keys, compose,
// other scripts), whose commit is taken whole or not at all, as a paste.
TEST_F(EditingGrid, TextFromInputMethodsAndAltKeysPassesTheKindsRules) {
    struct TStep {
        bool Commit;  // an input method's commit; else a key
        QString Text;
        Qt::KeyboardModifiers Mods = Qt::NoModifier;
    };
    const auto commit = [](const char* text) { return TStep{true, QString::fromUtf8(text)}; };
    const auto key = [](const char* text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return TStep{false, QString::fromUtf8(text), mods};
    };
    const struct {
        const char* Name;
        TEditorType Kind;
        int Limit;
        std::vector<TStep> Steps;
        const char* Stored;
    } cases[] = {
        {"upper case",
         edUpperCase,
         0,
         {commit("\xC3\xA9"), key("a")},
         "\xC3\x89"
         "A"},
        {"numeric", edNumeric, 0, {commit("\xC3\xA9"), key("7")}, "7"},
        {"numeric at its limit",
         edNumeric,
         4,
         {key("1"), key("2"), key("3"), key("4"), commit("\xC3\xA9"), commit("\xC3\xA1"), commit("\xC3\xB3")},
         "1234"},
        {"numeric under the limit", edNumeric, 4, {key("1"), commit("23"), commit("456")}, "123"},
        {"numeric with Alt", edNumeric, 0, {key("q", Qt::AltModifier), key("5")}, "5"},
        {"numeric committed letters", edNumeric, 0, {commit("abc")}, ""},
        {"positive numeric committed sign", edPositiveNumeric, 0, {commit("-7")}, ""},
        {"float committed garbage", edFloat, 0, {commit("1.2.3x")}, ""},
        {"float committed number", edFloat, 0, {commit("1.5")}, "1.5"},
        {"lower case with Alt", edLowerCase, 0, {key("Q", Qt::AltModifier)}, "q"},
        {"normal",
         edNormal,
         0,
         {commit("\xC3\xA9"), key("e", Qt::AltModifier)},
         "\xC3\xA9"
         "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Kind = c.Kind;
        Grid.SetMaxEditLength(c.Limit);
        Grid.SetCells(2, 2, "");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        for (const TStep& step : c.Steps) {
            if (step.Commit) {
                QInputMethodEvent event;
                event.setCommitString(step.Text);
                QApplication::sendEvent(Focus(), &event);
            } else {
                QTest::keyClick(Focus(), step.Text.toLatin1().front(), step.Mods);
            }
        }
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Cells(2, 2), c.Stored);
    }
}

TEST(LookupCompletion, FirstItemStartingWithThePrefix) {
    const QStringList items{"Apple", "Apricot", "banana"};
    int index = -1;
    EXPECT_EQ(CompleteFromItems("ap", items, false, &index), "apple");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(CompleteFromItems("apr", items, false), "apricot");
    EXPECT_EQ(CompleteFromItems("ap", items, true), "");
    EXPECT_EQ(CompleteFromItems("", items, false), "");
    EXPECT_EQ(CompleteFromItems("B", items, false), "Banana");
}

TEST_F(EditingGrid, TypingCompletesFromLookupItemsAndBackspaceStopsIt) {
    Grid.Lookup = true;
    Grid.LookupItems = {"Apple", "Apricot"};
    Grid.SetCells(2, 2, "");
    Grid.FocusCell(2, 2, true);
    QTest::keyClicks(&Grid, "a");
    QTest::keyClicks(Focus(), "p");
    TExtInplaceEdit* edit = EditPartOf(Grid)->InplaceEdit();
    EXPECT_EQ(edit->Text(), "apple");
    EXPECT_EQ(edit->textCursor().selectedText(), "ple");
    QTest::keyClick(Focus(), Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), "ap");
}

// The completion adds at most 255 UTF-16 units of the item and never half
// of a character above U+FFFF: a pair the cut would split stays out.
TEST_F(EditingGrid, LookupCompletionKeepsCharactersAboveTheBasicPlaneWhole) {
    Grid.Lookup = true;
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, two units
    for (const int before : {253, 254}) {
        SCOPED_TRACE(before);
        const QString item = QStringLiteral("a") + QString(before, QChar('x')) + smile + QStringLiteral("tail");
        Grid.LookupItems = {item.toStdString()};
        Grid.SetCells(2, 2, "");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        QTest::keyClicks(Focus(), "a");
        const QString expected =
            QStringLiteral("a") + QString(before, QChar('x')) + (before == 253 ? smile : QString());
        EXPECT_EQ(EditPartOf(Grid)->InplaceEdit()->Text(), expected);
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_EQ(Grid.Cells(2, 2), expected.toStdString());
    }
}

// The first item that starts with the typed text completes it: when that
// item is the text itself, nothing is added (a longer item further down
// does not take over). Typed into the middle of a text, nothing completes,
// so that what follows the caret stays.
TEST_F(EditingGrid, LookupAddsNothingToAnItemTypedWholeOrToTheMiddleOfAText) {
    Grid.Lookup = true;
    Grid.LookupItems = {"Apple", "Apples", "Apricot"};
    Grid.Navigation.EditSelectAll = false;
    TExtInplaceEdit* edit = nullptr;
    const auto open = [&](const char* text, int caret) {
        Grid.SetCells(2, 2, text);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        edit = EditPartOf(Grid)->InplaceEdit();
        QTextCursor c = edit->textCursor();
        c.setPosition(caret);
        edit->setTextCursor(c);
    };
    open("", 0);
    QTest::keyClicks(Focus(), "appl");
    EXPECT_EQ(edit->Text(), "apple");
    QTest::keyClicks(Focus(), "e");
    EXPECT_EQ(edit->Text(), "apple");
    EXPECT_FALSE(edit->textCursor().hasSelection());
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "apple");

    open("aXYZ", 1);
    QTest::keyClicks(Focus(), "p");
    EXPECT_EQ(edit->Text(), "apXYZ");
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "apXYZ");
}

// Cut and Copy of the edit's context menu ask OnClipboardCut and
// OnClipboardCopy as their keys do, with the edit as sender; refused, the
// text and the clipboard stay as they were.
TEST_F(EditingGrid, ContextMenuCutAndCopyAskTheGridFirst) {
    const struct {
        const char* Action;
        bool Allow;
        const char* Text;  // the edit's text afterwards
        const char* Clip;  // the clipboard afterwards
    } cases[] = {
        {"edit-cut", false, "abc", "kept"},
        {"edit-cut", true, "", "abc"},
        {"edit-copy", false, "abc", "kept"},
        {"edit-copy", true, "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Action) + (c.Allow ? " allowed" : " refused"));
        std::vector<std::string> log;
        const auto ask = [&](const char* name) {
            return [&, name](QObject* sender, bool& allow) {
                log.push_back(std::string(name) + (sender == EditPartOf(Grid)->InplaceEdit() ? " by the edit" : ""));
                allow = c.Allow;
            };
        };
        Grid.OnClipboardCut = ask("cut");
        Grid.OnClipboardCopy = ask("copy");
        QApplication::clipboard()->setText("kept");
        Grid.SetCells(2, 2, "abc");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        TExtInplaceEdit* edit = EditPartOf(Grid)->InplaceEdit();
        ASSERT_TRUE(edit && edit->hasFocus());
        edit->selectAll();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edit, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* action = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == c.Action) action = a;
        ASSERT_NE(action, nullptr);
        action->trigger();
        menu->close();
        EXPECT_EQ(log, (std::vector<std::string>{std::string(c.Action + 5) + " by the edit"}));
        EXPECT_EQ(edit->Text().toStdString(), c.Text);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.Clip);
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(Grid.Cells(2, 2), "abc");
    }
}

// A grid that records what its in-place edit tells it, and when the edit
// ends.
struct TNotifiedGrid : TExtStringGrid {
    struct TNote {
        std::string Text;
        TPoint At;
        int Caret;
    };
    std::vector<TNote> Notes;
    std::vector<std::string> Order;
    void EditorNotify(const std::string& text, TPoint at, int caret) override {
        Notes.push_back({text, at, caret});
        Order.push_back("notify " + text + " " + std::to_string(caret));
    }
};

// On each key release with the caret past the start (Left and Right too)
// the grid is told the text, the place of the character before the caret
// in the edit and the caret's position; when the edit ends, the text the
// cell holds then (as the check corrected it), (-1, -1) and -1, before
// OnEditingDone.
TEST(EditorNotify, KeyReleasesTellTheCharacterBeforeTheCaretAndTheEndTellsNone) {
    TNotifiedGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetOptions(grid.Options() | goEditing);
    grid.Navigation.EditSelectAll = false;
    grid.Navigation.LineFeedOnEnter = false;
    grid.SetColWidths(1, 120);
    grid.SetRowHeights(1, 60);
    grid.SetCells(1, 1, "ab");
    grid.OnCellValidate = [](QObject*, int, int, std::string& value, bool&) {
        if (value == "abx") value = "fixed";
    };
    grid.OnEditingDone = [&](QObject*) { grid.Order.push_back("done"); };
    grid.resize(300, 150);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.FocusCell(1, 1, true);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.EditorShown());
    QWidget* edit = QApplication::focusWidget();
    ASSERT_EQ(edit, EditPartOf(grid)->InplaceEdit());
    grid.Notes.clear();

    QTest::keyClick(edit, Qt::Key_Left);  // caret 1
    QTest::keyClick(edit, Qt::Key_Left);  // caret 0: nothing told
    QTest::keyClick(edit, Qt::Key_End);   // caret 2
    QTest::keyClick(edit, Qt::Key_X);     // caret 3
    ASSERT_EQ(grid.Notes.size(), 3u);
    const auto& n = grid.Notes;
    EXPECT_EQ(n[0].Text, "ab");
    EXPECT_EQ(n[0].Caret, 1);
    EXPECT_EQ(n[1].Caret, 2);
    EXPECT_EQ(n[2].Text, "abx");
    EXPECT_EQ(n[2].Caret, 3);
    // Places in the edit's pixels, left to right along the line.
    EXPECT_GE(n[0].At.X, 0);
    EXPECT_LT(n[0].At.X, n[1].At.X);
    EXPECT_LT(n[1].At.X, n[2].At.X);
    EXPECT_LT(n[2].At.X, edit->width());
    EXPECT_EQ(n[0].At.Y, n[2].At.Y);
    EXPECT_GE(n[0].At.Y, 0);
    EXPECT_LT(n[0].At.Y, edit->height());

    grid.Order.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(grid.EditorShown());
    EXPECT_EQ(grid.Cells(1, 1), "fixed");
    EXPECT_EQ(grid.Order, (std::vector<std::string>{"notify fixed -1", "done"}));
    EXPECT_EQ(grid.Notes.back().At, (TPoint{-1, -1}));
    EXPECT_EQ(EditPartOf(grid)->InplaceEdit()->Text(), "fixed") << "the edit holds the cell's text";

    // Escape: the text the cell had.
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z);
    grid.Order.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(grid.Order, (std::vector<std::string>{"notify fixed -1", "done"}));

    // A password cell's edit tells the same.
    grid.OnGetEditorType = [](QObject*, int, int, TEditorType& kind) { kind = edPassword; };
    grid.SetCells(1, 1, "");
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget* secret = QApplication::focusWidget();
    ASSERT_NE(secret, edit);
    grid.Notes.clear();
    grid.Order.clear();
    QTest::keyClicks(secret, "pq");
    QTest::keyClick(secret, Qt::Key_Left);
    ASSERT_EQ(grid.Notes.size(), 3u);
    EXPECT_EQ(n[0].Text, "p");
    EXPECT_EQ(n[0].Caret, 1);
    EXPECT_EQ(n[1].Caret, 2);
    EXPECT_EQ(n[2].Caret, 1);
    EXPECT_GE(n[0].At.X, 0);
    EXPECT_LT(n[0].At.X, n[1].At.X);
    EXPECT_EQ(n[0].At.X, n[2].At.X);
    EXPECT_EQ(n[0].At.Y, n[1].At.Y);
    grid.Order.clear();
    QTest::keyClick(secret, Qt::Key_Return);
    EXPECT_EQ(grid.Order, (std::vector<std::string>{"notify pq -1", "done"}));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// What the editors start from, how they look and where the caret goes

// A right-justified cell is edited right-aligned, a left one left-aligned;
// password cells show the grid's password character in the editor as the
// cell does.
TEST_F(EditingGrid, EditorTakesTheCellsAlignmentAndPasswordCharacter) {
    Grid.Navigation.EditSelectAll = false;  // dark text on white, no selection
    Grid.SetCells(2, 2, "12345");
    Grid.SetCells(3, 2, "12345");
    Grid.SetCellAlignment(2, 2, taRightJustify);
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    TExtInplaceEdit* edit = EditPartOf(Grid)->InplaceEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->VAlign());
    // The text sits at the right edge of the editor.
    const QImage right = edit->viewport()->grab().toImage();
    QTest::keyClick(Focus(), Qt::Key_Escape);
    Grid.FocusCell(3, 2, true);
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_F2);
    EXPECT_FALSE(edit->VAlign());
    const QImage left = edit->viewport()->grab().toImage();
    QTest::keyClick(Focus(), Qt::Key_Escape);
    const auto inkColumns = [](const QImage& img, bool fromLeft) {
        for (int i = 0; i < img.width(); ++i) {
            const int x = fromLeft ? i : img.width() - 1 - i;
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 100) return i;
        }
        return img.width();
    };
    EXPECT_LT(inkColumns(right, false), 8) << "right-aligned text ends near the right edge";
    EXPECT_GT(inkColumns(right, true), 15);
    EXPECT_LT(inkColumns(left, true), 8) << "left-aligned text starts near the left edge";

    // Password: the editor shows the grid's character, for edPassword and
    // for the cells OnIsPasswordCell names.
    Grid.PasswordChar = '#';
    Grid.OnIsPasswordCell = [](QObject*, int row, int col, bool& isPassword) { isPassword = col == 3 && row == 3; };
    for (const auto& [kind, col, row] : {std::tuple{edPassword, 2, 3}, std::tuple{edNormal, 3, 3}}) {
        SCOPED_TRACE(col);
        Kind = kind;
        Grid.SetCells(col, row, "abc");
        Grid.FocusCell(col, row, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        auto* password = qobject_cast<QLineEdit*>(Focus());
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->displayText().toStdString(), "###");
        QTest::keyClick(password, Qt::Key_End);
        QTest::keyClicks(password, "d");
        EXPECT_EQ(password->displayText().toStdString(), "####");
        QTest::keyClick(password, Qt::Key_Return);
        EXPECT_EQ(Grid.Cells(col, row), "abcd");
    }
    Grid.FocusCell(3, 3, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    QDir().mkpath(QString(CB_BIN_DIR) + "/../screenshots");
    Grid.grab().save(QString(CB_BIN_DIR) + "/../screenshots/edit_password_cell.png");
    QTest::keyClick(Focus(), Qt::Key_Escape);
}

// With MouseActions.CaretPositioning a click that starts the edit puts the
// caret under the mouse; without it the whole text is selected.
TEST_F(EditingGrid, ClickThatStartsAnEditPutsTheCaretUnderTheMouse) {
    const std::string text = "abcdefghij";
    for (TEditorType kind : {edNormal, edComboEdit, edPassword}) {
        for (bool positioning : {true, false}) {
            SCOPED_TRACE(std::to_string(int(kind)) + (positioning ? " positioning" : " plain"));
            Kind = kind;
            Grid.MouseActions.CaretPositioning = positioning;
            Grid.MouseActions.DirectEdit = true;
            Grid.SetCells(2, 2, text);
            Grid.FocusCell(1, 1, true);
            Grid.setFocus();
            // A click a little right of the cell's middle: past the fourth
            // character, before the end.
            const TRect r = Grid.CellRect(2, 2);
            QPoint at(r.Left + 34, (r.Top + r.Bottom) / 2);
            QTest::mouseClick(&Grid, Qt::LeftButton, {}, at);
            QTRY_VERIFY(Grid.EditorShown());
            int caret = -1;
            bool selected = false;
            if (kind == edNormal) {
                const QTextCursor c = EditPartOf(Grid)->InplaceEdit()->textCursor();
                caret = c.position();
                selected = c.hasSelection();
            } else {
                // A combo's line edit passes the focus to the combo.
                auto* combo = qobject_cast<QComboBox*>(Focus());
                auto* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(Focus());
                ASSERT_NE(line, nullptr);
                caret = line->cursorPosition();
                selected = line->hasSelectedText();
            }
            if (positioning) {
                EXPECT_FALSE(selected);
                EXPECT_GT(caret, 2);
                EXPECT_LT(caret, int(text.size()));
            } else {
                EXPECT_TRUE(selected || caret == int(text.size()));
            }
            QTest::keyClick(Focus(), Qt::Key_Escape);
            Grid.MouseActions.DirectEdit = false;
        }
    }
    // A click elsewhere, then F2: the keyboard's edit takes no caret from
    // the earlier click.
    Grid.MouseActions.CaretPositioning = true;
    Kind = edNormal;
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 2));
    QTest::keyClick(&Grid, Qt::Key_F2);
    EXPECT_TRUE(EditPartOf(Grid)->InplaceEdit()->textCursor().hasSelection());
    QTest::keyClick(Focus(), Qt::Key_Escape);
}

// Advancing onto a check box or radio cell clicks it: the box toggles, the
// group takes its first item; advancing from one check cell onto another
// does not.
TEST_F(EditingGrid, AdvancingOntoACheckBoxOrRadioCellClicksIt) {
    Grid.Navigation.AdvanceOnEnter = true;
    TCellGraphic* box = Grid.CreateCellGraphic(3, 2);
    box->CellType = ctCheckBox;
    box->CellBoolean = false;
    TCellGraphic* next = Grid.CreateCellGraphic(4, 2);
    next->CellType = ctCheckBox;
    next->CellBoolean = false;
    std::vector<std::string> clicks;
    Grid.OnCheckBoxClick = [&](QObject*, int col, int row, bool state) {
        clicks.push_back(std::to_string(col) + "," + std::to_string(row) + (state ? " on" : " off"));
    };
    Grid.FocusCell(2, 2, true);
    int changing = 0;
    Grid.OnCellChanging = [&](QObject*, int, int, int, int, bool&) { ++changing; };
    QTest::keyClicks(&Grid, "v");
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "v");
    EXPECT_EQ(Grid.Col(), 3);
    bool checked = false;
    ASSERT_TRUE(Grid.GetCheckBoxState(3, 2, checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(clicks, (std::vector<std::string>{"3,2 on"}));
    EXPECT_EQ(changing, 2) << "once for the move, once more after the click";
    // From a check cell onto a check cell: moved, not clicked.
    QTest::keyClick(&Grid, Qt::Key_Return);
    EXPECT_EQ(Grid.Col(), 4);
    ASSERT_TRUE(Grid.GetCheckBoxState(4, 2, checked));
    EXPECT_FALSE(checked);
    EXPECT_EQ(clicks.size(), 1u);

    // A radio group takes the item at the cell's top-left corner.
    TCellGraphic* radio = Grid.CreateCellGraphic(2, 3);
    radio->CellType = ctRadio;
    radio->CellIndex = -1;
    radio->RadioItems = {"one", "two"};
    Grid.FocusCell(1, 3, true);
    Grid.setFocus();
    Grid.AdvanceCell(1, 3, true, false, true);
    EXPECT_EQ(Grid.Col(), 2);
    EXPECT_EQ(Grid.Cells(2, 3), "one");
}

}  // namespace

namespace {

// With AlwaysEdit the editor opens when the grid takes the focus and after
// a move by an arrow key or Tab; Backspace on a cell starts an edit and
// acts in it.
TEST_F(EditingGrid, AlwaysEditOpensOnFocusArrowsAndTabAndBackspaceStartsAnEdit) {
    Grid.Navigation.AlwaysEdit = true;
    QLineEdit other(&Grid);
    other.setGeometry(300, 150, 80, 20);
    other.show();
    other.setFocus();
    Grid.FocusCell(2, 2, true);
    Grid.setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Grid.EditorShown()) << "on focus";
    QTest::keyClick(Focus(), Qt::Key_Escape);
    ASSERT_FALSE(Grid.EditorShown());
    for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Tab}) {
        SCOPED_TRACE(key);
        const int col = Grid.Col(), row = Grid.Row();
        QTest::keyClick(&Grid, Qt::Key(key));
        EXPECT_NE(std::make_pair(col, row), std::make_pair(Grid.Col(), Grid.Row()));
        EXPECT_TRUE(Grid.EditorShown());
        QTest::keyClick(Focus(), Qt::Key_Escape);
    }
    Grid.Navigation.AlwaysEdit = false;

    Grid.Navigation.EditSelectAll = false;
    Grid.SetCells(2, 2, "abc");
    Grid.FocusCell(2, 2, true);
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_Backspace);
    ASSERT_TRUE(Grid.EditorShown());
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "ab");
}

// A dragged thumb scrolls the rows as it moves only with ScrollSynch;
// without it the grid scrolls where the thumb is let go.
TEST_F(EditingGrid, ScrollSynchDecidesWhetherADraggedThumbScrollsAsItMoves) {
    Grid.SetRowCount(60);
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : Grid.findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical) bar = b;
    ASSERT_NE(bar, nullptr);
    for (bool synch : {false, true}) {
        SCOPED_TRACE(synch);
        Grid.ScrollSynch = synch;
        Grid.SetTopRow(1);
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum() / 2);
        EXPECT_EQ(Grid.TopRow() > 1, synch);
        bar->setSliderDown(false);
        EXPECT_GT(Grid.TopRow(), 1) << "let go";
    }
}

TEST(StretchColumn, AColumnTheGridLacksIsAnError) {
    TExtStringGrid grid;
    grid.SetColCount(5);
    grid.ColumnSize.SetStretch(true);
    try {
        grid.StretchColumnToFit(5);
        FAIL() << "no error";
    } catch (const EExtGridError&) {
        FAIL() << "the general error, not the grid's";
    } catch (const cb::rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Stretch column index out of range");
    }
    EXPECT_THROW(grid.StretchColumnToFit(-2), cb::rtl::Exception);
    EXPECT_NO_THROW(grid.StretchColumnToFit(-1)) << "the last column";
    EXPECT_NO_THROW(grid.StretchColumnToFit(4));
}

}  // namespace
