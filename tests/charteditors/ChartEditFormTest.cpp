// The chart editor dialog opened on the program's chart (the chart view after
// a real query on the sample cube): every page visited with QTest, one change
// per page seen in a rendering of the chart, and the Cancel paths.
#include "ChartEditorTestSupport.h"
#include "XYZSeriesSupport.h"

#include "chart/axis/ChartAxis.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/StandardTools.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/tools/CursorTool.h"
#include "chart/tools/NearestTool.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/controls/ChartGrid.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/dialog/AxisPage.h"
#include "charteditors/dialog/ChartEditForm.h"
#include "charteditors/dialog/ExtraLegendEditor.h"
#include "charteditors/dialog/GeneralPage.h"
#include "charteditors/dialog/LegendPage.h"
#include "charteditors/dialog/PagingPage.h"
#include "charteditors/dialog/PanelPage.h"
#include "charteditors/dialog/TitlePage.h"
#include "charteditors/dialog/ToolsPage.h"
#include "charteditors/dialog/View3DPage.h"
#include "charteditors/dialog/WallPage.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/series/SeriesTab.h"
#include "chartexport/core/PlotExportFormat.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/navigator/PlotNavigator.h"
#include "extras/HelpHook.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/common/DeferredDeletes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;
using namespace cbtest::dialog;

