// The grid's data operations, each figure beside its peer from the same
// run (sorting is bench_gridscale's): marking a range past the grid's rows
// (peer: the range over the rows it has), pasting 100,000 cells (peer: the same
// cells set directly once the grid has its size), growing a grid one row at a
// time to 100,000 rows (peer: growing it at once), and importing a 100 MB
// CSV file, 40 million blank lines and a single field of 100 MB (peer:
// Python's csv.reader over the same file; memory: the peak the import adds
// to the process, against the file's size).
#include "bench/BenchTiming.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/CsvImport.h"
#include "grid/data/CsvReader.h"
#include "grid/data/GridClipboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace cb::grid;
using cbbench::CpuSeconds;
using cbbench::ResetPeak;
using cbbench::Seconds;
using cbbench::StatusKb;

namespace {

std::string Cell(std::mt19937& rng, int col) {
    switch (col % 4) {
    case 0:
        return std::to_string(rng() % 1000000);
    case 1: {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", double(rng() % 10000000) / 100);
        return b;
    }
    case 2: {
        std::string s;
        for (int i = 0; i < 8; ++i) s += char('a' + rng() % 26);
        return s;
    }
    default:
        std::string s = "item ";
        s += std::to_string(rng() % 500);
        return s;
    }
}

// Python's csv.reader over the file, rows read and dropped (the peer of the
// target); with keep, rows kept in a list, as an import keeps them.
double PythonCsv(const std::string& file, bool keep, long& rows) {
    const char* loop = keep ? "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'))); n=len(rows)"
                            : "n=sum(1 for _ in csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))";
    const std::string py = std::string("/usr/bin/python3 -c \"import csv,sys,time; csv.field_size_limit(1<<30); "
                                       "t=time.perf_counter(); ") +
                           loop + "; print(time.perf_counter()-t, n)\" " + file;
    double seconds = 0;
    rows = 0;
    if (FILE* p = popen(py.c_str(), "r")) {
        if (std::fscanf(p, "%lf %ld", &seconds, &rows) != 2) seconds = 0;
        pclose(p);
    }
    return seconds;
}

// Imports the file into a new grid: the seconds, the peak memory the import
// added (MB) and the rows; the grid is freed afterwards.
struct TImportRun {
    double Seconds = 0, PeakMb = 0, FreeSeconds = 0;
    long Rows = 0;
};
TImportRun ImportRun(const std::string& file) {
    TImportRun run;
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    auto grid = std::make_unique<TExtStringGrid>();
    run.Seconds = Seconds([&] {
        ImportCSV(*grid, file, false);
        run.Rows = grid->RowCount();
    });
    run.PeakMb = (StatusKb("VmHWM:") - before) / 1024.0;
    run.FreeSeconds = Seconds([&] { grid.reset(); });
    return run;
}

void CsvImportFigures() {
    const std::string file = "/tmp/bench_griddata_" + std::to_string(getpid()) + ".csv";
    {
        std::mt19937 rng(7);
        std::ofstream out(file, std::ios::binary);
        std::size_t bytes = 0;
        const std::size_t target = std::size_t(100) << 20;
        std::string line;
        for (long row = 0; bytes < target; ++row) {
            line.clear();
            for (int c = 0; c < 8; ++c) {
                if (c) line += ',';
                if (c == 7 && row % 10 == 0)
                    line += "\"quoted, with \"\"quotes\"\"\"";
                else
                    line += Cell(rng, c);
            }
            line += "\r\n";
            out << line;
            bytes += line.size();
        }
    }
    const double fileMb = double(std::ifstream(file, std::ios::binary | std::ios::ate).tellg()) / (1 << 20);
    const TImportRun ours = ImportRun(file);
    // The import's two passes over the mapped file, each alone: sizing the
    // grid, and reading the fields.
    double onePass = 0, readerPass = 0;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        const std::size_t size = std::size_t(fileMb * (1 << 20));
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(f), 0);
        if (map != MAP_FAILED) {
            const std::string_view text(static_cast<const char*>(map), size);
            (void)MeasureCsv(text, ',');  // the file's pages in the process's tables
            onePass = Seconds([&] { (void)MeasureCsv(text, ','); });
            readerPass = Seconds([&] {
                TCsvReader reader(text, ',');
                std::string_view field;
                std::size_t bytes = 0;
                while (reader.NextRecord())
                    while (reader.NextField(field)) bytes += field.size();
                if (bytes == 0) std::puts("");
            });
            ::munmap(map, size);
        }
        std::fclose(f);
    }
    long pyRows = 0, pyKeptRows = 0;
    const double streamed = PythonCsv(file, false, pyRows);
    const double kept = PythonCsv(file, true, pyKeptRows);
    std::remove(file.c_str());
    std::printf("CSV import of %.0f MB (%ld rows): %.2f s; Python csv.reader over the same file: %.2f s (%ld rows); "
                "ratio %.2f (target <= 1.5)\n",
                fileMb, ours.Rows, ours.Seconds, streamed, pyRows, streamed > 0 ? ours.Seconds / streamed : 0.0);
    std::printf("Python csv.reader keeping the rows in a list: %.2f s (%ld rows); ratio %.2f\n", kept, pyKeptRows,
                kept > 0 ? ours.Seconds / kept : 0.0);
    std::printf("of the import: sizing pass over the file %.2f s, reading its fields %.2f s; freeing the grid "
                "afterwards %.2f s (not in the import's figure)\n",
                onePass, readerPass, ours.FreeSeconds);
    std::printf("CSV import peak memory added: %.0f MB = %.1f x the file (target <= 3)\n", ours.PeakMb,
                ours.PeakMb / fileMb);

    // Two hostile shapes: 40 million blank lines, and one field of 100 MB.
    struct TShape {
        const char* Name;
        std::function<void(std::ofstream&)> Write;
    };
    const TShape shapes[] = {
        {"40 million blank lines", [](std::ofstream& out) { out << std::string(40000000, '\n'); }},
        {"one field of 100 MB",
         [](std::ofstream& out) {
             out << "head,\"";
             std::string block(1 << 20, 'x');
             for (int i = 0; i < 100; ++i) {
                 block[size_t(i) * 977 % block.size()] = ',';
                 out << block;
             }
             out << "\"\n";
         }},
    };
    for (const TShape& shape : shapes) {
        {
            std::ofstream out(file, std::ios::binary);
            shape.Write(out);
        }
        const double mb = double(std::ifstream(file, std::ios::binary | std::ios::ate).tellg()) / (1 << 20);
        const TImportRun run = ImportRun(file);
        long rows = 0;
        const double py = PythonCsv(file, false, rows);
        std::remove(file.c_str());
        std::printf("CSV import of %s (%.0f MB, %ld rows): %.2f s, peak memory added %.0f MB = %.1f x the file; "
                    "Python csv.reader: %.2f s (%ld rows); ratio %.2f\n",
                    shape.Name, mb, run.Rows, run.Seconds, run.PeakMb, run.PeakMb / mb, py, rows,
                    py > 0 ? run.Seconds / py : 0.0);
    }
}

