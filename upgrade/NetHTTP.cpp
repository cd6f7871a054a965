#include "upgrade/NetHTTP.h"
#include "platform/rtl/Strings.h"

#include "platform/rtl/Event.h"
#include "upgrade/NetUtils.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>

namespace cb::upgrade {

namespace {

constexpr int kMaxAuthRetries = 5;
// The longest time libcurl takes (it counts in milliseconds, in an int).
constexpr int kMaxTimeoutSeconds = INT_MAX / 1000;
// A memory answer is sized once to its announced length, up to this much;
// past it the stream grows as the bytes come (a server may announce any
// length it likes).
constexpr std::int64_t kMaxPresize = 16ll * 1024 * 1024;

bool IsHttps(const std::string& url) {
    const auto scheme = url.find("://");
    return scheme != std::string::npos && cb::rtl::LowerCase(url.substr(0, scheme)) == "https";
}

bool IsPlainHttp(const std::string& url) {
    const auto scheme = url.find("://");
    return scheme != std::string::npos && cb::rtl::LowerCase(url.substr(0, scheme)) == "http";
}

// A header line may not carry line breaks into the request.
std::string OneLine(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }), s.end());
    return s;
}

// The cookies of every request that uses them, kept for the life of the
// process as a browser keeps them. Requests of several clients may run at
// once: the store is locked per kind of data.
struct TCookieStore {
    std::mutex Locks[CURL_LOCK_DATA_LAST];
    CURLSH* Share = nullptr;  // static: the store lives as long as the program

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<TCookieStore*>(user)->Locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<TCookieStore*>(user)->Locks[data].unlock();
    }
};

// Null when the store cannot be made: each request then keeps its own.
CURLSH* Cookies() {
    // Never freed: a request abandoned at shut-down may still use it.
    static TCookieStore* store = [] {
        auto* s = new TCookieStore;
        s->Share = curl_share_init();
        if (s->Share && (curl_share_setopt(s->Share, CURLSHOPT_LOCKFUNC, &TCookieStore::Lock) != CURLSHE_OK ||
                         curl_share_setopt(s->Share, CURLSHOPT_UNLOCKFUNC, &TCookieStore::Unlock) != CURLSHE_OK ||
                         curl_share_setopt(s->Share, CURLSHOPT_USERDATA, s) != CURLSHE_OK ||
                         curl_share_setopt(s->Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)) {
            curl_share_cleanup(s->Share);
            s->Share = nullptr;
        }
        return s;
    }();
    return store->Share;
}

struct TSlist {
    curl_slist* List = nullptr;  // part
    ~TSlist() { curl_slist_free_all(List); }
    void Add(const std::string& line) {
        if (auto* l = curl_slist_append(List, line.c_str())) List = l;
    }
};

}  // namespace

namespace {

// The text cut to at most maxBytes, on a character's boundary.
std::string CutAtCharacter(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// A realm short enough for a prompt.
std::string Shortened(std::string realm) {
    if (realm.size() <= kMaxRealmBytes) return realm;
    return CutAtCharacter(std::move(realm), kMaxRealmBytes) + "\u2026";
}

}  // namespace

void TNetLoginComponent::SetUsername(const std::string& value) {
    FUsername = CutAtCharacter(value, kMaxLoginBytes);
}

void TNetLoginComponent::SetPassword(const std::string& value) {
    FPassword = CutAtCharacter(value, kMaxLoginBytes);
}

namespace {

// Where the value of the parameter named realm begins (after "realm="),
// npos when there is none. Quoted values are passed over whole.
size_t RealmValueAt(const std::string& value) {
    const std::string lower = cb::rtl::LowerCase(value);
    bool nameStarts = true;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i)
                if (value[i] == '\\') ++i;
            nameStarts = false;
        } else if (c == ' ' || c == ',' || c == '\t') {
            nameStarts = true;
        } else {
            if (nameStarts && lower.compare(i, 6, "realm=") == 0) return i + 6;
            nameStarts = false;
        }
    }
    return std::string::npos;
}

}  // namespace

std::string ParseRealm(const std::string& value) {
    const size_t at = RealmValueAt(value);
    if (at == std::string::npos) return Shortened(value);
    size_t i = at;
    if (i >= value.size() || value[i] != '"') {
        auto end = value.find_first_of(", ", i);
        return Shortened(value.substr(i, end == std::string::npos ? std::string::npos : end - i));
    }
    std::string realm;
    for (++i; i < value.size() && realm.size() <= kMaxRealmBytes; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            realm += value[++i];
        } else if (value[i] == '"') {
            break;
        } else {
            realm += value[i];
        }
    }
    return Shortened(realm);
}

