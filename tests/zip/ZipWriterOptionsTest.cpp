// Writer options: disposal of sources, directory entries, OEM names,
// progress and the caller's message pump.
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/ZipErrors.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

using namespace cb::zip;
using namespace ziptest;

// The first build fails because one source is missing, and it must leave the other source on disk;
// the second build succeeds with Dispose set and deletes only the sources that OnDisposeFile did
// not mark to skip.
TEST(ZipWriterOptions, DisposeDeletesSourcesOnlyAfterSuccess) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    cbtest::writeFile(root + "a.cub", MakeCubeLike(20000));
    cbtest::writeFile(root + "b.cub", MakeCubeLike(20000, 9));
    {
        TZipWriter zip;
        zip.SetZipName(root + "fail.zip");
        zip.Dispose = true;
        zip.AddFile(root + "a.cub");
        zip.AddFile(root + "missing.cub");
        EXPECT_THROW(zip.ZipFiles(), EZipError);
        // a.cub still exists after the exception, so sources are disposed of only once the whole
        // build has succeeded.
        EXPECT_TRUE(GetFileInfo(root + "a.cub").Exists);
    }
    TZipWriter zip;
    zip.SetZipName(root + "ok.zip");
    zip.Dispose = true;
    std::vector<std::string> asked;
    // The handler receives each source's full path in list order, and setting skip keeps that one
    // file on disk.
    zip.OnDisposeFile = [&](const std::string& name, bool& skip) {
        asked.push_back(name);
        skip = name.ends_with("b.cub");
    };
    zip.FilesList() = {root + "a.cub", root + "b.cub"};
    // ZipFiles returns the number of entries written, here both sources.
    EXPECT_EQ(zip.ZipFiles(), 2);
    EXPECT_EQ(asked, (std::vector<std::string>{root + "a.cub", root + "b.cub"}));
    // a.cub was asked about and not skipped, so it is gone; b.cub was skipped, so it remains.
    EXPECT_FALSE(GetFileInfo(root + "a.cub").Exists);
    EXPECT_TRUE(GetFileInfo(root + "b.cub").Exists);
    std::string out;
    // An outside unzip tests the archive, showing that deleting the sources did not disturb what
    // was written.
    EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(root + "ok.zip"), &out), 0) << out;
}

// The first build picks files through a mask with a wildcard folder level and Recurse off; the
// second walks the tree with AddDirEntriesOnRecurse and checks names and attributes through
// Python's zipfile and unzip.
TEST(ZipWriterOptions, DirectoryEntriesOemNamesAndDeepWildcards) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    std::filesystem::create_directories(root + "tree/x/keep");
    std::filesystem::create_directories(root + "tree/y/keep");
    std::filesystem::create_directories(root + "tree/y/other");
    cbtest::writeFile(root + "tree/x/keep/1.txt", "1");
    cbtest::writeFile(root + "tree/y/keep/2.txt", "2");
    cbtest::writeFile(root + "tree/y/other/3.txt", "3");
    cbtest::writeFile(root + "tree/caf\xC3\xA9.txt", "accent");
    // Only the "keep" folders one level below a wildcard level.
    {
        TZipWriter zip;
        zip.SetZipName(root + "deep.zip");
        zip.SetRootDir(root);
        zip.SetRelativePaths(true);
        zip.Recurse = false;
        // The middle "*" matches x and y, "keep" must match exactly, and the last "*" matches the
        // files, so tree/y/other/3.txt and the file at tree level are left out.
        zip.FilesList() = {root + "tree/*/keep/*"};
        EXPECT_EQ(zip.ZipFiles(), 2);
        std::vector<std::string> names;
        // FullName gives each stored name relative to the folder passed to SetRootDir, in archive
        // order.
        for (int i = 0; i < zip.Count(); ++i) names.push_back(zip.Entry(i).FullName());
        EXPECT_EQ(names, (std::vector<std::string>{"tree/x/keep/1.txt", "tree/y/keep/2.txt"}));
    }
    TZipWriter zip;
    zip.SetZipName(root + "dirs.zip");
    zip.SetRootDir(root);
    zip.SetRelativePaths(true);
    zip.AddDirEntriesOnRecurse = true;
    // The mask catches all four files at every depth and, with AddDirEntriesOnRecurse, one entry
    // per folder below tree: x, x/keep, y, y/keep and y/other.
    zip.FilesList() = {root + "tree/*.*"};
    EXPECT_EQ(zip.ZipFiles(), 9);  // five folders, four files
    std::string out;
    ASSERT_EQ(RunPython("import zipfile\n"
                        "z = zipfile.ZipFile(" +
                            Quote(root + "dirs.zip") +
                            ")\n"
                            "print(z.testzip())\n"
                            "for i in z.infolist(): print(repr(i.filename), i.is_dir(), i.external_attr)\n",
                        &out),
              0)
        << out;
    // external_attr holds the MS-DOS attribute byte: 16 (0x10) is the directory bit and 32 (0x20)
    // the archive bit. Folder entries end in "/" and count as directories.
    EXPECT_NE(out.find("'tree/x/' True 16"), std::string::npos) << out;
    EXPECT_NE(out.find("'tree/x/keep/1.txt' False 32"), std::string::npos) << out;
    // Code page 437 holds é: Python decodes the stored byte back to it.
    EXPECT_NE(out.find("'tree/caf\xC3\xA9.txt' False 32"), std::string::npos) << out;
    // unzip must also accept the folder entries and the name stored in code page 437.
    EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(root + "dirs.zip"), &out), 0) << out;
}

