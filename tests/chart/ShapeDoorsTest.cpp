// A chart box at the ends of what it accepts: rectangles and angles at the
// ends of their types, bevel, shadow and transparency past their ranges,
// each drawn plain, rounded, with a gradient and at a depth.
#include "ChartTestSupport.h"
#include "chart/panel/PlotShape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace cb::chart;

// Every int in ints is written to the bevel width, the transparency, the shadow size and the
// shadow transparency, and read back before any drawing. It is then passed as the last argument of
// DrawBoxOn for every style, gradient, box and angle, so the loop checks that no combination
// crashes or hangs.
TEST(ShapeDoors, BoxesAtTheEnds) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const TRect rects[] = {{10, 10, 50, 40},
                           {50, 40, 10, 10},
                           {0, 0, 0, 0},
                           {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                           {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                           {-40000, -40000, 40000, 40000}};
    // The angles include a full turn, magnitudes near the double limit, NaN and both infinities;
    // RotatedCorners' result is thrown away because only its surviving the call is tested.
    const double angles[] = {0, 30, -30, 360, 1e308, -1e308, kNaN, kInf, -kInf};
    const int ints[] = {INT_MIN, -1, 0, 1, 5, INT_MAX};
    charttest::Render r(60, 60, true);
    for (int v : ints) {
        TPlotShape shape;
        shape.SetBevel(bcRaised);
        shape.SetBevelWidth(v);
        shape.SetTransparency(v);
        shape.Shadow().SetSize(v);
        shape.Shadow().SetTransparency(v);
        // The setters must clamp: INT_MIN or INT_MAX has to come back with a shadow size of at
        // most 1000 in magnitude, and a bevel width and transparency within 0..100.
        EXPECT_LE(std::abs(shape.Shadow().Size()), 1000) << v;
        EXPECT_GE(shape.BevelWidth(), 0) << v;
        EXPECT_LE(shape.BevelWidth(), 100) << v;
        EXPECT_GE(shape.Transparency(), 0) << v;
        EXPECT_LE(shape.Transparency(), 100) << v;
        for (TChartObjectShapeStyle style : {fosRectangle, fosRoundRectangle})
            for (bool gradient : {false, true})
                for (const TRect& box : rects)
                    for (double angle : angles) {
                        SCOPED_TRACE(std::to_string(v) + " angle " + std::to_string(angle));
                        shape.SetShapeStyle(style);
                        shape.Gradient().SetVisible(gradient);
                        // The boxes include reversed corners and the full int range, whose width
                        // does not fit in an int, all drawn onto a 60 by 60 canvas.
                        shape.DrawBoxOn(r.canvas, box, angle, v);
                        (void)TPlotCustomShape::RotatedCorners(box, angle);
                    }
    }
}
