// Placing an axis against the chart rectangle and drawing it: title,
// labels, line, ticks, grid, minor ticks and minor grid, in 2D and 3D.
#include "chart/axis/ChartAxis.h"

#include "chart/axis/AxisChart.h"
#include "chart/axis/AxisGone.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/core/DrawDeadline.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/ObjectRef.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace cb::chart {

using cb::gfx::TA_BOTTOM;
using cb::gfx::TA_CENTER;
using cb::gfx::TA_LEFT;
using cb::gfx::TA_RIGHT;
using cb::gfx::TA_TOP;

// --- title ---

TChartAxisTitle::TChartAxisTitle(TChangeEvent onChange)
    : FOnChange(onChange), FFont(std::make_unique<TPlotFont>(onChange)) {}

void TChartAxisTitle::SetCaption(const std::string& c) {
    cb::rtl::SetProperty(FSettings.Caption, c, FOnChange);
}

void TChartAxisTitle::SetAngle(int degrees) {
    // Kept in 0..359 even for negative input: -90 gives -90 % 360 = -90, plus 360 is 270, and 270
    // % 360 stays 270; 450 gives 90.
    cb::rtl::SetProperty(FSettings.Angle, ((degrees % 360) + 360) % 360, FOnChange);
}

void TChartAxisTitle::SetVisible(bool on) {
    cb::rtl::SetProperty(FSettings.Visible, on, FOnChange);
}

// The settings and font are copied, but the change handler stays the one this title was built
// with. The settings are copied by value rather than through the setters.
void TChartAxisTitle::Assign(const TChartAxisTitle& s) {
    FSettings = s.FSettings;
    FFont->Assign(*s.FFont);
}

// --- placement ---

double TChartAxis::GridZPosition() const {
    // A negative stored value, as the default -1, means no position was set, so the default below
    // applies.
    if (FSettings.GridZPosition >= 0) return FSettings.GridZPosition;
    // The chart's top and right axes end their grid at the back; any other
    // axis, a custom one on the other side too, at the front.
    if (!FChart) return 0;
    // The chart's axes are matched by address, so an axis only counts as top or right when it is
    // one of the chart's own.
    return this == &FChart->TopAxis() || this == &FChart->RightAxis() ? 100 : 0;
}

int TChartAxis::LineAndTicksThickness() const {
    // Line pen width plus one, plus the major tick length. Minor ticks lie along the same band, so
    // they only raise the total to their own length: width 1 and tick 4 give 6, and minor length 2
    // leaves it at 6.
    int t = FAxisPen->Visible() ? FAxisPen->Width() + 1 : 0;
    if (FTicks->Visible()) t += FSettings.TickLength;
    if (FMinorTicks->Visible()) t = std::max(t, FSettings.MinorTickLength);
    return t;
}

int TChartAxis::EdgeOfRect(const TRect& r) const {
    // Horizontal axes stand on the bottom edge, or the top with OtherSide. Vertical axes stand on
    // the left edge, or the right.
    if (FSettings.Horizontal) return FSettings.OtherSide ? r.Top : r.Bottom;
    return FSettings.OtherSide ? r.Right : r.Left;
}

int TChartAxis::ApplyPositionPercent(int p, const TRect& r) const {
    if (FSettings.PositionPercent == 0) return p;
    // Pixels are taken as they stand. Percent is a share of the rectangle's height for horizontal
    // axes and of its width for vertical ones: 10 on a 400-pixel-high rectangle gives 40.
    int s =
        FSettings.PositionUnits == apuPixels
            ? Round(FSettings.PositionPercent)
            : Round(FSettings.PositionPercent * 0.01 * (FSettings.Horizontal ? r.Bottom - r.Top : r.Right - r.Left));
    // After the sign flip, a positive shift always moves the line into the chart. The bottom axis
    // goes up, the top axis goes down, the left axis goes right and the right axis goes left.
    if (FSettings.OtherSide) s = -s;
    return FSettings.Horizontal ? p - s : p + s;
}

