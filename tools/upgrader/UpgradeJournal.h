#pragma once
// The journal of a set of downloads being put in place: a small text file in
// the program's folder that lives from before the first change of the set
// until after the last, so that a run stopped at any point (kill -9, a power
// cut) is finished or rolled back by the next. Its lines:
//
//   cubebrowser-upgrade-journal 1
//   forward | back                   the way the set is going
//   file INODE OLD NAME              per file: NAME.uTMP had inode INODE when
//   ...                              the set began; OLD is 1 when NAME stood
//   end                              there (kept as NAME.uOLD meanwhile)
//
// NAME is written with "%XX" for "%", control characters and blanks. The
// journal is written whole as "cubebrowser-upgrade.journal.new" and renamed
// into place; the program looks for it by these names at its start
// (upgrade/StoppedUpgrade.h).
#include <cstdint>
#include <string>
#include <vector>

namespace cb::upgrader {

inline const std::string kJournalName = "cubebrowser-upgrade.journal";
inline const std::string kDownloadSuffix = ".uTMP";
inline const std::string kKeptSuffix = ".uOLD";

struct JournalFile {
    std::string name;            // the file put in place, in the folder
    std::uint64_t download = 0;  // the inode of NAME.uTMP
    bool hadOld = false;
};

struct Journal {
    bool back = false;  // rolling back
    std::vector<JournalFile> files;
};

std::string JournalText(const Journal& journal);
// Throws EUpgradeError naming the path when the text is no whole journal.
Journal ParseJournal(const std::string& text, const std::string& path);

// Whether NAME may be put in place by the upgrade: a plain name in the
// folder that cannot be taken for another file's download, kept copy or
// the journal.
bool IsPlainTargetName(const std::string& name);

}  // namespace cb::upgrader
