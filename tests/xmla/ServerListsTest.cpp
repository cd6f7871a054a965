// Member lists the program keeps of a server's cube, held to the counts the
// server gives and to its later answers: a list cut short is read to its
// end or refused, a view's answer is checked against the members expected
// whatever the form of its set, and an answer the lists kept disagree with
// has them read again once (the cube may have changed on the server).
#include "app/core/query/DisplayManager.h"
#include "olap/adomd/Adomd.h"
#include "olap/adomd/CellsetText.h"
#include "olap/adomd/ConnectionString.h"
#include "olap/xmla/XmlaProvider.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/xmla/ServerGestures.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using cb::app::TfrmCopyCubeWizard;
using cbtest::xmla::ClearMessages;
using cbtest::xmla::CopyCube;
using cbtest::xmla::DoubleClickMember;
using cbtest::xmla::Messages;
using cbtest::xmla::OpenMemberWindow;
using cbtest::xmla::ServerCube;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCopied;
using cbtest::xmla::TCountingProxy;
namespace fs = std::filesystem;

namespace {

const std::string kCustomers = "[Customer].[All Customers]";
const std::string kEurope = kCustomers + ".[Europe]";
const std::string kFrance = kEurope + ".[France]";
// The request that lists the cities, the last level of [Customer].
const std::string kCityList = "Discover MDSCHEMA_MEMBERS CATALOG_NAME=Shop CUBE_NAME=Sales "
                              "HIERARCHY_UNIQUE_NAME=[Customer] LEVEL_UNIQUE_NAME=[Customer].[City]";

void OpenSales(cbtest::TProgram& p, const TCountingProxy& proxy) {
    p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
}

// The cells of the customers' levels in a local cube file, or why not.
std::string CitiesOf(const std::string& file) {
    try {
        cb::olap::Cellset cellset;
        cellset.SetActiveConnection("Data Source=" + cb::olap::QuoteConnectionStringValue(file) + ";");
        cellset.Open("SELECT {[Measures].[Revenue], [Measures].[Cost], [Measures].[Orders]} ON COLUMNS, "
                     "{[Customer].[All], [Customer].[All].Children, [Customer].[Country].Members, "
                     "[Customer].[City].Members} ON ROWS FROM [Copy]");
        return cb::olap::CellsetToText(cellset);
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

// A server that lists 6 of the 8 cities (a list cut at a page) while the
// level counts 8 and each country its own: the copy asked the cells of the
// 6 cities it had, and was refused, saying that Berlin "is not a leaf
// member" (with a level larger than a page of cells, it said the copy was
// made without them and their totals). The cities left out are read by
// their parents and the copy is whole; a city that no list holds refuses
// the copy, naming the level and the counts.
TEST(ServerLists, ACopyOfALevelListCutShortIsReadToItsEndOrRefused) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    OpenSales(p, proxy);
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    const std::string whole = p.Folder + "whole.cub";
    ASSERT_EQ(CopyCube(p, whole).Page, TfrmCopyCubeWizard::pgFinished);

    OpenSales(p, proxy);  // afresh: nothing read yet
    proxy.Spoil(kCityList, "cut", "6");
    const std::string cut = p.Folder + "cut.cub";
    const TCopied copied = CopyCube(p, cut);
    proxy.Spoil("");
    EXPECT_EQ(copied.Page, TfrmCopyCubeWizard::pgFinished) << copied.Error;
    EXPECT_NE(copied.Finished.find("has been successfully created"), std::string::npos) << copied.Finished;
    EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
    ASSERT_TRUE(fs::exists(cut));
    const std::string cities = CitiesOf(cut);
    EXPECT_EQ(cities, CitiesOf(whole));
    EXPECT_NE(cities.find("Z\u00fcrich"), std::string::npos) << cities;

    // Berlin in no list at all: the level counts 8, Germany 1 child.
    OpenSales(p, proxy);
    proxy.Spoil("Discover MDSCHEMA_MEMBERS", "drop", "MEMBER_UNIQUE_NAME=[Customer].[Europe].[Germany].[Berlin]");
    const std::string refused = p.Folder + "refused.cub";
    const TCopied without = CopyCube(p, refused);
    proxy.Spoil("");
    EXPECT_EQ(without.Page, TfrmCopyCubeWizard::pgError) << without.Finished;
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find("The analysis server " + proxy.Address() +
                                  " listed 7 members of the level [Customer].[City], short of its count of 8"),
              std::string::npos)
        << Messages(p)[0];
    EXPECT_NE(Messages(p)[0].find(kEurope + ".[Germany] counts 1 child, 0 listed"), std::string::npos)
        << Messages(p)[0];
    EXPECT_FALSE(fs::exists(refused));
}

// The member window of a dimension whose lists leave Paris out: France
// showed with Lyon alone, and the list was kept, so that every later drill
// of France was refused ("sent the member ... Paris ... where it was not
// asked for") until the cube was opened again. A list left short of the
// counts is read on by parent; one short everywhere is refused and not
// kept, and the drill shows both cities.
TEST(ServerLists, AMemberListWithACityLeftOutIsReadOnOrRefusedAndNotKept) {
    const struct {
        const char* What;
        std::string Line;  // the requests whose answers leave Paris out
        bool Refused;
    } cases[] = {
        {"left out of the level's list", kCityList, false},
        {"left out of every list", "Discover MDSCHEMA_MEMBERS", true},
    };
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        OpenSales(p, proxy);
        ClearMessages(p);
        proxy.Spoil(c.Line, "drop", "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France].[Paris]");
        std::vector<std::string> shown;
        OpenMemberWindow(p, "[Customer]", &shown);
        proxy.Spoil("");
        if (c.Refused) {
            EXPECT_TRUE(shown.empty()) << testing::PrintToString(shown);
            ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
            EXPECT_NE(Messages(p)[0].find("members of the level [Customer].[City], short of its count of 8"),
                      std::string::npos)
                << Messages(p)[0];
        } else {
            EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
            EXPECT_EQ(shown.size(), 19u) << testing::PrintToString(shown);
            EXPECT_NE(std::find(shown.begin(), shown.end(), "Paris"), shown.end()) << testing::PrintToString(shown);
        }

        ClearMessages(p);
        DoubleClickMember(p, kCustomers);
        DoubleClickMember(p, kEurope);
        DoubleClickMember(p, kFrance);
        EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
        EXPECT_NE(p.Cell(kFrance + ".[Paris]").first, -1) << testing::PrintToString(p.GridTexts());
        EXPECT_NE(p.Cell(kFrance + ".[Lyon]").first, -1) << testing::PrintToString(p.GridTexts());
    }
}

