/*
 * Checks the stream layer: memory, string, file and atomic file streams, the little-endian buffer
 * helpers and WriteFileAtomic. Each test writes through one stream, then reads back or inspects
 * the raw bytes to check layout, positions and sizes. It also checks which exception type each
 * failure raises. File tests run inside a cbtest::TempDir and use FolderEntries to show that an
 * atomic write, committed or not, leaves only the target file in the folder. FileSizeLimit makes
 * large writes fail while it is in scope, so the failure paths can be reached.
 */
#include "platform/rtl/FileIO.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Streams.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/RtlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace cb::rtl;

using rtltest::FileSizeLimit;
using rtltest::FolderEntries;

TEST(RtlStreams, LittleEndianValuesRoundTripAndShortReadThrows) {
    TMemoryStream m;
    m.WriteU8(0xAB);
    m.WriteU16(0x1234);
    m.WriteU32(0xDEADBEEF);
    m.WriteU64(0x0102030405060708ull);
    m.WriteI32(-2);
    m.WriteDouble(-1.5);
    m.WriteFloat32(0.25f);
    // The seven values take 1+2+4+8+4+8+4 = 31 bytes, with no padding or length prefix between
    // them.
    ASSERT_EQ(m.Size(), 1 + 2 + 4 + 8 + 4 + 8 + 4);
    const std::uint8_t* p = m.Memory();
    // Offset 1 is the first byte after the U8, so 0x1234 is stored as 0x34 then 0x12.
    EXPECT_EQ(p[1], 0x34);  // low byte first
    // The U32 starts at offset 1+2 = 3, so its low byte 0xEF comes first.
    EXPECT_EQ(p[3], 0xEF);
    // The U64 starts at offset 3+4 = 7, and its low byte is 0x08.
    EXPECT_EQ(p[7], 0x08);
    // Reading starts from the same position writing left off, so the stream is rewound first.
    m.SetPosition(0);
    EXPECT_EQ(m.ReadU8(), 0xAB);
    EXPECT_EQ(m.ReadU16(), 0x1234);
    EXPECT_EQ(m.ReadU32(), 0xDEADBEEFu);
    EXPECT_EQ(m.ReadU64(), 0x0102030405060708ull);
    EXPECT_EQ(m.ReadI32(), -2);
    EXPECT_EQ(m.ReadDouble(), -1.5);
    EXPECT_EQ(m.ReadFloat32(), 0.25f);
    // All 31 bytes have been read, so a further typed read throws instead of returning zero.
    EXPECT_THROW(m.ReadU8(), EReadError);
    // Only two bytes remain from here, and ReadU32 needs four.
    m.SetPosition(m.Size() - 2);
    EXPECT_THROW(m.ReadU32(), EReadError);
    EXPECT_THROW(m.ReadString(1000000000), EReadError);  // no huge allocation first
}

// The buffer helpers put the low byte first whatever the machine, and a
// string and a byte vector get the same bytes.
TEST(RtlStreams, LittleEndianBuffersHoldTheLowByteFirst) {
    // The buffer is zeroed so that no untouched byte can match by chance.
    std::uint8_t b[8] = {};
    SetLE16(b, 0xBEEF);
    SetLE32(b + 2, 0x01020304u);
    // 0xBEEF fills bytes 0 and 1, and 0x01020304 fills bytes 2 to 5, each with the low byte first.
    EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(GetLE16(b), 0xBEEF);
    EXPECT_EQ(GetLE32(b + 2), 0x01020304u);
    // This overwrites all eight bytes, so the earlier values are gone.
    SetLE64(b, 0xF1F2F3F4F5F6F7F8ull);
    EXPECT_EQ(b[0], 0xF8);
    EXPECT_EQ(b[7], 0xF1);
    EXPECT_EQ(GetLE64(b), 0xF1F2F3F4F5F6F7F8ull);

    std::string s;
    std::vector<std::uint8_t> v;
    AppendLE16(s, 0x8001);
    AppendLE32(s, 0xFFFFFFFEu);
    AppendLEDouble(s, -2.5);
    AppendLE64(s, 0xF1F2F3F4F5F6F7F8ull);
    AppendLE16(v, 0x8001);
    AppendLE32(v, 0xFFFFFFFEu);
    AppendLEDouble(v, -2.5);
    AppendLE64(v, 0xF1F2F3F4F5F6F7F8ull);
    // The string holds 2 + 4 + 8 + 8 = 22 bytes: the two integers, the double, then the U64.
    ASSERT_EQ(s.size(), 22u);
    // The string and vector overloads must append identical bytes.
    EXPECT_EQ(std::string(v.begin(), v.end()), s);
    EXPECT_EQ(GetLE16(s.data()), 0x8001);
    EXPECT_EQ(GetLE32(s.data() + 2), 0xFFFFFFFEu);
    // The double starts after the 2-byte and 4-byte values, at offset 6.
    EXPECT_EQ(GetLEDouble(s.data() + 6), -2.5);
    // The U64 starts at offset 14, and its low byte 0xF8 comes first.
    EXPECT_EQ(std::uint8_t(s[14]), 0xF8);
    EXPECT_EQ(GetLE64(s.data() + 14), 0xF1F2F3F4F5F6F7F8ull);
    // The same bytes as the stream writes.
    TMemoryStream m;
    m.WriteU16(0x8001);
    m.WriteU32(0xFFFFFFFEu);
    m.WriteDouble(-2.5);
    m.SetPosition(0);
    // The stream's first 14 bytes (U16, U32, double) must equal the helpers' first 14 bytes.
    EXPECT_EQ(m.ReadString(14), s.substr(0, 14));
}

