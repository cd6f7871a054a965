/*
 * Implements byte streams over a POSIX file descriptor, a malloc'd block and an atomically
 * replaced file. TStream's buffer, copy and typed little-endian helpers all go through the
 * subclasses' virtual Read, Write and Seek. A subclass reports an OS error by storing errno in
 * FLastError and returning 0. The base clears FLastError before each call, so a 0 with no error
 * means end of data. TAtomicFileStream collects writes in memory and puts them into
 * TAtomicReplace's file with pwrite; only Commit makes the result the target.
 */
#include "platform/rtl/Streams.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::rtl {

namespace {

// Builds messages such as Stream read error "a.bin" followed by the errno text; an empty name or
// an err of 0 leaves that part out.
std::string WithReason(std::string text, const std::string& name, int err) {
    if (!name.empty()) text += " \"" + name + "\"";
    if (err != 0) text += std::string(": ") + std::strerror(err);
    return text;
}

std::int64_t NewPosition(std::int64_t cur, std::int64_t size, std::int64_t offset, TSeekOrigin origin,
                         const std::string& name) {
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? cur : size;
    // Checks before adding, so nothing overflows. A result below zero throws: cur 10 with offset
    // -20 from soCurrent gives -10. Positions beyond size are allowed.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        throw EStreamError(WithReason("Invalid stream position", name, 0));
    return base + offset;
}

}  // namespace

// ---- TStream ----------------------------------------------------------------

TStream::~TStream() = default;

// Needs a seekable stream: it seeks to the end for the size, then seeks back so the position is
// unchanged.
std::int64_t TStream::Size() {
    std::int64_t pos = Position();
    std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    FLastError = 0;
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        std::size_t n = Read(p + done, count - done);
        // A Read that returns 0 ends the loop with an exception. A stored errno makes it a read
        // error; no errno makes it an early end of data.
        if (n == 0)
            throw EReadError(
                WithReason(FLastError ? "Stream read error" : "Unexpected end of stream", StreamName(), FLastError));
        done += n;
    }
}

std::size_t TStream::ReadSome(void* buffer, std::size_t count) {
    FLastError = 0;
    const std::size_t n = Read(buffer, count);
    // Unlike ReadBuffer, a short read, or 0 at the end of data, is returned as it is; only a
    // recorded error throws.
    if (n == 0 && count > 0 && FLastError != 0)
        throw EReadError(WithReason("Stream read error", StreamName(), FLastError));
    return n;
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    FLastError = 0;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        std::size_t n = Write(p + done, count - done);
        // A write that makes no progress and records no errno is reported as ENOSPC.
        if (n == 0) throw EWriteError(WithReason("Stream write error", StreamName(), FLastError ? FLastError : ENOSPC));
        done += n;
    }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    // A count of 0 copies the whole source from its start; an empty source then copies nothing and
    // returns 0.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count < 0) throw EStreamError("Invalid copy count");
    std::int64_t left = count;
    // The buffer is min(count, 64 KiB): a 100000-byte copy runs in chunks of 65536 and 34464.
    std::string buf(static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 16)), '\0');
    while (left > 0) {
        std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buf.size())));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= static_cast<std::int64_t>(n);
    }
    return count;
}

std::uint8_t TStream::ReadU8() {
    std::uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}

std::uint16_t TStream::ReadU16() {
    std::uint8_t b[2];
    ReadBuffer(b, 2);
    return GetLE16(b);
}

std::uint32_t TStream::ReadU32() {
    std::uint8_t b[4];
    ReadBuffer(b, 4);
    return GetLE32(b);
}

std::uint64_t TStream::ReadU64() {
    std::uint64_t lo = ReadU32();
    std::uint64_t hi = ReadU32();
    return lo | (hi << 32);
}

float TStream::ReadFloat32() {
    return std::bit_cast<float>(ReadU32());
}
double TStream::ReadDouble() {
    return std::bit_cast<double>(ReadU64());
}

std::string TStream::ReadString(std::size_t count) {
    std::string s;
    // Grow as data arrives, so that a bogus count from a file cannot
    // allocate more than the stream holds.
    const std::size_t chunk = 1 << 16;
    // A count of 150000 reads chunks of 65536, 65536 and 18928. A stream that runs out throws from
    // ReadBuffer after allocating at most one chunk more than it holds.
    while (s.size() < count) {
        std::size_t n = std::min(chunk, count - s.size());
        std::size_t at = s.size();
        s.resize(at + n);
        ReadBuffer(s.data() + at, n);
    }
    return s;
}

