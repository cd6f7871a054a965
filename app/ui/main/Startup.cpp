#include "app/ui/main/Startup.h"

#include "app/core/base/LogFile.h"
#include "app/core/publish/PublishingSets.h"
#include "app/core/settings/Config.h"
#include "app/ui/dialogs/LoadingScreen.h"
#include "app/ui/main/AppGlobals.h"
#include "app/ui/main/Application.h"
#include "app/ui/main/HomeContainer.h"
#include "app/ui/main/MainWindow.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "charteditors/StandardEditors.h"
#include "chartexport/core/PlotExportFormat.h"
#include "extras/HelpHook.h"
#include "extras/KitStartup.h"
#include "grid/ExtStringGrid.h"
#include "olap/adomd/Adomd.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/desktop/HeldInput.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/gfx/FontSetup.h"
#include "platform/os/HeapWarmUp.h"
#include "platform/rtl/ErrorLog.h"
#include "platform/rtl/ScopeGuard.h"
#include "upgrade/StoppedUpgrade.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace cb::app {

namespace {

int QuitAfterMs() {
    const char* v = std::getenv("CB_QUIT_AFTER_MS");
    if (!v || !*v) return -1;
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    return (*end == '\0' && ms >= 0 && ms < 24L * 3600 * 1000) ? static_cast<int>(ms) : -1;
}

void ShowStartupMessage(QMessageBox::Icon icon, const std::string& text) {
    if (frmLoadingScreen) frmLoadingScreen->hide();
    cb::os::TModalDialog<QMessageBox> box(icon, QApplication::applicationName(), QString::fromStdString(text),
                                          QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    if (const int ms = QuitAfterMs(); ms >= 0) QTimer::singleShot(ms, box.get(), &QMessageBox::accept);
    box.Run();
}

// What finishing a stopped upgrade came to, for the user ("" when it went
// as meant).
std::string StoppedUpgradeText(const cb::upgrade::TStoppedUpgradeOutcome& upgrade) {
    using cb::upgrade::TStoppedUpgrade;
    // Its lines without the upgrade program's name in front.
    std::string said;
    for (std::string_view rest = upgrade.Message; !rest.empty();) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (line.rfind(cb::os::kUpgraderName + ": ", 0) == 0) line.remove_prefix(cb::os::kUpgraderName.size() + 2);
        said += (said.empty() ? "" : "\n") + std::string(line);
    }
    switch (upgrade.Result) {
    case TStoppedUpgrade::suHalfDone:
        return "An upgrade of the program stopped half way and could not be finished:\n" + said +
               "\n\nThe program's files are part old and part new, so it does not start. Start it again once the "
               "cause is mended (a full disk given room), or install it again.";
    case TStoppedUpgrade::suNotFinished:
        return "An upgrade of the program stopped half way and could not be finished:\n" + said;
    default:
        return said;
    }
}

// Finishes an upgrade stopped half way (the upgrade program reads every
// file of the set, which takes a while for a big one) with the loading
// screen up, saying so, its bar busy; then the screen is as before.
cb::upgrade::TStoppedUpgradeOutcome FinishStoppedUpgradeOnScreen(char** argv) {
    if (!cb::upgrade::HasStoppedUpgrade(cb::upgrade::RunningExecutable()))
        return cb::upgrade::FinishStoppedUpgradeAtStart(argv);  // says what the run before learnt
    TfrmLoadingScreen& screen = *frmLoadingScreen;
    const QString status = screen.lblStatus->text();
    const int steps = screen.pbStatus->maximum();
    screen.lblStatus->setText("Finishing an upgrade...");
    screen.pbStatus->setRange(0, 0);
    screen.ShowNow();
    const auto restore = cb::rtl::OnScopeExit([&screen, status, steps] {
        screen.hide();
        screen.lblStatus->setText(status);
        screen.pbStatus->setRange(0, steps);
    });
    return cb::upgrade::FinishStoppedUpgradeAtStart(argv, [] { cb::os::ProcessEventsHoldingInput(); });
}

bool HasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == name) return true;
    return false;
}

