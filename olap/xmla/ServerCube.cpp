#include "olap/xmla/ServerCube.h"

#include "olap/engine/NameFold.h"
#include "olap/mdx/Ast.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_set>

namespace cb::olap::xmla {

namespace {

long long ToNumber(const std::string& text, long long fallback) {
    long long v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty() ? v : fallback;
}

int ToInt(const std::string& text, int fallback) {
    const long long v = ToNumber(text, fallback);
    return v < 0 || v > 1000000000 ? fallback : static_cast<int>(v);
}

// A count as the server sends it, held to what it can mean: -1 (not known)
// for what is no count, a count past any real level as kLargeCount. A
// number past the range of long long is a count all the same.
long long HeldCount(const std::string& text) {
    if (text.empty()) return -1;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ptr != text.data() + text.size()) return -1;
    if (ec == std::errc::result_out_of_range) return text[0] == '-' ? -1 : CubeContext::kLargeCount;
    if (ec != std::errc() || v < 0) return -1;
    return std::min(v, CubeContext::kLargeCount);
}

long long SaturatingAdd(long long a, long long b) {
    long long sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<long long>::max() : sum;
}

bool IsFalse(const std::string& text) {
    return cb::rtl::SameText(text, "false");
}

// What a calculated member's "EXPRESSION" holds when the server keeps its formula to itself.
const char* const kServerExpression = "(calculated by the analysis server)";

class ServerMember : public Member {
public:
    ServerMember(std::shared_ptr<CubeContext> context, MemberInfo info)
        : FContext(std::move(context)), FInfo(std::move(info)) {}

    std::string Name() const override { return FInfo.name; }
    std::string UniqueName() const override { return FInfo.uniqueName; }
    std::string Caption() const override { return FInfo.caption.empty() ? FInfo.name : FInfo.caption; }
    int LevelDepth() const override { return FInfo.depth; }
    std::string LevelName() const override { return FInfo.levelUniqueName; }
    int ChildCount() const override {
        // A member of the last level has none, whatever count it came with.
        if (FContext->IsLastLevel(FInfo.levelUniqueName)) return 0;
        if (FInfo.childCount > 0) return FInfo.childCount;
        // A count the server did not give: the children once read; before,
        // a member of a level with a level below may have some. A count of
        // none there may be the server's estimate: its children say.
        if (FInfo.childCount == 0 && FContext->LevelBelow(FInfo.levelUniqueName))
            return static_cast<int>(Children().Count());
        std::lock_guard guard(FLock);
        if (FChildrenRead) return FChildren.Count();
        return FContext->LevelBelow(FInfo.levelUniqueName) ? 1 : 0;
    }
    Collection<Member> Children() const override {
        std::lock_guard guard(FLock);
        const unsigned long long generation = FContext->Generation();
        if (!FChildrenRead || FReadAt != generation) {
            std::vector<std::shared_ptr<Member>> items;
            for (const MemberInfo& c : FContext->ChildrenOf(FInfo)) items.push_back(FContext->MemberFor(c));
            FChildren = Collection<Member>(std::move(items));
            FChildrenRead = true;
            FReadAt = generation;
        }
        return FChildren;
    }
    Collection<Property> Properties() const override {
        if (!FInfo.calculated) return Collection<Property>();
        const std::string expression = FInfo.expression.empty() ? kServerExpression : FInfo.expression;
        return Collection<Property>({std::make_shared<Property>("EXPRESSION", Variant(expression))});
    }

private:
    std::shared_ptr<CubeContext> FContext;
    MemberInfo FInfo;
    mutable std::mutex FLock;
    mutable bool FChildrenRead = false;
    mutable unsigned long long FReadAt = 0;  // the context's generation when read
    mutable Collection<Member> FChildren;
};

class ServerLevel : public Level {
public:
    // A level of a hierarchy, whose members are read when first asked for.
    ServerLevel(std::shared_ptr<CubeContext> context, const LevelInfo& info)
        : Level(info.name, info.uniqueName, info.caption.empty() ? info.name : info.caption, info.depth),
          FContext(std::move(context)), FInfo(info) {}
    // The measures' level, whose members are known.
    ServerLevel(std::shared_ptr<CubeContext> context, const LevelInfo& info, const std::vector<MemberInfo>& members)
        : ServerLevel(std::move(context), info) {
        std::vector<std::shared_ptr<Member>> items;
        for (const MemberInfo& m : members) items.push_back(FContext->MemberFor(m));
        FMembers = Collection<Member>(std::move(items));
        FRead = true;
        FFixed = true;
    }

