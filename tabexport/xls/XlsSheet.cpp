/*
 * Keeps sheet-level state for the XLS exporter: option formats, explicit cells whose value follows
 * their declared type, whole-sheet copies, a sheet list that refuses removal while a workbook is
 * being written, and the text and box of cell notes. A TxlsCell always holds its value in the
 * variant alternative of its FCellType, and SetCellType reruns SetValue on the old value so a type
 * change converts it. Each TxlsSheet routes its column texts through its exporter's EscapeValue.
 * TxlsSheets owns its sheets and checks FWriting before Clear or Delete touch them.
 */
#include "tabexport/xls/XlsSheet.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/ValueFormat.h"
#include "tabexport/xls/TabExportXLS.h"

#include <algorithm>

namespace cb::tabexport {

// PrintWidth and RepeatedColumns are not copied here; Assign copies them itself.
void TXLSOptions::AssignFormats(const TXLSOptions& source) {
    HeaderFormat = source.HeaderFormat;
    CaptionsFormat = source.CaptionsFormat;
    DataFormat = source.DataFormat;
    AggregateFormat = source.AggregateFormat;
    FooterFormat = source.FooterFormat;
    HyperlinkFormat = source.HyperlinkFormat;
    NoteFormat = source.NoteFormat;
}

// The pattern is taken from the format settings at construction, e.g. short date "dd/MM/yyyy" and
// long time "hh:mm:ss" give "dd/MM/yyyy hh:mm:ss"; later changes to the settings do not reach
// existing cells.
TxlsCell::TxlsCell() {
    const auto& fs = cb::rtl::FormatSettings();
    DateTimeFormat = fs.ShortDateFormat + " " + fs.LongTimeFormat;
}

// The old value is saved first because SetValue picks its conversion from FCellType: "12.5"
// changed to ctNumeric becomes 12.5, and "abc" becomes 0.
void TxlsCell::SetCellType(TxlsCellType type) {
    TxlsValue old = FValue;
    FCellType = type;
    SetValue(old);
}

// Each branch leaves FValue in exactly one alternative: bool, double or std::string; an empty
// input gives false, the numeric default, or an empty string.
void TxlsCell::SetValue(const TxlsValue& value) {
    switch (FCellType) {
    case ctBoolean:
        if (auto b = std::get_if<bool>(&value)) {
            FValue = *b;
        } else if (auto d = std::get_if<double>(&value)) {
            // Any nonzero number is true, so 0.5 and -1 both give true.
            FValue = *d != 0;
        } else if (auto text = std::get_if<std::string>(&value)) {
            // "True" or "False" in any case, or a number (not 0: true).
            const std::string word = cb::rtl::Trim(*text);
            double n = 0;
            // " TRUE " gives true after trimming; a word such as "yes" that is neither and reads
            // as no number gives false.
            if (cb::rtl::SameText(word, "True"))
                FValue = true;
            else if (cb::rtl::SameText(word, "False"))
                FValue = false;
            else
                FValue = TryReadNumber(word, n) && n != 0;
        } else {
            FValue = false;
        }
        break;
    case ctDateTime:
    case ctNumeric: {
        // The default a failed conversion keeps: the value of cb::rtl::Date() for date-time cells,
        // 0 for numbers.
        double v = FCellType == ctDateTime ? cb::rtl::Date() : 0;
        if (auto d = std::get_if<double>(&value))
            v = *d;
        else if (auto b = std::get_if<bool>(&value))
            v = *b ? 1 : 0;
        else if (auto s = std::get_if<std::string>(&value)) {
            double r = 0;
            // Parsing follows the cell type; when it fails v keeps its default, so "n/a" in a
            // numeric cell stores 0.
            if (FCellType == ctNumeric ? TryReadNumber(*s, r) : TryReadDateTime(*s, r)) v = r;
        }
        FValue = v;
        break;
    }
    case ctString:
        // Booleans become "True" or "False", the words the boolean branch reads back, so bool to
        // string to bool keeps the value.
        if (auto s = std::get_if<std::string>(&value))
            FValue = *s;
        else if (auto d = std::get_if<double>(&value))
            FValue = cb::rtl::FloatToStr(*d);
        else if (auto b = std::get_if<bool>(&value))
            FValue = std::string(*b ? "True" : "False");
        else
            FValue = std::string();
        break;
    }
}

// The lambda captures this, and TxlsSheet cannot be copied, so the column model's transform always
// refers to its own sheet.
TxlsSheet::TxlsSheet(TTabExportXLS* exporter) : FExporter(exporter), FRow(&FColumns, &Formats) {
    // With no exporter, texts pass unchanged.
    FColumns.ValueTransform = [this](const std::string& s) { return FExporter ? FExporter->EscapeValue(s) : s; };
}

TxlsHyperlink& TxlsSheet::AddHyperlink() {
    // The item copies the current default format; later changes to Options do not restyle items
    // already added.
    Hyperlinks.emplace_back().Format = Options.HyperlinkFormat;
    // The reference points into the vector, so a later add may invalidate it.
    return Hyperlinks.back();
}

TxlsNote& TxlsSheet::AddNote() {
    Notes.emplace_back().Format = Options.NoteFormat;
    return Notes.back();
}

void TxlsSheet::Assign(const TxlsSheet& s) {
    Title = s.Title;
    // Of the options, the formats and the page layout; the page texts and
    // sheet title stay this sheet's own.
    Options.AssignFormats(s.Options);
    Options.PrintWidth = s.Options.PrintWidth;
    Options.RepeatedColumns = s.Options.RepeatedColumns;
    FieldFormats = s.FieldFormats;
    StripStyles = s.StripStyles;
    StripType = s.StripType;
    Images = s.Images;
    Cells = s.Cells;
    Hyperlinks = s.Hyperlinks;
    Notes = s.Notes;
    Charts = s.Charts;
    MergedCells = s.MergedCells;
    Background.Assign(s.Background);
    AutoCalcColWidth = s.AutoCalcColWidth;
    ExportSource = s.ExportSource;
    // The sources are not owned, so after Assign both sheets read the same data set, grid or
    // custom source.
    DataSet = s.DataSet;
    ListView = s.ListView;
    DBGrid = s.DBGrid;
    StringGrid = s.StringGrid;
    CustomSource = s.CustomSource;
    ExportedFields = s.ExportedFields;
    Header = s.Header;
    Captions = s.Captions;
    Footer = s.Footer;
    UserFormats = s.UserFormats;
    ColumnsWidth = s.ColumnsWidth;
    // FRow keeps pointing at this sheet's own Formats, which now hold the copied values.
    Formats = s.Formats;
    HeaderRows = s.HeaderRows;
    FooterRows = s.FooterRows;
    StartDataCol = s.StartDataCol;
    AllowCaptions = s.AllowCaptions;
    GoToFirstRecord = s.GoToFirstRecord;
    OnlyVisibleFields = s.OnlyVisibleFields;
    ExportRecCount = s.ExportRecCount;
    SkipRecCount = s.SkipRecCount;
    CurrentRecordOnly = s.CurrentRecordOnly;
    AutoCalcStrType = s.AutoCalcStrType;
    // The working state (Columns, Row, Source, CurrentRow, RecordCounter) is not copied.
    CaptionRow = s.CaptionRow;
}

void TxlsSheets::Clear() {
    // Checked before anything changes, so a refused call leaves the list intact.
    if (FWriting > 0) throw ETabExportError("The sheets of a workbook cannot be removed while it is written");
    FItems.clear();
}

void TxlsSheets::Delete(int index) {
    if (FWriting > 0) throw ETabExportError("The sheets of a workbook cannot be removed while it is written");
    // Delete(-1) and Delete(Count()) throw, naming the index; a valid index destroys the sheet,
    // since FItems owns it.
    if (index < 0 || index >= Count())
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    FItems.erase(FItems.begin() + index);
}

TxlsSheet& TxlsSheets::Add() {
    FItems.push_back(std::make_unique<TxlsSheet>(FExporter));
    // Numbered by the count after the push: the first sheet added to an empty list is "Sheet 1".
    FItems.back()->Title = "Sheet " + std::to_string(FItems.size());
    return *FItems.back();
}

bool TxlsNote::IsValid() const {
    // Text() is trimmed, so a note made only of blank lines is invalid.
    return Col >= 1 && Col <= 255 && Row >= 1 && !Text().empty();
}

void TxlsNote::GetAnchor(TxlsAnchor& anchor) const {
    // Reset so that every offset is zero.
    anchor = TxlsAnchor();
    // In 64 bits: any int lands on the sheet.
    anchor.LeftCol = std::uint16_t(std::clamp<long long>(Col, 0, 255));
    // Row 10 gives TopRow 8; Row 1 gives -1, clamped to 0.
    anchor.TopRow = std::uint16_t(std::clamp<long long>(Row - 2LL, 0, 65535));
    // Col 5 gives columns 5 to 7; Col 254 gives RightCol 255 after clamping.
    anchor.RightCol = std::uint16_t(std::clamp<long long>(Col + 2LL, 0, 255));
    // TopRow is promoted to int, so adding 5 cannot wrap; TopRow 65535 gives BottomRow 65535.
    anchor.BottomRow = std::uint16_t(std::min(anchor.TopRow + 5, 65535));
}

// Lines "  Hi\r", "there" and "" join to "  Hi\nthere\n" and are returned as "Hi\nthere".
std::string TxlsNote::Text() const {
    std::string joined;
    for (int i = 0; i < Lines.Count(); ++i) {
        if (i) joined += '\n';
        for (char c : Lines[i])
            if (c != '\r') joined += c;
    }
    // Trimmed of blanks and control characters at both ends.
    size_t b = 0, e = joined.size();
    while (b < e && static_cast<unsigned char>(joined[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(joined[e - 1]) <= ' ') --e;
    return joined.substr(b, e - b);
}

}  // namespace cb::tabexport
