/*
 * Collects the fonts, number formats and cell styles (XF) that a workbook's cells need, and writes
 * them as BIFF records. GetCellStyle is the entry point: it returns the XF of an identical
 * registered style, or it stores the font and format once each and appends a new XF. Registered
 * numbers follow the fixed built-ins: fonts from 5, formats from 50, XFs from 16. The Write
 * methods emit what the lists hold at that moment, in list order, which is the order the stored
 * indexes assume. The field and strip maps remember XF numbers per sheet so that columns and
 * strips can reuse them.
 */
#include "tabexport/xls/XlsStyles.h"

#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/TabExportTypes.h"
#include "tabexport/core/Utf.h"
#include "tabexport/xls/BiffStream.h"

#include <algorithm>

namespace cb::tabexport {

namespace {

// Texts of FONT and FORMAT records are at most 255 characters.
constexpr std::size_t kMaxRecordText = 255;
constexpr std::size_t kMaxFontName = 31;

void WriteFont(TBiffOut& out, const TxlsFont& f) {
    TBiffBody b;
    // A font's name has 1 to 31 characters, as the fonts of the system are named.
    std::u16string name = Utf8ToUtf16(Utf16Left(f.Name.empty() ? std::string("arial") : f.Name, kMaxFontName));
    // The size is in points, clamped to 1-409 and stored in twentieths of a point: 10 pt writes
    // 200.
    b.U16(std::uint16_t(std::clamp(f.Size, 1, 409) * 20));
    std::uint16_t options = 0;
    // Only italic and strikeout go in the option bits; bold is written as weight 700 against 400.
    if (f.Style & xfsItalic) options |= 0x0002;
    if (f.Style & xfsStrikeOut) options |= 0x0008;
    b.U16(options);
    b.U16(XlsColorInfo(f.Color).Palette);
    b.U16((f.Style & xfsBold) ? 700 : 400);
    b.U16(std::uint16_t(std::clamp(int(f.Script), int(fscNone), int(fscSubscript))));
    static const std::uint8_t kUnderline[] = {0, 1, 2, 0x21, 0x22};
    // Clamping to 0-4 keeps the index inside the five-entry table; larger values take the last
    // entry.
    b.U8(kUnderline[std::clamp(int(f.Underline), 0, 4)]);
    b.U8(0);
    b.U8(std::uint8_t(std::clamp(f.Charset, 0, 255)));
    b.U8(0);
    // The name's length in UTF-16 units fits one byte because it is at most 31; a flag byte and
    // the UTF-16 text follow.
    b.U8(std::uint8_t(name.size()));
    b.U8(1);
    b.Utf16(name);
    out.Record(biff::kFONT, b);
}

// Sheet 2 with field "Amount" gives "2:amount", so lookups ignore the case of field names.
std::string FieldKey(int sheet, const std::string& field) {
    return std::to_string(sheet) + ":" + cb::rtl::LowerCase(field);
}

}  // namespace

std::uint16_t TxlsStyles::GetCellStyle(const std::string& formatText, const TxlsFormat* format) {
    std::string text = formatText.empty() ? "General" : formatText;
    // Plain "General" with no format is the built-in XF 15; nothing is registered.
    if (text == "General" && !format) return kDefaultXF;
    // The length is counted in UTF-16 units; the message shows the first 40.
    if (Utf16Length(text) > kMaxRecordText)
        throw ETabExportError("The number format '" + Utf8Left(text, 40) + "...' is longer than 255 characters");
    TxlsXFormat x;
    if (text != "General") x.FormatText = text;
    if (format) {
        // A font that differs from the default font is kept as it is.
        if (!(format->Font == TxlsFont())) x.Font = format->Font;
        x.Borders = format->Borders;
        x.Fill = format->Fill;
        x.Alignment = format->Alignment;
        x.Wrap = format->Wrap;
    }
    // The search compares everything except the numbers, which follow from Font and FormatText, so
    // equal requests always return the same XF.
    for (const auto& e : FXFs)
        if (e.Font == x.Font && e.FormatText == x.FormatText && e.Borders == x.Borders && e.Fill == x.Fill &&
            e.Alignment == x.Alignment && e.Wrap == x.Wrap)
            return e.XF;
    if (x.Font) {
        // Fonts are deduplicated on their own: two XFs that differ only in borders share one FONT
        // record.
        auto it = std::find(FFonts.begin(), FFonts.end(), *x.Font);
        if (it == FFonts.end()) {
            FFonts.push_back(*x.Font);
            it = FFonts.end() - 1;
        }
        // FFonts[i] is font index 5 + i, matching WriteFonts, which writes four defaults first and
        // then FFonts in order.
        x.FontIndex = 5 + int(it - FFonts.begin());
    }
    if (!x.FormatText.empty()) {
        auto it = std::find(FFormats.begin(), FFormats.end(), x.FormatText);
        if (it == FFormats.end()) {
            FFormats.push_back(x.FormatText);
            it = FFormats.end() - 1;
        }
        // FFormats[i] is number 50 + i, the number WriteFormats writes for it.
        x.FormatIndex = 50 + int(it - FFormats.begin());
    }
    // Throws once the list holds 3984 entries, so XF numbers run from 16 to at most 3999.
    if (FXFs.size() >= 4000 - 16) throw ETabExportError("The workbook uses more cell styles than an XLS file holds");
    x.XF = std::uint16_t(16 + FXFs.size());
    FXFs.push_back(std::move(x));
    return FXFs.back().XF;
}

const TxlsXFormat* TxlsStyles::Find(std::uint16_t xf) const {
    // Built-ins (below 16) and numbers past the list both give null; the subtraction is unsigned
    // only after xf >= 16 is checked.
    if (xf < 16 || xf - 16u >= FXFs.size()) return nullptr;
    return &FXFs[xf - 16u];
}

void TxlsStyles::SetFieldStyle(int sheet, const std::string& field, std::uint16_t xf) {
    // try_emplace keeps the first style set for a sheet and field name; later calls are ignored,
    // while SetStripStyle overwrites.
    FFields.try_emplace(FieldKey(sheet, field), xf);
}

std::uint16_t TxlsStyles::FieldStyle(int sheet, const std::string& field) const {
    auto it = FFields.find(FieldKey(sheet, field));
    // Unknown fields fall back to XF 15.
    return it == FFields.end() ? kDefaultXF : it->second;
}

void TxlsStyles::SetStripStyle(int sheet, int key, std::uint16_t xf) {
    FStrip[{sheet, key}] = xf;
}

std::uint16_t TxlsStyles::StripStyle(int sheet, int key) const {
    auto it = FStrip.find({sheet, key});
    return it == FStrip.end() ? kDefaultXF : it->second;
}

void TxlsStyles::WriteFonts(TBiffOut& out) const {
    for (int i = 0; i < 4; ++i) WriteFont(out, TxlsFont());
    for (const auto& f : FFonts) WriteFont(out, f);
}

void TxlsStyles::WriteFormats(TBiffOut& out) const {
    for (size_t i = 0; i < FFormats.size(); ++i) {
        TBiffBody b;
        std::u16string text = Utf8ToUtf16(FFormats[i]);
        b.U16(std::uint16_t(50 + i));
        b.U16(std::uint16_t(text.size()));
        b.U8(1);
        b.Utf16(text);
        out.Record(biff::kFORMAT, b);
    }
}

namespace {

// The 20-byte body of an XF record, with little-endian accessors by byte offset.
struct TXFBytes {
    std::uint8_t B[20] = {};
    void Set16(int off, std::uint16_t v) { cb::rtl::SetLE16(B + off, v); }
    std::uint16_t Get16(int off) const { return cb::rtl::GetLE16(B + off); }
    void Set32(int off, std::uint32_t v) { cb::rtl::SetLE32(B + off, v); }
    std::uint32_t Get32(int off) const { return cb::rtl::GetLE32(B + off); }
};

TXFBytes BuiltInXF(int font, std::uint16_t typeProt, std::uint16_t attr) {
    TXFBytes x;
    x.Set16(0, std::uint16_t(font));
    x.Set16(4, typeProt);
    x.B[6] = 0x20;
    x.Set16(8, attr);
    x.Set16(18, 0x20C0);
    return x;
}

}  // namespace

void TxlsStyles::WriteXFs(TBiffOut& out) const {
    // The 16 fixed XFs in order; XF 15, kDefaultXF, gets the same body every registered XF starts
    // from.
    for (int i = 0; i < 16; ++i) {
        TXFBytes x;
        if (i == 0)
            x = BuiltInXF(0, 0xFFF5, 0x0000);
        else if (i <= 2)
            x = BuiltInXF(1, 0xFFF5, 0xF400);
        else if (i <= 4)
            x = BuiltInXF(2, 0xFFF5, 0xF400);
        else if (i <= 14)
            x = BuiltInXF(0, 0xFFF5, 0xF400);
        else
            x = BuiltInXF(1, 0x0001, 0x0000);
        out.Record(biff::kXF, x.B, 20);
    }
    for (const auto& e : FXFs) {
        // Each registered XF starts as XF 15's body, so the parts it leaves unset match the
        // default cell.
        TXFBytes x = BuiltInXF(1, 0x0001, 0x0000);
        // Masked to 7 bits because each colour field below is 7 bits wide.
        auto pal = [](TxlsColor c) { return std::uint32_t(XlsColorInfo(c).Palette & 0x7F); };
        // Line styles 0-13, patterns 0-18, alignments as listed: a value
        // past them is the last one, never a neighbour's bits.
        auto line = [](const TxlsBorder& br) {
            return std::uint32_t(std::clamp(int(br.Style), 0, int(bstSlantedDashDot)));
        };
        x.Set16(8, x.Get16(8) | 0x4000);
        // Background in bits 0-6, foreground in bits 7-13.
        x.Set16(18, std::uint16_t(pal(e.Fill.Background) | (pal(e.Fill.Foreground) << 7)));
        // This overwrites the whole word at 14, so it must come before the border colours are OR'd
        // into it.
        x.Set32(14, std::uint32_t(std::clamp(int(e.Fill.Pattern), 0, int(ptThinThinSpots))) << 26);
        if (e.FontIndex >= 0) {
            x.Set16(8, x.Get16(8) | 0x0800);
            x.Set16(0, std::uint16_t(e.FontIndex));
        }
        if (e.FormatIndex >= 0) x.Set16(2, std::uint16_t(e.FormatIndex));
        const TxlsBorders& b = e.Borders;
        if (b.Any()) {
            x.Set16(8, x.Get16(8) | 0x2000);
            // A side with no line gets colour 0, so a colour set on bstNone leaves no trace.
            auto col = [&](const TxlsBorder& br) { return br.Style == bstNone ? 0u : pal(br.Color); };
            // Four 4-bit styles: left in bits 0-3, right 4-7, top 8-11, bottom 12-15; style 1 on
            // every side gives 0x1111.
            x.Set16(10,
                    std::uint16_t(line(b.Left) | (line(b.Right) << 4) | (line(b.Top) << 8) | (line(b.Bottom) << 12)));
            std::uint32_t c12 = col(b.Left) | (col(b.Right) << 7);
            if (b.DiagDown.Style != bstNone) c12 |= 1u << 14;
            if (b.DiagUp.Style != bstNone) c12 |= 1u << 15;
            x.Set16(12, std::uint16_t(c12));
            std::uint32_t c14 = x.Get32(14) | col(b.Top) | (col(b.Bottom) << 7);
            if (b.DiagDown.Style != bstNone || b.DiagUp.Style != bstNone) {
                // Only one diagonal style and colour fit; with both diagonals set, DiagDown's is
                // used.
                const TxlsBorder& d = b.DiagDown.Style != bstNone ? b.DiagDown : b.DiagUp;
                c14 |= (pal(d.Color) << 14) | (line(d) << 21);
            }
            x.Set32(14, c14);
        }
        x.Set16(8, x.Get16(8) | 0x1000);
        x.B[6] = std::uint8_t(std::clamp(int(e.Alignment.Horizontal), 0, int(halFill)) | (e.Wrap ? 8 : 0) |
                              (std::clamp(int(e.Alignment.Vertical), 0, int(valJustify)) << 4));
        // The indent fills the low four bits of byte 8; the high bits are kept.
        x.B[8] = std::uint8_t((x.B[8] & 0xF0) | std::clamp(e.Alignment.Indent, 0, 15));
        out.Record(biff::kXF, x.B, 20);
    }
}

void TxlsStyles::WriteStyles(TBiffOut& out) {
    // Each record pairs the XF word from kStyleXf with the id at the same position; it depends on
    // no registered style.
    static const std::uint16_t kStyleXf[6] = {0x8010, 0x8011, 0x8012, 0x8013, 0x8000, 0x8014};
    static const std::uint8_t kStyleId[6] = {3, 6, 4, 7, 0, 5};
    for (int i = 0; i < 6; ++i) {
        std::uint8_t b[4] = {0, 0, kStyleId[i], 0xFF};
        cb::rtl::SetLE16(b, kStyleXf[i]);
        out.Record(biff::kSTYLE, b, 4);
    }
}

}  // namespace cb::tabexport
