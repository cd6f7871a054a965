// A local cube copied from the server's cube: built by our side from the
// server's members and leaf cells, it reopens with the server's cells.
#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/LocalCubeCreate.h"
#include "olap/adomd/Adomd.h"
#include "olap/adomd/CellsetText.h"
#include "olap/adomd/ConnectionString.h"
#include "tests/app/MDXTestSupport.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace cb::app;
using namespace cb::olap;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;
namespace fs = std::filesystem;

namespace {

// Builds the connection string for the Shop catalog on the given address, by default the Shop test
// server itself. The address goes through QuoteConnectionStringValue so that it stays a single
// value even when it holds separators.
std::string ServerString(const std::string& address = ShopServer().Address) {
    return "Data Source=" + QuoteConnectionStringValue(address) + ";Initial Catalog=\"Shop\";";
}

// Runs one MDX query and returns the cellset as text. No exception is caught here, so a query that
// fails ends the test instead of being compared as text.
std::string Query(const std::string& connectionString, const std::string& mdx) {
    Cellset cellset;
    cellset.SetActiveConnection(connectionString);
    cellset.Open(mdx);
    return CellsetToText(cellset);
}

// The server's answer with its All members named as a local cube names them.
std::string AsLocal(std::string text) {
    // Rewrites every occurrence of each server All member into the local cube's form, e.g.
    // "[Customer].[All Customers].[Europe]" becomes "[Customer].[All].[Europe]". The search
    // restarts from the beginning after each replacement. It still ends because no replacement
    // contains the text it replaces.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"[Customer].[All Customers]", "[Customer].[All]"},
          {"[Product].[All Products]", "[Product].[All]"},
          {"[Time].[All Times]", "[Time].[All]"}})
        for (size_t p; (p = text.find(from)) != std::string::npos;) text.replace(p, from.size(), to);
    return text;
}

// Each dimension of the cube file's cube with its DIMENSION_TYPE.
std::map<std::string, int> DimensionTypes(const std::string& file) {
    // Opens the cube file as a local catalog and reads the first cube in it, which is the only one
    // a copy makes.
    Catalog catalog;
    catalog.SetActiveConnection("Data Source=" + QuoteConnectionStringValue(file) + ";");
    std::map<std::string, int> types;
    // The first property of each dimension is read as its type, keyed by the dimension's name. The
    // expected maps below compare these numbers as they come.
    for (const auto& d : catalog.CubeDefs().Item(0)->Dimensions())
        types[d->Name()] = d->Properties().Item(0)->Value().ToInt();
    return types;
}

// Outcome of one copy. UI records the builder's errors for the failure message. The struct is
// returned through a unique_ptr, so UI keeps the address given to the builder's context.
struct TCopy {
    cbtest::TRecordingUI UI;
    bool Ok = false;
    std::string File;
};

// The copy wizard's builder over the server's cube, with the lists it reads.
std::unique_ptr<TCopy> CopyServerCube(const std::string& file, const std::vector<std::string>& dimensions = {},
                                      const std::string& server = ShopServer().Address) {
    // EXPECT rather than ASSERT is used in this function because gtest's ASSERT macros only work
    // in functions returning void. A failed step is therefore reported, and Execute then decides
    // Ok.
    auto copy = std::make_unique<TCopy>();
    copy->File = file;
    const TAppContext context{nullptr, nullptr, &copy->UI};
    TCreateLocalCubeUsingGlobalCreate builder(context);
    auto description = std::make_unique<TCubeConnectionString>();
    description->ConnectionType = TConnectionType::ctAnalysisServer;
    description->ServerName = server;
    description->Catalog = "Shop";
    // Connect, select the cube, then load the names, in that order: the loaded lists are what the
    // checks below compare.
    EXPECT_TRUE(builder.Connection().Connect(std::move(description)));
    EXPECT_TRUE(builder.Connection().SelectCube("Sales"));
    EXPECT_TRUE(builder.LoadDimensionNames());
    EXPECT_TRUE(builder.LoadMeasureNames());
    // The calculated Profit is not a stored measure.
    EXPECT_EQ(builder.MeasureNames, (std::vector<std::string>{"[Revenue]", "[Cost]", "[Orders]"}));
    // The loaded dimensions are checked before any override, so this always checks what the server
    // lists.
    EXPECT_EQ(builder.DimensionNames, (std::vector<std::string>{"[Customer]", "[Product]", "[Time]"}));
    // An empty list keeps all three loaded dimensions. A given list replaces them, and only those
    // dimensions go into the copy.
    if (!dimensions.empty()) builder.DimensionNames = dimensions;
    builder.CubeName = "Shop Copy";
    auto location = std::make_unique<TCreateLocalCubeUsingGlobalCreateStorageLocation>();
    location->FileName = file;
    builder.SetStorageLocation(std::move(location));
    // Ok is only what Execute returns; the file is checked by the callers.
    copy->Ok = builder.Execute();
    return copy;
}

}  // namespace

