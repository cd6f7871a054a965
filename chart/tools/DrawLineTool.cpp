/*
 * Lets the user draw, select and drag straight lines kept in axis values. A press on a line
 * selects it, or starts a drag if it is already selected. A press elsewhere starts a new line.
 * Moves update FFrom and FTo, which only the overlay band shows. The release turns those pixels
 * back into values, either on the dragged line or on a new line. Handlers called during the press
 * or move may free the tool or remove lines, so the tool checks guards after each call.
 */
#include "chart/tools/DrawLineTool.h"
#include "platform/rtl/Event.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/tools/CustomAxisPanel.h"

#include <algorithm>

namespace cb::chart {

// --- lines ---

void TDrawLine::Assign(const TDrawLine& source) {
    FSettings = source.FSettings;
    if (FOwner) FOwner->InvalidateChart();
}

TDrawLine* TDrawLines::Add() {
    FItems.push_back(std::make_unique<TDrawLine>(FOwner));
    return FItems.back().get();
}

TDrawLine* TDrawLines::Add(double x0, double y0, double x1, double y1) {
    TDrawLine* l = Add();
    l->SetX0(x0);
    l->SetY0(y0);
    l->SetX1(x1);
    l->SetY1(y1);
    return l;
}

void TDrawLines::Delete(int index) {
    TDrawLine* l = (*this)[index];
    // The selection is cleared before the line is freed, so FSelected never points at a deleted
    // line.
    if (FOwner && FOwner->FSelected == l) FOwner->FSelected = nullptr;
    FItems.erase(FItems.begin() + index);
    if (FOwner) FOwner->InvalidateChart();
}

void TDrawLines::Clear() {
    if (FOwner) FOwner->FSelected = nullptr;
    FItems.clear();
    if (FOwner) FOwner->InvalidateChart();
}

void TDrawLines::Assign(const TDrawLines& source) {
    // This check is needed because Clear would otherwise empty the source while it is being
    // copied.
    if (&source == this) return;
    Clear();
    for (const auto& l : source.FItems) Add()->Assign(*l);
}

// --- tool ---

TDrawLineTool::TDrawLineTool() : FLines(this) {}

TDrawLineTool::~TDrawLineTool() {
    FSelected = nullptr;
}

std::string TDrawLineTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolDrawLine);
}

void TDrawLineTool::SetEnableSelect(bool on) {
    if (on == FEnableSelect) return;
    FEnableSelect = on;
    if (!on) SetSelected(nullptr);
}

void TDrawLineTool::SetSelected(TDrawLine* line) {
    if (line == FSelected) return;
    FSelected = line;
    InvalidateChart();
}

TPoint TDrawLineTool::StartPixel(const TDrawLine& l) const {
    return {HorizontalAxis()->PixelOfValue(l.X0()), VerticalAxis()->PixelOfValue(l.Y0())};
}

TPoint TDrawLineTool::EndPixel(const TDrawLine& l) const {
    return {HorizontalAxis()->PixelOfValue(l.X1()), VerticalAxis()->PixelOfValue(l.Y1())};
}

TPoint TDrawLineTool::unprojected(int x, int y) const {
    if (ParentChart() && ParentChart()->Canvas()) ParentChart()->Canvas()->UnprojectPoint(x, y, 0);
    return {x, y};
}

