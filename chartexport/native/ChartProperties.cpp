// The chart's own stored properties: style parts, the panel, titles,
// legend, walls and axes.
#include "chartexport/native/ChartProperties.h"

#include "chart/component/CustomChart.h"
#include "chart/panel/BackImage.h"
#include "chart/panel/PlotZoom.h"
#include "chart/series/ChartSeries.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/ChartPen.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotGradient.h"
#include "chart/style/PlotShadow.h"
#include "chartexport/native/PropertyIO.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

namespace cb::chartexport {

using namespace cb::chart;
namespace gfx = cb::gfx;

namespace {

// Hands a list of text lines to the property reader/writer as a single value. The getter lambda
// returns the vector by value, so each call yields a copy of lines. The setter passes whatever
// list is read straight to set.
void Lines(TPropertyIO& io, std::string_view name, const std::vector<std::string>& lines,
           const std::function<void(const std::vector<std::string>&)>& set) {
    io.Value(
        name, [&] { return lines; }, [&](const std::vector<std::string>& v) { set(v); });
}

// The zoom settings are described in a fixed order: scalar switches and numbers first, then the
// optional pen and brush parts.
void DescribeZoom(TPropertyIO& io, TPlotZoom& z) {
    io.Value(
        "Allow", [&] { return z.Allow; }, [&](bool v) { z.Allow = v; });
    io.Value(
        "Animated", [&] { return z.Animated; }, [&](bool v) { z.Animated = v; });
    io.Value(
        "AnimatedSteps", [&] { return z.AnimatedSteps; }, [&](int v) { z.AnimatedSteps = v; }, kAnyIntRange);
    io.Enum(
        "Direction", z, &TPlotZoom::Direction, [](TPlotZoom& o, TPlotZoomDirection v) { o.Direction = v; }, tzdBoth);
    // Bits past the keys a shift state holds stand for no key: not kept.
    io.Value(
        "KeyShift", [&] { return z.KeyShift & unsigned(kShiftStateRange.High); }, [&](unsigned v) { z.KeyShift = v; },
        kShiftStateRange);
    io.Value(
        "MinimumPixels", [&] { return z.MinimumPixels; }, [&](int v) { z.MinimumPixels = v; }, kAnyIntRange);
    io.Enum(
        "MouseButton", z, &TPlotZoom::MouseButton, [](TPlotZoom& o, TPlotMouseButton v) { o.MouseButton = v; },
        mbMiddle);
    io.Value(
        "UpLeftZooms", [&] { return z.UpLeftZooms; }, [&](bool v) { z.UpLeftZooms = v; });
    // Presence of the pen is judged by PenIfAny() rather than Pen(). The second callback removes
    // the zoom's own pen with SetPen(nullptr).
    io.OptionalPart(
        "Pen", z.PenIfAny() != nullptr, [&] { DescribePen(io, z.Pen()); }, [&] { z.SetPen(nullptr); });
    // Works the same way as the pen above, using BrushIfAny() for presence and SetBrush(nullptr)
    // for removal.
    io.OptionalPart(
        "Brush", z.BrushIfAny() != nullptr, [&] { DescribeBrush(io, z.Brush()); }, [&] { z.SetBrush(nullptr); });
}

// The view draws at any value its setters keep, so the file keeps any.
void DescribeView3D(TPropertyIO& io, TView3DOptions& o) {
    using V = TView3DOptions;
    io.Prop("Elevation", o, &V::Elevation, &V::SetElevation, kAnyIntRange);
    io.Prop("FontZoom", o, &V::FontZoom, &V::SetFontZoom, kAnyIntRange);
    io.Prop("HorizOffset", o, &V::HorizOffset, &V::SetHorizOffset, kAnyIntRange);
    io.Prop("Orthogonal", o, &V::Orthogonal, &V::SetOrthogonal);
    io.Prop("OrthoAngle", o, &V::OrthoAngle, &V::SetOrthoAngle, kAnyIntRange);
    io.Prop("Perspective", o, &V::Perspective, &V::SetPerspective, kAnyIntRange);
    io.Prop("Rotation", o, &V::Rotation, &V::SetRotation, kAnyIntRange);
    io.Prop("Tilt", o, &V::Tilt, &V::SetTilt, kAnyIntRange);
    io.Prop("VertOffset", o, &V::VertOffset, &V::SetVertOffset, kAnyIntRange);
    io.Prop("Zoom", o, &V::Zoom, &V::SetZoom, kAnyIntRange);
    io.Prop("ZoomText", o, &V::ZoomText, &V::SetZoomText);
}

// Describes a shape's box through DescribeShape first, then its optional fixed place.
void DescribeShapePosition(TPropertyIO& io, TPlotCustomShapePosition& s) {
    DescribeShape(io, s);
    using S = TPlotCustomShapePosition;
    // The box's place is the layout's unless it has a position of its own.
    if (io.Reading() || s.CustomPosition()) {
        io.Value(
            "Left", [&] { return s.Left(); }, [&](int v) { s.SetLeft(v); }, kCoordinateRange);
        io.Value(
            "Top", [&] { return s.Top(); }, [&](int v) { s.SetTop(v); }, kCoordinateRange);
    }
    // After Left and Top, which switch it on.
    io.Prop("CustomPosition", s, &S::CustomPosition, &S::SetCustomPosition);
}

// A title is a positioned shape plus frame adjustment, alignment and its text lines.
// DescribeShapePosition must come first so the box's properties precede the title's own.
void DescribeTitle(TPropertyIO& io, TChartTitle& t) {
    DescribeShapePosition(io, t);
    io.Prop("AdjustFrame", t, &TChartTitle::AdjustFrame, &TChartTitle::SetAdjustFrame);
    io.Enum("Alignment", t, &TChartTitle::Alignment, &TChartTitle::SetAlignment, taCenter);
    Lines(io, "Text", t.Text(), [&](const std::vector<std::string>& v) { t.SetText(v); });
}

// A wall is a whole shape (visibility, font and transparent switch included) plus three wall-only
// properties.
void DescribeWall(TPropertyIO& io, TCustomChartWall& w) {
    DescribeShape(io, w);
    using W = TCustomChartWall;
    io.Prop("AutoHide", w, &W::AutoHide, &W::SetAutoHide);
    io.Prop("Dark3D", w, &W::Dark3D, &W::SetDark3D);
    io.Prop("Size", w, &W::Size, &W::SetSize, kWallSizeRange);
}

// Files of earlier versions kept the panel's border as "BorderStyle"
// (bsNone or bsSingle), the zoom switches as "AllowZoom", "AnimatedZoom" and
// "AnimatedZoomSteps", and a chart's back wall colour as "BackColor" (a
// number, or a colour's name); they are read, never written.
void DescribeLegacyPanel(TPropertyIO& io, TCustomPlotPanel& p) {
    // The casts decide which legacy names apply. Zoom names apply only to an extended panel,
    // BackColor only to a chart, and BorderStyle to every panel.
    auto* extended = dynamic_cast<TCustomPlotPanelExtended*>(&p);
    auto* chart = dynamic_cast<TCustomChart*>(&p);
    // In listing mode only the two numeric legacy names are passed to Number with their ranges.
    // The text and boolean legacy names are not listed.
    if (io.Listing()) {
        if (extended) io.Number("AnimatedZoomSteps", 0, kZoomStepsRange);
        if (chart) io.Number("BackColor", 0, kColorRange);
    }
    // Legacy names are only consumed when Source() is true. Writing never produces them.
    if (!io.Source()) return;
    // Take returns null when the name is absent, so a file without BorderStyle leaves the panel
    // untouched.
    if (const TFileValue* v = io.Take("BorderStyle")) {
        // Any kind other than text, or any text other than the two accepted values, is passed to
        // Refuse.
        if (v->Kind != TFileValue::vkString || (v->Text != "bsNone" && v->Text != "bsSingle"))
            io.Refuse("BorderStyle", "bsNone or bsSingle expected");
        p.ReadLegacyProperty("BorderStyle", v->Text);
    }
    if (!extended) return;
    // Both boolean legacy switches are forwarded to the panel as the texts "True" or "False". For
    // example, AllowZoom=False arrives as ReadLegacyProperty("AllowZoom", "False").
    for (const char* name : {"AllowZoom", "AnimatedZoom"})
        if (const TFileValue* v = io.Take(name)) {
            if (v->Kind != TFileValue::vkBoolean) io.Refuse(name, "True or False expected");
            p.ReadLegacyProperty(name, v->Boolean ? "True" : "False");
        }
    // The step count is checked against kZoomStepsRange through Number before being forwarded as
    // decimal text.
    if (const TFileValue* v = io.Take("AnimatedZoomSteps")) {
        if (v->Kind != TFileValue::vkInteger) io.Refuse("AnimatedZoomSteps", "a whole number expected");
        io.Number("AnimatedZoomSteps", v->Integer, kZoomStepsRange);
        p.ReadLegacyProperty("AnimatedZoomSteps", std::to_string(v->Integer));
    }
    if (!chart) return;
    // BackColor accepts either a whole number or a colour name. It starts from v->Integer, which
    // is used as is for an integer value.
    if (const TFileValue* v = io.Take("BackColor")) {
        std::int64_t colour = v->Integer;
        // For text, the name is converted with StringToColor. That call may throw, and the
        // exception's message becomes the reason given to Refuse.
        if (v->Kind == TFileValue::vkString) {
            try {
                colour = cb::gfx::StringToColor(v->Text);
            } catch (const std::exception& e) {
                io.Refuse("BackColor", e.what());
            }
        } else if (v->Kind != TFileValue::vkInteger) {
            io.Refuse("BackColor", "a colour expected");
        }
        // Whichever form the colour came in, the resulting number is range-checked and then handed
        // to the panel as decimal text.
        io.Number("BackColor", colour, kColorRange);
        p.ReadLegacyProperty("BackColor", std::to_string(colour));
    }
}

// Describes the properties every plot panel has, whatever its kind. DescribePanel and
// DescribePlotPanel both start here.
void DescribeBasePanel(TPropertyIO& io, TCustomPlotPanel& p) {
    using P = TCustomPlotPanel;
    io.Part("Border", [&] { DescribePen(io, p.Border()); });
    io.Prop("BorderRound", p, &P::BorderRound, &P::SetBorderRound, kBorderRoundRange);
    static const char* const kMargins[4] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"};
    // The four margins share one range and differ only by index. For example, i = 2 names
    // "MarginRight" and uses GetMargin(2) / SetMargin(2, v).
    for (int i = 0; i < 4; ++i)
        io.Value(
            kMargins[i], [&] { return p.GetMargin(i); }, [&](int v) { p.SetMargin(i, v); }, kMarginRange);
    io.Enum("MarginUnits", p, &P::MarginUnits, &P::SetMarginUnits, muPixels);
    io.Prop("Monochrome", p, &P::Monochrome, &P::SetMonochrome);
    io.Prop("PrintMargins", p, &P::PrintMargins, &P::SetPrintMargins, kPercentRange);
    io.Prop("PrintProportional", p, &P::PrintProportional, &P::SetPrintProportional);
    io.Prop("PrintResolution", p, &P::PrintResolution, &P::SetPrintResolution, kPrintResolutionRange);
    io.Part("Shadow", [&] { DescribeShadow(io, p.Shadow()); });
    io.Prop("View3D", p, &P::View3D, &P::SetView3D);
    io.Part("View3DOptions", [&] { DescribeView3D(io, p.View3DOptions()); });
    io.Prop("Color", p, &P::Color, &P::SetColor, kColorRange);
    io.Enum("BevelInner", p, &P::BevelInner, &P::SetBevelInner, bvSpace);
    io.Enum("BevelOuter", p, &P::BevelOuter, &P::SetBevelOuter, bvSpace);
    io.Prop("BevelWidth", p, &P::BevelWidth, &P::SetBevelWidth, kPanelBevelRange);
    io.Prop("BorderWidth", p, &P::BorderWidth, &P::SetBorderWidth, kPanelBevelRange);
}

// Zoom, panning and the background of a panel that has them.
void DescribeExtendedPanel(TPropertyIO& io, TCustomPlotPanelExtended& p) {
    using E = TCustomPlotPanelExtended;
    // Describes panning, zoom and the optional background (gradient, image) of an extended panel,
    // in that order.
    io.Enum("AllowPanning", p, &E::AllowPanning, &E::SetAllowPanning, pmBoth);
    io.Part("Zoom", [&] { DescribeZoom(io, p.Zoom()); });
    // The gradient exists only when GradientIfAny() is non-null. Its removal is
    // SetGradient(nullptr).
    io.OptionalPart(
        "Gradient", p.GradientIfAny() != nullptr, [&] { DescribeGradient(io, p.Gradient()); },
        [&] { p.SetGradient(nullptr); });
    io.OptionalPart(
        "BackImage", p.BackImageIfAny() != nullptr,
        [&] {
            // The image part groups the picture with its placement. Note that Transparent is held
            // by the panel (BackImageTransp), not by the TBackImage.
            TBackImage& b = p.BackImage();
            // The picture is stored as BMP bytes through DescribePicture, which also clears it
            // when a read file has no Picture.
            DescribePicture(io, "Picture", b.Graphic(), [&](const gfx::TBitmap* bitmap) { b.SetGraphic(bitmap); });
            io.Value(
                "Transparent", [&] { return p.BackImageTransp(); }, [&](bool v) { p.SetBackImageTransp(v); });
            io.Prop("Inside", b, &TBackImage::Inside, &TBackImage::SetInside);
            io.Prop("Left", b, &TBackImage::Left, &TBackImage::SetLeft, kCoordinateRange);
            io.Prop("Top", b, &TBackImage::Top, &TBackImage::SetTop, kCoordinateRange);
            io.Enum("Mode", b, &TBackImage::Mode, &TBackImage::SetMode, pbmCustom);
        },
        [&] { p.SetBackImage(nullptr); });
}

// An axis panel is described as a base panel, then as an extended panel, then with the properties
// only axis panels have. DescribePanel itself does not call DescribeLegacyPanel; its callers do.
void DescribePanel(TPropertyIO& io, TCustomAxisPanel& p) {
    DescribeBasePanel(io, p);
    DescribeExtendedPanel(io, p);
    using A = TCustomAxisPanel;
    io.Prop("AxisBehind", p, &A::AxisBehind, &A::SetAxisBehind);
    io.Prop("AxisVisible", p, &A::AxisVisible, &A::SetAxisVisible);
    io.Prop("Chart3DPercent", p, &A::Chart3DPercent, &A::SetChart3DPercent, kChart3DPercentRange);
    io.Prop("ClipPoints", p, &A::ClipPoints, &A::SetClipPoints);
    io.Value(
        "MaxPointsPerPage", [&] { return p.MaxPointsPerPage(); }, [&](int v) { p.SetMaxPointsPerPage(v); },
        kPointsPerPageRange);
    io.Prop("ScaleLastPage", p, &A::ScaleLastPage, &A::SetScaleLastPage);
    io.Prop("View3DWalls", p, &A::View3DWalls, &A::SetView3DWalls);
}

// After the palette's index (a chart's), which sets the palette of its
// table: the palette stored is the one the chart had.
void DescribePalette(TPropertyIO& io, TCustomAxisPanel& p) {
    // An entry that is no colour (a program writes the palette directly) is
    // kept as the colour it draws.
    io.Value(
        "ColorPalette",
        [&] {
            // The getter works on a copy of the palette, so mapping entries for the file never
            // changes the chart's own palette.
            std::vector<TColor> palette = p.ColorPalette();
            for (TColor& c : palette)
                if (!kColorRange.Holds(c)) c = gfx::ColorToRGB(c) & 0xFFFFFF;
            return palette;
        },
        [&](const std::vector<TColor>& v) {
            // The read list replaces the palette wholesale. ReassignAutomaticColors then runs,
            // once the new entries are in place.
            p.ColorPalette() = v;
            p.ReassignAutomaticColors();
        },
        kColorRange);
}

}  // namespace

// --- style parts ---

// A picture as the bytes of a BMP file.
void DescribePicture(TPropertyIO& io, std::string_view name, const gfx::TBitmap* picture,
                     const std::function<void(const gfx::TBitmap*)>& set) {
    // Pictures take no part in listing or applying. Only plain writing and reading handle them
    // below.
    if (io.Listing() || io.Applying()) return;
    if (!io.Reading()) {
        // An absent or empty picture writes nothing, so a reader that finds no name for it treats
        // it as having no picture.
        if (!picture || picture->Empty()) return;
        const std::vector<std::uint8_t> bytes = picture->SaveToBmpBytes();
        // This branch only writes, so the setter lambda ignores its argument. The getter wraps the
        // BMP bytes as a binary file value.
        io.Value(
            name, [&] { return TFileValue::Bytes(std::string(bytes.begin(), bytes.end())); }, [](const TFileValue&) {});
        return;
    }
    const TFileValue* v = io.Take(name);
    if (!v) {
        // A file without the name means no picture. An existing non-empty one is cleared through
        // set(nullptr). An already empty one is left alone.
        if (picture && !picture->Empty()) set(nullptr);
        return;
    }
    // Only a binary value can hold a picture. Any other kind is passed to Refuse.
    if (v->Kind != TFileValue::vkBinary) io.Refuse(name, "a picture expected");
    gfx::TBitmap bitmap;
    try {
        // The binary value's bytes live in Text and are reinterpreted as unsigned bytes for the
        // BMP decoder. Decoding errors are passed to Refuse with the decoder's message.
        bitmap.LoadFromBmpBytes(reinterpret_cast<const std::uint8_t*>(v->Text.data()), v->Text.size());
    } catch (const std::exception& e) {
        io.Refuse(name, e.what());
    }
    set(&bitmap);
}

// Describes the properties every pen has. Visible and SmallDots are added only when the pen is a
// TChartPen.
void DescribePen(TPropertyIO& io, gfx::TPen& pen) {
    using P = gfx::TPen;
    io.Prop("Color", pen, &P::Color, &P::SetColor, kColorRange);
    io.Prop("Width", pen, &P::Width, &P::SetWidth, kPenWidthRange);
    io.Enum("Style", pen, &P::Style, &P::SetStyle, gfx::psAlternate);
    io.Enum("Mode", pen, &P::Mode, &P::SetMode, gfx::pmNotXor);
    io.Enum("EndStyle", pen, &P::EndStyle, &P::SetEndStyle, gfx::esFlat);
    if (auto* c = dynamic_cast<TChartPen*>(&pen)) {
        io.Prop("Visible", *c, &TChartPen::Visible, &TChartPen::SetVisible);
        io.Prop("SmallDots", *c, &TChartPen::SmallDots, &TChartPen::SetSmallDots);
    }
}

// A brush's image exists only on a TChartBrush. HasImage() decides whether DescribePicture sees a
// picture or null, and SetImage receives the decoded bitmap or null.
void DescribeBrush(TPropertyIO& io, gfx::TBrush& brush) {
    using B = gfx::TBrush;
    io.Prop("Color", brush, &B::Color, &B::SetColor, kColorRange);
    io.Enum("Style", brush, &B::Style, &B::SetStyle, gfx::bsDiagCross);
    if (auto* c = dynamic_cast<TChartBrush*>(&brush))
        DescribePicture(io, "Image", c->HasImage() ? &c->Image() : nullptr,
                        [&](const gfx::TBitmap* bitmap) { c->SetImage(bitmap); });
}

// Describes the plain font properties first. A TPlotFont additionally carries inter-character
// spacing and three optional parts (outline pen, shadow, gradient), each removed with a null
// setter.
void DescribeFont(TPropertyIO& io, gfx::TFont& font) {
    using F = gfx::TFont;
    // Name goes through Value with explicit lambdas, and Style is an unsigned set kept within
    // kFontStyleRange.
    io.Value(
        "Name", [&] { return font.Name(); }, [&](const std::string& v) { font.SetName(v); });
    io.Prop("Height", font, &F::Height, &F::SetHeight, kFontHeightRange);
    io.Value(
        "Style", [&] { return font.Style(); }, [&](unsigned v) { font.SetStyle(v); }, kFontStyleRange);
    io.Prop("Color", font, &F::Color, &F::SetColor, kColorRange);
    io.Prop("Orientation", font, &F::Orientation, &F::SetOrientation, kFontOrientationRange);
    io.Prop("Charset", font, &F::Charset, &F::SetCharset, kFontCharsetRange);
    io.Enum("Pitch", font, &F::Pitch, &F::SetPitch, gfx::fpFixed);
    auto* c = dynamic_cast<TPlotFont*>(&font);
    if (!c) return;
    io.Prop("InterCharSize", *c, &TPlotFont::InterCharSize, &TPlotFont::SetInterCharSize, kInterCharSizeRange);
    io.OptionalPart(
        "OutLine", c->OutLineIfAny() != nullptr, [&] { DescribePen(io, c->OutLine()); },
        [&] { c->SetOutLine(nullptr); });
    io.OptionalPart(
        "Shadow", c->ShadowIfAny() != nullptr, [&] { DescribeShadow(io, c->Shadow()); },
        [&] { c->SetShadow(nullptr); });
    io.OptionalPart(
        "Gradient", c->GradientIfAny() != nullptr, [&] { DescribeGradient(io, c->Gradient()); },
        [&] { c->SetGradient(nullptr); });
}

// Describes the gradient properties shared by all gradients. Only a TPlotFontGradient adds
// Outline.
void DescribeGradient(TPropertyIO& io, TCustomPlotGradient& g) {
    using G = TCustomPlotGradient;
    io.Prop("Balance", g, &G::Balance, &G::SetBalance, kGradientBalanceRange);
    io.Enum("Direction", g, &G::Direction, &G::SetDirection, gdDiagonalDown);
    io.Prop("EndColor", g, &G::EndColor, &G::SetEndColor, kColorRange);
    io.Prop("MidColor", g, &G::MidColor, &G::SetMidColor, kColorRange);
    io.Prop("RadialX", g, &G::RadialX, &G::SetRadialX, kGradientRadialRange);
    io.Prop("RadialY", g, &G::RadialY, &G::SetRadialY, kGradientRadialRange);
    io.Prop("StartColor", g, &G::StartColor, &G::SetStartColor, kColorRange);
    io.Prop("Visible", g, &G::Visible, &G::SetVisible);
    if (auto* f = dynamic_cast<TPlotFontGradient*>(&g))
        io.Prop("Outline", *f, &TPlotFontGradient::Outline, &TPlotFontGradient::SetOutline);
}

// Describes a shadow as its colour, its two sizes, smoothing and transparency.
void DescribeShadow(TPropertyIO& io, TPlotShadow& s) {
    using S = TPlotShadow;
    io.Prop("Color", s, &S::Color, &S::SetColor, kColorRange);
    io.Prop("HorizSize", s, &S::HorizSize, &S::SetHorizSize, kShadowSizeRange);
    io.Prop("VertSize", s, &S::VertSize, &S::SetVertSize, kShadowSizeRange);
    io.Prop("Smooth", s, &S::Smooth, &S::SetSmooth);
    io.Prop("Transparency", s, &S::Transparency, &S::SetTransparency, kTransparencyRange);
}

namespace {

// Files of earlier versions kept a box's shadow as "ShadowSize" (both
// sizes) and "ShadowColor" (a number, or a colour's name as text); they are
// read, never written. Without a shape (a text drawn without a box) they
// are checked and passed over.
void DescribeLegacyShadow(TPropertyIO& io, TPlotCustomShape* s) {
    // Like the panel's legacy names, only the two numeric names are listed with their ranges.
    if (io.Listing()) {
        io.Number("ShadowSize", 0, kShadowSizeRange);
        io.Number("ShadowColor", 0, kColorRange);
    }
    if (!io.Source()) return;
    // A ShadowSize of any kind other than a whole number goes to Refuse. A valid one is
    // range-checked before use.
    if (const TFileValue* v = io.Take("ShadowSize")) {
        if (v->Kind != TFileValue::vkInteger) io.Refuse("ShadowSize", "a whole number expected");
        io.Number("ShadowSize", v->Integer, kShadowSizeRange);
        // With a null shape the checked value is dropped, which is how an axis title consumes
        // these names without keeping them.
        if (s) s->ReadLegacyProperty("ShadowSize", std::to_string(v->Integer));
    }
    // ShadowColor follows the same rules as BackColor: a whole number is used as is, and a colour
    // name is converted by StringToColor, with failures going to Refuse.
    if (const TFileValue* v = io.Take("ShadowColor")) {
        std::int64_t colour = v->Integer;
        if (v->Kind == TFileValue::vkString) {
            try {
                colour = cb::gfx::StringToColor(v->Text);
            } catch (const std::exception& e) {
                io.Refuse("ShadowColor", e.what());
            }
        } else if (v->Kind != TFileValue::vkInteger) {
            io.Refuse("ShadowColor", "a colour expected");
        }
        io.Number("ShadowColor", colour, kColorRange);
        if (s) s->ReadLegacyProperty("ShadowColor", std::to_string(colour));
    }
}

// A shape's box; with whole also its visibility, font and transparent
// switch (an axis' label frame keeps those as the axis' own properties).
void DescribeBox(TPropertyIO& io, TPlotCustomShape& s, bool whole) {
    using S = TPlotCustomShape;
    // Visible, Font and Transparent are described only when whole is true. A label frame (whole
    // false) leaves them to the axis' own properties.
    if (whole) io.Prop("Visible", s, &S::Visible, &S::SetVisible);
    io.Part("Brush", [&] { DescribeBrush(io, s.Brush()); });
    io.Part("Pen", [&] { DescribePen(io, s.Pen()); });
    io.Enum("Bevel", s, &S::Bevel, &S::SetBevel, bcSpace);
    io.Prop("BevelWidth", s, &S::BevelWidth, &S::SetBevelWidth, kBevelWidthRange);
    io.Prop("Color", s, &S::Color, &S::SetColor, kColorRange);
    if (whole) io.Part("Font", [&] { DescribeFont(io, s.Font()); });
    // The shadow is optional: its presence is judged by ShadowIfAny() and it is dropped with
    // SetShadow(nullptr).
    io.OptionalPart(
        "Shadow", s.ShadowIfAny() != nullptr, [&] { DescribeShadow(io, s.Shadow()); }, [&] { s.SetShadow(nullptr); });
    io.Enum("ShapeStyle", s, &S::ShapeStyle, &S::SetShapeStyle, fosRoundRectangle);
    if (whole) io.Prop("Transparent", s, &S::Transparent, &S::SetTransparent);
    io.Prop("Transparency", s, &S::Transparency, &S::SetTransparency, kTransparencyRange);
    io.OptionalPart(
        "Gradient", s.GradientIfAny() != nullptr, [&] { DescribeGradient(io, s.Gradient()); },
        [&] { s.SetGradient(nullptr); });
    // The shape is passed to DescribeLegacyShadow, so older files' ShadowSize and ShadowColor
    // reach the shape itself. This runs after the current Shadow part.
    DescribeLegacyShadow(io, &s);
}

}  // namespace

// A shape described on its own is always the whole box.
void DescribeShape(TPropertyIO& io, TPlotCustomShape& s) {
    DescribeBox(io, s, true);
}

// A legend is a positioned shape followed by its layout switches and then three parts: dividing
// lines, symbol and title.
void DescribeLegend(TPropertyIO& io, TCustomChartLegend& l) {
    using L = TCustomChartLegend;
    DescribeShapePosition(io, l);
    io.Enum("Alignment", l, &L::Alignment, &L::SetAlignment, laBottom);
    io.Prop("CheckBoxes", l, &L::CheckBoxes, &L::SetCheckBoxes);
    io.Enum("CheckBoxesStyle", l, &L::CheckBoxesStyle, &L::SetCheckBoxesStyle, cbsRadio);
    io.Prop("CurrentPage", l, &L::CurrentPage, &L::SetCurrentPage);
    io.Prop("FirstValue", l, &L::FirstValue, &L::SetFirstValue, kPointIndexRange);
    io.Prop("FontSeriesColor", l, &L::FontSeriesColor, &L::SetFontSeriesColor);
    io.Prop("HorizMargin", l, &L::HorizMargin, &L::SetHorizMargin, kLegendMarginRange);
    io.Prop("Inverted", l, &L::Inverted, &L::SetInverted);
    io.Enum("LegendStyle", l, &L::LegendStyle, &L::SetLegendStyle, lsLastValues);
    io.Prop("MaxNumRows", l, &L::MaxNumRows, &L::SetMaxNumRows, kLegendRowsRange);
    io.Prop("ResizeChart", l, &L::ResizeChart, &L::SetResizeChart);
    io.Enum("TextStyle", l, &L::TextStyle, &L::SetTextStyle, ltsXAndPercent);
    io.Prop("TopPos", l, &L::TopPos, &L::SetTopPos, kLegendTopPosRange);
    io.Prop("VertMargin", l, &L::VertMargin, &L::SetVertMargin, kLegendMarginRange);
    io.Prop("VertSpacing", l, &L::VertSpacing, &L::SetVertSpacing, kLegendVertSpacingRange);
    io.Part("DividingLines", [&] { DescribePen(io, l.DividingLines()); });
    // The symbol's properties, including its own pen, are nested inside a "Symbol" part.
    io.Part("Symbol", [&] {
        TLegendSymbol& s = l.Symbol();
        using S = TLegendSymbol;
        io.Prop("Continuous", s, &S::Continuous, &S::SetContinuous);
        io.Prop("DefaultPen", s, &S::DefaultPen, &S::SetDefaultPen);
        io.Part("Pen", [&] { DescribePen(io, s.Pen()); });
        io.Enum("Position", s, &S::Position, &S::SetPosition, spRight);
        io.Prop("Squared", s, &S::Squared, &S::SetSquared);
        io.Prop("Visible", s, &S::Visible, &S::SetVisible);
        io.Prop("Width", s, &S::Width, &S::SetWidth, kLegendSymbolWidthRange);
        io.Enum("WidthUnits", s, &S::WidthUnits, &S::SetWidthUnits, lcsPixels);
    });
    // The legend title is a whole shape plus text lines and text alignment, nested inside a
    // "Title" part.
    io.Part("Title", [&] {
        TLegendTitle& t = l.Title();
        DescribeShape(io, t);
        Lines(io, "Text", t.Text(), [&](const std::vector<std::string>& v) { t.SetText(v); });
        io.Enum("TextAlignment", t, &TLegendTitle::TextAlignment, &TLegendTitle::SetTextAlignment, taCenter);
    });
}

// --- axes ---

void DescribeAxis(TPropertyIO& io, TChartAxis& a) {
    using A = TChartAxis;
    // An axis is described as its scale first, then position, labels, ticks and grid, then its
    // pens, title and custom labels.
    io.Prop("Horizontal", a, &A::Horizontal, &A::SetHorizontal);
    io.Prop("Automatic", a, &A::Automatic, &A::SetAutomatic);
    io.Prop("AutomaticMaximum", a, &A::AutomaticMaximum, &A::SetAutomaticMaximum);
    io.Prop("AutomaticMinimum", a, &A::AutomaticMinimum, &A::SetAutomaticMinimum);
    io.Prop("Maximum", a, &A::Maximum, &A::SetMaximum, kValueRange);
    io.Prop("Minimum", a, &A::Minimum, &A::SetMinimum, kValueRange);
    io.Prop("Logarithmic", a, &A::Logarithmic, &A::SetLogarithmic);
    io.Prop("LogarithmicBase", a, &A::LogarithmicBase, &A::SetLogarithmicBase, kLogarithmicBaseRange);
    io.Prop("Inverted", a, &A::Inverted, &A::SetInverted);
    io.Prop("MinimumOffset", a, &A::MinimumOffset, &A::SetMinimumOffset, kAxisOffsetRange);
    io.Prop("MaximumOffset", a, &A::MaximumOffset, &A::SetMaximumOffset, kAxisOffsetRange);
    io.Prop("StartPosition", a, &A::StartPosition, &A::SetStartPosition, kAxisPercentRange);
    io.Prop("EndPosition", a, &A::EndPosition, &A::SetEndPosition, kAxisPercentRange);
    io.Prop("PositionPercent", a, &A::PositionPercent, &A::SetPositionPercent, kAxisPositionRange);
    io.Enum("PositionUnits", a, &A::PositionUnits, &A::SetPositionUnits, apuPixels);
    io.Prop("OtherSide", a, &A::OtherSide, &A::SetOtherSide);
    // The axis keeps 0.01 for 0.
    io.Value(
        "ZPosition", [&] { return a.ZPosition() == 0 ? 0.01 : a.ZPosition(); }, [&](double v) { a.SetZPosition(v); },
        kAxisPercentRange);
    io.Prop("Visible", a, &A::Visible, &A::SetVisible);
    io.Prop("Increment", a, &A::Increment, &A::SetIncrement, kIncrementRange);
    io.Enum("LabelStyle", a, &A::LabelStyle, &A::SetLabelStyle, talText);
    io.Prop("Labels", a, &A::Labels, &A::SetLabels);
    // Label transparency is kept under the axis' name but lives in the label frame's Transparent.
    // This is why the frame at LabelsFrame is described with whole set to false.
    io.Value(
        "LabelsTransparent", [&] { return a.Items().LabelFrame().Transparent(); },
        [&](bool v) { a.Items().LabelFrame().SetTransparent(v); });
    io.Part("LabelsFont", [&] { DescribeFont(io, a.LabelsFont()); });
    io.Part("LabelsFrame", [&] { DescribeBox(io, a.Items().LabelFrame(), false); });
    io.Prop("AxisValuesFormat", a, &A::AxisValuesFormat, &A::SetAxisValuesFormat);
    io.Prop("DateTimeFormat", a, &A::DateTimeFormat, &A::SetDateTimeFormat);
    io.Prop("ExactDateTime", a, &A::ExactDateTime, &A::SetExactDateTime);
    io.Prop("RoundFirstLabel", a, &A::RoundFirstLabel, &A::SetRoundFirstLabel);
    io.Prop("LabelsSeparation", a, &A::LabelsSeparation, &A::SetLabelsSeparation, kLabelsSeparationRange);
    io.Prop("LabelsAngle", a, &A::LabelsAngle, &A::SetLabelsAngle, kAngleRange);
    io.Prop("LabelsSize", a, &A::LabelsSize, &A::SetLabelsSize, kAxisSizeRange);
    io.Prop("LabelsMultiLine", a, &A::LabelsMultiLine, &A::SetLabelsMultiLine);
    io.Prop("LabelsExponent", a, &A::LabelsExponent, &A::SetLabelsExponent);
    io.Prop("LabelsAlternate", a, &A::LabelsAlternate, &A::SetLabelsAlternate);
    io.Enum("LabelsAlign", a, &A::LabelsAlign, &A::SetLabelsAlign, alOpposite);
    io.Prop("LabelsOnAxis", a, &A::LabelsOnAxis, &A::SetLabelsOnAxis);
    io.Prop("TickOnLabelsOnly", a, &A::TickOnLabelsOnly, &A::SetTickOnLabelsOnly);
    io.Prop("TickLength", a, &A::TickLength, &A::SetTickLength, kTickLengthRange);
    io.Prop("TickInnerLength", a, &A::TickInnerLength, &A::SetTickInnerLength, kTickLengthRange);
    io.Prop("MinorTickLength", a, &A::MinorTickLength, &A::SetMinorTickLength, kTickLengthRange);
    io.Prop("MinorTickCount", a, &A::MinorTickCount, &A::SetMinorTickCount, kMinorTickCountRange);
    io.Prop("TitleSize", a, &A::TitleSize, &A::SetTitleSize, kAxisSizeRange);
    io.Prop("GridCentered", a, &A::GridCentered, &A::SetGridCentered);
    // The grid depth is read from Settings() but written through the axis' own SetGridZPosition.
    io.Value(
        "GridZPosition", [&] { return a.Settings().GridZPosition; }, [&](double v) { a.SetGridZPosition(v); },
        kGridZPositionRange);
    // Each pen of the axis is a separate named part, all described by DescribePen.
    io.Part("Axis", [&] { DescribePen(io, a.AxisPen()); });
    io.Part("Grid", [&] { DescribePen(io, a.Grid()); });
    io.Part("MinorGrid", [&] { DescribePen(io, a.MinorGrid()); });
    io.Part("Ticks", [&] { DescribePen(io, a.Ticks()); });
    io.Part("TicksInner", [&] { DescribePen(io, a.TicksInner()); });
    io.Part("MinorTicks", [&] { DescribePen(io, a.MinorTicks()); });
    io.Part("Title", [&] {
        TChartAxisTitle& t = a.Title();
        using T = TChartAxisTitle;
        io.Prop("Caption", t, &T::Caption, &T::SetCaption);
        io.Prop("Angle", t, &T::Angle, &T::SetAngle, kAngleRange);
        io.Prop("Visible", t, &T::Visible, &T::SetVisible);
        io.Part("Font", [&] { DescribeFont(io, t.Font()); });
        // The axis title has no box, so older shadow names found here are checked and then
        // dropped.
        DescribeLegacyShadow(io, nullptr);  // the title draws no box
    });
    // Custom labels: their count, then each one's value, text and look.
    TAxisItems& items = a.Items();
    // The count must come before the items. On reading, it clears the list and adds n labels at
    // value 0, which the loop below then fills. For example, Items.Count=3 creates three labels,
    // read as Items.Item0 to Items.Item2.
    io.Value(
        "Items.Count", [&] { return items.Count(); },
        [&](int n) {
            items.ClearItems();
            for (int i = 0; i < n; ++i) items.AddLabel(0);
        },
        kAxisItemCountRange);
    // items.Count() is evaluated after the count has been applied, so the loop covers exactly the
    // labels just created (or the existing ones when writing).
    for (int i = 0; i < items.Count(); ++i)
        io.Part("Items.Item" + std::to_string(i), [&] {
            TAxisItem& item = *items.ItemAt(i);
            io.Prop("Value", item, &TAxisItem::Value, &TAxisItem::SetValue, kValueRange);
            io.Prop("Text", item, &TAxisItem::Text, &TAxisItem::SetText);
            DescribeShape(io, item);
        });
}

// --- the chart ---

void DescribePlotPanel(TPropertyIO& io, TCustomPlotPanel& panel) {
    // An axis panel is fully handled by DescribePanel and returns at once. Any other panel gets
    // the base part, the extended part when it has one, and the legacy names.
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(&panel)) return DescribePanel(io, *chart);
    DescribeBasePanel(io, panel);
    if (auto* extended = dynamic_cast<TCustomPlotPanelExtended*>(&panel)) DescribeExtendedPanel(io, *extended);
    DescribeLegacyPanel(io, panel);
}

