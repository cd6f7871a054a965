// Local cube file format.
//
// An SQLite database with PRAGMA application_id = kCubeApplicationId and
// PRAGMA user_version = kCubeFormatVersion (2; files of version 1 are read
// too, below). Tables:
//
//   cube(name TEXT, last_data_update TEXT, fact_count INTEGER, chunk_size INTEGER)
//       exactly one row.
//   dimensions(ordinal INTEGER PRIMARY KEY, name TEXT, type INTEGER)
//       ordinal 0.. in the cube's dimension order; type as DimensionData::type
//       (a file written before the column existed reads as 3, other).
//   levels(dimension INTEGER, depth INTEGER, name TEXT, caption TEXT)
//       depth 0 is "(All)"; depths 0..n-1 without gaps.
//   members(dimension INTEGER, id INTEGER, parent INTEGER, depth INTEGER,
//           name TEXT, caption TEXT)
//       id 0.. in hierarchy pre-order per dimension (which is also the member
//       order: siblings in id order); id 0 is the (All) member named "All"
//       with parent NULL; every member without children is at the deepest level.
//   measures(ordinal INTEGER PRIMARY KEY, name TEXT, aggregation TEXT, format_string TEXT)
//       aggregation is 'sum', 'count', 'min' or 'max'.
//   calculated_members(ordinal INTEGER PRIMARY KEY, name TEXT, expression TEXT, format_string TEXT)
//       calculated measures.
//   fact_layout(kind TEXT, position INTEGER, width INTEGER, decimals INTEGER)
//       how each fact column is stored, one row per column (FactColumn.h).
//       kind 'key', position d: width 1, 2 or 4, decimals 0. kind 'value',
//       position m: width 8 for IEEE doubles (decimals 0), or 1, 2 or 4 for
//       signed whole numbers n standing for n / 10^decimals (0..9), the
//       lowest number of the width standing for null.
//   fact_columns(kind TEXT, position INTEGER, chunk INTEGER, checksum INTEGER, data BLOB)
//       the facts, column by column, in chunks of chunk_size facts (the last
//       chunk may be shorter). kind 'key', position d: the leaf member id of
//       dimension d per fact, unsigned little-endian of the column's width.
//       kind 'value', position m: the value of measure m per fact, as its
//       layout says, little-endian; NaN (doubles) for null. checksum:
//       ChunkChecksum of the bytes. The columns are read by name; files
//       written before the checksum stood before the data hold it last, and
//       open as well, but SQLite reaches a checksum that follows a chunk's
//       data only through the chunk's overflow pages, reading all of them
//       again.
//
// Version 1 has no fact_layout: keys take 4 bytes and values are doubles.
// Its columns are read so and then stored as a version 2 file stores them.
//
// Opening reads the member tables into memory and each fact column into one
// contiguous array in its stored layout, hashing each chunk and checking its
// keys and values as it goes, then checks the rest of the cube (CheckCube).
#include "olap/engine/CubeFile.h"

#include "olap/engine/CubeCheck.h"
#include "olap/engine/OlapError.h"
#include "olap/engine/WorkerPool.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/ScopeGuard.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::olap {

namespace {

constexpr int kCubeApplicationId = 0x54435542;  // "TCUB"
constexpr int kCubeFormatVersion = 2;
constexpr int kWideFormatVersion = 1;  // 4-byte keys, double values
constexpr size_t kChunkFacts = size_t(1) << 20;
// Reading: the largest chunk accepted, and the longest value SQLite may
// produce (a chunk of doubles fits with room to spare).
constexpr size_t kMaxChunkFacts = size_t(1) << 23;
constexpr int kMaxValueBytes = 128 << 20;

// A fast 64-bit hash of a chunk's bytes, to notice damaged fact data; fed
// in pieces as they are read.
class TChunkHash {
public:
    explicit TChunkHash(size_t total) : FH(0x9E3779B97F4A7C15ull ^ total) {}

    // The bytes in order; every piece but the last a multiple of 8 bytes.
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        uint64_t h = FH;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) h = Step(h, p + i);
        for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
        FH = h;
    }
    uint64_t Value() const { return FH ^ (FH >> 32); }

    // Feeds count hashes (2 to 4) n bytes each (a multiple of 8), word by
    // word in turn: their chains of steps overlap in the core. The same as
    // count calls of Add.
    static void AddSideBySide(TChunkHash* const* h, const unsigned char* const* p, size_t count, size_t n) {
        if (count == 4)
            AddSideBySide<4>(h, p, n);
        else if (count == 3)
            AddSideBySide<3>(h, p, n);
        else
            AddSideBySide<2>(h, p, n);
    }

private:
    // Kept scalar: vectors have no 64-bit multiply here.
    template <size_t N>
    [[gnu::optimize("no-tree-vectorize")]] static void AddSideBySide(TChunkHash* const* h,
                                                                     const unsigned char* const* p, size_t n) {
        uint64_t v[N];
        for (size_t k = 0; k < N; ++k) v[k] = h[k]->FH;
        for (size_t i = 0; i + 8 <= n; i += 8)
            for (size_t k = 0; k < N; ++k) v[k] = Step(v[k], p[k] + i);
        for (size_t k = 0; k < N; ++k) h[k]->FH = v[k];
    }

    static uint64_t Step(uint64_t h, const unsigned char* word) {
        uint64_t w;
        std::memcpy(&w, word, 8);
        h = (h ^ w) * 0x100000001B3ull;
        return h ^ (h >> 29);
    }

    uint64_t FH;
};

uint64_t ChunkChecksum(const void* data, size_t n) {
    TChunkHash h(n);
    h.Add(data, n);
    return h.Value();
}

std::string FileContext(const std::string& path) {
    return "Cube file \"" + path + "\"";
}

// One database connection, closed on every path.
class Db {
public:
    // A connection the caller opened and closes itself.
    Db(sqlite3* borrowed, const std::string& context) : FDb(borrowed), FContext(context), FOwned(false) {}
    Db(const std::string& path, int flags, const std::string& context) : FContext(context) {
        int rc = sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(rc);
            sqlite3_close(FDb);
            FDb = nullptr;
            throw EOlapError(FContext + ": cannot open (" + msg + ")");
        }
        sqlite3_extended_result_codes(FDb, 1);
        sqlite3_busy_timeout(FDb, 200);
    }
    ~Db() {
        if (FOwned) sqlite3_close(FDb);
    }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* get() const { return FDb; }
    const std::string& context() const { return FContext; }

    [[noreturn]] void fail(const std::string& what) const {
        throw EOlapError(FContext + ": " + what + " (" + sqlite3_errmsg(FDb) + ")");
    }

    void exec(const std::string& sql) const {
        char* err = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "unknown error";
            sqlite3_free(err);
            throw EOlapError(FContext + ": " + msg);
        }
    }

