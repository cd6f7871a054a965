#pragma once
// The object model over an analysis server: cube definitions read when first
// used, and members read by level or by parent when first asked for, in the
// hierarchy's order (ServerProvider sends the statements, and has the members
// its answers name checked here). Unique names are the application's
// (NameMap).
//
// Ownership: the objects of a cube share its CubeContext (session, names,
// the members read so far); the context holds no object of the model, so
// nothing forms a cycle. Everything here may be used from several threads.
#include "olap/adomd/Provider.h"
#include "olap/xmla/NameMap.h"
#include "olap/xmla/XmlaSession.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace cb::olap::xmla {

struct MemberInfo {
    std::string name;
    std::string uniqueName;  // the application's form
    std::string caption;
    std::string levelUniqueName;
    std::string parentUniqueName;  // the application's form; empty at the top or when not known
    int depth = 0;
    int childCount = 0;      // as the server says (at most CubeContext::kLargeCount); -1: not known
    long long ordinal = -1;  // the server's MEMBER_ORDINAL; -1 when it gives none
    bool calculated = false;
    std::string expression;  // of a calculated member, when the server tells it
    bool listed = false;     // read from a member rowset: its children count is the server's word
};

struct LevelInfo {
    std::string hierarchy;  // the hierarchy's unique name
    std::string uniqueName;
    std::string name;
    std::string caption;
    int depth = 0;
    long long cardinality = -1;  // as the server says (at most CubeContext::kLargeCount); -1: not known
    bool isAll = false;          // the level of the All member
    int dimensionType = 3;       // the server's DIMENSION_TYPE of the level's dimension (1 time, 3 other, ...)
};

struct MeasureInfo {
    std::string uniqueName;
    int aggregator = 0;  // the server's MEASURE_AGGREGATOR: 1 sum, 2 count, 3 min, 4 max, 127 calculated, ...
    std::string formatString;
};

class CubeContext : public std::enable_shared_from_this<CubeContext> {
public:
    CubeContext(std::shared_ptr<Session> session, std::string cubeName);

    Session& GetSession() const { return *FSession; }
    const std::string& CubeName() const { return FCubeName; }
    // "[Cube]" for statements.
    std::string CubeReference() const;

    // Set once, when the cube definition is read.
    void SetStructure(NameMap names, std::vector<LevelInfo> levels, std::vector<MemberInfo> measures,
                      std::vector<MeasureInfo> measureDetails);
    const NameMap& Names() const { return FNames; }
    const std::vector<LevelInfo>& Levels() const { return FLevels; }
    const std::vector<MeasureInfo>& MeasureDetails() const { return FMeasureDetails; }
    // The level below, in the same hierarchy; null when it is the last.
    const LevelInfo* LevelBelow(const std::string& levelUniqueName) const;
    // The measures' unique names in the program's order (the first is the
    // one a view shows when it asks for the first), set when the cube
    // definition is read.
    void SetMeasureOrder(std::vector<std::string> names);
    std::vector<std::string> MeasureOrder() const;
    // Whether it is a level of the cube with none below it.
    bool IsLastLevel(const std::string& levelUniqueName) const;

    // Both in the hierarchy's order, whatever order the server lists them in.
    // A list that names a member twice, or one of another level or parent,
    // or one filed under a parent its unique name does not lie below, is
    // refused, and so is an answer about their order that leaves one out,
    // names one twice or names another (EOlapError naming it). A member of
    // the last level has no children, whatever count it came with.
    std::vector<MemberInfo> LevelMembers(const LevelInfo& level);
    std::vector<MemberInfo> ChildrenOf(const MemberInfo& member);
    // The unique names of the children of a member read before (whose
    // children are then read when not yet); none when the member is not
    // known or no child is.
    std::optional<std::vector<std::string>> ChildNames(const std::string& uniqueName);
    // How many members the level has, as far as is known: their number
    // once the level was read whole; else the larger of its own count and
    // the children counts of the level above, once that was read whole; -1
    // when neither says. At most kLargeCount.
    long long KnownCount(const LevelInfo& level) const;
    std::shared_ptr<Member> MemberFor(const MemberInfo& info);
    std::shared_ptr<Member> MemberFor(const TupleMember& tuple);
    // Every answer the program reads from the server comes through here: the
    // statement is sent, and an answer that names a member the cube does not
    // have is refused (EOlapError naming it). An answer to a query of just
    // the members listed (their order) may name only them.
    DataSet Query(const std::string& statement, const std::vector<MemberInfo>* listed = nullptr);
    // The check itself.
    void CheckMembers(const DataSet& data, const std::vector<MemberInfo>* listed = nullptr);

