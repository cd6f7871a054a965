// The chart editor used as a person uses it, on the program's chart: adding
// a function series through the gallery's Functions tab, changing series
// types, the Data page's navigator and columns, the 3D page shown again, a
// tool editor that keeps its tool, and the dialog found by its class name.
#include "ChartEditorTestSupport.h"
#include "tests/common/ModalSupport.h"

#include "chart/core/PlotHelpers.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "chart/tools/CursorTool.h"
#include "chart/tools/NearestTool.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/controls/ChartGrid.h"
#include "charteditors/controls/ChartGridNavigator.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/dialog/ToolsPage.h"
#include "charteditors/dialog/View3DPage.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/gallery/GalleryChart.h"
#include "charteditors/gallery/SeriesGallery.h"
#include "charteditors/series/FunctionEditor.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/series/SourceEditor.h"
#include "chartexport/navigator/PlotNavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <set>

using namespace cb::chart;
using namespace cb::charteditors;
using namespace cbtest::dialog;

namespace {

// A gallery chart's title lines joined with blanks ("Horizontal Bar").
std::string TitleOf(TGalleryChart& chart) {
    std::string t;
    for (const std::string& line : chart.Title().Text()) t += (t.empty() ? "" : " ") + line;
    return t;
}
TGalleryChart* ChartTitled(TChartGalleryPanel& panel, const std::string& title) {
    for (auto& c : panel.Charts())
        if (TitleOf(*c) == title) return c.get();
    ADD_FAILURE() << "no chart " << title;
    return nullptr;
}
void ClickTabBar(QTabBar* tabs, const QString& text) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == text) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QCoreApplication::processEvents();
            ASSERT_EQ(tabs->currentIndex(), i);
            return;
        }
    FAIL() << "no tab " << text.toStdString();
}
// A click on a list row's title, as a person selects a series.
void ClickSeriesRow(TChartListBox* list, TChartSeries* series) {
    for (int row = 0; row < list->count(); ++row)
        if (list->SeriesAtRow(row) == series) {
            const QRect r = list->visualItemRect(list->item(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(list->SectionLeft(lbsTitle) + 20, r.center().y()));
            ASSERT_EQ(list->SelectedSeries(), series);
            return;
        }
    FAIL() << "no row for " << series->Name();
}

// Add, then the Functions tab and a double click on "Add": the new series
// computes the Add function and the dialog opens its "Data Source" page,
// where its sources are chosen.
TEST_F(ChartEditor, AddWithAFunctionGivesTheSeriesItAndOpensItsDataSource) {
    auto form = Open();
    const int before = chart->NumberOfSeries();
    bool chosen = false;
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->TabTypes()->count(), 2) << "functions are offered when adding";
        ClickTabBar(d->TabTypes(), "Functions");
        EXPECT_EQ(d->TabPages()->tabText(0), "Standard");
        TChartGalleryPanel* g = d->Gallery();
        ASSERT_GE(g->Charts().size(), 10u);
        for (auto& c : g->Charts()) EXPECT_NE(c->SeriesAt(0)->Function(), nullptr) << TitleOf(*c);
        Shot(d, "gallery_functions_tab");
        TGalleryChart* add = ChartTitled(*g, "Add");
        ASSERT_NE(add, nullptr);
        cbtest::DoubleClick(add, add->rect().center());
        chosen = true;
    });
    Click(form->BAddSeries);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chart->NumberOfSeries(), before + 1);
    TChartSeries* added = chart->SeriesAt(before);
    EXPECT_NE(dynamic_cast<TLineSeries*>(added), nullptr);
    EXPECT_NE(dynamic_cast<TAddPlotFunction*>(added->Function()), nullptr);
    EXPECT_EQ(FunctionClassOf(*added)->Name, "TAddPlotFunction");
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabSeries);
    TFormPlotSeries* page = form->SeriesPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Series(), added);
    EXPECT_EQ(page->PageSeries->currentWidget(), page->TabDataSource);
    EXPECT_EQ(page->CBDataSourcestyle->currentIndex(), int(TFormPlotSeries::dsFunction));
    ASSERT_NE(page->SourceEditor(), nullptr);
    EXPECT_TRUE(page->SourceEditor()->isVisible());
    Shot(form.get(), "charteditor_added_function");

    // A plain type from the Series tab opens no page of its own.
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        TGalleryChart* bar = ChartTitled(*d->Gallery(), "Bar");
        ASSERT_NE(bar, nullptr);
        cbtest::DoubleClick(bar, bar->rect().center());
    });
    ClickTab(form->MainPage, form->TabChart);
    Click(form->BAddSeries);
    ASSERT_EQ(chart->NumberOfSeries(), before + 2);
    EXPECT_EQ(chart->SeriesAt(before + 1)->Function(), nullptr);
    EXPECT_NE(dynamic_cast<TBarSeries*>(chart->SeriesAt(before + 1)), nullptr);
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabChart);
}

