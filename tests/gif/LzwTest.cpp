/*
 * Exercises the GIF LZW encoder and decoder and the RLE encoder through two helpers. encode
 * produces a code-size byte followed by sub-blocks. decode joins those sub-blocks from offset 1
 * and decodes them into a buffer pre-filled with 0xEE, so any pixel the decoder never reached is
 * visible. The tests pin exact bytes for tiny pictures and run random pictures through both clear
 * timings. They also check where clear codes fall when the 4096-entry table fills, how cut or bad
 * streams stop, and that RLE output reads back through the same LZW decoder.
 */
#include "gif/GIFException.h"
#include "gif/GIFLzwDecoder.h"
#include "gif/GIFLzwEncoder.h"
#include "gif/GIFRleEncoder.h"
#include "gif/GIFSubBlocks.h"

#include <gtest/gtest.h>

#include <random>

using namespace cb::gif;

namespace {

// Encodes px as one w x h frame with minimum code size m and clear timing t; the 0 and the
// trailing false go to LZWEncode unchanged, and the result is what it appends to an empty vector.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& px, int w, int h, bool interlaced, int m,
                                 TLZWClearTiming t) {
    std::vector<std::uint8_t> out;
    LZWEncode(px.data(), px.size(), w, h, interlaced, 0, {m, t, false}, out);
    return out;
}

// Joins the sub-blocks that follow the leading byte, then decodes them with data[0] as the minimum
// code size; when res is given it receives the stop reason and the pixel count.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& data, int w, int h, bool interlaced,
                                 TLZWDecodeResult* res = nullptr) {
    std::vector<std::uint8_t> joined;
    JoinSubBlocks(data.data(), data.size(), 1, joined);
    // Every pixel starts as 0xEE, a value no test picture uses, so pixels the decoder left
    // untouched can be told from decoded ones.
    std::vector<std::uint8_t> px(std::size_t(w) * h, 0xEE);
    const auto r = LZWDecode(data[0], joined.data(), joined.size(), px.data(), px.size(), w, h, interlaced);
    if (res) *res = r;
    return px;
}

}  // namespace

TEST(Lzw, OnePixelTwoColoursBytes) {
    // clear 4, pixel 1, end 5 in 3-bit codes: 100 001 101 -> 0x0C 0x01
    const std::vector<std::uint8_t> px{1};
    EXPECT_EQ(encode(px, 1, 1, false, 2, TLZWClearTiming::OnNextMiss),
              (std::vector<std::uint8_t>{0x02, 0x02, 0x4C, 0x01, 0x00}));
}

// Sizes run from one pixel to 1000x300, and each code size fits its colour count (2 bits for up to
// 4 colours, 8 for 256); the fixed seed gives every run the same pixels.
TEST(Lzw, RoundTripBothTimings) {
    std::mt19937 rng(7);
    struct Case {
        int w, h, m, colours;
        bool interlaced;
    };
    const Case cases[] = {{1, 1, 2, 2, false},   {7, 5, 2, 4, true},         {300, 200, 8, 256, false},
                          {64, 64, 4, 16, true}, {1000, 300, 8, 256, false}, {17, 2, 3, 8, true}};
    for (const Case& c : cases)
        for (TLZWClearTiming t : {TLZWClearTiming::OnNextMiss, TLZWClearTiming::AfterLastCode}) {
            std::vector<std::uint8_t> px(std::size_t(c.w) * c.h);
            for (auto& p : px) p = std::uint8_t(rng() % c.colours);
            const auto data = encode(px, c.w, c.h, c.interlaced, c.m, t);
            TLZWDecodeResult r;
            EXPECT_EQ(decode(data, c.w, c.h, c.interlaced, &r), px) << c.w << "x" << c.h;
            // A stream cut short stops with OutOfData instead, as DamagedStreams shows.
            EXPECT_EQ(r.Stop, TLZWStop::Complete);
        }
}

