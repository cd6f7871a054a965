// The upgrade's own windows, found by the names of their parts and
// answered as a person answers them, in a whole check against the loopback
// server: the question, the wizard from its first file to its close, and
// the password dialog.
#include "tests/upgrade/UpgradeFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace cb::upgrade::test {
namespace {

// Looks the name up as a label, then a button, then a group box, then a line edit, and returns the
// first match's text (a group box gives its title); when no kind matches it records a non-fatal
// test failure and returns an empty string, so the calling test goes on.
std::string Text(QWidget* window, const char* name) {
    if (auto* l = window->findChild<QLabel*>(name)) return l->text().toStdString();
    if (auto* b = window->findChild<QAbstractButton*>(name)) return b->text().toStdString();
    if (auto* g = window->findChild<QGroupBox*>(name)) return g->title().toStdString();
    if (auto* e = window->findChild<QLineEdit*>(name)) return e->text().toStdString();
    ADD_FAILURE() << "no part named " << name;
    return {};
}

// Turns each carriage return into a newline, so the expected text compares with what the windows
// show: "a\rb" becomes "a\nb", and a "\r\n" pair becomes two newlines.
std::string Lines(std::string s) {
    std::replace(s.begin(), s.end(), '\r', '\n');
    return s;
}

// Returns the first visible top-level window with the wizard's object name, or null; a closed or
// hidden wizard therefore reads as null, which the tests use to check that it has gone.
QWidget* Wizard() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "NetUpgraderWizardForm") return w;
    return nullptr;
}

// Runs answer on each new modal window (the n-th, from 1) while it lives.
struct TAnswers {
    // Set before the event loop runs, because the first poll calls it without checking that it is
    // set.
    std::function<void(QWidget*, int)> Answer;
    QTimer Poll;
    // Counts the windows answered so far; it is raised before each call, so the first window gets
    // 1.
    int Count = 0;
    TAnswers() {
        QObject::connect(&Poll, &QTimer::timeout, [this] {
            // Only the active modal window is seen, so a modeless window is never answered, and
            // nested modals are answered one at a time as each becomes active.
            QWidget* window = QApplication::activeModalWidget();
            if (!window || window->property("cbSeen").toBool()) return;
            // The mark on the window itself keeps a window from being answered again on later
            // ticks while it stays open.
            window->setProperty("cbSeen", true);
            Answer(window, ++Count);
        });
        // Polls every 20 ms, but only while an event loop runs, so answers happen inside f.Run or
        // explicit processEvents calls.
        Poll.start(20);
    }
};

}  // namespace

TEST(UpgradeWindows, TheQuestionAnsweredLater) {
    // A message in braces over two lines shows as two lines; none leaves a blank line.
    for (const std::string& message : {std::string("two\nlines"), std::string()}) {
        SCOPED_TRACE(message);
        TFixture f;
        f.Upgrader.UI = MakeUpgraderDialogs();
        f.Upgrader.OnLaterUpgrade = [&](TNetUpgrader&) {
            f.Events.push_back("later");
            f.Ended = true;
        };
        TAnswers answers;
        answers.Answer = [&](QWidget* window, int) {
            EXPECT_EQ(window->objectName(), "NetUpgraderUpgradeMessageForm");
            EXPECT_EQ(window->windowTitle().toStdString(), LoadMessage(0));
            EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            // "two\nlines" is framed as "\ntwo\nlines\n" before formatting; an empty message adds
            // nothing, so no blank line appears.
            const std::string shown = message.empty() ? "" : "\n" + message + "\n";
            EXPECT_EQ(Text(window, "Label1"), Lines(FormatMessage(23, "Cube Browser", shown.c_str())));
            EXPECT_NE(window->findChild<QLabel*>("Icon"), nullptr);
            EXPECT_EQ(Text(window, "YesBtn"), LoadMessage(14));
            EXPECT_EQ(Text(window, "LaterBtn"), LoadMessage(19));
            auto* yes = window->findChild<QPushButton*>("YesBtn");
            ASSERT_NE(yes, nullptr);
            EXPECT_TRUE(yes->isDefault());
            // Later ends the run through OnLaterUpgrade, which sets Ended, so nothing is
            // downloaded.
            QTest::mouseClick(window->findChild<QPushButton*>("LaterBtn"), Qt::LeftButton);
        };
        f.Run("#date=3/1/2004\n#message={" + message + "}\n#url=" + NetServer().Url("/files/a.bin") +
              "\n#sha256=" + Sha("content of a.bin") + "\n");
        EXPECT_EQ(answers.Count, 1);
        EXPECT_EQ(f.Events, std::vector<std::string>{"later"});
        // The folder stays empty because the question came before any download.
        EXPECT_TRUE(fs::is_empty(f.Dir));
    }
}

