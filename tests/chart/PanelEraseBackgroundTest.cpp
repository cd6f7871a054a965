// The panels' erase-background option: off (as made), a panel without a
// colour leaves its background unfilled; on, the window's own background is
// painted first on the screen, where the chart draws nothing.
#include "chart/component/Chart.h"
#include "chart/panel/CustomPlotPanel.h"
#include "platform/rtl/ScopeGuard.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace cb::chart;

TEST(PanelEraseBackground, APanelWithoutColourIsErasedOnlyWhenAsked) {
    const auto restore =
        cb::rtl::OnScopeExit([was = PlotPanelOptions().EraseBackground] { PlotPanelOptions().EraseBackground = was; });
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "erased" : "as made");
        PlotPanelOptions().EraseBackground = erase;
        QWidget window;
        window.resize(400, 300);
        QPalette below = window.palette();
        below.setColor(QPalette::Window, Qt::green);
        window.setPalette(below);
        window.setAutoFillBackground(true);
        auto* chart = new TChart(&window);
        chart->setGeometry(0, 0, 400, 300);
        chart->SetView3D(false);
        chart->SetColor(clNone);
        QPalette own = chart->palette();
        own.setColor(QPalette::Window, Qt::magenta);
        chart->setPalette(own);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage picture = window.grab().toImage();
        // In the left margin, half way down: the chart draws nothing there.
        const QRgb shown = picture.pixel(6, 150) & 0xFFFFFF;
        if (erase)
            EXPECT_EQ(shown, 0xFF00FFu);
        else
            EXPECT_NE(shown, 0xFF00FFu);
    }
}