    // Forgets the member lists read so far, so that they are read again
    // when next needed (an answer that disagrees with them may come from a
    // cube changed on the server). False when none was read.
    bool ReadAgain();
    // Whether a list read since the last ReadAgain differs from the one it
    // replaced: the cube changed on the server.
    bool ChangedOnServer() const;
    // Whether the server lists other measures for the cube than it did
    // when it was opened (asked again): the cube changed on the server.
    bool MeasuresChanged();
    // Counts the ReadAgain calls: member objects read again once it moved.
    unsigned long long Generation() const;
    // Whether the member (the application's name) is known as a calculated one.
    bool IsCalculated(const std::string& uniqueName) const;

    // A count a server sends is held to this: a count past any real level
    // (a member list holds at most this many) means "large".
    static constexpr long long kLargeCount = 2147483647;
    // Levels up to this many members are read whole the first time a member
    // of the level above is opened (one request instead of one per parent).
    static constexpr long long kWholeLevelLimit = 2000;
    // An answer's members not seen before that are looked for one by one,
    // at most (of one level).
    static constexpr size_t kMemberLookups = 64;

private:
    // Puts infos in the hierarchy's order: by the server's MEMBER_ORDINAL
    // where it gives one to each, else as it answers a query of set (its own
    // expression of them, e.g. "Hierarchize({[Customer].[City].Members})"),
    // an answer that must name each of them once and none but them.
    void PutInHierarchyOrder(std::vector<MemberInfo>& infos, const std::string& set);
    std::vector<MemberInfo> ReadMembers(const Pairs& restrictions);
    // A level's list short of the counts the server gave (the level's own,
    // its parents' children) read on by parent, or refused naming them.
    void CompleteLevel(const LevelInfo& level, std::vector<MemberInfo>& infos);
    // The children of parent (a member of the level above below) as the
    // server lists them by parent, checked.
    std::vector<MemberInfo> ReadChildren(const MemberInfo& parent, const LevelInfo* below);
    // Notes a list read (key "L" or "C" and its level or parent) against
    // the one read before ReadAgain.
    void NoteList(const std::string& key, const std::vector<std::string>& names);
    void Remember(const std::vector<MemberInfo>& infos);
    std::vector<MemberInfo> InfosOf(const std::vector<std::string>& names) const;
    // The level's count: the server's, as read again last (FLock held).
    long long LevelCount(const LevelInfo& level) const;
    // Reads the level's count and the children counts of parents (the
    // level above) again, once until ReadAgain (FLock held); false when
    // done before. A count that differs says the cube changed on the server.
    bool Recount(const LevelInfo& level, std::vector<MemberInfo>& parents);
    const LevelInfo* LevelNamed(const std::string& uniqueName) const;
    const LevelInfo* LevelAbove(const LevelInfo& level) const;
    bool Known(const std::string& uniqueName) const;
    // The first of names (of members of level) the cube does not have; empty
    // when it has them all.
    std::string FirstMissing(const LevelInfo& level, std::vector<std::string> names);
    [[noreturn]] void RefuseMember(const std::string& uniqueName) const;

    std::shared_ptr<Session> FSession;
    std::string FCubeName;
    NameMap FNames;
    std::vector<LevelInfo> FLevels;
    std::vector<MeasureInfo> FMeasureDetails;

    mutable std::mutex FLock;
    std::unordered_map<std::string, MemberInfo> FInfos;             // by unique name
    std::map<std::string, std::vector<std::string>> FLevelMembers;  // level -> members, in order
    std::map<std::string, std::vector<std::string>> FChildren;      // parent -> children, in order
    std::map<std::string, long long> FChildCounts;  // level -> its parents' children counts, once they were read whole
    std::unordered_map<std::string, std::weak_ptr<Member>> FRegistry;  // live member objects
    size_t FRegistryPruneAt = 4096;
    std::map<std::string, std::vector<std::string>> FBefore;  // the lists forgotten by ReadAgain
    bool FChanged = false;
    std::map<std::string, long long> FCounts;    // level -> its count as read again
    std::unordered_set<std::string> FRecounted;  // the levels whose counts were read again since ReadAgain
    bool FCountsChanged = false;                 // a count read again differed
    std::vector<std::string> FMeasureOrder;
    std::atomic<unsigned long long> FGeneration{0};
};

class ServerCubeDef : public CubeDef {
public:
    ServerCubeDef(std::shared_ptr<Session> session, const Row& cubeRow);
    std::string Name() const override { return FName; }
    Collection<Dimension> Dimensions() const override;
    Collection<Property> Properties() const override;

    // Reads the cube's structure when not done yet; throws EOlapError.
    const std::shared_ptr<CubeContext>& Context() const;

private:
    void Load() const;

    std::string FName;
    std::string FLastUpdate;
    mutable std::mutex FLock;
    mutable bool FLoaded = false;
    mutable std::shared_ptr<CubeContext> FContext;
    mutable Collection<Dimension> FDimensions;
};

}  // namespace cb::olap::xmla
