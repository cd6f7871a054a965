// Every value the worker thread, the HTTP client, the network utilities, the
// upgrade component and its windows accept, at the ends of its type and
// range, through the door a caller (or a server) sets it by, then used: a
// request made, a date read, a file stamped, a window shown. One table per
// component.
#include "tests/upgrade/UpgradeFixture.h"
#include "upgrade/NetThread.h"
#include "upgrade/UpgraderMessages.h"

#include "platform/os/ThreadPriority.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

using namespace cb::upgrade;
using namespace cb::upgrade::test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Decodes the bytes as UTF-8 and encodes them again. Broken sequences come back as replacement
// characters, so the round trip matches the input only when every character was whole. For
// example, "x" followed by the first byte of a two-byte "é" on its own fails.
bool ValidUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8().toStdString() == s;
}

// Puts " | " only between entries, so an empty vector gives "" and {"done", "anyerror"} gives
// "done | anyerror".
std::string Join(const std::vector<std::string>& events) {
    std::string out;
    for (const auto& e : events) out += (out.empty() ? "" : " | ") + e;
    return out;
}

// One request with the outcome events recorded.
struct TRequestRun {
    // One entry per outcome callback, in the order the client called them.
    std::vector<std::string> Events;
    // The response stream's content, copied when the request is done; it stays empty when no
    // stream is given.
    std::string Body;
    bool Progress = false;
    // LastPercent starts at -1 so a check can tell "no progress seen" from a report of 0.
    int LastPercent = -1, LastElapsed = 0, LastLeft = 0;

    // Installs every callback before the case applies its settings and starts the request. The
    // lambdas capture this, so they write into this run for the whole request.
    void Attach(TNetHTTP& http) {
        http.OnProgress = [this](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t, int elapsed, int left,
                                 std::uint8_t percent, float, cb::rtl::TStream*) {
            // The percent is a uint8_t, so anything up to 255 could arrive; a report above 100
            // fails here.
            EXPECT_LE(percent, 100);
            Progress = true;
            LastPercent = percent;
            LastElapsed = elapsed;
            LastLeft = left;
        };
        http.OnDone = [this](TNetCustomHTTP&, const std::string&, std::int64_t, cb::rtl::TStream* s) {
            Events.push_back("done");
            if (s) {
                // The stream's size becomes the body length. Reading starts from position 0
                // whatever position writing left it at, and the read is skipped for an empty
                // answer.
                Body.resize(static_cast<size_t>(s->Size()));
                s->SetPosition(0);
                if (!Body.empty()) s->ReadBuffer(Body.data(), Body.size());
            }
        };
        http.OnConnLost = [this](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t, cb::rtl::TStream*) {
            Events.push_back("connlost");
        };
        http.OnHTTPError = [this](TNetCustomHTTP&, int code, cb::rtl::TStream*) {
            Events.push_back("httperror:" + std::to_string(code));
        };
        http.OnHostUnreachable = [this](TNetCustomHTTP&) { Events.push_back("unreachable"); };
        http.OnAnyError = [this](TNetCustomHTTP&) { Events.push_back("anyerror"); };
    }
    // The one outcome (anyerror aside).
    std::string Outcome() const {
        // "anyerror" comes alongside the specific failure events, so it is left out. Exactly one
        // remaining event is the outcome. Otherwise the whole list is returned in angle brackets,
        // e.g. "<done | connlost>" or "<anyerror>". That never equals an expected outcome, and it
        // shows every event in the failure message.
        std::vector<std::string> outcomes;
        for (const auto& e : Events)
            if (e != "anyerror") outcomes.push_back(e);
        return outcomes.size() == 1 ? outcomes[0] : "<" + Join(Events) + ">";
    }
};

}  // namespace