// Leaving a main page asks the series page first: a data source change
// that the user keeps (Cancel) holds the Series page and its Apply; No lets
// the page go.
TEST_F(ChartEditor, LeavingAPageAsksTheSeriesPageFirst) {
    auto form = Open();
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        ClickTabBar(d->TabTypes(), "Functions");
        TGalleryChart* add = ChartTitled(*d->Gallery(), "Add");
        ASSERT_NE(add, nullptr);
        cbtest::DoubleClick(add, add->rect().center());
    });
    Click(form->BAddSeries);
    ASSERT_EQ(form->MainPage->currentWidget(), form->TabSeries);
    TFormPlotSeries* page = form->SeriesPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->SourceEditor(), nullptr);
    page->SourceEditor()->BApply->setEnabled(true);  // a change not applied yet

    std::string asked;
    cbtest::OnNextModal<QMessageBox>([&](QMessageBox* box) {
        asked = box->text().toStdString();
        box->button(QMessageBox::Cancel)->click();
    });
    QTabBar* bar = form->MainPage->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(form->MainPage->indexOf(form->TabData)).center());
    EXPECT_EQ(asked, "Apply Changes ?");
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabSeries);
    EXPECT_TRUE(page->SourceEditor()->BApply->isEnabled());

    cbtest::OnNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    ClickTab(form->MainPage, form->TabData);
    EXPECT_EQ(form->MainPage->currentWidget(), form->TabData);
}

// Start pages 9 and 10 open the first series on its "General" and "Marks"
// pages.
TEST_F(ChartEditor, SeriesStartPagesOpenGeneralAndMarks) {
    for (int start : {int(cetSeriesGeneral), int(cetSeriesMarks)}) {
        auto form = Open([&](TChartEditForm& f) { f.StartPage = start; });
        ASSERT_EQ(form->MainPage->currentWidget(), form->TabSeries) << start;
        TFormPlotSeries* page = form->SeriesPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageSeries->currentWidget(), start == cetSeriesGeneral ? page->TabGeneral : page->TabMarks)
            << page->PageSeries->tabText(page->PageSeries->currentIndex()).toStdString();
    }
}

// "Change..." on a bar, a Gantt and a shape series: the gallery disables
// exactly the types that may not take their place, and the chosen type
// replaces the series under its name.
TEST_F(ChartEditor, ChangingTypeOffersWhatMayReplaceTheSeries) {
    auto add = [this](const char* cls, const char* name) {
        TChartSeries* s = CreateSeriesOfClass(*chart, *FindSeriesClassByName(cls));
        s->SetName(name);
        s->SetTitle(name);
        s->FillSampleValues(5);
        return s;
    };
    const struct {
        const char* cls;
        const char* name;
        std::set<std::string> disabled;  // on the Standard and Extended pages
        const char* chosen;
        const char* becomes;
    } cases[] = {
        {"TBarSeries", "Costs", {"Shape", "Gantt", "Bubble", "Arrow"}, "Line", "TLineSeries"},
        {"TGanttSeries", "Plan", {"Shape", "Bubble", "Arrow"}, "Bar", "TBarSeries"},
        {"TChartShape", "Box", {"Gantt", "Bubble", "Arrow"}, "Area", "TAreaSeries"},
    };
    std::vector<TChartSeries*> made;
    for (const auto& c : cases) made.push_back(add(c.cls, c.name));
    auto form = Open();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.cls);
        int index = 0;
        while (chart->SeriesAt(index) != made[i]) ++index;
        ClickSeriesRow(form->LBSeries, made[i]);
        std::set<std::string> disabled;
        cbtest::OnNextModal([&](QWidget* w) {
            auto* d = dynamic_cast<TPlotGallery*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->TabTypes()->count(), 1) << "no functions for a change of type";
            for (const QString page : {"Extended", "Standard"}) {
                ClickTabBar(d->TabPages(), page);
                for (auto& g : d->Gallery()->Charts())
                    if (!g->GalleryEnabled()) disabled.insert(TitleOf(*g));
            }
            if (i == 0) Shot(d, "gallery_change_bar");
            // A click on a disabled chart chooses nothing.
            TGalleryChart* current = d->Gallery()->SelectedChart();
            TGalleryChart* shape = ChartTitled(*d->Gallery(), std::string(c.cls) == "TChartShape" ? "Gantt" : "Shape");
            QTest::mouseClick(shape, Qt::LeftButton, {}, shape->rect().center());
            EXPECT_EQ(d->Gallery()->SelectedChart(), current);
            TGalleryChart* target = ChartTitled(*d->Gallery(), c.chosen);
            ASSERT_NE(target, nullptr);
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
            ASSERT_EQ(d->Gallery()->SelectedChart(), target);
            Click(d->BOk());
        });
        Click(form->BChangeTypeSeries);
        EXPECT_EQ(disabled, c.disabled);
        TChartSeries* now = chart->SeriesAt(index);
        EXPECT_EQ(SeriesClassName(*now), c.becomes);
        EXPECT_EQ(now->Name(), c.name);
        EXPECT_EQ(form->LBSeries->SelectedSeries(), now);
        made[i] = now;
    }
}

