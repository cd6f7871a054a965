/*
 * Implements the base series function. Setters store a setting and call Recalculate, which asks
 * the chart to refill the output series. Points are made along AddPointsFromSource, then
 * AddResults, then a whole-source or per-period routine, then AddResultPoint and the parent's
 * AddPoint. ValueOfRange and ValueAcrossSeries return 0 here; subclasses give the values. Each
 * AddPoint may call out and free the output series (with this function) or a source, so the loops
 * hold TObjectRef guards and stop once one is gone.
 */
#include "chart/series/PlotFunction.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cb::chart {

void TPlotFunction::Withdraw() {
    // FParent is cleared first so that later calls see no series. The series drops this function
    // only if it still holds this one.
    TChartSeries* series = std::exchange(FParent, nullptr);
    // Its series lets it go (it is the one freeing it).
    if (series && series->Function() == this) (void)series->DetachFunction().release();
}

void TPlotFunction::SetPeriod(double period) {
    // An infinite period has no end to place a result at.
    if (!(period >= 0) || std::isinf(period)) throw ChartException(PlotText(TPlotText::msgFunctionPeriod));
    if (FSettings.Period == period) return;
    FSettings.Period = period;
    Recalculate();
}

void TPlotFunction::SetPeriodStyle(TFunctionPeriodStyle style) {
    if (FSettings.PeriodStyle == style) return;
    FSettings.PeriodStyle = style;
    Recalculate();
}

void TPlotFunction::SetPeriodAlign(TFunctionPeriodAlign align) {
    if (FSettings.PeriodAlign == align) return;
    FSettings.PeriodAlign = align;
    Recalculate();
}

void TPlotFunction::Recalculate() {
    // No pending flag is kept: ReleaseRecalculation refills once, whatever was set while held.
    if (FUpdating || !FParent) return;
    if (TSeriesChart* chart = FParent->ParentChart()) chart->RefillSeries(FParent);
}

void TPlotFunction::ReleaseRecalculation() {
    if (!FUpdating) return;
    FUpdating = false;
    Recalculate();
}

void TPlotFunction::Assign(const TPlotFunction& source) {
    FSettings = source.FSettings;
}

void TPlotFunction::PrepareGalleryChart(TSeriesChart& chart) {
    for (TChartSeries* s : cb::rtl::LiveItems(chart.SeriesList().Items())) s->PrepareGallerySample(true);
}

double TPlotFunction::ValueOfRange(TChartSeries& source, int first, int last) {
    (void)source;
    (void)first;
    (void)last;
    return 0;
}

double TPlotFunction::ValueAcrossSeries(const std::vector<TChartSeries*>& sources, int index) {
    (void)sources;
    (void)index;
    return 0;
}

TChartValueList& TPlotFunction::SourceValues(TChartSeries& source) const {
    const std::string& name = FParent ? FParent->MandatoryList().ValueSource() : std::string();
    return name.empty() ? source.MandatoryList() : source.ValueListByName(name);
}

int TPlotFunction::PointsPerPeriod() const {
    // Rounded half to even; a period below one half still takes one point
    // per period (0 would never move on).
    const double r = std::nearbyint(FSettings.Period);
    if (r < 1) return 1;
    return r > 2147483647.0 ? 2147483647 : int(r);
}

void TPlotFunction::AddResultPoint(double position, double value) {
    if (!FParent) return;
    // A series with mandatory Y takes the position as X; otherwise the two are swapped.
    if (FParent->YMandatory())
        FParent->AddPoint(position, value);
    else
        FParent->AddPoint(value, position);
}

void TPlotFunction::AddPointsFromSource(TChartSeries* source) {
    if (FUpdating || !source || !FParent) return;
    const std::vector<TChartSeries*>& sources = FParent->DataSources();
    // Walking the source with the most points visits every index any source has. Position and
    // label come from that source, and the value comes from ValueAcrossSeries.
    if (sources.size() > 1) {
        TChartSeries* s = source;
        for (TChartSeries* d : sources)
            if (d->PointCount() > s->PointCount()) s = d;
        // Each add calls out: a handler may free the filled series (and
        // with it this function) or a source. The work ends then; a source
        // that goes refills its dependents itself.
        const cb::rtl::TObjectRef<TChartSeries> parent(FParent);
        const std::vector<cb::rtl::TObjectRef<TChartSeries>> held(sources.begin(), sources.end());
        auto allThere = [&] {
            return parent && std::all_of(held.begin(), held.end(), [](const auto& r) { return bool(r); });
        };
        for (int i = 0; i < s->PointCount(); ++i) {
            const double value = ValueAcrossSeries(sources, i);
            const double position = s->OtherList().Value(i);
            const std::string label = s->PointLabel(i);
            // An empty label is passed as no text.
            const std::optional<std::string> text = label.empty() ? std::nullopt : std::optional(label);
            TChartSeries* out = parent;
            if (s->YMandatory())
                out->AddPoint(position, value, text);
            else
                out->AddPoint(value, position, text);
            if (!allThere()) return;
        }
        return;
    }
    // With one source, results go only when it has points, placed by its OtherList.
    if (source->PointCount() > 0) AddResults(*source, source->OtherList());
}

