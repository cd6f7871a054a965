#pragma once
// Byte streams: the abstract TStream with checked transfers and
// little-endian helpers, file, memory and string streams, and an atomic file
// writer. Read and Write return the count moved; ReadBuffer and WriteBuffer
// throw EReadError / EWriteError on a short transfer, so writers built on
// them never truncate silently.
#include "platform/rtl/Exception.h"
#include "platform/rtl/ObjectRef.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cb::rtl {

class EStreamError : public EInOutError {
public:
    using EInOutError::EInOutError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class TAtomicReplace;

enum class TSeekOrigin {
    soBeginning,
    soCurrent,
    soEnd
};

// A stream can be held through a TObjectRef: the work writing to a caller's
// stream calls out to handlers that may free it.
class TStream : public TReferencedObject {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    ~TStream() override;

    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Returns the new position. Seeking past the end is allowed; seeking
    // before the start throws EStreamError.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    virtual std::int64_t Size();
    // Truncates or extends (with zero bytes); the position is kept unless it
    // lies past the new end, where it moves to the end.
    virtual void SetSize(std::int64_t newSize) = 0;

    void ReadBuffer(void* buffer, std::size_t count);
    // Up to count bytes, fewer only at the end of the stream: a read the
    // stream fails raises EReadError with its reason, never looks like the end.
    std::size_t ReadSome(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    void WriteBuffer(std::string_view data) { WriteBuffer(data.data(), data.size()); }
    // Copies count bytes from source's position; count 0 copies the whole of
    // source from its start. Returns the count copied.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

    // Little-endian values; reads throw EReadError at the end of the stream.
    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::uint64_t ReadU64();
    std::int8_t ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    std::int64_t ReadI64() { return static_cast<std::int64_t>(ReadU64()); }
    float ReadFloat32();
    double ReadDouble();
    // Exactly count bytes.
    std::string ReadString(std::size_t count);

    void WriteU8(std::uint8_t v);
    void WriteU16(std::uint16_t v);
    void WriteU32(std::uint32_t v);
    void WriteU64(std::uint64_t v);
    void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
    void WriteFloat32(float v);
    void WriteDouble(double v);

protected:
    // A stream goes at once, also while calls are under way: its going
    // closes its file or writes out what it holds.
    bool GoesAtOnce() const override { return true; }
    // For messages: the file a stream works on, empty for memory.
    virtual std::string StreamName() const { return {}; }
    // The operating system's error of the last failed transfer, 0 if none.
    int FLastError = 0;
};

enum class TFileMode {
    fmCreate,
    fmOpenRead,
    fmOpenWrite,
    fmOpenReadWrite
};

// Unbuffered: every Write reaches the operating system at once, so an
// error shows in the call that caused it.
class TFileStream : public TStream {
public:
    // fmCreate creates or truncates (read and write); the others open an
    // existing file. Throws EFCreateError / EFOpenError with the file name
    // and the reason.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t newSize) override;

    const std::string& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }
    // Flushes the file's data to the disk; throws EWriteError.
    void FlushToDisk();

protected:
    std::string StreamName() const override { return FFileName; }

private:
    std::string FFileName;
    int FHandle = -1;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FSize); }
    void SetSize(std::int64_t newSize) override;

    // The bytes, valid until the next change of size.
    std::uint8_t* Memory() { return FData; }
    const std::uint8_t* Memory() const { return FData; }
    std::size_t DataSize() const { return FSize; }
    std::string_view View() const { return {reinterpret_cast<const char*>(FData), FSize}; }
    void Clear();

    // Replaces the contents with the whole of source (from its start).
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& dest) const;
    // Files larger than maxSize throw EInOutError.
    void LoadFromFile(const std::string& fileName, std::size_t maxSize = 256u * 1024u * 1024u);
    // Written atomically.
    void SaveToFile(const std::string& fileName) const;

private:
    void Reserve(std::size_t needed);
    std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    std::size_t FPosition = 0;
};

// A memory stream over text.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(std::string_view data = {});
    std::string DataString() const { return std::string(View()); }
};

// Writes to a temporary file beside FileName; Commit() flushes it to disk
// and renames it over FileName (TAtomicReplace: symbolic links followed, the
// folder flushed too). Destroyed without Commit(), the temporary file is
// removed and FileName is untouched. Buffered; seeking and reading back what
// was written are allowed.
class TAtomicFileStream : public TStream {
public:
    explicit TAtomicFileStream(const std::string& fileName);
    ~TAtomicFileStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t newSize) override;

    // Throws EWriteError (the old file stays as it was); after a failure
    // the writer is discarded.
    void Commit();
    bool Committed() const { return FCommitted; }
    const std::string& FileName() const { return FFileName; }
    const std::string& TempFileName() const;

protected:
    std::string StreamName() const override { return FFileName; }

private:
    bool FlushBuffer();
    void Discard();
    [[noreturn]] void Fail(int err);
    int Handle() const;

    std::string FFileName;
    std::unique_ptr<TAtomicReplace> FFile;
    bool FCommitted = false;
    std::string FBuffer;
    std::int64_t FBufferPos = 0;  // file offset of FBuffer[0]
};

}  // namespace cb::rtl
