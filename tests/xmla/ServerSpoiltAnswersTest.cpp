// Answers of the test OLAP server spoilt on their way by a proxy, one way
// at a time, in every kind of answer the program reads: views, the order
// queries of levels, the measures and their first query, the cells of a
// copy, member lists and the cube's schema rowsets. Each is refused naming
// what is wrong, with the view, its history and the copy's file as they
// were, or taken soundly; and the counts a server sends never make the
// program ask more than it needs.
#include "app/core/query/DisplayManager.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/xmla/ServerGestures.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using cb::app::TfrmCopyCubeWizard;
using cbtest::xmla::ClearMessages;
using cbtest::xmla::CopyCube;
using cbtest::xmla::DoubleClickMember;
using cbtest::xmla::Lines;
using cbtest::xmla::Messages;
using cbtest::xmla::OpenMemberWindow;
using cbtest::xmla::ServerCube;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCopied;
using cbtest::xmla::TCountingProxy;
namespace fs = std::filesystem;

namespace {

// Every message the program showed, errors and informations.
void OpenSales(cbtest::TProgram& p, const TCountingProxy& proxy) {
    p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
}

}  // namespace

// France listed under Asia, which its unique name contradicts: the copy
// took it (and said it was made, with Asia's and Europe's totals wrong) and
// the member window showed France under Asia while a drill showed it under
// Europe. Both now refuse the list naming France, and write or show nothing.
TEST(ServerSpoiltAnswers, AMemberFiledUnderAParentItsNameContradictsIsRefused) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    OpenSales(p, proxy);
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    proxy.SetField("MDSCHEMA_MEMBERS", "MEMBER_UNIQUE_NAME", "[Customer].[Europe].[France]", "PARENT_UNIQUE_NAME",
                   "[Customer].[Asia]");
    const std::string said = "listed the member [Customer].[All Customers].[Europe].[France], under the parent "
                             "[Customer].[All Customers].[Asia], which its unique name contradicts";

    const std::string target = p.Folder + "copy.cub";
    const TCopied copied = CopyCube(p, target);
    EXPECT_EQ(copied.Page, TfrmCopyCubeWizard::pgError) << copied.Finished;
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find(said), std::string::npos) << Messages(p)[0];
    EXPECT_FALSE(fs::exists(target));

    ClearMessages(p);
    OpenSales(p, proxy);  // nothing read yet
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    const cbtest::TSeen before = cbtest::Seen(p);
    std::vector<std::string> shown;
    OpenMemberWindow(p, "[Customer]", &shown);
    EXPECT_TRUE(shown.empty()) << testing::PrintToString(shown);
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find(said), std::string::npos) << Messages(p)[0];
    EXPECT_TRUE(cbtest::Seen(p) == before);
    proxy.ClearFields();
}

// A view answer that names Europe twice: the grid showed a second Europe
// row with every later cell a row late, said nothing, and the drill went
// into the undo history. It is refused naming Europe; from the default view
// nothing is reset and the message says the display stays, from another
// view the default one replaces it and the message says so. Before, the
// message said the display would be reset when nothing was.
TEST(ServerSpoiltAnswers, AViewAnswerNamingAMemberTwiceIsRefused) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    OpenSales(p, proxy);
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    const cbtest::TSeen opened = cbtest::Seen(p);

    proxy.Spoil("Execute SELECT", "repeat", "[Customer].[Europe]");
    DoubleClickMember(p, "[Customer].[All Customers]");
    proxy.Spoil("");
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    const std::string message = Messages(p)[0];
    EXPECT_NE(message.find("The analysis server " + proxy.Address() +
                           " sent the member [Customer].[All Customers].[Europe] twice on the rows"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("The display stays as it was."), std::string::npos) << message;
    EXPECT_EQ(message.find("will be reset"), std::string::npos) << message;
    EXPECT_TRUE(cbtest::Seen(p) == opened) << testing::PrintToString(cbtest::Seen(p).Grid);

    // From a view of the regions, a drill into Europe whose answer names France twice.
    ClearMessages(p);
    DoubleClickMember(p, "[Customer].[All Customers]");
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    const cbtest::TSeen regions = cbtest::Seen(p);
    proxy.Spoil("Execute SELECT", "repeat", "[Customer].[Europe].[France]");
    DoubleClickMember(p, "[Customer].[All Customers].[Europe]");
    proxy.Spoil("");
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find("sent the member [Customer].[All Customers].[Europe].[France] twice on the rows"),
              std::string::npos)
        << Messages(p)[0];
    EXPECT_NE(Messages(p)[0].find("The display will be reset."), std::string::npos) << Messages(p)[0];
    EXPECT_EQ(cbtest::Seen(p).Grid, opened.Grid);
    EXPECT_EQ(cbtest::Seen(p).Rows, opened.Rows);
    EXPECT_EQ(cbtest::Seen(p).Undo, regions.Undo + 1);  // the reset is a step back to the regions

    // A server gone down answers the default view no more than the drill:
    // nothing is reset, and the message says the display stays.
    ClearMessages(p);
    DoubleClickMember(p, "[Customer].[All Customers]");
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    const cbtest::TSeen again = cbtest::Seen(p);
    proxy.SetDown(true);
    DoubleClickMember(p, "[Customer].[All Customers].[Europe]");
    proxy.SetDown(false);
    ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
    EXPECT_NE(Messages(p)[0].find("The display stays as it was."), std::string::npos) << Messages(p)[0];
    EXPECT_EQ(Messages(p)[0].find("will be reset"), std::string::npos) << Messages(p)[0];
    EXPECT_TRUE(cbtest::Seen(p) == again);
}

