// Each event of the two GIF image classes, with a handler that frees in
// turn the image that sends it, the canvas it draws on and the painter it
// is handed; and each Assign and AddFrame given the image itself or a part
// of it. Every run draws again afterwards. Faults show under the
// sanitizers; a call may end early (with a silent abort) once what it
// works on went.
#include "gif/GIFImage.h"
#include "gif/GIFPainter.h"
#include "gif/KitGIFImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Abort.h"
#include "tests/gif/GifTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace cb::gif;

namespace {

// Each frame's pixels all use index i (see below), so with this table frame 0 is red, frame 1
// green and frame 2 blue; white sits at index 3 and no pixel uses it.
const std::vector<TGIFColor> kRGBW{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Three frames of 4 x 4; the second restores the background.
std::unique_ptr<TGIFImage> animation() {
    auto img = std::make_unique<TGIFImage>();
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_unique<TGIFSubImage>(img.get());
        f->SetBounds(0, 0, 4, 4);
        // All 16 pixels of frame i hold index i, so one sampled pixel gives the colour of the
        // whole frame.
        f->Pixels().assign(16, std::uint8_t(i));
        f->ColorMap().FromColorTable(kRGBW.data(), int(kRGBW.size()));
        // The cast depends on AddExtension handing back the graphic control block it was just
        // given, so the delay and disposal can be set after it is attached.
        auto* g = static_cast<TGIFGraphicControlExtension*>(
            f->AddExtension(std::make_unique<TGIFGraphicControlExtension>(f.get())));
        g->SetDelay(1);
        // Only the second frame gets disposal 2. The other two keep the default the block is built
        // with.
        if (i == 1) g->SetDisposal(2);
        img->AddFrame(std::move(f));
    }
    // Together with the delay of 1 on every frame, this keeps the animated and asynchronous draws
    // below short enough for the bounded wait.
    img->SpeedPercent = 1000;
    return img;
}

// The stream is local, so the returned vector holds its own copy of the written bytes. The
// file-level damage test below edits that copy.
std::vector<std::uint8_t> bytesOf(TGIFImage& img) {
    cb::rtl::TMemoryStream m;
    img.SaveToStream(m);
    return {m.Memory(), m.Memory() + m.DataSize()};
}

// A solid 4 x 4 picture, the same size as the frames, for the Assign and AddFrame calls.
QImage picture(QRgb colour) {
    QImage p(4, 4, QImage::Format_RGB32);
    p.fill(colour);
    return p;
}

enum class TVictim {
    Image,
    Canvas,
    Painter
};
const char* name(TVictim v) {
    return v == TVictim::Image ? "the image" : v == TVictim::Canvas ? "the canvas" : "the painter";
}

// What one run holds; the handler frees its victim through it once.
struct TRun {
    // Each run builds its own three-frame animation, so a run that frees its image leaves nothing
    // behind for the next run.
    std::unique_ptr<TGIFImage> Image = animation();
    QImage Screen = QImage(8, 8, QImage::Format_ARGB32);
    // Declared after Screen, so it is destroyed before the picture it draws on. It is built in the
    // constructor only after Screen has been filled white.
    std::unique_ptr<cb::gfx::TCanvas> Canvas;
    TVictim Victim = TVictim::Image;
    // Set once the victim has gone. Later events then do nothing, and a caught abort is only
    // accepted when this is true.
    bool Freed = false;
    TRun() {
        Screen.fill(Qt::white);
        Canvas = std::make_unique<cb::gfx::TCanvas>(&Screen);
    }
    // The image and the canvas go whatever is passed in. The painter case needs a non-null
    // painter, so the progress, warning and change hooks, which pass nullptr, never free it and
    // leave Freed false.
    void Free(TGIFPainter* painter) {
        if (Freed) return;
        switch (Victim) {
        case TVictim::Image:
            Freed = true;
            Image.reset();
            break;
        case TVictim::Canvas:
            Freed = true;
            Canvas.reset();
            break;
        case TVictim::Painter:
            if (!painter) return;
            Freed = true;
            // The painter is stopped, not deleted. Freeing it here means ending its work while it
            // is still firing events.
            painter->Stop();
            break;
        }
    }
};

}  // namespace