bool THTTPHeader::AddLine(const std::string& line) {
    if (line.rfind("HTTP/", 0) == 0) {
        Fields.clear();
        Raw = line;
        // Three digits after the version; anything else reads as 0.
        const auto sp = line.find(' ');
        Status = 0;
        if (sp != std::string::npos && sp + 3 < line.size() && std::isdigit(static_cast<unsigned char>(line[sp + 1])) &&
            std::isdigit(static_cast<unsigned char>(line[sp + 2])) &&
            std::isdigit(static_cast<unsigned char>(line[sp + 3])) &&
            (sp + 4 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[sp + 4]))))
            Status = (line[sp + 1] - '0') * 100 + (line[sp + 2] - '0') * 10 + (line[sp + 3] - '0');
        return true;
    }
    if (Raw.size() + line.size() > kMaxBytes) return false;
    Raw += line;
    const auto colon = line.find(':');
    if (colon != std::string::npos)
        Fields[cb::rtl::LowerCase(cb::rtl::Trim(line.substr(0, colon)))] = cb::rtl::Trim(line.substr(colon + 1));
    return true;
}

std::string THTTPHeader::Field(const std::string& name) const {
    const auto it = Fields.find(name);
    return it == Fields.end() ? std::string() : it->second;
}

struct TNetCustomHTTP::TRequest {
    // What the request was started with.
    std::string URL, Verb, POSTData, Agent, Referer, AcceptTypes, OutputFileName, CACertificates;
    std::vector<std::string> ExtraHeaders;
    TNetHTTPProxy Proxy;
    bool UseCache = true, UseCookies = true, WorkOffline = false;
    std::string Username, Password, ProxyUsername, ProxyPassword;
    long BufferSize = 4096;
    long ConnectTimeout = 15, LowSpeedTime = 60, TotalTimeout = 600;
    std::int64_t MaxMemory = 0, MaxFile = 0;
    bool HasPasswordHandler = false, HasProxyHandler = false, HasHeaderHandler = false, HasProgress = false;
    TNetCustomHTTP* Owner = nullptr;  // owner: cleared as it abandons the request; used on its thread only

    // The answer.
    THTTPHeader Answer;
    std::string ContentType;
    std::int64_t DataSize = 0;
    bool LengthKnown = false;
    std::int64_t BytesDone = 0;
    bool Success = false;
    bool Continue = true;
    TNetFailure Failure = TNetFailure::nfNone;
    std::string Error;
    std::string EffectiveURL;
    std::string RefusedRedirect;  // the plain http address a chain begun on https was sent to
    std::string HopURL;           // the address whose answer is coming in
    std::unique_ptr<cb::rtl::TStream> Stream;
    cb::rtl::TAtomicFileStream* File = nullptr;  // part: Stream's
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();

    // One attempt.
    bool HeadersDone = false;
    bool Retry = false;
    bool StopTransfer = false;
    int AuthRetries = 0;
    std::exception_ptr HandlerError;
    TNetWorker* Worker = nullptr;  // owner: the worker thread that runs the request
    CURL* Handle = nullptr;        // guarded: set while Perform's transfer runs, null after

    void ResetAttempt() {
        Answer = THTTPHeader();
        ContentType.clear();
        DataSize = 0;
        LengthKnown = false;
        BytesDone = 0;
        Stream.reset();
        File = nullptr;
        HeadersDone = Retry = StopTransfer = false;
        Failure = TNetFailure::nfNone;
        RefusedRedirect.clear();
        HopURL.clear();
    }

    std::string Header(const std::string& name) const { return Answer.Field(name); }

    // Ends the transfer with a failure of that kind.
    void Fail(TNetFailure kind, const std::string& error) {
        Failure = kind;
        Error = error;
        StopTransfer = true;
    }
    void TooLarge(std::int64_t limit) {
        Fail(TNetFailure::nfTooLarge, "The answer is larger than " + std::to_string(limit) + " bytes");
    }

