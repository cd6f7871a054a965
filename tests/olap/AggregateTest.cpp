// Aggregate checked against SQLite GROUP BY (the sqlite3 program) over the
// same facts, and against hand-computed values of the tiny cube.
#include "olap/engine/Aggregator.h"
#include "olap/engine/CubeBuilder.h"
#include "olap/engine/OlapError.h"
#include "olap/engine/WorkerPool.h"
#include "tests/common/TestCubes.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace cb::olap;

namespace {

// Marks a null fact value and an empty cell throughout. Because NaN never equals itself, every
// comparison tests it with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A cube with uneven hierarchies, all four aggregations and about 10% nulls.
std::unique_ptr<CubeData> MakeRandomCube(size_t facts) {
    // Each dimension gets levels below its (All) member: A has two, C one and D three, so A's
    // leaves sit at depth 2 and D's at depth 3.
    CubeBuilder b("Random");
    const int a = b.AddDimension("A", {"A1", "A2"});
    const int c = b.AddDimension("C", {"C1"});
    const int d = b.AddDimension("D", {"D1", "D2", "D3"});
    b.AddMeasure("S", Aggregation::Sum);
    b.AddMeasure("N", Aggregation::Count);
    b.AddMeasure("Lo", Aggregation::Min);
    b.AddMeasure("Hi", Aggregation::Max);
    // A fixed seed and a 64-bit linear congruential step, reduced to the state's upper bits modulo
    // n. Each run builds the same cube.
    uint64_t s = 12345;
    auto rnd = [&](size_t n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return size_t((s >> 33) % n);
    };
    std::vector<uint32_t> aLeaves, cLeaves, dLeaves;
    // a-member i gets 1 + i % 4 leaves: 1, 2, 3, 4, 1, 2, 3, which is 16 leaves of uneven depth
    // below their parents.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j <= i % 4; ++j)
            aLeaves.push_back(b.Leaf(a, {"a" + std::to_string(i), "x" + std::to_string(j)}));
    for (int i = 0; i < 5; ++i) cLeaves.push_back(b.Leaf(c, {"c" + std::to_string(i)}));
    // Each (i, j) pair gets 1 + (i + j) % 3 leaves. Every i adds 1 + 2 + 3 in some order, so D has
    // 18 leaves in all.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 1 + (i + j) % 3; ++k)
                dLeaves.push_back(
                    b.Leaf(d, {"d" + std::to_string(i), "e" + std::to_string(j), "f" + std::to_string(k)}));
    // The member is added after cLeaves is filled, so no fact draws it and its cells stay empty.
    b.Leaf(c, {"c-empty"});  // a member without facts
    for (size_t f = 0; f < facts; ++f) {
        uint32_t leaves[3] = {aLeaves[rnd(aLeaves.size())], cLeaves[rnd(cLeaves.size())], dLeaves[rnd(dLeaves.size())]};
        double v[4];
        // About one value in ten is null. Any other value is a quarter from -250 (draw 0) to 250
        // (draw 2000). Quarters and their sums are exact in doubles, which the bit-for-bit checks
        // below rely on.
        for (double& x : v) x = rnd(10) == 0 ? kNaN : double(rnd(2001)) / 4 - 250;
        b.AddFact(leaves, v);
    }
    return b.Finish();
}

// The facts as an SQLite table: k<d> the leaf id, l<d>_<depth> the ancestor
// id at each depth (depth 0 is the (All) member, id 0), m<i> the values.
class SqlFacts {
public:
    // Writes the whole table as one SQL script and loads it with the sqlite3 program. Seventeen
    // significant digits print every double so that it reads back unchanged.
    explicit SqlFacts(const CubeData& cube) : FCube(cube), FDb(FDir.file("facts.db")) {
        std::ostringstream sql;
        sql.precision(17);
        sql << "CREATE TABLE facts(";
        for (size_t d = 0; d < cube.dimensions.size(); ++d)
            for (size_t l = 0; l < cube.dimensions[d].levels.size(); ++l) sql << "l" << d << "_" << l << " INTEGER, ";
        for (size_t m = 0; m < cube.measures.size(); ++m)
            sql << "m" << m << " REAL" << (m + 1 < cube.measures.size() ? ", " : ");\nBEGIN;\n");
        for (size_t f = 0; f < cube.factCount; ++f) {
            sql << "INSERT INTO facts VALUES(";
            for (size_t d = 0; d < cube.dimensions.size(); ++d) {
                const auto& dim = cube.dimensions[d];
                std::vector<MemberId> path(dim.levels.size());
                // Walks from the fact's leaf up through the parents until kNoMember and stores
                // each ancestor at its depth, so path[0] ends as the (All) member, id 0.
                for (MemberId id = cube.factKeys[d][f]; id != kNoMember; id = dim.members[id].parent)
                    path[dim.members[id].depth] = id;
                for (MemberId id : path) sql << id << ",";
            }
            for (size_t m = 0; m < cube.measures.size(); ++m) {
                double v = cube.factValues[m][f];
                // A NaN is written as NULL, so SQLite's aggregates skip it just as the engine
                // skips null values.
                if (std::isnan(v))
                    sql << "NULL";
                else
                    sql << v;
                sql << (m + 1 < cube.measures.size() ? "," : ");\n");
            }
        }
        sql << "COMMIT;\n";
        cbtest::writeFile(FDir.file("facts.sql"), sql.str());
        EXPECT_EQ(cbtest::runCommand("sqlite3 " + FDb + " < " + FDir.file("facts.sql")), 0);
    }

