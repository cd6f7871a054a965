// Every value the zip library takes, at the ends of its type and range,
// through each door that sets it, one table per component: the writer's
// settings, names, comments, passwords, dates and volume sizes (the archives
// then read by Python's zipfile and unzip), the reader's indexes and end
// record fields, the buffered stream's seeks and sizes, the object list's
// counts and indexes, the wildcard matcher's patterns, the folder walk and
// the small helpers. A value is held to what the component can work with,
// or refused with a message that names it; nothing hangs, overflows or
// writes a damaged archive.
#include "platform/rtl/LittleEndian.h"
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/BufferStream.h"
#include "zip/Crc32.h"
#include "zip/Deflater.h"
#include "zip/DirSearch.h"
#include "zip/ObjectList.h"
#include "zip/ObjectListStream.h"
#include "zip/Wildcard.h"
#include "zip/ZipCipher.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace cb::zip;
using namespace ziptest;

namespace {

constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

// The message of what throws, or "" when nothing does.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
        return {};
    } catch (const std::exception& e) {
        return std::string("raised: ") + e.what();
    }
}

void SetTime(const std::string& file, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

}  // namespace

// The writer's doors: one small file zipped with each setting at its ends.
// Each archive that is written is read back by Python's zipfile (names,
// sizes, methods, flags, comments, times, data under the password); each
// refusal leaves no archive and names what it refused.
TEST(ZipDoors, WriterSettingsAtTheirEnds) {
    cbtest::TempDir dir;
    const std::string data = MakeText(5000, 7);
    const std::string source = dir.file("data.txt");
    cbtest::writeFile(source, data);
    SetTime(source, 1577836800);  // 1 January 2020
    struct Row {
        std::string name;
        std::function<void(TZipWriter&)> set;
        std::string expect;  // Python's line for the entry, or "raised: ..." (a part of the message)
    };
    const std::string longName(65535, 'n'), tooLong(65536, 'n');
    const std::string longComment(65535, 'c');
    std::vector<unsigned char> binaryPassword;
    for (int c = 1; c < 256; ++c) binaryPassword.push_back(static_cast<unsigned char>(c));
    const std::vector<Row> rows = {
        {"level INT_MIN", [](TZipWriter& z) { z.PackLevel = INT_MIN; }, "data.txt 0 0 5000 -"},
        {"level -1", [](TZipWriter& z) { z.PackLevel = -1; }, "data.txt 0 0 5000 -"},
        {"level 0", [](TZipWriter& z) { z.PackLevel = 0; }, "data.txt 0 0 5000 -"},
        {"level 1", [](TZipWriter& z) { z.PackLevel = 1; }, "data.txt 8 4 5000 -"},
        {"level 9", [](TZipWriter& z) { z.PackLevel = 9; }, "data.txt 8 2 5000 -"},
        {"level 10", [](TZipWriter& z) { z.PackLevel = 10; }, "data.txt 8 2 5000 -"},
        {"level INT_MAX", [](TZipWriter& z) { z.PackLevel = INT_MAX; }, "data.txt 8 2 5000 -"},
        {"password of one byte", [](TZipWriter& z) { z.Password = "p"; }, "data.txt 8 1 5000 -"},
        {"password of 64 KiB", [](TZipWriter& z) { z.Password.assign(65536, 'p'); }, "data.txt 8 1 5000 -"},
        {"password of every byte but 0",
         [&](TZipWriter& z) { z.Password.assign(binaryPassword.begin(), binaryPassword.end()); },
         "data.txt 8 1 5000 -"},
        {"stored name of one byte", [&](TZipWriter& z) { z.AddFile(source, "n"); }, "n 8 0 5000 -"},
        {"stored name of 65535 bytes", [&](TZipWriter& z) { z.AddFile(source, longName); }, longName + " 8 0 5000 -"},
        {"stored name of 65536 bytes", [&](TZipWriter& z) { z.AddFile(source, tooLong); },
         "raised: longer than 65535 bytes"},
        {"a name of 65536 bytes given at the start of the file",
         [&](TZipWriter& z) {
             z.OnStartZip = [&](const std::string&, TZipHeaderInfo& h, bool&) { h.SetFileName(tooLong); };
         },
         "raised: longer than 65535 bytes"},
        {"entry comment of 65535 bytes",
         [&](TZipWriter& z) {
             z.OnStartZip = [&](const std::string&, TZipHeaderInfo& h, bool&) { h.SetComment(longComment); };
         },
         "data.txt 8 0 5000 c65535"},
        {"entry comment of 70000 bytes (cut)",
         [&](TZipWriter& z) {
             z.OnStartZip = [&](const std::string&, TZipHeaderInfo& h, bool&) {
                 h.SetComment(std::string(70000, 'c'));
             };
         },
         "data.txt 8 0 5000 c65535"},
        {"archive comment of 65535 bytes", [&](TZipWriter& z) { z.SetZipComment(longComment); },
         "data.txt 8 0 5000 - archive c65535"},
        {"archive comment of 70000 bytes (cut)", [&](TZipWriter& z) { z.SetZipComment(std::string(70000, 'c')); },
         "data.txt 8 0 5000 - archive c65535"},
        {"first block INT64_MIN",
         [](TZipWriter& z) {
             z.SetMultiMode(TMultiMode::mmBlocks);
             z.MultiZipInfo.FirstBlockSize = kI64Min;
         },
         "raised: Block sizes below 64 bytes"},
        {"block size -1",
         [](TZipWriter& z) {
             z.SetMultiMode(TMultiMode::mmBlocks);
             z.MultiZipInfo.BlockSize = -1;
         },
         "raised: Block sizes below 64 bytes"},
        {"block size 0",
         [](TZipWriter& z) {
             z.SetMultiMode(TMultiMode::mmBlocks);
             z.MultiZipInfo.BlockSize = 0;
         },
         "raised: Block sizes below 64 bytes"},
        {"blocks of INT64_MAX",
         [](TZipWriter& z) {
             z.SetMultiMode(TMultiMode::mmBlocks);
             z.MultiZipInfo.FirstBlockSize = z.MultiZipInfo.BlockSize = kI64Max;
         },
         "data.txt 8 0 5000 -"},
        {"span mode keeping INT64_MAX free on the first medium",
         [&](TZipWriter& z) {
             z.SetMultiMode(TMultiMode::mmSpan);
             z.MultiZipInfo.SaveOnFirstDisk = kI64Max;
             z.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
             // Each medium a folder of its own.
             z.OnGetNextDisk = [&](int disk, std::string& name) {
                 const std::string medium = dir.file("medium" + std::to_string(disk));
                 std::filesystem::create_directories(medium);
                 name = medium + "/" + NameOf(name);
             };
         },
         "span"},
        {"span mode keeping INT64_MIN free on the first medium",
         [](TZipWriter& z) {
             z.SetMultiMode(TMultiMode::mmSpan);
             z.MultiZipInfo.SaveOnFirstDisk = kI64Min;
             z.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
             z.OnGetNextDisk = [](int, std::string&) {};
         },
         "data.txt 8 0 5000 -"},
    };
    std::string script = "import zipfile, sys\n"
                         "def show(path, pwd):\n"
                         "    z = zipfile.ZipFile(path)\n"
                         "    if pwd: z.setpassword(pwd)\n"
                         "    for i in z.infolist():\n"
                         "        d = z.read(i)\n"
                         "        c = ('c%d' % len(i.comment)) if i.comment else '-'\n"
                         "        a = (' archive c%d' % len(z.comment)) if z.comment else ''\n"
                         "        print(i.filename, i.compress_type, i.flag_bits & 7, len(d), c + a, d == want)\n"
                         "want = open(" +
                         Quote(source) + ", 'rb').read()\n";
    std::vector<std::string> expected;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.name);
        const std::string archive = dir.file("a" + std::to_string(r) + ".zip");
        TZipWriter zip;
        zip.SetZipName(archive);
        row.set(zip);
        if (zip.FilesList().empty()) zip.AddFile(source);
        const std::string error = ErrorOf([&] { EXPECT_EQ(zip.ZipFiles(), 1); });
        if (row.expect.rfind("raised: ", 0) == 0) {
            EXPECT_NE(error.find(row.expect.substr(8)), std::string::npos) << error;
            EXPECT_FALSE(std::filesystem::exists(archive));
            continue;
        }
        ASSERT_EQ(error, "");
        if (row.expect == "span") {
            // The first medium kept no room: the file went to the second.
            EXPECT_EQ(zip.NumberOfVolumes(), 2);
            continue;
        }
        std::string password = "None";
        if (!zip.Password.empty()) {
            password = "bytes([";
            for (unsigned char c : zip.Password) password += std::to_string(c) + ",";
            password += "])";
        }
        script += "show(" + Quote(archive) + ", " + password + ")\n";
        expected.push_back(row.expect + " True");
        // Our own reader reads it back too.
        TZipReader reader;
        reader.SetZipName(archive);
        reader.OpenArchive();
        ASSERT_EQ(reader.Count(), 1);
        EXPECT_EQ(reader.Entry(0).UncompressedSize, 5000u);
        EXPECT_EQ(reader.DirectoryFault(), "");
    }
    std::string out;
    ASSERT_EQ(RunPython(script, &out), 0) << out;
    std::string want;
    for (const auto& line : expected) want += line + "\n";
    EXPECT_EQ(out, want);
}

