/*
 * Google Test checks of the browser's settings object and its helpers for the settings folder.
 * Each fixture test gets a fresh temporary folder holding a three-theme list, builds the settings
 * from "app.ini" there with Make, and checks the result either through the object's fields or by
 * reading the saved file back with the ini reader. Tests cover missing, unreadable, FIFO and
 * read-only cases, how saves round-trip, and a fallback to the user's configuration folder run as
 * an unprivileged user.
 */
#include "app/core/settings/Config.h"
#include "app/core/base/LogFile.h"
#include "platform/rtl/IniFile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace cb::app;

namespace {

// Three themes with CRLF line ends, so theme index 0, 1, 2 are Default, Ocean, Sand; SetUp writes
// it as "themes.ini" into the data folder before each test.
const char* const kThreeThemes = "[Themes]\r\nThemeCount=3\r\n[Theme1]\r\nName=Default\r\n"
                                 "[Theme2]\r\nName=Ocean\r\n[Theme3]\r\nName=Sand\r\n";

class Config : public ::testing::Test {
protected:
    // The themes are written before any Make call, since the theme list is read when the settings
    // object is built.
    void SetUp() override { cbtest::writeFile(dir.file("themes.ini"), kThreeThemes); }
    std::unique_ptr<TCubeBrowserConfig> Make() {
        return std::make_unique<TCubeBrowserConfig>(ini, dir.path().string());
    }
    // A new ini reader per call sees what is on disk now; "<missing>" tells an absent key apart
    // from an empty one.
    std::string Read(const std::string& key) {
        return cb::rtl::TMemIniFile(ini).ReadString("AppSettings", key, "<missing>");
    }

    cbtest::TempDir dir;
    // Declared after dir because in-class initializers run in declaration order, and this one
    // needs dir.
    std::string ini = dir.file("app.ini");
};

}  // namespace

// Expects the folder of the running executable to hold a file named test_app, and a trailing slash
// so callers can append a file name.
TEST(ConfigPath, ApplicationPathIsTheExecutablesFolder) {
    const std::string p = TBaseConfig::GetApplicationPath();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(p + "test_app"));
}

// No app.ini is written here, so every field comes from the reading defaults.
TEST_F(Config, MissingFileReadsTheReadingDefaults) {
    auto c = Make();
    EXPECT_FALSE(c->ReopenLastCube);
    EXPECT_EQ(c->LastCubeConnectionLocation, "");
    EXPECT_EQ(c->LastCubeConnectionType, 0);
    EXPECT_FALSE(c->ShowInstructionsOnOpen);
    EXPECT_FALSE(c->StartMaxed);
    EXPECT_EQ(c->CurrentTheme, "Default");
    EXPECT_TRUE(c->DontDisplayTutorialOnStartup);  // a fresh install opens no tutorial
    EXPECT_EQ(c->CommentHost, "");
    EXPECT_EQ(c->UpgradeInfoURL, "");
    EXPECT_EQ(c->WebSite, "");
    EXPECT_EQ(c->SupportMail, "");
    EXPECT_TRUE(c->UpgradeHandOver);
    ASSERT_NE(c->GetCurrentTheme(), nullptr);
    EXPECT_EQ(c->GetCurrentTheme()->Name, "Default");
    EXPECT_EQ(c->GetThemeList()->GetCount(), 3);
    EXPECT_FALSE(std::filesystem::exists(ini));  // reading writes nothing
}

// The type is kept in eight bits: 300 becomes 300 - 256 = 44, and -1 becomes 255.
TEST_F(Config, ReadsKeysAndCutsTheTypeToEightBits) {
    struct Case {
        const char* text;
        int type;
        const char* theme;
        bool maxed;
    };
    const Case cases[] = {
        {"LastCubeConnectionType=300\r\n", 44, "Default", false},
        {"LastCubeConnectionType=2\r\nCurrentTheme=Ocean\r\nStartMaxed=1\r\n", 2, "Ocean", true},
        {"CurrentTheme=Sand\r\nStartMaxed=0\r\n", 0, "Sand", false},
        {"CurrentTheme=ocean\r\n", 0, "Default", false},  // names match exactly
        {"LastCubeConnectionType=-1\r\n", 255, "Default", false},
    };
    // Each case rewrites app.ini and builds a new object, so no value carries over from the case
    // before.
    for (const Case& k : cases) {
        cbtest::writeFile(ini, std::string("[AppSettings]\r\n") + k.text);
        auto c = Make();
        EXPECT_EQ(c->LastCubeConnectionType, k.type) << k.text;
        ASSERT_NE(c->GetCurrentTheme(), nullptr);
        EXPECT_EQ(c->GetCurrentTheme()->Name, k.theme) << k.text;
        EXPECT_EQ(c->StartMaxed, k.maxed) << k.text;
        EXPECT_TRUE(c->DontDisplayTutorialOnStartup) << k.text;
    }
    // A saved "0" asks for the tutorial at start, and turns the hand-over off.
    cbtest::writeFile(ini, "[AppSettings]\r\nDontDisplayTutorialOnStartup=0\r\nUpgradeHandOver=0\r\n");
    auto c = Make();
    EXPECT_FALSE(c->DontDisplayTutorialOnStartup);
    EXPECT_FALSE(c->UpgradeHandOver);
}

