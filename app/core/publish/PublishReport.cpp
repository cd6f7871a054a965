/*
 * Turns a grid and its chart into report files. BuildHTMLReport writes one HTML line per tag,
 * taking each cell's alignment, colours and boldness, and SaveReportLines joins the lines with
 * CRLF into a file. For the chart, TReportChartDressing changes title, legend, axis title, first
 * tool and draw events for the life of the object and restores most of them afterwards.
 * ChartJPEGBytes redraws the chart, growing the picture or shrinking the legend font until the
 * legend fits. It then stamps a comment segment naming the report, which IsReportChartPicture and
 * ReportChartPictureOwner read back. WorkbookNumberFormat maps a measure's format to a workbook
 * number format.
 */
#include "app/core/publish/PublishReport.h"

#include "app/core/query/DisplayManager.h"
#include "app/core/theme/GridTheme.h"
#include "chart/component/CustomChart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chart/tools/CustomAxisPanel.h"
#include "chart/tools/PlotCustomTool.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/JPEGImage.h"
#include "grid/ExtStringGrid.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include <QImage>

namespace cb::app {

namespace {

// A colour as "#RRGGBB"; "none" gives the fallback.
std::string CSSColor(cb::gfx::TColor color, cb::gfx::TColor fallback) {
    // The mask keeps only the low 24 bits of the RGB value before it is written as hex.
    if (color == cb::gfx::clNone) color = fallback;
    return "#" + ColorToHex(cb::gfx::ColorToRGB(color) & 0xFFFFFF);
}

std::string EscapeHTML(const std::string& text) {
    return cb::rtl::EscapeMarkup(text);
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::string HTMLCellText(const std::string& text) {
    // A blank cell gets a non-breaking space, so the cell is never empty.
    if (IsBlank(text)) return "&nbsp;";
    const std::string escaped = EscapeHTML(text);
    // Escaping comes first, so the &nbsp; and <wbr> added below stay markup. first and last mark
    // the outer non-blank characters, so a break is offered only between words. For example, "  a
    // b " gives "&nbsp;&nbsp;a&nbsp;&nbsp;<wbr>b&nbsp;".
    const size_t first = escaped.find_first_not_of(' '), last = escaped.find_last_not_of(' ');
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != ' ') {
            out += escaped[i];
            continue;
        }
        out += "&nbsp;";
        // A line may break after the blanks between two words.
        if (i > first && i < last && escaped[i + 1] != ' ') out += "<wbr>";
    }
    return out;
}

std::string HTMLCellAttributes(const cb::grid::TExtStringGrid& grid, int col, int row) {
    // A right-justified cell takes the main class. Every other cell takes the header class, whose
    // max-width and overflow-wrap let long captions wrap.
    std::string attributes = grid.GetCellAlignment(col, row) == cb::grid::taRightJustify
                                 ? " align=\"right\" class=\"main\""
                                 : " class=\"header\"";
    // A cell without colours shows white behind the grid's own font colour.
    const bool bold = (grid.GetCellFontStyle(col, row) & cb::gfx::fsBold) != 0;
    attributes += " style=\"background-color: " + CSSColor(grid.GetCellBrushColor(col, row), 0xFFFFFF) +
                  "; color: " + CSSColor(grid.GetCellFontColor(col, row), grid.Font().Color()) +
                  (bold ? "; font-weight: bold\"" : "; font-weight: normal\"");
    return attributes;
}

// Each element becomes one line of the file through ReportText.
std::vector<std::string> BuildHTMLReport(const cb::grid::TExtStringGrid& grid, const THTMLReportOptions& options) {
    std::vector<std::string> lines = {
        "<html><head><meta charset=\"utf-8\"><style type=\"text/css\"><!--",
        "body{\tmargin: 0px;\tpadding: 0px;\tborder-left: 15px solid #CCCCCC;\tbackground: #EFEFEF;}",
        ".header {\tbackground-color: #E4E4E4;\tfont-family: sans-serif, Arial, Verdana, Helvetica, \"Times New "
        "Roman\";\tfont-size: 12px;\tcolor: #000000;\tmax-width: 50vw;\toverflow-wrap: break-word;}",
        ".main {\tfont-family: sans-serif, Helvetica, Arial;\tfont-size: 12px;\tcolor: #333333;}",
        ".title {\tfont-family: sans-serif, Helvetica, Arial;\tfont-size: 16px;\tfont-weight: bold;\theight: "
        "40px;\tbackground: #CCCCCC;\tcolor: #333333;\twidth: 100%;\tpadding-top: 10px;}",
        "hr{  color: #E5E1E1;}",
    };
    // The row captions share half of the window, each cell's padding and
    // borders (cellpadding 2, border 1) included.
    if (const int n = options.RowCaptionColumns; n > 0)
        lines.push_back("td:nth-child(-n+" + std::to_string(n) + ") {\tmax-width: calc(50vw / " + std::to_string(n) +
                        " - 6px);}");
    // Closes the CSS comment and the style block.
    lines.push_back("--></style></head><body bgcolor=\"#EFEFEF\" LEFTMARGIN=\"20\">");
    // The title is escaped, so markup in it shows as text.
    if (options.ShowTitle) lines.push_back("<span class=\"title\">" + EscapeHTML(options.Title) + "</span><br>");
    // The grid's line colour becomes the table's border colour, with a fixed fallback when it is
    // none.
    lines.push_back("<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" bordercolor=\"" +
                    CSSColor(grid.GridLineColor(), 0xC0C0C0) + "\">");
    // Every row and column of the grid is written, in row order.
    for (int row = 0; row < grid.RowCount(); ++row) {
        lines.push_back("<tr>");
        for (int col = 0; col < grid.ColCount(); ++col)
            lines.push_back("<td" + HTMLCellAttributes(grid, col, row) + ">" +
                            HTMLCellText(grid.GetCellText(col, row)) + "</td>");
        lines.push_back("</tr>");
    }
    lines.push_back("</table>");
    lines.push_back("<br /><br /><br />");
    if (options.IncludeChart)
        lines.push_back(std::string("<img src=\"") + kReportChartFile + "\" border=\"0\" alt=\"\">");
    lines.push_back("</body></html>");
    return lines;
}

std::string ReportText(const std::vector<std::string>& lines) {
    std::string text;
    // Every line, the last included, ends with CRLF.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void SaveReportLines(const std::vector<std::string>& lines, const std::string& fileName) {
    cb::rtl::WriteFileAtomic(fileName, ReportText(lines));
}

namespace {
// The legend rows a report's chart picture may take (the chart view's own limit).
constexpr int kReportLegendRows = 100;
// A picture grows to three times the chart's height (at least this) for its
// legend, by about a legend row's height per missing row, before its
// legend's text gets smaller (down to this size).
constexpr int kMinTallestPicture = 2000;
constexpr int kLegendRowPixels = 16;
constexpr int kSmallestLegendPoints = 7;
// The most drawings ChartJPEGBytes makes before it keeps the last picture as it is.
constexpr int kLegendRounds = 16;
// The plot's height in a picture: half the chart's, within these.
constexpr int kMinPlotPixels = 120;
constexpr int kPlotPixels = 240;
// A legend row's symbol, spacing and frame beside its name.
constexpr int kLegendItemFrame = 60;
}  // namespace

// The measure is shortened by ExtractLastBracketedName and joined to the cube caption with " - ".
std::string ReportChartTitle(const std::string& cubeCaption, const std::string& measure) {
    return cubeCaption + " - " + TDisplayManager::ExtractLastBracketedName(measure);
}

// Either cast may give null, and each part applies only where its cast succeeded: a full chart
// gets the title and legend changes, an axis panel the rest. Each setting is read into a member
// before it is changed, so the destructor can put it back.
TReportChartDressing::TReportChartDressing(cb::chart::TCustomPlotPanel& panel, const std::string& title)
    : FChart(dynamic_cast<cb::chart::TCustomAxisPanel*>(&panel)),
      FFullChart(dynamic_cast<cb::chart::TCustomChart*>(&panel)) {
    if (FFullChart) {
        FTitleVisible = FFullChart->Title().Visible();
        FLegendVisible = FFullChart->Legend().Visible();
        // An empty title leaves the chart's own caption and title visibility as they were.
        if (!title.empty()) {
            FFullChart->Title().SetCaption(title);
            FFullChart->Title().SetVisible(true);
        }
        auto& legend = FFullChart->Legend();
        legend.SetVisible(true);
        // The legend's scroll position and row limit are saved. It then starts from the first
        // entry and may take up to kReportLegendRows rows.
        FLegendFirst = legend.FirstValue();
        FLegendRows = legend.MaxNumRows();
        legend.SetFirstValue(0);
        legend.SetMaxNumRows(kReportLegendRows);
    }
    if (!FChart) return;
    // The two draw events are muted, so the picture is drawn without running their handlers.
    FBeforeDrawMuted = FChart->OnBeforeDrawChart.Mute();
    FAfterDrawMuted = FChart->OnAfterDraw.Mute();
    FAxisTitleVisible = FChart->LeftAxis().Title().Visible();
    FChart->LeftAxis().Title().SetVisible(false);
    // Only the first tool is switched off, and only that tool is restored.
    if (FChart->Tools().Count() > 0) {
        FToolActive = FChart->Tools().ToolAt(0)->Active();
        FChart->Tools().ToolAt(0)->SetActive(false);
    }
}

// Title visibility, legend visibility, scroll position, row limit, axis title and the first tool
// are restored. A caption set by the constructor is left in place.
TReportChartDressing::~TReportChartDressing() {
    if (FFullChart) {
        FFullChart->Title().SetVisible(FTitleVisible);
        FFullChart->Legend().SetVisible(FLegendVisible);
        FFullChart->Legend().SetFirstValue(FLegendFirst);
        FFullChart->Legend().SetMaxNumRows(FLegendRows);
    }
    if (!FChart) return;
    FChart->LeftAxis().Title().SetVisible(FAxisTitleVisible);
    if (FChart->Tools().Count() > 0) FChart->Tools().ToolAt(0)->SetActive(FToolActive);
}

namespace {

// The comment segment (JPEG COM) that marks a chart picture of a report:
// the mark, then the name of the report it belongs to.
constexpr std::string_view kReportChartText = "cube browser report chart";
constexpr std::string_view kReportOf = ": ";
constexpr size_t kMaxCommentName = 1024;

// The segment is the mark, a two-byte big-endian length counting itself plus the text, then the
// text. Cutting the name to kMaxCommentName bytes keeps the length within 16 bits. With no name,
// the 25-character mark gives a length of 27.
std::string ReportChartComment(const std::string& reportName) {
    std::string text(kReportChartText);
    if (!reportName.empty()) text += std::string(kReportOf) + reportName.substr(0, kMaxCommentName);
    const size_t length = 2 + text.size();
    return std::string("\xFF\xFE", 2) + char(length >> 8) + char(length & 0xFF) + text;
}

// Where a comment may go: after the start of image and a JFIF header.
size_t CommentPosition(const std::string& jpeg) {
    // With fewer than 4 bytes or no start-of-image mark, the answer is npos, so no comment is
    // inserted or read.
    if (jpeg.size() < 4 || jpeg.compare(0, 2, "\xFF\xD8") != 0) return std::string::npos;
    size_t at = 2;
    // A leading JFIF segment is skipped. Its length counts its own two length bytes, so a length
    // of 16 puts the comment at 2 + 2 + 16 = 20. A segment running past the data gives npos.
    if (jpeg.size() >= at + 4 && static_cast<unsigned char>(jpeg[at]) == 0xFF &&
        static_cast<unsigned char>(jpeg[at + 1]) == 0xE0) {
        const size_t length =
            size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
        if (at + 2 + length > jpeg.size()) return std::string::npos;
        at += 2 + length;
    }
    return at;
}

// The text of the report mark of a JPEG's head; none without a mark.
std::optional<std::string> ReportMark(const std::string& fileName) {
    // Only the first 2048 bytes are read. A missing or short file leaves head shorter or empty,
    // and CommentPosition then rejects it.
    std::ifstream in(fileName, std::ios::binary);
    std::string head(2048, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    const size_t at = CommentPosition(head);
    if (at == std::string::npos || head.size() < at + 4 || head.compare(at, 2, "\xFF\xFE") != 0) return std::nullopt;
    const size_t length =
        size_t(static_cast<unsigned char>(head[at + 2])) << 8 | static_cast<unsigned char>(head[at + 3]);
    // A length below 2 cannot hold its own length bytes, and one past the bytes read cannot be
    // checked, so both count as no mark.
    if (length < 2 || at + 2 + length > head.size()) return std::nullopt;
    const std::string text = head.substr(at + 4, length - 2);
    if (text.compare(0, kReportChartText.size(), kReportChartText) != 0) return std::nullopt;
    // The remainder is empty for a picture without a report name, or ": " followed by the name.
    return text.substr(kReportChartText.size());
}

// The legend's names cut with an ellipsis to what a legend row of a picture
// this wide holds, while it lives: every entry keeps its row.
class TLegendNamesFit {
public:
    TLegendNamesFit(cb::chart::TCustomChartLegend& legend, int pictureWidth) : FLegend(legend) {
        // The text's room is the picture width less the item frame, and at least the frame itself.
        // A width of 500 gives 440; a width of 100 gives 60.
        const int room = std::max(pictureWidth - kLegendItemFrame, kLegendItemFrame);
        // After the legend's own handler, which gives the names.
        FHook = FLegend.OnGetText.Connect([this, room](cb::chart::TCustomChartLegend*, int, std::string& text) {
            // A 1x1 bitmap only supplies a canvas for measuring text in the legend's font.
            cb::gfx::TBitmap bitmap(1, 1);
            bitmap.Canvas().Font().Assign(FLegend.Font());
            if (bitmap.Canvas().TextWidth(text) <= room) return;
            const std::string ellipsis = "\xE2\x80\xA6";
            // Bytes are dropped from the end until the name plus the ellipsis fits. The inner loop
            // also drops UTF-8 continuation bytes, so no character is split. If nothing fits, only
            // the ellipsis remains.
            while (!text.empty() && bitmap.Canvas().TextWidth(text + ellipsis) > room) {
                text.pop_back();
                while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
            }
            text += ellipsis;
            FCut = true;
        });
    }
    TLegendNamesFit(const TLegendNamesFit&) = delete;
    TLegendNamesFit& operator=(const TLegendNamesFit&) = delete;
    // Whether a name was cut.
    bool Cut() const { return FCut; }

private:
    cb::chart::TCustomChartLegend& FLegend;  // local: one picture's drawing
    cb::rtl::TConnection FHook;
    bool FCut = false;
};

}  // namespace

std::string ChartJPEGBytes(cb::chart::TCustomPlotPanel& panel, int maxWidth, const std::string& reportName,
                           std::string* leftOut) {
    cb::chartexport::TJPEGSettings settings;
    settings.Quality = 100;
    settings.Performance = cb::chartexport::jpBestQuality;
    const cb::chart::TRect r = panel.PanelRect();
    // A maxWidth of zero or less means no limit. An 800-pixel panel with maxWidth 600 is drawn 600
    // wide.
    const int width = maxWidth > 0 ? std::min(r.Width(), maxWidth) : r.Width();
    int height = r.Height();
    if (leftOut) leftOut->clear();
    // A picture for a report is drawn whole or the report is not written.
    const cb::chart::TWholeDrawing wholeDrawing(cb::chart::kNothingWritten);
    QImage image;
    auto* chart = dynamic_cast<cb::chart::TCustomChart*>(&panel);
    if (!chart) {
        image = cb::chartexport::DrawChartImage(panel, 0, 0, width, height);
    } else {
        // The plot keeps its room and the legend every entry below it: the
        // picture grows, then the legend's text gets smaller; a name wider
        // than the picture is cut.
        auto& legend = chart->Legend();
        const int fontSize = legend.Font().Size();
        // The legend's font size is restored on every way out of this scope, since the loop below
        // may shrink it.
        const auto restore = cb::rtl::OnScopeExit([&] { legend.Font().SetSize(fontSize); });
        TLegendNamesFit names(legend, width);
        // The picture may grow to four times the panel's height, but to at least
        // kMinTallestPicture. A 400-pixel panel gives 2000; a 600-pixel panel gives 2400.
        const int tallest = std::max(4 * r.Height(), kMinTallestPicture);
        // Half the panel's height is clamped to 120..240. A 400-pixel panel asks for 200, a
        // 600-pixel one for 240, and a 200-pixel one for 120.
        const int plotRoom = std::clamp(r.Height() / 2, kMinPlotPixels, kPlotPixels);
        bool whole = false;
        // Each round draws at the current height and reads the legend's layout from that drawing.
        for (int round = 0; round < kLegendRounds; ++round) {
            image = cb::chartexport::DrawChartImage(panel, 0, 0, width, height);
            if (!legend.IsShown()) {
                whole = true;
                break;
            }
            const int shown = std::max(legend.LastValue() + 1 - legend.FirstValue(), 0);
            const bool all = legend.FirstValue() == 0 && shown >= legend.TotalItems();
            // A negative legend top means the legend starts above the picture. That many pixels
            // are missing.
            const int above = std::max(-legend.Bounds().Top, 0);
            const int plot = chart->ChartRect().Height();
            whole = all && above == 0 && plot >= plotRoom;
            if (whole) break;
            const int columns = std::max(legend.Columns(), 1);
            // Rows still missing come from a ceiling division by the legend's columns. 50 entries
            // with 30 shown in 2 columns gives 10 rows.
            const int missingRows = (std::max(legend.TotalItems() - shown, 0) + columns - 1) / columns;
            // With plotRoom 200, plot 150, nothing above and 10 missing rows, the deficit is 50 +
            // 160 = 210. The height grows by that much, capped at tallest. Growth is at least one
            // legend row, so each round makes progress.
            const int deficit = std::max(plotRoom - plot, 0) + above + missingRows * kLegendRowPixels;
            // Once the picture is as tall as allowed, each round shrinks the legend font by one
            // point down to kSmallestLegendPoints, then stops without a whole legend.
            if (height < tallest)
                height = std::min(tallest, height + std::max(deficit, kLegendRowPixels));
            else if (legend.Font().Size() > kSmallestLegendPoints)
                legend.Font().SetSize(legend.Font().Size() - 1);
            else
                break;
        }
        // The range reported is the legend's scroll state after the last drawing.
        if (leftOut && !whole) {
            const int first = legend.FirstValue(), last = std::max(legend.LastValue(), first - 1);
            *leftOut = "The chart picture's legend holds entries " + std::to_string(first + 1) + " - " +
                       std::to_string(last + 1) + " of " + std::to_string(legend.FirstValue() + legend.TotalItems()) +
                       ": the others did not fit beside the plot.";
        }
        // The note about cut names is given only when the legend is whole, so the missing-entries
        // note comes first.
        if (leftOut && whole && names.Cut())
            *leftOut = "The chart picture's legend cuts names wider than the picture with \"...\".";
    }
    std::string jpeg = cb::chartexport::TJPEGImage(image, settings).Data();
    const size_t at = CommentPosition(jpeg);
    // If no place for a comment is found, the picture is returned without the mark, and
    // IsReportChartPicture answers false for it.
    if (at != std::string::npos) jpeg.insert(at, ReportChartComment(reportName));
    return jpeg;
}

bool IsReportChartPicture(const std::string& fileName) {
    return ReportMark(fileName).has_value();
}

std::string ReportChartPictureOwner(const std::string& fileName) {
    const std::optional<std::string> mark = ReportMark(fileName);
    // The answer is empty both for a picture without a mark and for a mark without a report name.
    if (!mark || mark->compare(0, kReportOf.size(), kReportOf) != 0) return {};
    return mark->substr(kReportOf.size());
}

std::string WorkbookNumberFormat(std::string_view measureFormat) {
    const std::string name = cb::rtl::Trim(std::string(measureFormat));
    // An empty answer stands for the workbook's general format.
    if (name.empty() || cb::rtl::SameText(name, "General") || cb::rtl::SameText(name, "General Number")) return {};
    static const char* const kNamed[][2] = {{"Fixed", "0.00"},
                                            {"Standard", "#,##0.00"},
                                            {"Percent", "0.00%"},
                                            {"Scientific", "0.00E+00"},
                                            {"Yes/No", "\"Yes\";\"Yes\";\"No\""},
                                            {"True/False", "\"True\";\"True\";\"False\""},
                                            {"On/Off", "\"On\";\"On\";\"Off\""}};
    for (const auto& named : kNamed)
        if (cb::rtl::SameText(name, named[0])) return named[1];
    if (cb::rtl::SameText(name, "Currency")) {
        // Currency uses the locale's currency symbol in double quotes, with negatives in
        // parentheses.
        const std::string symbol = "\"" + cb::rtl::FormatSettings().CurrencyString + "\"";
        return symbol + "#,##0.00;(" + symbol + "#,##0.00)";
    }
    // A picture: a workbook quotes literal text in double quotes only.
    std::string picture;
    char open = 0;  // the quote of the literal being read
    for (size_t i = 0; i < measureFormat.size(); ++i) {
        const char c = measureFormat[i];
        // Outside a literal, a backslash and the character after it are copied as they are.
        if (!open && c == '\\' && i + 1 < measureFormat.size()) {
            (picture += c) += measureFormat[++i];
        } else if (!open && (c == '"' || c == '\'')) {
            open = c;
            picture += '"';
        } else if (open && c == open) {
            open = 0;
            picture += '"';
        } else if (open && c == '"') {
            // A double quote inside a single-quoted literal closes the literal, adds an escaped
            // quote and reopens it. So 'a"b' becomes "a"\""b".
            picture += "\"\\\"\"";  // a double quote inside a single-quoted text
        } else {
            picture += c;
        }
    }
    // A literal still open at the end is closed, so the quotes stay balanced.
    if (open) picture += '"';
    return picture;
}

}  // namespace cb::app
