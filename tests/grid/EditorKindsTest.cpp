// Every editor kind with a control of its own, driven like the text kinds:
// start, type, validate, Escape and commit, with the grid's events in
// order; the number editors once more under a comma-decimal locale; the
// custom editor link's protocol.
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/controls/UnitEdit.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/edit/InplaceEdit.h"
#include "grid/markup/RichText.h"
#include "grid/util/TextUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/EditingTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace cb::grid;
using cb::grid::test::EditingFixture;
using cb::grid::test::TCheck;
using cb::grid::test::TOpen;

namespace {

// Wider cells for the controls.
class ControlEditing : public EditingFixture {
public:
    ControlEditing() : EditingFixture(90, 24, {480, 220}) {}
};

// Keys typed into the editor: letters as they are, these stand for keys.
constexpr char kDown = '\x01';
constexpr char kUp = '\x02';
constexpr char kSpace = '\x03';
constexpr char kClear = '\x04';  // select all and delete

struct TKindCase {
    const char* Name;
    TEditorType Kind;
    const char* Before;
    const char* Keys;
    int EndKey;
    std::string After;
    std::vector<std::string> Events;
    // How the edit opens; Typed: the first key is typed on the grid.
    std::optional<TOpen> Open = TOpen::F2;
};

constexpr std::nullopt_t kTyped = std::nullopt;

const std::string kChanged = "changed 2,2";

std::vector<TKindCase> KindCases() {
    return {
        {"spin typed",
         edSpinEdit,
         "5",
         "\x04"
         "42",
         Qt::Key_Return,
         "42",
         {"validate 2,2 42", kChanged, "done"}},
        {"spin Escape",
         edSpinEdit,
         "5",
         "\x04"
         "9",
         Qt::Key_Escape,
         "5",
         {"done"}},
        {"spin unreadable unchanged", edSpinEdit, "abc", "", Qt::Key_Return, "abc", {"done"}},
        {"date spin unreadable unchanged", edDateSpinEdit, "soon", "", Qt::Key_Tab, "soon", {"done"}},
        {"float spin",
         edFloatSpinEdit,
         "1.00",
         "\x04"
         "2.5",
         Qt::Key_Return,
         "2.50",
         {"validate 2,2 2.50", kChanged, "done"}},
        {"list combo down",
         edComboList,
         "Green",
         "\x01",
         Qt::Key_Return,
         "Blue",
         {"validate 2,2 Blue", kChanged, "done"}},
        {"list combo unknown opens on first",
         edComboList,
         "Grey",
         "\x01",
         Qt::Key_Tab,
         "Green",
         {"validate 2,2 Green", kChanged, "done"}},
        {"edit combo typed",
         edComboEdit,
         "Red",
         "\x04"
         "Teal",
         Qt::Key_Return,
         "Teal",
         {"validate 2,2 Teal", kChanged, "done"},
         TOpen::DoubleClick},
        // The wide combo writes without the check; the move that follows
        // checks what it wrote.
        {"wide combo leaves on Tab, the move checks",
         edUniComboEdit,
         "Red",
         "\x04"
         "Navy",
         Qt::Key_Tab,
         EncodeWideText(u"Navy"),
         {"done", "validate 2,2 " + EncodeWideText(u"Navy"), kChanged}},
        {"edit with button",
         edEditBtn,
         "a",
         "\x04"
         "zz",
         Qt::Key_Tab,
         "zz",
         {"validate 2,2 zz", kChanged, "done"}},
        {"numeric edit with button",
         edNumericEditBtn,
         "",
         "1a2",
         Qt::Key_Return,
         "12",
         {"validate 2,2 12", kChanged, "done"},
         TOpen::DirectEdit},
        {"float edit with button",
         edFloatEditBtn,
         "",
         "1x.5.",
         Qt::Key_Return,
         "1.5",
         {"validate 2,2 1.5", kChanged, "done"}},
        {"unit edit keeps its unit",
         edUnitEditBtn,
         "12.5 kg",
         "\x04"
         "7",
         Qt::Key_Return,
         "7 kg",
         {"validate 2,2 7 kg", kChanged, "done"}},
        {"check box writes nothing", edCheckBox, "label", "\x03", Qt::Key_Return, "label", {"done"}},
        {"button writes nothing", edButton, "press", "", Qt::Key_Down, "press", {"done"}},
        {"date picker validates",
         edDateEdit,
         "01/02/2024",
         "\x02",
         Qt::Key_Return,
         "02/02/2024",
         {"validate 2,2 02/02/2024", kChanged, "done"},
         TOpen::DoubleClick},
        {"date picker unreadable unchanged", edDateEditUpDown, "someday", "", Qt::Key_Return, "someday", {"done"}},
        {"date picker Escape", edDateEdit, "01/02/2024", "\x02", Qt::Key_Escape, "01/02/2024", {"done"}},
        {"wide edit",
         edUniEdit,
         "",
         "wide",
         Qt::Key_Return,
         EncodeWideText(u"wide"),
         {"validate 2,2 " + EncodeWideText(u"wide"), kChanged, "done"},
         TOpen::DirectEdit},
        {"spin started by typing",
         edSpinEdit,
         "5",
         "42",
         Qt::Key_Return,
         "42",
         {"validate 2,2 42", kChanged, "done"},
         kTyped},
        {"edit with button started by typing",
         edEditBtn,
         "a",
         "zz",
         Qt::Key_Tab,
         "zz",
         {"validate 2,2 zz", kChanged, "done"},
         kTyped},
        {"edit combo started by typing, refused Escape",
         edComboEdit,
         "Red",
         "Te",
         Qt::Key_Escape,
         "Red",
         {"done"},
         kTyped},
    };
}

void Press(QWidget* w, const char* keys) {
    for (const char* k = keys; *k; ++k) {
        switch (*k) {
        case kDown:
            QTest::keyClick(w, Qt::Key_Down);
            break;
        case kUp:
            QTest::keyClick(w, Qt::Key_Up);
            break;
        case kSpace:
            QTest::keyClick(w, Qt::Key_Space);
            break;
        case kClear:
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_Delete);
            break;
        default:
            QTest::keyClick(w, *k);
        }
        w = QApplication::focusWidget();
    }
}

void RunKindCase(ControlEditing& t, const TKindCase& c) {
    SCOPED_TRACE(c.Name);
    t.Events.clear();
    t.Grid.SetCells(2, 2, c.Before);
    t.Grid.FocusCell(2, 2, true);
    t.Grid.setFocus();
    t.Kind = c.Kind;
    const char* keys = c.Keys;
    if (c.Open) {
        t.Open(*c.Open);
    } else {
        QTest::keyClick(&t.Grid, *keys);
        ++keys;
    }
    ASSERT_TRUE(t.Grid.EditorShown());
    EXPECT_EQ(t.Grid.EditorKind(), c.Kind);
    QWidget* editor = EditPartOf(t.Grid)->EditorWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor == t.Focus() || editor->isAncestorOf(t.Focus()));
    Press(t.Focus(), keys);
    QTest::keyClick(t.Focus(), Qt::Key(c.EndKey));
    EXPECT_FALSE(t.Grid.EditorShown());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(t.Grid.Cells(2, 2), c.After);
    EXPECT_EQ(t.Events, c.Events);
}

