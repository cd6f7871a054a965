// Files the user skips: an upgrade whose every file was skipped says that
// there is nothing to install and hands nothing over; one with some files
// skipped names them on the wizard's last page, where it offers to install
// the rest. Each way a file can be skipped is tried: not found, larger than
// its server announced, a full disk.
#include "tests/upgrade/UpgradeFixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace cb::upgrade;
using namespace cb::upgrade::test;

namespace {

// Files stop at 8 bytes for a while, as on a full disk.
class TFullDisk {
public:
    TFullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &FWas);
        FSignal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{8, FWas.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TFullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &FWas);
        std::signal(SIGXFSZ, FSignal);
    }

private:
    rlimit FWas{};
    void (*FSignal)(int) = nullptr;
};

struct TSkip {
    const char* name;
    std::string path;  // of the loopback server
    bool fullDisk;
};

std::vector<TSkip> Skips() {
    return {
        {"not found", "/missing/a.bin", false},
        {"larger than announced", "/announced/a.bin", false},
        {"a full disk", "/files/a.bin", true},
    };
}

// The upgrade program handed over to: a file small enough to be copied on
// the full disk of TFullDisk, removed with the test.
struct TStubProgram {
    const fs::path Path = fs::temp_directory_path() / ("cb-upgrader-stub-" + std::to_string(::getpid()));
    TStubProgram() { std::ofstream(Path) << "x"; }
    ~TStubProgram() { fs::remove(Path); }
};

// The real wizard; the questions answered Yes and recorded.
struct TWizardUI : TNetUpgraderUI {
    std::unique_ptr<TNetUpgraderUI> Real = MakeUpgraderDialogs();
    std::vector<std::string> Texts;
    std::string Note;  // the last page's, as shown
    bool AskUpgrade(TNetUpgrader&, const std::string&) override { return true; }
    void ShowWizard(TNetUpgrader& upgrader) override { Real->ShowWizard(upgrader); }
    void WizardFile(const std::string& url, const std::string& counter) override { Real->WizardFile(url, counter); }
    void WizardSize(const std::string& text) override { Real->WizardSize(text); }
    void WizardProgress(int current, int total, const std::string& rate, const std::string& time) override {
        Real->WizardProgress(current, total, rate, time);
    }
    void WizardFinished(TNetUpgrader& upgrader, std::function<void(bool)> closed) override {
        Real->WizardFinished(upgrader, std::move(closed));
        QWidget* wizard = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString::fromStdString(LoadMessage(0))) wizard = w;
        ASSERT_NE(wizard, nullptr);
        for (QLabel* l : wizard->findChildren<QLabel*>())
            if (l->isVisible() && l->wordWrap()) Note = l->text().toStdString();
        for (QPushButton* b : wizard->findChildren<QPushButton*>())
            if (b->isEnabled() && b->text() == QString::fromStdString(LoadMessage(16))) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no OK on the last page";
    }
    void CloseWindows() override { Real->CloseWindows(); }
    bool AskPassword(TNetUpgrader&, const std::string&) override { return false; }
    void ShowError(TNetUpgrader&, const std::string& text) override { Texts.push_back(text); }
    bool AskYesNo(TNetUpgrader&, const std::string&, const std::string& text) override {
        Texts.push_back(text);
        return true;
    }
};

std::string Lines(std::string s) {
    std::replace(s.begin(), s.end(), '\r', '\n');
    return s;
}

}  // namespace

