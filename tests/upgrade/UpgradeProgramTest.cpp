// The upgrade program (cubebrowser-upgrader) on folders made here: all or
// none when it is stopped (SIGKILL, through its test hook) before any one of
// its changes, or when any one of them fails, and then again stopped while
// it takes the set back; finished by its next run or by the program at its
// start, also in a copy of the folder made after the stop; sets as large as
// its journal holds, and larger ones refused; symbolic links kept as links;
// downloads that are no plain files refused with nothing outside the folder
// touched; names that hold what the set never had stop it with every file
// kept.
#include "platform/rtl/Streams.h"
#include "tests/common/TestSupport.h"
#include "tests/upgrade/UpgradeProgramSupport.h"
#include "tools/upgrader/Sha256.h"
#include "upgrade/StoppedUpgrade.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using cbtest::readFile;
using cbtest::writeFile;
using namespace upgradetest;

namespace {

// A program folder with an upgrade downloaded: a new program, a file kept
// private (0600), a library reached through a link (lib.so -> lib.so.1),
// and a file that is new.
struct TUpgradeFolder {
    cbtest::TempDir Temp;
    fs::path Dir = Temp.path();
    std::string Program = (Dir / "cubebrowser").string();

    TUpgradeFolder() {
        Put("cubebrowser", "#!/bin/sh\n# the old program\n", 0755);
        Put("themes.ini", "old themes", 0600);
        Put("lib.so.1", "old library", 0644);
        fs::create_symlink("lib.so.1", Dir / "lib.so");
        Put("cubebrowser.uTMP", "#!/bin/sh\n# the new program\n", 0644);
        Put("themes.ini.uTMP", "new themes", 0644);
        Put("lib.so.uTMP", "new library", 0644);
        Put("help.txt.uTMP", "new help", 0644);
#ifdef CB_UPGRADER
        fs::create_symlink(CB_UPGRADER, Dir / "cubebrowser-upgrader");
#endif
    }
    void Put(const std::string& name, const std::string& text, mode_t mode) {
        writeFile((Dir / name).string(), text);
        ::chmod((Dir / name).c_str(), mode);
    }
    // As it was: the old files, and the downloads for another try.
    TState Old() const {
        return {{"cubebrowser", "0755 #!/bin/sh\n# the old program\n"},
                {"themes.ini", "0600 old themes"},
                {"lib.so.1", "0644 old library"},
                {"lib.so", "link to lib.so.1"},
                {"cubebrowser.uTMP", "#!/bin/sh\n# the new program\n"},
                {"themes.ini.uTMP", "new themes"},
                {"lib.so.uTMP", "new library"},
                {"help.txt.uTMP", "new help"}};
    }
    // Upgraded: each new file with its old file's mode; nothing left over.
    TState New() const {
        return {{"cubebrowser", "0755 #!/bin/sh\n# the new program\n"},
                {"themes.ini", "0600 new themes"},
                {"lib.so.1", "0644 old library"},
                {"lib.so", "0644 new library"},
                {"help.txt", "0644 new help"}};
    }
    TRun Upgrade(int stopAt = 0, int failAt = 0) const {
        return RunUpgrader({Program, "+ 0"}, stopAt, failAt);
    }
    TRun Finish(int stopAt = 0, int failAt = 0) const {
        return RunUpgrader({"--finish", Program}, stopAt, failAt);
    }
    bool HasJournal() const {
        return fs::exists(fs::symlink_status(Dir / kJournal));
    }
};

// How a stopped set is finished: by the upgrade program's next run, or by
// the program at its start.
enum class TFinishBy {
    NextUpgrade,
    ProgramStart
};

std::string Finish(const TUpgradeFolder& f, TFinishBy by) {
    if (by == TFinishBy::NextUpgrade) {
        const TRun r = f.Upgrade();
        EXPECT_EQ(r.status, 0) << r.err;
        return r.err;
    }
    return cb::upgrade::FinishStoppedUpgrade(f.Program).Message;
}

class UpgradeProgramStopped : public testing::TestWithParam<TFinishBy> {};

}  // namespace

// Stopped before each of its changes in turn (until a run is not stopped),
// the set is finished afterwards: the program at its start finishes it when
// the journal was written (before that nothing had changed), the next
// upgrade always.
TEST_P(UpgradeProgramStopped, AllOrNoneAtEveryStep) {
    int step = 1;
    for (;; ++step) {
        SCOPED_TRACE("stopped before change " + std::to_string(step));
        TUpgradeFolder f;
        const TRun run = f.Upgrade(step);
        if (!run.killed) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(StateOf(f.Dir), f.New()) << Text(StateOf(f.Dir));
            break;
        }
        const bool journal = f.HasJournal();
        Finish(f, GetParam());
        const TState state = StateOf(f.Dir);
        if (GetParam() == TFinishBy::ProgramStart && !journal)
            EXPECT_EQ(state, f.Old()) << Text(state);
        else
            EXPECT_EQ(state, f.New()) << Text(state);
    }
    // Four modes set, the journal written and renamed, three old files kept,
    // four renames, three kept names and the journal removed.
    EXPECT_EQ(step, 18);
}

INSTANTIATE_TEST_SUITE_P(FinishedBy, UpgradeProgramStopped,
                         testing::Values(TFinishBy::NextUpgrade, TFinishBy::ProgramStart),
                         [](const testing::TestParamInfo<TFinishBy>& info) {
                             return info.param == TFinishBy::NextUpgrade ? "TheNextUpgrade" : "TheProgramAtStart";
                         });

