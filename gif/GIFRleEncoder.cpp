/*
 * Writes GIF image data as LZW-compatible codes that only ever describe runs of one pixel value,
 * so any standard GIF decoder reads them back. RLEEncode checks the buffer and colour range and
 * walks the rows, in interlaced order when asked, feeding each pixel to TRLEEncoder. The encoder
 * gathers equal pixels into runs and emits each run as codes. It also tracks the code width and
 * the decoder's table size, and sends clear codes as a decoder expects them. On any failure the
 * output is cut back to where it stood.
 */
#include "gif/GIFRleEncoder.h"

#include "gif/GIFCodeWriter.h"
#include "gif/GIFException.h"
#include "gif/GIFInterlace.h"
#include "gif/GIFLzwEncoder.h"

namespace cb::gif {

namespace {

// After a clear, code FBaseCode+n-2 stands for a run of n copies of the run-table pixel
// (FTablePixel). FTableMax is the longest such run already in the table.
class TRLEEncoder {
public:
    TRLEEncoder(std::vector<std::uint8_t>& out, int bitsPerPixel)
        : FWriter(out), FInitWidth(bitsPerPixel + 1), FWidth(bitsPerPixel + 1), FClearCode(1 << bitsPerPixel),
          FEndCode(FClearCode + 1), FBaseCode(FClearCode + 2), FBumpInit(FClearCode - 1),
          FClearInit(bitsPerPixel > 3 ? FClearCode - 2 : 9), FMaxRunCodes(4095 - FBaseCode) {}

    void Start() { Clear(); }
    void Pixel(int p) {
        if (FRun > 0 && p != FPixel) Flush(FRun);
        if (p == FPixel && FRun > 0) {
            ++FRun;
        } else {
            FPixel = p;
            FRun = 1;
        }
    }
    void Finish() {
        if (FRun > 0) Flush(FRun);
        FWriter.Put(FEndCode, FWidth);
        FWriter.Finish();
    }
    void EndOnly() {
        FWriter.Put(FEndCode, FWidth);
        FWriter.Finish();
    }

private:
    void Clear() {
        FBump = FBumpInit;
        FClearPoint = FClearInit;
        FOutCount = 0;
        FTableMax = 0;
        FJustCleared = true;
        // The clear code goes out at the current width before the width drops back to the initial
        // one.
        FWriter.Put(FClearCode, FWidth);
        FWidth = FInitWidth;
    }
    void Plain(int code) {
        FJustCleared = false;
        FWriter.Put(code, FWidth);
        ++FOutCount;
        // The width grows once FOutCount reaches FBump, and FBump then moves on by 2^(old width).
        // With 8 bits per pixel the first step is at 255 codes, from 9 to 10 bits.
        if (FOutCount >= FBump) {
            FBump += 1 << FWidth;
            ++FWidth;
        }
        if (FOutCount >= FClearPoint) Clear();
    }
    void ResetClearPoint() {
        FClearPoint = FClearInit;
        if (FOutCount >= FClearPoint) Clear();
    }
    // Counts the codes for a run of count pixels sent as rising ramps 1..r, each full ramp
    // covering r(r+1)/2 pixels. For count=10 and r=3, one full ramp covers 6 pixels in 3 codes,
    // and the remaining 4 need n=3 codes, so the cost is 6.
    static long long Cost(long long count, long long r) {
        const long long t = r * (r + 1) / 2;
        const long long q = count / t;
        const long long rest = count - q * t;
        long long n = 0;
        if (rest > 0)
            while (n * (n + 1) < 2 * rest) ++n;
        return q * r + n;
    }
    // Emits run codes of length 1, 2, 3 and so on, and ends with a shorter code for whatever is
    // left. FClearPoint is raised for the ramp and restored at the end.
    void FlushFromClear(int count) {
        FClearPoint = FMaxRunCodes;
        FTablePixel = FPixel;
        int n = 1;
        while (count > 0) {
            if (n == 1) {
                FTableMax = 1;
                Plain(FPixel);
                --count;
            } else if (count >= n) {
                FTableMax = n;
                Plain(FBaseCode + n - 2);
                count -= n;
            } else {
                ++FTableMax;
                Plain(count == 1 ? FPixel : FBaseCode + count - 2);
                count = 0;
            }
            // The ramp restarts at a lone pixel when Plain has just cleared the table.
            n = FOutCount == 0 ? 1 : n + 1;
        }
        ResetClearPoint();
    }
    void FlushClearOrRepeat(int count) {
        // Clearing costs one code plus the ramp. Repeating the pixel literally costs count codes.
        if (1 + Cost(count, FMaxRunCodes) < count) {
            Clear();
            FlushFromClear(count);
        } else {
            for (int i = 0; i < count; ++i) Plain(FPixel);
        }
    }
    void FlushWithTable(int count) {
        long long repeats = count / FTableMax;
        long long rest = count % FTableMax;
        long long restCodes = rest > 0 ? 1 : 0;
        // The table may not grow past FMaxRunCodes, so the repeats are capped there and the rest
        // is priced as a fresh ramp.
        if (FOutCount + repeats + restCodes > FMaxRunCodes) {
            repeats = FMaxRunCodes - FOutCount;
            rest = count - repeats * FTableMax;
            restCodes = 1 + Cost(rest, FMaxRunCodes);
        }
        if (1 + Cost(count, FMaxRunCodes) < repeats + restCodes) {
            Clear();
            FlushFromClear(count);
            return;
        }
        FClearPoint = FMaxRunCodes;
        for (long long i = 0; i < repeats; ++i) Plain(FBaseCode + FTableMax - 2);
        if (rest > 0) {
            if (FJustCleared)
                FlushFromClear(int(rest));
            else if (rest == 1)
                Plain(FPixel);
            else
                Plain(FBaseCode + int(rest) - 2);
        }
        ResetClearPoint();
    }
    // A single pixel goes out literally. Otherwise the run starts a ramp after a clear, reuses the
    // longest run code for the same pixel, or takes the cheaper of a clear or literal repeats.
    void Flush(int count) {
        if (count == 1)
            Plain(FPixel);
        else if (FJustCleared)
            FlushFromClear(count);
        else if (FTableMax > 1 && FTablePixel == FPixel)
            FlushWithTable(count);
        else
            FlushClearOrRepeat(count);
        FRun = 0;
    }

