/*
 * Writes PDF content-stream operators into the chart object's Content buffer in place of pixels,
 * as a 3D plot canvas. It attaches the canvas of a 1x1 bitmap it owns, which gives the base canvas
 * something to work on while all output goes to the PDF. PDF's y axis grows upward, so every point
 * is flipped against FPageHeight, which BeginDraw sets from the drawing rectangle. Each clip opens
 * a graphics state with q and is recorded in FClips; RemoveClip, BeginDraw and EndDraw close these
 * with Q. Fonts are registered in FObject.Fonts and named /F followed by their index.
 */
#include "chartexport/pdf/PDFCanvas.h"

#include "chart/canvas/PlotBlend.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotShadow.h"
#include "chartexport/pdf/PDFChartObject.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/FontCache.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace cb::chartexport {

using cb::chart::TPoint;
using cb::chart::TRect;

namespace {
// Every operator line ends with a carriage return and line feed.
constexpr const char* kCRLF = "\r\n";
// The control-point factor for drawing a quarter ellipse as one cubic curve.
constexpr double kBezier = 0.552;

std::string N3(double v) {
    return cb::rtl::PdfNumber(v, 3);
}
std::string N2(double v) {
    return cb::rtl::PdfNumber(v, 2);
}

}  // namespace

TPDFCanvas::TPDFCanvas(TPDFChartObject& chartObject)
    : FObject(chartObject), FState(std::make_unique<cb::gfx::TBitmap>(1, 1)) {
    SetBuffered(false);
    AttachCanvas(&FState->Canvas());
}

TPDFCanvas::~TPDFCanvas() = default;

cb::gfx::TCanvas& TPDFCanvas::StateCanvas() {
    return FState->Canvas();
}

void TPDFCanvas::Out(const std::string& s) {
    FObject.Content.WriteBuffer(s);
}

// Gives three components in the range 0 to 1; a red channel of 255 becomes 1, and 128 becomes
// about 0.502.
std::string TPDFCanvas::ColorText(TColor c) const {
    const TColor rgb = cb::gfx::ColorToRGB(c);
    return N2(cb::gfx::GetRValue(rgb) / 255.0) + std::string(" ") + N2(cb::gfx::GetGValue(rgb) / 255.0) + " " +
           N2(cb::gfx::GetBValue(rgb) / 255.0);
}

// Builds stroke colour (RG), line width (w) and dash pattern (d); solid and any other style get
// the empty dash array.
std::string TPDFCanvas::PenText() {
    const char* dash = "[ ] 0 d";
    switch (Pen().Style()) {
    case cb::gfx::psDash:
        dash = "[3 3] 0 d";
        break;
    case cb::gfx::psDot:
        dash = "[2] 1 d";
        break;
    case cb::gfx::psDashDot:
        dash = "[3 2] 2 d";
        break;
    default:
        break;
    }
    return ColorText(Pen().Color()) + std::string(" RG ") + std::to_string(Pen().Width()) + " w " + dash;
}

std::string TPDFCanvas::BrushText() {
    return ColorText(Brush().Color()) + " rg";
}

namespace {
// The sides of a rectangle whose corners may lie at the ends of an int.
double WidthOf(const TRect& r) {
    // Computed in double, so a rectangle from INT_MIN to INT_MAX gives about 4.29e9 rather than
    // overflowing.
    return double(r.Right) - r.Left;
}
double HeightOf(const TRect& r) {
    return double(r.Bottom) - r.Top;
}
}  // namespace

// Flips y: with FPageHeight 500, a y of 100 becomes 400.
std::string TPDFCanvas::Pt(double x, double y) const {
    return N3(x) + std::string(" ") + N3(FPageHeight - y);
}

// S strokes only, f fills only, and B does both; callers skip drawing when both pen and brush are
// clear.
std::string TPDFCanvas::PaintOp() {
    if (BrushClear()) return std::string(" S") + kCRLF;
    if (PenClear()) return std::string(" f") + kCRLF;
    return std::string(" B") + kCRLF;
}

// --- 2D ---

std::unique_ptr<cb::chart::TPlotBlend> TPDFCanvas::BeginTransparency(const TRect&, int) {
    // Transparency yields no blend object, and EndTransparency writes nothing.
    return nullptr;
}
void TPDFCanvas::EndTransparency(std::unique_ptr<cb::chart::TPlotBlend>) {}

