#pragma once
// A TrueType font read from its file's bytes: the glyph of a character,
// glyph advances and the metrics a PDF font descriptor states, and a subset
// of the font that keeps only some glyphs, for embedding in a document.
//
// The subset keeps every glyph at its own index, so glyph numbers need no
// mapping: the glyphs left out keep an empty outline. It holds the tables
// a PDF reader draws from (head, hhea, maxp, loca, glyf, hmtx and the
// hinting tables cvt, fpgm, prep), not cmap: a document maps its character
// codes to glyphs itself.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cb::rtl {

class TTrueTypeFont {
public:
    // Throws Exception for bytes that are no TrueType font with outlines,
    // or whose tables lie outside them.
    explicit TTrueTypeFont(std::string bytes);

    int UnitsPerEm() const { return FUnitsPerEm; }
    int GlyphCount() const { return FGlyphCount; }
    // The glyph of a character, 0 (the missing-glyph box) when the font has none.
    std::uint16_t GlyphOf(char32_t codePoint) const;
    // A glyph's advance in font units.
    int Advance(std::uint16_t glyph) const;
    // In font units: the box around all glyphs (left, bottom, right, top).
    int BoxLeft() const { return FBox[0]; }
    int BoxBottom() const { return FBox[1]; }
    int BoxRight() const { return FBox[2]; }
    int BoxTop() const { return FBox[3]; }
    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }  // negative below the baseline
    int CapHeight() const { return FCapHeight; }
    double ItalicAngle() const { return FItalicAngle; }

    // The font with only these glyphs' outlines (and the glyphs they are
    // built from, and glyph 0), every glyph at its own index.
    std::string Subset(const std::set<std::uint16_t>& glyphs) const;

private:
    struct TTable {
        std::uint32_t Offset = 0, Length = 0;
    };
    const TTable* Find(std::string_view tag) const;
    std::string_view Table(std::string_view tag) const;
    // The bytes of a glyph's outline in glyf (empty for none).
    std::string_view GlyphData(std::uint16_t glyph) const;
    void ReadCharacterMap();

    std::string FBytes;
    std::vector<std::pair<std::string, TTable>> FTables;
    int FUnitsPerEm = 1000;
    int FGlyphCount = 0;
    int FLongMetrics = 0;
    bool FLongOffsets = false;
    int FBox[4] = {0, 0, 0, 0};
    int FAscent = 0, FDescent = 0, FCapHeight = 0;
    double FItalicAngle = 0;
    // Character ranges to glyphs: (first, last, start glyph) where the
    // glyphs run on, or -1 as start for a format 4 range read per character.
    struct TRange {
        char32_t First = 0, Last = 0;
        std::int64_t StartGlyph = 0;
        std::int32_t Delta = 0;
        std::uint32_t IdRangeAt = 0;  // byte offset of its glyph array entry in the font, 0: none
    };
    std::vector<TRange> FRanges;
};

}  // namespace cb::rtl
