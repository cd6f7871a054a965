#pragma once
// The names the program and its upgrade program agree on in the program's
// folder: the upgrade program itself, the downloads the program leaves for
// it (NAME.uTMP), the old files it keeps while it puts a set in place
// (NAME.uOLD), and its journal (written whole as NAME.new, then renamed).
#include <string>

namespace cb::os {

inline const std::string kUpgraderName = "cubebrowser-upgrader";
inline const std::string kUpgradeJournalName = "cubebrowser-upgrade.journal";
inline const std::string kDownloadSuffix = ".uTMP";
inline const std::string kKeptSuffix = ".uOLD";

}  // namespace cb::os
