// Titles taking their room, walls and which side walls face the viewer,
// and the shapes they are drawn as.
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "tests/chart/TitleChartSupport.h"

#include "ChartTestSupport.h"

#include <gtest/gtest.h>

#include "tests/common/CaseNames.h"

#include <memory>

using namespace cb::chart;

namespace {

using charttest::TitleChart;

}  // namespace

TEST(ChartTitle, LinesTakeTheirRoomFromTheTop) {
    // A chart with the title hidden gives the chart top without any title room, the baseline for
    // the difference below.
    TitleChart plain;
    plain.chart.Title().SetVisible(false);
    plain.Draw();
    TitleChart t;
    t.chart.Title().SetText({"one", "two", "three"});
    t.chart.Title().Frame().SetVisible(false);
    t.Draw();
    const TRect& box = t.chart.Title().Bounds();
    // Three lines of the title font's height.
    EXPECT_EQ(box.Height() % 3, 0);
    // More than 30 pixels for three lines means each line is taller than 10 pixels on average.
    EXPECT_GT(box.Height(), 30);
    // The chart rectangle starts 5 pixels below the box (the axes take
    // their room after it, so compare the difference).
    EXPECT_NEAR(t.chart.ChartRect().Top - plain.chart.ChartRect().Top, box.Bottom + 5 - box.Top, 1);
}

// One chart hides a title that has text, the other shows a title with an empty caption. Both must
// leave the chart rectangle's top at the same place.
TEST(ChartTitle, HiddenTitleTakesNoRoom) {
    TitleChart a, b;
    a.chart.Title().SetVisible(false);
    a.chart.Title().SetCaption("x");
    a.Draw();
    b.chart.Title().SetCaption("");
    b.Draw();
    EXPECT_EQ(a.chart.ChartRect().Top, b.chart.ChartRect().Top);
}

TEST(ChartTitle, FootLinesGoUpwardsAndSubTitlesStack) {
    TitleChart t;
    t.chart.Title().SetCaption("Title");
    t.chart.SubTitle().SetCaption("Sub");
    t.chart.Foot().SetText({"A", "B"});
    t.chart.SubFoot().SetCaption("SubFoot");
    t.Draw();
    // A bound's Bottom works as the first row past the box, so the sub title may start exactly
    // where the title ends.
    EXPECT_LT(t.chart.Title().Bounds().Bottom, t.chart.SubTitle().Bounds().Top + 1);
    // The sub foot sits between the chart and the foot: the foot's top is at or below the sub
    // foot's bottom, and also below the chart rectangle.
    EXPECT_GT(t.chart.Foot().Bounds().Top, t.chart.SubFoot().Bounds().Bottom - 1);
    EXPECT_GT(t.chart.Foot().Bounds().Top, t.chart.ChartRect().Bottom);
}

TEST(ChartTitle, AdjustFrameCentresAndCustomPositionTakesNoRoom) {
    TitleChart t;
    t.chart.Title().SetCaption("Centred");
    t.Draw();
    const TRect& box = t.chart.Title().Bounds();
    const int centre = (box.Left + box.Right) / 2;
    // The 30 pixel tolerance lets the framed title box be centred roughly, not exactly, over the
    // chart.
    EXPECT_NEAR(centre, t.chart.ChartXCenter(), 30);
    const int top = t.chart.ChartRect().Top;
    // Setting Left turns on CustomPosition. A custom-placed title takes no room, so the chart
    // rectangle then starts higher.
    t.chart.Title().SetLeft(10);
    EXPECT_TRUE(t.chart.Title().CustomPosition());
    t.Draw();
    EXPECT_LT(t.chart.ChartRect().Top, top);
    EXPECT_EQ(t.chart.Title().Bounds().Left, 10);
}

TEST(ChartTitle, AxisTitleOrName) {
    TitleChart t;
    EXPECT_EQ(t.chart.AxisTitleOrName(&t.chart.LeftAxis()), "Left Axis");
    EXPECT_EQ(t.chart.AxisTitleOrName(&t.chart.TopAxis()), "Top Axis");
    EXPECT_EQ(t.chart.AxisTitleOrName(&t.chart.DepthAxis()), "Depth Right");
    t.chart.LeftAxis().Title().SetCaption("Sales");
    EXPECT_EQ(t.chart.AxisTitleOrName(&t.chart.LeftAxis()), "Sales");
}

