// A set the first release's upgrade program (the one that wrote version 1
// journals) left stopped before each of its 25 changes, going forward, or
// taking the set back after its last rename failed, is finished by this one:
// in the folder it ran in, in a copy (cp -a) and moved to another file
// system (mv), by the program at its start and by the next upgrade, also
// when finishing is stopped in turn before each of its own changes; a set
// left whole whose files were then changed by hand is ended naming them.
// The folders are rebuilt from what that program left
// (tests/data/upgrade/first_release_stops.txt, recorded from the program
// itself by record_first_release.py).
#include "tests/common/TestSupport.h"
#include "tests/upgrade/StoppedFolder.h"
#include "tools/upgrader/UpgradeFiles.h"
#include "upgrade/StoppedUpgrade.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace upgradetest;
using cb::upgrade::TStoppedUpgrade;

namespace {

// Both file systems are there (mounting takes root, which the tests have).
void ExpectFileSystems() {
    std::string error;
    ASSERT_TRUE(FileSystemsMounted(&error)) << error;
}

// How a stopped set is finished: by the program at its start, or by the
// upgrade program's next run.
enum class TFinishBy {
    ProgramStart,
    NextUpgrade
};

}  // namespace

// Each stop in each place is finished whole: the way its journal went (new
// files going forward, old ones with the downloads kept going back), old
// when the journal was not yet in place; the next upgrade then installs
// the downloads. Only a set taken back says so; the program at its start
// learns whether its own file changed.
TEST(FirstReleaseStops, EveryStopEndsWhole) {
    const std::vector<TRecordedState> states = RecordedStates();
    ASSERT_EQ(states.size(), 41u);  // the start; 25 stops going forward and the end; 13 going back and the end
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const TState old = Expected(Recorded(states, "start")), upgraded = Expected(Recorded(states, "forward end"));
    for (const TRecordedState& s : states) {
        if (s.Way == "start" || s.Stop == "end") continue;
        for (const TPlace place : kPlaces) {
            // The next upgrade finishes as the program at its start does,
            // then installs the downloads: tried in the folder itself.
            for (const TFinishBy by : {TFinishBy::ProgramStart, TFinishBy::NextUpgrade}) {
                if (by == TFinishBy::NextUpgrade && place != TPlace::InPlace) continue;
                SCOPED_TRACE("stopped " + s.Label() + ", " + PlaceName(place) + ", finished by " +
                             (by == TFinishBy::ProgramStart ? "the program at its start" : "the next upgrade"));
                const TStoppedFolder f(s, place);
                const std::string before = cbtest::readFile(f.Program());
                const std::string direction = s.Direction();
                std::string said;
                if (by == TFinishBy::ProgramStart) {
                    const bool stopped = f.HasJournal() || fs::exists(f.Dir() / (kJournal + ".new"));
                    const cb::upgrade::TStoppedUpgradeOutcome outcome = cb::upgrade::FinishStoppedUpgrade(f.Program());
                    said = outcome.Message;
                    const bool changed = cbtest::readFile(f.Program()) != before;
                    EXPECT_EQ(outcome.Result, !stopped  ? TStoppedUpgrade::suNone
                                              : changed ? TStoppedUpgrade::suProgramChanged
                                                        : TStoppedUpgrade::suFinished)
                        << said;
                } else {
                    const TRun r = RunUpgrader({f.Program(), "+ 0"});
                    EXPECT_EQ(r.status, 0) << r.err;
                    said = r.err;
                }
                const TState state = StateOf(f.Dir());
                EXPECT_EQ(state, by == TFinishBy::NextUpgrade || direction == "forward" ? upgraded : old)
                    << Text(state) << said;
                EXPECT_FALSE(f.HasJournal());
                if (direction == "back")
                    EXPECT_NE(said.find("An upgrade that was stopped half way was taken back"), std::string::npos)
                        << said;
                else
                    EXPECT_EQ(said, "");
            }
        }
    }
}

