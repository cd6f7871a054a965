#include "tabexport/xls/TabExportXLS.h"

#include "platform/desktop/FreeableWidget.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/ColumnBands.h"
#include "tabexport/core/Utf.h"
#include "tabexport/core/ValueFormat.h"
#include "tabexport/xls/BiffStream.h"
#include "tabexport/xls/CompoundFile.h"
#include "tabexport/xls/SstStrings.h"
#include "tabexport/xls/TextMeasure.h"
#include "tabexport/xls/XlsChart.h"
#include "tabexport/xls/XlsDrawing.h"
#include "tabexport/xls/XlsHyperlink.h"
#include "tabexport/xls/XlsNumberFormat.h"
#include "tabexport/xls/XlsStyles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace cb::tabexport {

namespace {

constexpr int kMaxRows = 65536;
constexpr int kMaxCols = TTabExportXLS::kMaxColumns;
// HEADER and FOOTER texts are at most 255 characters (UTF-16 units).
constexpr std::size_t kMaxHeaderText = 255;
// Integers from this magnitude on are not all held exactly by a number cell.
constexpr long long kExactInDouble = 1LL << 53;
// A whole number of any length, signed or not, whose magnitude a number
// cell cannot hold exactly (2^53 and past, 64 bits and past included).
bool WholeNumberPastDouble(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (text.size() != 16) return text.size() > 16;  // 2^53 has 16 digits
    return std::stoll(std::string(text)) >= kExactInDouble;
}
// Ranges of one MERGEDCELLS record.
constexpr std::size_t kMergedPerRecord = 1027;

// The row, column and XF index that open a cell record.
void CellHead(std::uint8_t* out, int row, int col, std::uint16_t xf) {
    cb::rtl::SetLE16(out, std::uint16_t(row));
    cb::rtl::SetLE16(out + 2, std::uint16_t(col));
    cb::rtl::SetLE16(out + 4, xf);
}

struct TBoundSheet {
    int Index = 0;
    std::string Name;
    std::uint64_t BofPos = 0;
    std::uint64_t DimPos = 0;
    int FirstRow = -1, LastRow = -1, FirstCol = -1, LastCol = -1;
    void Widen(int r, int c) {
        FirstRow = FirstRow < 0 ? r : std::min(FirstRow, r);
        LastRow = std::max(LastRow, r);
        FirstCol = FirstCol < 0 ? c : std::min(FirstCol, c);
        LastCol = std::max(LastCol, c);
    }
};

// A sum, average, minimum or maximum (anything else is none).
bool IsAggregate(TxlsAggregate a) {
    return a >= aggSum && a <= aggMax;
}

// A count as a message shows it ("65,537").
std::string Count(long long n) {
    return cb::rtl::FormatFloat("#,##0", double(n));
}

// The number format of a column's cells: a date or time column's picture
// as the spreadsheet reads it.
std::string ColumnNumberFormat(const TTabExportColumn& column) {
    switch (column.ColType) {
    case ectDate:
    case ectTime:
    case ectDateTime:
        return SheetDateTimeFormat(column.Format);
    default:
        return column.Format;
    }
}

// A handler freed the object a sheet reads since the export checked it (a
// widget whose deletion waits reads as gone too): the sheet cannot be
// written whole, and the export fails.
void CheckSourceStays(const TExportSource& src) {
    bool went = !src.IsAssigned();
    switch (src.Kind) {
    case esDataSet:
        went = went || cb::desktop::IsGone(src.DataSet.data());
        break;
    case esListView:
        went = went || cb::desktop::IsGone(src.ListView.data());
        break;
    case esDBGrid:
        went = went || cb::desktop::IsGone(src.DBGrid.data());
        break;
    case esStringGrid:
        went = went || cb::desktop::IsGone(src.StringGrid.data());
        break;
    case esCustom:
        break;
    }
    if (went) throw ETabExportError("Export source (" + src.Name() + ") went while the workbook was written");
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> pieces;
    std::string cur;
    for (char c : line) {
        if (c == '\t') {
            pieces.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) pieces.push_back(cur);
    return pieces;
}

}  // namespace

// A cell of wrapping text: its column (in the sheet's column model), text,
// style and indent.
struct TWrappedCell {
    int Column = 0;
    std::string Text;
    std::uint16_t XF = 0;
    int Indent = 0;
};

// The ROW record of a row with wrapping cells, and those cells.
struct TWrappedRow {
    int Row = 0;
    std::uint64_t Position = 0;
    std::vector<TWrappedCell> Cells;
};

// One export's working state: the sheets go to a temporary file, the
// globals are built in memory at the end.
class TXlsWorkbookWriter {
public:
    // The exporter's sheets and pictures cannot be removed while the
    // writer lives: its handlers run while the writer walks them.
    explicit TXlsWorkbookWriter(TTabExportXLS& owner) : X(owner), FSheets(owner.FileName) {
        ++X.FSheets.FWriting;
        ++X.FPictures.FWriting;
    }
    ~TXlsWorkbookWriter() {
        --X.FSheets.FWriting;
        --X.FPictures.FWriting;
    }
    TXlsWorkbookWriter(const TXlsWorkbookWriter&) = delete;
    TXlsWorkbookWriter& operator=(const TXlsWorkbookWriter&) = delete;
    // Writes every sheet; false when the export was aborted.
    bool Run();
    // Puts the finished "Workbook" stream into the compound file.
    void WriteTo(TCompoundFileWriter& file);

private:
    void WriteGlobalsPrefix();
    void FillImplicitSheet(TxlsSheet& s);
    void CheckSheetSource(TxlsSheet& s);
    // What a sheet cannot hold whole is refused before anything is written.
    void CheckSheetItems(const TxlsSheet& s, const std::string& name);
    void PrepareSheet(TxlsSheet& sheet, int index);
    void CheckLimits(TxlsSheet& s);
    void BeginSheet(TxlsSheet& s, int index);
    void EndSheet(TxlsSheet& sheet, int index);
    void WriteLines(TxlsSheet& sheet, int index, const cb::rtl::TStringList& lines, int limit, TxlsFormat& format,
                    const TTabExportXLS::TCellParams& event);
    void WriteLeadingCells(TxlsSheet& sheet, int index);
    void WriteCaptions(TxlsSheet& s, int index);
    void FillRow(TxlsSheet& s);
    void WriteDataRow(TxlsSheet& s, int index);
    void WriteAggregates(TxlsSheet& s, int index);
    void WriteColInfos(TxlsSheet& s);
    void PatchColumnWidths();
    void UpdateColumnWidth(const std::string& text, std::uint16_t xf, int i, int indent = 0);
    // The text's width in a cell of that style, in pixels.
    double TextPixels(const std::string& text, std::uint16_t xf, int indent = 0);
    void WidenColumn(double pixels, int i);
    // The style with wrapping text where a text this wide may be wider than
    // its column once the columns fit the printed page.
    std::uint16_t WrapWhereNarrowed(TxlsSheet& s, std::uint16_t xf, double pixels, int i);
    void FitColumnsToPage(TxlsSheet& s);
    // A row whose cells wrap gets a ROW record before its cells; its height
    // is patched in once the columns have their widths.
    void BeginWrappedRow(TxlsSheet& s, std::vector<TWrappedCell> cells);
    void PatchRowHeights();
    // The lines text takes in a column of that many pixels, wrapped at
    // blanks (a word wider than the column at any letter).
    int WrappedLines(const std::string& text, const TxlsFont& font, double width);
    std::uint16_t DataCellStyle(TxlsSheet& s, int index, int i);
    std::uint16_t WithCellLook(std::uint16_t xf, const std::string& picture, int indent, bool right = false);
    std::vector<TxlsPictureShape> PictureShapes(TxlsSheet& s);
    TxlsSheetDrawing SheetDrawing(TxlsSheet& s);
    TxlsAnchor ChartAnchor(const TxlsChart& c) const;
    TxlsDataRange ColumnRange(TxlsSheet& s, const std::string& name) const;
    TxlsAnchor Anchor(TxlsSheet& s, const TxlsImage& image);

    void CheckCell(int row, int col);
    TLeftOutEvent LeftOut() {
        return [this](const std::string& message) { X.Tell(X.OnPictureLeftOut, X, message); };
    }
    // A 1-based place of an explicit item: within the sheet, else an error naming it.
    void CheckPlace(const std::string& what, int col, int row);
    void LabelSST(int row, int col, std::uint16_t xf, const std::string& text, bool widen = true);
    void Number(int row, int col, std::uint16_t xf, double v, bool widen = true);
    void Blank(int row, int col, std::uint16_t xf, bool widen = true);
    void BoolErr(int row, int col, std::uint16_t xf, bool v, bool widen = true);
    void Formula(int row, int col, std::uint16_t xf, int firstRow, int lastRow, TxlsAggregate agg);