// Two sources of different sizes run through the progress callbacks. Total percentages must never
// fall and must end at 100, each file must report 100 once, and OnEndZip must see both files in
// list order.
TEST(ZipWriterOptions, ProgressAndMessagePump) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("big.cub"), MakeCubeLike(600000));
    cbtest::writeFile(dir.file("small.cub"), MakeCubeLike(20000, 4));
    TZipWriter zip;
    zip.SetZipName(dir.file("p.zip"));
    std::vector<int> total, file;
    int pumped = 0;
    zip.OnTotalPercentDone = [&](int p) { total.push_back(p); };
    zip.OnFilePercentDone = [&](int p) { file.push_back(p); };
    zip.OnProcessMessages = [&] { ++pumped; };
    std::vector<std::string> ended;
    // All three numbers passed for each finished file must be positive.
    zip.OnEndZip = [&](const std::string& n, std::uint32_t u, std::uint32_t c, std::int64_t size) {
        ended.push_back(NameOf(n));
        EXPECT_GT(u, 0u);
        EXPECT_GT(c, 0u);
        EXPECT_GT(size, 0);
    };
    zip.FilesList() = {dir.file("big.cub"), dir.file("small.cub")};
    EXPECT_EQ(zip.ZipFiles(), 2);
    EXPECT_EQ(ended, (std::vector<std::string>{"big.cub", "small.cub"}));
    ASSERT_FALSE(total.empty());
    EXPECT_TRUE(std::is_sorted(total.begin(), total.end()));
    EXPECT_EQ(total.back(), 100);
    // Exactly two 100s appear in the per-file list, so each of the two files reports completion
    // once and only once.
    EXPECT_EQ(std::count(file.begin(), file.end(), 100), 2);
    EXPECT_GT(pumped, 100);  // at least once per output buffer
    // Without DoProcessMessages the pump is left alone.
    TZipWriter quiet;
    quiet.SetZipName(dir.file("q.zip"));
    quiet.DoProcessMessages = false;
    // This handler fails the test if it is ever called, so DoProcessMessages set to false must
    // stop every call to the pump.
    quiet.OnProcessMessages = [&] { ADD_FAILURE() << "pumped"; };
    quiet.AddFile(dir.file("small.cub"));
    EXPECT_EQ(quiet.ZipFiles(), 1);
}

// ZipSingleFile is checked in three ways: it replaces an existing archive instead of adding to it,
// it stores a name that code page 437 cannot hold, and it encrypts with the given password. A
// missing source must make it throw and leave no file behind.
TEST(ZipWriterOptions, SingleFileReplacesTheArchiveAndKeepsOddNames) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const std::string cube = root + "Umsatz \xE2\x82\xAC.cub";  // the euro sign is not in code page 437
    cbtest::writeFile(cube, MakeCubeLike(50000));
    cbtest::writeFile(root + "old.txt", "old");
    const std::string archive = root + "copy.zip";
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.AddFile(root + "old.txt");
        // This older archive holds only old.txt; the check below shows that this entry does not
        // survive.
        zip.ZipFiles();
    }
    ZipSingleFile(cube, archive, "pw");
    std::string out;
    ASSERT_EQ(RunPython("import zipfile\n"
                        "z = zipfile.ZipFile(" +
                            Quote(archive) +
                            ")\n"
                            "z.setpassword(b'pw')\n"
                            "print(z.testzip(), [i.filename for i in z.infolist()], len(z.read(z.infolist()[0])))\n",
                        &out),
              0)
        << out;
    // testzip printing None means no CRC failed, the only name is the euro-sign name as given, and
    // 50000 bytes decrypt with "pw".
    EXPECT_EQ(out, "None ['Umsatz \xE2\x82\xAC.cub'] 50000\n");
    EXPECT_EQ(cbtest::runCommand("unzip -t -P pw " + Quote(archive), &out), 0) << out;
    // A missing source throws EZipError, and the existing archive is the target it must not leave
    // damaged or half written.
    EXPECT_THROW(ZipSingleFile(root + "missing.cub", archive, ""), EZipError);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    // Three regular files remain, so the failed call left no temporary file.
    EXPECT_EQ(files, 3);  // the cube, old.txt and the archive: nothing left over
}