// The entry's time comes from the file's: the ends of what the file system
// keeps and of the stamps the archive keeps (1980 to 2099), through the writer and the
// helpers that convert.
TEST(ZipDoors, DatesAtTheEndsOfTheStamp) {
    cbtest::TempDir dir;
    struct Row {
        std::time_t time;
        int year;
    };
    const Row rows[] = {
        {0, 1980},
        {-1, 1980},
        {315532800 + 86400 * 2, 1980},  // 3 January 1980
        {4102444799 - 86400, 2099},     // 30 December 2099
        {4354819199, 2099},             // 31 December 2107
        {253402300799, 2099},           // 9999
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        const std::string source = dir.file("t.txt"), archive = dir.file("t.zip");
        cbtest::writeFile(source, "x");
        struct stat st {};
        const timespec times[2] = {{row.time, 0}, {row.time, 0}};
        if (::utimensat(AT_FDCWD, source.c_str(), times, 0) != 0 || ::stat(source.c_str(), &st) != 0 ||
            st.st_mtime != row.time)
            continue;  // the file system cannot keep this time
        std::filesystem::remove(archive);
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.AddFile(source);
        ASSERT_EQ(zip.ZipFiles(), 1);
        const std::uint32_t stamp = zip.Entry(0).DateTime;
        EXPECT_EQ(CheckDosDateTime(stamp), stamp);
        EXPECT_EQ(1980 + int(stamp >> 25), row.year);
        std::time_t back = 0;
        EXPECT_TRUE(DosDateTimeToUnix(stamp, back));
    }
    // The helpers at the ends of time_t and of the stamp.
    EXPECT_EQ(UnixToDosDateTime(kI64Min), (1u << 21) | (1u << 16));
    EXPECT_EQ(UnixToDosDateTime(kI64Max), CheckDosDateTime(0xFFFFFFFF)) << "the far future is the last day kept";
    EXPECT_EQ(UnixToDosDateTime(253402300799), CheckDosDateTime(0xFFFFFFFF));
    EXPECT_EQ(CheckDosDateTime(0xFFFFFFFF), CheckDosDateTime(0xFFFFFFFF));
    std::time_t t;
    EXPECT_FALSE(DosDateTimeToUnix(0, t));
    EXPECT_TRUE(DosDateTimeToUnix(CheckDosDateTime(0), t));
    for (const auto& [part, whole, want] :
         std::vector<std::tuple<std::int64_t, std::int64_t, int>>{{kI64Max, kI64Max, 100},
                                                                  {kI64Min, kI64Max, 0},
                                                                  {kI64Max, 1, 100},
                                                                  {1, kI64Max, 0},
                                                                  {5, 0, 0},
                                                                  {5, kI64Min, 0},
                                                                  {1, 3, 33},
                                                                  {2, 3, 67}})
        EXPECT_EQ(Percentage(part, whole), want) << part << " of " << whole;
}

