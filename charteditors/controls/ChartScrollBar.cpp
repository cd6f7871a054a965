#include "charteditors/controls/ChartScrollBar.h"

#include "chart/axis/ChartAxis.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "platform/rtl/BoundedStep.h"
#include "platform/rtl/LiveItems.h"

#include <QMetaMethod>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace cb::charteditors {

using cb::chart::TChartAxis;
using cb::chart::TCustomAxisPanel;

namespace {

// The whole data range of the axis, its own settings left as they were.
void FullRange(TChartAxis& axis, double& fullMin, double& fullMax) {
    const bool automatic = axis.Automatic();
    const double min = axis.Minimum(), max = axis.Maximum();
    axis.SetAutomatic(true);
    axis.FetchAutomaticLimits(fullMin, fullMax);
    axis.SetAutomatic(automatic);
    if (!automatic) axis.SetManualRange(min, max);
}

// Sums of the bar's numbers are formed in 64 bits and held to int: a bar
// at the ends of int neither overflows nor wraps.
int HeldInt(std::int64_t value) {
    return cb::rtl::HoldInRange(value, INT_MIN, INT_MAX);
}

int RoundedInt(double value) {
    return int(std::round(cb::rtl::HoldInRange(value, double(INT_MIN), double(INT_MAX))));
}

}  // namespace

TChartScrollBar::TChartScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent), TFreeableWidget(this) {
    applyRange();
    setValue(0);
    setSingleStep(300);
    setEnabled(false);
    FChart.OnGone = [this] { Detach(true); };
    FollowBar();
    // The toolkit bar pages by its page step, which is the thumb's size:
    // a page action moves by LargeChange instead.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == SliderPageStepAdd || action == SliderPageStepSub)
            setSliderPosition(
                cb::rtl::StepClamped(value(), FLargeChange, action == SliderPageStepAdd ? 1 : -1, INT_MIN, INT_MAX));
    });
}

void TChartScrollBar::FollowBar() {
    // Connecting tells connectNotify, which must not connect again.
    FConnecting = true;
    disconnect(FFollow);
    FFollow = connect(this, &QScrollBar::valueChanged, this, [this](int p) { Changed(p); });
    FConnecting = false;
}

void TChartScrollBar::connectNotify(const QMetaMethod& signal) {
    QScrollBar::connectNotify(signal);
    // The axes follow the bar after every other handler of its change.
    if (signal == QMetaMethod::fromSignal(&QAbstractSlider::valueChanged) && !FConnecting) FollowBar();
}

void TChartScrollBar::applyRange() {
    setPageStep(std::max(0, FPageSize));
    setRange(FMin, FPageSize > 0 ? HeldInt(std::max<std::int64_t>(FMin, std::int64_t(FMax) - FPageSize + 1)) : FMax);
}

void TChartScrollBar::SetMinMax(int min, int max) {
    FMin = min;
    FMax = std::max(min, max);
    applyRange();
}

bool TChartScrollBar::flipped() const {
    return (orientation() == Qt::Vertical) != FInverted;
}

bool TChartScrollBar::event(QEvent* e) {
    return TakeEvent(e, [&] { return QScrollBar::event(e); });
}

TChartScrollBar::~TChartScrollBar() {
    FChart.OnGone = nullptr;
    SetChart(nullptr);
}

TCustomAxisPanel* TChartScrollBar::Chart() const {
    return FChart.As<TCustomAxisPanel>();
}

void TChartScrollBar::SetChart(TCustomAxisPanel* chart) {
    if (chart == Chart()) return;
    Detach(false);
    if (!chart) return;
    FChart.Set(TEditedObject::Part(chart, chart));
    const auto follow = [this](auto*) { RecalcPosition(); };
    // The bar follows first: the chart's own handlers see it where the axes are.
    FHooks = {chart->OnPageChange.ConnectFirst(follow), chart->OnScroll.ConnectFirst(follow),
              chart->OnZoom.ConnectFirst(follow), chart->OnUndoZoom.ConnectFirst(follow)};
    setEnabled(chart->NumberOfSeries() > 0);
    RecalcPosition();
}

void TChartScrollBar::Detach(bool chartGoing) {
    for (cb::rtl::TConnection& hook : FHooks) hook.Disconnect();
    if (!chartGoing) FChart.Clear();
    setEnabled(false);
}

void TChartScrollBar::SetInverted(bool on) {
    if (FInverted == on) return;
    FInverted = on;
    RecalcPosition();
}

