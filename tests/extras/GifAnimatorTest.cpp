/*
 * Tests the GIF animator control and its timer against the GIF files in the shared fixture
 * directory. Each frame the animator composes is checked pixel by pixel against the coalesced
 * frames of ImageMagick's convert tool. It is checked once in order and once backwards, so both
 * the reused and the freshly built picture are compared. The other tests drive the animation by
 * firing the timer directly and check loop ending, delays, a damaged frame's single report, and
 * what shows through cleared pixels. Several tests free the animator, its window or the timer from
 * inside their own events, then let pending events run.
 */
#include "extras/KitErrors.h"
#include "extras/KitGIFAnimator.h"
#include "gif/KitGIFImage.h"
#include "tests/common/TestSupport.h"
#include "tests/gif/GifTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace cb::extras;

namespace {

// Returns a reference to the directory string held by the GIF test support, so no copy is made per
// call.
const std::string& fixtureDir() {
    return giftest::FixtureDir();
}

// ImageMagick's coalesced frames, RGBA.
std::vector<QImage> coalesced(const std::string& file, int w, int h) {
    // The tool's raw output is collected here; the command must exit with 0 or the expectation
    // fails, though any frames read are still returned.
    std::string raw;
    EXPECT_EQ(cbtest::runCommand("/usr/bin/convert " + file + " -coalesce -depth 8 rgba:-", &raw), 0);
    std::vector<QImage> frames;
    // One frame is w*h*4 bytes, so a 24 x 16 canvas gives 1536 bytes a frame; trailing bytes too
    // few for a whole frame are dropped.
    const std::size_t size = std::size_t(w) * h * 4;
    for (std::size_t at = 0; at + size <= raw.size(); at += size) {
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Bytes come in R, G, B, A order, at offset (y*w+x)*4 within the frame starting at
                // byte at.
                const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data() + at + (std::size_t(y) * w + x) * 4);
                img.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
            }
        frames.push_back(img);
    }
    return frames;
}

// Where ImageMagick leaves a pixel see-through (cleared, or covered by no
// frame) the animator shows its cleared colour: see-through too when the
// image's first frame has a clear colour, else opaque.
void expectSame(const QImage& ours, const QImage& theirs, const std::string& what, QRgb cleared) {
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    int bad = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            // Where ImageMagick's pixel has any alpha the two must match exactly; where it is
            // fully see-through, a see-through cleared colour only needs our alpha to be 0,
            // whatever our colour, and an opaque cleared colour must match exactly.
            const bool same = qAlpha(b) != 0 ? a == b : qAlpha(cleared) == 0 ? qAlpha(a) == 0 : a == cleared;
            // Every mismatch is counted but only the first three per frame are reported, to keep
            // the output short.
            if (!same && bad++ < 3)
                ADD_FAILURE() << what << " at " << x << "," << y << std::hex << " ours " << a << " theirs " << b;
        }
}

}  // namespace

TEST(GifAnimator, FramesMatchImageMagickCoalesced) {
    for (const char* name : {"anim_o3.gif", "anim_bg.gif", "anim_full.gif", "anim_restore.gif"}) {
        const std::string file = fixtureDir() + "/" + name;
        QWidget parent;
        TKitGIFAnimator anim(&parent);
        anim.Image().LoadFromFile(file);
        const int w = anim.Image().CanvasWidth(), h = anim.Image().CanvasHeight();
        const auto want = coalesced(file, w, h);
        // The frame counts must agree before any comparison, since want is indexed by the
        // animator's frame numbers.
        ASSERT_EQ(int(want.size()), anim.Image().FrameCount()) << name;
        // The first frame's clear colour is left out; without one, the back
        // colour of a transparent image fills, else the window colour.
        const cb::gfx::TColor back = anim.Image().BackdropColor();
        // The colour value keeps red in its low byte, green next and blue at bit 16, so 0x0000FF
        // becomes qRgb(255, 0, 0).
        const QRgb cleared = anim.Image().FrameAt(0).ClearColor != cb::gfx::clNone ? qRgba(0, 0, 0, 0)
                             : anim.Image().Transparent() && back != cb::gfx::clNone
                                 ? qRgb(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF))
                                 : anim.palette().window().color().rgb();
        // In order (reusing the last picture), then backwards (composing afresh).
        for (int i = 0; i < int(want.size()); ++i)
            expectSame(anim.ComposeFrame(i), want[std::size_t(i)], std::string(name) + " frame " + std::to_string(i),
                       cleared);
        // Going backwards, each index comes before the last one composed, so the previous picture
        // cannot be built on and each frame is composed afresh.
        for (int i = int(want.size()) - 1; i >= 0; --i)
            expectSame(anim.ComposeFrame(i), want[std::size_t(i)], std::string(name) + " jump " + std::to_string(i),
                       cleared);
    }
}