// Finishing each stop, stopped in turn before each of its own changes,
// then finished again: the set ends the way its journal went, whole, in the
// folder and in a copy. Here the stop is a throw from the upgrade program's
// step hook, which no code of it catches, so nothing more changes, as when
// the process is killed there (the copied folders cost a fork each already).
TEST(FirstReleaseStops, FinishingEachStopCanBeStoppedToo) {
    struct TStopped {};
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const std::vector<TRecordedState> states = RecordedStates();
    const TState old = Expected(Recorded(states, "start")), upgraded = Expected(Recorded(states, "forward end"));
    int runs = 0;
    for (const TRecordedState& s : states) {
        const std::string direction = s.Direction();
        if (direction.empty()) continue;
        for (const TPlace place : {TPlace::InPlace, TPlace::Copied}) {
            for (int again = 1;; ++again) {
                SCOPED_TRACE("stopped " + s.Label() + ", " + PlaceName(place) + ", finishing stopped before change " +
                             std::to_string(again));
                const TStoppedFolder f(s, place);
                bool stopped = false;
                cb::upgrader::SetStepHook([again, step = 0](const std::string&) mutable {
                    if (++step == again) throw TStopped{};
                    return 0;
                });
                try {
                    cb::upgrader::FinishInterrupted(f.Dir().string(), "cubebrowser");
                } catch (const TStopped&) {
                    stopped = true;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
                cb::upgrader::SetStepHook({});
                ++runs;
                if (stopped) {
                    try {
                        cb::upgrader::FinishInterrupted(f.Dir().string(), "cubebrowser");
                    } catch (const std::exception& e) {
                        ADD_FAILURE() << e.what();
                    }
                }
                const TState state = StateOf(f.Dir());
                EXPECT_EQ(state, direction == "forward" ? upgraded : old) << Text(state);
                EXPECT_FALSE(f.HasJournal());
                if (!stopped) break;
            }
        }
    }
    EXPECT_GT(runs, 400);
}

// Put wholly in place, its journal left (stopped before its last change, or
// while its kept files went), then a file changed by hand: edited in place,
// replaced, or removed. Nothing of the set is left to move that would not
// undo what the user did: the journal ends naming the file, which stays as
// it was left, the kept files go, and the next upgrade goes on.
TEST(FirstReleaseStops, ASetChangedAfterItWasWholeIsEndedNamingTheFile) {
    const std::vector<TRecordedState> states = RecordedStates();
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const TState upgraded = Expected(Recorded(states, "forward end"));
    struct Change {
        const char* name;
        std::function<void(const fs::path&, TState&)> make;
        std::string named;  // after the folder
    };
    const Change changes[] = {
        {"a.dat edited in place",
         [](const fs::path& dir, TState& expected) {
             std::FILE* f = std::fopen((dir / "a.dat").c_str(), "a");
             std::fputs("mine\n", f);
             std::fclose(f);
             expected["a.dat"] += "mine\n";
         },
         "/a.dat is neither the old nor the new file"},
        {"a.dat replaced",
         [](const fs::path& dir, TState& expected) {
             cbtest::writeFile((dir / "mine").string(), "mine\n");
             fs::rename(dir / "mine", dir / "a.dat");
             expected["a.dat"] = "0644 mine\n";
         },
         "/a.dat is neither the old nor the new file"},
        {"c.dat removed",
         [](const fs::path& dir, TState& expected) {
             fs::remove(dir / "c.dat");
             expected.erase("c.dat");
         },
         "/c.dat is gone"},
        {"b.dat made a folder",
         [](const fs::path& dir, TState& expected) {
             fs::remove(dir / "b.dat");
             fs::create_directory(dir / "b.dat");
             expected["b.dat"] = "something else";
         },
         "/b.dat is neither the old nor the new file"},
    };
    for (const char* stop : {"forward 25", "forward 21"}) {
        const TRecordedState& s = Recorded(states, stop);
        for (const TPlace place : kPlaces) {
            for (const Change& c : changes) {
                SCOPED_TRACE(std::string("stopped ") + stop + ", " + PlaceName(place) + ", " + c.name);
                const TStoppedFolder f(s, place);
                TState expected = upgraded;
                c.make(f.Dir(), expected);
                const TRun r = RunUpgrader({"--finish", f.Program()});
                EXPECT_EQ(StateOf(f.Dir()), expected) << Text(StateOf(f.Dir()));
                const std::string dir = f.Dir().string();
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_NE(r.err.find("was ended with its files as they stand"), std::string::npos) << r.err;
                EXPECT_NE(r.err.find(dir + c.named + "; every file was left as it is"), std::string::npos) << r.err;
                EXPECT_FALSE(f.HasJournal());
                // The next upgrade goes on.
                const bool folder = fs::is_directory(f.Dir() / "b.dat");
                const std::string other = folder ? "c.dat" : "b.dat";
                cbtest::writeFile(dir + "/" + other + ".uTMP", "newer " + other + "\n");
                expected[other] = (folder ? "0644 newer " : "0600 newer ") + other + "\n";
                const TRun next = RunUpgrader({f.Program(), "+ 0"});
                EXPECT_EQ(next.status, 0) << next.err;
                EXPECT_EQ(StateOf(f.Dir()), expected) << Text(StateOf(f.Dir()));
            }
        }
    }
}

// A stopped set that lost one download, run as the user runs it: the
// program's own rename was next when its download went, so the set goes
// back, in the folder and in a copy, saying which file is gone.
TEST(FirstReleaseStops, ASetThatLostADownloadIsTakenBack) {
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const std::vector<TRecordedState> prog = RecordedStates("first_release_stops_prog.txt");
    for (const TPlace place : {TPlace::InPlace, TPlace::Copied}) {
        SCOPED_TRACE("prog.uTMP gone before prog's rename, " + PlaceName(place));
        const TStoppedFolder f([&](const fs::path& dir) { Rebuild(Recorded(prog, "forward 13"), dir); }, place,
                               TCopyBy::Tools, [](const fs::path& dir) { fs::remove(dir / "prog.uTMP"); });
        const TRun r = RunUpgrader({"--finish", f.Program("prog")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("was taken back (" + f.Dir().string() + "/prog.uTMP is gone)"), std::string::npos)
            << r.err;
        TState old = Expected(Recorded(prog, "start"));
        old.erase("prog.uTMP");
        EXPECT_EQ(StateOf(f.Dir()), old) << Text(StateOf(f.Dir()));
        EXPECT_FALSE(f.HasJournal());
    }
}

// A file whose download and kept copy are both gone, the rest of the set as
// the first release left it: the next file to be renamed (still old), or the
// last one renamed (already new). In a copy (cp -a) or moved to another
// file system (mv) nothing tells the two apart: what the file holds is
// neither name's any more, and the points of that program's run that would
// have it renamed or not differ only in which names a person lost. So the
// file is not guessed (the guess that loses fewer names left the next file
// old among new ones): the run stops naming it and what was gone, every
// file stays as it is, and the program at its start says so. In the folder
// the set ran in, the inodes tell, and the set ends whole.
TEST(FirstReleaseStops, AFileWhoseDownloadAndKeptCopyAreGoneIsNotGuessed) {
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const std::vector<TRecordedState> states = RecordedStates();
    const TState old = Expected(Recorded(states, "start")), upgraded = Expected(Recorded(states, "forward end"));
    struct Case {
        const char* stop;
        const char* file;
        std::vector<const char*> gone;
        const char* said;  // which of its names are gone
        TPlace place;
        TFinishBy by;
    };
    const Case cases[] = {
        {"forward 15",
         "b.dat",
         {"b.dat.uTMP", "b.dat.uOLD"},
         "b.dat.uTMP and b.dat.uOLD are gone",
         TPlace::Copied,
         TFinishBy::ProgramStart},
        {"forward 15",
         "b.dat",
         {"b.dat.uTMP", "b.dat.uOLD"},
         "b.dat.uTMP and b.dat.uOLD are gone",
         TPlace::Moved,
         TFinishBy::NextUpgrade},
        {"forward 17",
         "cubebrowser",
         {"cubebrowser.uTMP", "cubebrowser.uOLD"},
         "cubebrowser.uTMP and cubebrowser.uOLD are gone",
         TPlace::Copied,
         TFinishBy::ProgramStart},
        {"forward 15",
         "a.dat",
         {"a.dat.uOLD"},
         "a.dat.uTMP and a.dat.uOLD are gone",
         TPlace::Copied,
         TFinishBy::ProgramStart},
        {"forward 18",
         "cubebrowser",
         {"cubebrowser.uOLD"},
         "cubebrowser.uTMP and cubebrowser.uOLD are gone",
         TPlace::Moved,
         TFinishBy::ProgramStart},
        {"forward 19",
         "lib.so",
         {"lib.so.uOLD"},
         "lib.so.uTMP and lib.so.uOLD are gone",
         TPlace::Copied,
         TFinishBy::NextUpgrade},
    };
    for (const Case& c : cases) {
        for (const TPlace place : {c.place, TPlace::InPlace}) {
            SCOPED_TRACE(std::string(c.stop) + ", " + c.file + "'s download and kept copy gone, " + PlaceName(place));
            const TStoppedFolder f([&](const fs::path& dir) { Rebuild(Recorded(states, c.stop), dir); }, place,
                                   TCopyBy::Tools,
                                   [&](const fs::path& dir) {
                                       for (const char* name : c.gone) fs::remove(dir / name);
                                   });
            const TState before = StateOf(f.Dir());
            std::string said;
            if (c.by == TFinishBy::ProgramStart) {
                const cb::upgrade::TStoppedUpgradeOutcome outcome = cb::upgrade::FinishStoppedUpgrade(f.Program());
                said = outcome.Message;
                // Part old and part new, maybe: the program does not run.
                if (place != TPlace::InPlace) {
                    EXPECT_EQ(outcome.Result, TStoppedUpgrade::suHalfDone) << said;
                }
            } else {
                const TRun r = RunUpgrader({f.Program(), "+ 0"});
                said = r.err;
                if (place != TPlace::InPlace) {
                    EXPECT_EQ(r.status, 1) << said;
                }
            }
            const TState state = StateOf(f.Dir());
            if (place == TPlace::InPlace) {
                // The set ends whole: new, or old with the downloads left
                // (which the next upgrade then puts in place).
                TState back = old;
                for (const char* name : c.gone) back.erase(name);
                if (c.by == TFinishBy::ProgramStart) {
                    EXPECT_TRUE(state == upgraded || state == back) << Text(state) << said;
                }
                EXPECT_EQ(said.find("cannot be told"), std::string::npos) << said;
                EXPECT_FALSE(f.HasJournal());
                continue;
            }
            const std::string named =
                "whether " + f.Dir().string() + "/" + c.file + " is the old or the new file cannot be told: " + c.said;
            EXPECT_NE(said.find(named), std::string::npos) << said;
            EXPECT_EQ(state, before) << Text(state);
            EXPECT_TRUE(f.HasJournal());
        }
    }
}

// The same stop with a.dat's download gone and its kept old file still
// there, but opened and saved by a person after the upgrade stopped, in a
// copy: the run of the upgrade program, at the program's start or as the
// next upgrade, stops saying which file cannot be told and why, naming the
// kept file as changed, not as gone, and leaves every file as it is.
TEST(FirstReleaseStops, TheUpgradeProgramSaysWhyAFileCannotBeTold) {
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const std::vector<TRecordedState> states = RecordedStates();
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{"--finish", "PROGRAM"}, std::vector<std::string>{"PROGRAM", "+ 0"}}) {
        SCOPED_TRACE(run[0] + " " + run[1]);
        const TStoppedFolder f(
            [&](const fs::path& dir) { Rebuild(Recorded(states, "forward 15"), dir); }, TPlace::Copied, TCopyBy::Tools,
            [](const fs::path& dir) {
                ASSERT_TRUE(fs::exists(dir / "a.dat.uOLD"));
                ASSERT_FALSE(fs::exists(dir / "a.dat.uTMP"));
                const timespec later[2] = {{std::time(nullptr) + 60, 0}, {std::time(nullptr) + 60, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "a.dat.uOLD").c_str(), later, 0), 0);
            });
        const TState before = StateOf(f.Dir());
        std::vector<std::string> args = run;
        for (std::string& a : args)
            if (a == "PROGRAM") a = f.Program();
        const TRun r = RunUpgrader(args);
        // The program at its start is told not to run on the files; the
        // next upgrade (which brings only what is left) installs nothing.
        EXPECT_EQ(r.status, run[0] == "--finish" ? 4 : 1) << r.err;
        EXPECT_NE(r.err.find("whether " + f.Dir().string() +
                             "/a.dat is the old or the new file cannot be told: a.dat.uTMP is gone, and a.dat.uOLD "
                             "was changed after the upgrade stopped"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("a.dat.uOLD are gone"), std::string::npos) << r.err;
        EXPECT_EQ(StateOf(f.Dir()), before) << Text(StateOf(f.Dir()));
        EXPECT_TRUE(f.HasJournal());
    }
}

