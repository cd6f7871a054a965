// The main window as a person meets it when something fails and in its
// smaller windows: a gesture whose query fails leaves the view, the ticks
// and the history as they were, with one message; the chart is built from
// the view whenever it shows; the first double click on a half-shown member
// drills it; the window opens with room; the tutorial keeps above the main
// window only and Escape closes it; the copy wizard's fields look as they
// are; the publishing dialog offers the chart only where it goes.
#include "MainWindowTestSupport.h"
#include "SmallWindowsSupport.h"
#include "app/core/query/ChartBuilder.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/PublishDialog.h"
#include "app/ui/dialogs/TutorialDisplay.h"
#include "app/ui/main/MainBottomContainer.h"
#include "app/ui/views/ChartLegendPager.h"
#include "app/ui/views/MainGraphDisplay.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace cb::app;
using cbtest::OnNextModal;
using cbtest::Seen;
using cbtest::TProgram;
using cbtest::TSeen;

namespace {

void DoubleClick(TProgram& p, const std::string& key) {
    const auto cell = p.Cell(key);
    ASSERT_NE(cell.first, -1) << key;
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(cell.first, cell.second));
}

// The average colour of the widget's inner part as it is drawn.
QColor Inside(QWidget* w) {
    const QImage image = w->grab().toImage();
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y)
        for (int x = image.width() / 2; x < image.width() - 4; ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red(), g += c.green(), b += c.blue(), ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

}  // namespace

TEST(MainWindowRoundTwo, AGestureWhoseQueryFailsLeavesTheViewAsItWas) {
    TProgram p;
    TfrmMain& w = *p.Window;
    DoubleClick(p, "[Customer].[All]");
    p.TickMeasure("Units", true);
    w.acUndo->trigger();  // Units off again; a redo waits
    ASSERT_TRUE(p.UI.Informations.empty());
    const TSeen before = Seen(p);
    ASSERT_EQ(before.Redo, 1);

    // The cube file goes away: every query the view needs now fails.
    const std::string cube = p.Folder + "Local Cubes/Tavo_sample.cub";
    std::filesystem::rename(cube, cube + ".away");
    struct Gesture {
        const char* name;
        std::function<void()> run;
    } gestures[] = {
        {"drill a region", [&] { DoubleClick(p, p.Builder().Rows.at(1)); }},
        {"collapse the top", [&] { DoubleClick(p, "[Customer].[All]"); }},
        {"tick a measure", [&] { p.TickMeasure("Units", true); }},
        {"reset the cube", [&] { w.acResetCube->trigger(); }},
        {"empty the cube", [&] { w.acEmptyCube->trigger(); }},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        p.UI.Informations.clear();
        g.run();
        EXPECT_EQ(Seen(p), before);
        // One failure, one message: the query's, with the information icon.
        EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        ASSERT_EQ(p.UI.Informations.size(), 1u);
        EXPECT_EQ(p.UI.Informations[0].rfind("Error building requested data display with error:", 0), 0u);
        // Nothing was reset, and the message says so.
        EXPECT_EQ(p.UI.Informations[0].find("The display will be reset."), std::string::npos);
        EXPECT_NE(p.UI.Informations[0].find("The display stays as it was."), std::string::npos);
        // The window answers again.
        EXPECT_TRUE(w.menuBar()->isEnabled());
        EXPECT_TRUE(w.HomeContainer()->isEnabled());
    }
    p.Shot("round2-01-failed-gestures");

    // Back again: the next gesture works from the view as it was.
    std::filesystem::rename(cube + ".away", cube);
    p.UI.Informations.clear();
    p.TickMeasure("Units", true);
    EXPECT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    EXPECT_EQ(p.Builder().Measures, (TTextList{"[Measures].[Revenue]", "[Measures].[Units]"}));
    EXPECT_EQ(p.Builder().Rows, before.Rows);
    EXPECT_TRUE(p.MeasureTicks()[0]);
    // The history is the one before, with this step on top.
    EXPECT_EQ(p.Builder().UndoList().Count(), before.Undo + 1);
    EXPECT_FALSE(w.acRedo->isEnabled());
    w.acUndo->trigger();
    EXPECT_EQ(Seen(p).Measures, before.Measures);
}

