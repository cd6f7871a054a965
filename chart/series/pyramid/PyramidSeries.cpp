/*
 * Draws a pyramid: each point is a horizontal slice stacked by the magnitude of its value,
 * narrowing towards the top as the stacked sum approaches the total. Every slice shares one x
 * position, which is the series' index in the chart's list. SumBelow reads cumulative sums that
 * keptSums fills once into the kept stack bases, and sums directly when none cover the index.
 * DrawPoint turns a slice's bottom and top sums into widths and depth insets for a frustum.
 */
#include "chart/series/pyramid/PyramidSeries.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "chart/series/StackBases.h"

#include <cmath>

namespace cb::chart {

TPyramidSeries::TPyramidSeries() {
    SetColorEachPoint(true);
    FCalcVisiblePoints = false;
}

// Clamped to 0 when the series is not in the list or has no chart.
double TPyramidSeries::positionInChart() const {
    TSeriesChart* c = ParentChart();
    return c ? std::max(0, c->SeriesList().IndexOf(this)) : 0;
}

void TPyramidSeries::HorizontalMargins(int& left, int& right) {
    TChartSeries::HorizontalMargins(left, right);
    left += 20;
    right += 20;
}

bool TPyramidSeries::DrawsAscending() {
    TChartAxis* v = GetVertAxis();
    return !(v && v->Inverted());
}

// Fills Below and Total only on the first call for an unfilled record; values 3, -2, 5 give Below
// 0, 3, 5 and Total 3, 5, 10.
const TStackBases* TPyramidSeries::keptSums() {
    TStackBases* kept = KeptStackBases(*this);
    if (!kept || kept->Filled) return kept;
    const int n = PointCount();
    kept->Filled = true;
    kept->Below.assign(std::size_t(n), 0.0);
    kept->Total.assign(std::size_t(n), 0.0);
    double s = 0;
    for (int i = 0; i < n; ++i) {
        kept->Below[std::size_t(i)] = s;
        s += std::fabs(YValues().Value(i));
        kept->Total[std::size_t(i)] = s;
    }
    return kept;
}

// Slices stack by magnitude, as the vertical axis (0 to the sum of
// magnitudes) counts them: mixed signs stay inside the axis.
double TPyramidSeries::SumBelow(int index) {
    if (const TStackBases* kept = keptSums(); kept && kept->Holds(index)) return kept->Below[std::size_t(index)];
    double s = 0;
    for (int i = 0; i < index && i < PointCount(); ++i) s += std::fabs(YValues().Value(i));
    return s;
}

double TPyramidSeries::Total() {
    return YValues().SumOfMagnitudes();
}

int TPyramidSeries::ScreenX(int index) {
    (void)index;
    return XToPixel(positionInChart());
}

void TPyramidSeries::DrawPoint(int i) {
    TSeriesChart* chart = ParentChart();
    if (!chart || !chart->Canvas() || IsEmptyPoint(i)) return;
    const double top = Total();
    if (top == 0) return;  // no total: no slice has a width
    TCanvas3D& c = *chart->Canvas();
    chart->SelectBrushOverBackground(PointColor(i), Brush(), Brush().Color());
    if (Pen().Visible())
        c.SelectPen(Pen());
    else
        c.Pen().SetStyle(cb::gfx::psClear);
    const double bottom = SumBelow(i), a = bottom + std::fabs(YValues().Value(i));
    // Percent of the total still above each edge; total 10, slice 3..5 gives pb 70, pt 50.
    const double pb = 100 - bottom * 100 / top, pt = 100 - a * 100 / top;
    TChartAxis* h = GetHorizAxis();
    const int left = h ? h->PixelSize() : 0;
    // With a 400-pixel axis and FSizePercent 50, height is 100, so hb 70 and ht 50.
    const int height = Round(left * FSizePercent * 0.005);
    const int hb = Round(height * pb * 0.01), ht = Round(height * pt * 0.01);
    const int cx = ScreenX(i), yb = YToPixel(bottom), yt = YToPixel(a);
    const int d = EndZ() - StartZ();
    // The depth shrinks with the share below the slice's bottom, in the same way the width does.
    const int zb = 100 - pb > 0 ? Round(d * (100 - pb) * 0.005) : 0;
    const int zt = pt < 100 ? Round(d * pt * 0.005) : 0;
    c.DrawFrustum({cx - hb, yt, cx + hb, yb}, StartZ() + zb, EndZ() - zb, ht, zt);
}

void TPyramidSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    // Places the mark at the slice's top edge.
    position.LeftTop.Y = YToPixel(SumBelow(index) + std::fabs(YValues().Value(index)));
    TChartSeries::DrawPointMark(index, text, position);
}

}  // namespace cb::chart
