#pragma once
// The one way the program replaces a file: a temporary file beside the
// target, written, flushed to disk and renamed over the target, then the
// folder flushed, so a reader sees the old file or the new one, never a part.
//
// Symbolic links are followed: a link to a file keeps pointing at it and the
// file it names is replaced (created when the link dangles).
//
// Temporary files are named ".<target name>.tmp-<pid>-XXXXXX" so that the
// stale ones of a process that was killed can be found and removed by the
// next save to the same folder (RemoveStaleTempFiles), and programs may
// remove their own on SIGINT and SIGTERM (InstallTempFileCleanupOnSignals).
//
// A set of files that only makes sense whole (the blocks of one archive) is
// replaced by CommitSet, all or none.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::rtl {

// The file a write to fileName replaces: fileName with every symbolic link
// followed (a dangling link gives the path it points to). Throws
// EInOutError for a loop of links.
std::string ResolveWriteTarget(const std::string& fileName);

class TAtomicReplace {
public:
    // Removes the stale temporary files of the target's folder
    // (RemoveStaleTempFiles), then creates its own (mode of the existing
    // target, else 0644).
    // Throws EFCreateError naming fileName.
    explicit TAtomicReplace(const std::string& fileName);
    // Removes the temporary file unless committed.
    ~TAtomicReplace();
    TAtomicReplace(const TAtomicReplace&) = delete;
    TAtomicReplace& operator=(const TAtomicReplace&) = delete;

    // Open for reading and writing until Commit or Discard; -1 after.
    int Handle() const { return FHandle; }
    const std::string& FileName() const { return FFileName; }
    const std::string& Target() const { return FTarget; }
    const std::string& TempName() const { return FTempName; }

    // Flushes the temporary file to disk, renames it over the target and
    // flushes the folder. Throws EWriteError (the target stays as it was and
    // the temporary file is removed).
    void Commit();
    // Closes and removes the temporary file.
    void Discard();
    bool Committed() const { return FCommitted; }

private:
    friend void CommitSet(std::vector<std::unique_ptr<TAtomicReplace>>&,
                          const std::function<void(std::vector<std::string>&, std::vector<std::string>&)>&);
    [[noreturn]] void Fail(int err);
    // Commit's first half: the temporary file flushed to disk and closed.
    void Flush();
    // The temporary file is a set's journal's now: it is neither removed nor
    // renamed here any more.
    void HandOver();

    std::string FFileName;
    std::string FTarget;
    std::string FTempName;
    int FHandle = -1;
    int FSlot = -1;          // signal clean-up slot
    bool FTempLeft = false;  // the temporary file stands and is this object's
    bool FCommitted = false;
};

// The lock of the folder fileName stands in, held while the object lives:
// every set (CommitSet) and every removal of stale temporary files in the
// folder takes it. Flock on the folder itself, so no file of ours stands in
// it; two objects exclude each other in one process too. One thread holds
// one folder's lock at a time. A folder that cannot be opened for reading
// (nor listed) is not locked.
class TFolderLock {
public:
    explicit TFolderLock(const std::string& fileName);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

private:
    int FHandle;
};

// Replaces the targets of every member, each written whole, and removes
// the names given, as one change: the members are flushed to disk, then a
// journal of the steps is written beside them (".<first target>.tmp-<pid>-
// XXXXXX-set"), then the steps are taken in order (removeFirst, each member
// renamed over its target in the order given, removeAfter) and the journal
// goes. Until the journal stands the old files are as they were; a process
// killed after that has its set finished by the next save into the folder
// (RemoveStaleTempFiles), which takes the steps after the last member
// renamed. The order is the caller's: what would read as a whole old set
// goes first, the member that makes the new set readable last. Every target
// and name stands in one folder (a link to another folder is refused before
// anything changes). The whole commit holds the folder's lock, which every
// set and every removal of temporary files in the folder takes, so sets of
// one folder go in one after another, each whole. SIGINT, SIGTERM and
// SIGHUP wait until the set is in place. Throws EWriteError: before the
// journal with nothing changed and the members' temporary files removed,
// after it naming what the next save finishes.
void CommitSet(std::vector<std::unique_ptr<TAtomicReplace>>& members, const std::vector<std::string>& removeFirst,
               const std::vector<std::string>& removeAfter);
// The same, with the names to remove chosen by names under the folder's
// lock, from what is in the folder once the sets before this one went in.
// names must not save into the folder; what it throws leaves everything as
// it was, the members' temporary files removed.
void CommitSet(
    std::vector<std::unique_ptr<TAtomicReplace>>& members,
    const std::function<void(std::vector<std::string>& removeFirst, std::vector<std::string>& removeAfter)>& names);

// Finishes the sets (CommitSet) that processes of this user which no longer
// run left in the folder of fileName's target, then removes their other
// temporary files (of any target) and their private folders named the same
// way (".<name>.tmp-<pid>-XXXXXX", made with mkdtemp), all under the
// folder's lock. A set whose journal is damaged cannot be finished: the
// journal and every temporary file of its process stay, and it is said, in
// said when given, else once per process in the error log (ErrorLog.h).
// Returns the number removed.
int RemoveStaleTempFiles(const std::string& fileName, std::vector<std::string>* said = nullptr);

// On SIGINT, SIGTERM and SIGHUP the temporary files of writers that are still
// open are removed before the signal ends the process as it would have.
// SIGXFSZ is ignored: a write past the file-size limit is an error.
void InstallTempFileCleanupOnSignals();

}  // namespace cb::rtl
