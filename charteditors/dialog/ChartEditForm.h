#pragma once
// The chart editor: one dialog in which every part of a chart is edited.
// Its main tabs are Chart, Series, Data, Tools, Export and Print; the Chart
// tab holds the sub-pages Series (the list of the chart's series), General,
// Axis, Titles, Legend, Panel, Paging, Walls and 3D. Each page is filled the
// first time it shows with an editor form embedded borderless; pages whose
// editor nobody registered stay empty. The dialog can remember its place and
// size, show its pages as a tree (tree mode) and list the chart's series
// groups beside the series.
#include "chart/component/CustomChart.h"
#include "charteditors/common/EditorForm.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace cb::chart {
class TChartAxis;
class TChartTitle;
class TChartWall;
class TChartSeries;
class TPlotCustomTool;
}  // namespace cb::chart

namespace cb::chartexport {
class TPlotExportForm;
}  // namespace cb::chartexport

namespace cb::charteditors {

class TChartListBox;
class TFormPlotAxis;
class TFormPlotTitle;
class TFormPlot3D;
class TFormPlotTools;
class TFormPlotSeries;
class TChartGrid;
class TChartGridNavigator;

// Pages, for the start page and the hidden pages.
enum TChartEditorPage : int {
    cetSeriesList = 0,
    cetGeneral = 1,
    cetAxis = 2,
    cetTitles = 3,
    cetLegend = 4,
    cetPanel = 5,
    cetPaging = 6,
    cetWalls = 7,
    cet3D = 8,
    cetSeriesGeneral = 9,
    cetSeriesMarks = 10,
    cetMainSeries = 11,
    cetData = 12,
    cetExport = 13,
    cetExportNative = 14,
    cetTools = 15,
    cetPrint = 16
};

enum TChartEditorOption : unsigned {
    ceAdd = 1u << 0,
    ceDelete = 1u << 1,
    ceChange = 1u << 2,
    ceClone = 1u << 3,
    ceDataSource = 1u << 4,
    ceTitle = 1u << 5,
    ceGroups = 1u << 6,
    ceGroupAll = 1u << 7
};
constexpr unsigned kDefaultEditorOptions = ceAdd | ceDelete | ceChange | ceClone | ceDataSource | ceTitle | ceGroupAll;

// The editor settings the dialog keeps its place and size in ("Left",
// "Top", "Width", "Height").
void WriteEditorSettingInteger(const std::string& name, int value);
void RemoveEditorSetting(const std::string& name);

// The unscaled default size; a size equal to it is not stored.
constexpr int kEditorDefaultWidth = 414, kEditorDefaultHeight = 347;

class TChartEditForm;
// Procedures called with the dialog as it shows (no page) and as a main page
// other than Series, Data, Tools, Export and Print opens (that page).
using TChartEditorPageHook = std::function<void(TChartEditForm*, QWidget* page)>;
std::vector<TChartEditorPageHook>& ChartEditorPageHooks();

class TChartEditForm : public TEditorForm {
public:
    explicit TChartEditForm(QWidget* owner = nullptr);
    ~TChartEditForm() override;

    // Binds the chart, enables the pages and restores the remembered place
    // and size (kept on the screen that holds it).
    void SetChart(cb::chart::TCustomChart* chart);
    cb::chart::TCustomChart* Chart() const { return FChartHeld.As<cb::chart::TCustomChart>(); }

    int StartPage = -1;
    std::set<int> HiddenPages;
    unsigned Options = kDefaultEditorOptions;
    // What the dialog opens on, held until it shows (null once gone).
    cb::rtl::TObjectRef<cb::chart::TChartSeries> EditSeries;
    cb::rtl::TObjectRef<cb::chart::TChartAxis> Axis;
    cb::chart::TChartTitle* Title = nullptr;  // guarded: a part of the chart, used only while FChartHeld holds it
    cb::chart::TChartWall* Wall = nullptr;    // guarded: a part of the chart, used only while FChartHeld holds it
    cb::rtl::TObjectRef<cb::chart::TPlotCustomTool> Tool;
    bool HighlightTabs = false;
    bool RememberPosition = true;
    bool RememberSize = true;
    bool PersistentBox = false;
    // The help topic the Help button and F1 ask the application's help for.
    int HelpContext = 726;

    // Opens the start page (also run on showing).
    void ShowStartPage();
    // Refreshes the series list buttons.
    void RefreshButtons();
    // The page editors made so far (none until their page showed).
    TEditorForm* PageEditor(int page) const;
    TFormPlotTools* ToolsPage() const { return FTools; }
    TFormPlotSeries* SeriesPage() const { return FSeriesForm; }
    bool TreeMode() const;

