/*
 * Works out where on a canvas GIF drawing can actually land and draws repeated tiles only over
 * that part. DeviceArea maps the painter's device rectangle back into canvas coordinates, narrows
 * it to the clip on request, and intersects it with the held request. DrawTiled turns that visible
 * area into index ranges of tiles with span. It then either draws each tile or, for many
 * non-overlapping tiles, renders a block of tiles once and draws it over and over.
 */
#include "gif/GIFDrawArea.h"

#include "platform/gfx/Canvas.h"
#include "platform/rtl/BoundedStep.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace cb::gif {

using cb::gfx::TRect;

namespace {

// Above this many tiles in view, tiles are drawn in blocks of about 256 x 256 pixels.
constexpr std::int64_t kTilesDrawnOneByOne = 1024;
constexpr int kBlockSide = 256;

// Rounds the quotient toward minus infinity: floorDiv(-7, 2) is -4, where plain division gives -3.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Clamps in double before converting, so very large transformed edges cannot overflow the int.
int held(double v) {
    return int(std::clamp(v, double(-kDrawCoordinateLimit), double(kDrawCoordinateLimit)));
}

// The indexes i >= 0 of the positions start + i * step that show on
// [from, to) with a tile `size` wide and stay left of `end`.
struct TSpan {
    std::int64_t First = 0, Last = -1;
};
TSpan span(std::int64_t start, int step, int size, std::int64_t from, std::int64_t to, std::int64_t end) {
    TSpan s;
    // First is the first tile whose right edge passes from: start 0, step 10, size 10 and from 25
    // give floorDiv(15, 10) + 1 = 2, the tile at [20, 30).
    s.First = std::max<std::int64_t>(0, floorDiv(from - size - start, step) + 1);
    // Last is the last tile that starts left of both to and end: to 35 gives floorDiv(34, 10) = 3,
    // the tile at 30.
    s.Last = floorDiv(std::min(to, end) - start - 1, step);
    return s;
}

}  // namespace

TRect HeldDrawRect(const TRect& r) {
    using cb::rtl::HoldInRange;
    return {HoldInRange(r.Left, -kDrawCoordinateLimit, kDrawCoordinateLimit),
            HoldInRange(r.Top, -kDrawCoordinateLimit, kDrawCoordinateLimit),
            HoldInRange(r.Right, -kDrawCoordinateLimit, kDrawCoordinateLimit),
            HoldInRange(r.Bottom, -kDrawCoordinateLimit, kDrawCoordinateLimit)};
}

TRect DeviceArea(cb::gfx::TCanvas& canvas, const TRect& r, bool clipped) {
    QPainter* p = canvas.HasDevice() ? canvas.Painter() : nullptr;
    if (!p || !p->isActive() || !p->device()) return {};
    const QPaintDevice* dev = p->device();
    bool invertible = false;
    // The device's pixel rectangle is mapped through the inverse of the painter's full transform;
    // a singular transform leaves nothing to draw.
    const QTransform toCanvas = p->combinedTransform().inverted(&invertible);
    if (!invertible) return {};
    QRectF area = toCanvas.mapRect(QRectF(0, 0, dev->width(), dev->height()));
    if (clipped && p->hasClipping()) area &= p->clipBoundingRect();
    if (area.isEmpty()) return {};
    const TRect a{held(std::floor(area.left())), held(std::floor(area.top())), held(std::ceil(area.right())),
                  held(std::ceil(area.bottom()))};
    const TRect h = HeldDrawRect(r);
    const TRect out{std::max(a.Left, h.Left), std::max(a.Top, h.Top), std::min(a.Right, h.Right),
                    std::min(a.Bottom, h.Bottom)};
    return out.IsEmpty() ? TRect{} : out;
}

void DrawTiled(cb::gfx::TCanvas& canvas, const QImage& cell, const TTiling& t) {
    if (cell.isNull()) return;
    // Steps below 1 are raised to 1, so span never divides by zero.
    const int stepX = std::max(t.StepX, 1), stepY = std::max(t.StepY, 1);
    const int w = cell.width(), h = cell.height();
    const TRect view = DeviceArea(
        canvas, {-kDrawCoordinateLimit, -kDrawCoordinateLimit, kDrawCoordinateLimit, kDrawCoordinateLimit}, true);
    if (view.IsEmpty()) return;
    const TSpan xs = span(t.X0, stepX, w, view.Left, view.Right, t.Limit.Right);
    const TSpan ys = span(t.Y0, stepY, h, view.Top, view.Bottom, t.Limit.Bottom);
    if (xs.Last < xs.First || ys.Last < ys.First) return;
    const TRect whole{0, 0, w, h};
    const std::int64_t count = (xs.Last - xs.First + 1) * (ys.Last - ys.First + 1);
    // Blocks are used only for more than 1024 visible tiles that do not overlap, and only under
    // cmSrcCopy.
    const bool blocks =
        count > kTilesDrawnOneByOne && w <= stepX && h <= stepY && canvas.CopyMode() == cb::gfx::cmSrcCopy;
    if (!blocks) {
        for (std::int64_t j = ys.First; j <= ys.Last; ++j)
            for (std::int64_t i = xs.First; i <= xs.Last; ++i) {
                const int x = int(t.X0 + i * stepX), y = int(t.Y0 + j * stepY);
                canvas.DrawImage({x, y, x + w, y + h}, cell, whole);
            }
        return;
    }
    // A block of kx by ky tiles, left see-through between them, drawn as one.
    const int kx = std::max(1, kBlockSide / stepX), ky = std::max(1, kBlockSide / stepY);
    QImage block(kx * stepX, ky * stepY, QImage::Format_ARGB32_Premultiplied);
    block.fill(Qt::transparent);
    {
        QPainter b(&block);
        for (int j = 0; j < ky; ++j)
            for (int i = 0; i < kx; ++i) b.drawImage(i * stepX, j * stepY, cell);
    }
    // Blocks start at multiples of kx and ky tiles, so the first block may hold tiles before
    // First; by span's rule those lie wholly before the view's edge.
    for (std::int64_t j = ys.First - ys.First % ky; j <= ys.Last; j += ky)
        for (std::int64_t i = xs.First - xs.First % kx; i <= xs.Last; i += kx) {
            // The last block of a row or column holds only the tiles still asked for.
            const int cols = int(std::min<std::int64_t>(kx, xs.Last - i + 1));
            const int rows = int(std::min<std::int64_t>(ky, ys.Last - j + 1));
            // The size stops at the last tile's far edge and leaves out the gap after it.
            const int bw = (cols - 1) * stepX + w, bh = (rows - 1) * stepY + h;
            const int x = int(t.X0 + i * stepX), y = int(t.Y0 + j * stepY);
            canvas.DrawImage({x, y, x + bw, y + bh}, block, {0, 0, bw, bh});
        }
}

}  // namespace cb::gif
