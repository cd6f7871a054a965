#include "chart/panel/CustomPlotPanel.h"
#include "platform/rtl/Event.h"

#include "chart/canvas/PlotCanvas3D.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PropertyRanges.h"
#include "chart/style/ChartBrush.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/BoundedStep.h"
#include "platform/rtl/ScopeGuard.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cb::chart {

TPlotMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

unsigned ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons buttons) {
    unsigned s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

TPlotPanelOptions& PlotPanelOptions() {
    static TPlotPanelOptions options;
    return options;
}

TCustomPlotPanel::TCustomPlotPanel(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    resize(400, 250);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FToolkitCanvas = std::make_unique<cb::gfx::TCanvas>();
    FView3DOptions = std::make_unique<TView3DOptions>([this] { SettingChanged(); });
    auto canvas = std::make_unique<TPlotCanvas3D>();
    canvas->OnRepaintRequest = [this] { Invalidate(); };  // part: the panel owns its canvas
    canvas->AttachCanvas(FToolkitCanvas.get());
    FCanvas = std::move(canvas);
    FShadow = std::make_unique<TPlotShadow>([this] { SettingChanged(); });
    FBorder = std::make_unique<TChartHiddenPen>([this] { SettingChanged(); });
    WithoutChangeEvent(*FBorder, [this] { FBorder->SetEndStyle(cb::gfx::esFlat); });
    FSavedCursor = cursor();
}

TCustomPlotPanel::~TCustomPlotPanel() {
    FDestroying = true;
    FCanvas.reset();
}

void TCustomPlotPanel::SetBorderRound(int v) {
    v = kBorderRoundRange.Hold(v);
    if (FSettings.BorderRound != v) {
        FSettings.BorderRound = v;
        if (!FLoading) ApplyRoundRegion();
        Invalidate();
    }
}

void TCustomPlotPanel::SetMargin(int index, int value) {
    if (index < 0 || index > 3) return;
    StoreIntegerAndInvalidate(FSettings.Margins[index], kMarginRange.Hold(value));
}

void TCustomPlotPanel::SetPrintMargins(const TRect& r) {
    FSettings.PrintMargins = HeldPrintMargins(r);
}

void TCustomPlotPanel::SetPrintResolution(int v) {
    FSettings.PrintResolution = kPrintResolutionRange.Hold(v);
}

void TCustomPlotPanel::SetMarginUnits(TPlotUnits u) {
    StoreAndInvalidate(FSettings.MarginUnits, u);
}

void TCustomPlotPanel::SetMonochrome(bool on) {
    if (FCanvas) FCanvas->SetMonochromeMode(on);
}

void TCustomPlotPanel::SetShadow(const TPlotShadow& s) {
    // The shadow it has already costs no new drawing.
    if (FShadow->Settings() == s.Settings()) return;
    FShadow->Assign(s);
    Invalidate();
}

void TCustomPlotPanel::SetView3D(bool on) {
    if (FSettings.View3D == on) return;
    FSettings.View3D = on;
    Invalidate();
    TPlotView3DEvent event;
    BroadcastEvent(event);
}

void TCustomPlotPanel::SetView3DOptions(const TView3DOptions& o) {
    if (FView3DOptions->Settings() == o.Settings()) return;
    FView3DOptions->Assign(o);
    Invalidate();
}

void TCustomPlotPanel::SetColor(TColor c) {
    // A number that is no colour leaves the colour as it was.
    if (FSettings.Color == c || !kColorRange.Holds(std::int64_t(c))) return;
    // Without a colour the window is transparent: what lies below shows.
    const bool none = c == clNone;
    if (none != (FSettings.Color == clNone)) {
        setAttribute(Qt::WA_OpaquePaintEvent, !none);
        setAttribute(Qt::WA_TranslucentBackground, none);
    }
    FSettings.Color = c;
    Invalidate();
}
void TCustomPlotPanel::SetBevelInner(TPanelBevel b) {
    StoreAndInvalidate(FSettings.BevelInner, b);
}
void TCustomPlotPanel::SetBevelOuter(TPanelBevel b) {
    StoreAndInvalidate(FSettings.BevelOuter, b);
}
void TCustomPlotPanel::SetBevelWidth(int w) {
    StoreAndInvalidate(FSettings.BevelWidth, kPanelBevelRange.Hold(w));
}
void TCustomPlotPanel::SetBorderWidth(int w) {
    StoreAndInvalidate(FSettings.BorderWidth, kPanelBevelRange.Hold(w));
}

bool TCustomPlotPanel::CanvasInUse() const {
    return FCanvas && std::find(FCanvasesInUse.begin(), FCanvasesInUse.end(), FCanvas.get()) != FCanvasesInUse.end();
}

void TCustomPlotPanel::DrawOverShownPicture(const std::function<void(TCanvas3D&)>& draw) {
    if (!FCanvas || FPrinting) return;
    if (CanvasInUse()) {
        draw(*FCanvas);
        return;
    }
    auto* screen = dynamic_cast<TPlotCanvas3D*>(FCanvas.get());
    cb::gfx::TBitmap* kept = screen ? screen->Buffer() : nullptr;
    if (!kept || kept->Empty() || !screen->IsBuffered() || screen->IsDirty()) return;
    cb::gfx::TCanvas* attached = screen->ReferenceCanvas();
    screen->AttachCanvas(&kept->Canvas());
    draw(*screen);
    kept->Canvas().ReleasePainter();
    screen->AttachCanvas(attached);
    update();
}

std::unique_ptr<TCanvas3D> TCustomPlotPanel::TakeCanvas() {
    // A canvas taken is the caller's: it keeps nothing of the panel (the
    // repaint it asks for, the 3D settings, the panel's own device), which
    // may go before it; a panel given it back binds it again.
    const auto cutLoose = [this](std::unique_ptr<TCanvas3D> canvas) {
        if (!canvas) return canvas;
        if (auto* screen = dynamic_cast<TPlotCanvas3D*>(canvas.get())) screen->OnRepaintRequest = nullptr;
        if (canvas->View3DOptions() == FView3DOptions.get()) canvas->SetView3DOptions(nullptr);
        if (canvas->ReferenceCanvas() == FToolkitCanvas.get()) canvas->AttachCanvas(nullptr);
        return canvas;
    };
    if (!CanvasInUse()) return cutLoose(std::move(FCanvas));
    // The drawing under way ends on the canvas it began with.
    FCanvasTaken = true;
    if (FPendingCanvas) return cutLoose(std::move(FPendingCanvas));
    auto copy = std::make_unique<TPlotCanvas3D>();
    copy->AssignSettings(*FCanvas);
    return copy;
}

void TCustomPlotPanel::ReplaceCanvas(std::unique_ptr<TCanvas3D> canvas) {
    if (!canvas) return;
    // The drawing under way ends on the canvas it began with.
    if (CanvasInUse()) {
        FPendingCanvas = std::move(canvas);
        FCanvasTaken = false;
        return;
    }
    canvas->AttachCanvas(FToolkitCanvas.get());
    canvas->SetView3DOptions(FView3DOptions.get());
    if (FCanvas) {
        const bool keep = FAutoRepaint;
        FAutoRepaint = false;
        canvas->AssignSettings(*FCanvas);
        FAutoRepaint = keep;
    }
    // part: the panel owns its canvas
    if (auto* screen = dynamic_cast<TPlotCanvas3D*>(canvas.get())) screen->OnRepaintRequest = [this] { Invalidate(); };
    FCanvas = std::move(canvas);
    if (FAutoRepaint) Invalidate();
}

void TCustomPlotPanel::SetBuffered(bool on) {
    if (FCanvas) FCanvas->SetBuffered(on);
}

void TCustomPlotPanel::DrawContents(const TRect&) {}

void TCustomPlotPanel::SettingChanged() {
    Invalidate();
}

TRect TCustomPlotPanel::PanelRect() const {
    if (!parentWidget()) return {0, 0, width(), height()};
    const QRect r = rect();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TCustomPlotPanel::Invalidate() {
    if (!FAutoRepaint) return;
    if (FCanvas) FCanvas->MarkDirty();
    update();
}

// Swaps in a canvas of the panel's settings for a drawing asked for while the
// panel's canvas draws, and puts the panel's canvas and layout back after it.
TCustomPlotPanel::TOwnCanvas::TOwnCanvas(TCustomPlotPanel& panel) : FPanel(panel) {
    if (!panel.CanvasInUse()) return;
    std::unique_ptr<TCanvas3D> own;
    FWaiting = panel.FPendingCanvas != nullptr;
    if (FWaiting)
        own = std::move(panel.FPendingCanvas);
    else
        own = std::make_unique<TPlotCanvas3D>();
    own->AttachCanvas(panel.FToolkitCanvas.get());
    {
        const bool keep = std::exchange(panel.FAutoRepaint, false);
        own->AssignSettings(*panel.FCanvas);
        panel.FAutoRepaint = keep;
    }
    own->SetBuffered(false);
    FSaved = std::exchange(panel.FCanvas, std::move(own));
    FBounds = panel.FChartBounds;
    FRect = panel.FChartRect;
    FCutShort = panel.FLastDrawCutShort;
}

TCustomPlotPanel::TOwnCanvas::~TOwnCanvas() {
    if (!FSaved) return;
    std::unique_ptr<TCanvas3D> drawn = std::exchange(FPanel.FCanvas, std::move(FSaved));
    // The canvas that waited waits again, unless another took its place or
    // it was taken meanwhile (then the handler holds another canvas).
    if (FWaiting && drawn && !FPanel.FPendingCanvas && !FPanel.FCanvasTaken) FPanel.FPendingCanvas = std::move(drawn);
    FPanel.FChartBounds = FBounds;
    FPanel.FChartRect = FRect;
    FPanel.FLastDrawCutShort = FCutShort;
    FPanel.NormalizeChartRect();
}

TCustomPlotPanel::TCanvasInUse::TCanvasInUse(TCustomPlotPanel& panel) : FBusy(panel), FPanel(panel) {
    FPanel.FCanvasesInUse.push_back(FPanel.FCanvas.get());
}

TCustomPlotPanel::TCanvasInUse::~TCanvasInUse() {
    FPanel.FCanvasesInUse.pop_back();
    if (!FPanel.FCanvasesInUse.empty()) return;
    if (FPanel.FPendingCanvas)
        FPanel.ReplaceCanvas(std::move(FPanel.FPendingCanvas));
    else if (std::exchange(FPanel.FCanvasTaken, false))
        FPanel.FCanvas.reset();
}

void TCustomPlotPanel::DrawOnCanvas(cb::gfx::TCanvas* canvas, const TRect& r) {
    // An empty panel has nothing to draw (and nothing to divide by).
    if (!FCanvas || !canvas || r.Width() <= 0 || r.Height() <= 0) return;
    // A handler called while the chart draws may free it: it goes once the
    // drawing is over.
    const cb::desktop::TWidgetBusy busy(*this);
    const TOwnCanvas own(*this);
    if (!FCanvasesInUse.empty()) ++FNestedDrawings;
    const TCanvasInUse use(*this);
    const TDrawDeadline deadline;
    // A drawing asked for by one of this drawing's handlers lays the chart
    // out for its own picture: this one is then drawn once more.
    for (int pass = 0;; ++pass) {
        const int nested = FNestedDrawings;
        DrawPass(canvas, r, deadline);
        if (nested == FNestedDrawings || pass == 1) break;
    }
    FCanvas->EndDraw(canvas, FToolkitCanvas.get(), r);
    if (FLastDrawCutShort && TWholeDrawing::Asked()) throw EDrawingTooLong(TWholeDrawing::TooLongText());
}

void TCustomPlotPanel::DrawPass(cb::gfx::TCanvas* canvas, const TRect& r, const TDrawDeadline& deadline) {
    FChartBounds = FCanvas->BeginDraw(canvas, FView3DOptions.get(), FSettings.Color, FSettings.View3D, r);
    // With the erase-background option the window's own background is
    // painted first on the screen, as a window is erased before it paints:
    // a panel without colour shows it where the chart draws nothing.
    if (PlotPanelOptions().EraseBackground && canvas == FToolkitCanvas.get()) {
        FCanvas->Brush().SetStyle(cb::gfx::bsSolid);
        FCanvas->Brush().SetColor(cb::gfx::FromQColor(palette().color(backgroundRole())));
        FCanvas->FillBackground(r);
    }
    // A program may set any int as a margin or a frame width: the sums are
    // formed in 64 bits and each edge is held to 65,536 pixels beyond the
    // bounds, where nothing of the chart shows any more.
    std::int64_t frame = FSettings.BorderWidth;
    if (FSettings.BevelInner != bvNone) frame += FSettings.BevelWidth;
    if (FSettings.BevelOuter != bvNone) frame += FSettings.BevelWidth;
    if (FBorder->Visible()) frame += std::max(1, FBorder->Width());  // width 0 still covers a pixel
    const int w = FChartBounds.Width();
    const int h = FChartBounds.Height();
    auto margin = [&](int index, int extent) -> std::int64_t {
        const std::int64_t m = FSettings.Margins[index];
        return FSettings.MarginUnits == muPixels ? m : m * extent / 100;
    };
    constexpr int kBeyond = 1 << 16;
    auto edge = [](std::int64_t v, int low, int high) {
        return cb::rtl::HoldInRange(v, low - kBeyond, high + kBeyond);
    };
    const TRect& b = FChartBounds;
    FChartRect.Left = edge(b.Left + margin(0, w) + frame, b.Left, b.Right);
    FChartRect.Top = edge(b.Top + margin(1, h) + frame, b.Top, b.Bottom);
    FChartRect.Right = edge(b.Right - margin(2, w) - frame, b.Left, b.Right);
    FChartRect.Bottom = edge(b.Bottom - margin(3, h) - frame, b.Top, b.Bottom);
    NormalizeChartRect();
    DrawContents(FChartBounds);
    FLastDrawCutShort = deadline.CutShort();
    // A picture asked for whole is not handed on cut short.
    const bool whole = TWholeDrawing::Asked();
    if (FLastDrawCutShort && !whole) DrawCutShortNotice();
}

// Says in the picture's top left corner that the drawing stopped at its
// deadline, so a part of the chart is missing.
void TCustomPlotPanel::DrawCutShortNotice() {
    TCanvas3D& c = *FCanvas;
    while (c.ClipDepth() > 0) c.RemoveClip();
    c.RestoreDefaults();
    const std::string text = kCutShortText;
    const int w = c.TextWidth(text), h = c.TextHeight(text);
    const TRect box{FChartBounds.Left + 4, FChartBounds.Top + 4, FChartBounds.Left + 4 + w + 10,
                    FChartBounds.Top + 4 + h + 6};
    c.Brush().SetColor(kCutShortColor);
    c.Brush().SetStyle(cb::gfx::bsSolid);
    c.DrawRectangle(box);
    c.SetBackgroundMode(1);
    c.SetTextAlignment(cb::gfx::TA_LEFT | cb::gfx::TA_TOP);
    c.OutputText(box.Left + 5, box.Top + 3, text);
}

void TCustomPlotPanel::NormalizeChartRect() {
    FChartRect.Left = std::max(FChartRect.Left, FChartBounds.Left);
    FChartRect.Top = std::max(FChartRect.Top, FChartBounds.Top);
    if (FChartRect.Right < FChartRect.Left)
        FChartRect.Right = FChartRect.Left + 1;
    else if (FChartRect.Right == FChartRect.Left)
        FChartRect.Right = FChartRect.Left + width();
    if (FChartRect.Bottom < FChartRect.Top)
        FChartRect.Bottom = FChartRect.Top + 1;
    else if (FChartRect.Bottom == FChartRect.Top)
        FChartRect.Bottom = FChartRect.Top + height();
    FChartWidth = FChartRect.Width();
    FChartHeight = FChartRect.Height();
    FChartXCenter = (FChartRect.Left + FChartRect.Right) / 2;
    FChartYCenter = (FChartRect.Top + FChartRect.Bottom) / 2;
}

bool TCustomPlotPanel::ClippingAllowed() {
    if (!FCanvas || FCanvas->IsFull3D()) return false;
    if (FPrinting) return PlotPanelOptions().ClipWhenPrinting;
    if (FCanvas->Metafiling()) return PlotPanelOptions().ClipWhenMetafiling;
    return true;
}

TPoint TCustomPlotPanel::CursorClientPos() const {
    const QPoint p = mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

void TCustomPlotPanel::SelectBrushOverBackground(TColor color, const TChartBrush& brush, TColor background) {
    if (!FCanvas) return;
    if (brush.Style() != cb::gfx::bsSolid && color == background) color = background == clBlack ? clWhite : clBlack;
    FCanvas->AssignBrushColor(brush, color, background);
}

void TCustomPlotPanel::AnnounceGoing() {
    if (FGoingAnnounced || FDestroying) return;
    TPlotPanelGoing going;
    BroadcastEvent(going);
    FGoingAnnounced = true;
}

void TCustomPlotPanel::BroadcastEvent(TPlotEvent& event) {
    if (FDestroying || FGoingAnnounced) return;
    event.Sender = this;
    const bool isMouse = dynamic_cast<TPlotMouseEvent*>(&event) != nullptr;
    // Listeners may remove themselves, or others (a listener that frees
    // another): walk a copy and skip those no longer listed. One may free
    // the panel: the telling ends there. A panel already taken away is
    // telling its going, which every listener hears.
    const bool going = Gone();
    const cb::desktop::TWidgetAlive<TCustomPlotPanel> self(this);
    const QPointer<TCustomPlotPanel> held(this);
    const cb::rtl::TCallDepth call;
    const std::vector<TPlotEventListener*> items = FListeners.Items();
    for (TPlotEventListener* l : items) {
        const auto& now = FListeners.Items();
        if (std::find(now.begin(), now.end(), l) == now.end()) continue;
        l->HandleEvent(event);
        if (!held || (!going && !self) || FDestroying || (isMouse && FCancelMouse)) break;
    }
}

void TCustomPlotPanel::BroadcastMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x, int y) {
    if (FListeners.Empty()) return;
    TPlotMouseEvent e;
    e.Kind = kind;
    e.Button = button;
    e.Shift = shift;
    e.X = x;
    e.Y = y;
    BroadcastEvent(e);
}

// --- frame ---

void TCustomPlotPanel::DrawPanelBevel(TPanelBevel kind, TRect& r, int cornerSize, int width) {
    if (kind == bvNone || !FCanvas) return;
    const TColor colors[2] = {clBtnHighlight, clBtnShadow};
    const TColor tl = colors[kind == bvLowered ? 1 : 0];
    const TColor br = colors[kind == bvRaised ? 1 : 0];
    if (cornerSize <= 0) {
        FCanvas->DrawBevelFrame(r, tl, br, width);
    } else {
        FCanvas->Pen().SetColor(tl);
        FCanvas->DrawRoundedRect(r.Left, r.Top, r.Right, r.Bottom, cornerSize, cornerSize);
        cb::gfx::InflateRect(r, -std::int64_t(width), -std::int64_t(width));
    }
}

void TCustomPlotPanel::DrawPanelFrame(TRect& r) {
    if (!FCanvas) return;
    FCanvas->DisableRotation();
    FCanvas->Brush().SetStyle(cb::gfx::bsClear);
    if (FBorder->Visible()) {
        FCanvas->SelectPen(*FBorder);
        int n;
        if (FBorder->SmallDots())
            n = 1;
        else {
            const int w = std::max(1, FBorder->Width());
            const int h = (w - 1) / 2;
            if (w >= 2) {
                r.Left += h + ((w - 1) % 2);
                r.Top += h + ((w - 1) % 2);
                r.Right -= h - (h % 2);
                r.Bottom -= h - (h % 2);
                n = h - (h % 2);
            } else {
                n = w - 1;
            }
        }
        if (FSettings.BorderRound <= 0) {
            FCanvas->DrawRect(r.Left, r.Top, r.Right, r.Bottom);
            if (!FBorder->SmallDots()) ++n;
        } else {
            --r.Right;
            --r.Bottom;
            FCanvas->DrawRoundedRect(r.Left, r.Top, r.Right, r.Bottom, FSettings.BorderRound, FSettings.BorderRound);
        }
        cb::gfx::InflateRect(r, -n, -n);
    }
    if (!(FPrinting && !PlotPanelOptions().PrintPanelBackground)) {
        cb::gfx::TPen& pen = FCanvas->Pen();
        pen.SetStyle(cb::gfx::psSolid);
        pen.SetWidth(1);
        pen.SetMode(cb::gfx::pmCopy);
        DrawPanelBevel(FSettings.BevelOuter, r, FSettings.BorderRound, FSettings.BevelWidth);
        if (FSettings.BorderWidth != 0)
            FCanvas->DrawBevelFrame(r, FSettings.Color, FSettings.Color, FSettings.BorderWidth);
        DrawPanelBevel(FSettings.BevelInner, r, FSettings.BorderRound, FSettings.BevelWidth);
    }
    FCanvas->EnableRotation();
}

void TCustomPlotPanel::ApplyRoundRegion() {
    if (!parentWidget() || FRounding) return;
    FRounding = true;
    if (FSettings.BorderRound > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width(), height()), FSettings.BorderRound / 2.0, FSettings.BorderRound / 2.0);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
    update();
    FRounding = false;
}

// --- painting and events ---

bool TCustomPlotPanel::event(QEvent* e) {
    if (!Counts(e)) return QWidget::event(e);
    const cb::desktop::TWidgetBusy busy(*this);
    return QWidget::event(e);
}

void TCustomPlotPanel::paintEvent(QPaintEvent*) {
    if (FPrinting || !FCanvas) return;
    QPainter painter(this);
    FToolkitCanvas->Attach(&painter);
    FCanvas->AttachCanvas(FToolkitCanvas.get());
    if (!FCanvas->ShowBufferIfValid()) {
        const QRect c = rect();
        const TScreenDrawing screen;
        // A handler of the drawing that fails leaves the picture as far as
        // it got; the failure is said once, after the paint, and again only
        // when a later paint fails otherwise.
        try {
            DrawOnCanvas(FToolkitCanvas.get(), {0, 0, c.width(), c.height()});
            FPaintFailure.clear();
        } catch (const std::exception& ex) {
            if (FPaintFailure != ex.what()) {
                FPaintFailure = ex.what();
                QTimer::singleShot(0, this, [text = FPaintFailure] { ShowEngineError(text); });
            }
        }
    }
    // A handler of the drawing may have taken the canvas out.
    if (FCanvas) FCanvas->AttachCanvas(FToolkitCanvas.get());
    FToolkitCanvas->Attach(nullptr);
}

void TCustomPlotPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (FSettings.BorderRound > 0 && !FLoading) ApplyRoundRegion();
    Invalidate();
}

