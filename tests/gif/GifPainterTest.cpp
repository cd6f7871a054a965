// The painter of animated pictures as a window drives it: a paint handler's
// canvas, a canvas freed after Draw, an image freed while a painter waits,
// and every value the painter takes at the ends of its range.
#include "gif/GIFPainter.h"
#include "gif/GIFImage.h"

#include "platform/gfx/Canvas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace cb::gif;

namespace {

const std::vector<TGIFColor> kRGBW{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

TGIFSubImage& addFrame(TGIFImage& img, int left, int top, int w, int h, std::uint8_t index) {
    auto f = std::make_unique<TGIFSubImage>(&img);
    f->SetBounds(left, top, w, h);
    f->Pixels().assign(std::size_t(w) * std::size_t(h), index);
    f->ColorMap().FromColorTable(kRGBW.data(), int(kRGBW.size()));
    TGIFSubImage& ref = *f;
    img.AddFrame(std::move(f));
    return ref;
}

TGIFGraphicControlExtension& gceOf(TGIFSubImage& f) {
    if (!f.GraphicControlExtension()) f.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&f));
    return *f.GraphicControlExtension();
}

// A red frame and a green one of 4 x 4, each shown for the shortest time.
void redThenGreen(TGIFImage& img) {
    gceOf(addFrame(img, 0, 0, 4, 4, 0)).SetDelay(1);
    gceOf(addFrame(img, 0, 0, 4, 4, 1)).SetDelay(1);
    img.SpeedPercent = 1000;
}

template <class TDone>
void waitFor(TDone done, int ms = 1000) {
    for (int i = 0; i < ms / 5 && !done(); ++i) QTest::qWait(5);
}

// A window that shows the picture from its paint handler, as the toolkit's
// picture controls do: the canvas lives for the one paint.
class TPictureWindow : public QWidget {
public:
    explicit TPictureWindow(TGIFImage& image) : FImage(image) { resize(16, 16); }
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        cb::gfx::TCanvas canvas(&p);
        FImage.Draw(canvas, {0, 0, 16, 16});
        ++Paints;
    }

private:
    TGIFImage& FImage;
};

}  // namespace

// A painter that paints on the canvas itself stops when that canvas goes:
// the next frame would be drawn on a canvas that is no more.
TEST(GifPainter, StopsWhenItsCanvasGoes) {
    for (const TGIFPaintOptions validate : {TGIFPaintOptions(0), TGIFPaintOptions(gpValidateCanvas)}) {
        SCOPED_TRACE(validate ? "validating the canvas" : "not validating");
        const TGIFPaintOptions options = gpAsync | gpDirectDraw | gpAnimate | gpLoop | gpTransparent | validate;
        {
            SCOPED_TRACE("a window's paint handler");
            TGIFImage img;
            redThenGreen(img);
            img.PaintOptions = options;
            int painted = 0;
            img.OnFramePainted = [&](TGIFPainter*) { ++painted; };
            TPictureWindow window(img);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.repaint();
            EXPECT_GE(window.Paints, 1);
            EXPECT_TRUE(img.Painters().empty());  // the handler's canvas went with it
            QTest::qWait(60);                     // many frames' time
            EXPECT_EQ(painted, 0);
            window.hide();
        }
        {
            SCOPED_TRACE("a canvas freed after Draw");
            TGIFImage img;
            redThenGreen(img);
            img.PaintOptions = options;
            int painted = 0;
            img.OnFramePainted = [&](TGIFPainter*) { ++painted; };
            QImage screen(8, 8, QImage::Format_ARGB32);
            screen.fill(Qt::white);
            auto canvas = std::make_unique<cb::gfx::TCanvas>(&screen);
            img.Draw(*canvas, {0, 0, 8, 8});
            ASSERT_EQ(img.Painters().size(), 1u);
            waitFor([&] { return painted >= 2; });
            EXPECT_GE(painted, 2);  // it animates while the canvas is there
            canvas.reset();
            EXPECT_TRUE(img.Painters().empty());
            const int before = painted;
            QTest::qWait(60);
            EXPECT_EQ(painted, before);
            // Drawing again starts a new painter on the new canvas.
            cb::gfx::TCanvas again(&screen);
            img.Draw(again, {0, 0, 8, 8});
            EXPECT_EQ(img.Painters().size(), 1u);
            img.StopAllPainters();
        }
        QCoreApplication::processEvents();
    }
}

