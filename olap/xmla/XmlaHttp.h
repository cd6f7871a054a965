#pragma once
// One HTTP POST over libcurl, on the calling thread, within bounded time and
// size. The answer's body is read as it arrives: the transfer holds at most
// a few hundred KB of it at a time.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cb::olap::xmla {

class RequestWatch;

// The bounds of one request. The session sets every one of them from the
// server limits (ServerLimits, XmlaProvider.h), which hold their values.
struct HttpLimits {
    long connectTimeoutMs;
    long totalTimeoutMs;  // the whole request, answer included
    size_t maxAnswerBytes;
};

// How credentials go with a request: only once the server asked for them
// (its 401 names the scheme), or Basic with the request itself.
enum class HttpAuth {
    AskFirst,
    Basic
};

// Posts body to url with the given header lines. user and password go to
// the server when the user is not empty; else ~/.netrc is used when it
// names the host. Errors are EOlapError without naming the server (the
// caller does): the constructor's when no answer arrived, Read's when the
// answer did not arrive whole; ERequestCancelled when the thread's
// RequestWatch abandoned the request. Waiting for the server sleeps in
// poll(2) and wakes at least every RequestWatch tick to tell the watch.
class HttpStream {
public:
    // Sends the request and waits for the answer's status and its first
    // bytes (or its end).
    HttpStream(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
               const std::string& user, const std::string& password, const HttpLimits& limits,
               HttpAuth auth = HttpAuth::AskFirst);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    long Status() const { return FStatus; }
    const std::string& ContentType() const { return FContentType; }
    const std::string& Authenticate() const { return FAuthenticate; }  // of a 401 answer
    // The server asked for Basic credentials on the way to this answer.
    bool ServerOfferedBasic() const { return FOfferedBasic; }
    // The body received and not yet read (its first bytes until the first Read).
    std::string_view Head() const { return FPending; }
    // True once the whole answer has arrived.
    bool Ended() const { return FEnded; }

    // The next piece of the body in piece; false at its end.
    bool Read(std::string& piece);

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    // Moves the transfer on until more body arrived or it ended, sleeping
    // while the server sends nothing; throws when it ended in an error or
    // the watch abandoned it.
    void Wait();
    // Tells the thread's watch that the request still waits.
    void Tell();
    void Finish(int code);
    void Close();

    void* FMulti = nullptr;       // part: freed by Close
    void* FEasy = nullptr;        // part: freed by Close
    void* FHeaderList = nullptr;  // part: freed by Close
    HttpLimits FLimits;
    char FErrors[256] = {0};
    std::string FRequest;
    long FStatus = 0;
    std::string FContentType, FAuthenticate;
    std::string FPending;
    size_t FHeaderBytes = 0, FBodyBytes = 0;
    bool FTooLarge = false, FPaused = false, FEnded = false, FOfferedBasic = false;
    RequestWatch* FWatch = nullptr;  // local: the thread's watch, when it has one, for one request
    bool FWatchTold = false;
    std::chrono::steady_clock::time_point FStart, FLastTold;
};

}  // namespace cb::olap::xmla
