#pragma once
// Shared helpers of the chart editor tests: settings kept in a test folder,
// modal dialogs driven from a timer, pixel counts of a widget's rendering.
#include "platform/gfx/Color.h"
#include "tests/common/ModalSupport.h"

#include <QApplication>
#include <QImage>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace editortest {

// Runs act on the modal window that opens next (polling until one shows);
// the caller then opens it.
inline void OnNextModal(std::function<void(QWidget*)> act) {
    cbtest::WatchForWindow(
        5,
        [] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) w = QApplication::activePopupWidget();
            return w && w->isVisible() ? w : nullptr;
        },
        std::move(act));
}

// The gallery dialog the editors open from now on: 0 the tabbed one, any
// other the list-style one.
inline void SetGalleryMode(int mode) {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
    s.setValue("Editor/GalleryMode", mode);
}

// Pixels of the widget's rendering within tolerance of colour c (0x00BBGGRR).
inline int CountPixels(const QImage& image, cb::gfx::TColor c, int tolerance = 24) {
    const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
                std::abs(qBlue(p) - b) <= tolerance)
                ++n;
        }
    return n;
}

// Where screenshots go (kept as test artifacts).
std::string ScreenshotPath(const std::string& name);
// Saves the widget's picture there (name ends in ".png"); with
// CB_SCREEN_SHOTS set (a run on a real display) also the whole screen as
// the window manager shows it, as NAME-screen.png.
void SaveScreenshot(QWidget* w, const std::string& name);

}  // namespace editortest
