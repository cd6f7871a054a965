// Output of the plot panel: bitmaps, metafiles, the clipboard and printing.
#include "chart/panel/CustomPlotPanel.h"

#include "chart/canvas/Metafile.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PropertyRanges.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/ScopeGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace cb::chart {

namespace {
int MulDiv(int a, int b, int c) {
    // Computes a*b/c in double and rounds to nearest, so MulDiv(37, 300, 800) gives 14. A zero
    // divisor returns 0 instead of dividing.
    return c == 0 ? 0 : int(std::lround(double(a) * b / c));
}
}  // namespace

// --- output ---

void TCustomPlotPanel::DrawUnbuffered(cb::gfx::TCanvas* canvas, const TRect& r) {
    if (!FCanvas) return;
    const TOwnCanvas own(*this);
    const bool buffered = FCanvas->IsBuffered();
    // Buffering is off only for this draw; the guard restores the earlier state on exit, including
    // on an exception.
    FCanvas->SetBuffered(false);
    // A handler of the drawing may have taken the canvas out.
    auto restore = cb::rtl::OnScopeExit([&] {
        if (FCanvas) FCanvas->SetBuffered(buffered);
    });
    DrawOnCanvas(canvas, r);
}

void TCustomPlotPanel::DrawMetafiling(cb::gfx::TCanvas* canvas, const TRect& r) {
    if (!FCanvas) return;
    const TOwnCanvas own(*this);
    // Metafiling stays on for the unbuffered draw and is cleared by the guard, which checks
    // FCanvas again because a handler may have taken it out.
    FCanvas->SetMetafiling(true);
    auto restore = cb::rtl::OnScopeExit([&] {
        if (FCanvas) FCanvas->SetMetafiling(false);
    });
    DrawUnbuffered(canvas, r);
}

std::unique_ptr<cb::gfx::TBitmap> TCustomPlotPanel::DrawToBitmap(TColor background, const TRect& r,
                                                                 cb::gfx::TPixelFormat format) {
    // A reversed or empty rectangle clamps to 0 and returns a blank bitmap without drawing.
    const int w = std::max(0, r.Width());
    const int h = std::max(0, r.Height());
    // A full-3D canvas forces a 24-bit bitmap whatever format was asked for.
    auto bitmap = std::make_unique<cb::gfx::TBitmap>(w, h, FCanvas && FCanvas->IsFull3D() ? cb::gfx::pf24bit : format);
    if (w == 0 || h == 0) return bitmap;
    cb::gfx::TCanvas& c = bitmap->Canvas();
    if (background != clWhite) {
        c.Brush().SetColor(background);
        c.Brush().SetStyle(cb::gfx::bsSolid);
        c.FillRect({0, 0, w, h});
    }
    {
        const bool keep = FAutoRepaint;
        FAutoRepaint = false;
        // The inner block restores FAutoRepaint before the painter is released.
        auto restore = cb::rtl::OnScopeExit([&] { FAutoRepaint = keep; });
        DrawUnbuffered(&c, {0, 0, w, h});
    }
    c.ReleasePainter();
    return bitmap;
}

std::unique_ptr<TMetafile> TCustomPlotPanel::DrawToMetafile(bool enhanced, const TRect& r) {
    // The size uses absolute width and height, so a reversed rectangle gives the same size; the
    // drawing uses the normalised n.
    auto metafile = std::make_unique<TMetafile>(std::abs(r.Width()), std::abs(r.Height()), enhanced);
    const TRect n = NormalizeRect(r);
    if (n.Width() <= 0 || n.Height() <= 0) return metafile;
    const bool keep = FAutoRepaint;
    FAutoRepaint = false;
    auto restore = cb::rtl::OnScopeExit([&] { FAutoRepaint = keep; });
    {
        TMetafileCanvas recorder(*metafile);  // finishes the recording when it goes
        // The translation moves n's top-left to the metafile's origin; with n.Left=50, content at
        // x=50 is recorded at x=0.
        if (QPainter* p = recorder.Canvas().Painter()) p->translate(-n.Left, -n.Top);
        DrawMetafiling(&recorder.Canvas(), n);
    }
    return metafile;
}

