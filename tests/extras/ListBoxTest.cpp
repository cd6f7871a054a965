/*
 * Checks the custom and check list boxes' layout and mouse handling: columns filled top to bottom
 * then across, heights from OnMeasureItem, integral height, automatic drags, press-and-move
 * selection and the horizontal extent. DragProbe overrides ExecuteDrag to record the selection and
 * text at each drag start and return a chosen action, so no real drag loop runs. send and centre
 * deliver synthetic mouse events to an item's middle, on the viewport. The drag cases run as
 * parameters through DragCase.
 */
#include "extras/KitCheckListBox.h"
#include "extras/KitListBox.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/common/CaseNames.h"

using namespace cb::extras;

namespace {

// Records the drag a list box starts instead of running one.
class DragProbe : public TKitCustomListBox {
public:
    // The action ExecuteDrag hands back; with IgnoreAction OnEndDrag reports false, with
    // MoveAction true.
    Qt::DropAction answer = Qt::IgnoreAction;
    std::vector<std::vector<int>> drags;  // the selection at each drag start
    std::string lastText;

    // Collects the selected indexes in ascending order by asking Selected for each item.
    std::vector<int> selection() const {
        std::vector<int> s;
        for (int i = 0; i < Items().Count(); ++i)
            if (Selected(i)) s.push_back(i);
        return s;
    }

protected:
    // Takes the mime data, deletes it and returns answer at once in place of a real drag.
    Qt::DropAction ExecuteDrag(QMimeData* data) override {
        drags.push_back(selection());
        lastText = data->text().toStdString();
        delete data;
        return answer;
    }
};

void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
    // A move names no triggering button; press and release name the left one, while the held
    // buttons come from the caller.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Integer middle of the item's rect.
QPoint centre(const TKitCustomListBox& box, int index) {
    const auto r = box.ItemRect(index);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

TEST(ListBox, ColumnsRunTopToBottomThenAcross) {
    TKitCustomListBox box;
    box.SetStyle(lbOwnerDrawFixed);
    box.SetItemHeight(20);
    box.resize(200, 100);
    for (int i = 0; i < 30; ++i) box.Items().Add("Item " + std::to_string(i));
    box.SetColumns(2);
    box.show();
    // Rows per column follow from the viewport height at 20 pixels an item; 30 items need more
    // than two columns' worth of rows, so the view scrolls across.
    const int rows = box.viewport()->height() / 20;
    // The same column formula is checked after the resize to 300: (300 + 2 - 3) / 2 = 149.
    const int width = (200 + 2 - 3) / 2;  // 99
    ASSERT_GT(rows, 1);
    struct {
        int index, left, top;
    } cases[] = {{0, 0, 0}, {rows - 1, 0, (rows - 1) * 20}, {rows, width, 0}, {rows + 1, width, 20}};
    for (const auto& c : cases) {
        const auto r = box.ItemRect(c.index);
        EXPECT_EQ(r.Left, c.left) << c.index;
        EXPECT_EQ(r.Top, c.top) << c.index;
        EXPECT_EQ(r.Width(), width) << c.index;
        // A point 5 pixels inside each expected rect finds the same index back.
        EXPECT_EQ(box.ItemAtPos({c.left + 5, c.top + 5}, true), c.index);
    }
    EXPECT_EQ(box.HorizontalExtent(), 0);  // not managed with columns
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
    EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);

    // Right moves a column on; going past the view scrolls whole columns.
    box.setFocus();
    // Right adds rows each time: 1, then 1 + rows, then 1 + 2 × rows; the third column was out of
    // view, so TopIndex moves a whole column to rows and the item shows at the second column's
    // left.
    box.SetItemIndex(1);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.ItemIndex(), 1 + rows);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.ItemIndex(), 1 + 2 * rows);
    EXPECT_EQ(box.TopIndex(), rows);
    EXPECT_EQ(box.ItemRect(1 + 2 * rows).Left, width);
    QTest::keyClick(&box, Qt::Key_Left);
    EXPECT_EQ(box.ItemIndex(), 1 + rows);
    // Going back to index 0 scrolls the first column into view.
    box.SetItemIndex(0);
    EXPECT_EQ(box.TopIndex(), 0);

    // Columns follow the control's width.
    box.resize(300, 100);
    EXPECT_EQ(box.ItemRect(rows).Left, (300 + 2 - 3) / 2);
}

