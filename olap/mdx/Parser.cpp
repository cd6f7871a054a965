/*
 * A recursive-descent parser that turns the tokens from Tokenize into a SELECT or CREATE GLOBAL
 * CUBE statement, or into a lone expression tree. Expressions go down the precedence chain
 * Expression (+, -), Term (*, /), Unary (signs), Postfix (.name and .method) and Primary, and
 * binary operators group to the left. Depth is bounded in two ways: the Nesting guard counts
 * active recursion, and Finish caps each built node's height at kMaxNestingDepth. Every error goes
 * through Fail or ThrowSyntaxError and carries the position of the offending token.
 */
#include "olap/mdx/Parser.h"

#include <algorithm>

namespace cb::olap::mdx {

// Writes name parts back as MDX text, joined by '.', with bracketed parts escaped again: the plain
// part a and the bracketed part x]y give a.[x]]y].
std::string NameText(const std::vector<NamePart>& parts) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) s += '.';
        if (parts[i].bracketed) {
            s += '[';
            for (char c : parts[i].text) s += c == ']' ? std::string("]]") : std::string(1, c);
            s += ']';
        } else {
            s += parts[i].text;
        }
    }
    return s;
}

std::string Node::NameText() const {
    return mdx::NameText(parts);
}

namespace {

// Words that end an expression; they cannot stand as bare names.
const char* const kReserved[] = {"SELECT", "ON",      "FROM",    "WHERE",     "COLUMNS", "ROWS", "CREATE", "GLOBAL",
                                 "CUBE",   "STORAGE", "MEASURE", "DIMENSION", "WITH",    "AS",   "NON",    "AXIS"};

// IsKeyword matches only identifier tokens and ignores case, so [Select] in brackets is still an
// ordinary name.
bool IsReserved(const Token& t) {
    for (const char* w : kReserved) {
        if (t.IsKeyword(w)) return true;
    }
    return false;
}

class Parser {
public:
    explicit Parser(const std::string& text) : FTokens(Tokenize(text)) {}

    mdx::Statement ParseStatement() {
        if (Peek().IsKeyword("SELECT")) return Select();
        if (Peek().IsKeyword("CREATE")) return Create();
        // Fail never returns, so no value follows it.
        Fail("SELECT or CREATE GLOBAL CUBE");
    }

    NodePtr ExpressionOnly() {
        NodePtr e = Expression();
        if (Peek().kind != TokenKind::End) Fail("an operator or the end of the expression");
        return e;
    }

private:
    // Tokenize always ends the list with an End token. Peek clamps to that token and Next stays on
    // it, so reading beyond the text keeps returning End.
    const Token& Peek(size_t ahead = 0) const {
        size_t k = std::min(FPos + ahead, FTokens.size() - 1);
        return FTokens[k];
    }
    const Token& Next() { return FTokens[FPos < FTokens.size() - 1 ? FPos++ : FPos]; }

    [[noreturn]] void Fail(const std::string& expected) const {
        ThrowSyntaxError(Peek().pos, "expected " + expected + " but found " + Peek().Describe());
    }

    void ExpectSymbol(char c, const std::string& expected) {
        if (!Peek().IsSymbol(c)) Fail(expected);
        Next();
    }

    void ExpectKeyword(const char* word) {
        if (!Peek().IsKeyword(word)) Fail(word);
        Next();
    }

    SelectStatement Select() {
        SelectStatement s;
        Next();  // SELECT
        while (true) {
            AxisClause a;
            a.set = Expression();
            ExpectKeyword("ON");
            const Token& axis = Peek();
            a.pos = axis.pos;
            // The axis number is compared as text, so only 0 and 1 written exactly that way are
            // taken; 1.0 or 01 fail.
            if (axis.IsKeyword("COLUMNS"))
                a.axis = 0;
            else if (axis.IsKeyword("ROWS"))
                a.axis = 1;
            else if (axis.kind == TokenKind::Number && (axis.text == "0" || axis.text == "1"))
                a.axis = axis.text == "0" ? 0 : 1;
            else
                Fail("COLUMNS, ROWS, 0 or 1");
            Next();
            s.axes.push_back(std::move(a));
            if (!Peek().IsSymbol(',')) break;
            Next();
        }
        ExpectKeyword("FROM");
        s.cubePos = Peek().pos;
        s.cube = NameParts("a cube name");
        // A single trailing ';' is allowed, and after it nothing may follow.
        if (Peek().IsSymbol(';')) Next();
        if (Peek().kind != TokenKind::End) Fail("the end of the statement");
        return s;
    }

