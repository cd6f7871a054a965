/*
 * Implements the object model's values, the local-cube provider, and the connection, catalog and
 * cellset objects that sit on top of it. Each local object (member, level, dimension, cube def,
 * cellset result) keeps a shared pointer to the same CubeData, so the cube lives as long as
 * anything read from it. A statement goes from Cellset::Open to the connection's provider.
 * LocalProvider runs it through mdx::Execute into a LocalCellsetResult, and axes and cells then
 * read positions, members and values from that result when asked. Catalog and LocalProvider cache
 * the cube definitions they hand out.
 */
#include "olap/adomd/Adomd.h"

#include "olap/adomd/AdomdInternal.h"
#include "olap/mdx/Mdx.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

namespace cb::olap {

// ---- Variant

double Variant::ToDouble() const {
    // An empty value counts as 0 and is not parsed.
    if (IsEmpty()) return 0;
    if (IsNumber()) return std::get<double>(FValue);
    const std::string& s = std::get<std::string>(FValue);
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed, so "3x" fails even though "3" parses. The empty text also
    // fails. std::from_chars skips no whitespace and takes no leading '+', so " 3" and "+3" throw
    // as well.
    if (ec != std::errc() || ptr != s.data() + s.size() || s.empty())
        throw EOlapError("The value \"" + s + "\" is not a number");
    return v;
}

int Variant::ToInt() const {
    // std::round sends halves away from zero: 2.5 gives 3 and -2.5 gives -3. The range check is
    // made on the rounded value, so 2147483647.4 passes as 2147483647.
    const double r = std::round(ToDouble());
    // NaN fails both comparisons.
    if (!(r >= double(std::numeric_limits<int>::min()) && r <= double(std::numeric_limits<int>::max())))
        throw EOlapError("The value " + ToString() + " is out of the integer range");
    return static_cast<int>(r);
}

std::string Variant::ToString() const {
    if (IsEmpty()) return {};
    if (IsText()) return std::get<std::string>(FValue);
    char buf[64];
    // Without a format, std::to_chars writes the shortest form that reads back exactly: 2.0 gives
    // "2" and 0.5 gives "0.5". If the conversion fails, the result is "".
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(FValue));
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

// ---- Local members

namespace {

// A member of a dimension, or (dim == mdx::kMeasuresDim) a stored or
// calculated measure by index.
class LocalMember : public Member {
public:
    // For the measures dimension, the id counts the stored measures first and then the calculated
    // members. Otherwise it indexes the dimension's member table.
    LocalMember(std::shared_ptr<const CubeData> cube, int dim, MemberId id)
        : FCube(std::move(cube)), FDim(dim), FId(id) {}

    std::string Name() const override {
        if (IsMeasure()) return IsCalculated() ? Calc().name : FCube->measures[FId].name;
        return Data().name;
    }
    std::string UniqueName() const override {
        if (IsMeasure()) return IsCalculated() ? Calc().uniqueName : FCube->measures[FId].uniqueName;
        return Data().uniqueName;
    }
    std::string Caption() const override {
        if (IsMeasure()) return Name();
        const MemberData& m = Data();
        // A member with no caption shows its name.
        return m.caption.empty() ? m.name : m.caption;
    }
    int LevelDepth() const override { return IsMeasure() ? 0 : Data().depth; }
    std::string LevelName() const override {
        if (IsMeasure()) return "[Measures].[MeasuresLevel]";
        // The member's depth picks its level within the dimension.
        return FCube->dimensions[static_cast<size_t>(FDim)].levels[Data().depth].uniqueName;
    }
    int ChildCount() const override { return IsMeasure() ? 0 : static_cast<int>(Data().children.size()); }
    Collection<Member> Children() const override {
        std::vector<std::shared_ptr<Member>> items;
        if (!IsMeasure()) {
            // The child members are made anew on each call and are not cached.
            for (MemberId c : Data().children) items.push_back(std::make_shared<LocalMember>(FCube, FDim, c));
        }
        return Collection<Member>(std::move(items));
    }
    Collection<Property> Properties() const override {
        std::vector<std::shared_ptr<Property>> items;
        // Only calculated measures carry an "EXPRESSION" property; every other member returns an
        // empty collection.
        if (IsCalculated()) items.push_back(std::make_shared<Property>("EXPRESSION", Variant(Calc().expression)));
        return Collection<Property>(std::move(items));
    }

private:
    bool IsMeasure() const { return FDim == mdx::kMeasuresDim; }
    // A measure id past the stored measures is calculated. With 3 stored measures, id 4 maps to
    // calculatedMembers[1] in Calc. IsMeasure is tested first, so a dimension member's id is never
    // compared with the measure count.
    bool IsCalculated() const { return IsMeasure() && FId >= FCube->measures.size(); }
    const MemberData& Data() const { return FCube->dimensions[static_cast<size_t>(FDim)].members[FId]; }
    const CalculatedMemberData& Calc() const { return FCube->calculatedMembers[FId - FCube->measures.size()]; }

