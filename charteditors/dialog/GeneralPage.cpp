/*
 * Builds the General page: margin spin boxes and units, a Zoom tab, a Scroll tab, the chart cursor
 * combo and a print preview button. The controls write straight into the bound chart through the
 * page kit handlers, which stay quiet while the page fills. FormShow loads the controls from the
 * chart, setting the margin units and ranges before the margin values. ShowChartPrintPreview opens
 * a modal preview with a chart page navigator and repaints the chart afterwards if it still
 * exists.
 */
#include "charteditors/dialog/GeneralPage.h"

#include "chart/component/CustomChart.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PropertyRanges.h"
#include "charteditors/common/CursorNames.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/dialog/PageKit.h"
#include "charteditors/dialog/PagingPage.h"
#include "charteditors/style/BrushDialog.h"
#include "chartexport/preview/ChartPreview.h"
#include "platform/rtl/ScopeGuard.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>

namespace cb::charteditors {

using namespace cb::chart;

void ShowChartPrintPreview(QWidget* owner, TCustomChart* chart) {
    if (!chart) return;
    // The chart may go while the preview is up: repainted only when it stays.
    TObjectGuard held;
    held.Set(TEditedObject::Part(chart, static_cast<QObject*>(chart)));
    // The scope guard runs whenever the function leaves, including by exception, so the repaint
    // follows the preview in every case.
    auto repaint = cb::rtl::OnScopeExit([&held] {
        if (auto* c = held.As<TCustomChart>()) c->Invalidate();
    });
    TModalDialog<cb::chartexport::TChartPreview> preview(owner);
    // The preview builds its navigator through this factory, so its page navigator is a
    // TChartPageNavigator.
    preview->SetPageNavigatorClass([](QWidget* parent) { return new TChartPageNavigator(parent); });
    preview->PlotPreviewPanel1->SetPanel(chart);
    preview.Run();
}

TFormPlotGeneral::TFormPlotGeneral(QWidget* owner) : TEditorForm(owner) {
    setObjectName("FormPlotGeneral");
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    BPrint = new QPushButton("Print &Preview...", this);
    BPrint->setObjectName("BPrint");
    left->addWidget(BPrint);
    auto* margins = new QGroupBox("Margins (%)", this);
    {
        TEditorGrid g(margins);
        // 0..100 is the percent range; MarginRanges changes it to -2000..2000 when the units are
        // pixels.
        UDTopMa = g.Spin("UDTopMa", "Top:", 0, 100, 5);
        UDLeftMa = g.Spin("UDLeftMa", "Left:", 0, 100, 5);
        UDBotMa = g.Spin("UDBotMa", "Bottom:", 0, 100, 5);
        UDRightMa = g.Spin("UDRightMa", "Right:", 0, 100, 5);
        CBMarUnits = g.Combo("CBMarUnits", "&Units:", {"Percent", "Pixels"});
    }
    left->addWidget(margins);
    auto* cursorRow = new QHBoxLayout();
    CBCursor = new QComboBox(this);
    CBCursor->setObjectName("CBCursor");
    auto* cursorLabel = new QLabel("&Cursor:", this);
    cursorLabel->setBuddy(CBCursor);
    cursorRow->addWidget(cursorLabel);
    cursorRow->addWidget(CBCursor);
    left->addLayout(cursorRow);
    left->addStretch(1);
    row->addLayout(left);
    PageControl1 = new QTabWidget(this);
    row->addWidget(PageControl1, 1);
    {
        TEditorGrid g(NewTab(PageControl1, "Zoom"));
        CBAllowZoom = g.Check("CBAllowZoom", "&Allow");
        CBAnimatedZoom = g.Check("CBAnimatedZoom", "An&imated");
        UDAniZoomSteps = g.Spin("UDAniZoomSteps", "&Steps:", kZoomStepsRange.Low, kZoomStepsRange.High);
        BZoomPen = g.PenButton("BZoomPen", "P&en...");
        BZoomColor = new QPushButton("P&attern...", this);
        BZoomColor->setObjectName("BZoomColor");
        g.Place(BZoomColor, nullptr);
        UDMinPix = g.Spin("UDMinPix", "&Minimum pixels:", kZoomMinimumPixelsRange.Low, kZoomMinimumPixelsRange.High);
        CBDir = g.Combo("CBDir", "&Direction:", {"Horizontal", "Vertical", "Both"});
        CBZoomMouse = g.Combo("CBZoomMouse", "M&ouse Button:", {"Left", "Right", "Middle"});
        CBUpLeft = g.Check("CBUpLeft", "Zoom on &Up Left drag");
    }
    {
        QWidget* tab = NewTab(PageControl1, "Scroll");
        TEditorGrid g(tab);
        auto* box = new QGroupBox("Allow Scroll:", tab);
        auto* bl = new QVBoxLayout(box);
        RGPanning = new QButtonGroup(box);
        const char* const modes[4] = {"&None", "&Horizontal", "&Vertical", "&Both"};
        for (int i = 0; i < 4; ++i) {
            auto* r = new QRadioButton(modes[i], box);
            r->setObjectName(QString("RGPanning%1").arg(i));
            RGPanning->addButton(r, i);
            bl->addWidget(r);
        }
        g.Place(box, nullptr);
        CBScrollMouse = g.Combo("CBScrollMouse", "&Mouse Button:", {"Left", "Right", "Middle"});
    }

    auto chart = [this] { return Chart(); };
    // The chart is looked up at click time, so the button acts on whatever object the page is
    // bound to then.
    connect(BPrint, &QPushButton::clicked, this, [chart] { ShowChartPrintPreview(nullptr, chart()); });
    // Each margin passes its own side index and the opposite one: top 1 with bottom 3, left 0 with
    // right 2, the indexes GetMargin and SetMargin take.
    OnSpin(UDTopMa, this, [this](int) { MarginTyped(UDTopMa, 1, 3); });
    OnSpin(UDLeftMa, this, [this](int) { MarginTyped(UDLeftMa, 0, 2); });
    OnSpin(UDBotMa, this, [this](int) { MarginTyped(UDBotMa, 3, 1); });
    OnSpin(UDRightMa, this, [this](int) { MarginTyped(UDRightMa, 2, 0); });
    // A change of units resets the spin ranges, and Qt clamps the values already in the boxes to
    // the new range without writing them back, since MarginRanges fills quietly.
    OnIndex(CBMarUnits, this, [this, chart](int i) {
        chart()->SetMarginUnits(TPlotUnits(i));
        MarginRanges();
    });
    OnCheck(CBAllowZoom, this, [this, chart](bool on) {
        chart()->Zoom().Allow = on;
        EnableZoom(on);
    });
    OnCheck(CBAnimatedZoom, this, [chart](bool on) { chart()->Zoom().Animated = on; });
    // The steps and the least size are the person's only while the page shows.
    OnSpin(UDAniZoomSteps, this, [this, chart](int v) {
        if (isVisible()) chart()->Zoom().AnimatedSteps = v;
    });
    OnSpin(UDMinPix, this, [this, chart](int v) {
        if (isVisible()) chart()->Zoom().MinimumPixels = v;
    });
    OnIndex(CBDir, this, [chart](int i) { chart()->Zoom().Direction = TPlotZoomDirection(i); });
    OnIndex(CBZoomMouse, this, [chart](int i) { chart()->Zoom().MouseButton = TPlotMouseButton(i); });
    OnCheck(CBUpLeft, this, [chart](bool on) { chart()->Zoom().UpLeftZooms = on; });
    // The radio group is connected directly rather than through the page kit, so it checks Filling
    // itself; the scroll mouse button is enabled only while panning is on.
    connect(RGPanning, &QButtonGroup::idClicked, this, [this, chart](int i) {
        if (Filling()) return;
        chart()->SetAllowPanning(TPanningMode(i));
        CBScrollMouse->setEnabled(i != pmNone);
    });
    OnIndex(CBScrollMouse, this, [chart](int i) { chart()->SetScrollMouseButton(TPlotMouseButton(i)); });
    connect(BZoomColor, &QPushButton::clicked, this, [this, chart] {
        // The zoom brush is edited in place, with the chart as its owner.
        EditChartBrush(this, TEditedObject::Part(static_cast<TChartBrush*>(&chart()->Zoom().Brush()),
                                                 static_cast<QObject*>(chart())));
    });
    OnIndex(CBCursor, this, [this, chart](int) {
        // The chart keeps its cursor when the name is none of ours, and
        // restores the chosen one after its temporary ones.
        constexpr int kKeep = std::numeric_limits<int>::min();
        const int cursor = CursorFromName(kKeep, CBCursor->currentText().toStdString());
        if (cursor == kKeep) return;
        TCustomChart* c = chart();
        // The screen cursor is set first, and the widget's resulting cursor is saved, so the saved
        // cursor is exactly the one the chart holds.
        c->setCursor(ScreenCursor(cursor));
        c->SetSavedCursor(c->cursor());
    });
}

TCustomChart* TFormPlotGeneral::Chart() const {
    return Edited().As<TCustomChart>();
}

void TFormPlotGeneral::MarginRanges() {
    // Pixels allow -2000..2000 and percent 0..100. Each setRange runs under TFilling, so a value
    // clamped into the new range does not reach the chart.
    const bool pixels = Chart()->MarginUnits() == muPixels;
    for (QSpinBox* s : {UDTopMa, UDLeftMa, UDBotMa, UDRightMa}) {
        TFilling filling(*this);
        s->setRange(pixels ? -2000 : 0, pixels ? 2000 : 100);
    }
}

// Ignored while hidden or without a chart. Example in percent: with top typed as 60 and the bottom
// margin at 45, 60+45=105 is at least 100, so the box goes back to the chart's current top margin
// and nothing is written. With the bottom at 30 the sum is 90, and 60 is written. The sum is taken
// in 64 bits. Pixel margins are written without the check.
void TFormPlotGeneral::MarginTyped(QSpinBox* box, int side, int opposite) {
    TCustomChart* c = Chart();
    if (!isVisible() || !c) return;
    // In percent two opposite margins leave some room between them.
    if (c->MarginUnits() == muPercent && std::int64_t{box->value()} + c->GetMargin(opposite) >= 100)
        SetSpin(box, c->GetMargin(side));
    else
        c->SetMargin(side, box->value());
}

// Every zoom control except the Allow box follows the Allow state.
void TFormPlotGeneral::EnableZoom(bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(CBAnimatedZoom), static_cast<QWidget*>(UDAniZoomSteps), static_cast<QWidget*>(UDMinPix),
          static_cast<QWidget*>(BZoomPen), static_cast<QWidget*>(BZoomColor), static_cast<QWidget*>(CBDir),
          static_cast<QWidget*>(CBZoomMouse), static_cast<QWidget*>(CBUpLeft)})
        w->setEnabled(on);
}

