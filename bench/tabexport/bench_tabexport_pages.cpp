// Exports grids of mixed text and numbers as RTF documents and PDF tables,
// set up as the application publishes them, and compares each with its peer
// from the same run:
//   rtf        12 columns, two colours met after the start (the plain RTF)
//   rtf-late   the same with 200 colours met after the start, one per block
//              of rows (a themed or coloured view)
//   pdf        the PDF of the same 12 columns
//   rtf-wide   48 columns: several bands of whole columns, one after the other
//   rtf-48     the same 48 columns narrowed to fit one band (its plain peer)
//   pdf-wide   the PDF of the same 48 columns
// Times 40,000 rows (--rows) of each by turns, each round in another order,
// and prints each one's minimum, median and maximum and the ratios of the
// medians and of the rounds (late over plain, wide over one band: targets
// 1.5). Then, each export in a fresh process, the peak memory it adds to the
// process at 10,000, 40,000 and 160,000 rows: a writer that streams its rows
// adds the same at every count.
//
//   bench_tabexport_pages [--rounds N] [--rows N]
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
#include <map>
#include <string>
#include <vector>

namespace {

using namespace cb::tabexport;

void FillGrid(cb::grid::TBaseGrid& grid, int rows, int columns) {
    grid.SetColCount(columns);
    grid.SetRowCount(rows + 1);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    for (int c = 0; c < columns; ++c) grid.SetRawCellText(c, 0, "Measure " + std::to_string(c));
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < columns; ++c) {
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

enum class TKind {
    Plain,  // two colours met after the start
    Late,   // 200 colours met after the start
    Wide,   // the table's own widths: several bands across
    OneBand
};

void ExportRTF(cb::grid::TBaseGrid& grid, const std::string& file, TKind kind) {
    TTabExportRTF x;
    Bind(x, grid, file);
    x.Options.RepeatedColumns = 1;
    if (kind == TKind::OneBand)
        for (int c = 0; c < grid.ColCount(); ++c) x.ColumnsWidth.Add(std::to_string(c) + "=1");
    if (kind == TKind::Late) {
        // A new background every 200 rows, from a palette of 200.
        x.OnGetDataStyle = [](TTabExportRTF&, int row, int col, TrtfStyle& style) {
            style.BackgroundColor = col == 0 ? 0xCCCCCC : cb::gfx::TColor(0x203040 + (row / 200 % 200) * 0x010101);
            style.Font.SetColor(row % 7 == 0 ? 0x0000FF : cb::gfx::clNone);
        };
    } else {
        x.OnGetDataStyle = [](TTabExportRTF&, int row, int col, TrtfStyle& style) {
            style.BackgroundColor = col == 0 ? 0xCCCCCC : cb::gfx::clNone;
            style.Font.SetColor(row % 7 == 0 ? 0x0000FF : cb::gfx::clNone);
        };
    }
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
    x.Options.RepeatedColumns = 1;
    x.OnGetCellParams = [](TTabExportPDF&, int, int colNo, const std::string&, TTabExportColAlign& align,
                           cb::gfx::TFont&, cb::gfx::TColor& background) {
        if (colNo == 0)
            background = 0xCCCCCC;
        else
            align = ecaRight;
    };
    x.Execute();
}

struct TCase {
    const char* Name;
    int Columns;
    bool Pdf;
    TKind Kind;
};

const TCase kCases[] = {
    {"rtf", 12, false, TKind::Plain},     {"rtf-late", 12, false, TKind::Late},  {"pdf", 12, true, TKind::Plain},
    {"rtf-wide", 48, false, TKind::Wide}, {"rtf-48", 48, false, TKind::OneBand}, {"pdf-wide", 48, true, TKind::Wide},
};

const TCase& CaseNamed(const std::string& name) {
    for (const TCase& c : kCases)
        if (name == c.Name) return c;
    std::fprintf(stderr, "bench_tabexport_pages: no case %s\n", name.c_str());
    std::exit(2);
}

void Run(const TCase& c, cb::grid::TBaseGrid& grid, const std::string& file) {
    if (c.Pdf)
        ExportPDF(grid, file);
    else
        ExportRTF(grid, file, c.Kind);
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
int Child(const std::string& name, int rows, const std::string& dir) {
    const TCase& c = CaseNamed(name);
    cb::grid::TBaseGrid grid;
    FillGrid(grid, rows, c.Columns);
    const std::string file = dir + "/child-" + name + (c.Pdf ? ".pdf" : ".rtf");
    const long before = cbbench::StatusKb("VmRSS:");
    cbbench::ResetPeak();
    Run(c, grid, file);
    std::printf("%ld\n", cbbench::StatusKb("VmHWM:") - before);
    return 0;
}

long ChildPeakKb(const char* self, const std::string& name, int rows, const std::string& dir) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self, self, "--child", name.c_str(), std::to_string(rows).c_str(), dir.c_str(), (char*)nullptr);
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
        std::fprintf(stderr, "bench_tabexport_pages: the %s export of %d rows failed\n", name.c_str(), rows);
        std::exit(1);
    }
    return std::stol(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--child") return Child(argv[2], std::stoi(argv[3]), argv[4]);
    int rounds = 5, rows = 40000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::stoi(argv[++i]));
        if (std::string(argv[i]) == "--rows") rows = std::max(1, std::stoi(argv[++i]));
    }
    const std::string dir = cb::os::CreateTempDirectory("cb-bench-pages-");

    cb::grid::TBaseGrid narrow, wide;
    FillGrid(narrow, rows, 12);
    FillGrid(wide, rows, 48);
    std::printf("%d rows of 12 and 48 columns, %d rounds by turns; load average %s\n", rows, rounds, Load().c_str());
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> megabytes;
    const size_t n = std::size(kCases);
    std::vector<double> lateRatio, wideRatio;
    for (int r = 0; r < rounds; ++r) {
        std::map<std::string, double> round;
        for (size_t k = 0; k < n; ++k) {
            const TCase& c = kCases[(k + size_t(r)) % n];
            const std::string file = dir + c.Name + (c.Pdf ? ".pdf" : ".rtf");
            round[c.Name] = cbbench::Seconds([&] { Run(c, c.Columns == 12 ? narrow : wide, file); });
            times[c.Name].push_back(round[c.Name]);
            megabytes[c.Name] = double(std::filesystem::file_size(file)) / 1e6;
        }
        lateRatio.push_back(round["rtf-late"] / round["rtf"]);
        wideRatio.push_back(round["rtf-wide"] / round["rtf-48"]);
    }
    std::map<std::string, TSpread> spread;
    for (const TCase& c : kCases) {
        spread[c.Name] = SpreadOf(times[c.Name]);
        const TSpread& s = spread[c.Name];
        std::printf("%-9s %6.3f / %6.3f / %6.3f s (min / median / max), %6.1f MB\n", c.Name, s.Min, s.Median, s.Max,
                    megabytes[c.Name]);
    }
    const TSpread late = SpreadOf(lateRatio), across = SpreadOf(wideRatio);
    std::printf("rtf-late = %.2f x rtf, medians (target 1.5); rounds %.2f / %.2f / %.2f x\n",
                spread["rtf-late"].Median / spread["rtf"].Median, late.Min, late.Median, late.Max);
    std::printf("rtf-wide = %.2f x rtf-48, medians (target 1.5); rounds %.2f / %.2f / %.2f x\n",
                spread["rtf-wide"].Median / spread["rtf-48"].Median, across.Min, across.Median, across.Max);
    std::printf("pdf = %.2f x rtf, pdf-wide = %.2f x rtf-wide, medians; load average %s\n",
                spread["pdf"].Median / spread["rtf"].Median, spread["pdf-wide"].Median / spread["rtf-wide"].Median,
                Load().c_str());

    std::printf("peak memory an export adds, each in a fresh process:\n");
    for (int count : {10000, 40000, 160000}) {
        std::printf("  %6d rows", count);
        for (const TCase& c : kCases)
            std::printf("  %s %6.1f MB", c.Name, ChildPeakKb(argv[0], c.Name, count, dir) / 1024.0);
        std::printf("\n");
        std::fflush(stdout);
    }
    cb::os::RemoveDirectoryTree(dir);
    return 0;
}
