// Block volumes name.001, name.002, ... and the ".zfc" directory copy.
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "tests/zip/ZipVolumeSupport.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cb::zip;
using namespace ziptest;

namespace {

// Writes files of the given sizes (incompressible, so they are stored whole).
std::vector<std::string> MakeFiles(const cbtest::TempDir& dir, const std::vector<std::size_t>& sizes) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        names.push_back(dir.file("f" + std::to_string(i) + ".bin"));
        cbtest::writeFile(names.back(), MakeRandom(sizes[i], static_cast<unsigned>(i + 20)));
    }
    return names;
}

// The bytes of every entry, read back through the volumes.
std::string ReadEntryData(const std::string& dir, const TZipHeaderInfo& e, const std::string& base) {
    char ext[16];
    std::snprintf(ext, sizeof ext, "%3.3d", e.DiskNumberStart + 1);
    int volume = e.DiskNumberStart + 1;
    std::string data = cbtest::readFile(dir + base + "." + ext);
    std::size_t pos = e.LocalHeaderOffset + 30 + e.NameLength();
    std::string out;
    while (out.size() < e.CompressedSize) {
        if (pos >= data.size()) {
            std::snprintf(ext, sizeof ext, "%3.3d", ++volume);
            data = cbtest::readFile(dir + base + "." + ext);
            pos = 0;
        }
        const std::size_t n = std::min<std::size_t>(e.CompressedSize - out.size(), data.size() - pos);
        out += data.substr(pos, n);
        pos += n;
    }
    return out;
}

}  // namespace

TEST(ZipVolumes, BlocksOfTheGivenSizesAndReadBack) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    // Three larger files, then enough small ones that the directory spans volumes.
    const auto files = MakeFiles(dir, {900, 700, 600, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    TZipWriter zip;
    zip.SetZipName(root + "set.zip");
    zip.SetMultiMode(TMultiMode::mmBlocks);
    zip.MultiZipInfo.FirstBlockSize = 1000;
    zip.MultiZipInfo.BlockSize = 500;
    zip.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
    zip.FilesList() = files;
    EXPECT_EQ(zip.ZipFiles(), 13);
    std::vector<std::size_t> sizes;
    for (int v = 1;; ++v) {
        char ext[16];
        std::snprintf(ext, sizeof ext, "%3.3d", v);
        const TFileInfo info = GetFileInfo(root + "set." + ext);
        if (!info.Exists) break;
        sizes.push_back(info.Size);
    }
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_LE(sizes[0], 1000u);
    for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_LE(sizes[i], 500u);
    char last[16];
    std::snprintf(last, sizeof last, "%3.3d", static_cast<int>(sizes.size()));
    EXPECT_EQ(zip.ZipName(), root + "set." + last);
    EXPECT_FALSE(GetFileInfo(root + "set.zip").Exists);
    EXPECT_TRUE(GetFileInfo(root + "set.zfc").Exists);

    // Read back from the last block: the directory may start on an earlier one.
    TZipReader r;
    r.SetZipName(root + "set." + last);
    r.OpenArchive();
    ASSERT_EQ(r.Count(), 13);
    EXPECT_EQ(r.NumberOfVolumes(), static_cast<int>(sizes.size()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.Entry(i).FileName(), "f" + std::to_string(i) + ".bin");
        EXPECT_EQ(ReadEntryData(root, r.Entry(i), "set"), cbtest::readFile(files[static_cast<std::size_t>(i)]));
    }
    // From the first block, the directory comes from the ".zfc" copy.
    TZipReader first;
    first.SetZipName(root + "set.001");
    first.OpenArchive();
    EXPECT_EQ(first.Count(), 13);

    // A missing volume ends with an error, not a loop.
    const int startDisk = r.EndCentral().StartDisk;
    ASSERT_LT(startDisk + 1, static_cast<int>(sizes.size()));
    char gone[16];
    std::snprintf(gone, sizeof gone, "%3.3d", startDisk + 1);
    std::filesystem::remove(root + "set.zfc");
    std::filesystem::remove(root + "set." + gone);
    TZipReader missing;
    missing.SetZipName(root + "set." + last);
    EXPECT_THROW(missing.OpenArchive(), EIncompleteZip);
}

TEST(ZipVolumes, SmallArchiveIsOneFileAndStrayVolumesAreKept) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const auto files = MakeFiles(dir, {100});
    {
        TZipWriter zip;
        zip.SetZipName(root + "one.zip");
        zip.SetMultiMode(TMultiMode::mmBlocks);
        zip.FilesList() = files;
        EXPECT_EQ(zip.ZipFiles(), 1);
        EXPECT_EQ(zip.ZipName(), root + "one.zip");
        EXPECT_FALSE(GetFileInfo(root + "one.001").Exists);
        std::string out;
        EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(root + "one.zip"), &out), 0) << out;
    }
    {
        // A file at a block's name that does not start an earlier set of
        // this archive may be anyone's: it is refused, not written over.
        cbtest::writeFile(root + "two.001", "someone's file");
        TZipWriter zip;
        zip.SetZipName(root + "two.zip");
        zip.SetMultiMode(TMultiMode::mmBlocks);
        zip.FilesList() = files;
        EXPECT_THROW(zip.ZipFiles(), EVolumeExists);
        EXPECT_EQ(cbtest::readFile(root + "two.001"), "someone's file");
    }
    for (std::int64_t tiny : {0, 21, 63}) {
        TZipWriter zip;
        zip.SetZipName(root + "tiny.zip");
        zip.SetMultiMode(TMultiMode::mmBlocks);
        zip.MultiZipInfo.BlockSize = tiny;
        zip.FilesList() = files;
        EXPECT_THROW(zip.ZipFiles(), EZipError) << tiny;
        EXPECT_FALSE(GetFileInfo(root + "tiny.001").Exists);
    }
}

