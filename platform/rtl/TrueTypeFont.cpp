/*
 * Reads a TrueType font held in memory, answers glyph and metric queries, and writes a reduced
 * copy for embedding. The constructor checks the table directory and requires the outline and
 * metric tables. It also reads header metrics and builds a sorted list of character ranges from
 * the best Unicode cmap subtable. Later queries read FBytes through Table and the Be readers,
 * which throw on any read past a view's end. Subset gathers the needed glyphs, composite
 * components included, then rebuilds glyf, loca and the directory with fresh checksums.
 */
#include "platform/rtl/TrueTypeFont.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <map>

namespace cb::rtl {

namespace {

// Tables a subset keeps, when the font has them (sorted, as a font lists them).
const char* const kSubsetTables[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};
// Composite glyphs nest at most this deep in a sound font.
constexpr int kMaxComponentDepth = 16;

[[noreturn]] void Bad(const std::string& what) {
    throw Exception("The font file is damaged: " + what);
}

// Reads bytes big-endian from at. The second test catches at + bytes wrapping around size_t, so a
// huge offset from a damaged table throws instead of slipping past the first test.
std::uint32_t Be(std::string_view s, size_t at, int bytes) {
    if (at + size_t(bytes) > s.size() || at + size_t(bytes) < at) Bad("a table reaches past its end");
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(s[at + size_t(i)]);
    return v;
}
std::uint16_t U16(std::string_view s, size_t at) {
    return static_cast<std::uint16_t>(Be(s, at, 2));
}
std::int16_t S16(std::string_view s, size_t at) {
    return static_cast<std::int16_t>(U16(s, at));
}
std::uint32_t U32(std::string_view s, size_t at) {
    return Be(s, at, 4);
}

// Writes big-endian, the byte order of every TrueType field.
void Put16(std::string& out, std::uint32_t v) {
    out += char(v >> 8 & 0xFF);
    out += char(v & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}
// Overwrites four bytes in place; the caller must already have written them.
void Set32(std::string& out, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(v >> (24 - 8 * i) & 0xFF);
}

// Sums big-endian 32-bit words with wrap-around, reading a short tail as zero bytes, so an
// unpadded table sums the same as its four-byte padded copy.
std::uint32_t CheckSum(std::string_view data) {
    std::uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

}  // namespace

TTrueTypeFont::TTrueTypeFont(std::string bytes) : FBytes(std::move(bytes)) {
    // Every view and table offset this object keeps points into FBytes, which only the constructor
    // sets.
    const std::string_view s = FBytes;
    const std::uint32_t version = U32(s, 0);
    if (version != 0x00010000 && version != 0x74727565) throw Exception("The file is no TrueType font");
    // Directory records follow a 12-byte header, 16 bytes each, with the tag at +0 and offset and
    // length at +8 and +12; the record checksum at +4 is not checked.
    const int count = U16(s, 4);
    for (int i = 0; i < count; ++i) {
        const size_t at = 12 + 16 * size_t(i);
        TTable t{U32(s, at + 8), U32(s, at + 12)};
        // Summed in 64 bits so offset plus length cannot wrap before the comparison.
        if (std::uint64_t(t.Offset) + t.Length > s.size()) Bad("a table lies outside the file");
        FTables.emplace_back(std::string(s.substr(at, 4)), t);
    }
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap"})
        if (!Find(tag)) throw Exception(std::string("The font has no ") + tag + " table (no TrueType outlines)");
    const std::string_view head = Table("head");
    // A zero units-per-em is raised to 1, so the value is never zero.
    FUnitsPerEm = std::max<int>(U16(head, 18), 1);
    FBox[0] = S16(head, 36);
    FBox[1] = S16(head, 38);
    FBox[2] = S16(head, 40);
    FBox[3] = S16(head, 42);
    // head offset 50 is indexToLocFormat: 1 means 32-bit loca entries; any other value means
    // 16-bit entries that hold half the offset.
    FLongOffsets = S16(head, 50) == 1;
    FGlyphCount = U16(Table("maxp"), 4);
    const std::string_view hhea = Table("hhea");
    FAscent = S16(hhea, 4);
    FDescent = S16(hhea, 6);
    // numberOfHMetrics is capped at the glyph count; with the size checks below, hmtx and loca
    // reads for any glyph below FGlyphCount stay inside their tables.
    FLongMetrics = std::min<int>(U16(hhea, 34), FGlyphCount);
    if (FLongMetrics < 1 || Table("hmtx").size() < size_t(FLongMetrics) * 4) Bad("the glyph metrics are short");
    const size_t locaEntries = size_t(FGlyphCount) + 1;
    if (Table("loca").size() < locaEntries * (FLongOffsets ? 4 : 2)) Bad("the glyph locations are short");
    // Cap height falls back to the ascent unless an OS/2 table of version 2 or later is long
    // enough to hold its own value at offset 88.
    FCapHeight = FAscent;
    if (const std::string_view os2 = Table("OS/2"); os2.size() >= 90 && U16(os2, 0) >= 2) FCapHeight = S16(os2, 88);
    // post stores the italic angle as 16.16 fixed point, so the signed value is divided by 65536:
    // 0xFFF40000 reads -12.0.
    if (const std::string_view post = Table("post"); post.size() >= 8)
        FItalicAngle = static_cast<std::int32_t>(U32(post, 4)) / 65536.0;
    ReadCharacterMap();
}

const TTrueTypeFont::TTable* TTrueTypeFont::Find(std::string_view tag) const {
    for (const auto& [name, table] : FTables)
        if (name == tag) return &table;
    return nullptr;
}

std::string_view TTrueTypeFont::Table(std::string_view tag) const {
    const TTable* t = Find(tag);
    return t ? std::string_view(FBytes).substr(t->Offset, t->Length) : std::string_view();
}

void TTrueTypeFont::ReadCharacterMap() {
    const std::string_view cmap = Table("cmap");
    // The cmap table's own file offset, needed to turn format 4 range offsets into positions in
    // FBytes.
    const TTable& at = *Find("cmap");
    // The widest Unicode map: format 12 (all planes), else format 4.
    size_t best = 0;
    int bestFormat = 0;
    // Encoding records are 8 bytes from offset 4: platform, encoding, subtable offset. Platform 0,
    // or platform 3 with encoding 1 or 10, counts as Unicode. A format 12 subtable displaces a
    // format 4 choice, and among several of one format the first is kept.
    for (int i = 0, n = U16(cmap, 2); i < n; ++i) {
        const int platform = U16(cmap, 4 + 8 * size_t(i)), encoding = U16(cmap, 6 + 8 * size_t(i));
        const size_t offset = U32(cmap, 8 + 8 * size_t(i));
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || offset >= cmap.size()) continue;
        const int format = U16(cmap, offset);
        if ((format == 12 && bestFormat != 12) || (format == 4 && bestFormat == 0)) {
            best = offset;
            bestFormat = format;
        }
    }
    if (bestFormat == 12) {
        const std::uint32_t groups = U32(cmap, best + 12);
        // Groups are 12 bytes each from best+16; comparing with the bytes left after best rejects
        // a huge count before looping, and U32 still throws for a group just past the end.
        if (groups > (cmap.size() - best) / 12) Bad("the character map is short");
        for (std::uint32_t g = 0; g < groups; ++g) {
            const size_t e = best + 16 + 12 * size_t(g);
            // A format 12 group maps its characters to consecutive glyphs from its start glyph;
            // Delta and IdRangeAt stay zero.
            FRanges.push_back({U32(cmap, e), U32(cmap, e + 4), U32(cmap, e + 8), 0, 0});
        }
    } else if (bestFormat == 4) {
        // Format 4 holds four parallel arrays of segCount 16-bit entries: end codes at +14, a
        // 2-byte pad, then start codes, deltas and range offsets.
        const size_t segments = U16(cmap, best + 6) / 2;
        const size_t ends = best + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                     ranges = deltas + 2 * segments;
        for (size_t i = 0; i < segments; ++i) {
            TRange r;
            r.First = U16(cmap, starts + 2 * i);
            r.Last = U16(cmap, ends + 2 * i);
            r.StartGlyph = -1;
            r.Delta = S16(cmap, deltas + 2 * i);
            const std::uint16_t idRange = U16(cmap, ranges + 2 * i);
            // A range offset counts from its own position in the subtable; adding the cmap's file
            // offset and that position gives an absolute position in FBytes, which GlyphOf reads
            // directly.
            if (idRange != 0) r.IdRangeAt = std::uint32_t(at.Offset + ranges + 2 * i + idRange);
            // Segments whose start lies above their end are dropped.
            if (r.First <= r.Last) FRanges.push_back(r);
        }
    } else {
        throw Exception("The font has no Unicode character map");
    }
    // Sorted by first character so GlyphOf can binary-search.
    std::sort(FRanges.begin(), FRanges.end(), [](const TRange& a, const TRange& b) { return a.First < b.First; });
}

std::uint16_t TTrueTypeFont::GlyphOf(char32_t codePoint) const {
    // upper_bound finds the first range starting after the character, and only the one before it
    // can hold it. Example: with ranges 32–126 and 160–255, 200 lands in the second; 150 steps
    // back to the first, exceeds 126 and gets 0.
    auto it = std::upper_bound(FRanges.begin(), FRanges.end(), codePoint,
                               [](char32_t c, const TRange& r) { return c < r.First; });
    if (it == FRanges.begin()) return 0;
    const TRange& r = *--it;
    if (codePoint > r.Last) return 0;
    std::int64_t glyph = 0;
    if (r.StartGlyph >= 0) {
        glyph = r.StartGlyph + (codePoint - r.First);
    } else if (r.IdRangeAt == 0) {
        // Delta arithmetic is modulo 65536: character 0x41 with delta -29 gives glyph 36.
        glyph = (codePoint + std::uint32_t(r.Delta)) & 0xFFFF;
    } else {
        const size_t at = r.IdRangeAt + 2 * size_t(codePoint - r.First);
        if (at + 2 > FBytes.size()) return 0;
        glyph = U16(FBytes, at);
        // A zero from the glyph array stays 0, meaning no glyph; other values get the delta added
        // modulo 65536.
        if (glyph != 0) glyph = (glyph + r.Delta) & 0xFFFF;
    }
    // Results outside the font, such as a start glyph past its last glyph, read as glyph 0.
    return glyph > 0 && glyph < FGlyphCount ? std::uint16_t(glyph) : 0;
}

int TTrueTypeFont::Advance(std::uint16_t glyph) const {
    // Glyphs at or past numberOfHMetrics share the last long record's advance; each record is 4
    // bytes with the advance first.
    const int metric = std::min<int>(glyph, FLongMetrics - 1);
    return U16(Table("hmtx"), 4 * size_t(metric));
}

std::string_view TTrueTypeFont::GlyphData(std::uint16_t glyph) const {
    if (glyph >= FGlyphCount) return {};
    const std::string_view loca = Table("loca"), glyf = Table("glyf");
    // Short entries store offset/2, hence the doubling. Glyph g spans from its entry to the next
    // one, which the constructor's loca size check covers.
    const size_t from = FLongOffsets ? U32(loca, 4 * size_t(glyph)) : 2 * size_t(U16(loca, 2 * size_t(glyph)));
    const size_t to = FLongOffsets ? U32(loca, 4 * size_t(glyph) + 4) : 2 * size_t(U16(loca, 2 * size_t(glyph) + 2));
    // Equal entries mean a glyph with no outline, returned as an empty view.
    if (to <= from) return {};
    if (to > glyf.size()) Bad("a glyph lies outside its table");
    return glyf.substr(from, to - from);
}

std::string TTrueTypeFont::Subset(const std::set<std::uint16_t>& glyphs) const {
    // The glyphs kept: those asked for, glyph 0 and every component of a
    // composite one.
    std::set<std::uint16_t> kept;
    // A stack of (glyph, nesting depth), seeded with glyph 0 so the missing-glyph box survives.
    // kept doubles as the visited set, so a glyph reached twice, or a cycle of components, is
    // expanded once.
    std::vector<std::pair<std::uint16_t, int>> todo = {{0, 0}};
    for (std::uint16_t g : glyphs)
        if (g < FGlyphCount) todo.emplace_back(g, 0);
    while (!todo.empty()) {
        const auto [glyph, depth] = todo.back();
        todo.pop_back();
        if (!kept.insert(glyph).second) continue;
        const std::string_view data = GlyphData(glyph);
        // Under 10 bytes is no full glyph header; a nonnegative contour count at offset 0 marks a
        // simple glyph, which has no components.
        if (data.size() < 10 || S16(data, 0) >= 0) continue;
        // Only composites reach this limit, since simple glyphs were skipped above.
        if (depth >= kMaxComponentDepth) Bad("composite glyphs nest too deep");
        // A composite: flags, glyph index, two arguments, an optional transform.
        for (size_t at = 10;;) {
            const std::uint16_t flags = U16(data, at);
            const std::uint16_t component = U16(data, at + 2);
            if (component < FGlyphCount && !kept.count(component)) todo.emplace_back(component, depth + 1);
            // By the TrueType layout, flag 0x0001 makes the two arguments words instead of bytes;
            // 0x0008, 0x0040 and 0x0080 add a single scale, separate x and y scales or a 2x2
            // matrix of 2-byte values. 0x0020 means another component follows. U16 throws if a
            // record runs past the glyph's data.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020)) break;
        }
    }

    // std::map keeps tags in byte order, which the directory needs; both loops below walk it in
    // that same order, so the offsets written by the first match where the second places data.
    std::map<std::string, std::string> tables;
    for (const char* tag : kSubsetTables)
        if (Find(tag)) tables[tag] = std::string(Table(tag));
    std::string glyf, loca;
    // Every glyph gets a loca entry; a dropped glyph gets the same offset as the next, giving it
    // an empty outline at its own index. Each kept outline is padded to four bytes.
    for (int g = 0; g < FGlyphCount; ++g) {
        Put32(loca, std::uint32_t(glyf.size()));
        if (!kept.count(std::uint16_t(g))) continue;
        glyf += GlyphData(std::uint16_t(g));
        while (glyf.size() % 4) glyf += '\0';
    }
    // The last entry closes the final glyph's span, so loca has FGlyphCount+1 entries.
    Put32(loca, std::uint32_t(glyf.size()));
    tables["glyf"] = glyf;
    tables["loca"] = loca;
    // The constructor required head, so operator[] finds the copied table instead of creating one.
    std::string& head = tables["head"];
    if (head.size() < 54) Bad("the font header is short");
    // Bytes 50 and 51 set indexToLocFormat to 1, matching the 32-bit loca built above.
    head[50] = 0;
    head[51] = 1;       // long glyph locations
    Set32(head, 8, 0);  // the whole font's checksum, set below

    // The table directory, then the tables, each on a four-byte boundary.
    const int n = int(tables.size());
    // power is the largest power of two not above n, and log is its base-2 logarithm, for the
    // directory's search fields. Example: 9 tables give power 8, log 3, searchRange 128 and
    // rangeShift 16.
    int power = 1, log = 0;
    while (power * 2 <= n) power *= 2, ++log;
    std::string font;
    Put32(font, 0x00010000);
    Put16(font, std::uint32_t(n));
    Put16(font, std::uint32_t(power * 16));
    Put16(font, std::uint32_t(log));
    Put16(font, std::uint32_t(n * 16 - power * 16));
    // Tables start after the 12-byte header and n 16-byte records, each at an offset rounded up to
    // four; checksums cover the unpadded data, which CheckSum treats like padded data.
    size_t offset = 12 + 16 * size_t(n);
    for (const auto& [tag, data] : tables) {
        font += tag;
        Put32(font, CheckSum(data));
        Put32(font, std::uint32_t(offset));
        Put32(font, std::uint32_t(data.size()));
        offset += (data.size() + 3) & ~size_t(3);
    }
    size_t headAt = 0;
    for (const auto& [tag, data] : tables) {
        if (tag == "head") headAt = font.size();
        font += data;
        while (font.size() % 4) font += '\0';
    }
    // The adjustment is computed over the whole font while the field is still zero, then written
    // into head at offset 8.
    Set32(font, headAt + 8, 0xB1B0AFBAu - CheckSum(font));
    return font;
}

}  // namespace cb::rtl