TEST(GifAnimator, TicksDelaysAndLoop) {
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    parent.show();
    // With no frames yet the index is out of range, so it stays 0.
    anim.SetFrameIndex(3);  // before the image: ignored
    EXPECT_EQ(anim.FrameIndex(), 0);
    anim.Image().LoadFromFile(fixtureDir() + "/anim_restore.gif");
    EXPECT_EQ(anim.FrameIndex(), 0);
    // The load itself resizes the control to the canvas because AutoSize is on by default.
    EXPECT_EQ(anim.width(), 24);  // AutoSize
    // Delays of 50 ms (5 hundredths) stay; the timer takes frame 0's.
    EXPECT_EQ(anim.FrameDelay(0), 50);
    // An index past the last frame reports a delay of 0.
    EXPECT_EQ(anim.FrameDelay(9), 0);
    EXPECT_EQ(anim.Timer().Interval(), 50u);
    int changes = 0, stops = 0;
    anim.OnFrameChanged = [&] { ++changes; };
    anim.OnStop = [&] { ++stops; };
    anim.SetLoop(false);
    anim.SetKitAnimate(true);
    EXPECT_TRUE(anim.Timer().Active());
    std::vector<int> seen;
    // At most four ticks, ending early once the animation stops; with Loop off, arriving back at
    // frame 0 stops it, so four frame changes and one stop are expected.
    for (int i = 0; i < 4 && anim.KitAnimate(); ++i) {
        anim.Timer().FireNowForTest();
        seen.push_back(anim.FrameIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(anim.KitAnimate());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(anim.Timer().Active());
}

TEST(GifAnimator, OneFrameImageDoesNotTick) {
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    parent.show();
    anim.Image().LoadFromFile(fixtureDir() + "/pil_basic.gif");
    EXPECT_EQ(anim.FrameDelay(0), 0);
    anim.SetKitAnimate(true);
    // A single frame has delay 0, and the timer does not run at interval 0.
    EXPECT_FALSE(anim.Timer().Active());  // interval 0
    anim.TimerTick();
    EXPECT_EQ(anim.FrameIndex(), 0);
}

TEST(GifAnimator, AFailingFrameIsReportedOnce) {
    const std::string whole = cbtest::readFile(fixtureDir() + "/anim_restore.gif");
    cb::gif::TKitGIFImage::TolerateDamage = false;
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    // Damage frame 3's code size byte.
    std::string bad = whole;
    // The last ',' is taken as frame 3's image separator; in the GIF format the separator and nine
    // descriptor bytes come before the LZW minimum code size byte at offset 10.
    const std::size_t lastImage = bad.rfind(',');
    bad[lastImage + 10] = 12;
    anim.Image().ReadGIF(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), false);
    std::vector<int> reports;
    anim.OnFrameError = [&](int frame, const std::string&) { reports.push_back(frame); };
    anim.resize(24, 16);
    parent.show();
    anim.SetFrameIndex(3);
    // Painting the failing frame three times must still give a single report.
    for (int i = 0; i < 3; ++i) anim.grab();
    // The damage flag is static, so it is set back for the tests that follow.
    cb::gif::TKitGIFImage::TolerateDamage = true;
    EXPECT_EQ(reports, std::vector<int>{3});
}

TEST(GifAnimator, TransparentPixelsShowTheParent) {
    QWidget parent;
    // A magenta window colour makes anything showing through the animator easy to tell apart.
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(250, 0, 250));
    parent.setPalette(pal);
    parent.resize(40, 40);
    TKitGIFAnimator anim(&parent);
    anim.Image().LoadFromFile(fixtureDir() + "/transparent.gif");
    const QImage shot = parent.grab().toImage();
    const auto& f = anim.Image().FrameAt(0);
    ASSERT_EQ(f.TransparentIndex, 3);
    const QImage& bmp = anim.Image().FrameAt(0).FrameBitmap();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Index 3 is the transparent index checked above; those pixels show the parent, all
            // others show the palette colour made opaque.
            const bool clear = bmp.pixelIndex(x, y) == 3;
            const QRgb c = shot.pixel(x, y);
            if (clear)
                EXPECT_EQ(c, qRgb(250, 0, 250)) << x << "," << y;
            else
                EXPECT_EQ(c, bmp.color(bmp.pixelIndex(x, y)) | 0xFF000000u) << x << "," << y;
        }
}