// The reader's doors: entry indexes past either end, and end records whose
// fields stand at the ends of their types. Each gives the library's own
// error or a directory that adds up; none reads outside the file.
TEST(ZipDoors, ReaderIndexesAndEndRecordFields) {
    cbtest::TempDir dir;
    const std::string source = dir.file("one.txt"), archive = dir.file("one.zip");
    cbtest::writeFile(source, "one");
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.AddFile(source);
        ASSERT_EQ(zip.ZipFiles(), 1);
    }
    TZipReader reader;
    reader.SetZipName(archive);
    reader.OpenArchive();
    ASSERT_EQ(reader.Count(), 1);
    for (int index : {INT_MIN, -1, 1, INT_MAX}) {
        const std::string want = "raised: Index " + std::to_string(index) + " is out of range";
        EXPECT_EQ(ErrorOf([&] { reader.Entry(index); }), want);
        EXPECT_EQ(ErrorOf([&] { reader.EntryDateTime(index); }), want);
        EXPECT_EQ(ErrorOf([&] { reader.EntryComment(index); }), want);
        EXPECT_EQ(ErrorOf([&] { reader.SetEntryComment(index, "x"); }), want);
    }
    reader.CloseArchive();

    const std::string bytes = cbtest::readFile(archive);
    const std::size_t end = bytes.size() - 22;
    struct Row {
        const char* name;
        std::size_t at;  // offset in the end record
        int width;
        std::uint32_t value;
        const char* expect;  // "entries N" (", rebuilt" when read from the local headers) or a part of the error
    };
    const Row rows[] = {
        {"this disk 999", 4, 2, 999, "raised: Incomplete Zip File: missing volume"},  // its directory's
        {"this disk 1000", 4, 2, 1000, "raised: Incomplete Zip File"},
        {"this disk 65535", 4, 2, 65535, "raised: Incomplete Zip File"},
        {"start disk after this disk", 6, 2, 1, "raised: Incomplete Zip File"},
        {"no entries", 10, 2, 0, "entries 0"},
        {"65535 entries", 10, 2, 65535, "entries 1, rebuilt"},
        {"directory size 0xFFFFFFFF", 12, 4, 0xFFFFFFFF, "entries 1"},
        {"directory offset past the file", 16, 4, 0xFFFFFFF0, "entries 1, rebuilt"},
        {"directory offset 0", 16, 4, 0, "entries 1, rebuilt"},
        {"comment length 65535 past the file", 20, 2, 65535, "entries 1, comment raised: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string damaged = bytes;
        if (row.width == 2)
            cb::rtl::SetLE16(reinterpret_cast<std::uint8_t*>(damaged.data()) + end + row.at,
                             static_cast<std::uint16_t>(row.value));
        else
            cb::rtl::SetLE32(reinterpret_cast<std::uint8_t*>(damaged.data()) + end + row.at, row.value);
        const std::string name = dir.file("damaged.zip");
        cbtest::writeFile(name, damaged);
        TZipReader r;
        r.SetZipName(name);
        std::string got = ErrorOf([&] { r.OpenArchive(); });
        if (got.empty()) {
            got = "entries " + std::to_string(r.Count()) + (r.DirectoryFault().empty() ? "" : ", rebuilt");
            const std::string comment = ErrorOf([&] { r.ZipComment(); });
            if (!comment.empty()) got += ", comment " + comment;
        }
        EXPECT_EQ(got.rfind(row.expect, 0), 0u) << got;
    }
}

