/*
 * Buffers reads and writes on an inner stream, and opens files through such a buffer. FState says
 * what the one buffer holds: 0 nothing, 1 bytes read ahead and not yet handed out (FPos to FEnd),
 * 2 bytes written but not yet passed on (0 to FPos). Reading, writing, seeking and resizing each
 * settle that state first, so the inner stream's position matches the logical one. A failed write
 * sets FWriteFailed, and later writes return 0. TLFNFileStream provides a file as the inner stream
 * and can sync it to disk on Close.
 */
#include "zip/BufferStream.h"

#include "zip/ZipErrors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace cb::zip {

using cb::rtl::TSeekOrigin;

TS_BufferStream::TS_BufferStream(cb::rtl::TStream* stream, std::size_t bufferSize)
    : FStream(stream), FBuffer(std::clamp<std::size_t>(bufferSize, 16, kMaxBufferSize)) {}

TS_BufferStream::~TS_BufferStream() {
    FlushQuietly();
}

void TS_BufferStream::FlushQuietly() {
    // FQuiet stops Tell from running handlers while the stream is being torn down.
    FQuiet = true;
    try {
        if (FStream && !FClosed && FState == 2) FlushBuffer();
    } catch (...) {
        // A destructor raises nothing: Close() is where a failure shows.
    }
    FClosed = true;
}

bool TS_BufferStream::FillBuffer() {
    FPos = FEnd = 0;
    FState = 0;
    FEnd = FStream->ReadSome(FBuffer.data(), FBuffer.size());
    FState = FEnd > 0 ? 1 : 0;
    Tell(OnFill);
    return FEnd > 0;
}

void TS_BufferStream::Tell(const std::function<void(TS_BufferStream&)>& event) {
    if (!event || FQuiet) return;
    // The handler is copied first, so it stays alive even if it reassigns the event it was called
    // through.
    const cb::rtl::TObjectRef<TS_BufferStream> self(this);
    const auto handler = event;
    handler(*this);
    if (!self) throw cb::rtl::EStreamError("The stream was freed by its own handler while it was read or written");
}

bool TS_BufferStream::FlushBuffer() {
    if (FState != 2) return true;
    std::size_t done = 0;
    while (done < FPos) {
        const std::size_t n = FStream->Write(FBuffer.data() + done, FPos - done);
        if (n == 0) break;
        done += n;
    }
    const bool ok = done == FPos;
    // FWriteFailed stays set, so Write returns 0 and Flush throws from then on, even though the
    // buffer is emptied here either way.
    if (!ok) FWriteFailed = true;
    FPos = FEnd = 0;
    FState = 0;
    Tell(OnFlush);
    return ok;
}

std::int64_t TS_BufferStream::LogicalPosition() {
    const std::int64_t inner = FStream->Position();
    // While reading, the inner stream is ahead by the unread bytes; while writing, it is behind by
    // the pending ones. For example, inner at 100 with FPos 20 pending gives 120.
    if (FState == 1) return inner - static_cast<std::int64_t>(FEnd - FPos);
    if (FState == 2) return inner + static_cast<std::int64_t>(FPos);
    return inner;
}

std::size_t TS_BufferStream::Read(void* buffer, std::size_t count) {
    if (FState == 2 && !FlushBuffer()) return 0;
    auto out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (FState != 1 || FPos >= FEnd) {
            // Large reads skip the buffer.
            if (count - done >= FBuffer.size()) {
                FState = 0;
                FPos = FEnd = 0;
                const std::size_t n = FStream->ReadSome(out + done, count - done);
                done += n;
                if (n == 0) break;
                continue;
            }
            if (!FillBuffer()) break;
        }
        const std::size_t n = std::min(count - done, FEnd - FPos);
        std::memcpy(out + done, FBuffer.data() + FPos, n);
        FPos += n;
        done += n;
    }
    return done;
}

std::size_t TS_BufferStream::Write(const void* buffer, std::size_t count) {
    if (FWriteFailed) return 0;
    // The inner stream is ahead by the unread bytes, so it is moved back to the logical position
    // before the new bytes land.
    if (FState == 1) {
        FStream->Seek(LogicalPosition(), TSeekOrigin::soBeginning);
        FPos = FEnd = 0;
        FState = 0;
    }
    auto in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min(count - done, FBuffer.size() - FPos);
        std::memcpy(FBuffer.data() + FPos, in + done, n);
        FPos += n;
        done += n;
        FState = 2;
        if (FPos == FBuffer.size() && !FlushBuffer()) break;
    }
    if (FPos > 0) FState = 2;
    FWritten = true;
    // After any failed flush, the whole call reports 0, even if some bytes were taken.
    return FWriteFailed ? 0 : done;
}

