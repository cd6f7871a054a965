// The stored form of a series' points: bytes, round trips of every kind of
// content, and streams that are short or lie about their counts.
#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/AxisPanel.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/LineSeries.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;
using cb::rtl::TMemoryStream;

namespace {

std::vector<double> Values(const TChartValueList& l) {
    return std::vector<double>(l.Data(), l.Data() + l.ValueCount());
}

std::string Stored(TChartSeries& s) {
    TMemoryStream m;
    s.WriteData(m);
    return std::string(m.View());
}

void Load(TChartSeries& s, const std::string& bytes) {
    TMemoryStream m;
    m.WriteBuffer(bytes);
    m.SetPosition(0);
    s.ReadData(m);
}

std::string U32(std::uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

std::string D(double v) {
    std::string b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}

// A line series with one value list more ("Z").
struct TLineWithZ : TLineSeries {
    TLineWithZ() { ValueLists().Make(this, "Z"); }
};

TEST(SeriesStorage, BytesOfTheSimpleCases) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TLineSeries>();
    for (double v : {1.5, 2.5, 3.5}) s->AddValue(v);
    EXPECT_EQ(Stored(*s), std::string(1, '\0') + U32(3) + D(1.5) + D(2.5) + D(3.5));
    s->RemoveAllPoints();
    for (double x : {0.0, 1.0, 5.0}) s->AddPoint(x, 7);
    EXPECT_EQ(Stored(*s), std::string(1, '\1') + U32(3) + D(0) + D(7) + D(1) + D(7) + D(5) + D(7));
    s->RemoveAllPoints();
    s->AddValue(4, std::string("ab"));
    // A label's length is stored in 32 bits, not in one byte as the oldest
    // files had it: a label of 256 characters or more came back cut to its
    // length modulo 256. Files are read with the same width.
    EXPECT_EQ(Stored(*s), std::string(1, '\4') + U32(1) + D(4) + U32(2) + "ab");
    s->RemoveAllPoints();
    s->SetSeriesColor(0x112233);
    s->AddValue(4, std::nullopt, 0x112233);  // the series' own colour is no point colour
    EXPECT_EQ(Stored(*s)[0], '\0');
}

TEST(SeriesStorage, HorizontalSeriesStoreTheirPositionFirst) {
    TAxisPanel chart;
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->SetOrientation(boHorizontal);
    bars->AddPoint(10, 3);  // value 10 at position 3
    bars->AddPoint(20, 8);
    EXPECT_EQ(Stored(*bars), std::string(1, '\1') + U32(2) + D(3) + D(10) + D(8) + D(20));
    auto* back = chart.CreateSeries<TBarSeries>();
    back->SetOrientation(boHorizontal);
    Load(*back, Stored(*bars));
    EXPECT_EQ(Values(back->XValues()), (std::vector<double>{10, 20}));
    EXPECT_EQ(Values(back->YValues()), (std::vector<double>{3, 8}));
}

// Every combination of labels, colours, X values, empty points, marks and
// an extra value list comes back as it was written.
TEST(SeriesStorage, EveryCombinationRoundTrips) {
    for (unsigned combo = 0; combo < 32; ++combo) {
        SCOPED_TRACE("combination " + std::to_string(combo));
        const bool labels = combo & 1, colors = combo & 2, xs = combo & 4, nulls = combo & 8, marks = combo & 16;
        TAxisPanel chart;
        auto* s = chart.CreateSeries<TLineWithZ>();
        const int n = 40;
        for (int i = 0; i < n; ++i) {
            s->ValueLists()[2]->SetParkedValue(i * 0.25);
            std::optional<std::string> label;
            if (labels && i % 7 == 3) label = std::string(i == 10 ? 300 : 3, char('a' + i % 26));
            TColor c = clDefault;
            if (colors && i % 5 == 1) c = TColor(0x010203 * i);
            if (nulls && i % 9 == 2) c = clNone;
            s->AddPoint(xs ? i * 3.0 - 7 : i, -i * 1.5, label, c);
        }
        if (marks) {
            TSeriesMarkPosition& p = s->Marks().Positions().Ensure(6);
            p.Custom = true;
            p.LeftTop = {-5, 17};
            p.Width = 40;
            p.Height = 12;
            p.ArrowFrom = {1, 2};
            p.ArrowTo = {3, 4};
            p.ArrowFix = true;
        }
        const std::string bytes = Stored(*s);
        auto* back = chart.CreateSeries<TLineWithZ>();
        Load(*back, bytes);
        EXPECT_EQ(Values(back->XValues()), Values(s->XValues()));
        EXPECT_EQ(Values(back->YValues()), Values(s->YValues()));
        EXPECT_EQ(Values(*back->ValueLists()[2]), Values(*s->ValueLists()[2]));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(back->PointLabel(i), s->PointLabel(i)) << i;
            EXPECT_EQ(back->StoredPointColor(i), s->StoredPointColor(i)) << i;
            EXPECT_EQ(back->IsEmptyPoint(i), s->IsEmptyPoint(i)) << i;
        }
        if (labels) {
            EXPECT_EQ(back->PointLabel(10).size(), 300u);
        }
        if (marks) {
            const TSeriesMarkPosition* p = back->Marks().Positions().PositionAt(6);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->Custom);
            EXPECT_TRUE(p->ArrowFix);
            EXPECT_EQ(p->LeftTop.X, -5);
            EXPECT_EQ(p->LeftTop.Y, 17);
            EXPECT_EQ(p->Width, 40);
            EXPECT_EQ(p->ArrowTo.Y, 4);
        }
        EXPECT_TRUE(back->ManualData());
        EXPECT_EQ(Stored(*back), bytes);
    }
}

