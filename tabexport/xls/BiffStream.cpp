/*
 * Writes BIFF records: TBiffBody assembles one record body in a fixed buffer and refuses any byte
 * past biff::kMaxBody, and TBiffOut frames a body with a four-byte little-endian id and length
 * header, splitting long bodies over CONTINUE records. TBiffMemory keeps its output in a string,
 * while TBiffSpill buffers it and writes it to an already unlinked temporary file. A position
 * taken from Position can later be overwritten with Patch. In TBiffSpill, Patch writes into the
 * buffer or into the file, depending on whether that byte has been flushed. ReadAll flushes and
 * then hands the file back from its start.
 */
#include "tabexport/xls/BiffStream.h"

#include "platform/os/Files.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Streams.h"
#include "tabexport/core/TabExportTypes.h"

#include <cstring>
#include <utility>
#include <vector>

namespace cb::tabexport {

namespace {
// Bytes held in memory before a flush; also the size of each chunk ReadChunks reads back.
constexpr std::size_t kSpillBuffer = 1 << 20;
}

void TBiffBody::Put(const void* data, std::size_t n) {
    // Checked before the copy, so the fixed buffer is never overrun and a failed Put leaves the
    // body as it was.
    if (FLength + n > biff::kMaxBody) throw ETabExportError("Internal error: a record body exceeds 8224 bytes");
    std::memcpy(FData + FLength, data, n);
    FLength += n;
}

void TBiffBody::U16(std::uint16_t v) {
    std::uint8_t b[2];
    cb::rtl::SetLE16(b, v);
    Put(b, 2);
}

void TBiffBody::U32(std::uint32_t v) {
    std::uint8_t b[4];
    cb::rtl::SetLE32(b, v);
    Put(b, 4);
}

void TBiffBody::F64(double v) {
    std::uint8_t b[8];
    cb::rtl::SetLEDouble(b, v);
    Put(b, 8);
}

void TBiffBody::Zeros(std::size_t n) {
    static const std::uint8_t kZeros[64] = {};
    // Written in pieces of at most 64 bytes: n = 150 puts 64, 64, then 22.
    while (n > 0) {
        std::size_t k = std::min<std::size_t>(n, sizeof kZeros);
        Put(kZeros, k);
        n -= k;
    }
}

void TBiffBody::Utf16(std::u16string_view s) {
    for (char16_t c : s) U16(std::uint16_t(c));
}

void TBiffBody::SetU16(std::size_t offset, std::uint16_t v) {
    // Length stays unchanged; offset + 2 must not pass it.
    cb::rtl::SetLE16(FData + offset, v);
}

void TBiffOut::Record(std::uint16_t id, const void* body, std::size_t n) {
    std::uint8_t head[4];
    cb::rtl::SetLE16(head, id);
    // The length field holds 16 bits; LongRecord keeps each of its pieces within 8220 bytes.
    cb::rtl::SetLE16(head + 2, std::uint16_t(n));
    Put(head, 4);
    if (n) Put(body, n);
}

void TBiffOut::Record(std::uint16_t id, const TBiffBody& body) {
    Record(id, body.Data(), body.Length());
}

void TBiffOut::WordRecord(std::uint16_t id, std::uint16_t value) {
    std::uint8_t b[2];
    cb::rtl::SetLE16(b, value);
    Record(id, b, 2);
}

void TBiffOut::LongRecord(std::uint16_t id, std::string_view body) {
    // A 20000-byte body goes out as 8220 bytes in the record, then CONTINUE records of 8220 and
    // 3560.
    std::size_t first = std::min(body.size(), biff::kMaxPiece);
    Record(id, body.data(), first);
    for (std::size_t pos = first; pos < body.size();) {
        std::size_t n = std::min(body.size() - pos, biff::kMaxPiece);
        Record(biff::kCONTINUE, body.data() + pos, n);
        pos += n;
    }
}

void TBiffMemory::Put(const void* data, std::size_t n) {
    FData.append(static_cast<const char*>(data), n);
}

void TBiffMemory::Patch(std::uint64_t pos, const void* data, std::size_t n) {
    // pos + n must lie within the data already put.
    std::memcpy(FData.data() + pos, data, n);
}

TBiffSpill::TBiffSpill(std::string target) : FTarget(std::move(target)) {
    FFileName = cb::os::CreateTempFile("cb-xls-", ".tmp");
    try {
        FFile = std::make_unique<cb::rtl::TFileStream>(FFileName, cb::rtl::TFileMode::fmOpenReadWrite);
    } catch (...) {
        // Removes the empty temporary file when it cannot be opened, then passes the error on.
        cb::os::DeleteFile(FFileName);
        throw;
    }
    // Unlinked at once: the handle keeps it, and nothing is left behind
    // even when the program ends abruptly.
    cb::os::DeleteFile(FFileName);
    FBuffer.reserve(kSpillBuffer);
}

TBiffSpill::~TBiffSpill() = default;

void TBiffSpill::Fail(const std::exception& e) const {
    // The reason only: the temporary file's name means nothing to the user.
    std::string why = e.what();
    // Keeps only the text after the last ": ", so "a: b: disk full" gives "disk full".
    if (const std::size_t colon = why.rfind(": "); colon != std::string::npos) why = why.substr(colon + 2);
    throw ETabExportError("Error writing output file '" + FTarget + "': " + why);
}

void TBiffSpill::Flush() {
    if (FBuffer.empty()) return;
    try {
        FFile->SetPosition(std::int64_t(FFlushed));
        FFile->WriteBuffer(FBuffer.data(), FBuffer.size());
    } catch (const cb::rtl::EStreamError& e) {
        Fail(e);
    }
    // Reached only after a successful write, since Fail always throws.
    FFlushed += FBuffer.size();
    FBuffer.clear();
}

void TBiffSpill::Put(const void* data, std::size_t n) {
    // Flushes first when the new bytes would not fit; a single Put larger than the buffer still
    // goes into it whole.
    if (FBuffer.size() + n > kSpillBuffer) Flush();
    FBuffer.append(static_cast<const char*>(data), n);
}

void TBiffSpill::Patch(std::uint64_t pos, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t at = pos + i;
        // A byte not yet flushed is changed in the buffer; an earlier one is written to the file
        // one byte at a time.
        if (at >= FFlushed) {
            FBuffer[at - FFlushed] = char(p[i]);
        } else {
            try {
                FFile->SetPosition(std::int64_t(at));
                FFile->WriteBuffer(p + i, 1);
            } catch (const cb::rtl::EStreamError& e) {
                Fail(e);
            }
        }
    }
}

void TBiffSpill::ReadChunks(void (*sink)(void*, const void*, std::size_t), void* context) {
    // Flushes so that FFlushed covers every byte put, which is the count read back below.
    Flush();
    try {
        FFile->SetPosition(0);
    } catch (const cb::rtl::EStreamError& e) {
        Fail(e);
    }
    std::vector<char> chunk(kSpillBuffer);
    for (std::uint64_t left = FFlushed; left > 0;) {
        std::size_t n = std::size_t(std::min<std::uint64_t>(left, chunk.size()));
        try {
            FFile->ReadBuffer(chunk.data(), n);
        } catch (const cb::rtl::EStreamError& e) {
            Fail(e);
        }
        // The chunk buffer is reused for the next read, so sink must copy what it keeps.
        sink(context, chunk.data(), n);
        left -= n;
    }
}

}  // namespace cb::tabexport