    // Runs fn on the user-interface thread; false when the worker was
    // abandoned or fn raised (the error is kept and raised after the transfer).
    bool Sync(const std::function<void()>& fn) {
        try {
            return Worker->Synchronize(fn);
        } catch (...) {
            HandlerError = std::current_exception();
            return false;
        }
    }

    // The headers of the final answer are in: challenges, header info and the
    // response stream. False stops the transfer.
    bool OnHeadersDone() {
        HeadersDone = true;
        if (Answer.Status == 401 && HasPasswordHandler && AuthRetries < kMaxAuthRetries) {
            std::string realm = ParseRealm(Header("www-authenticate"));
            bool again = false;
            if (!Sync([&] {
                    // through a copy: the handler may free the component
                    if (auto copy = Owner->OnPasswordRequest) copy(*Owner, realm, again);
                    if (!Owner) return;
                    Username = Owner->GetUsername();
                    Password = Owner->GetPassword();
                }))
                return false;
            if (again) {
                ++AuthRetries;
                Retry = true;
                return false;
            }
        }
        if (Answer.Status == 407 && HasProxyHandler && AuthRetries < kMaxAuthRetries) {
            bool again = false;
            if (!Sync([&] {
                    std::string user = Owner->ProxyUsername, pass = Owner->ProxyPassword;
                    if (auto copy = Owner->OnProxyAuthenticationRequest) copy(*Owner, user, pass, again);
                    ProxyUsername = user;
                    ProxyPassword = pass;
                    if (!Owner) return;
                    Owner->ProxyUsername = user;
                    Owner->ProxyPassword = pass;
                }))
                return false;
            if (again) {
                ++AuthRetries;
                Retry = true;
                return false;
            }
        }
        ContentType = Header("content-type");
        std::string length = Header("content-length");
        if (!length.empty()) {
            char* end = nullptr;
            errno = 0;
            long long v = std::strtoll(length.c_str(), &end, 10);
            if (errno == 0 && end && *end == '\0' && v >= 0) {
                DataSize = v;
                LengthKnown = true;
            }
        }
        if (HasHeaderHandler) {
            auto date = ParseHTTPDate(Header("date")), modified = ParseHTTPDate(Header("last-modified")),
                 expires = ParseHTTPDate(Header("expires"));
            std::string language = Header("content-language"), encoding = Header("content-encoding");
            bool cont = true;
            if (!Sync([&] {
                    Owner->FStatus = Answer.Status;
                    if (auto copy = Owner->OnHeaderInfo)
                        copy(*Owner, Answer.Raw, ContentType, language, encoding, DataSize, date, modified, expires,
                             cont);
                }))
                return false;
            if (!cont) {
                Continue = false;
                return false;
            }
        }
        if (!OutputFileName.empty()) {
            if (LengthKnown && DataSize > MaxFile) {
                TooLarge(MaxFile);
                return false;
            }
            try {
                auto file = std::make_unique<cb::rtl::TAtomicFileStream>(OutputFileName);
                File = file.get();
                Stream = std::move(file);
            } catch (const std::exception& e) {
                Fail(TNetFailure::nfStore, e.what());
                return false;
            }
        } else {
            if (LengthKnown && DataSize > MaxMemory) {
                TooLarge(MaxMemory);
                return false;
            }
            auto memory = std::make_unique<cb::rtl::TMemoryStream>();
            if (LengthKnown) {
                memory->SetSize(std::min(DataSize, kMaxPresize));
                memory->SetSize(0);
            }
            Stream = std::move(memory);
        }
        return true;
    }

