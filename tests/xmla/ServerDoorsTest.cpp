// Every door a server's answer comes in by is checked alike. The copy wizard
// copies the cube the main window shows or none (a cube renamed on the
// server since is said to be gone, as the main window says it); every answer
// the program reads, its own order queries too, is refused when it names a
// member the cube does not have, naming it; the member window asks about a
// large dimension before it reads one member of it; and the upgrade check's
// question waits for a query that waits for its server.
#include "app/core/cube/CubeConnection.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/dialogs/ServerWait.h"
#include "extras/KitTreeView.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/upgrade/NetTestServer.h"
#include "tests/xmla/ServerGestures.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"
#include "upgrade/NetUpgrader.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace cb::app;
using cbtest::xmla::Lines;
using cbtest::xmla::Sent;
using cbtest::xmla::ServerCube;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;
using cbtest::xmla::TModalWatch;
namespace fs = std::filesystem;

namespace {

// Fills the wizard's first page and goes through it as far as it goes:
// the summary, the build, and Finish when the build ended there.
void CopyThrough(TfrmCopyCubeWizard* wizard, const std::string& file, std::string* summary = nullptr) {
    wizard->TargetPage()->editCubeName->setText("Copy");
    wizard->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(file));
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    if (summary) *summary = wizard->SummaryPage()->memSummary->toPlainText().toStdString();
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    if (wizard->CurrentPage() == TfrmCopyCubeWizard::pgFinished) QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    if (wizard->isVisible()) wizard->done(QDialog::Rejected);
}

}  // namespace

// The cube on show is renamed on the server: Copy Cube says it is no longer
// there, as opening it again does, and the wizard neither shows nor copies
// the catalog's first cube under the old one's name.
TEST(ServerDoors, ACubeTheServerNoLongerListsIsNeitherCopiedNorOpened) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
    ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    ASSERT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
    proxy.RenameCube("Sales", "Sales 2003");
    const std::string target = p.Folder + "copy.cub";
    std::string summary;
    {
        TModalWatch<TfrmCopyCubeWizard> wizard([&](TfrmCopyCubeWizard* w) { CopyThrough(w, target, &summary); });
        p.Window->mmiCopyCube->trigger();
        EXPECT_EQ(wizard.Shown, 0) << "the wizard showed the summary of another cube:\n" << summary;
    }
    EXPECT_FALSE(fs::exists(target));
    const std::string gone =
        "There is no cube \"Sales\" of the Analysis Server: " + proxy.Address() + " in the catalog \"Shop\"";
    ASSERT_EQ(p.UI.Errors.size(), 1u) << testing::PrintToString(p.UI.Errors);
    EXPECT_NE(p.UI.Errors[0].find(gone), std::string::npos) << p.UI.Errors[0];

    // The main window says it in the same words, and keeps the cube on show.
    p.UI.Errors.clear();
    p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
    ASSERT_EQ(p.UI.Errors.size(), 1u) << testing::PrintToString(p.UI.Errors);
    EXPECT_NE(p.UI.Errors[0].find(gone), std::string::npos) << p.UI.Errors[0];
    EXPECT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
    proxy.RenameCube("", "");
}

// A server that lists members without their ordinals has the program ask
// for their order (a Hierarchize of a level or of a member's children, the
// measures of the cube); an answer to that which names a member the cube
// does not have is refused as any other answer is, naming the member, in
// the member window, in a copy and when the cube opens. The real member
// never goes last in silence.
TEST(ServerDoors, TheAnswersToTheProgramsOwnOrderQueriesAreCheckedToo) {
    TCountingProxy proxy(ShopServer().Address);
    proxy.SetMemberOrder("reversed-unordered");
    const std::string stray = "[Customer].[All Customers].[Atlantis]";
    const auto refused = [&](const std::string& member) {
        return "The analysis server " + proxy.Address() + " sent the member " + member +
               ", which the cube [Sales] does not have";
    };
    {
        // The member window of [Customer], opened from its header.
        cbtest::TProgram p;
        p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        proxy.RenameMember("[Customer].[Asia]", "[Customer].[Atlantis]");
        std::vector<std::string> chooser;
        TModalWatch<TfrmSelectMembersForDisplay> window([&](TfrmSelectMembersForDisplay* w) {
            auto* tree = w->tvDimensionMembers;
            for (int i = 0; i < tree->NodeCount(); ++i) chooser.push_back(tree->Node(i)->Text());
            QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        });
        const auto header = p.Cell("[Customer]");
        ASSERT_NE(header.first, -1);
        QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(header.first, header.second));
        proxy.RenameMember("", "");
        EXPECT_EQ(window.Shown, 0) << testing::PrintToString(chooser);
        ASSERT_EQ(p.UI.Errors.size(), 1u) << testing::PrintToString(p.UI.Errors);
        EXPECT_NE(p.UI.Errors[0].find(refused(stray)), std::string::npos) << p.UI.Errors[0];
    }
    {
        // A copy, through the wizard: it ends on its error page, and writes nothing.
        cbtest::TProgram p;
        p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        const std::string target = p.Folder + "copy.cub";
        int page = -1;
        std::string error;
        proxy.RenameMember("[Customer].[Asia]", "[Customer].[Atlantis]");
        TModalWatch<TfrmCopyCubeWizard> wizard([&](TfrmCopyCubeWizard* w) {
            w->TargetPage()->editCubeName->setText("Copy");
            w->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(target));
            QTest::mouseClick(w->btnNext, Qt::LeftButton);
            QTest::mouseClick(w->btnNext, Qt::LeftButton);
            page = w->CurrentPage();
            error = w->ErrorPage()->lblErrorMsg->text().toStdString();
            if (page == TfrmCopyCubeWizard::pgFinished) QTest::mouseClick(w->btnNext, Qt::LeftButton);
            if (w->isVisible()) w->done(QDialog::Rejected);
        });
        p.Window->mmiCopyCube->trigger();
        proxy.RenameMember("", "");
        EXPECT_EQ(page, TfrmCopyCubeWizard::pgError) << error;
        ASSERT_EQ(p.UI.Errors.size(), 1u) << testing::PrintToString(p.UI.Errors);
        EXPECT_NE(p.UI.Errors[0].find(refused(stray)), std::string::npos) << p.UI.Errors[0];
        EXPECT_FALSE(fs::exists(target));
    }
    {
        // The measures' order, read as the cube opens: the opening fails and
        // the cube on show stays.
        cbtest::TProgram p;
        proxy.RenameMember("[Measures].[Cost]", "[Measures].[Kost]");
        p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
        proxy.RenameMember("", "");
        ASSERT_EQ(p.UI.Errors.size(), 1u) << testing::PrintToString(p.UI.Errors);
        EXPECT_NE(p.UI.Errors[0].find(refused("[Measures].[Kost]")), std::string::npos) << p.UI.Errors[0];
        EXPECT_EQ(p.DisplayManager->GetCubeCaption(), "Tavo sample");
    }
    proxy.SetMemberOrder("");
}

