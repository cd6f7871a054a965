/*
 * Decodes GIF LZW codes into colour indexes. TBitReader hands out codes least-significant bit
 * first. decodeLinear grows the string table in TTables and writes each string with putString.
 * LZWDecode wraps decodeLinear for interlaced frames: it decodes into a file-order copy of the
 * rows and copies each row back to its display row. decodeLinear has two modes. In the usual one
 * every entry keeps its length and first pixel, so strings go straight into place. The chained
 * mode starts on a code beyond the next table code; until the next clear it walks prefixes onto a
 * stack. LZWBytesForPixels runs the same decoder into a scratch buffer to measure bytes.
 */
#include "gif/GIFLzwDecoder.h"

#include "gif/GIFInterlace.h"
#include "gif/GIFLzwEncoder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace cb::gif {

namespace {

// Codes are read least-significant bit first through a 64-bit buffer.
class TBitReader {
public:
    TBitReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    // Bytes taken up by the codes read so far.
    std::size_t Consumed() const { return FPos - std::size_t(FCount / 8); }
    // -1 when the data ends before a whole code.
    int Read(int bits) {
        if (FCount < bits) {
            Refill();
            if (FCount < bits) return -1;
        }
        // The low `bits` bits are the code, e.g. a buffer ending in 1011010 read with 3 bits gives
        // 2 and leaves 1011.
        const int code = int(FBuffer & ((1u << bits) - 1));
        FBuffer >>= bits;
        FCount -= bits;
        return code;
    }

private:
    void Refill() {
        // The fast path needs eight readable bytes and at most one byte buffered. take is how many
        // whole bytes fit below bit 63, e.g. FCount 5 gives (63-5)/8 = 7 bytes and leaves 61 bits.
        if (FPos + 8 <= FSize && FCount <= 8) {
            std::uint64_t v;
            std::memcpy(&v, FData + FPos, 8);  // little-endian hosts only
            const int take = (63 - FCount) / 8;
            // Only the taken bytes are kept, so FPos stays in step with the bits counted and no
            // byte is added twice.
            v &= (take == 8) ? ~std::uint64_t(0) : ((std::uint64_t(1) << (8 * take)) - 1);
            FBuffer |= v << FCount;
            FCount += 8 * take;
            FPos += std::size_t(take);
            return;
        }
        // Near the end of the data, or with more than a byte buffered, bytes go in one at a time;
        // stopping above 56 bits keeps every shift below 64.
        while (FCount <= 56 && FPos < FSize) {
            FBuffer |= std::uint64_t(FData[FPos++]) << FCount;
            FCount += 8;
        }
    }
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
    std::uint64_t FBuffer = 0;
    int FCount = 0;
};

// One entry per code. Prefix is the code of the string without its last pixel, Suffix is that last
// pixel, First is its first pixel and Length is its pixel count; roots are one-pixel strings.
struct TTables {
    std::uint16_t Prefix[4096];
    std::uint16_t Length[4096];
    std::uint8_t Suffix[4096];
    std::uint8_t First[4096];
};

// Writes the string of `code` at out[pos..], dropping what lies past `total`.
inline void putString(const TTables& t, int code, std::uint8_t* out, std::size_t pos, std::size_t total) {
    // Following prefixes yields the pixels last to first, so the string is written from its end
    // backwards.
    const std::size_t len = t.Length[code];
    if (pos + len <= total) {
        std::uint8_t* p = out + pos + len - 1;
        for (;;) {
            *p = t.Suffix[code];
            if (p == out + pos) return;
            --p;
            code = t.Prefix[code];
        }
    }
    // For a string running past the picture the walk still covers every pixel but stores only
    // positions below total, e.g. a 3-pixel string at pos 10 with total 11 writes out[10] alone.
    std::size_t k = len;
    while (k > 0) {
        --k;
        if (pos + k < total) out[pos + k] = t.Suffix[code];
        code = t.Prefix[code];
    }
}

TLZWDecodeResult decodeLinear(int m, const std::uint8_t* codes, std::size_t size, std::uint8_t* out, std::size_t total,
                              const std::function<void(int)>& onProgress) {
    TLZWDecodeResult r;
    if (m < kLZWMinCodeSizeLow || m > kLZWMinCodeSizeHigh) {
        r.Stop = TLZWStop::BadCode;
        return r;
    }
    // The tables, about 24 KB, go on the heap; make_unique value-initialises them, so entries
    // never assigned read as zero.
    auto tables = std::make_unique<TTables>();
    TTables& t = *tables;
    const int clear = 1 << m;
    const int end = clear + 1;
    for (int c = 0; c < clear; ++c) {
        t.Prefix[c] = 0;
        t.Length[c] = 1;
        t.Suffix[c] = std::uint8_t(c);
        t.First[c] = std::uint8_t(c);
    }
    TBitReader bits(codes, size);
    // next is the code the following entry gets. codeSize grows when next reaches limit, e.g. with
    // m = 8 the width goes from 9 to 10 bits once entry 511 is assigned.
    int next = clear + 2;
    int codeSize = m + 1;
    int limit = 1 << codeSize;
    int old = -1;
    // From a code beyond the table until the next clear code: strings are
    // followed through their prefixes (see LZWDecode), with the first pixel
    // of the last string at hand.
    bool chained = false;
    int firstPixel = 0;
    // Room for one extra pixel, at most 4096 suffixes and the root: 4098 bytes.
    std::uint8_t pending[4096 + 2];
    std::size_t pos = 0;
    // The next number of bytes read that makes another whole percent.
    int percent = 0;
    // With a handler the first report waits for ceil(size/100) bytes, e.g. 3 of 250 bytes gives 1
    // percent, and the next one then waits for 5 bytes. Without a handler the threshold is the
    // largest size_t.
    std::size_t nextReport = onProgress ? (size + 99) / 100 : ~std::size_t(0);
    while (pos < total) {
        // With no data nextReport is 0, so the size test keeps the division from running on zero.
        if (bits.Consumed() >= nextReport && size > 0) {
            percent = int(bits.Consumed() * 100 / size);
            onProgress(percent);
            nextReport = (std::size_t(percent + 1) * size + 99) / 100;
        }
        int c = bits.Read(codeSize);
        if (c < 0) {
            r.Stop = TLZWStop::OutOfData;
            break;
        }
        if (c == clear) {
            next = clear + 2;
            codeSize = m + 1;
            limit = 1 << codeSize;
            old = -1;
            chained = false;
            continue;
        }
        if (c == end) {
            r.Stop = TLZWStop::EndCode;
            break;
        }
        // The first code after a clear or at the start has no previous string and adds no entry,
        // so it must be a root.
        if (old < 0) {
            if (c > clear) {
                r.Stop = TLZWStop::BadCode;
                break;
            }
            out[pos++] = std::uint8_t(c);
            old = c;
            continue;
        }
        // c == next is the ordinary not-yet-defined case; only a larger code switches modes.
        if (!chained && c > next) {
            // The entries past the table are empty from here on, as after a clear.
            chained = true;
            firstPixel = t.First[old];
            // Zeroed entries walk as suffix 0 with prefix 0, which gives the two 0 pixels; Length
            // and First are left as they are because chained mode never reads them.
            std::memset(t.Prefix + next, 0, sizeof(t.Prefix[0]) * std::size_t(4096 - next));
            std::memset(t.Suffix + next, 0, sizeof(t.Suffix[0]) * std::size_t(4096 - next));
        }
        if (chained) {
            const int incoming = c;
            int n = 0;
            if (c >= next) {
                pending[n++] = std::uint8_t(firstPixel);
                c = old;
            }
            // A chain longer than the table has come back to an entry it followed.
            for (int steps = 0; c >= clear; ++steps) {
                // A self-prefix or 4096 steps without reaching a root means the walk has looped.
                if (t.Prefix[c] == c || steps == 4096) {
                    r.Stop = TLZWStop::Circular;
                    break;
                }
                pending[n++] = t.Suffix[c];
                c = t.Prefix[c];
            }
            if (r.Stop == TLZWStop::Circular) break;
            // The root reached is this string's first pixel, which the new entry and any following
            // undefined code need.
            firstPixel = c;
            pending[n++] = std::uint8_t(c);
            if (next < 4096) {
                t.Prefix[next] = std::uint16_t(old);
                t.Suffix[next] = std::uint8_t(firstPixel);
                ++next;
                if (next >= limit && codeSize < 12) {
                    ++codeSize;
                    limit <<= 1;
                }
            }
            old = incoming;
            while (n > 0 && pos < total) out[pos++] = pending[--n];
            continue;
        }
        std::size_t len;
        std::uint8_t first;
        // Only c == next can be undefined here, since larger codes took the chained branch.
        const bool defined = c < next;
        if (defined) {
            len = t.Length[c];
            first = t.First[c];
            putString(t, c, out, pos, total);
        } else {
            // A code not yet defined: the previous string and its own first pixel.
            len = std::size_t(t.Length[old]) + 1;
            first = t.First[old];
            putString(t, old, out, pos, total);
            // The previous string followed by its own first pixel, e.g. old "ab" gives "aba".
            if (pos + len - 1 < total) out[pos + len - 1] = first;
        }
        int newest = old;
        // Once 4096 entries exist nothing is added until a clear, and the width stays at 12 bits.
        if (next < 4096) {
            t.Prefix[next] = std::uint16_t(old);
            t.Suffix[next] = first;
            t.First[next] = t.First[old];
            t.Length[next] = std::uint16_t(t.Length[old] + 1);
            newest = next;
            ++next;
            if (next >= limit && codeSize < 12) {
                ++codeSize;
                limit <<= 1;
            }
        }
        // pos may pass total when the last string is cut; Pixels is clamped below.
        pos += len;
        old = defined ? c : newest;
    }
    r.Pixels = pos < total ? pos : total;
    r.Bytes = bits.Consumed();
    // Filling every pixel ends the loop before an end code is read, so such a run is Complete
    // whatever data follows.
    if (r.Pixels == total && r.Stop != TLZWStop::BadCode && r.Stop != TLZWStop::Circular) r.Stop = TLZWStop::Complete;
    return r;
}

}  // namespace