// The program at its start is told whether the program's own file changed,
// so that it starts again from the new one.
TEST(UpgradeProgram, TheProgramAtStartLearnsWhetherItChanged) {
    struct Case {
        int stopAt;
        bool changed;
    };
    // Before change 10 the program was not yet renamed (it is the first):
    // finishing puts it in place. Before change 11 it already was.
    using cb::upgrade::TStoppedUpgrade;
    for (const Case c : {Case{10, true}, Case{11, false}}) {
        TUpgradeFolder f;
        ASSERT_TRUE(f.Upgrade(c.stopAt).killed);
        const cb::upgrade::TStoppedUpgradeOutcome outcome = cb::upgrade::FinishStoppedUpgrade(f.Program);
        EXPECT_EQ(outcome.Result, c.changed ? TStoppedUpgrade::suProgramChanged : TStoppedUpgrade::suFinished)
            << c.stopAt;
        EXPECT_EQ(outcome.Message, "");
        EXPECT_EQ(StateOf(f.Dir), f.New());
    }
    TUpgradeFolder none;
    // No journal: nothing runs.
    EXPECT_EQ(cb::upgrade::FinishStoppedUpgrade(none.Program).Result, TStoppedUpgrade::suNone);
    EXPECT_EQ(StateOf(none.Dir), none.Old());
}

// Stopped again and again while it finishes: each run goes on from where
// the one before stopped. First stopped with the old files kept, half way
// through the renames, and while the kept files go.
TEST(UpgradeProgram, FinishingCanBeStoppedToo) {
    for (const int first : {10, 12, 15}) {
        TUpgradeFolder f;
        ASSERT_TRUE(f.Upgrade(first).killed);
        for (int again = 1;; ++again) {
            SCOPED_TRACE("stopped before change " + std::to_string(first) + ", then before change " +
                         std::to_string(again) + " of finishing");
            const TRun r = f.Finish(again);
            if (!r.killed) break;
            ASSERT_TRUE(f.HasJournal());
        }
        EXPECT_EQ(StateOf(f.Dir), f.New()) << Text(StateOf(f.Dir));
    }
}

// A change that fails takes the set back: each old file (the link as a
// link) returns, the downloads stay for another try. A failure after the
// last rename leaves the set in place, and the next run clears what is
// left. The failure of the last rename, which has the longest way back,
// also with a stop before each change of that way.
TEST(UpgradeProgram, AFailedChangeTakesTheSetBack) {
    constexpr int kLastRename = 13;
    for (int fail = 1;; ++fail) {
        bool finished = false;
        for (int stop = 0;; stop = stop == 0 ? fail + 1 : stop + 1) {
            if (stop != 0 && fail != kLastRename) break;
            SCOPED_TRACE("change " + std::to_string(fail) + " fails, stopped before change " + std::to_string(stop));
            TUpgradeFolder f;
            const TRun run = f.Upgrade(stop, fail);
            const bool setInPlace = fail >= 14;  // after the four renames
            // Stopped before the journal says the set goes back (its two
            // changes after the failure), the next run takes it forward.
            const bool forward = setInPlace || (stop != 0 && stop <= fail + 2);
            if (stop == 0) {
                finished = run.status == 0 && fail > 17;
                if (finished) break;
                if (setInPlace) {
                    EXPECT_EQ(run.status, 0) << run.err;
                } else {
                    EXPECT_EQ(run.status, 1);
                    EXPECT_NE(run.err.find(fail <= 6 ? "nothing was changed" : "the old files are back in place"),
                              std::string::npos)
                        << run.err;
                }
            } else if (!run.killed) {
                break;
            }
            f.Finish();
            const TState state = StateOf(f.Dir);
            EXPECT_EQ(state, forward ? f.New() : f.Old()) << Text(state);
        }
        if (finished) break;
    }
}

// A download that a stopped set still needs is gone: the set goes back.
TEST(UpgradeProgram, AStoppedSetWhoseDownloadIsGoneGoesBack) {
    TUpgradeFolder f;
    ASSERT_TRUE(f.Upgrade(12).killed);  // the program and help.txt are in place
    fs::remove(f.Dir / "lib.so.uTMP");
    const TRun r = f.Finish();
    EXPECT_EQ(r.status, 3) << r.err;  // the program went back to the old one
    EXPECT_NE(r.err.find("taken back (" + (f.Dir / "lib.so.uTMP").string() + " is gone)"), std::string::npos) << r.err;
    TState old = f.Old();
    old.erase("lib.so.uTMP");
    EXPECT_EQ(StateOf(f.Dir), old) << Text(StateOf(f.Dir));
}

// The same set met by the next upgrade, which lists a file of its own: the
// stopped set goes back whole and stays old (its downloads that are left
// would put every file but lib.so in place), and the listed file goes in.
TEST(UpgradeProgram, ASetTakenBackForAGoneDownloadStaysWholeUnderTheNextUpgrade) {
    TUpgradeFolder f;
    ASSERT_TRUE(f.Upgrade(12).killed);
    fs::remove(f.Dir / "lib.so.uTMP");
    f.Put("extra.txt.uTMP", "new extra", 0644);
    const TRun r = RunUpgrader({f.Program, "+ 0", "extra.txt.uTMP"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("taken back (" + (f.Dir / "lib.so.uTMP").string() + " is gone)"), std::string::npos) << r.err;
    TState expected = f.Old();
    for (auto it = expected.begin(); it != expected.end();)
        it = it->first.size() > 5 && it->first.substr(it->first.size() - 5) == ".uTMP" ? expected.erase(it)
                                                                                       : std::next(it);
    expected["extra.txt"] = "0644 new extra";
    EXPECT_EQ(StateOf(f.Dir), expected) << Text(StateOf(f.Dir));
    EXPECT_FALSE(f.HasJournal());
}

// A set taken back names the file that is gone as the user left it: a
// file new to the folder removed after it was put in place is named with
// its download, since either may have been the last to go.
TEST(UpgradeProgram, ASetTakenBackNamesTheFileThatIsGone) {
    TUpgradeFolder f;
    ASSERT_TRUE(f.Upgrade(14).killed);  // every file in place, the old ones kept
    fs::remove(f.Dir / "help.txt");
    const TRun r = f.Finish();
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("taken back (" + (f.Dir / "help.txt").string() + " and " + (f.Dir / "help.txt.uTMP").string() +
                         " are gone)"),
              std::string::npos)
        << r.err;
    TState old = f.Old();
    old.erase("help.txt.uTMP");
    EXPECT_EQ(StateOf(f.Dir), old) << Text(StateOf(f.Dir));
}

