/*
 * Runs one libcurl POST on the calling thread through a multi handle, so the thread can sleep in
 * poll and still report to its RequestWatch between waits. The constructor sends the request and
 * drives the transfer until the status and about 512 body bytes (or the end) are in. Read then
 * hands out the body piece by piece: OnBody fills FPending, Wait moves the transfer and pauses or
 * resumes it, Tell reports to the watch, Finish turns curl's end code into an EOlapError. Close
 * frees the handles and tells the watch Done, once, whether the stream ends normally or by a
 * throw.
 */
#include "olap/xmla/XmlaHttp.h"

#include "olap/engine/OlapError.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace cb::olap::xmla {

namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
// Body bytes held before the transfer pauses until they are read.
constexpr size_t kHeldBodyBytes = 256 * 1024;
// Body bytes waited for before the status is judged: enough to tell a web
// page or an empty answer.
constexpr size_t kHeadBytes = 512;

// The longest sleep in poll(2) between two words to the thread's watch.
constexpr int kWatchTickMs = 50;

// Set by SetRequestWatch for this thread only; each HttpStream copies it when constructed, so a
// later change does not affect a request already under way.
thread_local RequestWatch* tWatch = nullptr;

// "2 seconds", "0.5 seconds".
std::string Seconds(long ms) {
    // Only tenths are kept: 1500 gives "1.5 seconds", 250 gives "0.2 seconds", and exactly 1000
    // gives "1 second".
    std::string s = std::to_string(ms / 1000);
    if (ms % 1000) s += "." + std::to_string((ms % 1000) / 100);
    return s + (ms == 1000 ? " second" : " seconds");
}

}  // namespace

size_t HttpStream::OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpStream*>(user);
    const size_t n = size * count;
    t->FHeaderBytes += n;
    // Returning fewer bytes than given makes curl abort the transfer; Finish then reports the
    // header overflow.
    if (t->FHeaderBytes > kMaxHeaderBytes) return 0;
    const std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) t->FAuthenticate.clear();  // a new answer
    const size_t colon = line.find(':');
    // The colon at index 16 means the header name is exactly the 16 letters of www-authenticate,
    // matched without regard to case; only the first such header of each answer is kept.
    if (colon == 16 && cb::rtl::StartsText("www-authenticate", line) && t->FAuthenticate.empty())
        t->FAuthenticate = cb::rtl::Trim(std::string_view(line).substr(colon + 1));
    return n;
}

size_t HttpStream::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpStream*>(user);
    const size_t n = size * count;
    // Written as a subtraction so it cannot overflow; FBodyBytes never exceeds maxAnswerBytes
    // because bytes are only counted after this check passes.
    if (n > t->FLimits.maxAnswerBytes - t->FBodyBytes) {
        t->FTooLarge = true;
        return 0;
    }
    // Paused, the transfer hands the same bytes again when it goes on.
    if (t->FPending.size() >= kHeldBodyBytes) {
        // The bytes are not counted or stored here, so taking them again after resuming does not
        // count them twice.
        t->FPaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    t->FBodyBytes += n;
    t->FPending.append(data, n);
    return n;
}

HttpStream::HttpStream(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                       const std::string& user, const std::string& password, const HttpLimits& limits, HttpAuth auth)
    : FLimits(limits), FRequest(body), FWatch(tWatch) {
    // After a stop nothing more goes to a server.
    if (FWatch && FWatch->Stopped()) throw ERequestCancelled("was not sent: the requests were stopped");
    FStart = FLastTold = std::chrono::steady_clock::now();
    static std::once_flag once;
    // curl_global_init is not thread-safe, so it runs once for the whole process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    FEasy = curl_easy_init();
    FMulti = curl_multi_init();
    if (!FEasy || !FMulti) {
        Close();
        throw EOlapError("cannot start an HTTP transfer");
    }
    curl_slist* list = nullptr;
    for (const std::string& h : headers)
        if (curl_slist* l = curl_slist_append(list, h.c_str())) list = l;
    if (curl_slist* l = curl_slist_append(list, "Expect:")) list = l;  // no 100-continue round trip
    FHeaderList = list;

    CURL* curl = FEasy;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, FErrors);
    // Keeps curl from using signals for its timeouts, which would not be safe with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Clamped to at least 1 ms because curl reads 0 as no timeout at all.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, limits.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, limits.totalTimeoutMs));
    // No compressed answers: a few hundred KB of gzip could inflate to the
    // cap, and the cap then counts the bytes as they arrive.
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "CubeBrowser XMLA client");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(FRequest.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, FRequest.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpStream::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpStream::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    // Basic alone sends the credentials with the request; more than one
    // scheme makes curl wait for the server's 401 to choose.
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH,
                     static_cast<long>(auth == HttpAuth::Basic ? CURLAUTH_BASIC : CURLAUTH_BASIC | CURLAUTH_DIGEST));
    if (!user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    }
    curl_multi_add_handle(FMulti, FEasy);
    // Waits only for the answer's head, so the caller can judge the status and content type before
    // reading the rest.
    try {
        while (!FEnded && FPending.size() < kHeadBytes) Wait();
    } catch (...) {
        // The handles are freed and the watch told Done before the exception leaves, since no
        // destructor runs for an object whose constructor throws.
        Close();
        throw;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &FStatus);
    long offered = 0;
    if (curl_easy_getinfo(curl, CURLINFO_HTTPAUTH_AVAIL, &offered) == CURLE_OK)
        FOfferedBasic = (offered & CURLAUTH_BASIC) != 0;
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) FContentType = type;
}