void TCustomPlotPanel::AssignTo(cb::gfx::TBitmap& destination) {
    auto bitmap = DrawToBitmap(FSettings.Color, PanelRect(), cb::gfx::pfDevice);
    destination.Assign(*bitmap);
}

// A file or a copy is drawn whole, with the limit of exports: past it,
// EDrawingTooLong, and nothing is written or copied.
void TCustomPlotPanel::SaveBitmapFile(const std::string& fileName) {
    const TWholeDrawing whole(kNothingWritten);
    auto bitmap = DrawToBitmap(clWhite, PanelRect());
    // The file is always written as 24-bit, whatever format DrawToBitmap chose.
    bitmap->SetPixelFormat(cb::gfx::pf24bit);
    bitmap->SaveToFile(fileName);
}

void TCustomPlotPanel::CopyBitmapToClipboard() {
    CopyRectToClipboard(PanelRect());
}

void TCustomPlotPanel::CopyRectToClipboard(const TRect& r) {
    const TWholeDrawing whole(kNothingCopied);
    auto bitmap = DrawToBitmap(clWhite, r);
    // Without an application clipboard the bitmap is dropped without error.
    if (QClipboard* clip = QGuiApplication::clipboard()) clip->setImage(bitmap->Image());
}

// --- printing ---

void TCustomPlotPanel::CalcPrintExtents(TRect& r, const TRect& panelRect, int& windowWidth, int& windowHeight) const {
    const int pw = panelRect.Width();
    const int ph = panelRect.Height();
    // The panel shrinks by PrintResolution percent: pw=400 at 25 gives 400-100=300. The print
    // rectangle is then rescaled into that window, so a Left of 100 on a width of 800 becomes
    // MulDiv(100, 300, 800) = 38.
    windowWidth = pw - MulDiv(pw, FSettings.PrintResolution, 100);
    windowHeight = ph - MulDiv(ph, FSettings.PrintResolution, 100);
    const int rw = r.Width();
    const int rh = r.Height();
    r.Left = MulDiv(r.Left, windowWidth, rw);
    r.Right = MulDiv(r.Right, windowWidth, rw);
    r.Top = MulDiv(r.Top, windowHeight, rh);
    r.Bottom = MulDiv(r.Bottom, windowHeight, rh);
}

void TCustomPlotPanel::DrawOnPrinterCanvas(cb::gfx::TCanvas* canvas, const TRect& rect) {
    if (!canvas) return;
    TRect r = rect;
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    const int viewW = r.Width();
    const int viewH = r.Height();
    if (viewW <= 0 || viewH <= 0) return;
    int winW = 0, winH = 0;
    CalcPrintExtents(r, PanelRect(), winW, winH);
    // A PrintResolution of 100 or more leaves an empty or negative window, and nothing is printed.
    if (winW <= 0 || winH <= 0) return;
    QPainter* p = canvas->Painter();
    if (p) {
        p->save();
        // Scaling view over window maps the shrunken window back onto the page: a view of 800 over
        // a window of 300 scales by about 2.67.
        p->scale(double(viewW) / winW, double(viewH) / winH);
    }
    FPrinting = true;
    // The guard clears FPrinting and restores the painter even if the draw throws; FillPanelRect
    // reads Printing() during the draw.
    auto restore = cb::rtl::OnScopeExit([&] {
        FPrinting = false;
        if (p) p->restore();
    });
    const bool clip = ClippingAllowed();
    if (clip) canvas->PushClipRect(r);
    DrawMetafiling(canvas, r);
    if (clip) canvas->PopClip();
}