TEST(ServerCubeCopy, ReopensWithTheServersCells) {
    const std::string file = cbtest::xmla::ScratchFolder() + "/copy.cub";
    auto copy = CopyServerCube(file);
    // On failure, the first error the builder reported, if any, is shown.
    ASSERT_TRUE(copy->Ok) << (copy->UI.Errors.empty() ? "" : copy->UI.Errors[0]);
    const std::string local = "Data Source=" + QuoteConnectionStringValue(file) + ";";

    Catalog catalog;
    catalog.SetActiveConnection(local);
    // The copy's cube takes the name set as CubeName in CopyServerCube, not the server cube's
    // name.
    EXPECT_EQ(catalog.CubeDefs().Item(0)->Name(), "Shop Copy");
    // Members keep the server's order and captions.
    const char* const queries[] = {
        "SELECT {[Measures].[Revenue], [Measures].[Cost], [Measures].[Orders]} ON COLUMNS, {@C, @C.Children, "
        "@C.[Europe].Children, @C.[Europe].[Switzerland].Children} ON ROWS FROM [@Cube]",
        "SELECT {{@T.Children}*{[Measures].[Orders]}} ON COLUMNS, {{@C.Children}*{@P.[Clothing].Children}} ON ROWS "
        "FROM [@Cube]",
        "SELECT {[Measures].[Cost]} ON COLUMNS, {[Time].Levels(2).members} ON ROWS FROM [@Cube]",
    };
    // Each query is written once with tokens, then expanded into a server form and a local form
    // that differ only in All member and cube names.
    for (std::string query : queries) {
        std::string serverQuery = query, localQuery = query;
        const std::pair<const char*, std::pair<const char*, const char*>> tokens[] = {
            {"@C", {"[Customer].[All Customers]", "[Customer].[All]"}},
            {"@P", {"[Product].[All Products]", "[Product].[All]"}},
            {"@T", {"[Time].[All Times]", "[Time].[All]"}},
            {"@Cube", {"Sales", "Shop Copy"}}};
        // Tokens are replaced from last to first so that "@Cube" is gone before "@C" is looked
        // for. In the other order, "[@Cube]" would become "[[Customer].[All Customers]ube]".
        for (auto it = std::rbegin(tokens); it != std::rend(tokens); ++it) {
            const std::string token = it->first;
            for (size_t p; (p = serverQuery.find(token)) != std::string::npos;)
                serverQuery.replace(p, token.size(), it->second.first);
            for (size_t p; (p = localQuery.find(token)) != std::string::npos;)
                localQuery.replace(p, token.size(), it->second.second);
        }
        // The server's answer is renamed with AsLocal, so both sides must match text for text,
        // order and captions included.
        EXPECT_EQ(Query(local, localQuery), AsLocal(Query(ServerString(), serverQuery))) << query;
    }
    // A caption with "&" must come through unchanged in the member's name on the copy.
    const std::string captions = Query(local, "SELECT {[Measures].[Revenue]} ON COLUMNS, {[Product].[All].[Clothing]."
                                              "Children} ON ROWS FROM [Shop Copy]");
    EXPECT_NE(captions.find("[Product].[All].[Clothing].[Caps & Hats] | "), std::string::npos) << captions;
    // The server's time dimension stays a time dimension (type 1).
    EXPECT_EQ(DimensionTypes(file),
              (std::map<std::string, int>{{"Measures", 2}, {"Customer", 3}, {"Product", 3}, {"Time", 1}}));
}