// What is no plain download, or no place for one, is refused naming it
// before anything changes; a file outside the folder is never touched.
TEST(UpgradeProgram, RefusesWhatIsNoDownloadedFile) {
    struct Case {
        const char* name;
        std::function<void(TUpgradeFolder&, const fs::path& outside)> make;
        std::string error;  // after the folder's path
    };
    const Case cases[] = {
        {"a download that is a link to a file outside",
         [](TUpgradeFolder& f, const fs::path& outside) { fs::create_symlink(outside, f.Dir / "zz.txt.uTMP"); },
         "/zz.txt.uTMP is a symbolic link, not a downloaded file; nothing was changed"},
        {"a download that is a second name of a file outside",
         [](TUpgradeFolder& f, const fs::path& outside) { fs::create_hard_link(outside, f.Dir / "zz.txt.uTMP"); },
         "/zz.txt.uTMP has other names (hard links)"},
        {"a download that is a folder",
         [](TUpgradeFolder& f, const fs::path&) { fs::create_directory(f.Dir / "zz.uTMP"); },
         "/zz.uTMP is a folder; nothing was changed"},
        {"a place taken by a folder",
         [](TUpgradeFolder& f, const fs::path&) {
             fs::create_directories(f.Dir / "notes" / "inside");
             f.Put("notes.uTMP", "notes", 0644);
         },
         "/notes is a folder, which no file may replace; nothing was changed"},
        {"a name the upgrade keeps for itself",
         [](TUpgradeFolder& f, const fs::path&) { f.Put("themes.ini.uOLD.uTMP", "x", 0644); },
         "/themes.ini.uOLD.uTMP would take the place of a file the upgrade keeps for itself"},
        {"a journal that is a link to a file outside",
         [](TUpgradeFolder& f, const fs::path& outside) { fs::create_symlink(outside, f.Dir / kJournal); },
         "/" + kJournal + ": it is a symbolic link"},
        {"a journal that is no journal",
         [](TUpgradeFolder& f, const fs::path&) { f.Put(kJournal, "file 1 0 ../../etc/passwd\n", 0644); },
         "/" + kJournal + " of an upgrade that was stopped cannot be read"},
        {"a journal naming a file outside the folder",
         [](TUpgradeFolder& f, const fs::path&) {
             const std::string id = "file:1:" + std::string(64, 'a');
             f.Put(kJournal, "cubebrowser-upgrade-journal 2\nback\nfile " + id + " " + id + " ..%2Foutside\nend\n",
                   0644);
         },
         "/" + kJournal +
             " of an upgrade that was stopped cannot be read (a file name that is no plain name in "
             "the folder"},
        {"a journal of another version",
         [](TUpgradeFolder& f, const fs::path&) {
             f.Put(kJournal, "cubebrowser-upgrade-journal 3\nback\nfile 1 1 themes.ini\nend\n", 0644);
         },
         "/" + kJournal + " of an upgrade that was stopped cannot be read (it was written by another version"},
        {"a kept name that is taken",
         [](TUpgradeFolder& f, const fs::path&) { f.Put("themes.ini.uOLD", "mine", 0644); },
         "/themes.ini.uOLD is in the way: the upgrade keeps the old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cbtest::TempDir elsewhere;
        const fs::path outside = elsewhere.path() / "outside";
        writeFile(outside.string(), "outside");
        ::chmod(outside.c_str(), 0600);
        TUpgradeFolder f;
        c.make(f, outside);
        const TState before = StateOf(f.Dir);
        const TRun r = f.Upgrade();
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(f.Dir.string() + c.error), std::string::npos) << r.err;
        EXPECT_EQ(StateOf(f.Dir), before) << Text(StateOf(f.Dir));
        EXPECT_EQ(readFile(outside.string()), "outside");
        EXPECT_EQ(fs::status(outside).permissions(), fs::perms(0600));
        EXPECT_EQ(StateOf(elsewhere.path()), (TState{{"outside", "0600 outside"}}));
    }
}

// Copied after a stop before each change, the copy is finished as the
// folder itself is (AllOrNoneAtEveryStep): wholly new once the journal is
// in place, else as it was; nothing lost, nothing left.
TEST(UpgradeProgram, ACopyMadeAfterAStopIsFinishedAsTheFolderIs) {
    for (int step = 1;; ++step) {
        SCOPED_TRACE("stopped before change " + std::to_string(step) + ", then copied");
        TUpgradeFolder f;
        if (!f.Upgrade(step).killed) break;
        cbtest::TempDir copy;
        const TRun r = RunUpgrader({"--finish", CopyFolder(f.Dir, copy.path())});
        // Before change 10 the program itself is still to be put in place.
        EXPECT_EQ(r.status, f.HasJournal() && step <= 10 ? 3 : 0) << r.err;
        const TState state = StateOf(copy.path());
        EXPECT_EQ(state, f.HasJournal() ? f.New() : f.Old()) << Text(state);
    }
}

