// The engine's words as the user meets them: in its messages, gallery
// captions and file filters, including words replaced while running.
#include "ChartTestSupport.h"

#include "chart/component/AxisPanel.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/pie/CircledSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "tests/chart/ReplacedTexts.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace charttest;

namespace {

using namespace cb::chart;

// Puts a text back when the test ends, passed or not.
struct ReplacedText {
    TPlotText id;
    std::string keep;
    // Members are initialised in declaration order, so keep reads the current text before the body
    // replaces it. The destructor writes it back, so a test that leaves early through an ASSERT
    // still restores the text.
    ReplacedText(TPlotText i, const std::string& value) : id(i), keep(PlotText(i)) { SetPlotText(id, value); }
    ~ReplacedText() { SetPlotText(id, keep); }
};

// Runs f and returns the what() of any std::exception it throws. If nothing is thrown, it returns
// the fixed "(nothing raised)", so a comparison with an expected message fails and shows that
// text. Exceptions not derived from std::exception are not caught here.
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST(EngineTexts, MessagesCarryTheirNumbers) {
    TBarSeries s;
    s.AddValue(1);
    s.AddValue(2);
    s.AddValue(3);
    EXPECT_THROW(s.DeletePoint(5), ChartException);
    // With three points the valid indexes are 0 to PointCount() - 1 = 2, and the message carries
    // both the bad index 5 and that range.
    EXPECT_EQ(MessageOf([&] { s.DeletePoint(5); }), "Series Delete: ValueIndex 5 out of bounds (0 to 2).");
    // The refused delete leaves all three points in place.
    EXPECT_EQ(s.PointCount(), 3);

    TAxisPanel panel;
    // Each value lies outside 1..100, including both int extremes. The expected message is the
    // same for all of them, since it does not carry the value.
    for (const int bad : {0, -1, 101, INT_MIN, INT_MAX})
        EXPECT_EQ(MessageOf([&] { panel.SetChart3DPercent(bad); }), "3D effect percent must be between 1 and 100")
            << bad;
}

TEST(EngineTexts, ReplacedTextShowsAtNextUse) {
    RegisterStandardSeriesTypes();
    TBarSeries bar;
    EXPECT_EQ(SeriesTypeDescription(bar), "Bar");
    {
        // The new caption shows at the very next call, with no re-registration between.
        const ReplacedText caption(TPlotText::txtGalleryBar, "Columns");
        EXPECT_EQ(SeriesTypeDescription(bar), "Columns");
        const ReplacedText message(TPlotText::msgSeriesDelete, "No point %d (last is %d)");
        // The bar has no points, so %d is filled with index 0 and a last index of 0 - 1 = -1.
        EXPECT_EQ(MessageOf([&] { bar.DeletePoint(0); }), "No point 0 (last is -1)");
    }
    // Both ReplacedText objects have been destroyed at the end of the block, so the original
    // caption is back.
    EXPECT_EQ(SeriesTypeDescription(bar), "Bar");
}

TEST(EngineTexts, ChartFileTextsFollowTheExtension) {
    // The filter built from the extension alone has no leading words, unlike the stored filter
    // text.
    EXPECT_EQ(BuildChartFileFilter(), "(*.dza)|*.dza");
    EXPECT_EQ(PlotText(TPlotText::txtChartFileFilter), "DezAvoze files (*.dza)|*.dza");
    EXPECT_EQ(PlotText(TPlotText::txtInvalidChartFile), "Invalid Chart in *.dza file");
    EXPECT_EQ(PlotText(TPlotText::txtWrongFileFormat), "Wrong *.dza file format");
    EXPECT_EQ(PlotText(TPlotText::txtEmptyChartFile), "Empty *.dza file");
    EXPECT_EQ(PlotText(TPlotText::txtPercentOfLines), "%s\rof %s");
    // Index 2 follows the "%s", so the multi-line text splits its two parts with a carriage
    // return.
    EXPECT_EQ(PlotText(TPlotText::txtPercentOfLines)[2], '\r');
}

// A percentage with its total takes any text in place of "%s of %s": one
// with fewer places, none, others, or more of them is filled as far as it
// goes, and the chart paints.
TEST(EngineTexts, PercentOfTakesAnyText) {
    // The texts cover no places, one, three, unknown directives such as %d and %x, and a lone or
    // trailing %.
    const char* const texts[] = {"%s of %s",     "",  "no places", "%s",     "%s only", "of %s",
                                 "%d: %s %s %s", "%", "100%",      "%s%s%s", "%x%s",    "%s of %s%"};
    for (const bool lines : {false, true})
        for (const char* text : texts) {
            const ReplacedText replaced(lines ? TPlotText::txtPercentOfLines : TPlotText::txtPercentOf, text);
            charttest::TestChart t(300, 200);
            auto* s = t.chart.CreateSeries<TBarSeries>();
            s->AddValue(1);
            s->AddValue(3);
            s->Marks().SetVisible(true);
            s->Marks().SetStyle(smsPercentTotal);
            s->Marks().SetMultiLine(lines);
            // The mark of point 0 has value 1 out of a total of 1 + 3 = 4, so both texts get "25
            // %" and "4". For "%s of %s" that gives "25 % of 4".
            const std::string expected = FormatPlotText(text, {"25 %", "4"});
            EXPECT_EQ(s->BuildMarkText(0), expected) << text << (lines ? " on lines" : "");
            EXPECT_NO_THROW(t.Draw()) << text << (lines ? " on lines" : "");
        }
}

// Each series names its value lists with the texts current when it is made.
TEST(EngineTexts, ValueListsAreNamedWithTheTexts) {
    ReplacedTexts r;
    using T = TPlotText;
    for (const T id : {T::txtValueX, T::txtValueY, T::txtValueBar, T::txtValuePie, T::txtValueAngle, T::txtValueStart,
                       T::txtValueEnd, T::txtValueNextTask, T::txtValueRadius, T::txtValueEndX, T::txtValueEndY})
        r.Replace(id, Marker(id));
    auto names = [](TChartSeries& s) {
        std::vector<std::string> v;
        for (int i = 0; i < s.ValueLists().Count(); ++i) v.push_back(s.ValueLists()[i]->Name());
        return v;
    };
    auto marks = [](std::initializer_list<T> ids) {
        std::vector<std::string> v;
        for (const T id : ids) v.push_back(Marker(id));
        return v;
    };
    TChartSeries plain;
    TBarSeries bar;
    TBarSeries horizontal(boHorizontal);
    TCircledSeries circled;
    TPieSeries pie;
    TGanttSeries gantt;
    TBubbleSeries bubble;
    TArrowSeries arrow;
    EXPECT_EQ(names(plain), marks({T::txtValueX, T::txtValueY}));
    EXPECT_EQ(names(bar), marks({T::txtValueX, T::txtValueBar}));
    EXPECT_EQ(names(horizontal), marks({T::txtValueBar, T::txtValueY}));
    EXPECT_EQ(names(circled), marks({T::txtValueAngle, T::txtValueY}));
    // A pie's first list has an empty name rather than one of the texts.
    EXPECT_EQ(names(pie), (std::vector<std::string>{"", Marker(T::txtValuePie)}));
    EXPECT_EQ(names(gantt), marks({T::txtValueStart, T::txtValueY, T::txtValueEnd, T::txtValueNextTask}));
    EXPECT_EQ(names(bubble), marks({T::txtValueX, T::txtValueY, T::txtValueRadius}));
    EXPECT_EQ(names(arrow), marks({T::txtValueX, T::txtValueY, T::txtValueEndX, T::txtValueEndY}));
    // Turned the other way, a bar series names its lists again.
    bar.SetOrientation(boHorizontal);
    EXPECT_EQ(names(bar), marks({T::txtValueBar, T::txtValueY}));
}

// Every style a registered series type lists for its sub-gallery is one of
// the engine's style texts, as it stands when listed; together they use all.
TEST(EngineTexts, SubGalleryStylesAreTheTexts) {
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    ReplacedTexts r;
    std::map<std::string, int> styleOf;
    // rfind(..., 0) == 0 is a prefix test: it picks every id whose name starts with "txtStyle".
    for (const auto& [name, id] : kTextIds)
        if (std::string(name).rfind("txtStyle", 0) == 0) {
            r.Replace(id, Marker(id));
            styleOf[Marker(id)] = int(id);
        }
    ASSERT_EQ(styleOf.size(), 38u);
    std::set<int> listed;
    for (int i = 0; i < SeriesTypes().Count(); ++i) {
        const TPlotSeriesType* type = SeriesTypes().GetItem(i);
        // Types with no series class, such as function entries, have nothing to list and are
        // skipped.
        if (!type->SeriesClass) continue;
        const std::unique_ptr<TChartSeries> s = type->SeriesClass->Create();
        std::vector<std::string> styles;
        s->ListSubGalleryStyles([&](const std::string& name) { styles.push_back(name); });
        ASSERT_FALSE(styles.empty()) << type->SeriesClass->Name;
        EXPECT_EQ(styles[0], Marker(TPlotText::txtStyleNormal)) << type->SeriesClass->Name;
        for (const std::string& style : styles) {
            const auto it = styleOf.find(style);
            EXPECT_NE(it, styleOf.end()) << type->SeriesClass->Name << " lists \"" << style << "\"";
            if (it != styleOf.end()) listed.insert(it->second);
        }
    }
    // The set of ids listed across all types must equal all 38, so no style text goes unused.
    EXPECT_EQ(listed.size(), styleOf.size());
}

}  // namespace
