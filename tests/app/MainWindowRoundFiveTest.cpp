// The main window as a person meets it, round five: a drag across the chart
// neither zooms nor pans it (its axes follow every later view); Highlight
// Entire Row colours the whole row, its captions too; a modal window whose
// view or owner goes while it is up takes nothing down with it; dialogs are
// dialogs (no maximise button asked for, a size of their own, their own
// titles).
#include "MainWindowTestSupport.h"
#include "app/ui/dialogs/CommentDialog.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/MessageDialog.h"
#include "app/ui/dialogs/OpenCubeDialog.h"
#include "app/ui/dialogs/PublishDialog.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/dialogs/SettingsDialog.h"
#include "app/ui/main/HomeContainer.h"
#include "app/ui/views/CurrentViewTextDisplay.h"
#include "app/ui/views/GridDisplay.h"
#include "chart/axis/ChartAxis.h"
#include "tests/common/ModalSupport.h"

#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace cb::app;
using cbtest::TProgram;

namespace {

void DoubleClickKey(TProgram& p, const std::string& key) {
    const auto cell = p.Cell(key);
    ASSERT_NE(cell.first, -1) << key;
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(cell.first, cell.second));
}

// A press, moves and a release of one button across the widget.
void Drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to) {
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, button);
    for (int i = 1; i <= 8; ++i) send(QEvent::MouseMove, from + (to - from) * i / 8, button);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(MainWindowRoundFive, ADragAcrossTheChartLeavesItsAxesToTheView) {
    cbtest::TChartProgram p;
    cb::chart::TChart& chart = p.Chart();
    EXPECT_FALSE(chart.Zoom().Allow);
    EXPECT_EQ(chart.AllowPanning(), cb::chart::pmNone);
    EXPECT_EQ(chart.ScrollMouseButton(), cb::chart::mbMiddle);
    // The drags a person makes over the bars: to the lower right (a zoom
    // where zooming is on), back to the upper left, and with the other
    // buttons (panning where it is on).
    chart.grab();
    const cb::gfx::TRect r = chart.ChartRect();
    const QPoint topLeft(r.Left + (r.Right - r.Left) / 5, r.Top + (r.Bottom - r.Top) / 5);
    const QPoint bottomRight(r.Right - (r.Right - r.Left) / 5, r.Bottom - (r.Bottom - r.Top) / 5);
    for (auto [button, from, to] :
         {std::tuple{Qt::LeftButton, topLeft, bottomRight}, std::tuple{Qt::LeftButton, bottomRight, topLeft},
          std::tuple{Qt::RightButton, topLeft, bottomRight}, std::tuple{Qt::MiddleButton, bottomRight, topLeft}}) {
        SCOPED_TRACE(button);
        Drag(&chart, button, from, to);
        EXPECT_FALSE(chart.Zoomed());
        for (cb::chart::TChartAxis* axis : {&chart.LeftAxis(), &chart.BottomAxis()}) EXPECT_TRUE(axis->Automatic());
    }
    // The next view is charted on axes of its own: the units top at far less
    // than the revenue.
    const double revenueTop = chart.LeftAxis().Maximum();
    p.TickMeasure("Units", true);
    ASSERT_NE(cbtest::Ticked(p.View()->pmMeasure), "");
    for (QAction* a : p.View()->pmMeasure->actions())
        if (a->text().contains("Units")) a->trigger();
    chart.grab();
    EXPECT_LT(chart.LeftAxis().Maximum(), revenueTop / 10);
    p.Shot("round-five-chart-after-drags");
}

// The colour a person sees in a cell, near its right edge (clear of its text).
QColor CellColour(const QImage& image, const cb::grid::TExtStringGrid& grid, int col, int row) {
    const auto r = grid.CellRect(col, row);
    return image.pixelColor(r.Right - 3, (r.Top + r.Bottom) / 2);
}

