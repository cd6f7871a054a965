// Times opening sample cubes of 1M and 10M facts and query shapes through
// Aggregate on all threads and on one, against a read-only pass over the same
// key and value columns (the memory floor), DuckDB in memory grouping by
// precomputed parent-key columns (when scripts/bench installed its Node
// package: CB_DUCKDB_NODE_MODULES names the node_modules folder), SQLite
// GROUP BY over the same facts, and (when it answers) the MDX cellset, also
// for a set written out as 3000 member unique names. Shapes of two measures
// and of four of mixed layouts (cents in 4 bytes, units and a count in one);
// each also on the same facts in the layout of files before narrow columns
// (4-byte keys, doubles), one thread. Then the "totals beside details" union
// against its two halves. Times are medians of 7 runs.
//
//   bench_olap [--facts N,N,...] [--no-sql] [--no-duckdb]
// Each cube is measured in a child process (bench_olap --run FILE) so that
// its peak memory is that of opening and querying alone.
#include "olap/adomd/Adomd.h"
#include "olap/engine/Aggregator.h"
#include "olap/engine/CubeBuilder.h"
#include "olap/engine/CubeFile.h"
#include "olap/engine/SampleCube.h"
#include "olap/engine/WorkerPool.h"
#include "olap/mdx/Binder.h"
#include "olap/mdx/Mdx.h"
#include "olap/mdx/Parser.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace cb::olap;
using Clock = std::chrono::steady_clock;

namespace {

// main builds each sample cube, writes it to a temporary file and runs this same program again as
// a forked child with --run FILE, waiting for the child before it deletes the file; at the end it
// forks once more with --union for RunUnion. Run measures one cube in a fixed order: open timings,
// DuckDB (which needs the fact columns for its CSV), Aggregate at each thread count with its floor
// pass, the peak memory reading, the old-layout comparison, name resolution, the MDX cellset, and
// last SQLite, which frees the cube before its queries. The engine thread count is process-wide
// and is changed through SetEngineThreadCount; every block here that changes it sets it back to 0
// afterwards. Aggregate times at the full thread count are kept in query order, so the SQLite
// lines can divide by them.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Best of n runs, in milliseconds.
double Best(int n, const std::function<void()>& fn) {
    // Starts above any real time, so the first run always becomes the best.
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        auto t = Clock::now();
        fn();
        best = std::min(best, Ms(Clock::now() - t));
    }
    return best;
}

// Median of n runs, in milliseconds.
double Median(int n, const std::function<void()>& fn) {
    // Keeps every run, so the result is the middle value rather than the mean, and one slow
    // outlier cannot move it.
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        auto t = Clock::now();
        fn();
        times.push_back(Ms(Clock::now() - t));
    }
    std::sort(times.begin(), times.end());
    // For n = 7 the index is 7 / 2 = 3, the fourth of the seven sorted times, which is the true
    // median; for an even n it takes the upper of the two middle values.
    return times[times.size() / 2];
}

// A read-only pass over the key columns of dims and the value columns of
// measures as stored (each of its width), one thread: what any aggregation
// of them must at least read.
template <class T>
uint64_t SumBytes(const void* data, size_t n) {
    // Each element is widened to 64 bits before it is added, so the total of narrow columns does
    // not wrap at their own width.
    const T* p = static_cast<const T*>(data);
    uint64_t x = 0;
    for (size_t i = 0; i < n; ++i) x += uint64_t(p[i]);
    return x;
}

// Only widths 1, 2 and 4 have their own case; every other width is read as 8-byte elements, which
// covers doubles read as raw bits.
uint64_t SumColumn(const void* data, unsigned width, size_t n) {
    switch (width) {
    case 1:
        return SumBytes<uint8_t>(data, n);
    case 2:
        return SumBytes<uint16_t>(data, n);
    case 4:
        return SumBytes<uint32_t>(data, n);
    default:
        return SumBytes<uint64_t>(data, n);
    }
}

uint64_t FloorPass(const CubeData& cube, const std::vector<int>& dims, const std::vector<int>& measures) {
    // Key sums are added and value sums are XOR-folded, so the result depends on every column
    // read; callers only need it to be consumed.
    uint64_t x = 0;
    for (int d : dims)
        x += SumColumn(cube.factKeys[size_t(d)].data(), cube.factKeys[size_t(d)].width(), cube.factCount);
    for (int m : measures)
        x ^= SumColumn(cube.factValues[size_t(m)].data(), cube.factValues[size_t(m)].layout().width, cube.factCount);
    return x;
}

