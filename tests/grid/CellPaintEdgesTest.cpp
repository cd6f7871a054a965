// Painting with paint events that change the grid under the paint, or hand
// back values at the ends of what they take.
#include "grid/ExtStringGrid.h"
#include "grid/draw/GridImageList.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

using namespace cb::grid;

// Each case gets a fresh 300 x 200 grid of 4 columns and 5 rows with the same marked-up text in
// every cell, then its handler, then one render. Handlers that drop to one row or column do so
// while the paint still walks the other cells.
TEST(CellPaintEdges, PaintEventsThatShrinkTheGridOrHandBackEnds) {
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&)> set;
    } cases[] = {
        {"colour event takes the rows",
         [](TExtStringGrid& g) {
             // Cutting the rows to one from the colour event means the paint, which set out over 5
             // rows, goes on with rows that are gone.
             g.OnGetCellColor = [&g](QObject*, int, int, TGridDrawState, TBrush&, TFont&) { g.SetRowCount(1); };
         }},
        {"colour event takes the columns",
         [](TExtStringGrid& g) {
             g.OnGetCellColor = [&g](QObject*, int, int, TGridDrawState, TBrush&, TFont&) { g.SetColCount(1); };
         }},
        {"draw event takes rows and columns",
         [](TExtStringGrid& g) {
             // Both counts are cut in one draw call, columns first, so the paint loses rows and
             // columns at once.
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
                 // An INT_MAX pen on all four sides pushes any sum of the width with cell
                 // coordinates to the end of int.
                 pen.SetWidth(INT_MAX);
                 b = cbLeft | cbTop | cbRight | cbBottom;
             };
         }},
        {"border pens of the widest width",
         [](TExtStringGrid& g) {
             g.OnGetCellBorder = [](QObject*, int, int, cb::gfx::TPen&, TCellBorders& b) {
                 b = cbLeft | cbTop | cbRight | cbBottom;
             };
             // The first event only turns on all four borders; the widths come from this second
             // event, one INT_MAX pen per side.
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
    // SCOPED_TRACE puts the case's name on any failure in this pass of the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        g.resize(300, 200);
        g.SetColCount(4);
        g.SetRowCount(5);
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 4; ++col) g.SetCells(col, r, "<b>x</b>\xF0\x9F\x98\x80");
        // The handler goes in only after the cells are filled, so filling the grid never runs it.
        c.set(g);
        const QImage img = g.RenderToImage();
        // The only check is that rendering finishes and gives back an image.
        EXPECT_FALSE(img.isNull());
    }
}

// A paint event of a cell that takes the cell's graphic away (or the rows
// that hold it) while the cell is being drawn, at its first, second or
// third call for the cell: the graphic is not drawn from what is gone.
TEST(CellPaintEdges, PaintEventsThatTakeTheCellsGraphicAway) {
    // What the event does at its nth call for cell (1, 1).
    struct TTaker {
        // The grid is held by raw pointer, so a TTaker is only used while its grid exists.
        TExtStringGrid* Grid;
        bool Rows;
        int Nth;
        int Calls = 0;
        void operator()(int col, int row) {
            // The && stops before ++Calls for other cells, so only calls for (1, 1) are counted,
            // and the action runs once. With Nth 2: the first call makes Calls 1 and returns, the
            // second makes it 2 and acts, the third makes it 3 and returns.
            if (col != 1 || row != 1 || ++Calls != Nth) return;
            if (Rows)
                Grid->SetRowCount(1);
            else
                Grid->RemoveCellGraphic(1, 1);
        }
    };
    const struct {
        const char* name;
        TCellType kind;
        // The TTaker comes in a shared_ptr so that every copy of the handler's lambda inside the
        // std::function counts on the same Calls.
        std::function<void(TExtStringGrid&, std::shared_ptr<TTaker>)> set;
    } cases[] = {
        {"display text event, progress bar", ctProgress,
         [](TExtStringGrid& g, std::shared_ptr<TTaker> take) {
             g.OnGetDisplText = [take](QObject*, int col, int row, std::string&) { (*take)(col, row); };
         }},
        {"display text event, data image", ctDataImage,
         [](TExtStringGrid& g, std::shared_ptr<TTaker> take) {
             g.OnGetDisplText = [take](QObject*, int col, int row, std::string&) { (*take)(col, row); };
         }},
        {"password event, check box", ctCheckBox,
         [](TExtStringGrid& g, std::shared_ptr<TTaker> take) {
             g.OnIsPasswordCell = [take](QObject*, int row, int col, bool&) { (*take)(col, row); };
         }},
        {"check-true event, data check box", ctDataCheckBox,
         [](TExtStringGrid& g, std::shared_ptr<TTaker> take) {
             g.OnGetCheckTrue = [take](QObject*, int col, int row, std::string&) { (*take)(col, row); };
         }},
        {"can-edit event, radio group", ctRadio,
         [](TExtStringGrid& g, std::shared_ptr<TTaker> take) {
             g.OnCanEditCell = [take](QObject*, int row, int col, bool&) { (*take)(col, row); };
         }},
        {"alignment event, rotated text", ctRotated,
         [](TExtStringGrid& g, std::shared_ptr<TTaker> take) {
             g.OnGetAlignment = [take](QObject*, int row, int col, TAlignment&, TVAlignment&) { (*take)(col, row); };
         }},
        {"display text event, rotated text", ctRotated,
         [](TExtStringGrid& g, std::shared_ptr<TTaker> take) {
             g.OnGetDisplText = [take](QObject*, int col, int row, std::string&) { (*take)(col, row); };
         }},
    };
    // Two ways of taking, three call numbers and seven cases give 42 renders.
    for (const bool rows : {false, true})
        for (int nth = 1; nth <= 3; ++nth)
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (rows ? ", takes the rows" : ", takes the graphic") + " at call " +
                             std::to_string(nth));
                TExtStringGrid g;
                g.resize(300, 200);
                g.SetColCount(4);
                g.SetRowCount(5);
                // "50" is the text a progress bar reads as its value.
                g.SetCells(1, 1, "50");
                TGridImageList images(16, 16);
                // The grid only points at the image list, which lives on the stack.
                g.GridImages = &images;
                TCellGraphic* graphic = g.CreateCellGraphic(1, 1);
                graphic->CellType = c.kind;
                // Radio items are set for every kind; only the radio case reads them.
                graphic->RadioItems = {"a", "b", "c"};
                auto take = std::make_shared<TTaker>(TTaker{&g, rows, nth});
                c.set(g, take);
                const QImage img = g.RenderToImage();
                EXPECT_FALSE(img.isNull());
                // images is declared after g and so is destroyed first; clearing the pointer keeps
                // g's destructor from reaching the freed list.
                g.GridImages = nullptr;
            }
}
