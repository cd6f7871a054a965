/*
 * Reports errors through one mutex-guarded sink, falling back to standard error as "where:
 * message" when no sink is set or the sink throws; LogCurrentException reads the handled
 * exception's text by rethrowing it.
 */
#include "platform/rtl/ErrorLog.h"

#include <cstdio>
#include <exception>
#include <mutex>

namespace cb::rtl {

namespace {

std::mutex gSinkMutex;
ErrorSink gSink;

std::string CurrentMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

void SetErrorSink(ErrorSink sink) {
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
}

void LogError(const char* where, const std::string& message) noexcept {
    try {
        ErrorSink sink;
        {
            std::lock_guard lock(gSinkMutex);
            sink = gSink;
        }
        // The sink runs outside the lock, so a sink that logs or replaces the sink does not
        // deadlock.
        if (sink) {
            try {
                sink(where, message);
                return;
            } catch (...) {
                // the sink failed: standard error below
            }
        }
        std::fprintf(stderr, "%s: %s\n", where, message.c_str());
    } catch (...) {
        std::fputs("An error could not be reported\n", stderr);
    }
}

void LogCurrentException(const char* where) noexcept {
    try {
        // A bare throw with no active exception terminates, hence the check.
        LogError(where, std::current_exception() ? CurrentMessage() : "no error");
    } catch (...) {
        std::fputs("An error could not be reported\n", stderr);
    }
}

}  // namespace cb::rtl
