/*
 * Writes the BIFF8 chart substream for one chart shape, bracketed by BOF and EOF. It writes the
 * page setup, the chart frame, one block per series, the two axes, the plot area and the chart
 * type (with a 3-D view and a legend when asked), then an optional title and the dimensions. A
 * series block's values and categories refer to areas on the shape's sheet. TChartOut owns one
 * reusable body buffer: Start clears it and sets the id, the caller appends fields, and Record
 * writes it. Nested parts open with BEGIN and close with END, and these must pair exactly.
 */
#include "tabexport/xls/XlsChart.h"

#include "tabexport/core/Utf.h"
#include "tabexport/xls/BiffStream.h"
#include "tabexport/xls/XlsDrawing.h"
#include "tabexport/xls/XlsSheetItems.h"

#include <algorithm>
#include <initializer_list>

namespace cb::tabexport {

namespace {

constexpr std::uint16_t kBEGIN = 0x1033, kEND = 0x1034, kLINEFORMAT = 0x1007, kAREAFORMAT = 0x100A, kPOS = 0x104F,
                        kTEXT = 0x1025, kAI = 0x1051, kSERIESTEXT = 0x100D;

// Wraps the output stream with a single body buffer, so only one record can be under construction
// at a time.
class TChartOut {
public:
    explicit TChartOut(TBiffOut& out) : FOut(out) {}

    // A record of 16-bit fields.
    void Words(std::uint16_t id, std::initializer_list<int> values) {
        // Words clears the same buffer Start hands out, so a Words call between Start and Record
        // would discard the fields already appended.
        FBody.Clear();
        for (int v : values) FBody.U16(std::uint16_t(v));
        FOut.Record(id, FBody);
    }
    void Empty(std::uint16_t id) { FOut.Record(id, nullptr, 0); }
    // Writes under the id of the last Start.
    void Record() { FOut.Record(FId, FBody); }
    TBiffBody& Start(std::uint16_t id) {
        FId = id;
        FBody.Clear();
        return FBody;
    }

