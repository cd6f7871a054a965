// Annotation and rectangle tools: layout, drawing, callout, clicks, moving
// and resizing; the tool type registry.
#include "ChartTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/ToolTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace cb::chart;
using charttest::TestChart;

namespace {

template <class T = TAnnotationTool>
T* AddTool(TestChart& t) {
    auto* tool = new T();
    tool->SetParentChart(&t.chart);  // the chart's tool list owns it
    return tool;
}

TEST(AnnotationTool, BoxInTheCornersAndAtCustomPositions) {
    TestChart t(400, 300);
    auto* a = AddTool(t);
    a->SetText("Hello\rWorld");
    TPoint o;
    TRect box = a->LayoutBox(&o);
    EXPECT_EQ(o.X, 10);
    EXPECT_EQ(o.Y, 10);
    EXPECT_EQ(box.Left, 6);
    EXPECT_EQ(box.Top, 8);
    t.Draw();
    t.Save("/tmp/chartseries_annotation.png");
    EXPECT_EQ(t.At(box.Left + 2, box.Bottom - 2), clWhite);  // the box fill
    EXPECT_GT(t.Count(clBlack, box), 20);                    // frame and text
    const int h = box.Bottom - box.Top;
    a->SetPosition(ppRightBottom);
    box = a->LayoutBox(&o);
    EXPECT_EQ(box.Bottom, 300 - 8 - 2 + 4);  // text at height - N x H - 8
    EXPECT_EQ(box.Bottom - box.Top, h);
    EXPECT_GT(box.Left, 300);
    // Left and Top place the box by hand; Position puts it back.
    a->Shape().SetLeft(100);
    a->Shape().SetTop(50);
    EXPECT_EQ(a->LayoutBox(&o).Left, 100);
    EXPECT_EQ(o.Y, 52);
    a->SetPositionUnits(muPercent);
    a->Shape().SetLeft(50);
    a->LayoutBox(&o);
    EXPECT_EQ(o.X, 200);
    a->SetPosition(ppLeftTop);
    EXPECT_EQ(a->LayoutBox().Left, 6);
    // An empty text still sizes the box for one blank line.
    a->SetText("");
    const TRect blank = a->LayoutBox();
    EXPECT_GT(blank.Right - blank.Left, 6);
    EXPECT_GT(blank.Bottom - blank.Top, 4);
    // A fixed size switches AutoSize off.
    a->SetWidth(120);
    EXPECT_FALSE(a->AutoSize());
    EXPECT_EQ(a->LayoutBox().Right - a->LayoutBox().Left, 120);
}

TEST(AnnotationTool, CalloutArrowEndsAtTheTarget) {
    TestChart t(400, 300);
    auto* a = AddTool(t);
    a->SetText("Note");
    const TRect box = a->LayoutBox();
    const int cx = (box.Left + box.Right) / 2;
    a->Callout().Arrow().Show();
    a->Callout().Arrow().SetColor(clRed);
    a->Callout().SetXPosition(cx);
    a->Callout().SetYPosition(200);
    a->Callout().SetDistance(10);
    t.Draw();
    // Straight down from the box's bottom to 10 pixels above the target.
    EXPECT_EQ(t.At(cx, box.Bottom + 20), clRed);
    EXPECT_EQ(t.At(cx, 188), clRed);
    EXPECT_NE(t.At(cx, 195), clRed);
}

TEST(AnnotationTool, ClicksOnTheBoxIncludingItsBorder) {
    TestChart t(400, 300);
    auto* a = AddTool(t);
    a->SetText("Click");
    const TRect box = a->LayoutBox();
    int clicks = 0;
    a->OnClick = [&](TAnnotationTool*, TPlotMouseButton, unsigned, int, int) { ++clicks; };
    a->HandleChartMouse(meDown, mbRight, 0, box.Right, box.Bottom);
    a->HandleChartMouse(meDown, mbLeft, 0, box.Right + 1, box.Bottom);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(a->Clicked(box.Left, box.Top));
}

// The box is the chart's positioned shape with the shape's defaults, and
// draws its bevel, gradient, rounded corners, see-through fill and a
// shadow in a colour of its own.
TEST(AnnotationTool, BoxIsTheChartsPositionedShape) {
    struct Case {
        const char* name;
        std::function<void(TPlotShapePosition&)> set;
        std::function<void(const TRect& box, const std::function<TColor(int, int)>& at)> check;
    };
    const Case cases[] = {
        {"defaults", [](TPlotShapePosition&) {},
         [](const TRect& b, const auto& at) {
             EXPECT_EQ(at(b.Right - 5, b.Top + 5), clWhite);
             EXPECT_EQ(at(b.Left, b.Top + 5), clBlack);          // the frame
             EXPECT_EQ(at(b.Right + 2, b.Bottom + 2), clWhite);  // no shadow until one is asked for
         }},
        {"gradient",
         [](TPlotShapePosition& s) {
             s.Gradient().SetVisible(true);
             s.Gradient().SetStartColor(clRed);
             s.Gradient().SetEndColor(clBlue);
         },
         [](const TRect& b, const auto& at) {
             EXPECT_GT(GetBValue(at(b.Right - 5, b.Top + 2)), 200);  // the end colour on top
             EXPECT_GT(GetRValue(at(b.Right - 5, b.Bottom - 3)), 200);
         }},
        {"shadow", [](TPlotShapePosition& s) { s.Shadow().SetColor(clGreen); },
         [](const TRect& b, const auto& at) {
             // Size 3, the shape's default: right of the box and below it.
             for (const TColor c : {at(b.Right + 1, b.Top + 20), at(b.Left + 20, b.Bottom + 1)}) {
                 EXPECT_GT(GetGValue(c), GetRValue(c) + 60);
                 EXPECT_GT(GetGValue(c), GetBValue(c) + 60);
             }
             EXPECT_EQ(at(b.Right - 5, b.Top + 5), clWhite);
         }},
        {"rounded",
         [](TPlotShapePosition& s) {
             s.SetShapeStyle(fosRoundRectangle);
             s.SetColor(clYellow);
         },
         [](const TRect& b, const auto& at) {
             EXPECT_EQ(at(b.Left + 1, b.Top + 1), clWhite);  // cut off by the corner
             EXPECT_EQ(at(b.Right - 5, b.Top + 8), clYellow);
         }},
        {"bevel", [](TPlotShapePosition& s) { s.SetBevel(bcRaised); },
         [](const TRect& b, const auto& at) {
             EXPECT_EQ(at(b.Left + 1, b.Top + 20), ColorToRGB(clBtnHighlight));
             EXPECT_EQ(at(b.Right - 2, b.Top + 20), ColorToRGB(clBtnShadow));
         }},
        {"transparency",
         [](TPlotShapePosition& s) {
             s.SetColor(clRed);
             s.SetTransparency(50);
         },
         [](const TRect& b, const auto& at) {
             const TColor c = at(b.Right - 5, b.Top + 5);
             EXPECT_EQ(GetRValue(c), 255);
             EXPECT_NEAR(GetGValue(c), 128, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChart chart;
        chart.SetView3D(false);
        chart.SetColor(clWhite);
        chart.resize(400, 300);
        auto* a = new TAnnotationTool();
        a->SetParentChart(&chart);
        a->SetText("Note");
        a->SetWidth(200);
        a->SetHeight(80);
        TPlotShapePosition& box = a->Shape();
        EXPECT_EQ(box.ParentPanel(), &chart);
        EXPECT_EQ(box.Bevel(), bcNone);
        EXPECT_EQ(box.BevelWidth(), 2);
        EXPECT_EQ(box.ShapeStyle(), fosRectangle);
        EXPECT_TRUE(box.Visible());
        c.set(box);
        if (box.ShadowIfAny()) {
            EXPECT_EQ(box.Shadow().Size(), 3);
        }
        const TRect b = a->LayoutBox();
        auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
        bitmap->Canvas().ReleasePainter();
        if (std::getenv("CB_SAVE_PICTURES"))
            bitmap->Image().save(QString::fromStdString(std::string("/tmp/annotation_box_") + c.name + ".png"));
        c.check(b, [&](int x, int y) {
            const QRgb p = bitmap->Image().pixel(x, y);
            return cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p));
        });
    }
    // The rectangle tool's box: see-through, no shadow.
    TRectangleTool r;
    EXPECT_EQ(r.Shape().Transparency(), 75);
    EXPECT_EQ(r.Shape().Shadow().Size(), 0);
}

TEST(RectangleTool, DragAndResize) {
    TestChart t(400, 300);
    auto* r = AddTool<TRectangleTool>(t);
    EXPECT_EQ(r->DescriptionText(), "Rectangle");
    ASSERT_EQ(r->LayoutBox().Left, 10);
    // Drag from the middle.
    r->HandleChartMouse(meDown, mbLeft, 0, 35, 35);
    EXPECT_TRUE(r->Dragging());
    EXPECT_TRUE(t.chart.CancelMouse());
    int dragged = 0;
    r->OnDragging = [&](TRectangleTool*) { ++dragged; };
    r->HandleChartMouse(meMove, mbLeft, 0, 45, 55);
    r->HandleChartMouse(meUp, mbLeft, 0, 45, 55);
    EXPECT_EQ(dragged, 1);
    EXPECT_EQ(r->Shape().Left(), 20);
    EXPECT_EQ(r->Shape().Top(), 30);
    EXPECT_EQ(r->Shape().BoxWidth(), 50);
    // Resize the left edge past the right one: it stops 3 pixels short.
    r->HandleChartMouse(meDown, mbLeft, 0, 21, 50);
    EXPECT_EQ(r->ResizingEdge(), 0);
    r->HandleChartMouse(meMove, mbLeft, 0, 200, 50);
    r->HandleChartMouse(meUp, mbLeft, 0, 200, 50);
    EXPECT_EQ(r->Shape().Left(), r->Shape().Bounds().Right - 3);
    // A right-button press neither drags nor resizes.
    r->HandleChartMouse(meDown, mbRight, 0, 68, 50);
    EXPECT_FALSE(r->Dragging());
    EXPECT_EQ(r->ResizingEdge(), -1);
}

TEST(ToolTypes, RegisterOnceUnregisterQuietly) {
    // The list is the process's: start without the two, whatever ran before,
    // and leave it as it was found.
    std::vector<const TToolClass*> found;
    for (int i = 0; i < ToolTypes().Count(); ++i) found.push_back(ToolTypes().GetItem(i));
    const TToolClass& a = ToolClassOf<TAnnotationTool>("TAnnotationTool");
    const TToolClass& r = ToolClassOf<TRectangleTool>("TRectangleTool");
    UnregisterToolTypes({&a, &r});
    const int before = ToolTypes().Count();
    RegisterToolTypes({&a, &r, &a});
    EXPECT_EQ(ToolTypes().Count(), before + 2);
    UnregisterToolTypes({&r});
    UnregisterToolTypes({&r});
    EXPECT_EQ(ToolTypes().Count(), before + 1);
    UnregisterToolTypes({&a});
    UnregisterToolTypes(found);
    RegisterToolTypes(found);
}

}  // namespace
