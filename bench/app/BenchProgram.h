/*
 * Builds a full main window over a temporary folder that holds copies of the themes file and the
 * sample cube, for benchmarks that drive the program as a person does. Members are built in the
 * order they are declared: FDir comes first so the folder exists before Prepare fills it, and each
 * later member is built from the ones before it.
 */
#pragma once
// The program's main window in a folder of its own that holds the sample
// cube (the tutorial left shut), for the benchmarks that drive it as a
// person does.
#include "app/core/base/LogFile.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/query/MDXDisplayManager.h"
#include "app/core/settings/Config.h"
#include "app/ui/main/MainWindow.h"
#include "tests/app/MDXTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QApplication>

#include <filesystem>
#include <string>

namespace cbbench {

class TBenchProgram {
public:
    TBenchProgram()
        : Folder(Prepare(FDir)), Log(Folder + "cube_browser.log"),
          Config(Folder + "app.ini", Folder), Context{&Log, &Config, &UI},
          DisplayManager(Context, std::make_unique<cb::app::TMDXDisplayManager>(Context)),
          Window(Context, &DisplayManager, Folder) {
        // processEvents handles the shown window's pending events before the constructor returns.
        Config.DontDisplayTutorialOnStartup = true;
        Window.show();
        QApplication::processEvents();
    }

private:
    cbtest::TempDir FDir;

    // copy_file throws when a source file is missing or the target already exists, so a bin folder
    // without the sample cube fails construction.
    static std::string Prepare(const cbtest::TempDir& dir) {
        namespace fs = std::filesystem;
        const std::string folder = dir.path().string() + "/";
        const std::string bin = CB_BIN_DIR;
        fs::copy_file(bin + "/themes.ini", folder + "themes.ini");
        fs::create_directories(folder + "Local Cubes");
        fs::copy_file(bin + "/Local Cubes/Tavo_sample.cub", folder + "Local Cubes/Tavo_sample.cub");
        return folder;
    }

public:
    const std::string Folder;
    cbtest::TRecordingUI UI;
    cb::app::TLogFile Log;
    cb::app::TCubeBrowserConfig Config;
    // Holds pointers to Log, Config and UI, which are declared earlier and so outlive it.
    const cb::app::TAppContext Context;
    cb::app::TDisplayManager DisplayManager;
    cb::app::TfrmMain Window;
};

}  // namespace cbbench
