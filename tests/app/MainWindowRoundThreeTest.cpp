// The main window as a person meets it, round three: a double click drills
// the member under the mouse wherever the grid scrolls, and leaves it the
// current cell of a grid that has the keyboard focus; an error at start
// shows with the loading screen gone; the "Loading ..." window stays until
// its work is done; Tab moves a focus that shows, and Space on it opens no
// window by surprise; the help window closes on Escape; the log keeps an
// error and its MDX on lines of their own.
#include "MainWindowTestSupport.h"
#include "SmallWindowsSupport.h"
#include "app/ui/dialogs/CubeBrowserInterface.h"
#include "app/ui/dialogs/LoadingScreen.h"
#include "app/ui/dialogs/MDXProgressScreen.h"
#include "app/ui/dialogs/MessageDialog.h"
#include "extras/HelpHook.h"
#include "extras/HelpWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace cb::app;
using cbtest::TProgram;

namespace {

// A double click as the window system delivers it: a press, a release, a
// second press that the toolkit turns into the double click, and the last
// release, which comes while the view the double click asked for is made
// (the window is busy then, its panes disabled); then the mouse moves on.
void RealDoubleClick(TProgram& p, QWidget* widget, QPoint at) {
    QWidget* top = widget->window();
    const QPoint point = widget->mapTo(top, at);
    bool released = false;
    const auto onQuery = p.DisplayManager->OnQuery;
    p.DisplayManager->OnQuery = [&](const std::string&) {
        if (released) return;
        released = true;
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, point);
    };
    // Well apart in time from any click before it.
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, point, 1000);
    p.DisplayManager->OnQuery = onQuery;
    if (!released) QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, point);
    QTest::mouseMove(top->windowHandle(), point + QPoint(0, 2));
    QTest::mouseMove(top->windowHandle(), point - QPoint(0, 30));
}

enum class TEdge {
    Bottom,
    Right
};

// A member caption cut by the grid's bottom (right) edge with a few pixels
// of it in view: its key and a point of the part shown. Empty when none.
std::pair<std::string, QPoint> PartlyShownMember(const TProgram& p, TEdge edge) {
    cb::grid::TExtStringGrid* grid = p.Grid();
    const auto area = grid->CellArea();
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col) {
            const auto r = grid->CellRect(col, row);
            if (r.Right <= r.Left) continue;
            const bool cut = edge == TEdge::Bottom ? r.Top < area.Bottom - 4 && r.Bottom > area.Bottom
                                                   : r.Left < area.Right - 4 && r.Right > area.Right;
            const std::string key = p.DisplayManager->GetCellKey(col, row);
            if (!cut || key.find('.') == std::string::npos) continue;
            return {key, QPoint((r.Left + std::min(r.Right, area.Right)) / 2,
                                (r.Top + std::min(r.Bottom, area.Bottom)) / 2)};
        }
    return {};
}

void WheelDown(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

}  // namespace

