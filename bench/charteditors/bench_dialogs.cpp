// Opening each chart editor dialog of the style and format family on the
// program's own chart (the chart view after its first query on the sample
// cube), beside opening the print preview of that same chart, in the same
// run. Each dialog is created, bound to its object of the chart, shown
// modally, drawn once whole and closed; the medians of 15 openings are
// printed with their ratio to the preview. Target: each opens in at most
// 100 ms.
#include "app/core/cube/CubeConnection.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/main/MainBottomContainer.h"
#include "app/ui/views/MainGraphDisplay.h"
#include "bench/BenchTiming.h"
#include "chart/component/Chart.h"
#include "chart/component/ChartLegend.h"
#include "chart/component/ChartTitle.h"
#include "chart/panel/PlotShape.h"
#include "chart/series/ChartSeries.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/common/PenDialog.h"
#include "charteditors/controls/ChartGrid.h"
#include "charteditors/controls/ChartGridNavigator.h"
#include "charteditors/format/AxisIncrementDialog.h"
#include "charteditors/format/FormatEditor.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/FontEditor.h"
#include "charteditors/style/GradientEditor.h"
#include "charteditors/style/ShadowEditor.h"
#include "charteditors/style/ShapeEditor.h"
#include "chartexport/preview/ChartPreviewer.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace cb::charteditors;