TEST_F(ControlEditing, EveryControlKindThroughStartTypeValidateAndEnd) {
    for (const TKindCase& c : KindCases()) RunKindCase(*this, c);
}

TEST_F(ControlEditing, RefusedValuesKeepEveryControlOnTheCell) {
    Check = TCheck::Refuse;
    for (TEditorType kind : {edSpinEdit, edComboEdit, edEditBtn, edUnitEditBtn, edUniEdit}) {
        SCOPED_TRACE(int(kind));
        Kind = kind;
        Events.clear();
        Grid.SetCells(2, 2, "1");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        Press(Focus(), "\x04"
                       "3");
        QTest::keyClick(Focus(), Qt::Key_Tab);
        EXPECT_TRUE(Grid.EditorShown());
        EXPECT_EQ(Grid.Col(), 2);
        EXPECT_EQ(Grid.Cells(2, 2), "1");
        ASSERT_EQ(Events.size(), 1u);
        QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_FALSE(Grid.EditorShown());
    }
}

TEST_F(ControlEditing, TypingStartsTheControlWithTheCharacter) {
    Kind = edSpinEdit;
    Grid.SetCells(2, 2, "5");
    Grid.FocusCell(2, 2, true);
    QTest::keyClicks(&Grid, "7");
    ASSERT_TRUE(Grid.EditorShown());
    auto* spin = qobject_cast<QLineEdit*>(EditPartOf(Grid)->EditorWidget());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->text(), "7");
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "7");
}

// The character that starts an edit goes to the editors that take text;
// the date and time pickers open on the cell's value and drop it, so a
// digit typed on a date cell does not overwrite a field of the date.
TEST_F(ControlEditing, TheStartingCharacterReachesOnlyEditorsThatTakeText) {
    const struct {
        TEditorType Kind;
        const char* Before;
        char Typed;
        const char* After;
    } cases[] = {
        {edSpinEdit, "5", '7', "7"},
        {edEditBtn, "ab", 'z', "z"},
        {edDateEdit, "01/02/2024", '5', "01/02/2024"},
        {edDateEditUpDown, "01/02/2024", '5', "01/02/2024"},
        {edTimeEdit, "10:20:30", '5', "10:20:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Kind = c.Kind;
        Grid.SetCells(2, 2, c.Before);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, c.Typed);
        ASSERT_TRUE(Grid.EditorShown());
        EXPECT_EQ(Grid.EditorKind(), c.Kind);
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Cells(2, 2), c.After);
    }
}

// Where each control sits over its cell (cell rectangles here exclude
// the right and bottom edges): most cover it but its grid lines, the button
// stands out one pixel on every side, the wide edit keeps the text margin
// and 2 pixels inside.
TEST_F(ControlEditing, ControlsSitOverTheirCellAsTheirKindPlacesThem) {
    const struct {
        TEditorType Kind;
        cb::gfx::TPoint Margin;
        QMargins Out;  // from the cell rectangle less its grid line
    } cases[] = {
        {edCheckBox, {2, 2}, {0, 0, 0, 0}},    {edSpinEdit, {2, 2}, {0, 0, 0, 0}},    {edButton, {2, 2}, {1, 1, 1, 1}},
        {edUniEdit, {2, 2}, {-4, -4, -4, -4}}, {edUniEdit, {5, 1}, {-7, -3, -7, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Kind = c.Kind;
        Grid.TextMargin = c.Margin;
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        QWidget* control = EditPartOf(Grid)->EditorWidget();
        ASSERT_NE(control, nullptr);
        const TRect r = Grid.CellRect(2, 2);
        EXPECT_EQ(control->geometry(), QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1).marginsAdded(c.Out));
        QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

// A date or time picker covers its cell, but is never taller than itself:
// in a tall row it keeps its own height, in a low one it takes the cell's.
TEST_F(ControlEditing, PickersAreOnlyEverMadeLowerToFitTheirCell) {
    for (const TEditorType kind : {edDateEdit, edDateEditUpDown, edTimeEdit}) {
        for (const int rowHeight : {80, 14}) {
            SCOPED_TRACE(std::to_string(int(kind)) + " in a row of " + std::to_string(rowHeight));
            Kind = kind;
            Grid.SetRowHeights(2, rowHeight);
            Grid.FocusCell(2, 2, true);
            Grid.setFocus();
            QTest::keyClick(&Grid, Qt::Key_F2);
            QWidget* picker = EditPartOf(Grid)->EditorWidget();
            ASSERT_NE(picker, nullptr);
            const TRect cell = Grid.CellRect(2, 2);
            EXPECT_EQ(picker->y(), cell.Top);
            EXPECT_EQ(picker->width(), cell.Width() - 1);
            EXPECT_EQ(picker->height(), std::min(cell.Height() - 1, picker->sizeHint().height()));
            EXPECT_LT(picker->height(), 79);
            QTest::keyClick(Focus(), Qt::Key_Escape);
        }
    }
}

// A list combo opens on the item equal to the cell's text; with none equal,
// on DefaultComboIndex, or on the first item when that is -1 or names no
// item.
TEST_F(ControlEditing, ListComboOpensOnTheCellsItemOrTheDefaultOne) {
    Kind = edComboList;
    const struct {
        const char* Text;
        int DefaultIndex;
        const char* Shown;
    } cases[] = {{"Green", -1, "Green"}, {"Grey", -1, "Red"}, {"Grey", 2, "Blue"},
                 {"green", 1, "Green"},  {"Grey", 3, "Red"},  {"Blue", 0, "Blue"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " " + std::to_string(c.DefaultIndex));
        Grid.SetDefaultComboIndex(c.DefaultIndex);
        Grid.SetCells(2, 2, c.Text);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(EditPartOf(Grid)->EditorWidget());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText().toStdString(), c.Shown);
        QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_EQ(Grid.Cells(2, 2), c.Text);
    }
}

TEST_F(ControlEditing, ListComboLeavesOnLeftAndRightButNotOnUpDown) {
    Kind = edComboList;
    Grid.SetCells(2, 2, "Red");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClick(Focus(), Qt::Key_Down);
    EXPECT_TRUE(Grid.EditorShown());
    QTest::keyClick(Focus(), Qt::Key_Right);
    EXPECT_FALSE(Grid.EditorShown());
    EXPECT_EQ(Grid.Col(), 3);
    EXPECT_EQ(Grid.Cells(2, 2), "Green");
}

TEST_F(ControlEditing, UnitEditSplitsNumberAndUnit) {
    Kind = edUnitEditBtn;
    Grid.SetCells(2, 2, "12.5 kg");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    auto* unit = dynamic_cast<TExtGridUnitEditBtn*>(EditPartOf(Grid)->EditorWidget());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), "12.5");
    EXPECT_EQ(unit->UnitID(), " kg");
    QTest::keyClick(Focus(), Qt::Key_Escape);
}

