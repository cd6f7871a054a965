// Answers held to what the program expects whatever their size and whatever
// counts the server gave: a copy whose lists or cells fall short of the
// server's own grand totals is refused, a level on the rows answered without
// one of its members is refused (on the 6,100 cities of Big too), the
// opening view's measure is the one asked for, and a cube changed on the
// server since it was opened is said to have changed.
#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/LocalCubeCreate.h"
#include "olap/adomd/Adomd.h"
#include "olap/adomd/CellsetText.h"
#include "olap/adomd/ConnectionString.h"
#include "tests/app/MDXTestSupport.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/xmla/ServerGestures.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <tuple>

using cb::app::TfrmCopyCubeWizard;
using cbtest::xmla::BigShopServer;
using cbtest::xmla::ClearMessages;
using cbtest::xmla::CopyCube;
using cbtest::xmla::DoubleClickMember;
using cbtest::xmla::Messages;
using cbtest::xmla::ServerCube;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCopied;
using cbtest::xmla::TCountingProxy;
namespace fs = std::filesystem;

namespace {

const std::string kCustomers = "[Customer].[All Customers]";
const std::string kFrance = kCustomers + ".[Europe].[France]";
// The request that lists Big's cities.
const std::string kBigCityList = "Discover MDSCHEMA_MEMBERS CATALOG_NAME=Shop CUBE_NAME=Big "
                                 "HIERARCHY_UNIQUE_NAME=[Customer] LEVEL_UNIQUE_NAME=[Customer].[City]";

void Open(cbtest::TProgram& p, const TCountingProxy& proxy, const std::string& cube) {
    p.Window->OpenCubeWith(ServerCube(proxy.Address()), cube);
}

std::string Cells(const std::string& connection, const std::string& mdx) {
    try {
        cb::olap::Cellset cellset;
        cellset.SetActiveConnection(connection);
        cellset.Open(mdx);
        return cb::olap::CellsetToText(cellset);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string Local(const std::string& file) {
    return "Data Source=" + cb::olap::QuoteConnectionStringValue(file) + ";";
}

}  // namespace

// Big's 6,100 cities copied whole: the copy's cells are the server's, and it
// takes few requests (a page of cells, not a request per country).
TEST(ServerCheckedAnswers, ACopyOfTheBigLevelIsWholeInFewRequests) {
    TCountingProxy proxy(BigShopServer().Address);
    cbtest::TProgram p;
    Open(p, proxy, "Big");
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    proxy.Clear();
    const std::string file = p.Folder + "big.cub";
    const TCopied copied = CopyCube(p, file);
    ASSERT_EQ(copied.Page, TfrmCopyCubeWizard::pgFinished) << copied.Error;
    const auto requests = cbtest::xmla::Lines(proxy.Requests());
    std::printf("[ measure ] a copy of Big's 6,100 cities: %zu requests\n", requests.size());
    EXPECT_LE(requests.size(), 18u) << testing::PrintToString(requests);
    const std::string totals =
        Cells(Local(file), "SELECT {[Measures].[Units], [Measures].[Revenue]} ON COLUMNS FROM [Copy]");
    EXPECT_NE(totals.find("() | 54,330 | 449,325.00\n"), std::string::npos) << totals;
    const std::string mdx = "SELECT {[Measures].[Units]} ON COLUMNS, {[Customer].[City].Members} ON ROWS FROM ";
    const std::string server =
        Cells("Data Source=" + cb::olap::QuoteConnectionStringValue(proxy.Address()) + ";Initial Catalog=\"Shop\";",
              mdx + "[Big]");
    std::string local = Cells(Local(file), mdx + "[Copy]");
    for (size_t at; (at = local.find("[Customer].[All]")) != std::string::npos;)
        local.replace(at, 16, "[Customer].[All Customers]");
    EXPECT_EQ(local, server);
}

// A copy short of the server's cells was called a success whenever the
// server's counts did not betray it: Big's city list cut to its first 5,000
// with the level's count lowered to 5,000 and the countries saying they
// have no children, or with no counts at all (the next city, City 5000, has
// no cells, so a question of it under NON EMPTY found nothing), and a cell
// answer without one city's row. Each is refused, no file made; the
// server's grand totals name the measure and both figures.
TEST(ServerCheckedAnswers, ACopyShortOfTheServersCellsIsRefused) {
    TCountingProxy proxy(BigShopServer().Address);
    cbtest::TProgram p;
    const struct {
        const char* What;
        std::string Line, How, Name;
        std::vector<std::tuple<std::string, std::string, std::string, std::optional<std::string>>> Fields;
        std::string Said;
    } cases[] = {
        {"the cities cut, counted as cut",
         kBigCityList,
         "cut",
         "5000",
         {{"MDSCHEMA_LEVELS", "[Customer].[City]", "LEVEL_CARDINALITY", "5000"},
          {"MDSCHEMA_MEMBERS", "", "CHILDREN_CARDINALITY", "0"}},
         "listed 5000 members of the level [Customer].[City], but the level has more: "
         "[Customer].[All Customers].[Country 81].[City 5000]"},
        {"the cities cut, no counts",
         kBigCityList,
         "cut",
         "5000",
         {{"MDSCHEMA_LEVELS", "[Customer].[City]", "LEVEL_CARDINALITY", std::nullopt},
          {"MDSCHEMA_MEMBERS", "", "CHILDREN_CARDINALITY", std::nullopt}},
         "listed 5000 members of the level [Customer].[City], but the level has more: "
         "[Customer].[All Customers].[Country 81].[City 5000]"},
        {"a city's row left out of the cells",
         "Execute SELECT",
         "drop",
         "[Customer].[Country 05].[City 0305]",
         {},
         "gives [Measures].[Units] a grand total of 54,330 where the copy's cells add up to 54,328; the copy is "
         "not made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ClearMessages(p);
        Open(p, proxy, "Big");  // afresh: nothing read yet
        ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
        proxy.Spoil(c.Line, c.How, c.Name);
        for (const auto& [rowset, level, field, value] : c.Fields)
            proxy.SetField(rowset, level.empty() ? "" : "LEVEL_UNIQUE_NAME", level, field, value);
        const std::string file = p.Folder + "short.cub";
        const TCopied copied = CopyCube(p, file);
        proxy.Spoil("");
        proxy.ClearFields();
        EXPECT_EQ(copied.Page, TfrmCopyCubeWizard::pgError) << copied.Finished;
        ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
        EXPECT_NE(Messages(p)[0].find("The analysis server " + proxy.Address() + " " + c.Said), std::string::npos)
            << Messages(p)[0];
        EXPECT_FALSE(fs::exists(file));
    }
}

// A level put on the rows from the left menu was checked member by member
// only when it had at most 2,000 members and a count: Big's cities answered
// without one showed 6,099 cities with no word, and Sales's countries
// without France (their count left out) showed without it. Both are
// refused naming the member left out, the view kept as it was.
TEST(ServerCheckedAnswers, ALevelOnTheRowsAnsweredWithoutAMemberIsRefusedWhateverItsSize) {
    TCountingProxy proxy(BigShopServer().Address);
    cbtest::TProgram p;
    const struct {
        const char* Cube;
        std::string Level;  // in the left menu
        std::string Dropped;
        bool NoCount;  // the server gives the level no count
        std::string Said;
    } cases[] = {
        {"Big", "    City", "[Customer].[Country 05].[City 0305]", false,
         "left the member [Customer].[All Customers].[Country 05].[City 0305] out of the rows"},
        {"Sales", "    Country", "[Customer].[Europe].[France]", true,
         "left the member " + kFrance + " out of the rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cube);
        ClearMessages(p);
        if (c.NoCount)
            proxy.SetField("MDSCHEMA_LEVELS", "LEVEL_UNIQUE_NAME", "[Customer].[" + c.Level.substr(4) + "]",
                           "LEVEL_CARDINALITY", std::nullopt);
        Open(p, proxy, c.Cube);
        ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
        const cbtest::TSeen before = cbtest::Seen(p);
        proxy.Spoil("Execute SELECT", "drop", c.Dropped);
        cbtest::DoubleClickDimension(p.LeftMenu(), c.Level);
        proxy.Spoil("");
        proxy.ClearFields();
        ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
        EXPECT_NE(Messages(p)[0].find("The analysis server " + proxy.Address() + " " + c.Said), std::string::npos)
            << Messages(p)[0];
        EXPECT_TRUE(cbtest::Seen(p) == before) << testing::PrintToString(cbtest::Seen(p).Grid);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.LeftMenu()->timDoubleClickJustRan->isActive(); }, 5000));
    }
}

// The opening view's measure answered as another: Orders showed with
// Revenue's cells while the left menu ticked Revenue. It is refused.
TEST(ServerCheckedAnswers, TheOpeningViewsMeasureIsTheOneAskedFor) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    proxy.Spoil("Execute SELECT {{[Measures].Members.Item(0)}}", "rename", "[Measures].[Revenue]",
                "[Measures].[Orders]");
    Open(p, proxy, "Sales");
    proxy.Spoil("");
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find("The analysis server " + proxy.Address() +
                                  " sent the member [Measures].[Orders] on the columns, where it was not asked for"),
              std::string::npos)
        << Messages(p)[0];
    for (const std::string& text : p.GridTexts()) EXPECT_EQ(text.find("Orders"), std::string::npos) << text;
}

