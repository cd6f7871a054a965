/*
 * Encodes colour indexes as GIF LZW codes by greedy longest match. Each pixel extends the current
 * prefix while TCodeTable holds the pair (prefix, pixel). On a miss the prefix goes out through
 * TGIFCodeWriter and the pair becomes the next code. The emitCode and emitClear lambdas share the
 * code width and next code, and params.Clear chooses when the clear code goes out as the table
 * fills. Any exception during encoding trims `out` back to its size on entry.
 */
#include "gif/GIFLzwEncoder.h"

#include "gif/GIFCodeWriter.h"
#include "gif/GIFException.h"
#include "gif/GIFInterlace.h"

#include <cstring>
#include <memory>
#include <string>

namespace cb::gif {

namespace {

// (prefix, pixel) -> code, open addressing over 8192 slots. A slot holds a
// generation in its top 12 bits, so clearing the table is one increment.
class TCodeTable {
public:
    // Generation 0 is never current, so zeroed slots read as empty.
    TCodeTable() { std::memset(FSlots, 0, sizeof(FSlots)); }
    void Clear() {
        // The generation sits in the top 12 bits, and 4096 would not fit, so the slots are wiped
        // and counting restarts at 1.
        if (++FGeneration == 4096) {
            std::memset(FSlots, 0, sizeof(FSlots));
            FGeneration = 1;
        }
    }
    // The code of key, or -1; `slot` is where the key would go.
    int Find(std::uint32_t key, std::uint32_t& slot) const {
        // key is prefix << 8 | pixel with prefix below 4096, so it fits the low 20 bits and the
        // tag cannot collide with the generation.
        const std::uint32_t tag = (FGeneration << 20) | key;
        std::uint32_t h = ((key >> 12) ^ key) & (kSlots - 1);
        // Linear probing; one generation holds at most about 4094 entries in 8192 slots, so the
        // walk always reaches an empty or stale slot.
        for (;;) {
            const std::uint32_t v = FSlots[h];
            if (v == tag) {
                slot = h;
                return FCodes[h];
            }
            // A slot tagged with an older generation counts as empty, which is how Clear drops
            // entries without touching them.
            if ((v >> 20) != FGeneration) {
                slot = h;
                return -1;
            }
            h = (h + 1) & (kSlots - 1);
        }
    }
    void Store(std::uint32_t slot, std::uint32_t key, int code) {
        FSlots[slot] = (FGeneration << 20) | key;
        FCodes[slot] = std::uint16_t(code);
    }

private:
    static constexpr std::uint32_t kSlots = 8192;
    std::uint32_t FSlots[kSlots];
    std::uint16_t FCodes[kSlots];
    std::uint32_t FGeneration = 1;
};

}  // namespace

void CheckPixelBuffer(const std::uint8_t* pixels, std::size_t bytes, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The product is 64-bit so large sizes cannot wrap, e.g. 4000 x 3000 needs 12000000 bytes.
    const std::uint64_t need = std::uint64_t(width) * std::uint64_t(height);
    if (!pixels) bytes = 0;
    if (bytes >= need) return;
    throw GIFException("Pixel buffer too small: " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels need " + std::to_string(need) + " bytes, the buffer holds " + std::to_string(bytes));
}

void LZWEncode(const std::uint8_t* pixels, std::size_t pixelBytes, int width, int height, bool interlaced, int colours,
               const TLZWEncodeParams& params, std::vector<std::uint8_t>& out) {
    const int m = params.MinCodeSize;
    if (m < 2 || m > 8) throw GIFException("Invalid LZW code size");
    CheckPixelBuffer(pixels, pixelBytes, width, height);
    const int clear = 1 << m;
    const int end = clear + 1;
    // A count outside 1..clear-1 falls back to clear, every index the code size can name.
    const int limitColours = (colours > 0 && colours < clear) ? colours : clear;
    const std::size_t start = out.size();
    out.push_back(std::uint8_t(m));
    TGIFCodeWriter w(out);
    int codeWidth = m + 1;
    int next = clear + 2;
    // next still excludes the entry this miss adds; it equals a decoder's count after the same
    // code, since a decoder adds its entries one code later, so both widen after the same code.
    const auto emitCode = [&](int code) {
        w.Put(code, codeWidth);
        if (next >= (1 << codeWidth) && codeWidth < 12) ++codeWidth;
    };
    // The clear code goes out at the old width before width and next code reset.
    const auto emitClear = [&](TCodeTable& table) {
        w.Put(clear, codeWidth);
        codeWidth = m + 1;
        next = clear + 2;
        table.Clear();
    };
    if (width <= 0 || height <= 0) {
        if (params.ClearWhenEmpty) w.Put(clear, codeWidth);
        w.Put(end, codeWidth);
        w.Finish();
        return;
    }
    auto table = std::make_unique<TCodeTable>();
    std::vector<int> rows;
    if (interlaced) rows = InterlacedRowOrder(height);
    w.Put(clear, codeWidth);
    int prefix = -1;
    const bool afterLast = params.Clear == TLZWClearTiming::AfterLastCode;
    try {
        for (int i = 0; i < height; ++i) {
            const std::uint8_t* row = pixels + std::size_t(interlaced ? rows[i] : i) * std::size_t(width);
            for (int x = 0; x < width; ++x) {
                const int p = row[x];
                if (p >= limitColours) throw GIFException("Color not in color table");
                if (prefix < 0) {
                    prefix = p;
                    continue;
                }
                const std::uint32_t key = (std::uint32_t(prefix) << 8) | std::uint32_t(p);
                std::uint32_t slot;
                const int code = table->Find(key, slot);
                if (code >= 0) {
                    prefix = code;
                    continue;
                }
                emitCode(prefix);
                if (afterLast) {
                    table->Store(slot, key, next);
                    const int assigned = next++;
                    // AfterLastCode fires when entry 4094 is assigned, e.g. with m = 8 after 3837
                    // entries since the last clear (258 to 4094).
                    if (assigned >= 4094) {
                        emitCode(p);
                        emitClear(*table);
                        prefix = -1;
                    } else {
                        prefix = p;
                    }
                } else {
                    prefix = p;
                    // With next at 4095 no entry is stored, and the pixel just missed carries over
                    // as the prefix across the clear.
                    if (next >= 4095) {
                        emitClear(*table);
                    } else {
                        table->Store(slot, key, next);
                        ++next;
                    }
                }
            }
            if (params.OnRow) params.OnRow(i + 1);
        }
    } catch (...) {
        out.resize(start);
        throw;
    }
    // No string is pending only when the last pixel was sent alone before a clear under
    // AfterLastCode.
    if (prefix >= 0) emitCode(prefix);
    w.Put(end, codeWidth);
    w.Finish();
}

}  // namespace cb::gif
