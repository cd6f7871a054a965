#pragma once
// Running the upgrade program (cubebrowser-upgrader) on folders made by the
// tests, and what a folder holds, for its tests.
#include "platform/os/UpgradeNames.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace upgradetest {

const std::string kJournal = cb::os::kUpgradeJournalName;

// The names of the downloads (NAME.uTMP) in a folder, sorted; links and
// folders of such a name too.
std::vector<std::string> DownloadsIn(const std::filesystem::path& dir);

struct TRun {
    bool killed = false;
    int status = -1;
    std::string err;
};

// Runs the upgrade program; the hook stops it before its stopAt-th change
// and fails its failAt-th (0: neither). A self upgrade (PROGRAM +PARAMS0)
// given without its downloads is handed every NAME.uTMP beside PROGRAM
// (links and folders too, for the program to refuse), as the program names
// what it downloaded.
TRun RunUpgrader(const std::vector<std::string>& args, int stopAt = 0, int failAt = 0);

// Each name of the folder and what stands there: a file's mode and text, a
// link's target. A download's mode is left out (the upgrade sets it first),
// and so are the upgrade program and the note of a failure.
using TState = std::map<std::string, std::string>;

TState StateOf(const std::filesystem::path& dir);
std::string Text(const TState& state);

// The folder copied as a backup or a move copies it (cp -a: every file
// gets a new inode number); the copy's program path.
std::string CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace upgradetest