namespace {

// The first column from the left holding dark ink in the middle rows.
int FirstInkColumn(const QImage& image) {
    // The scan starts at column 2, so a border on the image's edge is not taken for ink. It looks
    // only at rows from a quarter to three quarters of the height, and lightness below 90 counts
    // as dark.
    for (int x = 2; x < image.width(); ++x)
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            if (image.pixelColor(x, y).lightness() < 90) return x;
    // With no ink found it returns the width, which is greater than any column the loop could
    // return.
    return image.width();
}
// The runs of saturated (series) colour along the row at 80% height.
int BarsAcross(const QImage& image) {
    // runs counts the series-coloured stretches along one row; inRun says whether the last pixel
    // looked at was such a colour.
    int runs = 0;
    bool inRun = false;
    const int y = image.height() * 8 / 10;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // A pixel counts as series colour when its HSV saturation is above 110 and its value above
        // 60, which leaves out greys, white and near-black.
        const bool on = c.hsvSaturation() > 110 && c.value() > 60;
        // A run is counted only where an off pixel turns into an on pixel, so bars that touch with
        // no gap between them count as one.
        if (on && !inRun) ++runs;
        inRun = on;
    }
    return runs;
}
// As the shifts show, TColor keeps red in its lowest byte, then green, then blue. So 0x00C000
// becomes red 0, green 192, blue 0, and the returned test accepts any pixel within 11 of that on
// every channel.
std::function<bool(QColor)> Near(TColor color) {
    const QColor want(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    return [want](QColor c) {
        return std::abs(c.red() - want.red()) < 12 && std::abs(c.green() - want.green()) < 12 &&
               std::abs(c.blue() - want.blue()) < 12;
    };
}

// The editor is opened on the series list. Each Chart sub-page is then visited, and its page
// editor must exist and be visible. Each main page follows, with a screenshot saved at every step,
// and Escape at the end must hide the dialog.
TEST_F(ChartEditor, EveryPageShowsItsEditorAndIsPhotographed) {
    auto form = Open();
    // Only the first eight characters of the caption are compared; the rest names the chart.
    EXPECT_EQ(form->windowTitle().left(8), "Editing ");
    // The series list has one row per series in the chart, and the first row is current at start.
    EXPECT_EQ(form->LBSeries->count(), chart->NumberOfSeries());
    EXPECT_EQ(form->LBSeries->currentRow(), 0);
    Shot(form.get(), "charteditor_series");
    const struct {
        QWidget* tab;
        int page;
        const char* shot;
    } pages[] = {
        {form->TabGeneral, cetGeneral, "charteditor_general"}, {form->TabAxis, cetAxis, "charteditor_axis"},
        {form->TabTitle, cetTitles, "charteditor_titles"},     {form->TabLegend, cetLegend, "charteditor_legend"},
        {form->TabPanel, cetPanel, "charteditor_panel"},       {form->TabPaging, cetPaging, "charteditor_paging"},
        {form->TabWalls, cetWalls, "charteditor_walls"},       {form->Tab3D, cet3D, "charteditor_3d"}};
    for (const auto& p : pages) {
        ClickTab(form->SubPage, p.tab);
        // This is an ASSERT and not an EXPECT, so a page editor that was never built stops the
        // test before the next line uses the null pointer.
        ASSERT_NE(form->PageEditor(p.page), nullptr) << p.shot;
        EXPECT_TRUE(form->PageEditor(p.page)->isVisible()) << p.shot;
        Shot(form.get(), p.shot);
    }
    ClickTab(form->MainPage, form->TabTools);
    ASSERT_NE(form->ToolsPage(), nullptr);
    Shot(form.get(), "charteditor_tools");
    ClickTab(form->MainPage, form->TabPrint);
    Shot(form.get(), "charteditor_print");
    ClickTab(form->MainPage, form->TabSeries);
    Shot(form.get(), "charteditor_seriespage");
    ClickTab(form->MainPage, form->TabData);
    Shot(form.get(), "charteditor_data");
    ClickTab(form->MainPage, form->TabExport);
    Shot(form.get(), "charteditor_export");
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// Each block makes one change through a page's own widgets and compares a rendering of the chart
// with an earlier one. Where a later block measures the same thing, the change is undone first.
TEST_F(ChartEditor, AChangeOnEachPageShowsInTheChart) {
    auto form = Open();
    const QRect all = chart->rect();
    const QImage before = Render(chart);
    // The picture before any change is saved beside the screenshots, so the changes can be
    // compared by eye.
    before.save(QString(CB_BIN_DIR) + "/../screenshots/charteditor_chart_before.png");
    TChartSeries* first = chart->SeriesAt(0);

    // Series list: unticking the first series takes its colours off the chart.
    const int colours = CountPixels(before, all, Saturated);
    // More than 200 saturated pixels are needed at the start, or the drop below a quarter would
    // prove little.
    ASSERT_GT(colours, 200);
    const QRect check = form->LBSeries->visualItemRect(form->LBSeries->item(0));
    // The click lands at kCheckLeft + 6 on the first item's middle row, inside its check box, so
    // it toggles the series instead of only selecting the row.
    QTest::mouseClick(form->LBSeries->viewport(), Qt::LeftButton, {},
                      QPoint(TChartListBox::kCheckLeft + 6, check.center().y()));
    EXPECT_FALSE(first->Active());
    // The test asks for less than a quarter of the coloured pixels and not for none, so some
    // saturated pixels may still be drawn.
    EXPECT_LT(CountPixels(Render(chart), all, Saturated), colours / 4);
    QTest::mouseClick(form->LBSeries->viewport(), Qt::LeftButton, {},
                      QPoint(TChartListBox::kCheckLeft + 6, check.center().y()));
    // This is an ASSERT, because the blocks below measure a chart in which the first series is
    // shown.
    ASSERT_TRUE(first->Active());

    // General: a left margin of 60 moves the left axis' labels right.
    auto* general = SubPage<TFormPlotGeneral>(*form, form->TabGeneral, cetGeneral);
    const int inkStart = FirstInkColumn(Render(chart));
    // A left margin of 60 must reach the chart at once and push the first ink at least 40 pixels
    // to the right.
    Type(general->UDLeftMa, "60");
    EXPECT_EQ(chart->MarginLeft(), 60);
    EXPECT_GE(FirstInkColumn(Render(chart)), inkStart + 40);
    // The margin goes back to 0 so that the Axis block measures labels at their first place.
    Type(general->UDLeftMa, "0");

    // Axis: hiding the left axis' labels takes their ink away.
    auto* axis = SubPage<TFormPlotAxis>(*form, form->TabAxis, cetAxis);
    EXPECT_EQ(axis->Axis(), &chart->LeftAxis());
    // The labels' area is the strip left of the plot, from x 0 to ChartRect().Left, over the full
    // height; ChartRect is valid after the render above.
    const QRect labels(0, 0, chart->ChartRect().Left, chart->height());
    const int labelInk = CountPixels(Render(chart), labels, Dark);
    ASSERT_GT(labelInk, 20);
    // Page 2 of the Axis page's control holds the Labels check box clicked next.
    ClickTab(axis->PageControl, axis->PageControl->widget(2));
    Click(axis->CBLabels);
    EXPECT_FALSE(chart->LeftAxis().Labels());
    // The test asks for less than half, not zero, because other dark pixels such as the axis line
    // may lie in the same strip.
    EXPECT_LT(CountPixels(Render(chart), labels, Dark), labelInk / 2);
    Click(axis->CBLabels);

    // Titles: a typed title appears at the top.
    auto* titles = SubPage<TFormPlotTitle>(*form, form->TabTitle, cetTitles);
    // Visible is ticked only when it is off, since a hidden title would draw nothing whatever is
    // typed.
    if (!titles->CBVisible->isChecked()) Click(titles->CBVisible);
    // The title's font is blue: its ink is dark or coloured.
    const auto titleInk = [](QColor c) { return Dark(c) || Saturated(c); };
    const QRect top(0, 0, chart->width(), chart->ChartRect().Top);
    // The ink above the plot is counted before typing, so only the growth is judged.
    const int topInk = CountPixels(Render(chart), top, titleInk);
    titles->MText->setFocus();
    // Selecting all first makes the typed text replace the title instead of adding to it; wide "W"
    // letters give plenty of ink.
    titles->MText->selectAll();
    QTest::keyClicks(titles->MText, "WWWWWWWW");
    ASSERT_EQ(chart->Title().Text(), std::vector<std::string>{"WWWWWWWW"});
    const QImage titled = Render(chart);
    // At least 20 more pixels of title ink must appear above the plot.
    EXPECT_GT(CountPixels(titled, QRect(0, 0, chart->width(), chart->ChartRect().Top), titleInk), topInk + 20);

    // Legend: hiding it takes its box away.
    auto* legend = SubPage<TFormPlotLegend>(*form, form->TabLegend, cetLegend);
    ASSERT_TRUE(chart->Legend().Visible());
    // This render is made only for its layout, because ChartRect is read from the last drawing.
    Render(chart);
    const int plotBottom = chart->ChartRect().Bottom;
    Click(legend->CBShow);
    EXPECT_FALSE(chart->Legend().Visible());
    Render(chart);
    EXPECT_GT(chart->ChartRect().Bottom, plotBottom + 10);  // the plot takes the legend's room
    // The legend is shown again for the blocks that follow.
    Click(legend->CBShow);

    // Panel: a green panel.
    auto* panel = SubPage<TFormPlotPanel>(*form, form->TabPanel, cetPanel);
    // The panel's colour is kept so it can be put back after the walls block.
    const TColor panelColor = chart->Color();
    // The colour dialog that the button opens is answered with 0x00C000.
    cbtest::ChooseColorInNextDialog(0x00C000);
    Click(panel->BPanelColor);
    EXPECT_EQ(chart->Color(), TColor(0x00C000));
    // More than four green pixels per column of the chart's width must appear.
    EXPECT_GT(CountPixels(Render(chart), all, Near(0x00C000)), all.width() * 4);
    // Choosing a colour must untick "default colour" and leave it enabled, so the default can be
    // ticked back.
    EXPECT_FALSE(panel->CBColorDef->isChecked());
    EXPECT_TRUE(panel->CBColorDef->isEnabled());

    // Walls: the back wall's transparency decides whether the green panel
    // shows through the plot.
    auto* walls = SubPage<TFormPlotWall>(*form, form->TabWalls, cetWalls);
    // Tab 3 of the walls' tab bar is the back wall, as the next line checks.
    QTest::mouseClick(walls->TabSubWalls, Qt::LeftButton, {}, walls->TabSubWalls->tabRect(3).center());
    EXPECT_EQ(walls->Wall(), static_cast<TChartWall*>(&chart->BackWall()));
    const int green = CountPixels(Render(chart), all, Near(0x00C000));
    const bool transparent = chart->BackWall().Transparent();
    EXPECT_EQ(walls->CBTransp->isChecked(), transparent);
    Click(walls->CBTransp);
    EXPECT_EQ(chart->BackWall().Transparent(), !transparent);
    // The change in green pixels must be larger than 20 per column in either direction, since the
    // wall may start out transparent or not.
    EXPECT_GT(std::abs(CountPixels(Render(chart), all, Near(0x00C000)) - green), all.width() * 20);
    Click(walls->CBTransp);
    // The panel colour is put back so that later renders are not green.
    chart->SetColor(panelColor);

    // Paging: with five points, one a page leaves one bar drawn.
    for (int i = 0; i < 4; ++i) first->AddValue(1e8 + 1e7 * i, "p" + std::to_string(i));
    // The loop above adds values 1e8, 1.1e8, 1.2e8 and 1.3e8 with labels p0 to p3; with the point
    // the series had, that makes five.
    auto* paging = SubPage<TFormPlotPage>(*form, form->TabPaging, cetPaging);
    const int barsBefore = BarsAcross(Render(chart));
    EXPECT_GE(barsBefore, 3);  // neighbouring bars may touch
    // With one point per page the five points give five pages, the label reads "Page 1 of 5", and
    // only one bar crosses the row at 80% height.
    Type(paging->UDPointsPerPage, "1");
    EXPECT_EQ(chart->MaxPointsPerPage(), 1);
    EXPECT_EQ(chart->NumPages(), 5);
    EXPECT_EQ(paging->LabelPages->text(), "Page 1 of 5");
    EXPECT_EQ(BarsAcross(Render(chart)), 1);
    // Page numbers count from 1, so the Next button moves to page 2.
    Click(paging->ChartPageNavigator1->Button(cb::chartexport::nbNext));
    EXPECT_EQ(chart->Page(), 2);
    EXPECT_EQ(paging->LabelPages->text(), "Page 2 of 5");
    // Points per page goes back to 0 before the 3D block renders.
    Type(paging->UDPointsPerPage, "0");

    // 3D: turning 3D off changes the picture; Views page leaves it as it is.
    auto* view3D = SubPage<TFormPlot3D>(*form, form->Tab3D, cet3D);
    const QImage in3D = Render(chart);
    Click(view3D->CBView3d);
    // The check box and the chart must agree after the click, whichever way 3D started.
    EXPECT_EQ(chart->View3D(), view3D->CBView3d->isChecked());
    // QImage comparison is by pixels, so any change in the drawing passes.
    EXPECT_NE(Render(chart), in3D);
}

TEST_F(ChartEditor, CancelPathsChangeNothing) {
    auto form = Open();
    auto* axis = SubPage<TFormPlotAxis>(*form, form->TabAxis, cetAxis);
    TChartAxis& left = chart->LeftAxis();
    const double minimum = left.Minimum();
    const bool automatic = left.AutomaticMinimum();
    // OnNextModal runs its handler on the next modal window to open. Here the Minimum dialog gets
    // "123" typed and is closed with Escape, so the axis must keep both its minimum and its
    // automatic flag.
    cbtest::OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TAxisMaxMin*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->windowTitle().startsWith("Minimum "));
        QTest::keyClicks(d->EMaximum, "123");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Click(axis->BAxisMin);
    EXPECT_EQ(left.Minimum(), minimum);
    EXPECT_EQ(left.AutomaticMinimum(), automatic);

    // A bad number keeps the limit dialog open and changes nothing; then OK.
    cbtest::OnNextModal([](QWidget* w) {
        // The limit dialog gets "abc" and OK. The error box that follows is the next modal window,
        // and its handler closes it and queues a second try with -5.
        auto* d = dynamic_cast<TAxisMaxMin*>(w);
        ASSERT_NE(d, nullptr);
        d->EMaximum->setText("abc");
        cbtest::OnNextModal([d](QWidget* box) {
            EXPECT_NE(box, d);  // the error message
            QTest::keyClick(box, Qt::Key_Escape);
            // A zero-delay timer runs the retry only after the error box's loop has ended and
            // control is back in the limit dialog; the second OK then accepts -5.
            QTimer::singleShot(0, [d] {
                d->EMaximum->setText("-5");
                d->BitBtn1->click();
            });
        });
        d->BitBtn1->click();
    });
    Click(axis->BAxisMin);
    EXPECT_EQ(left.Minimum(), -5);
    // A minimum set by hand turns its automatic flag off.
    EXPECT_FALSE(left.AutomaticMinimum());

    // The tools gallery cancelled adds nothing; a delete answered No keeps the tool.
    ClickTab(form->MainPage, form->TabTools);
    TFormPlotTools* tools = form->ToolsPage();
    const int count = chart->Tools().Count();
    // The tools gallery closed with Escape must add no tool.
    cbtest::OnNextModal([](QWidget* w) {
        ASSERT_NE(dynamic_cast<TPlotToolsGallery*>(w), nullptr);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    Click(tools->BAdd);
    EXPECT_EQ(chart->Tools().Count(), count);
    // OK in the gallery, with at least two tool types listed, adds one tool.
    cbtest::OnNextModal([](QWidget* w) {
        auto* g = dynamic_cast<TPlotToolsGallery*>(w);
        ASSERT_NE(g, nullptr);
        EXPECT_GE(g->LBTool->count(), 2);
        g->BOk->click();
    });
    Click(tools->BAdd);
    ASSERT_EQ(chart->Tools().Count(), count + 1);
    {
        // TConfirmAnswer answers the delete question with No, and Count shows the question was
        // asked exactly once.
        cbtest::TConfirmAnswer no(false);
        Click(tools->BDelete);
        EXPECT_EQ(no.Count, 1);
    }
    EXPECT_EQ(chart->Tools().Count(), count + 1);
    {
        // The same question answered Yes deletes the tool added above.
        cbtest::TConfirmAnswer yes(true);
        Click(tools->BDelete);
    }
    EXPECT_EQ(chart->Tools().Count(), count);
}

// Each case writes a stored place and size, then builds the dialog; SetChart must keep it on the
// primary screen's available area. Widths and heights below 100 become 100, and a size larger than
// the screen becomes the screen's size. For example, a 300 by 200 dialog stored past the bottom
// right moves to screen right + 1 - 300 and bottom + 1 - 200, which puts its far edges on the
// screen's edges.
TEST_F(ChartEditor, StoredPlaceIsKeptOnTheScreenThatHoldsIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int left, top, width, height;
        QPoint expected;
        QSize size;
    } cases[] = {
        {-50, -30, 40, 30, screen.topLeft(), {100, 100}},
        {screen.right() + 500,
         screen.bottom() + 500,
         300,
         200,
         QPoint(screen.right() + 1 - 300, screen.bottom() + 1 - 200),
         {300, 200}},
        {20, 30, 400, 300, QPoint(20, 30), {400, 300}},
        // A stored size past the screen is held to it (20000 x 20000 made a
        // backing store of 1.6 GB, INT_MAX more than any).
        {0, 0, 20000, 20000, screen.topLeft(), screen.size()},
        {0, 0, INT_MAX, INT_MAX, screen.topLeft(), screen.size()},
        {0, 0, INT_MIN + 1, -1, screen.topLeft(), {100, 100}},
    };
    for (const auto& c : cases) {
        WriteEditorSettingInteger("Left", c.left);
        WriteEditorSettingInteger("Top", c.top);
        WriteEditorSettingInteger("Width", c.width);
        WriteEditorSettingInteger("Height", c.height);
        TChartEditForm form;
        ASSERT_TRUE(form.RememberPosition);
        form.SetChart(chart);
        // The stored left is printed on failure to name the case.
        EXPECT_EQ(form.pos(), c.expected) << c.left;
        EXPECT_EQ(form.size(), c.size) << c.left;
    }
}

// Each dialog is built in its own braces so it is destroyed before the settings are read. A dialog
// closed at kEditorDefaultWidth by kEditorDefaultHeight must leave Width and Height unstored,
// which reads back as -1, while 500 by 400 is stored as given.
TEST_F(ChartEditor, ClosingAtTheDefaultSizeStoresNoSize) {
    {
        TChartEditForm form;
        form.SetChart(chart);
        form.resize(kEditorDefaultWidth, kEditorDefaultHeight);
    }
    EXPECT_EQ(ReadEditorSettingInteger("Width", -1), -1);
    EXPECT_EQ(ReadEditorSettingInteger("Height", -1), -1);
    {
        TChartEditForm form;
        form.SetChart(chart);
        form.resize(500, 400);
    }
    EXPECT_EQ(ReadEditorSettingInteger("Width", -1), 500);
    EXPECT_EQ(ReadEditorSettingInteger("Height", -1), 400);
}

// The dialog keeps its size while every page is opened, and closing it
// then stores no size.
TEST_F(ChartEditor, EveryPageFitsTheDialogsOwnSize) {
    {
        // RememberSize must be on, or the absence of a stored size at the end would prove nothing.
        TChartEditForm form;
        ASSERT_TRUE(form.RememberSize);
        form.SetChart(chart);
        form.show();
        QCoreApplication::processEvents();
        const QSize size(kEditorDefaultWidth, kEditorDefaultHeight);
        // The dialog must open at the default size and keep it through every sub-page and main
        // page, since a page that grew it would leave a size to store.
        EXPECT_EQ(form.size(), size);
        for (QWidget* sub : {form.TabGeneral, form.TabAxis, form.TabTitle, form.TabLegend, form.TabPanel,
                             form.TabPaging, form.TabWalls, form.Tab3D, form.TabSeriesList}) {
            ClickTab(form.SubPage, sub);
            QCoreApplication::processEvents();
            EXPECT_EQ(form.size(), size) << form.SubPage->tabText(form.SubPage->indexOf(sub)).toStdString();
        }
        for (QWidget* main : {form.TabSeries, form.TabData, form.TabTools, form.TabExport, form.TabPrint}) {
            ClickTab(form.MainPage, main);
            QCoreApplication::processEvents();
            EXPECT_EQ(form.size(), size) << form.MainPage->tabText(form.MainPage->indexOf(main)).toStdString();
        }
        form.close();
    }
    EXPECT_EQ(ReadEditorSettingInteger("Width", -1), -1);
    EXPECT_EQ(ReadEditorSettingInteger("Height", -1), -1);
}

// A hidden start page moves the dialog to another visible sub-page: Legend for Titles and Walls
// for 3D. With the sub-pages 0 to 8 all hidden, the first main page goes, and the dialog opens on
// main page 2, or on 3 when Data is hidden too; Tools opens main page 3.
TEST_F(ChartEditor, StartPageSkipsHiddenPages) {
    const struct {
        int start;
        std::set<int> hidden;
        int subPage;  // -1: a main page
        int mainPage;
    } cases[] = {
        {cetTitles, {cetTitles}, cetLegend, 0},
        {cet3D, {cet3D}, cetWalls, 0},
        {cetGeneral, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1, 2},
        {cetGeneral, {0, 1, 2, 3, 4, 5, 6, 7, 8, cetData}, -1, 3},
        {cetTools, {}, -1, 3},
    };
    for (const auto& c : cases) {
        auto form = Open([&](TChartEditForm& f) {
            f.StartPage = c.start;
            f.HiddenPages = c.hidden;
        });
        if (c.subPage >= 0) {
            EXPECT_EQ(form->MainPage->currentWidget(), form->TabChart);
            EXPECT_EQ(form->SubPage->currentIndex(), c.subPage) << c.start;
        } else {
            EXPECT_EQ(form->MainPage->currentIndex(), c.mainPage) << c.start;
        }
        // The first main page is hidden exactly when all nine sub-page numbers 0 to 8 are hidden,
        // and in these cases that is when the hidden set has nine or more members.
        EXPECT_EQ(form->MainPage->isTabVisible(0), c.hidden.size() < 9);
    }
}

// The Data page shows the chart's points with buttons for the label column;
// the Export page is the export dialog without its Close button, its
// Native page hidden with that page of the editor.
TEST_F(ChartEditor, DataAndExportPagesShowTheChart) {
    // Export formats are registered so the Export page has something to list.
    cb::chartexport::RegisterChartExportFormats();
    for (bool nativeHidden : {false, true}) {
        SCOPED_TRACE(nativeHidden ? "native hidden" : "native shown");
        auto form = Open([&](TChartEditForm& f) {
            if (nativeHidden) f.HiddenPages = {cetExportNative};
        });
        ClickTab(form->MainPage, form->TabData);
        auto* grid = form->TabData->findChild<TChartGrid*>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->Chart(), chart);
        EXPECT_TRUE(grid->HasPoints());
        auto* text = form->TabData->findChild<QToolButton*>("SBGridText");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "Show labels");
        // The labels button toggles the grid's label column from whatever state it starts in.
        const bool labels = grid->ShowLabels();
        Click(text);
        EXPECT_EQ(grid->ShowLabels(), !labels);
        ClickTab(form->MainPage, form->TabExport);
        auto* exporter = form->TabExport->findChild<cb::chartexport::TPlotExportForm*>();
        ASSERT_NE(exporter, nullptr);
        EXPECT_TRUE(exporter->isVisible());
        // When the export dialog is set inside the editor, its own Close button is hidden.
        EXPECT_FALSE(exporter->BClose->isVisible());
        EXPECT_GT(exporter->LBFormat->count(), 0);
        QTabWidget* pages = exporter->PageControl1;
        // The export dialog's Native tab is visible exactly when the editor's Native page is not
        // hidden.
        EXPECT_EQ(pages->isTabVisible(pages->indexOf(exporter->TabNative)), !nativeHidden);
    }
}

