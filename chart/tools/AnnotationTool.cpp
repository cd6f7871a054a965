/*
 * Lays out, draws and hit-tests a text box over the finished chart, with an optional callout
 * arrow, and lets the rectangle tool move and resize that box with the mouse. LayoutBox turns
 * text, font, corner or stored position and AutoSize into a rectangle; draw, Clicked and the
 * rectangle tool's hit tests all go through it. Drawing runs at csEndOfPaint and lends the shape's
 * Bounds to the laid-out box, then restores them. The rectangle tool keeps drag state from mouse
 * down until mouse up and writes the result into the shape's Bounds.
 */
#include "chart/tools/AnnotationTool.h"
#include "platform/rtl/Event.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cb::chart {

namespace {

// Always returns at least one line: empty text gives one empty line and a trailing separator gives
// a trailing empty line; each next line begins one character past its separator.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(kLineSeparator, start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// A box's width or height: none up to the chart's largest coordinate.
constexpr TIntRange kBoxSizeRange{0, kCoordinateRange.High};

}  // namespace

// --- box ---

void TPlotShapePosition::Assign(const TPlotShapePosition& s) {
    // Bounds are set last, so the source's rectangle is what remains after the base copy.
    TPlotCustomShapePosition::Assign(s);
    Bounds() = s.Bounds();
}

// --- callout ---

TAnnotationCallout::TAnnotationCallout() : TCallout(nullptr) {
    // The callout starts hidden and its arrow is hidden without a change event, so a new tool
    // draws no callout until one is switched on.
    PutVisible(false);
    WithoutChangeEvent(Arrow(), [&] { Arrow().SetVisible(false); });
}

void TAnnotationCallout::Assign(const TSeriesPointer& source) {
    // Positions come over only from another annotation callout; any other pointer brings just what
    // TCallout::Assign takes.
    if (auto* s = dynamic_cast<const TAnnotationCallout*>(&source)) {
        FX = s->FX;
        FY = s->FY;
        FZ = s->FZ;
    }
    TCallout::Assign(source);
}

// --- annotation ---

TAnnotationTool::TAnnotationTool()
    : FCallout(std::make_unique<TAnnotationCallout>()), FShape(std::make_unique<TPlotShapePosition>()) {}

TAnnotationTool::~TAnnotationTool() = default;

// Box and callout follow the tool to the new chart so they draw against it.
void TAnnotationTool::SetParentChart(TCustomAxisPanel* chart) {
    TPlotCustomTool::SetParentChart(chart);
    FCallout->SetParentPanel(chart);
    FShape->SetParentPanel(chart);
    InvalidateChart();
}

std::string TAnnotationTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolAnnotation);
}

void TAnnotationTool::SetCallout(const TAnnotationCallout& callout) {
    // Assigning the tool's own callout to itself is skipped and nothing repaints.
    if (&callout == FCallout.get()) return;
    FCallout->Assign(callout);
    InvalidateChart();
}

void TAnnotationTool::SetShape(const TPlotShapePosition& shape) {
    if (&shape == FShape.get()) return;
    FShape->Assign(shape);
    InvalidateChart();
}

void TAnnotationTool::SetPosition(TAnnotationPosition p) {
    // Clearing CustomPosition makes LayoutBox place the box by the corner again, not by Left and
    // Top.
    FShape->SetCustomPosition(false);
    StoreAndRepaint(FPosition, p);
}

void TAnnotationTool::SetWidth(int v) {
    // A size above the chart's largest coordinate is held to it; an unchanged size returns early
    // and leaves AutoSize as it was.
    v = kBoxSizeRange.Hold(v);
    if (v == Width()) return;
    FAutoSize = false;
    FShape->SetBoxWidth(v);
    InvalidateChart();
}

void TAnnotationTool::SetHeight(int v) {
    v = kBoxSizeRange.Hold(v);
    if (v == Height()) return;
    FAutoSize = false;
    FShape->SetBoxHeight(v);
    InvalidateChart();
}

