// libFuzzer target: the cube file reader. The first byte picks the mode:
//   even: the rest of the input is the file itself;
//   odd:  the rest is SQL run on a copy of a valid file (the tiny test cube)
//         before it is read, to reach the reader's consistency checks.
// The database lives in memory (SQLite's deserialize): no file is written,
// and the reader is the one ReadCubeFile runs, handed the open database
// (for SQL, the connection that ran it). A
// cube that reads without error is then queried or copied (the first byte's
// next bits pick which), which must not fail other than with an EOlapError. Build with fuzz/build.sh, then:
//   ./fuzz_cubefile corpus_cube /work/main/fuzz/seeds/cubefile -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "fuzz/FuzzScratch.h"
#include "olap/engine/CubeFile.h"
#include "olap/engine/OlapError.h"
#include "olap/mdx/CreateGlobalCube.h"
#include "olap/mdx/Mdx.h"
#include "olap/mdx/Parser.h"
#include "tests/common/TestCubes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

using TDb = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Progress(void* steps) {
    return ++*static_cast<int*>(steps) > 20000;  // stop runaway SQL
}

// A connection to a copy of the bytes in memory; null when SQLite refuses.
TDb OpenImage(const std::string& bytes, bool writable) {
    sqlite3* raw = nullptr;
    TDb db(nullptr, sqlite3_close);
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return db;
    }
    db.reset(raw);
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
    if (!copy) return TDb(nullptr, sqlite3_close);
    std::memcpy(copy, bytes.data(), bytes.size());
    const unsigned flags =
        SQLITE_DESERIALIZE_FREEONCLOSE | (writable ? SQLITE_DESERIALIZE_RESIZEABLE : SQLITE_DESERIALIZE_READONLY);
    if (sqlite3_deserialize(raw, "main", copy, sqlite3_int64(bytes.size()), sqlite3_int64(bytes.size()), flags) !=
        SQLITE_OK)
        return TDb(nullptr, sqlite3_close);
    return db;
}

const char* const kQueries[] = {
    "SELECT AddCalculatedMembers([Measures].Members) ON COLUMNS, [Geography].Members ON ROWS FROM [Tiny]",
    ("SELECT [Measures].Members ON COLUMNS, Hierarchize([Product].Members * [Geography].Levels(1).Members) ON ROWS "
     "FROM [Tiny]"),
    "SELECT [Geography].[All].Children ON COLUMNS, [Product].AllMembers ON ROWS FROM [Tiny]",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string kValid = [] {
        const std::string path = FuzzScratchFolder() + "/valid.cub";
        cb::olap::WriteCubeFile(*cb::olap::MakeTinyCube(), path);
        sqlite3* db = nullptr;  // small pages: a small file to copy and mutate
        if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
            sqlite3_exec(db, "PRAGMA page_size=512; VACUUM;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return Slurp(path);
    }();
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    TDb db(nullptr, sqlite3_close);
    sqlite3_int64 bytes = 0;
    if ((data[0] & 1) != 0) {
        std::string lower = rest;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // Stay inside the one database, and let no temporary table or view
        // stand in front of the file's own (the reader reads on this
        // connection, as it would read the file the SQL left).
        for (const char* word : {"attach", "vacuum", "load_extension", "pragma", "temp"})
            if (lower.find(word) != std::string::npos) return 0;
        db = OpenImage(kValid, true);
        if (!db) return 0;
        int steps = 0;
        sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_progress_handler(db.get(), 100, Progress, &steps);
        sqlite3_exec(db.get(), rest.c_str(), nullptr, nullptr, nullptr);
        sqlite3_progress_handler(db.get(), 0, nullptr, nullptr);
        if (!sqlite3_get_autocommit(db.get())) sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        // The size of the file the SQL left (the image stays SQLite's).
        const unsigned char* image = sqlite3_serialize(db.get(), "main", &bytes, SQLITE_SERIALIZE_NOCOPY);
        if (!image) return 0;
        // Most SQL fails or changes nothing: the same bytes as the valid
        // file read as it does, which the seeds cover.
        if (size_t(bytes) == kValid.size() && std::memcmp(image, kValid.data(), kValid.size()) == 0) return 0;
    } else {
        // Refused by its header before SQLite sees it, as a file would be.
        try {
            cb::olap::CheckCubeHeader(rest.data(), rest.size(), "fuzz.cub");
        } catch (const cb::olap::EOlapError&) {
            return 0;
        }
        db = OpenImage(rest, false);
        if (!db) return 0;
        bytes = sqlite3_int64(rest.size());
    }
    try {
        auto cube = cb::olap::ReadCubeDatabase(db.get(), uint64_t(bytes), "fuzz.cub");
        // One use of the cube per input, picked by the first byte: a query
        // or a copy.
        const size_t use = (data[0] >> 1) % (std::size(kQueries) + 1);
        if (use < std::size(kQueries)) {
            cb::olap::mdx::QueryResult r;
            cb::olap::mdx::Execute(kQueries[use], *cube, r);
        } else {
            auto statement = cb::olap::mdx::ParseStatement("CREATE GLOBAL CUBE [C] STORAGE 'x.cub' FROM [Tiny] "
                                                           "(MEASURE [Tiny].[Sales], DIMENSION [Tiny].[Geography])");
            cb::olap::mdx::BuildGlobalCube(std::get<cb::olap::mdx::CreateCubeStatement>(statement), *cube);
        }
    } catch (const cb::olap::EOlapError&) {}
    return 0;
}
