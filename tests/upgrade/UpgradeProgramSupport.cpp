/*
 * Runs the upgrade program as a child process with the stop and fail steps of its test hook set in
 * the environment, and records its standard error and how it ended. It also turns a folder into a
 * sorted map from each name to a description, so a test can compare whole folders at once.
 * RunUpgrader relies on DownloadsIn to hand a self upgrade the .uTMP names found beside its
 * program. Text prints a StateOf map for failure messages, and CopyFolder returns the path of the
 * program in the copy.
 */
#include "tests/upgrade/UpgradeProgramSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace upgradetest {

std::vector<std::string> DownloadsIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // The length check skips a name that is exactly ".uTMP".
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".uTMP") == 0) names.push_back(name);
    }
    // Sorting keeps the order of arguments passed to the program independent of directory order.
    std::sort(names.begin(), names.end());
    return names;
}

TRun RunUpgrader(const std::vector<std::string>& args, int stopAt, int failAt) {
#ifndef CB_UPGRADER
    ADD_FAILURE() << "cubebrowser-upgrader is built with the tools";
    return {};
#else
    // A self upgrade named without its downloads names those beside the
    // program, as the program would name what it downloaded.
    std::vector<std::string> listed;
    // For example, {"/t/cubebrowser", "+ 0"} matches, while "+/afterupgrade1" or any third
    // argument does not.
    if (args.size() == 2 && args[0] != "--finish" && !args[0].empty() && args[0][0] == '/' && args[1].size() >= 2 &&
        args[1][0] == '+' && args[1].back() == '0') {
        listed = DownloadsIn(fs::path(args[0]).parent_path());
    }
    int out[2];
    if (::pipe(out) != 0) return {};
    // Flushing first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("CB_UPGRADER_STOP_AT_STEP", std::to_string(stopAt).c_str(), 1);
        ::setenv("CB_UPGRADER_FAIL_AT_STEP", std::to_string(failAt).c_str(), 1);
        // The strings in args and listed outlive these pointers, because the child either execs or
        // exits here.
        std::vector<char*> argv{const_cast<char*>(CB_UPGRADER)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& a : listed) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(CB_UPGRADER, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    TRun run;
    char buffer[4096];
    // The loop ends only at EOF, which is why the parent closed its write end first; draining the
    // pipe before waitpid keeps a chatty child from blocking.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // The status is -1 whenever the child was ended by a signal.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
#endif
}

namespace {

// A file's text, read plainly: folders of thousands of files are read here.
std::string Contents(const fs::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<unreadable>";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(fd);
    return text;
}

}  // namespace

TState StateOf(const fs::path& dir) {
    TState state;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == "cubebrowser-upgrader") continue;      // the program at its start runs this one
        if (name == cb::os::kUpgradeFailedName) continue;  // what a failure said (NotInstalledTest reads it)
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        if (S_ISLNK(st.st_mode)) {
            state[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (S_ISREG(st.st_mode)) {
            char mode[8];
            // For example, mode 0600 gives "0600 ".
            std::snprintf(mode, sizeof mode, "%04o ", unsigned(st.st_mode & 07777));
            state[name] = (name.size() > 5 && name.substr(name.size() - 5) == ".uTMP" ? "" : mode) + Contents(e.path());
        } else {
            state[name] = "something else";
        }
    }
    return state;
}

std::string Text(const TState& state) {
    std::string s;
    for (const auto& [name, what] : state) s += "  " + name + ": " + what + "\n";
    return s;
}

std::string CopyFolder(const fs::path& from, const fs::path& to) {
    // Copying "from/." copies every entry, hidden ones included, into the existing folder.
    const std::string command = "cp -a '" + from.string() + "/.' '" + to.string() + "'";
    EXPECT_EQ(cbtest::runCommand(command), 0) << command;
    return (to / "cubebrowser").string();
}

}  // namespace upgradetest