// The current position moves even when the pen is clear, so the next line starts from here.
void TPDFCanvas::LineToPoint(int x, int y) {
    if (!PenClear())
        Out(PenText() + std::string(" ") + Pt(FX, FY) + std::string(" m ") + Pt(x, y) + std::string(" l S") + kCRLF);
    FX = x;
    FY = y;
}

void TPDFCanvas::RectOps(double left, double top, double right, double bottom, bool fillOnly) {
    if (fillOnly) {
        // The PDF re operator takes the lower-left corner and a positive height; top 10 and bottom
        // 50 on a 500-high page give y 450 and height 40.
        Out(BrushText() + std::string(" ") + N3(left) + std::string(" ") + N3(FPageHeight - bottom) + std::string(" ") +
            N3(right - left) + " " + N3(bottom - top) + " re" + std::string(" f") + kCRLF);
        return;
    }
    Out(PenText() + std::string(" ") + BrushText() + std::string(" ") + N3(left) + std::string(" ") +
        N3(FPageHeight - bottom) + std::string(" ") + N3(right - left) + " " + N3(bottom - top) + " re");
    Out(PaintOp());
}

void TPDFCanvas::FillRectangle(const TRect& r) {
    // A fill never strokes a border, as on the screen.
    if (!BrushClear()) RectOps(r.Left, r.Top, r.Right, r.Bottom, true);
}

void TPDFCanvas::FillBackground(const TRect& r) {
    FillRectangle(r);
}

void TPDFCanvas::DrawRect(int x0, int y0, int x1, int y1) {
    if (!BrushClear() || !PenClear()) RectOps(x0, y0, x1, y1, false);
}

// Corner radii are ignored; the rectangle gets square corners.
void TPDFCanvas::DrawRoundedRect(int x1, int y1, int x2, int y2, int, int) {
    DrawRect(x1, y1, x2, y2);
}

void TPDFCanvas::FillGradient(const TRect& r, TColor start, TColor end, cb::chart::TGradientDirection direction, int) {
    // Bands of interpolated colour along the direction; the other kinds are
    // filled with the middle colour.
    const TColor a = cb::gfx::ColorToRGB(start), b = cb::gfx::ColorToRGB(end);
    auto mix = [&](double t) {
        // Each channel is rounded; halfway between 0 and 255 gives lround(127.5) = 128.
        auto ch = [&](int x, int y) { return int(std::lround(x + (y - x) * t)); };
        return cb::gfx::RGB(ch(cb::gfx::GetRValue(a), cb::gfx::GetRValue(b)),
                            ch(cb::gfx::GetGValue(a), cb::gfx::GetGValue(b)),
                            ch(cb::gfx::GetBValue(a), cb::gfx::GetBValue(b)));
    };
    const bool vertical = direction == cb::chart::gdTopBottom || direction == cb::chart::gdBottomTop;
    const bool horizontal = direction == cb::chart::gdLeftRight || direction == cb::chart::gdRightLeft;
    // Directions that are neither vertical nor horizontal get one flat fill in the middle colour.
    if (!vertical && !horizontal) {
        Out(ColorText(mix(0.5)) + std::string(" rg ") + N3(r.Left) + std::string(" ") +
            N3(FPageHeight - double(r.Bottom)) + std::string(" ") + N3(WidthOf(r)) + " " + N3(HeightOf(r)) +
            std::string(" re f") + kCRLF);
        return;
    }
    const bool reverse = direction == cb::chart::gdBottomTop || direction == cb::chart::gdRightLeft;
    const double extent = vertical ? HeightOf(r) : WidthOf(r);
    // One band per unit of extent, clamped to 1..64: 20 pixels give 20 bands, 300 give 64 bands of
    // about 4.69, and an extent of zero or less gives one band.
    const int bands = int(std::clamp(extent, 1.0, 64.0));
    for (int i = 0; i < bands; ++i) {
        const double f0 = double(i) / bands, f1 = double(i + 1) / bands;
        // Each band takes the colour at its middle; with 4 bands, t is 0.125, 0.375, 0.625 and
        // 0.875.
        const double t = (i + 0.5) / bands;
        // Reversed directions run from the end colour, so bottom-to-top puts the start colour at
        // the bottom.
        const std::string col = ColorText(mix(reverse ? 1 - t : t)) + " rg ";
        if (vertical) {
            const double top = r.Top + f0 * extent, bottom = r.Top + f1 * extent;
            Out(col + N3(r.Left) + std::string(" ") + N3(FPageHeight - bottom) + std::string(" ") + N3(WidthOf(r)) +
                std::string(" ") + N3(bottom - top) + std::string(" re f") + kCRLF);
        } else {
            const double left = r.Left + f0 * extent, right = r.Left + f1 * extent;
            Out(col + N3(left) + std::string(" ") + N3(FPageHeight - double(r.Bottom)) + std::string(" ") +
                N3(right - left) + std::string(" ") + N3(HeightOf(r)) + std::string(" re f") + kCRLF);
        }
    }
}