TEST(ZipVolumes, SpanModeAsksForEachMedium) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const auto files = MakeFiles(dir, {3000});
    TZipWriter zip;
    zip.SetZipName(root + "span.zip");
    zip.SetMultiMode(TMultiMode::mmSpan);
    std::vector<std::string> prompts;
    zip.OnPromptForDisk = [&](const std::string& text) {
        prompts.push_back(text);
        return false;
    };
    // Room on the first medium for a little only.
    zip.MultiZipInfo.SaveOnFirstDisk = 0;
    zip.FilesList() = files;
    // The free space of a real disk is large: the archive fits on one medium.
    EXPECT_EQ(zip.ZipFiles(), 1);
    EXPECT_TRUE(prompts.empty());
    std::string out;
    EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(root + "span.zip"), &out), 0) << out;

    // When the medium is full the prompt comes; refusing it cancels the build
    // and removes what was written.
    TZipWriter full;
    full.SetZipName(root + "full.zip");
    full.SetMultiMode(TMultiMode::mmSpan);
    full.MultiZipInfo.SaveOnFirstDisk = INT64_MAX / 2;
    full.OnPromptForDisk = [&](const std::string& text) {
        prompts.push_back(text);
        return false;
    };
    full.FilesList() = files;
    EXPECT_THROW(full.ZipFiles(), EUserCanceled);
    EXPECT_EQ(prompts, (std::vector<std::string>{"Please insert disk 2 of the multi-disk set."}));
    EXPECT_FALSE(GetFileInfo(root + "full.zip").Exists);
}

