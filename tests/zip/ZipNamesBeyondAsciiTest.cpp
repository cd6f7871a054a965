// Names beyond ASCII as every reader sees them.
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "tests/zip/ZipVolumeSupport.h"
#include "zip/ZipUtils.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace cb::zip;
using namespace ziptest;

namespace {

// The names unzip gives the files it extracts, each as its bytes in hex.
std::string UnzipNamesHex(const std::string& archive, const std::string& into, int* exitCode) {
    std::filesystem::remove_all(into);
    std::filesystem::create_directories(into);
    std::string out;
    *exitCode =
        cbtest::runCommand("cd " + Quote(into) + " && LC_ALL=C.UTF-8 unzip -q " + Quote(archive) + " 2>&1", &out);
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(into))
        if (e.is_regular_file()) found.push_back(std::filesystem::relative(e.path(), into).string());
    std::sort(found.begin(), found.end());
    std::string names;
    for (const std::string& name : found) {
        for (unsigned char c : name) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", c);
            names += hex;
        }
        names += "\n";
    }
    return names + out;
}

std::string Hex(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", c);
        out += hex;
    }
    return out;
}

}  // namespace

// A name beyond ASCII comes out of every reader as it went in: Python's
// zipfile, Info-ZIP's unzip on a UTF-8 desktop (which takes an MS-DOS name as
// Latin-1 and honours no UTF-8 mark from that host), zipinfo, our own reader
// and an update that replaces the entry. A plain ASCII name keeps its headers
// without an extra field.
TEST(ZipNames, NamesBeyondAsciiReachEveryReaderAsTheyStand) {
    cbtest::TempDir dir;
    struct TCase {
        const char* Name;  // as the file system holds it (UTF-8)
        bool Extra;        // the headers carry the name in UTF-8 beside it
    };
    const TCase cases[] = {
        {"copy \xC3\xBC.cub", true},             // code page 437 holds it
        {"caf\xC3\xA9 \xE2\x82\xAC.cub", true},  // it does not: the euro sign
        {"\xF0\x9F\x93\xA6 box.cub", true},      // above U+FFFF
        {"Sales copy.cub", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string source = dir.file(c.Name);
        cbtest::writeFile(source, MakeText(5000));
        const std::string archive = dir.file("names.zip");
        ZipSingleFile(source, archive);

        int rc = -1;
        EXPECT_EQ(UnzipNamesHex(archive, dir.file("out"), &rc), Hex(c.Name) + "\n");
        EXPECT_EQ(rc, 0);
        std::string out;
        EXPECT_EQ(cbtest::runCommand("LC_ALL=C.UTF-8 unzip -t " + Quote(archive) + " 2>&1", &out), 0) << out;
        out.clear();
        EXPECT_EQ(cbtest::runCommand("LC_ALL=C.UTF-8 zipinfo -1 " + Quote(archive) + " 2>&1", &out), 0);
        EXPECT_EQ(out, std::string(c.Name) + "\n");
        out.clear();
        ASSERT_EQ(RunPython("import zipfile\n"
                            "z = zipfile.ZipFile(" +
                                Quote(archive) +
                                ")\n"
                                "assert z.testzip() is None\n"
                                "for i in z.infolist(): print(i.filename.encode().hex(), len(i.extra) > 0)\n",
                            &out),
                  0)
            << out;
        EXPECT_EQ(out, Hex(c.Name) + (c.Extra ? " True\n" : " False\n"));

        TZipReader reader;
        reader.SetZipName(archive);
        reader.OpenArchive();
        ASSERT_EQ(reader.Count(), 1);
        EXPECT_EQ(reader.Entry(0).FullName(), c.Name);
        reader.CloseArchive();

        // An update finds the entry by its name and replaces it.
        TZipWriter update;
        update.SetZipName(archive);
        update.ZipAction = TZipAction::zaReplace;
        update.FilesList() = {source};
        std::vector<TUpdateAction> actions;
        update.OnUpdate = [&](TUpdateAction a, int) { actions.push_back(a); };
        EXPECT_EQ(update.ZipFiles(), 1);
        EXPECT_EQ(actions, std::vector<TUpdateAction>{TUpdateAction::uaReplacing});
        ASSERT_EQ(update.Count(), 1);
        EXPECT_EQ(cbtest::runCommand("LC_ALL=C.UTF-8 unzip -t " + Quote(archive) + " 2>&1", &out), 0) << out;
        EXPECT_EQ(UnzipNamesHex(archive, dir.file("out"), &rc), Hex(c.Name) + "\n");
    }
}

// The same in blocks: each name's extra field travels with its local header
// to whichever block it starts, and the joined set tests clean.
TEST(ZipNames, NamesBeyondAsciiInBlocks) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const std::vector<std::string> files = {root + "copy \xC3\xBC.cub", root + "caf\xC3\xA9 \xE2\x82\xAC.txt",
                                            root + "plain.bin"};
    for (std::size_t i = 0; i < files.size(); ++i)
        cbtest::writeFile(files[i], MakeRandom(1500 + 700 * i, static_cast<unsigned>(i + 40)));
    TZipWriter zip;
    zip.SetZipName(root + "set.zip");
    zip.MultiZipInfo.MultiMode = TMultiMode::mmBlocks;
    zip.MultiZipInfo.FirstBlockSize = 1000;
    zip.MultiZipInfo.BlockSize = 700;
    zip.FilesList() = files;
    ASSERT_EQ(zip.ZipFiles(), 3);
    const int blocks = CountBlocks(root + "set");
    ASSERT_GT(blocks, 3);
    EXPECT_EQ(JoinAndList(root, "set", blocks), Md5Lines(files));
    std::string out;
    EXPECT_EQ(cbtest::runCommand("LC_ALL=C.UTF-8 unzip -t " + Quote(root + "join/one.zip") + " 2>&1", &out), 0) << out;
    int rc = -1;
    EXPECT_EQ(UnzipNamesHex(root + "join/one.zip", root + "out", &rc),
              Hex("caf\xC3\xA9 \xE2\x82\xAC.txt") + "\n" + Hex("copy \xC3\xBC.cub") + "\n" + Hex("plain.bin") + "\n");
}

