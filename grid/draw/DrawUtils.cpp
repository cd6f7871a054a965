/*
 * Small cell drawings on the platform canvas: a colour at half brightness, a bitmap over a
 * background with its top-left pixel as the transparent key (given directly or loaded from a Qt
 * resource), a pie showing a percentage, and a red zigzag under a range of UTF-8 characters.
 * Rectangles and coordinates are first held within plus or minus 2^28, so the sums below stay
 * inside an int.
 */
#include "grid/draw/DrawUtils.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/CaseFold.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>

namespace cb::grid {

namespace {

// A rectangle held far inside an int, so sizes and centres cannot pass it.
TRect heldRect(const TRect& r) {
    constexpr int kLimit = 1 << 28;
    return {std::clamp(r.Left, -kLimit, kLimit), std::clamp(r.Top, -kLimit, kLimit),
            std::clamp(r.Right, -kLimit, kLimit), std::clamp(r.Bottom, -kLimit, kLimit)};
}

}  // namespace

// Each RGB channel is shifted right by one, so (200, 100, 51) becomes (100, 50, 25).
TColor HalveColor(TColor color) {
    TColor c = cb::gfx::ColorToRGB(color);
    return cb::gfx::RGB(cb::gfx::GetRValue(c) >> 1, cb::gfx::GetGValue(c) >> 1, cb::gfx::GetBValue(c) >> 1);
}

void DrawBitmapTransparent(cb::gfx::TCanvas& canvas, const cb::gfx::TBitmap& bitmap, TColor background,
                           const TRect& at) {
    if (bitmap.Empty()) return;
    const TRect rect = heldRect(at);
    // The top-left pixel gives the transparent key. The background is filled only over the
    // bitmap's own size at the rectangle's top-left, so keyed pixels show it.
    TColor key = cb::gfx::FromQColor(QColor(bitmap.Image().pixel(0, 0)));
    canvas.Brush().SetStyle(cb::gfx::bsSolid);
    canvas.Brush().SetColor(background);
    canvas.FillRect(cb::gfx::Bounds(rect.Left, rect.Top, bitmap.Width(), bitmap.Height()));
    canvas.DrawTransparent(rect.Left, rect.Top, bitmap, key);
}

void DrawResourceBitmapTransparent(cb::gfx::TCanvas& canvas, TColor background, const TRect& rect,
                                   std::string_view name) {
    if (name.empty()) return;
    const QImage image(QStringLiteral(":/") + QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (image.isNull()) return;
    cb::gfx::TBitmap bitmap;
    bitmap.SetImage(image);
    DrawBitmapTransparent(canvas, bitmap, background, rect);
}

void DrawPieProgress(cb::gfx::TCanvas& canvas, const TRect& at, TColor fill, int percent) {
    const TRect r = heldRect(at);
    const double pi = 3.14159265358979323846;
    int cx = r.Left + r.Width() / 2;
    int cy = r.Top + r.Height() / 2;
    // The angle runs clockwise from the top. For example, percent 25 in a 20 by 20 rectangle gives
    // centre (10, 10) and end point (10 + 11, 10) = (21, 10); the extra half added to each half
    // size puts the point on or just past the rim.
    double a = std::clamp(percent, 0, 100) / 100.0 * 2 * pi;
    int ex = cx + int(std::lround((r.Width() + 1) / 2.0 * std::sin(a)));
    int ey = cy - int(std::lround((r.Height() + 1) / 2.0 * std::cos(a)));
    canvas.Pen().SetColor(cb::gfx::clGray);
    canvas.Pen().SetWidth(1);
    if (percent > 0) {
        canvas.Brush().SetStyle(cb::gfx::bsSolid);
        canvas.Brush().SetColor(fill);
        // At 100 both radii coincide, so the full ellipse is filled instead.
        if (percent >= 100)
            canvas.Ellipse(r);
        else
            canvas.Pie(r.Left, r.Top, r.Right, r.Bottom, ex, ey, cx, r.Top);
    }
    // The outline and the hand are drawn for any percent with a clear brush, keeping the fill; the
    // brush is left solid afterwards.
    canvas.Brush().SetStyle(cb::gfx::bsClear);
    canvas.Ellipse(r);
    canvas.MoveTo(cx, r.Top);
    canvas.LineTo(cx, cy);
    canvas.LineTo(ex, ey);
    canvas.Brush().SetStyle(cb::gfx::bsSolid);
}

void DrawErrorUnderline(cb::gfx::TCanvas& canvas, std::string_view text, int length, int start, int offset,
                        const TRect& rect) {
    if (length <= 0 || text.empty()) return;
    // Start and length count characters; the text is UTF-8.
    const long long chars = (long long)cb::rtl::Utf8CharCount(text);
    const auto bytesBefore = [&](long long index) {
        std::size_t at = 0;
        for (long long n = 0; n < index && at < text.size(); ++n) at += cb::rtl::Utf8CharLength(text, at);
        return std::min(at, text.size());
    };
    // Positions past the text's end stand 4 pixels after its last character.
    auto xOf = [&](long long index) {
        if (index >= chars) return canvas.TextWidth(text.substr(0, bytesBefore(chars - 1))) + 4;
        return canvas.TextWidth(text.substr(0, bytesBefore(std::max(index, 0LL))));
    };
    // Coordinates held far inside an int, so the zigzag's sums cannot pass it.
    auto held = [](long long v) { return int(std::clamp(v, -(1LL << 28), 1LL << 28)); };
    const int sx = xOf(start);
    const int ex = xOf((long long)start + length - 1);
    const int baseY = held((long long)rect.Top + canvas.TextHeight("X") + offset);
    const int left = held(rect.Left);
    canvas.Pen().SetColor(cb::gfx::clRed);
    canvas.Pen().SetWidth(2);
    int x = held((long long)left + sx);
    const int end = held((long long)left + ex);
    bool up = false;
    canvas.MoveTo(x, baseY + 3);
    // Zigzag in 3-pixel steps between baseY + 3 and baseY. With sx 0 and ex 7 it reaches x 3, 6
    // and 9; then the final step ends at 12 on the opposite level.
    while (x < end) {
        x += 3;
        up = !up;
        canvas.LineTo(x, up ? baseY : baseY + 3);
    }
    canvas.LineTo(x + 3, up ? baseY + 3 : baseY);
    canvas.Pen().SetWidth(1);
}

}  // namespace cb::grid
