// The engine's error box: a long text is cut, a short one shown whole.
#include "chart/core/PlotHelpers.h"
#include "tests/common/ModalSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace cb::chart;

namespace {

TEST(EngineErrorBox, TextIsCutAt1023Characters) {
    struct Case {
        std::size_t length, shown;
    };
    for (const Case& c : {Case{0, 0}, Case{1023, 1023}, Case{1024, 1023}, Case{100000, 1023}}) {
        cbtest::TShownBox box;
        cbtest::CloseNextMessageBox(box);
        ShowEngineError(std::string(c.length, 'x'));
        EXPECT_EQ(box.Text.size(), c.shown) << c.length;
    }
}

}  // namespace
