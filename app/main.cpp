// The cube browser's entry point.
#include "app/ui/main/Startup.h"
#include "platform/rtl/AtomicFile.h"
#include "upgrade/StoppedUpgrade.h"

int main(int argc, char** argv) {
    // An upgrade stopped half way is finished before any file is read.
    const cb::upgrade::TStoppedUpgradeOutcome upgrade = cb::upgrade::FinishStoppedUpgradeAtStart(argv);
    // Temporary files of the saves under way go with the process.
    cb::rtl::InstallTempFileCleanupOnSignals();
    return cb::app::RunApplication(argc, argv, upgrade);
}
