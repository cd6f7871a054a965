#include "app/core/base/LogFile.h"
#include "app/core/publish/PublishingSets.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/query/MDXDisplayManager.h"
#include "app/core/settings/Config.h"
#include "app/ui/dialogs/CubeBrowserInterface.h"
#include "app/ui/dialogs/LoadingScreen.h"
#include "app/ui/main/AppGlobals.h"
#include "app/ui/main/MainWindow.h"
#include "platform/rtl/IniFile.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace cb::app;
namespace fs = std::filesystem;

TEST(Startup, GlobalsAreMadeFromTheFolderAndHandedOn) {
    cbtest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    cbtest::writeFile(dir.file("themes.ini"), "[Themes]\r\nThemeCount=1\r\n[Theme1]\r\nName=Default\r\n");
    TAppGlobals globals(folder);
    EXPECT_EQ(globals.Log().Path(), folder + "cube_browser.log");
    EXPECT_TRUE(globals.Log().IsOpen());
    EXPECT_EQ(globals.Config().GetSettingsPath(), folder + "app.ini");
    ASSERT_NE(globals.Config().GetCurrentTheme(), nullptr);  // the folder's themes
    EXPECT_EQ(globals.Config().GetCurrentTheme()->Name, "Default");
    EXPECT_NE(dynamic_cast<TCubeBrowserInterface*>(&globals.UserInterface()), nullptr);
    const TAppContext context = globals.Context();
    EXPECT_EQ(context.Log, &globals.Log());
    EXPECT_EQ(context.Config, &globals.Config());
    EXPECT_EQ(context.UserInterface, &globals.UserInterface());
    // The display manager lays out into the grid with the real layout.
    EXPECT_NE(dynamic_cast<TMDXDisplayManager*>(&globals.DisplayManager().GetGridLayout()), nullptr);
}

TEST(Startup, LoadingScreen) {
    TfrmLoadingScreen screen;
    EXPECT_EQ(screen.size(), QSize(279, 185));
    EXPECT_TRUE(screen.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(screen.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(screen.pbStatus->geometry(), QRect(13, 144, 252, 16));
    EXPECT_EQ(screen.pbStatus->maximum(), 20);
    EXPECT_EQ(screen.Status(), TfrmLoadingScreen::lsStarting);
    screen.SetStatus(TfrmLoadingScreen::lsLoading);
    EXPECT_EQ(screen.lblStatus->text().toStdString(), "Is Loading...");
    for (int i = 0; i < 25; ++i) screen.StepProgress();
    EXPECT_EQ(screen.pbStatus->value(), 20);
    screen.ResetProgress();
    EXPECT_EQ(screen.pbStatus->value(), 0);
}

TEST(Startup, MainWindowDrivesTheLoadingScreenAndSavesOnClose) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("themes.ini"), "[Themes]\r\nThemeCount=1\r\n[Theme1]\r\nName=Default\r\n");
    TCubeBrowserConfig config(dir.file("app.ini"), dir.path().string());
    TfrmLoadingScreen screen;
    frmLoadingScreen = &screen;
    {
        TfrmMain main(TAppContext{nullptr, &config, nullptr});
        EXPECT_EQ(screen.pbStatus->value(), 10);
        EXPECT_FALSE(screen.isVisible());
        EXPECT_EQ(main.windowTitle().toStdString(), "Tavo Browser");
        main.show();
        EXPECT_FALSE(fs::exists(dir.file("app.ini")));
        main.close();
    }
    frmLoadingScreen = nullptr;
    EXPECT_EQ(cb::rtl::TMemIniFile(dir.file("app.ini")).ReadString("AppSettings", "CurrentTheme", ""), "Default");
}

namespace {

// Runs the built program from its own copy in a fresh folder, so that what
// it writes beside itself lands there.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path bin(CB_BIN_DIR);
        ASSERT_TRUE(fs::exists(bin / "cubebrowser")) << "build the cubebrowser target first";
        fs::copy_file(bin / "cubebrowser", dir.path() / "cubebrowser");
        fs::copy_file(fs::path(CB_SOURCE_DIR) / "data" / "themes.ini", dir.path() / "themes.ini");
        // The start-up cube, as an installed program has it beside itself.
        fs::copy(bin / "Local Cubes", dir.path() / "Local Cubes", fs::copy_options::recursive);
    }
    int Run() {
        return cbtest::runCommand("cd '" + dir.path().string() +
                                  "' && CB_QUIT_AFTER_MS=300 QT_QPA_PLATFORM=offscreen ./cubebrowser 2>/dev/null");
    }
    std::string Log() const {
        return fs::exists(dir.file("cube_browser.log")) ? cbtest::readFile(dir.file("cube_browser.log")) : "";
    }
    cbtest::TempDir dir;
};

}  // namespace

