// The zip components driven as their callers drive them, one step past the
// usual: read errors, names that differ in case only, handlers that free or
// change what their caller holds, failed reads, settings built again.
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/BufferStream.h"
#include "zip/DirSearch.h"
#include "zip/ZipCipher.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace cb::zip;
using namespace ziptest;

namespace {

// Names and contents of an archive as Python's zipfile reads them, CRCs
// checked ("None" first when every entry is sound).
std::string Listing(const std::string& archive) {
    std::string out;
    const int rc = RunPython("import zipfile\nz = zipfile.ZipFile(" + Quote(archive) +
                                 ")\nprint(z.testzip(), sorted((i.filename, z.read(i)) for i in z.infolist()))\n",
                             &out);
    return rc == 0 ? out : "failed: " + out;
}

// A stream that gives Good bytes, then fails as a disk does (EIO).
class TFailingStream : public cb::rtl::TStream {
public:
    explicit TFailingStream(std::size_t good) : FGood(good) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, FGood - FPos);
        std::memset(buffer, 'x', n);
        FPos += n;
        if (n == 0) FLastError = EIO;
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, cb::rtl::TSeekOrigin origin) override {
        if (origin == cb::rtl::TSeekOrigin::soBeginning) FPos = static_cast<std::size_t>(offset);
        if (origin == cb::rtl::TSeekOrigin::soCurrent) FPos = static_cast<std::size_t>(FPos + offset);
        return static_cast<std::int64_t>(FPos);
    }
    void SetSize(std::int64_t) override {}

private:
    std::size_t FGood;
    std::size_t FPos = 0;
};

}  // namespace

// A read the disk refuses is no end of file: the buffered stream raises it,
// and the writer stores no entry cut where the error struck.
TEST(ZipReadErrors, AReadTheDiskRefusesIsNotTakenAsTheEnd) {
    {
        TFailingStream failing(20000);
        TS_BufferStream buffered(&failing, 8192);
        std::string data(30000, '\0');
        EXPECT_THROW(buffered.Read(data.data(), data.size()), cb::rtl::EReadError);
    }
    {
        TFailingStream failing(100);
        TS_BufferStream buffered(&failing, 8192);
        char c[200];
        EXPECT_THROW(
            {
                while (buffered.Read(c, 1) == 1) {}
            },
            cb::rtl::EReadError);
    }
    // A file every read of which fails (memory of no address): the build
    // raises and leaves no archive, instead of zipping it as empty.
    cbtest::TempDir dir;
    const std::string archive = dir.file("mem.zip");
    TZipWriter zip;
    zip.SetZipName(archive);
    zip.AddFile("/proc/self/mem");
    try {
        zip.ZipFiles();
        ADD_FAILURE() << "zipped: " << Listing(archive);
    } catch (const EZipError& e) {
        EXPECT_NE(std::string(e.what()).find("/proc/self/mem"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(EIO)), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(archive));
}

// Two files whose names differ in case only are two entries, each with its
// own data, whether zipped together or one updating the other's archive.
TEST(ZipNames, NamesThatDifferInCaseOnlyAreTwoEntries) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("Report.txt"), "upper");
    cbtest::writeFile(dir.file("report.txt"), "lower");
    const std::string archive = dir.file("both.zip");
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {dir.file("Report.txt"), dir.file("report.txt")};
        int skipped = 0;
        zip.OnSkippingFile = [&](TSkipReason, const std::string&, int, bool&) { ++skipped; };
        EXPECT_EQ(zip.ZipFiles(), 2);
        EXPECT_EQ(skipped, 0);
        EXPECT_EQ(Listing(archive), "None [('Report.txt', b'upper'), ('report.txt', b'lower')]\n");
    }
    {
        // An update from the lower-case file replaces its own entry only.
        cbtest::writeFile(dir.file("report.txt"), "lower, newer");
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.ZipAction = TZipAction::zaReplace;
        zip.FilesList() = {dir.file("report.txt")};
        EXPECT_EQ(zip.ZipFiles(), 1);
        EXPECT_EQ(Listing(archive), "None [('Report.txt', b'upper'), ('report.txt', b'lower, newer')]\n");
    }
    {
        // Freshen finds the entry by its exact name too.
        std::filesystem::remove(archive);
        TZipWriter first;
        first.SetZipName(archive);
        first.FilesList() = {dir.file("Report.txt")};
        EXPECT_EQ(first.ZipFiles(), 1);
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.OpenArchive();
        zip.ZipAction = TZipAction::zaFreshen;
        std::filesystem::last_write_time(dir.file("report.txt"),
                                         std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
        zip.FilesList() = {dir.file("report.txt")};
        EXPECT_EQ(zip.ZipFiles(), 0);
        EXPECT_EQ(Listing(archive), "None [('Report.txt', b'upper')]\n");
    }
}