TEST(MainWindowRoundFive, HighlightEntireRowColoursTheRowsCaptionsToo) {
    TProgram p;
    DoubleClickKey(p, "[Customer].[All]");
    const auto [capCol, row] = p.Cell("[Customer].[All].[Asia]");
    ASSERT_NE(row, -1);
    cb::grid::TExtStringGrid& grid = *p.Grid();
    const int dataCol = grid.ColCount() - 1;
    ASSERT_EQ(p.DisplayManager->GetCellKey(dataCol, row), "d");
    TfrmGridDisplay* view = p.Window->HomeContainer()->GridView();
    // A value cell clicked, then the pop-up menu's Highlight Entire Row.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, p.Centre(dataCol, row));
    QTest::mouseClick(&grid, Qt::RightButton, {}, p.Centre(dataCol, row));
    view->pmGridPopup();
    view->pmiRowSelect->trigger();
    ASSERT_TRUE(view->pmiRowSelect->isChecked());
    const QImage image = grid.grab().toImage();
    const QColor selected = CellColour(image, grid, dataCol, row);
    EXPECT_EQ(CellColour(image, grid, capCol, row), selected) << "the row's caption stays plain";
    EXPECT_NE(CellColour(image, grid, capCol, row - 1), selected) << "the row above is highlighted too";
    p.Shot("round-five-entire-row");
    // A click ends it, and the row's caption is plain again.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, p.Centre(dataCol, row - 1));
    const QImage after = grid.grab().toImage();
    EXPECT_EQ(CellColour(after, grid, capCol, row), CellColour(after, grid, capCol, row + 1));
}

TEST(MainWindowRoundFive, AMemberSelectionWhoseViewWentMeanwhileChangesNothing) {
    TProgram p;
    const auto before = cbtest::Seen(p);
    // The cube closes while the member selection is up (its grid view goes);
    // then the person presses OK.
    bool shown = false;
    cbtest::OnNextModal<TfrmSelectMembersForDisplay>([&](TfrmSelectMembersForDisplay* window) {
        shown = true;
        p.Window->CloseCube();
        window->btnOK->click();
    });
    DoubleClickKey(p, "[Customer]");
    EXPECT_TRUE(shown);
    EXPECT_FALSE(p.DisplayManager->IsCubeOpen());
    EXPECT_EQ(p.Window->HomeContainer()->GridView(), nullptr);
    EXPECT_EQ(p.Builder().Rows, before.Rows);
    EXPECT_EQ(p.Builder().UndoList().Count(), before.Undo);
}

TEST(MainWindowRoundFive, ASummaryWhoseOwnerWentMeanwhileIsGoneWithIt) {
    TProgram p;
    TfrmGridDisplay* view = p.Window->HomeContainer()->GridView();
    bool shown = false;
    // The main window goes while the summary is up, and takes the summary along.
    cbtest::OnNextModal<TfrmCurrentViewTextDisplay>([&](TfrmCurrentViewTextDisplay*) {
        shown = true;
        p.Window.reset();
    });
    view->pmiDescribecurrentdisplayClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Dialogs ask for a title and a close button only, keep the size they are
// made for (so that no window manager offers to maximise them) and carry
// their own titles.
TEST(MainWindowRoundFive, DialogsAreDialogsWithTitlesOfTheirOwn) {
    TProgram p;
    const TAppContext context{p.Log.get(), p.Config.get(), &p.UI};
    struct TCase {
        std::string Title;
        std::function<std::unique_ptr<QDialog>()> Make;
    };
    const TCase cases[] = {
        {QApplication::applicationName().toStdString(), [] { return std::make_unique<TfrmUI>(); }},
        {"Open Cube", [&] { return std::make_unique<TfrmOpenCube>(nullptr, "", context); }},
        {"Publish Report",
         [&] { return std::make_unique<TfrmExport>(p.DisplayManager.get(), context, p.Window.get()); }},
        {"Select Members For Display",
         [&] { return std::make_unique<TfrmSelectMembersForDisplay>(context, p.Window.get()); }},

        {"Tavo Browser Settings",
         [&] { return std::make_unique<TfrmSettings>(context, p.DisplayManager.get(), p.Window.get()); }},
        {"Contact Us", [&] { return std::make_unique<TfrmSendComments>(context, "", p.Window.get()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        std::unique_ptr<QDialog> dialog = c.Make();
        EXPECT_EQ(dialog->windowTitle().toStdString(), c.Title);
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    }
    // The copy wizard keeps the program's name and its minimise button, and
    // offers no maximise button either.
    TfrmCopyCubeWizard wizard(context, p.Window.get());
    EXPECT_EQ(wizard.windowTitle(), QApplication::applicationName());
    EXPECT_EQ(wizard.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(wizard.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(wizard.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(wizard.minimumSize(), wizard.maximumSize());
}

}  // namespace