    Collection<Member> Members() const override {
        std::lock_guard guard(FLock);
        const unsigned long long generation = FContext->Generation();
        if (!FRead || (!FFixed && FReadAt != generation)) {
            std::vector<std::shared_ptr<Member>> items;
            for (const MemberInfo& m : FContext->LevelMembers(FInfo)) items.push_back(FContext->MemberFor(m));
            FMembers = Collection<Member>(std::move(items));
            FRead = true;
            FReadAt = generation;
        }
        return FMembers;
    }
    long long MemberCount() const override {
        {
            std::lock_guard guard(FLock);
            if (FRead && (FFixed || FReadAt == FContext->Generation())) return static_cast<long long>(FMembers.Count());
        }
        return FContext->KnownCount(FInfo);
    }

private:
    std::shared_ptr<CubeContext> FContext;
    LevelInfo FInfo;
    mutable std::mutex FLock;
    mutable bool FRead = false;
    bool FFixed = false;                     // the measures: known from the start
    mutable unsigned long long FReadAt = 0;  // the context's generation when read
    mutable Collection<Member> FMembers;
};

MemberInfo InfoFromRow(const Row& row, const NameMap& names) {
    MemberInfo m;
    m.name = row.Get("MEMBER_NAME");
    m.uniqueName = names.ToClient(row.Get("MEMBER_UNIQUE_NAME"));
    m.caption = row.Get("MEMBER_CAPTION");
    m.levelUniqueName = row.Get("LEVEL_UNIQUE_NAME");
    m.depth = ToInt(row.Get("LEVEL_NUMBER"), 0);
    m.childCount = static_cast<int>(HeldCount(row.Get("CHILDREN_CARDINALITY")));
    m.ordinal = ToNumber(row.Get("MEMBER_ORDINAL"), -1);
    if (m.ordinal < 0) m.ordinal = -1;
    const std::string& parent = row.Get("PARENT_UNIQUE_NAME");
    if (!parent.empty()) m.parentUniqueName = names.ToClient(parent);
    m.calculated = row.Get("MEMBER_TYPE") == "4";  // a formula
    m.expression = row.Get("EXPRESSION");
    if (m.name.empty()) m.name = LastNamePart(row.Get("MEMBER_UNIQUE_NAME"));
    m.listed = true;
    return m;
}

bool EachHasAnOrdinal(const std::vector<MemberInfo>& infos) {
    return std::all_of(infos.begin(), infos.end(), [](const MemberInfo& m) { return m.ordinal >= 0; });
}

// infos sorted by key (stable).
void SortBy(std::vector<MemberInfo>& infos, const std::vector<long long>& key) {
    std::vector<size_t> order(infos.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key[a] < key[b]; });
    std::vector<MemberInfo> sorted;
    sorted.reserve(infos.size());
    for (size_t i : order) sorted.push_back(std::move(infos[i]));
    infos = std::move(sorted);
}

void SortByOrdinal(std::vector<MemberInfo>& infos) {
    std::vector<long long> key;
    key.reserve(infos.size());
    for (const MemberInfo& m : infos) key.push_back(m.ordinal);
    SortBy(infos, key);
}

// Puts infos in the order in which the answer to statement names them on
// its first axis. The answer must name each of them, and no member twice:
// one that leaves a member out or names one twice is refused, naming it
// (members besides them are refused by CubeContext::CheckMembers).
void SortAsAnswered(std::vector<MemberInfo>& infos, const DataSet& answer, const std::string& statement,
                    const Session& session, const NameMap& names) {
    std::unordered_map<std::string, long long> place;
    if (!answer.axes.empty() && answer.axes[0].dims > 0) {
        const AxisData& axis = answer.axes[0];
        for (size_t p = 0; p < axis.positions; ++p) {
            std::string name =
                names.ToClient(answer.memberTable[axis.members[p * static_cast<size_t>(axis.dims)]].uniqueName);
            if (!place.emplace(name, static_cast<long long>(p)).second)
                session.Fail("named the member " + name + " twice in its answer to " + statement);
        }
    }
    std::vector<long long> key;
    key.reserve(infos.size());
    for (const MemberInfo& m : infos) {
        auto it = place.find(m.uniqueName);
        if (it == place.end()) session.Fail("answered " + statement + " without the member " + m.uniqueName);
        key.push_back(it->second);
    }
    SortBy(infos, key);
}

// Refuses a list of the members of what (a level, a member's children, the
// measures) that names one twice, or one that does not belong there.
template <class Belongs>
void CheckListed(const std::vector<MemberInfo>& infos, const std::string& what, const Session& session,
                 Belongs belongs) {
    std::unordered_set<std::string> seen;
    for (const MemberInfo& m : infos) {
        if (!seen.insert(m.uniqueName).second)
            session.Fail("listed the member " + m.uniqueName + " twice among " + what);
        if (const std::string elsewhere = belongs(m); !elsewhere.empty())
            session.Fail("listed the member " + m.uniqueName + ", " + elsewhere + ", among " + what);
    }
}

// What m's unique name says against the parent listed with it: empty when
// they agree, or when the name is no path of bracketed parts (a key, say)
// and says nothing; else what is wrong. The program names a member below its
// parent's name.
std::string ParentContradiction(const MemberInfo& m, const std::string& parent) {
    if (parent.empty() || ParentName(m.uniqueName).empty()) return {};
    const bool below = m.uniqueName.size() > parent.size() + 1 && m.uniqueName[parent.size()] == '.' &&
                       SameName(std::string_view(m.uniqueName).substr(0, parent.size()), parent);
    return below ? std::string() : "under the parent " + parent + ", which its unique name contradicts";
}

}  // namespace

// ---- CubeContext

CubeContext::CubeContext(std::shared_ptr<Session> session, std::string cubeName)
    : FSession(std::move(session)), FCubeName(std::move(cubeName)) {}

std::string CubeContext::CubeReference() const {
    return mdx::NameText({{FCubeName, true}});
}

void CubeContext::SetStructure(NameMap names, std::vector<LevelInfo> levels, std::vector<MemberInfo> measures,
                               std::vector<MeasureInfo> measureDetails) {
    std::lock_guard guard(FLock);
    FNames = std::move(names);
    FLevels = std::move(levels);
    FMeasureDetails = std::move(measureDetails);
    for (MemberInfo& m : measures) FInfos[m.uniqueName] = std::move(m);
}

const LevelInfo* CubeContext::LevelBelow(const std::string& levelUniqueName) const {
    const LevelInfo* level = nullptr;
    for (const LevelInfo& l : FLevels)
        if (l.uniqueName == levelUniqueName) level = &l;
    if (!level) return nullptr;
    for (const LevelInfo& l : FLevels)
        if (l.hierarchy == level->hierarchy && l.depth == level->depth + 1) return &l;
    return nullptr;
}

std::vector<MemberInfo> CubeContext::ReadMembers(const Pairs& restrictions) {
    Pairs r = {{"CATALOG_NAME", FSession->Catalog()}, {"CUBE_NAME", FCubeName}};
    r.insert(r.end(), restrictions.begin(), restrictions.end());
    std::vector<MemberInfo> infos;
    for (const Row& row : FSession->Discover("MDSCHEMA_MEMBERS", r)) infos.push_back(InfoFromRow(row, FNames));
    return infos;
}

