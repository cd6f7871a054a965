// The upgrade check as the main window starts it: no address, no check; the
// component set up from the settings; an accepted download is handed over,
// and with the hand-over turned off none is offered. The upgrade dialogs are
// shown, answered with real keys, and kept as screenshots.
#include "app/ui/dialogs/UpgradeCheck.h"
#include "app/ui/dialogs/Features.h"
#include "tests/app/SmallWindowsSupport.h"
#include "tests/upgrade/NetTestServer.h"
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

using namespace cb::app;
using namespace cb::upgrade;
using cb::upgrade::test::NetServer;

namespace {

std::string Sha(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

std::string InfoUrl(const std::string& text) {
    return NetServer().Url("/info?" + QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString());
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
    bool WizardFinished(TNetUpgrader&) override {
        Calls.push_back("finished");
        return true;
    }
    void CloseWindows() override {}
    bool AskPassword(TNetUpgrader&, const std::string&) override { return false; }
    void ShowError(const std::string& text) override { Calls.push_back("error:" + text); }
    bool AskYesNo(const std::string&, const std::string& text) override {
        Calls.push_back("yesno:" + text);
        return false;
    }
};

QWidget* VisibleWindow(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

QPushButton* Button(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Runs act once ready holds, from the event loop (also from the loops the
// upgrade runs while a window of its own is up).
void When(std::function<bool()> ready, std::function<void()> act) {
    auto* timer = new QTimer;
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
    env.Config->UpgradeInfoURL = InfoUrl("#date=1/1/2000\n#url=" + NetServer().Url("/files/a.bin") + "\n");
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
            EXPECT_EQ(launched, (std::vector<std::string>{upgrader.ExecutablePath, "+/afterupgrade0"}));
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
    bool finished = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = VisibleWindow("Application update wizard");
        ASSERT_NE(w, nullptr);
        cbtest::SaveScreenshot(*w, "upgrade_wizard_finished.png");
        QPushButton* ok = Button(w, "&OK");
        ASSERT_NE(ok, nullptr);
        finished = true;
        ok->click();
    });
    EXPECT_TRUE(ui->WizardFinished(upgrader));
    EXPECT_TRUE(finished);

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

TEST(UpgradeCheck, EscapeAndTheCloseButtonAskAsCancelDoes) {
    // The slow file takes ten seconds: time to press keys while it comes.
    const std::string slow =
        InfoUrl("#date=3/1/2004\n#url=" + NetServer().Url("/slow") + "\n#sha256=" + Sha(std::string(100, 'z')) + "\n");
    const std::string quick = InfoUrl("#date=3/1/2004\n#url=" + NetServer().Url("/files/a.bin") +
                                      "\n#sha256=" + Sha("content of a.bin") + "\n");
    enum class TAnswer {
        Yes,
        No
    };
    struct Case {
        const char* name;
        bool downloading;  // asked on the download page, else on the finished one
        bool escape;       // Escape, else the window's close button
        TAnswer answer;
    } cases[] = {
        {"Escape while downloading, Yes", true, true, TAnswer::Yes},
        {"close button while downloading, Yes", true, false, TAnswer::Yes},
        {"Escape while downloading, No", true, true, TAnswer::No},
        {"Escape on the finished page, Yes", false, true, TAnswer::Yes},
        {"close button on the finished page, No", false, false, TAnswer::No},
    };
    SetUpgraderLanguage(TNetUpgraderLanguage::wlEnglish);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        cbtest::TSmallWindowsEnv env;
        env.Config->UpgradeInfoURL = k.downloading ? slow : quick;
        TNetUpgrader upgrader;  // with its own dialogs
        ConfigureUpgrader(upgrader, *env.Config, env.Context());
        upgrader.SetLanguage(TNetUpgraderLanguage::wlEnglish);
        upgrader.ExecutableFolder = env.Dir.path().string();
        upgrader.UpgraderProgram = kUpgraderProgram;
        bool launched = false, aborted = false, asked = false;
        upgrader.Launcher = [&](const std::string&, const std::vector<std::string>&) { return launched = true; };
        upgrader.OnDoOwnCloseAppMethod = [](TNetUpgrader&) {};
        upgrader.OnAborted = [&](TNetUpgrader&) { aborted = true; };
        // Yes to the upgrade question, by its default button.
        cbtest::OnNextModal<QDialog>([](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
        upgrader.CheckForUpdate();
        ASSERT_TRUE(QTest::qWaitFor([] { return VisibleWindow(kWizardTitle) != nullptr; }, 10000));
        QPointer<QWidget> wizard = VisibleWindow(kWizardTitle);

        // The question of message 27, answered with its key.
        auto askNow = [&] {
            cbtest::OnNextModal<QMessageBox>([&](QMessageBox* box) {
                asked = true;
                EXPECT_EQ(box->text().toStdString(),
                          "The update is not completed.\nWould you like to abort upgrading?");
                cbtest::SaveScreenshot(*box, "upgrade_close_question.png");
                QTest::keyClick(box, k.answer == TAnswer::Yes ? Qt::Key_Y : Qt::Key_N);
            });
            if (k.escape)
                QTest::keyClick(wizard, Qt::Key_Escape);
            else
                wizard->close();  // as the window manager's close button does
        };
        bool done = false;
        if (k.downloading) {
            askNow();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return asked && (!wizard || !wizard->isVisible() || k.answer == TAnswer::No); }, 3000));
            if (k.answer == TAnswer::Yes) {
                // The download stops; nothing is handed over.
                EXPECT_TRUE(QTest::qWaitFor([&] { return aborted && !upgrader.IsBusy(); }, 3000));
                EXPECT_FALSE(wizard && wizard->isVisible());
                done = true;
            } else {
                EXPECT_TRUE(wizard && wizard->isVisible());
                EXPECT_TRUE(upgrader.IsBusy());
                EXPECT_FALSE(aborted);
                // The download goes on to its end; then OK installs.
                When([&] { return wizard && Button(wizard, "&OK") && Button(wizard, "&OK")->isEnabled(); },
                     [&] {
                         QTest::keyClick(Button(wizard, "&OK"), Qt::Key_Space);
                         done = true;
                     });
            }
        } else {
            When([&] { return wizard && Button(wizard, "&OK") && Button(wizard, "&OK")->isEnabled(); },
                 [&] {
                     askNow();
                     if (k.answer == TAnswer::No) {
                         EXPECT_TRUE(wizard && wizard->isVisible());
                         QTest::keyClick(Button(wizard, "&OK"), Qt::Key_Space);
                     }
                     done = true;
                 });
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return done && (launched || aborted); }, 20000));
        EXPECT_TRUE(asked);
        // Yes cancels the upgrade wherever it is asked; No lets it finish.
        EXPECT_EQ(launched, k.answer == TAnswer::No);
        EXPECT_EQ(aborted, k.answer == TAnswer::Yes);
        QTest::qWait(20);
        EXPECT_FALSE(wizard && wizard->isVisible());
        if (!upgrader.HandOverFolder().empty()) std::filesystem::remove_all(upgrader.HandOverFolder());
    }
}
