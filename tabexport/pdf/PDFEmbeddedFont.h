#pragma once
// Text the standard fonts cannot show (their WinAnsi codes hold Western
// European letters only) is written in a font the document carries: a
// subset of the DejaVu face of the standard font's style (sans serif,
// serif or monospaced; bold, oblique), with a map from its codes back to
// Unicode so that readers extract, search and copy the text. Characters the
// face has no glyph for print as its missing-glyph box and still read back.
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
// A character's width in the face of a standard font, in thousandths of
// the font size.
int PDFEmbeddedWidth(TPDFFontName font, char32_t codePoint);

class TPDFEmbeddedFont {
public:
    explicit TPDFEmbeddedFont(TPDFFontName font);

    TPDFFontName Font() const { return FFont; }
    // The resource name the content refers to it by.
    std::string ResourceName() const;
    // The text as the content's hex string of two-byte codes ("<0001...>").
    std::string Encode(std::u32string_view text);
    bool Used() const { return !FCodes.empty(); }

    // The objects it takes in the document.
    static constexpr int kObjectCount = 6;
    // Writes them, numbered from first on; newObject records each object's
    // offset before it is written, write appends.
    void WriteObjects(int first, const std::function<void()>& newObject,
                      const std::function<void(const std::string&)>& write) const;

private:
    TPDFFontName FFont;
    const cb::rtl::TTrueTypeFont& FFace;
    std::vector<char32_t> FCodes;     // code n + 1: the character (code 0: none)
    std::map<char32_t, int> FCodeOf;  // character: its code
};

}  // namespace cb::tabexport
