// Every wait for an analysis server ends with one Escape, whatever waits:
// the open-cube window listing catalogs and cubes, opening a cube, members,
// queries, a query's reset after a failure, opening again after a failure,
// the copy wizard's own connection and the copy itself (on a thread of its
// own). A script of gestures runs through a proxy in front of the test OLAP
// server; each request the script sends is hung in turn, in the gesture that
// sends it, and Escape is pressed once: the wait ends within a second, the
// user is told once, the view and its history are as before the gesture,
// and nothing more goes to the server.
#include "app/core/cube/CubeConnection.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/OpenCubeDialog.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/dialogs/ServerWait.h"
#include "extras/KitTreeView.h"
#include "olap/xmla/XmlaProvider.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"
#include "tests/xmla/XmlaTestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <set>

using namespace cb::app;
using cbtest::xmla::Lines;
using cbtest::xmla::LoadingWindowShown;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;
using cbtest::xmla::TProxyRequest;

namespace {

// Runs act on the next modal window of type T while it lives; nothing once
// this is gone (a gesture stopped before the window showed).
template <class T>
class TOnModal {
public:
    explicit TOnModal(std::function<void(T*)> act) {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this, act] {
            if (auto* w = dynamic_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
                FTimer.stop();
                act(w);
            }
        });
        FTimer.start();
    }

private:
    QTimer FTimer;
};

// Presses Escape once the proxy holds a hung request, as a person would
// who sees the program wait.
class TEscapeWhenHung {
public:
    explicit TEscapeWhenHung(const TCountingProxy& proxy) {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this, &proxy] {
            const std::vector<TProxyRequest> requests = proxy.Requests();
            if (requests.empty() || requests.back().Status != "hung") return;
            FTimer.stop();
            QWidget* target = QApplication::focusWidget();
            if (!target) target = QApplication::activeWindow();
            if (!target) target = QApplication::topLevelWidgets().value(0);
            PressedAt = std::chrono::system_clock::now();
            QTest::keyClick(target, Qt::Key_Escape);
        });
        FTimer.start();
    }
    std::optional<std::chrono::system_clock::time_point> PressedAt;  // once Escape was pressed

private:
    QTimer FTimer;
};

// The script: each gesture from where the one before left the program.
struct TGesture {
    const char* Name;
    std::function<void()> Do;
    bool FailsFirst = false;  // its first request is cut off (a failure the gesture answers)
};

class TScript {
public:
    TScript(cbtest::TProgram& program, const TCountingProxy& proxy) : p(program), FProxy(proxy) {}

    std::vector<TGesture> Gestures() {
        TfrmMain& w = *p.Window;
        return {
            {"list the catalogs and cubes",
             [&] {
                 TOnModal<TfrmOpenCube> act([&](TfrmOpenCube* dialog) {
                     dialog->edtServer->setText(QString::fromStdString(FProxy.Address()));
                     QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
                     if (!Hung()) dialog->cmbCatalog->setCurrentIndex(dialog->cmbCatalog->findText("Shop"));
                     dialog->reject();
                 });
                 w.acOpenCube->trigger();
             }},
            // As the open-cube window's OK does.
            {"open the cube", [&] { OpenSales(); }},
            {"drill", [&] { DoubleClick("[Customer].[All Customers]"); }},
            {"choose members",
             [&] {
                 TOnModal<TfrmSelectMembersForDisplay> act([&](TfrmSelectMembersForDisplay* window) {
                     window->SetAllChecked(false);
                     auto* tree = window->tvDimensionMembers;
                     for (int i = 0; i < tree->NodeCount(); ++i)
                         if (tree->Node(i)->Text() == "France" || tree->Node(i)->Text() == "Japan")
                             tree->SetNodeChecked(tree->Node(i), true);
                     QTest::mouseClick(window->btnOK, Qt::LeftButton);
                 });
                 DoubleClick("[Customer]");
             }},
            {"tick a measure", [&] { p.TickMeasure("Cost", true); }},
            {"undo", [&] { QTest::mouseClick(w.tbbUndo, Qt::LeftButton); }},
            {"a query fails and the view resets", [&] { p.TickMeasure("Orders", true); }, true},
            {"open again after a failure", [&] { OpenSales(); }, true},
            {"copy the cube",
             [&] {
                 const std::string target = p.Folder + "copy" + std::to_string(++FCopies) + ".cub";
                 TOnModal<TfrmCopyCubeWizard> act([&](TfrmCopyCubeWizard* wizard) {
                     wizard->TargetPage()->editCubeName->setText("Copy");
                     wizard->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(target));
                     QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
                     QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
                     if (wizard->CurrentPage() == TfrmCopyCubeWizard::pgFinished) {
                         QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
                         return;
                     }
                     if (wizard->CurrentPage() == TfrmCopyCubeWizard::pgError)
                         WizardError = wizard->ErrorPage()->lblErrorMsg->text().toStdString();
                     wizard->done(QDialog::Rejected);
                 });
                 WizardError.clear();
                 w.mmiCopyCube->trigger();
                 if (!WizardError.empty()) {
                     EXPECT_FALSE(std::filesystem::exists(target));
                 }
             }},
        };
    }

    // What the user was told during the gesture.
    std::vector<std::string> Told() const {
        std::vector<std::string> told = p.UI.Errors;
        told.insert(told.end(), p.UI.Informations.begin(), p.UI.Informations.end());
        if (!WizardError.empty()) told.push_back(WizardError);
        return told;
    }
    void Forget() {
        p.UI.Errors.clear();
        p.UI.Informations.clear();
        p.UI.Questions.clear();
        WizardError.clear();
    }
    // The proxy holds a hung request.
    bool Hung() const {
        const auto requests = FProxy.Requests();
        return !requests.empty() && requests.back().Status == "hung";
    }

    std::string WizardError;

