// Flat scroll bars with proportional thumbs and scroll hints, and clicks on
// the graphics of cells (nodes, check boxes, radio items, buttons).
#include "grid/ExtStringGrid.h"
#include "grid/draw/GridScrollBar.h"
#include "grid/markup/HTMLHintWindow.h"
#include "tests/grid/GridTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

// 100 rows of 50 pixels, one fixed: 10 scrolled rows fit below the header
// (a tall bar, so that no thumb needs the style's smallest length).
struct Bars : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override {
        grid.SetColCount(3);
        grid.SetRowCount(100);
        grid.SetDefaultRowHeight(50);
        grid.SetScrollBars(ssVertical);
        // Leaves room for the fixed 50-pixel row, ten scrolled rows of 50 and 5 spare pixels; the
        // assertion below holds the fixture to exactly 10 visible rows, which every expected
        // number in these tests relies on.
        grid.resize(200, 50 * 11 + 5);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ASSERT_EQ(grid.VisibleRowCount(), 10);
    }
};

TEST_F(Bars, ProportionalThumbIsThirteenOf128Steps) {
    grid.SetScrollProportional(true);
    TGridScrollBar* bar = grid.VertScrollBar();
    // Proportional thumbs use a 128-step range: a 13-step page is close to the 10 visible rows out
    // of 100, and the maximum of 128 - 13 = 115 makes value plus page cover all 128 steps.
    EXPECT_EQ(bar->pageStep(), 13);
    EXPECT_EQ(bar->maximum(), 128 - 13);
    // Builds the same slider option the style draws from, so the groove rectangle is measured as
    // the style lays it out.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.pageStep = bar->pageStep();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    // 13/128 is about 0.102, and the 0.02 tolerance absorbs pixel rounding of the thumb and the
    // groove.
    EXPECT_NEAR(double(bar->ThumbRect().height()) / groove.height(), 13.0 / 128, 0.02);

    // Positions map to rows across the whole range.
    bar->setValue(bar->maximum());
    // With 10 rows visible, 90 is the last top row; at 91 the last row would leave a gap.
    EXPECT_EQ(grid.TopRow(), 90);
    bar->setValue(0);
    // Row 0 is fixed, so the scrolled range starts at row 1.
    EXPECT_EQ(grid.TopRow(), 1);
    grid.SetTopRow(50);
    // Rows 1..90 (89 intervals) map linearly onto 0..115: row 50 gives 49 * 115 / 89 = 63.3, which
    // becomes 63; the tolerance of 1 allows either rounding.
    EXPECT_NEAR(bar->value(), (50 - 1) * 115 / 89, 1);

    grid.SetScrollProportional(false);
    // Without proportional thumbs the bar goes back to a range of 90.
    EXPECT_EQ(bar->maximum(), 90);
}

TEST_F(Bars, FlatBarsDrawTheirColourAndThumb) {
    grid.SetScrollType(ssFlat);
    grid.SetScrollColor(0x00FFFF);  // yellow
    grid.SetScrollWidth(20);
    grid.SetScrollProportional(true);
    TGridScrollBar* bar = grid.VertScrollBar();
    EXPECT_EQ(bar->width(), 20);
    const QImage img = bar->grab().toImage();
    const QRect thumb = bar->ThumbRect();
    const int x = bar->width() / 2;
    // The middle column at the thumb's centre must not show the bar colour, so the thumb is drawn
    // over the groove.
    EXPECT_NE(Px(img, x, thumb.center().y()), 0x00FFFFu);  // the thumb
    // The groove below the thumb shows the bar colour, and the thumb's ink
    // spans its 13 steps.
    int thumbPixels = 0;
    // Counts every pixel down the middle column that is not the bar colour; arrows count too, so
    // the check below is a lower bound.
    for (int y = 0; y < img.height(); ++y)
        if (Px(img, x, y) != 0x00FFFFu) ++thumbPixels;
    // With the value at 0 the thumb sits at the top, so 5 pixels below it is groove.
    EXPECT_EQ(Px(img, x, thumb.bottom() + 5), 0x00FFFFu);
    EXPECT_GE(thumbPixels, thumb.height());

    // Both must be switched off before the flat bars go: the next two lines expect no flat
    // scrolling and the normal look.
    grid.SetScrollType(ssNormal);
    grid.SetScrollProportional(false);
    EXPECT_FALSE(grid.FlatScrollActive());
    EXPECT_EQ(bar->Look(), sblNormal);
}