// Nice added under France on the server between two drills of France: the
// answer naming Nice was refused as one "where it was not asked for", after
// Reset Cube too, blaming a server that answered right, until the cube was
// opened again. The lists are read again once and the drill shows Nice.
TEST(ServerLists, ACityAddedOnTheServerSinceTheListsWereReadIsShown) {
    TCountingProxy proxy(ShopServer().Address);
    const std::string changed = cbtest::xmla::ChangedShopServer().Address;
    cbtest::TProgram p;
    OpenSales(p, proxy);
    DoubleClickMember(p, kCustomers);
    DoubleClickMember(p, kEurope);
    DoubleClickMember(p, kFrance);  // France's cities are read
    DoubleClickMember(p, kFrance);  // and folded
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    ASSERT_EQ(p.Cell(kFrance + ".[Paris]").first, -1) << testing::PrintToString(p.GridTexts());

    proxy.SetTarget(changed);
    DoubleClickMember(p, kFrance);
    EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
    EXPECT_NE(p.Cell(kFrance + ".[Nice]").first, -1) << testing::PrintToString(p.GridTexts());
    EXPECT_NE(p.Cell(kFrance + ".[Paris]").first, -1) << testing::PrintToString(p.GridTexts());

    // The default view and a drill after it take the cube as it is now.
    ClearMessages(p);
    p.Window->acResetCube->trigger();
    DoubleClickMember(p, kCustomers);
    DoubleClickMember(p, kEurope);
    DoubleClickMember(p, kFrance);
    EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
    EXPECT_NE(p.Cell(kFrance + ".[Nice]").first, -1) << testing::PrintToString(p.GridTexts());
    proxy.SetTarget(ShopServer().Address);
}

// A level put on the rows from the left menu is a set the server computes
// (the level's members with the All member, in the hierarchy's order): an
// answer that left France out showed the countries without it, said
// nothing and went into the undo history; the same spoil of a set spelt
// member by member was refused. It is refused alike, naming France.
TEST(ServerLists, AComputedSetAnsweredWithoutAMemberIsRefused) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    OpenSales(p, proxy);
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    const cbtest::TSeen before = cbtest::Seen(p);
    proxy.Spoil("Execute SELECT", "drop", "[Customer].[Europe].[France]");
    cbtest::DoubleClickDimension(p.LeftMenu(), "    Country");
    proxy.Spoil("");
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p)) << testing::PrintToString(p.GridTexts());
    EXPECT_NE(Messages(p)[0].find("The analysis server " + proxy.Address() + " left the member " + kFrance +
                                  " out of the rows"),
              std::string::npos)
        << Messages(p)[0];
    EXPECT_TRUE(cbtest::Seen(p) == before) << testing::PrintToString(cbtest::Seen(p).Grid);

    // Answered whole, the countries show, France among them (a double click
    // right after the last is not taken).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.LeftMenu()->timDoubleClickJustRan->isActive(); }, 5000));
    ClearMessages(p);
    cbtest::DoubleClickDimension(p.LeftMenu(), "    Country");
    EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
    EXPECT_NE(p.Cell(kFrance).first, -1) << testing::PrintToString(p.GridTexts());
}