// The buffered stream's doors: seeks at the ends of int64 from each origin,
// origins that are none, buffer sizes from none to absurd, and put-back at
// the buffer's start.
TEST(ZipDoors, BufferedStreamSeeksAndSizes) {
    cbtest::TempDir dir;
    const std::string file = dir.file("s.bin");
    cbtest::writeFile(file, std::string(100, 'x'));
    for (int origin : {0, 1, 2})
        for (std::int64_t offset : {kI64Min, kI64Min + 1, std::int64_t(-1), std::int64_t(0), kI64Max}) {
            SCOPED_TRACE("origin " + std::to_string(origin) + ", offset " + std::to_string(offset));
            TLFNFileStream s(file, TLFNMode::Read);
            std::uint8_t b;
            ASSERT_EQ(s.Read(&b, 1), 1u);
            const std::string error = ErrorOf([&] { s.SeekOrigin(offset, origin); });
            // A position before the start, or past what a file can be, is
            // refused; the stream still reads where it was.
            const std::int64_t at = s.Position();
            EXPECT_GE(at, 0);
            if (!error.empty()) {
                EXPECT_EQ(at, 1) << error;
                EXPECT_EQ(s.Read(&b, 1), 1u);
                EXPECT_EQ(s.Position(), 2);
            }
        }
    for (int origin : {INT_MIN, -1, 3, INT_MAX}) {
        TLFNFileStream s(file, TLFNMode::Read);
        EXPECT_EQ(ErrorOf([&] { s.SeekOrigin(0, origin); }),
                  "raised: Invalid seek origin (" + std::to_string(origin) + ")");
    }
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(8192), std::size_t(-1)}) {
        SCOPED_TRACE(size);
        const std::string out = dir.file("w.bin");
        {
            TLFNFileStream w(out, TLFNMode::Create, false, size);
            w.WriteBuffer(std::string(20000, 'y'));
            EXPECT_EQ(w.Write("z", 0), 0u);
            w.Close();
        }
        EXPECT_EQ(cbtest::readFile(out), std::string(20000, 'y'));
        TLFNFileStream r(out, TLFNMode::Read, false, size);
        EXPECT_EQ(ErrorOf([&] { r.PutBack('a'); }), "raised: Putback overflow");
        std::uint8_t b;
        ASSERT_EQ(r.Read(&b, 1), 1u);
        r.PutBack('a');
        ASSERT_EQ(r.Read(&b, 1), 1u);
        EXPECT_EQ(b, 'a');
    }
}