TEST(ChartWalls, DefaultsAndSizes) {
    TitleChart t;
    EXPECT_EQ(t.chart.BackWall().Color(), clSilver);
    EXPECT_TRUE(t.chart.BackWall().Transparent());
    EXPECT_EQ(t.chart.LeftWall().Color(), TColor(0x80FFFF));
    EXPECT_EQ(t.chart.BottomWall().Color(), clWhite);
    EXPECT_FALSE(t.chart.RightWall().Visible());
    // SetAllSizes reaches each of the four walls, as the four checks below show.
    t.chart.Walls().SetAllSizes(5);
    EXPECT_EQ(t.chart.LeftWall().Size(), 5);
    EXPECT_EQ(t.chart.RightWall().Size(), 5);
    EXPECT_EQ(t.chart.BackWall().Size(), 5);
    EXPECT_EQ(t.chart.BottomWall().Size(), 5);
    // The background colour is the back wall's once it is opaque.
    t.chart.BackWall().SetTransparent(false);
    t.chart.BackWall().SetColor(clYellow);
    EXPECT_EQ(t.chart.PanelBackColor(), clYellow);
}

TEST(ChartWalls, OrthogonalDepthTakesRoomFromTheRight) {
    TitleChart flat(true), deep(true);
    flat.chart.SetView3D(false);
    flat.Draw();
    deep.chart.View3DOptions().SetOrthogonal(true);
    deep.chart.View3DOptions().SetOrthoAngle(45);
    deep.Draw();
    EXPECT_GT(deep.chart.Width3D(), 0);
    // The two pixels of slack allow up to one pixel more than the depth width to go from the right
    // edge.
    EXPECT_LT(deep.chart.ChartRect().Right, flat.chart.ChartRect().Right - deep.chart.Width3D() + 2);
}

// Above 90 degrees the depth runs to the left: the room comes from the
// left (and the top), whether the left wall is shown or not.
TEST(ChartWalls, OrthoAngleAbove90TakesRoomFromTheLeft) {
    // The room taken must match whether the left wall is shown or hidden.
    for (const bool leftWall : {true, false}) {
        SCOPED_TRACE(leftWall);
        TitleChart flat(true), deep(true);
        for (TitleChart* t : {&flat, &deep}) {
            t->chart.LeftWall().SetVisible(leftWall);
            t->chart.LeftWall().SetSize(4);
            t->chart.View3DOptions().SetOrthogonal(true);
            t->chart.View3DOptions().SetOrthoAngle(135);
        }
        // Both charts use the same angle and walls and differ only in depth percent: 1 against 30.
        // The difference in Width3D is then the room the depth takes.
        flat.chart.SetChart3DPercent(1);
        flat.Draw();
        deep.chart.SetChart3DPercent(30);
        deep.Draw();
        const int grown = deep.chart.Width3D() - flat.chart.Width3D();
        ASSERT_GT(grown, 10);
        // All the added width goes from the left; the right edge stays where it was.
        EXPECT_EQ(deep.chart.ChartRect().Left - flat.chart.ChartRect().Left, grown);
        EXPECT_EQ(deep.chart.ChartRect().Right, flat.chart.ChartRect().Right);
        // The top moves down by exactly the growth in Height3D.
        EXPECT_EQ(deep.chart.ChartRect().Top - flat.chart.ChartRect().Top,
                  deep.chart.Height3D() - flat.chart.Height3D());
    }
    // Against a flat chart: the depth and one pixel for the plane of the
    // left wall.
    TitleChart flat(true), deep(true);
    flat.chart.SetView3D(false);
    flat.Draw();
    deep.chart.View3DOptions().SetOrthogonal(true);
    deep.chart.View3DOptions().SetOrthoAngle(135);
    deep.Draw();
    EXPECT_EQ(deep.chart.ChartRect().Left - flat.chart.ChartRect().Left, deep.chart.Width3D() + 1);
    EXPECT_EQ(deep.chart.ChartRect().Right, flat.chart.ChartRect().Right);
}

TEST(ChartWalls, TwoDChartDrawsTheBackWallOnly) {
    TitleChart t;
    t.chart.BackWall().SetTransparent(false);
    t.chart.BackWall().SetColor(clYellow);
    t.chart.LeftWall().SetColor(clRed);
    auto bmp = t.Draw();
    const TRect r = t.chart.ChartRect();
    charttest::Render probe;  // only for its pixel reader type
    // Three pixels inside the chart rectangle shows the opaque back wall's colour.
    const QRgb inside = bmp->Image().pixel(r.Left + 3, r.Top + 3);
    EXPECT_EQ(cb::gfx::RGB(qRed(inside), qGreen(inside), qBlue(inside)), clYellow);
    // Three pixels left of the chart rectangle, at mid-height, is where a 3D chart's left wall
    // would be; a 2D chart draws no red there.
    const QRgb left = bmp->Image().pixel(r.Left - 3, (r.Top + r.Bottom) / 2);
    EXPECT_NE(cb::gfx::RGB(qRed(left), qGreen(left), qBlue(left)), clRed);
}

