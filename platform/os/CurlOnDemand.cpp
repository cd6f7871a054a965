// The libcurl functions the program calls, opening libcurl (and the TLS,
// Kerberos and LDAP libraries it brings) at the first call rather than at
// start. Without libcurl every call fails as libcurl's own would: init
// functions give null or CURLE_FAILED_INIT.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "platform/os/OnDemandLibrary.h"

namespace {

// Looks name up in libcurl.so.4 through OnDemandFunction, typed as F; every caller below treats a
// null result as libcurl being absent.
template <class F>
F Curl(const char* name) {
    return cb::os::OnDemandFunction<F>("libcurl.so.4", name);
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    // A function-local static, so the lookup runs once, on the first call, and C++ makes that
    // first initialization thread-safe; a lookup that failed stays null and is not retried.
    static const auto kFunction = Curl<CURLcode (*)(long)>("curl_global_init");
    return kFunction ? kFunction(flags) : CURLE_FAILED_INIT;
}

// Returns null without the library, as the real function does when it cannot make a handle.
CURL* curl_easy_init(void) {
    static const auto kFunction = Curl<CURL* (*)()>("curl_easy_init");
    return kFunction ? kFunction() : nullptr;
}

// Without the library this does nothing; no handle can exist then, since curl_easy_init returned
// null.
void curl_easy_cleanup(CURL* handle) {
    static const auto kFunction = Curl<void (*)(CURL*)>("curl_easy_cleanup");
    if (kFunction) kFunction(handle);
}

// The three functions that take "..." stand in CurlOnDemandVarargs.c, which
// finds the library's own here.
using TCurlSetopt = CURLcode (*)(CURL*, CURLoption, ...);
using TCurlGetinfo = CURLcode (*)(CURL*, CURLINFO, ...);

// Hands back the looked-up pointer instead of calling it, because the variadic wrapper must
// forward its argument with the right type and can only start its va_list in C.
TCurlSetopt CurlEasySetoptFunction(void) {
    static const auto kFunction = Curl<TCurlSetopt>("curl_easy_setopt");
    return kFunction;
}

TCurlGetinfo CurlEasyGetinfoFunction(void) {
    static const auto kFunction = Curl<TCurlGetinfo>("curl_easy_getinfo");
    return kFunction;
}

using TCurlShareSetopt = CURLSHcode (*)(CURLSH*, CURLSHoption, ...);

TCurlShareSetopt CurlShareSetoptFunction(void) {
    static const auto kFunction = Curl<TCurlShareSetopt>("curl_share_setopt");
    return kFunction;
}

CURLSH* curl_share_init(void) {
    static const auto kFunction = Curl<CURLSH* (*)()>("curl_share_init");
    return kFunction ? kFunction() : nullptr;
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
    static const auto kFunction = Curl<CURLSHcode (*)(CURLSH*)>("curl_share_cleanup");
    // Without the library the share functions answer CURLSHE_NOT_BUILT_IN, the same code
    // curl_share_setopt's C wrapper gives, so callers see one failure code for both.
    return kFunction ? kFunction(share) : CURLSHE_NOT_BUILT_IN;
}

CURLcode curl_easy_perform(CURL* handle) {
    static const auto kFunction = Curl<CURLcode (*)(CURL*)>("curl_easy_perform");
    return kFunction ? kFunction(handle) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_pause(CURL* handle, int bitmask) {
    static const auto kFunction = Curl<CURLcode (*)(CURL*, int)>("curl_easy_pause");
    return kFunction ? kFunction(handle, bitmask) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    static const auto kFunction = Curl<const char* (*)(CURLcode)>("curl_easy_strerror");
    // A fixed text instead of null, so a caller that prints the message never receives a null
    // pointer from this fallback.
    return kFunction ? kFunction(code) : "libcurl is not available";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    static const auto kFunction = Curl<curl_slist* (*)(curl_slist*, const char*)>("curl_slist_append");
    return kFunction ? kFunction(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    static const auto kFunction = Curl<void (*)(curl_slist*)>("curl_slist_free_all");
    if (kFunction) kFunction(list);
}

CURLM* curl_multi_init(void) {
    static const auto kFunction = Curl<CURLM* (*)()>("curl_multi_init");
    return kFunction ? kFunction() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    static const auto kFunction = Curl<CURLMcode (*)(CURLM*, CURL*)>("curl_multi_add_handle");
    // The multi functions report a missing library as CURLM_INTERNAL_ERROR.
    return kFunction ? kFunction(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    static const auto kFunction = Curl<CURLMcode (*)(CURLM*, CURL*)>("curl_multi_remove_handle");
    return kFunction ? kFunction(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    static const auto kFunction = Curl<CURLMcode (*)(CURLM*, int*)>("curl_multi_perform");
    return kFunction ? kFunction(multi, running) : CURLM_INTERNAL_ERROR;
}

// The array parameter decays to a pointer, which matches the looked-up type, so extra and
// extraCount pass straight through.
CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int extraCount, int timeoutMs, int* ready) {
    static const auto kFunction = Curl<CURLMcode (*)(CURLM*, curl_waitfd*, unsigned int, int, int*)>("curl_multi_poll");
    return kFunction ? kFunction(multi, extra, extraCount, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    static const auto kFunction = Curl<CURLMsg* (*)(CURLM*, int*)>("curl_multi_info_read");
    // queued is zeroed first so that a caller looping on it sees nothing pending when the library
    // is missing; with the library the real call overwrites it.
    if (queued) *queued = 0;
    return kFunction ? kFunction(multi, queued) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    static const auto kFunction = Curl<CURLMcode (*)(CURLM*)>("curl_multi_cleanup");
    return kFunction ? kFunction(multi) : CURLM_INTERNAL_ERROR;
}

}  // extern "C"
