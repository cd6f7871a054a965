// The grid's parts: key, mouse and drop events reach them before the grid,
// in order (editing first), a handled event goes no further, and an error a
// part throws is reported instead of escaping the event.
#include "grid/GridPart.h"
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// A part that logs what it is offered and handles what it is told to.
class TLogPart : public TGridPart {
public:
    // The log is held by reference, so it must outlive the part; every offer adds one line made of
    // the part's name and the kind of event, which the tests compare in order.
    TLogPart(std::string name, std::vector<std::string>& log) : FName(std::move(name)), FLog(log) {}
    // Compared with the event's key code; the default 0 matches none of the keys these tests send,
    // so by default every key passes on.
    int HandleKey = 0;  // this key is handled
    bool HandlePress = false;
    bool HandleDrop = false;
    bool Throw = false;
    // Each handler returns true to mean handled, which stops the event before later parts and the
    // grid.
    bool KeyPress(QKeyEvent& e) override { return Note("key", e.key() == HandleKey); }
    bool MousePress(QMouseEvent&) override { return Note("press", HandlePress); }
    bool MouseDoubleClick(QMouseEvent&) override { return Note("dblclick", false); }
    // A part that takes the drag also accepts the proposed action; returning true alone would not
    // let the drop happen.
    bool DragMove(QDragMoveEvent& e) override {
        if (HandleDrop) e.acceptProposedAction();
        return Note("drag", HandleDrop);
    }
    bool Drop(QDropEvent& e) override {
        if (HandleDrop) e.acceptProposedAction();
        return Note("drop", HandleDrop);
    }
    // Focus loss has no result to return, so no part can stop it from reaching the next one.
    void FocusOut(QFocusEvent&) override { FLog.push_back(FName + " focusout"); }

private:
    // The event is logged before the throw, so a failing part still shows in the log as the last
    // one that was offered the event.
    bool Note(const char* what, bool handled) {
        FLog.push_back(FName + " " + what);
        if (Throw) throw EExtGridError("part failed on " + std::string(what));
        return handled;
    }
    std::string FName;
    std::vector<std::string>& FLog;
};

class GridParts : public ::testing::Test {
protected:
    // 4 columns of 60 and 10 rows of 20 make 240 x 200 pixels, which fits the 300 x 250 widget, so
    // every cell that At aims at is on screen.
    void SetUp() override {
        Grid.SetColCount(4);
        Grid.SetRowCount(10);
        for (int c = 0; c < 4; ++c) Grid.SetColWidths(c, 60);
        for (int r = 0; r < 10; ++r) Grid.SetRowHeights(r, 20);
        Grid.resize(300, 250);
        // The raw pointers are taken before ownership moves into the grid; they stay valid only as
        // long as the grid keeps these parts.
        auto edit = std::make_unique<TLogPart>("edit", Log);
        auto data = std::make_unique<TLogPart>("data", Log);
        Edit = edit.get();
        Data = data.get();
        Grid.SetPart(TGridPartKind::Edit, std::move(edit));
        Grid.SetPart(TGridPartKind::Data, std::move(data));
        // The grid reports an error thrown by a part through this handler, for keys as well as
        // drops; the messages are collected for the error test.
        Grid.OnDropError = [this](QObject*, const std::string& message) { Errors.push_back(message); };
        Grid.show();
        // Key and mouse events sent by QTest need a widget that is shown and exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    }

    QPoint At(int col, int row) const {
        const TRect r = Grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TExtStringGrid Grid;
    TLogPart* Edit = nullptr;
    TLogPart* Data = nullptr;
    std::vector<std::string> Log;
    std::vector<std::string> Errors;
};

TEST_F(GridParts, KeysGoToEditingThenDataThenTheGrid) {
    Grid.FocusCell(1, 1, true);
    // Unhandled: both parts hear it and the grid moves down.
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Log, (std::vector<std::string>{"edit key", "data key"}));
    EXPECT_EQ(Grid.Row(), 2);

    // Handled by the data part: the grid does not move.
    Log.clear();
    // Editing is still offered the key first; the data part handles it, so the grid leaves the
    // current cell on row 2.
    Data->HandleKey = Qt::Key_Down;
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Log, (std::vector<std::string>{"edit key", "data key"}));
    EXPECT_EQ(Grid.Row(), 2);

    // Handled by editing: the data part never sees it.
    Log.clear();
    // Once editing handles the key, the data part is never offered it.
    Edit->HandleKey = Qt::Key_Down;
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Log, (std::vector<std::string>{"edit key"}));
    EXPECT_EQ(Grid.Row(), 2);
}

