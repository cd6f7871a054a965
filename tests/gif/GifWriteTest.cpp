/*
 * Checks what TGIFImage writes. Saved files are read back by gif2rgb, PIL and gifsicle and
 * compared with the source pixels, colour tables and extensions. The reduction engine (Reduce,
 * ReductionPalette) is checked on small pictures whose answers are known. Clipboard data of both
 * GIF classes is checked for which type each one writes and reads first. The last test pins the
 * exact bytes of octree-quantised files by hash, so any change to quantising or encoding shows up
 * there.
 */
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFPictureFormats.h"
#include "gif/GIFReduction.h"
#include "gif/KitGIFImage.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace cb::gif;

namespace {

// Each pixel takes k = (x*7 + y*13) % colours, with blue = k % 256. For example, at x = 1, y = 0
// with 200 colours, k = 7 gives RGB (3, 77, 7).
QImage picture(int w, int h, int colours) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = (x * 7 + y * 13) % colours;
            img.setPixel(x, y, qRgb((k * 37) % 256, (k * 11) % 256, k % 256));
        }
    return img;
}

// Writes into the shared fixture folder, so outside tools can open the file by path.
std::string save(TGIFImage& gif, const std::string& name) {
    const std::string file = giftest::FixtureDir() + "/" + name;
    gif.SaveToFile(file);
    return file;
}

}  // namespace

TEST(GifWrite, ChartPictureOfAtMost256ColoursKeepsItsColours) {
    const QImage chart = picture(120, 70, 200);
    // Both compression methods must decode to the source pixels in two independent readers.
    for (TGIFCompressionMethod method : {cmLZW, cmRLE}) {
        TGIFImage gif;
        gif.ReductionKind = rkNone;
        gif.CompressionMethod = method;
        gif.AddFrame(chart);
        const std::string file = save(gif, method == cmLZW ? "chart_lzw.gif" : "chart_rle.gif");
        const std::string bytes = cbtest::readFile(file);
        EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
        // Byte 10 is the logical screen descriptor's packed field, and its top bit flags a global
        // table; here the colours must live only in the frame's local table.
        EXPECT_EQ(std::uint8_t(bytes[10]) & 0x80, 0);  // no global table
        EXPECT_EQ(bytes.back(), ';');
        // 200 distinct colours fit in one table, so with no reduction each keeps its own entry.
        EXPECT_EQ(gif.Frame(0).ColorMap().Count(), 200);
        EXPECT_EQ(gif.Frame(0).ColorMap().ColorAt(0), cb::gfx::TColor(0));  // first colour met
        EXPECT_EQ(giftest::Gif2Rgb(file), giftest::RgbBytes(chart));
        EXPECT_EQ(giftest::PilRgb(file), giftest::RgbBytes(chart));
    }
}

TEST(GifWrite, MoreThan256ColoursAreQuantisedNotRefused) {
    const QImage chart = picture(90, 60, 257);
    // Even with no reduction asked for, the table overflows here; both dither kinds must still
    // produce a frame rather than throw.
    for (TGIFDitherKind dither : {dkNearest, dkFloydSteinberg}) {
        TGIFImage gif;
        gif.ReductionKind = rkNone;
        gif.DitherKind = dither;
        ASSERT_NO_THROW(gif.AddFrame(chart));
        const TGIFSubImage& f = gif.Frame(0);
        EXPECT_LE(f.ColorMap().Count(), 256);
        const std::string file = save(gif, "chart257.gif");
        EXPECT_GT(cbtest::readFile(file).size(), 100u);
        const std::string ours = giftest::Gif2Rgb(file);
        ASSERT_EQ(ours.size(), std::size_t(90) * 60 * 3);
        // Close to the source everywhere.
        const std::string want = giftest::RgbBytes(chart);
        long long diff = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            diff += std::abs(int(std::uint8_t(ours[i])) - int(std::uint8_t(want[i])));
        // The mean absolute error per channel byte must stay under 8 of 255.
        EXPECT_LT(double(diff) / double(ours.size()), 8.0);
    }
    // The colour table itself still refuses a 257th colour.
    TGIFImage gif;
    // 256 colours fill the table to its limit.
    gif.AddFrame(picture(16, 16, 256));
    EXPECT_THROW(gif.Frame(0).ColorMap().AppendColor(0x123456), GIFException);
}