TLZWDecodeResult LZWDecode(int minCodeSize, const std::uint8_t* codes, std::size_t size, std::uint8_t* pixels,
                           std::size_t pixelBytes, int width, int height, bool interlaced,
                           const std::function<void(int)>& onProgress) {
    CheckPixelBuffer(pixels, pixelBytes, width, height);
    const std::size_t total = (width > 0 && height > 0) ? std::size_t(width) * std::size_t(height) : 0;
    if (total == 0) return {};
    // A single row reads the same interlaced or not, so it decodes in place.
    if (!interlaced || height == 1) return decodeLinear(minCodeSize, codes, size, pixels, total, onProgress);
    std::vector<std::uint8_t> linear(pixels, pixels + total);  // keeps the fill for rows not reached
    const std::vector<int> order = InterlacedRowOrder(height);
    // Rows in file order start from the caller's fill.
    for (std::size_t i = 0; i < order.size(); ++i)
        std::memcpy(linear.data() + i * width, pixels + std::size_t(order[i]) * width, width);
    // The rows were gathered in file order, so decodeLinear fills them in the order the data gives
    // them; afterwards each row returns to its display position.
    const TLZWDecodeResult r = decodeLinear(minCodeSize, codes, size, linear.data(), total, onProgress);
    for (std::size_t i = 0; i < order.size(); ++i)
        std::memcpy(pixels + std::size_t(order[i]) * width, linear.data() + i * width, width);
    return r;
}

// Only a Complete run gives a count, so an end code or end of data before the last pixel, or a
// BadCode or Circular stop, gives SIZE_MAX.
std::size_t LZWBytesForPixels(int minCodeSize, const std::uint8_t* codes, std::size_t size, std::size_t pixels) {
    if (pixels == 0) return 0;
    std::vector<std::uint8_t> px(pixels);
    const TLZWDecodeResult r = decodeLinear(minCodeSize, codes, size, px.data(), pixels, {});
    return r.Stop == TLZWStop::Complete ? r.Bytes : SIZE_MAX;
}

}  // namespace cb::gif
