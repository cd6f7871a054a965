/*
 * Cubes are written with WriteCubeFile and read back with ReadCubeFile, and ExpectSameCube
 * compares the two field by field. The file is an SQLite database: through Sqlite, the sqlite3
 * command-line tool reads its schema and column bytes directly and damages copies of it. ReadError
 * turns each refusal into its message, so cases can check the text and that it names the file.
 * Further tests check that a refused write leaves the old file as it was, that fact keys naming no
 * leaf are found at every key width, and that reading on several threads (set by
 * SetEngineThreadCount) gives the same cube.
 */
#include "olap/engine/CubeCheck.h"
#include "olap/engine/CubeFile.h"
#include "olap/engine/OlapError.h"
#include "olap/engine/SampleCube.h"
#include "olap/engine/WorkerPool.h"
#include "tests/common/TestCubes.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace cb::olap;

namespace {

// Sizes are asserted before each loop so the indices stay in range; a failed ASSERT returns from
// this helper only, and the test runs on. Fact values match when they are equal or both NaN, since
// NaN never equals itself.
void ExpectSameCube(const CubeData& a, const CubeData& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.lastDataUpdate, b.lastDataUpdate);
    ASSERT_EQ(a.dimensions.size(), b.dimensions.size());
    for (size_t d = 0; d < a.dimensions.size(); ++d) {
        const auto& da = a.dimensions[d];
        const auto& db = b.dimensions[d];
        EXPECT_EQ(da.uniqueName, db.uniqueName);
        EXPECT_EQ(da.type, db.type);
        ASSERT_EQ(da.levels.size(), db.levels.size());
        for (size_t l = 0; l < da.levels.size(); ++l) {
            EXPECT_EQ(da.levels[l].uniqueName, db.levels[l].uniqueName);
            EXPECT_EQ(da.levels[l].members, db.levels[l].members);
        }
        ASSERT_EQ(da.members.size(), db.members.size());
        for (size_t i = 0; i < da.members.size(); ++i) {
            EXPECT_EQ(da.members[i].uniqueName, db.members[i].uniqueName);
            EXPECT_EQ(da.members[i].caption, db.members[i].caption);
            EXPECT_EQ(da.members[i].parent, db.members[i].parent);
            EXPECT_EQ(da.members[i].subtreeEnd, db.members[i].subtreeEnd);
            EXPECT_EQ(da.members[i].children, db.members[i].children);
        }
    }
    ASSERT_EQ(a.measures.size(), b.measures.size());
    for (size_t m = 0; m < a.measures.size(); ++m) {
        EXPECT_EQ(a.measures[m].uniqueName, b.measures[m].uniqueName);
        EXPECT_EQ(a.measures[m].aggregation, b.measures[m].aggregation);
        EXPECT_EQ(a.measures[m].formatString, b.measures[m].formatString);
    }
    ASSERT_EQ(a.calculatedMembers.size(), b.calculatedMembers.size());
    for (size_t c = 0; c < a.calculatedMembers.size(); ++c) {
        EXPECT_EQ(a.calculatedMembers[c].uniqueName, b.calculatedMembers[c].uniqueName);
        EXPECT_EQ(a.calculatedMembers[c].expression, b.calculatedMembers[c].expression);
        EXPECT_EQ(a.calculatedMembers[c].formatString, b.calculatedMembers[c].formatString);
    }
    ASSERT_EQ(a.factCount, b.factCount);
    EXPECT_EQ(a.factKeys, b.factKeys);
    ASSERT_EQ(a.factValues.size(), b.factValues.size());
    for (size_t m = 0; m < a.factValues.size(); ++m)
        for (size_t f = 0; f < a.factCount; ++f) {
            double x = a.factValues[m][f], y = b.factValues[m][f];
            ASSERT_TRUE((std::isnan(x) && std::isnan(y)) || x == y) << "measure " << m << " fact " << f;
        }
}

// Runs one or more statements through the sqlite3 tool, with '|' between columns and one line per
// row. The SQL sits in double quotes for the shell, so the statements here use single-quoted
// literals. Error output is captured too and shown when the exit status is not zero.
std::string Sqlite(const std::string& db, const std::string& sql) {
    std::string out;
    EXPECT_EQ(cbtest::runCommand("sqlite3 -separator '|' '" + db + "' \"" + sql + "\" 2>&1", &out), 0) << sql << out;
    return out;
}

