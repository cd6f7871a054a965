/*
 * The chart editor dialog: a tree beside two levels of tabs, with main pages Chart, Series, Data,
 * Tools, Export and Print, and the Chart page's sub-pages Series list through 3D. Each page's
 * editor is built the first time the page is shown, inside the scroll host from PageHost. Later
 * visits reuse that editor and refresh it. SetChart holds the chart in FChartHeld, enables the
 * tabs and restores the stored size and place, and the destructor saves them. showEvent does its
 * setup once, on the first non-spontaneous show: it hides pages, runs the page hooks, builds the
 * tree and opens the start page, series or tool. RefreshButtons keeps the series list buttons in
 * step with the selection, Options and each series' style bits.
 */
#include "charteditors/dialog/ChartEditForm.h"

#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/controls/ChartGrid.h"
#include "charteditors/controls/ChartGridNavigator.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/dialog/AxisPage.h"
#include "charteditors/dialog/PageKit.h"
#include "charteditors/dialog/TitlePage.h"
#include "charteditors/dialog/ToolsPage.h"
#include "charteditors/dialog/View3DPage.h"
#include "charteditors/gallery/SeriesGallery.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/style/StyleHelpers.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/preview/ChartPreview.h"
#include "extras/HelpHook.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <climits>
#include <system_error>

namespace cb::charteditors {

using namespace cb::chart;

namespace {

// The registered editor of each sub-page, General to 3D.
const char* const kSubPageEditors[9] = {nullptr,          "TFormPlotGeneral", "TFormPlotAxis",
                                        "TFormPlotTitle", "TFormPlotLegend",  "TFormPlotPanel",
                                        "TFormPlotPage",  "TFormPlotWall",    "TFormPlot3D"};

// Scales a size given at 96 DPI by the widget's logical horizontal DPI, truncating: 414 at 144 DPI
// gives 414 * 144 / 96 = 621.
int Scaled(int v, const QWidget* w) {
    return v * w->logicalDpiX() / 96;
}

// The place of a window of size w x h near (left, top), inside the available
// area of the screen that holds that point (the primary screen when none).
// The screen that holds a place, else the primary one (none without screens).
QScreen* ScreenHolding(int left, int top) {
    // screenAt answers null for a point on no screen, and primaryScreen can be null when there are
    // no screens.
    QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Each coordinate is held so that the whole window fits the area. With area left 0 and right 1919,
// w = 800 and left = 1500, x = max(0, min(1500, 1920 - 800)) = 1120. A window wider than the area
// gets the area's left edge, because max is applied last.
QPoint KeptOnScreen(int left, int top, int w, int h) {
    QScreen* screen = ScreenHolding(left, top);
    // With no screen at all, only negative coordinates are changed, raised to 0.
    if (!screen) return {std::max(0, left), std::max(0, top)};
    const QRect area = screen->availableGeometry();
    const int x = std::max(area.left(), std::min(left, area.right() + 1 - w));
    const int y = std::max(area.top(), std::min(top, area.bottom() + 1 - h));
    return {x, y};
}

QSettings& Settings() {
    // A function-local static, made on the first call and shared by every write and removal below,
    // in INI format at user scope.
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
    return settings;
}

}  // namespace

// The same store and keys as the engine's editor settings.
void WriteEditorSettingInteger(const std::string& name, int value) {
    // Keys live under the "Editor/" group. sync writes the change to the store at once instead of
    // waiting for the object to flush it.
    Settings().setValue(QStringLiteral("Editor/") + QString::fromStdString(name), value);
    Settings().sync();
}

void RemoveEditorSetting(const std::string& name) {
    Settings().remove(QStringLiteral("Editor/") + QString::fromStdString(name));
    Settings().sync();
}

namespace {

// The default size is the engine's texts "414" and "347"; a text that is no
// width or height (1 .. 10000 pixels) gives the built-in one.
int EditorDefaultSize(TPlotText text, int builtIn) {
    const std::string& t = PlotText(text);
    int v = 0;
    // from_chars parses a plain decimal integer, so a leading space or '+' fails, and an
    // overflowing number gives result_out_of_range.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be consumed and lie in 1..10000: "414" gives 414, while "414px", "0" or
    // "" give builtIn.
    return ec == std::errc() && end == t.data() + t.size() && v >= 1 && v <= 10000 ? v : builtIn;
}
int EditorDefaultWidth() {
    return EditorDefaultSize(TPlotText::txtEditorWidth, kEditorDefaultWidth);
}
int EditorDefaultHeight() {
    return EditorDefaultSize(TPlotText::txtEditorHeight, kEditorDefaultHeight);
}

}  // namespace

// A function-local static list. showEvent calls each hook once with a null page. MainPageChanged
// calls them with the page whenever the shown main page is none of Series, Data, Tools, Export or
// Print.
std::vector<TChartEditorPageHook>& ChartEditorPageHooks() {
    static std::vector<TChartEditorPageHook> hooks;
    return hooks;
}

// BuildForm has to run first: resize, SetChart and the lines below all use the widgets it makes.
// The default size is scaled for the screen's DPI.
TChartEditForm::TChartEditForm(QWidget* owner) : TEditorForm(owner) {
    setObjectName("ChartEditForm");
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildForm();
    resize(Scaled(EditorDefaultWidth(), this), Scaled(EditorDefaultHeight(), this));
    // A chart that goes leaves the dialog as a dialog without a chart.
    FChartHeld.OnGone = [this] {
        MainPage->setEnabled(false);
        SubPage->setEnabled(false);
    };
    // With a null chart this only disables both tab widgets and returns before any stored size or
    // place is read.
    SetChart(nullptr);
    setWindowTitle(QString());
    MainPage->setCurrentWidget(TabChart);
    SubPage->setCurrentWidget(TabSeriesList);
    RememberPosition = ReadEditorSettingBool("RememberPosition", true);
    RememberSize = ReadEditorSettingBool("RememberSize", true);
    Tree->setVisible(ReadEditorSettingBool("TreeMode", false));
    // The series list's own AskText calls this member at the moment it runs, so assigning another
    // AskText later also changes the list's prompts.
    AskText = [this](const QString& title, const QString& prompt, QString& text) {
        return AskTextDialog(this, title, prompt, text);
    };
}

TChartEditForm::~TChartEditForm() {
    // Cleared before anything else, so a chart going during teardown no longer touches the tabs.
    FChartHeld.OnGone = nullptr;
    // The size and place are saved only while a chart is held and one of the two is remembered.
    if (Chart() && (RememberPosition || RememberSize)) SaveSettings();
    // The list outlives this part of the dialog: it no longer reports here.
    LBSeries->blockSignals(true);
    LBSeries->OnRefresh = nullptr;
    LBSeries->OnRemovedSeries = nullptr;
    LBSeries->OnChangeActive = nullptr;
    LBSeries->OnDblClickSeries = nullptr;
}

void TChartEditForm::BuildForm() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    TreeSplitter = new QSplitter(Qt::Horizontal, this);
    Tree = new QTreeWidget(TreeSplitter);
    Tree->setObjectName("Tree");
    Tree->setHeaderHidden(true);
    Tree->setIndentation(19);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);  // node texts are never edited
    MainPage = new QTabWidget(TreeSplitter);
    MainPage->setObjectName("MainPage");
    TreeSplitter->setChildrenCollapsible(false);
    // The splitter widens or narrows the tree; a larger dialog gives the
    // room to the pages.
    TreeSplitter->setStretchFactor(0, 0);
    TreeSplitter->setStretchFactor(1, 1);
    // FTreeWidth follows each drag of the splitter and is read again in resizeEvent. value(0, ...)
    // keeps the old width when sizes() is empty.
    connect(TreeSplitter, &QSplitter::splitterMoved, this,
            [this] { FTreeWidth = TreeSplitter->sizes().value(0, FTreeWidth); });
    outer->addWidget(TreeSplitter, 1);

