// What a server answers is held to what the program asked. An answer about
// the order of members names each member asked about once and no other, in
// every gesture that asks (Copy Cube, the member window, opening a cube);
// the counts a server sends are held to what they can mean, and the member
// window asks about a large dimension from what is known before it reads a
// level whole; a cube the server lists in other letter case is the cube on
// show; and a copy takes no leaf cell twice nor under another measure.
#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/LocalCubeCreate.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/views/GridDisplay.h"
#include "extras/KitTreeView.h"
#include "olap/adomd/Adomd.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/xmla/ServerGestures.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

using namespace cb::app;
using cbtest::xmla::Lines;
using cbtest::xmla::Sent;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;
namespace fs = std::filesystem;

using cbtest::xmla::CopyCube;
using cbtest::xmla::OpenMemberWindow;
using cbtest::xmla::ServerCube;
using cbtest::xmla::TCopied;

// A server that lists members without ordinals is asked for their order;
// an answer that leaves out one of them, or names one twice, fails the
// gesture naming the member, and the view, its history and the files stay
// as they were. Before, the member left out went last in silence: a copy
// listed 2024 before 2023 and said it was made, the member window showed
// Japan last, and the left menu ticked another measure than the grid showed.
TEST(ServerAnswers, AnAnswerAboutAnOrderNamesEachMemberAskedAboutOnce) {
    enum TGesture {
        CopyCube_,
        MemberWindow,
        OpenCube
    };
    const struct {
        const char* What;
        TGesture Gesture;
        std::string Drop, Repeat;  // the server's names
        std::string Said;          // what the error says
    } cases[] = {
        {"a year left out of a copy", CopyCube_, "[Time].[2023]", "", "without the member [Time].[All Times].[2023]"},
        {"a year twice in a copy", CopyCube_, "", "[Time].[2024]", "named the member [Time].[All Times].[2024] twice"},
        // (The drill before has read the regions; the member window reads the countries.)
        {"a country left out of the member window", MemberWindow, "[Customer].[Asia].[Japan]", "",
         "without the member [Customer].[All Customers].[Asia].[Japan]"},
        {"a country twice in the member window", MemberWindow, "", "[Customer].[Europe].[France]",
         "named the member [Customer].[All Customers].[Europe].[France] twice"},
        {"a measure left out as the cube opens", OpenCube, "[Measures].[Revenue]", "",
         "without the member [Measures].[Revenue]"},
        {"a measure twice as the cube opens", OpenCube, "", "[Measures].[Cost]",
         "named the member [Measures].[Cost] twice"},
    };
    TCountingProxy proxy(ShopServer().Address);
    proxy.SetMemberOrder("reversed-unordered");
    cbtest::TProgram p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The cube opened afresh (a new session, nothing read yet), with a
        // step to undo, so that the history has something to lose.
        p.UI.Errors.clear();
        p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        const auto all = p.Cell("[Customer].[All Customers]");
        ASSERT_NE(all.first, -1);
        QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(all.first, all.second));
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        const cbtest::TSeen before = cbtest::Seen(p);
        const std::string caption = p.DisplayManager->GetCubeCaption();
        proxy.AlterOrderAnswers(c.Drop, c.Repeat);
        const std::string target = p.Folder + "copy.cub";
        switch (c.Gesture) {
        case CopyCube_: {
            const TCopied copied = CopyCube(p, target);
            EXPECT_EQ(copied.Page, TfrmCopyCubeWizard::pgError) << copied.Finished;
            break;
        }
        case MemberWindow: {
            std::vector<std::string> shown;
            OpenMemberWindow(p, "[Customer]", &shown);
            EXPECT_TRUE(shown.empty()) << testing::PrintToString(shown);
            break;
        }
        case OpenCube:
            p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
            break;
        }
        proxy.AlterOrderAnswers("");
        ASSERT_EQ(p.UI.Errors.size(), 1u) << testing::PrintToString(p.UI.Errors);
        EXPECT_NE(p.UI.Errors[0].find("The analysis server " + proxy.Address()), std::string::npos) << p.UI.Errors[0];
        EXPECT_NE(p.UI.Errors[0].find(c.Said), std::string::npos) << p.UI.Errors[0];
        EXPECT_TRUE(cbtest::Seen(p) == before) << testing::PrintToString(cbtest::Seen(p).Grid);
        EXPECT_EQ(p.DisplayManager->GetCubeCaption(), caption);
        EXPECT_FALSE(fs::exists(target));
    }
    proxy.SetMemberOrder("");
}