// The wizard while its file downloads, on its last page, and closed there
// with its close box: message 27 asked, No keeps it, Yes ends the upgrade
// without a hand-over.
TEST(UpgradeWindows, TheWizardFromItsFileToItsCloseBox) {
    TFixture f;
    f.Upgrader.UI = MakeUpgraderDialogs();
    f.Upgrader.ShowMessages = 0;
    f.Upgrader.UpgraderProgram = "/bin/true";
    // Records any hand-over, so the expected events show that choosing Yes on the close question
    // never launches the upgrader.
    f.Upgrader.Launcher = [&](const std::string&, const std::vector<std::string>&) {
        f.Events.push_back("handed over");
        return true;
    };
    const std::string url = NetServer().Url("/files/a.bin");
    bool downloading = false;
    // Runs while the file starts, so these checks see the wizard on its downloading page.
    f.Upgrader.OnFileStart = [&](TNetUpgrader&, const std::string&, std::int64_t, cb::rtl::TDateTime, bool&) {
        QWidget* wizard = Wizard();
        ASSERT_NE(wizard, nullptr);
        downloading = true;
        EXPECT_EQ(wizard->windowTitle().toStdString(), LoadMessage(0));
        EXPECT_EQ(wizard->font().family(), "MS Sans Serif");
        EXPECT_TRUE(wizard->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(Text(wizard, "WizardTitle"), LoadMessage(1));
        EXPECT_EQ(Text(wizard, "LCurrentFile"), " " + LoadMessage(3) + " ");
        EXPECT_EQ(Text(wizard, "LAllFiles"), " " + LoadMessage(4) + " ");
        EXPECT_EQ(Text(wizard, "LDownloadingFileFrom"), LoadMessage(5));
        EXPECT_EQ(Text(wizard, "FileURL"), url);
        // The two 1s stand for the one file, out of one, that the script lists.
        EXPECT_EQ(Text(wizard, "AllDownloading"), FormatMessage(9, 1, 1));
        // The served body "content of a.bin" is 16 bytes, so the size is shown as 16 / 1024 =
        // 0.015625.
        EXPECT_EQ(Text(wizard, "FileSizeLab"), FormatMessage(6, 16 / 1024.0));
        EXPECT_EQ(Text(wizard, "EstimatedTimeLeftLab"), LoadMessage(22));
        EXPECT_EQ(Text(wizard, "AboutLabel"), " " + UpgraderBanner() + " ");
        EXPECT_EQ(Text(wizard, "AboutShadow"), " " + UpgraderBanner() + " ");
        EXPECT_EQ(Text(wizard, "FinishBtn"), LoadMessage(18));
        EXPECT_FALSE(wizard->findChild<QPushButton*>("FinishBtn")->isEnabled());
        EXPECT_EQ(Text(wizard, "CancelBtn"), LoadMessage(17));
        EXPECT_TRUE(wizard->findChild<QPushButton*>("CancelBtn")->isDefault());
        for (const char* bar : {"ProgressCurrentFile", "ProgressAllFiles"})
            EXPECT_NE(wizard->findChild<QWidget*>(bar), nullptr) << bar;
    };
    TAnswers answers;
    answers.Answer = [&](QWidget* window, int n) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle().toStdString(), "Cube Browser");
        EXPECT_EQ(box->text().toStdString(), Lines(LoadMessage(27)));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        // The first question is answered No, which keeps the wizard open; the second, raised by
        // the next close, is answered Yes and ends the upgrade.
        box->button(n == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
    };
    // On the last page, with no question up: its close box (while a
    // question is on its way, a close asks nothing more).
    bool lastPage = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* wizard = Wizard();
        auto* finish = wizard ? wizard->findChild<QPushButton*>("FinishBtn") : nullptr;
        // It waits for an enabled Finish button, which marks the last page, and for no modal
        // window, so a new close is never sent while question 27 is still up.
        if (!finish || !finish->isEnabled() || QApplication::activeModalWidget()) return;
        // The last page is checked only once; later ticks just close again.
        if (!lastPage) {
            lastPage = true;
            EXPECT_EQ(Text(wizard, "WizardTitle"), LoadMessage(2));
            EXPECT_EQ(Text(wizard, "AfterNote"), Lines(FormatMessage(10, "Cube Browser")));
            EXPECT_TRUE(wizard->findChild<QWidget*>("AfterNote")->isVisible());
            EXPECT_FALSE(wizard->findChild<QWidget*>("LCurrentFile")->isVisible());
            EXPECT_FALSE(wizard->findChild<QWidget*>("LAllFiles")->isVisible());
            EXPECT_FALSE(wizard->findChild<QPushButton*>("CancelBtn")->isEnabled());
            EXPECT_EQ(finish->text().toStdString(), LoadMessage(16));
            EXPECT_EQ(wizard->focusWidget(), finish);
        }
        wizard->close();
    });
    closer.start(20);
    f.Run("#date=3/1/2004\n#url=" + url + "\n#sha256=" + Sha("content of a.bin") + "\n");
    EXPECT_TRUE(downloading);
    EXPECT_TRUE(lastPage);
    // Two questions mean exactly two closes reached the wizard: one refused and one accepted.
    EXPECT_EQ(answers.Count, 2);
    // The temporary file is started and then the run is aborted, with no "handed over" event.
    EXPECT_EQ(f.Events, (std::vector<std::string>{"file:a.bin.uTMP", "aborted"}));
    EXPECT_EQ(Wizard(), nullptr);
    EXPECT_TRUE(fs::is_empty(f.Dir));
}