TEST_F(GridParts, AHandledPressDoesNotSelect) {
    Grid.FocusCell(1, 1, true);
    Edit->HandlePress = true;
    // The press is handled by editing, so the click on (2, 4) does not move the current cell from
    // (1, 1).
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 4));
    EXPECT_EQ(Log.front(), "edit press");
    EXPECT_EQ(Grid.Col(), 1);
    EXPECT_EQ(Grid.Row(), 1);

    Edit->HandlePress = false;
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 4));
    EXPECT_EQ(Grid.Col(), 2);
    EXPECT_EQ(Grid.Row(), 4);
}

TEST_F(GridParts, DropsGoToThePartsFirst) {
    QMimeData data;
    data.setText("a\tb");
    const QPoint at = At(1, 2);
    Data->HandleDrop = true;
    // The enter event reaches the parts through DragMove, which produces the first two log
    // entries; both parts are offered it even though the data part accepts.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid, &enter);
    // The drop is accepted only because the data part accepted it.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Log, (std::vector<std::string>{"edit drag", "data drag", "edit drop", "data drop"}));
    // The part took the drop: the grid wrote nothing.
    EXPECT_EQ(Grid.Cells(1, 2), "");
}

TEST_F(GridParts, APartsErrorIsReportedAndEndsTheEvent) {
    Grid.FocusCell(1, 1, true);
    // Editing throws on the key, so the data part is never offered it.
    Edit->Throw = true;
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Errors, (std::vector<std::string>{"part failed on key"}));
    EXPECT_EQ(Log, (std::vector<std::string>{"edit key"}));
    // The error ends the event, so the grid does not move the cursor either.
    EXPECT_EQ(Grid.Row(), 1);
}

TEST_F(GridParts, EveryPartHearsTheFocusLeave) {
    // The event is sent directly, so no cell needs focus first; both parts log it, editing first.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&Grid, &out);
    EXPECT_EQ(Log, (std::vector<std::string>{"edit focusout", "data focusout"}));
}

TEST(GridPartsOwnership, PartsCanBeReplacedAndRemoved) {
    TExtStringGrid grid;
    std::vector<std::string> log;
    grid.SetPart(TGridPartKind::Data, std::make_unique<TLogPart>("data", log));
    EXPECT_NE(grid.Part(TGridPartKind::Data), nullptr);
    // Passing a null part removes whatever is installed for that kind.
    grid.SetPart(TGridPartKind::Data, nullptr);
    EXPECT_EQ(grid.Part(TGridPartKind::Data), nullptr);
}

// A cell-changing handler that puts another edit part in place of the
// grid's own as the user moves the cursor: the move asks the part now in
// place (the one it began with is freed), and the cursor moves.
TEST(GridPartsOwnership, EditPartReplacedByTheCellChangingHandler) {
    // Each replacement builds the part the handler puts in place: no part at all, or a fresh edit
    // part for the same grid.
    const struct {
        const char* name;
        std::function<std::unique_ptr<TGridPart>(TExtStringGrid&)> replacement;
    } replacements[] = {
        {"none", [](TExtStringGrid&) { return std::unique_ptr<TGridPart>(); }},
        {"a new edit part", [](TExtStringGrid& grid) { return MakeGridEditPart(grid); }},
    };
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&)> move;  // to cell (2, 2) from (2, 1)
    } gestures[] = {
        {"a click",
         [](TExtStringGrid& grid) {
             const TRect r = grid.CellRect(2, 2);
             QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
         }},
        {"the down arrow", [](TExtStringGrid& grid) { QTest::keyClick(&grid, Qt::Key_Down); }},
    };
    // All four pairs of replacement and gesture are tried, each on a grid of its own.
    for (const auto& r : replacements)
        for (const auto& g : gestures) {
            SCOPED_TRACE(std::string(r.name) + " in place, by " + g.name);
            TExtStringGrid grid;
            grid.SetColCount(4);
            grid.SetRowCount(6);
            grid.resize(300, 200);
            grid.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
            grid.FocusCell(2, 1, true);
            // The grid already has its own edit part before any handler runs; it is freed when the
            // handler installs the replacement.
            TGridPart* own = grid.Part(TGridPartKind::Edit);
            ASSERT_NE(own, nullptr);
            TGridPart* put = nullptr;
            int calls = 0;
            // Only the first call swaps the part, so calls == 1 afterwards shows the move asked
            // the handler exactly once.
            grid.OnCellChanging = [&](QObject*, int, int, int, int, bool&) {
                if (calls++) return;
                auto part = r.replacement(grid);
                put = part.get();
                grid.SetPart(TGridPartKind::Edit, std::move(part));
            };
            g.move(grid);
            EXPECT_EQ(calls, 1);
            // In the "none" case put stays null, so the grid must be left with no edit part.
            EXPECT_EQ(grid.Part(TGridPartKind::Edit), put);
            EXPECT_EQ(grid.Col(), 2);
            EXPECT_EQ(grid.Row(), 2);
        }
}

}  // namespace
