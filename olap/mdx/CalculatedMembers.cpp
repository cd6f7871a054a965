/*
 * Compiles each calculated measure's expression into a tree of operations when it is first
 * prepared, and records which stored measures the expression reads. A per-member state lets
 * Prepare skip finished members and catch a member that is reached again while it is still
 * compiling, which is a cycle. Compile resolves names through the Binder and compiles any
 * calculated member it refers to first, then counts that tree toward the referrer's height and
 * size. Limits on height and size reject nesting that is too deep or repeated too often, with an
 * error naming the owning member.
 */
#include "olap/mdx/CalculatedMembers.h"

#include "olap/engine/OlapError.h"
#include "olap/mdx/Parser.h"

#include <algorithm>

namespace cb::olap::mdx {

void CalculatedMembers::Prepare(MemberId measure, int level) {
    // at() throws for an index out of range before any state is touched.
    Compiled& c = FCompiled.at(Index(measure));
    const CalculatedMemberData& data = FBinder.Cube().calculatedMembers[Index(measure)];
    if (c.state == Compiled::State::Done) return;
    if (c.state == Compiled::State::Compiling)
        throw ECalculatedMemberError(measure, "The calculated member " + data.uniqueName + " refers to itself");
    // Marked before compiling, so a reference back to this member, directly or through others, is
    // seen as a cycle.
    c.state = Compiled::State::Compiling;
    NodePtr tree;
    try {
        tree = ParseExpression(data.expression);
    } catch (const EOlapError& e) {
        throw ECalculatedMemberError(measure, "In the expression of the calculated member " + data.uniqueName + ": " +
                                                  e.Message());
    }
    std::vector<int> stored;
    auto root = Compile(*tree, measure, stored, level);
    // Sorted and deduplicated, so a measure used several times, or through several members,
    // appears once.
    std::sort(stored.begin(), stored.end());
    stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
    Compiled& done = FCompiled[Index(measure)];
    done.root = std::move(root);
    done.stored = std::move(stored);
    done.state = Compiled::State::Done;
}

std::vector<int> CalculatedMembers::StoredMeasuresOf(MemberId measure) const {
    return FCompiled.at(Index(measure)).stored;
}

std::unique_ptr<CalculatedMembers::Op> CalculatedMembers::Compile(const Node& node, MemberId owner,
                                                                  std::vector<int>& stored, int level) {
    const std::string& ownerName = FBinder.Cube().calculatedMembers[Index(owner)].uniqueName;
    auto fail = [&](const std::string& what) {
        throw ECalculatedMemberError(owner, "In the expression of the calculated member " + ownerName + ": " + what +
                                                " at " + node.pos.Text());
    };
    auto tooDeep = [&] {
        fail("the calculated members use one another too deeply (more than " + std::to_string(kMaxHeight) + " levels)");
    };
    auto tooOften = [&] {
        fail("the calculated members use one another too often (more than " + std::to_string(kMaxSize) +
             " steps per cell)");
    };
    // level counts the nesting from the outermost member's root, so recursion stops here before a
    // tree exists to measure.
    if (level >= kMaxHeight) tooDeep();
    // Height and size from the operands, checked as the tree grows.
    auto grow = [&](std::unique_ptr<Op> op) {
        // Operands of heights 2 and 3 and sizes 2 and 4 give this node height 4 and size 7.
        op->height = 1 + std::max(op->a ? op->a->height : 0, op->b ? op->b->height : 0);
        op->size = 1 + (op->a ? op->a->size : 0) + (op->b ? op->b->size : 0);
        if (op->height > kMaxHeight) tooDeep();
        if (op->size > kMaxSize) tooOften();
        return op;
    };
    auto op = std::make_unique<Op>();
    switch (node.kind) {
    case NodeKind::Number:
        op->number = node.number;
        return op;
    case NodeKind::Name: {
        BoundName b;
        try {
            b = FBinder.Resolve(node.parts, node.pos);
        } catch (const EOlapError& e) {
            throw ECalculatedMemberError(owner, "In the expression of the calculated member " + ownerName + ": " +
                                                    e.Message());
        }
        // Only members of the measures dimension may appear; a dimension, a level or a member of
        // another dimension is rejected.
        if (b.kind != BoundName::Kind::Member || b.dim != kMeasuresDim) fail(node.NameText() + " is not a measure");
        op->measure = b.id;
        if (FBinder.IsCalculated(b.id)) {
            op->kind = Op::Kind::Calculated;
            if (b.id == owner) fail("the calculated member refers to itself");
            if (FCompiled[Index(b.id)].state == Compiled::State::Compiling)
                fail(FBinder.MemberName(kMeasuresDim, b.id) +
                     " depends on this member: the calculated members form a cycle");
            // Passing level + 1 carries the depth into the referenced member's compilation, so the
            // height limit counts across members.
            Prepare(b.id, level + 1);
            const Compiled& used = FCompiled[Index(b.id)];
            // The referenced member's stored measures become this member's too, so a cell that
            // computes it fetches all of them.
            stored.insert(stored.end(), used.stored.begin(), used.stored.end());
            // Counted as one step over the referenced tree, so a member used twice adds its size
            // twice toward kMaxSize.
            op->height = 1 + used.root->height;
            op->size = 1 + used.root->size;
            if (op->height > kMaxHeight) tooDeep();
            if (op->size > kMaxSize) tooOften();
            return op;
        } else {
            op->kind = Op::Kind::Stored;
            stored.push_back(static_cast<int>(b.id));
        }
        return op;
    }
    case NodeKind::Negate:
        op->kind = Op::Kind::Negate;
        op->a = Compile(*node.target, owner, stored, level + 1);
        return grow(std::move(op));
    case NodeKind::Binary:
        // Operator text other than +, - or * is taken as division.
        op->kind = node.text == "+"   ? Op::Kind::Add
                   : node.text == "-" ? Op::Kind::Subtract
                   : node.text == "*" ? Op::Kind::Multiply
                                      : Op::Kind::Divide;
        op->a = Compile(*node.args[0], owner, stored, level + 1);
        op->b = Compile(*node.args[1], owner, stored, level + 1);
        return grow(std::move(op));
    default:
        // fail always throws, so the return after the switch is reached only by the cases that
        // return themselves.
        fail("only numbers, measures, + - * / and parentheses are allowed");
    }
    return op;
}

}  // namespace cb::olap::mdx
