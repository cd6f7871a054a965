/*
 * Turns the points of one series, or of every series of a chart when no series is given, into
 * delimited text, XML, an HTML table or a spreadsheet workbook. Each format's BuildText first
 * calls DetermineContents, which stores in FContents which of the X values, point colours and
 * labels get columns. The builders then walk ExportedSeries and, except for XML, LineCount rows
 * with one row per point index. Series shorter than the longest one give empty cells in the rows
 * past their last point. LineOfPoint reads FContents without setting it, so called on its own it
 * uses whatever the last DetermineContents call left.
 */
#include "chartexport/native/SeriesData.h"

#include "chartexport/native/SeriesWorkbook.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/SeriesTypes.h"
#include "chart/tools/CustomAxisPanel.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cb::chartexport {

using namespace cb::chart;

namespace {

// Every line, the header included, ends with this pair; the text format's BuildText adds one more
// at the very end.
const char* const kCRLF = "\r\n";

// The general number-to-text conversion: 15 significant digits.
std::string number(double v) {
    return cb::rtl::FloatToStrDigits(v, 15);
}

// Text for XML and HTML: markup characters as entities.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // A single quote becomes a numeric character reference, which HTML and XML both accept.
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    return out;
}

// Value lists from the mandatory one on: the mandatory list, then the
// lists from index 2.
std::vector<TChartValueList*> valueColumns(TChartSeries& s) {
    // Indexes 0 and 1 are skipped by the loop and the mandatory list takes the first place
    // instead: with four lists and the mandatory one at index 1, the result is lists 1, 2 and 3.
    std::vector<TChartValueList*> lists{&s.MandatoryList()};
    for (int i = 2; i < s.ValueLists().Count(); ++i) lists.push_back(s.ValueLists()[i]);
    return lists;
}

}  // namespace

TSeriesData::TSeriesData(TCustomAxisPanel* chart, TChartSeries* series) : FChart(chart), FSeries(series) {}

std::vector<TChartSeries*> TSeriesData::ExportedSeries() const {
    // A given series takes precedence over the chart, so only that series is exported even when a
    // chart is set; with neither, the list is empty and the builders write only their fixed
    // framing.
    if (FSeries) return {FSeries};
    std::vector<TChartSeries*> all;
    if (FChart)
        for (int i = 0; i < FChart->NumberOfSeries(); ++i) all.push_back(FChart->SeriesAt(i));
    return all;
}

int TSeriesData::LineCount() const {
    int n = 0;
    // Rows follow the longest series: series of 3 and 5 points give 5 lines, and no series gives
    // 0.
    for (TChartSeries* s : ExportedSeries()) n = std::max(n, s->PointCount());
    return n;
}

unsigned TSeriesData::DetermineContents() {
    const std::vector<TChartSeries*> all = ExportedSeries();
    // Only the first series decides the flags, masked to the three column kinds; an empty export
    // gets no flags.
    FContents = all.empty() ? 0 : ComputeSeriesContentFlags(*all.front()) & (scfXValues | scfPointColors | scfLabels);
    // The options can only remove a kind the series holds, never add one.
    if (!IncludeLabels) FContents &= ~unsigned(scfLabels);
    if (!IncludeColors) FContents &= ~unsigned(scfPointColors);
    return FContents;
}

std::string TSeriesData::ColorText(TColor color) {
    // clDefault is written as black; every other colour goes through ColorToRGB first.
    const TColor rgb = ColorToRGB(color == clDefault ? clBlack : color);
    char buf[8];
    // The low byte is printed first: 0x0000FF gives "#ff0000" and 0x123456 gives "#563412"; the
    // 8-byte buffer holds '#', six digits and the terminator.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", unsigned(rgb & 0xFF), unsigned((rgb >> 8) & 0xFF),
                  unsigned((rgb >> 16) & 0xFF));
    return buf;
}

// --- delimited text ---

unsigned TSeriesDataText::DetermineContents() {
    TSeriesData::DetermineContents();
    // For a whole chart, labels get a column when any series has them, not only the first one as
    // in the base rule; an exported single series keeps the base result.
    if (!FSeries && IncludeLabels && !(FContents & scfLabels))
        for (TChartSeries* s : cb::rtl::LiveItems(ExportedSeries()))
            if (SeriesHasLabels(*s)) FContents |= scfLabels;
    return FContents;
}