namespace {

// A set of many small downloads with long names: file I is "new I", and
// every oldEvery-th (none for 0) stands in place of an "old I".
struct TLargeSet {
    cbtest::TempDir Temp;
    fs::path Dir = Temp.path();
    std::vector<std::string> Names;
    int OldEvery;

    // The program the upgrade starts again, not one of the set.
    const std::string ProgramText = "#!/bin/sh\n";

    TLargeSet(int files, size_t nameLength, int oldEvery) : OldEvery(oldEvery) {
        Put("cubebrowser", ProgramText);
        ::chmod(Program().c_str(), 0755);
        for (int i = 0; i < files; ++i) {
            // Blanks and "%" are written three characters each in the journal.
            std::string name = std::to_string(i) + " ";
            while (name.size() < nameLength) name += name.size() % 2 ? "%" : " ";
            Names.push_back(name);
            Put(name + ".uTMP", "new " + std::to_string(i));
            if (HasOld(i)) Put(name, "old " + std::to_string(i));
        }
    }
    bool HasOld(int i) const { return OldEvery > 0 && i % OldEvery == 0; }
    void Put(const std::string& name, const std::string& text) const {
        const int fd = ::open((Dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
        ::fchmod(fd, 0644);
        ::close(fd);
    }
    TState New() const {
        TState state{{"cubebrowser", "0755 " + ProgramText}};
        for (size_t i = 0; i < Names.size(); ++i) state[Names[i]] = "0644 new " + std::to_string(i);
        return state;
    }
    TState Old() const {
        TState state{{"cubebrowser", "0755 " + ProgramText}};
        for (size_t i = 0; i < Names.size(); ++i) {
            state[Names[i] + ".uTMP"] = "new " + std::to_string(i);
            if (HasOld(int(i))) state[Names[i]] = "0644 old " + std::to_string(i);
        }
        return state;
    }
    std::string Program() const { return (Dir / "cubebrowser").string(); }
};

}  // namespace

// Sets past what an earlier journal held (4096 files, 1 MB), stopped and
// copied, are finished wholly new from the copy: stopped with the journal
// just in place and half way through the renames (each stop takes a few
// seconds under the sanitizers; CB_LARGE_SET_STRIDE=100 stops before every
// hundredth change instead). The set of 4097 is also put in place whole. A
// set larger than a journal holds is refused before anything changes.
TEST(UpgradeProgram, LargeSetsAreFinishedAfterAStop) {
    struct Case {
        const char* name;
        int files;
        size_t nameLength;
        int oldEvery;
    };
    const char* stride = std::getenv("CB_LARGE_SET_STRIDE");
    for (const Case c : {Case{"4097 files", 4097, 8, 512}, Case{"names of 1.2 MB in the journal", 1400, 250, 128}}) {
        // The changes: a mode per file, the journal written and renamed, a
        // kept name per old file, a rename per file, the kept names and the
        // journal removed.
        const int n = c.files, m = (c.files + c.oldEvery - 1) / c.oldEvery, last = 2 * n + 2 * m + 3;
        std::vector<int> stops = {n + 3, n + 3 + m + n / 2};
        if (c.files == 4097) stops.push_back(last + 1);
        if (stride) {
            stops.clear();
            for (int step = std::atoi(stride); step <= last + std::atoi(stride); step += std::max(1, std::atoi(stride)))
                stops.push_back(step);
        }
        const TLargeSet set(c.files, c.nameLength, c.oldEvery);
        const TState old = set.Old(), upgraded = set.New();
        for (const int step : stops) {
            SCOPED_TRACE(std::string(c.name) + ", stopped before change " + std::to_string(step));
            cbtest::TempDir stopped;
            const std::string program = CopyFolder(set.Dir, stopped.path());
            const TRun run = RunUpgrader({program, "+ 0"}, step);
            EXPECT_EQ(run.killed, step <= last);
            if (!run.killed) {
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_TRUE(StateOf(stopped.path()) == upgraded);
                break;
            }
            cbtest::TempDir copy;
            const TRun finish = RunUpgrader({"--finish", CopyFolder(stopped.path(), copy.path())});
            EXPECT_EQ(finish.status, 0) << finish.err.substr(0, 500);
            // Before the journal is in place the set is as it was.
            EXPECT_TRUE(StateOf(copy.path()) == (step <= n + 2 ? old : upgraded));
        }
    }
    TLargeSet tooMany(16385, 6, 0);
    const TRun refused = RunUpgrader({tooMany.Program(), "+ 0"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("There are 16385 downloaded files in " + tooMany.Dir.string() +
                               ", more than the 16384 one upgrade puts in place; nothing was changed"),
              std::string::npos)
        << refused.err;
    // Not even a mode was set; the note of the failure is all that is new.
    EXPECT_TRUE(fs::exists(tooMany.Dir / cb::os::kUpgradeFailedName));
    EXPECT_EQ(std::distance(fs::directory_iterator(tooMany.Dir), {}),
              16385 + 2);  // the downloads, the program, the note
    for (const int i : {0, 16384}) {
        const fs::path download = tooMany.Dir / (tooMany.Names[size_t(i)] + ".uTMP");
        EXPECT_EQ(readFile(download.string()), "new " + std::to_string(i));
        EXPECT_EQ(fs::status(download).permissions(), fs::perms(0644));
    }
}

// A stopped set whose names hold what it never had, or that can be made
// neither wholly new nor wholly old, is left as it is, with an error; one
// left part new and part old says so to the program at its start. The
// upgrade that brings every file of it again installs over it.
TEST(UpgradeProgram, AStoppedSetThatCannotBeProvenIsLeftAsItIs) {
    struct Case {
        const char* name;
        int stopAt;
        std::function<void(TUpgradeFolder&)> plant;
        std::string error;
    };
    const std::string notAsSaid = "are not as its journal ";
    const Case cases[] = {
        {"a download changed", 11, [](TUpgradeFolder& f) { f.Put("themes.ini.uTMP", "other themes", 0644); },
         notAsSaid},
        {"a kept file changed", 11, [](TUpgradeFolder& f) { f.Put("themes.ini.uOLD", "other themes", 0600); },
         notAsSaid},
        {"something else in a file's place", 11, [](TUpgradeFolder& f) { f.Put("help.txt", "mine", 0644); }, notAsSaid},
        {"a folder in a file's place", 8,
         [](TUpgradeFolder& f) { fs::create_directories(f.Dir / "help.txt" / "inside"); }, notAsSaid},
        {"a download and a kept file gone", 11,
         [](TUpgradeFolder& f) {
             fs::remove(f.Dir / "themes.ini.uTMP");
             fs::remove(f.Dir / "cubebrowser.uOLD");
         },
         "can be neither finished ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUpgradeFolder f;
        ASSERT_TRUE(f.Upgrade(c.stopAt).killed);
        c.plant(f);
        const TState before = StateOf(f.Dir);
        // The next upgrade (the first case), and the program at its start.
        for (int run = &c == cases ? 0 : 1; run < 2; ++run) {
            const TRun r = run == 0 ? f.Upgrade() : f.Finish();
            // Stopped after the program was put in place (change 10), the
            // set is part new: the program at its start is told not to run.
            EXPECT_EQ(r.status, run == 1 && c.stopAt > 10 ? 4 : 1);
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("every file was left as it is"), std::string::npos) << r.err;
            EXPECT_EQ(StateOf(f.Dir), before) << Text(StateOf(f.Dir));
            EXPECT_TRUE(f.HasJournal());
        }
        // The upgrade that brings every file of the set again installs
        // over it (but for a folder, which no file replaces).
        for (const char* name : {"cubebrowser", "themes.ini", "lib.so", "help.txt"})
            f.Put(std::string(name) + ".uTMP", std::string("newer ") + name, 0644);
        const TRun whole = f.Upgrade();
        if (fs::is_directory(f.Dir / "help.txt")) {
            EXPECT_EQ(whole.status, 1) << whole.err;
            EXPECT_TRUE(f.HasJournal());
            continue;
        }
        EXPECT_EQ(whole.status, 0) << whole.err;
        const TState newer = {{"cubebrowser", "0755 newer cubebrowser"},
                              {"themes.ini", "0600 newer themes.ini"},
                              {"lib.so.1", "0644 old library"},
                              {"lib.so", "0644 newer lib.so"},
                              {"help.txt", "0644 newer help.txt"}};
        EXPECT_EQ(StateOf(f.Dir), newer) << Text(StateOf(f.Dir));
        EXPECT_FALSE(f.HasJournal());
    }
}

// A set refused as part old and part new (exit 4), then the upgrade that
// brings every file of it, downloaded as a download is (0644): each file
// takes the mode of the file it replaces (the program 0755, a file kept
// private 0600, a read-only one 0444), also when that upgrade is stopped
// before any one of its changes and finished at the program's start, and
// the program started again runs. A program that cannot be started again
// (its new file names an interpreter that is not there) is a failure, said
// as failures are, with exit status 1.
TEST(UpgradeProgram, AnUpgradeOverARefusedSetKeepsTheModesAndStartsTheProgram) {
    const std::string runs = "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started\"\n";
    const std::string cannotRun = "#!/no/such/interpreter\n";
    const TState newer = {{"cubebrowser", "0755 " + runs},
                          {"themes.ini", "0600 newer themes.ini"},
                          {"readonly.dat", "0444 newer readonly.dat"},
                          {"lib.so.1", "0644 old library"},
                          {"lib.so", "0644 newer lib.so"},
                          {"help.txt", "0644 newer help.txt"}};
    int stops = 0;
    // Stopped before each change in turn, until it is not stopped.
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE("stopped before change " + std::to_string(stop));
        TUpgradeFolder f;
        f.Put("readonly.dat", "old readonly.dat", 0444);
        f.Put("readonly.dat.uTMP", "new readonly.dat", 0644);
        ASSERT_TRUE(f.Upgrade(14).killed);  // the program and help.txt in place
        fs::remove(f.Dir / "themes.ini.uTMP");
        fs::remove(f.Dir / "cubebrowser.uOLD");
        ASSERT_EQ(f.Finish().status, 4);
        for (const char* name : {"themes.ini", "readonly.dat", "lib.so", "help.txt"})
            f.Put(std::string(name) + ".uTMP", std::string("newer ") + name, 0644);
        f.Put("cubebrowser.uTMP", runs, 0644);
        // The program started again notes how; the note is not the set's.
        const auto expectStarted = [&f] {
            for (int i = 0; i < 200 && !fs::exists(f.Dir / "started"); ++i) ::usleep(50000);
            EXPECT_EQ(readFile((f.Dir / "started").string()), "\n") << "the program was not started again";
            fs::remove(f.Dir / "started");
        };
        const TRun over = f.Upgrade(stop);
        if (over.killed) {
            ++stops;
            if (f.Finish().status == 4) {
                EXPECT_EQ(f.Upgrade().status, 0);
                expectStarted();
            }
        } else {
            EXPECT_EQ(over.status, 0) << over.err;
            expectStarted();
        }
        EXPECT_EQ(StateOf(f.Dir), newer) << Text(StateOf(f.Dir));
        EXPECT_FALSE(f.HasJournal());
        if (!over.killed) break;
    }
    EXPECT_GT(stops, 10);

    TUpgradeFolder f;
    f.Put("cubebrowser.uTMP", cannotRun, 0644);
    const TRun cannot = f.Upgrade();
    EXPECT_EQ(cannot.status, 1) << cannot.err;
    EXPECT_NE(cannot.err.find("Cannot start " + f.Program + ": No such file or directory"), std::string::npos)
        << cannot.err;
    EXPECT_EQ(StateOf(f.Dir).at("cubebrowser"), "0755 " + cannotRun);
}

// A set refused as part old and part new (exit 4): stopped after its first
// file went in place, that file's kept old copy and three downloads then
// removed. The same upgrade downloaded again, each download written as the
// program writes one (0644 where none was), makes that set whole again,
// and it goes forward: each file takes the mode of the file it replaces
// (the program 0755, a file kept private 0600, a read-only one 0444), a
// file new to the folder 0644; also when that upgrade is stopped before any
// one of its changes and finished by the program at its start. The program
// file then runs, as the upgrade program starts it or as a person does.
TEST(UpgradeProgram, TheSameUpgradeDownloadedAgainOverARefusedSetKeepsTheModes) {
    const std::string runs = "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started\"\n";
    const std::map<std::string, std::string> upgrade = {{"a.dat", "new a.dat"},     {"cubebrowser", runs},
                                                        {"help.txt", "new help"},   {"lib.so", "new library"},
                                                        {"readonly.dat", "new ro"}, {"themes.ini", "new themes"}};
    const auto download = [&upgrade](const fs::path& dir) {
        for (const auto& [name, text] : upgrade) {
            cb::rtl::TAtomicFileStream file((dir / (name + ".uTMP")).string());
            file.WriteBuffer(text);
            file.Commit();
        }
    };
    const TState upgraded = {{"a.dat", "0644 new a.dat"},      {"cubebrowser", "0755 " + runs},
                             {"help.txt", "0644 new help"},    {"lib.so", "0644 new library"},
                             {"lib.so.1", "0644 old library"}, {"readonly.dat", "0444 new ro"},
                             {"themes.ini", "0600 new themes"}};
    // Whether the program file runs; it notes that it did.
    const auto runsNow = [](const TUpgradeFolder& f) {
        for (int i = 0; i < 200 && !fs::exists(f.Dir / "started"); ++i) ::usleep(50000);
        const bool started = fs::exists(f.Dir / "started");
        fs::remove(f.Dir / "started");
        return started;
    };
    int stops = 0;
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE("the upgrade downloaded again stopped before change " + std::to_string(stop));
        TUpgradeFolder f;
        f.Put("a.dat", "old a.dat", 0644);
        f.Put("readonly.dat", "old ro", 0444);
        download(f.Dir);
        // Six modes, the journal written and renamed, five old files kept,
        // then a.dat put in place: stopped before the program's rename.
        ASSERT_TRUE(f.Upgrade(15).killed);
        ASSERT_EQ(readFile((f.Dir / "a.dat").string()), "new a.dat");
        ASSERT_EQ(readFile(f.Program), "#!/bin/sh\n# the old program\n");
        fs::remove(f.Dir / "a.dat.uOLD");
        for (const char* name : {"cubebrowser.uTMP", "readonly.dat.uTMP", "themes.ini.uTMP"}) fs::remove(f.Dir / name);
        ASSERT_EQ(cb::upgrade::FinishStoppedUpgrade(f.Program).Result, cb::upgrade::TStoppedUpgrade::suHalfDone);

        download(f.Dir);
        const TRun again = f.Upgrade(stop);
        if (again.killed) {
            ++stops;
            const cb::upgrade::TStoppedUpgradeOutcome atStart = cb::upgrade::FinishStoppedUpgrade(f.Program);
            EXPECT_NE(atStart.Result, cb::upgrade::TStoppedUpgrade::suHalfDone) << atStart.Message;
            EXPECT_NE(atStart.Result, cb::upgrade::TStoppedUpgrade::suNotFinished) << atStart.Message;
        } else {
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_TRUE(runsNow(f)) << "the upgrade program did not start the program again";
        }
        EXPECT_EQ(StateOf(f.Dir), upgraded) << Text(StateOf(f.Dir));
        EXPECT_FALSE(f.HasJournal());
        // Started as a person starts it.
        EXPECT_EQ(cbtest::runCommand("'" + f.Program + "'"), 0);
        EXPECT_TRUE(runsNow(f)) << "the program file does not run";
        if (!again.killed) break;
    }
    EXPECT_GT(stops, 5);
}

// A file reached through a link (a helper program, a private file kept
// under a versioned name) is replaced by its download, downloaded as a
// download is (0644), as a file of its own with the mode of the file the
// link names (0755, 0600); a link that names nothing gives what a new file
// gets. Also when the upgrade is stopped before any one of its changes and
// finished by the program at its start (or, stopped before its journal was
// in place, by the next upgrade). The helper then runs.
TEST(UpgradeProgram, AFileReachedThroughALinkTakesTheModeOfTheFileItNames) {
    TState upgraded;
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE("stopped before change " + std::to_string(stop));
        TUpgradeFolder f;
        f.Put("helper-1.0", "#!/bin/sh\nexit 0\n", 0755);
        fs::create_symlink("helper-1.0", f.Dir / "helper");
        f.Put("private-1.0", "old private", 0600);
        fs::create_symlink("private-1.0", f.Dir / "private");
        fs::create_symlink("nowhere", f.Dir / "dangling");
        f.Put("helper.uTMP", "#!/bin/sh\nexit 7\n", 0644);
        f.Put("private.uTMP", "new private", 0644);
        f.Put("dangling.uTMP", "new dangling", 0644);
        upgraded = f.New();
        upgraded.insert({{"helper-1.0", "0755 #!/bin/sh\nexit 0\n"},
                         {"helper", "0755 #!/bin/sh\nexit 7\n"},
                         {"private-1.0", "0600 old private"},
                         {"private", "0600 new private"},
                         {"dangling", "0644 new dangling"}});
        const TRun run = f.Upgrade(stop);
        if (run.killed) {
            cb::upgrade::FinishStoppedUpgrade(f.Program);
            // Nothing had changed yet: the downloads wait for the next upgrade.
            if (!DownloadsIn(f.Dir).empty()) EXPECT_EQ(f.Upgrade().status, 0);
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
        }
        EXPECT_EQ(StateOf(f.Dir), upgraded) << Text(StateOf(f.Dir));
        EXPECT_EQ(cbtest::runCommand("'" + (f.Dir / "helper").string() + "'"), 7);
        if (!run.killed) break;
    }
}

