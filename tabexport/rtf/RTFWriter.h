#pragma once
// TTabRTFWriter: the RTF exporter's writer. It keeps the document header, a
// font table and a colour table, and turns fonts and colours into RTF
// control words. The tables are written near the top of the file; a font or
// colour met after that is inserted into the written table, moving what
// follows, so the table export collects them before it writes the tables.
#include "platform/gfx/Color.h"
#include "platform/gfx/GdiObjects.h"
#include "tabexport/core/TabExport.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace cb::tabexport {

struct TRTFHeader {
    int Version = 1;
    int DefaultFont = 0;
    int DefaultTab = 720;
    std::string CharSet = "ansi";
};

struct TRTFFontTableItem {
    int Number = 0;
    std::string Family = "nil";
    std::string FontName;
    std::string Text() const;
};

struct TRTFColorTableItem {
    int Red = 0, Green = 0, Blue = 0;
    std::string Text() const;
};

// UTF-8 text as RTF: "\", "{" and "}" escaped, line breaks as \line, WinAnsi
// letters as \'xx and the rest as \uN with "?" for readers without Unicode.
std::string RTFEscape(const std::string& utf8);

class TTabRTFWriter : public TTabExportWriter {
public:
    TTabRTFWriter(TTabExport* owner, cb::rtl::TStream* stream) : TTabExportWriter(owner, stream) {}

    std::string AlignToStr(TTabExportColAlign align) override;
    void WriteGroupBegin() { Write("{"); }
    void WriteGroupEnd() { Write("}"); }
    void WritePar() { WriteLine("\\par"); }
    void WriteHeader();
    void WriteFontTable();
    void WriteColorTable();

    // A new item; one added after its table was written joins the written table.
    void AddFont(const std::string& fontName);
    void AddColor(cb::gfx::TColor color);
    // Empties both tables; they count as not written.
    void ClearTables();

    // "\fN\fsM" for the font (added to the table when new); written as a line when writeIt.
    std::string FontToRTF(const cb::gfx::TFont& font, bool writeIt);
    std::string FontToRTF(const std::string& fontName, int pointSize, bool writeIt);
    // kind 0: text colour (\cf), 1: cell background (\cbpat), 2: highlight.
    // A colour that is none, default or a system colour is the document's
    // default: \cf0 for text, nothing for backgrounds.
    std::string ColorToRTF(cb::gfx::TColor color, int kind);
    // A font or colour new to a table that is not written yet joins it; one
    // met after its table was written is inserted into it, which moves
    // everything written after the table (a document collects them first).
    void InsertText(std::int64_t position, const std::string& text);

    TRTFHeader Header;
    const std::vector<TRTFFontTableItem>& FontTable() const { return FFontTable; }
    const std::vector<TRTFColorTableItem>& ColorTable() const { return FColorTable; }

private:
    std::int64_t FontTableLength() const;
    std::int64_t ColorTableLength() const;

    std::vector<TRTFFontTableItem> FFontTable;
    std::vector<TRTFColorTableItem> FColorTable;
    // Colour value -> its first entry, so that a cell's colours cost no walk of the table.
    std::unordered_map<cb::gfx::TColor, int> FColorIndex;
    // Where each table begins in the stream, -1 until it is written: the
    // document need not begin at the stream's start, and an insertion
    // moves what follows it.
    std::int64_t FFontTableAt = -1;
    std::int64_t FColorTableAt = -1;
};

}  // namespace cb::tabexport