TEST(ListBox, VariableHeightsFromOnMeasureItem) {
    TKitCustomListBox box;
    box.SetStyle(lbOwnerDrawVariable);
    // Heights grow by 5 from 10: item i takes 10 + 5 × i pixels.
    box.OnMeasureItem = [](TKitCustomListBox&, int index, int& height) { height = 10 + 5 * index; };
    box.resize(150, 100);
    std::vector<std::pair<int, int>> drawn;  // index, height
    box.OnDrawItem = [&](TKitCustomListBox&, int index, const cb::gfx::TRect& r, TOwnerDrawState) {
        drawn.emplace_back(index, r.Height());
    };
    for (int i = 0; i < 8; ++i) box.Items().Add("Item");
    box.show();
    // Heights 10, 15, 20, 25, 30, ...: tops 0, 10, 25, 45, 70, 100.
    const int tops[] = {0, 10, 25, 45, 70, 100};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(box.ItemRect(i).Top, tops[i]) << i;
        EXPECT_EQ(box.ItemRect(i).Height(), 10 + 5 * i) << i;
    }
    // Item 1 runs from 10 up to 25, so y 24 is still in it and y 25 is already item 2.
    EXPECT_EQ(box.ItemAtPos({5, 24}, true), 1);
    EXPECT_EQ(box.ItemAtPos({5, 25}, true), 2);
    // The rect for one past the last item starts at the last item's bottom.
    EXPECT_EQ(box.ItemRect(8).Top, box.ItemRect(7).Bottom);  // below the last
    // Painting happens through the event loop, so the test waits up to 5 seconds for a first draw.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn.empty(); }, 5000));
    EXPECT_EQ(drawn[3], std::make_pair(3, 25));

    // Selecting the last item scrolls until it shows whole: 40 + 45 <= 100.
    box.SetItemIndex(7);
    // With item 6 at the top, its 40 pixels and item 7's 45 end at 85; from item 5 it would be 35
    // + 40 + 45 = 120, past the 100 of the view.
    EXPECT_EQ(box.TopIndex(), 6);
    EXPECT_EQ(box.ItemRect(7).Bottom, 85);
    EXPECT_LE(box.ItemRect(7).Bottom, box.viewport()->height());
    // Fixed style: every item takes the stored height again.
    box.SetStyle(lbOwnerDrawFixed);
    box.SetItemHeight(12);
    // With 12 pixels for every item, the one below the top starts at 12.
    EXPECT_EQ(box.ItemRect(box.TopIndex() + 1).Top, 12);
}

// 107 is no multiple of 16; with IntegralHeight the box shrinks by less than one item until its
// viewport holds whole items, and without it keeps 107.
TEST(ListBox, IntegralHeightShowsWholeItemsOnly) {
    for (bool integral : {false, true}) {
        TKitCustomListBox box;
        box.SetStyle(lbOwnerDrawFixed);
        box.SetItemHeight(16);
        box.SetIntegralHeight(integral);
        box.resize(120, 107);
        box.show();
        const int frame = box.height() - box.viewport()->height();
        if (integral) {
            EXPECT_EQ(box.viewport()->height() % 16, 0);
            EXPECT_LE(box.height(), 107);
            EXPECT_GT(box.height(), 107 - 16);
        } else {
            EXPECT_EQ(box.height(), 107);
        }
        EXPECT_EQ(frame, box.height() - box.viewport()->height());
    }
}

// press is the item index pressed, moves says whether the pointer travels beyond the drag
// distance, drags holds the selection expected at each drag start and after the final selection.
struct DragCase {
    const char* name;
    bool multi;
    std::vector<int> before;  // selected before the press
    int press;
    Qt::KeyboardModifiers mods;
    bool moves;
    std::vector<std::vector<int>> drags;  // selections dragged
    std::vector<int> after;
};

// Names a case by its name alone in gtest output.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class ListBoxDrag : public ::testing::TestWithParam<DragCase> {};