TEST_F(ControlEditing, SpinPageKeysStepWithinTheRangeAndReport) {
    Kind = edSpinEdit;
    EditPartOf(Grid)->SpinIncrement = 5;
    std::vector<int> clicks;
    Grid.OnSpinClick = [&](QObject*, int, int, int value, bool) { clicks.push_back(value); };
    Grid.SetCells(2, 2, "99");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClick(Focus(), Qt::Key_PageUp);
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "99");
    Grid.SetCells(2, 2, "95");
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClick(Focus(), Qt::Key_PageUp);
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "100");
    EXPECT_EQ(clicks, (std::vector<int>{99, 100}));
}

// The grid's XPLook reaches the spin editor's arrows and the buttons of
// the edits with a button: each is drawn in the visual style exactly when
// the grid asks for it.
TEST_F(ControlEditing, SpinAndEditButtonsAreDrawnInTheGridsXPLook) {
    const struct {
        const char* Name;
        TEditorType Kind;
        std::function<QWidget*(QWidget* editor)> Button;
    } cases[] = {
        {"spin", edSpinEdit, [](QWidget* e) -> QWidget* { return &static_cast<TGridSpin*>(e)->Button().UpButton(); }},
        {"edit with button", edEditBtn,
         [](QWidget* e) -> QWidget* { return &static_cast<TGridEditBtn*>(e)->ButtonContainer().Button(); }},
        {"unit edit", edUnitEditBtn,
         [](QWidget* e) -> QWidget* { return &static_cast<TGridUnitEditBtn*>(e)->ButtonContainer().Button(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Kind = c.Kind;
        QImage looks[2];
        for (const bool xp : {false, true}) {
            Grid.XPLook = xp;
            Grid.SetCells(2, 2, "5");
            Grid.FocusCell(2, 2, true);
            Grid.setFocus();
            QTest::keyClick(&Grid, Qt::Key_F2);
            QWidget* editor = EditPartOf(Grid)->EditorWidget();
            ASSERT_NE(editor, nullptr);
            looks[xp] = c.Button(editor)->grab().toImage();
            QTest::keyClick(Focus(), Qt::Key_Escape);
        }
        EXPECT_FALSE(looks[0].isNull());
        EXPECT_NE(looks[0], looks[1]);
    }
}

TEST_F(ControlEditing, EllipsisButtonTakesTheEventsText) {
    Kind = edEditBtn;
    Grid.OnEllipsClick = [](QObject*, int col, int row, std::string& s) {
        s += " at " + std::to_string(col) + "," + std::to_string(row);
    };
    Grid.SetCells(2, 2, "pick");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClick(Focus(), Qt::Key_F4);
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "pick at 2,2");
}

TEST_F(ControlEditing, ComboWheelStepsOneItemAndReportsTheChoice) {
    Kind = edComboList;
    int objects[3] = {10, 20, 30};
    EditPartOf(Grid)->ComboObjects = {&objects[0], &objects[1], &objects[2]};
    std::vector<std::string> chosen;
    Grid.OnComboChange = [&](QObject* sender, int col, int row, int index, const std::string& text) {
        EXPECT_NE(qobject_cast<QComboBox*>(sender), nullptr);
        chosen.push_back("change " + std::to_string(col) + "," + std::to_string(row) + " " + std::to_string(index) +
                         " " + text);
    };
    EditPartOf(Grid)->OnComboObjectChange = [&](QObject*, int, int, int index, const std::string& text, void* object) {
        chosen.push_back("object " + std::to_string(index) + " " + text + " " +
                         std::to_string(object ? *static_cast<int*>(object) : -1));
    };
    Grid.SetCells(2, 2, "Green");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(EditPartOf(Grid)->EditorWidget());
    ASSERT_NE(combo, nullptr);
    const auto wheel = [&](int delta) {
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        QWheelEvent event(at, combo->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(combo, &event);
    };
    wheel(-120);  // down: Blue
    wheel(-120);  // at the last item: nothing
    wheel(120);   // up: Green
    wheel(120);   // Red
    wheel(120);   // at the first: nothing
    EXPECT_EQ(chosen, (std::vector<std::string>{"change 2,2 2 Blue", "object 2 Blue 30", "change 2,2 1 Green",
                                                "object 1 Green 20", "change 2,2 0 Red", "object 0 Red 10"}));
    EXPECT_TRUE(Grid.EditorShown());
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "Red");
}

using cb::grid::test::GridWithComboOpen;

// A choice by the wheel is reported through OnComboChange, then
// OnComboObjectChange; Enter ends the edit, then fires OnReturnKey. A
// handler that frees the grid ends what would follow it, for both combos.
TEST(ControlEditingLifetime, ComboHandlersThatFreeTheGridEndTheReports) {
    for (TEditorType kind : {edComboList, edUniComboList}) {
        SCOPED_TRACE(int(kind));
        TExtStringGrid* grid = GridWithComboOpen(kind);
        QPointer<TExtStringGrid> watch(grid);
        auto* combo = qobject_cast<QComboBox*>(EditPartOf(*grid)->EditorWidget());
        ASSERT_NE(combo, nullptr);
        std::vector<std::string> calls;
        grid->OnComboChange = [&](QObject*, int, int, int, const std::string&) {
            calls.push_back("change");
            delete grid;
        };
        EditPartOf(*grid)->OnComboObjectChange = [&](QObject*, int, int, int, const std::string&, void*) {
            calls.push_back("object");
        };
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        QWheelEvent event(at, combo->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(combo, &event);
        EXPECT_EQ(calls, (std::vector<std::string>{"change"}));
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(watch));

        grid = GridWithComboOpen(kind);
        watch = grid;
        QWidget* control = EditPartOf(*grid)->EditorWidget();
        calls.clear();
        grid->OnEditingDone = [&](QObject*) {
            calls.push_back("done");
            delete grid;
        };
        const auto onReturn = [&](QObject*) { calls.push_back("return"); };
        if (auto* narrow = dynamic_cast<TGridCombo*>(control)) narrow->OnReturnKey = onReturn;
        if (auto* wideCombo = dynamic_cast<TGridUniCombo*>(control)) wideCombo->OnReturnKey = onReturn;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(watch));
    }
}

TEST_F(ControlEditing, DatePickerCheckBoxEmptiesTheCellWhenUnticked) {
    struct TCheckCase {
        const char* Name;
        TEditorType Kind;
        bool WithBox;
        bool Untick;
        const char* After;
        std::vector<std::string> Events;
    };
    const std::vector<TCheckCase> cases = {
        {"unticked empties", edDateEdit, true, true, "", {"validate 2,2 ", "changed 2,2", "done"}},
        {"ticked and unchanged", edDateEditUpDown, true, false, "01/02/2024", {"done"}},
        {"no box: the date stands", edDateEdit, false, false, "01/02/2024", {"done"}},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Kind = c.Kind;
        EditPartOf(Grid)->DateCheckBox = c.WithBox;
        Grid.SetCells(2, 2, "01/02/2024");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        Events.clear();
        QTest::keyClick(&Grid, Qt::Key_F2);
        QWidget* editor = EditPartOf(Grid)->EditorWidget();
        ASSERT_NE(editor, nullptr);
        auto* box = editor->findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isVisible(), c.WithBox);
        if (c.WithBox) {
            EXPECT_TRUE(box->isChecked());
        }
        if (c.Untick) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
            QDir().mkpath(QString(CB_BIN_DIR) + "/../screenshots");
            Grid.grab().save(QString(CB_BIN_DIR) + "/../screenshots/date_picker_unticked.png");
        }
        EXPECT_TRUE(Grid.EditorShown());
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Cells(2, 2), c.After);
        EXPECT_EQ(Events, c.Events);
    }
    // A time picker has no box.
    Kind = edTimeEdit;
    Grid.SetCells(2, 2, "10:30:00");
    QTest::keyClick(&Grid, Qt::Key_F2);
    EXPECT_FALSE(EditPartOf(Grid)->EditorWidget()->findChild<QCheckBox*>()->isVisible());
    QTest::keyClick(Focus(), Qt::Key_Escape);
}

