/*
 * Loads fixture GIF files with the block codec and checks each decoded frame, drawn through its
 * active colour table, against the RGB bytes that the gif2rgb tool and PIL produce through the
 * giftest helpers. frameRgb turns one frame into row-major RGB bytes, and load gathers the block
 * warnings raised while a file is read. Further tests cover the sub-rectangle frames of an
 * optimised animation, using parts split out by gifsicle. Others cover a transparent index kept
 * only in the mask, truncated data, signature and trailer handling, and the bounds on blocks and
 * extension bytes, which TGIFImage and TKitGIFImage must both enforce with the same message.
 */
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/KitGIFImage.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace cb::gif;

namespace {

// The frame drawn opaquely on a screen of the image's size, as RGB bytes
// (what gif2rgb writes for a one-frame file).
std::string frameRgb(TGIFImage& img, int index) {
    const TGIFSubImage& f = img.Frame(index);
    const TGIFColorMap& map = f.ActiveColorMap();
    // One zero-filled byte triple per pixel, so a 3 x 2 frame gives 18 bytes.
    std::string rgb(std::size_t(f.Width()) * f.Height() * 3, '\0');
    for (int y = 0; y < f.Height(); ++y)
        for (int x = 0; x < f.Width(); ++x) {
            const int p = f.Pixel(x, y);
            // An index at or past the table's count is drawn black instead of being read past the
            // table.
            const TGIFColor e = p < map.Count() ? map.Entry(p) : TGIFColor{0, 0, 0};
            // Row-major offset, for example pixel (1, 1) in a frame 4 wide starts at (1 * 4 + 1) *
            // 3 = 15.
            for (int c = 0; c < 3; ++c) rgb[(std::size_t(y) * f.Width() + x) * 3 + c] = char(e[std::size_t(c)]);
        }
    return rgb;
}

std::vector<std::string> load(TGIFImage& img, const std::string& file) {
    std::vector<std::string> warnings;
    // Only the message text is kept; the pointer and the integer argument are ignored.
    img.OnBlockWarning = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
    img.LoadFromFile(file);
    return warnings;
}

}  // namespace

TEST(GifRead, MatchesGif2RgbAndPil) {
    const std::vector<std::string> names{"pil_basic.gif",     "pil_interlaced.gif", "one_pixel.gif",
                                         "transparent.gif",   "lzw_m2_table8.gif",  "lzw_m3_table5.gif",
                                         "lzw_256_clears.gif"};
    std::vector<std::string> files;
    for (const std::string& n : names) files.push_back(giftest::Fixture(n));
    // PIL is run once for all files, and its results are indexed in the same order as names.
    const std::vector<std::string> pil = giftest::PilRgbAll(files);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        TGIFImage img;
        // A clean fixture must load without a single block warning.
        EXPECT_TRUE(load(img, files[i]).empty());
        ASSERT_EQ(img.FrameCount(), 1);
        const std::string ours = frameRgb(img, 0);
        EXPECT_EQ(ours, giftest::Gif2Rgb(files[i]));
        // The transparent fixture is compared only with gif2rgb, not with PIL.
        if (names[i] != "transparent.gif") {
            EXPECT_EQ(ours, pil[i]);
        }
    }
}

