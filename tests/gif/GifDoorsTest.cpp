// The block codec's setters and arguments at the ends of their types, each
// then exercised: the picture is drawn, written, and read back the same.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFReduction.h"
#include "platform/gfx/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>

using namespace cb::gif;

namespace {

// Each value sits at an end of int, of a byte (255, 256) or of a 16-bit field (65535, 65536), or
// around 0 and 1; every test passes each one to the setter it tries.
const int kInts[] = {INT_MIN, -1, 0, 1, 2, 255, 256, 257, 65535, 65536, INT_MAX};

// The frame is added to the image before its bounds are set, so the image can grow to hold it. Its
// three colours cover every pixel: a 3 x 2 frame holds 0 1 2 0 1 2.
TGIFSubImage& frameOf(TGIFImage& img, int w, int h) {
    auto f = std::make_unique<TGIFSubImage>(&img);
    TGIFSubImage& ref = *f;
    img.AddFrame(std::move(f));
    ref.SetBounds(0, 0, w, h);
    for (const cb::gfx::TColor c : {0x0000FFu, 0x00FF00u, 0xFF0000u}) ref.ColorMap().AppendColor(c);
    for (std::size_t i = 0; i < ref.Pixels().size(); ++i) ref.Pixels()[i] = std::uint8_t(i % 3);
    return ref;
}

// Draws, writes and reads the image back; the copy's frames and screen.
void exercise(TGIFImage& img) {
    // The screen is 16 x 16 whatever the image's size, and the image is drawn into that rectangle.
    QImage screen(16, 16, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    {
        cb::gfx::TCanvas canvas(&screen);
        img.Draw(canvas, {0, 0, 16, 16});
    }
    cb::rtl::TMemoryStream out;
    img.SaveToStream(out);
    out.SetPosition(0);
    TGIFImage back;
    back.LoadFromStream(out);
    // A frame without pixels or extensions leaves nothing in the file.
    int kept = 0;
    // Only these frames can come back, so the count read back is checked against this number.
    for (int i = 0; i < img.FrameCount(); ++i) kept += !img.Frame(i).Empty() || !img.Frame(i).Extensions().empty();
    ASSERT_EQ(back.FrameCount(), kept);
    EXPECT_EQ(back.Width(), img.Width());
    EXPECT_EQ(back.Height(), img.Height());
    for (int i = 0; i < kept; ++i) {
        EXPECT_EQ(back.Frame(i).Pixels(), img.Frame(i).Pixels());
        EXPECT_EQ(back.Frame(i).BoundsRect(), img.Frame(i).BoundsRect());
        const TGIFGraphicControlExtension* a = img.Frame(i).GraphicControlExtension();
        const TGIFGraphicControlExtension* b = back.Frame(i).GraphicControlExtension();
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a) {
            // The extension's bytes must match exactly, so delay, disposal, flags and transparent
            // index all survive the write.
            EXPECT_EQ(b->Data(), a->Data());
        }
    }
}

}  // namespace

TEST(GifDoors, ScreenAndFrameBounds) {
    for (const int v : kInts) {
        SCOPED_TRACE(v);
        // The logical screen is 16 bits a side: held to 0..65535.
        TGIFImage img;
        img.SetWidth(v);
        img.SetHeight(v);
        // Clamped: INT_MIN and -1 give 0, while 65536 and INT_MAX give 65535.
        EXPECT_EQ(img.Width(), std::clamp(v, 0, 65535));
        EXPECT_EQ(img.Height(), std::clamp(v, 0, 65535));
        frameOf(img, 2, 2);
        // With a 2 x 2 frame on it, the screen cannot shrink to 1 for any v, even where the clamp
        // left it at 0.
        EXPECT_THROW(img.SetWidth(1), GIFException);
        exercise(img);

        // Each bound of a frame on its own.
        for (int which = 0; which < 4; ++which) {
            TGIFImage one;
            TGIFSubImage& f = frameOf(one, 3, 2);
            const std::vector<std::uint8_t> before = f.Pixels();
            try {
                // Only one setter runs; the others keep 0, 0, 3, 2.
                if (which == 0) f.SetLeft(v);
                if (which == 1) f.SetTop(v);
                if (which == 2) f.SetWidth(v);
                if (which == 3) f.SetHeight(v);
            } catch (const GIFException& e) {
                // Past the 16-bit screen, or more pixels than a picture may hold.
                const std::string m = e.what();
                EXPECT_TRUE(m == "Image width too small for contained frames" ||
                            m == "Image height too small for contained frames" || m == "GIF image too large")
                    << m;
            }
            // Whether the setter threw or clamped, the frame stays inside 0..65535: SetLeft(65535)
            // on a frame 3 wide cannot leave it ending at 65538.
            EXPECT_GE(f.Left(), 0);
            EXPECT_GE(f.Top(), 0);
            EXPECT_LE(f.Left() + f.Width(), 65535);
            EXPECT_LE(f.Top() + f.Height(), 65535);
            EXPECT_EQ(f.Pixels().size(), f.Empty() ? f.Pixels().size() : std::size_t(f.Width()) * f.Height());
            if (which < 2) {
                EXPECT_EQ(f.Pixels(), before);  // moving keeps the pixels
            }
            EXPECT_GE(one.Width(), f.Left() + f.Width());
            EXPECT_GE(one.Height(), f.Top() + f.Height());
            // The limit keeps the drawing and writing small: SetWidth(65535) with height 2 gives
            // 131070 pixels and is exercised.
            if (std::int64_t(f.Width()) * f.Height() <= 1 << 20) exercise(one);
            // The pixel accessors refuse both the first index past each end and the ends of int.
            for (const int x : {INT_MIN, -1, f.Width(), INT_MAX}) EXPECT_THROW(f.Pixel(x, 0), GIFException);
            for (const int y : {INT_MIN, -1, f.Height(), INT_MAX}) EXPECT_THROW(f.ScanLine(y), GIFException);
        }
    }
}