namespace {

// The event of a writer named Event, set to run Act.
void Arm(TZipWriter& z, const std::string& event, const std::function<void()>& act) {
    if (event == "OnStartZipInfo") z.OnStartZipInfo = [act](int, std::int64_t, TEndCentral&, bool&) { act(); };
    if (event == "OnStartZip") z.OnStartZip = [act](const std::string&, TZipHeaderInfo&, bool&) { act(); };
    if (event == "OnEndZip")
        z.OnEndZip = [act](const std::string&, std::uint32_t, std::uint32_t, std::int64_t) { act(); };
    if (event == "OnFilePercentDone") z.OnFilePercentDone = [act](int) { act(); };
    if (event == "OnTotalPercentDone") z.OnTotalPercentDone = [act](int) { act(); };
    if (event == "OnEncrypt") z.OnEncrypt = [act](std::uint8_t*, std::size_t, const std::string&) { act(); };
    if (event == "OnProcessMessages") z.OnProcessMessages = act;
    if (event == "OnRecursingFile") z.OnRecursingFile = [act](const std::string&) { act(); };
    if (event == "OnNoSuchFile") z.OnNoSuchFile = [act](const std::string&) { act(); };
    if (event == "OnUpdate") z.OnUpdate = [act](TUpdateAction, int) { act(); };
    if (event == "OnSkippingFile") z.OnSkippingFile = [act](TSkipReason, const std::string&, int, bool&) { act(); };
    if (event == "OnDisposeFile") z.OnDisposeFile = [act](const std::string&, bool&) { act(); };
    if (event == "OnZipComplete") z.OnZipComplete = [act](int) { act(); };
}

struct TFreeCase {
    const char* Event;
    bool AfterCommit;  // the archive is in place when the event comes
};

// Names of the files in Dir, sorted.
std::string FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + " ";
    return out;
}

}  // namespace

// A handler that frees its writer, at every event a build raises: before
// the archive is in place the build ends with EZipComponentGone and leaves
// the folder as it was; after, the archive stands and ZipFiles returns its
// count. Nothing of the freed writer is touched either way.
TEST(ZipHandlers, AHandlerThatFreesItsWriterEndsTheWorkCleanly) {
    const TFreeCase cases[] = {
        {"OnStartZipInfo", false},    {"OnStartZip", false},         {"OnEndZip", false},
        {"OnFilePercentDone", false}, {"OnTotalPercentDone", false}, {"OnEncrypt", false},
        {"OnProcessMessages", false}, {"OnRecursingFile", false},    {"OnNoSuchFile", false},
        {"OnUpdate", false},          {"OnSkippingFile", false},     {"OnDisposeFile", true},
        {"OnZipComplete", true},
    };
    for (const TFreeCase& c : cases) {
        SCOPED_TRACE(c.Event);
        cbtest::TempDir dir;
        std::filesystem::create_directories(dir.file("src"));
        cbtest::writeFile(dir.file("src/a.txt"), MakeText(200000));
        cbtest::writeFile(dir.file("src/b.txt"), "bee");
        const std::string archive = dir.file("out.zip");
        const bool update = std::string(c.Event) == "OnUpdate";
        if (update) {
            TZipWriter first;
            first.SetZipName(archive);
            first.ZipAction = TZipAction::zaReplace;
            first.FilesList() = {dir.file("src/a.txt")};
            ASSERT_EQ(first.ZipFiles(), 1);
        }
        const std::string before = FilesIn(dir.path());
        const std::string listingBefore = update ? Listing(archive) : "";

        auto* zip = new TZipWriter;
        zip->SetZipName(archive);
        zip->ZipAction = TZipAction::zaReplace;
        zip->Password = std::string(c.Event) == "OnEncrypt" ? "pw" : "";
        zip->Dispose = std::string(c.Event) == "OnDisposeFile";
        if (std::string(c.Event) == "OnRecursingFile")
            zip->FilesList() = {dir.file("src/*.txt")};
        else if (std::string(c.Event) == "OnSkippingFile")
            zip->FilesList() = {dir.file("src/a.txt"), dir.file("src/a.txt"), dir.file("src/b.txt")};
        else
            zip->FilesList() = {dir.file("src/a.txt"), dir.file("src/missing.txt"), dir.file("src/b.txt")};
        Arm(*zip, c.Event, [&zip] {
            delete zip;
            zip = nullptr;
        });
        if (c.AfterCommit) {
            EXPECT_EQ(zip->ZipFiles(), 2);
            EXPECT_EQ(zip, nullptr);
            const std::string listing = Listing(archive);
            EXPECT_EQ(listing.substr(0, 15), "None [('a.txt',") << listing;
            EXPECT_NE(listing.find("('b.txt', b'bee')]"), std::string::npos) << listing;
            // The first source is told and so stays, as may the others.
            EXPECT_TRUE(std::filesystem::exists(dir.file("src/a.txt")));
        } else {
            EXPECT_THROW(zip->ZipFiles(), EZipComponentGone);
            EXPECT_EQ(zip, nullptr);
            EXPECT_EQ(FilesIn(dir.path()), before);
            if (update) {
                EXPECT_EQ(Listing(archive), listingBefore);
            }
        }
        delete zip;
    }
}

