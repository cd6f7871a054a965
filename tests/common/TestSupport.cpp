/*
 * Provides test helpers: a temporary folder removed on destruction, a tiny tmpfs that can be
 * filled to simulate a full disk, whole-file read and write, and shell commands with captured
 * output. It can also rerun this test program on a private X display with a window manager, and
 * run a function in a child process as "nobody". SmallFileSystem mounts onto its own TempDir, so
 * the folder exists before the mount and outlives the unmount. The fork-based helpers report -1
 * when a child does not exit normally.
 */
#include "tests/common/TestSupport.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cbtest {

// FDir is the first member and is built before this body runs, so the mount point exists. A failed
// mount is recorded in FError instead of thrown, and mounted() then reads false.
SmallFileSystem::SmallFileSystem(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", FDir.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        FError = "Cannot mount a file system of " + std::to_string(bytes) + " bytes (tmpfs) on " +
                 FDir.path().string() + ": " + std::strerror(errno) + " (the tests need root for it)";
}

SmallFileSystem::~SmallFileSystem() {
    // The destructor body runs before FDir is destroyed, so the detached (lazy) unmount happens
    // before the folder is removed, even with files still open.
    if (mounted()) ::umount2(FDir.path().c_str(), MNT_DETACH);
}

// Free space is f_bavail times f_frsize, and one block of the difference is appended. For example,
// 1048576 bytes free with left 4096 writes 1044480 bytes. Nothing is written when statvfs fails or
// free is already at most left.
void SmallFileSystem::fill(std::size_t left) {
    struct statvfs st {};
    if (::statvfs(FDir.path().c_str(), &st) != 0) return;
    const std::size_t free = std::size_t(st.f_bavail) * st.f_frsize;
    if (free > left) {
        std::ofstream out(file("filler"), std::ios::binary | std::ios::app);
        const std::string block(free - left, 'f');
        out.write(block.data(), std::streamsize(block.size()));
    }
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // Up to 100 random names are tried. create_directory returns false for a name that already
    // exists, so a clash simply tries the next one.
    for (int i = 0; i < 100; ++i) {
        auto p = base / ("cbtest-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            FPath = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(FPath, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // The stream is checked after the write, so both an open failure and a write failure throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

int runCommand(const std::string& cmd, std::string* out) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    // All output is drained in 4096-byte chunks even when out is null, so the command is not
    // blocked on a full pipe.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        if (out) out->append(buf.data(), n);
    int status = pclose(p);
    // Returns -1 for a command ended by a signal, as well as for a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string officeProfile(const std::string& folder) {
    // The office compares the version a profile last ran at with its own:
    // a later one, never reached, keeps it from counting this start as its
    // first after an upgrade.
    std::filesystem::create_directories(folder + "/user");
    const std::string settings = folder + "/user/registrymodifications.xcu";
    // The settings file is written only when missing, so a profile already in use keeps its own
    // settings.
    if (!std::filesystem::exists(settings))
        writeFile(settings, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<oor:items xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            "xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
                            "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                            "oor:op=\"fuse\"><value>99.9</value></prop></item>\n"
                            "</oor:items>\n");
    return "file://" + folder;
}

int runUnderX11(const std::string& filter, std::string* out) {
    // A display no other X server holds (its lock file is free).
    int display = 150 + int(getpid() % 100);
    while (access(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), F_OK) == 0) ++display;
    const std::string d = ":" + std::to_string(display);
    const pid_t xvfb = fork();
    if (xvfb == 0) {
        execl("/usr/bin/Xvfb", "Xvfb", d.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", (char*)nullptr);
        // Exit code 127 marks a failed exec in the child.
        _exit(127);
    }
    if (xvfb < 0) return -1;
    // Up when its socket is there.
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    // Waits up to 500 polls of 20 ms (10 s) for the server socket, then a further 200 ms. It goes
    // on even if the socket never appeared.
    for (int i = 0; i < 500 && access(socket.c_str(), F_OK) != 0; ++i) usleep(20000);
    usleep(200000);
    const pid_t wm = fork();
    if (wm == 0) {
        setenv("DISPLAY", d.c_str(), 1);
        execl("/usr/bin/openbox", "openbox", (char*)nullptr);
        _exit(127);
    }
    usleep(500000);
    char self[4096] = {0};
    // readlink does not add a terminating NUL, so the path is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string program = n > 0 ? std::string(self, size_t(n)) : std::string();
    // The program reruns itself with the filter, with stderr merged into the captured output.
    const int rc = runCommand("DISPLAY=" + d + " QT_QPA_PLATFORM=xcb '" + program +
                                  "' --gtest_also_run_disabled_tests --gtest_filter='" + filter + "' 2>&1",
                              out);
    // The window manager is stopped and reaped before the X server, and both are waited for so no
    // zombie is left.
    if (wm > 0) {
        kill(wm, SIGTERM);
        waitpid(wm, nullptr, 0);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return rc;
}

namespace {
void NobodyIds(uid_t& uid, gid_t& gid) {
    const passwd* pw = ::getpwnam("nobody");
    // Falls back to 65534 when the password database has no "nobody" entry.
    uid = pw ? pw->pw_uid : 65534;
    gid = pw ? pw->pw_gid : 65534;
}
}  // namespace

int runAsNobody(const std::function<int()>& fn) {
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::getuid() == 0) {
            uid_t uid;
            gid_t gid;
            NobodyIds(uid, gid);
            // Groups are dropped and the gid is set before setuid, because after setuid a process
            // can no longer change its groups. Any failure exits with 99.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(99);
        }
        // 98 is the result when fn throws. The exit status keeps only the low 8 bits of fn's
        // result, so 256 would read as 0.
        int rc = 98;
        try {
            rc = fn();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "runAsNobody: %s\n", e.what());
        }
        std::fflush(nullptr);
        ::_exit(rc);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void giveToNobody(const std::filesystem::path& path) {
    // Without root the ownership change is skipped, since the tests are then not root anyway.
    if (::getuid() != 0) return;
    uid_t uid;
    gid_t gid;
    NobodyIds(uid, gid);
    if (::chown(path.c_str(), uid, gid) != 0) throw std::runtime_error("cannot chown " + path.string());
    if (std::filesystem::is_directory(path))
        for (const auto& e : std::filesystem::recursive_directory_iterator(path))
            if (::lchown(e.path().c_str(), uid, gid) != 0)
                throw std::runtime_error("cannot chown " + e.path().string());
}

}  // namespace cbtest