void TChartScrollBar::SetPageSize(int size) {
    if (FPageSize == size) return;
    FPageSize = size;
    applyRange();
}

std::vector<TChartAxis*> TChartScrollBar::SelectedAxes() const {
    TCustomAxisPanel* chart = Chart();
    std::vector<TChartAxis*> axes;
    if (!chart) return axes;
    const bool horizontal = orientation() == Qt::Horizontal;
    if (FAxis != TScrollBarAxis::sbOther) axes.push_back(horizontal ? &chart->BottomAxis() : &chart->LeftAxis());
    if (FAxis != TScrollBarAxis::sbDefault) axes.push_back(horizontal ? &chart->TopAxis() : &chart->RightAxis());
    return axes;
}

bool TChartScrollBar::AxisHasSeries(TChartAxis* axis) const {
    TCustomAxisPanel* chart = Chart();
    for (int i = 0; i < chart->NumberOfSeries(); ++i)
        if (chart->SeriesAt(i)->IsLinkedToAxis(axis)) return true;
    return false;
}

void TChartScrollBar::RecalcPosition() {
    TCustomAxisPanel* chart = Chart();
    if (!chart) return;
    // The thumb's middle, counted along the data, is p; on a bar that runs
    // against the data the thumb starts at Min + Max - p less half a page.
    auto place = [this](int p) { setValue(HeldInt((flipped() ? std::int64_t(FMin) + FMax - p : p) - FPageSize / 2)); };
    FSetting = true;
    for (TChartAxis* axis : cb::rtl::LiveItems(SelectedAxes())) {
        if (!AxisHasSeries(axis)) continue;
        if (chart->MaxPointsPerPage() > 0) {
            FMin = 1;
            FMax = std::max(1, chart->NumPages());
            setSingleStep(1);
            FLargeChange = 1;
            FPageSize = 1;
            applyRange();
            place(chart->Page());
        } else if (axis->Automatic()) {
            SetPageSize(HeldInt(std::int64_t(FMax) - FMin + 1));
            setValue(HeldInt((std::int64_t(FMin) + FMax) / 2));
        } else {
            double fullMin = 0, fullMax = 0;
            FullRange(*axis, fullMin, fullMax);
            // Halves: data near the ends of double has a span past them.
            const double halfSpan = fullMax / 2 - fullMin / 2;
            if (halfSpan > 0.5e-10) {
                // Counted from Min, as the bar's move counts back: a bar that
                // does not start at 0 (one left at 1 by paging) still finds
                // the place it was moved to.
                const double along = ((axis->Minimum() / 2 + axis->Maximum() / 2) / 2 - fullMin / 2) / halfSpan;
                const double middle = FMin + along * (double(FMax) - FMin);
                const int p = std::clamp(RoundedInt(middle), FMin, FMax);
                SetPageSize(RoundedInt((axis->Maximum() / 2 - axis->Minimum() / 2) / halfSpan * (double(FMax) - FMin)));
                place(p);
            }
        }
    }
    FSetting = false;
}

void TChartScrollBar::Changed(int position) {
    TCustomAxisPanel* chart = Chart();
    if (!chart || FSetting) return;
    // The thumb's middle along the data (the page itself in paging mode).
    const int q = HeldInt(flipped() ? std::int64_t(FMin) + FMax - position - FPageSize / 2
                                    : std::int64_t(position) + FPageSize / 2);
    // A page handler may free the bar or the chart.
    const cb::desktop::TWidgetAlive<TChartScrollBar> alive(this);
    for (TChartAxis* axis : cb::rtl::LiveItems(SelectedAxes())) {
        if (!alive || !Chart()) return;
        if (!AxisHasSeries(axis)) continue;
        if (chart->MaxPointsPerPage() > 0) {
            chart->SetPage(q);
            continue;
        }
        if (axis->Automatic()) continue;
        double fullMin = 0, fullMax = 0;
        FullRange(*axis, fullMin, fullMax);
        // Between the data's ends, weighed: no span is formed that could
        // pass the ends of double.
        const double along = (double(q) - FMin) / std::max(1.0, double(FMax) - FMin);
        const double centre = fullMin * (1 - along) + fullMax * along;
        const double half = axis->Maximum() / 2 - axis->Minimum() / 2;
        axis->SetManualRange(centre - half, centre + half);
    }
}

}  // namespace cb::charteditors