TEST(RtlStreams, MemorySeekPastEndAndSetSize) {
    TMemoryStream m;
    m.WriteBuffer("abc");
    // Seeking 5 past the end of a 3-byte stream returns the new position 3 + 5 = 8.
    EXPECT_EQ(m.Seek(5, TSeekOrigin::soEnd), 8);
    char c;
    // A raw Read past the end returns 0 bytes read rather than throwing, unlike the typed reads.
    EXPECT_EQ(m.Read(&c, 1), 0u);
    EXPECT_EQ(m.Size(), 3);  // seeking alone does not grow
    // Writing at position 8 grows the stream to 9 bytes and fills the gap at 3..7 with zero bytes.
    m.WriteBuffer("z");
    EXPECT_EQ(m.DataSize(), 9u);
    EXPECT_EQ(m.View(), std::string_view("abc\0\0\0\0\0z", 9));
    // Truncating to 2 bytes pulls the position back from 9 to 2.
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);  // clamped to the new end
    // Growing again zero-fills the new bytes; it does not bring back the old "c".
    m.SetSize(4);
    EXPECT_EQ(m.View(), std::string_view("ab\0\0", 4));
    // From position 2, moving back one step gives 1.
    EXPECT_EQ(m.Seek(-1, TSeekOrigin::soCurrent), 1);
    // From 1, moving back two steps would give -1, and a negative position throws.
    EXPECT_THROW(m.Seek(-2, TSeekOrigin::soCurrent), EStreamError);
    EXPECT_THROW(m.SetSize(-1), EStreamError);

    // The string stream is the source; CopyFrom reads from the source's current position.
    TStringStream s("hello world");
    TMemoryStream copy;
    s.SetPosition(6);
    // From position 6, three bytes are "wor", and the count copied is returned.
    EXPECT_EQ(copy.CopyFrom(s, 3), 3);
    EXPECT_EQ(copy.View(), "wor");
    // A count of 0 rewinds the source and copies all 11 bytes, appending them after "wor".
    EXPECT_EQ(copy.CopyFrom(s, 0), 11);  // whole source
    EXPECT_EQ(copy.View(), "worhello world");
    // The whole-source copy leaves the source at its end, so even one more byte cannot be read.
    EXPECT_THROW(copy.CopyFrom(s, 1), EReadError);
}

// The open and write errors must carry both the path and the system's reason text, so a message
// alone tells which file failed and why.
TEST(RtlStreams, FileStreamErrorsNameTheFileAndReason) {
    cbtest::TempDir dir;
    const std::string missing = dir.file("nope.bin");
    try {
        TFileStream f(missing, TFileMode::fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find(missing), std::string::npos);
        EXPECT_NE(e.Message().find("No such file"), std::string::npos);
    }
    // The parent folder does not exist, so creating the file fails with the create error type.
    EXPECT_THROW(TFileStream(dir.file("no/such/dir.bin"), TFileMode::fmCreate), EFCreateError);
    // A directory path opened for reading raises EFOpenError.
    EXPECT_THROW(TFileStream(dir.path().string(), TFileMode::fmOpenRead), EFOpenError);

    const std::string fn = dir.file("a.bin");
    {
        TFileStream f(fn, TFileMode::fmCreate);
        f.WriteU32(7);
        f.WriteBuffer("xyz");
        // Truncating the 4 + 3 = 7 written bytes to 5 also pulls the position back to 5.
        f.SetSize(5);
        EXPECT_EQ(f.Position(), 5);
        EXPECT_EQ(f.Size(), 5);
    }
    {
        TFileStream f(fn, TFileMode::fmOpenRead);
        EXPECT_EQ(f.ReadU32(), 7u);
        // After the 4-byte integer, the single byte left from "xyz" is "x".
        EXPECT_EQ(f.ReadString(1), "x");
        EXPECT_THROW(f.ReadU8(), EReadError);
        EXPECT_THROW(f.WriteU8(1), EWriteError);  // opened for reading
    }
    // Opening /dev/full succeeds, but every write to it fails with the no-space error.
    TFileStream full("/dev/full", TFileMode::fmOpenWrite);
    try {
        full.WriteBuffer("data");
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_NE(e.Message().find("No space left"), std::string::npos) << e.Message();
    }
}

