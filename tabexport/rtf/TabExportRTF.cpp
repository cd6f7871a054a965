#include "tabexport/rtf/TabExportRTF.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/ColumnBands.h"
#include "tabexport/rtf/RTFWriter.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace cb::tabexport {

namespace {

// A4 in twips, the page's margins, and where the table begins.
constexpr long long kPortraitWidth = 11906;
constexpr long long kPortraitHeight = 16838;
constexpr long long kPageMargin = 1134;  // 2 cm
constexpr long long kTableLeft = 36;
// About the height of a row of 10-point text, for what header rows may take.
constexpr long long kRowHeight = 300;
// The largest font a document sets (1638 points), in pixels.
constexpr int kMaxFontPixels = 1638 * 96 / 72;
// A row caption repeated where its block goes on.
constexpr cb::gfx::TColor kContinuedCaptionColor = 0x808080;

}  // namespace

void TrtfStyle::SetDefault() {
    Font.SetName("Arial");
    Font.SetSize(10);
    Font.SetStyle(0);
    Font.SetColor(0);
    BackgroundColor = 0xFFFFFF;
    HighlightColor = 0xFFFFFF;
    AllowHighlight = false;
    AllowBackground = true;
    Alignment = talLeft;
}

void TrtfStyle::Assign(const TrtfStyle& other) {
    if (this == &other) return;
    Font.Assign(other.Font);
    BackgroundColor = other.BackgroundColor;
    HighlightColor = other.HighlightColor;
    AllowHighlight = other.AllowHighlight;
    AllowBackground = other.AllowBackground;
    Alignment = other.Alignment;
}

TRTFOptions::TRTFOptions() {
    CaptionStyle.Font.SetStyle(cb::gfx::fsBold);
    CaptionStyle.Alignment = talCenter;
}

std::string TrtfStyleText::Look() const {
    std::string s = Font + Color + Flags;
    if (!s.empty()) s += ' ';
    return s;
}

std::unique_ptr<TTabExportWriter> TTabExportRTF::CreateWriter(cb::rtl::TStream& stream) {
    return std::make_unique<TTabRTFWriter>(this, &stream);
}

TTabRTFWriter& TTabExportRTF::W() {
    return *static_cast<TTabRTFWriter*>(Writer());
}

std::string TTabExportRTF::EscapeText(const std::string& text) {
    // A CR LF pair starts another paragraph in the cell; a lone line
    // break is a line break within one.
    std::string out;
    for (size_t from = 0;;) {
        const size_t pair = text.find("\r\n", from);
        out += RTFEscape(text.substr(from, pair == std::string::npos ? std::string::npos : pair - from));
        if (pair == std::string::npos) return out;
        out += " \\par ";
        from = pair + 2;
    }
}

TrtfStyleText TTabExportRTF::StyleToRTF(const TrtfStyle& style) {
    TrtfStyleText t;
    switch (style.Alignment) {
    case talRight:
        t.Alignment = "\\qr";
        break;
    case talCenter:
        t.Alignment = "\\qc";
        break;
    case talFill:
        t.Alignment = "\\qj";
        break;
    default:
        t.Alignment = "\\ql";
    }
    t.Font = W().FontToRTF(style.Font, false);
    t.Color = W().ColorToRTF(style.Font.Color(), 0);
    if (style.Font.Bold()) t.Flags += "\\b";
    if (style.Font.Italic()) t.Flags += "\\i";
    if (style.Font.Underline()) t.Flags += "\\ul";
    if (style.Font.StrikeOut()) t.Flags += "\\strike";
    if (style.AllowBackground) t.Background = W().ColorToRTF(style.BackgroundColor, 1);
    if (style.AllowHighlight) t.Highlight = W().ColorToRTF(style.HighlightColor, 2);
    return t;
}

void TTabExportRTF::WriteLinesBlock(const cb::rtl::TStringList& lines, const TrtfStyleText& style, bool leading) {
    if (lines.Count() == 0) return;
    std::string background = style.Background.empty() ? std::string() : style.Background + " ";
    if (leading) W().WritePar();
    W().WriteLine("{" + style.Alignment + background);
    for (int i = 0; i < lines.Count(); ++i) {
        // the lines carry the user's titles: escaped like every other text
        W().WriteLine("{" + style.Highlight + style.Look() + RTFEscape(lines[i]) + "}");
        W().WritePar();
    }
    W().WriteLine("}");
}