    // [A].[B] or bare words joined by dots.
    std::vector<NamePart> NameParts(const std::string& what) {
        std::vector<NamePart> parts;
        while (true) {
            const Token& t = Peek();
            if (t.kind == TokenKind::Bracketed)
                parts.push_back({t.text, true});
            else if (t.kind == TokenKind::Identifier && !IsReserved(t))
                parts.push_back({t.text, false});
            else
                Fail(what);
            Next();
            // Parts continue only while a '.' follows: [A].B gives two parts. The reserved-word
            // check keeps FROM out of a name unless it is bracketed.
            if (!Peek().IsSymbol('.')) return parts;
            Next();
        }
    }

    CreateCubeStatement Create() {
        CreateCubeStatement c;
        Next();  // CREATE
        ExpectKeyword("GLOBAL");
        ExpectKeyword("CUBE");
        c.cubeNamePos = Peek().pos;
        auto name = NameParts("the new cube's name");
        // CREATE GLOBAL CUBE a.b is rejected here, and the message shows the full dotted name.
        if (name.size() != 1)
            ThrowSyntaxError(c.cubeNamePos, "the new cube's name must be a single name, not " + NameText(name));
        c.cubeName = name[0].text;
        ExpectKeyword("STORAGE");
        if (Peek().kind != TokenKind::String) Fail("the storage file name in quotes");
        c.storagePos = Peek().pos;
        c.storage = Next().text;
        ExpectKeyword("FROM");
        c.sourcePos = Peek().pos;
        c.source = NameParts("the source cube's name");
        ExpectSymbol('(', "'('");
        // The item list may be empty, as in (); each item is MEASURE or DIMENSION followed by a
        // name.
        while (!Peek().IsSymbol(')')) {
            CreateCubeItem item;
            item.pos = Peek().pos;
            if (Peek().IsKeyword("MEASURE"))
                item.isMeasure = true;
            else if (!Peek().IsKeyword("DIMENSION"))
                Fail("MEASURE, DIMENSION or ')'");
            Next();
            item.name = NameParts(item.isMeasure ? "a measure name" : "a dimension name");
            c.items.push_back(std::move(item));
            if (Peek().IsSymbol(','))
                Next();
            else if (!Peek().IsSymbol(')'))
                Fail("',' or ')'");
        }
        Next();  // )
        if (Peek().IsSymbol(';')) Next();
        if (Peek().kind != TokenKind::End) Fail("the end of the statement");
        return c;
    }

    // Counts the parser's own recursion (brackets, arguments, signs).
    class Nesting {
    public:
        // The count goes up before the check, so the first level beyond kMaxNestingDepth throws;
        // the destructor gives the level back when the guarded call returns.
        explicit Nesting(Parser& p) : FP(p) {
            if (++FP.FDepth > kMaxNestingDepth) FP.TooDeep(FP.Peek().pos);
        }
        ~Nesting() { --FP.FDepth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& FP;  // local
    };

    [[noreturn]] void TooDeep(const SourcePos& pos) const {
        ThrowSyntaxError(pos, "the expression is nested too deeply (more than " + std::to_string(kMaxNestingDepth) +
                                  " levels)");
    }

    // Sets the node's height from its children: chains such as a + b + c
    // grow the tree without recursion in the parser, so both are bounded.
    NodePtr Finish(NodePtr node) const {
        // The height is one more than the tallest child, target included. For a + b + c the outer
        // node stands one above the inner a + b, so a long chain built by the loops in Expression
        // and Term is still caught here.
        int below = node->target ? node->target->height : 0;
        for (const NodePtr& a : node->args) below = std::max(below, a->height);
        node->height = below + 1;
        if (node->height > kMaxNestingDepth) TooDeep(node->pos);
        return node;
    }

