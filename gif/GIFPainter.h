#pragma once
// Shows the frames of a TGIFImage on a canvas: once, or as an animation
// with the frames' delays, disposal methods and the loop block's count. It
// runs on the user-interface thread: an asynchronous painter (gpAsync)
// steps from a single-shot Qt timer; a synchronous one paints to the end
// inside the caller, handling the caller's events while it waits, and ends
// when the application quits.
//
// A failure while painting ends the painter: an asynchronous one reports it
// to the error log (nobody waits for it), a synchronous one raises it again
// in its caller once it has freed itself.
//
// The painter stops when its canvas is freed (a paint handler's canvas ends
// with the paint) and, with gpValidateCanvas, once the canvas no longer
// paints on the device it painted on when the painting began. An image
// freed first ends its painters without their touching it again.
//
// Timing: a delay unit counts as 12 ms; a frame without a delay waits 10
// units, delays below 3 units count as 3; a synchronous painter caps delays
// at 1000 units. Half the time painting took beyond the last wait comes off
// the next one. SpeedPercent scales the waits.
#include "gif/GIFTypes.h"
#include "platform/gfx/Geometry.h"
#include "platform/os/ThreadPriority.h"
#include "platform/rtl/ObjectRef.h"

#include <chrono>
#include <functional>
#include <memory>

class QEventLoop;
class QImage;
class QPaintDevice;
class QTimer;

namespace cb::gfx {
class TCanvas;
}

namespace cb::gif {

class TGIFImage;

class TGIFPainter {
public:
    // Paints on `canvas` (not owned; the painter stops when it goes) inside
    // rectangle r. `owner` (may be null; a field of the image) is cleared
    // when the painter ends while it still names it. With `changes` each
    // painted frame raises the image's change notification (the image's own
    // composed picture).
    TGIFPainter(TGIFImage* image, cb::gfx::TCanvas* canvas, const cb::gfx::TRect& r, TGIFPaintOptions options,
                TGIFPainter** owner, bool changes = false);
    ~TGIFPainter();
    TGIFPainter(const TGIFPainter&) = delete;
    TGIFPainter& operator=(const TGIFPainter&) = delete;

    // Asynchronous: starts the timer; synchronous: paints to the end.
    void Start();
    void Stop();
    // The image goes away: the painter ends without touching it.
    void Detach();

    int ActiveFrame = -1;
    bool Started() const { return FStarted; }
    bool Terminated() const { return FTerminated; }
    bool Finished() const { return FFinished; }
    TGIFPaintOptions Options() const { return FOptions; }
    // The image's PainterPriority for an asynchronous painter (normal for a
    // synchronous one, and once stopped). Carried only: there is no thread.
    cb::os::TThreadPriority Priority() const { return FPriority; }
    const cb::gfx::TRect& Rect() const { return FRect; }
    // Null once the canvas went.
    cb::gfx::TCanvas* Canvas() const { return FCanvas; }
    // Milliseconds of the wait before the current frame, and of the painting
    // beyond the wait before it that the wait made up for (for tests).
    int LastWait() const { return FLastWait; }
    int LastBeyond() const { return FLastBeyond; }

private:
    using TPainterEvent = std::function<void(TGIFPainter*)>;
    // Calls one of the image's painter events with this painter.
    void Fire(TPainterEvent TGIFImage::*event);

    void BeginPainting();
    void BeginPass();
    // Moves to the next frame to paint (ending passes, looping); false when done.
    bool Advance();
    // Renders the active frame ahead of the wait before it, so that the wait
    // is not spent rendering after; false when that ended the painting.
    bool RenderNext();
    // Paints the active frame and moves past it.
    void Step();
    void PaintFrame(int index);
    void ClearFrameArea(int index);
    // With gpValidateCanvas: whether the canvas still paints on its device.
    bool CanvasValid() const;
    void Finish();
    void ScheduleDelete();
    int WaitFor(int delayUnits);
    // The canvas's pixels in FArea, or see-through ones when the canvas
    // cannot be read (a window's).
    QImage CanvasArea() const;
    // The rectangle in the buffers' coordinates.
    cb::gfx::TRect BufferRect() const;
    void CopyToCanvas(const QImage& picture);
    // Paints until the end: the synchronous painter.
    void PaintToTheEnd();

    cb::rtl::TObjectRef<TGIFImage> FImage;
    cb::rtl::TObjectRef<cb::gfx::TCanvas> FCanvas;
    const QPaintDevice* FDevice = nullptr;  // tag: the canvas's device when the painting began, compared only
    bool FChanges;
    cb::gfx::TRect FRect;
    // The part of FRect the canvas's device holds, which the buffers cover.
    cb::gfx::TRect FArea;
    TGIFPaintOptions FOptions;
    TGIFPainter** FOwner;  // guarded: the image's draw painter field, followed only while FImage holds
    int FSpeed;
    cb::os::TThreadPriority FPriority = cb::os::tpNormal;
    bool FStarted = false, FTerminated = false, FFinished = false, FPaintedSome = false;
    int FLoopCount = 1, FLoopPoint = 0;
    bool FLoopSeen = false;
    bool FDeleteScheduled = false;
    int FDisposal = 1, FPrevDisposal = 1;
    int FPendingDelay = 0;
    int FLastWait = 0, FLastBeyond = 0, FPrevWait = 0;
    std::chrono::steady_clock::time_point FDelayStart;  // when the last wait began
    std::unique_ptr<QImage> FBackground, FBackup, FFrameBuffer;
    std::unique_ptr<QTimer> FTimer;
    QEventLoop* FWaitLoop = nullptr;  // guarded: set while a synchronous painter waits
};

}  // namespace cb::gif