// The worker's priority is one of the seven (another value reads and runs
// as normal); with or without waiting, catching or throwing, a start runs
// the work once and ends with its finish step.
TEST(UpgradeDoors, WorkerThread) {
    using cb::os::TThreadPriority;
    // The process's own nice value, read once. A worker is only checked when its priority asks for
    // a nice value at or above this, since that never needs privilege.
    const int processNice = ::getpriority(PRIO_PROCESS, 0);
    // Values 0 to 6 are the seven priorities; 7 lies outside them and must read back as tpNormal.
    for (int value = 0; value <= 7; ++value) {
        const auto priority = static_cast<TThreadPriority>(value);
        const TThreadPriority reads = value <= 6 ? priority : TThreadPriority::tpNormal;
        // Two waiting modes, two catching modes and two throwing modes give eight threads per
        // priority, sixty-four in all.
        for (const bool wait : {true, false})
            for (const bool catching : {true, false})
                for (const bool throws : {true, false}) {
                    SCOPED_TRACE("priority " + std::to_string(value) + (wait ? ", waiting" : "") +
                                 (catching ? ", catching" : "") + (throws ? ", throwing" : ""));
                    TNetCustomThread t;
                    t.SetPriority(priority);
                    EXPECT_EQ(t.Priority(), reads);
                    t.SetWaitThread(wait);
                    t.SetCatchExceptions(catching);
                    std::vector<std::string> events;
                    // INT_MIN is outside any nice range, so a work step that never ran cannot pass
                    // the nice check by chance.
                    std::atomic<int> nice{INT_MIN};
                    t.SetOnExecute([&](TNetWorker&) {
                        // On Linux nice is kept per thread, so asking with the worker's thread id
                        // reads the priority this work actually ran at.
                        nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
                        if (throws) throw std::runtime_error("boom");
                    });
                    t.SetOnException([&](const std::string& m) { events.push_back("exception:" + m); });
                    t.SetOnFinish([&] { events.push_back("finish"); });
                    t.Start();
                    QElapsedTimer timer;
                    timer.start();
                    while (t.IsRunning() && timer.elapsed() < 10000) QCoreApplication::processEvents();
                    // One more pass delivers anything queued just as the worker stopped running,
                    // such as the finish step.
                    QCoreApplication::processEvents();
                    std::vector<std::string> expected;
                    // The exception is reported only when catching; a throw without catching must
                    // still end in exactly the finish step.
                    if (throws && catching) expected.push_back("exception:boom");
                    expected.push_back("finish");
                    EXPECT_EQ(events, expected);
                    // Lowering needs no privilege: the work ran at the priority's nice value.
                    if (cb::os::NiceOf(reads) >= processNice) {
                        EXPECT_EQ(nice.load(), cb::os::NiceOf(reads));
                    }
                }
    }
    // A call to the user-interface thread that throws throws in the work, where it was made.
    {
        TNetCustomThread t;
        t.SetWaitThread(true);
        std::string caught;
        // Synchronize runs the lambda on the user-interface thread; its exception must come back
        // out of Synchronize inside the work.
        t.SetOnExecute([&](TNetWorker& w) {
            try {
                w.Synchronize([] { throw std::runtime_error("from the handler"); });
            } catch (const std::exception& e) {
                caught = e.what();
            }
        });
        t.Start();
        // With waiting on, Start returns only after the work ran, so caught can be read without
        // pumping events.
        EXPECT_EQ(caught, "from the handler");
    }
    // Stopped while idle, soft and hard, and started without any handler.
    TNetCustomThread idle;
    // Stopping a thread that never started, softly and then hard, must return without blocking.
    idle.Stop(false);
    idle.Stop(true);
    idle.SetWaitThread(true);
    idle.Start();
    EXPECT_FALSE(idle.IsRunning());
    // True means every worker this test started has ended within five seconds.
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// Each setting of the HTTP client at the ends of its type, a request made
// with it: the request is made as well as the value allows, or fails saying
// why, with exactly one outcome; no setting is dropped unseen.
TEST(UpgradeDoors, HTTPClient) {
    const auto& server = NetServer();
    const std::string hello = server.Url("/hello");
    // One setting applied to a fresh client, the single outcome it must end in, the text LastError
    // must contain, and an optional extra check.
    struct Case {
        std::string name;
        std::function<void(TNetHTTP&)> set;
        std::string outcome;  // "done", "connlost", "unreachable", ...
        std::string error;    // a part of LastError; empty: none
        std::function<void(TNetHTTP&, const TRequestRun&)> check;
    };
    std::vector<Case> cases;
    // The expected size read back is max(size, 255): INT_MIN, -1, 0 and 254 read 255, while 1024
    // and INT_MAX stay as set. A progress report must still arrive.
    for (const int size : {INT_MIN, -1, 0, 254, 255, 1024, INT_MAX})
        cases.push_back({"TransferBufferSize " + std::to_string(size),
                         [=](TNetHTTP& h) {
                             h.URL = hello;
                             h.SetTransferBufferSize(size);
                         },
                         "done", "",
                         [=](TNetHTTP& h, const TRequestRun& r) {
                             EXPECT_TRUE(r.Progress);
                             EXPECT_EQ(h.TransferBufferSize(), std::max(size, 255)) << "held to its range when set";
                         }});
    for (const int seconds : {INT_MIN, -1, 0, 1, INT_MAX}) {
        cases.push_back({"ConnectTimeoutSeconds " + std::to_string(seconds),
                         [=](TNetHTTP& h) {
                             h.URL = hello;
                             h.ConnectTimeoutSeconds = seconds;
                         },
                         "done", "", nullptr});
        cases.push_back({"LowSpeedTimeSeconds " + std::to_string(seconds),
                         [=](TNetHTTP& h) {
                             h.URL = hello;
                             h.LowSpeedTimeSeconds = seconds;
                         },
                         "done", "", nullptr});
        if (seconds >= 1 || seconds == INT_MIN)  // held to one second: the answer comes within it
            cases.push_back({"TotalTimeoutSeconds " + std::to_string(seconds),
                             [=](TNetHTTP& h) {
                                 h.URL = hello;
                                 h.TotalTimeoutSeconds = seconds;
                             },
                             "done", "", nullptr});
    }
    // Five ends for the start and five for the end give twenty-five range cases.
    const std::int64_t ends[] = {INT64_MIN, -1, 0, 1, INT64_MAX};
    for (const std::int64_t start : ends)
        for (const std::int64_t end : ends) {
            // A negative end counts as zero, so INT64_MIN and -1 behave like 0.
            const std::int64_t s = std::max<std::int64_t>(0, start), e = std::max<std::int64_t>(0, end);
            // Both ends zero sends no Range header, and an end of zero leaves the range open.
            // Start -1 with end 1 expects "Range: bytes=0-1"; start 1 with end INT64_MIN expects
            // "Range: bytes=1-".
            const std::string sent =
                s == 0 && e == 0 ? "" : "Range: bytes=" + std::to_string(s) + "-" + (e ? std::to_string(e) : "");
            cases.push_back({"Range " + std::to_string(start) + " " + std::to_string(end),
                             [=](TNetHTTP& h) {
                                 h.URL = server.Url("/headers");
                                 h.Range.StartRange = start;
                                 h.Range.EndRange = end;
                             },
                             "done", "",
                             [=](TNetHTTP&, const TRequestRun& r) {
                                 if (sent.empty()) {
                                     EXPECT_EQ(r.Body.find("Range"), std::string::npos) << r.Body;
                                 } else {
                                     // The trailing "\n" makes the match a whole line, so
                                     // "bytes=1-" cannot be satisfied by a header "bytes=1-1".
                                     EXPECT_NE(r.Body.find(sent + "\n"), std::string::npos) << r.Body;
                                 }
                             }});
        }
    // Memory and file limits, on a small answer and on one that announces 100 GB.
    for (const std::int64_t limit :
         {INT64_MIN, std::int64_t(-1), std::int64_t(0), std::int64_t(10), std::int64_t(11), INT64_MAX})
        for (const bool toFile : {false, true}) {
            const std::string kind = toFile ? "MaxFileSize " : "MaxMemorySize ";
            // The process id in the name keeps runs of the test in parallel from sharing one file.
            const std::string file =
                (fs::temp_directory_path() / ("cb-doors-" + std::to_string(::getpid()) + ".bin")).string();
            auto set = [=](TNetHTTP& h) {
                (toFile ? h.MaxFileSize : h.MaxMemorySize) = limit;
                if (toFile) h.OutputFileName = file;
            };
            // /hello answers 11 bytes, so 11 is the smallest limit that holds it. Limits of 10, 0,
            // -1 and INT64_MIN must all refuse the answer rather than count as no limit.
            const bool fits = limit >= 11;
            cases.push_back({kind + std::to_string(limit) + ", 11 bytes",
                             [=](TNetHTTP& h) {
                                 set(h);
                                 h.URL = hello;
                             },
                             fits ? "done" : "connlost", fits ? "" : "larger than", nullptr});
            // A 100 GB announcement must end the request with connlost under every limit,
            // INT64_MAX included.
            cases.push_back({kind + std::to_string(limit) + ", 100 GB announced",
                             [=](TNetHTTP& h) {
                                 set(h);
                                 h.URL = server.Url("/huge");
                             },
                             "connlost", "", nullptr});
        }
    // A proxy that cannot be used is said, not passed by.
    for (const int port : {INT_MIN, -1, 0, 65536, INT_MAX})
        cases.push_back({"ProxyPort " + std::to_string(port),
                         [=](TNetHTTP& h) {
                             h.URL = hello;
                             h.Proxy.AccessType = TNetHTTPAccessType::atUseProxy;
                             h.Proxy.ProxyServer = "127.0.0.1";
                             h.Proxy.ProxyBypass = "";
                             h.Proxy.ProxyPort = port;
                         },
                         "unreachable", "is not a port from 1 to 65535", nullptr});
    cases.push_back({"ProxyServer empty",
                     [=](TNetHTTP& h) {
                         h.URL = hello;
                         h.Proxy.AccessType = TNetHTTPAccessType::atUseProxy;
                         h.Proxy.ProxyServer = "";
                     },
                     "unreachable", "No proxy server", nullptr});
    // Addresses that name nothing to fetch.
    for (const std::string& url :
         {std::string(), std::string("://"), std::string("http://"), std::string("ftp://127.0.0.1/x"),
          std::string("file:///etc/passwd"), std::string("http://127.0.0.1:0/"), std::string("http://127.0.0.1:65536/"),
          server.Url("/" + std::string(65536, 'a'))})
        cases.push_back({"URL " + url.substr(0, 40), [=](TNetHTTP& h) { h.URL = url; },
                         url.size() > 60000 ? "httperror:414" : "unreachable", "", nullptr});
    // POSTData on a GET must not stop the request.
    cases.push_back({"rmGET with POSTData",
                     [=](TNetHTTP& h) {
                         h.URL = server.Url("/headers");
                         h.RequestMethod = TNetHTTPRequestMethod::rmGET;
                         h.POSTData = "a=1";
                     },
                     "done", "", nullptr});
    // /echo answers the content type on one line followed by the body. An empty body still sends
    // the form content type.
    cases.push_back(
        {"rmPOST without POSTData",
         [=](TNetHTTP& h) {
             h.URL = server.Url("/echo");
             h.RequestMethod = TNetHTTPRequestMethod::rmPOST;
         },
         "done", "",
         [](TNetHTTP&, const TRequestRun& r) { EXPECT_EQ(r.Body, "application/x-www-form-urlencoded\n"); }});
    cases.push_back({"WorkOffline",
                     [=](TNetHTTP& h) {
                         h.URL = hello;
                         h.WorkOffline = true;
                     },
                     "unreachable", "Working offline", nullptr});
    // Without a length the share done is 0 and the time left the time gone, negated.
    cases.push_back({"no length announced", [=](TNetHTTP& h) { h.URL = server.Url("/nolength"); }, "done", "",
                     [](TNetHTTP&, const TRequestRun& r) {
                         EXPECT_EQ(r.LastPercent, 0);
                         EXPECT_EQ(r.LastLeft, -r.LastElapsed);
                     }});
    cases.push_back({"a length announced", [=](TNetHTTP& h) { h.URL = hello; }, "done", "",
                     [](TNetHTTP&, const TRequestRun& r) { EXPECT_EQ(r.LastPercent, 100); }});
    // Texts that go into the request: no line of theirs breaks into another header.
    cases.push_back({"headers and agent with line breaks",
                     [=](TNetHTTP& h) {
                         h.URL = server.Url("/headers");
                         h.AddHeaders.Add("X-One: 1\r\nX-Injected: 1");
                         h.AddHeaders.Add("");
                         h.Agent = "Agent\r\nX-Agent-Injected: 1";
                     },
                     "done", "",
                     [](TNetHTTP&, const TRequestRun& r) {
                         EXPECT_EQ(r.Body.find("\nX-Injected"), std::string::npos) << r.Body;
                         EXPECT_EQ(r.Body.find("\nX-Agent-Injected"), std::string::npos) << r.Body;
                     }});
    // The length is given so the NUL does not end the literal: 5 bytes, then 1048576 'p', 1048581
    // bytes in all.
    const std::string binary = std::string("a\0b\r\n", 5) + std::string(1 << 20, 'p');
    cases.push_back(
        {"POSTData of 1 MB with NUL bytes",
         [=](TNetHTTP& h) {
             h.URL = server.Url("/echo");
             h.POSTData = binary;
         },
         "done", "",
         [=](TNetHTTP&, const TRequestRun& r) { EXPECT_EQ(r.Body, "application/x-www-form-urlencoded\n" + binary); }});
    // User names and passwords are cut on a character's boundary.
    std::string long2 = "x";
    // "x" followed by 300 two-byte "é" is 601 bytes. The single "x" makes every character boundary
    // fall on an odd byte count.
    for (int i = 0; i < 300; ++i) long2 += "\u00e9";
    cases.push_back({"Username and Password of 601 bytes",
                     [=](TNetHTTP& h) {
                         h.URL = hello;
                         h.SetUsername(long2);
                         h.SetPassword(long2);
                     },
                     "done", "",
                     [](TNetHTTP& h, const TRequestRun&) {
                         for (const std::string& v : {h.GetUsername(), h.GetPassword()}) {
                             // Cutting only between characters lands at the byte limit or one byte
                             // short of it; the result must still decode whole.
                             EXPECT_LE(v.size(), TNetLoginComponent::kMaxLoginBytes);
                             EXPECT_GE(v.size(), TNetLoginComponent::kMaxLoginBytes - 1);
                             EXPECT_TRUE(ValidUtf8(v));
                         }
                     }});

    // Each case gets a fresh client and run. StartRequest must succeed even for failing cases,
    // because the failure is reported through the events.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNetHTTP http;
        TRequestRun run;
        run.Attach(http);
        c.set(http);
        http.SetWaitThread(true);
        ASSERT_TRUE(http.StartRequest());
        EXPECT_EQ(run.Outcome(), c.outcome) << http.LastError();
        // LastError is empty exactly when the outcome is "done".
        EXPECT_EQ(http.LastError().empty(), c.outcome == "done") << http.LastError();
        if (!c.error.empty()) {
            EXPECT_NE(http.LastError().find(c.error), std::string::npos) << http.LastError();
        }
        if (c.check) c.check(http, run);
        // Removes the output file so the next case and later runs start without it.
        if (!http.OutputFileName.empty()) fs::remove(http.OutputFileName);
    }
}