// While a build walks the archive's entries and the file list, a handler
// cannot sort, clear, close, reopen, rename or build the writer again: each
// is refused, saying so, and the build ends whole. A file list emptied
// meanwhile changes nothing of the build under way.
TEST(ZipHandlers, AHandlerCannotPullTheDirectoryFromUnderTheBuild) {
    const std::vector<std::pair<std::string, std::function<void(TZipWriter&)>>> acts = {
        {"sort", [](TZipWriter& z) { z.Sort(TZipSortMode::ByName); }},
        {"clear", [](TZipWriter& z) { z.ClearDirectory(); }},
        {"close",
         [](TZipWriter& z) {
             z.KeepZipOpen = false;
             z.CloseArchive();
         }},
        {"open", [](TZipWriter& z) { z.OpenArchive(); }},
        {"rename", [](TZipWriter& z) { z.SetZipName(z.ZipName() + ".other"); }},
        {"build", [](TZipWriter& z) { z.ZipFiles(); }},
        {"assign",
         [](TZipWriter& z) {
             TZipWriter other;
             other.SetZipName(z.ZipName() + ".other");
             z.Assign(other);
         }},
    };
    for (const char* event : {"OnUpdate", "OnStartZip", "OnRecursingFile", "OnFilePercentDone"}) {
        for (const auto& [what, act] : acts) {
            SCOPED_TRACE(std::string(event) + " " + what);
            cbtest::TempDir dir;
            std::filesystem::create_directories(dir.file("src"));
            for (const char* n : {"a.txt", "b.txt", "c.txt"}) cbtest::writeFile(dir.file(std::string("src/") + n), n);
            const std::string archive = dir.file("out.zip");
            {
                TZipWriter first;
                first.SetZipName(archive);
                first.FilesList() = {dir.file("src/a.txt"), dir.file("src/b.txt")};
                ASSERT_EQ(first.ZipFiles(), 2);
            }
            TZipWriter zip;
            zip.SetZipName(archive);
            zip.ZipAction = TZipAction::zaReplace;
            zip.OpenArchive();
            zip.Sort(TZipSortMode::ByDate);
            int refused = 0;
            Arm(zip, event, [&, act = act] {
                try {
                    act(zip);
                } catch (const EZipError& e) {
                    ++refused;
                    EXPECT_NE(std::string(e.what()).find("is being read or built"), std::string::npos) << e.what();
                }
                zip.FilesList().clear();
            });
            zip.FilesList() = {dir.file("src/*.txt")};
            EXPECT_EQ(zip.ZipFiles(), 3);
            EXPECT_GT(refused, 0);
            EXPECT_EQ(zip.SortMode(), TZipSortMode::ByDate);
            EXPECT_EQ(zip.Count(), 3);
            EXPECT_EQ(Listing(archive), "None [('a.txt', b'a.txt'), ('b.txt', b'b.txt'), ('c.txt', b'c.txt')]\n");
        }
    }
}

// The password a build starts with is the one of every entry, whatever a
// handler does to the setting meanwhile; the end record's counts are the
// entries', whatever a handler writes into them.
TEST(ZipHandlers, SettingsAHandlerChangesMidBuildCountFromTheNextBuild) {
    cbtest::TempDir dir;
    const std::string data = MakeRandom(150000);
    cbtest::writeFile(dir.file("a.bin"), data);
    cbtest::writeFile(dir.file("b.txt"), "second");
    const std::string archive = dir.file("pw.zip");
    TZipWriter zip;
    zip.SetZipName(archive);
    zip.Password = "secret";
    zip.OnFilePercentDone = [&](int) { zip.Password.clear(); };
    zip.OnStartZipInfo = [](int, std::int64_t, TEndCentral& end, bool&) {
        end.TotalEntries = 7;
        end.EntriesThisDisk = 9;
    };
    zip.FilesList() = {dir.file("a.bin"), dir.file("b.txt")};
    EXPECT_EQ(zip.ZipFiles(), 2);
    std::string out;
    ASSERT_EQ(RunPython("import zipfile, hashlib\nz = zipfile.ZipFile(" + Quote(archive) +
                            ")\nz.setpassword(b'secret')\n"
                            "print([(i.filename, i.flag_bits & 1, hashlib.md5(z.read(i)).hexdigest()) for i in "
                            "z.infolist()], z.testzip())\n",
                        &out),
              0)
        << out;
    std::string md5;
    ASSERT_EQ(RunPython("import hashlib\nprint(hashlib.md5(open(" + Quote(dir.file("a.bin")) +
                            ",'rb').read()).hexdigest(), hashlib.md5(b'second').hexdigest())\n",
                        &md5),
              0);
    const std::string a = md5.substr(0, 32), b = md5.substr(33, 32);
    EXPECT_EQ(out, "[('a.bin', 1, '" + a + "'), ('b.txt', 1, '" + b + "')] None\n");
}

// A failed read of the directory leaves the reader as if it had not read:
// no directory, no end record, the archive closed, its name kept.
TEST(ZipReadFailures, AFailedReadLeavesNoDirectoryAndTheArchiveClosed) {
    for (const auto mode : {TIncompleteZipMode::izAssumeMulti, TIncompleteZipMode::izAssumeNotAZip}) {
        cbtest::TempDir dir;
        cbtest::writeFile(dir.file("a.txt"), "alpha");
        cbtest::writeFile(dir.file("b.txt"), "beta");
        const std::string archive = dir.file("x.zip");
        {
            TZipWriter zip;
            zip.SetZipName(archive);
            zip.FilesList() = {dir.file("a.txt"), dir.file("b.txt")};
            ASSERT_EQ(zip.ZipFiles(), 2);
        }
        TZipReader reader;
        reader.IncompleteZipMode = mode;
        reader.SetZipName(archive);
        reader.OpenArchive();
        ASSERT_EQ(reader.Count(), 2);
        reader.CloseArchive();
        // Cut before its directory.
        std::filesystem::resize_file(archive, 40);
        EXPECT_THROW(reader.OpenArchive(), EZipError);
        EXPECT_EQ(reader.Count(), 0);
        EXPECT_EQ(reader.EndCentral().TotalEntries, 0);
        EXPECT_EQ(reader.ZipName(), archive);
        int open = 0;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            open += std::filesystem::read_symlink(fd.path(), ec) == archive;
        }
        EXPECT_EQ(open, 0);
    }
}

