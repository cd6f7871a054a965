// The program on analysis servers, round three: a person ends any wait for
// a server that hangs (Escape, closing the main window, the copy wizard's
// Cancel) and the gesture fails as a failed query does; a copy of a server
// cube keeps the captions of its All members; a cell the server could not
// compute shows as an error, and plain numbers take their measure's format.
#include "app/core/cube/CubeConnection.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "olap/adomd/Adomd.h"
#include "olap/adomd/ConnectionString.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/app/SmallWindowsSupport.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"
#include "tests/xmla/XmlaTestSupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace cb::app;
using cbtest::OnNextModal;
using cbtest::xmla::LoadingWindowShown;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;

namespace {

// Opens the Sales cube of the Shop catalog as an analysis-server connection at the given address.
// Callers pass the proxy's "/stall" address, the server's own address, or a stub address.
void OpenServerCube(cbtest::TProgram& p, const std::string& address) {
    auto description = std::make_unique<TCubeConnectionString>();
    description->ConnectionType = TConnectionType::ctAnalysisServer;
    description->ServerName = address;
    description->Catalog = "Shop";
    p.Window->OpenCubeWith(std::move(description), "Sales");
}

// Runs act once the "Loading ..." window of a wait has shown.
class TWhenWaiting {
public:
    // Polls every 20 ms until the "Loading ..." window shows. The tests read Acted only after the
    // gesture's call returns, so act runs while that gesture is still waiting on the server.
    explicit TWhenWaiting(std::function<void()> act) {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this, act] {
            if (!LoadingWindowShown()) return;
            // The timer stops before act runs, so act runs at most once, even if act itself keeps
            // events flowing.
            FTimer.stop();
            Acted = true;
            act();
        });
        FTimer.start();
    }
    // Set just before act. A test checks it to prove the gesture really reached a wait, rather
    // than finishing before any "Loading ..." window showed.
    bool Acted = false;

private:
    // The timeout lambda captures this. Keeping the timer as a member means it dies with the
    // object and cannot fire into a destroyed TWhenWaiting.
    QTimer FTimer;
};

}  // namespace

// The program on the server's cube through a proxy that answers at once
// until a test makes it hang.
class ServerWait : public ::testing::Test {
protected:
    // With no stall the cube opens at once. It opens through the "/stall" address so that a later
    // SetStallSeconds makes this same connection hang.
    void SetUp() override {
        proxy.SetStallSeconds(0);
        OpenServerCube(p, proxy.Address("/stall"));
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        ASSERT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
    }

    // Members are built in order: the proxy before the program, and the program before w, which
    // refers to its window.
    TCountingProxy proxy{ShopServer().Address};
    cbtest::TProgram p;
    TfrmMain& w = *p.Window;
};

// Ticking Cost first gives the view an undo step, so the undo gesture below has something to wait
// on.
TEST_F(ServerWait, EscapeEndsTheWaitForAHungServerAndTheGestureFailsAsAFailedQueryDoes) {
    // A view with a step to undo.
    p.TickMeasure("Cost", true);
    ASSERT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    const cbtest::TSeen before = cbtest::Seen(p);

    // 120 seconds is far beyond the 20-second bound checked below, so passing that bound shows
    // that Escape ended the wait, not the server.
    proxy.SetStallSeconds(120);
    const std::pair<const char*, std::function<void()>> gestures[] = {
        {"drill",
         [&] {
             const auto all = p.Cell("[Customer].[All Customers]");
             QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(all.first, all.second));
         }},
        {"tick", [&] { p.TickMeasure("Orders", true); }},
        {"undo", [&] { QTest::mouseClick(w.tbbUndo, Qt::LeftButton); }},
        {"reset", [&] { QTest::mouseClick(w.tbbResetCube, Qt::LeftButton); }},
    };
    // Each gesture gets cleared messages and a fresh TWhenWaiting, because each watcher stops for
    // good after acting once.
    for (const auto& [name, gesture] : gestures) {
        SCOPED_TRACE(name);
        p.UI.Informations.clear();
        TWhenWaiting escape([&] {
            p.Shot(std::string("round3-server-waiting-") + name);
            // Escape goes to the focused widget, or to the main window when nothing has focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
        });
        QElapsedTimer clock;
        clock.start();
        gesture();
        EXPECT_TRUE(escape.Acted);
        EXPECT_LT(clock.elapsed(), 20000);
        // The view must equal the snapshot taken before the stall, so a stopped gesture changes
        // nothing visible.
        EXPECT_EQ(cbtest::Seen(p), before);
        EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        ASSERT_EQ(p.UI.Informations.size(), 1u);
        EXPECT_EQ(p.UI.Informations[0], "The request to the analysis server " + proxy.Address("/stall") +
                                            " was stopped; the view stays as "
                                            "it was.");
        // After a stop, the main window, its menu bar and its toolbar are all usable again, and no
        // "Loading ..." window is left.
        EXPECT_TRUE(w.isEnabled() && w.menuBar()->isEnabled() && w.tbMainToolbar->isEnabled());
        EXPECT_FALSE(LoadingWindowShown());
    }
    p.Shot("round3-server-stopped");

    // The server answers again: the next gesture works from the view as it was.
    proxy.SetStallSeconds(0);
    // Ticking Orders must yield three measures and exactly one more undo step than the snapshot.
    // This shows the four stopped gestures left no undo entries behind.
    p.UI.Informations.clear();
    p.TickMeasure("Orders", true);
    EXPECT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    EXPECT_EQ(p.Builder().Measures, (TTextList{"[Measures].[Revenue]", "[Measures].[Cost]", "[Measures].[Orders]"}));
    EXPECT_EQ(p.Builder().UndoList().Count(), before.Undo + 1);
}