bool TDrawLineTool::hits(const TDrawLine& l, THit kind, const TPoint& p) const {
    const TPoint s = StartPixel(l), e = EndPixel(l);
    switch (kind) {
    case hitStart:
        // An end handle is a square reaching 3 pixels to each side of the end's pixel.
        return RectContainsPoint({s.X - 3, s.Y - 3, s.X + 3, s.Y + 3}, p.X, p.Y);
    case hitEnd:
        return RectContainsPoint({e.X - 3, e.Y - 3, e.X + 3, e.Y + 3}, p.X, p.Y);
    case hitLine:
    default:
        switch (l.Style()) {
        case dlHorizParallel:
            // A horizontal-parallel line is two horizontal segments, at the start's Y and at the
            // end's Y, each spanning the start X to the end X. A point hits when it lies within 4
            // pixels of either segment.
            return PointOnSegment(p, s.X, s.Y, e.X, s.Y, 4) || PointOnSegment(p, s.X, e.Y, e.X, e.Y, 4);
        case dlVertParallel:
            return PointOnSegment(p, s.X, s.Y, s.X, e.Y, 4) || PointOnSegment(p, e.X, s.Y, e.X, e.Y, 4);
        case dlLine:
        default:
            return PointOnSegment(p, s.X, s.Y, e.X, e.Y, 4);
        }
    }
}

TDrawLine* TDrawLineTool::lineAt(THit kind, const TPoint& p) const {
    // The selected line is tested first, so it wins over lines earlier in the list that overlap
    // it.
    if (FSelected && hits(*FSelected, kind, p)) return FSelected;
    for (int i = 0; i < FLines.Count(); ++i)
        if (hits(*FLines[i], kind, p)) return FLines[i];
    return nullptr;
}

TDrawLine* TDrawLineTool::LineAt(int x, int y) const {
    if (!HorizontalAxis() || !VerticalAxis()) return nullptr;
    const TPoint p = unprojected(x, y);
    // The body is tested over all lines first, then the start handles, then the end handles.
    for (THit k : {hitLine, hitStart, hitEnd})
        if (TDrawLine* l = lineAt(k, p)) return l;
    return nullptr;
}

void TDrawLineTool::ClipToAxes() {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart->ClippingAllowed()) return;
    const TChartAxis* h = HorizontalAxis();
    const TChartAxis* v = VerticalAxis();
    const TRect r =
        Series() ? NormalizeRect({h->StartPixel(), v->StartPixel(), h->EndPixel(), v->EndPixel()}) : chart->ChartRect();
    // With Series set, the box is the rectangle spanned by the two axes' pixel ranges; otherwise
    // it is the chart rectangle. Either way it runs from depth 0 to the 3D width.
    chart->Canvas()->ClipToBox(r, 0, chart->Width3D());
}

void TDrawLineTool::drawLine(const TPoint& s, const TPoint& e, TDrawLineStyle style) {
    TCanvas3D& c = *ParentChart()->Canvas();
    const auto line = [&](int x0, int y0, int x1, int y1) {
        if (ParentChart()->View3D())
            c.DrawLineAtDepth(x0, y0, x1, y1, 0);
        else
            c.DrawLine(x0, y0, x1, y1);
    };
    switch (style) {
    case dlHorizParallel:
        line(s.X, s.Y, e.X, s.Y);
        line(s.X, e.Y, e.X, e.Y);
        break;
    case dlVertParallel:
        line(s.X, s.Y, s.X, e.Y);
        line(e.X, s.Y, e.X, e.Y);
        break;
    case dlLine:
        line(s.X, s.Y, e.X, e.Y);
        break;
    }
}

void TDrawLineTool::paintLines() {
    TCustomAxisPanel* chart = ParentChart();
    if (FLines.Count() == 0 || !HorizontalAxis() || !VerticalAxis()) return;
    TCanvas3D& c = *chart->Canvas();
    c.SetBackgroundMode(1);
    // The clip depth is recorded because ClipToAxes may return without clipping. Comparing
    // afterwards removes only a clip this call added.
    const int clips = c.ClipDepth();
    ClipToAxes();
    c.SelectPen(Pen());
    if (Pen().Visible())
        for (int i = 0; i < FLines.Count() && !DrawTimeIsUp(); ++i)
            drawLine(StartPixel(*FLines[i]), EndPixel(*FLines[i]), FLines[i]->Style());
    if (FSelected) {
        c.Pen().SetStyle(cb::gfx::psClear);
        c.Brush().SetStyle(cb::gfx::bsSolid);
        // The handles are filled silver on a black chart and black otherwise, so they stay
        // visible.
        c.Brush().SetColor(chart->Color() == clBlack ? clSilver : clBlack);
        for (const TPoint& p : {StartPixel(*FSelected), EndPixel(*FSelected)}) {
            const TRect r{p.X - 3, p.Y - 3, p.X + 3, p.Y + 3};
            if (chart->View3D())
                c.DrawRectAtDepth(r, 0);
            else
                c.DrawRectangle(r);
        }
    }
    if (c.ClipDepth() > clips) c.RemoveClip();
}

