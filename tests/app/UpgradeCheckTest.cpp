// The upgrade check as the main window starts it: no address, no check; the
// component set up from the settings; an accepted download is handed over,
// and with the hand-over turned off none is offered. The upgrade dialogs are
// shown, answered with real keys, and kept as screenshots.
#include "app/ui/dialogs/UpgradeCheck.h"
#include "app/ui/dialogs/Features.h"
#include "tests/app/SmallWindowsSupport.h"
#include "tests/upgrade/NetTestServer.h"
#include "upgrade/NetThread.h"
#include "upgrade/NetUpgrader.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

using namespace cb::app;
using namespace cb::upgrade;
using cb::upgrade::test::NetServer;

namespace {

std::string Sha(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

// An information file served over https (what the upgrade installs from) or plain http.
std::string InfoUrl(const std::string& text, bool secure = true) {
    const std::string path = "/info?" + QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
    return secure ? NetServer().SecureUrl(path) : NetServer().Url(path);
}

// Answers yes and records, in place of the dialogs.
struct TAnsweringUI : TNetUpgraderUI {
    std::vector<std::string> Calls;
    bool AskUpgrade(TNetUpgrader&, const std::string& msg) override {
        Calls.push_back("ask:" + msg);
        return true;
    }
    void ShowWizard(TNetUpgrader&) override { Calls.push_back("wizard"); }
    void WizardFile(const std::string&, const std::string&) override {}
    void WizardSize(const std::string&) override {}
    void WizardProgress(int, int, const std::string&, const std::string&) override {}
    void WizardFinished(TNetUpgrader&, std::function<void(bool)> closed) override {
        Calls.push_back("finished");
        closed(true);
    }
    void CloseWindows() override {}
    bool AskPassword(TNetUpgrader&, const std::string&) override { return false; }
    void ShowError(TNetUpgrader&, const std::string& text) override { Calls.push_back("error:" + text); }
    bool AskYesNo(TNetUpgrader&, const std::string&, const std::string& text) override {
        Calls.push_back("yesno:" + text);
        return false;
    }
};

// The upgrade's question carries the wizard's title as well: a modal window
// of that title is the question, not the wizard.
QWidget* VisibleWindow(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isModal() && w->windowTitle() == title) return w;
    return nullptr;
}

QPushButton* Button(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Runs act once ready holds, from the event loop (also from any loop the
// upgrade may run while a window of its own is up); never after owner goes.
void When(QObject* owner, std::function<bool()> ready, std::function<void()> act) {
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        if (!ready()) return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

const char* const kWizardTitle = "Application update wizard";
const std::string kUpgraderProgram = std::string(CB_BIN_DIR) + "/cubebrowser-upgrader";

}  // namespace

TEST(UpgradeCheck, NoAddressNoCheck) {
    cbtest::TSmallWindowsEnv env;
    QWidget owner;
    StartUpgradeCheck(TFeatureContext{&owner, nullptr, nullptr, env.Context()});
    EXPECT_EQ(FindUpgradeCheck(&owner), nullptr);
    EXPECT_TRUE(env.UI.Errors.empty());
    EXPECT_TRUE(env.UI.Informations.empty());
}

TEST(UpgradeCheck, StartsOneCheckForTheOwner) {
    cbtest::TSmallWindowsEnv env;
    env.Config->UpgradeInfoURL = InfoUrl("#date=1/1/2000\n#url=" + NetServer().Url("/files/a.bin") + "\n", false);
    {
        QWidget owner;
        StartUpgradeCheck(TFeatureContext{&owner, nullptr, nullptr, env.Context()});
        TNetUpgrader* upgrader = FindUpgradeCheck(&owner);
        ASSERT_NE(upgrader, nullptr);
        EXPECT_EQ(upgrader->InfoFileURL, env.Config->UpgradeInfoURL);
        EXPECT_TRUE(upgrader->IsBusy());
        // An older version on the server: nothing to ask, nothing shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !upgrader->IsBusy(); }, 10000));
        QTest::qWait(50);
        EXPECT_TRUE(upgrader->Files().size() == 1);
    }  // freed with its owner
    EXPECT_TRUE(env.UI.Errors.empty());
}

TEST(UpgradeCheck, AnAcceptedDownloadIsHandedOverUnlessTheSettingTurnsItOff) {
    const std::string a = NetServer().Url("/files/a.bin");
    const std::string info =
        InfoUrl("#date=3/1/2004\n#message={Faster grids}\n#url=" + a + "\n#sha256=" + Sha("content of a.bin") + "\n");
    for (bool handOver : {true, false}) {
        SCOPED_TRACE(handOver);
        cbtest::TSmallWindowsEnv env;  // settings without the key: hand-over on
        EXPECT_TRUE(env.Config->UpgradeHandOver);
        env.Config->UpgradeInfoURL = info;
        if (!handOver) env.Config->UpgradeHandOver = false;
        TNetUpgrader upgrader;
        ConfigureUpgrader(upgrader, *env.Config, env.Context());
        EXPECT_FALSE(upgrader.AutoCheck());
        EXPECT_EQ(upgrader.VersionControl, TNetUpgraderVersionControl::byDate);
        EXPECT_EQ(upgrader.VersionDate, "2/29/2004");
        EXPECT_EQ(upgrader.ShowMessages, unsigned(mAskUpgrade | mConnLost | mLostFile));
        EXPECT_EQ(upgrader.InfoFile.UpgradeMethod, TNetUpgradeMethod::umUseExternalSetup);
        EXPECT_EQ(upgrader.MiscFilesUpgrade, TNetMiscFilesUpgradeBehavior::mfuAlwaysDownload);
        EXPECT_TRUE(upgrader.Wizard.Enabled);
        EXPECT_TRUE(upgrader.Wizard.StayOnTop);
        EXPECT_EQ(upgrader.HandOverEnabled, handOver);
        auto ui = std::make_unique<TAnsweringUI>();
        TAnsweringUI* calls = ui.get();
        upgrader.UI = std::move(ui);
        upgrader.ExecutableFolder = env.Dir.path().string();
        upgrader.SetCACertificates(NetServer().CACertificates);
        upgrader.UpgraderProgram = kUpgraderProgram;  // beside the program, not beside the tests
        std::vector<std::string> launched;
        bool closed = false, later = false;
        upgrader.Launcher = [&](const std::string&, const std::vector<std::string>& args) {
            launched = args;
            return true;
        };
        upgrader.OnDoOwnCloseAppMethod = [&](TNetUpgrader&) { closed = true; };
        upgrader.OnLaterUpgrade = [&](TNetUpgrader&) { later = true; };
        upgrader.CheckForUpdate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed || later || !env.UI.Errors.empty(); }, 10000));
        EXPECT_TRUE(env.UI.Errors.empty()) << env.UI.Errors[0];
        if (handOver) {
            // The program beside the tests is started on the verified download.
            EXPECT_EQ(calls->Calls, (std::vector<std::string>{"ask:Faster grids", "wizard", "finished"}));
            EXPECT_EQ(launched, (std::vector<std::string>{upgrader.ExecutablePath, "+/afterupgrade0", "a.bin.uTMP"}));
            EXPECT_TRUE(closed);
            EXPECT_EQ(cbtest::readFile(env.Dir.file("a.bin.uTMP")), "content of a.bin");
            std::filesystem::remove_all(upgrader.HandOverFolder());
        } else {
            // Nothing is offered that would not be installed.
            EXPECT_TRUE(calls->Calls.empty());
            EXPECT_TRUE(launched.empty());
            EXPECT_FALSE(std::filesystem::exists(env.Dir.file("a.bin.uTMP")));
        }
    }
}