TEST(SeriesContent, FlagsLookAtEveryPoint) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 20000; ++i) s->AddValue(i);
    EXPECT_EQ(ComputeSeriesContentFlags(*s), 0u);
    s->SetPointColor(15000, clBlue);  // past the first 10,001 points
    EXPECT_EQ(ComputeSeriesContentFlags(*s), unsigned(scfPointColors));
    s->Labels().SetLabelText(150, "late");  // past the first 101 points
    EXPECT_TRUE(SeriesHasLabels(*s));
    s->XValues().SetValue(12000, 12000.5);  // neither first nor last
    EXPECT_TRUE(SeriesNeedsXValues(*s));
    auto* back = chart.CreateSeries<TLineSeries>();
    Load(*back, Stored(*s));
    EXPECT_EQ(back->PointLabel(150), "late");
    EXPECT_EQ(back->StoredPointColor(15000), clBlue);
    EXPECT_EQ(back->XValues().Value(12000), 12000.5);
}

// Streams that are short or whose counts do not fit the bytes left: an
// error naming the problem, and the series keeps its points.
TEST(SeriesStorage, BadStreamsLeaveTheSeriesAsItWas) {
    TAxisPanel chart;
    auto* good = chart.CreateSeries<TLineSeries>();
    good->AddPoint(1, 2, std::string("label"), 0x123456);
    good->AddPoint(4, 5, std::string("x"));
    const std::string bytes = Stored(*good);
    struct Case {
        std::string name, bytes, message;
    };
    std::vector<Case> cases = {
        {"empty", "", "the header"},
        {"huge count", std::string(1, '\0') + U32(0x7FFFFFFF) + D(1), "points need"},
        {"negative count", std::string(1, '\0') + U32(0xFFFFFFFF), "negative point count"},
        {"unknown flags", std::string(1, '\x20') + U32(0), "unknown content flags"},
        {"label longer than the stream", std::string(1, '\4') + U32(1) + D(1) + U32(0xFFFFFFF0) + "ab", "a label"},
    };
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), bytes.substr(0, cut), ""});
    auto* s = chart.CreateSeries<TLineSeries>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->RemoveAllPoints();
        s->AddValue(42, std::string("kept"));
        try {
            Load(*s, c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const cb::rtl::EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(Values(s->YValues()), (std::vector<double>{42}));
        EXPECT_EQ(s->PointLabel(0), "kept");
    }
    Load(*s, bytes);
    EXPECT_EQ(s->PointLabel(0), "label");
}

// --- every registered type ---

// The class names of every series type the chart engine registers.
std::vector<std::string> RegisteredSeriesClassNames() {
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    std::set<std::string> names;
    for (int i = 0; i < SeriesTypes().Count(); ++i)
        if (const TSeriesClass* c = SeriesTypes().GetItem(i)->SeriesClass) names.insert(c->Name);
    return {names.begin(), names.end()};
}

class EveryType : public ::testing::TestWithParam<std::string> {};