// Press on an item's centre, optionally move past the start distance, then release; every drag
// started must end in exactly one OnEndDrag call.
TEST_P(ListBoxDrag, AutomaticDragKeepsOrMakesTheSelection) {
    const DragCase& c = GetParam();
    DragProbe box;
    box.resize(150, 120);
    box.SetMultiSelect(c.multi);
    box.SetDragMode(dmAutomatic);
    for (const char* s : {"a", "b", "c", "d"}) box.Items().Add(s);
    for (int i : c.before) box.SetSelected(i, true);
    std::vector<bool> ends;
    box.OnEndDrag = [&](TKitCustomListBox&, bool accepted) { ends.push_back(accepted); };
    box.show();
    QWidget* v = box.viewport();
    const QPoint p = centre(box, c.press);
    send(v, QEvent::MouseButtonPress, p, Qt::LeftButton, c.mods);
    if (c.moves)
        send(v, QEvent::MouseMove, p + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton, c.mods);
    send(v, QEvent::MouseButtonRelease, p, Qt::NoButton, c.mods);
    EXPECT_EQ(box.drags, c.drags) << c.name;
    EXPECT_EQ(box.selection(), c.after) << c.name;
    EXPECT_EQ(ends.size(), c.drags.size()) << c.name;
}

// Without a move, a plain click on a selected item keeps only that item on release, and a Ctrl
// click on item 2 of {0, 2} unselects it, leaving {0}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListBoxDrag,
    ::testing::Values(
        DragCase{"single", false, {}, 1, {}, true, {{1}}, {1}},
        DragCase{"selected items stay", true, {0, 2}, 2, {}, true, {{0, 2}}, {0, 2}},
        DragCase{"ctrl on a selected item drags", true, {0, 2}, 0, Qt::ControlModifier, true, {{0, 2}}, {0, 2}},
        DragCase{"unselected item selected first", true, {0, 2}, 1, {}, true, {{1}}, {1}},
        DragCase{"ctrl extends, no drag", true, {0}, 1, Qt::ControlModifier, true, {}, {0, 1}},
        DragCase{"shift extends, no drag", true, {0}, 2, Qt::ShiftModifier, true, {}, {0, 1, 2}},
        DragCase{"click on a selected item", true, {0, 2}, 2, {}, false, {}, {2}},
        DragCase{"ctrl click on a selected item", true, {0, 2}, 2, Qt::ControlModifier, false, {}, {0}}),
    cbtest::PrintedCaseName());

// The first drag returns IgnoreAction and ends not accepted; after it, moves with the button held
// change nothing until a new press, whose drag answered with MoveAction ends accepted.
TEST(ListBox, CancelledDragEndsThePress) {
    DragProbe box;
    box.resize(150, 120);
    box.SetDragMode(dmAutomatic);
    for (const char* s : {"a", "b", "c", "d"}) box.Items().Add(s);
    std::vector<bool> ends;
    box.OnEndDrag = [&](TKitCustomListBox&, bool accepted) { ends.push_back(accepted); };
    box.show();
    QWidget* v = box.viewport();
    send(v, QEvent::MouseButtonPress, centre(box, 0), Qt::LeftButton);
    send(v, QEvent::MouseMove, centre(box, 0) + QPoint(20, 0), Qt::LeftButton);
    // The drag's text is the dragged item's text.
    EXPECT_EQ(box.lastText, "a");
    // Moves still reported with the button held change nothing any more.
    send(v, QEvent::MouseMove, centre(box, 3), Qt::LeftButton);
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(box.drags.size(), 1u);
    box.answer = Qt::MoveAction;
    send(v, QEvent::MouseButtonPress, centre(box, 1), Qt::LeftButton);
    send(v, QEvent::MouseMove, centre(box, 1) + QPoint(20, 0), Qt::LeftButton);
    EXPECT_EQ(ends, (std::vector<bool>{false, true}));
}