// In tree mode the series nodes stand for the series the list shows, also
// after a change of type (a new series in the old one's place) and after a
// move: a click on a series node opens that series.
TEST_F(ChartEditor, TreeSeriesNodesFollowTheListThroughAChangeOfTypeAndAMove) {
    WriteEditorSettingBool("TreeMode", true);
    DuplicateSeries(*chart->SeriesAt(0));
    auto form = Open();
    ASSERT_TRUE(form->TreeMode());
    const int last = chart->NumberOfSeries() - 1;
    ASSERT_GE(last, 1);
    auto clickNode = [&](int row) {
        form->Tree->setCurrentItem(form->SeriesNode());
        form->Tree->setCurrentItem(form->SeriesNode()->child(row));
    };

    form->Tree->setCurrentItem(form->SeriesNode());
    ClickSeriesRow(form->LBSeries, chart->SeriesAt(last));
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        ClickTabBar(d->TabPages(), "Standard");
        TGalleryChart* target = ChartTitled(*d->Gallery(), "Area");
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        Click(d->BOk());
    });
    Click(form->BChangeTypeSeries);
    TChartSeries* changed = chart->SeriesAt(last);
    ASSERT_EQ(SeriesClassName(*changed), "TAreaSeries");
    ClickSeriesRow(form->LBSeries, chart->SeriesAt(0));
    clickNode(last);
    EXPECT_EQ(form->LBSeries->SelectedSeries(), changed);
    ASSERT_NE(form->SeriesPage(), nullptr);
    EXPECT_EQ(form->SeriesPage()->Series(), changed);

    form->Tree->setCurrentItem(form->SeriesNode());
    TChartSeries* first = chart->SeriesAt(0);
    ClickSeriesRow(form->LBSeries, first);
    Click(form->BMoveDown);
    ASSERT_EQ(chart->SeriesAt(1), first);
    for (int row = 0; row < 2; ++row) {
        clickNode(row);
        EXPECT_EQ(form->LBSeries->SelectedSeries(), chart->SeriesAt(row)) << row;
        EXPECT_EQ(form->SeriesPage()->Series(), chart->SeriesAt(row)) << row;
    }
}

// The Data page: the grid with its navigator under it, and value columns
// wide enough for the values they show.
TEST_F(ChartEditor, DataPageHasItsNavigatorAndColumnsThatShowTheirValues) {
    // Values wider than the cube's own.
    TChartSeries* first = chart->SeriesAt(0);
    for (double v : {213414.567, 1234567.891, 98.5}) first->AddValue(v, "more");
    auto form = Open();
    ClickTab(form->MainPage, form->TabData);
    QCoreApplication::processEvents();
    TChartGrid* grid = form->DataGrid();
    TChartGridNavigator* navigator = form->DataNavigator();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->objectName(), "ChartGridNavigator1");
    EXPECT_EQ(navigator->Grid(), grid);
    EXPECT_TRUE(navigator->isVisible());
    EXPECT_GE(navigator->mapTo(form.get(), QPoint(0, 0)).y(), grid->mapTo(form.get(), QPoint(0, grid->height())).y());
    Shot(form.get(), "charteditor_data_navigator");
    const int row = grid->Row();
    ASSERT_LT(row, grid->RowCount() - 1);
    Click(navigator->Button(cb::chartexport::nbNext));
    EXPECT_EQ(grid->Row(), row + 1);
    Click(navigator->Button(cb::chartexport::nbPrior));
    EXPECT_EQ(grid->Row(), row);
    // Every value shows whole (the style draws a text 3 pixels in from each side).
    const QFontMetrics metrics(grid->font());
    int values = 0;
    for (int col = 1; col < grid->ColCount(); ++col) {
        if (!grid->ColumnList(col)) continue;
        for (int r = grid->HeaderRows(); r < grid->RowCount(); ++r) {
            const QString text = QString::fromStdString(grid->CellText(col, r));
            if (text.isEmpty()) continue;
            ++values;
            EXPECT_LE(metrics.horizontalAdvance(text) + 6, grid->columnWidth(col)) << text.toStdString();
        }
    }
    EXPECT_GT(values, 3);
}