// Any volume mode writes a new archive: a build replaces the blocks of an
// earlier build of the same archive (and removes those it no longer needs),
// and a one-block result replaces the archive itself, following a link.
TEST(ZipVolumes, ABuildReplacesItsEarlierSetAndTheArchive) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const auto files = MakeFiles(dir, {900, 700, 600});
    const auto build = [&](const std::string& name, const std::vector<std::string>& list) {
        TZipWriter zip;
        zip.SetZipName(root + name);
        zip.SetMultiMode(TMultiMode::mmBlocks);
        zip.MultiZipInfo.FirstBlockSize = 1000;
        zip.MultiZipInfo.BlockSize = 500;
        zip.FilesList() = list;
        EXPECT_EQ(zip.ZipFiles(), static_cast<int>(list.size()));
        return zip.ZipName();
    };
    build("set.zip", files);
    const int before = CountBlocks(root + "set");
    ASSERT_GE(before, 4);
    EXPECT_EQ(JoinAndList(root, "set", before), Md5Lines(files));
    const std::string last = build("set.zip", {files[0], files[1]});
    const int after = CountBlocks(root + "set");
    EXPECT_LT(after, before);
    char ext[16];
    std::snprintf(ext, sizeof ext, ".%3.3d", after);
    EXPECT_EQ(last, root + "set" + ext);
    EXPECT_GE(after, 2);
    EXPECT_EQ(JoinAndList(root, "set", after), Md5Lines({files[0], files[1]}));

    // One block: the archive itself, in the place a link names.
    cbtest::writeFile(root + "real.zip", "");
    std::filesystem::create_symlink("real.zip", root + "link.zip");
    TZipWriter one;
    one.SetZipName(root + "link.zip");
    one.SetMultiMode(TMultiMode::mmBlocks);
    one.FilesList() = {files[2]};
    EXPECT_EQ(one.ZipFiles(), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(root + "link.zip"));
    EXPECT_FALSE(GetFileInfo(root + "link.001").Exists);
    std::string out;
    EXPECT_EQ(cbtest::runCommand("unzip -Z1 " + Quote(root + "real.zip"), &out), 0) << out;
    EXPECT_EQ(out, "f2.bin\n");

    // A file at the archive's name that is no archive is not written over.
    cbtest::writeFile(root + "notes.zip", "my notes");
    TZipWriter notes;
    notes.SetZipName(root + "notes.zip");
    notes.SetMultiMode(TMultiMode::mmBlocks);
    notes.FilesList() = {files[2]};
    EXPECT_THROW(notes.ZipFiles(), EVolumeExists);
    EXPECT_EQ(cbtest::readFile(root + "notes.zip"), "my notes");
    EXPECT_FALSE(GetFileInfo(root + "notes.001").Exists);
}

