// Text output and two-colour gradient fills of the screen canvas.
#include "chart/canvas/PlotCanvas3D.h"

#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/style/PlotFont.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontCache.h"
#include "platform/rtl/ScopeGuard.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace cb::chart {

namespace {

TRect TextRectAt(TPlotCanvas& canvas, int x, int y, const std::string& text) {
    const int w = std::min(canvas.TextWidth(text), kFarCoordinate);
    const int h = std::min(canvas.TextHeight(text), kFarCoordinate);
    unsigned a = canvas.GetTextAlignment();
    if (a > 7) a -= 8;
    if (a == cb::gfx::TA_RIGHT) return {x - w, y, x, y + h};
    if (a == cb::gfx::TA_CENTER) return {x - w / 2, y, x + w / 2, y + h};
    return {x, y, x + w, y + h};
}

QColor Q(TColor c) {
    return cb::gfx::ToQColor(ColorToRGB(c));
}

// A line of text is drawn whole in one call, which no deadline can stop:
// every glyph of a line of thousands of characters has its outline made
// before the picture cuts it away. A line longer than this (in bytes) is
// first cut to the characters that can show.
constexpr std::size_t kLongText = 256;

// The most pixels, and the longest side, of the picture a gradient text is
// filled from.
constexpr double kMostGradientPixels = 1 << 22;
constexpr double kMostGradientSide = 4096;

// The most steps of a fill that steps a pixel at a time (width plus height).
constexpr std::int64_t kMostGradientSteps = 1 << 16;

// The part of the line between offsets from and to along its baseline:
// [from, to] of the line through the anchor (x, y) in direction (dx, dy)
// that lies within r grown by margin on every side. False when the line
// misses it.
bool LineWithin(const TRect& r, double x, double y, double dx, double dy, double margin, double& from, double& to) {
    from = -std::numeric_limits<double>::infinity();
    to = std::numeric_limits<double>::infinity();
    auto slab = [&](double p, double d, double lo, double hi) {
        if (std::fabs(d) < 1e-12) return lo <= p && p <= hi;
        double a = (lo - p) / d, b = (hi - p) / d;
        if (a > b) std::swap(a, b);
        from = std::max(from, a);
        to = std::min(to, b);
        return from <= to;
    };
    return slab(x, dx, r.Left - margin, r.Right + margin) && slab(y, dy, r.Top - margin, r.Bottom + margin);
}

// Cuts a long line to the characters that can show within bounds: text
// becomes those, (x, y) the point where they start and left true when they
// are to be drawn left-aligned from there. False when nothing can show.
bool CutToVisible(cb::gfx::TCanvas& c, const TRect& bounds, int& x, int& y, std::string& text, bool& left) {
    left = false;
    if (text.size() <= kLongText || bounds.Width() <= 0 || bounds.Height() <= 0) return true;
    const unsigned align = c.TextAlign();
    if (align & cb::gfx::TA_UPDATECP) return true;
    const cb::gfx::TFontCacheEntry& e = c.Font().CacheEntry();
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const int extra = c.TextCharacterExtra();
    const double angle = c.Font().Orientation() / 10.0 * std::numbers::pi / 180;
    const double dx = std::cos(angle), dy = -std::sin(angle);
    // A glyph reaches past its pen box by up to about its height.
    const double margin = 2.0 * std::max(1, e.tm.Height) + std::abs(extra);
    double from = 0, to = 0;
    if (!LineWithin(bounds, x, y, dx, dy, margin, from, to)) return false;
    const int width = c.TextExtent(text).cx;
    double start = 0;
    if ((align & cb::gfx::TA_CENTER) == cb::gfx::TA_CENTER)
        start = -width / 2;
    else if (align & cb::gfx::TA_RIGHT)
        start = -width;
    // The characters whose pen boxes meet [from, to], with their offsets
    // summed character by character (kerning left out: the cut lies off
    // the picture, where a pixel more or less does not show).
    qsizetype first = -1, last = -1;
    double at = start, firstAt = start;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const double advance = e.metrics.horizontalAdvance(s.mid(i, n)) + extra;
        if (at + std::max(0.0, advance) >= from && at <= to) {
            if (first < 0) {
                first = i;
                firstAt = at;
            }
            last = i + n;
        } else if (at > to) {
            break;
        }
        at += advance;
        i += n;
    }
    if (first < 0) return false;
    if (first == 0 && last == s.size()) return true;
    text = s.mid(first, last - first).toStdString();
    x = Round(x + firstAt * dx);
    y = Round(y + firstAt * dy);
    left = true;
    return true;
}

}  // namespace

