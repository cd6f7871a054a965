// Rendering frames to 8-bit images, drawing them, and the image's composed
// picture and Draw.
#include "gif/GIFDither.h"
#include "gif/GIFDrawArea.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFPainter.h"
#include "gif/GIFReduction.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BoundedStep.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cb::gif {

using cb::gfx::TRect;

namespace {

// The palette as an 8-bit picture's colour table (256 entries, black after
// the palette's).
QList<QRgb> colorTableOf(const TGIFPalette& palette) {
    QList<QRgb> t(256, qRgb(0, 0, 0));
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i)
        t[qsizetype(i)] = qRgb(palette[i][0], palette[i][1], palette[i][2]);
    return t;
}

// A 1-bit picture of the frame's size, all clear (bit 1: left out).
QImage emptyMask(int w, int h) {
    QImage mask(w, h, QImage::Format_Mono);
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mask.fill(0);
    return mask;
}

void setMaskBit(QImage& mask, int x, int y) {
    mask.scanLine(y)[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
}

// The bitmap with the pixels the mask leaves out made see-through.
QImage masked(const QImage& bitmap, const QImage& mask) {
    QImage out = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const std::uint8_t* bits = mask.constScanLine(y);
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (bits[x >> 3] & (0x80 >> (x & 7))) row[x] = 0;
    }
    return out;
}

}  // namespace

TGIFPalette TGIFSubImage::Palette() {
    if (FBitmap && !FBitmapPalette.empty()) return FBitmapPalette;
    if (!FPalette.empty()) return FPalette;
    if (FImage && FImage->DitheringInEffect()) return ReductionPalette(rkNetscape, QImage(), 0, {});
    if (FColorMap.Count() > 0) return FColorMap.ToPalette();
    return FImage ? FImage->Palette() : TGIFPalette{};
}

void TGIFSubImage::SetPalette(const TGIFPalette& palette) {
    if (palette == FPalette) return;
    FPalette = palette;
    if (!FBitmap || FBitmapPalette == palette) return;
    FreeBitmap();
    if (!FImage) return;
    FImage->FPaletteModified = true;
    FImage->Changed(this);
}

void TGIFSubImage::FreeBitmap() {
    FBitmap.reset();
    FBitmapPalette.clear();
    FMask.reset();
    FMaskNeeded = true;
}

void TGIFSubImage::FreeMask() {
    FMask.reset();
    FMaskNeeded = true;
}

void TGIFSubImage::Render() {
    FitPixels();
    const TGIFPalette palette = Palette();
    auto img = std::make_unique<QImage>(FWidth, FHeight, QImage::Format_Indexed8);
    img->setColorTable(colorTableOf(palette));
    const bool makeMask = FMaskNeeded && FTransparent && FGraphicControl;
    FMaskNeeded = false;
    FMask.reset();
    const int transparent = makeMask ? FGraphicControl->TransparentColorIndex() : -1;
    QImage mask = makeMask ? emptyMask(FWidth, FHeight) : QImage();
    bool left = false;
    for (int y = 0; y < FHeight; ++y) {
        if (y % 32 == 0) ReportRows(y, img->width(), img->height(), "Rendering...");
        const std::uint8_t* in = FPixels.data() + std::size_t(y) * std::size_t(FWidth);
        std::memcpy(img->scanLine(y), in, std::size_t(FWidth));
        if (!makeMask) continue;
        for (int x = 0; x < FWidth; ++x)
            if (in[x] == transparent) {
                setMaskBit(mask, x, y);
                left = true;
            }
    }
    if (left) FMask = std::make_unique<QImage>(std::move(mask));
    FBitmap = std::move(img);
    FBitmapPalette = palette;
}