    void Progress(TNetCustomHTTP& sender) {
        auto elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Started).count();
        int elapsed = static_cast<int>(elapsedMs / 1000);
        auto percent = PercentOf(static_cast<double>(BytesDone), static_cast<double>(DataSize));
        // Held to an int: a long answer whose first bytes came slowly may
        // take longer than an int can count.
        const double total = BytesDone > 0 ? std::round(static_cast<double>(DataSize) / BytesDone * elapsed) : 0;
        int left = static_cast<int>(std::clamp(total - elapsed, double(INT_MIN), double(INT_MAX)));
        float rate = static_cast<float>(BytesDone / 1024.0);
        if (elapsed != 0) rate /= static_cast<float>(elapsed);
        if (auto copy = sender.OnProgress)
            copy(sender, ContentType, DataSize, BytesDone, elapsed, left, percent, rate, Stream.get());
    }

    // libcurl's callbacks: no exception may cross libcurl; one ends the transfer, said.
    static size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<TRequest*>(user);
        const size_t n = size * count;
        try {
            std::string line(data, n);
            if (line.rfind("HTTP/", 0) == 0) {
                // A new answer: of the address the request (or its redirect) is at now.
                char* url = nullptr;
                if (curl_easy_getinfo(r->Handle, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) r->HopURL = url;
            }
            return r->Answer.AddLine(line) ? n : 0;
        } catch (const std::exception& e) {
            r->Fail(TNetFailure::nfTransfer, e.what());
            return 0;
        }
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<TRequest*>(user);
        try {
            return r->Body(data, size * count);
        } catch (const std::exception& e) {
            r->Fail(TNetFailure::nfTransfer, e.what());
            return 0;
        }
    }

    size_t Body(const char* data, size_t n) {
        if (Worker->Abandoned()) return 0;
        if (!HeadersDone && !OnHeadersDone()) {
            StopTransfer = true;
            return 0;
        }
        // Counted as it is written: a body compressed in transfer arrives
        // decoded, past any length announced.
        const std::int64_t limit = File ? MaxFile : MaxMemory;
        const std::int64_t after = BytesDone + static_cast<std::int64_t>(n);
        if (after > limit) {
            TooLarge(limit);
            return 0;
        }
        if (LengthKnown && after > DataSize) {
            Fail(TNetFailure::nfLargerThanAnnounced,
                 "The answer is larger than the " + std::to_string(DataSize) + " bytes its server announced");
            return 0;
        }
        // Taken a buffer at a time: progress comes once per BufferSize bytes,
        // whatever the piece the transfer handed over.
        for (size_t at = 0; at < n;) {
            const size_t piece = std::min(n - at, static_cast<size_t>(BufferSize));
            try {
                Stream->WriteBuffer(data + at, piece);
            } catch (const std::exception& e) {
                // A full disk, a file past the size limit: the file, not the connection.
                Fail(TNetFailure::nfStore, e.what());
                return 0;
            }
            at += piece;
            BytesDone += static_cast<std::int64_t>(piece);
            if (HasProgress && !Sync([this] { Progress(*Owner); })) {
                StopTransfer = true;
                return 0;
            }
        }
        return n;
    }

    static int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* r = static_cast<TRequest*>(user);
        return r->Worker->Abandoned() ? 1 : 0;
    }

    // What the request cannot be started with, said; empty when it can.
    std::string SetupError() const {
        if (Proxy.AccessType == TNetHTTPAccessType::atUseProxy) {
            if (cb::rtl::Trim(Proxy.ProxyServer).empty()) return "No proxy server is set";
            if (Proxy.ProxyPort < 1 || Proxy.ProxyPort > 65535)
                return "The proxy port " + std::to_string(Proxy.ProxyPort) + " is not a port from 1 to 65535";
        }
        return {};
    }

    // One attempt: returns the transfer's result code.
    CURLcode Perform() {
        if (std::string why = SetupError(); !why.empty()) {
            Error = why;
            return CURLE_FAILED_INIT;
        }
        std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
        CURL* curl = handle.get();
        if (!curl) {
            Error = "Cannot start an HTTP transfer";
            return CURLE_FAILED_INIT;
        }
        // Every option is checked: one that libcurl refuses would leave its
        // default in place unseen (a deadline, a proxy).
        CURLcode refused = CURLE_OK;
        int refusedOption = 0;
        auto set = [&](CURLoption option, auto value) {
            const CURLcode c = curl_easy_setopt(curl, option, value);
            if (c != CURLE_OK && refused == CURLE_OK) {
                refused = c;
                refusedOption = static_cast<int>(option);
            }
        };
        char errors[CURL_ERROR_SIZE] = {0};
        TSlist headers;
        const std::string url = URL.find("://") == std::string::npos ? "http://" + URL : URL;
        // Every hop counts: a request begun on https follows no redirect to
        // plain http, whatever would come after it.
        const bool secure = IsHttps(url);
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_ERRORBUFFER, errors);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, 10L);
        set(CURLOPT_CONNECTTIMEOUT, ConnectTimeout);
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, LowSpeedTime);
        set(CURLOPT_TIMEOUT, TotalTimeout);
        set(CURLOPT_BUFFERSIZE, std::clamp(BufferSize, 1024L, 512L * 1024L));
        set(CURLOPT_USERAGENT, Agent.c_str());
        if (!CACertificates.empty()) set(CURLOPT_CAINFO, CACertificates.c_str());
        if (!Referer.empty()) set(CURLOPT_REFERER, Referer.c_str());
        if (!AcceptTypes.empty()) headers.Add("Accept: " + OneLine(AcceptTypes));
        for (const auto& h : ExtraHeaders) headers.Add(h);
        if (!UseCache) {
            headers.Add("Cache-Control: no-cache");
            headers.Add("Pragma: no-cache");
        }
        if (UseCookies) {
            set(CURLOPT_COOKIEFILE, "");
            if (CURLSH* cookies = Cookies()) set(CURLOPT_SHARE, cookies);
        }
        TURLParts parts;
        bool urlHasUser = CrackURL(url, parts) && !parts.UserName.empty();
        if (!urlHasUser && !Username.empty()) set(CURLOPT_USERNAME, Username.c_str());
        if (!(urlHasUser && !parts.Password.empty()) && !Password.empty()) set(CURLOPT_PASSWORD, Password.c_str());
        set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        std::string bypass = Proxy.ProxyBypass;
        switch (Proxy.AccessType) {
        case TNetHTTPAccessType::atPreconfig:
            break;
        case TNetHTTPAccessType::atDirect:
            set(CURLOPT_PROXY, "");
            break;
        case TNetHTTPAccessType::atUseProxy:
            set(CURLOPT_PROXY, Proxy.ProxyServer.c_str());
            set(CURLOPT_PROXYPORT, static_cast<long>(Proxy.ProxyPort));
            std::replace(bypass.begin(), bypass.end(), ';', ',');
            while (!bypass.empty() && (bypass.back() == ',' || bypass.back() == ' ')) bypass.pop_back();
            set(CURLOPT_NOPROXY, bypass.c_str());
            break;
        }
        if (!ProxyUsername.empty()) set(CURLOPT_PROXYUSERNAME, ProxyUsername.c_str());
        if (!ProxyPassword.empty()) set(CURLOPT_PROXYPASSWORD, ProxyPassword.c_str());
        if (Verb == "POST") {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(POSTData.size()));
            set(CURLOPT_POSTFIELDS, POSTData.c_str());
            // The form's type, unless the caller's own headers name one:
            // a second would leave the server to guess.
            const bool ownType = std::any_of(ExtraHeaders.begin(), ExtraHeaders.end(), [](const std::string& h) {
                return cb::rtl::LowerCase(h).rfind("content-type:", 0) == 0;
            });
            if (!ownType) headers.Add("Content-Type: application/x-www-form-urlencoded");
        } else {
            set(CURLOPT_HTTPGET, 1L);
        }
        set(CURLOPT_HTTPHEADER, headers.List);
        set(CURLOPT_HEADERFUNCTION, &TRequest::OnHeaderLine);
        set(CURLOPT_HEADERDATA, static_cast<void*>(this));
        set(CURLOPT_WRITEFUNCTION, &TRequest::OnBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(this));
        set(CURLOPT_XFERINFOFUNCTION, &TRequest::OnTransferInfo);
        set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
        set(CURLOPT_NOPROGRESS, 0L);
        if (refused != CURLE_OK) {
            Error = "The transfer cannot be set up: " + std::string(curl_easy_strerror(refused)) + " (option " +
                    std::to_string(refusedOption) + ")";
            return refused;
        }
        Handle = curl;
        CURLcode rc = curl_easy_perform(curl);
        Handle = nullptr;
        char* effective = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            EffectiveURL = effective;
        if (rc == CURLE_UNSUPPORTED_PROTOCOL && secure && Answer.Status >= 300 && Answer.Status < 400) {
            // The redirect the protocol rule refused; libcurl names it as
            // where the request went, else the answer's Location does.
            std::string to = IsPlainHttp(EffectiveURL) ? EffectiveURL : Header("location");
            if (IsPlainHttp(to)) {
                RefusedRedirect = to;
                Failure = TNetFailure::nfInsecureRedirect;
                Error = "The answer of " + (HopURL.empty() ? url : HopURL) + " redirects to " + to +
                        ", which is not secure (http): a request begun on https follows no redirect to http";
                EffectiveURL = HopURL.empty() ? url : HopURL;
            }
        }
        if (rc == CURLE_OPERATION_TIMEDOUT && Error.empty() && Answer.Status > 0) {
            // Slow or not done in time: one kind of stall, said in one way. The
            // speed rule cannot end a transfer younger than its window, and
            // the deadline ends it on the dot of the library's own clock.
            double seconds = 0;
            curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &seconds);
            const bool deadline = seconds < double(LowSpeedTime) || seconds + 0.5 >= double(TotalTimeout);
            Error = "The transfer stalled: " +
                    std::string(deadline ? "it was not done within " + std::to_string(TotalTimeout) + " seconds"
                                         : "less than a byte a second came for " + std::to_string(LowSpeedTime) +
                                               " seconds");
        }
        if (rc != CURLE_OK && Error.empty()) Error = errors[0] ? std::string(errors) : curl_easy_strerror(rc);
        return rc;
    }

    // The request body, on the worker thread.
    void Run(TNetWorker& worker) {
        Worker = &worker;
        if (WorkOffline) {
            Error = "Working offline";
            return;
        }
        for (;;) {
            ResetAttempt();
            CURLcode rc = Perform();
            if (HandlerError) std::rethrow_exception(HandlerError);
            if (worker.Abandoned()) return;
            if (Retry) continue;
            if (rc == CURLE_OK && !HeadersDone && Answer.Status != -1 && !StopTransfer) {
                if (!OnHeadersDone()) {
                    if (HandlerError) std::rethrow_exception(HandlerError);
                    if (Retry) continue;
                }
            }
            bool complete = rc == CURLE_OK && !StopTransfer && Stream && (!LengthKnown || BytesDone == DataSize);
            Success = complete && Continue && Answer.Status >= 200 && Answer.Status < 300;
            if (Success && File) {
                try {
                    File->Commit();
                } catch (const std::exception& e) {
                    Failure = TNetFailure::nfStore;
                    Error = e.what();
                    Success = false;
                }
            }
            if (!Success && Continue && Failure == TNetFailure::nfNone) Failure = TNetFailure::nfTransfer;
            // Every failure says what it was.
            if (!Success && Error.empty()) {
                if (!Continue)
                    Error = "The answer was declined after its header";
                else if (Answer.Status >= 200 && Answer.Status < 300)
                    Error = "The answer is incomplete";
                else if (Answer.Status < 0)
                    Error = "The server gave no answer";
                else
                    Error = "The server answered with status " + std::to_string(Answer.Status);
            }
            return;
        }
    }
};