// Here the wait is ended by closing the main window from inside the wait, not by Escape.
TEST_F(ServerWait, ClosingTheMainWindowDuringAWaitEndsTheWaitAndCloses) {
    proxy.SetStallSeconds(120);
    TWhenWaiting close([&] { w.close(); });
    QElapsedTimer clock;
    clock.start();
    p.TickMeasure("Cost", true);
    EXPECT_TRUE(close.Acted);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_FALSE(w.isVisible());
    // Nothing was asked or told of a window that is gone; the settings were saved.
    EXPECT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    // The settings file in the program's folder shows that closing still saved them.
    EXPECT_TRUE(std::filesystem::exists(p.Folder + "app.ini"));
    // The stop reaches the log even though no message is shown to the person.
    EXPECT_NE(p.LogText().find("was stopped"), std::string::npos) << p.LogText();
    EXPECT_FALSE(LoadingWindowShown());
}

TEST_F(ServerWait, TheCopyWizardsCancelEndsItsWaitForTheServer) {
    const std::string target = p.Folder + "copy.cub";
    bool shown = false;
    OnNextModal<TfrmCopyCubeWizard>([&](TfrmCopyCubeWizard* wizard) {
        shown = true;
        wizard->TargetPage()->editCubeName->setText("Copy");
        wizard->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(target));
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        // The first Next leads from the target page to the summary. The stall is set only after
        // that, so only the build's requests hang.
        ASSERT_EQ(wizard->CurrentPage(), TfrmCopyCubeWizard::pgSummary);
        proxy.SetStallSeconds(120);
        // Cancel, a second into the build.
        QElapsedTimer clock;
        bool cancelled = false;
        QTimer cancel;
        cancel.setInterval(50);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            // Cancel waits for the building page plus a second, so it lands in the middle of the
            // build's wait.
            if (wizard->CurrentPage() != TfrmCopyCubeWizard::pgBuilding || clock.elapsed() < 1000) return;
            cancel.stop();
            cancelled = true;
            // During the build, Cancel is offered and Next is not.
            EXPECT_TRUE(wizard->btnCancel->isEnabled());
            EXPECT_FALSE(wizard->btnNext->isEnabled());
            cbtest::SaveScreenshot(*wizard, "round3-server-copy-waiting.png");
            QTest::mouseClick(wizard->btnCancel, Qt::LeftButton);
        });
        clock.start();
        cancel.start();
        // Next on the summary starts the build. The call returns only after the build has ended,
        // so the checks below see the outcome.
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        EXPECT_TRUE(cancelled);
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_TRUE(wizard->isVisible());
        // A stopped build leaves the wizard open on its error page, with the stop as the failure.
        EXPECT_EQ(wizard->CurrentPage(), TfrmCopyCubeWizard::pgError);
        EXPECT_EQ(wizard->ErrorPage()->lblErrorMsg->text().toStdString(),
                  "Build of cube failed with error: The request to the analysis server " + proxy.Address("/stall") +
                      " was stopped");
        cbtest::SaveScreenshot(*wizard, "round3-server-copy-stopped.png");
        // The stall is lifted before the wizard is rejected, so closing it meets no hung server.
        proxy.SetStallSeconds(0);
        wizard->done(QDialog::Rejected);
    });
    w.mmiCopyCube->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    // A cancelled build leaves no cube file at the target.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(ServerRoundThree, ACopyOfAServerCubeKeepsTheCaptionsOfItsAllMembers) {
    cbtest::TProgram p;
    TfrmMain& w = *p.Window;
    OpenServerCube(p, ShopServer().Address);
    ASSERT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
    const std::string target = p.Folder + "shop copy.cub";
    OnNextModal<TfrmCopyCubeWizard>([&](TfrmCopyCubeWizard* wizard) {
        wizard->TargetPage()->editCubeName->setText("Shop Copy");
        wizard->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(target));
        // Two Nexts lead through the summary and the build. A third Next closes the finished
        // wizard; on failure, the error page's text is printed.
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        EXPECT_EQ(wizard->CurrentPage(), TfrmCopyCubeWizard::pgFinished)
            << wizard->ErrorPage()->lblErrorMsg->text().toStdString();
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    });
    w.mmiCopyCube->trigger();
    ASSERT_TRUE(std::filesystem::exists(target));

    // Each All member of the copy carries the server's caption.
    cb::olap::Catalog catalog;
    // The file name contains a space, so it is quoted before it goes into the connection string.
    catalog.SetActiveConnection("Data Source=" + cb::olap::QuoteConnectionStringValue(target) + ";");
    std::map<std::string, std::string> captions;
    for (const auto& d : catalog.CubeDefs().Item(0)->Dimensions()) {
        if (d->Name() == "Measures") continue;
        // The first member of the first level of each dimension's first hierarchy is taken as its
        // All member.
        const auto all = d->Hierarchies().Item(0)->Levels().Item(0)->Members().Item(0);
        captions[d->Name()] = all->Caption();
    }
    EXPECT_EQ(captions, (std::map<std::string, std::string>{
                            {"Customer", "All Customers"}, {"Product", "All Products"}, {"Time", "All Times"}}));

    // Opened, the copy shows them in the grid and in the chart.
    auto description = std::make_unique<TCubeConnectionString>();
    // The copy reopens as a local cube file, so the captions seen below come from the copy and not
    // from the server.
    description->ConnectionType = TConnectionType::ctLocalCubeFile;
    description->SetFileName(target);
    w.OpenCubeWith(std::move(description));
    ASSERT_EQ(p.DisplayManager->GetCubeCaption(), "Shop Copy");
    EXPECT_TRUE(p.GridShows("All Customers"));
    w.acShowHideGraph->trigger();
    ASSERT_NE(p.DisplayManager->GetChart(), nullptr);
    EXPECT_TRUE(cbtest::SeriesLabelled(*p.DisplayManager->GetChart(), "All Customers"));
    p.Shot("round3-server-copy-all-captions");
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
}