void CubeContext::SetMeasureOrder(std::vector<std::string> names) {
    std::lock_guard guard(FLock);
    FMeasureOrder = std::move(names);
}

std::vector<std::string> CubeContext::MeasureOrder() const {
    std::lock_guard guard(FLock);
    return FMeasureOrder;
}

long long CubeContext::LevelCount(const LevelInfo& level) const {
    auto recounted = FCounts.find(level.uniqueName);
    return recounted != FCounts.end() ? recounted->second : level.cardinality;
}

bool CubeContext::Recount(const LevelInfo& level, std::vector<MemberInfo>& parents) {
    if (!FRecounted.insert(level.uniqueName).second) return false;
    bool changed = false;
    for (const Row& row : FSession->Discover("MDSCHEMA_LEVELS", {{"CATALOG_NAME", FSession->Catalog()},
                                                                 {"CUBE_NAME", FCubeName},
                                                                 {"LEVEL_UNIQUE_NAME", level.uniqueName}})) {
        if (row.Get("LEVEL_UNIQUE_NAME") != level.uniqueName) continue;
        const long long count = HeldCount(row.Get("LEVEL_CARDINALITY"));
        changed = changed || count != LevelCount(level);
        FCounts[level.uniqueName] = count;
    }
    if (const LevelInfo* above = LevelAbove(level); above && !parents.empty()) {
        std::vector<MemberInfo> again =
            ReadMembers({{"HIERARCHY_UNIQUE_NAME", above->hierarchy}, {"LEVEL_UNIQUE_NAME", above->uniqueName}});
        std::unordered_map<std::string, int> counts;
        for (const MemberInfo& p : again) counts.emplace(p.uniqueName, p.childCount);
        for (MemberInfo& p : parents) {
            auto it = counts.find(p.uniqueName);
            const int count = it == counts.end() ? -1 : it->second;
            changed = changed || count != p.childCount;
            p.childCount = count;
            if (auto known = FInfos.find(p.uniqueName); known != FInfos.end()) known->second.childCount = count;
        }
    }
    if (changed) FChanged = FCountsChanged = true;
    return true;
}

void CubeContext::Remember(const std::vector<MemberInfo>& infos) {
    for (const MemberInfo& m : infos) FInfos[m.uniqueName] = m;
}

std::vector<MemberInfo> CubeContext::InfosOf(const std::vector<std::string>& names) const {
    std::vector<MemberInfo> out;
    out.reserve(names.size());
    for (const std::string& n : names) {
        auto it = FInfos.find(n);
        if (it != FInfos.end()) out.push_back(it->second);
    }
    return out;
}

void CubeContext::PutInHierarchyOrder(std::vector<MemberInfo>& infos, const std::string& set) {
    if (infos.size() < 2) return;
    if (EachHasAnOrdinal(infos)) {
        SortByOrdinal(infos);
        return;
    }
    const std::string statement = "SELECT " + set + " ON COLUMNS FROM " + CubeReference();
    SortAsAnswered(infos, Query(statement, &infos), statement, *FSession, FNames);
}

std::vector<MemberInfo> CubeContext::LevelMembers(const LevelInfo& level) {
    std::lock_guard guard(FLock);
    auto known = FLevelMembers.find(level.uniqueName);
    if (known != FLevelMembers.end()) return InfosOf(known->second);
    std::vector<MemberInfo> infos =
        ReadMembers({{"HIERARCHY_UNIQUE_NAME", level.hierarchy}, {"LEVEL_UNIQUE_NAME", level.uniqueName}});
    CheckListed(infos, "the members of the level " + level.uniqueName, *FSession, [&](const MemberInfo& m) {
        if (!m.levelUniqueName.empty() && !SameName(m.levelUniqueName, level.uniqueName))
            return "of the level " + m.levelUniqueName;
        return ParentContradiction(m, m.parentUniqueName);
    });
    // A member of the level lies at its depth, whatever number a row gives.
    for (MemberInfo& m : infos) {
        m.depth = level.depth;
        if (m.levelUniqueName.empty()) m.levelUniqueName = level.uniqueName;
    }
    // Below a level read whole, every parent is one of its members.
    if (const LevelInfo* above = LevelAbove(level)) {
        if (auto read = FLevelMembers.find(above->uniqueName); read != FLevelMembers.end()) {
            const std::unordered_set<std::string> parents(read->second.begin(), read->second.end());
            for (const MemberInfo& m : infos)
                if (!m.parentUniqueName.empty() && !parents.count(m.parentUniqueName))
                    FSession->Fail("listed the member " + m.uniqueName + " under " + m.parentUniqueName +
                                   ", which the level " + above->uniqueName + " does not list");
        }
    }
    CompleteLevel(level, infos);
    PutInHierarchyOrder(infos, "Hierarchize({" + level.uniqueName + ".Members})");
    Remember(infos);
    std::vector<std::string>& names = FLevelMembers[level.uniqueName];
    // The whole level gives every parent's children at once, and how many
    // members the level below has.
    std::map<std::string, std::vector<std::string>> byParent;
    long long childCount = 0;  // -1 once a member does not say
    for (const MemberInfo& m : infos) {
        names.push_back(m.uniqueName);
        if (!m.parentUniqueName.empty()) byParent[m.parentUniqueName].push_back(m.uniqueName);
        childCount = m.childCount < 0 || childCount < 0 ? -1 : SaturatingAdd(childCount, m.childCount);
    }
    NoteList("L" + level.uniqueName, names);
    for (auto& [parent, children] : byParent) FChildren.try_emplace(parent, std::move(children));
    if (const LevelInfo* below = LevelBelow(level.uniqueName); below && childCount >= 0)
        FChildCounts[below->uniqueName] = std::min(childCount, kLargeCount);
    return infos;
}

