// A pointer drawn with an outline of another colour: the fill meets the
// outline on every side, the lower right edges included, with no white
// pixel between them and no fill past the outline.
#include "ChartTestSupport.h"

#include "chart/series/SeriesPointer.h"

#include <gtest/gtest.h>

using namespace cb::chart;
using charttest::Render;

TEST(PointerOutlineMeetsFill, EachFigureIsClosedOnEverySide) {
    for (TSeriesPointerStyle style :
         {psRectangle, psTriangle, psDownTriangle, psDiamond, psLeftTriangle, psRightTriangle}) {
        for (int size : {2, 3, 6, 11}) {
            SCOPED_TRACE(testing::Message() << "style " << int(style) << ", size " << size);
            Render r(100, 100);
            TSeriesPointer p(nullptr);
            p.Pen().SetColor(clBlue);
            p.ApplyPenAndBrush(r.canvas, clRed);
            p.DrawShape(r.canvas, false, 50, 50, size, size, clRed, style);
            // Row by row: between the first and the last pixel drawn there
            // is no white, and the row's ends are the outline's.
            int rows = 0;
            for (int y = 50 - size - 1; y <= 50 + size + 1; ++y) {
                int first = -1, last = -1;
                for (int x = 50 - size - 1; x <= 50 + size + 1; ++x)
                    if (r.At(x, y) != clWhite) {
                        if (first < 0) first = x;
                        last = x;
                    }
                if (first < 0) continue;
                ++rows;
                EXPECT_EQ(r.At(first, y), clBlue) << "left end of row " << y;
                EXPECT_EQ(r.At(last, y), clBlue) << "right end of row " << y;
                for (int x = first; x <= last; ++x) EXPECT_NE(r.At(x, y), clWhite) << x << "," << y;
            }
            EXPECT_GE(rows, size);
        }
    }
}

// The diamond of size 6 through its right corner: filled up to the
// outline's pixel (no white pixel before it, as there once was).
TEST(PointerOutlineMeetsFill, DiamondRowThroughTheRightCorner) {
    Render r(100, 100);
    TSeriesPointer p(nullptr);
    p.Pen().SetColor(clBlue);
    p.ApplyPenAndBrush(r.canvas, clRed);
    p.DrawShape(r.canvas, false, 50, 50, 6, 6, clRed, psDiamond);
    EXPECT_EQ(r.At(44, 50), clBlue);
    for (int x = 45; x <= 55; ++x) EXPECT_EQ(r.At(x, 50), clRed) << x;
    EXPECT_EQ(r.At(56, 50), clBlue);
    EXPECT_EQ(r.At(57, 50), clWhite);
}
