// What must stand in front, under an X server with a window manager and real
// input (xdotool), as a person meets it: the upgrade's question that comes
// while the cube is copied waits for the copy's end, then shows over the
// main window and takes the keyboard; the upgrade's messages stand over its
// wizard, which stays on top, and take the mouse; the tutorial stays in
// front of the main window when the main window is clicked, and takes the
// keyboard when it is clicked. Screenshots of the screen are kept.
#include "MainWindowTestSupport.h"
#include "SmallWindowsSupport.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/CubeBrowserInterface.h"
#include "app/ui/dialogs/TutorialDisplay.h"
#include "app/ui/dialogs/UpgradeCheck.h"
#include "tests/upgrade/NetTestServer.h"
#include "upgrade/NetThread.h"
#include "upgrade/NetUpgrader.h"

#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

using cb::upgrade::test::NetServer;
using cbtest::TProgram;

namespace {

std::string Encoded(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// A picture of the whole screen, as a person sees it.
void ScreenShot(const std::string& name) {
    const std::string folder = std::string(CB_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    cbtest::runCommand("import -window root '" + folder + "/" + name + ".png'");
}

// The top-level windows the window manager stacks, bottom first.
std::vector<unsigned long> Stacking() {
    std::string out;
    cbtest::runCommand("xprop -root _NET_CLIENT_LIST_STACKING", &out);
    std::vector<unsigned long> ids;
    for (size_t p = out.find("0x"); p != std::string::npos; p = out.find("0x", p + 2))
        ids.push_back(std::stoul(out.substr(p), nullptr, 16));
    return ids;
}

// Whether window a stands above window b.
bool Above(const QWidget* a, const QWidget* b) {
    const std::vector<unsigned long> ids = Stacking();
    const auto at = [&](const QWidget* w) {
        return std::find(ids.begin(), ids.end(), static_cast<unsigned long>(w->winId())) - ids.begin();
    };
    return at(a) < static_cast<long>(ids.size()) && at(b) < static_cast<long>(ids.size()) && at(a) > at(b);
}

// Clicks at the centre of a widget through the X server, as a person would.
bool ClickOn(const QWidget* w) {
    const QPoint p = w->mapToGlobal(w->rect().center());
    return cbtest::runCommand("xdotool mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) +
                              " click 1") == 0;
}

// The visible modal window of type T, or none.
template <class T>
T* VisibleModal() {
    auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
    return w && w->isVisible() ? w : nullptr;
}

// Records the addresses the desktop is handed.
class TBrowser : public QObject {
    Q_OBJECT
public:
    TBrowser() {
        for (const char* s : {"http", "https"}) QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~TBrowser() override {
        for (const char* s : {"http", "https"}) QDesktopServices::unsetUrlHandler(s);
    }
    std::vector<std::string> Opened;
public slots:
    void open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

}  // namespace

// The upgrade check's answer arrives while the cube is being copied: the
// question waits for the copy's end (the wizard on its last page), then
// shows over the main window and takes Return, its default Yes.
TEST(WindowsOnTopX11, DISABLED_TheUpgradeQuestionWaitsForTheCopyThenTakesTheKeyboard) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // The answer comes 6 seconds after the check starts (the program has
    // started by then); the upgrade leads to a web page, which is offered
    // over plain http too.
    const std::string info = "#date=3/1/2004\n#message={Faster grids}\n#method=2\n"
                             "#url=https://cubes.example.org/download\n";
    const std::string url = NetServer().Url("/later-info?6000&" + Encoded(info));
    cb::upgrade::SetUpgraderLanguage(cb::upgrade::TNetUpgraderLanguage::wlEnglish);
    cb::app::TCubeBrowserInterface ui;
    TBrowser browser;
    QElapsedTimer sinceStart;
    sinceStart.start();
    TProgram p(
        true,
        [&](const std::string& folder) {
            cbtest::writeFile(folder + "app.ini", "[AppSettings]\nUpgradeInfoURL=" + url + "\n");
        },
        &ui);
    cb::app::TfrmMain& w = *p.Window;
    w.move(20, 20);
    ASSERT_NE(cb::app::FindUpgradeCheck(&w), nullptr);
    cbtest::TWatchdog watchdog(40000);

    const std::string copy = p.Folder + "copy.cub";
    int pageWhenAsked = -1;
    bool askedOverMain = false, answered = false;
    QPointer<cb::app::TfrmCopyCubeWizard> wizardShown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Once the question is answered, Finish.
        if (!browser.Opened.empty() && wizardShown && VisibleModal<cb::app::TfrmCopyCubeWizard>() == wizardShown) {
            wizardShown->btnNext->click();
            return;
        }
        if (auto* wizard = VisibleModal<cb::app::TfrmCopyCubeWizard>(); wizard && !wizardShown) {
            wizardShown = wizard;
            wizard->TargetPage()->editCubeName->setText("Copied");
            wizard->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(copy));
            QTimer::singleShot(0, wizard, [&, wizard] {
                wizard->btnNext->click();  // the summary
                // Nothing runs until the upgrade's answer is in: it then
                // waits for its turn while the cube is built.
                while (sinceStart.elapsed() < 7000) ::usleep(50000);
                wizard->btnNext->click();  // the build
            });
            return;
        }
        auto* question = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
        if (!question || question == wizardShown || pageWhenAsked >= 0 || !question->isVisible() ||
            dynamic_cast<QMessageBox*>(question))
            return;
        pageWhenAsked = wizardShown ? wizardShown->CurrentPage() : -1;
        askedOverMain = question->parentWidget() == &w;
        QTimer::singleShot(500, [&] {
            ScreenShot("windows-on-top-x11-01-upgrade-question-after-copy");
            answered = cbtest::runCommand("xdotool key Return") == 0;
        });
    });
    watch.start(50);
    w.mmiCopyCube->trigger();  // returns when the wizard closes
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.Opened.empty(); }, 10000)) << "the question took no key";
    watch.stop();
    EXPECT_FALSE(wizardShown && wizardShown->isVisible());
    EXPECT_TRUE(answered);
    EXPECT_EQ(pageWhenAsked, cb::app::TfrmCopyCubeWizard::pgFinished) << "asked while the cube was being built";
    EXPECT_TRUE(askedOverMain);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(browser.Opened, std::vector<std::string>{"https://cubes.example.org/download"});
}

