/*
 * Fits the chart's legend to a share of the chart before each paint and, after each paint, records
 * which items it showed, so the strip's buttons and label can page through them. BeforeDraw caps
 * the legend's rows; AfterDraw reads the first item, last item, count and page size, may print the
 * item range onto the chart, and queues a single UpdateStrip, which sets the buttons, the label
 * and whether the strip shows. NextPage and PreviousPage only change the legend's first item, and
 * FPageStarts records where each page began.
 */
#include "app/ui/views/ChartLegendPager.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/component/Chart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QToolButton>

#include <algorithm>

namespace cb::app {

namespace {
constexpr int kShareDivisor = 3;  // the legend takes at most a third of the chart
constexpr int kMostRows = 100;    // and at most the view's 100 rows
}  // namespace

TChartLegendPager::TChartLegendPager(QWidget* parent, cb::chart::TChart& chart) : QWidget(parent), FChart(&chart) {
    setObjectName("panLegendPages");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    btnPrevious = new QToolButton(this);
    btnPrevious->setObjectName("btnLegendPrevious");
    btnPrevious->setArrowType(Qt::LeftArrow);
    btnPrevious->setAutoRaise(true);
    btnPrevious->setToolTip("Previous Legend Page");
    lblItems = new QLabel(this);
    lblItems->setObjectName("lblLegendItems");
    btnNext = new QToolButton(this);
    btnNext->setObjectName("btnLegendNext");
    btnNext->setArrowType(Qt::RightArrow);
    btnNext->setAutoRaise(true);
    btnNext->setToolTip("Next Legend Page");
    layout->addStretch(1);
    layout->addWidget(btnPrevious);
    layout->addWidget(lblItems);
    layout->addWidget(btnNext);
    layout->addStretch(1);
    connect(btnPrevious, &QToolButton::clicked, this, [this] { PreviousPage(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { NextPage(); });
    hide();

    FBeforeDraw = FChart->OnBeforeDrawChart.Connect([this](cb::chart::TCustomAxisPanel* c) { BeforeDraw(c); });
    FAfterDraw = FChart->OnAfterDraw.Connect([this](cb::chart::TCustomAxisPanel* c) { AfterDraw(c); });
}

TChartLegendPager::~TChartLegendPager() = default;

// For example, a chart 600 pixels high with items 20 high gives (200 - 2) / 20 = 9 rows; the item
// height is floored at 1 so it never divides by zero.
int TChartLegendPager::RowsForHeight(int chartHeight, int itemHeight) {
    // The legend's box is its rows and two pixels of frame.
    return std::clamp((chartHeight / kShareDivisor - 2) / std::max(1, itemHeight), 1, kMostRows);
}

void TChartLegendPager::BeforeDraw(cb::chart::TCustomAxisPanel* chart) {
    auto& legend = FChart->Legend();
    if (legend.IsVertical() || !chart->Canvas()) return;  // a side legend's rows end at the chart's bottom
    // The legend's item height, as its paint measures it.
    cb::chart::TCanvas3D& c = *chart->Canvas();
    c.AssignFont(legend.Font());
    int itemHeight = c.FontHeight();
    if (legend.CheckBoxesShown()) itemHeight = std::max(itemHeight, 17);
    itemHeight += legend.VertSpacing();
    legend.SetMaxNumRows(RowsForHeight(chart->ChartBounds().Height(), itemHeight));
}

void TChartLegendPager::AfterDraw(cb::chart::TCustomAxisPanel* chart) {
    auto& legend = FChart->Legend();
    const bool shown = legend.IsShown();
    FFirst = legend.FirstValue();
    // The count is the first item's index plus TotalItems, so with first 24 and 32 items it is 56;
    // a hidden legend counts 0 and has last -1, which turns both buttons off.
    FCount = shown ? FFirst + legend.TotalItems() : 0;
    FLast = shown ? legend.LastValue() : -1;
    // Floored at 1 so PreviousPage's fallback step always moves back.
    FPageSize = std::max(1, legend.Columns() * legend.Rows());
    if (FMarked && (HasPrevious() || HasNext()) && chart && chart->Canvas()) {
        cb::chart::TCanvas3D& c = *chart->Canvas();
        c.AssignFont(legend.Font());
        c.SetBackgroundMode(1);
        c.SetTextAlignment(cb::gfx::TA_LEFT);
        const std::string text = ItemsText().toStdString();
        const auto& bounds = chart->ChartBounds();
        // The range is written a space's width inside the chart's right edge, 2 pixels below its
        // top.
        c.OutputText(bounds.Right - c.TextWidth(text) - c.TextWidth(" "), bounds.Top + 2, text);
    }
    // The strip changes the layout: not while the chart paints.
    if (FUpdateQueued) return;
    // Paints that come before the queued update runs add no second update.
    FUpdateQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { UpdateStrip(); }, Qt::QueuedConnection);
}

void TChartLegendPager::UpdateStrip() {
    FUpdateQueued = false;
    // Fewer items than the page started at (new data): back to the start.
    if (FFirst > 0 && FCount <= FFirst) {
        FirstPage();
        return;
    }
    const bool paged = HasPrevious() || HasNext();
    btnPrevious->setEnabled(HasPrevious());
    btnNext->setEnabled(HasNext());
    lblItems->setText(ItemsText());
    setVisible(paged && FChart && !FChart->isHidden());
}

bool TChartLegendPager::HasPrevious() const {
    return FFirst > 0 && FCount > 0;
}

bool TChartLegendPager::HasNext() const {
    // FLast below FFirst means nothing was shown. With first 0, last 23 and count 56 there is a
    // next page.
    return FLast >= FFirst && FLast < FCount - 1;
}

QString TChartLegendPager::ItemsText() const {
    if (FLast < FFirst) return QString();
    return QString("Legend %1 - %2 of %3").arg(FFirst + 1).arg(FLast + 1).arg(FCount);
}

void TChartLegendPager::NextPage() {
    if (!HasNext() || !FChart) return;
    FPageStarts.push_back(FFirst);
    FChart->Legend().SetFirstValue(FLast + 1);
}

void TChartLegendPager::PreviousPage() {
    if (!HasPrevious() || !FChart) return;
    // Without a recorded start it steps back one page size; a recorded start is used instead but
    // never reaches the current first item. For example, with starts {0, 24} and first 50 the new
    // first item is 24.
    int first = std::max(0, FFirst - FPageSize);
    if (!FPageStarts.empty()) {
        first = std::min(FPageStarts.back(), FFirst - 1);
        FPageStarts.pop_back();
    }
    FChart->Legend().SetFirstValue(std::max(0, first));
}

void TChartLegendPager::FirstPage() {
    FPageStarts.clear();
    if (FChart) FChart->Legend().SetFirstValue(0);
}

}  // namespace cb::app
