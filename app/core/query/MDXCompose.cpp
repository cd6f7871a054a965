// Composing the MDX text from the lists, the default query, and normalising
// the lists against the result of their query.
#include "app/core/base/Helpers.h"
#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/MDXBuilder.h"
#include "app/core/settings/Config.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/desktop/Shell.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace cb::app {

using namespace cb::olap;

namespace {

// Runs of entries with the same dimension key, in list order.
std::vector<TTextList> Groups(const TTextList& list) {
    std::vector<TTextList> groups;
    std::string previous;
    for (const auto& e : list) {
        const std::string key = TMDXBuilder::FirstBracketedPart(e);
        if (groups.empty() || key != previous) groups.emplace_back();
        groups.back().push_back(e);
        previous = key;
    }
    return groups;
}

// "{a, b}*{c}" for the groups; the number of groups written in count.
std::string CrossedGroups(const TTextList& list, int& count) {
    std::string s;
    auto groups = Groups(list);
    count = static_cast<int>(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        s += g == 0 ? "{" : "}*{";
        for (size_t i = 0; i < groups[g].size(); ++i) {
            if (i > 0) s += ", ";
            s += groups[g][i];
        }
    }
    if (!groups.empty()) s += "}";
    return s;
}

}  // namespace

std::string TMDXBuilder::BuildRowsSet() const {
    if (Rows.empty()) return "{}";
    int groups = 0;
    std::string s = CrossedGroups(Rows, groups);
    return groups >= 2 ? "{" + s + "}" : s;
}

std::string TMDXBuilder::BuildColumnsSet() const {
    const std::string measures = BuildMeasuresSet();
    if (Columns.empty()) return measures;
    int groups = 0;
    std::string s = CrossedGroups(Columns, groups);
    bool crossed = groups >= 2;
    if (measures != "{}") {
        s += "*" + measures;
        crossed = true;
    }
    return crossed ? "{" + s + "}" : s;
}

std::string TMDXBuilder::BuildMeasuresSet() const {
    if (Measures.empty()) return "{}";
    std::string s;
    for (size_t i = 0; i < Measures.size(); ++i) {
        if (i > 0) s += ",";
        s += Measures[i];
    }
    for (int i = 0; i < FCalculated.Count(); ++i) {
        const auto& calc = FCalculated.GetMeasure(i);
        if (!calc.Selected) continue;
        const std::string name = "[Measures].[" + calc.Name + "]";
        if (s.find(name) == std::string::npos) s += ", " + name;
    }
    return "{" + s + "}";
}

std::string TMDXBuilder::Compose() const {
    return " SELECT " + BuildRowsSet() + " ON ROWS, " + BuildColumnsSet() + " ON COLUMNS FROM " + CubeName;
}

std::string TMDXBuilder::BuildMDX() {
    FLastFailure.reset();
    if (Changed) {
        FMDX = Compose();
        NormalizeAxes();
        Changed = false;
    }
    FMDX = Compose();
    return FMDX;
}

std::string TMDXBuilder::DefaultQueryText(const CubeDef& cube) {
    std::string dimension;
    for (const auto& d : cube.Dimensions()) {
        if (GetDimensionType(d.get()) != 2) {
            dimension = d->UniqueName();
            break;
        }
    }
    return "SELECT {[Measures].members(0)} ON COLUMNS, {AddCalculatedMembers({" + dimension +
           ".levels(0).members})} ON ROWS FROM [" + cube.Name() + "]";
}

void TMDXBuilder::OfferResult(const std::string& mdx, std::shared_ptr<Cellset> cellset) {
    FOfferedMDX = mdx;
    FOffered = std::move(cellset);
}

bool TMDXBuilder::BuildDefaultQuery() {
    std::string text;
    try {
        if (!FCubeDef) return false;
        text = DefaultQueryText(*FCubeDef);
    } catch (const std::exception&) {
        return false;
    }
    Measures.clear();
    FCalculated.Clear();
    FMDX = text;
    FDefaultState.reset();
    FInDefaultQuery = true;
    const bool ok = NormalizeAxes();
    FInDefaultQuery = false;
    if (ok) {
        FDefaultState = std::make_unique<TMDXAxisState>();
        FDefaultState->RowMembers = Rows;
        FDefaultState->ColMembers = Columns;
        FDefaultState->MeasuresMembers = Measures;
    }
    return ok;
}