// The last user name offered, the password typed (each character a star),
// OK: the file then downloads with them.
TEST(UpgradeWindows, ThePasswordDialogTypedAndConfirmed) {
    TFixture f;
    f.Upgrader.UI = MakeUpgraderDialogs();
    // Only password requests are shown and the wizard is off, so the password dialog is the only
    // modal window.
    f.Upgrader.ShowMessages = mPasswordRequest;
    f.Upgrader.Wizard.Enabled = false;
    f.Upgrader.SetHTTPUsername("last user");
    TAnswers answers;
    answers.Answer = [&](QWidget* dialog, int) {
        EXPECT_EQ(dialog->objectName(), "NetUpgraderPasswordForm");
        EXPECT_EQ(dialog->windowTitle().toStdString(), LoadMessage(11));
        EXPECT_EQ(Text(dialog, "Label1"), Lines(FormatMessage(29, "auth")));
        EXPECT_NE(dialog->findChild<QLabel*>("Image1"), nullptr);
        EXPECT_EQ(Text(dialog, "UsernameLab"), LoadMessage(12));
        EXPECT_EQ(Text(dialog, "PasswordLab"), LoadMessage(13));
        EXPECT_EQ(Text(dialog, "OKBtn"), LoadMessage(16));
        EXPECT_EQ(Text(dialog, "CancelBtn"), LoadMessage(17));
        auto* user = dialog->findChild<QLineEdit*>("UsernameEdit");
        auto* pass = dialog->findChild<QLineEdit*>("PasswordEdit");
        ASSERT_NE(user, nullptr);
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(user->text().toStdString(), "last user");
        EXPECT_TRUE(pass->text().isEmpty());
        // Selecting all first means typing "u" replaces "last user" rather than being added to it.
        user->selectAll();
        QTest::keyClicks(user, "u");
        QTest::keyClicks(pass, "p");
        // The field echoes a star for each character while its text stays "p".
        EXPECT_EQ(pass->displayText(), "*");
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    };
    // The secure "/auth" path is the one that makes the server ask for credentials.
    f.Run("#date=3/1/2004\n#url=" + NetServer().SecureUrl("/auth") + "\n");
    EXPECT_EQ(answers.Count, 1);
    EXPECT_EQ(f.Events, (std::vector<std::string>{"file:auth.uTMP", "handover failed"}));
    // The body is saved only because the typed credentials were sent.
    EXPECT_EQ(ReadAll(f.Dir / "auth.uTMP"), "secret");
    // The values typed into the dialog are stored back on the upgrader.
    EXPECT_EQ(f.Upgrader.HTTPUsername(), "u");
    EXPECT_EQ(f.Upgrader.HTTPPassword(), "p");
}

}  // namespace cb::upgrade::test

