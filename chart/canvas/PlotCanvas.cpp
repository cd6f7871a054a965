/*
 * Holds the shared part of every chart canvas. It keeps a list of all live canvases, selects chart
 * pens, brushes and fonts onto the attached platform canvas, and keeps count of nested
 * transparencies. It also draws bevel frames, measures text including its shadow, and pushes
 * clips. The pen, brush and font accessors dereference the attached platform canvas, so
 * AttachCanvas must come before any of them. A chart font points back to a single canvas while
 * each canvas points to its font; LetGoOfChartFont and ReleaseChartFont keep both sides consistent
 * through the live list. Each ClipTo... counts a push, so RemoveClip in derived canvases pops only
 * what this canvas pushed.
 */
#include "chart/canvas/PlotCanvas.h"

#include "chart/canvas/PlotBlend.h"
#include "chart/core/PlotGeometry.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/ChartPen.h"
#include "chart/style/PlotFont.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

namespace cb::chart {

namespace {

// Every chart canvas alive (drawing happens on the user-interface thread
// only). A chart font remembers one canvas, the one it tells as it goes; a
// font selected on several (a drawing inside another's) is let go by all
// of them when it goes.
std::vector<TPlotCanvas*>& LiveCanvases() {
    // A function-local static, so the list exists before the first canvas registers and is shared
    // by every canvas.
    static std::vector<TPlotCanvas*> canvases;
    return canvases;
}

// The canvas drops the chart font it holds in held; the font then remembers
// another canvas that holds it, or none.
void LetGoOfChartFont(const TPlotCanvas* canvas, TPlotFont*& held) {
    // held is cleared before the search below, so the canvas letting go is never picked as the new
    // holder, even while it is still in the live list as in RestoreDefaults.
    TPlotFont* font = std::exchange(held, nullptr);
    // A font that remembers a different canvas keeps it; only the remembered canvas has to hand
    // the font on.
    if (!font || font->Canvas() != canvas) return;
    // The font tells, as it goes, another canvas that still holds it.
    TPlotCanvas* holder = nullptr;
    // When several canvases hold the font, the last one in the list wins; with none, the font
    // remembers no canvas.
    for (TPlotCanvas* c : LiveCanvases())
        if (c->ChartFont() == font) holder = c;
    font->SetCanvas(holder);
}

}  // namespace

TPlotCanvas::TPlotCanvas() {
    LiveCanvases().push_back(this);
}

TPlotCanvas::~TPlotCanvas() {
    auto& live = LiveCanvases();
    // Removed first, so neither the search in LetGoOfChartFont nor a later ReleaseChartFont
    // reaches this canvas again.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    LetGoOfChartFont(this, FChartFont);
}

// Clears the pointer in every live canvas, not only this one, because the font tells only the one
// canvas it remembers.
void TPlotCanvas::ReleaseChartFont(const TPlotFont* font) {
    for (TPlotCanvas* c : LiveCanvases())
        if (c->FChartFont == font) c->FChartFont = nullptr;
}

void TPlotCanvas::AttachCanvas(cb::gfx::TCanvas* canvas) {
    // The clip count belongs to the attached platform canvas; switching canvases restarts it at
    // zero so RemoveClip never pops a clip on the new canvas that was not counted here.
    if (FCanvas != canvas) FClipCount = 0;
    FCanvas = canvas;
}

cb::gfx::TPen& TPlotCanvas::Pen() {
    return FCanvas->Pen();
}
cb::gfx::TBrush& TPlotCanvas::Brush() {
    return FCanvas->Brush();
}
cb::gfx::TFont& TPlotCanvas::Font() {
    return FCanvas->Font();
}

bool TPlotCanvas::NoteClipPopped() {
    // An unmatched pop returns false, so RemoveClip skips the platform pop.
    if (FClipCount <= 0) return false;
    --FClipCount;
    return true;
}

void TPlotCanvas::SelectPenWithColor(const cb::gfx::TPen& pen, TColor color) {
    // Monochrome output draws every pen in black, whatever colour is asked for.
    if (IsMonochrome()) color = clBlack;
    cb::gfx::TPen& p = Pen();
    const auto* chartPen = dynamic_cast<const TChartPen*>(&pen);
    // An invisible chart pen only clears the style; colour, width and mode stay as they were.
    if (chartPen && !chartPen->Visible()) {
        p.SetStyle(cb::gfx::psClear);
        return;
    }
    p.BeginUpdate();
    // Small dots apply only to chart pens and only on canvases that are not full 3D; a plain
    // platform pen always takes the else branch.
    if (chartPen && chartPen->SmallDots() && !IsFull3D()) {
        // Every other pixel, one pixel wide, drawn in the pen's mode.
        p.Assign(*CreateAlternateDotPen(color));
        p.SetMode(chartPen->Mode());
    } else {
        p.Assign(pen);
        p.SetColor(color);
    }
    p.EndUpdate();
}

std::unique_ptr<TPlotBlend> TPlotCanvas::BeginTransparency(const TRect& r, int percent) {
    auto blend = std::make_unique<TPlotBlend>(*this, r);
    // Keeps the low seven bits, giving 0..127: 100 stays 100, 150 becomes 22, -1 becomes 127.
    FTransparency = percent & 0x7F;
    // The blend is built first so its background copy is taken before anything transparent is
    // drawn; the caller owns it and hands it back to EndTransparency.
    FRunningBlends.emplace_back(reinterpret_cast<std::uintptr_t>(blend.get()), FTransparency);
    return blend;
}

void TPlotCanvas::EndTransparency(std::unique_ptr<TPlotBlend> blend) {
    int percent = FTransparency;
    const auto mine = [&](const std::pair<std::uintptr_t, int>& b) {
        return b.first == reinterpret_cast<std::uintptr_t>(blend.get());
    };
    // Searches from the innermost entry; a null blend or one without an entry is blended at the
    // current FTransparency. std::next(it).base() is the forward iterator of the same element.
    if (const auto it = std::find_if(FRunningBlends.rbegin(), FRunningBlends.rend(), mine);
        blend && it != FRunningBlends.rend()) {
        percent = it->second;
        FRunningBlends.erase(std::next(it).base());
    }
    if (blend) blend->DoBlend(percent);
    // Restores the enclosing percentage: outer 50, inner 30 blends the inner at 30 and leaves 50
    // in force. The blend is destroyed when the parameter goes out of scope.
    FTransparency = FRunningBlends.empty() ? 0 : FRunningBlends.back().second;
}

void TPlotCanvas::DrawBevelFrame(TRect& r, TColor topLeft, TColor bottomRight, int width) {
    cb::gfx::TPen& p = Pen();
    // Pen width and style are reset even when width is zero or negative, which leaves r untouched.
    p.SetWidth(1);
    p.SetStyle(cb::gfx::psSolid);
    if (width <= 0) return;
    // A line a pixel further in each time, while there is room for one;
    // the rectangle moves in by the whole width.
    std::int64_t left = r.Left, top = r.Top, right = std::int64_t(r.Right) - 1, bottom = std::int64_t(r.Bottom) - 1;
    // A too-small rectangle stops the rings early but still shrinks by the full width: {0,0,3,3}
    // with width 5 draws two rings and ends as {5,5,-2,-2}.
    for (int i = 0; i < width && left <= right && top <= bottom; ++i, ++left, ++top, --right, --bottom) {
        const int x0 = int(left), y0 = int(top), x1 = int(right), y1 = int(bottom);
        p.SetColor(topLeft);
        const TPoint a[3] = {{x0, y1}, {x0, y0}, {x1, y0}};
        DrawPolyline(a);
        p.SetColor(bottomRight);
        // The bottom line ends one pixel left of this ring's left edge, held at INT_MIN.
        const TPoint b[3] = {{x1, y0}, {x1, y1}, {int(std::max<std::int64_t>(left - 1, INT_MIN)), y1}};
        DrawPolyline(b);
    }
    cb::gfx::InflateRect(r, -std::int64_t(width), -std::int64_t(width));
}

int TPlotCanvas::TextWidth(const std::string& text) {
    const int w = FCanvas->TextWidth(text);
    if (!FChartFont || !FChartFont->ShadowIfAny()) return w;
    // A shadow widens the text on either side, so its absolute offset is added: 40 with a shadow
    // of -3 gives 43, capped at INT_MAX.
    return int(std::min<std::int64_t>(INT_MAX, w + std::llabs(FChartFont->ShadowIfAny()->HorizSize())));
}

int TPlotCanvas::TextHeight(const std::string& text) {
    const int h = FCanvas->TextHeight(text);
    if (!FChartFont || !FChartFont->ShadowIfAny()) return h;
    return int(std::min<std::int64_t>(INT_MAX, h + std::llabs(FChartFont->ShadowIfAny()->VertSize())));
}

void TPlotCanvas::ClipToRoundRect(const TRect& r, int cornerSize) {
    // One held value serves as both corner width and corner height.
    const int corner = HeldCoordinate(cornerSize);
    FCanvas->PushClipRoundRect(HeldRect(r), corner, corner);
    NoteClipPushed();
}

void TPlotCanvas::ClipToEllipse(const TRect& r, bool /*inverted*/) {
    // No caller asks for the outside of the ellipse; both clip to its inside.
    FCanvas->PushClipEllipse(HeldRect(r));
    NoteClipPushed();
}

void TPlotCanvas::ClipToPolygon(std::span<const TPoint> points) {
    std::vector<TPoint> held;
    held.reserve(points.size());
    for (const TPoint& p : points) held.push_back(HeldPoint(p));
    FCanvas->PushClipPolygon(held);
    NoteClipPushed();
}

void TPlotCanvas::RestoreDefaults() {
    cb::gfx::TPen& p = Pen();
    p.BeginUpdate();
    p.SetColor(clBlack);
    p.SetWidth(1);
    p.SetStyle(cb::gfx::psSolid);
    p.SetMode(cb::gfx::pmCopy);
    p.EndUpdate();
    cb::gfx::TBrush& b = Brush();
    b.SetBitmap(nullptr);
    b.SetColor(clWhite);
    b.SetStyle(cb::gfx::bsSolid);
    cb::gfx::TFont& f = Font();
    f.BeginUpdate();
    f.SetColor(clBlack);
    f.SetStyle(0);
    f.SetCharset(1);
    f.SetName(DefaultChartFontName());
    f.SetSize(DefaultChartFontSize());
    f.SetOrientation(0);
    f.EndUpdate();
    FCanvas->SetTextCharacterExtra(0);
    FTransparency = 0;
    // Dropping the chart font lets the next AssignFont select it afresh.
    LetGoOfChartFont(this, FChartFont);
    SetBackgroundColor(clWhite);
    SetBackgroundMode(cb::gfx::TRANSPARENT);
    SetTextAlignment(0);
}

void TPlotCanvas::SelectPen(const cb::gfx::TPen& pen) {
    SelectPenWithColor(pen, pen.Color());
}

void TPlotCanvas::AssignBrush(const TChartBrush& brush, TColor color) {
    AssignBrushColor(brush, color, brush.Color());
}

void TPlotCanvas::AssignBrushColor(const TChartBrush& brush, TColor color, TColor backgroundColor) {
    // Monochrome forces a white fill; an image brush ignores color altogether.
    if (IsMonochrome()) color = clWhite;
    cb::gfx::TBrush& b = Brush();
    // A non-empty image wins over style and colour; it is drawn with an opaque background, whose
    // colour is set unless backgroundColor is clNone.
    if (brush.HasImage() && !const_cast<TChartBrush&>(brush).Image().Empty()) {
        b.SetStyle(cb::gfx::bsSolid);
        b.SetBitmap(&const_cast<TChartBrush&>(brush).Image());
        SetBackgroundMode(cb::gfx::OPAQUE);
        if (backgroundColor != clNone) SetBackgroundColor(backgroundColor);
        return;
    }
    b.SetBitmap(nullptr);
    if (b.Color() != color) b.SetColor(color);
    if (b.Style() != brush.Style()) b.SetStyle(brush.Style());
    // clNone switches the background to transparent mode instead of setting a colour.
    if (backgroundColor == clNone)
        SetBackgroundMode(cb::gfx::TRANSPARENT);
    else {
        SetBackgroundMode(cb::gfx::OPAQUE);
        SetBackgroundColor(backgroundColor);
    }
}

void TPlotCanvas::SetDarkerFill(TColor color, int amount) {
    const TColor c = DarkenColor(color, amount);
    if (Brush().Style() == cb::gfx::bsSolid)
        Brush().SetColor(c);
    else
        SetBackgroundColor(c);
}

void TPlotCanvas::AssignFont(TPlotFont& font) {
    cb::gfx::TFont& f = Font();
    // The chart font is first set to the canvas font's pixels per inch, without raising its change
    // event, so Assign copies a size at the same resolution.
    if (font.PixelsPerInch() != f.PixelsPerInch())
        WithoutChangeEvent(font, [&] { font.SetPixelsPerInch(f.PixelsPerInch()); });
    f.BeginUpdate();
    f.Assign(font);
    // FFontZoom is a percentage: size 10 at zoom 150 becomes Round(15.0) = 15.
    if (FFontZoom != 100) f.SetSize(Round(font.Size() * FFontZoom * 0.01));
    if (IsMonochrome()) f.SetColor(clBlack);
    f.EndUpdate();
    if (FCanvas->TextCharacterExtra() != font.InterCharSize()) FCanvas->SetTextCharacterExtra(font.InterCharSize());
    // Only a different font is let go, so re-selecting the same font keeps its back-pointer.
    if (FChartFont != &font) LetGoOfChartFont(this, FChartFont);
    FChartFont = &font;
    font.SetCanvas(this);
}

int TPlotCanvas::FontHeight() {
    // Goes through TextHeight, so the chart font's shadow is included.
    return TextHeight("W");
}

bool TPlotCanvas::ConvexHull(std::vector<TPoint>& points) {
    return cb::chart::ConvexHull(points);
}

}  // namespace cb::chart
