// The animator and its timer at the ends of what they take: frame indexes,
// frame delays, timer intervals, disposal codes, control sizes and logical
// screens, each painted as the window paints it.
#include "extras/KitGIFAnimator.h"
#include "extras/KitTimer.h"
#include "gif/GIFException.h"
#include "gif/KitGIFImage.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

using namespace cb::extras;
using cb::gif::TKitGIFImage;

namespace {

QImage solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// An animation of the given frames (colour, origin, size), frame 0 active.
struct TFrameSpec {
    QRgb Colour;
    int X, Y, W, H;
    int Delay = 100;
    int Disposal = 1;
};
std::unique_ptr<TKitGIFImage> animation(const std::vector<TFrameSpec>& frames) {
    auto owned = std::make_unique<TKitGIFImage>();
    TKitGIFImage& img = *owned;
    for (const TFrameSpec& f : frames) {
        const int i = img.AppendFrame(solid(f.W, f.H, f.Colour));
        img.FrameAt(i).Origin = {f.X, f.Y};
        img.FrameAt(i).DelayMs = std::uint16_t(f.Delay);
        img.FrameAt(i).DisposalCode = f.Disposal;
    }
    img.RecalcCanvasSize();
    img.SetActiveFrame(0);
    return owned;
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);

}  // namespace

// Frame indexes through the setter, composition and the timer: a value
// outside the frames changes nothing; the picture shown is the frame's.
TEST(GifAnimatorRanges, FrameIndexes) {
    QWidget parent;
    parent.resize(20, 20);
    TKitGIFAnimator anim(&parent);
    parent.show();
    for (const int index : {INT_MIN, -1, 0, 1, 2, 3, INT_MAX}) {
        SCOPED_TRACE(index);
        anim.SetImage(*animation({{kRed, 0, 0, 4, 4}, {kGreen, 0, 0, 4, 4}, {kBlue, 0, 0, 4, 4}}));
        int changes = 0;
        anim.OnFrameChanged = [&] { ++changes; };
        anim.SetFrameIndex(index);
        const bool valid = index >= 0 && index < 3;
        EXPECT_EQ(anim.FrameIndex(), valid ? index : 0);
        EXPECT_EQ(changes, valid && index != 0 ? 1 : 0);
        const QRgb shown[] = {kRed, kGreen, kBlue};
        EXPECT_EQ(anim.grab().toImage().pixel(1, 1), shown[valid ? index : 0]);
        // Composing any index: the frames held to the last, none below 0.
        const QImage& pic = anim.ComposeFrame(index);
        if (index < 0) {
            EXPECT_TRUE(pic.isNull());
        } else {
            EXPECT_EQ(pic.pixel(1, 1), shown[std::min(index, 2)]);
        }
        anim.OnFrameChanged = nullptr;
    }
    // With no image every index is refused and nothing is painted.
    anim.SetImage(TKitGIFImage());
    anim.SetFrameIndex(0);
    anim.SetFrameIndex(5);
    EXPECT_EQ(anim.FrameIndex(), 0);
    anim.TimerTick();
    EXPECT_EQ(anim.FrameIndex(), 0);
    EXPECT_FALSE(anim.grab().isNull());
}

// Frame delays at the ends of their 16 bits reach the timer held to 50 ..
// 10000 ms; a file's delay of more than 655 s is held to 65535 ms.
TEST(GifAnimatorRanges, FrameDelays) {
    struct TCase {
        int delayMs, interval;
    };
    const TCase cases[] = {{0, 50},      {1, 50},        {20, 50},       {49, 50},       {50, 50},      {51, 51},
                           {9999, 9999}, {10000, 10000}, {10001, 10000}, {20000, 10000}, {65535, 10000}};
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    parent.show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.delayMs);
        anim.SetImage(*animation({{kRed, 0, 0, 2, 2, 70}, {kGreen, 0, 0, 2, 2, c.delayMs}}));
        EXPECT_EQ(anim.FrameDelay(1), c.interval);
        anim.SetFrameIndex(1);
        EXPECT_EQ(anim.Timer().Interval(), std::uint32_t(c.interval));
        // A tick onto the frame sets its delay for the next wait.
        anim.SetFrameIndex(0);
        anim.SetKitAnimate(true);
        anim.TimerTick();
        EXPECT_EQ(anim.FrameIndex(), 1);
        EXPECT_EQ(anim.Timer().Interval(), std::uint32_t(c.interval));
        anim.SetKitAnimate(false);
    }
    for (const int index : {INT_MIN, -1, 2, INT_MAX}) EXPECT_EQ(anim.FrameDelay(index), 0) << index;
    // A file's graphic control with 65535 hundredths of a second.
    const std::string gif("GIF89a\x02\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                          "!\xf9\x04\x00\xff\xff\x00\x00"
                          ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x04\x53\x00"
                          "!\xf9\x04\x00\x9a\x19\x00\x00"
                          ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x0c\x51\x00;",
                          66);
    TKitGIFImage file;
    file.ReadGIF(reinterpret_cast<const std::uint8_t*>(gif.data()), gif.size(), true);
    ASSERT_EQ(file.FrameCount(), 2);
    EXPECT_EQ(file.FrameAt(0).DelayMs, 65535);  // 655350 ms, held
    EXPECT_EQ(file.FrameAt(1).DelayMs, 65535);  // 6554 hundredths: 65540 ms, held
    anim.SetImage(file);
    EXPECT_EQ(anim.FrameDelay(1), 10000);
}