TEST_F(ChartEditor, SeriesButtonsFollowStyleFlagsAndSelection) {
    // The series is duplicated so that two rows can be selected below.
    DuplicateSeries(*chart->SeriesAt(0));
    auto form = Open();
    ASSERT_GE(chart->NumberOfSeries(), 2);
    TChartSeries* s = chart->SeriesAt(0);
    const struct {
        unsigned style;
        bool del, change, clone;
    } cases[] = {{0, true, true, true}, {2, true, false, true}, {1, false, true, false}, {8, true, true, false}};
    for (const auto& c : cases) {
        s->SetStyle(c.style);
        form->LBSeries->setCurrentRow(0);
        form->RefreshButtons();
        EXPECT_EQ(form->BDeleteSeries->isEnabled(), c.del) << c.style;
        EXPECT_EQ(form->BChangeTypeSeries->isEnabled(), c.change) << c.style;
        EXPECT_EQ(form->BCloneSeries->isEnabled(), c.clone) << c.style;
    }
    s->SetStyle(0);
    form->LBSeries->item(0)->setSelected(true);
    form->LBSeries->item(1)->setSelected(true);
    form->RefreshButtons();
    EXPECT_TRUE(form->BDeleteSeries->isEnabled());
    // With two rows selected, Delete stays on, but Rename, Clone and both move buttons are off.
    for (QWidget* w : {static_cast<QWidget*>(form->BRenameSeries), static_cast<QWidget*>(form->BCloneSeries),
                       static_cast<QWidget*>(form->BMoveUP), static_cast<QWidget*>(form->BMoveDown)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(ChartEditor, SeriesAreRenamedClonedAndMoved) {
    auto form = Open();
    const int n = chart->NumberOfSeries();
    // AskText takes the place of the text prompt, so renaming opens no modal window; returning
    // true stands for OK.
    form->AskText = [](const QString&, const QString&, QString& text) {
        text = "Renamed";
        return true;
    };
    Click(form->BRenameSeries);
    EXPECT_EQ(chart->SeriesAt(0)->Title(), "Renamed");
    Click(form->BCloneSeries);
    EXPECT_EQ(chart->NumberOfSeries(), n + 1);
    TChartSeries* second = chart->SeriesAt(1);
    // Whichever series is second after the clone is moved up with BMoveUP and must become the
    // first.
    form->LBSeries->setCurrentRow(1);
    Click(form->BMoveUP);
    EXPECT_EQ(chart->SeriesAt(0), second);
}

TEST_F(ChartEditor, ViewsPageSelectsTheMatchingPresetAndChangesNothingElse) {
    auto form = Open();
    auto* view3D = SubPage<TFormPlot3D>(*form, form->Tab3D, cet3D);
    // No preset matches: nothing is selected, the chart keeps its view.
    chart->SetView3D(true);
    // Perspective, rotation 321 and elevation 333 are chosen to match none of the presets.
    chart->View3DOptions().SetOrthogonal(false);
    chart->View3DOptions().SetRotation(321);
    chart->View3DOptions().SetElevation(333);
    ClickTab(view3D->PageControl1, view3D->TabViews);
    // The Views tab offers six presets; MatchingPreset gives -1 when none matches, and opening the
    // tab must not change the chart.
    EXPECT_EQ(view3D->ChartGalleryPanel1->Charts().size(), 6u);
    EXPECT_EQ(view3D->MatchingPreset(), -1);
    EXPECT_TRUE(chart->View3D());
    EXPECT_EQ(chart->View3DOptions().Rotation(), 321);
    EXPECT_EQ(chart->View3DOptions().Elevation(), 333);
    Shot(form.get(), "charteditor_3d_views");
    // The "3D Right" settings focus that preset and leave the chart alone.
    ClickTab(view3D->PageControl1, view3D->PageControl1->widget(0));
    // Rotation 300 with elevation 360 are set on the first tab, away from Views, and then matched
    // to preset 4 when Views opens again.
    chart->View3DOptions().SetRotation(300);
    chart->View3DOptions().SetElevation(360);
    ClickTab(view3D->PageControl1, view3D->TabViews);
    EXPECT_EQ(view3D->MatchingPreset(), 4);
    EXPECT_EQ(view3D->ChartGalleryPanel1->SelectedChart(), view3D->ChartGalleryPanel1->Charts()[4].get());
    EXPECT_EQ(chart->View3DOptions().Rotation(), 300);
    // Choosing "2D" applies it.
    view3D->ChartGalleryPanel1->SelectChart(view3D->ChartGalleryPanel1->Charts()[0].get());
    // The chart is checked after SelectChart and RefreshFocusLook, when the 2D preset has turned
    // 3D off.
    view3D->ChartGalleryPanel1->RefreshFocusLook();
    EXPECT_FALSE(chart->View3D());
}

// Looking at a page changes no stored setting: every page of the dialog and
// every tab on it is shown, then the dialog closed, with the settings as a
// person may have left them (the smooth gallery on).
TEST_F(ChartEditor, LookingAtAPageChangesNoStoredSetting) {
    // The smooth gallery is switched on first, so pages that read it start from a setting a person
    // could have changed.
    WriteEditorSettingBool("SmoothGallery", true);
    // stored syncs the editor's settings file and reads every key as text into a map, so two
    // readings compare in one step.
    const auto stored = [] {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
        s.sync();
        std::map<std::string, std::string> all;
        for (const QString& key : s.allKeys()) all[key.toStdString()] = s.value(key).toString().toStdString();
        return all;
    };
    const auto before = stored();
    // findChildren searches the whole page, so nested tab widgets are visited too, and only
    // visible tabs of visible tab widgets are clicked.
    const auto clickEveryTab = [](QWidget* page) {
        for (QTabWidget* tabs : page->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isVisible() && tabs->isTabVisible(i)) ClickTab(tabs, tabs->widget(i));
    };
    // Sub-pages come first and main pages second; a new dialog is opened for each page, so a
    // stored change can be blamed on that page.
    for (const bool sub : {true, false}) {
        // The loop has no end test of its own; it stops when i reaches the tab count of the dialog
        // just opened.
        for (int i = 0;; ++i) {
            auto form = Open();
            QTabWidget* tabs = sub ? form->SubPage : form->MainPage;
            if (i >= tabs->count()) break;
            if (!tabs->isTabVisible(i)) continue;
            // The Chart main page is opened first, so the sub-page becomes visible.
            if (sub) ClickTab(form->MainPage, form->TabChart);
            ClickTab(tabs, tabs->widget(i));
            clickEveryTab(tabs->widget(i));
            const std::string page = tabs->tabText(i).toStdString();
            QTest::keyClick(form.get(), Qt::Key_Escape);
            form.reset();
            // The page's caption is printed on failure, naming the page that stored something.
            EXPECT_EQ(stored(), before) << page;
        }
    }
    RemoveEditorSetting("SmoothGallery");
}

// The Axis page opens on its first tabs each time it shows: Scales, and
// Style on the Title and Labels tabs.
TEST_F(ChartEditor, AxisPageOpensOnItsFirstTabsAtEachShow) {
    auto form = Open();
    auto* page = SubPage<TFormPlotAxis>(*form, form->TabAxis, cetAxis);
    ASSERT_NE(page, nullptr);
    QTabWidget* outer = page->PageControl;
    std::vector<QTabWidget*> inner;
    for (int i = 0; i < outer->count(); ++i) {
        ClickTab(outer, outer->widget(i));
        // Only outer tabs that hold their own tab widget are collected, and each is left on its
        // last tab, so going back to the first can be seen.
        if (auto* tabs = outer->widget(i)->findChild<QTabWidget*>()) {
            ClickTab(tabs, tabs->widget(tabs->count() - 1));
            inner.push_back(tabs);
        }
    }
    ASSERT_EQ(inner.size(), 2u);  // Title and Labels
    // Leaving for General and coming back counts as a new showing of the Axis page.
    ClickTab(form->SubPage, form->TabGeneral);
    ClickTab(form->SubPage, form->TabAxis);
    EXPECT_EQ(outer->tabText(outer->currentIndex()), "Scales");
    for (QTabWidget* tabs : inner) EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Style");
    // Choosing another axis keeps the tab the person is on.
    ClickTab(outer, outer->widget(3));
    // Choosing axis 1 in the list must keep the outer tab at 3.
    page->LBAxes->setCurrentRow(1);
    EXPECT_EQ(outer->currentIndex(), 3);
}

// A tool editor that checks, as it goes, that its tool still lives.
bool GToolAliveAtEditorEnd = false;
// The probe tool editor stands in for the cursor tool's editor and records at its end whether it
// still has a tool.
class TProbeToolEditor : public TEditorForm {
public:
    using TEditorForm::TEditorForm;
    // Edited() being non-empty when the editor is destroyed means its tool still existed at that
    // moment.
    ~TProbeToolEditor() override { GToolAliveAtEditorEnd = !Edited().Empty(); }
};

TEST_F(ChartEditor, ToolsAreAddedSelectedAndDeletedEditorFirst) {
    // The cursor tool's editor class name is read from an instance, and the probe is registered
    // under it, so the Tools page builds the probe for cursor tools.
    const std::string editorName = TCursorTool().EditorClassName();
    RegisterEditorClass<TProbeToolEditor>(editorName);
    const TProgramToolsAside aside(chart);
    auto form = Open();
    ClickTab(form->MainPage, form->TabTools);
    TFormPlotTools* tools = form->ToolsPage();
    tools->RefreshList();
    EXPECT_FALSE(tools->BDelete->isEnabled());
    EXPECT_FALSE(tools->CBActive->isEnabled());
    // Five cursor tools are added; they are named ChartTool1 to ChartTool5 in order.
    for (int i = 0; i < 5; ++i) tools->AddTool(ToolClassOf<TCursorTool>("TCursorTool"));
    ASSERT_EQ(chart->Tools().Count(), 5);
    EXPECT_EQ(chart->Tools().ToolAt(0)->Name(), "ChartTool1");
    EXPECT_EQ(chart->Tools().ToolAt(4)->Name(), "ChartTool5");
    ASSERT_NE(tools->ToolEditor(), nullptr);
    // Active follows the check box.
    Click(tools->CBActive);
    // The click on Active unticks it, and the selected tool must turn inactive.
    EXPECT_FALSE(tools->SelectedTool()->Active());
    // Moving the first down exchanges it with the second in the chart.
    TPlotCustomTool* firstTool = chart->Tools().ToolAt(0);
    // Row 0 is made current before BMoveDown, so the move applies to the first tool.
    tools->LBTools->setCurrentRow(0);
    Click(tools->BMoveDown);
    EXPECT_EQ(chart->Tools().ToolAt(1), firstTool);
    // Deleting the fourth selects the third; the first, the last.
    cbtest::TConfirmAnswer yes(true);
    // Five tools are in rows 0 to 4. Deleting row 3 leaves four and selects row 2. Deleting row 0
    // of those four leaves rows 0 to 2 and selects row 2, the last.
    const struct { int deleted, selected; } cases[] = {{3, 2}, {0, 2}};
    for (const auto& c : cases) {
        tools->LBTools->setCurrentRow(c.deleted);
        // The flag is cleared before each delete, so a true afterwards comes from that delete's
        // editor.
        GToolAliveAtEditorEnd = false;
        Click(tools->BDelete);
        EXPECT_TRUE(GToolAliveAtEditorEnd) << "the editor went after its tool";
        EXPECT_EQ(tools->LBTools->currentRow(), c.selected);
    }
    // Asked holds the text of the last question, with the cursor tool's name in it.
    EXPECT_EQ(yes.Asked, "Delete Cursor ?");
    // The probe is unregistered, so later tests get the cursor tool's own editor.
    UnregisterEditorClass(editorName);
}

TEST_F(ChartEditor, ExtraLegendToolEditsItsLegendThroughTheLegendPage) {
    auto form = Open();
    ClickTab(form->MainPage, form->TabTools);
    TFormPlotTools* tools = form->ToolsPage();
    int index = -1;
    // The registered tool types are searched by type_index for the extra legend tool; the last
    // match is kept.
    for (int i = 0; i < ToolTypes().Count(); ++i)
        if (ToolTypes().GetItem(i)->Type == std::type_index(typeid(TExtraLegendTool))) index = i;
    ASSERT_GE(index, 0);
    auto* tool = dynamic_cast<TExtraLegendTool*>(tools->AddTool(*ToolTypes().GetItem(index)));
    ASSERT_NE(tool, nullptr);
    auto* editor = dynamic_cast<TExtraLegendEditor*>(tools->ToolEditor());
    ASSERT_NE(editor, nullptr);
    // Entry 1 of the series box is the chart's first series, as the next line checks.
    editor->CBSeries->setCurrentIndex(1);
    EXPECT_EQ(tool->Series(), chart->SeriesAt(0));
    // The extra legend is placed at 20, 20, inside the chart, so the first rendering shows it.
    tool->Legend().SetLeft(20);
    tool->Legend().SetTop(20);
    const QImage shown = Render(chart);
    Shot(form.get(), "charteditor_extra_legend");
    // The legend page is handed over before it runs as a dialog. The timer queues the screenshot,
    // the untick of Show and the accept, so they run inside the dialog's own event loop.
    editor->OnLegendDialog = [](TFormPlotLegend& page) {
        QTimer::singleShot(0, &page, [&page] {
            Shot(&page, "charteditor_extra_legend_page");
            Click(page.CBShow);
            page.accept();
        });
    };
    Click(editor->Button1);
    EXPECT_FALSE(tool->Legend().Visible());
    // Only the tool's legend is hidden, and the chart's own legend stays visible.
    EXPECT_TRUE(chart->Legend().Visible());
    EXPECT_NE(Render(chart), shown);
}

TEST_F(ChartEditor, TreeModeNodesOpenTheirPages) {
    // Tree mode is switched on through the stored setting before the dialog is built.
    WriteEditorSettingBool("TreeMode", true);
    DuplicateSeries(*chart->SeriesAt(0));
    auto form = Open();
    ASSERT_TRUE(form->TreeMode());
    ASSERT_NE(form->SeriesNode(), nullptr);
    EXPECT_EQ(form->SeriesNode()->childCount(), chart->NumberOfSeries());
    // The series node is expanded only while the chart has fewer than 11 series.
    EXPECT_EQ(form->SeriesNode()->isExpanded(), chart->NumberOfSeries() < 11);
    Shot(form.get(), "charteditor_tree");
    const struct {
        const char* node;
        int entry;
    } titles[] = {{"Footer", 3}, {"SubFoot", 2}, {"Title", 0}};
    for (const auto& t : titles) {
        QTreeWidgetItem* n = form->FindNode(t.node);
        ASSERT_NE(n, nullptr) << t.node;
        form->Tree->setCurrentItem(n);
        auto* page = dynamic_cast<TFormPlotTitle*>(form->PageEditor(cetTitles));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->CBTitles->currentIndex(), t.entry) << t.node;
        // The page must also edit the matching title object, not only show the matching entry.
        EXPECT_EQ(page->Title(), t.entry == 3   ? static_cast<TChartTitle*>(&chart->Foot())
                                 : t.entry == 2 ? static_cast<TChartTitle*>(&chart->SubFoot())
                                                : &chart->Title());
    }
    form->Tree->setCurrentItem(form->FindNode("Bottom Axis"));
    auto* axis = dynamic_cast<TFormPlotAxis*>(form->PageEditor(cetAxis));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->Axis(), &chart->BottomAxis());
    // In the axes list, row 3 is the bottom axis.
    EXPECT_EQ(axis->LBAxes->currentRow(), 3);
    Shot(form.get(), "charteditor_tree_axis");
    // A tool added on the tools page gets its node.
    form->Tree->setCurrentItem(form->FindNode("Tools"));
    // Selecting the Tools node builds the tools page, so the tool can be added on it.
    ASSERT_NE(form->ToolsPage(), nullptr);
    const int nodes = form->ToolsNode()->childCount();
    form->ToolsPage()->AddTool(ToolClassOf<TCursorTool>("TCursorTool"));
    EXPECT_EQ(form->ToolsNode()->childCount(), nodes + 1);
    // The series node's second child opens the Series main page with the second series selected.
    form->Tree->setCurrentItem(form->SeriesNode()->child(1));
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabSeries);
    EXPECT_EQ(form->LBSeries->SelectedSeries(), chart->SeriesAt(1));
}

