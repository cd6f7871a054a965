// Servers that misbehave: down, slow, web pages, faults, truncated and
// hostile XML, passwords. Every failure is an error naming the server, in
// bounded time.
#include "olap/engine/OlapError.h"
#include "olap/xmla/XmlaProvider.h"
#include "olap/xmla/XmlaSession.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/xmla/XmlaTestServers.h"
#include "tests/xmla/XmlaTestSupport.h"

#include <QString>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

using namespace cb::olap;
using namespace cbtest::xmla;

namespace {

// Limits for the duration of a test: a small answer size, and times that a
// loaded machine meets (the cases about time set their own).
class XmlaFault : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = xmla::GetServerLimits();
        xmla::ServerLimits limits = FSaved;
        limits.connectTimeoutMs = 2000;
        limits.discoverTimeoutMs = 10000;
        limits.executeTimeoutMs = 10000;
        limits.maxAnswerBytes = 1 << 20;
        limits.maxDiscoverAnswerBytes = 1 << 20;
        xmla::SetServerLimits(limits);
        xmla::ForgetPasswords();
    }
    void TearDown() override {
        xmla::SetServerLimits(FSaved);
        xmla::SetPasswordRequest(nullptr);
        xmla::ForgetPasswords();
    }
    xmla::ServerLimits FSaved;
};

}  // namespace

TEST_F(XmlaFault, EveryFailureNamesTheServerAndWhatWentWrong) {
    struct Case {
        std::string path;
        std::string what;  // after "The analysis server <address> "
        int timeoutMs = 10000;
    } cases[] = {
        {"/slow", "did not answer within 1 second", 1000},
        {"/trickle", "did not finish its answer within 1 second", 1000},
        {"/html", "answered with a web page (HTTP 200), not with XMLA: is this the address of the server's XMLA "
                  "service?"},
        {"/notfound", "answered HTTP 404 instead of an XMLA answer"},
        {"/fault", "reports: The cube is being processed: try again later"},
        {"/fault500", "reports: The cube is being processed: try again later"},
        {"/dripfault", "reports: The cube is being processed: try again later"},
        {"/messages", "reports: Query timed out on the server"},
        {"/cutoff", "broke off its answer before the end"},
        {"/truncated", "sent a malformed answer: it ends too early (line 2)"},
        {"/deep", "sent a malformed answer: elements nest deeper than 64 levels (line 2)"},
        {"/entities", "sent a malformed answer: it holds a document type declaration, which SOAP messages may not "
                      "(line 2)"},
        // Time enough for a megabyte on a loaded machine: the size is what
        // ends it.
        {"/big", "sent an answer larger than 1 MB", 6000},
        {"/empty", "sent an empty answer (HTTP 200)"},
        {"/login", "asks for a user name and password (HTTP 401)"},
    };
    for (const Case& c : cases) {
        xmla::ServerLimits limits = xmla::GetServerLimits();
        limits.discoverTimeoutMs = c.timeoutMs;
        xmla::SetServerLimits(limits);
        const std::string address = StubAddress(c.path);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ErrorOf([&] { xmla::ListCatalogs(address); }), "The analysis server " + address + " " + c.what);
        // Bounded: the case's limit and little more, never a hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.timeoutMs + 7000)) << c.path;
    }
    const std::string down = DownAddress();
    const std::string message = ErrorOf([&] { xmla::ListCatalogs(down); });
    EXPECT_EQ(message.rfind("The analysis server " + down + " cannot be reached: ", 0), 0u) << message;
}

TEST_F(XmlaFault, AddressesAreCheckedBeforeAnythingIsSent) {
    struct Case {
        std::string server;
        std::string result;  // the address, or the error
    } cases[] = {
        {"olap.example:8080", "http://olap.example:8080/xmla"},
        {" olap.example ", "http://olap.example/xmla"},
        {"olap.example:8080/analysis/xmla", "http://olap.example:8080/analysis/xmla"},
        {"https://olap.example/xmla", "https://olap.example/xmla"},
        {"HTTP://olap.example/x", "HTTP://olap.example/x"},
        {"http://analyst@olap.example/xmla", "http://analyst@olap.example/xmla"},
        {"", "No analysis server is named"},
        {"ftp://olap.example/", "The analysis server's address \"ftp://olap.example/\" is not an http:// or https:// "
                                "address"},
        {"http://analyst:pa55@olap.example/xmla",
         "The analysis server's address holds a password; leave it out: the program asks for it, or reads it from "
         "~/.netrc"},
    };
    for (const Case& c : cases) {
        std::string result;
        try {
            result = xmla::ServerAddress(c.server);
        } catch (const EOlapError& e) {
            result = e.what();
        }
        EXPECT_EQ(result, c.result) << c.server;
    }
}

