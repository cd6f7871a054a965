#include "chart/canvas/PlotBlend.h"

#include "chart/canvas/PlotCanvas3D.h"
#include "chart/core/PlotGeometry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Exception.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cb::chart {

namespace {

int BytesPerPixel(const cb::gfx::TBitmap& b) {
    return b.PixelFormat() == cb::gfx::pf24bit ? 3 : 4;
}

cb::gfx::TBitmap* BufferOf(TPlotCanvas& canvas) {
    auto* screen = dynamic_cast<TPlotCanvas3D*>(&canvas);
    return screen ? screen->Buffer() : nullptr;
}

// Pixel memory for the copies blends make, kept from one blend to the
// next: a fresh picture of a chart's size costs a fault for each of its
// memory pages every time, more than copying it. A blend takes two slots
// (the background, and the drawing it mixes with it) while it lives, and
// blends nest (a box seen through and its shadow); a blend past the last
// slot, or larger than a slot keeps, has memory of its own.
constexpr int kStoreSlots = 8;
constexpr std::size_t kKeptPixels = std::size_t(1) << 20;
struct TBlendStores {
    std::vector<std::uint32_t> Memory[kStoreSlots];
    bool Used[kStoreSlots / 2] = {};
};
thread_local TBlendStores tStores;

int TakeSlots() {
    for (int pair = 0; pair < kStoreSlots / 2; ++pair)
        if (!tStores.Used[pair]) {
            tStores.Used[pair] = true;
            return 2 * pair;
        }
    return -1;
}

void GiveSlots(int slot) {
    if (slot >= 0) tStores.Used[slot / 2] = false;
}

// A 32-bit picture of w x h, over the slot's memory when it keeps one
// that large.
void MakeImage(cb::gfx::TBitmap& b, int slot, int w, int h) {
    b.SetPixelFormat(cb::gfx::pf32bit);
    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    if (slot < 0 || pixels > kKeptPixels) {
        b.Image() = QImage(w, h, QImage::Format_RGB32);
        return;
    }
    std::vector<std::uint32_t>& memory = tStores.Memory[slot];
    if (memory.size() < pixels) memory.resize(pixels);
    b.Image() = QImage(reinterpret_cast<uchar*>(memory.data()), w, h, qsizetype(w) * 4, QImage::Format_RGB32);
}

// Copies the rectangle r (within the image) of a raster image into dst,
// made in the slot, in the format the canvases draw on, so that mixing it
// back and drawing it takes no conversion.
void CopyRegion(const QImage& src, const TRect& r, cb::gfx::TBitmap& dst, int slot) {
    MakeImage(dst, slot, r.Width(), r.Height());
    QImage& out = dst.Image();
    const bool rows = src.format() == QImage::Format_RGB32;
    for (int y = 0; y < r.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (rows) {
            std::copy_n(reinterpret_cast<const QRgb*>(src.constScanLine(r.Top + y)) + r.Left, r.Width(), row);
        } else {
            for (int x = 0; x < r.Width(); ++x) row[x] = src.pixel(r.Left + x, r.Top + y) | 0xFF000000u;
        }
    }
}

}  // namespace

TPlotBlend::TPlotBlend(TPlotCanvas& canvas, const TRect& r) : FCanvas(canvas), FSlot(TakeSlots()) {
    SetRectangle(r);
}

TPlotBlend::~TPlotBlend() {
    FCopy.reset();
    GiveSlots(FSlot);
}