    TTabExportXLS& X;  // local
    TBiffMemory FPrefix;
    TBiffSpill FSheets;
    TBiffBody FBody;
    TsstStrings FSst;
    TxlsStyles FStyles;
    TTextMeasure FMeasure;
    std::vector<TBoundSheet> FDir;
    std::vector<int> FWidths;
    // The column styles of the sheet being written.
    std::vector<std::uint16_t> FColumnXF;
    std::uint64_t FColInfoPos = 0;
    std::vector<TWrappedRow> FWrappedRows;
    // The rows of the sheet whose cells need more than its row height (a
    // taller font, wrapped lines): their height in points, and the last
    // column they hold a cell in.
    struct TRowHeight {
        double Points = 0;
        int LastCol = 0;
    };
    std::map<int, TRowHeight> FRowHeights;
    std::set<int> FRowsWithRecord;  // rows whose ROW record is written
    // A cell in the font of style XF stands in the row.
    void FitRowToFont(int row, int col, std::uint16_t xf);
    // A row's height in twips.
    double RowTwips(int row) const;
    // ROW records for the rows of FRowHeights whose record was not written yet.
    void WriteTallRows();
    std::vector<TxlsSheet*> FWritten;  // local
    // The sheet built from the exporter's own settings when it has none.
    std::unique_ptr<TxlsSheet> FImplicit;
    // The pictures as the export began, by their position in Pictures (one
    // added later has none).
    std::vector<std::optional<TxlsBlip>> FBlips;
    // The blip of the picture at position p, null when it has none.
    const TxlsBlip* Blip(int p) const {
        return p >= 0 && size_t(p) < FBlips.size() && FBlips[size_t(p)] ? &*FBlips[size_t(p)] : nullptr;
    }
    std::vector<TxlsDrawingCluster> FDrawings;
    bool FHasCharts = false;
    int FLastDataRow = -1;
    int FRunning = 0;
    int FFirstDataRow = 0;
    std::string FSheetName;
    // The sheet's default row height (points) and column width
    // (characters), held to what a sheet has.
    double FRowHeight = 12.75;
    int FColWidth = 8;
    // The sheet's records skipped and written (0: all), held likewise.
    int FSkip = 0, FCount = 0;
};

TTabExportXLS::TTabExportXLS() : FSheets(this) {}
TTabExportXLS::~TTabExportXLS() = default;

TxlsHyperlink& TTabExportXLS::AddHyperlink() {
    Hyperlinks.emplace_back().Format = Options.HyperlinkFormat;
    return Hyperlinks.back();
}

TxlsNote& TTabExportXLS::AddNote() {
    Notes.emplace_back().Format = Options.NoteFormat;
    return Notes.back();
}

std::string TTabExportXLS::CleanSheetName(const std::string& title) {
    std::string s;
    for (char c : title)
        if (std::string_view(":\\/?*[]").find(c) == std::string_view::npos && static_cast<unsigned char>(c) >= ' ')
            s += c;
    s = Utf16Left(s, 31);
    return s.empty() ? "Sheet1" : s;
}

void TTabExportXLS::CheckStays() const {
    if (Freed()) throw ETabExportError("The export was freed by one of its own handlers while it was written");
    for (const TExportSource* source : FReading) cb::tabexport::CheckSourceStays(*source);
}

void TTabExportXLS::Execute() {
    // What a handler frees waits until the export is over (first here: it
    // ends last, after every step below that touches the export).
    const cb::rtl::TCallDepth call;
    // A handler's call would write over the sheets' state mid-sheet.
    if (FSheets.Writing())
        throw ETabExportError("The workbook '" + FileName +
                              "' is being written; it cannot be written again until then");
    if (FileName.empty()) throw ETabExportError("Result file name not present");
    ForceResultDirectory();
    {
        TXlsWorkbookWriter writer(*this);
        // The sources are the sheets' (the writer's): none is looked at once it is over.
        auto reading = cb::rtl::OnScopeExit([this] { FReading.clear(); });
        if (!writer.Run()) return;  // aborted: the old file stays
        TCompoundFileWriter file(FileName, "Workbook");
        writer.WriteTo(file);
        // The export ends once the workbook is finished; the file takes its
        // place after that.
        AfterExport();
        EndExport();
        file.Commit();
    }
    ShowResultFile();
}

// ---------------------------------------------------------------------------

void TXlsWorkbookWriter::WriteGlobalsPrefix() {
    TBiffOut& o = FPrefix;
    FBody.Clear();
    FBody.U16(0x0600);
    FBody.U16(0x0005);
    FBody.U16(0x0DBB);
    FBody.U16(0x07CC);
    FBody.U32(0);
    FBody.U32(0x206);
    o.Record(biff::kBOF, FBody);
    FBody.Clear();
    std::string who = "RIV OruvoRoveze 3.10";
    FBody.U16(std::uint16_t(who.size()));
    FBody.U8(0);
    FBody.Bytes(who.data(), who.size());
    while (FBody.Length() < 112) FBody.U8(0x20);
    o.Record(biff::kWRITEACCESS, FBody);
    o.WordRecord(biff::kCODEPAGE, 1252);
    o.WordRecord(biff::kDSF, 0);
    o.WordRecord(biff::kFNGROUPCOUNT, 14);
    o.WordRecord(biff::kWINDOWPROTECT, 0);
    o.WordRecord(biff::kPROTECT, 0);
    o.WordRecord(biff::kPASSWORD, 0);
    o.WordRecord(biff::kPROT4REV, 0);
    o.WordRecord(biff::kPROT4REVPASS, 0);
    FBody.Clear();
    for (std::uint16_t v : {120, 120, 23820, 15720, 0x0038, 0, 0, 1, 600}) FBody.U16(v);
    o.Record(biff::kWINDOW1, FBody);
    o.WordRecord(biff::kBACKUP, 0);
    o.WordRecord(biff::kHIDEOBJ, 0);
    o.WordRecord(biff::kDATEMODE, 0);
    o.WordRecord(biff::kPRECISION, 1);
    o.WordRecord(biff::kREFRESHALL, 0);
    o.WordRecord(biff::kBOOKBOOL, 0);
}

void TXlsWorkbookWriter::FillImplicitSheet(TxlsSheet& s) {
    s.AutoCalcColWidth = X.AutoCalcColWidth;
    s.Title = X.Options.SheetTitle();
    s.Options.AssignFormats(X.Options);
    s.Options.PrintWidth = X.Options.PrintWidth;
    s.Options.RepeatedColumns = X.Options.RepeatedColumns;
    s.FieldFormats = X.FieldFormats;
    s.StripType = X.StripType;
    s.StripStyles = X.StripStyles;
    s.Images = X.Images;
    s.Cells = X.Cells;
    s.MergedCells = X.MergedCells;
    s.Hyperlinks = X.Hyperlinks;
    s.Notes = X.Notes;
    s.Charts = X.Charts;
    s.Background.Assign(X.Background);
    s.ExportSource = X.ExportSource;
    s.DataSet = X.DataSet;
    s.ListView = X.ListView;
    s.DBGrid = X.DBGrid;
    s.StringGrid = X.StringGrid;
    s.CustomSource = X.CustomSource;
    s.ExportedFields = X.ExportedFields;
    s.HeaderRows = X.HeaderRows;
    s.StartDataCol = X.StartDataCol;
    s.FooterRows = X.FooterRows;
    s.Header = X.Header;
    s.Captions = X.Captions;
    s.Footer = X.Footer;
    s.Formats = X.Formats();
    s.UserFormats = X.UserFormats;
    s.ColumnsWidth = X.ColumnsWidth;
    s.AllowCaptions = X.AllowCaptions;
    s.GoToFirstRecord = X.GoToFirstRecord;
    s.ExportRecCount = X.ExportRecCount;
    s.SkipRecCount = X.SkipRecCount;
    s.CurrentRecordOnly = X.CurrentRecordOnly;
    s.OnlyVisibleFields = X.OnlyVisibleFields;
    s.AutoCalcStrType = X.AutoCalcStrType;
    s.CaptionRow = X.CaptionRow;
}

void TXlsWorkbookWriter::CheckSheetSource(TxlsSheet& s) {
    TExportSource& src = s.Source();
    src.Kind = s.ExportSource;
    src.DataSet = s.DataSet;
    src.ListView = s.ListView;
    src.DBGrid = s.DBGrid;
    src.StringGrid = s.StringGrid;
    src.CustomSource = s.CustomSource;
    src.Restart();
    try {
        src.Check();
    } catch (const cb::rtl::Exception& e) {
        throw ETabExportError("Sheet " + s.Title + " define with error: " + e.Message());
    }
    if (!src.IsActive()) throw ETabExportError("Export source (" + src.Name() + ") is closed");
    if (!X.ExportEmpty && src.IsEmpty()) throw ETabExportError("Export source (" + src.Name() + ") is empty");
}

void TXlsWorkbookWriter::CheckSheetItems(const TxlsSheet& s, const std::string& name) {
    if (s.StartDataCol < 0 || s.StartDataCol >= kMaxCols)
        throw ETabExportError("The sheet '" + name + "' starts its data in column " + Count(s.StartDataCol + 1LL) +
                              "; an XLS sheet has columns 1 to 256");
    auto below = [&](const char* what, int col, int row) {
        return ETabExportError("The sheet '" + name + "' has " + what + " at column " + std::to_string(col) + ", row " +
                               Count(row) + "; an XLS sheet holds 65,536 rows");
    };
    for (const TxlsHyperlink& l : s.Hyperlinks) {
        if (!l.IsValid()) continue;
        if (l.Row > kMaxRows) throw below("a hyperlink", l.Col, l.Row);
        const std::string problem = HyperlinkTooLong(l, "at column " + std::to_string(l.Col) + ", row " + Count(l.Row) +
                                                            " of the sheet '" + name + "'");
        if (!problem.empty()) throw ETabExportError(problem);
    }
    // A chart's explicit ranges: 0 (none) or cells of the sheet.
    auto onSheet = [](const TxlsDataRange& r) {
        auto fits = [](int v, int most) { return v >= 0 && v <= most; };
        return fits(r.Col1, kMaxCols) && fits(r.Col2, kMaxCols) && fits(r.Row1, kMaxRows) && fits(r.Row2, kMaxRows);
    };
    for (const TxlsChart& c : s.Charts) {
        std::vector<const TxlsDataRange*> ranges;
        if (c.CategoryLabelsType == rtCustom) ranges.push_back(&c.CategoryLabels);
        for (const TxlsChartSeries& series : c.Series)
            if (series.DataRangeType == rtCustom) ranges.push_back(&series.DataRange);
        for (const TxlsDataRange* r : ranges)
            if (!onSheet(*r))
                throw ETabExportError("The chart '" + c.Title + "' of the sheet '" + name +
                                      "' refers to cells outside the sheet (columns " + Count(r->Col1) + " to " +
                                      Count(r->Col2) + ", rows " + Count(r->Row1) + " to " + Count(r->Row2) +
                                      "); an XLS sheet has columns 1 to 256 and rows 1 to 65,536");
    }
    // Each note, picture and chart is an object of the sheet, numbered in 16 bits.
    long long objects = s.Images.Count() + (long long)s.Charts.size();
    for (const TxlsNote& n : s.Notes) objects += n.IsValid();
    if (objects > 65535)
        throw ETabExportError("The sheet '" + name + "' has " + Count(objects) +
                              " notes, pictures and charts; an XLS sheet holds at most 65,535");
    for (const TxlsNote& n : s.Notes) {
        if (!n.IsValid()) continue;
        if (n.Row > kMaxRows) throw below("a note", n.Col, n.Row);
        const std::size_t chars = Utf8ToUtf16(n.Text()).size();
        if (chars > kMaxNoteChars)
            throw ETabExportError("The note at column " + std::to_string(n.Col) + ", row " + Count(n.Row) +
                                  " of the sheet '" + name + "' has " + Count(chars) +
                                  " characters; an XLS workbook holds at most " + Count(kMaxNoteChars) + " in a note");
    }
}

bool TXlsWorkbookWriter::Run() {
    WriteGlobalsPrefix();

    std::vector<std::pair<TxlsSheet*, int>> sheets;
    for (int i = 0; i < X.FSheets.Count(); ++i)
        if (X.FSheets.Items(i).Exported) sheets.emplace_back(&X.FSheets.Items(i), i);
    if (sheets.empty()) {
        FImplicit = std::make_unique<TxlsSheet>(&X);
        FillImplicitSheet(*FImplicit);
        sheets.emplace_back(FImplicit.get(), 0);
    }
    for (auto& [s, i] : sheets) CheckSheetSource(*s);

    // Sheet names: cleaned, and unique in the workbook.
    std::vector<std::string> names;
    for (auto& [s, i] : sheets) {
        std::string base = TTabExportXLS::CleanSheetName(s->Title), name = base;
        for (int n = 2;
             std::any_of(names.begin(), names.end(), [&](const std::string& o) { return cb::rtl::SameText(o, name); });
             ++n) {
            std::string suffix = " (" + std::to_string(n) + ")";
            name = Utf16Left(base, 31 - suffix.size()) + suffix;
        }
        names.push_back(name);
    }
    for (size_t k = 0; k < sheets.size(); ++k) CheckSheetItems(*sheets[k].first, names[k]);

    // Every sheet's source, as the export's handlers may free it.
    X.FReading.clear();
    for (auto& [s, i] : sheets) X.FReading.push_back(&s->Source());
    X.BindSource();
    X.BeginExport();
    if (X.Aborted()) return false;
    X.BeforeExport();
    if (X.Aborted()) return false;

    // Pictures are read once, before the sheets need their sizes.
    for (int p = 0; p < X.FPictures.Count(); ++p) FBlips.push_back(LoadBlip(X.FPictures.GetItem(p), LeftOut()));

    FRunning = 0;
    for (size_t k = 0; k < sheets.size(); ++k) {
        TxlsSheet& s = *sheets[k].first;
        int index = sheets[k].second;
        FSheetName = names[k];
        X.Tell(X.OnBeforeExportSheet, X, index);
        TExportSource& src = s.Source();
        CheckSourceStays(src);
        // The sheet's source stays still while the sheet is written; its
        // controls follow it again before OnAfterExportSheet.
        std::optional<TSourceControlsLock> lock(std::in_place, src);
        PrepareSheet(s, index);
        X.FAborted = false;
        FWidths.clear();
        FColumnXF.clear();
        FWrappedRows.clear();
        FRowHeights.clear();
        FRowsWithRecord.clear();
        for (int c = 0; c < s.Columns().Count(); ++c) {
            // A column is 0 to 255 characters wide.
            FWidths.push_back(std::clamp(s.Columns().GetColumn(c).Width, 0, 255));
            FColumnXF.push_back(FStyles.FieldStyle(index, s.Columns().GetColumn(c).Name));
        }
        BeginSheet(s, index);
        WriteLines(s, index, s.Header, s.HeaderRows, s.Options.HeaderFormat, X.OnGetHeaderParams);
        if (X.Aborted()) return false;
        if (s.AllowCaptions) WriteCaptions(s, index);
        if (X.Aborted()) return false;
        FFirstDataRow = s.CurrentRow;
        // The source hears of skipped records through this writer while it
        // reads them, and gets its own handler back after.
        auto skipped =
            cb::rtl::OnScopeExit([&src, old = src.OnSkippedRecord]() mutable { src.OnSkippedRecord = std::move(old); });
        src.OnSkippedRecord = [this](int recNo) {  // guarded: taken back as the records are read
            X.Tell(X.OnSkippedRecord, X, recNo);
        };
        if (s.GoToFirstRecord) src.First();
        src.Skip(s.RecordCounter, FSkip);
        if (X.Aborted()) return false;
        s.RecordCounter = 0;
        for (;;) {
            // Every handler of the sheet so far may have freed its source.
            CheckSourceStays(src);
            if (src.Eof(FSkip, FCount, s.RecordCounter)) break;
            if (FCount > 0 && s.RecordCounter >= FCount) break;
            if (X.Aborted() && !X.CanContinue()) break;
            FillRow(s);
            bool accept = true;
            X.Tell(X.OnBeforeExportRow, X, s.Row(), accept);
            if (accept) X.Tell(X.OnAdvancedBeforeExportRow, X, index, s.Row(), accept);
            if (accept) WriteDataRow(s, index);
            if (s.CurrentRecordOnly) break;
            src.Next(s.RecordCounter);
            ++FRunning;
            X.Tell(X.OnExportedRecord, X, FRunning);
            X.Tell(X.OnAdvancedExportedRecord, X, index, s.RecordCounter);
        }
        CheckSourceStays(src);
        // An abort among the records ends this sheet's rows only: the sheet
        // is finished and the next sheets are written.
        FLastDataRow = s.CurrentRow - 1;
        WriteAggregates(s, index);
        if (s.AutoCalcColWidth) {
            if (s.Options.PrintWidth > 0) FitColumnsToPage(s);
            PatchColumnWidths();
            PatchRowHeights();
        }
        WriteLines(s, index, s.Footer, s.FooterRows, s.Options.FooterFormat, X.OnGetFooterParams);
        EndSheet(s, index);
        lock.reset();
        FWritten.push_back(&s);
        X.Tell(X.OnAfterExportSheet, X, index);
    }
    return true;
}

void TXlsWorkbookWriter::PrepareSheet(TxlsSheet& sheet, int index) {
    // Rows a twip high at least and at most as high as a row may be; a
    // height that is no number is the usual one.
    FRowHeight = std::isnan(sheet.DefRowHeight) ? 12.75 : std::clamp(sheet.DefRowHeight, 0.05, 409.5);
    FColWidth = std::clamp(sheet.DefColWidth, 0, 255);
    sheet.CurrentRow = 0;
    sheet.RecordCounter = 0;
    TColumnSettings cs;
    cs.ExportedFields = &sheet.ExportedFields;
    cs.Source = &sheet.Source();
    cs.OnlyVisibleFields = sheet.OnlyVisibleFields;
    cs.AutoCalcStrType = sheet.AutoCalcStrType;
    cs.CaptionRow = sheet.CaptionRow;
    cs.Formats = &sheet.Formats;
    cs.UserFormats = &sheet.UserFormats;
    cs.ColumnsWidth = &sheet.ColumnsWidth;
    cs.Captions = &sheet.Captions;
    // Records skipped and counted: none below 0, none past what the source
    // holds.
    constexpr int kMostRecords = 1 << 30;
    FSkip = std::clamp(sheet.SkipRecCount, 0, kMostRecords);
    FCount = std::clamp(sheet.ExportRecCount, 0, kMostRecords);
    if (const int known = sheet.Source().KnownRecordCount(); known >= 0) FSkip = std::min(FSkip, known);
    cs.SkipRecCount = FSkip;
    cs.ExportRecCount = FCount;
    sheet.Columns().Fill(cs);
    sheet.Row().Clear();
    for (int i = 0; i < sheet.Columns().Count(); ++i) sheet.Row().AddCol(sheet.Columns().GetColumn(i).Name, i);
    sheet.Row().SortIndex();
    CheckLimits(sheet);

    int n = int(sheet.StripStyles.size());
    if (n > 0 && sheet.StripType == ssCol) {
        for (int i = 0; i < sheet.Columns().Count(); ++i)
            FStyles.SetStripStyle(index, i,
                                  FStyles.GetCellStyle(ColumnNumberFormat(sheet.Columns().GetColumn(i)),
                                                       &sheet.StripStyles[size_t(i % n)]));
    } else if (n > 0 && sheet.StripType == ssRow) {
        for (int s = 0; s < n; ++s)
            for (int i = 0; i < sheet.Columns().Count(); ++i)
                FStyles.SetStripStyle(index, i + 1000 * s,
                                      FStyles.GetCellStyle(ColumnNumberFormat(sheet.Columns().GetColumn(i)),
                                                           &sheet.StripStyles[size_t(s)]));
    }
    if (sheet.StripType == ssNone || n == 0) {
        for (int i = 0; i < sheet.Columns().Count(); ++i) {
            const auto& c = sheet.Columns().GetColumn(i);
            std::uint16_t xf = FStyles.GetCellStyle(ColumnNumberFormat(c), sheet.FieldFormats.Find(c.Name));
            if (xf != kDefaultXF) FStyles.SetFieldStyle(index, c.Name, xf);
        }
    }
}

void TXlsWorkbookWriter::CheckLimits(TxlsSheet& s) {
    const long long cols = (long long)s.StartDataCol + s.Columns().Count();
    if (cols > kMaxCols)
        throw ETabExportError("The sheet '" + FSheetName + "' needs " + std::to_string(cols) +
                              " columns; an XLS sheet holds at most 256");
    int known = s.Source().KnownRecordCount();
    if (known < 0) return;  // checked cell by cell
    long long data = std::max(known - FSkip, 0);
    if (FCount > 0) data = std::min(data, (long long)FCount);
    if (s.CurrentRecordOnly) data = std::min<long long>(data, 1);
    auto lines = [](const cb::rtl::TStringList& l, int limit) -> long long { return limit > 0 ? limit : l.Count(); };
    long long rows =
        lines(s.Header, s.HeaderRows) + (s.AllowCaptions ? 1 : 0) + data + 1 + lines(s.Footer, s.FooterRows);
    bool aggregate = false;
    for (int k = 0; k < s.FieldFormats.Count(); ++k)
        if (IsAggregate(s.FieldFormats.Items(k).Aggregate)) aggregate = true;
    if (!aggregate) --rows;
    if (rows > kMaxRows)
        throw ETabExportError("The sheet '" + FSheetName + "' needs " + cb::rtl::FormatFloat("#,##0", double(rows)) +
                              " rows; an XLS sheet holds at most 65,536");
}

void TXlsWorkbookWriter::CheckCell(int row, int col) {
    if (row < 0 || col < 0)
        throw ETabExportError("The sheet '" + FSheetName + "' has a cell at column " + std::to_string(col + 1) +
                              ", row " + std::to_string(row + 1) + "; columns and rows are counted from 1");
    if (row >= kMaxRows)
        throw ETabExportError("The sheet '" + FSheetName + "' needs more than 65,536 rows; an XLS sheet holds no more");
    if (col >= kMaxCols)
        throw ETabExportError("The sheet '" + FSheetName + "' needs more than 256 columns; an XLS sheet holds no more");
}

void TXlsWorkbookWriter::BeginSheet(TxlsSheet& s, int index) {
    TBoundSheet b;
    b.Index = index;
    b.Name = FSheetName;
    b.BofPos = FSheets.Position();
    TBiffOut& o = FSheets;
    FBody.Clear();
    FBody.U16(0x0600);
    FBody.U16(0x0010);
    FBody.U16(0x0DBB);
    FBody.U16(0x07CC);
    FBody.U32(0);
    FBody.U32(0x206);
    o.Record(biff::kBOF, FBody);
    o.WordRecord(biff::kCALCMODE, 1);
    o.WordRecord(biff::kCALCCOUNT, 100);
    o.WordRecord(biff::kREFMODE, 1);
    o.WordRecord(biff::kITERATION, 0);
    FBody.Clear();
    FBody.F64(0.001);
    o.Record(biff::kDELTA, FBody);
    o.WordRecord(biff::kSAVERECALC, 1);
    o.WordRecord(biff::kPRINTHEADERS, 0);
    o.WordRecord(biff::kPRINTGRIDLINES, 0);
    o.WordRecord(biff::kGRIDSET, 1);
    FBody.Clear();
    FBody.Zeros(8);
    o.Record(biff::kGUTS, FBody);
    o.WordRecord(biff::kDEFCOLWIDTH, std::uint16_t(FColWidth));
    FBody.Clear();
    FBody.U16(0);
    // twips, truncated
    FBody.U16(std::uint16_t(std::trunc(FRowHeight * 20)));
    o.Record(biff::kDEFAULTROWHEIGHT, FBody);
    o.WordRecord(biff::kWSBOOL, 0x04C1);
    for (auto [id, text] :
         {std::pair{biff::kHEADER, &s.Options.PageHeader}, std::pair{biff::kFOOTER, &s.Options.PageFooter}}) {
        FBody.Clear();
        if (!text->empty()) {
            // Written as UTF-16 so that any text survives.
            std::u16string t = Utf8ToUtf16(Utf16Left(*text, kMaxHeaderText));
            FBody.U16(std::uint16_t(t.size()));
            FBody.U8(1);
            FBody.Utf16(t);
        }
        o.Record(id, FBody);
    }
    o.WordRecord(biff::kHCENTER, 0);
    o.WordRecord(biff::kVCENTER, 0);
    WriteBackground(o, s.Background, LeftOut());
    WriteColInfos(s);
    b.DimPos = FSheets.Position();
    FBody.Clear();
    FBody.Zeros(14);
    o.Record(biff::kDIMENSIONS, FBody);
    FDir.push_back(b);
}

void TXlsWorkbookWriter::WriteColInfos(TxlsSheet& s) {
    double w0 = FMeasure.ZeroWidth();
    FColInfoPos = FSheets.Position();
    for (int i = 0; i < s.Columns().Count(); ++i) {
        FBody.Clear();
        std::uint16_t col = std::uint16_t(s.StartDataCol + i);
        double width = std::round(((FWidths[size_t(i)] + 1) + 1 / w0) * 256);
        FBody.U16(col);
        FBody.U16(col);
        FBody.U16(std::uint16_t(std::clamp(width, 0.0, 65535.0)));
        FBody.U16(kDefaultXF);
        FBody.U16(0);
        FBody.U8(0);
        FSheets.Record(biff::kCOLINFO, FBody);
    }
}

double TXlsWorkbookWriter::TextPixels(const std::string& text, std::uint16_t xf, int indent) {
    const TxlsXFormat* style = FStyles.Find(xf);
    TxlsFont font = style && style->Font ? *style->Font : TxlsFont();
    // An indent level is 10 points in spreadsheets that lay the sheet out
    // (13 pixels), wider than Excel's three blanks.
    constexpr double kIndentPixels = 10 * 96 / 72.0;
    const int level = std::clamp(indent, 0, 15);
    return FMeasure.TextWidth(text, font) + FMeasure.TextWidth("I", font) + level * kIndentPixels;
}

void TXlsWorkbookWriter::UpdateColumnWidth(const std::string& text, std::uint16_t xf, int i, int indent) {
    if (i >= 0 && i < int(FWidths.size())) WidenColumn(TextPixels(text, xf, indent), i);
}

void TXlsWorkbookWriter::WidenColumn(double pixels, int i) {
    if (i < 0 || i >= int(FWidths.size())) return;
    int need = int(std::ceil(pixels / FMeasure.ZeroWidth()));
    if (FWidths[size_t(i)] < need) FWidths[size_t(i)] = std::min(need, 255);
}

std::uint16_t TXlsWorkbookWriter::WrapWhereNarrowed(TxlsSheet& s, std::uint16_t xf, double pixels, int i) {
    const int page = s.Options.PrintWidth;
    if (!s.AutoCalcColWidth || page <= 0) return xf;
    // The narrowest a column may become (ColumnBands): the repeated ones
    // share half of the page, the others keep what they leave.
    const int lead = std::clamp(s.Options.RepeatedColumns, 0, s.Columns().Count());
    const int least = i < lead ? page / 2 / lead : (lead > 0 ? page / 2 : page);
    if (pixels <= least) return xf;
    const TxlsXFormat* style = FStyles.Find(xf);
    if (style && style->Wrap) return xf;
    TxlsFormat format;
    std::string picture = "General";
    if (style) {
        if (style->Font) format.Font = *style->Font;
        format.Borders = style->Borders;
        format.Fill = style->Fill;
        format.Alignment = style->Alignment;
        if (!style->FormatText.empty()) picture = style->FormatText;
    }
    format.Wrap = true;
    return FStyles.GetCellStyle(picture, &format);
}

void TXlsWorkbookWriter::FitColumnsToPage(TxlsSheet& s) {
    const double zero = FMeasure.ZeroWidth();
    std::vector<int> pixels;
    for (int w : FWidths) pixels.push_back(int(std::ceil(w * zero)));
    const TColumnBands bands = ColumnBands(pixels, s.Options.PrintWidth, s.Options.RepeatedColumns);
    for (size_t i = 0; i < FWidths.size(); ++i) FWidths[i] = std::max(int(bands.Widths[i] / zero), 1);
}

void TXlsWorkbookWriter::BeginWrappedRow(TxlsSheet& s, std::vector<TWrappedCell> cells) {
    // A row of wrapping cells, or of a taller font, has a height of its own.
    if (cells.empty() && !FRowHeights.count(s.CurrentRow)) return;
    FRowsWithRecord.insert(s.CurrentRow);
    if (!cells.empty()) FWrappedRows.push_back({s.CurrentRow, FSheets.Position(), std::move(cells)});
    FBody.Clear();
    FBody.U16(std::uint16_t(s.CurrentRow));
    FBody.U16(0);
    FBody.U16(std::uint16_t(std::min(s.StartDataCol + s.Columns().Count(), kMaxCols)));
    FBody.U16(std::uint16_t(std::lround(RowTwips(s.CurrentRow))));
    FBody.U16(0);
    FBody.U16(0);
    // A height of its own (set below), and the flag that must be set.
    FBody.U16(0x0140);
    FBody.U16(kDefaultXF);
    FSheets.Record(biff::kROW, FBody);
}

int TXlsWorkbookWriter::WrappedLines(const std::string& text, const TxlsFont& font, double width) {
    const double blank = FMeasure.TextWidth(" ", font);
    int lines = 1;
    double used = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const double word = FMeasure.TextWidth(std::string_view(text).substr(at, end - at), font);
        const double need = used > 0 ? used + blank + word : word;
        if (need <= width) {
            used = need;
        } else if (word <= width) {
            ++lines;
            used = word;
        } else {
            // Broken at any letter, on a line of its own: the lines it
            // fills, and what is left on the last.
            if (used > 0) ++lines;
            const int pieces = int(std::ceil(word / width));
            lines += pieces - 1;
            used = word - (pieces - 1) * width;
        }
        at = end + 1;
    }
    return lines;
}

