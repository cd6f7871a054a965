#pragma once
// TTabExportPDF: the export as a ruled table on PDF pages: header lines on
// the first page, the caption row at the top of every page, one row per
// record with grid lines around every cell, footer lines after the table.
// Each column is at least as wide as its widest word, and a longer text
// wraps inside its column: the records are read once to measure the
// columns (no event fires then), and the rows go onto the pages as the
// export reads them. A table wider than the printable width is cut into
// bands of whole columns; each band continues on pages of its own after the
// one before, reading the records again. Leading columns and records may
// head every band and page, as a printed table repeats its row captions
// and header rows.
#include "platform/gfx/GdiObjects.h"
#include "tabexport/core/TabExport.h"
#include "tabexport/pdf/PDFDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::tabexport {

enum TTabExportPageFormat {
    pfLetter,
    pfLegal,
    pfA3,
    pfA4,
    pfA5,
    pfB5_JIS,
    pfUS_Std_Fanfold,
    pfFanfold,
    pfUser
};

enum TTabExportUnits {
    unInch,
    unMillimeter,
    unDot
};

// The largest page a reader takes: 200 inches, in points.
constexpr int kMaxPagePoints = 14400;
// What the PDF exporter's spacings, grid lines and fonts are held to.
constexpr double kMaxSpacing = 100;
constexpr int kMaxGridLineWidth = 100;
constexpr int kMaxPDFFontSize = 1000;

// Page size and margins, held as whole points and read in Units. A width
// or height is held to 1 .. kMaxPagePoints, a margin to 0 .. kMaxPagePoints;
// a value that is no number, and a format or orientation outside its
// enumeration, changes nothing. Neither does a size, format or margin that
// would leave no room inside the margins (left + right not below the
// width, top + bottom not below the height), as a stored page that does is
// not loaded.
class TTabExportPDFPageOptions {
public:
    TTabExportPDFPageOptions();

    TTabExportPageFormat Format() const { return FFormat; }
    void SetFormat(TTabExportPageFormat value);
    TTabExportUnits Units = unInch;
    TTabExportPageOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTabExportPageOrientation value);

    double Width() const { return PointsToUnits(FWidth); }
    double Height() const { return PointsToUnits(FHeight); }
    void SetWidth(double value);
    void SetHeight(double value);
    double MarginLeft() const { return PointsToUnits(FLeft); }
    double MarginRight() const { return PointsToUnits(FRight); }
    double MarginTop() const { return PointsToUnits(FTop); }
    double MarginBottom() const { return PointsToUnits(FBottom); }
    void SetMarginLeft(double value) { SetMargin(FLeft, value); }
    void SetMarginRight(double value) { SetMargin(FRight, value); }
    void SetMarginTop(double value) { SetMargin(FTop, value); }
    void SetMarginBottom(double value) { SetMargin(FBottom, value); }

    int WidthPoints() const { return FWidth; }
    int HeightPoints() const { return FHeight; }
    // (0, 0, width - 1, height - 1)
    TPDFBox GetPageBox() const;
    // Inside the margins.
    TPDFBox GetPrintBox() const;

    int UnitsToPoints(double value) const;
    double PointsToUnits(int points) const;
    // Every setting at once, as stored (points).
    void RestorePoints(TTabExportPageFormat format, TTabExportPageOrientation orientation, int width, int height,
                       int left, int right, int top, int bottom);

    // Whether margins of these points leave room on a page of these points.
    static bool LeavesRoom(int width, int height, int left, int right, int top, int bottom);

private:
    void SetMargin(int& margin, double value);

    TTabExportPageFormat FFormat = pfUser;
    TTabExportPageOrientation FOrientation = poPortrait;
    int FWidth = 0, FHeight = 0;
    int FLeft = 0, FRight = 0, FTop = 0, FBottom = 0;
};

class TPDFOptions {
public:
    TPDFOptions();
    TPDFFont HeaderFont, CaptionFont, DataFont, FooterFont;
    TTabExportPDFPageOptions PageOptions;
    double RowSpacing = 1;  // in font sizes
    double ColSpacing = 3;  // in average characters
    int GridLineWidth = 1;
    cb::gfx::TColor GridLineColor = 0;
    // Every value to what the export can lay out (an export does this
    // first): spacings that are no number to their defaults, others to 0 ..
    // kMaxSpacing, the grid line to 0 .. kMaxGridLineWidth, font sizes to 1
    // .. kMaxPDFFontSize, fonts and encodings outside their enumerations to
    // Helvetica and WinAnsi, repeated columns and records to 0 at least.
    void Hold();
    // Columns that begin every band and records that begin every page (after
    // the caption row); none are repeated where they would take more than
    // half of the printable width or height.
    int RepeatedColumns = 0;
    int RepeatedRecords = 0;
};