namespace {

// The codes of an encoded stream, read the standard way (width grows when
// the next free code reaches the width's limit; a clear resets).
std::vector<int> parseCodes(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes;
    JoinSubBlocks(data.data(), data.size(), 1, bytes);
    const int m = data[0], clear = 1 << m;
    std::vector<int> codes;
    // Codes start one bit wider than the minimum size, and the first free code follows clear and
    // end: m = 2 gives clear 4, end 5, width 3 and next 6.
    int width = m + 1, next = clear + 2;
    bool first = true;
    std::size_t bit = 0;
    while (bit + std::size_t(width) <= bytes.size() * 8) {
        int c = 0;
        // Codes are packed least significant bit first: bit i of a code comes from bit (bit % 8)
        // of byte bit / 8.
        for (int i = 0; i < width; ++i, ++bit) c |= ((bytes[bit / 8] >> (bit % 8)) & 1) << i;
        codes.push_back(c);
        if (c == clear) {
            width = m + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (c == clear + 1) break;
        // The first code after a clear adds no entry, so next moves only from the second code on
        // and stops at 4096. For m = 2 with codes clear, 0, 6, 1: 0 adds nothing, 6 makes next 7,
        // and 1 makes next 8 = 1 << 3, so the end code is read in 4 bits.
        if (!first && next < 4096) {
            ++next;
            if (next == (1 << width) && width < 12) ++width;
        }
        first = false;
    }
    return codes;
}

}  // namespace

TEST(Lzw, EncoderBytesForBothParameterSets) {
    const std::vector<std::uint8_t> px{0, 0, 0, 1};
    struct Case {
        int m;
        TLZWClearTiming t;
        std::vector<std::uint8_t> bytes;
    };
    // clear, 0, 6, 1, end: the last code one bit wider (the table reached 8).
    const Case cases[] = {{2, TLZWClearTiming::OnNextMiss, {0x02, 0x02, 0x84, 0x53, 0x00}},
                          {2, TLZWClearTiming::AfterLastCode, {0x02, 0x02, 0x84, 0x53, 0x00}},
                          // A 16-colour picture: clear 16, 0, 18, 1, end 17 in 5 bits.
                          {4, TLZWClearTiming::AfterLastCode, {0x04, 0x04, 0x10, 0xC8, 0x10, 0x01, 0x00}}};
    for (const Case& c : cases) EXPECT_EQ(encode(px, 4, 1, false, c.m, c.t), c.bytes) << c.m;
    // Without pixels: only the end code, or clear and end.
    std::vector<std::uint8_t> out;
    // With no pixels a null pointer and zero sizes are passed; the output still has the code-size
    // byte, one short sub-block and the terminator.
    LZWEncode(nullptr, 0, 0, 0, false, 0, {2, TLZWClearTiming::OnNextMiss, false}, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x02, 0x01, 0x05, 0x00}));
}

// Random 8-bit pixels repeat few strings, so the 4096-entry table fills quickly and the encoder
// has to clear it partway; for m = 8, 256 is clear and 257 is end.
TEST(Lzw, ClearTimingWhenTheTableFills) {
    std::mt19937 rng(11);
    const int w = 200, h = 120;
    std::vector<std::uint8_t> px(std::size_t(w) * h);
    for (auto& p : px) p = std::uint8_t(rng() % 256);
    for (TLZWClearTiming t : {TLZWClearTiming::OnNextMiss, TLZWClearTiming::AfterLastCode}) {
        const auto data = encode(px, w, h, false, 8, t);
        EXPECT_EQ(decode(data, w, h, false), px);
        const std::vector<int> codes = parseCodes(data);
        ASSERT_GT(codes.size(), 5000u);
        EXPECT_EQ(codes.front(), 256);
        EXPECT_EQ(codes.back(), 257);
        int clears = 0;
        for (std::size_t i = 1; i < codes.size(); ++i) {
            // The test requires every code after the opening clear to stay at or below 4094.
            EXPECT_LE(codes[i], 4094);
            if (codes[i] != 256) continue;
            ++clears;
            // 4094 - 258 + 1 codes were assigned, one per data code but the last.
            if (clears == 1) {
                // Index 0 holds the opening clear and indices 1 to 3838 hold the data codes, so
                // the first clear after it sits at index 3839.
                EXPECT_EQ(i, 3838u + 1);
            }
            if (t == TLZWClearTiming::AfterLastCode) {
                // With AfterLastCode the clear is expected right after a single-pixel code, one
                // below 256.
                EXPECT_LT(codes[i - 1], 256);
            }
        }
        // At least two clears after the opening one, so the table filled more than once.
        EXPECT_GE(clears, 2);
    }
}