    TabChart = NewTab(MainPage, "Chart");
    TabSeries = NewTab(MainPage, "Series");
    TabData = NewTab(MainPage, "Data");
    TabTools = NewTab(MainPage, "Tools");
    TabExport = NewTab(MainPage, "Export");
    TabPrint = NewTab(MainPage, "Print");
    // These pages get an empty vertical layout now, because PageHost and BuildDataPage add to
    // page->layout() without checking it. The Chart page gets its own layout below.
    for (QWidget* t : {TabSeries, TabData, TabTools, TabExport, TabPrint}) {
        auto* l = new QVBoxLayout(t);
        l->setContentsMargins(0, 0, 0, 0);
    }

    auto* chartLayout = new QVBoxLayout(TabChart);
    chartLayout->setContentsMargins(2, 2, 2, 2);
    SubPage = new QTabWidget(TabChart);
    SubPage->setObjectName("SubPage");
    chartLayout->addWidget(SubPage);
    TabSeriesList = NewTab(SubPage, "Series");
    TabGeneral = NewTab(SubPage, "General");
    TabAxis = NewTab(SubPage, "Axis");
    TabTitle = NewTab(SubPage, "Titles");
    TabLegend = NewTab(SubPage, "Legend");
    TabPanel = NewTab(SubPage, "Panel");
    TabPaging = NewTab(SubPage, "Paging");
    TabWalls = NewTab(SubPage, "Walls");
    Tab3D = NewTab(SubPage, "3D");
    // Starts at 1 because sub-page 0, the series list, gets a horizontal layout in
    // BuildSeriesList.
    for (int i = 1; i < SubPage->count(); ++i) {
        auto* l = new QVBoxLayout(SubPage->widget(i));
        l->setContentsMargins(0, 0, 0, 0);
    }
    BuildSeriesList();

    auto* bottom = new QHBoxLayout();
    ButtonHelp = new QPushButton("&Help...", this);
    ButtonHelp->setObjectName("ButtonHelp");
    BClose = new QPushButton("Close", this);
    BClose->setObjectName("BClose");
    BClose->setDefault(true);
    bottom->addWidget(ButtonHelp);
    bottom->addStretch(1);
    bottom->addWidget(BClose);
    outer->addLayout(bottom);
    // Close goes through reject, so the series page's CloseQuery can keep the dialog open.
    connect(BClose, &QPushButton::clicked, this, &TChartEditForm::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ShowHelp(); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });

    connect(SubPage, &QTabWidget::currentChanged, this, [this] {
        // While FInTree is set, tab changes skip this handler.
        if (!FInTree) SubPageChanged();
    });
    connect(MainPage, &QTabWidget::currentChanged, this, [this] {
        // Leaving a page asks the series page whether its own page may be
        // left (a data source change the user keeps holds it).
        QWidget* left = FMainPageShown;
        if (left && left != MainPage->currentWidget() && FSeriesForm && !FSeriesForm->CloseQuery()) {
            // The blocker stops the switch back from re-entering this handler, and FMainPageShown
            // keeps the page that stayed.
            const QSignalBlocker quiet(MainPage);
            MainPage->setCurrentWidget(left);
            return;
        }
        FMainPageShown = MainPage->currentWidget();
        if (!FInTree) MainPageChanged();
    });
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { TreeNodeChanged(node); });
}

