// The frame optimiser at the ends of what it takes: every option byte,
// reduction kinds and bit counts, and frames at the edges of their tables,
// pixels and screen; then the result is drawn and written.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include "platform/gfx/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>

using namespace cb::gif;

namespace {

const std::vector<TGIFColor> kRGBW{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

TGIFSubImage& frameOf(TGIFImage& img, int left, int top, int w, int h, const std::vector<TGIFColor>& table) {
    auto f = std::make_unique<TGIFSubImage>(&img);
    f->SetBounds(left, top, w, h);
    if (!table.empty()) f->ColorMap().FromColorTable(table.data(), int(table.size()));
    TGIFSubImage& ref = *f;
    img.AddFrame(std::move(f));
    return ref;
}

TGIFGraphicControlExtension& gceOf(TGIFSubImage& f) {
    if (!f.GraphicControlExtension()) f.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&f));
    return *f.GraphicControlExtension();
}

// Frames at the edges: a full table of 256 colours (no index left to make
// transparent), a transparent index beyond its table, a frame at the far
// edge of the screen, a repeated frame, and pixels written short of their
// frame (the rest reads as index 0).
void edgeFrames(TGIFImage& img) {
    std::vector<TGIFColor> full(256);
    for (int i = 0; i < 256; ++i) full[std::size_t(i)] = {std::uint8_t(i), 0, 0};
    TGIFSubImage& a = frameOf(img, 0, 0, 4, 4, full);
    for (std::size_t i = 0; i < 16; ++i) a.Pixels()[i] = std::uint8_t(i * 16);
    TGIFSubImage& b = frameOf(img, 0, 0, 4, 4, full);
    b.Pixels() = a.Pixels();
    TGIFSubImage& c = frameOf(img, 3, 3, 1, 1, kRGBW);
    c.Pixels()[0] = 2;
    auto& g = gceOf(c);
    g.SetTransparentColorIndex(200);
    g.SetTransparent(true);
    g.SetDelay(65535);
    TGIFSubImage& d = frameOf(img, 0, 0, 4, 4, kRGBW);
    d.Pixels() = std::vector<std::uint8_t>(3, 1);  // 3 of 16
    gceOf(d).SetDisposal(7);
    TGIFSubImage& e = frameOf(img, 0, 0, 4, 4, kRGBW);
    e.Pixels() = std::vector<std::uint8_t>(16, 1);
    auto& ge = gceOf(e);
    ge.SetDelay(65535);
    ge.SetDisposal(3);
}

}  // namespace

TEST(GifOptimizerRanges, EveryOptionReductionAndFrameEdge) {
    std::vector<int> options;
    for (int o = 0; o < 32; ++o) options.push_back(o);
    options.push_back(0xE0);
    options.push_back(0xFF);
    const TGIFReductionKind reductions[] = {rkNone, rkCustomPalette, TGIFReductionKind(255)};
    const int bits[] = {INT_MIN, 0, 8, INT_MAX};
    int row = 0;
    for (const int o : options)
        for (const TGIFReductionKind reduction : reductions) {
            const TGIFOptimizeOptions opts = TGIFOptimizeOptions(o);
            SCOPED_TRACE(testing::Message() << "options " << o << " reduction " << int(reduction));
            const bool refused = (opts & ofReduceColors) && !(opts & ofCleanUp) && reduction == rkCustomPalette;
            TGIFImage empty;
            if (refused) {
                EXPECT_NO_THROW(empty.OptimizeFrames(opts, reduction, 8, dkNearest));  // no frames: nothing to do
            }
            TGIFImage img;
            edgeFrames(img);
            int ended = -1;
            img.OnProgress = [&](const void*, TProgressStage stage, int percent, bool, const std::string& text) {
                EXPECT_EQ(text, "Optimizing...");
                EXPECT_GE(percent, 0);
                EXPECT_LE(percent, 100);
                if (stage == TProgressStage::psEnding) ended = percent;
            };
            const int b = bits[row++ % 4];
            const TGIFDitherKind dither = row % 2 ? dkNearest : TGIFDitherKind(255);
            if (refused) {
                EXPECT_THROW(img.OptimizeFrames(opts, reduction, b, dither), GIFException);
                EXPECT_EQ(ended, 0);
            } else {
                EXPECT_NO_THROW(img.OptimizeFrames(opts, reduction, b, dither));
                EXPECT_EQ(ended, 100);
            }
            img.OnProgress = nullptr;
            // What is left draws and writes whole.
            QImage screen(4, 4, QImage::Format_ARGB32);
            screen.fill(Qt::black);
            cb::gfx::TCanvas canvas(&screen);
            for (int i = 0; i < img.FrameCount(); ++i) img.Frame(i).Draw(canvas, {0, 0, 4, 4}, false, true);
            cb::rtl::TMemoryStream s;
            EXPECT_NO_THROW(img.SaveToStream(s));
            TGIFImage back;
            s.SetPosition(0);
            EXPECT_NO_THROW(back.LoadFromStream(s));
            EXPECT_EQ(back.FrameCount(), img.FrameCount());
        }
}

// Pixels written short of their frame render as index 0 beyond what was
// written, drawn and merged alike.
TEST(GifOptimizerRanges, ShortPixelsReadAsIndexZero) {
    TGIFImage img;
    TGIFSubImage& f = frameOf(img, 0, 0, 4, 4, kRGBW);
    f.Pixels() = std::vector<std::uint8_t>(3, 1);  // a buffer of its own, 3 of 16
    const QImage* bmp = f.Bitmap();
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->pixel(2, 0), qRgb(0, 255, 0));
    EXPECT_EQ(bmp->pixel(3, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bmp->pixel(3, 3), qRgb(255, 0, 0));
    TGIFSubImage& g = frameOf(img, 0, 0, 4, 4, kRGBW);
    g.Pixels() = std::vector<std::uint8_t>(40, 1);  // more than the frame holds
    img.OptimizeFrames(ofMergeFrames | ofCropFrames, rkNone, 8, dkNearest);
    ASSERT_EQ(img.FrameCount(), 2);
    EXPECT_EQ(img.Frame(0).Pixels().size(), 16u);
}
