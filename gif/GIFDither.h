#pragma once
// Dithering engines: map the pixels of a picture, row by row in serpentine
// order (first row left to right, the next right to left, ...), to palette
// indexes through a colour lookup. The plain engine takes the nearest
// colour; the others spread each pixel's error over unvisited neighbours.
#include "gif/GIFReduction.h"
#include "gif/GIFTypes.h"

#include <memory>
#include <utility>
#include <vector>

namespace cb::gif {

class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup) : FLookup(lookup), FWidth(width) {}
    virtual ~TDitherEngine() = default;
    // The index for the pixel at Column(); moves the column on.
    virtual int Dither(int r, int g, int b, int& pr, int& pg, int& pb);
    virtual void NextLine();
    // Moves the column on without a pixel (a transparent pixel).
    virtual void Skip() { FColumn += FDirection; }
    int Column() const { return FColumn; }
    int Direction() const { return FDirection; }
    int Width() const { return FWidth; }

protected:
    int Nearest(int r, int g, int b, int& pr, int& pg, int& pb) { return FLookup.Lookup(r, g, b, pr, pg, pb); }
    TColorLookup& FLookup;  // local
    int FWidth;
    int FDirection = 1;
    int FColumn = 0;
};

// Floyd and Steinberg's kernel over one error row per channel and three
// running terms (7/16 to the next pixel, 3/16, 5/16 and 1/16 to the row below).
class TFloydSteinbergDitherer : public TDitherEngine {
public:
    TFloydSteinbergDitherer(int width, TColorLookup& lookup);
    int Dither(int r, int g, int b, int& pr, int& pg, int& pb) override;
    void Skip() override;
    void NextLine() override;

private:
    std::vector<int> FErrors[3];
    int FCurrent[3] = {}, FBelow[3] = {}, FBelowPrev[3] = {};
    int FCursor = 0;
};

// One tap of a kernel: the row below the current one (0: this row), the
// offset in the walking direction and the weight.
struct TDitherTap {
    int Row, Offset, Weight;
};

// A kernel over a few error rows per channel (row 0 the current row), each
// row `margin` elements wider on either side than the picture; errors are
// kept in units of 1/divisor of a colour step.
class TKernelDitherer : public TDitherEngine {
public:
    int Dither(int r, int g, int b, int& pr, int& pg, int& pb) override;
    void NextLine() override;

protected:
    TKernelDitherer(int width, TColorLookup& lookup, int rows, int margin, int divisor, std::vector<TDitherTap> taps);

private:
    int FMargin;
    int FDivisor;
    std::vector<TDitherTap> FTaps;
    std::vector<std::vector<int>> FRows[3];
};

// The kernels five wide and three rows deep.
class T5by3Ditherer : public TKernelDitherer {
protected:
    T5by3Ditherer(int width, TColorLookup& lookup, int divisor, std::vector<TDitherTap> taps)
        : TKernelDitherer(width, lookup, 3, 2, divisor, std::move(taps)) {}
};

class TStuckiDitherer : public T5by3Ditherer {
public:
    TStuckiDitherer(int width, TColorLookup& lookup);
};

class TSierraDitherer : public T5by3Ditherer {
public:
    TSierraDitherer(int width, TColorLookup& lookup);
};

// Jarvis, Judice and Ninke.
class TJaJuNiDitherer : public T5by3Ditherer {
public:
    TJaJuNiDitherer(int width, TColorLookup& lookup);
};

// Stevenson and Arce: seven wide, four rows deep.
class TSteveArcheDitherer : public TKernelDitherer {
public:
    TSteveArcheDitherer(int width, TColorLookup& lookup);
};

class TBurkesDitherer : public TKernelDitherer {
public:
    TBurkesDitherer(int width, TColorLookup& lookup);
};

// dkNearest .. dkBurkes; null for a kind out of range.
std::unique_ptr<TDitherEngine> CreateDitherer(TGIFDitherKind kind, int width, TColorLookup& lookup);

}  // namespace cb::gif