// Members of the last level that say they have more children than any
// level holds have none: the member window read every city's children, one
// request each, and a copy paged its cells by a level's claimed count (one
// query per leaf of the first dimension).
TEST(ServerSpoiltAnswers, CountsPastAnyLevelAskNoMoreThanNeeded) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    proxy.SetField("MDSCHEMA_MEMBERS", "", "", "CHILDREN_CARDINALITY", "9223372036854775807");
    OpenSales(p, proxy);
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    proxy.Clear();
    p.UI.Answer = true;  // the counts call the dimension large: read it all the same
    std::vector<std::string> shown;
    OpenMemberWindow(p, "[Customer]", &shown);
    EXPECT_EQ(p.UI.Questions.size(), 1u);
    EXPECT_EQ(shown.size(), 19u) << testing::PrintToString(shown);
    // No request for the children of a city ([Customer].[Region].[Country].[City]).
    for (const std::string& line : Lines(proxy.Requests())) {
        const size_t at = line.find("MEMBER_UNIQUE_NAME=[Customer].");
        if (at == std::string::npos) continue;
        const std::string name = line.substr(at, line.find(' ', at) - at);
        EXPECT_LT(std::count(name.begin(), name.end(), '.'), 3) << line;
    }
    EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];

    proxy.ClearFields();
    proxy.SetField("MDSCHEMA_LEVELS", "", "", "LEVEL_CARDINALITY", "9223372036854775807");
    OpenSales(p, proxy);
    ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
    proxy.Clear();
    const std::string target = p.Folder + "counted.cub";
    const TCopied copied = CopyCube(p, target);
    EXPECT_EQ(copied.Page, TfrmCopyCubeWizard::pgFinished) << copied.Error;
    EXPECT_TRUE(fs::exists(target));
    // Eight cities by four products by four months: one page of cells.
    const auto lines = Lines(proxy.Requests());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("NON EMPTY {Subset(") != std::string::npos; }),
              1)
        << testing::PrintToString(lines);
    proxy.ClearFields();
}

