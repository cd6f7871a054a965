// Whatever order a server lists its measures, levels and members in, the
// program shows them in the hierarchy's: through a proxy in front of the test
// OLAP server that lists every level, every member's children and the
// measures last first (with the server's ordinals, or without them), the
// opened cube reads as it does straight from the server: the left menu's
// measures and levels, the ticks, the default view, and the members the
// member window offers.
#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "extras/KitTreeView.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/common/ModalSupport.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace cb::app;
using cbtest::xmla::Lines;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;

namespace {

// What a person sees of a server cube just opened.
struct TOpened {
    std::vector<std::string> Measures;  // the left menu's, in order
    std::vector<std::string> Ticked;
    std::vector<std::string> Dimensions;  // the dimension list, levels indented
    std::vector<std::string> Grid;
    std::vector<std::string> Executes;                        // the statements opening sent
    std::vector<std::string> Chooser;                         // the member window of [Customer], node by node
    std::map<std::string, std::vector<std::string>> Members;  // each dimension's, as that window gets them
};

TOpened OpenThrough(TCountingProxy& proxy) {
    TOpened seen;
    cbtest::TProgram p;
    proxy.Clear();
    auto description = std::make_unique<TCubeConnectionString>();
    description->ConnectionType = TConnectionType::ctAnalysisServer;
    description->ServerName = proxy.Address();
    description->Catalog = "Shop";
    p.Window->OpenCubeWith(std::move(description), "Sales");
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    EXPECT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
    for (const std::string& line : Lines(proxy.Requests()))
        if (line.rfind("Execute ", 0) == 0) seen.Executes.push_back(line);
    auto* measures = p.LeftMenu()->cblMeasures;
    for (int i = 0; i < measures->Items().Count(); ++i) {
        seen.Measures.push_back(measures->Items()[i]);
        if (measures->GetChecked(i)) seen.Ticked.push_back(measures->Items()[i]);
    }
    auto* dimensions = p.LeftMenu()->ipDimensions;
    for (int i = 0; i < dimensions->Items().Count(); ++i) seen.Dimensions.push_back(dimensions->Items()[i]);
    seen.Grid = p.GridTexts();

    // The member window, opened from the dimension's header as a person would.
    cbtest::OnNextModal<TfrmSelectMembersForDisplay>([&](TfrmSelectMembersForDisplay* window) {
        auto* tree = window->tvDimensionMembers;
        for (int i = 0; i < tree->NodeCount(); ++i) {
            std::string indent;
            for (auto* n = tree->Node(i)->Parent(); n; n = n->Parent()) indent += "  ";
            seen.Chooser.push_back(indent + tree->Node(i)->Text());
        }
        QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    });
    const auto header = p.Cell("[Customer]");
    EXPECT_NE(header.first, -1);
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(header.first, header.second));
    for (const char* dimension : {"[Measures]", "[Customer]", "[Product]", "[Time]"}) {
        auto members = p.DisplayManager->BuildDimension(dimension);
        EXPECT_TRUE(members) << dimension;
        if (!members) continue;
        for (int i = 0; i < members->GetMemberCount(); ++i)
            seen.Members[dimension].push_back(members->GetMember(i)->UniqueName);
    }
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    return seen;
}

}  // namespace

TEST(ServerOrder, TheOpenedCubeShowsTheHierarchysOrderHoweverTheServerListsIt) {
    TCountingProxy proxy(ShopServer().Address);
    const TOpened straight = OpenThrough(proxy);
    // The server's own order: the first measure alone is ticked and shown,
    // by the default view, and no query follows it.
    EXPECT_EQ(straight.Measures, (std::vector<std::string>{"    Revenue", "    Cost", "    Orders", "    Profit"}));
    EXPECT_EQ(straight.Ticked, std::vector<std::string>{"    Revenue"});
    ASSERT_EQ(straight.Executes.size(), 2u) << testing::PrintToString(straight.Executes);
    EXPECT_NE(straight.Executes.back().find("[Measures].Members.Item(0)"), std::string::npos);
    ASSERT_GT(straight.Chooser.size(), 8u);
    EXPECT_EQ(
        std::vector<std::string>(straight.Chooser.begin(), straight.Chooser.begin() + 5),
        (std::vector<std::string>{"Customer", "  All Customers", "    America", "      Canada", "        Toronto"}));

    for (const char* order : {"reversed", "reversed-unordered"}) {
        SCOPED_TRACE(order);
        proxy.SetMemberOrder(order);
        const TOpened listed = OpenThrough(proxy);
        EXPECT_EQ(listed.Measures, straight.Measures);
        EXPECT_EQ(listed.Ticked, straight.Ticked);
        EXPECT_EQ(listed.Dimensions, straight.Dimensions);
        EXPECT_EQ(listed.Grid, straight.Grid);
        EXPECT_EQ(listed.Executes.size(), straight.Executes.size()) << testing::PrintToString(listed.Executes);
        EXPECT_EQ(listed.Executes.back(), straight.Executes.back());
        EXPECT_EQ(listed.Chooser, straight.Chooser);
        EXPECT_EQ(listed.Members, straight.Members);
    }
    proxy.SetMemberOrder("");
}