TEST(UpgradeCheck, TheUpgradeDialogsOnScreen) {
    TNetUpgrader upgrader;
    upgrader.ApplicationTitle = "Tavo Browser";
    SetUpgraderLanguage(TNetUpgraderLanguage::wlEnglish);
    std::unique_ptr<TNetUpgraderUI> ui = MakeUpgraderDialogs();

    bool asked = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        asked = true;
        cbtest::SaveScreenshot(*w, "upgrade_question.png");
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_FALSE(ui->AskUpgrade(upgrader, "Faster grids and a new chart."));
    EXPECT_TRUE(asked);

    ui->ShowWizard(upgrader);
    QWidget* wizard = VisibleWindow("Application update wizard");
    ASSERT_NE(wizard, nullptr);
    ui->WizardFile("https://cubes.example.org/files/cubebrowser.bin", "Downloading 1 of 2");
    ui->WizardSize("File size: 1532.0 Kb");
    ui->WizardProgress(40, 20, "Transfer rate: 312.5 Kb/s", "Estimated time left: 0:00:03");
    cbtest::SaveScreenshot(*wizard, "upgrade_wizard.png");
    std::optional<bool> install;
    ui->WizardFinished(upgrader, [&](bool yes) { install = yes; });
    QTest::qWait(20);
    cbtest::SaveScreenshot(*wizard, "upgrade_wizard_finished.png");
    QPushButton* ok = Button(wizard, "&OK");
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(install, std::optional<bool>(true));

    bool password = false;
    upgrader.SetHTTPUsername("ann");
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        password = true;
        cbtest::SaveScreenshot(*w, "upgrade_password.png");
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_FALSE(ui->AskPassword(upgrader, "cubebrowser.bin"));
    EXPECT_TRUE(password);
    ui->CloseWindows();
}