// Timer intervals at the ends of their 32 bits, switched on and off twice
// and given a handler twice: it fires for any interval but 0, and waits at
// most what Qt can.
TEST(GifAnimatorRanges, TimerIntervals) {
    for (const std::uint32_t ms : {0u, 1u, 1000u, std::uint32_t(INT_MAX), std::uint32_t(INT_MAX) + 1u, UINT32_MAX}) {
        SCOPED_TRACE(ms);
        TKitTimer timer;
        int fired = 0;
        timer.SetOnTimer([&] { ++fired; });
        timer.SetOnTimer([&] { fired += 10; });
        timer.SetInterval(ms);
        EXPECT_EQ(timer.Interval(), ms);
        EXPECT_EQ(timer.Active(), ms != 0);
        timer.SetEnabled(false);
        timer.SetEnabled(false);
        EXPECT_FALSE(timer.Active());
        timer.SetEnabled(true);
        timer.SetEnabled(true);
        EXPECT_EQ(timer.Active(), ms != 0);
        timer.FireNowForTest();
        EXPECT_EQ(fired, 10);
        EXPECT_EQ(timer.Active(), ms != 0);  // armed again after its event
        timer.SetOnTimer(nullptr);
        EXPECT_FALSE(timer.Active());
        for (const auto priority : {tpIdle, tpTimeCritical}) timer.SetThreadPriority(priority);
        timer.SetThreaded(false);
        timer.SetSyncEvent(false);
    }
    // The one interval short enough to wait for, end to end.
    TKitTimer timer;
    int fired = 0;
    timer.SetInterval(1);
    timer.SetOnTimer([&] { ++fired; });
    for (int i = 0; i < 200 && fired < 3; ++i) QTest::qWait(5);
    EXPECT_GE(fired, 3);
}

// Every disposal code of frame 0 under frame 1, composed by stepping from
// frame 0 and composed afresh: both show the same, and codes 4 to 7 keep
// the frame as 1 does.
TEST(GifAnimatorRanges, EveryDisposalCode) {
    for (int code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        const auto img = animation({{kRed, 0, 0, 4, 4, 100, code}, {kGreen, 1, 1, 2, 2}});
        QWidget parent;
        TKitGIFAnimator stepped(&parent), jumped(&parent);
        stepped.SetImage(*img);
        jumped.SetImage(*img);
        stepped.ComposeFrame(0);
        const QRgb edgeStepped = stepped.ComposeFrame(1).pixel(0, 0);
        const QRgb edgeJumped = jumped.ComposeFrame(1).pixel(0, 0);
        EXPECT_EQ(edgeStepped, edgeJumped);
        const bool cleared = code == 2 || code == 3;
        EXPECT_EQ(qAlpha(edgeJumped) == 0, cleared);
        if (!cleared) {
            EXPECT_EQ(edgeJumped, kRed);
        }
        EXPECT_EQ(jumped.ComposeFrame(1).pixel(1, 1), kGreen);
    }
}

