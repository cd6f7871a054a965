// Where a series' points come from besides the user: data sources, the
// function, random sample values; and copying one series into another.
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesImpl.h"
#include "chart/series/StackBases.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_set>

namespace cb::chart {

bool& RandomSampleValuesAtRunTime() {
    static bool on = false;
    return on;
}

// --- data sources ---

void TChartSeries::ValidateSourceSeries(const TChartSeries* source) const {
    // Walks everything that feeds source; meeting this series would loop.
    std::vector<const TChartSeries*> stack{source};
    std::unordered_set<const TChartSeries*> seen;
    while (!stack.empty()) {
        const TChartSeries* s = stack.back();
        stack.pop_back();
        if (!s || !seen.insert(s).second) continue;
        if (s == this) throw ChartException(PlotText(TPlotText::msgCircularSeries));
        const std::vector<TChartSeries*> sources = s->FDataSources.Items();
        stack.insert(stack.end(), sources.begin(), sources.end());
    }
}

bool TChartSeries::FunctionAcceptsSource(TChartSeries* source) {
    return !FFunction || FFunction->AcceptsSource(source);
}

int TChartSeries::LinkSourceComponent(TChartSeries* source) {
    if (!source) return -1;
    FDataSources.Add(source);
    FImpl->ManualData = false;
    if (source->FDependents.IndexOf(this) < 0) source->FDependents.Add(this);
    return FDataSources.Count() - 1;
}

int TChartSeries::ConnectDataSource(TChartSeries* source, bool replace) {
    TSeriesChart* chart = ParentChart();
    if (!chart) throw ChartException(PlotText(TPlotText::msgNoParentChart));
    if (!source || source == this || !FunctionAcceptsSource(source))
        throw ChartException(
            FormatPlotText(TPlotText::msgNoValidDataSource, {source ? source->Name() : std::string()}));
    // Already linked: nothing changes, also with replace.
    if (FDataSources.IndexOf(source) >= 0) return -1;
    ValidateSourceSeries(source);
    if (replace && !chart->Loading()) UnlinkFromSources();
    const int index = LinkSourceComponent(source);
    RequestDataRefresh();
    return index;
}

void TChartSeries::SetDataSource(TChartSeries* source) {
    if (source)
        ConnectDataSource(source, true);
    else
        DropDataSource(DataSource());
}

void TChartSeries::AddDataSource(TChartSeries* source) {
    // Added after the others, with the checks and the refill of setting one.
    ConnectDataSource(source, false);
}

void TChartSeries::DropDataSource(TChartSeries* source) {
    if (FDestroying) return;
    if (source && source == DataSource())
        UnlinkFromSources();
    else if (source)
        RemoveDataSource(source);
    RequestDataRefresh();
}

// --- function ---

void TChartSeries::AttachFunction(std::unique_ptr<TPlotFunction> function) {
    // The function the series holds already: it stays, and is not freed
    // twice (the series owns it).
    if (function && function.get() == FFunction.get()) {
        (void)function.release();
        return;
    }
    FFunction = std::move(function);
    if (FFunction) {
        FFunction->SetParentSeries(this);
        FImpl->ManualData = false;
    }
    RequestDataRefresh();
}

std::unique_ptr<TPlotFunction> TChartSeries::DetachFunction() {
    if (FFunction) FFunction->SetParentSeries(nullptr);
    return std::move(FFunction);
}

// --- sample values ---

namespace {

std::mt19937& processRandom() {
    static std::mt19937 random(std::random_device{}());
    return random;
}

}  // namespace

int TChartSeries::SampleRandom(int limit) {
    if (limit <= 0) return 0;
    // The generator's state is its last output, so one number carries it.
    std::minstd_rand g(FImpl->SampleSeed);
    FImpl->SampleSeed = unsigned(g());
    return int(FImpl->SampleSeed % unsigned(limit));
}

int TChartSeries::SampleRandomBelow(double limit) {
    return SampleRandom(int(std::clamp(std::nearbyint(limit), 0.0, 2147483647.0)));
}

void TChartSeries::FillSampleValues(int count) {
    if (count < 0) throw ChartException(PlotText(TPlotText::msgFillSample));
    if (count == 0) count = FImpl->SampleCount > 0 ? FImpl->SampleCount : DefaultSampleCount();
    count = kSampleCountRange.Hold(count);
    // The clear, the adds and the sort call out (OnClearValues, OnBeforeAdd,
    // the dependents): a handler that frees the series ends the fill.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    RemoveAllPoints();
    if (!self) return;
    HoldUpdates();
    BeginFilling();
    auto release = cb::rtl::OnScopeExit([&self] {
        if (!self) return;
        self->EndFilling();
        self->ReleaseUpdates();
    });
    FImpl->SampleSeed = unsigned(std::uniform_int_distribution<int>(0, 7774443)(processRandom()));
    AddSampleValues(count, false);
    if (!self) return;
    SortByMandatoryOrder();
    if (!self) return;
    release.Dismiss();
    EndFilling();
    // The chart's listeners, told of the new points, may free the series.
    ReleaseUpdates();
    if (self) FImpl->ManualData = false;
}

TSampleRanges TChartSeries::SampleRanges(int count) {
    TSampleRanges r;
    double posLow = 0, posHigh = std::max(0, count - 1);
    double valueLow = 0, valueHigh = 1000;
    TSeriesChart* chart = ParentChart();
    bool others = false;
    if (chart)
        for (int i = 0; i < chart->NumberOfSeries() && !others; ++i) {
            TChartSeries* s = chart->SeriesAt(i);
            others = s != this && s->Active() && s->PointCount() > 0;
        }
    if (others && GetHorizAxis() && GetVertAxis()) {
        double yLow = chart->AxisLowestY(GetVertAxis()), yHigh = chart->AxisHighestY(GetVertAxis());
        double xLow = chart->AxisLowestX(GetHorizAxis()), xHigh = chart->AxisHighestX(GetHorizAxis());
        auto widen = [](double low, double& high, double whenZero) {
            if (high != low) return;
            high = low == 0 ? whenZero : low * 2;
        };
        widen(yLow, yHigh, 1000);
        widen(xLow, xHigh, std::max(0, count - 1));
        if (YMandatory()) {
            valueLow = yLow, valueHigh = yHigh, posLow = xLow, posHigh = xHigh;
        } else {
            valueLow = xLow, valueHigh = xHigh, posLow = yLow, posHigh = yHigh;
        }
    } else if (OtherList().DateTime()) {
        posLow = cb::rtl::Date();
        posHigh = posLow + std::max(0, count - 1);
    }
    r.PositionLow = posLow;
    r.PositionStep = count > 1 ? (posHigh - posLow) / (count - 1) : posHigh - posLow;
    r.ValueLow = valueLow;
    r.ValueRange = std::clamp(valueHigh - valueLow, -2147483647.0, 2147483647.0);
    return r;
}

void TChartSeries::AddSampleValues(int count, bool valuesOnly) {
    const TSampleRanges r = SampleRanges(count);
    const int range = int(std::lround(std::fabs(r.ValueRange)));
    const int d = range / 4;
    double value = r.ValueLow + SampleRandom(range);
    double position = r.PositionLow;
    // OnBeforeAdd may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    for (int k = 0; self && k < count; ++k) {
        value = std::fabs(value + SampleRandom(d) - d / 2);
        if (valuesOnly)
            AddValue(value);
        else if (YMandatory())
            AddPoint(position, value);
        else
            AddPoint(value, position);
        position += r.PositionStep;
    }
}

