#pragma once
// Small helpers shared by the test programs.
#include <filesystem>
#include <functional>
#include <string>

namespace cbtest {

// A fresh, empty folder under the system's temporary folder, removed when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return FPath; }
    std::string file(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// A file system of the given size (a tmpfs) mounted on a fresh folder and
// unmounted when the object goes: a disk that fills up. Mounting needs root,
// which the tests have on CI; a test asserts mounted(), showing error().
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return FError.empty(); }
    const std::string& error() const { return FError; }
    const std::filesystem::path& path() const { return FDir.path(); }
    std::string file(const std::string& name) const { return FDir.file(name); }
    // Writes the file "filler" until no more than left bytes are free.
    void fill(std::size_t left);

private:
    TempDir FDir;
    std::string FError;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);

// Runs a shell command, returns its exit code and fills out with its stdout.
int runCommand(const std::string& cmd, std::string* out = nullptr);

// The user profile folder LibreOffice converts a document with, as its
// -env:UserInstallation argument names it ("file://" and the folder). The
// profile is made ready to say the office ran at this version already: a
// profile without it runs the drawing back end's start-up checks, about ten
// processor-seconds at every start.
std::string officeProfile(const std::string& folder);

// Runs this test program's tests that match filter (disabled ones too)
// under an X server of their own (Xvfb, on a display no other holds) with a
// window manager (openbox), on Qt's xcb platform, for real keys and mouse
// (xdotool): their exit code, their output in out.
int runUnderX11(const std::string& filter, std::string* out);

// Runs fn in a child process as the unprivileged user "nobody" (when the
// tests run as root, whom file permissions do not stop) and returns its
// result, or -1 when the child did not end normally. fn must not use the
// test framework; it reports through its result (0 for success).
int runAsNobody(const std::function<int()>& fn);
// Makes path (and, for a folder, all it holds) belong to "nobody".
void giveToNobody(const std::filesystem::path& path);

}  // namespace cbtest