namespace {

// Every file of the recorded set, downloaded again as "newer NAME", as an
// upgrade that brings the whole set leaves it beside the program.
const char* const kSetFiles[] = {"a.dat", "b.dat", "c.dat", "cubebrowser", "lib.so", "new.txt"};

void DownloadWholeSetAgain(const fs::path& dir) {
    for (const char* name : kSetFiles)
        cbtest::writeFile((dir / (std::string(name) + ".uTMP")).string(), "newer " + std::string(name) + "\n");
}

// The upgrade that brings every file of the set ran over it: each file is
// the newer one with the mode of the file it replaced (a link's file, and
// a file new to the folder, 0644), and nothing of the stopped set is left
// beside them.
void ExpectWholeSetNewer(const fs::path& dir, const std::string& said) {
    const TState state = StateOf(dir);
    const std::map<std::string, std::string> modes = {{"a.dat", "0644"},       {"b.dat", "0600"},  {"c.dat", "0644"},
                                                      {"cubebrowser", "0755"}, {"lib.so", "0644"}, {"new.txt", "0644"}};
    for (const char* name : kSetFiles) {
        ASSERT_TRUE(state.count(name)) << Text(state) << said;
        EXPECT_EQ(state.at(name), modes.at(name) + " newer " + std::string(name) + "\n") << Text(state) << said;
        EXPECT_FALSE(state.count(std::string(name) + ".uTMP")) << Text(state) << said;
        EXPECT_FALSE(state.count(std::string(name) + ".uOLD")) << Text(state) << said;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / kJournal))) << said;
}

}  // namespace