TEST(MainWindowRoundThree, ADoubleClickDrillsTheMemberUnderTheMouseWhereverTheGridScrolls) {
    struct TCase {
        const char* Name;
        int Axis;
        TEdge Edge;
        bool Wheel;
    };
    for (const TCase& c :
         {TCase{"bottom", axRows, TEdge::Bottom, false}, TCase{"right", axColumns, TEdge::Right, false},
          TCase{"bottom-after-wheel", axRows, TEdge::Bottom, true}}) {
        SCOPED_TRACE(c.Name);
        TProgram p;
        p.Window->resize(p.Window->minimumSize());
        QApplication::processEvents();
        p.DisplayManager->AddToAxisWithUnion("AddCalculatedMembers([Customer].[Country].members)", c.Axis, true);
        cb::grid::TExtStringGrid* grid = p.Grid();
        if (c.Wheel) {
            for (int i = 0; i < 20 && grid->TopRow() < 3; ++i) WheelDown(grid);
            ASSERT_GE(grid->TopRow(), 3);
        }
        // A window a few pixels larger until a member shows a part of itself
        // at the edge.
        std::pair<std::string, QPoint> cut = PartlyShownMember(p, c.Edge);
        for (int i = 0; i < 30 && cut.first.empty(); ++i) {
            const QSize grow = c.Edge == TEdge::Bottom ? QSize(0, 3) : QSize(3, 0);
            p.Window->resize(p.Window->size() + grow);
            QApplication::processEvents();
            cut = PartlyShownMember(p, c.Edge);
        }
        const auto [key, at] = cut;
        ASSERT_FALSE(key.empty()) << "no member is cut by the edge";
        const TTextList before = c.Axis == axRows ? p.Builder().Rows : p.Builder().Columns;
        RealDoubleClick(p, grid, at);
        // The members that came: the children of the one double-clicked, and
        // only those.
        const TTextList& after = c.Axis == axRows ? p.Builder().Rows : p.Builder().Columns;
        std::vector<std::string> added;
        for (const std::string& m : after)
            if (std::find(before.begin(), before.end(), m) == before.end()) added.push_back(m);
        ASSERT_FALSE(added.empty()) << key << " was not drilled";
        for (const std::string& m : added) EXPECT_EQ(m.rfind(key + ".", 0), 0u) << m << " is no child of " << key;
        // The member drilled is the current cell, and the grid keeps the
        // keyboard focus; the mouse moving on selects nothing.
        EXPECT_EQ(p.DisplayManager->GetCellKey(grid->Col(), grid->Row()), key);
        EXPECT_TRUE(grid->hasFocus());
        p.Shot(std::string("round3-01-drilled-") + c.Name);
    }
}

TEST(MainWindowRoundThree, AnErrorAtStartShowsWithTheLoadingScreenGone) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged sample cube" : "no Local Cubes folder");
        cbtest::TempDir dir;
        const std::string folder = dir.path().string() + "/";
        std::filesystem::copy_file(cbtest::BinFolder() + "/themes.ini", folder + "themes.ini");
        if (damaged) {
            std::filesystem::create_directories(folder + "Local Cubes");
            cbtest::writeFile(folder + "Local Cubes/Tavo_sample.cub", "not a cube file, only its name");
        }
        TLogFile log(folder + "cube_browser.log");
        TCubeBrowserConfig config(folder + "app.ini", folder);
        TCubeBrowserInterface ui;
        const TAppContext context{&log, &config, &ui};
        TDisplayManager displayManager(context, std::make_unique<TMDXDisplayManager>(context));
        TfrmLoadingScreen screen;
        screen.ShowNow();
        frmLoadingScreen = &screen;
        // Each message, as it shows: whether the loading screen stood too.
        std::vector<bool> loadingScreenUp;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = dynamic_cast<TfrmUI*>(QApplication::activeModalWidget())) {
                loadingScreenUp.push_back(screen.isVisible());
                box->reject();
            }
        });
        answer.start();
        {
            TfrmMain window(context, &displayManager, folder);
            EXPECT_FALSE(window.Terminated());
        }
        frmLoadingScreen = nullptr;
        ASSERT_FALSE(loadingScreenUp.empty()) << "no message";
        for (const bool up : loadingScreenUp) EXPECT_FALSE(up);
    }
}

TEST(MainWindowRoundThree, TheLoadingWindowHasNoButtonsAndStaysUntilItsWorkIsDone) {
    TProgram p;
    auto screen = std::make_unique<TfrmMDXProgressScreen>(p.Window.get());
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Its caption is its own, so no window manager adds buttons to it.
    EXPECT_TRUE(screen->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(screen->lblCaption->isVisible());
    EXPECT_EQ(screen->lblCaption->text().toStdString(), "Loading ...");
    // Closing it as a window manager asks it to: it stays.
    screen->close();
    EXPECT_TRUE(screen->isVisible());
    screen.reset();
}

namespace {

// Presses Tab in the main window as often as given; each stop must look
// other than without the focus. The stops, each once, in order; a picture
// of the window at each new stop is named after shot.
std::vector<QWidget*> TabStops(TProgram& p, int tabs, const std::string& shot) {
    TfrmMain& w = *p.Window;
    std::vector<QWidget*> stops;
    for (int i = 0; i < tabs; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            ADD_FAILURE() << "Tab " << i + 1 << " left no focus";
            break;
        }
        EXPECT_EQ(focus->window(), &w);
        const QImage focused = focus->grab().toImage();
        focus->clearFocus();
        QApplication::processEvents();
        const QImage unfocused = focus->grab().toImage();
        focus->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_NE(focused, unfocused) << "Tab " << i + 1 << " to " << focus->metaObject()->className() << " "
                                      << focus->objectName().toStdString() << " shows nothing";
        if (std::find(stops.begin(), stops.end(), focus) != stops.end()) continue;
        stops.push_back(focus);
        p.Shot(shot + std::to_string(stops.size()));
    }
    return stops;
}

}  // namespace