void TXlsWorkbookWriter::PatchRowHeights() {
    const double zero = FMeasure.ZeroWidth();
    // A cell keeps a few pixels of its width from the text.
    constexpr double kCellMargin = 6;
    constexpr double kIndentPixels = 10 * 96 / 72.0;
    for (const TWrappedRow& row : FWrappedRows) {
        double height = FRowHeight;
        for (const TWrappedCell& cell : row.Cells) {
            if (cell.Column < 0 || cell.Column >= int(FWidths.size())) continue;
            const TxlsXFormat* style = FStyles.Find(cell.XF);
            const TxlsFont font = style && style->Font ? *style->Font : TxlsFont();
            const double width = std::max(FWidths[size_t(cell.Column)] * zero - kCellMargin -
                                              std::clamp(cell.Indent, 0, 15) * kIndentPixels,
                                          zero);
            const double line = FRowHeight * std::clamp(font.Size, 10, 409) / 10.0;
            height = std::max(height, WrappedLines(cell.Text, font, width) * line);
        }
        // A taller font in a cell that does not wrap.
        if (auto it = FRowHeights.find(row.Row); it != FRowHeights.end()) height = std::max(height, it->second.Points);
        FRowHeights[row.Row].Points = height;
        std::uint8_t b[2];
        cb::rtl::SetLE16(b, std::uint16_t(std::clamp(height * 20, 1.0, 8190.0)));
        FSheets.Patch(row.Position + 4 + 6, b, 2);
    }
}

