/*
 * Checks the stored fields of a CubeData and fills in the fields derived from them. CheckCube
 * checks cube-wide names and limits, then each dimension through CheckDimension (levels, member
 * pre-order, sibling name clashes, fact keys naming leaves), then the value columns, and throws
 * EOlapError on the first problem found. Fact columns are first checked by branch-free scans
 * (LeafMask with FactKeysAreLeaves, FactValuesAreValid), and facts are walked one by one only when
 * a scan fails, to name the bad one; FactScan::Done skips both. FillDerived assumes a cube that
 * passed CheckCube, and NarrowFacts recodes its fact columns into the narrowest layouts.
 */
#include "olap/engine/CubeCheck.h"

#include "olap/engine/NameFold.h"
#include "olap/engine/OlapError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace cb::olap {

namespace {

// Never returns: the message is "context: what", or just what when context is empty.
[[noreturn]] void Fail(const std::string& context, const std::string& what) {
    throw EOlapError(context.empty() ? what : context + ": " + what);
}

std::string Quote(const std::string& s) {
    return QuoteText(s);
}

void CheckText(const std::string& text, const std::string& what, const std::string& context) {
    if (text.size() > kMaxTextLength)
        Fail(context, what + " is longer than " + std::to_string(kMaxTextLength) + " characters");
}

void CheckFormat(const std::string& format, const std::string& what, const std::string& context) {
    if (format.size() > kMaxFormatLength)
        Fail(context, what + " is longer than " + std::to_string(kMaxFormatLength) + " characters");
}

// keys is null when the cube holds no facts; then only the levels and members are checked.
void CheckDimension(const DimensionData& dim, size_t factCount, const FactKeyColumn* keys, FactScan scan,
                    const std::string& context) {
    const std::string where = "dimension " + Quote(dim.name);
    if (dim.levels.empty()) Fail(context, where + " has no levels");
    if (dim.levels.size() > kMaxLevels)
        Fail(context, where + " has more than " + std::to_string(kMaxLevels) + " levels");
    if (dim.levels.size() < 2) Fail(context, where + " has no level below (All)");
    // Level names match without regard to case: folded name -> level.
    std::unordered_map<std::string, size_t> levelNames;
    for (size_t l = 0; l < dim.levels.size(); ++l) {
        const LevelData& lv = dim.levels[l];
        // Each level's depth must equal its index, so FillDerived can index levels by a member's
        // depth.
        if (lv.depth != l)
            Fail(context, where + ": level " + std::to_string(l) + " has depth " + std::to_string(lv.depth));
        if (l == 0) {
            if (lv.name != "(All)")
                Fail(context, where + ": the level at depth 0 must be named \"(All)\", not " + Quote(lv.name));
        } else {
            CheckName(lv.name, "level", context + ": " + where);
            // "All" would name the (All) member in [Dim].[All].
            if (lv.name == "(All)" || SameName(lv.name, "All"))
                Fail(context, where + ": level name " + Quote(lv.name) + " is reserved");
        }
        // The map keeps the first level with each folded name, so a clash message quotes the
        // earlier spelling first.
        auto [level, added] = levelNames.emplace(FoldName(lv.name), l);
        if (!added) Fail(context, where + ": " + SameNameText("level", dim.levels[level->second].name, lv.name));
        CheckText(lv.caption, where + ": caption of level " + Quote(lv.name), context);
    }

    const size_t n = dim.members.size();
    if (n == 0) Fail(context, where + " has no (All) member");
    if (n > kMaxMembers) Fail(context, where + " has more than " + std::to_string(kMaxMembers) + " members");
    const MemberData& all = dim.members[0];
    if (all.parent != kNoMember || all.depth != 0)
        Fail(context, where + ": member 0 is not the (All) member at depth 0");
    if (all.name != "All") Fail(context, where + ": the (All) member must be named \"All\", not " + Quote(all.name));

    // With levels (All), Country, City this is 2, the only depth that fact keys may name.
    const uint16_t leafDepth = static_cast<uint16_t>(dim.levels.size() - 1);
    // Pre-order: the parent of member i is i-1 or one of i-1's ancestors.
    std::vector<MemberId> stack{0};
    std::vector<uint8_t> hasChild(n, 0);
    // Sibling names must differ, also in more than letter case: key is
    // parent id + folded name.
    std::unordered_map<std::string, MemberId> siblingKeys;
    siblingKeys.reserve(n);
    for (size_t i = 1; i < n; ++i) {
        const MemberData& m = dim.members[i];
        const std::string mwhere = where + ", member " + std::to_string(i) + " " + Quote(m.name);
        // parent < i means the parent was already checked, so its depth on the next test is known
        // to be valid.
        if (m.parent == kNoMember || m.parent >= i) Fail(context, mwhere + " has an invalid parent");
        if (m.depth == 0 || m.depth > leafDepth)
            Fail(context, mwhere + " has an invalid level depth " + std::to_string(m.depth));
        if (m.depth != dim.members[m.parent].depth + 1) Fail(context, mwhere + " is not one level below its parent");
        while (!stack.empty() && stack.back() != m.parent) stack.pop_back();
        if (stack.empty()) Fail(context, mwhere + " is out of hierarchy order");
        stack.push_back(static_cast<MemberId>(i));
        hasChild[m.parent] = 1;
        CheckName(m.name, "member", context + ": " + where);
        CheckText(m.caption, mwhere + ": caption", context);
        // Key "parent id/folded name", e.g. "1/boston", so only children of the same parent can
        // clash.
        std::string key = std::to_string(m.parent);
        key += '/';
        key += FoldName(m.name);
        auto [sibling, added] = siblingKeys.emplace(std::move(key), static_cast<MemberId>(i));
        if (!added) {
            const std::string& other = dim.members[sibling->second].name;
            Fail(context, mwhere + " has the same name as a sibling" +
                              (other == m.name ? std::string()
                                               : ", " + Quote(other) + " (names match without regard to letter case)"));
        }
    }
    // A dimension that holds only its (All) member passes: n > 1 exempts it. Otherwise every
    // childless member must sit at the leaf depth.
    for (size_t i = 0; i < n; ++i)
        if (!hasChild[i] && dim.members[i].depth != leafDepth && n > 1)
            Fail(context,
                 where + ": member " + Quote(dim.members[i].name) + " has no children but is not at the deepest level");

    if (keys) {
        if (keys->size() != factCount)
            Fail(context, where + ": the fact key column holds " + std::to_string(keys->size()) + " values for " +
                              std::to_string(factCount) + " facts");
        // The fast mask scan runs first; the per-fact loop below runs only when it fails, to
        // report the first bad fact.
        if (scan == FactScan::Done || FactKeysAreLeaves(keys->data(), keys->width(), factCount, LeafMask(dim))) return;
        for (size_t f = 0; f < factCount; ++f) {
            const MemberId id = (*keys)[f];
            if (id >= n || dim.members[id].depth != leafDepth)
                Fail(context, where + ": fact " + std::to_string(f) + " refers to member " + std::to_string(id) +
                                  ", which is not a leaf member");
        }
    }
}

}  // namespace