    std::shared_ptr<const CubeData> FCube;
    int FDim;
    MemberId FId;
};

// ---- Local levels, hierarchies, dimensions, cube definitions

class LocalLevel : public Level {
public:
    LocalLevel(std::shared_ptr<const CubeData> cube, int dim, int depth, const std::string& name,
               const std::string& uniqueName, const std::string& caption)
        : Level(name, uniqueName, caption, depth), FCube(std::move(cube)), FDim(dim) {}

    Collection<Member> Members() const override {
        // The member list is built once, even with concurrent callers. Every later call returns
        // the same collection. The measures level lists ids 0 to n-1, which covers the stored
        // measures and then the calculated ones.
        std::call_once(FOnce, [this] {
            std::vector<std::shared_ptr<Member>> items;
            if (FDim == mdx::kMeasuresDim) {
                size_t n = FCube->measures.size() + FCube->calculatedMembers.size();
                for (size_t i = 0; i < n; ++i)
                    items.push_back(std::make_shared<LocalMember>(FCube, FDim, static_cast<MemberId>(i)));
            } else {
                const LevelData& l = FCube->dimensions[static_cast<size_t>(FDim)].levels[static_cast<size_t>(Depth())];
                for (MemberId id : l.members) items.push_back(std::make_shared<LocalMember>(FCube, FDim, id));
            }
            FMembers = Collection<Member>(std::move(items));
        });
        return FMembers;
    }
    // The count comes from the cube data without building the member objects.
    long long MemberCount() const override {
        if (FDim == mdx::kMeasuresDim)
            return static_cast<long long>(FCube->measures.size() + FCube->calculatedMembers.size());
        return static_cast<long long>(
            FCube->dimensions[static_cast<size_t>(FDim)].levels[static_cast<size_t>(Depth())].members.size());
    }

private:
    std::shared_ptr<const CubeData> FCube;
    int FDim;  // mdx::kMeasuresDim: the measures
    // These fields are mutable because Members is const but fills the cache on first use.
    mutable std::once_flag FOnce;
    mutable Collection<Member> FMembers;
};

// Each dimension gets a single hierarchy with the dimension's own name and unique name. The
// measures get one level, "MeasuresLevel", at depth 0.
std::shared_ptr<Dimension> MakeLocalDimension(const std::shared_ptr<const CubeData>& cube, int dim) {
    std::vector<std::shared_ptr<Level>> levels;
    std::string name, uniqueName;
    if (dim == mdx::kMeasuresDim) {
        name = "Measures";
        uniqueName = "[Measures]";
        levels.push_back(
            std::make_shared<LocalLevel>(cube, dim, 0, "MeasuresLevel", "[Measures].[MeasuresLevel]", "MeasuresLevel"));
    } else {
        const DimensionData& d = cube->dimensions[static_cast<size_t>(dim)];
        name = d.name;
        uniqueName = d.uniqueName;
        for (size_t i = 0; i < d.levels.size(); ++i) {
            const LevelData& l = d.levels[i];
            levels.push_back(std::make_shared<LocalLevel>(cube, dim, static_cast<int>(i), l.name, l.uniqueName,
                                                          l.caption.empty() ? l.name : l.caption));
        }
    }
    auto hierarchy = std::make_shared<Hierarchy>(name, uniqueName, Collection<Level>(std::move(levels)));
    // Measures report kDimensionTypeMeasures; every other dimension reports the type stored in the
    // cube.
    const int type =
        dim == mdx::kMeasuresDim ? kDimensionTypeMeasures : cube->dimensions[static_cast<size_t>(dim)].type;
    Collection<Property> properties({std::make_shared<Property>("DIMENSION_TYPE", Variant(type))});
    return std::make_shared<Dimension>(name, uniqueName, std::move(properties), Collection<Hierarchy>({hierarchy}));
}

class LocalCubeDef : public CubeDef {
public:
    // Dimensions are built up front: the measures first, then the cube's dimensions in order. So
    // Dimensions().Item(i + 1) is cube dimension i.
    explicit LocalCubeDef(std::shared_ptr<const CubeData> cube) : FCube(std::move(cube)) {
        std::vector<std::shared_ptr<Dimension>> dims;
        dims.push_back(MakeLocalDimension(FCube, mdx::kMeasuresDim));
        for (size_t i = 0; i < FCube->dimensions.size(); ++i)
            dims.push_back(MakeLocalDimension(FCube, static_cast<int>(i)));
        FDimensions = Collection<Dimension>(std::move(dims));
    }
    std::string Name() const override { return FCube->name; }
    Collection<Dimension> Dimensions() const override { return FDimensions; }
    Collection<Property> Properties() const override {
        // A new property collection is built on each call.
        return Collection<Property>({std::make_shared<Property>("LAST_DATA_UPDATE", Variant(FCube->lastDataUpdate))});
    }

private:
    std::shared_ptr<const CubeData> FCube;
    Collection<Dimension> FDimensions;
};

class LocalCellsetResult : public CellsetResult {
public:
    explicit LocalCellsetResult(std::shared_ptr<const CubeData> cube) : FCube(std::move(cube)) {}
    // mdx::Execute fills this result in LocalProvider::Execute.
    mdx::QueryResult Result;

