// The files an information file lists, as the upgrade program will install
// them: a list it could not install as it stands (two files of one name, a
// setup of more than one file) is refused before anything is downloaded,
// saying why; a setup is the file the list names, whatever else lies beside
// the program, and one that is gone installs nothing and says so. Tried
// with the real wizard and the real upgrade program against the loopback
// server.
#include "tests/common/TestSupport.h"
#include "tests/upgrade/RealWizard.h"
#include "tests/upgrade/UpgradeProgramSupport.h"

#include <gtest/gtest.h>

using namespace cb::upgrade;
using namespace cb::upgrade::test;

// Two listed files of one name (from two places, the second's checksum
// wrong) would be downloaded over each other, a setup (method 1) is one
// file, and a name the upgrade program keeps for its own files (a download,
// a kept old file, its journal) is one it cannot put in place: such a list
// is refused before any download, saying why, and
// the program is left as it was, with nothing beside it for the upgrade
// program.
TEST(ListedFiles, AListThatCannotBeInstalledAsItStandsIsRefusedBeforeAnyDownload) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    struct Case {
        const char* name;
        std::string method;
        std::vector<std::pair<std::string, std::string>> listed;  // url, sha256
        std::string said;
    };
    const Case cases[] = {
        {"two files named data.dat",
         "0",
         {{RawUrl("data.dat", "verified data"), Sha("verified data")},
          {NetServer().Url("/files/f/data.dat"), Sha("not what the other place serves")}},
         FormatMessage(42, "Cube Browser", "data.dat")},
        {"a setup and a readme",
         "1",
         {{RawUrl("setup.sh", "#!/bin/sh\necho ran > setup-ran\n"), Sha("#!/bin/sh\necho ran > setup-ran\n")},
          {RawUrl("readme.txt", "#!/bin/sh\necho readme > readme-ran\n"),
           Sha("#!/bin/sh\necho readme > readme-ran\n")}},
         FormatMessage(43, "Cube Browser", 2)},
        // Names the upgrade program keeps for its own files: it would refuse
        // them once everything was downloaded.
        {"a file named x.uTMP",
         "0",
         {{RawUrl("data.dat", "data"), Sha("data")}, {RawUrl("x.uTMP", "x"), Sha("x")}},
         FormatMessage(44, "Cube Browser", "x.uTMP")},
        {"a file named data.dat.uOLD",
         "0",
         {{RawUrl("data.dat.uOLD", "kept"), Sha("kept")}},
         FormatMessage(44, "Cube Browser", "data.dat.uOLD")},
        {"a file named like the upgrade's journal",
         "0",
         {{RawUrl("cubebrowser-upgrade.journal.new", "journal"), Sha("journal")}},
         FormatMessage(44, "Cube Browser", "cubebrowser-upgrade.journal.new")},
        {"a setup named setup.uTMP",
         "1",
         {{RawUrl("setup.uTMP", "#!/bin/sh\necho ran > setup-ran\n"), Sha("#!/bin/sh\necho ran > setup-ran\n")}},
         FormatMessage(44, "Cube Browser", "setup.uTMP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSelfUpgrade f;
        TRealWizard& wizard = UseRealWizard(f);
        std::string info = "#date=3/1/2004\n#method=" + c.method + "\n";
        for (size_t i = 0; i < c.listed.size(); ++i) {
            const std::string suffix = i == 0 ? "" : i == 1 ? "0" : std::to_string(i + 1);
            info += "#url" + suffix + "=" + c.listed[i].first + "\n#sha256" + suffix + "=" + c.listed[i].second + "\n";
        }
        f.Run(info);
        EXPECT_EQ(f.Events, (std::vector<std::string>{"not offered"}));
        EXPECT_EQ(wizard.Texts, (std::vector<std::string>{c.said}));
        EXPECT_FALSE(wizard.WizardShown);
        EXPECT_TRUE(f.Leftovers().empty());
        EXPECT_EQ(ReadAll(f.Dir / "cubebrowser"), f.OldProgram);
        EXPECT_FALSE(fs::exists(f.Dir / "setup-ran"));
        EXPECT_FALSE(fs::exists(f.Dir / "readme-ran"));
    }
}

// The setup is the file the list names: a download an earlier upgrade left
// beside the program (readme.txt.uTMP) is neither run nor in the way, and
// stays as it was.
TEST(ListedFiles, TheSetupIsTheListedFileWhateverElseLiesThere) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    TSelfUpgrade f;
    UseRealWizard(f);
    f.Method = "1";
    std::ofstream(f.Dir / "readme.txt.uTMP") << "#!/bin/sh\necho readme > readme-ran\n";
    f.Upgrade(f.Info({{"setup.sh", "#!/bin/sh\necho \"setup in $(pwd)\" > setup-ran\n"}}));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(f.Dir / "setup-ran"); }, 20000));
    EXPECT_EQ(ReadAll(f.Dir / "setup-ran"), "setup in " + fs::canonical(f.Dir).string() + "\n");
    EXPECT_FALSE(fs::exists(f.Dir / "readme-ran"));
    EXPECT_EQ(f.Leftovers(), (std::vector<std::string>{"readme.txt.uTMP"}));
    EXPECT_EQ(ReadAll(f.Dir / "cubebrowser"), f.OldProgram);
}

