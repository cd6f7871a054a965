// What the program sends to an analysis server, counted by a loopback proxy
// in front of the test OLAP server: each statement once per gesture, the
// password with every request once the server asked for it, nothing for an
// address that is none; a server that stalls neither freezes the program
// nor keeps a core busy, and one that goes down leaves the view as it was.
#include "app/core/cube/CubeConnection.h"
#include "app/ui/dialogs/MDXProgressScreen.h"
#include "app/ui/dialogs/OpenCubeDialog.h"
#include "olap/xmla/XmlaProvider.h"
#include "tests/app/MainWindowTestSupport.h"
#include "tests/app/SmallWindowsSupport.h"
#include "tests/xmla/XmlaProxy.h"
#include "tests/xmla/XmlaTestServers.h"
#include "tests/xmla/XmlaTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <iostream>

using namespace cb::app;
namespace xmla = cb::olap::xmla;
using cbtest::OnNextModal;
using cbtest::xmla::ErrorOf;
using cbtest::xmla::Lines;
using cbtest::xmla::Repeated;
using cbtest::xmla::ShopServer;
using cbtest::xmla::TCountingProxy;
using cbtest::xmla::TProxyRequest;

namespace {

// Seconds of processor time the process has used.
double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

size_t Count(const std::vector<TProxyRequest>& requests, const std::string& action) {
    return size_t(std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.Action == action; }));
}

// Prints a gesture's requests (they go into the test's output).
void Show(const std::string& gesture, const std::vector<TProxyRequest>& requests) {
    std::cout << gesture << ": " << requests.size() << " requests\n";
    for (const std::string& line : Lines(requests)) std::cout << "    " << line.substr(0, 160) << "\n";
}

// Opens the server's Sales cube through the proxy, as the open-cube window does.
void OpenSales(cbtest::TProgram& p, const TCountingProxy& proxy) {
    auto description = std::make_unique<TCubeConnectionString>();
    description->ConnectionType = TConnectionType::ctAnalysisServer;
    description->ServerName = proxy.Address();
    description->Catalog = "Shop";
    p.Window->OpenCubeWith(std::move(description), "Sales");
}

// Runs f on the next login window once it shows (other modal windows,
// such as the open-cube window while it waits for the server, come first).
void OnNextLogin(const std::function<void(QDialog*)>& f) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    const QPointer<QWidget> up = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [timer, f, up] {
        auto* w = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
        if (!w || w == up || w->objectName() != "frmServerLogin") return;
        timer->stop();
        timer->deleteLater();
        f(w);
    });
    timer->start();
}

}  // namespace

