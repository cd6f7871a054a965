// Test entry point shared by every test program: a QApplication exists for
// the whole run (widgets, fonts and the clipboard need one), headless unless
// the caller chose a platform.
#include "tests/common/ModalSupport.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A test's watch for a modal window ends with the test.
class TEndModalWatches : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { cbtest::EndPendingModalWatches(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TEndModalWatches);
    return RUN_ALL_TESTS();
}
