/*
 * Wraps POSIX and std::filesystem calls for the paths the program needs: its own executable, the
 * temporary and user configuration folders, new uniquely named temporary files and folders,
 * existence checks and lock probing. Folder names returned here end in '/', so callers append file
 * names directly. Failures become false or an empty string, except that creating a temporary file
 * or folder throws rtl::EInOutError. GetTempDirectory feeds CreateTempFile, CreateTempDirectory
 * and the last fallback of GetUserConfigDirectory.
 */
#include "platform/os/Files.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::os {

namespace fs = std::filesystem;

std::string GetApplicationFileName() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so the length it returns sets the string; a failure (-1) or
    // zero length gives an empty string.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
    return {};
}

std::string GetApplicationPath() {
    std::string exe = GetApplicationFileName();
    auto slash = exe.rfind('/');
    // Keeps the slash: "/opt/app/bin/x" gives "/opt/app/bin/"; without an executable name the
    // working folder is used instead.
    if (slash != std::string::npos) return exe.substr(0, slash + 1);
    std::error_code ec;
    std::string cwd = fs::current_path(ec).string();
    return cwd.empty() || cwd.back() == '/' ? cwd : cwd + "/";
}

std::string GetTempDirectory() {
    const char* t = std::getenv("TMPDIR");
    // An empty $TMPDIR, or one that names no folder, is ignored.
    std::string dir = (t && *t && DirectoryExists(t)) ? t : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string CreateTempFile(const std::string& prefix, const std::string& suffix, const std::string& dir) {
    std::string folder = dir.empty() ? GetTempDirectory() : dir;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string name = folder + prefix + "XXXXXX" + suffix;
    // mkostemps replaces the six X's and leaves the last suffix.size() characters alone: prefix
    // "log" and suffix ".txt" give "/tmp/log" plus six random characters plus ".txt". The
    // descriptor is closed at once, so the caller gets an existing empty file by name.
    int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) throw rtl::EInOutError(rtl::OsErrorText("Cannot create file", folder + prefix, errno));
    ::close(fd);
    return name;
}

std::string CreateTempDirectory(const std::string& prefix) {
    std::string name = GetTempDirectory() + prefix + "XXXXXX";
    // mkdtemp rewrites name in place, so the returned name is the folder actually created.
    if (!::mkdtemp(name.data())) throw rtl::EInOutError(rtl::OsErrorText("Cannot create folder", name, errno));
    return name + "/";
}

std::string GetUserConfigDirectory() {
    std::string dir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is skipped; then HOME, then the password database, then the
    // temporary folder are tried.
    if (xdg && xdg[0] == '/')
        dir = xdg;
    else if (home && *home)
        dir = std::string(home) + "/.config";
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        dir = std::string(pw->pw_dir) + "/.config";
    else
        dir = GetTempDirectory();
    // Every branch above gives a non-empty string, so back() always has a character to look at.
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool IsDirectoryWritable(const std::string& dir) {
    // An empty dir means the working folder; the probe file is created and then removed.
    std::string name = (dir.empty() ? std::string("./") : dir + (dir.back() == '/' ? "" : "/")) + ".write-test-XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
    struct stat st {};
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    // Errors are not taken from create_directories; the result comes from checking afterwards, so
    // a folder that already existed counts as success.
    fs::create_directories(fs::path(dir), ec);
    return DirectoryExists(dir);
}

bool DeleteFile(const std::string& fileName) {
    // Only non-folders are unlinked; a missing file or a folder gives false.
    return FileExists(fileName) && ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
    return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

bool RemoveDirectoryTree(const std::string& dir) {
    std::error_code ec;
    fs::remove_all(fs::path(dir), ec);
    // remove_all on a missing path reports no error, so a folder that was never there gives true.
    return !ec && !DirectoryExists(dir);
}

bool IsFileLocked(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // An open failure other than a missing path, such as EACCES, counts as locked.
    if (fd < 0) return errno != ENOENT && errno != ENOTDIR;
    bool locked = false;
    // A held flock makes this non-blocking exclusive try fail; when it succeeds, the lock is
    // dropped at once so that the probe itself holds nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        locked = true;
    } else {
        ::flock(fd, LOCK_UN);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 0;
        // F_OFD_GETLK asks whether a write lock over the whole file (l_len 0 reaches the end)
        // would conflict with a POSIX or open-file-description lock; l_type comes back F_UNLCK
        // when none would.
        if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) locked = true;
    }
    ::close(fd);
    return locked;
}

}  // namespace cb::os
