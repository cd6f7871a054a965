/*
 * Implements the serpentine walk that every engine shares and the variants that spread the error.
 * The base engine only asks the lookup for the nearest colour and moves the column by the current
 * direction; NextLine reverses the direction and restarts at the matching edge. The
 * Floyd-Steinberg engine keeps one error slot per column plus three running terms, while the
 * kernel engine adds weighted errors into a small set of rows and rotates them each line. Callers
 * call Dither or Skip once per pixel of a row, then NextLine.
 */
#include "gif/GIFDither.h"

#include <algorithm>

namespace cb::gif {

int TDitherEngine::Dither(int r, int g, int b, int& pr, int& pg, int& pb) {
    const int i = Nearest(r, g, b, pr, pg, pb);
    FColumn += FDirection;
    return i;
}

void TDitherEngine::NextLine() {
    FDirection = -FDirection;
    // After a left-to-right row of width 10 the direction is -1 and the next row starts at column
    // 9.
    FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

namespace {

inline int clampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Integer division truncating toward zero, after adding half the divisor.
inline int scaled(int error, int divisor) {
    // With divisor 32, an error of 16 gives 1, -16 gives 0 and -48 gives -1.
    return (error + divisor / 2) / divisor;
}

}  // namespace

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
    // Two spare slots per channel let the cursor run from 0 up to width + 1.
    for (auto& a : FErrors) a.assign(std::size_t(width) + 2, 0);
}

int TFloydSteinbergDitherer::Dither(int r, int g, int b, int& pr, int& pg, int& pb) {
    const int in[3] = {r, g, b};
    int want[3];
    // The incoming error is the slot under the cursor plus the term carried from the previous
    // pixel, both in sixteenths, rounded by adding 8 before dividing.
    for (int c = 0; c < 3; ++c) want[c] = clampByte(in[c] + (FErrors[c][std::size_t(FCursor)] + FCurrent[c] + 8) / 16);
    const int index = Nearest(want[0], want[1], want[2], pr, pg, pb);
    const int got[3] = {pr, pg, pb};
    for (int c = 0; c < 3; ++c) {
        const int e = want[c] - got[c];
        // A nonzero error e shifts the running terms: the slot under the cursor gets the pending
        // partial sum plus 3e, the pending sum becomes the previous e plus 5e, and 7e goes to the
        // next pixel.
        if (e != 0) {
            FErrors[c][std::size_t(FCursor)] = FBelowPrev[c] + 3 * e;
            FBelowPrev[c] = FBelow[c] + 5 * e;
            FBelow[c] = e;
            FCurrent[c] = 7 * e;
        } else {
            FCurrent[c] = 0;
        }
    }
    FCursor += FDirection;
    FColumn += FDirection;
    return index;
}

void TFloydSteinbergDitherer::Skip() {
    FCursor += FDirection;
    FColumn += FDirection;
}

void TFloydSteinbergDitherer::NextLine() {
    for (int c = 0; c < 3; ++c) {
        // The pending partial sum is written to the slot where the cursor stopped, and all terms
        // are cleared so nothing carries into the first pixel of the reversed row.
        FErrors[c][std::size_t(FCursor)] = FBelowPrev[c];
        FCurrent[c] = FBelow[c] = FBelowPrev[c] = 0;
    }
    TDitherEngine::NextLine();
    // The cursor restarts at slot 0 going right or at slot width + 1 going left.
    FCursor = FDirection > 0 ? 0 : FWidth + 1;
}

TKernelDitherer::TKernelDitherer(int width, TColorLookup& lookup, int rows, int margin, int divisor,
                                 std::vector<TDitherTap> taps)
    : TDitherEngine(width, lookup), FMargin(margin), FDivisor(divisor), FTaps(std::move(taps)) {
    for (auto& ch : FRows) {
        ch.resize(std::size_t(rows));
        for (auto& row : ch) row.assign(std::size_t(width) + 2 * std::size_t(margin), 0);
    }
}

int TKernelDitherer::Dither(int r, int g, int b, int& pr, int& pg, int& pb) {
    // Error rows are margin slots wider on each side, so column c sits at slot c + margin.
    const std::size_t cur = std::size_t(FColumn + FMargin);
    const int in[3] = {r, g, b};
    int want[3];
    for (int c = 0; c < 3; ++c) want[c] = clampByte(in[c] + scaled(FRows[c][0][cur], FDivisor));
    const int index = Nearest(want[0], want[1], want[2], pr, pg, pb);
    const int got[3] = {pr, pg, pb};
    for (int c = 0; c < 3; ++c) {
        const int e = want[c] - got[c];
        if (e == 0) continue;
        // Offsets are mirrored by the direction so the kernel always points ahead of the walk; in
        // every table below the margin is at least the largest offset and the row count exceeds
        // the deepest row, so writes from columns 0 and width - 1 stay inside.
        for (const TDitherTap& t : FTaps)
            FRows[c][std::size_t(t.Row)][std::size_t(int(cur) + t.Offset * FDirection)] += t.Weight * e;
    }
    FColumn += FDirection;
    return index;
}

void TKernelDitherer::NextLine() {
    // Row 0 is done: it comes back zeroed as the last row.
    for (auto& ch : FRows) {
        std::fill(ch[0].begin(), ch[0].end(), 0);
        std::rotate(ch.begin(), ch.begin() + 1, ch.end());
    }
    TDitherEngine::NextLine();
}

// Each table's weights add up to its divisor (here 8+4+2+4+8+4+2+1+2+4+2+1 = 42), so the whole
// error is passed on.
TStuckiDitherer::TStuckiDitherer(int width, TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 42,
                    {{0, 1, 8},
                     {0, 2, 4},
                     {1, -2, 2},
                     {1, -1, 4},
                     {1, 0, 8},
                     {1, 1, 4},
                     {1, 2, 2},
                     {2, -2, 1},
                     {2, -1, 2},
                     {2, 0, 4},
                     {2, 1, 2},
                     {2, 2, 1}}) {}

TSierraDitherer::TSierraDitherer(int width, TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 32,
                    {{0, 1, 5},
                     {0, 2, 3},
                     {1, -2, 2},
                     {1, -1, 4},
                     {1, 0, 5},
                     {1, 1, 4},
                     {1, 2, 2},
                     {2, -1, 2},
                     {2, 0, 3},
                     {2, 1, 2}}) {}

TJaJuNiDitherer::TJaJuNiDitherer(int width, TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 48,
                    {{0, 1, 7},
                     {0, 2, 5},
                     {1, -2, 3},
                     {1, -1, 5},
                     {1, 0, 7},
                     {1, 1, 5},
                     {1, 2, 3},
                     {2, -2, 1},
                     {2, -1, 3},
                     {2, 0, 5},
                     {2, 1, 3},
                     {2, 2, 1}}) {}

// Offsets reach 3 and rows reach 3, matching the margin 3 and the four rows; the weights sum to
// 200.
TSteveArcheDitherer::TSteveArcheDitherer(int width, TColorLookup& lookup)
    : TKernelDitherer(width, lookup, 4, 3, 200,
                      {{0, 2, 32},
                       {1, -3, 12},
                       {1, -1, 26},
                       {1, 1, 30},
                       {1, 3, 16},
                       {2, -2, 12},
                       {2, 0, 26},
                       {2, 2, 12},
                       {3, -3, 5},
                       {3, -1, 12},
                       {3, 1, 12},
                       {3, 3, 5}}) {}

// Two rows and margin 2 cover taps one row down and two columns aside; the weights sum to 32.
TBurkesDitherer::TBurkesDitherer(int width, TColorLookup& lookup)
    : TKernelDitherer(width, lookup, 2, 2, 32,
                      {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}) {}

std::unique_ptr<TDitherEngine> CreateDitherer(TGIFDitherKind kind, int width, TColorLookup& lookup) {
    switch (kind) {
    case dkNearest:
        return std::make_unique<TDitherEngine>(width, lookup);
    case dkFloydSteinberg:
        return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case dkStucki:
        return std::make_unique<TStuckiDitherer>(width, lookup);
    case dkSierra:
        return std::make_unique<TSierraDitherer>(width, lookup);
    case dkJaJuNI:
        return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case dkSteveArche:
        return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case dkBurkes:
        return std::make_unique<TBurkesDitherer>(width, lookup);
    }
    return nullptr;
}

}  // namespace cb::gif