// The file starts with a comment and holds a foreign [Other] section; the unknown theme "Gone"
// falls back to the first theme, Default.
TEST_F(Config, SaveRoundTripsAndUnknownThemeIsSavedAsTheFirst) {
    cbtest::writeFile(ini, "; mine\r\n[AppSettings]\r\nCurrentTheme=Gone\r\n[Other]\r\nKeep=1\r\n");
    {
        // This object lives only in the inner block, so the reads below see the file as
        // SaveSettings left it.
        auto c = Make();
        EXPECT_EQ(c->GetCurrentTheme()->Name, "Default");
        c->ReopenLastCube = true;
        c->LastCubeConnectionLocation = "/cubes/a b.cub";
        c->LastCubeConnectionType = 1;
        c->ShowInstructionsOnOpen = true;
        c->StartMaxed = true;
        c->DontDisplayTutorialOnStartup = false;
        ASSERT_TRUE(c->SaveSettings());
    }
    EXPECT_EQ(Read("CurrentTheme"), "Default");
    EXPECT_EQ(Read("StartMaxed"), "1");
    EXPECT_EQ(Read("DontDisplayTutorialOnStartup"), "0");
    // The save keeps sections it does not own.
    EXPECT_EQ(cb::rtl::TMemIniFile(ini).ReadString("Other", "Keep", ""), "1");

    auto c = Make();
    EXPECT_TRUE(c->ReopenLastCube);
    EXPECT_EQ(c->LastCubeConnectionLocation, "/cubes/a b.cub");
    EXPECT_EQ(c->LastCubeConnectionType, 1);
    EXPECT_TRUE(c->ShowInstructionsOnOpen);
    EXPECT_TRUE(c->StartMaxed);
    EXPECT_FALSE(c->DontDisplayTutorialOnStartup);

    // A chosen theme is used by the next start.
    c->SetCurrentTheme(c->GetThemeList()->FindByName("Sand"));
    ASSERT_TRUE(c->SaveSettings());
    EXPECT_EQ(Make()->GetCurrentTheme()->Name, "Sand");

    // An independent reader sees the seven keys in their order, then the addresses.
    std::string out;
    // Python's configparser reads the file independently; optionxform=str keeps key case, and the
    // command fails if the file does not parse.
    ASSERT_EQ(cbtest::runCommand("python3 -c \"import configparser,sys;p=configparser.ConfigParser();"
                                 "p.optionxform=str;p.read(sys.argv[1]);print(','.join(p['AppSettings']))\" '" +
                                     ini + "'",
                                 &out),
              0);
    // The trailing newline comes from Python's print.
    EXPECT_EQ(out, "CurrentTheme,ReopenLastCube,LastCubeConnectionLocation,LastCubeConnectionType,"
                   "ShowInstructionsOnOpen,StartMaxed,DontDisplayTutorialOnStartup,CommentHost,UpgradeInfoURL,"
                   "WebSite,SupportMail,UpgradeHandOver,SupportAddress\n");
}

