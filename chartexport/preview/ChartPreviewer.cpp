#include "chartexport/preview/ChartPreviewer.h"

#include "chart/panel/CustomPlotPanel.h"
#include "chartexport/preview/ChartPreview.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/rtl/CallDepth.h"
#include "platform/rtl/ScopeGuard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>

namespace cb::chartexport {

TChartPreviewer::TChartPreviewer() = default;
TChartPreviewer::~TChartPreviewer() = default;

QPrinter& TChartPreviewer::Printer() {
    if (!FPrinter) FPrinter = NewChartPrinter();
    return *FPrinter;
}

void TChartPreviewer::SetChart(cb::chart::TCustomPlotPanel* chart) {
    if (chart == Chart()) return;
    FChart = chart;
}

cb::chart::TCustomPlotPanel* TChartPreviewer::Chart() const {
    // A chart freed while calls run reads as gone before it is deleted.
    cb::chart::TCustomPlotPanel* chart = FChart.data();
    return cb::desktop::IsGone(chart) ? nullptr : chart;
}

void TChartPreviewer::Execute() {
    // What a handler frees (the dialog on showing, say) waits until the
    // preview is over: first here, it ends last, after OnClose was told.
    const cb::rtl::TCallDepth call;
    auto* chart = Chart();
    if (!chart) return;
    Printer();
    cb::os::TModalDialog<TChartPreview> dialog;
    TChartPreview& form = *dialog;
    form.SetPrinter(FPrinter);
    FForm = &form;
    // This previewer may go while the dialog is up.
    const cb::rtl::TObjectRef<TChartPreviewer> alive(this);
    auto& options = cb::chart::PlotPanelOptions();
    const bool oldPrintPanel = options.PrintPanelBackground;
    const auto done = cb::rtl::OnScopeExit([&] {
        options.PrintPanelBackground = oldPrintPanel;
        if (!alive) return;
        // A handler may free this previewer (and with it the handler).
        if (const auto onClose = OnClose) {
            onClose(&form);
            if (!alive) return;
        }
        FForm = nullptr;
        if (auto* c = Chart()) {
            c->Invalidate();
            c->SetCancelMouse(true);
        }
    });
    if (!Title.empty()) form.setWindowTitle(QString::fromStdString(Title));
    TPlotPreviewPanel& panel = *form.PlotPreviewPanel1;
    panel.SetPanel(chart);
    panel.OnAfterDraw = [alive](TPlotPreviewPanel*) {
        if (alive && alive->OnAfterDraw) alive->OnAfterDraw();
    };
    if (WindowState == wsMaximized) form.setWindowState(Qt::WindowMaximized);
    form.Options = Options;
    panel.AllowResize = Options & cpoResizeChart;
    panel.AllowMove = Options & cpoMoveChart;
    chart->SetPrintProportional(chart->PrintProportional() && (Options & cpoProportional));
    panel.DragImage = Options & cpoDragChart;
    options.PrintPanelBackground = Options & cpoPrintPanel;
    panel.SetAsBitmap(Options & cpoAsBitmap);
    panel.SetPaperColor(PaperColor);
    if (const auto onShow = OnShow) onShow(&form);
    dialog.Run();
}

}  // namespace cb::chartexport
