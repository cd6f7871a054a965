// The buffered stream: write batching, read-after-write, seeks, failures.
#include "zip/BufferStream.h"
#include "tests/common/TestSupport.h"
#include "zip/ZipErrors.h"

#include <gtest/gtest.h>

using namespace cb::zip;

namespace {

// Counts the writes it receives; refuses bytes beyond Limit.
class TCountingStream : public cb::rtl::TMemoryStream {
public:
    std::vector<std::size_t> Writes;
    std::size_t Limit = SIZE_MAX;
    std::size_t Write(const void* buffer, std::size_t count) override {
        Writes.push_back(count);
        // room is what still fits under Limit at the current size; for example, with Limit 100 and
        // size 64, a 64-byte write stores only 36 bytes, a short write the buffered stream must
        // notice.
        const std::size_t room =
            Limit > static_cast<std::size_t>(Size()) ? Limit - static_cast<std::size_t>(Size()) : 0;
        return TMemoryStream::Write(buffer, std::min(count, room));
    }
};

}  // namespace

TEST(BufferStream, WritesInWholeBuffersAndFlushesAtClose) {
    TCountingStream inner;
    {
        TS_BufferStream s(&inner, 8192);
        const std::string data(10000, 'x');
        EXPECT_EQ(s.Write(data.data(), data.size()), data.size());
        EXPECT_EQ(inner.Writes, (std::vector<std::size_t>{8192}));
        s.Close();
    }
    // With an 8192-byte buffer, 10000 bytes give one full buffer during Write, and the remaining
    // 1808 bytes are written only at Close.
    EXPECT_EQ(inner.Writes, (std::vector<std::size_t>{8192, 1808}));
}

TEST(BufferStream, ReadAfterWriteAndSeeksFromEnd) {
    cb::rtl::TMemoryStream inner;
    TS_BufferStream s(&inner, 64);
    const std::string data = "0123456789abcdefghij";
    s.Write(data.data(), data.size());
    // Reading without a seek first writes the pending bytes.
    char c;
    // At the end of the 20 written bytes, nothing is left to read.
    EXPECT_EQ(s.Read(&c, 1), 0u);
    EXPECT_EQ(inner.Size(), 20);
    EXPECT_EQ(s.SeekOrigin(-10, 2), 10);
    // With size 20, offsets -10 and 10 from the end both land at 10, so an end-relative offset
    // counts backwards whatever its sign.
    EXPECT_EQ(s.SeekOrigin(10, 2), 10);
    ASSERT_EQ(s.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'a');
    s.PutBack('A');
    ASSERT_EQ(s.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'A');
    EXPECT_THROW(s.SeekOrigin(0, 3), cb::rtl::EStreamError);
    s.SeekOrigin(0, 0);
    // Right after a seek there is no byte read that could be put back.
    EXPECT_THROW(s.PutBack('x'), cb::rtl::EStreamError);
}

// A write after reading lands at the position read to, not after the
// read-ahead; a seek to where the stream already is keeps the read-ahead.
TEST(BufferStream, WriteAfterReadAheadLandsWhereTheReadStopped) {
    cb::rtl::TMemoryStream inner;
    inner.WriteBuffer(std::string("0123456789"));
    inner.Seek(0, cb::rtl::TSeekOrigin::soBeginning);
    TS_BufferStream s(&inner, 64);
    int fills = 0, flushes = 0;
    s.OnFill = [&](TS_BufferStream&) { ++fills; };
    s.OnFlush = [&](TS_BufferStream&) { ++flushes; };
    char c;
    ASSERT_EQ(s.Read(&c, 1), 1u);
    EXPECT_EQ(s.SeekOrigin(1, 0), 1);
    ASSERT_EQ(s.Read(&c, 1), 1u);
    EXPECT_EQ(c, '1');
    // Seeking to position 1, where the stream already stood after one read, keeps the read-ahead,
    // so one fill serves both reads.
    EXPECT_EQ(fills, 1);
    s.Write("X", 1);
    s.Close();
    EXPECT_EQ(flushes, 1);
    std::string all(10, '\0');
    inner.Seek(0, cb::rtl::TSeekOrigin::soBeginning);
    inner.ReadBuffer(all.data(), 10);
    // X replaces byte 2, where the reads stopped, not a byte after the ten read ahead.
    EXPECT_EQ(all, "01X3456789");
}

TEST(BufferStream, ShortWriteRaisesAtClose) {
    TCountingStream inner;
    inner.Limit = 100;
    TS_BufferStream s(&inner, 64);
    const std::string data(90, 'y');
    s.Write(data.data(), data.size());
    s.Write(data.data(), data.size());
    // 180 bytes do not fit under the limit of 100, and the refused rest is reported at Close as
    // ENotEnoughRoom.
    EXPECT_THROW(s.Close(), ENotEnoughRoom);
}

TEST(BufferStream, FileStreamRoundTrip) {
    cbtest::TempDir dir;
    const std::string name = dir.file("f.bin");
    {
        TLFNFileStream out(name, TLFNMode::Create, true);
        out.WriteU32(0x01020304);
        out.WriteBuffer(std::string(20000, 'z'));
        out.Close();
    }
    TLFNFileStream in(name, TLFNMode::Read);
    // 4 bytes of the U32 plus the 20000 bytes of the buffer.
    EXPECT_EQ(in.Size(), 20004);
    EXPECT_EQ(in.ReadU32(), 0x01020304u);
    EXPECT_EQ(in.ReadString(20000), std::string(20000, 'z'));
}
