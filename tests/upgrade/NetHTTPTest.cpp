// The HTTP client against the loopback server: each answer the server can
// give, and the events it must fire, in order.
#include "upgrade/NetHTTP.h"
#include "tests/upgrade/NetTestServer.h"
#include "upgrade/NetUtils.h"

#include "platform/rtl/FileIO.h"
#include "platform/rtl/Strings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace cb::upgrade;
using cb::upgrade::test::NetServer;

namespace {

std::string StreamText(cb::rtl::TStream* s) {
    if (!s) return "<none>";
    std::string text(static_cast<size_t>(s->Size()), '\0');
    s->SetPosition(0);
    if (!text.empty()) s->ReadBuffer(text.data(), text.size());
    return text;
}

// Records the events of one component as short texts.
struct TRecorder {
    // Event texts in the order the client fired them; the expected strings of the cases compare
    // against them joined by Joined.
    std::vector<std::string> Events;
    // Set by the first progress event, so any number of progress calls adds one "progress" entry;
    // a second request on the same recorder therefore shows no second "progress".
    bool SawProgress = false;
    // Last-modified value the header event passed, kept for the cases that check the parsed date.
    cb::rtl::TDateTime LastModified = 0;

    // Replaces every handler it sets on the client; a case that needs its own handler assigns it
    // after Attach, and one that clears a handler (as OutputFiles clears OnHeaderInfo and
    // OnProgress) drops those entries from the record.
    void Attach(TNetHTTP& http) {
        // Leaves the continue flag as given, so the download goes on; the entry carries the status
        // code, e.g. "header:404".
        http.OnHeaderInfo = [this](TNetCustomHTTP& h, const std::string&, const std::string&, const std::string&,
                                   const std::string&, std::int64_t, cb::rtl::TDateTime, cb::rtl::TDateTime lm,
                                   cb::rtl::TDateTime, bool&) {
            LastModified = lm;
            Events.push_back("header:" + std::to_string(h.StatusCode()));
        };
        http.OnProgress = [this](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t, int, int,
                                 std::uint8_t, float, cb::rtl::TStream*) {
            if (!SawProgress) Events.push_back("progress");
            SawProgress = true;
        };
        // Size and body text together, e.g. "done:11:hello world" for an 11-byte answer.
        http.OnDone = [this](TNetCustomHTTP&, const std::string&, std::int64_t size, cb::rtl::TStream* s) {
            Events.push_back("done:" + std::to_string(size) + ":" + StreamText(s));
        };
        // Announced size first, then bytes read: "connlost:100:50" means 100 announced and 50
        // came; without an announced length the size is 0, as in "connlost:0:8".
        http.OnConnLost = [this](TNetCustomHTTP&, const std::string&, std::int64_t size, std::int64_t read,
                                 cb::rtl::TStream*) {
            Events.push_back("connlost:" + std::to_string(size) + ":" + std::to_string(read));
        };
        // Status code and the error body the server sent, e.g. "httperror:404:not here".
        http.OnHTTPError = [this](TNetCustomHTTP&, int code, cb::rtl::TStream* s) {
            Events.push_back("httperror:" + std::to_string(code) + ":" + StreamText(s));
        };
        http.OnHostUnreachable = [this](TNetCustomHTTP&) { Events.push_back("unreachable"); };
        http.OnAnyError = [this](TNetCustomHTTP&) { Events.push_back("anyerror"); };
        http.OnDoneInterrupted = [this](TNetCustomHTTP&) { Events.push_back("interrupted"); };
        http.OnAborted = [this](TNetCustomHTTP&) { Events.push_back("aborted"); };
    }
    // Joins the entries with " | ": {"a","b"} gives "a | b", and no entries give "".
    std::string Joined() const {
        std::string out;
        for (const auto& e : Events) out += (out.empty() ? "" : " | ") + e;
        return out;
    }
};

// Runs the Qt event loop for about ms milliseconds, at most 5 ms per processEvents call, so events
// of a client that does not wait for its thread reach their handlers.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

// Each case uses a fresh client and recorder; with the wait for the thread on, the events have all
// fired when StartRequest returns, so they are checked at once without pumping. A redirect (/302)
// ends like /hello, and a refused redirect (/to-file-scheme) fires no header event at all.
TEST(NetHTTP, AnswersAndTheirEvents) {
    const auto& server = NetServer();
    struct Case {
        std::string path;
        std::string events;
    } cases[] = {
        {"/hello", "header:200 | progress | done:11:hello world"},
        {"/404", "header:404 | progress | anyerror | httperror:404:not here"},
        {"/302", "header:200 | progress | done:11:hello world"},
        {"/chunked", "header:200 | progress | done:8:abcdefgh"},
        {"/chunked-truncated", "header:200 | progress | anyerror | connlost:0:8"},
        {"/close", "header:200 | progress | done:5000:" + std::string(5000, 'x')},
        {"/close-truncated", "header:200 | progress | anyerror | connlost:0:5000"},
        {"/truncated", "header:200 | progress | anyerror | connlost:100:50"},
        {"/nolength", "header:200 | progress | done:3000:" + std::string(3000, 'n')},
        // a Content-Length beyond what memory may hold is refused before reading
        {"/huge", "header:200 | anyerror | connlost:100000000000:0"},
        // redirects go to http and https only
        {"/to-file-scheme", "anyerror | httperror:302:<none>"},
    };
    for (const auto& c : cases) {
        TNetHTTP http;
        TRecorder rec;
        rec.Attach(http);
        http.URL = server.Url(c.path);
        http.SetWaitThread(true);
        ASSERT_TRUE(http.StartRequest());
        // On failure the message adds LastError; the following check holds LastError empty exactly
        // when the last event starts with "done:" (rfind at position 0 is a prefix test), so
        // "/huge" must leave a message and "/hello" none.
        EXPECT_EQ(rec.Joined(), c.events) << c.path << " (" << http.LastError() << ")";
        // Every failure says what it was; only a request that is done says nothing.
        EXPECT_EQ(http.LastError().empty(), rec.Events.back().rfind("done:", 0) == 0)
            << c.path << ": " << http.LastError();
    }
}

// The port is closed, so the connection fails: the general error comes first, then the specific
// one.
TEST(NetHTTP, UnreachableHostAndBusyComponent) {
    TNetHTTP http;
    TRecorder rec;
    rec.Attach(http);
    http.URL = "127.0.0.1:" + std::to_string(test::ClosedPort()) + "/x";  // no scheme: http:// is assumed
    http.SetWaitThread(true);
    ASSERT_TRUE(http.StartRequest());
    EXPECT_EQ(rec.Joined(), "anyerror | unreachable");

    // Without the wait StartRequest returns while /slow still runs, which is what lets the second
    // start be refused.
    http.SetWaitThread(false);
    http.URL = NetServer().Url("/slow");
    ASSERT_TRUE(http.StartRequest());
    EXPECT_FALSE(http.StartRequest());  // one request at a time
    // Ends the running request before the client goes out of scope.
    http.Abort();
}

// A body that drips (two bytes a second, too fast to stall) ends at the
// request's deadline as a stalled transfer does: a lost connection, said.
TEST(NetHTTP, ADrippingBodyEndsAtItsDeadline) {
    // The server drips at two bytes a second, so only TotalTimeoutSeconds, set to 2, can end the
    // request; the loop pumps events until the client is idle, giving up after 20 seconds.
    TNetHTTP http;
    TRecorder rec;
    rec.Attach(http);
    http.URL = NetServer().Url("/drip");
    http.TotalTimeoutSeconds = 2;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(http.StartRequest());
    while (http.IsBusy() && t.elapsed() < 20000) Pump(20);
    ASSERT_FALSE(http.IsBusy()) << "still dripping after 20 seconds";
    // Gives events still queued when the client turned idle a moment to be delivered before they
    // are checked.
    Pump(50);
    // Well under 10 seconds shows the 2-second deadline, not the end of the drip, stopped the
    // transfer.
    EXPECT_LT(t.elapsed(), 10000);
    ASSERT_GE(rec.Events.size(), 2u) << rec.Joined();
    EXPECT_EQ(rec.Events[rec.Events.size() - 2], "anyerror") << rec.Joined();
    // Only the announced 1000 is fixed; how many bytes came before the deadline depends on timing,
    // so the read count is not checked.
    EXPECT_EQ(rec.Events.back().rfind("connlost:1000:", 0), 0u) << rec.Joined();
    EXPECT_EQ(http.LastError(), "The transfer stalled: it was not done within 2 seconds");
}

// /headers answers with the request's own headers and /echo with its content type and body, so
// each case looks for text in the answer. A start of 100 with an end of 0 gives the open range
// "bytes=100-", 5 and 9 give "bytes=5-9", and 0 and 0 send no Range; the trailing "\n" proves
// nothing follows the numbers.
TEST(NetHTTP, RequestShape) {
    const auto& server = NetServer();
    struct Case {
        std::string path, post;
        std::int64_t start, end;
        bool cache;
        std::vector<std::string> bodyHas, bodyHasNot;
    } cases[] = {
        {"/headers", "", 100, 0, true, {"Range: bytes=100-\n", "Accept: text/html, */*"}, {"no-cache"}},
        {"/headers", "", 0, 0, false, {"Cache-Control: no-cache", "Pragma: no-cache"}, {"Range"}},
        {"/headers", "", 5, 9, true, {"Range: bytes=5-9\n"}, {}},
        {"/echo",
         "sName=Ann+Lee&sEmail=a%40b.example",
         0,
         0,
         true,
         {"application/x-www-form-urlencoded\nsName=Ann+Lee&sEmail=a%40b.example"},
         {}},
    };
    for (const auto& c : cases) {
        TNetHTTP http;
        std::string body;
        http.OnDone = [&](TNetCustomHTTP&, const std::string&, std::int64_t, cb::rtl::TStream* s) {
            body = StreamText(s);
        };
        http.URL = server.Url(c.path);
        http.POSTData = c.post;
        http.Range.StartRange = c.start;
        http.Range.EndRange = c.end;
        http.UseCache = c.cache;
        http.SetWaitThread(true);
        // The result is not checked; if OnDone never fires the body stays empty and every bodyHas
        // check fails.
        http.StartRequest();
        for (const auto& s : c.bodyHas)
            EXPECT_NE(body.find(s), std::string::npos) << c.path << ": " << s << "\n" << body;
        for (const auto& s : c.bodyHasNot) EXPECT_EQ(body.find(s), std::string::npos) << c.path << ": " << s;
    }
}

// A post names its body's type once: the form type, or the caller's own
// when AddHeaders gives one (two would leave the server to guess).
TEST(NetHTTP, APostSendsOneContentType) {
    // One Content-Type is expected per post: the form type when no header is added, else the
    // caller's. The third case shows the added header is found whatever the case of its name and
    // alongside other added headers.
    auto& server = NetServer();
    struct TCase {
        std::vector<std::string> Added;
        std::string Type;
    } cases[] = {
        {{}, "application/x-www-form-urlencoded"},
        {{"Content-Type: application/json"}, "application/json"},
        {{"X-Note: a", "content-TYPE: text/plain"}, "text/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TNetHTTP http;
        std::string body;
        http.OnDone = [&](TNetCustomHTTP&, const std::string&, std::int64_t, cb::rtl::TStream* s) {
            body = StreamText(s);
        };
        http.URL = server.Url("/headers");
        http.POSTData = "{}";
        // Each added header is a whole "Name: value" line.
        for (const auto& h : c.Added) http.AddHeaders.Add(h);
        http.SetWaitThread(true);
        http.StartRequest();
        // Collects the values of Content-Type lines from the echoed headers, which end at the
        // first empty line; the name is matched lowercased, and substr(14) skips "content-type:"
        // and the space after it, so "Content-Type: application/json" gives "application/json".
        std::vector<std::string> types;
        std::istringstream in(body);
        for (std::string line; std::getline(in, line) && !line.empty();)
            if (cb::rtl::LowerCase(line).rfind("content-type:", 0) == 0) types.push_back(line.substr(14));
        EXPECT_EQ(types, std::vector<std::string>{c.Type}) << body;
    }
}

// Both paths serve 1024 bytes and both requests ask from byte 100 on.
TEST(NetHTTP, RangesAnsweredOrIgnored) {
    for (std::string path : {"/range", "/range-ignored"}) {
        TNetHTTP http;
        std::string body;
        int status = 0;
        http.OnDone = [&](TNetCustomHTTP& h, const std::string&, std::int64_t, cb::rtl::TStream* s) {
            body = StreamText(s);
            status = h.StatusCode();
        };
        http.URL = NetServer().Url(path);
        http.Range.StartRange = 100;
        http.SetWaitThread(true);
        http.StartRequest();
        if (path == "/range") {
            // A server that honours the range answers 206 with 1024 − 100 = 924 bytes; the first
            // byte checked equals 100, where the requested range begins.
            EXPECT_EQ(status, 206);
            ASSERT_EQ(body.size(), 924u);
            EXPECT_EQ(static_cast<unsigned char>(body[0]), 100);
        } else {
            // A server that ignores the range answers 200 with all 1024 bytes, and the client
            // delivers them rather than failing.
            EXPECT_EQ(status, 200);  // the caller sees from the status that the whole file came
            EXPECT_EQ(body.size(), 1024u);
        }
    }
}

// Four clients: one that logs in, one with no handler, one with an overlong realm, and one whose
// handler keeps giving wrong credentials.
TEST(NetHTTP, PasswordRequestAndRetry) {
    {
        TNetHTTP http;
        TRecorder rec;
        rec.Attach(http);
        std::string realm;
        // Setting credentials and again to true retries the request; the 401 answer itself fires
        // no header event, so "password" comes straight before "header:200".
        http.OnPasswordRequest = [&](TNetCustomHTTP& h, const std::string& r, bool& again) {
            realm = r;
            rec.Events.push_back("password");
            h.SetUsername("u");
            h.SetPassword("p");
            again = true;
        };
        http.URL = NetServer().Url("/auth");
        http.SetWaitThread(true);
        http.StartRequest();
        // The realm reaches the handler with its inner quotes kept.
        EXPECT_EQ(realm, "Cube \"Test\" Realm");
        EXPECT_EQ(rec.Joined(), "password | header:200 | progress | done:6:secret");
    }
    {
        // Without a handler the 401 goes through the ordinary events, ending in an HTTP error and
        // a LastError naming the status.
        TNetHTTP http;  // no handler: the 401 is reported like any other status
        TRecorder rec;
        rec.Attach(http);
        http.URL = NetServer().Url("/auth");
        http.SetWaitThread(true);
        http.StartRequest();
        EXPECT_EQ(rec.Joined(), "header:401 | progress | anyerror | httperror:401:login first");
        EXPECT_EQ(http.LastError(), "The server answered with status 401");
    }
    {
        TNetHTTP http;  // a realm of 20,000 characters is shortened for the prompt
        std::string realm;
        // This handler leaves again false, so no retry follows and the 401 stands.
        http.OnPasswordRequest = [&](TNetCustomHTTP&, const std::string& r, bool&) { realm = r; };
        http.URL = NetServer().Url("/auth-long-realm");
        http.SetWaitThread(true);
        http.StartRequest();
        // A realm is cut to kMaxRealmBytes bytes with an ellipsis added.
        EXPECT_EQ(realm, std::string(kMaxRealmBytes, 'R') + "\u2026");
        EXPECT_EQ(http.LastError(), "The server answered with status 401");
    }
    {
        // The retries are bounded: the handler is asked no more than six times and the request
        // ends in the 401 error.
        TNetHTTP http;  // a handler that keeps saying "again" with wrong credentials ends
        TRecorder rec;
        rec.Attach(http);
        int asked = 0;
        http.OnPasswordRequest = [&](TNetCustomHTTP& h, const std::string&, bool& again) {
            ++asked;
            h.SetUsername("u");
            h.SetPassword("wrong");
            again = true;
        };
        http.URL = NetServer().Url("/auth");
        http.SetWaitThread(true);
        http.StartRequest();
        EXPECT_LE(asked, 6);
        EXPECT_EQ(rec.Events.back(), "httperror:401:login first");
    }
}

// The request goes through the loopback proxy, which wants its own credentials before it forwards.
TEST(NetHTTP, ProxyWithAuthentication) {
    TNetHTTP http;
    TRecorder rec;
    rec.Attach(http);
    http.Proxy.AccessType = TNetHTTPAccessType::atUseProxy;
    http.Proxy.ProxyServer = "127.0.0.1";
    http.Proxy.ProxyPort = NetServer().ProxyPort;
    // Cleared so the loopback address is sent through the proxy at all.
    http.Proxy.ProxyBypass = "";  // the default bypasses 127.0.0.1
    http.OnProxyAuthenticationRequest = [&](TNetCustomHTTP&, std::string& user, std::string& pass, bool& again) {
        rec.Events.push_back("proxyauth");
        user = "pu";
        pass = "pp";
        again = true;
    };
    http.URL = NetServer().Url("/hello");
    http.SetWaitThread(true);
    http.StartRequest();
    // Four entries: the proxy login, header, progress and done; "via proxy" in the body shows the
    // proxy served the answer.
    ASSERT_EQ(rec.Events.size(), 4u) << rec.Joined();
    EXPECT_EQ(rec.Events[0], "proxyauth");
    EXPECT_EQ(rec.Events[3].rfind("done:", 0), 0u);
    EXPECT_NE(rec.Events[3].find("hello world via proxy"), std::string::npos);
}

// This handler replaces the recorder's header handler, so no "header" entry appears; clearing the
// continue flag stops the request, leaving "interrupted" as its only event.
TEST(NetHTTP, HeaderInfoCanStopTheDownload) {
    TNetHTTP http;
    TRecorder rec;
    rec.Attach(http);
    http.OnHeaderInfo = [&](TNetCustomHTTP&, const std::string&, const std::string&, const std::string&,
                            const std::string&, std::int64_t, cb::rtl::TDateTime, cb::rtl::TDateTime lm,
                            cb::rtl::TDateTime, bool& cont) {
        rec.LastModified = lm;
        cont = false;
    };
    http.URL = NetServer().Url("/hello");
    http.SetWaitThread(true);
    http.StartRequest();
    EXPECT_EQ(rec.Joined(), "interrupted");
    EXPECT_NEAR(rec.LastModified, ParseHTTPDate("Tue, 15 Nov 1994 08:12:31 GMT"), 1e-9);
    // A value this large shows a parsed date came through and not the default 0.
    EXPECT_GT(rec.LastModified, 34000.0);
}

TEST(NetHTTP, OutputFiles) {
    auto dir = std::filesystem::temp_directory_path() / ("cb-net-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = (dir / "out.txt").string();
    struct Case {
        std::string path, target, events, content;
    } cases[] = {
        // bodies with and without a length go to the file
        {"/hello", file, "done:11:<none>", "hello world"},
        {"/nolength", file, "done:3000:<none>", std::string(3000, 'n')},
        // a broken download leaves what was there
        {"/truncated", file, "anyerror | connlost:100:50", std::string(3000, 'n')},
        {"/404", file, "anyerror | httperror:404:not here", std::string(3000, 'n')},
        // a file that cannot be created ends with an error alone
        {"/hello", (dir / "missing" / "out.txt").string(), "anyerror", ""},
    };
    for (const auto& c : cases) {
        TNetHTTP http;
        TRecorder rec;
        rec.Attach(http);
        http.OnHeaderInfo = nullptr;
        http.OnProgress = nullptr;
        http.URL = NetServer().Url(c.path);
        http.OutputFileName = c.target;
        http.SetWaitThread(true);
        http.StartRequest();
        EXPECT_EQ(rec.Joined(), c.events) << c.path;
        // An empty expected content, as for a file in a directory that does not exist, skips the
        // file check.
        if (!c.content.empty()) {
            std::ifstream in(c.target, std::ios::binary);
            std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(got, c.content) << c.path;
        }
    }
    // Exactly one entry, out.txt, may remain, so any temporary file a download used must be gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "temporary files left behind";
    std::filesystem::remove_all(dir);
}

// A body sent compressed in transfer is decoded by the transfer, asked for
// or not: 4 GiB of zeros in 4 KB stop at the size allowed, in memory and in
// a file, and the error says the answer was too large.
TEST(NetHTTP, AnswersLargerThanAllowedStopAtTheLimit) {
    // /gzip-bomb sends a compressed body that expands far beyond 1 MiB; both runs limit the answer
    // to 1 << 20 = 1048576 bytes, once in memory through MaxMemorySize and once in a file through
    // MaxFileSize.
    auto dir = std::filesystem::temp_directory_path() / ("cb-net-bomb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "to a file" : "in memory");
        TNetHTTP http;
        TRecorder rec;
        rec.Attach(http);
        http.OnProgress = nullptr;
        http.URL = NetServer().Url("/gzip-bomb");
        if (toFile) {
            http.OutputFileName = (dir / "bomb.bin").string();
            http.MaxFileSize = 1 << 20;
        } else {
            http.MaxMemorySize = 1 << 20;
        }
        http.SetWaitThread(true);
        http.StartRequest();
        // No progress entry, and the read count stops exactly at the 1048576-byte limit with no
        // length announced.
        EXPECT_EQ(rec.Joined(), "header:200 | anyerror | connlost:0:1048576");
        EXPECT_EQ(http.LastError(), "The answer is larger than 1048576 bytes");
    }
    // The directory must be empty: the over-large answer keeps neither bomb.bin nor a temporary
    // file.
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "a file or a temporary file left behind";
    std::filesystem::remove_all(dir);
}

// Both clients run without waiting for their thread, so events arrive only while Pump runs the
// event loop.
TEST(NetHTTP, AbortAndDestroyWhileRunning) {
    {
        TNetHTTP http;
        TRecorder rec;
        rec.Attach(http);
        http.URL = NetServer().Url("/slow");
        ASSERT_TRUE(http.StartRequest());
        QElapsedTimer t;
        t.start();
        while (!rec.SawProgress && t.elapsed() < 5000) Pump(10);
        ASSERT_TRUE(rec.SawProgress);
        http.Abort();
        // The client is idle as soon as Abort returns; OnAborted still arrives through the event
        // loop, and nothing follows it.
        EXPECT_FALSE(http.IsBusy());
        Pump(300);
        EXPECT_EQ(rec.Joined(), "header:200 | progress | aborted");
    }
    {
        // The recorder is declared before the client so it outlives it: the client's handlers
        // point at the recorder and still fire while the client is destroyed.
        TRecorder rec;
        auto http = std::make_unique<TNetHTTP>();
        rec.Attach(*http);
        http->URL = NetServer().Url("/slow");
        http->StartRequest();
        Pump(250);
        http.reset();  // aborted as it goes (OnAborted), then no event reaches the freed component
        ASSERT_FALSE(rec.Events.empty());
        EXPECT_EQ(rec.Events.back(), "aborted");
        size_t seen = rec.Events.size();
        // After 300 ms more of events no entry is added: nothing reaches the freed client.
        Pump(300);
        EXPECT_EQ(rec.Events.size(), seen);
    }
    // All background worker threads must have ended within 5 seconds.
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// Cookies that a server sets come back with the later requests of every
// client that uses cookies, as a browser keeps them; a client without
// cookies neither keeps nor sends them.
TEST(NetHTTP, CookiesOutliveTheirRequest) {
    // Each call uses a new client, so a cookie that comes back on a later call was kept beyond the
    // client that received it.
    auto get = [](const std::string& path, bool useCookies) {
        TNetHTTP http;
        std::string body;
        http.OnDone = [&](TNetCustomHTTP&, const std::string&, std::int64_t, cb::rtl::TStream* s) {
            body = StreamText(s);
        };
        http.URL = NetServer().Url(path);
        http.UseCookies = useCookies;
        http.SetWaitThread(true);
        http.StartRequest();
        return body;
    };
    // A cookie set for a client without cookies is not kept: a later client with cookies does not
    // send kept=no.
    EXPECT_EQ(get("/set-cookie?kept=no", false), "set");
    EXPECT_EQ(get("/headers", true).find("kept=no"), std::string::npos);
    EXPECT_EQ(get("/set-cookie?kept=yes", true), "set");
    EXPECT_NE(get("/headers", true).find("Cookie: kept=yes"), std::string::npos);
    EXPECT_EQ(get("/headers", false).find("kept=yes"), std::string::npos);
}

// OnAborted may free the client or start its next request: the abort is
// over by then, and the next request runs to its own end.
TEST(NetHTTP, OnAbortedMayFreeTheClientOrStartTheNext) {
    // The client is a raw pointer because in the freeing case OnAborted deletes it and sets it to
    // null; the closing delete then does nothing for null and frees the client in the other case.
    for (const bool frees : {true, false}) {
        SCOPED_TRACE(frees ? "frees the client" : "starts the next request");
        TRecorder rec;
        auto* http = new TNetHTTP;
        rec.Attach(*http);
        http->OnAborted = [&](TNetCustomHTTP& h) {
            rec.Events.push_back("aborted");
            if (frees) {
                delete http;
                http = nullptr;
            } else {
                h.URL = NetServer().Url("/hello");
                EXPECT_TRUE(h.StartRequest());
            }
        };
        http->URL = NetServer().Url("/slow");
        ASSERT_TRUE(http->StartRequest());
        QElapsedTimer t;
        t.start();
        while (!rec.SawProgress && t.elapsed() < 5000) Pump(10);
        // The loop checks the pointer before IsBusy, since the handler may have freed the client.
        http->Abort();
        while (http && http->IsBusy() && t.elapsed() < 10000) Pump(10);
        Pump(50);
        // The second request shows no "progress" because SawProgress is already set from the
        // first.
        EXPECT_EQ(rec.Joined(), frees ? "header:200 | progress | aborted"
                                      : "header:200 | progress | aborted | header:200 | done:11:hello world");
        delete http;
    }
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// Progress comes once per buffer: no step reads more than TransferBufferSize
// bytes (a size below 255 counts as 255), with or without an announced length.
TEST(NetHTTP, ProgressComesOncePerBuffer) {
    // A requested size below 255 is raised to 255, so 100 gives 255 while 1000 and 4096 stay as
    // asked. /close sends 5000 bytes and /range-ignored 1024.
    struct TCase {
        int Asked, Buffer;
        const char* Path;
        std::int64_t Size;
    } cases[] = {
        {100, 255, "/close", 5000},
        {1000, 1000, "/close", 5000},
        {300, 300, "/range-ignored", 1024},
        {4096, 4096, "/range-ignored", 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Path) + ", buffer " + std::to_string(c.Asked));
        TNetHTTP http;
        http.SetTransferBufferSize(c.Asked);
        EXPECT_EQ(http.TransferBufferSize(), c.Buffer);
        std::vector<std::int64_t> reads;
        http.OnProgress = [&](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t read, int, int,
                              std::uint8_t, float, cb::rtl::TStream* s) {
            reads.push_back(read);
            // The stream always holds exactly what was read so far.
            EXPECT_EQ(s->Size(), read);
        };
        http.URL = NetServer().Url(c.Path);
        http.SetWaitThread(true);
        ASSERT_TRUE(http.StartRequest());
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.back(), c.Size);
        // Reads are counts so far, so there are at least ceil(size / buffer) of them: 5000 bytes
        // in 255-byte steps need (5000 + 254) / 255 = 20.
        EXPECT_GE(static_cast<std::int64_t>(reads.size()), (c.Size + c.Buffer - 1) / c.Buffer);
        std::int64_t before = 0;
        for (const std::int64_t read : reads) {
            EXPECT_GT(read, before);
            EXPECT_LE(read - before, c.Buffer);
            before = read;
        }
    }
}

// A handler may free the component that called it: nothing of the freed
// component is touched after, and no later event comes (but OnAborted, as
// a client freed while its request runs aborts it).
TEST(NetHTTP, AHandlerThatFreesTheClientEndsItsRequest) {
    // Each case frees the client from one event's handler: the events that come while a request
    // runs (password, proxy, header, progress) must be followed by "aborted", and those at a
    // request's end (anyerror, done) by nothing, so the 404 case records no httperror after
    // anyerror.
    struct Case {
        const char* name;
        const char* path;
        bool proxy;
        std::string events;
    } cases[] = {
        // freed while the request runs: it is aborted as the client goes
        {"password", "/auth", false, "password | aborted"},
        {"proxy", "/hello", true, "proxy | aborted"},
        {"header", "/hello", false, "header:200 | aborted"},
        {"progress", "/slow", false, "header:200 | progress | aborted"},
        {"anyerror", "/404", false, "header:404 | progress | anyerror"},
        {"done", "/hello", false, "header:200 | progress | done:11:hello world"},
    };
    for (const auto& c : cases) {
        TRecorder rec;
        auto* http = new TNetHTTP;
        rec.Attach(*http);
        const std::string name = c.name;
        // Frees the client only for the event this case names, first checking the handler was
        // called by that very client; http is captured by reference so the freeing is visible
        // outside.
        auto freeIt = [&http, name](TNetCustomHTTP& sender, const std::string& event) {
            if (event == name) {
                EXPECT_EQ(&sender, http);
                delete http;
                http = nullptr;
            }
        };
        // The recorder's handlers are copied before being wrapped, so each event is recorded first
        // and only then may free the client.
        auto header = http->OnHeaderInfo;
        http->OnHeaderInfo = [=](TNetCustomHTTP& h, const std::string& raw, const std::string& type,
                                 const std::string& language, const std::string& encoding, std::int64_t length,
                                 cb::rtl::TDateTime date, cb::rtl::TDateTime modified, cb::rtl::TDateTime expires,
                                 bool& cont) {
            header(h, raw, type, language, encoding, length, date, modified, expires, cont);
            freeIt(h, "header");
        };
        auto progress = http->OnProgress;
        http->OnProgress = [=](TNetCustomHTTP& h, const std::string& type, std::int64_t size, std::int64_t read,
                               int elapsed, int left, std::uint8_t percent, float rate, cb::rtl::TStream* s) {
            progress(h, type, size, read, elapsed, left, percent, rate, s);
            freeIt(h, "progress");
        };
        auto anyError = http->OnAnyError;
        http->OnAnyError = [=](TNetCustomHTTP& h) {
            anyError(h);
            freeIt(h, "anyerror");
        };
        auto done = http->OnDone;
        http->OnDone = [=](TNetCustomHTTP& h, const std::string& type, std::int64_t size, cb::rtl::TStream* s) {
            done(h, type, size, s);
            freeIt(h, "done");
        };
        // The recorder has no password handler, so this one records "password" itself.
        http->OnPasswordRequest = [&rec, freeIt](TNetCustomHTTP& h, const std::string&, bool& again) {
            rec.Events.push_back("password");
            h.SetUsername("u");
            h.SetPassword("p");
            again = true;
            freeIt(h, "password");
        };
        if (c.proxy) {
            http->Proxy.AccessType = TNetHTTPAccessType::atUseProxy;
            http->Proxy.ProxyServer = "127.0.0.1";
            http->Proxy.ProxyPort = NetServer().ProxyPort;
            http->Proxy.ProxyBypass = "";
            http->OnProxyAuthenticationRequest = [&rec, freeIt](TNetCustomHTTP& h, std::string& user, std::string& pass,
                                                                bool& again) {
                rec.Events.push_back("proxy");
                user = "pu";
                pass = "pp";
                again = true;
                freeIt(h, "proxy");
            };
        }
        http->URL = NetServer().Url(c.path);
        http->SetWaitThread(true);
        http->StartRequest();
        Pump(200);
        // Null in every case shows the handler did free the client; the delete after does nothing
        // then.
        EXPECT_EQ(http, nullptr) << c.name;
        EXPECT_EQ(rec.Joined(), c.events) << c.name;
        delete http;
    }
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// Abort from an event of a request's end ends that request's events there:
// one outcome at most, and no OnAborted for a request that is over. The
// client is idle in them, so the next request may start from OnDone.
TEST(NetHTTP, TheEventsOfARequestsEndSeeAnIdleClient) {
    {
        // The client must be idle in OnAnyError ("anyerror", not "anyerror busy"), and Abort there
        // ends the request's events: no httperror follows and no OnAborted, as the request is
        // already over.
        TNetHTTP http;
        TRecorder rec;
        rec.Attach(http);
        http.OnAnyError = [&](TNetCustomHTTP& h) {
            rec.Events.push_back(h.IsBusy() ? "anyerror busy" : "anyerror");
            h.Abort();
        };
        http.URL = NetServer().Url("/404");
        http.SetWaitThread(true);
        http.StartRequest();
        Pump(100);
        EXPECT_EQ(rec.Joined(), "header:404 | progress | anyerror");
    }
    {
        // OnDone first aborts, which does nothing for a request that is over, then starts the same
        // request again; starts counts the done events and stops the restarting after the first.
        TNetHTTP http;
        TRecorder rec;
        rec.Attach(http);
        int starts = 0;
        http.OnDone = [&](TNetCustomHTTP& h, const std::string&, std::int64_t size, cb::rtl::TStream*) {
            rec.Events.push_back(std::string(h.IsBusy() ? "done busy:" : "done:") + std::to_string(size));
            if (starts++ == 0) {
                h.Abort();  // the request is over: nothing to abort
                EXPECT_TRUE(h.StartRequest());
            }
        };
        http.URL = NetServer().Url("/hello");
        http.SetWaitThread(true);
        http.StartRequest();
        QElapsedTimer t;
        t.start();
        while (starts < 2 && t.elapsed() < 5000) Pump(10);
        // The repeated request shows no "progress" because SawProgress is already set.
        EXPECT_EQ(rec.Joined(), "header:200 | progress | done:11 | header:200 | done:11");
    }
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// Without an announced length nothing is done in per cent, and the time
// left is the time gone, negated.
TEST(NetHTTP, ProgressFiguresWithoutALength) {
    // /drip-nolength sends no length; the figures are checked once, at the first progress call one
    // second or more in, so the rate divides by a nonzero time.
    TNetHTTP http;
    bool seen = false;
    http.OnProgress = [&](TNetCustomHTTP& h, const std::string&, std::int64_t size, std::int64_t read, int elapsed,
                          int left, std::uint8_t percent, float rate, cb::rtl::TStream*) {
        if (seen || elapsed < 1) return;
        seen = true;
        EXPECT_EQ(size, 0);
        EXPECT_EQ(percent, 0);
        EXPECT_EQ(left, -elapsed);
        // The rate is in KiB per second: 2048 bytes read after 2 seconds gives 1.0.
        EXPECT_FLOAT_EQ(rate, static_cast<float>(read / 1024.0) / static_cast<float>(elapsed));
        // Aborting from the handler ends the drip once the figures are checked.
        h.Abort();
    };
    http.URL = NetServer().Url("/drip-nolength");
    ASSERT_TRUE(http.StartRequest());
    QElapsedTimer t;
    t.start();
    while (!seen && t.elapsed() < 10000) Pump(10);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
}

// The figures of a long answer whose bytes come slowly stay true: the time
// left is held to what an int counts.
TEST(NetHTTP, ProgressFiguresOfAHugeSlowAnswer) {
    // /drip-huge announces 100000000000 bytes; written to a file with a limit of 2^40 bytes, the
    // announced size is accepted, whereas /huge into memory is refused.
    auto dir = std::filesystem::temp_directory_path() / ("cb-net-huge-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TNetHTTP http;
    http.OutputFileName = (dir / "huge.bin").string();
    http.MaxFileSize = std::int64_t(1) << 40;
    bool seen = false;
    http.OnProgress = [&](TNetCustomHTTP& h, const std::string&, std::int64_t size, std::int64_t read, int elapsed,
                          int left, std::uint8_t percent, float, cb::rtl::TStream*) {
        if (seen || elapsed < 1) return;
        seen = true;
        EXPECT_EQ(size, 100000000000LL);
        EXPECT_EQ(percent, 0);
        // The time left follows the read rate: 10 bytes after 1 second give round(1e11 / 10 × 1) −
        // 1, about 1e10, beyond INT_MAX, so the reported time left is held at INT_MAX.
        const double expected = std::round(double(size) / double(read) * elapsed) - elapsed;
        EXPECT_GT(expected, double(INT_MAX));
        EXPECT_EQ(left, INT_MAX) << read << " bytes in " << elapsed << " s";
        h.Abort();
    };
    http.URL = NetServer().Url("/drip-huge");
    ASSERT_TRUE(http.StartRequest());
    QElapsedTimer t;
    t.start();
    while (!seen && t.elapsed() < 10000) Pump(10);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000));
    std::filesystem::remove_all(dir);
}
