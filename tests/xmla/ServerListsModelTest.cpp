// The object model over a server whose answers a proxy spoils: the
// statements the program sends for a copy and for a level put on an axis,
// as the copy wizard and the left menu send them.
#include "olap/adomd/Adomd.h"
#include "olap/adomd/ConnectionString.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"

#include <gtest/gtest.h>

using cbtest::xmla::ScratchFolder;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;

namespace {

std::string ServerString(const std::string& address, const std::string& catalog = "Shop") {
    return "Data Source=" + cb::olap::QuoteConnectionStringValue(address) + ";Initial Catalog=\"" + catalog + "\";";
}

// "ok", or the message of the failure.
std::string Ask(const std::string& connectionString, const std::string& statement) {
    try {
        cb::olap::Cellset cellset;
        cellset.SetActiveConnection(connectionString);
        cellset.Open(statement);
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}

size_t CitiesOf(const std::string& file) {
    cb::olap::Cellset cellset;
    cellset.SetActiveConnection("Data Source=" + cb::olap::QuoteConnectionStringValue(file) + ";");
    cellset.Open("SELECT {[Measures].[Revenue]} ON COLUMNS, {[Customer].[City].Members} ON ROWS FROM [Copy]");
    return cellset.Axes().Item(1)->Positions().Count();
}

std::string CopyStatement(const std::string& file) {
    return "CREATE GLOBAL CUBE [Copy] STORAGE '" + file +
           "' FROM [Sales] (MEASURE [Sales].[Revenue], DIMENSION [Sales].[Customer])";
}

// A level of the customers on the rows, as the left menu puts it there.
std::string LevelView(const std::string& level) {
    return "SELECT {[Measures].[Revenue]} ON COLUMNS, HIERARCHIZE(UNION({[Customer].[All Customers]},"
           "{AddCalculatedMembers({[Customer].[" +
           level + "].members})})) ON ROWS FROM [Sales]";
}

}  // namespace

// The cities listed 6 of 8, as a list cut at a page: the copy was refused
// (Berlin "is not a leaf member"). The rest are read by their parents.
TEST(ServerListsModel, ACopyReadsALevelListCutShortToItsEnd) {
    TCountingProxy proxy(ShopServer().Address);
    const std::string file = ScratchFolder() + "/cut.cub";
    proxy.Spoil("Discover MDSCHEMA_MEMBERS CATALOG_NAME=Shop CUBE_NAME=Sales HIERARCHY_UNIQUE_NAME=[Customer] "
                "LEVEL_UNIQUE_NAME=[Customer].[City]",
                "cut", "6");
    const std::string copied = Ask(ServerString(proxy.Address()), CopyStatement(file));
    proxy.Spoil("");
    ASSERT_EQ(copied, "ok");
    EXPECT_EQ(CitiesOf(file), 8u);
}

// A level's members with France left out of the answer were taken as if
// France were none of them. The calculated member of a level the server
// adds to them ("Old World" of the catalog Shop Plus) is taken, and so is
// its copy without it.
TEST(ServerListsModel, ALevelsMembersAreHeldToTheLevel) {
    TCountingProxy proxy(ShopServer().Address);
    proxy.Spoil("Execute SELECT", "drop", "[Customer].[Europe].[France]");
    const std::string refused = Ask(ServerString(proxy.Address()), LevelView("Country"));
    EXPECT_NE(refused.find("The analysis server " + proxy.Address() +
                           " left the member [Customer].[All Customers].[Europe].[France] out of the rows"),
              std::string::npos)
        << refused;
    proxy.Spoil("");
    EXPECT_EQ(Ask(ServerString(proxy.Address()), LevelView("Country")), "ok");

    const std::string plus = ServerString(proxy.Address(), "Shop Plus");
    EXPECT_EQ(Ask(plus, LevelView("Region")), "ok");
    EXPECT_EQ(Ask(plus, CopyStatement(ScratchFolder() + "/plus.cub")), "ok");
}
