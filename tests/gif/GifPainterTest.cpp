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

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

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
        img->OnFramePainted = [&](TGIFPainter*) {
            if (++painted == 2 && c.fromEvent) {
                delete img;
                img = nullptr;
            }
        };
        if (!c.fromEvent)
            QTimer::singleShot(20, [&] {
                delete img;
                img = nullptr;
            });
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