// For one rotation, whether each side wall is expected to face away from the viewer.
struct FacingCase {
    int Rotation;
    bool RightAway;
    bool LeftAway;
};

// Cases are printed by their rotation only.
void PrintTo(const FacingCase& k, std::ostream* os) {
    *os << "rotation " << k.Rotation;
}

class WallFacing : public ::testing::TestWithParam<FacingCase> {};

TEST_P(WallFacing, UsesTheCurrentRotation) {
    // The chart is first drawn at rotation 345 and then turned without a redraw, so the answers
    // must come from the rotation as now set, not from the last paint.
    const FacingCase& k = GetParam();
    TitleChart t(true);
    t.chart.View3DOptions().SetOrthogonal(false);
    t.chart.View3DOptions().SetElevation(345);
    t.chart.View3DOptions().SetPerspective(0);
    t.chart.View3DOptions().SetRotation(345);
    t.Draw();
    // Asked after a change of rotation and before the next paint.
    t.chart.View3DOptions().SetRotation(k.Rotation);
    EXPECT_EQ(t.chart.RightWallFacesAway(), k.RightAway) << k.Rotation;
    EXPECT_EQ(t.chart.LeftWallFacesAway(), k.LeftAway) << k.Rotation;
}

// Rotations 330 and 345 turn the right wall away, and 15 and 30 turn the left wall away.
INSTANTIATE_TEST_SUITE_P(Cases, WallFacing,
                         ::testing::Values(FacingCase{345, true, false}, FacingCase{330, true, false},
                                           FacingCase{15, false, true}, FacingCase{30, false, true}),
                         cbtest::PrintedCaseName());

TEST(ChartShape, ShadowAndGradientAreMadeOnFirstRead) {
    TPlotShape shape;
    // No shadow exists until Shadow() is first read; that read makes one of size 3 in black.
    EXPECT_EQ(shape.ShadowIfAny(), nullptr);
    EXPECT_EQ(shape.Shadow().Size(), 3);
    EXPECT_EQ(shape.Shadow().Color(), clBlack);
    // Setting a null shadow drops it again, so ShadowIfAny returns null once more.
    shape.SetShadow(nullptr);
    EXPECT_EQ(shape.ShadowIfAny(), nullptr);
    // The legacy ShadowSize property sets both the horizontal and the vertical size, here to 5.
    EXPECT_TRUE(shape.ReadLegacyProperty("ShadowSize", "5"));
    EXPECT_EQ(shape.Shadow().HorizSize(), 5);
    EXPECT_EQ(shape.Shadow().VertSize(), 5);
    EXPECT_TRUE(shape.ReadLegacyProperty("ShadowColor", "clRed"));
    EXPECT_EQ(shape.Shadow().Color(), clRed);
    EXPECT_FALSE(shape.Gradient().Visible());
    // Without a parent panel the setters only store.
    shape.SetBevel(bcRaised);
    shape.SetShapeStyle(fosRoundRectangle);
    EXPECT_EQ(shape.Bevel(), bcRaised);
}

TEST(ChartShape, TransparentBoxDrawsNothing) {
    charttest::Render r(60, 60);
    TPlotShape shape;
    shape.SetColor(clRed);
    shape.Shadow().SetSize(3);
    shape.SetTransparent(true);
    shape.DrawBoxOn(r.canvas, {10, 10, 40, 40});
    // A transparent shape draws neither its box nor its shadow. The point (42, 42) lies just past
    // the box's edge at 40, inside the 3-pixel shadow.
    EXPECT_EQ(r.At(20, 20), clWhite);
    EXPECT_EQ(r.At(42, 42), clWhite);
    shape.SetTransparent(false);
    shape.DrawBoxOn(r.canvas, {10, 10, 40, 40});
    EXPECT_EQ(r.At(20, 20), clRed);
    // Once the shape is opaque, the pixel one past the box corner is no longer white.
    EXPECT_NE(r.At(41, 41), clWhite);  // shadow
}

TEST(ChartShape, RotatedCornersTurnAboutTheCentre) {
    // The 20 by 10 box has its centre at (10, 5). After turning, corner 0 sits at offset (-5, +10)
    // and corner 2 at (+5, -10) from that centre, so the turned box is 10 wide and 20 tall.
    const auto p = TPlotCustomShape::RotatedCorners({0, 0, 20, 10}, 90);
    // A positive angle turns counter-clockwise on the screen.
    EXPECT_EQ(p[0].X, 5);
    EXPECT_EQ(p[0].Y, 15);
    EXPECT_EQ(p[2].X, 15);
    EXPECT_EQ(p[2].Y, -5);
}