// A server may list a level's members and the measures in any order; the
// copy keeps the hierarchy's. Through a proxy that lists every level and the
// measures reversed (the server's ordinals kept, or left out), or with the
// first parent's members last and no ordinals, each level's members, each
// member's children and the measures read on the copy as on the server,
// member by member and cell by cell, for every level of every dimension the
// server's cube has; the default measure is the server's.
TEST(ServerCubeCopy, MembersKeepTheHierarchysOrderHoweverTheServerListsALevel) {
    // The queries, from the server's own cube: each level below the All
    // level, and the children of each member above the leaves.
    // The catalogs stay open, so that each query reuses their sessions.
    std::vector<std::string> queries;
    Catalog server;
    server.SetActiveConnection(ServerString());
    {
        // Measures has no levels to query as rows, so it is skipped.
        for (const auto& d : server.CubeDefs().Item(0)->Dimensions()) {
            if (d->Name() == "Measures") continue;
            const auto levels = d->Hierarchies().Item(0)->Levels();
            for (int l = 0; l < levels.Count(); ++l) {
                // A depth of 0 is the All level, whose single member is not queried as a level.
                // The levels below it are.
                if (levels.Item(l)->Depth() > 0) queries.push_back(levels.Item(l)->UniqueName() + ".Members");
                // The last level's members are leaves and have no children to ask for.
                if (l + 1 == levels.Count()) continue;
                for (const auto& m : levels.Item(l)->Members()) queries.push_back(m->UniqueName() + ".Children");
            }
        }
    }
    // The count is fixed, so a change in the server's cube shows here first rather than as a
    // silently shorter comparison.
    ASSERT_EQ(queries.size(), 7u + 16u);
    const std::string measures = "{[Measures].[Revenue], [Measures].[Orders]} ON COLUMNS, ";
    std::vector<std::string> answers;
    // The expected answers come straight from the server, without the proxy, so the server's own
    // order is the reference.
    for (const std::string& rows : queries)
        answers.push_back(AsLocal(Query(ServerString(), "SELECT " + measures + "{" + rows + "} ON ROWS FROM [Sales]")));
    // The measures in their order, and the first of them alone.
    const char* const measureQueries[] = {"{[Measures].members} ON COLUMNS, {[Customer].[Region].members} ON ROWS",
                                          "{[Measures].members(0)} ON COLUMNS, {[Time].[Year].members} ON ROWS"};
    std::vector<std::string> measureAnswers;
    for (const char* q : measureQueries)
        measureAnswers.push_back(AsLocal(Query(ServerString(), std::string("SELECT ") + q + " FROM [Sales]")));

    // The proxy relays to the Shop server but lists members and measures in the order set below.
    TCountingProxy proxy(ShopServer().Address);
    // Each order is tried in turn on a fresh copy. The expected answers stay those read without
    // the proxy.
    for (const char* order : {"reversed", "reversed-unordered", "first-parent-last"}) {
        SCOPED_TRACE(order);
        proxy.SetMemberOrder(order);
        const std::string file = cbtest::xmla::ScratchFolder() + "/ordered.cub";
        auto copy = CopyServerCube(file, {}, proxy.Address());
        ASSERT_TRUE(copy->Ok) << (copy->UI.Errors.empty() ? "" : copy->UI.Errors[0]);
        const std::string local = "Data Source=" + QuoteConnectionStringValue(file) + ";";
        Catalog copied;
        copied.SetActiveConnection(local);
        for (size_t q = 0; q < queries.size(); ++q)
            EXPECT_EQ(Query(local, "SELECT " + measures + "{" + AsLocal(queries[q]) + "} ON ROWS FROM [Shop Copy]"),
                      answers[q])
                << queries[q];
        // The first query checks the measures' order; the second checks that members(0), the first
        // measure, is the server's.
        for (size_t q = 0; q < std::size(measureQueries); ++q)
            EXPECT_EQ(Query(local, AsLocal(std::string("SELECT ") + measureQueries[q] + " FROM [Shop Copy]")),
                      measureAnswers[q])
                << measureQueries[q];
    }
    // The order is reset so that the proxy relays as listed again.
    proxy.SetMemberOrder("");
}

// Only Customer is copied. Each city's Revenue and Orders on the copy must then equal the
// server's, whose cells for a city already add up over all products and times.
TEST(ServerCubeCopy, ADimensionLeftOutAddsUpOverIt) {
    const std::string file = cbtest::xmla::ScratchFolder() + "/customers.cub";
    auto copy = CopyServerCube(file, {"[Customer]"});
    ASSERT_TRUE(copy->Ok) << (copy->UI.Errors.empty() ? "" : copy->UI.Errors[0]);
    const std::string local = "Data Source=" + QuoteConnectionStringValue(file) + ";";
    EXPECT_EQ(Query(local, "SELECT {[Measures].[Revenue], [Measures].[Orders]} ON COLUMNS, "
                           "{[Customer].[City].members} ON ROWS FROM [Shop Copy]"),
              AsLocal(Query(ServerString(), "SELECT {[Measures].[Revenue], [Measures].[Orders]} ON COLUMNS, "
                                            "{[Customer].[City].members} ON ROWS FROM [Sales]")));
}