void TDrawLineTool::paintRubberBand() {
    if (!FDrawing && FDrag == dragNone) return;
    TCanvas3D& c = *ParentChart()->Canvas();
    c.SelectPen(Pen());
    c.Brush().SetStyle(cb::gfx::bsClear);
    // While dragging, the band takes the dragged line's style. While drawing a new line, it is
    // always a plain segment.
    drawLine(FFrom, FTo, FDragged && FDrag != dragNone ? FDragged->Style() : dlLine);
}

void TDrawLineTool::HandleChartStage(TChartStage code) {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    // Stored lines are painted with the chart. The band in progress is painted only on the
    // overlay, so dragging does not repaint the whole chart.
    if (code == csEndOfPaint)
        paintLines();
    else if (code == csOverlay)
        paintRubberBand();
}

void TDrawLineTool::mouseDown(int x, int y) {
    TDrawLine* line = FEnableSelect ? LineAt(x, y) : nullptr;
    if (line) {
        // A press on a line not yet selected selects it and drags it whole, even over a handle.
        // Only a press on a handle of the line already selected moves that one end.
        const bool wasSelected = line == FSelected;
        if (!wasSelected) {
            // The handlers may free the tool, or take the line (or every
            // line) away: a line taken away is neither selected nor dragged.
            const cb::rtl::TObjectRef<TDrawLineTool> alive(this);
            const cb::rtl::TObjectRef<TDrawLine> hit(line);
            bool allow = true;
            cb::rtl::CallOut(OnSelecting, this, line, allow);
            // The tool itself may be gone, so no member can be touched after this point.
            if (!alive) return;
            // A refused line is neither selected nor dragged.
            if (!allow || !hit) {
                cancelMouse();
                return;
            }
            SetSelected(line);
            cb::rtl::CallOut(OnSelect, this);
            if (!alive) return;
            // OnSelect may select another line or remove this one; then no drag starts.
            if (!hit || FSelected != line) {
                cancelMouse();
                return;
            }
        }
        // The drag starts from the line's current pixels. FLast holds the front-plane mouse point,
        // so that whole-line moves can be taken as deltas from it.
        FFrom = StartPixel(*line);
        FTo = EndPixel(*line);
        FDrag = dragLine;
        FDragged = line;
        const TPoint p = unprojected(x, y);
        if (wasSelected && hits(*line, hitStart, p))
            FDrag = dragStart;
        else if (wasSelected && hits(*line, hitEnd, p))
            FDrag = dragEnd;
        FLast = p;
        cancelMouse();
        return;
    }
    // A press away from every line clears the selection even when drawing is off.
    SetSelected(nullptr);
    if (!FEnableDraw) return;
    FDrawing = true;
    // Lines lie in the front plane: the band starts there, under the mouse.
    FFrom = FTo = unprojected(x, y);
    repaintOverlay();
    cancelMouse();
}

void TDrawLineTool::endDrag() {
    FDrag = dragNone;
    FDragged = nullptr;
}

