// Opening a cube file beside its floors, interleaved in one run: each round
// times, each in a fresh process and in an order that turns round by round,
// `cat FILE > /dev/null`, SQLite reading every fact blob of the file (the
// least any reader of the file does: the blobs pass through memory SQLite
// reuses), SQLite reading every fact blob and copying it into its place in
// columns in huge pages on one core (the huge-page copy: what an open must
// at least do, read the facts and place them in fresh memory of its own, in
// the pages an open asks for), and ReadCubeFile on all engine threads and on
// one core. Prints the machine's load and huge page settings, every round,
// then each figure's minimum, median and maximum, the ratios to its floor
// (medians, and round by round with the worst), the worst round against the
// median (a round far above it is a second mode), and the open's peak
// memory against the facts' bytes as the file stores them.
//
//   bench_open [FILE.cub] [--rounds N]
// Without FILE, a 10,000,000-fact sample cube is built in a temporary folder
// (cubebuild --sample OUT.cub --facts 10000000 makes the same file).
// CB_FACT_HUGE_PAGES=1 or 0 overrides the engine's choice of huge pages for
// the open (FactStorageTakesHugePages); the copy always takes them.
#include "olap/engine/CubeFile.h"
#include "olap/engine/FactColumn.h"
#include "olap/engine/SampleCube.h"
#include "olap/engine/WorkerPool.h"

#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace cb::olap;
using Clock = std::chrono::steady_clock;

namespace {

struct Figure {
    double ms = 0;
    long faults = 0;  // minor page faults
    long peakKb = 0;  // the child's peak resident memory
};

// Every fact blob as SQLite reads it (the blob read below), copied into its
// place in its column, in file order; the columns are the engine's fact
// storage (in huge pages when the caller sets CB_FACT_HUGE_PAGES=1).
// Nothing is hashed or checked.
bool CopyIntoColumns(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(SqliteFileUri(file, true).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK)
        return false;
    struct Chunk {
        std::string column;
        int64_t chunk;
        size_t bytes, offset = 0;
    };
    std::vector<Chunk> chunks;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT kind || position, chunk, length(data) FROM fact_columns ORDER BY rowid", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        chunks.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int64(st, 1),
                          size_t(sqlite3_column_int64(st, 2))});
    sqlite3_finalize(st);
    // Each column's chunks in order, one after the other.
    std::vector<Chunk*> byColumn;
    for (Chunk& c : chunks) byColumn.push_back(&c);
    std::sort(byColumn.begin(), byColumn.end(), [](const Chunk* a, const Chunk* b) {
        return std::tie(a->column, a->chunk) < std::tie(b->column, b->chunk);
    });
    std::map<std::string, size_t> columnBytes;
    for (Chunk* c : byColumn) {
        c->offset = columnBytes[c->column];
        columnBytes[c->column] += c->bytes;
    }
    std::map<std::string, FactBytes> columns;
    for (const auto& [name, bytes] : columnBytes) columns.emplace(name, FactBytes(bytes));
    size_t at = 0;
    sqlite3_prepare_v2(db, "SELECT data FROM fact_columns ORDER BY rowid", -1, &st, nullptr);
    for (; at < chunks.size() && sqlite3_step(st) == SQLITE_ROW; ++at) {
        const Chunk& c = chunks[at];
        if (size_t(sqlite3_column_bytes(st, 0)) != c.bytes) break;
        std::memcpy(columns.at(c.column).data() + c.offset, sqlite3_column_blob(st, 0), c.bytes);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return !chunks.empty() && at == chunks.size();
}

