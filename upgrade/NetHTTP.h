#pragma once
// TNetHTTP: one HTTP or HTTPS request at a time on a worker thread, over
// libcurl. Headers, progress and the outcome arrive through events on the
// user-interface thread; one StartRequest leads to at most one of OnDone,
// OnConnLost, OnHTTPError, OnHostUnreachable, OnDoneInterrupted (none after
// Abort).
//
// Success means a 2xx status and a complete body. Redirects are followed (at
// most 10, http and https only); a request begun on https follows none to
// plain http (nfInsecureRedirect, RefusedRedirect). A body goes to OutputFileName when one is
// given (written beside it and renamed into place when complete), at most
// MaxFileSize bytes, else to memory, at most MaxMemorySize bytes; a body
// that would grow past its limit (also one that a server compressed in
// transfer), or past the length its server announced, is stopped there.
// LastFailure says what kind of failure ended a request.
//
// Freed by one of its handlers (or by what that frees), the client waits
// until the call is over (platform/rtl/ObjectRef.h): its request is ended at
// once (OnAborted while it runs) and no other event follows.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "upgrade/NetThread.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace cb::upgrade {

// Keeps the user name and password, each cut to at most kMaxLoginBytes
// bytes on a character's boundary.
class TNetLoginComponent {
public:
    static constexpr std::size_t kMaxLoginBytes = 255;
    virtual ~TNetLoginComponent() = default;
    virtual std::string GetUsername() const { return FUsername; }
    virtual void SetUsername(const std::string& value);
    virtual std::string GetPassword() const { return FPassword; }
    virtual void SetPassword(const std::string& value);

private:
    std::string FUsername;
    std::string FPassword;
};

enum class TNetHTTPAccessType {
    atPreconfig,
    atDirect,
    atUseProxy
};
// What ended a request that failed.
enum class TNetFailure {
    nfNone,
    nfTransfer,             // the connection, the server's answer, a stall
    nfStore,                // the output file could not be created or written (a full disk)
    nfTooLarge,             // past MaxMemorySize or MaxFileSize
    nfLargerThanAnnounced,  // more than the server's Content-Length
    nfInsecureRedirect,     // a request begun on https redirected to plain http
};

enum class TNetHTTPRequestMethod {
    rmAutoDetect,
    rmGET,
    rmPOST
};

struct TNetHTTPProxy {
    TNetHTTPAccessType AccessType = TNetHTTPAccessType::atPreconfig;
    int ProxyPort = 8080;
    std::string ProxyServer;
    std::string ProxyBypass = "127.0.0.1;";
};

struct TNetHTTPRange {
    std::int64_t StartRange = 0;
    std::int64_t EndRange = 0;
};

class TNetCustomHTTP : public cb::rtl::TReferencedObject, public TNetLoginComponent {
public:
    using TStream = cb::rtl::TStream;
    using TDateTime = cb::rtl::TDateTime;

    TNetCustomHTTP();
    ~TNetCustomHTTP() override;

    // Starts the request unless one runs (false then). With WaitThread set it
    // returns after the request and all its events have run.
    bool StartRequest();
    bool IsBusy() const;
    // Stops a running request at once (OnAborted); no other event follows.
    // Called from an event of the request's end (OnAnyError, OnDone), it
    // ends that request's events there, without OnAborted.
    void Abort();

    std::string URLHost() const;
    std::string URLFileName() const;

    // Settings (copied when a request starts).
    cb::rtl::TStringList AddHeaders;
    std::string AcceptTypes = "text/html, */*";
    std::string Agent = "CubeBrowser HTTP client";
    std::string OutputFileName;
    bool HideOutputFile = false;  // no hidden files here; kept for callers
    std::string URL;
    std::string POSTData;
    std::string Referer;
    bool UseCache = true;
    bool UseCookies = true;
    bool WorkOffline = false;
    TNetHTTPRange Range;  // a negative end counts as 0 (none)
    TNetHTTPRequestMethod RequestMethod = TNetHTTPRequestMethod::rmAutoDetect;
    // With atUseProxy, a request without a server or with a port outside
    // 1 .. 65535 fails as an unreachable host, saying why.
    TNetHTTPProxy Proxy;
    // Time limits are held to 1 second .. 2147483 seconds (about 24 days).
    int ConnectTimeoutSeconds = 15;
    // A transfer slower than one byte a second for this long stalled, and so
    // did one not done this long after the request began (a body that
    // drips): it fails as a lost connection, or an unreachable host before
    // the header came.
    int LowSpeedTimeSeconds = 60;
    int TotalTimeoutSeconds = 600;
    std::int64_t MaxMemorySize = 256ll * 1024 * 1024;
    std::int64_t MaxFileSize = 1ll << 30;
    // A file of the certificates that https answers are checked against in
    // place of the system's (a deployment's own authority); empty: the system's.
    std::string CACertificates;

