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
#include "tests/upgrade/UpgradeProgramSupport.h"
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

// One name of a recorded folder.
struct TRecordedName {
    std::string Name;
    std::string Link;  // a symbolic link's target
    mode_t Mode = 0;
    std::string Text;                // a file's line ("old a.dat"), "journal" for a journal
    int Group = 0;                   // names of one inode share a group; 0: none
    std::vector<std::string> Lines;  // a journal's, "{new NAME}" for that file's inode
};

struct TRecordedState {
    std::string Way;   // "start", "forward" or "back"
    std::string Stop;  // the change it was stopped before, or "end"
    std::vector<TRecordedName> Names;

    std::string Label() const { return Stop.empty() ? Way : Way + " " + Stop; }
    // The journal's way ("forward", "back"), "" when none is in place.
    std::string Direction() const {
        for (const TRecordedName& n : Names)
            if (n.Name == kJournal) return n.Lines.at(1);
        return {};
    }
};

std::vector<TRecordedState> RecordedStates() {
    std::istringstream in(cbtest::readFile(CB_TEST_DATA_DIR "/upgrade/first_release_stops.txt"));
    std::vector<TRecordedState> states;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "state") {
            states.push_back({second, {}, {}});
            words >> states.back().Stop;
        } else if (first == "|") {
            states.back().Names.back().Lines.push_back(line.substr(line.find('|') + 2));
        } else if (second == "->") {
            states.back().Names.push_back({first, line.substr(line.find("-> ") + 3), 0, {}, 0, {}});
        } else {
            TRecordedName n{first, {}, mode_t(std::stoi(second, nullptr, 8)), {}, 0, {}};
            std::getline(words >> std::ws, n.Text);
            if (const auto at = n.Text.rfind(" @"); at != std::string::npos) {
                n.Group = std::stoi(n.Text.substr(at + 2));
                n.Text.erase(at);
            }
            states.back().Names.push_back(n);
        }
    }
    return states;
}

const TRecordedState& Recorded(const std::vector<TRecordedState>& states, const std::string& label) {
    for (const TRecordedState& s : states)
        if (s.Label() == label) return s;
    throw std::runtime_error("no state " + label);
}

// What StateOf reads back of a recorded folder.
TState Expected(const TRecordedState& s) {
    TState state;
    for (const TRecordedName& n : s.Names) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o ", unsigned(n.Mode));
        const bool download = n.Name.size() > 5 && n.Name.substr(n.Name.size() - 5) == ".uTMP";
        state[n.Name] = !n.Link.empty() ? "link to " + n.Link : (download ? "" : mode) + n.Text + "\n";
    }
    return state;
}