TEST_F(ChartEditor, SeriesGroupsShowHideAndTakeDroppedSeries) {
    DuplicateSeries(*chart->SeriesAt(0));
    // The ceGroups option shows the groups list next to the series list.
    auto form = Open([](TChartEditForm& f) { f.Options |= ceGroups; });
    ASSERT_TRUE(form->Groups->isVisible());
    ASSERT_GE(chart->NumberOfSeries(), 2);
    // The prompt is answered with an empty name, and a group is still created with "" as its text.
    form->AskText = [](const QString& title, const QString&, QString& text) {
        EXPECT_EQ(title, "Add new group");
        text = "";
        return true;
    };
    Click(form->BAddGroup);
    ASSERT_EQ(chart->SeriesList().GroupCount(), 1);
    // The groups list holds "(all)" first and then one entry per group, so one group makes two
    // entries.
    EXPECT_EQ(form->Groups->count(), 2);
    EXPECT_EQ(form->Groups->item(1)->text(), "");
    form->AskText = [](const QString&, const QString&, QString& text) {
        text = "B";
        return true;
    };
    Click(form->BAddGroup);
    TChartSeries* a = chart->SeriesAt(0);
    TChartSeries* b = chart->SeriesAt(1);
    form->Groups->setCurrentRow(0);
    // Entry 1 is the first group, and both series are dropped on it.
    form->DropSeriesOnGroup(a, 1);
    form->DropSeriesOnGroup(b, 1);
    EXPECT_EQ(chart->SeriesList().GroupAt(0)->Series.Count(), 2);
    // A series already in a group cannot be dropped on it again.
    EXPECT_FALSE(form->CanDropSeriesOnGroup(a, 1));
    // The group's entry lists only its series.
    form->Groups->setCurrentRow(1);
    // With the group's entry current, the series list shows only that group's two series.
    EXPECT_EQ(form->LBSeries->count(), 2);
    // Dropped again on its group: nothing moves; moved on to B: leaves the first.
    form->DropSeriesOnGroup(a, 1);
    EXPECT_EQ(chart->SeriesList().GroupAt(0)->Series.Count(), 2);
    form->Groups->setCurrentRow(1);
    // Entry 2 is group B. Dropping a on it takes a out of the first group.
    form->DropSeriesOnGroup(a, 2);
    EXPECT_EQ(chart->SeriesList().GroupAt(0)->Series.IndexOf(a), -1);
    EXPECT_EQ(chart->SeriesList().GroupAt(1)->Series.IndexOf(a), 0);
    // Unticking group B hides its series; "(all)" then shows unchecked.
    form->Groups->item(2)->setCheckState(Qt::Unchecked);
    // With B unticked, its series a is hidden, and "(all)" turns unchecked since not every series
    // is shown.
    EXPECT_FALSE(a->Active());
    EXPECT_EQ(form->Groups->item(0)->checkState(), Qt::Unchecked);
    form->Groups->item(0)->setCheckState(Qt::Checked);
    // Ticking "(all)" shows every series again and ticks B.
    EXPECT_TRUE(a->Active());
    EXPECT_EQ(form->Groups->item(2)->checkState(), Qt::Checked);
    b->SetActive(false);
    form->FillGroups();
    // Once FillGroups has run, the first group, which now holds only b, reads as unticked while b
    // is inactive.
    EXPECT_EQ(form->Groups->item(1)->checkState(), Qt::Unchecked);  // b alone in the first group
    b->SetActive(true);
    Shot(form.get(), "charteditor_groups");
    // "-" asks, then frees the group; its series stay in the chart.
    form->Groups->setCurrentRow(1);
    // The first group's name is kept to check the question's text and which group goes.
    const std::string first = chart->SeriesList().GroupAt(0)->Name;
    {
        cbtest::TConfirmAnswer no(false);
        Click(form->BDeleteGroup);
        // The question reads "Delete " with the group's name and " ?".
        EXPECT_EQ(no.Asked, "Delete " + first + " ?");
    }
    EXPECT_EQ(chart->SeriesList().GroupCount(), 2);
    {
        cbtest::TConfirmAnswer yes(true);
        Click(form->BDeleteGroup);
    }
    ASSERT_EQ(chart->SeriesList().GroupCount(), 1);
    // The group left is not the one asked about, and series b stays in the chart at index 1.
    EXPECT_NE(chart->SeriesList().GroupAt(0)->Name, first);
    EXPECT_EQ(chart->SeriesAt(1), b);
    EXPECT_EQ(form->Groups->count(), 2);
    form->Groups->setCurrentRow(0);
    // The "(all)" entry has nothing to delete, so the button turns off.
    EXPECT_FALSE(form->BDeleteGroup->isEnabled());  // "(all)" is no group
}