TEST(GifRead, SubRectanglesOfAnOptimisedAnimation) {
    const std::string file = giftest::Fixture("anim_o3.gif");
    TGIFImage img;
    EXPECT_TRUE(load(img, file).empty());
    ASSERT_EQ(img.FrameCount(), 6);
    // gifsicle -e writes each frame as its own whole-screen file, part.000, part.001 and so on,
    // into the fixture directory.
    ASSERT_EQ(cbtest::runCommand("cd " + giftest::FixtureDir() + " && /usr/bin/gifsicle -e anim_o3.gif -o part"), 0);
    bool sawSubRect = false;
    for (int i = 0; i < img.FrameCount(); ++i) {
        const TGIFSubImage& f = img.Frame(i);
        sawSubRect |= f.Width() < img.Width();
        char part[32];
        // %03d pads the index to three digits, so frame 2 reads "/part.002".
        std::snprintf(part, sizeof part, "/part.%03d", i);
        const std::string screen = giftest::Gif2Rgb(giftest::FixtureDir() + part);
        // Every part decodes to the full logical screen, not to the frame's rectangle.
        ASSERT_EQ(screen.size(), std::size_t(img.Width()) * img.Height() * 3);
        const std::string ours = frameRgb(img, i);
        // Each frame row is compared with the screen span shifted by Top and Left; on a screen 10
        // wide, Left 2 and Top 1 put row 0 at byte (1 * 10 + 2) * 3 = 36.
        for (int y = 0; y < f.Height(); ++y)
            ASSERT_EQ(
                ours.substr(std::size_t(y) * f.Width() * 3, std::size_t(f.Width()) * 3),
                screen.substr((std::size_t(y + f.Top()) * img.Width() + f.Left()) * 3, std::size_t(f.Width()) * 3))
                << "frame " << i << " row " << y;
    }
    // At least one frame must be narrower than the screen, so that the offset path is actually
    // exercised.
    EXPECT_TRUE(sawSubRect);
}

TEST(GifRead, TransparentIndexIsLeftOutByTheMaskAlone) {
    TGIFImage img;
    load(img, giftest::Fixture("transparent.gif"));
    TGIFSubImage& f = img.Frame(0);
    ASSERT_TRUE(f.Transparent());
    ASSERT_TRUE(f.HasMask());
    const QImage argb = f.Bitmap()->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < f.Height(); ++y)
        for (int x = 0; x < f.Width(); ++x) {
            const int p = f.Pixel(x, y);
            // The mask holds 1 exactly where the pixel is index 3 and 0 everywhere else.
            EXPECT_EQ(f.Mask()->pixelIndex(x, y), p == 3 ? 1 : 0) << x << "," << y;
            // The bitmap itself stays fully opaque, so transparency is carried by the mask alone.
            EXPECT_EQ(qAlpha(argb.pixel(x, y)), 255) << x << "," << y;
        }
    // Index 5 has the transparent entry's colour and stays visible.
    EXPECT_EQ(f.ActiveColorMap().ColorAt(5), f.ActiveColorMap().ColorAt(3));
}

TEST(GifRead, TruncatedDataKeepsTheRowsItHas) {
    TGIFImage whole, cut;
    load(whole, giftest::Fixture("lzw_m3_table5.gif"));
    const auto warnings = load(cut, giftest::Fixture("truncated.gif"));
    ASSERT_EQ(cut.FrameCount(), 1);
    EXPECT_EQ(warnings, std::vector<std::string>{"Premature end of data"});
    const auto& a = whole.Frame(0).Pixels();
    const auto& b = cut.Frame(0).Pixels();
    std::size_t same = 0;
    while (same < a.size() && a[same] == b[same]) ++same;
    // The cut file must keep more than a quarter of the pixels, but not all of them.
    EXPECT_GT(same, a.size() / 4);
    EXPECT_LT(same, a.size());
}

TEST(GifRead, SignatureAndTrailer) {
    const std::string good = cbtest::readFile(giftest::Fixture("one_pixel.gif"));
    struct Case {
        std::string bytes;
        bool loads;
        std::vector<std::string> warnings;
    };
    // Four junk bytes before a valid file still load and five do not; dropping the last byte loads
    // with no warning; replacing it with another byte loads with the "Invalid Image trailer"
    // warning.
    const Case cases[] = {
        {"abcd" + good, true, {}},
        {"abcde" + good, false, {}},
        {good.substr(0, good.size() - 1), true, {}},
        {good.substr(0, good.size() - 1) + "x", true, {"Invalid Image trailer"}},
    };
    for (const Case& c : cases) {
        TGIFImage img;
        std::vector<std::string> warnings;
        img.OnBlockWarning = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
        cb::rtl::TStringStream s(c.bytes);
        if (c.loads) {
            EXPECT_NO_THROW(img.LoadFromStream(s));
            EXPECT_EQ(img.FrameCount(), 1);
            EXPECT_EQ(warnings, c.warnings);
        } else {
            EXPECT_THROW(img.LoadFromStream(s), GIFException);
            // A refused stream is left at position 0.
            EXPECT_EQ(s.Position(), 0);
        }
    }
}

