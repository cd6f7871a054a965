#include "app/core/base/LogFile.h"

#include "app/core/base/Helpers.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/FileLock.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::app {

namespace {

// Where to cut text at most at bytes so that no UTF-8 character is split:
// before a character that begins within the last three bytes and runs past
// the cut. Bytes that are no character are cut where they stand.
std::size_t CutBefore(const std::string& text, std::size_t bytes) {
    for (std::size_t at = bytes; at > 0 && bytes - at < 4;) {
        const auto c = static_cast<unsigned char>(text[--at]);
        if (c < 0x80) break;
        if (c < 0xC0) continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return at + length > bytes ? at : bytes;
    }
    return bytes;
}

}  // namespace

TLogFile::TLogFile(const std::string& path) : FPath(path) {
    Open();
}

TLogFile::~TLogFile() {
    Close();
}

bool TLogFile::Open() {
    Close();
    FLineCut = false;
    if (IsBlankString(FPath)) return false;
    // The checked open: a FIFO or device in the log's place does not hang
    // the program, it only leaves the log closed.
    try {
        FHandle = rtl::OpenFileForAppending(FPath);
    } catch (const rtl::EInOutError&) {
        FHandle = -1;
    }
    return FHandle >= 0;
}

void TLogFile::FollowPath() {
    struct stat held {};
    struct stat named {};
    if (::fstat(FHandle, &held) != 0) return;
    if (::stat(FPath.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) return;
    Open();
}

void TLogFile::RotateIfFull() {
    struct stat held {};
    if (::fstat(FHandle, &held) != 0 || held.st_size < kMaxSize) return;
    // Another program may find the log full at the same moment: under the
    // log's lock, only a writer whose file still bears the name renames it;
    // one that comes after follows the new log, and the history stays.
    const rtl::TFileLock lock(FPath);
    struct stat named {};
    if (::stat(FPath.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
        std::rename(FPath.c_str(), (FPath + ".old").c_str());
    Open();
}

bool TLogFile::WriteLine(const std::string& text) {
    if (FHandle < 0) return false;
    FollowPath();
    if (FHandle >= 0) RotateIfFull();
    if (FHandle < 0) return false;
    // A line of a server's or file's making is cut, not written whole.
    // A line this log left cut short (the disk was full) is ended first, so
    // that this one does not run on from its piece.
    std::string line = FLineCut ? "\r\n" : "";
    line += text.size() > kMaxLineSize ? text.substr(0, CutBefore(text, kMaxLineSize)) + " ..." : text;
    line += "\r\n";
    // One append for the whole line: another writer's line goes before or
    // after it, never into it.
    std::string_view rest(line);
    while (!rest.empty()) {
        const ssize_t n = ::write(FHandle, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Some of it went: the file now ends inside a line.
            if (rest.size() < line.size()) FLineCut = true;
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    FLineCut = false;
    return true;
}

void TLogFile::Close() {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
}

}  // namespace cb::app
