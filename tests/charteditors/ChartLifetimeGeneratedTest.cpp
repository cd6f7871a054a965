// What outlives its object beyond the chart editor, with the cases generated
// from what the program registers: every tool class in the middle of its
// drag on the chart (pressed, the object freed from a timer, moved,
// released, all through the chart's own mouse events), every export format
// with its options form and its save dialog, the print previewer, the export
// dialog, the program's chart view while Print Graph and Export are up, the
// chart scroll bars on a chart (each of the chart's events they hook, each
// way a bar or the chart ends, in every order) and the series animation
// tool (each way its series, its chart or itself ends or changes, from a
// step and between steps). Each object kind is freed at each moment (before,
// while shown, inside each modal loop). Under the sanitizers a reference kept to the freed object
// shows as a use after free; CB_LIFETIME_CASES runs the cases whose name
// holds its text.
#include "ChartEditorTestSupport.h"
#include "tests/common/TestSupport.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/controls/ChartScrollBar.h"
#include "chartexport/core/PlotExportFormat.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/ChartPreviewer.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::chartexport;

namespace {

bool Chosen(const std::string& name) {
    const QString only = qEnvironmentVariable("CB_LIFETIME_CASES");
    std::fprintf(stderr, "case %s\n", name.c_str());
    return only.isEmpty() || QString::fromStdString(name).contains(only);
}

// A chart with three series whose marks show, and a custom axis the first
// series is drawn against.
struct TDragWorld {
    std::unique_ptr<TChart> Chart = cbtest::MakeSampleChart();
    TChartAxis* Custom = nullptr;
    TDragWorld() {
        while (Chart->NumberOfSeries() > 3) delete Chart->SeriesAt(Chart->NumberOfSeries() - 1);
        for (int i = 0; i < Chart->NumberOfSeries(); ++i) Chart->SeriesAt(i)->Marks().SetVisible(true);
        Custom = Chart->CustomAxes().Add();
        Chart->SeriesAt(0)->SetCustomVertAxis(Custom);
        Chart->resize(600, 400);
        Chart->show();
        Paint();
    }
    // Paints at once: the marks record their positions as they are drawn.
    void Paint() {
        (void)Chart->grab();
        QCoreApplication::processEvents();
    }
    // A point over a mark of the first series (drawn at the last paint).
    QPoint OverAMark() const {
        TSeriesMarksPositions& positions = Chart->SeriesAt(0)->Marks().Positions();
        for (int i = 0; i < positions.Count(); ++i)
            if (TSeriesMarkPosition* p = positions.PositionAt(i)) {
                const TRect r = p->MarkRect();
                return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
            }
        return Chart->rect().center();
    }
};

struct TDragKind {
    const char* Name;
    std::function<void(TDragWorld&)> Free;
};

const std::vector<TDragKind>& DragKinds() {
    static const std::vector<TDragKind> kinds = {
        // A live view's refresh: the series emptied and filled again.
        {"Refill",
         [](TDragWorld& w) {
             for (int i = 0; i < w.Chart->NumberOfSeries(); ++i) {
                 TChartSeries* s = w.Chart->SeriesAt(i);
                 s->RemoveAllPoints();
                 for (int p = 0; p < 5; ++p) s->AddValue(20 + p, std::string(1, char('k' + p)));
             }
         }},
        {"Series", [](TDragWorld& w) { delete w.Chart->SeriesAt(0); }},
        {"CustomAxis", [](TDragWorld& w) { w.Chart->CustomAxes().Delete(0); }},
    };
    return kinds;
}

class ChartToolsLifetime : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool kRegistered = (cb::app::RegisterProgramTypes(), true);
        (void)kRegistered;
    }
};