// Every pairing of the 8 events, 3 victims and 10 calls is run: 8 × 3 × 10 = 240 runs, each drawn
// again at the end.
TEST(GifFreedFromItsEvents, EveryEventOfTheImageAndItsPainter) {
    using THook = std::function<void(TRun&)>;
    const std::vector<std::pair<const char*, THook>> events = {
        {"OnProgress",
         [](TRun& r) {
             r.Image->OnProgress = [&r](const void*, TProgressStage, int, bool, const std::string&) {
                 r.Free(nullptr);
             };
         }},
        {"OnBlockWarning",
         [](TRun& r) { r.Image->OnBlockWarning = [&r](const void*, int, const std::string&) { r.Free(nullptr); }; }},
        {"OnChange", [](TRun& r) { r.Image->OnChange = [&r](const void*) { r.Free(nullptr); }; }},
        {"OnPaintStart", [](TRun& r) { r.Image->OnPaintStart = [&r](TGIFPainter* p) { r.Free(p); }; }},
        {"OnFramePaint", [](TRun& r) { r.Image->OnFramePaint = [&r](TGIFPainter* p) { r.Free(p); }; }},
        {"OnFramePainted", [](TRun& r) { r.Image->OnFramePainted = [&r](TGIFPainter* p) { r.Free(p); }; }},
        {"OnLoopStart", [](TRun& r) { r.Image->OnLoopStart = [&r](TGIFPainter* p) { r.Free(p); }; }},
        {"OnPaintEnd", [](TRun& r) { r.Image->OnPaintEnd = [&r](TGIFPainter* p) { r.Free(p); }; }},
    };
    std::vector<std::uint8_t> damaged;
    {
        auto img = animation();
        // Bytes 6 and 7 of a GIF hold the logical screen width, low byte first. Writing 2 and 0
        // makes the width 2 + 0 × 256 = 2, narrower than the 4-pixel frames, so loading should
        // raise block warnings.
        damaged = bytesOf(*img);
        damaged[6] = 2;  // a logical screen narrower than the frames
        damaged[7] = 0;
    }
    const std::vector<std::pair<const char*, THook>> calls = {
        {"draw one frame",
         [](TRun& r) {
             // A single frame with transparency, drawn without animating.
             r.Image->PaintOptions = gpTransparent;
             r.Image->Draw(*r.Canvas, {0, 0, 8, 8});
         }},
        {"draw composed",
         [](TRun& r) {
             // The animation is composed frame by frame and loops.
             r.Image->PaintOptions = gpAnimate | gpLoop;
             r.Image->Draw(*r.Canvas, {0, 0, 8, 8});
         }},
        {"draw on the canvas",
         [](TRun& r) {
             // Same as the composed draw, but gpDirectDraw is added.
             r.Image->PaintOptions = gpAnimate | gpLoop | gpDirectDraw;
             r.Image->Draw(*r.Canvas, {0, 0, 8, 8});
         }},
        {"draw asynchronously",
         [](TRun& r) {
             // The asynchronous draw returns at once, so the loop below has to wait for the
             // painters' events.
             r.Image->PaintOptions = gpAsync | gpAnimate | gpLoop | gpDirectDraw | gpTransparent;
             r.Image->Draw(*r.Canvas, {0, 0, 8, 8});
             // Waits at most 100 × 5 ms. It stops early once the image is gone, its painter list
             // is empty, or the victim has been freed.
             for (int i = 0; i < 100 && r.Image && !r.Image->Painters().empty() && !r.Freed; ++i) QTest::qWait(5);
             // Leftover painters are stopped only if the image still exists; otherwise there is
             // nothing left to stop them through.
             if (r.Image) r.Image->StopAllPainters();
         }},
        {"the composed picture", [](TRun& r) { r.Image->Bitmap(); }},
        {"load a damaged file",
         [&damaged](TRun& r) {
             cb::rtl::TMemoryStream m;
             m.WriteBuffer(damaged.data(), damaged.size());
             // The stream is rewound after writing so the load reads from the first byte.
             m.SetPosition(0);
             r.Image->LoadFromStream(m);
         }},
        {"save",
         [](TRun& r) {
             cb::rtl::TMemoryStream m;
             r.Image->SaveToStream(m);
         }},
        {"assign another image",
         [](TRun& r) {
             // The source image lives only for the lambda. Whatever the handler frees, this one is
             // destroyed when the call ends.
             auto other = animation();
             r.Image->Assign(*other);
         }},
        {"assign a picture", [](TRun& r) { r.Image->Assign(picture(qRgb(1, 2, 3))); }},
        {"add a frame", [](TRun& r) { r.Image->AddFrame(picture(qRgb(1, 2, 3))); }},
    };
    for (const auto& [eventName, hook] : events)
        for (TVictim victim : {TVictim::Image, TVictim::Canvas, TVictim::Painter})
            for (const auto& [callName, call] : calls) {
                SCOPED_TRACE(std::string(eventName) + " frees " + name(victim) + " while " + callName);
                // A fresh run per pairing, so an image or canvas freed in one run never reaches
                // the next.
                TRun r;
                r.Victim = victim;
                // The hook installs its handler on this run's image, capturing the run by
                // reference.
                hook(r);
                try {
                    call(r);
                } catch (const cb::rtl::EAbort&) {
                    EXPECT_TRUE(r.Freed);  // ended early: what it worked on went
                }
                // Shown again: what is left, or a fresh image.
                if (!r.Image) r.Image = animation();
                // A freed canvas is rebuilt on the same screen, which lives as long as the run.
                if (!r.Canvas) r.Canvas = std::make_unique<cb::gfx::TCanvas>(&r.Screen);
                // Every handler is cleared first, so the final draw cannot fire a hook. In the
                // painter case, where Freed may still be false, a hook could otherwise free again.
                r.Image->OnProgress = nullptr;
                r.Image->OnBlockWarning = nullptr;
                r.Image->OnChange = nullptr;
                r.Image->OnPaintStart = r.Image->OnFramePaint = r.Image->OnFramePainted = r.Image->OnLoopStart =
                    r.Image->OnPaintEnd = nullptr;
                // A plain one-frame draw: it checks that whatever the run left behind can still be
                // shown.
                r.Image->PaintOptions = gpTransparent;
                r.Image->Draw(*r.Canvas, {0, 0, 8, 8});
                r.Image.reset();
                // Pending Qt events, such as any queued by asynchronous painting, are handled
                // after the image goes and before the next run starts.
                QCoreApplication::processEvents();
            }
}