// A hierarchy without an All level whose top level's type has the All
// type's bit among others (a continent 0x2001, a country 0x2003, a product
// 0x1031): the copy dropped that level as if it were the All level.
TEST(ServerCheckedAnswers, OnlyTheAllTypeMakesAnAllLevel) {
    TCountingProxy proxy(ShopServer().Address);
    for (const char* type : {"8193", "8195", "4145"}) {
        SCOPED_TRACE(type);
        proxy.Spoil("Discover MDSCHEMA_LEVELS", "drop", "LEVEL_UNIQUE_NAME=[Customer].[(All)]");
        proxy.SetField("MDSCHEMA_LEVELS", "LEVEL_UNIQUE_NAME", "[Customer].[Region]", "LEVEL_TYPE", type);
        cbtest::TRecordingUI ui;
        const cb::app::TAppContext context{nullptr, nullptr, &ui};
        cb::app::TCreateLocalCubeUsingGlobalCreate builder(context);
        ASSERT_TRUE(builder.Connection().Connect(ServerCube(proxy.Address())));
        ASSERT_TRUE(builder.Connection().SelectCube("Sales"));
        ASSERT_TRUE(builder.LoadDimensionNames());
        ASSERT_TRUE(builder.LoadMeasureNames());
        builder.DimensionNames = {"[Customer]"};
        builder.CubeName = "Copy";
        const std::string file = cbtest::xmla::ScratchFolder() + "/regions.cub";
        auto location = std::make_unique<cb::app::TCreateLocalCubeUsingGlobalCreateStorageLocation>();
        location->FileName = file;
        builder.SetStorageLocation(std::move(location));
        const bool made = builder.Execute();
        proxy.Spoil("");
        proxy.ClearFields();
        ASSERT_TRUE(made) << (ui.Errors.empty() ? "" : ui.Errors[0]);
        const std::string regions = Cells(Local(file), "SELECT {[Measures].[Orders]} ON COLUMNS, "
                                                       "{[Customer].[Region].Members} ON ROWS FROM [Copy]");
        EXPECT_NE(regions.find("[Europe] | "), std::string::npos) << regions;
    }
}

