#pragma once
// A line of text as a PDF table prints it. Text in Western European
// letters stands in the standard font's WinAnsi codes; any other text is
// laid out by the toolkit's text layout: runs of right-to-left scripts in
// visual order, letters in their joined and reordered forms, each script
// in a face of the system that has its glyphs (DejaVu first, then the Thai,
// Devanagari and CJK faces setup installs, then whatever the font
// configuration offers). A face the document cannot carry (one without
// TrueType outlines) and characters no face has print as DejaVu's
// missing-glyph box; they still read back as text.
#include "tabexport/pdf/PDFDocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb::rtl {
class TTrueTypeFont;
}

namespace cb::tabexport {

// A face a document may carry: its outlines and the name it goes by.
struct TPDFFace {
    std::string Name;  // the face's name without blanks ("DejaVuSans-Bold")
    std::shared_ptr<const cb::rtl::TTrueTypeFont> Font;
    bool Italic = false;
};

struct TPDFGlyph {
    std::uint16_t Glyph = 0;
    double X = 0, Y = 0;  // from the line's start and baseline, in thousandths of the size
    std::u32string Text;  // the characters it stands for (empty: none of its own)
};

// Runs in visual order: WinAnsi bytes in the standard font, or glyphs of a face.
struct TPDFTextRun {
    const TPDFFace* Face = nullptr;  // static: a face of the font store; none: the standard font
    std::string Bytes;               // the standard font's codes
    double X = 0;                    // where the run begins, in thousandths of the size
    std::vector<TPDFGlyph> Glyphs;
    std::u32string Text;  // the run's characters in reading order
    bool RightToLeft = false;
};

struct TPDFTextLine {
    std::vector<TPDFTextRun> Runs;
    double Width = 0;  // in thousandths of the size
};

// The line as the font prints it (tabs and line breaks as blanks).
TPDFTextLine PDFLayoutText(const std::string& utf8, TPDFFontName font);
// The line's WinAnsi codes in codes, as PDFLayoutText gives a line of
// Western European letters in one run; false (codes unspecified) when it
// holds another character.
bool PDFWinAnsiLine(const std::string& utf8, std::string& codes);
// Its width in thousandths of the size.
double PDFLayoutWidth(const std::string& utf8, TPDFFontName font);

}  // namespace cb::tabexport
