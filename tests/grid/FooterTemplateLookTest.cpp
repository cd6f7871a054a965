// How the footer panel draws its own template: wrapped unless the grid
// measures its texts itself (EnhTextSize), whatever the cells' word wrap,
// and without blinking text.
#include "grid/ExtStringGrid.h"
#include "tests/grid/GridTestSupport.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

int DarkIn(const QImage& img, int left, int top, int right, int bottom) {
    int n = 0;
    for (int x = std::max(left, 0); x < std::min(right, img.width()); ++x)
        for (int y = std::max(top, 0); y < std::min(bottom, img.height()); ++y) n += IsDark(Px(img, x, y));
    return n;
}

struct TemplateGrid : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override {
        grid.resize(600, 300);
        grid.SetColCount(4);
        grid.SetRowCount(6);
        grid.SetColor(cb::gfx::clWhite);
        grid.Font().SetColor(cb::gfx::clBlack);
        grid.FloatingFooter.SetColor(0x00FFFF);
        grid.SetDefaultRowHeight(44);  // room for two lines of text in the panel
        grid.FloatingFooter.SetFooterStyle(fsCustomPreview);
        grid.FloatingFooter.SetVisible(true);
    }
    // Dark pixels of the panel's first and second line of text.
    std::pair<int, int> Lines(const std::string& text) {
        grid.FloatingFooter.SetCustomTemplate(text);
        const QImage img = grid.FooterPanel()->RenderToImage();
        const int w = grid.FooterPanel()->FooterWidth();
        return {DarkIn(img, 2, 2, w - 2, 19), DarkIn(img, 2, 22, w - 2, grid.FooterPanel()->height() - 2)};
    }
};

}  // namespace

TEST_F(TemplateGrid, WrapsUnlessTheGridMeasuresItsTexts) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    for (bool cellWrap : {false, true}) {
        SCOPED_TRACE(cellWrap ? "cells wrap" : "cells do not wrap");
        grid.SetWordWrap(cellWrap);
        grid.EnhTextSize = false;
        const auto wrapped = Lines(words);
        EXPECT_GT(wrapped.first, 0);
        EXPECT_GT(wrapped.second, 0);
        grid.EnhTextSize = true;
        grid.FooterPanel()->update();
        const auto single = Lines(words + " ");
        EXPECT_GT(single.first, 0);
        EXPECT_EQ(single.second, 0);
    }
}

// Not in the phase in which the cells show it either.
TEST_F(TemplateGrid, BlinkingTextIsNotShown) {
    grid.EnableBlink = true;
    grid.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.BlinkPhase(); }, 5000));
    const auto shown = Lines("XXXX <BLINK>XXXX</BLINK>");
    const auto steady = Lines("XXXX");
    EXPECT_GT(steady.first, 0);
    EXPECT_EQ(shown.first, steady.first);
}