void TCustomPlotPanel::NotifyMouseDown(QMouseEvent* e, unsigned extraShift) {
    FCancelMouse = false;
    QWidget::mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    BroadcastMouse(meDown, ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()) | extraShift, p.x(), p.y());
}

void TCustomPlotPanel::mousePressEvent(QMouseEvent* e) {
    NotifyMouseDown(e, 0);
}

void TCustomPlotPanel::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    BroadcastMouse(meUp, ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomPlotPanel::mouseMoveEvent(QMouseEvent* e) {
    FCancelMouse = false;
    QWidget::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    BroadcastMouse(meMove, mbLeft, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomPlotPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    FCancelMouse = false;
    cb::rtl::CallOut(OnDblClick);
    // A handler that took the double click ends it quietly.
    if (FCancelMouse) {
        e->accept();
        return;
    }
    NotifyMouseDown(e, ssDouble);
}

void TCustomPlotPanel::leaveEvent(QEvent* e) {
    setCursor(FSavedCursor);
    QWidget::leaveEvent(e);
}

void TCustomPlotPanel::Loaded() {
    FLoading = false;
    FSavedCursor = cursor();
    if (FSettings.BorderRound > 0) ApplyRoundRegion();
}

bool TCustomPlotPanel::ReadLegacyProperty(const std::string& name, const std::string& value) {
    if (name == "BorderStyle") {
        FBorder->SetVisible(value == "bsSingle");
        return true;
    }
    return false;
}

void TCustomPlotPanel::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) Invalidate();
}

void TCustomPlotPanel::AdjustPenForPrinting(cb::gfx::TPen& pen) {
    // Width 0 is the printer's thinnest line, so dots stay fine on paper.
    if (FPrinting && PlotPanelOptions().PensOnPrinters && pen.Style() != cb::gfx::psSolid && pen.Width() == 1)
        pen.SetWidth(0);
}

void TCustomPlotPanel::Assign(const TCustomPlotPanel& s) {
    if (this == &s) return;
    // The colour and the corner size take effect on the window as their
    // setters give it (a transparent window, the round region).
    const TColor color = FSettings.Color;
    const int round = FSettings.BorderRound;
    FSettings = s.FSettings;
    FSettings.Color = color;
    FSettings.BorderRound = round;
    SetColor(s.FSettings.Color);
    SetBorderRound(s.FSettings.BorderRound);
    FBorder->Assign(*s.FBorder);
    SetBuffered(s.GetBuffered());
    SetMonochrome(s.Monochrome());
    FShadow->Assign(*s.FShadow);
    FView3DOptions->Assign(*s.FView3DOptions);
    Invalidate();
}

}  // namespace cb::chart
