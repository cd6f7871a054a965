/*
 * Writes a table as PDF pages. Page options keep the page size and margins in points, convert from
 * the user's units, and refuse any change that would leave no printable room. BeginExport clamps
 * the options, sets the columns' widths from the column model, starts the document and writes the
 * header lines. FitColumns runs once per export: it reads every record to widen the columns to
 * their widest words, then splits them into bands that fit the page. The first band's rows are
 * placed as records arrive, through WriteDataRow, ReadCells and PlaceRow. EndExport prints each
 * further band on pages of its own by reading the written records again, then writes the footer.
 * CurrentY walks down from the print box's top, and TableTopY marks where the current page's table
 * began, so column lines are drawn from there when a page ends.
 */
#include "tabexport/pdf/TabExportPDF.h"

#include "tabexport/core/ColumnBands.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cb::tabexport {

namespace {

// Portrait sizes in points, by format.
const int kFormatPoints[][2] = {{612, 792}, {612, 1008}, {841, 1190}, {595, 841},
                                {419, 595}, {516, 728},  {1071, 792}, {612, 864}};

// The least room between a cell's text and its column's lines, in points.
constexpr int kTextMargin = 2;

// Only a plain RGB colour with a zero top byte is filled, and white and clNone are not. White,
// 0xFFFFFF, is the default background ReadCells gives, so untouched cells draw no rectangle.
bool Fills(cb::gfx::TColor c) {
    return (c & 0xFF000000u) == 0 && c != 0xFFFFFF && c != cb::gfx::clNone;
}

}  // namespace

// --- page options ------------------------------------------------------------

TTabExportPDFPageOptions::TTabExportPDFPageOptions() {
    // The margins are set before SetFormat because SetFormat checks the page's room against them.
    FLeft = UnitsToPoints(1.18);
    FBottom = UnitsToPoints(0.79);
    FRight = UnitsToPoints(0.59);
    FTop = UnitsToPoints(0.79);
    SetFormat(pfA4);
}

// Converts a value in Units to points, truncating toward zero: 1.18 in is 84.96 points and becomes
// 84, and 10 mm is 28.35 points and becomes 28. NaN gives 0.
int TTabExportPDFPageOptions::UnitsToPoints(double value) const {
    double points = value;
    switch (Units) {
    case unInch:
        points = value * 72;
        break;
    case unMillimeter:
        points = value / 25.4 * 72;
        break;
    case unDot:
        break;
    }
    // Held to what an int holds: the setters hold pages far below that.
    if (std::isnan(points)) return 0;
    return static_cast<int>(std::trunc(std::clamp(points, -2147483648.0, 2147483647.0)));
}

// Inches are rounded to hundredths and millimetres to whole numbers. For example, 84 points gives
// 1.17 in and 28 points gives 10 mm.
double TTabExportPDFPageOptions::PointsToUnits(int points) const {
    // nearbyint rounds halves to even in the default rounding mode
    switch (Units) {
    case unInch:
        return std::nearbyint(points / 72.0 * 100) / 100;
    case unMillimeter:
        return std::nearbyint(points / 72.0 * 25.4);
    case unDot:
        break;
    }
    return points;
}

// Ignores the current format and values outside pfLetter..pfUser. A fixed format is refused when
// its size leaves no room inside the current margins. pfUser only changes the format and keeps the
// present width and height. Other formats copy the table's two values into width and height.
void TTabExportPDFPageOptions::SetFormat(TTabExportPageFormat value) {
    if (value == FFormat || value < pfLetter || value > pfUser) return;
    if (value != pfUser && !LeavesRoom(kFormatPoints[value][0], kFormatPoints[value][1], FLeft, FRight, FTop, FBottom))
        return;
    FFormat = value;
    if (value == pfUser) return;
    FWidth = kFormatPoints[value][0];
    FHeight = kFormatPoints[value][1];
}