private:
    sqlite3* FDb = nullptr;  // part: closed here unless borrowed for one call
    std::string FContext;
    bool FOwned = true;
};

class Stmt {
public:
    Stmt(const Db& db, const char* sql) : FDb(db) {
        if (sqlite3_prepare_v2(db.get(), sql, -1, &FSt, nullptr) != SQLITE_OK)
            db.fail(std::string("cannot prepare \"") + sql + "\"");
    }
    ~Stmt() { sqlite3_finalize(FSt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // True for a row, false at the end; throws on an error.
    bool step() {
        int rc = sqlite3_step(FSt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        FDb.fail("cannot read");
    }
    void reset() { sqlite3_reset(FSt); }
    void run() {
        if (sqlite3_step(FSt) != SQLITE_DONE) FDb.fail("cannot write");
        sqlite3_reset(FSt);
        sqlite3_clear_bindings(FSt);
    }

    int type(int c) const { return sqlite3_column_type(FSt, c); }
    int64_t integer(int c) const { return sqlite3_column_int64(FSt, c); }
    std::string text(int c) const {
        const unsigned char* t = sqlite3_column_text(FSt, c);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(FSt, c)) : std::string();
    }
    const void* blob(int c) const { return sqlite3_column_blob(FSt, c); }
    size_t bytes(int c) const { return static_cast<size_t>(sqlite3_column_bytes(FSt, c)); }

    void bind(int i, int64_t v) { sqlite3_bind_int64(FSt, i, v); }
    void bindNull(int i) { sqlite3_bind_null(FSt, i); }
    void bind(int i, const std::string& s) {
        sqlite3_bind_text(FSt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const void* p, size_t n) { sqlite3_bind_blob64(FSt, i, p, n, SQLITE_STATIC); }

private:
    const Db& FDb;                // local
    sqlite3_stmt* FSt = nullptr;  // part: finalized here
};

int64_t PragmaInt(const Db& db, const char* sql) {
    Stmt st(db, sql);
    if (!st.step()) db.fail("cannot read the file header");
    return st.integer(0);
}

const char* AggregationName(Aggregation a) {
    switch (a) {
    case Aggregation::Sum:
        return "sum";
    case Aggregation::Count:
        return "count";
    case Aggregation::Min:
        return "min";
    case Aggregation::Max:
        return "max";
    }
    return "sum";
}

bool ParseAggregation(const std::string& s, Aggregation& a) {
    if (s == "sum")
        a = Aggregation::Sum;
    else if (s == "count")
        a = Aggregation::Count;
    else if (s == "min")
        a = Aggregation::Min;
    else if (s == "max")
        a = Aggregation::Max;
    else
        return false;
    return true;
}

// Little-endian file bytes to native ones and back: each of the n bytes'
// width-byte numbers turned round on a big-endian machine.
void SwapToLittleEndian(unsigned char* bytes, size_t n, unsigned width) {
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i + width <= n; i += width) std::reverse(bytes + i, bytes + i + width);
    } else {
        (void)bytes, (void)n, (void)width;
    }
}

// Checked integer from a column: within [lo, hi] and of integer type.
int64_t IntIn(const Db& db, const Stmt& st, int c, int64_t lo, int64_t hi, const std::string& what) {
    if (st.type(c) != SQLITE_INTEGER) throw EOlapError(db.context() + ": " + what + " is not an integer");
    int64_t v = st.integer(c);
    if (v < lo || v > hi) throw EOlapError(db.context() + ": " + what + " " + std::to_string(v) + " is out of range");
    return v;
}

std::string CurrentTimestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// A name that reaches a table's true rowid: a column may take "rowid" for
// itself.
std::string RowidName(const Db& db, const char* table) {
    Stmt st(db, "SELECT count(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE");
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        st.reset();
        st.bind(1, std::string(table));
        st.bind(2, std::string(name));
        if (st.step() && st.integer(0) == 0) return name;
    }
    throw EOlapError(db.context() + ": table \"" + table + "\" is not a plain table");
}

// One stored chunk of a fact column and where its facts go.
struct FactChunk {
    int64_t rowid;
    bool isKey;
    size_t pos, chunk, first, count, width;        // width: bytes per fact, as the column's layout says
    void* target = nullptr;                        // local
    const std::vector<uint8_t>* leaves = nullptr;  // local: a key column's dimension (LeafMask)
    bool good = false;                             // every key or value was found good

    const char* kind() const { return isKey ? "key" : "value"; }
};

// How each fact column is stored: keys' widths per dimension, values'
// layouts per measure.
struct FactLayouts {
    std::vector<unsigned> keyWidths;
    std::vector<ValueLayout> values;

    size_t Width(bool isKey, size_t pos) const { return isKey ? keyWidths[pos] : values[pos].width; }
};

// Below this much fact data one thread reads as fast as several: each extra
// worker opens a connection of its own. Above it each worker takes at least
// kWorkerReadBytes. Read in groups of single chunks (see ReadFactChunks), the
// sample cube's 14 MB of facts (300,000 facts, eight chunks) took 13.5 ms on
// one thread and 6.8 on four; 10 MB 8.5 and 5.0 ms; 5.6 MB came out even.
constexpr uint64_t kParallelReadBytes = uint64_t(8) << 20;
constexpr uint64_t kWorkerReadBytes = uint64_t(2) << 20;

// A chunk is hashed and its facts checked in blocks of this size, which stay
// in the core's own cache between the two.
constexpr size_t kScanBlockBytes = 64 << 10;

// Each connection's page cache: a cube's pages are read once.
constexpr const char* kSmallCache = "PRAGMA cache_size = -64";

// Reads one chunk straight into its column. Returns an error text or "".
std::string LoadFactChunk(const Db& db, const FactChunk& t) {
    const std::string what = "fact chunk " + std::to_string(t.chunk);
    const size_t bytes = t.count * t.width;
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db.get(), "main", "fact_columns", "data", t.rowid, 0, &blob) != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db.get());
        sqlite3_blob_close(blob);
        return what + " cannot be read (" + msg + ")";
    }
    auto closeBlob = cb::rtl::OnScopeExit([&] { sqlite3_blob_close(blob); });
    if (size_t(sqlite3_blob_bytes(blob)) != bytes) return what + " has the wrong size";
    // One read from the start: an SQLite built to read overflow pages
    // straight from the file (SQLITE_DIRECT_OVERFLOW_READ) does so only for
    // whole pages; others take each page into their cache and copy it out.
    if (sqlite3_blob_read(blob, t.target, int(bytes), 0) != SQLITE_OK)
        return what + " cannot be read (" + sqlite3_errmsg(db.get()) + ")";
    return {};
}

