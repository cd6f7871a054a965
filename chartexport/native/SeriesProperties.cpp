// The stored properties of series (each class adds its own to those of the
// classes below it) and of their functions.
#include "chartexport/native/ChartProperties.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/PieOtherLegend.h"
#include "chart/core/PlotTexts.h"
#include "chart/functions/AverageFunction.h"
#include "chart/functions/CustomFunction.h"
#include "chart/functions/SortedFunctions.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/pyramid/PyramidSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "chartexport/native/PropertyIO.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <variant>

namespace cb::chartexport {

using namespace cb::chart;

// Describes a pointer's settings in both directions: each Prop pairs a getter with a setter, and
// Part nests a group of settings under a name. The callout settings are added only when the
// pointer's dynamic type matches. The two casts are checked independently, so a pointer matching
// both gets the Arrow group, ArrowHead, ArrowHeadSize, Distance and Length.
void DescribePointer(TPropertyIO& io, TSeriesPointer& p) {
    using P = TSeriesPointer;
    io.Prop("Visible", p, &P::Visible, &P::SetVisible);
    io.Part("Brush", [&] { DescribeBrush(io, p.Brush()); });
    io.Part("Pen", [&] { DescribePen(io, p.Pen()); });
    io.Prop("Dark3D", p, &P::Dark3D, &P::SetDark3D);
    io.Prop("Draw3D", p, &P::Draw3D, &P::SetDraw3D);
    io.Part("Gradient", [&] { DescribeGradient(io, p.Gradient()); });
    io.Prop("HorizSize", p, &P::HorizSize, &P::SetHorizSize, kPointerSizeRange);
    io.Prop("VertSize", p, &P::VertSize, &P::SetVertSize, kPointerSizeRange);
    io.Prop("InflateMargins", p, &P::InflateMargins, &P::SetInflateMargins);
    io.Enum("Style", p, &P::Style, &P::SetStyle, psRightTriangle);
    io.Prop("Transparency", p, &P::Transparency, &P::SetTransparency, kTransparencyRange);
    if (auto* c = dynamic_cast<TCallout*>(&p)) {
        io.Part("Arrow", [&] { DescribePen(io, c->Arrow()); });
        io.Enum("ArrowHead", *c, &TCallout::ArrowHead, &TCallout::SetArrowHead, ahSolid);
        io.Prop("ArrowHeadSize", *c, &TCallout::ArrowHeadSize, &TCallout::SetArrowHeadSize, kCalloutRange);
        io.Prop("Distance", *c, &TCallout::Distance, &TCallout::SetDistance, kCalloutRange);
    }
    if (auto* c = dynamic_cast<TMarksCallout*>(&p))
        io.Prop("Length", *c, &TMarksCallout::Length, &TMarksCallout::SetLength, kCalloutRange);
}

namespace {

// Marks reuse the shape description first, then add their own settings.
void DescribeMarks(TPropertyIO& io, TSeriesMarks& m) {
    using M = TSeriesMarks;
    DescribeShape(io, m);
    io.Enum("Style", m, &M::Style, &M::SetStyle, smsXY);
    io.Prop("DrawEvery", m, &M::DrawEvery, &M::SetDrawEvery, kMarksEveryRange);
    io.Prop("Angle", m, &M::Angle, &M::SetAngle, kAngleRange);
    io.Prop("MultiLine", m, &M::MultiLine, &M::SetMultiLine);
    io.Prop("Clip", m, &M::Clip, &M::SetClip);
    // The flag tells whether the part exists; the second lambda sets the callout to null.
    io.OptionalPart(
        "Callout", m.HasCallout(), [&] { DescribePointer(io, m.Callout()); }, [&] { m.SetCallout(nullptr); });
    io.OptionalPart(
        "Symbol", m.HasSymbol(), [&] { DescribeShape(io, m.Symbol()); }, [&] { m.SetSymbol(nullptr); });
    // The marks of single points that have a look of their own.
    if (io.Reading()) {
        // Items are read only as binary data, and any other kind is refused under the Items name;
        // an exception while reading the items is refused with its message.
        if (const TFileValue* v = io.Take("Items")) {
            if (v->Kind != TFileValue::vkBinary) io.Refuse("Items", "binary data expected");
            try {
                m.ReadItems(v->Text);
            } catch (const std::exception& e) {
                io.Refuse("Items", e.what());
            }
        }
    } else if (m.Items().Count() > 0) {
        // Only marks with at least one item of their own write Items; the read lambda is empty
        // because reading goes through Take above.
        io.Value(
            "Items", [&] { return TFileValue::Bytes(m.WriteItems()); }, [](const TFileValue&) {});
    }
}

void DescribeValueList(TPropertyIO& io, TChartValueList& l) {
    using L = TChartValueList;
    io.Prop("Name", l, &L::Name, &L::SetName);
    io.Prop("DateTime", l, &L::DateTime, &L::SetDateTime);
    io.Enum("Order", l, &L::Order, &L::SetOrder, loDescending);
    io.Prop("ValueSource", l, &L::ValueSource, &L::SetValueSource);
    // Files of earlier versions may keep a factor for the values: read,
    // never written, and the values do not take it; one other than 1 is
    // told to the user once the chart is loaded.
    if (!io.Source()) return;
    // Only with a source is the Multiplier taken, so it is not left over. Integers and doubles are
    // accepted, an integer is turned into a double, and only a value other than 1, such as 2.5,
    // raises the notice; 1 or 1.0 passes silently, and the value is never applied.
    if (const TFileValue* v = io.Take("Multiplier")) {
        if (v->Kind != TFileValue::vkInteger && v->Kind != TFileValue::vkDouble)
            io.Refuse("Multiplier", "a number expected");
        const double m = v->Kind == TFileValue::vkDouble ? v->Double : double(v->Integer);
        if (m != 1) io.Notice(PlotText(TPlotText::msgMultiplierObsolete));
    }
}

// Slices are stored as one list of integers, one for each index from 0 to Count-1. Reading clears
// the list first and then sets each index in turn, so [0, 30, 0] gives slice 1 the value 30 and
// slices 0 and 2 the value 0.
void DescribeSlices(TPropertyIO& io, std::string_view name, TSliceValueList& l) {
    io.Value(
        name,
        [&] {
            std::vector<int> v;
            for (int i = 0; i < l.Count(); ++i) v.push_back(l.GetValue(i));
            return v;
        },
        [&](const std::vector<int>& v) {
            l.Clear();
            for (int i = 0; i < int(v.size()); ++i) l.SetValue(i, v[std::size_t(i)]);
        },
        kSliceRange);
}

// Bar settings shared by every custom bar series. Orientation is described only when the series is
// a TBarSeries.
void DescribeBarSeries(TPropertyIO& io, TCustomBarSeries& b) {
    using B = TCustomBarSeries;
    io.Prop("AutoBarSize", b, &B::AutoBarSize, &B::SetAutoBarSize);
    io.Prop("AutoMarkPosition", b, &B::AutoMarkPosition, &B::SetAutoMarkPosition);
    io.Enum("BarStyle", b, &B::BarStyle, &B::SetBarStyle, bsDiamond);
    io.Prop("BarWidthPercent", b, &B::BarWidthPercent, &B::SetBarWidthPercent, kBarPercentRange);
    io.Prop("BevelSize", b, &B::BevelSize, &B::SetBevelSize, kBarBevelRange);
    io.Prop("CustomBarSize", b, &B::CustomBarSize, &B::SetCustomBarSize, kCustomBarSizeRange);
    io.Prop("Dark3D", b, &B::Dark3D, &B::SetDark3D);
    io.Prop("DepthPercent", b, &B::DepthPercent, &B::SetDepthPercent, kBarDepthRange);
    // Relative belongs to the bar gradient and is written inside the same Gradient part, after the
    // common gradient settings.
    io.Part("Gradient", [&] {
        DescribeGradient(io, b.Gradient());
        io.Prop("Relative", b.Gradient(), &TBarSeriesGradient::Relative, &TBarSeriesGradient::SetRelative);
    });
    io.Enum("MultiBar", b, &B::MultiBar, &B::SetMultiBar, mbSelfStack);
    io.Prop("OffsetPercent", b, &B::OffsetPercent, &B::SetOffsetPercent, kBarOffsetRange);
    io.Prop("SideMargins", b, &B::SideMargins, &B::SetSideMargins);
    io.Prop("StackGroup", b, &B::StackGroup, &B::SetStackGroup, kStackGroupRange);
    io.Part("TickLines", [&] { DescribePen(io, b.TickLines()); });
    io.Prop("Transparency", b, &B::Transparency, &B::SetTransparency, kTransparencyRange);
    io.Prop("UseYOrigin", b, &B::UseYOrigin, &B::SetUseYOrigin);
    io.Prop("YOrigin", b, &B::YOrigin, &B::SetYOrigin, kValueRange);
    if (auto* bar = dynamic_cast<TBarSeries*>(&b))
        io.Enum("Orientation", *bar, &TBarSeries::Orientation, &TBarSeries::SetOrientation, boHorizontal);
}

// Settings of the custom series family, with the area origin described only for area series and
// Squared only for bubble series.
void DescribeCustomSeries(TPropertyIO& io, TCustomSeries& c) {
    using C = TCustomSeries;
    io.Part("AreaBrush", [&] { DescribeBrush(io, c.AreaChartBrush()); });
    io.Prop("AreaColor", c, &C::AreaColor, &C::SetAreaColor, kColorRange);
    io.Part("AreaLinesPen", [&] { DescribePen(io, c.AreaLinesPen()); });
    io.Prop("ClickableLine", c, &C::ClickableLine, &C::SetClickableLine);
    io.Prop("ColorEachLine", c, &C::ColorEachLine, &C::SetColorEachLine);
    io.Prop("Dark3D", c, &C::Dark3D, &C::SetDark3D);
    io.Prop("DrawArea", c, &C::DrawArea, &C::SetDrawArea);
    io.Prop("DrawLine", c, &C::DrawLine, &C::SetDrawLine);
    io.Part("Gradient", [&] { DescribeGradient(io, c.Gradient()); });
    io.Prop("InvertedStairs", c, &C::InvertedStairs, &C::SetInvertedStairs);
    io.Prop("LineHeight", c, &C::LineHeight, &C::SetLineHeight, kLineHeightRange);
    io.Part("OutLine", [&] { DescribePen(io, c.OutLine()); });
    io.Part("Pointer", [&] { DescribePointer(io, c.Pointer()); });
    io.Part("Shadow", [&] { DescribeShadow(io, c.Shadow()); });
    io.Enum("Stacked", c, &C::Stacked, &C::SetStacked, cssStack100);
    io.Prop("Stairs", c, &C::Stairs, &C::SetStairs);
    // Transparency goes through GetTransparency and SetTransparency as a plain value instead of a
    // property pair.
    io.Value(
        "Transparency", [&] { return c.GetTransparency(); }, [&](int v) { c.SetTransparency(v); }, kTransparencyRange);
    if (auto* a = dynamic_cast<TAreaSeries*>(&c)) {
        io.Prop("UseYOrigin", *a, &TAreaSeries::UseYOrigin, &TAreaSeries::SetUseYOrigin);
        io.Prop("YOrigin", *a, &TAreaSeries::YOrigin, &TAreaSeries::SetYOrigin, kValueRange);
    }
    if (auto* b = dynamic_cast<TBubbleSeries*>(&c))
        io.Prop("Squared", *b, &TBubbleSeries::Squared, &TBubbleSeries::SetSquared);
}

void DescribeFastLine(TPropertyIO& io, TFastLineSeries& f) {
    using F = TFastLineSeries;
    io.Prop("AutoRepaint", f, &F::AutoRepaint, &F::SetAutoRepaint);
    io.Prop("DrawAllPoints", f, &F::DrawAllPoints, &F::SetDrawAllPoints);
    io.Prop("IgnoreNulls", f, &F::IgnoreNulls, &F::SetIgnoreNulls);
    io.Prop("InvertedStairs", f, &F::InvertedStairs, &F::SetInvertedStairs);
    io.Prop("Stairs", f, &F::Stairs, &F::SetStairs);
}

// Settings shared by circled series; everything after the pie cast is described only for pie
// series, and other circled series return early.
void DescribeCircled(TPropertyIO& io, TCircledSeries& c) {
    using C = TCircledSeries;
    io.Prop("CircleBackColor", c, &C::CircleBackColor, &C::SetCircleBackColor, kColorRange);
    io.Prop("Circled", c, &C::Circled, &C::SetCircled);
    io.Prop("CustomXRadius", c, &C::CustomXRadius, &C::SetCustomXRadius, kRadiusRange);
    io.Prop("CustomYRadius", c, &C::CustomYRadius, &C::SetCustomYRadius, kRadiusRange);
    io.Part("Gradient", [&] { DescribeGradient(io, c.Gradient()); });
    io.Value(
        "RotationAngle", [&] { return c.RotationAngle(); }, [&](int v) { c.SetRotationAngle(v); }, kPieRotationRange);
    auto* p = dynamic_cast<TPieSeries*>(&c);
    if (!p) return;
    using P = TPieSeries;
    io.Prop("AngleSize", *p, &P::AngleSize, &P::SetAngleSize, kPieAngleSizeRange);
    io.Prop("AutoMarkPosition", *p, &P::AutoMarkPosition, &P::SetAutoMarkPosition);
    io.Prop("Dark3D", *p, &P::Dark3D, &P::SetDark3D);
    io.Prop("DarkPen", *p, &P::DarkPen, &P::SetDarkPen, kDarkPenRange);
    io.Prop("DonutHolePercent", *p, &P::DonutHolePercent, &P::SetDonutHolePercent, kPercentRange);
    io.Prop("ExplodeBiggest", *p, &P::ExplodeBiggest, &P::SetExplodeBiggest, kPercentRange);
    // Exploded slices and slice heights both use the integer-list form from DescribeSlices.
    DescribeSlices(io, "ExplodedSlice", p->ExplodedSlice());
    DescribeSlices(io, "SliceHeight", p->SliceHeight());
    io.Enum("MultiPie", *p, &P::MultiPie, &P::SetMultiPie, mpDisabled);
    io.Part("OtherSlice", [&] {
        TPieOtherSlice& o = p->OtherSlice();
        using O = TPieOtherSlice;
        io.Prop("Color", o, &O::Color, &O::SetColor, kColorRange);
        io.Enum("Style", o, &O::Style, &O::SetStyle, poBelowValue);
        // The text is read from the slice's settings and set back through SetText.
        io.Value(
            "Text", [&] { return o.Settings().Text; }, [&](const std::string& v) { o.SetText(v); });
        io.Prop("Value", o, &O::Value, &O::SetValue, kValueRange);
        // The legend of the grouped points, once the pie has one.
        io.OptionalPart(
            "Legend", o.Legend() != nullptr, [&] { DescribeLegend(io, OtherSliceLegend(*p)); },
            [&] { o.SetLegend(nullptr); });
    });
    io.Part("Shadow", [&] { DescribeShadow(io, p->Shadow()); });
    io.Prop("UsePatterns", *p, &P::UsePatterns, &P::SetUsePatterns);
}

// Settings of shape series, with the text stored as a list of strings and the four coordinates
// last.
void DescribeShapeSeries(TPropertyIO& io, TChartShape& s) {
    using S = TChartShape;
    io.Enum("Alignment", s, &S::Alignment, &S::SetAlignment, taCenter);
    io.Part("Font", [&] { DescribeFont(io, s.Font()); });
    io.Part("Gradient", [&] { DescribeGradient(io, s.Gradient()); });
    io.Prop("RoundRectangle", s, &S::RoundRectangle, &S::SetRoundRectangle);
    io.Enum("ShapeStyle", s, &S::ShapeStyle, &S::SetShapeStyle, chasInvertPyramid);
    io.Value(
        "Text", [&] { return s.Text(); }, [&](const std::vector<std::string>& v) { s.SetText(v); });
    io.Prop("Transparent", s, &S::Transparent, &S::SetTransparent);
    io.Enum("VertAlign", s, &S::VertAlign, &S::SetVertAlign, vaBottom);
    io.Enum("XYStyle", s, &S::XYStyle, &S::SetXYStyle, xysAxisOrigin);
    // The two points, also in a file without the series' points (read after
    // them when it has them). A shape that lost its points stores none.
    if (io.Reading() || s.PointCount() >= 2) {
        // Reading always looks for the four coordinates; writing stores them only when the shape
        // has at least two points, so a shape with 0 or 1 point writes none.
        io.Prop("X0", s, &S::X0, &S::SetX0, kValueRange);
        io.Prop("Y0", s, &S::Y0, &S::SetY0, kValueRange);
        io.Prop("X1", s, &S::X1, &S::SetX1, kValueRange);
        io.Prop("Y1", s, &S::Y1, &S::SetY1, kValueRange);
    }
}

// One conversion for each kind a stored property can hold, chosen by std::visit below: 32-bit
// integers are widened to 64 bits, and binary values are stored as bytes.
TFileValue ToFileValue(std::int32_t v) {
    return TFileValue::Of(std::int64_t(v));
}
TFileValue ToFileValue(const std::string& v) {
    return TFileValue::Of(v);
}
TFileValue ToFileValue(const std::vector<std::string>& v) {
    return TFileValue::Of(v);
}
TFileValue ToFileValue(const TStoredBinary& v) {
    return TFileValue::Bytes(v.Bytes);
}

// What the series stores beside its settings (its identifier, style, data
// sources, custom axes, colour, formats and points) as the series gives and
// takes it, with the points when includeData. The points are read in the
// order they were written: the lists do not sort them again (a pie stores
// no positions, which would sort by the numbers the reader gives them).
void DescribeStoredProperties(TPropertyIO& io, TChartSeries& s, bool includeData) {
    if (!io.Reading()) {
        // The series' own save flags are replaced so that the stored properties include the points
        // exactly when includeData is set; the scope guard puts the old flags back on return or on
        // an exception.
        const bool force = s.ForceSaveData(), dont = s.DontSaveData();
        const auto restore = cb::rtl::OnScopeExit([&] {
            s.SetForceSaveData(force);
            s.SetDontSaveData(dont);
        });
        s.SetForceSaveData(includeData);
        s.SetDontSaveData(!includeData);
        // Each stored property is written under its own name; the read lambda is empty because
        // reading takes the branches below.
        for (const TStoredProperty& p : s.StoredProperties())
            io.Value(
                p.Name, [&] { return std::visit([](const auto& v) { return ToFileValue(v); }, p.Value); },
                [](const TFileValue&) {});
        return;
    }
    // The numbers among them: the style flags, the custom axes' places and
    // the colour (stored as a signed 32-bit number).
    const int customAxes = s.ParentChart() ? s.ParentChart()->CustomAxes().Count() : 0;
    // Only the four names below are checked as numbers, and any other name passes through without
    // effect. Custom axis places are checked only when the chart has custom axes: with 3 of them
    // the range is 0 to 2, and without a chart or custom axes they are not checked.
    auto number = [&](const std::string& name, std::int64_t v) {
        if (name == "Style") io.Number(name, v, kSeriesStyleRange);
        if ((name == "CustomHorizAxis" || name == "CustomVertAxis") && customAxes > 0)
            io.Number(name, v, TIntRange{0, customAxes - 1});
        // The colour is cut to 32 bits and then read as unsigned, so -1 is checked as 0xFFFFFFFF.
        if (name == "SeriesColor") io.Number(name, std::uint32_t(std::int32_t(v)), kColorRange);
    };
    if (io.Listing()) {
        // Listing registers the four numbers with the value 0 and reads nothing else.
        for (const char* name : {"Style", "CustomHorizAxis", "CustomVertAxis", "SeriesColor"}) number(name, 0);
        return;
    }
    // The numbers a caller sets (the custom axes are set as axes).
    if (io.Applying()) {
        // When applying, only Style and SeriesColor are set, through the series' setters; the
        // custom axes are left to the HorizAxis and VertAxis settings.
        io.Value(
            "Style", [&] { return s.Style(); }, [&](unsigned v) { s.SetStyle(v); }, kSeriesStyleRange);
        io.Value(
            "SeriesColor", [&] { return s.StoredSeriesColor(); }, [&](TColor v) { s.SetSeriesColor(v); }, kColorRange);
        return;
    }
    // Each value not taken by an earlier setting is offered to the series, and returning false
    // declines it.
    io.OfferUntaken([&](const std::string& name, const TFileValue& v) {
        // Integers within 32 bits are range-checked when their name is one of the four; the
        // conversion below follows whether or not a name matched.
        if (v.Kind == TFileValue::vkInteger && v.Integer >= INT32_MIN && v.Integer <= INT32_MAX)
            number(name, v.Integer);
        TStoredValue value;
        switch (v.Kind) {
        case TFileValue::vkInteger:
            // Past 32 bits: none of these (a colour with the system bit is
            // one of the settings read after them); one that no setting
            // takes is refused once the series is read.
            if (v.Integer < INT32_MIN || v.Integer > INT32_MAX) return false;
            value = std::int32_t(v.Integer);
            break;
        case TFileValue::vkString:
            value = v.Text;
            break;
        case TFileValue::vkStrings:
            value = v.Strings;
            break;
        case TFileValue::vkBinary:
            value = TStoredBinary{v.Text};
            break;
        default:
            return false;  // not one the series stores
        }
        // The value lists' orders are set to loNone while the series reads the property, so points
        // come in their stored order. The guard restores the orders afterwards, also after an
        // exception.
        std::vector<TChartListOrder> orders;
        for (int i = 0; i < s.ValueLists().Count(); ++i) {
            orders.push_back(s.ValueLists()[i]->Order());
            s.ValueLists()[i]->SetOrder(loNone);
        }
        const auto restore = cb::rtl::OnScopeExit([&] {
            for (int i = 0; i < s.ValueLists().Count(); ++i) s.ValueLists()[i]->SetOrder(orders[std::size_t(i)]);
        });
        // The series' answer tells whether it took the property; an exception from it is refused
        // under the property's name with its message.
        try {
            return s.ReadStoredProperty({name, std::move(value)});
        } catch (const std::exception& e) {
            io.Refuse(name, e.what());
        }
    });
}

// The texts a program gives the points' values (OnGetValueText), which
// marks and the legend show, stored with the points when any of them is not
// the value in the series' format; reading gives the series them again.
void DescribeValueTexts(TPropertyIO& io, TChartSeries& s, bool includeData) {
    if (!io.Reading()) {
        // Texts are stored only together with the points, and only when the series has a value
        // text handler.
        if (!includeData || !s.OnGetValueText) return;
        std::vector<std::string> texts;
        bool own = false;
        for (int i = 0; i < s.PointCount(); ++i) {
            texts.push_back(s.ValueText(i));
            // A text counts as the program's own when it differs from the value formatted with the
            // series' ValueFormat; when none differs, nothing is written.
            own = own || texts.back() != cb::rtl::FormatFloat(s.ValueFormat(), s.MandatoryValue(i));
        }
        if (own)
            io.Value(
                "ValueTexts", [&] { return texts; }, [](const std::vector<std::string>&) {});
        return;
    }
    // Reading has no texts to give, hence the empty getter; the setter replaces any existing
    // OnGetValueText with the handler built below.
    io.Value(
        "ValueTexts", [] { return std::vector<std::string>(); },
        [&](const std::vector<std::string>& texts) {
            // Each text belongs to the value and label its point had when
            // stored (the points are read first): an edited value shows in
            // the series' format, and after points are added or deleted a
            // text shows where its value went, not at its old index.
            struct TStoredText {
                double Value;
                std::string Label;
                std::string Text;
            };
            // The snapshot is held through a shared pointer, so every copy of the handler sees the
            // same entries.
            auto shown = std::make_shared<std::vector<TStoredText>>();
            // Texts beyond the point count are dropped; each kept text is paired with the value
            // and label its point holds now, since the points were read before.
            for (std::size_t i = 0; i < texts.size() && int(i) < s.PointCount(); ++i)
                shown->push_back({s.MandatoryValue(int(i)), s.Labels().LabelAt(int(i)), texts[i]});
            s.OnGetValueText = [shown](TChartSeries* series, int index, std::string& text) {
                // Calls without a series or with an index outside the points leave the text
                // unchanged.
                if (!series || index < 0 || index >= series->PointCount()) return;
                const double value = series->MandatoryValue(index);
                const std::string label = series->Labels().LabelAt(index);
                const auto holds = [&](const TStoredText& t) {
                    return (t.Value == value || (std::isnan(t.Value) && std::isnan(value))) && t.Label == label;
                };
                // The stored entry at the same index wins when its value and label still match;
                // NaN counts as equal to NaN here.
                if (std::size_t(index) < shown->size() && holds((*shown)[std::size_t(index)])) {
                    text = (*shown)[std::size_t(index)].Text;
                    return;
                }
                // Otherwise the first stored entry with the same value and label is used: if entry
                // 0 holds 5 with label a and that point is now at index 1, index 1 still shows
                // entry 0's text. With no match the text stays as the series made it.
                for (const TStoredText& t : *shown)
                    if (holds(t)) {
                        text = t.Text;
                        return;
                    }
            };
        });
}

}  // namespace

// Describes a series in a fixed order: the common settings, then the stored properties and value
// texts, then the colour, brush, pen, sources, axes, lists and marks. The settings of each series
// family come last, matched by dynamic cast.
void DescribeSeries(TPropertyIO& io, TChartSeries& s, bool includeData) {
    using E = TCustomChartElement;
    using C = TCustomChartSeries;
    using S = TChartSeries;
    // Active goes through a getter and setter pair given as lambdas instead of member pointers.
    io.Value(
        "Active", [&] { return s.Active(); }, [&](bool v) { s.SetActive(v); });
    io.Prop("Tag", s, &E::Tag, &E::SetTag, kTagRange);
    io.Prop("Title", s, &C::Title, &C::SetTitle);
    io.Prop("ShowInLegend", s, &C::ShowInLegend, &C::SetShowInLegend);
    // First: a colour set resets the brush and pen, and new points clear the
    // settings kept per point (marks, slices).
    DescribeStoredProperties(io, s, includeData);
    DescribeValueTexts(io, s, includeData);
    io.Value(
        "ColorEachPoint", [&] { return s.ColorEachPoint(); }, [&](bool v) { s.SetColorEachPoint(v); });
    io.Part("Brush", [&] { DescribeBrush(io, s.Brush()); });
    io.Part("Pen", [&] { DescribePen(io, s.Pen()); });
    io.Prop("ColorSource", s, &S::ColorSource, &S::SetColorSource);
    io.Prop("XLabelsSource", s, &S::XLabelsSource, &S::SetXLabelsSource);
    io.Value(
        "RefreshOptions", [&] { return s.RefreshOptions(); }, [&](unsigned v) { s.SetRefreshOptions(v); },
        kRefreshOptionsRange);
    io.Prop("Cursor", s, &S::Cursor, &S::SetCursor, kCursorRange);
    io.Prop("Depth", s, &S::Depth, &S::SetDepth, kSeriesDepthRange);
    io.Prop("ZOrder", s, &S::ZOrder, &S::SetZOrder, kZOrderRange);
    io.Enum("HorizAxis", s, &S::HorizAxis, &S::SetHorizAxis, aCustomHorizAxis);
    io.Enum("VertAxis", s, &S::VertAxis, &S::SetVertAxis, aCustomVertAxis);
    // Value lists are named by their index: four lists are XValues, YValues, Values2 and Values3.
    for (int i = 0; i < s.ValueLists().Count(); ++i)
        io.Part(i == 0   ? "XValues"
                : i == 1 ? "YValues"
                         : "Values" + std::to_string(i),
                [&] { DescribeValueList(io, *s.ValueLists()[i]); });
    io.Part("Marks", [&] { DescribeMarks(io, s.Marks()); });

    // The family checks are independent, so a series matching several casts describes each
    // family's settings in this order.
    if (auto* b = dynamic_cast<TCustomBarSeries*>(&s)) DescribeBarSeries(io, *b);
    if (auto* c = dynamic_cast<TCustomSeries*>(&s)) DescribeCustomSeries(io, *c);
    if (auto* f = dynamic_cast<TFastLineSeries*>(&s)) DescribeFastLine(io, *f);
    if (auto* c = dynamic_cast<TCircledSeries*>(&s)) DescribeCircled(io, *c);
    if (auto* p = dynamic_cast<TPyramidSeries*>(&s))
        io.Prop("SizePercent", *p, &TPyramidSeries::SizePercent, &TPyramidSeries::SetSizePercent, kPyramidSizeRange);
    if (auto* sh = dynamic_cast<TChartShape*>(&s)) DescribeShapeSeries(io, *sh);
}

// Gathers the function class of every registered series type and lets StoredClassOf choose the one
// stored for this function; with no match the name is empty.
std::string FunctionClassName(const TPlotFunction& function) {
    std::vector<const TFunctionClass*> classes;
    for (int i = 0; i < SeriesTypes().Count(); ++i) classes.push_back(SeriesTypes().GetItem(i)->FunctionClass);
    const TFunctionClass* c = StoredClassOf(classes, function);
    return c ? c->Name : std::string();
}

// An exact match by the series' class name is used first; only without one are the registered
// series classes searched through StoredClassOf.
const TSeriesClass* SeriesStoredClass(const TChartSeries& series) {
    if (const TSeriesClass* exact = FindSeriesClassByName(SeriesClassName(series))) return exact;
    std::vector<const TSeriesClass*> classes;
    for (int i = 0; i < SeriesTypes().Count(); ++i) classes.push_back(SeriesTypes().GetItem(i)->SeriesClass);
    return StoredClassOf(classes, series);
}

// The first registered type whose function class has this name and a Create makes the new
// function; when none matches, the result is null.
std::unique_ptr<TPlotFunction> CreateFunction(const std::string& className) {
    for (int i = 0; i < SeriesTypes().Count(); ++i)
        if (const TFunctionClass* c = SeriesTypes().GetItem(i)->FunctionClass)
            if (c->Name == className && c->Create) return c->Create();
    return nullptr;
}

// Period settings apply to every function; IncludeNulls is described for average and sorted
// functions, and NumPoints and StartX for custom functions, each only when the cast succeeds.
void DescribeFunction(TPropertyIO& io, TPlotFunction& f) {
    using F = TPlotFunction;
    io.Prop("Period", f, &F::Period, &F::SetPeriod, kPeriodRange);
    io.Enum("PeriodStyle", f, &F::PeriodStyle, &F::SetPeriodStyle, TFunctionPeriodStyle::psRange);
    io.Enum("PeriodAlign", f, &F::PeriodAlign, &F::SetPeriodAlign, TFunctionPeriodAlign::paLast);
    if (auto* a = dynamic_cast<TAveragePlotFunction*>(&f))
        io.Prop("IncludeNulls", *a, &TAveragePlotFunction::IncludeNulls, &TAveragePlotFunction::SetIncludeNulls);
    if (auto* s = dynamic_cast<TCustomSortedFunction*>(&f))
        io.Prop("IncludeNulls", *s, &TCustomSortedFunction::IncludeNulls, &TCustomSortedFunction::SetIncludeNulls);
    if (auto* c = dynamic_cast<TCustomPlotFunction*>(&f)) {
        io.Prop("NumPoints", *c, &TCustomPlotFunction::NumPoints, &TCustomPlotFunction::SetNumPoints,
                kCustomFunctionPointsRange);
        io.Prop("StartX", *c, &TCustomPlotFunction::StartX, &TCustomPlotFunction::SetStartX, kValueRange);
    }
}

}  // namespace cb::chartexport
