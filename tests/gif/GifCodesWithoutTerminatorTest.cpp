// A frame whose codes stop right after a whole sub-block, the terminator
// missing: at the end of the file, or where the next block begins. Both
// readers take the frame whole when the codes give every pixel (with or
// without the end code), read on from the next block, and what they write
// of it reads back in an independent reader; codes that stop short of the
// last pixel leave the frame damaged, as any data cut short.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/KitGIFImage.h"
#include "platform/rtl/Streams.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace cb::gif;

namespace {

constexpr int kWidth = 8, kHeight = 4;

// Codes least significant bit first, as GIF packs them.
class TBits {
public:
    void Put(int code, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (FCount % 8 == 0) FBytes += '\0';
            if (code >> i & 1) FBytes.back() = char(FBytes.back() | 1 << FCount % 8);
            ++FCount;
        }
    }
    const std::string& Bytes() const { return FBytes; }

private:
    std::string FBytes;
    int FCount = 0;
};

std::vector<std::uint8_t> framePixels() {
    std::vector<std::uint8_t> px(kWidth * kHeight);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t((i + i / 3) & 1);
    return px;
}

// The codes of the frame (minimum code size 2): a clear code before every
// two pixels keeps the codes at 3 bits, 9 bits for two pixels.
std::string frameCodes(bool endCode) {
    TBits b;
    const std::vector<std::uint8_t> px = framePixels();
    for (std::size_t i = 0; i < px.size(); i += 2) {
        b.Put(4, 3);
        b.Put(px[i], 3);
        b.Put(px[i + 1], 3);
    }
    if (endCode) b.Put(5, 3);
    return b.Bytes();
}

// Bytes as sub-blocks of the given sizes, no terminator.
std::string subBlocks(const std::string& data, std::initializer_list<std::size_t> sizes) {
    std::string out;
    std::size_t at = 0;
    for (const std::size_t n : sizes) {
        out += char(n);
        out += data.substr(at, n);
        at += n;
    }
    return out;
}

// An 8 x 4 screen of black and white, the frame's descriptor and code size.
std::string head() {
    std::string g("GIF89a", 6);
    g += std::string("\x08\x00\x04\x00\x80\x00\x00", 7);
    g += std::string("\x00\x00\x00\xff\xff\xff", 6);
    g += std::string("\x2c\x00\x00\x00\x00\x08\x00\x04\x00\x00\x02", 11);
    return g;
}

// A whole 2 x 2 white frame at 6,2.
std::string nextFrame() {
    TBits b;
    b.Put(4, 3);
    for (int i = 0; i < 4; ++i) b.Put(1, i < 3 ? 3 : 4);
    b.Put(5, 4);
    return std::string("\x2c\x06\x00\x02\x00\x02\x00\x02\x00\x00\x02", 11) + char(b.Bytes().size()) + b.Bytes() + '\0';
}

struct TCase {
    const char* Name;
    std::string Codes;  // as sub-blocks, no terminator
    bool Whole;         // every pixel is there
};

struct TAfter {
    const char* Name;
    std::string Bytes;
    int Frames;     // frames read when the first one is whole
    bool RunsPast;  // the data ends, or its first byte taken as a sub-block size runs past the file
};

std::vector<TCase> cases() {
    const std::string withEnd = frameCodes(true), withoutEnd = frameCodes(false);
    return {
        {"every pixel and the end code", subBlocks(withEnd, {10, 9}), true},
        {"every pixel, no end code", subBlocks(withoutEnd, {9, 9}), true},
        {"every pixel in one sub-block", subBlocks(withoutEnd, {18}), true},
        {"four pixels missing", subBlocks(withoutEnd, {9, 7}), false},
    };
}

std::vector<TAfter> afters() {
    return {
        {"at the end of the file", "", 1, true},
        {"before the trailer", ";", 1, true},
        {"before a comment", std::string("!\xfe\x02hi\x00;", 7), 1, true},
        // Taken as a sub-block, the introducer would end on the comment's terminator.
        {"before a comment of 31 bytes", "!\xfe\x1f" + std::string(31, 'c') + std::string("\0;", 2), 1, false},
        {"before the next frame", nextFrame() + ";", 2, true},
    };
}

// The screen as gif2rgb shows it: the frame, the next one over it.
std::string screenRgb(const std::vector<std::uint8_t>& px, int frames) {
    std::string s;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const bool over = frames > 1 && i % kWidth >= 6 && i / kWidth >= 2;
        s += std::string(3, over || px[std::size_t(i)] ? '\xff' : '\0');
    }
    return s;
}

std::vector<std::uint8_t> indexes(const QImage& img) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) px.push_back(std::uint8_t(img.pixelIndex(x, y)));
    return px;
}