TEST_F(ProgramRun, StartsWithoutSettingsAndWritesThemOnClose) {
    ASSERT_EQ(Run(), 0);
    const std::string ini = dir.file("app.ini");
    ASSERT_TRUE(fs::exists(ini));
    cb::rtl::TMemIniFile settings(ini);
    EXPECT_EQ(settings.ReadString("AppSettings", "CurrentTheme", ""), "Default");
    EXPECT_EQ(settings.ReadString("AppSettings", "StartMaxed", ""), "0");
    EXPECT_EQ(settings.ReadString("AppSettings", "DontDisplayTutorialOnStartup", ""), "1");
    EXPECT_TRUE(fs::exists(dir.file("tavo_browser_connection_list.con")));
    EXPECT_EQ(Log(), "");

    // A second run keeps the chosen theme and the other settings.
    cbtest::writeFile(ini, "[AppSettings]\r\nCurrentTheme=Ocean\r\nStartMaxed=1\r\nReopenLastCube=1\r\n");
    ASSERT_EQ(Run(), 0);
    cb::rtl::TMemIniFile again(ini);
    EXPECT_EQ(again.ReadString("AppSettings", "CurrentTheme", ""), "Ocean");
    EXPECT_EQ(again.ReadString("AppSettings", "StartMaxed", ""), "1");
    EXPECT_EQ(again.ReadString("AppSettings", "ReopenLastCube", ""), "1");
}

TEST_F(ProgramRun, MissingThemesStopStartUpWithAMessageAndALogLine) {
    for (const char* themes : {"", "[Themes]\r\nThemeCount=0\r\n"}) {
        fs::remove(dir.file("themes.ini"));
        if (*themes) cbtest::writeFile(dir.file("themes.ini"), themes);
        EXPECT_EQ(Run(), 1);  // a clean stop, not a crash
        EXPECT_FALSE(fs::exists(dir.file("app.ini")));
    }
    EXPECT_EQ(Log(), std::string(TCubeBrowserConfig::kMissingFilesMessage) + "\r\n" +
                         TCubeBrowserConfig::kMissingFilesMessage + "\r\n");
}

// An upgrade stopped half way is finished before the program reads its
// files, and that takes a while for a big set: the loading screen stands
// meanwhile. The upgrade program beside the program is a stand-in that takes
// its time, takes a picture of the screen half way (under an X server of
// this test's own, with a window manager) and ends the set; the picture
// shows the loading screen, in the middle of the screen.
TEST_F(ProgramRun, DISABLED_AStoppedUpgradeIsFinishedWithTheLoadingScreenUp) {
    const std::string shot = dir.file("finishing.png");
    cbtest::writeFile(dir.file("cubebrowser-upgrade.journal"), "cubebrowser-upgrade-journal 2\n");
    cbtest::writeFile(dir.file("cubebrowser-upgrader"),
                      "#!/bin/sh\n"
                      "[ \"$1\" = --finish ] || exit 2\n"
                      "sleep 2\n"
                      "import -window root '" +
                          shot +
                          "'\n"
                          "rm -f \"$(dirname \"$2\")/cubebrowser-upgrade.journal\"\n");
    fs::permissions(dir.file("cubebrowser-upgrader"), fs::perms(0755));
    ASSERT_EQ(cbtest::runCommand("cd '" + dir.path().string() + "' && CB_QUIT_AFTER_MS=300 ./cubebrowser 2>&1"), 0);
    EXPECT_FALSE(fs::exists(dir.file("cubebrowser-upgrade.journal")));
    QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull()) << shot;
    if (const char* shots = std::getenv("CB_SCREENSHOTS"))
        fs::copy_file(shot, std::string(shots) + "/startup_finishing_upgrade.png",
                      fs::copy_options::overwrite_existing);
    // The loading screen's top, deep blue, a few pixels inside its left edge
    // (279 x 185, in the middle of the screen).
    const QPoint top = picture.rect().center() - QPoint(279 / 2 - 6, 185 / 2 - 4);
    const QColor c = picture.pixelColor(top);
    EXPECT_TRUE(c.blue() > 100 && c.blue() > c.red() + 50 && c.red() < 100) << c.name().toStdString();
}

