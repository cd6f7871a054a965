// The main window's panes as a person and a caller meet them: the window's
// theme on its panes, splitters and tool bar; the no-cube page and the chart
// view whose own handlers free them (a caller that swaps the page or drops
// the chart view from inside the event) take nothing down with them.
#include "MainWindowTestSupport.h"
#include "app/core/cube/CubeConnection.h"
#include "app/ui/dialogs/LoadingScreen.h"
#include "app/ui/main/MainNoCubeOpen.h"
#include "app/ui/views/GridDisplay.h"
#include "extras/KitSplitter.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace cb::app;
using cbtest::TProgram;

namespace {

// Captures a handler keeps and reads after its call-out returns: a handler
// run from storage its call-out freed reads freed memory here.
std::string Keepsake() {
    return std::string(64, 'k');
}

}  // namespace

TEST(MainWindowTheme, TheWindowsThemeReachesItsPanesSplittersAndToolBar) {
    TProgram p;
    TfrmMain& w = *p.Window;
    const TTheme* theme = w.HomeContainer()->Theme();
    ASSERT_NE(theme, nullptr);
    // One theme object for every pane, with the seven colours the window fills.
    EXPECT_EQ(w.MenuContainer()->Theme(), theme);
    EXPECT_EQ(w.BottomContainer()->Theme(), theme);
    EXPECT_EQ(theme->BackgroundColor, 0xEFEFEFu);
    EXPECT_EQ(theme->GridBackgroundColor, 0xEFEFEFu);
    EXPECT_EQ(theme->ExtraColor1, 0xEFEFEFu);
    EXPECT_EQ(theme->ExtraColor2, 0xEFEFEFu);
    EXPECT_EQ(theme->TextColor, 0x000000u);
    EXPECT_EQ(theme->AccentColor, 0xDCDCDCu);
    EXPECT_EQ(theme->ToolbarColor, 0xE2E2E2u);
    for (TContentForm* pane :
         std::initializer_list<TContentForm*>{w.HomeContainer(), w.MenuContainer(), w.BottomContainer(), p.LeftMenu()})
        EXPECT_EQ(pane->Color(), 0xEFEFEFu) << pane->objectName().toStdString();
    EXPECT_EQ(w.splLeftRight->Color(), 0xDCDCDCu);
    EXPECT_EQ(w.splLeftRight->ButtonHighlightColor(), 0xDCDCDCu);
    EXPECT_EQ(w.splTopBottom->Color(), 0xDCDCDCu);
    EXPECT_EQ(w.splTopBottom->ButtonHighlightColor(), 0xE2E2E2u);
    EXPECT_EQ(cb::gfx::FromQColor(w.tbMainToolbar->palette().color(QPalette::Window)), 0xE2E2E2u);
    EXPECT_EQ(w.windowTitle(), "Tavo Browser");

    // A new page of a container takes the container's theme.
    w.CloseCube();
    ASSERT_NE(w.HomeContainer()->NoCubePage(), nullptr);
    EXPECT_EQ(w.HomeContainer()->NoCubePage()->Theme(), theme);
    EXPECT_EQ(w.HomeContainer()->NoCubePage()->Color(), 0xEFEFEFu);
}

