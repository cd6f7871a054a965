// The display image's frames assigned from an image, from a bitmap and from
// another kind of picture; a frame of two graphic controls written back
// after its values changed; a file cut inside its screen descriptor.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/KitGIFImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Streams.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::gif;

namespace {

void readInto(TKitGIFImage& img, const std::string& bytes) {
    img.ReadGIF(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true);
}

std::string writtenBytes(TKitGIFImage& img) {
    cb::rtl::TMemoryStream m;
    img.WriteGIF(m, false);
    return {reinterpret_cast<const char*>(m.Memory()), std::size_t(m.DataSize())};
}

QImage solid(QRgb c) {
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

}  // namespace

// A frame read with two graphic controls takes the larger delay and the
// last disposal; changed and written back, it reads back as it was set.
TEST(KitGifWriteBack, AFrameOfTwoGraphicControlsKeepsTheValuesItWasGiven) {
    // 2 x 2 screen, black and white; controls: delay 70 ms, disposal 1,
    // transparent index 1; then delay 30 ms, disposal 2, none.
    const std::string file("GIF89a\x02\x00\x02\x00\x80\x00\x00"
                           "\x00\x00\x00\xff\xff\xff"
                           "!\xf9\x04\x05\x07\x00\x01\x00"
                           "!\xf9\x04\x08\x03\x00\x00\x00"
                           ",\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00;",
                           51);
    struct TCase {
        const char* name;
        int delay, disposal;
        bool clear;
    };
    const TCase cases[] = {{"as read", 70, 2, false},
                           {"shorter delay", 20, 2, false},
                           {"no delay", 0, 1, true},
                           {"longer delay", 900, 3, false},
                           {"disposal 1, clear", 70, 1, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKitGIFImage img;
        readInto(img, file);
        TKitGIFFrame& f = img.FrameAt(0);
        ASSERT_EQ(f.Extensions().size(), 2u);
        ASSERT_EQ(f.DelayMs, 70);
        ASSERT_EQ(f.DisposalCode, 2);
        ASSERT_EQ(f.ClearColor, cb::gfx::clNone);
        f.DelayMs = std::uint16_t(c.delay);
        f.DisposalCode = c.disposal;
        f.ClearColor = c.clear ? cb::gfx::TColor(0xFFFFFF) : cb::gfx::clNone;
        TKitGIFImage again;
        readInto(again, writtenBytes(img));
        const TKitGIFFrame& g = again.FrameAt(0);
        EXPECT_EQ(g.DelayMs, c.delay);
        EXPECT_EQ(g.DisposalCode, c.disposal);
        EXPECT_EQ(g.ClearColor, c.clear ? cb::gfx::TColor(0xFFFFFF) : cb::gfx::clNone);
        EXPECT_EQ(g.TransparentIndex, c.clear ? 1 : -1);
    }
}

// A known version whose screen descriptor is cut short is a read error; a
// signature or version cut short is an unknown version.
TEST(KitGifWriteBack, AFileCutInsideItsHeader) {
    const std::string whole("GIF89a\x02\x00\x02\x00\x80\x00\x00", 13);
    for (std::size_t n = 1; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        TKitGIFImage img;
        try {
            readInto(img, whole.substr(0, n));
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message(), n < 6 ? "Unknown GIF version" : "Stream read error");
        }
        EXPECT_EQ(img.FrameCount(), 0);
    }
}

// A frame takes an image's active frame (frame 0 when none is active) and
// stays as it was given an image without frames.
TEST(KitGifAssigning, AFrameFromAnImage) {
    TKitGIFImage source;
    for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) source.AppendFrame(solid(c));
    TKitGIFImage target;
    target.AppendFrame(solid(qRgb(9, 9, 9)));
    TKitGIFFrame& f = target.FrameAt(0);
    source.FrameAt(2).DelayMs = 300;
    f.Assign(source);  // active: the last appended
    EXPECT_EQ(f.FrameBitmap().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(f.DelayMs, 300);
    source.SetActiveFrame(-1);
    f.Assign(source);
    EXPECT_EQ(f.FrameBitmap().pixel(0, 0), qRgb(255, 0, 0));
    f.Assign(TKitGIFImage());
    EXPECT_EQ(f.FrameBitmap().pixel(0, 0), qRgb(255, 0, 0));
    // The frame's own image: its active frame is this one.
    target.SetActiveFrame(0);
    f.Assign(target);
    EXPECT_EQ(f.FrameBitmap().pixel(0, 0), qRgb(255, 0, 0));
}

// Another kind of picture is drawn on a bitmap of its size filled with
// 0xFF00FF, which is the clear colour when the picture is transparent; an
// empty one leaves the frame without data.
TEST(KitGifAssigning, AFrameFromAnotherKindOfPicture) {
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        TGIFImage other;
        other.LoadFromFile(giftest::Fixture("pil_basic.gif"));
        ASSERT_FALSE(other.Empty());
        other.SetTransparent(transparent);
        QImage want(other.Width(), other.Height(), QImage::Format_RGB32);
        want.fill(qRgb(255, 0, 255));
        {
            cb::gfx::TCanvas canvas(&want);
            other.Draw(canvas, {0, 0, want.width(), want.height()});
        }
        TKitGIFImage target;
        target.AppendFrame(solid(qRgb(9, 9, 9)));
        TKitGIFFrame& f = target.FrameAt(0);
        f.Assign(static_cast<const cb::gfx::TGraphic&>(other));
        EXPECT_EQ(f.Width(), other.Width());
        EXPECT_EQ(f.Height(), other.Height());
        EXPECT_EQ(f.FrameBitmap().convertToFormat(QImage::Format_RGB32), want);
        EXPECT_EQ(f.ClearColor, transparent ? cb::gfx::TColor(0xFF00FF) : cb::gfx::clNone);
        // Written and read back, the picture keeps its colours.
        TKitGIFImage again;
        readInto(again, writtenBytes(target));
        EXPECT_EQ(again.FrameAt(0).FrameBitmap().pixel(1, 1) | 0xFF000000u, want.pixel(1, 1));
    }
    TKitGIFImage target;
    target.AppendFrame(solid(qRgb(9, 9, 9)));
    target.FrameAt(0).Assign(static_cast<const cb::gfx::TGraphic&>(TGIFImage()));
    EXPECT_EQ(target.FrameAt(0).Width(), 0);
}

// An image given a bitmap holds it as its one frame, with the bitmap's
// transparent colour as the clear colour, and tells of the change; an empty
// bitmap empties it.
TEST(KitGifAssigning, AnImageFromABitmap) {
    TKitGIFImage img;
    img.AppendFrame(solid(qRgb(1, 2, 3)));
    img.AppendFrame(solid(qRgb(4, 5, 6)));
    int changes = 0;
    img.OnChange = [&] { ++changes; };
    cb::gfx::TBitmap bmp(4, 3);
    bmp.Image().fill(qRgb(0, 128, 255));
    bmp.SetTransparentColor(0x00FF8000);
    bmp.SetTransparent(true);
    img.Assign(bmp);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(img.FrameCount(), 1);
    EXPECT_EQ(img.ActiveFrame(), 0);
    EXPECT_EQ(img.Width(), 4);
    EXPECT_EQ(img.FrameAt(0).FrameBitmap().pixel(2, 2) | 0xFF000000u, qRgb(0, 128, 255));
    EXPECT_EQ(img.FrameAt(0).ClearColor, cb::gfx::TColor(0x00FF8000));
    img.Assign(cb::gfx::TBitmap());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(img.FrameCount(), 0);
}