// A synchronous painter handles events while it waits: one that frees the
// caller's canvas (a timer, the painter's own event) ends the painting, and
// Draw returns without touching that canvas, whether the painter painted on
// it or on the image's composed picture. A later Draw shows the picture.
TEST(GifPainter, SynchronousDrawEndsWhenTheCallersCanvasGoes) {
    struct TCase {
        const char* name;
        TGIFPaintOptions options;
        bool fromEvent;
    };
    const TCase cases[] = {
        {"composed, freed by a timer", gpAnimate | gpLoop, false},
        {"composed, freed by its event", gpAnimate | gpLoop, true},
        {"composed and tiled, freed by its event", gpAnimate | gpLoop | gpTile, true},
        {"on the canvas, freed by a timer", gpDirectDraw | gpAnimate | gpLoop, false},
        {"on the canvas, freed by its event", gpDirectDraw | gpAnimate | gpLoop, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage img;
        gceOf(addFrame(img, 0, 0, 4, 4, 0)).SetDelay(10);  // 120 ms each
        gceOf(addFrame(img, 0, 0, 4, 4, 1)).SetDelay(10);
        gceOf(addFrame(img, 0, 0, 4, 4, 2)).SetDelay(10);
        img.PaintOptions = c.options;
        QImage screen(8, 8, QImage::Format_ARGB32);
        screen.fill(Qt::white);
        auto* canvas = new cb::gfx::TCanvas(&screen);
        int painted = 0;
        img.OnFramePainted = [&](TGIFPainter*) {
            if (++painted == 1 && c.fromEvent) delete std::exchange(canvas, nullptr);
        };
        if (!c.fromEvent) QTimer::singleShot(20, [&] { delete std::exchange(canvas, nullptr); });
        img.Draw(*canvas, {0, 0, 8, 8});
        EXPECT_EQ(canvas, nullptr);
        EXPECT_LT(painted, 3);  // the painting ended with the canvas
        EXPECT_TRUE(img.Painters().empty());
        QTest::qWait(30);

        // Painting again on a canvas that stays runs the whole pass.
        QImage again(8, 8, QImage::Format_ARGB32);
        again.fill(Qt::white);
        const int before = painted;
        {
            cb::gfx::TCanvas fresh(&again);
            img.Draw(fresh, {0, 0, 8, 8});
        }
        EXPECT_EQ(painted - before, 3);
        EXPECT_EQ(again.pixel(3, 3), qRgb(0, 0, 255));
    }
}

// With gpValidateCanvas a painter stops once its canvas no longer paints on
// the device it began on (its painter ended, or it paints elsewhere now).
TEST(GifPainter, ValidatingStopsOnACanvasWhoseDeviceWent) {
    for (const bool reattach : {false, true}) {
        SCOPED_TRACE(reattach ? "the canvas paints elsewhere" : "its painter ended");
        TGIFImage img;
        redThenGreen(img);
        img.PaintOptions = gpAsync | gpDirectDraw | gpAnimate | gpLoop | gpValidateCanvas;
        int painted = 0;
        img.OnFramePainted = [&](TGIFPainter*) { ++painted; };
        QImage screen(8, 8, QImage::Format_ARGB32), other(8, 8, QImage::Format_ARGB32);
        screen.fill(Qt::white);
        other.fill(Qt::white);
        QPainter p(&screen), q(&other);
        cb::gfx::TCanvas canvas(&p);
        img.Draw(canvas, {0, 0, 8, 8});
        waitFor([&] { return painted >= 1; });
        ASSERT_GE(painted, 1);
        if (reattach)
            canvas.Attach(&q);
        else
            p.end();
        waitFor([&] { return img.Painters().empty(); });
        EXPECT_TRUE(img.Painters().empty());
        const int before = painted;
        QTest::qWait(30);
        EXPECT_EQ(painted, before);
        EXPECT_EQ(other.pixel(0, 0), qRgb(255, 255, 255));  // nothing went to the other device
        canvas.Attach(nullptr);
    }
}

// An image freed while one of its synchronous painters waits (a timer, or
// the painter's own event): the painter ends without touching it, and so
// does the Draw that started it.
TEST(GifPainter, EndsWithoutTouchingAnImageFreedFirst) {
    struct TCase {
        const char* name;
        TGIFPaintOptions options;
        bool fromEvent;
    };
    const TCase cases[] = {
        {"synchronous, on the canvas, freed by a timer", gpDirectDraw | gpAnimate | gpLoop | gpLoopForever, false},
        {"synchronous, composed, freed by a timer", gpAnimate | gpLoop | gpLoopForever, false},
        {"synchronous, on the canvas, freed by its event", gpDirectDraw | gpAnimate | gpLoop | gpLoopForever, true},
        {"synchronous, composed, freed by its event", gpAnimate | gpLoop | gpLoopForever, true},
        {"asynchronous, freed by its event", gpAsync | gpDirectDraw | gpAnimate | gpLoop | gpLoopForever, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* img = new TGIFImage;
        redThenGreen(*img);
        img->PaintOptions = c.options;
        int painted = 0;
        // Freed once two frames are painted: from the frame's own event, or
        // from a timer that fires while the painter waits for the next frame.
        img->OnFramePainted = [&](TGIFPainter*) {
            if (++painted != 2) return;
            if (c.fromEvent) {
                delete img;
                img = nullptr;
            } else {
                QTimer::singleShot(0, [&] {
                    delete img;
                    img = nullptr;
                });
            }
        };
        QImage screen(8, 8, QImage::Format_ARGB32);
        screen.fill(Qt::white);
        cb::gfx::TCanvas canvas(&screen);
        img->Draw(canvas, {0, 0, 8, 8});  // a synchronous painter returns once the image went
        waitFor([&] { return img == nullptr; });
        EXPECT_EQ(img, nullptr);
        EXPECT_GE(painted, 2);
        const int before = painted;
        QTest::qWait(20);
        EXPECT_EQ(painted, before);
        QCoreApplication::processEvents();
    }
}

// A frame that restores the background is cleared at every place it was
// tiled to, with the canvas beneath (transparent) or the background colour.
TEST(GifPainter, RestoringTheBackgroundClearsEveryTile) {
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        TGIFImage img;
        gceOf(addFrame(img, 0, 0, 4, 4, 2)).SetDisposal(1);  // blue, kept
        gceOf(addFrame(img, 1, 1, 2, 2, 0)).SetDisposal(2);  // red, then the background again
        addFrame(img, 0, 0, 1, 1, 1);                        // a green corner
        img.PaintBackground = 0xFFFFFF;
        img.SpeedPercent = 10000;
        img.PaintOptions = gpDirectDraw | gpAnimate | gpTile | (transparent ? gpTransparent : 0);  // synchronous
        const QRgb beneath = qRgb(255, 255, 0);
        QImage screen(8, 8, QImage::Format_ARGB32);
        screen.fill(beneath);
        std::vector<QImage> shown;
        img.OnFramePainted = [&](TGIFPainter*) { shown.push_back(screen.copy()); };
        cb::gfx::TCanvas canvas(&screen);
        img.Draw(canvas, {0, 0, 8, 8});
        ASSERT_EQ(shown.size(), 3u);
        const QRgb background = transparent ? beneath : qRgb(255, 255, 255);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool red = x % 4 >= 1 && x % 4 < 3 && y % 4 >= 1 && y % 4 < 3;
                const bool green = x % 4 == 0 && y % 4 == 0;
                EXPECT_EQ(shown[1].pixel(x, y), red ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << "," << y;
                const QRgb want = green ? qRgb(0, 255, 0) : red ? background : qRgb(0, 0, 255);
                EXPECT_EQ(shown[2].pixel(x, y), want) << x << "," << y;
            }
    }
}

namespace {

// Three frames over the whole 4 x 4 screen or part of it: red (kept),
// a green centre that restores the background, a blue corner that
// restores the previous screen and is see-through at its last pixel.
void threeDisposals(TGIFImage& img) {
    gceOf(addFrame(img, 0, 0, 4, 4, 0)).SetDisposal(1);
    auto& green = gceOf(addFrame(img, 1, 1, 2, 2, 1));
    green.SetDisposal(2);
    TGIFSubImage& blue = addFrame(img, 0, 0, 2, 2, 2);
    blue.Pixels()[3] = 3;
    auto& g = gceOf(blue);
    g.SetDisposal(3);
    g.SetTransparentColorIndex(3);
    g.SetTransparent(true);
    img.PaintBackground = 0x00FFFF;  // yellow
}

// Runs a painter to its end, or stops it after `frames` frames; returns the frames painted.
int paintThrough(TGIFImage& img, cb::gfx::TCanvas& canvas, const cb::gfx::TRect& r, int frames = 12) {
    int painted = 0;
    img.OnFramePainted = [&](TGIFPainter* p) {
        if (++painted >= frames) p->Stop();
    };
    img.Draw(canvas, r);
    waitFor([&] { return img.Painters().empty(); });
    img.StopAllPainters();
    QCoreApplication::processEvents();
    img.OnFramePainted = nullptr;
    return painted;
}

}  // namespace

// Each paint option alone and with the others, through Draw, to the end.
TEST(GifPainterRanges, EveryPaintOption) {
    std::vector<TGIFPaintOptions> sets{0, 0xFFFF, kDefaultPaintOptions,
                                       kDefaultPaintOptions | gpDirectDraw | gpTile | gpClearOnLoop | gpValidateCanvas};
    for (int bit = 0; bit < 16; ++bit) {
        sets.push_back(TGIFPaintOptions(1u << bit));
        sets.push_back(TGIFPaintOptions((1u << bit) | gpAnimate | gpLoop));
        sets.push_back(TGIFPaintOptions((1u << bit) | gpAnimate | gpAsync | gpDirectDraw));
    }
    for (const TGIFPaintOptions options : sets) {
        SCOPED_TRACE(testing::Message() << "options 0x" << std::hex << options);
        TGIFImage img;
        threeDisposals(img);
        img.SpeedPercent = INT_MAX;
        img.PaintOptions = options;
        QImage screen(8, 8, QImage::Format_ARGB32);
        screen.fill(Qt::white);
        cb::gfx::TCanvas canvas(&screen);
        const int painted = paintThrough(img, canvas, {0, 0, 8, 8});
        EXPECT_TRUE(img.Painters().empty());
        if (options & gpAnimate) {
            EXPECT_GE(painted, 1);
        }
        // A frame shows: the corner is red (frame 0, or its tile) or blue.
        const QRgb corner =
            (options & gpAnimate) && !(options & gpDirectDraw) ? img.Bitmap()->pixel(0, 0) : screen.pixel(0, 0);
        EXPECT_TRUE(corner == qRgb(255, 0, 0) || corner == qRgb(0, 0, 255)) << std::hex << corner;
    }
}

// Rectangles at the ends of the ints, empty, turned round and off the
// canvas: drawn as far as the canvas shows them, in every way of drawing.
TEST(GifPainterRanges, DrawRectangles) {
    const cb::gfx::TRect rects[] = {
        {0, 0, 0, 0},
        {8, 8, 0, 0},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1},
        {-6, -6, 2, 2},
        {0, 0, 1 << 30, 1 << 30},
        {100, 100, 200, 200},
    };
    const TGIFPaintOptions ways[] = {
        gpTransparent,                                         // the first frame
        gpTransparent | gpTile,                                // the first frame, tiled
        gpTransparent | gpAnimate,                             // composed, synchronous
        gpTransparent | gpAnimate | gpTile,                    // composed and tiled
        gpTransparent | gpAnimate | gpDirectDraw,              // on the canvas, synchronous
        gpAsync | gpTransparent | gpAnimate | gpDirectDraw,    // on the canvas, asynchronous
        gpAsync | gpAnimate | gpDirectDraw | gpTile | gpLoop,  // tiled on the canvas
    };
    for (const cb::gfx::TRect& r : rects)
        for (const TGIFPaintOptions options : ways) {
            SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom
                                            << " options 0x" << std::hex << options);
            TGIFImage img;
            threeDisposals(img);
            img.SpeedPercent = INT_MAX;
            img.PaintOptions = options;
            QImage screen(8, 8, QImage::Format_ARGB32);
            screen.fill(Qt::white);
            cb::gfx::TCanvas canvas(&screen);
            paintThrough(img, canvas, r, 4);
            EXPECT_TRUE(img.Painters().empty());
            bool untouched = true;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) untouched &= screen.pixel(x, y) == qRgb(255, 255, 255);
            // Off the canvas nothing is drawn. Where the screen shows the
            // picture's top left corner (never see-through), it is drawn;
            // a rectangle of 2^31 shows a pixel that may be see-through.
            const bool onCanvas = !r.IsEmpty() && r.Left < 8 && r.Top < 8 && r.Right > 0 && r.Bottom > 0;
            if (!onCanvas) {
                EXPECT_TRUE(untouched);
            } else if (r.Left > INT_MIN) {
                EXPECT_FALSE(untouched);
            }
        }
}