TEST(MainWindowRoundTwo, TheChartIsBuiltFromTheViewWheneverItShows) {
    // Every city on the rows is far more than the chart takes: it closes,
    // whether the (All) members are kept (No) or left out (Yes, and still
    // too many). Back in the small view, the chart shows that view again;
    // without the (All) members there is nothing to chart, and it says so.
    for (const bool hideAll : {false, true}) {
        SCOPED_TRACE(hideAll ? "(All) members left out" : "(All) members kept");
        TProgram p;
        TfrmMain& w = *p.Window;
        w.acShowHideGraph->trigger();
        ASSERT_TRUE(w.ChartPaneShown());
        TfrmMainGraphDisplay* view = w.BottomContainer()->ChartView();
        ASSERT_NE(view, nullptr);
        cb::chart::TChart* chart = w.BottomContainer()->GetChart();
        ASSERT_NE(chart, nullptr);
        p.UI.Answer = hideAll;
        p.DisplayManager->AddToAxisWithUnion("AddCalculatedMembers([Customer].[City].members)", axRows, true);
        EXPECT_FALSE(w.ChartPaneShown());
        EXPECT_EQ(p.UI.Questions.size(), 1u);

        w.acUndo->trigger();
        w.acShowHideGraph->trigger();
        ASSERT_TRUE(w.ChartPaneShown());
        QApplication::processEvents();
        int points = 0;
        for (int s = 0; s < chart->NumberOfSeries(); ++s) points += chart->SeriesAt(s)->PointCount();
        EXPECT_EQ(points, hideAll ? 0 : 1);  // Revenue of (All), shown or left out
        EXPECT_EQ(chart->isHidden(), hideAll);
        EXPECT_EQ(view->lblGraphEmptyText->isVisible(), hideAll);
        if (!hideAll) {
            EXPECT_TRUE(cbtest::SeriesLabelled(*chart, "All"));
        }
        // The legend's page strip says nothing of the big view.
        const auto* pager = view->findChild<TChartLegendPager*>();
        ASSERT_NE(pager, nullptr);
        EXPECT_FALSE(pager->isVisible());
        p.Shot(hideAll ? "round2-03-chart-again-empty" : "round2-02-chart-again");
    }
}

TEST(MainWindowRoundTwo, TheFirstDoubleClickOnAHalfShownMemberDrillsIt) {
    TProgram p;
    TfrmMain& w = *p.Window;
    w.resize(w.minimumSize());
    QApplication::processEvents();
    // Rows enough to run below the grid's bottom edge.
    p.DisplayManager->AddToAxisWithUnion("AddCalculatedMembers([Customer].[Country].members)", axRows, true);
    cb::grid::TExtStringGrid* grid = p.Grid();
    const int bottom = grid->CellArea().Bottom;
    std::string key;
    QPoint at;
    for (int row = 0; row < grid->RowCount() && key.empty(); ++row) {
        const auto r = grid->CellRect(0, row);
        if (r.Top < bottom && r.Bottom > bottom + 3) {
            key = p.DisplayManager->GetCellKey(0, row);
            at = QPoint((r.Left + r.Right) / 2, (r.Top + bottom) / 2);
        }
    }
    ASSERT_FALSE(key.empty()) << "no half-shown row";
    ASSERT_NE(key.find('.'), std::string::npos) << key;  // a member
    QTest::mouseDClick(grid, Qt::LeftButton, {}, at);
    // The member's children are shown: it was drilled.
    const TTextList& rows = p.Builder().Rows;
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(key + ".", 0) == 0; }))
        << key;
    EXPECT_GT(grid->TopRow(), 0);  // it was scrolled into view
    p.Shot("round2-04-half-shown-drilled");
}