std::int64_t TS_BufferStream::SeekOrigin(std::int64_t offset, int origin) {
    std::int64_t target = 0;
    const std::int64_t logical = LogicalPosition();
    bool outside = false;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        outside = __builtin_add_overflow(logical, offset, &target);
        break;
    case 2: {
        // From the end, whichever the sign: size - |offset|.
        const std::int64_t size = std::max(logical, FStream->Size());
        outside = offset == std::numeric_limits<std::int64_t>::min() ||
                  __builtin_sub_overflow(size, offset < 0 ? -offset : offset, &target);
        break;
    }
    default: {
        char msg[64];
        std::snprintf(msg, sizeof msg, texts::kInvalidSeekOrigin, origin);
        throw cb::rtl::EStreamError(msg);
    }
    }
    // A position before the start moves nothing.
    if (outside || target < 0) throw cb::rtl::EStreamError(texts::kSeekError);
    // A seek to the current position keeps the buffer and its read-ahead.
    if (target == logical) return logical;
    if (!FlushBuffer()) throw cb::rtl::EStreamError(texts::kSeekError);
    FPos = FEnd = 0;
    FState = 0;
    try {
        return FStream->Seek(target, TSeekOrigin::soBeginning);
    } catch (...) {
        // A position the file cannot have: the stream stays where it was.
        try {
            FStream->Seek(logical, TSeekOrigin::soBeginning);
        } catch (...) {
            // the error below says what failed
        }
        throw;
    }
}

std::int64_t TS_BufferStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // The end counts as "size plus offset" here, as TStream promises.
    if (origin == TSeekOrigin::soEnd) {
        // Unlike origin 2 of SeekOrigin, the sign counts here: with a size of 100, -10 gives 90
        // and +10 gives 110.
        const std::int64_t size = std::max(LogicalPosition(), FStream->Size());
        std::int64_t target;
        if (__builtin_add_overflow(size, offset, &target)) throw cb::rtl::EStreamError(texts::kSeekError);
        return SeekOrigin(target, 0);
    }
    return SeekOrigin(offset, origin == TSeekOrigin::soBeginning ? 0 : 1);
}

std::int64_t TS_BufferStream::Size() {
    const std::int64_t logical = LogicalPosition();
    // Pending writes past the inner stream's end count, since the inner stream's size does not
    // include them yet.
    return std::max(logical, FStream->Size());
}

void TS_BufferStream::SetSize(std::int64_t newSize) {
    // Pending bytes are written out first, so they do not land after the resize.
    if (!FlushBuffer()) throw ENotEnoughRoom(texts::kNotEnoughRoom);
    FPos = FEnd = 0;
    FState = 0;
    FStream->SetSize(newSize);
}

void TS_BufferStream::PutBack(std::uint8_t b) {
    if (FState != 1 || FPos == 0) throw cb::rtl::EStreamError(texts::kPutbackOverflow);
    // Only bytes already handed out can be put back, at most FPos of them; the next Read returns
    // b.
    FBuffer[--FPos] = b;
}

void TS_BufferStream::Flush() {
    if (!FlushBuffer() || FWriteFailed) throw ENotEnoughRoom(texts::kNotEnoughRoom);
}

void TS_BufferStream::Close() {
    if (FClosed) return;
    Flush();
    // Syncing happens only if something was written.
    if (FWritten && FFlushOnClose) SyncToDisk();
    FClosed = true;
}

namespace {

cb::rtl::TFileMode FileMode(TLFNMode mode) {
    return mode == TLFNMode::Create ? cb::rtl::TFileMode::fmCreate : cb::rtl::TFileMode::fmOpenRead;
}

}  // namespace

TLFNFileStream::TLFNFileStream(const std::string& fileName, TLFNMode mode, bool flushOnClose, std::size_t bufferSize)
    : TS_BufferStream(nullptr, bufferSize), FFileName(fileName),
      FFile(std::make_unique<cb::rtl::TFileStream>(fileName, FileMode(mode))) {
    FStream = FFile.get();
    SetFlushOnClose(flushOnClose && mode == TLFNMode::Create);
}

TLFNFileStream::~TLFNFileStream() {
    // FFile is destroyed before the base destructor runs, so the flush must happen here. It sets
    // FClosed, and the base destructor then finds nothing to flush.
    FlushQuietly();
}

void TLFNFileStream::SyncToDisk() {
    try {
        FFile->FlushToDisk();
    } catch (const cb::rtl::EStreamError& e) {
        // Disk sync errors surface as ENotEnoughRoom, with the stream's message appended.
        throw ENotEnoughRoom(std::string(texts::kNotEnoughRoom) + ": " + e.what());
    }
}

}  // namespace cb::zip