// Frame delays, speeds and loop counts at their ends: the waits a painter
// takes, the passes it makes, and a painter that would wait for ever ends
// when stopped.
TEST(GifPainterRanges, DelaysSpeedsAndLoops) {
    struct TWait {
        int delay, speed;
        bool async;
        int wait;  // ms before the second frame; -1: until stopped
    };
    const TWait waits[] = {
        {0, 100, true, 120},    {1, 100, true, 36},         {2, 100, true, 36},         {3, 100, true, 36},
        {0, 200, true, 60},     {65535, 100, true, 786420}, {65535, 100000, false, 12}, {1000, 100000, false, 12},
        {0, INT_MAX, true, 0},  {0, 1, true, 12000},        {0, 0, true, -1},           {0, -1, true, -1},
        {0, INT_MIN, true, -1}, {65535, 1, true, 78642000},
    };
    for (const TWait& w : waits) {
        SCOPED_TRACE(testing::Message() << "delay " << w.delay << " speed " << w.speed << (w.async ? " async" : ""));
        TGIFImage img;
        gceOf(addFrame(img, 0, 0, 4, 4, 0)).SetDelay(w.delay);
        gceOf(addFrame(img, 0, 0, 4, 4, 1)).SetDelay(w.delay);
        img.SpeedPercent = w.speed;
        img.PaintOptions = (w.async ? gpAsync : 0) | gpAnimate | gpDirectDraw;
        QImage screen(8, 8, QImage::Format_ARGB32);
        cb::gfx::TCanvas canvas(&screen);
        int seen = -2, beyond = 0;
        img.OnFramePaint = [&](TGIFPainter* p) {
            if (p->ActiveFrame == 1) {
                seen = p->LastWait();
                beyond = p->LastBeyond();
                p->Stop();
            }
        };
        if (w.async) {
            img.Draw(canvas, {0, 0, 8, 8});
            waitFor([&] { return img.Painters().size() == 1 && img.Painters()[0]->Started(); });
            if (seen == -2 && !img.Painters().empty()) {
                seen = img.Painters()[0]->LastWait();
                beyond = img.Painters()[0]->LastBeyond();
            }
            img.StopAllPainters();
        } else {
            img.Draw(canvas, {0, 0, 8, 8});
        }
        // The nominal wait, less half the painting beyond the wait before.
        const double less = beyond / 2.0 * 100.0 / (w.speed < 1 ? 1 : w.speed);
        EXPECT_EQ(seen, w.wait < 0 ? -1 : std::lround(std::max(0.0, w.wait - less)));
        EXPECT_TRUE(img.Painters().empty());
        QCoreApplication::processEvents();
    }
    struct TLoop {
        int loops;
        bool async;
        int passes;  // -1: until stopped (after 5)
    };
    const TLoop loops[] = {{0, false, 1}, {1, false, 1}, {3, false, 3}, {65535, false, -1},
                           {0, true, -1}, {1, true, 1},  {3, true, 3},  {65535, true, -1}};
    for (const TLoop& l : loops) {
        SCOPED_TRACE(testing::Message() << "loops " << l.loops << (l.async ? " async" : ""));
        TGIFImage img;
        TGIFSubImage& first = addFrame(img, 0, 0, 4, 4, 0);
        auto loop = std::make_unique<TGIFAppExtNSLoop>(&first);
        loop->Loops = l.loops;
        first.Extensions().insert(first.Extensions().begin(), std::move(loop));
        addFrame(img, 0, 0, 4, 4, 1);
        img.SpeedPercent = INT_MAX;
        img.PaintOptions = (l.async ? gpAsync : 0) | gpAnimate | gpLoop | gpDirectDraw;
        int passes = 1;
        img.OnLoopStart = [&](TGIFPainter* p) {
            if (++passes == 5 && l.passes < 0) p->Stop();
        };
        QImage screen(8, 8, QImage::Format_ARGB32);
        cb::gfx::TCanvas canvas(&screen);
        img.Draw(canvas, {0, 0, 8, 8});
        waitFor([&] { return img.Painters().empty(); });
        EXPECT_EQ(passes, l.passes < 0 ? 5 : l.passes);
        EXPECT_TRUE(img.Painters().empty());
        QCoreApplication::processEvents();
    }
}