// Swaps width and height and turns the margins with the page. Going to landscape, the old bottom
// becomes the left margin, top becomes right, left becomes top and right becomes bottom, so l 84,
// r 42, t 56, b 56 becomes l 56, r 56, t 84, b 42. Going back to portrait reverses this exactly.
void TTabExportPDFPageOptions::SetOrientation(TTabExportPageOrientation value) {
    if (value == FOrientation || (value != poPortrait && value != poLandscape)) return;
    FOrientation = value;
    std::swap(FWidth, FHeight);
    int l = FLeft, r = FRight, t = FTop, b = FBottom;
    if (value == poLandscape) {
        FLeft = b, FRight = t, FTop = l, FBottom = r;
    } else {
        FLeft = t, FRight = b, FTop = r, FBottom = l;
    }
}

// The test is strict: margins that add up to the full width or height leave no room.
bool TTabExportPDFPageOptions::LeavesRoom(int width, int height, int left, int right, int top, int bottom) {
    return left + right < width && top + bottom < height;
}

// The width is clamped to 1..kMaxPagePoints and then kept only if the margins still leave room.
// Any accepted width makes the format pfUser. SetHeight works the same way.
void TTabExportPDFPageOptions::SetWidth(double value) {
    if (std::isnan(value)) return;
    const int width = std::clamp(UnitsToPoints(value), 1, kMaxPagePoints);
    if (!LeavesRoom(width, FHeight, FLeft, FRight, FTop, FBottom)) return;
    FWidth = width;
    FFormat = pfUser;
}

void TTabExportPDFPageOptions::SetHeight(double value) {
    if (std::isnan(value)) return;
    const int height = std::clamp(UnitsToPoints(value), 1, kMaxPagePoints);
    if (!LeavesRoom(FWidth, height, FLeft, FRight, FTop, FBottom)) return;
    FHeight = height;
    FFormat = pfUser;
}

// margin is one of the four margin fields, so the new value is written first for LeavesRoom to
// see, then put back when it leaves no room.
void TTabExportPDFPageOptions::SetMargin(int& margin, double value) {
    if (std::isnan(value)) return;
    const int keep = margin;
    margin = std::clamp(UnitsToPoints(value), 0, kMaxPagePoints);
    if (!LeavesRoom(FWidth, FHeight, FLeft, FRight, FTop, FBottom)) margin = keep;
}

// Coordinates are inclusive, so the box ends one point short of the page's width and height.
TPDFBox TTabExportPDFPageOptions::GetPageBox() const {
    return {0, 0, FWidth - 1, FHeight - 1};
}

// The origin is at the bottom left. An A4 page of 595 by 841 with margins l 84, r 42, t 56, b 56
// gives {84, 56, 552, 784}.
TPDFBox TTabExportPDFPageOptions::GetPrintBox() const {
    return {FLeft, FBottom, FWidth - FRight - 1, FHeight - FTop - 1};
}

TPDFOptions::TPDFOptions() {
    HeaderFont.Name = "HeaderFont";
    CaptionFont.Name = "CaptionFont";
    DataFont.Name = "DataFont";
    FooterFont.Name = "FooterFont";
}

// Brings options set from outside into range before an export. A NaN spacing falls back to 1 for
// rows and 3 for columns, and negative repeat counts become 0.
void TPDFOptions::Hold() {
    auto spacing = [](double& v, double fallback) { v = std::isnan(v) ? fallback : std::clamp(v, 0.0, kMaxSpacing); };
    spacing(RowSpacing, 1);
    spacing(ColSpacing, 3);
    GridLineWidth = std::clamp(GridLineWidth, 0, kMaxGridLineWidth);
    for (TPDFFont* font : {&HeaderFont, &CaptionFont, &DataFont, &FooterFont}) {
        font->FontSize = std::clamp(font->FontSize, 1, kMaxPDFFontSize);
        font->BaseFont = PDFHeldFont(font->BaseFont);
        font->FontEncoding = PDFHeldEncoding(font->FontEncoding);
    }
    RepeatedColumns = std::max(RepeatedColumns, 0);
    RepeatedRecords = std::max(RepeatedRecords, 0);
}