std::string TSeriesDataText::quoted(const std::string& text) const {
    // A set QuoteText surrounds every field and doubles each occurrence inside it: with QuoteText
    // "'", the text it's becomes 'it''s'. The index steps past a whole match so its characters are
    // not looked at again.
    if (!QuoteText.empty()) {
        std::string out = QuoteText;
        for (std::size_t i = 0; i < text.size();) {
            if (text.compare(i, QuoteText.size(), QuoteText) == 0) {
                out += QuoteText + QuoteText;
                i += QuoteText.size();
            } else
                out += text[i++];
        }
        return out + QuoteText;
    }
    // Without QuoteText, a field stays bare unless it holds a double quote, CR, LF or the
    // delimiter; an empty Delimiter is not searched for.
    if (text.find_first_of("\"\r\n") == std::string::npos &&
        (Delimiter.empty() || text.find(Delimiter) == std::string::npos))
        return text;
    // Quotes are doubled inside the surrounding pair: say "hi" is written as "say ""hi""".
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string TSeriesDataText::headerLine() {
    std::vector<std::string> cells;
    // Header cells follow the same order as LineOfPoint: index, label, colour, then for each
    // series its X list and its value lists.
    if (IncludeIndex) cells.push_back(quoted(PlotText(TPlotText::txtIndex)));
    if (FContents & scfLabels) cells.push_back(quoted(PlotText(TPlotText::txtText)));
    if (FContents & scfPointColors) cells.push_back(quoted("Colors"));
    for (TChartSeries* s : cb::rtl::LiveItems(ExportedSeries())) {
        if (FContents & scfXValues) cells.push_back(quoted(s->OtherList().Name()));
        // A series with exactly two lists gets one value column titled with the series' display
        // title; others name each column after its list.
        if (s->ValueLists().Count() == 2)
            cells.push_back(quoted(GetSeriesDisplayTitle(*s)));
        else
            for (TChartValueList* l : valueColumns(*s)) cells.push_back(quoted(l->Name()));
    }
    std::string line;
    // Cells are joined with the delimiter between them, never before the first or after the last.
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? Delimiter : std::string()) + cells[i];
    return line;
}

std::string TSeriesDataText::LineOfPoint(int index) {
    std::vector<std::string> cells;
    // The index cell is added before the empty check, but an empty export still returns an empty
    // line.
    if (IncludeIndex) cells.push_back(std::to_string(index));
    const std::vector<TChartSeries*> all = ExportedSeries();
    if (all.empty()) return {};
    if (FContents & scfLabels) {
        std::string label;
        // The label is the first non-empty one among the series at this index, so with labels ""
        // and "b" the cell shows b; series too short to have the point are passed over.
        for (TChartSeries* s : all)
            if (index < s->PointCount() && !(label = s->PointLabel(index)).empty()) break;
        cells.push_back(quoted(label));
    }
    if (FContents & scfPointColors) {
        TChartSeries* first = all.front();
        // The colour comes from the first series only; past its last point clDefault is used,
        // which ColorText writes as #000000.
        cells.push_back(quoted(ColorText(index < first->PointCount() ? first->PointColor(index) : clDefault)));
    }
    auto value = [this](TChartValueList& l, int i) {
        // A list shorter than the index gives an empty cell, keeping the later columns in place.
        if (i >= l.ValueCount()) return std::string();
        const double v = l.Value(i);
        // Date-time lists are written as date text and quoted like other text; numbers are never
        // quoted.
        if (l.DateTime()) return quoted(cb::rtl::DateTimeToStr(v));
        return NumberFormat.empty() ? number(v) : cb::rtl::FormatFloat(NumberFormat, v);
    };
    for (TChartSeries* s : all) {
        if (FContents & scfXValues) cells.push_back(value(s->OtherList(), index));
        for (TChartValueList* l : valueColumns(*s)) cells.push_back(value(*l, index));
    }
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? Delimiter : std::string()) + cells[i];
    return line;
}

std::string TSeriesDataText::BuildText() {
    DetermineContents();
    std::string text;
    // The header relies on the FContents set by the DetermineContents call above.
    if (IncludeHeader) text += headerLine() + kCRLF;
    const int n = LineCount();
    for (int i = 0; i < n; ++i) text += LineOfPoint(i) + kCRLF;
    // The extra pair leaves an empty last line after the final point.
    return text + kCRLF;
}

