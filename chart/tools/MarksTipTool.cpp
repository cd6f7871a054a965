#include "chart/tools/MarksTipTool.h"
#include "platform/rtl/Event.h"

#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "platform/rtl/ScopeGuard.h"

#include <QEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace cb::chart {

namespace {
int GHintPause = 500;
}  // namespace

// The pause before a hint shows. While it runs the chart's own tooltip
// (the toolkit shows a widget's tooltip after a pause of its own) waits too.
class TMarksTipWaiter : public QObject {
public:
    QTimer Timer;
    bool eventFilter(QObject* watched, QEvent* e) override {
        return e->type() == QEvent::ToolTip && Timer.isActive() ? true : QObject::eventFilter(watched, e);
    }
};

TMarksTipTool::TMarksTipTool() : FWaiter(std::make_unique<TMarksTipWaiter>()) {
    FWaiter->Timer.setSingleShot(true);
    // A coarse timer may end up to 5 % early: the hint waits the whole pause.
    FWaiter->Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FWaiter->Timer, &QTimer::timeout, [this] {
        if (FTipChart) QToolTip::showText(FTipChart->mapToGlobal(FTipAt), FTipChart->toolTip(), FTipChart);
    });
}

TMarksTipTool::~TMarksTipTool() = default;

bool TMarksTipTool::TipPending() const {
    return FWaiter->Timer.isActive();
}

void TMarksTipTool::hideTip() {
    FWaiter->Timer.stop();
    QToolTip::hideText();
}

int TMarksTipTool::MouseDelay() {
    return GHintPause;
}

void TMarksTipTool::SetMouseDelay(int ms) {
    GHintPause = std::max(0, ms);
}

std::string TMarksTipTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolMarkTips);
}

void TMarksTipTool::clearHint() {
    FWaiter->Timer.stop();
    if (TCustomAxisPanel* chart = TargetChart()) chart->setToolTip({});
}

void TMarksTipTool::SetMouseAction(TMarkToolMouseAction a) {
    FMouseAction = a;
    clearHint();
}

void TMarksTipTool::SetActive(bool on) {
    TPlotCustomToolSeries::SetActive(on);
    if (!on) clearHint();
}

void TMarksTipTool::showTip(int x, int y) {
    TCustomAxisPanel* chart = Series() && Series()->ParentChart() ? ChartOf(*Series()) : ParentChart();
    if (!chart) return;
    TChartSeries* series = nullptr;
    int index = -1;
    if (Series()) {
        series = Series();
        index = series->PointAtPixel(x, y);
    } else
        for (int k = chart->NumberOfSeries() - 1; k >= 0 && index < 0; --k) {
            series = chart->SeriesAt(k);
            index = series->PointAtPixel(x, y);
        }
    if (index < 0) {
        // Another tip tool of that chart keeps the hint (this one may be in
        // another chart, showing the tips of this chart's series).
        bool other = false;
        for (TPlotCustomTool* t : chart->Tools().Items())
            other = other || (t != this && dynamic_cast<TMarksTipTool*>(t));
        if (!other) {
            chart->setToolTip({});
            hideTip();
        }
        return;
    }
    std::string text;
    {
        // The series' mark text handler may free the series, its chart or
        // this tool: what went is neither put back nor shown.
        const cb::desktop::TWidgetAlive<TCustomAxisPanel> heldChart(chart);
        const cb::rtl::TObjectRef<TChartSeries> heldSeries(series);
        const cb::rtl::TObjectRef<TMarksTipTool> alive(this);
        const bool repaint = chart->AutoRepaint();
        TSeriesMarks& marks = series->Marks();
        const TSeriesMarksStyle style = marks.Style();
        chart->SetAutoRepaint(false);
        auto restore = cb::rtl::OnScopeExit([&] {
            if (heldSeries) marks.SetStyle(style);
            if (heldChart) chart->SetAutoRepaint(repaint);
        });
        marks.SetStyle(FStyle);
        text = series->BuildMarkText(index);
        if (!alive || !heldChart || !heldSeries) return;
    }
    if (OnGetText) {
        // The handler may free the tool, or the chart of its series.
        const cb::rtl::TObjectRef<TMarksTipTool> alive(this);
        const cb::desktop::TWidgetAlive<TCustomAxisPanel> heldChart(chart);
        cb::rtl::CallOut(OnGetText, this, text);
        if (!alive || !heldChart) return;
    }
    const QString hint = QString::fromStdString(text);
    if (hint == chart->toolTip()) return;
    chart->setToolTip(hint);
    if (FTipChart != chart) {
        if (FTipChart) FTipChart->removeEventFilter(FWaiter.get());
        chart->installEventFilter(FWaiter.get());
    }
    FTipChart = chart;
    FTipAt = QPoint(x, y);
    if (GHintPause > 0) {
        // A hint already shown gives way to the new one after the pause.
        QToolTip::hideText();
        FWaiter->Timer.start(GHintPause);
    } else {
        FWaiter->Timer.stop();
        QToolTip::showText(chart->mapToGlobal(FTipAt), hint, chart);
    }
}

void TMarksTipTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton, unsigned, int x, int y) {
    if ((kind == meMove && FMouseAction == mtmMove) || (kind == meDown && FMouseAction == mtmClick)) showTip(x, y);
}

}  // namespace cb::chart
