// Fact columns stored narrow: the layout chosen for a column's values, that
// every value reads back as the same double, and that a file of the
// previous format (4-byte keys, doubles) opens with the same cube and
// the same answers as one written now.
#include "olap/engine/Aggregator.h"
#include "olap/engine/CubeFile.h"
#include "olap/engine/SampleCube.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>

using namespace cb::olap;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool SameDouble(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Rewrites a cube file as the previous format stored it: keys of 4 bytes,
// values as doubles, no fact_layout table, user_version 1. The stored
// layouts are decoded here as the file format describes them.
void RewriteAsPreviousFormat(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::map<std::pair<std::string, int>, std::pair<int, int>> layouts;  // (kind, position) -> (width, decimals)
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT kind, position, width, decimals FROM fact_layout", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        layouts[{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int(st, 1)}] = {
            sqlite3_column_int(st, 2), sqlite3_column_int(st, 3)};
    sqlite3_finalize(st);
    struct Chunk {
        int64_t rowid;
        std::string data;
    };
    std::vector<Chunk> chunks;
    sqlite3_prepare_v2(db, "SELECT rowid, kind, position, data FROM fact_columns", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const auto [width, decimals] = layouts.at({kind, sqlite3_column_int(st, 2)});
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, 3));
        const size_t count = size_t(sqlite3_column_bytes(st, 3)) / size_t(width);
        std::string wide;
        for (size_t i = 0; i < count; ++i) {
            uint64_t n = 0;  // little-endian
            for (int b = width; b-- > 0;) n = n << 8 | p[i * size_t(width) + size_t(b)];
            if (kind == "key") {
                const auto id = uint32_t(n);
                wide.append(reinterpret_cast<const char*>(&id), 4);
                continue;
            }
            double v = 0;
            if (width == 8) {
                std::memcpy(&v, &n, 8);
            } else {
                const int shift = 64 - 8 * width;
                const int64_t whole = int64_t(n << shift) >> shift;  // signed
                v = whole == -(int64_t(1) << (8 * width - 1)) ? kNaN : double(whole) / std::pow(10.0, decimals);
            }
            wide.append(reinterpret_cast<const char*>(&v), 8);
        }
        chunks.push_back({sqlite3_column_int64(st, 0), wide});
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "UPDATE fact_columns SET data = ?, checksum = ? WHERE rowid = ?", -1, &st, nullptr);
    for (const Chunk& c : chunks) {
        sqlite3_bind_blob(st, 1, c.data.data(), int(c.data.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, int64_t(FactChunkChecksum(c.data.data(), c.data.size())));
        sqlite3_bind_int64(st, 3, c.rowid);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE fact_layout; PRAGMA user_version = 1;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

AxisTuples Level(const CubeData& cube, int dim, int depth) {
    AxisTuples a;
    a.dims = {dim};
    a.members = cube.dimensions[size_t(dim)].levels[size_t(depth)].members;
    a.tupleCount = a.members.size();
    return a;
}

}  // namespace

// The narrowest layout of each set of values, and each value read back bit
// for bit. A value that no whole number of at most 9 decimals in 4 bytes
// gives back exactly (a third, 0.1 + 0.2, -0.0, the null's own number)
// keeps the column in doubles.
TEST(FactLayoutTest, ValuesTakeTheNarrowestExactLayout) {
    struct Case {
        const char* name;
        std::vector<double> values;
        ValueLayout layout;
    };
    const Case cases[] = {
        {"no values", {}, {1, 0}},
        {"nulls only", {kNaN, kNaN}, {1, 0}},
        {"small whole numbers", {1, -127, 127, kNaN, 0}, {1, 0}},
        {"-128 is a byte's null", {-128}, {2, 0}},
        {"two-byte whole numbers", {32767, -32767, 5}, {2, 0}},
        {"four-byte whole numbers", {2147483647, -2147483647}, {4, 0}},
        {"the null of four bytes", {-2147483648.0}, {8, 0}},
        {"beyond four bytes", {4294967296.0}, {8, 0}},
        {"cents", {123.45, 0.01, -99999.99, kNaN}, {4, 2}},
        {"cents in two bytes", {1.5, 0.25, -327.67}, {2, 2}},
        {"decimals grow with a later value", {12, 0.5, 0.125}, {2, 3}},
        {"nine decimals", {1e-9, 2.147483647}, {4, 9}},
        {"ten decimals", {1e-10}, {8, 0}},
        {"decimals that no longer fit", {100000, 0.5}, {4, 1}},
        {"decimals that overflow four bytes", {1000000000, 0.5}, {8, 0}},
        {"a third", {1, 1.0 / 3}, {8, 0}},
        {"0.1 + 0.2", {0.1 + 0.2}, {8, 0}},
        {"minus zero", {-0.0}, {8, 0}},
        {"the largest value", {1e15, -1e15}, {8, 0}},
    };
    for (const Case& c : cases) {
        const ValueLayout got = NarrowestValueLayout(c.values.data(), c.values.size());
        EXPECT_EQ(int(got.width), int(c.layout.width)) << c.name;
        EXPECT_EQ(int(got.decimals), int(c.layout.decimals)) << c.name;
        const FactValueColumn column = FactValueColumn::Narrowest(c.values.data(), c.values.size());
        ASSERT_EQ(column.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_TRUE(SameDouble(column[i], c.values[i])) << c.name << ": " << column[i] << " for " << c.values[i];
        // Every wider layout holds the same values; a narrower one refuses them.
        for (ValueLayout wider : {ValueLayout{4, uint8_t(got.decimals)}, ValueLayout{8, 0}}) {
            if (got.width == 8 && wider.width != 8) continue;
            const FactValueColumn recoded = column.Recoded(wider);
            EXPECT_TRUE(recoded == column) << c.name;
            EXPECT_EQ(NarrowestValueLayout(recoded), got) << c.name;
        }
        if (got.width == 2) {
            EXPECT_THROW(column.Recoded(ValueLayout{1, got.decimals}), std::invalid_argument) << c.name;
        }
    }
}

// Keys take as many bytes as the dimension's member count needs.
TEST(FactLayoutTest, KeysTakeTheWidthTheirMembersNeed) {
    EXPECT_EQ(KeyWidthFor(1), 1u);
    EXPECT_EQ(KeyWidthFor(256), 1u);
    EXPECT_EQ(KeyWidthFor(257), 2u);
    EXPECT_EQ(KeyWidthFor(65536), 2u);
    EXPECT_EQ(KeyWidthFor(65537), 4u);
    FactKeyColumn keys{0, 255, 65535, 70000};
    EXPECT_EQ(keys.Recoded(4), keys);
    EXPECT_THROW(keys.Recoded(2), std::invalid_argument);
    FactKeyColumn small{3, 255, 7};
    const FactKeyColumn narrow = small.Recoded(1);
    EXPECT_EQ(narrow.width(), 1u);
    EXPECT_EQ(narrow, small);
    MemberId buf[3];
    const MemberId* ids = narrow.Ids(1, 2, buf);
    EXPECT_EQ(ids[0], 255u);
    EXPECT_EQ(ids[1], 7u);
}

// A cube file of the previous format (4-byte keys and doubles, version 1)
// opens as the same cube, its columns stored as narrow as a file written
// now stores them, and gives the same answers bit for bit.
TEST(FactLayoutTest, PreviousFormatOpensWithTheSameAnswers) {
    cbtest::TempDir dir;
    auto cube = MakeSampleCube(20000, 5);
    // Cost in doubles: one value no whole number of decimals gives back.
    cube->factValues[1] = cube->factValues[1].Recoded(ValueLayout{});
    cube->factValues[1].Set(7, 1.0 / 3);
    const std::string now = dir.file("now.cub"), before = dir.file("before.cub");
    WriteCubeFile(*cube, now);
    std::filesystem::copy_file(now, before);
    RewriteAsPreviousFormat(before);
    std::string version;
    ASSERT_EQ(cbtest::runCommand("sqlite3 '" + before +
                                     "' \"PRAGMA user_version; SELECT DISTINCT length(data) / 20000 FROM fact_columns "
                                     "ORDER BY 1\"",
                                 &version),
              0);
    EXPECT_EQ(version, "1\n4\n8\n");

    const auto a = ReadCubeFile(now), b = ReadCubeFile(before);
    ASSERT_EQ(b->factCount, a->factCount);
    for (size_t d = 0; d < a->factKeys.size(); ++d) {
        EXPECT_EQ(b->factKeys[d].width(), a->factKeys[d].width()) << d;
        EXPECT_EQ(b->factKeys[d], a->factKeys[d]) << d;
        EXPECT_EQ(b->factKeys[d], cube->factKeys[d]) << d;
    }
    // Customer's 3000 cities need two bytes, the other dimensions one;
    // Revenue in cents, Cost in doubles, Units and Orders in a byte.
    EXPECT_EQ(a->factKeys[0].width(), 2u);
    EXPECT_EQ(a->factKeys[1].width(), 1u);
    const ValueLayout expected[] = {{4, 2}, {8, 0}, {1, 0}, {1, 0}};
    for (size_t m = 0; m < a->factValues.size(); ++m) {
        EXPECT_EQ(a->factValues[m].layout(), expected[m]) << m;
        EXPECT_EQ(b->factValues[m].layout(), expected[m]) << m;
        EXPECT_TRUE(b->factValues[m] == cube->factValues[m]) << m;
    }
    const std::vector<int> measures = {0, 1, 2, 3};
    const AxisTuples whole;
    for (const auto& [cols, rows] : {std::pair{whole, Level(*a, 0, 3)}, std::pair{Level(*a, 2, 1), Level(*a, 1, 2)},
                                     std::pair{Level(*a, 3, 1), whole}}) {
        const auto x = Aggregate(*a, cols, rows, measures), y = Aggregate(*b, cols, rows, measures);
        ASSERT_EQ(x.values.size(), y.values.size());
        for (size_t i = 0; i < x.values.size(); ++i)
            ASSERT_TRUE(SameDouble(x.values[i], y.values[i])) << i << ": " << x.values[i] << " and " << y.values[i];
    }
}
