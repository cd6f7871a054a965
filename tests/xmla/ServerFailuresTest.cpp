// Every failure of a server is said, with the server's own words, and
// nothing goes on as if it had answered: the copy wizard that cannot read the
// cube's measures and dimensions, and an answer that names a member the cube
// does not have. A calculated member, which its level does not list, is the
// cube's all the same.
#include "app/core/cube/CubeConnection.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "olap/adomd/Adomd.h"
#include "olap/adomd/ConnectionString.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/common/ModalSupport.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"
#include "tests/xmla/XmlaTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace cb::app;
using cbtest::xmla::Lines;
using cbtest::xmla::Sent;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;

namespace {

void OpenServerCube(cbtest::TProgram& p, const std::string& address, const std::string& catalog = "Shop") {
    auto description = std::make_unique<TCubeConnectionString>();
    description->ConnectionType = TConnectionType::ctAnalysisServer;
    description->ServerName = address;
    description->Catalog = catalog;
    p.Window->OpenCubeWith(std::move(description), "Sales");
    ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    ASSERT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
}

}  // namespace

// The wizard's own connection reads the cube's structure; the server refuses
// its levels when the wizard opens and again on the way to the summary. Each
// time the user is told why, with the server's text, and the wizard stays
// where it was; the next Next reads the names again and goes on, and the copy
// is made with every measure.
TEST(ServerFailures, TheCopyWizardSaysWhyItCannotReadTheCubesNamesAndReadsThemAgain) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    OpenServerCube(p, proxy.Address());
    const std::string target = p.Folder + "copy.cub";
    const std::string told = "Unable to read the measures and dimensions of the cube Sales with error: The analysis "
                             "server " +
                             proxy.Address() + " reports: The proxy refused Discover MDSCHEMA_LEVELS";
    std::vector<std::string> atStart, atNext, summary;
    int pageAfterFailure = -1, lastPage = -1;
    size_t levelsAgain = 0;
    proxy.FaultRequest("Discover MDSCHEMA_LEVELS");
    cbtest::OnNextModal<TfrmCopyCubeWizard>([&](TfrmCopyCubeWizard* wizard) {
        atStart = p.UI.Errors;
        wizard->TargetPage()->editCubeName->setText("Copy");
        wizard->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(target));
        proxy.FaultRequest("Discover MDSCHEMA_LEVELS");
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        pageAfterFailure = wizard->CurrentPage();
        atNext = p.UI.Errors;
        proxy.Clear();
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        levelsAgain = Sent(proxy, "Discover MDSCHEMA_LEVELS");
        QTest::mouseClick(wizard->btnBack, Qt::LeftButton);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        summary.push_back(wizard->SummaryPage()->memSummary->toPlainText().toStdString());
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        lastPage = wizard->CurrentPage();
        if (lastPage == TfrmCopyCubeWizard::pgFinished) QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        if (wizard->isVisible()) wizard->done(QDialog::Rejected);
    });
    p.Window->mmiCopyCube->trigger();

    ASSERT_EQ(atStart.size(), 1u) << testing::PrintToString(atStart);
    EXPECT_EQ(atStart[0].rfind(told, 0), 0u) << atStart[0];
    EXPECT_EQ(pageAfterFailure, TfrmCopyCubeWizard::pgTarget);
    ASSERT_EQ(atNext.size(), 2u) << testing::PrintToString(atNext);
    EXPECT_EQ(atNext[1].rfind(told, 0), 0u) << atNext[1];
    EXPECT_EQ(levelsAgain, 1u);
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find("Measures To Take: \n     - [Revenue]\n     - [Cost]\n     - [Orders]\n"),
              std::string::npos)
        << summary[0];
    EXPECT_EQ(lastPage, TfrmCopyCubeWizard::pgFinished);
    EXPECT_EQ(p.UI.Errors.size(), 2u) << testing::PrintToString(p.UI.Errors);
    EXPECT_TRUE(std::filesystem::exists(target));
}

