/*
 * Counts every call to rename, unlink and remove, which this file replaces with direct system
 * calls, and raises SIGKILL just before the call whose number Arm set. Arm resets the count, so
 * numbering starts again at each arming.
 */
#include "tests/zip/KillPoints.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace killpoints {

namespace {

std::atomic<int> gKillAt{0};
std::atomic<int> gCount{0};

// Counting starts at 1, so with gKillAt 0 no call matches and calls are only counted.
void Step() {
    const int n = ++gCount;
    if (n == gKillAt.load()) ::raise(SIGKILL);
}

}  // namespace

void Arm(int n) {
    gCount = 0;
    gKillAt = n;
}

int Count() {
    return gCount.load();
}

}  // namespace killpoints

// These stand in for the C library's, through the system calls themselves.
extern "C" int rename(const char* from, const char* to) noexcept {
    killpoints::Step();
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int unlink(const char* path) noexcept {
    killpoints::Step();
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

extern "C" int remove(const char* path) noexcept {
    killpoints::Step();
    if (::syscall(SYS_unlinkat, AT_FDCWD, path, 0) == 0) return 0;
    // Like the C library's remove, a path that is a directory is removed with AT_REMOVEDIR
    // instead.
    return errno == EISDIR ? int(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR)) : -1;
}
