/*
 * Lays out, draws and hit-tests a chart legend, and draws a single series' legend symbol onto an
 * outside canvas. Paint resolves the style, counts the items, sizes the title and rows, fits the
 * items into one column (left or right) or a grid (top or bottom), and fills FItems and the column
 * widths through MeasureItems and ItemText. It then draws the frame, the title and each item
 * through DrawItem, and finally takes the legend's room from the chart rectangle. ItemAtPoint and
 * ClickCheckBox read only the layout fields the last Paint left, so they answer for what was last
 * drawn. Handlers called along the way may free series, the legend or its chart, so every call
 * into them is followed by a liveness check.
 */
#include "chart/component/ChartLegend.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/component/CustomChart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/tools/CustomAxisPanel.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace cb::chart {

// --- symbol, title, gradient ---

TLegendSymbol::TLegendSymbol(TCustomChartLegend* legend) : FLegend(legend) {
    // Any change to the symbol's pen repaints the legend's panel, as changes to the symbol's
    // settings do through changed().
    FPen = std::make_unique<TChartPen>([this] { FLegend->RepaintParent(); });
}

void TLegendSymbol::changed() {
    FLegend->RepaintParent();
}

void TLegendSymbol::Assign(const TLegendSymbol& s) {
    if (this == &s) return;
    // FDefaultPen is left as it is: only the settings struct and the pen are copied.
    FSettings = s.FSettings;
    FPen->Assign(*s.FPen);
}

TLegendTitle::TLegendTitle(TCustomPlotPanel* panel) : TPlotShape(panel) {
    SetTransparent(true);
    SetDefaultTransparent(true);
    // The bold style is set inside WithoutChangeEvent, so setting it here at construction is not
    // reported as a change.
    WithoutChangeEvent(Font(), [this] { Font().SetStyle(cb::gfx::fsBold); });
}

void TLegendTitle::ApplyShadowDefaults(TPlotShadow& s) {
    // Both the current values and the default values are set, so the silver shadow of 2 counts as
    // the default.
    s.SetColor(clSilver);
    s.SetSize(2);
    s.SetDefaultColor(clSilver);
    s.SetDefaultSize(2);
}

void TLegendTitle::Assign(const TLegendTitle& s) {
    if (this == &s) return;
    FSettings = s.FSettings;
    // The title's own settings are copied first; the base Assign then copies the shape's frame,
    // font and other shared properties.
    TPlotShape::Assign(s);
}

TChartLegendGradient::TChartLegendGradient() {
    SetDirection(gdRightLeft);
    SetStartColor(clSilver);
    SetEndColor(clWhite);
}

// --- legend ---

TCustomChartLegend::TCustomChartLegend(TSeriesChart* chart) : TPlotCustomShapePosition(chart), FChart(chart) {
    FSymbol = std::make_unique<TLegendSymbol>(this);
    // Dividing-line changes go to the chart's SettingChanged rather than to a repaint; FChart is
    // checked because SetParentPanel may set it to null.
    FDividingLines = std::make_unique<TChartHiddenPen>([this] {
        if (FChart) FChart->SettingChanged();
    });
    FTitle = std::make_unique<TLegendTitle>(chart);
}

TCustomChartLegend::~TCustomChartLegend() = default;

void TCustomChartLegend::SetParentPanel(TCustomPlotPanel* panel) {
    TPlotCustomShapePosition::SetParentPanel(panel);
    FTitle->SetParentPanel(panel);
    // The cast yields null when the panel is not a TSeriesChart; the legend then acts as chartless
    // (CountItems returns 0 and Paint returns at once).
    FChart = dynamic_cast<TSeriesChart*>(panel);
}

std::unique_ptr<TPlotGradient> TCustomChartLegend::CreateGradient() const {
    return std::make_unique<TChartLegendGradient>();
}

void TCustomChartLegend::SetFirstValue(int v) {
    // The check comes before Store, so a negative value throws and leaves FirstValue unchanged.
    if (v < 0) throw LegendException(PlotText(TPlotText::msgLegendFirstValue));
    Store(FSettings.FirstValue, v);
}

void TCustomChartLegend::SetLegendStyle(TLegendStyle s) {
    Store(FSettings.LegendStyle, s);
    // FEffectiveStyle is refreshed right away, because CountItems, ItemText and DrawItem read the
    // cached field rather than calling EffectiveStyle.
    EffectiveStyle();
}

void TCustomChartLegend::SetLegendSeries(TChartSeries* series) {
    // Setting the same series again does not repaint.
    if (series == FLegendSeries.Get()) return;
    FLegendSeries = series;
    RepaintParent();
}

