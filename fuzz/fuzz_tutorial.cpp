// The tutorial steps file ("tutorial_steps.ini") as the program reads and
// shows it: the tutorial window beside a main window walks the first steps,
// each with its title, mark-up text and help topic, at its offset from the
// main window. Any file is read, and the window stays wholly on the screen.
// Built with Qt by fuzz/build.sh, then:
//   ./fuzz_tutorial corpus_tutorial /work/main/fuzz/seeds/tutorial -max_total_time=600 -rss_limit_mb=2048 -timeout=10
#include "app/core/settings/AppContext.h"
#include "app/ui/dialogs/TutorialDisplay.h"
#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzScratch.h"
#include "platform/rtl/FileIO.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzScratchFolder() + "/tutorial_steps.ini";
    cb::rtl::WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size));
    QWidget owner;
    owner.setGeometry(100, 80, 600, 450);
    owner.show();
    cb::app::TfrmTutorialDisplay tutorial(cb::app::TAppContext{}, &owner, path);
    tutorial.OnShowHelp = [](const std::string&) {};
    tutorial.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (int step = 0; step < std::min(tutorial.Steps().Count(), 8); ++step) {
        tutorial.SetCurrentStep(step);
        tutorial.DisplayHelp();
        if (!screen.contains(QRect(tutorial.pos(), tutorial.size()))) std::abort();  // placed off the screen
    }
    return 0;
}