// --- export --------------------------------------------------------------------

std::unique_ptr<TTabExportWriter> TTabExportPDF::CreateWriter(cb::rtl::TStream& stream) {
    return std::make_unique<TTabPDFWriter>(this, &stream);
}

TPDFDocument& TTabExportPDF::Doc() {
    // The writer is always the TTabPDFWriter that CreateWriter makes.
    return static_cast<TTabPDFWriter*>(Writer())->Document;
}

// With size 10 and RowSpacing 1, Advance gives 15 and AdvanceAfter gives 5, together one row of
// 20, which is (RowSpacing + 1) * size. LinePitch gives 10 plus max(1, 2), which is 12, between
// wrapped lines.
int TTabExportPDF::Advance(int size) const {
    return static_cast<int>(std::trunc((Options.RowSpacing / 2 + 1) * size));
}

int TTabExportPDF::AdvanceAfter(int size) const {
    return static_cast<int>(std::trunc(size * Options.RowSpacing / 2));
}

int TTabExportPDF::LinePitch(int size) const {
    return size + std::max(1, static_cast<int>(std::trunc(size * Options.RowSpacing / 5)));
}

void TTabExportPDF::NewPage(cb::gfx::TColor fill) {
    // Every new page sets the given fill colour and the grid colour for strokes again.
    Doc().NewPage();
    Doc().SetFillColor(fill);
    Doc().SetStrokeColor(Options.GridLineColor);
}

// ColumnX holds the band's column edges, one more than its columns, starting at the print box's
// left. Widths 100 and 80 with a left of 84 give {84, 184, 264}.
void TTabExportPDF::SelectBand(size_t band) {
    FBand = band;
    ColumnX.assign(1, FPrint.Left);
    for (int c : FBands[band]) ColumnX.push_back(ColumnX.back() + FColumnWidths[static_cast<size_t>(c)]);
}

void TTabExportPDF::BeginExport() {
    // Everything below uses the clamped options.
    Options.Hold();
    TTabExportFormatText::BeginExport();
    FirstRow = true;
    FRepeatedRows.clear();
    FRowsPlaced = 0;
    FPageBegun = false;
    FRepeating = false;
    FFitted = false;
    const auto& page = Options.PageOptions;
    FPrint = page.GetPrintBox();
    CurrentY = TableTopY = FPrint.Top;

    // the columns' widths by the column model; FitColumns widens them to their
    // words and cuts them into bands
    const TPDFFont& data = Options.DataFont;
    // Negative column widths count as 0. Each column gets its share of column spacing in the data
    // font's character widths.
    FColumnWidths.clear();
    for (int i = 0; i < Columns().Count(); ++i)
        FColumnWidths.push_back(PDFCharsWidth(
            data.FontSize, std::max(Columns().GetColumn(i).Width, 0) + Options.ColSpacing, data.BaseFont));
    // Bands are cleared so the next FitColumns builds new ones; FFitted was reset above.
    FBands.clear();

    // the media box is the whole page (the page box ends one point short)
    auto& doc = Doc();
    doc.MediaBox = {0, 0, page.WidthPoints(), page.HeightPoints()};
    doc.TrimBox = FPrint;
    doc.BeginDocument();
    doc.NewPage();
    doc.LineWidth = Options.GridLineWidth;
    doc.SetStrokeColor(Options.GridLineColor);
    WriteHeaderLines();
    doc.AddFont(&Options.DataFont);
    doc.AddFont(&Options.CaptionFont);
    doc.AddFont(&Options.HeaderFont);
    doc.AddFont(&Options.FooterFont);
}