void TCustomChartLegend::SetCheckBoxesStyle(TCheckBoxesStyle s) {
    if (FSettings.CheckBoxesStyle == s) return;
    FSettings.CheckBoxesStyle = s;
    // Before the switches: a listener may free the legend with its chart.
    RepaintParent();
    // Radio style keeps only the first series that is both shown in the legend and active; each
    // later one is switched off. For example, with A, B and C all active, A stays on and B and C
    // go off. The series are walked through LiveItems because SetActive reaches listeners.
    if (s == cbsRadio && FChart) {
        bool first = true;
        for (TChartSeries* series : cb::rtl::LiveItems(FChart->SeriesList().Items())) {
            if (!series->ShowInLegend() || !series->Active()) continue;
            if (!first) series->SetActive(false);
            first = false;
        }
    }
}

// lsAuto becomes lsSeries when check boxes are on or more than one series is active, and lsValues
// otherwise. For example, one active series without check boxes gives lsValues, and two active
// series give lsSeries. The result is cached in FEffectiveStyle.
TLegendStyle TCustomChartLegend::EffectiveStyle() {
    FEffectiveStyle = FSettings.LegendStyle;
    if (FSettings.LegendStyle == lsAuto)
        FEffectiveStyle = FSettings.CheckBoxes || (FChart && FChart->ActiveSeriesCount() > 1) ? lsSeries : lsValues;
    return FEffectiveStyle;
}

bool TCustomChartLegend::IsShown() {
    return Visible() && (CheckBoxesShown() || (FChart && FChart->ActiveSeriesCount() > 0));
}

TChartSeries* TCustomChartLegend::ValuesSeries() const {
    // An explicit legend series is used even when it is inactive; otherwise the first active
    // series in list order is used.
    if (FLegendSeries) return FLegendSeries;
    if (!FChart) return nullptr;
    for (TChartSeries* s : FChart->SeriesList().Items())
        if (s->Active()) return s;
    return nullptr;
}

TChartSeries* TCustomChartLegend::ItemSeries(int index) const {
    // A negative index returns null without asking the chart. The flag passed is the inverse of
    // CheckBoxes, the same flag ItemText passes to SeriesLegendTitle.
    return FChart && index >= 0 ? FChart->LegendSeriesAt(index, !FSettings.CheckBoxes) : nullptr;
}

// In values style the count is the values series' legend items, or 0 when that series is hidden
// from the legend. Every other style counts the series shown in the legend: only the active ones,
// or all of them when check boxes are on. For example, with 3 listed series of which 1 is
// inactive, the count is 2 without check boxes and 3 with them.
int TCustomChartLegend::CountItems() {
    if (!FChart) return 0;
    if (FEffectiveStyle == lsValues) {
        TChartSeries* s = ValuesSeries();
        return s && s->ShowInLegend() ? s->LegendItemCount() : 0;
    }
    int n = 0;
    for (TChartSeries* s : FChart->SeriesList().Items())
        n += s->ShowInLegend() && (FSettings.CheckBoxes || s->Active());
    return n;
}

std::string TCustomChartLegend::ItemText(int index) {
    std::string text;
    if (FChart) {
        // In series style the text is the series title. In values style the index is mapped
        // through ValueIndexOfLegendItem. Any other style (lsLastValues, or lsAuto before it has
        // been resolved) takes the text of the item's series' last point.
        if (FEffectiveStyle == lsSeries) {
            if (ItemSeries(index)) text = FChart->SeriesLegendTitle(index, !FSettings.CheckBoxes);
        } else if (FEffectiveStyle == lsValues) {
            TChartSeries* s = ValuesSeries();
            if (s && index >= 0 && index < s->LegendItemCount())
                text = FChart->LegendTextOfPoint(s, s->ValueIndexOfLegendItem(index));
        } else if (TChartSeries* s = ItemSeries(index)) {
            text = FChart->LegendTextOfPoint(s, s->PointCount() - 1);
        }
    }
    // The chart's OnGetLegendText for every legend of the chart (its own, a
    // pie's other-slice legend, an extra legend), then the legend's own
    // handler and hooks. Either may free the legend: it is read no more
    // once it went.
    const THeldPointsScope held;
    if (auto* chart = dynamic_cast<TCustomChart*>(FChart)) {
        // The weak copy is taken before the chart's handler runs. FLife is destroyed with the
        // legend, so an expired copy means the legend is gone, and only the local text may still
        // be used.
        const std::weak_ptr<const int> life = FLife;
        chart->FireGetLegendText(EffectiveStyle(), index, text);
        if (life.expired()) return text;
    }
    if (OnGetText) OnGetText(this, index, text);
    return text;
}