// Panel and axes come first for every axis panel. A panel that is not a TCustomChart then gets
// only legacy names and palette. A chart first gets its own properties.
void DescribeChart(TPropertyIO& io, TCustomAxisPanel& chart) {
    DescribePanel(io, chart);
    io.Part("BottomAxis", [&] { DescribeAxis(io, chart.BottomAxis()); });
    io.Part("TopAxis", [&] { DescribeAxis(io, chart.TopAxis()); });
    io.Part("LeftAxis", [&] { DescribeAxis(io, chart.LeftAxis()); });
    io.Part("RightAxis", [&] { DescribeAxis(io, chart.RightAxis()); });
    io.Part("DepthAxis", [&] { DescribeAxis(io, chart.DepthAxis()); });
    io.Part("DepthTopAxis", [&] { DescribeAxis(io, chart.DepthTopAxis()); });
    auto* c = dynamic_cast<TCustomChart*>(&chart);
    if (!c) {
        DescribeLegacyPanel(io, chart);
        return DescribePalette(io, chart);
    }
    using C = TCustomChart;
    io.Enum("ScrollMouseButton", *c, &C::ScrollMouseButton, &C::SetScrollMouseButton, mbMiddle);
    // ColorPaletteIndex is read before DescribePalette at the end, so the stored palette is
    // applied after the index has set its table.
    io.Prop("ColorPaletteIndex", *c, &C::ColorPaletteIndex, &C::SetColorPaletteIndex, kColorPaletteIndexRange);
    // Titles, legend and walls exist only on a TCustomChart, each as a named part.
    io.Part("Title", [&] { DescribeTitle(io, c->Title()); });
    io.Part("SubTitle", [&] { DescribeTitle(io, c->SubTitle()); });
    io.Part("Foot", [&] { DescribeTitle(io, c->Foot()); });
    io.Part("SubFoot", [&] { DescribeTitle(io, c->SubFoot()); });
    io.Part("Legend", [&] { DescribeLegend(io, c->Legend()); });
    io.Part("BackWall", [&] { DescribeWall(io, c->BackWall()); });
    io.Part("BottomWall", [&] { DescribeWall(io, c->BottomWall()); });
    io.Part("LeftWall", [&] { DescribeWall(io, c->LeftWall()); });
    io.Part("RightWall", [&] { DescribeWall(io, c->RightWall()); });
    DescribeLegacyPanel(io, chart);
    DescribePalette(io, chart);
}