// Nice removed on the server since the cities were counted: drilling
// France said the level's list was short of its count, after Reset Cube
// too. The level's count and its parents' are read again once, and France
// shows its cities as they are now.
TEST(ServerCheckedAnswers, ACityRemovedOnTheServerIsTakenAfterTheCountIsReadAgain) {
    TCountingProxy proxy(cbtest::xmla::ChangedShopServer().Address);
    cbtest::TProgram p;
    Open(p, proxy, "Sales");
    DoubleClickMember(p, kCustomers);
    DoubleClickMember(p, kCustomers + ".[Europe]");
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];

    proxy.SetTarget(ShopServer().Address);  // Nice is gone
    DoubleClickMember(p, kFrance);
    EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
    EXPECT_EQ(p.Cell(kFrance + ".[Nice]").first, -1) << testing::PrintToString(p.GridTexts());
    EXPECT_NE(p.Cell(kFrance + ".[Paris]").first, -1) << testing::PrintToString(p.GridTexts());

    // Berlin left out of every list besides: short of the counts read
    // again, the list is refused, saying that the cube changed.
    proxy.SetTarget(cbtest::xmla::ChangedShopServer().Address);
    Open(p, proxy, "Sales");
    DoubleClickMember(p, kCustomers);
    DoubleClickMember(p, kCustomers + ".[Europe]");
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    proxy.SetTarget(ShopServer().Address);
    proxy.Spoil("Discover MDSCHEMA_MEMBERS", "drop", "MEMBER_UNIQUE_NAME=[Customer].[Europe].[Germany].[Berlin]");
    DoubleClickMember(p, kFrance);
    proxy.Spoil("");
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find("listed 7 members of the level [Customer].[City], short of its count of 8"),
              std::string::npos)
        << Messages(p)[0];
    EXPECT_NE(Messages(p)[0].find("The cube [Sales] has changed on the server since it was opened"), std::string::npos)
        << Messages(p)[0];
}

// Orders removed from Sales on the server since it was opened: ticking it
// gave only the server's word that it knows no such object. The program
// says the cube changed.
TEST(ServerCheckedAnswers, AMeasureRemovedOnTheServerIsSaidToHaveChangedTheCube) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    Open(p, proxy, "Sales");
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    proxy.SetTarget(BigShopServer().Address);  // the same Sales but for Orders
    p.TickMeasure("Orders", true);
    proxy.SetTarget(ShopServer().Address);
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find("The cube [Sales] has changed on the server since it was opened"), std::string::npos)
        << Messages(p)[0];
}

// Big's server holds a hidden count of its facts, which its rowsets do not
// list but its measures' members hold: through a server whose member rows
// carry no MEMBER_ORDINAL, the question of the measures' order named it and
// Big could not be opened. It opens, with the measures the server lists.
TEST(ServerCheckedAnswers, AHiddenMeasureOfTheServerIsLeftOut) {
    TCountingProxy proxy(BigShopServer().Address);
    proxy.SetMemberOrder("reversed-unordered");
    cbtest::TProgram p;
    Open(p, proxy, "Big");
    proxy.SetMemberOrder("");
    EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
    EXPECT_EQ(p.DisplayManager->GetCubeCaption(), "Big");
    const auto* measures = p.LeftMenu()->cblMeasures;
    std::vector<std::string> listed;
    for (int i = 0; i < measures->Items().Count(); ++i) listed.push_back(measures->Items()[i]);
    EXPECT_EQ(listed, (std::vector<std::string>{"    Units", "    Revenue"}));
}
