// The upgrade component freed while one of its own windows asks (as the
// window that owns it going meanwhile frees it), then the window answered:
// nothing more of the upgrade runs, no event follows, and what it
// downloaded is removed. Faults show under the sanitizers.
#include "platform/os/UpgradeNames.h"
#include "tests/upgrade/UpgradeFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

namespace cb::upgrade::test {
namespace {

std::string Plain(const QString& text) {
    return QString(text).remove('&').toStdString();
}

}  // namespace

TEST(UpgraderFreedWhileItAsks, EachWindowAnsweredAfterTheComponentWent) {
    struct TCase {
        const char* Window;
        std::string Path;    // the one listed file
        int FreeAt;          // the window (1, 2, ...) during which the component goes
        std::string Answer;  // the button pressed in each window
    };
    // The upgrade question comes first, and is answered Yes but where it
    // is the window during which the component goes.
    const std::vector<TCase> cases = {
        {"the upgrade question, answered Yes", "/files/a.bin", 1, LoadMessage(14)},
        {"the upgrade question, answered Later", "/files/a.bin", 1, LoadMessage(19)},
        {"a lost file's question, answered Yes", "/404", 2, "Yes"},
        {"a lost file's question, answered No", "/404", 2, "No"},
        {"the message that every file was skipped", "/404", 3, "OK"},
        {"the message of a lost connection", "/truncated", 2, "OK"},
        {"the password dialog, confirmed", "/auth", 2, LoadMessage(16)},
        {"the password dialog, cancelled", "/auth", 2, LoadMessage(17)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Window);
        TFixture f;
        f.Upgrader.UI = MakeUpgraderDialogs();
        f.Upgrader.ShowMessages = mAskUpgrade | mConnLost | mLostFile | mPasswordRequest;
        int windows = 0;
        bool freed = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* window = QApplication::activeModalWidget();
            if (!window || window->property("cbSeen").toBool()) return;
            window->setProperty("cbSeen", true);
            if (++windows == c.FreeAt) {
                freed = true;
                f.Events.push_back("freed");
                f.Owned.reset();
                f.Ended = true;
            }
            // The answer is a Yes that goes on, whichever window comes before.
            const std::string wanted = windows == c.FreeAt ? c.Answer : "Yes";
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                if (Plain(b->text()) == Plain(QString::fromStdString(wanted))) return b->click();
            std::string found;
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) found += Plain(b->text()) + ";";
            ADD_FAILURE() << "no button " << wanted << " in " << window->metaObject()->className() << " "
                          << window->windowTitle().toStdString() << ": " << found << " freed " << freed;
            qobject_cast<QDialog*>(window)->reject();
        });
        answer.start(20);
        f.Run("#date=3/1/2004\n#message={New}\n#url=" + NetServer().Url(c.Path) +
              "\n#sha256=" + Sha("content of a.bin") + "\n");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        answer.stop();
        EXPECT_TRUE(freed);
        ASSERT_FALSE(f.Events.empty());
        EXPECT_EQ(f.Events.back(), "freed");
        EXPECT_TRUE(fs::is_empty(f.Dir));
    }
}

}  // namespace cb::upgrade::test

namespace cb::upgrade::test {

// The periodic check (every 10 seconds while AutoCheck is on) that says the
// last upgrade was not installed, the component freed while it says so.
TEST(UpgraderFreedWhileItAsks, TheMessageOfACheckTheTimerStarted) {
    ASSERT_TRUE(IsOnline()) << "the periodic check runs only on a machine with a network address";
    TFixture f;
    f.Upgrader.UI = MakeUpgraderDialogs();
    f.Upgrader.ShowMessages = mAskUpgrade;
    f.Upgrader.OnNotInstalled = nullptr;
    std::ofstream(f.Dir / cb::os::kUpgradeFailedName) << "the disk was full\n";
    bool freed = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || freed) return;
        freed = true;
        f.Owned.reset();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(20);
    f.Upgrader.SetAutoCheck(true);
    QElapsedTimer t;
    t.start();
    while (!freed && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(freed) << "the timer's check said nothing";
    // What was under way when it went comes to its end.
    t.restart();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(fs::exists(f.Dir / cb::os::kUpgradeFailedName));
}

}  // namespace cb::upgrade::test