// The fact columns' bytes as stored.
size_t FactBytesStored(const CubeData& cube) {
    // Counts elements times their stored width for every key and value column, so a recoded narrow
    // column counts at its narrow size.
    size_t bytes = 0;
    for (const auto& k : cube.factKeys) bytes += k.size() * k.width();
    for (const auto& v : cube.factValues) bytes += v.size() * v.layout().width;
    return bytes;
}

// Id of the ancestor at depth of every member of a dimension.
std::vector<MemberId> AncestorAt(const DimensionData& dim, uint16_t depth) {
    // Climbs parent links until the member sits at or above depth. Example: a city at depth 3
    // asked for depth 2 climbs once, to its country. A member already at or above depth maps to
    // itself, and a chain that ends in kNoMember maps to 0.
    std::vector<MemberId> up(dim.members.size(), 0);
    for (size_t i = 0; i < dim.members.size(); ++i) {
        MemberId id = MemberId(i);
        while (id != kNoMember && dim.members[id].depth > depth) id = dim.members[id].parent;
        up[i] = id == kNoMember ? 0 : id;
    }
    return up;
}

// One DuckDB result line: its median time and the total it reported, used to match the engine's
// figure.
struct DuckFigure {
    double ms = 0;
    double checksum = 0;
};

// DuckDB's medians per query name and thread count, or nothing when its
// package is not installed. The facts go over as CSV with parent-key columns.
std::map<std::pair<std::string, size_t>, DuckFigure>
RunDuckDb(const CubeData& cube, const std::string& csv, const std::vector<std::pair<std::string, std::string>>& qs,
          const std::vector<size_t>& threads) {
    // Keyed by query name and thread count, the same pair the engine loop looks up, so a missing
    // entry simply prints no DuckDB column.
    std::map<std::pair<std::string, size_t>, DuckFigure> out;
    const char* modules = std::getenv("CB_DUCKDB_NODE_MODULES");
    // The package folder must exist under the given node_modules; without it the map stays empty
    // and the caller's lookups find nothing.
    if (!modules || !std::filesystem::exists(std::string(modules) + "/@duckdb/node-api")) {
        std::printf("  DuckDB: not measured (run through scripts/bench, which installs @duckdb/node-api)\n");
        return out;
    }
    {
        // Country and city are the depth-2 and depth-3 ancestors of the first dimension's leaf
        // keys, and month is the depth-3 ancestor of the third dimension's, which matches the
        // l0_2, l0_3 and l2_3 columns the SQL text groups by.
        const auto country = AncestorAt(cube.dimensions[0], 2), city = AncestorAt(cube.dimensions[0], 3),
                   month = AncestorAt(cube.dimensions[2], 3);
        FILE* f = std::fopen(csv.c_str(), "w");
        std::fprintf(f, "l0_2,l0_3,l2_3,m0,m2\n");
        // Only measures 0 and 2 are written, so only the two-measure queries (the first three) can
        // run against this file.
        for (size_t i = 0; i < cube.factCount; ++i) {
            const MemberId c = cube.factKeys[0][i], m = cube.factKeys[2][i];
            const double v0 = cube.factValues[0][i], v2 = cube.factValues[2][i];
            std::fprintf(f, "%u,%u,%u,", country[c], city[c], month[m]);
            // A NaN value is written as an empty field, and %.17g keeps every digit of a double,
            // so the totals can be compared with the engine's.
            if (!std::isnan(v0)) std::fprintf(f, "%.17g", v0);
            std::fputc(',', f);
            if (!std::isnan(v2)) std::fprintf(f, "%.17g", v2);
            std::fputc('\n', f);
        }
        std::fclose(f);
    }
    // The arguments are the CSV path, a comma-joined thread list, the run count 7, and one quoted
    // name=sql argument per query. Example: threads {16, 1} give "16,1 7 'q0=SELECT ...'".
    std::string cmd =
        "NODE_PATH='" + std::string(modules) + "' node '" + CB_BENCH_SOURCE_DIR + "/duckdb_bench.cjs' '" + csv + "' ";
    for (size_t i = 0; i < threads.size(); ++i) cmd += (i ? "," : "") + std::to_string(threads[i]);
    cmd += " 7";
    for (const auto& [name, sql] : qs) cmd += " '" + name + "=" + sql + "'";
    FILE* p = popen(cmd.c_str(), "r");
    char line[1024];
    // Each output line is expected as name, threads, milliseconds and checksum separated by tabs;
    // a line that does not yield all four fields is skipped.
    while (p && std::fgets(line, sizeof line, p)) {
        char name[256];
        size_t t = 0;
        DuckFigure fig;
        if (std::sscanf(line, "%255[^\t]\t%zu\t%lf\t%lf", name, &t, &fig.ms, &fig.checksum) == 4) out[{name, t}] = fig;
    }
    // A failed start or a nonzero exit status prints the whole command, and any figures already
    // parsed are still returned.
    if (!p || pclose(p) != 0) std::printf("  DuckDB: the comparison failed (%s)\n", cmd.c_str());
    std::filesystem::remove(csv);
    return out;
}