// The 3D page opens on "Options" each time it shows, whichever of its tabs
// was left in front.
TEST_F(ChartEditor, ThreeDPageOpensOnItsOptionsWhenShownAgain) {
    auto form = Open();
    auto* view3D = SubPage<TFormPlot3D>(*form, form->Tab3D, cet3D);
    ASSERT_NE(view3D, nullptr);
    EXPECT_EQ(view3D->PageControl1->currentWidget(), view3D->TabOptions);
    ClickTab(view3D->PageControl1, view3D->TabViews);
    ClickTab(form->SubPage, form->TabGeneral);
    ClickTab(form->SubPage, form->Tab3D);
    EXPECT_EQ(view3D->PageControl1->currentWidget(), view3D->TabOptions);
    EXPECT_EQ(view3D->CBView3d->isChecked(), chart->View3D());
    // The same after a visit to another main page.
    ClickTab(view3D->PageControl1, view3D->TabViews);
    ClickTab(form->MainPage, form->TabData);
    ClickTab(form->MainPage, form->TabChart);
    ClickTab(form->SubPage, form->TabGeneral);
    ClickTab(form->SubPage, form->Tab3D);
    EXPECT_EQ(view3D->PageControl1->currentWidget(), view3D->TabOptions);
}

// A tool editor that may not close (work of its own pending) keeps its tool
// when another entry of the tools list is clicked.
class TPendingToolEditor : public TEditorForm {
public:
    using TEditorForm::TEditorForm;
    bool Pending = false;
    int Asked = 0;
    bool CloseQuery() override {
        ++Asked;
        return !Pending;
    }
};

TEST_F(ChartEditor, AToolEditorThatMayNotCloseKeepsItsTool) {
    const std::string editorName = TCursorTool().EditorClassName();
    ASSERT_FALSE(IsEditorClassRegistered(editorName)) << "the program registers no cursor tool editor";
    RegisterEditorClass<TPendingToolEditor>(editorName);
    struct TUnregister {
        std::string name;
        ~TUnregister() { UnregisterEditorClass(name); }
    } unregister{editorName};
    const TProgramToolsAside aside(chart);
    auto form = Open();
    ClickTab(form->MainPage, form->TabTools);
    TFormPlotTools* tools = form->ToolsPage();
    ASSERT_NE(tools, nullptr);
    tools->RefreshList();
    TPlotCustomTool* cursor = tools->AddTool(ToolClassOf<TCursorTool>("TCursorTool"));
    TPlotCustomTool* nearest = tools->AddTool(ToolClassOf<TNearestTool>("TNearestTool"));
    auto clickRow = [&](int row) {
        const QRect r = tools->LBTools->visualItemRect(tools->LBTools->item(row));
        QTest::mouseClick(tools->LBTools->viewport(), Qt::LeftButton, {}, r.center());
    };
    clickRow(0);
    ASSERT_EQ(tools->SelectedTool(), cursor);
    auto* editor = dynamic_cast<TPendingToolEditor*>(tools->ToolEditor());
    ASSERT_NE(editor, nullptr);
    editor->Pending = true;
    clickRow(1);
    EXPECT_EQ(editor->Asked, 1);
    EXPECT_EQ(tools->LBTools->currentRow(), 0);
    EXPECT_EQ(tools->SelectedTool(), cursor);
    EXPECT_EQ(tools->ToolEditor(), editor) << "the editor and its work stay";
    EXPECT_TRUE(editor->isVisible());
    editor->Pending = false;
    clickRow(1);
    EXPECT_EQ(tools->SelectedTool(), nearest);
    EXPECT_NE(tools->ToolEditor(), static_cast<TEditorForm*>(editor));
}

// The dialog and the function options' base are found by their class names,
// as the program registers them.
TEST_F(ChartEditor, DialogIsFoundByItsClassName) {
    std::unique_ptr<TEditorForm> made = CreateEditorByName("TChartEditForm", nullptr);
    auto* dialog = dynamic_cast<TChartEditForm*>(made.get());
    ASSERT_NE(dialog, nullptr);
    dialog->RememberPosition = false;
    dialog->RememberSize = false;
    dialog->SetChart(chart);
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->LBSeries->count(), chart->NumberOfSeries());
    EXPECT_TRUE(dialog->MainPage->isEnabled());
    EXPECT_NE(dynamic_cast<TBaseFunctionEditor*>(CreateEditorByName("TBaseFunctionEditor", nullptr).get()), nullptr);
}

}  // namespace