void TTabExportRTF::BeginExport() {
    TTabExportFormatText::BeginExport();
    auto& w = W();
    w.ClearTables();
    w.AddFont(Options.CaptionStyle.Font.Name());
    w.AddFont(Options.DataStyle.Font.Name());
    w.AddColor(0);
    const bool landscape = LayOutColumns();
    FRecordsWritten = 0;
    // Every font and colour joins its table before the tables are written:
    // one met later would move the whole document written so far.
    CollectStyles();

    w.WriteGroupBegin();
    w.WriteHeader();
    w.WriteFontTable();
    w.WriteColorTable();
    w.FontToRTF(Options.DataStyle.Font, true);
    if (landscape) {
        w.WriteLine("\\landscape");
        w.WriteLine("\\paperw" + std::to_string(kPortraitHeight));
        w.WriteLine("\\paperh" + std::to_string(kPortraitWidth));
    } else {
        w.WriteLine("\\paperw" + std::to_string(kPortraitWidth));
        w.WriteLine("\\paperh" + std::to_string(kPortraitHeight));
    }
    const std::string margin = std::to_string(kPageMargin);
    w.WriteLine("\\margl" + margin + "\\margr" + margin + "\\margt" + margin + "\\margb" + margin);
    WriteLinesBlock(Header, FHeaderLook, false);
    w.WritePar();
}

bool TTabExportRTF::LayOutColumns() {
    // Cell widths from the caption font's "X"; the page turns, and the
    // table is cut into bands, where it is wider than the page.
    cb::gfx::TBitmap bitmap(1, 1);
    bitmap.Canvas().Font().Assign(Options.CaptionStyle.Font);
    // A font larger than a document sets is measured at the largest it sets.
    const int height = Options.CaptionStyle.Font.Height();
    bitmap.Canvas().Font().SetHeight(std::clamp(height, -kMaxFontPixels, kMaxFontPixels));
    const long long x = std::max(bitmap.Canvas().TextWidth("X"), 1);
    FCellWidths.clear();
    long long total = 0;
    for (int i = 0; i < Columns().Count(); ++i) {
        FCellWidths.push_back(static_cast<long long>(std::max(Columns().GetColumn(i).Width, 0)) * x * 15 + 10);
        total += FCellWidths.back();
    }
    const bool landscape =
        Options.PageOrientation == poLandscape || total > kPortraitWidth - 2 * kPageMargin - kTableLeft;
    const long long pageWidth = (landscape ? kPortraitHeight : kPortraitWidth) - 2 * kPageMargin - kTableLeft;
    const long long pageHeight = (landscape ? kPortraitWidth : kPortraitHeight) - 2 * kPageMargin;
    std::vector<int> widths;
    for (long long cw : FCellWidths) widths.push_back(int(std::min<long long>(cw, 1 << 30)));
    TColumnBands bands = ColumnBands(widths, int(pageWidth), Options.RepeatedColumns);
    for (size_t i = 0; i < FCellWidths.size(); ++i) FCellWidths[i] = bands.Widths[i];
    FBands = std::move(bands.Bands);
    FLead = size_t(bands.Lead);
    // Rows that head every page may take half of it.
    FHeadRecords = std::max(Options.RepeatedRecords, 0);
    if ((static_cast<long long>(FHeadRecords) + (AllowCaptions ? 1 : 0)) * kRowHeight > pageHeight / 2)
        FHeadRecords = 0;
    return landscape;
}

void TTabExportRTF::CollectStyles() {
    // In the order the document meets them: the header, the captions, each
    // record's cells, the continued captions' grey and the footer.
    TrtfStyle header = Options.HeaderStyle;
    Tell(OnGetHeaderStyle, *this, header);
    FHeaderLook = StyleToRTF(header);
    FCaptions = THeldRow();
    if (AllowCaptions)
        for (int i = 0; i < Columns().Count(); ++i) {
            FCaptions.Cells.push_back(GetColCaption(i));
            FCaptions.Empty.push_back(Columns().GetColumn(i).Caption.empty());
        }
    // The records the loop reads, without their values: a style is asked
    // for by record and column.
    const std::vector<int> noValues;
    ReadRecords(
        StartBookmark(),
        [&](int) {
            for (int i = 0; i < Columns().Count(); ++i) StyleToRTF(DataStyleOf(i));
            // an Abort from a style handler is asked about as the loop asks
            return !Aborted() || CanContinue();
        },
        &noValues);
    if (Options.RepeatedColumns > 0 && OnGetRowCaption) W().ColorToRTF(kContinuedCaptionColor, 0);
    // The footer's own style; its handler is asked when the footer is
    // written, after the last record.
    StyleToRTF(Options.FooterStyle);
}