// The error text of reading path, or "" when it reads.
std::string ReadError(const std::string& path) {
    // Only EOlapError is caught; any other exception escapes to the test and fails it.
    try {
        ReadCubeFile(path);
        return {};
    } catch (const EOlapError& e) {
        return e.what();
    }
}

}  // namespace

// Members are stored in hierarchy order, so a subtree is a run of ids: USA is 1, its cities are 2
// and 3, and subtreeEnd 4 is France, the first id after USA's subtree.
TEST(StorageTest, TinyCubeRoundTripAndLayout) {
    cbtest::TempDir dir;
    auto cube = MakeTinyCube();
    const auto& geo = cube->dimensions[0];
    EXPECT_EQ(geo.members[0].uniqueName, "[Geography].[All]");
    EXPECT_EQ(geo.members[1].uniqueName, "[Geography].[All].[USA]");
    EXPECT_EQ(geo.members[2].uniqueName, "[Geography].[All].[USA].[Boston]");
    EXPECT_EQ(geo.levels[2].uniqueName, "[Geography].[City]");
    EXPECT_EQ(geo.members[1].subtreeEnd, 4u);
    EXPECT_EQ(cube->measures[3].uniqueName, "[Measures].[Low Price]");

    const std::string path = dir.file("tiny.cub");
    WriteCubeFile(*cube, path);
    ExpectSameCube(*cube, *ReadCubeFile(path));
}

// A dimension's type is kept (a time dimension stays one); a file written
// before the type was stored reads as "other".
TEST(StorageTest, DimensionTypesAreKept) {
    cbtest::TempDir dir;
    auto cube = MakeTinyCube();
    cube->dimensions[1].type = kDimensionTypeTime;
    const std::string path = dir.file("tiny.cub");
    WriteCubeFile(*cube, path);
    // Reads the stored integers directly, in dimension order, to show that the type goes into the
    // file and not only through the engine's own reader.
    EXPECT_EQ(Sqlite(path, "SELECT name, type FROM dimensions ORDER BY ordinal"), "Geography|3\nProduct|1\n");
    ExpectSameCube(*cube, *ReadCubeFile(path));
    // Without the column, as in a file of the earlier schema, both dimensions read as other,
    // including the one set to time.
    Sqlite(path, "ALTER TABLE dimensions DROP COLUMN type");
    const auto old = ReadCubeFile(path);
    EXPECT_EQ(old->dimensions[0].type, kDimensionTypeOther);
    EXPECT_EQ(old->dimensions[1].type, kDimensionTypeOther);
}

TEST(StorageTest, SampleCubeRoundTrip) {
    cbtest::TempDir dir;
    auto cube = MakeSampleCube(5000, 7);
    const std::string path = dir.file("sample.cub");
    WriteCubeFile(*cube, path);
    ExpectSameCube(*cube, *ReadCubeFile(path));
}