    TGIFCodeWriter FWriter;
    const int FInitWidth;
    int FWidth;
    const int FClearCode, FEndCode, FBaseCode;
    const int FBumpInit, FClearInit, FMaxRunCodes;
    int FBump = 0, FClearPoint = 0, FOutCount = 0;
    int FTableMax = 0, FTablePixel = -1;
    bool FJustCleared = false;
    int FPixel = -1, FRun = 0;
};

}  // namespace

void RLEEncode(const std::uint8_t* pixels, std::size_t pixelBytes, int width, int height, bool interlaced, int colours,
               int bitsPerPixel, std::vector<std::uint8_t>& out) {
    // The code size is at least 2, and above 8 the data is refused.
    const int m = bitsPerPixel < 2 ? 2 : bitsPerPixel;
    if (m > 8) throw GIFException("Invalid LZW code size");
    CheckPixelBuffer(pixels, pixelBytes, width, height);
    // Pixel values must stay below the palette count, or below 2^m when no smaller count is given.
    const int limit = (colours > 0 && colours < (1 << m)) ? colours : (1 << m);
    const std::size_t start = out.size();
    out.push_back(std::uint8_t(m));
    TRLEEncoder e(out, m);
    if (width <= 0 || height <= 0) {
        e.EndOnly();
        return;
    }
    std::vector<int> rows;
    if (interlaced) rows = InterlacedRowOrder(height);
    try {
        e.Start();
        for (int i = 0; i < height; ++i) {
            const std::uint8_t* row = pixels + std::size_t(interlaced ? rows[i] : i) * std::size_t(width);
            for (int x = 0; x < width; ++x) {
                if (row[x] >= limit) throw GIFException("Color not in color table");
                e.Pixel(row[x]);
            }
        }
    } catch (...) {
        // Drops the code-size byte and any codes written, so the output holds no partial data.
        out.resize(start);
        throw;
    }
    e.Finish();
}

}  // namespace cb::gif