// Repeated block builds of one writer keep the first disk's reserve where the
// caller's figure and the file list put it; it does not grow build on build.
TEST(ZipVolumesAgain, TheFirstDisksReserveDoesNotGrowBuildOnBuild) {
    for (const std::int64_t setting : {std::int64_t(0), std::int64_t(5000)}) {
        cbtest::TempDir dir;
        cbtest::writeFile(dir.file("a.txt"), MakeText(3000));
        TZipWriter zip;
        zip.SetZipName(dir.file("set.zip"));
        zip.SetMultiMode(TMultiMode::mmBlocks);
        zip.MultiZipInfo.FirstBlockSize = zip.MultiZipInfo.BlockSize = 100000;
        zip.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
        zip.MultiZipInfo.SaveOnFirstDisk = setting;
        std::vector<std::int64_t> seen;
        for (int i = 0; i < 3; ++i) {
            zip.FilesList() = {dir.file("a.txt")};
            zip.ZipFiles();
            seen.push_back(zip.MultiZipInfo.SaveOnFirstDisk);
        }
        EXPECT_EQ(seen[0], setting + 58 + 2070);
        EXPECT_EQ(seen, (std::vector<std::int64_t>{seen[0], seen[0], seen[0]}));
        // A figure the caller sets again is raised from there.
        zip.MultiZipInfo.SaveOnFirstDisk = 100;
        zip.FilesList() = {dir.file("a.txt")};
        zip.ZipFiles();
        EXPECT_EQ(zip.MultiZipInfo.SaveOnFirstDisk, 100 + 58 + 2070);
    }
}

namespace {

// An archive made by Python's zipfile: a.txt holding Body, with an entry
// comment and an archive comment.
void MakeCommented(const std::string& archive, const std::string& body, const std::string& comment) {
    std::string out;
    ASSERT_EQ(RunPython("import zipfile\nz = zipfile.ZipFile(" + Quote(archive) +
                            ", 'w')\ni = zipfile.ZipInfo('a.txt')\ni.comment = " + Quote(comment) +
                            ".encode()\nz.writestr(i, " + Quote(body) + ")\nz.comment = b'archive " + comment +
                            "'\nz.close()\n",
                        &out),
              0)
        << out;
}

int OpenHandles(const std::string& file) {
    int open = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        open += std::filesystem::read_symlink(fd.path(), ec) == file;
    }
    return open;
}

}  // namespace

// Comments are read on demand from the archive the directory was read from:
// once the file changed or shrank, the read is refused and the archive is
// closed again, not read at offsets that no longer hold.
TEST(ZipReadFailures, CommentsReadOnDemandRefuseAChangedFile) {
    cbtest::TempDir dir;
    const std::string archive = dir.file("c.zip");
    MakeCommented(archive, "alpha", "first");
    for (const char* change : {"rewritten", "cut"}) {
        SCOPED_TRACE(change);
        TZipReader reader;
        reader.SetZipName(archive);
        reader.OpenArchive();
        reader.CloseArchive();
        if (std::string(change) == "rewritten")
            MakeCommented(archive, std::string(300, 'x'), "second one");
        else
            std::filesystem::resize_file(archive, 30);
        EXPECT_THROW(reader.EntryComment(0), cb::rtl::Exception);
        EXPECT_THROW(reader.ZipComment(), cb::rtl::Exception);
        EXPECT_EQ(OpenHandles(archive), 0);
        // Read again, the changed file gives its own comments.
        if (std::string(change) == "rewritten") {
            reader.OpenArchive();
            EXPECT_EQ(reader.EntryComment(0), "second one");
            EXPECT_EQ(reader.ZipComment(), "archive second one");
        }
        MakeCommented(archive, "alpha", "first");
    }
}

namespace {

// A stream that stands at 4 GiB and takes every byte.
class TFarStream : public cb::rtl::TStream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void*, std::size_t count) override { return count; }
    std::int64_t Seek(std::int64_t, cb::rtl::TSeekOrigin) override { return std::int64_t(1) << 32; }
    void SetSize(std::int64_t) override {}
};

}  // namespace

// A header is written only as it can be read back: its lengths fit their 16
// bits, its comment is there to write, its offset is below 4 GiB. A record
// given another keeps its own comment when the other has none.
TEST(ZipRecordsAtTheirEnds, HeadersAreWrittenOnlyAsTheyCanBeReadBack) {
    cbtest::TempDir dir;
    const std::string archive = dir.file("c.zip");
    MakeCommented(archive, "alpha", "first");
    TZipReader reader;
    reader.SetZipName(archive);
    reader.OpenArchive();
    TZipHeaderInfo e;
    e.Assign(reader.Entry(0));
    cb::rtl::TMemoryStream out;
    EXPECT_THROW(e.WriteCentral(out), EZipError);
    EXPECT_EQ(reader.EntryComment(0), "first");
    e.Assign(reader.Entry(0));
    e.WriteCentral(out);
    EXPECT_EQ(out.DataSize(), 46 + 5 + 5);
    TEndCentral end;
    end.Assign(reader.EndCentral());
    cb::rtl::TMemoryStream endOut;
    if (reader.EndCentral().CommentLoaded()) {
        end.Write(endOut);
    } else {
        EXPECT_THROW(end.Write(endOut), EZipError);
    }

    TZipHeaderInfo longName;
    longName.SetFileName(std::string(70000, 'n'));
    EXPECT_THROW(longName.WriteCentral(out), EZipError);
    EXPECT_THROW(longName.WriteLocal(out), EZipError);
    TZipHeaderInfo far;
    far.SetFileName("far.txt");
    TFarStream farStream;
    EXPECT_THROW(far.WriteLocal(farStream), EZipTooLarge);

    // A directory of "abc/" and a name of five characters: nine bytes.
    TZipHeaderInfo nine;
    nine.SetDirectory("abc/");
    nine.SetFileName("12345");
    EXPECT_EQ(nine.NameLength(), 9);
    EXPECT_EQ(nine.FullName(), "abc/12345");

    // The comment comes along only when the source has one.
    TZipHeaderInfo with, without;
    with.SetComment("kept");
    with.Assign(without);
    EXPECT_EQ(with.Comment(), "kept");
    without.Assign(e);
    EXPECT_EQ(without.Comment(), "first");
}