TEST(ServerRequests, EachStatementGoesOncePerGesture) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    TfrmMain& w = *p.Window;

    // Listing the catalogs and cubes in the open-cube window, then opening Sales.
    std::vector<TProxyRequest> connect, catalog;
    OnNextModal<TfrmOpenCube>([&](TfrmOpenCube* dialog) {
        dialog->edtServer->setText(QString::fromStdString(proxy.Address()));
        QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
        connect = proxy.Requests();
        proxy.Clear();
        dialog->cmbCatalog->setCurrentIndex(dialog->cmbCatalog->findText("Shop"));
        catalog = proxy.Requests();
        proxy.Clear();
        dialog->lstCubes->setCurrentRow(0);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    w.acOpenCube->trigger();
    std::vector<TProxyRequest> opening = proxy.Requests();
    ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    ASSERT_EQ(p.DisplayManager->GetCubeCaption(), "Sales");
    Show("connect", connect);
    Show("choose the catalog", catalog);
    Show("open the cube", opening);
    for (const std::vector<TProxyRequest>* gesture : {&connect, &catalog, &opening})
        EXPECT_TRUE(Repeated(*gesture).empty()) << Repeated(*gesture).front();
    // The cube is read once: its structure, a first query, and the default view once.
    EXPECT_EQ(Count(opening, "Execute"), 2u);

    auto gesture = [&](const std::string& name, const std::function<void()>& f) {
        proxy.Clear();
        f();
        const auto requests = proxy.Requests();
        Show(name, requests);
        EXPECT_TRUE(Repeated(requests).empty()) << name;
        EXPECT_EQ(Count(requests, "Execute"), 1u) << name;
        EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        EXPECT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
        return requests;
    };
    const auto tick = gesture("tick Cost", [&] { p.TickMeasure("Cost", true); });
    EXPECT_EQ(tick.size(), 1u);
    const auto drill = gesture("drill All Customers", [&] {
        QTest::mouseDClick(
            p.Grid(), Qt::LeftButton, {},
            p.Centre(p.Cell("[Customer].[All Customers]").first, p.Cell("[Customer].[All Customers]").second));
    });
    EXPECT_NE(p.Cell("[Customer].[All Customers].[Europe]").first, -1);
    gesture("undo", [&] { w.acUndo->trigger(); });
    gesture("redo", [&] { w.acRedo->trigger(); });
    gesture("untick Cost", [&] { p.TickMeasure("Cost", false); });
    gesture("show the chart", [&] { w.acShowHideGraph->trigger(); });
}

TEST(ServerRequests, ThePasswordGoesWithEveryRequestOnceTheServerAskedForIt) {
    TCountingProxy proxy(ShopServer().Address, "analyst", "pa55word");
    cbtest::TProgram p;
    xmla::ForgetPasswords();
    int asked = 0;
    xmla::SetPasswordRequest(
        [&](const std::string&, const std::string& realm, bool refused, std::string& user, std::string& password) {
            ++asked;
            EXPECT_EQ(realm, "Proxy");
            EXPECT_FALSE(refused);
            user = "analyst";
            password = "pa55word";
            return true;
        });
    OpenSales(p, proxy);
    ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    p.TickMeasure("Cost", true);
    const auto requests = proxy.Requests();
    Show("open and tick, with a password", requests);
    EXPECT_EQ(asked, 1);
    ASSERT_GE(requests.size(), 2u);
    // The first request learns that the server wants a password; every
    // later one carries it and is answered.
    EXPECT_EQ(requests.front().Status, "401");
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_TRUE(requests[i].Auth) << i;
        EXPECT_EQ(requests[i].Status, "200") << i;
    }
    xmla::ForgetPasswords();
}

TEST(ServerRequests, AWrongPasswordIsAskedForAgainWithANote) {
    TCountingProxy proxy(ShopServer().Address, "analyst", "pa55word");
    xmla::ForgetPasswords();
    std::vector<bool> refusals;
    xmla::SetPasswordRequest(
        [&](const std::string&, const std::string&, bool refused, std::string& user, std::string& password) {
            refusals.push_back(refused);
            user = "analyst";
            password = refusals.size() == 1 ? "wrong" : "pa55word";
            return true;
        });
    EXPECT_EQ(xmla::ListCatalogs(proxy.Address()), (std::vector<std::string>{"Broken", "Shop", "Shop Plus"}));
    EXPECT_EQ(refusals, (std::vector<bool>{false, true}));
    xmla::ForgetPasswords();

    // In the program: the login window says that the last password was refused.
    cbtest::TProgram p;
    std::vector<std::string> texts;
    std::function<void(QDialog*)> login = [&](QDialog* dialog) {
        texts.push_back(dialog->findChild<QLabel*>("lblLoginText")->text().toStdString());
        // Typed as a person types: the wait for the server is over, nothing
        // holds off the input and no "Loading ..." window covers the login.
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(dynamic_cast<TfrmMDXProgressScreen*>(top) && top->isVisible());
        auto* user = dialog->findChild<QLineEdit*>("edtUser");
        auto* password = dialog->findChild<QLineEdit*>("edtPassword");
        user->clear();
        QTest::keyClicks(user, "analyst");
        QTest::keyClicks(password, texts.size() == 1 ? "wrong" : "pa55word");
        EXPECT_EQ(user->text().toStdString(), "analyst");
        if (texts.size() == 2) cbtest::SaveScreenshot(*dialog, "server-08-login-again.png");
        if (texts.size() == 1) OnNextLogin(login);
        dialog->accept();
    };
    OnNextModal<TfrmOpenCube>([&](TfrmOpenCube* dialog) {
        OnNextLogin(login);
        dialog->edtServer->setText(QString::fromStdString(proxy.Address()));
        QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
        EXPECT_EQ(dialog->cmbCatalog->count(), 3);
        dialog->reject();
    });
    p.Window->acOpenCube->trigger();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].find("not accept"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("The server did not accept the user name and password given last"), std::string::npos)
        << texts[1];
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    xmla::ForgetPasswords();
}