// Every registered tool class, pressed over a mark, on the custom axis and
// in the middle of the chart; the object goes from a timer before the moves.
TEST_F(ChartToolsLifetime, FreedInTheMiddleOfEachToolsDrag) {
    int cases = 0;
    for (int t = 0; t < ToolTypes().Count(); ++t) {
        const TToolClass& cls = *ToolTypes().GetItem(t);
        for (const TDragKind& kind : DragKinds()) {
            const std::string name = "Tool." + cls.Name + "/" + kind.Name;
            if (!Chosen(name)) continue;
            SCOPED_TRACE(name);
            ++cases;
            TDragWorld w;
            TPlotCustomTool* tool = w.Chart->Tools().AddTool(cls.Create().release());
            if (auto* st = dynamic_cast<TPlotCustomToolSeries*>(tool)) st->SetSeries(w.Chart->SeriesAt(0));
            if (auto* at = dynamic_cast<TPlotCustomToolAxis*>(tool)) at->SetAxis(w.Custom);
            w.Paint();
            const QPoint axisAt(w.Custom->AxisLinePosition(), (w.Custom->StartPixel() + w.Custom->EndPixel()) / 2);
            for (const QPoint at : {w.OverAMark(), axisAt, w.Chart->rect().center()}) {
                QTest::mousePress(w.Chart.get(), Qt::LeftButton, {}, at);
                QTimer::singleShot(0, [&] { kind.Free(w); });
                QCoreApplication::processEvents();
                for (int step = 1; step <= 3; ++step) {
                    QTest::mouseMove(w.Chart.get(), at + QPoint(7 * step, 5 * step));
                    QCoreApplication::processEvents();
                }
                QTest::mouseRelease(w.Chart.get(), Qt::LeftButton, {}, at + QPoint(21, 15));
                w.Paint();
                // Put back what went, for the next press.
                while (w.Chart->NumberOfSeries() < 3) {
                    TChartSeries* s = DuplicateSeries(*w.Chart->SeriesAt(w.Chart->NumberOfSeries() - 1));
                    s->Marks().SetVisible(true);
                }
                if (w.Chart->CustomAxes().Count() == 0) {
                    w.Custom = w.Chart->CustomAxes().Add();
                    w.Chart->SeriesAt(0)->SetCustomVertAxis(w.Custom);
                }
                w.Paint();
            }
        }
    }
    std::printf("%d tool classes, %zu kinds; %d cases\n", ToolTypes().Count(), DragKinds().size(), cases);
    EXPECT_GT(cases, 0);
}

// --- the chart scroll bar ---

// A shown line chart of 100 points with its own handler on each event the
// bars hook, counting the calls.
struct TBarWorld {
    std::unique_ptr<TChart> Chart = std::make_unique<TChart>();
    std::unique_ptr<TChart> Other = std::make_unique<TChart>();
    std::array<std::unique_ptr<cb::charteditors::TChartScrollBar>, 2> Bars;
    std::map<std::string, int> Handled;
    TBarWorld() {
        for (TChart* c : {Chart.get(), Other.get()}) {
            c->resize(500, 350);
            c->SetView3D(false);
            auto* s = c->CreateSeries<TLineSeries>();
            for (int i = 0; i < 100; ++i) s->AddPoint(i, i % 7);
            c->show();
        }
        Chart->OnPageChange = [this](TCustomAxisPanel*) { ++Handled["PageChange"]; };
        Chart->OnScroll = [this](TCustomPlotPanelExtended*) { ++Handled["Scroll"]; };
        Chart->OnZoom = [this](TCustomPlotPanelExtended*) { ++Handled["Zoom"]; };
        Chart->OnUndoZoom = [this](TCustomPlotPanelExtended*) { ++Handled["UndoZoom"]; };
        for (int i = 0; i < 2; ++i) {
            Bars[std::size_t(i)] = std::make_unique<cb::charteditors::TChartScrollBar>();
            Bars[std::size_t(i)]->setOrientation(i == 0 ? Qt::Horizontal : Qt::Vertical);
            Bars[std::size_t(i)]->SetChart(Chart.get());
        }
        (void)Chart->grab();
    }
};

struct TBarEvent {
    const char* Name;
    std::function<void(TChart&)> Raise;
};

// The chart's events the bar hooks, raised as the chart raises them.
const std::vector<TBarEvent>& BarEvents() {
    static const std::vector<TBarEvent> events = {
        {"PageChange",
         [](TChart& c) {
             c.SetMaxPointsPerPage(10);
             c.SetPage(c.Page() == 1 ? 2 : 1);
             c.SetMaxPointsPerPage(0);
         }},
        {"Scroll",
         [](TChart& c) {
             const QPoint from = c.rect().center();
             QTest::mousePress(&c, Qt::RightButton, {}, from);
             for (int step = 1; step <= 3; ++step) QTest::mouseMove(&c, from - QPoint(15 * step, 0));
             QTest::mouseRelease(&c, Qt::RightButton, {}, from - QPoint(45, 0));
         }},
        {"Zoom", [](TChart& c) { c.ZoomAxesToValues(0, 99, 20, 40, 1, 3, 1, 3); }},
        {"UndoZoom", [](TChart& c) { c.UndoZoom(); }},
    };
    return events;
}