// One table of spoilt answers, each met in the gesture that reads it. Said
// is what the one message says after "The analysis server <address> "
// (in the application's names); an empty one: the answer is taken, and the
// gesture ends as with the server's own answer.
TEST(ServerSpoiltAnswers, EverySpoilOfEveryAnswerIsRefusedOrTakenSoundly) {
    enum TGesture {
        Open,     // opening the cube: schema rowsets, the measures and their first query
        Drill,    // a drill from the default view: views
        Members,  // the member window of [Customer]: member lists and order queries
        Copy      // Copy Cube: the copy's cell queries
    };
    const std::string customers = "[Customer].[All Customers]";
    const std::string europe = customers + ".[Europe]";
    const std::string france = europe + ".[France]";
    const struct {
        const char* What;
        TGesture Gesture;
        std::string Line, How, Name, To;  // the spoil (TCountingProxy::Spoil), in the server's names
        std::string Said;
        bool Unordered = false;  // members listed without ordinals: their order is asked for
    } cases[] = {
        // Views.
        {"a region left out of a view", Drill, "Execute SELECT", "drop", "[Customer].[Asia]", "",
         "left the member " + customers + ".[Asia] out of the rows"},
        {"a region twice in a view", Drill, "Execute SELECT", "repeat", "[Customer].[Europe]", "",
         "sent the member " + europe + " twice on the rows"},
        {"a region renamed in a view", Drill, "Execute SELECT", "rename", "[Customer].[Europe]",
         "[Customer].[Atlantis]", "sent the member " + customers + ".[Atlantis], which the cube [Sales] does not have"},
        {"a region added to a view", Drill, "Execute SELECT", "add", "[Customer].[Europe]", "[Customer].[Atlantis]",
         "sent the member " + customers + ".[Atlantis], which the cube [Sales] does not have"},
        {"a region moved to another level in a view", Drill, "Execute SELECT", "level", "[Customer].[Europe]",
         "[Customer].[Country]",
         "sent the member " + europe +
             " as one of the level [Customer].[Country], which is of the level "
             "[Customer].[Region]"},
        {"a measure left out of a view", Drill, "Execute SELECT", "drop", "[Measures].[Revenue]", "",
         "left the member [Measures].[Revenue] out of the columns"},
        {"a measure twice in a view", Drill, "Execute SELECT", "repeat", "[Measures].[Revenue]", "",
         "sent the member [Measures].[Revenue] twice on the columns"},
        // Member lists.
        {"a country left out of its level", Members, "Discover MDSCHEMA_MEMBERS", "drop",
         "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France]", "",
         "listed 5 members of the level [Customer].[Country], short of its count of 6 and of the 6 children its "
         "parents count (" +
             europe + " counts 3 children, 2 listed)"},
        {"a country twice in its level", Members, "Discover MDSCHEMA_MEMBERS", "repeat",
         "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France]", "",
         "listed the member " + france + " twice among the members of the level [Customer].[Country]"},
        {"a country renamed in its level", Members, "Discover MDSCHEMA_MEMBERS", "field-MEMBER_UNIQUE_NAME",
         "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France]", "[Customer].[Europe].[Atlantis]",
         "under " + france + ", which the level [Customer].[Country] does not list"},
        {"a country moved to another parent in its level", Members, "Discover MDSCHEMA_MEMBERS",
         "field-PARENT_UNIQUE_NAME", "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France]", "[Customer].[America]",
         "listed the member " + france + ", under the parent " + customers + ".[America]"},
        {"a country moved to another level in its level", Members, "Discover MDSCHEMA_MEMBERS",
         "field-LEVEL_UNIQUE_NAME", "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France]", "[Customer].[Region]",
         "listed the member " + france +
             ", of the level [Customer].[Region], among the members of the level "
             "[Customer].[Country]"},
        {"a country's level number wrong", Members, "Discover MDSCHEMA_MEMBERS", "field-LEVEL_NUMBER",
         "MEMBER_UNIQUE_NAME=[Customer].[Europe].[France]", "3", ""},
        // Order queries of levels.
        {"a country renamed in an order query", Members, "Execute SELECT Hierarchize", "rename",
         "[Customer].[Europe].[France]", "[Customer].[Europe].[Atlantis]",
         "sent the member " + europe + ".[Atlantis], which the cube [Sales] does not have", true},
        {"a country added to an order query", Members, "Execute SELECT Hierarchize", "add",
         "[Customer].[Europe].[France]", "[Customer].[Europe].[Atlantis]",
         "sent the member " + europe + ".[Atlantis], which the cube [Sales] does not have", true},
        {"a country moved to another level in an order query", Members, "Execute SELECT Hierarchize", "level",
         "[Customer].[Europe].[France]", "[Customer].[Region]", "", true},
        // Schema rowsets and the measures.
        {"a dimension listed twice", Open, "Discover MDSCHEMA_DIMENSIONS", "repeat", "DIMENSION_UNIQUE_NAME=[Customer]",
         "", "listed the dimension [Customer] twice for the cube [Sales]"},
        {"a hierarchy listed twice", Open, "Discover MDSCHEMA_HIERARCHIES", "repeat",
         "HIERARCHY_UNIQUE_NAME=[Customer]", "", "listed the hierarchy [Customer] twice for the cube [Sales]"},
        {"a level listed twice", Open, "Discover MDSCHEMA_LEVELS", "repeat", "LEVEL_UNIQUE_NAME=[Customer].[Country]",
         "", "listed the level [Customer].[Country] twice for the cube [Sales]"},
        {"a measure listed twice", Open, "Discover MDSCHEMA_MEASURES", "repeat",
         "MEASURE_UNIQUE_NAME=[Measures].[Cost]", "",
         "listed the measure [Measures].[Cost] twice for the cube [Sales]"},
        {"a measure twice among the measures' members", Open, "Discover MDSCHEMA_MEMBERS", "repeat",
         "MEMBER_UNIQUE_NAME=[Measures].[Cost]", "", "listed the member [Measures].[Cost] twice among the measures"},
        {"a measure left out of the measures' members", Open, "Discover MDSCHEMA_MEMBERS", "drop",
         "MEMBER_UNIQUE_NAME=[Measures].[Cost]", "",
         "did not list the measure [Measures].[Cost] among the members of [Measures]"},
        {"a measure renamed in the measures' first query", Open, "Execute SELECT", "rename", "[Measures].[Cost]",
         "[Measures].[Atlantis]", "sent the member [Measures].[Atlantis], which the cube [Sales] does not have", true},
        // A copy's cells.
        {"a leaf renamed in a copy", Copy, "Execute SELECT", "rename", "[Customer].[Europe].[France].[Paris]",
         "[Customer].[Europe].[France].[Atlantis]",
         "sent the member " + france + ".[Atlantis], which the cube [Sales] does not have"},
        {"a leaf moved to another level in a copy", Copy, "Execute SELECT", "level",
         "[Customer].[Europe].[France].[Paris]", "[Customer].[Country]",
         "sent the member " + france + ".[Paris] as one of the level [Customer].[Country]"},
        {"a leaf's cells twice in a copy", Copy, "Execute SELECT", "repeat", "[Customer].[Europe].[France].[Paris]", "",
         "twice; the copy is not made"},
        {"a measure left out of a copy", Copy, "Execute SELECT", "drop", "[Measures].[Revenue]", "",
         "sent 2 measures where 3 were asked for"},
        {"a measure twice in a copy", Copy, "Execute SELECT", "repeat", "[Measures].[Revenue]", "",
         "sent 4 measures where 3 were asked for"},
    };
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        proxy.Spoil("");
        proxy.ClearFields();
        proxy.SetMemberOrder(c.Unordered ? "reversed-unordered" : "");
        ClearMessages(p);
        OpenSales(p, proxy);  // afresh: nothing read yet
        ASSERT_TRUE(Messages(p).empty()) << Messages(p)[0];
        const cbtest::TSeen before = cbtest::Seen(p);
        if (c.How.rfind("field-", 0) == 0) {
            const size_t is = c.Name.find('=');
            proxy.SetField("MDSCHEMA_MEMBERS", c.Name.substr(0, is), c.Name.substr(is + 1), c.How.substr(6), c.To);
        } else {
            proxy.Spoil(c.Line, c.How, c.Name, c.To);
        }
        const std::string target = p.Folder + "spoilt.cub";
        std::vector<std::string> shown;
        TCopied copied;
        switch (c.Gesture) {
        case Open:
            OpenSales(p, proxy);
            break;
        case Drill:
            DoubleClickMember(p, customers);
            break;
        case Members:
            OpenMemberWindow(p, "[Customer]", &shown);
            break;
        case Copy:
            copied = CopyCube(p, target);
            break;
        }
        proxy.Spoil("");
        proxy.ClearFields();
        if (c.Said.empty()) {
            EXPECT_TRUE(Messages(p).empty()) << Messages(p)[0];
            if (c.Gesture == Members) {
                EXPECT_EQ(shown.size(), 19u) << testing::PrintToString(shown);
            }
            continue;
        }
        ASSERT_EQ(Messages(p).size(), 1u) << testing::PrintToString(Messages(p));
        EXPECT_NE(Messages(p)[0].find("The analysis server " + proxy.Address() + " "), std::string::npos)
            << Messages(p)[0];
        EXPECT_NE(Messages(p)[0].find(c.Said), std::string::npos) << Messages(p)[0];
        EXPECT_TRUE(cbtest::Seen(p) == before) << testing::PrintToString(cbtest::Seen(p).Grid);
        EXPECT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
        EXPECT_TRUE(shown.empty()) << testing::PrintToString(shown);
        EXPECT_NE(copied.Page, TfrmCopyCubeWizard::pgFinished);
        EXPECT_FALSE(fs::exists(target));
    }
    proxy.SetMemberOrder("");
}
