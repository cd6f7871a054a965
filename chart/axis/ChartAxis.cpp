/*
 * Maps values to pixels along one chart axis and back, and keeps the axis' range settings, its
 * working range and the scale derived from them. PlaceEnds sets the ends in pixels, and
 * RefreshRange or SetWorkingRange sets the value range. Each of them ends in RecalcScale, which
 * turns both into the per-unit and per-log factors that PixelOfValue, ValueAtPixel and
 * PixelSpanOfValue read. The mapping function is chosen again when the logarithmic or horizontal
 * setting changes or settings are copied. An axis joins its chart's lists on construction and
 * leaves them once, on Withdraw or destruction.
 */
#include "chart/axis/ChartAxis.h"

#include "chart/axis/AxisChart.h"
#include "chart/axis/ChartAxes.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "platform/rtl/BoundedStep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace cb::chart {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

int held(int v, TIntRange range) {
    return std::clamp(v, range.Low, range.High);
}

double held(double v, TFloatRange range) {
    return cb::rtl::HoldInRange(v, range.Low, range.High);
}

// An end of a range: a number, infinity held to the largest double.
double finiteEnd(double v) {
    // Infinities become plus or minus the largest double; a NaN passes through std::clamp
    // unchanged, so callers test for NaN first.
    return std::clamp(v, -kLargest, kLargest);
}

// Half the width of a range: a number for every range of numbers.
double halfRange(double minimum, double maximum) {
    // Halving each end before subtracting keeps the result finite: for ends of minus and plus the
    // largest double, the plain difference overflows to infinity, while the halves give the
    // largest double.
    return maximum * 0.5 - minimum * 0.5;
}

}  // namespace

TChartAxis::TChartAxis(TAxisChart* chart, bool isDepth) : FChart(chart), FItems(chart, [this] { repaint(); }) {
    FSettings.IsDepth = isDepth;
    FSettings.ValuesFormat = PlotText(TPlotText::txtValuesFormat);
    auto changed = [this] { repaint(); };
    FAxisPen = std::make_unique<TChartPen>(changed);
    // The default pen width is set without firing a change, so building an axis does not
    // invalidate the chart.
    WithoutChangeEvent(*FAxisPen, [this] { FAxisPen->SetWidth(2); });
    FTitle = std::make_unique<TChartAxisTitle>(changed);
    FGrid = std::make_unique<TDottedGrayPen>(changed);
    FMinorGrid = std::make_unique<TChartHiddenPen>(changed);
    FTicks = std::make_unique<TDarkGrayPen>(changed);
    FTicksInner = std::make_unique<TDarkGrayPen>(changed);
    FMinorTicks = std::make_unique<TDarkGrayPen>(changed);
    SelectPixelMapping();
    if (FChart) {
        // An axis made once six already exist counts as custom and also joins the custom list.
        if (FChart->Axes().Count() >= 6) FChart->CustomAxes().Join(this);
        FChart->Axes().Add(this);
    }
}

TChartAxis::~TChartAxis() {
    LeaveChart();
}

void TChartAxis::Withdraw() {
    LeaveChart();
}

void TChartAxis::LeaveChart() {
    // Nulling FChart first turns a second call (the destructor after Withdraw) into a no-op and
    // keeps repaint from reaching the chart.
    TAxisChart* chart = std::exchange(FChart, nullptr);
    if (!chart) return;
    chart->CustomAxes().Leave(this);
    chart->Axes().Remove(this);
    // Listeners are told only after the axis has left both lists, so none of them finds it there
    // while dropping it.
    chart->AxisGoing(this);
}

void TChartAxis::repaint() const {
    if (FChart) FChart->Invalidate();
}

// --- setters ---

void TChartAxis::SetAutomatic(bool on) {
    store(FSettings.Automatic, on);
    // While the chart is loading, the per-end flags keep whatever the stored chart sets for them.
    if (!FChart || !FChart->Loading()) {
        FSettings.AutomaticMinimum = on;
        FSettings.AutomaticMaximum = on;
    }
}

void TChartAxis::SetAutomaticMaximum(bool on) {
    store(FSettings.AutomaticMaximum, on);
    // Automatic stays true only while both ends are automatic; switching either end off clears it.
    if (!on)
        FSettings.Automatic = false;
    else if (FSettings.AutomaticMinimum)
        FSettings.Automatic = true;
}

void TChartAxis::SetAutomaticMinimum(bool on) {
    store(FSettings.AutomaticMinimum, on);
    if (!on)
        FSettings.Automatic = false;
    else if (FSettings.AutomaticMaximum)
        FSettings.Automatic = true;
}

