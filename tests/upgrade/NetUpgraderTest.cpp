// The upgrade component against the loopback server, with its windows,
// launcher and close step replaced by recorders.
#include "tests/upgrade/UpgradeFixture.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace cb::upgrade;
using namespace cb::upgrade::test;

namespace {

// Records the addresses handed to the desktop for the schemes it is given.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit TUrlRecorder(const std::vector<std::string>& schemes) : FSchemes(schemes) {
        for (const std::string& s : FSchemes) QDesktopServices::setUrlHandler(QString::fromStdString(s), this, "open");
    }
    ~TUrlRecorder() override {
        for (const std::string& s : FSchemes) QDesktopServices::unsetUrlHandler(QString::fromStdString(s));
    }
    std::vector<std::string> Urls;
    std::function<void()> OnOpen;
public slots:
    void open(const QUrl& url) {
        Urls.push_back(url.toString().toStdString());
        if (OnOpen) OnOpen();
    }

private:
    std::vector<std::string> FSchemes;
};

}  // namespace

TEST(NetUpgrader, InformationFileRules) {
    EXPECT_EQ(TNetUpgrader::InfoFiles("#url=a\n#url2=b\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TNetUpgrader::InfoFiles("#url0=a\n#url1=b\n"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(TNetUpgrader::InfoValue("#VERSION=1.2B\n", "version"), "1.2B");
    EXPECT_EQ(TNetUpgrader::InfoValue("#message={two\nlines} #date=1/1/2001", "message"), "two\nlines");
    EXPECT_EQ(TNetUpgrader::InfoValue("x", "date"), "");

    TNetUpgrader u;
    u.UI.reset();
    u.VersionDate = "2/29/2004";
    EXPECT_TRUE(u.IsNewer("#date=3/1/2004\n"));
    EXPECT_FALSE(u.IsNewer("#date=2/29/2004\n"));
    for (const char* bad : {"", "#date=\n", "#date=13/45/2004\n", "#date=soon\n"}) EXPECT_FALSE(u.IsNewer(bad)) << bad;
    u.VersionControl = TNetUpgraderVersionControl::byNumber;
    u.VersionNumber = "1.9";
    EXPECT_TRUE(u.IsNewer("#version=1.10\n"));
    EXPECT_FALSE(u.IsNewer("#version=1.9.0\n"));
    u.SetRestartParams("");
    EXPECT_EQ(u.RestartParams(), " ");
    EXPECT_EQ(TNetUpgrader::FormatVersionDate(cb::rtl::EncodeDate(2004, 2, 9)), "02/09/2004");
}

TEST(NetUpgrader, DownloadsAndVerifies) {
    TFixture f;  // no upgrade program here: the hand-over fails
    std::string a = NetServer().Url("/files/a.bin"), b = NetServer().Url("/files/b.bin"),
                c = NetServer().Url("/files/c.bin"), d = NetServer().SecureUrl("/files/d.bin");
    std::string info = "#date=3/1/2004\n#message={New}\n#url=" + a + "\n#sha256=" + Sha("content of a.bin") +
                       "\n#url0=" + b + "\n#sha2560=" + Sha("something else") + "\n#url3=" + c + "\n#url4=" + d + "\n";
    f.Run(info);
    // a checks out; b's checksum is wrong; c came over plain http without
    // one; d came over https (and so did the information file).
    EXPECT_EQ(f.Events, (std::vector<std::string>{"file:a.bin.uTMP", "lost:b.bin:0", "lost:c.bin:0", "file:d.bin.uTMP",
                                                  "handover failed"}));
    EXPECT_EQ(f.UI->Calls,
              (std::vector<std::string>{"ask:New", "wizard", "Downloading 1 of 4", "Downloading 2 of 4", "yesno:Error",
                                        "Downloading 3 of 4", "yesno:Error", "Downloading 4 of 4", "finished"}));
    // Each says why.
    EXPECT_EQ(f.UI->Texts, (std::vector<std::string>{FormatMessage(34, "b.bin"), FormatMessage(35, "c.bin")}));
    EXPECT_TRUE(fs::exists(f.Dir / "a.bin.uTMP"));
    EXPECT_FALSE(fs::exists(f.Dir / "b.bin.uTMP"));
    EXPECT_FALSE(fs::exists(f.Dir / "c.bin.uTMP"));
    EXPECT_TRUE(fs::exists(f.Dir / "d.bin.uTMP"));
    struct stat st {};
    ::stat((f.Dir / "a.bin.uTMP").c_str(), &st);
    EXPECT_EQ(st.st_mtime, 784887150);  // Last-Modified: Tue, 15 Nov 1994 08:12:30 GMT (even seconds)
}

// A checksum read over plain http vouches for nothing: from an information
// file that came over http, or began there and was redirected to https,
// nothing is downloaded, not even a file whose SHA-256 it lists, and the
// user is told why (with the address to use) instead of being asked. (One
// begun on https goes through no http: RedirectHopsTest.)
TEST(NetUpgrader, OnlyAnInformationFileFetchedOverHttpsVouchesForItsFiles) {
    const std::string info = "#date=3/1/2004\n#message={New}\n#url=" + NetServer().SecureUrl("/files/a.bin") +
                             "\n#sha256=" + Sha("content of a.bin") + "\n";
    const std::string plain = InfoUrl(info, false);
    const std::string redirected = NetServer().Url("/redirect?" + Encoded(InfoUrl(info, true)));
    for (const std::string& url : {plain, redirected}) {
        SCOPED_TRACE(url);
        TFixture f;
        f.RunAt(url);
        EXPECT_EQ(f.Events, std::vector<std::string>{"not offered"});
        // Told, not asked.
        const std::string told = FormatMessage(36, "Cube Browser", ("https://" + url.substr(7)).c_str());
        EXPECT_EQ(f.UI->Calls, std::vector<std::string>{"error:" + told.substr(0, 20)});
        EXPECT_EQ(f.UI->Texts, std::vector<std::string>{told});
        EXPECT_TRUE(fs::is_empty(f.Dir));
    }
}

// A full disk, a file larger than its server announced and one larger than
// a download may be are each said as what they are (the user may skip the
// file), not as a lost connection.
TEST(NetUpgrader, WhatEndedADownloadIsSaidAsWhatItIs) {
    struct Case {
        const char* name;
        std::string path;
        std::string text;  // the question's, up to its end or to the reason appended
        bool fullDisk;
    };
    const Case cases[] = {
        {"larger than announced", "/announced/a.bin", FormatMessage(32, "a.bin"), false},
        {"larger than a download may be", "/huge", FormatMessage(33, "huge", 256), false},
        {"a full disk", "/files/a.bin", LoadMessage(30) + "\r\r", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFixture f;
        f.UI->AnswerYesNo = false;
        f.Upgrader.OnConnLost = [&](TNetUpgrader&) { f.Events.push_back("conn lost"); };
        const std::string url = NetServer().Url(c.path);
        rlimit was{};
        ::getrlimit(RLIMIT_FSIZE, &was);
        auto* sigxfsz = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fullDisk) {
            // Files stop at 8 bytes, as on a full disk.
            const rlimit small{8, was.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        f.Run("#date=3/1/2004\n#url=" + url + "\n#sha256=" + Sha("content of a.bin") + "\n");
        ::setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, sigxfsz);
        EXPECT_EQ(f.Events.back(), "aborted");
        EXPECT_EQ(std::count(f.Events.begin(), f.Events.end(), "conn lost"), 0);
        ASSERT_EQ(f.UI->Texts.size(), 1u);
        EXPECT_EQ(f.UI->Texts[0].substr(0, c.text.size()), c.text);
        if (c.fullDisk) {
            EXPECT_GT(f.UI->Texts[0].size(), c.text.size()) << "the system's reason";
        }
        EXPECT_TRUE(fs::is_empty(f.Dir));
    }
}

// The redirect (method 2) opens a web address only, whatever the hand-over
// setting: any other address is not offered, and the user is told why.
TEST(NetUpgrader, TheRedirectOpensOnlyAWebAddress) {
    struct Case {
        std::string listed;
        std::string opened;  // what the browser gets; empty: nothing
    };
    const Case cases[] = {
        {"file:///usr/share/applications/cubebrowser.desktop", ""},
        {"smb://host/share/setup.exe", ""},
        {"javascript:alert(1)", ""},
        {"FILE:///etc/passwd", ""},
        {"https://cubes.example.org/download", "https://cubes.example.org/download"},
        {"cubes.example.org/download", "http://cubes.example.org/download"},
    };
    for (const bool handOver : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.listed + (handOver ? "" : ", hand-over off"));
            TUrlRecorder opened({"http", "https", "file", "smb", "javascript"});
            TFixture f;
            f.Upgrader.HandOverEnabled = handOver;
            opened.OnOpen = [&] { f.Ended = true; };
            f.Run("#date=3/1/2004\n#method=2\n#message={New}\n#url=" + c.listed + "\n");
            if (c.opened.empty()) {
                EXPECT_TRUE(opened.Urls.empty()) << opened.Urls.front();
                EXPECT_EQ(f.Events, std::vector<std::string>{"not offered"});
                EXPECT_EQ(f.UI->Texts, std::vector<std::string>{FormatMessage(37, c.listed.c_str())});
            } else {
                EXPECT_EQ(f.UI->Calls, std::vector<std::string>{"ask:New"});
                EXPECT_EQ(opened.Urls, std::vector<std::string>{c.opened});
            }
        }
}

// An upgrade that ends before its hand-over (a file declined when it cannot
// be had, a lost connection, the wizard cancelled, the program closed)
// removes what it downloaded: a later hand-over would take it for its own.
TEST(NetUpgrader, AnUpgradeThatEndsLeavesNoDownload) {
    struct Case {
        const char* name;
        const char* second;  // the second listed file
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a lost file declined", "/404", {"file:a.bin.uTMP", "lost:404:404", "aborted"}},
        {"the connection lost", "/truncated", {"file:a.bin.uTMP", "conn lost"}},
        {"a file that drips past its deadline", "/drip", {"file:a.bin.uTMP", "conn lost"}},
        {"cancelled at the end", "/files/b.bin", {"file:a.bin.uTMP", "file:b.bin.uTMP", "aborted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFixture f;
        f.UI->AnswerYesNo = false;
        f.UI->AnswerFinished = c.second != std::string("/files/b.bin");
        f.Upgrader.DownloadTimeoutSeconds = 2;
        f.Upgrader.OnConnLost = [&](TNetUpgrader&) {
            f.Events.push_back("conn lost");
            f.Ended = true;
        };
        const std::string second = NetServer().Url(c.second);
        f.Run("#date=3/1/2004\n#url=" + NetServer().Url("/files/a.bin") + "\n#sha256=" + Sha("content of a.bin") +
              "\n#url0=" + second + "\n#sha2560=" + Sha("content of b.bin") + "\n");
        EXPECT_EQ(f.Events, c.events);
        // The wizard says a lost connection.
        if (c.events.back() == "conn lost") {
            EXPECT_EQ(f.UI->Calls.back(), "error:" + LoadMessage(31).substr(0, 20));
        }
        EXPECT_TRUE(fs::is_empty(f.Dir));
    }
    TFixture f;  // the program closes while the wizard's last page waits for OK
    f.UI->HoldFinished = true;
    f.Upgrader.InfoFileURL = InfoUrl("#date=3/1/2004\n#url=" + NetServer().Url("/files/a.bin") +
                                     "\n#sha256=" + Sha("content of a.bin") + "\n");
    f.Upgrader.CheckForUpdate();
    QElapsedTimer t;
    t.start();
    while (f.UI->Calls.empty() || f.UI->Calls.back() != "finished") {
        ASSERT_LT(t.elapsed(), 10000) << "the download did not end";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(fs::exists(f.Dir / "a.bin.uTMP"));
    f.Owned.reset();
    EXPECT_TRUE(fs::is_empty(f.Dir));
}

TEST(NetUpgrader, WithTheHandOverOffNothingIsOffered) {
    TFixture f;
    f.Upgrader.HandOverEnabled = false;
    f.Upgrader.OnLaterUpgrade = [&](TNetUpgrader&) {
        f.Events.push_back("later");
        f.Ended = true;
    };
    f.Run("#date=3/1/2004\n#url=" + NetServer().Url("/files/a.bin") + "\n#sha256=" + Sha("content of a.bin") + "\n");
    EXPECT_EQ(f.Events, (std::vector<std::string>{"later"}));
    EXPECT_TRUE(f.UI->Calls.empty());
    EXPECT_FALSE(fs::exists(f.Dir / "a.bin.uTMP"));
}

// A "/" in the query or the fragment of an address separates no folders:
// the download is named after its path.
TEST(NetUpgrader, ADownloadIsNamedAfterItsPath) {
    TFixture f;
    const std::string url = NetServer().Url("/files/a.bin?from=x/y.exe#part/z");
    f.Run("#date=3/1/2004\n#message={New}\n#url=" + url + "\n#sha256=" + Sha("content of a.bin?from=x/y.exe") + "\n");
    EXPECT_EQ(f.Events, (std::vector<std::string>{"file:a.bin.uTMP", "handover failed"}));
    std::ifstream in(f.Dir / "a.bin.uTMP", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "content of a.bin?from=x/y.exe");
    EXPECT_FALSE(fs::exists(f.Dir / "z.uTMP"));
    EXPECT_FALSE(fs::exists(f.Dir / "y.exe.uTMP"));
}

TEST(NetUpgrader, HandOverFromAPrivateFolder) {
    for (bool launches : {true, false}) {
        TFixture f;
        auto program = f.Dir / "upgrader-source.sh";
        { std::ofstream(program) << "#!/bin/sh\n"; }
        f.Upgrader.HandOverEnabled = true;
        f.Upgrader.UpgraderProgram = program.string();
        std::string launched;
        std::vector<std::string> args;
        f.Upgrader.Launcher = [&](const std::string& p, const std::vector<std::string>& a) {
            launched = p;
            args = a;
            return launches;
        };
        std::string a = NetServer().Url("/files/a.bin");
        f.Run("#date=3/1/2004\n#method=1\n#url=" + a + "\n#sha256=" + Sha("content of a.bin") + "\n");
        EXPECT_EQ(f.Events.back(), launches ? "close" : "handover failed");
        ASSERT_FALSE(launched.empty());
        struct stat st {};
        ASSERT_EQ(::stat(f.Upgrader.HandOverFolder().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(fs::path(launched).parent_path(), fs::path(f.Upgrader.HandOverFolder()));
        EXPECT_EQ(args, (std::vector<std::string>{f.Upgrader.ExecutablePath, "+/afterupgrade1", "a.bin.uTMP",
                                                  "--sha256=" + Sha("content of a.bin")}));
        fs::remove_all(f.Upgrader.HandOverFolder());
    }
}

// Without a close step of its own, the hand-over closes the application's
// main window (which saves what it saves on closing) and then ends the
// application's event loop; a window that frees itself on closing too.
TEST(NetUpgrader, TheHandOverClosesTheMainWindowThenEndsTheApplication) {
    class TMainWindow : public QMainWindow {
    public:
        explicit TMainWindow(std::vector<std::string>& events) : FEvents(events) {}
        std::vector<std::string>& FEvents;

    protected:
        void closeEvent(QCloseEvent* event) override {
            FEvents.push_back("main window closed");
            QMainWindow::closeEvent(event);
        }
    };
    for (bool freesItself : {false, true}) {
        SCOPED_TRACE(freesItself);
        TFixture f;
        auto program = f.Dir / "upgrader-source.sh";
        { std::ofstream(program) << "#!/bin/sh\n"; }
        f.Upgrader.HandOverEnabled = true;
        f.Upgrader.UpgraderProgram = program.string();
        f.Upgrader.Launcher = [](const std::string&, const std::vector<std::string>&) { return true; };
        f.Upgrader.OnDoOwnCloseAppMethod = nullptr;
        QMainWindow other;  // hidden: not the one that is closed
        QPointer<TMainWindow> window = new TMainWindow(f.Events);
        if (freesItself) window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        bool timedOut = false;
        QTimer::singleShot(0, &other, [&] {
            f.Upgrader.InfoFileURL = InfoUrl("#date=3/1/2004\n#method=1\n#url=" + NetServer().Url("/files/a.bin") +
                                             "\n#sha256=" + Sha("content of a.bin") + "\n");
            f.Upgrader.CheckForUpdate();
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(3);
        });
        failsafe.start(20000);
        QCoreApplication::exec();
        EXPECT_FALSE(timedOut) << "the application's event loop did not end";
        ASSERT_FALSE(f.Events.empty());
        EXPECT_EQ(f.Events.back(), "main window closed");
        EXPECT_EQ(std::count(f.Events.begin(), f.Events.end(), "main window closed"), 1);
        EXPECT_EQ(window.isNull(), freesItself);
        delete window.data();
        if (!f.Upgrader.HandOverFolder().empty()) fs::remove_all(f.Upgrader.HandOverFolder());
        // Closing the last window posted the application a quit of its own,
        // which the loop ended before it came to: delivered in a later test,
        // it would end every event loop (a modal dialog's too) there.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    }
}

TEST(NetUpgrader, NothingToDo) {
    {
        TFixture f;  // an older date: no update, and no box unless asked for
        f.Run("#date=1/1/2000\n#url=" + NetServer().Url("/files/a.bin") + "\n");
        EXPECT_EQ(f.Events, (std::vector<std::string>{"no update"}));
        EXPECT_TRUE(f.UI->Calls.empty());
    }
    {
        TFixture f;
        f.Upgrader.ShowMessages |= mNoUpdateAvailable;
        f.Run("#url=" + NetServer().Url("/files/a.bin") + "\n");  // no date at all never counts as newer
        EXPECT_EQ(f.UI->Calls, (std::vector<std::string>{"error:Newer version not fo"}));
    }
    {
        TFixture f;
        f.Upgrader.InfoFileURL = NetServer().Url("/404");
        f.Upgrader.CheckForUpdate();
        QElapsedTimer t;
        t.start();
        while (!f.Ended && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(f.Events, (std::vector<std::string>{"no info file"}));
    }
    {
        TFixture f;  // the user says later
        f.UI->AnswerUpgrade = false;
        bool later = false;
        f.Upgrader.OnLaterUpgrade = [&](TNetUpgrader&) {
            later = true;
            f.Ended = true;
        };
        f.Run("#date=3/1/2004\n#url=" + NetServer().Url("/files/a.bin") + "\n");
        EXPECT_TRUE(later);
        EXPECT_FALSE(fs::exists(f.Dir / "a.bin.uTMP"));
    }
}

// Hostile information files from the server: read within 64 KB and 256
// files, never downloaded from, and the check comes to an end.
TEST(NetUpgrader, HostileInformationFilesEndTheCheck) {
    struct Case {
        const char* path;
        std::vector<std::string> events;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // 64,000 urls, 1.7 MB: the transfer stops at 64 KB.
        {"/many-urls/64000", {"conn lost"}, {"error:Connection with remo"}},
        {"/many-urls/257", {"no info file"}, {"error:The upgrade informat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TFixture f;
        f.Upgrader.ShowMessages |= mNoInfoFile;
        f.Upgrader.OnConnLost = [&](TNetUpgrader&) {
            f.Events.push_back("conn lost");
            f.Ended = true;
        };
        f.Upgrader.InfoFileURL = NetServer().Url(c.path);
        f.Upgrader.CheckForUpdate();
        QElapsedTimer t;
        t.start();
        while (!f.Ended && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(f.Events, c.events);
        EXPECT_EQ(f.UI->Calls, c.calls);
        EXPECT_TRUE(f.Upgrader.Files().empty());
        EXPECT_TRUE(fs::is_empty(f.Dir));
    }
}

TEST(UpgradeProgram, PutsTheNewFilesInPlaceAndRestartsTheProgram) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    TSelfUpgrade f;
    f.Upgrade(f.Info({{"cubebrowser", f.NewProgram}, {"themes.ini", "new themes"}, {"help.txt", "new help"}}));
    ASSERT_TRUE(
        WaitFor([&] { return fs::exists(f.Dir / "restarted") && !ReadAll(f.Dir / "restarted").empty(); }, 20000))
        << "the program was not started again";
    EXPECT_EQ(ReadAll(f.Dir / "restarted"), "/afterupgrade\n");
    EXPECT_EQ(ReadAll(f.Dir / "cubebrowser"), f.NewProgram);
    EXPECT_EQ(ReadAll(f.Dir / "themes.ini"), "new themes");
    EXPECT_EQ(ReadAll(f.Dir / "help.txt"), "new help");
    EXPECT_EQ(fs::status(f.Dir / "cubebrowser").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(f.Leftovers(), std::vector<std::string>{});
    // The upgrade program's private folder goes with it.
    EXPECT_FALSE(fs::exists(f.Upgrader.HandOverFolder()));
}

TEST(UpgradeProgram, AFailureLeavesTheOldFilesWhole) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    TSelfUpgrade f;
    // The last file cannot replace what stands in its place, a folder: the
    // two before it are put back.
    fs::create_directories(f.Dir / "zz-notes" / "inside");
    f.Upgrade(f.Info({{"cubebrowser", f.NewProgram}, {"themes.ini", "new themes"}, {"zz-notes", "notes"}}));
    EXPECT_EQ(ReadAll(f.Dir / "cubebrowser"), f.OldProgram);
    EXPECT_EQ(fs::status(f.Dir / "cubebrowser").permissions() & fs::perms(0777), fs::perms(0755));
    EXPECT_EQ(ReadAll(f.Dir / "themes.ini"), "old themes");
    EXPECT_TRUE(fs::is_directory(f.Dir / "zz-notes" / "inside"));
    // The downloads stay for another try; no kept copy is left.
    EXPECT_EQ(f.Leftovers(), (std::vector<std::string>{"cubebrowser.uTMP", "themes.ini.uTMP", "zz-notes.uTMP"}));
    EXPECT_EQ(ReadAll(f.Dir / "cubebrowser.uTMP"), f.NewProgram);
    EXPECT_FALSE(fs::exists(f.Dir / "restarted"));
}

// The external setup: the one download runs in the program's folder, once
// the program has ended, and goes; the program's files stay as they were.
TEST(UpgradeProgram, RunsTheDownloadedSetup) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    TSelfUpgrade f;
    f.Method = "1";
    f.Upgrade(f.Info({{"setup.sh", "#!/bin/sh\necho \"setup in $(pwd)\" > setup-ran\n"}}));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(f.Dir / "setup-ran"); }, 20000));
    EXPECT_EQ(ReadAll(f.Dir / "setup-ran"), "setup in " + fs::canonical(f.Dir).string() + "\n");
    EXPECT_EQ(ReadAll(f.Dir / "cubebrowser"), f.OldProgram);
    EXPECT_FALSE(fs::exists(f.Dir / "setup.sh.uTMP"));
    EXPECT_FALSE(fs::exists(f.Dir / "setup.sh"));
}

#include "NetUpgraderTest.moc"
