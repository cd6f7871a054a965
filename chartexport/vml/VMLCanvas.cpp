/*
 * Draws a chart as VML markup: each drawing call appends text lines to a string list instead of
 * setting pixels. The canvas of a 1x1 bitmap holds the pen, brush and font state and measures
 * text. The constructor writes the namespace and behaviour lines. BeginDraw opens a v:group whose
 * units are the chart's own pixels, shapes are added inside it, and EndDraw closes it, so drawing
 * calls belong between the two. Transparency is not blended: BeginTransparency's percentage is
 * written as an opacity attribute until EndTransparency clears it.
 */
#include "chartexport/vml/VMLCanvas.h"

#include "chart/canvas/PlotBlend.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotShadow.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cb::chartexport {

using cb::chart::TPoint;
using cb::chart::TRect;

namespace {

const char kQuote = '"';

std::string Quoted(const std::string& s) {
    return kQuote + s + kQuote;
}

// The end of an element: written out, because an HTML parser takes "/>" of
// an unknown element as an opening tag and would nest what follows in it.
std::string End(const std::string& name) {
    return "></" + name + ">";
}

std::string Pt(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

// A font name inside a style attribute: quotes and the characters that end
// a declaration are left out.
std::string CssName(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '"' && c != '\'' && c != ';' && c != '<' && c != '>' && c != '&' && c != '{' && c != '}') r += c;
    return r;
}

// A number with "." whatever the locale.
std::string Decimal(double v) {
    char buf[32];
    // Rounding to hundredths cleans up binary error: (100 - 30) * 0.01 is 0.7000000000000001 and
    // is written as "0.7".
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100);
    return std::string(buf, r.ptr);
}

}  // namespace

// The state bitmap is made in the initializer list, so it exists before AttachCanvas.
TVMLCanvas::TVMLCanvas(cb::rtl::TStringList& lines) : FLines(lines), FState(std::make_unique<cb::gfx::TBitmap>(1, 1)) {
    SetBuffered(false);
    AttachCanvas(&FState->Canvas());
    // These two lines come before any group: they declare the v prefix and bind its elements to
    // the VML behaviour.
    Add("<xml:namespace prefix=" + Quoted("v") + End("xml:namespace"));
    Add("<style>v\\:* {behavior:url(#default#VML);}</style>");
}

TVMLCanvas::~TVMLCanvas() = default;

cb::gfx::TCanvas& TVMLCanvas::StateCanvas() {
    return FState->Canvas();
}

std::string TVMLCanvas::ColorText(TColor c) {
    const TColor rgb = cb::gfx::ColorToRGB(c);
    const int r = cb::gfx::GetRValue(rgb), g = cb::gfx::GetGValue(rgb), b = cb::gfx::GetBValue(rgb);
    static const struct {
        int r, g, b;
        const char* name;
    } kNames[] = {{0, 0, 0, "black"},      {128, 0, 0, "maroon"},    {255, 0, 0, "red"},      {0, 128, 0, "green"},
                  {128, 128, 0, "olive"},  {0, 255, 0, "lime"},      {255, 255, 0, "yellow"}, {0, 0, 128, "navy"},
                  {128, 0, 128, "purple"}, {0, 128, 128, "teal"},    {128, 128, 128, "gray"}, {192, 192, 192, "silver"},
                  {0, 0, 255, "blue"},     {255, 0, 255, "fuchsia"}, {255, 255, 255, "white"}};
    // An exact match with one of the 15 names is written as the name; (255,128,0) matches none and
    // gives "#FF8000".
    for (const auto& n : kNames)
        if (n.r == r && n.g == g && n.b == b) return n.name;
    static const char kHex[] = "0123456789ABCDEF";
    std::string s = "#";
    for (int v : {r, g, b}) {
        s += kHex[v >> 4];
        s += kHex[v & 15];
    }
    return s;
}

std::string TVMLCanvas::Opacity() const {
    // Zero writes no attribute; a transparency of 30 gives opacity="0.7".
    if (FTransparency == 0) return {};
    return " opacity=" + Quoted(Decimal((100 - FTransparency) * 0.01));
}