// A set put wholly in place whose journal was left (stopped before its
// last change, or while its kept files went), then a file changed, removed
// or restored to its old content by the user: the journal ends, naming the
// file, which stays as the user left it (going back would undo it, and
// nothing is left to put in place); the kept files go, the program starts,
// and later upgrades go on.
TEST(UpgradeProgram, ASetChangedAfterItWasPutInPlaceIsEnded) {
    struct Case {
        const char* name;
        std::function<void(TUpgradeFolder&, TState&)> change;
        std::string said;  // after the folder's path
    };
    const Case cases[] = {
        {"a file edited",
         [](TUpgradeFolder& f, TState& expected) {
             f.Put("themes.ini", "my themes", 0600);
             expected["themes.ini"] = "0600 my themes";
         },
         "/themes.ini is neither the old nor the new file"},
        {"a file removed",
         [](TUpgradeFolder& f, TState& expected) {
             fs::remove(f.Dir / "help.txt");
             expected.erase("help.txt");
         },
         "/help.txt is gone"},
        {"a file restored from a backup",
         [](TUpgradeFolder& f, TState& expected) {
             f.Put("themes.ini", "old themes", 0600);
             expected["themes.ini"] = "0600 old themes";
         },
         "/themes.ini is the old file"},
    };
    // Stopped before the journal's removal, and with two kept files left.
    for (const int stop : {17, 15})
        for (const Case& c : cases) {
            for (const TFinishBy by : {TFinishBy::ProgramStart, TFinishBy::NextUpgrade}) {
                SCOPED_TRACE(std::string(c.name) +
                             (by == TFinishBy::ProgramStart ? ", the program at its start" : ", the next upgrade") +
                             ", stopped before change " + std::to_string(stop));
                TUpgradeFolder f;
                ASSERT_TRUE(f.Upgrade(stop).killed);
                ASSERT_TRUE(f.HasJournal());
                TState expected = f.New();
                c.change(f, expected);
                std::string message;
                if (by == TFinishBy::ProgramStart) {
                    const cb::upgrade::TStoppedUpgradeOutcome outcome = cb::upgrade::FinishStoppedUpgrade(f.Program);
                    EXPECT_EQ(outcome.Result, cb::upgrade::TStoppedUpgrade::suFinished);
                    message = outcome.Message;
                } else {
                    const TRun r = f.Upgrade();
                    EXPECT_EQ(r.status, 0) << r.err;
                    message = r.err;
                }
                EXPECT_NE(message.find("was ended with its files as they stand"), std::string::npos) << message;
                EXPECT_NE(message.find(f.Dir.string() + c.said + "; every file was left as it is"), std::string::npos)
                    << message;
                EXPECT_EQ(StateOf(f.Dir), expected) << Text(StateOf(f.Dir));
                EXPECT_FALSE(f.HasJournal());
                // The next upgrade goes on.
                f.Put("help.txt.uTMP", "newer help", 0644);
                expected["help.txt"] = "0644 newer help";
                const TRun next = f.Upgrade();
                EXPECT_EQ(next.status, 0) << next.err;
                EXPECT_EQ(StateOf(f.Dir), expected) << Text(StateOf(f.Dir));
            }
        }
}