// The widget a page's editor lies on: inside a scroll area that fills the
// page, so that an editor larger than the dialog scrolls instead of growing
// the dialog.
QWidget* TChartEditForm::PageHost(QWidget* page) {
    // The first call for a page makes the scroll area; later calls find it by name among the
    // page's direct children and return the same host.
    if (auto* scroll = page->findChild<QScrollArea*>("PageScroll", Qt::FindDirectChildrenOnly)) return scroll->widget();
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName("PageScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the host follows the viewport and only scrolls when its editor needs more room
    // than the page gives.
    scroll->setWidgetResizable(true);
    auto* host = new QWidget;
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(host);
    page->layout()->addWidget(scroll);
    // Shown now, not later from the event loop: the editor shows (and loads
    // its controls) once, as it is embedded.
    scroll->show();
    return host;
}

// Builds the Series list sub-page: a row with the group buttons and the names box, a splitter with
// the groups panel beside the series list, and a column of move, add, delete, title, clone and
// change buttons.
void TChartEditForm::BuildSeriesList() {
    auto* row = new QHBoxLayout(TabSeriesList);
    row->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout();
    PanTop = new QWidget(TabSeriesList);
    PanTop->setObjectName("PanTop");
    auto* top = new QHBoxLayout(PanTop);
    top->setContentsMargins(0, 0, 0, 0);
    BAddGroup = new QPushButton("+", PanTop);
    BDeleteGroup = new QPushButton("-", PanTop);
    BRenameGroup = new QPushButton("...", PanTop);
    for (QPushButton* b : {BAddGroup, BDeleteGroup, BRenameGroup}) {
        b->setFixedWidth(24);
        top->addWidget(b);
    }
    BAddGroup->setObjectName("BAddGroup");
    BDeleteGroup->setObjectName("BDeleteGroup");
    BRenameGroup->setObjectName("BRenameGroup");
    BDeleteGroup->setEnabled(false);
    BRenameGroup->setEnabled(false);
    CBNames = new QCheckBox("&View Series Names", PanTop);
    CBNames->setObjectName("CBNames");
    top->addWidget(CBNames);
    top->addStretch(1);
    left->addWidget(PanTop);

    auto* lists = new QSplitter(Qt::Horizontal, TabSeriesList);
    // BuildGroups must make PanelGroups before it is moved into the splitter.
    BuildGroups();
    PanelGroups->setParent(lists);
    LBSeries = new TChartListBox(lists);
    LBSeries->setObjectName("LBSeries");
    lists->addWidget(PanelGroups);
    lists->addWidget(LBSeries);
    lists->setStretchFactor(1, 1);
    left->addWidget(lists, 1);
    row->addLayout(left, 1);

    auto* buttons = new QVBoxLayout();
    auto* moves = new QHBoxLayout();
    BMoveUP = new QToolButton(TabSeriesList);
    BMoveUP->setObjectName("BMoveUP");
    BMoveUP->setArrowType(Qt::UpArrow);
    BMoveUP->setAutoRaise(true);
    BMoveDown = new QToolButton(TabSeriesList);
    BMoveDown->setObjectName("BMoveDown");
    BMoveDown->setArrowType(Qt::DownArrow);
    BMoveDown->setAutoRaise(true);
    moves->addWidget(BMoveUP);
    moves->addWidget(BMoveDown);
    buttons->addLayout(moves);
    // Captures the buttons layout by reference, so it is only used inside this function.
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), TabSeriesList);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    BAddSeries = button("BAddSeries", "&Add...");
    BDeleteSeries = button("BDeleteSeries", "&Delete");
    BRenameSeries = button("BRenameSeries", "&Title...");
    BCloneSeries = button("BCloneSeries", "C&lone");
    BChangeTypeSeries = button("BChangeTypeSeries", "&Change...");
    buttons->addStretch(1);
    row->addLayout(buttons);

    LBSeries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LBSeries->setIconSize(QSize(24, 24));
    // Both signals refresh the buttons, because RefreshButtons reads both the count of selected
    // items and the current row.
    connect(LBSeries, &QListWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
    connect(LBSeries, &QListWidget::currentRowChanged, this, [this] { RefreshButtons(); });
    LBSeries->OnDblClickSeries = [this](int) { EditSelectedSeries(); };
    LBSeries->OnRefresh = [this] { RefreshButtons(); };
    LBSeries->AskText = [this](const QString& title, const QString& prompt, QString& text) {
        return AskText(title, prompt, text);
    };
    LBSeries->OnChangeActive = [this](TChartSeries*) { FillGroups(); };
    LBSeries->OnRemovedSeries = [this](TChartSeries*) { RefreshButtons(); };
    connect(BMoveUP, &QToolButton::clicked, this, [this] {
        LBSeries->MoveUp();
        RefreshButtons();
    });
    connect(BMoveDown, &QToolButton::clicked, this, [this] {
        LBSeries->MoveDown();
        RefreshButtons();
    });
    connect(BAddSeries, &QPushButton::clicked, this, [this] { AddSeries(); });
    connect(BDeleteSeries, &QPushButton::clicked, this, [this] { DeleteSeries(); });
    connect(BRenameSeries, &QPushButton::clicked, this, [this] { RenameSeries(); });
    connect(BCloneSeries, &QPushButton::clicked, this, [this] { CloneSeries(); });
    connect(BChangeTypeSeries, &QPushButton::clicked, this, [this] { ChangeSeriesType(); });
    connect(CBNames, &QCheckBox::clicked, this, [this] { NamesClicked(); });
}

void TChartEditForm::SetChart(TCustomChart* chart) {
    // A null chart clears the held object.
    FChartHeld.Set(chart ? TEditedObject::Part(chart, static_cast<QObject*>(chart)) : TEditedObject());
    LBSeries->SetChart(chart);
    MainPage->setEnabled(chart != nullptr);
    SubPage->setEnabled(chart != nullptr);
    if (!chart || !(RememberPosition || RememberSize)) return;
    // INT_MIN marks a setting that was never stored.
    const int left = ReadEditorSettingInteger("Left", INT_MIN);
    const int top = ReadEditorSettingInteger("Top", INT_MIN);
    if (RememberSize) {
        const int w = ReadEditorSettingInteger("Width", INT_MIN);
        const int h = ReadEditorSettingInteger("Height", INT_MIN);
        // A stored size is held to the screen, as the stored place is.
        QScreen* screen = ScreenHolding(left == INT_MIN ? x() : left, top == INT_MIN ? y() : top);
        // Without a screen only the lower bound of 100 applies.
        const QSize room = screen ? screen->availableGeometry().size() : QSize(INT_MAX, INT_MAX);
        const auto held = [](int stored, int current, int most) {
            // A stored value is kept within 100..screen size. For example, 3000 on a 1920-wide
            // screen gives 1920, and 50 gives 100. max(100, most) keeps clamp's bounds in order on
            // a screen smaller than 100 pixels.
            return stored == INT_MIN ? current : std::clamp(stored, 100, std::max(100, most));
        };
        resize(held(w, width(), room.width()), held(h, height(), room.height()));
    }
    if (RememberPosition && left != INT_MIN) {
        // A place stored on a larger or another screen is brought back onto
        // the screen that holds it, whole.
        move(KeptOnScreen(left, top == INT_MIN ? 0 : top, width(), height()));
    }
}

