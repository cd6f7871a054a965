// The zip components driven as their callers drive them, one step past the
// usual: read errors, names that differ in case only, handlers that free or
// change what their caller holds, failed reads, settings built again.
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/BufferStream.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriter.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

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