// A rename that fails on a full disk, where the journal cannot be marked
// for going back either, leaves the set part new: the message says what
// the next run does (it puts the new files in place, as the journal still
// says), and the program at its start finishes the set, or, while the
// disk is still full, learns that its files are half new and does not run.
TEST(UpgradeProgram, AFullDiskLeavesASetTheNextRunFinishes) {
    using cb::upgrade::TStoppedUpgrade;
    TUpgradeFolder full;
    ::setenv("CB_UPGRADER_FULL_AT_STEP", "12", 1);  // the third rename; help.txt and the program are in place
    const TRun failed = RunUpgrader({full.Program, "+ 0"});
    ::unsetenv("CB_UPGRADER_FULL_AT_STEP");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("No space left on device (the next run puts the new files in place)"), std::string::npos)
        << failed.err;
    EXPECT_EQ(failed.err.find("takes the rest back"), std::string::npos) << failed.err;
    const TState halfNew = StateOf(full.Dir);
    EXPECT_EQ(halfNew.at("cubebrowser"), "0755 #!/bin/sh\n# the new program\n");
    EXPECT_EQ(halfNew.at("themes.ini"), "0600 old themes");
    ASSERT_TRUE(full.HasJournal());

    // The disk still full: the program does not run on the half new set.
    ::setenv("CB_UPGRADER_FULL_AT_STEP", "1", 1);
    const cb::upgrade::TStoppedUpgradeOutcome stillFull = cb::upgrade::FinishStoppedUpgrade(full.Program);
    ::unsetenv("CB_UPGRADER_FULL_AT_STEP");
    EXPECT_EQ(stillFull.Result, TStoppedUpgrade::suHalfDone) << stillFull.Message;
    EXPECT_NE(stillFull.Message.find("(the next run puts the new files in place)"), std::string::npos)
        << stillFull.Message;
    EXPECT_EQ(StateOf(full.Dir), halfNew);

    // Room again: the set is finished as said.
    const cb::upgrade::TStoppedUpgradeOutcome finished = cb::upgrade::FinishStoppedUpgrade(full.Program);
    EXPECT_EQ(finished.Result, TStoppedUpgrade::suFinished) << finished.Message;
    EXPECT_EQ(StateOf(full.Dir), full.New()) << Text(StateOf(full.Dir));
}