void TChartEditForm::SaveSettings() {
    if (RememberPosition) {
        WriteEditorSettingInteger("Left", x());
        WriteEditorSettingInteger("Top", y());
    }
    if (RememberSize) {
        // A nonzero FWidthBeforeTree is the dialog's width without the tree, and it is saved in
        // place of the current width.
        const int w = FWidthBeforeTree ? FWidthBeforeTree : width();
        // A size equal to the default is not written.
        if (w != EditorDefaultWidth()) WriteEditorSettingInteger("Width", w);
        if (height() != EditorDefaultHeight()) WriteEditorSettingInteger("Height", height());
    }
}

bool TChartEditForm::TabVisible(QTabWidget* tabs, QWidget* page) const {
    return tabs->isTabVisible(tabs->indexOf(page));
}

void TChartEditForm::SetTabVisible(QTabWidget* tabs, QWidget* page, bool visible) {
    tabs->setTabVisible(tabs->indexOf(page), visible);
}

void TChartEditForm::HideTabs() {
    // The sub-pages in page-number order, the same order as kSubPageEditors and the tab order
    // built in BuildForm.
    QWidget* const subs[9] = {TabSeriesList, TabGeneral, TabAxis,  TabTitle, TabLegend,
                              TabPanel,      TabPaging,  TabWalls, Tab3D};
    // Values 0..8 hide sub-pages, and the cet constants hide main pages. Any other value is
    // ignored.
    for (int p : HiddenPages) {
        if (p >= 0 && p <= 8) SetTabVisible(SubPage, subs[p], false);
        if (p == cetMainSeries) SetTabVisible(MainPage, TabSeries, false);
        if (p == cetData) SetTabVisible(MainPage, TabData, false);
        if (p == cetExport) SetTabVisible(MainPage, TabExport, false);
        if (p == cetTools) SetTabVisible(MainPage, TabTools, false);
        if (p == cetPrint) SetTabVisible(MainPage, TabPrint, false);
    }
    bool anySub = false;
    for (QWidget* s : subs) anySub = anySub || TabVisible(SubPage, s);
    // When every sub-page is hidden, the Chart main tab is hidden too.
    if (!anySub) SetTabVisible(MainPage, TabChart, false);
}

void TChartEditForm::showEvent(QShowEvent* e) {
    TEditorForm::showEvent(e);
    // Spontaneous show events and every show after the first only reach the base class.
    if (FShown || e->spontaneous()) return;
    FShown = true;
    CBNames->setVisible(false);  // only while a chart is designed
    // With no registered tool types the Tools page is hidden.
    if (ToolTypes().Count() == 0) SetTabVisible(MainPage, TabTools, false);
    LBSeries->SetChart(Chart());
    // A title is made only when none was set before showing, which the constructor leaves empty.
    // "%s" becomes the chart's object name, or "Chart" when it has none.
    if (windowTitle().isEmpty() && Chart())
        setWindowTitle(QString::fromStdString(PlotText(TPlotText::txtEditing))
                           .replace("%s", Chart()->objectName().isEmpty() ? QString("Chart") : Chart()->objectName()));
    HideTabs();
    for (const TChartEditorPageHook& hook : ChartEditorPageHooks()) hook(this, nullptr);
    if (Chart() && Tree->isVisible()) BuildTree();
    if (StartPage != -1) ShowStartPage();
    // The group buttons and panel exist in every dialog but are shown only with the ceGroups
    // option.
    const bool groups = (Options & ceGroups) != 0;
    for (QWidget* w : {static_cast<QWidget*>(BAddGroup), static_cast<QWidget*>(BDeleteGroup),
                       static_cast<QWidget*>(BRenameGroup), PanelGroups})
        w->setVisible(groups);
    if (groups) FillGroups();
    // The precedence is a given series, then a given tool when the Tools page is visible, then the
    // first series when no start page was asked for.
    if (EditSeries && Chart()) {
        LBSeries->SelectSeries(EditSeries);
        EditSelectedSeries();
    } else if (Tool && TabVisible(MainPage, TabTools)) {
        MainPage->setCurrentWidget(TabTools);
    } else if (StartPage == -1) {
        SelectFirstSeries();
    }
    // Still on the series list: an empty list only refreshes the buttons. Any start page other
    // than the series General or Marks pages selects the first series. Those two open the series
    // form and move to the asked tab when it is visible and the current one may be left.
    if (SubPage->currentWidget() == TabSeriesList && MainPage->currentWidget() == TabChart) {
        if (LBSeries->count() == 0)
            RefreshButtons();
        else if (StartPage != cetSeriesGeneral && StartPage != cetSeriesMarks)
            SelectFirstSeries();
        else {
            EditSelectedSeries();
            QWidget* page = !FSeriesForm                    ? nullptr
                            : StartPage == cetSeriesGeneral ? FSeriesForm->TabGeneral
                                                            : FSeriesForm->TabMarks;
            // A hidden page is not opened.
            if (page && FSeriesForm->PageSeries->isTabVisible(FSeriesForm->PageSeries->indexOf(page)) &&
                FSeriesForm->CloseQuery())
                FSeriesForm->PageSeries->setCurrentWidget(page);
        }
    } else {
        RefreshButtons();
    }
}