namespace cb::upgrade::test {

// The wizard's language, set on one upgrader, is the language of every
// upgrade window of the process.
TEST(UpgradeWindows, TheWizardsLanguageIsTheWindowsLanguage) {
    // The language is set on one upgrader, but the wizard of the other one is shown.
    TNetUpgrader first, second;
    first.Wizard.SetLanguage(TNetUpgraderLanguage::wlFrench);
    std::unique_ptr<TNetUpgraderUI> ui = MakeUpgraderDialogs();
    ui->ShowWizard(second);
    ASSERT_NE(Wizard(), nullptr);
    EXPECT_EQ(Wizard()->windowTitle().toStdString(), LoadMessage(TNetUpgraderLanguage::wlFrench, 0));
    EXPECT_EQ(Text(Wizard(), "WizardTitle"), LoadMessage(TNetUpgraderLanguage::wlFrench, 1));
    // Closing the windows and then processing events lets their closing and deletion finish before
    // the test ends.
    ui->CloseWindows();
    QCoreApplication::processEvents();
    // Resets the process-wide language so later tests see English text.
    SetUpgraderLanguage(TNetUpgraderLanguage::wlEnglish);
}

}  // namespace cb::upgrade::test

namespace cb::upgrade::test {

// An upgrade stopped while its question is up (Abort, as its owner may call
// it at any time) takes the question away: nothing is left to answer, and
// nothing follows the stop.
TEST(UpgradeWindows, TheQuestionGoesWhenTheUpgradeStops) {
    TFixture f;
    f.Upgrader.UI = MakeUpgraderDialogs();
    f.Upgrader.OnLaterUpgrade = [&](TNetUpgrader&) { f.Events.push_back("later"); };
    // A QPointer turns null if the window is deleted, so the checks pass whether Abort hides the
    // question or destroys it.
    QPointer<QWidget> question;
    TAnswers answers;
    answers.Answer = [&](QWidget* window, int) {
        question = window;
        // The stop is called from inside the answer, while the question is still the active modal
        // window.
        f.Upgrader.Abort();
        EXPECT_TRUE(!question || !question->isVisible()) << "the question is still up";
    };
    f.Run("#date=3/1/2004\n#message={New}\n#url=" + NetServer().Url("/files/a.bin") +
          "\n#sha256=" + Sha("content of a.bin") + "\n");
    // Keeps the event loop going for 300 ms after Run, so any late window or event raised after
    // the stop would be counted.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(answers.Count, 1);
    // No "later" event is recorded, because the question was taken away and never answered.
    EXPECT_EQ(f.Events, std::vector<std::string>{"aborted"});
    EXPECT_TRUE(!question || !question->isVisible());
    EXPECT_TRUE(fs::is_empty(f.Dir));
}

}  // namespace cb::upgrade::test