// Yes to "skip this file and continue" for the only file offered: the
// upgrade says there is nothing to install, hands nothing over and leaves
// nothing behind.
TEST(SkippedFiles, SkippingTheOnlyFileInstallsNothing) {
    for (const TSkip& s : Skips())
        for (const char* method : {"0", "1"}) {
            SCOPED_TRACE(std::string(s.name) + ", method " + method);
            TFixture f;
            const TStubProgram stub;
            bool launched = false;
            int progress = 0;  // of the file: none for an answer that is no file
            f.Upgrader.OnProgress = [&](TNetUpgrader&, const std::string&, std::int64_t, std::int64_t, int, int,
                                        std::uint8_t, std::uint8_t, float) { ++progress; };
            f.Upgrader.UpgraderProgram = stub.Path.string();
            f.Upgrader.Launcher = [&](const std::string&, const std::vector<std::string>&) { return launched = true; };
            {
                std::optional<TFullDisk> disk;
                if (s.fullDisk) disk.emplace();
                f.Run("#date=3/1/2004\n#method=" + std::string(method) + "\n#url=" + NetServer().Url(s.path) +
                      "\n#sha256=" + Sha("content of a.bin") + "\n");
            }
            EXPECT_FALSE(launched) << "handed over";
            if (s.path.rfind("/missing/", 0) == 0) {
                EXPECT_EQ(progress, 0);
            }
            EXPECT_EQ(f.Events.back(), "aborted");
            EXPECT_EQ(std::count(f.UI->Calls.begin(), f.UI->Calls.end(), "finished"), 0) << "the last page showed";
            ASSERT_FALSE(f.UI->Texts.empty());
            EXPECT_EQ(f.UI->Texts.back(), FormatMessage(40, "Cube Browser"));
            EXPECT_TRUE(fs::is_empty(f.Dir));
            if (!f.Upgrader.HandOverFolder().empty()) fs::remove_all(f.Upgrader.HandOverFolder());
        }
}

// Some files skipped: the wizard's last page names them, OK installs the
// rest.
TEST(SkippedFiles, TheLastPageNamesTheSkippedFiles) {
    for (const TSkip& s : Skips()) {
        SCOPED_TRACE(s.name);
        TFixture f;
        const TStubProgram stub;
        auto ui = std::make_unique<TWizardUI>();
        TWizardUI& wizard = *ui;
        f.Upgrader.UI = std::move(ui);
        std::vector<std::string> args;
        f.Upgrader.UpgraderProgram = stub.Path.string();
        f.Upgrader.Launcher = [&](const std::string&, const std::vector<std::string>& a) {
            args = a;
            return true;
        };
        const std::string skipped = s.fullDisk ? NetServer().Url("/files/b.bin") : NetServer().Url("/missing/b.bin");
        std::string info = "#date=3/1/2004\n#url=" + NetServer().Url("/files/a.bin") +
                           "\n#sha256=" + Sha("content of a.bin") +
                           "\n#url0=" + NetServer().Url(s.path.substr(0, s.path.rfind('/')) + "/c.bin") +
                           "\n#sha2560=" + Sha("content of c.bin") + "\n#url3=" + skipped +
                           "\n#sha2563=" + Sha("content of b.bin") + "\n";
        if (s.fullDisk) {
            // a.bin fits; c.bin and b.bin do not.
            info = "#date=3/1/2004\n#url=" + RawUrl("a.bin", "1234") + "\n#sha256=" + Sha("1234") +
                   "\n#url0=" + NetServer().Url("/files/c.bin") + "\n#sha2560=" + Sha("content of c.bin") +
                   "\n#url3=" + skipped + "\n#sha2563=" + Sha("content of b.bin") + "\n";
        }
        {
            std::optional<TFullDisk> disk;
            if (s.fullDisk) disk.emplace();
            f.Run(info);
        }
        EXPECT_EQ(f.Events.back(), "close");
        EXPECT_EQ(wizard.Note, Lines(FormatMessage(41, "Cube Browser", "c.bin, b.bin")));
        EXPECT_EQ(args, (std::vector<std::string>{f.Upgrader.ExecutablePath, "+/afterupgrade0", "a.bin.uTMP"}));
        EXPECT_TRUE(fs::exists(f.Dir / "a.bin.uTMP"));
        EXPECT_FALSE(fs::exists(f.Dir / "b.bin.uTMP"));
        EXPECT_FALSE(fs::exists(f.Dir / "c.bin.uTMP"));
        if (!f.Upgrader.HandOverFolder().empty()) fs::remove_all(f.Upgrader.HandOverFolder());
    }
}
