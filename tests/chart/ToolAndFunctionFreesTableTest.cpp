// Every tool class and every function class of the chart's registries,
// with each handler it fires: a handler that frees, once, the tool that
// fired (the sender), the chart that owns it, or the series it works on
// (what it was handed); for functions, the series being filled, a series
// filled beside it, the source it reads or the chart. The chart, when
// still there, draws and repaints afterwards. Run under the sanitizers, a
// freed object read afterwards fails the run.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "chart/functions/CustomFunction.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/AxisArrowTool.h"
#include "chart/tools/ColorBandTool.h"
#include "chart/tools/ColorLineTool.h"
#include "chart/tools/CursorTool.h"
#include "chart/tools/DrawLineTool.h"
#include "chart/tools/MarksTipTool.h"
#include "chart/tools/NearestTool.h"
#include "chart/tools/RotateTool.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "chart/tools/ToolTypes.h"

#include "platform/desktop/FreeableWidget.h"
#include "platform/gfx/Bitmap.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

using TFree = std::function<void()>;

// A handler may free the chart at any step, while it draws too: it goes
// once the drawing is over, and is gone for good after the events.
void DrawAndRepaint(QPointer<TChart>& chart) {
    if (cb::desktop::IsGone(chart.data())) return;
    auto bitmap = chart->DrawToBitmap(clWhite, chart->PanelRect());
    bitmap->Canvas().ReleasePainter();
    if (!cb::desktop::IsGone(chart.data())) (void)chart->grab();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown chart, made on the heap so that a handler may free it, with a
// line series of 11 points on fixed axes 0..100.
struct FreeableChart {
    QPointer<TChart> chart = new TChart();
    TLineSeries* series;
    QPoint at;                               // where a set-up placed what the gesture aims at
    cb::rtl::TObjectRef<TChartAxis> handed;  // a custom axis handed to the tool
    bool fired = false;                      // the row's handler ran
    explicit FreeableChart(bool view3D = false) {
        chart->resize(600, 400);
        chart->SetView3D(view3D);
        series = chart->CreateSeries<TLineSeries>();
        series->Marks().SetVisible(false);
        const double values[] = {10, 60, 30, 80, 50, 20, 70, 40, 90, 0, 55};
        for (int i = 0; i < 11; ++i) series->AddPoint(i * 10.0, values[i]);
        chart->BottomAxis().SetManualRange(0, 100);
        chart->LeftAxis().SetManualRange(0, 100);
        chart->show();
        (void)QTest::qWaitForWindowExposed(chart.data());
        (void)chart->grab();
    }
    ~FreeableChart() { delete chart.data(); }
    // Freed, or freed and waiting for its drawing or event to end.
    bool Here() const { return !cb::desktop::IsGone(chart.data()); }
    QPoint Value(double x, double y) const {
        if (!Here()) return {};
        return {chart->BottomAxis().PixelOfValue(x), chart->LeftAxis().PixelOfValue(y)};
    }
    // Gestures stop once the chart went: nobody can point at it then.
    void Press(QPoint p) {
        if (Here()) QTest::mousePress(chart.data(), Qt::LeftButton, {}, p);
    }
    void Move(QPoint p) {
        if (Here()) QTest::mouseMove(chart.data(), p);
    }
    void Release(QPoint p) {
        if (Here()) QTest::mouseRelease(chart.data(), Qt::LeftButton, {}, p);
    }
    void Click(QPoint p) {
        Move(p);
        Press(p);
        Release(p);
    }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        Move((from + to) / 2);
        Move(to);
        Release(to);
    }
    void Grab() {
        if (Here()) (void)chart->grab();
    }
};

// One handler of one tool class: how the tool is set up, how its handler
// is put in, and the gesture that fires it (reading no tool: it may be
// gone by then).
struct TToolEvent {
    std::string event;
    std::function<void(TPlotCustomTool*, FreeableChart&)> setUp;
    std::function<void(TPlotCustomTool*, TFree)> install;
    std::function<void(FreeableChart&)> drive;
    // The chart's axis the set-up hands the tool, for a tool that takes
    // one: its rows also hand it a custom axis in that axis's place, and
    // free that.
    std::function<TChartAxis&(FreeableChart&)> axis = {};
};

template <class T>
T& As(TPlotCustomTool* t) {
    return *dynamic_cast<T*>(t);
}

