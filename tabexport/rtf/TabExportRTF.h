#pragma once
// TTabExportRTF: the export as one RTF document: header lines, one table
// (caption row and data rows) and footer lines, each kind of text in a
// style that an event may change per item. No column is lost off the page:
// a table wider than a portrait page turns the page, and one wider than a
// landscape page is written in bands of whole columns, one after the other,
// each beginning with the repeated columns. The caption row and the
// repeated records head every page of the table. A first pass over the
// records collects every font and colour before the tables are written (a
// footer handler's, asked after the last record, may join them later), and
// each band after the first reads the records again, so an export holds one
// row at a time.
#include "platform/gfx/Color.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/rtl/StringList.h"
#include "tabexport/core/TabExport.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cb::rtl {
class TCustomIniFile;
}

namespace cb::tabexport {

class TTabRTFWriter;

enum TrtfTextAlignment {
    talLeft,
    talRight,
    talCenter,
    talFill
};

enum TrtfStripType {
    stNone,
    stCol,
    stRow
};

class TrtfStyle {
public:
    TrtfStyle() { SetDefault(); }
    TrtfStyle(const TrtfStyle& other) { Assign(other); }
    TrtfStyle& operator=(const TrtfStyle& other) {
        Assign(other);
        return *this;
    }
    virtual ~TrtfStyle() = default;

    // Arial 10, black, white background and highlight, background allowed,
    // left aligned.
    virtual void SetDefault();
    void Assign(const TrtfStyle& other);
    void SaveToIni(cb::rtl::TCustomIniFile& store, const std::string& section) const;
    // SetDefault, then every key with the current value as its default.
    void LoadFromIni(const cb::rtl::TCustomIniFile& store, const std::string& section);

    cb::gfx::TFont Font;
    cb::gfx::TColor BackgroundColor = 0xFFFFFF;
    cb::gfx::TColor HighlightColor = 0xFFFFFF;
    bool AllowHighlight = false;
    bool AllowBackground = true;
    TrtfTextAlignment Alignment = talLeft;
};

using TrtfStyles = std::vector<TrtfStyle>;

class TRTFOptions {
public:
    TRTFOptions();

    cb::rtl::TStringList CaptionAligns;  // column name=L|C|R
    TrtfStyle CaptionStyle;
    TrtfStyle DataStyle;
    TTabExportPageOrientation PageOrientation = poPortrait;
    TrtfStyles StripStyles;
    TrtfStripType StripType = stNone;
    TrtfStyle HeaderStyle;
    TrtfStyle FooterStyle;
    // Columns that begin every band (a table's row captions) and records
    // that head every page after the caption row (its header rows).
    int RepeatedColumns = 0;
    int RepeatedRecords = 0;
};

// A style as RTF control words.
struct TrtfStyleText {
    std::string Alignment, Font, Color, Flags, Background, Highlight;
    // Font, colour and flags, followed by a blank when not empty.
    std::string Look() const;
};

class TTabExportRTF : public TTabExportFormatText {
public:
    TRTFOptions Options;

    std::function<void(TTabExportRTF&sender, TrtfStyle&style)> OnGetHeaderStyle, OnGetFooterStyle;
    std::function<void(TTabExportRTF& sender, int colNo, TrtfStyle& style)> OnGetCaptionStyle;
    // Per data cell: its colours and its alignment, handed the column's
    // alignment (talFill aligns left).
    std::function<void(TTabExportRTF& sender, int row, int col, TrtfStyle& style)> OnGetDataStyle;

    void SaveOptions(cb::rtl::TCustomIniFile& store) override;
    void LoadOptions(const cb::rtl::TCustomIniFile& store) override;

    // Registers the style's font and colours in the writer's tables.
    TrtfStyleText StyleToRTF(const TrtfStyle& style);

protected:
    std::unique_ptr<TTabExportWriter> CreateWriter(cb::rtl::TStream& stream) override;
    void BeginExport() override;
    void BeforeExport() override;
    void WriteCaptionRow() override;
    std::string GetColCaption(int index) override;
    void GetColData(TTabExportCol& col, std::string& text) override;
    void WriteDataRow() override;
    void EndExport() override;
    // "\", "{" and "}" escaped, non-ASCII as \'xx or \uN.
    std::string EscapeText(const std::string& text) override;

private:
    TTabRTFWriter& W();
    // The block of header or footer lines in its style.
    void WriteLinesBlock(const cb::rtl::TStringList& lines, const TrtfStyleText& style, bool leading);
    // The cells' widths and the bands; whether the page turns.
    bool LayOutColumns();
    // Every style the document will use, each record's included, so that
    // the font and colour tables are whole before they are written.
    void CollectStyles();
    // A data cell's style in the current record (strips, OnGetDataStyle).
    TrtfStyle DataStyleOf(int position);
    // "\trowd" and the boundaries of the band's cells, "\trhdr" for a row that heads every page.
    std::string RowDefinition(const std::vector<int>& band, bool heads) const;
    // Writes one table row of the band's cells.
    void WriteTableRow(const std::vector<std::string>& cells, const std::vector<int>& band, bool heads);

    struct THeldRow {
        std::vector<std::string> Cells;  // in RTF, one per column
        std::vector<bool> Empty;         // the cell's text is empty
        int RecNo = -1;                  // -1: the caption row
    };
    // Puts a caption into an empty cell of the row, in its own colour when given.
    void InsertCaption(THeldRow& row, size_t col, const std::string& caption, std::optional<cb::gfx::TColor> color);
    // FRow: the current record's cells in these columns, as the recNo-th written.
    void FillHeldRow(int recNo, const std::vector<int>& columns);
    // Writes FRow as a row of the band, its continued captions put in.
    void WriteRecord(size_t band);
    // The bands after the first, one after the other, each reading the
    // records again: no band waits in memory.
    void WriteLaterBands();

    std::vector<long long> FCellWidths;  // twips
    std::vector<std::vector<int>> FBands;
    size_t FLead = 0;
    int FHeadRecords = 0;     // records that head every page
    int FRecordsWritten = 0;  // data rows of the first band so far
    TrtfStyleText FHeaderLook;
    THeldRow FCaptions;  // the caption row, for every band
    THeldRow FRow;       // the record being written
};

}  // namespace cb::tabexport
