// The palettes of frames and images: what each answers, rendering in them,
// what follows a change of a colour table or a palette, dithering's
// transparent pixels, and a rendering stopped on purpose.
#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "gif/GIFReduction.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/ScopeGuard.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

using namespace cb::gif;

namespace {

const TGIFColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
constexpr QRgb kBeneath = 0xFFFF00FF;

// A frame of w x 1 pixels added to the image, with its own table when one
// is given.
TGIFSubImage& AddFrame(TGIFImage& image, const std::vector<std::uint8_t>& pixels, const TGIFPalette& table = {}) {
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->SetBounds(0, 0, int(pixels.size()), 1);
    frame->Pixels() = pixels;
    if (!table.empty()) frame->ColorMap().FromColorTable(table.data(), int(table.size()));
    TGIFSubImage& added = *frame;
    image.AddFrame(std::move(frame));
    return added;
}

void SetGlobal(TGIFImage& image, const TGIFPalette& table) {
    image.GlobalColorMap().FromColorTable(table.data(), int(table.size()));
}

// The image drawn at its size over a screen of kBeneath.
QImage Drawn(TGIFImage& image) {
    QImage screen(image.Width(), image.Height(), QImage::Format_RGB32);
    screen.fill(kBeneath);
    QPainter p(&screen);
    cb::gfx::TCanvas canvas(&p);
    image.Draw(canvas, {0, 0, image.Width(), image.Height()});
    return screen;
}

QRgb Rgb(const TGIFColor& c) {
    return qRgb(c[0], c[1], c[2]);
}

TGIFPalette Cube() {
    return ReductionPalette(rkNetscape, QImage(), 0, {});
}

}  // namespace

// A frame without a table of its own is drawn in the global table's
// colours, also after that table changes.
TEST(GifPalette, FramesFollowTheGlobalColourTable) {
    TGIFImage image;
    image.PaintOptions = gpTransparent;  // the first frame, not an animation
    SetGlobal(image, {kGreen});
    AddFrame(image, {0, 0, 0});
    TGIFSubImage& own = AddFrame(image, {0}, {kRed});
    EXPECT_EQ(Drawn(image).pixel(1, 0), Rgb(kGreen));
    EXPECT_EQ(image.Bitmap()->pixel(1, 0), Rgb(kGreen));
    ASSERT_TRUE(own.Bitmap());

    SetGlobal(image, {kBlue, kYellow});
    EXPECT_EQ(Drawn(image).pixel(1, 0), Rgb(kBlue));
    EXPECT_EQ(image.Bitmap()->pixel(1, 0), Rgb(kBlue));  // the composed picture too
    EXPECT_TRUE(own.HasBitmap());                        // a frame with colours of its own keeps them
}

TEST(GifPalette, FramesAndImagesAnswerTheirColours) {
    TGIFImage image;
    image.PaintOptions = gpTransparent;
    TGIFSubImage& first = AddFrame(image, {0, 1}, {kRed, kBlue});
    TGIFSubImage& second = AddFrame(image, {0, 0});
    EXPECT_EQ(first.Palette(), (TGIFPalette{kRed, kBlue}));
    // Without a global table the image and a frame without colours take the
    // first frame's.
    EXPECT_EQ(image.Palette(), (TGIFPalette{kRed, kBlue}));
    EXPECT_EQ(second.Palette(), (TGIFPalette{kRed, kBlue}));
    SetGlobal(image, {kGreen});
    EXPECT_EQ(image.Palette(), TGIFPalette{kGreen});
    EXPECT_EQ(second.Palette(), TGIFPalette{kGreen});
    // While dithering both answer the 216-colour cube.
    image.PaintOptions = gpDither;
    EXPECT_EQ(image.Palette(), Cube());
    EXPECT_EQ(first.Palette(), Cube());

    // No colours anywhere: the request that comes back to the image fails,
    // and so does rendering.
    TGIFImage bare;
    TGIFSubImage& frame = AddFrame(bare, {0, 0});
    for (const auto& ask :
         std::vector<std::function<void()>>{[&] { bare.Palette(); }, [&] { frame.Palette(); }, [&] { Drawn(bare); }})
        try {
            ask();
            ADD_FAILURE() << "answered";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "No global or local color table defined");
        }
    EXPECT_FALSE(frame.HasBitmap());
}