void TXlsWorkbookWriter::FitRowToFont(int row, int col, std::uint16_t xf) {
    const TxlsXFormat* style = FStyles.Find(xf);
    if (!style || !style->Font || style->Font->Size <= 10) return;
    // As the lines of a wrapped cell: the sheet's row height grown with the font.
    const double points = FRowHeight * std::min(style->Font->Size, 409) / 10.0;
    if (points <= FRowHeight) return;
    TRowHeight& h = FRowHeights[row];
    h.Points = std::max(h.Points, points);
    h.LastCol = std::max(h.LastCol, col);
}

double TXlsWorkbookWriter::RowTwips(int row) const {
    auto it = FRowHeights.find(row);
    const double points = it != FRowHeights.end() ? std::max(it->second.Points, FRowHeight) : FRowHeight;
    return std::clamp(points * 20, 1.0, 8190.0);
}

void TXlsWorkbookWriter::WriteTallRows() {
    // Rows whose cells are written one by one (header and footer lines, the
    // aggregates, explicit cells) have theirs after the cells.
    for (const auto& [row, height] : FRowHeights) {
        if (FRowsWithRecord.count(row)) continue;
        FBody.Clear();
        FBody.U16(std::uint16_t(row));
        FBody.U16(0);
        FBody.U16(std::uint16_t(std::min(height.LastCol + 1, kMaxCols)));
        FBody.U16(std::uint16_t(RowTwips(row)));
        FBody.U16(0);
        FBody.U16(0);
        // A height of its own, and the flag that must be set.
        FBody.U16(0x0140);
        FBody.U16(kDefaultXF);
        FSheets.Record(biff::kROW, FBody);
    }
}