void TDrawLineTool::mouseMove(int x, int y) {
    // A line taken away while it was dragged ends the drag.
    if (FDrag != dragNone && !FDragged) {
        endDrag();
        repaintOverlay();
    }
    if (FDrawing || FDrag != dragNone) {
        // The mouse taken back to the front plane, where lines are drawn.
        const TPoint p = unprojected(x, y);
        switch (FDrag) {
        case dragStart:
            FFrom = p;
            break;
        case dragEnd:
            FTo = p;
            break;
        case dragLine:
            // A whole-line drag shifts both ends by the mouse's movement. For example, with FLast
            // at (10, 10) and the mouse at (13, 8), both ends move by (3, -2).
            FFrom.X += p.X - FLast.X;
            FFrom.Y += p.Y - FLast.Y;
            FTo.X += p.X - FLast.X;
            FTo.Y += p.Y - FLast.Y;
            FLast = p;
            break;
        case dragNone:
            // While a new line is drawn, its start stays at the press and its end follows the
            // mouse.
            FTo = p;
            break;
        }
        repaintOverlay();
        cancelMouse();
        if (!OnDragLine) return;
        const cb::rtl::TObjectRef<TDrawLineTool> alive(this);
        cb::rtl::CallOut(OnDragLine, this);
        // OnDragLine may remove the dragged line; the drag ends here rather than on the next move.
        if (alive && FDrag != dragNone && !FDragged) {
            endDrag();
            repaintOverlay();
        }
        return;
    }
    if (!FEnableSelect) return;
    const TPoint p = unprojected(x, y);
    // Hovering over a handle of the selected line shows a cross cursor, and hovering over any line
    // shows a hand. Neither is shown when selection is off.
    if (FSelected && (hits(*FSelected, hitStart, p) || hits(*FSelected, hitEnd, p))) {
        setChartCursor(crCross);
        cancelMouse();
    } else if (LineAt(x, y)) {
        setChartCursor(crHandPoint);
        cancelMouse();
    }
}

void TDrawLineTool::mouseUp() {
    const TChartAxis* h = HorizontalAxis();
    const TChartAxis* v = VerticalAxis();
    if (FDrag != dragNone) {
        const TDragMode mode = FDrag;
        TDrawLine* line = FDragged;
        // The drag state is reset before the values are written, because each setter repaints the
        // chart.
        endDrag();
        if (!line) {
            // Taken away by a handler: nothing was dragged.
            repaintOverlay();
            return;
        }
        // Only a coordinate that moved is read back from its pixel: a press
        // that moved nothing keeps the values the line had.
        const TPoint start = StartPixel(*line), end = EndPixel(*line);
        // A start drag leaves the end's values untouched, and an end drag leaves the start's
        // values untouched. A whole-line drag may update all four values.
        if (mode != dragEnd) {
            if (FFrom.X != start.X) line->SetX0(h->ValueAtPixel(FFrom.X));
            if (FFrom.Y != start.Y) line->SetY0(v->ValueAtPixel(FFrom.Y));
        }
        if (mode != dragStart) {
            if (FTo.X != end.X) line->SetX1(h->ValueAtPixel(FTo.X));
            if (FTo.Y != end.Y) line->SetY1(v->ValueAtPixel(FTo.Y));
        }
        InvalidateChart();
        cb::rtl::CallOut(OnDraggedLine, this);
    } else if (FDrawing) {
        FDrawing = false;
        // A press and release at the same pixel adds no line; only the band is wiped.
        if (FFrom.X != FTo.X || FFrom.Y != FTo.Y) {
            FLines.Add(h->ValueAtPixel(FFrom.X), v->ValueAtPixel(FFrom.Y), h->ValueAtPixel(FTo.X),
                       v->ValueAtPixel(FTo.Y));
            InvalidateChart();
            cb::rtl::CallOut(OnNewLine, this);
        } else
            repaintOverlay();
    }
}

void TDrawLineTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned, int x, int y) {
    if (!ParentChart() || !HorizontalAxis() || !VerticalAxis()) return;
    // Moves are passed on for any button or none. Presses and releases count only for the
    // configured button.
    if (kind == meDown && button == FButton)
        mouseDown(x, y);
    else if (kind == meMove)
        mouseMove(x, y);
    else if (kind == meUp && button == FButton)
        mouseUp();
}

}  // namespace cb::chart
