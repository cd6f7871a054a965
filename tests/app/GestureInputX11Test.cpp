// Keys and clicks that reach the program while it is busy with a long
// gesture (starting, opening a cube, a query, publishing a report, copying the cube,
// printing the chart) wait until the gesture is done, or are refused: the
// gestures paint and run timers, but none of the user's input runs on a
// half-built state. Under an X server with a window manager and real input
// (xdotool), since only the window system's queue can hold them, and on the
// program's own message interface (its busy cursor runs events too).
#include "MainWindowTestSupport.h"
#include "app/core/cube/CubeConnection.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/CubeBrowserInterface.h"
#include "app/ui/dialogs/LoadingScreen.h"
#include "app/ui/dialogs/MessageDialog.h"
#include "app/ui/dialogs/OpenCubeDialog.h"
#include "app/ui/dialogs/PublishDialog.h"
#include "app/ui/dialogs/TutorialDisplay.h"
#include "app/ui/views/GridDisplay.h"
#include "app/ui/widgets/ClickLabel.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/ChartPreviewer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using cbtest::TProgram;

namespace {

// The key presses and button presses that reach the program's widgets, each
// with the gesture under way then (empty between gestures). Installed before
// the program's own filters, it sees only the input they let through.
class TInputLog : public QObject {
public:
    struct TEntry {
        QEvent::Type Type;
        std::string During;
    };
    std::string During;
    std::vector<TEntry> Entries;

    size_t CountAfter(const std::string& gesture) const { return FAfter.count(gesture) ? FAfter.at(gesture) : 0; }
    void Start(const std::string& gesture) {
        During = gesture;
        FLast = gesture;
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const auto type = event->type();
        // A gesture's closing message shows once its work is done: what
        // reaches it is taken up after.
        if (type == QEvent::Show && qobject_cast<cb::app::TfrmUI*>(target)) During.clear();
        // The start-up ends as the loading screen goes.
        if (type == QEvent::Hide && qobject_cast<cb::app::TfrmLoadingScreen*>(target)) During.clear();
        if ((type == QEvent::KeyPress || type == QEvent::MouseButtonPress) && event->spontaneous() &&
            target->isWidgetType()) {
            Entries.push_back({type, During});
            if (During.empty() && !FLast.empty()) ++FAfter[FLast];
        }
        return false;
    }

private:
    std::string FLast;
    std::map<std::string, size_t> FAfter;
};

// Presses a key and clicks at a point of the screen through the X server,
// then waits until the server has handed them to the program's connection.
// The program runs no event loop meanwhile, so they wait in its queue.
bool PressAndClick(const char* key, QPoint at) {
    const bool sent = cbtest::runCommand(std::string("xdotool key ") + key) == 0 &&
                      cbtest::runCommand("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                                         " click 1") == 0;
    usleep(300000);
    return sent;
}

QPoint CentreOf(const QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

// Calls OnModal with the modal window on top, every 50 ms, from the event
// loops the gestures' windows run.
class TModalWatch {
public:
    std::function<void(QWidget* modal)> OnModal;
    TModalWatch() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && OnModal) OnModal(modal);
        });
        FTimer.start(50);
    }

private:
    QTimer FTimer;
};

void WaitUntilActive(QWidget* window) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (window->isActiveWindow()) return true;
            window->activateWindow();
            QTest::qWait(200);
            return window->isActiveWindow();
        },
        15000));
}