// Copied (cp -a) or moved (mv) while the first release renamed its files,
// the last file renamed then lost its kept copy: it holds the new file, but
// only the inodes of the folder it ran in said so, and a copy has none.
// Nothing is guessed: the program at its start is told the files are part
// old and part new (it does not run on them), and what to do; the upgrade
// that brings every file of the set again installs over it and ends it.
TEST(FirstReleaseStops, ASetThatCannotBeToldIsRefusedAndTheWholeSetInstallsOverIt) {
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const std::vector<TRecordedState> states = RecordedStates();
    const struct {
        const char* stop;
        const char* lastRenamed;
    } cases[] = {{"forward 15", "a.dat"},
                 {"forward 16", "b.dat"},
                 {"forward 17", "c.dat"},
                 {"forward 18", "cubebrowser"},
                 {"forward 19", "lib.so"}};
    for (const auto& c : cases) {
        for (const TPlace place : {TPlace::Copied, TPlace::Moved}) {
            SCOPED_TRACE(std::string(c.stop) + ", " + c.lastRenamed + ".uOLD gone, " + PlaceName(place));
            const std::string kept = std::string(c.lastRenamed) + ".uOLD";
            const TStoppedFolder f([&](const fs::path& dir) { Rebuild(Recorded(states, c.stop), dir); }, place,
                                   TCopyBy::Tools, [&](const fs::path& dir) { fs::remove(dir / kept); });
            const TState before = StateOf(f.Dir());
            const cb::upgrade::TStoppedUpgradeOutcome outcome = cb::upgrade::FinishStoppedUpgrade(f.Program());
            EXPECT_EQ(outcome.Result, TStoppedUpgrade::suHalfDone) << outcome.Message;
            EXPECT_NE(outcome.Message.find("whether " + f.Dir().string() + "/" + c.lastRenamed +
                                           " is the old or the new file cannot be told"),
                      std::string::npos)
                << outcome.Message;
            EXPECT_NE(outcome.Message.find(
                          "install it again (an upgrade that brings every file of the set installs over them)"),
                      std::string::npos)
                << outcome.Message;
            EXPECT_EQ(StateOf(f.Dir()), before) << Text(StateOf(f.Dir()));
            EXPECT_TRUE(f.HasJournal());
            // An upgrade that brings only some files cannot end the set.
            cbtest::writeFile((f.Dir() / "new.txt.uTMP").string(), "newer new.txt\n");
            const TRun some = RunUpgrader({f.Program(), "+ 0", "new.txt.uTMP"});
            EXPECT_EQ(some.status, 1) << some.err;
            EXPECT_TRUE(f.HasJournal());
            // One that brings every file installs over it.
            DownloadWholeSetAgain(f.Dir());
            const TRun whole = RunUpgrader({f.Program(), "+ 0"});
            EXPECT_EQ(whole.status, 0) << whole.err;
            ExpectWholeSetNewer(f.Dir(), whole.err);
            EXPECT_EQ(cb::upgrade::FinishStoppedUpgrade(f.Program()).Result, TStoppedUpgrade::suNone);
        }
    }
}