std::vector<MemberInfo> CubeContext::ChildrenOf(const MemberInfo& member) {
    {
        std::lock_guard guard(FLock);
        auto known = FChildren.find(member.uniqueName);
        if (known != FChildren.end()) return InfosOf(known->second);
    }
    // A member of the last level has none, whatever count it came with; one
    // with a level below is read, whatever count (an estimate) it came with.
    const LevelInfo* below = LevelBelow(member.levelUniqueName);
    if (!below && LevelNamed(member.levelUniqueName)) return {};
    if (member.childCount == 0 && !below) return {};
    const long long belowCount = below ? KnownCount(*below) : -1;
    if (belowCount >= 0 && belowCount <= kWholeLevelLimit) {
        LevelMembers(*below);
        std::lock_guard guard(FLock);
        auto known = FChildren.find(member.uniqueName);
        if (known != FChildren.end()) return InfosOf(known->second);
    }
    std::lock_guard guard(FLock);
    std::vector<MemberInfo> infos = ReadChildren(member, below);
    // Fewer than the member said it has: the list was cut short.
    if (member.listed && member.childCount < kLargeCount && static_cast<long long>(infos.size()) < member.childCount)
        FSession->Fail("listed " + std::to_string(infos.size()) + " children of " + member.uniqueName +
                       ", which it said has " + std::to_string(member.childCount) +
                       " (its CHILDREN_CARDINALITY); the list is not complete");
    PutInHierarchyOrder(infos, "Hierarchize({" + FNames.ToServer(member.uniqueName) + ".Children})");
    Remember(infos);
    std::vector<std::string>& names = FChildren[member.uniqueName];
    names.clear();
    for (const MemberInfo& m : infos) names.push_back(m.uniqueName);
    NoteList("C" + member.uniqueName, names);
    return infos;
}

std::vector<MemberInfo> CubeContext::ReadChildren(const MemberInfo& member, const LevelInfo* below) {
    std::vector<MemberInfo> infos =
        ReadMembers({{"MEMBER_UNIQUE_NAME", FNames.ToServer(member.uniqueName)}, {"TREE_OP", "1"}});
    CheckListed(infos, "the children of " + member.uniqueName, *FSession, [&](const MemberInfo& m) {
        if (!m.parentUniqueName.empty() && m.parentUniqueName != member.uniqueName)
            return "a child of " + m.parentUniqueName;
        if (below && !m.levelUniqueName.empty() && !SameName(m.levelUniqueName, below->uniqueName))
            return "of the level " + m.levelUniqueName;
        return ParentContradiction(m, member.uniqueName);
    });
    for (MemberInfo& m : infos) {
        if (m.parentUniqueName.empty()) m.parentUniqueName = member.uniqueName;
        if (!below) continue;
        m.depth = below->depth;
        if (m.levelUniqueName.empty()) m.levelUniqueName = below->uniqueName;
    }
    return infos;
}

void CubeContext::CompleteLevel(const LevelInfo& level, std::vector<MemberInfo>& infos) {
    const auto real = [](long long n) { return n >= 0 && n < kLargeCount; };
    const LevelInfo* above = LevelAbove(level);
    std::vector<MemberInfo> parents;  // the level above, with what each says of its children
    if (above)
        if (auto read = FLevelMembers.find(above->uniqueName); read != FLevelMembers.end())
            parents = InfosOf(read->second);
    long long sum = 0;                            // the parents' children counts
    bool summed = false;                          // each parent gave one
    std::vector<const MemberInfo*> shortParents;  // those with fewer listed than they said
    std::vector<const MemberInfo*> longParents;   // those with more
    std::unordered_map<std::string, long long> under;
    std::unordered_map<std::string, long long> calculated;  // calculated children found by parent
    const auto tally = [&] {
        under = calculated;
        for (const MemberInfo& m : infos) ++under[m.parentUniqueName];
        sum = 0;
        summed = !parents.empty();
        shortParents.clear();
        longParents.clear();
        for (const MemberInfo& p : parents) {
            if (!p.listed || !real(p.childCount)) {
                summed = false;
                continue;
            }
            sum += p.childCount;
            if (under[p.uniqueName] < p.childCount) shortParents.push_back(&p);
            if (under[p.uniqueName] > p.childCount) longParents.push_back(&p);
        }
    };
    long long own = real(LevelCount(level)) ? LevelCount(level) : -1;
    long long calculatedCount = 0;
    const auto isShort = [&] {
        const auto n = static_cast<long long>(infos.size()) + calculatedCount;
        return n < own || (summed && n < sum) || !shortParents.empty();
    };
    tally();
    // More listed under a parent than it counts: a member its own list of
    // children lacks is no member of the cube (it would be an empty one).
    for (const MemberInfo* p : std::vector<const MemberInfo*>(longParents)) {
        std::unordered_set<std::string> byParent;
        for (const MemberInfo& c : ReadChildren(*p, &level)) byParent.insert(c.uniqueName);
        for (const MemberInfo& m : infos)
            if (m.parentUniqueName == p->uniqueName && !byParent.count(m.uniqueName))
                FSession->Fail("listed the member " + m.uniqueName + " among the members of the level " +
                               level.uniqueName + ", under " + p->uniqueName +
                               ", which does not list it among its children");
    }
    if (!isShort()) return;
    if (parents.empty() && above) {
        parents = ReadMembers({{"HIERARCHY_UNIQUE_NAME", above->hierarchy}, {"LEVEL_UNIQUE_NAME", above->uniqueName}});
        tally();
    }
    // Read on by parent: each list is short of no more than its own children.
    std::unordered_map<std::string, size_t> have;
    for (size_t i = 0; i < infos.size(); ++i) have.emplace(infos[i].uniqueName, i);
    std::unordered_set<std::string> readOn;  // the parents read on
    const auto readOnByParent = [&] {
        const std::vector<const MemberInfo*> toRead = shortParents;
        for (const MemberInfo* p : toRead) {
            if (!readOn.insert(p->uniqueName).second) continue;
            for (MemberInfo& c : ReadChildren(*p, &level)) {
                if (c.calculated) {
                    // Counted among the parent's children, but no member of the list.
                    ++calculated[p->uniqueName];
                    ++calculatedCount;
                    continue;
                }
                auto [at, added] = have.emplace(c.uniqueName, infos.size());
                if (added)
                    infos.push_back(std::move(c));
                else if (infos[at->second].parentUniqueName.empty())
                    infos[at->second].parentUniqueName = p->uniqueName;  // listed without its parent
            }
        }
        tally();
    };
    readOnByParent();
    if (!isShort()) return;
    // The counts read before may be out of date (a member removed on the
    // server since): they are read again once, and the list held to them.
    if (Recount(level, parents)) {
        own = real(LevelCount(level)) ? LevelCount(level) : -1;
        tally();
        readOnByParent();
        if (!isShort()) return;
    }
    std::string counts;
    if (own >= 0) counts = "its count of " + std::to_string(own);
    if (summed)
        counts += (counts.empty() ? "" : " and ") + ("of the " + std::to_string(sum) + " children its parents count");
    if (!shortParents.empty()) {
        const MemberInfo& p = *shortParents.front();  // one shows it
        counts += (counts.empty() ? "" : " ") +
                  ("(" + p.uniqueName + " counts " + std::to_string(p.childCount) +
                   (p.childCount == 1 ? " child, " : " children, ") + std::to_string(under[p.uniqueName]) + " listed)");
    }
    FSession->Fail("listed " + std::to_string(infos.size()) + " members of the level " + level.uniqueName +
                   ", short of " + counts + ", also when asked by parent; the list is not complete" +
                   (FCountsChanged ? ". The cube " + CubeReference() +
                                         " has changed on the server since it was opened: open it again to see it "
                                         "as it is now"
                                   : std::string()));
}