TEST(StorageTest, IndependentReaderSeesTheSchema) {
    cbtest::TempDir dir;
    auto cube = MakeTinyCube();
    const std::string path = dir.file("tiny.cub");
    WriteCubeFile(*cube, path);
    // The tool, not the engine, reads the file here, pinning the schema that other readers see.
    // application_id marks a cube file and user_version is the format version: other values are
    // refused below as "not a cube file" and "unsupported format version 3".
    EXPECT_EQ(Sqlite(path, "PRAGMA application_id; PRAGMA user_version"), "1413698882\n2\n");
    EXPECT_EQ(Sqlite(path, "SELECT name, last_data_update, fact_count FROM cube"), "Tiny|2024-01-02 03:04:05|8\n");
    EXPECT_EQ(Sqlite(path, "SELECT depth, name FROM levels WHERE dimension = 0 ORDER BY depth"),
              "0|(All)\n1|Country\n2|City\n");
    // The All member has no parent; it is stored as null and shown as '-'. Ids run from 0 to 8 in
    // hierarchy order.
    EXPECT_EQ(Sqlite(path, "SELECT id, ifnull(parent, '-'), depth, name FROM members WHERE dimension = 0 ORDER BY id"),
              "0|-|0|All\n1|0|1|USA\n2|1|2|Boston\n3|1|2|Seattle\n4|0|1|France\n5|4|2|Paris\n6|4|2|Lyon\n"
              "7|0|1|Japan\n8|7|2|Tokyo\n");
    EXPECT_EQ(Sqlite(path, "SELECT name, aggregation, format_string FROM measures ORDER BY ordinal"),
              "Sales|sum|#,##0.00\nQuantity|sum|#,##0\nOrders|count|#,##0\nLow Price|min|#,##0.00\n"
              "High Price|max|#,##0.00\n");
    EXPECT_EQ(Sqlite(path, "SELECT name, expression FROM calculated_members"),
              "Average Sale|[Measures].[Sales] / [Measures].[Orders]\n");
    // Each column as narrow as it holds: nine and four members take a byte
    // a key; Sales and the prices (up to 400) two bytes, Quantity and Orders one.
    EXPECT_EQ(Sqlite(path, "SELECT kind, position, width, decimals FROM fact_layout ORDER BY kind, position"),
              "key|0|1|0\nkey|1|1|0\nvalue|0|2|0\nvalue|1|1|0\nvalue|2|1|0\nvalue|3|2|0\nvalue|4|2|0\n");
    // Keys of the geography column: Boston x3, Seattle x2, Paris x2, Lyon.
    EXPECT_EQ(Sqlite(path, "SELECT hex(data) FROM fact_columns WHERE kind = 'key' AND position = 0"),
              "0202020303050506\n");
    // Sales: 100, 250, 30, 400, null (the lowest number), 300, 20, 45, little-endian.
    EXPECT_EQ(Sqlite(path, "SELECT hex(data) FROM fact_columns WHERE kind = 'value' AND position = 0"),
              "6400FA001E00900100802C0114002D00\n");
}