HttpStream::~HttpStream() {
    Close();
}

void HttpStream::Close() {
    if (FWatchTold) {
        FWatchTold = false;
        FWatch->Done();
    }
    // Each pointer is checked and then nulled, so calling Close again, as the destructor does,
    // does nothing.
    if (FMulti && FEasy) curl_multi_remove_handle(FMulti, FEasy);
    if (FEasy) curl_easy_cleanup(FEasy);
    if (FMulti) curl_multi_cleanup(FMulti);
    curl_slist_free_all(static_cast<curl_slist*>(FHeaderList));
    FEasy = FMulti = FHeaderList = nullptr;
}

void HttpStream::Wait() {
    if (FPaused) {
        FPaused = false;
        // Resuming can call OnBody at once with the bytes held back; if that gave something to
        // read, there is no need to wait on the socket.
        curl_easy_pause(FEasy, CURLPAUSE_CONT);  // may hand bytes at once
        if (!FPending.empty()) return;
    }
    for (;;) {
        const size_t before = FBodyBytes;
        int running = 0;
        if (curl_multi_perform(FMulti, &running) != CURLM_OK) throw EOlapError("cannot go on with the HTTP transfer");
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(FMulti, &left))
            if (m->msg == CURLMSG_DONE) Finish(m->data.result);
        // Returns on any progress: the transfer ended, paused again, got body bytes, or has no
        // running transfer left.
        if (FEnded || FPaused || FBodyBytes != before || !running) {
            Tell();
            return;
        }
        // Nothing new: sleep until the socket has something or a tick passed.
        curl_multi_poll(FMulti, nullptr, 0, FWatch ? kWatchTickMs : 1000, nullptr);
        Tell();
    }
}

void HttpStream::Tell() {
    if (!FWatch || FEnded) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call always goes through; later ones at most once per tick.
    if (FWatchTold && now - FLastTold < std::chrono::milliseconds(kWatchTickMs)) return;
    FLastTold = now;
    FWatchTold = true;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - FStart).count();
    // Once FWatchTold is set, Close tells the watch Done even when this throws.
    if (!FWatch->Waiting(static_cast<long>(waited))) throw ERequestCancelled("was left: the request was cancelled");
}

void HttpStream::Finish(int code) {
    FEnded = true;
    const auto rc = static_cast<CURLcode>(code);
    long status = 0;
    curl_easy_getinfo(FEasy, CURLINFO_RESPONSE_CODE, &status);
    // Checked first: the write abort caused by OnBody returning 0 would otherwise look like an
    // unreachable server.
    if (FTooLarge)
        throw EOlapError("sent an answer larger than " + std::to_string(FLimits.maxAnswerBytes >> 20) + " MB");
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        // With no status and no body the server never answered; otherwise it started its answer
        // but did not finish it in time.
        if (status == 0 && FBodyBytes == 0)
            throw EOlapError("did not answer within " + Seconds(FLimits.totalTimeoutMs));
        throw EOlapError("did not finish its answer within " + Seconds(FLimits.totalTimeoutMs));
    }
    if (FHeaderBytes > kMaxHeaderBytes) throw EOlapError("sent more than 64 KB of headers");
    if (rc == CURLE_PARTIAL_FILE) throw EOlapError("broke off its answer before the end");
    if (rc != CURLE_OK)
        throw EOlapError("cannot be reached: " + cb::rtl::TrimRight(FErrors[0] ? FErrors : curl_easy_strerror(rc)));
}

bool HttpStream::Read(std::string& piece) {
    piece.clear();
    while (FPending.empty() && !FEnded) Wait();
    if (FPending.empty()) return false;
    // Hands over everything held in one swap; false only when the transfer has ended and nothing
    // is left.
    piece.swap(FPending);
    return true;
}

bool WaitForWork(const std::function<bool(std::chrono::milliseconds tick)>& done, const std::function<void()>& stop) {
    RequestWatch* const watch = tWatch;
    const auto start = std::chrono::steady_clock::now();
    bool told = false, stopped = false;
    const auto over = cb::rtl::OnScopeExit([&] {
        if (told) watch->Done();
    });
    while (!done(std::chrono::milliseconds(kWatchTickMs))) {
        // Without a watch, done itself does all the waiting, up to a tick per call.
        if (!watch) continue;
        told = true;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // stop() runs once; the loop keeps going until done reports the work is over.
        if (!watch->Waiting(static_cast<long>(waited)) && !stopped) {
            stopped = true;
            stop();
        }
    }
    return !stopped;
}

RequestWatch* SetRequestWatch(RequestWatch* watch) {
    // Returning the previous watch lets a caller put it back when its own work ends.
    RequestWatch* previous = tWatch;
    tWatch = watch;
    return previous;
}

}  // namespace cb::olap::xmla