// The free functions at the ends of what they take: no number wraps into
// a wrong answer, no time that is no number reaches a file.
TEST(UpgradeDoors, NetworkUtilities) {
    // No number, infinity, a negative part or a zero whole gives 0. A share above 255 also gives 0
    // instead of wrapping: 2.55 gives 255, 2.56 gives 0. 1 of 3 gives 33, and 1e300 of 1e300 gives
    // 100 without overflowing.
    struct Percent {
        double part, whole;
        int expected;
    } percents[] = {{kNaN, 1, 0}, {1, kNaN, 0}, {kInf, 1, 0},       {1, kInf, 0},          {-kInf, 1, 0},
                    {-1, 1, 0},   {1, 0, 0},    {1, -0.0, 0},       {DBL_MAX, DBL_MIN, 0}, {2.55, 1, 255},
                    {2.56, 1, 0}, {1, 3, 33},   {1e300, 1e300, 100}};
    for (const Percent& p : percents) EXPECT_EQ(PercentOf(p.part, p.whole), p.expected) << p.part << " of " << p.whole;

    const char* const versions[] = {"",          "0", "1", "-1",  "4294967296", "99999999999999999999",
                                    "1.2.3.4.5", "a", ".", "...."};
    for (const char* a : versions)
        for (const char* b : versions) {
            const int ab = CompareVersions(a, b), ba = CompareVersions(b, a);
            // Only signs are compared: a against b must be the negation of b against a, and each
            // string against itself must give 0.
            EXPECT_EQ((ab > 0) - (ab < 0), -((ba > 0) - (ba < 0))) << a << " vs " << b;
        }
    // A component of twenty digits must count as larger than 1, not wrap to a small number.
    EXPECT_GT(CompareVersions("99999999999999999999", "1"), 0);

    // Dates: a number that does not fit its field is no date, whatever it wraps to.
    for (const char* bad :
         {"Sun, 4294967297 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 4294969296 08:49:37 GMT",
          "Sun, 06 Nov 99999 08:49:37 GMT", "Sun, -5 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 4294967304:00:00 GMT"})
        EXPECT_EQ(ParseHTTPDate(bad), 0) << bad;
    // The widest zone offsets on the extreme years must still give a finite, non-zero date.
    for (const char* edge : {"Fri, 31 Dec 9999 23:59:59 -2359", "Mon, 01 Jan 0001 00:00:00 +2359",
                             "Fri, 31 Dec 9999 23:59:59 GMT", "Sun, 06 Nov 1994 08:49:37 +9999"}) {
        const double d = ParseHTTPDate(edge);
        EXPECT_TRUE(std::isfinite(d)) << edge;
        EXPECT_NE(d, 0) << edge;
    }

    // An empty port defaults to 80. 4294967377 is 2^32 + 81, which would wrap to a usable port, so
    // it must be refused.
    struct Port {
        const char* port;
        bool read;
        int value;
    } ports[] = {{"0", false, 0},     {"1", true, 1},          {"65535", true, 65535},
                 {"65536", false, 0}, {"-1", false, 0},        {"99999999999999999999", false, 0},
                 {"", true, 80},      {"4294967377", false, 0}};
    for (const Port& p : ports) {
        TURLParts parts;
        const bool read = CrackURL(std::string("http://host:") + p.port + "/x", parts);
        EXPECT_EQ(read, p.read) << p.port;
        if (read) {
            EXPECT_EQ(parts.Port, p.value) << p.port;
        }
    }
    // A malformed address that is accepted must still have a host. The other two calls run only to
    // show they return; their results are not checked.
    for (const char* url : {"", ":", "/", "http://", "http://[::1", "http://@/", "http://:80/"}) {
        TURLParts parts;
        if (CrackURL(url, parts)) {
            EXPECT_FALSE(parts.Host.empty()) << url;
        }
        GetURLFileName(url);
        GetURLHost(url);
    }
    // Unbalanced and empty quotes, a bare comma and a leading space must each be split without
    // failing; the parts are not checked.
    for (std::string cmd : {"", "\"", "\"\"", "\" \"", "a\"", "a\"b\"c", "rundll32.exe x.dll,Entry", " -", ","}) {
        std::string params;
        SplitCommandLine(cmd, params);
    }

    // File times: -1 and a time that is no number keep the file's time.
    const std::string file = (fs::temp_directory_path() / ("cb-doors-times-" + std::to_string(::getpid()))).string();
    { std::ofstream(file) << "x"; }
    // 2001-02-03 04:05:06 is set on the file, with the first time given as -1, so later calls have
    // a known time to keep.
    const double when = cb::rtl::EncodeDate(2001, 2, 3) + cb::rtl::EncodeTime(4, 5, 6, 0);
    ASSERT_TRUE(SetFileTimes(file, -1, when, when));
    struct stat before {};
    ::stat(file.c_str(), &before);
    // Each of -1, NaN and ±infinity must report success and leave both the modification and the
    // access time as they were.
    for (const double t : {-1.0, kNaN, kInf, -kInf}) {
        EXPECT_TRUE(SetFileTimes(file, t, t, t)) << t;
        struct stat after {};
        ::stat(file.c_str(), &after);
        EXPECT_EQ(after.st_mtime, before.st_mtime) << t;
        EXPECT_EQ(after.st_atime, before.st_atime) << t;
    }
    // Extreme and huge values may be refused by the system; only returning matters here.
    for (const double t : {-693593.0, 2958465.99, 1e300, -1e300})
        SetFileTimes(file, t, t, t);  // no failure but the system's
    fs::remove(file);
    // Once the file is removed, setting times fails, and a size of -1 is reported for a missing
    // file, an empty name and a directory.
    EXPECT_FALSE(SetFileTimes(file, when, when, when));
    EXPECT_EQ(GetFileSize64(file), -1);
    EXPECT_EQ(GetFileSize64(""), -1);
    EXPECT_EQ(GetFileSize64(fs::temp_directory_path().string()), -1);
}