// The dash style or the weight, and the end of the element.
std::string TVMLCanvas::PenTail(const std::string& name) {
    const int width = Pen().Width();
    const auto style = Pen().Style();
    // A non-solid pen gets a nested v:stroke that carries the dash. psAlternate is written as
    // dots, and an unlisted style gets an empty dashstyle.
    if (style != cb::gfx::psSolid && style != cb::gfx::psInsideFrame) {
        std::string dash;
        switch (style) {
        case cb::gfx::psAlternate:
        case cb::gfx::psDot:
            dash = "dot";
            break;
        case cb::gfx::psDash:
            dash = "dash";
            break;
        case cb::gfx::psDashDot:
            dash = "dashdot";
            break;
        case cb::gfx::psDashDotDot:
            dash = "longdashdotdot";
            break;
        default:
            break;
        }
        // A width of 1 writes no weight, leaving the viewer's default.
        const std::string weight = width >= 2 ? " weight=" + Quoted(std::to_string(width)) + " " : "";
        // Returns the rest of the opening tag, the stroke child and the closing tag of name, so
        // the caller's element ends here.
        return "><v:stroke dashstyle=" + Quoted(dash) + weight + End("v:stroke") + "</v:" + name + ">";
    }
    return (width >= 2 ? " strokeweight=" + Quoted(std::to_string(width)) + " " : std::string()) + End("v:" + name);
}

std::string TVMLCanvas::PenPart(const std::string& name, bool lineElement) {
    const std::string colour = Quoted(ColorText(Pen().Color()));
    // With lineElement, the caller has left the quote of the to attribute open, as LineToPoint
    // does, so it is closed before strokecolor.
    return (lineElement ? std::string(1, kQuote) + " strokecolor=" : std::string(" strokecolor=")) + colour +
           PenTail(name);
}

std::string TVMLCanvas::ShapeOpening() {
    // The shape spans the drawing bounds set by BeginDraw, and its path child supplies the
    // coordinates. The tag is left open for that child and for a later "</v:shape>".
    std::string s = "<v:shape style=" + std::string(1, kQuote) +
                    "position:absolute;width:" + std::to_string(FBounds.Width()) +
                    ";height:" + std::to_string(FBounds.Height()) + kQuote;
    s += BrushClear() ? " filled=" + Quoted("f") : " fillcolor=" + Quoted(ColorText(Brush().Color()));
    s += PenClear() ? " stroked=" + Quoted("f") : " strokecolor=" + Quoted(ColorText(Pen().Color()));
    return s + Opacity() + ">";
}

std::unique_ptr<cb::chart::TPlotBlend> TVMLCanvas::BeginTransparency(const TRect&, int percent) {
    FTransparency = std::clamp(percent, 0, 100);
    // No blend object is made; the clamp turns 150 into 100, which gives opacity 0.
    return nullptr;
}

void TVMLCanvas::EndTransparency(std::unique_ptr<cb::chart::TPlotBlend>) {
    FTransparency = 0;
}

void TVMLCanvas::DrawArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    // An arc has no inside, so nothing is drawn without a pen.
    if (PenClear()) return;
    Add(ShapeOpening());
    Add(" <v:path v=" + std::string(1, kQuote) + "ar " + Pt(x1, y1) + " " + Pt(x2, y2) + " " + Pt(x3, y3) + " " +
        Pt(x4, y4) + " e" + kQuote + End("v:path"));
    Add("</v:shape>");
}

void TVMLCanvas::DrawPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (BrushClear() && PenClear()) return;
    Add(ShapeOpening());
    // The pie starts at the centre of its box and "x" closes it back there after the arc. The sum
    // is taken in 64 bits, so large coordinates cannot overflow.
    Add(" <v:path v=" + std::string(1, kQuote) + "m " +
        Pt(int((std::int64_t(x1) + x2) / 2), int((std::int64_t(y1) + y2) / 2)) + " at " + Pt(x1, y1) + " " +
        Pt(x2, y2) + " " + Pt(x3, y3) + " " + Pt(x4, y4) + " x e" + kQuote + End("v:path"));
    Add("</v:shape>");
}

void TVMLCanvas::DrawEllipseAtDepth(int x0, int y0, int x1, int y1, int z) {
    // Both corners are projected for depth z before any markup is built.
    ProjectPoint(x0, y0, z);
    ProjectPoint(x1, y1, z);
    if (BrushClear() && PenClear()) return;
    Add("<v:oval style=" + std::string(1, kQuote) + "position:absolute;left:" + std::to_string(x0) +
        ";top:" + std::to_string(y0) + ";height:" + std::to_string(std::int64_t(y1) - y0) +
        ";width:" + std::to_string(std::int64_t(x1) - x0) + kQuote +
        (BrushClear() ? " filled=" + Quoted("f") : " fillcolor=" + Quoted(ColorText(Brush().Color()))) + Opacity() +
        (PenClear() ? " stroked=" + Quoted("f") + End("v:oval") : PenPart("oval", false)));
}