TEST(GifAnimator, DestroyedWhileAnimating) {
    QWidget parent;
    parent.show();
    auto anim = std::make_unique<TKitGIFAnimator>(&parent);
    anim->Image().LoadFromFile(fixtureDir() + "/anim_restore.gif");
    anim->SetKitAnimate(true);
    ASSERT_TRUE(anim->Timer().Active());
    int stops = 0;
    anim->OnStop = [&] { ++stops; };
    anim.reset();
    QCoreApplication::processEvents();
    QTest::qWait(80);     // a pending timer event would reach freed parts here
    EXPECT_EQ(stops, 0);  // events are cleared first
}

TEST(GifAnimator, OpaqueShowsTheClearColourWhereNothingIsDrawn) {
    // transparent.gif: index 3 is the clear colour (111, 34, 0).
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    anim.Image().LoadFromFile(fixtureDir() + "/transparent.gif");
    // With Transparent off the clear colour is painted instead of showing the parent.
    anim.SetTransparent(false);
    const auto& frame = anim.Image().FrameAt(0);
    const cb::gfx::TColor clear = frame.ClearColor;
    ASSERT_NE(clear, cb::gfx::clNone);
    const QRgb want = qRgb(int(clear & 0xFF), int((clear >> 8) & 0xFF), int((clear >> 16) & 0xFF));
    // Without this, a wrong fill with the window colour could not be told from the clear colour.
    ASSERT_NE(want, anim.palette().window().color().rgb());
    const QImage shot = anim.grab().toImage();
    const QImage& bmp = anim.Image().FrameAt(0).FrameBitmap();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Only pixels of the transparent index are checked; the rest are drawn from the
            // palette.
            if (bmp.pixelIndex(x, y) != 3) continue;
            EXPECT_EQ(shot.pixel(x, y), want) << x << "," << y;
        }
}

TEST(GifAnimator, MayBeDeletedFromEachOfItsEvents) {
    // Each event frees the animator; the animation goes on around it as a
    // person would keep using the program. Faults show under ASan.
    enum class TEvent {
        Start,
        StopBySetter,
        StopAtLoopEnd,
        FrameByTick,
        FrameBySetter,
        Change
    };
    using enum TEvent;
    for (TEvent event : {Start, StopBySetter, StopAtLoopEnd, FrameByTick, FrameBySetter, Change}) {
        SCOPED_TRACE(int(event));
        QWidget parent;
        parent.resize(60, 60);
        parent.show();
        auto* anim = new TKitGIFAnimator(&parent);
        anim->show();
        // The QPointer becomes null once the animator is freed, which the tick loop and the final
        // check depend on.
        QPointer<TKitGIFAnimator> watch(anim);
        // Captures anim by reference, so the handler frees the same object the test holds.
        const auto suicide = [&] { delete anim; };
        // For Change the load happens inside the switch, after the handler is set, so the load
        // itself raises the event.
        if (event != Change) anim->Image().LoadFromFile(fixtureDir() + "/anim_restore.gif");
        switch (event) {
        case Start:
            anim->OnStart = suicide;
            anim->SetKitAnimate(true);
            break;
        case StopBySetter:
            anim->SetKitAnimate(true);
            anim->OnStop = suicide;
            anim->SetKitAnimate(false);
            break;
        case StopAtLoopEnd:
            anim->SetLoop(false);
            anim->OnStop = suicide;
            anim->SetKitAnimate(true);
            // The loop stops as soon as the animator is gone, so no tick is fired on freed memory.
            for (int i = 0; i < 10 && watch; ++i) anim->Timer().FireNowForTest();
            break;
        case FrameByTick:
            anim->SetKitAnimate(true);
            anim->OnFrameChanged = suicide;
            anim->Timer().FireNowForTest();
            break;
        case FrameBySetter:
            anim->OnFrameChanged = suicide;
            anim->SetFrameIndex(2);
            break;
        case Change:
            anim->OnChange = suicide;
            anim->Image().LoadFromFile(fixtureDir() + "/anim_restore.gif");
            break;
        }
        EXPECT_TRUE(watch.isNull());
        // Pending events and timer events are run after the deletion; any access to freed parts
        // would show here under ASan.
        QCoreApplication::processEvents();
        QTest::qWait(60);
    }
}

