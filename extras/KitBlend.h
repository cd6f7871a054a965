#pragma once
// Colour blending routines (chosen once at start-up) and the alpha table.
// Colours are 32-bit with the weight of the foreground in the top byte.
#include <array>
#include <cstdint>
#include <memory>

namespace cb::extras {

using TColor32 = std::uint32_t;

struct TBlendRoutines {
    // x at weight w over y: x for w = 255, y for w = 0.
    TColor32 (*CombineReg)(TColor32 x, TColor32 y, unsigned w);
    void (*CombineMem)(TColor32 f, TColor32& b, unsigned w);
    // f over b with the weight of f's top byte.
    TColor32 (*BlendReg)(TColor32 f, TColor32 b);
    void (*BlendMem)(TColor32 f, TColor32& b);
    // The same with the weight times a master weight div 256.
    TColor32 (*BlendRegEx)(TColor32 f, TColor32 b, unsigned m);
    void (*BlendMemEx)(TColor32 f, TColor32& b, unsigned m);
    void (*BlendLine)(const TColor32* src, TColor32* dst, int count);
    void (*BlendLineEx)(const TColor32* src, TColor32* dst, int count, unsigned m);
};

// Each entry holds its weight four times as 16-bit values.
using TAlphaTable = std::array<std::array<std::uint16_t, 4>, 256>;

// The routines in use (the portable set until BlendRoutinesSetup ran).
const TBlendRoutines& BlendRoutines();
// The alpha table, built when the processor has MMX (nullptr otherwise).
const TAlphaTable* AlphaTable();
void BlendRoutinesSetup(bool mmx);
void BlendRoutinesCleanup();

}  // namespace cb::extras