void TStream::WriteU8(std::uint8_t v) {
    WriteBuffer(&v, 1);
}

void TStream::WriteU16(std::uint16_t v) {
    std::uint8_t b[2];
    SetLE16(b, v);
    WriteBuffer(b, 2);
}

void TStream::WriteU32(std::uint32_t v) {
    std::uint8_t b[4];
    SetLE32(b, v);
    WriteBuffer(b, 4);
}

void TStream::WriteU64(std::uint64_t v) {
    std::uint8_t b[8];
    SetLE64(b, v);
    WriteBuffer(b, 8);
}

void TStream::WriteFloat32(float v) {
    WriteU32(std::bit_cast<std::uint32_t>(v));
}
void TStream::WriteDouble(double v) {
    WriteU64(std::bit_cast<std::uint64_t>(v));
}

// ---- TFileStream ------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFileName(fileName) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case TFileMode::fmCreate:
        // fmCreate truncates an existing file and opens it for reading as well.
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case TFileMode::fmOpenRead:
        flags |= O_RDONLY;
        break;
    case TFileMode::fmOpenWrite:
        flags |= O_WRONLY;
        break;
    case TFileMode::fmOpenReadWrite:
        flags |= O_RDWR;
        break;
    }
    const bool create = mode == TFileMode::fmCreate;
    // Read-only opening goes through OpenFileForReading. Its EInOutError is rethrown as
    // EFOpenError with the same message, and a negative handle is reported as ENOENT.
    if (mode == TFileMode::fmOpenRead) {
        // The checked open: no hang on a FIFO, nothing but a regular file.
        try {
            FHandle = OpenFileForReading(fileName);
        } catch (const EInOutError& e) {
            throw EFOpenError(e.Message());
        }
        if (FHandle < 0) throw EFOpenError(OsErrorText("Cannot open file", fileName, ENOENT));
        return;
    }
    // O_NONBLOCK keeps open from waiting on a FIFO; it is cleared again below once the handle is
    // known not to be a directory. The umask narrows the mode 0666.
    FHandle = ::open(fileName.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
    int err = FHandle < 0 ? errno : 0;
    if (FHandle >= 0) {
        struct stat st {};
        // A directory is closed and refused with EISDIR rather than returned as a stream.
        if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(FHandle);
            FHandle = -1;
            err = EISDIR;
        } else {
            ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
        }
    }
    if (FHandle < 0) {
        if (create) throw EFCreateError(OsErrorText("Cannot create file", fileName, err));
        throw EFOpenError(OsErrorText("Cannot open file", fileName, err));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    for (;;) {
        // Interrupted reads are retried; any other error is kept in FLastError and reported as 0
        // bytes.
        ssize_t n = ::read(FHandle, buffer, count);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) {
            FLastError = errno;
            return 0;
        }
    }
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    // Loops over partial writes and returns how much got out; a failure keeps errno in FLastError
    // and returns the partial count.
    while (done < count) {
        ssize_t n = ::write(FHandle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            FLastError = errno;
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    // The offset may pass the end of the file. An lseek failure, such as a negative position or a
    // pipe, throws with errno.
    off_t r = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    if (r < 0) throw EStreamError(WithReason("Invalid stream position", FFileName, errno));
    return r;
}

std::int64_t TFileStream::Size() {
    struct stat st {};
    if (::fstat(FHandle, &st) != 0) throw EStreamError(WithReason("Cannot read the size of", FFileName, errno));
    return st.st_size;
}

void TFileStream::SetSize(std::int64_t newSize) {
    if (newSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0)
        throw EWriteError(WithReason("Cannot change the size of", FFileName, newSize < 0 ? EINVAL : errno));
    // Shrinking below the position pulls the position back to the new end.
    if (Position() > newSize) Seek(newSize, TSeekOrigin::soBeginning);
}

void TFileStream::FlushToDisk() {
    // EINVAL, which comes from a handle that cannot be synced, is not treated as an error.
    if (::fsync(FHandle) != 0 && errno != EINVAL) throw EWriteError(WithReason("Stream write error", FFileName, errno));
}

// ---- TMemoryStream ----------------------------------------------------------

TMemoryStream::~TMemoryStream() {
    std::free(FData);
}

void TMemoryStream::Reserve(std::size_t needed) {
    if (needed <= FCapacity) return;
    // Grows by half again, and to at least 256 bytes: capacity 1000 asked for 1001 becomes 1500,
    // and an empty stream asked for 10 gets 256. A failed realloc keeps the old block and throws.
    std::size_t cap = std::max<std::size_t>(needed, FCapacity + FCapacity / 2);
    cap = std::max<std::size_t>(cap, 256);
    void* p = std::realloc(FData, cap);
    if (!p) throw EStreamError("Out of memory while expanding memory stream");
    FData = static_cast<std::uint8_t*>(p);
    FCapacity = cap;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // At or past the end it returns 0 and leaves FLastError at 0, which ReadBuffer reports as end
    // of stream.
    if (FPosition >= FSize) return 0;
    std::size_t n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FData + FPosition, n);
    FPosition += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    // If the end would overflow, nothing is written, and WriteBuffer reports this as ENOSPC.
    if (FPosition > SIZE_MAX - count) return 0;
    std::size_t end = FPosition + count;
    if (end > FSize) {
        Reserve(end);
        // A write after a seek past the end zero-fills the gap: size 10, position 20 and 5 bytes
        // give zeros in 10..19 and a size of 25.
        if (FPosition > FSize) std::memset(FData + FSize, 0, FPosition - FSize);
        FSize = end;
    }
    std::memcpy(FData + FPosition, buffer, count);
    FPosition = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    FPosition = static_cast<std::size_t>(
        NewPosition(static_cast<std::int64_t>(FPosition), static_cast<std::int64_t>(FSize), offset, origin, {}));
    return static_cast<std::int64_t>(FPosition);
}