// A name an OnStartZip handler gives the entry is stored and checked as any
// other: beyond code page 437 it is marked UTF-8, and one already taken in
// the archive leaves the file out as a second entry of a name is.
TEST(ZipNames, ANameAHandlerGivesIsStoredAndCheckedAsAnyOther) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    cbtest::writeFile(root + "a.txt", "first file");
    cbtest::writeFile(root + "b.txt", "second file");
    struct TCase {
        const char* NameOfB;   // what the handler calls b.txt
        int Written;           // files ZipFiles counts
        const char* Contents;  // name and data of each entry, as Python reads them
        const char* Skipped;   // the files left out as taken names
    };
    const TCase cases[] = {
        {"\xE2\x82\xACuro.txt", 2, "a.txt first file\n\xE2\x82\xACuro.txt second file\n", ""},
        {"a.txt", 1, "a.txt first file\n", "b.txt "},
        {"b.txt", 2, "a.txt first file\nb.txt second file\n", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.NameOfB);
        const std::string archive = root + "h.zip";
        std::remove(archive.c_str());
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {root + "a.txt", root + "b.txt"};
        zip.OnStartZip = [&](const std::string& name, TZipHeaderInfo& header, bool&) {
            if (NameOf(name) == "b.txt") header.SetFileName(c.NameOfB);
        };
        std::string skipped;
        zip.OnSkippingFile = [&](TSkipReason reason, const std::string& name, int, bool&) {
            if (reason == TSkipReason::srNoOverwrite) skipped += NameOf(name) + " ";
        };
        EXPECT_EQ(zip.ZipFiles(), c.Written);
        EXPECT_EQ(skipped, c.Skipped);
        std::string out;
        ASSERT_EQ(RunPython("import zipfile\n"
                            "z = zipfile.ZipFile(" +
                                Quote(archive) +
                                ")\n"
                                "assert z.testzip() is None\n"
                                "for i in z.infolist(): print(i.filename, z.read(i).decode())\n",
                            &out),
                  0)
            << out;
        EXPECT_EQ(out, c.Contents);
        out.clear();
        EXPECT_EQ(cbtest::runCommand("LC_ALL=C.UTF-8 unzip -t " + Quote(archive) + " 2>&1", &out), 0) << out;
    }
}
