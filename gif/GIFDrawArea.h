#pragma once
// Where GIF drawing may go on a canvas, and tiled drawing that costs what
// the canvas shows, not what the rectangle asks for.
//
// A rectangle is taken with each edge held to +-2^29, so that widths,
// heights and a frame's offsets stay within an int. Tiles are drawn only
// where the canvas can show them (its device and clip, through the
// painter's transformation); many small tiles are drawn as blocks of them.
#include "platform/gfx/Geometry.h"

#include <cstdint>

class QImage;

namespace cb::gfx {
class TCanvas;
}

namespace cb::gif {

constexpr int kDrawCoordinateLimit = 1 << 29;

cb::gfx::TRect HeldDrawRect(const cb::gfx::TRect& r);

// The part of r the canvas's device holds, in the canvas's coordinates;
// with `clipped` also within the canvas's clip. Empty without a device.
cb::gfx::TRect DeviceArea(cb::gfx::TCanvas& canvas, const cb::gfx::TRect& r, bool clipped);

// One tile of `cell` (drawn at its own size) at every position
// (x0 + i * stepX, y0 + j * stepY), i, j >= 0, left of limit.Right and
// above limit.Bottom, as far as the canvas shows them. The steps are at
// least 1.
struct TTiling {
    std::int64_t X0 = 0, Y0 = 0;
    int StepX = 1, StepY = 1;
    cb::gfx::TRect Limit;
};
void DrawTiled(cb::gfx::TCanvas& canvas, const QImage& cell, const TTiling& tiling);

}  // namespace cb::gif
