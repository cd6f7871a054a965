#include "olap/xmla/ServerCubeCopy.h"

#include "olap/engine/CubeBuilder.h"
#include "olap/engine/CubeCheck.h"
#include "olap/engine/NameFold.h"
#include "olap/engine/OlapError.h"
#include "olap/mdx/CreateGlobalCube.h"
#include "olap/xmla/ServerCube.h"
#include "olap/xmla/ServerMdx.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace cb::olap::xmla {

namespace {

// A name as a local cube may hold it: "[", "]" and "." become "_", control
// characters blanks. The caption keeps the server's text.
std::string LocalName(const std::string& name) {
    std::string s = name.empty() ? "_" : name;
    for (char& c : s) {
        if (c == '[' || c == ']' || c == '.') c = '_';
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return s;
}

[[noreturn]] void Fail(const mdx::SourcePos& pos, const std::string& what) {
    throw EOlapError(what + " at " + pos.Text());
}

// The local names given so far, so that two names of the server never
// become one: "Cof.fee" and "Cof_fee", or "Cof.fee" and "COF_FEE", would
// share a local name (names match without regard to case).
class LocalNames {
public:
    // Refuses the copy when another of the server's names in scope already
    // took this local name.
    void Claim(const std::string& scope, const std::string& local, const std::string& serverName,
               const std::string& kind) {
        auto [it, added] = FTaken.try_emplace(scope + '\n' + FoldName(local), serverName);
        if (!added && it->second != serverName)
            throw EOlapError("The " + kind + "s " + it->second + " and " + serverName +
                             " of the server would both be named \"" + local +
                             "\" in a local cube, whose names hold no \"[\", \"]\" or \".\" and match without "
                             "regard to letter case; the copy is not made");
    }

private:
    std::unordered_map<std::string, std::string> FTaken;
};

struct CopiedDimension {
    std::string name;                // the program's name, e.g. "Customer"
    std::string hierarchy;           // the server's, e.g. "[Customer]"
    int type = kDimensionTypeOther;  // as the server says (a time dimension stays one)
    std::vector<LevelInfo> levels;   // below the All level, top first
    std::optional<LevelInfo> all;    // the server's All level, when it has one
    std::vector<MemberInfo> leaves;
    int index = -1;  // in the builder
};

struct CopiedMeasure {
    std::string name;
    std::string uniqueName;  // the server's
    Aggregation aggregation = Aggregation::Sum;
    std::string formatString;
};

// The measures to copy, checked against what the server says of them.
std::vector<CopiedMeasure> Measures(CubeContext& source, const mdx::CreateCubeStatement& statement) {
    std::vector<CopiedMeasure> out;
    LocalNames names;
    for (const mdx::CreateCubeItem& item : statement.items) {
        if (!item.isMeasure) continue;
        if (item.name.size() != 2 || !SameName(item.name[0].text, source.CubeName()))
            Fail(item.pos, "Expected MEASURE [" + source.CubeName() + "].[name] but found " + mdx::NameText(item.name));
        const std::string unique = mdx::NameText({{"Measures", true}, {item.name[1].text, true}});
        const MeasureInfo* found = nullptr;
        for (const MeasureInfo& m : source.MeasureDetails())
            if (SameName(m.uniqueName, unique)) found = &m;
        if (!found) Fail(item.pos, "Unknown measure " + unique);
        CopiedMeasure m;
        m.name = LocalName(item.name[1].text);
        m.uniqueName = found->uniqueName;
        m.formatString = found->formatString.substr(0, 255);
        switch (found->aggregator) {
        case 1:  // sum
        case 2:  // count: the leaf counts add up
            m.aggregation = Aggregation::Sum;
            break;
        case 3:
            m.aggregation = Aggregation::Min;
            break;
        case 4:
            m.aggregation = Aggregation::Max;
            break;
        case 127:
            Fail(item.pos, "The calculated member " + unique + " cannot be copied as a stored measure");
        default:
            Fail(item.pos, "The measure " + unique +
                               " is neither summed, counted nor a least or greatest value on the server, so a "
                               "copy of its leaf cells would not add up as it does");
        }
        for (const CopiedMeasure& other : out)
            if (SameName(other.uniqueName, m.uniqueName)) Fail(item.pos, "The measure " + unique + " is listed twice");
        names.Claim("", m.name, m.uniqueName, "measure");
        out.push_back(std::move(m));
    }
    if (out.empty()) Fail(statement.sourcePos, "The new cube needs at least one measure");
    return out;
}

std::vector<CopiedDimension> Dimensions(CubeContext& source, const mdx::CreateCubeStatement& statement) {
    std::vector<CopiedDimension> out;
    LocalNames names;
    for (const mdx::CreateCubeItem& item : statement.items) {
        if (item.isMeasure) continue;
        if (item.name.size() != 2 || !SameName(item.name[0].text, source.CubeName()))
            Fail(item.pos,
                 "Expected DIMENSION [" + source.CubeName() + "].[name] but found " + mdx::NameText(item.name));
        const std::string hierarchy = mdx::NameText({{item.name[1].text, true}});
        CopiedDimension d;
        d.name = LocalName(item.name[1].text);
        std::string found;
        for (const LevelInfo& l : source.Levels()) {
            if (!SameName(l.hierarchy, hierarchy)) continue;
            found = l.hierarchy;
            // The (All) level is the local cube's own; its member keeps the
            // server's caption.
            if (l.isAll) {
                if (!d.all) d.all = l;
                continue;
            }
            d.levels.push_back(l);
        }
        if (found.empty() || SameName(found, "[Measures]")) Fail(item.pos, "Unknown dimension " + hierarchy);
        if (d.levels.empty()) Fail(item.pos, "The dimension " + hierarchy + " has no levels to copy");
        for (const CopiedDimension& other : out)
            if (SameName(other.hierarchy, found)) Fail(item.pos, "The dimension " + hierarchy + " is listed twice");
        d.hierarchy = found;
        // A type a local cube cannot hold (the measures', or none known) is "other".
        const int type = d.levels.front().dimensionType;
        if (type >= 0 && type <= kMaxDimensionType && type != kDimensionTypeMeasures) d.type = type;
        names.Claim("", d.name, found, "dimension");
        for (const LevelInfo& l : d.levels) names.Claim(found, LocalName(l.name), l.uniqueName, "level");
        out.push_back(std::move(d));
    }
    return out;
}

// The members of each level of d, top first, in the hierarchy's order: each
// under its parent, in the order of the level above, and siblings in the
// order the server's hierarchy gives them (CubeContext::LevelMembers). A
// local cube keeps the order in which its leaves are made.
std::vector<std::vector<MemberInfo>> HierarchyOrder(CubeContext& source, const CopiedDimension& d) {
    std::vector<std::vector<MemberInfo>> levels;
    std::unordered_map<std::string, size_t> above;  // unique name -> place in the level above
    for (const LevelInfo& level : d.levels) {
        std::vector<MemberInfo> members = source.LevelMembers(level);
        // Members whose parent is not in the level above go last (a copy refuses them).
        const auto parentPlace = [&](const MemberInfo& m) {
            if (levels.empty()) return size_t(0);
            auto it = above.find(m.parentUniqueName);
            return it == above.end() ? SIZE_MAX : it->second;
        };
        std::vector<size_t> keys;
        keys.reserve(members.size());
        for (const MemberInfo& m : members) keys.push_back(parentPlace(m));
        std::vector<size_t> order(members.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        std::vector<MemberInfo> sorted;
        sorted.reserve(members.size());
        above.clear();
        for (size_t i : order) {
            above.emplace(members[i].uniqueName, sorted.size());
            sorted.push_back(std::move(members[i]));
        }
        levels.push_back(std::move(sorted));
    }
    return levels;
}

// Reads the members of each level, makes every leaf with its path in the
// hierarchy's order, and remembers the server's captions by the local unique
// names they get.
void ReadMembers(CubeContext& source, CubeBuilder& builder, CopiedDimension& d,
                 std::unordered_map<std::string, std::uint32_t>& leafHandles,
                 std::map<std::string, std::string>& captions) {
    std::unordered_map<std::string, const MemberInfo*> byName;
    LocalNames names;
    if (d.all) {
        const std::vector<MemberInfo> all = source.LevelMembers(*d.all);
        if (all.size() == 1)
            captions.try_emplace("[" + d.name + "].[All]", all[0].caption.empty() ? all[0].name : all[0].caption);
    }
    const std::vector<std::vector<MemberInfo>> levels = HierarchyOrder(source, d);
    for (const std::vector<MemberInfo>& level : levels)
        for (const MemberInfo& m : level) byName[m.uniqueName] = &m;
    for (const MemberInfo& leaf : levels.back()) {
        // The path from the top, through the parents.
        std::vector<const MemberInfo*> chain;
        for (const MemberInfo* m = &leaf; m;) {
            chain.push_back(m);
            if (chain.size() > d.levels.size()) break;
            auto parent = byName.find(m->parentUniqueName);
            m = parent == byName.end() ? nullptr : parent->second;
        }
        if (chain.size() != d.levels.size())
            throw EOlapError("The member " + leaf.uniqueName + " of the dimension [" + d.name +
                             "] does not lie at the depth of its level, which a local cube cannot hold");
        std::reverse(chain.begin(), chain.end());
        std::vector<std::string> path;
        std::string local = "[" + d.name + "].[All]";
        for (const MemberInfo* m : chain) {
            path.push_back(LocalName(m->name));
            names.Claim(local, path.back(), m->uniqueName, "member");
            local += ".[" + path.back() + "]";
            captions.try_emplace(local, m->caption.empty() ? m->name : m->caption);
        }
        leafHandles[d.name + '\n' + source.Names().ToServer(leaf.uniqueName)] = builder.Leaf(d.index, path);
    }
}

// "([Product].[Drinks].[Tea], [Time].[2024])": row r, as the server names it.
std::string RowText(const DataSet& data, const AxisData* rows, size_t r) {
    std::string text = "(";
    if (rows)
        for (int k = 0; k < rows->dims; ++k)
            text += (k ? ", " : "") +
                    data.memberTable[rows->members[r * static_cast<size_t>(rows->dims) + size_t(k)]].uniqueName;
    return text + ")";
}

// "([Product].[Drinks].[Tea], [Measures].[Revenue])": the cell of row r
// and a measure, as the server names them.
std::string CellText(const DataSet& data, const AxisData* rows, size_t r, const CopiedMeasure& measure) {
    std::string text = "(";
    if (rows)
        for (int k = 0; k < rows->dims; ++k)
            text += data.memberTable[rows->members[r * static_cast<size_t>(rows->dims) + size_t(k)]].uniqueName + ", ";
    return text + measure.uniqueName + ")";
}

// The cell's value for the copy (NaN for none). A copy is whole or not made:
// a value that is no number, or one a local cube cannot hold, refuses it, and
// so does a cell shown with a formatted value but sent without its value
// (taken as empty, it would leave the copy's totals short).
double CellNumber(CubeContext& source, const DataSet& data, const AxisData* rows, size_t r,
                  const CopiedMeasure& measure, const CellData& cell) {
    const auto refuse = [&](const std::string& what) {
        source.GetSession().Fail("sent for the cell " + CellText(data, rows, r, measure) + " " + what +
                                 "; the copy is not made");
    };
    if (!cell.problem.empty()) refuse(cell.problem);
    const auto blank = [](const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; };
    const auto noValue = [&] {
        if (!blank(cell.formatted))
            refuse("the formatted value \"" + cell.formatted.substr(0, 40) + "\" without a value");
        return std::nan("");
    };
    double value = std::nan("");
    if (cell.value.IsNumber()) {
        value = cell.value.ToDouble();
    } else if (cell.value.IsText()) {
        // A number typed as a text is still the number; a blank text is no value.
        const std::string text = cell.value.ToString();
        if (blank(text)) return noValue();
        if (!ParseXsdNumber(text, value) || !std::isfinite(value))
            refuse("the text \"" + text.substr(0, 40) + "\", which is not a number");
    } else {
        return noValue();
    }
    if (!IsValidFactValue(value))
        refuse("the value " + cell.value.ToString() + ", beyond the 1e15 in magnitude a local cube holds");
    return value;
}

// v taken into what the measure makes of its cells so far (NaN: none yet).
double AddUp(Aggregation aggregation, double so, double v) {
    if (std::isnan(so)) return v;
    switch (aggregation) {
    case Aggregation::Min:
        return std::min(so, v);
    case Aggregation::Max:
        return std::max(so, v);
    default:
        return so + v;
    }
}

// Refuses the copy when the server has a leaf of d past the ones it listed:
// a list cut short whose counts (the level's, the parents') were cut with
// it, or left out. The member past the last is asked for whether or not it
// has cells.
void CheckLeavesWhole(CubeContext& source, const CopiedDimension& d, const CopiedMeasure& measure) {
    const LevelInfo& leaf = d.levels.back();
    const size_t listed = source.LevelMembers(leaf).size();
    const DataSet data =
        source.Query("SELECT {" + measure.uniqueName + "} ON COLUMNS, {Subset(" + leaf.uniqueName + ".Members, " +
                     std::to_string(listed) + ", 1)} ON ROWS FROM " + source.CubeReference());
    if (data.axes.size() < 2 || data.axes[1].positions == 0 || data.axes[1].members.empty()) return;
    source.GetSession().Fail(
        "listed " + std::to_string(listed) + " members of the level " + leaf.uniqueName +
        ", but the level has more: " + source.Names().ToClient(data.memberTable[data.axes[1].members[0]].uniqueName) +
        " follows them; the copy is not made");
}

// A figure as the measure shows it, or in full where that would not tell
// two figures apart.
std::string Figure(const CopiedMeasure& measure, double value, double other) {
    if (std::isnan(value)) return "nothing";
    if (!measure.formatString.empty()) {
        const cb::rtl::TMeasureFormat format(measure.formatString);
        const std::string text = format.Format(value);
        if (std::isnan(other) || text != format.Format(other)) return text;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

// The server's grand totals of the measures (the All tuple of the copied
// dimensions; a dimension without an All member is taken over its top
// level), compared with the copy's: a copy short of the server's cells,
// whatever made it so, is refused naming the measure and both figures.
void CheckTotals(CubeContext& source, const std::vector<CopiedDimension>& dims,
                 const std::vector<CopiedMeasure>& measures, const std::vector<double>& totals) {
    std::string with, slicer;
    for (const CopiedDimension& d : dims) {
        std::string all;
        if (d.all) {
            const std::vector<MemberInfo> members = source.LevelMembers(*d.all);
            if (members.size() == 1) all = source.Names().ToServer(members[0].uniqueName);
        }
        if (all.empty()) {
            all = d.hierarchy + ".[Copy Total]";
            with += (with.empty() ? "WITH MEMBER " : " MEMBER ") + all + " AS 'Aggregate(" +
                    d.levels.front().uniqueName + ".Members)'";
        }
        slicer += (slicer.empty() ? "" : ", ") + all;
    }
    std::string columns;
    for (const CopiedMeasure& m : measures) columns += (columns.empty() ? "" : ", ") + m.uniqueName;
    std::string statement = "SELECT {" + columns + "} ON COLUMNS FROM " + source.CubeReference();
    if (!with.empty()) statement = with + " " + statement;
    if (!slicer.empty()) statement += " WHERE (" + slicer + ")";
    const DataSet data = source.Query(statement);
    if (data.axes.empty() || data.axes[0].positions != measures.size() || data.axes[0].dims != 1)
        source.GetSession().Fail("answered the copy's question of its grand totals with " +
                                 std::to_string(data.axes.empty() ? 0 : data.axes[0].positions) + " columns for " +
                                 std::to_string(measures.size()) + " measures; the copy is not made");
    size_t next = 0;
    for (size_t c = 0; c < measures.size(); ++c) {
        const std::string& sent = data.memberTable[data.axes[0].members[c]].uniqueName;
        if (!SameName(sent, measures[c].uniqueName))
            source.GetSession().Fail("sent " + sent + " where " + measures[c].uniqueName +
                                     " was asked for; the copy is not made");
        while (next < data.cells.size() && data.cells[next].ordinal < c) ++next;
        double server = std::nan("");
        if (next < data.cells.size() && data.cells[next].ordinal == c)
            server = CellNumber(source, data, nullptr, 0, measures[c], data.cells[next]);
        const double copy = totals[c];
        const bool same = std::isnan(server)
                              ? std::isnan(copy)
                              : !std::isnan(copy) && std::fabs(server - copy) <=
                                                         1e-9 * std::max({1.0, std::fabs(server), std::fabs(copy)});
        if (!same)
            source.GetSession().Fail("gives " + measures[c].uniqueName + " a grand total of " +
                                     Figure(measures[c], server, copy) + " where the copy's cells add up to " +
                                     Figure(measures[c], copy, server) + "; the copy is not made");
    }
}

}  // namespace

void CopyServerCube(CubeContext& source, const mdx::CreateCubeStatement& statement) {
    if (statement.cubeName.empty()) Fail(statement.cubeNamePos, "The new cube's name is empty");
    if (statement.storage.empty()) Fail(statement.storagePos, "The storage file name is empty");
    const std::vector<CopiedMeasure> measures = Measures(source, statement);
    std::vector<CopiedDimension> dims = Dimensions(source, statement);

    CubeBuilder builder(LocalName(statement.cubeName));
    for (CopiedDimension& d : dims) {
        std::vector<std::string> levels;
        for (const LevelInfo& l : d.levels) levels.push_back(LocalName(l.name));
        d.index = builder.AddDimension(d.name, levels, d.type);
    }
    for (const CopiedMeasure& m : measures) builder.AddMeasure(m.name, m.aggregation, m.formatString);

    std::unordered_map<std::string, std::uint32_t> leafHandles;  // dimension + '\n' + server name
    std::map<std::string, std::string> captions;                 // local unique name -> caption
    for (CopiedDimension& d : dims) ReadMembers(source, builder, d, leafHandles, captions);

    // The leaf cells, non-empty ones only, in pages of the first dimension's
    // leaves, each page small enough for one answer.
    std::string columns = "{";
    for (size_t i = 0; i < measures.size(); ++i) columns += (i ? ", " : "") + measures[i].uniqueName;
    columns += "}";
    const std::string from = " FROM " + source.CubeReference();
    std::vector<std::uint32_t> keys(dims.size());
    std::vector<double> values(measures.size());
    // The page each leaf of the first dimension came on: the pages share none.
    std::unordered_map<std::uint32_t, long long> pageOfLeaf;
    long long pageNumber = 0;
    // What the copy's cells make of each measure over everything, as the
    // server's All tuple should.
    std::vector<double> totals(measures.size(), std::nan(""));

    auto addFacts = [&](const DataSet& data) {
        if (data.axes.empty()) return;
        const AxisData& cols = data.axes[0];
        const AxisData* rows = data.axes.size() > 1 ? &data.axes[1] : nullptr;
        const size_t rowCount = rows ? rows->positions : 1;
        if (cols.positions != measures.size())
            source.GetSession().Fail("sent " + std::to_string(cols.positions) + " measures where " +
                                     std::to_string(measures.size()) + " were asked for");
        // Each column is the measure asked for there, or its cells would be another's.
        if (cols.dims != 1)
            source.GetSession().Fail("sent columns of " + std::to_string(cols.dims) +
                                     " members each where one measure each was asked for");
        for (size_t c = 0; c < measures.size(); ++c) {
            const std::string& sent = data.memberTable[cols.members[c]].uniqueName;
            if (!SameName(sent, measures[c].uniqueName))
                source.GetSession().Fail("sent " + sent + " where " + measures[c].uniqueName +
                                         " was asked for; the copy is not made");
        }
        std::unordered_set<std::string> tuples;  // of this answer, as leaf keys
        size_t next = 0;                         // cells are sorted by ordinal
        for (size_t r = 0; r < rowCount; ++r) {
            for (size_t k = 0; k < dims.size(); ++k) {
                const TupleMember& m = data.memberTable[rows->members[r * static_cast<size_t>(rows->dims) + k]];
                auto it = leafHandles.find(dims[k].name + '\n' + m.uniqueName);
                if (it == leafHandles.end() && SameName(m.levelName, dims[k].levels.back().uniqueName))
                    source.GetSession().Fail("sent the cells of " + m.uniqueName + ", a member of the level " +
                                             m.levelName + " it did not list among the level's " +
                                             std::to_string(source.LevelMembers(dims[k].levels.back()).size()) +
                                             " members; the copy is not made");
                if (it == leafHandles.end())
                    source.GetSession().Fail("sent the cell of " + m.uniqueName + ", which is not a leaf member");
                keys[k] = it->second;
            }
            // A row sent twice, here or on another page, would be counted twice.
            if (!dims.empty()) {
                const auto page = pageOfLeaf.try_emplace(keys[0], pageNumber).first;
                const bool again =
                    page->second != pageNumber ||
                    !tuples.emplace(reinterpret_cast<const char*>(keys.data()), keys.size() * sizeof keys[0]).second;
                if (again)
                    source.GetSession().Fail("sent the cells of " + RowText(data, rows, r) +
                                             " twice; the copy is not made");
            }
            bool any = false;
            for (size_t c = 0; c < measures.size(); ++c) {
                const std::uint64_t ordinal = r * measures.size() + c;
                while (next < data.cells.size() && data.cells[next].ordinal < ordinal) ++next;
                values[c] = std::nan("");
                if (next < data.cells.size() && data.cells[next].ordinal == ordinal) {
                    values[c] = CellNumber(source, data, rows, r, measures[c], data.cells[next]);
                    any = any || !std::isnan(values[c]);
                }
                if (!std::isnan(values[c])) totals[c] = AddUp(measures[c].aggregation, totals[c], values[c]);
            }
            if (any) builder.AddFact(keys.data(), values.data());
        }
    };

    if (dims.empty()) {
        addFacts(source.Query("SELECT " + columns + " ON COLUMNS" + from));
    } else {
        if (dims.size() > 64) throw EOlapError("A copy can hold at most 64 dimensions");
        for (const CopiedDimension& d : dims) CheckLeavesWhole(source, d, measures.front());
        // Pages by the leaves the other dimensions have (read whole above),
        // not by the counts their levels claim.
        long double others = 1;
        for (size_t k = 1; k < dims.size(); ++k)
            others *= std::max<size_t>(1, source.LevelMembers(dims[k].levels.back()).size());
        const long long leaves = static_cast<long long>(source.LevelMembers(dims[0].levels.back()).size());
        const long long page = static_cast<long long>(std::clamp<long double>(200000.0L / others, 1, 5000));
        std::string rest;
        for (size_t k = 1; k < dims.size(); ++k) rest += " * " + dims[k].levels.back().uniqueName + ".Members";
        // The rows name the dimensions in the statement's order.
        for (long long start = 0; start < leaves; start += page) {
            const std::string rows = "NON EMPTY {Subset(" + dims[0].levels.back().uniqueName + ".Members, " +
                                     std::to_string(start) + ", " + std::to_string(page) + ")}" + rest;
            DataSet data = source.Query("SELECT " + columns + " ON COLUMNS, " + rows + " ON ROWS" + from);
            ++pageNumber;
            if (data.axes.size() > 1 && data.axes[1].positions && data.axes[1].dims != static_cast<int>(dims.size()))
                source.GetSession().Fail("sent rows of " + std::to_string(data.axes[1].dims) + " members for " +
                                         std::to_string(dims.size()) + " dimensions");
            addFacts(data);
        }
    }

    CheckTotals(source, dims, measures, totals);

    std::unique_ptr<CubeData> cube = builder.Finish();
    for (DimensionData& d : cube->dimensions)
        for (MemberData& m : d.members) {
            auto it = captions.find(m.uniqueName);
            if (it != captions.end() && it->second != m.name) m.caption = it->second;
        }
    mdx::WriteGlobalCube(statement, *cube, {});
}

}  // namespace cb::olap::xmla