TEST_F(XmlaFault, APasswordIsAskedForOnceAndKeptInMemory) {
    const std::string address = StubAddress("/login");
    int asked = 0;
    std::string askedServer, askedRealm;
    xmla::SetPasswordRequest(
        [&](const std::string& server, const std::string& realm, std::string& user, std::string& password) {
            ++asked;
            askedServer = server;
            askedRealm = realm;
            user = kStubUser;
            password = kStubPassword;
            return true;
        });
    EXPECT_EQ(xmla::ListCatalogs(address), std::vector<std::string>{"Shop"});
    EXPECT_EQ(xmla::ListCatalogs(address), std::vector<std::string>{"Shop"});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedServer, address);
    EXPECT_EQ(askedRealm, "Shop analysis");

    // A wrong password is asked for again, a few times, then given up; a
    // refusal to give one ends at once. Neither message holds the password.
    xmla::ForgetPasswords();
    asked = 0;
    xmla::SetPasswordRequest([&](const std::string&, const std::string&, std::string& user, std::string& password) {
        ++asked;
        user = kStubUser;
        password = "wrong-pa55";
        return true;
    });
    const std::string wrong = ErrorOf([&] { xmla::ListCatalogs(address); });
    EXPECT_EQ(wrong, "The analysis server " + address + " did not accept the user name and password (HTTP 401)");
    EXPECT_EQ(asked, 3);
    xmla::ForgetPasswords();
    xmla::SetPasswordRequest([](const std::string&, const std::string&, std::string&, std::string&) { return false; });
    EXPECT_EQ(ErrorOf([&] { xmla::ListCatalogs(address); }),
              "The analysis server " + address + " asks for a user name and password (HTTP 401)");
}

// Answers that would cost memory out of all proportion: a fault string of
// 1.4 MB becomes a message of a few KB, a gzip bomb is never inflated (the
// client asks for no compression), and a Discover answer has a cap of its
// own, far below a query's.
TEST_F(XmlaFault, HostileAnswersAreCutOrRefused) {
    // Time enough on a loaded machine: the answers' sizes are what end them.
    xmla::ServerLimits limits = xmla::GetServerLimits();
    limits.discoverTimeoutMs = 120000;
    limits.maxAnswerBytes = 16 << 20;
    limits.maxDiscoverAnswerBytes = 2 << 20;
    xmla::SetServerLimits(limits);
    struct Case {
        std::string path;
        std::string starts;  // after "The analysis server <address> "
        size_t maxLength;
    } cases[] = {
        {"/hugefault", "reports: xxxxxxxxxxxxxxxx", 4096 + 200},
        {"/gzipbomb", "sent a malformed answer: ", 1000},
        {"/bigdiscover", "sent an answer larger than 2 MB", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string address = StubAddress(c.path);
        const std::string message = ErrorOf([&] { xmla::ListCatalogs(address); });
        const std::string prefix = "The analysis server " + address + " " + c.starts;
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message.substr(0, 300);
        EXPECT_LE(message.size(), c.maxLength);
    }
    // The Discover cap is the Discover answer's only.
    limits.maxDiscoverAnswerBytes = 4 << 20;
    xmla::SetServerLimits(limits);
    EXPECT_EQ(xmla::ListCatalogs(StubAddress("/bigdiscover")).size(), 60000u);
}

// Answers are read as they arrive. One arriving in pieces of a few bytes
// reads as it would whole; answers of 300 MB around one cell are read while
// the process may take only 160 MB more address space than it holds, so
// neither the answer nor any text of it is ever held whole.
TEST_F(XmlaFault, AnswersAreReadAsTheyArrive) {
    // Some 450 pieces a millisecond apart: more than the second the other
    // cases have, on a loaded machine.
    xmla::ServerLimits dripLimits = xmla::GetServerLimits();
    dripLimits.discoverTimeoutMs = 30000;
    xmla::SetServerLimits(dripLimits);
    std::vector<std::string> dripped = xmla::ListCatalogs(StubAddress("/drip"));
    ASSERT_EQ(dripped.size(), 40u);
    EXPECT_EQ(dripped[39], "Sh\u00f6p 39 & <co>");

    xmla::ServerLimits limits = xmla::GetServerLimits();
    limits.executeTimeoutMs = 120000;
    limits.maxAnswerBytes = size_t(512) << 20;
    xmla::SetServerLimits(limits);
    std::string repeated;  // "y\u00e9&z" as read, to the cut of an element's text
    while (QString::fromStdString(repeated).size() < qsizetype(xmla::kMaxElementText)) repeated += "y\u00e9&z";
    const std::string cdata = [] {
        std::string s;
        while (s.size() < xmla::kMaxElementText) s += "y]";
        return s;
    }();
    struct Case {
        std::string kind;
        std::string value;  // the cell's value, or the error after "The analysis server <address> "
    } cases[] = {
        {"blanks", "1"},
        {"comment", "1"},
        {"text", repeated},
        {"cdata", cdata},
        {"fault", "reports: " + std::string(xmla::kMaxServerText, 'x') + "..."},
        {"tag", "sent a malformed answer: a tag is longer than 1 MB (line 2)"},
    };
    const std::string server = StubAddress("/huge");  // started before the cap
    long pages = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    ASSERT_TRUE(f && std::fscanf(f, "%ld", &pages) == 1);
    std::fclose(f);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    const rlimit cap{rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(160) << 20), old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &cap), 0);
    auto restore = cb::rtl::OnScopeExit([&] { ::setrlimit(RLIMIT_AS, &old); });
    for (const Case& c : cases) {
        const std::string address = server + "?" + c.kind + "&300";
        std::string value;
        try {
            xmla::Session session(address, "Shop");
            const xmla::DataSet data = session.Execute("SELECT {[A].[x]} ON COLUMNS FROM [Shop]");
            value =
                data.cells.size() == 1 ? data.cells[0].value.ToString() : "cells: " + std::to_string(data.cells.size());
        } catch (const EOlapError& e) {
            value = e.what();
            const std::string prefix = "The analysis server " + address + " ";
            if (value.rfind(prefix, 0) == 0) value.erase(0, prefix.size());
        } catch (const std::exception& e) {
            value = std::string("not an EOlapError: ") + e.what();
        }
        EXPECT_EQ(value.size(), c.value.size()) << c.kind;
        EXPECT_TRUE(value == c.value) << c.kind << ": " << value.substr(0, 200);
    }
}
