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

// Characters above U+FFFF count one each: a cut never splits one, and a
// text of 1023 such characters is shown whole.
TEST(EngineErrorBox, CutCountsCharactersAboveUFFFFOnce) {
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E
    auto times = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {std::string(1022, 'x') + clef, std::string(1022, 'x') + clef},
        {std::string(1022, 'x') + clef + "y", std::string(1022, 'x') + clef},
        {times(clef, 1023), times(clef, 1023)},
        {times(clef, 2000), times(clef, 1023)},
    };
    for (const Case& c : cases) {
        cbtest::TShownBox box;
        cbtest::CloseNextMessageBox(box);
        ShowEngineError(c.text);
        EXPECT_EQ(box.Text, c.shown) << c.text.size();
    }
}

}  // namespace
