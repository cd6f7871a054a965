#include "upgrade/NetUtils.h"
#include "upgrade/NetHTTP.h"
#include "upgrade/NetThread.h"

#include "platform/os/ThreadPriority.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace cb::upgrade;

TEST(NetUtils, CompareVersions) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"1.2", "1.2.0.0", 0}, {"1.10", "1.9", 1},          {"1.9", "1.10", -1}, {"2", "1.99.99.99", 1},
        {"1.2a", "1.2", 1},    {"1.2.3.4.5", "1.2.3.4", 0}, {"", "0", 0},
    };
    for (const auto& c : cases) {
        int r = CompareVersions(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(NetUtils, HttpDates) {
    // One instant in the three forms HTTP allows.
    double rfc1123 = ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_GT(rfc1123, 0);
    EXPECT_NEAR(ParseHTTPDate("Sunday, 06-Nov-94 08:49:37 GMT"), rfc1123, 1e-9);
    EXPECT_NEAR(ParseHTTPDate("Sun Nov  6 08:49:37 1994"), rfc1123, 1e-9);
    // without the day's name, month first, lower case, a zone behind GMT
    EXPECT_NEAR(ParseHTTPDate("06 Nov 1994 08:49:37 GMT"), rfc1123, 1e-9);
    EXPECT_NEAR(ParseHTTPDate("Nov 06 1994 08:49:37"), rfc1123, 1e-9);
    EXPECT_NEAR(ParseHTTPDate("sun, 06 nov 1994 08:49:37 gmt"), rfc1123, 1e-9);
    EXPECT_NEAR(ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 -0130"), rfc1123 + 1.5 / 24, 1e-9);
    // a zone two hours ahead of GMT is two hours earlier in UTC
    EXPECT_NEAR(ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 +0200"), rfc1123 - 2.0 / 24, 1e-9);
    // the result is local time
    std::time_t t = 784111777;  // 1994-11-06 08:49:37 UTC
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_NEAR(rfc1123, 25569.0 + (t + local.tm_gmtoff) / 86400.0, 1e-6);
    // two-digit years
    int y, m, d;
    cb::rtl::DecodeDate(ParseHTTPDate("Mon, 01-Jan-79 12:00:00 GMT"), y, m, d);
    EXPECT_EQ(y, 2079);
    cb::rtl::DecodeDate(ParseHTTPDate("Tue, 01-Jan-80 12:00:00 GMT"), y, m, d);
    EXPECT_EQ(y, 1980);
    // missing or malformed dates are 0, never a real instant
    for (const char* bad : {"", "   ", "garbage", "Sun, 45 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 99:49:37 GMT"})
        EXPECT_EQ(ParseHTTPDate(bad), 0) << bad;
}

TEST(NetUtils, UrlsAndSmallHelpers) {
    TURLParts p;
    ASSERT_TRUE(CrackURL("https://ann:s%40cret@example.org:8443/a/b%20c.txt?x=1", p));
    EXPECT_EQ(p.Scheme, "https");
    EXPECT_EQ(p.Host, "example.org");
    EXPECT_EQ(p.Port, 8443);
    EXPECT_EQ(p.UserName, "ann");
    EXPECT_EQ(p.Password, "s@cret");
    EXPECT_EQ(p.Path, "/a/b c.txt");
    EXPECT_EQ(p.ExtraInfo, "?x=1");
    ASSERT_TRUE(CrackURL("example.org/x", p));
    EXPECT_EQ(p.Scheme, "http");
    EXPECT_EQ(p.Port, 80);
    EXPECT_FALSE(CrackURL("http://host:99999/", p));
    EXPECT_EQ(GetURLHost("http://[::1]:8080/x"), "::1");
    EXPECT_EQ(GetURLFileName("http://h/dir/file.zip"), "file.zip");
    EXPECT_EQ(GetURLFileName("http://h/dir/"), "");
    EXPECT_EQ(PercentOf(1, 3), 33);
    EXPECT_EQ(PercentOf(5, 0), 0);
    struct Realm {
        const char *value, *realm;
    } realms[] = {
        {"Basic realm=\"Cube Test\", charset=\"UTF-8\"", "Cube Test"},
        {"Basic realm=\"a \\\"b\\\"\"", "a \"b\""},
        {"Basic realm=plain, x=y", "plain"},
        {"Negotiate", "Negotiate"},
        {"", ""},
    };
    for (const auto& r : realms) EXPECT_EQ(ParseRealm(r.value), r.realm) << r.value;
    struct Cmd {
        const char *in, *program, *params;
    } cmds[] = {
        {"\"/usr/bin/browser\" \"%1\"", "/usr/bin/browser", "%1"},
        {"/usr/bin/browser -new %1", "/usr/bin/browser", "-new %1"},
        {"  /usr/bin/plain  ", "/usr/bin/plain", ""},
    };
    for (const auto& c : cmds) {
        std::string command = c.in, params;
        SplitCommandLine(command, params);
        EXPECT_EQ(command, c.program) << c.in;
        EXPECT_EQ(params, c.params) << c.in;
    }
}

// A text split at the first separator, the separator kept on either side
// when asked; without it the whole text goes to one side.
TEST(NetUtils, SplitAt) {
    struct TCase {
        const char *Sep, *Text;
        bool NotFoundGoesAfter;
        unsigned Options;
        const char *Before, *After;
    } cases[] = {
        {"=", "a=b=c", false, 0, "a", "b=c"},
        {"=", "a=b", false, soAppendToBefore, "a=", "b"},
        {"=", "a=b", false, soPrependToAfter, "a", "=b"},
        {"=", "a=b", false, soAppendToBefore | soPrependToAfter, "a=", "=b"},
        {" -", "prog -x -y", false, soPrependToAfter, "prog", " -x -y"},
        {"=", "ab", true, soAppendToBefore, "", "ab"},
        {"=", "ab", false, soPrependToAfter, "ab", ""},
        {"", "ab", false, 0, "ab", ""},
        {"=", "", true, 0, "", ""},
    };
    for (const auto& c : cases) {
        std::string before = "old", after = "old";
        SplitAt(c.Sep, c.Text, before, after, c.NotFoundGoesAfter, c.Options);
        EXPECT_EQ(before, c.Before) << c.Sep << " in " << c.Text;
        EXPECT_EQ(after, c.After) << c.Sep << " in " << c.Text;
    }
}

TEST(NetUtils, FileTimesAndSizes) {
    auto file = (std::filesystem::temp_directory_path() / ("cb-times-" + std::to_string(::getpid()))).string();
    { std::ofstream(file) << "12345"; }
    EXPECT_EQ(GetFileSize64(file), 5);
    EXPECT_EQ(GetFileSize64(file + ".missing"), -1);
    double when = cb::rtl::EncodeDate(2001, 2, 3) + cb::rtl::EncodeTime(4, 5, 7, 0);
    ASSERT_TRUE(SetFileTimes(file, -1, when, -1));
    struct stat st {};
    ::stat(file.c_str(), &st);
    std::tm local{};
    std::time_t mt = st.st_mtime;
    localtime_r(&mt, &local);
    EXPECT_EQ(local.tm_year + 1900, 2001);
    EXPECT_EQ(local.tm_hour, 4);
    EXPECT_EQ(local.tm_sec, 6);  // two-second precision
    EXPECT_FALSE(SetFileTimes(file + ".missing", -1, when, -1));
    std::filesystem::remove(file);
}

TEST(NetThread, WaitStartErrorsAndDestruction) {
    {
        TNetCustomThread t;
        std::vector<std::string> events;
        t.SetWaitThread(true);
        t.SetOnExecute([&](TNetWorker& w) { w.Synchronize([&] { events.push_back("sync"); }); });
        t.SetOnFinish([&] { events.push_back("finish"); });
        t.Start();
        EXPECT_EQ(events, (std::vector<std::string>{"sync", "finish"}));  // returned only after the finish step
        t.Start();                                                        // a fresh worker for the next start
        EXPECT_EQ(events.size(), 4u);
    }
    {
        TNetCustomThread t;
        std::vector<std::string> events;
        t.SetWaitThread(true);
        t.SetOnExecute([](TNetWorker&) { throw std::runtime_error("boom"); });
        t.SetOnException([&](const std::string& m) { events.push_back("exception:" + m); });
        t.SetOnFinish([&] { events.push_back("finish"); });
        t.Start();
        EXPECT_EQ(events, (std::vector<std::string>{"exception:boom", "finish"}));
    }
    {
        std::vector<std::string> events;
        std::atomic<bool> release{false};
        {
            TNetCustomThread t;
            t.SetOnExecute([&](TNetWorker& w) {
                while (!w.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                w.Synchronize([&] { events.push_back("late sync"); });
                release = true;
            });
            t.SetOnFinish([&] { events.push_back("finish"); });
            t.Start();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(t.IsRunning());
        }  // destroyed while running: the worker is abandoned
        EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(release);
        EXPECT_TRUE(events.empty());
    }
}

// A URL's parts are what a request would use: a port is digits alone, and a
// part that decodes to a NUL or a line break is refused, outputs untouched.
TEST(NetUtils, URLPartsThatCannotBeSentAreRefused) {
    struct Case {
        const char* url;
        bool cracked;
    } cases[] = {
        {"http://h:80/x", true},     {"http://h:+80/x", false},   {"http://h:-80/x", false},
        {"http://h: 80/x", false},   {"http://h/a%00b", false},   {"http://h/a%0D%0AHost:%20x", false},
        {"http://h/a?q=%00", false}, {"http://u%00:p@h/", false}, {"http://u:p%0A@h/", false},
        {"http://h/a%20b%41", true}, {"http://h/a%2", true},
    };
    for (const auto& c : cases) {
        TURLParts p;
        p.Host = "untouched";
        EXPECT_EQ(CrackURL(c.url, p), c.cracked) << c.url;
        if (!c.cracked) {
            EXPECT_EQ(p.Host, "untouched") << c.url;
        }
    }
}

// The realm is the parameter named realm, not one whose name ends in it.
TEST(NetUtils, RealmIsTheParameterOfThatName) {
    struct Realm {
        const char *value, *realm;
    } realms[] = {
        {"Digest xrealm=\"wrong\", realm=\"right\"", "right"},
        {"Digest xrealm=\"wrong\"", "Digest xrealm=\"wrong\""},
        {"Digest nonce=\"a, realm=inside\", realm=\"outer\"", "outer"},
        {"Basic REALM=\"Loud\"", "Loud"},
        {"realm=\"first\"", "first"},
        {"Basic realm=", ""},
    };
    for (const auto& r : realms) EXPECT_EQ(ParseRealm(r.value), r.realm) << r.value;
}

// Worker threads, as the client and the upgrader use them.
TEST(NetThread, IsRunningFromStartTillTheFinishStepBegins) {
    TNetCustomThread t;
    std::vector<std::string> seen;
    std::atomic<bool> go{false};
    t.SetOnExecute([&](TNetWorker&) {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    t.SetOnFinish([&] { seen.push_back(t.IsRunning() ? "running in finish" : "not running in finish"); });
    t.Start();
    EXPECT_TRUE(t.IsRunning());
    go = true;
    for (int i = 0; i < 2500 && seen.empty(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"not running in finish"}));
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// A priority set while the worker runs applies to it at once; a soft stop
// only asks the work to end, and its finish step still runs.
TEST(NetThread, APriorityChangedWhileRunningAndASoftStop) {
    TNetCustomThread t;
    std::atomic<bool> started{false}, changed{false};
    std::atomic<int> nice{INT_MIN};
    std::vector<std::string> events;
    t.SetOnExecute([&](TNetWorker& w) {
        started = true;
        while (!changed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(cb::os::CurrentThreadId()));
        while (!w.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    t.SetOnFinish([&] { events.push_back("finish"); });
    t.Start();
    for (int i = 0; i < 2500 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(started);
    t.SetPriority(cb::os::tpLowest);
    changed = true;
    for (int i = 0; i < 2500 && nice == INT_MIN; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Lowering needs no privilege.
    if (cb::os::NiceOf(cb::os::tpLowest) >= ::getpriority(PRIO_PROCESS, 0)) {
        EXPECT_EQ(nice.load(), cb::os::NiceOf(cb::os::tpLowest));
    }
    EXPECT_EQ(t.Priority(), cb::os::tpLowest);
    t.Stop(false);
    for (int i = 0; i < 2500 && events.empty(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(events, std::vector<std::string>{"finish"});
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// A start while the work runs discards that worker: only the new one's
// finish step runs.
TEST(NetThread, AStartWhileRunningDiscardsThatWorker) {
    TNetCustomThread t;
    std::atomic<int> runs{0};
    std::vector<int> finished;
    t.SetOnExecute([&](TNetWorker& w) {
        const int run = ++runs;
        while (run == 1 && !w.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    t.SetOnFinish([&] { finished.push_back(runs.load()); });
    t.Start();
    for (int i = 0; i < 2500 && runs == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    t.Start();
    for (int i = 0; i < 2500 && t.IsRunning(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, std::vector<int>{2});
}

// What an abandoned worker's handlers hold goes before the worker counts as
// ended: a shut-down that waits for the workers outlives it.
TEST(NetThread, WaitForWorkersOutlastsWhatAnAbandonedWorkerHeld) {
    struct SlowToGo {
        explicit SlowToGo(std::atomic<bool>* gone) : Gone(gone) {}
        std::atomic<bool>* Gone;
        ~SlowToGo() {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            *Gone = true;
        }
    };
    std::atomic<bool> gone{false};
    {
        auto held = std::make_shared<SlowToGo>(&gone);
        TNetCustomThread t;
        t.SetOnExecute([held](TNetWorker& w) {
            while (!w.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        held.reset();
        t.Start();
    }  // abandoned: the worker holds the last copy of the handler
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
    EXPECT_TRUE(gone);
}

// A call to the user-interface thread that is dropped unrun (the
// application object going with it queued) does not leave its worker waiting.
TEST(NetThread, AWorkerWhoseCallIsDroppedDoesNotWaitForever) {
    TNetCustomThread t;
    std::atomic<int> answered{-1};
    std::atomic<bool> ran{false};
    t.SetOnExecute([&](TNetWorker& w) { answered = w.Synchronize([&] { ran = true; }) ? 1 : 0; });
    t.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    for (int i = 0; i < 1000 && answered < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(ran);
    t.Stop(true);  // frees a worker left waiting
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// The application's main window is closed (so it may save what it saves on
// closing): the one shown when there are several.
TEST(NetUtils, CloseApplicationClosesTheShownMainWindow) {
    struct TWindow : QMainWindow {
        std::vector<std::string>* Closed = nullptr;
        std::string Name;
        void closeEvent(QCloseEvent* e) override {
            Closed->push_back(Name);
            QMainWindow::closeEvent(e);
        }
    };
    std::vector<std::string> closed;
    TWindow hidden, shown;
    hidden.Closed = shown.Closed = &closed;
    hidden.Name = "hidden";
    shown.Name = "shown";
    shown.show();
    CloseApplication();
    EXPECT_EQ(closed, std::vector<std::string>{"shown"});
    EXPECT_FALSE(shown.isVisible());
}

// A file's time goes through a DOS date: a time before 1980 or after 2107
// leaves the file's time as it was.
TEST(NetUtils, FileTimesADosDateCannotHoldAreKept) {
    auto file = (std::filesystem::temp_directory_path() / ("cb-dostimes-" + std::to_string(::getpid()))).string();
    { std::ofstream(file) << "x"; }
    auto modified = [&] {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_mtime;
    };
    const double inRange = cb::rtl::EncodeDate(1980, 1, 1) + cb::rtl::EncodeTime(12, 0, 0, 0);
    ASSERT_TRUE(SetFileTimes(file, -1, inRange, -1));
    const std::time_t kept = modified();
    for (const double outside :
         {cb::rtl::EncodeDate(1979, 12, 31) + cb::rtl::EncodeTime(12, 0, 0, 0), cb::rtl::EncodeDate(1970, 6, 1),
          cb::rtl::EncodeDate(2108, 1, 1), cb::rtl::EncodeDate(9999, 12, 31)}) {
        EXPECT_TRUE(SetFileTimes(file, -1, outside, -1)) << outside;
        EXPECT_EQ(modified(), kept) << outside;
    }
    const double last = cb::rtl::EncodeDate(2107, 12, 31) + cb::rtl::EncodeTime(23, 59, 58, 0);
    ASSERT_TRUE(SetFileTimes(file, -1, last, -1));
    EXPECT_NE(modified(), kept);
    std::filesystem::remove(file);
}
