/*
 * Drives a real TNetUpgrader against the loopback test server, with a recording UI in place of its
 * windows and with handlers that log each event and flag the end of a run. TFixture gives each
 * test process a fresh temp folder as the executable folder and trusts the test server's CA
 * certificates. RunAt pumps the Qt event loop until an ending handler sets Ended. TSelfUpgrade
 * adds a running process that holds the executable, turns on hand-over, and waits for the upgrade
 * program to leave /proc. The helpers put the info text and file bodies into URLs,
 * percent-encoded.
 */
#pragma once
// The upgrade component against the loopback server, with its windows,
// launcher and close step replaced by recorders; and a program that is
// upgraded for real by the upgrade program.
#include "tests/upgrade/NetTestServer.h"
#include "upgrade/NetUpgrader.h"
#include "upgrade/NetUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cb::upgrade::test {

namespace fs = std::filesystem;

// Logs each call as a string in Calls and answers questions from the Answer flags; AskPassword
// always declines.
struct TRecordUI : TNetUpgraderUI {
    std::vector<std::string> Calls;
    bool AnswerUpgrade = true, AnswerYesNo = true, AnswerFinished = true;
    bool HoldFinished = false;  // the last page waits
    bool AskUpgrade(TNetUpgrader&, const std::string& msg) override {
        Calls.push_back("ask:" + msg);
        return AnswerUpgrade;
    }
    void ShowWizard(TNetUpgrader&) override { Calls.push_back("wizard"); }
    void WizardFile(const std::string&, const std::string& counter) override { Calls.push_back(counter); }
    void WizardSize(const std::string&) override {}
    void WizardProgress(int, int, const std::string&, const std::string&) override {}
    // With HoldFinished set, closed is never called, so the last page stays open until the test
    // acts.
    void WizardFinished(TNetUpgrader&, std::function<void(bool)> closed) override {
        Calls.push_back("finished");
        if (!HoldFinished) closed(AnswerFinished);
    }
    void CloseWindows() override {}
    bool AskPassword(TNetUpgrader&, const std::string& fileName) override {
        Calls.push_back("password:" + fileName);
        return false;
    }
    void ShowError(TNetUpgrader&, const std::string& text) override {
        // Calls keeps only the first 20 characters so a test can match a prefix; Texts keeps the
        // full text.
        Calls.push_back("error:" + text.substr(0, 20));
        Texts.push_back(text);
    }
    bool AskYesNo(TNetUpgrader&, const std::string& caption, const std::string& text) override {
        Calls.push_back("yesno:" + caption);
        Texts.push_back(text);
        return AnswerYesNo;
    }
    std::vector<std::string> Texts;  // of the messages and questions, whole
};

// Lowercase hex SHA-256 of the body, in the form written to the #sha256 lines by Info.
inline std::string Sha(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

inline std::string Encoded(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// An information file served over https (secure) or plain http.
inline std::string InfoUrl(const std::string& text, bool secure = true) {
    // The whole info text goes in the query, so a test defines its info file inline without
    // writing it to disk.
    const std::string path = "/info?" + Encoded(text);
    return secure ? NetServer().SecureUrl(path) : NetServer().Url(path);
}

struct TFixture {
    // The folder is named by process id so parallel test processes get separate folders; the
    // constructor wipes it first so files from an earlier run are not counted.
    fs::path Dir = fs::temp_directory_path() / ("cb-upgrade-" + std::to_string(::getpid()));
    // Owned holds the upgrader so a test can free it in the middle of a call; after Owned.reset()
    // the Upgrader reference must not be used.
    std::unique_ptr<TNetUpgrader> Owned = std::make_unique<TNetUpgrader>();
    TNetUpgrader& Upgrader = *Owned;
    // Not owning: ownership moves into Upgrader.UI, so this pointer is valid only while
    // Upgrader.UI still holds that object.
    TRecordUI* UI = nullptr;
    std::vector<std::string> Events;
    // Set by every handler that ends an upgrade; RunAt polls it.
    bool Ended = false;

    TFixture() {
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        auto ui = std::make_unique<TRecordUI>();
        UI = ui.get();
        Upgrader.UI = std::move(ui);
        Upgrader.ExecutableFolder = Dir.string();
        Upgrader.ExecutablePath = (Dir / "cubebrowser").string();
        // Earlier than the #date=3/1/2004 used by the info files here, so those files offer an
        // upgrade.
        Upgrader.VersionDate = "2/29/2004";
        Upgrader.SetCACertificates(NetServer().CACertificates);  // the test server's own
        Upgrader.SetLanguage(TNetUpgraderLanguage::wlEnglish);
        // Each ending handler logs an event and sets Ended; OnFileDone and OnLostFile only log,
        // because the download goes on after them.
        Upgrader.OnNotOffered = [this](TNetUpgrader&, const std::string&) {
            Events.push_back("not offered");
            Ended = true;
        };
        Upgrader.OnNotInstalled = [this](TNetUpgrader&, const std::string&) {
            Events.push_back("not installed");
            Ended = true;
        };
        Upgrader.OnFileDone = [this](TNetUpgrader&, const std::string& f) {
            Events.push_back("file:" + fs::path(f).filename().string());
        };
        // Logs the URL's file name and the status code, e.g. "lost:a.bin:404".
        Upgrader.OnLostFile = [this](TNetUpgrader&, const std::string& url, int code, bool&) {
            Events.push_back("lost:" + GetURLFileName(url) + ":" + std::to_string(code));
        };
        Upgrader.OnHandOverFailed = [this](TNetUpgrader&, const std::string& why) {
            Events.push_back("handover failed");
            Ended = true;
            (void)why;
        };
        Upgrader.OnDoOwnCloseAppMethod = [this](TNetUpgrader&) {
            Events.push_back("close");
            Ended = true;
        };
        Upgrader.OnNoUpdateAvailable = [this](TNetUpgrader&) {
            Events.push_back("no update");
            Ended = true;
        };
        Upgrader.OnNoInfoFile = [this](TNetUpgrader&) {
            Events.push_back("no info file");
            Ended = true;
        };
        Upgrader.OnAborted = [this](TNetUpgrader&) {
            Events.push_back("aborted");
            Ended = true;
        };
    }
    ~TFixture() { fs::remove_all(Dir); }
    void Run(const std::string& info, bool secure = true) { RunAt(InfoUrl(info, secure)); }
    // processEvents returns within 10 ms, so Ended is checked again often. The ASSERT fails the
    // test after 10 seconds without an ending event.
    void RunAt(const std::string& url) {
        Upgrader.InfoFileURL = url;
        Upgrader.CheckForUpdate();
        QElapsedTimer t;
        t.start();
        while (!Ended && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(Ended) << "the upgrade did not come to an end";
    }
};

// The body is percent-encoded into the path and name is the last segment, so the download has the
// file name name.
inline std::string RawUrl(const std::string& name, const std::string& body) {
    return NetServer().Url("/raw/" + QUrl::toPercentEncoding(QString::fromStdString(body)).toStdString() + "/" + name);
}

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether a process runs the executable.
inline bool Runs(const fs::path& executable) {
    // Linux only: each /proc entry that has no readable exe link gives an error code and is
    // skipped.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code ec;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
        if (!ec && exe == executable) return true;
    }
    return false;
}

// Polls every 50 ms and returns false once more than ms milliseconds have passed. done is checked
// before the time, so a condition that becomes true on the last poll still counts.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        ::usleep(50000);
    }
    return true;
}