// At most this many chunks are read, hashed and checked together, in file
// order.
constexpr size_t kChunkGroup = 4;

// Hashes the loaded chunks of a group and checks their facts, a block at a
// time while the block is in cache. The chunks that still have bytes are
// hashed side by side (TChunkHash::AddSideBySide): one hash is a chain of
// dependent steps that leaves the core waiting, several chains keep it
// busy.
void ScanFactChunks(FactChunk* const* group, size_t n, TChunkHash* hashes) {
    for (size_t c = 0; c < n; ++c) group[c]->good = true;
    for (size_t at = 0;; at += kScanBlockBytes) {
        TChunkHash* live[kChunkGroup];
        const unsigned char* blocks[kChunkGroup];
        size_t count = 0, common = kScanBlockBytes;
        for (size_t c = 0; c < n; ++c) {
            const size_t bytes = group[c]->count * group[c]->width;
            if (at >= bytes) continue;
            live[count] = &hashes[c];
            blocks[count++] = static_cast<const unsigned char*>(group[c]->target) + at;
            common = std::min(common, bytes - at);
        }
        if (count == 0) return;
        common &= ~size_t(7);
        size_t hashed = 0;  // what each live chunk's block had hashed side by side
        if (count > 1 && common > 0) {
            TChunkHash::AddSideBySide(live, blocks, count, common);
            hashed = common;
        }
        for (size_t c = 0; c < n; ++c) {
            FactChunk& t = *group[c];
            const size_t bytes = t.count * t.width;
            if (at >= bytes) continue;
            unsigned char* block = static_cast<unsigned char*>(t.target) + at;
            const size_t len = std::min(kScanBlockBytes, bytes - at);
            hashes[c].Add(block + hashed, len - hashed);
            SwapToLittleEndian(block, len, unsigned(t.width));
            // Whole numbers of 4 bytes at most are always good values.
            if (t.isKey)
                t.good &= FactKeysAreLeaves(block, unsigned(t.width), len / t.width, *t.leaves);
            else if (t.width == sizeof(double))
                t.good &= FactValuesAreValid(reinterpret_cast<const double*>(block), len / t.width);
        }
    }
}

// The chunk's row must still be the one listed, and its checksum must match
// the hash of what was read. Returns an error text or "".
std::string CheckFactChunk(Stmt& header, const FactChunk& t, const TChunkHash& hash) {
    const std::string what = "fact chunk " + std::to_string(t.chunk);
    header.reset();
    header.bind(1, t.rowid);
    if (!header.step() || header.text(0) != t.kind() || header.type(1) != SQLITE_INTEGER ||
        uint64_t(header.integer(1)) != t.pos || header.type(2) != SQLITE_INTEGER ||
        uint64_t(header.integer(2)) != t.chunk)
        return what + " changed while it was read";
    if (header.type(3) != SQLITE_INTEGER || uint64_t(header.integer(3)) != hash.Value())
        return what + " of " + t.kind() + " column " + std::to_string(t.pos) + " is damaged (checksum mismatch)";
    return {};
}

// Reads every chunk, on the engine's threads: each has a read-only
// connection of its own (the file is immutable). No memory map: a file
// that shrinks or goes away while it is mapped ends the program (SIGBUS)
// where a read fails the open. The first failing chunk in file order is
// reported.
void ReadFactChunks(const Db& db, const std::string& uri, const std::string& rowid, std::vector<FactChunk>& tasks) {
    const std::string headerSql = "SELECT kind, position, chunk, checksum FROM fact_columns WHERE " + rowid + " = ?";
    uint64_t bytes = 0;
    for (const FactChunk& t : tasks) bytes += t.count * t.width;
    // A small cube is read faster than connections open; a database handed
    // over (no uri) has only its one connection.
    size_t workers = 1;
    if (bytes >= kParallelReadBytes && !uri.empty())
        workers = std::max<size_t>(1, std::min({EngineThreadCount(), tasks.size(), size_t(bytes / kWorkerReadBytes)}));
    // Groups of four keep the hash's four chains busy; a cube of few chunks
    // takes smaller groups, so that every worker has one.
    const size_t perGroup = std::clamp<size_t>(tasks.size() / workers, 1, kChunkGroup);
    const size_t groups = (tasks.size() + perGroup - 1) / perGroup;
    workers = std::max<size_t>(1, std::min(workers, groups));
    struct Reader {
        std::unique_ptr<Db> own;  // workers other than the first
        std::unique_ptr<Stmt> header;
    };
    std::vector<Reader> readers(workers);
    std::vector<std::string> errors(tasks.size());
    WorkerPool::Shared().Run(workers, groups, [&](size_t worker, size_t g) {
        const size_t first = g * perGroup, n = std::min(perGroup, tasks.size() - first);
        try {
            Reader& r = readers[worker];
            if (!r.header) {
                const Db* conn = &db;
                if (worker != 0) {
                    r.own = std::make_unique<Db>(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                                 db.context());
                    sqlite3_limit(r.own->get(), SQLITE_LIMIT_LENGTH, kMaxValueBytes);
                    r.own->exec("PRAGMA cell_size_check = ON");
                    r.own->exec(kSmallCache);
                    conn = r.own.get();
                }
                r.header = std::make_unique<Stmt>(*conn, headerSql.c_str());
            }
            const Db& conn = worker == 0 ? db : *r.own;
            FactChunk* group[kChunkGroup];
            size_t loaded = 0;
            for (size_t c = 0; c < n; ++c) {
                errors[first + c] = LoadFactChunk(conn, tasks[first + c]);
                if (errors[first + c].empty()) group[loaded++] = &tasks[first + c];
            }
            std::vector<TChunkHash> hashes;
            for (size_t c = 0; c < loaded; ++c) hashes.emplace_back(group[c]->count * group[c]->width);
            ScanFactChunks(group, loaded, hashes.data());
            for (size_t c = 0; c < loaded; ++c)
                errors[size_t(group[c] - tasks.data())] = CheckFactChunk(*r.header, *group[c], hashes[c]);
        } catch (const EOlapError& e) {
            errors[first] = e.what();
        } catch (const std::bad_alloc&) {
            errors[first] = "not enough memory to open the cube";
        }
    });
    for (const std::string& e : errors)
        if (!e.empty()) throw EOlapError(e.rfind(db.context(), 0) == 0 ? e : db.context() + ": " + e);
}

