// Tables of stopped sets that lost or changed a file, finished by the
// upgrade program's finishing step in this process (the process itself is
// driven in FirstReleaseStopsTest and UpgradeProgramTest):
//  - each stop of the first release's program (both recorded sets) and of
//    this one, with each single name of the set removed (a kept old file, a
//    download, a file in its place), in the folder it ran in, copied and
//    moved to another file system. Each row ends whole: new when every new
//    file is still there (the way the journal went, or the only way left),
//    else old when every old file is; where neither can be reached and
//    every download is in place, the set ends as it stands, naming the file
//    that is gone; otherwise nothing changes and the error names the file.
//    So does a copy of a first release's set that cannot tell whether a
//    file is old or new (CopyCannotTell).
//  - each stop where the set is wholly new with old files still kept beside
//    it, with a file then edited or replaced by hand: the set ends as it
//    stands, naming that file, and the next upgrade installs.
#include "tests/common/TestSupport.h"
#include "tests/upgrade/StoppedFolder.h"
#include "tools/upgrader/UpgradeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using namespace upgradetest;

namespace {

const std::string kKept = cb::os::kKeptSuffix, kDownload = cb::os::kDownloadSuffix;

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A recorded set: its files (the downloads of its start, in the journal's
// order), which had an old file, its program, and the folder as it was and
// upgraded.
struct TSet {
    std::string DataFile;
    std::string ProgramName;
    int FailingRename = 0;  // the change whose failure the recording took back
    std::vector<TRecordedState> States;
    std::vector<std::pair<std::string, bool>> Files;  // name, had an old file
    TState Old, New;

    TSet(std::string file, std::string program, int failingRename)
        : DataFile(std::move(file)), ProgramName(std::move(program)), FailingRename(failingRename),
          States(RecordedStates(DataFile)) {
        const TRecordedState& start = Recorded(States, "start");
        for (const TRecordedName& n : start.Names)
            if (EndsWith(n.Name, kDownload)) {
                const std::string name = n.Name.substr(0, n.Name.size() - kDownload.size());
                bool hadOld = false;
                for (const TRecordedName& o : start.Names) hadOld = hadOld || o.Name == name;
                Files.emplace_back(name, hadOld);
            }
        Old = Expected(start);
        New = Expected(Recorded(States, "forward end"));
    }
};

const std::vector<TSet>& Sets() {
    static const std::vector<TSet> sets = {{"first_release_stops.txt", "cubebrowser", 19},
                                           {"first_release_stops_prog.txt", "prog", 11}};
    return sets;
}

// What a name holds in a folder's state: "old", "new" or "" (nothing).
std::string Holds(const TState& state, const std::string& name) {
    const auto it = state.find(name);
    if (it == state.end()) return {};
    return it->second.rfind("new ", 0) == 0 || it->second.find(" new ") != std::string::npos ? "new" : "old";
}

enum class TEnd {
    New,         // wholly new, nothing left beside it
    Old,         // wholly old, the downloads still there kept for another try
    AsItStands,  // the journal and the kept files gone, every other name as it was
    Refused,     // nothing changed, an error naming the file
};

const char* EndName(TEnd end) {
    return end == TEnd::New ? "new" : end == TEnd::Old ? "old" : end == TEnd::AsItStands ? "as it stands" : "refused";
}

struct TOutcome {
    TEnd End;
    TState State;
};

// Whether a copy of a first release's set cannot tell what a file holds:
// one that had an old file is left with only its name (a file), its kept
// file and its download gone, while every file before it stands renamed
// (new, its old file kept) and none after it is new (renamed, its old
// file kept or not, or being taken back); going forward, every old file
// after it still kept, as before the first rename. Going forward it was then either the last file renamed (what it
// holds is new) or the next to be renamed (old); going back the last
// renamed file not yet taken back (new) or the first one taken back (old).
// The other files read the same either way, and the point that loses one
// name of the file fewer is no evidence; only the inode numbers of the
// folder the set ran in tell. But the last file of a set going forward,
// with no download left in the folder, is new: not yet renamed, its
// download would stand there too, so the set is wholly new.
bool CopyCannotTell(const TSet& set, const TState& stopped, const std::string& direction) {
    const bool downloadLeft =
        std::any_of(stopped.begin(), stopped.end(), [](const auto& entry) { return EndsWith(entry.first, kDownload); });
    const auto renamed = [&](const std::string& name, bool hadOld) {
        return Holds(stopped, name) == "new" && !stopped.count(name + kDownload) &&
               (!hadOld || stopped.count(name + kKept));
    };
    for (size_t i = 0; i < set.Files.size(); ++i) {
        const auto& [name, hadOld] = set.Files[i];
        if (hadOld && stopped.count(name) && stopped.at(name).rfind("link to", 0) != 0 &&
            !stopped.count(name + kDownload) && !stopped.count(name + kKept)) {
            if (direction == "forward" && i + 1 == set.Files.size() && !downloadLeft) return false;
            for (size_t j = i + 1; j < set.Files.size(); ++j) {  // renamed, or being taken back
                if (Holds(stopped, set.Files[j].first) == "new") return false;
                // Going forward every old file was kept before the first rename.
                if (direction == "forward" && set.Files[j].second && !stopped.count(set.Files[j].first + kKept))
                    return false;
            }
            return true;
        }
        if (!renamed(name, hadOld)) return false;
    }
    return false;
}

// A state with the journal's text left out: the inode numbers of a first
// release's journal are the folder's own.
TState WithoutJournalText(TState state) {
    if (state.count(kJournal)) state[kJournal] = "journal";
    return state;
}

// How a stopped folder (its state, without the name removed) must end.
TOutcome MustEnd(const TSet& set, const TState& stopped, const std::string& direction, bool cannotTell) {
    if (cannotTell) {
        // A journal that was never finished is no part of the set.
        TState left = stopped;
        left.erase(kJournal + ".new");
        return {TEnd::Refused, left};
    }
    bool newThere = true, oldThere = true, downloadLeft = false, allPlaced = true;
    for (const auto& [name, hadOld] : set.Files) {
        const std::string at = Holds(stopped, name);
        const bool download = stopped.count(name + kDownload) > 0;
        newThere = newThere && (at == "new" || download);
        if (hadOld) oldThere = oldThere && (at == "old" || stopped.count(name + kKept) > 0);
        downloadLeft = downloadLeft || download;
        allPlaced = allPlaced && !(hadOld && at == "old");
    }
    if (newThere && (direction == "forward" || !oldThere)) return {TEnd::New, set.New};
    if (oldThere) {
        TState old = set.Old;
        for (const auto& [name, hadOld] : set.Files)
            if (Holds(stopped, name) != "new" && !stopped.count(name + kDownload)) old.erase(name + kDownload);
        return {TEnd::Old, old};
    }
    if (!downloadLeft && allPlaced) {
        TState placed = stopped;
        for (auto it = placed.begin(); it != placed.end();)
            it = EndsWith(it->first, kKept) || it->first == kJournal ? placed.erase(it) : std::next(it);
        return {TEnd::AsItStands, placed};
    }
    return {TEnd::Refused, stopped};
}

struct TStop {};

// Runs this program's upgrade on the folder, stopped (a throw from its step
// hook, which nothing in it catches, as when it is killed there) before
// change stopAt, with change failAt failing (0: none). Whether it stopped.
bool UpgradeStopped(const fs::path& dir, const std::string& program, int stopAt, int failAt) {
    bool stopped = false;
    cb::upgrader::SetStepHook([stopAt, failAt, step = 0](const std::string&) mutable {
        if (++step == stopAt) throw TStop{};
        return step == failAt ? EIO : 0;
    });
    try {
        cb::upgrader::PutFilesInPlace(dir.string(), program, DownloadsIn(dir));
    } catch (const TStop&) {
        stopped = true;
    } catch (const cb::upgrader::EUpgradeError&) {}
    cb::upgrader::SetStepHook({});
    return stopped;
}

// The way the journal in a folder goes, "" when none is there.
std::string JournalWay(const fs::path& dir) {
    if (!fs::exists(dir / kJournal)) return {};
    const std::string text = cbtest::readFile((dir / kJournal).string());
    const auto first = text.find('\n');
    return text.substr(first + 1, text.find('\n', first + 1) - first - 1);
}

// A stop: its name, and what makes a folder as it was left.
struct TStopCase {
    int Version;
    std::string Label;
    std::string Direction;
    std::function<void(const fs::path&)> Make;
};

// Every stop with a journal in place: the first release's, as recorded, and
// this program's, going forward and taking back the failing rename.
std::vector<TStopCase> Stops(const TSet& set) {
    std::vector<TStopCase> stops;
    for (const TRecordedState& s : set.States)
        if (!s.Direction().empty())
            stops.push_back(
                {1, "version 1, " + s.Label(), s.Direction(), [&s](const fs::path& dir) { Rebuild(s, dir); }});
    // This program's stops are made once each and copied as cp -a copies
    // them (it knows files by their content, not by their inodes).
    const TRecordedState& start = Recorded(set.States, "start");
    for (const int fail : {0, set.FailingRename}) {
        for (int stop = fail + 1;; ++stop) {
            bool stopped = false;
            const auto made = std::make_shared<TStoppedFolder>(
                [&](const fs::path& dir) {
                    Rebuild(start, dir);
                    stopped = UpgradeStopped(dir, set.ProgramName, stop, fail);
                },
                TPlace::InPlace, TCopyBy::ThisProcess);
            if (!stopped) break;
            const std::string direction = JournalWay(made->Dir());
            if (direction.empty()) continue;  // nothing changed yet
            stops.push_back({2, std::string("version 2, ") + (fail ? "back " : "forward ") + std::to_string(stop),
                             direction, [made](const fs::path& dir) { CopyAsCpDoes(made->Dir(), dir); }});
        }
    }
    return stops;
}

// The names of the set that a folder holds.
std::vector<std::string> SetNames(const TSet& set, const TState& state) {
    std::vector<std::string> names;
    for (const auto& [name, hadOld] : set.Files)
        for (const std::string& n : {name, name + kDownload, name + kKept})
            if (state.count(n)) names.push_back(n);
    return names;
}

std::string FileOf(const std::string& name) {
    for (const std::string& suffix : {kDownload, kKept})
        if (EndsWith(name, suffix)) return name.substr(0, name.size() - suffix.size());
    return name;
}

}  // namespace

TEST(StoppedSetOneNameGone, EveryRowEndsWhole) {
    std::string error;
    ASSERT_TRUE(FileSystemsMounted(&error)) << error;
    int rows = 0;
    for (const TSet& set : Sets()) {
        for (const TStopCase& stop : Stops(set)) {
            TState stopped;
            {
                const TStoppedFolder probe(stop.Make, TPlace::InPlace, TCopyBy::ThisProcess);
                stopped = StateOf(probe.Dir());
            }
            for (const std::string& removed : SetNames(set, stopped)) {
                TState left = stopped;
                left.erase(removed);
                const bool copyCannotTell = stop.Version == 1 && CopyCannotTell(set, left, stop.Direction);
                for (const TPlace place : kPlaces) {
                    // This program's stops are copies already (Stops).
                    if (stop.Version == 2 && place == TPlace::Copied) continue;
                    const TOutcome must =
                        MustEnd(set, left, stop.Direction, copyCannotTell && place != TPlace::InPlace);
                    SCOPED_TRACE(set.DataFile + ", " + stop.Label + ", " + removed + " removed, " + PlaceName(place) +
                                 ", must end " + EndName(must.End));
                    ++rows;
                    const TStoppedFolder f(stop.Make, place, TCopyBy::ThisProcess,
                                           [&removed](const fs::path& dir) { fs::remove(dir / removed); });
                    std::string said;
                    bool refused = false;
                    try {
                        said = cb::upgrader::FinishInterrupted(f.Dir().string(), set.ProgramName).note;
                    } catch (const cb::upgrader::EUpgradeError& e) {
                        refused = true;
                        said = e.what();
                    }
                    const TState state = WithoutJournalText(StateOf(f.Dir()));
                    EXPECT_EQ(state, WithoutJournalText(must.State)) << Text(state) << said;
                    EXPECT_EQ(refused, must.End == TEnd::Refused) << said;
                    EXPECT_EQ(f.HasJournal(), must.End == TEnd::Refused) << said;
                    const std::string file = "/" + FileOf(removed);
                    if (must.End == TEnd::AsItStands) {
                        EXPECT_NE(said.find(file + " is gone"), std::string::npos) << said;
                    }
                    if (must.End == TEnd::Refused) {
                        EXPECT_NE(said.find(copyCannotTell ? "whether " + f.Dir().string() + file +
                                                                 " is the old or the new file cannot be told"
                                                           : file),
                                  std::string::npos)
                            << said;
                        EXPECT_NE(said.find("every file was left as it is"), std::string::npos) << said;
                    }
                    if (must.End == TEnd::Old) {
                        EXPECT_NE(said.find("was taken back"), std::string::npos) << said;
                        if (stop.Direction == "forward") {
                            EXPECT_NE(said.find(file), std::string::npos) << said;
                        }
                    }
                }
            }
        }
    }
    RecordProperty("rows", rows);
    EXPECT_GT(rows, 2000);
}

// Stopped once every new file was in place, with old files still kept
// beside them (or none left), then a file edited or replaced by hand: the
// set ends as it stands, naming the file, with no kept file left, and the
// next upgrade installs as it does in any folder.
TEST(StoppedSetChangedByHand, AWholeSetEndsAsItStandsAndTheNextUpgradeInstalls) {
    std::string error;
    ASSERT_TRUE(FileSystemsMounted(&error)) << error;
    struct TChange {
        const char* Name;
        std::function<void(const fs::path& file)> Make;
    };
    const TChange changes[] = {
        {"edited",
         [](const fs::path& file) { cbtest::writeFile(file.string(), cbtest::readFile(file.string()) + "mine\n"); }},
        {"replaced",
         [](const fs::path& file) {
             cbtest::writeFile(file.string() + ".mine", "mine\n");
             fs::rename(file.string() + ".mine", file);
         }},
    };
    int rows = 0, keptLeft = 0;
    for (const TSet& set : Sets()) {
        for (const TStopCase& stop : Stops(set)) {
            TState stopped;
            {
                const TStoppedFolder probe(stop.Make, TPlace::InPlace, TCopyBy::ThisProcess);
                stopped = StateOf(probe.Dir());
            }
            bool whole = true, kept = false;
            for (const auto& [name, hadOld] : set.Files) {
                whole = whole && Holds(stopped, name) == "new" && !stopped.count(name + kDownload);
                kept = kept || stopped.count(name + kKept);
            }
            if (!whole) continue;
            keptLeft += kept;
            for (const auto& [name, hadOld] : set.Files) {
                for (const TChange& change : changes) {
                    for (const TPlace place : kPlaces) {
                        if (stop.Version == 2 && place == TPlace::Copied) continue;
                        SCOPED_TRACE(set.DataFile + ", " + stop.Label + ", " + name + " " + change.Name + ", " +
                                     PlaceName(place));
                        ++rows;
                        const TStoppedFolder f(stop.Make, place, TCopyBy::ThisProcess,
                                               [&](const fs::path& dir) { change.Make(dir / name); });
                        TState expected = StateOf(f.Dir());
                        for (auto it = expected.begin(); it != expected.end();)
                            it = EndsWith(it->first, kKept) || it->first == kJournal ? expected.erase(it)
                                                                                     : std::next(it);
                        std::string said;
                        try {
                            said = cb::upgrader::FinishInterrupted(f.Dir().string(), set.ProgramName).note;
                        } catch (const cb::upgrader::EUpgradeError& e) {
                            ADD_FAILURE() << e.what();
                        }
                        EXPECT_NE(said.find("/" + name + " is neither the old nor the new file"), std::string::npos)
                            << said;
                        EXPECT_EQ(StateOf(f.Dir()), expected) << Text(StateOf(f.Dir()));
                        EXPECT_FALSE(f.HasJournal());
                        // The next upgrade goes on.
                        const std::string next =
                            set.Files.front().first == name ? set.Files.back().first : set.Files.front().first;
                        cbtest::writeFile((f.Dir() / (next + kDownload)).string(), "newer " + next + "\n");
                        try {
                            EXPECT_EQ(
                                cb::upgrader::PutFilesInPlace(f.Dir().string(), set.ProgramName, DownloadsIn(f.Dir())),
                                "");
                        } catch (const cb::upgrader::EUpgradeError& e) {
                            ADD_FAILURE() << e.what();
                        }
                        const TState upgraded = StateOf(f.Dir());
                        EXPECT_TRUE(EndsWith(upgraded.at(next), " newer " + next + "\n")) << Text(upgraded);
                        expected.erase(next);
                        TState rest = upgraded;
                        rest.erase(next);
                        EXPECT_EQ(rest, expected) << Text(upgraded);
                    }
                }
            }
        }
    }
    RecordProperty("rows", rows);
    EXPECT_GT(keptLeft, 8);  // stops 20-24 of either version, and their like in the other set
    EXPECT_GT(rows, 250);
}

// Stopped once every new file was in place, with old files still kept
// beside them, then a kept old file changed by hand (replaced, made a
// link, made a folder): a kept file only serves a taking back, so the set
// ends whole and new, saying so; the kept names go (a folder stays, named),
// and the next upgrade installs.
TEST(StoppedSetChangedByHand, AWholeSetWhoseKeptFileChangedEndsNew) {
    std::string error;
    ASSERT_TRUE(FileSystemsMounted(&error)) << error;
    // A folder is made where the set ran (the tests' copy and move take
    // files and links only).
    struct TChange {
        const char* Name;
        std::function<void(const fs::path& kept)> Make;
        bool InPlaceOnly = false;
    };
    const TChange changes[] = {
        {"replaced",
         [](const fs::path& kept) {
             cbtest::writeFile(kept.string() + ".mine", "mine\n");
             fs::rename(kept.string() + ".mine", kept);
         }},
        {"made a link",
         [](const fs::path& kept) {
             fs::remove(kept);
             fs::create_symlink("elsewhere", kept);
         }},
        {"made a folder",
         [](const fs::path& kept) {
             fs::remove(kept);
             fs::create_directory(kept);
         },
         true},
    };
    int rows = 0, untold = 0;
    for (const TSet& set : Sets()) {
        for (const TStopCase& stop : Stops(set)) {
            TState stopped;
            {
                const TStoppedFolder probe(stop.Make, TPlace::InPlace, TCopyBy::ThisProcess);
                stopped = StateOf(probe.Dir());
            }
            bool whole = true;
            for (const auto& [name, hadOld] : set.Files)
                whole = whole && Holds(stopped, name) == "new" && !stopped.count(name + kDownload);
            if (!whole) continue;
            for (const auto& [name, hadOld] : set.Files) {
                if (!stopped.count(name + kKept)) continue;
                for (const TChange& change : changes) {
                    for (const TPlace place : kPlaces) {
                        if (stop.Version == 2 && place == TPlace::Copied) continue;
                        if (change.InPlaceOnly && place != TPlace::InPlace) continue;
                        SCOPED_TRACE(set.DataFile + ", " + stop.Label + ", " + name + kKept + " " + change.Name + ", " +
                                     PlaceName(place));
                        ++rows;
                        const TStoppedFolder f(stop.Make, place, TCopyBy::ThisProcess,
                                               [&](const fs::path& dir) { change.Make(dir / (name + kKept)); });
                        TState expected = StateOf(f.Dir());
                        const bool folder = fs::is_directory(f.Dir() / (name + kKept));
                        for (auto it = expected.begin(); it != expected.end();)
                            it = (EndsWith(it->first, kKept) && !(folder && it->first == name + kKept)) ||
                                         it->first == kJournal
                                     ? expected.erase(it)
                                     : std::next(it);
                        std::string said;
                        try {
                            said = cb::upgrader::FinishInterrupted(f.Dir().string(), set.ProgramName).note;
                        } catch (const cb::upgrader::EUpgradeError& e) {
                            // A copy of a first release's set knows its files by
                            // their times: a kept file written after the journal
                            // may leave the file beside it untold, which is said.
                            const std::string what = e.what();
                            if (stop.Version == 1 && place != TPlace::InPlace &&
                                what.find("/" + name + " is the old or the new file cannot be told") !=
                                    std::string::npos) {
                                ++untold;
                                continue;
                            }
                            ADD_FAILURE() << what;
                        }
                        EXPECT_NE(said.find("/" + name + kKept + " had been changed since"), std::string::npos) << said;
                        EXPECT_EQ(StateOf(f.Dir()), expected) << Text(StateOf(f.Dir()));
                        EXPECT_FALSE(f.HasJournal());
                        const std::string next =
                            set.Files.front().first == name ? set.Files.back().first : set.Files.front().first;
                        cbtest::writeFile((f.Dir() / (next + kDownload)).string(), "newer " + next + "\n");
                        try {
                            EXPECT_EQ(
                                cb::upgrader::PutFilesInPlace(f.Dir().string(), set.ProgramName, {next + kDownload}),
                                "");
                        } catch (const cb::upgrader::EUpgradeError& e) {
                            ADD_FAILURE() << e.what();
                        }
                        EXPECT_TRUE(EndsWith(StateOf(f.Dir()).at(next), " newer " + next + "\n"))
                            << Text(StateOf(f.Dir()));
                    }
                }
            }
        }
    }
    RecordProperty("rows", rows);
    EXPECT_GT(rows, 100);
    EXPECT_LT(untold * 20, rows);
}