void TPlotCanvas3D::OutputText(int x, int y, const std::string& whole) {
    x = HeldCoordinate(x);
    y = HeldCoordinate(y);
    std::string text = whole;
    bool left = false;
    if (!CutToVisible(C(), Bounds(), x, y, text, left)) return;
    const unsigned align = C().TextAlign();
    if (left) C().SetTextAlign(align & ~unsigned(cb::gfx::TA_CENTER));
    auto restore = cb::rtl::OnScopeExit([&] {
        if (left) C().SetTextAlign(align);
    });
    TPlotFont* f = ChartFont();
    const TPlotShadow* sh = f ? f->ShadowIfAny() : nullptr;
    if (sh && (sh->HorizSize() != 0 || sh->VertSize() != 0)) {
        int sx = x, sy = y;
        const int hs = HeldCoordinate(sh->HorizSize()), vs = HeldCoordinate(sh->VertSize());
        if (hs > 0)
            sx += hs;
        else
            x -= hs;
        if (vs > 0)
            sy += vs;
        else
            y -= vs;
        std::unique_ptr<TPlotBlend> blend;
        if (sh->Transparency() > 0) blend = BeginTransparency(TextRectAt(*this, sx, sy, text), sh->Transparency());
        const TColor keep = Font().Color();
        Font().SetColor(sh->Color());
        C().TextOut(sx, sy, text);
        Font().SetColor(keep);
        if (blend) EndTransparency(std::move(blend));
    }
    TextWithEffects(x, y, text);
}