// LEVEL_CARDINALITY of the stub's level of 6,008 items (under four groups)
// at the ends of what a server may send: however wrong or missing, the
// member window asks before it reads that level, from what is known (the
// groups' children counts), and reads none of it on No. A count past any
// level summed up without a bound (the sanitized program aborted on
// 9223372036854775807); a missing or wrong one had every level read before
// the question.
TEST(ServerAnswers, TheMemberWindowAsksFromWhatIsKnownBeforeReadingALevelWhole) {
    const std::optional<std::string> counts[] = {
        "9223372036854775807", "99999999999999999999999", "5", "0", "-1", "abc", std::nullopt};
    TCountingProxy proxy(cbtest::xmla::StubAddress("/copy/large"));
    const std::string items = "Discover MDSCHEMA_MEMBERS CATALOG_NAME=Shop CUBE_NAME=Sales "
                              "HIERARCHY_UNIQUE_NAME=[Product] LEVEL_UNIQUE_NAME=[Product].[Item]";
    const std::string groupChildren = "Discover MDSCHEMA_MEMBERS CATALOG_NAME=Shop CUBE_NAME=Sales "
                                      "MEMBER_UNIQUE_NAME=[Product].[Group";
    cbtest::TProgram p;
    for (const auto& count : counts) {
        for (const bool yes : {false, true}) {
            // Yes reads the dimension: once for a count the stub gets wrong is enough.
            if (yes && count != "5") continue;
            SCOPED_TRACE((count ? "\"" + *count + "\"" : std::string("no count")) + (yes ? ", Yes" : ", No"));
            proxy.ClearFields();
            proxy.SetField("MDSCHEMA_LEVELS", "LEVEL_UNIQUE_NAME", "[Product].[Item]", "LEVEL_CARDINALITY", count);
            p.UI.Questions.clear();
            p.UI.OnMessage = nullptr;
            p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
            ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
            proxy.Clear();
            size_t readWhenAsked = 99, itemsWhenAsked = 99;
            p.UI.Answer = yes;
            p.UI.OnMessage = [&](const std::string& text) {
                if (text.rfind("Due to the number of members", 0) != 0) return;
                readWhenAsked = Sent(proxy, "Discover MDSCHEMA_MEMBERS");
                itemsWhenAsked = Sent(proxy, items) + Sent(proxy, groupChildren);
            };
            std::vector<std::string> shown;
            OpenMemberWindow(p, "[Product]", &shown);
            ASSERT_EQ(p.UI.Questions.size(), 1u) << testing::PrintToString(p.UI.Questions);
            EXPECT_EQ(itemsWhenAsked, 0u) << testing::PrintToString(Lines(proxy.Requests()));
            // At most the two small levels above were read (the All member and the groups).
            EXPECT_LE(readWhenAsked, 2u) << testing::PrintToString(Lines(proxy.Requests()));
            EXPECT_EQ(Sent(proxy, items) + Sent(proxy, groupChildren) > 0, yes);
            EXPECT_EQ(shown.size(), yes ? 1u + 1u + 4u + 6008u : 0u);
            EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        }
    }
    p.UI.OnMessage = nullptr;
    proxy.ClearFields();
}