void TPlotBlend::SetRectangle(const TRect& rect) {
    TRect r = NormalizeRect(HeldRect(rect));
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::max(r.Right, 0);
    r.Bottom = std::max(r.Bottom, 0);
    if (r.Width() <= 0) r.Right = r.Left + 1;
    if (r.Height() <= 0) r.Bottom = r.Top + 1;
    cb::gfx::TBitmap* buffer = BufferOf(FCanvas);
    const QImage* source = nullptr;
    if (buffer) {
        r.Right = std::min(r.Right, buffer->Width());
        r.Bottom = std::min(r.Bottom, buffer->Height());
    } else {
        const TRect& b = FCanvas.Bounds();
        if (b.Right > b.Left) r.Right = std::min(r.Right, b.Right);
        if (b.Bottom > b.Top) r.Bottom = std::min(r.Bottom, b.Bottom);
    }
    FRect = r;
    FValid = r.Width() > 0 && r.Height() > 0;
    if (!FValid) return;
    if (buffer) {
        source = &buffer->Image();
    } else if (FCanvas.ReferenceCanvas()) {
        FCanvas.ReferenceCanvas()->Painter();  // make sure the raster image is there
        source = FCanvas.ReferenceCanvas()->RasterImage();
    }
    // Nothing is drawn outside the picture: the blend keeps to it.
    if (source) {
        r.Right = std::min(r.Right, source->width());
        r.Bottom = std::min(r.Bottom, source->height());
        FRect = r;
    }
    if (!source || r.Width() <= 0 || r.Height() <= 0) {
        FValid = false;
        return;
    }
    FCopy = std::make_unique<cb::gfx::TBitmap>();
    CopyRegion(*source, r, *FCopy, FSlot);
}

void TPlotBlend::DoBlend(int transparency) {
    if (FCanvas.Metafiling() || !FValid || !FCopy) return;
    transparency = std::clamp(transparency, 0, 100);
    cb::gfx::TBitmap* buffer = BufferOf(FCanvas);
    const unsigned align = FCanvas.GetTextAlignment();
    if (buffer) {
        BlendBitmaps(*FCopy, *buffer, FRect.Left, FRect.Top, 100 - transparency);
    } else {
        cb::gfx::TCanvas* c = FCanvas.ReferenceCanvas();
        if (!c) return;
        c->Painter();
        const QImage* image = c->RasterImage();
        if (!image || !image->rect().contains(QRect(FRect.Left, FRect.Top, FRect.Width(), FRect.Height()))) return;
        cb::gfx::TBitmap temp;
        CopyRegion(*image, FRect, temp, FSlot < 0 ? -1 : FSlot + 1);
        BlendBitmaps(*FCopy, temp, 0, 0, 100 - transparency);
        FCanvas.DrawGraphic(FRect.Left, FRect.Top, &temp);
    }
    // A device that lost its text state while the picture was drawn back
    // gets the chart font and the alignment again.
    if (FCanvas.GetTextAlignment() != align) {
        if (TPlotFont* font = FCanvas.ChartFont()) FCanvas.AssignFont(*font);
        FCanvas.SetTextAlignment(align);
    }
}

void BlendBitmaps(cb::gfx::TBitmap& copy, cb::gfx::TBitmap& target, int x, int y, double amount) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    const int w = std::min(copy.Width(), target.Width() - x);
    const int h = std::min(copy.Height(), target.Height() - y);
    if (w <= 0 || h <= 0) return;
    // The share of the background, 0 to 100: a mix past either end would
    // run a byte over; an amount that is no number keeps the drawing.
    const int t = std::isnan(amount) ? 0 : 100 - int(std::rint(std::clamp(amount, 0.0, 100.0)));
    const int cb = BytesPerPixel(copy);
    const int tb = BytesPerPixel(target);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* src = copy.ScanLine(row);
        std::uint8_t* dst = target.ScanLine(y + row) + x * tb;
        for (int col = 0; col < w; ++col) {
            std::uint8_t* d = dst + col * tb;
            const std::uint8_t* s = src + col * cb;
            if (d[0] == 255 && d[1] == 255 && d[2] == 255) d[2] = 254;
            for (int k = 0; k < 3; ++k) d[k] = std::uint8_t(d[k] + t * (int(s[k]) - int(d[k])) / 100);
        }
    }
}