namespace {

// Where the exponent of a number label starts: the E (either case) after a
// digit and followed by a sign and digits only, as "1.5E+03"; npos for any
// other text ("Sales", "Dec"), which is written as it is.
std::size_t ExponentMark(const std::string& line) {
    // Only the first E or e is examined: "Dec" fails because 'D' is no digit, and "1e5e" fails on
    // the trailing letter.
    const std::size_t e = line.find_first_of("Ee");
    if (e == std::string::npos || e == 0 || !std::isdigit(static_cast<unsigned char>(line[e - 1])))
        return std::string::npos;
    std::size_t i = e + 1;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    // A bare "2E" or "2E+" has no exponent digits and is written as it is.
    if (i == line.size()) return std::string::npos;
    for (; i < line.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return std::string::npos;
    return e;
}

// Moves p outward from the chart by n.
int outward(const TChartAxis& a, int p, int n) {
    // Outward means growing coordinates for the bottom and right axes, and shrinking ones for the
    // top and left axes.
    const bool down = a.Horizontal() ? !a.OtherSide() : a.OtherSide();
    return down ? p + n : p - n;
}

void shrink(const TChartAxis& a, TRect& r, int n) {
    if (a.Horizontal()) {
        if (a.OtherSide())
            r.Top += n;
        else
            r.Bottom -= n;
    } else if (a.OtherSide())
        r.Right -= n;
    else
        r.Left += n;
}

}  // namespace

void TChartAxis::PlaceInRect(TRect& r, bool shrinkIt) {
    // In placing mode the bands are laid out from the line outward: line, then labels past the
    // line and ticks, then the title past the labels.
    if (!shrinkIt) {
        FPosAxis = ApplyPositionPercent(EdgeOfRect(r), r);
        FPosLabels = outward(*this, FPosAxis, LineAndTicksThickness());
        FPosTitle = outward(*this, FPosLabels, LabelsThickness());
        return;
    }
    // A depth axis writes its title beside the chart at the middle depth,
    // taking no room; its labels and line take theirs as the others do.
    const bool depth = FSettings.IsDepth;
    // A depth axis counts as titled even with no caption, because its title position is set
    // anyway.
    const bool title = depth || (FTitle->Visible() && !FTitle->Caption().empty());
    if (depth) {
        FPosTitle = FSettings.OtherSide ? r.Right : r.Left;
    } else if (title) {
        // Bands are cut from the outside in: title first, then labels, then wall plus line. Each
        // position is the inner edge of its band once that band has been taken.
        shrink(*this, r, TextThickness(FTitle->Font(), FTitle->Angle(), FSettings.TitleSize, &FTitle->Caption()));
        FPosTitle = EdgeOfRect(r);
    }
    if (Labels()) {
        shrink(*this, r, LabelsThickness());
        FPosLabels = EdgeOfRect(r);
    }
    // The chart's wall thickness for this axis is reserved together with the line and ticks.
    const int rest = (FChart ? FChart->WallSizeOfAxis(this) : 0) + LineAndTicksThickness();
    if (rest > 0) shrink(*this, r, rest);
    // Moved with the line, by the share of the rectangle the line is moved
    // by when it is drawn.
    if (title) FPosTitle = ApplyPositionPercent(FPosTitle, r);
    if (Labels()) FPosLabels = ApplyPositionPercent(FPosLabels, r);
}

unsigned TChartAxis::DepthLabelAlign() const {
    // Left-side depth labels end at their position, and right-side ones start there, so the text
    // stays outside the chart.
    return FSettings.OtherSide ? TA_LEFT : TA_RIGHT;
}

int TChartAxis::DepthAxisY() const {
    // FChart is dereferenced unchecked, so this needs a chart.
    const TRect& r = FChart->ChartRect();
    return FSettings.OtherSide ? r.Bottom : r.Top;
}

// --- labels and title ---

int TChartAxis::TitlePositionShown() {
    const int gap = FPosLabels - FPosTitle;
    // In 2D, for a depth axis, without labels, or with the title on the labels, the plane position
    // is used as it is.
    if (!FChart->View3D() || FSettings.IsDepth || !Labels() || gap == 0) return FPosTitle;
    TCanvas3D& c = *FChart->Canvas();
    const int z = FDepthOffset;
    // Projects a position across the axis at the axis' middle pixel and depth. The screen Y is
    // used for horizontal axes and the screen X for vertical ones.
    auto screen = [&](int across) {
        return FSettings.Horizontal ? c.ProjectToPoint(FCenterPixel, across, z).Y
                                    : c.ProjectToPoint(across, FCenterPixel, z).X;
    };
    // A few secant steps: the projection is near linear across the axis.
    int title = FPosTitle;
    // Each step measures the shown gap and rescales the plane gap by it. Gap 20 shown as 16 gives
    // scale 0.8, so the title moves to 25 pixels from the labels.
    for (int step = 0; step < 3; ++step) {
        const int shown = screen(FPosLabels) - screen(title);
        if (shown == gap) break;
        const double scale = double(shown) / double(FPosLabels - title);
        // This also catches a negative scale, where the projection has flipped the title past the
        // labels.
        if (scale <= 0.05) return FPosTitle;  // seen edge on: leave it
        title = FPosLabels - Round(gap / scale);
    }
    // Never nearer the labels than in the chart's plane.
    return gap > 0 ? std::min(title, FPosTitle) : std::max(title, FPosTitle);
}

void TChartAxis::DrawTitle(int x, int y) {
    TCanvas3D& c = *FChart->Canvas();
    c.AssignFont(FTitle->Font());
    c.SetBackgroundMode(cb::gfx::TRANSPARENT);
    // A depth title is written at half the 3D depth, aligned like the depth labels. Alignment is
    // then reset for the next drawer.
    if (FSettings.IsDepth) {
        c.SetTextAlignment(DepthLabelAlign());
        c.OutputTextAtDepth(x, y, FChart->Width3D() / 2, FTitle->Caption());
        c.SetTextAlignment(TA_LEFT | TA_TOP);
        return;
    }
    // Exponent formatting is switched off for the caption so that a title such as "1E5" is written
    // as typed. It is restored after drawing.
    const bool keep = FSettings.LabelsExponent;
    FSettings.LabelsExponent = false;
    // The title borrows the label frame's box but keeps the title font assigned above.
    DrawLabelAt(x, y, FItems.LabelFrame(), FTitle->Caption(), FTitle->Angle());
    FSettings.LabelsExponent = keep;
}

void TChartAxis::PlaceAndDrawLabel(int pixel, const std::string& text, const TAxisItem* item) {
    TCanvas3D& c = *FChart->Canvas();
    // A custom label brings its own font; other labels use the axis label font.
    TPlotFont& font = item ? const_cast<TAxisItem*>(item)->Font() : LabelsFont();
    c.AssignFont(font);
    c.Brush().SetStyle(cb::gfx::bsSolid);
    c.Brush().SetStyle(cb::gfx::bsClear);
    c.SetBackgroundMode(cb::gfx::TRANSPARENT);
    if (FSettings.IsDepth) {
        c.SetTextAlignment(DepthLabelAlign());
        const TView3DOptions& o = FChart->View3DOptions();
        // Depth labels are moved half a font height along the depth when the view is orthogonal or
        // rotated a full turn.
        if (o.Orthogonal() || o.Rotation() == 360) pixel += c.FontHeight() / 2;
        // On the left side the text ends half a 'W' width plus 2 pixels short of the label
        // position.
        const int x = FSettings.OtherSide ? FPosLabels : FPosLabels - c.TextWidth("W") / 2 - 2;
        c.OutputTextAtDepth(x, DepthAxisY(), pixel, text);
        c.SetTextAlignment(TA_LEFT | TA_TOP);
        return;
    }
    int across = FPosLabels;
    if (FSettings.LabelsAlternate) {
        // Every other label moves one row outward: a font height on horizontal axes, the widest
        // label on vertical ones. Draw starts the toggle at Horizontal, so a horizontal axis keeps
        // its first label in place while a vertical axis moves its first.
        if (!FAlternateToggle) {
            if (FSettings.Horizontal)
                across += FSettings.OtherSide ? -c.FontHeight() : c.FontHeight();
            else {
                // Measured once a drawing: the widest label may take a pass
                // over every point.
                if (FAlternateWidth < 0) FAlternateWidth = MaxLabelWidth();
                across += FSettings.OtherSide ? FAlternateWidth : -FAlternateWidth;
            }
        }
        FAlternateToggle = !FAlternateToggle;
    }
    // A custom label is its own frame; any other label uses the axis' label frame.
    TPlotCustomShape& frame =
        item ? *const_cast<TAxisItem*>(item) : static_cast<TPlotCustomShape&>(FItems.LabelFrame());
    if (FSettings.Horizontal)
        DrawLabelAt(pixel, across, frame, text, FSettings.LabelsAngle);
    else
        DrawLabelAt(across, pixel, frame, text, FSettings.LabelsAngle);
}

void TChartAxis::DrawLabelAt(int x, int y, TPlotCustomShape& frame, const std::string& text, int angle) {
    TCanvas3D& c = *FChart->Canvas();
    const int h = c.FontHeight(), h2 = h / 2;
    const bool os = FSettings.OtherSide;
    // Any angle not handled below keeps left alignment at the given point.
    unsigned a = TA_LEFT;
    if (FSettings.Horizontal) {
        switch (angle) {
        case 0:
            // Level labels are centred on the pixel; on the top side they sit on their baseline so
            // they grow away from the chart.
            a = os ? TA_CENTER | TA_BOTTOM : TA_CENTER;
            break;
        case 90:
            a = os ? TA_LEFT : TA_RIGHT;
            x -= h2;
            break;
        case 180:
            a = os ? TA_CENTER : TA_CENTER | TA_BOTTOM;
            break;
        case 270:
            a = os ? TA_RIGHT : TA_LEFT;
            x += h2;
            break;
        // On the top side a 45-degree label is moved by the width of "Wj" on both axes. On the
        // bottom side it moves left and down by its width times sin 45: a 40-pixel text moves 28
        // pixels.
        case 45:
            a = TA_LEFT;
            if (os) {
                const int w = c.TextWidth("Wj");
                x -= w;
                y -= w;
            } else {
                const int w = Round(c.TextWidth(text) * std::sin(45 * kPiDiv180));
                x -= w;
                y += w;
            }
            break;
        default:
            break;
        }
    } else {
        switch (angle) {
        case 0:
            // By default a level label is aligned against the labels position. With the opposite
            // alignment the anchor is moved a whole labels band outward and the text aligned
            // toward the chart.
            if (FSettings.LabelsAlign == alDefault)
                a = os ? TA_LEFT : TA_RIGHT;
            else if (os) {
                a = TA_RIGHT;
                x += LabelsThickness();
            } else {
                a = TA_LEFT;
                x -= LabelsThickness();
            }
            y -= h2;
            break;
        case 90:
            a = os ? TA_CENTER : TA_CENTER | TA_BOTTOM;
            break;
        case 180:
            a = os ? TA_RIGHT : TA_LEFT;
            y += h2;
            break;
        case 270:
            a = os ? TA_CENTER | TA_BOTTOM : TA_CENTER;
            break;
        default:
            break;
        }
    }
    int n = CountLabelLines(text);
    // f is the step from line to line; it is negative for 180 and 270, where the lines stack the
    // other way.
    const int f = (angle == 180 || angle == 270) ? -h : h;
    if (FSettings.Horizontal) {
        // Each line advances by f before it is drawn, so this backs off first. At the bottom with
        // 2 lines of height 12, y goes back 12 and the first line lands on y. At the top, anchored
        // by the baseline, y goes back 24, so the lines land at y-12 and y.
        if (angle == 0) y -= os ? f * n : f;
        if (angle == 180) y -= os ? f : f * n;
        // Rotated lines are centred on the anchor: one line moves back f and returns to x; two
        // lines land at x-f/2 and x+f/2.
        if (angle == 90 || angle == 270) x -= Round(f * 0.5 * (n + 1));
    } else {
        if (angle == 0 || angle == 180) y -= Round(f * 0.5 * (n + 1));
        if (angle == 90) x -= os ? f : f * n;
        if (angle == 270) x -= os ? f * n : f;
    }
    // The frame spans the widest line by the line count from the first line's place. It is shifted
    // to the alignment, widened by half a 'W' on each side and projected at the axis' depth.
    if (!frame.Transparent()) {
        const int margin = c.TextWidth("W") / 2;
        int lines = 0;
        const int w = FChart->MultiLineTextWidth(text, &lines);
        TRect box{x, y + f, x + w, y + f + h * lines};
        if (a & TA_BOTTOM) {
            box.Top -= h * lines;
            box.Bottom -= h * lines;
        }
        // The horizontal alignment bits are compared by masking with TA_CENTER.
        if ((a & TA_CENTER) == TA_RIGHT) {
            box.Right = box.Left;
            box.Left -= w;
        } else if ((a & TA_CENTER) == TA_CENTER) {
            const int half = (box.Right - box.Left) / 2;
            box.Left -= half;
            box.Right -= half;
        }
        box.Left -= margin;
        box.Right += margin;
        if (FDepthOffset != 0) box = c.ProjectRect(box, FDepthOffset);
        frame.DrawBoxOn(c, box, FSettings.LabelsAngle, FDepthOffset);
        // The brush and background are reset after the box so that the text is drawn without a
        // fill.
        c.Brush().SetStyle(cb::gfx::bsSolid);
        c.Brush().SetStyle(cb::gfx::bsClear);
        c.SetBackgroundMode(cb::gfx::TRANSPARENT);
    }
    c.SetTextAlignment(a);
    bool draw = true;
    int z = FDepthOffset;
    std::string t = text;
    // The handler may move the anchor, change the depth or text, or cancel the label. The line
    // count is redone from the new text only when the label is still drawn.
    if (OnDrawLabel) {
        const cb::rtl::TObjectRef<const TChartAxis> alive(this);
        OnDrawLabel(this, x, y, z, t, draw);
        // A handler that freed the axis ends its drawing (the chart's
        // pipeline goes on with the other axes).
        if (!alive) throw TAxisGone{};
        if (draw) n = CountLabelLines(t);
    }
    if (draw) {
        std::size_t start = 0;
        // Lines are split at carriage returns, one per pass. A trailing '\r' gives a final empty
        // line. The loop stops early when the draw deadline passes.
        while (start <= t.size() && !DrawTimeIsUp()) {
            const std::size_t end = t.find('\r', start);
            const std::string line = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (angle == 0 || angle == 180) y += f;
            if (angle == 90 || angle == 270) x += f;
            if (angle == 0) {
                // The raised exponent form is used only for level labels.
                const std::size_t e = FSettings.LabelsExponent ? ExponentMark(line) : std::string::npos;
                if (e == std::string::npos)
                    c.OutputTextAtDepth(x, y, z, line);
                else {
                    // Mantissa, then a smaller raised exponent without the E.
                    const std::string mantissa = line.substr(0, e), exponent = line.substr(e + 1);
                    // The exponent is set a quarter smaller, 12 becoming 9, and raised about half
                    // a line.
                    const int r = c.FontHeight() - 1;
                    const int size = c.Font().Size();
                    // Left-aligned: the mantissa comes first and the exponent 1 pixel after it.
                    // Otherwise the exponent is drawn at the anchor and the mantissa is placed its
                    // width plus 1 before it.
                    if ((a & TA_CENTER) == TA_LEFT) {
                        c.OutputTextAtDepth(x, y, z, mantissa);
                        const int mw = c.TextWidth(mantissa);
                        c.Font().SetSize(size - size / 4);
                        c.OutputTextAtDepth(x + mw + 1, y - r / 2 + 2, z, exponent);
                    } else {
                        c.Font().SetSize(size - size / 4);
                        c.OutputTextAtDepth(x, y - r / 2 + 2, z, exponent);
                        const int ew = c.TextWidth(exponent);
                        c.Font().SetSize(size);
                        c.OutputTextAtDepth(x - (ew + 1), y, z, mantissa);
                    }
                    c.Font().SetSize(size);
                }
            } else
                c.OutputRotatedTextAtDepth(x, y, z, line, angle);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    // The default alignment is restored for whatever draws next.
    c.SetTextAlignment(TA_LEFT | TA_TOP);
}

// --- line, ticks and grid ---

void TChartAxis::drawTick(int p, int o, int left, int width) {
    // o is the gap from the line and left is the length; negative values draw into the chart, as
    // inner ticks do. width shifts the start past the wall.
    TCanvas3D& c = *FChart->Canvas();
    const int z = FDepthOffset;
    if (FSettings.IsDepth) {
        const int y = DepthAxisY();
        // A line across at depth p.
        if (FSettings.OtherSide)
            c.MoveToAtDepth(FPosAxis + o, y, p), c.LineToAtDepth(FPosAxis + o + left, y, p);
        else
            c.MoveToAtDepth(FPosAxis - o, y, p), c.LineToAtDepth(FPosAxis - o - left, y, p);
        return;
    }
    // Top-axis ticks go up from the line without the wall shift. Bottom-axis ticks start past the
    // wall and go down.
    if (FSettings.Horizontal) {
        if (FSettings.OtherSide)
            c.DrawVerticalLineAtDepth(p, FPosAxis - o, FPosAxis - o - left, z);
        else
            c.DrawVerticalLineAtDepth(p, FPosAxis + o + width, FPosAxis + o + width + left, z);
    } else if (FSettings.OtherSide)
        c.DrawHorizontalLineAtDepth(FPosAxis + width + o, FPosAxis + width + o + left, p, z);
    else
        c.DrawHorizontalLineAtDepth(FPosAxis - o - width, FPosAxis - o - width - left, p, z);
}

void TChartAxis::DrawGridLine(int p) {
    // Lines are drawn only strictly between the axis ends; the frame already stands there.
    if (!(std::min(FStartPixel, FEndPixel) < p && p < std::max(FStartPixel, FEndPixel))) return;
    TCanvas3D& c = *FChart->Canvas();
    const TRect& r = FChart->ChartRect();
    const int w3 = FChart->Width3D();
    // A depth axis draws two lines at depth p: up the left wall and across the floor.
    if (FSettings.IsDepth) {
        c.DrawVerticalLineAtDepth(r.Left, r.Top, r.Bottom, p);
        c.DrawHorizontalLineAtDepth(r.Left, r.Right, r.Bottom, p);
        return;
    }
    if (FChart->View3D()) {
        const bool behind = FChart->AxisBehind();
        // The back-wall line sits at full depth when the axes are behind, else at the front.
        const int back = behind ? w3 : 0;
        if (!HideBackGrid) {
            if (FSettings.Horizontal)
                c.DrawVerticalLineAtDepth(p, r.Top, r.Bottom, back);
            else
                c.DrawHorizontalLineAtDepth(r.Left, r.Right, p, back);
        }
        if (behind && !HideSideGrid) {
            // The side or floor line runs from GridZPosition percent of the depth to the back.
            // With depth 50, 0 gives a line from 0 to 50, while 100 gives 50 and the line is
            // skipped.
            const int z = Round(w3 * GridZPosition() * 0.01);
            if (z != w3) {
                if (FSettings.Horizontal)
                    c.DrawDepthLine(p, FPosAxis, z, w3);
                else
                    c.DrawDepthLine(FPosAxis, p, z, w3);
            }
        }
        return;
    }
    // In 2D the line starts one pixel inside the frame.
    if (FSettings.Horizontal)
        c.DrawVerticalLine(p, r.Top + 1, r.Bottom);
    else
        c.DrawHorizontalLine(r.Left + 1, r.Right, p);
}

void TChartAxis::DrawGrid(int n) {
    // Hooks run before the visibility check, so grid bands are drawn even with the grid pen
    // hidden.
    FGridHooks(this);
    if (!FGrid->Visible()) return;
    TCanvas3D& c = *FChart->Canvas();
    c.SetBackgroundMode(cb::gfx::TRANSPARENT);
    // A copy is taken so that the default colour and the printing changes never alter the axis'
    // own pen.
    TChartPen pen;
    pen.Assign(*FGrid);
    if (pen.Color() == clDefault) pen.SetColor(0x808080);
    FChart->AdjustPenForPrinting(pen);
    c.SelectPen(pen);
    if (!FSettings.GridCentered) {
        for (int p : FTickPositions) {
            if (DrawTimeIsUp()) break;
            DrawGridLine(p);
        }
        return;
    }
    // Centred lines fall between neighbouring ticks, n-1 of them: ticks at 100 and 140 give 120.
    for (int i = 1; i < n && !DrawTimeIsUp(); ++i)
        DrawGridLine(Round((FTickPositions[std::size_t(i)] + FTickPositions[std::size_t(i - 1)]) * 0.5));
}

void TChartAxis::drawMinor(bool grid) {
    TChartPen& pen = grid ? *FMinorGrid : *FMinorTicks;
    if (!pen.Visible() || FTickPositions.empty()) return;
    TCanvas3D& c = *FChart->Canvas();
    c.SetBackgroundMode(cb::gfx::TRANSPARENT);
    c.Brush().SetStyle(cb::gfx::bsClear);
    c.SelectPen(pen);
    const int lo = std::min(FStartPixel, FEndPixel), hi = std::max(FStartPixel, FEndPixel);
    const int width = FChart->WallSizeOfAxis(this);
    // Each pixel of the axis takes one minor line at most, however many
    // ticks and minor ticks land on it: the work is bounded by the axis'
    // length, not by the number of labels times the minor tick count.
    std::vector<bool> drawn(std::size_t(std::max(hi - lo, 0)) + 1);
    auto use = [&](int p) {
        if (!(lo < p && p < hi) || drawn[std::size_t(p - lo)] || DrawTimeIsUp()) return;
        drawn[std::size_t(p - lo)] = true;
        if (grid)
            DrawGridLine(p);
        else
            drawTick(p, 1, FSettings.MinorTickLength, width);
    };
    const int k = FSettings.MinorTickCount;
    const auto& t = FTickPositions;
    // Minor ticks at from + sign * offset(j), j = 1..k, the offsets growing
    // by |d| / (k + 1): a pixel apart or closer, they cover every pixel from
    // the first to the last.
    auto run = [&](int from, int sign, int d, auto&& offset) {
        if (k <= 0) return;
        // When the interval is k+1 pixels or fewer, the range between the first and last offsets
        // is filled pixel by pixel, clamped to the axis. With d=3 and k=3 the offsets round to 1
        // and 2.
        if (std::abs(d) <= k + 1) {
            const int a = from + sign * offset(1), b = from + sign * offset(k);
            for (int p = std::max(std::min(a, b), lo); p <= std::min(std::max(a, b), hi); ++p) use(p);
            return;
        }
        for (int j = 1; j <= k; ++j) use(from + sign * offset(j));
    };
    if (!FSettings.Logarithmic) {
        // A linear axis needs two ticks to know its spacing. The first interval's spacing is also
        // used beyond the first and last ticks.
        if (t.size() < 2) return;
        const int d = t[1] - t[0];
        auto outer = [&](int j) { return Round(j * double(d) / (k + 1)); };
        run(t.front(), -1, d, outer);
        run(t.back(), 1, d, outer);
        for (std::size_t i = 1; i < t.size(); ++i) {
            const int di = t[i] - t[i - 1];
            // Between ticks, offsets go back from the later tick: ticks at 100 and 140 with k=3
            // give 130, 120 and 110.
            run(t[i], -1, di, [&](int j) { return Round(double(di) / (k + 1) * j); });
        }
        return;
    }
    const double b = FSettings.LogBase;
    // The start values are the value at the last tick divided by the base, each tick's value, and
    // one base above the final tick's value.
    std::vector<double> values;
    values.push_back(ValueAtPixel(t.back()) / b);
    for (int p : t) values.push_back(ValueAtPixel(p));
    values.push_back(values.back() * b);
    if (k <= 0) return;
    // The minor values of v, v + j (v b - v) / (k + 1), move one way as j
    // grows, and so do their pixels: where the first and the last of a run
    // share a pixel (or lie beyond the same end of the range), so does
    // every one between, and the run is looked at no further.
    struct TPlace {
        int Side = 0;  // 0 within the range, -1 below, 1 above, 2 no number
        int Pixel = 0;
        bool operator==(const TPlace&) const = default;
    };
    // Equal start values, as from ticks sharing a value, are worked once.
    std::set<double> done;
    for (double v : values) {
        if (!done.insert(v).second) continue;
        auto place = [&](int j) {
            // With v=10, base 10 and k=8 this gives 20, 30 and so on up to 90.
            const double m = v + j * (v * b - v) / (k + 1);
            if (m >= FMinWork && m <= FMaxWork) return TPlace{0, PixelOfValue(m)};
            // A value that is no number compares false both ways and lands in 2.
            return TPlace{m < FMinWork ? -1 : m > FMaxWork ? 1 : 2, 0};
        };
        // Bisection over j: a span whose ends share a place is drawn by its ends alone. The work
        // follows the distinct pixels, not k.
        auto spread = [&](auto&& self, int from, int to, TPlace a, TPlace z) -> void {
            if (a == z || to - from <= 1) {
                if (a.Side == 0) use(a.Pixel);
                if (z.Side == 0) use(z.Pixel);
                return;
            }
            const int mid = from + (to - from) / 2;
            const TPlace m = place(mid);
            self(self, from, mid, a, m);
            self(self, mid, to, m, z);
        };
        spread(spread, 1, k, place(1), place(k));
    }
}

void TChartAxis::Draw(bool placeLine) {
    // Without a chart or a canvas nothing is drawn.
    if (!FChart || !FChart->Canvas()) return;
    TCanvas3D& c = *FChart->Canvas();
    const TRect& cr = FChart->ChartRect();
    // Without placeLine the line keeps the position set earlier, as by PlaceInRect.
    if (placeLine) FPosAxis = ApplyPositionPercent(EdgeOfRect(cr), cr);
    if (FTitle->Visible() && !FTitle->Caption().empty()) {
        if (FSettings.IsDepth)
            DrawTitle(FPosTitle, DepthAxisY());
        else if (FSettings.Horizontal)
            DrawTitle(FCenterPixel, TitlePositionShown());
        else
            DrawTitle(TitlePositionShown(), FCenterPixel);
    }
    // The alternate-row state is reset for each drawing, and the widest label is measured afresh
    // when first needed.
    FAlternateToggle = FSettings.Horizontal;
    FAlternateWidth = -1;
    // Fills the label list and tick positions that labels, ticks and grids below all use.
    ComputeLabels();
    // Labels in a row at one pixel lie on one another: only the last of them
    // is drawn, so an axis draws a label per pixel at most. A custom label
    // that a label handler deleted meanwhile is not drawn.
    for (std::size_t i = 0; i < FLabelList.size() && !DrawTimeIsUp(); ++i) {
        const TAxisLabel l = FLabelList[i];
        // Of labels sharing a pixel, only the last of the run is drawn.
        if (i + 1 < FLabelList.size() && FLabelList[i + 1].Pixel == l.Pixel) continue;
        // Custom labels that a label handler deleted are skipped.
        if (l.Item && !FItems.Holds(l.Item)) continue;
        PlaceAndDrawLabel(l.Pixel, l.Text, l.Item);
    }
    c.Brush().SetStyle(cb::gfx::bsClear);
    c.SetBackgroundMode(cb::gfx::TRANSPARENT);
    const int width = FChart->WallSizeOfAxis(this);
    const int z = FDepthOffset;
    if (FAxisPen->Visible()) {
        c.SelectPen(*FAxisPen);
        if (FSettings.IsDepth) {
            // The depth line runs along the depth at the chart's top, or below the bottom wall on
            // the other side, lifted by the depth offset.
            const int y = FSettings.OtherSide ? FChart->WallSizeOfAxis(&FChart->BottomAxis()) + cr.Bottom - FDepthOffset
                                              : cr.Top - FDepthOffset;
            c.MoveToAtDepth(FPosAxis, y, FStartPixel);
            c.LineToAtDepth(FPosAxis, y, FEndPixel);
        } else if (!FSettings.Horizontal) {
            // A vertical line stands past the wall and reaches down over the bottom wall.
            const int x = FSettings.OtherSide ? FPosAxis + width : FPosAxis - width;
            c.DrawVerticalLineAtDepth(x, FStartPixel, FEndPixel + FChart->WallSizeOfAxis(&FChart->BottomAxis()), z);
        } else if (FSettings.OtherSide)
            c.DrawHorizontalLineAtDepth(FStartPixel, FEndPixel, FPosAxis, z);
        else
            c.DrawHorizontalLineAtDepth(FStartPixel - FChart->WallSizeOfAxis(&FChart->LeftAxis()),
                                        FEndPixel + FChart->WallSizeOfAxis(&FChart->RightAxis()), FPosAxis + width, z);
    }
    if (FTicks->Visible()) {
        c.SelectPen(*FTicks);
        for (int p : FTickPositions) {
            if (DrawTimeIsUp()) break;
            drawTick(p, 1, FSettings.TickLength, width);
        }
    }
    // The tick count sets how many centred grid lines fall between ticks.
    DrawGrid(int(FTickPositions.size()));
    if (FTicksInner->Visible() && FSettings.TickInnerLength != 0) {
        c.SelectPen(*FTicksInner);
        for (int p : FTickPositions) {
            if (DrawTimeIsUp()) break;
            // Inner ticks negate both the offset and the length, so they run into the chart.
            drawTick(p, -1, -FSettings.TickInnerLength, width);
        }
    }
    // Minor ticks are drawn first, then the minor grid; each needs the tick positions of this
    // pass.
    drawMinor(false);
    drawMinor(true);
    c.SetBackgroundMode(cb::gfx::OPAQUE);
}

}  // namespace cb::chart