// Plain text, or the text as a path when the chart font has a visible
// outline or gradient.
void TPlotCanvas3D::TextWithEffects(int x, int y, const std::string& text) {
    TPlotFont* f = ChartFont();
    const TChartHiddenPen* outline = f ? f->OutLineIfAny() : nullptr;
    const TPlotFontGradient* gradient = f ? f->GradientIfAny() : nullptr;
    const bool hasOutline = outline && outline->Visible();
    const bool hasGradient = gradient && gradient->Visible();
    if (!hasOutline && !hasGradient) {
        C().TextOut(x, y, text);
        return;
    }
    QPainter* p = C().Painter();
    if (!p) {
        C().TextOut(x, y, text);
        return;
    }
    const cb::gfx::TFontCacheEntry& entry = Font().CacheEntry();
    const QString qs = QString::fromStdString(text);
    const int w = std::min(C().TextWidth(text), kFarCoordinate);
    const unsigned align = C().TextAlign();
    // The text is laid out in its own frame, its anchor at the origin, and
    // turned with the font's orientation about the anchor, as plain text is.
    int left = 0;
    if ((align & cb::gfx::TA_CENTER) == cb::gfx::TA_CENTER)
        left = -w / 2;
    else if (align & cb::gfx::TA_RIGHT)
        left = -w;
    int baseline = entry.tm.Ascent;
    if ((align & cb::gfx::TA_BASELINE) == cb::gfx::TA_BASELINE)
        baseline = 0;
    else if (align & cb::gfx::TA_BOTTOM)
        baseline = -entry.tm.Descent;
    QFont font = entry.font;
    if (const int extra = C().TextCharacterExtra()) font.setLetterSpacing(QFont::AbsoluteSpacing, extra);
    QPainterPath own;
    own.addText(left, baseline, font, qs);
    QTransform frame;
    frame.translate(x, y);
    frame.rotate(-Font().Orientation() / 10.0);
    QPainterPath path = frame.map(own);
    // Glyphs whose outlines overlap (and glyphs that overlap) are filled
    // whole, as plain text is.
    path.setFillRule(Qt::WindingFill);

    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    if (hasGradient) {
        // The gradient fills the text rectangle as it fills any rectangle
        // (every direction, balance and middle colour), seen through the
        // glyphs: it is painted for the part of the rectangle that can show
        // and laid on the text as a picture brush.
        const TRect r = TextRectAt(*this, 0, 0, text);
        const TRect clip = C().ClipRect();
        const QRectF reach = frame.inverted().mapRect(QRectF(clip.Left, clip.Top, clip.Width(), clip.Height()));
        const QRect shown = QRect(r.Left, r.Top, r.Width(), r.Height()) & reach.toAlignedRect();
        if (!shown.isEmpty()) {
            // Text larger than this gets its picture at a lower resolution.
            const double area = double(shown.width()) * shown.height();
            const double scale = std::min({1.0, std::sqrt(kMostGradientPixels / area),
                                           kMostGradientSide / shown.width(), kMostGradientSide / shown.height()});
            const int pw = std::max(1, int(std::ceil(shown.width() * scale)));
            const int ph = std::max(1, int(std::ceil(shown.height() * scale)));
            cb::gfx::TBitmap picture(pw, ph);
            TPlotCanvas3D painter;
            painter.SetBuffered(false);
            painter.SetMonochromeMode(IsMonochrome());
            painter.BeginDraw(&picture.Canvas(), nullptr, clWhite, false, {0, 0, pw, ph});
            auto at = [scale](double v) { return HeldCoordinate(std::rint(v * scale)); };
            PaintGradient(painter, *gradient,
                          {at(double(r.Left) - shown.left()), at(double(r.Top) - shown.top()),
                           at(double(r.Right) - shown.left()), at(double(r.Bottom) - shown.top())});
            painter.EndDraw(nullptr, nullptr, {0, 0, pw, ph});
            picture.Canvas().ReleasePainter();
            QBrush brush(picture.Image());
            brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale) *
                               QTransform::fromTranslate(shown.left(), shown.top()) * frame);
            if (gradient->Outline()) {
                QPainterPathStroker stroker;
                stroker.setWidth(std::max(1, hasOutline ? outline->Width() : 1) + 1);
                p->fillPath(stroker.createStroke(path), brush);
                p->restore();
                return;
            }
            p->fillPath(path, brush);
        } else if (gradient->Outline()) {
            p->restore();
            return;
        }
    }
    if (hasOutline) {
        QPen pen(Q(outline->Color()));
        pen.setWidth(std::max(1, outline->Width()));
        if (!hasGradient && Font().Color() != clNone) p->fillPath(path, Q(Font().Color()));
        p->strokePath(path, pen);
    }
    p->restore();
}

void TPlotCanvas3D::OutputRotatedText(int x, int y, const std::string& text, double angle) {
    // Whole turns above 360 degrees come off (down to 360); an angle that is
    // no number writes level.
    if (!std::isfinite(angle))
        angle = 0;
    else if (angle > 360)
        angle = std::fmod(angle, 360) == 0 ? 360 : std::fmod(angle, 360);
    else if (angle < -360)
        angle = std::fmod(angle, 360);
    const cb::gfx::TBrushStyle bs = Brush().Style();
    Brush().SetStyle(cb::gfx::bsClear);
    cb::gfx::TFont& f = Font();
    const int keepOrientation = f.Orientation();
    const int keepHeight = f.Height();
    f.SetOrientation(Round(angle * 10));
    if (FZoomText && FZoom != 1) f.SetSize(std::max(1, HeldCoordinate(f.Size() * FZoom)));
    OutputText(x, y, text);
    f.SetHeight(keepHeight);
    f.SetOrientation(keepOrientation);
    Brush().SetStyle(bs);
}

