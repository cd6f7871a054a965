// The stored properties of the chart tools.
#include "chartexport/native/ChartProperties.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/StandardTools.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/AxisArrowTool.h"
#include "chart/tools/AxisScrollTool.h"
#include "chart/tools/ChartImageTool.h"
#include "chart/tools/ClipSeriesTool.h"
#include "chart/tools/ColorBandTool.h"
#include "chart/tools/ColorLineTool.h"
#include "chart/tools/CursorTool.h"
#include "chart/tools/CustomAxisPanel.h"
#include "chart/tools/DragMarksTool.h"
#include "chart/tools/DrawLineTool.h"
#include "chart/tools/GridBandTool.h"
#include "chart/tools/MarksTipTool.h"
#include "chart/tools/NearestTool.h"
#include "chart/tools/RotateTool.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "chart/tools/ToolTypes.h"
#include "chartexport/native/PropertyIO.h"

#include <algorithm>
#include <cstdint>
#include <typeindex>

namespace cb::chartexport {

using namespace cb::chart;

namespace {

// Shared by the draw-line and rotate tools, whose Button and SetButton members have the same shape
// but belong to different classes, so one template stores both under the property name "Button".
template <class E>
void MouseButton(TPropertyIO& io, E& tool) {
    io.Enum("Button", tool, &E::Button, &E::SetButton, mbMiddle);
}

// Used for a color-line tool on its own and, inside the "StartLine" and "EndLine" parts, for the
// two edge lines of a color band, so the same property names appear at each of those three places.
void DescribeColorLine(TPropertyIO& io, TColorLineTool& t) {
    using T = TColorLineTool;
    io.Prop("Value", t, &T::Value, &T::SetValue, kValueRange);
    io.Enum("Style", t, &T::Style, &T::SetStyle, clMinimum);
    io.Prop("AllowDrag", t, &T::AllowDrag, &T::SetAllowDrag);
    io.Prop("NoLimitDrag", t, &T::NoLimitDrag, &T::SetNoLimitDrag);
    io.Prop("DragRepaint", t, &T::DragRepaint, &T::SetDragRepaint);
    io.Prop("Draw3D", t, &T::Draw3D, &T::SetDraw3D);
    io.Prop("DrawBehind", t, &T::DrawBehind, &T::SetDrawBehind);
}

// Stores the annotation's own settings first, then its callout and its box as nested parts; the
// callout adds its X, Y and Z position to the pointer properties it shares with other pointers.
void DescribeAnnotation(TPropertyIO& io, TAnnotationTool& t) {
    using T = TAnnotationTool;
    io.Prop("AutoSize", t, &T::AutoSize, &T::SetAutoSize);
    io.Prop("Cursor", t, &T::Cursor, &T::SetCursor, kCursorRange);
    io.Enum("Position", t, &T::Position, &T::SetPosition, ppRightBottom);
    io.Enum("PositionUnits", t, &T::PositionUnits, &T::SetPositionUnits, muPixels);
    io.Prop("Text", t, &T::Text, &T::SetText);
    io.Enum("TextAlignment", t, &T::TextAlignment, &T::SetTextAlignment, taCenter);
    io.Part("Callout", [&] {
        TAnnotationCallout& c = t.Callout();
        using C = TAnnotationCallout;
        DescribePointer(io, c);
        io.Prop("XPosition", c, &C::XPosition, &C::SetXPosition, kCoordinateRange);
        io.Prop("YPosition", c, &C::YPosition, &C::SetYPosition, kCoordinateRange);
        io.Prop("ZPosition", c, &C::ZPosition, &C::SetZPosition, kCoordinateRange);
    });
    io.Part("Shape", [&] {
        TPlotShapePosition& s = t.Shape();
        DescribeShape(io, s);
        // The box's size and place (the place is the layout's unless the
        // box has a position of its own).
        io.Value(
            "Bounds", [&] { return s.Bounds(); }, [&](const TRect& r) { s.Bounds() = r; }, kCoordinateRange);
        io.Prop("CustomPosition", s, &TPlotShapePosition::CustomPosition, &TPlotShapePosition::SetCustomPosition);
        // Files of earlier versions named the frame "Frame".
        if (io.Reading() && io.HasPart("Frame")) io.Part("Frame", [&] { DescribePen(io, s.Pen()); });
    });
}

// The base brush properties come first, then the band's back color and transparency; both bands of
// a grid-band tool use this description.
void DescribeGridBand(TPropertyIO& io, TGridBandBrush& b) {
    DescribeBrush(io, b);
    io.Prop("BackColor", b, &TGridBandBrush::BackColor, &TGridBandBrush::SetBackColor, kColorRange);
    io.Prop("Transparency", b, &TGridBandBrush::Transparency, &TGridBandBrush::SetTransparency, kTransparencyRange);
}

}  // namespace

// Returns an empty string when the tool's class is not among the standard stored classes.
std::string ToolClassName(const TPlotCustomTool& tool) {
    const TToolClass* c = StoredClassOf(StandardToolClasses(), tool);
    return c ? c->Name : std::string();
}

// Searches the standard classes by exact name and the first match creates the tool; an unknown
// name yields nullptr, which the caller has to check.
std::unique_ptr<TPlotCustomTool> CreateTool(const std::string& className) {
    for (const TToolClass* c : StandardToolClasses())
        if (c->Name == className) return c->Create();
    return nullptr;
}

// The properties that every tool has come first. Each block below is a separate if on the tool's
// dynamic type, not an else-if chain, so every block whose cast succeeds runs, in the order
// written.
void DescribeTool(TPropertyIO& io, TPlotCustomTool& tool) {
    using E = TCustomChartElement;
    io.Value(
        "Active", [&] { return tool.Active(); }, [&](bool v) { tool.SetActive(v); });
    io.Prop("Tag", tool, &E::Tag, &E::SetTag, kTagRange);
    io.Part("Brush", [&] { DescribeBrush(io, tool.Brush()); });
    io.Part("Pen", [&] { DescribePen(io, tool.Pen()); });
    // The series is stored by its name, not by an index or pointer; reading resolves that name
    // against the tool's parent chart.
    if (auto* t = dynamic_cast<TPlotCustomToolSeries*>(&tool))
        io.Value(
            "Series", [&] { return t->Series() ? t->Series()->Name() : std::string(); },
            [&](const std::string& name) {
                // An empty name, or a tool with no parent chart, gives no series; a non-empty name
                // that matches nothing is refused, and if Refuse returns, the tool is left with no
                // series.
                TChartSeries* s =
                    name.empty() || !tool.ParentChart() ? nullptr : SeriesNamed(*tool.ParentChart(), name);
                if (!name.empty() && !s) io.Refuse("Series", "no series is named \"" + name + "\"");
                t->SetSeries(s);
            });
    // The allowed range runs from -1 to the last axis index: with 4 axes it is -1 to 3, and with
    // no parent chart it shrinks to -1 to -1.
    if (auto* t = dynamic_cast<TPlotCustomToolAxis*>(&tool))
        io.Value(
            "AxisID", [&] { return t->WriteAxisID(); },
            [&](int id) {
                // -1 is within the range but is not applied, so the tool keeps whatever axis it
                // already has.
                if (id >= 0) t->ReadAxisID(id);
            },
            TIntRange{-1, tool.ParentChart() ? tool.ParentChart()->Axes().Count() - 1 : -1});

    if (auto* t = dynamic_cast<TCursorTool*>(&tool)) {
        using T = TCursorTool;
        io.Enum("Style", *t, &T::Style, &T::SetStyle, cssBoth);
        io.Prop("Snap", *t, &T::Snap, &T::SetSnap);
        io.Prop("FollowMouse", *t, &T::FollowMouse, &T::SetFollowMouse);
        io.Prop("UseSeriesZ", *t, &T::UseSeriesZ, &T::SetUseSeriesZ);
        // Each cursor coordinate is set through SetValues together with the other one's current
        // value; on reading, X is applied with the old Y, then Y with the new X, so both end up as
        // stored.
        io.Value(
            "XValue", [&] { return t->XValue(); }, [&](double x) { t->SetValues(x, t->YValue()); }, kValueRange);
        io.Value(
            "YValue", [&] { return t->YValue(); }, [&](double y) { t->SetValues(t->XValue(), y); }, kValueRange);
    }
    if (auto* t = dynamic_cast<TAxisArrowTool*>(&tool)) {
        using T = TAxisArrowTool;
        io.Prop("Length", *t, &T::Length, &T::SetLength, kArrowLengthRange);
        io.Enum("Position", *t, &T::Position, &T::SetPosition, aaBoth);
        io.Prop("ScrollPercent", *t, &T::ScrollPercent, &T::SetScrollPercent, kPercentRange);
        io.Prop("ScrollInverted", *t, &T::ScrollInverted, &T::SetScrollInverted);
    }
    if (auto* t = dynamic_cast<TDrawLineTool*>(&tool)) {
        using T = TDrawLineTool;
        MouseButton(io, *t);
        io.Prop("EnableDraw", *t, &T::EnableDraw, &T::SetEnableDraw);
        io.Prop("EnableSelect", *t, &T::EnableSelect, &T::SetEnableSelect);
        TDrawLines& lines = t->Lines();
        // Reading the count clears the lines and adds that many new ones, so the loop below, which
        // takes lines.Count() after this, visits exactly that many parts: a stored count of 3
        // gives Lines.Line0 to Lines.Line2. The count therefore has to be described before the
        // loop.
        io.Value(
            "Lines.Count", [&] { return lines.Count(); },
            [&](int n) {
                lines.Clear();
                for (int i = 0; i < n; ++i) lines.Add();
            },
            kDrawLineCountRange);
        for (int i = 0; i < lines.Count(); ++i)
            io.Part("Lines.Line" + std::to_string(i), [&] {
                TDrawLine& l = *lines[i];
                using L = TDrawLine;
                io.Prop("X0", l, &L::X0, &L::SetX0, kValueRange);
                io.Prop("Y0", l, &L::Y0, &L::SetY0, kValueRange);
                io.Prop("X1", l, &L::X1, &L::SetX1, kValueRange);
                io.Prop("Y1", l, &L::Y1, &L::SetY1, kValueRange);
                io.Enum("Style", l, &L::Style, &L::SetStyle, dlVertParallel);
            });
    }
    if (auto* t = dynamic_cast<TNearestTool*>(&tool)) {
        using T = TNearestTool;
        // The pen for the nearest-point line is a nested part of its own, separate from the tool's
        // "Pen" part described above.
        io.Part("LinePen", [&] { DescribePen(io, t->LinePen()); });
        io.Prop("FullRepaint", *t, &T::FullRepaint, &T::SetFullRepaint);
        io.Prop("Size", *t, &T::Size, &T::SetSize, kNearestSizeRange);
        io.Enum("Style", *t, &T::Style, &T::SetStyle, hsDiamond);
    }
    if (auto* t = dynamic_cast<TColorBandTool*>(&tool)) {
        using T = TColorBandTool;
        io.Prop("StartValue", *t, &T::StartValue, &T::SetStartValue, kValueRange);
        io.Prop("EndValue", *t, &T::EndValue, &T::SetEndValue, kValueRange);
        io.Prop("Color", *t, &T::Color, &T::SetColor, kColorRange);
        io.Part("Gradient", [&] { DescribeGradient(io, t->Gradient()); });
        io.Prop("Transparency", *t, &T::Transparency, &T::SetTransparency, kTransparencyRange);
        io.Prop("DrawBehind", *t, &T::DrawBehind, &T::SetDrawBehind);
        io.Prop("DrawBehindAxes", *t, &T::DrawBehindAxes, &T::SetDrawBehindAxes);
        io.Prop("ResizeStart", *t, &T::ResizeStart, &T::SetResizeStart);
        io.Prop("ResizeEnd", *t, &T::ResizeEnd, &T::SetResizeEnd);
        io.Prop("Cursor", *t, &T::Cursor, &T::SetCursor, kCursorRange);
        // Each edge line is a part that holds its pen as a nested "Pen" part, followed by the
        // color-line properties.
        io.Part("StartLine", [&] {
            io.Part("Pen", [&] { DescribePen(io, t->StartLinePen()); });
            DescribeColorLine(io, t->StartLine());
        });
        io.Part("EndLine", [&] {
            io.Part("Pen", [&] { DescribePen(io, t->EndLinePen()); });
            DescribeColorLine(io, t->EndLine());
        });
    }
    // A stand-alone color-line tool stores its properties directly at the tool's level, not inside
    // a part.
    if (auto* t = dynamic_cast<TColorLineTool*>(&tool)) DescribeColorLine(io, *t);
    if (auto* t = dynamic_cast<TRotateTool*>(&tool)) {
        using T = TRotateTool;
        MouseButton(io, *t);
        io.Prop("Inverted", *t, &T::Inverted, &T::SetInverted);
        io.Enum("Style", *t, &T::Style, &T::SetStyle, rsElevation);
    }
    if (auto* t = dynamic_cast<TChartImageTool*>(&tool))
        DescribePicture(io, "Picture", &t->Picture(), [&](const cb::gfx::TBitmap* b) {
            // A null bitmap from DescribePicture clears the picture by setting a
            // default-constructed one.
            const cb::gfx::TBitmap none;
            t->SetPicture(b ? *b : none);
        });
    if (auto* t = dynamic_cast<TMarksTipTool*>(&tool)) {
        using T = TMarksTipTool;
        io.Enum("MouseAction", *t, &T::MouseAction, &T::SetMouseAction, mtmClick);
        io.Enum("Style", *t, &T::Style, &T::SetStyle, smsXY);
    }
    if (auto* t = dynamic_cast<TAnnotationTool*>(&tool)) DescribeAnnotation(io, *t);
    if (auto* t = dynamic_cast<TSeriesAnimationTool*>(&tool)) {
        using T = TSeriesAnimationTool;
        io.Prop("Steps", *t, &T::Steps, &T::SetSteps, kAnimationStepsRange);
        io.Prop("StartAtMin", *t, &T::StartAtMin, &T::SetStartAtMin);
        io.Prop("StartValue", *t, &T::StartValue, &T::SetStartValue, kValueRange);
        io.Prop("DrawEvery", *t, &T::DrawEvery, &T::SetDrawEvery, kAnimationDrawEveryRange);
        io.Enum("Loop", *t, &T::Loop, &T::SetLoop, salCircular);
        io.Prop("StepInterval", *t, &T::StepInterval, &T::SetStepInterval, kAnimationIntervalRange);
    }
    if (auto* t = dynamic_cast<TGridBandTool*>(&tool)) {
        // The two bands share one description, each under its own part name.
        io.Part("Band1", [&] { DescribeGridBand(io, t->Band1()); });
        io.Part("Band2", [&] { DescribeGridBand(io, t->Band2()); });
    }
    if (auto* t = dynamic_cast<TAxisScrollTool*>(&tool))
        io.Prop("ScrollInverted", *t, &TAxisScrollTool::ScrollInverted, &TAxisScrollTool::SetScrollInverted);
    // The legend is an optional part whose presence follows HasLegend; the last callback passed
    // here does nothing.
    if (auto* t = dynamic_cast<TExtraLegendTool*>(&tool))
        io.OptionalPart(
            "Legend", t->HasLegend(), [&] { DescribeLegend(io, t->Legend()); }, [] {});
}

}  // namespace cb::chartexport