void TCustomChartLegend::MeasureItems(cb::gfx::TCanvas*) {
    FItems.clear();
    // The loop may stop early when the draw time runs out, leaving FItems shorter than the range;
    // DrawItem checks each slot against its size.
    for (int i = FSettings.FirstValue; i <= FLastValue && !DrawTimeIsUp(); ++i) {
        const std::string text = ItemText(i);
        TLegendItemText item;
        const auto a = text.find(kColumnSeparator);
        // The text is split at the separator into at most two columns; anything after a second
        // separator is dropped. For example, "Apples", sep, "12", sep, "x" gives "Apples" and
        // "12".
        if (a == std::string::npos) {
            item.Column[0] = text;
        } else {
            item.Column[0] = text.substr(0, a);
            const auto b = text.find(kColumnSeparator, a + 1);
            item.Column[1] = text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        }
        FItems.push_back(std::move(item));
    }
    // Without a canvas, the column widths from the previous paint are kept.
    if (!FAutoColumnWidths || !FChart || !FChart->Canvas()) return;
    TCanvas3D& c = *FChart->Canvas();
    // Widths restart at 0 and take the widest non-empty text of each column; a column that is
    // always empty stays 0 wide.
    FColumnWidths[0] = FColumnWidths[1] = 0;
    for (const TLegendItemText& item : FItems) {
        if (DrawTimeIsUp()) break;
        for (int k = 0; k < 2; ++k)
            if (!item.Column[k].empty()) FColumnWidths[k] = std::max(FColumnWidths[k], c.TextWidth(item.Column[k]));
    }
}

int TCustomChartLegend::TextWidthOfItems() const {
    // This is two columns plus one blank after each, less a pixel, which matches how DrawItem
    // advances x. For example, widths 40 and 20 with a blank of 4 give 67.
    return FColumnWidths[0] + FColumnWidths[1] + 2 * FBlankWidth - 1;
}

// The symbol width is 0 when hidden, the item height less 5 when squared, Width in pixels, or
// otherwise Width percent of base, rounded. For example, 20 percent of 67 gives 13.
int TCustomChartLegend::ComputeSymbolWidth(int base) const {
    if (!FSymbol->Visible()) return 0;
    if (FSymbol->Squared()) return std::max(0, FItemHeight - 5);
    if (FSymbol->WidthUnits() == lcsPixels) return FSymbol->Width();
    return Round(FSymbol->Width() * base / 100.0);
}