// With a Password set, each compressed buffer passes through OnEncrypt along with that password.
// The lengths it sees plus the fixed header must add up to the entry's compressed size, so no data
// byte bypasses the handler.
TEST(ZipWriterOptions, EncryptHandlerReceivesEveryDataBuffer) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("d.cub"), MakeCubeLike(100000));
    TZipWriter zip;
    zip.SetZipName(dir.file("e.zip"));
    zip.Password = "pw";
    std::size_t seen = 0;
    zip.OnEncrypt = [&](std::uint8_t*, std::size_t n, const std::string& password) {
        EXPECT_EQ(password, "pw");
        seen += n;
    };
    zip.AddFile(dir.file("d.cub"));
    ASSERT_EQ(zip.ZipFiles(), 1);
    // The 12-byte header is always the built-in cipher's.
    EXPECT_EQ(seen + 12, zip.Entry(0).CompressedSize);
}

// No folder is left out unseen: one the walk cannot read stops the build
// with its name, or goes to OnSkippingFile; a folder named without its
// trailing "/" and a missing folder of a mask go to OnNoSuchFile.
TEST(ZipWriterOptions, FoldersThatCannotBeZippedAreTold) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    std::filesystem::create_directories(root + "tree/open");
    std::filesystem::create_directories(root + "tree/locked");
    cbtest::writeFile(root + "tree/open/a.txt", "a");
    cbtest::writeFile(root + "tree/locked/b.txt", "b");
    // Clearing every permission bit makes the walk unable to read tree/locked.
    std::filesystem::permissions(root + "tree/locked", std::filesystem::perms::none);
    TPermissionsApply permissions;
    {
        TZipWriter zip;
        zip.SetZipName(root + "stopped.zip");
        zip.Recurse = true;
        zip.FilesList() = {root + "tree/*"};
        try {
            zip.ZipFiles();
            ADD_FAILURE() << "a folder that cannot be read was passed over";
        } catch (const EZipError& e) {
            // The error text must name the unreadable folder with its trailing "/".
            EXPECT_NE(std::string(e.what()).find(root + "tree/locked/"), std::string::npos) << e.what();
        }
        // A build stopped by the error leaves no archive behind.
        EXPECT_FALSE(GetFileInfo(root + "stopped.zip").Exists);
    }
    std::vector<std::string> told;
    TZipWriter zip;
    zip.SetZipName(root + "told.zip");
    zip.Recurse = true;
    zip.OnSkippingFile = [&](TSkipReason reason, const std::string& name, int index, bool& retry) {
        told.push_back("skip " + std::to_string(static_cast<int>(reason)) + " " + name + " " + std::to_string(index));
        retry = false;
    };
    zip.OnNoSuchFile = [&](const std::string& name) { told.push_back("no such " + name); };
    zip.FilesList() = {root + "tree/*", root + "tree/open", root + "gone/*.txt"};
    EXPECT_EQ(zip.ZipFiles(), 1);
    // The reports come in this order. The unreadable folder is reported with index -1 and reason
    // srFileOpenError, and the missing mask folder is reported by its folder path ending in "/".
    EXPECT_EQ(told, (std::vector<std::string>{"no such " + root + "tree/open",
                                              "skip " + std::to_string(static_cast<int>(TSkipReason::srFileOpenError)) +
                                                  " " + root + "tree/locked/ -1",
                                              "no such " + root + "gone/"}));
    std::string out;
    EXPECT_EQ(cbtest::runCommand("unzip -Z1 " + Quote(root + "told.zip"), &out), 0) << out;
    // unzip -Z1 prints one stored name per line, so only a.txt was written, stored without its
    // folder path.
    EXPECT_EQ(out, "a.txt\n");
    // Owner access is restored so that the temporary directory can be removed.
    std::filesystem::permissions(root + "tree/locked", std::filesystem::perms::owner_all);
}
