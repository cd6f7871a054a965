/*
 * The main window: it builds the actions, menus, tool bar and three panes (the menu container on
 * the left, the home container with the grid above, the bottom container with the chart below) and
 * opens the start-up sample cube while it steps the loading screen. Other cubes open through a
 * dialog: the new connection is made and tried first, and it replaces the old one only after the
 * panes have let go of the old cube. Hooks on the display manager keep the actions, the panes'
 * enabled state and the focus in step with its refreshes. The chart pane's height and the chart
 * menu follow the chart view. On close the last cube is saved and the panes are freed.
 */
#include "app/ui/main/MainWindow.h"

#include "app/core/base/AppInfo.h"
#include "app/core/base/Helpers.h"
#include "app/core/base/LogFile.h"
#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/settings/Config.h"
#include "app/ui/dialogs/CubeBrowserInterface.h"
#include "app/ui/dialogs/LoadingScreen.h"
#include "app/ui/dialogs/OpenCubeDialog.h"
#include "app/ui/dialogs/ServerLogin.h"
#include "app/ui/dialogs/ServerWait.h"
#include "app/ui/dialogs/TutorialDisplay.h"
#include "app/ui/main/Application.h"
#include "app/ui/main/HomeContainer.h"
#include "app/ui/main/MainBottomContainer.h"
#include "app/ui/main/MainMenuContainer.h"
#include "app/ui/views/MainGraphDisplay.h"
#include "app/ui/widgets/ContentForm.h"
#include "app/ui/widgets/HelpTopics.h"
#include "app/ui/widgets/ToolbarIcons.h"
#include "extras/HelpHook.h"
#include "extras/KitSplitter.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/desktop/HeldInput.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/desktop/Shell.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ErrorLog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>
#include <tuple>
#include <utility>