// The handlers each registered tool class fires, by class name. A class
// listed with none fires no handler of its own; the chart's drawing stage
// rows below still free it.
std::map<std::string, std::vector<TToolEvent>> ToolEvents() {
    std::map<std::string, std::vector<TToolEvent>> m;
    auto cursor = [](TPlotCustomTool* t, FreeableChart& f) {
        auto& c = As<TCursorTool>(t);
        c.SetSeries(f.series);
        c.SetFollowMouse(true);
    };
    auto cursorMoves = [](FreeableChart& f) {
        f.Grab();
        f.Move(f.Value(20, 70));
        f.Move(f.Value(50, 40));
        f.Move(f.Value(70, 20));
        f.Move(f.Value(90, 50));
    };
    m["TCursorTool"] = {
        {"OnChange", cursor,
         [](TPlotCustomTool* t, TFree free) {
             As<TCursorTool>(t).OnChange = [free](TCursorTool*, int, int, double, double, TChartSeries*, int) {
                 free();
             };
         },
         cursorMoves},
        {"OnSnapChange",
         [cursor](TPlotCustomTool* t, FreeableChart& f) {
             cursor(t, f);
             As<TCursorTool>(t).SetStyle(cssVertical);
             As<TCursorTool>(t).SetSnap(true);
         },
         [](TPlotCustomTool* t, TFree free) {
             As<TCursorTool>(t).OnSnapChange = [free](TCursorTool*, int, int, double, double, TChartSeries*, int) {
                 free();
             };
         },
         cursorMoves},
        // A cursor that has not yet drawn takes its place, and says so, as
        // the chart ends its paint.
        {"OnChange_AsItFirstDraws",
         [](TPlotCustomTool* t, FreeableChart& f) { As<TCursorTool>(t).SetSeries(f.series); },
         [](TPlotCustomTool* t, TFree free) {
             As<TCursorTool>(t).OnChange = [free](TCursorTool*, int, int, double, double, TChartSeries*, int) {
                 free();
             };
         },
         [](FreeableChart& f) { f.Grab(); }},
    };
    auto lines = [](TPlotCustomTool* t, FreeableChart&) { As<TDrawLineTool>(t).Lines().Add(20, 30, 60, 30); };
    auto pressLine = [](FreeableChart& f) {
        f.Grab();
        f.Drag(f.Value(40, 30), f.Value(50, 50));
    };
    auto drawLine = [](std::function<void(TDrawLineTool&, TFree)> set) {
        return [set](TPlotCustomTool* t, TFree free) { set(As<TDrawLineTool>(t), free); };
    };
    m["TDrawLineTool"] = {
        {"OnNewLine", lines,
         drawLine([](TDrawLineTool& d, TFree free) { d.OnNewLine = [free](TDrawLineTool*) { free(); }; }),
         [](FreeableChart& f) {
             f.Grab();
             f.Drag(f.Value(20, 80), f.Value(60, 70));
         }},
        {"OnSelecting", lines, drawLine([](TDrawLineTool& d, TFree free) {
             d.OnSelecting = [free](TDrawLineTool*, TDrawLine*, bool&) { free(); };
         }),
         pressLine},
        {"OnSelect", lines,
         drawLine([](TDrawLineTool& d, TFree free) { d.OnSelect = [free](TDrawLineTool*) { free(); }; }), pressLine},
        {"OnDragLine", lines,
         drawLine([](TDrawLineTool& d, TFree free) { d.OnDragLine = [free](TDrawLineTool*) { free(); }; }), pressLine},
        {"OnDraggedLine", lines,
         drawLine([](TDrawLineTool& d, TFree free) { d.OnDraggedLine = [free](TDrawLineTool*) { free(); }; }),
         pressLine},
    };
    m["TNearestTool"] = {
        {"OnChange", [](TPlotCustomTool* t, FreeableChart& f) { As<TNearestTool>(t).SetSeries(f.series); },
         [](TPlotCustomTool* t, TFree free) { As<TNearestTool>(t).OnChange = [free](TNearestTool*) { free(); }; },
         [](FreeableChart& f) {
             f.Grab();
             f.Move(f.Value(30, 80) + QPoint(8, 30));
             f.Move(f.Value(70, 20));
         }},
    };
    auto arrowSetUp = [](TPlotCustomTool* t, FreeableChart& f) {
        As<TAxisArrowTool>(t).SetAxis(&f.chart->BottomAxis());
    };
    auto clickStartArrow = [](FreeableChart& f) {
        f.Grab();
        const TChartAxis& ax = f.handed ? *f.handed : f.chart->BottomAxis();
        const QPoint p{ax.StartPixel() + 5, ax.AxisLinePosition()};
        f.Move(p + QPoint(0, 40));
        f.Click(p);
    };
    const auto bottom = [](FreeableChart& f) -> TChartAxis& { return f.chart->BottomAxis(); };
    // The chart's own scroll handlers, which the arrow asks and tells.
    auto chartOf = [](TPlotCustomTool* t) -> TCustomChart& { return *dynamic_cast<TCustomChart*>(t->ParentChart()); };
    m["TAxisArrowTool"] = {
        {"OnClick", arrowSetUp,
         [](TPlotCustomTool* t, TFree free) {
             As<TAxisArrowTool>(t).OnClick = [free](TAxisArrowTool*, bool) { free(); };
         },
         clickStartArrow, bottom},
        {"OnAllowScroll_OfItsChart", arrowSetUp,
         [chartOf](TPlotCustomTool* t, TFree free) {
             chartOf(t).OnAllowScroll = [free](TChartAxis*, double&, double&, bool&) { free(); };
         },
         clickStartArrow, bottom},
        {"OnScroll_OfItsChart", arrowSetUp,
         [chartOf](TPlotCustomTool* t, TFree free) {
             chartOf(t).OnScroll = [free](TCustomPlotPanelExtended*) { free(); };
         },
         clickStartArrow, bottom},
    };
    auto colorLine = [](std::function<void(TColorLineTool&, TFree)> set) {
        return [set](TPlotCustomTool* t, TFree free) { set(As<TColorLineTool>(t), free); };
    };
    auto lineSetUp = [](TPlotCustomTool* t, FreeableChart& f) {
        As<TColorLineTool>(t).SetAxis(&f.chart->LeftAxis());
        As<TColorLineTool>(t).SetValue(40);
    };
    auto dragLine = [](FreeableChart& f) {
        f.Grab();
        const int x = f.chart->BottomAxis().PixelOfValue(50), y = f.chart->LeftAxis().PixelOfValue(40);
        f.Press({x, y + 1});
        f.Move({x, y - 20});
        f.Move({x, y - 40});
        f.Release({x, y - 40});
    };
    const auto left = [](FreeableChart& f) -> TChartAxis& { return f.chart->LeftAxis(); };
    m["TColorLineTool"] = {
        {"OnBeginDragLine", lineSetUp,
         colorLine([](TColorLineTool& l, TFree free) { l.OnBeginDragLine = [free](TColorLineTool*) { free(); }; }),
         dragLine, left},
        {"OnDragLine", lineSetUp,
         colorLine([](TColorLineTool& l, TFree free) { l.OnDragLine = [free](TColorLineTool*) { free(); }; }), dragLine,
         left},
        {"OnEndDragLine", lineSetUp,
         colorLine([](TColorLineTool& l, TFree free) { l.OnEndDragLine = [free](TColorLineTool*) { free(); }; }),
         dragLine, left},
    };
    auto bandLines = [](TPlotCustomTool* t, FreeableChart& f) {
        auto& b = As<TColorBandTool>(t);
        b.SetAxis(&f.chart->LeftAxis());
        b.SetStartValue(20);
        b.SetEndValue(60);
        b.SetResizeStart(true);
        b.SetResizeEnd(true);
    };
    auto dragStartLine = [](FreeableChart& f) {
        f.Grab();
        const TChartAxis& ax = f.handed ? *f.handed : f.chart->LeftAxis();
        const int x = f.chart->BottomAxis().PixelOfValue(50), y = ax.PixelOfValue(20);
        f.Press({x, y});
        f.Move({x, y - 20});
        f.Move({x, y - 40});
        f.Release({x, y - 40});
    };
    m["TColorBandTool"] = {
        {"OnClick",
         [](TPlotCustomTool* t, FreeableChart& f) {
             auto& b = As<TColorBandTool>(t);
             b.SetAxis(&f.chart->LeftAxis());
             b.SetStartValue(20);
             b.SetEndValue(60);
         },
         [](TPlotCustomTool* t, TFree free) {
             As<TColorBandTool>(t).OnClick = [free](TColorBandTool*, TPlotMouseButton, unsigned, int, int) { free(); };
         },
         [](FreeableChart& f) {
             f.Grab();
             f.Click(f.Value(55, 45));
         },
         left},
        // The band's own lines, which the user drags, tell their own
        // handlers as any colour line does.
        {"OnBeginDragLine_OfItsStartLine", bandLines,
         [](TPlotCustomTool* t, TFree free) {
             As<TColorBandTool>(t).StartLine().OnBeginDragLine = [free](TColorLineTool*) { free(); };
         },
         dragStartLine, left},
        {"OnEndDragLine_OfItsStartLine", bandLines,
         [](TPlotCustomTool* t, TFree free) {
             As<TColorBandTool>(t).StartLine().OnEndDragLine = [free](TColorLineTool*) { free(); };
         },
         dragStartLine, left},
    };
    m["TRotateTool"] = {
        {"OnRotate", [](TPlotCustomTool*, FreeableChart& f) { f.chart->SetView3D(true); },
         [](TPlotCustomTool* t, TFree free) { As<TRotateTool>(t).OnRotate = [free](TRotateTool*) { free(); }; },
         [](FreeableChart& f) {
             f.Grab();
             f.Drag({300, 250}, {450, 200});
         }},
    };
    auto annotationClick = [](TPlotCustomTool* t, TFree free) {
        As<TAnnotationTool>(t).OnClick = [free](TAnnotationTool*, TPlotMouseButton, unsigned, int, int) { free(); };
    };
    auto clickBox = [](FreeableChart& f) {
        f.Grab();
        f.Click(f.at);
    };
    auto placeBox = [](TPlotCustomTool* t, FreeableChart& f) {
        auto& a = As<TAnnotationTool>(t);
        a.SetText("note");
        a.Shape().SetLeft(10);
        a.Shape().SetTop(10);
        const TRect box = a.LayoutBox();
        f.at = {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    };
    m["TAnnotationTool"] = {{"OnClick", placeBox, annotationClick, clickBox}};
    auto rectangle = [](std::function<void(TRectangleTool&, TFree)> set) {
        return [set](TPlotCustomTool* t, TFree free) { set(As<TRectangleTool>(t), free); };
    };
    m["TRectangleTool"] = {
        {"OnClick", placeBox, annotationClick, clickBox},
        {"OnDragging", placeBox,
         rectangle([](TRectangleTool& r, TFree free) { r.OnDragging = [free](TRectangleTool*) { free(); }; }),
         [](FreeableChart& f) {
             f.Grab();
             f.Drag({35, 35}, {45, 55});
         }},
        {"OnResizing", placeBox,
         rectangle([](TRectangleTool& r, TFree free) { r.OnResizing = [free](TRectangleTool*) { free(); }; }),
         [](FreeableChart& f) {
             f.Grab();
             f.Drag({11, 35}, {40, 35});
         }},
    };
    auto tipMoves = [](FreeableChart& f) {
        f.Grab();
        f.Move(f.Value(30, 80));
        f.Move(f.Value(50, 50));
        f.Move(f.Value(80, 90));
    };
    m["TMarksTipTool"] = {
        {"OnGetText", [](TPlotCustomTool* t, FreeableChart& f) { As<TMarksTipTool>(t).SetSeries(f.series); },
         [](TPlotCustomTool* t, TFree free) {
             As<TMarksTipTool>(t).OnGetText = [free](TMarksTipTool*, std::string&) { free(); };
         },
         tipMoves},
        // The series' own mark text handler, which the tip asks for the text.
        {"OnGetMarkText_OfItsSeries",
         [](TPlotCustomTool* t, FreeableChart& f) { As<TMarksTipTool>(t).SetSeries(f.series); },
         [](TPlotCustomTool* t, TFree free) {
             As<TMarksTipTool>(t).Series()->OnGetMarkText = [free](TChartSeries*, int, std::string&) { free(); };
         },
         tipMoves},
    };
    m["TSeriesAnimationTool"] = {
        {"OnStep",
         [](TPlotCustomTool* t, FreeableChart& f) {
             As<TSeriesAnimationTool>(t).SetSeries(f.series);
             As<TSeriesAnimationTool>(t).SetSteps(6);
         },
         [](TPlotCustomTool* t, TFree free) {
             As<TSeriesAnimationTool>(t).OnStep = [free](TSeriesAnimationTool*, int step) {
                 if (step == 2) free();
             };
         },
         [](FreeableChart& f) {
             if (!f.Here()) return;
             for (int i = 0; i < f.chart->Tools().Count(); ++i)
                 if (auto* a = dynamic_cast<TSeriesAnimationTool*>(f.chart->Tools()[i])) {
                     a->Play();
                     break;
                 }
             // Its steps come from a timer.
             for (int i = 0; i < 100 && f.Here() && !f.fired; ++i) QTest::qWait(10);
         }},
    };
    // The extra legend draws as the chart ends its paint, asking its
    // handler for each text.
    m["TExtraLegendTool"] = {
        {"OnGetText_OfItsLegend",
         [](TPlotCustomTool* t, FreeableChart& f) {
             As<TExtraLegendTool>(t).SetSeries(f.series);
             As<TExtraLegendTool>(t).Legend().SetVisible(true);
         },
         [](TPlotCustomTool* t, TFree free) {
             As<TExtraLegendTool>(t).Legend().OnGetText = [free](TCustomChartLegend*, int, std::string&) { free(); };
         },
         [](FreeableChart& f) { f.Grab(); }},
    };
    for (const char* none :
         {"TDragMarksTool", "TChartImageTool", "TGridBandTool", "TAxisScrollTool", "TClipSeriesTool"})
        m[none] = {};
    return m;
}

enum TToolVictim {
    tvTool,
    tvChart,
    tvSeries,
    tvAxis  // the custom axis the tool was handed
};
const char* const kToolVictimNames[] = {"Tool", "Chart", "Series", "Axis"};

struct TToolRow {
    const TToolClass* cls;
    TToolEvent event;
    TToolVictim victim;
};

std::vector<TToolRow> ToolRows() {
    // The classes the program registers, read without registering them
    // here (the rows are made before any test runs).
    const auto events = ToolEvents();
    std::vector<TToolRow> rows;
    for (const TToolClass* cls : StandardToolClasses()) {
        const auto it = events.find(cls->Name);
        if (it == events.end()) continue;  // refused by the test below
        for (const TToolEvent& e : it->second)
            for (TToolVictim v : {tvTool, tvChart, tvSeries, tvAxis})
                if (v != tvAxis || e.axis) rows.push_back({cls, e, v});
    }
    return rows;
}

std::string Clean(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

}  // namespace

// Every registered tool class is in the list of the handlers it fires.
TEST(ToolFreesTable, EveryRegisteredToolClassIsListed) {
    RegisterStandardToolTypes();
    const auto events = ToolEvents();
    for (int i = 0; i < ToolTypes().Count(); ++i)
        EXPECT_TRUE(events.count(ToolTypes().GetItem(i)->Name)) << ToolTypes().GetItem(i)->Name;
}

class ToolFreesTable : public testing::TestWithParam<TToolRow> {};

TEST_P(ToolFreesTable, TheChartGoesOnWithWhatIsLeft) {
    const TToolRow& r = GetParam();
    FreeableChart f;
    TPlotCustomTool* tool = f.chart->Tools().AddTool(r.cls->Create().release());
    r.event.setUp(tool, f);
    cb::rtl::TObjectRef<TPlotCustomTool> toolRef(tool);
    cb::rtl::TObjectRef<TChartSeries> seriesRef(f.series);
    cb::rtl::TObjectRef<TChartAxis> axisRef;
    if (r.victim == tvAxis) {
        // A custom axis in the place of the chart's, the series drawn on it.
        TChartAxis& standard = r.event.axis(f);
        TChartAxis* custom = f.chart->CustomAxes().Add();
        custom->Assign(standard);
        if (standard.Horizontal())
            f.series->SetCustomHorizAxis(custom);
        else
            f.series->SetCustomVertAxis(custom);
        auto& axisTool = As<TPlotCustomToolAxis>(tool);
        axisTool.SetAxis(custom);
        ASSERT_EQ(axisTool.Axis(), custom);
        axisRef = custom;
        f.handed = custom;
        f.Grab();
    }
    bool& fired = f.fired;
    r.event.install(tool, [&] {
        if (fired) return;
        fired = true;
        switch (r.victim) {
        case tvTool:
            delete toolRef.Get();
            break;
        case tvChart:
            delete f.chart.data();
            break;
        case tvSeries:
            delete seriesRef.Get();
            break;
        case tvAxis:
            delete axisRef.Get();
            break;
        }
    });
    r.event.drive(f);
    EXPECT_TRUE(fired) << "the gesture fired no " << r.event.event;
    DrawAndRepaint(f.chart);
    if (f.Here()) f.Drag(f.Value(10, 10), f.Value(90, 90));
    DrawAndRepaint(f.chart);
}

INSTANTIATE_TEST_SUITE_P(Rows, ToolFreesTable, testing::ValuesIn(ToolRows()),
                         [](const testing::TestParamInfo<TToolRow>& info) {
                             return Clean(info.param.cls->Name + "_" + info.param.event.event + "_Frees" +
                                          kToolVictimNames[info.param.victim]);
                         });

// --- functions ---

namespace {

enum TFunctionFired {
    ffClear,      // the filled series' OnClearValues, as the function starts again
    ffBeforeAdd,  // its OnBeforeAdd, for each result (OnAfterAdd waits for the whole fill)
    ffCalculate   // the custom function's OnCalculate
};
const char* const kFunctionFiredNames[] = {"OnClearValues", "OnBeforeAdd", "OnCalculate"};

enum TFunctionVictim {
    fvFilled,  // the series the function fills (the sender)
    fvBeside,  // a series filled from the same sources
    fvSource,  // a source it reads (what it was handed)
    fvChart    // the chart that owns them
};
const char* const kFunctionVictimNames[] = {"Filled", "Beside", "Source", "Chart"};

struct TFunctionRow {
    const TFunctionClass* cls;
    TFunctionFired fired;
    TFunctionVictim victim;
};

// The registered function classes, each once.
std::vector<const TFunctionClass*> FunctionClasses() {
    RegisterStandardSeriesTypes();
    RegisterStandardFunctionTypes();
    std::vector<const TFunctionClass*> out;
    std::set<std::string> seen;
    for (int i = 0; i < SeriesTypes().Count(); ++i)
        if (const TFunctionClass* c = SeriesTypes().GetItem(i)->FunctionClass; c && seen.insert(c->Name).second)
            out.push_back(c);
    return out;
}

std::vector<TFunctionRow> FunctionRows() {
    std::vector<TFunctionRow> rows;
    for (const TFunctionClass* cls : FunctionClasses()) {
        const bool custom = cls->Name == "TCustomPlotFunction";
        for (TFunctionFired fired : {ffClear, ffBeforeAdd, ffCalculate}) {
            if (fired == ffCalculate && !custom) continue;
            for (TFunctionVictim v : {fvFilled, fvBeside, fvSource, fvChart}) rows.push_back({cls, fired, v});
        }
    }
    return rows;
}

}  // namespace

class FunctionFreesTable : public testing::TestWithParam<TFunctionRow> {};

// Two sources of 6 points, two series each filled by a function of the
// class from both; a source then gains a point, and the chart draws.
TEST_P(FunctionFreesTable, TheChartGoesOnWithWhatIsLeft) {
    const TFunctionRow& r = GetParam();
    QPointer<TChart> chart = new TChart();
    auto end = qScopeGuard([&] { delete chart.data(); });
    chart->resize(400, 300);
    std::vector<TChartSeries*> sources, filled;
    for (int i = 0; i < 2; ++i) {
        auto* s = chart->CreateSeries<TLineSeries>();
        for (int k = 0; k < 6; ++k) s->AddPoint(k, 10 + k * (i + 1));
        sources.push_back(s);
    }
    for (int i = 0; i < 2; ++i) {
        auto* s = chart->CreateSeries<TLineSeries>();
        std::unique_ptr<TPlotFunction> fn = r.cls->Create();
        if (auto* c = dynamic_cast<TCustomPlotFunction*>(fn.get())) {
            c->SetNumPoints(8);
            c->OnCalculate = [](TCustomPlotFunction*, double x, double& y) { y = x * x; };
        }
        s->AttachFunction(std::move(fn));
        s->SetDataSource(sources[0]);
        s->AddDataSource(sources[1]);
        filled.push_back(s);
    }
    DrawAndRepaint(chart);
    TChartSeries* sender = filled[0];
    cb::rtl::TObjectRef<TChartSeries> doomed(r.victim == fvFilled   ? filled[0]
                                             : r.victim == fvBeside ? filled[1]
                                             : r.victim == fvSource ? sources[0]
                                                                    : nullptr);
    bool fired = false;
    auto free = [&] {
        if (fired) return;
        fired = true;
        if (r.victim == fvChart)
            delete chart.data();
        else
            delete doomed.Get();
    };
    switch (r.fired) {
    case ffClear:
        sender->OnClearValues = [free](TChartSeries*) { free(); };
        break;
    case ffBeforeAdd:
        sender->OnBeforeAdd = [free](TChartSeries*) {
            free();
            return true;
        };
        break;
    case ffCalculate:
        dynamic_cast<TCustomPlotFunction*>(sender->Function())->OnCalculate = [free](TCustomPlotFunction*, double x,
                                                                                     double& y) {
            free();
            y = x;
        };
        break;
    }
    sources[1]->AddPoint(6, 40);
    if (!fired && chart) sources[1]->NotifyDataChanged();
    DrawAndRepaint(chart);
    EXPECT_TRUE(fired) << "the function fired no " << kFunctionFiredNames[r.fired];
    if (chart && r.victim != fvChart) {
        EXPECT_FALSE(doomed);
        EXPECT_EQ(chart->NumberOfSeries(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FunctionFreesTable, testing::ValuesIn(FunctionRows()),
                         [](const testing::TestParamInfo<TFunctionRow>& info) {
                             return Clean(info.param.cls->Name + "_" + kFunctionFiredNames[info.param.fired] +
                                          "_Frees" + kFunctionVictimNames[info.param.victim]);
                         });

// A y = f(x) function with no source fills its series from its handler
// alone, each time a setting of it changes: a handler of that refill that
// frees the series (the sender) or the chart ends it, and what is left
// draws on.
TEST(FunctionFreesTable, WithoutSourcesTheRefillEndsWithWhatIsLeft) {
    for (TFunctionFired fired : {ffClear, ffBeforeAdd, ffCalculate})
        for (TFunctionVictim victim : {fvFilled, fvChart}) {
            SCOPED_TRACE(std::string(kFunctionFiredNames[fired]) + " frees " + kFunctionVictimNames[victim]);
            QPointer<TChart> chart = new TChart();
            auto end = qScopeGuard([&] { delete chart.data(); });
            chart->resize(400, 300);
            auto* other = chart->CreateSeries<TLineSeries>();
            for (int k = 0; k < 6; ++k) other->AddPoint(k, 10 + k);
            auto* s = chart->CreateSeries<TLineSeries>();
            auto owned = std::make_unique<TCustomPlotFunction>();
            TCustomPlotFunction* fn = owned.get();
            fn->SetNumPoints(8);
            fn->OnCalculate = [](TCustomPlotFunction*, double x, double& y) { y = x * x; };
            s->AttachFunction(std::move(owned));
            DrawAndRepaint(chart);
            ASSERT_EQ(s->PointCount(), 8);
            cb::rtl::TObjectRef<TChartSeries> filled(s);
            bool done = false;
            auto free = [&] {
                if (done) return;
                done = true;
                if (victim == fvChart)
                    delete chart.data();
                else
                    delete filled.Get();
            };
            switch (fired) {
            case ffClear:
                s->OnClearValues = [free](TChartSeries*) { free(); };
                break;
            case ffBeforeAdd:
                s->OnBeforeAdd = [free](TChartSeries*) {
                    free();
                    return true;
                };
                break;
            case ffCalculate:
                fn->OnCalculate = [free](TCustomPlotFunction*, double x, double& y) {
                    free();
                    y = x;
                };
                break;
            }
            fn->SetNumPoints(12);  // refills; the function may be gone after
            // What the handler freed goes once the calls are over.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(done);
            EXPECT_FALSE(filled);
            DrawAndRepaint(chart);
            if (chart) EXPECT_EQ(chart->NumberOfSeries(), 1);
        }
}

// The y = f(x) function's handler takes the function from its series (at its
// first call), puts another in its place (at its third) or changes the
// function's number of points (at every call): the refill under way ends,
// the function taken away is gone when asked again, and the series holds
// what its function now computes.
TEST(FunctionFreesTable, AHandlerThatTakesOrChangesTheFunctionEndsTheRefill) {
    enum TTake {
        tkDetach,
        tkReplace,
        tkNumPoints
    };
    for (const TTake take : {tkDetach, tkReplace, tkNumPoints}) {
        SCOPED_TRACE(take == tkDetach ? "DetachFunction" : take == tkReplace ? "AttachFunction" : "SetNumPoints(5)");
        QPointer<TChart> chart = new TChart();
        auto end = qScopeGuard([&] { delete chart.data(); });
        chart->resize(400, 300);
        auto* s = chart->CreateSeries<TLineSeries>();
        auto owned = std::make_unique<TCustomPlotFunction>();
        const cb::rtl::TObjectRef<TCustomPlotFunction> fn(owned.get());
        fn->SetNumPoints(8);
        fn->OnCalculate = [](TCustomPlotFunction*, double x, double& y) { y = x * x; };
        s->AttachFunction(std::move(owned));
        DrawAndRepaint(chart);
        ASSERT_EQ(s->PointCount(), 8);
        int calls = 0;
        cb::rtl::TObjectRef<TCustomPlotFunction> next;
        fn->OnCalculate = [&](TCustomPlotFunction* f, double x, double& y) {
            ++calls;
            y = x;
            if (take == tkDetach && calls == 1) s->DetachFunction();
            if (take == tkReplace && calls == 3) {
                auto other = std::make_unique<TCustomPlotFunction>();
                next = other.get();
                other->SetNumPoints(4);
                other->OnCalculate = [](TCustomPlotFunction*, double, double& v) { v = 1; };
                s->AttachFunction(std::move(other));
            }
            if (take == tkNumPoints) f->SetNumPoints(5);
        };
        fn->SetNumPoints(12);  // refills
        DrawAndRepaint(chart);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DrawAndRepaint(chart);
        ASSERT_TRUE(chart);
        switch (take) {
        case tkDetach:
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(fn);
            EXPECT_EQ(s->Function(), nullptr);
            break;
        case tkReplace:
            EXPECT_EQ(calls, 3);
            EXPECT_FALSE(fn);
            ASSERT_TRUE(next);
            EXPECT_EQ(s->Function(), next.Get());
            ASSERT_EQ(s->PointCount(), 4);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(s->YValues().Value(i), 1);
            break;
        case tkNumPoints:
            ASSERT_TRUE(fn);
            EXPECT_EQ(fn->NumPoints(), 5);
            ASSERT_EQ(s->PointCount(), 5);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(s->XValues().Value(i), i);
            break;
        }
    }
}

namespace {

// A line fed from a source through a function of the class, as the editors
// set one up.
TLineSeries* FedThrough(TChart& chart, const TFunctionClass& cls, TChartSeries& source) {
    auto* s = chart.CreateSeries<TLineSeries>();
    std::unique_ptr<TPlotFunction> fn = cls.Create();
    if (auto* c = dynamic_cast<TCustomPlotFunction*>(fn.get())) {
        c->SetNumPoints(8);
        c->OnCalculate = [](TCustomPlotFunction*, double x, double& y) { y = x * x; };
    }
    s->AttachFunction(std::move(fn));
    s->Function()->SetPeriod(2);
    s->SetDataSource(&source);
    return s;
}

std::vector<double> Values(TChartSeries& s) {
    std::vector<double> out;
    for (int i = 0; i < s.PointCount(); ++i) out.push_back(s.YValues().Value(i));
    return out;
}

}  // namespace

// Given itself, a function, the series it fills and that series' settings
// and points keep what they had: the series stays fed, through the same
// function, and follows its source as a twin that was never copied does.
TEST(AssignedItself, EveryFunctionClassAndTheSeriesItFillsKeepWhatTheyHad) {
    for (const TFunctionClass* cls : FunctionClasses()) {
        SCOPED_TRACE(cls->Name);
        TChart chart;
        chart.resize(300, 200);
        auto* source = chart.CreateSeries<TLineSeries>();
        for (int k = 0; k < 6; ++k) source->AddPoint(k, 10 + 3 * k);
        TLineSeries* s = FedThrough(chart, *cls, *source);
        TLineSeries* twin = FedThrough(chart, *cls, *source);
        TPlotFunction* fn = s->Function();

        fn->Assign(*fn);
        s->Assign(*s);
        s->AssignSettings(*s);
        s->CopyPointsFrom(*s);

        EXPECT_EQ(s->Function(), fn);
        EXPECT_EQ(fn->Period(), 2);
        ASSERT_EQ(s->DataSources().size(), 1u);
        EXPECT_EQ(s->DataSources()[0], source);
        EXPECT_EQ(Values(*s), Values(*twin));
        source->AddPoint(6, 40);
        EXPECT_EQ(Values(*s), Values(*twin));
        auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
        bitmap->Canvas().ReleasePainter();
    }
}