// Bytes 0x00 to 0x1F and 0x7F become "\x" plus two upper-case hex digits, e.g. byte 27 becomes
// "\x1B". Every other byte, including bytes of 0x80 and up, is copied unchanged.
std::string QuoteText(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// first is the name seen earlier and second the new one. Identical spellings give "appears twice";
// otherwise the message says the names differ only in letter case.
std::string SameNameText(const std::string& kind, const std::string& first, const std::string& second) {
    if (first == second) return kind + " " + Quote(second) + " appears twice";
    return kind + " " + Quote(second) + " has the same name as " + Quote(first) +
           " (names match without regard to letter case)";
}

// The checks run in order: empty, too long (quoting only the first 40 bytes), then each byte for
// brackets, dots and control characters.
void CheckName(const std::string& name, const std::string& kind, const std::string& context) {
    if (name.empty()) Fail(context, "a " + kind + " name is empty");
    if (name.size() > kMaxNameLength)
        Fail(context, kind + " name " + Quote(name.substr(0, 40) + "...") + " is longer than " +
                          std::to_string(kMaxNameLength) + " characters");
    for (unsigned char c : name) {
        if (c == '[' || c == ']' || c == '.')
            Fail(context, kind + " name " + Quote(name) + " must not contain \"[\", \"]\" or \".\"");
        if (c < 0x20 || c == 0x7f)
            Fail(context, kind + " name " + Quote(name) + " must not contain control characters");
    }
}

// A cube with no dimensions passes, but it must have at least one measure.
void CheckCube(const CubeData& cube, const std::string& context, FactScan scan) {
    CheckName(cube.name, "cube", context);
    CheckText(cube.lastDataUpdate, "last data update", context);
    if (cube.dimensions.size() > kMaxDimensions)
        Fail(context, "more than " + std::to_string(kMaxDimensions) + " dimensions");
    if (cube.measures.empty()) Fail(context, "the cube has no measures");
    if (cube.measures.size() > kMaxMeasures) Fail(context, "more than " + std::to_string(kMaxMeasures) + " measures");
    if (cube.calculatedMembers.size() > kMaxCalculatedMembers)
        Fail(context, "more than " + std::to_string(kMaxCalculatedMembers) + " calculated members");
    if (cube.factCount > kMaxFacts) Fail(context, "more than " + std::to_string(kMaxFacts) + " facts");

    // Names match without regard to case: folded name -> name as written.
    std::unordered_map<std::string, std::string> names;
    // Dimension names must be unique ignoring case, and none may fold to the same name as
    // "Measures".
    for (const DimensionData& d : cube.dimensions) {
        CheckName(d.name, "dimension", context);
        if (SameName(d.name, "Measures")) Fail(context, "dimension name " + Quote(d.name) + " is reserved");
        auto [other, added] = names.emplace(FoldName(d.name), d.name);
        if (!added) Fail(context, SameNameText("dimension", other->second, d.name));
    }
    // Measures and calculated members share one namespace, separate from the dimensions', so a
    // measure may reuse a dimension's name. A calculated member that clashes is also reported as a
    // "measure".
    names.clear();
    for (const MeasureData& m : cube.measures) {
        CheckName(m.name, "measure", context);
        CheckFormat(m.formatString, "format string of measure " + Quote(m.name), context);
        if (m.aggregation > Aggregation::Max) Fail(context, "measure " + Quote(m.name) + " has an unknown aggregation");
        auto [other, added] = names.emplace(FoldName(m.name), m.name);
        if (!added) Fail(context, SameNameText("measure", other->second, m.name));
    }
    for (const CalculatedMemberData& c : cube.calculatedMembers) {
        CheckName(c.name, "calculated member", context);
        CheckText(c.expression, "expression of " + Quote(c.name), context);
        CheckFormat(c.formatString, "format string of " + Quote(c.name), context);
        if (c.expression.empty()) Fail(context, "calculated member " + Quote(c.name) + " has no expression");
        auto [other, added] = names.emplace(FoldName(c.name), c.name);
        if (!added) Fail(context, SameNameText("measure", other->second, c.name));
    }

    // Any fact data at all, or a non-zero count, requires exactly one key column per dimension and
    // one value column per measure. A cube with zero facts and no columns skips all fact checks.
    const bool factsPresent = !cube.factKeys.empty() || !cube.factValues.empty() || cube.factCount;
    if (factsPresent && cube.factKeys.size() != cube.dimensions.size())
        Fail(context, "there are " + std::to_string(cube.factKeys.size()) + " fact key columns for " +
                          std::to_string(cube.dimensions.size()) + " dimensions");
    if (factsPresent && cube.factValues.size() != cube.measures.size())
        Fail(context, "there are " + std::to_string(cube.factValues.size()) + " fact value columns for " +
                          std::to_string(cube.measures.size()) + " measures");
    for (size_t d = 0; d < cube.dimensions.size(); ++d)
        CheckDimension(cube.dimensions[d], cube.factCount, factsPresent ? &cube.factKeys[d] : nullptr, scan, context);
    for (size_t m = 0; m < cube.factValues.size(); ++m) {
        const FactValueColumn& values = cube.factValues[m];
        if (values.size() != cube.factCount)
            Fail(context, "the value column of measure " + Quote(cube.measures[m].name) + " holds " +
                              std::to_string(values.size()) + " values for " + std::to_string(cube.factCount) +
                              " facts");
        // As with keys, the fast scan runs first; the per-value loop runs only to find the first
        // bad value.
        if (scan == FactScan::Done || FactValuesAreValid(values)) continue;
        for (size_t f = 0; f < values.size(); ++f)
            if (!IsValidFactValue(values[f]))
                Fail(context, "fact " + std::to_string(f) + " of measure " + Quote(cube.measures[m].name) +
                                  " is not a number of at most 1e15 in magnitude");
    }
}

// NaN stands for null and always passes; an infinity fails because its magnitude exceeds
// kMaxFactValue.
bool IsValidFactValue(double value) {
    return std::isnan(value) || std::fabs(value) <= kMaxFactValue;
}

// The two scans below go over every fact of a cube as it opens: they run
// without a branch per fact, and the caller finds the culprit only when one
// fails.
bool FactValuesAreValid(const double* values, size_t n) {
    bool ok = true;
    // A NaN is not greater than anything.
    for (size_t i = 0; i < n; ++i) ok &= !(std::fabs(values[i]) > kMaxFactValue);
    return ok;
}

// Size is max(members + 1, 256^width) for key widths below 4, e.g. max(201, 256) = 256 for 200
// members and width 1. So every id a narrow key can hold indexes the mask directly, and there is
// always at least one trailing 0 entry.
std::vector<uint8_t> LeafMask(const DimensionData& dim) {
    const size_t members = dim.members.size();
    const unsigned width = KeyWidthFor(members);
    std::vector<uint8_t> leaves(std::max(members + 1, width < 4 ? size_t(1) << (8 * width) : 0), 0);
    // Without a level below (All) the mask stays all zero, so any fact key fails.
    if (dim.levels.size() < 2) return leaves;
    const size_t leafDepth = dim.levels.size() - 1;
    for (size_t i = 0; i < members; ++i) leaves[i] = dim.members[i].depth == leafDepth;
    return leaves;
}

// A width other than 8 means whole numbers, which always pass, so only double columns are scanned.
bool FactValuesAreValid(const FactValueColumn& column) {
    return column.layout().width != 8 || FactValuesAreValid(static_cast<const double*>(column.data()), column.size());
}

namespace {

// Four keys a step, each looked up where Entry says, into four results:
// the look-ups do not wait for one another. Kept scalar: vectors have no
// byte gather here, and emulating one costs more than the look-ups.
template <class T, class Entry>
[[gnu::optimize("no-tree-vectorize")]] bool KeysAreLeaves(const T* keys, size_t n, const uint8_t* leaf, Entry entry) {
    // Four independent accumulators: a 0 in any of them makes the result false. The tail of up to
    // three keys goes into a.
    unsigned a = 1, b = 1, c = 1, d = 1;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        a &= leaf[entry(keys[i])];
        b &= leaf[entry(keys[i + 1])];
        c &= leaf[entry(keys[i + 2])];
        d &= leaf[entry(keys[i + 3])];
    }
    for (; i < n; ++i) a &= leaf[entry(keys[i])];
    return (a & b & c & d) != 0;
}

// For 1- and 2-byte keys whose mask covers every value of T, no clamp is needed. Otherwise ids are
// clamped to the last entry, which lies past the members and holds 0, so out-of-range ids count as
// non-leaves.
template <class T>
bool KeysAreLeaves(const T* keys, size_t n, const std::vector<uint8_t>& leaves) {
    // A mask with an entry for every id of T needs no bound; else an id
    // past the members reads the last entry, which is past them too.
    if (sizeof(T) < 4 && leaves.size() > std::numeric_limits<T>::max())
        return KeysAreLeaves(keys, n, leaves.data(), [](T id) { return size_t(id); });
    const size_t last = leaves.size() - 1;
    return KeysAreLeaves(keys, n, leaves.data(), [last](T id) { return std::min(size_t(id), last); });
}

}  // namespace