void PasteFigures() {
    constexpr int kRows = 10000, kCols = 10;
    std::string text;
    std::mt19937 rng(3);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            text += Cell(rng, c);
            text += c + 1 < kCols ? "\t" : "\r\n";
        }
    TExtStringGrid grid;
    grid.SetOptions(grid.Options() | goEditing);
    TGridClipboard clip(grid);
    int cells = 0;
    const double ours = Seconds([&] { cells = clip.PasteTabText(1, 1, text); });
    TExtStringGrid direct;
    const double floor = Seconds([&] {
        direct.BeginUpdate();
        direct.SetColCount(kCols + 1);
        direct.SetRowCount(kRows + 1);
        std::istringstream in(text);
        std::string line;
        for (int r = 1; std::getline(in, line); ++r) {
            std::size_t start = 0;
            for (int c = 1; c <= kCols; ++c) {
                std::size_t end = line.find_first_of("\t\r", start);
                direct.SetCellText(c, r, line.substr(start, end - start));
                start = end + 1;
            }
        }
        direct.EndUpdate();
    });
    std::printf("paste of %d cells (%d x %d, growing the grid): %.3f s (target <= 0.5 s); the same cells set "
                "directly into a grid of that size: %.3f s\n",
                cells, kCols, kRows, ours, floor);
}

// Growing a grid of 8 columns to 100,000 rows one row at a time, by the row
// count and by appending rows; floor: the same grid grown at once. Each
// figure the median of three runs.
void GrowFigures() {
    constexpr int kRows = 100000, kCols = 8, kRuns = 3;
    const auto fresh = [] {
        auto g = std::make_unique<TExtStringGrid>();
        g->SetColCount(kCols);
        return g;
    };
    const auto median = [&](const std::function<void(TExtStringGrid&)>& grow) {
        std::vector<double> t;
        for (int run = 0; run < kRuns; ++run) {
            auto g = fresh();
            t.push_back(CpuSeconds([&] { grow(*g); }));
        }
        return cbbench::Median(t);
    };
    const double oneByOne = median([](TExtStringGrid& g) {
        g.BeginUpdate();
        for (int r = 2; r <= kRows + 1; ++r) g.SetRowCount(r);
        g.EndUpdate();
    });
    const double appending = median([](TExtStringGrid& g) {
        g.BeginUpdate();
        for (int r = 0; r < kRows; ++r) g.AppendRow();
        g.EndUpdate();
    });
    // As a caller that does not bracket its changes does it.
    const double plain = median([](TExtStringGrid& g) {
        for (int r = 0; r < kRows; ++r) g.AppendRow();
    });
    const double atOnce = median([](TExtStringGrid& g) { g.SetRowCount(kRows + 1); });
    const auto ratio = [&](double t) { return atOnce > 0 ? t / atOnce : 0.0; };
    std::printf("growing a grid to 100,000 rows one row at a time: %.3f s by the row count, %.3f s by appending "
                "rows, %.3f s appending without BeginUpdate; at once: %.4f s; ratios %.1f, %.1f and %.1f "
                "(target <= 5) [processor time, median of %d]\n",
                oneByOne, appending, plain, atOnce, ratio(oneByOne), ratio(appending), ratio(plain), kRuns);
}