void TChartEditForm::SelectFirstSeries() {
    if (LBSeries->count() == 0) return;
    // Focus is given only to a visible list. The row is made current and selected either way.
    if (LBSeries->isVisible()) LBSeries->setFocus();
    LBSeries->setCurrentRow(0);
    LBSeries->item(0)->setSelected(true);
    RefreshButtons();
}

// Start pages on the main level are opened directly. A sub-page number is replaced by the nearest
// visible sub-page, searched forward first. With Titles (3) hidden and Legend (4) visible, 4 is
// opened. With 3..8 hidden and 2 visible, 2 is opened.
void TChartEditForm::ShowStartPage() {
    auto activateMain = [this](QWidget* page) {
        MainPage->setCurrentWidget(page);
        MainPageChanged();
    };
    switch (StartPage) {
    case cetData:
        return activateMain(TabData);
    case cetExport:
        return activateMain(TabExport);
    case cetTools:
        return activateMain(TabTools);
    case cetPrint:
        return activateMain(TabPrint);
    default:
        break;
    }
    if (StartPage < 0 || StartPage > 8) return;
    int index = -1;
    // The loop counter is both page number and tab index, which holds because BuildForm adds the
    // sub-pages in page order.
    for (int i = StartPage; i <= 8 && index < 0; ++i)
        if (SubPage->isTabVisible(i)) index = i;
    for (int i = StartPage; i >= 0 && index < 0; --i)
        if (SubPage->isTabVisible(i)) index = i;
    if (index >= 0) {
        StartPage = index;
        MainPage->setCurrentWidget(TabChart);
        SubPage->setCurrentIndex(index);
        SubPageChanged();
        return;
    }
    // With no visible sub-page, the first visible of Data, Tools, Export and Print is opened.
    for (QWidget* page : {TabData, TabTools, TabExport, TabPrint})
        if (TabVisible(MainPage, page)) return activateMain(page);
}

TEditorForm* TChartEditForm::PageEditor(int page) const {
    // This is null for a sub-page not yet visited. Page 0 and any page other than Tools also give
    // null.
    if (page >= 1 && page <= 8) return FSubEditors[page];
    if (page == cetTools) return FTools;
    return nullptr;
}

void TChartEditForm::SubPageChanged(bool treeFollows) {
    const int index = SubPage->currentIndex();
    if (HighlightTabs)
        for (int i = 0; i < SubPage->count(); ++i)
            SubPage->tabBar()->setTabTextColor(i, i == index ? palette().highlight().color() : QColor());
    if (treeFollows) TreeFollows(SubPage->currentWidget());
    // Page 0, the series list, has no editor.
    if (!Chart() || index < 1 || index > 8) return;
    // A sub-page's editor is made on its first visit, and later visits reuse it.
    if (!FSubEditors[index]) {
        TCustomChart* c = Chart();
        TEditedObject object;
        switch (index) {
        case cetAxis:
            // An axis deleted since it was given opens the left axis.
            object = TEditedObject::Part(Axis && c->Axes().IndexOf(Axis) >= 0 ? Axis.Get() : &c->LeftAxis(), c);
            break;
        case cetTitles:
            object = TEditedObject::Part(Title ? Title : &c->Title(), c);
            break;
        case cetLegend:
            object = TEditedObject::Part(&c->Legend(), c);
            break;
        case cetWalls:
            object = TEditedObject::Part(Wall ? Wall : static_cast<TChartWall*>(&c->LeftWall()), c);
            break;
        default:
            // General, Panel, Paging and 3D edit the chart itself.
            object = TEditedObject::Part(c, c);
            break;
        }
        // kSubPageEditors is indexed by page number, so its null entry 0 is never used here.
        FSubEditors[index] = EmbedEditorByName(kSubPageEditors[index], PageHost(SubPage->widget(index)), object);
        if (auto* axis = dynamic_cast<TFormPlotAxis*>(FSubEditors[index])) {
            // A horizontal-axis change on the axis page refreshes the axis lists of the series
            // form, when that form exists.
            axis->OnHorizontalChanged = [this](TChartAxis*) {  // part: a sub-editor of this form
                if (FSeriesForm) FSeriesForm->RefreshAxisLists();
            };
        }
    }
    // The 3D page's enabling is refreshed on every visit.
    if (auto* view3D = dynamic_cast<TFormPlot3D*>(FSubEditors[index])) view3D->UpdateEnabling();
}

void TChartEditForm::MainPageChanged(bool treeFollows) {
    QWidget* page = MainPage->currentWidget();
    if (HighlightTabs)
        for (int i = 0; i < MainPage->count(); ++i)
            MainPage->tabBar()->setTabTextColor(i,
                                                MainPage->widget(i) == page ? palette().highlight().color() : QColor());
    if (treeFollows) TreeFollows(page);
    if (!Chart()) return;
    if (page == TabSeries)
        ShowSeriesPage();
    else if (page == TabData)
        ShowDataPage();
    else if (page == TabTools)
        ShowToolsPage();
    else if (page == TabExport)
        ShowExportPage();
    else if (page == TabPrint)
        ShowPrintPage();
    else
        for (const TChartEditorPageHook& hook : ChartEditorPageHooks()) hook(this, page);
}

void TChartEditForm::ShowSeriesPage() {
    TChartSeries* s = LBSeries->SelectedSeries();
    // The series form is built on the first visit. Its tab options are read from Options,
    // HiddenPages and PersistentBox only then.
    if (!FSeriesForm) {
        FSeriesForm = new TFormPlotSeries(TabSeries);
        FSeriesForm->SetListBox(LBSeries);
        FSeriesForm->ShowTabDataSource = (Options & ceDataSource) != 0;
        FSeriesForm->ShowTabGeneral = !HiddenPages.count(cetSeriesGeneral);
        FSeriesForm->ShowTabMarks = !HiddenPages.count(cetSeriesMarks);
        FSeriesForm->ShowPersistentBox = PersistentBox;
        PageHost(TabSeries)->layout()->addWidget(FSeriesForm);
        FSeriesForm->show();
        ApplyTranslationHook(FSeriesForm);
    }
    // Runs on each visit with the list's selected series, which may be null.
    FSeriesForm->SetSeries(s);
    FSeriesForm->SelectSeries();
}