TRect TAnnotationTool::LayoutBox(TPoint* textOrigin) {
    TCustomAxisPanel* chart = ParentChart();
    // Without a chart or canvas nothing can be measured, so the stored bounds come back and
    // textOrigin is left untouched.
    if (!chart || !chart->Canvas()) return FShape->Bounds();
    TCanvas3D& c = *chart->Canvas();
    c.AssignFont(FShape->Font());
    const int h = c.FontHeight();
    const std::string shown = GetDisplayText();
    // Empty text is measured as one space, so the box keeps one line's height.
    const std::vector<std::string> lines = splitLines(shown.empty() ? std::string(" ") : shown);
    int w = 0;
    for (const std::string& line : lines) {
        // Once the drawing deadline passes, the width is what the lines measured so far give.
        if (DrawTimeIsUp()) break;
        w = std::max(w, c.TextWidth(line));
    }
    const int n = int(lines.size());
    const int cw = chart->width(), ch = chart->height();
    TPoint o;
    // Example: ppLeftTop, text width 50, two lines of height 12 give origin (10,10) and, with
    // AutoSize, box (6,8,62,36); right and bottom corners keep 8 pixels from the far edge. A
    // custom pixel position puts the origin 4 right of and 2 below Left and Top, so the box starts
    // there; other units read Left and Top as percents of the chart.
    if (!FShape->CustomPosition()) {
        const bool right = FPosition == ppRightTop || FPosition == ppRightBottom;
        const bool bottom = FPosition == ppLeftBottom || FPosition == ppRightBottom;
        o = {right ? cw - w - 8 : 10, bottom ? ch - n * h - 8 : 10};
    } else if (FPositionUnits == muPixels)
        o = {FShape->Left() + 4, FShape->Top() + 2};
    else
        o = {Round(FShape->Left() * cw * 0.01), Round(FShape->Top() * ch * 0.01)};
    // AutoSize adds 6 to the text width and 4 to the text height; otherwise the shape's BoxWidth
    // and BoxHeight are used.
    const int bw = FAutoSize ? w + 6 : FShape->BoxWidth();
    const int bh = FAutoSize ? n * h + 4 : FShape->BoxHeight();
    if (textOrigin) *textOrigin = o;
    return {o.X - 4, o.Y - 2, o.X - 4 + bw, o.Y - 2 + bh};
}

bool TAnnotationTool::Clicked(int x, int y) {
    // Points on any of the four edges count as inside.
    const TRect r = LayoutBox();
    return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

void TAnnotationTool::HandleChartStage(TChartStage code) {
    if (code == csEndOfPaint) draw();
}

void TAnnotationTool::draw() {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    TCanvas3D& c = *chart->Canvas();
    // The stored bounds are saved and put back at the end; while drawing, Bounds holds the
    // laid-out box.
    const TRect own = FShape->Bounds();
    TPoint o;
    const TRect box = LayoutBox(&o);
    FShape->Bounds() = box;
    if (FShape->Visible()) FShape->DrawBoxOn(c, box);
    c.AssignFont(FShape->Font());
    const int h = c.FontHeight();
    c.SetBackgroundMode(1);
    int x = o.X;
    unsigned align = cb::gfx::TA_LEFT;
    // Centre and right alignment measure from the box, not the text origin: centre is 2 pixels
    // right of the box's middle, right is 2 inside its right edge.
    if (FTextAlignment == taCenter) {
        x = (box.Left + box.Right) / 2 + 2;
        align = cb::gfx::TA_CENTER;
    } else if (FTextAlignment == taRightJustify) {
        x = box.Right - 2;
        align = cb::gfx::TA_RIGHT;
    }
    c.SetTextAlignment(align);
    // Unlike LayoutBox, empty text is not replaced here, so one empty line is drawn.
    const std::vector<std::string> lines = splitLines(GetDisplayText());
    for (std::size_t i = 0; i < lines.size() && !DrawTimeIsUp(); ++i) c.OutputText(x, o.Y + int(i) * h, lines[i]);
    // The canvas is left with left alignment for whatever draws next.
    c.SetTextAlignment(cb::gfx::TA_LEFT);
    if (FCallout->Visible() || FCallout->Arrow().Visible()) drawCallout(box);
    FShape->Bounds() = own;
}

void TAnnotationTool::drawCallout(const TRect& box) {
    TPoint p{FCallout->XPosition(), FCallout->YPosition()};
    TPoint s;
    // s is where the callout leaves the box: the nearest side when p lies beyond it, else the
    // box's middle on that axis.
    s.X = p.X > box.Right ? box.Right : p.X < box.Left ? box.Left : (box.Left + box.Right) / 2;
    s.Y = p.Y > box.Bottom ? box.Bottom : p.Y < box.Top ? box.Top : (box.Top + box.Bottom) / 2;
    const int d = FCallout->Distance();
    // Distance pulls the tip back from p toward s by d pixels. Example: box (6,8,62,36), p
    // (100,22) gives s (62,22), angle 0, and d 10 puts the tip at (90,22).
    if (d != 0) {
        if (p.X == s.X)
            p.Y += p.Y < s.Y ? d : -d;
        else {
            const double a = std::atan2(double(p.Y - s.Y), double(p.X - s.X));
            p.X -= Round(d * std::cos(a));
            p.Y -= Round(d * std::sin(a));
        }
    }
    FCallout->DrawCallout(p, s, FCallout->ZPosition());
}

void TAnnotationTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x,
                                       int y) {
    if (kind == meDown) {
        if (OnClick && Clicked(x, y)) cb::rtl::CallOut(OnClick, this, button, shift, x, y);
    } else if (kind == meMove && FCursor != 0 && Clicked(x, y)) {
        setChartCursor(FCursor);
        cancelMouse();
    }
}

// --- rectangle ---