// Groups A (the first series) and B (the second); A is deleted elsewhere
// while the editor shows both, or while it asks about A. Whatever is done
// to A's entry reaches no other group: it does nothing (A's buttons are off
// once A went), and the list follows the chart's groups.
TEST_F(ChartEditor, SeriesGroupsActOnTheGroupTheyShow) {
    DuplicateSeries(*chart->SeriesAt(0));
    ASSERT_GE(chart->NumberOfSeries(), 2);
    TChartSeries* s0 = chart->SeriesAt(0);
    TChartSeries* s1 = chart->SeriesAt(1);
    TChartSeriesList& list = chart->SeriesList();
    // deleteA removes group 0, which is A as each case sets it up, and frees it in the chart
    // without going through the editor.
    const auto deleteA = [&list] { list.DeleteSeriesGroup(0); };
    // A button is pressed only while it is on, as a person does.
    const auto press = [](QAbstractButton* b) {
        if (b->isEnabled()) Click(b);
    };
    struct TCase {
        const char* Name;
        bool WhileAsked;  // A goes while the question about it is up
        std::function<void(TChartEditForm&)> Act;
    };
    // Each case is one thing done to A's entry once A has gone: ticking, renaming or deleting it,
    // with A going before the act or while the question is up, and dropping series on it or
    // dragging them out of it.
    const TCase cases[] = {
        {"nothing done", false, [](TChartEditForm&) {}},
        {"ticked off", false, [](TChartEditForm& f) { f.Groups->item(1)->setCheckState(Qt::Unchecked); }},
        {"renamed", false,
         [&](TChartEditForm& f) {
             f.Groups->setCurrentRow(1);
             f.AskText = [](const QString&, const QString&, QString& text) {
                 text = "renamed";
                 return true;
             };
             // press skips a disabled button, so a rename of a group that has gone does nothing
             // when its button is off.
             press(f.BRenameGroup);
         }},
        {"renamed, A going while asked", true,
         [&](TChartEditForm& f) {
             f.Groups->setCurrentRow(1);
             // The prompt itself deletes A before answering, so the rename goes on after its group
             // has gone.
             f.AskText = [&](const QString&, const QString&, QString& text) {
                 deleteA();
                 text = "renamed";
                 return true;
             };
             press(f.BRenameGroup);
         }},
        {"deleted", false,
         [&](TChartEditForm& f) {
             f.Groups->setCurrentRow(1);
             cbtest::TConfirmAnswer yes(true);
             press(f.BDeleteGroup);
         }},
        {"deleted, A going while asked", true,
         [&](TChartEditForm& f) {
             f.Groups->setCurrentRow(1);
             // SetConfirmSink takes the place of the delete question; this sink deletes A and then
             // answers Yes, and it is cleared afterwards so other cases get the usual question.
             cb::charteditors::SetConfirmSink([&](const std::string&, QWidget*) {
                 deleteA();
                 return true;
             });
             press(f.BDeleteGroup);
             cb::charteditors::SetConfirmSink({});
         }},
        {"the first series dropped on it", false,
         [s0](TChartEditForm& f) {
             f.Groups->setCurrentRow(0);
             // The series is dropped only when CanDropSeriesOnGroup allows it, as a drag would.
             if (f.CanDropSeriesOnGroup(s0, 1)) f.DropSeriesOnGroup(s0, 1);
         }},
        {"the second series dragged out of it", false,
         [s1](TChartEditForm& f) {
             f.Groups->setCurrentRow(1);
             // Dropping s1 on entry 0, "(all)", takes it out of its group.
             f.DropSeriesOnGroup(s1, 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("A's entry ") + c.Name);
        while (list.GroupCount() > 0) list.DeleteSeriesGroup(0);
        // Every case starts from groups A holding the first series and B holding the second, with
        // both series shown.
        list.NewSeriesGroup("A")->Series.Add(s0);
        list.NewSeriesGroup("B")->Series.Add(s1);
        s0->SetActive(true);
        s1->SetActive(true);
        auto form = Open([](TChartEditForm& f) { f.Options |= ceGroups; });
        ASSERT_EQ(form->Groups->count(), 3);
        // The cases that do not delete A while asking delete it here, before acting.
        if (!c.WhileAsked) deleteA();
        c.Act(*form);
        // Pending events run, so any queued refill of the list happens before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(list.GroupCount(), 1);
        if (list.GroupCount() == 1) {
            EXPECT_EQ(list.GroupAt(0)->Name, "B");
            EXPECT_EQ(list.GroupAt(0)->Series.Count(), 1);
            EXPECT_EQ(list.GroupAt(0)->Series.IndexOf(s1), 0);
        }
        EXPECT_TRUE(s1->Active());
        EXPECT_TRUE(s0->Active());
        EXPECT_EQ(form->Groups->count(), 2);
        if (form->Groups->count() == 2) EXPECT_EQ(form->Groups->item(1)->text(), "B");
        form.reset();
        // Deferred deletions run before the next case, so nothing of this dialog is left over.
        cbtest::RunDeferredDeletes();
    }
    while (list.GroupCount() > 0) list.DeleteSeriesGroup(0);
}

TEST_F(ChartEditor, HelpButtonAndF1AskForTheDialogsHelpContext) {
    std::vector<std::pair<unsigned, std::intptr_t>> asked;
    // The program's help hook is kept here and put back after each part.
    const cb::extras::THelpEvent kept = cb::extras::ApplicationHelpEvent();
    // The replacement records each request and sets callHelp to false, so no help viewer starts.
    cb::extras::ApplicationHelpEvent() = [&](unsigned command, std::intptr_t data, bool& callHelp) {
        asked.emplace_back(command, data);
        callHelp = false;
        return true;
    };
    auto form = Open();
    Click(form->ButtonHelp);
    QTest::keyClick(form->LBSeries, Qt::Key_F1);
    cb::extras::ApplicationHelpEvent() = kept;
    // The button and F1 in the series list each make one request, and both must give HELP_CONTEXT
    // with the same context number.
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& a : asked) {
        EXPECT_EQ(a.first, unsigned(cb::extras::HELP_CONTEXT));
        EXPECT_EQ(a.second, 726);
    }
    // Without the program's help nothing opens and nothing fails.
    cb::extras::ApplicationHelpEvent() = nullptr;
    // With a null hook, the Help button must open nothing and raise no failure.
    Click(form->ButtonHelp);
    cb::extras::ApplicationHelpEvent() = kept;
}

TEST_F(ChartEditor, ViewSeriesNamesListsNamesAndTheButtonRenamesThem) {
    auto form = Open();
    TChartSeries* s = chart->SeriesAt(0);
    // CBNames switches the list between series names and display titles. The rename button's
    // caption follows it: "&Name..." while names show and "&Title..." otherwise, and in name mode
    // the prompt changes the name.
    form->CBNames->click();
    EXPECT_EQ(form->LBSeries->item(0)->text().toStdString(), s->Name());
    EXPECT_EQ(form->BRenameSeries->text(), "&Name...");
    form->AskText = [](const QString& title, const QString& prompt, QString& text) {
        EXPECT_EQ(title, "Change Series Title");
        EXPECT_EQ(prompt, "New Series Title:");
        text = "FirstSeries";
        return true;
    };
    Click(form->BRenameSeries);
    EXPECT_EQ(s->Name(), "FirstSeries");
    EXPECT_EQ(form->LBSeries->item(0)->text(), "FirstSeries");
    form->CBNames->click();
    EXPECT_EQ(form->BRenameSeries->text(), "&Title...");
    // Switching back lists the display title that GetSeriesDisplayTitle gives for the series.
    EXPECT_EQ(form->LBSeries->item(0)->text().toStdString(), GetSeriesDisplayTitle(*s));
}

TEST_F(ChartEditor, ToolsListsShowEachToolTypesIcon) {
    const TProgramToolsAside aside(chart);
    auto form = Open();
    ClickTab(form->MainPage, form->TabTools);
    TFormPlotTools* tools = form->ToolsPage();
    // Every registered tool type is added once, so every icon is drawn in the list.
    for (int i = 0; i < ToolTypes().Count(); ++i) tools->AddTool(*ToolTypes().GetItem(i));
    tools->LBTools->setCurrentRow(0);
    ASSERT_EQ(tools->LBTools->count(), ToolTypes().Count());
    // Rows must be 18 pixels high.
    EXPECT_EQ(tools->LBTools->visualItemRect(tools->LBTools->item(0)).height(), 18);
    Shot(form.get(), "charteditor_tools_icons");
    for (int row = 0; row < tools->LBTools->count(); ++row) {
        tools->LBTools->scrollToItem(tools->LBTools->item(row));
        // Each row is scrolled into view first, so rows below the visible part are drawn, and each
        // must show more than 10 icon pixels.
        EXPECT_GT(IconPixels(tools->LBTools, row), 10) << tools->LBTools->item(row)->text().toStdString();
    }
    TPlotToolsGallery gallery(form.get());
    gallery.resize(300, 480);
    gallery.show();
    int listed = 0;
    for (int tab = 0; tab < gallery.TabControl1->count(); ++tab) {
        gallery.TabControl1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        cbtest::Screenshot(&gallery, "tools_gallery_" + std::to_string(tab));
        // listed counts rows over all of the gallery's tabs; the total must equal the number of
        // registered tool types.
        for (int row = 0; row < gallery.LBTool->count(); ++row, ++listed) {
            gallery.LBTool->scrollToItem(gallery.LBTool->item(row));
            EXPECT_GT(IconPixels(gallery.LBTool, row), 10) << gallery.LBTool->item(row)->text().toStdString();
        }
    }
    EXPECT_EQ(listed, ToolTypes().Count());
}

// The Data page's "XYZ series" button (and Alt with the right button) switch
// the grid's matrix view when the first series has Z values; typing there
// writes the point's Y.
TEST_F(ChartEditor, DataPageSwitchesTheMatrixView) {
    {
        auto form = Open();
        ClickTab(form->MainPage, form->TabData);
        QCoreApplication::processEvents();  // the page's new widgets show
        auto* matrix = form->TabData->findChild<QToolButton*>("SBGrid3D");
        ASSERT_NE(matrix, nullptr);
        EXPECT_EQ(matrix->text(), "XYZ series");
        // The program's chart has no Z values, so the button is off, and Alt with the right button
        // leaves the view unchanged.
        EXPECT_FALSE(matrix->isEnabled()) << "the program's chart has no Z values";
        auto* grid = form->TabData->findChild<TChartGrid*>();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::AltModifier, QPoint(60, 40));
        EXPECT_FALSE(grid->Grid3DMode());
    }
    // A local chart holds one XYZ series filled over X values 1 to 3 and Z values 1 and 2, and the
    // fixture's chart pointer is set to it.
    TChart own;
    own.resize(400, 300);
    auto* xyz = static_cast<cbtest::TXYZPoints*>(own.AdoptSeries(std::make_unique<cbtest::TXYZPoints>()));
    xyz->SetTitle("Surface");
    xyz->FillGrid({1, 2, 3}, {1, 2});
    chart = &own;
    auto form = Open();
    ClickTab(form->MainPage, form->TabData);
    QCoreApplication::processEvents();
    auto* grid = form->TabData->findChild<TChartGrid*>();
    auto* matrix = form->TabData->findChild<QToolButton*>("SBGrid3D");
    auto* labels = form->TabData->findChild<QToolButton*>("SBGridText");
    ASSERT_TRUE(grid && matrix && labels);
    EXPECT_TRUE(labels->isChecked());
    EXPECT_FALSE(matrix->isChecked());
    Click(matrix);
    EXPECT_TRUE(grid->Grid3DMode());
    EXPECT_EQ(grid->MatrixSeries(), xyz);
    // The matrix view turns the label column's button off.
    EXPECT_FALSE(labels->isChecked()) << "the matrix view has no label column";
    grid->setCurrentIndex(grid->model()->index(3, 2));  // X 2, Z 2
    QTest::keyClick(grid, Qt::Key_F2);
    // F2 starts editing the current cell; the line editor that comes up is found among the
    // viewport's children.
    ASSERT_TRUE(grid->Editing());
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "99");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits from the event loop
    // YAt(2, 2) reads the point at X 2, Z 2 that was just edited.
    EXPECT_DOUBLE_EQ(xyz->YAt(2, 2), 99);
    Shot(form.get(), "charteditor_data_matrix");

    const QPoint cell = grid->visualRect(grid->model()->index(2, 1)).center();
    // Alt with the right button on a cell switches the view off and then on again, and must not
    // open the pop-up menu.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::AltModifier, cell);
    EXPECT_FALSE(grid->Grid3DMode());
    EXPECT_FALSE(matrix->isChecked());
    EXPECT_FALSE(form->PopupData->isVisible()) << "Alt and the right button only switch the view";
    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::AltModifier, cell);
    EXPECT_TRUE(grid->Grid3DMode());
    EXPECT_TRUE(matrix->isChecked());
    // The pointer is cleared so it is not left on the local chart once that chart is destroyed.
    chart = nullptr;
}