bool FactKeysAreLeaves(const void* keys, unsigned width, size_t n, const std::vector<uint8_t>& leaves) {
    // An empty mask marks no leaf, so only an empty column passes.
    if (leaves.empty()) return n == 0;
    if (width == 1) return KeysAreLeaves(static_cast<const uint8_t*>(keys), n, leaves);
    if (width == 2) return KeysAreLeaves(static_cast<const uint16_t*>(keys), n, leaves);
    // Any width other than 1 or 2 is read as 4-byte MemberId keys.
    return KeysAreLeaves(static_cast<const MemberId*>(keys), n, leaves);
}

// Children and level member lists are cleared first, so running this again rebuilds them rather
// than appending duplicates.
void FillDerived(CubeData& cube) {
    for (DimensionData& d : cube.dimensions) {
        d.uniqueName = "[" + d.name + "]";
        for (LevelData& lv : d.levels) {
            lv.uniqueName = d.uniqueName + ".[" + lv.name + "]";
            if (lv.caption.empty()) lv.caption = lv.name;
            lv.members.clear();
        }
        const size_t n = d.members.size();
        for (size_t i = 0; i < n; ++i) {
            MemberData& m = d.members[i];
            m.children.clear();
            if (m.caption.empty()) m.caption = m.name;
            if (i == 0)
                m.uniqueName = d.uniqueName + ".[All]";
            else {
                // The parent's unique name is already set because the parent's id is lower than i;
                // CheckCube enforces that order.
                const MemberData& p = d.members[m.parent];
                m.uniqueName = p.uniqueName + ".[" + m.name + "]";
            }
            d.levels[m.depth].members.push_back(static_cast<MemberId>(i));
        }
        // Children end up in ascending id order, which is the pre-order sibling order.
        for (size_t i = 1; i < n; ++i) d.members[d.members[i].parent].children.push_back(static_cast<MemberId>(i));
        // Pre-order: the subtree of i ends where the next member at depth <= i's depth starts.
        std::vector<MemberId> stack;
        // With All(0, depth 0), USA(1, depth 1), Boston(2, depth 2), Canada(3, depth 1): at i = 3,
        // Boston and then USA are popped with subtreeEnd 3. After the loop, All and Canada remain
        // on the stack and get n = 4.
        for (size_t i = 0; i < n; ++i) {
            while (!stack.empty() && d.members[stack.back()].depth >= d.members[i].depth) {
                d.members[stack.back()].subtreeEnd = static_cast<MemberId>(i);
                stack.pop_back();
            }
            stack.push_back(static_cast<MemberId>(i));
        }
        for (MemberId id : stack) d.members[id].subtreeEnd = static_cast<MemberId>(n);
    }
    // Names need no escaping inside brackets: CheckName rejects "[", "]" and ".".
    for (MeasureData& m : cube.measures) m.uniqueName = "[Measures].[" + m.name + "]";
    for (CalculatedMemberData& c : cube.calculatedMembers) c.uniqueName = "[Measures].[" + c.name + "]";
}

// The order matters: FillDerived relies on the rules CheckCube enforces.
void CompleteCube(CubeData& cube, const std::string& context, FactScan scan) {
    CheckCube(cube, context, scan);
    FillDerived(cube);
}

unsigned FactKeyWidth(const CubeData& cube, size_t dim) {
    return KeyWidthFor(cube.dimensions[dim].members.size());
}

// A column is recoded only when its layout differs from the target. Key widths come from member
// counts, and values from NarrowestValueLayout, which gives each value back exactly.
void NarrowFacts(CubeData& cube) {
    for (size_t d = 0; d < cube.factKeys.size(); ++d)
        if (const unsigned width = FactKeyWidth(cube, d); cube.factKeys[d].width() != width)
            cube.factKeys[d] = cube.factKeys[d].Recoded(width);
    for (FactValueColumn& values : cube.factValues)
        if (const ValueLayout layout = NarrowestValueLayout(values); values.layout() != layout)
            values = values.Recoded(layout);
}

}  // namespace cb::olap