void TPDFCanvas::DrawPolygon(std::span<const TPoint> points) {
    if (points.empty() || (BrushClear() && PenClear())) return;
    std::string s;
    if (!PenClear()) s += PenText() + " ";
    s += Pt(points[0].X, points[0].Y) + std::string(" m") + kCRLF;
    for (std::size_t i = 1; i < points.size(); ++i) s += Pt(points[i].X, points[i].Y) + std::string(" l") + kCRLF;
    // h closes the outline back to the first point before painting.
    s += "h ";
    if (BrushClear())
        s += std::string(" S") + kCRLF;
    else
        s += BrushText() + (PenClear() ? " f" : " B") + kCRLF;
    Out(s);
}

void TPDFCanvas::DrawPolyline(std::span<const TPoint> points) {
    // A polyline needs at least two points and a pen; there is no fill.
    if (points.size() < 2 || PenClear()) return;
    std::string s = PenText() + std::string(" ") + Pt(points[0].X, points[0].Y) + std::string(" m") + kCRLF;
    for (std::size_t i = 1; i < points.size(); ++i) s += Pt(points[i].X, points[i].Y) + std::string(" l") + kCRLF;
    Out(s + std::string("S") + kCRLF);
}

// Takes centre and radii already in PDF space and only builds the path: four cubic curves starting
// at the rightmost point. The caller paints it or uses it as a clip.
void TPDFCanvas::EllipsePath(double cx, double cy, double rx, double ry) {
    const double k = kBezier;
    auto c = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        return N3(x1) + std::string(" ") + N3(y1) + std::string(" ") + N3(x2) + std::string(" ") + N3(y2) +
               std::string(" ") + N3(x3) + std::string(" ") + N3(y3) + std::string(" c") + kCRLF;
    };
    Out(N3(cx + rx) + std::string(" ") + N3(cy) + " m " + c(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry) +
        c(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy) +
        c(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry) +
        c(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy));
}

void TPDFCanvas::DrawEllipseAtDepth(int x1, int y1, int x2, int y2, int z) {
    if (BrushClear() && PenClear()) return;
    // Both corners are projected at depth z, and the ellipse is the one inscribed in the projected
    // box.
    ProjectPoint(x1, y1, z);
    ProjectPoint(x2, y2, z);
    Out(PenText() + std::string(" ") + BrushText() + " ");
    EllipsePath((double(x1) + x2) / 2, FPageHeight - (double(y1) + y2) / 2, (double(x2) - x1) / 2,
                (double(y2) - y1) / 2);
    Out(PaintOp());
}