    NodePtr Expression() {
        // Only Expression and the sign path of Unary take a guard. Brackets, braces and arguments
        // all recurse through Expression, so they are counted too.
        Nesting nesting(*this);
        NodePtr left = Term();
        while (Peek().IsSymbol('+') || Peek().IsSymbol('-')) {
            // The loop groups to the left: a - b - c builds (a - b) - c.
            left = Binary(std::move(left), [this] { return Term(); });
        }
        return left;
    }

    NodePtr Term() {
        NodePtr left = Unary();
        while (Peek().IsSymbol('*') || Peek().IsSymbol('/')) {
            left = Binary(std::move(left), [this] { return Unary(); });
        }
        return left;
    }

    template <class F>
    NodePtr Binary(NodePtr left, F operand) {
        auto node = std::make_unique<Node>();
        node->kind = NodeKind::Binary;
        node->pos = Peek().pos;
        // The operator's text, one of + - * /, becomes the node's text, and the node's position is
        // the operator's, which StartOf later walks back from.
        node->text = Next().text;
        node->args.push_back(std::move(left));
        node->args.push_back(operand());
        return Finish(std::move(node));
    }

    NodePtr Unary() {
        if (Peek().IsSymbol('-') || Peek().IsSymbol('+')) {
            auto node = std::make_unique<Node>();
            node->pos = Peek().pos;
            bool negate = Next().text == "-";
            Nesting nesting(*this);
            NodePtr operand = Unary();
            // A leading '+' adds no node, so +x returns x itself, while -x wraps x in a Negate
            // node and - - x nests two of them.
            if (!negate) return operand;
            node->kind = NodeKind::Negate;
            node->target = std::move(operand);
            return Finish(std::move(node));
        }
        return Postfix();
    }

    // Where an expression's text begins (a binary node stands at its operator).
    static SourcePos StartOf(const Node& node) {
        // A binary node's position is its operator, so the start is found through its left
        // operand, and a method's through its target: for a.Item(1) the start is a's position.
        if (node.kind == NodeKind::Binary) return StartOf(*node.args[0]);
        if (node.kind == NodeKind::Method) return StartOf(*node.target);
        return node.pos;
    }

    static bool IsMethodName(const Token& t) {
        static const char* const kMethods[] = {"members", "children", "levels", "item", "allmembers"};
        for (const char* m : kMethods) {
            if (t.IsKeyword(m)) return true;
        }
        return false;
    }

    NodePtr Postfix() {
        NodePtr node = Primary();
        while (Peek().IsSymbol('.')) {
            Next();
            const Token& t = Peek();
            // After a '.', a bracketed part or a plain word that is neither a method name nor
            // reserved extends the name, so a.b.[c] becomes one Name with three parts. Only a Name
            // can grow, so x.Children.y is an error.
            if (t.kind == TokenKind::Bracketed ||
                (t.kind == TokenKind::Identifier && !IsMethodName(t) && !IsReserved(t))) {
                if (node->kind != NodeKind::Name)
                    ThrowSyntaxError(t.pos,
                                     "a name cannot follow " + std::string("a function's result: ") + t.Describe());
                node->parts.push_back({t.text, t.kind == TokenKind::Bracketed});
                Next();
                continue;
            }
            if (t.kind != TokenKind::Identifier || IsReserved(t))
                Fail("a name or a function such as Members or Children after '.'");
            auto method = std::make_unique<Node>();
            method->kind = NodeKind::Method;
            method->pos = t.pos;
            method->text = t.text;
            method->target = std::move(node);
            // Members, AllMembers and Item take a numeric index, and Levels a number or a level
            // name in quotes. Because -1 parses as a Negate node and 1+1 as a Binary node, both
            // fail the check below.
            const bool indexed = t.IsKeyword("members") || t.IsKeyword("allmembers") || t.IsKeyword("item");
            const bool levels = t.IsKeyword("levels");
            Next();
            // Without parentheses the method node gets no arguments and hasParens stays false, as
            // in [Measures].Members.
            if (Peek().IsSymbol('(')) {
                method->hasParens = true;
                method->args = Arguments();
                // An index stands as it is written: a number (or, for
                // Levels, a level's name), never worked out.
                for (const NodePtr& a : method->args)
                    if ((indexed || levels) && a->kind != NodeKind::Number && !(levels && a->kind == NodeKind::String))
                        ThrowSyntaxError(StartOf(*a), "the index of " + method->text +
                                                          " must be a whole number of 0 or more; negative or computed "
                                                          "indexes are not accepted");
            }
            // The method node becomes the next target, so a.Children.Item(0) chains from left to
            // right.
            node = Finish(std::move(method));
        }
        return node;
    }

