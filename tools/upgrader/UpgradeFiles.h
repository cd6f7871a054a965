#pragma once
// The upgrade program's steps: waiting for the program to end, putting the
// downloaded files (NAME.uTMP beside the program) in place as one change,
// finishing such a change that an earlier run left half done, running a
// downloaded setup, starting the program again. Each step throws
// EUpgradeError with a message that names the file and the reason.
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cb::upgrader {

class EUpgradeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stopped set whose files cannot be told old from new: it is left as it
// is, the program does not run on it, and an upgrade that brings every file
// of the set again installs over it.
class ECannotBeTold : public EUpgradeError {
public:
    using EUpgradeError::EUpgradeError;
};

// Holds the program's folder for one run of the upgrade program: another
// run on the same folder (two starts of the program at once, each
// finishing a stopped set) waits until this one has ended. An advisory lock
// on the folder itself (flock), so nothing is written for it and a run that
// is killed lets go of it. Throws when the folder is there but cannot be
// opened. waited (when given) tells whether another run held the folder
// first.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder, bool* waited = nullptr);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int FFd = -1;
};

// The processes (but this one) that run the executable, by process id.
std::vector<int> ProgramProcesses(const std::string& executable);

// Waits until no process runs the executable; false when one still does
// after the timeout.
bool WaitForProgramEnd(const std::string& executable, std::chrono::milliseconds timeout);

struct FinishResult {
    bool found = false;                  // a journal was there
    bool rolledBack = false;             // the set went back (a download was gone, or it was going back)
    bool executableChanged = false;      // the file at the executable's name changed
    std::vector<std::string> takenBack;  // the downloads (NAME.uTMP) a set taken back left
    std::string note;                    // what was done, when it was not what was meant
};

// Puts the listed downloads (NAME.uTMP in the folder) in place of NAME, all
// or none; a listed download that is gone while others are there installs
// nothing. The downloads of a stopped set it takes back go in place with
// them when they are all there (else that set stays old and they go); a
// stopped set that can be neither finished nor taken back is installed over
// when the listed downloads bring every file of it (its kept names go, and
// the new set only goes forward), else refused. Other downloads in the
// folder, which an earlier upgrade left, are removed and never put in
// place. Only regular files are taken (a link is refused naming it, and
// nothing it points at is touched); what stands at NAME may be a file or a
// symbolic link, and is kept (hard-linked as NAME.uOLD) until all are in
// place, so a failure puts it back as it was, and leaves the downloads as
// NAME.uTMP. The journal in the folder (UpgradeJournal.h) lets the next run
// finish a set that a stopped run left half done: this function does so
// first. A set of more files than a journal holds is refused before
// anything changes. A new file takes the old regular file's mode (that of
// the regular file a link names, where a link stood); the executable's name
// gets an executable mode when it had none. Returns what
// became of a stopped set when that was not what it meant to do
// (FinishResult::note), else "".
std::string PutFilesInPlace(const std::string& folder, const std::string& executableName,
                            const std::vector<std::string>& listed);

// Finishes the set of a journal in the folder, if any: forward when every
// download is still there or in place, else back. Files are known by their
// content, so a copy of the folder is finished as the folder would be, and
// a download that is another copy than the one the set began with (one
// downloaded again) goes in place as well, with the mode PutFilesInPlace
// gives, whatever its own. No
// NAME.uOLD is left, nor the journal; after going back the downloads stay as
// NAME.uTMP. When a name holds what the set never had, or the set can be
// made neither wholly new nor wholly old, it throws and changes nothing;
// but when no download and no kept file is left, there is nothing to move
// either way: the journal ends and the note says which files are not new.
// A journal of the first release (version 1) is read too.
FinishResult FinishInterrupted(const std::string& folder, const std::string& executableName);

// A set a stopped or failed run left, as the folder holds it now.
struct StoppedSet {
    bool found = false;     // a journal is there
    bool halfDone = false;  // some files are new and others not, or which cannot be told
    std::string nextRun;    // what the next run does with it, for a message
};
StoppedSet InspectStopped(const std::string& folder);

// Whether name is a download's name in the folder: a plain NAME.uTMP.
bool IsDownloadName(const std::string& name);

// Runs the setup, the download of that name in the folder, and waits for
// it; returns its exit status. The setup is the one the program listed:
// one that is gone (removed after its download) installs nothing and says
// so; other downloads beside it are left alone. With a digest (the SHA-256
// of what was downloaded, 64 hex digits) a setup that differs from it is
// not run.
int RunSetup(const std::string& folder, const std::string& setupName, const std::string& sha256 = "");

// Whether another run of the upgrade program has put these downloads in
// place: none of them is left in the folder and no set is half done.
bool TakenByAnotherRun(const std::string& folder, const std::vector<std::string>& downloads);

// The note of an upgrade that could not be installed, for the program to
// show at its next check (kUpgradeFailedName in the folder, written whole);
// a later upgrade that is installed removes it, and the program's record
// of what it handed over (kUpgradeHandedName) with it. A note that cannot be
// written is only said on standard error.
void WriteFailureNote(const std::string& folder, const std::string& text);
void RemoveFailureNote(const std::string& folder);

// Starts the program on its own (a new session, the folder as working
// directory, its standard files /dev/null) with the arguments; does not wait for it to end, only for it to
// be running. Throws EUpgradeError naming the program and the reason when it
// cannot be started (a program file that may not be run, or is gone).
void StartProgram(const std::string& executable, const std::vector<std::string>& args);

// Called before each change made in the folder, with what it is about to
// do; returns 0 to go on or an errno value to have the change fail. Tests
// stop or fail the upgrade at each step through it.
using StepHook = std::function<int(const std::string& what)>;
void SetStepHook(StepHook hook);

}  // namespace cb::upgrader