// The numbers of a real server's rowsets at the ends of what they may hold:
// the cube opens, and the member window of a small dimension asks about it
// only when a count says it is large, else shows it whole; nothing
// overflows. A children count the server does not give is not known (the
// window showed the All member alone), and [Measures] is the measures
// whatever type the server gives it (it was crossed with itself).
TEST(ServerAnswers, NumbersOfTheRowsetsAtTheirEnds) {
    const struct {
        const char* Rowset;
        const char* Match;
        const char* MatchValue;
        const char* Field;
        std::optional<std::string> Value;
        bool Asked;  // the member window of [Customer] asks first
    } cases[] = {
        // The level of the cities says it is larger than any level is.
        {"MDSCHEMA_LEVELS", "LEVEL_UNIQUE_NAME", "[Customer].[City]", "LEVEL_CARDINALITY", "9223372036854775807", true},
        {"MDSCHEMA_LEVELS", "LEVEL_UNIQUE_NAME", "[Customer].[City]", "LEVEL_CARDINALITY", std::nullopt, false},
        {"MDSCHEMA_LEVELS", "", "", "LEVEL_CARDINALITY", "-9223372036854775808", false},
        {"MDSCHEMA_LEVELS", "", "", "LEVEL_CARDINALITY", "0", false},
        // Every member says it has a great many children: the regions are many.
        {"MDSCHEMA_MEMBERS", "", "", "CHILDREN_CARDINALITY", "9223372036854775807", true},
        {"MDSCHEMA_MEMBERS", "", "", "CHILDREN_CARDINALITY", "2147483647", true},
        {"MDSCHEMA_MEMBERS", "", "", "CHILDREN_CARDINALITY", "-1", false},
        {"MDSCHEMA_MEMBERS", "", "", "CHILDREN_CARDINALITY", std::nullopt, false},
        {"MDSCHEMA_MEMBERS", "", "", "MEMBER_ORDINAL", "9223372036854775807", false},
        {"MDSCHEMA_MEMBERS", "", "", "MEMBER_ORDINAL", "-9223372036854775808", false},
        {"MDSCHEMA_MEMBERS", "", "", "LEVEL_NUMBER", "2147483647", false},
        {"MDSCHEMA_LEVELS", "", "", "LEVEL_NUMBER", "9223372036854775807", false},
        {"MDSCHEMA_DIMENSIONS", "", "", "DIMENSION_TYPE", "9223372036854775807", false},
        {"MDSCHEMA_DIMENSIONS", "", "", "DIMENSION_ORDINAL", "-9223372036854775808", false},
    };
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Rowset) + " " + c.Field + " " + (c.Value ? *c.Value : "(none)"));
        proxy.ClearFields();
        proxy.SetField(c.Rowset, c.Match, c.MatchValue, c.Field, c.Value);
        p.UI.Errors.clear();
        p.UI.Questions.clear();
        p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        ASSERT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
        p.UI.Answer = false;
        std::vector<std::string> shown;
        OpenMemberWindow(p, "[Customer]", &shown);
        EXPECT_EQ(p.UI.Questions.size(), c.Asked ? 1u : 0u) << testing::PrintToString(p.UI.Questions);
        // Asked, No: no window; else the whole dimension, the last city last.
        EXPECT_EQ(shown.size(), c.Asked ? 0u : 19u) << testing::PrintToString(shown);
        if (!shown.empty()) {
            EXPECT_EQ(shown.back(), "Z\u00fcrich");
        }
    }
    proxy.ClearFields();
}

// A cube listed as SALES while Sales is on show is the same cube, as MDX
// names match: Copy Cube copies it and the main window opens it again. It
// was called deleted or renamed.
TEST(ServerAnswers, ACubeListedInOtherLetterCaseIsTheCubeOnShow) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
    ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    proxy.RenameCube("Sales", "SALES");
    const std::string target = p.Folder + "copy.cub";
    const TCopied copied = CopyCube(p, target);
    EXPECT_EQ(copied.Page, TfrmCopyCubeWizard::pgFinished) << copied.Error;
    EXPECT_NE(copied.Finished.find("has been successfully created"), std::string::npos) << copied.Finished;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];

    p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    EXPECT_EQ(p.DisplayManager->GetCubeCaption(), "SALES");
    proxy.RenameCube("", "");
}

// A copy's leaf cells come back as asked: a row sent twice would be counted
// twice, and a column that names another measure would file its cells under
// the wrong one. Either refuses the copy, and no file is written.
TEST(ServerAnswers, ACopyTakesNoLeafCellTwiceNorUnderAnotherMeasure) {
    const struct {
        const char* What;
        std::string Server;
        std::string Rename;  // the measure the columns name in place of Revenue
        std::string Said;
    } cases[] = {
        {"a row twice", cbtest::xmla::StubAddress("/copy/twice"), "",
         "sent the cells of ([Product].[Drinks].[Tea]) twice; the copy is not made"},
        {"another measure", ShopServer().Address, "[Measures].[Orders]",
         "sent [Measures].[Orders] where [Measures].[Revenue] was asked for; the copy is not made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TCountingProxy proxy(c.Server);
        cbtest::TRecordingUI ui;
        TCreateLocalCubeUsingGlobalCreate builder(TAppContext{nullptr, nullptr, &ui});
        ASSERT_TRUE(builder.Connection().Connect(ServerCube(proxy.Address())));
        ASSERT_TRUE(builder.Connection().SelectCube("Sales"));
        ASSERT_TRUE(builder.LoadMeasureNames());
        ASSERT_TRUE(builder.LoadDimensionNames());
        builder.MeasureNames = {"[Revenue]"};
        builder.CubeName = "Copy";
        auto location = std::make_unique<TCreateLocalCubeUsingGlobalCreateStorageLocation>();
        const std::string file = cbtest::xmla::ScratchFolder() + "/leaf-cells.cub";
        location->FileName = file;
        builder.SetStorageLocation(std::move(location));
        if (!c.Rename.empty()) proxy.RenameMember("[Measures].[Revenue]", c.Rename);
        EXPECT_FALSE(builder.Execute());
        ASSERT_FALSE(ui.Errors.empty());
        EXPECT_NE(ui.Errors.back().find(c.Said), std::string::npos) << ui.Errors.back();
        EXPECT_FALSE(fs::exists(file));
    }
}
