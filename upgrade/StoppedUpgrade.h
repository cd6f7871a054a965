#pragma once
// An upgrade stopped half way (the upgrade program killed, a power cut, a
// full disk) leaves a journal beside the program; at its start the program
// has the upgrade program finish that set, or take it back, before it reads
// any of its files, and does not run on a set left part old and part new.
#include "platform/os/UpgradeNames.h"

#include <functional>
#include <string>

namespace cb::upgrade {

enum class TStoppedUpgrade {
    suNone,            // no journal: nothing was stopped
    suFinished,        // finished or taken back; the executable stayed as it was
    suProgramChanged,  // finished, and the executable's own file changed
    suNotFinished,     // left as it was, whole (the message says why)
    suHalfDone,        // left with some files new and others not, or not to be told apart
};

struct TStoppedUpgradeOutcome {
    TStoppedUpgrade Result = TStoppedUpgrade::suNone;
    std::string Message;  // what the upgrade program said ("" when all went as meant)
};

// Whether the executable's folder holds a journal (or one that was being
// written, "NAME.new").
bool HasStoppedUpgrade(const std::string& executablePath);

// When it does, runs the upgrade program beside it ("cubebrowser-upgrader
// --finish EXECUTABLE") and waits for it, calling whileWaiting (when set)
// every 50 ms meanwhile: a big set takes a while.
TStoppedUpgradeOutcome FinishStoppedUpgrade(const std::string& executablePath,
                                            const std::function<void()>& whileWaiting = {});

// The running executable's path.
std::string RunningExecutable();

// For the program's start: FinishStoppedUpgrade for the running executable.
// When the executable changed it is started again in this process with the
// same arguments; otherwise the outcome is returned for the program to say
// (RunApplication) and, when the set is half done, not to run.
TStoppedUpgradeOutcome FinishStoppedUpgradeAtStart(char** argv, const std::function<void()>& whileWaiting = {});

}  // namespace cb::upgrade