private:
    void OpenSales() {
        auto description = std::make_unique<TCubeConnectionString>();
        description->ConnectionType = TConnectionType::ctAnalysisServer;
        description->ServerName = FProxy.Address();
        description->Catalog = "Shop";
        p.Window->OpenCubeWith(std::move(description), "Sales");
    }
    void DoubleClick(const std::string& key) {
        const auto cell = p.Cell(key);
        ASSERT_NE(cell.first, -1) << key;
        QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(cell.first, cell.second));
    }

    cbtest::TProgram& p;
    const TCountingProxy& FProxy;
    int FCopies = 0;
};

// The proxy in front of the test OLAP server that the tests here share
// (each starts from a proxy that passes everything on at once).
TCountingProxy& ShopProxy() {
    static TCountingProxy proxy(ShopServer().Address);
    proxy.HangRequest("");
    proxy.SetDown(false);
    proxy.Clear();
    return proxy;
}

// The user's hand on the keyboard again before the next gesture: a stop
// lasts until the user next presses a key (or the program is idle).
void NextGesture(cbtest::TProgram& p) {
    QTest::keyClick(p.Window.get(), Qt::Key_Shift);
}

// The program's limits on a server's answer, raised while a test runs: on a
// loaded machine the test OLAP server can take longer than the program's
// minute, and the gesture then ends on that failure before the request the
// test hangs is ever sent. What is tried here is the stop, not the limit.
class TPatientLimits {
public:
    TPatientLimits() : FSaved(cb::olap::xmla::GetServerLimits()) {
        cb::olap::xmla::ServerLimits limits = FSaved;
        limits.discoverTimeoutMs = limits.executeTimeoutMs = 15 * 60 * 1000;
        cb::olap::xmla::SetServerLimits(limits);
    }
    ~TPatientLimits() { cb::olap::xmla::SetServerLimits(FSaved); }
    TPatientLimits(const TPatientLimits&) = delete;
    TPatientLimits& operator=(const TPatientLimits&) = delete;

private:
    cb::olap::xmla::ServerLimits FSaved;
};

}  // namespace