// Each kind is edited in its family's control class, one control per class
// for all its kinds, hidden between edits.
TEST_F(ControlEditing, EachKindIsEditedInItsClassOneControlPerClass) {
    using TIsClass = bool (*)(QWidget*);
    const struct {
        TEditorType Kind;
        const char* Class;
        TIsClass Is;
    } cases[] = {
#define CB_CASE(kind, cls)                                                                                             \
    {                                                                                                                  \
        kind, #cls, [](QWidget* w) { return dynamic_cast<cls*>(w) != nullptr; }                                        \
    }
        CB_CASE(edSpinEdit, TGridSpin),         CB_CASE(edFloatSpinEdit, TGridSpin),
        CB_CASE(edTimeSpinEdit, TGridSpin),     CB_CASE(edDateSpinEdit, TGridSpin),
        CB_CASE(edComboEdit, TGridCombo),       CB_CASE(edComboList, TGridCombo),
        CB_CASE(edUniComboEdit, TGridUniCombo), CB_CASE(edUniComboList, TGridUniCombo),
        CB_CASE(edEditBtn, TGridEditBtn),       CB_CASE(edNumericEditBtn, TGridEditBtn),
        CB_CASE(edFloatEditBtn, TGridEditBtn),  CB_CASE(edUnitEditBtn, TGridUnitEditBtn),
        CB_CASE(edCheckBox, TGridCheckBox),     CB_CASE(edButton, TGridButton),
        CB_CASE(edDateEdit, TGridDatePicker),   CB_CASE(edDateEditUpDown, TGridDatePicker),
        CB_CASE(edTimeEdit, TGridDatePicker),   CB_CASE(edUniEdit, TGridUniEdit),
#undef CB_CASE
    };
    std::map<std::string, QWidget*> controls;
    Grid.SetCells(2, 2, "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class + std::string(" for kind ") + std::to_string(int(c.Kind)));
        Kind = c.Kind;
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        QWidget* control = EditPartOf(Grid)->EditorWidget();
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(c.Is(control));
        EXPECT_EQ(control->parentWidget(), &Grid);
        const auto [at, first] = controls.emplace(c.Class, control);
        EXPECT_EQ(at->second, control) << "one control serves every kind of its class";
        QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_FALSE(control->isVisible());
        EXPECT_EQ(Grid.Cells(2, 2), "1");
    }
    EXPECT_EQ(controls.size(), 9u);
}

// A display hook changes what a cell shows, not what it stores: every
// editor kind starts from the stored text, Escape keeps exactly that, and
// a typed change is stored as typed (read back as plain text: the wide
// kinds store wide text, the rich editor rich text).
TEST_F(ControlEditing, EveryKindStartsFromTheStoredTextAndEscapeKeepsIt) {
    Grid.OnGetDisplText = [](QObject*, int col, int row, std::string& text) {
        if (col == 2 && row == 2 && !text.empty()) text += " kg";
    };
    struct TStart {
        const char* Typed;  // typed at the end of the text ("": no key at all)
        const char* After;  // the cell's plain text then; nullptr: no editor
        int EndKey = Qt::Key_Return;
    };
    // Every kind, so that a kind added later is not left out.
    const std::map<TEditorType, TStart> kinds = {
        {edNormal, {"1", "51"}},
        {edSpinEdit, {"1", "51"}},
        {edComboEdit, {"1", "51"}},
        {edComboList, {"", "5"}},
        {edEditBtn, {"1", "51"}},
        {edCheckBox, {"", "5"}},
        {edDateEdit, {"", "5"}},
        {edDateEditUpDown, {"", "5"}},
        {edTimeEdit, {"", "5"}},
        {edButton, {"", "5", Qt::Key_Down}},  // Enter stays with the button
        {edDataCheckBox, {"", nullptr}},
        {edNumeric, {"1", "51"}},
        {edPositiveNumeric, {"1", "51"}},
        {edFloat, {"1", "51"}},
        {edCapital, {"1", "51"}},
        {edMixedCase, {"1", "51"}},
        {edPassword, {"1", "51"}},
        {edUnitEditBtn, {"1", "51"}},
        {edLowerCase, {"1", "51"}},
        {edUpperCase, {"1", "51"}},
        {edFloatSpinEdit, {"1", "51.00"}},
        {edTimeSpinEdit, {"1", "51"}},
        {edDateSpinEdit, {"", "5"}},
        {edNumericEditBtn, {"1", "51"}},
        {edFloatEditBtn, {"1", "51"}},
        {edCustom, {"", nullptr}},                // no link attached
        {edRichEdit, {"1", "51", Qt::Key_Down}},  // Enter breaks the line
        {edUniEdit, {"1", "51"}},
        {edUniComboEdit, {"1", "51"}},
        {edUniComboList, {"", "5"}},
        {edUniEditBtn, {"1", "51"}},
        {edUniMemo, {"1", "51"}},
    };
    const auto plain = [](const std::string& text) {
        if (text.size() >= 2 && text[0] == '|' && text[1] == '\\')
            return QString::fromStdU16String(DecodeWideText(text)).toStdString();
        return IsRichText(text) ? RichTextToPlain(text) : text;
    };
    for (int k = edNormal; k <= edUniMemo; ++k) {
        const TEditorType kind = TEditorType(k);
        SCOPED_TRACE("kind " + std::to_string(k));
        const auto c = kinds.find(kind);
        ASSERT_NE(c, kinds.end()) << "every kind has its case";
        Kind = kind;
        Grid.SetCells(2, 2, "5");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        if (!c->second.After) {
            EXPECT_FALSE(Grid.EditorShown());
            continue;
        }
        ASSERT_TRUE(Grid.EditorShown());
        if (auto* line = qobject_cast<QLineEdit*>(Focus()); line && *c->second.Typed) {
            EXPECT_EQ(line->text().toStdString(), "5") << "opens on the stored text";
        }
        QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Cells(2, 2), "5");
        EXPECT_EQ(Grid.GetCellText(2, 2), "5 kg");

        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        if (*c->second.Typed) {
            // Right: to the end of the text, also where End steps a spin
            // or leaves a combo.
            QTest::keyClick(Focus(), Qt::Key_Right);
            QTest::keyClicks(Focus(), c->second.Typed);
        }
        QTest::keyClick(Focus(), Qt::Key(c->second.EndKey));
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(plain(Grid.Cells(2, 2)), c->second.After);
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
    }
}