// Assign and AddFrame given the image itself, one of its frames or one of
// their pictures: the value is taken before anything of the target goes.
TEST(GifFreedFromItsEvents, AssignAndAddGivenAPartOfItself) {
    using TCall = std::function<void(TGIFImage&)>;
    // Converting to ARGB32 gives every frame's pixels the same format, so the colour comparison
    // below does not depend on the bitmap's own format.
    const auto pixelsOf = [](TGIFSubImage& f) { return f.Bitmap()->convertToFormat(QImage::Format_ARGB32); };
    // The frame count afterwards, and the frame whose colour frame 0 then
    // shows (its own, 0, when it stays).
    const std::vector<std::tuple<const char*, TCall, int, int>> cases = {
        {"the image itself", [](TGIFImage& i) { i.Assign(i); }, 3, 0},
        {"a frame's picture as the image", [](TGIFImage& i) { i.Assign(*i.Frame(1).Bitmap()); }, 1, 1},
        {"the composed picture as the image", [](TGIFImage& i) { i.Assign(*i.Bitmap()); }, 1, 0},
        {"a frame from another frame", [](TGIFImage& i) { i.Frame(0).Assign(i.Frame(1)); }, 3, 1},
        {"a frame from itself", [](TGIFImage& i) { i.Frame(0).Assign(i.Frame(0)); }, 3, 0},
        {"a frame from its own picture", [](TGIFImage& i) { i.Frame(0).Assign(*i.Frame(0).Bitmap()); }, 3, 0},
        {"a frame's picture added", [](TGIFImage& i) { i.AddFrame(*i.Frame(1).Bitmap()); }, 4, 0},
    };
    for (const auto& [caseName, call, frames, shown] : cases) {
        SCOPED_TRACE(caseName);
        auto img = animation();
        // The expected colour is read before the call. For "a frame from another frame", shown is
        // 1: green is read from frame 1, so after Frame(0).Assign(Frame(1)) frame 0 must be green
        // and the count must still be 3.
        const QRgb colour = pixelsOf(img->Frame(shown)).pixel(0, 0);
        call(*img);
        ASSERT_EQ(img->FrameCount(), frames);
        // Each case checks a single pixel, which is enough because every frame is one solid
        // colour.
        EXPECT_EQ(pixelsOf(img->Frame(0)).pixel(0, 0), colour);
        QImage screen(8, 8, QImage::Format_ARGB32);
        screen.fill(Qt::white);
        cb::gfx::TCanvas canvas(&screen);
        img->PaintOptions = gpTransparent;
        // Drawing and saving afterwards shows that the assigned or added result is still usable.
        img->Draw(canvas, {0, 0, 8, 8});
        cb::rtl::TMemoryStream m;
        img->SaveToStream(m);
    }
}