TrtfStyle TTabExportRTF::DataStyleOf(int position) {
    const TrtfStyles& strips = Options.StripStyles;
    TrtfStyle style;
    if (Options.StripType != stNone && !strips.empty()) {
        int n = Options.StripType == stCol ? position : RecordCounter();
        style = strips[static_cast<size_t>(n) % strips.size()];
    } else {
        style = Options.DataStyle;
    }
    if (OnGetDataStyle) {
        // The handler is handed the column's alignment: one that only
        // colours the cell leaves it standing as its column aligns it.
        if (position >= 0 && position < Columns().Count()) {
            const TTabExportColAlign align = Columns().GetColumn(position).ColAlign;
            style.Alignment = align == ecaRight ? talRight : align == ecaCenter ? talCenter : talLeft;
        }
        Tell(OnGetDataStyle, *this, SkipRecCount + RecordCounter(), position, style);
    }
    return style;
}

void TTabExportRTF::InsertCaption(THeldRow& row, size_t col, const std::string& caption,
                                  std::optional<cb::gfx::TColor> color) {
    std::string& cell = row.Cells[col];
    const size_t end = cell.rfind("}\\cell");
    if (end == std::string::npos) return;
    std::string text = EscapeText(caption);
    if (color) text = "{" + W().ColorToRTF(*color, 0) + " " + text + "}";
    cell.insert(end, text);
    row.Empty[col] = false;
}

std::string TTabExportRTF::RowDefinition(const std::vector<int>& band, bool heads) const {
    // Word processors read a row's cells from the row definition before it:
    // it is written before every row.
    // A row is kept whole on a page: its captions stay beside its values.
    std::string s = "\\trowd\\trql\\trgaph0\\trleft" + std::to_string(kTableLeft) + "\\trkeep";
    if (heads) s += "\\trhdr";
    s += "\r\n";
    long long right = kTableLeft;
    for (int c : band) {
        // Single lines of a given width: word processors that know no
        // thick-border style without a width draw none at all.
        s += "\\clbrdrl\\brdrs\\brdrw15 \\clbrdrr\\brdrs\\brdrw15 \\clbrdrt\\brdrs\\brdrw15 "
             "\\clbrdrb\\brdrs\\brdrw15\r\n";
        right += FCellWidths[size_t(c)];
        s += "\\cellx" + std::to_string(right) + "\r\n";
    }
    return s;
}

void TTabExportRTF::WriteTableRow(const std::vector<std::string>& cells, const std::vector<int>& band, bool heads) {
    std::string row = RowDefinition(band, heads);
    for (int c : band)
        if (size_t(c) < cells.size()) row += cells[size_t(c)];
    W().WriteLine(row + "\\row");
}

void TTabExportRTF::BeforeExport() {
    W().FontToRTF(Options.DataStyle.Font, true);
}

void TTabExportRTF::WriteCaptionRow() {
    W().FontToRTF(Options.CaptionStyle.Font, true);
    WriteTableRow(FCaptions.Cells, FBands.front(), true);
}

std::string TTabExportRTF::GetColCaption(int index) {
    const TTabExportColumn& column = Columns().GetColumn(index);
    std::string text = EscapeText(column.Caption);
    TTabExportColAlign align = Options.CaptionStyle.Alignment == talRight    ? ecaRight
                               : Options.CaptionStyle.Alignment == talCenter ? ecaCenter
                                                                             : ecaLeft;
    if (Options.CaptionAligns.Count() > 0) {
        int i = Options.CaptionAligns.IndexOfName(column.Name);
        if (i >= 0) {
            std::string v = cb::rtl::UpperCase(Options.CaptionAligns.ValueFromIndex(i));
            if (!v.empty()) align = v[0] == 'C' ? ecaCenter : v[0] == 'R' ? ecaRight : ecaLeft;
        }
    }
    TrtfStyle style = Options.CaptionStyle;
    Tell(OnGetCaptionStyle, *this, index, style);
    TrtfStyleText t = StyleToRTF(style);
    return "\\pard\\intbl\\li30\\ri30" + t.Background + W().AlignToStr(align) + "{" + t.Highlight + t.Look() + text +
           "}\\cell";
}

