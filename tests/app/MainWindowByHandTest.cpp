// The main window and its small windows driven as a person drives them:
// the settings from the tool bar, the panes while a view is made, the
// window's state at start, the chart menus, the left menu's pop-up, and the
// tutorial beside the main window.
#include "MainWindowTestSupport.h"
#include "app/ui/dialogs/CommentDialog.h"
#include "app/ui/dialogs/SettingsDialog.h"
#include "app/ui/dialogs/TutorialDisplay.h"
#include "extras/HelpHook.h"
#include "extras/HelpWindow.h"
#include "extras/KitGIFAnimator.h"
#include "tests/app/SmallWindowsSupport.h"
#include "tests/common/ModalSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace cb::app;
using namespace cbtest;

namespace {

// The brush of the grid's first data cell.
TColor DataBrush(const TProgram& p) {
    const auto [c, r] = p.Cell("d");
    const auto* props = p.Grid()->GetCellObject(c, r);
    return props ? props->BrushColor() : 0xFFFFFFFFu;
}

std::vector<std::string> VisibleTexts(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        if (a->isVisible()) texts.push_back(a->text().toStdString());
    return texts;
}

}  // namespace

// The settings from the tool bar: a theme chosen and Done redraws the grid
// in it; chosen and Cancel leaves the grid and the theme as they were.
TEST(MainWindowByHand, SettingsFromTheToolBarRedrawTheGridOnlyWhenDone) {
    struct Case {
        const char* name;
        bool done;
        const char* theme;  // current afterwards
    } cases[] = {{"Done", true, "Slate"}, {"Cancel", false, "Default"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TProgram p;
        TThemeList* themes = p.Config->GetThemeList();
        ASSERT_NE(themes->FindByName("Slate"), nullptr);
        ASSERT_NE(themes->FindByName("Slate")->DataColor, themes->FindByName("Default")->DataColor);
        ASSERT_EQ(DataBrush(p), themes->FindByName("Default")->DataColor);
        bool seen = false;
        OnNextModal<TfrmSettings>([&](TfrmSettings* form) {
            seen = true;
            form->cboActiveTheme->setCurrentIndex(form->cboActiveTheme->findText("Slate"));
            QTest::mouseClick(k.done ? form->btnDone : form->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(p.Window->tbbSettings, Qt::LeftButton);  // returns once the dialog is closed
        EXPECT_TRUE(seen);
        EXPECT_EQ(p.Config->GetCurrentTheme()->Name, k.theme);
        EXPECT_EQ(DataBrush(p), themes->FindByName(k.theme)->DataColor);
        EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    }
}

// From the refresh's start to its end the panes, the tool bar and the
// main menu are off; they are on again afterwards.
TEST(MainWindowByHand, PanesToolBarAndMenuAreOffWhileTheViewIsMade) {
    TProgram p;
    TfrmMain& w = *p.Window;
    const auto state = [&w] {
        return std::vector<bool>{w.HomeContainer()->isEnabled(), w.MenuContainer()->isEnabled(),
                                 w.BottomContainer()->isEnabled(), w.tbMainToolbar->isEnabled(),
                                 w.menuBar()->isEnabled()};
    };
    std::vector<std::vector<bool>> during;
    const cb::rtl::TConnection hook = p.DisplayManager->OnBeforeRefresh.Connect([&] { during.push_back(state()); });
    QTest::mouseClick(w.tbbResetCube, Qt::LeftButton);
    DoubleClickDimension(p.LeftMenu(), "Product");
    ASSERT_GE(during.size(), 2u);
    for (const auto& s : during) EXPECT_EQ(s, std::vector<bool>(5, false));
    EXPECT_EQ(state(), std::vector<bool>(5, true));
}

// The window starts maximised exactly when the settings say so.
TEST(MainWindowByHand, StartsMaximisedAsTheSettingsSay) {
    struct Case {
        const char* settings;  // nullptr: no app.ini
        bool maximised;
    } cases[] = {
        {nullptr, false}, {"[AppSettings]\r\nStartMaxed=1\r\n", true}, {"[AppSettings]\r\nStartMaxed=0\r\n", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.settings ? k.settings : "no app.ini");
        TProgram p(true, [&](const std::string& folder) {
            if (k.settings) writeFile(folder + "app.ini", k.settings);
        });
        QApplication::processEvents();
        EXPECT_EQ(p.Window->isMaximized(), k.maximised);
        EXPECT_TRUE(p.DisplayManager->IsCubeOpen());
    }
}

// Each sub-menu of the Chart menu shows the shown items of the chart
// view's pop-up menu, in its order; the four changing captions are the
// view's hints.
TEST(MainWindowByHand, ChartMenusAreTheChartViewsMenus) {
    TChartProgram p;
    TfrmMain& w = *p.Window;
    TfrmMainGraphDisplay* v = p.View();
    const std::pair<QMenu*, QMenu*> pairs[] = {{w.mmiExportTo, v->pmExport},
                                               {w.mmiGraphType, v->pmGraphType},
                                               {w.mmiChartData, v->pmDisplayType},
                                               {w.mmiCurrentMeasure, v->pmMeasure},
                                               {w.mmiGroupGraphBy, v->pmGroupBy},
                                               {w.mmiLabels, v->pmMarkType},
                                               {w.mmiLegendFormat, v->pmLegendDisplayText}};
    for (const auto& [mine, theirs] : pairs) {
        SCOPED_TRACE(mine->title().toStdString());
        EXPECT_FALSE(VisibleTexts(theirs).empty());
        EXPECT_EQ(VisibleTexts(mine), VisibleTexts(theirs));
    }
    const std::pair<QAction*, QToolButton*> captions[] = {{w.mmiHideAllMembers, v->tbbShowAllMember},
                                                          {w.mmiShowRoationSlider, v->tbbRotation},
                                                          {w.mmiHideGraphAnnotation, v->tbbShowAnnotation},
                                                          {w.mmiShowBottomLabels, v->tbShowBottomLabels}};
    for (const auto& [item, button] : captions)
        EXPECT_EQ(item->text().remove('&'), button->toolTip()) << button->objectName().toStdString();
}

// A right click on a dimension list's entry opens the pop-up there; its
// "To Rows" and "To Columns" send that entry's dimension there.
TEST(MainWindowByHand, TheDimensionPopUpSendsTheEntryUnderTheClick) {
    struct Case {
        const char* entry;
        int axis;
        const char* dimension;
    } cases[] = {{"Product", 2, "[Product]"}, {"    Year", 1, "[Time]"}, {"    Category", 2, "[Product]"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entry);
        TProgram p;
        TfrmMainLeftMenu& menu = *p.LeftMenu();
        auto* list = menu.ipDimensions;
        int index = -1;
        for (int i = 0; i < list->Items().Count() && index < 0; ++i)
            if (list->Items()[i] == k.entry) index = i;
        ASSERT_GE(index, 0);
        const auto r = list->GetItemRect(index);
        const QPoint at(40, (r.Top + r.Bottom) / 2);
        QWidget* opened = nullptr;
        QTimer::singleShot(0, [&] {
            opened = QApplication::activePopupWidget();
            if (opened) opened->close();
            (k.axis == 1 ? menu.pmiToRows : menu.pmiToColumns)->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->mapToGlobal(at));
        QApplication::sendEvent(list, &event);
        EXPECT_EQ(opened, menu.pmDimensions);
        EXPECT_EQ(menu.pmiToRows->text(), "To &Rows");
        EXPECT_EQ(menu.pmiToColumns->text(), "To &Columns");
        const auto& axis = k.axis == 1 ? p.Builder().Rows : p.Builder().Columns;
        bool holds = false;
        for (const std::string& set : axis) holds |= set.find(k.dimension) != std::string::npos;
        EXPECT_TRUE(holds) << ::testing::PrintToString(axis);
        EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    }
}

namespace {

class TutorialBesideTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        owner.setGeometry(100, 80, 760, 550);
        owner.show();
    }
    TSmallWindowsEnv env;
    QWidget owner;
};

void Press(QWidget* w, QEvent::Type type, QPoint local) {
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// Dragged away, the tutorial returns to its step's place when the main
// window moves, is resized or is activated.
TEST_F(TutorialBesideTheWindow, ReturnsToItsPlaceWhenTheMainWindowMovesResizesOrIsActivated) {
    const std::string file = env.Dir.file("steps.ini");
    writeFile(file, "[Setup]\nTutorialSteps=1\n[Step1]\nTitle=One\nXLocation=30\nYLocation=40\n");
    TfrmTutorialDisplay t(env.Context(), &owner, file);
    t.show();
    struct Case {
        const char* name;
        std::function<void()> gesture;
    } cases[] = {
        {"move", [&] { owner.move(owner.pos() + QPoint(7, 3)); }},
        {"resize", [&] { owner.resize(owner.size() + QSize(20, 10)); }},
        {"activate",
         [&] {
             QEvent activate(QEvent::WindowActivate);
             QApplication::sendEvent(&owner, &activate);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Press(t.imgBackground, QEvent::MouseButtonPress, QPoint(20, 120));
        Press(&t, QEvent::MouseMove, QPoint(20 + 50, 120 + 30));
        Press(&t, QEvent::MouseButtonRelease, QPoint(20 + 50, 120 + 30));
        ASSERT_NE(t.pos(), owner.pos() + QPoint(30, 40));
        k.gesture();
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.pos() == owner.pos() + QPoint(30, 40); }, 5000))
            << t.pos().x() << "," << t.pos().y();
    }
}

// A steps file that cannot be read is told, and the window shows no step.
TEST_F(TutorialBesideTheWindow, AStepsFileThatCannotBeReadIsTold) {
    const std::string file = env.Dir.file("tutorial_steps.ini");
    std::filesystem::create_directory(file);
    TTutorialStepList steps;
    EXPECT_FALSE(steps.LoadFromFile(file, nullptr));
    TfrmTutorialDisplay t(env.Context(), &owner, file);
    EXPECT_EQ(env.UI.Errors, std::vector<std::string>{"Unable to load the tutorial list from the file: " + file +
                                                      " . Please reinstall the application."});
    EXPECT_EQ(t.Steps().Count(), 0);
}

// Within 400 ms of a double click that sent an entry, a press or a double
// click on the list does nothing; after the pause they work again.
TEST(MainWindowByHand, ADoubleClickPausesTheDimensionListFor400ms) {
    TProgram p;
    TfrmMainLeftMenu& menu = *p.LeftMenu();
    const auto rowsHold = [&p](const std::string& dimension) {
        for (const std::string& set : p.Builder().Rows)
            if (set.rfind(dimension, 0) == 0) return true;
        return false;
    };
    DoubleClickDimension(&menu, "Product");
    ASSERT_TRUE(rowsHold("[Product]"));
    EXPECT_TRUE(menu.timDoubleClickJustRan->isActive());
    EXPECT_EQ(menu.timDoubleClickJustRan->interval(), 400);
    DoubleClickDimension(&menu, "Time");
    EXPECT_FALSE(rowsHold("[Time]"));
    EXPECT_EQ(p.DisplayManager->GetDragSource(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.DoubleClickJustRan(); }, 5000));
    DoubleClickDimension(&menu, "Time");
    EXPECT_TRUE(rowsHold("[Time]"));
}

// The settings and comment dialogs are drawn in the window theme's colours.
TEST(MainWindowByHand, SettingsAndCommentDialogsTakeTheThemesColours) {
    TSmallWindowsEnv env;
    TTheme theme;
    theme.BackgroundColor = 0x2060A0;  // 0x00BBGGRR
    theme.TextColor = 0x40C080;
    const QColor background(0xA0, 0x60, 0x20), text(0x80, 0xC0, 0x40);
    const auto pixel = [](QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); };

    TfrmSettings settings(env.Context(), nullptr);
    settings.ApplyTheme(&theme);
    settings.show();
    EXPECT_EQ(pixel(settings.panBottom, QPoint(3, 3)), background);
    EXPECT_EQ(pixel(settings.panClient, QPoint(2, 2)), background);
    EXPECT_EQ(settings.chkStartMaximized->palette().color(QPalette::WindowText), text);

    TfrmSendComments comments(env.Context(), "");
    comments.ApplyTheme(&theme);
    comments.show();
    EXPECT_EQ(pixel(&comments, QPoint(comments.width() - 3, comments.height() / 2)), background);
    EXPECT_EQ(comments.lblName->palette().color(QPalette::WindowText), text);
    EXPECT_EQ(comments.lblEmail->palette().color(QPalette::WindowText), text);
}

// The tool bar's Help opens the help file's introduction.
TEST(MainWindowByHand, HelpOpensTheIntroduction) {
    cb::extras::HHSetupState({"cubebrowser"});  // as the program's start-up does
    TProgram p;
    QTest::mouseClick(p.Window->tbbHelp, Qt::LeftButton);
    ASSERT_NE(cb::extras::HHHelpWindow(), nullptr);
    EXPECT_EQ(cb::extras::HHHelpWindow()->CurrentTopic(), "/introduction.htm");
    cb::extras::HHCloseAll();
    cb::extras::HHCleanupState();
}