namespace {

using cbbench::Median;
using cbbench::TimeMs;

// Drawn once whole, then closed, once the dialog runs its loop.
void DrawAndClose(QDialog* d) {
    // A zero-delay timer fires only once the event loop runs, that is, inside exec(); d as its
    // context drops the call if the dialog dies first. grab renders the whole dialog, and reject
    // ends exec.
    QTimer::singleShot(0, d, [d] {
        d->grab();
        d->reject();
    });
}

// Returns a closure so each timed call builds a new dialog; creating, binding, drawing and closing
// all fall inside the time. The timer must be set before exec, which blocks until reject.
template <class T>
std::function<void()> OpenEditor(QWidget* owner, TEditedObject object) {
    return [owner, object] {
        auto d = CreateEditorDialog<T>(owner);
        d->BindObject(object);
        DrawAndClose(d.get());
        d->exec();
    };
}

// A dialog holding the data grid and its navigator on the chart.
class TGridDialog : public QDialog {
public:
    // The grid and navigator are created with the dialog as their parent, and the navigator is
    // laid out above the grid and given the grid after the grid has its chart.
    TGridDialog(QWidget* owner, cb::chart::TCustomAxisPanel* chart) : QDialog(owner) {
        auto* layout = new QVBoxLayout(this);
        auto* grid = new TChartGrid(this);
        auto* nav = new TChartGridNavigator(this);
        layout->addWidget(nav);
        layout->addWidget(grid);
        grid->SetChart(chart);
        nav->SetGrid(grid);
        resize(420, 340);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless the caller chose one; it must be set before
    // QApplication is built, which picks the platform.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    // The program's chart view after its first query, as the main window
    // shows it.
    auto description = std::make_unique<cb::app::TCubeConnectionString>();
    description->ConnectionType = cb::app::TConnectionType::ctLocalCubeFile;
    // The sample cube is found relative to CB_BIN_DIR.
    description->FileName = std::string(CB_BIN_DIR) + "/Local Cubes/Tavo_sample.cub";
    auto connection = std::make_unique<cb::app::TMSOLAPConnection>(std::move(description));
    if (!connection->GetCurrentCubeDef()) {
        std::fprintf(stderr, "bench_dialogs: the sample cube could not be opened\n");
        // Exit code 2 marks a failed setup, apart from 1, a missed target.
        return 2;
    }
    cb::app::TDisplayManager dm{cb::app::TAppContext{}};
    QWidget host;
    host.resize(900, 420);
    cb::app::TfrmMainBottomContainer container(&host, &dm);
    static char gridKey = 0;
    dm.OpenCube(connection.get(), reinterpret_cast<cb::grid::TExtStringGrid*>(&gridKey), nullptr);
    container.ShowChartView(connection->GetCurrentCubeDef().get());
    cb::app::TfrmMainGraphDisplay* view = container.ChartView();
    dm.SetChart(container.GetChart());
    container.setGeometry(0, 0, 900, 420);
    host.show();
    // The refresh runs after the view is shown and the chart is handed to the display manager, and
    // pending events are processed, before the chart is read back.
    dm.Refresh();
    QCoreApplication::processEvents();
    cb::chart::TChart* chart = view->chartGraph();
    if (chart->NumberOfSeries() == 0) {
        std::fprintf(stderr, "bench_dialogs: the chart view shows no series\n");
        return 2;
    }
    cb::chart::TChartSeries* series = chart->SeriesAt(0);
    int points = 0;
    // The total of points over all series is only printed with the results.
    for (int i = 0; i < chart->NumberOfSeries(); ++i) points += chart->SeriesAt(i)->PointCount();

    struct TCase {
        const char* Name;
        std::function<void()> Open;
    };
    // Each editor is bound to one part of the chart together with the object that holds it.
    const std::vector<TCase> cases = {
        {"pen dialog (series pen)", OpenEditor<TPenDialog>(view, TEditedObject::Part(&series->Pen(), series))},
        {"brush dialog (legend brush)", OpenEditor<TBrushDialog>(view, TEditedObject::Part(&chart->Legend().Brush(), chart))},
        {"gradient editor (chart gradient)", OpenEditor<TPlotGradientEditor>(view, TEditedObject::Part(&chart->Gradient(), chart))},
        {"shadow editor (title shadow)", OpenEditor<TPlotShadowEditor>(view, TEditedObject::Part(&chart->Title().Shadow(), chart))},
        {"font editor (title font)", OpenEditor<TPlotFontEditor>(view, TEditedObject::Part(&chart->Title().Font(), chart))},
        {"shape editor (legend)", OpenEditor<TFormPlotShape>(view, TEditedObject::Part<cb::chart::TPlotCustomShape>(&chart->Legend(), chart))},
        {"axis increment", [view] {
             TAxisIncrement d(view);
             d.IsDateTime = true;
             d.Increment = 1;
             DrawAndClose(&d);
             d.exec();
         }},
        {"number format", [view] {
             TFormatEditor d(view);
             d.Format = "#,##0.###";
             DrawAndClose(&d);
             d.exec();
         }},
        {"data grid and navigator", [view, chart] {
             TGridDialog d(view, chart);
             DrawAndClose(&d);
             d.exec();
         }},
    };
    const auto preview = [chart] {
        cb::chartexport::TChartPreviewer previewer;
        previewer.SetChart(chart);
        // The preview's dialog is drawn and closed by the same hook as the editors.
        previewer.OnShow = [](QDialog* d) { DrawAndClose(d); };
        previewer.Execute();
    };

    constexpr int kRuns = 15;
    std::vector<std::vector<double>> times(cases.size());
    std::vector<double> previews;
    // Each round opens every dialog and then the preview, so a change in the machine's load falls
    // on all of them alike.
    for (int k = 0; k < kRuns; ++k) {
        for (size_t c = 0; c < cases.size(); ++c) times[c].push_back(TimeMs(cases[c].Open));
        previews.push_back(TimeMs(preview));
    }
    const double p = Median(previews);
    std::printf("program's chart: %d series, %d points\n", chart->NumberOfSeries(), points);
    std::printf("print preview of the same chart, opened and closed: median %.1f ms\n", p);
    bool ok = true;
    for (size_t c = 0; c < cases.size(); ++c) {
        const double m = Median(times[c]);
        // ok stays true only while every median is at most 100 ms; one slower dialog makes the
        // exit code 1.
        ok = ok && m <= 100;
        // The ratio divides the dialog's median by the preview's: 40 ms against 200 ms prints
        // 0.20.
        std::printf("%-34s median %6.1f ms  ratio to preview %.2f  (target <= 100 ms)\n", cases[c].Name, m, m / p);
    }
    return ok ? 0 : 1;
}