// A dimension of 6,013 members (a level of 6,008): the member window asks
// first, from the levels' counts, and reads none of them when the answer is
// No; with Yes it reads them and shows.
TEST(ServerDoors, TheMemberWindowAsksAboutALargeDimensionBeforeReadingIt) {
    TCountingProxy proxy(cbtest::xmla::StubAddress("/copy/large"));
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        cbtest::TProgram p;
        p.Window->OpenCubeWith(ServerCube(proxy.Address()), "Sales");
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        proxy.Clear();
        size_t readWhenAsked = 99;
        p.UI.Answer = yes;
        p.UI.OnMessage = [&](const std::string& text) {
            if (text.rfind("Due to the number of members", 0) == 0)
                readWhenAsked = Sent(proxy, "Discover MDSCHEMA_MEMBERS");
        };
        int shown = 0;
        TModalWatch<TfrmSelectMembersForDisplay> window([&](TfrmSelectMembersForDisplay* w) {
            ++shown;
            QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        });
        const auto header = p.Cell("[Product]");
        ASSERT_NE(header.first, -1) << testing::PrintToString(p.GridTexts());
        QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(header.first, header.second));
        ASSERT_EQ(p.UI.Questions.size(), 1u) << testing::PrintToString(p.UI.Questions);
        EXPECT_EQ(p.UI.Questions[0].rfind("Due to the number of members", 0), 0u) << p.UI.Questions[0];
        EXPECT_EQ(readWhenAsked, 0u) << testing::PrintToString(Lines(proxy.Requests()));
        EXPECT_EQ(Sent(proxy, "Discover MDSCHEMA_MEMBERS") > 0, yes);
        EXPECT_EQ(shown, yes ? 1 : 0);
        EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    }
}

namespace {

// The upgrade's windows, recording what the program was doing when it asked.
struct TAskingUI : cb::upgrade::TNetUpgraderUI {
    std::function<void()> OnAsk;
    bool AskUpgrade(cb::upgrade::TNetUpgrader&, const std::string&) override {
        if (OnAsk) OnAsk();
        return false;
    }
    void ShowWizard(cb::upgrade::TNetUpgrader&) override {}
    void WizardFile(const std::string&, const std::string&) override {}
    void WizardSize(const std::string&) override {}
    void WizardProgress(int, int, const std::string&, const std::string&) override {}
    void WizardFinished(cb::upgrade::TNetUpgrader&, std::function<void(bool)>) override {}
    void CloseWindows() override {}
    bool AskPassword(cb::upgrade::TNetUpgrader&, const std::string&) override { return false; }
    void ShowError(cb::upgrade::TNetUpgrader&, const std::string&) override {}
    bool AskYesNo(cb::upgrade::TNetUpgrader&, const std::string&, const std::string&) override { return false; }
};

}  // namespace

// The upgrade check's answer comes while a drill waits for a slow server: its
// question waits until the drill's view is whole, never over a half-built
// one with the query suspended.
TEST(ServerDoors, TheUpgradeQuestionWaitsForAQueryThatWaitsForItsServer) {
    TCountingProxy proxy(ShopServer().Address);
    proxy.SetStallSeconds(0);
    cbtest::TProgram p;
    p.Window->OpenCubeWith(ServerCube(proxy.Address("/stall")), "Sales");
    ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    const auto all = p.Cell("[Customer].[All Customers]");
    ASSERT_NE(all.first, -1);

    cb::upgrade::TNetUpgrader upgrader;
    auto ui = std::make_unique<TAskingUI>();
    bool asked = false, waiting = true, whole = false;
    ui->OnAsk = [&] {
        asked = true;
        waiting = WaitingForServer();
        whole = p.GridShows("Europe");
    };
    upgrader.UI = std::move(ui);
    upgrader.ParentWindow = p.Window.get();
    upgrader.VersionDate = "2/29/2004";
    upgrader.InfoFileURL = cb::upgrade::test::NetServer().Url(
        "/info?" +
        QUrl::toPercentEncoding("#date=3/1/2004\n#method=2\n#url=https://cubes.example.org/\n").toStdString());
    proxy.SetStallSeconds(2);
    upgrader.CheckForUpdate();
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(all.first, all.second));
    proxy.SetStallSeconds(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 10000));
    EXPECT_FALSE(waiting) << "asked while the query waited for its server";
    EXPECT_TRUE(whole) << "asked over a half-built view";
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
}