// The texts a grid shows: its non-empty cells from the top left to the
// first cell out of view.
int ShownTexts(const cb::grid::TExtStringGrid& grid) {
    const int rows = std::min(grid.RowCount(), grid.TopRow() + grid.VisibleRowCount() + 1);
    const int cols = std::min(grid.ColCount(), grid.LeftCol() + grid.VisibleColCount() + 1);
    int texts = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) texts += !grid.Cells(c, r).empty();
    return texts;
}

// Waits for the grid's first paint, then reports the time and the texts
// shown and closes the main window.
class TFirstPaintWatch : public QObject {
public:
    TFirstPaintWatch(cb::grid::TExtStringGrid* watched, QWidget* window) : QObject(window), FWindow(window) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FDone) {
            FDone = true;
            watched->removeEventFilter(this);
            // After the paint itself has run.
            // Only the grid is watched, and it is there while it paints.
            const auto& grid = *static_cast<cb::grid::TExtStringGrid*>(watched);
            QTimer::singleShot(0, FWindow, [window = FWindow, texts = ShownTexts(grid)] {
                std::printf("Start to first painted grid: %.0f ms (%d texts)\n", MillisecondsSinceProcessStart(),
                            texts);
                std::fflush(stdout);
                window->close();
            });
        }
        return false;
    }

private:
    QWidget* FWindow;  // owner: the watch is the window's child
    bool FDone = false;
};

// The objects of one run; frmLoadingScreen and frmMain point at the windows
// while they live.
struct TRun {
    std::unique_ptr<TAppGlobals> Globals;
    std::unique_ptr<TLogFile> StartupLog;
    std::unique_ptr<TfrmLoadingScreen> LoadingScreen;
    std::unique_ptr<TfrmMain> MainWindow;

    // To the program's log, or to a log of its own when start-up failed
    // before the log was made.
    void Log(const std::string& line) {
        if (Globals) {
            Globals->Log().WriteLine(line);
            return;
        }
        if (!StartupLog) StartupLog = std::make_unique<TLogFile>(TBaseConfig::GetSettingsFolder() + "cube_browser.log");
        StartupLog->WriteLine(line);
    }

    // The window goes before the singletons it points at.
    ~TRun() {
        cb::rtl::SetErrorSink(nullptr);
        frmMain = nullptr;
        MainWindow.reset();
        Globals.reset();
        StartupLog.reset();
        frmLoadingScreen = nullptr;
        LoadingScreen.reset();
    }
};

// Start-up tables and help state, released in reverse when the run ends.
struct TKitRun {
    explicit TKitRun(int argc, char** argv) {
        cb::extras::KitStartup();
        std::vector<std::string> args(argv, argv + argc);
        cb::extras::HHSetupState(args);
    }
    ~TKitRun() {
        cb::extras::HHCleanupState();
        cb::extras::KitShutdown();
    }
};

}  // namespace

double MillisecondsSinceProcessStart() {
    // Field 22 of /proc/self/stat: the start time in clock ticks since boot.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / ticks;
}

void RegisterProgramTypes() {
    cb::olap::xmla::RegisterProvider();
    cb::chart::RegisterStandardSeriesTypes();
    cb::chart::RegisterExtendedSeriesTypes();
    cb::chart::RegisterStandardFunctionTypes();
    cb::chart::RegisterStandardToolTypes();
    cb::chartexport::RegisterChartExportFormats();
    cb::charteditors::RegisterStandardEditors();
}

