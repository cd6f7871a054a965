#pragma once
// TTabExportXLS: writes one or more row sources as an Excel 97 workbook:
// BIFF8 records in the stream "Workbook" of an OLE compound file. The
// worksheets are written first (into a temporary file), then the workbook
// globals (fonts, formats, cell styles, sheet directory, pictures, shared
// strings) are built and put in front of them.
#include "tabexport/core/TabExport.h"
#include "tabexport/xls/XlsFormat.h"
#include "tabexport/xls/XlsPictures.h"
#include "tabexport/xls/XlsSheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cb::tabexport {

class TXlsWorkbookWriter;

// What OnGetCellValue may change of a data cell.
struct TxlsCellValue {
    std::string Text;
    TTabExportColType Type = ectString;
    int Indent = 0;  // 0 .. 15
    // A number cell's value in full when Text shows it rounded: the cell
    // holds it and shows it with the picture of Text.
    std::optional<double> Number;
    // A number cell's number format (empty: the picture its text shows).
    std::string Format;
};
using TCellValueEvent = std::function<void(TxlsSheet& sender, int sheet, int col, int recNo, TxlsCellValue& cell)>;

class TTabExportXLS : public TTabExportFormatText {
public:
    // The columns of a sheet.
    static constexpr int kMaxColumns = 256;

    TTabExportXLS();
    ~TTabExportXLS() override;

    TXLSOptions Options;
    TxlsFieldFormats FieldFormats;
    TxlsFormats StripStyles;
    TxlsStripType StripType = ssNone;
    TxlsSheets& Sheets() { return FSheets; }
    TxlsPictures& Pictures() { return FPictures; }
    TxlsImages Images;
    std::vector<TxlsCell> Cells;
    std::vector<TxlsMergedCells> MergedCells;
    std::vector<TxlsHyperlink> Hyperlinks;
    std::vector<TxlsNote> Notes;
    std::vector<TxlsChart> Charts;
    // A new hyperlink or note in the look of Options.
    TxlsHyperlink& AddHyperlink();
    TxlsNote& AddNote();
    TxlsGraphic Background;
    int HeaderRows = 0;
    int StartDataCol = 0;
    int FooterRows = 0;

    // --- events --------------------------------------------------------------
    std::function<void(TTabExportXLS&sender, int sheetIndex)> OnBeforeExportSheet, OnAfterExportSheet;
    std::function<void(TTabExportXLS& sender, int sheet, TTabExportRow& row, bool& accept)> OnAdvancedBeforeExportRow;
    std::function<void(TTabExportXLS& sender, int sheet, int recNo)> OnAdvancedExportedRecord;
    std::function<void(TxlsSheet& sender, int colNo, std::string& text)> OnGetExportText;
    std::function<void(TxlsSheet& sender, int sheet, int colNo, std::string& text)> OnAdvancedGetExportText;
    using TCellParams =
        std::function<void(TxlsSheet& sender, int sheet, int col, int row, TxlsFormat& format, std::string& s)>;
    TCellParams OnGetHeaderParams, OnGetFooterParams, OnGetBeforeDataParams;
    std::function<void(TxlsSheet& sender, int sheet, int col, TxlsFormat& format, std::string& caption)>
        OnGetCaptionParams;
    // FormatText: the cell's number format.
    TCellParams OnGetDataParams;
    std::function<void(TxlsSheet& sender, int sheet, int col, TxlsFormat& format, std::string& formatText,
                       std::string& value)>
        OnGetAggregateParams;
    // A data cell's own type, text and indent where they differ from its
    // column's (a pivot grid holds captions and numbers in one column). Col
    // is the source's column number, RecNo the record number after the
    // fixed rows (skipped records included). A number cell without a number
    // format gets the picture its text shows.
    TCellValueEvent OnGetCellValue;
    // A picture or background the workbook cannot hold (a metafile) is left
    // out of it; this says which.
    std::function<void(TTabExportXLS& sender, const std::string& message)> OnPictureLeftOut;

    // Writes the workbook into FileName (through a temporary file beside
    // it), then shows it when asked.
    void Execute() override;

    void SaveOptions(cb::rtl::TCustomIniFile& store) override;
    void LoadOptions(const cb::rtl::TCustomIniFile& store) override;

    std::string EscapeValue(const std::string& text) { return EscapeText(text); }
    // Sheet names as a workbook accepts them: without : \ / ? * [ ],
    // at most 31 characters (UTF-16 units), "Sheet1" when nothing is left.
    static std::string CleanSheetName(const std::string& title);

protected:
    // Throws when a handler freed the exporter or the source of a sheet of
    // the workbook being written.
    void CheckStays() const override;

private:
    friend class TXlsWorkbookWriter;
    TxlsSheets FSheets;
    TxlsPictures FPictures;
    std::vector<const TExportSource*> FReading;  // guarded: the sheets' sources, while Execute writes them
};

}  // namespace cb::tabexport