    // Expected cell values by GROUP BY: one query per combination of levels.
    std::vector<double> Expected(const AxisTuples& cols, const AxisTuples& rows, const std::vector<int>& measures) {
        std::vector<double> out;
        // Cells follow row tuples, then column tuples, then measures. ExpectCells compares index
        // by index, so Aggregate's values must come in this same order.
        for (size_t r = 0; r < rows.tupleCount; ++r)
            for (size_t c = 0; c < cols.tupleCount; ++c) {
                // Pairs each position's dimension with its member. A tuple's members lie side by
                // side, dims.size() of them per tuple, with the column tuple first and then the
                // row tuple.
                std::vector<std::pair<int, MemberId>> pos;
                for (size_t k = 0; k < cols.dims.size(); ++k)
                    pos.emplace_back(cols.dims[k], cols.members[c * cols.dims.size() + k]);
                for (size_t k = 0; k < rows.dims.size(); ++k)
                    pos.emplace_back(rows.dims[k], rows.members[r * rows.dims.size() + k]);
                std::string groupCols, key;
                // A member's depth picks the column to group by, and its id becomes the group key,
                // because the l<d>_<depth> column holds that same id for every fact under the
                // member. A dimension that appears twice just repeats a column.
                for (auto [d, m] : pos) {
                    const unsigned depth = FCube.dimensions[size_t(d)].members[m].depth;
                    groupCols +=
                        (groupCols.empty() ? "" : ",") + ("l" + std::to_string(d) + "_" + std::to_string(depth));
                    key += std::to_string(m) + "|";
                }
                std::string aggs;
                for (int m : measures) {
                    // Indexed by the measure's aggregation, in the order Sum, Count, Min, Max.
                    static const char* fn[] = {"SUM", "COUNT", "MIN", "MAX"};
                    aggs += std::string(",") + fn[int(FCube.measures[size_t(m)].aggregation)] + "(m" +
                            std::to_string(m) + ")";
                }
                // With nothing to group by, SELECT '' gives one row whose first field is empty.
                // Run reads it under the key "" and takes the values from field 1.
                std::string sql = groupCols.empty()
                                      ? "SELECT ''" + aggs + " FROM facts"
                                      : "SELECT " + groupCols + aggs + " FROM facts GROUP BY " + groupCols;
                // Every cell with the same combination of levels reuses one query's result; a
                // result with no groups is queried again.
                auto& groups = FCache[sql];
                if (groups.empty()) groups = Run(sql, pos.size(), measures.size());
                auto it = groups.find(key);
                for (size_t m = 0; m < measures.size(); ++m) {
                    // No group for the key means no fact falls in the cell, so the cell is empty.
                    double v = it == groups.end() ? kNaN : it->second[m];
                    // COUNT gives 0 where no value contributed: an empty cell.
                    if (FCube.measures[size_t(measures[m])].aggregation == Aggregation::Count && v == 0) v = kNaN;
                    out.push_back(v);
                }
            }
        return out;
    }

private:
    // Runs one query with '|' between fields and keys each output line by its first keyCount
    // fields, in the same "id|" form that Expected builds from member ids.
    std::map<std::string, std::vector<double>> Run(const std::string& sql, size_t keyCount, size_t valueCount) {
        std::string text;
        EXPECT_EQ(cbtest::runCommand("sqlite3 -separator '|' " + FDb + " \"" + sql + "\"", &text), 0) << sql;
        std::map<std::string, std::vector<double>> groups;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::vector<std::string> fields;
            std::string f;
            std::istringstream ls(line);
            while (std::getline(ls, f, '|')) fields.push_back(f);
            while (fields.size() < std::max<size_t>(keyCount, 1) + valueCount) fields.emplace_back();
            std::string key;
            for (size_t i = 0; i < keyCount; ++i) key += fields[i] + "|";
            std::vector<double>& vals = groups[key];
            for (size_t i = 0; i < valueCount; ++i) {
                // With no key columns, field 0 is the '' that SELECT '' printed, so the values
                // start at field 1.
                const std::string& v = fields[std::max<size_t>(keyCount, 1) + i];
                vals.push_back(v.empty() ? kNaN : std::stod(v));
            }
        }
        return groups;
    }

