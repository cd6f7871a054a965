// Increments and labels of an axis.
#include "chart/axis/AxisGone.h"
#include "chart/axis/AxisSeries.h"
#include "chart/axis/ChartAxis.h"
#include "platform/rtl/Event.h"

#include "chart/axis/AxisChart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace cb::chart {

namespace {

constexpr int kNoCalendarStep = kDateTimeStepCount;  // 27
// A pass that would make this many labels or more steps coarser, and so
// does one that would make more than the axis has pixels: its labels would
// lie on one another.
constexpr double kMaxLabelSteps = 10000;

double MostLabelSteps(int startPixel, int endPixel) {
    return std::clamp(std::fabs(double(endPixel) - startPixel), 1.0, kMaxLabelSteps);
}

std::string floatText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

bool acrossAngle(int angle) {
    return angle == 90 || angle == 270;
}

// How many steps of s the working range is wide, also where its width is
// past a double (ends at both ends of the doubles): from the halves.
double rangeOver(const TChartAxis& axis, double s) {
    const double width = axis.WorkingMaximum() - axis.WorkingMinimum();
    if (!std::isinf(width)) return std::fabs(width / s);
    return std::fabs((axis.WorkingMaximum() * 0.5 - axis.WorkingMinimum() * 0.5) / s) * 2;
}

// From this magnitude on a whole number has more digits than a double
// holds: a value label is written with the digits its number has, in the
// scientific form of the axis' picture.
constexpr double kLongLabel = 1e16;
// Integers up to here are doubles one apart: n - k and (n - k) x i are
// exact where i is.
constexpr double kExactCount = 9007199254740992.0;  // 2^53

// The picture in scientific form: in each section the run of digit places
// ("#,##0.00") becomes one digit, the picture's decimals with optional ones
// up to the 15 digits a double holds, and an exponent ("0.00############E+0":
// a label shows the digits of its number, and at least the decimals the
// picture asks for); quoted and other text stays. A picture that already
// has an exponent is returned as it is.
std::string ScientificPicture(const std::string& picture) {
    auto isRun = [](char c) { return c == '#' || c == '0' || c == ',' || c == '.'; };
    char quote = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if ((c == 'E' || c == 'e') && i + 1 < picture.size() &&
                   (picture[i + 1] == '+' || picture[i + 1] == '-')) {
            return picture;
        }
    }
    std::string out;
    bool done = false;  // this section's run is replaced
    quote = 0;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            ++i;
        } else if (c == '"' || c == '\'') {
            quote = c;
            out += c;
            ++i;
        } else if (c == ';') {
            done = false;
            out += c;
            ++i;
        } else if (!done && (c == '#' || c == '0')) {
            std::string decimals;
            bool point = false;
            for (; i < picture.size() && isRun(picture[i]); ++i) {
                if (point && (picture[i] == '#' || picture[i] == '0')) decimals += picture[i];
                if (picture[i] == '.') point = true;
            }
            if (decimals.size() < 14) decimals.append(14 - decimals.size(), '#');
            out += "0." + decimals + "E+0";
            done = true;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

namespace {
double niceStepAbove(double x) {
    if (x >= 10) return 10 * niceStepAbove(x * 0.1);
    if (x < 1) return niceStepAbove(x * 10) * 0.1;
    if (x < 2) return 2;
    if (x < 5) return 5;
    return 10;
}
}  // namespace

double NextNiceStep(double x) {
    if (!(x > 0) || std::isinf(x)) return x;
    // Among the subnormal numbers the tenths round back to x itself: the
    // step still grows, so that the loops that grow it come to an end.
    const double next = niceStepAbove(x);
    return next > x ? next : 2 * x;
}

int CountLabelLines(const std::string& text) {
    int n = int(std::count(text.begin(), text.end(), '\r'));
    const std::size_t last = text.rfind('\r');
    if (last == std::string::npos ? !text.empty() : last + 1 < text.size()) ++n;
    return n;
}

// --- label style and text ---

IAxisSeries* TChartAxis::seriesOnAxes() const {
    return dynamic_cast<IAxisSeries*>(FChart);
}

TAxisLabelStyle TChartAxis::AutoLabelStyle() const {
    const IAxisSeries* series = seriesOnAxes();
    return series ? series->AutoLabelStyle(*this) : talNone;
}

TAxisLabelStyle TChartDepthAxis::AutoLabelStyle() const {
    const IAxisSeries* series = seriesOnAxes();
    return series ? series->DepthAutoLabelStyle() : talText;
}

bool TChartAxis::hasShortSeries(int n) const {
    const IAxisSeries* series = seriesOnAxes();
    return series && series->HasShortSeries(*this, n);
}

bool TChartAxis::ShowsDateTime() const {
    const IAxisSeries* series = seriesOnAxes();
    return series && series->ShowsDateTime(*this);
}

TAxisLabelStyle TChartAxis::EffectiveLabelStyle() const {
    return FSettings.LabelStyle == talAuto ? AutoLabelStyle() : FSettings.LabelStyle;
}

std::string TChartAxis::FormatLabelValue(double v) const {
    std::string text;
    if (!ShowsDateTime()) {
        // Labels of an axis that reaches past the digits of a double are all
        // in scientific form (but 0), so that they read alike and take the
        // room of their digits.
        const bool longLabels =
            std::max(std::fabs(FMinWork), std::fabs(FMaxWork)) >= kLongLabel || std::fabs(v) >= kLongLabel;
        text = cb::rtl::FormatFloat(
            longLabels && v != 0 ? ScientificPicture(FSettings.ValuesFormat) : FSettings.ValuesFormat, v);
    } else if (v >= 0) {
        const std::string format =
            FSettings.DateTimeFormat.empty() ? DateTimeFormatForStep(std::fabs(FRange)) : FSettings.DateTimeFormat;
        text = cb::rtl::FormatDateTime(format, v);
    }
    if (FChart && !FNoGetLabelEvent) {
        // The handler may free the axis: the text is handed back as it is.
        const cb::rtl::TObjectRef<const TChartAxis> alive(this);
        FChart->FireGetAxisLabel(const_cast<TChartAxis&>(*this), -1, text);
        if (!alive) return text;
    }
    if (FSettings.LabelsMultiLine) std::replace(text.begin(), text.end(), ' ', '\r');
    return text;
}

namespace {

// FormatLabelValue inside the axis' own work: TAxisGone when the label
// handler freed the axis.
std::string labelText(const TChartAxis& axis, double v) {
    const cb::rtl::TObjectRef<const TChartAxis> alive(&axis);
    std::string text = axis.FormatLabelValue(v);
    if (!alive) throw TAxisGone{};
    return text;
}

}  // namespace

// --- increments ---

double TChartAxis::LogRound(double v) const {
    if (!(v > 0) || !(FSettings.LogBase > 0) || FSettings.LogBase == 1) return v;
    // The power is rounded as a double: with a base near 1 it passes an int.
    return std::pow(FSettings.LogBase, std::nearbyint(std::log(v) / std::log(FSettings.LogBase)));
}

double TChartAxis::dateTimeIncrement(int n) const {
    double s = std::max(kDateTimeSteps[0], FSettings.Increment);
    if (s > 0 && n > 0) {
        const double range = std::fabs(FRange);
        if (range / s > 1e6) s = range / 1e6;
        for (;;) {
            // A range past any number (dates past the calendar on both
            // sides) has no count: the step grows to infinity and ends.
            const double count = std::nearbyint(range / s);
            if (!(count > n) || std::isinf(s)) break;
            if (s >= 365)
                s *= 2;
            else if (s >= kDateTimeSteps[2])
                s = NextDateTimeStep(s);
            else
                s = NextNiceStep(s);
        }
    }
    return std::max(kDateTimeSteps[0], s);
}

double TChartAxis::CalcIncrementFor(int n) const {
    const bool dateTime = ShowsDateTime();
    if (n < 1) return dateTime ? kDateTimeSteps[0] : 1e-12;
    if (dateTime) return dateTimeIncrement(n);
    double s;
    if (FSettings.Increment > 0)
        s = FSettings.Increment;
    else if (FRange == 0)
        s = 1;
    else {
        s = rangeOver(*this, n + 1);
        if (FSettings.Logarithmic) s = LogRound(s);
        if (hasShortSeries(n)) s = std::max(s, 1.0);
    }
    if (FSettings.LabelsSeparation > 0) {
        // A logarithmic axis grows the step by its base, as many times at
        // once as it takes to bring the count down to n: a base just above
        // 1 would take billions of steps one at a time. A base of 1 or less
        // would never grow it: such an axis (it has no logarithmic labels)
        // grows its step as a linear one does.
        const double b = FSettings.LogBase;
        const bool byBase = FSettings.Logarithmic && b > 1;
        double count = n + 1;
        for (;;) {
            const double t = std::isinf(FMaxWork - FMinWork) ? rangeOver(*this, s) : FRange / s;
            bool grow = true;
            if (std::fabs(t) < 2147483647.0) {
                count = std::nearbyint(t);
                grow = count > n;
            }
            if (grow && byBase) {
                // From the logarithms of the range and the step: their
                // quotient may be past the doubles.
                const double times =
                    std::ceil((std::log(std::fabs(FRange)) - std::log(s) - std::log(n + 0.5)) / std::log(b));
                s = times > 1 && std::isfinite(times) ? s * std::pow(b, times) : s * b;
            } else if (grow) {
                s = NextNiceStep(s);
            }
            if (count <= n || s > FRange || std::isinf(s) || !(s > 0)) break;
        }
    }
    if (std::isinf(s)) return FRange;
    return std::max(s, 1e-12);
}

double TChartAxis::IncrementForLabelSize(int e) const {
    int n = 1;
    if (e > 0) {
        const int e2 = FSettings.LabelsSeparation > 0 ? e + Round(FSettings.LabelsSeparation * 0.01 * e) : e;
        // An axis shorter than one label still has room for one step: the
        // labels at its ends, not a step of nothing (ten thousand labels).
        n = std::max(1, Round(double(FPixelSize) / e2));
    }
    return CalcIncrementFor(n);
}

double TChartAxis::LabelIncrement() const {
    const int e = std::max(LabelExtentOfValue(FSettings.Horizontal, FMaxWork),
                           LabelExtentOfValue(FSettings.Horizontal, FMinWork));
    double i = IncrementForLabelSize(e);
    if (FSettings.LabelsAlternate) i = FSettings.Logarithmic ? i / FSettings.LogBase : i * 0.5;
    return i;
}

int TChartAxis::LabelExtentOfValue(bool horizontal, double v) const {
    if (!FChart || !FChart->Canvas()) return 0;
    const std::string text = labelText(*this, v);
    int lines = 0;
    const int width = FChart->MultiLineTextWidth(text, &lines);
    const bool across =
        horizontal ? acrossAngle(FSettings.LabelsAngle) : (FSettings.LabelsAngle == 0 || FSettings.LabelsAngle == 180);
    if (across) return FChart->Canvas()->ReferenceCanvas() ? FChart->Canvas()->FontHeight() * lines : 0;
    return width;
}

int TChartAxis::TextThickness(TPlotFont& font, int angle, int fixedSize, const std::string* text) const {
    if (fixedSize != 0) return fixedSize;
    if (!FChart || !FChart->Canvas() || !FChart->Canvas()->ReferenceCanvas()) return 0;
    TCanvas3D& c = *FChart->Canvas();
    c.AssignFont(font);
    const bool alongNormal = FSettings.Horizontal ? (angle == 0 || angle == 180) : acrossAngle(angle);
    if (alongNormal) return c.FontHeight();
    return text ? FChart->MultiLineTextWidth(*text) : MaxLabelWidth();
}

int TChartAxis::LabelsThickness() const {
    int t = TextThickness(const_cast<TChartAxis*>(this)->LabelsFont(), FSettings.LabelsAngle, FSettings.LabelsSize,
                          nullptr);
    return FSettings.LabelsAlternate ? 2 * t : t;
}

int TChartAxis::MaxLabelWidth() const {
    if (!FChart) return 0;
    if (FItems.Count() > 0) {
        int w = 0;
        for (int i = 0; i < FItems.Count() && !DrawTimeIsUp(); ++i) {
            TAxisItem* it = FItems.ItemAt(i);
            if (FChart->Canvas() && FChart->Canvas()->ReferenceCanvas()) FChart->Canvas()->AssignFont(it->Font());
            w = std::max(w, FChart->MultiLineTextWidth(it->Text()));
        }
        return w;
    }
    switch (EffectiveLabelStyle()) {
    case talValue: {
        double first = FMinWork, last = FMaxWork;
        if ((ShowsDateTime() && FSettings.ExactDateTime) || FSettings.RoundFirstLabel) {
            const double i = LabelIncrement();
            if (i > 0) {
                first = std::trunc(FMinWork / i) * i;
                last = std::trunc(FMaxWork / i) * i;
            }
        }
        FNoGetLabelEvent = true;
        const std::string a = labelText(*this, first), b = labelText(*this, last);
        FNoGetLabelEvent = false;
        return std::max(FChart->MultiLineTextWidth(a), FChart->MultiLineTextWidth(b)) + FChart->MultiLineTextWidth(" ");
    }
    case talMark: {
        // The marks the chart shows, and every text the labels show.
        IAxisSeries* series = seriesOnAxes();
        const int labels = series ? series->WidestMarkLabel(*this) : 0;
        return std::max(FChart->WidestMarkOfSeries(), labels);
    }
    case talText: {
        if (!FSettings.IsDepth) return FChart->WidestSeriesLabel();
        // A depth axis writes the titles of the series, one per slot.
        int w = 0;
        for (int j = 0; j < FChart->ActiveSeriesCount() && !DrawTimeIsUp(); ++j)
            w = std::max(w, FChart->MultiLineTextWidth(FChart->SeriesLegendTitle(j, true)));
        return w;
    }
    default:
        return 0;
    }
}

void TChartAxis::StepLabelValue(double& v, bool down, int stepIndex, double increment) const {
    const bool exact = ShowsDateTime() && FSettings.ExactDateTime && stepIndex >= dtHalfMonth && stepIndex <= dtOneYear;
    StepDateTime(exact, !down, v, stepIndex, increment);
}

void TChartAxis::ExtendRangeToLabels() {
    // Only where labels step down from a multiple of the increment: value
    // labels of a linear axis, the first one rounded.
    const bool top = FSettings.Automatic || FSettings.AutomaticMaximum;
    const bool bottom = FSettings.Automatic || FSettings.AutomaticMinimum;
    if (!FChart || !Labels() || !(top || bottom) || FSettings.Logarithmic || FSettings.IsDepth ||
        !FSettings.RoundFirstLabel || FItems.Count() > 0 || FChart->OnGetNextAxisLabel ||
        EffectiveLabelStyle() != talValue || ShowsDateTime())
        return;
    if (FChart->Canvas() && FChart->Canvas()->ReferenceCanvas()) FChart->Canvas()->AssignFont(LabelsFont());
    // A larger range may take a larger increment: a few rounds.
    for (int round = 0; round < 3 && !FRangeZero; ++round) {
        const double i = LabelIncrement();
        if (!(i > 0)) return;
        double high = FMaxWork, low = FMinWork;
        const double above = std::ceil(FMaxWork / i) * i, below = std::floor(FMinWork / i) * i;
        if (top && std::isfinite(above) && above - FMaxWork > i * 1e-9) high = above;
        if (bottom && std::isfinite(below) && FMinWork - below > i * 1e-9) low = below;
        if (high == FMaxWork && low == FMinWork) return;
        if (high != FMaxWork) FSettings.Maximum = FMaxWork = high;
        if (low != FMinWork) FSettings.Minimum = FMinWork = low;
        RecalcScale();
    }
}

// --- the label pass ---

void TChartAxis::emitValueLabel(double v) {
    const int pixel = PixelOfValue(v);
    if (!FSettings.LabelsOnAxis && !(FStartPixel < pixel && pixel < FEndPixel)) return;
    const bool drawn = Labels();
    if (!FSettings.TickOnLabelsOnly || drawn) recordTick(pixel);
    if (drawn) FLabelList.push_back({v, pixel, labelText(*this, v), nullptr});
}

void TChartAxis::linearLabels(double i, int k) {
    // A range that holds too many increments is labelled at a coarser step.
    const double most = MostLabelSteps(FStartPixel, FEndPixel);
    if (rangeOver(*this, i) >= most) {
        while (rangeOver(*this, i) >= most && !std::isinf(i)) i = NextNiceStep(i);
        // Past the largest double: the range is the step.
        if (std::isinf(i)) i = std::fabs(FRange);
        k = kNoCalendarStep;
    }
    const bool calendar = ShowsDateTime() && FSettings.ExactDateTime && k != kNoCalendarStep && k >= 16;
    // Labels other than calendar ones are counted from the first: the k-th
    // is first - k x i, or (n - k) x i for a first label n x i, one product
    // each, so that no label carries the rounding of the steps above it.
    double first, count = 0;
    bool multiple = false;
    if (calendar)
        first = RoundDateToStep(k, FMaxWork);
    else if (!FSettings.RoundFirstLabel || floatText(FMinWork) == floatText(FMaxWork))
        first = FMaxWork;
    else {
        count = std::trunc(FMaxWork / i);
        first = count * i;
        multiple = std::fabs(count) < kExactCount;
    }
    auto label = [&](double steps) { return multiple ? (count - steps) * i : first - steps * i; };
    double v = first;
    if (calendar) {
        for (int guard = 0; v > FMaxWork && guard < 100000; ++guard) {
            const double before = v;
            StepLabelValue(v, true, k, i);
            if (!(v < before)) break;
        }
    } else if (v > FMaxWork) {
        if (multiple) {
            while (count * i > FMaxWork) --count;
            first = v = count * i;
        } else {
            v = first = first - i;
        }
    }
    if (FRangeZero || std::fabs(FMaxWork - FMinWork) < 1e-10 || floatText(v) == floatText(v - i)) {
        emitValueLabel(v);
        return;
    }
    const double m = FMinWork >= 0 ? (FMinWork - 1e-12) / (1 + 1e-12) : FMinWork;
    if (!calendar) {
        for (int steps = 0; steps < 100000 && !DrawTimeIsUp(); ++steps) {
            const double x = label(steps);
            if (!(x >= m)) break;
            emitValueLabel(x);
        }
        return;
    }
    for (int guard = 0; v >= m && guard < 100000 && !DrawTimeIsUp(); ++guard) {
        emitValueLabel(v);
        const double before = v;
        StepLabelValue(v, true, k, i);
        if (!(v < before)) break;
    }
}

void TChartAxis::logLabels() {
    if (FMinWork == FMaxWork) return;
    const double b = FSettings.LogBase;
    double v;
    if (FMinWork > 0)
        v = LogRound(FMinWork);
    else {
        FMinWork = FMinWork == 0 ? 0.1 : LogRound(1e-10);
        RecalcScale();
        v = FMinWork;
    }
    const bool minorGrid = FMinorGrid->Visible();
    const double logB = std::log(b);
    if (minorGrid && b > 0 && b != 1) {
        const double t = v >= FMinWork ? std::pow(b, std::log(FMinWork) / logB - 1) : v;
        if (t < FMinWork) recordTick(PixelOfValue(t));
    }
    if (b > 1 && v > 0) {
        // Either pass labels a range of too many steps at a coarser step, as
        // the linear labels do: a power of the base, or a larger addend.
        // The powers are counted and taken in logarithms: the ratio of a
        // range such as 1e-160..1e160 is no double.
        bool emitted = false;
        double logV = std::log(v) / logB;
        if (std::fabs(logV - std::round(logV)) < 1e-9) logV = std::round(logV);  // v is a power
        const double powers = (std::log(FMaxWork) / logB) - logV;
        const double most = MostLabelSteps(FStartPixel, FEndPixel);
        double m = 1;
        while (powers / m >= most) m = NextNiceStep(m);
        for (int j = 0; !DrawTimeIsUp(); ++j) {
            const double x = j == 0 ? v : std::pow(b, logV + j * m);
            if (!(x <= FMaxWork)) break;
            if (x >= FMinWork) {
                emitValueLabel(x);
                emitted = true;
            }
        }
        if (!emitted) {
            double d = std::pow(b, std::log(v) / logB - 1);
            while (d > 0 && (FMaxWork - v) / d >= most && !std::isinf(d)) d = NextNiceStep(d);
            if (d > 0 && !std::isinf(d))
                for (double x = v; x <= FMaxWork && !DrawTimeIsUp(); x += d) {
                    if (x >= FMinWork) emitValueLabel(x);
                    if (!(x + d > x)) break;
                }
        }
    }
    if (minorGrid && v > FMaxWork) recordTick(PixelOfValue(v));
}

bool TChartAxis::eventLabels() {
    double v = FMinWork;
    bool stop = true;
    for (int index = 0; index <= 2000 && !DrawTimeIsUp(); ++index) {
        const cb::rtl::TObjectRef<TChartAxis> alive(this);
        cb::rtl::CallOut(FChart->OnGetNextAxisLabel, this, index, v, stop);
        if (!alive) throw TAxisGone{};
        if (stop) return index > 0;
        // A value that is no number lies in no band: it ends the labels.
        if (!(v >= FMinWork - 1e-7 && v <= FMaxWork + 1e-7)) break;
        emitValueLabel(v);
    }
    return true;
}

void TChartAxis::seriesLabels(TAxisLabelStyle style) {
    TCanvas3D* canvas = FChart->Canvas();
    const bool measure = canvas && canvas->ReferenceCanvas();
    int p0 = -1, h0 = 0;
    bool any = false;
    IAxisSeries* series = seriesOnAxes();
    if (!series) return;
    for (const auto& [value, text] : series->SeriesLabelTexts(*this, style)) {
        if (DrawTimeIsUp()) break;
        if (value < FMinWork || value > FMaxWork) continue;
        const int p = PixelOfValue(value);
        if (!FSettings.TickOnLabelsOnly) recordTick(p);
        if (!Labels()) continue;
        int lines = 0;
        const int width = FChart->MultiLineTextWidth(text, &lines);
        const int height = measure ? canvas->FontHeight() * lines : 0;
        const bool swap = acrossAngle(FSettings.LabelsAngle);
        const int e = (FSettings.Horizontal != swap) ? width : height;
        if (FSettings.LabelsSeparation != 0 && any) {
            const int h = (e + int(std::trunc(e * 0.02 * FSettings.LabelsSeparation))) / 2;
            const bool clear = p >= p0 ? p - h >= p0 + h0 : p + h <= p0 - h0;
            if (!clear) continue;
            p0 = p;
            h0 = h;
        } else {
            p0 = p;
            h0 = e / 2;
        }
        any = true;
        if (FSettings.TickOnLabelsOnly) recordTick(p);
        FLabelList.push_back({value, p, text, nullptr});
    }
}

void TChartAxis::depthTitleLabels() {
    if (FChart->ActiveSeriesCount() <= 0) return;
    // One title per depth slot; a range of too many slots at a coarser step.
    const double lo = std::max(std::trunc(FMinWork), double(std::numeric_limits<int>::min()));
    const double hi = std::min(std::trunc(FMaxWork), double(std::numeric_limits<int>::max()));
    double step = 1;
    while ((hi - lo) / step >= kMaxLabelSteps) step = NextNiceStep(step);
    for (double slot = lo; slot <= hi && !DrawTimeIsUp(); slot += step) {
        const int j = int(slot);
        const int pixel = VerticalPixelOfValue(FMaxWork - j - 0.5);
        if (!FSettings.TickOnLabelsOnly || Labels()) recordTick(pixel);
        if (!Labels()) continue;
        std::string text = FChart->SeriesLegendTitle(j, true);
        const cb::rtl::TObjectRef<TChartAxis> alive(this);
        FChart->FireGetAxisLabel(*this, j, text);
        if (!alive) throw TAxisGone{};
        FLabelList.push_back({double(j), pixel, text, nullptr});
    }
}

void TChartAxis::ComputeLabels() {
    FLabelList.clear();
    FTickPositions.clear();
    if (!FChart) return;
    if (FItems.Count() > 0) {
        for (int n = 0; n < FItems.Count() && !DrawTimeIsUp(); ++n) {
            TAxisItem* it = FItems.ItemAt(n);
            if (it->Value() < FSettings.Minimum || it->Value() > FSettings.Maximum) continue;
            const int pixel = PixelOfValue(it->Value());
            if (!FSettings.TickOnLabelsOnly || it->Visible()) recordTick(pixel);
            if (it->Visible())
                FLabelList.push_back(
                    {it->Value(), pixel, it->Text().empty() ? labelText(*this, it->Value()) : it->Text(), it});
        }
        return;
    }
    const TAxisLabelStyle style = EffectiveLabelStyle();
    if (style == talNone) return;
    if (FChart->Canvas() && FChart->Canvas()->ReferenceCanvas()) FChart->Canvas()->AssignFont(LabelsFont());
    const double i = LabelIncrement();
    int k = kNoCalendarStep;
    if (ShowsDateTime() && FSettings.ExactDateTime && FSettings.Increment != 0) {
        k = DateTimeStepIndex(FSettings.Increment);
        if (k != kNoCalendarStep)
            while (i > kDateTimeSteps[k] && k < dtOneYear) ++k;
    }
    if (!(FMaxWork >= FMinWork) || !(i > 0 || (k >= dtHalfMonth && k <= dtOneYear))) return;
    switch (style) {
    case talValue:
        if (FChart->OnGetNextAxisLabel && eventLabels()) break;
        if (FSettings.Logarithmic && FSettings.Increment == 0)
            logLabels();
        else
            linearLabels(i, k);
        break;
    case talMark:
        seriesLabels(style);
        break;
    case talText:
        if (FSettings.IsDepth)
            depthTitleLabels();
        else
            seriesLabels(style);
        break;
    default:
        break;
    }
}

}  // namespace cb::chart
