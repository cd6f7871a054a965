#pragma once
// The one greedy LZW encoder of the GIF code. Its minimum code size and the
// moment it sends the clear code when the table fills are parameters, so it
// writes the exact bytes of both image classes:
//  - TLZWClearTiming::OnNextMiss: the table is full once code 4094 is
//    assigned; at the next miss the prefix goes out, then the clear code,
//    and the missing pixel carries over as the new prefix.
//  - TLZWClearTiming::AfterLastCode: right after assigning code 4094 the
//    current pixel goes out as a code of its own, then the clear code, and
//    the next pixel starts a new string.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace cb::gif {

enum class TLZWClearTiming {
    OnNextMiss,
    AfterLastCode
};

struct TLZWEncodeParams {
    int MinCodeSize = 8;  // 2..8
    TLZWClearTiming Clear = TLZWClearTiming::OnNextMiss;
    // Without pixels: true writes the clear code before the end code.
    bool ClearWhenEmpty = false;
    // Hears the number of rows written after each row (may be empty).
    std::function<void(int rows)> OnRow = {};
};

// Appends the minimum code size byte, the codes in sub-blocks and the
// terminator to `out`. Pixels are width x height bytes, rows from the top;
// interlaced frames are written in the interlace walk. Pixel values must be
// below `colours` (and below 2^MinCodeSize); otherwise GIFException
// "Color not in color table" and `out` is left as it was. `pixelBytes` is
// the size of the caller's buffer: one shorter than width x height is
// refused (CheckPixelBuffer) before a byte of it is read.
void LZWEncode(const std::uint8_t* pixels, std::size_t pixelBytes, int width, int height, bool interlaced, int colours,
               const TLZWEncodeParams& params, std::vector<std::uint8_t>& out);

// GIFException "Pixel buffer too small: W x H pixels need N bytes, the
// buffer holds M" when a buffer of `bytes` cannot hold width x height
// pixels (a null buffer holds none); nothing for an empty picture.
void CheckPixelBuffer(const std::uint8_t* pixels, std::size_t bytes, int width, int height);

// The minimum code size the block codec writes for a table of so many bits
// per pixel (at least 2).
inline int LZWMinCodeSizeForBits(int bitsPerPixel) {
    return bitsPerPixel < 2 ? 2 : bitsPerPixel;
}

}  // namespace cb::gif
