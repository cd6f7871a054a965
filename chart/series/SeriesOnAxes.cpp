/*
 * Builds the axis-facing answers from the chart's series: which label style an axis picks on its
 * own, whether a linked series is short, whether values show as dates, the widest mark text and
 * the label texts per point index. Each query walks the chart's series in order and considers only
 * active ones. Where text handlers are called, a freed series is skipped and a freed axis ends the
 * work by throwing TAxisGone.
 */
#include "chart/series/SeriesOnAxes.h"
#include "platform/rtl/Event.h"

#include "chart/axis/AxisGone.h"
#include "chart/core/DrawDeadline.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/LiveItems.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace cb::chart {

// Without a handler nothing is called; the handler gets the axis but no series (nullptr).
void TSeriesChart::FireGetAxisLabel(TChartAxis& axis, int valueIndex, std::string& text) {
    if (!OnGetAxisLabel) return;
    const THeldPointsScope held;
    cb::rtl::CallOut(OnGetAxisLabel, &axis, nullptr, valueIndex, text);
}

namespace {

// The series' values run along the axis (its labels are the series' points).
bool runsAlong(const TChartAxis& axis, TChartSeries* s) {
    // A horizontal axis with a Y-mandatory series gives true, as does a vertical axis with a
    // series whose Y is not mandatory.
    return axis.Horizontal() ? s->YMandatory() : !s->YMandatory();
}

}  // namespace

// The first qualifying linked series whose first point has a label gives text at once; otherwise
// any active linked series gives value; none gives talNone.
TAxisLabelStyle TSeriesOnAxes::AutoLabelStyle(const TChartAxis& axis) const {
    TAxisLabelStyle result = talNone;
    for (int i = 0; i < FChart.NumberOfSeries(); ++i) {
        TChartSeries* s = FChart.SeriesAt(i);
        if (!s->Active() || !s->IsLinkedToAxis(&axis)) continue;
        if (!s->HasOwnZValues() && runsAlong(axis, s) && s->PointCount() > 0 && !s->PointLabel(0).empty())
            return talText;
        result = talValue;
    }
    return result;
}

// Values as soon as one active series has Z values of its own or a spread of Z; otherwise text.
TAxisLabelStyle TSeriesOnAxes::DepthAutoLabelStyle() const {
    for (int i = 0; i < FChart.NumberOfSeries(); ++i) {
        TChartSeries* s = FChart.SeriesAt(i);
        if (s->Active() && (s->HasOwnZValues() || s->LowestZ() != s->HighestZ())) return talValue;
    }
    return talText;
}

bool TSeriesOnAxes::HasShortSeries(const TChartAxis& axis, int n) const {
    for (int i = 0; i < FChart.NumberOfSeries(); ++i) {
        TChartSeries* s = FChart.SeriesAt(i);
        if (s->Active() && s->IsLinkedToAxis(&axis) && runsAlong(axis, s) && s->PointCount() <= n) return true;
    }
    return false;
}

// The first active series with a value list for the axis decides; later ones are not looked at.
bool TSeriesOnAxes::ShowsDateTime(const TChartAxis& axis) const {
    for (int i = 0; i < FChart.NumberOfSeries(); ++i) {
        TChartSeries* s = FChart.SeriesAt(i);
        if (!s->Active()) continue;
        if (TChartValueList* list = s->ValueListForAxis(&axis)) return list->DateTime();
    }
    return false;
}

int TSeriesOnAxes::WidestMarkLabel(const TChartAxis& axis) {
    int widest = 0;
    // A mark text handler may free any series, and the axis.
    const cb::rtl::TObjectRef<const TChartAxis> alive(&axis);
    for (TChartSeries* s : cb::rtl::LiveItems(FChart.SeriesList().Items())) {
        if (!s->Active() || !s->IsLinkedToAxis(&axis)) continue;
        const cb::rtl::TObjectRef<TChartSeries> asked(s);
        // The point count is read again each pass, since the handler may delete points.
        for (int index = 0; asked && index < s->PointCount(); ++index) {
            widest = std::max(widest, FChart.MultiLineTextWidth(FChart.MarkTextOfPoint(s, index)));
            if (!alive) throw TAxisGone{};
        }
    }
    return widest;
}

std::vector<TChartAxis::TSeriesLabel> TSeriesOnAxes::SeriesLabelTexts(TChartAxis& axis, TAxisLabelStyle style) {
    std::vector<TChartAxis::TSeriesLabel> labels;
    std::vector<TChartSeries*> linked;
    int first = -1, last = -1;
    for (int i = 0; i < FChart.NumberOfSeries(); ++i) {
        TChartSeries* s = FChart.SeriesAt(i);
        if (!s->Active() || !s->IsLinkedToAxis(&axis)) continue;
        s->ComputeVisibleRange();
        linked.push_back(s);
        // first is the lowest FirstVisible, skipping -1; last the highest LastVisible. With series
        // visible 2..5, none and 4..9, the range is 2..9.
        if (s->FirstVisible() != -1) first = first == -1 ? s->FirstVisible() : std::min(first, s->FirstVisible());
        last = std::max(last, s->LastVisible());
    }
    if (first == -1) return labels;
    // The label handler may free any series, and the axis: the series are
    // walked by reference, and the axis' work ends when it went. It may
    // also delete points: a series is asked only for a point it still has.
    const cb::rtl::TObjectRef<TChartAxis> alive(&axis);
    const cb::rtl::TLiveItems<TChartSeries> series(linked);
    // When draw time is up, the labels gathered so far are returned.
    for (int index = first; index <= last && !DrawTimeIsUp(); ++index) {
        std::string text;
        double value = 0;
        bool found = false;
        // The first series with non-empty text at the index supplies the label; its value is X on
        // a horizontal axis, else Y.
        for (TChartSeries* s : series) {
            if (s->FirstVisible() == -1 || index < s->FirstVisible() || index > s->LastVisible() ||
                index >= s->PointCount())
                continue;
            const cb::rtl::TObjectRef<TChartSeries> asked(s);
            text = style == talMark ? FChart.MarkTextOfPoint(s, index) : s->PointLabel(index);
            if (!alive) throw TAxisGone{};
            if (!asked) continue;
            cb::rtl::CallOut(FChart.OnGetAxisLabel, &axis, s, index, text);
            if (!alive) throw TAxisGone{};
            if (!asked || index >= s->PointCount()) continue;
            if (!text.empty()) {
                value = axis.Horizontal() ? s->XValues().Value(index) : s->YValues().Value(index);
                found = true;
                break;
            }
        }
        // An index where no series gave text gets no label.
        if (found) labels.push_back({value, std::move(text)});
    }
    return labels;
}

}  // namespace cb::chart
