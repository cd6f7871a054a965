#include "olap/xmla/ServerProvider.h"

#include "olap/engine/NameFold.h"
#include "olap/mdx/Parser.h"
#include "olap/xmla/AxisCheck.h"
#include "olap/xmla/ServerCubeCopy.h"
#include "olap/xmla/ServerMdx.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace cb::olap::xmla {

namespace {

Cell EmptyCell() {
    static const Cell kEmpty{Variant{}, std::string{}};
    return kEmpty;
}

class ServerCellsetResult : public CellsetResult {
public:
    ServerCellsetResult(const std::shared_ptr<CubeContext>& context, const ServerSelect& select, DataSet data)
        : FSelect(select), FData(std::move(data)) {
        FMembers.reserve(FData.memberTable.size());
        for (const TupleMember& t : FData.memberTable) FMembers.push_back(context->MemberFor(t));
        // The measures' formats, for an answer without formatted values.
        for (size_t i = 0; i < FData.memberTable.size(); ++i)
            for (const MeasureInfo& m : context->MeasureDetails())
                if (cb::rtl::SameText(m.uniqueName, FData.memberTable[i].uniqueName) && !m.formatString.empty())
                    FFormats.emplace(static_cast<std::uint32_t>(i), cb::rtl::TMeasureFormat(m.formatString));
    }

    int DimensionCount(int axis) const override {
        const AxisData* a = ServerAxis(axis);
        return a ? a->dims : 0;
    }
    size_t PositionCount(int axis) const override {
        if (!FSelect.present[axis]) return 1;  // columns alone: one row without members
        const AxisData* a = ServerAxis(axis);
        return a ? a->positions : 0;
    }
    std::shared_ptr<Member> MemberAt(int axis, size_t position, int k) const override {
        const AxisData* a = ServerAxis(axis);
        return FMembers[a->members[position * static_cast<size_t>(a->dims) + static_cast<size_t>(k)]];
    }
    Cell CellAt(size_t column, size_t row) const override {
        // Only asked for when both of our axes have positions: the columns
        // are the server's first axis and the rows, when present, its second.
        std::uint64_t ordinal = column;
        if (FSelect.present[1]) ordinal += static_cast<std::uint64_t>(row) * PositionCount(0);
        auto it = std::lower_bound(FData.cells.begin(), FData.cells.end(), ordinal,
                                   [](const CellData& c, std::uint64_t o) { return c.ordinal < o; });
        const CellData* cell = it != FData.cells.end() && it->ordinal == ordinal ? &*it : nullptr;
        // A cell the server could not compute is an error, not a number:
        // whoever shows it says so.
        if (cell && !cell->problem.empty())
            throw EOlapError("The analysis server sent " + cell->problem + " for a cell");
        if (cell && cell->value.IsEmpty() && cell->formatted.find_first_not_of(" \t\r\n") != std::string::npos)
            throw EOlapError("The analysis server sent the formatted value \"" + cell->formatted.substr(0, 40) +
                             "\" without its value for a cell");
        if (!cell || cell->value.IsEmpty()) return EmptyCell();
        std::string formatted = it->formatted;
        if (formatted.empty()) {
            const cb::rtl::TMeasureFormat* format = it->value.IsNumber() ? FormatOf(column, row) : nullptr;
            formatted = format ? format->Format(it->value.ToDouble()) : it->value.ToString();
        }
        return Cell(it->value, formatted);
    }

private:
    // The format of the measure on the cell's column or row, if it has one.
    const cb::rtl::TMeasureFormat* FormatOf(size_t column, size_t row) const {
        const size_t positions[2] = {column, row};
        for (int axis = 0; axis < 2; ++axis) {
            const AxisData* a = ServerAxis(axis);
            if (!a || positions[axis] >= a->positions) continue;
            for (int k = 0; k < a->dims; ++k) {
                auto f = FFormats.find(a->members[positions[axis] * static_cast<size_t>(a->dims) + size_t(k)]);
                if (f != FFormats.end()) return &f->second;
            }
        }
        return nullptr;
    }

    const AxisData* ServerAxis(int axis) const {
        const int s = FSelect.serverAxis[axis];
        return s >= 0 && static_cast<size_t>(s) < FData.axes.size() ? &FData.axes[static_cast<size_t>(s)] : nullptr;
    }

    ServerSelect FSelect;
    DataSet FData;
    std::vector<std::shared_ptr<Member>> FMembers;                        // by DataSet::memberTable index
    std::unordered_map<std::uint32_t, cb::rtl::TMeasureFormat> FFormats;  // by DataSet::memberTable index
};

}  // namespace