void TPlotFunction::AddResults(TChartSeries& source, TChartValueList& positions) {
    if (FSettings.Period != 0)
        AddPeriodResults(source, positions);
    else
        AddWholeSourceResult(source, positions);
}

void TPlotFunction::AddWholeSourceResult(TChartSeries& source, TChartValueList& positions) {
    // A first index of -1 means the whole source. With low 2 and high 10, a single point goes at
    // 6; otherwise two points of equal value span 2 to 10.
    const double v = ValueOfRange(source, -1, -1);
    const double low = positions.Lowest(), high = positions.Highest();
    if (FParent->AllowsSinglePoint())
        AddResultPoint((high - low) * 0.5 + low, v);
    else {
        // The first add may free the filled series, and this function.
        const cb::rtl::TObjectRef<TChartSeries> parent(FParent);
        AddResultPoint(low, v);
        if (parent) AddResultPoint(high, v);
    }
}

void TPlotFunction::AddRangeResult(TChartSeries& source, int first, int last, double position) {
    AddResultPoint(position, ValueOfRange(source, first, last));
}

double TPlotFunction::nextPeriodStart(double t) const {
    // Calendar stepping is used only for a period that maps to a step from half a month up, on an
    // axis showing exact date-times; otherwise the period is simply added.
    const int step = DateTimeStepIndex(FSettings.Period);
    const TChartAxis* axis = FParent ? FParent->GetHorizAxis() : nullptr;
    if (step >= dtHalfMonth && step < kDateTimeStepCount && axis && axis->ShowsDateTime() && axis->ExactDateTime()) {
        TDateTime d = t;
        StepDateTime(true, true, d, step, FSettings.Period);
        return d;
    }
    return t + FSettings.Period;
}

void TPlotFunction::AddPeriodResults(TChartSeries& source, TChartValueList& positions) {
    const int n = positions.ValueCount();
    if (n == 0) return;
    const double* pos = positions.Data();
    // Each result calls out: a handler may free the filled series (and with
    // it this function) or the source, or change the source's points. The
    // work ends then.
    const cb::rtl::TObjectRef<TChartSeries> parent(FParent), held(&source);
    auto goOn = [&] {
        // A changed count means the source's points changed. Data is re-read because the storage
        // may have moved.
        if (!parent || !held || positions.ValueCount() != n) return false;
        pos = positions.Data();
        return true;
    };
    auto place = [this](double start, double end) {
        switch (FSettings.PeriodAlign) {
        case TFunctionPeriodAlign::paFirst:
            return start;
        case TFunctionPeriodAlign::paLast:
            return end;
        default:
            return (start + end) * 0.5;
        }
    };
    if (FSettings.PeriodStyle == TFunctionPeriodStyle::psNumPoints) {
        const int per = PointsPerPeriod();
        // Using long long keeps f + per from overflowing when per is near the int maximum. Only
        // whole periods count: with n 7 and per 3, the ranges are 0..2 and 3..5, and point 6 is
        // left out.
        for (long long f = 0; f + per - 1 < n; f += per) {
            const int l = int(f + per - 1);
            AddRangeResult(source, int(f), l, place(pos[f], pos[l]));
            if (!goOn()) return;
        }
        return;
    }
    // psRange: refuse before adding anything when the periods would be too
    // many (a tiny period over a wide range).
    const double span = positions.Highest() - positions.Lowest();
    // With span 100 and period 0.5, the estimate is 201. The negated test also catches NaN.
    const double estimate = span / FSettings.Period + 1;
    if (!(estimate <= double(kMaxResultPoints)))
        throw ChartException("Function period " + cb::rtl::FloatToStr(FSettings.Period) +
                             " is too small for the source range: more than " + std::to_string(kMaxResultPoints) +
                             " results");
    int f = 0;
    double t = pos[0];
    long long results = 0;
    while (f <= n - 1) {
        int l = f;
        const double start = t;
        t = nextPeriodStart(t);
        // A period too small to change t (for example t + period == t) throws instead of looping
        // forever.
        if (!(t > start))
            throw ChartException("Function period " + cb::rtl::FloatToStr(FSettings.Period) + " does not move past " +
                                 cb::rtl::FloatToStr(start));
        // With start 0 and period 10, end is 9.99, so paLast places the result just inside the
        // period.
        const double end = t - FSettings.Period * 0.001;
        while (l < n - 1 && pos[l + 1] < t) ++l;
        const double position = place(start, end);
        // This counter backs up the estimate, since calendar periods vary in width.
        if (++results > kMaxResultPoints)
            throw ChartException("Function period " + cb::rtl::FloatToStr(FSettings.Period) + " gives more than " +
                                 std::to_string(kMaxResultPoints) + " results");
        // A period holding no point yields a 0 result and leaves f unchanged. With positions 0, 1,
        // 25 and period 10, the results are: points 0..1, then 0 for 10..20, then point 25.
        if (pos[f] < t) {
            AddRangeResult(source, f, l, position);
            f = l + 1;
        } else
            AddResultPoint(position, 0);
        if (!goOn()) return;
    }
}

}  // namespace cb::chart