// ScrollProportional brings the flat bars up in the normal style with the
// width and colour set before it, and takes them down again: the system's
// bar, its width and no colour.
TEST_F(Bars, ProportionalThumbsBringTheBarsWidthAndColourAndTakeThemAway) {
    TGridScrollBar* bar = grid.VertScrollBar();
    const int system = bar->width();
    // A width of 30 must differ from the system width, or the checks below could not tell the two
    // states apart.
    ASSERT_NE(system, 30);
    grid.SetScrollWidth(30);
    grid.SetScrollColor(0x00FFFF);  // yellow
    EXPECT_EQ(bar->width(), system) << "the system's bar until the flat bars are up";
    const int x = 15;
    // A second round shows the bars come up again with the same width and colour after being taken
    // down.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        grid.SetScrollProportional(true);
        EXPECT_TRUE(grid.FlatScrollActive());
        EXPECT_EQ(bar->width(), 30);
        EXPECT_EQ(Px(bar->grab().toImage(), x, bar->ThumbRect().bottom() + 5), 0x00FFFFu);
        EXPECT_NE(Px(bar->grab().toImage(), x, bar->ThumbRect().center().y()), 0x00FFFFu);  // the thumb
        grid.SetScrollProportional(false);
        EXPECT_FALSE(grid.FlatScrollActive());
        EXPECT_EQ(bar->width(), system);
        const QImage img = bar->grab().toImage();
        // Sampling every 7th pixel is enough to find any leftover bar colour in the system bar.
        for (int y = 0; y < img.height(); y += 7) EXPECT_NE(Px(img, system / 2, y), 0x00FFFFu) << y;
    }
}

// The Encarta look lights the thumb and the arrows under the mouse until it
// leaves; the flat look does not.
TEST_F(Bars, EncartaLightsThePartUnderTheMouse) {
    TGridScrollBar* bar = grid.VertScrollBar();
    for (const TScrollType type : {ssFlat, ssEncarta}) {
        SCOPED_TRACE(int(type));
        grid.SetScrollType(type);
        // The second point is 3 pixels from the top in the middle, inside the up arrow.
        const QPoint parts[] = {bar->ThumbRect().center(), QPoint(bar->width() / 2, 3)};  // thumb, up arrow
        for (const QPoint at : parts) {
            // Samples 3 pixels left of the point, which is still inside the same part.
            const auto shown = [&] { return Px(bar->grab().toImage(), at.x() - 3, at.y()); };
            const cb::gfx::TColor before = shown();
            QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
            if (type == ssEncarta)
                EXPECT_NE(shown(), before);
            else
                EXPECT_EQ(shown(), before);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(bar, &leave);
            // Both looks must return to the first picture once the mouse leaves.
            EXPECT_EQ(shown(), before);
        }
    }
}

TEST_F(Bars, HintShowsTheRowTheThumbBringsToTheTop) {
    grid.ScrollHints = shVertical;
    std::vector<int> asked;
    grid.OnScrollHint = [&](QObject*, int n, std::string& hint) {
        asked.push_back(n);
        hint += "!";
    };
    TGridScrollBar* bar = grid.VertScrollBar();
    // Emitting the signal directly runs the hint path without a drag; at the normal maximum of 90
    // the hint is asked for row 90.
    emit bar->sliderMoved(bar->maximum());
    ASSERT_EQ(asked, std::vector<int>{90});
    grid.SetScrollProportional(true);
    // The proportional maximum of 115 must map to the same last top row, 90.
    emit bar->sliderMoved(bar->maximum());
    EXPECT_EQ(asked.back(), 90);
    emit bar->sliderReleased();

    // Hints now only cover the horizontal bar, so the vertical bar's move must not call
    // OnScrollHint again.
    grid.ScrollHints = shHorizontal;
    emit bar->sliderMoved(0);
    EXPECT_EQ(asked.size(), 2u);  // not for this bar
}

