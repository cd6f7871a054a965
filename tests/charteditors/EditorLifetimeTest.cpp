// Editors that outlive what they show: each row opens an editor, page or
// list on the program's chart, frees an object it shows (a tool, a series,
// a custom axis, a function; last, the chart itself) and then uses the
// editor as a person would: clicks its list, picks every entry, applies and
// closes. Run under the sanitizers, a reference kept to the freed object
// shows as a use after free.
#include "ChartEditorTestSupport.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/core/PlotHelpers.h"
#include "chart/functions/AverageFunction.h"
#include "chart/functions/HighLowFunctions.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/tools/ClipSeriesTool.h"
#include "chart/tools/CursorTool.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/controls/ChartGrid.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/dialog/AxisPage.h"
#include "charteditors/dialog/PagingPage.h"
#include "charteditors/dialog/ToolsPage.h"
#include "charteditors/series/FunctionEditor.h"
#include "charteditors/series/PlotFuncEditor.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/series/SeriesToolEditor.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/navigator/PlotNavigator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;
using namespace cbtest::dialog;

namespace {

class EditorLifetime;

struct TLifetimeCase {
    // Used both by PrintTo and by the instantiation's name generator, so it must be a valid test
    // name: letters, digits and underscores only.
    const char* name;
    // Receives the fixture by reference, so a row reaches its form, chart and helpers.
    std::function<void(EditorLifetime&)> run;
};

// Lets GoogleTest name a failing row by its name instead of dumping the struct's bytes in the
// failure message.
void PrintTo(const TLifetimeCase& c, std::ostream* os) {
    *os << c.name;
}

// Scans ToolTypes() linearly for the entry whose Type matches. Every tool a row adds goes through
// one of these entries.
const TToolClass& RegisteredTool(std::type_index type) {
    for (int i = 0; i < ToolTypes().Count(); ++i)
        if (ToolTypes().GetItem(i)->Type == type) return *ToolTypes().GetItem(i);
    // If no entry matches, the test is marked failed but goes on with the first registered class,
    // so the caller still gets a reference back.
    ADD_FAILURE() << "tool class not registered";
    return *ToolTypes().GetItem(0);
}

// Clicks every row of a list, as a person goes down it with the mouse.
void ClickEveryRow(QListWidget* list) {
    // Lets pending layout and updates run first, so that visualItemRect reports where each row
    // really is.
    QCoreApplication::processEvents();
    for (int row = 0; row < list->count(); ++row) {
        // A row outside the viewport has no clickable rectangle; scrolling first makes the click
        // land on that row.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        // The object name identifies which list went wrong. A list that refills itself while
        // handling the click shows up here as a different current row.
        EXPECT_EQ(list->currentRow(), row) << list->objectName().toStdString();
    }
}

// Picks every entry of a combo box with the arrow keys, top to bottom.
void PickEveryEntry(QComboBox* combo) {
    // A disabled combo ignores keys, so there is nothing to walk.
    if (!combo->isEnabled()) return;
    combo->setFocus();
    // Home goes to the first entry, and each Down or Up moves one entry, running the combo's
    // change handling every time. With 4 entries: Home gives 0, three Downs give 1, 2 and 3, and
    // three Ups give 2, 1 and 0.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 1; i < combo->count(); ++i) QTest::keyClick(combo, Qt::Key_Down);
    for (int i = 1; i < combo->count(); ++i) QTest::keyClick(combo, Qt::Key_Up);
}

// Clicks every tab of a tab widget.
void ClickEveryTab(QTabWidget* tabs) {
    // Hidden or disabled tabs are skipped, since a click on them would select nothing. The others
    // are clicked at the centre of their rectangle on the tab bar.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i) && tabs->isTabEnabled(i))
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
}

// Only compares pointers and never dereferences s, so a pointer to a freed series simply yields
// false.
bool IsSeriesOf(const TCustomChart* chart, const TChartSeries* s) {
    for (int i = 0; i < chart->NumberOfSeries(); ++i)
        if (chart->SeriesAt(i) == s) return true;
    return false;
}

// The using declarations re-export the support fixture's chart, Open and SubPage as public, so the
// free function and the row lambdas can reach them.
class EditorLifetime : public ChartEditor, public ::testing::WithParamInterface<TLifetimeCase> {
public:
    using ChartEditor::chart;
    using ChartEditor::Open;
    using ChartEditor::SubPage;

    void SetUp() override {
        // The base SetUp runs before the loop below, which reads chart.
        ChartEditor::SetUp();
        // Three series at least, so that one can go and others stay.
        while (chart->NumberOfSeries() < 3) DuplicateSeries(*chart->SeriesAt(0));
    }