// A proxy renames a member in the server's answers: the gesture whose answer
// names it fails as a failed query does, saying which member the cube does
// not have, and the view stays as it was.
TEST(ServerFailures, AnAnswerNamingAMemberTheCubeDoesNotHaveIsRefusedNamingIt) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    OpenServerCube(p, proxy.Address());
    const cbtest::TSeen before = cbtest::Seen(p);
    proxy.RenameMember("[Customer].[Asia]", "[Customer].[Nowhere].[Asia]");
    const auto all = p.Cell("[Customer].[All Customers]");
    ASSERT_NE(all.first, -1);
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(all.first, all.second));
    proxy.RenameMember("", "");
    std::vector<std::string> told = p.UI.Errors;
    told.insert(told.end(), p.UI.Informations.begin(), p.UI.Informations.end());
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    EXPECT_NE(told[0].find("The analysis server " + proxy.Address() +
                           " sent the member [Customer].[All Customers].[Nowhere].[Asia], which the cube [Sales] "
                           "does not have"),
              std::string::npos)
        << told[0];
    EXPECT_EQ(cbtest::Seen(p), before);
    EXPECT_EQ(p.Cell("[Customer].[All Customers].[Nowhere].[Asia]").first, -1);

    // The server answers as it should again: the drill shows Asia.
    p.UI.Errors.clear();
    p.UI.Informations.clear();
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(all.first, all.second));
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    EXPECT_NE(p.Cell("[Customer].[All Customers].[Asia]").first, -1);
}

// "Old World" is a calculated member of the Customer dimension: the server
// lists no such member in its level, yet it is the cube's.
TEST(ServerFailures, ACalculatedMemberOfADimensionIsTheCubes) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    OpenServerCube(p, proxy.Address(), "Shop Plus");
    cbtest::DoubleClickDimension(p.LeftMenu(), "    Region");
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    EXPECT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    EXPECT_TRUE(p.GridShows("Old World"));
    EXPECT_NE(p.Cell("[Customer].[All Customers].[Europe]").first, -1);
}

// A level too large to be read whole (so the stub says of its items), in a
// set the server computes (which the program cannot spell out member by
// member, as it does a level's members): a few of its members new to the
// program are looked for by name, many through their parents, and one
// under a parent the cube does not have is refused, naming it. The level is
// never read.
TEST(ServerFailures, NewMembersOfALargeLevelAreLookedForByNameOrThroughTheirParents) {
    const struct {
        const char* Variant;
        size_t Lookups, CategoryReads;
        std::string Error;
    } cases[] = {
        {"few-big", 5, 0, ""},
        {"many", 0, 1, ""},
        {"many-stray", 1, 1,
         "sent the member [Product].[All Products].[Nowhere].[Item7], which the cube [Sales] does not have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Variant);
        TCountingProxy proxy(cbtest::xmla::StubAddress(std::string("/copy/") + c.Variant));
        cb::olap::Cellset cellset;
        cellset.SetActiveConnection("Data Source=" + cb::olap::QuoteConnectionStringValue(proxy.Address()) +
                                    ";Initial Catalog=\"Shop\";");
        proxy.Clear();
        const std::string error = cbtest::xmla::ErrorOf([&] {
            cellset.Open("SELECT {[Measures].[Revenue]} ON COLUMNS, {Head([Product].[Item].members, 9000)} ON ROWS "
                         "FROM [Sales]");
        });
        if (c.Error.empty())
            EXPECT_EQ(error, "no error");
        else
            EXPECT_EQ(error, "The analysis server " + proxy.Address() + " " + c.Error);
        EXPECT_EQ(Sent(proxy, "Discover MDSCHEMA_MEMBERS CATALOG_NAME=Shop CUBE_NAME=Sales MEMBER_UNIQUE_NAME="),
                  c.Lookups);
        EXPECT_EQ(Sent(proxy,
                       "Discover MDSCHEMA_MEMBERS CATALOG_NAME=Shop CUBE_NAME=Sales HIERARCHY_UNIQUE_NAME=[Product] "
                       "LEVEL_UNIQUE_NAME=[Product].[Category]"),
                  c.CategoryReads);
        EXPECT_EQ(Sent(proxy,
                       "Discover MDSCHEMA_MEMBERS CATALOG_NAME=Shop CUBE_NAME=Sales HIERARCHY_UNIQUE_NAME=[Product] "
                       "LEVEL_UNIQUE_NAME=[Product].[Item]"),
                  0u);
    }
}