    int DimensionCount(int axis) const override { return static_cast<int>(Result.axes[axis].dims.size()); }
    size_t PositionCount(int axis) const override { return Result.axes[axis].positionCount; }
    std::shared_ptr<Member> MemberAt(int axis, size_t position, int k) const override {
        const mdx::ResultAxis& a = Result.axes[axis];
        // The member id comes from the axis's member table at (position, dimension k).
        return std::make_shared<LocalMember>(FCube, a.dims[static_cast<size_t>(k)],
                                             a.member(position, static_cast<size_t>(k)));
    }
    Cell CellAt(size_t column, size_t row) const override {
        // Values are stored row by row. With 3 columns, cell (column 1, row 2) is at 2 * 3 + 1 =
        // 7.
        size_t i = row * Result.columns() + column;
        double v = Result.values[i];
        // A NaN value stands for an empty cell and gives an empty Variant.
        return Cell(std::isnan(v) ? Variant() : Variant(v), Result.formatted[i], FormatStringAt(column, row));
    }

private:
    // The format string of the cell's measure: from the axis that holds the
    // measures, else the cube's first measure (the query's default).
    std::string FormatStringAt(size_t column, size_t row) const {
        // Id 0, the cube's first measure, applies when no axis holds the measures. A measures
        // dimension on axis 0 is keyed by the column and one on axis 1 by the row. When both axes
        // hold it, the row's measure is assigned last and wins.
        MemberId m = 0;
        for (int axis = 0; axis < 2; ++axis) {
            const mdx::ResultAxis& a = Result.axes[axis];
            for (size_t k = 0; k < a.dims.size(); ++k)
                if (a.dims[k] == mdx::kMeasuresDim) m = a.member(axis == 0 ? column : row, k);
        }
        if (m < FCube->measures.size()) return FCube->measures[m].formatString;
        // Ids past the stored measures select a calculated member. With 2 measures and 1
        // calculated member, id 2 gives calculatedMembers[0] and id 3 gives "".
        if (m - FCube->measures.size() < FCube->calculatedMembers.size())
            return FCube->calculatedMembers[m - FCube->measures.size()].formatString;
        return {};
    }

