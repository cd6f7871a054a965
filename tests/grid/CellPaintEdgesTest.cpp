// Painting with paint events that change the grid under the paint, or hand
// back values at the ends of what they take.
#include "grid/ExtStringGrid.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace cb::grid;

TEST(CellPaintEdges, PaintEventsThatShrinkTheGridOrHandBackEnds) {
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&)> set;
    } cases[] = {
        {"colour event takes the rows",
         [](TExtStringGrid& g) {
             g.OnGetCellColor = [&g](QObject*, int, int, TGridDrawState, TBrush&, TFont&) { g.SetRowCount(1); };
         }},
        {"colour event takes the columns",
         [](TExtStringGrid& g) {
             g.OnGetCellColor = [&g](QObject*, int, int, TGridDrawState, TBrush&, TFont&) { g.SetColCount(1); };
         }},
        {"draw event takes rows and columns",
         [](TExtStringGrid& g) {
             g.OnDrawCell = [&g](QObject*, int, int, TRect, TGridDrawState) {
                 g.SetColCount(1);
                 g.SetRowCount(1);
             };
         }},
        {"alignment event takes the rows",
         [](TExtStringGrid& g) {
             g.OnGetAlignment = [&g](QObject*, int, int, TAlignment&, TVAlignment&) { g.SetRowCount(1); };
         }},
        {"border pen of the widest width",
         [](TExtStringGrid& g) {
             g.OnGetCellBorder = [](QObject*, int, int, cb::gfx::TPen& pen, TCellBorders& b) {
                 pen.SetWidth(INT_MAX);
                 b = cbLeft | cbTop | cbRight | cbBottom;
             };
         }},
        {"border pens of the widest width",
         [](TExtStringGrid& g) {
             g.OnGetCellBorder = [](QObject*, int, int, cb::gfx::TPen&, TCellBorders& b) {
                 b = cbLeft | cbTop | cbRight | cbBottom;
             };
             g.OnGetCellBorderProp = [](QObject*, int, int, cb::gfx::TPen& l, cb::gfx::TPen& t, cb::gfx::TPen& r,
                                        cb::gfx::TPen& bt) {
                 for (cb::gfx::TPen* p : {&l, &t, &r, &bt}) p->SetWidth(INT_MAX);
             };
         }},
        {"custom draw takes the rows",
         [](TExtStringGrid& g) {
             g.OnCustomCellDraw = [&g](QObject*, TCanvas&, int, int, TGridDrawState, TRect, bool) { g.SetRowCount(1); };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        g.resize(300, 200);
        g.SetColCount(4);
        g.SetRowCount(5);
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 4; ++col) g.SetCells(col, r, "<b>x</b>\xF0\x9F\x98\x80");
        c.set(g);
        const QImage img = g.RenderToImage();
        EXPECT_FALSE(img.isNull());
    }
}