void TMDXBuilder::OpenQuery(Cellset& cellset, const std::string& mdx, std::shared_ptr<Connection> connection) {
    const cb::rtl::TObjectRef<TMDXBuilder> alive(this);
    if (OnQuery) OnQuery(mdx);
    if (!alive) throw TModelGone{};
    // A server's answer is awaited with the windows' events running.
    try {
        cellset.Open(mdx, std::move(connection));
    } catch (const std::exception&) {
        if (!alive) throw TModelGone{};
        throw;
    }
    if (!alive) throw TModelGone{};
}

void TMDXBuilder::ReportQueryFailure(const std::string& message, bool reset) {
    // Said as it came out: a failure that reset nothing (the cube or the
    // server gone, the view already the default one) says the view stays.
    const std::string text = "Error building requested data display with error:" + message + "\r\r";
    FContext.ShowInformation(
        text + (reset ? "The display will be reset." : "The display stays as it was.") +
        "\r\rProbable cause for issue could be incompatible version of Pivot "
        "Table Service installed on this machine or non up-to-date service pack version installed.  "
        "Please visit our support forum for instructions on both of these issues.");
}

void TMDXBuilder::LogQueryFailure(const std::string& message) {
    // Two lines: a log is read line by line.
    FContext.WriteLog("Error building requested data display with error:" + message);
    FContext.WriteLog("Current MDX was: " + FMDX);
}

TMDXBuilder::TFailureAnswer TMDXBuilder::AnswerQueryFailure(const std::exception& error) {
    const std::string message = error.what();
    // The messages and the support page call out: whatever they free, this
    // model ends when it went.
    const cb::rtl::TObjectRef<TMDXBuilder> alive(this);
    const auto check = [&alive] {
        if (!alive) throw TModelGone{};
    };
    if (dynamic_cast<const cb::olap::xmla::ERequestCancelled*>(&error)) {
        // The user ended the wait: the view stays as the gesture found it,
        // and nothing more is asked of the server.
        LogQueryFailure(message);
        if (!FToldInGesture && !FInFailureReset) {
            FContext.ShowInformation(ServerStopText(error));
            check();
            FToldInGesture = InGesture();
        }
        FLastFailure = TFailureAnswer::KeptAsBefore;
        if (!FInDefaultQuery && !FInFailureReset) RestoreGesture();
        return TFailureAnswer::KeptAsBefore;
    }
    if (FInFailureReset) {
        // The default query answering a failure failed too: the same
        // trouble, logged but not told again.
        LogQueryFailure(message);
        return TFailureAnswer::KeptAsBefore;
    }
    // The failure is logged before the default query answers it, and told
    // once that has shown what became of the view.
    LogQueryFailure(message);
    TFailureAnswer answer = TFailureAnswer::KeptAsBefore;
    FLastFailure = answer;
    // The default query that fails is answered by its caller.
    if (!FInDefaultQuery) {
        RestoreGesture();
        if (!IsDefaultView()) {
            FInFailureReset = true;
            const bool reset = ResetToDefaultQuery();
            FInFailureReset = false;
            if (reset) answer = TFailureAnswer::DefaultView;
        }
    }
    if (!FToldInGesture) {
        ReportQueryFailure(message, answer == TFailureAnswer::DefaultView);
        check();
        // It opens only when the settings name one, and only a web address.
        const std::string page = FContext.Config ? FContext.Config->SupportAddress : std::string();
        if (cb::os::IsWebAddress(page)) {
            if (OnOpenWebPage)
                OnOpenWebPage(page);
            else
                cb::os::OpenWebAddress(page);
            check();
        } else if (!page.empty()) {
            FContext.WriteLog("The support address \"" + page + "\" is not a web address: it is not opened.");
        }
        FToldInGesture = InGesture();
    }
    FLastFailure = answer;
    return answer;
}

