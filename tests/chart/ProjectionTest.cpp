/*
 * Tests how TPlotCanvas3D projects 3D coordinates to screen points, and how UnprojectPoint
 * reverses that, under TView3DOptions settings. The cases cover orthogonal angles, flat and
 * zero-angle views, rounding of the projection centre's depth, round trips under rotation, tilt,
 * perspective and zoom, nested rotation suspension, and zoom-change notification. Each canvas case
 * calls BeginDraw on a device and options and then SetProjectionCenter before projecting.
 */
#include "ChartTestSupport.h"

#include "chart/component/Chart.h"

#include <QPointer>
#include <gtest/gtest.h>

#include "tests/common/CaseNames.h"

using namespace charttest;

namespace {

struct OrthoCase {
    int angle;
    // dx and dy are the screen offset of a point at depth 10 from the same point at depth 0.
    int dx;  // movement of a point at depth 10
    int dy;
};

// gtest calls this overload to print a parameter, so failures show the angle.
void PrintTo(const OrthoCase& c, std::ostream* os) {
    *os << "angle " << c.angle;
}

class OrthogonalProjection : public ::testing::TestWithParam<OrthoCase> {};

TEST_P(OrthogonalProjection, DepthMovesByTheAngle) {
    const OrthoCase c = GetParam();
    cb::gfx::TCanvas device;
    TView3DOptions o;
    o.SetOrthogonal(true);
    o.SetOrthoAngle(c.angle);
    TPlotCanvas3D canvas;
    canvas.SetBuffered(false);
    canvas.BeginDraw(&device, &o, clWhite, true, {0, 0, 200, 100});
    // The projection centre is set before any projection is made, since ProjectCoords depends on
    // it.
    canvas.SetProjectionCenter(20, {0, 0, 200, 100}, {0, 0, 200, 100});
    const TPoint front = canvas.ProjectCoords(50, 40, 0);
    const TPoint deep = canvas.ProjectCoords(50, 40, 10);
    // At depth 0 an orthogonal view leaves the point where it is.
    EXPECT_EQ(front, (TPoint{50, 40}));
    EXPECT_EQ(deep.X - front.X, c.dx);
    EXPECT_EQ(deep.Y - front.Y, c.dy);
    int x = deep.X, y = deep.Y;
    // UnprojectPoint rewrites x and y in place for the given depth, so it must map the shifted
    // point back to 50, 40.
    canvas.UnprojectPoint(x, y, 10);
    EXPECT_EQ((TPoint{x, y}), (TPoint{50, 40}));
}

// Both 45 and 90 degrees give (10, -10) and 135 gives (-10, -10): depth moves points up, to the
// right below 135 degrees and to the left at 135.
INSTANTIATE_TEST_SUITE_P(Angles, OrthogonalProjection,
                         ::testing::Values(OrthoCase{45, 10, -10}, OrthoCase{90, 10, -10}, OrthoCase{135, -10, -10}),
                         cbtest::PrintedCaseName());

TEST(Projection, FlatAndZeroAnglesKeepPoints) {
    cb::gfx::TCanvas device;
    TView3DOptions o;
    o.SetOrthogonal(false);
    o.SetElevation(0);
    o.SetRotation(0);
    o.SetPerspective(0);
    for (bool is3D : {false, true}) {
        TPlotCanvas3D canvas;
        canvas.SetBuffered(false);
        canvas.BeginDraw(&device, &o, clWhite, is3D, {0, 0, 200, 100});
        canvas.SetProjectionCenter(30, {0, 0, 200, 100}, {0, 0, 200, 100});
        // With elevation, rotation and perspective at zero, depth 25 leaves the point unchanged,
        // whether or not the canvas is 3D.
        EXPECT_EQ(canvas.ProjectCoords(17, 83, 25), (TPoint{17, 83})) << is3D;
    }
}

TEST(Projection, CentreDepthRoundsHalfToEven) {
    cb::gfx::TCanvas device;
    TView3DOptions o;
    TPlotCanvas3D canvas;
    canvas.BeginDraw(&device, &o, clWhite, true, {0, 0, 10, 10});
    canvas.SetProjectionCenter(5, {0, 0, 10, 10}, {0, 0, 10, 10});
    // The depth centre is half the given depth rounded half to even: 5 gives 2.5, which rounds to
    // 2.
    EXPECT_EQ(canvas.ProjectionCenter().Z, 2);
    canvas.SetProjectionCenter(7, {0, 0, 10, 10}, {0, 0, 10, 10});
    // 7 gives 3.5, which rounds to 4.
    EXPECT_EQ(canvas.ProjectionCenter().Z, 4);
}

struct RotatedCase {
    int elevation, rotation, tilt, perspective, zoom;
};

void PrintTo(const RotatedCase& c, std::ostream* os) {
    *os << "elevation " << c.elevation << " rotation " << c.rotation << " tilt " << c.tilt << " perspective "
        << c.perspective << " zoom " << c.zoom;
}

class RotatedProjection : public ::testing::TestWithParam<RotatedCase> {};

// What is drawn at a point is found there again, perspective included.
TEST_P(RotatedProjection, UnprojectReturnsThePoint) {
    const RotatedCase c = GetParam();
    cb::gfx::TCanvas device;
    TView3DOptions o;
    o.SetOrthogonal(false);
    o.SetElevation(c.elevation);
    o.SetRotation(c.rotation);
    o.SetTilt(c.tilt);
    o.SetPerspective(c.perspective);
    o.SetZoom(c.zoom);
    TPlotCanvas3D canvas;
    canvas.SetBuffered(false);
    canvas.BeginDraw(&device, &o, clWhite, true, {0, 0, 400, 250});
    // The chart rectangle is inset from the full rectangle, so the round trip is checked with the
    // two differing.
    canvas.SetProjectionCenter(40, {0, 0, 400, 250}, {20, 10, 380, 240});
    // Perspective is reported exactly when the perspective setting is above zero.
    EXPECT_EQ(canvas.HasPerspective(), c.perspective > 0);
    for (const TPoint3D p :
         {TPoint3D{60, 50, 0}, TPoint3D{300, 200, 40}, TPoint3D{200, 125, 20}, TPoint3D{30, 220, 35}}) {
        const TPoint s = canvas.ProjectPoint3D(p);
        int x = s.X, y = s.Y;
        canvas.UnprojectPoint(x, y, p.Z);
        // Integer screen coordinates allow 2 pixels of rounding drift in each axis.
        EXPECT_NEAR(x, p.X, 2) << p.X << "," << p.Y << "," << p.Z;
        EXPECT_NEAR(y, p.Y, 2) << p.X << "," << p.Y << "," << p.Z;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, RotatedProjection,
                         ::testing::Values(RotatedCase{345, 345, 0, 0, 100}, RotatedCase{345, 345, 0, 15, 100},
                                           RotatedCase{315, 20, 0, 60, 100}, RotatedCase{340, 330, 10, 30, 120},
                                           RotatedCase{360, 360, 0, 100, 80}),
                         cbtest::PrintedCaseName());

TEST(Projection, SuspendedRotationDrawsFlatAndNests) {
    cb::gfx::TCanvas device;
    TView3DOptions o;
    o.SetOrthogonal(false);
    TPlotCanvas3D canvas;
    canvas.BeginDraw(&device, &o, clWhite, true, {0, 0, 200, 100});
    canvas.SetProjectionCenter(20, {0, 0, 200, 100}, {0, 0, 200, 100});
    const TPoint projected = canvas.ProjectCoords(10, 10, 20);
    // This first asserts that the default view moves the point, so the flat check below means
    // something.
    ASSERT_NE(projected, (TPoint{10, 10}));
    canvas.DisableRotation();
    canvas.DisableRotation();
    canvas.EnableRotation();
    // Two disables and one enable leave rotation still suspended, so the suspensions nest.
    EXPECT_EQ(canvas.ProjectCoords(10, 10, 20), (TPoint{10, 10}));
    canvas.EnableRotation();
    EXPECT_EQ(canvas.ProjectCoords(10, 10, 20), projected);
}

TEST(Projection, ZoomChangingFiresBeforeStoring) {
    TView3DOptions o;
    int fired = 0, seenOld = 0, seenNew = 0;
    o.OnZoomChanging = [&](int z) {
        ++fired;
        seenNew = z;
        seenOld = o.Zoom();
    };
    o.SetZoom(100);
    // Setting the zoom to its current value, 100, fires nothing.
    EXPECT_EQ(fired, 0);
    o.SetZoom(150);
    EXPECT_EQ(fired, 1);
    // Inside the handler Zoom() still returns the old value, so the event fires before the new
    // zoom is stored.
    EXPECT_EQ(seenOld, 100);
    EXPECT_EQ(seenNew, 150);
    EXPECT_NEAR(o.OrthoRatio(), 1.0, 1e-9);
}

// The zoom-changing handler may free the chart whose view it is: the zoom
// ends there.
TEST(Projection, ZoomChangingHandlerFreesTheChart) {
    // The handler deletes the chart that owns the options it was set on; SetZoom must return
    // without touching the freed chart.
    QPointer<TChart> chart = new TChart();
    int fired = 0;
    chart->View3DOptions().OnZoomChanging = [&](int) {
        ++fired;
        delete chart.data();
    };
    chart->View3DOptions().SetZoom(150);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(chart.isNull());
}

}  // namespace
