// Every hop of a redirect counts: a request that starts on https follows no
// redirect to plain http, whatever hops would follow it (back to https, on
// another host). Tried on the HTTP client, and on the upgrade as the user
// meets it: the information file and a listed setup each reached through
// such a chain, with the real upgrade program waiting to run the setup.
#include "tests/upgrade/UpgradeFixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::upgrade;
using namespace cb::upgrade::test;

namespace {

// A redirect to target, served over https or over plain http from another
// host name ("localhost": the certificate names 127.0.0.1 only).
std::string SecureHop(const std::string& target, const std::string& name = "") {
    return NetServer().SecureUrl("/redirect" + (name.empty() ? "" : "/" + name) + "?" + Encoded(target));
}
std::string PlainHop(const std::string& target, const std::string& name = "") {
    return "http://localhost:" + std::to_string(NetServer().Port) + "/redirect" + (name.empty() ? "" : "/" + name) +
           "?" + Encoded(target);
}

// A server's address as a message shows it, cut.
std::string Cut(const std::string& address) {
    const std::size_t most = TNetUpgrader::kMaxShownBytes;
    return address.size() <= most ? address : address.substr(0, most) + "\u2026";
}

std::string Joined(const std::vector<std::string>& events) {
    std::string out;
    for (const auto& e : events) out += (out.empty() ? "" : " | ") + e;
    return out;
}

}  // namespace

TEST(RedirectHops, TheHTTPClientFollowsNoRedirectFromHttpsToHttp) {
    const std::string hello = NetServer().SecureUrl("/hello");
    const std::string plainHello = NetServer().Url("/hello");
    struct Case {
        const char* name;
        std::string url;
        std::string refused;  // the plain http address not followed; empty: done
    };
    const Case cases[] = {
        {"https, http, https", SecureHop(PlainHop(hello)), PlainHop(hello)},
        {"https, http", SecureHop(plainHello), plainHello},
        {"https, https, http, https", SecureHop(SecureHop(PlainHop(hello))), PlainHop(hello)},
        {"https, https", SecureHop(hello), ""},
        // Started on http, a chain vouches for nothing: it is followed.
        {"http, https, http", PlainHop(SecureHop(plainHello)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNetHTTP http;
        http.CACertificates = NetServer().CACertificates;
        std::vector<std::string> events;
        http.OnDone = [&](TNetCustomHTTP&, const std::string&, std::int64_t, cb::rtl::TStream*) {
            events.push_back("done");
        };
        http.OnHTTPError = [&](TNetCustomHTTP&, int code, cb::rtl::TStream*) {
            events.push_back("httperror:" + std::to_string(code));
        };
        http.OnHostUnreachable = [&](TNetCustomHTTP&) { events.push_back("unreachable"); };
        http.OnConnLost = [&](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t, cb::rtl::TStream*) {
            events.push_back("connlost");
        };
        http.URL = c.url;
        http.SetWaitThread(true);
        ASSERT_TRUE(http.StartRequest());
        if (c.refused.empty()) {
            EXPECT_EQ(Joined(events), "done") << http.LastError();
            EXPECT_EQ(http.LastFailure(), TNetFailure::nfNone);
            continue;
        }
        // The redirect's own answer is what came; the request says why it went no further.
        EXPECT_EQ(Joined(events), "httperror:302");
        EXPECT_EQ(http.LastFailure(), TNetFailure::nfInsecureRedirect);
        EXPECT_EQ(http.RefusedRedirect(), c.refused);
        EXPECT_NE(http.LastError().find(c.refused), std::string::npos) << http.LastError();
        EXPECT_NE(http.LastError().find("not secure"), std::string::npos) << http.LastError();
    }
}

// The setup of an external-setup upgrade (method 1), listed without a
// checksum, or with its own, reached over https only through a hop over
// plain http: nothing is downloaded from such a chain, the user is told why,
// and the upgrade program never runs the setup.
TEST(RedirectHops, AnUpgradeReachedThroughPlainHttpInstallsNothing) {
#ifndef CB_UPGRADER
    GTEST_FAIL() << "cubebrowser-upgrader is built with the tools";
#endif
    const std::string setup = "#!/bin/sh\necho ran > setup-ran\n";
    const std::string setupUrl = NetServer().SecureUrl("/raw/" + Encoded(setup) + "/setup.sh");
    auto info = [&](const std::string& url, bool checksum) {
        return "#date=3/1/2004\n#method=1\n#message={New}\n#url=" + url + "\n" +
               (checksum ? "#sha256=" + Sha(setup) + "\n" : "");
    };
    struct Case {
        const char* name;
        std::string infoUrl;
        std::vector<std::string> events;
        std::vector<std::string> texts;  // what the user is told
        bool installs;
    };
    const std::string viaPlain = PlainHop(setupUrl);
    const std::string infoText = info(setupUrl, false);
    const std::string infoViaPlain = PlainHop(InfoUrl(infoText));
    const std::vector<Case> cases = {
        {"the information file through http and back",
         SecureHop(infoViaPlain),
         {"no info file"},
         {FormatMessage(38, Cut(SecureHop(infoViaPlain)).c_str(), Cut(infoViaPlain).c_str())},
         false},
        {"the setup through http and back, no checksum",
         InfoUrl(info(SecureHop(viaPlain, "setup.sh"), false)),
         {"lost:setup.sh:0", "aborted"},
         {FormatMessage(39, "setup.sh", Cut(viaPlain).c_str()), FormatMessage(40, "Cube Browser")},
         false},
        {"the setup through http and back, its checksum listed",
         InfoUrl(info(SecureHop(viaPlain, "setup.sh"), true)),
         {"lost:setup.sh:0", "aborted"},
         {FormatMessage(39, "setup.sh", Cut(viaPlain).c_str()), FormatMessage(40, "Cube Browser")},
         false},
        {"both through https hops only",
         SecureHop(InfoUrl(info(SecureHop(setupUrl, "setup.sh"), false))),
         {"file:setup.sh.uTMP", "close"},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSelfUpgrade f;
        f.Method = "1";
        f.Upgrader.OnLostFile = [&](TNetUpgrader&, const std::string& url, int code, bool&) {
            f.Events.push_back("lost:" + GetURLFileName(url.substr(0, url.find('?'))) + ":" + std::to_string(code));
        };
        f.StartProgram();
        f.RunAt(c.infoUrl);
        f.WaitForTheUpgradeProgram();
        if (c.installs) {
            ASSERT_TRUE(WaitFor([&] { return fs::exists(f.Dir / "setup-ran"); }, 20000));
        }
        EXPECT_EQ(f.Events, c.events);
        EXPECT_EQ(f.UI->Texts, c.texts);
        EXPECT_EQ(fs::exists(f.Dir / "setup-ran"), c.installs) << "the setup ran";
        EXPECT_EQ(f.Leftovers(), std::vector<std::string>{});
    }
}