void CubeContext::NoteList(const std::string& key, const std::vector<std::string>& names) {
    auto before = FBefore.find(key);
    if (before == FBefore.end()) return;
    if (before->second != names) FChanged = true;
    FBefore.erase(before);
}

bool CubeContext::ReadAgain() {
    std::lock_guard guard(FLock);
    if (FLevelMembers.empty() && FChildren.empty()) return false;
    FBefore.clear();
    for (auto& [level, names] : FLevelMembers) FBefore["L" + level] = std::move(names);
    for (auto& [parent, names] : FChildren) FBefore.try_emplace("C" + parent, std::move(names));
    FLevelMembers.clear();
    FChildren.clear();
    FChildCounts.clear();
    FRecounted.clear();
    FChanged = false;
    ++FGeneration;
    return true;
}

bool CubeContext::MeasuresChanged() {
    std::unordered_set<std::string> now, then;
    for (const Row& row :
         FSession->Discover("MDSCHEMA_MEASURES", {{"CATALOG_NAME", FSession->Catalog()}, {"CUBE_NAME", FCubeName}}))
        now.insert(FoldName(row.Get("MEASURE_UNIQUE_NAME")));
    for (const MeasureInfo& m : FMeasureDetails) then.insert(FoldName(m.uniqueName));
    if (now == then) return false;
    std::lock_guard guard(FLock);
    FChanged = true;
    return true;
}

bool CubeContext::ChangedOnServer() const {
    std::lock_guard guard(FLock);
    return FChanged;
}

unsigned long long CubeContext::Generation() const {
    return FGeneration.load();
}

bool CubeContext::IsCalculated(const std::string& uniqueName) const {
    std::lock_guard guard(FLock);
    auto it = FInfos.find(uniqueName);
    return it != FInfos.end() && it->second.calculated;
}

std::optional<std::vector<std::string>> CubeContext::ChildNames(const std::string& uniqueName) {
    MemberInfo info;
    {
        std::lock_guard guard(FLock);
        auto it = FInfos.find(uniqueName);
        if (it == FInfos.end()) return std::nullopt;
        info = it->second;
    }
    std::vector<std::string> names;
    for (const MemberInfo& m : ChildrenOf(info)) names.push_back(m.uniqueName);
    if (names.empty()) return std::nullopt;  // a count of none may be the server's estimate
    return names;
}

long long CubeContext::KnownCount(const LevelInfo& level) const {
    std::lock_guard guard(FLock);
    if (auto read = FLevelMembers.find(level.uniqueName); read != FLevelMembers.end())
        return static_cast<long long>(read->second.size());
    long long count = LevelCount(level);
    if (auto parents = FChildCounts.find(level.uniqueName); parents != FChildCounts.end())
        count = std::max(count, parents->second);
    return count;
}

bool CubeContext::IsLastLevel(const std::string& levelUniqueName) const {
    return LevelNamed(levelUniqueName) && !LevelBelow(levelUniqueName);
}

const LevelInfo* CubeContext::LevelNamed(const std::string& uniqueName) const {
    for (const LevelInfo& l : FLevels)
        if (l.uniqueName == uniqueName) return &l;
    return nullptr;
}

const LevelInfo* CubeContext::LevelAbove(const LevelInfo& level) const {
    for (const LevelInfo& l : FLevels)
        if (l.hierarchy == level.hierarchy && l.depth + 1 == level.depth) return &l;
    return nullptr;
}

bool CubeContext::Known(const std::string& uniqueName) const {
    std::lock_guard guard(FLock);
    return FInfos.count(uniqueName) != 0;
}

void CubeContext::RefuseMember(const std::string& uniqueName) const {
    FSession->Fail("sent the member " + uniqueName + ", which the cube " + CubeReference() + " does not have");
}

