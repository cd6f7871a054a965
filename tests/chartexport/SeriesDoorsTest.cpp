// Every value a series takes, at the ends of what it takes, through each
// door: a point's values (X, Y, end, next task, radius) at the ends of a
// double and a mark's place at the ends of an int, on every series kind;
// and each number a series kind is set to, at the ends of an int. Each
// chart is drawn flat and in 3D within a drawing's deadline, saved in both
// forms and read back as it was, animated and exported, under the
// sanitizers.
#include "ChartExportTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PropertyRanges.h"
#include "chart/functions/CustomFunction.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/pyramid/PyramidSeries.h"
#include "chart/style/PlotShadow.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "chartexport/metafile/EMFExportFormat.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/pdf/PDFExportFormat.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"
#include "chartexport/vml/VMLExportFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "tests/chart/EdgeCharts.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace charttest;

namespace {

using cetest::ExpectReadBackAsWritten;
using cetest::LoadChart;
using cetest::SavedChart;

// Prints a double with 17 significant digits, enough to tell any two distinct doubles apart, so a
// failing trace names the exact value that was set; NaN and the infinities print as the C library
// spells them.
std::string ValueText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Drawn flat and in 3D, each drawing done within its deadline.
void DrawBoth(TChart& chart) {
    // Flat first, then 3D, so the chart is left in 3D on return and anything saved afterwards is
    // saved with the 3D view on.
    for (bool view3D : {false, true}) {
        chart.SetView3D(view3D);
        (void)cb::chartexport::DrawChartImage(chart, 0, 0, chart.width(), chart.height());
        // Checked after each of the two drawings, so a drawing that ran out of time only in 3D is
        // reported with "3D" and not hidden by the flat one.
        EXPECT_FALSE(chart.LastDrawCutShort()) << (view3D ? "3D" : "flat");
    }
}

// Saved (in the binary form, or in both) and read into a new chart, which
// saves the same bytes again: what was written came back as it was.
void SavedAndReadBack(TChart& chart, bool bothForms = false) {
    // The binary form always runs; the text form runs only when bothForms is set, because the
    // break ends the loop before it.
    for (bool text : {false, true}) {
        if (text && !bothForms) break;
        SCOPED_TRACE(text ? "text form" : "binary form");
        std::string bytes;
        try {
            // A save that throws is recorded as a failure and skips only the read-back of that
            // form; the other form is still tried.
            bytes = SavedChart(chart, text);
        } catch (const cb::rtl::Exception& e) {
            ADD_FAILURE() << "not written: " << e.what();
            continue;
        }
        // The reading chart is given the same size as the saved one, so a size-dependent value is
        // compared like for like.
        ExpectReadBackAsWritten(bytes, text, chart.width(), chart.height());
    }
}

// One fresh chart per pair of series kind and edge value, so no value left by one case changes the
// next; only the binary form is saved here.
TEST(SeriesDoors, EveryPointValueAtTheEndsOfADoubleIsDrawnSavedAndReadBack) {
    for (const std::string& kind : EdgeSeriesKinds())
        for (double v : EdgeDoubles()) {
            SCOPED_TRACE(kind + " holding " + ValueText(v));
            TChart chart;
            chart.resize(300, 200);
            TChartSeries* s = AddEdgeSeries(chart, kind);
            // ASSERT ends the whole test body, so a kind that AddEdgeSeries cannot build stops
            // every kind and value after it, not just this one.
            ASSERT_NE(s, nullptr);
            FillWithEdge(*s, 6, 3, v);
            DrawBoth(chart);
            SavedAndReadBack(chart);
        }
}

// Every edge at once, with marks at custom places at the ends of an int:
// drawn, saved, read back, animated to its end and exported in every
// picture format.
TEST(SeriesDoors, EveryKindWithEveryEdgeAtOnceIsAnimatedAndExported) {
    // Unlike the test above, each kind gets every edge at once on one larger chart, and both forms
    // are saved before the same chart is animated and exported.
    for (const std::string& kind : EdgeSeriesKinds()) {
        SCOPED_TRACE(kind);
        TChart chart;
        chart.resize(600, 400);
        TChartSeries* s = AddEdgeSeries(chart, kind);
        ASSERT_NE(s, nullptr);
        FillWithEveryEdge(*s);
        DrawBoth(chart);
        SavedAndReadBack(chart, true);

        // Steps run back to back because the interval is 0; OnStep counts each step and draws the
        // chart mid-animation, so the drawing code sees the series in its in-between states.
        auto* animation = new TSeriesAnimationTool();
        chart.Tools().AddTool(animation);
        animation->SetSeries(s);
        animation->SetSteps(3);
        animation->SetStepInterval(0);
        int steps = 0;
        animation->OnStep = [&](TSeriesAnimationTool*, int) {
            ++steps;
            (void)cb::chartexport::DrawChartImage(chart, 0, 0, 600, 400);
        };
        animation->Play();
        // qWaitFor pumps the event loop until the tool stops running or 20000 ms pass; on timeout
        // this expectation fails, and the step count is still checked below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !animation->Running(); }, 20000));
        // At least one step must have fired, so a Play that returns without stepping does not
        // pass.
        EXPECT_GT(steps, 0);

        // The formats are declared after the chart in this loop body, so they are destroyed before
        // the chart their Panel points at.
        std::unique_ptr<cb::chartexport::TPlotExportFormat> formats[] = {
            std::make_unique<cb::chartexport::TPDFExportFormat>(),
            std::make_unique<cb::chartexport::TVMLExportFormat>(),
            std::make_unique<cb::chartexport::TEMFExportFormat>(),
            std::make_unique<cb::chartexport::TPNGExportFormat>(),
            std::make_unique<cb::chartexport::TJPEGExportFormat>(),
        };
        for (auto& f : formats) {
            SCOPED_TRACE(f->Description());
            // Each format draws the same chart at the chart's own 600 x 400, and must write
            // something into a fresh memory stream without throwing.
            f->Panel = &chart;
            f->Width = 600;
            f->Height = 400;
            cb::rtl::TMemoryStream out;
            EXPECT_NO_THROW(f->SaveToStream(out));
            EXPECT_GT(out.Size(), 0);
        }
    }
}

// A number a series is set to, at each end of an int: the setting holds
// what the series can draw, save and read back (or refuses it, keeping
// what it had), and the chart is drawn, saved and read back with it.
TEST(SeriesDoors, EverySettingAtTheEndsOfAnIntIsHeldToWhatTheSeriesTakes) {
    // One setting to drive: kind is the series kind AddEdgeSeries builds, name only labels the
    // trace, and set and get reach the setting through casts to the series' class.
    struct Door {
        const char* kind;
        const char* name;
        std::function<void(TChartSeries&, int)> set;
        std::function<int(TChartSeries&)> get;
    };
    // A reference dynamic_cast throws std::bad_cast when a row's kind is not of the cast's class;
    // that is not a ChartException, so the refusal catch below does not take it.
    auto bar = [](TChartSeries& s) -> TCustomBarSeries& { return dynamic_cast<TCustomBarSeries&>(s); };
    auto line = [](TChartSeries& s) -> TCustomSeries& { return dynamic_cast<TCustomSeries&>(s); };
    auto pie = [](TChartSeries& s) -> TPieSeries& { return dynamic_cast<TPieSeries&>(s); };
    // Rows capturing by reference use the helpers above, which live for the whole test. The
    // BevelSize and StackGroup rows set the bevel style or stacked layout first, so the number
    // goes onto a series in that style. The "ExplodedSlice at an index" row writes 40 at index v
    // and reads back the count, so it checks how many entries an index at an end of an int leaves
    // behind.
    const Door doors[] = {
        {"TBarSeries", "BarWidthPercent", [&](auto& s, int v) { bar(s).SetBarWidthPercent(v); },
         [&](auto& s) { return bar(s).BarWidthPercent(); }},
        {"THorizBarSeries", "BarWidthPercent", [&](auto& s, int v) { bar(s).SetBarWidthPercent(v); },
         [&](auto& s) { return bar(s).BarWidthPercent(); }},
        {"TBarSeries", "BevelSize",
         [&](auto& s, int v) {
             bar(s).SetBarStyle(bsBevel);
             bar(s).SetBevelSize(v);
         },
         [&](auto& s) { return bar(s).BevelSize(); }},
        {"TBarSeries", "DepthPercent", [&](auto& s, int v) { bar(s).SetDepthPercent(v); },
         [&](auto& s) { return bar(s).DepthPercent(); }},
        {"TBarSeries", "OffsetPercent", [&](auto& s, int v) { bar(s).SetOffsetPercent(v); },
         [&](auto& s) { return bar(s).OffsetPercent(); }},
        {"TBarSeries", "StackGroup",
         [&](auto& s, int v) {
             bar(s).SetMultiBar(mbStacked);
             bar(s).SetStackGroup(v);
         },
         [&](auto& s) { return bar(s).StackGroup(); }},
        {"TBarSeries", "Transparency", [&](auto& s, int v) { bar(s).SetTransparency(v); },
         [&](auto& s) { return bar(s).Transparency(); }},
        {"TBarSeries", "CustomBarWidth", [&](auto& s, int v) { bar(s).SetCustomBarSize(v); },
         [&](auto& s) { return bar(s).CustomBarSize(); }},
        {"THorizBarSeries", "CustomBarHeight", [&](auto& s, int v) { bar(s).SetCustomBarSize(v); },
         [&](auto& s) { return bar(s).CustomBarSize(); }},
        {"TLineSeries", "LineHeight", [&](auto& s, int v) { line(s).SetLineHeight(v); },
         [&](auto& s) { return line(s).LineHeight(); }},
        {"TAreaSeries", "Transparency", [&](auto& s, int v) { line(s).SetTransparency(v); },
         [&](auto& s) { return line(s).GetTransparency(); }},
        {"TPointSeries", "Transparency", [&](auto& s, int v) { line(s).SetTransparency(v); },
         [&](auto& s) { return line(s).GetTransparency(); }},
        {"TPointSeries", "Pointer.HorizSize", [&](auto& s, int v) { line(s).Pointer().SetHorizSize(v); },
         [&](auto& s) { return line(s).Pointer().HorizSize(); }},
        {"TArrowSeries", "ArrowWidth", [](auto& s, int v) { dynamic_cast<TArrowSeries&>(s).SetArrowWidth(v); },
         [](auto& s) { return dynamic_cast<TArrowSeries&>(s).ArrowWidth(); }},
        {"TArrowSeries", "ArrowHeight", [](auto& s, int v) { dynamic_cast<TArrowSeries&>(s).SetArrowHeight(v); },
         [](auto& s) { return dynamic_cast<TArrowSeries&>(s).ArrowHeight(); }},
        {"TPieSeries", "AngleSize", [&](auto& s, int v) { pie(s).SetAngleSize(v); },
         [&](auto& s) { return pie(s).AngleSize(); }},
        {"TPieSeries", "DarkPen", [&](auto& s, int v) { pie(s).SetDarkPen(v); },
         [&](auto& s) { return pie(s).DarkPen(); }},
        {"TPieSeries", "ExplodeBiggest", [&](auto& s, int v) { pie(s).SetExplodeBiggest(v); },
         [&](auto& s) { return pie(s).ExplodeBiggest(); }},
        {"TPieSeries", "RotationAngle", [&](auto& s, int v) { pie(s).SetRotationAngle(v); },
         [&](auto& s) { return pie(s).RotationAngle(); }},
        {"TPieSeries", "CustomXRadius", [&](auto& s, int v) { pie(s).SetCustomXRadius(v); },
         [&](auto& s) { return pie(s).CustomXRadius(); }},
        {"TPieSeries", "CustomYRadius", [&](auto& s, int v) { pie(s).SetCustomYRadius(v); },
         [&](auto& s) { return pie(s).CustomYRadius(); }},
        {"TPieSeries", "ExplodedSlice[2]", [&](auto& s, int v) { pie(s).ExplodedSlice().SetValue(2, v); },
         [&](auto& s) { return pie(s).ExplodedSlice().GetValue(2); }},
        {"TPieSeries", "SliceHeight[2]", [&](auto& s, int v) { pie(s).SliceHeight().SetValue(2, v); },
         [&](auto& s) { return pie(s).SliceHeight().GetValue(2); }},
        {"TPieSeries", "ExplodedSlice at an index", [&](auto& s, int v) { pie(s).ExplodedSlice().SetValue(v, 40); },
         [&](auto& s) { return pie(s).ExplodedSlice().Count(); }},
        {"TPyramidSeries", "SizePercent", [](auto& s, int v) { dynamic_cast<TPyramidSeries&>(s).SetSizePercent(v); },
         [](auto& s) { return dynamic_cast<TPyramidSeries&>(s).SizePercent(); }},
    };
    // Every row is driven at every edge int, each on a fresh 300 x 200 chart holding one filled
    // series with visible marks.
    for (const Door& d : doors)
        for (int v : EdgeInts()) {
            SCOPED_TRACE(std::string(d.kind) + "." + d.name + " = " + std::to_string(v));
            TChart chart;
            chart.resize(300, 200);
            TChartSeries* s = AddEdgeSeries(chart, d.kind);
            ASSERT_NE(s, nullptr);
            FillWithEdge(*s, 6, -1, 0);
            s->Marks().SetVisible(true);
            // Read before setting, so a setter that throws can be checked to have left the old
            // value in place.
            const int before = d.get(*s);
            try {
                d.set(*s, v);
            } catch (const ChartException&) {
                EXPECT_EQ(d.get(*s), before) << "a refused value changed the setting";
            }
            // Read after the set or the refusal: this is the value the series really holds, and
            // the file must carry exactly it.
            const int held = d.get(*s);
            DrawBoth(chart);
            // What the setting holds is written, and comes back.
            TChart back;
            back.resize(300, 200);
            try {
                // Only the binary form is written here; the reading chart must hold one series,
                // with the same setting, and save the same bytes again.
                const std::string bytes = SavedChart(chart, false);
                LoadChart(back, bytes);
                // ASSERT ends the whole test body, not just this row and value.
                ASSERT_EQ(back.NumberOfSeries(), 1);
                EXPECT_EQ(d.get(*back.SeriesAt(0)), held);
                EXPECT_EQ(SavedChart(back, false), bytes);
            } catch (const cb::rtl::Exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
}

}  // namespace

namespace {

// One number a series keeps: the kinds that have it, how it is set and
// read, and the ends of the range it is held to (beside the ends of its
// type, which every row is driven at).
template <class V>
struct TNumberDoor {
    // The label used in every failure message, prefixed by the series kind.
    const char* name;
    // Whether a series has this number at all; rows whose has is false for a kind are skipped on
    // that kind.
    std::function<bool(TChartSeries&)> has;
    std::function<void(TChartSeries&, V)> set;
    std::function<V(TChartSeries&)> get;
    // Values tried after the shared list, usually the ends of the number's range and one step past
    // each.
    std::vector<V> ends;
};

// Throws std::bad_cast when s is not a T, so every row using it pairs it with a has that checks
// the same class.
template <class T>
T& As(TChartSeries& s) {
    return dynamic_cast<T&>(s);
}

// A pointer dynamic_cast gives null instead of throwing, so this is usable as a has: it matches T
// and every class derived from it.
template <class T>
std::function<bool(TChartSeries&)> Kind() {
    return [](TChartSeries& s) { return dynamic_cast<T*>(&s) != nullptr; };
}

// The ends of a range and one step past each.
std::vector<std::int64_t> Ends(const TIntRange& r) {
    // Widened to 64 bits before stepping, so a range ending at INT_MIN or INT_MAX gives one past
    // it instead of overflowing; a range of 0 to 100 gives -1, 0, 100, 101.
    return {std::int64_t(r.Low) - 1, r.Low, r.High, std::int64_t(r.High) + 1};
}

// Clamps to int before a setter that takes int, so the step past an end at the edge of int
// collapses onto the edge: INT_MAX + 1 becomes INT_MAX.
int Whole(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// NaN never equals itself, so two NaNs count as the same; 0.0 and -0.0 also count as the same
// because == does not tell them apart.
bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}
// These overloads let the template compare and print a V that is either a double or a 64-bit
// integer.
bool Same(std::int64_t a, std::int64_t b) {
    return a == b;
}
std::string Shown(double v) {
    return ValueText(v);
}
std::string Shown(std::int64_t v) {
    return std::to_string(v);
}

// One chart holding a series of every kind, each number of each series set
// to the next of its values (the ends of its type, then of its range) in
// turn: what the setters kept (or, where a setter refused the value, what
// it had) is written in both forms, and a chart reading either file holds
// it again and writes the same file.
template <class V>
void EachSavedAndReadBack(const std::vector<TNumberDoor<V>>& doors, const std::vector<V>& values,
                          const std::function<void(TChartSeries&)>& prepare = {}) {
    // Rounds run until every row has had each shared value and each of its own ends. With the 4
    // ends of kIntEnds, a row with 4 range ends takes 8 rounds; Tag, with 2 ends, gets INT_MIN,
    // -1, 0 and INT_MAX, then its two ends in rounds 4 and 5, then INT_MAX again in rounds 6 and
    // 7.
    std::size_t rounds = 0;
    for (const TNumberDoor<V>& d : doors) rounds = std::max(rounds, values.size() + d.ends.size());
    // How many kinds have each row, counted in round 0 only, so each kind is counted once.
    std::vector<int> kinds(doors.size());
    for (std::size_t k = 0; k < rounds; ++k) {
        TChart chart;
        chart.resize(300, 200);
        // One setting given in this round: the series' index in the chart, the row, the value
        // given, and what the series held once all its rows were set.
        struct TKept {
            int series;
            std::size_t door;
            V value;
            V held;
        };
        std::vector<TKept> kept;
        // One chart holds a series of every kind, so a single save and load per form covers every
        // row on every kind at once.
        for (const std::string& kind : EdgeSeriesKinds()) {
            TChartSeries* s = AddEdgeSeries(chart, kind);
            // ASSERT here returns from this helper only; the calling test goes on to its remaining
            // checks.
            ASSERT_NE(s, nullptr);
            // Runs before the points are filled, so whatever it attaches is in place when the
            // series gets its points.
            if (prepare) prepare(*s);
            FillWithEdge(*s, 6, -1, 0);
            // The index of the series just added, used later to find its counterpart in the chart
            // that is read back.
            const int at = chart.NumberOfSeries() - 1;
            const std::size_t first = kept.size();
            for (std::size_t i = 0; i < doors.size(); ++i) {
                const TNumberDoor<V>& d = doors[i];
                if (!d.has(*s)) continue;
                if (k == 0) ++kinds[i];
                // The shared values first, then this row's own ends, then the last shared value
                // repeated once both are used up.
                const V v = k < values.size()                   ? values[k]
                            : k - values.size() < d.ends.size() ? d.ends[k - values.size()]
                                                                : values.back();
                const V before = d.get(*s);
                try {
                    d.set(*s, v);
                } catch (const ChartException&) {
                    EXPECT_TRUE(Same(d.get(*s), before))
                        << kind << "." << d.name << " = " << Shown(v) << ": a refused value changed the setting";
                }
                // held is left at V() for now and filled in below, once every row of this series
                // is set.
                kept.push_back({at, i, v, V()});
            }
            // Read once every number is set: two numbers may be one setting.
            for (std::size_t i = first; i < kept.size(); ++i) kept[i].held = doors[kept[i].door].get(*s);
        }
        // Every round is written in both forms, each read into its own fresh chart.
        for (bool text : {false, true}) {
            SCOPED_TRACE(text ? "text form" : "binary form");
            try {
                const std::string bytes = SavedChart(chart, text);
                TChart back;
                back.resize(300, 200);
                LoadChart(back, bytes);
                // ASSERT here returns from the helper, so the remaining rounds and forms are
                // skipped.
                ASSERT_EQ(back.NumberOfSeries(), chart.NumberOfSeries());
                for (const TKept& c : kept) {
                    const V read = doors[c.door].get(*back.SeriesAt(c.series));
                    EXPECT_TRUE(Same(read, c.held))
                        << EdgeSeriesKinds()[std::size_t(c.series)] << "." << doors[c.door].name << " = "
                        << Shown(c.value) << ": " << Shown(read) << " read, " << Shown(c.held) << " kept";
                }
                // The reading chart must write the same bytes, so nothing is lost or added between
                // what was written and what was read.
                EXPECT_EQ(SavedChart(back, text), bytes);
            } catch (const cb::rtl::Exception& e) {
                // The round number shows which value each row had when writing or reading threw.
                ADD_FAILURE() << "round " << k << ": " << e.what();
            }
        }
    }
    // A row whose has matches no kind would otherwise pass without ever being set, so each row
    // must be on at least one kind.
    for (std::size_t i = 0; i < doors.size(); ++i) EXPECT_GT(kinds[i], 0) << doors[i].name << " is on no kind";
}

// The ends of an int, with -1 and 0 between them; each row's own range ends follow these.
const std::vector<std::int64_t> kIntEnds = {INT_MIN, -1, 0, INT_MAX};

TEST(SeriesDoors, EveryWholeNumberOfASeriesComesBackFromBothForms) {
    using D = TNumberDoor<std::int64_t>;
    auto any = [](TChartSeries&) { return true; };
    auto pointer = [](TChartSeries& s) -> TSeriesPointer& { return As<TCustomSeries>(s).Pointer(); };
    // Pie series are checked before TCustomSeries, and shadowed accepts exactly these two cases,
    // so the As cast here is never reached for a series that shadowed rejects.
    auto shadow = [](TChartSeries& s) -> TPlotShadow& {
        if (auto* p = dynamic_cast<TPieSeries*>(&s)) return p->Shadow();
        return As<TCustomSeries>(s).Shadow();
    };
    auto shadowed = [](TChartSeries& s) {
        return dynamic_cast<TPieSeries*>(&s) != nullptr || dynamic_cast<TCustomSeries*>(&s) != nullptr;
    };
    auto bar = [](TChartSeries& s) -> TCustomBarSeries& { return As<TCustomBarSeries>(s); };
    auto pie = [](TChartSeries& s) -> TPieSeries& { return As<TPieSeries>(s); };
    auto circled = [](TChartSeries& s) -> TCircledSeries& { return As<TCircledSeries>(s); };
    // Tag takes a long and uses long's own ends instead of a range. RefreshOptions and Style are
    // cast to unsigned, so negative values wrap around: -1 becomes UINT_MAX. The "SliceHeight at
    // an index" row writes 7 at index v and reads back the count.
    const std::vector<D> doors = {
        // Every kind.
        {"Tag",
         any,
         [](auto& s, auto v) { s.SetTag(long(v)); },
         [](auto& s) { return std::int64_t(s.Tag()); },
         {std::numeric_limits<long>::min(), std::numeric_limits<long>::max()}},
        {"Depth", any, [](auto& s, auto v) { s.SetDepth(Whole(v)); }, [](auto& s) { return std::int64_t(s.Depth()); },
         Ends(kSeriesDepthRange)},
        {"ZOrder", any, [](auto& s, auto v) { s.SetZOrder(Whole(v)); },
         [](auto& s) { return std::int64_t(s.ZOrder()); }, Ends(kZOrderRange)},
        {"Cursor", any, [](auto& s, auto v) { s.SetCursor(Whole(v)); },
         [](auto& s) { return std::int64_t(s.Cursor()); }, Ends(kCursorRange)},
        {"RefreshOptions", any, [](auto& s, auto v) { s.SetRefreshOptions(unsigned(v)); },
         [](auto& s) { return std::int64_t(s.RefreshOptions()); }, Ends(kRefreshOptionsRange)},
        {"Style", any, [](auto& s, auto v) { s.SetStyle(unsigned(v)); },
         [](auto& s) { return std::int64_t(s.Style()); }, Ends(kSeriesStyleRange)},
        // Lines, areas, points and the kinds drawn with pointers.
        {"LineHeight", Kind<TCustomSeries>(), [](auto& s, auto v) { As<TCustomSeries>(s).SetLineHeight(Whole(v)); },
         [](auto& s) { return std::int64_t(As<TCustomSeries>(s).LineHeight()); }, Ends(kLineHeightRange)},
        {"Transparency", Kind<TCustomSeries>(), [](auto& s, auto v) { As<TCustomSeries>(s).SetTransparency(Whole(v)); },
         [](auto& s) { return std::int64_t(As<TCustomSeries>(s).GetTransparency()); }, Ends(kTransparencyRange)},
        {"Pointer.HorizSize", Kind<TCustomSeries>(), [&](auto& s, auto v) { pointer(s).SetHorizSize(Whole(v)); },
         [&](auto& s) { return std::int64_t(pointer(s).HorizSize()); }, Ends(kPointerSizeRange)},
        {"Pointer.VertSize", Kind<TCustomSeries>(), [&](auto& s, auto v) { pointer(s).SetVertSize(Whole(v)); },
         [&](auto& s) { return std::int64_t(pointer(s).VertSize()); }, Ends(kPointerSizeRange)},
        {"Pointer.Transparency", Kind<TCustomSeries>(), [&](auto& s, auto v) { pointer(s).SetTransparency(Whole(v)); },
         [&](auto& s) { return std::int64_t(pointer(s).Transparency()); }, Ends(kTransparencyRange)},
        {"Shadow.HorizSize", shadowed, [&](auto& s, auto v) { shadow(s).SetHorizSize(Whole(v)); },
         [&](auto& s) { return std::int64_t(shadow(s).HorizSize()); }, Ends(kShadowSizeRange)},
        {"Shadow.VertSize", shadowed, [&](auto& s, auto v) { shadow(s).SetVertSize(Whole(v)); },
         [&](auto& s) { return std::int64_t(shadow(s).VertSize()); }, Ends(kShadowSizeRange)},
        {"Shadow.Transparency", shadowed, [&](auto& s, auto v) { shadow(s).SetTransparency(Whole(v)); },
         [&](auto& s) { return std::int64_t(shadow(s).Transparency()); }, Ends(kTransparencyRange)},
        {"ArrowWidth", Kind<TArrowSeries>(), [](auto& s, auto v) { As<TArrowSeries>(s).SetArrowWidth(Whole(v)); },
         [](auto& s) { return std::int64_t(As<TArrowSeries>(s).ArrowWidth()); }, Ends(kPointerSizeRange)},
        // Bars.
        {"BarWidthPercent", Kind<TCustomBarSeries>(), [&](auto& s, auto v) { bar(s).SetBarWidthPercent(Whole(v)); },
         [&](auto& s) { return std::int64_t(bar(s).BarWidthPercent()); }, Ends(kBarPercentRange)},
        {"BevelSize", Kind<TCustomBarSeries>(), [&](auto& s, auto v) { bar(s).SetBevelSize(Whole(v)); },
         [&](auto& s) { return std::int64_t(bar(s).BevelSize()); }, Ends(kBarBevelRange)},
        {"DepthPercent", Kind<TCustomBarSeries>(), [&](auto& s, auto v) { bar(s).SetDepthPercent(Whole(v)); },
         [&](auto& s) { return std::int64_t(bar(s).DepthPercent()); }, Ends(kBarDepthRange)},
        {"OffsetPercent", Kind<TCustomBarSeries>(), [&](auto& s, auto v) { bar(s).SetOffsetPercent(Whole(v)); },
         [&](auto& s) { return std::int64_t(bar(s).OffsetPercent()); }, Ends(kBarOffsetRange)},
        {"StackGroup", Kind<TCustomBarSeries>(), [&](auto& s, auto v) { bar(s).SetStackGroup(Whole(v)); },
         [&](auto& s) { return std::int64_t(bar(s).StackGroup()); }, Ends(kStackGroupRange)},
        {"Transparency", Kind<TCustomBarSeries>(), [&](auto& s, auto v) { bar(s).SetTransparency(Whole(v)); },
         [&](auto& s) { return std::int64_t(bar(s).Transparency()); }, Ends(kTransparencyRange)},
        {"CustomBarSize", Kind<TCustomBarSeries>(), [&](auto& s, auto v) { bar(s).SetCustomBarSize(Whole(v)); },
         [&](auto& s) { return std::int64_t(bar(s).CustomBarSize()); }, Ends(kCustomBarSizeRange)},
        // Circles and pies.
        {"CustomXRadius", Kind<TCircledSeries>(), [&](auto& s, auto v) { circled(s).SetCustomXRadius(Whole(v)); },
         [&](auto& s) { return std::int64_t(circled(s).CustomXRadius()); }, Ends(kRadiusRange)},
        {"CustomYRadius", Kind<TCircledSeries>(), [&](auto& s, auto v) { circled(s).SetCustomYRadius(Whole(v)); },
         [&](auto& s) { return std::int64_t(circled(s).CustomYRadius()); }, Ends(kRadiusRange)},
        {"RotationAngle", Kind<TCircledSeries>(), [&](auto& s, auto v) { circled(s).SetRotationAngle(Whole(v)); },
         [&](auto& s) { return std::int64_t(circled(s).RotationAngle()); }, Ends(kPieRotationRange)},
        {"AngleSize", Kind<TPieSeries>(), [&](auto& s, auto v) { pie(s).SetAngleSize(Whole(v)); },
         [&](auto& s) { return std::int64_t(pie(s).AngleSize()); }, Ends(kPieAngleSizeRange)},
        {"DarkPen", Kind<TPieSeries>(), [&](auto& s, auto v) { pie(s).SetDarkPen(Whole(v)); },
         [&](auto& s) { return std::int64_t(pie(s).DarkPen()); }, Ends(kDarkPenRange)},
        {"DonutHolePercent", Kind<TPieSeries>(), [&](auto& s, auto v) { pie(s).SetDonutHolePercent(Whole(v)); },
         [&](auto& s) { return std::int64_t(pie(s).DonutHolePercent()); }, Ends(kPercentRange)},
        {"ExplodeBiggest", Kind<TPieSeries>(), [&](auto& s, auto v) { pie(s).SetExplodeBiggest(Whole(v)); },
         [&](auto& s) { return std::int64_t(pie(s).ExplodeBiggest()); }, Ends(kPercentRange)},
        {"ExplodedSlice[2]", Kind<TPieSeries>(), [&](auto& s, auto v) { pie(s).ExplodedSlice().SetValue(2, Whole(v)); },
         [&](auto& s) { return std::int64_t(pie(s).ExplodedSlice().GetValue(2)); }, Ends(kSliceRange)},
        {"SliceHeight[2]", Kind<TPieSeries>(), [&](auto& s, auto v) { pie(s).SliceHeight().SetValue(2, Whole(v)); },
         [&](auto& s) { return std::int64_t(pie(s).SliceHeight().GetValue(2)); }, Ends(kSliceRange)},
        {"SliceHeight at an index", Kind<TPieSeries>(),
         [&](auto& s, auto v) { pie(s).SliceHeight().SetValue(Whole(v), 7); },
         [&](auto& s) { return std::int64_t(pie(s).SliceHeight().Count()); }, Ends(kSliceIndexRange)},
        // Pyramids.
        {"SizePercent", Kind<TPyramidSeries>(), [](auto& s, auto v) { As<TPyramidSeries>(s).SetSizePercent(Whole(v)); },
         [](auto& s) { return std::int64_t(As<TPyramidSeries>(s).SizePercent()); }, Ends(kPyramidSizeRange)},
    };
    // Each row is driven at kIntEnds, then at its own range ends.
    EachSavedAndReadBack(doors, kIntEnds);
}

TEST(SeriesDoors, EveryColourOfASeriesComesBackFromBothForms) {
    using D = TNumberDoor<std::int64_t>;
    auto any = [](TChartSeries&) { return true; };
    // Every listed value fits in 32 bits, so the cast keeps each one as written before it becomes
    // a TColor.
    auto color = [](std::int64_t v) { return TColor(std::uint32_t(v)); };
    // No row has ends of its own, so there are exactly as many rounds as colours, and every row
    // gets the same colour in each round.
    const std::vector<D> doors = {
        {"SeriesColor",
         any,
         [&](auto& s, auto v) { s.SetSeriesColor(color(v)); },
         [](auto& s) { return std::int64_t(s.SeriesColor()); },
         {}},
        {"AreaColor",
         Kind<TCustomSeries>(),
         [&](auto& s, auto v) { As<TCustomSeries>(s).SetAreaColor(color(v)); },
         [](auto& s) { return std::int64_t(As<TCustomSeries>(s).AreaColor()); },
         {}},
        {"Shadow.Color",
         Kind<TCustomSeries>(),
         [&](auto& s, auto v) { As<TCustomSeries>(s).Shadow().SetColor(color(v)); },
         [](auto& s) { return std::int64_t(As<TCustomSeries>(s).Shadow().Color()); },
         {}},
        {"CircleBackColor",
         Kind<TCircledSeries>(),
         [&](auto& s, auto v) { As<TCircledSeries>(s).SetCircleBackColor(color(v)); },
         [](auto& s) { return std::int64_t(As<TCircledSeries>(s).CircleBackColor()); },
         {}},
        {"OtherSlice.Color",
         Kind<TPieSeries>(),
         [&](auto& s, auto v) { As<TPieSeries>(s).OtherSlice().SetColor(color(v)); },
         [](auto& s) { return std::int64_t(As<TPieSeries>(s).OtherSlice().Color()); },
         {}},
        // The colour the point is drawn in: a point given the series' own
        // colour is stored as one without a colour of its own.
        {"a point's colour",
         any,
         [&](auto& s, auto v) { s.SetPointColor(1, color(v)); },
         [](auto& s) { return std::int64_t(s.PointColor(1)); },
         {}},
    };
    // Colours, none, the default, the system colours, and numbers that are
    // none of them.
    const std::vector<std::int64_t> colours = {0,          0xFFFFFF,   0x1000000,  clNone,     clDefault,
                                               0xFF000000, 0xFF0000FF, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000};
    // Ten colours, so ten rounds of one chart each.
    EachSavedAndReadBack(doors, colours);
}

TEST(SeriesDoors, EveryFractionalNumberOfASeriesComesBackFromBothForms) {
    using D = TNumberDoor<double>;
    // The two YOrigin rows share a name but match different kinds; failure messages tell them
    // apart by the kind that prefixes the name.
    const std::vector<D> doors = {
        {"YOrigin",
         Kind<TCustomBarSeries>(),
         [](auto& s, double v) { As<TCustomBarSeries>(s).SetYOrigin(v); },
         [](auto& s) { return As<TCustomBarSeries>(s).YOrigin(); },
         {}},
        {"YOrigin",
         Kind<TAreaSeries>(),
         [](auto& s, double v) { As<TAreaSeries>(s).SetYOrigin(v); },
         [](auto& s) { return As<TAreaSeries>(s).YOrigin(); },
         {}},
        {"OtherSlice.Value",
         Kind<TPieSeries>(),
         [](auto& s, double v) { As<TPieSeries>(s).OtherSlice().SetValue(v); },
         [](auto& s) { return As<TPieSeries>(s).OtherSlice().Value(); },
         {}},
    };
    // The edge doubles only, with no preparing step.
    EachSavedAndReadBack(doors, EdgeDoubles(), {});
}

// A function's numbers, on a series the function computes.
TEST(SeriesDoors, EveryNumberOfAFunctionComesBackFromBothForms) {
    // Throws std::bad_cast if the series' function is not a custom one, so its rows are paired
    // with hasCustom.
    auto custom = [](TChartSeries& s) -> TCustomPlotFunction& {
        return dynamic_cast<TCustomPlotFunction&>(*s.Function());
    };
    RegisterStandardFunctionTypes();
    // Only line series without a function get a custom one, attached before their points are
    // filled; no other kind has these rows.
    auto withCustom = [](TChartSeries& s) {
        if (dynamic_cast<TLineSeries*>(&s) && !s.Function()) s.AttachFunction(std::make_unique<TCustomPlotFunction>());
    };
    // dynamic_cast of a null pointer gives null, so a series with no function has none of these
    // rows.
    auto hasCustom = [](TChartSeries& s) { return dynamic_cast<TCustomPlotFunction*>(s.Function()) != nullptr; };
    // Period is reached through the base function, StartX through the custom one.
    const std::vector<TNumberDoor<double>> fractional = {
        {"Function.Period",
         hasCustom,
         [](auto& s, double v) { s.Function()->SetPeriod(v); },
         [](auto& s) { return s.Function()->Period(); },
         {}},
        {"Function.StartX",
         hasCustom,
         [&](auto& s, double v) { custom(s).SetStartX(v); },
         [&](auto& s) { return custom(s).StartX(); },
         {}},
    };
    EachSavedAndReadBack(fractional, EdgeDoubles(), withCustom);
    // NumPoints has no range constant; its ends are given here, so it takes 4 + 3 = 7 rounds, the
    // last three giving -1, 0 and 2.
    const std::vector<TNumberDoor<std::int64_t>> whole = {
        {"Function.NumPoints",
         hasCustom,
         [&](auto& s, auto v) { custom(s).SetNumPoints(Whole(v)); },
         [&](auto& s) { return std::int64_t(custom(s).NumPoints()); },
         {-1, 0, 2}},
    };
    // The same values as kIntEnds, written out here.
    EachSavedAndReadBack(whole, {INT_MIN, -1, 0, INT_MAX}, withCustom);
}

}  // namespace

namespace {

// A colour put back to the default, and a point given the series' colour in
// a series coloured per point, are drawn the same after the chart is read.
TEST(SeriesDoors, ColoursBackToTheirDefaultsComeBackAsDrawn) {
    TChart chart;
    chart.resize(300, 200);
    auto* line = chart.CreateSeries<TLineSeries>();
    auto* pie = chart.CreateSeries<TPieSeries>();
    for (int i = 0; i < 4; ++i) {
        line->AddValue(i + 1);
        pie->AddValue(i + 1);
    }
    // The colour the line got when it joined the chart, taken before any colour is set.
    const TColor automatic = line->SeriesColor();
    // Red first, so setting the default afterwards is a real change back, not a setting that was
    // already in place.
    line->SetSeriesColor(cb::gfx::clRed);
    line->SetSeriesColor(cb::gfx::clDefault);
    // The stored colour is the default itself, while the colour in use resolves to the palette
    // colour taken above.
    EXPECT_EQ(line->StoredSeriesColor(), cb::gfx::clDefault);
    EXPECT_EQ(line->SeriesColor(), automatic) << "a palette colour, as when the series joined";
    // The pie colours each point itself; point 1 is then given the series' colour and must still
    // differ from point 0.
    ASSERT_TRUE(pie->ColorEachPoint());
    pie->SetPointColor(1, pie->SeriesColor());
    EXPECT_NE(pie->PointColor(0), pie->PointColor(1));
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text form" : "binary form");
        TChart back;
        // Unlike the other tests, the reading chart is not resized before it reads.
        LoadChart(back, SavedChart(chart, text));
        ASSERT_EQ(back.NumberOfSeries(), 2);
        // Compared with the line's resolved colour, which equals the palette colour by the check
        // above.
        EXPECT_EQ(back.SeriesAt(0)->SeriesColor(), line->SeriesColor());
        // All four pie point colours must match, including point 1, which holds the series' own
        // colour.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(back.SeriesAt(1)->PointColor(i), pie->PointColor(i)) << i;
    }
}

}  // namespace