    // A reference: the cube must outlive this object.
    const CubeData& FCube;
    // Declared before FDb because FDb is initialised from FDir.file and members are built in
    // declaration order.
    cbtest::TempDir FDir;
    std::string FDb;
    // Maps SQL text to its groups, and each group key to the values in query order.
    std::map<std::string, std::map<std::string, std::vector<double>>> FCache;
};

// Sizes must match. An expected NaN needs a NaN; other values may differ by 1e-9 of max(1, |e|),
// so e = 1000 allows 1e-6, because SQLite may add values in another order.
void ExpectCells(const std::vector<double>& expected, const AggregateResult& got, const std::string& what) {
    ASSERT_EQ(expected.size(), got.values.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const double e = expected[i], g = got.values[i];
        if (std::isnan(e))
            EXPECT_TRUE(std::isnan(g)) << what << " cell " << i << ": got " << g;
        else
            EXPECT_NEAR(g, e, 1e-9 * std::max(1.0, std::fabs(e))) << what << " cell " << i;
    }
}

// The tuple count is the member count divided by the dimension count, and an axis with no
// dimensions is one tuple: Axis({}, {}) gives one total, while Axis({0}, {}) gives no tuples.
AxisTuples Axis(std::vector<int> dims, std::vector<MemberId> members) {
    AxisTuples a;
    a.tupleCount = dims.empty() ? 1 : members.size() / dims.size();
    a.dims = std::move(dims);
    a.members = std::move(members);
    return a;
}

// Returns a copy of the ids on one level; depth 0 is the (All) member.
std::vector<MemberId> LevelMembers(const CubeData& cube, int dim, int depth) {
    return cube.dimensions[size_t(dim)].levels[size_t(depth)].members;
}

// The cube with its fact columns in other layouts that hold the same
// values: as built (each column as narrow as it can be), as the previous
// file format stored them (4-byte keys, doubles), and mixtures that give
// each column a layout drawn from those that hold it.
std::vector<std::pair<std::string, std::unique_ptr<CubeData>>> Layouts(const CubeData& cube, int mixtures) {
    std::vector<std::pair<std::string, std::unique_ptr<CubeData>>> out;
    // The cube as built, with each column as narrow as the builder made it.
    out.emplace_back("narrow", std::make_unique<CubeData>(cube));
    auto wide = std::make_unique<CubeData>(cube);
    for (auto& k : wide->factKeys) k = k.Recoded(4);
    // ValueLayout{} stores plain doubles.
    for (auto& v : wide->factValues) v = v.Recoded(ValueLayout{});
    out.emplace_back("wide", std::move(wide));
    // A seed of its own, so the mixtures come out the same on each run.
    uint64_t s = 99;
    auto rnd = [&](size_t n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return size_t((s >> 33) % n);
    };
    std::vector<ValueLayout> valueLayouts = {ValueLayout{}};
    // The candidates are doubles, plus each width of 1, 2 and 4 bytes with every count of decimals
    // from 0 to kMaxValueDecimals.
    for (uint8_t w : {1, 2, 4})
        for (uint8_t d = 0; d <= kMaxValueDecimals; ++d) valueLayouts.push_back({w, d});
    for (int mix = 0; mix < mixtures; ++mix) {
        auto c = std::make_unique<CubeData>(cube);
        std::string name = "mixed";
        for (size_t d = 0; d < c->factKeys.size(); ++d) {
            const unsigned widths[] = {1, 2, 4};
            unsigned w = widths[rnd(3)];
            while (w < KeyWidthFor(c->dimensions[d].members.size())) w *= 2;
            c->factKeys[d] = c->factKeys[d].Recoded(w);
            name += " k" + std::to_string(w);
        }
        // Layouts are drawn again until Recoded accepts one. invalid_argument means the layout
        // cannot hold the column's values. The loop ends at the first layout that holds the
        // column.
        for (auto& v : c->factValues)
            for (;;) {
                const ValueLayout layout = valueLayouts[rnd(valueLayouts.size())];
                try {
                    v = v.Recoded(layout);
                } catch (const std::invalid_argument&) {
                    continue;  // does not hold these values
                }
                // The name records each layout, so a failure message says which layouts were
                // mixed.
                name += " v" + std::to_string(layout.width) + "." + std::to_string(layout.decimals);
                break;
            }
        out.emplace_back(name, std::move(c));
    }
    return out;
}

