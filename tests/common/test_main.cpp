// Test entry point shared by every test program: a QApplication exists for
// the whole run (widgets, fonts and the clipboard need one), headless unless
// the caller chose a platform.
#include "tests/common/ModalSupport.h"

#include <QApplication>
#include <QCursor>
#include <QPoint>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A test's watch for a modal window ends with the test.
class TEndModalWatches : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { cbtest::EndPendingModalWatches(); }
};

// Each test starts with the mouse pointer where the run began, whatever the
// tests before it did: QTest moves the pointer without a button by placing
// it, and placing it where it already is moves nothing, so a test that left
// the pointer where the next one moves it would take that move away.
class TParkPointer : public ::testing::EmptyTestEventListener {
public:
    explicit TParkPointer(QPoint at) : FAt(at) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        if (QCursor::pos() == FAt) return;
        QCursor::setPos(FAt);
        QCoreApplication::processEvents();
    }

private:
    QPoint FAt;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TEndModalWatches);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TParkPointer(QCursor::pos()));
    return RUN_ALL_TESTS();
}
