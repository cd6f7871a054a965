#pragma once
// Text the standard fonts cannot show (their WinAnsi codes hold Western
// European letters only) is written in faces the document carries (see
// PDFTextLayout.h): the DejaVu face of the standard font's style (sans
// serif, serif or monospaced; bold, oblique) and the faces of the scripts
// DejaVu lacks.
#include "tabexport/pdf/PDFDocument.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cb::rtl {
class TTrueTypeFont;
}

namespace cb::tabexport {

// The DejaVu face for a standard font; throws EPDFError when the system
// has none (the fonts come with the program's setup).
const cb::rtl::TTrueTypeFont& PDFEmbeddedFace(TPDFFontName font);
// Its family and style.
std::string PDFEmbeddedFamily(TPDFFontName font);
bool PDFEmbeddedBold(TPDFFontName font);
bool PDFEmbeddedItalic(TPDFFontName font);
// A character's width in the face of a standard font, in thousandths of
// the font size.
int PDFEmbeddedWidth(TPDFFontName font, char32_t codePoint);

struct TPDFFace;

// A face as a document carries it: a subset of the glyphs the document
// shows, each glyph's number its code, with a map from the codes back to
// the characters they stand for, so that readers extract, search and copy
// the text.
class TPDFEmbeddedFont {
public:
    TPDFEmbeddedFont(const TPDFFace& face, int number);

    const TPDFFace& Face() const { return FFace; }
    // The resource name the content refers to it by.
    std::string ResourceName() const;
    int Number() const { return FNumber; }
    // The glyph as the content's two-byte code; text: the characters it
    // stands for, kept for the first glyph that gives them.
    std::string Encode(std::uint16_t glyph, const std::u32string& text);
    bool Used() const { return !FGlyphs.empty(); }

    // The objects it takes in the document.
    static constexpr int kObjectCount = 5;
    // Writes them, numbered from first on; newObject records each object's
    // offset before it is written, write appends.
    void WriteObjects(int first, const std::function<void()>& newObject,
                      const std::function<void(const std::string&)>& write) const;

private:
    const TPDFFace& FFace;  // static: a face of the font store
    int FNumber;
    std::map<std::uint16_t, std::u32string> FGlyphs;  // used glyphs and their characters
};

}  // namespace cb::tabexport
