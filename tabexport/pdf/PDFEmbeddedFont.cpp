/*
 * Maps each standard font to a DejaVu face of the same style and writes the glyphs a document used
 * from that face as an embedded font subset. PDFEmbeddedFace loads each face file once per process
 * into a mutex-guarded cache keyed by file path, and the width and style helpers read from it.
 * TPDFEmbeddedFont collects glyphs through Encode while pages are written, keeping each glyph's
 * characters. WriteObjects then emits its kObjectCount objects: the Type0 font, the CID font, the
 * font descriptor, the subset font file and the ToUnicode map.
 */
#include "tabexport/pdf/PDFEmbeddedFont.h"

#include "platform/gfx/FontFiles.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TrueTypeFont.h"
#include "tabexport/pdf/PDFTextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

namespace cb::tabexport {

namespace {

// Font files are read once per process; a font file is far below this.
constexpr std::size_t kMaxFontFileBytes = 64u << 20;
// Entries of one block of a character map (the format's limit).
constexpr size_t kCMapBlock = 100;

// The DejaVu family and style standing in for a standard font.
struct TFaceChoice {
    const char* Family;
    bool Bold, Italic;
};

// Helvetica, and Symbol and ZapfDingbats through the default, become regular DejaVu Sans; Courier
// maps to Sans Mono and Times to Serif, each keeping its bold and italic.
TFaceChoice FaceOf(TPDFFontName font) {
    switch (font) {
    case poHelveticaBold:
        return {"DejaVu Sans", true, false};
    case poHelveticaOblique:
        return {"DejaVu Sans", false, true};
    case poHelveticaBoldOblique:
        return {"DejaVu Sans", true, true};
    case poCourier:
        return {"DejaVu Sans Mono", false, false};
    case poCourierBold:
        return {"DejaVu Sans Mono", true, false};
    case poCourierOblique:
        return {"DejaVu Sans Mono", false, true};
    case poCourierBoldOblique:
        return {"DejaVu Sans Mono", true, true};
    case poTimesRoman:
        return {"DejaVu Serif", false, false};
    case poTimesBold:
        return {"DejaVu Serif", true, false};
    case poTimesItalic:
        return {"DejaVu Serif", false, true};
    case poTimesBoldItalic:
        return {"DejaVu Serif", true, true};
    default:
        return {"DejaVu Sans", false, false};
    }
}

std::string Hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

// A character in UTF-16, as hex.
std::string Utf16Hex(char32_t c) {
    if (c < 0x10000) return Hex4(unsigned(c));
    c -= 0x10000;
    return Hex4(0xD800 + unsigned(c >> 10)) + Hex4(0xDC00 + unsigned(c & 0x3FF));
}

// Converts font units to the thousandths PDF widths use, rounded to nearest. For example, an
// advance of 1233 units at 2048 units per em gives 602.
int Thousandths(int units, int unitsPerEm) {
    return int(std::lround(units * 1000.0 / unitsPerEm));
}

}  // namespace

const cb::rtl::TTrueTypeFont& PDFEmbeddedFace(TPDFFontName font) {
    font = PDFHeldFont(font);
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<cb::rtl::TTrueTypeFont>> faces;
    const TFaceChoice choice = FaceOf(font);
    // The lock is held through the file lookup and the load, so two threads asking for the same
    // face read its file only once. The returned reference stays valid because map nodes never
    // move and entries are never erased.
    const std::lock_guard<std::mutex> guard(lock);
    std::string file = cb::gfx::FontFileOf(choice.Family, choice.Bold, choice.Italic);
    // A missing family falls back to DejaVu Sans in the same bold and italic style before giving
    // up.
    if (file.empty()) file = cb::gfx::FontFileOf("DejaVu Sans", choice.Bold, choice.Italic);
    if (file.empty())
        throw EPDFError("The PDF needs the DejaVu fonts to show text outside Western European letters, and the system "
                        "has none (install fonts-dejavu-core)");
    auto& face = faces[file];
    if (!face) {
        cb::rtl::TMemoryStream bytes;
        bytes.LoadFromFile(file, kMaxFontFileBytes);
        face = std::make_unique<cb::rtl::TTrueTypeFont>(std::string(bytes.View()));
    }
    return *face;
}

int PDFEmbeddedWidth(TPDFFontName font, char32_t codePoint) {
    font = PDFHeldFont(font);
    const cb::rtl::TTrueTypeFont& face = PDFEmbeddedFace(font);
    return Thousandths(face.Advance(face.GlyphOf(codePoint)), face.UnitsPerEm());
}

std::string PDFEmbeddedFamily(TPDFFontName font) {
    font = PDFHeldFont(font);
    return FaceOf(font).Family;
}

bool PDFEmbeddedBold(TPDFFontName font) {
    font = PDFHeldFont(font);
    return FaceOf(font).Bold;
}

bool PDFEmbeddedItalic(TPDFFontName font) {
    font = PDFHeldFont(font);
    return FaceOf(font).Italic;
}

TPDFEmbeddedFont::TPDFEmbeddedFont(const TPDFFace& face, int number) : FFace(face), FNumber(number) {}

std::string TPDFEmbeddedFont::ResourceName() const {
    return "U" + std::to_string(FNumber);
}

std::string TPDFEmbeddedFont::Encode(std::uint16_t glyph, const std::u32string& text) {
    auto [it, added] = FGlyphs.emplace(glyph, text);
    // A glyph first met with no characters takes the first non-empty text that later comes with
    // it. Otherwise the earlier text wins.
    if (!added && it->second.empty()) it->second = text;
    // The glyph id itself is the code, because the CID font maps codes to glyphs by identity.
    return Hex4(glyph);
}

void TPDFEmbeddedFont::WriteObjects(int first, const std::function<void()>& newObject,
                                    const std::function<void(const std::string&)>& write) const {
    const cb::rtl::TTrueTypeFont& font = *FFace.Font;
    const int upem = font.UnitsPerEm();
    std::set<std::uint16_t> glyphs;
    unsigned long tagHash = 2166136261u;
    for (const auto& [g, text] : FGlyphs) {
        glyphs.insert(g);
        // FNV-1a over the glyph ids in ascending order, so the same glyph set always yields the
        // same six-letter tag.
        tagHash = (tagHash ^ g) * 16777619u;
    }
    // A subset's name begins with six capitals of its own.
    std::string name;
    // Each letter is the hash's remainder mod 26, after which the hash is divided by 26.
    for (int i = 0; i < 6; ++i, tagHash /= 26) name += char('A' + tagHash % 26);
    name += "+" + FFace.Name;
    const std::string subset = font.Subset(glyphs);
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    auto object = [&](int n, const std::string& body) {
        newObject();
        write(std::to_string(n) + " 0 obj\r" + body + "\rendobj\r");
    };
    auto stream = [&](int n, const std::string& dictionary, const std::string& data) {
        newObject();
        // The stream keyword ends in CR LF so the data begins right after it. The CR written
        // before endstream falls outside /Length.
        write(std::to_string(n) + " 0 obj\r<< /Length " + std::to_string(data.size()) + dictionary + " >>\rstream\r\n");
        write(data);
        write("\rendstream\rendobj\r");
    };

    // Objects first to first+4 are written in rising order with one newObject call each, which is
    // the count kObjectCount declares.
    object(first, "<< /Type /Font\r/Subtype /Type0\r/BaseFont /" + name +
                      "\r/Encoding /Identity-H\r/DescendantFonts [" + ref(first + 1) + "]\r/ToUnicode " +
                      ref(first + 4) + "\r>>");
    std::string widths;
    for (std::uint16_t g : glyphs)
        widths += std::to_string(g) + " [" + std::to_string(Thousandths(font.Advance(g), upem)) + "] ";
    object(first + 1, "<< /Type /Font\r/Subtype /CIDFontType2\r/BaseFont /" + name +
                          "\r/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\r"
                          "/FontDescriptor " +
                          ref(first + 2) + "\r/DW " + std::to_string(Thousandths(font.Advance(0), upem)) + "\r/W [" +
                          widths + "]\r/CIDToGIDMap /Identity\r>>");
    auto scaled = [&](int v) { return std::to_string(Thousandths(v, upem)); };
    // Flag 4 marks the font as symbolic, and 68 adds the italic flag (64).
    object(first + 2, "<< /Type /FontDescriptor\r/FontName /" + name + "\r/Flags " +
                          std::string(FFace.Italic ? "68" : "4") + "\r/FontBBox [" + scaled(font.BoxLeft()) + " " +
                          scaled(font.BoxBottom()) + " " + scaled(font.BoxRight()) + " " + scaled(font.BoxTop()) +
                          "]\r/ItalicAngle " + std::to_string(int(std::lround(font.ItalicAngle()))) + "\r/Ascent " +
                          scaled(font.Ascent()) + "\r/Descent " + scaled(font.Descent()) + "\r/CapHeight " +
                          scaled(font.CapHeight()) + "\r/StemV 80\r/FontFile2 " + ref(first + 3) + "\r>>");
    // /Length1 gives the length of the uncompressed font file, which is the subset as stored.
    stream(first + 3, " /Length1 " + std::to_string(subset.size()), subset);
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint16_t, std::u32string>> mapped;
    for (const auto& [g, text] : FGlyphs)
        if (!text.empty()) mapped.emplace_back(g, text);
    for (size_t at = 0; at < mapped.size(); at += kCMapBlock) {
        // Entries are split into blocks of at most 100. For example, 250 mapped glyphs give blocks
        // of 100, 100 and 50.
        const size_t n = std::min(kCMapBlock, mapped.size() - at);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t i = at; i < at + n; ++i) {
            std::string utf16;
            for (char32_t c : mapped[i].second) utf16 += Utf16Hex(c);
            cmap += "<" + Hex4(mapped[i].first) + "> <" + utf16 + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    stream(first + 4, "", cmap);
}

}  // namespace cb::tabexport