void TChartAxis::SetMaximum(double v) {
    const bool loading = FChart && FChart->Loading();
    // A NaN is always rejected. An end on the wrong side of the other is allowed while loading, so
    // stored ends may be set in either order. Infinity is stored as the largest double.
    if (std::isnan(v) || (!loading && v < FSettings.Minimum)) throw AxisException(PlotText(TPlotText::msgAxisMaximum));
    store(FSettings.Maximum, finiteEnd(v));
}

void TChartAxis::SetMinimum(double v) {
    const bool loading = FChart && FChart->Loading();
    if (std::isnan(v) || (!loading && v > FSettings.Maximum)) throw AxisException(PlotText(TPlotText::msgAxisMinimum));
    store(FSettings.Minimum, finiteEnd(v));
}

void TChartAxis::SetLogarithmic(bool on) {
    if (on == FSettings.Logarithmic) return;
    // A stored chart is taken as it was: its range, like its Minimum and
    // Maximum, is the chart's (a logarithmic axis draws a range below 0
    // from 1e-10).
    if (on && (!FChart || !FChart->Loading())) {
        if (ShowsDateTime()) throw AxisException(PlotText(TPlotText::msgDateTimeLogarithmic));
        // The working range is refreshed from the series before its signs are checked; this also
        // writes any automatic limits into Minimum and Maximum.
        RefreshRange();
        if (FMinWork < 0 || FMaxWork < 0) throw AxisException(PlotText(TPlotText::msgLogarithmicMinMax));
    }
    FSettings.Logarithmic = on;
    // The log factors are computed only while Logarithmic is set, so the mapping and the scale are
    // redone after the flag changes.
    SelectPixelMapping();
    RecalcScale();
    repaint();
}

void TChartAxis::SetLogarithmicBase(double b) {
    // The test !(b > 0) also rejects NaN, and a base of 1 is rejected because its logarithm is 0.
    if (b == 1 || !(b > 0)) throw AxisException(PlotText(TPlotText::msgLogarithmicBase));
    store(FSettings.LogBase, held(b, kLogarithmicBaseRange));
}

void TChartAxis::ChangeInverted(bool on) {
    store(FSettings.Inverted, on);
}

void TChartAxis::SetHorizontal(bool on) {
    store(FSettings.Horizontal, on);
    SelectPixelMapping();
}

void TChartAxis::SetZPosition(double v) {
    v = held(v, kAxisPercentRange);
    store(FZPosition, v == 0 ? 0.01 : v);
}

void TChartAxis::SetIncrement(double v) {
    if (!(v >= 0)) throw AxisException(PlotText(TPlotText::msgAxisIncrement));
    store(FSettings.Increment, held(v, kIncrementRange));
}

void TChartAxis::SetLabelsSeparation(int v) {
    if (v < 0) throw AxisException(PlotText(TPlotText::msgLabelsSeparation));
    store(FSettings.LabelsSeparation, held(v, kLabelsSeparationRange));
}

void TChartAxis::SetMinimumOffset(int v) {
    store(FSettings.MinimumOffset, held(v, kAxisOffsetRange));
}

void TChartAxis::SetMaximumOffset(int v) {
    store(FSettings.MaximumOffset, held(v, kAxisOffsetRange));
}

void TChartAxis::SetStartPosition(double v) {
    store(FSettings.StartPosition, held(v, kAxisPercentRange));
}

void TChartAxis::SetEndPosition(double v) {
    store(FSettings.EndPosition, held(v, kAxisPercentRange));
}

void TChartAxis::SetPositionPercent(double v) {
    store(FSettings.PositionPercent, held(v, kAxisPositionRange));
}

void TChartAxis::SetLabelsSize(int v) {
    store(FSettings.LabelsSize, held(v, kAxisSizeRange));
}

void TChartAxis::SetTitleSize(int v) {
    store(FSettings.TitleSize, held(v, kAxisSizeRange));
}

void TChartAxis::SetTickLength(int v) {
    store(FSettings.TickLength, held(v, kTickLengthRange));
}

void TChartAxis::SetTickInnerLength(int v) {
    store(FSettings.TickInnerLength, held(v, kTickLengthRange));
}

void TChartAxis::SetMinorTickLength(int v) {
    store(FSettings.MinorTickLength, held(v, kTickLengthRange));
}