// --- XML ---

TSeriesDataXML::TSeriesDataXML(TCustomAxisPanel* chart, TChartSeries* series) : TSeriesData(chart, series) {
    // XML export writes the declaration by default, unlike the other formats, whose IncludeHeader
    // starts false.
    IncludeHeader = true;
}

std::string TSeriesDataXML::BuildText() {
    DetermineContents();
    std::string text;
    if (IncludeHeader) {
        text += "<?xml version=\"1.0\"";
        // An empty Encoding leaves the encoding attribute out; any other value is escaped and
        // written as given.
        if (!Encoding.empty()) text += " encoding=\"" + escaped(Encoding) + "\"";
        text += std::string("?>") + kCRLF;
    }
    const std::vector<TChartSeries*> all = ExportedSeries();
    // The <chart> root only wraps a chart-wide export; a single series gives a document whose root
    // is its <series> element.
    if (!FSeries) text += std::string("<chart>") + kCRLF;
    for (TChartSeries* s : cb::rtl::LiveItems(all)) {
        text += "<series title=\"" + escaped(GetSeriesDisplayTitle(*s)) + "\" type=\"" +
                escaped(SeriesTypeDescription(*s)) + "\" color=\"" + ColorText(s->SeriesColor()) + "\">" + kCRLF;
        text += "<points count=\"" + std::to_string(s->PointCount()) + "\">" + kCRLF;
        std::vector<TChartValueList*> lists;
        // X values come first, then the value lists; each point writes every list as an attribute
        // named after the list.
        if (FContents & scfXValues) lists.push_back(&s->OtherList());
        for (TChartValueList* l : valueColumns(*s)) lists.push_back(l);
        for (int i = 0; i < s->PointCount(); ++i) {
            text += "<point ";
            // The index attribute has no leading space because it directly follows "<point ",
            // while every later attribute adds its own.
            if (IncludeIndex) text += "index=\"" + std::to_string(i) + "\"";
            if (FContents & scfLabels) text += " text=\"" + escaped(s->PointLabel(i)) + "\"";
            if (FContents & scfPointColors) text += " color=\"" + ColorText(s->PointColor(i)) + "\"";
            for (TChartValueList* l : lists) {
                text += ' ';
                text += escaped(l->Name());
                text += "=\"";
                // Values always use the 15-digit number text, date-time lists included.
                text += number(l->Value(i));
                text += '"';
            }
            text += std::string("/>") + kCRLF;
        }
        text += std::string("</points>") + kCRLF + "</series>" + kCRLF + kCRLF;
    }
    // The closing tag gets no line break after it.
    if (!FSeries) text += "</chart>";
    return text;
}

// --- HTML ---

std::string TSeriesDataHTML::BuildText() {
    DetermineContents();
    const std::vector<TChartSeries*> all = ExportedSeries();
    // Every cell's text is escaped, so labels holding markup appear as plain text.
    auto cell = [](const std::string& t) { return "<td>" + escaped(t) + "</td>"; };
    std::string text = std::string("<table border=\"1\">") + kCRLF;
    if (IncludeHeader) {
        text += "<tr>";
        if (IncludeIndex) text += cell(PlotText(TPlotText::txtIndex));
        for (TChartSeries* s : cb::rtl::LiveItems(all)) {
            // In the header, the label and colour cells repeat for each series, matching the rows,
            // where each series has its own label and colour cells.
            if (FContents & scfLabels) text += cell(PlotText(TPlotText::txtText));
            if (FContents & scfPointColors) text += cell("Colors");
            if (FContents & scfXValues) text += cell(s->OtherList().Name());
            if (s->ValueLists().Count() == 2)
                text += cell(GetSeriesDisplayTitle(*s));
            else
                for (TChartValueList* l : valueColumns(*s)) text += cell(l->Name());
        }
        text += std::string("</tr>") + kCRLF;
    }
    const int n = LineCount();
    for (int i = 0; i < n; ++i) {
        text += "<tr>";
        if (IncludeIndex) text += cell(std::to_string(i));
        for (TChartSeries* s : all) {
            const std::vector<TChartValueList*> lists = valueColumns(*s);
            // A series with fewer points fills its share of the row with empty cells: with labels
            // and X values on and two value lists, that is 4 cells.
            if (i >= s->PointCount()) {
                const int columns = ((FContents & scfLabels) ? 1 : 0) + ((FContents & scfPointColors) ? 1 : 0) +
                                    ((FContents & scfXValues) ? 1 : 0) + int(lists.size());
                for (int k = 0; k < columns; ++k) text += "<td></td>";
                continue;
            }
            if (FContents & scfLabels) text += cell(s->PointLabel(i));
            if (FContents & scfPointColors) text += cell(ColorText(s->PointColor(i)));
            // X values and values use the 15-digit text; no number picture applies in this format.
            if (FContents & scfXValues) text += cell(number(s->OtherList().Value(i)));
            for (TChartValueList* l : lists) text += cell(number(l->Value(i)));
        }
        text += std::string("</tr>") + kCRLF;
    }
    return text + kCRLF + "</table>";
}