ServerProvider::ServerProvider(const std::string& server, const std::string& catalog)
    : FSession(std::make_shared<Session>(server, catalog)) {
    if (catalog.empty()) FSession->ResolveCatalog();
    Rowset cubes;
    try {
        cubes = FSession->Discover("MDSCHEMA_CUBES", {{"CATALOG_NAME", FSession->Catalog()}});
    } catch (const ERequestCancelled&) {
        throw;  // a stop, not a failure: nothing more is asked
    } catch (const EOlapError&) {
        FSession->ResolveCatalog();  // says so when the catalog is missing
        throw;
    }
    if (cubes.empty()) FSession->ResolveCatalog();  // a missing catalog is an error; an empty one is not
    std::vector<std::shared_ptr<CubeDef>> defs;
    for (const Row& c : cubes) {
        const std::string& type = c.Get("CUBE_TYPE");
        if (!type.empty() && !cb::rtl::SameText(type, "CUBE")) continue;
        if (c.Get("CUBE_NAME").empty()) continue;
        // A cube listed twice is one cube.
        if (std::any_of(defs.begin(), defs.end(), [&](const auto& d) { return d->Name() == c.Get("CUBE_NAME"); }))
            continue;
        defs.push_back(std::make_shared<ServerCubeDef>(FSession, c));
    }
    FCubeDefs = Collection<CubeDef>(std::move(defs));
}

std::shared_ptr<ServerCubeDef> ServerProvider::FindCube(const std::string& name) const {
    // Names match as MDX matches them, without regard to case; one of the
    // very spelling goes first.
    for (const auto& c : FCubeDefs)
        if (c->Name() == name) return std::static_pointer_cast<ServerCubeDef>(c);
    for (const auto& c : FCubeDefs)
        if (SameName(c->Name(), name)) return std::static_pointer_cast<ServerCubeDef>(c);
    FSession->Fail("has no cube [" + name + "] in the catalog \"" + FSession->Catalog() + "\"");
}

std::shared_ptr<const CellsetResult> ServerProvider::Execute(const std::string& statement) {
    mdx::Statement parsed = mdx::ParseStatement(statement);
    if (auto* create = std::get_if<mdx::CreateCubeStatement>(&parsed)) {
        if (create->source.size() != 1)
            throw EOlapError("Unknown cube " + mdx::NameText(create->source) + " at " + create->sourcePos.Text());
        CopyServerCube(*FindCube(create->source[0].text)->Context(), *create);
        return nullptr;
    }
    const auto& select = std::get<mdx::SelectStatement>(parsed);
    if (select.cube.size() != 1)
        throw EOlapError("Unknown cube " + mdx::NameText(select.cube) + " at " + select.cubePos.Text());
    const std::shared_ptr<CubeContext> context = FindCube(select.cube[0].text)->Context();
    ServerSelect translated = TranslateSelect(select, context->Names());
    DataSet data;
    if (!translated.text.empty()) {
        try {
            data = context->Query(translated.text);
        } catch (const EXmlaFault& e) {
            // A measure the view names may have gone from the cube since it
            // was opened: the server then only says it knows no such object.
            bool changed = false;
            try {
                changed = context->MeasuresChanged();
            } catch (const ERequestCancelled&) {
                throw;
            } catch (const EOlapError&) {
                // Not known: the server's own words stand.
            }
            if (!changed) throw;
            throw EOlapError(std::string(e.what()) + ". The cube " + context->CubeReference() +
                             " has changed on the server since it was opened: open it again to see it as it is now");
        }
        size_t asked = 0;
        for (int a = 0; a < 2; ++a)
            if (translated.serverAxis[a] >= 0) ++asked;
        if (data.axes.size() != asked)
            FSession->Fail("sent " + std::to_string(data.axes.size()) + " axes for a query of " +
                           std::to_string(asked));
        const auto checkAxes = [&] {
            for (const mdx::AxisClause& clause : select.axes)
                if (const int s = translated.serverAxis[clause.axis]; s >= 0)
                    CheckAxis(*context, *clause.set, clause.axis, data, data.axes[static_cast<size_t>(s)]);
        };
        try {
            checkAxes();
        } catch (const ERequestCancelled&) {
            throw;
        } catch (const EOlapError&) {
            // The members read before may be out of date: the cube may have
            // changed on the server since. They are read again, once.
            if (!context->ReadAgain()) throw;
            try {
                checkAxes();
            } catch (const ERequestCancelled&) {
                throw;
            } catch (const EOlapError& e) {
                if (!context->ChangedOnServer()) throw;
                throw EOlapError(std::string(e.what()) + ". The cube " + context->CubeReference() +
                                 " has changed on the server since it was opened: open it again to see it as it is "
                                 "now");
            }
        }
    }
    return std::make_shared<ServerCellsetResult>(context, translated, std::move(data));
}

}  // namespace cb::olap::xmla
