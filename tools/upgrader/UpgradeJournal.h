#pragma once
// The journal of a set of downloads being put in place: a small text file in
// the program's folder that lives from before the first change of the set
// until after the last, so that a run stopped at any point (kill -9, a power
// cut) is finished or taken back by the next, also in a copy of the folder
// (cp -a, a restore): each file is known by what survives a copy, its size
// and the SHA-256 of its content, never by its inode. Its lines:
//
//   cubebrowser-upgrade-journal 2
//   forward | back                   the way the set is going
//   file NEW OLD NAME                per file: what NAME.uTMP held when the
//   ...                              set began, and what stood at NAME (kept
//   end                              as NAME.uOLD meanwhile), each
//                                    "file:SIZE:SHA256", "link:SIZE:SHA256"
//                                    (a symbolic link: its target) or "none"
//                                    (NEW: a download that was gone when a
//                                    version 1 journal was read; such a set
//                                    only goes back); OLD may be "gone": a
//                                    file stood there, but a version 1
//                                    journal's set had removed its kept copy,
//                                    or it was a set's that could not be
//                                    told, which this one installs over
//                                    (such a set only goes forward)
//
// The first release wrote version 1, which knew each download by its inode
// number (so that a copy of the folder could not be finished); the program
// it installed may meet such a journal, which is read (FirstJournal) and
// made a version 2 journal from what the folder holds:
//
//   cubebrowser-upgrade-journal 1
//   forward | back
//   file INODE OLD NAME              INODE: NAME.uTMP's when the set began;
//   ...                              OLD: 1 when NAME stood there (kept as
//   end                              NAME.uOLD meanwhile), else 0
//
// NAME is written with "%XX" for "%", control characters and blanks. The
// journal is written whole as "cubebrowser-upgrade.journal.new" and renamed
// into place; the program looks for it by these names at its start
// (upgrade/StoppedUpgrade.h). The writer refuses a set past the limits
// below before it changes anything, and the reader reads every journal
// within them.
#include "platform/os/UpgradeNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cb::upgrader {

using cb::os::kDownloadSuffix;
using cb::os::kKeptSuffix;
using cb::os::kUpgradeJournalName;

// At most this many files in one set, each name at most kMaxNameBytes (the
// file system's limit); a journal within both is within kMaxJournalBytes.
constexpr std::size_t kMaxJournalFiles = 16384;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxJournalBytes = std::size_t(16) << 20;

// What a name holds, as a copy keeps it.
struct FileIdentity {
    enum Kind : char {
        None,   // nothing stands there
        File,   // a regular file: its size and the digest of its bytes
        Link,   // a symbolic link: its target's length and digest
        Other,  // a folder, a device, an unreadable file: nothing the upgrade writes
        Gone,   // an old file whose content is lost: it matches nothing a name holds
    };
    Kind kind = None;
    std::uint64_t size = 0;
    std::string digest;  // SHA-256, 64 lower-case hex digits
    bool operator==(const FileIdentity&) const = default;
    bool Exists() const { return kind != None; }
};

std::string IdentityText(const FileIdentity& identity);

struct JournalFile {
    std::string name;       // the file put in place, in the folder
    FileIdentity download;  // NAME.uTMP when the set began (a file)
    FileIdentity old;       // what stood at NAME then (None: nothing)
    bool HadOld() const { return old.Exists(); }
};

struct Journal {
    bool back = false;  // taking the set back
    std::vector<JournalFile> files;
};

std::string JournalText(const Journal& journal);
// Throws EUpgradeError naming the path when the text is no whole journal.
Journal ParseJournal(const std::string& text, const std::string& path);

// A version 1 journal, and whether a text is one (by its first line).
struct FirstJournalFile {
    std::string name;
    std::uint64_t inode = 0;  // NAME.uTMP's when the set began
    bool hadOld = false;
};

struct FirstJournal {
    bool back = false;
    std::vector<FirstJournalFile> files;
};

bool IsFirstJournal(const std::string& text);
FirstJournal ParseFirstJournal(const std::string& text, const std::string& path);

// Whether NAME may be put in place by the upgrade: a plain name in the
// folder that cannot be taken for another file's download, kept copy or
// the journal.
bool IsPlainTargetName(const std::string& name);

}  // namespace cb::upgrader