// The upgrade component's settings and the information file's fields at
// their ends, through a check against the server.
TEST(UpgradeDoors, UpgradeComponent) {
    // Dates, the running one and the server's: a date that is none never makes an upgrade.
    const char* const dates[] = {"",          "0/0/0",     "13/32/2004",      "2/29/2003",
                                 "2/29/2004", "3/1/2004",  "-1/-1/-1",        "12/31/9999",
                                 "1/1/1",     "1/1/10000", "99999999999/1/1", "4294967298/1/2004"};
    for (const char* mine : dates)
        for (const char* theirs : dates) {
            // The UI is dropped so checking a date opens no window.
            TNetUpgrader u;
            u.UI.reset();
            u.VersionDate = mine;
            bool mineValid = false, theirsValid = false;
            const double m = TNetUpgrader::ParseVersionDate(mine, mineValid);
            const double t = TNetUpgrader::ParseVersionDate(theirs, theirsValid);
            // IsNewer must agree with ParseVersionDate. The server's date must parse, and the
            // running date's value must be smaller. So a date the parser refuses never leads to an
            // upgrade.
            EXPECT_EQ(u.IsNewer(std::string("#date=") + theirs + "\n"), theirsValid && m < t) << mine << " " << theirs;
        }
    const char* const numbers[] = {"", "0", "1", "4294967296", "99999999999999999999", "1.2.3.4.5", "a"};
    for (const char* mine : numbers)
        for (const char* theirs : numbers) {
            TNetUpgrader u;
            u.UI.reset();
            u.VersionControl = TNetUpgraderVersionControl::byNumber;
            u.VersionNumber = mine;
            // By number, IsNewer must agree with CompareVersions, including for twenty-digit and
            // non-numeric versions.
            EXPECT_EQ(u.IsNewer(std::string("#version=") + theirs + "\n"), CompareVersions(theirs, mine) > 0);
        }

    // Languages outside the table are English; every message has a text.
    for (const int language : {INT_MIN, -1, 0, 1, 23, 24, INT_MAX}) {
        SCOPED_TRACE("language " + std::to_string(language));
        TNetUpgrader u;
        u.UI.reset();
        u.SetLanguage(static_cast<TNetUpgraderLanguage>(language));
        // Whatever the language, the message base stays in this range. Messages 0 to
        // kUpgraderMessages-1 have text, and any index outside gives "".
        EXPECT_GE(MessageBase(), 41000);
        EXPECT_LE(MessageBase(), 42100);
        for (int n = 0; n < kUpgraderMessages; ++n) EXPECT_FALSE(LoadMessage(n).empty()) << n;
        EXPECT_EQ(LoadMessage(-1), "");
        EXPECT_EQ(LoadMessage(kUpgraderMessages), "");
        EXPECT_EQ(LoadMessage(INT_MAX), "");
    }
    // Switches back to English so the texts expected by later tests are English.
    SetUpgraderLanguage(TNetUpgraderLanguage::wlEnglish);

    // The user name and password go to the HTTP client cut on a character's boundary.
    {
        TNetUpgrader u;
        u.UI.reset();
        std::string name = "x";
        for (int i = 0; i < 300; ++i) name += "\u00e9";
        // The same 601-byte name as in the HTTP client test, passed on through the upgrader.
        u.SetHTTPUsername(name);
        u.SetHTTPPassword(name);
        EXPECT_TRUE(ValidUtf8(u.HTTPUsername()));
        EXPECT_TRUE(ValidUtf8(u.HTTPPassword()));
        EXPECT_LE(u.HTTPUsername().size(), TNetLoginComponent::kMaxLoginBytes);
    }

    // The restart argument as the program reads it at its start: the first
    // argument, compared as it stands.
    for (const std::string& params : {std::string("/afterupgrade"), std::string()}) {
        TNetUpgrader u;
        u.UI.reset();
        u.SetRestartParams(params);
        int restarted = 0;
        u.OnAfterRestart = [&](TNetUpgrader&) { ++restarted; };
        // None of these count: no argument, another case, or the restart argument in second place.
        // With empty params, {"", "x"} counts because an empty first argument equals an empty
        // restart argument.
        u.Loaded({});
        u.Loaded({"/AFTERUPGRADE"});
        u.Loaded({"x", u.RestartParams()});
        EXPECT_EQ(restarted, 0);
        u.Loaded({u.RestartParams(), "x"});
        EXPECT_EQ(restarted, 1);
    }

    // Through a whole check: the restart argument, the time limits, the
    // messages asked for, the size rule, and the information file's method
    // and checksum.
    struct Case {
        std::string name;
        std::function<void(TFixture&)> set;
        std::string info;
        std::vector<std::string> events;
        std::vector<std::string> args;  // handed over; empty: not
        std::function<void(TFixture&)> check;
    };
    const std::string a = NetServer().SecureUrl("/files/a.bin");
    const std::string sum = Sha("content of a.bin");
    // #url names the program and #url0 and #url3 name further files. Only c.bin has no local copy.
    const std::string sizes = "#date=3/1/2004\n#url=" + NetServer().SecureUrl("/files/cubebrowser") +
                              "\n#url0=" + NetServer().SecureUrl("/files/b.bin") +
                              "\n#url3=" + NetServer().SecureUrl("/files/c.bin") + "\n";
    // The local cubebrowser and b.bin are written with the same length as the served files, so
    // only their sizes match.
    auto sameSizes = [](TFixture& f) {
        f.Upgrader.MiscFilesUpgrade = TNetMiscFilesUpgradeBehavior::mfuOnlyIfSizeDifferent;
        std::ofstream(f.Dir / "cubebrowser") << "content of cubebrowser";  // as large as the new one
        std::ofstream(f.Dir / "b.bin") << "content of b.bin";
    };
    auto removeSizes = [](TFixture& f) {
        fs::remove(f.Dir / "cubebrowser");
        fs::remove(f.Dir / "b.bin");
    };
    std::vector<Case> cases = {
        {"RestartParams empty",
         [](TFixture& f) { f.Upgrader.SetRestartParams(""); },
         "#date=3/1/2004\n#url=" + a + "\n",
         {"file:a.bin.uTMP", "close"},
         {"+ 0", "a.bin.uTMP"},
         nullptr},
        {"RestartParams of 10 KB",
         [](TFixture& f) { f.Upgrader.SetRestartParams(std::string(10240, 'r')); },
         "#date=3/1/2004\n#method=1\n#url=" + a + "\n",
         {"file:a.bin.uTMP", "close"},
         {"+" + std::string(10240, 'r') + "1", "a.bin.uTMP", "--sha256=" + sum},
         nullptr},
        {"time limits at INT_MAX",
         [](TFixture& f) {
             // The largest time limits must still let the whole check finish.
             f.Upgrader.InfoFileTimeoutSeconds = INT_MAX;
             f.Upgrader.DownloadTimeoutSeconds = INT_MAX;
         },
         "#date=3/1/2004\n#url=" + a + "\n",
         {"file:a.bin.uTMP", "close"},
         {"+/afterupgrade0", "a.bin.uTMP"},
         nullptr},
        {"ShowMessages none: no question, no message",
         [](TFixture& f) { f.Upgrader.ShowMessages = 0; },
         "#date=3/1/2004\n#url=" + a + "\n",
         {"file:a.bin.uTMP", "close"},
         {"+/afterupgrade0", "a.bin.uTMP"},
         [](TFixture& f) {
             EXPECT_EQ(std::count(f.UI->Calls.begin(), f.UI->Calls.end(), "ask:"), 0);
             EXPECT_TRUE(f.UI->Texts.empty());
         }},
        {"ShowMessages all",
         [](TFixture& f) { f.Upgrader.ShowMessages = ~0u; },
         "#date=1/1/2000\n#url=" + a + "\n",
         {"no update"},
         {},
         [](TFixture& f) { EXPECT_EQ(f.UI->Texts, std::vector<std::string>{LoadMessage(24)}); }},
        {"a password asked for and not given",
         [](TFixture& f) { f.Upgrader.ShowMessages |= mPasswordRequest; },
         "#date=3/1/2004\n#url=" + NetServer().SecureUrl("/auth") + "\n",
         {"aborted"},
         {},
         [](TFixture& f) {
             EXPECT_EQ(std::count(f.UI->Calls.begin(), f.UI->Calls.end(), "password:auth"), 1);
             EXPECT_TRUE(fs::is_empty(f.Dir));
         }},
        {"a password given by the event",
         [](TFixture& f) {
             // Setting credentials and again=true retries the request; the protected file is then
             // fetched.
             f.Upgrader.OnPasswordRequest = [](TNetUpgrader& u, const std::string&, bool& again) {
                 u.SetHTTPUsername("u");
                 u.SetHTTPPassword("p");
                 again = true;
             };
         },
         "#date=3/1/2004\n#url=" + NetServer().SecureUrl("/auth") + "\n",
         {"file:auth.uTMP", "close"},
         {"+/afterupgrade0", "auth.uTMP"},
         [](TFixture& f) { EXPECT_EQ(ReadAll(f.Dir / "auth.uTMP"), "secret"); }},
        // Of several files, one as large as the file it replaces is not
        // fetched, but the program itself always is.
        {"only if the size differs, three files",
         sameSizes,
         sizes,
         {"file:cubebrowser.uTMP", "file:c.bin.uTMP", "close"},
         {"+/afterupgrade0", "cubebrowser.uTMP", "c.bin.uTMP"},
         removeSizes},
        {"only if the size differs, one file",
         sameSizes,
         "#date=3/1/2004\n#url=" + NetServer().SecureUrl("/files/b.bin") + "\n",
         {"file:b.bin.uTMP", "close"},
         {"+/afterupgrade0", "b.bin.uTMP"},
         removeSizes},
        {"method 9 is a self upgrade",
         nullptr,
         "#date=3/1/2004\n#method=9\n#url=" + a + "\n",
         {"file:a.bin.uTMP", "close"},
         {"+/afterupgrade0", "a.bin.uTMP"},
         nullptr},
        {"method 12 is an external setup",
         nullptr,
         "#date=3/1/2004\n#method=12\n#url=" + a + "\n",
         {"file:a.bin.uTMP", "close"},
         {"+/afterupgrade1", "a.bin.uTMP", "--sha256=" + sum},
         nullptr},
        {"checksum in capitals",
         nullptr,
         "#date=3/1/2004\n#url=" + a + "\n#sha256=" + QString::fromStdString(sum).toUpper().toStdString() + "\n",
         {"file:a.bin.uTMP", "close"},
         {"+/afterupgrade0", "a.bin.uTMP"},
         nullptr},
        {"checksum one digit short",
         nullptr,
         "#date=3/1/2004\n#url=" + a + "\n#sha256=" + sum.substr(1) + "\n",
         {"lost:a.bin:0", "aborted"},
         {},
         nullptr},
        {"checksum not hexadecimal",
         nullptr,
         "#date=3/1/2004\n#url=" + a + "\n#sha256=zz\n",
         {"lost:a.bin:0", "aborted"},
         {},
         nullptr},
        {"message of 60 KB",
         nullptr,
         "#date=3/1/2004\n#message={" + std::string(60000, 'm') + "}\n#url=" + a + "\n",
         {"file:a.bin.uTMP", "close"},
         {"+/afterupgrade0", "a.bin.uTMP"},
         [](TFixture& f) { EXPECT_EQ(f.UI->Calls.front(), "ask:" + std::string(60000, 'm')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFixture f;
        // The fixture's UI answers no to yes-or-no questions unless a case says otherwise.
        f.UI->AnswerYesNo = false;
        std::vector<std::string> args;
        f.Upgrader.UpgraderProgram = "/bin/true";
        // The launcher records the argument list and reports success, so the cases can compare
        // exactly what would be started.
        f.Upgrader.Launcher = [&](const std::string&, const std::vector<std::string>& a) {
            args = a;
            return true;
        };
        if (c.set) c.set(f);
        f.Run(c.info);
        EXPECT_EQ(f.Events, c.events);
        if (c.args.empty()) {
            EXPECT_TRUE(args.empty());
        } else {
            // The handed arguments always begin with the running executable's path.
            std::vector<std::string> expected{f.Upgrader.ExecutablePath};
            expected.insert(expected.end(), c.args.begin(), c.args.end());
            EXPECT_EQ(args, expected);
        }
        if (c.check) c.check(f);
        // Removes the hand-over folder so the next case starts without it.
        if (!f.Upgrader.HandOverFolder().empty()) fs::remove_all(f.Upgrader.HandOverFolder());
    }

    // An information file whose host cannot be reached is said so, naming the host.
    TFixture f;
    f.Upgrader.ShowMessages |= mHostUnreachable;
    // Records the host and marks the fixture ended.
    f.Upgrader.OnHostUnreachable = [&](TNetUpgrader&, const std::string&, const std::string& host) {
        f.Events.push_back("unreachable:" + host);
        f.Ended = true;
    };
    // A port nothing listens on, so the information file's host cannot be reached.
    const int closed = ClosedPort();
    f.RunAt("https://127.0.0.1:" + std::to_string(closed) + "/upgrade.txt");
    EXPECT_EQ(f.Events, std::vector<std::string>{"unreachable:127.0.0.1"});
    // Message 26 is expected with the host quoted.
    EXPECT_EQ(f.UI->Texts, std::vector<std::string>{FormatMessage(26, "'http://127.0.0.1'")});
}

// The windows with the texts and numbers they are given at their ends:
// every one shows within the screen, with its buttons, and its bars hold
// what a bar can show.
TEST(UpgradeDoors, UpgradeDialogs) {
    SetUpgraderLanguage(TNetUpgraderLanguage::wlEnglish);
    // The available geometry leaves out panels, so a window must fit where it can actually be
    // shown.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The question, with messages and titles that printf or markup would misread.
    std::string lines;
    // Two thousand lines, 10000 bytes, taller than any screen.
    for (int i = 0; i < 2000; ++i) lines += "line\n";
    const std::pair<std::string, std::string> questions[] = {
        {"", ""},
        {"%s%n", "%s%n%d"},
        {"Cube Browser", "<b>bold</b> &amp;"},
        {"Cube Browser", "\r\n\r\n"},
        {"Cube Browser", std::string(60000, 'm')},
        {"Cube Browser", lines},
    };
    for (const auto& [title, message] : questions) {
        SCOPED_TRACE("title \"" + title + "\", message of " + std::to_string(message.size()) + " bytes");
        TNetUpgrader upgrader;
        upgrader.ApplicationTitle = title;
        std::unique_ptr<TNetUpgraderUI> ui = MakeUpgraderDialogs();
        bool shown = false;
        // Qt drops a queued call whose context object is gone. So if the question never opens, the
        // lambda cannot run after this iteration's variables end.
        const QObject scope;  // the answer never outlives this question
        // AskUpgrade blocks in its dialog, so a zero-delay timer fires inside that dialog's event
        // loop.
        QTimer::singleShot(0, &scope, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // ASSERT inside the lambda leaves only the lambda; shown then stays false and the
            // check after AskUpgrade fails.
            ASSERT_NE(dialog, nullptr);
            shown = true;
            EXPECT_TRUE(screen.contains(dialog->frameGeometry())) << "the question is larger than the screen";
            // An empty title is expected to show as "<AppTitle>".
            const std::string shownTitle = title.empty() ? "<AppTitle>" : title;
            // A message that is not empty is set off by a newline on each side. CR becomes a line
            // break, so "\r\n\r\n" is expected as four newlines inside those two.
            std::string text =
                FormatMessage(23, shownTitle.c_str(), message.empty() ? "" : ("\n" + message + "\n").c_str());
            std::replace(text.begin(), text.end(), '\r', '\n');
            bool found = false;
            // Passes if any label of the dialog shows exactly the expected text.
            for (QLabel* l : dialog->findChildren<QLabel*>()) found = found || l->text().toStdString() == text;
            EXPECT_TRUE(found) << "the question's text is not shown as given";
            dialog->accept();
        });
        EXPECT_TRUE(ui->AskUpgrade(upgrader, message));
        EXPECT_TRUE(shown);
    }
    // The wizard's bars hold what a bar can show.
    TNetUpgrader upgrader;
    std::unique_ptr<TNetUpgraderUI> ui = MakeUpgraderDialogs();
    // The wizard is not modal, so it is found afterwards by its title, message 0.
    ui->ShowWizard(upgrader);
    QWidget* wizard = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromStdString(LoadMessage(0))) wizard = w;
    ASSERT_NE(wizard, nullptr);
    // A 65536-character address and file counts of INT_MAX and INT_MIN must not break the wizard.
    ui->WizardFile(NetServer().Url("/" + std::string(65536, 'u')), FormatMessage(9, INT_MAX, INT_MIN));
    const QList<QProgressBar*> bars = wizard->findChildren<QProgressBar*>();
    ASSERT_EQ(bars.size(), 2);
    // 50 comes first so the later 0 is a real change. INT_MIN and -1 must show 0, while 101, 255
    // and INT_MAX must show 100.
    for (const int value : {50, INT_MIN, -1, 0, 100, 101, 255, INT_MAX}) {
        ui->WizardProgress(value, value, FormatMessage(7, kNaN), FormatMessage(8, INT_MAX, INT_MIN, -1));
        for (QProgressBar* bar : bars) EXPECT_EQ(bar->value(), std::clamp(value, 0, 100)) << value;
    }
    // Events are pumped so the closed windows do not linger into the next checks.
    ui->CloseWindows();
    QCoreApplication::processEvents();
    // The password dialog, with file names printf would misread and a user name at its length.
    for (const std::string& name : {std::string(), std::string("%s%n"), std::string(60000, 'f')}) {
        SCOPED_TRACE("file name of " + std::to_string(name.size()) + " bytes");
        TNetUpgrader u;
        // 300 'n' is set, and the dialog must offer the name as stored; after the rejection it
        // must read as 255 'n'.
        u.SetHTTPUsername(std::string(300, 'n'));
        bool shown = false;
        const QObject scope;  // the answer never outlives this dialog
        QTimer::singleShot(0, &scope, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            EXPECT_TRUE(screen.contains(dialog->frameGeometry())) << "the dialog is larger than the screen";
            // The last user name is offered, the password is not.
            const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            ASSERT_EQ(edits.size(), 2);
            EXPECT_EQ(edits[0]->text().toStdString(), u.HTTPUsername());
            EXPECT_EQ(edits[1]->text(), QString());
            EXPECT_EQ(edits[1]->echoMode(), QLineEdit::Password);
            // Rejecting makes AskPassword return false and leaves the stored name unchanged.
            dialog->reject();
        });
        EXPECT_FALSE(ui->AskPassword(u, name));
        EXPECT_TRUE(shown);
        EXPECT_EQ(u.HTTPUsername(), std::string(255, 'n'));
    }
}