// ru_maxrss is the process's peak resident size in kilobytes on Linux, and it never decreases,
// which is why each cube runs in its own child.
long PeakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    // Any SQL failure ends the process with status 1, and the parent only learns of it through
    // waitpid.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        std::exit(1);
    }
}

// The facts with one column per level (ancestor ids), as friendly to
// GROUP BY as a table can be.
void FillSql(sqlite3* db, const CubeData& cube) {
    // Depth 0 gets no column because l starts at 1, so a dimension with levels 0 to 3 gives l0_1,
    // l0_2 and l0_3. The first placeholder has no comma; measures always prepend one, so at least
    // one level column must come first.
    std::string create = "CREATE TABLE facts(", insert = "INSERT INTO facts VALUES(";
    size_t cols = 0;
    for (size_t d = 0; d < cube.dimensions.size(); ++d)
        for (size_t l = 1; l < cube.dimensions[d].levels.size(); ++l, ++cols) {
            create += 'l';
            create += std::to_string(d);
            create += '_';
            create += std::to_string(l);
            create += " INTEGER,";
            insert += cols ? ",?" : "?";
        }
    for (size_t m = 0; m < cube.measures.size(); ++m, ++cols) {
        create += 'm';
        create += std::to_string(m);
        create += m + 1 < cube.measures.size() ? " REAL," : " REAL)";
        insert += ",?";
    }
    insert += ")";
    // With no journal, no syncing and a single transaction around every insert, the bulk load does
    // not wait on the disk for each row.
    Exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
    Exec(db, create);
    Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
    std::vector<MemberId> path;
    // Placeholders are numbered from 1 and bound in the same order as the columns were declared:
    // levels per dimension, then measures.
    for (size_t f = 0; f < cube.factCount; ++f) {
        int c = 1;
        for (size_t d = 0; d < cube.dimensions.size(); ++d) {
            const auto& dim = cube.dimensions[d];
            // Reset for each dimension, so a leaf shallower than the deepest level leaves 0 in the
            // columns below it.
            path.assign(dim.levels.size(), 0);
            // Walks from the fact's leaf to the root and stores each ancestor at its own depth,
            // which fills the row's level columns in a single climb.
            for (MemberId id = cube.factKeys[d][f]; id != kNoMember; id = dim.members[id].parent)
                path[dim.members[id].depth] = id;
            for (size_t l = 1; l < path.size(); ++l) sqlite3_bind_int64(st, c++, path[l]);
        }
        for (size_t m = 0; m < cube.measures.size(); ++m) {
            double v = cube.factValues[m][f];
            // NaN goes in as NULL, so SUM and COUNT skip it the way the engine skips NaN.
            if (std::isnan(v))
                sqlite3_bind_null(st, c++);
            else
                sqlite3_bind_double(st, c++, v);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
}

double SqlChecksum(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    double sum = 0;
    // Adds every column of every row, key columns included, so this total is not equal to the
    // engine's value total.
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) sum += sqlite3_column_double(st, c);
    sqlite3_finalize(st);
    return sum;
}

// One tuple per member of the level, in the level's own member order.
AxisTuples Level(const CubeData& cube, int dim, int depth) {
    AxisTuples a;
    a.dims = {dim};
    a.members = cube.dimensions[size_t(dim)].levels[size_t(depth)].members;
    a.tupleCount = a.members.size();
    return a;
}

// Only the first dimension of each input is used. x is the outer loop, and each pair is stored
// flat. Example: 2 countries times 3 months give 6 tuples held in 12 member slots.
AxisTuples CrossJoin(const AxisTuples& x, const AxisTuples& y) {
    AxisTuples a;
    a.dims = {x.dims[0], y.dims[0]};
    for (MemberId p : x.members)
        for (MemberId q : y.members) {
            a.members.push_back(p);
            a.members.push_back(q);
        }
    a.tupleCount = a.members.size() / 2;
    return a;
}

// The same facts in the layout of files before narrow columns: 4-byte keys
// and doubles.
std::unique_ptr<CubeData> WideCopy(const CubeData& cube) {
    // Dimensions and measures are copied whole and only the fact columns are recoded, so the same
    // query tuples work on both cubes.
    auto wide = std::make_unique<CubeData>();
    wide->name = cube.name;
    wide->dimensions = cube.dimensions;
    wide->measures = cube.measures;
    wide->factCount = cube.factCount;
    // Every key column goes to width 4, and every value column goes to a default ValueLayout,
    // which the printed label calls doubles.
    for (const FactKeyColumn& keys : cube.factKeys) wide->factKeys.push_back(keys.Recoded(4));
    for (const FactValueColumn& values : cube.factValues) wide->factValues.push_back(values.Recoded(ValueLayout{}));
    return wide;
}

std::string LayoutText(const CubeData& cube, const std::vector<int>& measures) {
    std::string text;
    for (int m : measures) {
        const ValueLayout l = cube.factValues[size_t(m)].layout();
        // Width 8 reads as "double" and any other width as "N bytes", with a scale suffix when
        // decimals is set. Example: width 4 with 2 decimals gives "4 bytes / 10^2".
        text += (text.empty() ? "" : ", ") + std::string(l.width == 8 ? "double" : std::to_string(l.width) + " bytes");
        if (l.decimals) text += " / 10^" + std::to_string(l.decimals);
    }
    return text;
}

// Resident memory now, from /proc/self/statm.
long RssKb() {
    long pages = 0, resident = 0;
    // The second field of statm is resident pages; if it cannot be read, the result is 0.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // Pages are converted to kilobytes. Example: 4096-byte pages give a factor of 4.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int Run(const std::string& file, bool withSql, bool withDuck) {
    // Read before the cube is opened, so the later lines can show peak memory both in total and
    // above this base.
    const long baseKb = RssKb();
    const auto size = std::filesystem::file_size(file);
    auto t0 = Clock::now();
    auto cube = ReadCubeFile(file);
    // The first open is timed on its own; the best of 3 repeats follows.
    const double firstOpen = Ms(Clock::now() - t0);
    cube.reset();
    const double open = Best(3, [&] {
        // The old cube is freed before each read, so two copies never sit in memory together and
        // inflate the peak.
        cube.reset();
        cube = ReadCubeFile(file);
    });
    const size_t raw = FactBytesStored(*cube);
    std::printf("facts %zu, file %.1f MB, fact data as stored %.1f MB (%.1f bytes a fact)\n", cube->factCount,
                double(size) / 1e6, double(raw) / 1e6, double(raw) / double(cube->factCount));
    std::printf("  open: first %.1f ms, best of 3 %.1f ms\n", firstOpen, open);

    // One benchmark shape: the engine's row tuples, the SQL text used by SQLite and DuckDB, and
    // the MDX text. measures defaults to the two-measure shape, 0 and 2.
    struct Query {
        const char* name;
        AxisTuples rows;
        const char* sql;
        std::string mdx;
        std::vector<int> measures = {0, 2};
        bool byNames = false;  // the cities again, named one by one for the MDX path
    };
    const std::string kFourMeasures =
        "SELECT {[Measures].[Revenue], [Measures].[Cost], [Measures].[Units], [Measures].[Orders]}";
    // The application's normalised form: every city by its unique name.
    std::string cityNames;
    // Joined with ", " into one MDX set literal, so the byNames query names every city explicitly
    // instead of using .Members.
    for (MemberId id : cube->dimensions[0].levels[3].members)
        cityNames += (cityNames.empty() ? "" : ", ") + cube->dimensions[0].members[id].uniqueName;
    // Dimensions: 0 Customer (Region, Country, City), 1 Product, 2 Time (Year, Quarter, Month), 3 Channel.
    const std::vector<Query> queries = {
        {"Country x 2 measures", Level(*cube, 0, 2), "SELECT l0_2, SUM(m0), SUM(m2) FROM facts GROUP BY l0_2",
         "SELECT {[Measures].[Revenue], [Measures].[Units]} ON COLUMNS, [Customer].[Country].Members ON ROWS FROM "
         "[Tavo_sample]"},
        {"Country x Month cross join x 2 measures", CrossJoin(Level(*cube, 0, 2), Level(*cube, 2, 3)),
         "SELECT l0_2, l2_3, SUM(m0), SUM(m2) FROM facts GROUP BY l0_2, l2_3",
         "SELECT {[Measures].[Revenue], [Measures].[Units]} ON COLUMNS, "
         "CROSSJOIN([Customer].[Country].Members, [Time].[Month].Members) ON ROWS FROM [Tavo_sample]"},
        {"all 3000 cities x 2 measures", Level(*cube, 0, 3), "SELECT l0_3, SUM(m0), SUM(m2) FROM facts GROUP BY l0_3",
         "SELECT {[Measures].[Revenue], [Measures].[Units]} ON COLUMNS, [Customer].[City].Members ON ROWS FROM "
         "[Tavo_sample]"},
        {"3000 city unique names x 2 measures",
         Level(*cube, 0, 3),
         "SELECT l0_3, SUM(m0), SUM(m2) FROM facts GROUP BY l0_3",
         "SELECT {[Measures].[Revenue], [Measures].[Units]} ON COLUMNS, {" + cityNames + "} ON ROWS FROM [Tavo_sample]",
         {0, 2},
         true},
        {"Country x 4 measures",
         Level(*cube, 0, 2),
         "SELECT l0_2, SUM(m0), SUM(m1), SUM(m2), COUNT(m3) FROM facts GROUP BY l0_2",
         kFourMeasures + " ON COLUMNS, [Customer].[Country].Members ON ROWS FROM [Tavo_sample]",
         {0, 1, 2, 3}},
        {"Country x Month cross join x 4 measures",
         CrossJoin(Level(*cube, 0, 2), Level(*cube, 2, 3)),
         "SELECT l0_2, l2_3, SUM(m0), SUM(m1), SUM(m2), COUNT(m3) FROM facts GROUP BY l0_2, l2_3",
         kFourMeasures + " ON COLUMNS, CROSSJOIN([Customer].[Country].Members, [Time].[Month].Members) ON ROWS FROM "
                         "[Tavo_sample]",
         {0, 1, 2, 3}},
        {"all 3000 cities x 4 measures",
         Level(*cube, 0, 3),
         "SELECT l0_3, SUM(m0), SUM(m1), SUM(m2), COUNT(m3) FROM facts GROUP BY l0_3",
         kFourMeasures + " ON COLUMNS, [Customer].[City].Members ON ROWS FROM [Tavo_sample]",
         {0, 1, 2, 3}},
    };
    const size_t allThreads = EngineThreadCount();
    // On a one-thread machine only a single run is made, so engine and DuckDB figures are never
    // duplicated.
    const std::vector<size_t> threadCounts =
        allThreads > 1 ? std::vector<size_t>{allThreads, 1} : std::vector<size_t>{1};
    std::vector<std::pair<std::string, std::string>> duckQueries;
    for (size_t i = 0; i < 3; ++i) duckQueries.emplace_back("q" + std::to_string(i), queries[i].sql);
    const auto duck = withDuck ? RunDuckDb(*cube, file + ".duck.csv", duckQueries, threadCounts)
                               : std::map<std::pair<std::string, size_t>, DuckFigure>{};
    std::vector<double> engine;
    for (size_t qi = 0; qi < queries.size(); ++qi) {
        const Query& q = queries[qi];
        std::printf("  %s (%zu cells)\n", q.name, q.rows.tupleCount * q.measures.size());
        for (size_t threads : threadCounts) {
            SetEngineThreadCount(threads);
            double check = 0;
            // check is reset inside each run, so the printed total comes from the last run and is
            // not the sum of all seven.
            const double ms = Median(7, [&] {
                auto r = Aggregate(*cube, AxisTuples{}, q.rows, q.measures);
                check = 0;
                for (double v : r.values)
                    if (!std::isnan(v)) check += v;
            });
            // Exactly one time per query is stored, at the full thread count (including when that
            // count is 1), so engine[i] lines up with queries[i] for the SQLite ratio.
            if (threads == allThreads) engine.push_back(ms);
            std::printf("    Aggregate, %2zu threads %8.2f ms  (total %.6g)", threads, ms, check);
            if (auto it = duck.find({"q" + std::to_string(qi), threads}); it != duck.end())
                std::printf("   DuckDB %8.2f ms = %.2f x the engine's time", it->second.ms, it->second.ms / ms);
            std::printf("\n");
        }
        SetEngineThreadCount(0);
        // The byNames shape reads the same columns as the city shape, so its floor pass would only
        // repeat that line.
        if (!q.byNames) {
            uint64_t sink = 0;
            // sink takes every pass's result and is read in the printed text, so each pass's
            // result stays in use.
            const double floor = Median(7, [&] { sink += FloorPass(*cube, q.rows.dims, q.measures); });
            std::printf("    read-only pass over its columns, 1 thread %8.2f ms  (%s; values %s)\n", floor,
                        sink == 42 ? "!" : "memory floor", LayoutText(*cube, q.measures).c_str());
        }
    }
    SetEngineThreadCount(0);
    // Read before the wide copy is made, so the old-layout cube is not counted in this peak.
    const long rssKb = PeakRssKb();
    std::printf("  peak RSS after open and queries: %.1f MB = %.2f x raw fact data; above the %.1f MB before "
                "opening: %.2f x\n",
                double(rssKb) / 1e3, double(rssKb) * 1e3 / double(raw), double(baseKb) / 1e3,
                double(rssKb - baseKb) * 1e3 / double(raw));

    // Each shape on one thread against the same facts in the old layout, by turns.
    {
        // Made once for all shapes; it holds a second full set of fact columns for the rest of
        // this block.
        const auto wide = WideCopy(*cube);
        SetEngineThreadCount(1);
        std::printf("  1 thread, the layout as stored against the old layout (4-byte keys, doubles), by turns:\n");
        for (const Query& q : queries) {
            if (q.byNames) continue;
            std::vector<double> stored, old;
            // Stored and old layouts alternate within each of the 7 rounds, so drift in machine
            // load affects both series alike.
            for (int i = 0; i < 7; ++i) {
                for (auto* times : {&stored, &old}) {
                    const CubeData& c = times == &stored ? *cube : *wide;
                    auto t = Clock::now();
                    Aggregate(c, AxisTuples{}, q.rows, q.measures);
                    times->push_back(Ms(Clock::now() - t));
                }
            }
            std::sort(stored.begin(), stored.end());
            std::sort(old.begin(), old.end());
            // Index 3 of 7 sorted times is the median, the same choice Median makes.
            std::printf("    %-42s %8.2f ms  old layout %8.2f ms  = %.2f x\n", q.name, stored[3], old[3],
                        stored[3] / old[3]);
        }
        SetEngineThreadCount(0);
    }

    // Name look-up alone: every city's unique name resolved to its member.
    {
        std::vector<std::vector<mdx::NamePart>> paths;
        for (MemberId id : cube->dimensions[0].levels[3].members) {
            // "[a].[b].[c]" -> a, b, c (sample names hold no brackets).
            std::string_view u = cube->dimensions[0].members[id].uniqueName;
            // Strips the outer brackets, then splits on "].[". Example: "[a].[b].[c]" becomes
            // "a].[b].[c", which yields a, b and c.
            u = u.substr(1, u.size() - 2);
            auto& parts = paths.emplace_back();
            for (;;) {
                const size_t q = u.find("].[");
                parts.push_back({std::string(u.substr(0, q))});
                // The last part has no separator after it; it is pushed before the loop ends.
                if (q == std::string_view::npos) break;
                u.remove_prefix(q + 3);
            }
        }
        mdx::Binder binder(*cube);
        size_t found = 0;
        const double ms = Best(20, [&] {
            found = 0;
            // A resolved id of 0 is counted as not found.
            for (const auto& parts : paths) found += binder.Resolve(parts, mdx::SourcePos{}).id != 0;
        });
        std::printf("  Binder     resolve 3000 city unique names             %8.3f ms  (%zu found)\n", ms, found);
    }

    // The MDX path, when the evaluator answers these queries.
    try {
        // Any exception from opening or from a query ends this block, and the reason is printed
        // instead of a time.
        auto conn = Connection::Open("Data Source=\"" + file + "\";Provider=MSOLAP.2;");
        for (size_t i = 0; i < queries.size(); ++i) {
            const double ms = Best(7, [&] {
                Cellset cs;
                cs.Open(queries[i].mdx, conn);
            });
            std::printf("  MDX cellset %-41s %8.1f ms\n", queries[i].name, ms);
        }
    } catch (const std::exception& e) {
        std::printf("  MDX cellset: not measured (%s)\n", e.what());
    }

    if (withSql) {
        const std::string dbPath = file + ".sql.db";
        // Removes any file left over from an earlier run, so CREATE TABLE does not meet an
        // existing table.
        std::filesystem::remove(dbPath);
        sqlite3* db = nullptr;
        sqlite3_open(dbPath.c_str(), &db);
        auto t = Clock::now();
        FillSql(db, *cube);
        std::printf("  SQLite table filled in %.1f s\n", Ms(Clock::now() - t) / 1e3);
        // Frees the cube before the SQLite queries, so from here on only the database and the
        // stored engine times are used.
        cube.reset();
        for (size_t i = 0; i < queries.size(); ++i) {
            double check = 0;
            // Only 2 runs, and the best of them is kept.
            const double ms = Best(2, [&] { check = SqlChecksum(db, queries[i].sql); });
            std::printf("  SQLite     %-42s %8.1f ms  (%.1f x slower than Aggregate; total incl. keys %.6g)\n",
                        queries[i].name, ms, ms / engine[i], check);
        }
        sqlite3_close(db);
        std::filesystem::remove(dbPath);
    }
    return 0;
}

// The application's "totals beside details" rows on a 200,000-fact cube with
// a 3000-member and a 2400-member level: the union of both cross joins
// against each half alone.
int RunUnion() {
    // The sample's facts are replaced by a generated cube with two dimensions of two levels each
    // and one summed measure.
    CubeBuilder b("U");
    const int x = b.AddDimension("X", {"XG", "XL"});
    const int y = b.AddDimension("Y", {"YG", "YL"});
    b.AddMeasure("S", Aggregation::Sum);
    // A linear congruential step with a fixed seed, so every run builds the same facts; the upper
    // bits are reduced modulo n.
    uint64_t state = 99;
    auto rnd = [&](uint64_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    for (size_t i = 0; i < 200'000; ++i) {
        // The first 3000 facts use every X leaf once and the first 2400 every Y leaf once, so both
        // leaf levels are complete; the remaining facts pick leaves at random.
        const uint64_t xi = i < 3000 ? i : rnd(3000), yi = i < 2400 ? i : rnd(2400);
        // Leaf i sits under group i % 50 on X and i % 40 on Y. Example: x1234 goes under g34.
        uint32_t leaves[] = {b.Leaf(x, {"g" + std::to_string(xi % 50), "x" + std::to_string(xi)}),
                             b.Leaf(y, {"h" + std::to_string(yi % 40), "y" + std::to_string(yi)})};
        const double v = double(rnd(1000));
        b.AddFact(leaves, &v);
    }
    auto cube = b.Finish();
    // Every X leaf is paired with member 0 of Y, which the MDX text writes as [Y].[All]: 3000
    // tuples. The right half pairs member 0 of X with every Y leaf: 2400 tuples.
    AxisTuples left = CrossJoin(Level(*cube, 0, 2), AxisTuples{{1}, {0}, 1});
    AxisTuples right = CrossJoin(AxisTuples{{0}, {0}, 1}, Level(*cube, 1, 2));
    // Both halves have dims {0, 1}, so their flat member lists can simply be joined: 3000 + 2400 =
    // 5400 tuples.
    AxisTuples both = left;
    both.members.insert(both.members.end(), right.members.begin(), right.members.end());
    both.tupleCount += right.tupleCount;
    std::string xs, ys;
    for (MemberId id : cube->dimensions[0].levels[2].members)
        xs += (xs.empty() ? "" : ", ") + cube->dimensions[0].members[id].uniqueName;
    for (MemberId id : cube->dimensions[1].levels[2].members)
        ys += (ys.empty() ? "" : ", ") + cube->dimensions[1].members[id].uniqueName;
    const std::string mdxLeft = "SELECT {[Measures].[S]} ON COLUMNS, {" + xs + "} * {[Y].[All]} ON ROWS FROM [U]";
    const std::string mdxRight = "SELECT {[Measures].[S]} ON COLUMNS, {[X].[All]} * {" + ys + "} ON ROWS FROM [U]";
    const std::string mdxBoth = "SELECT {[Measures].[S]} ON COLUMNS, Hierarchize(Union({" + xs +
                                "} * {[Y].[All]}, "
                                "{[X].[All]} * {" +
                                ys + "})) ON ROWS FROM [U]";
    // Taken after the build, so the later line separates the queries' peak from the building cost.
    const long before = PeakRssKb();
    std::printf("== totals beside details: 200000 facts, 3000 x 2400 leaves\n");
    for (size_t threads : {EngineThreadCount(), size_t(1)}) {
        SetEngineThreadCount(threads);
        const double l = Median(7, [&] { Aggregate(*cube, AxisTuples{}, left, {0}); });
        const double r = Median(7, [&] { Aggregate(*cube, AxisTuples{}, right, {0}); });
        const double u = Median(7, [&] { Aggregate(*cube, AxisTuples{}, both, {0}); });
        std::printf("  Aggregate, %2zu threads: halves %.2f + %.2f ms, union %.2f ms = %.2f x their sum\n", threads, l,
                    r, u, u / (l + r));
        auto run = [&](const std::string& q) {
            mdx::QueryResult res;
            mdx::Execute(q, *cube, res);
        };
        const double ml = Median(7, [&] { run(mdxLeft); });
        const double mr = Median(7, [&] { run(mdxRight); });
        const double mu = Median(7, [&] { run(mdxBoth); });
        std::printf("  MDX,       %2zu threads: halves %.2f + %.2f ms, union %.2f ms = %.2f x their sum\n", threads, ml,
                    mr, mu, mu / (ml + mr));
        // Parsing is timed on its own so it can be seen how much of the MDX time above is parsing.
        const double pl = Median(7, [&] { mdx::ParseStatement(mdxLeft); });
        const double pr = Median(7, [&] { mdx::ParseStatement(mdxRight); });
        const double pu = Median(7, [&] { mdx::ParseStatement(mdxBoth); });
        std::printf("    of which parsing: halves %.2f + %.2f ms, union %.2f ms\n", pl, pr, pu);
    }
    SetEngineThreadCount(0);
    std::printf("  peak RSS %.1f MB (%.1f MB before the queries)\n", double(PeakRssKb()) / 1e3, double(before) / 1e3);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // A child started with --run FILE reads only the --no-sql and --no-duckdb flags; the --sql and
    // --duckdb words the parent passes are ignored.
    if (args.size() >= 2 && args[0] == "--run")
        return Run(args[1], std::find(args.begin(), args.end(), "--no-sql") == args.end(),
                   std::find(args.begin(), args.end(), "--no-duckdb") == args.end());
    if (!args.empty() && args[0] == "--union") return RunUnion();

    std::vector<size_t> sizes = {1'000'000, 10'000'000};
    bool sql = true, duck = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--facts" && i + 1 < args.size()) {
            sizes.clear();
            std::string s = args[++i];
            // Splits a comma list into sizes. Example: "1000,5000" gives {1000, 5000}.
            for (size_t p = 0; p < s.size();) {
                size_t q = s.find(',', p);
                sizes.push_back(std::stoull(s.substr(p, q - p)));
                p = q == std::string::npos ? s.size() : q + 1;
            }
        } else if (args[i] == "--no-sql") {
            sql = false;
        } else if (args[i] == "--no-duckdb") {
            duck = false;
        }
    }
    // The folder name carries this process's id, so runs that overlap do not share files.
    const auto dir = std::filesystem::temp_directory_path() / ("bench_olap-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (size_t n : sizes) {
        const std::string file = (dir / ("sample-" + std::to_string(n) + ".cub")).string();
        {
            auto t = Clock::now();
            auto cube = MakeSampleCube(n, 1);
            WriteCubeFile(*cube, file);
            std::printf("== built and wrote %zu facts in %.1f s\n", n, Ms(Clock::now() - t) / 1e3);
        }
        // Output still buffered in stdout would otherwise be copied into the child and printed
        // twice.
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            // Runs this same executable again, so the child starts with fresh memory and its peak
            // RSS covers only opening and querying.
            execl("/proc/self/exe", argv[0], "--run", file.c_str(), sql ? "--sql" : "--no-sql",
                  duck ? "--duckdb" : "--no-duckdb", (char*)nullptr);
            // Reached only if the exec fails; _exit leaves the parent's copied stdio buffers and
            // exit handlers alone.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The file is removed only after the child has exited, since the child still reads it
        // until then.
        std::filesystem::remove(file);
    }
    std::filesystem::remove_all(dir);
    std::fflush(stdout);
    // The union benchmark also runs in its own process, so its peak memory does not include the
    // cube runs.
    if (pid_t pid = fork(); pid == 0) {
        execl("/proc/self/exe", argv[0], "--union", (char*)nullptr);
        _exit(127);
    } else {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return 0;
}