void TTabExportRTF::GetColData(TTabExportCol& col, std::string& text) {
    const int position = col.ColumnIndex();
    const TrtfStyle style = DataStyleOf(position);
    TrtfStyleText t = StyleToRTF(style);
    const bool known = position >= 0 && position < Columns().Count();
    // A cell's style handler decides its alignment (handed its column's);
    // else its column does.
    TTabExportColAlign align = known ? Columns().GetColumn(position).ColAlign : ecaLeft;
    if (OnGetDataStyle)
        align = style.Alignment == talRight ? ecaRight : style.Alignment == talCenter ? ecaCenter : ecaLeft;
    // the value formatter leaves boolean texts as the user set them
    if (known &&
        (Columns().GetColumn(position).ColType == ectBoolean || Columns().GetColumn(position).ColType == ectUnknown))
        text = EscapeText(text);
    if (known && size_t(position) < FRow.Empty.size()) FRow.Empty[size_t(position)] = text.empty();
    // The highlight is a character property: inside the cell's group, as in
    // a caption cell, it marks this text only (before the group it went on
    // through the following cells, rows and the footer).
    text = "\\pard\\intbl\\li30\\ri30" + t.Background + W().AlignToStr(align) + "{" + t.Highlight + t.Look() + text +
           "}\\cell";
}

void TTabExportRTF::FillHeldRow(int recNo, const std::vector<int>& columns) {
    // Only the columns written are formatted and looked at; the others keep
    // what they held.
    const size_t n = size_t(Row().Count());
    FRow.RecNo = recNo;
    FRow.Cells.resize(n);
    FRow.Empty.assign(n, true);
    for (int c : columns)
        if (c >= 0 && size_t(c) < n) FRow.Cells[size_t(c)] = Row().GetCol(c).GetExportedValue(true);
}

void TTabExportRTF::WriteRecord(size_t band) {
    const std::vector<int>& columns = FBands[band];
    const bool heads = FRow.RecNo < FHeadRecords;
    // The reader lays the pages out: a row caption stands again, greyed,
    // in every record its block goes on to, whichever page that lands on.
    if (FRow.RecNo >= std::max(Options.RepeatedRecords, 0) && OnGetRowCaption) {
        for (int c : columns) {
            if (c >= Options.RepeatedColumns || size_t(c) >= FRow.Cells.size() || !FRow.Empty[size_t(c)]) continue;
            std::string caption;
            Tell(OnGetRowCaption, *this, FRow.RecNo, c, caption);
            if (!caption.empty()) InsertCaption(FRow, size_t(c), caption, kContinuedCaptionColor);
        }
    }
    // A header record's captions that the band's beginning cut off stand again.
    for (size_t k = FLead; band > 0 && heads && k < columns.size() && OnGetBandCaption; ++k) {
        const size_t c = size_t(columns[k]);
        if (c >= FRow.Cells.size() || !FRow.Empty[c]) continue;
        std::string caption;
        Tell(OnGetBandCaption, *this, FRow.RecNo, int(c), columns[FLead], caption);
        if (!caption.empty()) InsertCaption(FRow, c, caption, std::nullopt);
    }
    WriteTableRow(FRow.Cells, columns, heads);
}

void TTabExportRTF::WriteDataRow() {
    RecordWritten();
    FillHeldRow(FRecordsWritten++, FBands.front());
    WriteRecord(0);
}

void TTabExportRTF::WriteLaterBands() {
    // Each band a table of its own, in a section of its own (a new page;
    // word processors lay a section out apart), its records read again.
    for (size_t b = 1; b < FBands.size(); ++b) {
        W().WriteLine("\\pard\\sect");
        if (AllowCaptions) WriteTableRow(FCaptions.Cells, FBands[b], true);
        int written = 0;
        ReadWrittenRecords(
            [&](int) {
                FillHeldRow(written++, FBands[b]);
                WriteRecord(b);
            },
            &FBands[b]);
    }
}

void TTabExportRTF::EndExport() {
    // Not when the export was stopped or failed: its file is not kept.
    if (!FAborted && std::uncaught_exceptions() == 0) WriteLaterBands();
    W().WriteLine("\\pard");
    TrtfStyle footer = Options.FooterStyle;
    Tell(OnGetFooterStyle, *this, footer);
    WriteLinesBlock(Footer, StyleToRTF(footer), true);
    W().WriteGroupEnd();
    TTabExportFormatText::EndExport();
}

}  // namespace cb::tabexport
