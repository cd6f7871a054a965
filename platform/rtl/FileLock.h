#pragma once
// The lock of one file that is replaced by renames (TAtomicReplace): two
// processes that read a file, change it and write it back hold it in turn,
// so neither writes over what the other changed meanwhile.
//
// Flock on the file itself, so no file of ours stands beside it: once the
// lock is had, a name that another holder replaced meanwhile is opened and
// locked again. A missing file is created empty to carry the lock. Where no
// lock can be had (no regular file there, a folder that cannot be written, a
// file system without locks) the work goes on unlocked and fails, if it
// must, where it writes. Links are followed as TAtomicReplace follows them.
#include <string>

namespace cb::rtl {

class TFileLock {
public:
    explicit TFileLock(const std::string& fileName);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool Locked() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};

}  // namespace cb::rtl