// Each case is an item list for CREATE GLOBAL CUBE that must be refused with the given message
// prefix.
TEST(ServerCubeCopy, WhatCannotBeCopiedIsRefusedAndNoFileIsLeft) {
    const std::string folder = cbtest::xmla::ScratchFolder();
    struct Case {
        std::string items;
        std::string error;
    } cases[] = {
        {"MEASURE [Sales].[Profit]", "The calculated member [Measures].[Profit] cannot be copied as a stored measure"},
        {"MEASURE [Sales].[Margin]", "Unknown measure [Measures].[Margin]"},
        {"MEASURE [Sales].[Revenue], DIMENSION [Sales].[Region]", "Unknown dimension [Region]"},
        {"DIMENSION [Sales].[Customer]", "The new cube needs at least one measure"},
    };
    for (const Case& c : cases) {
        const std::string file = folder + "/refused.cub";
        Cellset cellset;
        cellset.SetActiveConnection(ServerString());
        try {
            // The copy is asked for directly in MDX on the server connection, without the wizard's
            // builder.
            cellset.Open("CREATE GLOBAL CUBE [X] STORAGE '" + file + "' FROM [Sales] (" + c.items + ")");
            // Reaching this line means Open did not throw.
            ADD_FAILURE() << "no error for " << c.items;
        } catch (const EOlapError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error + " at line 1", 0), 0u) << e.what();
        }
        EXPECT_FALSE(fs::exists(file)) << c.items;
    }
    // A file there that is not a cube is not replaced.
    const std::string other = folder + "/notes.cub";
    // A file already at the storage path whose contents are not a cube.
    cbtest::writeFile(other, "my notes");
    Cellset cellset;
    cellset.SetActiveConnection(ServerString());
    EXPECT_THROW(cellset.Open("CREATE GLOBAL CUBE [X] STORAGE '" + other + "' FROM [Sales] (MEASURE [Sales].[Cost])"),
                 EOlapError);
    EXPECT_EQ(cbtest::readFile(other), "my notes");
    // The folder is not empty, since notes.cub must still be in it; the loop then checks it is the
    // only entry.
    EXPECT_EQ(fs::directory_iterator(folder) == fs::directory_iterator(), false);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "notes.cub") << "left behind: " << entry.path();
}

namespace {

// CREATE GLOBAL CUBE of the stub's small cube "/copy/<variant>"; the error's
// text, or "" when the copy was made.
std::string CopyStubCube(const std::string& variant, const std::string& file) {
    // The stub serves a small variant of the cube under "/copy/<variant>" of its address. Each
    // variant's cells test one kind of value.
    Cellset cellset;
    cellset.SetActiveConnection(
        "Data Source=" + QuoteConnectionStringValue(cbtest::xmla::StubAddress("/copy/" + variant)) +
        ";Initial Catalog=\"Shop\";");
    try {
        // Only Revenue and Product are copied, so every expected cell is a (Product, Revenue)
        // pair.
        cellset.Open("CREATE GLOBAL CUBE [Copy] STORAGE '" + file +
                     "' FROM [Sales] (MEASURE [Sales].[Revenue], DIMENSION [Sales].[Product])");
    } catch (const EOlapError& e) {
        return e.what();
    }
    // An empty result means success; no refusal tested here has an empty message.
    return "";
}

}  // namespace

TEST(ServerCubeCopy, EveryNumericTypeIsCopied) {
    const std::string file = cbtest::xmla::ScratchFolder() + "/numbers.cub";
    // Only the numbers variant is expected to copy without error.
    ASSERT_EQ(CopyStubCube("numbers", file), "");
    const std::string cells = Query("Data Source=" + QuoteConnectionStringValue(file) + ";",
                                    "SELECT {[Measures].[Revenue]} ON COLUMNS, {[Product].[Item].Members} ON ROWS "
                                    "FROM [Copy]");
    // A number typed as a text, "+7.25" with blanks around, an unsigned long,
    // a float with an exponent; an empty value is no fact (the member stays).
    for (const char* expected :
         {"[Tea] | 12.5\n", "[Coffee] | 7.25\n", "[Bread] | 40\n", "[Rice] | -150\n", "[Salt] |\n"})
        EXPECT_NE(cells.find(expected), std::string::npos) << expected << "\n" << cells;
}