// The row axis of a grid of a million rows, some of them of their own
// heights: a hit test, scrolling with a paint, inserting rows in the middle,
// and setting every row's height of a grid of 100,000 rows (to one height,
// as a new default does, and to three heights in turn, as an auto-size of
// varied texts does). Each figure the median of three runs.
void RowAxisFigures() {
    constexpr int kBigRows = 1000000, kRows = 100000, kRuns = 3;
    const auto median = [&](const std::function<double()>& once) {
        std::vector<double> t;
        for (int run = 0; run < kRuns; ++run) t.push_back(once());
        return cbbench::Median(t);
    };
    TExtStringGrid big;
    big.resize(1200, 800);
    big.SetColCount(6);
    big.SetRowCount(kBigRows);
    big.SetFixedRows(1);
    for (int r = 1; r < kBigRows; r += 997) big.SetRowHeights(r, 40);
    for (int r = 1; r < kBigRows; r += 113) big.SetCells(1, r, std::to_string(r));
    constexpr int kHits = 200000;
    const double hit = median([&] {
        big.SetTopRow(kBigRows / 2);
        int sink = 0;
        const double t = CpuSeconds([&] {
            for (int i = 0; i < kHits; ++i) sink += big.MouseCoord(300, 30 + (i * 7) % 700).Y;
        });
        volatile int keep = sink;
        (void)keep;
        return t / kHits;
    });
    QImage image(big.size(), QImage::Format_ARGB32_Premultiplied);
    constexpr int kPaints = 200;
    const double paint = median([&] {
        return CpuSeconds([&] {
                   for (int i = 0; i < kPaints; ++i) {
                       big.SetTopRow(1 + (i * 4999) % (kBigRows - 100));
                       QPainter painter(&image);
                       cb::gfx::TCanvas canvas(&painter);
                       big.PaintCells(canvas);
                   }
               }) /
               kPaints;
    });
    constexpr int kInserts = 50;
    const double insert = median([&] {
        return CpuSeconds([&] {
                   for (int i = 0; i < kInserts; ++i) big.InsertRows(kBigRows / 3 + i * 10, 2);
               }) /
               kInserts;
    });
    const auto everyRow = [&](bool varied) {
        return median([&] {
            TExtStringGrid g;
            g.SetColCount(4);
            g.SetRowCount(kRows);
            return CpuSeconds([&] {
                g.BeginUpdate();
                for (int r = 0; r < kRows; ++r) g.SetRowHeights(r, varied ? 20 + r % 3 : 30);
                g.EndUpdate();
            });
        });
    };
    const double oneHeight = everyRow(false), varied = everyRow(true);
    std::printf("row axis of %d rows: hit test %.0f ns, scroll and paint %.2f ms, inserting 2 rows in the middle "
                "%.3f ms; setting every row's height of %d rows: %.3f s to one height, %.3f s to three heights in "
                "turn [processor time, median of %d]\n",
                kBigRows, hit * 1e9, paint * 1e3, insert * 1e3, kRows, oneHeight, varied, kRuns);
}

// A range marked over far more rows than a grid of 10 has (100 million):
// the cells walked are those the grid has, so it costs what a range over
// the grid's own rows costs (peer).
void MarkFigures() {
    constexpr int kRuns = 5;
    const auto median = [&](int rowCount) {
        std::vector<double> t;
        for (int run = 0; run < kRuns; ++run) {
            TExtStringGrid g;
            g.SetColCount(3);
            g.SetRowCount(10);
            t.push_back(CpuSeconds([&] { g.MarkRange(1, 1, 2, rowCount); }));
        }
        return cbbench::Median(t);
    };
    const double far = median(100000000), own = median(9);
    std::printf("marking a range of 2 x 100,000,000 cells on a grid of 10 rows: %.6f s; the same range over the "
                "grid's 9 rows: %.6f s [processor time, median of %d]\n",
                far, own, kRuns);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Parts named on the command line ("csv", "paste", "grow", "rows", "mark"), else all.
    auto wanted = [&](const char* part) { return cbbench::Wanted(argc, argv, part); };
    if (wanted("csv")) CsvImportFigures();
    if (wanted("paste")) PasteFigures();
    if (wanted("grow")) GrowFigures();
    if (wanted("rows")) RowAxisFigures();
    if (wanted("mark")) MarkFigures();
    return 0;
}