// A series made by its class name gets every optional content: X values,
// labels (one longer than 255 characters), colours, a null point, values
// in each of its own lists (a Gantt chain of next tasks) and a placed mark.
// Stored and read into a new series of that name, all of it comes back and
// stores the same bytes again.
TEST_P(EveryType, RoundTripsWithEveryListFilled) {
    const TSeriesClass* cls = FindSeriesClassByName(GetParam());
    ASSERT_NE(cls, nullptr);
    TAxisPanel chart;
    TChartSeries* s = chart.AdoptSeries(cls->Create());
    s->RemoveAllPoints();
    auto* gantt = dynamic_cast<TGanttSeries*>(s);
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        for (int k = 2; k < s->ValueLists().Count(); ++k) s->ValueLists()[k]->SetParkedValue(100 * k + i * 1.25);
        std::optional<std::string> label;
        if (i % 2 == 1) label = std::string(i == 3 ? 300 : 4, char('a' + i));
        const TColor color = i == 5 ? clNone : i % 3 == 0 ? TColor(0x102030 + i) : clDefault;
        const double position = s->UsesOtherList() ? 2.5 * i + 1 : i;
        if (s->YMandatory())
            s->AddPoint(position, 7.0 * i - 3, label, color);
        else
            s->AddPoint(7.0 * i - 3, position, label, color);
    }
    ASSERT_EQ(s->PointCount(), n);
    if (gantt)
        for (int i = 0; i + 2 < n; i += 2) gantt->NextTask().SetValue(i, i + 2);
    TSeriesMarkPosition& placed = s->Marks().Positions().Ensure(4);
    placed.Custom = true;
    placed.LeftTop = {11, -7};
    placed.Width = 33;
    const unsigned flags = ComputeSeriesContentFlags(*s);
    EXPECT_EQ(flags & (scfPointColors | scfLabels | scfCustomMarks),
              unsigned(scfPointColors | scfLabels | scfCustomMarks));
    if (s->UsesOtherList()) {
        EXPECT_TRUE(flags & scfXValues);
    }

    const std::string bytes = Stored(*s);
    TChartSeries* back = chart.AdoptSeries(FindSeriesClassByName(GetParam())->Create());
    Load(*back, bytes);
    ASSERT_EQ(back->PointCount(), n);
    ASSERT_EQ(back->ValueLists().Count(), s->ValueLists().Count());
    for (int k = 0; k < s->ValueLists().Count(); ++k)
        EXPECT_EQ(Values(*back->ValueLists()[k]), Values(*s->ValueLists()[k])) << s->ValueLists()[k]->Name();
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(back->PointLabel(i), s->PointLabel(i)) << i;
        EXPECT_EQ(back->StoredPointColor(i), s->StoredPointColor(i)) << i;
    }
    EXPECT_TRUE(back->IsEmptyPoint(5));
    const TSeriesMarkPosition* p = back->Marks().Positions().PositionAt(4);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Custom);
    EXPECT_EQ(p->LeftTop.X, 11);
    EXPECT_EQ(p->Width, 33);
    if (gantt) {
        EXPECT_EQ(Values(dynamic_cast<TGanttSeries*>(back)->NextTask()),
                  (std::vector<double>{2, -1, 4, -1, 6, -1, 8, -1, 10, -1, -1, -1}));
    }
    EXPECT_EQ(Stored(*back), bytes);
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryType, ::testing::ValuesIn(RegisteredSeriesClassNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// --- stored properties ---

std::vector<std::string> Names(const std::vector<TStoredProperty>& properties) {
    std::vector<std::string> names;
    for (const TStoredProperty& p : properties) names.push_back(p.Name);
    return names;
}

const TStoredProperty* Find(const std::vector<TStoredProperty>& properties, const std::string& name) {
    for (const TStoredProperty& p : properties)
        if (p.Name == name) return &p;
    return nullptr;
}

// A chart with two custom axes and two named line series to feed others.
struct StoredChart {
    TAxisPanel chart;
    TChartAxis* custom[2];
    TChartSeries* a;
    TChartSeries* b;
    StoredChart() {
        custom[0] = chart.CustomAxes().Add();
        custom[1] = chart.CustomAxes().Add();
        custom[1]->SetHorizontal(true);
        a = Named("A", "TLineSeries");
        b = Named("B", "TLineSeries");
        for (double v : {1.0, 2.0, 3.0}) a->AddValue(v);
        for (double v : {5.0, 6.0}) b->AddValue(v);
    }
    TChartSeries* Named(const std::string& name, const std::string& cls) {
        TChartSeries* s = chart.AdoptSeries(FindSeriesClassByName(cls)->Create());
        s->SetName(name);
        return s;
    }
    // Reads the properties into a new series of the class, as a chart
    // file does: while the chart loads, then Loaded.
    TChartSeries* ReadBack(const std::vector<TStoredProperty>& properties, const std::string& cls) {
        TChartSeries* s = Named("Back", cls);
        chart.SetLoading(true);
        for (const TStoredProperty& p : properties) EXPECT_TRUE(s->ReadStoredProperty(p)) << p.Name;
        chart.SetLoading(false);
        s->Loaded();
        return s;
    }
};

TEST(StoredProperties, ADefaultSeriesStoresNothing) {
    RegisterStandardSeriesTypes();
    StoredChart t;
    TChartSeries* s = t.Named("S", "TBarSeries");
    EXPECT_TRUE(s->StoredProperties().empty());
}

// Everything a series stores beside its published settings comes back:
// the custom axes (which a series lost before), the formats, the colour,
// the identifier, the style, both data sources and the points.
TEST(StoredProperties, EveryPropertyRoundTrips) {
    RegisterStandardSeriesTypes();
    StoredChart t;
    TChartSeries* s = t.Named("S", "TBarSeries");
    s->SetIdentifier("sales");
    s->SetStyle(0x25);
    s->ConnectDataSource(t.a, false);
    s->ConnectDataSource(t.b, false);
    s->SetCustomHorizAxis(t.custom[1]);
    s->SetCustomVertAxis(t.custom[0]);
    s->SetSeriesColor(clRed);
    s->SetValueFormat("0.00");
    s->SetPercentFormat("0 %");
    s->SetForceSaveData(true);
    const std::vector<TStoredProperty> stored = s->StoredProperties();
    EXPECT_EQ(Names(stored),
              (std::vector<std::string>{"Identifier", "Style", "DataSources", "CustomHorizAxis", "CustomVertAxis",
                                        "SeriesColor", "ValueFormat", "PercentFormat", "Data"}));
    EXPECT_EQ(Find(stored, "DataSources")->Value, TStoredValue(std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Find(stored, "CustomHorizAxis")->Value, TStoredValue(std::int32_t(1)));
    EXPECT_EQ(Find(stored, "CustomVertAxis")->Value, TStoredValue(std::int32_t(0)));
    EXPECT_EQ(Find(stored, "Style")->Value, TStoredValue(std::int32_t(0x25)));

    TChartSeries* back = t.ReadBack(stored, "TBarSeries");
    EXPECT_EQ(back->CustomVertAxis(), t.custom[0]);
    EXPECT_EQ(back->VertAxis(), aCustomVertAxis);
    EXPECT_EQ(back->GetVertAxis(), t.custom[0]);
    EXPECT_EQ(back->CustomHorizAxis(), t.custom[1]);
    EXPECT_EQ(back->GetHorizAxis(), t.custom[1]);
    EXPECT_EQ(back->Identifier(), "sales");
    EXPECT_EQ(back->Style(), 0x25u);
    EXPECT_EQ(back->SeriesColor(), clRed);
    EXPECT_EQ(back->ValueFormat(), "0.00");
    EXPECT_EQ(back->PercentFormat(), "0 %");
    EXPECT_EQ(back->DataSources(), (std::vector<TChartSeries*>{t.a, t.b}));
    EXPECT_GE(t.b->Dependents().IndexOf(back), 0);
    EXPECT_EQ(Values(back->YValues()), Values(s->YValues()));
    back->SetForceSaveData(true);
    std::vector<TStoredProperty> again = back->StoredProperties();
    EXPECT_EQ(again, stored);
}

// Whether "Data" is written: points added by hand, unless don't-save;
// always with force-save; never for points from samples or a source.
TEST(StoredProperties, SaveFlagsDecideWhetherThePointsAreWritten) {
    RegisterStandardSeriesTypes();
    struct Case {
        const char* name;
        bool byHand, fromSource, dontSave, forceSave, stored;
    };
    const Case cases[] = {
        {"added by hand", true, false, false, false, true},
        {"added by hand, don't save", true, false, true, false, false},
        {"sample values", false, false, false, false, false},
        {"sample values, force save", false, false, false, true, true},
        {"force save over don't save", true, false, true, true, true},
        {"from a source", false, true, false, false, false},
        {"from a source, force save", false, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredChart t;
        TChartSeries* s = t.Named("S", "TLineSeries");
        if (c.byHand)
            s->AddValue(4);
        else if (c.fromSource)
            s->SetDataSource(t.a);
        else
            s->FillSampleValues(5);
        s->SetDontSaveData(c.dontSave);
        s->SetForceSaveData(c.forceSave);
        EXPECT_EQ(s->StoresData(), c.stored);
        const std::vector<TStoredProperty> stored = s->StoredProperties();
        const TStoredProperty* data = Find(stored, "Data");
        ASSERT_EQ(data != nullptr, c.stored);
        if (!data) continue;
        TChartSeries* back = t.ReadBack({*data}, "TLineSeries");
        EXPECT_EQ(Values(back->YValues()), Values(s->YValues()));
        EXPECT_TRUE(back->ManualData());
    }
}

// Stored properties come from files: a wrong kind, a custom axis the chart
// lacks, bad points or sources that would feed each other are refused with
// the reason, and the series keeps what it had.
TEST(StoredProperties, BadValuesAreRefusedAndChangeNothing) {
    RegisterStandardSeriesTypes();
    StoredChart t;
    TChartSeries* s = t.Named("S", "TLineSeries");
    s->AddValue(42);
    s->SetCustomVertAxis(t.custom[0]);
    struct Case {
        TStoredProperty property;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"CustomVertAxis", std::int32_t(2)}, "custom axis 2 of 2"},
        {{"CustomHorizAxis", std::int32_t(-1)}, "custom axis -1"},
        {{"Style", std::string("3")}, "not an integer"},
        {{"ValueFormat", std::int32_t(3)}, "not a text"},
        {{"Data", std::string("points")}, "not a binary block"},
        {{"Data", TStoredBinary{std::string(1, '\0') + U32(9) + D(1)}}, "points need"},
        {{"DataSources", std::string("A")}, "not a list of texts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property.Name);
        try {
            s->ReadStoredProperty(c.property);
            ADD_FAILURE() << "no error";
        } catch (const cb::rtl::EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            if (c.property.Name != "Data") {
                EXPECT_NE(std::string(e.what()).find("Series \"S\""), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(s->CustomVertAxis(), t.custom[0]);
        EXPECT_EQ(Values(s->YValues()), (std::vector<double>{42}));
    }
    EXPECT_FALSE(s->ReadStoredProperty({"Caption", std::string("x")}));
    // A names B and B names A: the second link is refused.
    t.a->ReadStoredProperty({"DataSources", std::vector<std::string>{"B", "Nowhere"}});
    t.a->Loaded();
    EXPECT_EQ(t.a->DataSources(), std::vector<TChartSeries*>{t.b});  // the unknown name is skipped
    t.b->ReadStoredProperty({"DataSources", std::vector<std::string>{"A"}});
    EXPECT_THROW(t.b->Loaded(), cb::rtl::EReadError);
    EXPECT_TRUE(t.b->DataSources().empty());
}

}  // namespace

namespace {

// Points stored out of X order (by a series whose X list is unordered) are
// read into an ordered series in X order: each mark position stays with
// its point.
TEST(SeriesStorage, MarkPositionsStayWithTheirPointsWhenReadInXOrder) {
    TAxisPanel chart;
    auto* unordered = chart.CreateSeries<TLineSeries>();
    unordered->XValues().SetOrder(loNone);
    const double xs[] = {5, 3, 9, 1};
    for (double x : xs) unordered->AddPoint(x, x * 10, "p" + std::to_string(int(x)));
    for (int i = 0; i < 4; ++i) {
        TSeriesMarkPosition& p = unordered->Marks().Positions().Ensure(i);
        p.Custom = true;
        p.LeftTop = {int(xs[i]), 0};
    }
    auto* ordered = chart.CreateSeries<TLineSeries>();
    Load(*ordered, Stored(*unordered));
    EXPECT_EQ(Values(ordered->XValues()), (std::vector<double>{1, 3, 5, 9}));
    for (int i = 0; i < 4; ++i) {
        const double x = ordered->XValues().Value(i);
        EXPECT_EQ(ordered->PointLabel(i), "p" + std::to_string(int(x)));
        const TSeriesMarkPosition* p = ordered->Marks().Positions().PositionAt(i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->LeftTop.X, int(x)) << i;
    }
}

}  // namespace