TEST(ServerRequests, WhatIsNoAddressIsRefusedBeforeAnythingIsSent) {
    const std::string refusal = "\" is not an analysis server's address: give its host and port (olap.example:8080) "
                                "or the http:// or https:// address of its XMLA service";
    for (const std::string address :
         {"not an address", "http://not an address/xmla", "olap.example:99999", "olap.example:", "http://:8080/xmla",
          "http://[::1/xmla", "-olap:80", "olap.example:80x", "http://olap example/xmla"}) {
        EXPECT_EQ(ErrorOf([&] { xmla::ServerAddress(address); }), "\"" + address + refusal) << address;
    }
    for (const std::string address : {"olap.example", "10.0.0.7:8080", "http://[::1]:8080/xmla", "Zürich-olap:80",
                                      "https://olap.example/analysis?x=1"})
        EXPECT_EQ(ErrorOf([&] { xmla::ServerAddress(address); }), "no error") << address;

    // The open-cube window says so at once.
    cbtest::TProgram p;
    OnNextModal<TfrmOpenCube>([&](TfrmOpenCube* dialog) {
        dialog->edtServer->setText("not an address");
        QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
        EXPECT_EQ(dialog->cmbCatalog->count(), 0);
        dialog->reject();
    });
    p.Window->acOpenCube->trigger();
    EXPECT_EQ(p.UI.Errors, std::vector<std::string>{"\"not an address" + refusal});
}

// A watch that counts its ticks and may give up after a while.
class TCountingWatch : public xmla::RequestWatch {
public:
    bool Waiting(long waitedMs) override {
        ++Ticks;
        LastWaited = waitedMs;
        return GiveUpAfterMs < 0 || waitedMs < GiveUpAfterMs;
    }
    void Done() override { ++Dones; }
    int Ticks = 0, Dones = 0;
    long LastWaited = 0, GiveUpAfterMs = -1;
};

TEST(ServerRequests, AStallingServerIsWaitedForWithoutSpinning) {
    TCountingProxy proxy(ShopServer().Address);
    proxy.SetStallSeconds(2.5);
    TCountingWatch watch;
    xmla::RequestWatch* const previous = xmla::SetRequestWatch(&watch);
    // The answer's first 300 bytes, then 2.5 seconds of nothing.
    const double cpu = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(xmla::ListCatalogs(proxy.Address("/stall")), (std::vector<std::string>{"Broken", "Shop", "Shop Plus"}));
    const double used = CpuSeconds() - cpu;
    const double waited = double(clock.elapsed()) / 1000;
    std::cout << "waited " << waited << " s, used " << used << " s of processor time, " << watch.Ticks
              << " ticks to the watch\n";
    EXPECT_GE(waited, 2.4);
    EXPECT_LT(used, 0.5 * waited);  // a busy loop uses the whole wait
    EXPECT_GE(watch.Ticks, 20);     // about every 50 ms
    EXPECT_EQ(watch.Dones, 1);

    // A watch that gives up ends the request long before the server answers.
    proxy.SetStallSeconds(30);
    watch.GiveUpAfterMs = 300;
    clock.restart();
    try {
        xmla::ListCatalogs(proxy.Address("/stall"));
        ADD_FAILURE() << "no error";
    } catch (const xmla::ERequestCancelled& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The request to the analysis server " + proxy.Address("/stall") + " was stopped");
    }
    EXPECT_LT(clock.elapsed(), 10000);
    xmla::SetRequestWatch(previous);
}

