#include "platform/rtl/ProcessIdentity.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace cb::rtl {

std::uint64_t ProcessStartTicks(long pid) {
    if (pid <= 0) return 0;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer - 1)) < 0 && errno == EINTR) {}
    ::close(fd);
    if (n <= 0) return 0;
    buffer[n] = '\0';
    // "pid (name) state ppid ...": the name may hold blanks and brackets, so
    // the fields are counted from its last ')'; the start is field 22.
    const char* field = std::strrchr(buffer, ')');
    if (!field) return 0;
    for (int i = 2; i < 22 && field; ++i) field = std::strchr(field + 1, ' ');
    unsigned long long ticks = 0;
    return field && std::sscanf(field + 1, "%llu", &ticks) == 1 ? ticks : 0;
}

bool ProcessRuns(long pid, std::uint64_t startTicks) {
    return startTicks != 0 && ProcessStartTicks(pid) == startTicks;
}

bool ProcessMayHaveWritten(long pid, const timespec& changed) {
    const std::uint64_t ticks = ProcessStartTicks(pid);
    if (ticks == 0) return false;
    // The process's start on the wall clock: now, less the time it has run.
    const long hertz = ::sysconf(_SC_CLK_TCK);
    timespec boot{}, now{};
    if (hertz <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return true;
    const double ran = double(boot.tv_sec) + double(boot.tv_nsec) / 1e9 - double(ticks) / double(hertz);
    const double started = double(now.tv_sec) + double(now.tv_nsec) / 1e9 - ran;
    // A second's leeway for the clock's steps and the ticks' grain.
    return started <= double(changed.tv_sec) + double(changed.tv_nsec) / 1e9 + 1.0;
}

}  // namespace cb::rtl