void TVMLCanvas::RectElement(const char* name, TRect r, bool withPen) {
    // Swapped corners are put in order, so the width and height are not negative.
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    const bool pen = withPen && !PenClear();
    if (BrushClear() && !pen) return;
    // Width and height are one less than the corner difference: Left 10 and Right 20 give a width
    // of 9.
    std::string s = std::string("<v:") + name + " style=" + kQuote +
                    "position:absolute;left:" + std::to_string(r.Left) + ";top:" + std::to_string(r.Top) +
                    ";width:" + std::to_string(std::int64_t(r.Right) - r.Left - 1) +
                    ";height:" + std::to_string(std::int64_t(r.Bottom) - r.Top - 1) + kQuote;
    s += BrushClear() ? " filled=" + Quoted("false") : " fillcolor=" + Quoted(ColorText(Brush().Color()));
    s += pen ? " strokecolor=" + Quoted(ColorText(Pen().Color())) : " stroked=" + Quoted("f");
    s += Opacity();
    s += pen ? PenTail(name) : End(std::string("v:") + name);
    Add(s);
}

void TVMLCanvas::FillRectangle(const TRect& r) {
    // Filled rectangles get no stroke, even with a visible pen.
    RectElement("rect", r, false);
}

void TVMLCanvas::DrawRect(int x0, int y0, int x1, int y1) {
    RectElement("rect", {x0, y0, x1, y1}, true);
}

// The two corner sizes are dropped; no arc size is written.
void TVMLCanvas::DrawRoundedRect(int x1, int y1, int x2, int y2, int, int) {
    RectElement("roundrect", {x1, y1, x2, y2}, true);
}

void TVMLCanvas::LineToPoint(int x, int y) {
    if (!PenClear())
        Add("<v:line from=" + Quoted(Pt(FX, FY)) + " to=" + std::string(1, kQuote) + Pt(x, y) + PenPart("line", true));
    // The current point moves even when nothing is drawn, so the next line starts from here.
    FX = x;
    FY = y;
}

void TVMLCanvas::PathShape(std::span<const TPoint> points, bool closed) {
    if (points.empty()) return;
    // The first point is a move and the rest are lines; an open path ends with "e", a closed one
    // with "x e".
    std::string path = "m " + Pt(points[0].X, points[0].Y) + " l ";
    for (std::size_t i = 1; i < points.size(); ++i) path += Pt(points[i].X, points[i].Y) + " ";
    Add(ShapeOpening());
    Add(" <v:path v=" + Quoted(path + (closed ? " x e" : " e")) + End("v:path"));
    Add("</v:shape>");
}

void TVMLCanvas::DrawPolyline(std::span<const TPoint> points) {
    if (!PenClear()) PathShape(points, false);
}

void TVMLCanvas::DrawPolygon(std::span<const TPoint> points) {
    // A polygon is drawn if either its fill or its outline shows; a polyline needs a pen.
    if (!BrushClear() || !PenClear()) PathShape(points, true);
}

void TVMLCanvas::FillGradient(const TRect& r, TColor start, TColor end, cb::chart::TGradientDirection direction, int) {
    // Directions not listed keep 225; gdFromCenter is written like gdBottomTop, as angle 0.
    int angle = 225;
    switch (direction) {
    case cb::chart::gdTopBottom:
        angle = 180;
        break;
    case cb::chart::gdBottomTop:
    case cb::chart::gdFromCenter:
        angle = 0;
        break;
    case cb::chart::gdLeftRight:
        angle = 270;
        break;
    case cb::chart::gdRightLeft:
        angle = 90;
        break;
    case cb::chart::gdFromTopLeft:
        angle = 315;
        break;
    default:
        break;
    }
    // The gradient shape gets no stroke, whatever the pen.
    Add("<v:shape style=" + std::string(1, kQuote) + "position:absolute;width:" + std::to_string(FBounds.Width()) +
        ";height:" + std::to_string(FBounds.Height()) + ";" + kQuote + " stroked=" + Quoted("f") + ">");
    Add(" <v:path v=" + std::string(1, kQuote) + "M " + Pt(r.Left, r.Top) + " L " + Pt(r.Right, r.Top) + " " +
        Pt(r.Right, r.Bottom) + " " + Pt(r.Left, r.Bottom) + " X E" + kQuote + End("v:path"));
    // The v:fill tag runs over several list entries, so the optional opacity attribute can sit
    // between them.
    Add(" <v:fill type=" + Quoted("gradient") + " color=" + Quoted(ColorText(start)) +
        " color2=" + Quoted(ColorText(end)));
    if (FTransparency != 0) Add(Opacity());
    Add(" method=" + Quoted("sigma") + " angle=" + Quoted(std::to_string(angle)) + " focus=" + Quoted("100%") +
        End("v:fill"));
    Add("</v:shape>");
}