void TChartAxis::SetMinorTickCount(int v) {
    store(FSettings.MinorTickCount, held(v, kMinorTickCountRange));
}

void TChartAxis::SetGridZPosition(double v) {
    store(FSettings.GridZPosition, held(v, kGridZPositionRange));
}

void TChartAxis::SetLabelsAngle(int degrees) {
    // Folds any degree count into 0..359, negatives included: -90 % 360 is -90, plus 360 gives
    // 270.
    store(FSettings.LabelsAngle, ((degrees % 360) + 360) % 360);
}

// --- scale ---

void TChartAxis::FetchAutomaticLimits(double& minimum, double& maximum) {
    // Without a chart, the ends passed in stay as they are.
    if (!FChart) return;
    // The limits are stored as the axis' Minimum and Maximum: numbers a
    // file keeps, whatever the series sum up to (a page stretched past the
    // largest double).
    auto limit = [this](bool lowest) {
        const double v = FChart->AxisValueLimit(this, lowest, FSettings.Horizontal);
        // A NaN limit from the chart reads as 0.
        return std::isnan(v) ? 0.0 : finiteEnd(v);
    };
    // Automatic alone covers both ends; otherwise each end follows its own flag.
    if (FSettings.Automatic || FSettings.AutomaticMaximum) maximum = limit(false);
    if (FSettings.Automatic || FSettings.AutomaticMinimum) minimum = limit(true);
}

void TChartAxis::RefreshRange() {
    // Writes the automatic limits into the stored settings, then works from those settings.
    FetchAutomaticLimits(FSettings.Minimum, FSettings.Maximum);
    FMinWork = FSettings.Minimum;
    FMaxWork = FSettings.Maximum;
    RecalcScale();
}

void TChartAxis::SetWorkingRange(double minimum, double maximum) {
    // Changes only the working range; Minimum and Maximum in the settings stay as set.
    FMinWork = minimum;
    FMaxWork = maximum;
    RecalcScale();
}

void TChartAxis::RecalcScale() {
    // The working range's ends are numbers. A range across both signs up to
    // the ends of the doubles (points at both ends) keeps those ends: its
    // width is no double, so Range is held to the largest one, and the
    // scale is taken from the halves of the ends, which every range has.
    FMinWork = std::isnan(FMinWork) ? 0 : finiteEnd(FMinWork);
    // A NaN maximum takes the minimum, which gives a zero range that maps every value to the
    // center pixel.
    FMaxWork = std::isnan(FMaxWork) ? FMinWork : finiteEnd(FMaxWork);
    FRange = FMaxWork - FMinWork;
    const bool held = std::isinf(FRange);
    if (held) FRange = std::copysign(kLargest, FRange);
    FRangeZero = FRange == 0;
    // For example, a range of 0..50 over 100 pixels gives 2 pixels per unit. For ends at minus and
    // plus the largest double over 100 pixels, the half range is the largest double and the scale
    // is 50 over it.
    FPixelsPerUnit = FRangeZero ? 0 : held ? FPixelSize * 0.5 / halfRange(FMinWork, FMaxWork) : FPixelSize / FRange;
    if (FSettings.Logarithmic) {
        // An end at or below 0 takes a log of 0.
        FLogMin = FMinWork > 0 ? std::log(FMinWork) : 0;
        FLogMax = FMaxWork > 0 ? std::log(FMaxWork) : 0;
        FLogRange = FLogMax - FLogMin;
        FPixelsPerLog = FLogRange == 0 ? 0 : FPixelSize / FLogRange;
    }
    int size = 0;
    if (FChart) size = FSettings.IsDepth ? FChart->ChartHeight() : FChart->Width3D();
    // The size is ChartHeight for a depth axis and Width3D for the others; a ZPosition of 50 over
    // 40 pixels gives an offset of 20.
    FDepthOffset = Round(FZPosition * size * 0.01);
}

void TChartAxis::PlaceEnds() {
    int origin = 0, size = 0;
    if (FChart) {
        // A depth axis runs from 0 along the 3D width; the others start at the chart rectangle's
        // left or top.
        if (FSettings.IsDepth)
            size = FChart->Width3D();
        else if (FSettings.Horizontal) {
            origin = FChart->ChartRect().Left;
            size = FChart->ChartRect().Width();
        } else {
            origin = FChart->ChartRect().Top;
            size = FChart->ChartRect().Height();
        }
    }
    // Example: Left 10, Width 200, StartPosition 0 and EndPosition 100 give pixels 10 and 210, a
    // size of 200 and a center of 110.
    FStartPixel = origin + Round(size * 0.01 * FSettings.StartPosition);
    FEndPixel = origin + Round(size * 0.01 * FSettings.EndPosition);
    FPixelSize = FEndPixel - FStartPixel;
    FCenterPixel = (FStartPixel + FEndPixel) / 2;
    // The scale depends on the pixel size, so it is redone here.
    RecalcScale();
}