TEST(MainWindowRoundTwo, TheWindowOpensWithRoomForTheGridAndTheChart) {
    TProgram p;
    TfrmMain& w = *p.Window;
    const QRect area = w.screen()->availableGeometry();
    EXPECT_EQ(w.minimumSize(), QSize(760, 550));
    EXPECT_EQ(w.width(), std::clamp(area.width() * 4 / 5, 760, 1600));
    EXPECT_EQ(w.height(), std::clamp(area.height() * 7 / 8, 550, 1100));
    w.acShowHideGraph->trigger();
    QApplication::processEvents();
    // The grid keeps rows to read beside the chart.
    EXPECT_GE(w.panRightTop->height(), 150);
    EXPECT_GE(w.panRightBottom->height(), 150);
}

TEST(MainWindowRoundTwo, TheTutorialKeepsOnTopAndEscapeClosesIt) {
    TProgram p;
    TfrmMain& w = *p.Window;
    w.ShowTutorial();
    auto* tutorial = w.findChild<TfrmTutorialDisplay*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->isVisible());
    EXPECT_TRUE(tutorial->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(tutorial->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QTest::keyClick(tutorial, Qt::Key_Escape);
    EXPECT_FALSE(tutorial->isVisible());
    // Shown again from the menu, from its first step.
    w.mmiShowTips->trigger();
    EXPECT_TRUE(tutorial->isVisible());
    EXPECT_EQ(tutorial->CurrentStep(), 0);
}

TEST(MainWindowRoundTwo, TheCopyWizardsFieldsLookAsEnabledOrDisabledAsTheyAre) {
    cbtest::TSmallWindowsEnv env;
    TfrmCopyCubeWizard wizard(env.Context());
    wizard.show();
    QApplication::processEvents();
    auto* page = wizard.TargetPage();
    ASSERT_TRUE(page->editCubeName->isEnabled());
    ASSERT_FALSE(page->editZipPassword->isEnabled());
    const QColor editable = Inside(page->editCubeName);
    const QColor disabled = Inside(page->editZipPassword);
    // An editable field is drawn light (as its palette's base); a disabled
    // one greyed, never lighter than the editable one.
    EXPECT_EQ(editable, page->editCubeName->palette().color(QPalette::Active, QPalette::Base));
    EXPECT_GE(editable.lightness(), 240);
    EXPECT_LT(disabled.lightness(), editable.lightness());
    cbtest::SaveScreenshot(wizard, "round2-05-copy-wizard-fields.png");
}

TEST(MainWindowRoundTwo, TheChartGoesOnlyIntoReportsThatTakeIt) {
    TProgram p;
    TfrmMain& w = *p.Window;
    w.acShowHideGraph->trigger();
    ASSERT_TRUE(w.ChartPaneShown());
    bool checked = false;
    OnNextModal<TfrmExport>([&](TfrmExport* dialog) {
        auto* box = dialog->chkIncludeGraphInExport;
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
        for (QRadioButton* format : {dialog->rbPDF, dialog->rbRTF}) {
            QTest::mouseClick(format, Qt::LeftButton, {}, QPoint(8, format->height() / 2));
            EXPECT_TRUE(format->isChecked());
            EXPECT_FALSE(box->isEnabled());
            EXPECT_FALSE(box->isChecked());
        }
        cbtest::SaveScreenshot(*dialog, "round2-06-publish-pdf.png");
        for (QRadioButton* format : {dialog->rbHTML, dialog->rbExcel}) {
            QTest::mouseClick(format, Qt::LeftButton, {}, QPoint(8, format->height() / 2));
            EXPECT_TRUE(box->isEnabled());
            EXPECT_FALSE(box->isChecked());  // still unticked
        }
        checked = true;
        dialog->reject();
    });
    w.acExportCube->trigger();
    EXPECT_TRUE(checked);
}
