// libFuzzer target: cube descriptions whose facts come from an SQLite table
// or view ("facts-sqlite"). The input is the description, a line "%%", then
// SQL that makes the database "f.db" beside it (run in memory, written as
// one file). Reading stops with an EOlapError or a cube, within its limits.
// Build with fuzz/build.sh, then:
//   ./fuzz_factsqlite corpus_factsqlite /work/main/fuzz/seeds/factsqlite -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "fuzz/FuzzScratch.h"
#include "olap/description/CubeDescription.h"
#include "olap/engine/OlapError.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

int Progress(void* steps) {
    return ++*static_cast<int*>(steps) > 20000;  // stop runaway SQL
}

// The database the SQL makes, as the bytes of its file ("" when it fails).
std::string DatabaseOf(const std::string& sql) {
    std::string lower = sql;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.find("attach") != std::string::npos || lower.find("vacuum") != std::string::npos ||
        lower.find("load_extension") != std::string::npos || lower.find("pragma") != std::string::npos)
        return {};  // stay inside the one database
    sqlite3* db = nullptr;
    std::string bytes;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        int steps = 0;
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_progress_handler(db, 100, Progress, &steps);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_int64 size = 0;
        if (unsigned char* image = sqlite3_serialize(db, "main", &size, 0)) {
            bytes.assign(reinterpret_cast<const char*>(image), size_t(size));
            sqlite3_free(image);
        }
    }
    sqlite3_close(db);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& dir = FuzzScratchFolder();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n%%\n");
    if (split == std::string::npos) return 0;
    const std::string bytes = DatabaseOf(input.substr(split + 4));
    std::ofstream(dir + "/f.db", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Small budgets keep a run quick; the limits themselves are what is tried.
    cb::olap::SourceLimits limits;
    limits.maxFactBytes = size_t(64) << 20;
    limits.maxSqliteBytes = size_t(32) << 20;
    limits.maxSteps = 2'000'000;
    limits.stepsPerRow = 1'000;
    try {
        cb::olap::BuildCubeFromDescriptionText(input.substr(0, split), "fuzz", dir, limits);
    } catch (const cb::olap::EOlapError&) {}
    return 0;
}