void TCustomChartLegend::Paint() {
    if (!FChart || !FChart->Canvas()) return;
    // The items are the points as the series draw them.
    const TDrawnPointsScope drawing;
    TSeriesChart& chart = *FChart;
    TCanvas3D& c = *chart.Canvas();
    const TLegendStyle style = EffectiveStyle();
    // The frame width is the pen width when the pen is visible, replaced by the bevel width when
    // there is a bevel, and then clamped.
    int fw = Pen().Visible() ? Pen().Width() : 0;
    if (Bevel() != bcNone) fw = BevelWidth();
    // Frames and lines are laid out as the widest the editors offer at most.
    fw = kBevelWidthRange.Hold(fw);
    const int perPage = chart.MaxPointsPerPage();
    // Paging applies only to values style. For example, page 3 with 10 points per page sets
    // FirstValue to 20, and 45 items leave 25, cut to 10. Other styles on a paged chart restart at
    // 0. Either way the stored FirstValue setting is overwritten.
    const bool paging = style == lsValues && FSettings.CurrentPage && perPage > 0;
    if (paging)
        FSettings.FirstValue = (chart.Page() - 1) * perPage;
    else if (perPage > 0 && style != lsValues)
        FSettings.FirstValue = 0;
    FTotalItems = std::max(0, CountItems() - FSettings.FirstValue);
    if (paging) FTotalItems = std::min(FTotalItems, perPage);
    // The layout is reset first, so an early return leaves no columns or rows, and ItemAtPoint
    // then finds nothing.
    FLastValue = -1;
    FColumns = FRows = 0;

    // The chart keeps the legend colour; DrawItem passes it to each series' DrawLegendItem.
    chart.SetLegendColor(Color());
    c.AssignFont(Font());
    // The width of one space is the gap after each text column.
    FBlankWidth = c.TextWidth(" ");
    const bool boxes = CheckBoxesShown();
    FItemHeight = c.FontHeight();
    // Check boxes need rows at least 17 pixels high. For example, font height 13 with boxes gives
    // 17, and a VertSpacing of 2 makes it 19.
    if (boxes) FItemHeight = std::max(FItemHeight, 17);
    FItemHeight += FSettings.VertSpacing;
    // In a vertical legend each row also makes room for the dividing line drawn above it.
    if (IsVertical() && FDividingLines->Visible()) FItemHeight += kBevelWidthRange.Hold(FDividingLines->Width());
    // A negative spacing may eat the font's height; a row keeps a pixel.
    FItemHeight = std::max(1, FItemHeight);

    FTitleShown = FTitle->Visible() && !FTitle->Text().empty();
    FTitleHeight = 0;
    int titleWidth = 0;
    int titleShadowV = 0;
    if (FTitleShown) {
        c.AssignFont(FTitle->Font());
        const int penWidth = FTitle->Pen().Visible() ? kBevelWidthRange.Hold(FTitle->Pen().Width()) : 0;
        const std::vector<std::string> titleLines = DividedLines(FTitle->Text());
        // Each title line takes one font height; a non-transparent title adds 2 pixels plus its
        // pen on both sides. For example, 2 lines of 14 with a pen of 1 give 32.
        FTitleHeight = int(titleLines.size()) * c.FontHeight();
        for (const std::string& line : titleLines) {
            if (DrawTimeIsUp()) break;
            titleWidth = std::max(titleWidth, c.TextWidth(line));
        }
        // One extra "W" of width gives the half-W indent DrawTitle uses on each side.
        titleWidth += c.TextWidth("W");
        if (!FTitle->Transparent()) {
            FTitleHeight += 2 + 2 * penWidth;
            titleWidth += 2 * penWidth + FTitle->Shadow().HorizSize();
            titleShadowV = std::abs(FTitle->Shadow().VertSize());
        }
        c.AssignFont(Font());
    }
    // The room left above the items is the title height plus 2, plus the vertical shadow on either
    // side.
    const int titleRoom = FTitleShown ? FTitleHeight + 2 + titleShadowV : 0;

    const bool custom = CustomPosition();
    TRect& box = Bounds();
    const TRect chartRect = chart.ChartRect();
    const bool vertical = IsVertical();
    if (vertical) {
        // TopPos is a percentage down the chart bounds. For example, 10 of a 400-pixel height
        // starting at 0 puts the top at 40.
        if (!custom) box.Top = chart.ChartBounds().Top + Round(FSettings.TopPos * chart.ChartBounds().Height() / 100.0);
        FItemsTop = box.Top + titleRoom;
        FColumns = 1;
        // The rows are as many as fit between the items' top and the chart rectangle's bottom,
        // less two frames. For example, (400 − 2 − 60) / 19 gives 17 rows, at most the item count.
        FRows = FItemsTop >= chartRect.Bottom
                    ? 0
                    : std::min(FTotalItems, std::max(0, (chartRect.Bottom - 2 * fw - FItemsTop) / FItemHeight));
        FLastValue = FSettings.FirstValue + std::min(FTotalItems, FRows) - 1;
        // A vertical legend measures only the rows that fit. A horizontal one measures every item
        // first, because its column count depends on the widest text.
        MeasureItems();
    } else {
        FLastValue = FSettings.FirstValue + FTotalItems - 1;
        MeasureItems();
        FSymbolWidth = ComputeSymbolWidth(FColumnWidths[0] + FColumnWidths[1]);
        if (!custom) {
            if (FSettings.Alignment == laBottom)
                box.Bottom = chartRect.Bottom - (chart.Shadow().VertSize() + fw + 1);
            else
                box.Top = chartRect.Top + fw + 1;
        }
        // Each grid cell is the symbol plus the text, plus 8, plus 27 with boxes. For example, 13
        // + 67 + 8 = 88; a chart width of 600 with fw 1 gives (600 − 2 − 8) / 88 = 6 columns.
        const int itemWidth = FSymbolWidth + TextWidthOfItems() + 8 + (boxes ? 27 : 0);
        const int fit = (chart.ChartWidth() - 2 * fw - 8) / std::max(1, itemWidth);
        FColumns = std::max(0, std::min(FTotalItems, fit));
        // The rows are the ceiling of items over columns, capped at MaxNumRows. For example, 25
        // items in 6 columns give 5 rows; with MaxNumRows 3, 18 items are shown and FItems is cut
        // to 18.
        FRows = FColumns < 1 ? 0 : std::min((FTotalItems + FColumns - 1) / FColumns, FSettings.MaxNumRows);
        FLastValue = FSettings.FirstValue + std::min(FTotalItems, FColumns * FRows) - 1;
        if (FLastValue < FSettings.FirstValue + FTotalItems - 1)
            FItems.resize(std::size_t(std::max(0, FLastValue - FSettings.FirstValue + 1)));
    }
    // Nothing fits: no frame, title or item is drawn, and the chart rectangle is not resized.
    if (FLastValue < FSettings.FirstValue) return;

    const int height = FItemHeight * FRows + 2 + titleRoom;
    // A bottom-aligned legend grows upward from the bottom edge set above.
    if (FSettings.Alignment == laBottom && !custom)
        box.Top = box.Bottom - height;
    else
        box.Bottom = box.Top + height;
    if (!vertical) FItemsTop = box.Top + titleRoom;

    const int textWidth = TextWidthOfItems();
    if (vertical) {
        FSymbolWidth = ComputeSymbolWidth(FColumnWidths[0] + FColumnWidths[1] + 10);
        int width = textWidth + 10 + FSymbolWidth;
        if (FTitleShown) width = std::max(width, titleWidth);
        // A custom position keeps its own Left; a left-aligned legend sits just inside the chart
        // rectangle's frame.
        if (FSettings.Alignment == laLeft || custom) {
            if (!custom) box.Left = chartRect.Left + fw + 1;
        } else {
            box.Right = chartRect.Right - (Shadow().HorizSize() + fw + 1);
            // A right-aligned legend leaves room for its shadow and frame, and extends 15 pixels
            // further left for the check boxes.
            box.Left = box.Right - width - (boxes ? 15 : 0);
        }
        FItemAreaX = boxes ? box.Left + 15 : box.Left;
        box.Right = FItemAreaX + width;
    } else {
        // For example, 6 columns of 67 + 13 + 6 = 86 give 522; check boxes add 13 per column plus
        // 8. The result never exceeds the chart width.
        int width = FColumns * (textWidth + FSymbolWidth + 6) + 6;
        if (boxes) width += 13 * FColumns + 8;
        width = std::min(width, chart.ChartWidth());
        const int half = width / 2;
        // The box is centred on ChartXCenter and shifted by TopPos percent of the spare width. For
        // example, with bounds 600 wide, half 261 and a centre of 300, TopPos 10 gives 8 + 300 −
        // 261 = 47.
        if (!custom)
            box.Left = Round(FSettings.TopPos * (chart.ChartBounds().Width() - 2 * half) / 100.0) +
                       chart.ChartXCenter() - half;
        box.Right = box.Left + 2 * half;
        FItemAreaX = boxes ? box.Left + 15 : box.Left;
    }
    FCheckBoxX = box.Left + 4;

    // OnGetRect can move the box after FItemAreaX, FItemsTop and FCheckBoxX are fixed, so it moves
    // the frame, title and dividing lines but not the item positions.
    if (OnGetRect) {
        const THeldPointsScope held;
        OnGetRect(box);
    }
    DrawInBounds();
    if (FTitleShown) DrawTitle();
    c.AssignFont(Font());
    // An item's text handler may free the legend's tool: the legend then
    // leaves its chart, and draws no more.
    for (int p = 0; FChart && p <= FLastValue - FSettings.FirstValue && !DrawTimeIsUp(); ++p)
        DrawItem(p, FSettings.Inverted ? FLastValue - p : FSettings.FirstValue + p);
    // This clears the symbol pen that DrawItem handed to the chart.
    chart.SetLegendPen(nullptr);
    // The local chart reference still points at the old chart; the legend has left it, so its
    // rectangle is not touched.
    if (!FChart) return;

    if (FSettings.ResizeChart && !custom) {
        TRect& r = chart.ChartRect();
        switch (FSettings.Alignment) {
        case laLeft:
            r.Left = box.Right;
            break;
        case laRight:
            r.Right = box.Left;
            break;
        case laTop:
            r.Top = box.Bottom + chart.Shadow().VertSize();
            break;
        case laBottom:
            r.Bottom = box.Top;
            break;
        }
        if (vertical) {
            // The default margin is 3 percent of the chart width (18 pixels for 600), or 4 percent
            // of the chart height for a horizontal legend.
            const int m = FSettings.HorizMargin != 0 ? FSettings.HorizMargin : 3 * chart.ChartWidth() / 100;
            if (FSettings.Alignment == laLeft)
                r.Left += m;
            else
                r.Right -= m;
        } else {
            const int m = FSettings.VertMargin != 0 ? FSettings.VertMargin : 4 * chart.ChartHeight() / 100;
            if (FSettings.Alignment == laTop)
                r.Top += m;
            else
                r.Bottom -= m;
        }
        chart.NormalizeChartRect();
    }
}