void TXlsWorkbookWriter::PatchColumnWidths() {
    for (size_t i = 0; i < FWidths.size(); ++i) {
        std::uint16_t w = std::uint16_t(std::clamp(FWidths[i], 0, 255) * 256);
        std::uint8_t b[2];
        cb::rtl::SetLE16(b, w);
        FSheets.Patch(FColInfoPos + 15 * i + 8, b, 2);
    }
}

void TXlsWorkbookWriter::WriteLines(TxlsSheet& sheet, int index, const cb::rtl::TStringList& lines, int limit,
                                    TxlsFormat& format, const TTabExportXLS::TCellParams& event) {
    int n = limit > 0 ? limit : lines.Count();
    for (int l = 0; l < n; ++l) {
        // Even rows left empty may not pass the sheet's last one.
        CheckCell(sheet.CurrentRow, 0);
        std::vector<std::string> pieces = l < lines.Count() ? SplitTabs(lines[l]) : std::vector<std::string>();
        // Pieces past the sheet's last column are left out.
        int count = event ? kMaxCols : std::min(int(pieces.size()), kMaxCols);
        for (int k = 0; k < count; ++k) {
            std::string s = k < int(pieces.size()) ? pieces[size_t(k)] : std::string();
            X.Tell(event, sheet, index, k, sheet.CurrentRow, format, s);
            if (!s.empty()) LabelSST(sheet.CurrentRow, k, FStyles.GetCellStyle("General", &format), s);
        }
        ++sheet.CurrentRow;
    }
}

void TXlsWorkbookWriter::WriteLeadingCells(TxlsSheet& sheet, int index) {
    if (!X.OnGetBeforeDataParams || sheet.StartDataCol <= 0) return;
    for (int k = 0; k < sheet.StartDataCol; ++k) {
        TxlsFormat format = sheet.Options.DataFormat;
        std::string s;
        X.Tell(X.OnGetBeforeDataParams, sheet, index, k, sheet.CurrentRow, format, s);
        if (!s.empty()) LabelSST(sheet.CurrentRow, k, FStyles.GetCellStyle("General", &format), s);
    }
}

void TXlsWorkbookWriter::WriteCaptions(TxlsSheet& s, int index) {
    WriteLeadingCells(s, index);
    std::vector<std::pair<std::uint16_t, std::string>> captions(size_t(s.Columns().Count()));
    std::vector<TWrappedCell> wrapped;
    for (int i = 0; i < s.Columns().Count(); ++i) {
        TxlsFormat format = s.Options.CaptionsFormat;
        std::string caption = s.Columns().GetColumn(i).Caption;
        X.Tell(X.OnGetCaptionParams, s, index, s.StartDataCol + i, format, caption);
        if (caption.empty()) continue;
        std::uint16_t xf = format.IsDefault() ? kDefaultXF : FStyles.GetCellStyle("General", &format);
        if (s.AutoCalcColWidth) {
            const double pixels = TextPixels(caption, xf);
            const std::uint16_t plain = xf;
            xf = WrapWhereNarrowed(s, xf, pixels, i);
            if (xf != plain) wrapped.push_back({i, caption, xf, 0});
            WidenColumn(pixels, i);
        }
        FitRowToFont(s.CurrentRow, s.StartDataCol + i, xf);
        captions[size_t(i)] = {xf, std::move(caption)};
    }
    BeginWrappedRow(s, std::move(wrapped));
    for (int i = 0; i < s.Columns().Count(); ++i)
        if (!captions[size_t(i)].second.empty())
            LabelSST(s.CurrentRow, s.StartDataCol + i, captions[size_t(i)].first, captions[size_t(i)].second);
    ++s.CurrentRow;
}

void TXlsWorkbookWriter::FillRow(TxlsSheet& s) {
    TExportSource& src = s.Source();
    for (int i = 0; i < s.Columns().Count(); ++i)
        s.Row().SetValueAt(i, src.Value(s.Columns().GetColumn(i).Number, FSkip, s.RecordCounter));
}