void TGIFSubImage::RenderDithered() {
    FitPixels();
    const TGIFPalette palette = Palette();
    auto img = std::make_unique<QImage>(FWidth, FHeight, QImage::Format_Indexed8);
    img->setColorTable(colorTableOf(palette));
    img->fill(0);
    const bool makeMask = FMaskNeeded && FTransparent && FGraphicControl;
    FMaskNeeded = false;
    FMask.reset();
    const TGIFColorMap& map = ActiveColorMap();
    const auto colourOf = [&](int index) { return index < map.Count() ? map.Entry(index) : TGIFColor{0, 0, 0}; };
    TNetscapeColorLookup lookup;
    int transparent = -1, under = 0, pr, pg, pb;
    if (makeMask) {
        transparent = FGraphicControl->TransparentColorIndex();
        // Left-out pixels hold the transparent colour's place in the cube,
        // shown when the frame is drawn opaquely.
        const TGIFColor e = colourOf(transparent);
        under = lookup.Lookup(e[0], e[1], e[2], pr, pg, pb);
    }
    QImage mask = makeMask ? emptyMask(FWidth, FHeight) : QImage();
    bool left = false;
    auto engine = CreateDitherer(dkFloydSteinberg, FWidth, lookup);
    for (int y = 0; y < FHeight; ++y) {
        if (y % 32 == 0) ReportRows(y, img->width(), img->height(), "Rendering...");
        const std::uint8_t* in = FPixels.data() + std::size_t(y) * std::size_t(FWidth);
        std::uint8_t* out = img->scanLine(y);
        if (makeMask) std::memset(out, under, std::size_t(FWidth));
        while (engine->Column() >= 0 && engine->Column() < FWidth) {
            const int x = engine->Column();
            if (in[x] == transparent) {
                setMaskBit(mask, x, y);
                left = true;
                engine->Skip();
                continue;
            }
            const TGIFColor e = colourOf(in[x]);
            out[x] = std::uint8_t(engine->Dither(e[0], e[1], e[2], pr, pg, pb));
        }
        engine->NextLine();
    }
    if (left) FMask = std::make_unique<QImage>(std::move(mask));
    FBitmap = std::move(img);
    FBitmapPalette = palette;
}

const QImage* TGIFSubImage::Bitmap() {
    if (FBitmap) return FBitmap.get();
    if (Empty()) return nullptr;
    if (FImage) FImage->Progress(this, TProgressStage::psStarting, 0, false, "Rendering...");
    const auto ending = [this](int percent) {
        if (FImage) FImage->Progress(this, TProgressStage::psEnding, percent, FImage->FPaletteModified, "Rendering...");
    };
    try {
        if (FImage && FImage->DitheringInEffect())
            RenderDithered();
        else
            Render();
    } catch (const EGIFImageGone&) {
        throw;
    } catch (const cb::rtl::EAbort&) {
        // Stopped on purpose: the frame stays without a bitmap.
        FreeBitmap();
        ending(0);
        return nullptr;
    } catch (...) {
        FreeBitmap();
        ending(0);
        throw;
    }
    ending(100);
    if (FImage && FImage->FPaletteModified) FImage->Changed(this);
    return FBitmap.get();
}

bool TGIFSubImage::HasMask() {
    if (FMaskNeeded && FTransparent) {
        FreeBitmap();
        Bitmap();
    } else if (!FBitmap) {
        Bitmap();
    }
    return FMask != nullptr;
}

TRect TGIFSubImage::ScaledRect(const TRect& target) const {
    const TRect r = HeldDrawRect(target);
    const int w = FImage && FImage->Width() > 0 ? FImage->Width() : std::max(FWidth, 1);
    const int h = FImage && FImage->Height() > 0 ? FImage->Height() : std::max(FHeight, 1);
    const double sx = double(r.Right - r.Left) / w, sy = double(r.Bottom - r.Top) / h;
    // A frame beyond the logical screen lands beyond the rectangle, held to the ints.
    const auto at = [](int base, double offset) {
        return cb::rtl::HoldInRange(std::int64_t(base) + std::llround(offset), INT_MIN, INT_MAX);
    };
    return {at(r.Left, FLeft * sx), at(r.Top, FTop * sy), at(r.Left, (FLeft + FWidth) * sx),
            at(r.Top, (FTop + FHeight) * sy)};
}

void TGIFSubImage::Draw(cb::gfx::TCanvas& canvas, const TRect& r, bool tile, bool transparent) {
    StretchDraw(canvas, tile ? HeldDrawRect(r) : ScaledRect(r), tile, transparent);
}