// The PDF exporter's writer: the document over the output stream.
class TTabPDFWriter : public TTabExportWriter {
public:
    TTabPDFWriter(TTabExport* owner, cb::rtl::TStream* stream) : TTabExportWriter(owner, stream), Document(stream) {}
    TPDFDocument Document;
};

class TTabExportPDF : public TTabExportFormatText {
public:
    TPDFOptions Options;

    // Per data cell where it prints (a repeated column's cells in every
    // band): Align and Background (white: none) may be changed, and the
    // colour of AFont.
    std::function<void(TTabExportPDF& sender, int recNo, int colNo, const std::string& value, TTabExportColAlign& align,
                       cb::gfx::TFont& aFont, cb::gfx::TColor& background)>
        OnGetCellParams;

    void SaveOptions(cb::rtl::TCustomIniFile& store) override;
    void LoadOptions(const cb::rtl::TCustomIniFile& store) override;

    // Columns of each band of the table (one band when it fits the page).
    const std::vector<std::vector<int>>& Bands() const { return FBands; }

protected:
    std::unique_ptr<TTabExportWriter> CreateWriter(cb::rtl::TStream& stream) override;
    void BeginExport() override;
    void WriteCaptionRow() override;
    // The columns are fitted before the loop fills the first row.
    void BeforeExport() override;
    void WriteDataRow() override;
    void EndExport() override;
    // The document escapes every string it writes.
    std::string EscapeText(const std::string& text) override { return text; }
    // The backslash, which escapes in a PDF string.
    std::bitset<256> GetSpecialCharacters() const override { return std::bitset<256>().set('\\'); }

private:
    struct TCell {
        std::string Text;
        TTabExportColAlign Align = ecaLeft;
        cb::gfx::TColor Color = 0;
        cb::gfx::TColor Background = 0xFFFFFF;
    };
    struct TRowCells {
        std::vector<TCell> Cells;  // by column; those of the band being placed are filled
        int RecNo = 0;             // the record's index after the skip
    };

    TPDFDocument& Doc();
    int Advance(int size) const;
    int AdvanceAfter(int size) const;
    // From one line of a wrapped cell to the next.
    int LinePitch(int size) const;
    void NewPage(cb::gfx::TColor fill);
    void SelectBand(size_t band);
    void WriteHeaderLines();
    void WriteFooterLines();
    void DrawCaption();
    // The caption row, on a new page when it would leave no room for a record.
    void PlaceCaption();
    // Once per export, before the first row (it reads every record into
    // Row()): widens the columns to their widest words, cuts them into
    // bands and selects the first.
    void FitColumns();
    // The current record's cells in these columns (all: none given).
    void ReadCells(TRowCells& row, int recNo, const std::vector<int>* columns);
    void PlaceRow(const TRowCells& row);
    // A page ends; the next one begins with the caption row or a line and the repeated records.
    void BreakPage();
    void HorizontalLine(int y);
    void DrawColumnLines(int top, int bottom);

    TPDFBox FPrint;
    int CurrentY = 0;
    int TableTopY = 0;
    bool FirstRow = true;
    std::vector<int> ColumnX;              // boundaries of the current band
    std::vector<std::vector<int>> FBands;  // column positions per band
    size_t FLead = 0;                      // repeated columns at the start of each band
    std::vector<int> FColumnWidths;        // points, spacing included
    size_t FBand = 0;
    bool FFitted = false;  // FitColumns ran
    TRowCells FRow;        // the row being placed
    // PlaceRow's: the lines of each cell of the band, a fitting line's width
    // (else -1), and a caption put into an empty cell.
    std::vector<std::vector<std::string>> FLines;
    std::vector<int> FLineWidths;
    std::string FCaption;
    cb::gfx::TFont FCellFont;              // handed to OnGetCellParams
    std::vector<TRowCells> FRepeatedRows;  // the records that begin every page
    size_t FRowsPlaced = 0;                // in the current band
    bool FRepeating = false;
    bool FPageBegun = false;  // no record of the table's own stands on the page yet
};

}  // namespace cb::tabexport