namespace {

struct Contributor {
    int pixel;
    int weight;
};

float Triangle(float x) {
    x = std::fabs(x);
    return x < 1 ? 1 - x : 0;
}

float Sinc(float t) {
    return t == 0 ? 1.0f : std::sin(t) / t;
}

float Lanczos3(float x) {
    if (x == 0) return 1;
    if (std::fabs(x) < 3) {
        const float px = float(M_PI) * x;
        return Sinc(px) * Sinc(px / 3);
    }
    return 0;
}

std::vector<std::vector<Contributor>> Contributors(int dstSize, int srcSize, double scale, bool fast) {
    const double support = fast ? 1.0 : 3.0;
    auto filter = [fast](double v) { return fast ? Triangle(float(v)) : Lanczos3(float(v)); };
    std::vector<std::vector<Contributor>> list(dstSize);
    auto mirror = [srcSize](int j) {
        if (j < 0) j = -j;
        if (j >= srcSize) j = 2 * srcSize - j - 1;
        return std::clamp(j, 0, srcSize - 1);  // a source smaller than the support
    };
    for (int i = 0; i < dstSize; ++i) {
        const double m = i / scale;
        if (scale >= 1) {
            for (int j = int(std::floor(m - support)); j <= int(std::ceil(m + support)); ++j) {
                const int w = Round(filter(m - j) * 1000);
                if (w != 0) list[i].push_back({mirror(j), w});
            }
        } else {
            const double s = support / scale;
            for (int j = int(std::floor(m - s)); j <= int(std::ceil(m + s)); ++j) {
                const int w = Round(filter((m - j) * scale) * 1000 * scale);
                if (w != 0) list[i].push_back({mirror(j), w});
            }
        }
    }
    return list;
}

std::uint8_t ClampSum(long sum) {
    if (sum >= 255001) return 255;
    if (sum < 0) return 0;
    return std::uint8_t(sum / 1000);
}

}  // namespace

void SmoothStretch(cb::gfx::TBitmap& source, cb::gfx::TBitmap& destination, bool fast) {
    const int sw = source.Width(), sh = source.Height();
    const int dw = destination.Width(), dh = destination.Height();
    if (sw <= 0 || sh <= 0) throw cb::rtl::Exception("SmoothStretch: Source bitmap too small");
    if (dw <= 0 || dh <= 0) throw cb::rtl::Exception("SmoothStretch: Destination bitmap too small");
    source.SetPixelFormat(cb::gfx::pf24bit);
    destination.SetPixelFormat(cb::gfx::pf24bit);
    // One column (or row) made of several takes them all: the scale of one
    // to the source's size, where the ends' scale would be 0.
    auto scale = [](int d, int s) { return s == 1 ? double(d) : d == 1 ? 1.0 / s : double(d - 1) / (s - 1); };
    const double sx = scale(dw, sw);
    const double sy = scale(dh, sh);
    const auto cols = Contributors(dw, sw, sx, fast);
    const auto rows = Contributors(dh, sh, sy, fast);
    std::vector<std::uint8_t> work(std::size_t(dw) * sh * 3);
    for (int y = 0; y < sh; ++y) {
        const std::uint8_t* src = source.ScanLine(y);
        for (int x = 0; x < dw; ++x) {
            long sum[3] = {0, 0, 0};
            for (const Contributor& c : cols[x])
                for (int k = 0; k < 3; ++k) sum[k] += long(c.weight) * src[c.pixel * 3 + k];
            for (int k = 0; k < 3; ++k) work[(std::size_t(y) * dw + x) * 3 + k] = ClampSum(sum[k]);
        }
    }
    for (int y = 0; y < dh; ++y) {
        std::uint8_t* dst = destination.ScanLine(y);
        for (int x = 0; x < dw; ++x) {
            long sum[3] = {0, 0, 0};
            for (const Contributor& c : rows[y])
                for (int k = 0; k < 3; ++k) sum[k] += long(c.weight) * work[(std::size_t(c.pixel) * dw + x) * 3 + k];
            for (int k = 0; k < 3; ++k) dst[x * 3 + k] = ClampSum(sum[k]);
        }
    }
}

}  // namespace cb::chart
