// The upgrade program (cubebrowser-upgrader) on folders made here: all or
// none when it is stopped (SIGKILL, through its test hook) before any one of
// its changes, or when any one of them fails, and then again stopped while
// it takes the set back; finished by its next run or by the program at its
// start; symbolic links kept as links; downloads that are no plain files
// refused with nothing outside the folder touched.
#include "tests/common/TestSupport.h"
#include "upgrade/StoppedUpgrade.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using cbtest::readFile;
using cbtest::writeFile;

namespace {

const std::string kJournal = cb::upgrade::kUpgradeJournalName;

struct TRun {
    bool killed = false;
    int status = -1;
    std::string err;
};

// Runs the upgrade program; the hook stops it before its stopAt-th change
// and fails its failAt-th (0: neither).
TRun RunUpgrader(const std::vector<std::string>& args, int stopAt = 0, int failAt = 0) {
#ifndef CB_UPGRADER
    ADD_FAILURE() << "cubebrowser-upgrader is built with the tools";
    return {};
#else
    int out[2];
    if (::pipe(out) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("CB_UPGRADER_STOP_AT_STEP", std::to_string(stopAt).c_str(), 1);
        ::setenv("CB_UPGRADER_FAIL_AT_STEP", std::to_string(failAt).c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(CB_UPGRADER)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(CB_UPGRADER, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    TRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
#endif
}

// Each name of the folder and what stands there: a file's mode and text, a
// link's target. A download's mode is left out (the upgrade sets it first).
using TState = std::map<std::string, std::string>;

TState StateOf(const fs::path& dir) {
    TState state;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == "cubebrowser-upgrader") continue;  // the program at its start runs this one
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        if (S_ISLNK(st.st_mode)) {
            state[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (S_ISREG(st.st_mode)) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o ", unsigned(st.st_mode & 07777));
            state[name] =
                (name.size() > 5 && name.substr(name.size() - 5) == ".uTMP" ? "" : mode) + readFile(e.path().string());
        } else {
            state[name] = "something else";
        }
    }
    return state;
}

std::string Text(const TState& state) {
    std::string s;
    for (const auto& [name, what] : state) s += "  " + name + ": " + what + "\n";
    return s;
}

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
    std::string message;
    cb::upgrade::FinishStoppedUpgrade(f.Program, message);
    return message;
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
    for (const Case c : {Case{10, true}, Case{11, false}}) {
        TUpgradeFolder f;
        ASSERT_TRUE(f.Upgrade(c.stopAt).killed);
        std::string message;
        EXPECT_EQ(cb::upgrade::FinishStoppedUpgrade(f.Program, message), c.changed) << c.stopAt;
        EXPECT_EQ(message, "");
        EXPECT_EQ(StateOf(f.Dir), f.New());
    }
    TUpgradeFolder none;
    std::string message;
    EXPECT_FALSE(cb::upgrade::FinishStoppedUpgrade(none.Program, message));  // no journal: nothing runs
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
         "/zz.uTMP is not a regular file; nothing was changed"},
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
             f.Put(kJournal, "cubebrowser-upgrade-journal 1\nback\nfile 1 1 ..%2Foutside\nend\n", 0644);
         },
         "/" + kJournal +
             " of an upgrade that was stopped cannot be read (a file name that is no plain name in "
             "the folder"},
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