TEST(ServerRequests, TheOpenCubeWindowStaysAliveWhileItWaitsAndItsCancelEndsTheWait) {
    TCountingProxy proxy(ShopServer().Address);
    proxy.SetStallSeconds(30);
    cbtest::TProgram p;
    bool screenShown = false, ticked = false, cancelled = false;
    QElapsedTimer clock;
    OnNextModal<TfrmOpenCube>([&](TfrmOpenCube* dialog) {
        // While the catalogs are awaited: the window's timers run, the
        // "Loading ..." window shows, typing waits; then Escape, which ends
        // the wait and leaves the window open.
        QTimer check;
        check.setInterval(50);
        QObject::connect(&check, &QTimer::timeout, [&] {
            ticked = true;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (dynamic_cast<TfrmMDXProgressScreen*>(top) && top->isVisible()) screenShown = true;
            if (!screenShown || clock.elapsed() < 600) return;
            check.stop();
            cbtest::SaveScreenshot(*dialog, "server-09-waiting.png");
            QTest::keyClicks(dialog->edtServer, "typed");
            QTest::keyClick(dialog->edtServer, Qt::Key_Escape);
        });
        dialog->edtServer->setText(QString::fromStdString(proxy.Address("/stall")));
        clock.start();
        check.start();
        QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->cmbCatalog->count(), 0);
        EXPECT_EQ(dialog->edtServer->text().toStdString(), proxy.Address("/stall"));  // typing waited

        // Cancel during the next wait ends it and the window.
        check.disconnect();
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (clock.elapsed() < 600) return;
            check.stop();
            cancelled = true;
            QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        });
        clock.restart();
        check.start();
        QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_FALSE(dialog->isVisible());
    });
    p.Window->acOpenCube->trigger();
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(screenShown);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    EXPECT_EQ(p.DisplayManager->GetCubeCaption(), "Tavo sample");
    // Nothing of the wait is left behind.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<TfrmMDXProgressScreen*>(top) && top->isVisible());
}

TEST(ServerRequests, AServerThatGoesDownLeavesTheViewAsItWas) {
    TCountingProxy proxy(ShopServer().Address);
    cbtest::TProgram p;
    OpenSales(p, proxy);
    ASSERT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    TfrmMain& w = *p.Window;
    const auto all = p.Cell("[Customer].[All Customers]");
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(all.first, all.second));
    ASSERT_NE(p.Cell("[Customer].[All Customers].[Europe]").first, -1);
    auto view = [&] { return cbtest::Seen(p); };
    const cbtest::TSeen before = view();
    p.Shot("server-10-before-down");

    proxy.SetDown(true);
    const std::function<void()> gestures[] = {
        [&] {
            const auto europe = p.Cell("[Customer].[All Customers].[Europe]");
            QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(europe.first, europe.second));
        },
        [&] { p.TickMeasure("Cost", true); },
        [&] { w.acUndo->trigger(); },
        [&] { w.acResetCube->trigger(); },
    };
    for (const auto& gesture : gestures) {
        p.UI.Informations.clear();
        gesture();
        EXPECT_EQ(view(), before);
        EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
        ASSERT_EQ(p.UI.Informations.size(), 1u);
        EXPECT_EQ(p.UI.Informations[0].rfind(
                      "Error building requested data display with error:The analysis server " + proxy.Address(), 0),
                  0u)
            << p.UI.Informations[0];
        EXPECT_TRUE(w.isEnabled() && w.menuBar()->isEnabled());
    }
    p.Shot("server-11-down");

    // Back up: the next gesture works from the view as it was.
    proxy.SetDown(false);
    p.UI.Informations.clear();
    p.TickMeasure("Cost", true);
    EXPECT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    EXPECT_EQ(p.Builder().Measures, (TTextList{"[Measures].[Revenue]", "[Measures].[Cost]"}));
    EXPECT_NE(p.Cell("[Customer].[All Customers].[Europe]").first, -1);
    EXPECT_EQ(p.Builder().UndoList().Count(), before.Undo + 1);
    p.Shot("server-12-back");
}
