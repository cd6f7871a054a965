// Every handler of the chart, of its series and of its tools, reached the way
// a user reaches it. A shown window holds a plain panel that owns a chart
// with a series of every registered series class and every registered tool.
// Each gesture below (paints, clicks on points, marks, the legend, an axis
// and the background, a double and a right click, drags that zoom and pan,
// the wheel, hovering, the mark tips' and the animation's timers, a sorted
// pie, a series fed from another, a function's refill, a series and the
// chart freed, whose destructors run handlers) is driven once with every handler
// recording that it ran; then, for each handler the gesture reached, the
// gesture is driven again with that handler freeing, at its first call, in
// turn: the object whose handler it is (the sender), its owner (for a series
// or a tool the chart; for the chart the plain panel, by deleteLater as Qt's
// rule has it for a plain widget), a sibling walked with it (another series,
// another tool; for the chart one of its series) and the series it was
// handed. The gesture runs to its end, what was freed goes once the calls
// are over, and the window goes on working. Under the sanitizers a read of
// what went shows as a use after free. CB_LIFETIME_CASES runs the cases
// whose name holds its text.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/StandardTools.h"
#include "chart/functions/CustomFunction.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/bar/CustomBarSeries.h"
#include "chart/series/line/CustomSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/AxisArrowTool.h"
#include "chart/tools/ChartTools.h"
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
#include "tests/chart/SeriesClasses.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace cb::chart;

namespace {

// Every handler of the chart (a test below keeps the lists whole).
#define CB_CHART_HANDLERS(X)                                                                                           \
    X(OnDblClick)                                                                                                      \
    X(OnScroll)                                                                                                        \
    X(OnUndoZoom)                                                                                                      \
    X(OnZoom)                                                                                                          \
    X(OnGetNextAxisLabel)                                                                                              \
    X(OnGetAxisLabel)                                                                                                  \
    X(OnAfterDraw)                                                                                                     \
    X(OnBeforeDrawAxes)                                                                                                \
    X(OnBeforeDrawChart)                                                                                               \
    X(OnBeforeDrawSeries)                                                                                              \
    X(OnPageChange)                                                                                                    \
    X(OnAllowScroll)                                                                                                   \
    X(OnClickAxis)                                                                                                     \
    X(OnClickBackground)                                                                                               \
    X(OnClickLegend)                                                                                                   \
    X(OnClickSeries)                                                                                                   \
    X(OnClickTitle)                                                                                                    \
    X(OnGetLegendPos)                                                                                                  \
    X(OnGetLegendRect)                                                                                                 \
    X(OnGetLegendText)

// Every handler of the series classes: the class that declares it.
#define CB_SERIES_HANDLERS(X)                                                                                          \
    X(TChartSeries, OnGetMarkText)                                                                                     \
    X(TChartSeries, OnGetValueText)                                                                                    \
    X(TChartSeries, OnBeforeAdd)                                                                                       \
    X(TChartSeries, OnAfterAdd)                                                                                        \
    X(TChartSeries, OnClearValues)                                                                                     \
    X(TChartSeries, BeforeDrawValues)                                                                                  \
    X(TChartSeries, AfterDrawValues)                                                                                   \
    X(TChartSeries, OnMouseEnter)                                                                                      \
    X(TChartSeries, OnMouseLeave)                                                                                      \
    X(TChartSeries, OnClick)                                                                                           \
    X(TChartSeries, OnDblClick)                                                                                        \
    X(TCustomBarSeries, OnGetBarStyle)                                                                                 \
    X(TCustomSeries, OnClickPointer)                                                                                   \
    X(TCustomSeries, OnGetPointerStyle)

// Every handler of the tool classes: the class that declares it.
#define CB_TOOL_HANDLERS(X)                                                                                            \
    X(TAnnotationTool, OnClick)                                                                                        \
    X(TRectangleTool, OnDragging)                                                                                      \
    X(TRectangleTool, OnResizing)                                                                                      \
    X(TAxisArrowTool, OnClick)                                                                                         \
    X(TColorBandTool, OnClick)                                                                                         \
    X(TColorLineTool, OnBeginDragLine)                                                                                 \
    X(TColorLineTool, OnDragLine)                                                                                      \
    X(TColorLineTool, OnEndDragLine)                                                                                   \
    X(TColorLineTool, OnEndDragInternal)                                                                               \
    X(TCursorTool, OnChange)                                                                                           \
    X(TCursorTool, OnSnapChange)                                                                                       \
    X(TDrawLineTool, OnNewLine)                                                                                        \
    X(TDrawLineTool, OnSelect)                                                                                         \
    X(TDrawLineTool, OnDragLine)                                                                                       \
    X(TDrawLineTool, OnDraggedLine)                                                                                    \
    X(TDrawLineTool, OnSelecting)                                                                                      \
    X(TMarksTipTool, OnGetText)                                                                                        \
    X(TNearestTool, OnChange)                                                                                          \
    X(TRotateTool, OnRotate)                                                                                           \
    X(TSeriesAnimationTool, OnStep)

enum TKind {
    kChart,
    kSeries,
    kTool
};

// One call of a handler: its name, the object whose handler it is and the
// series it was handed (none, or the sender itself, when it was handed none
// other).
struct TFired {
    std::string name;
    TKind kind;
    TChartSeries* series = nullptr;
    TPlotCustomTool* tool = nullptr;
    TChartSeries* handed = nullptr;
};
using TAct = std::function<void(TChartSeries* handed)>;

template <class T>
TChartSeries* SeriesIn(const T& arg) {
    if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, TChartSeries*>)
        return arg;
    else
        return nullptr;
}

