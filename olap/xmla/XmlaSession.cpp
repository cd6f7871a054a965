/*
 * Turns a server name into an HTTP address, posts XMLA Discover and Execute requests to it, and
 * hands each answer to the streaming readers as it arrives. The server limits, the password
 * callback and the credentials kept per address are shared by all sessions behind gLock. Post
 * reads the credentials afresh on each attempt and updates them after a 401 or when the server
 * offers Basic. Discover and Execute both go through Post and then Read, which adds the server's
 * address to the reader's errors. ResolveCatalog uses Discover to fill in or check the catalog
 * that Execute's properties name.
 */
#include "olap/xmla/XmlaSession.h"

#include "olap/xmla/XmlaHttp.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/rtl/Strings.h"

#include <cctype>
#include <map>
#include <mutex>

namespace cb::olap::xmla {

namespace {

// What Post sends to one address; it is copied out under gLock for each attempt, so the lock is
// never held during a request.
struct Credentials {
    std::string user, password;
    // The server asked for Basic: the credentials go with each request
    // instead of after a 401.
    bool basic = false;
};

// Guards the four globals below; each use takes it only to copy or assign, never around a request
// or the password callback.
std::mutex gLock;
ServerLimits gLimits;
PasswordRequest gPasswordRequest;
std::map<std::string, Credentials> gCredentials;  // by address; in memory only

// Post checks this before asking, with attempts counted from 0: the callback is asked at most
// three times, and a fourth 401 fails.
constexpr int kMaxPasswordTries = 3;

// The realm of a WWW-Authenticate value ("" when it names none).
std::string RealmOf(const std::string& value) {
    // The search is case-insensitive. Example: `Basic realm="OLAP \"x\""` gives OLAP "x", and
    // `realm=abc, x` gives abc.
    const size_t p = cb::rtl::LowerCase(value).find("realm=");
    if (p == std::string::npos) return {};
    size_t i = p + 6;
    // An unquoted realm ends at the first comma or blank; with none, npos minus i lets substr run
    // to the end.
    if (i >= value.size() || value[i] != '"') return value.substr(i, value.find_first_of(", ", i) - i);
    std::string realm;
    for (++i; i < value.size() && value[i] != '"'; ++i) {
        // A backslash escapes the next byte, so a quote after it stays in the realm.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        realm += value[i];
    }
    return realm;
}

// True when the content type mentions html, or when the first 256 bytes, after leading blanks,
// open with a doctype or an html tag, in any case.
bool LooksLikeHtml(const HttpStream& a) {
    if (cb::rtl::LowerCase(a.ContentType()).find("html") != std::string::npos) return true;
    std::string head = cb::rtl::LowerCase(std::string(a.Head().substr(0, 256)));
    head.erase(0, head.find_first_not_of(" \t\r\n"));
    return head.rfind("<!doctype html", 0) == 0 || head.rfind("<html", 0) == 0;
}

}  // namespace

ServerLimits GetServerLimits() {
    std::lock_guard guard(gLock);
    return gLimits;
}

void SetServerLimits(const ServerLimits& limits) {
    std::lock_guard guard(gLock);
    gLimits = limits;
}

void SetPasswordRequest(PasswordRequest request) {
    std::lock_guard guard(gLock);
    gPasswordRequest = std::move(request);
}

void SetPasswordRequest(
    std::function<bool(const std::string& server, const std::string& realm, std::string& user, std::string& password)>
        request) {
    // An empty function clears the request instead of being wrapped, so Post's test of ask still
    // finds none.
    if (!request) return SetPasswordRequest(nullptr);
    // The wrapper drops the flag that says whether the last credentials were refused.
    SetPasswordRequest(
        [request = std::move(request)](const std::string& server, const std::string& realm, bool, std::string& user,
                                       std::string& password) { return request(server, realm, user, password); });
}

void SetPasswordRequest(std::nullptr_t) {
    SetPasswordRequest(PasswordRequest());
}

void ForgetPasswords() {
    std::lock_guard guard(gLock);
    gCredentials.clear();
}

// ServerAddress throws on an unusable address, so a Session always holds a full http or https
// address.
Session::Session(const std::string& server, std::string catalog)
    : FAddress(ServerAddress(server)), FCatalog(std::move(catalog)) {}

void Session::Fail(const std::string& what) const {
    throw EOlapError("The analysis server " + FAddress + " " + what);
}

// Example: execute true, inCatalog true and catalog "Sales" give Catalog=Sales,
// Format=Multidimensional, AxisFormat=TupleFormat, Content=Data. Tuple format is needed because
// the data set reader refuses CrossProduct axes.
Pairs Session::Properties(bool execute, bool inCatalog) const {
    Pairs p;
    if (inCatalog && !FCatalog.empty()) p.emplace_back("Catalog", FCatalog);
    if (execute) {
        p.emplace_back("Format", "Multidimensional");
        p.emplace_back("AxisFormat", "TupleFormat");
    } else {
        p.emplace_back("Format", "Tabular");
    }
    p.emplace_back("Content", "Data");
    return p;
}

std::unique_ptr<HttpStream> Session::Post(const std::string& action, const std::string& body, long timeoutMs) {
    const ServerLimits limits = GetServerLimits();
    const HttpLimits http{
        .connectTimeoutMs = limits.connectTimeoutMs,
        .totalTimeoutMs = timeoutMs,
        // What a server holds is described in far less than a query's cells.
        .maxAnswerBytes = action == "Discover" ? limits.maxDiscoverAnswerBytes : limits.maxAnswerBytes,
    };
    const std::vector<std::string> headers = {"Content-Type: text/xml; charset=utf-8",
                                              "SOAPAction: \"urn:schemas-microsoft-com:xml-analysis:" + action + "\"",
                                              "Accept: text/xml, application/xml"};
    // Each pass reads the stored credentials again, so the ones stored after a 401 go with the
    // next request.
    for (int attempt = 0;; ++attempt) {
        Credentials credentials;
        {
            std::lock_guard guard(gLock);
            auto it = gCredentials.find(FAddress);
            if (it != gCredentials.end()) credentials = it->second;
        }
        std::unique_ptr<HttpStream> answer;
        try {
            answer = std::make_unique<HttpStream>(FAddress, headers, body, credentials.user, credentials.password, http,
                                                  credentials.basic ? HttpAuth::Basic : HttpAuth::AskFirst);
        } catch (const ERequestCancelled&) {
            // Stays an ERequestCancelled, so callers can tell a stop from a failure.
            throw ERequestCancelled("The request to the analysis server " + FAddress + " was stopped");
        } catch (const EOlapError& e) {
            Fail(e.Message());
        }
        const long status = answer->Status();
        if (status == 401) {
            PasswordRequest ask;
            {
                std::lock_guard guard(gLock);
                ask = gPasswordRequest;
            }
            // What was sent last was refused when it named a user.
            const bool refused = !credentials.user.empty();
            const std::string authenticate = answer->Authenticate();
            // The request is over before anyone is asked: its wait (and the
            // waiting window holding off the user's input) ends with it.
            answer.reset();
            // The last user name goes to the callback as its default, with an empty password.
            // Basic is chosen when the challenge starts with "basic".
            Credentials given{credentials.user, {}, cb::rtl::StartsText("basic", authenticate)};
            if (attempt >= kMaxPasswordTries || !ask ||
                !ask(FAddress, RealmOf(authenticate), refused, given.user, given.password))
                Fail(credentials.user.empty() ? "asks for a user name and password (HTTP 401)"
                                              : "did not accept the user name and password (HTTP 401)");
            std::lock_guard guard(gLock);
            // Kept for this address across sessions until ForgetPasswords.
            gCredentials[FAddress] = std::move(given);
            continue;
        }
        if (status == 200 && !credentials.basic && answer->ServerOfferedBasic()) {
            // Credentials of ~/.netrc: from now on with the request.
            std::lock_guard guard(gLock);
            auto& kept = gCredentials[FAddress];
            // Marked only when the stored user is still the one just sent, so credentials that
            // another thread replaced meanwhile are left as they are.
            if (kept.user == credentials.user) kept.basic = true;
        }
        if (status == 407) Fail("is behind a proxy that asks for a password (HTTP 407)");
        // Checked before the status, so a login or error page gets this clearer message rather
        // than the bare status.
        if (LooksLikeHtml(*answer))
            Fail("answered with a web page (HTTP " + std::to_string(status) +
                 "), not with XMLA: is this the address of the server's XMLA service?");
        // Faults may come with 500 as well as with 200.
        if (status != 200 && status != 500)
            Fail("answered HTTP " + std::to_string(status) + " instead of an XMLA answer");
        // Ended with nothing but blanks read: there is no XML for the reader to report on.
        if (answer->Ended() && answer->Head().find_first_not_of(" \t\r\n") == std::string::npos)
            Fail("sent an empty answer (HTTP " + std::to_string(status) + ")");
        // The caller takes ownership; the body is still unread past Head.
        return answer;
    }
}

// Answers are read as they arrive: the reader holds what it has read, never
// the whole answer.
template <class Result>
Result Session::Read(std::unique_ptr<HttpStream> answer, Result (*read)(const AnswerSource&, const ReadLimits&)) {
    try {
        // The source pulls pieces straight from the stream, which lives as long as this call
        // because it is a parameter.
        return read([&answer](std::string& piece) { return answer->Read(piece); }, ReadLimits());
    } catch (const EXmlaFault& e) {
        // Still a fault of the server's: a caller may ask why it refused.
        throw EXmlaFault("The analysis server " + FAddress + " reports: " + e.Message());
    } catch (const ERequestCancelled&) {
        throw ERequestCancelled("The request to the analysis server " + FAddress + " was stopped");
    } catch (const EOlapError& e) {
        Fail(e.Message());
    }
}

// Uses the Tabular format, the Discover timeout and the smaller Discover answer limit that Post
// picks by action.
Rowset Session::Discover(const std::string& requestType, const Pairs& restrictions, bool inCatalog) {
    return Read<Rowset>(Post("Discover", DiscoverRequest(requestType, restrictions, Properties(false, inCatalog)),
                             GetServerLimits().discoverTimeoutMs),
                        &ReadRowset);
}

DataSet Session::Execute(const std::string& statement) {
    return Read<DataSet>(
        Post("Execute", ExecuteRequest(statement, Properties(true, true)), GetServerLimits().executeTimeoutMs),
        &ReadDataSet);
}

void Session::ResolveCatalog() {
    // Without the catalog property, because the catalog may be the very thing not found.
    Rowset catalogs = Discover("DBSCHEMA_CATALOGS", {}, false);
    // An empty catalog takes the first one the server lists; a named one must match a CATALOG_NAME
    // exactly, case included.
    if (FCatalog.empty()) {
        if (catalogs.empty()) Fail("has no catalogs");
        FCatalog = catalogs.front().Get("CATALOG_NAME");
        return;
    }
    for (const Row& r : catalogs)
        if (r.Get("CATALOG_NAME") == FCatalog) return;
    Fail("has no catalog \"" + FCatalog + "\"");
}

namespace {

bool IsHostCharacter(unsigned char c) {
    // Bytes of 0x80 and above pass, so UTF-8 names in any script are accepted.
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c >= 0x80;  // names in any script
}

// "host", "host:port", "[v6]:port", with user@ allowed before them: what
// may stand between the scheme and the path.
bool IsAuthority(const std::string& authority) {
    std::string_view a = authority;
    const size_t at = a.rfind('@');
    // Everything up to the last '@' is user information and is not checked here.
    if (at != std::string_view::npos) a.remove_prefix(at + 1);
    std::string_view port;
    if (!a.empty() && a.front() == '[') {
        const size_t close = a.find(']');
        // At least two characters between the brackets: "[::]" passes, "[:]" does not.
        if (close == std::string_view::npos || close < 3) return false;
        for (char c : a.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        a.remove_prefix(close + 1);
        if (!a.empty() && a.front() != ':') return false;
        port = a.empty() ? a : a.substr(1);
        // A colon after the bracket needs digits: "[::1]:" is refused.
        if (!a.empty() && port.empty()) return false;
    } else {
        const size_t colon = a.find(':');
        std::string_view host = a.substr(0, colon);
        if (host.empty() || host.front() == '.' || host.front() == '-') return false;
        for (char c : host)
            if (!IsHostCharacter(static_cast<unsigned char>(c))) return false;
        if (colon != std::string_view::npos) {
            port = a.substr(colon + 1);
            if (port.empty()) return false;
        }
    }
    // At most five digits, which keeps stoi in range. The range check then refuses "0" and
    // "70000".
    if (port.size() > 5) return false;
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return port.empty() || (std::stoi(std::string(port)) >= 1 && std::stoi(std::string(port)) <= 65535);
}

[[noreturn]] void NotAnAddress(const std::string& s) {
    throw EOlapError("\"" + s +
                     "\" is not an analysis server's address: give its host and port (olap.example:8080) or "
                     "the http:// or https:// address of its XMLA service");
}

}  // namespace

std::string ServerAddress(const std::string& server) {
    std::string s = server;
    s.erase(0, s.find_first_not_of(" \t"));
    // On an all-blank name, npos + 1 wraps to 0 and erases everything, which the empty check below
    // then catches.
    s.erase(s.find_last_not_of(" \t") + 1);
    if (s.empty()) throw EOlapError("No analysis server is named");
    if (s.find_first_of("\r\n") != std::string::npos)
        throw EOlapError("The analysis server's address \"" + s + "\" holds a line break");
    const size_t scheme = s.find("://");
    if (scheme != std::string::npos) {
        const std::string name = cb::rtl::LowerCase(s.substr(0, scheme));
        if (name != "http" && name != "https")
            throw EOlapError("The analysis server's address \"" + s + "\" is not an http:// or https:// address");
    }
    // user:password@ before the host
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = s.find_first_of("/?#", hostStart);
    const std::string authority =
        s.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    const size_t at = authority.rfind('@');
    // A ':' before the '@' means a password is in the address.
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
        throw EOlapError("The analysis server's address holds a password; leave it out: the program asks for it, or "
                         "reads it from ~/.netrc");
    // No blanks or control characters anywhere: nothing is sent to an
    // address that cannot be one.
    for (unsigned char c : s)
        if (c <= ' ' || c == 0x7F) NotAnAddress(s);
    if (!IsAuthority(authority)) NotAnAddress(s);
    // "/xmla" is added only when no path is given.
    if (scheme == std::string::npos) return "http://" + s + (s.find('/') == std::string::npos ? "/xmla" : "");
    return s;
}

}  // namespace cb::olap::xmla