struct TBarEnd {
    const char* Name;
    std::function<void(TBarWorld&, int)> End;
};

const std::vector<TBarEnd>& BarEnds() {
    static const std::vector<TBarEnd> ends = {
        {"freed", [](TBarWorld& w, int i) { w.Bars[std::size_t(i)].reset(); }},
        {"detached", [](TBarWorld& w, int i) { w.Bars[std::size_t(i)]->SetChart(nullptr); }},
        {"moved", [](TBarWorld& w, int i) { w.Bars[std::size_t(i)]->SetChart(w.Other.get()); }},
    };
    return ends;
}

// Two bars on one chart (one for each direction) end each way, either one
// first, and the chart goes before, between or after them; after every step
// each event runs the chart's own handler once and moves the bars still on
// the chart, and reaches no bar that went.
TEST(ChartScrollBarLifetime, BarsAndTheirChartEndInEveryOrder) {
    int cases = 0;
    for (const TBarEnd& first : BarEnds())
        for (const TBarEnd& second : BarEnds())
            for (const int firstBar : {0, 1})
                for (int chartGoesAt = 0; chartGoesAt <= 3; ++chartGoesAt) {
                    const std::string name = std::string("ScrollBar/") + (firstBar == 0 ? "horizontal " : "vertical ") +
                                             first.Name + ", then " + second.Name + ", chart gone at step " +
                                             std::to_string(chartGoesAt);
                    if (!Chosen(name)) continue;
                    SCOPED_TRACE(name);
                    ++cases;
                    TBarWorld w;
                    std::vector<std::function<void()>> steps = {[&] { first.End(w, firstBar); },
                                                                [&] { second.End(w, 1 - firstBar); }};
                    steps.insert(steps.begin() + std::min(chartGoesAt, 2), [&] { w.Chart.reset(); });
                    if (chartGoesAt == 3) steps.pop_back();  // the chart lives on
                    for (const auto& step : steps) {
                        step();
                        QCoreApplication::processEvents();
                        if (!w.Chart) continue;
                        for (const TBarEvent& e : BarEvents()) {
                            const int before = w.Handled[e.Name];
                            e.Raise(*w.Chart);
                            EXPECT_GT(w.Handled[e.Name], before) << e.Name;
                            if (e.Name != std::string("Zoom") && e.Name != std::string("UndoZoom")) continue;
                            for (const auto& bar : w.Bars)
                                if (bar && bar->Chart() == w.Chart.get()) {
                                    const int whole = bar->Max() - bar->Min() + 1;
                                    if (e.Name == std::string("Zoom"))
                                        EXPECT_LT(bar->PageSize(), whole) << "a bar on the chart follows its zoom";
                                    else
                                        EXPECT_EQ(bar->PageSize(), whole) << "a bar on the chart follows its undo";
                                }
                        }
                    }
                    // A bar moved to the other chart follows that one alone.
                    for (const auto& bar : w.Bars)
                        if (bar && bar->Chart() == w.Other.get()) {
                            w.Other->ZoomAxesToValues(0, 99, 20, 40, 1, 3, 1, 3);
                            EXPECT_LT(bar->PageSize(), bar->Max() - bar->Min() + 1);
                            w.Other->UndoZoom();
                        }
                }
    std::printf("%zu events, %zu ends; %d cases\n", BarEvents().size(), BarEnds().size(), cases);
    EXPECT_GT(cases, 0);
}

// --- the series animation tool ---

struct TAnimationWorld {
    std::unique_ptr<TChart> Chart = std::make_unique<TChart>();
    TLineSeries* Series = nullptr;
    TLineSeries* Spare = nullptr;
    TSeriesAnimationTool* Tool = nullptr;
    TAnimationWorld() {
        Chart->resize(500, 350);
        Series = Chart->CreateSeries<TLineSeries>();
        for (double v : {10, 20, 30, 40}) Series->AddValue(v);
        Spare = Chart->CreateSeries<TLineSeries>();
        for (double v : {1, 2}) Spare->AddValue(v);
        Tool = new TSeriesAnimationTool();
        Chart->Tools().AddTool(Tool);
        Tool->SetSeries(Series);
        Tool->SetSteps(8);
        Tool->SetLoop(salCircular);
        Chart->show();
    }
};