void TCustomChartLegend::DrawTitle() {
    TCanvas3D& c = *FChart->Canvas();
    const TRect& box = Bounds();
    TRect& t = FTitle->Bounds();
    // The title sits 2 pixels inside the legend box. A positive horizontal shadow narrows its
    // right edge, a negative one moves its left edge in (h = −3 moves Left 3 right), and a
    // negative vertical shadow moves its top down.
    t = {box.Left + 2, box.Top + 2, box.Right - 2, box.Top + 2 + FTitleHeight};
    if (!FTitle->Transparent()) {
        const int h = FTitle->Shadow().HorizSize(), v = FTitle->Shadow().VertSize();
        if (h > 0)
            t.Right -= h;
        else
            t.Left -= h;
        if (v < 0) t.Top -= v;
    }
    FTitle->DrawInBounds();
    c.AssignFont(FTitle->Font());
    c.SetBackgroundMode(1);
    c.SetTextAlignment(cb::gfx::TA_LEFT);
    // Left and right alignment indent by half a W, matching the W Paint added; centred lines use
    // the midpoint.
    const int w = c.TextWidth("W");
    const int lineHeight = c.FontHeight();
    int i = 0;
    for (const std::string& line : DividedLines(FTitle->Text())) {
        if (DrawTimeIsUp()) break;
        int x;
        if (FTitle->TextAlignment() == taLeftJustify)
            x = t.Left + w / 2;
        else if (FTitle->TextAlignment() == taRightJustify)
            x = t.Right - c.TextWidth(line) - w / 2;
        else
            x = (t.Left + t.Right) / 2 - c.TextWidth(line) / 2;
        c.OutputText(x, t.Top + 1 + i * lineHeight, line);
        ++i;
    }
}