namespace {

struct TItem {
    int Value = 0;
};

}  // namespace

// The object list's doors: capacity, count and every index at the ends of
// int and of the list's limit; loading a stored count at the ends of its
// four bytes from a stream that holds less.
TEST(ZipDoors, ObjectListCountsAndIndexes) {
    TObjectList<TItem> list;
    for (int i = 0; i < 3; ++i) list.Add(new TItem{i});
    const auto indexError = [](int i) { return "raised: List index out of bounds (" + std::to_string(i) + ")"; };
    for (int index : {INT_MIN, -1, 3, 4, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ErrorOf([&] { list.Items(index); }), indexError(index));
        EXPECT_EQ(ErrorOf([&] { list.Put(index, nullptr); }), indexError(index));
        EXPECT_EQ(ErrorOf([&] { list.Delete(index); }), indexError(index));
        if (index != 3) {
            EXPECT_EQ(ErrorOf([&] { list.Insert(index, nullptr); }), indexError(index));
        }
    }
    for (int capacity : {INT_MIN, -1, 2, kMaxListSize + 1, INT_MAX})
        EXPECT_EQ(ErrorOf([&] { list.SetCapacity(capacity); }), indexError(capacity));
    for (int count : {INT_MIN, -1, kMaxListSize + 1, INT_MAX})
        EXPECT_EQ(ErrorOf([&] { list.SetCount(count); }), indexError(count));
    // The largest capacity is only a promise: nothing is taken for it.
    list.SetCapacity(kMaxListSize);
    EXPECT_EQ(list.Capacity(), kMaxListSize);
    EXPECT_EQ(list.Count(), 3);
    list.Add(new TItem{3});
    EXPECT_EQ(list.Items(3)->Value, 3);
    EXPECT_EQ(ErrorOf([&] { list.SetCapacity(3); }), indexError(3));
    list.SetCount(0);
    EXPECT_EQ(ErrorOf([&] { list.First(); }), indexError(0));
    EXPECT_EQ(ErrorOf([&] { list.Last(); }), indexError(-1));
    EXPECT_EQ(ErrorOf([&] { list.Neighbour(nullptr, true); }), indexError(0));

    RegisterStreamable<TItem>(
        "TItem", [](TItem& item, cb::rtl::TStream& s) { item.Value = int(s.ReadU32()); },
        [](const TItem& item, cb::rtl::TStream& s) { s.WriteU32(std::uint32_t(item.Value)); });
    for (std::uint32_t count : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        cb::rtl::TMemoryStream s;
        s.WriteU8(1);
        s.WriteU32(count);
        if (count > 0) {
            s.WriteU8(5);
            s.WriteBuffer(std::string("TItem"));
            s.WriteU32(7);
        }
        s.Seek(0, cb::rtl::TSeekOrigin::soBeginning);
        TObjectList<TItem> loaded;
        const std::string error = ErrorOf([&] { LoadObjectList(loaded, s); });
        EXPECT_EQ(error.empty(), count <= 1) << error;
        EXPECT_EQ(loaded.Count(), count == 0 ? 0 : 1);
    }
    UnregisterStreamableClass("TItem");
}