TEST(ServerRoundThree, ACellWithoutANumberShowsAsAnErrorAndPlainNumbersTakeTheirMeasuresFormat) {
    struct TCase {
        const char* Path;
        const char* Item;
        const char* Shown;
    };
    const TCase cases[] = {
        {"/copy/nan", "Tea", "1"},                // a number the server did not format
        {"/copy/nan", "Bread", "Error!!"},        // NaN
        {"/copy/error", "Tea", "Error!!"},        // an error cell
        {"/copy/formatted", "Bread", "Error!!"},  // a formatted value with no value behind it
        {"/copy/format", "Tea", "1,234.50"},      // the measure's format string
        {"/copy/format", "Bread", "-7.00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Path) + " " + c.Item);
        cbtest::TProgram p;
        // Each case opens a fresh program on a stub address whose path picks how the server
        // answers the cell.
        OpenServerCube(p, cbtest::xmla::StubAddress(c.Path));
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        ASSERT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
        // The items on the rows, from the left menu.
        cbtest::DoubleClickDimension(p.LeftMenu(), "    Item");
        ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        ASSERT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
        // The item's row: its caption ends with the item's name.
        cb::grid::TExtStringGrid* grid = p.Grid();
        const std::string caption = c.Item;
        std::string shown = "(no row)";
        // Every cell whose text ends with the item name is matched, and the cell to its right is
        // read. Keeping col + 1 below ColCount keeps that neighbour in range. A later match
        // overwrites an earlier one, and "(no row)" stays when nothing matches.
        for (int r = 0; r < grid->RowCount(); ++r)
            for (int col = 0; col + 1 < grid->ColCount(); ++col) {
                const std::string& text = grid->Cells(col, r);
                if (text.size() >= caption.size() &&
                    text.compare(text.size() - caption.size(), caption.size(), caption) == 0)
                    shown = grid->Cells(col + 1, r);
            }
        EXPECT_EQ(shown, c.Shown) << testing::PrintToString(p.GridTexts());
    }
}