TEST(StartupX11, AStoppedUpgradeIsFinishedWithTheLoadingScreenUp) {
    std::string out;
    const int rc = cbtest::runUnderX11("ProgramRun.DISABLED_AStoppedUpgradeIsFinishedWithTheLoadingScreenUp", &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// Two programs open on one folder whose connection list a person edited by
// hand (a third section under a count of two): the one that ends first
// keeps the hand-written file as ".bak" before it writes the list again;
// the other, which read the list before that, keeps that copy as it is.
TEST_F(ProgramRun, TwoProgramsOnOneFolderKeepTheHandWrittenListInItsCopy) {
    const std::string list = dir.file("tavo_browser_connection_list.con");
    const std::string written = "[Connections]\r\nNumConnections=2\r\n"
                                "[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\n"
                                "[Connection2]\r\nConnectionName=Two\r\nConnectionHost=h2\r\n"
                                "[Connection3]\r\nConnectionName=Three\r\nConnectionHost=h3\r\n";
    cbtest::writeFile(list, written);
    // The second program starts first and ends last: it read the list long
    // before the first one, started three seconds later, writes it again.
    const std::string run = "cd '" + dir.path().string() + "' && export QT_QPA_PLATFORM=offscreen && ";
    ASSERT_EQ(cbtest::runCommand(run +
                                 "{ CB_QUIT_AFTER_MS=12000 ./cubebrowser 2>/dev/null & } && sleep 3 && "
                                 "CB_QUIT_AFTER_MS=300 ./cubebrowser 2>/dev/null && cp " +
                                 list + ".bak first.bak && wait"),
              0);
    EXPECT_EQ(cbtest::readFile(dir.file("first.bak")), written);
    EXPECT_EQ(cbtest::readFile(list + ".bak"), written);
    TOLAPConnectionList saved;
    ASSERT_TRUE(saved.LoadFromFile(list));
    EXPECT_TRUE(saved.LoadedFully());
    EXPECT_EQ(saved.GetCount(), 2);
    EXPECT_EQ(Log(), "");
}

// A report and its chart picture go in as one set, the picture first; a
// program killed between the two renames left the new picture beside the
// old report, with the set's journal and the new report's temporary file.
// The next start of the program puts the set wholly in place, whichever
// folder it is in, so the report shows its own chart again; the note of the
// set in the user's settings goes with it. The note knows its writer by its
// process and start: a process that has the writer's id now is another one
// and holds nothing back.
TEST_F(ProgramRun, AReportSetAKillLeftHalfInPlaceIsFinishedAtTheNextStart) {
    for (const bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "the writer's id now another process's" : "the writer gone");
        const fs::path reports = dir.path() / (reused ? "reports-reused" : "reports"),
                       config = dir.path() / (reused ? "config-reused" : "config");
        fs::create_directories(reports);
        fs::create_directories(config);
        // The publishing program: it notes its set, then is gone.
        const pid_t publisher = ::fork();
        if (publisher == 0) {
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            const TPublishingSetNote note(reports.string());
            ::_exit(0);
        }
        ASSERT_GT(publisher, 0);
        int status = 0;
        ::waitpid(publisher, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string pid = std::to_string(publisher);
        const std::string picture = ".chart.jpg.tmp-" + pid + "-Aaaaaa", report = ".report.html.tmp-" + pid + "-Bbbbbb";
        cbtest::writeFile((reports / "chart.jpg").string(), "new chart");
        cbtest::writeFile((reports / "report.html").string(), "old report <img src=\"chart.jpg\">");
        cbtest::writeFile((reports / report).string(), "new report <img src=\"chart.jpg\">");
        cbtest::writeFile((reports / (".chart.jpg.tmp-" + pid + "-Jjjjjj-set")).string(),
                          "cubebrowser-file-set 1\nrename " + picture + " chart.jpg\nrename " + report +
                              " report.html\nend\n");
        const std::string notes = (config / "cubebrowser" / "registry.ini").string();
        std::string noted = cbtest::readFile(notes);
        ASSERT_NE(noted.find(reports.string()), std::string::npos) << noted;
        // Another process, started later, has the writer's id now.
        pid_t other = 0;
        if (reused) {
            other = ::fork();
            if (other == 0) {
                ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
                ::_exit(5);
            }
            const auto at = noted.find("\n" + pid + "-");
            ASSERT_NE(at, std::string::npos) << noted;
            noted.replace(at + 1, pid.size(), std::to_string(other));
            cbtest::writeFile(notes, noted);
        }

        const int ran =
            cbtest::runCommand("cd '" + dir.path().string() + "' && XDG_CONFIG_HOME='" + config.string() +
                               "' CB_QUIT_AFTER_MS=300 QT_QPA_PLATFORM=offscreen ./cubebrowser 2>/dev/null");
        if (other > 0) {
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
        }
        ASSERT_EQ(ran, 0);
        EXPECT_EQ(cbtest::readFile((reports / "report.html").string()), "new report <img src=\"chart.jpg\">");
        EXPECT_EQ(cbtest::readFile((reports / "chart.jpg").string()), "new chart");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(reports)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"chart.jpg", "report.html"}));
        EXPECT_EQ(cbtest::readFile(notes).find(reports.string()), std::string::npos) << cbtest::readFile(notes);
        EXPECT_EQ(Log(), "");
    }
}