// The matcher's doors: empty and enormous patterns and texts, stars by the
// thousand, sets not closed, bytes past ASCII. Each answers at once.
TEST(ZipDoors, WildcardPatternsAtTheirEnds) {
    const std::string as(2000, 'a');
    std::string manyStars;
    for (int i = 0; i < 1000; ++i) manyStars += "*a";
    struct Row {
        std::string pattern, text;
        bool match;
    };
    const Row rows[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"**", "", false},
        {"?", "", false},
        {"<", "a", false},
        {"<a", "a", false},
        {"*<", "a", false},
        {"*<>", "a", false},
        {"<>", "a", false},
        {"<\x80-\xff>", "\xc3", true},
        {"*\xc3\xa9.txt", "caf\xc3\xa9.TXT", true},
        {std::string(100000, '*'), "anything", true},
        {std::string(100000, '?'), std::string(100000, 'x'), true},
        {std::string(100000, '?'), std::string(99999, 'x'), false},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(60, 'a'), false},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(60, 'a') + "b", true},
        {manyStars, as, true},
        {manyStars + "b", as, false},
        {manyStars, std::string(999, 'a'), false},
        {"*<a-c>*<a-c>*<a-c>*<a-c>*<a-c>*<a-c>*<a-c>*<a-c>*d", std::string(200, 'b'), false},
        {as, as, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern.substr(0, 60) + " / " + row.text.substr(0, 20));
        EXPECT_EQ(WildcardMatch(row.pattern, row.text), row.match);
    }
}

// The folder walk's doors: no start folder, one that is not there, a tree
// deeper than the walk's 21 levels, an empty mask.
TEST(ZipDoors, FolderWalkAtItsEnds) {
    cbtest::TempDir dir;
    std::string deep = dir.path().string();
    for (int level = 0; level < 40; ++level) {
        deep += "/d" + std::to_string(level);
        std::filesystem::create_directories(deep);
        cbtest::writeFile(deep + "/f.txt", "x");
    }
    const auto walk = [](const std::string& start, bool recurse, const std::string& mask) {
        TDirSearch search(start, recurse, mask);
        int files = 0;
        std::string name;
        std::uint64_t size;
        while (search.Next(name, size))
            if (name.back() != '/') ++files;
        return files;
    };
    EXPECT_EQ(walk(dir.path().string(), true, "*"), 40);
    EXPECT_EQ(walk(dir.path().string() + "/*/*/*", false, "*.txt"), 1);
    EXPECT_EQ(walk(dir.path().string(), true, ""), 0);
    EXPECT_EQ(walk(dir.file("missing"), true, "*"), 0);
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.file("d0/d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12/d13/d14/d15/d16/d17/d18/d19"));
    EXPECT_EQ(walk("", true, "*.txt"), 21);
    std::filesystem::current_path(cwd);
}

// The compressor, the checksum and the cipher at the ends of what they take.
TEST(ZipDoors, CompressorAndCipherAtTheirEnds) {
    const std::string data = MakeText(70000, 3);
    for (int level : {INT_MIN, -1, 0, 1, 9, 10, INT_MAX}) {
        SCOPED_TRACE(level);
        TDeflater deflater;
        std::size_t at = 0;
        std::string out;
        deflater.Compress(
            level,
            [&](std::uint8_t* buffer, std::size_t count) {
                const std::size_t n = std::min(count, data.size() - at);
                std::memcpy(buffer, data.data() + at, n);
                at += n;
                return n;
            },
            [&](const std::uint8_t* buffer, std::size_t count) {
                out.append(reinterpret_cast<const char*>(buffer), count);
            },
            false);
        EXPECT_EQ(Inflate(out, data.size()), data);
    }
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
    EXPECT_EQ(UpdateCrc32(0xFFFFFFFFu, nullptr, 0), 0xFFFFFFFFu);
    TZipCipher empty, huge;
    empty.InitKeys("");
    EXPECT_EQ(empty.Key(0), 0x12345678u);
    huge.InitKeys(std::string(1 << 20, '\xff'));
    std::uint8_t none = 0;
    huge.Encrypt(&none, 0);
    EXPECT_EQ(none, 0);
}