void TPlotCanvas3D::OutputTextAtDepth(int x, int y, int z, const std::string& text) {
    ProjectPoint(x, y, z);
    if (!FZoomText || FZoom == 1) {
        OutputText(x, y, text);
        return;
    }
    cb::gfx::TFont& f = Font();
    const int n = std::max(1, HeldCoordinate(f.Size() * FZoom));
    if (n == f.Size()) {
        OutputText(x, y, text);
        return;
    }
    const int keep = f.Height();
    f.SetSize(n);
    OutputText(x, y, text);
    f.SetHeight(keep);
}

void TPlotCanvas3D::OutputRotatedTextAtDepth(int x, int y, int z, const std::string& text, double angle) {
    ProjectPoint(x, y, z);
    OutputRotatedText(x, y, text, angle);
}

// --- gradient fills ---

void TPlotCanvas3D::FillGradient(const TRect& rect, TColor start, TColor end, TGradientDirection direction,
                                 int balance) {
    TRect r = NormalizeRect(HeldRect(rect));
    // The fills from a corner, from the centre and along the diagonals step
    // a pixel at a time: one far larger than any device is first cut to
    // the part drawing can reach.
    const bool stepsByPixel = direction == gdFromCenter || direction == gdFromTopLeft ||
                              direction == gdFromBottomLeft || direction == gdDiagonalUp || direction == gdDiagonalDown;
    if (stepsByPixel && std::int64_t(r.Width()) + r.Height() > kMostGradientSteps) {
        TRect reach = C().ClipRect();
        cb::gfx::InflateRect(reach, 1, 1);
        cb::gfx::IntersectRect(r, r, reach);
    }
    if (direction == gdRadial) {
        TCustomPlotGradient g;
        g.SetDirection(gdRadial);
        g.SetStartColor(start);
        g.SetEndColor(end);
        PaintRadialGradient(*this, g, r);
        return;
    }
    if (direction == gdBottomTop || direction == gdRightLeft || direction == gdFromCenter ||
        direction == gdFromTopLeft || direction == gdFromBottomLeft)
        std::swap(start, end);
    start = ColorToRGB(start);
    end = ColorToRGB(end);
    const int r0 = GetRValue(start), g0 = GetGValue(start), b0 = GetBValue(start);
    const int dr = GetRValue(end) - r0, dg = GetGValue(end) - g0, db = GetBValue(end) - b0;
    auto colorOf = [&](int s, int n) -> TColor {
        if (n <= 0) return start;
        if (balance == 50) return RGBColor(s * dr / n + r0, s * dg / n + g0, s * db / n + b0);
        const double f = std::pow(double(s + 1) / (n + 1), balance * 0.015 + 0.5);
        return RGBColor(Round(dr * f) + r0, Round(dg * f) + g0, Round(db * f) + b0);
    };
    const int w = r.Width();
    const int h = r.Height();
    cb::gfx::TBrush& brush = Brush();
    const TColor keepColor = brush.Color();
    const cb::gfx::TBrushStyle keepStyle = brush.Style();
    cb::gfx::TBitmap* keepBitmap = brush.Bitmap();
    brush.SetBitmap(nullptr);
    auto fill = [&](const TRect& band, TColor c) {
        brush.SetColor(c);
        brush.SetStyle(cb::gfx::bsSolid);
        C().FillRect(band);
    };

    switch (direction) {
    case gdTopBottom:
    case gdBottomTop:
    case gdLeftRight:
    case gdRightLeft: {
        const bool vertical = direction == gdTopBottom || direction == gdBottomTop;
        const int a = vertical ? h : w;
        const int n = std::min(a, 256);
        if (n - 1 <= 0) break;
        for (int s = 0; s < n && !DrawTimeIsUp(); ++s) {
            const int o0 = int((long long)a * s / n);
            const int o1 = int((long long)a * (s + 1) / n);
            if (o1 <= o0) continue;
            const TColor c = colorOf(s, n - 1);
            if (vertical)
                fill({r.Left, r.Bottom - o1, r.Right, r.Bottom - o0}, c);
            else
                fill({r.Right - o1, r.Top, r.Right - o0, r.Bottom}, c);
        }
        break;
    }
    case gdFromTopLeft:
    case gdFromBottomLeft: {
        const bool fromTop = direction == gdFromTopLeft;
        if (w <= 0 || h <= 0) break;
        // Step i + j of w + h: column i from the starting edge to the row
        // edge y, then row j from the left to column i; both move on, so
        // the fill reaches the far corner in the last steps.
        int i = 0, j = 0;
        int y = fromTop ? r.Top : r.Bottom;
        while (!DrawTimeIsUp()) {
            const TColor c = colorOf(i + j, w + h);
            if (i < w && (fromTop ? y > r.Top : y < r.Bottom)) {
                if (fromTop)
                    fill({r.Left + i, r.Top, r.Left + i + 1, y}, c);
                else
                    fill({r.Left + i, y, r.Left + i + 1, r.Bottom}, c);
            }
            if (j < h) {
                ++j;
                const int right = r.Left + std::min(i + 1, w);
                if (fromTop) {
                    fill({r.Left, y, right, y + 1}, c);
                    ++y;
                } else {
                    fill({r.Left, y - 1, right, y}, c);
                    --y;
                }
            }
            if (i < w) ++i;
            if (i == w && j == h) break;
        }
        break;
    }
    case gdFromCenter: {
        const int a = w / 2, b = h / 2;
        const int n = a + b;
        int u = 0, v = 0;
        while (!DrawTimeIsUp()) {
            const TColor c = colorOf(u + v, n);
            fill({r.Left + v, r.Top + u, r.Left + v + 1, r.Top + u + std::max(0, h - 2 * u)}, c);
            fill({r.Right - v - 1, r.Top + u, r.Right - v, r.Top + u + std::max(0, h - 2 * u)}, c);
            fill({r.Left + v, r.Top + u, r.Left + v + std::max(0, w - 2 * v), r.Top + u + 1}, c);
            fill({r.Left + v, r.Bottom - u - 1, r.Left + v + std::max(0, w - 2 * v), r.Bottom - u}, c);
            const bool moreU = u < b, moreV = v < a;
            if (!moreU && !moreV) break;
            if (moreU) ++u;
            if (moreV) ++v;
        }
        break;
    }
    case gdDiagonalUp:
    case gdDiagonalDown: {
        const bool up = direction == gdDiagonalUp;
        const int n = w + h;
        if (n <= 1) break;
        const int steps = std::min(255, n - 1);
        cb::gfx::TPen& pen = Pen();
        const TColor pc = pen.Color();
        const int pw = pen.Width();
        const cb::gfx::TPenStyle ps = pen.Style();
        const cb::gfx::TPenMode pm = pen.Mode();
        pen.SetWidth(1);
        pen.SetStyle(cb::gfx::psSolid);
        pen.SetMode(cb::gfx::pmCopy);
        // The walking ends run along the bottom and right edges, which lie
        // just outside the rectangle: the lines are cut to it.
        C().PushClipRect(r);
        // a walks along the bottom (up) or top (down) edge then the right
        // edge; b walks the left edge then the top (up) or bottom (down) edge.
        TPoint a = up ? TPoint{r.Left, r.Bottom} : TPoint{r.Left, r.Top};
        TPoint b = a;
        for (int k = 0; k < n && !DrawTimeIsUp(); ++k) {
            pen.SetColor(colorOf(int((long long)k * steps / n), steps));
            DrawLineBetween(a, b);
            if (a.X < r.Right)
                ++a.X;
            else
                a.Y += up ? -1 : 1;
            if (up ? b.Y > r.Top : b.Y < r.Bottom)
                b.Y += up ? -1 : 1;
            else
                ++b.X;
        }
        C().PopClip();
        pen.SetColor(pc);
        pen.SetWidth(pw);
        pen.SetStyle(ps);
        pen.SetMode(pm);
        break;
    }
    default:
        break;
    }
    brush.SetBitmap(keepBitmap);
    brush.SetColor(keepColor);
    brush.SetStyle(keepStyle);
}

}  // namespace cb::chart