    std::shared_ptr<const CubeData> FCube;
};

}  // namespace

LocalProvider::LocalProvider(std::shared_ptr<const CubeData> cube, std::string fileName)
    : FCube(std::move(cube)), FFileName(std::move(fileName)) {}

Collection<CubeDef> LocalProvider::CubeDefs() {
    // One cube def per provider, so that every catalog over it sees the same objects.
    std::call_once(FOnce, [this] { FCubeDef = std::make_shared<LocalCubeDef>(FCube); });
    return Collection<CubeDef>({FCubeDef});
}

std::shared_ptr<const CellsetResult> LocalProvider::Execute(const std::string& statement) {
    auto result = std::make_shared<LocalCellsetResult>(FCube);
    // A false return yields nullptr. Cellset::Open takes that as a statement without a cellset and
    // stays closed.
    if (!mdx::Execute(statement, *FCube, result->Result, FFileName)) return nullptr;
    return result;
}

// ---- Connection

Connection::Connection(std::string connectionString, std::string fileName, std::shared_ptr<const CubeData> cube)
    : FConnectionString(std::move(connectionString)), FFileName(std::move(fileName)), FCube(std::move(cube)),
      FProvider(std::make_shared<LocalProvider>(FCube, FFileName)) {}

Connection::Connection(std::string connectionString, std::shared_ptr<Provider> provider)
    : FConnectionString(std::move(connectionString)), FProvider(std::move(provider)) {
    // The provider is required because GetProvider dereferences it without a check.
    if (!FProvider) throw EOlapError("No provider given");
}

// ---- Catalog

void Catalog::SetActiveConnection(const std::string& connectionString) {
    // The text form uses Connection::Connect, which starts a new server session. Cellset's text
    // form uses Open instead.
    SetActiveConnection(Connection::Connect(connectionString));
}

void Catalog::SetActiveConnection(std::shared_ptr<Connection> connection) {
    if (!connection) throw EOlapError("No connection given");
    FConnection = std::move(connection);
    // Clearing the cache makes the next CubeDefs call ask the new connection's provider.
    FCubeDefsBuilt = false;
    FCubeDefs = Collection<CubeDef>();
}

std::shared_ptr<Connection> Catalog::ActiveConnection() const {
    if (!FConnection) throw EOlapError("The catalog has no open connection");
    return FConnection;
}

Collection<CubeDef> Catalog::CubeDefs() const {
    // This throws before any cache is read when no connection is open.
    auto conn = ActiveConnection();
    // A flag marks the cache, not emptiness, because a provider may answer with no cube defs at
    // all.
    if (!FCubeDefsBuilt) {
        FCubeDefs = conn->GetProvider().CubeDefs();
        FCubeDefsBuilt = true;
    }
    return FCubeDefs;
}

// ---- Cellset, axes, cells

Collection<Position> Axis::Positions() const {
    // Positions are built on first call: for each position, one member per crossed dimension,
    // taken from the result through MemberAt. Later calls return the same collection.
    if (!FPositions) {
        const size_t count = FResult->PositionCount(FAxis);
        const int dims = FResult->DimensionCount(FAxis);
        std::vector<std::shared_ptr<Position>> positions;
        positions.reserve(count);
        for (size_t p = 0; p < count; ++p) {
            std::vector<std::shared_ptr<Member>> members;
            members.reserve(static_cast<size_t>(dims));
            for (int k = 0; k < dims; ++k) members.push_back(FResult->MemberAt(FAxis, p, k));
            positions.push_back(std::make_shared<Position>(Collection<Member>(std::move(members))));
        }
        FPositions = std::make_unique<Collection<Position>>(std::move(positions));
    }
    return *FPositions;
}

int Axis::DimensionCount() const {
    return FResult->DimensionCount(FAxis);
}

void Cellset::SetActiveConnection(const std::string& connectionString) {
    // Connection::Open shares a live session or an already loaded cube file.
    FConnection = Connection::Open(connectionString);
}

void Cellset::SetActiveConnection(std::shared_ptr<Connection> connection) {
    if (!connection) throw EOlapError("No connection given");
    FConnection = std::move(connection);
}

std::shared_ptr<Connection> Cellset::ActiveConnection() const {
    if (!FConnection) throw EOlapError("The cellset has no active connection");
    return FConnection;
}

void Cellset::Open(const std::string& source, std::shared_ptr<Connection> connection) {
    // Closing first means an Execute that throws leaves the cellset closed. A given connection
    // replaces the active one even when the statement then fails.
    Close();
    if (connection) FConnection = std::move(connection);
    auto conn = ActiveConnection();
    auto result = conn->GetProvider().Execute(source);
    // A statement without a cellset, such as CREATE GLOBAL CUBE, leaves the cellset closed.
    if (!result) return;
    FResult = std::move(result);
    // A result always gets two axes: 0 for the columns and 1 for the rows.
    FAxes = Collection<Axis>({std::make_shared<Axis>(FResult, 0), std::make_shared<Axis>(FResult, 1)});
}

void Cellset::Close() {
    FResult.reset();
    FAxes = Collection<Axis>();
}

int Cellset::State() const {
    return FResult ? adStateOpen : adStateClosed;
}

Collection<Axis> Cellset::Axes() const {
    if (!FResult) throw EOlapError("The cellset is not open");
    return FAxes;
}

std::shared_ptr<Cell> Cellset::Item(int column, int row) const {
    if (!FResult) throw EOlapError("The cellset is not open");
    const size_t columns = FResult->PositionCount(0), rows = FResult->PositionCount(1);
    // Negative indexes are tested before the size_t casts, where -1 would become a huge value. An
    // axis with no positions makes every index out of range.
    if (column < 0 || row < 0 || static_cast<size_t>(column) >= columns || static_cast<size_t>(row) >= rows)
        throw EOlapError("Cell (" + std::to_string(column) + ", " + std::to_string(row) +
                         ") is out of range: the cellset has " + std::to_string(columns) + " columns and " +
                         std::to_string(rows) + " rows");
    // Each call makes a new Cell from the result.
    return std::make_shared<Cell>(FResult->CellAt(static_cast<size_t>(column), static_cast<size_t>(row)));
}

}  // namespace cb::olap