    QTabWidget* MainPage;                                                       // part
    QWidget *TabChart, *TabSeries, *TabData, *TabTools, *TabExport, *TabPrint;  // part
    QTabWidget* SubPage;                                                        // part
    QWidget *TabSeriesList, *TabGeneral, *TabAxis, *TabTitle, *TabLegend, *TabPanel, *TabPaging, *TabWalls,
        *Tab3D;                                                                                  // part
    TChartListBox* LBSeries;                                                                     // part
    QToolButton *BMoveUP, *BMoveDown;                                                            // part
    QPushButton *BAddSeries, *BDeleteSeries, *BRenameSeries, *BCloneSeries, *BChangeTypeSeries;  // part
    QWidget* PanTop;                                                                             // part
    QPushButton *BAddGroup, *BDeleteGroup, *BRenameGroup;                                        // part
    QCheckBox* CBNames;                                                                          // part
    QWidget* PanelGroups;                                                                        // part
    QListWidget* Groups;                                                                         // part
    QPushButton *ButtonHelp, *BClose;                                                            // part
    QTreeWidget* Tree;                                                                           // part
    QSplitter* TreeSplitter;                                                                     // part
    // The Data page's pop-up menu (made with the page, none before).
    QMenu* PopupData = nullptr;  // part
    // The Data page's grid and its navigator (made with the page).
    TChartGrid* DataGrid() const { return FDataGrid; }
    TChartGridNavigator* DataNavigator() const { return FDataNavigator; }

    // --- series groups ---
    void FillGroups();
    void ForgetGoneEntry();
    void GroupsClicked();
    void AddGroup(const std::string& name);
    void RenameGroup(const std::string& name);
    void DeleteGroup();
    // A series dropped on an entry of the groups list.
    void DropSeriesOnGroup(cb::chart::TChartSeries* series, int entry);
    bool CanDropSeriesOnGroup(cb::chart::TChartSeries* series, int entry) const;
    int GroupOffset() const { return (Options & ceGroupAll) ? 1 : 0; }
    // The group an entry of the groups list shows while the chart still
    // holds it; null for "(all)" and for a group gone since the list was
    // filled (the list is then filled again).
    cb::chart::TSeriesGroup* EntryGroup(int entry) const;
    // Asks for a text (a series title, a group name): the box's title, its
    // prompt and the start text; False on Cancel. Tests replace it.
    std::function<bool(const QString& title, const QString& prompt, QString& text)> AskText;

    // --- tree mode ---
    // What a tree node stands for (its Qt::UserRole; the object is in
    // Qt::UserRole + 1).
    enum TNodeKind {
        nkMainPage = 1,
        nkSubPage,
        nkSeries,
        nkChart,
        nkAxis,
        nkTitle,
        nkTool
    };
    void BuildTree();
    QTreeWidgetItem* SeriesNode() const { return FSeriesNode; }
    QTreeWidgetItem* ToolsNode() const { return FToolsNode; }
    QTreeWidgetItem* FindNode(const QString& text) const;
    void RebuildSeriesNodes();
    // The series nodes stand for the list's series, in its order (a change
    // of type puts a new series in its place, a move reorders them).
    bool SeriesNodesFollowList() const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override;

public:
    // The series page may keep the dialog open (pending data source changes).
    bool CloseQuery() override;

protected:
private:
    void BuildForm();
    void BuildSeriesList();
    QWidget* PageHost(QWidget* page);
    void BuildGroups();
    void SubPageChanged(bool treeFollows = true);
    void MainPageChanged(bool treeFollows = true);
    void ShowSeriesPage();
    void ShowDataPage();
    void BuildDataPage();
    void SyncDataButtons();
    void DataPopupShowing();
    void ShowToolsPage();
    void ShowExportPage();
    void ShowPrintPage();
    void SelectFirstSeries();
    void EditSelectedSeries();
    void AddSeries();
    void DeleteSeries();
    void RenameSeries();
    void CloneSeries();
    void ChangeSeriesType();
    void NamesClicked();
    void ShowHelp();
    void SaveSettings();
    void HideTabs();
    bool TabVisible(QTabWidget* tabs, QWidget* page) const;
    void SetTabVisible(QTabWidget* tabs, QWidget* page, bool visible);
    void TreeNodeChanged(QTreeWidgetItem* node);
    void TreeFollows(QWidget* page);
    void GroupCheckChanged(QListWidgetItem* item);
    // A group the list shows went: the list is filled again once the
    // toolkit's loop runs (not inside the deletion).
    void GroupWent();

    TObjectGuard FChartHeld;                                  // the edited chart
    TEditorForm* FSubEditors[9] = {};                         // part
    TFormPlotSeries* FSeriesForm = nullptr;                   // part
    QWidget* FMainPageShown = nullptr;                        // part: the main page shown last
    TChartGrid* FDataGrid = nullptr;                          // part
    TChartGridNavigator* FDataNavigator = nullptr;            // part
    QToolButton* FGridText = nullptr;                         // part
    QToolButton* FGridColors = nullptr;                       // part
    QToolButton* FGridX = nullptr;                            // part
    QToolButton* FGrid3D = nullptr;                           // part
    cb::chartexport::TPlotExportForm* FExportForm = nullptr;  // part
    QDialog* FPreview = nullptr;                              // part
    TFormPlotTools* FTools = nullptr;                         // part
    QTreeWidgetItem* FSeriesNode = nullptr;                   // part: an item of Tree
    QTreeWidgetItem* FToolsNode = nullptr;                    // part: an item of Tree
    int FWidthBeforeTree = 0;
    int FTreeWidth = 0;  // the tree's width in tree mode, as its splitter last set it
    bool FShown = false;
    bool FFillingGroups = false;
    // The group of each group entry of Groups, in their order.
    std::vector<std::unique_ptr<cb::rtl::TObjectRef<cb::chart::TSeriesGroup>>> FGroupEntries;
    bool FGroupsRefillPosted = false;
    bool FInTree = false;
    int FPreviousGroup = -1;
};

}  // namespace cb::charteditors