// The Data page's pop-up menu acts on the current cell's point: its colour
// items show as that colour allows; rows and the grid's font.
TEST_F(ChartEditor, DataPagePopupMenuEditsTheCellsPoint) {
    auto form = Open();
    ClickTab(form->MainPage, form->TabData);
    QCoreApplication::processEvents();
    auto* grid = form->TabData->findChild<TChartGrid*>();
    ASSERT_NE(grid, nullptr);
    QMenu* menu = form->PopupData;
    ASSERT_NE(menu, nullptr);
    // item finds an action by object name; an unknown name fails the test and returns the first
    // action, so the caller never gets null.
    const auto item = [&](const char* name) {
        for (QAction* a : menu->actions())
            if (a->objectName() == name) return a;
        ADD_FAILURE() << name;
        return menu->actions().front();
    };
    TChartSeries* s = chart->SeriesAt(0);
    int col = 1;
    while (col < grid->ColCount() && grid->ColumnList(col) != &s->MandatoryList()) ++col;
    // Column 1 onwards is searched for the first series' values column, and the search must find
    // it.
    ASSERT_LT(col, grid->ColCount());
    // HeaderRows is the first data row, so row holds point 0.
    const int row = grid->HeaderRows();  // point 0
    const auto openAt = [&](int c, int r) {
        // The press makes the cell current, the context menu event opens the
        // menu there.
        const QPoint at = grid->visualRect(grid->model()->index(r, c)).center();
        // The click and the event must leave the menu open on that cell, with the grid's current
        // row and column set to it.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &e);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(grid->Row(), r);
        EXPECT_EQ(grid->Col(), c);
    };
    openAt(col, row);
    Shot(form.get(), "charteditor_data_popup");
    Shot(menu, "charteditor_data_popup_menu");
    EXPECT_TRUE(item("EditColor1")->isVisible());
    // Default colour shows only when point 0 has a stored colour other than clDefault.
    EXPECT_EQ(item("DefaultColor1")->isVisible(), s->StoredPointColor(0) != cb::gfx::clDefault);
    EXPECT_TRUE(item("Makenullpoint1")->isVisible());
    item("Makenullpoint1")->trigger();
    menu->close();
    EXPECT_TRUE(s->IsEmptyPoint(0));
    // Once the point is made null, its cell is blank.
    EXPECT_EQ(grid->CellText(col, row), "");

    openAt(col, row);
    // For a null point, Default colour shows and Make null is hidden; choosing Default colour
    // clears both the colour and the null state.
    EXPECT_TRUE(item("DefaultColor1")->isVisible());
    EXPECT_FALSE(item("Makenullpoint1")->isVisible());
    item("DefaultColor1")->trigger();
    menu->close();
    EXPECT_EQ(s->StoredPointColor(0), cb::gfx::clDefault);
    EXPECT_FALSE(s->IsEmptyPoint(0));

    openAt(col, row);
    cbtest::ChooseColorInNextDialog(0x00FF00);
    item("EditColor1")->trigger();
    menu->close();
    // Edit colour stores exactly the colour chosen in the dialog.
    EXPECT_EQ(s->StoredPointColor(0), 0x00FF00u);

    const int points = s->PointCount();
    openAt(col, row);
    // Insert row appends a point, which is null, at index points. Delete row on the grid's last
    // row then takes it away again.
    item("Insertrow1")->trigger();
    menu->close();
    EXPECT_EQ(s->PointCount(), points + 1);
    EXPECT_TRUE(s->IsEmptyPoint(points));
    openAt(col, grid->RowCount() - 1);
    item("Deleterow1")->trigger();
    menu->close();
    EXPECT_EQ(s->PointCount(), points);

    // The font dialog is answered with DejaVu Sans at 11 points in bold, and the grid must take on
    // the family and the bold.
    cbtest::OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected the font dialog";
        QFont f("DejaVu Sans");
        f.setPointSize(11);
        f.setBold(true);
        d->setCurrentFont(f);
        d->accept();
    });
    openAt(col, row);
    item("extfont1")->trigger();
    menu->close();
    EXPECT_TRUE(grid->font().bold());
    EXPECT_EQ(grid->font().family(), "DejaVu Sans");

    // The label column's cells have no point colour to edit.
    if (grid->LabelsColumn() > 0) {
        // With a label column present, its cell's menu hides the colour items, since a label has
        // no point colour.
        openAt(grid->LabelsColumn(), row);
        EXPECT_FALSE(item("EditColor1")->isVisible());
        EXPECT_FALSE(item("N1")->isVisible());
        menu->close();
    }
}