std::vector<double> ValuesOf(TChartSeries& s) {
    std::vector<double> v;
    for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.MandatoryList().Value(i));
    return v;
}

struct TAnimationEnd {
    const char* Name;
    std::function<void(TAnimationWorld&)> Apply;
    // The series' values after (none: not checked: the series went, or
    // points went and the others stay where the animation had them).
    std::optional<std::vector<double>> Expected;
};

// Each way the tool's series, its chart or the tool itself ends or changes.
const std::vector<TAnimationEnd>& AnimationEnds() {
    static const std::vector<TAnimationEnd> ends = {
        {"SeriesFreed",
         [](TAnimationWorld& w) {
             delete w.Series;
             w.Series = nullptr;
         },
         std::nullopt},
        {"ChartFreed",
         [](TAnimationWorld& w) {
             w.Chart.reset();
             w.Series = nullptr;
             w.Tool = nullptr;
         },
         std::nullopt},
        {"ToolFreed",
         [](TAnimationWorld& w) {
             delete w.Tool;
             w.Tool = nullptr;
         },
         std::vector<double>{10, 20, 30, 40}},
        {"Stopped", [](TAnimationWorld& w) { w.Tool->Stop(); }, std::vector<double>{10, 20, 30, 40}},
        {"AnotherSeries", [](TAnimationWorld& w) { w.Tool->SetSeries(w.Spare); }, std::vector<double>{10, 20, 30, 40}},
        {"Refilled",
         [](TAnimationWorld& w) {
             w.Series->RemoveAllPoints();
             for (double v : {1000, 1001, 1002}) w.Series->AddValue(v);
         },
         std::vector<double>{1000, 1001, 1002}},
        {"Cleared", [](TAnimationWorld& w) { w.Series->RemoveAllPoints(); }, std::vector<double>{}},
        {"PointDeleted", [](TAnimationWorld& w) { w.Series->DeletePoint(3); }, std::nullopt},
        {"ValueSet", [](TAnimationWorld& w) { w.Series->MandatoryList().SetValue(1, 99); },
         std::vector<double>{10, 99, 30, 40}},
    };
    return ends;
}

// The animation's series, chart or tool ends or changes from a step's
// handler or between two steps: nothing reaches what went, the animation
// stops, the series' update hold is released, and the series holds what it
// now should.
TEST(SeriesAnimationLifetime, EachWayTheSeriesTheChartOrTheToolEnds) {
    int cases = 0;
    for (const TAnimationEnd& end : AnimationEnds())
        for (const bool fromStep : {true, false}) {
            const std::string name =
                std::string("Animation/") + end.Name + (fromStep ? "/from a step" : "/between steps");
            if (!Chosen(name)) continue;
            SCOPED_TRACE(name);
            ++cases;
            TAnimationWorld w;
            QPointer<TChart> chart(w.Chart.get());
            cb::rtl::TObjectRef<TSeriesAnimationTool> tool(w.Tool);
            cb::rtl::TObjectRef<TChartSeries> series(w.Series);
            w.Tool->SetStepInterval(fromStep ? 0 : 5);
            int steps = 0;
            bool done = false;
            w.Tool->OnStep = [&](TSeriesAnimationTool*, int) {
                if (++steps == 3 && fromStep && !done) {
                    done = true;
                    end.Apply(w);
                }
            };
            w.Tool->Play();
            if (!fromStep) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return steps >= 3; }, 5000));
                done = true;
                end.Apply(w);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return !tool || !tool->Running(); }, 5000));
            const int after = steps;
            QTest::qWait(30);
            EXPECT_EQ(steps, after) << "the animation went on";
            if (chart) (void)chart->grab();
            if (!series) continue;
            EXPECT_FALSE(series->UpdatesHeld());
            if (end.Expected) {
                EXPECT_EQ(ValuesOf(*series), *end.Expected);
            }
        }
    std::printf("%zu ways; %d cases\n", AnimationEnds().size(), cases);
    EXPECT_GT(cases, 0);
}