// The value a handler leaves when it has nothing to say: "yes" to a
// question, else the type's own default.
template <class R>
R Default() {
    if constexpr (std::is_same_v<R, bool>)
        return true;
    else
        return R{};
}

// Sets handler to run act (handed the first series among its arguments)
// and leave every value it is handed as it was.
template <class R, class... A>
void Arm(std::function<R(A...)>& handler, TAct act) {
    handler = [act = std::move(act)](A... args) -> R {
        TChartSeries* handed = nullptr;
        ((handed = handed ? handed : SeriesIn(args)), ...);
        act(handed);
        if constexpr (!std::is_void_v<R>) return Default<R>();
    };
}
template <class... A>
void Arm(cb::rtl::TEvent<A...>& event, TAct act) {
    typename cb::rtl::TEvent<A...>::THandler handler;
    Arm(handler, std::move(act));
    event = handler;
}

using TRecord = std::function<void(const TFired&)>;

void ArmChart(TChart& chart, const TRecord& record) {
#define CB_ARM(name)                                                                                                   \
    Arm(chart.name, [record](TChartSeries* handed) { record({"TChart::" #name, kChart, nullptr, nullptr, handed}); });
    CB_CHART_HANDLERS(CB_ARM)
#undef CB_ARM
}

void ArmSeries(TChartSeries* series, const TRecord& record) {
#define CB_ARM(cls, name)                                                                                              \
    if (auto* s = dynamic_cast<cls*>(series))                                                                          \
        Arm(s->name, [record, series](TChartSeries* handed) {                                                          \
            record({#cls "::" #name, kSeries, series, nullptr, handed == series ? nullptr : handed});                  \
        });
    CB_SERIES_HANDLERS(CB_ARM)
#undef CB_ARM
}

void ArmTool(TPlotCustomTool* tool, const TRecord& record) {
#define CB_ARM(cls, name)                                                                                              \
    if (auto* t = dynamic_cast<cls*>(tool))                                                                            \
        Arm(t->name, [record, tool](TChartSeries* handed) { record({#cls "::" #name, kTool, nullptr, tool, handed}); });
    CB_TOOL_HANDLERS(CB_ARM)
#undef CB_ARM
}

std::vector<std::string> HandlerNames() {
    std::vector<std::string> names;
#define CB_NAME(name) names.push_back("TChart::" #name);
    CB_CHART_HANDLERS(CB_NAME)
#undef CB_NAME
#define CB_NAME(cls, name) names.push_back(#cls "::" #name);
    CB_SERIES_HANDLERS(CB_NAME)
    CB_TOOL_HANDLERS(CB_NAME)
#undef CB_NAME
    return names;
}

// A window holding a plain panel that owns the chart, and a line edit
// beside it. The chart has a series of each registered series class, with a
// few points and their marks shown, a title, a line series fed from the first one,
// and each registered tool class set up to work on the first series and the
// left axis.
struct TWorld {
    QWidget Top;
    QWidget* Panel = new QWidget(&Top);
    QLineEdit* Other = new QLineEdit(&Top);
    TChart* Chart = new TChart(Panel);
    QPointer<TChart> C{Chart};
    QPointer<QWidget> P{Panel};
    TChartSeries* Line = nullptr;  // the first series, a line
    TChartSeries* Bar = nullptr;
    TPieSeries* Pie = nullptr;
    TChartSeries* Fed = nullptr;       // fed from Line
    TChartSeries* Computed = nullptr;  // filled by a y = f(x) function
    std::vector<TChartSeries*> Series;
    std::vector<TPlotCustomTool*> Tools;
    // The click handlers let the press go on (as a caller's handler that
    // wants the chart's own zoom or pan does), for the gestures that zoom,
    // pan or scroll.
    bool LetGo = false;

    TWorld() {
        Top.resize(700, 520);
        Panel->setGeometry(10, 10, 660, 460);
        Chart->setGeometry(0, 0, 660, 460);
        Other->setGeometry(10, 480, 200, 24);
        Chart->SetView3D(false);
        Chart->Title().SetCaption("Title");
        for (const TSeriesClass* cls : charttest::RegisteredSeriesClasses()) {
            TChartSeries* s = Chart->AdoptSeries(cls->Create());
            // The same points in every world (a fresh series' samples
            // start from one seed): each gesture meets the same chart.
            s->AddSampleValues(5, false);
            s->Marks().SetVisible(true);
            Series.push_back(s);
            if (!Line && cls->Name == "TLineSeries") Line = s;
            if (!Bar && cls->Name == "TBarSeries") Bar = s;
            if (!Pie) Pie = dynamic_cast<TPieSeries*>(s);
        }
        Fed = Chart->AdoptSeries(charttest::RegisteredSeriesClasses().front()->Create());
        Fed->SetDataSource(Line);
        Series.push_back(Fed);
        Computed = Chart->AdoptSeries(charttest::RegisteredSeriesClasses().front()->Create());
        auto function = std::make_unique<TCustomPlotFunction>();
        function->SetNumPoints(6);
        function->OnCalculate = [](TCustomPlotFunction*, double x, double& y) { y = x; };
        Computed->AttachFunction(std::move(function));
        Series.push_back(Computed);
        RegisterStandardToolTypes();
        for (int i = 0; i < ToolTypes().Count(); ++i) {
            TPlotCustomTool* tool = Chart->Tools().AddTool(ToolTypes().GetItem(i)->Create().release());
            Tools.push_back(tool);
            SetUp(tool);
        }
        Top.show();
        if (!QTest::qWaitForWindowExposed(&Top)) ADD_FAILURE() << "the window shows";
        Top.activateWindow();
        if (!QTest::qWaitForWindowActive(&Top)) ADD_FAILURE() << "the window is active";
        // Every world starts with the pointer in the same place, away from
        // the chart, and its last click there, whatever the last one left
        // (a press where the last world's ended would read as a double
        // click).
        QTest::mouseMove(Window(), QPoint(695, 515));
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(695, 515));
        QCoreApplication::processEvents();
    }
    void SetUp(TPlotCustomTool* tool) {
        const double low = Line->PointY(1), high = Line->PointY(3);
        if (auto* t = dynamic_cast<TPlotCustomToolSeries*>(tool)) t->SetSeries(Line);
        if (auto* t = dynamic_cast<TPlotCustomToolAxis*>(tool)) t->SetAxis(&Chart->LeftAxis());
        if (auto* t = dynamic_cast<TCursorTool*>(tool)) t->SetFollowMouse(true);
        if (auto* t = dynamic_cast<TColorLineTool*>(tool)) t->SetValue((low + high) / 2);
        if (auto* t = dynamic_cast<TColorBandTool*>(tool)) {
            t->SetStartValue(std::min(low, high));
            t->SetEndValue(std::max(low, high));
        }
        if (auto* t = dynamic_cast<TDrawLineTool*>(tool))
            t->Lines().Add(Line->PointX(0), Line->PointY(0), Line->PointX(2), Line->PointY(2));
        if (auto* t = dynamic_cast<TAnnotationTool*>(tool)) {
            t->SetText("note");
            t->Shape().SetLeft(dynamic_cast<TRectangleTool*>(tool) ? 120 : 20);
            t->Shape().SetTop(20);
        }
        if (auto* t = dynamic_cast<TSeriesAnimationTool*>(tool)) {
            t->SetSteps(4);
            t->SetStepInterval(10);
        }
        if (auto* t = dynamic_cast<TExtraLegendTool*>(tool)) t->Legend().SetVisible(true);
    }
    ~TWorld() {
        delete C.data();
        delete P.data();
        cbtest::RunDeferredDeletes();
        // A tip a gesture showed is the application's, and outlives the
        // window: it goes before the next world.
        QToolTip::hideText();
        QCoreApplication::processEvents();
    }

    // The chart is there and not going.
    bool Here() const { return C && !cb::desktop::IsGone(C.data()); }
    QWindow* Window() { return Top.windowHandle(); }
    // A point of the chart in the window's coordinates (taken before the
    // gesture: the chart may go during it).
    QPoint At(int x, int y) const { return Chart->mapTo(&Top, QPoint(x, y)); }
    QPoint Point(TChartSeries* s, int index) const { return At(s->ScreenX(index), s->ScreenY(index)); }
    QPoint Mark(TChartSeries* s, int index) const {
        const TSeriesMarkPosition* p = s->Marks().Positions().PositionAt(index);
        if (!p) return Point(s, index);
        const TRect r = p->MarkRect();
        return At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    QPoint Legend() const {
        const TRect l = Chart->Legend().Bounds();
        return At((l.Left + l.Right) / 2, Chart->Legend().ItemsTop() + 3);
    }
    QPoint Axis() const {
        const TRect r = Chart->ChartRect();
        return At(Chart->LeftAxis().AxisLinePosition(), (r.Top + r.Bottom) / 2);
    }
    QPoint Background() const {
        const TRect r = Chart->ChartRect();
        return At(r.Right + 3, r.Bottom + 12);
    }
    // The first point, from the top left, where the chart finds kind (the
    // empty chart area: cpChartRect), in the window's coordinates; the
    // middle of the chart without one. Every world holds the same chart, so
    // the first world's answer serves them all.
    QPoint Find(TChartClickedPartStyle kind) const {
        static std::map<int, QPoint> found;
        if (const auto it = found.find(kind); it != found.end()) return At(it->second.x(), it->second.y());
        QPoint at(Chart->width() / 2, Chart->height() / 2);
        bool done = false;
        for (int y = 4; y < Chart->height() && !done; y += 6)
            for (int x = 4; x < Chart->width() && !done; x += 6)
                if (Chart->HitTest(x, y, false).Kind == kind) {
                    at = QPoint(x, y);
                    done = true;
                }
        if (!done) ADD_FAILURE() << "the chart shows nothing of kind " << kind;
        found[kind] = at;
        return At(at.x(), at.y());
    }
    QPoint Inside(double fx, double fy) const {
        const TRect r = Chart->ChartRect();
        return At(r.Left + int((r.Right - r.Left) * fx), r.Top + int((r.Bottom - r.Top) * fy));
    }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(Window(), button, {}, from);
        QTest::mouseMove(Window(), (from + to) / 2);
        QTest::mouseMove(Window(), to);
        QTest::mouseRelease(Window(), button, {}, to);
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(Window(), at);
        QTest::mouseClick(Window(), button, {}, at);
    }
    // A wheel notch over the chart, delivered as Qt delivers it.
    void Wheel(QPoint at, int delta) {
        if (!Here()) return;
        const QPoint local = Chart->mapFrom(&Top, at);
        QWheelEvent e(local, Chart->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Chart, &e);
    }
    // The gestures meant for the chart itself are driven with its tools
    // switched off, as its user would (a tool takes the clicks and drags it
    // works with).
    void ToolsOff() {
        for (TPlotCustomTool* t : Tools) t->SetActive(false);
    }
    // The paint on screen draws the chart anew, as after any change.
    void Paint() {
        Chart->Invalidate();
        Chart->repaint();
    }
    template <class T>
    T* Tool() const {
        for (TPlotCustomTool* t : Tools)
            if (auto* found = dynamic_cast<T*>(t)) return found;
        return nullptr;
    }
};

// The mark tips' pause: short where a gesture waits for the tips, and out
// of reach for the rest (a tip that shows, a window of its own under the
// pointer, would take the pointer from the chart in the middle of a click
// whenever a gesture runs slowly).
constexpr int kTipPause = 30;
constexpr int kNoTips = 600000;

struct TGesture {
    const char* name;
    std::function<void(TWorld&)> drive;
};

const std::vector<TGesture>& Gestures() {
    static const std::vector<TGesture> gestures = {
        {"paint", [](TWorld& w) { w.Paint(); }},
        {"paint into an image",
         [](TWorld& w) {
             auto bitmap = w.Chart->DrawToBitmap(clWhite, w.Chart->PanelRect());
             if (bitmap) bitmap->Canvas().ReleasePainter();
         }},
        {"click a point", [](TWorld& w) { w.Click(w.Point(w.Line, 2)); }},
        {"click a bar", [](TWorld& w) { w.Click(w.Point(w.Bar, 1)); }},
        {"click a mark", [](TWorld& w) { w.Click(w.Mark(w.Line, 3)); }},
        {"click the legend",
         [](TWorld& w) {
             w.ToolsOff();
             w.Click(w.Legend());
         }},
        {"click an axis",
         [](TWorld& w) {
             w.ToolsOff();
             w.Click(w.Axis());
         }},
        {"click the background",
         [](TWorld& w) {
             w.ToolsOff();
             w.Click(w.Background());
         }},
        {"click a tool's box",
         [](TWorld& w) {
             const TRect box = w.Tool<TAnnotationTool>()->LayoutBox();
             w.Click(w.At((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
         }},
        {"double click a point",
         [](TWorld& w) {
             w.ToolsOff();
             const QPoint at = w.Point(w.Line, 2);
             QTest::mouseMove(w.Window(), at);
             QTest::mouseDClick(w.Window(), Qt::LeftButton, {}, at);
         }},
        {"right click",
         [](TWorld& w) {
             w.ToolsOff();
             w.Click(w.Find(cpChartRect), Qt::RightButton);
         }},
        {"drag that zooms, then undo",
         [](TWorld& w) {
             w.ToolsOff();
             w.LetGo = true;
             const QPoint a = w.Find(cpChartRect);
             w.Drag(Qt::LeftButton, a, a + QPoint(150, 110));
             w.Drag(Qt::LeftButton, a + QPoint(10, 10), a);
         }},
        {"drag that pans",
         [](TWorld& w) {
             w.ToolsOff();
             w.LetGo = true;
             const QPoint a = w.Find(cpChartRect);
             w.Drag(Qt::RightButton, a, a + QPoint(60, 40));
         }},
        {"drag the colour line",
         [](TWorld& w) {
             const int y = w.Chart->LeftAxis().PixelOfValue(w.Tool<TColorLineTool>()->Value());
             const int x = w.Chart->mapFrom(&w.Top, w.Find(cpChartRect)).x();
             w.Drag(Qt::LeftButton, w.At(x, y), w.At(x, y + 25));
         }},
        {"drag the rectangle",
         [](TWorld& w) {
             const TRect box = w.Tool<TRectangleTool>()->LayoutBox();
             const QPoint at = w.At((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
             w.Drag(Qt::LeftButton, at, at + QPoint(20, 15));
         }},
        {"drag a drawn line",
         [](TWorld& w) {
             const QPoint middle = (w.Point(w.Line, 0) + w.Point(w.Line, 2)) / 2;
             w.Drag(Qt::LeftButton, middle, middle + QPoint(10, 30));
         }},
        {"draw a line",
         [](TWorld& w) {
             const QPoint a = w.Find(cpChartRect);
             w.Drag(Qt::LeftButton, a, a + QPoint(80, 50));
         }},
        {"wheel",
         [](TWorld& w) {
             w.LetGo = true;
             const QPoint at = w.Find(cpChartRect);
             for (const int delta : {-120, -120, 120}) w.Wheel(at, delta);
         }},
        {"hover over points and marks, waiting for tips",
         [](TWorld& w) {
             const std::vector<QPoint> stops = {w.Point(w.Line, 1), w.Mark(w.Line, 2), w.Point(w.Bar, 3),
                                                w.Inside(0.9, 0.1)};
             TMarksTipTool::SetMouseDelay(kNoTips);
             for (const QPoint& at : stops) {
                 QTest::mouseMove(w.Window(), at);
                 QTest::qWait(kTipPause + 60);
             }
             TMarksTipTool::SetMouseDelay(kNoTips);
         }},
        {"play the animation",
         [](TWorld& w) {
             w.Tool<TSeriesAnimationTool>()->Play();
             QTest::qWait(200);
         }},
        {"sort a pie, then paint",
         [](TWorld& w) {
             w.Pie->PieValues().SetOrder(loDescending);
             w.Paint();
         }},
        {"refill a series that feeds another", [](TWorld& w) { w.Line->FillSampleValues(6); }},
        {"change a function's number of points",
         [](TWorld& w) { dynamic_cast<TCustomPlotFunction*>(w.Computed->Function())->SetNumPoints(7); }},
        {"free a series", [](TWorld& w) { delete w.Bar; }},
        {"free the chart", [](TWorld& w) { delete w.Chart; }},
        {"resize", [](TWorld& w) { w.Chart->resize(520, 380); }},
    };
    return gestures;
}

bool Chosen(const std::string& name) {
    const QString only = qEnvironmentVariable("CB_LIFETIME_CASES");
    return only.isEmpty() || QString::fromStdString(name).contains(only);
}

// Arms every handler of the chart, its series and its tools.
void ArmEvery(TWorld& w, const TRecord& record) {
    const TRecord then = [&w, record](const TFired& f) {
        record(f);
        if (w.LetGo && f.kind != kTool && f.name.find("Click") != std::string::npos && w.Here())
            w.Chart->SetCancelMouse(false);
    };
    ArmChart(*w.Chart, then);
    for (TChartSeries* s : w.Series) ArmSeries(s, then);
    // The function's handler counts as its series'.
    if (auto* f = dynamic_cast<TCustomPlotFunction*>(w.Computed->Function()))
        Arm(f->OnCalculate, [then, s = w.Computed](TChartSeries*) {
            then({"TCustomPlotFunction::OnCalculate", kSeries, s, nullptr, nullptr});
        });
    for (TPlotCustomTool* t : w.Tools) ArmTool(t, then);
}

// Drives a gesture, then lets the loop run as the program's would.
void Drive(TWorld& w, const TGesture& gesture) {
    gesture.drive(w);
    QCoreApplication::processEvents();
}

// What a gesture reaches: each handler, and whether some call of it was
// handed a series other than its sender.
using TReached = std::map<std::string, bool>;

std::map<std::string, TReached> Reached() {
    std::map<std::string, TReached> reached;
    for (const TGesture& gesture : Gestures()) {
        TReached& names = reached[gesture.name];
        bool driving = true;  // what the world's end reaches is no gesture's
        TWorld w;
        ArmEvery(w, [&names, &driving](const TFired& f) {
            if (driving) names[f.name] |= f.handed != nullptr;
        });
        Drive(w, gesture);
        driving = false;
    }
    return reached;
}

enum TVictim {
    vSender,
    vOwner,
    vSibling,
    vHanded,
    vFunction  // the function whose handler it is
};
const char* const kVictimNames[] = {" frees the sender", " frees the owner", " frees a sibling",
                                    " frees what it was handed", " frees its function"};
const char* const kFunctionHandler = "TCustomPlotFunction::OnCalculate";

// Another series of the chart than s, or another tool than t.
TChartSeries* SiblingOf(const TWorld& w, const TChartSeries* s) {
    for (TChartSeries* other : w.Series)
        if (other != s && w.Chart->SeriesList().IndexOf(other) >= 0) return other;
    return nullptr;
}
TPlotCustomTool* SiblingOf(const TWorld& w, const TPlotCustomTool* t) {
    const std::vector<TPlotCustomTool*> listed = w.Chart->Tools().Items();
    for (TPlotCustomTool* other : w.Tools)
        if (other != t && std::find(listed.begin(), listed.end(), other) != listed.end()) return other;
    return nullptr;
}

}  // namespace

// The lists above name every handler the chart's, the series' and the
// tools' classes declare.
TEST(ChartHandlerPathsGenerated, TheListsHoldEveryHandler) {
    static const QRegularExpression declaration(
        R"(^\s*(?:std::function<[^;{}]*?>|cb::rtl::TEvent<[^;{}]*?>|T\w+)\s+((?:On|BeforeDraw|AfterDraw)\w*(?:\s*,\s*\w+)*)\s*;)",
        QRegularExpression::MultilineOption);
    auto declared = [](const QStringList& headers) {
        std::multiset<std::string> names;
        for (const QString& header : headers) {
            QFile file(QStringLiteral(CB_SOURCE_DIR "/") + header);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << header.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = declaration.globalMatch(text); it.hasNext();)
                for (const QString& name : it.next().captured(1).split(',')) names.insert(name.trimmed().toStdString());
        }
        return names;
    };
    auto listed = [](const std::string& prefix) {
        std::multiset<std::string> names;
        for (const std::string& name : HandlerNames())
            if (name.rfind(prefix, 0) == 0) names.insert(name.substr(name.find("::") + 2));
        return names;
    };
    auto under = [](const QString& folder, const QStringList& except) {
        QStringList headers;
        QDirIterator it(QStringLiteral(CB_SOURCE_DIR "/") + folder, {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(QStringLiteral(CB_SOURCE_DIR)).relativeFilePath(it.next());
            if (!except.contains(path)) headers << path;
        }
        return headers;
    };
    const QStringList chart = {"chart/panel/CustomPlotPanel.h", "chart/panel/CustomPlotPanelExtended.h",
                               "chart/panel/ChartPanel.h",      "chart/axis/AxisChart.h",
                               "chart/series/SeriesChart.h",    "chart/tools/CustomAxisPanel.h",
                               "chart/component/AxisPanel.h",   "chart/component/CustomChart.h",
                               "chart/component/Chart.h"};
    EXPECT_EQ(listed("TChart::"), declared(chart));
    std::multiset<std::string> series;
    for (const std::string& name : HandlerNames())
        if (name.rfind("TChart::", 0) != 0 && name.find("Series::") != std::string::npos)
            series.insert(name.substr(name.find("::") + 2));
    EXPECT_EQ(series, declared(under("chart/series", {"chart/series/SeriesChart.h"})));
    std::multiset<std::string> tools;
    for (const std::string& name : HandlerNames())
        if (name.find("Tool::") != std::string::npos) tools.insert(name.substr(name.find("::") + 2));
    EXPECT_EQ(tools, declared(under("chart/tools", {"chart/tools/CustomAxisPanel.h"}) +
                              QStringList{"chart/component/ExtraLegendTool.h"}));
}

TEST(ChartHandlerPathsGenerated, EveryHandlerAGestureReachesMayFreeWhatItWorksOn) {
    const int pause = TMarksTipTool::MouseDelay();
    TMarksTipTool::SetMouseDelay(kNoTips);
    const auto restore = qScopeGuard([pause] { TMarksTipTool::SetMouseDelay(pause); });
    const auto reached = Reached();
    std::set<std::string> any;
    int cases = 0;
    for (const TGesture& gesture : Gestures()) {
        const TReached& names = reached.at(gesture.name);
        EXPECT_FALSE(names.empty()) << gesture.name << " reaches a handler";
        for (const auto& [handler, handed] : names) {
            any.insert(handler);
            for (const TVictim victim : {vSender, vOwner, vSibling, vHanded, vFunction}) {
                if (victim == vHanded && !handed) continue;
                // The chart going is neither freed again nor walked here: a
                // handler its going runs frees the series or tool going (the
                // sender) or what it was handed.
                if (std::string(gesture.name) == "free the chart" &&
                    (victim == vOwner || victim == vSibling ||
                     (victim == vSender && handler.rfind("TChart::", 0) == 0)))
                    continue;
                if (victim == vFunction && handler != kFunctionHandler) continue;
                const std::string name = std::string(gesture.name) + ": " + handler + kVictimNames[victim];
                if (!Chosen(name)) continue;
                SCOPED_TRACE(name);
                ++cases;
                int freed = 0;
                cb::rtl::TObjectRef<TChartSeries> goneSeries;
                cb::rtl::TObjectRef<TPlotCustomTool> goneTool;
                cb::rtl::TObjectRef<TPlotFunction> goneFunction;
                bool chartGoes = false;
                bool driving = true;  // the world's end frees nothing more
                TWorld w;
                ArmEvery(w, [&](const TFired& f) {
                    if (!driving || f.name != handler || freed) return;
                    if (victim == vHanded && !f.handed) return;
                    ++freed;
                    switch (victim) {
                    case vSender:
                        if (f.kind == kSeries) {
                            goneSeries = f.series;
                            delete f.series;
                        } else if (f.kind == kTool) {
                            goneTool = f.tool;
                            delete f.tool;
                        } else {
                            chartGoes = true;
                            delete w.C.data();
                        }
                        break;
                    case vOwner:
                        chartGoes = true;
                        // The panel is a plain toolkit widget: Qt's rule
                        // frees it from inside events by deleteLater, and
                        // the chart goes with it.
                        if (f.kind == kChart)
                            w.P->deleteLater();
                        else
                            delete w.C.data();
                        break;
                    case vSibling:
                        if (f.kind == kTool) {
                            goneTool = SiblingOf(w, f.tool);
                            delete goneTool.Get();
                        } else {
                            goneSeries = SiblingOf(w, f.series);
                            delete goneSeries.Get();
                        }
                        break;
                    case vHanded:
                        goneSeries = f.handed;
                        delete f.handed;
                        break;
                    case vFunction:
                        goneFunction = f.series->Function();
                        delete goneFunction.Get();
                        break;
                    }
                });
                Drive(w, gesture);
                // A paint the gesture asked for comes when the toolkit's
                // loop gets to it.
                if (!freed) (void)QTest::qWaitFor([&] { return freed > 0; }, 300);
                driving = false;
                EXPECT_EQ(freed, 1) << "the handler ran";
                cbtest::RunDeferredDeletes();
                EXPECT_FALSE(goneSeries.Get()) << "the series went";
                EXPECT_FALSE(goneTool.Get()) << "the tool went";
                EXPECT_FALSE(goneFunction.Get()) << "the function went";
                // Asked again, the series the function filled has none.
                if (victim == vFunction && w.C) EXPECT_EQ(w.Computed->Function(), nullptr);
                if (chartGoes) {
                    EXPECT_TRUE(w.C.isNull()) << "the chart went once the calls were over";
                }
                EXPECT_EQ(w.P.isNull(), victim == vOwner && handler.rfind("TChart::", 0) == 0);
                // The chart, when still there, paints what is left, and the
                // window goes on: its other widget takes the keys.
                if (w.C) {
                    w.Chart->repaint();
                    QCoreApplication::processEvents();
                }
                w.Other->setFocus();
                w.Other->clear();
                QTest::keyClicks(w.Other, "ok");
                EXPECT_EQ(w.Other->text(), QStringLiteral("ok"));
            }
        }
    }
    std::string list;
    for (const std::string& name : HandlerNames())
        if (!any.count(name)) list += " " + name;
    std::printf("%d cases; handlers no gesture here reaches:%s\n", cases, list.c_str());
}
