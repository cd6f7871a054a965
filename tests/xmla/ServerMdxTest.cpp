// The program's MDX as a server is sent it, and unique names between the
// two forms.
#include "olap/xmla/ServerMdx.h"
#include "olap/engine/OlapError.h"
#include "olap/mdx/Parser.h"
#include "olap/xmla/NameMap.h"

#include <gtest/gtest.h>

using namespace cb::olap;
using namespace cb::olap::xmla;

namespace {

// The hierarchies of the cube Sales: only Customer has an All member, whose segment is put in or
// taken out between the two forms; Time and Measures, given none, keep their names as they are.
NameMap ShopNames() {
    NameMap names;
    names.AddHierarchy("[Customer]", "[Customer].[All Customers]");
    names.AddHierarchy("[Time]", "");  // no All member
    names.AddHierarchy("[Measures]", "");
    return names;
}

// Parses the statement, takes it as a SELECT (std::get throws if it parses to another kind of
// statement) and writes it for the server with the names above.
ServerSelect Translate(const std::string& mdx) {
    return TranslateSelect(std::get<mdx::SelectStatement>(mdx::ParseStatement(mdx)), ShopNames());
}

}  // namespace

// Each case is checked both ways: ToClient puts the All segment after the hierarchy and ToServer
// takes it out, so [Customer].[Europe] and [Customer].[All Customers].[Europe] stand for one
// member; names of other hierarchies, or of none, pass unchanged.
TEST(NameMap, TheAllSegmentComesAndGoes) {
    const NameMap names = ShopNames();
    struct Case {
        std::string server, client;
    } cases[] = {
        {"[Customer].[All Customers]", "[Customer].[All Customers]"},
        {"[Customer].[Europe]", "[Customer].[All Customers].[Europe]"},
        {"[Customer].[Europe].[France].[Paris]", "[Customer].[All Customers].[Europe].[France].[Paris]"},
        // a top member named like the All member keeps its own name
        {"[Customer].[All Customers].[x]", "[Customer].[All Customers].[All Customers].[x]"},
        {"[Customer].[a]].b]", "[Customer].[All Customers].[a]].b]"},
        {"[Time].[2024].[01]", "[Time].[2024].[01]"},
        {"[Measures].[Revenue]", "[Measures].[Revenue]"},
        {"[Customer]", "[Customer]"},
        {"[Customers].[Europe]", "[Customers].[Europe]"},
        {"[Customer].[Region]", "[Customer].[All Customers].[Region]"},  // a member; levels are not mapped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.ToClient(c.server), c.client) << c.server;
        EXPECT_EQ(names.ToServer(c.client), c.server) << c.client;
    }
    // Within brackets "]]" is one escaped bracket, so the last part of [a]].b] is "a].b"; a name
    // without brackets is its own last part.
    EXPECT_EQ(LastNamePart("[Customer].[All Customers].[a]].b]"), "a].b");
    EXPECT_EQ(LastNamePart("[Measures]"), "Measures");
    EXPECT_EQ(LastNamePart("Plain"), "Plain");
    // The parent is the name without its last part, cut neither at a dot nor at a bracket escaped
    // inside it; a name of one part has the empty parent.
    EXPECT_EQ(ParentName("[Customer].[All Customers].[a]].b]"), "[Customer].[All Customers]");
    EXPECT_EQ(ParentName("[Customer].[a.[b]]]"), "[Customer]");
    EXPECT_EQ(ParentName("[Measures]"), "");
    EXPECT_EQ(ParentName("Plain"), "");
}

