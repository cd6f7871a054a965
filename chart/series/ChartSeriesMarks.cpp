// A series' drawing order, its marks pass and the texts of its marks and
// legend items.
#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FormatFloat.h"

#include <algorithm>
#include <cmath>

namespace cb::chart {

// For a series whose Y values are mandatory, the horizontal axis's inversion decides, and inverted
// rotation flips the result. Otherwise only the vertical axis counts. For example, an uninverted
// horizontal axis under inverted rotation gives false.
bool TChartSeries::DrawsAscending() {
    TSeriesChart* c = ParentChart();
    if (FYMandatory) {
        const bool inverted = FHorizAxisObj && FHorizAxisObj->Inverted();
        return c && c->InvertedRotation() ? inverted : !inverted;
    }
    return !(FVertAxisObj && FVertAxisObj->Inverted());
}

bool TChartSeries::GroupDrawsForward(int index) {
    (void)index;
    TSeriesChart* c = ParentChart();
    return !(c && c->InvertedRotation());
}

// Returns false only if an active series listed before this one has the same effective Z order.
// Series after it never count, and a series missing from the list yields true.
bool TChartSeries::IsFirstOfZGroup() {
    TSeriesChart* c = ParentChart();
    if (!c) return true;
    for (TChartSeries* s : c->SeriesList().Items()) {
        if (s == this) return true;
        if (s->Active() && s->EffectiveZOrder() == EffectiveZOrder()) return false;
    }
    return true;
}

// --- marks ---

void TChartSeries::DrawAllMarks() {
    TSeriesChart* c = ParentChart();
    // A negative FFirstVisible means there is no visible range, which RemoveAllPoints sets outside
    // a paint.
    if (!c || !c->Canvas() || FFirstVisible < 0) return;
    TCanvas3D& canvas = *c->Canvas();
    TSeriesMarks& marks = *FMarks;
    TSeriesMarkPosition position;  // reused for every mark
    const TView3DOptions& view = c->View3DOptions();
    // The mark text handler may free the series: its marks end there.
    const cb::rtl::TObjectRef<TChartSeries> alive(this);
    for (int i = FFirstVisible; i <= FLastVisible && !DrawTimeIsUp(); ++i) {
        // Marks go on every DrawEvery-th index counted from 0, not from the first visible point.
        // Empty points get none.
        if (i % marks.DrawEvery() != 0 || IsEmptyPoint(i)) continue;
        const std::string text = BuildMarkText(i);
        // BuildMarkText runs handlers that may free the series.
        if (!alive) return;
        if (text.empty()) continue;
        TPlotCustomShape& item = marks.ItemOrMarks(i);
        if (!item.Visible()) continue;
        canvas.AssignFont(item.Font());
        // Text is zoomed only in 3D, when the canvas cannot draw text at depth. A size 10 font at
        // zoom 150 becomes 15, and the size never drops below 1.
        if (c->View3D() && !canvas.DrawsTextAtDepth() && view.ZoomText() && view.Zoom() != 100)
            canvas.Font().SetSize(Round(std::clamp(item.Font().Size() * (view.Zoom() * 0.01), 1.0, 1e6)));
        int lines = 0;
        // The width is the widest line plus one "W" as padding. The height is the line count times
        // the font height.
        int width = c->MultiLineTextWidth(text, &lines) + canvas.TextWidth("W");
        const int h = canvas.FontHeight();
        int height = lines * h;
        if (marks.SymbolShown()) width += h - 4;
        if (item.Pen().Visible()) {
            width += 2 * item.Pen().Width();
            height += 2 * item.Pen().Width();
        } else
            height += 1;
        position = TSeriesMarkPosition{};
        position.ArrowTo = {ScreenX(i), ScreenY(i)};
        position.ArrowFrom = position.ArrowTo;
        // The box is centred on the point horizontally, and its bottom row lies on the point's Y.
        position.LeftTop = {position.ArrowTo.X - width / 2, position.ArrowTo.Y - height + 1};
        position.Width = width;
        position.Height = height;
        DrawPointMark(i, text, position);
        if (!alive) return;
    }
}

void TChartSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    FMarks->DrawMark(index, PointColor(index), position, text);
}

// Gives the point's share of the sum of magnitudes, or 100 when that sum is zero. With values 1
// and -3 the sum is 4, so the -3 point shows 75.
std::string TChartSeries::PercentText(int index, bool withTotal) {
    const double s = MandatoryList().SumOfMagnitudes();
    const double p = s != 0 ? std::fabs(MandatoryValue(index)) * 100 / s : 100;
    std::string text = cb::rtl::FormatFloat(FSettings.PercentFormat, p);
    if (withTotal) {
        const std::string total = cb::rtl::FormatFloat(FSettings.ValueFormat, s);
        // The percent and the formatted sum go into a plot text, using the line form when marks
        // are multi-line.
        text =
            FormatPlotText(FMarks->MultiLine() ? TPlotText::txtPercentOfLines : TPlotText::txtPercentOf, {text, total});
    }
    return text;
}

std::string TChartSeries::ValueText(int index) {
    std::string text = cb::rtl::FormatFloat(FSettings.ValueFormat, MandatoryValue(index));
    if (OnGetValueText) {
        const THeldPointsScope held;
        cb::rtl::CallOut(OnGetValueText, this, index, text);
    }
    return text;
}