std::uint16_t TXlsWorkbookWriter::DataCellStyle(TxlsSheet& s, int index, int i) {
    const auto& column = s.Columns().GetColumn(i);
    std::uint16_t xf = i < int(FColumnXF.size()) ? FColumnXF[size_t(i)] : kDefaultXF;
    int n = int(s.StripStyles.size());
    if (xf == kDefaultXF && n > 0 && FStyles.HasStripStyles()) {
        if (s.StripType == ssCol) xf = FStyles.StripStyle(index, i);
        if (s.StripType == ssRow) xf = FStyles.StripStyle(index, i + 1000 * (s.RecordCounter % n));
    }
    if (!X.OnGetDataParams) return xf;
    TxlsFormat format;
    std::string text;
    if (xf == kDefaultXF) {
        format = s.Options.DataFormat;
        text = "General";
    } else if (const TxlsXFormat* st = FStyles.Find(xf)) {
        if (st->Font) format.Font = *st->Font;
        format.Borders = st->Borders;
        format.Fill = st->Fill;
        format.Alignment = st->Alignment;
        format.Wrap = st->Wrap;
        text = st->FormatText;
    }
    X.Tell(X.OnGetDataParams, s, index, s.StartDataCol + i, s.CurrentRow, format, text);
    if (text.empty()) text = ColumnNumberFormat(column);
    return FStyles.GetCellStyle(text, &format);
}

// The style XF with a number picture (where it has none) and an indent;
// with right, a general alignment becomes right, where numbers stand.
std::uint16_t TXlsWorkbookWriter::WithCellLook(std::uint16_t xf, const std::string& picture, int indent, bool right) {
    if (picture.empty() && indent <= 0 && !right) return xf;
    TxlsFormat format;
    std::string text = "General";
    if (const TxlsXFormat* st = FStyles.Find(xf)) {
        if (st->Font) format.Font = *st->Font;
        format.Borders = st->Borders;
        format.Fill = st->Fill;
        format.Alignment = st->Alignment;
        format.Wrap = st->Wrap;
        if (!st->FormatText.empty()) text = st->FormatText;
    }
    if (text == "General" && !picture.empty()) text = picture;
    if (right && format.Alignment.Horizontal == halGeneral) format.Alignment.Horizontal = halRight;
    if (indent > 0) {
        format.Alignment.Indent = std::min(indent, 15);
        // A spreadsheet indents only left- or right-aligned text.
        if (format.Alignment.Horizontal != halRight) format.Alignment.Horizontal = halLeft;
    }
    return FStyles.GetCellStyle(text, &format);
}

void TXlsWorkbookWriter::WriteDataRow(TxlsSheet& s, int index) {
    WriteLeadingCells(s, index);
    const TTabExportFormats& formats = s.Formats;
    // The row's cells as they are written: a row whose texts wrap begins
    // with its ROW record, before its cells.
    struct TCell {
        std::uint16_t XF = kDefaultXF;
        std::string Text;
        TTabExportColType Type = ectString;
        std::optional<double> Full;
        double Pixels = 0;
    };
    // The row's cells of the sheet's columns: one a handler adds is not written.
    std::vector<TCell> cells(size_t(std::min(s.Row().Count(), s.Columns().Count())));
    std::vector<TWrappedCell> wrapped;
    for (int p = 0; p < int(cells.size()) && p < s.Row().Count(); ++p) {
        TCell& c = cells[size_t(p)];
        TTabExportCol& cell = s.Row().GetCol(p);
        c.Text = cell.RawValue();
        X.Tell(X.OnGetExportText, s, p, c.Text);
        X.Tell(X.OnAdvancedGetExportText, s, index, p, c.Text);
        c.XF = DataCellStyle(s, index, p);
        const auto& column = s.Columns().GetColumn(p);
        c.Type = column.ColType;
        int indent = 0;
        if (X.OnGetCellValue) {
            TxlsCellValue value{c.Text, c.Type, 0, std::nullopt, {}};
            X.Tell(X.OnGetCellValue, s, index, column.Number, FSkip + s.RecordCounter, value);
            const bool number = value.Type == ectInteger || value.Type == ectBigint || value.Type == ectFloat ||
                                value.Type == ectCurrency;
            std::string picture;
            if (number) picture = value.Format.empty() ? NumberPictureOf(value.Text) : value.Format;
            // A text where a number stands (an error) aligns as the numbers.
            double read = 0;
            const bool textForNumber =
                number && !value.Number && !value.Text.empty() && !TryReadNumber(value.Text, read);
            c.XF = WithCellLook(c.XF, picture, value.Indent, textForNumber);
            c.Text = std::move(value.Text);
            c.Type = value.Type;
            indent = value.Indent;
            if (number && value.Number && std::isfinite(*value.Number)) c.Full = value.Number;
        }
        // Measured with the cell's font: the width it needs, and whether it wraps.
        c.Pixels = s.AutoCalcColWidth ? TextPixels(c.Text, c.XF, indent) : 0;
        // A date cell shows the date in its column's picture, which may be
        // wider than the text it was read from.
        if (double d = 0; s.AutoCalcColWidth && !c.Full &&
                          (c.Type == ectDate || c.Type == ectTime || c.Type == ectDateTime) &&
                          TryReadDateTime(c.Text, d) && d > 1)
            c.Pixels = std::max(c.Pixels, TextPixels(cb::rtl::FormatDateTime(column.Format, d), c.XF, indent));
        // So does a number cell its number (grouped thousands, decimals, a
        // currency sign).
        if (double v = 0;
            s.AutoCalcColWidth && !c.Full && c.Type == column.ColType &&
            (c.Type == ectInteger || c.Type == ectBigint || c.Type == ectFloat || c.Type == ectCurrency) &&
            !column.Format.empty() && TryReadNumber(c.Text, v))
            c.Pixels = std::max(c.Pixels, TextPixels(cb::rtl::FormatFloat(column.Format, v), c.XF, indent));
        if (c.Full) continue;
        const std::uint16_t plain = c.XF;
        c.XF = WrapWhereNarrowed(s, c.XF, c.Pixels, p);
        if (c.XF != plain) wrapped.push_back({p, c.Text, c.XF, indent});
    }
    for (int p = 0; p < int(cells.size()); ++p)
        if ((!cells[size_t(p)].Text.empty() || cells[size_t(p)].Full) && cells[size_t(p)].Type != ectUnknown)
            FitRowToFont(s.CurrentRow, s.StartDataCol + p, cells[size_t(p)].XF);
    BeginWrappedRow(s, std::move(wrapped));
    for (int p = 0; p < int(cells.size()) && p < s.Row().Count(); ++p) {
        const TCell& c = cells[size_t(p)];
        const int col = s.StartDataCol + p;
        const std::uint16_t xf = c.XF;
        const std::string& text = c.Text;
        if (c.Full) {
            Number(s.CurrentRow, col, xf, *c.Full);
        } else if (text.empty()) {
            Blank(s.CurrentRow, col, xf);
        } else if (!formats.NullString().empty() && text == formats.NullString()) {
            LabelSST(s.CurrentRow, col, xf, text);
        } else if (long long whole = 0;
                   ((c.Type == ectInteger || c.Type == ectBigint) && TryReadInteger(text, whole) &&
                    (whole <= -kExactInDouble || whole >= kExactInDouble)) ||
                   ((c.Type == ectInteger || c.Type == ectBigint || c.Type == ectFloat || c.Type == ectCurrency) &&
                    WholeNumberPastDouble(text))) {
            // A number cell would hold another integer: the digits stay as
            // they are, in a column of any number type and past 64 bits.
            LabelSST(s.CurrentRow, col, xf, cb::rtl::Trim(text));
        } else {
            switch (c.Type) {
            case ectInteger:
            case ectBigint:
            case ectFloat:
            case ectCurrency: {
                // Text that is no number stays text.
                double v = 0;
                if (TryReadNumber(text, v))
                    Number(s.CurrentRow, col, xf, v);
                else
                    LabelSST(s.CurrentRow, col, xf, text);
                break;
            }
            case ectDate:
            case ectTime:
            case ectDateTime: {
                double d = 0;
                if (!TryReadDateTime(text, d))
                    LabelSST(s.CurrentRow, col, xf, text);
                else if (d <= 1)
                    LabelSST(s.CurrentRow, col, xf, cb::rtl::FormatDateTime(s.Columns().GetColumn(p).Format, d));
                else
                    // Serials count a 29 February 1900: from 1 March 1900
                    // (day 61) on they equal the day count, before it
                    // they are one less, the hours of 28 February included.
                    Number(s.CurrentRow, col, xf, d >= 61 ? d : d - 1);
                break;
            }
            case ectString:
                LabelSST(s.CurrentRow, col, xf, text);
                break;
            case ectBoolean:
                BoolErr(s.CurrentRow, col, xf, cb::rtl::SameText(text, formats.BooleanTrue()));
                break;
            case ectUnknown:
                break;
            }
        }
        if (s.AutoCalcColWidth) WidenColumn(c.Pixels, p);
    }
    ++s.CurrentRow;
}