    void LineFormat(std::uint32_t colour, int pattern, int weight, int flags, int index) {
        TBiffBody& b = Start(kLINEFORMAT);
        b.U32(colour);
        for (int v : {pattern, weight, flags, index}) b.U16(std::uint16_t(v));
        Record();
    }
    void AreaFormat(std::uint32_t fore, std::uint32_t back, int pattern, int flags, int foreIndex, int backIndex) {
        TBiffBody& b = Start(kAREAFORMAT);
        b.U32(fore);
        b.U32(back);
        for (int v : {pattern, flags, foreIndex, backIndex}) b.U16(std::uint16_t(v));
        Record();
    }
    void Pos(int topLeft, int bottomRight, int x1, int y1, int x2, int y2) {
        TBiffBody& b = Start(kPOS);
        b.U16(std::uint16_t(topLeft));
        b.U16(std::uint16_t(bottomRight));
        for (int v : {x1, y1, x2, y2}) b.U32(std::uint32_t(v));
        Record();
    }
    void Text() {
        TBiffBody& b = Start(kTEXT);
        b.U8(2);
        b.U8(2);
        b.U16(1);
        b.U32(0);
        for (std::uint32_t v : {1643u, 82u, 714u, 397u}) b.U32(v);
        for (int v : {0x0081, 77, 0x3D20, 0}) b.U16(std::uint16_t(v));
        Record();
    }
    // AI without a range (sheet < 0) or with a 3-D area reference.
    void Ai(int id, int sheet, const TxlsDataRange* range) {
        TBiffBody& b = Start(kAI);
        b.U8(std::uint8_t(id));
        b.U8(id == 0 || id == 3 ? 1 : 2);
        b.U16(0);
        b.U16(0);
        // Without a sheet or range the formula length is 0 and nothing follows it.
        if (sheet < 0 || !range) {
            b.U16(0);
        } else {
            // 11 is the formula's byte length: one token byte, two bytes of sheet and four 16-bit
            // bounds (1 + 2 + 8).
            b.U16(11);
            b.U8(0x3B);
            b.U16(std::uint16_t(sheet));
            // 1-based bounds, 0 (none) becoming 0xFFFF.
            for (long long v : {range->Row1 - 1LL, range->Row2 - 1LL, range->Col1 - 1LL, range->Col2 - 1LL})
                b.U16(std::uint16_t(v));
        }
        Record();
    }
    // The title's length is one byte of UTF-16 units: a longer title is cut
    // between whole letters.
    void SeriesText(const std::string& title) {
        // The title is cut to 255 UTF-16 units so its length fits the one byte written below; a
        // 300-unit title keeps 255 units, or 254 when a surrogate pair would otherwise be split.
        std::u16string t = Utf8ToUtf16(Utf16Left(title, 255));
        TBiffBody& b = Start(kSERIESTEXT);
        b.U16(0);
        b.U8(std::uint8_t(t.size()));
        b.U8(1);
        b.Utf16(t);
        Record();
    }
    // TEXT, BEGIN, POS, FONTX, AI; the caller ends it.
    void TextBlock(int x2, int y2) {
        // Leaves the BEGIN written here open; both callers write the matching END after adding
        // their own records.
        Text();
        Empty(kBEGIN);
        Pos(2, 2, 0, 0, x2, y2);
        Words(0x1026, {0});
        Ai(0, -1, nullptr);
    }

private:
    TBiffOut& FOut;  // local
    TBiffBody FBody;
    std::uint16_t FId = 0;
};

// Decides whether the 3-D view record follows the chart type.
bool Is3D(TxlsChartStyle s) {
    return s == xcsColumn3d || s == xcsBar3d || s == xcsLine3d || s == xcsPie3d || s == xcsArea3d || s == xcsSurface3d;
}

void ChartType(TChartOut& o, TxlsChartStyle s) {
    switch (s) {
    case xcsColumn:
    case xcsColumn3d:
    default:  // a style of no kind: columns, as a new chart has
        o.Words(0x1017, {0, 150, 0});
        break;
    case xcsBar:
    case xcsBar3d:
        o.Words(0x1017, {0, 150, 1});
        break;
    case xcsLine:
    case xcsLineMark:
    case xcsLine3d:
        o.Words(0x1018, {0});
        break;
    case xcsPie:
    case xcsPie3d:
        o.Words(0x1019, {0, 0, 1});
        break;
    case xcsArea:
    case xcsArea3d:
        o.Words(0x101A, {0});
        break;
    case xcsSurface:
    case xcsSurface3d:
        o.Words(0x103F, {0});
        break;
    case xcsRadar:
        o.Words(0x103E, {0});
        break;
    case xcsRadarArea:
        o.Words(0x1040, {0});
        break;
    }
}

// The same record is written into both the category axis and the value axis.
void Tick(TChartOut& o) {
    TBiffBody& b = o.Start(0x101E);
    b.U8(2);
    b.U8(0);
    b.U8(3);
    b.U8(1);
    b.U32(0);
    b.Zeros(16);
    b.U16(0x0023);
    b.U16(77);
    b.U16(0);
    o.Record();
}

}  // namespace

void WriteChartSubstream(TBiffOut& out, const TxlsChartShape& shape) {
    // shape.Chart must point to a chart; it is dereferenced without a check.
    const TxlsChart& c = *shape.Chart;
    TChartOut o(out);
    o.Words(biff::kBOF, {0x0600, 0x0020, 0x0DBB, 0x07CC, 0, 0, 0x206, 0});
    o.Empty(biff::kHEADER);
    o.Empty(biff::kFOOTER);
    o.Words(biff::kHCENTER, {0});
    o.Words(biff::kVCENTER, {0});
    {
        TBiffBody& b = o.Start(0x00A1);
        for (int v : {0, 18, 1, 1, 1, 0x003B, 0, 2208}) b.U16(std::uint16_t(v));
        b.F64(0);
        b.F64(0);
        b.U16(1);
        o.Record();
    }
    o.Words(0x0033, {3});
    // The three records differ only in height and basis.
    for (auto [height, basis] : {std::pair{240, 0}, std::pair{200, 1}, std::pair{200, 0}})
        o.Words(0x1060, {0x1635, 0x111C, height, basis, 0});
    o.Words(biff::kPROTECT, {0});
    o.Words(0x1001, {0});
    {
        TBiffBody& b = o.Start(0x1002);
        for (std::uint32_t v : {0x0000F000u, 0u, 0x00EFFFE8u, 0x00B27FD0u}) b.U32(v);
        o.Record();
    }
    o.Empty(kBEGIN);
    o.Words(0x00A0, {1, 1});
    {
        TBiffBody& b = o.Start(0x1064);
        b.U32(0x00010000);
        b.U32(0x00010000);
        o.Record();
    }
    o.Words(0x1032, {0, 2});
    o.Empty(kBEGIN);
    o.LineFormat(0, 0, -1, 9, 77);
    o.AreaFormat(0xFFFFFF, 0, 1, 1, 78, 77);
    o.Empty(kEND);

    // Values[s] and Categories[s] are read for every series, so the shape needs at least as many
    // of each as the chart has series.
    for (size_t s = 0; s < c.Series.size(); ++s) {
        const TxlsChartSeries& series = c.Series[s];
        o.Words(0x1003, {1, 1, 13, 13, 1, 0});
        o.Empty(kBEGIN);
        o.Ai(0, -1, nullptr);
        // A series without a title writes no series text; its first AI stays without a range.
        if (!series.Title.empty()) o.SeriesText(series.Title);
        // Values and categories both refer to the sheet given by shape.SheetIndex.
        o.Ai(1, shape.SheetIndex, &shape.Values[s]);
        o.Ai(2, shape.SheetIndex, &shape.Categories[s]);
        o.Ai(3, -1, nullptr);
        o.Words(0x1006, {0xFFFF, int(s), int(s), 0});
        o.Empty(kBEGIN);
        o.Words(0x105F, {0});
        // With AutoColor no line or area format is written, so the series keeps its default
        // colours; otherwise its area takes the palette index of series.Color.
        if (!c.AutoColor) {
            o.LineFormat(0, 0, 0, 0, 8);
            o.AreaFormat(0xA0A0A0, 0x909090, 1, 0, XlsColorInfo(series.Color).Palette, 8);
        }
        o.Empty(kEND);
        o.Words(0x1045, {0});
        o.Empty(kEND);
    }

    {
        TBiffBody& b = o.Start(0x1044);
        b.U16(0x000A);
        b.U8(0);
        b.U8(0);
        o.Record();
    }
    // Each TextBlock opens a BEGIN that the END two lines below closes.
    for (int kind : {2, 3}) {
        o.Words(0x1024, {kind});
        o.TextBlock(0, 0);
        o.Empty(kEND);
    }
    o.Words(0x1046, {1});
    {
        TBiffBody& b = o.Start(0x1041);
        b.U16(0);
        for (std::uint32_t v : {490u, 895u, 2606u, 2456u}) b.U32(v);
        o.Record();
    }
    // Opens the part that the second END after the legend closes; the axes, plot area and chart
    // type nest inside it.
    o.Empty(kBEGIN);
    o.Pos(2, 2, 129, 719, 2968, 3105);
    // Category axis.
    {
        TBiffBody& b = o.Start(0x101D);
        b.U16(0);
        b.Zeros(16);
        o.Record();
    }
    o.Empty(kBEGIN);
    o.Words(0x1020, {1, 1, 1, 1});
    o.Words(0x1062, {0, 0, 1, 0, 1, 0, 0, 0, 0x00EF});
    Tick(o);
    o.Empty(kEND);
    // Value axis.
    {
        TBiffBody& b = o.Start(0x101D);
        b.U16(1);
        b.Zeros(16);
        o.Record();
    }
    o.Empty(kBEGIN);
    {
        TBiffBody& b = o.Start(0x101F);
        for (int i = 0; i < 5; ++i) b.F64(0);
        b.U16(0x001F);
        o.Record();
    }
    Tick(o);
    o.Words(0x1021, {1});
    o.LineFormat(0, 0, -1, 9, 77);
    o.Empty(kEND);
    o.Empty(0x1035);
    o.Words(0x1032, {1, 3});
    o.Empty(kBEGIN);
    o.LineFormat(0x808080, 0, 0, 0, 23);
    o.AreaFormat(0xC0C0C0, 0, 1, 0, 22, 79);
    o.Empty(kEND);
    {
        TBiffBody& b = o.Start(0x1014);
        b.Zeros(16);
        b.U16(c.Style == xcsPie || c.Style == xcsPie3d ? 1 : 0);
        b.U16(0);
        o.Record();
    }
    o.Empty(kBEGIN);
    ChartType(o, c.Style);
    if (Is3D(c.Style)) o.Words(0x103A, {20, 15, 30, 100, 100, 150, 0x0015});
    if (c.ShowLegend) {
        TBiffBody& b = o.Start(0x1015);
        for (std::uint32_t v : {3239u, 1947u, 710u, 333u}) b.U32(v);
        // A placement outside clpBottom..clpLeft is moved to the nearer end of that range.
        b.U8(std::uint8_t(std::clamp(int(c.LegendPlacement), int(clpBottom), int(clpLeft))));
        b.U8(1);
        b.U16(0x001F);
        o.Record();
        // Two nested BEGINs, closed by the two ENDs at the end of the legend.
        o.Empty(kBEGIN);
        o.Pos(5, 2, 3239, 1947, 0, 0);
        o.Text();
        o.Empty(kBEGIN);
        o.Pos(2, 2, 0, 0, 0, 0);
        o.Ai(0, -1, nullptr);
        o.Empty(kEND);
        o.Empty(kEND);
    }
    // Closes the chart-type part opened after the 0x1014 record, then the part opened after the
    // 0x1041 record.
    o.Empty(kEND);
    o.Empty(kEND);
    // An empty title writes no title block at all.
    if (!c.Title.empty()) {
        o.TextBlock(52, 22);
        o.SeriesText(c.Title);
        o.Words(0x1027, {1, 0, 0});
        o.Empty(kEND);
    }
    // Closes the BEGIN written right after the chart frame record, which encloses everything
    // since.
    o.Empty(kEND);
    {
        TBiffBody& b = o.Start(biff::kDIMENSIONS);
        b.U32(0);
        b.U32(13);
        b.U16(0);
        b.U16(1);
        b.U16(0);
        o.Record();
    }
    for (int i : {1, 2, 3}) o.Words(0x1065, {i});
    // Ends the substream that the BOF at the top began.
    o.Empty(biff::kEOFRec);
}

}  // namespace cb::tabexport