void TMemoryStream::SetSize(std::int64_t newSize) {
    if (newSize < 0) throw EStreamError("Invalid stream size");
    std::size_t n = static_cast<std::size_t>(newSize);
    if (n > FSize) {
        Reserve(n);
        std::memset(FData + FSize, 0, n - FSize);
    }
    FSize = n;
    if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::Clear() {
    std::free(FData);
    FData = nullptr;
    FSize = FCapacity = FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    std::int64_t n = source.Size();
    SetSize(n);
    FPosition = 0;
    // SetSize zero-fills the block first, then the source's bytes from its start overwrite it up
    // to the source's Size.
    if (n > 0) source.ReadBuffer(FData, static_cast<std::size_t>(n));
}

void TMemoryStream::SaveToStream(TStream& dest) const {
    if (FSize > 0) dest.WriteBuffer(FData, FSize);
}

void TMemoryStream::LoadFromFile(const std::string& fileName, std::size_t maxSize) {
    std::string data;
    // The file is read into a local string first, so when ReadFileBytes returns false the old
    // contents stay and the error reads as ENOENT.
    if (!ReadFileBytes(fileName, data, maxSize)) throw EFOpenError(OsErrorText("Cannot open file", fileName, ENOENT));
    Clear();
    SetSize(static_cast<std::int64_t>(data.size()));
    if (!data.empty()) std::memcpy(FData, data.data(), data.size());
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    WriteFileAtomic(fileName, View());
}

TStringStream::TStringStream(std::string_view data) {
    // Rewinds after filling so that the first read starts at the data's first byte.
    WriteBuffer(data.data(), data.size());
    SetPosition(0);
}

// ---- TAtomicFileStream ------------------------------------------------------

namespace {
constexpr std::size_t kAtomicBufferSize = 1 << 16;
}

// The TAtomicReplace holds the temporary file that every write goes to until Commit.
TAtomicFileStream::TAtomicFileStream(const std::string& fileName)
    : FFileName(fileName), FFile(std::make_unique<TAtomicReplace>(fileName)) {
    FBuffer.reserve(kAtomicBufferSize);
}

TAtomicFileStream::~TAtomicFileStream() {
    // Without Commit the temporary file is discarded, including when a write threw.
    if (!FCommitted) Discard();
}

const std::string& TAtomicFileStream::TempFileName() const {
    return FFile->TempName();
}

int TAtomicFileStream::Handle() const {
    return FFile->Handle();
}

void TAtomicFileStream::Discard() {
    FFile->Discard();
}

void TAtomicFileStream::Fail(int err) {
    Discard();
    throw EWriteError(OsErrorText("Cannot write file", FFileName, err));
}

// FBuffer holds the bytes that belong from FBufferPos onward, so the logical position is
// FBufferPos plus the buffer's size. Flushing pwrites them there and moves FBufferPos past them.
bool TAtomicFileStream::FlushBuffer() {
    if (Handle() < 0) {
        FLastError = EBADF;
        return false;
    }
    std::size_t done = 0;
    while (done < FBuffer.size()) {
        ssize_t n = ::pwrite(Handle(), FBuffer.data() + done, FBuffer.size() - done,
                             static_cast<off_t>(FBufferPos + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        // A failed or zero-length write drops the buffered bytes and discards the temporary file;
        // the caller finds errno, or ENOSPC, in FLastError.
        if (n <= 0) {
            FLastError = n < 0 ? errno : ENOSPC;
            FBuffer.clear();
            Discard();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    FBufferPos += static_cast<std::int64_t>(FBuffer.size());
    FBuffer.clear();
    return true;
}

std::size_t TAtomicFileStream::Write(const void* buffer, std::size_t count) {
    if (Handle() < 0) {
        FLastError = EBADF;
        return 0;
    }
    const auto* p = static_cast<const char*>(buffer);
    // A write of 64 KiB or more flushes what is pending and goes out at once. Smaller writes
    // collect: three 30000-byte writes go out together as 90000 bytes once the third passes 65536.
    if (count >= kAtomicBufferSize) {
        if (!FlushBuffer()) return 0;
        FBuffer.assign(p, count);
        return FlushBuffer() ? count : 0;
    }
    FBuffer.append(p, count);
    if (FBuffer.size() >= kAtomicBufferSize && !FlushBuffer()) return 0;
    return count;
}

std::size_t TAtomicFileStream::Read(void* buffer, std::size_t count) {
    // Pending writes go out first so the read sees them; pread then reads from the logical
    // position and advances it.
    if (!FlushBuffer()) return 0;
    for (;;) {
        ssize_t n = ::pread(Handle(), buffer, count, static_cast<off_t>(FBufferPos));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            FLastError = errno;
            return 0;
        }
        FBufferPos += n;
        return static_cast<std::size_t>(n);
    }
}

std::int64_t TAtomicFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t cur = FBufferPos + static_cast<std::int64_t>(FBuffer.size());
    // A position query needs no flush. Any real move flushes first, so the buffered bytes land at
    // their own offset before FBufferPos changes.
    if (origin == TSeekOrigin::soCurrent && offset == 0) return cur;
    if (!FlushBuffer()) throw EWriteError(OsErrorText("Cannot write file", FFileName, FLastError));
    std::int64_t size = origin == TSeekOrigin::soEnd ? Size() : 0;
    FBufferPos = NewPosition(cur, size, offset, origin, FFileName);
    return FBufferPos;
}

std::int64_t TAtomicFileStream::Size() {
    if (!FlushBuffer()) throw EWriteError(OsErrorText("Cannot write file", FFileName, FLastError));
    struct stat st {};
    if (::fstat(Handle(), &st) != 0) throw EStreamError(OsErrorText("Cannot read the size of", FFileName, errno));
    return st.st_size;
}

void TAtomicFileStream::SetSize(std::int64_t newSize) {
    if (!FlushBuffer()) throw EWriteError(OsErrorText("Cannot write file", FFileName, FLastError));
    if (newSize < 0) throw EStreamError("Invalid stream size");
    if (::ftruncate(Handle(), static_cast<off_t>(newSize)) != 0) Fail(errno);
    FBufferPos = std::min(FBufferPos, newSize);
}

void TAtomicFileStream::Commit() {
    // Calling it again does nothing. FCommitted is set only after FFile->Commit returns, so if the
    // commit throws, the destructor still discards.
    if (FCommitted) return;
    if (Handle() < 0) throw EWriteError(OsErrorText("Cannot write file", FFileName, FLastError ? FLastError : EBADF));
    if (!FlushBuffer()) throw EWriteError(OsErrorText("Cannot write file", FFileName, FLastError));
    FFile->Commit();
    FCommitted = true;
}

}  // namespace cb::rtl