// Press on item 1 and move to item 3 selects 1 to 3; a later move with no button held leaves the
// selection as it was.
TEST(ListBox, PressAndMoveTracksTheSelection) {
    DragProbe box;
    box.resize(150, 120);
    box.SetMultiSelect(true);
    for (const char* s : {"a", "b", "c", "d"}) box.Items().Add(s);
    box.show();
    QWidget* v = box.viewport();
    send(v, QEvent::MouseButtonPress, centre(box, 1), Qt::LeftButton);
    send(v, QEvent::MouseMove, centre(box, 3), Qt::LeftButton);
    send(v, QEvent::MouseButtonRelease, centre(box, 3), Qt::NoButton);
    EXPECT_EQ(box.selection(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(box.drags.empty());  // manual drag mode
    send(v, QEvent::MouseMove, centre(box, 0), Qt::NoButton);
    EXPECT_EQ(box.selection(), (std::vector<int>{1, 2, 3}));
}

}  // namespace

// The horizontal extent: the widest item (text plus "x", the check area in a
// check list box) grows with each addition, a narrower item goes without a
// scroll, the widest one scrolls fully left and is measured again, an empty
// list or AutoScroll off has none; OnGetItemWidth counts only in an
// owner-draw style with OnDrawItem; a tab runs to the next tab stop.
TEST(ListBox, HorizontalExtentFollowsTheItems) {
    TKitCheckListBox b;
    b.resize(120, 100);
    b.show();
    // Measures as the box does: the canvas takes the box's font, then text plus "x" plus the check
    // area width.
    const auto width = [&b](const std::string& s) {
        b.Canvas().Font().Assign(b.Font());
        return b.Canvas().TextWidth(s + "x") + TKitCheckListBox::kCheckWidth;
    };
    const std::string shortText = "short", longText = "a much much longer item text here",
                      longestText = "the longest item text of them all, by far the longest";
    b.Items().Add(shortText);
    EXPECT_EQ(b.HorizontalExtent(), width(shortText));
    b.Items().Add(longestText);
    b.Items().Add(longText);
    b.Items().Add("mid length text");
    EXPECT_EQ(b.HorizontalExtent(), width(longestText));
    b.horizontalScrollBar()->setValue(30);
    b.Items().Delete(3);
    // Deleting a narrower item leaves both the scroll position and the extent alone.
    EXPECT_EQ(b.horizontalScrollBar()->value(), 30);
    EXPECT_EQ(b.HorizontalExtent(), width(longestText));
    b.Items().Delete(1);
    // Deleting the widest item resets the scroll to 0 and measures again, finding the long text.
    EXPECT_EQ(b.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(b.HorizontalExtent(), width(longText));
    b.horizontalScrollBar()->setValue(30);
    b.Items().Clear();
    EXPECT_EQ(b.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(b.HorizontalExtent(), 0);

    b.Items().Add(longText);
    const int before = b.HorizontalExtent();
    b.Font().SetSize(b.Font().Size() * 2);  // a new font measures again
    EXPECT_EQ(b.HorizontalExtent(), width(longText));
    EXPECT_GT(b.HorizontalExtent(), before);
    b.SetAutoScroll(false);
    EXPECT_EQ(b.HorizontalExtent(), 0);
    b.SetAutoScroll(true);
    EXPECT_EQ(b.HorizontalExtent(), width(longText));
    b.OnGetItemWidth = [](TKitCustomListBox&, int, int& w) { w = 500; };
    b.RecomputeExtent();
    // OnGetItemWidth is ignored here, so the extent stays the text width.
    EXPECT_EQ(b.HorizontalExtent(), width(longText));  // the standard style measures the text
    b.SetStyle(lbOwnerDrawFixed);
    b.OnDrawItem = [](TKitCustomListBox&, int, const cb::gfx::TRect&, TOwnerDrawState) {};
    b.RecomputeExtent();
    // Owner drawn with OnDrawItem, the handler's 500 is used, still plus the check area.
    EXPECT_EQ(b.HorizontalExtent(), 500 + TKitCheckListBox::kCheckWidth);

    TKitCustomListBox tabs;
    tabs.SetAutoScroll(true);
    tabs.SetTabWidth(8);
    tabs.Items().Add("a\tb");
    tabs.Canvas().Font().Assign(tabs.Font());
    // The tab stop is the width of "0" times the tab width times 0.25, rounded: a "0" 8 pixels
    // wide gives 16. The tab moves past "a" to that stop, then "b" and the "x" follow.
    const int stop = int(std::nearbyint(tabs.Canvas().TextWidth("0") * 8 * 0.25));
    EXPECT_EQ(tabs.HorizontalExtent(), stop + tabs.Canvas().TextWidth("bx"));
}