// Each line moves down by its advance before it is written, so CurrentY is its baseline. A line
// below the print box starts a new page one advance below the top. TableTopY is set even when
// there is no header.
void TTabExportPDF::WriteHeaderLines() {
    const TPDFFont& font = Options.HeaderFont;
    if (Header.Count() > 0) {
        Doc().SelectFont(font);
        const int advance = Advance(font.FontSize);
        for (int i = 0; i < Header.Count(); ++i) {
            CurrentY -= advance;
            if (CurrentY < FPrint.Bottom) {
                NewPage(font.FontColor);
                CurrentY = FPrint.Top - advance;
            }
            Doc().TextOut(FPrint.Left, CurrentY, Header[i], font.FontColor);
        }
        CurrentY -= AdvanceAfter(font.FontSize);
    }
    TableTopY = CurrentY;
}

// Works the same way as the header lines, with no gap left after the last line.
void TTabExportPDF::WriteFooterLines() {
    const TPDFFont& font = Options.FooterFont;
    if (Footer.Count() == 0) return;
    Doc().SelectFont(font);
    const int advance = Advance(font.FontSize);
    for (int i = 0; i < Footer.Count(); ++i) {
        CurrentY -= advance;
        if (CurrentY < FPrint.Bottom) {
            NewPage(font.FontColor);
            CurrentY = FPrint.Top - advance;
        }
        Doc().TextOut(FPrint.Left, CurrentY, Footer[i], font.FontColor);
    }
}

void TTabExportPDF::HorizontalLine(int y) {
    Doc().DrawLine(Options.GridLineColor, ColumnX.front(), y, ColumnX.back(), y);
}

// The vertical lines reach half a grid line past both ends, so they cover the horizontal rules'
// thickness.
void TTabExportPDF::DrawColumnLines(int top, int bottom) {
    // a table of no height on the page has no column lines, not stubs of them
    if (top <= bottom) return;
    const double half = Options.GridLineWidth / 2.0;
    for (int x : ColumnX) Doc().DrawLine(Options.GridLineColor, x, top + half, x, bottom - half);
}

// Draws a rule, puts the captions one Advance lower, each inset by half the column spacing in the
// data font, then moves down AdvanceAfter and draws the closing rule.
void TTabExportPDF::DrawCaption() {
    const TPDFFont& font = Options.CaptionFont;
    Doc().SelectFont(font);
    HorizontalLine(CurrentY);
    CurrentY -= Advance(font.FontSize);
    const int pad = PDFCharsWidth(font.FontSize, Options.ColSpacing / 2, Options.DataFont.BaseFont);
    const auto& band = FBands[FBand];
    for (size_t k = 0; k < band.size(); ++k)
        Doc().TextOut(ColumnX[k] + pad, CurrentY, Columns().GetColumn(band[k]).Caption, font.FontColor);
    CurrentY -= AdvanceAfter(font.FontSize);
    HorizontalLine(CurrentY);
}

void TTabExportPDF::WriteCaptionRow() {
    FitColumns();
    PlaceCaption();
}

// The caption and one data row must fit. With caption and data size 10 and RowSpacing 1, that is
// 15 + 5 + 20 = 40 points. On a page just begun the caption is placed anyway, so a caption that
// can never fit does not break pages forever. Column lines are drawn only when part of the table
// already stands on the page.
void TTabExportPDF::PlaceCaption() {
    // a caption row that would leave no room for a data row starts a page
    const int need = Advance(Options.CaptionFont.FontSize) + AdvanceAfter(Options.CaptionFont.FontSize) +
                     static_cast<int>(std::trunc((Options.RowSpacing + 1) * Options.DataFont.FontSize));
    if (CurrentY - need < FPrint.Bottom && CurrentY != FPrint.Top) {
        if (CurrentY != TableTopY) DrawColumnLines(TableTopY, CurrentY);
        NewPage(Options.CaptionFont.FontColor);
        CurrentY = TableTopY = FPrint.Top;
    }
    DrawCaption();
}