// The chart's points as a table, with buttons for the label, colour, matrix
// and X columns and a pop-up menu for point colours and rows; set up again
// on each visit.
void TChartEditForm::BuildDataPage() {
    auto* bar = new QHBoxLayout;
    // Each toggle is a checkable tool button with the caption as both its text and its tooltip.
    auto toggle = [&](const char* name, const char* caption) {
        auto* b = new QToolButton(TabData);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(caption));
        b->setCheckable(true);
        bar->addWidget(b);
        return b;
    };
    FGridText = toggle("SBGridText", "Show labels");
    FGridColors = toggle("SBGridCol", "Show colors");
    FGrid3D = toggle("SBGrid3D", "XYZ series");
    FGridX = toggle("SBGridX", "Show X values");
    bar->addStretch();
    FDataGrid = new TChartGrid(TabData);
    FDataGrid->setObjectName("ChartGrid1");
    FDataNavigator = new TChartGridNavigator(TabData);
    FDataNavigator->setObjectName("ChartGridNavigator1");
    FDataNavigator->SetGrid(FDataGrid);
    auto* page = static_cast<QBoxLayout*>(TabData->layout());  // made with the page
    page->addLayout(bar);
    page->addWidget(FDataGrid, 1);
    page->addWidget(FDataNavigator, 0, Qt::AlignLeft);
    connect(FGridText, &QToolButton::toggled, this, [this](bool on) { FDataGrid->SetShowLabels(on); });
    connect(FGridColors, &QToolButton::toggled, this, [this](bool on) { FDataGrid->SetShowColors(on); });
    // The matrix view changes the label and colour states, so the buttons are read back from the
    // grid.
    connect(FGrid3D, &QToolButton::toggled, this, [this](bool on) {
        FDataGrid->SetGrid3DMode(on);
        SyncDataButtons();
    });
    // The X values button sets the display to cgsYes or cgsNo.
    connect(FGridX, &QToolButton::toggled, this, [this](bool on) { FDataGrid->SetShowXValues(on ? cgsYes : cgsNo); });
    // Alt and the right button switch the matrix view of a first series
    // with Z values.
    FDataGrid->OnMouseDown = [this](QMouseEvent* e, bool& handled) {
        // Only the first series is checked for Z values.
        TChartSeries* first = Chart() && Chart()->NumberOfSeries() > 0 ? Chart()->SeriesAt(0) : nullptr;
        if (e->button() != Qt::RightButton || !(e->modifiers() & Qt::AltModifier) || !first ||
            !TChartGrid::SeriesHasZValues(*first))
            return;
        FDataGrid->SetGrid3DMode(!FDataGrid->Grid3DMode());
        SyncDataButtons();
        // handled is set only when the view was switched. Every other click is left to the grid.
        handled = true;
    };

    PopupData = new QMenu(FDataGrid);
    PopupData->setObjectName("PopupData");
    // Adds a named action to the pop-up menu and connects it. The names let DataPopupShowing find
    // the action again.
    auto item = [this](const char* name, const char* caption, auto action) {
        QAction* a = PopupData->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    item("EditColor1", "&Edit Color...", [this] { FDataGrid->EditCellColor(); });
    item("DefaultColor1", "Default &Color", [this] { FDataGrid->SetCellColor(cb::gfx::clDefault); });
    item("Makenullpoint1", "Make &null point", [this] { FDataGrid->SetCellColor(cb::gfx::clNone); });
    PopupData->addSeparator()->setObjectName("N1");
    item("Insertrow1", "&Append row", [this] { FDataGrid->AppendRow(); });
    item("Deleterow1", "&Delete row", [this] { FDataGrid->DeleteRow(); });
    PopupData->addSeparator()->setObjectName("N2");
    item("extfont1", "&Text font...", [this] {
        // The grid's QFont is copied into the engine's font for the dialog and the choice copied
        // back. A pixel-sized font (pointSize of -1) keeps the engine font's own size. On cancel
        // the grid keeps its font, and the chosen size is at least 1 point.
        const QFont q = FDataGrid->font();
        cb::gfx::TFont font;
        font.SetName(q.family().toStdString());
        if (q.pointSize() > 0) font.SetSize(q.pointSize());
        cb::gfx::TFontStyles style = 0;
        if (q.bold()) style |= cb::gfx::fsBold;
        if (q.italic()) style |= cb::gfx::fsItalic;
        if (q.underline()) style |= cb::gfx::fsUnderline;
        if (q.strikeOut()) style |= cb::gfx::fsStrikeOut;
        font.SetStyle(style);
        if (!EditFont(this, font)) return;
        QFont chosen(QString::fromStdString(font.Name()));
        chosen.setPointSize(std::max(1, font.Size()));
        chosen.setBold(font.Bold());
        chosen.setItalic(font.Italic());
        chosen.setUnderline(font.Underline());
        chosen.setStrikeOut(font.StrikeOut());
        FDataGrid->setFont(chosen);
    });
    connect(PopupData, &QMenu::aboutToShow, this, [this] { DataPopupShowing(); });
    FDataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the request's position is in viewport coordinates, so it is mapped from
    // the viewport.
    connect(FDataGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) return;  // Alt switches the view
        PopupData->popup(FDataGrid->viewport()->mapToGlobal(at));
    });
}

