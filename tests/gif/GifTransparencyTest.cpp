// Transparency through both GIF classes: drawn opaquely, drawn over what lies
// beneath, put on the clipboard, built from pictures and written; and the
// colour tables and sizes of pictures built from bitmaps.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFPictureFormats.h"
#include "gif/KitGIFImage.h"
#include "platform/gfx/Canvas.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <gtest/gtest.h>

using namespace cb::gif;

namespace {

constexpr QRgb kBeneath = 0xFFFF00FF;

// The graphic drawn at its size over a screen of kBeneath.
template <class TDraw>
QImage drawn(int w, int h, TDraw draw) {
    QImage screen(w, h, QImage::Format_RGB32);
    screen.fill(kBeneath);
    QPainter p(&screen);
    cb::gfx::TCanvas canvas(&p);
    draw(canvas, cb::gfx::TRect{0, 0, w, h});
    return screen;
}

// PIL's transparent index of frame 0 (-1 without) and its pixel indexes.
std::pair<int, std::string> pilIndexes(const std::string& file) {
    std::string out;
    const std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; im=Image.open('" + file +
                            "'); sys.stdout.write(str(im.info.get('transparency', -1)) + ' '); "
                            "sys.stdout.flush(); sys.stdout.buffer.write(im.tobytes())\"";
    if (cbtest::runCommand(cmd, &out) != 0) ADD_FAILURE() << "PIL failed on " << file;
    const std::size_t blank = out.find(' ');
    return {std::stoi(out.substr(0, blank)), out.substr(blank + 1)};
}

// The image written to a file of that name; the file's name.
template <class TImage>
std::string written(TImage& image, const std::string& name) {
    const std::string file = giftest::FixtureDir() + "/" + name;
    image.SaveToFile(file);
    return file;
}

// A block-codec image of one frame built from the picture or the bitmap.
std::unique_ptr<TGIFImage> builtFrom(bool fromBitmap, const QImage& picture, const cb::gfx::TBitmap& bitmap) {
    auto gif = std::make_unique<TGIFImage>();
    gif->ReductionKind = rkNone;
    if (fromBitmap)
        gif->AddFrame(bitmap);
    else
        gif->AddFrame(picture);
    return gif;
}

}  // namespace

TEST(GifTransparency, OpaqueDrawingShowsTheTransparentIndexInItsOwnColour) {
    const std::string file = giftest::Fixture("transparent.gif");  // index 3 transparent, not black
    const std::string own = giftest::Gif2Rgb(file);                // every index in its own colour
    ASSERT_EQ(own.size(), 20u * 10 * 3);

    TGIFImage gif;
    gif.LoadFromFile(file);
    for (bool dithered : {false, true}) {
        SCOPED_TRACE(dithered ? "dithered" : "plain");
        gif.PaintOptions = dithered ? TGIFPaintOptions(gpDither) : TGIFPaintOptions(0);
        gif.Frame(0).FreeBitmap();
        const std::string shown = giftest::RgbBytes(drawn(20, 10, [&](auto& c, auto r) { gif.Draw(c, r); }));
        const TGIFSubImage& f = gif.Frame(0);
        for (int i = 0; i < 200; ++i) {
            std::string want = own.substr(std::size_t(i) * 3, 3);
            if (dithered) {
                if (f.Pixels()[std::size_t(i)] != 3) continue;  // the cube's nearest colours
                // A left-out pixel holds its colour's place in the cube.
                for (char& c : want) c = char((std::uint8_t(c) + 3) / 51 * 51);
            }
            EXPECT_EQ(shown.substr(std::size_t(i) * 3, 3), want) << i;
        }
        // Over a screen, the transparent index shows what lies beneath.
        gif.PaintOptions |= gpTransparent;
        const QImage over = drawn(20, 10, [&](auto& c, auto r) { gif.Draw(c, r); });
        for (int i = 0; i < 200; ++i) {
            if (f.Pixels()[std::size_t(i)] == 3) {
                EXPECT_EQ(over.pixel(i % 20, i / 20), kBeneath) << i;
            }
        }
    }
    gif.PaintOptions = kDefaultPaintOptions;
    gif.Frame(0).FreeBitmap();
    QMimeData mime;
    SaveToMimeData(gif, mime);
    EXPECT_EQ(giftest::RgbBytes(qvariant_cast<QImage>(mime.imageData())), own);

    TKitGIFImage kit;
    kit.LoadFromFile(file);
    EXPECT_EQ(giftest::RgbBytes(drawn(20, 10, [&](auto& c, auto r) { kit.FrameAt(0).DrawFrame(c, r, false); })), own);
    QMimeData kitMime;
    kit.SaveToMimeData(kitMime);
    EXPECT_EQ(giftest::RgbBytes(qvariant_cast<QImage>(kitMime.imageData())), own);
}

TEST(GifTransparency, PicturesWithLeftOutPixelsStayTransparentWhenWritten) {
    // An 8-bit picture whose entry 2 is see-through, and a bitmap with a
    // transparent colour: both draw without those pixels, and the files
    // name a transparent index that PIL reads.
    QImage indexed(6, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(200, 0, 0), qRgb(0, 200, 0), qRgba(0, 0, 0, 0), qRgb(0, 0, 200)});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) indexed.setPixel(x, y, uint((x + y) % 4));
    cb::gfx::TBitmap bitmap(6, 4);
    bitmap.Image() = indexed.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if ((x + y) % 4 == 2) bitmap.Image().setPixel(x, y, qRgb(1, 2, 3));
    bitmap.SetTransparentColor(0x030201);
    bitmap.SetTransparent(true);
    const auto leftOut = [](int x, int y) { return (x + y) % 4 == 2; };

    const auto check = [&](const std::string& file, const QImage& shown, const std::string& what) {
        SCOPED_TRACE(what);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const QRgb want = leftOut(x, y) ? kBeneath : indexed.color(indexed.pixelIndex(x, y));
                EXPECT_EQ(shown.pixel(x, y), want) << x << "," << y;
            }
        const auto [transparent, px] = pilIndexes(file);
        ASSERT_GE(transparent, 0) << "no transparent index in " << file;
        ASSERT_EQ(px.size(), 24u);
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(std::uint8_t(px[std::size_t(i)]) == transparent, leftOut(i % 6, i / 6)) << i;
    };
    {
        TKitGIFImage kit;
        kit.AppendFrame(indexed);
        const QImage before = drawn(6, 4, [&](auto& c, auto r) { kit.Draw(c, r); });
        check(written(kit, "kit_indexed_alpha.gif"), before, "display class, 8-bit picture");
        TKitGIFImage back;
        back.LoadFromFile(giftest::FixtureDir() + "/kit_indexed_alpha.gif");
        check(giftest::FixtureDir() + "/kit_indexed_alpha.gif", drawn(6, 4, [&](auto& c, auto r) { back.Draw(c, r); }),
              "display class, read back");
    }
    {
        TKitGIFImage kit;
        kit.AppendFrame(bitmap);
        const QImage before = drawn(6, 4, [&](auto& c, auto r) { kit.Draw(c, r); });
        check(written(kit, "kit_bitmap_clear.gif"), before, "display class, bitmap");
    }
    for (bool fromBitmap : {false, true}) {
        auto gif = builtFrom(fromBitmap, indexed, bitmap);
        const QImage before = drawn(6, 4, [&](auto& c, auto r) { gif->Draw(c, r); });
        check(written(*gif, "block_alpha.gif"), before, fromBitmap ? "block codec, bitmap" : "block codec, 8-bit");
    }
}