void TXlsWorkbookWriter::WriteAggregates(TxlsSheet& s, int index) {
    auto& cols = s.Columns();
    cols.ClearTags();
    // Each column's aggregate as marked: what a handler does to the field
    // formats afterwards does not change the row.
    std::vector<TxlsAggregate> marked(size_t(cols.Count()), aggNone);
    bool any = false;
    for (int k = 0; k < s.FieldFormats.Count(); ++k) {
        const auto& f = s.FieldFormats.Items(k);
        int c = cols.IndexOfName(f.FieldName);
        if (c >= 0 && IsAggregate(f.Aggregate)) {
            cols.GetColumn(c).Tag = k + 1;
            marked[size_t(c)] = f.Aggregate;
            any = true;
        }
    }
    if (!any) return;
    bool written = false;
    for (int i = 0; i < cols.Count(); ++i) {
        auto& c = cols.GetColumn(i);
        TxlsFormat format = s.Options.AggregateFormat;
        if (IsAggregate(marked[size_t(i)])) {
            // Over no data rows there is nothing to aggregate (the range would be the cell itself).
            if (s.CurrentRow <= FFirstDataRow) continue;
            std::string text = ColumnNumberFormat(c), value;
            if (text.empty()) text = "General";
            X.Tell(X.OnGetAggregateParams, s, index, i, format, text, value);
            if (text.empty()) text = "General";
            std::uint16_t xf =
                text == "General" && format.IsDefault() ? kDefaultXF : FStyles.GetCellStyle(text, &format);
            Formula(s.CurrentRow, s.StartDataCol + i, xf, FFirstDataRow, s.CurrentRow - 1, marked[size_t(i)]);
            written = true;
        } else if (X.OnGetAggregateParams) {
            std::string text = "General", value;
            X.Tell(X.OnGetAggregateParams, s, index, i, format, text, value);
            if (value.empty()) continue;
            std::uint16_t xf = FStyles.GetCellStyle("General", &format);
            LabelSST(s.CurrentRow, s.StartDataCol + i, xf, value);
            if (s.AutoCalcColWidth) UpdateColumnWidth(value, xf, i);
            written = true;
        }
    }
    if (written) ++s.CurrentRow;
}

TxlsAnchor TXlsWorkbookWriter::Anchor(TxlsSheet& s, const TxlsImage& image) {
    TxlsAnchor a;
    const int picture = X.FPictures.IndexOf(image.PictureName);
    if (picture < 0) return a;
    // A picture whose file is gone (or was left out) has no extent: its
    // image stands at its cell.
    const TxlsBlip* stored = Blip(picture);
    a.LeftCol = std::uint16_t(image.Col);
    a.TopRow = std::uint16_t(image.Row);
    double h = stored ? std::round(image.Zoom / 100.0 * stored->Height) : 0;
    double w = stored ? std::round(image.Zoom / 100.0 * stored->Width) : 0;
    int zero = FMeasure.ZeroWidth();
    int k = image.Col;
    double pw = 0;
    do {
        int d = k - s.StartDataCol;
        pw = d >= 0 && d < int(FWidths.size()) ? (FWidths[size_t(d)] + 1) * zero + 1 : zero * (FColWidth + 1) + 1;
        w -= pw;
        ++k;
    } while (w >= 0 && k < kMaxCols);
    a.RightCol = std::uint16_t(k - 1);
    a.RightOffset = std::uint16_t(std::clamp(std::round((pw + w) * 1024 / pw), 0.0, 1023.0));
    h *= 15;
    double rh = RowTwips(image.Row);
    int r = image.Row;
    do {
        rh = RowTwips(r);
        h -= rh;
        ++r;
    } while (h >= 0 && r < kMaxRows);
    a.BottomRow = std::uint16_t(r - 1);
    a.BottomOffset = std::uint16_t(std::clamp(std::round((rh + h) * 256 / rh), 0.0, 255.0));
    return a;
}

std::vector<TxlsPictureShape> TXlsWorkbookWriter::PictureShapes(TxlsSheet& s) {
    std::vector<TxlsPictureShape> shapes;
    for (int j = 0; j < s.Images.Count(); ++j) {
        const TxlsImage& image = s.Images.GetItem(j);
        // A picture's corner is a cell of the sheet (0-based here).
        if (image.Row < 0 || image.Row >= kMaxRows || image.Col < 0 || image.Col >= kMaxCols)
            throw ETabExportError("The picture '" + image.Title + "' would stand at column " +
                                  std::to_string(image.Col + 1LL) + ", row " + std::to_string(image.Row + 1LL) +
                                  ", outside the sheet (an XLS sheet holds 256 columns and 65,536 rows)");
        TxlsPictureShape shape;
        int p = X.FPictures.IndexOf(image.PictureName);
        if (Blip(p)) {
            // Store positions count only the pictures the store holds.
            int stored = 0;
            for (int q = 0; q <= p; ++q)
                if (Blip(q)) ++stored;
            shape.PictureIndex = stored;
        }
        shape.Title = image.Title;
        shape.Anchor = Anchor(s, image);
        shapes.push_back(shape);
    }
    return shapes;
}

TxlsDataRange TXlsWorkbookWriter::ColumnRange(TxlsSheet& s, const std::string& name) const {
    // A column without data rows has no range.
    if (FLastDataRow < FFirstDataRow) return {};
    for (int c = 0; c < s.Columns().Count(); ++c)
        if (cb::rtl::SameText(s.Columns().GetColumn(c).Name, name)) {
            const int col = s.StartDataCol + c + 1;
            return {col, col, FFirstDataRow + 1, FLastDataRow + 1};
        }
    return {};
}

TxlsAnchor TXlsWorkbookWriter::ChartAnchor(const TxlsChart& c) const {
    TxlsAnchor a;
    const TBoundSheet& b = FDir.back();
    // In 64 bits: any int setting moves the chart, none overflows.
    long long top = 0, left = 0, bottom = 0, right = 0;
    if (c.Position.PositionType == cptCustom) {
        const auto& p = c.Position.CustomPosition;
        top = p.Y1 - 1LL, left = p.X1 - 1LL, bottom = p.Y2 - 1LL, right = p.X2 - 1LL;
    } else {
        const auto& p = c.Position.AutoPosition;
        if (p.Placement == cpRight) {
            top = std::max<long long>(p.Top, 0);
            left = std::max<long long>(b.LastCol + (long long)p.Left, 0) + 1;
        } else {
            top = std::max<long long>(b.LastRow + (long long)p.Top, 0) + 1;
            left = std::max<long long>(std::max(b.FirstCol, 0) + (long long)p.Left, 0);
        }
        bottom = std::max<long long>(top + p.Height, 0);
        right = std::max<long long>(left + p.Width, 0);
    }
    // The block between the two corners: an anchor that runs right to left
    // or bottom to top is drawn by no reader.
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    a.TopRow = std::uint16_t(std::clamp<long long>(top, 0, kMaxRows - 1));
    a.LeftCol = std::uint16_t(std::clamp<long long>(left, 0, kMaxCols - 1));
    a.BottomRow = std::uint16_t(std::clamp<long long>(bottom, 0, kMaxRows - 1));
    a.RightCol = std::uint16_t(std::clamp<long long>(right, 0, kMaxCols - 1));
    return a;
}

TxlsSheetDrawing TXlsWorkbookWriter::SheetDrawing(TxlsSheet& s) {
    TxlsSheetDrawing d;
    for (const TxlsNote& n : s.Notes) {
        if (!n.IsValid()) continue;
        TxlsFormat look;
        look.Font = n.Format.Font;
        const TxlsXFormat* x = FStyles.Find(FStyles.GetCellStyle("General", &look));
        d.Notes.push_back({&n, std::uint16_t(x && x->FontIndex >= 0 ? x->FontIndex : 0)});
    }
    d.Pictures = PictureShapes(s);
    for (const TxlsChart& c : s.Charts) {
        TxlsChartShape shape;
        shape.Chart = &c;
        shape.Anchor = ChartAnchor(c);
        shape.SheetIndex = int(FDir.size()) - 1;
        for (const TxlsChartSeries& series : c.Series) {
            shape.Values.push_back(series.DataRangeType == rtCustom ? series.DataRange
                                                                    : ColumnRange(s, series.DataColumn));
            shape.Categories.push_back(c.CategoryLabelsType == rtCustom ? c.CategoryLabels
                                                                        : ColumnRange(s, c.CategoryLabelsColumn));
        }
        d.Charts.push_back(std::move(shape));
    }
    return d;
}

void TXlsWorkbookWriter::CheckPlace(const std::string& what, int col, int row) {
    if (col < 1 || row < 1)
        throw ETabExportError("The sheet '" + FSheetName + "' has " + what + " at column " + std::to_string(col) +
                              ", row " + std::to_string(row) + "; columns and rows are counted from 1");
    CheckCell(row - 1, col - 1);
}