TEST(ServerStops, EveryRequestOfAScriptOfGesturesEndsWithOneEscape) {
    const TPatientLimits patient;
    TCountingProxy& proxy = ShopProxy();

    // The script once without a hang: what each gesture sends.
    std::vector<std::vector<std::string>> sent;
    {
        cbtest::TProgram p;
        TScript script(p, proxy);
        for (const TGesture& g : script.Gestures()) {
            script.Forget();
            proxy.Clear();
            if (g.FailsFirst) proxy.FailNext();
            NextGesture(p);
            g.Do();
            sent.push_back(Lines(proxy.Requests()));
            std::cout << g.Name << ": " << sent.back().size() << " requests\n";
            for (const std::string& line : sent.back()) std::cout << "    " << line.substr(0, 150) << "\n";
            EXPECT_EQ(script.Told().size(), g.FailsFirst ? 1u : 0u)
                << g.Name << ": " << testing::PrintToString(script.Told());
        }
        EXPECT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
    }
    // Every kind of request is among them, the copy's own too.
    std::set<std::string> kinds;
    for (const auto& lines : sent)
        for (const std::string& line : lines) kinds.insert(line.substr(0, line.find(' ', line.find(' ') + 1)));
    for (const char* kind : {"Discover DBSCHEMA_CATALOGS", "Discover MDSCHEMA_CUBES", "Discover MDSCHEMA_DIMENSIONS",
                             "Discover MDSCHEMA_HIERARCHIES", "Discover MDSCHEMA_LEVELS", "Discover MDSCHEMA_MEASURES",
                             "Discover MDSCHEMA_MEMBERS", "Execute SELECT"})
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
    ASSERT_FALSE(sent.back().empty());
    EXPECT_NE(sent.back().back().find(" WHERE ("), std::string::npos) << "the copy's grand totals come last";
    EXPECT_TRUE(std::any_of(sent.back().begin(), sent.back().end(), [](const std::string& l) {
        return l.find("NON EMPTY {Subset(") != std::string::npos;
    })) << "the copy's cells";

    // Again, each request of each gesture hung in turn.
    cbtest::TProgram p;
    TScript script(p, proxy);
    const std::vector<TGesture> gestures = script.Gestures();
    size_t hung = 0;
    long long longest = 0;  // ms from Escape to the end of the wait
    for (size_t g = 0; g < gestures.size(); ++g) {
        for (size_t i = 0; i < sent[g].size(); ++i) {
            const std::string& line = sent[g][i];
            SCOPED_TRACE(std::string(gestures[g].Name) + ", request " + std::to_string(i + 1) + ": " + line);
            const int occurrence = int(std::count(sent[g].begin(), sent[g].begin() + long(i) + 1, line));
            const cbtest::TSeen before = cbtest::Seen(p);
            script.Forget();
            proxy.Clear();
            proxy.HangRequest(line, occurrence);
            if (gestures[g].FailsFirst && i > 0) proxy.FailNext();
            NextGesture(p);
            {
                TEscapeWhenHung escape(proxy);
                try {
                    gestures[g].Do();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the stop escaped the gesture: " << e.what();
                }
                ASSERT_TRUE(escape.PressedAt)
                    << "the request was not sent; told: " << testing::PrintToString(script.Told());
                ++hung;
                // The wait ended (the program hung up on the request)
                // within a second of the key.
                // (The proxy notes it as soon as its thread runs.)
                auto hungUp = proxy.HungUpAt();
                for (int i = 0; i < 100 && hungUp.time_since_epoch().count() == 0; ++i) {
                    QTest::qSleep(50);
                    hungUp = proxy.HungUpAt();
                }
                EXPECT_NE(hungUp.time_since_epoch().count(), 0) << "the program did not hang up";
                const long long ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(hungUp - *escape.PressedAt).count();
                EXPECT_LT(ms, 1000);
                longest = std::max(longest, ms);
            }
            proxy.HangRequest("");
            const std::vector<std::string> told = script.Told();
            // The stop, or the failure the gesture told before the request
            // that answered it hung (the reset after a failed query).
            EXPECT_EQ(told.size(), 1u) << testing::PrintToString(told);
            if (told.size() == 1) {
                const bool failureFirst = gestures[g].FailsFirst && i > 0 &&
                                          told[0].rfind("Error building requested data display with error:", 0) == 0;
                EXPECT_TRUE(failureFirst || told[0].find("The request to the analysis server " + proxy.Address() +
                                                         " was stopped") != std::string::npos)
                    << told[0];
            }
            EXPECT_TRUE(p.UI.Questions.empty()) << p.UI.Questions[0];
            EXPECT_EQ(cbtest::Seen(p), before);
            // Nothing went to the server after the request that hung.
            const auto requests = proxy.Requests();
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.back().Status, "hung") << Lines(requests).back();
            EXPECT_FALSE(LoadingWindowShown());
            EXPECT_TRUE(p.Window->isEnabled() && p.Window->menuBar()->isEnabled());
        }
        // The gesture as it goes, to move on.
        script.Forget();
        proxy.Clear();
        if (gestures[g].FailsFirst) proxy.FailNext();
        NextGesture(p);
        gestures[g].Do();
        EXPECT_EQ(script.Told().size(), gestures[g].FailsFirst ? 1u : 0u)
            << gestures[g].Name << ": " << testing::PrintToString(script.Told());
    }
    size_t total = 0;
    for (const auto& lines : sent) total += lines.size();
    EXPECT_EQ(hung, total);
    std::cout << hung << " requests hung, each ended by one Escape, within " << longest << " ms at the most\n";
}

namespace {

// A watch that stops the first request that waits a while and lets every
// later one go: a stop that nothing remembers.
class TStopOnce : public cb::olap::xmla::RequestWatch {
public:
    bool Waiting(long waitedMs) override { return FStopped || waitedMs < 300 || !(FStopped = true); }

private:
    bool FStopped = false;
};

}  // namespace

