// An upgrade that is downloaded but not installed is told where the person
// looks: in the program's own message at its next check (not only on the
// upgrade program's standard error), and that check does not offer the same
// upgrade again as if nothing had happened. A download changed or removed
// after it was checked is not installed. Several upgrade programs on one
// folder (each closing copy of the program starts one) install the upgrade
// once and each starts the program again, none of them failing. Tried with
// the real wizard and the real upgrade program against the loopback server.
#include "tests/common/TestSupport.h"
#include "tests/upgrade/RealWizard.h"
#include "tests/upgrade/UpgradeProgramSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>

using namespace cb::upgrade;
using namespace cb::upgrade::test;

namespace {

const std::string kSetup = "#!/bin/sh\necho setup > setup-ran\n";
const std::string kChangedSetup = "#!/bin/sh\necho changed > changed-ran\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// The upgrade program cannot install what it was handed (a folder stands
// where a file goes; the setup was removed, or changed, while the program
// closed; a full disk, where not even its note can be written): the program, started again, says why at its check, in its own
// message, and asks nothing more in that run; the check after that (its
// next start) offers the upgrade again.
TEST(NotInstalled, TheNextCheckSaysWhyAndDoesNotOfferTheSameUpgradeAgain) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    struct Case {
        const char* name;
        std::string method;
        std::vector<std::pair<std::string, std::string>> files;
        std::function<void(const fs::path&)> before;   // before the check
        std::function<void(const fs::path&)> afterOK;  // while the program closes
        std::function<std::string(const fs::path&)> said;
    };
    const Case cases[] = {
        {"a folder where readme.txt goes",
         "0",
         {{"data.dat", "data 1"}, {"readme.txt", "readme 1"}},
         [](const fs::path& dir) { fs::create_directory(dir / "readme.txt"); },
         {},
         [](const fs::path& dir) {
             return dir.string() + "/readme.txt is a folder, which no file may replace; nothing was changed";
         }},
        {"the setup removed",
         "1",
         {{"setup.sh", kSetup}},
         {},
         [](const fs::path& dir) { fs::remove(dir / "setup.sh.uTMP"); },
         [](const fs::path& dir) {
             return "The setup " + dir.string() +
                    "/setup.sh.uTMP is gone (it was removed after it was downloaded), so nothing was installed";
         }},
        {"the setup changed",
         "1",
         {{"setup.sh", kSetup}},
         {},
         [](const fs::path& dir) { std::ofstream(dir / "setup.sh.uTMP") << kChangedSetup; },
         [](const fs::path& dir) {
             return "The setup " + dir.string() +
                    "/setup.sh.uTMP is not the file that was downloaded (its SHA-256 checksum differs), so it was "
                    "not run and nothing was installed";
         }},
        // Nothing can be written: not the files, nor the note of why; the
        // downloads left beside the program tell it.
        {"a full disk",
         "0",
         {{"data.dat", "data 1"}, {"readme.txt", "readme 1"}},
         [](const fs::path&) { ::setenv("CB_UPGRADER_FULL_AT_STEP", "1", 1); },
         [](const fs::path&) { ::unsetenv("CB_UPGRADER_FULL_AT_STEP"); },
         [](const fs::path&) {
             return std::string("the upgrade program left every download beside the program (data.dat.uTMP, "
                                "readme.txt.uTMP) and no note of why: it could not write one (is the disk full?)");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSelfUpgrade f;
        TRealWizard& wizard = UseRealWizard(f);
        f.Method = c.method;
        f.Upgrader.OnLaterUpgrade = [&f](TNetUpgrader&) {
            f.Events.push_back("later");
            f.Ended = true;
        };
        if (c.before) c.before(f.Dir);
        const std::string info = f.Info(c.files);
        f.StartProgram();
        f.Run(info);
        ASSERT_EQ(f.Events.back(), "close");
        if (c.afterOK) {
            ASSERT_EQ(::waitpid(f.Running, nullptr, WNOHANG), 0) << "the program ended before the change";
            c.afterOK(f.Dir);
        }
        f.WaitForTheUpgradeProgram();
        EXPECT_EQ(ReadAll(f.Dir / "cubebrowser"), f.OldProgram);
        EXPECT_FALSE(fs::exists(f.Dir / "setup-ran"));
        EXPECT_FALSE(fs::exists(f.Dir / "changed-ran"));

        // Started again: its check says why, and offers nothing.
        wizard.WizardShown = false;
        wizard.Texts.clear();
        f.Events.clear();
        f.Ended = false;
        f.Run(info);
        EXPECT_EQ(f.Events, (std::vector<std::string>{"not installed"}));
        EXPECT_EQ(wizard.Texts, (std::vector<std::string>{FormatMessage(45, "Cube Browser", c.said(f.Dir).c_str())}));
        EXPECT_EQ(wizard.Asked, 1);
        EXPECT_FALSE(wizard.WizardShown);
        EXPECT_FALSE(fs::exists(f.Dir / cb::os::kUpgradeFailedName));

        // Its next start offers the upgrade again.
        wizard.AnswerUpgrade = false;
        f.Events.clear();
        f.Ended = false;
        f.Run(info);
        EXPECT_EQ(f.Events, (std::vector<std::string>{"later"}));
        EXPECT_EQ(wizard.Asked, 2);
    }
}

// The program's check runs as its window is made: what the upgrade program
// said waits for that window to show, and is said over it.
TEST(NotInstalled, WhatTheUpgradeProgramSaidWaitsForTheProgramsWindow) {
    TFixture f;
    std::ofstream(f.Dir / cb::os::kUpgradeFailedName) << "/x/readme.txt is a folder\n";
    QWidget window;
    f.Upgrader.ParentWindow = &window;
    f.Upgrader.CheckForUpdate();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(f.UI->Texts.empty());
    window.show();
    ASSERT_TRUE(WaitFor(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return f.Ended;
        },
        5000));
    EXPECT_EQ(f.Events, (std::vector<std::string>{"not installed"}));
    EXPECT_EQ(f.UI->Texts, (std::vector<std::string>{FormatMessage(45, "Cube Browser", "/x/readme.txt is a folder")}));
}

// A download changed or removed while the wizard's last page waits for OK
// is not what was checked: OK installs nothing, says which file, and
// leaves no download beside the program.
TEST(NotInstalled, ADownloadChangedOrRemovedBeforeOKIsNotInstalled) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    struct Case {
        const char* name;
        std::string method;
        std::vector<std::pair<std::string, std::string>> files;
        std::function<void(const fs::path&)> beforeOK;
        std::string file;
    };
    const Case cases[] = {
        {"the setup changed",
         "1",
         {{"setup.sh", kSetup}},
         [](const fs::path& dir) { std::ofstream(dir / "setup.sh.uTMP") << kChangedSetup; },
         "setup.sh"},
        {"the setup removed",
         "1",
         {{"setup.sh", kSetup}},
         [](const fs::path& dir) { fs::remove(dir / "setup.sh.uTMP"); },
         "setup.sh"},
        {"a file of a self upgrade changed",
         "0",
         {{"data.dat", "data 1"}, {"themes.ini", "new themes"}},
         [](const fs::path& dir) { std::ofstream(dir / "themes.ini.uTMP") << "other themes"; },
         "themes.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSelfUpgrade f;
        TRealWizard& wizard = UseRealWizard(f);
        f.Method = c.method;
        wizard.BeforeOK = [&] { c.beforeOK(f.Dir); };
        f.Run(f.Info(c.files));
        f.WaitForTheUpgradeProgram();
        EXPECT_EQ(f.Events.back(), "aborted");
        EXPECT_EQ(std::count(f.Events.begin(), f.Events.end(), "close"), 0);
        EXPECT_EQ(std::count(f.Events.begin(), f.Events.end(), "not installed"), 1);
        EXPECT_EQ(wizard.Texts, (std::vector<std::string>{FormatMessage(46, c.file.c_str(), "Cube Browser")}));
        EXPECT_FALSE(fs::exists(f.Dir / "setup-ran"));
        EXPECT_FALSE(fs::exists(f.Dir / "changed-ran"));
        EXPECT_EQ(ReadAll(f.Dir / "themes.ini"), "old themes");
        EXPECT_FALSE(fs::exists(f.Dir / "data.dat"));
        EXPECT_TRUE(f.Leftovers().empty());
    }
}

// Two or four copies of the program closed, each having handed the same
// upgrade to an upgrade program: one installs it, the others wait for it
// and find it installed; each ends well, says nothing, leaves no note, and
// starts the program again as an upgraded one.
TEST(NotInstalled, SeveralUpgradeProgramsOnOneFolderInstallOnceAndEachStartsTheProgram) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#else
    for (const int count : {2, 4}) {
        SCOPED_TRACE(std::to_string(count) + " upgrade programs");
        cbtest::TempDir temp;
        const fs::path dir = temp.path() / "app", logs = temp.path() / "logs";
        fs::create_directories(dir);
        fs::create_directories(logs);
        fs::copy_file("/bin/sleep", dir / "cubebrowser");
        const std::string newProgram = "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/restarted\"\n";
        std::ofstream(dir / "cubebrowser.uTMP") << newProgram;
        std::ofstream(dir / "data.dat.uTMP") << "data 2";
        std::ofstream(dir / "data.dat") << "data 1";
        const std::string program = (dir / "cubebrowser").string();
        // The program runs while its upgrade programs start.
        const pid_t running = ::fork();
        if (running == 0) {
            ::execl(program.c_str(), program.c_str(), "2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::vector<pid_t> upgraders;
        for (int i = 0; i < count; ++i) {
            const std::string err = (logs / ("err" + std::to_string(i))).string();
            const pid_t pid = ::fork();
            if (pid == 0) {
                const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(fd, STDERR_FILENO);
                ::execl(CB_UPGRADER, CB_UPGRADER, program.c_str(), "+/afterupgrade0", "cubebrowser.uTMP",
                        "data.dat.uTMP", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            upgraders.push_back(pid);
        }
        ::waitpid(running, nullptr, 0);
        for (size_t i = 0; i < upgraders.size(); ++i) {
            int status = 0;
            ::waitpid(upgraders[i], &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "upgrade program " << i;
            EXPECT_EQ(ReadAll(logs / ("err" + std::to_string(i))), "") << "upgrade program " << i;
        }
        EXPECT_EQ(ReadAll(dir / "cubebrowser"), newProgram);
        EXPECT_EQ(ReadAll(dir / "data.dat"), "data 2");
        EXPECT_FALSE(fs::exists(dir / cb::os::kUpgradeFailedName));
        EXPECT_TRUE(upgradetest::DownloadsIn(dir).empty());
        ASSERT_TRUE(WaitFor([&] { return Lines(ReadAll(dir / "restarted")).size() >= size_t(count); }, 20000))
            << ReadAll(dir / "restarted");
        ::usleep(200000);  // none more
        EXPECT_EQ(Lines(ReadAll(dir / "restarted")), std::vector<std::string>(size_t(count), "/afterupgrade"));
    }
#endif
}
