// A polygon filled and outlined with a one-pixel pen: a point names the
// pixel right of and below it, so the fill takes every pixel whose point
// lies inside and the outline runs through the corners' pixels. The fill
// meets the outline on every side (no white pixel between them, as a
// pointer's lower right edges once had) and never passes it, drawn straight
// into the image or by the painter (more corners than the direct path
// takes).
#include "GfxSupport.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

using namespace cb::gfx;
using gfxtest::px;

namespace {

constexpr TColor kFill = 0x00C000;
constexpr TColor kPen = 0x800000;

struct TShape {
    const char* name;
    std::vector<TPoint> pts;
};

// Small pointers and faces with slanted edges in every direction.
const TShape kShapes[] = {
    {"diamond of size 6", {{14, 20}, {20, 14}, {26, 20}, {20, 26}}},
    {"right triangle, slanted lower right", {{10, 10}, {22, 22}, {10, 22}}},
    {"right triangle, slanted upper left", {{10, 22}, {22, 10}, {22, 22}}},
    {"steep parallelogram", {{10, 10}, {20, 10}, {30, 30}, {20, 30}}},
    {"shallow parallelogram", {{5, 10}, {35, 20}, {35, 25}, {5, 15}}},
    {"concave arrow", {{10, 10}, {40, 10}, {25, 25}, {40, 40}, {10, 40}}},
    {"diamond of size 2", {{18, 20}, {20, 18}, {22, 20}, {20, 22}}},
};

// Where a point lies against a polygon: inside, outside or on an edge.
enum TPlace {
    plInside,
    plOutside,
    plEdge
};

TPlace PlaceOf(const std::vector<TPoint>& pts, int x, int y) {
    bool inside = false;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const TPoint& a = pts[i];
        const TPoint& b = pts[(i + 1) % n];
        const std::int64_t cross = std::int64_t(b.X - a.X) * (y - a.Y) - std::int64_t(b.Y - a.Y) * (x - a.X);
        if (cross == 0 && std::min(a.X, b.X) <= x && x <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= y &&
            y <= std::max(a.Y, b.Y))
            return plEdge;
        if ((a.Y > y) != (b.Y > y)) {
            // x of the edge at y, against the point's x, without division.
            const std::int64_t lhs = std::int64_t(x - a.X) * (b.Y - a.Y);
            const std::int64_t rhs = std::int64_t(b.X - a.X) * (y - a.Y);
            if ((b.Y > a.Y) ? lhs < rhs : lhs > rhs) inside = !inside;
        }
    }
    return inside ? plInside : plOutside;
}

// The same polygon through more corners than the direct path takes: each
// edge cut at its whole-pixel points.
std::vector<TPoint> Subdivided(const std::vector<TPoint>& pts) {
    std::vector<TPoint> out;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const TPoint& a = pts[i];
        const TPoint& b = pts[(i + 1) % n];
        const int steps = std::gcd(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
        for (int k = 0; k < steps; ++k) out.push_back({a.X + (b.X - a.X) / steps * k, a.Y + (b.Y - a.Y) / steps * k});
    }
    return out;
}

void Draw(TBitmap& b, const std::vector<TPoint>& pts, bool pen) {
    TCanvas& c = b.Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWhite);
    c.Pen().SetStyle(psClear);
    c.FillRect({0, 0, b.Width(), b.Height()});
    c.Brush().SetColor(kFill);
    c.Pen().SetStyle(pen ? psSolid : psClear);
    c.Pen().SetColor(kPen);
    c.Polygon(pts);
    c.ReleasePainter();
}

}  // namespace

TEST(PolygonFillMeetsOutline, EveryInsidePixelIsDrawnAndNoFillPassesTheOutline) {
    for (const TShape& shape : kShapes) {
        const std::vector<TPoint> many = Subdivided(shape.pts);
        for (bool painter : {false, true})
            for (bool pen : {true, false}) {
                if (painter && many.size() <= 16) continue;
                SCOPED_TRACE(std::string(shape.name) + (painter ? ", by the painter" : ", direct") +
                             (pen ? ", outlined" : ", fill only"));
                TBitmap b(50, 50);
                Draw(b, painter ? many : shape.pts, pen);
                int gaps = 0, spills = 0;
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 50; ++x) {
                        const TColor c = px(b, x, y);
                        const TPlace place = PlaceOf(shape.pts, x, y);
                        if (place == plInside && c == clWhite) ++gaps;
                        if (place == plOutside && c == kFill) ++spills;
                    }
                EXPECT_EQ(gaps, 0) << "white pixels inside";
                EXPECT_EQ(spills, 0) << "fill outside the polygon";
                // The outline runs through the corners' pixels (the
                // painter's own lines may leave a corner to the next edge).
                if (pen && !painter) {
                    for (const TPoint& p : shape.pts) EXPECT_EQ(px(b, p.X, p.Y), kPen) << p.X << "," << p.Y;
                }
            }
    }
}

// The diamond pointer of size 6, row by row through its right corner: fill
// up to the outline's pixel, nothing white between.
TEST(PolygonFillMeetsOutline, DiamondRowThroughTheRightCorner) {
    const std::vector<TPoint> diamond = {{14, 20}, {20, 14}, {26, 20}, {20, 26}};
    for (bool painter : {false, true}) {
        SCOPED_TRACE(painter ? "by the painter" : "direct");
        TBitmap b(50, 50);
        Draw(b, painter ? Subdivided(diamond) : diamond, true);
        EXPECT_EQ(px(b, 14, 20), kPen);
        for (int x = 15; x <= 25; ++x) EXPECT_EQ(px(b, x, 20), kFill) << x;
        EXPECT_EQ(px(b, 26, 20), kPen);
        EXPECT_EQ(px(b, 27, 20), clWhite);
        // One row below: the lower right edge's pixel is (25, 21).
        EXPECT_EQ(px(b, 24, 21), kFill);
        EXPECT_EQ(px(b, 25, 21), kPen);
        EXPECT_EQ(px(b, 26, 21), clWhite);
    }
}