// Values are read as drawn. An empty label falls back to the value text, so the label styles never
// show a blank label.
std::string TChartSeries::BuildMarkText(int index) {
    // A mark shows a point as drawn.
    const TDrawnPointsScope drawing;
    // When marks are multi-line, the parts of a mark are joined by the line separator, otherwise
    // by a space.
    const char sep = FMarks->MultiLine() ? kLineSeparator : ' ';
    const std::string value = ValueText(index);
    std::string label = PointLabel(index);
    if (label.empty()) label = value;
    auto xText = [&] {
        const double x = OtherList().Value(index);
        // The X text is formatted by the axis of the other list: the horizontal axis for
        // Y-mandatory series, else the vertical one. Without that axis the value format is used.
        TChartAxis* axis = FYMandatory ? FHorizAxisObj : FVertAxisObj;
        return axis ? axis->FormatLabelValue(x) : cb::rtl::FormatFloat(FSettings.ValueFormat, x);
    };
    std::string text;
    switch (FMarks->Style()) {
    case smsValue:
        text = value;
        break;
    case smsPercent:
        text = PercentText(index, false);
        break;
    case smsLabel:
        text = label;
        break;
    case smsLabelPercent:
        text = label + sep + PercentText(index, false);
        break;
    case smsLabelValue:
        text = label + sep + value;
        break;
    case smsLegend:
        if (ParentChart()) text = ParentChart()->LegendTextOfPoint(this, index);
        // On a single line, column separators from the legend text become spaces.
        if (!FMarks->MultiLine()) std::replace(text.begin(), text.end(), kColumnSeparator, ' ');
        break;
    case smsPercentTotal:
        text = PercentText(index, true);
        break;
    case smsLabelPercentTotal:
        text = label + sep + PercentText(index, true);
        break;
    case smsXValue:
        text = xText();
        break;
    case smsXY:
        text = xText() + sep + value;
        break;
    }
    // The handler may change any text, and DrawAllMarks skips a mark whose final text is empty.
    if (OnGetMarkText) {
        const THeldPointsScope held;
        cb::rtl::CallOut(OnGetMarkText, this, index, text);
    }
    return text;
}

int TChartSeries::WidestMarkText() {
    // The marks as drawn: a handler that adds a point meanwhile leaves the
    // paint with the points it started with.
    const TDrawnPointsScope drawing;
    int widest = 0;
    TSeriesChart* c = ParentChart();
    if (!c) return 0;
    const cb::rtl::TObjectRef<TChartSeries> alive(this);
    // Checks every point, not just the visible range. The loop stops at the draw deadline or when
    // the series is freed.
    for (int i = 0; alive && i < PointCount() && !DrawTimeIsUp(); ++i) {
        if (!FMarks->ItemOrMarks(i).Visible()) continue;
        const std::string text = BuildMarkText(i);
        if (alive) widest = std::max(widest, c->MultiLineTextWidth(text));
    }
    return widest;
}

std::string TChartSeries::LegendItemText(int item, TLegendTextStyle style) {
    // A legend lists the points as drawn.
    const TDrawnPointsScope drawing;
    // The legend item is first mapped to the point it stands for.
    return PointLegendText(ValueIndexOfLegendItem(item), style);
}

std::string TChartSeries::PointLegendText(int i, TLegendTextStyle style) {
    const TDrawnPointsScope drawing;
    const double v = MandatoryValue(i);
    const std::string label = PointLabel(i);
    std::string value;
    // Date-time mandatory values are formatted by the date format for the value's step, so
    // OnGetValueText is not called for them.
    if (MandatoryList().DateTime())
        value = cb::rtl::FormatDateTime(DateTimeFormatForStep(v), v);
    else
        value = ValueText(i);
    // The signed share of the magnitudes (a mark shows the share of |v|).
    const double s = MandatoryList().SumOfMagnitudes();
    // With values 1 and -3, the -3 point shows -75 here but 75 in its mark.
    const std::string percent = cb::rtl::FormatFloat(FSettings.PercentFormat, s != 0 ? v * 100 / s : 100);
    auto xText = [&] {
        const double x = XValues().Value(i);
        return FHorizAxisObj ? FHorizAxisObj->FormatLabelValue(x) : cb::rtl::FormatFloat(FSettings.ValueFormat, x);
    };
    const std::string col(1, kColumnSeparator);
    switch (style) {
    case ltsPlain:
        return label;
    case ltsLeftValue:
        // With an empty label, the combined styles show only the value or the percent.
        return label.empty() ? value : value + col + label;
    case ltsRightValue:
        return label.empty() ? value : label + col + value;
    case ltsLeftPercent:
        return label.empty() ? percent : percent + col + label;
    case ltsRightPercent:
        return label.empty() ? percent : label + col + percent;
    case ltsXValue:
        return xText();
    case ltsValue:
        return value;
    case ltsPercent:
        return percent;
    case ltsXAndValue:
        return xText() + col + value;
    case ltsXAndPercent:
        return xText() + col + percent;
    }
    // Reached only for a style outside those listed.
    return label;
}

}  // namespace cb::chart