TEST(ServerCubeCopy, WhatIsNoNumberOrWouldMergeMembersIsRefusedNamingIt) {
    // The expected texts build each variant's address as this address followed by the variant's
    // name.
    const std::string server = cbtest::xmla::StubAddress("/copy/");
    struct Case {
        const char* variant;
        std::string error;
    } cases[] = {
        {"renamed", "The members [Product].[All Products].[Drinks].[Cof.fee] and "
                    "[Product].[All Products].[Drinks].[Cof_fee] of the server would both be named \"Cof_fee\""},
        {"renamed-case", "The members [Product].[All Products].[Drinks].[Cof.fee] and "
                         "[Product].[All Products].[Drinks].[COF_FEE] of the server would both be named \"COF_FEE\""},
        {"nan", "The analysis server " + server +
                    "nan sent for the cell ([Product].[Food].[Bread], "
                    "[Measures].[Revenue]) \"NaN\", which is not a number; the copy is not made"},
        {"inf", "The analysis server " + server +
                    "inf sent for the cell ([Product].[Drinks].[Tea], "
                    "[Measures].[Revenue]) \"-INF\", which is not a number; the copy is not made"},
        {"error", "The analysis server " + server +
                      "error sent for the cell ([Product].[Drinks].[Tea], "
                      "[Measures].[Revenue]) an error (code 3238658057): Division by zero; the copy is not made"},
        {"text", "The analysis server " + server +
                     "text sent for the cell ([Product].[Drinks].[Tea], "
                     "[Measures].[Revenue]) the text \"n/a\", which is not a number; the copy is not made"},
        {"big", "The analysis server " + server +
                    "big sent for the cell ([Product].[Drinks].[Tea], "
                    "[Measures].[Revenue]) the value 2e+15, beyond the 1e15 in magnitude a local cube "
                    "holds; the copy is not made"},
        {"formatted", "The analysis server " + server +
                          "formatted sent for the cell ([Product].[Food].[Bread], "
                          "[Measures].[Revenue]) the formatted value \"250,905.08\" without a value; the copy is not "
                          "made"},
    };
    const std::string folder = cbtest::xmla::ScratchFolder();
    for (const Case& c : cases) {
        const std::string file = folder + "/" + c.variant + ".cub";
        const std::string error = CopyStubCube(c.variant, file);
        // Only the start of the message is compared, as with rfind at position 0 above.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.variant << ": " << error;
        EXPECT_FALSE(fs::exists(file)) << c.variant;
    }
    // After all refusals the scratch folder must hold nothing: no copy and no partly written file.
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator()) << "a file was left behind";
}

// A copy refused part way leaves the copy made before in place, whole.
TEST(ServerCubeCopy, ARefusedCopyLeavesTheOldCopy) {
    const std::string file = cbtest::xmla::ScratchFolder() + "/kept.cub";
    // A good copy is made first, and its bytes are the reference for the refused copies that
    // follow.
    ASSERT_EQ(CopyStubCube("numbers", file), "");
    const std::string before = cbtest::readFile(file);
    for (const char* variant : {"formatted", "error", "nan"}) {
        // Each refused variant fails at a different point, yet the file must keep the earlier
        // copy's bytes exactly.
        EXPECT_NE(CopyStubCube(variant, file), "") << variant;
        EXPECT_EQ(cbtest::readFile(file), before) << variant;
    }
    // The kept file still opens as a cube with the earlier cell for Tea.
    EXPECT_NE(Query("Data Source=" + QuoteConnectionStringValue(file) + ";",
                    "SELECT {[Measures].[Revenue]} ON COLUMNS, {[Product].[Item].Members} ON ROWS FROM [Copy]")
                  .find("[Tea] | 12.5\n"),
              std::string::npos);
}

// A dimension's type comes over with it: a time dimension stays one.
TEST(ServerCubeCopy, ADimensionKeepsItsType) {
    const std::string folder = cbtest::xmla::ScratchFolder();
    // In the time variant, the stub gives Product the time type, and the copy keeps it.
    ASSERT_EQ(CopyStubCube("time", folder + "/time.cub"), "");
    EXPECT_EQ(DimensionTypes(folder + "/time.cub"), (std::map<std::string, int>{{"Measures", 2}, {"Product", 1}}));
    // The numbers variant gives Product the other type, so the type comes from the server rather
    // than being fixed.
    ASSERT_EQ(CopyStubCube("numbers", folder + "/other.cub"), "");
    EXPECT_EQ(DimensionTypes(folder + "/other.cub"), (std::map<std::string, int>{{"Measures", 2}, {"Product", 3}}));
}