// The float spin opens on the number its text holds (its unit left out);
// the date spin on a text that is no date opens on today.
TEST_F(ControlEditing, SpinsOpenOnTheNumberOfTheTextAndOnToday) {
    Kind = edFloatSpinEdit;
    Grid.SetCells(2, 2, "12.5 kg");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    auto* spin = dynamic_cast<TGridSpin*>(EditPartOf(Grid)->EditorWidget());
    ASSERT_NE(spin, nullptr);
    EXPECT_DOUBLE_EQ(spin->FloatValue(), 12.5);
    QTest::keyClick(Focus(), Qt::Key_Up);
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "12.60");

    Kind = edDateSpinEdit;
    Grid.SetCells(2, 2, "soon");
    QTest::keyClick(&Grid, Qt::Key_F2);
    ASSERT_TRUE(Grid.EditorShown());
    EXPECT_EQ(int(spin->DateValue()), int(cb::rtl::Now()));
    QTest::keyClick(Focus(), Qt::Key_Escape);
    EXPECT_EQ(Grid.Cells(2, 2), "soon");
}

// The check-box editor ends its edit on Left, Right, Page Up, Page Down and
// End without moving the grid's cell; Up and Down end it and move.
TEST_F(ControlEditing, CheckBoxEditorKeepsItsSideKeysToItself) {
    Kind = edCheckBox;
    struct TCase {
        int Key;
        int Col, Row;
    };
    const TCase cases[] = {{Qt::Key_Left, 2, 2},     {Qt::Key_Right, 2, 2}, {Qt::Key_PageUp, 2, 2},
                           {Qt::Key_PageDown, 2, 2}, {Qt::Key_End, 2, 2},   {Qt::Key_Down, 2, 3},
                           {Qt::Key_Up, 2, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        QTest::keyClick(Focus(), Qt::Key(c.Key));
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Focus(), &Grid);
        EXPECT_EQ(Grid.Col(), c.Col);
        EXPECT_EQ(Grid.Row(), c.Row);
    }
}

// The push-button editor leaves on the arrows, which then move the grid's
// cell, and on Escape; Enter and the page keys stay with the button, as
// does every key pressed with Ctrl in an edit with a button (Ctrl+Tab and
// Ctrl+Escape too), where the unit edit has no such rule. Enter with
// AdvanceOnEnter moves on from the editors that leave on it; Alt+Down
// opens an edit combo's list where Down leaves it.
TEST_F(ControlEditing, ButtonAndEditButtonKeepTheKeysTheyDoNotLeaveOn) {
    Grid.Navigation.AdvanceOnEnter = true;
    struct TCase {
        TEditorType Kind;
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Leaves;
        int Col, Row;
    };
    const TCase cases[] = {
        {edButton, Qt::Key_Left, {}, true, 1, 2},
        {edButton, Qt::Key_Right, {}, true, 3, 2},
        {edButton, Qt::Key_Up, {}, true, 2, 1},
        {edButton, Qt::Key_Down, {}, true, 2, 3},
        {edButton, Qt::Key_Escape, {}, true, 2, 2},
        {edButton, Qt::Key_Return, {}, false, 2, 2},
        {edButton, Qt::Key_PageUp, {}, false, 2, 2},
        {edButton, Qt::Key_PageDown, {}, false, 2, 2},
        {edButton, Qt::Key_End, {}, false, 2, 2},
        {edEditBtn, Qt::Key_Tab, Qt::ControlModifier, false, 2, 2},
        {edEditBtn, Qt::Key_Escape, Qt::ControlModifier, false, 2, 2},
        {edEditBtn, Qt::Key_Return, Qt::ControlModifier, false, 2, 2},
        {edEditBtn, Qt::Key_Tab, {}, true, 3, 2},
        {edUnitEditBtn, Qt::Key_Return, Qt::ControlModifier, true, 3, 2},
        {edCheckBox, Qt::Key_Return, {}, true, 3, 2},
        {edComboEdit, Qt::Key_Down, Qt::AltModifier, false, 2, 2},
        {edComboEdit, Qt::Key_Down, {}, true, 2, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.Kind)) + " key " + std::to_string(c.Key));
        Kind = c.Kind;
        Grid.SetCells(2, 2, "press");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        QTest::keyClick(Focus(), Qt::Key(c.Key), c.Mods);
        EXPECT_EQ(Grid.EditorShown(), !c.Leaves);
        EXPECT_EQ(Grid.Col(), c.Col);
        EXPECT_EQ(Grid.Row(), c.Row);
        EXPECT_EQ(Grid.Cells(2, 2), "press");
        if (auto* combo = qobject_cast<QComboBox*>(EditPartOf(Grid)->EditorWidget()); combo && Grid.EditorShown())
            combo->hidePopup();
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_FALSE(Grid.EditorShown());
    }
}

// In an edit combo the text typed is the value: End stays in the text, each
// change is reported as a choice of no item, and closing the list is
// reported too.
TEST_F(ControlEditing, EditComboTakesTheTypedTextAndReportsIt) {
    std::vector<std::string> reports;
    Grid.OnComboChange = [&](QObject*, int col, int row, int index, const std::string& text) {
        reports.push_back(std::to_string(col) + "," + std::to_string(row) + " " + std::to_string(index) + " " + text);
    };
    Grid.OnComboCloseUp = [&](QObject*, int row, int col) {
        reports.push_back("closed " + std::to_string(col) + "," + std::to_string(row));
    };
    for (TEditorType kind : {edComboEdit, edUniComboEdit}) {
        SCOPED_TRACE(int(kind));
        Kind = kind;
        reports.clear();
        Grid.SetCells(2, 2, "");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClicks(&Grid, "G");
        QTest::keyClicks(Focus(), "reen");
        QTest::keyClick(Focus(), Qt::Key_End);
        ASSERT_TRUE(Grid.EditorShown());
        QTest::keyClicks(Focus(), "ish");
        EXPECT_EQ(reports.back(), "2,2 -1 Greenish");
        auto* combo = qobject_cast<QComboBox*>(EditPartOf(Grid)->EditorWidget());
        ASSERT_NE(combo, nullptr);
        combo->showPopup();
        combo->hidePopup();
        EXPECT_EQ(reports.back(), "closed 2,2");
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_FALSE(Grid.EditorShown());
        const std::string cell = Grid.Cells(2, 2);
        EXPECT_EQ(kind == edUniComboEdit ? Narrow(DecodeWideText(cell)) : cell, "Greenish");
    }
}

TEST_F(ControlEditing, DataCheckBoxShowsNoEditor) {
    Kind = edDataCheckBox;
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClicks(&Grid, "x");
    EXPECT_FALSE(Grid.EditorShown());
    EXPECT_EQ(Grid.Cells(2, 2), "");
}