TEST(GifDoors, GraphicControlValues) {
    for (const int v : kInts) {
        SCOPED_TRACE(v);
        TGIFImage img;
        TGIFSubImage& f = frameOf(img, 2, 2);
        auto* g = static_cast<TGIFGraphicControlExtension*>(
            f.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&f)));
        std::vector<std::string> warnings;
        img.OnBlockWarning = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
        g->SetDelay(v);
        g->SetDisposal(v);
        g->SetTransparentColorIndex(v);
        g->SetTransparent(true);
        // Delay keeps the low 16 bits (65536 gives 0, -1 gives 65535), and disposal keeps the low
        // 3 (255 gives 7, 256 gives 0).
        EXPECT_EQ(g->Delay(), v & 0xFFFF);
        EXPECT_EQ(g->Disposal(), v & 7);
        // An index outside the three colours warns and becomes 0.
        const bool inTable = v >= 0 && v < 3;
        EXPECT_EQ(g->TransparentColorIndex(), inTable ? v : 0);
        EXPECT_EQ(warnings, inTable ? std::vector<std::string>{} : std::vector<std::string>{"Invalid color index"});
        exercise(img);
    }
}

TEST(GifDoors, ColourTableArguments) {
    const std::vector<TGIFColor> many(300, TGIFColor{1, 2, 3});
    for (const int v : kInts) {
        SCOPED_TRACE(v);
        TGIFImage img;
        TGIFSubImage& f = frameOf(img, 2, 2);
        TGIFColorMap& map = f.ColorMap();
        // Capacity is held to 0..256 and leaves the three colours from frameOf in place.
        map.SetCapacity(v);
        EXPECT_GE(map.Capacity(), 0);
        EXPECT_LE(map.Capacity(), 256);
        EXPECT_EQ(map.Count(), 3);
        // The index is always outside 0..2 (v, or 3 + v for v in 0..2), so the table never shrinks
        // here.
        EXPECT_THROW(map.RemoveColor(v < 0 || v > 2 ? v : 3 + v), GIFException);
        // Out of range, ColorAt is expected to give 0x0000FF, the first colour frameOf appended.
        EXPECT_EQ(map.ColorAt(v), v >= 0 && v < 3 ? map.ColorAt(v) : cb::gfx::TColor(0x0000FF));
        // Negative counts pass through and counts go up to 300; the count becomes clamp(v, 0,
        // 256), so 257 and 300 both give 256 and -1 gives 0.
        map.FromColorTable(many.data(), std::min(v, 300));
        EXPECT_EQ(map.Count(), std::clamp(v, 0, 256));
        while (map.Count() < 256) map.AppendColor(cb::gfx::TColor(map.Count()));
        // A 257th colour is refused, and the count stays at 256.
        EXPECT_THROW(map.AppendColor(0), GIFException);
        EXPECT_EQ(map.Count(), 256);
        exercise(img);
    }
}

TEST(GifDoors, ReductionSettings) {
    QImage chart(9, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) chart.setPixel(x, y, qRgb(x * 28, y * 50, (x * y * 13) % 256));
    for (const int v : kInts) {
        SCOPED_TRACE(v);
        TGIFImage img;
        img.QuantizeBits = v;
        img.ReductionKind = rkQuantize;
        // The kinds are cast through a byte: 256 becomes 0 and -1 becomes 255.
        img.DitherKind = TGIFDitherKind(std::uint8_t(v));
        img.CompressionMethod = TGIFCompressionMethod(std::uint8_t(v));
        // A dither kind past the last one is refused; the image stays empty.
        try {
            img.AddFrame(chart);
            EXPECT_LE(std::uint8_t(v), dkBurkes);
        } catch (const GIFException& e) {
            EXPECT_GT(std::uint8_t(v), dkBurkes);
            EXPECT_STREQ(e.what(), "Invalid reduction method");
            EXPECT_EQ(img.FrameCount(), 0);
            continue;
        }
        ASSERT_EQ(img.FrameCount(), 1);
        EXPECT_LE(img.Frame(0).ColorMap().Count(), 256);
        exercise(img);
        // Straight to the reduction, with every kind byte.
        const QImage r = Reduce(chart, TGIFReductionKind(std::uint8_t(v)), dkFloydSteinberg, v);
        if (std::uint8_t(v) > rkCustomPalette) {
            EXPECT_TRUE(r.isNull());
        } else {
            EXPECT_EQ(r.size(), chart.size());
        }
    }
}