namespace cb::app {

TfrmMain* frmMain = nullptr;

namespace {

// Hides the loading screen on every way out of the window's creation.
struct THideLoadingScreen {
    ~THideLoadingScreen() {
        if (frmLoadingScreen) frmLoadingScreen->hide();
    }
};

// Advances the loading screen's progress n times, so Step(3) is three steps; without a loading
// screen it does nothing.
void Step(int n = 1) {
    if (frmLoadingScreen)
        for (int i = 0; i < n; ++i) frmLoadingScreen->StepProgress();
}

// Paints and runs timers while a cube opens; the user's keys and clicks
// wait in the window system's queue until the cube is whole.
void PumpMessages() {
    cb::os::ProcessEventsHoldingInput();
    cb::os::ProcessEventsHoldingInput();
}

// The owner parents the action, so it lives as long as the window. The hint is both the tool tip
// and the status tip, and both texts are read as UTF-8.
QAction* MakeAction(QObject* owner, const char* caption, const char* hint) {
    auto* a = new QAction(QString::fromUtf8(caption), owner);
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(QString::fromUtf8(hint));
    return a;
}

constexpr const char* kShowChartView = "Show Chart View";
// The smallest window, and also its size until Create picks one from the screen.
constexpr int kMinWidth = 760;
constexpr int kMinHeight = 550;
// The chart pane's height when it shows; a small window shares its height
// out so that the grid keeps its header and some rows of data and the chart
// its tool bar and a chart below it.
constexpr int kChartPaneHeight = 400;
constexpr int kMinChartPaneHeight = 220;
constexpr int kMinGridPaneHeight = 200;
constexpr const char* kHideChart = "Hide Chart";
// Caps on the start size. An available area of 3840 by 2100 gives 3072 by 1837, which is cut to
// 1600 by 1100.
constexpr int kLargestStartWidth = 1600;
constexpr int kLargestStartHeight = 1100;

}  // namespace

// The order matters: actions come before the menus and tool bar that attach them, and the panes
// come before Create, which docks the containers into them. An empty program folder falls back to
// the application's path. If the sample cube fails, Create sets FTerminated and the constructor
// still returns.
TfrmMain::TfrmMain(TAppContext context, TDisplayManager* displayManager, const std::string& programFolder,
                   QWidget* parent)
    : QMainWindow(parent), FContext(context), FDisplayManager(displayManager),
      FProgramFolder(programFolder.empty() ? TBaseConfig::GetApplicationPath() : programFolder) {
    setObjectName("frmMain");
    setWindowTitle(kProductName);
    resize(kMinWidth, kMinHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    BuildActions();
    BuildMenus();
    BuildToolbar();
    BuildPanes();
    Create();
}

// The server hooks and the application's exception handler point at this window, so they go first.
// The display hooks are cleared before the cube closes, so that closing it calls nothing back on a
// window being torn down.
TfrmMain::~TfrmMain() {
    RemoveServerLogin();
    RemoveServerWait();
    if (auto* app = dynamic_cast<TCubeBrowserApplication*>(QCoreApplication::instance())) app->OnException = nullptr;
    FDisplayHooks.clear();
    if (FDisplayManager && FDisplayManager->IsCubeOpen()) FDisplayManager->CloseCube();
    FHomeContainer.reset();
    FMenuContainer.reset();
    FBottomContainer.reset();
    FConnection.reset();
}

// Every action starts enabled; UpdateActions later disables those that need an open cube. Exit
// closes the window, so it goes through closeEvent.
void TfrmMain::BuildActions() {
    acOpenCube = MakeAction(this, "&Open Cube ..", "Open Cube ..");
    acCloseCube = MakeAction(this, "&Close Cube", "Close Cube");
    acExportCube = MakeAction(this, "&Publish Report..", "Publish Report..");
    acUndo = MakeAction(this, "&Undo", "Undo");
    acUndo->setShortcut(QKeySequence::Undo);
    acRedo = MakeAction(this, "&Redo", "Redo");
    // Ctrl+Y and Ctrl+Shift+Z both redo, as in other desktop programs.
    acRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    acResetCube = MakeAction(this, "&Reset Cube", "Reset Cube");
    acEmptyCube = MakeAction(this, "Empty Cube", "Empty Cube");
    acSettings = MakeAction(this, "&Settings", "Settings");
    acShowHideGraph = MakeAction(this, "&Show Graph", "Show Graph");
    acSendUsComment = MakeAction(this, "Send Us Comments", "Send Us Comments");
    acVisitOurWebsite = MakeAction(this, "&Visit Our Website", "Visit Our Website");
    acVisitOurSupportForm = MakeAction(this, "Visit Our Support Forum", "Visit Our Support Forum");
    acHelp = MakeAction(this, "&Help", "Help");
    acHelp->setShortcut(QKeySequence::HelpContents);
    acAbout = MakeAction(this, "&About", "About");
    acExit = MakeAction(this, "&Exit", "Exit");

    connect(acOpenCube, &QAction::triggered, this, &TfrmMain::OpenCubeDialog);
    connect(acCloseCube, &QAction::triggered, this, &TfrmMain::CloseCube);
    connect(acExportCube, &QAction::triggered, this, &TfrmMain::acExportCubeExecute);
    connect(acUndo, &QAction::triggered, this, &TfrmMain::acUndoExecute);
    connect(acRedo, &QAction::triggered, this, &TfrmMain::acRedoExecute);
    connect(acResetCube, &QAction::triggered, this, &TfrmMain::acResetCubeExecute);
    connect(acEmptyCube, &QAction::triggered, this, &TfrmMain::acEmptyCubeExecute);
    connect(acSettings, &QAction::triggered, this, &TfrmMain::acSettingsExecute);
    connect(acShowHideGraph, &QAction::triggered, this, &TfrmMain::acShowHideGraphExecute);
    // The context is built when the command runs, so its connection reflects whether a cube is
    // open at that moment.
    connect(acSendUsComment, &QAction::triggered, this, [this] { ShowCommentDialog(FeatureContext()); });
    connect(acVisitOurWebsite, &QAction::triggered, this, &TfrmMain::acVisitOurWebsiteExecute);
    connect(acVisitOurSupportForm, &QAction::triggered, this, &TfrmMain::acVisitOurSupportFormExecute);
    connect(acHelp, &QAction::triggered, this, &TfrmMain::acHelpExecute);
    connect(acAbout, &QAction::triggered, this, [this] { ShowAboutBox(FeatureContext()); });
    connect(acExit, &QAction::triggered, this, &QWidget::close);
}

namespace {

// A menu item with a caption of its own that runs the action and follows
// its enabled state.
QAction* AddItemFor(QMenu* menu, QAction* action, const char* caption) {
    // The item is a separate action, so the menu can show its own caption (such as "&Open Cube
    // ..." with three dots) while the tool bar keeps the action's. The first setEnabled copies the
    // current state, because the connection only carries later changes.
    QAction* item = menu->addAction(caption);
    item->setToolTip(action->toolTip());
    item->setStatusTip(action->statusTip());
    item->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

// The text with an access key before the first letter of word.
QString WithAccessKey(const QString& text, const QString& word) {
    // Only the first occurrence is marked: "Hide All Members" with word "Members" gives "Hide All
    // &Members". A word that is not found leaves the text unchanged.
    QString s = text;
    const qsizetype at = s.indexOf(word);
    if (at >= 0) s.insert(at, '&');
    return s;
}

}  // namespace

// Some items are the actions themselves, sharing their caption with the tool bar; others come from
// AddItemFor. The chart menu's entries start empty or unconnected: MirrorChartMenus fills the
// sub-menus and ConnectChartView wires the plain items once a chart view exists.
void TfrmMain::BuildMenus() {
    QMenuBar* mmMain = menuBar();
    mmiFile = mmMain->addMenu("&File");
    mmiOpen = AddItemFor(mmiFile, acOpenCube, "&Open Cube ...");
    mmiFile->addSeparator();
    mmiExport = AddItemFor(mmiFile, acExportCube, "&Publish Report...");
    mmiFile->addSeparator();
    mmiFile->addAction(acCloseCube);
    mmiFile->addSeparator();
    mmiFile->addAction(acExit);

    mmiEdit = mmMain->addMenu("&Edit");
    mmiEdit->addAction(acUndo);
    mmiEdit->addAction(acRedo);

    mmiTools = mmMain->addMenu("&Tools");
    // A plain item, not an action, so UpdateActions enables it directly.
    mmiCopyCube = mmiTools->addAction("&Copy Cube", this, &TfrmMain::mmiCopyCubeClick);
    mmiTools->addAction(acSettings);

    mmiView = mmMain->addMenu("&View");
    mmiView->addAction(acResetCube);
    mmiView->addAction(acEmptyCube);
    pmiFlipGraph = mmiView->addAction("Flip Row/Column ", this, &TfrmMain::pmiFlipGraphClick);
    pmiFlipGraph->setToolTip("Flip the current rows for the current columns");
    pmiFlipGraph->setStatusTip(pmiFlipGraph->toolTip());
    mmiView->addSeparator();
    // A menu item of its own that follows the action's caption and hint.
    mmiShowHideGraph = mmiView->addAction("&Show Chart", this, &TfrmMain::acShowHideGraphExecute);

    mmiGraph = mmMain->addMenu("&Chart");
    mmiCurrentMeasure = mmiGraph->addMenu("&Current Measure");
    // No slot here: ConnectChartView connects it, like the other plain chart items, to the chart
    // view's handler.
    mmiHideAllMembers = mmiGraph->addAction("Hide All &Members");
    mmiChartData = mmiGraph->addMenu("Chart &Data");
    mmiGroupGraphBy = mmiGraph->addMenu("&Group By");
    mmiFlipRowColumns = mmiGraph->addAction("&Flip Row/Columns", this, &TfrmMain::pmiFlipGraphClick);
    mmiGraphType = mmiGraph->addMenu("Chart &Type");
    mmiLabels = mmiGraph->addMenu("&Labels");
    mmiLegendFormat = mmiGraph->addMenu("L&egend");
    mmiHideGraphAnnotation = mmiGraph->addAction("Hide &Annotation");
    mmiShowBottomLabels = mmiGraph->addAction("Show &Bottom Labels");
    mmiShowRoationSlider = mmiGraph->addAction("Show &Rotaion Slider");
    mmiCopyCurrentCharttoClipboard = mmiGraph->addAction("Copy to Clipboard");
    mmiExportTo = mmiGraph->addMenu("Export T&o");  // "T" is Chart Type's
    mmiPrint = mmiGraph->addAction("&Print");
    mmiShowChart = mmiGraph->addAction("&Show Chart View", this, &TfrmMain::acShowHideGraphExecute);

    mmiHelp = mmMain->addMenu("&Help");
    mmiSendacomment = AddItemFor(mmiHelp, acSendUsComment, "Send Us Comments / Feature Request");
    mmiHelp->addAction(acVisitOurWebsite);
    mmiHelp->addAction(acVisitOurSupportForm);
    mmiHelp->addSeparator();
    mmiHelp->addAction(acHelp);
    mmiShowTips = mmiHelp->addAction("&Show Tips", this, &TfrmMain::ShowTutorial);
    mmiHelp->addAction(acAbout);
}

// The chart menu's entries that show only while the chart pane shows. Sub-menus are given by their
// menuAction so that hiding one hides its entry. mmiShowChart is left out because it shows in the
// opposite case.
std::vector<QAction*> TfrmMain::ChartItems() const {
    return {mmiCurrentMeasure->menuAction(),
            mmiHideAllMembers,
            mmiChartData->menuAction(),
            mmiGroupGraphBy->menuAction(),
            mmiFlipRowColumns,
            mmiGraphType->menuAction(),
            mmiLabels->menuAction(),
            mmiLegendFormat->menuAction(),
            mmiHideGraphAnnotation,
            mmiShowBottomLabels,
            mmiShowRoationSlider,
            mmiCopyCurrentCharttoClipboard,
            mmiExportTo->menuAction(),
            mmiPrint};
}

// The three image lists give each icon its normal, disabled and hot looks. A button with an action
// shares the action's icon, tip, enabled state and trigger. Copy Cube has no action, so its hint
// and click are set by hand and UpdateActions enables it itself.
void TfrmMain::BuildToolbar() {
    ilToolBarOn = std::make_shared<TToolbarImageList>(TToolbarLook::Normal);
    ilToolBarOff = std::make_shared<TToolbarImageList>(TToolbarLook::Disabled);
    ilToolBarOver = std::make_shared<TToolbarImageList>(TToolbarLook::Hot);
    tbMainToolbar = addToolBar("Tool Bar");
    tbMainToolbar->setObjectName("tbMainToolbar");
    tbMainToolbar->setMovable(false);
    tbMainToolbar->setFloatable(false);
    tbMainToolbar->setIconSize(QSize(24, 24));
    tbMainToolbar->setAutoFillBackground(true);
    tbMainToolbar->setContextMenuPolicy(Qt::PreventContextMenu);

    auto button = [this](const char* name, int image, QAction* action, const char* hint) {
        auto* b = new QToolButton(tbMainToolbar);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setFixedSize(31, 30);
        // Clicked, not tabbed to: the tool bar draws no focus.
        b->setFocusPolicy(Qt::NoFocus);
        // The image number is cast to the tool bar's image type; the ti constants are passed as
        // int.
        const QIcon icon = ToolbarIcon(ilToolBarOn, ilToolBarOff, ilToolBarOver, static_cast<TToolbarImage>(image));
        if (action) {
            action->setIcon(icon);
            b->setDefaultAction(action);
        } else {
            b->setIcon(icon);
            b->setToolTip(hint);
        }
        tbMainToolbar->addWidget(b);
        return b;
    };
    tbbOpenCube = button("tbbOpenCube", tiOpenCube, acOpenCube, nullptr);
    tbbExport = button("tbbExport", tiExport, acExportCube, nullptr);
    tbbUndo = button("tbbUndo", tiUndo, acUndo, nullptr);
    tbbRedo = button("tbbRedo", tiRedo, acRedo, nullptr);
    tbbResetCube = button("tbbResetCube", tiResetCube, acResetCube, nullptr);
    tbShowHideGraph = button("tbShowHideGraph", tiChart, acShowHideGraph, nullptr);
    tbCopyCube = button("tbCopyCube", tiCopyCube, nullptr, "Copy the current cube...");
    connect(tbCopyCube, &QToolButton::clicked, this, &TfrmMain::mmiCopyCubeClick);
    tbbSettings = button("tbbSettings", tiSettings, acSettings, nullptr);
    tbbSendComment = button("tbbSendComment", tiSendComment, acSendUsComment, nullptr);
    tbbVisitWebsite = button("tbbVisitWebsite", tiWebsite, acVisitOurWebsite, nullptr);
    tbbHelp = button("tbbHelp", tiHelp, acHelp, nullptr);
}

// The layout is a one-pixel grey line on top, then a row: the left panel, a splitter and the right
// column. The right column holds the top pane (stretch 1), a splitter and the bottom pane. The
// splitter and the bottom pane start hidden, and the chart shows only through
// acShowHideGraphExecute.
void TfrmMain::BuildPanes() {
    panMain = new QWidget(this);
    panMain->setObjectName("panMain");
    auto* mainLayout = new QVBoxLayout(panMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    shTopSpacer = new QFrame(panMain);
    shTopSpacer->setFixedHeight(1);
    shTopSpacer->setAutoFillBackground(true);
    QPalette sp = shTopSpacer->palette();
    sp.setColor(QPalette::Window, gfx::ToQColor(0x999999));
    shTopSpacer->setPalette(sp);
    mainLayout->addWidget(shTopSpacer);

    auto* body = new QWidget(panMain);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    panLeft = new QWidget(body);
    panLeft->setObjectName("panLeft");
    // setFixedWidth sets both bounds to 215, and the next line raises the maximum, so the panel
    // ranges from 215 to 330.
    panLeft->setFixedWidth(215);
    panLeft->setMaximumWidth(330);
    bodyLayout->addWidget(panLeft);
    splLeftRight = new cb::extras::TKitSplitter(body);
    splLeftRight->setObjectName("splLeftRight");
    splLeftRight->SetAlign(cb::extras::kaLeft);
    splLeftRight->SetThickness(11);
    splLeftRight->SetMinSize(1);
    splLeftRight->SetButtonWidthType(cb::extras::btwPercentage);
    splLeftRight->SetButtonWidth(20);
    splLeftRight->SetWindowsButtons(0);
    splLeftRight->SetAutoHighlightColor(true);
    // Minimising leaves a minimum size of 1 on the splitter.
    splLeftRight->OnMinimize = [](cb::extras::TKitSplitter* s) { s->SetMinSize(1); };
    bodyLayout->addWidget(splLeftRight);

    panRight = new QWidget(body);
    panRight->setObjectName("panRight");
    auto* rightLayout = new QVBoxLayout(panRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    panRightTop = new QWidget(panRight);
    panRightTop->setObjectName("panRightTop");
    rightLayout->addWidget(panRightTop, 1);
    splTopBottom = new cb::extras::TKitSplitter(panRight);
    splTopBottom->setObjectName("splTopBottom");
    splTopBottom->SetAlign(cb::extras::kaBottom);
    splTopBottom->SetThickness(11);
    splTopBottom->SetMinSize(3);
    splTopBottom->SetButtonWidthType(cb::extras::btwPercentage);
    splTopBottom->SetButtonWidth(20);
    // The bottom splitter offers maximise and close buttons; the left one offers none.
    splTopBottom->SetWindowsButtons(cb::extras::wbMax | cb::extras::wbClose);
    splTopBottom->SetAutoHighlightColor(true);
    // A drag sets the height the pane keeps; a pane unfolded by the grip
    // still leaves the grid its room.
    splTopBottom->OnMoved = [this](cb::extras::TKitSplitter* s) {
        // Only a height above the minimum counts. A drag that folds the pane down to the minimum
        // of 3 keeps the earlier height to restore.
        if (panRightBottom->height() > s->MinSize()) FChartPaneHeight = panRightBottom->height();
    };
    // A pane restored by the grip is fitted again, so the grid keeps its room.
    splTopBottom->OnRestore = [this](cb::extras::TKitSplitter*) { FitChartPane(); };
    rightLayout->addWidget(splTopBottom);
    panRightBottom = new QWidget(panRight);
    panRightBottom->setObjectName("panRightBottom");
    rightLayout->addWidget(panRightBottom);
    // Hidden at start; ChartPaneShown reads the splitter's visibility.
    splTopBottom->hide();
    panRightBottom->hide();
    // Every resize of the right column refits the chart pane through eventFilter.
    panRight->installEventFilter(this);
    bodyLayout->addWidget(panRight, 1);
    mainLayout->addWidget(body, 1);
    setCentralWidget(panMain);
}

// The steps run in order: loading screen, help, upgrade check, exception handler, server hooks,
// theme, display hooks, containers, then the sample cube. The hooks exist before the first cube
// opens, so its refresh already disables and enables the panes. hideAtEnd hides the loading screen
// on every return, early or by exception.
void TfrmMain::Create() {
    THideLoadingScreen hideAtEnd;
    if (frmLoadingScreen) {
        frmLoadingScreen->repaint();
        frmLoadingScreen->SetStatus(TfrmLoadingScreen::lsLoading);
        frmLoadingScreen->ResetProgress();
        frmLoadingScreen->ShowNow();
    }
    // Help.
    const std::string helpFile = FProgramFolder + "help/Tavo.chm";
    SetApplicationHelpFile(helpFile);
    FHelpHook = std::make_unique<cb::extras::THookHelpSystem>(helpFile, "", cb::extras::hhkApi);
    Step(2);
    // The upgrade check.
    StartUpgradeCheck(FeatureContext());
    Step();
    if (auto* app = dynamic_cast<TCubeBrowserApplication*>(QCoreApplication::instance()))
        // guarded: the window takes the handler back as it goes
        app->OnException = [this](QObject* sender, const std::exception& e) { ApplicationException(sender, e); };
    // Analysis servers that want a password ask through this window.
    InstallServerLogin(this);
    // Server waits are also shown through this window.
    InstallServerWait(this);
    // The window theme, applied and handed to the message interface.
    ApplyTheme(&FTheme);
    // The message interface gets the same theme, so its messages match the window.
    if (auto* ui = dynamic_cast<TCubeBrowserInterface*>(FContext.UserInterface)) ui->ApplyTheme(&FTheme);
    ApplyTheme(&FTheme);
    Step(3);
    if (FDisplayManager) {
        // Each connection is kept in FDisplayHooks; the destructor clears them before anything
        // else is freed.
        FDisplayHooks.push_back(FDisplayManager->OnToggleChartRequest.Connect([this] { acShowHideGraphExecute(); }));
        FDisplayHooks.push_back(FDisplayManager->OnBeforeRefresh.Connect([this] { DisplayManagerBusy(); }));
        FDisplayHooks.push_back(FDisplayManager->OnAfterRefresh.Connect([this] { DisplayManagerIdle(); }));
        FDisplayHooks.push_back(FDisplayManager->OnStateChanged.Connect([this] { DisplayManagerStateChanged(); }));
    }
    CreateContainers();
    Step(2);
    // Without the start-up cube the window cannot go on: the error is shown and FTerminated tells
    // the caller to end the program.
    if (!OpenSampleCube()) {
        if (frmLoadingScreen) frmLoadingScreen->hide();
        FContext.ShowError("Unable to open the start-up cube. The program will now close.");
        FTerminated = true;
        return;
    }
    if (FDisplayManager) {
        // Opening the sample cube is not an undoable step. The chart starts disabled because its
        // pane starts hidden.
        FDisplayManager->ClearUndoRedo();
        FDisplayManager->SetChartEnabled(false);
    }
    UpdateActions();
    Step();
    if (FContext.Config && FContext.Config->StartMaxed)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~Qt::WindowMaximized);
    if (QScreen* s = screen()) {
        // Room for the grid and the chart below it on a large screen; the
        // form's size on a small one.
        const QRect area = s->availableGeometry();
        // The window takes 4/5 of the area's width and 7/8 of its height, clamped between the
        // minimum and the caps. An area of 1920 by 1040 gives 1536 by 910. An area of 900 by 600
        // gives 720 by 525, which grows to 760 by 550. The window is then centred on the area.
        resize(std::clamp(area.width() * 4 / 5, minimumWidth(), kLargestStartWidth),
               std::clamp(area.height() * 7 / 8, minimumHeight(), kLargestStartHeight));
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    Step();
}

// Each container is docked into its pane, themed and given the display manager. The home
// container's request to open a cube goes to the open-cube dialog.
void TfrmMain::CreateContainers() {
    FBottomContainer = std::make_unique<TBottomContainer>(panRightBottom, FDisplayManager);
    FBottomContainer->ApplyTheme(&FTheme);
    FBottomContainer->ShowDocked();
    // A height of one pixel while the chart is hidden; FitChartPane gives the real height once the
    // pane shows.
    panRightBottom->setFixedHeight(1);
    FHomeContainer = std::make_unique<TfrmHomeContainer>(panRightTop, FDisplayManager, FContext);
    FHomeContainer->ApplyTheme(&FTheme);
    FHomeContainer->OnOpenCube = [this] { OpenCubeDialog(); };
    FHomeContainer->ShowDocked();
    FMenuContainer = std::make_unique<TfrmMainMenuContainer>(panLeft, FDisplayManager, FContext);
    FMenuContainer->ApplyTheme(&FTheme);
    FMenuContainer->ShowDocked();
}

// The connection is passed only while a cube is open. After CloseCube, FConnection may still be
// held, but the dialogs see no connection.
TFeatureContext TfrmMain::FeatureContext() {
    TFeatureContext c;
    c.Owner = this;
    c.Theme = &FTheme;
    c.Connection = FDisplayManager && FDisplayManager->IsCubeOpen() ? FConnection.get() : nullptr;
    c.App = FContext;
    c.DisplayManager = FDisplayManager;
    return c;
}

std::string TfrmMain::SampleCubeFile(const std::string& programFolder) {
    return programFolder + "Local Cubes/Tavo_sample.cub";
}

// Any exception from making the connection, or from the part of OpenCube before its own try block,
// is logged, drops the connection and returns false. Errors inside OpenCube's try block are
// reported there, and this still returns true.
bool TfrmMain::OpenSampleCube() {
    try {
        auto description = std::make_unique<TCubeConnectionString>();
        description->ConnectionType = TConnectionType::ctLocalCubeFile;
        description->SetFileName(SampleCubeFile(FProgramFolder));
        FConnection = std::make_unique<TMSOLAPConnection>(std::move(description), FContext);
        OpenCube();
        return true;
    } catch (const std::exception& e) {
        FContext.WriteLog(std::string("Unable to open the start-up cube: ") + e.what());
        FConnection.reset();
        return false;
    }
}

// Shows the connection's current cube in every pane: the grid first, then the display manager
// bound to it, the left menu, and the chart view with its hooks, captions and menu. PumpMessages
// between steps lets each pane paint while input stays queued. An error is logged and shown, and
// the panes keep whatever they reached.
void TfrmMain::OpenCube() {
    if (!FConnection || !FHomeContainer || !FDisplayManager) return;
    std::shared_ptr<cb::olap::CubeDef> cubeDef = FConnection->GetCurrentCubeDef();
    if (!cubeDef) {
        // Nothing to show: the page that offers to open another cube.
        FHomeContainer->ShowNoCubePage();
        return;
    }
    // Checked after the no-cube page, which needs only the home container.
    if (!FMenuContainer || !FBottomContainer) return;
    // One gesture: the panes that show the new cube ask for its view once.
    const TDisplayManager::TGesture gesture(*FDisplayManager);
    try {
        PumpMessages();
        FHomeContainer->ShowGridView();
        PumpMessages();
        // The chart is passed as null here and set once the chart view exists below.
        FDisplayManager->OpenCube(FConnection.get(), FHomeContainer->GetGrid(), nullptr);
        PumpMessages();
        FMenuContainer->ShowLeftMenu(cubeDef);
        PumpMessages();
        FBottomContainer->ShowChartView(cubeDef.get());
        FDisplayManager->SetChart(FBottomContainer->GetChart());
        ConnectChartView();
        FHomeContainer->SetCubeName(FDisplayManager->GetCubeCaption());
        FHomeContainer->SetLastProcessed(GetCubeLastDataUpdate(cubeDef.get()));
        // The chart is enabled only while its pane shows, and the chart menu's items follow that
        // too.
        const bool chartShown = ChartPaneShown();
        FDisplayManager->SetChartEnabled(chartShown);
        mmiGraph->setEnabled(true);
        ShowChartMenuItems(chartShown);
    } catch (const std::exception& e) {
        FContext.WriteLog(std::string("Unable to open selected cube: ") + e.what());
        FContext.ShowError("Unable to open selected cube. Please try again.");
    }
}

// The new connection stays local until the old cube has left the panes. Every failure before that
// point returns and leaves the open cube as it was. A cancelled server request is told as
// information, not as an error.
void TfrmMain::OpenCubeWith(std::unique_ptr<TCubeConnectionString> description, const std::string& cubeName) {
    if (!description) return;
    // Connect first: a connection that fails leaves the open cube alone.
    const std::string source = description->GetDescription();
    auto connection = std::make_unique<TMSOLAPConnection>(std::move(description), FContext);
    if (!connection->Active) return;  // the connection told its error
    try {
        // A named cube is selected before its definition is read.
        if (!cubeName.empty()) connection->SelectListedCube(cubeName);
        // A server's cube is read here, and its default view run, so that
        // one it cannot serve (or a wait the user stops) leaves the open cube.
        if (auto cubeDef = connection->GetCurrentCubeDef()) cubeDef->Dimensions();
        if (FDisplayManager) FDisplayManager->PrepareCube(connection.get());
    } catch (const cb::olap::xmla::ERequestCancelled& e) {
        FContext.ShowInformation(ServerStopText(e));
        return;
    } catch (const std::exception& e) {
        FContext.WriteLog("Unable to open the cube of " + source + ": " + e.what());
        FContext.ShowError("Unable to open selected cube. Please try again.\r\r" + std::string(e.what()));
        return;
    }
    // The old cube leaves the panes before its connection goes.
    if (FDisplayManager && FDisplayManager->IsCubeOpen()) CloseCube();
    if (FDisplayManager && FDisplayManager->IsCubeOpen()) return;  // a pane refused to be left
    // The old connection is destroyed by this assignment, after its cube has left the panes.
    FConnection = std::move(connection);
    OpenCube();
    // The new cube starts with an empty undo history.
    if (FDisplayManager) FDisplayManager->ClearUndoRedo();
    UpdateActions();
}

// The dialog starts at the current connection's file, or at the sample cube when there is none. A
// cancelled dialog changes nothing.
void TfrmMain::OpenCubeDialog() {
    std::string start;
    if (FConnection) start = FConnection->GetFileName();
    if (start.empty()) start = SampleCubeFile(FProgramFolder);
    cb::os::TModalDialog<TfrmOpenCube> dialog(FContext.Config ? FContext.Config->GetConnectionList() : nullptr, start,
                                              FContext);
    dialog->ApplyTheme(&FTheme);
    if (!dialog.Exec(this)) return;
    OpenCubeWith(dialog->GetDescription(), dialog->CubeName());
}

void TfrmMain::CloseCube() {
    if (!FDisplayManager) return;
    // The display manager closes first. The panes are cleared only when all three let go, and the
    // chain stops at the first that refuses, so later panes are not asked. The undo history and
    // the actions are updated either way.
    FDisplayManager->CloseCube();
    if (FBottomContainer->CanLeavePage() && FHomeContainer->CanLeavePage() && FMenuContainer->CanLeavePage()) {
        FBottomContainer->ClearContent();
        FDisplayManager->SetChart(nullptr);
        FHomeContainer->ShowNoCubePage();
        FMenuContainer->ClearContent();
    }
    FDisplayManager->ClearUndoRedo();
    UpdateActions();
}

bool TfrmMain::ChartPaneShown() const {
    // The splitter and the bottom pane are hidden and shown together, so the splitter stands for
    // both.
    return !splTopBottom->isHidden();
}

void TfrmMain::UpdateActions() {
    // With no display manager, open is false, so CanUndo and CanRedo are never called on a null
    // pointer.
    const bool open = FDisplayManager && FDisplayManager->IsCubeOpen();
    for (QAction* a : {acCloseCube, acExportCube, acResetCube, acSettings, acShowHideGraph, mmiCopyCube})
        a->setEnabled(open);
    mmiGraph->setEnabled(open);
    tbCopyCube->setEnabled(open);
    acUndo->setEnabled(open && FDisplayManager->CanUndo());
    acRedo->setEnabled(open && FDisplayManager->CanRedo());
    // Chart items show only while the pane shows, which also covers the case of no cube being
    // open.
    ShowChartMenuItems(FDisplayManager && ChartPaneShown());
}

// The Chart menu shows either the chart commands or the single item that shows the chart view,
// never both.
void TfrmMain::ShowChartMenuItems(bool visible) {
    for (QAction* a : ChartItems()) a->setVisible(visible);
    mmiShowChart->setVisible(!visible);
}

void TfrmMain::MirrorChartMenus() {
    TfrmMainGraphDisplay* view = FBottomContainer ? FBottomContainer->ChartView() : nullptr;
    if (!view) return;
    // The chart menu's sub-items are the view's own pop-up actions, so their
    // ticks and enabled states are the view's.
    const std::pair<QMenu*, QMenu*> pairs[] = {
        {mmiCurrentMeasure, view->pmMeasure}, {mmiChartData, view->pmDisplayType},
        {mmiGroupGraphBy, view->pmGroupBy},   {mmiGraphType, view->pmGraphType},
        {mmiLabels, view->pmMarkType},        {mmiLegendFormat, view->pmLegendDisplayText},
        {mmiExportTo, view->pmExport}};
    for (const auto& [mine, theirs] : pairs) {
        // Clearing first keeps repeated calls from piling up entries. A view menu that is null
        // leaves its sub-menu empty.
        mine->clear();
        if (theirs) mine->addActions(theirs->actions());
    }
    // The sub-menu itself, not only its item: a sub-menu's item follows the
    // menu's enabled state, which the menu bar gives back to it after every
    // refresh.
    mmiGroupGraphBy->setEnabled(view->tbbGroupBy->isEnabledTo(view));
    // The four changing captions are the view's hints; each keeps its access key.
    const std::tuple<QAction*, QToolButton*, const char*> buttons[] = {
        {mmiHideAllMembers, view->tbbShowAllMember, "Members"},
        {mmiShowRoationSlider, view->tbbRotation, "Rotation"},
        {mmiHideGraphAnnotation, view->tbbShowAnnotation, "Annotation"},
        {mmiShowBottomLabels, view->tbShowBottomLabels, "Bottom"}};
    for (const auto& [item, button, key] : buttons) {
        // The caption follows the button's current hint, so a toggled button's new hint becomes
        // the menu text: the hint "Show Rotation Slider" with key "Rotation" gives "Show &Rotation
        // Slider".
        item->setText(WithAccessKey(button->toolTip(), key));
        item->setEnabled(button->isEnabledTo(view));  // the view itself is off while it refreshes
    }
}

// The view reports its menu changes through OnMenusChanged, and the six plain items run the view's
// own click handlers.
void TfrmMain::ConnectChartView() {
    TfrmMainGraphDisplay* view = FBottomContainer ? FBottomContainer->ChartView() : nullptr;
    if (!view) return;
    view->OnMenusChanged = [this](TfrmMainGraphDisplay*) { MirrorChartMenus(); };  // part: a view of this window
    const std::pair<QAction*, void (TfrmMainGraphDisplay::*)()> items[] = {
        {mmiHideAllMembers, &TfrmMainGraphDisplay::tbbShowAllMemberClick},
        {mmiHideGraphAnnotation, &TfrmMainGraphDisplay::tbbShowAnnotationClick},
        {mmiShowBottomLabels, &TfrmMainGraphDisplay::tbShowBottomLabelsClick},
        {mmiShowRoationSlider, &TfrmMainGraphDisplay::tbbRotationClick},
        {mmiCopyCurrentCharttoClipboard, &TfrmMainGraphDisplay::tbbCopyToClipboardClick},
        {mmiPrint, &TfrmMainGraphDisplay::tbbPrintClick}};
    for (const auto& [action, handler] : items) {
        // Removes the connections made for an earlier view, so each item runs one handler.
        action->disconnect(this);
        // The view is looked up when the item runs, not taken from here, so a replaced or removed
        // view is handled.
        connect(action, &QAction::triggered, this, [this, handler = handler] {
            if (TfrmMainGraphDisplay* v = FBottomContainer ? FBottomContainer->ChartView() : nullptr) (v->*handler)();
        });
    }
    // Mirrored once now, for the view's starting state.
    MirrorChartMenus();
}

// The menu item is separate from the action, so it gets the text too; the tool bar button follows
// the action.
void TfrmMain::SetChartActionCaption(const char* text) {
    acShowHideGraph->setText(text);
    acShowHideGraph->setToolTip(text);
    acShowHideGraph->setStatusTip(text);
    mmiShowHideGraph->setText(text);
    mmiShowHideGraph->setToolTip(text);
}

void TfrmMain::acShowHideGraphExecute() {
    if (!FDisplayManager) return;
    // One gesture: the chart view shown asks for the view once.
    const TDisplayManager::TGesture gesture(*FDisplayManager);
    // Hiding stops the display manager from drawing the chart. Showing refreshes the chart, resets
    // the height to 400 and fits the pane. It then activates the layout so that the splitter sees
    // the new geometry before it is told that its owner sized the pane, and finally enables the
    // chart and refreshes the view.
    if (ChartPaneShown()) {
        splTopBottom->hide();
        panRightBottom->hide();
        SetChartActionCaption(kShowChartView);
        FDisplayManager->SetChartEnabled(false);
        ShowChartMenuItems(false);
    } else {
        FDisplayManager->RefreshChart();
        // Each showing starts again from 400; a height set by dragging lasts only until the pane
        // is hidden.
        FChartPaneHeight = kChartPaneHeight;
        panRightBottom->show();
        splTopBottom->show();
        FitChartPane();
        // The pane is unfolded whatever the splitter did to it before it was
        // hidden; the splitter counts it so.
        panRight->layout()->activate();
        splTopBottom->ControlSizedByOwner();
        SetChartActionCaption(kHideChart);
        ShowChartMenuItems(true);
        FDisplayManager->SetChartEnabled(true);
        FDisplayManager->Refresh();
    }
    UpdateActions();
}

void TfrmMain::FitChartPane() {
    // The window is high enough for both panes while the chart shows.
    const int chrome = height() - panRight->height();
    const int both = chrome + kMinGridPaneHeight + splTopBottom->Thickness() + kMinChartPaneHeight;
    setMinimumHeight(ChartPaneShown() ? std::max(kMinHeight, both) : kMinHeight);
    // While the splitter's buttons have maximised or minimised the pane, its height is the
    // splitter's and is left alone.
    if (!ChartPaneShown() || splTopBottom->Maximized() || splTopBottom->Minimized()) return;
    // The chart pane takes its height when there is room and gives way to
    // the grid when there is not.
    const int room = panRight->height() - splTopBottom->Thickness() - kMinGridPaneHeight;
    // A column 560 high leaves 560 - 11 - 200 = 349, so the pane gets min(400, 349) = 349. A
    // column 800 high gives 400. A column 400 high leaves 189, which is raised to the 220 minimum.
    const int height = std::min(FChartPaneHeight, std::max(room, kMinChartPaneHeight));
    // The height is set only when it differs, so a layout pass that resizes the column and calls
    // back here does not set it again.
    if (panRightBottom->maximumHeight() != height || panRightBottom->minimumHeight() != height)
        panRightBottom->setFixedHeight(height);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only the right column's resizes are handled; every event is passed on.
    if (watched == panRight && event->type() == QEvent::Resize) FitChartPane();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::DisplayManagerBusy() {
    // The panes are disabled while the view is made, which takes the
    // keyboard focus from them; it is given back when they are enabled (the
    // window's focus, also while a dialog that just closed is still active).
    if (!FFocusBeforeBusy) FFocusBeforeBusy = focusWidget();
    for (QWidget* w : {static_cast<QWidget*>(FHomeContainer.get()), static_cast<QWidget*>(FMenuContainer.get()),
                       static_cast<QWidget*>(FBottomContainer.get())})
        if (w) w->setEnabled(false);
    // The tool bar and the menu bar are disabled too, so that no command starts during the
    // refresh.
    tbMainToolbar->setEnabled(false);
    menuBar()->setEnabled(false);
}

void TfrmMain::DisplayManagerIdle() {
    for (QWidget* w : {static_cast<QWidget*>(FHomeContainer.get()), static_cast<QWidget*>(FMenuContainer.get()),
                       static_cast<QWidget*>(FBottomContainer.get())})
        if (w) w->setEnabled(true);
    tbMainToolbar->setEnabled(true);
    menuBar()->setEnabled(true);
    // The exchange empties the slot, so the next busy call records afresh. The QPointer reads null
    // if the widget was deleted during the refresh, and focus is only given back to a widget that
    // is still enabled and visible.
    const QPointer<QWidget> focus = std::exchange(FFocusBeforeBusy, nullptr);
    if (focus && focus != focusWidget() && focus->isEnabled() && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::DisplayManagerStateChanged() {
    UpdateActions();
}

void TfrmMain::ApplicationException(const QObject* sender, const std::exception& error) {
    try {
        if (FContext.Log) {
            // Logs the time, the message, the sender's class and the current MDX; a failure while
            // logging is logged and swallowed.
            FContext.WriteLog("Error occured: " + cb::rtl::FormatDateTime("yyyy-mm-dd h:n:s", cb::rtl::Now()) +
                              " with error message " + error.what());
            if (sender) FContext.WriteLog(std::string("Sender Classname Name: ") + sender->metaObject()->className());
            if (FDisplayManager) FContext.WriteLog("Current mdx was " + FDisplayManager->GetMDX());
        }
    } catch (...) {
        // Logging must not fail the handler.
        cb::rtl::LogCurrentException("Logging an error");
    }
    // Errors of the operating system are logged only.
    if (dynamic_cast<const std::system_error*>(&error)) return;
    // A message interface shows the error when there is one; otherwise a plain message box does.
    if (FContext.UserInterface)
        FContext.ShowError(error.what());
    else
        cb::os::PlainMessageBox(this, QMessageBox::Critical, kProductName, QString::fromUtf8(error.what()));
}

void TfrmMain::acExportCubeExecute() {
    // Publishing needs an open cube; otherwise the user is told to open one first.
    if (!FDisplayManager || !FDisplayManager->IsCubeOpen()) {
        FContext.ShowError("There is currently no cube open for export. Please open a cube before exporting.");
        return;
    }
    ShowPublishDialog(FeatureContext());
}

void TfrmMain::acUndoExecute() {
    if (!FDisplayManager) return;
    FDisplayManager->Undo();
    UpdateActions();
    UpdateActions();
}

void TfrmMain::acRedoExecute() {
    if (!FDisplayManager) return;
    FDisplayManager->Redo();
    UpdateActions();
    UpdateActions();
}

void TfrmMain::acResetCubeExecute() {
    if (FDisplayManager) FDisplayManager->ResetCube();
}

void TfrmMain::acEmptyCubeExecute() {
    if (FDisplayManager && FDisplayManager->IsCubeOpen()) FDisplayManager->EmptyCube();
}

void TfrmMain::acSettingsExecute() {
    // The view is refreshed only when the settings changed and a cube is open.
    const bool changed = ShowSettingsDialog(FeatureContext());
    if (changed && FDisplayManager && FDisplayManager->IsCubeOpen()) FDisplayManager->Refresh();
}

// Opens an address a deployment sets in app.ini; an empty one is never
// replaced by a placeholder, and one that is no web address is not opened.
void TfrmMain::OpenConfiguredAddress(const std::string& address, const char* what, const char* key) {
    // For key "WebSite" this reads: the key "WebSite" of the section "AppSettings" in app.ini.
    const std::string where = std::string("the key \"") + key + "\" of the section \"AppSettings\" in app.ini";
    if (address.empty()) {
        FContext.ShowInformation(std::string("No ") + what + " address is set. It is " + where + ".");
        return;
    }
    // The address is opened first. The error shows only when that failed and the address is not a
    // web address.
    if (!cb::os::OpenWebAddress(address) && !cb::os::IsWebAddress(address))
        FContext.ShowError(std::string("The ") + what + " address \"" + address + "\" (" + where +
                           ") is not a web address beginning with http:// or https://, so it is not opened.");
}

void TfrmMain::acVisitOurWebsiteExecute() {
    OpenConfiguredAddress(FContext.Config ? FContext.Config->WebSite : std::string(), "web site", "WebSite");
}

void TfrmMain::acVisitOurSupportFormExecute() {
    OpenConfiguredAddress(FContext.Config ? FContext.Config->SupportAddress : std::string(), "support forum",
                          "SupportAddress");
}

void TfrmMain::acHelpExecute() {
    ShowHelpTopic(kHelpTopicIntroduction);
}

void TfrmMain::pmiFlipGraphClick() {
    if (!FDisplayManager || !FDisplayManager->IsCubeOpen()) return;
    // Swaps rows and columns, then updates the actions for the changed undo history.
    FDisplayManager->SwapRowsAndColumns();
    UpdateActions();
}

void TfrmMain::mmiCopyCubeClick() {
    if (!FDisplayManager || !FDisplayManager->IsCubeOpen()) return;
    ShowCopyCubeWizard(FeatureContext());
}

void TfrmMain::ShowTutorial() {
    cb::app::ShowTutorial(FeatureContext());
}

// A null theme is ignored. The tool bar takes the theme's colour for both the Window and Button
// roles, so its filled background and its buttons match.
void TfrmMain::ApplyTheme(const TTheme* theme) {
    if (!theme) return;
    QPalette p = palette();
    p.setColor(QPalette::Window, gfx::ToQColor(theme->BackgroundColor));
    setPalette(p);
    splLeftRight->SetColor(theme->AccentColor);
    // The theme's highlight replaces the one taken from the desktop.
    splLeftRight->SetAutoHighlightColor(false);
    splLeftRight->SetButtonHighlightColor(theme->AccentColor);
    splTopBottom->SetColor(theme->AccentColor);
    splTopBottom->SetButtonHighlightColor(theme->ToolbarColor);
    QPalette tp = tbMainToolbar->palette();
    tp.setColor(QPalette::Window, gfx::ToQColor(theme->ToolbarColor));
    tp.setColor(QPalette::Button, gfx::ToQColor(theme->ToolbarColor));
    tbMainToolbar->setPalette(tp);
    setWindowTitle(kProductName);
}

void TfrmMain::showEvent(QShowEvent* event) {
    // The message interface is themed on every show; the tutorial shows only on the first, unless
    // the settings turn it off.
    if (auto* ui = dynamic_cast<TCubeBrowserInterface*>(FContext.UserInterface)) ui->ApplyTheme(&FTheme);
    QMainWindow::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        if (FContext.Config && !FContext.Config->DontDisplayTutorialOnStartup) ShowTutorial();
    }
}

void TfrmMain::SaveOnClose() {
    if (FContext.Config) {
        // Only a cube that is open is remembered.
        const bool open = FConnection && FConnection->Active && FConnection->GetDescription();
        FContext.Config->LastCubeConnectionType =
            static_cast<std::uint8_t>(open ? FConnection->GetDescription()->ConnectionType : TConnectionType::ctNone);
        FContext.Config->LastCubeConnectionLocation = open ? FConnection->GetFileName() : std::string();
        FContext.Config->SaveSettings();
    }
}

void TfrmMain::SaveAndFreeOnClose() {
    SaveOnClose();
    // Help windows close first. The tutorial windows that are direct children are deleted, and the
    // cube closes and the chart is unbound before the panes are freed.
    FHelpHook.reset();
    cb::extras::HHCloseAll();
    try {
        // Only direct children are searched, so a tutorial parented elsewhere is left alone.
        for (auto* tutorial : findChildren<TfrmTutorialDisplay*>(QString(), Qt::FindDirectChildrenOnly))
            delete tutorial;
        if (FDisplayManager && FDisplayManager->IsCubeOpen()) FDisplayManager->CloseCube();
        if (FDisplayManager) FDisplayManager->SetChart(nullptr);
        QThread::msleep(200);
        FHomeContainer.reset();
        QThread::msleep(200);
        FMenuContainer.reset();
        QThread::msleep(200);
        FBottomContainer.reset();
    } catch (...) {
        // The close always completes.
        cb::rtl::LogCurrentException("Closing the main window");
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // While waiting for a server, the settings are saved and help is closed, but the panes are not
    // freed. FClosed makes either path's work run only once, even if the window gets another close
    // event.
    if (WaitingForServer()) {
        // The wait ends and the window closes; the change that waited
        // unwinds without a word, and the panes it works in go with the
        // window.
        StopServerWait();
        if (!FClosed) {
            FClosed = true;
            if (FContext.UserInterface) FContext.UserInterface->SetWindowClosed();
            SaveOnClose();
            FHelpHook.reset();
            cb::extras::HHCloseAll();
        }
        QMainWindow::closeEvent(event);
        return;
    }
    if (!FClosed) {
        FClosed = true;
        // A close event that arrives after the server-wait path set FClosed does not free the
        // panes here.
        SaveAndFreeOnClose();
    }
    QMainWindow::closeEvent(event);
}

}  // namespace cb::app