TRectangleTool::TRectangleTool() {
    // A rectangle starts as a 50 by 50 pixel box at (10,10), placed by its own Left and Top, with
    // no shadow, 75 transparency and a hand cursor.
    SetAutoSize(false);
    Shape().Shadow().SetSize(0);
    Shape().SetTransparency(75);
    Shape().Bounds() = {10, 10, 60, 60};
    Shape().SetCustomPosition(true);
    SetPositionUnits(muPixels);
    SetCursor(crHandPoint);
}

std::string TRectangleTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolRectangle);
}

TRect TRectangleTool::shownBox() {
    // A box in a corner of the chart is where the layout puts it.
    if (!Shape().CustomPosition() && PositionUnits() == muPixels) return LayoutBox();
    return Shape().Bounds();
}

// Returns -1 outside the laid-out box; inside, an edge within 3 pixels counts, checked left, top,
// right, bottom, so near a corner left or top wins. Example: box (10,10,60,60) and point (12,11)
// give 0.
int TRectangleTool::edgeAt(int x, int y) {
    if (!Clicked(x, y)) return -1;
    const TRect r = shownBox();
    if (std::abs(x - r.Left) < 4) return 0;
    if (std::abs(y - r.Top) < 4) return 1;
    if (std::abs(x - r.Right) < 4) return 2;
    if (std::abs(y - r.Bottom) < 4) return 3;
    return -1;
}

void TRectangleTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x, int y) {
    // The click handler may free the tool.
    const cb::rtl::TObjectRef<TRectangleTool> alive(this);
    TAnnotationTool::HandleChartMouse(kind, button, shift, x, y);
    // Stops when the click handler freed the tool or the tool is inactive.
    if (!alive || !Active()) return;
    TPlotShapePosition& box = Shape();
    // Moving or resizing a box shown in a corner starts from where it is
    // shown, and gives it that place as its own.
    if (kind == meMove && (FDragging || FEdge >= 0) && !box.CustomPosition() && PositionUnits() == muPixels) {
        box.Bounds() = LayoutBox();
        box.SetCustomPosition(true);
    }
    // A press starts from where the box is shown; moves use Bounds, which the drag keeps current.
    const TRect r = kind == meDown ? shownBox() : box.Bounds();
    switch (kind) {
    case meDown: {
        if (button != mbLeft) return;
        FEdge = edgeAt(x, y);
        if (FEdge >= 0) {
            // Offsets are taken from the grabbed edge, or from the top-left corner for a drag, so
            // the box follows the pointer without jumping.
            FOffsetX = FEdge == 2 ? x - r.Right : x - r.Left;
            FOffsetY = FEdge == 3 ? y - r.Bottom : y - r.Top;
            cancelMouse();
        } else if (Clicked(x, y)) {
            FOffsetX = x - r.Left;
            FOffsetY = y - r.Top;
            FDragging = true;
            cancelMouse();
        }
        break;
    }
    case meMove:
        if (FDragging) {
            // The size is kept. Example: box (10,10,60,60) grabbed at (20,25) and moved to
            // (100,100) becomes (90,85,140,135).
            const int w = r.Right - r.Left, h = r.Bottom - r.Top;
            const int left = kCoordinateRange.Hold(x - FOffsetX), top = kCoordinateRange.Hold(y - FOffsetY);
            box.Bounds() = {left, top, left + w, top + h};
            InvalidateChart();
            cb::rtl::CallOut(OnDragging, this);
        } else if (FEdge >= 0) {
            TRect n = r;
            // Each edge stops 3 pixels short of the opposite one. Example: the right edge of
            // (10,10,60,60) grabbed at x 58 and moved to x 5 stops at 13.
            switch (FEdge) {
            case 0:
                n.Left = std::min(r.Right - 3, x - FOffsetX);
                break;
            case 1:
                n.Top = std::min(r.Bottom - 3, y - FOffsetY);
                break;
            case 2:
                n.Right = std::max(r.Left + 3, x - FOffsetX);
                break;
            default:
                n.Bottom = std::max(r.Top + 3, y - FOffsetY);
                break;
            }
            box.Bounds() = n;
            InvalidateChart();
            cb::rtl::CallOut(OnResizing, this);
        } else {
            // With no drag under way, hovering shows a sizing cursor on an edge and the tool's
            // cursor inside; a zero result leaves the chart's cursor as it was.
            const int e = edgeAt(x, y);
            int cursor = 0;
            if (e == 0 || e == 2)
                cursor = crSizeWE;
            else if (e == 1 || e == 3)
                cursor = crSizeNS;
            else if (Clicked(x, y))
                cursor = Cursor();
            if (cursor != 0) {
                setChartCursor(cursor);
                cancelMouse();
            }
        }
        break;
    case meUp:
        // Release ends both drag and resize; the box keeps its last Bounds.
        FDragging = false;
        FEdge = -1;
        break;
    }
}

}  // namespace cb::chart
