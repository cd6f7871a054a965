#include "platform/rtl/FileLock.h"

#include "platform/rtl/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::rtl {

TFileLock::TFileLock(const std::string& fileName) {
    std::string target;
    try {
        target = ResolveWriteTarget(fileName);
    } catch (const std::exception&) {
        return;  // a loop of links: the write says so
    }
    // Each turn that finds the name replaced under it tries again; a
    // writer replaces it once per change, so this ends.
    for (int turn = 0; turn < 1000; ++turn) {
        // Not blocking on a FIFO or a device: only a regular file is locked.
        const int fd = ::open(target.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
        if (fd < 0) return;
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return;
        }
        int rc;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
        if (rc != 0) {
            ::close(fd);
            return;
        }
        struct stat now {};
        if (::stat(target.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
            FHandle = fd;
            return;
        }
        ::close(fd);
    }
}

TFileLock::~TFileLock() {
    if (FHandle >= 0) ::close(FHandle);
}

}  // namespace cb::rtl