// The no-cube page's Open Cube button whose handler replaces or frees the
// page (as opening a cube does when the grid view takes its place).
TEST(NoCubePage, AnOpenCubeHandlerThatFreesThePageRunsToItsEnd) {
    struct TCase {
        const char* Name;
        std::function<void(QWidget& host, QPointer<TfrmHomeContainer>& home)> Free;
    };
    const TCase cases[] = {
        {"a new no-cube page", [](QWidget&, QPointer<TfrmHomeContainer>& home) { home->ShowNoCubePage(); }},
        {"the content cleared", [](QWidget&, QPointer<TfrmHomeContainer>& home) { home->ClearContent(); }},
        {"the container freed", [](QWidget&, QPointer<TfrmHomeContainer>& home) { delete home.data(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget host;
        host.resize(400, 300);
        QPointer<TfrmHomeContainer> home = new TfrmHomeContainer(&host);
        TTheme theme;
        home->ApplyTheme(&theme);
        home->ShowDocked();
        std::string seen;
        home->OnOpenCube = [&host, &home, &c, &seen, keep = Keepsake()] {
            c.Free(host, home);
            seen = keep;
        };
        home->ShowNoCubePage();
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QPointer<TfrmMainNoCubeOpen> page = home->NoCubePage();
        ASSERT_TRUE(page);
        QTest::mouseClick(page->btnOpenCube, Qt::LeftButton);
        EXPECT_EQ(seen, Keepsake());
        EXPECT_FALSE(page);
        QApplication::processEvents();
    }
}

// The chart view's commands, each given by the person, with a menus-changed
// handler that drops the chart view (as closing the cube does) and reads
// what it holds afterwards. The command stops with its view; the window goes
// on working.
TEST(ChartViewMenusChanged, AHandlerThatDropsTheChartViewEndsTheCommand) {
    struct TCase {
        const char* Name;
        std::function<void(TfrmMainGraphDisplay& view)> Give;
    };
    const auto item = [](QMenu* menu, int tag) {
        for (QAction* a : menu->actions())
            if (a->data().toInt() == tag) return a;
        return static_cast<QAction*>(nullptr);
    };
    const auto pick = [item](QMenu* TfrmMainGraphDisplay::*menu, int tag) {
        return [item, menu, tag](TfrmMainGraphDisplay& v) {
            QAction* a = item(v.*menu, tag);
            ASSERT_NE(a, nullptr) << tag;
            a->trigger();
        };
    };
    const auto click = [](QToolButton* TfrmMainGraphDisplay::*button) {
        return [button](TfrmMainGraphDisplay& v) { QTest::mouseClick(v.*button, Qt::LeftButton); };
    };
    const TCase cases[] = {
        {"bar button", click(&TfrmMainGraphDisplay::tbbBarGraph)},
        {"pie button", click(&TfrmMainGraphDisplay::tbbPie)},
        {"stacked button", click(&TfrmMainGraphDisplay::tbbShowStackedGraph)},
        {"pyramid button", click(&TfrmMainGraphDisplay::tbbPyramid)},
        {"line type item", pick(&TfrmMainGraphDisplay::pmGraphType, ctcLine)},
        {"selected row item", pick(&TfrmMainGraphDisplay::pmDisplayType, cdmSelectedRow)},
        {"label mark item", pick(&TfrmMainGraphDisplay::pmMarkType, 2)},
        {"legend value item", pick(&TfrmMainGraphDisplay::pmLegendDisplayText, 6)},
        {"legend hidden item", pick(&TfrmMainGraphDisplay::pmLegendDisplayText, -1)},
        {"show all member button", click(&TfrmMainGraphDisplay::tbbShowAllMember)},
        {"annotation button", click(&TfrmMainGraphDisplay::tbbShowAnnotation)},
        {"bottom labels button", click(&TfrmMainGraphDisplay::tbShowBottomLabels)},
        {"rotation button", click(&TfrmMainGraphDisplay::tbbRotation)},
        {"measure item",
         [](TfrmMainGraphDisplay& v) {
             ASSERT_FALSE(v.pmMeasure->actions().isEmpty());
             v.pmMeasure->actions().front()->trigger();
         }},
        {"measure menu rebuilt", [](TfrmMainGraphDisplay& v) { v.BuildMeasureMenu(); }},
        {"group-by menu rebuilt", [](TfrmMainGraphDisplay& v) { v.BuildGroupByMenu(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProgram p;
        TfrmMain& w = *p.Window;
        w.acShowHideGraph->trigger();
        QPointer<TfrmMainGraphDisplay> view = w.BottomContainer()->ChartView();
        ASSERT_TRUE(view);
        std::string seen;
        int calls = 0;
        view->OnMenusChanged = [&w, &seen, &calls, keep = Keepsake()](TfrmMainGraphDisplay*) {
            ++calls;
            w.BottomContainer()->ClearContent();
            seen = keep;
        };
        c.Give(*view);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, Keepsake());
        EXPECT_FALSE(view);
        QApplication::processEvents();
        // The window goes on: the cube closes and opens again with a new chart view.
        w.CloseCube();
        w.OpenCubeWith([] {
            auto d = std::make_unique<TCubeConnectionString>();
            d->ConnectionType = TConnectionType::ctLocalCubeFile;
            d->SetFileName(TProgram::SamplePath());
            return d;
        }());
        EXPECT_TRUE(p.DisplayManager->IsCubeOpen());
        EXPECT_NE(w.BottomContainer()->ChartView(), nullptr);
    }
}

// The home container holds one page at a time, frees the old page before it
// makes the new one, and forwards to the grid view only while there is one.
TEST(HomeContainer, HoldsOnePageAtATimeAndForwardsOnlyToTheGridView) {
    QWidget host;
    host.resize(500, 400);
    auto* home = new TfrmHomeContainer(&host);
    TTheme theme;
    home->ApplyTheme(&theme);
    home->ShowDocked();
    host.show();
    const auto pages = [home] {
        return home->findChildren<TContentForm*>(QString(), Qt::FindDirectChildrenOnly).size();
    };
    EXPECT_EQ(home->State(), TfrmHomeContainer::hcsNothing);
    EXPECT_FALSE(home->HasContent());
    EXPECT_EQ(home->GetGrid(), nullptr);
    home->SetCubeName("nothing to name");  // no grid view: nothing happens
    home->SetLastProcessed("never");

    int opened = 0;
    home->OnOpenCube = [&opened] { ++opened; };
    home->ShowNoCubePage();
    QPointer<TfrmMainNoCubeOpen> page = home->NoCubePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(home->State(), TfrmHomeContainer::hcsNoCubePage);
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(page->Theme(), &theme);
    EXPECT_EQ(home->GetGrid(), nullptr);
    QTest::mouseClick(page->btnOpenCube, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    page->setResult(QDialog::Rejected);
    page->close();  // a page closed ends with OK
    EXPECT_EQ(page->result(), QDialog::Accepted);

    home->ShowGridView();
    EXPECT_FALSE(page);  // freed before the grid view was made
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(home->State(), TfrmHomeContainer::hcsGridView);
    ASSERT_NE(home->GridView(), nullptr);
    EXPECT_EQ(home->GetGrid(), home->GridView()->gridDisplay);
    EXPECT_EQ(home->GridView()->Theme(), &theme);
    home->SetCubeName("Sales");
    EXPECT_TRUE(home->GridView()->lblCubeName->text().contains("Sales"));
    home->SetLastProcessed("2004-02-29");
    EXPECT_EQ(home->GridView()->LastProcessed(), "2004-02-29");

    home->ClearContent();
    EXPECT_EQ(home->State(), TfrmHomeContainer::hcsNothing);
    EXPECT_FALSE(home->HasContent());
    EXPECT_EQ(pages(), 0);

    // Closing the container clears it and ends it with OK.
    home->ShowNoCubePage();
    home->setResult(QDialog::Rejected);
    home->close();
    EXPECT_EQ(home->State(), TfrmHomeContainer::hcsNothing);
    EXPECT_EQ(home->NoCubePage(), nullptr);
    EXPECT_EQ(home->result(), QDialog::Accepted);
}

TEST(LoadingScreen, LabelsStandWhereTheWindowPutsThem) {
    TfrmLoadingScreen screen;
    EXPECT_EQ(screen.lblStatus->text().toStdString(), "Is Loading ...");
    EXPECT_EQ(screen.lblStatus->pos(), QPoint(16, 88));
    EXPECT_EQ(screen.lblStatus->font().pixelSize(), 16);
    EXPECT_EQ(screen.lblSiteURL->pos(), QPoint(16, 128));
    EXPECT_EQ(screen.lblSiteURL->cursor().shape(), Qt::PointingHandCursor);
    screen.SetSiteURL("http://www.example.com/");
    EXPECT_EQ(screen.lblSiteURL->text().toStdString(), "http://www.example.com/");
    EXPECT_FALSE(screen.lblSiteURL->isHidden());
    EXPECT_EQ(screen.pbStatus->value(), 0);
}