void TGIFSubImage::StretchDraw(cb::gfx::TCanvas& canvas, const TRect& target, bool tile, bool transparent) {
    const TRect r = HeldDrawRect(target);
    if (r.IsEmpty()) return;
    // Rendering raises events, which may free the canvas.
    const cb::rtl::TObjectRef<cb::gfx::TCanvas> shownOn(&canvas);
    const QImage* bmp = Bitmap();
    if (!bmp || !shownOn) return;
    // Through the mask only for transparent drawing of a transparent frame.
    const QImage img = transparent && FTransparent && FMask ? masked(*bmp, *FMask) : *bmp;
    if (!tile) {
        canvas.DrawImage(r, img, {0, 0, FWidth, FHeight});
        return;
    }
    // At its own size, wherever the logical screen repeats from r's corner.
    const int w = FImage ? std::max(FImage->Width(), 1) : std::max(FWidth, 1);
    const int h = FImage ? std::max(FImage->Height(), 1) : std::max(FHeight, 1);
    DrawTiled(canvas, img, {std::int64_t(r.Left) + FLeft, std::int64_t(r.Top) + FTop, w, h, r});
}

// Image.

TGIFPalette TGIFImage::Palette() {
    if (FPaletteRequest) throw GIFException("No global or local color table defined");
    FPaletteRequest = true;
    struct TGuard {
        TGIFImage* I;
        ~TGuard() { I->FPaletteRequest = false; }
    } guard{this};
    // The composed picture holds colours, not a palette.
    if (!FPalette.empty()) return FPalette;
    if (DitheringInEffect()) return ReductionPalette(rkNetscape, QImage(), 0, {});
    if (GlobalColorMap().Count() > 0) return GlobalColorMap().ToPalette();
    return FFrames.empty() ? TGIFPalette{} : FFrames.front()->Palette();
}

void TGIFImage::SetPalette(const TGIFPalette& palette) {
    if (palette == FPalette) return;
    FPalette = palette;
    const bool drawn = FBitmap || std::any_of(FFrames.begin(), FFrames.end(), [](const auto& f) {
                           return f->HasBitmap() && f->ColorMap().Count() == 0 && f->FPalette.empty();
                       });
    if (!drawn) return;
    for (const auto& f : FFrames)
        if (f->ColorMap().Count() == 0 && f->FPalette.empty()) f->FreeBitmap();
    FreeBitmap();
    FPaletteModified = true;
    Changed(this);
}

void TGIFImage::ImageColorsChanged() {
    for (const auto& f : FFrames)
        if (f->ColorMap().Count() == 0) f->FreeBitmap();
    FreeBitmap();
}

bool TGIFImage::ComposedTooLarge() const {
    return std::uint64_t(std::max(Width(), 1)) * std::uint64_t(std::max(Height(), 1)) > GIFPixelLimit();
}

const QImage* TGIFImage::Bitmap() {
    if (FFrames.empty()) return nullptr;
    if (FBitmapCanvas) FBitmapCanvas->ReleasePainter();
    if (FBitmap) return FBitmap.get();
    if (ComposedTooLarge()) throw GIFException("GIF image too large");
    TGIFSubImage& first = *FFrames.front();
    auto bmp = std::make_unique<QImage>(std::max(Width(), 1), std::max(Height(), 1), QImage::Format_ARGB32);
    const QImage* whole =
        first.Left() == 0 && first.Top() == 0 && first.Width() == Width() && first.Height() == Height() ? first.Bitmap()
                                                                                                        : nullptr;
    if (whole) {
        *bmp = whole->convertToFormat(QImage::Format_ARGB32);
    } else {
        bmp->fill(Qt::white);
        QPainter p(bmp.get());
        cb::gfx::TCanvas c(&p);
        first.Draw(c, {0, 0, bmp->width(), bmp->height()}, false, false);
    }
    FBitmap = std::move(bmp);
    return FBitmap.get();
}

// A painter that stops fires the image's OnPaintEnd, whose handler may free
// the image (or stop other painters): the call then ends with EGIFImageGone,
// as a call whose own event freed the image does.
void TGIFImage::FreeBitmap() {
    StopPainting();
}

void TGIFImage::StopPainting() {
    const cb::rtl::TObjectRef<TGIFImage> self(this);
    if (FDrawPainter) FDrawPainter->Stop();
    if (!self) throw EGIFImageGone();
    FBitmapCanvas.reset();
    FBitmap.reset();
}