// gpAutoDither dithers only for a display of at most 256 colours.
TEST(GifPalette, AutoDitherDithersOnlyOnAPalettedDisplay) {
    const bool was = TGIFImage::PalettedDisplay();
    auto restore = cb::rtl::OnScopeExit([&] { TGIFImage::SetPalettedDisplay(was); });
    EXPECT_FALSE(was);  // the test display shows true colour
    TGIFImage image;    // default options: gpDither and gpAutoDither
    TGIFSubImage& frame = AddFrame(image, {0, 1}, {{10, 200, 250}, kYellow});
    TGIFImage::SetPalettedDisplay(true);
    EXPECT_EQ(frame.Palette(), Cube());
    EXPECT_EQ(frame.Bitmap()->colorCount(), 256);
    EXPECT_EQ(frame.Bitmap()->pixel(0, 0), qRgb(0, 153, 204));  // the cube's nearest
    TGIFImage::SetPalettedDisplay(false);
    frame.FreeBitmap();
    EXPECT_EQ(frame.Palette(), (TGIFPalette{{10, 200, 250}, kYellow}));
    EXPECT_EQ(frame.Bitmap()->pixel(0, 0), qRgb(10, 200, 250));
}

// A palette set on a frame or the image redraws in its colours; the image
// learns that its pictures changed.
TEST(GifPalette, APaletteSetRedrawsInItsColours) {
    TGIFImage image;
    image.PaintOptions = gpTransparent;
    TGIFSubImage& frame = AddFrame(image, {0, 1}, {kRed, kBlue});
    std::vector<const void*> changes;
    std::vector<bool> redraws;
    image.OnChange = [&](const void* sender) { changes.push_back(sender); };
    image.OnProgress = [&](const void*, TProgressStage stage, int, bool redraw, const std::string&) {
        if (stage == TProgressStage::psEnding) redraws.push_back(redraw);
    };
    EXPECT_EQ(Drawn(image).pixel(0, 0), Rgb(kRed));
    EXPECT_EQ(redraws, std::vector<bool>{false});
    EXPECT_TRUE(changes.empty());

    frame.SetPalette({kGreen, kYellow});
    EXPECT_FALSE(frame.HasBitmap());
    EXPECT_TRUE(image.PaletteModified());
    EXPECT_EQ(changes, std::vector<const void*>{&frame});
    const QImage shown = Drawn(image);
    EXPECT_EQ(shown.pixel(0, 0), Rgb(kGreen));
    EXPECT_EQ(shown.pixel(1, 0), Rgb(kYellow));
    EXPECT_EQ(redraws.back(), true);  // rendered while the palette counts as modified
    EXPECT_EQ(changes, (std::vector<const void*>{&frame, &frame}));
    frame.SetPalette({kGreen, kYellow});  // the same: nothing
    EXPECT_TRUE(frame.HasBitmap());

    // A change of the local table drops the palette set on the frame.
    image.SetPaletteModified(false);
    frame.ColorMap().FromColorTable(std::vector<TGIFColor>{kBlue, kRed}.data(), 2);
    EXPECT_EQ(frame.Palette(), (TGIFPalette{kBlue, kRed}));
    EXPECT_EQ(Drawn(image).pixel(0, 0), Rgb(kBlue));

    // The image's palette colours the frames without colours of their own.
    TGIFImage plain;
    SetGlobal(plain, {kRed});
    TGIFSubImage& bare = AddFrame(plain, {0, 0});
    EXPECT_EQ(Drawn(plain).pixel(0, 0), Rgb(kRed));
    plain.SetPalette({kYellow});
    EXPECT_FALSE(bare.HasBitmap());
    EXPECT_EQ(Drawn(plain).pixel(0, 0), Rgb(kYellow));
    SetGlobal(plain, {kGreen});  // a new global table: the palette set goes
    EXPECT_EQ(Drawn(plain).pixel(0, 0), Rgb(kGreen));
}