// From the cases: axes are written columns first; an axis with an empty set is left out and the
// next one takes COLUMNS (the third case sends our rows as server axis 0); with every axis empty
// the text is empty; members(0) becomes Members.Item(0).
TEST(ServerMdx, TheProgramsShapesAreWrittenForTheServer) {
    struct Case {
        std::string mdx, server;
        int columns, rows;  // the server axis of our columns and rows (-1: none)
    } cases[] = {
        {"SELECT {[Measures].members(0)} ON COLUMNS, {AddCalculatedMembers({[Customer].levels(0).members})} ON ROWS "
         "FROM [Sales]",
         "SELECT {{[Measures].Members.Item(0)}} ON COLUMNS, {AddCalculatedMembers({[Customer].levels(0).members})} ON "
         "ROWS FROM [Sales]",
         0, 1},
        {" SELECT {[Customer].[All Customers], [Customer].[All Customers].[Europe].Children} ON ROWS, "
         "{{[Time].[2024].Children}*{[Measures].[Revenue]}} ON COLUMNS FROM [Sales]",
         "SELECT {{[Time].[2024].Children} * {[Measures].[Revenue]}} ON COLUMNS, {[Customer].[All Customers], "
         "[Customer].[Europe].Children} ON ROWS FROM [Sales]",
         0, 1},
        {" SELECT HIERARCHIZE(UNION({[Customer].[All Customers].[Asia]},{[Customer].[All Customers].[Europe]})) ON "
         "ROWS, {} ON COLUMNS FROM [Sales]",
         "SELECT HIERARCHIZE(UNION({[Customer].[Asia]}, {[Customer].[Europe]})) ON COLUMNS FROM [Sales]", -1, 0},
        {" SELECT {} ON ROWS, {[Measures].[Revenue]} ON COLUMNS FROM [Sales]",
         "SELECT {[Measures].[Revenue]} ON COLUMNS FROM [Sales]", 0, -1},
        {" SELECT {} ON ROWS, {} ON COLUMNS FROM [Sales]", "", -1, -1},
        {"SELECT {[Measures].[Revenue]} ON 0 FROM [Sales Cube]",
         "SELECT {[Measures].[Revenue]} ON COLUMNS FROM "
         "[Sales Cube]",
         0, -1},
        {"SELECT {[Customer].[All Customers].[A]].B]} ON COLUMNS FROM [S]",
         "SELECT {[Customer].[A]].B]} ON COLUMNS FROM [S]", 0, -1},
    };
    for (const Case& c : cases) {
        ServerSelect s = Translate(c.mdx);
        EXPECT_EQ(s.text, c.server) << c.mdx;
        // serverAxis[0] is where our columns went and serverAxis[1] our rows, -1 where that axis
        // is not sent.
        EXPECT_EQ(s.serverAxis[0], c.columns) << c.mdx;
        EXPECT_EQ(s.serverAxis[1], c.rows) << c.mdx;
    }
}

// Written with an empty name map, so names pass as they are; parentheses stay only where the
// grouping needs them, as a right-nested subtraction does and a left-nested one does not, and a
// quoted string keeps its doubled quote.
TEST(ServerMdx, ArithmeticKeepsItsGrouping) {
    NameMap none;
    struct Case {
        std::string expression, written;
    } cases[] = {
        {"[M].[a] - ([M].[b] - [M].[c])", "[M].[a] - ([M].[b] - [M].[c])"},
        {"([M].[a] - [M].[b]) - [M].[c]", "[M].[a] - [M].[b] - [M].[c]"},
        {"([M].[a] + [M].[b]) * 2", "([M].[a] + [M].[b]) * 2"},
        {"[M].[a] / ([M].[b] * 100)", "[M].[a] / ([M].[b] * 100)"},
        {"-([M].[a] + 1.5)", "-([M].[a] + 1.5)"},
        {"'it''s'", "'it''s'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteExpression(*mdx::ParseExpression(c.expression), none), c.written) << c.expression;
}

// A negative or computed index is refused before anything goes to a server.
TEST(ServerMdx, AnIndexIsAWholeNumberAsWritten) {
    // Each statement must throw an EOlapError from Translate; reaching ADD_FAILURE means it was
    // written without one.
    for (const char* mdx : {"SELECT {[Measures].members(-1)} ON COLUMNS FROM [Sales]",
                            "SELECT {[Measures].Members.Item(2 - 1)} ON COLUMNS FROM [Sales]"}) {
        try {
            Translate(mdx);
            ADD_FAILURE() << "no error for " << mdx;
        } catch (const EOlapError& e) {
            EXPECT_NE(std::string(e.what()).find("negative or computed indexes are not accepted"), std::string::npos)
                << e.what();
        }
    }
}
