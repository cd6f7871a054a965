#pragma once
// The names the program and its upgrade program agree on in the program's
// folder: the upgrade program itself, the downloads the program leaves for
// it (NAME.uTMP), the old files it keeps while it puts a set in place
// (NAME.uOLD), its journal (written whole as NAME.new, then renamed), and
// the note of an upgrade it could not install, which the program shows at
// its next check (written the same way).
#include <string>

namespace cb::os {

inline const std::string kUpgraderName = "cubebrowser-upgrader";
inline const std::string kUpgradeJournalName = "cubebrowser-upgrade.journal";
inline const std::string kDownloadSuffix = ".uTMP";
inline const std::string kKeptSuffix = ".uOLD";
inline const std::string kUpgradeFailedName = "cubebrowser-upgrade.failed";
// The downloads the program handed to the upgrade program, one a line,
// written as it hands them over; the upgrade program removes it once they
// are in place. Left with the downloads still there and no note, it tells
// the program an upgrade failed whose note could not be written.
inline const std::string kUpgradeHandedName = "cubebrowser-upgrade.handed";

// Whether a file of that name would stand where the upgrade program keeps
// its own (a download, a kept old file, its journal), so that it cannot be
// put in place by it.
inline bool IsUpgradeProgramOwnName(const std::string& name) {
    const auto endsWith = [&](const std::string& tail) {
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith(kDownloadSuffix) || endsWith(kKeptSuffix) || name.rfind(kUpgradeJournalName, 0) == 0 ||
           name == kUpgradeFailedName || name == kUpgradeFailedName + ".new" || name == kUpgradeHandedName;
}

}  // namespace cb::os