// ---------------------------------------------------------------------------
// Under a comma-decimal locale

TEST_F(ControlEditing, NumberEditorsUnderACommaDecimalLocale) {
    cbtest::TempDir dir;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (libc-bin, locales) is needed";
    ASSERT_EQ(setenv("LOCPATH", dir.path().c_str(), 1), 0);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const std::lconv* lc = std::localeconv();
    ASSERT_EQ(std::string(lc->decimal_point), ",");
    cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    const cb::rtl::TFormatSettings saved = fs;
    fs.DecimalSeparator = lc->decimal_point[0];
    fs.ThousandSeparator = lc->thousands_sep[0] ? lc->thousands_sep[0] : '.';
    const std::string floatFormat = Grid.FloatFormat;
    struct TRestore {
        cb::rtl::TFormatSettings& Fs;
        cb::rtl::TFormatSettings Saved;
        ~TRestore() {
            Fs = Saved;
            std::setlocale(LC_ALL, "C");
        }
    } restore{fs, saved};
    const std::vector<TKindCase> cases = {
        {"float edit", edFloat, "", "1,5.2,", Qt::Key_Return, "1,52", {"validate 2,2 1,52", kChanged, "done"}},
        {"float edit with button",
         edFloatEditBtn,
         "",
         "3.4,5",
         Qt::Key_Return,
         "34,5",
         {"validate 2,2 34,5", kChanged, "done"}},
        {"float spin",
         edFloatSpinEdit,
         "1,00",
         "\x04"
         "2,5",
         Qt::Key_Return,
         "2,50",
         {"validate 2,2 2,50", kChanged, "done"}},
        {"float spin unchanged", edFloatSpinEdit, "7,25", "", Qt::Key_Return, "7,25", {"done"}},
        {"numeric", edNumeric, "", "-1,2", Qt::Key_Return, "-12", {"validate 2,2 -12", kChanged, "done"}},
    };
    for (const TKindCase& c : cases) RunKindCase(*this, c);
}

// ---------------------------------------------------------------------------
// The custom editor link

using TLineLink = cb::grid::test::TLineEditLink;

TEST_F(ControlEditing, EditLinkFollowsItsProtocolAndKeyWishes) {
    Kind = edCustom;
    TLineLink link;
    Grid.SetEditLink(&link);
    Grid.OnGetEditorProp = [&](QObject*, int col, int row, TEditLink* l) {
        EXPECT_EQ(l, &link);
        link.Calls.push_back("prop " + std::to_string(col) + "," + std::to_string(row));
    };
    Grid.SetCells(2, 2, "linked");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    ASSERT_TRUE(Grid.EditorShown());
    EXPECT_EQ(link.Calls, (std::vector<std::string>{"build", "look", "settings", "prop 2,2", "write linked"}));
    EXPECT_EQ(Focus(), link.Edit);
    // Up and Down leave unless the link wants them.
    link.WantKeyUpDown = true;
    QTest::keyClick(Focus(), Qt::Key_Down);
    EXPECT_TRUE(Grid.EditorShown());
    link.WantKeyUpDown = false;
    link.Edit->setText("changed");
    QTest::keyClick(Focus(), Qt::Key_Down);
    EXPECT_FALSE(Grid.EditorShown());
    EXPECT_FALSE(link.Edit->isVisible());
    EXPECT_EQ(Grid.Cells(2, 2), "changed");
    EXPECT_EQ(Grid.Row(), 3);
    // Escape restores the text from before the edit.
    Grid.FocusCell(2, 2, true);
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_F2);
    link.Edit->setText("thrown away");
    QTest::keyClick(Focus(), Qt::Key_Escape);
    EXPECT_EQ(Grid.Cells(2, 2), "changed");
    // Home stays in the editor, End leaves unless wanted.
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClick(Focus(), Qt::Key_Home);
    EXPECT_TRUE(Grid.EditorShown());
    link.WantKeyHomeEnd = true;
    QTest::keyClick(Focus(), Qt::Key_End);
    EXPECT_TRUE(Grid.EditorShown());
    link.WantKeyHomeEnd = false;
    QTest::keyClick(Focus(), Qt::Key_End);
    EXPECT_FALSE(Grid.EditorShown());
    Grid.SetEditLink(nullptr);
}

// OnGetEditorProp may free the link it is handed: the edit does not start,
// no editor shows, and the cell keeps its text.
TEST_F(ControlEditing, AnEditorPropHandlerThatFreesTheLinkEndsTheStart) {
    Kind = edCustom;
    auto* link = new TLineLink;
    Grid.SetEditLink(link);
    Grid.OnGetEditorProp = [](QObject*, int, int, TEditLink* l) { delete l; };
    Grid.SetCells(2, 2, "kept");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    EXPECT_EQ(Grid.EditLink(), nullptr);
    EXPECT_FALSE(Grid.EditorShown());
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "kept");
    Grid.OnGetEditorProp = nullptr;
}

// A link whose control is a list: a double click on an item ends the edit
// with that item (CloseEditor); its own key handler follows the link's key
// rule (HandleEditorKey). In a popup, the popup goes with the edit.
class TListLink : public TEditLink {
public:
    QListWidget* List = nullptr;
    QWidget* EditorControl() override { return List; }
    void BuildEditor(QWidget* parent) override {
        if (!List) {
            List = new QListWidget(parent);
            List->addItems({"alpha", "beta", "gamma"});
            QObject::connect(List, &QListWidget::itemDoubleClicked, List, [this] { CloseEditor(); });
        } else {
            List->setParent(parent);
        }
    }
    std::string ReadEditorValue() override {
        return List->currentItem() ? List->currentItem()->text().toStdString() : std::string();
    }
    void WriteEditorValue(const std::string& v) override {
        const auto found = List->findItems(QString::fromStdString(v), Qt::MatchExactly);
        List->setCurrentItem(found.isEmpty() ? nullptr : found.front());
    }
    ~TListLink() override { delete List; }
};