TEST(RtlStreams, AtomicWriterReplacesOnlyOnCommit) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("out.dat");
    cbtest::writeFile(fn, "old");
    {
        // Until Commit, writes go somewhere other than the target, so the target still shows "old"
        // during the write.
        TAtomicFileStream w(fn);
        w.WriteBuffer("new data");
        EXPECT_EQ(cbtest::readFile(fn), "old");
    }  // not committed
    // Destroying the writer without Commit leaves the target as it was and removes the data
    // written.
    EXPECT_EQ(cbtest::readFile(fn), "old");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"out.dat"});

    std::string big(200000, 'q');
    {
        TAtomicFileStream w(fn);
        // A zero placeholder is written first and overwritten once the length is known.
        w.WriteU32(0);  // patched below
        w.WriteBuffer(big);
        w.WriteBuffer("tail");
        // Seeking back inside uncommitted data patches the header in place.
        w.SetPosition(0);
        w.WriteU32(static_cast<std::uint32_t>(big.size()));
        w.Seek(0, TSeekOrigin::soEnd);
        // The position is 4 + 200000 + 4 = 200008, so seeking back and forth has not changed the
        // size.
        EXPECT_EQ(w.Position(), 4 + 200000 + 4);
        w.Commit();
    }
    std::string got = cbtest::readFile(fn);
    ASSERT_EQ(got.size(), 200008u);
    // Only the low three header bytes are read: 200000 is below 2^24, so the fourth byte is zero.
    EXPECT_EQ(static_cast<unsigned char>(got[0]) | static_cast<unsigned char>(got[1]) << 8 |
                  static_cast<unsigned char>(got[2]) << 16,
              200000);
    EXPECT_EQ(got.substr(got.size() - 4), "tail");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"out.dat"});
}

TEST(RtlStreams, FailedAtomicWriteLeavesOldFileIntact) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("keep.ini");
    cbtest::writeFile(fn, "[Old]\r\nA=1\r\n");
    {
        // While this limit is in scope, both writes below exceed 1000 bytes and must fail.
        FileSizeLimit limit(1000);
        try {
            WriteFileAtomic(fn, std::string(100000, 'x'));
            FAIL();
        } catch (const EInOutError& e) {
            // The message names the target file and says why it failed.
            EXPECT_NE(e.Message().find(fn), std::string::npos);
            EXPECT_NE(e.Message().find("too large"), std::string::npos) << e.Message();
        }
        TMemoryStream m;
        m.SetSize(5000);
        // SaveToFile fails with EInOutError as well, here with 5000 bytes.
        EXPECT_THROW(m.SaveToFile(fn), EInOutError);
    }
    // Once the limit is gone, the old contents and line endings are intact and no stray file is
    // left.
    EXPECT_EQ(cbtest::readFile(fn), "[Old]\r\nA=1\r\n");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"keep.ini"});
    // A target whose folder does not exist also fails with EInOutError.
    EXPECT_THROW(WriteFileAtomic(dir.file("missing/x.ini"), "a"), EInOutError);
}

TEST(RtlStreams, MemoryStreamFilesAndCaps) {
    cbtest::TempDir dir;
    const std::string fn = dir.file("m.bin");
    // The length 3 is passed explicitly so that the embedded NUL counts as data and does not end
    // the string.
    TStringStream s(std::string("a\0b", 3));
    s.SaveToFile(fn);
    TMemoryStream m;
    m.LoadFromFile(fn);
    EXPECT_EQ(m.View(), std::string_view("a\0b", 3));
    // LoadFromFile rewinds, so reading can start without a SetPosition.
    EXPECT_EQ(m.Position(), 0);
    // The second argument caps the size: the 3-byte file is larger than the cap of 2, so loading
    // throws.
    EXPECT_THROW(m.LoadFromFile(fn, 2), EInOutError);
    EXPECT_THROW(m.LoadFromFile(dir.file("none")), EFOpenError);
}