// Copied (cp -a) or moved (mv) once the first release had renamed its last
// file (the program itself: prog, the last of its set), then a kept copy
// lost: every file holds its new content, and no download is left. The
// program's own name lost both its download and its kept copy, but at the
// point where it is not yet renamed its download would stand there too:
// the set is wholly new and ends new (its other kept copies only served a
// taking back), at the program's start and under the next upgrade alike.
TEST(FirstReleaseStops, ACopyOfASetWhoseEveryFileIsNewEndsNew) {
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const std::vector<TRecordedState> states = RecordedStates("first_release_stops_prog.txt");
    const TState upgraded = Expected(Recorded(states, "forward end"));
    for (const char* kept : {"prog.uOLD", "a.dat.uOLD", "lib.so.uOLD"}) {
        for (const TPlace place : {TPlace::Copied, TPlace::Moved}) {
            for (const TFinishBy by : {TFinishBy::ProgramStart, TFinishBy::NextUpgrade}) {
                SCOPED_TRACE(std::string("forward 14, ") + kept + " gone, " + PlaceName(place) + ", finished by " +
                             (by == TFinishBy::ProgramStart ? "the program at its start" : "the next upgrade"));
                const TStoppedFolder f([&](const fs::path& dir) { Rebuild(Recorded(states, "forward 14"), dir); },
                                       place, TCopyBy::Tools, [&](const fs::path& dir) { fs::remove(dir / kept); });
                std::string said;
                if (by == TFinishBy::ProgramStart) {
                    const cb::upgrade::TStoppedUpgradeOutcome outcome =
                        cb::upgrade::FinishStoppedUpgrade(f.Program("prog"));
                    said = outcome.Message;
                    EXPECT_EQ(outcome.Result, TStoppedUpgrade::suFinished) << said;
                } else {
                    const TRun r = RunUpgrader({f.Program("prog"), "+ 0"});
                    EXPECT_EQ(r.status, 0) << r.err;
                    said = r.err;
                }
                EXPECT_EQ(StateOf(f.Dir()), upgraded) << Text(StateOf(f.Dir())) << said;
                EXPECT_FALSE(f.HasJournal()) << said;
            }
        }
    }
}