TEST(GifWrite, AlphaBecomesATransparentIndexAndGif89a) {
    QImage img(10, 6, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 255));
    // Every other pixel of row 2 is fully transparent: x = 0, 2, 4, 6 and 8.
    for (int x = 0; x < 10; x += 2) img.setPixel(x, 2, qRgba(0, 0, 0, 0));
    img.setPixel(1, 1, qRgba(0, 0, 0, 255));  // opaque black stays black and visible
    TGIFImage gif;
    gif.ReductionKind = rkNone;
    gif.AddFrame(img);
    const std::string file = save(gif, "alpha.gif");
    EXPECT_EQ(cbtest::readFile(file).substr(0, 6), "GIF89a");
    TGIFImage back;
    back.LoadFromFile(file);
    TGIFSubImage& f = back.Frame(0);
    // The alpha channel made the frame carry a transparent index, which needs the GIF89a signature
    // checked above.
    ASSERT_TRUE(f.Transparent());
    const QImage argb = f.Bitmap()->convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(f.HasMask());
    EXPECT_EQ(f.Mask()->pixelIndex(0, 2), 1);  // left out
    EXPECT_EQ(f.Mask()->pixelIndex(1, 2), 0);
    EXPECT_EQ(argb.pixel(1, 1), qRgba(0, 0, 0, 255));
    // Pixel (1, 2) was opaque in the source and keeps its colour next to the left-out pixels.
    EXPECT_EQ(argb.pixel(1, 2), qRgba(10, 20, 30, 255));
}

TEST(GifWrite, EveryReductionAndDithererStaysInItsPalette) {
    QImage src(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) src.setPixel(x, y, qRgb(x * 7, y * 12, (x * y) % 256));
    // Walks every integer value from the first to the last reduction and dither kind, each with 4
    // quantise bits.
    for (int kind = rkWindows20; kind <= rkQuantize256; ++kind)
        for (int dither = dkNearest; dither <= dkBurkes; ++dither) {
            SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(dither));
            TGIFImage gif;
            gif.ReductionKind = TGIFReductionKind(kind);
            gif.DitherKind = TGIFDitherKind(dither);
            gif.QuantizeBits = 4;
            gif.AddFrame(src);
            const TGIFSubImage& f = gif.Frame(0);
            // The reference palette for the same kind and bits, with no custom colours; each
            // written index must fall inside both it and the frame's own table.
            const std::vector<TGIFColor> palette = ReductionPalette(TGIFReductionKind(kind), src, 4, {});
            for (std::uint8_t p : f.Pixels()) {
                ASSERT_LT(p, f.ColorMap().Count());
                ASSERT_LT(std::size_t(p), palette.size());
            }
        }
}

