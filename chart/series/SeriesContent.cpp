/*
 * Decides which kinds of per-point content a series holds, and ComputeSeriesContentFlags joins the
 * answers into a bit set. The kinds are X values other than the point indices, point colours that
 * differ from what the series would give anyway, any non-empty label, and custom mark positions.
 * ListSeriesInStrings pairs each series of a list that is not internal with either its display
 * title or its name.
 */
#include "chart/series/SeriesContent.h"

#include "chart/series/ChartSeries.h"
#include "chart/series/CustomSeriesList.h"
#include "platform/rtl/LiveItems.h"

#include <algorithm>

namespace cb::chart {

bool SeriesNeedsXValues(TChartSeries& s) {
    const int n = s.PointCount();
    if (!s.UsesOtherList() || n == 0) return false;
    const double* x = s.OtherList().Data();
    // X values equal to their indices add nothing; {0,1,5} needs them, found at index 2.
    for (int i = 0; i < n; ++i)
        if (x[i] != i) return true;
    return false;
}

bool SeriesHasPointColors(TChartSeries& s) {
    if (!s.HasColorList()) return false;
    const int n = s.PointCount();
    for (int i = 0; i < n; ++i) {
        const TColor c = s.StoredPointColor(i);
        // With a colour per point, a point without one takes the palette's,
        // not the series' colour.
        if (c != clDefault && (c != s.SeriesColor() || s.ColorEachPoint())) return true;
    }
    return false;
}

bool SeriesHasLabels(TChartSeries& s) {
    if (s.Labels().Empty()) return false;
    // Only labels of existing points count, and one non-empty label is enough.
    const int n = std::min(s.Labels().Count(), s.PointCount());
    for (int i = 0; i < n; ++i)
        if (!s.PointLabel(i).empty()) return true;
    return false;
}

unsigned ComputeSeriesContentFlags(TChartSeries& s) {
    unsigned flags = 0;
    if (SeriesNeedsXValues(s)) flags |= scfXValues;
    if (SeriesHasPointColors(s)) flags |= scfPointColors;
    if (SeriesHasLabels(s)) flags |= scfLabels;
    if (s.Marks().Positions().HasCustom()) flags |= scfCustomMarks;
    return flags;
}

void ListSeriesInStrings(std::vector<std::pair<std::string, TChartSeries*>>& strings, const TCustomSeriesList& list,
                         bool byTitle) {
    for (TChartSeries* s : cb::rtl::LiveItems(list.Items()))
        if (!s->Internal()) strings.emplace_back(byTitle ? GetSeriesDisplayTitle(*s) : s->Name(), s);
}

}  // namespace cb::chart