TEST(GifRead, HugeLogicalFrameFromATinyFileIsRefused) {
    // A 65535 x 65535 frame in 40 bytes.
    std::string g("GIF89a\xff\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x4c\x01\x00;", 29);
    cb::rtl::TStringStream s(g);
    TGIFImage img;
    EXPECT_THROW(img.LoadFromStream(s), GIFException);
}

TEST(GifRead, WhatAFileMayMakeIsBounded) {
    // Blocks (frames, extensions and their data sub-blocks) and extension
    // bytes: at the bound a file loads, one more is refused by both classes.
    const std::string head("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    const std::string image(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
    const std::string gce("!\xf9\x04\x00\x00\x00\x00\x00", 8);
    const std::string comment = "!\xfe" + std::string(1, '\xff') + std::string(255, 'c') + std::string(1, '\0');
    struct TCase {
        std::string blocks;  // before the image
        const char* refusal;
    };
    // If the limit is 16777216, as the refusal message reads, this gives 65793 full comments.
    const std::size_t fullComments = GIFExtensionByteLimit() / 255;  // two blocks each
    std::string bytesAtBound, bytesOver;
    for (std::size_t i = 0; i < fullComments; ++i) bytesAtBound += comment;
    // With that limit, 65793 * 255 = 16777215, so rest is 1 and one more short comment reaches the
    // bound exactly.
    const std::size_t rest = GIFExtensionByteLimit() - fullComments * 255;
    bytesAtBound += "!\xfe" + std::string(1, char(rest)) + std::string(rest, 'c') + std::string(1, '\0');
    // One extra data byte in its own comment pushes the extension data one past the bound.
    bytesOver = bytesAtBound + "!\xfe\x01x" + std::string(1, '\0');
    std::string blocksAtBound, blocksOver;
    // One block short of GIFBlockLimit(); the image's own frame supplies the last block.
    for (std::size_t i = 0; i + 1 < GIFBlockLimit(); ++i) blocksAtBound += gce;  // and the frame
    blocksOver = blocksAtBound + gce;
    const TCase cases[] = {{blocksAtBound, nullptr},
                           {blocksOver, "GIF file has too many blocks (more than 262144)"},
                           {bytesAtBound, nullptr},
                           {bytesOver, "GIF file has too much extension data (more than 16777216 bytes)"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.refusal ? c.refusal : "at the bound");
        // Every case places its blocks between the same header and one-pixel image, followed by
        // the trailer.
        const std::string file = head + c.blocks + image + ";";
        TGIFImage img;
        cb::rtl::TStringStream in(file);
        TKitGIFImage kit;
        if (!c.refusal) {
            EXPECT_NO_THROW(img.LoadFromStream(in));
            EXPECT_EQ(img.FrameCount(), 1);
            EXPECT_NO_THROW(kit.ReadGIF(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), true));
            EXPECT_EQ(kit.FrameCount(), 1);
            continue;
        }
        try {
            img.LoadFromStream(in);
            ADD_FAILURE() << "block codec took it";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), c.refusal);
        }
        // A refused load leaves the image with no frames.
        EXPECT_EQ(img.FrameCount(), 0);
        try {
            kit.ReadGIF(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), true);
            ADD_FAILURE() << "display class took it";
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_STREQ(e.what(), c.refusal);
        }
    }
}
