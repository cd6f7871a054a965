#pragma once
// Gives a fuzz target that draws or uses widgets its LLVMFuzzerInitialize:
// an offscreen application, alive until the process ends (a static one
// would be destroyed after the font caches its exit routines clear).
// Include it from the target's one source file.
#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}