    // 255 .. 2147483647: a smaller size is taken as 255.
    int TransferBufferSize() const { return FTransferBufferSize; }
    void SetTransferBufferSize(int value) { FTransferBufferSize = value < 255 ? 255 : value; }

    TThreadPriority ThreadPriority() const { return FThread.Priority(); }
    void SetThreadPriority(TThreadPriority value) { FThread.SetPriority(value); }
    bool WaitThread() const { return FThread.WaitThread(); }
    void SetWaitThread(bool value) { FThread.SetWaitThread(value); }

    // Filled by the proxy authentication handler for the retry.
    std::string ProxyUsername;
    std::string ProxyPassword;

    // The answer, valid from OnHeaderInfo on.
    int StatusCode() const { return FStatus; }

    // Events, all on the user-interface thread. A stream handed to an event
    // lives only during the event.
    std::function<void(TNetCustomHTTP& sender, const std::string& rawHeadersCRLF, const std::string& contentType,
                       const std::string& contentLanguage, const std::string& contentEncoding,
                       std::int64_t contentLength, TDateTime date, TDateTime lastModified, TDateTime expires,
                       bool& continueDownload)>
        OnHeaderInfo;
    std::function<void(TNetCustomHTTP& sender, const std::string& contentType, std::int64_t dataSize,
                       std::int64_t bytesRead, int elapsedTime, int estimatedTimeLeft, std::uint8_t percentsDone,
                       float transferRate, TStream* stream)>
        OnProgress;
    std::function<void(TNetCustomHTTP& sender, const std::string& contentType, std::int64_t fileSize, TStream* stream)>
        OnDone;
    std::function<void(TNetCustomHTTP& sender)> OnDoneInterrupted;
    std::function<void(TNetCustomHTTP& sender, const std::string& contentType, std::int64_t fileSize,
                       std::int64_t bytesRead, TStream* stream)>
        OnConnLost;
    std::function<void(TNetCustomHTTP& sender, int errorCode, TStream* stream)> OnHTTPError;
    std::function<void(TNetCustomHTTP& sender)> OnHostUnreachable;
    std::function<void(TNetCustomHTTP& sender)> OnAnyError;
    std::function<void(TNetCustomHTTP& sender)> OnAborted;
    std::function<void(TNetCustomHTTP& sender, const std::string& realm, bool& tryAgain)> OnPasswordRequest;
    std::function<void(TNetCustomHTTP& sender, std::string& proxyUsername, std::string& proxyPassword, bool& tryAgain)>
        OnProxyAuthenticationRequest;

    // What the last request ended with, for callers and logs ("" on success).
    const std::string& LastError() const { return FLastError; }
    // The output file of the last request could not be created or written.
    bool LastOutputFailed() const { return FFailure == TNetFailure::nfStore; }
    TNetFailure LastFailure() const { return FFailure; }
    // Where the last request ended up after redirects.
    const std::string& EffectiveURL() const { return FEffectiveURL; }
    // The plain http address a request begun on https was redirected to,
    // which it did not follow (nfInsecureRedirect); empty otherwise.
    const std::string& RefusedRedirect() const { return FRefusedRedirect; }

    struct TRequest;

protected:
    // Taken away while a call is under way: the request ends now, as the
    // destructor ends it.
    void Withdraw() override { LetGo(); }

private:
    void FinishDispatch();
    // Ends the request for good: it reaches the client no more.
    void LetGo();

    TNetCustomThread FThread;
    int FTransferBufferSize = 4096;
    std::shared_ptr<TRequest> FRequest;
    int FStatus = -1;
    std::string FLastError;
    TNetFailure FFailure = TNetFailure::nfNone;
    std::string FEffectiveURL;
    std::string FRefusedRedirect;
    // Cleared by the destructor: a handler may free the component.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The component as the application uses it.
class TNetHTTP : public TNetCustomHTTP {};

// The realm of a WWW-Authenticate value: the quoted string after "realm=",
// the whole value when there is none, "" for an empty value. A realm is
// shown in a prompt: one longer than kMaxRealmBytes is cut there (on a
// character's boundary) and ends with "\u2026".
constexpr std::size_t kMaxRealmBytes = 255;
std::string ParseRealm(const std::string& value);

// The header of an answer as its lines arrive: a status line ("HTTP/...")
// starts a new answer (after a redirect, a 100 Continue or an authentication
// round), other lines add a field (name lower-cased, both sides trimmed).
struct THTTPHeader {
    static constexpr std::size_t kMaxBytes = 1u << 20;
    int Status = -1;
    std::string Raw;
    std::map<std::string, std::string> Fields;
    // False, taking nothing, when the header would grow past kMaxBytes.
    bool AddLine(const std::string& line);
    std::string Field(const std::string& name) const;
};

}  // namespace cb::upgrade