TEST_F(ChartEditor, PageHooksRunOnShowingAndOnOtherMainPages) {
    std::vector<QWidget*> pages;
    // The hook records the page it is given. It runs once when the dialog shows, with a null page,
    // and again when Chart is opened, but not for Data, so two calls are expected.
    ChartEditorPageHooks().push_back([&](TChartEditForm*, QWidget* page) { pages.push_back(page); });
    auto form = Open();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], nullptr);
    ClickTab(form->MainPage, form->TabData);
    ClickTab(form->MainPage, form->TabChart);
    // The hook is removed, so later dialogs do not push into a vector that has gone.
    ChartEditorPageHooks().clear();
    ASSERT_EQ(pages.size(), 2u) << "Data has its own set-up";
    EXPECT_EQ(pages[1], form->TabChart);
}

// With HighlightTabs the caption of the tab just opened is drawn in the
// highlight colour and the tab left loses it; without it no caption is.
TEST_F(ChartEditor, HighlightTabsDrawsTheOpenedTabsCaptionHighlighted) {
    auto marked = [](TChartEditForm& form, QTabWidget* tabs, QWidget* page) {
        QCoreApplication::processEvents();
        // marked grabs the tab bar and counts pixels in the page's tab that are within 39 of the
        // palette's highlight colour on every channel.
        const QColor mark = form.palette().highlight().color();
        return CountPixels(tabs->tabBar()->grab().toImage(), tabs->tabBar()->tabRect(tabs->indexOf(page)),
                           [mark](QColor c) {
                               return std::abs(c.red() - mark.red()) < 40 && std::abs(c.green() - mark.green()) < 40 &&
                                      std::abs(c.blue() - mark.blue()) < 40;
                           });
    };
    // The highlight pixels of the tabs after each step: Axis opened, Legend
    // opened (Axis left), Data opened, Chart opened again (Data left).
    auto steps = [&](bool highlight) {
        auto form = Open([highlight](TChartEditForm& f) { f.HighlightTabs = highlight; });
        std::vector<int> seen;
        ClickTab(form->SubPage, form->TabAxis);
        seen.push_back(marked(*form, form->SubPage, form->TabAxis));
        ClickTab(form->SubPage, form->TabLegend);
        seen.push_back(marked(*form, form->SubPage, form->TabAxis));
        seen.push_back(marked(*form, form->SubPage, form->TabLegend));
        ClickTab(form->MainPage, form->TabData);
        seen.push_back(marked(*form, form->MainPage, form->TabData));
        ClickTab(form->MainPage, form->TabChart);
        seen.push_back(marked(*form, form->MainPage, form->TabData));
        if (highlight) Shot(form.get(), "charteditor_highlight_tabs");
        return seen;
    };
    // The same steps run with the option on and off. Where a tab was just opened, the on run needs
    // more than 10 extra highlight pixels; where a tab was left, it may have at most 2 more.
    const std::vector<int> on = steps(true), off = steps(false);
    // The five flags follow the five readings pushed in steps.
    const bool opened[] = {true, false, true, true, false};
    for (std::size_t i = 0; i < on.size(); ++i) {
        if (opened[i]) {
            EXPECT_GT(on[i], off[i] + 10) << "step " << i << ": the opened tab is not highlighted";
        } else {
            EXPECT_LE(on[i], off[i] + 2) << "step " << i << ": the tab left keeps its highlight";
        }
    }
}