TEST(MainWindowRoundThree, TabMovesAFocusThatShowsAndSpaceOpensNoWindowBySurprise) {
    TProgram p;
    TfrmMain& w = *p.Window;
    w.activateWindow();
    QApplication::processEvents();
    // The tool bar's buttons are clicked, not tabbed to.
    for (QToolButton* b : w.tbMainToolbar->findChildren<QToolButton*>())
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    // The measures and the grid.
    const std::vector<QWidget*> stops = TabStops(p, 6, "round3-02-tab-");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0], p.LeftMenu()->cblMeasures);
    EXPECT_EQ(stops[1], p.Grid());
    // Space on each stop opens no window.
    for (QWidget* stop : stops) {
        stop->setFocus(Qt::TabFocusReason);
        QTimer::singleShot(500, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "Space opened " << modal->metaObject()->className();
                modal->close();
            }
        });
        QTest::keyClick(stop, Qt::Key_Space);
        QTest::qWait(600);
    }
    // With the chart shown, its view's stops show the focus too.
    w.acShowHideGraph->trigger();
    QApplication::processEvents();
    const std::vector<QWidget*> withChart = TabStops(p, 40, "round3-03-tab-chart-");
    EXPECT_GT(withChart.size(), stops.size());
}

TEST(MainWindowRoundThree, TheHelpWindowClosesOnEscape) {
    cb::extras::HHSetupState({"cubebrowser"});  // as the program's start-up does
    {
        TProgram p;
        QTest::keyClick(p.Window.get(), Qt::Key_F1);
        cb::extras::THelpWindow* help = cb::extras::HHHelpWindow();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_FALSE(help->Message().empty() && help->CurrentTopic().empty());
        // Escape where the focus is in the window: on the page or its list.
        for (QWidget* at : {static_cast<QWidget*>(help->Browser()), static_cast<QWidget*>(help->TopicList())}) {
            help->show();
            help->activateWindow();
            at->setFocus();
            QTest::keyClick(at, Qt::Key_Escape);
            EXPECT_FALSE(help->isVisible()) << at->metaObject()->className();
        }
        cb::extras::HHCloseAll();
    }
    cb::extras::HHCleanupState();
}

TEST(MainWindowRoundThree, TheLogKeepsAFailedQueryAndItsMdxOnLinesOfTheirOwn) {
    TProgram p;
    // A set the engine refuses: the failure and its query go to the log.
    p.DisplayManager->AddToAxisWithUnion("{[Customer].[Nowhere].members}", axRows, true);
    ASSERT_EQ(p.UI.Informations.size(), 1u);
    const std::string log = p.LogText();
    const size_t error = log.find("Error building requested data display with error:");
    ASSERT_NE(error, std::string::npos) << log;
    const size_t mdx = log.find("Current MDX was: ", error);
    ASSERT_NE(mdx, std::string::npos) << log;
    // The MDX starts a line, and holds the query on it.
    EXPECT_EQ(log.substr(mdx - 2, 2), "\r\n") << log;
    EXPECT_EQ(log.substr(error, mdx - error).find('\r'), log.substr(error, mdx - error).size() - 2) << log;
    const size_t end = log.find("\r\n", mdx);
    EXPECT_NE(log.substr(mdx, end - mdx).find("SELECT"), std::string::npos) << log;
}