// The hint is sized for its text within 100 pixels, and a thumb dragged
// with ScrollProportional and ScrollSynch asks OnScrollHint once per move.
TEST_F(Bars, HintKeepsItsWidthAndComesOncePerThumbMove) {
    grid.ScrollHints = shVertical;
    grid.ScrollSynch = true;
    grid.SetScrollProportional(true);
    std::vector<int> asked;
    grid.OnScrollHint = [&](QObject*, int n, std::string& hint) {
        asked.push_back(n);
        hint += " is the row the thumb brings to the top of the grid";
    };
    TGridScrollBar* bar = grid.VertScrollBar();
    const QPoint thumb = bar->ThumbRect().center();
    // The press grabs the thumb, so the moves below drag it.
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    std::vector<int> moves;
    QObject::connect(bar, &QScrollBar::sliderMoved, bar, [&](int v) { moves.push_back(v); });
    // Five moves of 20 pixels each; after each one exactly one more OnScrollHint call must have
    // happened, so the count equals the step.
    for (int step = 1; step <= 5; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(thumb + QPoint(0, 20 * step)),
                         QPointF(bar->mapToGlobal(thumb + QPoint(0, 20 * step))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        ASSERT_EQ(asked.size(), size_t(step)) << "move " << step;
    }
    // ScrollSynch scrolls the grid during the drag, so the top row already matches the last hinted
    // row.
    EXPECT_EQ(grid.TopRow(), asked.back());
    QWidget* hint = nullptr;
    // The hint is a top-level window, so it is found among the visible ones by its type.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && dynamic_cast<THTMLHintWindow*>(w)) hint = w;
    ASSERT_NE(hint, nullptr);
    // The width must stay within 100 pixels, with 16 more allowed.
    EXPECT_LE(hint->width(), 100 + 16);
    // More than two font lines of height shows the long text wrapped instead of widening the hint.
    EXPECT_GT(hint->height(), 2 * hint->fontMetrics().height());  // wrapped
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 100));
    EXPECT_FALSE(hint->isVisible());
}

// ---------------------------------------------------------------------------
// Clicks

struct Clicks : ::testing::Test {
    TExtStringGrid grid;
    std::vector<std::string> log;
    void SetUp() override {
        grid.SetColCount(4);
        grid.SetRowCount(8);
        // Column 1 holds "r0".."r7", so the tests can see which original row ends up where after
        // rows fold.
        for (int r = 0; r < 8; ++r) grid.SetCellText(1, r, "r" + std::to_string(r));
        grid.resize(400, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.OnClick = [this](QObject*) { log.push_back("Click"); };
    }
    QPoint At(int col, int row, int dx = -1, int dy = -1) const {
        const TRect r = grid.CellRect(col, row);
        // A negative offset means the centre of the cell on that axis; otherwise the offset counts
        // from the cell's top-left corner.
        return {dx < 0 ? (r.Left + r.Right) / 2 : r.Left + dx, dy < 0 ? (r.Top + r.Bottom) / 2 : r.Top + dy};
    }
};

TEST_F(Clicks, NodesFoldAndUnfold) {
    TCellGraphic* node = grid.CreateCellGraphic(0, 2);
    node->CellType = ctNode;
    // CellIndex 3 spans the node row and the two rows under it: folding removes rows 3 and 4, so
    // the row count drops from 8 to 6 and "r5" moves to row 3.
    node->CellIndex = 3;
    grid.OnContractNode = [&](QObject*, int row, int real) {
        log.push_back("contract " + std::to_string(row) + " " + std::to_string(real));
    };
    grid.OnExpandNode = [&](QObject*, int row, int real) {
        log.push_back("expand " + std::to_string(row) + " " + std::to_string(real));
    };
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(0, 2));
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Cells(1, 3), "r5");
    EXPECT_EQ(grid.Row(), 2);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(0, 2));
    EXPECT_EQ(grid.RowCount(), 8);
    // In each click the node event comes before OnClick, and both the shown row and the real row
    // are 2.
    EXPECT_EQ(log, (std::vector<std::string>{"contract 2 2", "Click", "expand 2 2", "Click"}));
}

