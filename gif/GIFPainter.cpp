#include "gif/GIFPainter.h"

#include "gif/GIFDrawArea.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "platform/desktop/HeldInput.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/ErrorLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

namespace cb::gif {

using cb::gfx::TRect;

namespace {

QRgb rgbOf(cb::gfx::TColor c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QRect qrect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

TGIFPainter::TGIFPainter(TGIFImage* image, cb::gfx::TCanvas* canvas, const TRect& r, TGIFPaintOptions options,
                         TGIFPainter** owner, bool changes)
    : FImage(image), FCanvas(canvas), FChanges(changes), FRect(HeldDrawRect(r)), FOptions(options), FOwner(owner),
      FSpeed(image->SpeedPercent) {
    if (image->FrameCount() <= 1) FOptions &= TGIFPaintOptions(~(gpAsync | gpAnimate));
    if (FOptions & gpAsync) FPriority = image->PainterPriority;
    // Background colour and the buffers the disposal methods need.
    cb::gfx::TColor bg = image->PaintBackground;
    if (bg == cb::gfx::clNone)
        bg = image->GlobalColorMap().Count() > 0 ? image->Header().BackgroundColor()
                                                 : cb::gfx::ColorToRGB(cb::gfx::clWindow);
    bool restoreBackground = FOptions & gpClearOnLoop, restorePrevious = false;
    for (int i = 0; i < image->FrameCount(); ++i)
        if (const auto* g = image->Frame(i).GraphicControlExtension()) {
            restoreBackground |= g->Disposal() == 2;
            restorePrevious |= g->Disposal() == 3;
        }
    if (restoreBackground || restorePrevious) {
        // The buffers hold what the canvas can show of the rectangle.
        FArea = canvas ? DeviceArea(*canvas, FRect, false) : TRect{};
        if (std::uint64_t(FArea.Width()) * std::uint64_t(FArea.Height()) > GIFPixelLimit())
            throw GIFException("GIF image too large");
        const QSize size = qrect(FArea).size();
        if (restoreBackground && (FOptions & gpTransparent))
            FBackground = std::make_unique<QImage>(CanvasArea());
        else {
            FBackground = std::make_unique<QImage>(size, QImage::Format_ARGB32);
            FBackground->fill(rgbOf(bg));
        }
        FBackup = std::make_unique<QImage>(CanvasArea());
        FFrameBuffer = std::make_unique<QImage>(size, QImage::Format_ARGB32);
    }
    // Either going ends the painting; neither is touched again.
    FImage.OnGone = [this] { Stop(); };
    FCanvas.OnGone = [this] { Stop(); };
    image->FPainters.push_back(this);
}

TRect TGIFPainter::BufferRect() const {
    return {FRect.Left - FArea.Left, FRect.Top - FArea.Top, FRect.Right - FArea.Left, FRect.Bottom - FArea.Top};
}

void TGIFPainter::Fire(TPainterEvent TGIFImage::*event) {
    // The image's handler as it is now; none once the image went.
    if (!FImage || !(FImage->*event)) return;
    const TPainterEvent handler = FImage->*event;
    handler(this);
}

QImage TGIFPainter::CanvasArea() const {
    const QRect area = qrect(FArea);
    if (const QImage* raster = FCanvas ? FCanvas->RasterImage() : nullptr) {
        // The pixels beneath the area, at the canvas's scale.
        const QPainter* p = FCanvas->Painter();
        const QRect onDevice = p ? p->deviceTransform().mapRect(area) : area;
        QImage beneath = raster->copy(onDevice).convertToFormat(QImage::Format_ARGB32);
        if (beneath.size() != area.size()) beneath = beneath.scaled(area.size());
        return beneath;
    }
    QImage clear(area.size(), QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    return clear;
}

void TGIFPainter::CopyToCanvas(const QImage& picture) {
    if (picture.isNull() || !FCanvas) return;
    QPainter* p = FCanvas->Painter();
    if (!p) return;
    p->save();
    // A raster canvas takes the picture as it is, see-through pixels too.
    if (FCanvas->RasterImage()) p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(QPoint(FArea.Left, FArea.Top), picture);
    p->restore();
}

TGIFPainter::~TGIFPainter() {
    if (!FFinished) Finish();
}

void TGIFPainter::Detach() {
    FImage = nullptr;
    Stop();
}

void TGIFPainter::Stop() {
    FTerminated = true;
    if (FTimer) FTimer->stop();
    if (FWaitLoop) FWaitLoop->quit();
    if (FOptions & gpAsync) {
        FPriority = cb::os::tpNormal;
        Finish();
        ScheduleDelete();
    }
}

void TGIFPainter::ScheduleDelete() {
    if (FDeleteScheduled) return;
    FDeleteScheduled = true;
    // Frees itself once the current event has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [this]() { delete this; });
}

int TGIFPainter::WaitFor(int delayUnits) {
    // Half the time painting took beyond the last wait comes off this one,
    // so slow painting keeps the pace closer to the frames' delays.
    const auto now = std::chrono::steady_clock::now();
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - FDelayStart).count();
    FLastBeyond = int(std::clamp<std::int64_t>(since - FPrevWait, 0, INT_MAX));
    FDelayStart = now;
    if (FSpeed < 1) {
        FPrevWait = 0;
        return -1;
    }
    const double ms = (delayUnits * 12.0 - FLastBeyond / 2.0) * 100.0 / FSpeed;
    FPrevWait = int(std::lround(std::clamp(ms, 0.0, double(INT_MAX))));
    return FPrevWait;
}

void TGIFPainter::BeginPainting() {
    ActiveFrame = 0;
    Fire(&TGIFImage::OnPaintStart);
    FLoopCount = 1;
    FLoopPoint = 0;
    FLoopSeen = false;
    FPendingDelay = (FOptions & gpAsync) ? 0 : 1;
    FPrevDisposal = 1;
    FPrevWait = 0;
    FDelayStart = std::chrono::steady_clock::now();
    if (FOptions & gpValidateCanvas) FDevice = FCanvas ? FCanvas->Device() : nullptr;
}

bool TGIFPainter::CanvasValid() const {
    if (!FCanvas) return false;
    if (!(FOptions & gpValidateCanvas)) return true;
    return FDevice && FCanvas->Device() == FDevice;
}

void TGIFPainter::BeginPass() {
    ActiveFrame = FLoopPoint;
    if (FPaintedSome) Fire(&TGIFImage::OnLoopStart);
}

bool TGIFPainter::Advance() {
    for (int guard = 0; guard < 2; ++guard) {
        if (FTerminated || !FImage) return false;
        if (ActiveFrame >= 0 && ActiveFrame < FImage->FrameCount() && !FImage->Frame(ActiveFrame).Empty()) return true;
        // End of a pass.
        if (FLoopCount > 0) --FLoopCount;
        const bool again = (FOptions & gpAnimate) && (FOptions & gpLoop) &&
                           (FLoopCount != 0 || (FOptions & gpLoopForever)) && FPaintedSome;
        if (!again) return false;
        BeginPass();
    }
    return false;
}

bool TGIFPainter::RenderNext() {
    // Rendering raises the image's progress events, whose handlers may stop
    // the painter or free the image.
    FImage->Frame(ActiveFrame).Bitmap();
    return !FTerminated && FImage;
}

void TGIFPainter::Step() {
    TGIFSubImage& frame = FImage->Frame(ActiveFrame);
    frame.Bitmap();
    Fire(&TGIFImage::OnFramePaint);
    if (FTerminated || !FImage) return;
    FDisposal = 1;
    int delay = 0;
    for (const auto& e : frame.Extensions()) {
        if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(e.get()); loop && !FLoopSeen) {
            FLoopSeen = true;
            FLoopCount = loop->Loops;
            if ((loop->Loops == 0 || (FOptions & gpLoopForever)) && (FOptions & gpAsync)) FLoopCount = -1;
            FLoopPoint = ActiveFrame;
        } else if (auto* g = dynamic_cast<TGIFGraphicControlExtension*>(e.get())) {
            FDisposal = g->Disposal();
            delay = g->Delay();
        }
    }
    PaintFrame(ActiveFrame);
    if (FTerminated || !FImage) return;
    FPaintedSome = true;
    FPrevDisposal = FDisposal;
    FPendingDelay = delay == 0 ? 10 : std::max(delay, 3);
    if (!(FOptions & gpAsync)) FPendingDelay = std::min(FPendingDelay, 1000);
    const int before = ActiveFrame;
    Fire(&TGIFImage::OnFramePainted);
    if (FTerminated || !FImage) return;
    if (ActiveFrame == before) ++ActiveFrame;
    if (!(FOptions & gpAnimate)) {
        ActiveFrame = FImage->FrameCount();  // one frame only
        FLoopCount = 0;
    }
}

void TGIFPainter::ClearFrameArea(int index) {
    // The background (the canvas beneath, or the background colour) comes
    // back wherever the frame was drawn: its scaled place, or each place it
    // was tiled to.
    if (FBackup->isNull() || FBackground->size() != FBackup->size()) return;
    const TGIFSubImage& frame = FImage->Frame(index);
    const TRect local = BufferRect();
    if (!(FOptions & gpTile)) {
        const QRect q = qrect(frame.ScaledRect(local)) & FBackup->rect();
        if (q.isEmpty()) return;
        QPainter p(FBackup.get());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(q, *FBackground, q);
        return;
    }
    // Row by row, the spans of the tiles the row crosses.
    const int stepX = std::max(FImage->Width(), 1), stepY = std::max(FImage->Height(), 1);
    const int fw = frame.Width(), fh = frame.Height();
    const std::int64_t x0 = std::int64_t(local.Left) + frame.Left(), y0 = std::int64_t(local.Top) + frame.Top();
    const int bw = FBackup->width(), bh = FBackup->height();
    const std::int64_t right = std::min<std::int64_t>(bw, local.Right);
    const std::int64_t firstColumn = std::max<std::int64_t>(0, floorDiv(-fw - x0, stepX) + 1);
    for (int y = 0; y < bh; ++y) {
        const std::int64_t dy = y - y0;
        if (dy < 0 || dy % stepY >= fh || y0 + (dy / stepY) * stepY >= local.Bottom) continue;
        const auto* from = reinterpret_cast<const QRgb*>(FBackground->constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(FBackup->scanLine(y));
        for (std::int64_t x = x0 + firstColumn * stepX; x < right; x += stepX) {
            const std::int64_t a = std::max<std::int64_t>(x, 0), b = std::min<std::int64_t>(x + fw, bw);
            if (b > a) std::memcpy(to + a, from + a, std::size_t(b - a) * sizeof(QRgb));
        }
    }
}

void TGIFPainter::PaintFrame(int index) {
    TGIFSubImage& frame = FImage->Frame(index);
    const bool tile = FOptions & gpTile, transparent = FOptions & gpTransparent;
    const TRect local = BufferRect();
    const auto drawInto = [&](QImage& img, const TRect& r) {
        if (img.isNull()) return;
        QPainter p(&img);
        cb::gfx::TCanvas c(&p);
        frame.Draw(c, r, tile, transparent);
    };
    const auto copyToTarget = [&](const QImage& img) { CopyToCanvas(img); };
    const auto painted = [&] {
        FStarted = true;
        if (FChanges) FImage->Changed(FImage->FBitmap.get());
    };
    if (!CanvasValid()) {
        // Nothing left to paint on.
        Stop();
        return;
    }
    if (!FBackup) {
        frame.Draw(*FCanvas, FRect, tile, transparent);
        painted();
        return;
    }
    if ((FOptions & gpClearOnLoop) && index == 0 && !FBackup->isNull()) {
        QPainter p(FBackup.get());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *FBackground);
    }
    // Codes 4 to 7 mean nothing yet: such a frame stays, as with 1.
    const bool restores = FPrevDisposal == 2 || FPrevDisposal == 3;
    if (FDisposal == 3 && !restores) {
        // The backup keeps what to go back to; the canvas shows the frame.
        frame.Draw(*FCanvas, FRect, tile, transparent);
    } else if (FDisposal == 3) {
        *FFrameBuffer = FBackup->copy();
        drawInto(*FFrameBuffer, local);
        copyToTarget(*FFrameBuffer);
    } else {
        drawInto(*FBackup, local);
        copyToTarget(*FBackup);
        if (FDisposal == 2) ClearFrameArea(index);
    }
    painted();
}

void TGIFPainter::Finish() {
    if (FFinished) return;
    FFinished = true;
    ActiveFrame = -1;
    Fire(&TGIFImage::OnPaintEnd);
    // The owner's field lives in the image, which may have gone first.
    if (FImage) {
        if (FOwner && *FOwner == this) *FOwner = nullptr;
        auto& list = FImage->FPainters;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FImage = nullptr;
    }
    FOwner = nullptr;
    FCanvas = nullptr;
    FBackground.reset();
    FBackup.reset();
    FFrameBuffer.reset();
    if (FTimer) FTimer->stop();
}

void TGIFPainter::Start() {
    if (FStarted || FFinished) return;
    if (!(FOptions & gpAsync)) {
        PaintToTheEnd();
        return;
    }
    // A failure ends the painter; nobody waits for an asynchronous one, so it is reported.
    const auto failed = [this] {
        try {
            throw;
        } catch (const EGIFImageGone&) {
            // The image went from one of its events: nothing to report.
        } catch (...) {
            cb::rtl::LogCurrentException("Painting a GIF animation");
        }
        FTerminated = true;
        Finish();
        ScheduleDelete();
    };
    try {
        BeginPainting();
    } catch (...) {
        failed();
        return;
    }
    FTimer = std::make_unique<QTimer>();
    FTimer->setSingleShot(true);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this, failed]() {
        try {
            Step();
            if (!Advance() || (FPendingDelay >= 1 && !RenderNext())) {
                Finish();
                ScheduleDelete();
                return;
            }
        } catch (...) {
            failed();
            return;
        }
        FLastWait = WaitFor(FPendingDelay);
        if (FLastWait >= 0) FTimer->start(FLastWait);
    });
    if (Advance())
        FTimer->start(0);
    else
        Stop();
}

void TGIFPainter::PaintToTheEnd() {
    // Paints to the end, handling events while waiting. A failure ends the
    // painter, which frees itself before the failure goes on to the caller.
    std::exception_ptr failure;
    try {
        BeginPainting();
        while (Advance()) {
            // The first frame too waits a unit, handling the caller's events.
            if (FPendingDelay >= 1) {
                if (!RenderNext()) break;
                FLastWait = WaitFor(FPendingDelay);
                if (FLastWait < 0) FLastWait = 12000;
                QEventLoop loop;
                bool waited = false;
                QTimer::singleShot(std::max(FLastWait, 1), &loop, [&] {
                    waited = true;
                    loop.quit();
                });
                FWaitLoop = &loop;
                cb::os::ExecHoldingInput(loop);
                FWaitLoop = nullptr;
                // The wait ended early: stopped, or the application is quitting.
                if (!waited) FTerminated = true;
                if (FTerminated || !FImage) break;
            }
            Step();
        }
    } catch (...) {
        FTerminated = true;
        failure = std::current_exception();
    }
    Finish();
    delete this;
    if (failure) std::rethrow_exception(failure);
}
}  // namespace cb::gif
