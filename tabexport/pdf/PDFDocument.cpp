#include "tabexport/pdf/PDFDocument.h"

#include "tabexport/core/Utf.h"
#include "tabexport/pdf/PDFEmbeddedFont.h"
#include "tabexport/pdf/PDFTextLayout.h"

#include <QChar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace cb::tabexport {

namespace {

// Generated at build time from the standard fonts' metrics (gen_pdf_font_widths.py).
const std::array<int, 256> kWidths[] = {
#include "tabexport/PdfFontWidths.inc"
};
static_assert(sizeof(kWidths) / sizeof(kWidths[0]) == poZapfDingbats + 1);

// A width in points as a whole number, held to what an int holds (a text
// of millions of characters in a large font).
int WholePoints(double points) {
    if (!(points > 0)) return 0;
    return static_cast<int>(std::trunc(std::min(points, 2147483647.0)));
}

// "r g b" of the colour, each of 0 to 1.
void AppendColor(std::string& out, cb::gfx::TColor c) {
    cb::rtl::AppendPdfNumber(out, (c & 0xFF) / 255.0, 2);
    out += ' ';
    cb::rtl::AppendPdfNumber(out, ((c >> 8) & 0xFF) / 255.0, 2);
    out += ' ';
    cb::rtl::AppendPdfNumber(out, ((c >> 16) & 0xFF) / 255.0, 2);
}

std::string Box(const TPDFBox& b) {
    return std::to_string(b.Left) + " " + std::to_string(b.Bottom) + " " + std::to_string(b.Right) + " " +
           std::to_string(b.Top);
}

void AppendInt(std::string& out, int n) {
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

std::string Ref(int n) {
    return std::to_string(n) + " 0 R";
}

// A text string of UTF-16 with its byte order mark, as hex.
std::string Utf16String(const std::u32string& text) {
    std::string hex = "<FEFF";
    char b[8];
    for (char32_t c : text) {
        if (c >= 0x10000) {
            std::snprintf(b, sizeof b, "%04X", unsigned(0xD800 + ((c - 0x10000) >> 10)));
            hex += b;
            c = 0xDC00 + ((c - 0x10000) & 0x3FF);
        }
        std::snprintf(b, sizeof b, "%04X", unsigned(c & 0xFFFF));
        hex += b;
    }
    return hex + ">";
}

// The glyph names of the WinAnsi codes 32 to 255, "-" where a code has none.
const char* const kWinAnsiGlyphNames =
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright asterisk "
    "plus comma hyphen period slash zero one two three four five six seven eight nine colon semicolon "
    "less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft "
    "backslash bracketright asciicircum underscore grave a b c d e f g h i j k l m n o p q r s t u v w x "
    "y z braceleft bar braceright asciitilde - Euro - quotesinglbase florin quotedblbase ellipsis dagger "
    "daggerdbl circumflex perthousand Scaron guilsinglleft OE - Zcaron - - quoteleft quoteright "
    "quotedblleft quotedblright bullet endash emdash tilde trademark scaron guilsinglright oe - zcaron "
    "Ydieresis space exclamdown cent sterling currency yen brokenbar section dieresis copyright "
    "ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus twosuperior "
    "threesuperior acute mu paragraph periodcentered cedilla onesuperior ordmasculine guillemotright "
    "onequarter onehalf threequarters questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE "
    "Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve "
    "Oacute Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn "
    "germandbls agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave eacute ecircumflex "
    "edieresis igrave iacute icircumflex idieresis eth ntilde ograve oacute ocircumflex otilde odieresis "
    "divide oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis";

// The font's encoding entry. The codes the document writes are WinAnsi, so
// a text font named with another encoding maps every code back to its
// WinAnsi glyph, over that encoding. The symbol fonts have none: a text
// encoding names glyphs they lack, and nothing would print.
std::string FontEncodingEntry(const TPDFFont& font) {
    if (PDFHeldFont(font.BaseFont) >= poSymbol) return {};
    const std::string name = PDFEncodingName(font.FontEncoding);
    if (PDFHeldEncoding(font.FontEncoding) == poWinAnsiEncoding) return "\r/Encoding /" + name;
    std::string out = "\r/Encoding << /Type /Encoding /BaseEncoding /" + name + " /Differences [";
    std::string_view names = kWinAnsiGlyphNames;
    bool follows = false;  // the name goes on from the code before it
    for (int code = 32; !names.empty(); ++code) {
        const size_t end = std::min(names.find(' '), names.size());
        const std::string_view glyph = names.substr(0, end);
        names.remove_prefix(std::min(end + 1, names.size()));
        if (glyph == "-") {
            follows = false;
            continue;
        }
        if (!follows) out += " " + std::to_string(code);  // a name would run into the number
        out += "/";
        out += glyph;
        follows = true;
    }
    return out + "] >>";
}

}  // namespace

std::string PDFNameText(const std::string& name) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if (c < 0x21 || c > 0x7E || std::strchr("#()<>[]{}/%", c)) {
            out += '#';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string PDFBaseFontName(TPDFFontName font) {
    font = PDFHeldFont(font);
    static const char* names[] = {"Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                  "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                                  "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                                  "Symbol",      "ZapfDingbats"};
    return names[font];
}

std::string PDFEncodingName(TPDFFontEncoding encoding) {
    encoding = PDFHeldEncoding(encoding);
    static const char* names[] = {"StandardEncoding", "WinAnsiEncoding", "MacRomanEncoding", "PDFDocEncoding"};
    return names[encoding];
}

const std::array<int, 256>& PDFFontWidths(TPDFFontName font) {
    font = PDFHeldFont(font);
    return kWidths[font];
}

int PDFTextWidth(const std::string& utf8, double size, TPDFFontName font) {
    font = PDFHeldFont(font);
    return WholePoints(size * PDFLayoutWidth(utf8, font) / 1000.0);
}

int PDFWidestWord(const std::string& utf8, double size, TPDFFontName font) {
    font = PDFHeldFont(font);
    const auto& widths = kWidths[font];
    int widest = -1;
    for (size_t at = 0; at < utf8.size();) {
        const size_t end = std::min(utf8.find_first_of(" \t\r\n", at), utf8.size());
        if (end > at) {
            // WinAnsi text sums its widths here, in the order PDFLayoutWidth sums them.
            const std::string_view word = std::string_view(utf8).substr(at, end - at);
            double sum = 0;
            bool winAnsi = true;
            for (size_t i = 0; i < word.size() && winAnsi;) {
                const auto b = static_cast<unsigned char>(word[i]);
                const int code = b < 0x80 ? b : cb::rtl::WinAnsiCode(cb::rtl::NextCodePoint(word, i));
                if (b < 0x80) ++i;
                winAnsi = code >= 0;
                if (winAnsi) sum += widths[size_t(code)];
            }
            const int width = winAnsi ? WholePoints(size * sum / 1000.0) : PDFTextWidth(std::string(word), size, font);
            widest = std::max(widest, width);
        }
        at = end + 1;
    }
    return widest;
}

TPDFDocument::TPDFDocument(cb::rtl::TStream* stream) : FStream(stream) {}

TPDFDocument::~TPDFDocument() = default;

TPDFEmbeddedFont& TPDFDocument::Embedded(const TPDFFace& face) {
    for (auto& e : FEmbedded)
        if (&e->Face() == &face) return *e;
    // The document's own names keep clear of the caller's fonts.
    int number = FEmbedded.empty() ? 1 : FEmbedded.back()->Number() + 1;
    while (FontNamed("U" + std::to_string(number))) ++number;
    FEmbedded.push_back(std::make_unique<TPDFEmbeddedFont>(face, number));
    return *FEmbedded.back();
}

int PDFCharsWidth(double size, double n, TPDFFontName font) {
    font = PDFHeldFont(font);
    // An average character of the proportional face is 123990 / 256
    // thousandths of the size, the figure column widths have always been
    // laid out with; the other faces are as much wider or narrower as
    // their printable codes are on average.
    static const std::array<double, poZapfDingbats + 1> kAverages = [] {
        std::array<double, poZapfDingbats + 1> printable{};
        for (size_t f = 0; f < printable.size(); ++f) {
            double total = 0;
            int count = 0;
            for (int c = 32; c < 256; ++c)
                if (kWidths[f][c] > 0) {
                    total += kWidths[f][c];
                    ++count;
                }
            printable[f] = count ? total / count : 500;
        }
        std::array<double, poZapfDingbats + 1> averages{};
        for (size_t f = 0; f < averages.size(); ++f)
            averages[f] = 123990.0 / 256 * printable[f] / printable[poHelvetica];
        return averages;
    }();
    return WholePoints(size * n * kAverages[font] / 1000.0);
}

namespace {

// Whether a character goes with the one before it (a mark, a joiner, a
// variation selector): a line never breaks before it.
bool Attaches(char32_t c) {
    if (c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F)) return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Where each character (with the marks that follow it) begins in the text.
std::vector<size_t> CharacterStarts(const std::string& utf8) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < utf8.size();) {
        const size_t at = i;
        const char32_t c = cb::rtl::NextCodePoint(utf8, i);
        if (starts.empty() || !Attaches(c)) starts.push_back(at);
    }
    return starts;
}

}  // namespace

std::vector<std::string> PDFWrapText(const std::string& utf8, int width, double size, TPDFFontName font, int maxLines) {
    font = PDFHeldFont(font);
    maxLines = std::max(maxLines, 1);
    if (PDFTextWidth(utf8, size, font) <= width) return {utf8};
    auto fits = [&](const std::string& s) { return PDFTextWidth(s, size, font) <= width; };
    // Words, the indent staying with the first.
    std::vector<std::string> words;
    size_t at = utf8.find_first_not_of(' ');
    const std::string indent = utf8.substr(0, std::min(at, utf8.size()));
    while (at < utf8.size()) {
        const size_t end = std::min(utf8.find(' ', at), utf8.size());
        words.push_back((words.empty() ? indent : std::string()) + utf8.substr(at, end - at));
        at = utf8.find_first_not_of(' ', end);
    }
    std::vector<std::string> lines;
    std::string line;
    // Lines past the one that shows the ellipsis are not laid out.
    auto enough = [&] { return lines.size() > size_t(maxLines); };
    for (std::string word : words) {
        if (enough()) break;
        if (!line.empty() && fits(line + " " + word)) {
            line += " " + word;
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        // A word wider than a line: as many characters as fit, at least one.
        while (!enough() && !fits(word)) {
            const std::vector<size_t> starts = CharacterStarts(word);
            size_t cut = starts.size() > 1 ? starts[1] : word.size();
            for (size_t k = 2; k < starts.size() && fits(word.substr(0, starts[k])); ++k) cut = starts[k];
            if (cut >= word.size()) break;
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = std::move(word);
    }
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    if (int(lines.size()) <= maxLines) return lines;
    lines.resize(size_t(maxLines));
    // The last line shows that text is left out.
    const std::string ellipsis = "\xE2\x80\xA6";  // U+2026, in WinAnsi
    std::string& last = lines.back();
    std::vector<size_t> starts = CharacterStarts(last);
    while (!starts.empty() && !fits(last + ellipsis)) {
        last.erase(starts.back());
        starts.pop_back();
    }
    while (!last.empty() && last.back() == ' ') last.pop_back();
    last += ellipsis;
    return lines;
}

// Output goes at the stream's end as it stands when it is written: a caller
// may read the stream back between calls, or write to it, and the offsets
// recorded are those of the bytes as they land.
void TPDFDocument::Write(const std::string& s) {
    FStream->Seek(0, cb::rtl::TSeekOrigin::soEnd);
    FStream->WriteBuffer(s);
}

std::int64_t TPDFDocument::Position() {
    return FStream->Seek(0, cb::rtl::TSeekOrigin::soEnd);
}

void TPDFDocument::BeginDocument() {
    FPages.clear();
    FOffsets.clear();
    FFonts.clear();
    LineWidth = 1.0;
    LineSpacing = 1.0;
    FLineColor = 0;
    FFillColor = 0;
    FStreamStart = -1;
    FEmbedded.clear();
    Write("%PDF-1.3\r");
}

int TPDFDocument::NewObject() {
    FOffsets.push_back(Position());
    return static_cast<int>(FOffsets.size());
}

void TPDFDocument::NewPage() {
    EndPageStream();
    int n = NewObject();
    FPages.push_back(n);
    Write(std::to_string(n) + " 0 obj\r<< /Length " + Ref(n + 1) + " >>\rstream\r\n");
    FStreamStart = Position();
    // every page begins with the colours of a fresh graphics state
    FLineColor = 0;
    FFillColor = 0;
}

void TPDFDocument::EndPageStream() {
    if (FStreamStart < 0) return;
    std::int64_t length = Position() - FStreamStart;
    FStreamStart = -1;
    Write("\rendstream\rendobj\r");
    int m = NewObject();
    Write(std::to_string(m) + " 0 obj\r" + std::to_string(length) + " \rendobj\r");
}

bool TPDFDocument::FontNamed(const std::string& name) const {
    for (const auto& f : FFonts)
        if (f.Name == name) return true;
    for (const auto& e : FEmbedded)
        if (e->ResourceName() == name) return true;
    return false;
}

void TPDFDocument::AddFont(const TPDFFont* font) {
    if (FontNamed(font->Name)) throw EPDFError("Font " + font->Name + " already exists");
    FFonts.push_back(*font);
}

cb::gfx::TColor TPDFDocument::SetStrokeColor(cb::gfx::TColor color) {
    FOut.clear();
    AppendColor(FOut, color);
    Write(FOut.append(" RG\r"));
    auto old = FLineColor;
    FLineColor = color;
    return old;
}

cb::gfx::TColor TPDFDocument::SetFillColor(cb::gfx::TColor color) {
    FOut.clear();
    AppendColor(FOut, color);
    Write(FOut.append(" rg\r"));
    auto old = FFillColor;
    FFillColor = color;
    return old;
}

void TPDFDocument::TextOut(int x, int y, const std::string& utf8, cb::gfx::TColor color) {
    if (color != FFillColor) SetFillColor(color);
    // WinAnsi text in the standard font, as most text is: the one run
    // PDFLayoutText would give, written at once.
    if (PDFWinAnsiLine(utf8, FCodes)) {
        FOut.assign("BT\r/");
        FOut.append(PDFNameText(FFont.Name)).append(" ");
        AppendInt(FOut, FFont.FontSize);
        FOut.append(" Tf\r");
        AppendInt(FOut, x);
        FOut += ' ';
        AppendInt(FOut, y);
        FOut.append(" Td (").append(cb::rtl::PdfEscapeString(FCodes)).append(") Tj\rET\r");
        Write(FOut);
        return;
    }
    const TPDFTextLine line = PDFLayoutText(utf8, FFont.BaseFont);
    const double size = FFont.FontSize;
    const std::string tf = " " + std::to_string(FFont.FontSize) + " Tf\r";
    std::string out;
    for (const TPDFTextRun& run : line.Runs) {
        if (!run.Face) {
            // WinAnsi text in the standard font.
            out += "BT\r/" + PDFNameText(FFont.Name) + tf + std::to_string(x) + " " + std::to_string(y) + " Td (" +
                   cb::rtl::PdfEscapeString(run.Bytes) + ") Tj\rET\r";
            continue;
        }
        // Glyphs, each where the layout put it. A left-to-right run reads
        // back word by word as its characters (reordered or joined glyphs
        // included); a right-to-left one glyph by glyph, from the right, as
        // readers take such text.
        TPDFEmbeddedFont& font = Embedded(*run.Face);
        std::vector<const TPDFGlyph*> glyphs;
        for (const TPDFGlyph& glyph : run.Glyphs) glyphs.push_back(&glyph);
        if (run.RightToLeft)
            std::stable_sort(glyphs.begin(), glyphs.end(),
                             [](const TPDFGlyph* a, const TPDFGlyph* b) { return a->X > b->X; });
        auto blank = [](const TPDFGlyph* g) {
            return g->Text.find_first_not_of(U" \t") == std::u32string::npos && !g->Text.empty();
        };
        out += "BT\r/" + font.ResourceName() + tf;
        for (size_t i = 0; i < glyphs.size();) {
            // A word: the glyphs up to the next blank.
            size_t end = i;
            std::u32string word;
            while (end < glyphs.size() && (end == i || !blank(glyphs[end])) && !(end > i && blank(glyphs[end - 1]))) {
                word += glyphs[end]->Text;
                ++end;
            }
            const bool spoken = !run.RightToLeft && !blank(glyphs[i]);
            if (spoken) out += "/Span << /ActualText " + Utf16String(word) + " >> BDC\r";
            for (size_t k = i; k < end; ++k)
                out += "1 0 0 1 " + cb::rtl::PdfNumber(x + glyphs[k]->X * size / 1000, 2) + " " +
                       cb::rtl::PdfNumber(y + glyphs[k]->Y * size / 1000, 2) + " Tm <" +
                       font.Encode(glyphs[k]->Glyph, glyphs[k]->Text) + "> Tj\r";
            if (spoken) out += "EMC\r";
            i = end;
        }
        out += "ET\r";
    }
    Write(out);
}

void TPDFDocument::DrawLine(cb::gfx::TColor color, double x1, double y1, double x2, double y2) {
    if (color != FLineColor) SetStrokeColor(color);
    FOut.clear();
    cb::rtl::AppendPdfNumber(FOut, x1, 1);
    FOut += ' ';
    cb::rtl::AppendPdfNumber(FOut, y1, 1);
    FOut.append(" m \r");
    cb::rtl::AppendPdfNumber(FOut, x2, 1);
    FOut += ' ';
    cb::rtl::AppendPdfNumber(FOut, y2, 1);
    FOut.append(" l \r");
    cb::rtl::AppendPdfNumber(FOut, LineWidth, 1);
    Write(FOut.append(" w \rS\r"));
}

void TPDFDocument::FillRect(cb::gfx::TColor color, double x, double y, double w, double h) {
    if (color != FFillColor) SetFillColor(color);
    FOut.clear();
    for (double v : {x, y, w, h}) {
        cb::rtl::AppendPdfNumber(FOut, v, 1);
        FOut += ' ';
    }
    Write(FOut.append("re f\r"));
}

void TPDFDocument::EndDocument() {
    EndPageStream();
    int outlines = NewObject();
    Write(std::to_string(outlines) + " 0 obj\r<< /Type /Outlines\r/Count 0\r>>\rendobj\r");
    std::string fontRefs;
    for (const TPDFFont& f : FFonts) {
        int n = NewObject();
        std::string widths;
        for (int w : PDFFontWidths(f.BaseFont)) widths += std::to_string(w) + " ";
        const std::string name = PDFNameText(f.Name);
        Write(std::to_string(n) + " 0 obj\r<< /Type /Font\r/Subtype /Type1\r/Name /" + name + "\r/BaseFont /" +
              PDFBaseFontName(f.BaseFont) + FontEncodingEntry(f) + "\r/FirstChar 0\r/LastChar 255\r/Widths [" + widths +
              "]\r>>\rendobj\r");
        fontRefs += "/" + name + " " + Ref(n) + " ";
    }
    // The carried fonts follow the catalog: resources, pages, one object per
    // page and the catalog come first.
    std::vector<const TPDFEmbeddedFont*> embedded;
    for (const auto& e : FEmbedded)
        if (e->Used()) embedded.push_back(e.get());
    const int firstEmbedded = ObjNumber() + 1 + 2 + static_cast<int>(FPages.size()) + 1;
    for (size_t k = 0; k < embedded.size(); ++k)
        fontRefs += "/" + embedded[k]->ResourceName() + " " +
                    Ref(firstEmbedded + static_cast<int>(k) * TPDFEmbeddedFont::kObjectCount) + " ";
    int resources = NewObject();
    Write(std::to_string(resources) + " 0 obj\r<< /Font <<" + fontRefs + ">> /ProcSet [ /PDF /Text ] >>\rendobj\r");
    // The long lists (the kids, the cross-reference table) go out a piece at
    // a time: a document of many pages holds no text of them whole.
    constexpr size_t kPiece = 64 << 10;
    int pages = NewObject();
    std::string out =
        std::to_string(pages) + " 0 obj\r<< /Type /Pages\r/Count " + std::to_string(FPages.size()) + "\r/Kids [";
    for (size_t k = 0; k < FPages.size(); ++k) {
        out += Ref(pages + 1 + static_cast<int>(k)) + " ";
        if (out.size() >= kPiece) Write(std::exchange(out, {}));
    }
    Write(out + "]\r>>\rendobj\r");
    for (int contents : FPages) {
        int n = NewObject();
        Write(std::to_string(n) + " 0 obj\r<< /Type /Page\r/Parent " + Ref(pages) + "\r/Resources " + Ref(resources) +
              "\r/MediaBox [" + Box(MediaBox) + "]\r/TrimBox [" + Box(TrimBox) + "]\r/Contents " + Ref(contents) +
              "\r>>\rendobj\r");
    }
    int catalog = NewObject();
    Write(std::to_string(catalog) + " 0 obj\r<< /Type /Catalog \r/Pages " + Ref(pages) + " \r/Outlines " +
          Ref(outlines) + " \r>>\rendobj\r");
    for (const TPDFEmbeddedFont* e : embedded)
        e->WriteObjects(
            ObjNumber() + 1, [this] { NewObject(); }, [this](const std::string& s) { Write(s); });
    std::int64_t xref = Position();
    out = "xref\r0 " + std::to_string(FOffsets.size() + 1) + "\r0000000000 65535 f \r";
    for (auto offset : FOffsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010lld 00000 n \r", static_cast<long long>(offset));
        out += line;
        if (out.size() >= kPiece) Write(std::exchange(out, {}));
    }
    Write(out);
    Write("trailer\r<< /Size " + std::to_string(FOffsets.size() + 1) + "\r/Root " + Ref(catalog) + "\r>>\rstartxref\r" +
          std::to_string(xref) + "\r%%EOF");
}

}  // namespace cb::tabexport