void TCustomChartLegend::DrawItem(int p, int index) {
    TSeriesChart& chart = *FChart;
    TCanvas3D& c = *chart.Canvas();
    c.Brush().SetColor(Color());
    c.Brush().SetStyle(cb::gfx::bsClear);
    // With DefaultPen set the chart gets no pen, and series draw their symbols with their own
    // pens.
    chart.SetLegendPen(FSymbol->DefaultPen() ? nullptr : &FSymbol->Pen());
    const bool boxes = CheckBoxesShown();
    const bool vertical = IsVertical();
    const int textWidth = TextWidthOfItems();
    // In a grid, p gives a row and a column. For example, p 8 of 6 columns is row 1, column 2,
    // with a cell width of 86 and an offset of 172.
    const int row = vertical ? p : p / std::max(1, FColumns);
    const int offset = vertical ? 0 : (textWidth + FSymbolWidth + 6 + (boxes ? 15 : 0)) * (p % std::max(1, FColumns));
    int y = FItemsTop + 1 + FItemHeight * row + FSettings.VertSpacing / 2;
    int symbolX, textX;
    // With the symbol on the left, the text starts 4 pixels after it; on the right, the symbol
    // starts right after the text columns.
    if (FSymbol->Position() == spLeft) {
        symbolX = FItemAreaX + 6;
        textX = symbolX + FSymbolWidth + 4;
    } else {
        textX = FItemAreaX + 6;
        symbolX = textX + textWidth;
    }
    symbolX += offset;
    textX += offset;
    // The handler may move the text, the row's y and the symbol for this one index.
    if (OnGetPos) {
        const THeldPointsScope held;
        OnGetPos(index, textX, y, symbolX);
    }

    TChartSeries* series = FEffectiveStyle == lsValues ? ValuesSeries() : ItemSeries(index);
    c.AssignFont(Font());
    // In values style the font takes the point's legend colour; otherwise it takes the series
    // colour.
    if (FSettings.FontSeriesColor && series) {
        const TColor col = FEffectiveStyle == lsValues ? series->LegendItemColor(series->ValueIndexOfLegendItem(index))
                                                       : series->SeriesColor();
        c.Font().SetColor(col);
    }
    c.SetBackgroundMode(1);
    // The slot is unsigned, so an index below FirstValue wraps to a huge value and, like a slot
    // never measured, draws no text.
    const std::size_t slot = std::size_t(index - FSettings.FirstValue);
    if (slot < FItems.size()) {
        const TLegendItemText& item = FItems[slot];
        int x = textX;
        const int ty = y + (boxes ? 1 : 0);
        for (int col = 0; col < 2; ++col) {
            bool right = false;
            // Series style draws both columns left-aligned. Other styles right-align column 0 or
            // column 1 according to TextStyle; a right-aligned text ends at the column's right
            // edge.
            if (FEffectiveStyle != lsSeries) {
                if (col == 0)
                    right = FSettings.TextStyle == ltsLeftValue || FSettings.TextStyle == ltsLeftPercent ||
                            FSettings.TextStyle == ltsXValue || FSettings.TextStyle == ltsValue ||
                            FSettings.TextStyle == ltsPercent || FSettings.TextStyle == ltsXAndValue ||
                            FSettings.TextStyle == ltsXAndPercent;
                else
                    right = FSettings.TextStyle == ltsRightValue || FSettings.TextStyle == ltsRightPercent ||
                            FSettings.TextStyle == ltsXAndValue || FSettings.TextStyle == ltsXAndPercent;
            }
            if (right) {
                x += FColumnWidths[col];
                c.SetTextAlignment(cb::gfx::TA_RIGHT);
                c.OutputText(x, ty, item.Column[col]);
            } else {
                c.SetTextAlignment(cb::gfx::TA_LEFT);
                c.OutputText(x, ty, item.Column[col]);
                x += FColumnWidths[col];
            }
            x += FBlankWidth;
        }
        c.SetTextAlignment(cb::gfx::TA_LEFT);
    }

    TRect sym{symbolX, y, symbolX + FSymbolWidth, y + FItemHeight + 1};
    const int lastPosition = FLastValue - FSettings.FirstValue;
    // A symbol's top is inset by 2 unless it continues from the item above.
    if (!(FSymbol->Continuous() && p > 0)) sym.Top += 2;
    // Continuous symbols run into the next row; the last one ends as a
    // single symbol does.
    if (!(FSymbol->Continuous() && p != lastPosition)) sym.Bottom -= FSettings.VertSpacing + 3;
    // Series styles pass -1 as the value index, both to DrawLegendItem and to OnDraw.
    int valueIndex = -1;
    // Drawing a symbol may free its series (a pointer's style handler).
    const cb::rtl::TObjectRef<TChartSeries> drawn(series);
    if (FEffectiveStyle == lsValues) {
        if (series) {
            valueIndex = series->ValueIndexOfLegendItem(index);
            if (FSymbolWidth > 0) series->DrawLegendItem(valueIndex, sym, chart.LegendColor(), chart.LegendPen());
        } else if (FSymbolWidth > 0) {
            c.SelectPen(FSymbol->Pen());
            c.Brush().SetStyle(cb::gfx::bsSolid);
            c.Brush().SetColor(clWhite);
            c.DrawRectangle(sym);
        }
    } else if (series) {
        if (boxes && c.ReferenceCanvas()) {
            // For example, an item height of 19 with spacing 2 gives (19 − 2 − 11) / 2 − 1 = 2, so
            // the glyph is drawn at y + 2. It goes on the reference canvas.
            const int boxY = y + (FItemHeight - FSettings.VertSpacing - 11) / 2 - 1;
            DrawCheckGlyph(FCheckBoxX + offset, boxY, *c.ReferenceCanvas(), series->Active(),
                           FSettings.CheckBoxesStyle == cbsCheck);
        }
        if (FSymbolWidth > 0) series->DrawLegendItem(-1, sym, chart.LegendColor(), chart.LegendPen());
    }
    // A series freed while its symbol was drawn reaches OnDraw as null.
    if (!drawn) series = nullptr;
    if (FSymbol->OnDraw) {
        const THeldPointsScope held;
        FSymbol->OnDraw(FSymbol.get(), series, valueIndex, sym);
    }

    // Lines are drawn only before items after the first: across the box midway through the spacing
    // when vertical, and down the box at the cell's left edge in a grid.
    if (p > 0 && FDividingLines->Visible()) {
        c.SelectPen(*FDividingLines);
        c.SetBackgroundMode(1);
        const TRect& box = Bounds();
        if (vertical)
            c.DrawHorizontalLine(box.Left, box.Right, y - FSettings.VertSpacing / 2);
        else
            c.DrawVerticalLine(box.Left + offset + 2, box.Top, box.Bottom);
    }
}

