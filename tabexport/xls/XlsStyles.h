#pragma once
// The styles of one workbook: registered fonts, number formats and cell
// styles (XF), each stored once, and the FONT, FORMAT, XF and STYLE records
// of the workbook globals.
#include "tabexport/xls/XlsFormat.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace cb::tabexport {

class TBiffOut;

// The cell style every plain cell uses.
constexpr std::uint16_t kDefaultXF = 15;

struct TxlsXFormat {
    std::uint16_t XF = 0;
    int FontIndex = -1;    // -1: the default font
    int FormatIndex = -1;  // -1: "General"
    std::string FormatText;
    std::optional<TxlsFont> Font;
    TxlsBorders Borders;
    TxlsFill Fill;
    TxlsAlignment Alignment;
    bool Wrap = false;
};

class TxlsStyles {
public:
    // The XF index of a number format (toolkit or spreadsheet picture;
    // empty means "General") and an optional format.
    std::uint16_t GetCellStyle(const std::string& formatText, const TxlsFormat* format);
    // The registered style of an XF index; null for the built-in ones.
    const TxlsXFormat* Find(std::uint16_t xf) const;

    // Column and strip styles: per sheet and name, per sheet and key.
    void SetFieldStyle(int sheet, const std::string& field, std::uint16_t xf);
    std::uint16_t FieldStyle(int sheet, const std::string& field) const;
    void SetStripStyle(int sheet, int key, std::uint16_t xf);
    std::uint16_t StripStyle(int sheet, int key) const;
    bool HasStripStyles() const { return !FStrip.empty(); }

    void WriteFonts(TBiffOut& out) const;
    void WriteFormats(TBiffOut& out) const;
    void WriteXFs(TBiffOut& out) const;
    static void WriteStyles(TBiffOut& out);

    int FontCount() const { return int(FFonts.size()); }
    int FormatCount() const { return int(FFormats.size()); }
    int XFCount() const { return int(FXFs.size()); }

private:
    std::vector<TxlsFont> FFonts;                  // indices 5, 6, ...
    std::vector<std::string> FFormats;             // indices 50, 51, ...
    std::vector<TxlsXFormat> FXFs;                 // indices 16, 17, ...
    std::map<std::string, std::uint16_t> FFields;  // sheet and lower-case name
    std::map<std::pair<int, int>, std::uint16_t> FStrip;
};

}  // namespace cb::tabexport