TRect TCustomPlotPanel::HeldPrintMargins(const TRect& margins) {
    TRect m = margins;
    // Each side is first clamped into kPercentRange.
    for (int* side : {&m.Left, &m.Top, &m.Right, &m.Bottom}) *side = kPercentRange.Hold(*side);
    // Two margins across or down take at most the whole page: the chart
    // keeps a size of zero or more (the first of the two is kept as given).
    m.Right = std::min(m.Right, 100 - m.Left);
    m.Bottom = std::min(m.Bottom, 100 - m.Top);
    return m;
}

TRect TCustomPlotPanel::PageRectFromMargins(const TRect& given, int pw, int ph, int dx, int dy) {
    // With no usable resolution, the whole page is returned with no margins.
    if (dx <= 0 || dy <= 0) return {0, 0, pw, ph};
    const TRect m = HeldPrintMargins(given);
    // Each side is its margin as a percent of the page: pw=800 with Left=15 gives 120. The dx
    // factors cancel apart from rounding.
    TRect r{Round(dx * (m.Left * (pw * 0.01 / dx))), Round(dy * (m.Top * (ph * 0.01 / dy))),
            pw - Round(dx * (m.Right * (pw * 0.01 / dx))), ph - Round(dy * (m.Bottom * (ph * 0.01 / dy)))};
    // Each side rounded on its own: margins of the whole page leave an
    // empty rectangle, never one of negative size.
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

TRect TCustomPlotPanel::PrintPageRect(QPrinter* printer) {
    // In proportional mode the stored margins are recomputed and overwritten on every call.
    if (FSettings.PrintProportional) FSettings.PrintMargins = ProportionalPrintMargins(printer);
    int pw, ph, dx, dy;
    if (printer) {
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        pw = page.width();
        ph = page.height();
        dx = dy = printer->resolution();
    } else {
        // Without a printer, the primary screen stands in at 96 dpi; with no screen, 1024×768 is
        // used.
        const QSize s = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
        pw = s.width();
        ph = s.height();
        dx = dy = 96;
    }
    return PageRectFromMargins(FSettings.PrintMargins, pw, ph, dx, dy);
}

TRect TCustomPlotPanel::ProportionalPrintMargins(int pageWidth, int pageHeight, double k) const {
    const TRect pr = PanelRect();
    const int w = pr.Width();
    const int h = pr.Height();
    // An empty panel or page has no proportion to keep.
    if (w <= 0 || h <= 0 || pageWidth <= 0 || pageHeight <= 0) return {15, 15, 15, 15};
    // (a - 30% of a) is the chart's extent along the long side between two 15% margins. Times x·k
    // it gives the extent the other way that keeps the panel's proportion. What remains of b is
    // halved into two margins. For example, page 1000×800 with panel 400×200 and k=1: 700×0.5=350,
    // (800-350)×100/800 rounds to 56, giving 28 top and bottom. A result below range is clamped
    // later by HeldPrintMargins.
    auto m = [k](double a, double b, double x) { return Round((b - (a - a * 30 * 0.01) * x * k) * 100 / b) / 2; };
    if (w > h) {
        const int tb = m(pageWidth, pageHeight, double(h) / w);
        return {15, tb, 15, tb};
    }
    const int lr = m(pageHeight, pageWidth, double(w) / h);
    return {lr, 15, lr, 15};
}

TRect TCustomPlotPanel::ProportionalPrintMargins(QPrinter* printer) const {
    if (printer) {
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        const int dy = printer->logicalDpiY();
        // k is the printer's horizontal over vertical logical dpi, and 1 when the vertical dpi is
        // zero.
        return ProportionalPrintMargins(page.width(), page.height(),
                                        dy > 0 ? double(printer->logicalDpiX()) / dy : 1.0);
    }
    const QSize s = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    return ProportionalPrintMargins(s.width(), s.height(), 1.0);
}

}  // namespace cb::chart