TEST(ChartShape, ListenersAreKeptOnce) {
    struct L : TPlotEventListener {
        void HandleEvent(TPlotEvent&) override {}
    } a, b;
    TPlotEventListeners list;
    EXPECT_EQ(list.AddListener(&a), 0);
    EXPECT_EQ(list.AddListener(&b), 1);
    // Adding a listener that is already listed returns its existing index, 0, and the count stays
    // 2.
    EXPECT_EQ(list.AddListener(&a), 0);
    EXPECT_EQ(list.Count(), 2);
    // Removing returns the index the listener had; a second removal finds nothing and returns -1.
    EXPECT_EQ(list.RemoveListener(&a), 0);
    EXPECT_EQ(list.RemoveListener(&a), -1);
    // After a is removed, b moves down to index 0.
    EXPECT_EQ(list.ListenerAt(0), &b);
}

// No listener is listed: a chart telling its listeners reaches only real ones.
TEST(ChartShape, NoListenerIsNeverListed) {
    TChart chart;
    // The count is taken first, because a chart may already list listeners of its own.
    const int listed = chart.Listeners().Count();
    EXPECT_EQ(chart.Listeners().AddListener(nullptr), -1);
    EXPECT_EQ(chart.Listeners().Count(), listed);
    EXPECT_EQ(chart.Listeners().RemoveListener(nullptr), -1);
    // A chart with a series must still draw after the null add and remove were refused.
    chart.CreateSeries<TBarSeries>()->AddValue(1);
    EXPECT_NE(chart.DrawToBitmap(clWhite, chart.PanelRect()), nullptr);
}

TEST(ChartComponentAssign, CopiesTitlesLegendAndWalls) {
    TChart a, b;
    a.Title().SetCaption("Sales");
    a.Title().SetAlignment(taLeftJustify);
    // Setting Top turns on CustomPosition, so the copy must carry both the flag and the value 12.
    a.Foot().SetTop(12);
    a.Legend().SetAlignment(laBottom);
    a.Legend().SetMaxNumRows(100);
    a.Legend().Symbol().SetSquared(true);
    a.LeftWall().SetColor(clRed);
    a.Walls().SetAllSizes(4);
    a.SetScrollMouseButton(mbMiddle);
    b.Assign(a);
    EXPECT_EQ(b.Title().Text(), std::vector<std::string>{"Sales"});
    EXPECT_EQ(b.Title().Alignment(), taLeftJustify);
    EXPECT_TRUE(b.Foot().CustomPosition());
    EXPECT_EQ(b.Foot().Top(), 12);
    EXPECT_EQ(b.Legend().Alignment(), laBottom);
    EXPECT_EQ(b.Legend().MaxNumRows(), 100);
    EXPECT_TRUE(b.Legend().Symbol().Squared());
    EXPECT_EQ(b.LeftWall().Color(), clRed);
    EXPECT_EQ(b.BackWall().Size(), 4);
    EXPECT_EQ(b.ScrollMouseButton(), mbMiddle);
}

// Character 13 divides a title's lines as a new line of its text does: the
// same box, the same room taken and the same picture, above and below.
TEST(ChartTitle, ACarriageReturnDividesTheLines) {
    struct Case {
        const char* name;
        // A function pointer to each part's accessor lets one loop body run for both the title and
        // the foot.
        TChartTitle& (*of)(TChart&);
    } cases[] = {{"title", [](TChart& c) -> TChartTitle& { return c.Title(); }},
                 {"foot", [](TChart& c) -> TChartTitle& { return c.Foot(); }}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TitleChart divided, lines;
        k.of(divided.chart).SetCaption("Sales\rby region\rand year");
        k.of(lines.chart).SetText({"Sales", "by region", "and year"});
        auto a = divided.Draw(), b = lines.Draw();
        EXPECT_EQ(k.of(divided.chart).Bounds(), k.of(lines.chart).Bounds());
        EXPECT_EQ(divided.chart.ChartRect(), lines.chart.ChartRect());
        // The two pictures must match pixel for pixel.
        EXPECT_TRUE(a->Image() == b->Image());
        // The text keeps its one line as it was given.
        EXPECT_EQ(k.of(divided.chart).Text(), std::vector<std::string>{"Sales\rby region\rand year"});
    }
}
