/* libcurl's three functions that take their argument through "..." after a
 * parameter of enumeration type. va_start may start from such a parameter in
 * C, where the enumeration is compatible with the integer type it promotes
 * to; in C++ it may not. So these two stand in C, as libcurl declares them,
 * and find the library through the opener in CurlOnDemand.cpp. */
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <stdarg.h>

typedef CURLcode (*TCurlSetopt)(CURL*, CURLoption, ...);
typedef CURLcode (*TCurlGetinfo)(CURL*, CURLINFO, ...);
typedef CURLSHcode (*TCurlShareSetopt)(CURLSH*, CURLSHoption, ...);

/* CurlOnDemand.cpp: the library's functions, null without libcurl. */
TCurlSetopt CurlEasySetoptFunction(void);
TCurlGetinfo CurlEasyGetinfoFunction(void);
TCurlShareSetopt CurlShareSetoptFunction(void);

/* The option's number tells the type of its argument. */
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const TCurlSetopt function = CurlEasySetoptFunction();
    if (!function) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = function(handle, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        rc = function(handle, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        rc = function(handle, option, va_arg(args, void (*)(void)));
    else if (option < CURLOPTTYPE_BLOB)
        rc = function(handle, option, va_arg(args, curl_off_t));
    else
        rc = function(handle, option, va_arg(args, void*));
    va_end(args);
    return rc;
}

/* Every piece of information is written through a pointer. */
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const TCurlGetinfo function = CurlEasyGetinfoFunction();
    if (!function) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    const CURLcode rc = function(handle, info, va_arg(args, void*));
    va_end(args);
    return rc;
}

/* What is shared goes as an int, the lock functions as functions, the
 * user's data as a pointer. */
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    const TCurlShareSetopt function = CurlShareSetoptFunction();
    if (!function) return CURLSHE_NOT_BUILT_IN;
    va_list args;
    va_start(args, option);
    CURLSHcode rc;
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
        rc = function(share, option, va_arg(args, int));
    else if (option == CURLSHOPT_LOCKFUNC || option == CURLSHOPT_UNLOCKFUNC)
        rc = function(share, option, va_arg(args, void (*)(void)));
    else
        rc = function(share, option, va_arg(args, void*));
    va_end(args);
    return rc;
}