// --- export formats, the previewer and the export dialog ---

// Deals with the next modal window from inside its loop.
void InsideNextModal(std::function<void(QPointer<QWidget>)> act) {
    cbtest::OnNextModal([act = std::move(act)](QWidget* w) { act(QPointer<QWidget>(w)); });
}

// Chooses a file in a save dialog still up, else does nothing.
void ChooseFile(QPointer<QWidget> w, const std::string& file) {
    auto* dialog = qobject_cast<QFileDialog*>(w.data());
    if (!dialog || !dialog->isVisible()) return;
    dialog->selectFile(QString::fromStdString(file));
    // As OK would, without the dialog's own checks of the name.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

class ChartExportLifetime : public ChartToolsLifetime {
protected:
    cbtest::TempDir dir;
};

// Every registered format: its options form shown while the chart goes, then
// its save dialog (through the program's own routine) while the chart goes.
TEST_F(ChartExportLifetime, EachFormatsOptionsAndSaveDialogWhileTheChartGoes) {
    int cases = 0;
    for (TPlotExportFormatClass cls : ExportFormatList()) {
        const std::string ext = cls()->FileExtension();
        if (Chosen("Format." + ext + "/options")) {
            ++cases;
            auto chart = cbtest::MakeSampleChart();
            std::unique_ptr<TPlotExportFormat> format = cls();
            format->Panel = chart.get();
            if (QWidget* options = format->Options(true)) {
                options->show();
                chart.reset();
                options->repaint();
                QCoreApplication::processEvents();
                for (QWidget* child : options->findChildren<QWidget*>())
                    if (child->isVisible()) child->repaint();
            }
            chart.reset();
            try {
                format->SaveToFile(dir.file("gone." + ext));
                ADD_FAILURE() << "a format whose chart went saved";
            } catch (const EExportError& e) {
                EXPECT_EQ(std::string(e.what()), kChartGoneText) << ext;
            }
            EXPECT_FALSE(std::filesystem::exists(dir.file("gone." + ext)));
        }
        if (Chosen("Format." + ext + "/save-dialog")) {
            ++cases;
            auto chart = cbtest::MakeSampleChart();
            chart->show();
            TChart* raw = chart.get();
            const std::string file = dir.file("saved." + ext);
            InsideNextModal([&](QPointer<QWidget> w) {
                chart.reset();
                QCoreApplication::processEvents();
                ChooseFile(w, file);
            });
            SaveChartWithDialog(cls, raw);
            EXPECT_EQ(chart, nullptr);
            EXPECT_FALSE(std::filesystem::exists(file)) << ext;
        }
    }
    std::printf("%zu formats; %d cases\n", ExportFormatList().size(), cases);
    EXPECT_GT(cases, 0);
}

// The previewer, or its chart, freed while the preview is up (and while its
// printer set-up is up): the preview repaints and closes as a person would.
TEST_F(ChartExportLifetime, PreviewerOrChartFreedWhileThePreviewIsUp) {
    for (const bool inSetup : {false, true})
        for (const char* kind : {"Previewer", "Chart", "Both"}) {
            const std::string name = std::string("Preview/") + kind + (inSetup ? "/setup" : "/shows");
            if (!Chosen(name)) continue;
            SCOPED_TRACE(name);
            auto chart = cbtest::MakeSampleChart();
            auto previewer = std::make_unique<TChartPreviewer>();
            previewer->SetChart(chart.get());
            const auto free = [&] {
                if (std::string(kind) != "Chart") previewer.reset();
                if (std::string(kind) != "Previewer") chart.reset();
            };
            InsideNextModal([&](QPointer<QWidget> w) {
                auto* preview = dynamic_cast<TChartPreview*>(w.data());
                ASSERT_NE(preview, nullptr);
                if (inSetup && preview->BSetupPrinter->isEnabled()) {
                    InsideNextModal([&](QPointer<QWidget> setup) {
                        free();
                        QCoreApplication::processEvents();
                        if (setup) qobject_cast<QDialog*>(setup.data())->reject();
                    });
                    preview->BSetupPrinter->click();
                } else {
                    free();
                }
                if (!w) return;
                preview->PlotPreviewPanel1->repaint();
                preview->repaint();
                QCoreApplication::processEvents();
                preview->BClose->click();
            });
            if (previewer) previewer->Execute();
            EXPECT_EQ(previewer == nullptr, std::string(kind) != "Chart");
        }
}

// The export dialog's Save on each of its pages with the chart freed while
// the save dialog is up: nothing written, and it says the chart is gone.
TEST_F(ChartExportLifetime, ExportDialogSavesAfterItsChartWent) {
    for (int page = 0; page < 3; ++page) {
        const std::string name = "ExportDialog/page" + std::to_string(page);
        if (!Chosen(name)) continue;
        SCOPED_TRACE(name);
        auto chart = cbtest::MakeSampleChart();
        auto form = std::make_unique<TPlotExportForm>();
        form->Panel = chart.get();
        std::string error;
        form->OnError = [&](const std::string& text) { error = text; };
        form->show();
        QCoreApplication::processEvents();
        if (!form->PageControl1->isTabVisible(page)) continue;
        form->PageControl1->setCurrentIndex(page);
        const std::string file = dir.file("export" + std::to_string(page) + ".out");
        InsideNextModal([&](QPointer<QWidget> w) {
            chart.reset();
            QCoreApplication::processEvents();
            ChooseFile(w, file);
        });
        form->BSave->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(error, kChartGoneText);
        EXPECT_FALSE(std::filesystem::exists(file));
        form->repaint();
        form->BClose->click();
    }
}

// --- the program's chart view ---

class ChartViewLifetime : public cbtest::dialog::ChartEditor {
protected:
    cbtest::TempDir dir;
};

// The view goes (as the bottom container does when the chart pane closes)
// while Print Graph's preview, or an export's save dialog, is up.
TEST_F(ChartViewLifetime, ViewFreedWhilePrintGraphOrExportIsUp) {
    using TAction = void (cb::app::TfrmMainGraphDisplay::*)();
    const std::vector<std::pair<const char*, TAction>> actions = {
        {"PrintGraph", &cb::app::TfrmMainGraphDisplay::tbbPrintClick},
        {"ExportJPEG", &cb::app::TfrmMainGraphDisplay::ExportJPEG},
        {"ExportGIF", &cb::app::TfrmMainGraphDisplay::ExportGIF},
        {"ExportPDF", &cb::app::TfrmMainGraphDisplay::ExportPDF},
    };
    for (const auto& [name, action] : actions) {
        if (!Chosen(std::string("ChartView/") + name)) continue;
        SCOPED_TRACE(name);
        if (!view) OpenChartView();
        QPointer<cb::app::TfrmMainGraphDisplay> alive(view);
        const std::string file = dir.file(std::string(name) + ".out");
        InsideNextModal([&](QPointer<QWidget> w) {
            container.reset();
            view = nullptr;
            QCoreApplication::processEvents();
            if (!w) return;
            if (auto* preview = dynamic_cast<TChartPreview*>(w.data())) {
                preview->PlotPreviewPanel1->repaint();
                preview->BClose->click();
            } else {
                ChooseFile(w, file);
            }
        });
        (alive->*action)();
        EXPECT_TRUE(alive.isNull());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// The view goes while the display manager asks about the 70-point limit
// (the question is the program's message box; here the recording one tells
// when it is up), answered either way.
TEST_F(ChartViewLifetime, ViewFreedWhileThePointLimitQuestionIsUp) {
    for (const bool yes : {true, false}) {
        const std::string name = std::string("ChartView/PointLimitQuestion/") + (yes ? "Yes" : "No");
        if (!Chosen(name)) continue;
        SCOPED_TRACE(name);
        if (!view) OpenChartView();
        QPointer<cb::app::TfrmMainGraphDisplay> alive(view);
        app.UI.Answer = yes;
        int asked = 0;
        app.UI.OnMessage = [&](const std::string&) {
            if (++asked > 1) return;
            container.reset();
            view = nullptr;
            QCoreApplication::processEvents();
        };
        dm->AddToAxisWithUnion("AddCalculatedMembers([Customer].[City].members)", cb::app::axRows, true);
        app.UI.OnMessage = nullptr;
        EXPECT_GE(asked, 1);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(dm->GetChart(), nullptr);
        // The manager goes on without a chart.
        dm->Refresh();
        dm->ClearAxesAndRun();
    }
}

}  // namespace