// One set of dialogs shows the wizard of the upgrader it is given: the
// wizard of an upgrader before it goes, and Cancel ends the one now shown.
TEST(UpgradeDoors, AWizardShownForAnotherUpgraderEndsThatOne) {
    TNetUpgrader first, second;
    std::vector<std::string> aborted;
    first.OnAborted = [&](TNetUpgrader&) { aborted.push_back("first"); };
    second.OnAborted = [&](TNetUpgrader&) { aborted.push_back("second"); };
    std::unique_ptr<TNetUpgraderUI> ui = MakeUpgraderDialogs();
    // Showing a second upgrader's wizard through the same dialogs must replace the first's,
    // leaving one visible wizard.
    ui->ShowWizard(first);
    ui->ShowWizard(second);
    QCoreApplication::processEvents();
    std::vector<QWidget*> wizards;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromStdString(LoadMessage(0))) wizards.push_back(w);
    ASSERT_EQ(wizards.size(), 1u);
    QPushButton* cancel = nullptr;
    // Cancel is found by its text, message 17.
    for (QPushButton* b : wizards[0]->findChildren<QPushButton*>())
        if (b->text().toStdString() == LoadMessage(17)) cancel = b;
    ASSERT_NE(cancel, nullptr);
    bool asked = false;
    const QObject scope;  // the answer never outlives this test
    // Clicking Cancel opens a confirmation box. The timer is armed before the click so it fires
    // inside that box and answers yes.
    QTimer::singleShot(100, &scope, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = true;
        box->button(QMessageBox::Yes)->click();
    });
    cancel->click();
    QElapsedTimer t;
    t.start();
    while (aborted.empty() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(asked);
    // Only the upgrader whose wizard was shown gets the abort; the replaced one gets none.
    EXPECT_EQ(aborted, std::vector<std::string>{"second"});
    ui->CloseWindows();
    QCoreApplication::processEvents();
}