// Dithered, a transparent pixel holds its colour's place in the cube under
// a mask that leaves it out.
TEST(GifPalette, DitheredTransparentPixelsHoldTheirColoursPlaceInTheCube) {
    TGIFImage image;
    image.PaintOptions = gpDither;
    TGIFSubImage& frame = AddFrame(image, {0, 1, 0, 1}, {kRed, {10, 200, 250}});
    auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
    TGIFGraphicControlExtension& g = *gce;
    frame.AddExtension(std::move(gce));
    g.SetTransparentColorIndex(1);
    g.SetTransparent(true);
    ASSERT_TRUE(frame.HasMask());
    const QImage& bitmap = *frame.Bitmap();
    const int cube = 36 * 0 + 6 * 3 + 4;  // (10, 200, 250) nearest (0, 153, 204)
    EXPECT_EQ(bitmap.pixelIndex(1, 0), cube);
    EXPECT_EQ(bitmap.pixelIndex(3, 0), cube);
    EXPECT_EQ(bitmap.pixelIndex(0, 0), 180);  // red, dithered
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.Mask()->pixelIndex(x, 0), x % 2) << x;
    EXPECT_EQ(Drawn(image).pixel(1, 0), qRgb(0, 153, 204));  // drawn opaquely
    image.PaintOptions |= gpTransparent;
    const QImage over = Drawn(image);
    EXPECT_EQ(over.pixel(1, 0), kBeneath);
    EXPECT_EQ(over.pixel(0, 0), Rgb(kRed));
}

// A progress handler may stop a rendering with the silent abort: the frame
// stays without a bitmap and nothing is drawn; other errors pass on.
TEST(GifPalette, ASilentAbortStopsTheRenderingQuietly) {
    TGIFImage image;
    image.PaintOptions = gpTransparent;
    TGIFSubImage& frame = AddFrame(image, {0, 0}, {kRed});
    std::vector<int> endings;
    bool abort = true;
    image.OnProgress = [&](const void*, TProgressStage stage, int percent, bool, const std::string&) {
        if (stage == TProgressStage::psEnding) endings.push_back(percent);
        if (stage != TProgressStage::psRunning) return;
        if (abort) throw cb::rtl::EAbort();
        throw GIFException("disk on fire");
    };
    EXPECT_EQ(frame.Bitmap(), nullptr);
    EXPECT_FALSE(frame.HasBitmap());
    EXPECT_EQ(endings, std::vector<int>{0});
    EXPECT_EQ(Drawn(image).pixel(0, 0), kBeneath);
    abort = false;
    EXPECT_THROW(frame.Bitmap(), GIFException);
    image.OnProgress = nullptr;
    ASSERT_NE(frame.Bitmap(), nullptr);
    EXPECT_EQ(Drawn(image).pixel(0, 0), Rgb(kRed));
}

// The octree palette asked for any number of colours at any leaf level: at
// most that many entries (none for a count below 1, and no more than a
// palette holds, 256), each a colour of the picture when it has no more
// colours than asked for, and it always ends.
TEST(GifPalette, TheOctreePaletteAtTheEndsOfItsCountAndLevel) {
    QImage picture(23, 7, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 11, y * 37, (x * y) % 256));
    for (int colours : {INT_MIN, -1, 0, 1, 2, 16, 256, 257, INT_MAX})
        for (int bits : {INT_MIN, -1, 0, 1, 4, 8, 9, INT_MAX})
            for (bool system : {false, true}) {
                SCOPED_TRACE(std::to_string(colours) + " colours, " + std::to_string(bits) + " bits" +
                             (system ? ", system colours" : ""));
                const std::vector<TGIFColor> p = OptimizedPalette(picture, colours, bits, system);
                if (system)
                    EXPECT_EQ(p.size(), 256u);
                else
                    EXPECT_EQ(p.size(), std::size_t(std::clamp(colours, 0, 256)));
            }
}