// Every pair of members, with the first dimension in the outer loop: x0 y0, x0 y1, and so on; each
// tuple is two members.
AxisTuples CrossJoin(const CubeData& cube, int d1, int l1, int d2, int l2) {
    AxisTuples a;
    a.dims = {d1, d2};
    for (MemberId x : LevelMembers(cube, d1, l1))
        for (MemberId y : LevelMembers(cube, d2, l2)) {
            a.members.push_back(x);
            a.members.push_back(y);
        }
    a.tupleCount = a.members.size() / 2;
    return a;
}

}  // namespace

TEST(AggregateTest, MatchesSqliteGroupBy) {
    // 140000 facts take the threaded path, 3000 the single-thread one.
    for (size_t facts : {size_t(3000), size_t(140000)}) {
        auto cube = MakeRandomCube(facts);
        SqlFacts sql(*cube);
        const std::vector<int> all = {0, 1, 2, 3};
        const auto& a = *cube;
        // A: 0 (All), a-level depth 1, leaf depth 2; D: 3 levels.
        const MemberId a0 = a.dimensions[0].levels[1].members[0];
        const MemberId a3 = a.dimensions[0].levels[1].members[3];
        const MemberId a3leaf = a.dimensions[0].members[a3].children.back();
        // This is the last member of C's level; with "c-empty" added last, it is the member that
        // has no facts.
        const MemberId cEmpty = a.dimensions[1].levels[1].members.back();
        const MemberId d1 = a.dimensions[2].levels[1].members[1];
        struct Case {
            const char* name;
            AxisTuples cols, rows;
        };
        std::vector<Case> cases = {
            {"one level on rows", Axis({}, {}), Axis({0}, LevelMembers(a, 0, 1))},
            {"leaf level on columns, empty member", Axis({1}, LevelMembers(a, 1, 1)), Axis({}, {})},
            {"cross join on rows", Axis({}, {}), CrossJoin(a, 0, 1, 2, 2)},
            {"level by level", Axis({2}, LevelMembers(a, 2, 3)), Axis({0}, LevelMembers(a, 0, 2))},
            {"(All)", Axis({0}, {0}), Axis({2}, {0})},
            {"(All) and children", Axis({}, {}), Axis({0}, {0, a0, a3, a3leaf, 0})},
            {"repeated member and tuples", Axis({2, 1}, {d1, cEmpty, d1, 0, d1, 0}), Axis({0}, {a3, a3, a0})},
            {"mixed levels in a cross join", Axis({}, {}),
             Axis({0, 2}, {0, 0, a3, d1, a3leaf, 0, a0, LevelMembers(a, 2, 3)[4], a0, d1})},
            {"no tuples", Axis({0}, {}), Axis({}, {})},
        };
        // Totals beside details: leaves of A by (All) of D, then (All) of A by leaves of D.
        AxisTuples beside = Axis({0, 2}, {});
        // A's leaves paired with D's (All), then A's (All) paired with D's leaves: tuples that
        // overlap, because both halves cover every fact.
        for (MemberId m : LevelMembers(a, 0, 2)) beside.members.insert(beside.members.end(), {m, 0});
        for (MemberId m : LevelMembers(a, 2, 3)) beside.members.insert(beside.members.end(), {0, m});
        beside.tupleCount = beside.members.size() / 2;
        cases.push_back({"totals beside details", Axis({1}, LevelMembers(a, 1, 1)), beside});
        // Members of every depth crossed: more depth groups than are planned apart.
        const MemberId d1leaf = a.dimensions[2].members[a.dimensions[2].members[d1].children[0]].children[0];
        const MemberId d1mid = a.dimensions[2].members[d1].children[0];
        AxisTuples depths = Axis({0, 2}, {});
        // Crosses depths 0 to 2 of A with depths 0 to 3 of D, which makes 3 × 4 = 12 tuples.
        for (MemberId x : {MemberId(0), a0, a3leaf})
            for (MemberId y : {MemberId(0), d1, d1mid, d1leaf}) depths.members.insert(depths.members.end(), {x, y});
        depths.tupleCount = depths.members.size() / 2;
        cases.push_back({"every depth crossed", Axis({1}, {0, cEmpty}), depths});
        // The same cells whatever the number of threads and the columns'
        // layouts: as SQLite's, and the same bit for bit on every layout
        // (quarters add up exactly in doubles too).
        std::vector<AggregateResult> narrow;
        // These results from the cube as built are the reference that every layout and thread
        // count must match bit for bit.
        for (const Case& c : cases) narrow.push_back(Aggregate(a, c.cols, c.rows, all));
        // Four layouts (narrow, wide and two mixtures), each at 1, 3 and 8 threads, for every
        // case.
        for (const auto& [layout, cube] : Layouts(a, 2)) {
            for (size_t threads : {1, 3, 8}) {
                SetEngineThreadCount(threads);
                for (size_t q = 0; q < cases.size(); ++q) {
                    const Case& c = cases[q];
                    const std::string what = std::string(c.name) + " / " + std::to_string(facts) + " facts / " +
                                             std::to_string(threads) + " threads / " + layout;
                    const AggregateResult got = Aggregate(*cube, c.cols, c.rows, all);
                    ExpectCells(sql.Expected(c.cols, c.rows, all), got, what);
                    const std::vector<double>& same = narrow[q].values;
                    ASSERT_EQ(got.values.size(), same.size()) << what;
                    for (size_t i = 0; i < same.size(); ++i)
                        ASSERT_TRUE(std::isnan(got.values[i]) ? std::isnan(same[i]) : got.values[i] == same[i])
                            << what << " cell " << i << ": " << got.values[i] << " and " << same[i];
                }
            }
        }
        // Set back to 0 so that the thread count chosen above does not carry into the remaining
        // checks or into other tests.
        SetEngineThreadCount(0);
        // Measures in another order, one repeated.
        const std::vector<int> some = {3, 0, 3};
        // cases[2] is the cross join. The measures Max, Sum, Max show that the cells follow the
        // order of the list, repeats included.
        ExpectCells(sql.Expected(cases[2].cols, cases[2].rows, some), Aggregate(a, cases[2].cols, cases[2].rows, some),
                    "measure order");
    }
}