// Control sizes from none to large, plain, centred and stretched, and a
// logical screen larger than a picture may be: painted without fault.
TEST(GifAnimatorRanges, ControlSizesAndScreens) {
    struct TCase {
        int w, h;
        bool center, stretch;
        QPoint probe;
        QRgb want;
    };
    const TCase cases[] = {
        {0, 0, false, false, {}, 0},
        {1, 1, false, false, {0, 0}, kRed},
        {1, 1, true, false, {0, 0}, kRed},
        {1, 1, false, true, {0, 0}, kRed},
        {3, 3, true, false, {1, 1}, kRed},
        {400, 300, true, false, {200, 150}, kRed},
        {400, 300, false, true, {399, 299}, kRed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.center ? " centred" : "")
                                        << (c.stretch ? " stretched" : ""));
        QWidget parent;
        parent.resize(500, 400);
        TKitGIFAnimator anim(&parent);
        anim.SetAutoSize(false);
        anim.SetImage(*animation({{kRed, 0, 0, 8, 8}, {kGreen, 0, 0, 8, 8}}));
        anim.SetCenter(c.center);
        anim.SetStretch(c.stretch);
        anim.resize(c.w, c.h);
        parent.show();
        const QImage shot = anim.grab().toImage();
        if (c.w > 0) {
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(shot.pixel(c.probe), c.want);
        }
    }
    // A logical screen of 65535 x 65535 around a 1 x 1 frame is refused as
    // too large a picture, said once, and the control stays as it was.
    const std::string gif("GIF89a\xff\xff\xff\xff\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          50);
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    std::vector<std::string> errors;
    anim.OnFrameError = [&](int, const std::string& message) { errors.push_back(message); };
    anim.Image().ReadGIF(reinterpret_cast<const std::uint8_t*>(gif.data()), gif.size(), true);
    anim.SetAutoSize(false);
    anim.resize(20, 20);
    parent.show();
    anim.grab();
    anim.grab();
    EXPECT_EQ(errors, std::vector<std::string>{"GIF image too large"});
    EXPECT_EQ(anim.Image().CanvasWidth(), 65535);  // kept as the file says, not painted
}

// With AutoSize a layout takes the picture's size from the control.
TEST(GifAnimatorRanges, AutoSizeTellsTheLayout) {
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    anim.SetImage(*animation({{kRed, 0, 0, 30, 20}, {kGreen, 2, 2, 4, 4}}));
    EXPECT_EQ(anim.sizeHint(), QSize(30, 20));
    EXPECT_EQ(anim.size(), QSize(30, 20));
    anim.SetAutoSize(false);
    EXPECT_NE(anim.sizeHint(), QSize(30, 20));
}

// A load that fails part way, or reads nothing, is shown as what the image
// now holds: the animator hears of it and starts again at frame 0.
TEST(GifAnimatorRanges, AFailedOrEmptyLoadIsShown) {
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    parent.show();
    int changes = 0;
    anim.OnChange = [&] { ++changes; };
    anim.SetImage(*animation({{kRed, 0, 0, 2, 1}, {kGreen, 0, 0, 2, 1}, {kBlue, 0, 0, 2, 1}}));
    anim.SetFrameIndex(2);
    ASSERT_EQ(changes, 1);
    // Frame 1 whole, frame 2's data cut short.
    const std::string cut("GIF89a\x02\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                          "!\xf9\x04\x00\x0a\x00\x00\x00"
                          ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x04\x53\x00"
                          "!\xf9\x04\x00\x0a\x00\x00\x00"
                          ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02",
                          62);
    TKitGIFImage::TolerateDamage = false;
    EXPECT_THROW(anim.Image().ReadGIF(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), true),
                 cb::gif::EInvalidGraphicOperation);
    TKitGIFImage::TolerateDamage = true;
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(anim.Image().FrameCount(), 1);
    EXPECT_EQ(anim.FrameIndex(), 0);
    EXPECT_EQ(anim.FrameDelay(0), 0);                             // one frame: no animation
    EXPECT_EQ(anim.grab().toImage().pixel(0, 0), qRgb(0, 0, 0));  // the file's frame, not the blue one
    anim.Image().ReadGIF(nullptr, 0, true);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(anim.Image().FrameCount(), 0);
}

// Two writers in one tick: the frame-changed event moves to another frame,
// or puts another image in; the timer then waits for what is shown.
TEST(GifAnimatorRanges, AnEventOfTheTickChangesFrameOrImage) {
    QWidget parent;
    TKitGIFAnimator anim(&parent);
    parent.show();
    anim.SetImage(*animation({{kRed, 0, 0, 2, 2, 100}, {kGreen, 0, 0, 2, 2, 200}, {kBlue, 0, 0, 2, 2, 300}}));
    anim.SetKitAnimate(true);
    anim.OnFrameChanged = [&] {
        anim.OnFrameChanged = nullptr;
        anim.SetFrameIndex(2);
    };
    anim.TimerTick();
    EXPECT_EQ(anim.FrameIndex(), 2);
    EXPECT_EQ(anim.Timer().Interval(), 300u);
    anim.OnFrameChanged = [&] {
        anim.OnFrameChanged = nullptr;
        anim.SetImage(*animation({{kRed, 0, 0, 2, 2, 700}, {kGreen, 0, 0, 2, 2, 800}}));
    };
    anim.TimerTick();  // frame 0 of the old image, then the new image's frame 0
    EXPECT_EQ(anim.FrameIndex(), 0);
    EXPECT_EQ(anim.Timer().Interval(), 700u);
    EXPECT_TRUE(anim.Timer().Active());
    anim.SetLoop(false);
    anim.TimerTick();
    anim.TimerTick();  // back at frame 0: the animation stops there
    EXPECT_FALSE(anim.KitAnimate());
}
