// Every number a chart file holds, set through its object's own setter to
// the ends of its C++ type and past the range the file takes: the chart
// holding an object of every class a file names is drawn, saved in both
// forms and read back as it was. A setter that keeps what the file
// refuses makes the user's chart unsaveable; the refusal names the number.
//
// The numbers and their setters come from the file's own tables (the walk
// that reads a file, in its mode that gives each setter what a caller
// could), so a number added to a file is driven here without naming it.
#include "ChartExportTestSupport.h"
#include "FullChart.h"

#include "chart/axis/ChartAxes.h"
#include "chart/core/DrawDeadline.h"
#include "chart/series/PlotFunction.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/ChartPen.h"
#include "chart/style/PlotFont.h"
#include "chart/tools/ChartTools.h"
#include "chart/tools/PlotCustomTool.h"
#include "chartexport/native/ChartProperties.h"
#include "chartexport/native/PropertyIO.h"
#include "chartexport/raster/ChartRaster.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::chartexport;

namespace {

using cetest::EndsChart;
using cetest::ExpectReadBackAsWritten;
using cetest::SavedChart;

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What one pass gives every whole number, real number and colour.
struct TEnd {
    const char* Name;
    std::function<double(const TStoredBound&)> Whole, Real;
    double Colour;
};

// Just beyond an end of a range of reals (the largest double has nothing
// beyond it: the end itself).
double Below(const TStoredBound& b) {
    return b.Low <= -kMax ? -kMax : b.Low - std::max(1e-6, std::fabs(b.Low) * 1e-6);
}
double Above(const TStoredBound& b) {
    return b.High >= kMax ? kMax : b.High + std::max(1e-6, std::fabs(b.High) * 1e-6);
}

const std::vector<TEnd>& Ends() {
    auto is = [](double v) { return [v](const TStoredBound&) { return v; }; };
    static const std::vector<TEnd> ends = {
        {"INT_MIN, NaN, 0x1000000", is(INT_MIN), is(std::nan("")), 0x1000000},
        {"-1, +inf, 0x20000001", is(-1), is(kInf), 0x20000001},
        {"0, -inf, -1", is(0), is(-kInf), 0xFFFFFFFF},
        {"INT_MAX, DBL_MAX, 0x1000000", is(INT_MAX), is(kMax), 0x1000000},
        {"INT_MIN, -DBL_MAX, 0x20000001", is(INT_MIN), is(-kMax), 0x20000001},
        {"below the range", [](const TStoredBound& b) { return b.Low - 1; }, Below, 0xFFFFFFFF},
        {"above the range", [](const TStoredBound& b) { return b.High + 1; }, Above, 0x1000000},
    };
    return ends;
}

// The value end gives the number b through its setter: none for a count of
// items (the file's own, no setter's), for a reference to an axis by its
// place, and for a box's rectangle (the layout's, reached by reference: no
// setter holds it).
std::optional<double> ValueAt(const TEnd& end, const TStoredBound& b) {
    if (b.Name.ends_with(".Count") || b.Name == "AxisID" || b.Name.ends_with(".Bounds")) return std::nullopt;
    switch (b.Kind) {
    case TStoredBound::bkColor:
        return end.Colour;
    case TStoredBound::bkReal:
        return end.Real(b);
    default:
        return end.Whole(b);
    }
}

// Each object a chart file stores, by the name a failure gives it, with
// the walk over its numbers: the chart, its custom axes, its series (and
// their functions) and its tools, in the file's order.
struct TDoor {
    std::string Name;
    std::function<void(TPropertyIO&)> Describe;
};
std::vector<TDoor> Doors(TChart& chart) {
    std::vector<TDoor> out;
    out.push_back({"the chart", [&chart](TPropertyIO& io) {
                       DescribeChart(io, chart);
                       DescribeChartReferences(io, chart);
                   }});
    for (int i = 0; i < chart.CustomAxes().Count(); ++i) {
        TChartAxis* a = chart.CustomAxes().AxisAt(i);
        out.push_back({"custom axis " + std::to_string(i), [a](TPropertyIO& io) { DescribeAxis(io, *a); }});
    }
    for (int i = 0; i < chart.NumberOfSeries(); ++i) {
        TChartSeries* s = chart.SeriesAt(i);
        out.push_back({"series " + s->Name(), [s](TPropertyIO& io) { DescribeSeries(io, *s, true); }});
        if (TPlotFunction* f = s->Function())
            out.push_back({"the function of " + s->Name(), [f](TPropertyIO& io) { DescribeFunction(io, *f); }});
    }
    for (TPlotCustomTool* t : chart.Tools().Items())
        out.push_back({"tool " + t->Name(), [t](TPropertyIO& io) { DescribeTool(io, *t); }});
    return out;
}

// Every number of door set through its setter to what end gives it.
void SetAll(const TDoor& door, const TEnd& end) {
    const TPropertyIO::TSetterValue value = [&](const TStoredBound& b) { return ValueAt(end, b); };
    TPropertyIO io(value);
    door.Describe(io);
}

// The chart saved in form, or the reason it is not.
std::optional<std::string> NotSaved(TChart& chart, bool text, std::string& bytes) {
    try {
        bytes = SavedChart(chart, text);
        return std::nullopt;
    } catch (const cb::rtl::Exception& e) {
        return std::string(e.what());
    }
}

// The chart and every object in it with all its numbers at one end at
// once, through their setters: drawn at 600 x 400, saved in both forms
// and read into a new chart, which saves the same bytes. A chart that is
// not saved names the number refused; each object is then tried alone, so
// that one run names every door at that end.
TEST(SetterDoors, EveryStoredNumberSetAtTheEndsOfItsTypeIsDrawnSavedAndReadBack) {
    SetDrawTimeLimit(std::chrono::milliseconds(100));
    auto limit = cb::rtl::OnScopeExit([] { SetDrawTimeLimit(kDrawTimeLimit); });
    for (const TEnd& end : Ends()) {
        SCOPED_TRACE(end.Name);
        std::unique_ptr<TChart> chart = EndsChart();
        chart->resize(600, 400);
        for (const TDoor& door : Doors(*chart)) SetAll(door, end);
        (void)DrawChartImage(*chart, 0, 0, 600, 400);
        chart->SetView3D(!chart->View3D());
        (void)DrawChartImage(*chart, 0, 0, 600, 400);
        bool saved = true;
        for (bool text : {false, true}) {
            SCOPED_TRACE(text ? "text form" : "binary form");
            std::string bytes;
            if (const auto why = NotSaved(*chart, text, bytes)) {
                ADD_FAILURE() << "not written: " << *why;
                saved = false;
                continue;
            }
            ExpectReadBackAsWritten(bytes, text, 600, 400);
        }
        if (saved) continue;
        // Which objects: each alone at this end, in a new chart.
        const std::size_t doors = Doors(*chart).size();
        for (std::size_t i = 0; i < doors; ++i) {
            std::unique_ptr<TChart> one = EndsChart();
            const std::vector<TDoor> all = Doors(*one);
            SetAll(all[i], end);
            std::string bytes;
            if (const auto why = NotSaved(*one, false, bytes)) ADD_FAILURE() << all[i].Name << ": " << *why;
        }
    }
}

// A chart pen, brush and font keep what a chart draws and a file takes,
// whether set or copied in from a plain one; the plain ones the canvas
// draws with keep what they are given.
TEST(SetterDoors, ChartPensBrushesAndFontsHoldWhatIsSetOrCopiedIn) {
    struct TCase {
        int Width, HeldWidth;
        cb::gfx::TColor Colour, HeldColour;
    };
    for (const TCase& c : std::vector<TCase>{{101, 100, 0x1000000, 0x123456},
                                             {INT_MAX, 100, 0x20000001, 0x123456},
                                             {100, 100, 0xFFFFFFFF, 0x123456},
                                             {0, 0, cb::gfx::clNone, cb::gfx::clNone},
                                             {-1, 1, cb::gfx::clDefault, cb::gfx::clDefault},
                                             {INT_MIN, 1, 0xFF000005, 0xFF000005}}) {
        SCOPED_TRACE(std::to_string(c.Width) + ", colour " + std::to_string(c.Colour));
        TChartPen set, copied;
        set.SetColor(0x123456);
        copied.SetColor(0x123456);
        set.SetWidth(c.Width);
        set.SetColor(c.Colour);
        cb::gfx::TPen plain;
        plain.SetWidth(c.Width);
        plain.SetColor(c.Colour);
        EXPECT_EQ(plain.Width(), c.Width < 0 ? 1 : c.Width);
        EXPECT_EQ(plain.Color(), c.Colour);
        copied.Assign(plain);
        for (const TChartPen* p : {&set, &copied}) {
            EXPECT_EQ(p->Width(), c.HeldWidth);
            EXPECT_EQ(p->Color(), c.HeldColour);
        }
        TChartBrush brush;
        brush.SetColor(0x123456);
        brush.SetColor(c.Colour);
        EXPECT_EQ(brush.Color(), c.HeldColour);
        cb::gfx::TBrush plainBrush;
        plainBrush.SetColor(c.Colour);
        EXPECT_EQ(plainBrush.Color(), c.Colour);
    }
    struct TFontCase {
        int Value, HeldHeight, HeldOrientation, HeldCharset;
    };
    for (const TFontCase& c : std::vector<TFontCase>{{INT_MIN, -1000, INT_MIN % 3600, 0},
                                                     {-3601, -1000, -1, 0},
                                                     {-1, -1, -1, 0},
                                                     {255, 255, 255, 255},
                                                     {3600, 1000, 3600, 255},
                                                     {3601, 1000, 1, 255},
                                                     {INT_MAX, 1000, INT_MAX % 3600, 255}}) {
        SCOPED_TRACE(c.Value);
        TPlotFont set, copied;
        set.SetHeight(c.Value);
        set.SetOrientation(c.Value);
        set.SetCharset(c.Value);
        cb::gfx::TFont plain;
        plain.SetHeight(c.Value);
        plain.SetOrientation(c.Value);
        plain.SetCharset(c.Value);
        plain.SetColor(0x1000000);
        EXPECT_EQ(plain.Height(), c.Value);
        copied.Assign(plain);
        for (const TPlotFont* f : {&set, &copied}) {
            EXPECT_EQ(f->Height(), c.HeldHeight);
            EXPECT_EQ(f->Orientation(), c.HeldOrientation);
            EXPECT_EQ(f->Charset(), c.HeldCharset);
        }
        EXPECT_EQ(copied.Color(), set.Color());
    }
    TPlotFont sized;
    sized.SetSize(INT_MAX);
    EXPECT_EQ(sized.Height(), -1000);
}

}  // namespace