// The display class's events: progress while a frame is decoded (drawn) or
// encoded (written), and the change of a load or an assignment; each frees
// the image, or the canvas it draws on.
TEST(GifFreedFromItsEvents, EveryEventOfTheDisplayImage) {
    // The same file feeds the loads in the calls, the load in each run's setup and the reload
    // after a freed image.
    const std::string file = giftest::Fixture("anim_restore.gif");
    struct TRunKit {
        std::unique_ptr<TKitGIFImage> Image = std::make_unique<TKitGIFImage>();
        QImage Screen = QImage(24, 24, QImage::Format_ARGB32);
        std::unique_ptr<cb::gfx::TCanvas> Canvas;
        // FreeCanvas picks the victim. Freed keeps Free to a single release, as in TRun.
        bool FreeCanvas = false, Freed = false;
        void Free() {
            if (Freed) return;
            Freed = true;
            if (FreeCanvas)
                Canvas.reset();
            else
                Image.reset();
        }
    };
    using TCall = std::function<void(TRunKit&)>;
    const std::vector<std::pair<const char*, TCall>> calls = {
        {"load", [&file](TRunKit& r) { r.Image->LoadFromFile(file); }},
        {"draw a frame not yet decoded",
         [](TRunKit& r) {
             // Frame 2 is made active and drawn straight after the setup load.
             r.Image->SetActiveFrame(2);
             r.Image->Draw(*r.Canvas, {0, 0, 24, 24});
         }},
        {"write a picture",
         [](TRunKit& r) {
             r.Image->AppendFrame(picture(qRgb(9, 8, 7)));
             cb::rtl::TMemoryStream m;
             r.Image->WriteGIF(m, false);
         }},
        {"assign another image",
         [&file](TRunKit& r) {
             TKitGIFImage other;
             other.LoadFromFile(file);
             r.Image->Assign(other);
         }},
        {"assign a frame of its own", [](TRunKit& r) { r.Image->Assign(r.Image->FrameAt(1)); }},
    };
    // 2 events × 2 victims × 5 calls = 20 runs.
    for (bool progress : {true, false})
        for (bool freeCanvas : {false, true})
            for (const auto& [callName, call] : calls) {
                SCOPED_TRACE(std::string(progress ? "OnProgress" : "OnChange") + " frees " +
                             (freeCanvas ? "the canvas" : "the image") + " while " + callName);
                TRunKit r;
                r.Screen.fill(Qt::white);
                r.Canvas = std::make_unique<cb::gfx::TCanvas>(&r.Screen);
                r.FreeCanvas = freeCanvas;
                // TolerateDamage is set on the class, not on this run's image.
                TKitGIFImage::TolerateDamage = true;
                {
                    // The stream is scoped to this block, and the load happens before any handler
                    // is installed, so setup can never free the image or canvas.
                    cb::rtl::TMemoryStream m;
                    m.LoadFromFile(file, 1 << 20);
                    r.Image->LoadFromStream(m);
                }
                if (progress)
                    r.Image->OnProgress = [&r](const void*, TProgressStage, int, bool, const std::string&) {
                        r.Free();
                    };
                else
                    r.Image->OnChange = [&r] { r.Free(); };
                try {
                    call(r);
                } catch (const cb::rtl::EAbort&) {
                    EXPECT_TRUE(r.Freed);
                }
                // A freed image is replaced by a freshly loaded one. It is loaded before its
                // handlers are cleared, but none are installed on it yet.
                if (!r.Image) {
                    r.Image = std::make_unique<TKitGIFImage>();
                    r.Image->LoadFromFile(file);
                }
                if (!r.Canvas) r.Canvas = std::make_unique<cb::gfx::TCanvas>(&r.Screen);
                r.Image->OnProgress = nullptr;
                r.Image->OnChange = nullptr;
                // Every frame is made active and drawn in turn. This walks each frame through the
                // draw path after the run.
                for (int i = 0; i < r.Image->FrameCount(); ++i) {
                    r.Image->SetActiveFrame(i);
                    r.Image->Draw(*r.Canvas, {0, 0, 24, 24});
                }
            }
}