void TVMLCanvas::TextElement(std::int64_t x, std::int64_t y, const std::string& text, TColor color) {
    const int width = TextWidth(text);
    // With both bits 2 and 4 of FTextAlign set, x moves left by half the text width; with only bit
    // 2, by the whole width; otherwise x is the left edge.
    if ((FTextAlign & 6) == 6)
        x -= width / 2;
    else if (FTextAlign & 2)
        x -= width;
    const cb::gfx::TFont& f = Font();
    std::string style;
    if (f.Bold()) style += " font-weight:bold;";
    if (f.Italic()) style += " font-style:italic;";
    if (f.Underline() && f.StrikeOut())
        style += " text-decoration:underline line-through;";
    else if (f.Underline())
        style += " text-decoration:underline;";
    else if (f.StrikeOut())
        style += " text-decoration:line-through;";
    // The box is offset by one pixel, and the font size is the font's size times 1.4: 10 gives 14.
    Add("<v:textbox style=" + std::string(1, kQuote) + "position:absolute; left:" + std::to_string(x + 1) +
        "; top:" + std::to_string(y + 1) + "; color:" + ColorText(color) + "; text-align:left; " +
        " font-family:" + CssName(f.Name()) + "; font-size:" + std::to_string(int(std::lround(f.Size() * 1.4))) + "; " +
        style + kQuote + ">");
    // Escaped, so a character such as < in a label stays text.
    Add(cb::rtl::EscapeMarkup(text));
    Add("</v:textbox>");
}

// Drawn unrotated: VML text boxes are not turned here.
void TVMLCanvas::OutputRotatedText(int x, int y, const std::string& text, double) {
    OutputTextAtDepth(x, y, 0, text);
}

void TVMLCanvas::OutputRotatedTextAtDepth(int x, int y, int z, const std::string& text, double) {
    // The angle is dropped here as well.
    OutputTextAtDepth(x, y, z, text);
}

void TVMLCanvas::OutputTextAtDepth(int x, int y, int z, const std::string& text) {
    ProjectPoint(x, y, z);
    const cb::chart::TPlotFont* chartFont = ChartFont();
    // The chart font's colour, when there is a chart font, wins over the canvas font.
    const TColor colour = chartFont ? chartFont->Color() : Font().Color();
    const cb::chart::TPlotShadow* sh = chartFont ? chartFont->ShadowIfAny() : nullptr;
    const int h = sh ? sh->HorizSize() : 0, v = sh ? sh->VertSize() : 0;
    // The shadow goes first, so the text lies over it. Each offset moves whichever copy lies on
    // its positive side: h=3 and v=-2 put the shadow at (x+3, y) and the text at (x, y+2).
    if (h != 0 || v != 0) {
        TextElement(std::int64_t(x) + std::max(h, 0), std::int64_t(y) + std::max(v, 0), text, sh->Color());
        TextElement(std::int64_t(x) + std::max(-std::int64_t(h), std::int64_t(0)),
                    std::int64_t(y) + std::max(-std::int64_t(v), std::int64_t(0)), text, colour);
    } else {
        TextElement(x, y, text, colour);
    }
}

TRect TVMLCanvas::BeginDraw(cb::gfx::TCanvas*, cb::chart::TView3DOptions* options, TColor background, bool is3D,
                            const TRect& r) {
    SetBuffered(false);
    // Whatever canvas is passed, the state canvas is used; the real output is the markup.
    const TRect result = TPlotCanvas3D::BeginDraw(&FState->Canvas(), options, background, is3D, r);
    FBounds = r;
    const std::string w = std::to_string(r.Width()), h = std::to_string(r.Height());
    // A coordsize equal to the size and a coordorigin at the top-left corner make one unit one
    // pixel of the chart's coordinates.
    Add("<v:group style=" + Quoted("width:" + w + ";height:" + h) + " coordsize=" + Quoted(w + "," + h) +
        " coordorigin=" + Quoted(Pt(r.Left, r.Top)) + ">");
    return result;
}

void TVMLCanvas::EndDraw(cb::gfx::TCanvas* target, cb::gfx::TCanvas* reattach, const TRect& r) {
    // Closed before the base EndDraw, matching the group opened in BeginDraw.
    Add("</v:group>");
    TPlotCanvas3D::EndDraw(target, reattach, r);
}

}  // namespace cb::chartexport