void TChartSeries::PrepareGallerySample(bool coloured) {
    // The fill calls the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    FillSampleValues(4);
    if (!self) return;
    Marks().SetVisible(false);
    Marks().Font().SetSize(7);
    Marks().SetArrowLength(4);
    Marks().SetDrawEvery(2);
    SetColorEachPoint(false);
    TColor c = 0xC0C0C0;
    if (coloured) {
        TSeriesChart* chart = ParentChart();
        const bool first = chart && chart->NumberOfSeries() > 0 && chart->SeriesAt(0) == this;
        c = chart ? chart->PaletteColor(first ? 0 : 3) : DefaultPaletteColor(first ? 0 : 3);
    }
    SetSeriesColor(c);
}

// --- copying ---

void TChartSeries::CopyPointsFrom(TChartSeries& source) {
    if (&source == this) return;
    // OnClearValues may free this series or the source: the copy ends there.
    const cb::rtl::TObjectRef<TChartSeries> self(this), from(&source);
    HoldUpdates();
    auto release = cb::rtl::OnScopeExit([&self] {
        if (self) self->ReleaseUpdates();
    });
    RemoveAllPoints();
    for (int i = 0; self && from && i < source.PointCount(); ++i) copyPointWithExtras(source, i);
}

void TChartSeries::AssignSettings(const TChartSeries& source) {
    // Given itself, nothing changes: its sources are its settings' own.
    if (&source == this) return;
    // The settings copied may stack the series otherwise.
    StackInputsChanged();
    UnlinkFromSources();
    if (FYMandatory == source.FYMandatory) {
        FX->Assign(*source.FX);
        FY->Assign(*source.FY);
    } else {
        FX->Assign(*source.FY);
        FY->Assign(*source.FX);
    }
    FSettings = source.FSettings;
    const int lists = std::min(FImpl->ValueLists.Count(), source.FImpl->ValueLists.Count());
    for (int i = 2; i < lists; ++i) FImpl->ValueLists[i]->Assign(*source.FImpl->ValueLists[i]);
    FMarks->Assign(*source.FMarks);
    // A custom axis of another chart is taken by its place in this chart's
    // custom axes, else the series falls back to the default axis.
    auto customAxis = [this, &source](TChartAxis* axis) -> TChartAxis* {
        if (!axis) return nullptr;
        TSeriesChart* mine = ParentChart();
        TSeriesChart* theirs = source.ParentChart();
        if (mine == theirs) return axis;
        if (!mine || !theirs) return nullptr;
        for (int i = 0; i < theirs->CustomAxes().Count(); ++i)
            if (theirs->CustomAxes().AxisAt(i) == axis)
                return i < mine->CustomAxes().Count() ? mine->CustomAxes().AxisAt(i) : nullptr;
        return nullptr;
    };
    FCustomHoriz = customAxis(source.FCustomHoriz);
    FCustomVert = customAxis(source.FCustomVert);
    FHorizAxis = source.FHorizAxis == aCustomHorizAxis && !FCustomHoriz ? aBottomAxis : source.FHorizAxis;
    FVertAxis = source.FVertAxis == aCustomVertAxis && !FCustomVert ? aLeftAxis : source.FVertAxis;
    ResolveAxes();
}

void TChartSeries::Assign(const TChartSeries& source) {
    if (&source == this) return;
    // Checked first, so a refused copy changes nothing.
    for (const TChartSeries* s : source.FDataSources.Items()) ValidateSourceSeries(s);
    TCustomChartSeries::Assign(source);
    AssignSettings(source);
    if (source.FFunction && !FFunction) {
        FFunction = source.FFunction->Clone();
        FFunction->SetParentSeries(this);
    }
    FImpl->ManualData = source.FImpl->ManualData;
    auto& src = const_cast<TChartSeries&>(source);
    if (src.FDataSources.Count() > 0) {
        for (TChartSeries* s : cb::rtl::LiveItems(src.FDataSources.Items())) LinkSourceComponent(s);
        FImpl->ManualData = source.FImpl->ManualData;
    } else {
        // The copy's handlers may free this series.
        const cb::rtl::TObjectRef<TChartSeries> self(this);
        CopyPointsFrom(src);
        if (!self) return;
    }
    RequestDataRefresh();
}

}  // namespace cb::chart
