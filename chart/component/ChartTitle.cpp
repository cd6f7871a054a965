/*
 * Splits a title's text into lines, then sizes the title's box, paints its lines inside it and,
 * for a title not at a custom position, takes that space off the panel's chart rectangle. Top
 * titles grow down from the chart's top and foot titles grow up from its bottom. The two
 * constructors differ only in their default font and placement. The hit test in ContainsPoint
 * reads the same Bounds that painting fills in, so a title that has not yet been painted is tested
 * against whatever box it already holds.
 */
#include "chart/component/ChartTitle.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PropertyRanges.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chart/series/ChartSeries.h"
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <string>
#include <vector>

namespace cb::chart {

// Each separator splits a line, so a line with two separators gives three entries, with empty
// pieces kept; an empty input line gives one empty entry.
std::vector<std::string> DividedLines(const std::vector<std::string>& text) {
    std::vector<std::string> lines;
    for (const std::string& line : text)
        for (std::size_t start = 0;;) {
            const std::size_t end = line.find(kLineSeparator, start);
            lines.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    return lines;
}

TChartTitle::TChartTitle(TCustomPlotPanel* panel) : TPlotCustomShapePosition(panel) {
    SetTransparent(true);
    SetDefaultTransparent(true);
    WithoutChangeEvent(Font(), [this] { Font().SetColor(clBlue); });
}

TChartFootTitle::TChartFootTitle(TCustomPlotPanel* panel) : TChartTitle(panel) {
    SetOnTop(false);
    WithoutChangeEvent(Font(), [this] {
        Font().SetColor(clRed);
        Font().SetStyle(cb::gfx::fsItalic);
    });
}

void TChartTitle::Assign(const TChartTitle& s) {
    if (this == &s) return;
    FSettings = s.FSettings;
    TPlotCustomShapePosition::Assign(s);
}

bool TChartTitle::ContainsPoint(int x, int y) const {
    // A title without lines is not drawn: it keeps its box (a custom
    // position lives there) but nothing of it lies under a point.
    return Visible() && !FSettings.Text.empty() && RectContainsPoint(Bounds(), x, y);
}

void TChartTitle::PaintTitle() {
    TCustomPlotPanel* panel = ParentPanel();
    if (!Visible() || FSettings.Text.empty() || !panel || !panel->Canvas()) return;
    TCanvas3D& c = *panel->Canvas();
    // The frame width comes from the pen when it is visible and not of the default color, and a
    // bevel overrides it; it is clamped to the editors' range below.
    int fw = Pen().Visible() && Pen().Color() != clDefault ? Pen().Width() : 0;
    if (Bevel() != bcNone) fw = BevelWidth();
    // Laid out as the widest frame the editors offer at most.
    fw = kBevelWidthRange.Hold(fw);
    const std::vector<std::string> text = DividedLines(FSettings.Text);
    const int lines = int(text.size());
    TRect& box = Bounds();
    const bool custom = CustomPosition();
    // A title at its usual place starts from the chart rectangle; a top title is moved down by the
    // frame width.
    if (!custom) {
        box = panel->ChartRect();
        if (FOnTop) box.Top += fw;
    }
    c.AssignFont(Font());
    c.SetTextAlignment(cb::gfx::TA_LEFT);
    const int lineHeight = c.FontHeight();
    // Three lines at a font height of 14 give a box 42 pixels tall, before it is widened by the
    // frame.
    if (FOnTop || custom)
        box.Bottom = box.Top + lines * lineHeight;
    else
        box.Top = box.Bottom - lines * lineHeight;
    if (!custom) cb::gfx::InflateRect(box, fw, fw);
    // The width of "W" serves as padding, half of it on each side of the text.
    const int w = c.TextWidth("W");
    if (FSettings.AdjustFrame) {
        int widest = 0;
        for (const std::string& line : text) {
            // When drawing time runs out, the frame is sized from the lines measured so far.
            if (DrawTimeIsUp()) break;
            widest = std::max(widest, c.TextWidth(line));
        }
        const int width = w + fw + widest;
        if (FSettings.Alignment == taLeftJustify) {
            box.Right = box.Left + width;
        } else if (FSettings.Alignment == taRightJustify) {
            box.Left = box.Right - width;
        } else {
            // A centered title at a custom position first takes its width from its left edge, so
            // its centre lands at Left + width/2.
            if (custom) box.Right = box.Left + width;
            const int cx = (box.Left + box.Right) / 2;
            box.Left = cx - width / 2;
            box.Right = cx + width / 2;
        }
    }
    DrawInBounds();
    c.SetBackgroundMode(1);
    for (int i = 0; i < lines && !DrawTimeIsUp(); ++i) {
        const std::string& line = text[std::size_t(i)];
        // Foot titles place their first line lowest and stack the others upward.
        const int y = FOnTop ? box.Top + i * lineHeight + fw : box.Bottom - lineHeight - (i * lineHeight + fw);
        int x;
        if (FSettings.Alignment == taLeftJustify)
            x = box.Left + w / 2;
        else if (FSettings.Alignment == taRightJustify)
            x = box.Right - c.TextWidth(line) - w / 2;
        else
            x = (box.Left + box.Right) / 2 - c.TextWidth(line) / 2;
        c.OutputText(x, y, line);
    }
    if (!custom) {
        // The chart keeps 5 pixels plus the frame width away from the title, plus the shadow's
        // height when the title is opaque.
        int gap = 5 + fw;
        if (!Transparent()) gap += Shadow().VertSize();
        TRect& chart = panel->ChartRect();
        if (FOnTop)
            chart.Top = box.Bottom + gap;
        else
            chart.Bottom = box.Bottom - gap - lines * lineHeight;
        panel->NormalizeChartRect();
    }
}

}  // namespace cb::chart