void TFormPlotGeneral::FormShow() {
    TCustomChart* c = Chart();
    if (!c) return;
    // An id with no radio button gives null, and the group is then left as it was.
    if (QAbstractButton* b = RGPanning->button(int(c->AllowPanning()))) b->setChecked(true);
    // Units and ranges are set before the four margin values, so a pixel margin outside 0..100 is
    // not clamped.
    CBMarUnits->setCurrentIndex(int(c->MarginUnits()));
    MarginRanges();
    UDTopMa->setValue(c->MarginTop());
    UDLeftMa->setValue(c->MarginLeft());
    UDBotMa->setValue(c->MarginBottom());
    UDRightMa->setValue(c->MarginRight());
    const TPlotZoom& z = c->Zoom();
    CBAllowZoom->setChecked(z.Allow);
    CBAnimatedZoom->setChecked(z.Animated);
    UDAniZoomSteps->setValue(z.AnimatedSteps);
    EnableZoom(z.Allow);
    UDMinPix->setValue(z.MinimumPixels);
    CBDir->setCurrentIndex(int(z.Direction));
    CBZoomMouse->setCurrentIndex(int(z.MouseButton));
    CBUpLeft->setChecked(z.UpLeftZooms);
    // The pen button is relinked to the zoom pen on each show, with the chart as owner.
    BZoomPen->LinkPen(TEditedObject::Part(static_cast<TChartPen*>(&c->Zoom().Pen()), static_cast<QObject*>(c)));
    CBScrollMouse->setCurrentIndex(int(c->ScrollMouseButton()));
    CBScrollMouse->setEnabled(c->AllowPanning() != pmNone);
    // The combo is filled and given the number of the chart's current cursor.
    FillCursorCombo(CBCursor, CursorNumberOf(c->cursor()));
}

}  // namespace cb::charteditors