// The data of an entry reaches OnEncrypt in buffers of 1024 bytes, the last
// one of the entry shorter.
TEST(ZipOutputBuffers, TheEncryptHandlerGetsWholeBuffersOf1024Bytes) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("text.txt"), MakeText(300000));
    TZipWriter zip;
    zip.SetZipName(dir.file("e.zip"));
    zip.Password = "pw";
    std::vector<std::size_t> sizes;
    zip.OnEncrypt = [&](std::uint8_t*, std::size_t length, const std::string&) { sizes.push_back(length); };
    zip.AddFile(dir.file("text.txt"));
    ASSERT_EQ(zip.ZipFiles(), 1);
    ASSERT_GT(sizes.size(), 10u);
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 1024u) << "buffer " << i;
    EXPECT_LE(sizes.back(), 1024u);
}

// The encryption header: ten bytes that differ from build to build, then
// the CRC's two high bytes, both of which a reader may check.
TEST(ZipOutputBuffers, EncryptionHeadersDifferButEndInTheCrc) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("a.txt"), MakeText(5000));
    std::vector<std::string> plain;
    for (int run = 0; run < 2; ++run) {
        const std::string archive = dir.file("h" + std::to_string(run) + ".zip");
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.Password = "pw";
        zip.AddFile(dir.file("a.txt"));
        ASSERT_EQ(zip.ZipFiles(), 1);
        const std::uint32_t crc = zip.Entry(0).Crc32;
        const std::string bytes = cbtest::readFile(archive);
        const std::size_t at = 30 + 5;  // after the local header of "a.txt"
        TZipCipher cipher;
        cipher.InitKeys("pw");
        std::string header;
        for (std::size_t i = 0; i < 12; ++i)
            header += static_cast<char>(cipher.DecryptByte(static_cast<std::uint8_t>(bytes[at + i])));
        EXPECT_EQ(static_cast<std::uint8_t>(header[10]), static_cast<std::uint8_t>(crc >> 16));
        EXPECT_EQ(static_cast<std::uint8_t>(header[11]), static_cast<std::uint8_t>(crc >> 24));
        plain.push_back(header);
    }
    EXPECT_NE(plain[0].substr(0, 10), plain[1].substr(0, 10));
    EXPECT_EQ(plain[0].substr(10), plain[1].substr(10));
}

// The file list's marks and defaults: ">" walks folders though Recurse is
// off, "|" never does; a bare name with no RootDir is the current folder's;
// freshening with a component that never read the archive adds nothing and
// keeps every entry.
TEST(ZipFileList, MarksBareNamesAndAFreshenThatNeverRead) {
    cbtest::TempDir dir;
    std::filesystem::create_directories(dir.file("tree/sub"));
    cbtest::writeFile(dir.file("tree/a.txt"), "a");
    cbtest::writeFile(dir.file("tree/sub/b.txt"), "b");
    const std::string archive = dir.file("m.zip");
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.SetStorePaths(true);
        zip.SetRootDir(dir.file("tree"));
        zip.SetRelativePaths(true);
        zip.Recurse = false;
        zip.FilesList() = {">" + dir.file("tree/*.txt")};
        EXPECT_EQ(zip.ZipFiles(), 2);
        EXPECT_EQ(Listing(archive), "None [('a.txt', b'a'), ('sub/b.txt', b'b')]\n");
    }
    std::filesystem::remove(archive);
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.Recurse = true;
        zip.FilesList() = {"|" + dir.file("tree/*.txt")};
        EXPECT_EQ(zip.ZipFiles(), 1);
        EXPECT_EQ(Listing(archive), "None [('a.txt', b'a')]\n");
    }
    std::filesystem::remove(archive);
    {
        const auto was = std::filesystem::current_path();
        std::filesystem::current_path(dir.file("tree/sub"));
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {"b.txt"};
        const int n = zip.ZipFiles();
        std::filesystem::current_path(was);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(Listing(archive), "None [('b.txt', b'b')]\n");
    }
    {
        cbtest::writeFile(dir.file("tree/sub/b.txt"), "b, newer");
        std::filesystem::last_write_time(dir.file("tree/sub/b.txt"),
                                         std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.ZipAction = TZipAction::zaFreshen;
        zip.FilesList() = {dir.file("tree/sub/b.txt"), dir.file("tree/a.txt")};
        EXPECT_EQ(zip.ZipFiles(), 0);
        EXPECT_EQ(Listing(archive), "None [('b.txt', b'b')]\n");
    }
}

