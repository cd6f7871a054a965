/*
 * Finds an unfinished upgrade's journal beside the executable and runs the upgrade program with
 * --finish, gathering what it writes to stderr and mapping its exit status onto TStoppedUpgrade.
 * FinishStoppedUpgradeAtStart ties this to program start: it locates its own executable through
 * /proc/self/exe, prints any message, and when the executable file changed it re-executes that
 * file with the same argv. The message then travels in an environment variable so the new image
 * can report it.
 */
#include "upgrade/StoppedUpgrade.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The spawned upgrade program gets this process's environment.
extern char** environ;

namespace cb::upgrade {

namespace {

// Output past this many bytes is still read but discarded, so the pipe keeps draining and the
// child is not left blocked on a full pipe.
constexpr size_t kMaxMessage = 4096;
constexpr int kWaitStepMs = 50;
// The upgrade program's exit status after --finish.
constexpr int kExecutableChanged = 3;
constexpr int kHalfDone = 4;
// Carries what the upgrade program said across the start of the new executable.
constexpr const char* kSaidBefore = "CB_STOPPED_UPGRADE_SAID";

}  // namespace

// With no '/', rfind gives npos and the folder is empty, giving false. lstat also counts a journal
// that is a dangling link.
bool HasStoppedUpgrade(const std::string& executablePath) {
    const std::string folder = executablePath.substr(0, executablePath.rfind('/') + 1);
    struct stat st {};
    // The journal, or one that was being written when the upgrade stopped.
    return !folder.empty() && (::lstat((folder + cb::os::kUpgradeJournalName).c_str(), &st) == 0 ||
                               ::lstat((folder + cb::os::kUpgradeJournalName + ".new").c_str(), &st) == 0);
}

TStoppedUpgradeOutcome FinishStoppedUpgrade(const std::string& executablePath,
                                            const std::function<void()>& whileWaiting) {
    TStoppedUpgradeOutcome outcome;
    std::string& message = outcome.Message;
    if (!HasStoppedUpgrade(executablePath)) return outcome;
    const std::string folder = executablePath.substr(0, executablePath.rfind('/') + 1);
    // Until the upgrade program says otherwise, the set is as it was.
    outcome.Result = TStoppedUpgrade::suNotFinished;
    const std::string upgrader = folder + cb::os::kUpgraderName;
    int out[2];
    // Both ends are close-on-exec; the dup2 action gives the child only its stderr on the write
    // end. The parent's copy is closed right after the spawn, so read sees end of file once the
    // child and anything it started let go.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        message = "Cannot finish the upgrade that was stopped: " + std::string(std::strerror(errno));
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    const char* argv[] = {upgrader.c_str(), "--finish", executablePath.c_str(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error code instead of setting errno, and it does not search PATH;
    // the upgrader must sit beside the executable.
    const int error = ::posix_spawn(&pid, upgrader.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (error != 0) {
        ::close(out[0]);
        message = "Cannot start " + upgrader + " to finish the upgrade that was stopped: " + std::strerror(error);
        return outcome;
    }
    char buffer[1024];
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        // Without whileWaiting, poll blocks with no timeout. A poll failure is folded into n = -1,
        // so EINTR is retried and any other error ends the read.
        const int polled = ::poll(&ready, 1, whileWaiting ? kWaitStepMs : -1);
        if (polled == 0) {
            whileWaiting();
            continue;
        }
        const ssize_t n = polled < 0 ? -1 : ::read(out[0], buffer, sizeof buffer);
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
    // Exit status 0, kExecutableChanged and kHalfDone are mapped; any other status, or a signal,
    // leaves suNotFinished.
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case 0:
            outcome.Result = TStoppedUpgrade::suFinished;
            break;
        case kExecutableChanged:
            outcome.Result = TStoppedUpgrade::suProgramChanged;
            break;
        case kHalfDone:
            outcome.Result = TStoppedUpgrade::suHalfDone;
            break;
        default:
            break;
        }
    }
    return outcome;
}

std::string RunningExecutable() {
    char path[4096];
    // readlink adds no terminator, so the returned length is used; a failure gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

TStoppedUpgradeOutcome FinishStoppedUpgradeAtStart(char** argv, const std::function<void()>& whileWaiting) {
    const std::string executable = RunningExecutable();
    if (executable.empty()) return {};
    TStoppedUpgradeOutcome outcome = FinishStoppedUpgrade(executable, whileWaiting);
    if (!outcome.Message.empty()) std::fprintf(stderr, "%s\n", outcome.Message.c_str());
    // What the run before the new executable learnt, for it to say.
    if (const char* said = std::getenv(kSaidBefore)) {
        // Set by the run that re-executed this image. This run normally finds no journal left, so
        // it reports the earlier message as finished.
        if (outcome.Result == TStoppedUpgrade::suNone) outcome = {TStoppedUpgrade::suFinished, said};
        ::unsetenv(kSaidBefore);
    }
    if (outcome.Result == TStoppedUpgrade::suProgramChanged) {
        // Set before execv so the new image inherits it. execv returns only on failure, and then
        // the variable is removed again and the outcome stays suProgramChanged with the error
        // appended.
        if (!outcome.Message.empty()) ::setenv(kSaidBefore, outcome.Message.c_str(), 1);
        ::execv(executable.c_str(), argv);
        ::unsetenv(kSaidBefore);
        outcome.Message += (outcome.Message.empty() ? "" : "\n") + std::string("Cannot start the upgraded ") +
                           executable + ": " + std::strerror(errno);
    }
    return outcome;
}

}  // namespace cb::upgrade
