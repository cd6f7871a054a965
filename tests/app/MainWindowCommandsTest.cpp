// The main window's chart toggle and its commands without a cube, as the
// menus and the tool bar run them.
#include "MainWindowTestSupport.h"
#include "app/ui/main/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace cb::app;
using namespace cbtest;

// Showing and hiding the chart pane in turn: the action's caption and hint,
// the View menu's item, the chart items and the chart's switch follow.
TEST(MainWindowCommands, ChartToggleAlternatesCaptionMenuItemAndChartItems) {
    TProgram p;
    TfrmMain& w = *p.Window;
    ASSERT_FALSE(w.ChartPaneShown());
    EXPECT_FALSE(w.mmiPrint->isVisible());
    EXPECT_TRUE(w.mmiShowChart->isVisible());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w.acShowHideGraph->trigger();
        EXPECT_TRUE(w.ChartPaneShown());
        EXPECT_TRUE(p.DisplayManager->GetChartEnabled());
        EXPECT_EQ(w.acShowHideGraph->text(), "Hide Chart");
        EXPECT_EQ(w.acShowHideGraph->toolTip(), "Hide Chart");
        EXPECT_EQ(w.mmiShowHideGraph->text(), "Hide Chart");
        EXPECT_TRUE(w.mmiPrint->isVisible());
        EXPECT_FALSE(w.mmiShowChart->isVisible());

        w.acShowHideGraph->trigger();
        EXPECT_FALSE(w.ChartPaneShown());
        EXPECT_FALSE(p.DisplayManager->GetChartEnabled());
        EXPECT_EQ(w.acShowHideGraph->text(), "Show Chart View");
        EXPECT_EQ(w.acShowHideGraph->toolTip(), "Show Chart View");
        EXPECT_EQ(w.mmiShowHideGraph->text(), "Show Chart View");
        EXPECT_EQ(w.mmiShowHideGraph->toolTip(), "Show Chart View");
        EXPECT_FALSE(w.mmiPrint->isVisible());
        EXPECT_TRUE(w.mmiShowChart->isVisible());
    }
    // The Chart menu's own item shows the pane too.
    w.mmiShowChart->trigger();
    EXPECT_TRUE(w.ChartPaneShown());
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
}

// Without a cube the cube commands are off; Publish Report run all the same
// says why it cannot, and Reset, Empty and Flip change nothing.
TEST(MainWindowCommands, CubeCommandsWithoutACube) {
    TProgram p;
    TfrmMain& w = *p.Window;
    w.acCloseCube->trigger();
    ASSERT_FALSE(p.DisplayManager->IsCubeOpen());
    for (QAction* a : {w.acCloseCube, w.acExportCube, w.acUndo, w.acRedo, w.acResetCube, w.acSettings,
                       w.acShowHideGraph, w.mmiCopyCube})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(w.mmiGraph->isEnabled());
    EXPECT_FALSE(w.tbCopyCube->isEnabled());
    for (QAction* a : {w.acOpenCube, w.acEmptyCube, w.acSendUsComment, w.acHelp, w.acAbout, w.acExit})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    p.UI.Errors.clear();
    w.acExportCubeExecute();
    ASSERT_EQ(p.UI.Errors.size(), 1u);
    EXPECT_EQ(p.UI.Errors[0], "There is currently no cube open for export. Please open a cube before exporting.");
    w.acEmptyCube->trigger();
    w.acEmptyCubeExecute();
    w.acResetCubeExecute();
    w.pmiFlipGraph->trigger();
    EXPECT_FALSE(p.DisplayManager->IsCubeOpen());
    EXPECT_EQ(p.UI.Errors.size(), 1u);
}