// A folder walk takes "*." for the files without an extension, as "*" does.
TEST(ZipFileList, ExtensionlessFilesMatchStarDot) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("makefile"), "m");
    cbtest::writeFile(dir.file("notes.txt"), "n");
    for (const char* mask : {"*.", "*"}) {
        SCOPED_TRACE(mask);
        TDirSearch search(dir.path().string(), false, mask);
        std::string hit;
        std::uint64_t size = 0;
        std::vector<std::string> found;
        while (search.Next(hit, size)) found.push_back(NameOf(hit));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, std::string(mask) == "*" ? (std::vector<std::string>{"makefile", "notes.txt"})
                                                  : (std::vector<std::string>{"makefile"}));
    }
}

// A plain name on the exclusion list is passed over without an event; a walk
// over the folder that holds the archive leaves the archive out; an update
// that keeps an entry as new as its file still disposes of the file.
TEST(ZipFileList, ExclusionsTheArchiveItselfAndKeptNamesDisposed) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("a.txt"), "a");
    cbtest::writeFile(dir.file("b.bak"), "b");
    const std::string archive = dir.file("self.zip");
    const auto inDir = [&](const std::string& name) { return name.substr(dir.path().string().size()); };
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.ExcludeList = {"*.bak"};
        std::vector<std::string> told;
        zip.OnNoSuchFile = [&](const std::string& name) { told.push_back(name); };
        zip.FilesList() = {dir.file("b.bak"), dir.file("a.txt")};
        EXPECT_EQ(zip.ZipFiles(), 1);
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(Listing(archive), "None [('a.txt', b'a')]\n");
    }
    TZipWriter zip;
    zip.SetZipName(archive);
    zip.Recurse = true;
    zip.Dispose = true;
    std::vector<std::string> walked, disposed;
    zip.OnRecursingFile = [&](const std::string& name) { walked.push_back(inDir(name)); };
    zip.OnDisposeFile = [&](const std::string& name, bool& skip) {
        disposed.push_back(inDir(name));
        skip = true;
    };
    zip.FilesList() = {dir.file("*.*")};
    EXPECT_EQ(zip.ZipFiles(), 1);  // b.bak added, a.txt kept
    EXPECT_EQ(walked, (std::vector<std::string>{"/a.txt", "/b.bak", "/self.zip"}));
    EXPECT_EQ(Listing(archive), "None [('a.txt', b'a'), ('b.bak', b'b')]\n");
    EXPECT_EQ(disposed, (std::vector<std::string>{"/a.txt", "/b.bak"}));
}

// A reader freed by its own handler while it reads the directory ends the
// read with EZipComponentGone, touching nothing of itself.
TEST(ZipHandlers, AHandlerThatFreesItsReaderEndsTheRead) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("a.txt"), MakeText(3000));
    const std::string cut = dir.file("cut.zip");
    {
        TZipWriter zip;
        zip.SetZipName(cut);
        zip.AddFile(dir.file("a.txt"));
        ASSERT_EQ(zip.ZipFiles(), 1);
    }
    std::filesystem::resize_file(cut, 100);
    for (const char* event : {"OnInCompleteZip", "OnProcessMessages"}) {
        SCOPED_TRACE(event);
        auto* reader = new TZipReader;
        const auto gone = [&reader] {
            delete reader;
            reader = nullptr;
        };
        if (std::string(event) == "OnInCompleteZip") {
            reader->SetZipName(cut);
            reader->OnInCompleteZip = [gone](TIncompleteZipMode&) { gone(); };
        } else {
            reader->IncompleteZipMode = TIncompleteZipMode::izAssumeBad;
            std::string junk = MakeRandom(30000) + cbtest::readFile(cut);
            cbtest::writeFile(dir.file("junk.zip"), junk);
            reader->SetZipName(dir.file("junk.zip"));
            reader->OnProcessMessages = gone;
        }
        EXPECT_THROW(reader->OpenArchive(), EZipComponentGone);
        EXPECT_EQ(reader, nullptr);
        delete reader;
    }
}

// A handler that answers a question (which medium, which file, which
// folder) and frees the component meanwhile ends the work with
// EZipComponentGone, touching nothing of the component and leaving no
// volume behind.
TEST(ZipHandlers, AHandlerThatFreesItsComponentWhileAskedEndsTheWork) {
    for (const std::string asked : {"OnPromptForDisk", "OnSelectZipName", "OnSelectDestDir"}) {
        SCOPED_TRACE(asked);
        cbtest::TempDir dir;
        cbtest::writeFile(dir.file("big.bin"), MakeRandom(3000, 5));
        auto* zip = new TZipWriter;
        const auto gone = [&zip] {
            delete zip;
            zip = nullptr;
            return true;
        };
        std::function<void()> run;
        if (asked == "OnPromptForDisk") {
            // No room on the first medium: the second is asked for.
            zip->SetZipName(dir.file("span.zip"));
            zip->SetMultiMode(TMultiMode::mmSpan);
            zip->MultiZipInfo.SaveOnFirstDisk = std::numeric_limits<std::int64_t>::max() / 2;
            zip->OnPromptForDisk = [gone](const std::string&) { return gone(); };
            zip->FilesList() = {dir.file("big.bin")};
            run = [&zip] { zip->ZipFiles(); };
        } else if (asked == "OnSelectZipName") {
            zip->OnSelectZipName = [gone](const std::string&, const std::string&, const std::string&, std::string&) {
                return gone();
            };
            run = [&zip, &dir] { zip->SetZipName(dir.file("?")); };
        } else {
            zip->OnSelectDestDir = [gone](const std::string&, std::string&) { return gone(); };
            run = [&zip] { zip->SetDestDir("?"); };
        }
        EXPECT_THROW(run(), EZipComponentGone);
        EXPECT_EQ(zip, nullptr);
        EXPECT_EQ(FilesIn(dir.path()), "big.bin ");
        delete zip;
    }
}