// Runs in the child: one measurement, printed as "ms faults".
int Measure(const std::string& mode, const std::string& file) {
    const auto t = Clock::now();
    if (mode == "open") {
        auto cube = ReadCubeFile(file);
        if (!cube->factCount) return 1;
    } else if (mode == "sqlite") {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(SqliteFileUri(file, true).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK)
            return 1;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT data FROM fact_columns", -1, &st, nullptr);
        uint64_t bytes = 0, sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, 0));
            const int n = sqlite3_column_bytes(st, 0);
            bytes += uint64_t(n);
            if (n) sink += p[n - 1];
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (bytes == 0 || sink == 1) return 1;
    } else if (mode == "copy") {
        if (!CopyIntoColumns(file)) return 1;
    } else {
        return 2;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%.3f %ld %ld\n", ms, ru.ru_minflt, ru.ru_maxrss);
    return 0;
}

// The first core this process may run on: the one-core runs all take it.
int FirstCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) return c;
    return 0;
}

// Runs argv in a child with its output read back, with env's variables set;
// core >= 0 pins the child to that core.
Figure Child(const std::vector<std::string>& argv, const std::vector<std::pair<const char*, std::string>>& env,
             int core, bool timeItHere) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const auto t = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        for (const auto& [name, value] : env) setenv(name, value.c_str(), 1);
        if (core >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(core, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Figure f;
    if (timeItHere) {
        f.ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        f.faults = ru.ru_minflt;
    } else if (std::sscanf(out.c_str(), "%lf %ld %ld", &f.ms, &f.faults, &f.peakKb) != 3) {
        std::fprintf(stderr, "bench_open: %s failed (%s)\n", argv[1].c_str(), out.c_str());
        std::exit(1);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_open: %s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return f;
}

struct Spread {
    double min, median, max;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void PrintSpread(const char* what, const std::vector<double>& v) {
    const Spread s = SpreadOf(v);
    std::printf("%-26s min %8.1f ms  median %8.1f ms  max %8.1f ms  (worst %.2f x median)\n", what, s.min, s.median,
                s.max, s.max / s.median);
}

std::string FirstLine(const char* path) {
    std::string line;
    if (FILE* f = std::fopen(path, "r")) {
        char buf[256];
        if (std::fgets(buf, sizeof buf, f)) line = buf;
        std::fclose(f);
    }
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// The load averages of the last 1, 5 and 15 minutes.
std::string Load() {
    const std::string line = FirstLine("/proc/loadavg");
    size_t end = 0;
    for (int field = 0; field < 3 && end != std::string::npos; ++field) end = line.find(' ', end + (field > 0));
    return line.substr(0, end);
}

// The bytes of every fact chunk of the file, as stored.
uint64_t StoredFactBytes(const std::string& file) {
    sqlite3* db = nullptr;
    uint64_t bytes = 0;
    if (sqlite3_open_v2(SqliteFileUri(file, true).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT sum(length(data)) FROM fact_columns", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            bytes = uint64_t(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--measure") return Measure(argv[2], argv[3]);
    std::string file;
    int rounds = 15;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            file = a;
    }
    std::filesystem::path temp;
    if (file.empty()) {
        temp = std::filesystem::temp_directory_path() / ("bench_open-" + std::to_string(getpid()));
        std::filesystem::create_directories(temp);
        file = (temp / "sample-10M.cub").string();
        WriteCubeFile(*MakeSampleCube(10'000'000, 1), file);
    }
    const std::string self = "/proc/self/exe";
    const std::string cores = std::to_string(EngineThreadCount());
    const int core = FirstCore();
    const uint64_t factBytes = StoredFactBytes(file);
    std::printf("file %s: %.1f MB, facts %.1f MB as stored; engine threads %s; one-core runs on core %d; %d rounds, "
                "each in fresh processes\n",
                file.c_str(), double(std::filesystem::file_size(file)) / 1e6, double(factBytes) / 1e6, cores.c_str(),
                core, rounds);
    std::printf("load average %s; transparent huge pages: enabled %s, defrag %s; huge pages for the facts: %s\n",
                Load().c_str(), FirstLine("/sys/kernel/mm/transparent_hugepage/enabled").c_str(),
                FirstLine("/sys/kernel/mm/transparent_hugepage/defrag").c_str(),
                FactStorageTakesHugePages(size_t(factBytes / 8)) ? "asked for" : "not asked for");
    std::printf("%-6s %10s %14s %22s %14s %16s\n", "round", "cat", "SQLite read", "huge-page copy, 1 core", "open, all",
                "open, 1 core");
    // Warm the page cache once.
    Child({"cat", file}, {}, -1, true);
    enum {
        kCat,
        kRead,
        kCopy,
        kOpen,
        kOpen1,
        kKinds
    };
    std::vector<double> ms[kKinds];
    std::vector<double> ratioAll, ratio1;  // the opens against their floors, round by round
    long peakKb = 0;                       // the largest peak of the opens
    for (int r = 0; r < rounds; ++r) {
        Figure f[kKinds];
        // Each kind starts a round in turn, so none always runs after the same one.
        for (int k = 0; k < kKinds; ++k) {
            const int kind = (k + r) % kKinds;
            switch (kind) {
            case kCat:
                f[kind] = Child({"sh", "-c", "cat \"$0\" > /dev/null", file}, {}, -1, true);
                break;
            case kRead:
                f[kind] = Child({self, "--measure", "sqlite", file}, {}, -1, false);
                break;
            case kCopy:
                f[kind] = Child({self, "--measure", "copy", file}, {{"CB_FACT_HUGE_PAGES", "1"}}, core, false);
                break;
            case kOpen:
                f[kind] = Child({self, "--measure", "open", file}, {{"CB_ENGINE_THREADS", cores}}, -1, false);
                break;
            case kOpen1:
                f[kind] = Child({self, "--measure", "open", file}, {{"CB_ENGINE_THREADS", "1"}}, core, false);
                break;
            }
        }
        for (int k = 0; k < kKinds; ++k) ms[k].push_back(f[k].ms);
        peakKb = std::max({peakKb, f[kOpen].peakKb, f[kOpen1].peakKb});
        ratioAll.push_back(f[kOpen].ms / f[kRead].ms);
        ratio1.push_back(f[kOpen1].ms / f[kCopy].ms);
        std::printf("%-6d %7.1f ms %11.1f ms %19.1f ms %11.1f ms %13.1f ms  (%ld / %ld / %ld faults)\n", r + 1,
                    f[kCat].ms, f[kRead].ms, f[kCopy].ms, f[kOpen].ms, f[kOpen1].ms, f[kCopy].faults, f[kOpen].faults,
                    f[kOpen1].faults);
        std::fflush(stdout);
    }
    std::printf("load average %s\n", Load().c_str());
    PrintSpread("cat", ms[kCat]);
    PrintSpread("SQLite blob read", ms[kRead]);
    PrintSpread("huge-page copy, 1 core", ms[kCopy]);
    PrintSpread("open, all threads", ms[kOpen]);
    PrintSpread("open, 1 core", ms[kOpen1]);
    const Spread read = SpreadOf(ms[kRead]), copy = SpreadOf(ms[kCopy]), open = SpreadOf(ms[kOpen]),
                 open1 = SpreadOf(ms[kOpen1]), rAll = SpreadOf(ratioAll), r1 = SpreadOf(ratio1);
    std::printf("open, all threads = %.2f x SQLite's blob read, medians (target 1.5); rounds %.2f / %.2f / %.2f x "
                "(min / median / worst)\n",
                open.median / read.median, rAll.min, rAll.median, rAll.max);
    std::printf("open, 1 core      = %.2f x the huge-page copy on 1 core, medians (target 1.3); rounds "
                "%.2f / %.2f / %.2f x (min / median / worst)\n",
                open1.median / copy.median, r1.min, r1.median, r1.max);
    std::printf("peak memory of an open %.1f MB = %.2f x the facts' %.1f MB as stored (target 1.1)\n",
                double(peakKb) / 1e3, double(peakKb) * 1e3 / double(factBytes), double(factBytes) / 1e6);
    if (!temp.empty()) std::filesystem::remove_all(temp);
    return 0;
}