// Runs under a real X server only (the parent test below starts one).
TEST(GestureInputX11, DISABLED_EveryLongGesture) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TInputLog log;
    qApp->installEventFilter(&log);
    // Every message is answered with its first button; its text is kept.
    std::vector<std::string> messages;
    std::function<void(QWidget*)> onWindow;
    TModalWatch watch;
    watch.OnModal = [&](QWidget* modal) {
        if (auto* message = qobject_cast<cb::app::TfrmUI*>(modal)) {
            messages.push_back(message->Text());
            message->btnFirst->click();
            return;
        }
        if (onWindow) onWindow(modal);
    };
    cb::app::TCubeBrowserInterface ui;
    cbtest::TempDir dir;

    // Start-up: the loading screen stands while the main window is made and
    // opens its cube. Once it is on the screen, a key and a click on it wait
    // until the window is made.
    cb::app::TfrmLoadingScreen loading;
    loading.move(40, 40);
    cb::app::frmLoadingScreen = &loading;
    bool sentAtStartUp = false;
    QTimer startUp;
    QObject::connect(&startUp, &QTimer::timeout, [&] {
        const QWindow* shown = loading.windowHandle();
        if (sentAtStartUp || !loading.isVisible() || !shown || !shown->isExposed()) return;
        sentAtStartUp = true;
        log.Start("start-up");
        EXPECT_TRUE(PressAndClick("Down", CentreOf(loading.lblStatus)));
    });
    startUp.start(20);
    TProgram p(true, {}, &ui);
    startUp.stop();
    log.During.clear();
    cb::app::frmLoadingScreen = nullptr;
    ASSERT_TRUE(sentAtStartUp) << "the loading screen never showed while the window was made";
    cb::app::TfrmMain& w = *p.Window;
    w.move(20, 20);
    WaitUntilActive(&w);
    ASSERT_EQ(messages, std::vector<std::string>{});

    // Opening (the cube again, over the one open): the click on the tool
    // bar's Open Cube waits for the cube, so its window shows over a whole
    // cube, not over a half-open one.
    int openWindows = 0;
    bool openedOverWholeCube = false;
    onWindow = [&](QWidget* modal) {
        auto* open = qobject_cast<cb::app::TfrmOpenCube*>(modal);
        if (!open) return;
        ++openWindows;
        openedOverWholeCube =
            p.DisplayManager->IsCubeOpen() && p.GridShows("Revenue") && p.LeftMenu() && !p.MeasureTicks().empty();
        open->reject();
    };
    auto description = std::make_unique<cb::app::TCubeConnectionString>();
    description->ConnectionType = cb::app::TConnectionType::ctLocalCubeFile;
    description->SetFileName(TProgram::SamplePath());
    log.Start("opening");
    ASSERT_TRUE(PressAndClick("Down", CentreOf(w.tbbOpenCube)));
    w.OpenCubeWith(std::move(description));
    log.During.clear();
    ASSERT_TRUE(p.DisplayManager->IsCubeOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return openWindows == 1; }, 5000)) << "the click was not taken up";
    EXPECT_TRUE(openedOverWholeCube);
    EXPECT_GE(log.CountAfter("opening"), 2u);
    p.Shot("gesture-input-x11-01-opened");

    // A query: a drill into the customers.
    onWindow = nullptr;
    auto* view = p.Window->HomeContainer()->GridView();
    ASSERT_NE(view, nullptr);
    log.Start("query");
    ASSERT_TRUE(PressAndClick("Down", CentreOf(view->lblCubeName)));
    p.DisplayManager->ToggleDrillDown("[Customer].[All]");
    log.During.clear();
    EXPECT_TRUE(p.GridShows("Europe"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.CountAfter("query") >= 2; }, 5000)) << "the input was not taken up";

    // Publishing: a click on the dialog's Cancel while the report is written
    // cancels nothing half way.
    const std::string report = dir.file("report.html");
    bool published = false;
    onWindow = [&](QWidget* modal) {
        auto* publish = qobject_cast<cb::app::TfrmExport*>(modal);
        if (!publish || published) return;
        published = true;
        publish->OnOpenFile = [](const std::string&) { return true; };
        publish->OnHasOpener = [](const std::string&) { return true; };
        publish->editFilename->setText(QString::fromStdString(report));
        QTimer::singleShot(0, publish, [&, publish] {
            log.Start("publishing");
            EXPECT_TRUE(PressAndClick("Down", CentreOf(publish->btnCancel)));
            publish->btnNext->click();
            log.During.clear();
        });
    };
    w.acExportCube->trigger();
    EXPECT_TRUE(published);
    EXPECT_TRUE(std::filesystem::exists(report));
    EXPECT_EQ(messages, std::vector<std::string>{"Data successfully exported"});

    // A copy of the cube: its Cancel pressed while the cube is built.
    const std::string copy = dir.file("copy.cub");
    int wizardSteps = 0;
    onWindow = [&](QWidget* modal) {
        auto* wizard = qobject_cast<cb::app::TfrmCopyCubeWizard*>(modal);
        if (!wizard || wizardSteps > 0) return;
        wizardSteps = 1;
        wizard->TargetPage()->editCubeName->setText("Copied");
        wizard->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(copy));
        QTimer::singleShot(0, wizard, [&, wizard] {
            wizard->btnNext->click();  // the summary
            log.Start("copy");
            EXPECT_TRUE(PressAndClick("Down", CentreOf(wizard->btnCancel)));
            wizard->btnNext->click();  // the build
            log.During.clear();
            wizardSteps = 2;
            EXPECT_EQ(wizard->CurrentPage(), cb::app::TfrmCopyCubeWizard::pgFinished);
            QTimer::singleShot(300, wizard, [wizard] { wizard->btnNext->click(); });  // Finish
        });
    };
    w.mmiCopyCube->trigger();
    EXPECT_EQ(wizardSteps, 2);
    EXPECT_TRUE(std::filesystem::exists(copy));

    // Printing the chart, to a PDF file.
    onWindow = nullptr;
    w.acShowHideGraph->trigger();
    cb::app::TfrmMainGraphDisplay* chartView = p.Window->BottomContainer()->ChartView();
    ASSERT_NE(chartView, nullptr);
    const std::string printed = dir.file("printed.pdf");
    chartView->chartGraphPreviewer().OnShow = [&](QDialog* form) {
        QTimer::singleShot(0, form, [&, form] {
            auto* preview = static_cast<cb::chartexport::TChartPreview*>(form);
            preview->Printer().setOutputFormat(QPrinter::PdfFormat);
            preview->Printer().setOutputFileName(QString::fromStdString(printed));
            log.Start("print");
            EXPECT_TRUE(PressAndClick("Down", CentreOf(preview->BPrint)));
            preview->PrintClicked();
            log.During.clear();
            form->accept();
        });
    };
    chartView->tbbPrintClick();
    EXPECT_TRUE(std::filesystem::exists(printed));
    QTest::qWait(1000);  // what waited is taken up, or refused
    p.Shot("gesture-input-x11-02-after-every-gesture");

    qApp->removeEventFilter(&log);
    for (const auto& e : log.Entries)
        EXPECT_TRUE(e.During.empty()) << (e.Type == QEvent::KeyPress ? "a key" : "a click") << " ran during the "
                                      << e.During;
}