// Another writer that saves the archive while a build runs (here from a
// handler of the build) is not undone: the build that would go in over it
// raises and leaves the archive as that writer made it, and no file of its
// own behind.
TEST(ZipConcurrentWriters, ABuildDoesNotGoInOverAnArchiveWrittenMeanwhile) {
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "an update" : "a new archive");
        cbtest::TempDir dir;
        for (const char* name : {"old.txt", "mine.txt", "theirs.txt"}) cbtest::writeFile(dir.file(name), name);
        const std::string archive = dir.file("u.zip");
        if (existed) {
            TZipWriter first;
            first.SetZipName(archive);
            first.FilesList() = {dir.file("old.txt")};
            ASSERT_EQ(first.ZipFiles(), 1);
        }
        std::string theirs;
        TZipWriter mine;
        mine.SetZipName(archive);
        mine.FilesList() = {dir.file("mine.txt")};
        mine.OnStartZipInfo = [&](int, std::int64_t, TEndCentral&, bool&) {
            TZipWriter other;
            other.SetZipName(archive);
            other.FilesList() = {dir.file("theirs.txt")};
            EXPECT_EQ(other.ZipFiles(), 1);
            theirs = cbtest::readFile(archive);
        };
        std::string error;
        try {
            mine.ZipFiles();
        } catch (const EZipError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find("was written by another writer while this build ran"), std::string::npos) << error;
        EXPECT_EQ(cbtest::readFile(archive), theirs);
        EXPECT_EQ(FilesIn(dir.path()), "mine.txt old.txt theirs.txt u.zip ");
    }
}

// Sources that are no regular files are refused when opened, at once: a
// device that never ends and a pipe with a live writer are never read.
TEST(ZipReadErrors, SourcesThatAreNoRegularFilesAreRefusedAtOnce) {
    cbtest::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    for (const std::string& source : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(source);
        TZipWriter zip;
        zip.SetZipName(dir.file("s.zip"));
        zip.FilesList() = {source};
        EXPECT_THROW(zip.ZipFiles(), EZipError);
        std::vector<TSkipReason> told;
        zip.OnSkippingFile = [&](TSkipReason r, const std::string&, int, bool&) { told.push_back(r); };
        zip.FilesList() = {source};
        EXPECT_EQ(zip.ZipFiles(), 0);
        EXPECT_EQ(told, std::vector<TSkipReason>{TSkipReason::srFileOpenError});
    }
    ::close(writer);
}

// A folder whose name holds "<", ">" or "|" (legal names here) is walked as
// it is named, not read as a mask that never matches it.
TEST(ZipFileList, FoldersNamedWithMaskCharactersAreWalked) {
    cbtest::TempDir dir;
    for (const char* folder : {"a<b>", "c|d", "e>f"}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directories(dir.file(folder));
        cbtest::writeFile(dir.file(std::string(folder) + "/x.txt"), "x");
        const std::string archive = dir.file("w.zip");
        std::filesystem::remove(archive);
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {dir.file(std::string(folder) + "/*.txt")};
        EXPECT_EQ(zip.ZipFiles(), 1);
    }
}

namespace {

// Takes nothing: every write fails by raising.
class TRaisingStream : public cb::rtl::TStream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void*, std::size_t) override { throw cb::rtl::EWriteError("refused"); }
    std::int64_t Seek(std::int64_t, cb::rtl::TSeekOrigin) override { return 0; }
    void SetSize(std::int64_t) override {}
};

}  // namespace

// A buffered stream over a stream that raises on writing: Close raises, and
// a stream dropped without Close goes quietly.
TEST(BufferStreamEnds, AWrappedStreamThatRaisesNeverEndsTheProgram) {
    TRaisingStream raising;
    {
        TS_BufferStream s(&raising, 16);
        s.Write("12345", 5);
        EXPECT_THROW(s.Close(), cb::rtl::EWriteError);
    }
    {
        auto s = std::make_unique<TS_BufferStream>(&raising, 16);
        s->Write("12345", 5);
        s.reset();
    }
}

// A reader given another of the same archive views the entries in the order
// it takes from it.
TEST(ZipReaderAssign, TheSortOrderTakenIsTheOrderOfTheEntries) {
    cbtest::TempDir dir;
    for (const char* n : {"c.txt", "a.txt", "b.txt"}) cbtest::writeFile(dir.file(n), n);
    const std::string archive = dir.file("s.zip");
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {dir.file("c.txt"), dir.file("a.txt"), dir.file("b.txt")};
        ASSERT_EQ(zip.ZipFiles(), 3);
    }
    TZipReader a, b;
    a.SetZipName(archive);
    a.OpenArchive();
    b.SetZipName(archive);
    b.Sort(TZipSortMode::ByName);
    a.Assign(b);
    EXPECT_EQ(a.SortMode(), TZipSortMode::ByName);
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Entry(0).FileName() + a.Entry(1).FileName() + a.Entry(2).FileName(), "a.txtb.txtc.txt");
}