TEST(GifWrite, ReductionEdgeCases) {
    QImage grey(2, 1, QImage::Format_RGB32);
    grey.setPixel(0, 0, qRgb(127, 127, 127));
    grey.setPixel(1, 0, qRgb(128, 128, 128));
    // 127 and 128 fall on either side of the black/white split, and the monochrome palette puts
    // black at 0 and white at 1.
    QImage mono = Reduce(grey, rkMonochrome, dkNearest, 8);
    EXPECT_EQ(mono.pixelIndex(0, 0), 0);
    EXPECT_EQ(mono.pixelIndex(1, 0), 1);
    grey.setPixel(0, 0, qRgb(47, 47, 47));
    grey.setPixel(1, 0, qRgb(48, 48, 48));
    // 48 in every channel lands on cube step 1, giving 36 + 6 + 1 = 43, while 47 stays at step 0.
    QImage cube = Reduce(grey, rkNetscape, dkNearest, 8);
    EXPECT_EQ(cube.pixelIndex(0, 0), 0);
    EXPECT_EQ(cube.pixelIndex(1, 0), 43);
    EXPECT_TRUE(Reduce(grey, TGIFReductionKind(10), dkNearest, 8).isNull());
    // No reduction: a copy at 24 bits, whatever the dither kind.
    for (int dither = dkNearest; dither <= dkBurkes; ++dither) {
        const QImage copy = Reduce(grey, rkNone, TGIFDitherKind(dither), 8);
        // A depth of 24 shows the copy went through unreduced, with no palette.
        EXPECT_EQ(copy.depth(), 24);
        EXPECT_EQ(copy.pixel(1, 0), qRgb(48, 48, 48));
    }
    // Mid grey through Floyd-Steinberg alternates; the plain engine makes it white.
    QImage mid(8, 1, QImage::Format_RGB32);
    mid.fill(qRgb(128, 128, 128));
    // Floyd-Steinberg carries each pixel's error onward, so a flat 128 row flips between black and
    // white; nearest has no error to carry and picks index 1 every time.
    const QImage fs = Reduce(mid, rkMonochrome, dkFloydSteinberg, 8);
    const QImage plain = Reduce(mid, rkMonochrome, dkNearest, 8);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(plain.pixelIndex(x, 0), 1);
        if (x > 0) {
            EXPECT_NE(fs.pixelIndex(x, 0), fs.pixelIndex(x - 1, 0)) << x;
        }
    }
    // The plain engine looks a run of one colour up once: every pixel of
    // rows of runs, read left to right and then right to left, still gets
    // its own colour's index (the web palette's: 36 r + 6 g + b in fifths).
    const QRgb colours[] = {qRgb(250, 0, 0), qRgb(0, 0, 250), qRgb(0, 250, 0)};
    QImage runs(23, 4, QImage::Format_RGB32);
    for (int y = 0; y < runs.height(); ++y)
        for (int x = 0; x < runs.width(); ++x) runs.setPixel(x, y, colours[(x / (2 + y) + y) % 3]);
    const QImage reduced = Reduce(runs, rkNetscape, dkNearest, 8);
    for (int y = 0; y < runs.height(); ++y)
        for (int x = 0; x < runs.width(); ++x) {
            const QRgb c = runs.pixel(x, y);
            // 250 / 51 = 4, so red expects 144, green 24 and blue 4.
            EXPECT_EQ(reduced.pixelIndex(x, y), 36 * (qRed(c) / 51) + 6 * (qGreen(c) / 51) + qBlue(c) / 51)
                << x << ", " << y;
        }
    // Octree with 2 bits on three colours gives those colours exactly.
    QImage three(3, 1, QImage::Format_RGB32);
    three.setPixel(0, 0, qRgb(200, 10, 10));
    three.setPixel(1, 0, qRgb(10, 200, 10));
    three.setPixel(2, 0, qRgb(10, 10, 200));
    // Two bits ask for four entries; only the first three are checked against the three colours.
    const auto p = ReductionPalette(rkQuantize, three, 2, {});
    ASSERT_EQ(p.size(), 4u);
    // In the order of the tree walk: blue (child 1), green (2), red (4).
    EXPECT_EQ(std::vector<TGIFColor>(p.begin(), p.begin() + 3),
              (std::vector<TGIFColor>{{10, 10, 200}, {10, 200, 10}, {200, 10, 10}}));
    // The fixed palettes, and the octree's colours between the system's.
    EXPECT_EQ(ReductionPalette(rkWindowsGray, three, 8, {}),
              (std::vector<TGIFColor>{{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}}));
    EXPECT_EQ(ReductionPalette(rkMonochrome, three, 8, {}), (std::vector<TGIFColor>{{0, 0, 0}, {255, 255, 255}}));
    // The grey scale puts grey level n at index n.
    EXPECT_EQ(ReductionPalette(rkGrayScale, three, 8, {})[77], (TGIFColor{77, 77, 77}));
    // Index 36*2 + 6*3 + 4 = 94 is cube steps (2, 3, 4), each step 51 apart: 102, 153, 204.
    EXPECT_EQ(ReductionPalette(rkNetscape, three, 8, {})[36 * 2 + 6 * 3 + 4], (TGIFColor{102, 153, 204}));
    const auto q256 = ReductionPalette(rkQuantize256, three, 8, {});
    ASSERT_EQ(q256.size(), 256u);
    // The system colours hold slots up to 9, the octree's colours start at 10, and the system's
    // colour 10 sits at 246.
    EXPECT_EQ(q256[9], SystemColors20()[9]);
    EXPECT_EQ(q256[10], (TGIFColor{10, 10, 200}));
    EXPECT_EQ(q256[246], SystemColors20()[10]);
    // A custom palette is the caller's; an empty one or a dither kind past
    // the last gives no picture.
    const QImage custom = Reduce(three, rkCustomPalette, dkNearest, 8, {{0, 0, 0}, {250, 0, 0}});
    EXPECT_EQ(custom.pixelIndex(0, 0), 1);
    EXPECT_EQ(custom.pixelIndex(1, 0), 0);
    EXPECT_TRUE(Reduce(three, rkCustomPalette, dkNearest, 8, {}).isNull());
    EXPECT_TRUE(Reduce(three, rkMonochrome, TGIFDitherKind(7), 8).isNull());
}

