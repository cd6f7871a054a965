// Pixel buffers handed to the codec that do not hold the picture they claim:
// the codec refuses them at the door or fits them, and never reads or writes
// past their end (the buffers here are exact heap blocks, so the address
// sanitizer sees a single byte too far).
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFLzwDecoder.h"
#include "gif/GIFLzwEncoder.h"
#include "gif/GIFRleEncoder.h"
#include "gif/GIFSubBlocks.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace cb::gif;

namespace {

struct TBufferCase {
    const char* Name;
    int Width, Height;
    std::size_t Bytes;  // what the buffer holds
    bool Null;          // no buffer at all
    bool Refused;
};

const TBufferCase kBufferCases[] = {
    {"one byte short", 7, 5, 34, false, true},
    {"one row short", 7, 5, 28, false, true},
    {"a single byte", 16, 16, 1, false, true},
    {"null with a size", 4, 4, 16, true, true},
    {"width INT_MAX", INT_MAX, 1, 64, false, true},
    {"height INT_MAX", 1, INT_MAX, 64, false, true},
    {"exact", 7, 5, 35, false, false},
    {"one byte more", 7, 5, 36, false, false},
    {"empty picture, no buffer", 0, 0, 0, true, false},
    {"negative width, no buffer", -1, 5, 0, true, false},
    {"INT_MIN height, no buffer", 3, INT_MIN, 0, true, false},
};

// A heap block of exactly `n` bytes (none for n 0) filled with index 1.
std::unique_ptr<std::uint8_t[]> block(std::size_t n) {
    if (n == 0) return nullptr;
    auto p = std::make_unique<std::uint8_t[]>(n);
    std::fill(p.get(), p.get() + n, std::uint8_t(1));
    return p;
}

bool isShortBufferError(const GIFException& e) {
    return std::string(e.what()).rfind("Pixel buffer too small", 0) == 0;
}

}  // namespace

TEST(GifPixelBuffer, EncodersAndDecoderRefuseShortBuffersAtTheDoor) {
    // Codes for a 7 x 5 picture, to decode into each buffer.
    std::vector<std::uint8_t> picture(35, 1), coded;
    LZWEncode(picture.data(), picture.size(), 7, 5, false, 2, {2, TLZWClearTiming::OnNextMiss, false}, coded);
    std::vector<std::uint8_t> codes;
    JoinSubBlocks(coded.data(), coded.size(), 1, codes);

    for (const TBufferCase& c : kBufferCases) {
        SCOPED_TRACE(c.Name);
        const auto buffer = block(c.Null ? 0 : c.Bytes);
        const std::uint8_t* in = c.Null ? nullptr : buffer.get();
        for (const bool interlaced : {false, true}) {
            for (int encoder = 0; encoder < 2; ++encoder) {
                std::vector<std::uint8_t> out{0xAB};
                try {
                    if (encoder == 0)
                        LZWEncode(in, c.Bytes, c.Width, c.Height, interlaced, 2,
                                  {2, TLZWClearTiming::OnNextMiss, false}, out);
                    else
                        RLEEncode(in, c.Bytes, c.Width, c.Height, interlaced, 2, 1, out);
                    EXPECT_FALSE(c.Refused) << "encoder " << encoder;
                } catch (const GIFException& e) {
                    EXPECT_TRUE(c.Refused) << e.what();
                    EXPECT_TRUE(isShortBufferError(e)) << e.what();
                    EXPECT_EQ(out, std::vector<std::uint8_t>{0xAB});  // nothing appended
                }
            }
            std::vector<std::uint8_t> before(buffer.get(), buffer.get() + (c.Null ? 0 : c.Bytes));
            try {
                const TLZWDecodeResult r = LZWDecode(2, codes.data(), codes.size(), c.Null ? nullptr : buffer.get(),
                                                     c.Bytes, c.Width, c.Height, interlaced);
                EXPECT_FALSE(c.Refused);
                if (c.Width == 7 && c.Height == 5) {
                    EXPECT_EQ(r.Pixels, 35u);
                }
            } catch (const GIFException& e) {
                EXPECT_TRUE(c.Refused) << e.what();
                EXPECT_TRUE(isShortBufferError(e)) << e.what();
                EXPECT_EQ(std::vector<std::uint8_t>(buffer.get(), buffer.get() + (c.Null ? 0 : c.Bytes)), before);
            }
        }
    }
}

TEST(GifPixelBuffer, MessageNamesTheSizes) {
    std::vector<std::uint8_t> out;
    const auto buffer = block(10);
    try {
        LZWEncode(buffer.get(), 10, 4, 3, false, 4, {2, TLZWClearTiming::OnNextMiss, false}, out);
        FAIL() << "a short buffer was taken";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Pixel buffer too small: 4 x 3 pixels need 12 bytes, the buffer holds 10");
    }
}

// A caller who cuts or grows a frame's pixels through Pixels() gets the
// frame padded with index 0 (or cut) wherever the pixels are read.
TEST(GifPixelBuffer, FrameWithResizedPixelsIsReadWrittenAndDrawnWhole) {
    for (const std::size_t kept : {std::size_t(1), std::size_t(11), std::size_t(12), std::size_t(40)}) {
        SCOPED_TRACE(kept);
        TGIFImage gif;
        auto frame = std::make_unique<TGIFSubImage>(&gif);
        TGIFSubImage& f = *frame;
        gif.AddFrame(std::move(frame));
        f.SetBounds(0, 0, 4, 3);
        f.ColorMap().AppendColor(0x000000);
        f.ColorMap().AppendColor(0x0000FF);
        f.Pixels().assign(kept, 1);
        f.Pixels().shrink_to_fit();  // the vector's own block ends at its size

        EXPECT_EQ(f.Pixel(3, 2), kept >= 12 ? 1 : 0);
        EXPECT_EQ(f.ScanLine(2)[3], kept >= 12 ? 1 : 0);
        EXPECT_EQ(std::as_const(f).ScanLine(2)[0], kept >= 9 ? 1 : 0);
        ASSERT_NE(f.Bitmap(), nullptr);
        EXPECT_EQ(f.Bitmap()->size(), QSize(4, 3));

        cb::rtl::TMemoryStream s;
        gif.SaveToStream(s);
        s.SetPosition(0);
        TGIFImage back;
        back.LoadFromStream(s);
        ASSERT_EQ(back.FrameCount(), 1);
        std::vector<std::uint8_t> want(12, 0);
        std::fill_n(want.begin(), std::min<std::size_t>(kept, 12), 1);
        EXPECT_EQ(back.Frame(0).Pixels(), want);
    }
}
