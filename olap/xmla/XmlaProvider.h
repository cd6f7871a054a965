#pragma once
// Analysis servers over XMLA: the object model's catalog and statements
// answered by a server, and what the program needs to choose one (its
// catalogs and cubes).
//
// A server is named by an http:// or https:// address, or by host[:port],
// which means http://host:port/xmla. Requests are bounded in time and size;
// every failure is an EOlapError whose message names the server.
#include "olap/engine/OlapError.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::olap {
class Provider;
}

namespace cb::olap::xmla {

// The address requests go to. Throws EOlapError for an empty name, another
// scheme than http and https, or an address that holds a password (the
// program asks for passwords instead, or they come from ~/.netrc).
std::string ServerAddress(const std::string& server);

// A session with the server's catalog (the server's first catalog when
// empty); its cubes are read here. Unless newSession, a session to the same
// address and catalog that is still in use is shared.
std::shared_ptr<Provider> OpenServer(const std::string& server, const std::string& catalog, bool newSession);

// Makes this client answer the object model's server connection strings.
void RegisterProvider();

std::vector<std::string> ListCatalogs(const std::string& server);
std::vector<std::string> ListCubes(const std::string& server, const std::string& catalog);

struct ServerLimits {
    long connectTimeoutMs = 10000;
    long discoverTimeoutMs = 60000;                    // reading what the server holds
    long executeTimeoutMs = 300000;                    // a query
    size_t maxAnswerBytes = size_t(512) << 20;         // an Execute answer (cells)
    size_t maxDiscoverAnswerBytes = size_t(32) << 20;  // a Discover answer (what the server holds)
};
ServerLimits GetServerLimits();
void SetServerLimits(const ServerLimits& limits);

// Asked when a server wants a user name and password (HTTP 401): fills
// both and answers true to try again, false to give up. refused says the
// server did not accept the user name and password given last. Called on
// the thread that made the request. The answer is kept in memory for the
// server's address only, never written anywhere.
using PasswordRequest = std::function<bool(const std::string& server, const std::string& realm, bool refused,
                                           std::string& user, std::string& password)>;
void SetPasswordRequest(PasswordRequest request);
// The same for a request that is not told of a refusal.
void SetPasswordRequest(
    std::function<bool(const std::string& server, const std::string& realm, std::string& user, std::string& password)>
        request);
void SetPasswordRequest(std::nullptr_t);
// Drops the user names and passwords kept so far.
void ForgetPasswords();

// Told on the thread that made a request while it waits for the server.
class RequestWatch {
public:
    virtual ~RequestWatch() = default;
    // About every 50 ms until the answer has arrived, with the time since
    // the request was sent; false abandons the request (ERequestCancelled).
    virtual bool Waiting(long waitedMs) = 0;
    // Once the request is over, when Waiting was called for it.
    virtual void Done() {}
    // True from a stop (Waiting answered false) until the watch lets
    // requests go again: a request begun meanwhile is not sent, it fails at
    // once with ERequestCancelled. A stop thus ends what waited for the
    // server, and nothing that follows it asks the server again.
    virtual bool Stopped() const { return false; }
};
// Makes the watch that of the calling thread's requests (none: no watch);
// the watch is not owned. Answers the one it replaces.
RequestWatch* SetRequestWatch(RequestWatch* watch);

// Waits on the calling thread for work done for it elsewhere (requests that
// another thread makes), the way the thread's own requests wait: done(tick)
// waits at most tick and answers true once the work is over, and the
// thread's watch is told of every tick in between as of a request. When the
// watch abandons the wait, stop() is called once and the wait goes on until
// the work is over (it stops the other thread's requests, which then end
// within a tick). False when the watch abandoned the wait.
bool WaitForWork(const std::function<bool(std::chrono::milliseconds tick)>& done, const std::function<void()>& stop);

// A request its RequestWatch abandoned: no failure of the server's.
class ERequestCancelled : public EOlapError {
public:
    using EOlapError::EOlapError;
};

}  // namespace cb::olap::xmla
