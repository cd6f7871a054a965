// A key and a click that reach the program while it opens a cube wait until
// the cube is open: the opening paints and runs timers, but no gesture runs
// on a half-open cube. Under an X server with a window manager and real
// input (xdotool), since only the window system's queue can hold them.
#include "MainWindowTestSupport.h"
#include "app/core/cube/CubeConnection.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

using cbtest::TProgram;

namespace {

// The keys and button presses the program's widgets receive, each with
// whether the cube was open by then.
class TInputLog : public QObject {
public:
    struct TEntry {
        QEvent::Type Type;
        bool Opened;
    };
    bool Opened = false;
    std::vector<TEntry> Entries;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const auto type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::MouseButtonPress) && target->isWidgetType())
            Entries.push_back({type, Opened});
        return false;
    }
};

// Runs under a real X server only (the parent test below starts one).
TEST(OpeningInputX11, DISABLED_Child) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TProgram p(false);
    p.Window->move(20, 20);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (p.Window->isActiveWindow()) return true;
            p.Window->activateWindow();
            QTest::qWait(200);
            return p.Window->isActiveWindow();
        },
        15000));

    TInputLog log;
    qApp->installEventFilter(&log);
    // The first time the opening lets the event loop run, a person presses a
    // key and clicks into the window; the X server has them on the program's
    // connection before the opening goes on.
    bool opening = false, sentWhileOpening = false;
    QTimer::singleShot(0, [&] {
        if (!opening) return;
        const QPoint centre = p.Window->mapToGlobal(p.Window->rect().center());
        // Run without an event loop of their own: the opening stays where it is.
        sentWhileOpening = cbtest::runCommand("xdotool key Down") == 0 &&
                           cbtest::runCommand("xdotool mousemove " + std::to_string(centre.x()) + " " +
                                              std::to_string(centre.y()) + " click 1") == 0;
        usleep(300000);
    });
    auto description = std::make_unique<cb::app::TCubeConnectionString>();
    description->ConnectionType = cb::app::TConnectionType::ctLocalCubeFile;
    description->SetFileName(TProgram::SamplePath());
    opening = true;
    p.Window->OpenCubeWith(std::move(description));
    opening = false;
    log.Opened = true;
    ASSERT_TRUE(sentWhileOpening) << "the opening never ran the event loop";
    ASSERT_TRUE(p.DisplayManager->IsCubeOpen());

    // Taken up once the event loop runs again, and not before.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.Entries.size() >= 2; }, 5000));
    qApp->removeEventFilter(&log);
    bool key = false, click = false;
    for (const auto& e : log.Entries) {
        EXPECT_TRUE(e.Opened) << (e.Type == QEvent::KeyPress ? "a key" : "a click") << " ran during the opening";
        key = key || e.Type == QEvent::KeyPress;
        click = click || e.Type == QEvent::MouseButtonPress;
    }
    EXPECT_TRUE(key);
    EXPECT_TRUE(click);
    p.Shot("opening-input-x11");
}

TEST(OpeningInputX11, KeysAndClicksWaitForTheCube) {
    std::string out;
    const int rc = cbtest::runUnderX11("OpeningInputX11.DISABLED_*", &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
