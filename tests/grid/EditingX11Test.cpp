// Editing under an X server with a window manager, with real key and mouse
// events (xdotool): a value typed into a cell editor is committed once when
// the user clicks another widget; a popup editor, the clipboard another
// program holds and the caret under a click. Screenshots of the steps are
// kept beside the tests ("edit-x11-*.png").
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/edit/InplaceEdit.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/EditingTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::grid;
using cb::grid::test::RunTool;

namespace {

std::string Shot(const char* name) {
    const std::string file = std::string(CB_BIN_DIR) + "/../tests/edit-x11-" + name + ".png";
    RunTool("import", {"-window", "root", QString::fromStdString(file)});
    return file;
}

// Shows the window and waits until it has the X server's focus (the keys
// go there), asking again while the window manager is still starting.
bool ShowActive(QWidget& window) {
    window.move(40, 40);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    return QTest::qWaitFor(
        [&] {
            if (window.isActiveWindow()) return true;
            window.activateWindow();
            QTest::qWait(200);
            return window.isActiveWindow();
        },
        15000);
}

// Runs under a real X server only (the parent test below starts one).
TEST(EditingX11, DISABLED_Child) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QWidget window;
    window.setWindowTitle("Cell editing");
    auto* layout = new QHBoxLayout(&window);
    auto* grid = new TExtStringGrid(&window);
    auto* other = new QLineEdit(&window);
    other->setPlaceholderText("another widget");
    layout->addWidget(grid, 3);
    layout->addWidget(other, 1);
    grid->SetColCount(4);
    grid->SetRowCount(6);
    grid->SetOptions(grid->Options() | goEditing);
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 4; ++c) grid->SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
    std::vector<std::string> events;
    grid->OnCellValidate = [&](QObject*, int col, int row, std::string& value, bool&) {
        events.push_back("validate " + std::to_string(col) + "," + std::to_string(row) + " " + value);
    };
    grid->OnEditingDone = [&](QObject*) { events.push_back("done"); };
    window.resize(520, 220);
    ASSERT_TRUE(ShowActive(window));
    grid->setFocus();
    grid->FocusCell(2, 2, true);
    QTest::qWait(100);

    // Real keys: the first starts the editor, the rest go into it.
    ASSERT_TRUE(RunTool("xdotool", {"type", "--delay", "30", "typed"}));
    // Waits for the events to arrive, however busy the machine.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const TExtInplaceEdit* edit = EditPartOf(*grid)->InplaceEdit();
            return grid->EditorShown() && edit && edit->Text() == "typed";
        },
        5000));
    Shot("1-editing");

    // A real click on the other widget.
    const QPoint at = other->mapToGlobal(other->rect().center());
    ASSERT_TRUE(RunTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
    (void)QTest::qWaitFor([&] { return other->hasFocus() && !grid->EditorShown(); }, 5000);
    QTest::qWait(100);
    Shot("2-committed");
    EXPECT_TRUE(other->hasFocus());
    EXPECT_FALSE(grid->EditorShown());
    EXPECT_EQ(grid->Cells(2, 2), "typed");
    EXPECT_EQ(events, (std::vector<std::string>{"validate 2,2 typed", "done"}));
}

// A line edit as a custom editor that keeps its control from edit to edit.
using TPopupLink = cb::grid::test::TLineEditLink;

// Keys as xdotool names them, separated by blanks.
bool Key(const char* keys) {
    return RunTool("xdotool", QStringList{"key", "--delay", "40"} + QString(keys).split(' '));
}