void TPDFCanvas::DrawArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ArcOps(false, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TPDFCanvas::DrawPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ArcOps(true, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TPDFCanvas::ArcOps(bool pie, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    // An arc is drawn by the pen alone, as on the screen.
    if (BrushClear() && PenClear()) return;
    // An arc with no pen draws nothing; a pie can still be filled.
    if (!pie && PenClear()) return;
    const bool fill = pie && !BrushClear();
    Out(PenText() + (fill ? std::string(" ") + BrushText() + kCRLF : std::string(" ")));
    const double cx = (double(x1) + x2) / 2, rx = (double(x2) - x1) / 2, ry = (double(y2) - y1) / 2;
    double cy = (double(y1) + y2) / 2;
    // An ellipse is drawn as a circle of radius max(rx, ry) and squeezed by a cm matrix; the
    // translation keeps the centre fixed, since k*yc + (1-k)*yc = yc. q and Q limit the matrix to
    // this arc.
    const bool flatten = rx != ry;
    if (flatten) {
        Out(std::string("q") + kCRLF);
        if (rx > ry) {
            const double k = ry / rx, t = (1 - k) * (FPageHeight - cy);
            Out(std::string("1 0 0 ") + N3(k) + std::string(" 0 ") + N3(t) + std::string(" cm") + kCRLF);
        } else {
            const double k = rx / ry, t = (1 - k) * cx;
            Out(N3(k) + std::string(" 0 0 1 ") + N3(t) + " 0" + std::string(" cm") + kCRLF);
        }
    }
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Angles are counted counter-clockwise with the screen y flipped; start lies in [0, 2π) and
    // end in (0, 2π], so equal points at angle 0 give a full circle.
    double start = std::atan2(cy - y3, x3 - cx);
    if (start < 0) start += kTwoPi;
    double end = std::atan2(cy - y4, x4 - cx);
    if (end <= 0) end += kTwoPi;
    if (pie) Out(Pt(cx, cy) + std::string(" m") + kCRLF);
    cy = FPageHeight - cy;
    const double d = end >= start ? 1 : -1;
    const double sweep = end - start;
    int n = 1;
    while (std::abs(sweep) / n > std::numbers::pi / 2 + 1e-12) ++n;
    const double r = std::max(rx, ry);
    const double phi = std::abs(sweep) / (2 * n);
    const double p = std::cos(phi), q = std::sin(phi);
    for (int i = 0; i < n; ++i) {
        const double mid = start + sweep / (2 * n) + i * sweep / n;
        const double cm = std::cos(mid), sm = std::sin(mid);
        auto at = [&](double x, double y) {
            return N3(x * cm - y * sm + cx) + std::string(" ") + N3(x * sm + y * cm + cy);
        };
        // Each piece is built symmetric about the x axis and then rotated to mid. For a 90-degree
        // piece with r = 1, p = q ≈ 0.7071, the control point lies at (1.0976, ∓0.3166), 0.5523
        // from its end point; a zero sweep gives q = 0 and k = 0.
        const double k = q == 0 ? 0 : r * (1 - p) * (p - 3) / (3 * q);
        // A pie joins the centre to the arc start with a line; an arc starts there with a move.
        if (i == 0) Out(at(r * p, -d * r * q) + (pie ? " l" : " m") + kCRLF);
        Out(at((4 - p) * r / 3, d * k) + " " + at((4 - p) * r / 3, -d * k) + " " + at(r * p, d * r * q) +
            std::string(" c") + kCRLF);
    }
    if (fill)
        Out(std::string(PenClear() ? " h f" : " h B") + kCRLF);
    else
        Out(std::string(pie ? " s" : " S") + kCRLF);
    if (flatten) Out(std::string("Q") + kCRLF);
}

void TPDFCanvas::DrawGraphic(int x, int y, const cb::gfx::TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    // The far corner is capped at INT_MAX, so a picture near the end of the int range does not
    // overflow.
    const auto to = [](int from, int size) { return int(std::min<std::int64_t>(std::int64_t(from) + size, INT_MAX)); };
    InlineImage({x, y, to(x, graphic->Width()), to(y, graphic->Height())}, graphic);
}

void TPDFCanvas::StretchGraphic(const TRect& r, const cb::gfx::TGraphic* graphic) {
    if (graphic && !graphic->Empty() && WidthOf(r) > 0 && HeightOf(r) > 0) InlineImage(r, graphic);
}

// The picture drawn at its own size into an inline RGB image placed in r.
void TPDFCanvas::InlineImage(const TRect& r, const cb::gfx::TGraphic* graphic) {
    // The bitmap is at most 4096 pixels on each side.
    const int w = std::min(graphic->Width(), 4096), h = std::min(graphic->Height(), 4096);
    cb::gfx::TBitmap bmp(w, h, cb::gfx::pf24bit);
    graphic->Draw(bmp.Canvas(), {0, 0, w, h});
    // Released before the image is read, so the drawing is complete in the bitmap.
    bmp.Canvas().ReleasePainter();
    const QImage img = bmp.Image().convertToFormat(QImage::Format_RGB888);
    static constexpr char kHex[] = "0123456789ABCDEF";
    // cm maps the image's unit square onto r, with its lower-left corner at r's bottom flipped to
    // page space.
    std::string s = std::string("q ") + N3(WidthOf(r)) + std::string(" 0 0 ") + N3(HeightOf(r)) + std::string(" ") +
                    N3(r.Left) + " " + N3(FPageHeight - double(r.Bottom)) + std::string(" cm") + kCRLF +
                    std::string("BI /W ") + std::to_string(w) + " /H " + std::to_string(h) +
                    std::string(" /CS /RGB /BPC 8 /F /AHx ID") + kCRLF;
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        // Three bytes per pixel, two hex digits per byte: a 4096-pixel row gives 24576 characters.
        for (int i = 0; i < w * 3; ++i) {
            s += kHex[line[i] >> 4];
            s += kHex[line[i] & 15];
        }
        s += kCRLF;
    }
    Out(s + std::string(">") + kCRLF + std::string("EI Q") + kCRLF);
}

// --- clipping: each clipping writes "q" and its path; RemoveClip closes it ---

void TPDFCanvas::PushClip(const std::string& path) {
    // The path given must end with W n, which clips without painting.
    Out(std::string("q") + kCRLF + path);
    FClips.push_back(true);
    NoteClipPushed();
}

void TPDFCanvas::ClipToRect(const TRect& r) {
    PushClip(N2(r.Left) + std::string(" ") + N2(FPageHeight - double(r.Bottom)) + std::string(" ") + N2(WidthOf(r)) +
             std::string(" ") + N2(HeightOf(r)) + " re W n" + kCRLF);
}

void TPDFCanvas::ClipToRoundRect(const TRect& r, int) {
    ClipToRect(r);
}

void TPDFCanvas::ClipToEllipse(const TRect& r, bool) {
    Out(std::string("q") + kCRLF);
    EllipsePath((double(r.Left) + r.Right) / 2, FPageHeight - (double(r.Top) + r.Bottom) / 2,
                (double(r.Right) - r.Left) / 2, (double(r.Bottom) - r.Top) / 2);
    Out(std::string("W n") + kCRLF);
    FClips.push_back(true);
    NoteClipPushed();
}

void TPDFCanvas::ClipToPolygon(std::span<const TPoint> points) {
    if (points.size() < 3) {
        // Fewer than three points clip nothing, but still push an entry so that RemoveClip calls
        // stay paired; false means no Q is written.
        FClips.push_back(false);
        NoteClipPushed();
        return;
    }
    std::string s = Pt(points[0].X, points[0].Y) + std::string(" m") + kCRLF;
    for (std::size_t i = 1; i < points.size(); ++i) s += Pt(points[i].X, points[i].Y) + std::string(" l") + kCRLF;
    PushClip(s + std::string("h W n") + kCRLF);
}

void TPDFCanvas::RemoveClip() {
    if (FClips.empty()) return;
    // Only entries that wrote q get a Q.
    if (FClips.back()) Out(std::string("Q") + kCRLF);
    FClips.pop_back();
    NoteClipPopped();
}

// --- text ---

void TPDFCanvas::OutputRotatedText(int x, int y, const std::string& text, double angle) {
    OutputRotatedTextAtDepth(x, y, 0, text, angle);
}

void TPDFCanvas::OutputTextAtDepth(int x, int y, int z, const std::string& text) {
    OutputRotatedTextAtDepth(x, y, z, text, 0);
}

void TPDFCanvas::OutputRotatedTextAtDepth(int x, int y, int z, const std::string& text, double angle) {
    ProjectPoint(x, y, z);
    const cb::chart::TPlotFont* chartFont = ChartFont();
    const cb::chart::TPlotShadow* sh = chartFont ? chartFont->ShadowIfAny() : nullptr;
    const int h = sh ? sh->HorizSize() : 0, v = sh ? sh->VertSize() : 0;
    // A shadow draws the text twice, with the two copies h and v apart and both offsets counted
    // non-negative from (x, y); h = 2 and v = -3 give (x+2, y) and then (x, y+3).
    if (h != 0 || v != 0) {
        // In doubles: a projected point may lie at the ends of an int.
        TextOps(double(x) + std::max(h, 0), double(y) + std::max(v, 0), text, angle);
        TextOps(double(x) + std::max(-h, 0), double(y) + std::max(-v, 0), text, angle);
    } else {
        TextOps(x, y, text, angle);
    }
}

void TPDFCanvas::TextOps(double x, double y, const std::string& text, double angle) {
    // Degrees to radians.
    const double a = angle * 0.01745329;
    const cb::gfx::TFont& font = ChartFont() ? static_cast<const cb::gfx::TFont&>(*ChartFont()) : Font();
    // Each font is registered once; its index n names the font resource /Fn.
    int n = FObject.Fonts.Find(font);
    if (n < 0) n = FObject.Fonts.Add(font);
    const TPlotPDFFontListEntry& entry = FObject.Fonts.Item(n);
    const int spacing = ChartFont() ? ChartFont()->InterCharSize() : 0;
    // The size the canvas font has, which the widths below are measured
    // with: the chart font's, zoomed by the view's font zoom.
    std::string s = ColorText(Font().Color()) + " rg " + "BT " + std::string("/F") + std::to_string(n) + " " +
                    std::to_string(Font().Size()) + std::string(" Tf ") + std::to_string(spacing) + " Tc " + " ";
    double w = 0;
    const unsigned align = GetTextAlignment();
    // TA_CENTER is tested as a whole first, since its bits include TA_RIGHT's.
    if ((align & cb::gfx::TA_CENTER) == cb::gfx::TA_CENTER)
        w = TextWidth(text) / 2.0;
    else if (align & cb::gfx::TA_RIGHT)
        w = TextWidth(text);
    // Converts device pixels to points at the font's resolution; at 96 dpi one pixel is 0.75
    // point.
    w *= 72.0 / entry.DigitizedAspectX;
    // From the anchor to the baseline: the text's height below a top anchor;
    // a bottom anchor has the descent below the baseline, a baseline anchor
    // nothing (as the screen canvas places them).
    const double scaleY = 72.0 / entry.DigitizedAspectY;
    double hgt = TextHeight(text) * scaleY;
    if ((align & cb::gfx::TA_BASELINE) == cb::gfx::TA_BASELINE)
        hgt = 0;
    else if (align & cb::gfx::TA_BOTTOM)
        hgt = -font.CacheEntry().tm.Descent * scaleY;
    const double ca = std::cos(a), sa = std::sin(a);
    const double pageY = FPageHeight - y;
    // Moves the origin back by w along the rotated baseline and by hgt across it; at angle 0 this
    // gives tx = x - w and ty = pageY - hgt.
    const double tx = x - (w * ca - hgt * sa), ty = pageY - (w * sa + hgt * ca);
    s += N3(ca) + std::string(" ") + N3(sa) + std::string(" ") + N3(-sa) + std::string(" ") + N3(ca) +
         std::string(" ") + N3(tx) + std::string(" ") + N3(ty) + " Tm ";
    // Text is converted to WinAnsi and escaped as a PDF literal string.
    s +=
        std::string("(") + cb::rtl::PdfEscapeString(cb::rtl::Utf8ToWinAnsi(text)) + ") Tj " + std::string("ET") + kCRLF;
    Out(s);
}

// --- 3D ---

TRect TPDFCanvas::BeginDraw(cb::gfx::TCanvas*, cb::chart::TView3DOptions* options, TColor background, bool is3D,
                            const TRect& r) {
    SetBuffered(false);
    const TRect result = TPlotCanvas3D::BeginDraw(&FState->Canvas(), options, background, is3D, r);
    while (!FClips.empty()) RemoveClip();
    // A page of no size for bounds turned inside out; at most an int wide.
    const auto side = [](int from, int to) {
        return int(std::clamp<std::int64_t>(std::int64_t(to) - from, 0, INT_MAX));
    };
    // A rectangle from (0,0) to (800,600) gives an 800x600 page; an inside-out one gives 0.
    FPageWidth = side(r.Left, r.Right);
    FPageHeight = side(r.Top, r.Bottom);
    return result;
}

void TPDFCanvas::EndDraw(cb::gfx::TCanvas* target, cb::gfx::TCanvas* reattach, const TRect& r) {
    // Clippings left open are closed, so q and Q balance.
    while (!FClips.empty()) RemoveClip();
    TPlotCanvas3D::EndDraw(target, reattach, r);
}

}  // namespace cb::chartexport