// The wizard's address line lies in the button face with its text in the
// highlight colour, and its banner is engraved: the text in the shadow
// colour over a copy in the highlight colour one pixel down and right.
TEST(UpgradeDoors, TheWizardsAddressLineAndEngravedBanner) {
    TNetUpgrader upgrader;
    std::unique_ptr<TNetUpgraderUI> ui = MakeUpgraderDialogs();
    ui->ShowWizard(upgrader);
    QWidget* wizard = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromStdString(LoadMessage(0))) wizard = w;
    ASSERT_NE(wizard, nullptr);
    ui->WizardFile("http://example.org/files/cube.zip", "1 / 1");
    const QList<QLineEdit*> edits = wizard->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 1);
    const QPalette p = edits[0]->palette();
    // The address line must use the button face as its background and the highlight colour for its
    // text.
    EXPECT_EQ(p.color(QPalette::Base), p.color(QPalette::Button));
    EXPECT_EQ(p.color(QPalette::Text), p.color(QPalette::Highlight));
    std::vector<QLabel*> banners;
    for (QLabel* l : wizard->findChildren<QLabel*>())
        if (l->text().toStdString() == " " + UpgraderBanner() + " ") banners.push_back(l);
    ASSERT_EQ(banners.size(), 2u);
    // The two labels may be found in either order, so they are ordered by position: the light copy
    // at (38, 288), one pixel down and right of the text at (37, 287).
    if (banners[0]->pos() != QPoint(38, 288)) std::swap(banners[0], banners[1]);
    EXPECT_EQ(banners[0]->pos(), QPoint(38, 288));
    EXPECT_EQ(banners[1]->pos(), QPoint(37, 287));
    EXPECT_EQ(banners[0]->palette().color(QPalette::WindowText), wizard->palette().color(QPalette::Light));
    EXPECT_EQ(banners[1]->palette().color(QPalette::WindowText), wizard->palette().color(QPalette::Dark));
    // the shadow copy lies under the text
    const QObjectList& order = wizard->children();
    // Qt paints later siblings over earlier ones, so the light copy must come earlier among the
    // children to lie underneath.
    EXPECT_LT(order.indexOf(banners[0]), order.indexOf(banners[1]));
    // A picture of the wizard is saved only when CB_SCREENSHOT_DIR is set.
    if (const char* shots = std::getenv("CB_SCREENSHOT_DIR"))
        wizard->grab().save(QString::fromStdString(std::string(shots) + "/upgrade-wizard.png"));
    ui->CloseWindows();
    QCoreApplication::processEvents();
}