namespace {

bool OnLastPage(QWidget* wizard) {
    QPushButton* ok = wizard ? Button(wizard, "&OK") : nullptr;
    return ok && ok->isEnabled() && ok->isVisible();
}

}  // namespace

// The question that closing the wizard asks (message 27), before, during and
// after the download's end, asked by Escape, the window's close button or
// Cancel and answered with its keys: Yes stops the upgrade and removes the
// download, No goes on to install with OK.
TEST(UpgradeCheck, TheWizardsQuestionBeforeDuringAndAfterTheDownloadsEnd) {
    enum class TOrder {
        Before,  // asked on the last page
        During,  // asked while downloading, the download ends under it
        After    // asked and answered while downloading
    };
    enum class TWay {
        Escape,
        CloseButton,
        Cancel
    };
    const char* const orderNames[] = {"before", "during", "after"};
    const char* const wayNames[] = {"Escape", "the close button", "Cancel"};
    struct Case {
        TOrder order;
        TWay way;
        bool yes;
    };
    std::vector<Case> cases;
    for (const TOrder order : {TOrder::Before, TOrder::During, TOrder::After})
        for (const TWay way : {TWay::Escape, TWay::CloseButton, TWay::Cancel})
            for (const bool yes : {true, false})
                if (!(order == TOrder::Before && way == TWay::Cancel))
                    cases.push_back({order, way, yes});  // disabled there
    SetUpgraderLanguage(TNetUpgraderLanguage::wlEnglish);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(orderNames[int(k.order)]) + " the download's end, " + wayNames[int(k.way)] + ", " +
                     (k.yes ? "Yes" : "No"));
        cbtest::TSmallWindowsEnv env;
        const std::string gate = env.Dir.file("open");  // the download ends once this file exists
        const std::string url =
            NetServer().Url("/gate/a.bin?" + QUrl::toPercentEncoding(QString::fromStdString(gate)).toStdString());
        env.Config->UpgradeInfoURL =
            InfoUrl("#date=3/1/2004\n#url=" + url + "\n#sha256=" + Sha("content of a.bin") + "\n");
        const auto openGate = [&] { cbtest::writeFile(gate, ""); };
        if (k.order == TOrder::Before) openGate();
        TNetUpgrader upgrader;  // with its own dialogs
        ConfigureUpgrader(upgrader, *env.Config, env.Context());
        upgrader.SetLanguage(TNetUpgraderLanguage::wlEnglish);
        upgrader.ExecutableFolder = env.Dir.path().string();
        upgrader.SetCACertificates(NetServer().CACertificates);
        upgrader.UpgraderProgram = kUpgraderProgram;
        bool launched = false, aborted = false, asked = false;
        upgrader.Launcher = [&](const std::string&, const std::vector<std::string>&) { return launched = true; };
        upgrader.OnDoOwnCloseAppMethod = [](TNetUpgrader&) {};
        upgrader.OnAborted = [&](TNetUpgrader&) { aborted = true; };
        // Every step runs from a timer, so that the table goes on whatever
        // loop the upgrade runs; the watchdog ends a case that hangs.
        QObject steps;
        cbtest::TWatchdog watchdog(15000, "the upgrade's windows were still up after the time allowed");
        QPointer<QWidget> wizard;
        bool busyAfterNo = false;
        const auto answer = [&](QMessageBox* box) {
            asked = true;
            EXPECT_EQ(box->text().toStdString(), "The update is not completed.\nWould you like to abort upgrading?");
            if (k.order == TOrder::During && k.way == TWay::Escape && k.yes)
                cbtest::SaveScreenshot(*box, "upgrade_close_question.png");
            const QPointer<QMessageBox> shown = box;
            const auto press = [shown, yes = k.yes] {
                if (shown) QTest::keyClick(shown, yes ? Qt::Key_Y : Qt::Key_N);
            };
            if (k.order == TOrder::During) {
                // Message 27 is up while the download ends: the answer waits for the last page.
                EXPECT_FALSE(OnLastPage(wizard));
                openGate();
                When(
                    &steps, [&] { return OnLastPage(wizard); }, press);
            } else {
                press();
            }
        };
        const auto ask = [&] {
            When(
                &steps, [] { return dynamic_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                [&] { answer(static_cast<QMessageBox*>(QApplication::activeModalWidget())); });
            switch (k.way) {
            case TWay::Escape:
                QTest::keyClick(wizard, Qt::Key_Escape);
                break;
            case TWay::CloseButton:
                wizard->close();  // as the window manager's close button does
                break;
            case TWay::Cancel:
                QTest::keyClick(Button(wizard, "&Cancel"), Qt::Key_Space);
                break;
            }
        };
        // After No: the last page (after the download's end), then OK by its default key.
        const auto install = [&] {
            When(
                &steps, [&] { return asked && !QApplication::activeModalWidget(); },
                [&] {
                    EXPECT_TRUE(wizard && wizard->isVisible());
                    if (k.order == TOrder::After) {
                        busyAfterNo = upgrader.IsBusy();
                        openGate();
                    }
                    When(
                        &steps, [&] { return OnLastPage(wizard); }, [&] { QTest::keyClick(wizard, Qt::Key_Return); });
                });
        };
        // Yes to the upgrade question, by its default button; then the wizard.
        When(
            &steps, [] { return dynamic_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; },
            [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
        When(
            &steps,
            [&] {
                wizard = VisibleWindow(kWizardTitle);
                return wizard && (k.order != TOrder::Before || OnLastPage(wizard));
            },
            [&] {
                ask();
                if (!k.yes) install();
            });
        upgrader.CheckForUpdate();
        const bool ended = QTest::qWaitFor(
            [&] { return k.yes ? aborted && !upgrader.IsBusy() && !(wizard && wizard->isVisible()) : launched; },
            15000);
        const bool downloadKept = std::filesystem::exists(env.Dir.file("a.bin.uTMP"));
        EXPECT_TRUE(ended) << "asked " << asked << ", aborted " << aborted << ", launched " << launched
                           << ", wizard shown " << (wizard && wizard->isVisible()) << ", on its last page "
                           << OnLastPage(wizard) << ", download kept " << downloadKept;
        EXPECT_TRUE(asked);
        // Yes stops the upgrade wherever it is asked; No lets it install.
        EXPECT_EQ(launched, !k.yes);
        EXPECT_EQ(aborted, k.yes);
        if (k.order == TOrder::After && !k.yes) {
            EXPECT_TRUE(busyAfterNo);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(wizard && wizard->isVisible()); }, 2000));
        // The download stays for the upgrade program only.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return std::filesystem::exists(env.Dir.file("a.bin.uTMP")) == !k.yes; }, 3000));
        if (!k.yes) {
            EXPECT_EQ(cbtest::readFile(env.Dir.file("a.bin.uTMP")), "content of a.bin");
        }
        openGate();
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();  // what a failed case left
        if (!upgrader.HandOverFolder().empty()) std::filesystem::remove_all(upgrader.HandOverFolder());
    }
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// Started while its window is not yet shown (as the main window starts it
// while it is being built), the upgrade question waits for the window and
// shows over it. (The upgrade leads to a web page, which is offered
// whatever the information file came over.)
TEST(UpgradeCheck, TheQuestionComesOverTheMainWindowOnceItShows) {
    cbtest::TSmallWindowsEnv env;
    env.Config->UpgradeInfoURL =
        InfoUrl("#date=3/1/2004\n#message={Faster grids}\n#method=2\n#url=https://cubes.example.org/download\n", false);
    SetUpgraderLanguage(TNetUpgraderLanguage::wlEnglish);
    QWidget owner;
    owner.setWindowTitle("Main window");
    owner.resize(640, 480);
    bool asked = false, ownerShown = false;
    QWidget* parent = nullptr;
    cbtest::OnNextModal<QDialog>([&](QDialog* d) {
        asked = true;
        ownerShown = owner.isVisible();
        parent = d->parentWidget();
        QTest::keyClick(d, Qt::Key_Escape);  // Later
    });
    bool later = false;
    StartUpgradeCheck(TFeatureContext{&owner, nullptr, nullptr, env.Context()});
    TNetUpgrader* upgrader = FindUpgradeCheck(&owner);
    ASSERT_NE(upgrader, nullptr);
    upgrader->OnLaterUpgrade = [&](TNetUpgrader&) { later = true; };
    // The information file is read meanwhile; nothing shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !upgrader->IsBusy(); }, 10000));
    QTest::qWait(200);
    EXPECT_FALSE(asked);
    owner.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return later; }, 10000));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ownerShown);
    EXPECT_EQ(parent, &owner);
}
