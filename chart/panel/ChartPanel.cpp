/*
 * Implements the panel-level stages of the chart panel: the checked 3D percent, the palette
 * lookup, multi-line text measuring, page-range printing, the facing test of a depth plane and the
 * 3D sizes. Compute3DSizes reads the highest Z position and the Z order set by the levels above,
 * and printing drives SetPage, which those levels implement.
 */
#include "chart/panel/ChartPanel.h"

#include "chart/canvas/PlotCanvas3D.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/PrintJob.h"
#include "platform/rtl/ScopeGuard.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace cb::chart {

TChartPanel::TChartPanel(QWidget* parent) : TCustomPlotPanelExtended(parent) {}

TChartPanel::~TChartPanel() = default;

void TChartPanel::SetChart3DPercent(int v) {
    // A value outside 1 to 100 throws and leaves the percent as it was.
    if (v < 1 || v > 100) throw cb::rtl::Exception(FormatPlotText(TPlotText::msg3DPercent, {"1", "100"}));
    StoreIntegerAndInvalidate(FSettings.Chart3DPercent, v);
}

TColor TChartPanel::PaletteColor(int index) const {
    if (FSettings.Palette.empty()) return DefaultPaletteColor(index);
    const int n = int(FSettings.Palette.size());
    // Any index, negative included, wraps into the palette: with 3 colours, index -1 gives (-1 % 3
    // + 3) % 3 = 2.
    return FSettings.Palette[std::size_t((index % n + n) % n)];
}

int TChartPanel::MultiLineTextWidth(const std::string& text, int* lines) {
    int widest = 0, n = 0;
    TCanvas3D* c = Canvas();
    std::size_t start = 0;
    // Lines split at carriage returns, and a trailing return adds no empty line, so "a\rb\r"
    // counts 2. Without a reference canvas only the count is taken, and a passed draw deadline
    // stops the loop early.
    while (start <= text.size() && !DrawTimeIsUp()) {
        const std::size_t end = text.find('\r', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos && line.empty() && n > 0) break;
        ++n;
        if (c && c->ReferenceCanvas()) widest = std::max(widest, c->TextWidth(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lines) *lines = text.empty() ? 0 : n;
    return widest;
}

void TChartPanel::PrintPageRange(QPrinter& printer, int from, int to) {
    // A handler called while the pages print (a page change, a drawing) may
    // free the chart: it goes once the printing is over, which ends there.
    const cb::desktop::TWidgetBusy busy(*this);
    auto checkStays = [this] {
        if (Gone()) throw ChartException(kChartGoneWhilePrinting);
    };
    // Pages past the last would print the last one again.
    const int pages = NumPages();
    if (to <= 0 || to > pages) to = pages;
    if (from < 1) from = 1;
    if (from > to) return;
    if (!objectName().isEmpty()) printer.setDocName(objectName());
    // The page in force before printing is set back on every exit from here, a thrown failure
    // included.
    const int keep = FSettings.Page;
    const TRect r = PrintPageRect(&printer);
    auto restorePage = cb::rtl::OnScopeExit([&] { SetPage(keep); });
    const TWholeDrawing whole(kNothingPrinted);
    cb::gfx::PrintThroughTemporaryFile(printer, [&] {
        QPainter painter;
        if (!painter.begin(&printer)) throw ChartException("The printer could not be started.");
        // Until it is dismissed, a throw from any page aborts the job and ends the painter.
        auto abortJob = cb::rtl::OnScopeExit([&] {
            printer.abort();
            if (painter.isActive()) painter.end();
        });
        for (int p = from; p <= to; ++p) {
            SetPage(p);
            checkStays();
            cb::gfx::TCanvas canvas(&painter);
            DrawOnPrinterCanvas(&canvas, r);
            checkStays();
            // A new sheet is started only between pages, so the last page is not followed by a
            // blank sheet.
            if (p < to) printer.newPage();
        }
        abortJob.Dismiss();
        if (!painter.end()) throw ChartException("The printer could not finish the print job.");
    });
}

void TChartPanel::leaveEvent(QEvent* e) {
    TCustomPlotPanelExtended::leaveEvent(e);
    NotifyTools(csMouseLeave);
}

bool TChartPanel::DepthPlaneFacesViewer(int depth) {
    TPoint p[4];
    Canvas()->ProjectRectCorners(ChartRect(), depth, p);
    // Corners clockwise on the screen (y down): the plane shows its back.
    const long long cross =
        (long long)(p[1].X - p[0].X) * (p[2].Y - p[1].Y) - (long long)(p[1].Y - p[0].Y) * (p[2].X - p[1].X);
    return cross < 0;
}

void TChartPanel::ComputeInvertedRotation() {
    FInvertedRotation = false;
    if (View3D()) {
        const TView3DOptions& o = View3DOptions();
        // An orthogonal view inverts past an angle of 90; a perspective view inverts below a
        // rotation of 180.
        FInvertedRotation = o.Orthogonal() ? o.OrthoAngle() > 90 : o.Rotation() < 180;
    }
}

void TChartPanel::Compute3DSizes() {
    if (!View3D()) {
        FDepthPerSeries = FHeightPerSeries = 0;
        SetWidth3D(0);
        SetHeight3D(0);
        return;
    }
    // Chart3DPercent is taken per mille of the chart width, and doubled when the view is not
    // orthogonal: 15 on a 600-pixel chart gives 9 orthogonal, 18 otherwise.
    const double a = FSettings.Chart3DPercent * 0.001;
    const TView3DOptions& o = View3DOptions();
    FDepthPerSeries = Round(ChartWidth() * (o.Orthogonal() ? a : 2 * a));
    const double r = o.OrthoRatio();
    // A ratio above 1 shrinks the depth so the height, depth times ratio, stays near it: depth 18
    // with ratio 2 gives depth 9, height 18.
    if (r > 1) FDepthPerSeries = Round(FDepthPerSeries / r);
    FHeightPerSeries = Round(FDepthPerSeries * r);
    // With the Z order applied, each Z position up to the highest gets its own slice; otherwise
    // there is one.
    const int n = ApplyZOrder() ? std::max(1, FHighestZ + 1) : 1;
    SetHeight3D(n * FHeightPerSeries);
    SetWidth3D(n * FDepthPerSeries);
}

bool TChartPanel::ClipToChartBox() {
    if (!ClippingAllowed()) return false;
    TRect r = ChartRect();
    r.Bottom += 1;
    Canvas()->ClipToBox(r, 0, Width3D());
    return true;
}

void TChartPanel::AssignPanel(const TChartPanel& source) {
    FSettings = source.FSettings;
    TCustomPlotPanelExtended::Assign(source);
}

}  // namespace cb::chart