// A stop is no failure: nothing catches it to ask the server again (a
// catalog that failed to list its cubes is looked for among the server's
// catalogs; a stopped one is not).
TEST(ServerStops, AStopIsNeverAnsweredAsAFailureThatAsksAgain) {
    TCountingProxy& proxy = ShopProxy();
    proxy.HangRequest("Discover MDSCHEMA_CUBES");
    TStopOnce watch;
    cb::olap::xmla::RequestWatch* const previous = cb::olap::xmla::SetRequestWatch(&watch);
    EXPECT_THROW(cb::olap::xmla::ListCubes(proxy.Address(), "Shop"), cb::olap::xmla::ERequestCancelled);
    cb::olap::xmla::SetRequestWatch(previous);
    EXPECT_EQ(Lines(proxy.Requests()), std::vector<std::string>{"Discover MDSCHEMA_CUBES CATALOG_NAME=Shop"});
}

// A refresh that shows nothing (the server went down) is answered by the
// views once: the chart view's measure menu, answering the measures that
// changed back, asks for a refresh, which would fail the same way and be
// answered again without end (the stack overflowed when the opening of a
// server cube was stopped after the cube on show had gone).
TEST(ServerStops, ARefreshThatShowsNothingIsAnsweredOnce) {
    TCountingProxy& proxy = ShopProxy();
    cbtest::TProgram p;
    auto description = std::make_unique<TCubeConnectionString>();
    description->ConnectionType = TConnectionType::ctAnalysisServer;
    description->ServerName = proxy.Address();
    description->Catalog = "Shop";
    TMSOLAPConnection connection(std::move(description), {nullptr, nullptr, &p.UI});
    ASSERT_TRUE(connection.SelectCubeByName("Sales"));
    TDisplayManager& dm = *p.DisplayManager;
    dm.OpenCube(&connection, p.Grid(), nullptr);
    ASSERT_TRUE(p.GridShows("All Customers"));
    // A measure added without running the view, then the server goes down.
    dm.AddToAxis("[Measures].[Cost]", axMeasures, false);
    proxy.SetDown(true);
    int answers = 0;
    dm.OnMeasuresChanged = [&] {
        ++answers;
        dm.Refresh();
    };
    dm.Refresh();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(p.UI.Informations.size(), 1u) << testing::PrintToString(p.UI.Informations);
    EXPECT_TRUE(p.GridShows("All Customers"));
    dm.OnMeasuresChanged = nullptr;
    dm.CloseCube();
    proxy.SetDown(false);
}

// Under an X server with a window manager, with a real key: Escape pressed
// while a pump that leaves input aside runs (the "Loading ..." window's tick
// does so ten times a second) still ends the wait. The X connection keeps
// such input until the event dispatcher is woken again, which nothing did
// while the program waited: Copy Cube chosen in the menu of a hung server
// took one Escape in two and then the whole 60 seconds.
TEST(ServerStopsX11, DISABLED_EscapeTakenAsideByAPumpWithoutInputEndsTheWait) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // The request hangs in the proxy: no server is needed behind it.
    TCountingProxy proxy(cbtest::xmla::DownAddress());
    proxy.HangRequest("Discover DBSCHEMA_CATALOGS");
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window.activateWindow();
        return window.isActiveWindow();
    }));
    InstallServerWait(&window);
    QElapsedTimer pressed;
    QTimer press;
    press.setInterval(20);
    QObject::connect(&press, &QTimer::timeout, [&] {
        // Once the "Loading ..." window stands, so that nothing else comes
        // from the X server.
        if (!LoadingWindowShown() || pressed.isValid()) return;
        QTest::qSleep(300);
        press.stop();
        ASSERT_EQ(std::system("xdotool key Escape"), 0);
        pressed.start();
        QTest::qSleep(200);  // the key is in the X connection's queue
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    press.start();
    EXPECT_THROW(cb::olap::xmla::ListCatalogs(proxy.Address()), cb::olap::xmla::ERequestCancelled);
    ASSERT_TRUE(pressed.isValid());
    EXPECT_LT(pressed.elapsed(), 10000);  // at once, not after the request's 60 seconds; room for a loaded machine
    RemoveServerWait();
}

TEST(ServerStopsX11, EscapeTakenAsideByAPumpWithoutInputEndsTheWait) {
    std::string out;
    EXPECT_EQ(cbtest::runUnderX11("ServerStopsX11.DISABLED_*", &out), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}