// giftext reads the file, and gif2rgb shows the screen.
void checkIndependently(const std::string& file, const std::string& screen) {
    std::string text;
    EXPECT_EQ(cbtest::runCommand("giftext " + file + " 2>&1", &text), 0) << text;
    EXPECT_EQ(giftest::Gif2Rgb(file), screen);
}

}  // namespace

TEST(GifCodesWithoutTerminator, TheDisplayImageTakesAFrameWithEveryPixelWhole) {
    const bool kept = TKitGIFImage::TolerateDamage;
    const std::vector<std::uint8_t> px = framePixels();
    cbtest::TempDir dir;
    for (const TCase& c : cases())
        for (const TAfter& a : afters()) {
            SCOPED_TRACE(std::string(c.Name) + ", " + a.Name);
            const std::string source = dir.file("source.gif"), written = dir.file("written.gif");
            cbtest::writeFile(source, head() + c.Codes + a.Bytes);
            TKitGIFImage::TolerateDamage = true;
            TKitGIFImage img;
            img.LoadFromFile(source);
            ASSERT_GE(img.FrameCount(), 1);
            const std::vector<std::uint8_t> shown = indexes(img.FrameAt(0).FrameBitmap());
            TKitGIFImage::TolerateDamage = false;
            TKitGIFImage strict;
            if (!c.Whole) {
                // Short of the last pixel, the bytes after the codes are
                // taken as more of them, as far as they go: where they run
                // past the file, the frame is damaged and written as shown.
                if (!a.RunsPast) continue;
                EXPECT_TRUE(img.FrameAt(0).Damaged);
                EXPECT_THROW(strict.LoadFromFile(source), EInvalidGraphicOperation);
                EXPECT_TRUE(std::equal(px.begin(), px.begin() + 28, shown.begin()));
                img.SaveToFile(written);
                checkIndependently(written, screenRgb(shown, img.FrameCount()));
                continue;
            }
            // As the file with its terminator reads.
            const std::string reference = dir.file("reference.gif");
            cbtest::writeFile(reference, head() + c.Codes + '\0' + a.Bytes);
            TKitGIFImage terminated;
            terminated.LoadFromFile(reference);
            EXPECT_FALSE(img.FrameAt(0).Damaged);
            EXPECT_FALSE(img.Damaged());
            EXPECT_EQ(img.FrameCount(), a.Frames);
            EXPECT_EQ(terminated.FrameCount(), a.Frames);
            EXPECT_EQ(img.Comment(), terminated.Comment());
            EXPECT_EQ(shown, px);
            EXPECT_NO_THROW(strict.LoadFromFile(source));
            EXPECT_EQ(strict.FrameCount(), a.Frames);
            img.SaveToFile(written);
            checkIndependently(written, screenRgb(px, a.Frames));
            TKitGIFImage again;
            EXPECT_NO_THROW(again.LoadFromFile(written));
            ASSERT_EQ(again.FrameCount(), a.Frames);
            EXPECT_FALSE(again.Damaged());
            EXPECT_EQ(indexes(again.FrameAt(0).FrameBitmap()), px);
        }
    TKitGIFImage::TolerateDamage = kept;
}

TEST(GifCodesWithoutTerminator, TheImageReadsOnFromTheNextBlock) {
    const std::vector<std::uint8_t> px = framePixels();
    cbtest::TempDir dir;
    for (const TCase& c : cases())
        for (const TAfter& a : afters()) {
            SCOPED_TRACE(std::string(c.Name) + ", " + a.Name);
            const std::string source = dir.file("source.gif"), written = dir.file("written.gif");
            cbtest::writeFile(source, head() + c.Codes + a.Bytes);
            std::vector<std::string> warnings;
            TGIFImage img;
            img.OnBlockWarning = [&warnings](const void*, int, const std::string& m) { warnings.push_back(m); };
            img.LoadFromFile(source);
            ASSERT_GE(img.FrameCount(), 1);
            if (!c.Whole) {
                // What was read is kept.
                if (!a.RunsPast) continue;
                EXPECT_TRUE(std::equal(px.begin(), px.begin() + 28, img.Frame(0).Pixels().begin()));
                continue;
            }
            EXPECT_EQ(warnings, std::vector<std::string>{});
            // As the file with its terminator reads.
            const std::string reference = dir.file("reference.gif");
            cbtest::writeFile(reference, head() + c.Codes + '\0' + a.Bytes);
            TGIFImage terminated;
            terminated.LoadFromFile(reference);
            EXPECT_EQ(img.FrameCount(), terminated.FrameCount());
            EXPECT_EQ(img.Frame(img.FrameCount() - 1).Pixels(), terminated.Frame(terminated.FrameCount() - 1).Pixels());
            EXPECT_EQ(img.Frame(0).Pixels(), px);
            img.SaveToFile(written);
            checkIndependently(written, screenRgb(px, a.Frames));
        }
}
