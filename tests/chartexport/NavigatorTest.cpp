// The navigator button bar: layout, hints, keyboard, repeat and its panel.
#include "chart/panel/CustomPlotPanel.h"
#include "chartexport/navigator/PlotNavigator.h"

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace cb::chartexport;

namespace {

// Enables every visible button and counts the clicks.
class CountingNavigator : public TCustomPlotNavigator {
public:
    void EnableButtons() override {
        for (int i = 0; i < kPlotNavButtonCount; ++i) Button(TPlotNavigateBtn(i))->setEnabled(true);
    }
    void BtnClick(TPlotNavigateBtn index) override {
        ++clicks[index];
        TCustomPlotNavigator::BtnClick(index);
    }
    int clicks[kPlotNavButtonCount] = {};
};

TEST(Navigator, NewBarShowsFourDisabledButtonsWithHints) {
    TCustomPlotNavigator nav;
    const char* hints[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel"};
    for (int i = 0; i < kPlotNavButtonCount; ++i) {
        auto* b = nav.Button(TPlotNavigateBtn(i));
        EXPECT_EQ(b->isVisibleTo(&nav), i < 4) << i;
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip().toStdString(), hints[i]);
    }
    nav.SetHints({"Go to the first page", "", "Next page"});
    EXPECT_EQ(nav.Button(nbFirst)->toolTip(), "Go to the first page");
    EXPECT_EQ(nav.Button(nbPrior)->toolTip(), "Prior");  // empty line keeps the default
    EXPECT_EQ(nav.Button(nbNext)->toolTip(), "Next page");
}

TEST(Navigator, LayoutSpreadsTheRemainderOrShrinks) {
    struct Case {
        bool aligned;
        int expectWidth;
        std::vector<int> widths;
    } cases[] = {{true, 103, {26, 25, 26, 26}}, {false, 100, {25, 25, 25, 25}}};
    for (const Case& c : cases) {
        TCustomPlotNavigator nav;
        nav.SetAligned(c.aligned);
        const QSize s = nav.AdjustButtons(103, 25);
        EXPECT_EQ(s.width(), c.expectWidth);
        std::vector<int> widths;
        int x = 0;
        for (int i = 0; i < 4; ++i) {
            const QRect g = nav.Button(TPlotNavigateBtn(i))->geometry();
            EXPECT_EQ(g.x(), x);
            x += g.width();
            widths.push_back(g.width());
        }
        EXPECT_EQ(widths, c.widths);
    }
    TCustomPlotNavigator nav;
    EXPECT_EQ(nav.AdjustButtons(10, 5), QSize(80, 18));  // never below the smallest buttons
}

TEST(Navigator, ArrowsMoveTheFocusOverVisibleButtonsAndSpaceClicks) {
    CountingNavigator nav;
    nav.EnableButtons();
    nav.Button(nbInsert)->setVisible(true);
    nav.Button(nbLast)->setVisible(false);
    nav.show();
    QTest::keyClick(&nav, Qt::Key_Left);
    EXPECT_EQ(nav.FocusedButton(), nbFirst);  // none to the left: stays
    for (int i = 0; i < 3; ++i) QTest::keyClick(&nav, Qt::Key_Right);
    EXPECT_EQ(nav.FocusedButton(), nbInsert);  // the hidden last button is skipped
    QTest::keyClick(&nav, Qt::Key_Right);
    EXPECT_EQ(nav.FocusedButton(), nbInsert);
    QTest::keyClick(&nav, Qt::Key_Space);
    EXPECT_EQ(nav.clicks[nbInsert], 1);
}

TEST(Navigator, HeldButtonRepeatsAfter400ThenEvery100Ms) {
    CountingNavigator nav;
    nav.EnableButtons();
    nav.show();
    auto* next = nav.Button(nbNext);
    QTest::mousePress(next, Qt::LeftButton, {}, next->rect().center());
    ASSERT_NE(next->RepeatTimer(), nullptr);
    EXPECT_EQ(next->RepeatTimer()->interval(), 400);
    EXPECT_EQ(nav.clicks[nbNext], 0);
    QTRY_VERIFY_WITH_TIMEOUT(nav.clicks[nbNext] >= 3, 5000);
    EXPECT_EQ(next->RepeatTimer()->interval(), 100);
    QTest::mouseRelease(next, Qt::LeftButton, {}, next->rect().center());
    EXPECT_FALSE(next->RepeatTimer()->isActive());
    EXPECT_EQ(nav.FocusedButton(), nbNext);
}

// Dark pixels along row y of the image, from 3 pixels in on either side.
int DarkAlong(const QImage& image, int y) {
    int dark = 0;
    for (int x = 3; x < image.width() - 3; ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

// With the focus in the bar, its focused button shows a dotted ring 3
// pixels inside its edges (a pixel lower and to the right while pressed),
// however the focus came; the other buttons show none, nor does any once
// the bar has lost the focus.
TEST(Navigator, TheFocusedButtonShowsADottedRingWhileTheBarHasTheFocus) {
    QWidget window;
    auto* nav = new CountingNavigator;
    nav->setParent(&window);
    nav->EnableButtons();
    auto* other = new QPushButton("other", &window);
    other->move(0, 40);
    window.resize(260, 80);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* next = nav->Button(nbNext);
    const auto rows = [](QWidget* b, int y) { return DarkAlong(b->grab().toImage(), y); };
    const int bottom = next->height() - 4;
    // The focus comes by a click on a button, or by the keyboard.
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    ASSERT_TRUE(nav->hasFocus());
    ASSERT_EQ(nav->FocusedButton(), nbNext);
    const int width = next->width() - 6;
    EXPECT_GE(rows(next, 3), width / 3) << "the ring's top";
    EXPECT_LE(rows(next, 3), width * 2 / 3 + 1) << "dotted, not solid";
    EXPECT_GE(rows(next, bottom), width / 3) << "the ring's bottom";
    EXPECT_EQ(rows(nav->Button(nbPrior), 3), 0) << "not the focused button";
    next->setDown(true);
    EXPECT_EQ(rows(next, 3), 0) << "pressed: the ring moves down a pixel";
    EXPECT_GE(rows(next, 4), width / 3);
    next->setDown(false);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(rows(next, 3), 0) << "the bar lost the focus";
    nav->setFocus(Qt::TabFocusReason);
    QTest::keyClick(nav, Qt::Key_Left);
    EXPECT_GE(rows(nav->Button(nbPrior), 3), width / 3);
    EXPECT_EQ(rows(next, 3), 0);
}

TEST(Navigator, ListensToItsPanelUntilThePanelGoes) {
    TCustomPlotNavigator nav;
    auto panel = std::make_unique<cb::chart::TCustomPlotPanel>();
    nav.SetPanel(panel.get());
    EXPECT_EQ(panel->Listeners().Count(), 1);
    nav.SetPanel(nullptr);
    EXPECT_EQ(panel->Listeners().Count(), 0);
    nav.SetPanel(panel.get());
    panel.reset();
    EXPECT_EQ(nav.Panel(), nullptr);
}

}  // namespace