// Span mode asks for each medium (here a folder the "drive" link is turned
// to), puts the directory copy on the first one, refuses to write over the
// volume before when the medium was not changed, and says so when nothing
// can ask for a medium.
TEST(ZipVolumes, SpanModeMediaAndTheDirectoryCopy) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const auto files = MakeFiles(dir, {3000});
    for (const char* d : {"media/disk1", "media/disk2"}) std::filesystem::create_directories(root + d);
    const auto insert = [&](int disk) {
        std::filesystem::remove(root + "drive");
        std::filesystem::create_directory_symlink("media/disk" + std::to_string(disk), root + "drive");
    };
    insert(1);
    std::vector<int> asked;
    TZipWriter zip;
    zip.SetZipName(root + "drive/span.zip");
    zip.SetMultiMode(TMultiMode::mmSpan);
    // No room on the first medium: the file goes to the second.
    zip.MultiZipInfo.SaveOnFirstDisk = INT64_MAX / 4;
    zip.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
    zip.OnGetNextDisk = [&](int disk, std::string&) {
        asked.push_back(disk);
        insert(disk);
    };
    zip.FilesList() = files;
    EXPECT_EQ(zip.ZipFiles(), 1);
    // The first medium again: for its volume to go in place, then for the copy.
    EXPECT_EQ(asked, (std::vector<int>{2, 1, 1}));
    EXPECT_TRUE(GetFileInfo(root + "media/disk1/span.zfc").Exists);
    EXPECT_FALSE(GetFileInfo(root + "media/disk2/span.zfc").Exists);
    std::string out;
    EXPECT_EQ(RunPython("import struct\n"
                        "d = open(" +
                            Quote(root + "media/disk1/span.zfc") +
                            ", 'rb').read()\n"
                            "assert d[:4] == b'PK\\x01\\x02'\n"
                            "n = struct.unpack('<H', d[28:30])[0]\n"
                            "disk = struct.unpack('<H', d[34:36])[0]\n"
                            "end = d[46 + n:]\n"
                            "assert end[:4] == b'PK\\x05\\x06'\n"
                            "print(d[46:46 + n].decode(), disk, struct.unpack('<HHHH', end[4:12]))\n",
                        &out),
              0)
        << out;
    EXPECT_EQ(out, "f0.bin 1 (1, 1, 1, 1)\n");

    // The same medium again: volume 2 would replace volume 1.
    insert(1);
    TZipWriter same;
    same.SetZipName(root + "drive/again.zip");
    same.SetMultiMode(TMultiMode::mmSpan);
    same.MultiZipInfo.SaveOnFirstDisk = INT64_MAX / 4;
    same.OnGetNextDisk = [](int, std::string&) {};
    same.FilesList() = files;
    EXPECT_THROW(same.ZipFiles(), EVolumeExists);

    // Neither OnGetNextDisk nor a prompt: an error that says so, not a cancel.
    TZipWriter none;
    none.SetZipName(root + "media/disk2/none.zip");
    none.SetMultiMode(TMultiMode::mmSpan);
    none.MultiZipInfo.SaveOnFirstDisk = INT64_MAX / 4;
    none.FilesList() = files;
    try {
        none.ZipFiles();
        ADD_FAILURE() << "the build went on without a medium";
    } catch (const EUserCanceled& e) {
        ADD_FAILURE() << "a silent cancel: " << e.what();
    } catch (const EZipError& e) {
        EXPECT_NE(std::string(e.what()).find("no way to ask"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(GetFileInfo(root + "media/disk2/none.zip").Exists);
}

// A first medium that cannot take the directory copy: the build succeeds
// and its messages say the copy is missing, also with no one to show them.
TEST(ZipVolumes, SpanModeSaysWhenTheDirectoryCopyIsLeftOut) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const auto files = MakeFiles(dir, {3000});
    for (const char* d : {"media/disk1", "media/disk2", "media/other"}) std::filesystem::create_directories(root + d);
    const auto insert = [&](const std::string& medium) {
        std::filesystem::remove(root + "drive");
        std::filesystem::create_directory_symlink("media/" + medium, root + "drive");
    };
    insert("disk1");
    TZipWriter zip;
    zip.SetZipName(root + "drive/span.zip");
    zip.SetMultiMode(TMultiMode::mmSpan);
    zip.MultiZipInfo.SaveOnFirstDisk = INT64_MAX / 4;
    zip.MultiZipInfo.SaveZipInfoOnFirstDisk = true;
    // Asked for the first medium again for the copy (once its volume is in
    // place), the user puts in another one.
    int firstAsked = 0;
    zip.OnGetNextDisk = [&](int disk, std::string&) {
        insert(disk == 1 && ++firstAsked > 1 ? "other" : "disk" + std::to_string(disk));
    };
    zip.FilesList() = files;
    EXPECT_EQ(zip.ZipFiles(), 1);
    EXPECT_EQ(zip.BuildMessages(), std::vector<std::string>{"Unable to create Zip Configuration File to disk"});
    EXPECT_FALSE(GetFileInfo(root + "media/other/span.zfc").Exists);
    EXPECT_FALSE(GetFileInfo(root + "media/disk1/span.zfc").Exists);
    // The next build starts without them.
    zip.SetMultiMode(TMultiMode::mmNone);
    zip.SetZipName(root + "plain.zip");
    zip.FilesList() = files;
    EXPECT_EQ(zip.ZipFiles(), 1);
    EXPECT_TRUE(zip.BuildMessages().empty());
}

// Each entry's data wait in a temporary file of the writer's temporary
// folder on their way to the volumes: none is left after a build, nor after
// one that fails, and those of a writer that was killed (its process gone)
// go at the next build; a running writer's stay.
TEST(ZipVolumes, TemporaryFilesGoWithTheirBuild) {
    cbtest::TempDir dir, temp;
    const std::string root = dir.path().string() + "/";
    const auto files = MakeFiles(dir, {900, 700, 600});
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".KPZ.tmp-" + std::to_string(gone) + "-AbC123";
    const std::string running = ".KPZ.tmp-" + std::to_string(::getpid()) + "-Run123";
    cbtest::writeFile(temp.file(stale), std::string(100000, 's'));
    cbtest::writeFile(temp.file(running), "r");
    const auto names = [&] {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(temp.path())) r.push_back(e.path().filename());
        std::sort(r.begin(), r.end());
        return r;
    };
    std::size_t most = 0;
    TZipWriter zip;
    zip.SetZipName(root + "set.zip");
    zip.SetMultiMode(TMultiMode::mmBlocks);
    zip.MultiZipInfo.FirstBlockSize = 1000;
    zip.MultiZipInfo.BlockSize = 500;
    zip.TempPath = temp.path().string();
    zip.OnStartSpanCopy = [&](const std::string&, std::int64_t) { most = std::max(most, names().size()); };
    zip.FilesList() = files;
    EXPECT_EQ(zip.ZipFiles(), 3);
    EXPECT_EQ(most, 2u);  // the running writer's and the entry's own
    EXPECT_EQ(names(), std::vector<std::string>{running});

    // A medium refused half way through the first file's data: the first
    // (a small disk, whose room stays as it is) takes 1000 bytes.
    cbtest::SmallFileSystem disk(64 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    struct statvfs st {};
    ASSERT_EQ(::statvfs(disk.path().c_str(), &st), 0);
    TZipWriter refused;
    refused.SetZipName(disk.file("span.zip"));
    refused.SetMultiMode(TMultiMode::mmSpan);
    refused.MultiZipInfo.SaveOnFirstDisk = std::int64_t(st.f_bavail * st.f_frsize) - 1000;
    refused.TempPath = temp.path().string();
    int copies = 0;
    refused.OnStartSpanCopy = [&](const std::string&, std::int64_t) { ++copies; };
    refused.OnGetNextDisk = [](int, std::string& name) { name.clear(); };
    refused.FilesList() = files;
    EXPECT_THROW(refused.ZipFiles(), EUserCanceled);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(names(), std::vector<std::string>{running});
}

// A file whose data fill its block to the last byte: the next local header
// starts the next block, at its first byte, and no header is split.
TEST(ZipVolumes, DataEndingAtABlocksEndStartsTheNextBlock) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    // 30 + "f0.bin" + 964 stored bytes = the first block's 1000.
    const auto files = MakeFiles(dir, {964, 100});
    TZipWriter zip;
    zip.SetZipName(root + "edge.zip");
    zip.SetMultiMode(TMultiMode::mmBlocks);
    zip.MultiZipInfo.FirstBlockSize = 1000;
    zip.MultiZipInfo.BlockSize = 500;
    zip.FilesList() = files;
    ASSERT_EQ(zip.ZipFiles(), 2);
    EXPECT_EQ(GetFileInfo(root + "edge.001").Size, 1000u);
    ASSERT_EQ(zip.Count(), 2);
    EXPECT_EQ(zip.Entry(0).Method, 0);
    EXPECT_EQ(zip.Entry(1).DiskNumberStart, 1);
    EXPECT_EQ(zip.Entry(1).LocalHeaderOffset, 0u);
    EXPECT_EQ(cbtest::readFile(root + "edge.002").substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(JoinAndList(root, "edge", CountBlocks(root + "edge")), Md5Lines(files));
}

// A span build over an archive that is there writes beside it: when the
// build fails (the next medium refused, a write the free space did not
// foresee) or is killed, the archive that was there stays as it was, and
// what the build wrote goes (a killed one's at the next save into the
// folder).
TEST(ZipVolumes, ASpanBuildThatFailsOrIsKilledLeavesTheArchiveThatWasThere) {
    cbtest::TempDir dir;
    const auto small = MakeFiles(dir, {3000});
    const auto large = MakeFiles(dir, {3000, 40000, 40000, 40000});
    cbtest::SmallFileSystem disk(512 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const std::string archive = disk.file("span.zip");
    const auto build = [&](TZipWriter& zip, const std::vector<std::string>& files) {
        zip.SetZipName(archive);
        zip.SetMultiMode(TMultiMode::mmSpan);
        zip.FilesList() = files;
        return zip.ZipFiles();
    };
    {
        TZipWriter old;
        ASSERT_EQ(build(old, small), 1);
    }
    const std::string before = cbtest::readFile(archive);
    const auto names = [&] {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(disk.path()))
            if (e.path().filename() != "filler" && e.path().filename() != "lost+found")
                r.push_back(e.path().filename());
        std::sort(r.begin(), r.end());
        return r;
    };
    const auto unchanged = [&](const std::string& what) {
        EXPECT_EQ(cbtest::readFile(archive), before) << what;
        std::string out;
        EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(archive), &out), 0) << what << out;
    };

    // The medium fills up and the next one is refused.
    disk.fill(60 * 1024);
    TZipWriter refused;
    refused.OnGetNextDisk = [](int, std::string& name) { name.clear(); };
    EXPECT_THROW(build(refused, large), EUserCanceled);
    unchanged("a medium refused");
    EXPECT_EQ(names(), std::vector<std::string>{"span.zip"});
    std::filesystem::remove(disk.file("filler"));

    // Something else takes the room while the build copies its data.
    TZipWriter full;
    int copies = 0;
    full.OnStartSpanCopy = [&](const std::string&, std::int64_t) {
        if (++copies == 2) disk.fill(0);
    };
    EXPECT_THROW(build(full, large), EZipError);
    unchanged("a full disk");
    EXPECT_EQ(names(), std::vector<std::string>{"span.zip"});
    std::filesystem::remove(disk.file("filler"));

    // Killed while copying the second file's data.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        TZipWriter killed;
        int n = 0;
        killed.OnStartSpanCopy = [&](const std::string&, std::int64_t) {
            if (++n == 2) ::raise(SIGKILL);
        };
        try {
            build(killed, large);
        } catch (...) {}
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    unchanged("killed");
    EXPECT_EQ(names().size(), 2u);  // and what the killed build wrote
    TZipWriter next;
    EXPECT_EQ(build(next, large), 4);
    EXPECT_EQ(names(), std::vector<std::string>{"span.zip"});
    std::string out;
    EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(archive), &out), 0) << out;
}

