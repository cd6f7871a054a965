// Exports a grid of 12 columns of mixed text and numbers as an RTF document
// and as a PDF table, set up as the application publishes them. Times
// 10,000 rows in both by turns, each round in the other order, and prints
// each one's minimum, median and maximum and the PDF's time over the RTF's
// (medians, and round by round). Then, each export in a fresh process, the
// peak memory each adds to the process at 10,000, 40,000 and 160,000 rows:
// a writer that streams its rows adds the same at every count.
//
//   bench_tabexport_pages [--rounds N]
#include "bench/BenchTiming.h"
#include "grid/BaseGrid.h"
#include "platform/os/Files.h"
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"

#include <QApplication>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace cb::tabexport;

constexpr int kColumns = 12;

void FillGrid(cb::grid::TBaseGrid& grid, int rows) {
    grid.SetColCount(kColumns);
    grid.SetRowCount(rows + 1);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    for (int c = 0; c < kColumns; ++c) grid.SetRawCellText(c, 0, "Measure " + std::to_string(c));
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            char buf[64];
            if (c == 0)
                std::snprintf(buf, sizeof buf, "member %d", r % 5000);
            else
                std::snprintf(buf, sizeof buf, "%d.25", (r * 31 + c) % 100000);
            grid.SetRawCellText(c, r, buf);
        }
}

// The grid's rows as the application publishes them.
template <class TExport>
void Bind(TExport& x, cb::grid::TBaseGrid& grid, const std::string& file) {
    x.ExportSource = esStringGrid;
    x.StringGrid = &grid;
    x.CaptionRow = 0;
    x.FileName = file;
    x.Header.Add("Benchmark report");
}

void ExportRTF(cb::grid::TBaseGrid& grid, const std::string& file) {
    TTabExportRTF x;
    Bind(x, grid, file);
    x.OnGetDataStyle = [](TTabExportRTF&, int row, int col, TrtfStyle& style) {
        style.BackgroundColor = col == 0 ? 0xCCCCCC : cb::gfx::clNone;
        style.Font.SetColor(row % 7 == 0 ? 0x0000FF : cb::gfx::clNone);
    };
    x.Execute();
}

void ExportPDF(cb::grid::TBaseGrid& grid, const std::string& file) {
    TTabExportPDF x;
    Bind(x, grid, file);
    auto& p = x.Options.PageOptions;
    p.SetWidth(8.5);
    p.SetHeight(11);
    p.SetOrientation(poLandscape);
    x.Options.ColSpacing = 5;
    x.OnGetCellParams = [](TTabExportPDF&, int, int colNo, const std::string&, TTabExportColAlign& align,
                           cb::gfx::TFont&, cb::gfx::TColor& background) {
        if (colNo == 0)
            background = 0xCCCCCC;
        else
            align = ecaRight;
    };
    x.Execute();
}

std::string Load() {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct TSpread {
    double Min, Median, Max;
};

TSpread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// In a fresh process: the peak memory one export of rows adds, in KB.
int Child(const std::string& format, int rows, const std::string& dir) {
    cb::grid::TBaseGrid grid;
    FillGrid(grid, rows);
    const std::string file = dir + "/child." + format;
    const long before = cbbench::StatusKb("VmRSS:");
    cbbench::ResetPeak();
    if (format == "rtf")
        ExportRTF(grid, file);
    else
        ExportPDF(grid, file);
    std::printf("%ld\n", cbbench::StatusKb("VmHWM:") - before);
    return 0;
}

long ChildPeakKb(const char* self, const std::string& format, int rows, const std::string& dir) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self, self, "--child", format.c_str(), std::to_string(rows).c_str(), dir.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[64];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_tabexport_pages: the %s export of %d rows failed\n", format.c_str(), rows);
        std::exit(1);
    }
    return std::stol(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--child") return Child(argv[2], std::stoi(argv[3]), argv[4]);
    int rounds = 9;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::stoi(argv[++i]));
    const std::string dir = cb::os::CreateTempDirectory("cb-bench-pages-");
    const std::string rtf = dir + "bench.rtf", pdf = dir + "bench.pdf";

    const int rows = 10000;
    cb::grid::TBaseGrid grid;
    FillGrid(grid, rows);
    std::printf("cells %d x %d, %d rounds by turns; load average %s\n", rows, kColumns, rounds, Load().c_str());
    std::vector<double> tr, tp, ratio;
    for (int r = 0; r < rounds; ++r) {
        double a, b;
        const auto rtfRun = [&] { ExportRTF(grid, rtf); };
        const auto pdfRun = [&] { ExportPDF(grid, pdf); };
        if (r % 2 == 0) {
            a = cbbench::Seconds(rtfRun);
            b = cbbench::Seconds(pdfRun);
        } else {
            b = cbbench::Seconds(pdfRun);
            a = cbbench::Seconds(rtfRun);
        }
        tr.push_back(a);
        tp.push_back(b);
        ratio.push_back(b / a);
    }
    const TSpread sr = SpreadOf(tr), sp = SpreadOf(tp), q = SpreadOf(ratio);
    std::printf("RTF  %.3f / %.3f / %.3f s (min / median / max), %.1f MB\n", sr.Min, sr.Median, sr.Max,
                double(std::filesystem::file_size(rtf)) / 1e6);
    std::printf("PDF  %.3f / %.3f / %.3f s (min / median / max), %.1f MB\n", sp.Min, sp.Median, sp.Max,
                double(std::filesystem::file_size(pdf)) / 1e6);
    std::printf("PDF = %.2f x the RTF, medians (target 1.5); rounds %.2f / %.2f / %.2f x; load average %s\n",
                sp.Median / sr.Median, q.Min, q.Median, q.Max, Load().c_str());

    std::printf("peak memory an export adds, each in a fresh process:\n");
    for (int n : {10000, 40000, 160000}) {
        const long r = ChildPeakKb(argv[0], "rtf", n, dir), p = ChildPeakKb(argv[0], "pdf", n, dir);
        std::printf("  %6d rows  RTF %6.1f MB  PDF %6.1f MB\n", n, r / 1024.0, p / 1024.0);
    }
    cb::os::RemoveDirectoryTree(dir);
    return 0;
}