TEST(Lzw, DamagedStreams) {
    std::vector<std::uint8_t> px(64 * 8);
    // (i * 7) % 16 runs through all 16 colours, which code size 4 holds.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t((i * 7) % 16);
    auto data = encode(px, 64, 8, false, 4, TLZWClearTiming::OnNextMiss);
    TLZWDecodeResult r;
    // Cut in the middle: the rows before the cut survive.
    auto cut = data;
    // Halving the bytes also drops the terminator. The decoder must stop OutOfData after more than
    // one 64-pixel row, with every decoded pixel equal to the source and the last pixel still
    // 0xEE.
    cut.resize(cut.size() / 2);
    auto got = decode(cut, 64, 8, false, &r);
    EXPECT_EQ(r.Stop, TLZWStop::OutOfData);
    EXPECT_GT(r.Pixels, 64u);
    EXPECT_TRUE(std::equal(px.begin(), px.begin() + std::ptrdiff_t(r.Pixels), got.begin()));
    EXPECT_EQ(got.back(), 0xEE);
    // A code size the table cannot hold.
    auto bad = data;
    // A code size of 12 would put the clear code at 1 << 12 = 4096, past a 12-bit table, and the
    // decoder reports BadCode.
    bad[0] = 12;
    decode(bad, 64, 8, false, &r);
    EXPECT_EQ(r.Stop, TLZWStop::BadCode);
    // Interlaced frames of height 1, 2 and 5 fill every row once.
    for (int h : {1, 2, 3, 5}) {
        std::vector<std::uint8_t> rows(std::size_t(3) * h);
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::uint8_t(i % 4);
        EXPECT_EQ(decode(encode(rows, 3, h, true, 2, TLZWClearTiming::OnNextMiss), 3, h, true), rows) << h;
    }
}

// Codes that fill exactly one sub-block of 255 bytes end with it: no empty
// sub-block follows before the terminator.
TEST(Lzw, CodesOfExactlyOneFullSubBlock) {
    // 1529 random two-colour pixels in a single row, with 2 passed as LZWEncode's sixth argument;
    // the test expects these codes to fill exactly 255 bytes.
    std::vector<std::uint8_t> px(1529);
    std::mt19937 rng(1529);
    for (auto& p : px) p = std::uint8_t(rng() % 2);
    std::vector<std::uint8_t> out;
    LZWEncode(px.data(), px.size(), int(px.size()), 1, false, 2, {2, TLZWClearTiming::OnNextMiss, false}, out);
    // Code-size byte, sub-block length, 255 code bytes and the terminator; a zero-length sub-block
    // before the terminator would add one more byte.
    ASSERT_EQ(out.size(), 1u + 1 + 255 + 1);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out.back(), 0);
    EXPECT_EQ(decode(out, int(px.size()), 1, false), px);
}

// A run far longer than the run codes reach (900,000 pixels of one colour)
// at every depth.
TEST(Rle, ALongRunAtEveryDepth) {
    // 900,000 pixels of colour 1, then 100,000 of colour 0, in a 1000x1000 frame.
    const int w = 1000, h = 1000;
    std::vector<std::uint8_t> px(std::size_t(w) * h, 0);
    std::fill(px.begin(), px.begin() + 900000, std::uint8_t(1));
    for (int bits = 1; bits <= 8; ++bits) {
        std::vector<std::uint8_t> out;
        // RLEEncode takes the colour count (1 << bits) and the bit depth; its output is an
        // ordinary LZW stream, so the LZW decode helper reads it back.
        RLEEncode(px.data(), px.size(), w, h, false, 1 << bits, bits, out);
        EXPECT_EQ(decode(out, w, h, false), px) << bits;
    }
}

TEST(Rle, AnyPictureDecodesToItsPixels) {
    std::mt19937 rng(3);
    for (int bits = 1; bits <= 8; ++bits)
        for (int w : {1, 13, 300}) {
            const int h = 37, colours = 1 << bits;
            std::vector<std::uint8_t> px(std::size_t(w) * h);
            // Runs of random length, some very long.
            for (std::size_t i = 0; i < px.size();) {
                // One run in four is up to 1999 pixels long and the rest are 1 to 6; a run of 0
                // only draws a new colour.
                const std::size_t run = (rng() % 4 == 0) ? rng() % 2000 : rng() % 6 + 1;
                const std::uint8_t v = std::uint8_t(rng() % colours);
                for (std::size_t k = 0; k < run && i < px.size(); ++k) px[i++] = v;
            }
            for (bool interlaced : {false, true}) {
                std::vector<std::uint8_t> out;
                RLEEncode(px.data(), px.size(), w, h, interlaced, colours, bits, out);
                EXPECT_EQ(decode(out, w, h, interlaced), px) << bits << " " << w;
            }
        }
}