// With a column list, only the listed cells are read again, and cells outside it keep what the
// reused row held; PlaceRow prints only the current band's cells. Indices beyond the row or the
// column model are skipped. OnGetCellParams may change a cell's text, alignment, font colour and
// background.
void TTabExportPDF::ReadCells(TRowCells& row, int recNo, const std::vector<int>* columns) {
    const TPDFFont& data = Options.DataFont;
    row.RecNo = recNo;
    // The row's cells of the columns: one a handler adds is not read.
    row.Cells.resize(static_cast<size_t>(Row().Count()));
    const int count = std::min(Row().Count(), Columns().Count());
    auto read = [&](int i) {
        if (i < 0 || i >= count || i >= Row().Count()) return;
        TCell& cell = row.Cells[static_cast<size_t>(i)];
        cell.Text = Row().GetCol(i).GetExportedValue(true);
        cell.Align = i < Columns().Count() ? Columns().GetColumn(i).ColAlign : ecaLeft;
        cell.Background = 0xFFFFFF;
        FCellFont.SetColor(data.FontColor);
        Tell(OnGetCellParams, *this, recNo, i, cell.Text, cell.Align, FCellFont, cell.Background);
        cell.Color = FCellFont.Color();
        // the grid's "no colour" prints in the data font's colour
        if ((cell.Color & 0xFF000000u) != 0) cell.Color = data.FontColor;
    };
    if (columns)
        for (int i : *columns) read(i);
    else
        for (int i = 0; i < count; ++i) read(i);
}

void TTabExportPDF::BeforeExport() {
    // Widths and bands must be known before the first row is placed.
    FitColumns();
}

void TTabExportPDF::WriteDataRow() {
    // Records the loop read without writing them stay out of every band.
    RecordWritten();
    // A record that heads every page is kept whole, for the later bands' pages.
    const bool kept = FRowsPlaced < static_cast<size_t>(std::max(Options.RepeatedRecords, 0));
    ReadCells(FRow, RecordCounter(), kept ? nullptr : &FBands[0]);
    PlaceRow(FRow);
}

// FFitted makes this run once per export, whichever of BeforeExport, WriteCaptionRow or EndExport
// calls it first. Each column is widened to its widest word plus padding on both sides and one
// point: a word of 40 with a pad of 6 needs 53. ColumnBands then narrows the columns to the print
// width and splits them into bands, with RepeatedColumns leading each band.
void TTabExportPDF::FitColumns() {
    if (FFitted) return;
    FFitted = true;
    // A column is at least as wide as its widest word (a number, say), so
    // that only longer texts wrap; the bands then narrow what the page
    // cannot hold.
    const TPDFFont& data = Options.DataFont;
    const int pad = PDFCharsWidth(data.FontSize, Options.ColSpacing / 2, data.BaseFont);
    auto widen = [&](size_t c, const std::string& text) {
        const int word = PDFWidestWord(text, data.FontSize, data.BaseFont);
        // A negative word width from PDFWidestWord leaves the column as it is.
        if (word >= 0) FColumnWidths[c] = std::max(FColumnWidths[c], word + 2 * pad + 1);
    };
    ReadRecords(StartBookmark(), [&](int) {
        for (size_t c = 0; c < static_cast<size_t>(Row().Count()) && c < FColumnWidths.size(); ++c)
            widen(c, Row().GetCol(int(c)).GetExportedValue(true));
        return true;
    });
    if (AllowCaptions)
        for (size_t c = 0; c < FColumnWidths.size(); ++c) widen(c, Columns().GetColumn(int(c)).Caption);
    TColumnBands bands = ColumnBands(FColumnWidths, FPrint.Right - FPrint.Left, Options.RepeatedColumns);
    FColumnWidths = std::move(bands.Widths);
    FBands = std::move(bands.Bands);
    FLead = size_t(bands.Lead);
    SelectBand(0);
}

