/*
 * Draws a print preview: a paper rectangle with the printer page's proportions fitted into the
 * widget, its shadow, and each listed chart drawn inside its margin rectangle as it prints, with
 * dotted guide lines at the first chart's image edges. Each paint recomputes the paper and image
 * rectangles in UpdateLayout and caches the sheet in a pixmap, so a drag that moves only the guide
 * lines repaints just those. Mouse drags on the image's edges, corners or inside change the first
 * chart's print margins in whole percents and report them through OnChangeMargins. Print sends the
 * same per-chart drawing to the printer, each chart at its own page rectangle.
 */
#include "chartexport/preview/PlotPreviewPanel.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/Metafile.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/canvas/StylePaint.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotResources.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chart/style/PlotGradient.h"
#include "chartexport/core/PlotExportFormat.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/PrintJob.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeGuard.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace cb::chartexport {

using cb::gfx::TRect;

namespace {

constexpr int kNear = 4;  // pixels around an edge that grab it

// The preview's charts, each held by a guard for a walk that paints them.
std::vector<QPointer<cb::chart::TCustomPlotPanel>> HeldPanels(const TPlotPanelsList& panels) {
    const std::vector<cb::chart::TCustomPlotPanel*> items = panels.Panels();
    // Each raw pointer becomes a QPointer, which reads null if that panel is deleted while the
    // walk draws the others.
    return {items.begin(), items.end()};
}

// a * b / c rounded, held to what an int holds.
int MulDiv(int a, int b, int c) {
    // A zero divisor gives -1 instead of dividing; e.g. MulDiv(250, 2480, 3508) is round(176.74),
    // which is 177.
    if (c == 0) return -1;
    const double v = std::round(static_cast<double>(a) * b / c);
    return static_cast<int>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// Nearest integer, halves to even.
int RoundEven(double v) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

bool Near(int a, int b) {
    // The difference is taken in 64 bits, so edges near the int limits cannot overflow.
    return std::abs(std::int64_t(a) - b) <= kNear;
}

// Whether a panel clips what it draws while it prints.
bool ClipsWhenPrinted(cb::chart::TCustomPlotPanel& panel) {
    // Only a canvas that is not full 3D clips, and then only while the global ClipWhenPrinting
    // option is on.
    return panel.Canvas() && !panel.Canvas()->IsFull3D() && cb::chart::PlotPanelOptions().ClipWhenPrinting;
}

QRect ToQRect(const TRect& r) {
    // TRect holds right and bottom edges, whereas QRect takes a width and a height.
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

constexpr cb::gfx::TColor kPaperShadowColor = 0x808080;
constexpr int kPaperShadowSize = 4;

}  // namespace

TPreviewChartPen::TPreviewChartPen(cb::chart::TChangeEvent onChange) : TChartPen(std::move(onChange)) {
    cb::chart::WithoutChangeEvent(*this, [this] {
        SetStyle(cb::gfx::psDot);
        SetSmallDots(true);
    });
}

TPlotPreviewPanel::TPlotPreviewPanel(QWidget* parent)
    : QWidget(parent), TFreeableWidget(this), FMargins([this] { update(); }), FPaperShadow([this] { update(); }),
      FGradient(std::make_unique<cb::chart::TPlotGradient>([this] { update(); })) {
    // The default and the current settings get the same colour and size, so the paper shadow
    // starts out at its defaults.
    FPaperShadow.SetDefaultColor(kPaperShadowColor);
    FPaperShadow.SetDefaultSize(kPaperShadowSize);
    cb::chart::TPlotShadow shadow;
    shadow.SetColor(kPaperShadowColor);
    shadow.SetSize(kPaperShadowSize);
    FPaperShadow.Assign(shadow);
    resize(432, 312);
    // Tracking lets mouseMoveEvent run with no button held, so the cursor can change over edges
    // before a drag.
    setMouseTracking(true);
}

TPlotPreviewPanel::~TPlotPreviewPanel() = default;

void TPlotPreviewPanel::SetAsBitmap(bool on) {
    if (FAsBitmap == on) return;
    FAsBitmap = on;
    update();
}

void TPlotPreviewPanel::SetMargins(const cb::gfx::TPen& pen) {
    FMargins.Assign(pen);  // repaints when it changed
}

void TPlotPreviewPanel::SetPaperShadow(const cb::chart::TPlotShadow& shadow) {
    if (FPaperShadow.Settings() == shadow.Settings()) return;
    FPaperShadow.Assign(shadow);
    update();
}

void TPlotPreviewPanel::SetShowImage(bool on) {
    if (FShowImage == on) return;
    FShowImage = on;
    update();
}

void TPlotPreviewPanel::SetSmoothBitmap(bool on) {
    if (FSmoothBitmap == on) return;
    FSmoothBitmap = on;
    update();
}

void TPlotPreviewPanel::SetOrientation(TPlotPreviewPanelOrientation o) {
    if (FOrientation == o) return;
    FOrientation = o;
    update();
}

void TPlotPreviewPanel::SetPaperColor(cb::gfx::TColor c) {
    if (FPaperColor == c) return;
    FPaperColor = c;
    update();
}

cb::chart::TCustomPlotPanel* TPlotPreviewPanel::Panel() const {
    return FPanels.First();
}

void TPlotPreviewPanel::SetPanel(cb::chart::TCustomPlotPanel* panel) {
    // The preview itself is refused as a panel, since it would then draw itself.
    if (panel == Panel() || static_cast<QWidget*>(panel) == this) return;
    // Null removes the first panel. Any other panel moves to the front, where it becomes the one
    // that margins, drags and the title act on.
    if (!panel)
        FPanels.Delete(0);
    else
        FPanels.MakeFirst(panel);
    // A canvas that renders a full 3D scene is shown through a bitmap.
    if (auto* first = Panel(); first && first->Canvas()) SetAsBitmap(first->Canvas()->IsFull3D());
    update();
}

void TPlotPreviewPanel::AddPanel(cb::chart::TCustomPlotPanel* panel) {
    // Nothing repaints when Add refuses the panel as null or already listed.
    if (static_cast<QWidget*>(panel) == this || !FPanels.Add(panel)) return;
    update();
}

void TPlotPreviewPanel::SetPrinter(std::shared_ptr<QPrinter> printer) {
    FPrinter = std::move(printer);
    update();
}

QPrinter& TPlotPreviewPanel::Printer() {
    if (FPrinter) return *FPrinter;
    // The own printer is made on first use, and only when no shared printer was set.
    if (!FOwnPrinter) FOwnPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FOwnPrinter;
}

bool TPlotPreviewPanel::HasPrinter() {
    // A shared printer that writes to a file or to PDF counts even with no printer installed;
    // otherwise any installed printer counts.
    if (FPrinter && (!FPrinter->outputFileName().isEmpty() || FPrinter->outputFormat() == QPrinter::PdfFormat))
        return true;
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void TPlotPreviewPanel::ApplyOrientation() {
    // ppoDefault leaves the printer's orientation as it is.
    if (!HasPrinter() || FOrientation == ppoDefault) return;
    Printer().setPageOrientation(FOrientation == ppoPortrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

TRect TPlotPreviewPanel::PaperRectFor(int w, int h, int cw, int ch) {
    TRect r;
    // The page and the client are compared through cross products in 64 bits. A relatively taller
    // page fills the client's height less a tenth above and below; otherwise it fills the width
    // less a tenth at each side. E.g. page 2480×3508 in a 432×312 client: top 31, height
    // 312−62=250, width 177, left (432−177)/2=127.
    if (static_cast<long long>(w) * ch < static_cast<long long>(h) * cw) {
        r.Top = RoundEven(ch / 10.0);
        const int height = ch - RoundEven(ch / 5.0);
        const int width = h <= 0 ? cw : MulDiv(height, w, h);
        r.Left = (cw - width) / 2;
        r.Right = r.Left + width;
        r.Bottom = r.Top + height;
    } else {
        r.Left = RoundEven(cw / 10.0);
        const int width = cw - RoundEven(cw / 5.0);
        const int height = w <= 0 ? ch : MulDiv(width, h, w);
        r.Top = (ch - height) / 2;
        r.Right = r.Left + width;
        r.Bottom = r.Top + height;
    }
    return r;
}

TRect TPlotPreviewPanel::CalcPaperRect() {
    // The orientation is applied first, so the page layout read below is the chosen one.
    ApplyOrientation();
    int w = 0, h = 0;
    if (HasPrinter()) {
        // The page's printable area in device pixels at the printer's resolution sets the paper's
        // proportions.
        const QRect page = Printer().pageLayout().paintRectPixels(Printer().resolution());
        w = page.width();
        h = page.height();
    } else {
        // Without a printer the screen's proportions are used, or 1024×768 when there is no
        // screen.
        const QSize s = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
        w = s.width();
        h = s.height();
    }
    return PaperRectFor(w, h, width(), height());
}

TRect TPlotPreviewPanel::CalcImageRect(const TRect& paper, cb::chart::TCustomPlotPanel* panel) {
    // A preview without a panel uses 15 percent on every side.
    TRect m{15, 15, 15, 15};
    if (panel) {
        // Proportional margins are recomputed for the printer and stored on the panel before they
        // are read back.
        if (panel->PrintProportional() && HasPrinter())
            panel->SetPrintMargins(panel->ProportionalPrintMargins(&Printer()));
        m = panel->PrintMargins();
    }
    // As the printed page takes them.
    m = cb::chart::TCustomPlotPanel::HeldPrintMargins(m);
    const int pw = paper.Width();
    const int ph = paper.Height();
    // Margins are percents of the paper's width and height; e.g. paper 177 wide with a left margin
    // of 15 puts the image MulDiv(15,177,100)=27 pixels in.
    TRect r{paper.Left + MulDiv(m.Left, pw, 100), paper.Top + MulDiv(m.Top, ph, 100),
            paper.Right - MulDiv(m.Right, pw, 100), paper.Bottom - MulDiv(m.Bottom, ph, 100)};
    // Margins that take the whole page, each rounded on its own, may
    // overlap by a pixel: the image is then empty, not of negative size.
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

int TPlotPreviewPanel::ZoneAt(int x, int y) const {
    const TRect& r = FImageRect;
    // Corners are tested before edges, so a point near both grabs the corner. An edge zone runs
    // along the whole line of that edge, not just the image's extent, and the inside counts as a
    // move only with AllowMove.
    int zone = pdzNone;
    if (Near(x, r.Left) && Near(y, r.Top))
        zone = pdzTopLeft;
    else if (Near(x, r.Left) && Near(y, r.Bottom))
        zone = pdzBottomLeft;
    else if (Near(x, r.Right) && Near(y, r.Top))
        zone = pdzTopRight;
    else if (Near(x, r.Right) && Near(y, r.Bottom))
        zone = pdzBottomRight;
    else if (Near(x, r.Left))
        zone = pdzLeft;
    else if (Near(x, r.Right))
        zone = pdzRight;
    else if (Near(y, r.Top))
        zone = pdzTop;
    else if (Near(y, r.Bottom))
        zone = pdzBottom;
    else if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom && AllowMove)
        zone = pdzMove;
    // With AllowResize off, every edge and corner zone becomes none, and only a move can remain.
    if (zone != pdzNone && zone != pdzMove && !AllowResize) zone = pdzNone;
    return zone;
}

// The panel drawn as it prints (marked as printing, so that what it leaves
// off a printed page, such as its own background, is left off here too),
// clipped to the image where it allows clipping on a printer.
void TPlotPreviewPanel::DrawPanelInto(QPainter& painter, cb::chart::TCustomPlotPanel* panel, const TRect& image) {
    TRect size = image;
    int w = 0, h = 0;
    // CalcPrintExtents gives the panel's print size in w and h; with either not positive nothing
    // is drawn.
    panel->CalcPrintExtents(size, panel->PanelRect(), w, h);
    if (w <= 0 || h <= 0) return;
    const QRect target(image.Left, image.Top, image.Width(), image.Height());
    painter.save();
    const auto restore = cb::rtl::OnScopeExit([&] { painter.restore(); });
    if (FAsBitmap) {
        // At the panel's print size on the paper's colour, then stretched.
        cb::gfx::TBitmap bitmap(w, h, cb::gfx::pf24bit);
        if (FPaperColor != cb::gfx::clWhite) {
            bitmap.Canvas().Brush().SetColor(FPaperColor);
            bitmap.Canvas().Brush().SetStyle(cb::gfx::bsSolid);
            bitmap.Canvas().FillRect({0, 0, w, h});
        }
        {
            // Auto repaint is off only for the drawing, and the guard restores it even if drawing
            // throws.
            const bool repaint = panel->AutoRepaint();
            panel->SetAutoRepaint(false);
            const auto back = cb::rtl::OnScopeExit([&] { panel->SetAutoRepaint(repaint); });
            panel->DrawOnPrinterCanvas(&bitmap.Canvas(), TRect{0, 0, w, h});
        }
        bitmap.Canvas().ReleasePainter();
        // Smoothing scales the image beforehand with a smooth transform. Otherwise drawImage
        // stretches it into the target rectangle.
        if (FSmoothBitmap)
            painter.drawImage(target.topLeft(),
                              bitmap.Image().scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        else
            painter.drawImage(target, bitmap.Image());
    } else {
        // Recorded at the panel's print size, then stretched onto the image.
        cb::chart::TMetafile metafile(w, h, true);
        {
            const bool repaint = panel->AutoRepaint();
            panel->SetAutoRepaint(false);
            const auto back = cb::rtl::OnScopeExit([&] { panel->SetAutoRepaint(repaint); });
            // The recorder's scope ends before Picture is read, so the recording is complete when
            // it is replayed.
            cb::chart::TMetafileCanvas recorder(metafile);  // finishes the recording when it goes
            panel->DrawOnPrinterCanvas(&recorder.Canvas(), TRect{0, 0, w, h});
        }
        // Replaying a picture scales it by the device's resolution over the
        // picture's: that is taken out again.
        const QPicture& picture = metafile.Picture();
        const QPaintDevice* device = painter.device();
        const double rx = device ? double(picture.logicalDpiX()) / device->logicalDpiX() : 1.0;
        const double ry = device ? double(picture.logicalDpiY()) / device->logicalDpiY() : 1.0;
        painter.translate(target.topLeft());
        // E.g. at equal resolutions rx is 1, and a 1770-wide recording shown 177 wide scales by
        // 0.1.
        painter.scale(rx * target.width() / metafile.Width(), ry * target.height() / metafile.Height());
        painter.drawPicture(0, 0, picture);
    }
}

// Clipped to its image where the panel clips as it prints, else to the
// paper.
void TPlotPreviewPanel::DrawPanel(QPainter& painter, cb::chart::TCustomPlotPanel* panel) {
    // The image is computed per panel, since each panel has its own margins.
    const TRect image = CalcImageRect(FPaperRect, panel);
    if (!FShowImage || image.Width() <= 0 || image.Height() <= 0) return;
    painter.save();
    const auto restore = cb::rtl::OnScopeExit([&] { painter.restore(); });
    painter.setClipRect(ToQRect(ClipsWhenPrinted(*panel) ? image : FPaperRect));
    DrawPanelInto(painter, panel, image);
}

void TPlotPreviewPanel::UpdateLayout() {
    FPaperRect = CalcPaperRect();
    // OnGetPaperRect is called with the computed paper before the image is derived from it.
    if (OnGetPaperRect) cb::rtl::CallOut(OnGetPaperRect, this, FPaperRect);
    // While dragging, the image follows the mouse, not the margins.
    if (FDragging == pdzNone) FImageRect = CalcImageRect(FPaperRect, Panel());
}

void TPlotPreviewPanel::PaintBackground(QPainter& painter) {
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The gradient is drawn only when it is visible and the widget has a positive size; otherwise
    // the plain window colour stays.
    if (!FGradient->Visible() || width() <= 0 || height() <= 0) return;
    // The chart engine's gradient, drawn as a chart's background is.
    const cb::gfx::TRect r{0, 0, width(), height()};
    cb::gfx::TBitmap bitmap(r.Right, r.Bottom);
    {
        cb::chart::TView3DOptions options;
        cb::chart::TPlotCanvas3D canvas;
        canvas.SetBuffered(false);
        canvas.BeginDraw(&bitmap.Canvas(), &options, cb::gfx::FromQColor(palette().color(QPalette::Window)), false, r);
        canvas.SetProjectionCenter(0, r, r);
        canvas.RestoreDefaults();
        cb::chart::PaintGradient(canvas, *FGradient, r);
    }
    bitmap.Canvas().ReleasePainter();
    painter.drawImage(0, 0, bitmap.Image());
}

bool TPlotPreviewPanel::event(QEvent* event) {
    return TakeEvent(event, [&] { return QWidget::event(event); });
}

void TPlotPreviewPanel::PaintSheet(QPainter& painter) {
    PaintBackground(painter);
    {
        // The paper and its shadow, drawn as a chart draws its shapes.
        cb::gfx::TCanvas canvas(&painter);
        cb::chart::TView3DOptions options;
        cb::chart::TPlotCanvas3D plot;
        plot.SetBuffered(false);
        const TRect client{0, 0, width(), height()};
        plot.BeginDraw(&canvas, &options, cb::gfx::FromQColor(palette().color(QPalette::Window)), false, client);
        plot.SetProjectionCenter(0, client, client);
        plot.RestoreDefaults();
        plot.Brush().SetColor(FPaperColor);
        plot.Brush().SetStyle(cb::gfx::bsSolid);
        // The paper is filled in the paper colour, then its shadow drawn beside it.
        plot.DrawRectangle(FPaperRect);
        cb::chart::PaintShadow(plot, FPaperShadow, FPaperRect);
        plot.RestoreDefaults();
    }
    // A chart's paint handlers may free another chart of the preview, which
    // reads as gone while its deletion waits.
    for (const QPointer<cb::chart::TCustomPlotPanel>& p : HeldPanels(FPanels)) {
        if (cb::desktop::IsGone(p)) continue;
        // A panel that throws is skipped, so the charts after it still draw.
        try {
            DrawPanel(painter, p);
        } catch (const std::exception&) {
            // A panel that cannot draw leaves its place empty.
        }
    }
}

// Lines across the whole paper at the image's edges, in not-xor: over the
// paper in the pen's colour, over the chart its inverse.
void TPlotPreviewPanel::DrawGuideLines(QPainter& painter) {
    if (!FMargins.Visible()) return;
    cb::gfx::TCanvas canvas(&painter);
    cb::chart::TView3DOptions options;
    cb::chart::TPlotCanvas3D plot;
    plot.SetBuffered(false);
    const TRect client{0, 0, width(), height()};
    plot.BeginDraw(&canvas, &options, FPaperColor, false, client);
    plot.SetProjectionCenter(0, client, client);
    plot.SelectPen(FMargins);
    plot.Pen().SetMode(cb::gfx::pmNotXor);
    plot.Brush().SetColor(FPaperColor);
    plot.Brush().SetStyle(cb::gfx::bsClear);
    plot.SetBackgroundMode(cb::gfx::TRANSPARENT);
    const TRect& paper = FPaperRect;
    const TRect& image = FImageRect;
    // The left and top lines sit one pixel outside the image and the right and bottom on its
    // edges. Each runs from one pixel inside the paper's near edge to its far edge.
    plot.DrawLine(image.Left - 1, paper.Top + 1, image.Left - 1, paper.Bottom);
    plot.DrawLine(image.Right, paper.Top + 1, image.Right, paper.Bottom);
    plot.DrawLine(paper.Left + 1, image.Top - 1, paper.Right, image.Top - 1);
    plot.DrawLine(paper.Left + 1, image.Bottom, paper.Right, image.Bottom);
    // Mode and background go back to the defaults once the lines are drawn.
    plot.SetBackgroundMode(cb::gfx::OPAQUE);
    plot.Pen().SetMode(cb::gfx::pmCopy);
}

void TPlotPreviewPanel::paintEvent(QPaintEvent*) {
    // Paper and image are recomputed every paint, so a printer or orientation change shows at the
    // next repaint.
    UpdateLayout();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // While only the guide lines follow a drag, the sheet stays as it was.
    const bool linesOnly = FDragging != pdzNone && !DragImage && FSheet.size() == pixels;
    if (!linesOnly) {
        // The pixmap is remade only when its device-pixel size changes; e.g. a 432×312 widget at
        // ratio 2 needs 864×624.
        if (FSheet.size() != pixels) FSheet = QPixmap(pixels);
        FSheet.setDevicePixelRatio(ratio);
        QPainter sheet(&FSheet);
        PaintSheet(sheet);
    }
    QPainter painter(this);
    // Guide lines go on top of the cached sheet and are never painted into it, so a lines-only
    // paint can reuse the sheet.
    painter.drawPixmap(0, 0, FSheet);
    DrawGuideLines(painter);
    // OnAfterDraw runs only after a full sheet paint, not for guide-line-only paints.
    if (!linesOnly && OnAfterDraw) cb::rtl::CallOut(OnAfterDraw, this);
}

void TPlotPreviewPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Clearing the drag first makes UpdateLayout take the image from the margins instead of
    // keeping a rectangle from an earlier drag.
    FDragging = pdzNone;
    UpdateLayout();
    FDragging = ZoneAt(p.x(), p.y());
    // A drag changes the margins of the edges it moves and no other.
    if (auto* panel = Panel()) FStartMargins = cb::chart::TCustomPlotPanel::HeldPrintMargins(panel->PrintMargins());
    // A move keeps the press point and the image, so later positions are offsets from them.
    if (FDragging == pdzMove) {
        FOldMouse = p;
        FOldImage = FImageRect;
    }
    QWidget::mousePressEvent(event);
}

void TPlotPreviewPanel::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    const TRect& paper = FPaperRect;
    // Positions off the paper change neither the cursor nor the drag.
    if (x < paper.Left || x > paper.Right || y < paper.Top || y > paper.Bottom) return;
    if (FDragging == pdzNone) {
        switch (ZoneAt(x, y)) {
        case pdzLeft:
        case pdzRight:
            setCursor(Qt::SplitHCursor);
            break;
        case pdzTop:
        case pdzBottom:
            setCursor(Qt::SplitVCursor);
            break;
        case pdzMove:
            setCursor(cb::chart::ScreenCursor(cb::chart::crPlotHand));
            break;
        case pdzTopLeft:
        case pdzBottomRight:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case pdzTopRight:
        case pdzBottomLeft:
            setCursor(Qt::SizeBDiagCursor);
            break;
        default:
            unsetCursor();
        }
        return;
    }
    TRect& r = FImageRect;
    // Each edge may move only within the paper and must stay on its own side of the opposite edge.
    // E.g. with the image's right edge at 280, dragging the left edge to x 290 is refused and the
    // left edge stays put.
    const bool left = paper.Left <= x && x < r.Right;
    const bool top = paper.Top <= y && y < r.Bottom;
    const bool right = r.Left < x && x <= paper.Right;
    const bool bottom = r.Top < y && y <= paper.Bottom;
    switch (FDragging) {
    case pdzLeft:
        if (left) r.Left = x;
        break;
    case pdzTop:
        if (top) r.Top = y;
        break;
    case pdzRight:
        if (right) r.Right = x;
        break;
    case pdzBottom:
        if (bottom) r.Bottom = y;
        break;
    case pdzTopLeft:
        if (left && top) r.Left = x, r.Top = y;
        break;
    case pdzTopRight:
        if (right && top) r.Right = x, r.Top = y;
        break;
    case pdzBottomLeft:
        if (left && bottom) r.Left = x, r.Bottom = y;
        break;
    case pdzBottomRight:
        if (right && bottom) r.Right = x, r.Bottom = y;
        break;
    case pdzMove: {
        // The chart keeps its size: a move that would take a corner off the
        // paper is not made at all.
        const std::int64_t newLeft =
            std::max<std::int64_t>(paper.Left, std::int64_t(x) + FOldImage.Left - FOldMouse.x());
        // The image is shifted by the mouse's travel since the press, its left and top held to the
        // paper; the right and bottom then follow to keep the size.
        const std::int64_t newTop = std::max<std::int64_t>(paper.Top, std::int64_t(y) + FOldImage.Top - FOldMouse.y());
        const std::int64_t newRight = FOldImage.Right + newLeft - FOldImage.Left;
        const std::int64_t newBottom = FOldImage.Bottom + newTop - FOldImage.Top;
        const auto inside = [&](std::int64_t px, std::int64_t py) {
            return px >= paper.Left && px <= paper.Right && py >= paper.Top && py <= paper.Bottom;
        };
        if (inside(newLeft, newTop) && inside(newRight, newBottom))
            r = TRect{int(newLeft), int(newTop), int(newRight), int(newBottom)};
        break;
    }
    default:
        break;
    }
    // Margins are recomputed after each step of a drag, even when the step was refused.
    UpdateMargins();
    update();
}

void TPlotPreviewPanel::UpdateMargins() {
    auto* panel = Panel();
    if (!panel) return;
    const int pw = FPaperRect.Width();
    const int ph = FPaperRect.Height();
    if (pw <= 0 || ph <= 0) return;
    // A drag sets explicit margins, so proportional printing is turned off.
    panel->SetPrintProportional(false);
    // Margins are whole percents: each edge the drag moves takes the
    // percent nearest to where it is, and the others keep theirs, so that
    // drag after drag the chart does not creep or shrink by their rounding.
    // A move keeps the chart's size in percent: what one side's margin
    // gains, the other's loses.
    const int left = MulDiv(FImageRect.Left - FPaperRect.Left, 100, pw);
    // E.g. paper left 127 and width 177 with the image's left edge at 160 gives
    // MulDiv(33,100,177), which is 19 percent.
    const int top = MulDiv(FImageRect.Top - FPaperRect.Top, 100, ph);
    const int right = MulDiv(FPaperRect.Right - FImageRect.Right, 100, pw);
    const int bottom = MulDiv(FPaperRect.Bottom - FImageRect.Bottom, 100, ph);
    TRect m = FStartMargins;
    switch (FDragging) {
    case pdzLeft:
        m.Left = left;
        break;
    case pdzTop:
        m.Top = top;
        break;
    case pdzRight:
        m.Right = right;
        break;
    case pdzBottom:
        m.Bottom = bottom;
        break;
    case pdzTopLeft:
        m.Left = left, m.Top = top;
        break;
    case pdzTopRight:
        m.Right = right, m.Top = top;
        break;
    case pdzBottomLeft:
        m.Left = left, m.Bottom = bottom;
        break;
    case pdzBottomRight:
        m.Right = right, m.Bottom = bottom;
        break;
    case pdzMove: {
        // E.g. start margins of 15 left and 15 right give 30 across. A left of 22 then leaves 8 on
        // the right, and left is clamped to 0..30.
        const int across = FStartMargins.Left + FStartMargins.Right;
        const int down = FStartMargins.Top + FStartMargins.Bottom;
        m.Left = std::clamp(left, 0, across);
        m.Right = across - m.Left;
        m.Top = std::clamp(top, 0, down);
        m.Bottom = down - m.Top;
        break;
    }
    default:
        break;
    }
    // Passed through HeldPrintMargins, as CalcImageRect does, before being stored and reported.
    m = cb::chart::TCustomPlotPanel::HeldPrintMargins(m);
    panel->SetPrintMargins(m);
    // OnChangeMargins gets true with the margins just stored on the panel.
    if (OnChangeMargins) cb::rtl::CallOut(OnChangeMargins, this, true, m);
}

void TPlotPreviewPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (auto* panel = Panel()) panel->SetCancelMouse(false);
    QWidget::mouseReleaseEvent(event);
    // Ending a drag repaints the whole sheet, since linesOnly no longer holds.
    if (FDragging != pdzNone) {
        FDragging = pdzNone;
        update();
    }
}

void TPlotPreviewPanel::Print() {
    // An empty preview prints nothing and starts no job.
    if (FPanels.Count() == 0) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = cb::rtl::OnScopeExit([] { QGuiApplication::restoreOverrideCursor(); });
    // Orientation is applied before the page layout is used by the job.
    ApplyOrientation();
    QPrinter& printer = Printer();
    std::string title = Title;
    // Without a title, the first panel's object name names the document.
    if (title.empty() && Panel()) title = Panel()->objectName().toStdString();
    printer.setDocName(QString::fromStdString(title));
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingPrinted);
    cb::gfx::PrintThroughTemporaryFile(printer, [&] {
        QPainter painter;
        // A job that cannot start throws EExportError naming the printer and the title.
        if (!painter.begin(&printer))
            throw EExportError("The printer \"" + printer.printerName().toStdString() +
                               "\" could not start the print job \"" + title + "\"");
        try {
            // Every live panel is drawn with the same painter at its own page rectangle.
            for (const QPointer<cb::chart::TCustomPlotPanel>& p : HeldPanels(FPanels))
                if (!cb::desktop::IsGone(p)) DrawPanelInto(painter, p, p->PrintPageRect(&printer));
        } catch (...) {
            // On any failure the job is aborted and the painter ended before the error is
            // rethrown.
            printer.abort();
            if (painter.isActive()) painter.end();
            throw;
        }
        // OnAfterDraw runs after all panels are drawn, while the painter is still open.
        if (OnAfterDraw) cb::rtl::CallOut(OnAfterDraw, this);
        // A job that cannot finish throws as well.
        if (!painter.end())
            throw EExportError("The printer \"" + printer.printerName().toStdString() +
                               "\" could not finish the print job \"" + title + "\"");
    });
}

}  // namespace cb::chartexport