void TChartAxis::WidenForPixelMargins(const TRect& margins) {
    const int a = FSettings.Horizontal ? margins.Left : margins.Top;
    const int b = FSettings.Horizontal ? margins.Right : margins.Bottom;
    const int oldStart = FStartPixel, oldEnd = FEndPixel;
    FStartPixel += a;
    FEndPixel -= b;
    FPixelSize = FEndPixel - FStartPixel;
    // The values at the old ends are read with the ends already moved in but the scale fields not
    // yet updated, so the range grows to fit the old range inside the margins. Example: ends
    // 0..100, margins 10 and 10 and a range of 0..80 give -10 at pixel 0 and 90 at pixel 100, so
    // 0..80 then spans pixels 10..90.
    const double atStart = ValueAtPixel(oldStart);
    const double atEnd = ValueAtPixel(oldEnd);
    PlaceEnds();
    FMinWork = atStart;
    FMaxWork = atEnd;
    // Inverted or vertical axes read the ends the other way round, so they are put back in order.
    if (FMinWork > FMaxWork) std::swap(FMinWork, FMaxWork);
    RecalcScale();
}

void TChartAxis::SelectPixelMapping() {
    // A depth axis uses depthMap even when Logarithmic is set.
    FMapping = FSettings.IsDepth ? mapDepth : (FSettings.Logarithmic ? mapLog : mapLinear);
}

// Every mapping hands out pixels within +-kAxisPixelLimit: a value far
// outside the range (or no number) lies beyond the chart, not across the
// int range.
static int clampRound(double p) {
    // A NaN fails this comparison and lands at -kAxisPixelLimit.
    if (!(p > -kAxisPixelLimit)) return -kAxisPixelLimit;
    if (p > kAxisPixelLimit) return kAxisPixelLimit;
    return Round(p);
}

double TChartAxis::pixelsBetween(double from, double to) const {
    const double p = (to - from) * FPixelsPerUnit;
    if (std::isfinite(p)) return p;
    // The distance or the scale is past a double (a range near the top of
    // the double range, or one of a few denormals): the share of the range,
    // from halves, which every finite range has.
    const double share = (to * 0.5 - from * 0.5) / (FMaxWork * 0.5 - FMinWork * 0.5);
    // If the share is also NaN (for instance on a zero-width range), the non-finite product is
    // returned, and clampRound then holds it.
    return std::isnan(share) ? p : share * FPixelSize;
}

int TChartAxis::linearH(double v) const {
    if (FRangeZero) return FCenterPixel;
    const double p = pixelsBetween(FMinWork, v);
    // Example: pixels 0..100, a range of 0..50 and v = 10 give p = 20, so pixel 20, or pixel 80
    // when inverted.
    return clampRound(FSettings.Inverted ? FEndPixel - p : FStartPixel + p);
}

int TChartAxis::linearV(double v) const {
    if (FRangeZero) return FCenterPixel;
    const double p = pixelsBetween(FMinWork, v);
    // Vertical values grow upward while pixels grow downward, so the same v = 10 gives pixel 80
    // here, or 20 when inverted.
    return clampRound(FSettings.Inverted ? FStartPixel + p : FEndPixel - p);
}

int TChartAxis::logH(double v) const {
    if (FLogRange == 0) return FCenterPixel;
    // Values that have no logarithm go to the low end of the axis.
    if (v <= 0) return FSettings.Inverted ? FEndPixel : FStartPixel;
    if (FSettings.Inverted) return clampRound(FPixelsPerLog * (FLogMax - std::log(v)) + FStartPixel);
    return clampRound(FPixelsPerLog * (std::log(v) - FLogMin) + FStartPixel);
}

int TChartAxis::logV(double v) const {
    if (FLogRange == 0) return FCenterPixel;
    if (v <= 0) return FSettings.Inverted ? FStartPixel : FEndPixel;
    if (FSettings.Inverted) return clampRound(FEndPixel - FPixelsPerLog * (FLogMax - std::log(v)));
    return clampRound(FEndPixel - (std::log(v) - FLogMin) * FPixelsPerLog);
}