TNetCustomHTTP::TNetCustomHTTP() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    FThread.SetOnException([this](const std::string& message) {
        FLastError = message;
        if (auto copy = OnAnyError) copy(*this);
    });
    FThread.SetOnFinish([this] { FinishDispatch(); });
}

TNetCustomHTTP::~TNetCustomHTTP() {
    LetGo();
}

void TNetCustomHTTP::LetGo() {
    // The request (and the handler it may be in, which freed the client)
    // reaches the client no more.
    if (FRequest) FRequest->Owner = nullptr;
    // A client freed while its request runs aborts it first (OnAborted); a
    // handler of that event that frees the client again does nothing more.
    if (IsBusy()) Abort();
    *FAlive = false;
    if (FRequest) FRequest->Owner = nullptr;  // one that OnAborted started
    if (IsBusy()) FThread.Stop(true);
}

bool TNetCustomHTTP::IsBusy() const {
    return FThread.IsRunning();
}

bool TNetCustomHTTP::StartRequest() {
    if (IsBusy()) return false;
    auto r = std::make_shared<TRequest>();
    r->URL = URL;
    bool post = RequestMethod == TNetHTTPRequestMethod::rmPOST ||
                (RequestMethod == TNetHTTPRequestMethod::rmAutoDetect && !POSTData.empty());
    r->Verb = post ? "POST" : "GET";
    r->POSTData = POSTData;
    r->Agent = OneLine(Agent);
    r->Referer = OneLine(Referer);
    r->AcceptTypes = AcceptTypes;
    r->OutputFileName = OutputFileName;
    r->CACertificates = CACertificates;
    for (int i = 0; i < AddHeaders.Count(); ++i) {
        std::string line = OneLine(AddHeaders[i]);
        if (!line.empty()) r->ExtraHeaders.push_back(line);
    }
    // A byte is never before the first: a negative end of the range counts as none.
    const std::int64_t start = std::max<std::int64_t>(0, Range.StartRange),
                       end = std::max<std::int64_t>(0, Range.EndRange);
    if (start != 0 || end != 0) {
        std::string range = "Range: bytes=" + std::to_string(start) + "-";
        if (end != 0) range += std::to_string(end);
        r->ExtraHeaders.push_back(range);
    }
    r->Proxy = Proxy;
    r->UseCache = UseCache;
    r->UseCookies = UseCookies;
    r->WorkOffline = WorkOffline;
    r->Username = GetUsername();
    r->Password = GetPassword();
    r->ProxyUsername = ProxyUsername;
    r->ProxyPassword = ProxyPassword;
    r->BufferSize = FTransferBufferSize;
    r->ConnectTimeout = std::clamp(ConnectTimeoutSeconds, 1, kMaxTimeoutSeconds);
    r->LowSpeedTime = std::clamp(LowSpeedTimeSeconds, 1, kMaxTimeoutSeconds);
    r->TotalTimeout = std::clamp(TotalTimeoutSeconds, 1, kMaxTimeoutSeconds);
    r->MaxMemory = std::max<std::int64_t>(0, MaxMemorySize);
    r->MaxFile = std::max<std::int64_t>(0, MaxFileSize);
    r->HasPasswordHandler = static_cast<bool>(OnPasswordRequest);
    r->HasProxyHandler = static_cast<bool>(OnProxyAuthenticationRequest);
    r->HasHeaderHandler = static_cast<bool>(OnHeaderInfo);
    r->HasProgress = static_cast<bool>(OnProgress);
    r->Owner = this;
    FRequest = r;
    FStatus = -1;
    FLastError.clear();
    FFailure = TNetFailure::nfNone;
    FEffectiveURL.clear();
    FRefusedRedirect.clear();
    // The work holds only the request: the component may go while the worker still runs.
    FThread.SetOnExecute([r](TNetWorker& worker) { r->Run(worker); });
    FThread.Start();
    return true;
}