bool ClickAt(const QPoint& global) {
    return RunTool("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// The popup link editor, the clipboard and the caret with real input: a
// popup editor closed by a click elsewhere commits and the grid answers F2
// at once, twice over (the link reuses its control); with EditorEnabled off
// the edit with a button takes nothing from a clipboard another program
// holds, by key or by paste(); a click that opens an edit puts the caret
// under the mouse. Screenshots: "edit-x11-popup-*", "edit-x11-paste-*",
// "edit-x11-caret".
TEST(EditingX11, DISABLED_PopupClipboardCaretChild) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QWidget window;
    window.setWindowTitle("Cell editors");
    auto* layout = new QHBoxLayout(&window);
    auto* grid = new TExtStringGrid(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(grid, 3);
    layout->addWidget(other, 1);
    grid->SetColCount(4);
    grid->SetRowCount(6);
    grid->SetOptions(grid->Options() | goEditing);
    for (int c = 0; c < 4; ++c) grid->SetColWidths(c, 110);
    grid->SetCells(1, 1, "linked");
    grid->SetCells(2, 1, "12");
    grid->SetCells(3, 1, "abcdefghijkl");
    TPopupLink link;
    link.EditStyle = esPopup;
    link.PopupWidth = 160;
    link.PopupHeight = 28;
    grid->SetEditLink(&link);
    grid->OnGetEditorType = [](QObject*, int col, int, TEditorType& kind) {
        kind = col == 1 ? edCustom : col == 2 ? edEditBtn : edNormal;
    };
    std::vector<std::string> events;
    grid->OnCellValidate = [&](QObject*, int col, int row, std::string& value, bool&) {
        events.push_back("validate " + std::to_string(col) + "," + std::to_string(row) + " " + value);
    };
    window.resize(620, 220);
    ASSERT_TRUE(ShowActive(window));
    const auto cellCentre = [&](int col, int row) {
        const TRect r = grid->CellRect(col, row);
        return grid->mapToGlobal(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };

    // The popup editor, twice.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        events.clear();
        grid->setFocus();
        grid->FocusCell(1, 1, true);
        QTest::qWait(100);
        ASSERT_TRUE(Key("F2"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.PopupWindow() && link.Edit && link.Edit->hasFocus(); }, 5000));
        ASSERT_TRUE(Key("ctrl+a"));
        const std::string typed = "popup" + std::to_string(round);
        ASSERT_TRUE(RunTool("xdotool", {"type", "--delay", "30", QString::fromStdString(typed)}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.Edit->text().toStdString() == typed; }, 5000));
        Shot(("popup-" + std::to_string(round) + "-open").c_str());
        // A click on another cell of the grid: outside the popup.
        ASSERT_TRUE(ClickAt(cellCentre(3, 4)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->EditorShown() && !link.PopupWindow(); }, 5000));
        QTest::qWait(100);
        Shot(("popup-" + std::to_string(round) + "-committed").c_str());
        EXPECT_EQ(grid->Cells(1, 1), typed);
        EXPECT_EQ(events, (std::vector<std::string>{"validate 1,1 " + typed}));
        // The grid answers at once.
        grid->FocusCell(3, 2, true);
        ASSERT_TRUE(Key("F2"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->EditorShown(); }, 5000));
        ASSERT_TRUE(Key("Escape"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->EditorShown(); }, 5000));
    }

    // The clipboard as another program holds it.
    QProcess holder;
    holder.start("xclip", {"-quiet", "-selection", "clipboard"});
    ASSERT_TRUE(holder.waitForStarted(5000));
    auto release = cb::rtl::OnScopeExit([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });
    holder.write("987");
    holder.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::clipboard()->text() == "987"; }, 5000));
    auto* button = dynamic_cast<TGridEditBtn*>(EditPartOf(*grid)->EditorControl(edEditBtn));
    ASSERT_NE(button, nullptr);
    button->SetEditorEnabled(false);
    grid->setFocus();
    grid->FocusCell(2, 1, true);
    ASSERT_TRUE(Key("F2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, 5000));
    ASSERT_TRUE(Key("End ctrl+v shift+Insert"));
    QTest::qWait(200);
    button->paste();
    EXPECT_EQ(button->text(), "12");
    Shot("paste-refused");
    button->SetEditorEnabled(true);
    ASSERT_TRUE(Key("End ctrl+v"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->text() == "12987"; }, 5000)) << button->text().toStdString();
    Shot("paste-taken");
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(grid->Cells(2, 1), "12");

    // The caret under a real click.
    grid->MouseActions.CaretPositioning = true;
    grid->MouseActions.DirectEdit = true;
    const TRect r = grid->CellRect(3, 1);
    ASSERT_TRUE(ClickAt(grid->mapToGlobal(QPoint(r.Left + 40, (r.Top + r.Bottom) / 2))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->EditorShown(); }, 5000));
    QTest::qWait(100);
    const QTextCursor caret = EditPartOf(*grid)->InplaceEdit()->textCursor();
    Shot("caret");
    EXPECT_FALSE(caret.hasSelection());
    EXPECT_GT(caret.position(), 2);
    EXPECT_LT(caret.position(), 12);
    ASSERT_TRUE(Key("Escape"));
    grid->SetEditLink(nullptr);
}

// Runs under a real X server only: with the us intl layout a dead key and
// a letter go through the toolkit's compose input method, which commits
// the composed character; Alt with a key types its letter. Each goes
// through the in-place edit's rules for its kind and its length limit.
TEST(InputMethodX11, DISABLED_Child) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(RunTool("setxkbmap", {"-layout", "us", "-variant", "intl"}));
    QWidget window;
    window.setWindowTitle("Input methods");
    auto* layout = new QHBoxLayout(&window);
    auto* grid = new TExtStringGrid(&window);
    layout->addWidget(grid);
    grid->SetColCount(3);
    grid->SetRowCount(8);
    grid->SetColWidths(1, 160);
    grid->SetOptions(grid->Options() | goEditing);
    TEditorType kind = edNormal;
    grid->OnGetEditorType = [&](QObject*, int, int, TEditorType& k) { k = kind; };
    window.resize(420, 260);
    ASSERT_TRUE(ShowActive(window));
    const struct {
        const char* Name;
        TEditorType Kind;
        int Limit;
        const char* Keys;
        const char* Stored;
    } cases[] = {
        {"normal (the compose path itself)", edNormal, 0, "dead_acute e", "\xC3\xA9"},
        {"upper case", edUpperCase, 0, "dead_acute e a",
         "\xC3\x89"
         "A"},
        {"numeric", edNumeric, 0, "dead_acute e 7", "7"},
        {"numeric limited to 4", edNumeric, 4, "1 2 3 4 dead_acute e dead_acute a dead_acute o", "1234"},
        {"numeric with Alt", edNumeric, 0, "alt+q 5", "5"},
    };
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        kind = c.Kind;
        grid->SetMaxEditLength(c.Limit);
        grid->setFocus();
        grid->FocusCell(1, row, true);
        QTest::qWait(100);
        ASSERT_TRUE(Key("F2"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->EditorShown(); }, 5000));
        ASSERT_TRUE(Key(c.Keys));
        QTest::qWait(200);
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->EditorShown(); }, 5000));
        EXPECT_EQ(grid->Cells(1, row), c.Stored);
        ++row;
    }
    Shot("input-methods");
}

TEST(InputMethodX11, TextAnInputMethodCommitsPassesTheEditsRules) {
    std::string out;
    EXPECT_EQ(cbtest::runUnderX11("InputMethodX11.DISABLED_*", &out), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(EditingX11, ClickingAnotherWidgetCommitsOnce) {
    std::string out;
    EXPECT_EQ(cbtest::runUnderX11("EditingX11.DISABLED_*", &out), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 2 tests"), std::string::npos) << out;
}

}  // namespace
