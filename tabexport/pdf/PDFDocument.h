#pragma once
// TPDFDocument: writes a PDF 1.3 file into a stream: a content stream per
// page with text, lines, rectangles and colours, the standard Type1 fonts
// the text uses (each with its own width table), and the closing objects,
// cross-reference table and trailer. It knows nothing about tables.
//
// Numbers are written with "." whatever the locale. Text is given as UTF-8
// and written as escaped WinAnsi strings in the standard fonts; what WinAnsi
// lacks goes in a font the document carries (PDFEmbeddedFont.h).
#include "platform/gfx/Color.h"
#include "platform/rtl/PdfText.h"
#include "platform/rtl/Streams.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb::tabexport {

enum TPDFFontName {
    poHelvetica,
    poHelveticaBold,
    poHelveticaOblique,
    poHelveticaBoldOblique,
    poCourier,
    poCourierBold,
    poCourierOblique,
    poCourierBoldOblique,
    poTimesRoman,
    poTimesBold,
    poTimesItalic,
    poTimesBoldItalic,
    poSymbol,
    poZapfDingbats
};

enum TPDFFontEncoding {
    poStandardEncoding,
    poWinAnsiEncoding,
    poMacRomanEncoding,
    poPDFDocEncoding
};

struct TPDFFont {
    std::string Name;  // resource name in the document
    TPDFFontName BaseFont = poHelvetica;
    int FontSize = 10;
    TPDFFontEncoding FontEncoding = poWinAnsiEncoding;
    cb::gfx::TColor FontColor = 0;
};

struct TPDFBox {
    int Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// A font of the enumeration's range; any other value is Helvetica (and an
// encoding outside it WinAnsi): every function below holds its font so.
inline TPDFFontName PDFHeldFont(TPDFFontName font) {
    return font >= poHelvetica && font <= poZapfDingbats ? font : poHelvetica;
}
inline TPDFFontEncoding PDFHeldEncoding(TPDFFontEncoding encoding) {
    return encoding >= poStandardEncoding && encoding <= poPDFDocEncoding ? encoding : poWinAnsiEncoding;
}

// A resource name as a PDF name token (without its "/").
std::string PDFNameText(const std::string& name);
std::string PDFBaseFontName(TPDFFontName font);
std::string PDFEncodingName(TPDFFontEncoding encoding);
// Widths of the font's 256 codes in thousandths of the font size.
const std::array<int, 256>& PDFFontWidths(TPDFFontName font);

// Width of a UTF-8 text in points: the widths summed (those WinAnsi lacks
// in the font carried for them), truncated once.
int PDFTextWidth(const std::string& utf8, double size, TPDFFontName font = poHelvetica);
// Width in points of the text's widest word (words stand between blanks,
// tabs and line breaks), as PDFTextWidth gives it; -1 when it has none.
int PDFWidestWord(const std::string& utf8, double size, TPDFFontName font = poHelvetica);
// Width of n average characters of the font (n may have a fraction).
int PDFCharsWidth(double size, double n, TPDFFontName font = poHelvetica);
// The text in lines no wider than width points: broken at blanks, and a
// word wider than a line between its characters (a character's marks stay
// with it); at most maxLines, the last one then cut with an ellipsis.
// Leading blanks (an indent) stay on the first line.
std::vector<std::string> PDFWrapText(const std::string& utf8, int width, double size, TPDFFontName font, int maxLines);

class EPDFError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPDFEmbeddedFont;
struct TPDFFace;

class TPDFDocument {
public:
    explicit TPDFDocument(cb::rtl::TStream* stream);
    ~TPDFDocument();
    TPDFDocument(const TPDFDocument&) = delete;
    TPDFDocument& operator=(const TPDFDocument&) = delete;

    void BeginDocument();
    int NewObject();
    void NewPage();
    void EndPageStream();
    // Registers a copy of the font under its resource name (written as a
    // PDF name, its delimiters and blanks as #xx).
    void AddFont(const TPDFFont* font);
    void SelectFont(const TPDFFont& font) { FFont = font; }
    cb::gfx::TColor SetStrokeColor(cb::gfx::TColor color);
    cb::gfx::TColor SetFillColor(cb::gfx::TColor color);
    void TextOut(int x, int y, const std::string& utf8, cb::gfx::TColor color);
    void DrawLine(cb::gfx::TColor color, double x1, double y1, double x2, double y2);
    void FillRect(cb::gfx::TColor color, double x, double y, double w, double h);
    void EndDocument();

    int ObjNumber() const { return static_cast<int>(FOffsets.size()); }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    const TPDFFont& Font() const { return FFont; }
    double LineWidth = 1.0;
    double LineSpacing = 1.0;
    cb::gfx::TColor LineColor() const { return FLineColor; }
    cb::gfx::TColor FillColor() const { return FFillColor; }
    TPDFBox MediaBox{0, 0, 612, 792};
    TPDFBox TrimBox{50, 50, 562, 742};

private:
    void Write(const std::string& s);
    std::int64_t Position();
    // The carried font of a face the text uses.
    TPDFEmbeddedFont& Embedded(const TPDFFace& face);
    // A font of this resource name is registered, the caller's or the document's own.
    bool FontNamed(const std::string& name) const;

    cb::rtl::TStream* FStream;  // owner: the stream of the writer that holds the document
    std::vector<int> FPages;    // each page's content stream object
    std::vector<std::int64_t> FOffsets;
    std::vector<TPDFFont> FFonts;
    TPDFFont FFont;
    cb::gfx::TColor FLineColor = 0;
    cb::gfx::TColor FFillColor = 0;
    std::int64_t FStreamStart = -1;
    std::vector<std::unique_ptr<TPDFEmbeddedFont>> FEmbedded;  // one per face used, numbered from 1
    std::string FCodes, FOut;                                  // TextOut's, kept for their room
};

}  // namespace cb::tabexport