// A setup that is gone when the upgrade program comes to it (removed in the
// meantime) is not replaced by what else lies there: nothing is installed,
// the reason is said, and the program starts again as it was.
TEST(ListedFiles, ASetupThatIsGoneInstallsNothingAndSaysSo) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    cbtest::TempDir temp;
    const fs::path dir = temp.path();
    std::ofstream(dir / "cubebrowser") << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/restarted\"\n";
    fs::permissions(dir / "cubebrowser", fs::perms(0755));
    std::ofstream(dir / "readme.txt.uTMP") << "#!/bin/sh\necho readme > readme-ran\n";
    const upgradetest::TRun r =
        upgradetest::RunUpgrader({(dir / "cubebrowser").string(), "+/afterupgrade1", "setup.sh.uTMP"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The setup " + dir.string() + "/setup.sh.uTMP is gone"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was installed"), std::string::npos) << r.err;
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "restarted"); }, 20000));
    EXPECT_EQ(ReadAll(dir / "restarted"), "\n");  // without /afterupgrade
    EXPECT_FALSE(fs::exists(dir / "readme-ran"));
    EXPECT_TRUE(fs::exists(dir / "readme.txt.uTMP"));
}

// A self upgrade puts in place the files its list names and nothing else:
// a download an earlier failed upgrade kept (its readme.txt refused, a
// folder stood there) and one a person left beside the program
// (stale.dat.uTMP) are not installed by a later upgrade that lists only
// data.dat, and they go.
TEST(ListedFiles, ASelfUpgradePutsInPlaceOnlyTheListedFiles) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    TSelfUpgrade f;
    UseRealWizard(f);
    fs::create_directory(f.Dir / "readme.txt");
    f.Upgrade(f.Info({{"data.dat", "data 1"}, {"readme.txt", "readme 1"}}));
    EXPECT_FALSE(fs::exists(f.Dir / "data.dat"));
    EXPECT_TRUE(fs::is_directory(f.Dir / "readme.txt"));
    EXPECT_EQ(f.Leftovers(), (std::vector<std::string>{"data.dat.uTMP", "readme.txt.uTMP"}));

    fs::remove(f.Dir / "readme.txt");
    std::ofstream(f.Dir / "stale.dat.uTMP") << "stale";
    // Started again, the program says why the upgrade was not installed;
    // its next start offers it again.
    f.Ended = false;
    f.Run(f.Info({{"data.dat", "data 2"}}));
    EXPECT_EQ(f.Events.back(), "not installed");
    f.Ended = false;
    f.Upgrade(f.Info({{"data.dat", "data 2"}}));
    EXPECT_EQ(ReadAll(f.Dir / "data.dat"), "data 2");
    EXPECT_FALSE(fs::exists(f.Dir / "readme.txt"));
    EXPECT_FALSE(fs::exists(f.Dir / "stale.dat"));
    EXPECT_TRUE(f.Leftovers().empty());
    EXPECT_EQ(ReadAll(f.Dir / "cubebrowser"), f.OldProgram);
}