// A file put in place by the handler that asks for a retry is zipped with
// its own date and attributes, not those of the file that could not be opened.
TEST(ZipHandlers, AFileReplacedBeforeARetryKeepsItsOwnDate) {
    cbtest::TempDir dir;
    const std::string file = dir.file("a.txt");
    cbtest::writeFile(file, "locked");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    const auto at = [](int year) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = 5;
        t.tm_mday = 1;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        return std::mktime(&t);
    };
    const auto stamp = [&](int year) {
        const timespec times[2] = {{at(year), 0}, {at(year), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    stamp(2010);
    TPermissionsApply permissions;
    TZipWriter zip;
    zip.SetZipName(dir.file("r.zip"));
    int asked = 0;
    zip.OnSkippingFile = [&](TSkipReason, const std::string&, int, bool& retry) {
        ++asked;
        std::filesystem::remove(file);
        cbtest::writeFile(file, "open now");
        stamp(2001);
        retry = true;
    };
    zip.FilesList() = {file};
    ASSERT_EQ(zip.ZipFiles(), 1);
    EXPECT_EQ(asked, 1);
    const std::time_t when = zip.EntryDateTime(0);
    std::tm local{};
    ::localtime_r(&when, &local);
    EXPECT_EQ(local.tm_year + 1900, 2001);
    EXPECT_EQ(zip.Entry(0).ExternalAttributes, 0x20u);
    EXPECT_EQ(zip.Entry(0).UncompressedSize, 8u);
}

// A spanned archive built again on the medium that holds its earlier build:
// the old archive stays whole until the new one is, so the build measures
// the room beside it. Where both fit, nothing is asked, build after build;
// where they do not, the next medium is asked for, and a refusal leaves
// the old archive as it was.
TEST(ZipVolumesAgain, ASpannedBuildMeasuresTheRoomBesideTheArchiveItReplaces) {
    cbtest::SmallFileSystem disk(std::size_t(1) << 20);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    cbtest::TempDir dir;
    const std::string archive = disk.file("span.zip");
    for (const int size : {300000, 600000}) {
        SCOPED_TRACE(size);
        std::filesystem::remove(archive);
        cbtest::writeFile(dir.file("data.bin"), MakeRandom(size));
        std::string first;
        for (int build = 0; build < 3; ++build) {
            SCOPED_TRACE(build);
            TZipWriter zip;
            zip.SetZipName(archive);
            zip.SetMultiMode(TMultiMode::mmSpan);
            int asked = 0;
            zip.OnGetNextDisk = [&](int, std::string& name) {
                ++asked;
                name.clear();
            };
            zip.FilesList() = {dir.file("data.bin")};
            const bool fits = build == 0 || size == 300000;
            if (fits) {
                EXPECT_EQ(zip.ZipFiles(), 1);
                EXPECT_EQ(asked, 0);
            } else {
                EXPECT_THROW(zip.ZipFiles(), EUserCanceled);
                EXPECT_GE(asked, 1);
                EXPECT_EQ(cbtest::readFile(archive), first);
            }
            if (build == 0) first = cbtest::readFile(archive);
            std::string out;
            EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(archive), &out), 0) << out;
        }
    }
}

// A start folder with a wildcard level walks only the folders of the plain
// name one level below it; a recursive walk gives a folder (with its "/")
// before what it holds, and a flat one gives no folders.
TEST(ZipFileList, WildcardLevelsAndFoldersBeforeTheirFiles) {
    cbtest::TempDir dir;
    for (const char* d : {"a/plain", "b/plain", "b/other", "c/x/plain", "plain"})
        std::filesystem::create_directories(dir.file(d));
    for (const char* f :
         {"a/plain/1.txt", "b/plain/2.txt", "b/other/3.txt", "c/x/plain/4.txt", "plain/5.txt", "top.txt"})
        cbtest::writeFile(dir.file(f), "xy");
    const auto walk = [](const std::string& start, bool recurse) {
        TDirSearch search(start, recurse, "*");
        std::vector<std::string> hits;
        std::string hit;
        std::uint64_t size = 0;
        while (search.Next(hit, size)) hits.push_back(hit);
        return hits;
    };
    const std::string root = dir.path().string();
    auto hits = walk(root + "/*/plain", false);
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::string>{root + "/a/plain/1.txt", root + "/b/plain/2.txt"}));
    const auto tree = walk(root + "/b", true);
    const auto at = [&tree](const std::string& n) { return std::find(tree.begin(), tree.end(), n) - tree.begin(); };
    ASSERT_LT(at(root + "/b/plain/"), std::ptrdiff_t(tree.size()));
    EXPECT_LT(at(root + "/b/plain/"), at(root + "/b/plain/2.txt"));
    EXPECT_EQ(walk(root, false), (std::vector<std::string>{root + "/top.txt"}));
}

// An empty file copied to another file system is a copy, not an error.
TEST(ZipFileList, AnEmptyFileCopiedAcrossFileSystemsIsNoError) {
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system";
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("empty"), "");
    const std::string target = "/dev/shm/cb-empty-copy-" + std::to_string(::getpid());
    std::string told;
    EXPECT_TRUE(
        MoveOrCopyFile(dir.file("empty"), target, [&told](const std::string& t, const std::string&) { told = t; }));
    EXPECT_EQ(told, "");
    EXPECT_TRUE(std::filesystem::exists(target));
    std::filesystem::remove(target);
}