// The file is a cube file of a format read here, and its tables are plain
// tables; answers the format version.
int CheckCubeTables(const Db& db) {
    if (PragmaInt(db, "PRAGMA application_id") != kCubeApplicationId)
        throw EOlapError(db.context() + ": not a cube file");
    const int64_t version = PragmaInt(db, "PRAGMA user_version");
    if (version != kCubeFormatVersion && version != kWideFormatVersion)
        throw EOlapError(db.context() + ": unsupported format version " + std::to_string(version));
    Stmt stored(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = ?");
    // Values are read as stored: no virtual table or computed column may run
    // code (or ask for memory) while the file is read.
    Stmt computed(db, "SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden != 0");
    for (const char* table :
         {"cube", "dimensions", "levels", "members", "measures", "calculated_members", "fact_columns", "fact_layout"}) {
        if (version == kWideFormatVersion && std::strcmp(table, "fact_layout") == 0) continue;
        stored.reset();
        stored.bind(1, std::string(table));
        if (!stored.step()) throw EOlapError(db.context() + ": table \"" + table + "\" is missing");
        computed.reset();
        computed.bind(1, std::string(table));
        if (stored.integer(0) <= 0 || !computed.step() || computed.integer(0) != 0)
            throw EOlapError(db.context() + ": table \"" + table + "\" is not a plain table");
    }
    return int(version);
}

// The cube's one row; answers its chunk size.
size_t ReadCubeRow(const Db& db, CubeData& cube) {
    Stmt st(db, "SELECT name, last_data_update, fact_count, chunk_size FROM cube");
    if (!st.step()) throw EOlapError(db.context() + ": the cube table is empty");
    cube.name = st.text(0);
    cube.lastDataUpdate = st.text(1);
    cube.factCount = static_cast<size_t>(IntIn(db, st, 2, 0, int64_t(kMaxFacts), "fact count"));
    const auto chunkSize = static_cast<size_t>(IntIn(db, st, 3, 1, int64_t(kMaxChunkFacts), "chunk size"));
    if (st.step()) throw EOlapError(db.context() + ": the cube table holds more than one row");
    return chunkSize;
}

void ReadDimensions(const Db& db, CubeData& cube) {
    Stmt typed(db, "SELECT count(*) FROM pragma_table_info('dimensions') WHERE name = 'type' COLLATE NOCASE");
    const bool hasType = typed.step() && typed.integer(0) > 0;
    Stmt st(db, hasType ? "SELECT ordinal, name, type FROM dimensions ORDER BY ordinal"
                        : "SELECT ordinal, name FROM dimensions ORDER BY ordinal");
    while (st.step()) {
        if (cube.dimensions.size() >= kMaxDimensions)
            throw EOlapError(db.context() + ": more than " + std::to_string(kMaxDimensions) + " dimensions");
        if (IntIn(db, st, 0, 0, kMaxDimensions, "dimension ordinal") != int64_t(cube.dimensions.size()))
            throw EOlapError(db.context() + ": dimension ordinals are not 0, 1, 2, ...");
        DimensionData& d = cube.dimensions.emplace_back();
        d.name = st.text(1);
        if (hasType) {
            d.type = int(IntIn(db, st, 2, 0, kMaxDimensionType, "type of dimension \"" + d.name + "\""));
            if (d.type == kDimensionTypeMeasures)
                throw EOlapError(db.context() + ": dimension \"" + d.name + "\" has the measures' type 2");
        }
    }
}

void ReadLevels(const Db& db, CubeData& cube) {
    const int64_t dimCount = int64_t(cube.dimensions.size());
    Stmt st(db, "SELECT dimension, depth, name, caption FROM levels ORDER BY dimension, depth");
    while (st.step()) {
        auto d = IntIn(db, st, 0, 0, dimCount - 1, "level dimension");
        auto& levels = cube.dimensions[size_t(d)].levels;
        auto depth = IntIn(db, st, 1, 0, kMaxLevels - 1, "level depth");
        if (depth != int64_t(levels.size()))
            throw EOlapError(db.context() + ": level depths of dimension \"" + cube.dimensions[size_t(d)].name +
                             "\" are not 0, 1, 2, ...");
        LevelData& lv = levels.emplace_back();
        lv.depth = uint16_t(depth);
        lv.name = st.text(2);
        lv.caption = st.text(3);
    }
}

void ReadMembers(const Db& db, CubeData& cube) {
    const int64_t dimCount = int64_t(cube.dimensions.size());
    // Members come in dimension and pre-order; the member count is
    // bounded by the file's size (each row takes some bytes).
    Stmt st(db, "SELECT dimension, id, parent, depth, name, caption FROM members ORDER BY dimension, id");
    while (st.step()) {
        auto d = IntIn(db, st, 0, 0, dimCount - 1, "member dimension");
        auto& members = cube.dimensions[size_t(d)].members;
        auto id = IntIn(db, st, 1, 0, int64_t(kMaxMembers) - 1, "member id");
        if (id != int64_t(members.size()))
            throw EOlapError(db.context() + ": member ids of dimension \"" + cube.dimensions[size_t(d)].name +
                             "\" are not 0, 1, 2, ...");
        MemberData& m = members.emplace_back();
        if (st.type(2) == SQLITE_NULL)
            m.parent = kNoMember;
        else
            m.parent = MemberId(IntIn(db, st, 2, 0, int64_t(kMaxMembers) - 1, "member parent"));
        m.depth = uint16_t(IntIn(db, st, 3, 0, kMaxLevels - 1, "member depth"));
        m.name = st.text(4);
        m.caption = st.text(5);
    }
}

void ReadMeasures(const Db& db, CubeData& cube) {
    Stmt st(db, "SELECT ordinal, name, aggregation, format_string FROM measures ORDER BY ordinal");
    while (st.step()) {
        if (cube.measures.size() >= kMaxMeasures)
            throw EOlapError(db.context() + ": more than " + std::to_string(kMaxMeasures) + " measures");
        if (IntIn(db, st, 0, 0, kMaxMeasures, "measure ordinal") != int64_t(cube.measures.size()))
            throw EOlapError(db.context() + ": measure ordinals are not 0, 1, 2, ...");
        MeasureData& m = cube.measures.emplace_back();
        m.name = st.text(1);
        if (!ParseAggregation(st.text(2), m.aggregation))
            throw EOlapError(db.context() + ": measure \"" + m.name + "\" has an unknown aggregation \"" + st.text(2) +
                             "\"");
        m.formatString = st.text(3);
    }
}

void ReadCalculatedMembers(const Db& db, CubeData& cube) {
    Stmt st(db, "SELECT ordinal, name, expression, format_string FROM calculated_members ORDER BY ordinal");
    while (st.step()) {
        if (cube.calculatedMembers.size() >= kMaxCalculatedMembers)
            throw EOlapError(db.context() + ": too many calculated members");
        if (IntIn(db, st, 0, 0, kMaxCalculatedMembers, "calculated member ordinal") !=
            int64_t(cube.calculatedMembers.size()))
            throw EOlapError(db.context() + ": calculated member ordinals are not 0, 1, 2, ...");
        CalculatedMemberData& c = cube.calculatedMembers.emplace_back();
        c.name = st.text(1);
        c.expression = st.text(2);
        c.formatString = st.text(3);
    }
}

// How each fact column is stored: one row per column in a file of this
// format, the wide layouts in one of version 1.
FactLayouts ReadFactLayouts(const Db& db, const CubeData& cube, int version) {
    FactLayouts layouts;
    layouts.keyWidths.assign(cube.dimensions.size(), sizeof(MemberId));
    layouts.values.assign(cube.measures.size(), ValueLayout{});
    if (version == kWideFormatVersion) return layouts;
    std::vector<uint8_t> seen(cube.dimensions.size() + cube.measures.size(), 0);
    Stmt st(db, "SELECT kind, position, width, decimals FROM fact_layout");
    while (st.step()) {
        const std::string kind = st.text(0);
        const bool isKey = kind == "key";
        if (!isKey && kind != "value") throw EOlapError(db.context() + ": unknown fact column kind \"" + kind + "\"");
        const size_t limit = isKey ? cube.dimensions.size() : cube.measures.size();
        if (limit == 0)
            throw EOlapError(db.context() + ": fact layout of kind \"" + kind + "\" without a dimension or measure");
        const auto pos = size_t(IntIn(db, st, 1, 0, int64_t(limit) - 1, "fact layout position"));
        const std::string what = kind + " column " + std::to_string(pos);
        const auto width = unsigned(IntIn(db, st, 2, 1, 8, "width of fact " + what));
        const auto decimals = unsigned(IntIn(db, st, 3, 0, kMaxValueDecimals, "decimals of fact " + what));
        uint8_t& flag = seen[isKey ? pos : cube.dimensions.size() + pos];
        if (flag) throw EOlapError(db.context() + ": the layout of fact " + what + " appears twice");
        flag = 1;
        if (isKey) {
            if ((width != 1 && width != 2 && width != 4) || decimals != 0)
                throw EOlapError(db.context() + ": fact " + what + " has an unknown layout (width " +
                                 std::to_string(width) + ", " + std::to_string(decimals) + " decimals)");
            layouts.keyWidths[pos] = width;
        } else {
            const ValueLayout layout{uint8_t(width), uint8_t(decimals)};
            if (!IsValueLayout(layout))
                throw EOlapError(db.context() + ": fact " + what + " has an unknown layout (width " +
                                 std::to_string(width) + ", " + std::to_string(decimals) + " decimals)");
            layouts.values[pos] = layout;
        }
    }
    if (std::find(seen.begin(), seen.end(), 0) != seen.end())
        throw EOlapError(db.context() + ": the fact layout is incomplete");
    return layouts;
}

// Facts: refuse counts the file cannot hold before allocating.
void CheckFactCount(const Db& db, const CubeData& cube, const FactLayouts& layouts, uintmax_t fileSize) {
    size_t bytesPerFact = 0;
    for (unsigned w : layouts.keyWidths) bytesPerFact += w;
    for (ValueLayout v : layouts.values) bytesPerFact += v.width;
    if (cube.factCount && bytesPerFact && cube.factCount > fileSize / bytesPerFact)
        throw EOlapError(db.context() + ": the fact count " + std::to_string(cube.factCount) +
                         " does not fit the file's size");
}

// The header of each stored fact chunk.
struct FactRow {
    int64_t rowid;
    bool isKey;
    size_t pos;
    int chunkType;
    int64_t chunk;
    bool blob;
    uint64_t bytes;
};

// The file's size may be padded with a hole: the chunks actually stored
// must hold every claimed fact before anything is allocated for them.
// Lengths are summed here, not by SQL: a GROUP BY would sort the data.
// Only the row headers are read here (length() and typeof() do not
// load a blob); the data comes later, in parallel.
std::vector<FactRow> ReadFactRows(const Db& db, const CubeData& cube, const FactLayouts& layouts,
                                  const std::string& rowid) {
    const size_t measureCount = cube.measures.size();
    std::vector<FactRow> rows;
    std::vector<uint64_t> stored(cube.dimensions.size() + measureCount, 0);
    std::vector<uint8_t> present(stored.size(), 0);
    Stmt st(
        db,
        ("SELECT " + rowid + ", kind, position, length(data), chunk, typeof(data) = 'blob' FROM fact_columns").c_str());
    while (st.step()) {
        const std::string kind = st.text(1);
        const bool isKey = kind == "key";
        if (!isKey && kind != "value") throw EOlapError(db.context() + ": unknown fact column kind \"" + kind + "\"");
        const size_t limit = isKey ? cube.dimensions.size() : measureCount;
        if (limit == 0)
            throw EOlapError(db.context() + ": fact column of kind \"" + kind + "\" without a dimension or measure");
        const auto pos = size_t(IntIn(db, st, 2, 0, int64_t(limit) - 1, "fact column position"));
        const size_t column = isKey ? pos : cube.dimensions.size() + pos;
        const uint64_t bytes = st.type(3) == SQLITE_INTEGER ? uint64_t(st.integer(3)) : 0;
        stored[column] += bytes;
        present[column] = 1;
        rows.push_back({st.integer(0), isKey, pos, st.type(4), st.integer(4), st.integer(5) != 0, bytes});
    }
    for (size_t c = 0; c < stored.size() && cube.factCount; ++c) {
        const bool isKey = c < cube.dimensions.size();
        const size_t pos = isKey ? c : c - cube.dimensions.size();
        const uint64_t needed = uint64_t(cube.factCount) * layouts.Width(isKey, pos);
        if (!present[c]) throw EOlapError(db.context() + ": fact data is incomplete");
        // More than needed is a duplicate chunk, told below.
        if (stored[c] < needed)
            throw EOlapError(db.context() + ": the fact data of " + (isKey ? "key" : "value") + " column " +
                             std::to_string(pos) + " has the wrong size (" + std::to_string(stored[c]) +
                             " bytes stored where " + std::to_string(cube.factCount) + " facts need " +
                             std::to_string(needed) + ")");
    }
    return rows;
}

// One task per stored chunk, each in range, once, of its size; every
// chunk of every column is there.
std::vector<FactChunk> PlanFactChunks(const Db& db, const CubeData& cube, const FactLayouts& layouts,
                                      const std::vector<FactRow>& rows, size_t chunkSize) {
    const size_t measureCount = cube.measures.size();
    const size_t chunks = (cube.factCount + chunkSize - 1) / chunkSize;
    const size_t columnCount = cube.dimensions.size() + measureCount;
    std::vector<uint8_t> seen(columnCount * chunks, 0);
    std::vector<FactChunk> tasks;
    tasks.reserve(rows.size());
    for (const FactRow& row : rows) {
        if (chunks == 0) throw EOlapError(db.context() + ": fact data present for a cube without facts");
        if (row.chunkType != SQLITE_INTEGER) throw EOlapError(db.context() + ": fact chunk is not an integer");
        if (row.chunk < 0 || uint64_t(row.chunk) >= chunks)
            throw EOlapError(db.context() + ": fact chunk " + std::to_string(row.chunk) + " is out of range");
        const auto chunk = size_t(row.chunk);
        uint8_t& flag = seen[(row.isKey ? row.pos : cube.dimensions.size() + row.pos) * chunks + chunk];
        if (flag) throw EOlapError(db.context() + ": fact chunk " + std::to_string(chunk) + " appears twice");
        flag = 1;
        const size_t first = chunk * chunkSize;
        const size_t count = std::min(chunkSize, cube.factCount - first);
        const size_t width = layouts.Width(row.isKey, row.pos);
        if (!row.blob && count > 0)
            throw EOlapError(db.context() + ": fact chunk " + std::to_string(chunk) + " is not binary data");
        if (row.bytes != count * width)
            throw EOlapError(db.context() + ": fact chunk " + std::to_string(chunk) + " has the wrong size");
        tasks.push_back({row.rowid, row.isKey, row.pos, chunk, first, count, width});
    }
    if (tasks.size() != seen.size()) throw EOlapError(db.context() + ": fact data is incomplete");
    return tasks;
}

// Makes room for the facts and reads every chunk into it; says whether
// every fact key and value was found good on the way.
FactScan ReadFacts(const Db& db, const std::string& uri, const std::string& rowid, CubeData& cube,
                   const FactLayouts& layouts, std::vector<FactChunk>& tasks) {
    cube.factKeys.clear();
    cube.factValues.clear();
    for (unsigned width : layouts.keyWidths) cube.factKeys.emplace_back(cube.factCount, width);
    for (ValueLayout layout : layouts.values) cube.factValues.emplace_back(cube.factCount, layout);
    std::vector<std::vector<uint8_t>> leaves;
    leaves.reserve(cube.dimensions.size());
    for (const DimensionData& d : cube.dimensions) leaves.push_back(LeafMask(d));
    for (FactChunk& t : tasks) {
        void* column = t.isKey ? cube.factKeys[t.pos].data() : cube.factValues[t.pos].data();
        t.target = static_cast<unsigned char*>(column) + t.first * t.width;
        if (t.isKey) t.leaves = &leaves[t.pos];
    }
    ReadFactChunks(db, uri, rowid, tasks);
    const bool good = std::all_of(tasks.begin(), tasks.end(), [](const FactChunk& t) { return t.good; });
    return good ? FactScan::Done : FactScan::Full;
}

// What reading a cube found.
struct ReadOutcome {
    FactScan scan = FactScan::Full;  // Done: every fact key and value was found good on the way
    int version = kCubeFormatVersion;
};

// Reads the cube (else CheckCube looks for the culprit of a bad fact).
ReadOutcome ReadInto(const Db& db, const std::string& uri, CubeData& cube, uintmax_t fileSize) {
    ReadOutcome out;
    out.version = CheckCubeTables(db);
    const size_t chunkSize = ReadCubeRow(db, cube);
    ReadDimensions(db, cube);
    ReadLevels(db, cube);
    ReadMembers(db, cube);
    ReadMeasures(db, cube);
    ReadCalculatedMembers(db, cube);
    const FactLayouts layouts = ReadFactLayouts(db, cube, out.version);
    CheckFactCount(db, cube, layouts, fileSize);
    const std::string rowid = RowidName(db, "fact_columns");
    std::vector<FactChunk> tasks = PlanFactChunks(db, cube, layouts, ReadFactRows(db, cube, layouts, rowid), chunkSize);
    out.scan = ReadFacts(db, uri, rowid, cube, layouts, tasks);
    return out;
}

// Reads the cube from the connection open() gives, checked whole.
std::unique_ptr<CubeData> ReadCube(const std::function<std::unique_ptr<Db>()>& open, const std::string& uri,
                                   uintmax_t fileSize, const std::string& context) {
    auto cube = std::make_unique<CubeData>();
    ReadOutcome outcome;
    try {
        const std::unique_ptr<Db> db = open();
        sqlite3_limit(db->get(), SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        db->exec("PRAGMA cell_size_check = ON");
        // Every page is read once, the fact chunks' straight into their
        // columns: a page cache of one 64 KiB page saves the memory (and the
        // first-touch faults) of a megabyte of cached pages.
        db->exec(kSmallCache);
        Stmt begin(*db, "BEGIN");
        begin.run();
        auto rollback = cb::rtl::OnScopeExit([&] { sqlite3_exec(db->get(), "ROLLBACK", nullptr, nullptr, nullptr); });
        outcome = ReadInto(*db, uri, *cube, fileSize);
    } catch (const std::bad_alloc&) {
        throw EOlapError(context + ": not enough memory to open the cube");
    } catch (const std::length_error&) {
        throw EOlapError(context + ": not enough memory to open the cube");
    }
    CompleteCube(*cube, context, outcome.scan);
    // An older file's wide columns become what a file of this format holds.
    if (outcome.version == kWideFormatVersion) {
        try {
            NarrowFacts(*cube);
        } catch (const std::bad_alloc&) {
            throw EOlapError(context + ": not enough memory to open the cube");
        }
    }
    return cube;
}

}  // namespace

namespace {

// The first 100 bytes of an SQLite database.
struct FileHeader {
    bool sqlite = false;
    bool zip = false;  // a zip archive, such as a zipped copy of a cube
    bool wal = false;  // write-ahead log journal mode
    int64_t applicationId = 0;
    uint64_t bytes = 0;  // the database's size as its header gives it, 0 when unknown
};

// The first 100 bytes of a file (fewer when it is shorter).
FileHeader ParseHeader(const unsigned char* h, size_t got) {
    FileHeader r;
    r.zip = got >= 4 && (std::memcmp(h, "PK\x03\x04", 4) == 0 || std::memcmp(h, "PK\x05\x06", 4) == 0);
    if (got < 100 || std::memcmp(h, "SQLite format 3", 16) != 0) return r;
    r.sqlite = true;
    r.wal = h[18] == 2 || h[19] == 2;
    r.applicationId = int32_t(uint32_t(h[68]) << 24 | uint32_t(h[69]) << 16 | uint32_t(h[70]) << 8 | h[71]);
    auto be32 = [&](size_t at) {
        return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | h[at + 3];
    };
    // The page count holds while the change counter matches the version it
    // was written with; a page size of 1 stands for 65536.
    const uint32_t rawPageSize = uint32_t(h[16]) << 8 | h[17];
    const uint32_t pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (be32(24) == be32(92) && pageSize >= 512) r.bytes = uint64_t(be32(28)) * pageSize;
    return r;
}

FileHeader ReadHeader(int fd) {
    unsigned char h[100];
    size_t got = 0;
    while (got < sizeof h) {
        ssize_t n = ::read(fd, h + got, sizeof h - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    return ParseHeader(h, got);
}

// What the header of a file of size bytes says before SQLite reads it.
void CheckHeader(const FileHeader& header, uint64_t size, const std::string& context) {
    if (size == 0) throw EOlapError(context + ": the file is empty");
    if (header.zip)
        throw EOlapError(context + ": a zip archive, not a cube file; unzip it first and open the cube file (.cub) "
                                   "it holds");
    if (!header.sqlite) throw EOlapError(context + ": not a cube file (not an SQLite database)");
    if (header.applicationId != kCubeApplicationId) throw EOlapError(context + ": not a cube file");
    // SQLite reads the missing end of a short file as zeros.
    if (size < header.bytes)
        throw EOlapError(context + ": the file is truncated (" + std::to_string(size) + " bytes of the " +
                         std::to_string(header.bytes) + " its header gives)");
    // A read-only open of a WAL database needs to create files beside it.
    if (header.wal)
        throw EOlapError(context +
                         ": the file uses write-ahead logging, which a read-only open cannot read; switch it back "
                         "with \"PRAGMA journal_mode=DELETE\"");
}

// An SQLite URI for a plain file name, so that no name (one starting with
// "file:", or holding "?" or "#") is read as anything but a file name.
std::string FileUri(const std::string& path, const char* query) {
    std::error_code ec;
    std::string abs = std::filesystem::absolute(path, ec).string();
    if (ec) abs = path;
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : abs) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

}  // namespace

uint64_t FactChunkChecksum(const void* data, size_t size) {
    return ChunkChecksum(data, size);
}

std::string SqliteFileUri(const std::string& path, bool immutable) {
    return FileUri(path, immutable ? "immutable=1" : "mode=ro");
}

bool IsCubeFile(const std::string& path) {
    try {
        int fd = cb::rtl::OpenFileForReading(path);
        if (fd < 0) return false;
        const FileHeader h = ReadHeader(fd);
        ::close(fd);
        return h.sqlite && h.applicationId == kCubeApplicationId;
    } catch (const cb::rtl::EInOutError&) {
        return false;
    }
}

void CheckCubeTarget(const std::string& path, const std::vector<std::string>& inputs, bool replaceOther) {
    struct stat out {};
    if (::stat(path.c_str(), &out) != 0) return;  // nothing to replace
    for (const std::string& in : inputs) {
        struct stat st {};
        if (!in.empty() && ::stat(in.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino)
            throw EOlapError(FileContext(path) + ": refusing to write the cube over its own input \"" + in + "\"");
    }
    if (S_ISDIR(out.st_mode)) throw EOlapError(FileContext(path) + ": is a folder");
    if (!replaceOther && !IsCubeFile(path))
        throw EOlapError(FileContext(path) + ": refusing to replace a file that is not a cube file");
}

std::unique_ptr<CubeData> ReadCubeFile(const std::string& path) {
    const std::string context = FileContext(path);
    // The checked open: a FIFO or device never hangs the reader.
    int64_t fileSize = 0;
    FileHeader header;
    try {
        int fd = cb::rtl::OpenFileForReading(path, &fileSize);
        if (fd < 0) throw EOlapError(context + ": the file does not exist");
        header = ReadHeader(fd);
        ::close(fd);
    } catch (const cb::rtl::EInOutError& e) {
        const std::string m = e.Message(), reason = m.substr(m.rfind(": ") + 2);
        if (reason == "not a regular file") throw EOlapError(context + ": not a file (a FIFO, device or socket)");
        if (reason == std::strerror(EISDIR)) throw EOlapError(context + ": not a file (a folder)");
        throw EOlapError(context + ": cannot open (" + reason + ")");
    }
    CheckHeader(header, uint64_t(fileSize), context);

    // Immutable: no lock, journal or other file is made beside the cube.
    const std::string uri = FileUri(path, "immutable=1");
    return ReadCube(
        [&] {
            return std::make_unique<Db>(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, context);
        },
        uri, uintmax_t(fileSize), context);
}

void CheckCubeHeader(const void* data, size_t size, const std::string& name) {
    CheckHeader(ParseHeader(static_cast<const unsigned char*>(data), std::min(size, size_t(100))), size,
                FileContext(name));
}

std::unique_ptr<CubeData> ReadCubeDatabase(sqlite3* db, uint64_t size, const std::string& name) {
    const std::string context = FileContext(name);
    return ReadCube([&] { return std::make_unique<Db>(db, context); }, {}, size, context);
}

namespace {

// Each fact column in the layout a file of this format stores (a column in
// another one is recoded on the way, one at a time), and the layouts.
void WriteFacts(const Db& db, const CubeData& cube) {
    Stmt layoutSt(db, "INSERT INTO fact_layout VALUES(?, ?, ?, ?)");
    Stmt factSt(db, "INSERT INTO fact_columns(kind, position, chunk, data, checksum) VALUES(?, ?, ?, ?, ?)");
    std::vector<unsigned char> buf;
    auto writeColumn = [&](const std::string& kind, size_t pos, const void* data, size_t width, size_t decimals) {
        layoutSt.bind(1, kind);
        layoutSt.bind(2, int64_t(pos));
        layoutSt.bind(3, int64_t(width));
        layoutSt.bind(4, int64_t(decimals));
        layoutSt.run();
        for (size_t first = 0, chunk = 0; first < cube.factCount; first += kChunkFacts, ++chunk) {
            const size_t count = std::min(kChunkFacts, cube.factCount - first);
            buf.assign(static_cast<const unsigned char*>(data) + first * width,
                       static_cast<const unsigned char*>(data) + (first + count) * width);
            SwapToLittleEndian(buf.data(), buf.size(), unsigned(width));
            factSt.bind(1, kind);
            factSt.bind(2, int64_t(pos));
            factSt.bind(3, int64_t(chunk));
            factSt.bindBlob(4, buf.data(), buf.size());
            factSt.bind(5, int64_t(ChunkChecksum(buf.data(), buf.size())));
            factSt.run();
        }
    };
    for (size_t d = 0; d < cube.dimensions.size(); ++d) {
        const unsigned width = FactKeyWidth(cube, d);
        if (cube.factCount == 0 || cube.factKeys[d].width() == width) {
            writeColumn("key", d, cube.factCount ? cube.factKeys[d].data() : nullptr, width, 0);
        } else {
            const FactKeyColumn keys = cube.factKeys[d].Recoded(width);
            writeColumn("key", d, keys.data(), width, 0);
        }
    }
    for (size_t m = 0; m < cube.measures.size(); ++m) {
        if (cube.factCount == 0) {
            writeColumn("value", m, nullptr, sizeof(double), 0);
            continue;
        }
        const FactValueColumn& stored = cube.factValues[m];
        const ValueLayout layout = NarrowestValueLayout(stored);
        if (stored.layout() == layout) {
            writeColumn("value", m, stored.data(), layout.width, layout.decimals);
        } else {
            const FactValueColumn values = stored.Recoded(layout);
            writeColumn("value", m, values.data(), layout.width, layout.decimals);
        }
    }
}

}  // namespace

void WriteCubeFile(const CubeData& cube, const std::string& path) {
    const std::string context = FileContext(path);
    CheckCube(cube, context);

    std::unique_ptr<cb::rtl::TAtomicReplace> file;
    try {
        file = std::make_unique<cb::rtl::TAtomicReplace>(path);
    } catch (const cb::rtl::EInOutError& e) {
        throw EOlapError(context + ": " + e.Message());
    }
    const std::string tmp = file->TempName();
    auto removeJournal = [&] { ::unlink((tmp + "-journal").c_str()); };

    try {
        {
            Db db(FileUri(tmp, "mode=rw"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, context);
            db.exec("PRAGMA page_size = 65536; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                    "PRAGMA application_id = " +
                    std::to_string(kCubeApplicationId) +
                    "; PRAGMA user_version = " + std::to_string(kCubeFormatVersion) + ";");
            db.exec("BEGIN;"
                    "CREATE TABLE cube(name TEXT NOT NULL, last_data_update TEXT NOT NULL,"
                    " fact_count INTEGER NOT NULL, chunk_size INTEGER NOT NULL);"
                    "CREATE TABLE dimensions(ordinal INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT NULL);"
                    "CREATE TABLE levels(dimension INTEGER NOT NULL, depth INTEGER NOT NULL, name TEXT NOT NULL,"
                    " caption TEXT NOT NULL, PRIMARY KEY(dimension, depth));"
                    "CREATE TABLE members(dimension INTEGER NOT NULL, id INTEGER NOT NULL, parent INTEGER,"
                    " depth INTEGER NOT NULL, name TEXT NOT NULL, caption TEXT NOT NULL,"
                    " PRIMARY KEY(dimension, id));"
                    "CREATE TABLE measures(ordinal INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                    " aggregation TEXT NOT NULL, format_string TEXT NOT NULL);"
                    "CREATE TABLE calculated_members(ordinal INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                    " expression TEXT NOT NULL, format_string TEXT NOT NULL);"
                    "CREATE TABLE fact_layout(kind TEXT NOT NULL, position INTEGER NOT NULL,"
                    " width INTEGER NOT NULL, decimals INTEGER NOT NULL, PRIMARY KEY(kind, position));"
                    "CREATE TABLE fact_columns(kind TEXT NOT NULL, position INTEGER NOT NULL,"
                    " chunk INTEGER NOT NULL, checksum INTEGER NOT NULL, data BLOB NOT NULL);");
            {
                Stmt st(db, "INSERT INTO cube VALUES(?, ?, ?, ?)");
                st.bind(1, cube.name);
                st.bind(2, cube.lastDataUpdate.empty() ? CurrentTimestamp() : cube.lastDataUpdate);
                st.bind(3, int64_t(cube.factCount));
                st.bind(4, int64_t(kChunkFacts));
                st.run();
            }
            Stmt dimSt(db, "INSERT INTO dimensions VALUES(?, ?, ?)");
            Stmt lvSt(db, "INSERT INTO levels VALUES(?, ?, ?, ?)");
            Stmt memSt(db, "INSERT INTO members VALUES(?, ?, ?, ?, ?, ?)");
            for (size_t d = 0; d < cube.dimensions.size(); ++d) {
                const DimensionData& dim = cube.dimensions[d];
                dimSt.bind(1, int64_t(d));
                dimSt.bind(2, dim.name);
                dimSt.bind(3, int64_t(dim.type));
                dimSt.run();
                for (const LevelData& lv : dim.levels) {
                    lvSt.bind(1, int64_t(d));
                    lvSt.bind(2, int64_t(lv.depth));
                    lvSt.bind(3, lv.name);
                    lvSt.bind(4, lv.caption.empty() ? lv.name : lv.caption);
                    lvSt.run();
                }
                for (size_t i = 0; i < dim.members.size(); ++i) {
                    const MemberData& m = dim.members[i];
                    memSt.bind(1, int64_t(d));
                    memSt.bind(2, int64_t(i));
                    if (m.parent == kNoMember)
                        memSt.bindNull(3);
                    else
                        memSt.bind(3, int64_t(m.parent));
                    memSt.bind(4, int64_t(m.depth));
                    memSt.bind(5, m.name);
                    memSt.bind(6, m.caption.empty() ? m.name : m.caption);
                    memSt.run();
                }
            }
            Stmt meaSt(db, "INSERT INTO measures VALUES(?, ?, ?, ?)");
            for (size_t i = 0; i < cube.measures.size(); ++i) {
                meaSt.bind(1, int64_t(i));
                meaSt.bind(2, cube.measures[i].name);
                meaSt.bind(3, std::string(AggregationName(cube.measures[i].aggregation)));
                meaSt.bind(4, cube.measures[i].formatString);
                meaSt.run();
            }
            Stmt calcSt(db, "INSERT INTO calculated_members VALUES(?, ?, ?, ?)");
            for (size_t i = 0; i < cube.calculatedMembers.size(); ++i) {
                calcSt.bind(1, int64_t(i));
                calcSt.bind(2, cube.calculatedMembers[i].name);
                calcSt.bind(3, cube.calculatedMembers[i].expression);
                calcSt.bind(4, cube.calculatedMembers[i].formatString);
                calcSt.run();
            }
            WriteFacts(db, cube);
            db.exec("COMMIT");
        }
        removeJournal();
        file->Commit();
    } catch (const EOlapError&) {
        removeJournal();
        throw;
    } catch (const cb::rtl::EInOutError& e) {
        removeJournal();
        throw EOlapError(context + ": cannot replace the file (" + e.Message() + ")");
    } catch (const std::exception& e) {
        removeJournal();
        throw EOlapError(context + ": " + e.what());
    }
}

}  // namespace cb::olap