    // The editor under test. It is shared by ToolsPage, SeriesPage, SeriesToolEditor and Close,
    // and Close destroys it.
    std::unique_ptr<TChartEditForm> form;

    TFormPlotTools* ToolsPage() {
        // form->ToolsPage() is read only after the Tools tab is in front and events have run.
        ClickTab(form->MainPage, form->TabTools);
        QCoreApplication::processEvents();
        return form->ToolsPage();
    }
    TFormPlotSeries* SeriesPage(int row) {
        // The row is chosen on the series list before the Series tab is clicked, so the series
        // page opens on that row's series.
        ClickTab(form->MainPage, form->TabChart);
        ClickTab(form->SubPage, form->TabSeriesList);
        form->LBSeries->setCurrentRow(row);
        ClickTab(form->MainPage, form->TabSeries);
        QCoreApplication::processEvents();
        return form->SeriesPage();
    }
    // The series tool editor of a new tool of the class on the Tools page.
    TSeriesToolEditor* SeriesToolEditor(std::type_index toolClass) {
        TFormPlotTools* tools = ToolsPage();
        // The check on SelectedTool in the caller relies on the added tool being the selected one,
        // whose editor is then shown.
        tools->AddTool(RegisteredTool(toolClass));
        QCoreApplication::processEvents();
        // The cast yields null when the shown editor is not a series tool editor. The EXPECT
        // records that here, and the caller then asserts.
        auto* editor = dynamic_cast<TSeriesToolEditor*>(tools->ToolEditor());
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    // Frees the chart's series at index, as a refill of the view would.
    void FreeSeries(int index) { delete chart->SeriesAt(index); }
    void Close() {
        // Escape closes the form the way a user would, and events run while both the form and the
        // chart still exist; only then is the form destroyed.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        form.reset();
    }
};

// A series tool editor lists the chart's series: one that goes leaves the
// list, and every entry left sets a live series (or none).
void SeriesToolEditorAfterASeriesGoes(EditorLifetime& t, std::type_index toolClass) {
    t.form = t.Open();
    TSeriesToolEditor* editor = t.SeriesToolEditor(toolClass);
    ASSERT_NE(editor, nullptr);
    // This is the tool the editor's combo writes to, so reading its Series() shows what each entry
    // chose.
    auto* tool = dynamic_cast<TPlotCustomToolSeries*>(t.form->ToolsPage()->SelectedTool());
    ASSERT_NE(tool, nullptr);
    // Frees the middle series while the editor is open; series 0 and 2 stay.
    t.FreeSeries(1);
    // One entry per live series plus one more, which the loop below accepts as no series. Three
    // series before the free leave two, so 3 entries are expected.
    EXPECT_EQ(editor->CBSeries->count(), t.chart->NumberOfSeries() + 1);
    PickEveryEntry(editor->CBSeries);
    for (int i = 0; i < editor->CBSeries->count(); ++i) {
        // Each index is also set directly, besides the key walk, and the tool is read after every
        // change.
        editor->CBSeries->setCurrentIndex(i);
        EXPECT_TRUE(!tool->Series() || IsSeriesOf(t.chart, tool->Series())) << i;
    }
    t.Close();
}

const std::vector<TLifetimeCase>& Cases() {
    // Built once, on the first call.
    static const std::vector<TLifetimeCase> kCases = {
        {"ToolsPageToolsFreed",
         [](EditorLifetime& t) {
             t.form = t.Open();
             TFormPlotTools* tools = t.ToolsPage();
             // Two cursor tools around the clip tool give the freed, selected tool a neighbour on
             // each side in the list.
             tools->AddTool(RegisteredTool(typeid(TCursorTool)));
             TPlotCustomTool* clip = tools->AddTool(RegisteredTool(typeid(TClipSeriesTool)));
             tools->AddTool(RegisteredTool(typeid(TCursorTool)));
             tools->SelectTool(clip);
             // Freeing the clip tool only matters if its editor is actually shown.
             ASSERT_NE(tools->ToolEditor(), nullptr);
             // The selected tool, whose editor is shown, and the program's
             // own annotation at the top of the list.
             delete clip;
             delete t.chart->Tools().ToolAt(0);
             // Both freed tools must have left the list.
             EXPECT_EQ(tools->LBTools->count(), t.chart->Tools().Count());
             ClickEveryRow(tools->LBTools);
             // After the rows are clicked, the last row is selected; this click must reach a live
             // tool and turn it off.
             Click(tools->CBActive);
             EXPECT_FALSE(tools->SelectedTool()->Active());
             // Moving up is tried only when allowed, for example not on the first row.
             if (tools->BMoveUp->isEnabled()) Click(tools->BMoveUp);
             cbtest::TConfirmAnswer yes(true);
             Click(tools->BDelete);
             // After the delete, the list and the chart's tools agree again.
             EXPECT_EQ(tools->LBTools->count(), t.chart->Tools().Count());
             t.Close();
         }},
        {"ClipSeriesEditorSeriesFreed",
         [](EditorLifetime& t) { SeriesToolEditorAfterASeriesGoes(t, typeid(TClipSeriesTool)); }},
        {"ExtraLegendEditorSeriesFreed",
         [](EditorLifetime& t) { SeriesToolEditorAfterASeriesGoes(t, typeid(TExtraLegendTool)); }},
        {"SeriesPageOtherSeriesFreed",
         [](EditorLifetime& t) {
             t.form = t.Open();
             // The page edits series 0, so freeing series 1 removes an entry other than the edited
             // one.
             TFormPlotSeries* page = t.SeriesPage(0);
             ASSERT_NE(page, nullptr);
             t.FreeSeries(1);
             // Unlike the series tool editor, this combo has no extra entry.
             EXPECT_EQ(page->CBSeries->count(), t.chart->NumberOfSeries());
             PickEveryEntry(page->CBSeries);
             EXPECT_TRUE(IsSeriesOf(t.chart, page->Series()));
             t.Close();
         }},
        {"SeriesPageEditedSeriesFreed",
         [](EditorLifetime& t) {
             t.form = t.Open();
             TFormPlotSeries* page = t.SeriesPage(0);
             ASSERT_NE(page, nullptr);
             // Frees the very series the page is editing; afterwards page->Series() may be null,
             // which the check below allows.
             t.FreeSeries(0);
             PickEveryEntry(page->CBSeries);
             EXPECT_TRUE(!page->Series() || IsSeriesOf(t.chart, page->Series()));
             // Shows every tab of the page's own tab widget after its series has gone.
             ClickEveryTab(page->PageSeries);
             t.Close();
         }},
        {"SeriesListSeriesFreed",
         [](EditorLifetime& t) {
             t.form = t.Open();
             // Freed while the form still shows its opening page, before any tab has been clicked.
             t.FreeSeries(1);
             EXPECT_EQ(t.form->LBSeries->count(), t.chart->NumberOfSeries());
             ClickEveryRow(t.form->LBSeries);
             // Clones the selected series, which is the last row after the clicks, so the list
             // must grow along with the chart.
             Click(t.form->BCloneSeries);
             EXPECT_EQ(t.form->LBSeries->count(), t.chart->NumberOfSeries());
             t.Close();
         }},
        {"DataPageSeriesFreed",
         [](EditorLifetime& t) {
             t.form = t.Open();
             ClickTab(t.form->MainPage, t.form->TabData);
             TChartGrid* grid = t.form->DataGrid();
             ASSERT_NE(grid, nullptr);
             t.FreeSeries(1);
             // Lets the grid react to the freed series before it is clicked.
             QCoreApplication::processEvents();
             for (int col = 0; col < grid->model()->columnCount(); ++col) {
                 // Clicks each cell of model row 1 and then moves down, so the grid reads and
                 // edits the cells around that row.
                 QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                   grid->visualRect(grid->model()->index(1, col)).center());
                 QTest::keyClick(grid, Qt::Key_Down);
             }
             t.Close();
         }},
        {"AxisPageCustomAxisFreed",
         [](EditorLifetime& t) {
             // Two custom axes are added before Open, so the axis list shows both of them.
             t.chart->CustomAxes().Add();
             t.chart->CustomAxes().Add();
             t.form = t.Open();
             auto* page = t.SubPage<TFormPlotAxis>(*t.form, t.form->TabAxis, cetAxis);
             ASSERT_NE(page, nullptr);
             const int count = page->LBAxes->count();
             // The last row is the second custom axis, as the next assertion checks.
             page->LBAxes->setCurrentRow(count - 1);
             ASSERT_EQ(page->Axis(), t.chart->CustomAxes().AxisAt(1));
             // Index 1 is deleted first, so that index 0 still names the first custom axis.
             t.chart->CustomAxes().Delete(1);
             t.chart->CustomAxes().Delete(0);
             EXPECT_EQ(page->LBAxes->count(), count - 2);
             ClickEveryRow(page->LBAxes);
             t.Close();
         }},
        {"SeriesAxisCombosCustomAxisFreed",
         [](EditorLifetime& t) {
             TChartAxis* custom = t.chart->CustomAxes().Add();
             // Series 0 points at the custom axis, so the vertical axis combo shows it selected.
             t.chart->SeriesAt(0)->SetCustomVertAxis(custom);
             t.form = t.Open();
             TFormPlotSeries* page = t.SeriesPage(0);
             ASSERT_NE(page, nullptr);
             // The General tab holds the axis combos.
             page->PageSeries->setCurrentWidget(page->TabGeneral);
             // The only custom axis goes while series 0 still points at it.
             t.chart->CustomAxes().Delete(0);
             PickEveryEntry(page->CBVertAxis);
             PickEveryEntry(page->CBHorizAxis);
             t.Close();
         }},
        {"FunctionOptionsFunctionReplaced",
         [](EditorLifetime& t) {
             TChartSeries* output = DuplicateSeries(*t.chart->SeriesAt(0));
             // The new series takes the average of series 0.
             output->AttachFunction(std::make_unique<TAveragePlotFunction>());
             output->ConnectDataSource(t.chart->SeriesAt(0), true);
             t.form = t.Open();
             // The output series was added last, so it is the last row of the list.
             TFormPlotSeries* page = t.SeriesPage(t.chart->NumberOfSeries() - 1);
             ASSERT_NE(page, nullptr);
             ASSERT_EQ(page->Series(), output);
             // The data source tab hosts the function editor, whose options editor belongs to the
             // average function.
             page->PageSeries->setCurrentWidget(page->TabDataSource);
             QCoreApplication::processEvents();
             auto* source = dynamic_cast<TPlotFuncEditor*>(page->SourceEditor());
             ASSERT_NE(source, nullptr);
             ASSERT_NE(source->OptionsEditor(), nullptr);
             // Another function takes the series' place from elsewhere.
             output->AttachFunction(std::make_unique<THighPlotFunction>());
             // Tabs, options apply and apply all run on the editor that was built for the replaced
             // function; the text returned in error is not checked.
             ClickEveryTab(source->PageControl1);
             std::string error;
             source->OptionsEditor()->ApplyOptions(error);
             // Any apply error is discarded, so the row goes on to Close.
             source->OnApplyError = [](const std::string&) {};
             source->Apply();
             t.Close();
         }},
        {"TreeNodesSeriesAndToolFreed",
         [](EditorLifetime& t) {
             // Written before Open, since the check right after Open expects the form to start in
             // tree mode.
             WriteEditorSettingBool("TreeMode", true);
             t.form = t.Open();
             ASSERT_TRUE(t.form->TreeMode());
             // Selecting the Tools node brings up the tools page used next.
             t.form->Tree->setCurrentItem(t.form->FindNode("Tools"));
             ASSERT_NE(t.form->ToolsPage(), nullptr);
             TPlotCustomTool* tool = t.form->ToolsPage()->AddTool(RegisteredTool(typeid(TCursorTool)));
             // The tool is freed straight after it was added, while its node may still be in the
             // tree.
             delete tool;
             t.FreeSeries(1);
             QList<QTreeWidgetItem*> nodes;
             // Nodes are collected before any click, so the walk does not run over a tree that the
             // clicks may change.
             for (QTreeWidgetItemIterator it(t.form->Tree); *it; ++it) nodes.push_back(*it);
             // The series node keeps one child per live series.
             EXPECT_EQ(t.form->SeriesNode()->childCount(), t.chart->NumberOfSeries());
             for (QTreeWidgetItem* n : nodes) {
                 t.form->Tree->scrollToItem(n);
                 QTest::mouseClick(t.form->Tree->viewport(), Qt::LeftButton, {},
                                   t.form->Tree->visualItemRect(n).center());
                 QCoreApplication::processEvents();
             }
             t.Close();
         }},
        {"StartSeriesToolAndAxisFreedBeforeShowing",
         [](EditorLifetime& t) {
             // Create returns an owning pointer, which is released into the chart's tool list.
             TPlotCustomTool* tool = t.chart->Tools().AddTool(RegisteredTool(typeid(TCursorTool)).Create().release());
             t.form = t.Open([&](TChartEditForm& f) {
                 // Inside the callback given to Open, the starting series, tool and axis are set
                 // and then all three are freed.
                 f.EditSeries = t.chart->SeriesAt(1);
                 f.Tool = tool;
                 f.Axis = t.chart->CustomAxes().Add();
                 delete tool;
                 t.FreeSeries(1);
                 t.chart->CustomAxes().Delete(0);
             });
             auto* axis = t.SubPage<TFormPlotAxis>(*t.form, t.form->TabAxis, cetAxis);
             ASSERT_NE(axis, nullptr);
             // With the starting axis gone, the axis page shows the left axis.
             EXPECT_EQ(axis->Axis(), &t.chart->LeftAxis());
             ClickTab(t.form->MainPage, t.form->TabTools);
             ClickEveryRow(t.form->ToolsPage()->LBTools);
             ClickTab(t.form->MainPage, t.form->TabSeries);
             EXPECT_TRUE(!t.form->SeriesPage()->Series() || IsSeriesOf(t.chart, t.form->SeriesPage()->Series()));
             t.Close();
         }},
        {"ExportDialogSeriesFreed",
         [](EditorLifetime& t) {
             // Lives on the stack and is destroyed when the lambda returns, without being closed
             // first.
             cb::chartexport::TPlotExportForm dialog;
             dialog.Panel = t.chart;
             // Export errors are discarded so the row keeps going.
             dialog.OnError = [](const std::string&) {};
             dialog.show();
             dialog.PageControl1->setCurrentWidget(dialog.TabData);
             t.FreeSeries(1);
             // Like the series tool combo, one entry per live series plus one more.
             EXPECT_EQ(dialog.CBSeries->count(), t.chart->NumberOfSeries() + 1);
             dialog.RGText->button(1)->click();  // XML: the series' type and points
             // Copies once for every entry, the extra one included.
             for (int i = 0; i < dialog.CBSeries->count(); ++i) {
                 dialog.CBSeries->setCurrentIndex(i);
                 Click(dialog.BCopy);
             }
         }},
        {"ExportDialogChartFreed",
         [](EditorLifetime&) {
             // The dialog holds its panel without owning it.
             std::unique_ptr<TChart> own = cbtest::MakeSampleChart();
             cb::chartexport::TPlotExportForm dialog;
             dialog.Panel = own.get();
             dialog.OnError = [](const std::string&) {};
             dialog.show();
             ClickEveryTab(dialog.PageControl1);
             // The chart goes while the dialog is still shown; the dialog must then drop its panel
             // and disable copy, save and send.
             own.reset();
             EXPECT_EQ(dialog.Panel, nullptr);
             for (QPushButton* b : {dialog.BCopy, dialog.BSave, dialog.BSend}) EXPECT_FALSE(b->isEnabled());
             ClickEveryTab(dialog.PageControl1);
             Click(dialog.BClose);
         }},
        {"EveryPageAfterTheChart",
         [](EditorLifetime&) {
             // A chart of the test's own: the view keeps its chart to the end.
             std::unique_ptr<TChart> own = cbtest::MakeSampleChart();
             own->CustomAxes().Add();
             own->Tools().AddTool(RegisteredTool(typeid(TClipSeriesTool)).Create().release());
             // A form of the row's own, so the fixture's chart and form are not involved.
             auto form = std::make_unique<TChartEditForm>();
             form->RememberPosition = form->RememberSize = false;
             form->SetChart(own.get());
             form->show();
             QCoreApplication::processEvents();
             // Every sub page of the chart tab and every main tab is visited, so each page is
             // built while the chart still lives.
             for (QWidget* sub : {form->TabGeneral, form->TabAxis, form->TabTitle, form->TabLegend, form->TabPanel,
                                  form->TabPaging, form->TabWalls, form->Tab3D, form->TabSeriesList})
                 ClickTab(form->SubPage, sub);
             for (QWidget* main : {form->TabSeries, form->TabData, form->TabTools, form->TabExport, form->TabPrint})
                 ClickTab(form->MainPage, main);
             // Frees the chart once every page has been built; the form must then report no chart.
             own.reset();
             QCoreApplication::processEvents();
             EXPECT_EQ(form->Chart(), nullptr);
             ClickEveryTab(form->MainPage);
             ClickEveryTab(form->SubPage);
             // Closes the form with no chart set.
             QTest::keyClick(form.get(), Qt::Key_Escape);
             QCoreApplication::processEvents();
         }},
    };
    return kCases;
}

TEST_P(EditorLifetime, TheFreedObjectLeavesTheEditor) {
    // Every row runs through this one body; the row's lambda does all the work.
    GetParam().run(*this);
}

// Test names are the Rows prefix plus each row's name.
INSTANTIATE_TEST_SUITE_P(Rows, EditorLifetime, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TLifetimeCase>& info) { return info.param.name; });

}  // namespace