TEST_F(Clicks, CheckBoxesToggleWhenEditable) {
    TCellGraphic* box = grid.CreateCellGraphic(2, 3);
    box->CellType = ctCheckBox;
    grid.OnCheckBoxClick = [&](QObject*, int col, int row, bool state) {
        log.push_back("check " + std::to_string(col) + "," + std::to_string(row) + (state ? " on" : " off"));
    };
    grid.OnCheckBoxMouseUp = [&](QObject*, int, int, bool) { log.push_back("up"); };
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(2, 3));
    // Without goEditing the click changes nothing; the log is cleared so only the editable click
    // is checked.
    EXPECT_FALSE(box->CellBoolean);  // not editable
    log.clear();
    grid.SetOptions(grid.Options() | goEditing);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(2, 3));
    EXPECT_TRUE(box->CellBoolean);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 3);
    // The order is the toggle event, then OnClick, then the mouse-up event.
    EXPECT_EQ(log, (std::vector<std::string>{"check 2,3 on", "Click", "up"}));
}

TEST_F(Clicks, RadioItemsArePicked) {
    // A row 60 tall fits the three items stacked.
    grid.SetRowHeights(3, 60);
    TCellGraphic* radio = grid.CreateCellGraphic(2, 3);
    radio->CellType = ctRadio;
    radio->RadioItems = {"a", "b", "c"};
    int picked = -1;
    grid.OnRadioClick = [&](QObject*, int, int, int index) { picked = index; };
    cb::gfx::TCanvas measure;
    measure.Font().Assign(grid.Font());
    // Each item takes one line, whichever is taller of the radio mark and the text height; y = 2 *
    // line + 2 lands inside the third item (index 2).
    const int line = std::max(grid.ControlLook.RadioSize(), measure.TextHeight("gh"));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(2, 3, 5, line * 2 + 2));
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(radio->CellIndex, 2);
    // With CellIndex -1 the picked item's text is written to the cell: y = line + 2 picks "b", and
    // the index stays -1.
    radio->CellIndex = -1;  // the text names the item
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(2, 3, 5, line + 2));
    EXPECT_EQ(grid.Cells(2, 3), "b");
    EXPECT_EQ(radio->CellIndex, -1);
}

// A click on a radio item of a cell that is not the current one selects the
// cell first; the selection event may take the radio group (or its row)
// away or put another graphic in, and then no item is picked.
TEST_F(Clicks, RadioItemsOfAGroupTheSelectionEventTakesAway) {
    enum TTake {
        tkGraphic,
        tkRows,
        tkOtherGraphic
    };
    for (const TTake take : {tkGraphic, tkRows, tkOtherGraphic}) {
        SCOPED_TRACE(int(take));
        // Each round rebuilds the state, because an earlier round may have cut the grid to 2 rows
        // or replaced the graphic.
        grid.SetRowCount(8);
        // The focus starts elsewhere, so clicking (2,3) fires OnSelectCell before the radio click
        // is handled.
        grid.FocusCell(1, 1, true);
        grid.SetRowHeights(3, 60);
        grid.SetCellText(2, 3, "");
        TCellGraphic* radio = grid.CreateCellGraphic(2, 3);
        radio->CellType = ctRadio;
        radio->RadioItems = {"a", "b", "c"};
        radio->CellIndex = -1;
        int picked = -1;
        grid.OnRadioClick = [&](QObject*, int, int, int index) { picked = index; };
        bool taken = false;
        grid.OnSelectCell = [&](QObject*, int col, int row, bool&) {
            // Acts only once and only for the clicked cell, so focus changes made while the test
            // resets do not trigger it.
            if (taken || col != 2 || row != 3) return;
            taken = true;
            if (take == tkRows)
                grid.SetRowCount(2);
            else if (take == tkGraphic)
                grid.RemoveCellGraphic(2, 3);
            else
                grid.CreateCellGraphic(2, 3)->CellType = ctComment;
        };
        // 3 pixels from the top is inside the first item, which would be picked if the group
        // survived.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, At(2, 3, 5, 3));
        EXPECT_TRUE(taken);
        EXPECT_EQ(picked, -1);
        // When the rows are gone, cell (2,3) no longer exists, so its text is not checked.
        if (take != tkRows) {
            EXPECT_EQ(grid.Cells(2, 3), "");
        }
        grid.OnSelectCell = nullptr;
        grid.RemoveCellGraphic(2, 3);
    }
}