// A span rebuild of an archive that lies on two media needs a third: when
// the third medium is refused, or the build is killed when it asks for it,
// or a medium is refused while the volumes go in place, both media still
// hold the old archive as it was, whole; given the third,
// the new archive is put in place, every medium asked for again, the first
// one last.
TEST(ZipVolumes, ASpanRebuildOverSeveralMediaLeavesTheOldArchiveUntilTheNewIsWhole) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const auto oldFiles = MakeFiles(dir, {3000, 40000, 40000});
    const auto newFiles = MakeFiles(dir, {3000, 40000, 40000, 40000, 40000});
    std::vector<std::unique_ptr<cbtest::SmallFileSystem>> media;
    for (int m = 0; m < 3; ++m) {
        media.push_back(std::make_unique<cbtest::SmallFileSystem>(512 * 1024));
        ASSERT_TRUE(media.back()->mounted()) << media.back()->error();
    }
    // The second medium has room for 60 KB.
    media[1]->fill(60 * 1024);
    const auto insert = [&](int disk) {
        std::filesystem::remove(root + "drive");
        std::filesystem::create_directory_symlink(media[static_cast<std::size_t>(disk - 1)]->path(), root + "drive");
    };
    const auto volume = [&](int disk) { return media[static_cast<std::size_t>(disk - 1)]->file("span.zip"); };
    // The first medium takes 50,000 bytes of a build (the room of what
    // failed builds left there counts: the build removes it first).
    const auto build = [&](TZipWriter& zip, const std::vector<std::string>& files) {
        insert(1);
        struct statvfs st {};
        EXPECT_EQ(::statvfs(media[0]->path().c_str(), &st), 0);
        std::int64_t left = 0;
        for (const auto& e : std::filesystem::directory_iterator(media[0]->path()))
            if (e.path().filename().string().rfind(".span.zip.tmp-", 0) == 0)
                left +=
                    std::int64_t((std::filesystem::file_size(e.path()) + st.f_frsize - 1) / st.f_frsize * st.f_frsize);
        zip.SetZipName(root + "drive/span.zip");
        zip.SetMultiMode(TMultiMode::mmSpan);
        zip.MultiZipInfo.SaveOnFirstDisk = std::int64_t(st.f_bavail * st.f_frsize) + left - 50000;
        zip.FilesList() = files;
        return zip.ZipFiles();
    };
    // The volumes of the media joined into one archive, listed.
    const auto joined = [&](int disks) -> std::string {
        for (int d = 1; d <= disks; ++d) {
            if (!GetFileInfo(volume(d)).Exists) return "no volume on medium " + std::to_string(d);
            char ext[16];
            std::snprintf(ext, sizeof ext, ".%3.3d", d);
            std::filesystem::copy_file(volume(d), root + "media" + ext,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return JoinAndList(root, "media", disks);
    };
    {
        TZipWriter old;
        std::vector<int> asked;
        old.OnGetNextDisk = [&](int disk, std::string&) {
            asked.push_back(disk);
            insert(disk);
        };
        ASSERT_EQ(build(old, oldFiles), 3);
        ASSERT_EQ(asked, (std::vector<int>{2, 1}));
    }
    ASSERT_EQ(joined(2), Md5Lines(oldFiles));
    const auto read = [&](int disk) {
        return GetFileInfo(volume(disk)).Exists ? cbtest::readFile(volume(disk)) : "<no volume>";
    };
    const std::string before1 = read(1), before2 = read(2);
    const auto unchanged = [&](const std::string& what) {
        EXPECT_TRUE(read(1) == before1) << what << ": medium 1 holds " << read(1).size() << " bytes";
        EXPECT_TRUE(read(2) == before2) << what << ": medium 2 holds " << read(2).size() << " bytes";
        EXPECT_FALSE(GetFileInfo(volume(3)).Exists) << what;
        EXPECT_EQ(joined(2), Md5Lines(oldFiles)) << what;
    };

    // The third medium refused.
    TZipWriter refused;
    refused.OnGetNextDisk = [&](int disk, std::string& name) {
        if (disk == 3)
            name.clear();
        else
            insert(disk);
    };
    EXPECT_THROW(build(refused, newFiles), EUserCanceled);
    unchanged("the third medium refused");

    // Killed when it asks for the third medium.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        TZipWriter killed;
        killed.OnGetNextDisk = [&](int disk, std::string&) {
            if (disk == 3) ::raise(SIGKILL);
            insert(disk);
        };
        try {
            build(killed, newFiles);
        } catch (...) {}
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    unchanged("killed");

    // Every medium written, then a medium refused while the volumes go in
    // place (the last medium first): each medium changed so far is put
    // back, asked for again where it is not in, and holds no volume of the
    // new archive. A medium refused while that is done keeps its new
    // volume, and the build says so.
    struct Refusal {
        const char* name;
        std::vector<int> refused;  // the requests refused, counted from 1
        std::vector<int> asked;
        bool thirdKept;  // medium 3 keeps its volume of the new archive
    };
    for (const Refusal& r :
         {Refusal{"medium 2 refused", {3}, {2, 3, 2}, false}, Refusal{"medium 1 refused", {4}, {2, 3, 2, 1, 3}, false},
          Refusal{"medium 1 refused, then medium 3", {4, 5}, {2, 3, 2, 1, 3}, true}}) {
        TZipWriter late;
        std::vector<int> asked;
        late.OnGetNextDisk = [&](int disk, std::string& name) {
            asked.push_back(disk);
            if (std::find(r.refused.begin(), r.refused.end(), int(asked.size())) != r.refused.end())
                name.clear();
            else
                insert(disk);
        };
        EXPECT_THROW(build(late, newFiles), EUserCanceled) << r.name;
        EXPECT_EQ(asked, r.asked) << r.name;
        EXPECT_TRUE(read(1) == before1) << r.name << ": medium 1 holds " << read(1).size() << " bytes";
        EXPECT_TRUE(read(2) == before2) << r.name << ": medium 2 holds " << read(2).size() << " bytes";
        EXPECT_EQ(joined(2), Md5Lines(oldFiles)) << r.name;
        EXPECT_EQ(GetFileInfo(volume(3)).Exists, r.thirdKept) << r.name;
        const std::vector<std::string>& said = late.BuildMessages();
        EXPECT_EQ(said.size(), r.thirdKept ? 1u : 0u) << r.name;
        if (r.thirdKept && !said.empty()) {
            EXPECT_NE(said[0].find("Medium 3 of"), std::string::npos) << said[0];
        }
        std::filesystem::remove(volume(3));
    }

    // Given the third medium, the new archive replaces the old one.
    TZipWriter full;
    std::vector<int> asked;
    full.OnGetNextDisk = [&](int disk, std::string&) {
        asked.push_back(disk);
        insert(disk);
    };
    EXPECT_EQ(build(full, newFiles), 5);
    EXPECT_EQ(asked, (std::vector<int>{2, 3, 2, 1}));
    EXPECT_EQ(joined(3), Md5Lines(newFiles));
    // What the failed builds wrote on the media has gone; the second medium
    // holds the old volume it kept while the new one went in, a temporary
    // file of this program that its next build there, or the next save
    // there once it has ended, removes.
    for (int d = 1; d <= 3; ++d)
        for (const auto& e : std::filesystem::directory_iterator(media[static_cast<std::size_t>(d - 1)]->path())) {
            const std::string name = e.path().filename();
            if (name == "span.zip" || name == "filler" || name == "lost+found") continue;
            EXPECT_TRUE(d == 2 && name.rfind(".span.zip.tmp-", 0) == 0 && cbtest::readFile(e.path()) == before2)
                << "medium " << d << " holds " << name;
        }
}

// A build in blocks that fits one block makes that block the archive itself,
// copied beside it. However little room the disk has left, the build either
// fails, with no archive under the name, or the archive is whole: the copy's
// last bytes, written as it closes, are not lost without a word.
TEST(ZipVolumes, AOneBlockBuildOnAFullDiskFailsOrLeavesAWholeArchive) {
    cbtest::TempDir dir;
    // Stored whole: 30 + 6 + 20000 + 46 + 6 + 22 bytes, 3746 past two 8192-byte buffers.
    const auto files = MakeFiles(dir, {20000});
    const std::size_t size = 30 + 6 + 20000 + 46 + 6 + 22;
    cbtest::SmallFileSystem disk(256 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const std::string archive = disk.file("one.zip");
    int failed = 0, whole = 0;
    for (std::size_t left = size; left <= 2 * size + 8192; left += 512) {
        SCOPED_TRACE(left);
        for (const auto& e : std::filesystem::directory_iterator(disk.path()))
            if (e.path().filename() != "lost+found") std::filesystem::remove(e.path());
        disk.fill(left);
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.SetMultiMode(TMultiMode::mmBlocks);
        zip.MultiZipInfo.FirstBlockSize = 1 << 20;
        zip.TempPath = dir.path().string();
        zip.FlushFilesOnClose = false;
        zip.FilesList() = files;
        bool built = false;
        try {
            built = zip.ZipFiles() == 1;
        } catch (const std::exception&) {}
        if (!built) {
            ++failed;
            EXPECT_FALSE(std::filesystem::exists(archive));
            continue;
        }
        ++whole;
        ASSERT_EQ(GetFileInfo(archive).Size, size);
        std::string out;
        EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(archive), &out), 0) << out;
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(whole, 0);
}