// FColumns 0 and FRows 0 make ItemAtPoint return -1 until the next Paint.
void TCustomChartLegend::ForgetLayout() {
    FTotalItems = 0;
    FLastValue = -1;
    FColumns = FRows = 0;
    FItems.clear();
}

int TCustomChartLegend::ItemAtPoint(int x, int y) const {
    const TRect& box = Bounds();
    if (!RectContainsPoint(box, x, y) || FColumns < 1) return -1;
    int row = -1;
    // The row ranges share their boundary pixel; the upper row wins because the search stops at
    // the first match.
    for (int r = 0; r < FRows; ++r) {
        const int top = FItemsTop + 1 + r * FItemHeight;
        if (top <= y && y <= top + FItemHeight) {
            row = r;
            break;
        }
    }
    if (row < 0) return -1;
    // The position drawn there, then the item drawn at it: Inverted lists
    // the last item shown first, also in a grid its items do not fill.
    int position = row;
    if (!IsVertical()) {
        // Columns are equal slices of the box width rather than the offsets DrawItem used. For
        // example, 522 / 6 = 87, so x at Left + 100 falls in column 1.
        const int colWidth = box.Width() / FColumns;
        if (colWidth <= 0) return -1;
        int col = -1;
        for (int c = 0; c < FColumns; ++c) {
            const int left = box.Left + 1 + c * colWidth;
            if (left <= x && x <= left + colWidth) {
                col = c;
                break;
            }
        }
        if (col < 0) return -1;
        position = row * FColumns + col;
    }
    // A cell in an unfilled last row, past the last item shown, hits nothing.
    if (position > FLastValue - FSettings.FirstValue) return -1;
    return FSettings.Inverted ? FLastValue - position : FSettings.FirstValue + position;
}