int TChartAxis::depthMap(double v) const {
    if (FRangeZero) return FCenterPixel;
    // Measured from 0, not from FStartPixel; when inverted, it counts back from the maximum.
    return clampRound(FSettings.Inverted ? pixelsBetween(v, FMaxWork) : pixelsBetween(FMinWork, v));
}

int TChartAxis::map(TMapping m, bool horizontal, double v) const {
    switch (m) {
    case mapDepth:
        return depthMap(v);
    case mapLog:
        return horizontal ? logH(v) : logV(v);
    default:
        return horizontal ? linearH(v) : linearV(v);
    }
}

int TChartAxis::PixelOfValue(double v) const {
    return map(FMapping, FSettings.Horizontal, v);
}
int TChartAxis::HorizontalPixelOfValue(double v) const {
    return map(FMapping, true, v);
}
int TChartAxis::VerticalPixelOfValue(double v) const {
    return map(FMapping, false, v);
}

double TChartAxis::ValueAtPixel(int p) const {
    // The pixels from the axis' start times the range, over the pixels;
    // where that product is past a double (a range near the largest
    // double), the share of the pixels times the range.
    const double along = FSettings.Inverted ? double(FEndPixel) - p : double(p) - FStartPixel;
    auto part = [&](double range) {
        const double a = along * range / FPixelSize;
        return std::isfinite(a) ? a : along / FPixelSize * range;
    };
    if (FSettings.Logarithmic && !FSettings.IsDepth) {
        const bool highAtStart =
            (FSettings.Horizontal && FSettings.Inverted) || (!FSettings.Horizontal && !FSettings.Inverted);
        // The end pixels return the exact range ends, with no round trip through log and exp.
        if (p == FStartPixel) return highAtStart ? FMaxWork : FMinWork;
        if (p == FEndPixel) return highAtStart ? FMinWork : FMaxWork;
        if (FLogRange == 0 || FPixelSize == 0) return FMinWork;
        const double t = part(FLogRange);
        return finiteEnd(FSettings.Horizontal ? std::exp(FLogMin + t) : std::exp(FLogMax - t));
    }
    // With less than one pixel of length, every pixel reads as 0.
    if (FPixelSize < 1) return 0;
    if (std::isinf(FMaxWork - FMinWork)) {
        // In halves: the share of the half range added to the half end.
        const double a = along / FPixelSize * halfRange(FMinWork, FMaxWork);
        return finiteEnd(2 * (FSettings.Horizontal ? FMinWork * 0.5 + a : FMaxWork * 0.5 - a));
    }
    const double a = part(FRange);
    // Example: horizontal, pixels 0..100 and a range of 0..50: pixel 20 gives 20*50/100 = 10; on a
    // vertical axis, pixel 20 gives 50 - 10 = 40.
    return finiteEnd(FSettings.Horizontal ? FMinWork + a : FMaxWork - a);
}

int TChartAxis::PixelSpanOfValue(double v) const {
    // Gives the pixel length of a span v, and NaN, zero or negative spans give 0. Example: a range
    // of 50 over 100 pixels turns a span of 5 into 10 pixels.
    if (!(v > 0)) return 0;
    if (FSettings.Logarithmic) return FLogRange != 0 ? clampRound(std::log(v) * FPixelsPerLog) : 0;
    if (FRange == 0) return 0;
    const double p = v * FPixelsPerUnit;
    return clampRound(std::isfinite(p) ? p : v / FRange * FPixelSize);
}

void TChartAxis::ScrollRange(double offset, bool checkLimits) {
    if (std::isnan(offset)) return;
    if (checkLimits) {
        if (offset == 0 || !FChart) return;
        // With checkLimits, the range moves only toward series values beyond its current end; a
        // NaN limit fails both tests and stops the scroll.
        if (offset > 0 && !(FChart->AxisValueLimit(this, false, FSettings.Horizontal) > FSettings.Maximum)) return;
        if (offset < 0 && !(FChart->AxisValueLimit(this, true, FSettings.Horizontal) < FSettings.Minimum)) return;
    }
    // Any scroll fixes the range by clearing every automatic flag; for example, 0..10 with an
    // offset of 5 becomes 5..15.
    FSettings.Automatic = FSettings.AutomaticMaximum = FSettings.AutomaticMinimum = false;
    FSettings.Maximum = finiteEnd(FSettings.Maximum + offset);
    FSettings.Minimum = finiteEnd(FSettings.Minimum + offset);
    repaint();
}