// Closes the page's column lines, starts a new page and opens it with the caption row, or with a
// rule when there are no captions. FRepeating stops a repeated row that itself breaks the page
// from repeating the records again. With 3 records of 20 points and a print height of 728, 60 is
// no more than 364, so they are repeated.
void TTabExportPDF::BreakPage() {
    const TPDFFont& data = Options.DataFont;
    DrawColumnLines(TableTopY, CurrentY);
    CurrentY = TableTopY = FPrint.Top;
    NewPage(data.FontColor);
    FPageBegun = true;
    if (AllowCaptions) {
        DrawCaption();
        Doc().SelectFont(data);
    } else {
        HorizontalLine(CurrentY);
    }
    // The records that head the table head every page, once they all stood
    // on the first and when half a page holds them.
    const int rowHeight = static_cast<int>(std::trunc((Options.RowSpacing + 1) * data.FontSize));
    const size_t repeated = static_cast<size_t>(std::max(Options.RepeatedRecords, 0));
    if (FRepeating || repeated == 0 || FRowsPlaced < repeated ||
        static_cast<long long>(repeated) * rowHeight > (FPrint.Top - FPrint.Bottom) / 2)
        return;
    FRepeating = true;
    for (const TRowCells& row : FRepeatedRows) PlaceRow(row);
    FRepeating = false;
}

// Lays out and prints one row in the current band, breaking the page first when the row does not
// fit.
void TTabExportPDF::PlaceRow(const TRowCells& row) {
    const TPDFFont& data = Options.DataFont;
    const int s = data.FontSize;
    Doc().SelectFont(data);
    const int pad = PDFCharsWidth(s, Options.ColSpacing / 2, data.BaseFont);
    const int pitch = LinePitch(s);
    const int oneLine = static_cast<int>(std::trunc((Options.RowSpacing + 1) * s));
    // A row takes at most half of a page; a text longer than that is cut.
    const int maxLines = std::max(1, ((FPrint.Top - FPrint.Bottom) / 2 - oneLine) / std::max(pitch, 1) + 1);
    // Rows numbered below RepeatedRecords are header rows, which get band captions rather than row
    // captions.
    const bool header = row.RecNo < Options.RepeatedRecords;
    // The lines of each cell of the band; the width of a cell's one line
    // where its text fits, else -1.
    auto lay = [&] {
        const auto& band = FBands[FBand];
        FLines.resize(band.size());
        // -1 marks a wrapped cell whose lines are measured again when printed.
        FLineWidths.assign(band.size(), -1);
        size_t most = 1;
        for (size_t k = 0; k < band.size(); ++k) {
            std::vector<std::string>& lines = FLines[k];
            const size_t c = static_cast<size_t>(band[k]);
            if (c >= row.Cells.size()) {
                lines.clear();
                continue;
            }
            const std::string* text = &row.Cells[c].Text;
            // A caption cut off by the band's or the page's beginning stands again.
            if (text->empty() && header && FBand > 0 && k >= FLead && OnGetBandCaption) {
                FCaption.clear();
                Tell(OnGetBandCaption, *this, row.RecNo, band[k], band[std::min(FLead, band.size() - 1)], FCaption);
                text = &FCaption;
            }
            // An empty cell in a repeated column shows its row caption only in the first data row
            // of a page, and never while repeated rows are being placed again.
            if (text->empty() && !header && FPageBegun && !FRepeating && band[k] < Options.RepeatedColumns &&
                OnGetRowCaption) {
                FCaption.clear();
                Tell(OnGetRowCaption, *this, row.RecNo, band[k], FCaption);
                text = &FCaption;
            }
            const int inner = std::max(ColumnX[k + 1] - ColumnX[k] - 2 * kTextMargin, 1);
            const int width = PDFTextWidth(*text, s, data.BaseFont);
            if (width <= inner) {
                lines.resize(1);
                lines[0].assign(*text);
                FLineWidths[k] = width;
            } else {
                lines = PDFWrapText(*text, inner, s, data.BaseFont, maxLines);
            }
            most = std::max(most, lines.size());
        }
        return int(most);
    };
    int count = lay();
    // The row's height is one full line plus a pitch for each further line. After a page break
    // FPageBegun is set, so the row is laid out again and its empty cells may take captions.
    if (CurrentY - (oneLine + (count - 1) * pitch) < FPrint.Bottom) {
        BreakPage();
        Doc().SelectFont(data);
        count = lay();  // the page's first record shows its captions
    }
    // Rows placed again are not counted. The first RepeatedRecords rows of band 0 are kept for
    // later pages and bands. The first non-header row clears FPageBegun, so only it gets row
    // captions.
    if (!FRepeating) {
        ++FRowsPlaced;
        if (FBand == 0 && FRowsPlaced <= static_cast<size_t>(std::max(Options.RepeatedRecords, 0)))
            FRepeatedRows.push_back(row);
        if (!header) FPageBegun = false;
    }
    if (!AllowCaptions && FirstRow) {
        HorizontalLine(CurrentY);
        FirstRow = false;
    }
    // The first baseline is one Advance below the rule, and later lines follow a pitch apart.
    CurrentY -= Advance(s);
    const int lastBaseline = CurrentY - (count - 1) * pitch;
    const auto& band = FBands[FBand];
    for (size_t k = 0; k < band.size(); ++k) {
        const size_t c = static_cast<size_t>(band[k]);
        if (c >= row.Cells.size()) continue;
        const TCell& cell = row.Cells[c];
        const int left = ColumnX[k], right = ColumnX[k + 1];
        if (Fills(cell.Background))
            Doc().FillRect(cell.Background, left, lastBaseline - s * Options.RowSpacing / 2, right - left,
                           (Options.RowSpacing + 1) * s + (count - 1) * pitch - Options.GridLineWidth / 2.0);
        int y = CurrentY;
        for (const std::string& text : FLines[k]) {
            // A one-line cell reuses the width measured in lay.
            const int width = FLineWidths[k] >= 0 ? FLineWidths[k] : PDFTextWidth(text, s, data.BaseFont);
            int x = left + pad;
            if (cell.Align == ecaCenter)
                x += (PDFCharsWidth(s, Columns().GetColumn(band[k]).Width, data.BaseFont) - width) / 2;
            else if (cell.Align == ecaRight)
                x = right - pad - width;
            // A text wider than the inset leaves it, never its column.
            x = std::max(std::min(x, right - kTextMargin - width), left + kTextMargin);
            Doc().TextOut(x, y, text, cell.Color);
            y -= pitch;
        }
    }
    // The next row begins AdvanceAfter below this row's last baseline, where its closing rule is
    // drawn.
    CurrentY = lastBaseline - AdvanceAfter(s);
    HorizontalLine(CurrentY);
}