// A handler that moves the painter to any frame index: a valid one is
// painted next, any other ends the pass.
TEST(GifPainterRanges, FrameIndexesSetByAHandler) {
    for (const int index : {INT_MIN, -1, 0, 1, 2, 3, INT_MAX}) {
        SCOPED_TRACE(index);
        TGIFImage img;
        for (std::uint8_t c : {0, 1, 2}) addFrame(img, 0, 0, 4, 4, c);
        img.SpeedPercent = INT_MAX;
        img.PaintOptions = gpAnimate | gpDirectDraw;  // one pass, synchronous
        std::vector<int> order;
        img.OnFramePainted = [&](TGIFPainter* p) {
            order.push_back(p->ActiveFrame);
            if (order.size() == 1) p->ActiveFrame = index;
        };
        QImage screen(4, 4, QImage::Format_ARGB32);
        cb::gfx::TCanvas canvas(&screen);
        img.Draw(canvas, {0, 0, 4, 4});
        // Setting the index it has is no change: the next frame follows.
        std::vector<int> want{0};
        for (int i = index == 0 ? 1 : index; i >= 0 && i < 3; ++i) want.push_back(i);
        EXPECT_EQ(order, want);
        EXPECT_TRUE(img.Painters().empty());
    }
}

// Every disposal code of the first frame, as the second frame is painted
// over it: 0, 1 and the undefined 4 to 7 keep it; 2 restores the
// background colour; 3 the screen as it was before.
TEST(GifPainterRanges, EveryDisposalCode) {
    for (int code = 0; code < 8; ++code) {
        for (const bool buffered : {false, true}) {
            SCOPED_TRACE(testing::Message() << "disposal " << code << (buffered ? " with buffers" : ""));
            TGIFImage img;
            gceOf(addFrame(img, 0, 0, 4, 4, 0)).SetDisposal(code);  // red
            addFrame(img, 1, 1, 2, 2, 1);                           // a green centre
            // A third frame with disposal 2 makes every painter keep its buffers.
            if (buffered) gceOf(addFrame(img, 0, 0, 1, 1, 2)).SetDisposal(2);
            img.PaintBackground = 0x00FFFF;
            img.SpeedPercent = INT_MAX;
            img.PaintOptions = gpAnimate | gpDirectDraw;
            QImage screen(4, 4, QImage::Format_ARGB32);
            screen.fill(Qt::white);
            std::vector<QImage> shown;
            img.OnFramePainted = [&](TGIFPainter*) { shown.push_back(screen.copy()); };
            cb::gfx::TCanvas canvas(&screen);
            img.Draw(canvas, {0, 0, 4, 4});
            ASSERT_GE(shown.size(), 2u);
            EXPECT_EQ(shown[0].pixel(0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(shown[1].pixel(1, 1), qRgb(0, 255, 0));
            const QRgb edge = code == 2 ? qRgb(255, 255, 0) : code == 3 ? qRgb(255, 255, 255) : qRgb(255, 0, 0);
            EXPECT_EQ(shown[1].pixel(0, 0), edge);
        }
    }
}

// A 1 x 1 picture tiled over a large canvas is drawn in blocks, and every
// tile is there; a 10 x 10 one tiled into 25 x 25 draws 3 x 3 tiles at
// their own size.
TEST(GifPainterRanges, TileSizes) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "composed" : "first frame");
        TGIFImage one;
        addFrame(one, 0, 0, 1, 1, 0);
        if (animated) addFrame(one, 0, 0, 1, 1, 0);
        one.PaintOptions = gpTile | (animated ? gpAnimate : 0);
        one.SpeedPercent = INT_MAX;
        QImage screen(600, 400, QImage::Format_ARGB32);
        screen.fill(Qt::white);
        {
            cb::gfx::TCanvas canvas(&screen);
            one.Draw(canvas, {3, 5, 597, 398});
        }
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x) {
                const bool in = x >= 3 && x < 597 && y >= 5 && y < 398;
                ASSERT_EQ(screen.pixel(x, y), in ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
            }
    }
    TGIFImage ten;
    addFrame(ten, 0, 0, 10, 10, 0);
    ten.PaintOptions = gpTile;
    QImage screen(40, 40, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    cb::gfx::TCanvas canvas(&screen);
    ten.Draw(canvas, {0, 0, 25, 25});
    EXPECT_EQ(screen.pixel(29, 29), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(30, 29), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(29, 30), qRgb(255, 255, 255));
}

