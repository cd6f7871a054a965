#include "tests/xmla/XmlaProxy.h"

#include "tests/common/TestSupport.h"
#include "tests/xmla/XmlaTestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace cbtest::xmla {

TCountingProxy::TCountingProxy(const std::string& target, const std::string& user, const std::string& password) {
    static int n = 0;
    FLog = ScratchFolder() + "/proxy" + std::to_string(++n) + ".requests";
    writeFile(FLog, "");
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(CB_SOURCE_DIR) + "/tests/xmla/xmla_proxy.py",
                                     target, FLog};
    if (!user.empty()) {
        argv.push_back(user);
        argv.push_back(password);
    }
    FPort = StartHelper(argv, "proxy" + std::to_string(n));
}

std::string TCountingProxy::Address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

std::vector<TProxyRequest> TCountingProxy::Requests() const {
    std::vector<TProxyRequest> requests;
    std::istringstream in(readFile(FLog));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, '\t');) fields.push_back(f);
        fields.resize(4);
        requests.push_back({fields[0], fields[1], fields[2], fields[3] == "auth"});
    }
    return requests;
}

void TCountingProxy::Clear() {
    writeFile(FLog, "");
}

void TCountingProxy::SetDown(bool down) {
    Get(down ? "/down" : "/up");
}

void TCountingProxy::SetStallSeconds(double seconds) {
    Get("/stall-seconds?" + std::to_string(seconds));
}

namespace {

// text as a query string's value.
std::string QueryValue(const std::string& text) {
    std::string value;
    const char* const hex = "0123456789ABCDEF";
    for (unsigned char c : text)
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.')
            value += static_cast<char>(c);
        else
            value += std::string("%") + hex[c >> 4] + hex[c & 15];
    return value;
}

}  // namespace

void TCountingProxy::SetTarget(const std::string& target) {
    Get("/target?url=" + QueryValue(target));
}

void TCountingProxy::HangRequest(const std::string& line, int n) {
    Get(line.empty() ? "/hang" : "/hang?n=" + std::to_string(n) + "&line=" + QueryValue(line));
}

void TCountingProxy::FailNext() {
    Get("/fail-next");
}

void TCountingProxy::FaultRequest(const std::string& line, int n) {
    Get("/fault?n=" + std::to_string(n) + "&line=" + QueryValue(line));
}

void TCountingProxy::SetMemberOrder(const std::string& mode) {
    Get("/members?" + mode);
}

void TCountingProxy::RenameMember(const std::string& from, const std::string& to) {
    Get(from.empty() ? "/rename" : "/rename?from=" + QueryValue(from) + "&to=" + QueryValue(to));
}

void TCountingProxy::RenameCube(const std::string& from, const std::string& to) {
    Get(from.empty() ? "/rename-cube" : "/rename-cube?from=" + QueryValue(from) + "&to=" + QueryValue(to));
}

void TCountingProxy::AlterOrderAnswers(const std::string& drop, const std::string& repeat) {
    Get("/order?drop=" + QueryValue(drop) + "&repeat=" + QueryValue(repeat));
}

void TCountingProxy::SetField(const std::string& rowset, const std::string& match, const std::string& matchValue,
                              const std::string& field, const std::optional<std::string>& value) {
    Get("/field?rowset=" + QueryValue(rowset) + "&match=" + QueryValue(match.empty() ? "" : match + "=" + matchValue) +
        "&name=" + QueryValue(field) + (value ? "&value=" + QueryValue(*value) : std::string()));
}

void TCountingProxy::Spoil(const std::string& line, const std::string& how, const std::string& name,
                           const std::string& to) {
    Get("/spoil?line=" + QueryValue(line) + "&how=" + QueryValue(how) + "&name=" + QueryValue(name) +
        "&to=" + QueryValue(to));
}

void TCountingProxy::ClearFields() {
    Get("/field");
}

std::chrono::system_clock::time_point TCountingProxy::HungUpAt() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(Get("/hung-up"))));
}

std::string TCountingProxy::Get(const std::string& path) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(FPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (s >= 0) ::close(s);
        throw std::runtime_error("the proxy cannot be reached");
    }
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)!::write(s, request.data(), request.size());
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = ::read(s, buf, sizeof buf)) > 0;) answer.append(buf, size_t(n));
    ::close(s);
    const size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

std::vector<std::string> Lines(const std::vector<TProxyRequest>& requests) {
    std::vector<std::string> lines;
    for (const TProxyRequest& r : requests) lines.push_back(r.Action + " " + r.What);
    return lines;
}

size_t Sent(const TCountingProxy& proxy, const std::string& begin) {
    size_t n = 0;
    for (const std::string& line : Lines(proxy.Requests())) n += line.rfind(begin, 0) == 0;
    return n;
}

std::vector<std::string> Repeated(const std::vector<TProxyRequest>& requests) {
    std::vector<std::string> repeated;
    std::set<std::string> seen;
    for (const std::string& line : Lines(requests))
        if (!seen.insert(line).second) repeated.push_back(line);
    return repeated;
}

}  // namespace cbtest::xmla