// The colour items follow the current cell's point: editing its colour
// needs a point, "Default Color" one whose colour is not the default, "Make
// null point" one that is not null already.
void TChartEditForm::DataPopupShowing() {
    const auto [series, index] = FDataGrid->CellPoint(FDataGrid->Col(), FDataGrid->Row());
    // A null series or a negative index means the current cell holds no point.
    const bool point = series && index >= 0;
    const cb::gfx::TColor color = point ? series->StoredPointColor(index) : cb::gfx::clDefault;
    // Actions are found by object name, and the separator N1 is hidden along with the colour
    // items.
    auto show = [this](const char* name, bool on) {
        for (QAction* a : PopupData->actions())
            if (a->objectName() == name) a->setVisible(on);
    };
    show("EditColor1", point);
    show("DefaultColor1", point && color != cb::gfx::clDefault);
    show("Makenullpoint1", point && color != cb::gfx::clNone);
    show("N1", point);
}

// The buttons' states from the grid (the matrix view switches labels and
// colours off).
void TChartEditForm::SyncDataButtons() {
    TChartSeries* first = Chart() && Chart()->NumberOfSeries() > 0 ? Chart()->SeriesAt(0) : nullptr;
    // Signals are blocked so that setting the states does not run the toggled handlers and change
    // the grid again. The X values button is not set here.
    const QSignalBlocker t(FGridText), c(FGridColors), z(FGrid3D), x(FGridX);
    FGridColors->setChecked(FDataGrid->ShowColors());
    FGridText->setChecked(FDataGrid->ShowLabels());
    FGrid3D->setChecked(FDataGrid->Grid3DMode());
    FGrid3D->setEnabled(first && TChartGrid::SeriesHasZValues(*first));
}

void TChartEditForm::ShowDataPage() {
    // The grid is built on the first visit. Every visit gives it the chart and re-reads the first
    // series.
    if (!FDataGrid) BuildDataPage();
    TCustomChart* chart = Chart();
    TChartSeries* first = chart && chart->NumberOfSeries() > 0 ? chart->SeriesAt(0) : nullptr;
    FDataGrid->SetChart(chart);
    // With no series, the colour display keeps its previous state.
    if (first) FDataGrid->SetShowColors(SeriesHasPointColors(*first));
    SyncDataButtons();
    const QSignalBlocker x(FGridX);
    // Set with its signal blocked, so the grid's X values display is not changed by this.
    FGridX->setChecked(first && SeriesNeedsXValues(*first));
    // In tree mode the focus is left where it is.
    if (!TreeMode()) FDataGrid->setFocus();
}

void TChartEditForm::ShowToolsPage() {
    if (!FTools) {
        // The form is parented to the page host, which owns it once the unique_ptr lets go.
        auto page = std::make_unique<TFormPlotTools>(PageHost(TabTools));
        FTools = page.release();
        FTools->OnToolAdded = [this](TPlotCustomTool* tool) {
            // Tool nodes are added and removed only when the tree has a Tools node. Each node
            // keeps its kind in UserRole and the tool's address in UserRole + 1.
            if (!FToolsNode) return;
            auto* node = new QTreeWidgetItem(FToolsNode, {QString::fromStdString(ToolDescription(*tool))});
            node->setData(0, Qt::UserRole, int(nkTool));
            node->setData(0, Qt::UserRole + 1, QVariant::fromValue(static_cast<void*>(tool)));
        };
        // A tool deleted on the page, or freed elsewhere, leaves the tree.
        FTools->OnToolGone = [this](const void* tool) {
            if (!FToolsNode) return;
            // Nodes are matched by address, and only the first match is removed.
            for (int i = 0; i < FToolsNode->childCount(); ++i)
                if (FToolsNode->child(i)->data(0, Qt::UserRole + 1).value<void*>() == tool) {
                    delete FToolsNode->takeChild(i);
                    break;
                }
        };
        // A deletion on the page takes the same path as a tool freed elsewhere.
        FTools->OnToolDeleted = [this](TPlotCustomTool* tool) { FTools->OnToolGone(tool); };
        EmbedFormWithObject(FTools, PageHost(TabTools), TEditedObject::Part(Chart(), Chart()));
        PageHost(TabTools)->layout()->addWidget(FTools);
    } else {
        FTools->RefreshList();
    }
    // The given tool is selected once and then cleared, so later visits keep the page's own
    // selection.
    if (Tool) {
        FTools->SelectTool(Tool);
        Tool = nullptr;
    }
}

// The export dialog as a page, without its Close button; showing it again
// sets it up again for the chart.
void TChartEditForm::ShowExportPage() {
    // The export form is made once and embedded as a plain widget.
    if (!FExportForm) {
        FExportForm = new cb::chartexport::TPlotExportForm(TabExport);
        FExportForm->setWindowFlags(Qt::Widget);
        FExportForm->BClose->hide();
        PageHost(TabExport)->layout()->addWidget(FExportForm);
    }
    // Every visit points it at the current chart, unchecks the file size box and shows or hides
    // the native tab from HiddenPages.
    FExportForm->Panel = Chart();
    FExportForm->CBFileSize->setChecked(false);
    QTabWidget* pages = FExportForm->PageControl1;
    pages->setTabVisible(pages->indexOf(FExportForm->TabNative), !HiddenPages.count(cetExportNative));
    // hide then show delivers a new show event to the form even when it is already visible.
    FExportForm->hide();
    FExportForm->show();
}