// --- spreadsheet ---

std::string TSeriesDataXLS::BuildText() {
    DetermineContents();
    const std::vector<TChartSeries*> all = ExportedSeries();
    const int lines = LineCount();
    // The header takes one of the rows, so 65,535 points with a header make 65,536 rows and are
    // refused.
    const int rows = lines + (IncludeHeader ? 1 : 0);
    if (rows > 65535)
        throw ChartException("Series data of " + std::to_string(lines) +
                             " points does not fit a worksheet (at most 65,535 rows)");
    // b is the number of series; the label, colour and X columns are counted once for each of
    // them.
    const int b = all.size() == 1 ? 1 : int(all.size());
    // With an index, two series and labels and X values on, this gives 1 + 2 × 2 = 5 columns
    // before the value columns.
    int columns =
        (IncludeIndex ? 1 : 0) + b * (((FContents & scfLabels) ? 1 : 0) + ((FContents & scfPointColors) ? 1 : 0) +
                                      ((FContents & scfXValues) ? 1 : 0));
    // Each series adds one column fewer than its list count, and at least one: 3 lists give 2
    // columns.
    for (TChartSeries* s : all) columns += std::max(1, s->ValueLists().Count() - 1);
    // More than 255 columns are refused before any cell is written.
    if (columns > 255)
        throw ChartException("Series data of " + std::to_string(columns) + " columns does not fit a worksheet");
    TSeriesWorkbook book;
    int row = 0;
    if (IncludeHeader) {
        int c = 0;
        if (IncludeIndex) book.Text(0, c++, PlotText(TPlotText::txtIndex));
        for (TChartSeries* s : all) {
            if (FContents & scfLabels) book.Text(0, c++, PlotText(TPlotText::txtText));
            if (FContents & scfPointColors) book.Text(0, c++, "Colors");
            if (FContents & scfXValues) book.Text(0, c++, s->OtherList().Name());
            for (TChartValueList* l : valueColumns(*s)) book.Text(0, c++, l->Name());
        }
        // Data rows start below the header row.
        row = 1;
    }
    for (int i = 0; i < lines; ++i, ++row) {
        int c = 0;
        // The index is stored as a number cell, not as text.
        if (IncludeIndex) book.Number(row, c++, i);
        for (TChartSeries* s : all) {
            const std::vector<TChartValueList*> lists = valueColumns(*s);
            // Past a series' last point each of its cells is blank or empty text, so the later
            // series stay in their columns.
            const bool beyond = i >= s->PointCount();
            if (FContents & scfLabels) book.Text(row, c++, beyond ? std::string() : s->PointLabel(i));
            if (FContents & scfPointColors) book.Text(row, c++, beyond ? std::string() : ColorText(s->PointColor(i)));
            if (FContents & scfXValues) {
                if (beyond)
                    book.Blank(row, c++);
                else
                    book.Number(row, c++, s->OtherList().Value(i));
            }
            // Empty points keep their label, colour and X value, but their value cells are left
            // blank.
            const bool blank = beyond || s->IsEmptyPoint(i);
            for (TChartValueList* l : lists) {
                if (blank)
                    book.Blank(row, c++);
                else
                    book.Number(row, c++, l->Value(i));
            }
        }
    }
    // Finish is given the same row and column totals that were checked above.
    return book.Finish(rows, columns);
}

}  // namespace cb::chartexport
