#include "upgrade/StoppedUpgrade.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cb::upgrade {

namespace {

constexpr size_t kMaxMessage = 4096;
constexpr int kExecutableChanged = 3;  // the upgrade program's exit status

}  // namespace

bool FinishStoppedUpgrade(const std::string& executablePath, std::string& message) {
    message.clear();
    const std::string folder = executablePath.substr(0, executablePath.rfind('/') + 1);
    struct stat st {};
    // The journal, or one that was being written when the upgrade stopped.
    if (folder.empty() || (::lstat((folder + cb::os::kUpgradeJournalName).c_str(), &st) != 0 &&
                           ::lstat((folder + cb::os::kUpgradeJournalName + ".new").c_str(), &st) != 0))
        return false;
    const std::string upgrader = folder + cb::os::kUpgraderName;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        message = "Cannot finish the upgrade that was stopped: " + std::string(std::strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    const char* argv[] = {upgrader.c_str(), "--finish", executablePath.c_str(), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, upgrader.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (error != 0) {
        ::close(out[0]);
        message = "Cannot start " + upgrader + " to finish the upgrade that was stopped: " + std::strerror(error);
        return false;
    }
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (message.size() < kMaxMessage) message.append(buffer, std::min(size_t(n), kMaxMessage - message.size()));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    if (!WIFEXITED(status) && message.empty())
        message = upgrader + " ended before it finished the upgrade that was stopped";
    return WIFEXITED(status) && WEXITSTATUS(status) == kExecutableChanged;
}

void FinishStoppedUpgradeAtStart(char** argv) {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    const std::string executable(path, size_t(n));
    std::string message;
    const bool changed = FinishStoppedUpgrade(executable, message);
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    if (changed) ::execv(executable.c_str(), argv);
}

}  // namespace cb::upgrade
