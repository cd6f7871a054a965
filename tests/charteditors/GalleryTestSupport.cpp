#include "GalleryTestSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <gtest/gtest.h>

namespace editortest {

std::string ScreenshotPath(const std::string& name) {
    const auto dir = std::filesystem::path(CB_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void SaveScreenshot(QWidget* w, const std::string& name) {
    w->grab().save(QString::fromStdString(ScreenshotPath(name)));
    if (!qEnvironmentVariableIsSet("CB_SCREEN_SHOTS")) return;
    QCoreApplication::processEvents();
    std::string screen = name;
    screen.insert(screen.size() - 4, "-screen");
    if (QScreen* s = w->screen()) s->grabWindow(0).save(QString::fromStdString(ScreenshotPath(screen)));
}

namespace {
// The editors' settings of this process (the gallery's mode, the dialogs'
// place and size) live in a folder of its own, set once before any test:
// the test programs run side by side, and one that clears the gallery's
// mode must not clear it under another. The editors keep their settings
// object from its first use, so the folder never changes afterwards.
class SettingsInTestFolder : public ::testing::Environment {
public:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.path());
    }

private:
    QTemporaryDir FDir;
};
const auto* const kSettingsEnvironment = ::testing::AddGlobalTestEnvironment(new SettingsInTestFolder);
}  // namespace

}  // namespace editortest