// Smaller slips of a server's rowsets, each met in the gesture that reads
// it: a middle level typed as an All level (the copy dropped it, with the
// countries under All, and said it was made), a city listed without its
// parent (the copy said it "does not lie at the depth of its level"), a
// city added under France to the level's list alone, a member with
// children that says it has none (its double click did nothing) and a cube
// listed twice (listed twice to choose from).
TEST(ServerLists, SlipsOfTheRowsetsAreTakenSoundly) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    const struct {
        const char* What;
        const char* Rowset;
        std::string Match, Field;
        std::optional<std::string> Value;
    } copies[] = {
        {"a middle level typed as All", "MDSCHEMA_LEVELS", "LEVEL_UNIQUE_NAME=[Customer].[Country]", "LEVEL_TYPE", "1"},
        {"a city without its parent", "MDSCHEMA_MEMBERS", "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France].[Paris]",
         "PARENT_UNIQUE_NAME", std::nullopt},
    };
    OpenSales(p, proxy);
    const std::string whole = p.Folder + "slips-whole.cub";
    ASSERT_EQ(CopyCube(p, whole).Page, TfrmCopyCubeWizard::pgFinished);
    for (const auto& c : copies) {
        SCOPED_TRACE(c.What);
        ClearMessages(p);
        const size_t is = c.Match.find('=');
        proxy.SetField(c.Rowset, c.Match.substr(0, is), c.Match.substr(is + 1), c.Field, c.Value);
        OpenSales(p, proxy);
        const std::string target = p.Folder + "slips.cub";
        fs::remove(target);
        const TCopied copied = CopyCube(p, target);
        proxy.ClearFields();
        EXPECT_EQ(copied.Page, TfrmCopyCubeWizard::pgFinished) << copied.Error;
        EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
        if (fs::exists(target)) {
            EXPECT_EQ(CitiesOf(target), CitiesOf(whole));
        }
    }

    // A city the level lists under France that France's own children lack:
    // the copy held it as an empty member, and said it was made.
    ClearMessages(p);
    OpenSales(p, proxy);
    const std::string nice = "[Customer].[Europe].[France].[Nice]";
    proxy.Spoil(kCityList, "add", "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France].[Paris]", nice);
    for (const char* field : {"MEMBER_NAME", "MEMBER_CAPTION"})
        proxy.SetField("MDSCHEMA_MEMBERS", "MEMBER_UNIQUE_NAME", nice, field, "Nice");
    const std::string added = p.Folder + "added.cub";
    const TCopied withNice = CopyCube(p, added);
    proxy.Spoil("");
    proxy.ClearFields();
    EXPECT_EQ(withNice.Page, TfrmCopyCubeWizard::pgError) << withNice.Finished;
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find("listed the member " + kFrance +
                                  ".[Nice] among the members of the level "
                                  "[Customer].[City], under " +
                                  kFrance + ", which does not list it among its children"),
              std::string::npos)
        << Messages(p)[0];
    EXPECT_FALSE(fs::exists(added));

    // France says it has no cities: its double click did nothing, and said nothing.
    ClearMessages(p);
    proxy.SetField("MDSCHEMA_MEMBERS", "MEMBER_UNIQUE_NAME", "[Customer].[Europe].[France]", "CHILDREN_CARDINALITY",
                   "0");
    OpenSales(p, proxy);
    DoubleClickMember(p, kCustomers);
    DoubleClickMember(p, kEurope);
    DoubleClickMember(p, kFrance);
    proxy.ClearFields();
    EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
    EXPECT_NE(p.Cell(kFrance + ".[Paris]").first, -1) << testing::PrintToString(p.GridTexts());

    proxy.Spoil("Discover MDSCHEMA_CUBES", "repeat", "CUBE_NAME=Sales");
    EXPECT_EQ(cb::olap::xmla::ListCubes(proxy.Address(), "Shop"), std::vector<std::string>{"Sales"});
    proxy.Spoil("");
}