void SetModified(const fs::path& path, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Makes the folder as that program left it: every name, the inodes shared
// as recorded, the journal naming this folder's inodes; every file older
// than the journal, as each was written before it.
void Rebuild(const TRecordedState& s, const fs::path& dir) {
    fs::create_directories(dir);
    std::map<int, fs::path> groups;
    std::map<std::string, fs::path> holding;  // a file's text: the name that holds it
    for (const TRecordedName& n : s.Names) {
        const fs::path path = dir / n.Name;
        if (!n.Link.empty()) {
            fs::create_symlink(n.Link, path);
        } else if (n.Group && groups.count(n.Group)) {
            fs::create_hard_link(groups[n.Group], path);
        } else if (n.Lines.empty()) {
            cbtest::writeFile(path.string(), n.Text + "\n");
            ::chmod(path.c_str(), n.Mode);
            if (n.Group) groups[n.Group] = path;
            holding[n.Text] = path;
        }
    }
    const std::time_t now = std::time(nullptr);
    for (const TRecordedName& n : s.Names) {
        if (n.Lines.empty()) {
            SetModified(dir / n.Name, now - 2 * 86400);
            continue;
        }
        std::string text;
        for (std::string line : n.Lines) {
            if (const auto open = line.find('{'); open != std::string::npos) {
                const auto close = line.find('}', open);
                struct stat st {};
                EXPECT_EQ(::lstat(holding.at(line.substr(open + 1, close - open - 1)).c_str(), &st), 0);
                line.replace(open, close - open + 1, std::to_string(st.st_ino));
            }
            text += line + "\n";
        }
        cbtest::writeFile((dir / n.Name).string(), text);
        ::chmod((dir / n.Name).c_str(), n.Mode);
        SetModified(dir / n.Name, now - 86400);
    }
#ifdef CB_UPGRADER
    fs::create_symlink(CB_UPGRADER, dir / cb::os::kUpgraderName);
#endif
}

// Where the stopped set is finished: the folder it ran in, a copy of it, or
// the folder moved to another file system.
enum class TPlace {
    InPlace,
    Copied,
    Moved
};
constexpr TPlace kPlaces[] = {TPlace::InPlace, TPlace::Copied, TPlace::Moved};

std::string PlaceName(TPlace place) {
    return place == TPlace::InPlace ? "in place" : place == TPlace::Copied ? "copied (cp -a)" : "moved (mv)";
}

// Two file systems in memory (the upgrade program's many flushes to disk
// cost nothing there): the stopped folders are made on the first and moved
// to the other.
cbtest::SmallFileSystem& FileSystem(int which) {
    static cbtest::SmallFileSystem home(std::size_t(64) << 20), other(std::size_t(64) << 20);
    return which == 0 ? home : other;
}

// A stopped set in its place, gone with the object.
class TStoppedFolder {
public:
    TStoppedFolder(const TRecordedState& s, TPlace place) {
        static int serial = 0;
        FBase = FileSystem(0).path() / ("case" + std::to_string(++serial));
        FDir = FBase / "program";
        Rebuild(s, FDir);
        if (place == TPlace::Copied) {
            fs::create_directory(FBase / "copy");
            FDir = fs::path(CopyFolder(FDir, FBase / "copy")).parent_path();
        } else if (place == TPlace::Moved) {
            FMoved = FileSystem(1).path() / FBase.filename();
            const std::string command = "mv '" + FDir.string() + "' '" + FMoved.string() + "'";
            EXPECT_EQ(cbtest::runCommand(command), 0) << command;
            FDir = FMoved;
        }
    }
    ~TStoppedFolder() {
        std::error_code ec;
        fs::remove_all(FBase, ec);
        if (!FMoved.empty()) fs::remove_all(FMoved, ec);
    }
    const fs::path& Dir() const { return FDir; }
    std::string Program() const { return (FDir / "cubebrowser").string(); }
    bool HasJournal() const { return fs::exists(fs::symlink_status(FDir / kJournal)); }

private:
    fs::path FBase, FDir, FMoved;
};

// Both file systems are there (mounting takes root, which the tests have).
void ExpectFileSystems() {
    for (int which : {0, 1}) ASSERT_TRUE(FileSystem(which).mounted()) << FileSystem(which).error();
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
// replaced, or removed. With nothing of the set left beside the files, the
// journal ends naming the file, which stays as it was left, and the next
// upgrade goes on; with kept files left, every file is left as it is and
// the message names the file.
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
    };
    for (const char* stop : {"forward 25", "forward 21"}) {
        const TRecordedState& s = Recorded(states, stop);
        const bool keptLeft = std::string(stop) == "forward 21";  // a.dat's kept copy went, c.dat's did not
        for (const TPlace place : kPlaces) {
            for (const Change& c : changes) {
                SCOPED_TRACE(std::string("stopped ") + stop + ", " + PlaceName(place) + ", " + c.name);
                const TStoppedFolder f(s, place);
                TState expected = keptLeft ? StateOf(f.Dir()) : upgraded;
                c.make(f.Dir(), expected);
                const TRun r = RunUpgrader({"--finish", f.Program()});
                EXPECT_EQ(StateOf(f.Dir()), expected) << Text(StateOf(f.Dir()));
                const std::string dir = f.Dir().string();
                if (!keptLeft) {
                    EXPECT_EQ(r.status, 0) << r.err;
                    EXPECT_NE(r.err.find("nothing of it was left to finish or to take back: " + dir + c.named),
                              std::string::npos)
                        << r.err;
                    EXPECT_FALSE(f.HasJournal());
                    // The next upgrade goes on.
                    cbtest::writeFile(dir + "/b.dat.uTMP", "newer b.dat\n");
                    expected["b.dat"] = "0600 newer b.dat\n";
                    const TRun next = RunUpgrader({f.Program(), "+ 0"});
                    EXPECT_EQ(next.status, 0) << next.err;
                    EXPECT_EQ(StateOf(f.Dir()), expected) << Text(StateOf(f.Dir()));
                    continue;
                }
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_NE(r.err.find(c.named == "/c.dat is gone"
                                         ? "can be neither finished (" + dir +
                                               "/c.dat is gone) nor taken back (the old " + dir + "/a.dat is gone)"
                                         : dir + c.named),
                          std::string::npos)
                    << r.err;
                EXPECT_NE(r.err.find("every file was left as it is"), std::string::npos) << r.err;
                EXPECT_TRUE(f.HasJournal());
            }
        }
    }
}