TEST(GifWrite, AnimationRoundTripThroughGifsicle) {
    TGIFImage gif;
    gif.ReductionKind = rkNone;
    for (int i = 0; i < 3; ++i) gif.AddFrame(picture(30, 20, 10 + i));
    // The loop block goes to the front of frame 0's extensions.
    auto loop = std::make_unique<TGIFAppExtNSLoop>(&gif.Frame(0));
    loop->Loops = 3;
    gif.Frame(0).Extensions().insert(gif.Frame(0).Extensions().begin(), std::move(loop));
    auto* gce = static_cast<TGIFGraphicControlExtension*>(
        gif.Frame(1).AddExtension(std::make_unique<TGIFGraphicControlExtension>(&gif.Frame(1))));
    // The delay counts hundredths of a second, so 25 shows as 0.25s; disposal 2 is what gifsicle
    // reports as background.
    gce->SetDelay(25);
    gce->SetDisposal(2);
    auto* c = static_cast<TGIFCommentExtension*>(
        gif.Frame(2).AddExtension(std::make_unique<TGIFCommentExtension>(&gif.Frame(2))));
    // A 300-character line is more than one 255-byte sub-block holds; the read-back expected below
    // has it split into 255 and 45, with the empty line gone.
    c->Text = {std::string(300, 'x'), "", "end"};
    const std::string file = save(gif, "anim_ours.gif");
    std::string info;
    ASSERT_EQ(cbtest::runCommand("/usr/bin/gifsicle --info " + file, &info), 0);
    EXPECT_NE(info.find("3 images"), std::string::npos) << info;
    EXPECT_NE(info.find("loop count 3"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.25s"), std::string::npos) << info;
    EXPECT_NE(info.find("disposal background"), std::string::npos) << info;
    TGIFImage back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.FrameCount(), 3);
    const auto* comment = dynamic_cast<TGIFCommentExtension*>(back.Frame(2).Extensions()[0].get());
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Text.Lines(), (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x'), "end"}));
    // The pixel indexes of every frame survive the round trip unchanged.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Frame(i).Pixels(), gif.Frame(i).Pixels());
    // Extensions after the last image survive as an empty frame.
    std::string bytes = cbtest::readFile(file);
    // Put before the trailing ';' and after the last image: a comment extension ('!' introducer,
    // 0xFE label) with one 2-byte sub-block "hi" and its zero terminator.
    bytes.insert(bytes.size() - 1, std::string("!\xfe\x02hi\x00", 6));
    cb::rtl::TStringStream in(bytes);
    TGIFImage tail;
    tail.LoadFromStream(in);
    ASSERT_EQ(tail.FrameCount(), 4);
    // The trailing extension becomes a fourth frame with no image data.
    EXPECT_TRUE(tail.Frame(3).Empty());
    cb::rtl::TMemoryStream out;
    tail.SaveToStream(out);
    // Saving writes that extension back unchanged.
    EXPECT_NE(out.View().find(std::string("!\xfe\x02hi\x00", 6)), std::string::npos);
}

TEST(GifWrite, LoopBlockBytesAndAnEmptyImage) {
    TGIFSubImage frame(nullptr);
    TGIFAppExtNSLoop loop(&frame);
    loop.Loops = 0x0203;
    cb::rtl::TMemoryStream s;
    loop.SaveToStream(s);
    // After sub-block size 3 and id 1, 0x0203 is written low byte first as 03 02, then the
    // terminator: 3 + 11 + 5 = 19 bytes.
    EXPECT_EQ(s.View(), std::string("!\xff\x0bNETSCAPE2.0\x03\x01\x03\x02\x00", 19));
    TGIFImage empty;
    cb::rtl::TMemoryStream out;
    // An image with no frames refuses to save.
    EXPECT_THROW(empty.SaveToStream(out), GIFException);
}

TEST(GifWrite, ClipboardDataOfBothClassesAndTheirPrecedence) {
    const std::string file = giftest::Fixture("anim_o3.gif");
    // Matching the file extension ignores case.
    ASSERT_NE(GIFPictureFormatForFile("X.GIF"), nullptr);
    EXPECT_EQ(GIFPictureFormatForFile("x.gif")->Description, "CompuServe GIF Image");
    EXPECT_EQ(GIFPictureFormatForFile("x.png"), nullptr);
    std::unique_ptr<cb::gfx::TGraphic> shown = GIFPictureFormatForFile(file)->Create();
    shown->LoadFromFile(file);
    EXPECT_EQ(shown->Width(), 48);
    // The block codec writes the plain type; the display class reads it.
    TGIFImage gif;
    gif.LoadFromFile(file);
    QMimeData mime;
    SaveToMimeData(gif, mime);
    EXPECT_TRUE(mime.hasFormat(kGIFFileMime));
    EXPECT_TRUE(mime.hasImage());
    TKitGIFImage kit;
    kit.LoadFromMimeData(mime);
    EXPECT_EQ(kit.FrameCount(), 6);
    // The display class writes the private type; the block codec reads it first.
    QMimeData both;
    kit.SaveToMimeData(both);
    // Junk in the plain type shows that the block codec read the private type: it still finds 6
    // frames.
    both.setData(kGIFFileMime, "not a gif");
    TGIFImage back;
    LoadFromMimeData(back, both);
    EXPECT_EQ(back.FrameCount(), 6);
    // A length beyond the data is refused.
    QByteArray bad = both.data(kGIFImageMime);
    bad[3] = char(0x7F);
    QMimeData wrong;
    wrong.setData(kGIFImageMime, bad);
    EXPECT_THROW(LoadFromMimeData(back, wrong), GIFException);
}

namespace {

// Zeroes a stretch of the stack below the caller, as an earlier call may
// have left it: a colour ring read before it is written then "finds" black
// at index 0.
__attribute__((noinline)) void zeroStackBelow() {
    // volatile keeps the compiler from dropping stores to an array nothing reads, and noinline
    // keeps this frame below the test's own.
    volatile std::uint32_t junk[32768];
    for (auto& v : junk) v = 0;
}

}  // namespace

TEST(GifWrite, TrueColourImportSeesOnlyColoursItStored) {
    // A B C A black: black is looked up in ring slots never written.
    const QRgb row[] = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(200, 10, 10), qRgb(0, 0, 0),
                        qRgb(9, 9, 9),     qRgb(0, 0, 0),     qRgb(10, 200, 10), qRgb(0, 0, 0),     qRgb(7, 7, 7)};
    QImage img(10, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) img.setPixel(x, y, row[(x + 3 * y) % 10]);
    // Called right before AddFrame, so the import's stack starts from zeros.
    zeroStackBelow();
    TGIFImage gif;
    gif.ReductionKind = rkNone;
    gif.AddFrame(img);
    const TGIFSubImage& f = gif.Frame(0);
    // Red, green, blue, black, (9, 9, 9) and (7, 7, 7) make six distinct colours; black counts
    // once although it appears three times in each row.
    ASSERT_EQ(f.ColorMap().Count(), 6);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) {
            const QRgb c = img.pixel(x, y);
            // TColor holds red in the low byte and blue in the high one, so the expected value is
            // built that way.
            EXPECT_EQ(f.ColorMap().ColorAt(f.Pixel(x, y)), cb::gfx::TColor(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16))
                << x << "," << y;
        }
    EXPECT_EQ(giftest::Gif2Rgb(save(gif, "ring.gif")), giftest::RgbBytes(img));
}

