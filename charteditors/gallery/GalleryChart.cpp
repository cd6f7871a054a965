/*
 * Draws one gallery cell as a TCustomChart stripped down to a thumbnail, with no legend, labels,
 * frame or zoom and a perspective 3D view. The owning panel switches it between ApplyFocusLook and
 * ApplyNormalLook. Those swap a gradient, bevel, bold title and, with FocusRotation, a turned
 * view. HasFocusLook reads that gradient back, so the gradient is the focus flag that
 * ApplyNormalLook and paintEvent test. Painting goes through the base chart, or with Smooth
 * through PaintSmooth's double-size bitmap, and then adds the sub-style arrow and hover frame on
 * top. Mouse and key input never reach the base chart's zoom or scroll; it becomes OnSelect,
 * OnChoose or the panel's HandleKey.
 */
#include "charteditors/gallery/GalleryChart.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/series/ChartSeries.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "platform/gfx/Bitmap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <charconv>
#include <system_error>

namespace cb::charteditors {

using namespace cb::chart;

namespace {
constexpr TColor clNavy = 0x800000;
constexpr TColor clGrey = 0x808080;
constexpr TColor clSilverColor = 0xC0C0C0;
constexpr TColor clWhiteColor = 0xFFFFFF;

// TColor keeps red in the low byte, then green, then blue, so clNavy 0x800000 becomes QColor(0, 0,
// 0x80).
QColor ToQColor(TColor c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
}  // namespace

TGalleryChart::TGalleryChart(TChartGalleryPanel* panel) : TCustomChart(panel), FPanel(panel) {
    Legend().SetVisible(false);
    LeftAxis().SetLabels(false);
    BottomAxis().SetLabels(false);
    Title().Font().SetColor(clNavy);
    Zoom().Animated = true;
    TView3DOptions& v = View3DOptions();
    v.SetOrthogonal(false);
    v.SetZoom(90);
    v.SetPerspective(55);
    // The resting 335 pairs with ApplyFocusLook's 345 and ApplyNormalLook's 335, so the focused
    // chart swings ten degrees and back.
    if (panel && panel->FocusRotation()) {
        v.SetRotation(335);
        v.SetElevation(350);
    }
    SetChart3DPercent(100);
    SetClipPoints(false);
    Frame().SetVisible(false);
    SetBevelWidth(2);
    SetBevelOuter(bvNone);
    for (TChartWall* w : {&LeftWall(), &BottomWall()}) {
        w->SetColor(clWhiteColor);
        w->SetSize(4);
        w->Pen().SetColor(clGrey);
    }
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

// Only disabling changes the look, with a grey title and walls and white axis pens; enabling again
// sets just the flag and the cursor.
void TGalleryChart::SetGalleryEnabled(bool on) {
    FEnabled = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    if (on) return;
    Title().Font().SetColor(clGrey);
    LeftWall().Pen().SetColor(clGrey);
    BottomWall().Pen().SetColor(clGrey);
    for (TChartAxis* a : {&LeftAxis(), &BottomAxis()}) {
        a->AxisPen().SetWidth(1);
        a->AxisPen().SetColor(clWhiteColor);
    }
}

void TGalleryChart::SetSmooth(bool on) {
    if (FSmooth == on) return;
    FSmooth = on;
    // Turning Smooth on leaves the labels alone, since PaintSmooth turns them on for each drawing;
    // turning it off hides them and lets the maximised state bring them back.
    if (!on && !FKeepLabels) {
        LeftAxis().SetLabels(false);
        BottomAxis().SetLabels(false);
        UpdateMaximisedLabels();
    }
    update();
}

void TGalleryChart::UpdateMaximisedLabels() {
    if (FKeepLabels || !AxisVisible()) return;
    const QWidget* form = window();
    LeftAxis().SetLabels(form && form != this && form->isMaximized());
    BottomAxis().SetLabels(LeftAxis().Labels());
}

void TGalleryChart::ResetMargins() {
    const int m = View3D() ? 4 : 5;
    for (int i = 0; i < 4; ++i) SetMargin(i, m);
}

void TGalleryChart::ApplyFocusLook(bool view3D) {
    TPlotGradient& g = Gradient();
    g.SetDirection(gdFromTopLeft);
    g.SetStartColor(clSilverColor);
    g.SetEndColor(clWhiteColor);
    g.SetVisible(true);
    if (FPanel && FPanel->FocusRotation()) {
        View3DOptions().SetRotation(345);
        if (NumberOfSeries() > 0) SeriesAt(0)->ApplyGallery3D(view3D);
    }
    Title().Font().SetStyle(cb::gfx::fsBold);
    Title().Font().SetColor(clBlack);
    Title().Font().SetSize(9);
    SetBevelOuter(bvRaised);
    // ApplyFocusLook uses OtherFocusReason so that this focus move does not make focusInEvent
    // raise OnSelect again.
    if (isVisible()) setFocus(Qt::OtherFocusReason);
    update();
}

void TGalleryChart::ApplyNormalLook(bool view3D) {
    if (!HasFocusLook()) return;
    Gradient().SetVisible(false);
    SetBevelOuter(bvNone);
    Title().Font().SetStyle(0);
    Title().Font().SetColor(FEnabled ? clNavy : clGrey);
    // The engine's default size text; one that is no size keeps the title's.
    const std::string& sizeText = PlotText(TPlotText::txtDefaultFontSize);
    int size = 0;
    const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // The whole text must parse. With "8" the title takes 8 points; "8pt", "0" or an empty text
    // leaves ApplyFocusLook's 9.
    if (ec == std::errc() && end == sizeText.data() + sizeText.size() && size > 0) Title().Font().SetSize(size);
    if (FPanel && FPanel->FocusRotation()) {
        View3DOptions().SetRotation(335);
        if (NumberOfSeries() > 0) SeriesAt(0)->ApplyGallery3D(view3D);
    }
    update();
}

TPoint TGalleryChart::ArrowOrigin() const {
    auto* self = const_cast<TGalleryChart*>(this);
    // Take a visible border 4 wide with a shadow of 3: w is 4 and s is 7, giving (8, height - 7).
    // Smooth halves both, giving (6, height - 3), to match the image shrunk from double size.
    int w = self->Border().Visible() ? self->Border().Width() : 0;
    int s = w;
    if (self->Shadow().Size() > 0) s += self->Shadow().Size();
    if (FSmooth) {
        s /= 2;
        w /= 2;
    }
    return {4 + w, height() - s};
}

void TGalleryChart::paintEvent(QPaintEvent* e) {
    if (FSmooth && width() > 0 && height() > 0)
        PaintSmooth();
    else
        TCustomChart::paintEvent(e);
    // A paint reached while PaintSmooth draws its bitmap adds no arrow or hover frame, so neither
    // ends up in the resampled image.
    if (FCreatingBitmap) return;
    if (HasFocusLook() && FPanel && FPanel->DisplaySub()) PaintArrow();
    if (FHover) PaintHoverFrame(true);
}

// Drawn at twice the size and resampled; the title is drawn afterwards at
// its own size so that it stays readable.
void TGalleryChart::PaintSmooth() {
    FCreatingBitmap = true;
    // Nothing changed here for the drawing asks for another paint.
    const bool repaint = AutoRepaint();
    SetAutoRepaint(false);
    // At twice the size the labels fit.
    const bool leftLabels = LeftAxis().Labels(), bottomLabels = BottomAxis().Labels();
    LeftAxis().SetLabels(true);
    BottomAxis().SetLabels(true);
    const bool titleVisible = Title().Visible();
    Title().SetVisible(false);
    // Margin 1 is widened only for the big drawing. ResetMargins later sets all four to 4 or 5,
    // not to their earlier values.
    SetMargin(1, 30);
    cb::gfx::TBitmap small(width(), height(), cb::gfx::pf24bit);
    try {
        std::unique_ptr<cb::gfx::TBitmap> large =
            DrawToBitmap(Color(), TRect{0, 0, width() * 2, height() * 2}, cb::gfx::pf24bit);
        large->Canvas().ReleasePainter();
        SmoothStretch(*large, small, false);
        small.Canvas().ReleasePainter();
    } catch (...) {
        small.Image().fill(ToQColor(Color() == clNone ? clWhiteColor : Color()));
    }
    Title().SetVisible(titleVisible);
    ResetMargins();
    LeftAxis().SetLabels(leftLabels);
    BottomAxis().SetLabels(bottomLabels);
    SetAutoRepaint(repaint);
    FCreatingBitmap = false;

    QPainter p(this);
    p.drawImage(0, 0, small.Image());
    // The title was hidden from the bitmap so it would not shrink. It is drawn here with its own
    // font, lines joined, in a 28-pixel band at the top.
    if (!titleVisible) return;
    QFont f(QString::fromStdString(Title().Font().Name()));
    f.setPointSize(Title().Font().Size());
    f.setBold(Title().Font().Bold());
    p.setFont(f);
    p.setPen(ToQColor(Title().Font().Color()));
    QString text;
    for (const std::string& line : Title().Text()) {
        if (!text.isEmpty()) text += '\n';
        text += QString::fromStdString(line);
    }
    p.drawText(QRect(0, 2, width(), 28), Qt::AlignHCenter | Qt::AlignTop, text);
}

void TGalleryChart::PaintArrow() {
    const TPoint o = ArrowOrigin();
    QPainter p(this);
    // With a black brush this mode inverts what lies beneath, so the downward triangle, 7 wide and
    // 4 high, shows on any background.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPoint tri[3] = {{o.X, o.Y - 8}, {o.X + 7, o.Y - 8}, {o.X + 3, o.Y - 4}};
    p.drawPolygon(tri, 3);
}

void TGalleryChart::PaintHoverFrame(bool on) {
    QPainter p(this);
    const int r = width() - 1, b = height() - 1;
    // Light top and left edges with grey right and bottom edges make a raised frame; with on false
    // the chart colour paints over it.
    p.setPen(ToQColor(on ? clWhiteColor : Color()));
    p.drawLine(0, b, 0, 0);
    p.drawLine(0, 0, r, 0);
    p.setPen(ToQColor(on ? clGrey : Color()));
    p.drawLine(r, 0, r, b);
    p.drawLine(r, b, 0, b);
}

// Gallery charts are not zoomed or scrolled: a click selects, a double
// click chooses.
void TGalleryChart::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (FEnabled && e->button() == Qt::LeftButton && OnSelect) OnSelect(this);
}

void TGalleryChart::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    if (!FEnabled || e->button() != Qt::LeftButton) return;
    if (OnSelect) OnSelect(this);
    if (OnChoose) OnChoose(this);
}

// Move and release are swallowed as well, so the base chart never starts a zoom rectangle or a
// scroll.
void TGalleryChart::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
}
void TGalleryChart::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
}
void TGalleryChart::wheelEvent(QWheelEvent* e) {
    e->ignore();
}

void TGalleryChart::keyPressEvent(QKeyEvent* e) {
    // In a sub-style pop-up the key is ignored and goes on to the parent widget.
    if (FPanel && !FPanel->IsSubGallery())
        FPanel->HandleKey(e->key(), e->modifiers());
    else
        e->ignore();
}

void TGalleryChart::focusInEvent(QFocusEvent* e) {
    TCustomChart::focusInEvent(e);
    // ActiveWindowFocusReason comes from the window regaining focus and does not select again. A
    // click or Tab does select.
    if (FEnabled && OnSelect && e->reason() != Qt::OtherFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        OnSelect(this);
}

void TGalleryChart::enterEvent(QEnterEvent* e) {
    TCustomChart::enterEvent(e);
    if (!FEnabled) return;
    FHover = true;
    update();
}

void TGalleryChart::leaveEvent(QEvent* e) {
    if (FHover) {
        FHover = false;
        update();
    }
    TCustomChart::leaveEvent(e);
}

}  // namespace cb::charteditors