    // '(' [expr {',' expr}] ')'
    std::vector<NodePtr> Arguments() {
        std::vector<NodePtr> args;
        Next();  // (
        // () gives an empty list. Otherwise each argument is a full expression, so a trailing
        // comma fails when the next argument is parsed.
        if (Peek().IsSymbol(')')) {
            Next();
            return args;
        }
        while (true) {
            args.push_back(Expression());
            if (Peek().IsSymbol(')')) {
                Next();
                return args;
            }
            if (!Peek().IsSymbol(',')) Fail("',' or ')'");
            Next();
        }
    }

    NodePtr Primary() {
        const Token& t = Peek();
        auto node = std::make_unique<Node>();
        node->pos = t.pos;
        if (t.kind == TokenKind::Bracketed) {
            node->kind = NodeKind::Name;
            node->parts.push_back({t.text, true});
            Next();
            return node;
        }
        if (t.kind == TokenKind::Number) {
            node->kind = NodeKind::Number;
            node->number = t.number;
            Next();
            return node;
        }
        if (t.kind == TokenKind::String) {
            node->kind = NodeKind::String;
            node->text = t.text;
            Next();
            return node;
        }
        if (t.kind == TokenKind::Identifier && !IsReserved(t)) {
            node->text = t.text;
            Next();
            // A word followed by '(' is a function call that keeps its name in text. Otherwise it
            // becomes a one-part Name and text is cleared, so a name lives only in parts.
            if (Peek().IsSymbol('(')) {
                node->kind = NodeKind::Call;
                node->args = Arguments();
                return Finish(std::move(node));
            } else {
                node->kind = NodeKind::Name;
                node->parts.push_back({node->text, false});
                node->text.clear();
            }
            return node;
        }
        if (t.IsSymbol('{')) {
            node->kind = NodeKind::Braces;
            Next();
            // Empty braces {} return without Finish; any other list goes through Finish so its
            // height is counted.
            if (Peek().IsSymbol('}')) {
                Next();
                return node;
            }
            while (true) {
                node->args.push_back(Expression());
                if (Peek().IsSymbol('}')) {
                    Next();
                    return Finish(std::move(node));
                }
                if (!Peek().IsSymbol(',')) Fail("',' or '}'");
                Next();
            }
        }
        if (t.IsSymbol('(')) {
            Next();
            // Parentheses only group: the inner expression comes back with no node of its own, so
            // in (a + b) * c the sum is the multiply's left argument.
            NodePtr inner = Expression();
            if (Peek().IsSymbol(','))
                ThrowSyntaxError(Peek().pos, "tuples in parentheses are not supported; cross sets with '*' instead");
            ExpectSymbol(')', "')'");
            return inner;
        }
        Fail("a member, set or value");
    }

    std::vector<Token> FTokens;
    size_t FPos = 0;
    int FDepth = 0;
};

}  // namespace

Statement ParseStatement(const std::string& text) {
    // Each call builds a fresh Parser, and tokenizing errors are thrown from its constructor
    // before any parsing starts.
    return Parser(text).ParseStatement();
}

NodePtr ParseExpression(const std::string& text) {
    // The whole text must be one expression: for a b the parse stops at b and fails.
    return Parser(text).ExpressionOnly();
}

}  // namespace cb::olap::mdx