namespace {

// 64-bit FNV-1a: each byte is XORed in, then the hash is multiplied by the prime.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Runs of equal pixels, as a chart has them.
QImage runs(int w, int h, int colours) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels come in 5 x 3 blocks. The (k / 256) * 80 term keeps k past 255 apart from k
            // below it: k = 256 has red and blue 0 like k = 0, but green 80.
            const int k = (x / 5 * 7 + y / 3 * 13) % colours;
            img.setPixel(x, y, qRgb((k * 37) % 256, (k / 256) * 80 + (k * 11) % 64, (k * 5) % 256));
        }
    return img;
}

}  // namespace

TEST(GifWrite, QuantisedFilesKeepTheirBytes) {
    struct TCase {
        int colours;
        TGIFReductionKind kind;
        int bits;
        std::uint64_t hash;
    };
    // The files as the octree made them, pixel by pixel: an exact palette
    // (at most as many colours as asked for) is the same table.
    const TCase cases[] = {
        {200, rkQuantize, 8, 0x4ad2ce26f82b7876ull},   {600, rkQuantize, 8, 0x6b257c7b9a36dadeull},
        {12, rkQuantize, 4, 0x2424bd99af04f003ull},    {40, rkQuantize, 4, 0x9768adc9fed7a037ull},
        {100, rkQuantize256, 8, 0x7765de6cc833b4eull}, {300, rkQuantize256, 8, 0x75c820e71af69140ull},
        {256, rkQuantize, 8, 0x58144218f7f9b40aull}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.colours) + " colours, kind " + std::to_string(int(c.kind)));
        TGIFImage gif;
        gif.ReductionKind = c.kind;
        gif.QuantizeBits = c.bits;
        // Every case uses the same 97 x 61 picture shape, so only the colour count, kind and bits
        // vary.
        gif.AddFrame(runs(97, 61, c.colours));
        cb::rtl::TMemoryStream out;
        gif.SaveToStream(out);
        // A different hash means the written bytes changed, even if the pixels look the same.
        EXPECT_EQ(fnv1a(std::string(out.View())), c.hash);
    }
}
