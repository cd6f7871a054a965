/*
 * Reduces a picture to an 8-bit indexed one. ReductionPalette picks the palette for a reduction
 * kind, building optimized ones from the picture's own colours or an octree quantizer. A colour
 * lookup maps each pixel to an index of that palette, either arithmetically (the fixed palettes)
 * or by a cached nearest search. A dither engine from CreateDitherer sets the order of the columns
 * and calls the lookup, and Reduce stores the indexes row by row.
 */
#include "gif/GIFReduction.h"

#include "gif/GIFDither.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace cb::gif {

// At most 256 entries are kept. The cache has one slot for each colour cut to 5 bits a channel (32
// × 32 × 32 slots); -1 marks a slot not yet known.
TFastColorLookup::TFastColorLookup(const std::vector<TGIFColor>& palette)
    : FPalette(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), 256)), FCache(32768, -1) {
    FCount = int(FPalette.size());
    for (int i = 0; i < FCount; ++i) {
        const TGIFColor& e = FPalette[std::size_t(i)];
        // Each palette entry seeds its own slot, the lowest index winning among entries that share
        // one. For (200, 100, 50) the key is 25 + (12 << 5) + (6 << 10) = 6553.
        const int key = (e[0] >> 3) + ((e[1] >> 3) << 5) + ((e[2] >> 3) << 10);
        if (FCache[std::size_t(key)] < 0) FCache[std::size_t(key)] = std::int16_t(i);
    }
}

// A known slot answers at once for every colour in it, even when another entry is nearer. A miss
// searches all entries for the smallest sum of absolute channel differences; ties keep the lower
// index. The answer is stored for the whole slot.
int TFastColorLookup::Lookup(int r, int g, int b, int& pr, int& pg, int& pb) {
    const int key = (r >> 3) + ((g >> 3) << 5) + ((b >> 3) << 10);
    int index = FCache[std::size_t(key)];
    if (index < 0) {
        // Starts above any reachable distance, which is at most 3 × 255.
        int best = 196608;
        index = 0;
        for (int i = 0; i < FCount; ++i) {
            const TGIFColor& e = FPalette[std::size_t(i)];
            const int d = std::abs(e[0] - r) + std::abs(e[1] - g) + std::abs(e[2] - b);
            if (d < best) {
                best = d;
                index = i;
            }
        }
        FCache[std::size_t(key)] = std::int16_t(index);
    }
    const TGIFColor& e = FPalette[std::size_t(index)];
    pr = e[0];
    pg = e[1];
    pb = e[2];
    return index;
}

// Each channel goes to one of six levels 0, 51, …, 255 by (v + 3) / 51; for example, 130 gives 2
// (102) and 48 gives 1 (51). The index is 36r + 6g + b, from 0 to 215: the order in which
// rkNetscape builds its cube.
int TNetscapeColorLookup::Lookup(int r, int g, int b, int& pr, int& pg, int& pb) {
    const int rr = (r + 3) / 51, gg = (g + 3) / 51, bb = (b + 3) / 51;
    pr = 51 * rr;
    pg = 51 * gg;
    pb = 51 * bb;
    return 36 * rr + 6 * gg + bb;
}

// The weights sum to 256, so the shift keeps 0 to 255. The index is the grey level itself,
// matching the rkGrayScale palette whose entry i is (i, i, i).
int TGrayScaleLookup::Lookup(int r, int g, int b, int& pr, int& pg, int& pb) {
    const int grey = (77 * r + 150 * g + 29 * b) >> 8;
    pr = pg = pb = grey;
    return grey;
}

// The index matches the rkMonochrome palette: 0 black, 1 white.
int TMonochromeLookup::Lookup(int r, int g, int b, int& pr, int& pg, int& pb) {
    const bool white = 77 * r + 150 * g + 29 * b >= 32513;
    pr = pg = pb = white ? 255 : 0;
    return white ? 1 : 0;
}