// Every text the program keeps in its settings and saved connections reads
// back as it was written: blanks at either end, line breaks, quotes and
// backslashes included (file names may hold any of them).
TEST_F(Config, EveryTextReadsBackAsWritten) {
    // Each text becomes the last location, a connection name, and a connection host; the list ends
    // with a single line break, a single blank and an empty string.
    const std::string texts[] = {"/cubes/plain.cub",
                                 " /cubes/lead.cub",
                                 "/cubes/trail.cub ",
                                 "/cubes/two\nlines.cub",
                                 "/cubes/windows\r\n.cub",
                                 "\t/cubes/tab.cub\t",
                                 "\"/cubes/quoted.cub\"",
                                 "'single'",
                                 " \"both\" ",
                                 "C:\\cubes\\",
                                 "\\n is no line break ",
                                 "a=b;c",
                                 "caf\xC3\xA9 \xE2\x82\xAC",
                                 "\n",
                                 " ",
                                 ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        {
            auto c = Make();
            c->LastCubeConnectionLocation = text;
            auto& list = *c->GetConnectionList();
            // Port 2383 on the first connection and -1 on the second, so both a common and a
            // negative port round-trip.
            list.Add({text, text + "host", 2383});
            list.Add({"Sales " + text, text, -1});
            ASSERT_TRUE(c->SaveSettings());
        }
        auto c = Make();
        // On failure the whole saved file is printed beside the mismatch.
        EXPECT_EQ(c->LastCubeConnectionLocation, text) << cbtest::readFile(ini);
        const auto& list = *c->GetConnectionList();
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetConnection(0)->ConnectionName, text);
        EXPECT_EQ(list.GetConnection(0)->ConnectionHost, text + "host");
        EXPECT_EQ(list.GetConnection(0)->ConnectionPort, 2383);
        EXPECT_EQ(list.GetConnection(1)->ConnectionName, "Sales " + text);
        EXPECT_EQ(list.GetConnection(1)->ConnectionHost, text);
        // Removing the connection list makes the next text start from an empty list, so the count
        // of 2 holds for every pass.
        std::filesystem::remove(dir.file("tavo_browser_connection_list.con"));
    }
    // A theme named in quotes is found again by its name.
    cbtest::writeFile(dir.file("themes.ini"), "[Themes]\r\nThemeCount=2\r\n[Theme1]\r\nName=Default\r\n"
                                              "[Theme2]\r\nName=\"Blue\"\r\n");
    {
        auto c = Make();
        // The quotes are part of the theme name and must match exactly.
        c->SetCurrentTheme(c->GetThemeList()->FindByName("\"Blue\""));
        ASSERT_TRUE(c->SaveSettings());
    }
    EXPECT_EQ(Make()->GetCurrentTheme()->Name, "\"Blue\"");
}

// The settings path points into a subfolder that does not exist; the save still succeeds, lands in
// the fixture's app.ini beside the data, and writes the connection list there.
TEST_F(Config, SaveAfterTheFileWasDeletedWritesBesideTheData) {
    const std::string elsewhere = dir.file("sub/app.ini");
    TCubeBrowserConfig c(elsewhere, dir.path().string());
    ASSERT_TRUE(c.SaveSettings());
    EXPECT_EQ(Read("CurrentTheme"), "Default");
    EXPECT_TRUE(std::filesystem::exists(dir.file("tavo_browser_connection_list.con")));
}

// Both paths lie in a folder that does not exist, so the save must fail; the log sits in another
// folder so it can be written.
TEST_F(Config, FailedSaveIsLoggedAndReportedFalse) {
    cbtest::TempDir other;
    TLogFile log(other.file("cube_browser.log"));
    TCubeBrowserConfig c(dir.file("none/app.ini"), dir.file("none"));
    c.SetLog(&log);
    const bool saved = c.SaveSettings();
    EXPECT_FALSE(saved);
    // rfind with position 0 checks that the log starts with this text.
    EXPECT_EQ(cbtest::readFile(other.file("cube_browser.log")).rfind("Unable to save config settings. With error: ", 0),
              0u);
}

// A folder at the file's path makes it unreadable, which gives other defaults than a missing file:
// maximised and showing the tutorial.
TEST_F(Config, UnreadableSettingsApplyTheDefaults) {
    std::filesystem::create_directory(ini);  // a folder where the file should be
    auto c = Make();
    EXPECT_TRUE(c->StartMaxed);
    EXPECT_FALSE(c->DontDisplayTutorialOnStartup);
    EXPECT_EQ(c->GetCurrentTheme()->Name, "Default");

    // The default configuration still carries the saved connections, so
    // its save does not wipe them.
    const std::string connections = dir.file("tavo_browser_connection_list.con");
    cbtest::writeFile(connections, "[Connections]\r\nNumConnections=1\r\n[Connection1]\r\nConnectionName=Main\r\n"
                                   "ConnectionHost=olap1\r\nConnectionPort=2725\r\n");
    cbtest::writeFile(dir.file("x.ini"), "");
    // The settings file here is empty.
    auto d = TCubeBrowserConfig::CreateDefault(dir.file("x.ini"), dir.path().string());
    EXPECT_TRUE(d->StartMaxed);
    EXPECT_FALSE(d->DontDisplayTutorialOnStartup);
    EXPECT_FALSE(d->ShowInstructionsOnOpen);
    // The default theme is the first entry of the theme list.
    EXPECT_EQ(d->GetCurrentTheme(), d->GetThemeList()->GetTheme(0));
    ASSERT_TRUE(d->SaveSettings());
    // The connection list is read back after the save to show its entry survived.
    cb::rtl::TMemIniFile saved(connections);
    EXPECT_EQ(saved.ReadInteger("Connections", "NumConnections", 0), 1);
    EXPECT_EQ(saved.ReadString("Connection1", "ConnectionHost", ""), "olap1");
}

