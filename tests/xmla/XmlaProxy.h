#pragma once
// A counting proxy in front of an XMLA server (xmla_proxy.py): what the
// program sends, request by request, and a server that asks for a password,
// answers slowly or is down, as a test needs.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace cbtest::xmla {

struct TProxyRequest {
    std::string Action;  // "Discover" or "Execute"
    std::string What;    // the request type or the statement
    std::string Status;  // "200", "401", "down"
    bool Auth = false;   // it carried credentials
};

class TCountingProxy {
public:
    // In front of target; with a user name it asks for that user and
    // password (Basic) before it passes anything on.
    explicit TCountingProxy(const std::string& target, const std::string& user = {}, const std::string& password = {});

    // http://127.0.0.1:<port><path>; a path beginning with "/stall" answers slowly.
    std::string Address(const std::string& path = "/xmla") const;
    // The requests since the last Clear, in order.
    std::vector<TProxyRequest> Requests() const;
    void Clear();
    // From now on every request is cut off without an answer, or answered again.
    void SetDown(bool down);
    void SetStallSeconds(double seconds);
    // From now on requests go to target (another server: a cube changed on
    // the server, as far as the program can tell).
    void SetTarget(const std::string& target);
    // The n-th request from now whose line (see Lines) begins with line is
    // never answered: a server that hangs. It is logged with the status
    // "hung". An empty line: none hangs.
    void HangRequest(const std::string& line, int n = 1);
    // The next request is cut off without an answer.
    void FailNext();
    // The n-th request from now whose line begins with line is answered
    // with a SOAP Fault ("The proxy refused " and the request's line) and
    // not passed on; it is logged with the status "fault".
    void FaultRequest(const std::string& line, int n = 1);
    // When the client hung up on the request that hung (system clock); the
    // epoch while it has not.
    std::chrono::system_clock::time_point HungUpAt();
    // How the rows of MDSCHEMA_MEMBERS answers (of levels, children and the
    // measures) are listed: "reversed", "reversed-unordered" (without
    // ordinals), "first-parent-last" (the first parent's rows last, without
    // ordinals) or "" (as the server lists them). In each mode but "" the
    // rows of the dimensions, hierarchies, levels and measures rowsets come
    // last first.
    void SetMemberOrder(const std::string& mode);
    // Execute answers name the member from (the server's unique name) as
    // to; an empty from: none is renamed.
    void RenameMember(const std::string& from, const std::string& to);
    // The server's cube from is listed as to, as if renamed since it was
    // opened (requests naming to reach the server as from); an empty from:
    // none is renamed.
    void RenameCube(const std::string& from, const std::string& to);
    // Answers to statements of columns alone (the program's questions about
    // an order) leave out the member drop, or name the member repeat twice
    // (the server's unique names); both empty: none is altered.
    void AlterOrderAnswers(const std::string& drop, const std::string& repeat = {});
    // Answers to requests whose line (see Lines) begins with line are
    // spoilt one way (how): see xmla_proxy.py's /spoil ("cut" with name a
    // number keeps that many rows of a rowset). For Execute answers
    // name is a member's unique name as the server writes it, for rowsets
    // "COLUMN=value". An empty line: none is spoilt.
    void Spoil(const std::string& line, const std::string& how = {}, const std::string& name = {},
               const std::string& to = {});
    // The rows of the rowset's answers whose column match holds matchValue
    // (every row for an empty match) hold value in their column field; with
    // no value the column is left out. Rules add up until ClearFields.
    void SetField(const std::string& rowset, const std::string& match, const std::string& matchValue,
                  const std::string& field, const std::optional<std::string>& value);
    void ClearFields();

private:
    // The answer's body.
    std::string Get(const std::string& path);

    int FPort = 0;
    std::string FLog;
};

// "Discover MDSCHEMA_CUBES", "Execute SELECT ..." per request.
std::vector<std::string> Lines(const std::vector<TProxyRequest>& requests);
// The requests of the list that another one before it repeats exactly.
std::vector<std::string> Repeated(const std::vector<TProxyRequest>& requests);
// How many requests since the proxy's last Clear have a line (Lines) that begins so.
size_t Sent(const TCountingProxy& proxy, const std::string& begin);

}  // namespace cbtest::xmla