void TTabExportPDF::EndExport() {
    // Fits the columns even when no data row was written.
    FitColumns();
    // None when reading the records failed: the document is closed all the same.
    if (!FBands.empty()) {
        if (CurrentY != FPrint.Top) DrawColumnLines(TableTopY, CurrentY);
        // further bands: each on pages of its own, with its caption row, the
        // records read again
        for (size_t b = 1; b < FBands.size(); ++b) {
            // Each later band starts on a page of its own with its counters reset. FPageBegun is
            // set so the band's first data row shows its row captions.
            SelectBand(b);
            NewPage(Options.DataFont.FontColor);
            CurrentY = TableTopY = FPrint.Top;
            FirstRow = true;
            FRowsPlaced = 0;
            FPageBegun = true;
            if (AllowCaptions) DrawCaption();
            size_t placed = 0;
            ReadWrittenRecords(
                [&](int recNo) {
                    // The first records are placed from the rows kept in FRepeatedRows, which hold
                    // every column, rather than read again.
                    if (placed < FRepeatedRows.size()) {
                        PlaceRow(FRepeatedRows[placed]);
                    } else {
                        ReadCells(FRow, recNo, &FBands[b]);
                        PlaceRow(FRow);
                    }
                    ++placed;
                },
                &FBands[b]);
            if (CurrentY != FPrint.Top) DrawColumnLines(TableTopY, CurrentY);
        }
    }
    // The footer follows the last band's table. The document is closed before the base class ends
    // the export.
    WriteFooterLines();
    Doc().EndDocument();
    TTabExportFormatText::EndExport();
}

}  // namespace cb::tabexport
