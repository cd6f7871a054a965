// A kill point for tests that stop a child process between two renames:
// with CB_KILL_BEFORE_RENAME_TO set to a path, this test program ends with
// SIGKILL just before it renames a file over that path. Unset, rename is
// the system's (called through the system call itself).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int rename(const char* from, const char* to) noexcept {
    static const char* const killAt = std::getenv("CB_KILL_BEFORE_RENAME_TO");
    if (killAt && *killAt && std::strcmp(to, killAt) == 0) ::raise(SIGKILL);
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