// Whole (every file renamed, the kept copies going), then a file put back
// by hand from a backup: with cp -a (its old content, mode and time, written
// over the file itself, keeping its inode) or as rsync restores (the same
// written to a new file renamed over it: a new inode); for lib.so the old
// link. Where the folder shows it (a link stands where a downloaded file was
// put, the file holds what its kept copy holds, or, in the folder that
// release ran in, the file is not the inode its journal put there), the set
// never ends part old and part new with nothing said: it is taken back whole
// when every old file is still there, else refused naming the file, the
// program at its start told not to run, and the next whole upgrade installs
// over it. No message names a file nobody touched. Where nothing shows it
// (the file's kept copy already gone, and cp -a keeping its inode or a
// copy of the folder having new inodes for all) the folder reads as the
// recorded stop itself, which ends new (EveryStopEndsWhole).
TEST(FirstReleaseStops, AFilePutBackFromABackupIsNeverLeftAmongNewOnesUnsaid) {
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const std::vector<TRecordedState> states = RecordedStates();
    const TState old = Expected(Recorded(states, "start"));
    int refused = 0, takenBack = 0, byInode = 0;
    for (const char* stop : {"forward 20", "forward 21", "forward 22", "forward 23", "forward 24", "forward 25"}) {
        const TRecordedState& s = Recorded(states, stop);
        const TState stopped = Expected(s);
        for (const char* file : {"a.dat", "b.dat", "c.dat", "cubebrowser", "lib.so"}) {
            const bool keptThere = stopped.count(std::string(file) + ".uOLD") > 0;
            const bool link = std::string(file) == "lib.so";
            for (const bool renamedOver : {false, true}) {
                if (link && renamedOver) continue;  // a link is put back as a link either way
                for (const TPlace place : kPlaces) {
                    // The inode tells only in the folder the set ran in.
                    const bool inodeShows = renamedOver && place == TPlace::InPlace;
                    if (!keptThere && !link && !inodeShows) continue;  // nothing shows it
                    SCOPED_TRACE(std::string(stop) + ", " + file + " put back from a backup" +
                                 (renamedOver ? " as rsync does" : " with cp -a") + ", " + PlaceName(place));
                    const TStoppedFolder f(
                        [&](const fs::path& dir) { Rebuild(s, dir); }, place, TCopyBy::Tools,
                        [&](const fs::path& dir) {
                            const fs::path backup = dir.parent_path() / "backup";
                            fs::create_directories(backup);
                            const fs::path saved = backup / file;
                            if (link) {
                                fs::create_symlink("lib.so.1", saved);
                            } else {
                                cbtest::writeFile(saved.string(), "old " + std::string(file) + "\n");
                                fs::permissions(saved, fs::perms(std::stoi(old.at(file).substr(0, 4), nullptr, 8)));
                            }
                            const std::time_t then = std::time(nullptr) - 3 * 86400;
                            const timespec times[2] = {{then, 0}, {then, 0}};
                            ::utimensat(AT_FDCWD, saved.c_str(), times, AT_SYMLINK_NOFOLLOW);
                            // rsync: a new file beside the one it restores, renamed over it.
                            const fs::path at =
                                renamedOver ? dir / ("." + std::string(file) + ".restored") : dir / file;
                            const std::string command = "cp -a '" + saved.string() + "' '" + at.string() + "'";
                            EXPECT_EQ(cbtest::runCommand(command), 0) << command;
                            if (renamedOver) fs::rename(at, dir / file);
                            fs::remove_all(backup);
                        });
                    const TState before = StateOf(f.Dir());
                    const TRun finish = RunUpgrader({"--finish", f.Program()});
                    const TState state = StateOf(f.Dir());
                    // Only the file put back is named.
                    for (const char* other : kSetFiles) {
                        if (std::string(other) == file) continue;
                        for (const char* after : {" ", ".", ",", ")", ";"}) {
                            EXPECT_EQ(finish.err.find("/" + std::string(other) + after), std::string::npos)
                                << finish.err;
                        }
                    }
                    byInode += inodeShows && !keptThere;
                    if (finish.status == 4) {
                        ++refused;
                        EXPECT_NE(finish.err.find(f.Dir().string() + "/" + file + " "), std::string::npos)
                            << finish.err;
                        EXPECT_NE(finish.err.find("put back by hand"), std::string::npos) << finish.err;
                        EXPECT_EQ(state, before) << Text(state);
                        DownloadWholeSetAgain(f.Dir());
                        const TRun whole = RunUpgrader({f.Program(), "+ 0"});
                        EXPECT_EQ(whole.status, 0) << whole.err;
                        ExpectWholeSetNewer(f.Dir(), whole.err);
                        continue;
                    }
                    // Taken back whole: every old file in its place, the
                    // program's own too (it starts again when that changed).
                    ++takenBack;
                    EXPECT_EQ(finish.status, std::string(file) == "cubebrowser" ? 0 : 3) << finish.err;
                    EXPECT_NE(finish.err.find("was taken back (" + f.Dir().string() + "/" + file +
                                              " is not the file the upgrade put in its place: it was put back by "
                                              "hand)"),
                              std::string::npos)
                        << finish.err;
                    for (const auto& [name, what] : old) {
                        if (name.find(".uTMP") != std::string::npos) continue;
                        EXPECT_EQ(state.count(name) ? state.at(name) : "", what) << name << "\n" << Text(state);
                    }
                    EXPECT_FALSE(f.HasJournal());
                }
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(takenBack, 0);
    EXPECT_GT(byInode, 0);
}

// The upgrade that installs over a set that cannot be told, stopped before
// each of its changes: the program at its start then either is still told
// not to run (and the same upgrade run again installs), or finishes the new
// set whole; it never runs on files part old and part new.
TEST(FirstReleaseStops, InstallingOverASetThatCannotBeToldCanBeStoppedAtEveryChange) {
    ExpectFileSystems();
    if (HasFatalFailure()) return;
    const std::vector<TRecordedState> states = RecordedStates();
    int stops = 0;
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE("stopped before change " + std::to_string(stop));
        const TStoppedFolder f([&](const fs::path& dir) { Rebuild(Recorded(states, "forward 17"), dir); },
                               TPlace::Copied, TCopyBy::Tools,
                               [](const fs::path& dir) {
                                   fs::remove(dir / "c.dat.uOLD");
                                   DownloadWholeSetAgain(dir);
                               });
        if (!RunUpgrader({f.Program(), "+ 0"}, stop).killed) break;
        ++stops;
        const TRun finish = RunUpgrader({"--finish", f.Program()});
        if (finish.status == 4) {
            EXPECT_TRUE(f.HasJournal());
            const TRun again = RunUpgrader({f.Program(), "+ 0"});
            EXPECT_EQ(again.status, 0) << again.err;
        } else {
            // 3 while the program's own file was still to go in place.
            EXPECT_TRUE(finish.status == 0 || finish.status == 3) << finish.status << finish.err;
        }
        ExpectWholeSetNewer(f.Dir(), finish.err);
    }
    EXPECT_GT(stops, 6);
}