void TChartAxis::SetManualRange(double minimum, double maximum) {
    FSettings.Automatic = FSettings.AutomaticMinimum = FSettings.AutomaticMaximum = false;
    // An end that is no number keeps the one the axis has.
    minimum = std::isnan(minimum) ? FSettings.Minimum : finiteEnd(minimum);
    maximum = std::isnan(maximum) ? FSettings.Maximum : finiteEnd(maximum);
    if (minimum > maximum) std::swap(minimum, maximum);
    store(FSettings.Minimum, minimum);
    store(FSettings.Maximum, maximum);
    // Ends that are too close are spread apart: 3 and 3 give 3..3+1e-10, which keeps the range
    // nonzero.
    if (FSettings.Maximum - FSettings.Minimum < 1e-10) FSettings.Maximum = FSettings.Minimum + 1e-10;
}

// Puts back stored ends without touching the automatic flags or checking their order; a NaN end is
// left as it is.
void TChartAxis::RestoreRange(double minimum, double maximum) {
    if (!std::isnan(minimum)) FSettings.Minimum = finiteEnd(minimum);
    if (!std::isnan(maximum)) FSettings.Maximum = finiteEnd(maximum);
    repaint();
}

bool TChartAxis::HitTest(int x, int y) const {
    if (!FChart || !FShown || !FChart->IsAxisShown(this)) return false;
    // Across the axis from its line (where it was drawn, PositionPercent
    // included) to its labels, and 3 pixels over the line on the chart's
    // side; hidden labels leave the line and its ticks.
    const int line = FPosAxis;
    const bool down = FSettings.Horizontal ? !FSettings.OtherSide : FSettings.OtherSide;
    const int outward = down ? 1 : -1;
    const int labels = Labels() ? FPosLabels : line + outward * LineAndTicksThickness();
    const int a0 = std::min(FStartPixel, FEndPixel), a1 = std::max(FStartPixel, FEndPixel);
    // Example: a bottom horizontal axis with its line at 300 and labels at 320 gives a band
    // running across from 297 to 320, and along it from the start pixel to the end pixel.
    const int c0 = std::min(line - outward * 3, labels), c1 = std::max(line - outward * 3, labels);
    TRect r = FSettings.Horizontal ? TRect{a0, c0, a1, c1} : TRect{c0, a0, c1, a1};
    if (FChart->View3D() && FChart->Canvas())
        r = FChart->Canvas()->ProjectRect(r, FSettings.OtherSide ? FChart->Width3D() : 0);
    return x >= std::min(r.Left, r.Right) && x <= std::max(r.Left, r.Right) && y >= std::min(r.Top, r.Bottom) &&
           y <= std::max(r.Top, r.Bottom);
}

void TChartAxis::Assign(const TChartAxis& s) {
    const double gridZ = s.GridZPosition();
    FSettings = s.FSettings;
    // The grid's ZPosition as the source has it, also where that is the
    // source's own default (the top and right axes') and not this axis'.
    FSettings.GridZPosition = -1;
    if (GridZPosition() != gridZ) FSettings.GridZPosition = gridZ;
    FAxisPen->Assign(*s.FAxisPen);
    // The custom labels are rebuilt as copies; the label frame is copied separately, because
    // CopyItems leaves it alone.
    FItems.CopyItems(s.FItems);
    FItems.LabelFrame().Assign(s.FItems.LabelFrame());
    FGrid->Assign(*s.FGrid);
    FTitle->Assign(*s.FTitle);
    FMinorGrid->Assign(*s.FMinorGrid);
    FTicks->Assign(*s.FTicks);
    FTicksInner->Assign(*s.FTicksInner);
    FMinorTicks->Assign(*s.FMinorTicks);
    // The settings copied above include IsDepth and Logarithmic, so the mapping is chosen again.
    SelectPixelMapping();
    repaint();
}

// --- TChartDepthAxis ---

void TChartDepthAxis::ChangeInverted(bool on) {
    TChartAxis::ChangeInverted(on);
    if (TAxisChart* c = ParentChart()) {
        TChartAxis& other = this == &c->DepthAxis() ? static_cast<TChartAxis&>(c->DepthTopAxis())
                                                    : static_cast<TChartAxis&>(c->DepthAxis());
        // The base setter is called on the other depth axis directly, so this override does not
        // run again and bounce back; the Inverted test skips the call when both axes already
        // match.
        if (&other != this && other.Inverted() != on) other.TChartAxis::ChangeInverted(on);
    }
}

}  // namespace cb::chart