// OptimizedPalette puts the first ten at indexes 0 to 9 and the last ten at 246 to 255.
const std::vector<TGIFColor>& SystemColors20() {
    static const std::vector<TGIFColor> kColours{{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                                 {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                                 {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                                 {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                                 {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    return kColours;
}

namespace {

// A leaf sums the pixels that reached it and their channels, for the average colour. Inner nodes
// are chained per level through NextReducible so reduce can find one to fold.
struct TOctreeNode {
    bool Leaf = false;
    std::uint32_t Pixels = 0;
    std::uint64_t Red = 0, Green = 0, Blue = 0;
    TOctreeNode* NextReducible = nullptr;  // part: a node of the quantizer
    std::unique_ptr<TOctreeNode> Children[8];
};

class TColorQuantizer {
public:
    // Leaves sit at depth colourBits, at most 8, the number of bits in a channel.
    TColorQuantizer(int colours, int colourBits) : FMaxColours(colours), FColourBits(std::min(colourBits, 8)) {}
    // A run of `count` pixels of one colour: after its first pixel the rest
    // land in the same leaf and reduce nothing.
    void Add(int r, int g, int b, std::uint32_t count = 1) {
        // One insert adds at most one leaf; folding continues until the count fits FMaxColours.
        insert(FRoot, r, g, b, 0, count);
        while (FLeaves > FMaxColours) reduce();
    }
    std::vector<TGIFColor> Table() const {
        std::vector<TGIFColor> out;
        walk(FRoot.get(), out);
        return out;
    }

private:
    void insert(std::unique_ptr<TOctreeNode>& node, int r, int g, int b, int level, std::uint32_t count) {
        if (!node) {
            node = std::make_unique<TOctreeNode>();
            // A new inner node goes to the front of its level's list, so the most recent is folded
            // first.
            if (level == FColourBits) {
                node->Leaf = true;
                ++FLeaves;
            } else {
                node->NextReducible = FReducible[level];
                FReducible[level] = node.get();
            }
        }
        // A leaf, including one made by folding, takes further pixels without descending.
        if (node->Leaf) {
            node->Pixels += count;
            node->Red += std::uint64_t(r) * count;
            node->Green += std::uint64_t(g) * count;
            node->Blue += std::uint64_t(b) * count;
            return;
        }
        const int shift = 7 - level;
        // One bit of each channel at this level picks the child, red highest. At level 0, (200,
        // 100, 50) gives 4.
        const int i = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
        insert(node->Children[i], r, g, b, level + 1, count);
    }
    // Folds an inner node from the deepest level that has one, whose children are leaves by then.
    // Folding a node with three leaf children turns four leaves into one, dropping the count by
    // two.
    void reduce() {
        int level = FColourBits - 1;
        while (level > 0 && !FReducible[level]) --level;
        TOctreeNode* node = FReducible[level];
        if (!node) {
            // An empty root list leaves nothing to fold; the zero count ends Add's loop.
            FLeaves = 0;  // nothing left to fold
            return;
        }
        FReducible[level] = node->NextReducible;
        int children = 0;
        for (auto& c : node->Children)
            if (c) {
                node->Pixels += c->Pixels;
                node->Red += c->Red;
                node->Green += c->Green;
                node->Blue += c->Blue;
                c.reset();
                ++children;
            }
        node->Leaf = true;
        FLeaves -= children - 1;
    }
    // Leaves come in child order 0 to 7, depth first, each giving its pixels' integer-average
    // colour.
    static void walk(const TOctreeNode* node, std::vector<TGIFColor>& out) {
        if (!node) return;
        if (node->Leaf) {
            if (node->Pixels == 0) {
                out.push_back({0, 0, 0});
            } else {
                out.push_back({std::uint8_t(node->Red / node->Pixels), std::uint8_t(node->Green / node->Pixels),
                               std::uint8_t(node->Blue / node->Pixels)});
            }
            return;
        }
        for (const auto& c : node->Children) walk(c.get(), out);
    }
    std::unique_ptr<TOctreeNode> FRoot;
    int FLeaves = 0;
    int FMaxColours;
    int FColourBits;
    TOctreeNode* FReducible[8] = {};  // part: nodes of its own tree
};

// The callers read scanlines as QRgb, which both 32-bit formats hold.
QImage asRgb32(const QImage& source) {
    return source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
               ? source
               : source.convertToFormat(QImage::Format_ARGB32);
}

// The distinct colours of a picture when there are at most `most`, in the
// order the octree's walk gives its leaves (children 0..7 by the bits of red,
// green and blue from the top bit down): false when there are more.
bool exactPalette(const QImage& src, int most, std::vector<TGIFColor>& out) {
    // Open addressing over twice the most colours; runs of a colour are skipped.
    std::vector<std::uint32_t> seen(std::size_t(std::bit_ceil(unsigned(2 * most + 2))), 0xFFFFFFFFu);
    const std::size_t mask = seen.size() - 1;
    std::vector<std::uint32_t> found;
    const int w = src.width(), h = src.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        // Starting from the first pixel's complement makes sure the first pixel is never skipped
        // as a repeat.
        QRgb last = ~row[0];
        for (int x = 0; x < w; ++x) {
            if (row[x] == last) continue;
            last = row[x];
            const std::uint32_t c = last & 0xFFFFFFu;
            // A multiplicative hash picks the start; a taken slot moves on to the next one,
            // wrapping around.
            std::size_t at = (c * 0x9E3779B1u) >> 8 & mask;
            while (seen[at] != c && seen[at] != 0xFFFFFFFFu) at = (at + 1) & mask;
            if (seen[at] == c) continue;
            // A colour beyond `most` fails at once; with `most` 0 any pixel fails, while an empty
            // picture succeeds with an empty table.
            if (int(found.size()) == most) return false;
            seen[at] = c;
            found.push_back(c);
        }
    }
    // Interleaves red, green and blue bits from the top down, three per level, matching the
    // octree's child index; sorting by it gives the same order as the walk.
    const auto walkKey = [](std::uint32_t c) {
        std::uint32_t key = 0;
        for (int bit = 7; bit >= 0; --bit)
            key = key << 3 | ((c >> (16 + bit)) & 1) << 2 | ((c >> (8 + bit)) & 1) << 1 | ((c >> bit) & 1);
        return key;
    };
    std::sort(found.begin(), found.end(), [&](std::uint32_t a, std::uint32_t b) { return walkKey(a) < walkKey(b); });
    out.clear();
    for (std::uint32_t c : found) out.push_back({std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    return true;
}

}  // namespace

std::vector<TGIFColor> OptimizedPalette(const QImage& rgb, int colours, int colourBits, bool withSystemColours) {
    // No fewer than no colours and no more than a palette holds, and leaves
    // on one of the tree's eight levels.
    colours = std::clamp(colours, 0, 256);
    colourBits = std::clamp(colourBits, 1, 8);
    const QImage src = asRgb32(rgb);
    // With system colours, 236 places remain between the ten at each end.
    const int most = withSystemColours ? 236 : colours;
    std::vector<TGIFColor> table;
    // A picture of no more colours than asked for keeps them all: the octree
    // would reduce nothing and give the same table.
    if (colourBits < 8 || !exactPalette(src, most, table)) {
        TColorQuantizer q(most, colourBits);
        const int w = src.width(), h = src.height();
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            // Each run of one 24-bit colour is added once, with its length as the count.
            for (int x = 0; x < w;) {
                int end = x + 1;
                while (end < w && (row[end] & 0xFFFFFFu) == (row[x] & 0xFFFFFFu)) ++end;
                q.Add(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), std::uint32_t(end - x));
                x = end;
            }
        }
        table = q.Table();
    }
    if (!withSystemColours) {
        // Pads with black, or cuts, to exactly `colours` entries; the tree may give fewer leaves.
        table.resize(std::size_t(colours), TGIFColor{0, 0, 0});
        return table;
    }
    std::vector<TGIFColor> out(256, TGIFColor{0, 0, 0});
    const auto& sys = SystemColors20();
    for (int i = 0; i < 10; ++i) {
        out[std::size_t(i)] = sys[std::size_t(i)];
        out[std::size_t(246 + i)] = sys[std::size_t(10 + i)];
    }
    // Entries 10 to 245 take the table; anything past 236 is dropped.
    for (std::size_t i = 0; i < table.size() && i < 236; ++i) out[10 + i] = table[i];
    return out;
}

std::vector<TGIFColor> ReductionPalette(TGIFReductionKind kind, const QImage& rgb, int quantizeBits,
                                        const std::vector<TGIFColor>& custom) {
    std::vector<TGIFColor> p;
    switch (kind) {
    case rkNone:
        break;
    case rkWindows20:
        p = SystemColors20();
        break;
    case rkWindows256: {
        // The halftone palette: system colours around the 216-colour cube and a grey ramp.
        p = OptimizedPalette(QImage(), 0, 8, true);
        int k = 10;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p[std::size_t(k++)] = {std::uint8_t(51 * r), std::uint8_t(51 * g), std::uint8_t(51 * b)};
        for (int i = 0; i < 20; ++i) {
            const std::uint8_t v = std::uint8_t(12 * (i + 1));
            p[std::size_t(k++)] = {v, v, v};
        }
        break;
    }
    case rkWindowsGray:
        p = {{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}};
        break;
    case rkMonochrome:
        p = {{0, 0, 0}, {255, 255, 255}};
        break;
    case rkGrayScale:
        for (int i = 0; i < 256; ++i) p.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
        break;
    case rkNetscape:
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back({std::uint8_t(51 * r), std::uint8_t(51 * g), std::uint8_t(51 * b)});
        break;
    case rkQuantize: {
        const int bits = std::clamp(quantizeBits, 1, 8);
        // Clamped bits give 2 to 256 colours.
        p = OptimizedPalette(rgb, 1 << bits, 8, false);
        break;
    }
    case rkQuantize256:
        p = OptimizedPalette(rgb, 256, 8, true);
        break;
    case rkCustomPalette:
        p.assign(custom.begin(), custom.begin() + std::min<std::size_t>(custom.size(), 256));
        break;
    }
    return p;
}

QImage Reduce(const QImage& source, TGIFReductionKind kind, TGIFDitherKind dither, int quantizeBits,
              const std::vector<TGIFColor>& custom) {
    // Without reduction the result is a 24-bit copy, not an indexed picture; unknown kinds give a
    // null image.
    if (kind == rkNone) return source.convertToFormat(QImage::Format_RGB888);
    if (kind > rkCustomPalette) return {};
    const QImage src = asRgb32(source);
    const std::vector<TGIFColor> palette = ReductionPalette(kind, src, quantizeBits, custom);
    std::unique_ptr<TColorLookup> lookup;
    // These three compute indexes that match their fixed palettes' order; all others search the
    // palette itself.
    if (kind == rkMonochrome)
        lookup = std::make_unique<TMonochromeLookup>();
    else if (kind == rkGrayScale)
        lookup = std::make_unique<TGrayScaleLookup>();
    else if (kind == rkNetscape)
        lookup = std::make_unique<TNetscapeColorLookup>();
    else
        lookup = std::make_unique<TFastColorLookup>(palette);
    // An empty palette gives a null image.
    if (lookup->Count() == 0) return {};
    const int w = src.width(), h = src.height();
    std::unique_ptr<TDitherEngine> engine = CreateDitherer(dither, w, *lookup);
    if (!engine || w <= 0 || h <= 0) return {};
    QImage out(w, h, QImage::Format_Indexed8);
    // The colour table always has 256 entries; any the palette leaves are black.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (std::size_t i = 0; i < palette.size(); ++i)
        table[qsizetype(i)] = qRgb(palette[i][0], palette[i][1], palette[i][2]);
    out.setColorTable(table);
    int pr, pg, pb;
    // The nearest colour of a pixel depends on it alone: a run of one colour
    // (most of a chart) is looked up once.
    const bool alone = dither == dkNearest;
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        std::uint8_t* dst = out.scanLine(y);
        int last = -1;  // the pixel before, on this row
        // The engine decides which column comes next; the row ends when Column() leaves 0 to w -
        // 1.
        while (engine->Column() >= 0 && engine->Column() < w) {
            const int x = engine->Column();
            // Only without dithering can a repeated colour reuse the index of the column visited
            // just before; Skip advances the engine without a lookup.
            if (alone && last >= 0 && ((in[x] ^ in[last]) & 0xFFFFFFu) == 0) {
                dst[x] = dst[last];
                engine->Skip();
            } else {
                dst[x] = std::uint8_t(engine->Dither(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), pr, pg, pb));
            }
            last = x;
        }
        engine->NextLine();
    }
    return out;
}

}  // namespace cb::gif