// Two runs on one folder at once (the program started twice while a set
// was stopped, each finishing it at its start) take turns: while one holds
// the folder, the other waits and changes nothing, then finds the set
// finished. The test holds the folder as a first run does.
TEST(UpgradeProgram, TwoRunsOnOneFolderTakeTurns) {
#ifndef CB_UPGRADER
    FAIL() << "cubebrowser-upgrader is built with the tools";
#else
    TUpgradeFolder f;
    ASSERT_TRUE(f.Upgrade(12).killed);  // half way through the renames
    const TState stopped = StateOf(f.Dir);
    const int held = ::open(f.Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execl(CB_UPGRADER, CB_UPGRADER, "--finish", f.Program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the kernel lists it among those waiting for a lock, or it ends.
    const std::string waiter = "-> FLOCK  ADVISORY  WRITE " + std::to_string(pid) + " ";
    bool waiting = false, ended = false;
    int status = 0;
    for (int i = 0; i < 6000 && !waiting && !ended; ++i) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        waiting = readFile("/proc/locks").find(waiter) != std::string::npos;
        if (!waiting && !ended) ::usleep(10000);
    }
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(ended) << "it finished the set while another run held the folder";
    EXPECT_EQ(StateOf(f.Dir), stopped) << Text(StateOf(f.Dir));
    ::close(held);
    if (!ended) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(StateOf(f.Dir), f.New()) << Text(StateOf(f.Dir));
#endif
}

// A command line the upgrade program does not take (the wrong number of
// arguments, a PROGRAM that is no absolute path, a second argument that is
// not "+", the restart parameters and the method 0 or 1, a setup that is
// not named by its download beside PROGRAM) says how it is used, exits 2,
// and leaves the folder as it was.
TEST(UpgradeProgram, ACommandLineItDoesNotTakeChangesNothing) {
    TUpgradeFolder f;
    const TState before = StateOf(f.Dir);
    const std::vector<std::vector<std::string>> lines = {
        {},
        {f.Program, "+/afterupgrade0", "more"},
        {"cubebrowser", "+/afterupgrade0"},
        {"--finish", ""},
        {f.Program, "+"},
        {f.Program, "/afterupgrade0"},
        {f.Program, "+/afterupgrade2"},
        {f.Program, "+/afterupgrade1"},
        {f.Program, "+/afterupgrade1", "a.dat"},
        {f.Program, "+/afterupgrade1", "../a.dat.uTMP"},
        {f.Program, "+/afterupgrade1", ".uTMP"},
        {f.Program, "+/afterupgrade0", "a.dat.uTMP", "../b.dat.uTMP"},
        {"--finish", f.Program, "a.dat.uTMP"},
        // A setup's digest: after its setup only, 64 lower-case hex digits.
        {f.Program, "+/afterupgrade1", "--sha256=" + std::string(64, 'a')},
        {f.Program, "+/afterupgrade1", "a.dat.uTMP", "--sha256=" + std::string(63, 'a')},
        {f.Program, "+/afterupgrade1", "a.dat.uTMP", "--sha256=" + std::string(64, 'A')},
        {f.Program, "+/afterupgrade0", "a.dat.uTMP", "--sha256=" + std::string(64, 'a')},
    };
    for (const std::vector<std::string>& line : lines) {
        std::string shown;
        for (const std::string& a : line) shown += " [" + a + "]";
        SCOPED_TRACE(shown);
        const TRun r = RunUpgrader(line);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: cubebrowser-upgrader PROGRAM +PARAMSn"), std::string::npos) << r.err;
        EXPECT_EQ(StateOf(f.Dir), before);
    }
}

// The tests' own step numbers (CB_UPGRADER_FULL_AT_STEP here) are whole
// numbers from 1 up; anything else is no step at all, and the upgrade runs
// as it does without one.
TEST(UpgradeProgram, StepNumbersOutsideTheirRangeAreNone) {
    for (const char* value : {"-1", "99999999999999999999", "3abc"}) {
        SCOPED_TRACE(value);
        TUpgradeFolder f;
        ::setenv("CB_UPGRADER_FULL_AT_STEP", value, 1);
        const TRun r = f.Upgrade();
        ::unsetenv("CB_UPGRADER_FULL_AT_STEP");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(StateOf(f.Dir), f.New()) << Text(StateOf(f.Dir));
    }
}

// The digest the upgrade program knows files by is SHA-256 as Qt computes
// it, for every length around the block size and for pieces of any size.
TEST(UpgradeProgram, ItsDigestIsSha256) {
    std::string data;
    for (int i = 0; i < 3000; ++i) data += char(i * 7 + i / 13);
    for (size_t length = 0; length <= data.size(); length += length < 200 ? 1 : 397) {
        cb::upgrader::Sha256 whole, pieces;
        whole.Add(data.data(), length);
        for (size_t at = 0, piece = 1; at < length; at += piece, piece = piece * 3 % 101 + 1)
            pieces.Add(data.data() + at, std::min(piece, length - at));
        const std::string expected =
            QCryptographicHash::hash(QByteArray(data.data(), qsizetype(length)), QCryptographicHash::Sha256)
                .toHex()
                .toStdString();
        EXPECT_EQ(whole.HexDigest(), expected) << length;
        EXPECT_EQ(pieces.HexDigest(), expected) << length;
    }
}