// Describes properties that depend on the series being present. Page is bounded by SetPage from
// the series' page count, and the legend's series is looked up by name.
void DescribeChartReferences(TPropertyIO& io, TCustomAxisPanel& chart) {
    // The page shown, read once the series tell how many pages there are;
    // the setter holds it to them.
    io.Prop("Page", chart, &TCustomAxisPanel::Page, &TCustomAxisPanel::SetPage, kAnyIntRange);
    auto* c = dynamic_cast<TCustomChart*>(&chart);
    if (!c) return;
    TCustomChartLegend& legend = c->Legend();
    // The legend series is written as its name, or as empty text when there is none.
    io.Value(
        "Legend.Series", [&] { return legend.LegendSeries() ? legend.LegendSeries()->Name() : std::string(); },
        [&](const std::string& name) {
            // Empty text means no legend series. A non-empty name with no matching series goes to
            // Refuse; otherwise the found series is set.
            TChartSeries* s = name.empty() ? nullptr : SeriesNamed(chart, name);
            if (!name.empty() && !s) io.Refuse("Legend.Series", "no series is named \"" + name + "\"");
            legend.SetLegendSeries(s);
        });
}

// Only the 3D view options are described here, as the "View3DOptions" part.
void DescribeChartView(TPropertyIO& io, TCustomAxisPanel& chart) {
    io.Part("View3DOptions", [&] { DescribeView3D(io, chart.View3DOptions()); });
}

// Performs a linear search over the chart's series and returns the first whose name matches, so
// with duplicate names the lowest index wins. Returns null when none matches, including when the
// chart has no series.
TChartSeries* SeriesNamed(TCustomAxisPanel& chart, const std::string& name) {
    for (int i = 0; i < chart.NumberOfSeries(); ++i)
        if (chart.SeriesAt(i)->Name() == name) return chart.SeriesAt(i);
    return nullptr;
}

}  // namespace cb::chartexport
