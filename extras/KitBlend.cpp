/*
 * Portable colour blending: each routine reduces to Combine, which mixes the four bytes of two
 * 32-bit colours by a weight from 0 to 255, and the Blend forms take that weight from the
 * foreground's top byte (scaled by a master weight over 256 in the Ex forms). The routines live in
 * one process-wide table that BlendRoutines returns. BlendRoutinesSetup reinstalls them and, when
 * asked for MMX, builds the alpha table that BlendRoutinesCleanup frees again.
 */
#include "extras/KitBlend.h"

namespace cb::extras {

namespace {

TColor32 Combine(TColor32 x, TColor32 y, unsigned w) {
    // The two ends return an input exactly; the shift below divides by 256, not 255, so weights in
    // between never reach either input fully.
    if (w >= 255) return x;
    if (w == 0) return y;
    TColor32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned cx = x >> shift & 0xFF, cy = y >> shift & 0xFF;
        // Each byte, the top one included, is (cx*w + cy*(255-w) + 128) >> 8: 255 over 0 at w 128
        // gives 128, at w 254 gives 253.
        out |= TColor32((cx * w + cy * (255 - w) + 0x80) >> 8) << shift;
    }
    return out;
}

void CombineM(TColor32 f, TColor32& b, unsigned w) {
    b = Combine(f, b, w);
}
TColor32 Blend(TColor32 f, TColor32 b) {
    return Combine(f, b, f >> 24);
}
void BlendM(TColor32 f, TColor32& b) {
    b = Blend(f, b);
}
TColor32 BlendEx(TColor32 f, TColor32 b, unsigned m) {
    // m 256 keeps f's weight; alpha 200 with m 128 gives 100. A product above 255 is treated as
    // 255 by Combine.
    return Combine(f, b, (f >> 24) * m / 256);
}
void BlendMEx(TColor32 f, TColor32& b, unsigned m) {
    b = BlendEx(f, b, m);
}

void Line(const TColor32* src, TColor32* dst, int count) {
    for (int i = 0; i < count; ++i) dst[i] = Blend(src[i], dst[i]);
}

void LineEx(const TColor32* src, TColor32* dst, int count, unsigned m) {
    for (int i = 0; i < count; ++i) dst[i] = BlendEx(src[i], dst[i], m);
}

const TBlendRoutines kPortable = {Combine, CombineM, Blend, BlendM, BlendEx, BlendMEx, Line, LineEx};

TBlendRoutines& Current() {
    static TBlendRoutines routines = kPortable;
    return routines;
}

std::unique_ptr<TAlphaTable>& Table() {
    static std::unique_ptr<TAlphaTable> table;
    return table;
}

}  // namespace

const TBlendRoutines& BlendRoutines() {
    return Current();
}
const TAlphaTable* AlphaTable() {
    return Table().get();
}

void BlendRoutinesSetup(bool mmx) {
    // One portable set serves with and without MMX: the compiler vectorises
    // it; the table stays for code that reads it.
    Current() = kPortable;
    if (mmx) {
        auto table = std::make_unique<TAlphaTable>();
        // Entry w holds w in all four slots.
        for (unsigned w = 0; w < 256; ++w) (*table)[w].fill(std::uint16_t(w));
        Table() = std::move(table);
    }
}

void BlendRoutinesCleanup() {
    Table().reset();
}

}  // namespace cb::extras
