#pragma once
// An upgrade stopped half way (the upgrade program killed, a power cut)
// leaves a journal beside the program; at its start the program has the
// upgrade program finish that set, or take it back, before it reads any of
// its files.
#include "platform/os/UpgradeNames.h"

#include <string>

namespace cb::upgrade {

// When the executable's folder holds a journal (or one that was being
// written, "NAME.new"), runs the upgrade program
// beside it ("cubebrowser-upgrader --finish EXECUTABLE") and waits for it.
// Returns true when the executable's own file changed, so that the program
// should start again from it. What the upgrade program said (a set taken
// back, or why it could not be finished) goes to message.
bool FinishStoppedUpgrade(const std::string& executablePath, std::string& message);

// For main(): FinishStoppedUpgrade for the running executable; what the
// upgrade program said goes to standard error, and when the executable
// changed it is started again in this process with the same arguments.
void FinishStoppedUpgradeAtStart(char** argv);

}  // namespace cb::upgrade