void TChartEditForm::ShowPrintPage() {
    // The preview is built once. Later visits only repaint it.
    if (FPreview) {
        FPreview->update();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out of this function, exceptions included.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    auto* preview = new cb::chartexport::TChartPreview(TabPrint);
    preview->setWindowFlags(Qt::Widget);
    // The margin controls and the Reset and Close buttons are hidden in the page.
    preview->GBMargins->hide();
    preview->ShowMargins->hide();
    preview->BReset->hide();
    preview->BClose->hide();
    preview->PlotPreviewPanel1->SetPanel(Chart());
    PageHost(TabPrint)->layout()->addWidget(preview);
    preview->show();
    FPreview = preview;
}

void TChartEditForm::RefreshButtons() {
    TCustomChart* chart = Chart();
    const int selected = int(LBSeries->selectedItems().size());
    // A series counts only when the list is enabled and has a current row.
    const bool ok = chart && chart->NumberOfSeries() > 0 && LBSeries->isEnabled() && LBSeries->currentRow() >= 0;
    TChartSeries* s = ok ? LBSeries->SelectedSeries() : nullptr;
    const unsigned style = s ? s->Style() : 0;
    BAddSeries->setEnabled((Options & ceAdd) != 0);
    // Style bits 1 and 4 block Delete, 2 blocks Change, and 1 and 8 block Clone. With style 2,
    // Delete and Clone stay enabled and Change does not.
    BDeleteSeries->setEnabled(s && (Options & ceDelete) && !(style & 1u) && !(style & 4u));
    // Title and Clone need at most one selected series.
    BRenameSeries->setEnabled(s && selected < 2 && (Options & ceTitle));
    BChangeTypeSeries->setEnabled(s && (Options & ceChange) && !(style & 2u));
    // Once Change is disabled and the list shows series icons, the list's EnableChangeType is
    // cleared. Nothing here sets it back.
    if (!BChangeTypeSeries->isEnabled() && LBSeries->ShowSeriesIcon() && LBSeries->EnableChangeType)
        LBSeries->EnableChangeType = false;
    BCloneSeries->setEnabled(s && selected <= 1 && (Options & ceClone) && !(style & 1u) && !(style & 8u));
    if (s && selected <= 1) {
        // Moves need a single selection. With 5 rows and row 4 current, only Up is enabled.
        BMoveDown->setEnabled(LBSeries->currentRow() < LBSeries->count() - 1);
        BMoveUP->setEnabled(LBSeries->currentRow() > 0);
    } else {
        BMoveDown->setEnabled(false);
        BMoveUP->setEnabled(false);
    }
    // The series nodes of the tree are rebuilt when they no longer match the list.
    if (FSeriesNode && !SeriesNodesFollowList()) RebuildSeriesNodes();
}

void TChartEditForm::EditSelectedSeries() {
    TChartSeries* s = LBSeries->SelectedSeries();
    if (!s) return;
    // In tree mode the series' node is made current instead, matched by the address in UserRole +
    // 1.
    if (FSeriesNode) {
        for (int i = 0; i < FSeriesNode->childCount(); ++i)
            if (FSeriesNode->child(i)->data(0, Qt::UserRole + 1).value<void*>() == s) {
                Tree->setCurrentItem(FSeriesNode->child(i));
                return;
            }
    }
    // A hidden Series page stays hidden: the list keeps the selection.
    if (!TabVisible(MainPage, TabSeries)) return;
    MainPage->setCurrentWidget(TabSeries);
    ShowSeriesPage();
}

void TChartEditForm::AddSeries() {
    if (!Chart()) return;
    // AddSeries answers null when nothing was added. The buttons are refreshed either way.
    if (TChartSeries* added = LBSeries->AddSeries()) {
        // A function needs its sources: its series opens on "Data Source".
        if (added->Function() && TabVisible(MainPage, TabSeries)) {
            EditSeries = added;
            MainPage->setCurrentWidget(TabSeries);
            ShowSeriesPage();
            // FSeriesForm exists here, because ShowSeriesPage has just made it if it was missing.
            FSeriesForm->ShowDataSourcePage();
        }
    }
    RefreshButtons();
    if (LBSeries->isVisible()) LBSeries->setFocus();
}

void TChartEditForm::DeleteSeries() {
    // Nothing changes when nothing was deleted.
    if (!LBSeries->DeleteSelected()) return;
    if (FSeriesForm) {
        // The series form drops its per-series forms and is pointed at whatever selection remains,
        // which may be none.
        FSeriesForm->FreeSeriesForms();
        FSeriesForm->SetSeries(LBSeries->SelectedSeries());
    }
    RefreshButtons();
}

void TChartEditForm::RenameSeries() {
    TChartSeries* s = LBSeries->SelectedSeries();
    if (!s) return;
    // After a rename, the text of the series' tree node is copied from the list's current item.
    if (LBSeries->RenameWithDialog() && FSeriesNode)
        for (int i = 0; i < FSeriesNode->childCount(); ++i)
            if (FSeriesNode->child(i)->data(0, Qt::UserRole + 1).value<void*>() == s)
                FSeriesNode->child(i)->setText(0, LBSeries->currentItem()->text());
    LBSeries->setFocus();
}

void TChartEditForm::CloneSeries() {
    if (TChartSeries* copy = LBSeries->CloneSelected()) LBSeries->SelectSeries(copy);
    RefreshButtons();
}

void TChartEditForm::ChangeSeriesType() {
    // The series form is reset afterwards in every case, as after a deletion.
    LBSeries->ChangeTypeOfSelected();
    if (FSeriesForm) {
        FSeriesForm->FreeSeriesForms();
        FSeriesForm->SetSeries(LBSeries->SelectedSeries());
    }
    RefreshButtons();
}

void TChartEditForm::ShowHelp() {
    cb::extras::ApplicationHelpCommand(cb::extras::HELP_CONTEXT, HelpContext);
}

void TChartEditForm::NamesClicked() {
    LBSeries->SetShowNames(CBNames->isChecked());
    BRenameSeries->setText(CBNames->isChecked() ? "&Name..." : "&Title...");
    // The translation hook runs again because the button's text was just replaced.
    ApplyTranslationHook(BRenameSeries);
}

bool TChartEditForm::CloseQuery() {
    // This is true with no series form, otherwise whatever that form answers.
    return !FSeriesForm || FSeriesForm->CloseQuery();
}

void TChartEditForm::reject() {
    // Close and Escape both come here, and the dialog stays open while the series page refuses to
    // be left.
    if (!CloseQuery()) return;
    TEditorForm::reject();
}

void TChartEditForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The tree keeps its width (the splitter's, not yet laid out here).
    if (FWidthBeforeTree) FWidthBeforeTree = width() - FTreeWidth - TreeSplitter->handleWidth();
}

}  // namespace cb::charteditors