int RunApplication(int& argc, char** argv) {
    // The heap that start-up fills is faulted in on a spare core meanwhile;
    // about 4 MiB covers the windows, fonts and first paint of the program.
    cb::os::THeapWarmUp heap(size_t(4) << 20);
    // The start-up cube is read while the toolkit starts and the windows are
    // built; the main window's opening of it takes the cube from this read.
    const cb::olap::CubeFileReadAhead sampleCube(TfrmMain::SampleCubeFile(TBaseConfig::GetApplicationPath()));
    // So is the font configuration, which the loading screen's text needs first.
    cb::gfx::TFontSetupAhead fonts;
    RegisterProgramTypes();
    try {
        TCubeBrowserApplication app(argc, argv);
        // Dates, times, numbers and the currency as the user's locale writes
        // them, before anything reads them (the start-up tables do).
        cb::os::LoadRegionalSettings();
        const bool timeStart = HasArgument(argc, argv, "--startup-time");
        TKitRun kit(argc, argv);
        int status = 0;
        TRun run;
        // Errors nothing else can report go to the log; the sink may be
        // called from worker threads, so it writes one line at a time.
        auto logLock = std::make_shared<std::mutex>();
        cb::rtl::SetErrorSink([&run, logLock](const std::string& where, const std::string& message) {
            std::lock_guard lock(*logLock);
            run.Log(where + ": " + message);
        });
        try {
            fonts.Wait();
            run.LoadingScreen = std::make_unique<TfrmLoadingScreen>();
            frmLoadingScreen = run.LoadingScreen.get();
            const cb::upgrade::TStoppedUpgradeOutcome upgrade = FinishStoppedUpgradeOnScreen(argv);
            if (const std::string text = StoppedUpgradeText(upgrade); !text.empty()) {
                run.Log(text);
                const bool halfDone = upgrade.Result == cb::upgrade::TStoppedUpgrade::suHalfDone;
                ShowStartupMessage(halfDone ? QMessageBox::Critical
                                   : upgrade.Result == cb::upgrade::TStoppedUpgrade::suNotFinished
                                       ? QMessageBox::Warning
                                       : QMessageBox::Information,
                                   text);
                if (halfDone) return 1;
            }
            frmLoadingScreen->ShowNow();
            run.Globals = std::make_unique<TAppGlobals>(TBaseConfig::GetApplicationPath());
            // A report and its chart that a killed run left half in place go in whole.
            std::vector<std::string> publishing;
            FinishStoppedPublishing(&publishing);
            for (const std::string& line : publishing) run.Log(line);
            app.Context = run.Globals->Context();
            frmLoadingScreen->SetSiteURL(run.Globals->Config().WebSite);
            if (!run.Globals->Config().GetCurrentTheme()) {
                run.Log(TCubeBrowserConfig::kMissingFilesMessage);
                ShowStartupMessage(QMessageBox::Information, TCubeBrowserConfig::kMissingFilesMessage);
                status = 1;
            } else {
                run.MainWindow = std::make_unique<TfrmMain>(run.Globals->Context(), &run.Globals->DisplayManager());
                frmMain = run.MainWindow.get();
                if (frmMain->Terminated()) {
                    status = 1;
                } else {
                    if (timeStart) {
                        cb::grid::TExtStringGrid* grid =
                            frmMain->HomeContainer() ? frmMain->HomeContainer()->GetGrid() : nullptr;
                        if (!grid) {
                            std::printf("No grid was shown: no cube is open.\n");
                            return 2;
                        }
                        new TFirstPaintWatch(grid, frmMain);
                    }
                    frmMain->show();
                    if (const int ms = QuitAfterMs(); ms >= 0) QTimer::singleShot(ms, frmMain, &QWidget::close);
                    status = app.exec();
                }
            }
        } catch (const std::exception& e) {
            const std::string text = std::string("Unable to start the program. With error: ") + e.what();
            run.Log(text);
            ShowStartupMessage(QMessageBox::Critical, text);
            status = 1;
        }
        app.Context = {};
        return status;
    } catch (...) {
        // Nothing but standard error is left to report to.
        cb::rtl::LogCurrentException("Running the program");
        return 1;
    }
}

}  // namespace cb::app
