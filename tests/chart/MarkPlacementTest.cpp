// Where a mark goes and what it is made of: the callout's offset, stored and
// custom positions, the mark under the mouse, the callout and symbol objects,
// and the stored items' settings at the ends of what they take.
#include "ChartTestSupport.h"

#include "chart/core/PlotExceptions.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/line/LineSeries.h"
#include "platform/rtl/LittleEndian.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace cb::chart;
using charttest::TestChart;

namespace {

TSeriesMarkPosition Placed(int x, int y) {
    TSeriesMarkPosition p;
    p.ArrowFrom = {x, y};
    p.ArrowTo = {x, y - 10};
    p.LeftTop = {x - 15, y - 30};
    p.Width = 30;
    p.Height = 20;
    return p;
}

TEST(MarkPlacement, CalloutOffsetMovesTheBoxAndArrowEndByLengthAndDistance) {
    TChartSeries s;
    TSeriesMarkPosition p = Placed(100, 100);
    s.Marks().ApplyCallout(p);  // no callout yet: nothing moves
    EXPECT_EQ(p.LeftTop.Y, 70);
    EXPECT_EQ(p.ArrowTo.Y, 90);
    EXPECT_EQ(p.ArrowFrom.Y, 100);
    EXPECT_FALSE(s.Marks().HasCallout());
    s.Marks().Callout().SetLength(8);
    s.Marks().Callout().SetDistance(3);
    s.Marks().ApplyCallout(p);
    EXPECT_EQ(p.LeftTop.Y, 70 - 11);
    EXPECT_EQ(p.ArrowTo.Y, 90 - 11);
    EXPECT_EQ(p.ArrowFrom.Y, 100 - 3);
    EXPECT_EQ(p.LeftTop.X, 85);  // only heights move
}

// The series hands each mark's place in; a recorded slot takes it, a
// custom one gives its own back, keeping a fixed arrow start on the point.
TEST(MarkPlacement, CustomPositionsMoveTheBoxAndKeepAFixedArrowOnThePoint) {
    struct Case {
        const char* name;
        bool custom, fix;
        TPoint from, leftTop;  // expected after
    };
    const Case cases[] = {
        {"recorded", false, false, {100, 100}, {85, 70}},
        {"recorded, fixed", false, true, {100, 100}, {85, 70}},
        {"custom", true, false, {5, 6}, {20, 30}},
        {"custom, fixed", true, true, {100, 100}, {20, 30}},
    };
    for (const Case& c : cases) {
        TChartSeries s;
        TSeriesMarkPosition& stored = s.Marks().Positions().Ensure(2);
        if (c.custom) {
            stored = Placed(0, 0);
            stored.Custom = true;
            stored.ArrowFrom = {5, 6};
            stored.LeftTop = {20, 30};
        }
        TSeriesMarkPosition p = Placed(100, 100);
        p.ArrowFix = c.fix;
        s.Marks().ApplyStoredPosition(2, p);
        EXPECT_EQ(p.ArrowFrom.X, c.from.X) << c.name;
        EXPECT_EQ(p.ArrowFrom.Y, c.from.Y) << c.name;
        EXPECT_EQ(p.LeftTop.X, c.leftTop.X) << c.name;
        EXPECT_EQ(p.LeftTop.Y, c.leftTop.Y) << c.name;
        const TSeriesMarkPosition& after = *s.Marks().Positions().PositionAt(2);
        EXPECT_EQ(after.Custom, c.custom) << c.name;
        EXPECT_EQ(after.LeftTop.X, c.leftTop.X) << c.name;  // the slot holds where the mark went
        // Slots below are padded empty.
        EXPECT_EQ(s.Marks().Positions().PositionAt(1), nullptr) << c.name;
        EXPECT_EQ(s.Marks().Positions().Count(), 3) << c.name;
    }
}

// A custom place set on a shown line chart holds at every paint while the
// other marks follow their points.
TEST(MarkPlacement, CustomMarkStaysWhileOthersFollowTheirPoints) {
    TestChart t(600, 400);
    auto* s = t.chart.CreateSeries<TLineSeries>();
    for (double v : {10, 30, 20, 25}) s->AddValue(v);
    s->Marks().SetVisible(true);
    s->Marks().SetStyle(smsValue);
    s->Marks().Callout().Arrow().SetColor(clBlue);
    t.Draw();
    TSeriesMarkPosition& custom = *s->Marks().Positions().PositionAt(2);
    custom.Custom = true;
    custom.LeftTop = {40, 40};
    custom.ArrowTo = {55, 60};
    s->YValues().SetValue(1, 5);
    t.Draw();
    t.Save("/tmp/markplacement_custom.png");
    const TSeriesMarkPosition& kept = *s->Marks().Positions().PositionAt(2);
    EXPECT_EQ(kept.LeftTop.X, 40);
    EXPECT_EQ(kept.LeftTop.Y, 40);
    const TSeriesMarkPosition& moved = *s->Marks().Positions().PositionAt(1);
    EXPECT_EQ(moved.ArrowFrom.Y, s->ScreenY(1) - s->Marks().Callout().Distance());
    EXPECT_EQ(s->Marks().MarkAtPoint(45, 45), 2);
    // The box is drawn where it was put: its frame is black at the corner.
    EXPECT_EQ(t.At(40, 45), clBlack);
}

TEST(MarkPlacement, MarkAtPointLooksOnlyAtDrawnIndexes) {
    TChartSeries s;
    s.Marks().SetDrawEvery(3);
    // Seven boxes on one spot, slot 5 left empty.
    for (int i = 0; i < 7; ++i)
        if (i != 5) s.Marks().Positions().Ensure(i) = Placed(50, 50);
    EXPECT_EQ(s.Marks().MarkAtPoint(50, 25), 0);
    s.Marks().Positions().Ensure(0).LeftTop = {500, 500};
    EXPECT_EQ(s.Marks().MarkAtPoint(50, 25), 3);  // 1 and 2 are not drawn
    s.Marks().Positions().Ensure(3).LeftTop = {500, 500};
    EXPECT_EQ(s.Marks().MarkAtPoint(50, 25), 6);
    s.Marks().Positions().Ensure(6).LeftTop = {500, 500};
    EXPECT_EQ(s.Marks().MarkAtPoint(50, 25), -1);
    for (int v : {0, -1, INT_MIN}) {  // a DrawEvery below 1 counts as 1
        s.Marks().SetDrawEvery(v);
        EXPECT_EQ(s.Marks().DrawEvery(), 1);
        EXPECT_EQ(s.Marks().MarkAtPoint(50, 25), 1);
    }
    s.Marks().SetDrawEvery(INT_MAX);
    EXPECT_EQ(s.Marks().MarkAtPoint(505, 505), 0);
    EXPECT_EQ(s.Marks().MarkAtPoint(INT_MIN, INT_MAX), -1);
}

TEST(MarkPlacement, CalloutAndSymbolAreMadeOnFirstReadAndGoWithNone) {
    TChartSeries s;
    TSeriesMarks& m = s.Marks();
    EXPECT_FALSE(m.HasCallout());
    EXPECT_EQ(m.Arrow().Color(), clWhite);  // reading the arrow makes the callout
    ASSERT_TRUE(m.HasCallout());
    const TMarksCallout& c = m.Callout();
    EXPECT_FALSE(c.Visible());
    EXPECT_EQ(c.Length(), 8);
    EXPECT_EQ(c.ArrowHead(), ahNone);
    EXPECT_EQ(c.ArrowHeadSize(), 8);
    EXPECT_EQ(c.Distance(), 0);
    EXPECT_FALSE(c.Draw3D());
    EXPECT_TRUE(c.InflateMargins());
    EXPECT_EQ(c.Style(), psRectangle);
    EXPECT_EQ(c.GetBrushColor(), clBlack);
    // Another callout is copied in; none frees it.
    TMarksCallout other(nullptr);
    other.SetLength(30);
    other.SetArrowHead(ahSolid);
    m.SetCallout(&other);
    EXPECT_EQ(m.ArrowLength(), 30);
    EXPECT_EQ(m.Callout().ArrowHead(), ahSolid);
    m.SetCallout(nullptr);
    EXPECT_FALSE(m.HasCallout());

    EXPECT_FALSE(m.HasSymbol());
    TSeriesMarksSymbol& sym = m.Symbol();
    EXPECT_FALSE(sym.Visible());
    EXPECT_FALSE(sym.Transparent());
    EXPECT_EQ(sym.Shadow().Size(), 1);
    EXPECT_EQ(&sym.Frame(), &sym.Pen());
    EXPECT_FALSE(m.SymbolShown());
    sym.SetVisible(true);
    EXPECT_TRUE(m.SymbolShown());
    sym.SetTransparent(true);
    EXPECT_FALSE(m.SymbolShown());
    m.SetSymbol(nullptr);
    EXPECT_FALSE(m.HasSymbol());

    // The box: bevel none of width 2, a grey shadow of 1, a silver-to-white
    // gradient from the right, the same colour as BackColor.
    EXPECT_EQ(m.Bevel(), bcNone);
    EXPECT_EQ(m.BevelWidth(), 2);
    EXPECT_EQ(m.Shadow().Color(), TColor(0x808080));
    EXPECT_EQ(m.Gradient().Direction(), gdRightLeft);
    EXPECT_EQ(m.Gradient().StartColor(), TColor(0xC0C0C0));
    EXPECT_EQ(m.Gradient().EndColor(), clWhite);
    EXPECT_EQ(m.BackColor(), TColor(0xFF000018));
    EXPECT_EQ(m.DrawEvery(), 1);
    EXPECT_EQ(m.Angle(), 0);
    EXPECT_FALSE(m.Clip());
    EXPECT_FALSE(m.MultiLine());
    TMarksItem& item = m.PointItem(0);
    EXPECT_EQ(item.Shadow().Color(), TColor(0x808080));
    EXPECT_EQ(item.Shadow().Size(), 1);
    EXPECT_EQ(item.Gradient().Direction(), gdRightLeft);
}

// --- stored items ---

void PutText(std::string& out, const std::string& text) {
    char n[4];
    cb::rtl::SetLE32(n, std::uint32_t(text.size()));
    out.append(n, 4);
    out += text;
}

// One stored item holding the given settings.
std::string StoredItem(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::string out(4, '\0');
    cb::rtl::SetLE32(out.data(), 1);
    out += '\x01';
    for (const auto& [name, value] : settings) {
        PutText(out, name);
        PutText(out, value);
    }
    out += '\0';
    return out;
}

// Each stored number at the ends of what a file may hold is held to what the
// item takes, the item drawn and written again as it was read.
TEST(MarkPlacement, StoredItemSettingsAtTheEnds) {
    struct Case {
        const char* name;
        const char* value;
        int horiz, vert, transparency;
    };
    const Case cases[] = {
        {"Shadow.HorizSize", "99999999999", 1000, 1, 0},
        {"Shadow.HorizSize", "-99999999999", -1000, 1, 0},
        {"Shadow.HorizSize", "2147483648", 1000, 1, 0},
        {"Shadow.VertSize", "-2147483649", 1, -1000, 0},
        {"Shadow.VertSize", "-7", 1, -7, 0},
        {"ShadowSize", "9223372036854775807", 1000, 1000, 0},
        {"ShadowSize", "-9223372036854775808", -1000, -1000, 0},
        {"ShadowSize", "0", 0, 0, 0},
        {"Transparency", "4294967396", 1, 1, 100},
        {"Transparency", "-1", 1, 1, 0},
        {"Transparency", "55", 1, 1, 55},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.name) + "=" + c.value;
        TestChart t(200, 150);
        auto* s = t.chart.CreateSeries<TLineSeries>();
        s->AddValue(1);
        s->AddValue(2);
        s->Marks().SetVisible(true);
        s->Marks().ReadItems(StoredItem({{c.name, c.value}}));
        TMarksItem& item = s->Marks().PointItem(0);
        EXPECT_EQ(item.Shadow().HorizSize(), c.horiz) << what;
        EXPECT_EQ(item.Shadow().VertSize(), c.vert) << what;
        EXPECT_EQ(item.Transparency(), c.transparency) << what;
        t.Draw();
        // Written and read again, the item holds the same.
        TChartSeries again;
        again.Marks().ReadItems(s->Marks().WriteItems());
        EXPECT_EQ(again.Marks().PointItem(0).Shadow().HorizSize(), c.horiz) << what;
        EXPECT_EQ(again.Marks().PointItem(0).Shadow().VertSize(), c.vert) << what;
        EXPECT_EQ(again.Marks().PointItem(0).Transparency(), c.transparency) << what;
    }
    // An earlier version's shadow colour; a number that is none is refused.
    TChartSeries s;
    s.Marks().ReadItems(StoredItem({{"ShadowColor", "255"}}));
    EXPECT_EQ(s.Marks().PointItem(0).Shadow().Color(), TColor(255));
    for (const char* bad : {"", "12x", "99999999999999999999"}) {
        TChartSeries u;
        EXPECT_THROW(u.Marks().ReadItems(StoredItem({{"ShadowSize", bad}})), ChartException) << bad;
        EXPECT_EQ(u.Marks().Items().Count(), 0) << bad;
    }
}

}  // namespace
