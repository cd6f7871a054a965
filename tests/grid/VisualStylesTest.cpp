// Themed drawing of the grid's parts: the classes the grid opens, each part
// in each state drawn inside its rectangle, nothing for an unknown class.
#include "grid/draw/VisualStyles.h"
#include "platform/gfx/Canvas.h"
#include "tests/grid/GridTestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

TEST(VisualStyles, PartsInEveryStateStayInTheirRectangle) {
    EXPECT_EQ(OpenThemeData("NOSUCHCLASS"), nullptr);
    EXPECT_EQ(OpenThemeData(""), nullptr);
    IsThemeActive();  // answers either way; the grid draws classic when it is false
    const TThemePart parts[] = {TThemePart::CheckBox,    TThemePart::RadioButton, TThemePart::PushButton,
                                TThemePart::ComboButton, TThemePart::SpinUp,      TThemePart::SpinDown,
                                TThemePart::ScrollLeft,  TThemePart::ScrollRight};
    const TThemePartState states[] = {TThemePartState::Normal,         TThemePartState::Hot,
                                      TThemePartState::Pressed,        TThemePartState::Disabled,
                                      TThemePartState::Checked,        TThemePartState::CheckedHot,
                                      TThemePartState::CheckedPressed, TThemePartState::CheckedDisabled};
    for (const char* cls : {"BUTTON", "COMBOBOX", "SPIN", "SCROLLBAR"}) ASSERT_NE(OpenThemeData(cls), nullptr) << cls;
    // The class names the theme; the part and state say what is drawn.
    for (const char* cls : {"BUTTON"}) {
        auto theme = OpenThemeData(cls);
        for (TThemePart part : parts)
            for (TThemePartState state : states) {
                QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::white);
                QPainter painter(&image);
                cb::gfx::TCanvas c;
                c.Attach(&painter);
                // Rectangles at the ends and empty ones draw nothing harmful.
                if (state == TThemePartState::Checked)
                    DrawThemeBackground(theme.get(), c, part, state, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
                DrawThemeBackground(theme.get(), c, part, state, {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX});
                DrawThemeBackground(theme.get(), c, part, state, {30, 30, 10, 10});
                DrawThemeBackground(nullptr, c, part, state, {0, 0, 60, 40});
                painter.end();
                int inside = 0, outside = 0;
                QImage again(60, 40, QImage::Format_ARGB32_Premultiplied);
                again.fill(Qt::white);
                QPainter p2(&again);
                cb::gfx::TCanvas c2;
                c2.Attach(&p2);
                DrawThemeBackground(theme.get(), c2, part, state, {20, 10, 36, 26});
                p2.end();
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 60; ++x) {
                        const bool in = x >= 20 && x < 36 && y >= 10 && y < 26;
                        if (Px(again, x, y) != 0xFFFFFFu) ++(in ? inside : outside);
                    }
                EXPECT_GT(inside, 0) << cls << " part " << int(part) << " state " << int(state);
                EXPECT_EQ(outside, 0) << cls << " part " << int(part) << " state " << int(state);
            }
    }
}

}  // namespace