// Each case copies the good file, applies one SQL edit and expects a substring of the error, which
// must also name the file. A fact count of 100,000,000 is more than the stored columns hold. The
// generated-column table would compute a 50,000,000-character name for each row, so only plain
// tables are accepted.
TEST(StorageTest, DamagedFilesGiveErrors) {
    cbtest::TempDir dir;
    const std::string good = dir.file("good.cub");
    WriteCubeFile(*MakeTinyCube(), good);
    struct Case {
        const char* sql;
        const char* message;
    };
    // Member edits use the geography ids from the schema test. Setting Boston's (2) parent to All
    // puts it two levels below that parent, and moving Lyon (6) under USA breaks the order. Parent
    // 9 is past the last id, deleting Tokyo (8) leaves Japan a childless non-leaf, and deleting
    // Paris (5) leaves a gap in the ids.
    const Case cases[] = {
        {"PRAGMA application_id = 7", "not a cube file"},
        {"PRAGMA user_version = 3", "unsupported format version 3"},
        // The previous format's number on narrow columns.
        {"PRAGMA user_version = 1", "has the wrong size"},
        {"DROP TABLE fact_layout", "table \"fact_layout\" is missing"},
        {"DELETE FROM fact_layout WHERE kind = 'value' AND position = 2", "the fact layout is incomplete"},
        {"UPDATE fact_layout SET width = 3 WHERE kind = 'key' AND position = 0",
         "fact key column 0 has an unknown layout (width 3, 0 decimals)"},
        {"UPDATE fact_layout SET decimals = 2 WHERE kind = 'key' AND position = 1",
         "fact key column 1 has an unknown layout (width 1, 2 decimals)"},
        {"UPDATE fact_layout SET width = 8, decimals = 1 WHERE kind = 'value' AND position = 0",
         "fact value column 0 has an unknown layout (width 8, 1 decimals)"},
        {"UPDATE fact_layout SET decimals = 10 WHERE kind = 'value' AND position = 0",
         "decimals of fact value column 0 10 is out of range"},
        {"UPDATE fact_layout SET width = 16 WHERE kind = 'value' AND position = 0",
         "width of fact value column 0 16 is out of range"},
        {"UPDATE fact_layout SET width = 4 WHERE kind = 'value' AND position = 0", "has the wrong size"},
        {"UPDATE fact_layout SET position = 7 WHERE kind = 'value' AND position = 0",
         "fact layout position 7 is out of range"},
        {"UPDATE fact_layout SET kind = 'other' WHERE kind = 'value' AND position = 1",
         "unknown fact column kind \"other\""},
        {"DROP TABLE measures", "table \"measures\" is missing"},
        {"INSERT INTO cube SELECT * FROM cube", "more than one row"},
        {"DELETE FROM cube", "cube table is empty"},
        {"UPDATE cube SET fact_count = 100000000", "does not fit"},
        {"UPDATE cube SET fact_count = 'many'", "fact count is not an integer"},
        {"UPDATE members SET parent = 0 WHERE dimension = 0 AND id = 2", "not one level below its parent"},
        {"UPDATE members SET parent = 1 WHERE dimension = 0 AND id = 6", "out of hierarchy order"},
        {"UPDATE members SET parent = 9 WHERE dimension = 0 AND id = 2", "invalid parent"},
        {"DELETE FROM members WHERE dimension = 0 AND id = 8", "has no children but is not at the deepest level"},
        {"DELETE FROM members WHERE dimension = 0 AND id = 5", "not 0, 1, 2"},
        {"UPDATE members SET name = 'Bo.ston' WHERE dimension = 0 AND id = 2", "must not contain"},
        {"UPDATE members SET name = 'Seattle' WHERE dimension = 0 AND id = 2", "same name as a sibling"},
        {"UPDATE members SET dimension = 5 WHERE dimension = 1 AND id = 3", "member dimension 5 is out of range"},
        {"UPDATE levels SET name = 'Town' WHERE depth = 0", "must be named \"(All)\""},
        {"DELETE FROM levels WHERE dimension = 0 AND depth = 2", "invalid level depth"},
        {"UPDATE measures SET aggregation = 'avg' WHERE ordinal = 0", "unknown aggregation \"avg\""},
        {"UPDATE measures SET name = 'Sales' WHERE ordinal = 1", "appears twice"},
        {"UPDATE calculated_members SET expression = ''", "has no expression"},
        {"UPDATE dimensions SET name = 'Measures' WHERE ordinal = 0", "reserved"},
        {"UPDATE dimensions SET type = 2 WHERE ordinal = 1", "dimension \"Product\" has the measures' type 2"},
        {"UPDATE dimensions SET type = 256 WHERE ordinal = 1", "type of dimension \"Product\" 256 is out of range"},
        {"UPDATE dimensions SET type = 'time' WHERE ordinal = 0", "type of dimension \"Geography\" is not an integer"},
        {"DELETE FROM fact_columns WHERE kind = 'value' AND position = 1", "incomplete"},
        {"INSERT INTO fact_columns SELECT * FROM fact_columns WHERE kind = 'key' AND position = 0", "appears twice"},
        {"UPDATE fact_columns SET data = zeroblob(4) WHERE kind = 'key' AND position = 1", "wrong size"},
        {"UPDATE fact_columns SET data = randomblob(length(data)) WHERE kind = 'value' AND position = 0",
         "checksum mismatch"},
        {"UPDATE fact_columns SET position = 9 WHERE kind = 'value' AND position = 0", "position 9 is out of range"},
        {"UPDATE fact_columns SET kind = 'other' WHERE position = 0", "unknown fact column kind"},
        {"UPDATE cube SET chunk_size = 1 << 30", "chunk size 1073741824 is out of range"},
        // Columns computed while reading could ask for any amount of memory.
        {"ALTER TABLE members RENAME TO m0; CREATE TABLE members(dimension INTEGER, id INTEGER, parent INTEGER,"
         " depth INTEGER, stored TEXT, caption TEXT,"
         " name TEXT GENERATED ALWAYS AS (printf('%.*c', 50000000, 'x')) VIRTUAL);"
         " INSERT INTO members(dimension, id, parent, depth, stored, caption)"
         " SELECT dimension, id, parent, depth, name, caption FROM m0",
         "table \"members\" is not a plain table"},
        {"ALTER TABLE levels RENAME TO l0; CREATE VIRTUAL TABLE levels USING fts4(dimension, depth, name, caption)",
         "table \"levels\" is not a plain table"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("bad.cub");
        // A fresh copy each time keeps one case's edit from reaching the next; overwrite_existing
        // is needed because the same path is reused.
        std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
        Sqlite(path, c.sql);
        const std::string err = ReadError(path);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.sql << "\n  gave: " << err;
        EXPECT_NE(err.find("bad.cub"), std::string::npos) << err;
    }

    // Not cube files at all.
    const std::string empty = dir.file("empty.cub"), text = dir.file("text.cub"), other = dir.file("other.cub");
    cbtest::writeFile(empty, "");
    cbtest::writeFile(text, std::string("This is not a database, just some text.\n") + std::string(5000, 'x'));
    Sqlite(other, "CREATE TABLE t(a); INSERT INTO t VALUES(1)");
    EXPECT_NE(ReadError(empty).find("empty"), std::string::npos);
    EXPECT_NE(ReadError(text).find("text.cub"), std::string::npos);
    EXPECT_NE(ReadError(other).find("not a cube file"), std::string::npos);
    // A zipped copy (as Copy Cube writes one): the error says to unzip it.
    ASSERT_EQ(
        cbtest::runCommand("cd '" + dir.path().string() + "' && zip -q copy.zip good.cub && cp copy.zip zipped.cub"),
        0);
    // The same zip bytes are refused under a .zip and under a .cub name, so the check goes by
    // content, not extension; the zip tool is needed.
    for (const char* name : {"copy.zip", "zipped.cub"})
        EXPECT_NE(ReadError(dir.file(name)).find(": a zip archive, not a cube file; unzip it first"), std::string::npos)
            << ReadError(dir.file(name));
    EXPECT_NE(ReadError(dir.file("missing.cub")).find("does not exist"), std::string::npos);
    // A directory path is refused as not a file, apart from the missing-path case.
    EXPECT_NE(ReadError(dir.path().string()).find("not a file"), std::string::npos);
}

TEST(StorageTest, TruncatedAndFlippedFilesNeverCrash) {
    cbtest::TempDir dir;
    const std::string good = dir.file("good.cub");
    WriteCubeFile(*MakeSampleCube(3000, 3), good);
    const std::string bytes = cbtest::readFile(good);
    const std::string path = dir.file("damaged.cub");
    // Cuts at page-sized offsets, one byte past them, the middle and near the end must all fail.
    // The last cut, one byte short, leaves that file at path for the truncation check below.
    for (size_t cut : {size_t(1), size_t(100), size_t(1000), size_t(4096), size_t(65536), size_t(65537),
                       bytes.size() / 2, bytes.size() - 65536, bytes.size() - 1}) {
        cbtest::writeFile(path, bytes.substr(0, cut));
        EXPECT_FALSE(ReadError(path).empty()) << "cut at " << cut;
    }
    // SQLite would read a missing last byte as a zero (here one of a
    // member's caption): the header's page count tells.
    EXPECT_NE(ReadError(path).find(": the file is truncated (" + std::to_string(bytes.size() - 1) + " bytes of the " +
                                   std::to_string(bytes.size()) + " its header gives)"),
              std::string::npos)
        << ReadError(path);
    // A flipped byte is either noticed or harmless (unused space, a changed
    // caption); never a crash or another kind of exception.
    size_t noticed = 0, total = 0;
    // Flips about 97 positions spread over the file from byte 16 on, past SQLite's 16-byte header
    // string; an XOR with 0x5A always changes the byte. ReadError lets any other exception
    // through, so only EOlapError or success passes, and at least one flip must be noticed.
    for (size_t at = 16; at < bytes.size(); at += bytes.size() / 97 + 1) {
        std::string damaged = bytes;
        damaged[at] = char(damaged[at] ^ 0x5A);
        cbtest::writeFile(path, damaged);
        ++total;
        if (!ReadError(path).empty()) ++noticed;
    }
    EXPECT_GT(noticed, 0u) << total;
}

TEST(StorageTest, WriteRefusesBadCubesAndKeepsTheOldFile) {
    cbtest::TempDir dir;
    const std::string path = dir.file("cube.cub");
    WriteCubeFile(*MakeTinyCube(), path);
    const std::string before = cbtest::readFile(path);
    using Edit = void (*)(CubeData&);
    struct Case {
        const char* what;
        Edit edit;
        const char* message;
    };
    // Each edit breaks one rule on a fresh tiny cube. Fact 3's geography key is set to member 1
    // (USA, a parent), and a product key of 99 is past the last member. One value column holds
    // seven values for eight facts, and another case removes a key column.
    const Case cases[] = {
        {"cube name with a dot", [](CubeData& c) { c.name = "a.b"; }, "cube name \"a.b\""},
        {"empty cube name", [](CubeData& c) { c.name = ""; }, "cube name is empty"},
        {"dimension name with [", [](CubeData& c) { c.dimensions[0].name = "[Geo"; }, "must not contain"},
        {"level name with ]", [](CubeData& c) { c.dimensions[0].levels[1].name = "Co]untry"; }, "must not contain"},
        {"member name with .", [](CubeData& c) { c.dimensions[1].members[1].name = "Bi.kes"; }, "must not contain"},
        {"member name with newline", [](CubeData& c) { c.dimensions[1].members[1].name = "Bi\nkes"; },
         "control characters"},
        {"measure name with [", [](CubeData& c) { c.measures[0].name = "[Sales]"; }, "must not contain"},
        {"calculated name with .", [](CubeData& c) { c.calculatedMembers[0].name = "Avg.Sale"; }, "must not contain"},
        {"calculated clashes with a measure", [](CubeData& c) { c.calculatedMembers[0].name = "Sales"; },
         "appears twice"},
        {"two dimensions of one name", [](CubeData& c) { c.dimensions[1].name = c.dimensions[0].name; },
         "appears twice"},
        {"fact on a non-leaf member", [](CubeData& c) { c.factKeys[0].Set(3, 1); }, "not a leaf member"},
        {"fact on a missing member", [](CubeData& c) { c.factKeys[1].Set(0, 99); }, "not a leaf member"},
        {"short value column", [](CubeData& c) { c.factValues[2].Resize(7); }, "holds 7 values for 8 facts"},
        {"missing key column", [](CubeData& c) { c.factKeys.pop_back(); }, "fact key columns"},
        {"no measures",
         [](CubeData& c) {
             c.measures.clear();
             c.factValues.clear();
         },
         "no measures"},
    };
    for (const Case& c : cases) {
        auto cube = MakeTinyCube();
        c.edit(*cube);
        try {
            WriteCubeFile(*cube, path);
            ADD_FAILURE() << c.what << ": written";
        } catch (const EOlapError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // After every refusal the earlier file is byte for byte as it was, and no other file sits
    // beside it in the folder.
    EXPECT_EQ(cbtest::readFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary files left";
    // A missing folder is also reported as an EOlapError, not as another exception.
    EXPECT_THROW(WriteCubeFile(*MakeTinyCube(), dir.file("no/such/folder/cube.cub")), EOlapError);
}

// A chunk's checksum is stored before its data, so that reading it reads
// none of the chunk's pages; files that hold it after the data (as written
// before) open to the same cube, and a chunk whose checksum does not match
// is still refused.
TEST(StorageTest, ChecksumsBeforeTheDataAndFilesWithThemAfter) {
    cbtest::TempDir dir;
    const std::string path = dir.file("cube.cub");
    auto cube = MakeSampleCube(20'000, 3);
    WriteCubeFile(*cube, path);
    EXPECT_EQ(Sqlite(path, "SELECT group_concat(name, ' ') FROM pragma_table_info('fact_columns')"),
              "kind position chunk checksum data\n");
    // Rebuilds fact_columns with checksum after data, as the earlier schema had it; VACUUM
    // rewrites the file without the dropped table's pages.
    Sqlite(path, "CREATE TABLE earlier(kind TEXT NOT NULL, position INTEGER NOT NULL, chunk INTEGER NOT NULL,"
                 " data BLOB NOT NULL, checksum INTEGER NOT NULL);"
                 "INSERT INTO earlier SELECT kind, position, chunk, data, checksum FROM fact_columns;"
                 "DROP TABLE fact_columns; ALTER TABLE earlier RENAME TO fact_columns; VACUUM");
    ExpectSameCube(*cube, *ReadCubeFile(path));
    // Adding one to a stored checksum must still be caught in this layout.
    Sqlite(path, "UPDATE fact_columns SET checksum = checksum + 1 WHERE kind = 'value' AND position = 1");
    EXPECT_NE(ReadError(path).find("damaged (checksum mismatch)"), std::string::npos) << ReadError(path);
}

// The scan of a file's keys as it opens: at every width a key column may
// have, any key that names the (All) member, a parent, or no member at all
// (one past the last, the largest id of the width) fails it, wherever it
// stands among the keys.
TEST(StorageTest, EveryKeyWidthFindsKeysThatNameNoLeaf) {
    for (size_t members : {9, 300, 70'000}) {
        // (All), then groups of a parent and its nine leaves.
        DimensionData dim;
        dim.levels.resize(3);
        std::vector<MemberId> leaves, parents;
        dim.members.resize(members);
        for (size_t id = 1; id < members; ++id) {
            const bool parent = (id - 1) % 10 == 0;
            dim.members[id].depth = parent ? 1 : 2;
            (parent ? parents : leaves).push_back(MemberId(id));
        }
        const std::vector<uint8_t> mask = LeafMask(dim);
        // Widths double from the narrowest that holds the member count up to four bytes, so
        // columns wider than needed are checked too.
        for (unsigned width = KeyWidthFor(members); width <= 4; width *= 2) {
            SCOPED_TRACE(std::to_string(members) + " members, keys of " + std::to_string(width) + " bytes");
            FactKeyColumn keys(37, width);  // whole steps of four and a tail
            // Spreads valid leaves over the keys with a stride of 7; all of these keys must pass.
            for (size_t f = 0; f < keys.size(); ++f) keys.Set(f, leaves[(f * 7) % leaves.size()]);
            EXPECT_TRUE(FactKeysAreLeaves(keys.data(), width, keys.size(), mask));
            // Takes the largest id a key of the width can hold, e.g. 255 for one byte or 65,535
            // for two. For four bytes all ones is taken directly rather than by shifting.
            const MemberId largest = width == 4 ? ~MemberId(0) : (MemberId(1) << (8 * width)) - 1;
            for (MemberId bad : {MemberId(0), parents.back(), MemberId(members), largest})
                for (size_t at : {0, 1, 2, 3, 33, 36}) {
                    FactKeyColumn spoilt = keys;
                    spoilt.Set(at, bad);
                    EXPECT_FALSE(FactKeysAreLeaves(spoilt.data(), width, spoilt.size(), mask))
                        << "key " << bad << " at " << at;
                }
        }
    }
}

// A cube large enough to be read on several threads, each with a connection
// of its own: the same facts on any number of threads, and a damaged chunk
// (any of them) still refuses the file.
TEST(StorageTest, LargeCubesReadInParallelAsWritten) {
    cbtest::TempDir dir;
    const std::string path = dir.file("large.cub");
    // 600,000 facts give the reader chunks to spread over threads, each reading over a connection
    // of its own.
    auto cube = MakeSampleCube(600'000, 3);
    WriteCubeFile(*cube, path);
    for (size_t threads : {1, 3, 8}) {
        SetEngineThreadCount(threads);
        ExpectSameCube(*cube, *ReadCubeFile(path));
    }
    // Damages a value column and a key column. With 1 and with 8 threads the same error, chunk 0
    // of key column 3, must be reported, so which fault is named does not depend on thread timing.
    Sqlite(path, "UPDATE fact_columns SET checksum = checksum + 1 WHERE kind = 'value' AND position = 2");
    Sqlite(path, "UPDATE fact_columns SET checksum = checksum + 1 WHERE kind = 'key' AND position = 3");
    for (size_t threads : {1, 8}) {
        SetEngineThreadCount(threads);
        EXPECT_NE(ReadError(path).find("fact chunk 0 of key column 3 is damaged (checksum mismatch)"),
                  std::string::npos)
            << threads << " threads: " << ReadError(path);
    }
    // Setting 0 returns the count to its default for later tests.
    SetEngineThreadCount(0);
}