// The image's PainterPriority goes with the image's copies and to each
// asynchronous painter it starts, which drops to normal when stopped; a
// synchronous painter paints at normal.
TEST(GifPainter, AnAsynchronousPainterCarriesTheImagesPriority) {
    using cb::os::TThreadPriority;
    TGIFImage img;
    EXPECT_EQ(img.PainterPriority, cb::os::tpNormal);
    redThenGreen(img);
    img.PainterPriority = cb::os::tpLowest;
    TGIFImage copy;
    copy.Assign(img);
    EXPECT_EQ(copy.PainterPriority, cb::os::tpLowest);
    struct Case {
        TGIFPaintOptions options;
        int frames;
        TThreadPriority seen;
    };
    for (const Case& c : {Case{gpAsync | gpAnimate | gpLoop | gpLoopForever | gpDirectDraw, 2, cb::os::tpLowest},
                          Case{gpAnimate | gpDirectDraw, 2, cb::os::tpNormal}}) {
        SCOPED_TRACE(testing::Message() << "options " << c.options << ", frames " << c.frames);
        TGIFImage shown;
        shown.Assign(img);
        while (shown.FrameCount() > c.frames) shown.DeleteFrame(shown.FrameCount() - 1);
        shown.PaintOptions = c.options;
        TThreadPriority seen = cb::os::tpIdle;
        TGIFPainter* running = nullptr;
        shown.OnFramePaint = [&](TGIFPainter* p) {
            seen = p->Priority();
            running = p;
        };
        QImage screen(8, 8, QImage::Format_ARGB32);
        cb::gfx::TCanvas canvas(&screen);
        shown.Draw(canvas, {0, 0, 8, 8});
        waitFor([&] { return running != nullptr; });
        EXPECT_EQ(seen, c.seen);
        if (!shown.Painters().empty()) {
            TGIFPainter* p = shown.Painters().front();
            p->Stop();
            EXPECT_EQ(p->Priority(), cb::os::tpNormal);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown.Painters().empty());
    }
}