TEST(GifAnimator, MayFreeItsWindowFromEachOfItsEvents) {
    // Each event frees the window that owns the animator, and with it the
    // animator.
    enum class TEvent {
        Start,
        StopBySetter,
        StopAtLoopEnd,
        FrameByTick,
        FrameBySetter,
        Change
    };
    using enum TEvent;
    for (TEvent event : {Start, StopBySetter, StopAtLoopEnd, FrameByTick, FrameBySetter, Change}) {
        SCOPED_TRACE(int(event));
        // The window is heap allocated so deleting it in an event also deletes the animator
        // through Qt's parent ownership.
        auto* window = new QWidget;
        window->resize(60, 60);
        window->show();
        auto* anim = new TKitGIFAnimator(window);
        anim->show();
        QPointer<QWidget> watch(window);
        const auto free = [&] { delete window; };
        if (event != Change) anim->Image().LoadFromFile(fixtureDir() + "/anim_restore.gif");
        switch (event) {
        case Start:
            anim->OnStart = free;
            anim->SetKitAnimate(true);
            break;
        case StopBySetter:
            anim->SetKitAnimate(true);
            anim->OnStop = free;
            anim->SetKitAnimate(false);
            break;
        case StopAtLoopEnd:
            anim->SetLoop(false);
            anim->OnStop = free;
            anim->SetKitAnimate(true);
            // Ticks stop once the window, and with it the animator, is gone.
            for (int i = 0; i < 10 && watch; ++i) anim->Timer().FireNowForTest();
            break;
        case FrameByTick:
            anim->SetKitAnimate(true);
            anim->OnFrameChanged = free;
            anim->Timer().FireNowForTest();
            break;
        case FrameBySetter:
            anim->OnFrameChanged = free;
            anim->SetFrameIndex(2);
            break;
        case Change:
            anim->OnChange = free;
            anim->Image().LoadFromFile(fixtureDir() + "/anim_restore.gif");
            break;
        }
        EXPECT_TRUE(watch.isNull());
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
}

TEST(KitTimer, AnEventsFailureReachesTheApplication) {
    // Without a handler of its own the failure goes on to the event loop's
    // caller (the application's handler); the timer keeps firing.
    TKitTimer timer;
    timer.SetInterval(20);
    int fired = 0;
    timer.SetOnTimer([&] {
        ++fired;
        throw std::runtime_error("tick failed");
    });
    // With no OnException set, the handler's exception passes out of FireNowForTest to the caller.
    try {
        timer.FireNowForTest();
        ADD_FAILURE() << "the failure was dropped";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "tick failed");
    }
    // The timer stays armed after the failure, so later ticks still come.
    EXPECT_TRUE(timer.Active());
    // The silent abort stays silent; a handler of the timer's own hears the rest.
    timer.SetOnTimer([&] { throw EKitAbort(); });
    // EKitAbort is swallowed by the timer and never reaches the caller.
    EXPECT_NO_THROW(timer.FireNowForTest());
    std::vector<std::string> heard;
    timer.OnException = [&](const std::exception& e) { heard.push_back(e.what()); };
    timer.SetOnTimer([&] { throw std::runtime_error("again"); });
    EXPECT_NO_THROW(timer.FireNowForTest());
    EXPECT_EQ(heard, std::vector<std::string>{"again"});
    // Only the first handler counts, so the later throws leave fired at 1.
    EXPECT_EQ(fired, 1);
}

TEST(KitTimer, MayBeDeletedFromItsOwnEvent) {
    // The timer is deleted from its own handler; at a 5 ms interval, 60 ms of waiting would fire
    // it several times if it outlived the handler, so fired must be exactly 1.
    auto* timer = new TKitTimer;
    timer->SetInterval(5);
    int fired = 0;
    timer->SetOnTimer([&] {
        ++fired;
        delete timer;
    });
    QTest::qWait(60);
    EXPECT_EQ(fired, 1);
}

// A new animator and timer as their tables say: the control 105 x 105,
// sized to a picture, looping, transparent and stopped; the timer enabled
// at 1000 ms, threaded and synchronised, at normal priority, without an
// event. Asynchronous drawing takes the timer's events off the
// user-interface thread's queue.
TEST(GifAnimator, DefaultsOfTheAnimatorAndItsTimer) {
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    EXPECT_EQ(anim.size(), QSize(105, 105));
    EXPECT_FALSE(anim.AsyncDrawing());
    EXPECT_FALSE(anim.KitAnimate());
    EXPECT_TRUE(anim.AutoSize());
    EXPECT_FALSE(anim.Center());
    EXPECT_EQ(anim.FrameIndex(), 0);
    EXPECT_EQ(anim.Image().FrameCount(), 0);
    EXPECT_TRUE(anim.Loop());
    EXPECT_FALSE(anim.Stretch());
    EXPECT_TRUE(anim.Transparent());
    TKitTimer timer;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_TRUE(timer.SyncEvent());
    EXPECT_TRUE(timer.Threaded());
    EXPECT_EQ(timer.ThreadPriority(), tpNormal);
    EXPECT_FALSE(timer.OnTimer());
    EXPECT_FALSE(timer.Active());
    // Asynchronous drawing turns the timer's SyncEvent off, and turning it off again restores
    // SyncEvent.
    anim.SetAsyncDrawing(true);
    EXPECT_FALSE(anim.Timer().SyncEvent());
    anim.SetAsyncDrawing(false);
    EXPECT_TRUE(anim.Timer().SyncEvent());
}