TEST_F(ControlEditing, LinkEndsItsOwnEditAndHandlesKeysByItsRule) {
    Kind = edCustom;
    for (TEditStyle style : {esInplace, esPopup}) {
        SCOPED_TRACE(int(style));
        TListLink link;
        link.EditStyle = style;
        link.PopupWidth = 120;
        link.PopupHeight = 80;
        Grid.SetEditLink(&link);
        Grid.SetCells(2, 2, "alpha");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        QCoreApplication::processEvents();
        QListWidgetItem* gamma = link.List->item(2);
        const QRect at = link.List->visualItemRect(gamma);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(link.List->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(link.List->viewport(), Qt::LeftButton, {}, at.center());
        QCoreApplication::processEvents();
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Cells(2, 2), "gamma");
        EXPECT_EQ(link.PopupWindow(), nullptr);
        link.CloseEditor();  // no edit: nothing
        EXPECT_EQ(Grid.Cells(2, 2), "gamma");

        // The key rule for the link's own handler.
        struct TKeyCase {
            int Key;
            bool Ends;
            const char* Cell;
            int Row;
        };
        const TKeyCase keys[] = {{Qt::Key_Home, false, "gamma", 2},
                                 {Qt::Key_Escape, true, "gamma", 2},
                                 {Qt::Key_Return, true, "beta", 2},
                                 {Qt::Key_Down, true, "beta", 3}};
        for (const TKeyCase& k : keys) {
            SCOPED_TRACE(k.Key);
            Grid.FocusCell(2, 2, true);
            Grid.setFocus();
            QTest::keyClick(&Grid, Qt::Key_F2);
            ASSERT_TRUE(Grid.EditorShown());
            link.List->setCurrentRow(1);  // beta
            int key = k.Key;
            link.HandleEditorKey(link.List, key, Qt::NoModifier);
            QCoreApplication::processEvents();
            EXPECT_EQ(Grid.EditorShown(), !k.Ends);
            EXPECT_EQ(key, k.Ends ? 0 : k.Key);
            EXPECT_EQ(Grid.Row(), k.Row);
            if (Grid.EditorShown()) {
                int escape = Qt::Key_Escape;
                link.HandleEditorKey(link.List, escape, Qt::NoModifier);
            }
            EXPECT_EQ(Grid.Cells(2, 2), k.Cell);
            Grid.SetCells(2, 2, "gamma");
        }
        Grid.SetEditLink(nullptr);
    }
}

// The wide combo writes its value without the cell check when a key
// leaves it; the check runs when the current cell moves (Tab, an arrow, a
// click), and a refused value gives the cell its old text back with the
// editor open on it. Enter without AdvanceOnEnter does not move: the value
// stands unchecked until the cell moves or the focus leaves the grid.
TEST_F(ControlEditing, WideComboLeavesWithoutTheCheckAndTheMoveChecks) {
    Kind = edUniComboEdit;
    const std::string navy = EncodeWideText(u"Navy");
    // Refused by the move's check.
    Check = TCheck::Refuse;
    Grid.SetCells(2, 2, "1");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    Press(Focus(), "\x04"
                   "Navy");
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(Events, (std::vector<std::string>{"done", "validate 2,2 " + navy}));
    EXPECT_EQ(Grid.Cells(2, 2), "1");
    EXPECT_EQ(Grid.Col(), 2);
    EXPECT_TRUE(Grid.EditorShown()) << "the editor is open again on the cell";
    QTest::keyClick(Focus(), Qt::Key_Escape);
    EXPECT_EQ(Grid.Cells(2, 2), "1");

    // Enter writes and stays; the next move checks once.
    Check = TCheck::Accept;
    Events.clear();
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_F2);
    Press(Focus(), "\x04"
                   "Navy");
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_FALSE(Grid.EditorShown());
    EXPECT_EQ(Grid.Cells(2, 2), navy);
    EXPECT_EQ(Events, (std::vector<std::string>{"done"}));
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.Row(), 3);
    EXPECT_EQ(Events, (std::vector<std::string>{"done", "validate 2,2 " + navy, kChanged}));
    QTest::keyClick(&Grid, Qt::Key_Up);
    EXPECT_EQ(Events.size(), 3u) << "checked once";

    // Escape on the grid after Enter puts the old text back.
    Events.clear();
    QTest::keyClick(&Grid, Qt::Key_F2);
    Press(Focus(), "\x04"
                   "Teal");
    QTest::keyClick(Focus(), Qt::Key_Return);
    QTest::keyClick(&Grid, Qt::Key_Escape);
    EXPECT_EQ(Grid.Cells(2, 2), navy);

    // The focus leaving the grid checks a value still unchecked.
    Events.clear();
    QTest::keyClick(&Grid, Qt::Key_F2);
    Press(Focus(), "\x04"
                   "Lime");
    QTest::keyClick(Focus(), Qt::Key_Return);
    QWidget outside;
    auto* elsewhere = new QLineEdit(&outside);
    outside.show();
    QApplication::setActiveWindow(&outside);
    elsewhere->setFocus();
    QTRY_VERIFY(elsewhere->hasFocus());
    const std::string lime = EncodeWideText(u"Lime");
    EXPECT_EQ(Events, (std::vector<std::string>{"done", "validate 2,2 " + lime, kChanged}));
    EXPECT_EQ(Grid.Cells(2, 2), lime);
}

// A combo the user left as it opened writes nothing, also over a text a
// program wrote into its cell meanwhile: the wide combos as the others.
TEST_F(ControlEditing, UntouchedCombosLeaveWhatAProgramWroteMeanwhile) {
    for (TEditorType kind : {edComboEdit, edComboList, edUniComboEdit, edUniComboList}) {
        for (const int leave : {int(Qt::Key_Return), int(Qt::Key_Tab)}) {
            SCOPED_TRACE(std::to_string(int(kind)) + " " + std::to_string(leave));
            Kind = kind;
            Events.clear();
            Grid.SetCells(2, 2, "Red");
            Grid.FocusCell(2, 2, true);
            Grid.setFocus();
            QTest::keyClick(&Grid, Qt::Key_F2);
            ASSERT_TRUE(Grid.EditorShown());
            Grid.SetCells(2, 2, "Blue");
            QTest::keyClick(Focus(), Qt::Key(leave));
            EXPECT_FALSE(Grid.EditorShown());
            EXPECT_EQ(Grid.Cells(2, 2), "Blue");
            EXPECT_EQ(std::count(Events.begin(), Events.end(), kChanged), 0);
        }
    }
}

// The cell checker runs in the check of every edit: it corrects the value
// before OnCellValidate and marks it after.
TEST_F(ControlEditing, CellCheckerCorrectsAndMarksTheEditedValue) {
    struct TTrimCheck : TExtStringGridCheck {
        std::vector<std::string> Calls;
        std::string Correct(int col, int row, const std::string& text) override {
            Calls.push_back("correct " + std::to_string(col) + "," + std::to_string(row) + " " + text);
            std::string t = text;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            return t;
        }
        std::string MarkError(int, int, const std::string& text) override {
            Calls.push_back("mark " + text);
            return text.find('!') != std::string::npos ? "<font color=\"clRed\">" + text + "</font>" : text;
        }
    } checker;
    checker.AutoCorrect = true;
    checker.AutoMarkError = true;
    Grid.CellChecker = &checker;
    for (TEditorType kind : {edNormal, edEditBtn}) {
        SCOPED_TRACE(int(kind));
        Kind = kind;
        checker.Calls.clear();
        Events.clear();
        Grid.SetCells(2, 2, "a");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        Press(Focus(), "\x04"
                       "ok!  ");
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_EQ(checker.Calls, (std::vector<std::string>{"correct 2,2 ok!  ", "mark ok!"}));
        EXPECT_EQ(Events.front(), "validate 2,2 ok!") << "the validator sees the corrected value";
        EXPECT_EQ(Grid.Cells(2, 2), "<font color=\"clRed\">ok!</font>");
    }
    Grid.CellChecker = nullptr;
}