void TNetCustomHTTP::Abort() {
    const bool running = IsBusy();
    if (running) FThread.Stop(true);
    // Released before the event, whose handler may free the client or start
    // the next request.
    FRequest.reset();
    if (!running) return;
    FLastError = "Aborted";
    if (auto copy = OnAborted) cb::rtl::CallOut(copy, *this);
}

std::string TNetCustomHTTP::URLHost() const {
    return GetURLHost(URL);
}

std::string TNetCustomHTTP::URLFileName() const {
    return GetURLFileName(URL);
}

void TNetCustomHTTP::FinishDispatch() {
    auto r = FRequest;
    if (!r) return;
    FStatus = r->Answer.Status;
    FFailure = r->Failure;
    FEffectiveURL = r->EffectiveURL;
    FRefusedRedirect = r->RefusedRedirect;
    if (!r->Error.empty()) FLastError = r->Error;
    if (r->Stream && !r->File) r->Stream->SetPosition(0);
    // Handlers run through copies. One may free the component, abort the
    // request or start the next one: then no other event of this request follows.
    const std::shared_ptr<bool> alive = FAlive;
    auto over = [&] { return !*alive || FRequest != r; };
    if (r->Continue) {
        if (r->Failure == TNetFailure::nfStore) {
            if (auto copy = OnAnyError) copy(*this);
        } else if (r->Success) {
            cb::rtl::TStream* stream = r->Stream.get();
            if (r->File) {
                r->Stream.reset();  // written and renamed into place: the file is handed over by name
                stream = nullptr;
            }
            if (auto copy = OnDone) copy(*this, r->ContentType, r->BytesDone, stream);
        } else {
            if (auto copy = OnAnyError) copy(*this);
            if (!over()) {
                if (r->Answer.Status >= 200 && r->Answer.Status < 300) {
                    if (auto copy = OnConnLost) copy(*this, r->ContentType, r->DataSize, r->BytesDone, r->Stream.get());
                } else if (r->Answer.Status == -1) {
                    if (auto copy = OnHostUnreachable) copy(*this);
                } else {
                    if (auto copy = OnHTTPError) copy(*this, r->Answer.Status, r->Stream.get());
                }
            }
        }
    } else {
        if (auto copy = OnDoneInterrupted) copy(*this);
    }
    r->Stream.reset();  // an uncommitted output file is removed here
}

}  // namespace cb::upgrade