TEST_F(Clicks, SpaceTogglesEditableCheckBoxesAndCyclesRadioGroups) {
    TCellGraphic* box = grid.CreateCellGraphic(2, 3);
    box->CellType = ctCheckBox;
    TCellGraphic* radio = grid.CreateCellGraphic(3, 3);
    radio->CellType = ctRadio;
    radio->RadioItems = {"a", "b"};
    radio->CellIndex = 1;
    grid.OnCheckBoxClick = [&](QObject*, int col, int row, bool state) {
        log.push_back("check " + std::to_string(col) + "," + std::to_string(row) + (state ? " on" : " off"));
    };
    grid.OnRadioClick = [&](QObject*, int, int, int index) { log.push_back("radio " + std::to_string(index)); };
    grid.setFocus();
    grid.FocusCell(2, 3, true);
    QTest::keyClick(&grid, Qt::Key_Space);
    // Without goEditing, Space leaves the box as it is.
    EXPECT_FALSE(box->CellBoolean) << "a read-only grid keeps its boxes";

    grid.SetOptions(grid.Options() | goEditing);
    bool editable = false;
    // Even with goEditing, OnCanEditCell decides; the first Space below is refused.
    grid.OnCanEditCell = [&](QObject*, int, int, bool& can) { can = editable; };
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_FALSE(box->CellBoolean) << "refused by OnCanEditCell";
    editable = true;
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_TRUE(box->CellBoolean);
    grid.FocusCell(3, 3, true);
    QTest::keyClick(&grid, Qt::Key_Space);
    // CellIndex was 1, the last of two items, so Space wraps it to 0.
    EXPECT_EQ(radio->CellIndex, 0) << "wraps to the first item";
    // Refused presses leave nothing in the log.
    EXPECT_EQ(log, (std::vector<std::string>{"check 2,3 on", "radio 0"}));
}

TEST_F(Clicks, ACommentIsTheHintAtTheCellsTopRightCorner) {
    TCellGraphic* note = grid.CreateCellGraphic(2, 3);
    note->CellType = ctComment;
    note->CellText = "checked <by> Ann";
    TPoint where;
    const QPoint p = At(2, 3);
    // The comment text is HTML-escaped for the hint: < and > become &lt; and &gt;.
    EXPECT_EQ(grid.GetCellHint(p.x(), p.y(), where), "checked &lt;by&gt; Ann");
    const TRect r = grid.CellRect(2, 3);
    EXPECT_EQ(where.X, r.Right);
    EXPECT_EQ(where.Y, r.Top);
    // A cell without a comment graphic gives an empty hint.
    EXPECT_EQ(grid.GetCellHint(At(2, 4).x(), At(2, 4).y(), where), "");
}

TEST_F(Clicks, ButtonsClickOnRelease) {
    TCellGraphic* button = grid.CreateCellGraphic(2, 4);
    button->CellType = ctButton;
    // Two values are packed into one: 14 in the upper 16 bits and 40 in the lower.
    button->CellIndex = (14 << 16) | 40;
    button->CellText = "Go";
    // GetButtonRect only has a rectangle once the grid has been painted.
    grid.RenderToImage();  // the button learns where it is drawn
    grid.OnButtonClick = [&](QObject*, int col, int row) {
        log.push_back("button " + std::to_string(col) + "," + std::to_string(row));
    };
    TRect r;
    ASSERT_TRUE(grid.GetButtonRect(2, 4, r));
    const QPoint inside((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QTest::mousePress(&grid, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(button->CellBoolean);  // drawn pressed
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, inside);
    EXPECT_FALSE(button->CellBoolean);
    // Only the release fires OnButtonClick, exactly once; the press only shows the button pressed.
    EXPECT_EQ(log, (std::vector<std::string>{"button 2,4"}));
}

}  // namespace
