// What waiting for a slow analysis server costs the processor: a drill in
// the main window whose query the server answers after a second, and a
// copy of the server's cube in the copy wizard (its requests on a thread of
// their own, this thread waiting for them) whose every request
// the server answers after a second; each beside a request that waits with
// no watch at all (the floor: libcurl asleep in poll). The figures are
// processor milliseconds per second waited, five runs each, min / median /
// max, with the machine's load. The test OLAP server and a stalling proxy
// in front of it are started here on loopback.
#include "app/core/cube/CubeConnection.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "bench/BenchTiming.h"
#include "bench/app/BenchProgram.h"
#include "olap/xmla/XmlaProvider.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace cb::app;

namespace {

constexpr int kRuns = 5;
constexpr double kStallSeconds = 1.0;

struct TFigure {
    std::vector<double> MsPerSecond;
    void Add(double cpuSeconds, double wallSeconds) { MsPerSecond.push_back(1000 * cpuSeconds / wallSeconds); }
    void Print(const char* what) const {
        std::vector<double> v = MsPerSecond;
        std::sort(v.begin(), v.end());
        std::printf("bench_serverwait: %-58s %6.1f / %6.1f / %6.1f ms per second waited\n", what, v.front(),
                    cbbench::Median(v), v.back());
    }
};

// Processor and wall seconds of one call.
void Measure(TFigure& figure, const std::function<void()>& f) {
    double wall = 0;
    const double cpu = cbbench::CpuSeconds([&] { wall = cbbench::Seconds(f); });
    figure.Add(cpu, wall);
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_serverwait: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const auto& server = cbtest::xmla::ShopServer();
    cbtest::xmla::TCountingProxy proxy(server.Address);
    const std::string address = proxy.Address("/stall");

    cbbench::TBenchProgram program;
    TfrmMain& window = program.Window;
    TDisplayManager& dm = program.DisplayManager;
    const TAppContext& context = program.Context;
    const cbtest::TRecordingUI& ui = program.UI;
    const std::string& folder = program.Folder;

    proxy.SetStallSeconds(0);
    auto description = std::make_unique<TCubeConnectionString>();
    description->ConnectionType = TConnectionType::ctAnalysisServer;
    description->ServerName = address;
    description->Catalog = "Shop";
    window.OpenCubeWith(std::move(description), "Sales");
    if (dm.GetCubeCaption() != "Sales") Fail("the server cube did not open");

    TFigure floor, query, copy;
    for (int run = 0; run < kRuns; ++run) {
        proxy.SetStallSeconds(kStallSeconds);
        // The floor: the same wait with no watch (nothing else runs meanwhile).
        cb::olap::xmla::RequestWatch* const watch = cb::olap::xmla::SetRequestWatch(nullptr);
        Measure(floor, [&] { cb::olap::xmla::ListCatalogs(address); });
        cb::olap::xmla::SetRequestWatch(watch);

        Measure(query, [&] { dm.ToggleDrillDown("[Customer].[All Customers]"); });

        // The copy wizard, connected while the server answers at once, on
        // one dimension, so that the copy sends a few requests.
        proxy.SetStallSeconds(0);
        auto source = std::make_unique<TCubeConnectionString>();
        source->ConnectionType = TConnectionType::ctAnalysisServer;
        source->ServerName = address;
        source->Catalog = "Shop";
        TMSOLAPConnection connection(std::move(source), context);
        TfrmCopyCubeWizard wizard(context, &window);
        wizard.SetSourceConnection(&connection);
        wizard.SetCubeName("Sales");
        wizard.Builder().DimensionNames = {"[Time]"};
        wizard.TargetPage()->editCubeName->setText("Copy");
        wizard.TargetPage()->editLocalCubeFilename->setText(
            QString::fromStdString(folder + "copy" + std::to_string(run) + ".cub"));
        wizard.Next();
        proxy.SetStallSeconds(kStallSeconds);
        Measure(copy, [&] { wizard.Next(); });
        if (wizard.CurrentPage() != TfrmCopyCubeWizard::pgFinished)
            Fail("the copy failed: " + wizard.ErrorPage()->lblErrorMsg->text().toStdString());
    }
    if (!ui.Errors.empty() || !ui.Informations.empty()) Fail("the program said something: a wait went wrong");
    std::printf("bench_serverwait: the server answers each request after %.1f s; %d runs; load average %s\n",
                kStallSeconds, kRuns, LoadAverage().c_str());
    floor.Print("a request with no watch (the floor)");
    query.Print("a drill's query in the main window");
    copy.Print("a copy of the server's cube (the copy wizard's wait)");
    window.close();
    return 0;
}
