#pragma once
// Folders an upgrade left stopped, for the upgrade program's tests: the
// first release's stops rebuilt from what that program left (recorded by
// record_first_release.py), and any folder placed where it is finished: in
// place, copied (cp -a) or moved to another file system (mv).
#include "tests/upgrade/UpgradeProgramSupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace upgradetest {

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
    std::string Direction() const;
};

// The states of a file of tests/data/upgrade (first_release_stops.txt).
std::vector<TRecordedState> RecordedStates(const std::string& file = "first_release_stops.txt");
const TRecordedState& Recorded(const std::vector<TRecordedState>& states, const std::string& label);

// What StateOf reads back of a recorded folder.
TState Expected(const TRecordedState& s);

// Makes the folder as that program left it: every name, the inodes shared
// as recorded, the journal naming this folder's inodes; every file older
// than the journal, as each was written before it.
void Rebuild(const TRecordedState& s, const std::filesystem::path& dir);

// Where a stopped set is finished: the folder it ran in, a copy of it, or
// the folder moved to another file system.
enum class TPlace {
    InPlace,
    Copied,
    Moved
};
constexpr TPlace kPlaces[] = {TPlace::InPlace, TPlace::Copied, TPlace::Moved};
std::string PlaceName(TPlace place);

// Both file systems in memory that the folders are made on (0) and moved
// to (1) are there (mounting takes root, which the tests have).
bool FileSystemsMounted(std::string* error);

// What cp -a does to a folder of files and symbolic links: each file a new
// inode with the mode and times of the one it copies, the names one inode
// has still one inode's, each link a link to the same target.
void CopyAsCpDoes(const std::filesystem::path& from, const std::filesystem::path& to);

// How a folder is copied or moved: by cp -a and mv themselves, or in this
// process as they do it (new inodes; modes, times, symbolic links and the
// names one inode shares kept), for tables of many cases.
enum class TCopyBy {
    Tools,
    ThisProcess
};

// A stopped set in its place, gone with the object.
class TStoppedFolder {
public:
    TStoppedFolder(const TRecordedState& s, TPlace place, TCopyBy by = TCopyBy::Tools);
    // make fills the folder where the set stopped; between (if any) changes
    // it there before it is copied or moved.
    TStoppedFolder(const std::function<void(const std::filesystem::path&)>& make, TPlace place, TCopyBy by,
                   const std::function<void(const std::filesystem::path&)>& between = {});
    ~TStoppedFolder();
    TStoppedFolder(const TStoppedFolder&) = delete;
    TStoppedFolder& operator=(const TStoppedFolder&) = delete;
    const std::filesystem::path& Dir() const { return FDir; }
    std::string Program(const std::string& name = "cubebrowser") const { return (FDir / name).string(); }
    bool HasJournal() const;

private:
    std::filesystem::path FBase, FDir, FMoved;
};

}  // namespace upgradetest