DataSet CubeContext::Query(const std::string& statement, const std::vector<MemberInfo>* listed) {
    DataSet data = FSession->Execute(statement);
    CheckMembers(data, listed);
    return data;
}

// A member not seen before is looked for among its level's members (read
// whole when the level is small, as opening a member of the level above
// would), else by its name. Many of a large level are taken on their
// parents (their names without the last part, as the program names
// members), looked for the same way a level up: a large level is never read
// whole for this. The answer to a query of listed members is held to them
// (they are all the cube has of that set).
void CubeContext::CheckMembers(const DataSet& data, const std::vector<MemberInfo>* listed) {
    if (listed) {
        std::unordered_set<std::string> asked;
        for (const MemberInfo& m : *listed) asked.insert(m.uniqueName);
        for (const TupleMember& t : data.memberTable)
            if (const std::string name = FNames.ToClient(t.uniqueName); !asked.count(name)) RefuseMember(name);
        return;
    }
    std::map<const LevelInfo*, std::vector<std::string>> unseen;  // by level, the application's names
    for (const TupleMember& t : data.memberTable) {
        std::string name = FNames.ToClient(t.uniqueName);
        if (Known(name)) continue;
        const LevelInfo* level = LevelNamed(t.levelName);
        if (!level) RefuseMember(name);
        unseen[level].push_back(std::move(name));
    }
    for (auto& [level, names] : unseen) {
        const std::string missing = FirstMissing(*level, std::move(names));
        if (!missing.empty()) RefuseMember(missing);
    }
    // A member the cube has stays at its own level.
    for (const TupleMember& t : data.memberTable) {
        if (t.levelName.empty()) continue;
        const std::string name = FNames.ToClient(t.uniqueName);
        std::lock_guard guard(FLock);
        auto it = FInfos.find(name);
        if (it != FInfos.end() && !it->second.levelUniqueName.empty() &&
            !SameName(it->second.levelUniqueName, t.levelName))
            FSession->Fail("sent the member " + name + " as one of the level " + t.levelName +
                           ", which is of the level " + it->second.levelUniqueName);
    }
}

std::string CubeContext::FirstMissing(const LevelInfo& level, std::vector<std::string> names) {
    const auto dropKnown = [this](std::vector<std::string>& list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        list.erase(std::remove_if(list.begin(), list.end(), [this](const std::string& n) { return Known(n); }),
                   list.end());
    };
    dropKnown(names);
    if (names.empty()) return {};
    const LevelInfo* above = LevelAbove(level);
    const long long count = KnownCount(level);
    const bool small = count >= 0 && count <= kWholeLevelLimit;
    if (small || (names.size() > kMemberLookups && !above)) {
        LevelMembers(level);
        dropKnown(names);
        // What its level does not list (a calculated member) may still be the cube's.
        if (names.size() > kMemberLookups) return names.front();
    }
    if (names.size() <= kMemberLookups) {
        for (const std::string& name : names) {
            std::vector<MemberInfo> found = ReadMembers({{"MEMBER_UNIQUE_NAME", FNames.ToServer(name)}});
            found.erase(
                std::remove_if(found.begin(), found.end(), [&](const MemberInfo& m) { return m.uniqueName != name; }),
                found.end());
            if (found.empty()) return name;
            std::lock_guard guard(FLock);
            Remember(found);
        }
        return {};
    }
    std::map<std::string, std::string> children;  // parent -> the first of names below it
    for (const std::string& name : names) {
        const std::string parent = ParentName(name);
        if (parent.empty()) return name;
        children.try_emplace(parent, name);
    }
    std::vector<std::string> parents;
    for (const auto& [parent, child] : children) parents.push_back(parent);
    const std::string missing = FirstMissing(*above, std::move(parents));
    return missing.empty() ? std::string() : children[missing];
}

std::shared_ptr<Member> CubeContext::MemberFor(const MemberInfo& info) {
    std::lock_guard guard(FLock);
    auto& slot = FRegistry[info.uniqueName];
    if (auto live = slot.lock()) return live;
    auto member = std::make_shared<ServerMember>(shared_from_this(), info);
    slot = member;
    if (FRegistry.size() > FRegistryPruneAt) {
        for (auto it = FRegistry.begin(); it != FRegistry.end();)
            it = it->second.expired() ? FRegistry.erase(it) : ++it;
        FRegistryPruneAt = std::max<size_t>(4096, FRegistry.size() * 2);
    }
    return member;
}

std::shared_ptr<Member> CubeContext::MemberFor(const TupleMember& tuple) {
    MemberInfo info;
    {
        std::lock_guard guard(FLock);
        const std::string name = FNames.ToClient(tuple.uniqueName);
        auto it = FInfos.find(name);
        if (it != FInfos.end()) {
            info = it->second;
        } else {
            info.name = LastNamePart(tuple.uniqueName);
            info.uniqueName = name;
            info.caption = tuple.caption;
            info.levelUniqueName = tuple.levelName;
            info.depth = tuple.levelNumber;
            info.childCount = static_cast<int>(tuple.displayInfo & 0xFFFF);
            FInfos[name] = info;
        }
    }
    return MemberFor(info);
}

// ---- ServerCubeDef

ServerCubeDef::ServerCubeDef(std::shared_ptr<Session> session, const Row& cubeRow) : FName(cubeRow.Get("CUBE_NAME")) {
    FLastUpdate = cubeRow.Get("LAST_DATA_UPDATE");
    if (FLastUpdate.empty()) FLastUpdate = cubeRow.Get("LAST_SCHEMA_UPDATE");
    // "2024-06-30T12:00:00" as the program shows times: "2024-06-30 12:00:00".
    if (FLastUpdate.size() > 10 && FLastUpdate[10] == 'T') FLastUpdate[10] = ' ';
    FContext = std::make_shared<CubeContext>(std::move(session), FName);
}