// An empty theme file, a zero count and a missing file all leave no current theme.
TEST_F(Config, NoThemesLeavesNoCurrentTheme) {
    for (const char* text : {"", "[Themes]\r\nThemeCount=0\r\n"}) {
        cbtest::writeFile(dir.file("themes.ini"), text);
        EXPECT_EQ(Make()->GetCurrentTheme(), nullptr);
    }
    std::filesystem::remove(dir.file("themes.ini"));
    EXPECT_EQ(Make()->GetCurrentTheme(), nullptr);
}

// FIFOs in place of "app.ini" and the connection list do not hang start-up:
// the settings take the defaults and the list stays empty.
TEST_F(Config, FifosInPlaceOfTheSettingsDoNotHang) {
    const std::string list = dir.file("tavo_browser_connection_list.con");
    // Opening a FIFO for reading blocks until a writer appears, so a blocking read here would
    // stall Make.
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    auto c = Make();
    EXPECT_TRUE(c->StartMaxed);  // the defaults of SetDefaults
    EXPECT_EQ(c->GetConnectionList()->GetCount(), 0);
}

// When the program's folder cannot be written (an installed program), the
// settings and the connection list go to the user's configuration folder:
// read first from the program's folder, then kept and read there. Run as
// an unprivileged user, since root may write anywhere.
TEST_F(Config, UnwritableProgramFolderFallsBackToTheUserConfigFolder) {
    cbtest::writeFile(ini, "[AppSettings]\r\nCurrentTheme=Ocean\r\n");
    cbtest::writeFile(dir.file("tavo_browser_connection_list.con"),
                      "[Connections]\r\nNumConnections=1\r\n[Connection1]\r\nConnectionName=Main\r\n");
    cbtest::TempDir home;
    // The unprivileged run must be able to create "cubebrowser" inside this folder.
    cbtest::giveToNobody(home.path());
    const std::string program = dir.path().string() + "/", user = home.file("cubebrowser") + "/";
    const std::string before = cbtest::readFile(ini);
    // Starts true so the check below proves the call clears it.
    bool fellBack = true;
    EXPECT_EQ(TBaseConfig::GetSettingsFolder(program, &fellBack), program);  // writable here
    EXPECT_FALSE(fellBack);

    ::chmod(dir.path().c_str(), 0555);  // for a test run without root as well
    // Each failing step returns its own code 1 to 4, so the exit code tells which check failed.
    const int rc = cbtest::runAsNobody([&] {
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        bool fell = false;
        if (TBaseConfig::GetSettingsFolder(program, &fell) != user || !fell) return 1;
        {
            // The user folder has no app.ini yet, so Ocean and the one connection must come from
            // the program's folder.
            TCubeBrowserConfig c(user + "app.ini", program);
            if (c.GetCurrentTheme()->Name != "Ocean" || c.GetConnectionList()->GetCount() != 1) return 2;
            // Index 2 is Sand.
            c.SetCurrentTheme(c.GetThemeList()->GetTheme(2));
            c.GetConnectionList()->Add({"Second", "h2", 2});
            if (!c.SaveSettings()) return 3;
        }
        TCubeBrowserConfig again(user + "app.ini", program);
        if (again.GetCurrentTheme()->Name != "Sand" || again.GetConnectionList()->GetCount() != 2) return 4;
        return 0;
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(rc, 0);
    // Nothing was written into the program's folder.
    EXPECT_EQ(cbtest::readFile(ini), before);
    EXPECT_EQ(cb::rtl::TMemIniFile(user + "app.ini").ReadString("AppSettings", "CurrentTheme", ""), "Sand");
    EXPECT_EQ(
        cb::rtl::TMemIniFile(user + "tavo_browser_connection_list.con").ReadInteger("Connections", "NumConnections", 0),
        2);
}
