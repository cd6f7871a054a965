// The chart's own screen canvas through the same table of ends as the
// export canvases, in the flat, orthogonal and rotated views, drawn into a
// picture and buffered as the panel draws it.
#include "ChartExportTestSupport.h"

#include "chart/canvas/PlotCanvas3D.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/core/DrawDeadline.h"
#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace cb::chart;

TEST(ScreenCanvas, CoordinatesAtTheEndsOfAnInt) {
    struct View {
        bool Is3D, Orthogonal, Buffered;
    };
    for (const View v : {View{false, true, false}, View{true, true, true}, View{true, false, false}}) {
        cb::gfx::TBitmap target(120, 80);
        TPlotCanvas3D c;
        c.SetBuffered(v.Buffered);
        TView3DOptions options;
        options.SetOrthogonal(v.Orthogonal);
        options.SetZoom(INT_MAX);
        options.SetPerspective(INT_MAX);
        options.SetHorizOffset(INT_MIN);
        const TRect r{0, 0, 120, 80};
        c.BeginDraw(&target.Canvas(), &options, clWhite, v.Is3D, r);
        c.SetProjectionCenter(INT_MAX, r, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
        c.RestoreDefaults();
        TDrawDeadline deadline;
        cetest::DrawAtTheEnds(c);
        c.RestoreDefaults();
        c.EndDraw(&target.Canvas(), &target.Canvas(), r);
        EXPECT_FALSE(deadline.CutShort());
    }
}

}  // namespace