// Every layout the writer can give a column, read by the loops made for
// it: the cells equal those folded fact by fact from the values as stored.
// Keys take each width their dimension allows, alone and crossed with the
// other dimensions' widths; the two sums take every pair of value layouts
// that holds their values. Nulls stand in the first blocks of facts only, so
// blocks with and without them both come.
TEST(AggregateTest, EveryStoredLayoutFoldsTheSameCells) {
    // A has two levels, W has one level of 300 leaves and D has one level of 5 leaves; W's count
    // rules out 1-byte keys.
    CubeBuilder b("Layouts");
    const int a = b.AddDimension("A", {"A1", "A2"});
    const int w = b.AddDimension("W", {"Item"});  // too many members for 1-byte keys
    const int d = b.AddDimension("D", {"D1"});
    b.AddMeasure("S", Aggregation::Sum);
    // Measures 0 and 1 are the two sums, 2 counts, 3 takes the minimum and 4 the maximum.
    b.AddMeasure("T", Aggregation::Sum);
    b.AddMeasure("N", Aggregation::Count);
    b.AddMeasure("Lo", Aggregation::Min);
    b.AddMeasure("Hi", Aggregation::Max);
    uint64_t s = 7;
    auto rnd = [&](size_t n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return size_t((s >> 33) % n);
    };
    std::vector<uint32_t> aLeaves, wLeaves, dLeaves;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) aLeaves.push_back(b.Leaf(a, {"a" + std::to_string(i), "x" + std::to_string(j)}));
    for (int i = 0; i < 300; ++i) wLeaves.push_back(b.Leaf(w, {"w" + std::to_string(i)}));
    for (int i = 0; i < 5; ++i) dLeaves.push_back(b.Leaf(d, {"d" + std::to_string(i)}));
    // Only the first 2500 of the 6000 facts can be null, so blocks with nulls and blocks without
    // them both occur.
    const size_t facts = 6'000, withNulls = 2'500;
    for (size_t f = 0; f < facts; ++f) {
        const uint32_t leaves[3] = {aLeaves[rnd(aLeaves.size())], wLeaves[rnd(wLeaves.size())],
                                    dLeaves[rnd(dLeaves.size())]};
        double v[5];
        // Values are whole numbers from -120 to 120, so the sums are exact and can be compared
        // with ==.
        for (double& x : v) x = f < withNulls && rnd(10) == 0 ? kNaN : double(rnd(241)) - 120;
        b.AddFact(leaves, v);
    }
    const auto cube = b.Finish();
    const CubeData& c = *cube;
    const MemberId a0 = c.dimensions[0].levels[1].members[0];
    struct Shape {
        const char* name;
        AxisTuples cols, rows;
    };
    const Shape shapes[] = {
        {"grand total", Axis({}, {}), Axis({}, {})},
        {"one level", Axis({}, {}), Axis({0}, LevelMembers(c, 0, 1))},
        {"two dimensions", Axis({2}, LevelMembers(c, 2, 1)), Axis({0}, LevelMembers(c, 0, 2))},
        {"three dimensions", Axis({1}, LevelMembers(c, 1, 1)), CrossJoin(c, 0, 1, 2, 1)},
        // Overlapping tuples take the path that folds (fact, cell) pairs.
        {"totals beside details", Axis({}, {}), Axis({0}, {0, a0, c.dimensions[0].members[a0].children[0], a0})},
    };
    // Sums and counts of up to four sums fold in one loop (the sums taken in
    // order of their layouts), others a loop a measure.
    const std::vector<std::vector<int>> measureSets = {
        {0},    {0, 1},       {1, 2, 0},          {0, 1, 2, 1}, {0, 2, 3, 4},
        {4, 3}, {1, 0, 1, 0}, {2, 1, 0, 2, 1, 0}, {2, 2},       {0, 1, 0, 1, 0, 2}};

    // The cells folded fact by fact from the values as stored.
    auto model = [&](const CubeData& cube, const Shape& q, const std::vector<int>& ms) {
        // A fact falls in a tuple when, for each of the tuple's dimensions, its key lies in [m,
        // subtreeEnd): a member's subtree is a range of ids starting at the member. A fact can
        // fall in several overlapping tuples.
        auto tuplesOf = [&](const AxisTuples& axis, size_t f) {
            std::vector<size_t> in;
            for (size_t t = 0; t < axis.tupleCount; ++t) {
                bool ok = true;
                for (size_t j = 0; j < axis.dims.size(); ++j) {
                    const int dim = axis.dims[j];
                    const MemberId m = axis.members[t * axis.dims.size() + j], key = cube.factKeys[size_t(dim)][f];
                    ok = ok && key >= m && key < cube.dimensions[size_t(dim)].members[m].subtreeEnd;
                }
                if (ok) in.push_back(t);
            }
            return in;
        };
        // Cells start empty, laid out as (row × columns + column) × measures + measure, the same
        // order Aggregate returns.
        std::vector<double> cells(q.cols.tupleCount * q.rows.tupleCount * ms.size(), kNaN);
        for (size_t f = 0; f < cube.factCount; ++f)
            for (size_t r : tuplesOf(q.rows, f))
                for (size_t col : tuplesOf(q.cols, f))
                    for (size_t m = 0; m < ms.size(); ++m) {
                        const double v = cube.factValues[size_t(ms[m])][f];
                        if (std::isnan(v)) continue;
                        double& cell = cells[(r * q.cols.tupleCount + col) * ms.size() + m];
                        const Aggregation agg = cube.measures[size_t(ms[m])].aggregation;
                        // The first non-null value sets the cell, as 1 for a count; later values
                        // fold in. For example, a count over 5, null, 3 gives 1, then stays 1,
                        // then 2.
                        cell = std::isnan(cell)            ? (agg == Aggregation::Count ? 1 : v)
                               : agg == Aggregation::Sum   ? cell + v
                               : agg == Aggregation::Count ? cell + 1
                               : agg == Aggregation::Min   ? std::min(cell, v)
                                                           : std::max(cell, v);
                    }
        return cells;
    };
    // Each (shape, measure set) is modelled once, from c as built, so every recoded copy is held
    // to the same cells.
    std::map<std::pair<size_t, size_t>, std::vector<double>> expected;  // (shape, measure set) -> cells
    auto check = [&](const CubeData& cube, const std::string& layout, const std::vector<size_t>& qs,
                     const std::vector<size_t>& sets) {
        for (size_t q : qs) {
            for (size_t ms : sets) {
                const std::vector<double> got = Aggregate(cube, shapes[q].cols, shapes[q].rows, measureSets[ms]).values;
                // try_emplace adds an entry only when the key is new, and the model runs only for
                // a new entry.
                auto [it, added] = expected.try_emplace({q, ms});
                if (added) it->second = model(c, shapes[q], measureSets[ms]);
                const std::vector<double>& want = it->second;
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < want.size(); ++i)
                    ASSERT_TRUE(std::isnan(want[i]) ? std::isnan(got[i]) : got[i] == want[i])
                        << shapes[q].name << ", measure set " << ms << ", " << layout << ", cell " << i << ": got "
                        << got[i] << ", want " << want[i];
            }
        }
    };

    // Every key width each dimension allows, crossed.
    std::vector<std::vector<unsigned>> keyWidths(1);
    for (size_t dim = 0; dim < c.dimensions.size(); ++dim) {
        std::vector<std::vector<unsigned>> next;
        for (const auto& widths : keyWidths)
            for (unsigned width = KeyWidthFor(c.dimensions[dim].members.size()); width <= 4; width *= 2) {
                next.push_back(widths);
                next.back().push_back(width);
            }
        keyWidths = std::move(next);
    }
    // A and D allow 1, 2 and 4 bytes and W allows 2 and 4, so 3 × 2 × 3 = 18 combinations.
    EXPECT_EQ(keyWidths.size(), 3u * 2u * 3u);
    for (const auto& widths : keyWidths) {
        CubeData k = c;
        std::string name = "keys";
        for (size_t dim = 0; dim < widths.size(); ++dim) {
            k.factKeys[dim] = k.factKeys[dim].Recoded(widths[dim]);
            name += " " + std::to_string(widths[dim]);
        }
        // Every shape, with measure sets 1, 2 and 4: {0, 1}, {1, 2, 0} and {0, 2, 3, 4}.
        check(k, name, {0, 1, 2, 3, 4}, {1, 2, 4});
    }

    // Every value layout that holds the values, for each sum; the other
    // measures take the first's.
    std::vector<ValueLayout> valueLayouts = {ValueLayout{}};
    for (uint8_t width : {1, 2, 4})
        for (uint8_t decimals = 0; decimals <= kMaxValueDecimals; ++decimals) {
            const ValueLayout layout{width, decimals};
            // Each candidate is tried on measure 0 and kept only if Recoded accepts it.
            try {
                (void)c.factValues[0].Recoded(layout);
                valueLayouts.push_back(layout);
            } catch (const std::invalid_argument&) {}
        }
    EXPECT_EQ(valueLayouts.size(), 1u + 1u + 3u + 8u);  // doubles; 1 byte; 2 bytes to 2 decimals; 4 to 7
    // T (measure 1) takes l1, and every other measure takes l0, which gives every pair of the 13
    // layouts.
    for (const ValueLayout l0 : valueLayouts)
        for (const ValueLayout l1 : valueLayouts) {
            CubeData v = c;
            for (size_t m = 0; m < v.factValues.size(); ++m)
                v.factValues[m] = v.factValues[m].Recoded(m == 1 ? l1 : l0);
            const std::string name = "values " + std::to_string(l0.width) + "." + std::to_string(l0.decimals) +
                                     " and " + std::to_string(l1.width) + "." + std::to_string(l1.decimals);
            check(v, name, {1}, {1, 3, 4, 6, 7, 8, 9});
            // The overlapping shape runs with every measure set, but only when both layouts are
            // the same, which keeps the number of runs down.
            if (l0 == l1) check(v, name, {4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        }
}

TEST(AggregateTest, TinyCubeKnownValues) {
    auto cube = MakeTinyCube();
    const auto& geo = cube->dimensions[0];
    // Countries on rows (USA, France, Japan), categories on columns.
    auto rows = Axis({0}, geo.levels[1].members);
    auto cols = Axis({1}, cube->dimensions[1].levels[1].members);
    auto r = Aggregate(*cube, cols, rows, {0, 1, 2, 3, 4});
    ASSERT_EQ(r.columns, 3u);
    ASSERT_EQ(r.rows, 3u);
    struct Expect {
        size_t col, row;
        double v[5];
    };
    const Expect table[] = {
        {0, 0, {750, 3, 3, 100, 400}},  // USA, Bikes: Quantity null on one fact
        {1, 0, {30, 8, 1, 10, 10}},     // USA, Helmets: one fact all-null except Quantity
        {0, 1, {300, 2, 1, 150, 150}},
        {1, 1, {65, 4, 2, 15, 20}},
        {2, 0, {kNaN, kNaN, kNaN, kNaN, kNaN}},  // Gloves: no facts
        {0, 2, {kNaN, kNaN, kNaN, kNaN, kNaN}},  // Japan: no facts
    };
    for (const Expect& e : table)
        for (size_t m = 0; m < 5; ++m) {
            if (std::isnan(e.v[m]))
                EXPECT_TRUE(std::isnan(r.value(e.col, e.row, m))) << e.col << "," << e.row << "," << m;
            else
                EXPECT_EQ(r.value(e.col, e.row, m), e.v[m]) << e.col << "," << e.row << "," << m;
        }
}

TEST(AggregateTest, RejectsBadRequests) {
    auto cube = MakeTinyCube();
    struct Case {
        AxisTuples cols;
        std::vector<int> measures;
    };
    const Case cases[] = {
        {Axis({5}, {0}), {0}},                 // no such dimension
        {Axis({0}, {999}), {0}},               // no such member
        {Axis({}, {}), {7}},                   // no such measure
        {AxisTuples{{0}, {1, 2, 3}, 2}, {0}},  // member count does not match
    };
    for (const Case& c : cases) EXPECT_THROW(Aggregate(*cube, c.cols, Axis({}, {}), c.measures), EOlapError);
}

TEST(AggregateTest, HugeCombinationSpacesAgree) {
    // Twelve positions of one dimension make too many class combinations for
    // the tables; the result must equal that of the single position.
    auto cube = MakeRandomCube(5000);
    const auto& leaves = cube->dimensions[2].levels[3].members;
    ASSERT_GT(leaves.size(), 15u);
    // Each tuple in twelve repeats one member in all twelve positions, starting with twelve (All)
    // members. A member crossed with itself keeps the same facts, so every cell must equal the
    // single-position cell.
    std::vector<MemberId> one = {0}, twelve(12, 0);
    for (MemberId m : leaves) {
        one.push_back(m);
        twelve.insert(twelve.end(), 12, m);
    }
    const std::vector<int> all = {0, 1, 2, 3};
    auto expected = Aggregate(*cube, Axis({}, {}), Axis({2}, one), all);
    auto got = Aggregate(*cube, Axis({}, {}), Axis(std::vector<int>(12, 2), twelve), all);
    ExpectCells(expected.values, got, "twelve positions");
}

TEST(AggregateTest, SumsAreBitIdenticalOnEveryThreadCountAndRun) {
    // Values of three decimals round differently in every order they are
    // added in: a sum that depends on which thread took which facts shows.
    CubeBuilder b("Decimals");
    // G has 12 groups of 9 leaves each and H has 40 items.
    const int g = b.AddDimension("G", {"Group", "Leaf"});
    const int h = b.AddDimension("H", {"Item"});
    b.AddMeasure("S", Aggregation::Sum);
    b.AddMeasure("T", Aggregation::Sum);
    uint64_t s = 2024;
    auto rnd = [&](uint64_t n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (s >> 33) % n;
    };
    std::vector<uint32_t> gLeaves, hLeaves;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j) gLeaves.push_back(b.Leaf(g, {"g" + std::to_string(i), "l" + std::to_string(j)}));
    for (int i = 0; i < 40; ++i) hLeaves.push_back(b.Leaf(h, {"h" + std::to_string(i)}));
    // Exact totals in whole thousandths: at most 300000 × 1e8 = 3e13, well within int64.
    int64_t thousandths[2] = {0, 0};  // the exact grand totals
    for (size_t f = 0; f < 300'000; ++f) {
        uint32_t leaves[2] = {gLeaves[rnd(gLeaves.size())], hLeaves[rnd(hLeaves.size())]};
        // S takes values from -1000 to just under 1000 and T from 0 to just under 100000, all with
        // three decimals.
        const int64_t n[2] = {int64_t(rnd(2'000'000)) - 1'000'000, int64_t(rnd(100'000'000))};
        const double v[2] = {double(n[0]) / 1000, double(n[1]) / 1000};
        thousandths[0] += n[0], thousandths[1] += n[1];
        b.AddFact(leaves, v);
    }
    auto cube = b.Finish();
    // Values of three decimals are summed as the whole numbers of
    // thousandths they are: the total is the exact sum, rounded once.
    const AggregateResult total = Aggregate(*cube, Axis({}, {}), Axis({}, {}), {0, 1});
    // The exact integer total divided by 1000 is one rounding, and the engine must give exactly
    // that.
    EXPECT_EQ(total.values[0], double(thousandths[0]) / 1000);
    EXPECT_EQ(total.values[1], double(thousandths[1]) / 1000);
    const auto& c = *cube;
    const MemberId g0 = c.dimensions[0].levels[1].members[0];
    struct Case {
        const char* name;
        AxisTuples cols, rows;
    };
    const Case cases[] = {
        {"grand total", Axis({}, {}), Axis({}, {})},
        {"groups by items", Axis({1}, LevelMembers(c, 1, 1)), Axis({0}, LevelMembers(c, 0, 1))},
        // Overlapping tuples take the path that folds (fact, cell) pairs.
        {"totals beside details", Axis({}, {}), Axis({0}, {0, g0, c.dimensions[0].members[g0].children[0], g0})},
    };
    for (const Case& q : cases) {
        // The reference comes from one thread. Each thread count then runs 20 times and must match
        // it byte for byte, so even the sign of a zero counts.
        SetEngineThreadCount(1);
        const std::vector<double> expected = Aggregate(c, q.cols, q.rows, {0, 1}).values;
        for (size_t threads : {1, 3, 8}) {
            SetEngineThreadCount(threads);
            for (int run = 0; run < 20; ++run) {
                const std::vector<double> got = Aggregate(c, q.cols, q.rows, {0, 1}).values;
                ASSERT_EQ(got.size(), expected.size());
                ASSERT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)), 0)
                    << q.name << ", " << threads << " threads, run " << run;
            }
        }
    }
    // Set back to 0 so that the thread count chosen here does not carry into other tests.
    SetEngineThreadCount(0);
}