Collection<Property> ServerCubeDef::Properties() const {
    return Collection<Property>({std::make_shared<Property>("LAST_DATA_UPDATE", Variant(FLastUpdate))});
}

Collection<Dimension> ServerCubeDef::Dimensions() const {
    std::lock_guard guard(FLock);
    if (!FLoaded) Load();
    return FDimensions;
}

const std::shared_ptr<CubeContext>& ServerCubeDef::Context() const {
    std::lock_guard guard(FLock);
    if (!FLoaded) Load();
    return FContext;
}

void ServerCubeDef::Load() const {
    Session& session = FContext->GetSession();
    const Pairs cube = {{"CATALOG_NAME", session.Catalog()}, {"CUBE_NAME", FName}};
    Rowset dims = session.Discover("MDSCHEMA_DIMENSIONS", cube);
    Rowset hierarchies = session.Discover("MDSCHEMA_HIERARCHIES", cube);
    Rowset levels = session.Discover("MDSCHEMA_LEVELS", cube);
    Rowset measureDetails = session.Discover("MDSCHEMA_MEASURES", cube);
    if (dims.empty()) session.Fail("has no dimensions for the cube [" + FName + "]");
    // Each listed once: a second row would show a dimension, level or measure twice.
    const auto once = [&](const Rowset& rows, const char* column, const char* what) {
        std::unordered_set<std::string> seen;
        for (const Row& r : rows)
            if (!seen.insert(FoldName(r.Get(column))).second)
                session.Fail("listed the " + std::string(what) + " " + r.Get(column) + " twice for the cube [" + FName +
                             "]");
    };
    once(dims, "DIMENSION_UNIQUE_NAME", "dimension");
    once(hierarchies, "HIERARCHY_UNIQUE_NAME", "hierarchy");
    once(levels, "LEVEL_UNIQUE_NAME", "level");
    once(measureDetails, "MEASURE_UNIQUE_NAME", "measure");

    // Dimensions in their ordinal order (servers list them by name).
    std::stable_sort(dims.begin(), dims.end(), [](const Row& a, const Row& b) {
        return ToNumber(a.Get("DIMENSION_ORDINAL"), 0) < ToNumber(b.Get("DIMENSION_ORDINAL"), 0);
    });
    std::stable_sort(hierarchies.begin(), hierarchies.end(), [](const Row& a, const Row& b) {
        return ToNumber(a.Get("HIERARCHY_ORDINAL"), 0) < ToNumber(b.Get("HIERARCHY_ORDINAL"), 0);
    });
    std::stable_sort(levels.begin(), levels.end(), [](const Row& a, const Row& b) {
        return ToNumber(a.Get("LEVEL_NUMBER"), 0) < ToNumber(b.Get("LEVEL_NUMBER"), 0);
    });

    NameMap names;
    std::vector<LevelInfo> levelInfos;
    std::map<std::string, int> hierarchyTypes;  // a hierarchy's dimension's type
    for (const Row& h : hierarchies) {
        names.AddHierarchy(h.Get("HIERARCHY_UNIQUE_NAME"), h.Get("ALL_MEMBER"));
        for (const Row& d : dims)
            if (d.Get("DIMENSION_UNIQUE_NAME") == h.Get("DIMENSION_UNIQUE_NAME"))
                hierarchyTypes[h.Get("HIERARCHY_UNIQUE_NAME")] = ToInt(d.Get("DIMENSION_TYPE"), 3);
    }
    for (const Row& l : levels) {
        LevelInfo info;
        info.hierarchy = l.Get("HIERARCHY_UNIQUE_NAME");
        info.uniqueName = l.Get("LEVEL_UNIQUE_NAME");
        info.name = l.Get("LEVEL_NAME");
        info.caption = l.Get("LEVEL_CAPTION");
        info.depth = ToInt(l.Get("LEVEL_NUMBER"), 0);
        info.cardinality = HeldCount(l.Get("LEVEL_CARDINALITY"));
        // The All type alone (1): others carry its bit among theirs (a
        // continent 0x2001, a country 0x2003, a product 0x1031).
        info.isAll = ToNumber(l.Get("LEVEL_TYPE"), 0) == 1;
        if (auto type = hierarchyTypes.find(info.hierarchy); type != hierarchyTypes.end())
            info.dimensionType = type->second;
        levelInfos.push_back(std::move(info));
    }
    // A hierarchy's levels lie at depths 0, 1, 2, ... in their order: numbers
    // that say otherwise (two levels at one depth, a gap) give way to it.
    std::map<std::string, std::vector<LevelInfo*>> byHierarchy;
    for (LevelInfo& l : levelInfos) byHierarchy[l.hierarchy].push_back(&l);
    for (auto& [hierarchy, list] : byHierarchy)
        for (size_t i = 0; i < list.size(); ++i) list[i]->depth = static_cast<int>(i);
    // Only a hierarchy's first level can be that of its All member: a level
    // below typed so is an ordinary one (a copy would drop it).
    for (LevelInfo& l : levelInfos)
        if (l.depth > 0) l.isAll = false;

    // The measures, in the cube's order, with what the measures rowset adds.
    std::string measuresHierarchy = "[Measures]";
    for (const Row& d : dims)
        if (d.Get("DIMENSION_TYPE") == "2" && !d.Get("DEFAULT_HIERARCHY").empty())
            measuresHierarchy = d.Get("DEFAULT_HIERARCHY");
    std::vector<MeasureInfo> details;
    std::vector<std::string> hidden;
    for (const Row& m : measureDetails) {
        details.push_back(
            {m.Get("MEASURE_UNIQUE_NAME"), ToInt(m.Get("MEASURE_AGGREGATOR"), 0), m.Get("DEFAULT_FORMAT_STRING")});
        if (IsFalse(m.Get("MEASURE_IS_VISIBLE"))) hidden.push_back(m.Get("MEASURE_UNIQUE_NAME"));
    }
    std::vector<MemberInfo> listed, measures;  // every measure the server lists; those shown
    for (const Row& row :
         session.Discover("MDSCHEMA_MEMBERS", {cube[0], cube[1], {"HIERARCHY_UNIQUE_NAME", measuresHierarchy}})) {
        MemberInfo m = InfoFromRow(row, names);
        for (const MeasureInfo& d : details)
            if (d.uniqueName == m.uniqueName && d.aggregator == 127) m.calculated = true;
        m.childCount = 0;
        listed.push_back(m);
        if (std::find(hidden.begin(), hidden.end(), m.uniqueName) == hidden.end()) measures.push_back(std::move(m));
    }
    CheckListed(listed, "the measures", session, [](const MemberInfo&) { return std::string(); });
    // A measure shown is one of the measures' members: one left out of them would be missing from the view.
    for (const MeasureInfo& d : details) {
        if (std::find(hidden.begin(), hidden.end(), d.uniqueName) != hidden.end()) continue;
        if (std::none_of(listed.begin(), listed.end(),
                         [&](const MemberInfo& m) { return SameName(m.uniqueName, d.uniqueName); }))
            session.Fail("did not list the measure " + d.uniqueName + " among the members of " + measuresHierarchy);
    }
    FContext->SetStructure(names, levelInfos, measures, details);
    // A cube whose data the server cannot read still lists its structure: a
    // first query finds out. Measures listed without ordinals take the order
    // in which that query names them: it names each of those shown, and may
    // name no other measure.
    const bool ordinals = EachHasAnOrdinal(measures);
    const std::string first = ordinals ? "{" + measuresHierarchy + ".DefaultMember}"
                                       : "AddCalculatedMembers({" + measuresHierarchy + ".Members})";
    const std::string statement = "SELECT " + first + " ON COLUMNS FROM " + FContext->CubeReference();
    const DataSet answer = session.Execute(statement);
    // The measures' members may hold measures the server keeps hidden, which
    // no rowset lists (a count of the facts, say): when the answer names
    // every measure listed, one more of the measures' hierarchy is such a
    // measure, and is left out.
    std::vector<MemberInfo> named = listed;
    if (!ordinals) {
        std::unordered_set<std::string> known, answered;
        for (const MemberInfo& m : listed) known.insert(m.uniqueName);
        for (const TupleMember& t : answer.memberTable) answered.insert(names.ToClient(t.uniqueName));
        const bool whole = std::all_of(measures.begin(), measures.end(),
                                       [&](const MemberInfo& m) { return answered.count(m.uniqueName) != 0; });
        for (const TupleMember& t : answer.memberTable) {
            std::string name = names.ToClient(t.uniqueName);
            if (!whole || known.count(name) || !SameName(ParentName(name), measuresHierarchy)) continue;
            MemberInfo hidden;
            hidden.uniqueName = std::move(name);
            named.push_back(std::move(hidden));
        }
    }
    FContext->CheckMembers(answer, &named);
    if (ordinals)
        SortByOrdinal(measures);
    else
        SortAsAnswered(measures, answer, statement, session, names);
    std::vector<std::string> order;
    for (const MemberInfo& m : measures) order.push_back(m.uniqueName);
    FContext->SetMeasureOrder(std::move(order));

    std::vector<std::shared_ptr<Dimension>> out;
    LevelInfo measuresLevel{measuresHierarchy,
                            measuresHierarchy + ".[MeasuresLevel]",
                            "MeasuresLevel",
                            "MeasuresLevel",
                            0,
                            static_cast<long long>(measures.size()),
                            false};
    for (const LevelInfo& l : levelInfos)
        if (l.hierarchy == measuresHierarchy) measuresLevel = l;
    auto measuresLevelObject = std::make_shared<ServerLevel>(FContext, measuresLevel, measures);
    out.push_back(std::make_shared<Dimension>(
        "Measures", measuresHierarchy, Collection<Property>({std::make_shared<Property>("DIMENSION_TYPE", Variant(2))}),
        Collection<Hierarchy>(
            {std::make_shared<Hierarchy>("Measures", measuresHierarchy, Collection<Level>({measuresLevelObject}))})));
    for (const Row& d : dims) {
        const std::string type = d.Get("DIMENSION_TYPE");
        const std::string& dimension = d.Get("DIMENSION_UNIQUE_NAME");
        // [Measures] is the measures whatever type a server gives it (MDX reserves the name).
        if (type == "2" || dimension == "[Measures]" || IsFalse(d.Get("DIMENSION_IS_VISIBLE"))) continue;
        // Each hierarchy is a dimension of its own to the program, named as
        // its members begin.
        for (const Row& h : hierarchies) {
            if (h.Get("DIMENSION_UNIQUE_NAME") != dimension || IsFalse(h.Get("HIERARCHY_IS_VISIBLE"))) continue;
            const std::string& unique = h.Get("HIERARCHY_UNIQUE_NAME");
            std::vector<std::shared_ptr<Level>> levelObjects;
            for (const LevelInfo& l : levelInfos)
                if (l.hierarchy == unique) levelObjects.push_back(std::make_shared<ServerLevel>(FContext, l));
            if (levelObjects.empty()) continue;
            std::string name = LastNamePart(unique);
            if (name == unique) name = h.Get("HIERARCHY_NAME");
            auto hierarchy = std::make_shared<Hierarchy>(name, unique, Collection<Level>(std::move(levelObjects)));
            Collection<Property> props({std::make_shared<Property>("DIMENSION_TYPE", Variant(ToInt(type, 3)))});
            out.push_back(
                std::make_shared<Dimension>(name, unique, std::move(props), Collection<Hierarchy>({hierarchy})));
        }
    }
    FDimensions = Collection<Dimension>(std::move(out));
    FLoaded = true;
}

}  // namespace cb::olap::xmla