// A frame is rendered before the wait that goes before it, so the wait is
// not spent rendering after; a synchronous painter waits a unit before its
// first frame too. What is posted meanwhile runs in that wait, before the
// frame is painted.
TEST(GifPainter, EachFrameIsRenderedBeforeItsWait) {
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        TGIFImage img;
        redThenGreen(img);
        img.PaintOptions = (async ? gpAsync : 0) | gpAnimate | gpDirectDraw;
        std::vector<std::string> seen;
        const auto post = [&](std::string what) {
            QTimer::singleShot(0, QCoreApplication::instance(), [&seen, what] { seen.push_back(what); });
        };
        img.OnPaintStart = [&](TGIFPainter*) {
            seen.push_back("start");
            post("after start");
        };
        img.OnProgress = [&](const void* sender, TProgressStage stage, int, bool, const std::string& text) {
            if (stage != TProgressStage::psStarting || text != "Rendering...") return;
            const std::string frame = sender == &img.Frame(0) ? "0" : "1";
            seen.push_back("render " + frame);
            post("after render " + frame);
        };
        img.OnFramePaint = [&](TGIFPainter* p) { seen.push_back("paint " + std::to_string(p->ActiveFrame)); };
        QImage screen(8, 8, QImage::Format_ARGB32);
        cb::gfx::TCanvas canvas(&screen);
        img.Draw(canvas, {0, 0, 8, 8});
        waitFor([&] { return img.Painters().empty(); });
        QCoreApplication::processEvents();
        const auto at = [&](const std::string& what) {
            return std::find(seen.begin(), seen.end(), what) - seen.begin();
        };
        EXPECT_LT(at("render 1"), at("after render 1"));
        EXPECT_LT(at("after render 1"), at("paint 1"));
        EXPECT_LT(at("paint 1"), std::ptrdiff_t(seen.size()));
        // Only the synchronous painter waits before its first frame; the
        // asynchronous one starts from the caller's next turn of events.
        EXPECT_LT(at("after start"), at("paint 0"));
        if (!async) {
            EXPECT_LT(at("render 0"), at("after render 0"));
            EXPECT_LT(at("after render 0"), at("paint 0"));
        }
    }
}

// With the default options a picture of two frames drawn on a canvas starts
// one painter, on its composed picture; drawing it again at the same place
// shows that picture and starts none.
TEST(GifPainter, DrawingAgainAtTheSamePlaceStartsNoPainter) {
    TGIFImage img;
    redThenGreen(img);
    ASSERT_EQ(img.PaintOptions, kDefaultPaintOptions);
    int starts = 0;
    img.OnPaintStart = [&](TGIFPainter*) { ++starts; };
    QImage screen(8, 8, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    cb::gfx::TCanvas canvas(&screen);
    img.Draw(canvas, {0, 0, 8, 8});
    waitFor([&] { return starts == 1; });
    ASSERT_EQ(img.Painters().size(), 1u);
    const TGIFPainter* first = img.Painters()[0];
    img.Draw(canvas, {0, 0, 8, 8});
    QCoreApplication::processEvents();
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(img.Painters().size(), 1u);
    EXPECT_EQ(img.Painters()[0], first);
    img.StopAllPainters();
    QCoreApplication::processEvents();
    EXPECT_TRUE(img.Painters().empty());
}
