// Where a mark's text lands in its box, in the drawn picture: centred on
// what is left of the box after the symbol, and turned about the box's
// centre at the marks' angle.
#include "chart/component/AxisPanel.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace cb::chart;

namespace {

// Bounds of the red text pixels inside r.
TRect RedInside(const QImage& img, const TRect& r) {
    TRect b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, img.height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, img.width()); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110) {
                b.Left = std::min(b.Left, x);
                b.Top = std::min(b.Top, y);
                b.Right = std::max(b.Right, x + 1);
                b.Bottom = std::max(b.Bottom, y + 1);
            }
        }
    return b;
}

struct MarkChart {
    TAxisPanel chart;
    TBarSeries* s;
    const TRect box{120, 60, 260, 180};
    MarkChart() {
        chart.resize(400, 300);
        chart.SetView3D(false);
        s = chart.CreateSeries<TBarSeries>();
        s->SetSeriesColor(cb::gfx::clBlue);
        s->AddValue(5, "WWWW");
        TSeriesMarks& m = s->Marks();
        m.SetVisible(true);
        m.SetTransparent(false);
        m.SetColor(clWhite);
        m.Font().SetColor(clRed);
        m.Font().SetSize(14);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        // The mark is held in a box of its own.
        TSeriesMarkPosition& p = *m.Positions().PositionAt(0);
        p.Custom = true;
        p.LeftTop = {box.Left, box.Top};
        p.Width = box.Right - box.Left;
        p.Height = box.Bottom - box.Top;
    }
    QImage Draw(const std::string& name) {
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        if (std::getenv("CB_SAVE_PICTURES")) b->Image().save(QString::fromStdString("/tmp/marktext_" + name + ".png"));
        return b->Image().copy();
    }
};

}  // namespace

// Level text: centred between the box's left (+2, and past the symbol and
// 4 more when the symbol shows) and its right, its top at the box's top
// plus the frame's width.
TEST(MarkTextPlacement, TextStartsAfterTheSymbol) {
    for (const bool symbol : {false, true}) {
        SCOPED_TRACE(symbol ? "symbol" : "no symbol");
        MarkChart c;
        c.s->Marks().Symbol().SetVisible(symbol);
        const QImage img = c.Draw(symbol ? "symbol" : "plain");
        const TRect text = RedInside(img, c.box);
        ASSERT_LT(text.Left, text.Right);
        int left = c.box.Left + 2;
        if (symbol) {
            const TRect& sym = c.s->Marks().Symbol().Bounds();
            left += sym.Right - sym.Left + 4;
            EXPECT_GT(text.Left, sym.Right);
        }
        EXPECT_NEAR((text.Left + text.Right) / 2.0, (left + c.box.Right) / 2.0, 2.5);
        EXPECT_NEAR(text.Top, c.box.Top + 1, 5);  // the glyphs' own top space
    }
}

// Turned text: its line runs through the box's centre; at 90 degrees it
// reads upwards with its top half a box height left of the centre (plus 2),
// at 270 downwards with its top as far right.
TEST(MarkTextPlacement, TurnedTextAboutTheBoxCentre) {
    for (const int angle : {90, 270}) {
        SCOPED_TRACE(angle);
        MarkChart c;
        c.s->Marks().SetAngle(angle);
        c.s->Marks().Frame().Hide();
        const QImage img = c.Draw("angle" + std::to_string(angle));
        const TRect text = RedInside(img, {0, 0, img.width(), img.height()});
        ASSERT_LT(text.Left, text.Right);
        // Upright on the screen: taller than wide.
        EXPECT_GT(text.Bottom - text.Top, 2 * (text.Right - text.Left));
        const double mx = (c.box.Left + 2 + c.box.Right) / 2.0, my = (c.box.Top + c.box.Bottom) / 2.0;
        const double b = my - c.box.Bottom;  // the first line
        EXPECT_NEAR((text.Top + text.Bottom) / 2.0, my, 2.5);
        if (angle == 90) {
            const double x = mx + b + 2;  // the line's top edge
            EXPECT_GE(text.Left, x - 1);
            EXPECT_LE(text.Left, x + 6);
        } else {
            const double x = mx - b;
            EXPECT_LE(text.Right, x + 1);
            EXPECT_GE(text.Right, x - 6);
        }
    }
}
