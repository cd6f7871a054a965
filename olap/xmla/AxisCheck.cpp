#include "olap/xmla/AxisCheck.h"

#include "olap/engine/NameFold.h"
#include "olap/xmla/ServerCube.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cb::olap::xmla {

namespace {

using Tuple = std::vector<std::string>;  // member names as the server is sent them

// A set spelt out beyond this many members is not checked tuple by tuple.
constexpr size_t kMaxSpeltMembers = 4000000;

bool IsFunction(const mdx::Node& node, const char* name) {
    return cb::rtl::SameText(node.text, name);
}

// Whether the name is a hierarchy's or a level's rather than a member's.
bool NamesALevel(const CubeContext& context, const std::string& serverName) {
    for (const LevelInfo& l : context.Levels())
        if (SameName(l.uniqueName, serverName) || SameName(l.hierarchy, serverName)) return true;
    return false;
}

std::string Key(const Tuple& tuple) {
    std::string key;
    for (const std::string& name : tuple) key += FoldName(name) + '\n';
    return key;
}

// What a set expects beside its tuples.
struct TShape {
    bool ordered = true;      // in the order spelt (else the server's order)
    bool calculated = false;  // the server may add calculated members
};

// The level a set of a level's members names (its unique name, or a
// hierarchy's levels(n)); null for another.
const LevelInfo* LevelOf(const CubeContext& context, const mdx::Node& node) {
    std::string name;
    int depth = -1;
    if (node.kind == mdx::NodeKind::Name) {
        name = context.Names().ToServer(node.NameText());
    } else if (node.kind == mdx::NodeKind::Method && IsFunction(node, "levels") && node.args.size() == 1 &&
               node.args[0]->kind == mdx::NodeKind::Number && node.target->kind == mdx::NodeKind::Name) {
        name = context.Names().ToServer(node.target->NameText());
        depth = static_cast<int>(node.args[0]->number);
        if (depth != node.args[0]->number) return nullptr;
    } else {
        return nullptr;
    }
    for (const LevelInfo& l : context.Levels()) {
        if (depth < 0 && SameName(l.uniqueName, name)) return &l;
        if (depth >= 0 && SameName(l.hierarchy, name) && l.depth == depth) return &l;
    }
    return nullptr;
}

// The tuples of a set spelt out member by member, in order, a member's
// children and a level's members as read from the server; none when the
// server computes the set otherwise (or it is too large to spell here).
// The shape says what else the answer may hold: where children or a
// level's members stand, or a set is put in the hierarchy's order, the
// order is the server's; AddCalculatedMembers may add calculated members.
std::optional<std::vector<Tuple>> SpeltOut(CubeContext& context, const mdx::Node& node, TShape& shape) {
    switch (node.kind) {
    case mdx::NodeKind::Method: {
        // One tuple of a set by its place, x.Item(n), or one member of x's
        // members, x.Members(n): the n-th measure is the program's n-th,
        // whichever the server lists there.
        const bool memberAt = IsFunction(node, "members") && node.hasParens;
        if ((IsFunction(node, "item") || memberAt) && node.hasParens && node.args.size() == 1 &&
            node.args[0]->kind == mdx::NodeKind::Number) {
            const double at = node.args[0]->number;
            if (at < 0 || at != static_cast<double>(static_cast<size_t>(at))) return std::nullopt;
            const mdx::Node& of = *node.target;
            const auto measures = [&](const mdx::Node& n) {
                return n.kind == mdx::NodeKind::Name && SameName(n.NameText(), "[Measures]");
            };
            std::vector<Tuple> tuples;
            if (memberAt ? measures(of)
                         : of.kind == mdx::NodeKind::Method && IsFunction(of, "members") && !of.hasParens &&
                               measures(*of.target)) {
                for (const std::string& m : context.MeasureOrder())
                    tuples.push_back(Tuple{context.Names().ToServer(m)});
            } else if (memberAt) {
                return std::nullopt;
            } else {
                TShape inner;
                std::optional<std::vector<Tuple>> all = SpeltOut(context, of, inner);
                if (!all || inner.calculated) return std::nullopt;
                tuples = std::move(*all);
            }
            if (static_cast<size_t>(at) >= tuples.size()) return std::nullopt;
            return std::vector<Tuple>{tuples[static_cast<size_t>(at)]};
        }
        if (IsFunction(node, "members") && !node.hasParens) {
            // A level's members, whatever its size and whatever count the
            // server gave it: each is looked for in a hash of those read.
            const LevelInfo* level = LevelOf(context, *node.target);
            if (!level) return std::nullopt;
            shape.ordered = false;
            std::vector<Tuple> tuples;
            for (const MemberInfo& m : context.LevelMembers(*level))
                tuples.push_back(Tuple{context.Names().ToServer(m.uniqueName)});
            return tuples;
        }
        if (!IsFunction(node, "children") || node.hasParens || node.target->kind != mdx::NodeKind::Name)
            return std::nullopt;
        const std::string parent = context.Names().ToClient(context.Names().ToServer(node.target->NameText()));
        std::optional<std::vector<std::string>> children = context.ChildNames(parent);
        if (!children) return std::nullopt;
        shape.ordered = false;
        std::vector<Tuple> tuples;
        for (const std::string& c : *children) tuples.push_back(Tuple{context.Names().ToServer(c)});
        return tuples;
    }
    case mdx::NodeKind::Name: {
        if (node.parts.size() < 2) return std::nullopt;  // a dimension stands for its default member
        std::string name = context.Names().ToServer(mdx::NameText(node.parts));
        if (NamesALevel(context, name)) return std::nullopt;
        return std::vector<Tuple>{Tuple{std::move(name)}};
    }
    case mdx::NodeKind::Braces: {
        std::vector<Tuple> all;
        size_t members = 0;
        for (const mdx::NodePtr& element : node.args) {
            std::optional<std::vector<Tuple>> part = SpeltOut(context, *element, shape);
            if (!part) return std::nullopt;
            for (Tuple& t : *part) {
                if (!all.empty() && t.size() != all.front().size()) return std::nullopt;
                members += t.size();
                if (members > kMaxSpeltMembers) return std::nullopt;
                all.push_back(std::move(t));
            }
        }
        return all;
    }
    case mdx::NodeKind::Binary: {
        if (node.text != "*") return std::nullopt;
        std::optional<std::vector<Tuple>> left = SpeltOut(context, *node.args[0], shape);
        if (!left) return std::nullopt;
        std::optional<std::vector<Tuple>> right = SpeltOut(context, *node.args[1], shape);
        if (!right) return std::nullopt;
        if (left->empty() || right->empty()) return std::vector<Tuple>();
        const long double size = static_cast<long double>(left->size()) * static_cast<long double>(right->size()) *
                                 static_cast<long double>(left->front().size() + right->front().size());
        if (size > kMaxSpeltMembers) return std::nullopt;
        std::vector<Tuple> crossed;
        crossed.reserve(left->size() * right->size());
        for (const Tuple& l : *left)
            for (const Tuple& r : *right) {
                Tuple t = l;
                t.insert(t.end(), r.begin(), r.end());
                crossed.push_back(std::move(t));
            }
        return crossed;
    }
    case mdx::NodeKind::Call: {
        if ((IsFunction(node, "hierarchize") || IsFunction(node, "addcalculatedmembers")) && node.args.size() == 1) {
            std::optional<std::vector<Tuple>> inner = SpeltOut(context, *node.args[0], shape);
            if (!inner) return std::nullopt;
            shape.ordered = false;
            if (IsFunction(node, "addcalculatedmembers")) shape.calculated = true;
            return inner;
        }
        if (IsFunction(node, "union") && node.args.size() == 2) {
            // Each tuple once, where it first stands.
            std::vector<Tuple> all;
            std::unordered_map<std::string, int> seen;
            for (const mdx::NodePtr& part : node.args) {
                std::optional<std::vector<Tuple>> tuples = SpeltOut(context, *part, shape);
                if (!tuples) return std::nullopt;
                for (Tuple& t : *tuples) {
                    if (!all.empty() && t.size() != all.front().size()) return std::nullopt;
                    if (seen.emplace(Key(t), 0).second) all.push_back(std::move(t));
                }
            }
            return all;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::string Text(const CubeContext& context, const Tuple& tuple) {
    if (tuple.size() == 1) return "the member " + context.Names().ToClient(tuple[0]);
    std::string text = "the tuple (";
    for (size_t k = 0; k < tuple.size(); ++k) text += (k ? ", " : "") + context.Names().ToClient(tuple[k]);
    return text + ")";
}

}  // namespace

bool MayRepeat(const mdx::Node& set) {
    switch (set.kind) {
    case mdx::NodeKind::Name:
        return false;
    case mdx::NodeKind::Braces: {
        // One set, or names each given once; two sets may share a tuple.
        if (set.args.size() == 1) return MayRepeat(*set.args[0]);
        std::unordered_map<std::string, int> names;
        for (const mdx::NodePtr& element : set.args)
            if (element->kind != mdx::NodeKind::Name || !names.emplace(FoldName(element->NameText()), 0).second)
                return true;
        return false;
    }
    case mdx::NodeKind::Binary:
        return set.text != "*" || MayRepeat(*set.args[0]) || MayRepeat(*set.args[1]);
    case mdx::NodeKind::Method:
        // A level's or a dimension's members, a member's children, one item.
        if (IsFunction(set, "members") || IsFunction(set, "allmembers") || IsFunction(set, "children") ||
            IsFunction(set, "item"))
            return false;
        return true;
    case mdx::NodeKind::Call:
        if (IsFunction(set, "union") || IsFunction(set, "distinct")) return set.args.size() > 2;
        if (IsFunction(set, "hierarchize") || IsFunction(set, "addcalculatedmembers"))
            return set.args.empty() || MayRepeat(*set.args[0]);
        if (IsFunction(set, "crossjoin"))
            return set.args.size() != 2 || MayRepeat(*set.args[0]) || MayRepeat(*set.args[1]);
        return true;
    default:
        return true;
    }
}

void CheckAxis(CubeContext& context, const mdx::Node& set, int ourAxis, const DataSet& answer, const AxisData& axis) {
    const std::string where = ourAxis == 0 ? "the columns" : "the rows";
    const Session& session = context.GetSession();
    std::vector<Tuple> answered;
    answered.reserve(axis.positions);
    for (size_t p = 0; p < axis.positions; ++p) {
        Tuple t;
        for (int k = 0; k < axis.dims; ++k)
            t.push_back(answer.memberTable[axis.members[p * static_cast<size_t>(axis.dims) + size_t(k)]].uniqueName);
        answered.push_back(std::move(t));
    }
    TShape shape;
    const std::optional<std::vector<Tuple>> spelt = SpeltOut(context, set, shape);
    const bool ordered = shape.ordered;
    if (!spelt) {
        if (MayRepeat(set)) return;
        std::unordered_map<std::string, size_t> seen;
        for (const Tuple& t : answered)
            if (!seen.emplace(Key(t), 0).second) session.Fail("sent " + Text(context, t) + " twice on " + where);
        return;
    }
    // Each tuple as often as asked for, every one asked for, in the order asked.
    std::unordered_map<std::string, long long> left;  // asked for less sent so far
    for (const Tuple& t : *spelt) ++left[Key(t)];
    for (const Tuple& t : answered) {
        auto it = left.find(Key(t));
        if (it == left.end() && shape.calculated && std::any_of(t.begin(), t.end(), [&](const std::string& m) {
                return context.IsCalculated(context.Names().ToClient(m));
            }))
            continue;  // a calculated member the set asks the server to add
        if (it == left.end())
            session.Fail("sent " + Text(context, t) + " on " + where + ", where it was not asked for");
        if (--it->second < 0) session.Fail("sent " + Text(context, t) + " twice on " + where);
    }
    for (const Tuple& t : *spelt)
        if (left[Key(t)] > 0) session.Fail("left " + Text(context, t) + " out of " + where);
    for (size_t p = 0; ordered && p < answered.size(); ++p)
        if (Key(answered[p]) != Key((*spelt)[p]))
            session.Fail("sent " + where + " out of the order asked for: " + Text(context, answered[p]) + " where " +
                         Text(context, (*spelt)[p]) + " was asked for");
}

}  // namespace cb::olap::xmla