// The upgrade's messages (a file the server refuses, a lost connection)
// stand over its wizard, which stays on top, and a click on their button
// answers them.
TEST(WindowsOnTopX11, DISABLED_TheUpgradesMessagesStandOverItsWizard) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    cb::upgrade::SetUpgraderLanguage(cb::upgrade::TNetUpgraderLanguage::wlEnglish);
    struct Case {
        const char* path;
        QMessageBox::StandardButton button;
        const char* shot;
    } cases[] = {
        {"/auth", QMessageBox::No, "windows-on-top-x11-02-refused-file-over-wizard"},
        {"/truncated", QMessageBox::Ok, "windows-on-top-x11-03-lost-connection-over-wizard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        cbtest::TempDir dir;
        QWidget main;
        main.setWindowTitle("Main window");
        main.setGeometry(10, 10, 760, 560);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        cb::upgrade::TNetUpgrader upgrader;  // with its own windows
        upgrader.SetLanguage(cb::upgrade::TNetUpgraderLanguage::wlEnglish);
        upgrader.ParentWindow = &main;
        upgrader.ShowMessages = cb::upgrade::mAskUpgrade | cb::upgrade::mConnLost | cb::upgrade::mLostFile;
        upgrader.ExecutableFolder = dir.path().string();
        upgrader.SetCACertificates(NetServer().CACertificates);
        upgrader.VersionDate = "2/29/2004";
        bool ended = false, onTop = false, clicked = false;
        upgrader.OnAborted = [&](cb::upgrade::TNetUpgrader&) { ended = true; };
        upgrader.OnConnLost = [&](cb::upgrade::TNetUpgrader&) { ended = true; };
        upgrader.InfoFileURL =
            NetServer().SecureUrl("/info?" + Encoded("#date=3/1/2004\n#url=" + NetServer().Url(c.path) + "\n"));
        cbtest::TWatchdog watchdog(30000);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* top = QApplication::activeModalWidget();
            if (!top || !top->isVisible() || clicked) return;
            if (!dynamic_cast<QMessageBox*>(top)) {
                QTest::keyClick(top, Qt::Key_Return);  // Yes to the upgrade
                return;
            }
            auto* box = static_cast<QMessageBox*>(top);
            QWidget* wizard = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t != box && t->isVisible() && t->windowTitle() == "Application update wizard") wizard = t;
            if (!wizard || !QTest::qWaitForWindowExposed(box)) return;
            clicked = true;
            QTest::qWait(500);
            ScreenShot(c.shot);
            onTop = Above(box, wizard) && wizard->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            ClickOn(box->button(c.button));
        });
        watch.start(50);
        upgrader.CheckForUpdate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000)) << "the message took no click";
        watch.stop();
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(onTop) << "the message stood under the wizard";
    }
    EXPECT_TRUE(cb::upgrade::TNetCustomThread::WaitForWorkers(5000));
}

// The tutorial asks the person to tick a measure in the main window: after
// that click it still stands in front, and a click on it gives it the
// keyboard back (Escape closes it).
TEST(WindowsOnTopX11, DISABLED_TheTutorialStaysInFrontOfTheMainWindow) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // It opens with the program, as it does until "Don't show again" is ticked.
    TProgram p(true, [](const std::string& folder) {
        std::filesystem::copy_file(cbtest::BinFolder() + "/tutorial_steps.ini", folder + "tutorial_steps.ini");
        cbtest::writeFile(folder + "app.ini", "[AppSettings]\nDontDisplayTutorialOnStartup=0\n");
    });
    cb::app::TfrmMain& w = *p.Window;
    w.move(20, 20);
    auto* tutorial = w.findChild<cb::app::TfrmTutorialDisplay*>();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tutorial));
    tutorial->SetCurrentStep(1);
    QTest::qWait(300);
    // A click on the main window's list of measures, away from the tutorial.
    auto* measures = p.LeftMenu()->cblMeasures;
    const auto r = measures->ItemRect(1);
    const QPoint at = measures->viewport()->mapToGlobal(QPoint(r.Left + 6, (r.Top + r.Bottom) / 2));
    ASSERT_FALSE(tutorial->frameGeometry().contains(at));
    ASSERT_EQ(
        cbtest::runCommand("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1"),
        0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isActiveWindow(); }, 3000));
    QTest::qWait(500);
    ScreenShot("windows-on-top-x11-04-tutorial-after-a-click-on-the-main-window");
    EXPECT_TRUE(tutorial->isVisible());
    EXPECT_TRUE(Above(tutorial, &w)) << "the main window stands in front of the tutorial";
    // A click on the tutorial's text, then Escape.
    ASSERT_TRUE(ClickOn(tutorial->lblTitle));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tutorial->isActiveWindow(); }, 3000));
    ASSERT_EQ(cbtest::runCommand("xdotool key Escape"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tutorial->isHidden(); }, 3000)) << "Escape did not close it";
}

TEST(WindowsOnTopX11, UnderAWindowManager) {
    std::string out;
    const int rc = cbtest::runUnderX11("WindowsOnTopX11.DISABLED_*", &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 3 tests"), std::string::npos) << out;
}

#include "WindowsOnTopX11Test.moc"