bool TCustomChartLegend::ClickCheckBox(int x, int y) {
    if (!CheckBoxesShown() || !FChart) return false;
    // Any point on the item counts, not only its check box.
    const int item = ItemAtPoint(x, y);
    if (item < 0) return false;
    if (FSettings.CheckBoxesStyle == cbsRadio) {
        // Only series listed in the legend take part; those left out of it
        // keep their state. Each switch reaches the chart's listeners, which
        // may free a series or the chart (and this legend): the legend's
        // series are taken first and walked by references that clear.
        std::vector<TChartSeries*> listed;
        while (TChartSeries* s = FChart->LegendSeriesAt(int(listed.size()), false)) listed.push_back(s);
        const cb::rtl::TObjectRef<TChartSeries> hit(item < int(listed.size()) ? listed[std::size_t(item)] : nullptr);
        // When the hit series has been freed, Get() is null and every listed series is switched
        // off.
        for (TChartSeries* s : cb::rtl::LiveItems(listed)) s->SetActive(s == hit.Get());
    } else if (TChartSeries* s = FChart->LegendSeriesAt(item, false)) {
        s->SetActive(!s->Active());
    }
    // True whenever an item was hit, even when no series was found for it.
    return true;
}

void TCustomChartLegend::Assign(const TCustomChartLegend& s) {
    if (this == &s) return;
    FSettings = s.FSettings;
    FDividingLines->Assign(*s.FDividingLines);
    FSymbol->Assign(*s.FSymbol);
    FTitle->Assign(*s.FTitle);
    // The legend's own parts are copied first; the base Assign then copies the shape properties.
    TPlotCustomShapePosition::Assign(s);
}

}  // namespace cb::chart

namespace cb::chart {

void DrawSeriesLegendSymbol(TChartSeries& series, cb::gfx::TCanvas& canvas, const TRect& r, TSeriesChart* chart) {
    // The temporary chart is declared before the detach guard, so it outlives the RemoveSeries
    // that guard performs.
    std::unique_ptr<TCustomChart> temporary;
    TSeriesChart* owner = series.ParentChart();
    const bool attach = owner == nullptr;
    if (attach && !chart) {
        temporary = std::make_unique<TCustomChart>();
        chart = temporary.get();
    }
    if (attach) owner = chart;
    // The symbol's handlers, and the chart's listeners told of the series
    // joining it, may free the chart (it goes once the symbol is drawn),
    // free the series, or replace or take the chart's canvas (the symbol is
    // drawn on the canvas it began with).
    const TCustomPlotPanel::TCanvasInUse use(*owner);
    const cb::rtl::TObjectRef<TChartSeries> alive(&series);
    // A series that was attached here is removed again on exit, but only if it is still alive and
    // still with that chart.
    auto detach = cb::rtl::OnScopeExit([&] {
        if (attach && alive && alive->ParentChart() == owner) owner->RemoveSeries(&series);
    });
    if (attach) series.SetParentChart(chart);
    TCanvas3D* c = owner->Canvas();
    // Nothing is drawn when the series was freed, the chart has no canvas, or the series was moved
    // to another chart.
    if (!alive || !c || series.ParentChart() != owner) return;
    TColor legendColor = owner->LegendColor();
    TChartPen* legendPen = nullptr;
    // A full chart supplies its legend's colour, and its symbol pen unless DefaultPen is set.
    if (auto* full = dynamic_cast<TCustomChart*>(owner)) {
        legendColor = full->Legend().Color();
        if (!full->Legend().Symbol().DefaultPen()) legendPen = &full->Legend().Symbol().Pen();
    }
    canvas.Brush().SetStyle(cb::gfx::bsSolid);
    canvas.Brush().SetColor(legendColor);
    // On a fully 3D canvas the symbol is drawn through the chart canvas without attaching the
    // given canvas.
    if (c->IsFull3D()) {
        series.DrawLegendItem(-1, r, legendColor, legendPen);
        return;
    }
    cb::gfx::TCanvas* previous = c->ReferenceCanvas();
    c->AttachCanvas(&canvas);
    // This guard is declared after the detach guard, so the previous canvas is restored before the
    // series is removed.
    auto reattach = cb::rtl::OnScopeExit([&] { c->AttachCanvas(previous); });
    series.DrawLegendItem(-1, r, legendColor, legendPen);
}

}  // namespace cb::chart
