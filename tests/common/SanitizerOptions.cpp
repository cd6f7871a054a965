// The sanitizers' options of a test program built with CB_SANITIZE: the
// program reads them from the hooks below before main, and the programs a
// test starts (the cube browser, cubebuild, the upgrader) inherit them
// through the environment, which a caller's own settings override.
// Leaks of system libraries the program does not own are suppressed by
// scripts/lsan.supp.
#if defined(__SANITIZE_ADDRESS__)
#define CB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang
#define CB_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(CB_ADDRESS_SANITIZER)
#include <cstdlib>

namespace {

constexpr const char* kAsanOptions = "detect_leaks=1:abort_on_error=0:halt_on_error=1";
constexpr const char* kUbsanOptions = "print_stacktrace=1:halt_on_error=1";
const char* const kLsanOptions = "suppressions=" CB_SOURCE_DIR "/scripts/lsan.supp:print_suppressions=0";

struct TChildOptions {
    TChildOptions() {
        setenv("ASAN_OPTIONS", kAsanOptions, 0);
        setenv("UBSAN_OPTIONS", kUbsanOptions, 0);
        setenv("LSAN_OPTIONS", kLsanOptions, 0);
    }
} const kChildOptions;

}  // namespace

extern "C" {
const char* __asan_default_options() {
    return kAsanOptions;
}
const char* __ubsan_default_options() {
    return kUbsanOptions;
}
const char* __lsan_default_options() {
    return kLsanOptions;
}
}
#endif