// The tutorial keeps the keyboard while it shows: after its Next or Back
// (clicked through the X server while the main window was the active one),
// Escape closes it.
TEST(GestureInputX11, DISABLED_TutorialTakesTheKeyboard) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TProgram p(true, [](const std::string& folder) {
        std::filesystem::copy_file(cbtest::BinFolder() + "/tutorial_steps.ini", folder + "tutorial_steps.ini");
    });
    cb::app::TfrmMain& w = *p.Window;
    w.move(20, 20);
    WaitUntilActive(&w);
    for (const char* button : {"Next", "Back"}) {
        SCOPED_TRACE(button);
        w.ShowTutorial();
        auto* tutorial = w.findChild<cb::app::TfrmTutorialDisplay*>();
        ASSERT_NE(tutorial, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tutorial));
        if (std::string(button) == "Back") tutorial->SetCurrentStep(1);
        // The person works in the main window first.
        WaitUntilActive(&w);
        ASSERT_TRUE(
            PressAndClick("Shift", CentreOf(std::string(button) == "Next" ? tutorial->lblNext : tutorial->lblBack)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return tutorial->CurrentStep() == (std::string(button) == "Next" ? 1 : 0); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return tutorial->isActiveWindow(); }, 3000));
        ASSERT_EQ(cbtest::runCommand("xdotool key Escape"), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tutorial->isHidden(); }, 3000)) << "Escape did not close it";
        p.Shot(std::string("gesture-input-x11-tutorial-after-") + button);
    }
}

TEST(GestureInputX11, KeysAndClicksWaitForEveryLongGesture) {
    std::string out;
    const int rc = cbtest::runUnderX11("GestureInputX11.DISABLED_*", &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 2 tests"), std::string::npos) << out;
}

}  // namespace