bool TMDXBuilder::NormalizeAxes() {
    FResult.reset();
    std::shared_ptr<Cellset> cellset = std::move(FOffered);
    if (!cellset || FOfferedMDX != FMDX) {
        cellset = std::make_shared<Cellset>();
        try {
            cellset->SetActiveConnection(ConnectionString);
            OpenQuery(*cellset, FMDX, cellset->ActiveConnection());
        } catch (const std::exception& e) {
            AnswerQueryFailure(e);
            return false;
        }
    }
    FOfferedMDX.clear();
    try {
        auto axes = cellset->Axes();
        ReadAxisMembers(*axes.Item(0), Columns, &Measures);
        ReadAxisMembers(*axes.Item(1), Rows, nullptr);
    } catch (const std::exception&) {
        return true;
    }
    try {
        if (ResultMatchesLists(*cellset)) {
            FResult = cellset;
            FResultMDX = Compose();
        }
    } catch (const std::exception&) {}
    return true;
}

void TMDXBuilder::ReadAxisMembers(const Axis& axis, TTextList& target, TTextList* measures) {
    // The target starts empty, so it is its dimensions' groups in order of
    // first appearance; kept apart here so each member is placed at once.
    std::vector<std::pair<std::string, TTextList>> groups;
    std::unordered_map<std::string, size_t> groupOf;
    std::unordered_set<std::string> seen;
    target.clear();
    for (const auto& position : axis.Positions()) {
        for (const auto& member : position->Members()) {
            std::string u = member->UniqueName();
            std::string key = FirstBracketedPart(u);
            if (measures && key == "[Measures]") {
                const int index = FindInsertIndex(u, *measures);
                if (index == -1)
                    measures->push_back(u);
                else if (index >= 0)
                    measures->insert(measures->begin() + index + 1, u);
                continue;
            }
            if (!seen.insert(u).second) continue;
            auto [it, added] = groupOf.try_emplace(key, groups.size());
            if (added) groups.emplace_back(key, TTextList());
            groups[it->second].second.push_back(std::move(u));
        }
    }
    for (auto& group : groups)
        for (auto& u : group.second) target.push_back(std::move(u));
}

int TMDXBuilder::FindInsertIndex(const std::string& uniqueName, const TTextList& list) {
    const std::string key = FirstBracketedPart(uniqueName);
    int last = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == uniqueName) return -2;
        if (FirstBracketedPart(list[i]) == key) last = static_cast<int>(i);
    }
    return last;
}

bool TMDXBuilder::ResultMatchesLists(const Cellset& cellset) const {
    // The composed text crosses the groups of each axis in order, the
    // measures last on the columns; the result answers it when its
    // positions are exactly that cross product.
    auto columnGroups = Groups(Columns);
    if (BuildMeasuresSet() != "{}") {
        TTextList measures = Measures;
        for (int i = 0; i < FCalculated.Count(); ++i) {
            const auto& calc = FCalculated.GetMeasure(i);
            const std::string name = "[Measures].[" + calc.Name + "]";
            if (calc.Selected && std::find(measures.begin(), measures.end(), name) == measures.end())
                measures.push_back(name);
        }
        columnGroups.push_back(measures);
    }
    const std::vector<TTextList> axisGroups[2] = {columnGroups, Groups(Rows)};
    auto axes = cellset.Axes();
    for (int a = 0; a < 2; ++a) {
        const auto& groups = axisGroups[a];
        auto axis = axes.Item(a);
        if (axis->DimensionCount() != static_cast<int>(groups.size())) return false;
        size_t expected = groups.empty() ? 0 : 1;
        for (const auto& g : groups) expected *= g.size();
        auto positions = axis->Positions();
        if (static_cast<size_t>(positions.Count()) != expected) return false;
        for (size_t p = 0; p < expected; ++p) {
            auto members = positions.Item(static_cast<int>(p))->Members();
            size_t rest = p;
            for (size_t k = groups.size(); k-- > 0;) {
                const auto& g = groups[k];
                if (members.Item(static_cast<int>(k))->UniqueName() != g[rest % g.size()]) return false;
                rest /= g.size();
            }
        }
    }
    return true;
}

std::shared_ptr<Cellset> TMDXBuilder::TakeResult(const std::string& mdx) {
    if (!FResult || mdx != FResultMDX) return nullptr;
    FResultMDX.clear();
    return std::move(FResult);
}

}  // namespace cb::app