// The wide list combo opens on the cell's item (a wide text decoded), on
// the default item when the text is none of them; a pick is written, also
// of the item it opened on.
TEST_F(ControlEditing, WideListComboOpensOnTheCellsItemAndWritesThePick) {
    Kind = edUniComboList;
    const struct {
        const char* Name;
        std::string Cell;
        const char* Shown;
    } opens[] = {
        {"wide text of an item", EncodeWideText(u"Gr\u00FCn"), "Gr\xC3\xBCn"},
        {"plain text of an item", "Blue", "Blue"},
        {"none of them", "Grey", "Red"},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.Name);
        Grid.SetCells(2, 2, o.Cell);
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        auto* combo = dynamic_cast<TGridUniCombo*>(EditPartOf(Grid)->EditorWidget());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText().toStdString(), o.Shown);
        QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_EQ(Grid.Cells(2, 2), o.Cell);
    }
    // The first item, picked on a cell whose text is none of the items.
    Events.clear();
    QTest::keyClick(&Grid, Qt::Key_F2);
    auto* combo = dynamic_cast<TGridUniCombo*>(EditPartOf(Grid)->EditorWidget());
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), EncodeWideText(u"Red"));
    EXPECT_EQ(Events, (std::vector<std::string>{"done"}));
    // Opened and left alone: nothing is written.
    Grid.SetCells(2, 2, "Grey");
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "Grey");
    // The edit style is the same combo with the same items.
    Kind = edUniComboEdit;
    Grid.SetCells(2, 2, EncodeWideText(u"Gr\u00FCn"));
    QTest::keyClick(&Grid, Qt::Key_F2);
    EXPECT_EQ(EditPartOf(Grid)->EditorWidget(), combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText().toStdString(), "Gr\xC3\xBCn");
    QTest::keyClick(Focus(), Qt::Key_Escape);
}

// Enter in either combo fires its OnReturnKey with the combo, after the
// edit it ended.
TEST_F(ControlEditing, CombosFireOnReturnKey) {
    for (TEditorType kind : {edComboList, edComboEdit, edUniComboList, edUniComboEdit}) {
        SCOPED_TRACE(int(kind));
        Kind = kind;
        QWidget* control = EditPartOf(Grid)->EditorControl(kind);
        std::vector<QObject*> senders;
        if (auto* combo = dynamic_cast<TGridCombo*>(control))
            combo->OnReturnKey = [&](QObject* sender) { senders.push_back(sender); };
        else if (auto* wide = dynamic_cast<TGridUniCombo*>(control))
            wide->OnReturnKey = [&](QObject* sender) { senders.push_back(sender); };
        else
            FAIL() << "no combo";
        Grid.SetCells(2, 2, "Red");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        // In a list, Down picks the next item (in an edit combo it leaves).
        if (kind == edComboList || kind == edUniComboList) QTest::keyClick(Focus(), Qt::Key_Down);
        EXPECT_TRUE(senders.empty());
        QTest::keyClick(Focus(), Qt::Key_Return);
        EXPECT_EQ(senders, (std::vector<QObject*>{control}));
        EXPECT_FALSE(Grid.EditorShown());
    }
}

// The date pickers show and write the short date format (month first
// here), the time picker the long time format.
TEST_F(ControlEditing, DatePickersFollowTheDateAndTimeFormats) {
    cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    const cb::rtl::TFormatSettings saved = fs;
    auto restore = cb::rtl::OnScopeExit([&] { fs = saved; });
    fs.ShortDateFormat = "mm/dd/yyyy";
    fs.LongTimeFormat = "hh:nn:ss";
    Kind = edDateEditUpDown;
    Grid.SetCells(2, 2, "01/30/2024");
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    auto* picker = dynamic_cast<TGridDatePicker*>(EditPartOf(Grid)->EditorWidget());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Picker().date(), QDate(2024, 1, 30)) << "January 30";
    EXPECT_EQ(picker->Picker().text(), "01/30/2024");
    // The last field is the year: a step there is a year.
    picker->Picker().setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(Focus(), Qt::Key_Up);
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "01/30/2025");

    Kind = edTimeEdit;
    Grid.SetCells(2, 2, "10:30:05");
    QTest::keyClick(&Grid, Qt::Key_F2);
    picker = dynamic_cast<TGridDatePicker*>(EditPartOf(Grid)->EditorWidget());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Picker().time(), QTime(10, 30, 5));
    EXPECT_EQ(picker->Picker().text(), "10:30:05");
    picker->Picker().setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(Focus(), Qt::Key_Up);
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_EQ(Grid.Cells(2, 2), "11:30:05");
}

// A popup link editor that keeps its control: closed as an outside click
// closes a popup, it commits as the focus leaving an editor does (the
// grid's hidden in-place edit taking the link's value first), the grid is
// usable at once, and the next popup edit shows the same control again.
TEST_F(ControlEditing, PopupLinkCommitsWhenClosedAndShowsItsControlAgain) {
    // The grid's in-place edit exists (an edit of a text cell made it).
    Grid.FocusCell(2, 2, true);
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_F2);
    QTest::keyClick(Focus(), Qt::Key_Escape);
    TExtInplaceEdit* const inplace = EditPartOf(Grid)->InplaceEdit();
    ASSERT_NE(inplace, nullptr);
    Kind = edCustom;
    TLineLink link;
    link.EditStyle = esPopup;
    link.PopupWidth = 150;
    link.PopupHeight = 30;
    Grid.SetEditLink(&link);
    auto unlink = cb::rtl::OnScopeExit([&] { Grid.SetEditLink(nullptr); });
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Events.clear();
        Grid.SetCells(2, 2, "before");
        Grid.FocusCell(2, 2, true);
        Grid.setFocus();
        QTest::keyClick(&Grid, Qt::Key_F2);
        ASSERT_TRUE(Grid.EditorShown());
        QWidget* popup = link.PopupWindow();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->isAncestorOf(link.Edit));
        QLineEdit* const edit = link.Edit;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "after" + QString::number(round));
        popup->close();
        QTRY_VERIFY(!Grid.EditorShown());
        EXPECT_EQ(link.PopupWindow(), nullptr);
        EXPECT_EQ(link.Edit, edit) << "the link's control lives on";
        EXPECT_FALSE(edit->isVisible());
        const std::string value = "after" + std::to_string(round);
        EXPECT_EQ(Grid.Cells(2, 2), value);
        EXPECT_EQ(inplace->Text().toStdString(), value);
        EXPECT_EQ(Events, (std::vector<std::string>{"validate 2,2 " + value, kChanged, "done"}));
        // The grid answers its keys again at once.
        QTest::keyClick(&Grid, Qt::Key_F2);
        EXPECT_TRUE(Grid.EditorShown());
        QTest::keyClick(Focus(), Qt::Key_Escape);
        EXPECT_FALSE(Grid.EditorShown());
        EXPECT_EQ(Grid.Cells(2, 2), value);
    }
}

TEST_F(ControlEditing, CustomCellWithoutALinkShowsNothing) {
    Kind = edCustom;
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_F2);
    EXPECT_FALSE(Grid.EditorShown());
}

}  // namespace
