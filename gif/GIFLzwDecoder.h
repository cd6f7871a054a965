#pragma once
// The one LZW decoder of the GIF code: turns the joined data of a frame's
// sub-blocks into colour indexes in display order, also for interlaced
// frames. Pixels it does not reach keep what the caller put there.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace cb::gif {

enum class TLZWStop {
    Complete,   // every pixel was decoded
    EndCode,    // the end code came before the last pixel
    OutOfData,  // the data ended before the end code and the last pixel
    BadCode,    // a code that cannot stand where it stands (the rest is lost)
    Circular    // a code whose chain of prefixes comes back to itself (a corrupt table)
};

struct TLZWDecodeResult {
    std::size_t Pixels = 0;  // pixels decoded, in file order
    std::size_t Bytes = 0;   // bytes of codes read up to where decoding stopped
    TLZWStop Stop = TLZWStop::Complete;
    bool Damaged() const {
        return Stop == TLZWStop::OutOfData || Stop == TLZWStop::BadCode || Stop == TLZWStop::Circular;
    }
};

// Smallest and largest minimum code size the decoder takes: the file's
// byte as it stands, up to the largest whose clear code the table holds.
constexpr int kLZWMinCodeSizeLow = 0;
constexpr int kLZWMinCodeSizeHigh = 11;

// Decodes `size` bytes of codes (sub-blocks already joined) with the given
// minimum code size (kLZWMinCodeSizeLow..High, else BadCode at once) into
// `pixels`, width x height bytes, rows from the top. A buffer of
// `pixelBytes` shorter than that is refused with GIFException "Pixel buffer
// too small ..." before anything is written. A code beyond the next table
// code (no sound stream has one) is taken as the string of the previous
// code and its first pixel, and stays the previous code for the entry the
// next code makes, so entries may name prefixes beyond the table (empty
// ones decode as two 0 pixels); from it until the next clear code, strings
// are followed through their prefixes, and one that comes back to an entry
// it has followed stops decoding with Circular. `onProgress` (may be empty)
// hears the percentage of the codes read, truncated, each time it grows.
TLZWDecodeResult LZWDecode(int minCodeSize, const std::uint8_t* codes, std::size_t size, std::uint8_t* pixels,
                           std::size_t pixelBytes, int width, int height, bool interlaced,
                           const std::function<void(int percent)>& onProgress = {});

// How many of `size` bytes of codes (sub-blocks joined) give every one of
// `pixels` pixels, with or without the end code after them; SIZE_MAX when
// they give fewer (the data or an end code stops first) or are corrupt.
std::size_t LZWBytesForPixels(int minCodeSize, const std::uint8_t* codes, std::size_t size, std::size_t pixels);

}  // namespace cb::gif