void TXlsWorkbookWriter::EndSheet(TxlsSheet& sheet, int) {
    for (const TxlsCell& c : sheet.Cells) {
        if (!c.Valid()) continue;
        CheckPlace("a cell", c.Col, c.Row);
        int row = c.Row - 1, col = c.Col - 1;
        switch (c.CellType()) {
        case ctBoolean:
            BoolErr(row, col, FStyles.GetCellStyle("General", &c.Format), std::get<bool>(c.Value()), false);
            break;
        case ctDateTime:
            Number(row, col, FStyles.GetCellStyle(SheetDateTimeFormat(c.DateTimeFormat), &c.Format),
                   std::get<double>(c.Value()), false);
            break;
        case ctNumeric:
            Number(row, col, FStyles.GetCellStyle(c.NumericFormat, &c.Format), std::get<double>(c.Value()), false);
            break;
        case ctString: {
            const std::string& s = std::get<std::string>(c.Value());
            std::uint16_t xf = FStyles.GetCellStyle("General", &c.Format);
            if (s.empty())
                Blank(row, col, xf, false);
            else
                LabelSST(row, col, xf, s, false);
            break;
        }
        }
    }
    std::vector<const TxlsMergedCells*> merged;
    for (const auto& m : sheet.MergedCells) {
        if (!m.Valid()) continue;
        CheckPlace("merged cells", m.FirstCol, m.FirstRow);
        CheckPlace("merged cells", m.LastCol, m.LastRow);
        merged.push_back(&m);
    }
    // More ranges than one record holds go into further records.
    for (size_t start = 0; start < merged.size(); start += kMergedPerRecord) {
        size_t n = std::min(kMergedPerRecord, merged.size() - start);
        FBody.Clear();
        FBody.U16(std::uint16_t(n));
        for (size_t k = start; k < start + n; ++k) {
            // The block between the two corners, whichever order they come in.
            const auto& m = *merged[k];
            for (int v : {std::min(m.FirstRow, m.LastRow) - 1, std::max(m.FirstRow, m.LastRow) - 1,
                          std::min(m.FirstCol, m.LastCol) - 1, std::max(m.FirstCol, m.LastCol) - 1})
                FBody.U16(std::uint16_t(v));
        }
        FSheets.Record(biff::kMERGEDCELLS, FBody);
    }
    for (const TxlsHyperlink& link : sheet.Hyperlinks)
        if (link.IsValid())
            LabelSST(link.Row - 1, link.Col - 1, FStyles.GetCellStyle("General", &link.Format), link.Title);
    WriteTallRows();
    TxlsSheetDrawing drawing = SheetDrawing(sheet);
    if (!drawing.Empty()) {
        drawing.DrawingId = int(FDrawings.size()) + 1;
        drawing.FirstCluster = FDrawings.empty() ? 1 : FDrawings.back().FirstCluster + FDrawings.back().Clusters();
        FDrawings.push_back({drawing.DrawingId, drawing.ShapeCount(), drawing.FirstCluster});
        FHasCharts = FHasCharts || !drawing.Charts.empty();
        WriteSheetDrawing(FSheets, drawing);
    }
    FBody.Clear();
    FBody.U16(0x06B6);
    FBody.Zeros(16);
    FSheets.Record(biff::kWINDOW2, FBody);
    FBody.Clear();
    // Pane 3, the active cell A1 and one reference (A1), then a spare byte.
    FBody.U8(3);
    FBody.Zeros(6);
    FBody.U16(1);
    FBody.Zeros(7);
    FSheets.Record(biff::kSELECTION, FBody);
    for (const TxlsHyperlink& link : sheet.Hyperlinks)
        if (link.IsValid()) WriteHyperlink(FSheets, link);
    FSheets.Record(biff::kEOFRec, nullptr, 0);
}

void TXlsWorkbookWriter::LabelSST(int row, int col, std::uint16_t xf, const std::string& text, bool widen) {
    CheckCell(row, col);
    FitRowToFont(row, col, xf);
    std::uint32_t index = FSst.Add(text);
    std::uint8_t b[10];
    CellHead(b, row, col, xf);
    cb::rtl::SetLE32(b + 6, index);
    FSheets.Record(biff::kLABELSST, b, 10);
    if (widen) FDir.back().Widen(row, col);
}

void TXlsWorkbookWriter::Number(int row, int col, std::uint16_t xf, double v, bool widen) {
    CheckCell(row, col);
    FitRowToFont(row, col, xf);
    if (!std::isfinite(v)) {
        // A sheet's numbers are finite: the spreadsheet's own result for
        // what is not is the error #NUM!.
        std::uint8_t b[8];
        CellHead(b, row, col, xf);
        b[6] = 0x24;
        b[7] = 1;
        FSheets.Record(biff::kBOOLERR, b, 8);
        if (widen) FDir.back().Widen(row, col);
        return;
    }
    FBody.Clear();
    FBody.U16(std::uint16_t(row));
    FBody.U16(std::uint16_t(col));
    FBody.U16(xf);
    FBody.F64(v);
    FSheets.Record(biff::kNUMBER, FBody);
    if (widen) FDir.back().Widen(row, col);
}

void TXlsWorkbookWriter::Blank(int row, int col, std::uint16_t xf, bool widen) {
    CheckCell(row, col);
    std::uint8_t b[6];
    CellHead(b, row, col, xf);
    FSheets.Record(biff::kBLANK, b, 6);
    if (widen) FDir.back().Widen(row, col);
}

void TXlsWorkbookWriter::BoolErr(int row, int col, std::uint16_t xf, bool v, bool widen) {
    CheckCell(row, col);
    FitRowToFont(row, col, xf);
    std::uint8_t b[8];
    CellHead(b, row, col, xf);
    b[6] = v ? 1 : 0;
    b[7] = 0;
    FSheets.Record(biff::kBOOLERR, b, 8);
    if (widen) FDir.back().Widen(row, col);
}

void TXlsWorkbookWriter::Formula(int row, int col, std::uint16_t xf, int firstRow, int lastRow, TxlsAggregate agg) {
    CheckCell(row, col);
    FitRowToFont(row, col, xf);
    FBody.Clear();
    FBody.U16(std::uint16_t(row));
    FBody.U16(std::uint16_t(col));
    FBody.U16(xf);
    FBody.Zeros(8);
    FBody.U16(0x0002);
    FBody.U32(0);
    FBody.U16(13);
    FBody.U8(0x25);
    FBody.U16(std::uint16_t(firstRow));
    FBody.U16(std::uint16_t(lastRow));
    FBody.U16(std::uint16_t(0xC000 | col));
    FBody.U16(std::uint16_t(0xC000 | col));
    FBody.U8(0x42);
    FBody.U8(1);
    static const std::uint16_t kFunctions[] = {0, 4, 5, 6, 7};
    FBody.U16(kFunctions[int(agg)]);
    FSheets.Record(biff::kFORMULA, FBody);
    FDir.back().Widen(row, col);
}

void TXlsWorkbookWriter::WriteTo(TCompoundFileWriter& file) {
    // DIMENSIONS: first used row and column, last used ones plus one.
    for (const auto& b : FDir) {
        if (b.FirstRow < 0 || b.LastRow < 0 || b.FirstCol < 0 || b.LastCol < 0) continue;
        TBiffBody d;
        d.U32(std::uint32_t(b.FirstRow));
        d.U32(std::uint32_t(b.LastRow + 1));
        d.U16(std::uint16_t(b.FirstCol));
        d.U16(std::uint16_t(b.LastCol + 1));
        d.U16(0);
        FSheets.Patch(b.DimPos + 4, d.Data(), d.Length());
    }

    TBiffMemory block;
    FStyles.WriteFonts(block);
    FStyles.WriteFormats(block);
    FStyles.WriteXFs(block);
    TxlsStyles::WriteStyles(block);
    std::vector<std::uint64_t> boundPos;
    for (const auto& b : FDir) {
        boundPos.push_back(block.Position());
        std::u16string name = Utf8ToUtf16(b.Name);
        TBiffBody body;
        body.U32(0);
        body.U8(0);
        body.U8(0);
        body.U8(std::uint8_t(name.size()));
        body.U8(1);
        body.Utf16(name);
        block.Record(0x0085, body);
    }
    std::uint8_t country[4] = {1, 0, 1, 0};
    block.Record(biff::kCOUNTRY, country, 4);
    if (FHasCharts) {
        // The charts' references name their sheet through these.
        TBiffBody sup;
        sup.U16(std::uint16_t(FDir.size()));
        sup.U16(0x0401);
        block.Record(0x01AE, sup);
        // One entry per sheet, continued past 1,370 of them.
        std::string ext;
        cb::rtl::AppendLE16(ext, std::uint16_t(FDir.size()));
        for (size_t i = 0; i < FDir.size(); ++i)
            for (std::size_t v : {std::size_t(0), i, i}) cb::rtl::AppendLE16(ext, std::uint16_t(v));
        block.LongRecord(0x0017, ext);
    }
    if (!FDrawings.empty()) {
        std::vector<const TxlsBlip*> blips;
        std::vector<int> refs;
        for (int p = 0; p < int(FBlips.size()); ++p) {
            blips.push_back(Blip(p));
            int n = 0;
            for (TxlsSheet* s : FWritten)
                for (int j = 0; j < s->Images.Count(); ++j)
                    if (cb::rtl::SameText(s->Images.GetItem(j).PictureName, X.FPictures.GetItem(p).Name())) ++n;
            refs.push_back(n);
        }
        WriteDrawingGroup(block, FDrawings, blips, refs);
    }
    FSst.Write(block);

    std::uint64_t sheetsStart = FPrefix.Position() + block.Position() + 4;
    for (size_t i = 0; i < FDir.size(); ++i) {
        std::uint32_t pos = std::uint32_t(sheetsStart + FDir[i].BofPos);
        std::uint8_t b[4];
        cb::rtl::SetLE32(b, pos);
        block.Patch(boundPos[i] + 4, b, 4);
    }
    file.Write(FPrefix.Data().data(), FPrefix.Data().size());
    file.Write(block.Data().data(), block.Data().size());
    std::uint8_t eof[4] = {0x0A, 0, 0, 0};
    file.Write(eof, 4);
    FSheets.ReadAll([&](const void* data, std::size_t n) { file.Write(data, n); });
}

}  // namespace cb::tabexport
