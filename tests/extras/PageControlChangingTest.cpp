// Leaving a page is asked first: a click on another tab and Ctrl+Tab change
// the page only when OnChanging allows it.
#include "extras/KitPageControl.h"

#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace cb::extras;

namespace {

TEST(PageControl, OnChangingKeepsThePage) {
    for (bool allow : {false, true}) {
        QWidget window;
        window.resize(300, 200);
        auto* pages = new TKitPageControl(&window);
        pages->resize(300, 200);
        for (const char* name : {"One", "Two", "Three"}) pages->addTab(new QWidget, name);
        pages->SetHandleGlobalTab(true);
        int asked = 0, changes = 0;
        pages->OnChanging = [&](TKitPageControl&, bool& allowChange) {
            ++asked;
            allowChange = allow;
        };
        pages->OnChange = [&](TKitPageControl&) { ++changes; };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(pages->ActivePageIndex(), allow ? 1 : 0);
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
        EXPECT_EQ(pages->ActivePageIndex(), allow ? 2 : 0);
        // A click on the tab of the page on show asks nothing.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                          pages->tabBar()->tabRect(pages->ActivePageIndex()).center());
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(changes, allow ? 2 : 0);
        // The arrow keys on the tabs, and Ctrl+Tab on the control itself.
        QTest::keyClick(pages->tabBar(), Qt::Key_Left);
        EXPECT_EQ(pages->ActivePageIndex(), allow ? 1 : 0);
        QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(pages->ActivePageIndex(), allow ? 2 : 0);
        EXPECT_EQ(asked, 4);
        // The program's own choice of page is not asked about.
        pages->SetActivePageIndex(1);
        EXPECT_EQ(pages->ActivePageIndex(), 1);
        EXPECT_EQ(asked, 4);
    }
}

}  // namespace