// Ticking "Horizontal" for a custom axis on the Axis page moves it, on the
// series page, from the vertical axes a series may use to the horizontal
// ones.
TEST_F(ChartEditor, AnAxisMadeHorizontalIsOfferedToTheSeriesAsHorizontal) {
    auto form = Open();
    ClickTab(form->MainPage, form->TabSeries);
    TFormPlotSeries* series = form->SeriesPage();
    ASSERT_NE(series, nullptr);
    auto* page = SubPage<TFormPlotAxis>(*form, form->TabAxis, cetAxis);
    ASSERT_NE(page, nullptr);
    Click(page->BAdd);
    ASSERT_GT(chart->CustomAxes().Count(), 0);
    TChartAxis* custom = chart->CustomAxes().AxisAt(chart->CustomAxes().Count() - 1);
    ASSERT_EQ(page->Axis(), custom);
    ClickTab(page->PageControl, page->PageControl->widget(5));  // Position
    Click(page->CBHorizAxis);
    ASSERT_TRUE(custom->Horizontal());
    // offers tells whether a combo box lists the axis, looking for an item whose data holds the
    // axis pointer.
    auto offers = [custom](QComboBox* c) { return c->findData(QVariant::fromValue<void*>(custom)) >= 0; };
    EXPECT_TRUE(offers(series->CBHorizAxis));
    EXPECT_FALSE(offers(series->CBVertAxis));
}

// In tree mode the dialog is wider by the tree; it stores the width it has
// without the tree (none when that is the default width), and a width the
// user gave it is stored without the tree.
TEST_F(ChartEditor, TreeModeStoresTheWidthWithoutTheTree) {
    // With the tree on, the dialog is opened once at its own width and once grown by 50 pixels.
    WriteEditorSettingBool("TreeMode", true);
    std::vector<int> stored;
    for (const int grown : {0, 50}) {
        int without = 0;
        {
            TChartEditForm form;
            ASSERT_TRUE(form.RememberSize);
            form.SetChart(chart);
            form.show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(form.TreeMode());
            // Tree mode adds at least the tree's 126 pixels to the default width.
            EXPECT_GE(form.width(), kEditorDefaultWidth + 126);
            if (grown) {
                form.resize(form.width() + grown, form.height());
                QCoreApplication::processEvents();
            }
            // The width without the tree is the dialog's width minus the tree's width and the
            // splitter handle's width.
            without = form.width() - form.Tree->width() - form.TreeSplitter->handleWidth();
            form.close();
        }
        const int width = ReadEditorSettingInteger("Width", -1);
        // When the width without the tree is the default, nothing is stored (-1); otherwise that
        // width is stored.
        EXPECT_EQ(width, without == kEditorDefaultWidth ? -1 : without) << grown;
        stored.push_back(width == -1 ? kEditorDefaultWidth : width);
        EXPECT_EQ(ReadEditorSettingInteger("Height", -1), -1) << grown;
        RemoveEditorSetting("Width");
    }
    // The grown dialog must store exactly 50 pixels more than the other.
    EXPECT_EQ(stored[1] - stored[0], 50);
}

// The tree comes in 126 pixels wide, and its splitter widens it as the
// user drags it.
TEST_F(ChartEditor, TheTreesSplitterWidensTheTree) {
    WriteEditorSettingBool("TreeMode", true);
    TChartEditForm form;
    form.SetChart(chart);
    form.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.TreeMode());
    const int before = form.Tree->width();
    // The tree starts at 126 pixels wide.
    EXPECT_EQ(before, 126);
    QSplitterHandle* handle = form.TreeSplitter->handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint from = handle->rect().center();
    // Pressing on the handle's centre, moving 40 pixels right and releasing there must widen the
    // tree by exactly 40 pixels.
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(40, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Tree->width(), before + 40);
    form.close();
}

// A tool given to the dialog opens the Tools page on it (unless the Tools
// tab is hidden: then the first series is selected); without registered
// tool types there is no Tools tab.
TEST_F(ChartEditor, AGivenToolOpensTheToolsPageAndNoToolTypesHideIt) {
    const TProgramToolsAside aside(chart);
    chart->Tools().AddTool(new TCursorTool);
    TPlotCustomTool* given = new TNearestTool;
    chart->Tools().AddTool(given);
    {
        // A given tool opens the Tools page with that tool selected, and Tool is cleared
        // afterwards.
        auto form = Open([given](TChartEditForm& f) { f.Tool = given; });
        EXPECT_EQ(form->MainPage->currentWidget(), form->TabTools);
        ASSERT_NE(form->ToolsPage(), nullptr);
        EXPECT_EQ(form->ToolsPage()->SelectedTool(), given);
        EXPECT_EQ(form->Tool.Get(), nullptr);
    }
    {
        auto form = Open([given](TChartEditForm& f) {
            f.Tool = given;
            f.HiddenPages = {cetTools};
        });
        // With Tools hidden, the dialog opens on Chart with the first series selected instead.
        EXPECT_EQ(form->MainPage->currentWidget(), form->TabChart);
        EXPECT_EQ(form->LBSeries->currentRow(), 0);
    }
    std::vector<const TToolClass*> registered;
    for (int i = 0; i < ToolTypes().Count(); ++i) registered.push_back(ToolTypes().GetItem(i));
    // Every tool type is unregistered; the scope guard registers them again when the test ends,
    // even after an assertion returns early.
    UnregisterToolTypes(registered);
    const auto restore = cb::rtl::OnScopeExit([&] { RegisterToolTypes(registered); });
    auto form = Open();
    EXPECT_FALSE(form->MainPage->isTabVisible(form->MainPage->indexOf(form->TabTools)));
    // Only the Tools tab goes, while Data stays visible.
    EXPECT_TRUE(form->MainPage->isTabVisible(form->MainPage->indexOf(form->TabData)));
}

}  // namespace