TEST(GifTransparency, AnOpaquePictureKeepsItsColoursInOrderOfFirstAppearance) {
    // Colours first met: grey (once), red, then blue everywhere else.
    QImage img(8, 8, QImage::Format_ARGB32);  // an alpha channel, every pixel opaque
    img.fill(qRgb(0, 0, 255));
    img.setPixel(0, 0, qRgb(128, 128, 128));
    img.setPixel(1, 0, qRgb(255, 0, 0));
    img.setPixel(2, 0, qRgb(255, 0, 0));
    cb::gfx::TBitmap bitmap;
    bitmap.SetImage(img);
    for (bool fromBitmap : {false, true}) {
        SCOPED_TRACE(fromBitmap ? "bitmap" : "picture");
        auto gif = builtFrom(fromBitmap, img, bitmap);
        const TGIFColorMap& map = gif->Frame(0).ColorMap();
        ASSERT_EQ(map.Count(), 3);
        EXPECT_EQ(map.ColorAt(0), cb::gfx::TColor(0x808080));
        EXPECT_EQ(map.ColorAt(1), cb::gfx::TColor(0x0000FF));
        EXPECT_EQ(map.ColorAt(2), cb::gfx::TColor(0xFF0000));
        EXPECT_FALSE(gif->Frame(0).Transparent());
        const auto [transparent, px] = pilIndexes(written(*gif, "opaque_order.gif"));
        EXPECT_EQ(transparent, -1);
        EXPECT_EQ(px.substr(0, 4), std::string("\x00\x01\x01\x02", 4));
    }
}

TEST(GifTransparency, APictureWiderThanAGifCanHoldIsRefused) {
    for (const auto& [w, h] : {std::pair{65536, 1}, std::pair{1, 65536}}) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(1, 2, 3));
        TGIFImage gif;
        gif.ReductionKind = rkNone;
        try {
            gif.AddFrame(img);
            ADD_FAILURE() << w << " x " << h << " accepted";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), w > 65535 ? "Image width too small for contained frames"
                                             : "Image height too small for contained frames");
        }
        EXPECT_EQ(gif.FrameCount(), 0);
        TKitGIFImage kit;
        kit.AppendFrame(img);
        cb::rtl::TMemoryStream out;
        EXPECT_THROW(kit.WriteGIF(out, false), EInvalidGraphicOperation) << w << " x " << h;
        EXPECT_EQ(out.Size(), 0);
    }
    // The largest a GIF holds is written whole.
    QImage edge(65535, 1, QImage::Format_RGB32);
    edge.fill(qRgb(1, 2, 3));
    TGIFImage gif;
    gif.ReductionKind = rkNone;
    gif.AddFrame(edge);
    EXPECT_EQ(gif.Width(), 65535);
    EXPECT_EQ(gif.Frame(0).Width(), 65535);
}