void TGIFImage::StopAllPainters() {
    const cb::rtl::TObjectRef<TGIFImage> self(this);
    const std::vector<TGIFPainter*> painters = FPainters;
    for (auto it = painters.rbegin(); it != painters.rend(); ++it) {
        if (!self) throw EGIFImageGone();
        // Only a painter still painting: an earlier one's event may have
        // ended it.
        if (std::find(FPainters.begin(), FPainters.end(), *it) != FPainters.end()) (*it)->Stop();
    }
    if (!self) throw EGIFImageGone();
    FBitmapCanvas.reset();
    FBitmap.reset();
}

void TGIFImage::Draw(cb::gfx::TCanvas& canvas, const TRect& target) const {
    try {
        DrawNow(canvas, target);
    } catch (const EGIFImageGone&) {
        // Freed by an event of the drawing: nothing left to draw.
    }
}

void TGIFImage::DrawNow(cb::gfx::TCanvas& canvas, const TRect& target) const {
    auto* self = const_cast<TGIFImage*>(this);
    const TRect r = HeldDrawRect(target);
    if (FDrawing || FFrames.empty()) return;
    // A synchronous painter handles events while it waits; one of them may
    // free this image, and the guard then reads null.
    struct TGuard {
        cb::rtl::TObjectRef<TGIFImage> I;
        ~TGuard() {
            if (I) I->FDrawing = false;
        }
    } guard{self};
    self->FDrawing = true;
    // Too large a logical screen to compose: the first frame on its own.
    if (FFrames.size() == 1 || !(PaintOptions & gpAnimate) || ComposedTooLarge()) {
        FFrames.front()->Draw(canvas, r, PaintOptions & gpTile, PaintOptions & gpTransparent);
        return;
    }
    const bool direct = PaintOptions & gpDirectDraw;
    // The caller's canvas may go too while a synchronous painter waits: the
    // painting ends with it, and nothing is drawn on it afterwards.
    cb::rtl::TObjectRef<cb::gfx::TCanvas> shownOn(&canvas);
    shownOn.OnGone = [&guard] {  // local: the reference and the guard live within this call
        try {
            if (guard.I) guard.I->StopPainting();
        } catch (const EGIFImageGone&) {
            // The painting's end freed the image: the guard reads null.
        }
    };
    if (!FBitmap || direct) {
        // Already painting this canvas and rectangle: nothing to do.
        if (direct && FDrawPainter && FDrawPainter->Canvas() == &canvas && FDrawPainter->Rect() == r) return;
        self->StopPainting();
        // No area on the canvas: no painter.
        if (direct && r.IsEmpty()) return;
        TGIFPainter* painter;
        if (direct) {
            painter = new TGIFPainter(self, &canvas, r, PaintOptions, &self->FDrawPainter);
        } else {
            // The composed picture starts as what lies beneath the frames.
            const int w = std::max(Width(), 1), h = std::max(Height(), 1);
            self->FBitmap = std::make_unique<QImage>(w, h, QImage::Format_ARGB32);
            self->FBitmap->fill(Qt::transparent);
            if (const QImage* raster = r.IsEmpty() ? nullptr : canvas.RasterImage()) {
                QPainter p(self->FBitmap.get());
                p.drawImage(QRect(0, 0, w, h), *raster, QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
            }
            self->FBitmapCanvas = std::make_unique<cb::gfx::TCanvas>(self->FBitmap.get());
            painter =
                new TGIFPainter(self, self->FBitmapCanvas.get(), {0, 0, w, h}, PaintOptions, &self->FDrawPainter, true);
        }
        self->FDrawPainter = painter;
        painter->Start();  // a synchronous painter paints to the end and frees itself
        if (direct || !guard.I || !shownOn) return;
    }
    // The composed picture, stretched or tiled.
    if (FBitmapCanvas) FBitmapCanvas->ReleasePainter();
    if (!FBitmap) return;
    const TRect whole{0, 0, FBitmap->width(), FBitmap->height()};
    if (!(PaintOptions & gpTile)) {
        canvas.DrawImage(r, *FBitmap, whole);
        return;
    }
    DrawTiled(canvas, *FBitmap, {r.Left, r.Top, whole.Right, whole.Bottom, r});
}

}  // namespace cb::gif