// The program of a self upgrade, with two new files listed, started for
// real: the running "program" is a copy of sleep, the new one a script that
// notes how it was started.
struct TSelfUpgrade : TFixture {
    // The new program writes its arguments to "restarted" beside itself, so a test can see how it
    // was restarted.
    const std::string NewProgram = "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/restarted\"\n";
    // Used to check that the running executable has not been replaced yet.
    const std::string OldProgram = ReadAll("/bin/sleep");
    pid_t Running = -1;
    // Goes into the info file's #method line.
    std::string Method = "0";

    TSelfUpgrade() {
        // A copy of sleep, so a real process runs the executable while the upgrade works.
        fs::copy_file("/bin/sleep", Dir / "cubebrowser");
        fs::permissions(Dir / "cubebrowser", fs::perms(0755));
        std::ofstream(Dir / "themes.ini") << "old themes";
        Upgrader.HandOverEnabled = true;
#ifdef CB_UPGRADER
        Upgrader.UpgraderProgram = CB_UPGRADER;
#endif
    }
    ~TSelfUpgrade() {
        // Reaps the child so it does not stay a zombie, then removes the hand-over folder.
        if (Running > 0) ::waitpid(Running, nullptr, 0);
        if (!Upgrader.HandOverFolder().empty()) fs::remove_all(Upgrader.HandOverFolder());
    }
    // The program runs for a few seconds while the upgrade downloads.
    void StartProgram() {
        // The child runs sleep for 3 seconds. _exit(127) stops a failed exec from going on as a
        // copy of the test.
        Running = ::fork();
        if (Running == 0) {
            const std::string exe = (Dir / "cubebrowser").string();
            ::execl(exe.c_str(), exe.c_str(), "3", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    std::string Info(const std::vector<std::pair<std::string, std::string>>& files) {
        std::string info = "#date=3/1/2004\n#method=" + Method + "\n";
        for (size_t i = 0; i < files.size(); ++i) {
            // url, url0, then url + (files so far + 1): url3, url4, ...
            const std::string suffix = i == 0 ? "" : i == 1 ? "0" : std::to_string(i + 1);
            info += "#url" + suffix + "=" + RawUrl(files[i].first, files[i].second) + "\n#sha256" + suffix + "=" +
                    Sha(files[i].second) + "\n";
        }
        return info;
    }
    // Runs the check and waits for the upgrade program to end.
    void Upgrade(const std::string& info) {
        StartProgram();
        Run(info);
        // A hand-over always ends with the close event.
        ASSERT_EQ(Events.back(), "close");
        // The files wait for the program to end.
        if (::waitpid(Running, nullptr, WNOHANG) == 0) {
            EXPECT_EQ(ReadAll(Dir / "cubebrowser"), OldProgram);
            EXPECT_FALSE(Leftovers().empty());
        }
        WaitForTheUpgradeProgram();
    }
    // Waits for the program to end and, when the upgrade was handed over
    // ("close"), for the upgrade program as well.
    void WaitForTheUpgradeProgram() {
        // Only a "close" as the last event means the upgrade program took over.
        const bool handedOver = !Events.empty() && Events.back() == "close";
        if (Running > 0) {
            if (!handedOver) ::kill(Running, SIGTERM);  // nothing waits for it to end
            ::waitpid(Running, nullptr, 0);
        }
        Running = -1;
        if (!handedOver) return;
        // The upgrade program runs as Upgrader3 from the hand-over folder; the wait ends when no
        // process runs that file, or fails after 20 seconds.
        const fs::path upgrader = fs::path(Upgrader.HandOverFolder()) / "Upgrader3";
        ASSERT_TRUE(WaitFor([&] { return !Runs(upgrader); }, 20000)) << "the upgrade program did not end";
    }
    // Names that contain .uTMP or .uOLD, sorted so that comparisons do not depend on directory
    // order.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) {
            const std::string n = e.path().filename().string();
            if (n.find(".uTMP") != std::string::npos || n.find(".uOLD") != std::string::npos) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace cb::upgrade::test
