// Archives written by TZipWriter, checked by unzip, zipinfo, Python's
// zipfile and by our own reader.
#include "zip/ZipWriter.h"
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/ZipErrors.h"

#include "zip/ZipUtils.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace cb::zip;
using namespace ziptest;

namespace {

// Runs the command with stderr folded into stdout, returns everything it printed, and hands back
// the exit status only when the caller asks for it.
std::string Shell(const std::string& cmd, int* exitCode = nullptr) {
    std::string out;
    const int rc = cbtest::runCommand(cmd + " 2>&1", &out);
    if (exitCode) *exitCode = rc;
    return out;
}

// Python's zipfile: prints name, size, CRC check and content hash per entry.
std::string PythonCheck(const std::string& archive, const std::string& password = {}) {
    // The password goes into the script as a Python bytes literal built from Quote, for example
    // b'pw', and is passed to each read.
    std::string script = "import zipfile, hashlib, sys\n"
                         "z = zipfile.ZipFile(" +
                         Quote(archive) +
                         ")\n"
                         "bad = z.testzip()\n"
                         "print('bad', bad)\n"
                         "for i in z.infolist():\n"
                         "    d = z.read(i.filename, pwd=" +
                         (password.empty() ? std::string("None") : "b" + Quote(password)) +
                         ")\n"
                         "    print(i.filename, i.compress_type, i.flag_bits, len(d), hashlib.md5(d).hexdigest())\n";
    // testzip needs the password too.
    if (!password.empty()) script.insert(script.find("bad = "), "z.setpassword(b" + Quote(password) + ")\n");
    std::string out;
    // The script's exit status is ignored; a failure shows up as lines missing from the returned
    // text, which the callers search.
    RunPython(script, &out);
    return out;
}

// Runs of blanks become one, so column widths do not matter.
std::string Squash(const std::string& s) {
    std::string r;
    for (char c : s)
        if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
    return r;
}

// Hashes the data with md5sum through a temporary file so it can be compared with the digest from
// hashlib.md5 in PythonCheck; the first 32 characters of md5sum's output are the hex digest.
std::string Md5(const std::string& data) {
    cbtest::TempDir d;
    cbtest::writeFile(d.file("x"), data);
    std::string out = Shell("md5sum " + Quote(d.file("x")));
    return out.substr(0, 32);
}

}  // namespace

// The same 300000-byte file is zipped once without a password and once with "s3cret". The result
// is checked through the returned count, OnZipComplete, unzip, zipinfo and Python, and then
// through the directory the writer holds afterwards.
TEST(ZipWriter, OneFileAsTheCubeWizardZipsIt) {
    cbtest::TempDir dir;
    const std::string cube = dir.file("Sales copy.cub");
    const std::string data = MakeCubeLike(300000);
    cbtest::writeFile(cube, data);
    for (const std::string password : {"", "s3cret"}) {
        SCOPED_TRACE("password '" + password + "'");
        const std::string archive = dir.file(password.empty() ? "plain.zip" : "locked.zip");
        TZipWriter zip;
        zip.Password = password;
        zip.SetZipName(archive);
        zip.AddFile(cube);
        int completed = -1;
        zip.OnZipComplete = [&](int n) { completed = n; };
        EXPECT_EQ(zip.ZipFiles(), 1);
        EXPECT_EQ(completed, 1);
        // A finished build leaves FilesList empty.
        EXPECT_TRUE(zip.FilesList().empty());

        int rc;
        const std::string test =
            Shell("unzip -t " + (password.empty() ? std::string() : "-P " + password + " ") + Quote(archive), &rc);
        EXPECT_EQ(rc, 0) << test;
        EXPECT_NE(test.find("OK"), std::string::npos) << test;

        // Squash makes the searches below independent of zipinfo's column padding.
        const std::string info = Squash(Shell("zipinfo -v " + Quote(archive)));
        EXPECT_NE(info.find("file system or operating system of origin: MS-DOS, OS/2 or NT FAT"), std::string::npos)
            << info;
        EXPECT_NE(info.find("version of encoding software: 2.0"), std::string::npos);
        EXPECT_NE(info.find("minimum software version required to extract: 2.0"), std::string::npos);
        EXPECT_NE(info.find("compression method: deflated"), std::string::npos);
        EXPECT_NE(info.find("compression sub-type (deflation): normal"), std::string::npos);
        // "no" means bit 3 of the flags is clear, so CRC and sizes are written in the local header
        // and no data descriptor follows the data.
        EXPECT_NE(info.find("extended local header: no"), std::string::npos);
        EXPECT_NE(
            info.find(password.empty() ? "file security status: not encrypted" : "file security status: encrypted"),
            std::string::npos);
        // Hex 20 is the MS-DOS archive attribute, the only one set.
        EXPECT_NE(info.find("MS-DOS file attributes (20 hex): arc"), std::string::npos) << info;
        EXPECT_NE(info.find("Sales copy.cub"), std::string::npos);
        // 60 bytes is the 46-byte fixed central header plus the 14 bytes of "Sales copy.cub", with
        // no extra field and no comment.
        EXPECT_NE(info.find("The central directory is 60 (000000000000003Ch) bytes long"), std::string::npos) << info;

        const std::string py = PythonCheck(archive, password);
        EXPECT_NE(py.find("bad None"), std::string::npos) << py;
        // Python's line shows compress_type 8 (deflate), flag_bits 0 or 1 (the encryption bit),
        // all 300000 bytes, and an MD5 equal to the source's.
        EXPECT_NE(py.find("Sales copy.cub 8 " + std::string(password.empty() ? "0" : "1") + " 300000 " + Md5(data)),
                  std::string::npos)
            << py;

        // The component now holds the new directory, as if it had read it.
        ASSERT_EQ(zip.Count(), 1);
        EXPECT_EQ(zip.Entry(0).FileName(), "Sales copy.cub");
        EXPECT_EQ(zip.Entry(0).UncompressedSize, 300000u);
        // Bit 0 of Flags is the encryption bit.
        EXPECT_EQ(zip.Entry(0).Flags & 1, password.empty() ? 0 : 1);
    }
    // The usual permissions, not those of a private temporary file.
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("plain.zip").c_str(), &st), 0);
    // umask can only be read by setting it, so the old mask is put back by the next call.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // For example, under umask 022 the archive must have mode 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // The source stays; the caller deletes it.
    EXPECT_TRUE(GetFileInfo(cube).Exists);
}

TEST(ZipWriter, MethodsFlagsAndAttributesByLevel) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("text.txt"), MakeText(60000));
    cbtest::writeFile(dir.file("noise.bin"), MakeRandom(20000));
    cbtest::writeFile(dir.file("empty.dat"), "");
    struct TCase {
        int Level;
        const char* File;
        const char* Password;
        int Method;
        int Flags;
        int Internal;
    };
    // Method 8 is deflate and 0 is stored. Flags 2 and 4 are deflate's maximum and fast option
    // bits and 1 is encryption. Internal 1 is the text bit. noise.bin, made by MakeRandom, expects
    // method 0 at every level.
    const TCase cases[] = {
        {6, "text.txt", "", 8, 0, 1},
        {9, "text.txt", "", 8, 2, 1},
        {1, "text.txt", "", 8, 4, 1},
        {2, "noise.bin", "", 0, 4, 0},
        {8, "noise.bin", "", 0, 2, 0},
        {6, "noise.bin", "pw", 0, 1, 0},
        {0, "text.txt", "", 0, 0, 0},
        {6, "empty.dat", "", 0, 0, 1},
        {0, "empty.dat", "pw", 0, 1, 0},
        // Levels 1 and 9 mark their class though the file ends up stored.
        {1, "noise.bin", "", 0, 4, 0},
        {9, "noise.bin", "", 0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " level " + std::to_string(c.Level) + " pw " + c.Password);
        const std::string archive = dir.file("t.zip");
        // Each case deletes t.zip first, so the build creates a new archive instead of updating
        // the previous case's one.
        std::remove(archive.c_str());
        TZipWriter zip;
        zip.PackLevel = c.Level;
        zip.Password = c.Password;
        zip.SetZipName(archive);
        zip.AddFile(dir.file(c.File));
        ASSERT_EQ(zip.ZipFiles(), 1);
        const TZipHeaderInfo& e = zip.Entry(0);
        const std::string data = cbtest::readFile(dir.file(c.File));
        EXPECT_EQ(e.Method, c.Method);
        EXPECT_EQ(e.Flags, c.Flags);
        EXPECT_EQ(e.InternalAttributes, c.Internal);
        EXPECT_EQ(e.UncompressedSize, data.size());
        if (c.Method == 0) {
            // A stored entry holds the source unchanged, plus the 12-byte encryption header with a
            // password; for example, empty.dat with "pw" gives 12.
            EXPECT_EQ(e.CompressedSize, data.size() + (*c.Password ? 12 : 0));
        }
        int rc;
        const std::string test =
            Shell("unzip -t " + (*c.Password ? std::string("-P ") + c.Password + " " : "") + Quote(archive), &rc);
        // unzip -t must accept every combination of level, method and password.
        EXPECT_EQ(rc, 0) << test;
    }
}

TEST(ZipWriter, NoCompressListDuplicatesAndMissingNames) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("a.txt"), MakeText(5000));
    cbtest::writeFile(dir.file("b.jpg"), MakeText(5000, 7));
    const std::string archive = dir.file("m.zip");
    TZipWriter zip;
    zip.SetZipName(archive);
    // "*.JPG" matches b.jpg, so the match ignores case, and b.jpg is stored (method 0) rather than
    // deflated.
    zip.NoCompressList = {"*.JPG"};
    std::vector<TSkipReason> skipped;
    std::vector<std::string> missing;
    zip.OnSkippingFile = [&](TSkipReason r, const std::string&, int, bool&) { skipped.push_back(r); };
    zip.OnNoSuchFile = [&](const std::string& n) { missing.push_back(n); };
    // The second a.txt is reported once as srNoOverwrite and is not added again. gone.txt goes
    // only to OnNoSuchFile, which leaves 2 entries.
    zip.FilesList() = {dir.file("a.txt"), dir.file("b.jpg"), dir.file("a.txt"), dir.file("gone.txt")};
    EXPECT_EQ(zip.ZipFiles(), 2);
    EXPECT_EQ(skipped, (std::vector<TSkipReason>{TSkipReason::srNoOverwrite}));
    EXPECT_EQ(missing, (std::vector<std::string>{dir.file("gone.txt")}));
    ASSERT_EQ(zip.Count(), 2);
    EXPECT_EQ(zip.Entry(1).FileName(), "b.jpg");
    EXPECT_EQ(zip.Entry(1).Method, 0);

    // Only a missing name: an archive of just the end record.
    const std::string empty = dir.file("empty.zip");
    TZipWriter z2;
    z2.SetZipName(empty);
    z2.FilesList() = {dir.file("nothing-here")};
    EXPECT_EQ(z2.ZipFiles(), 0);
    // The 22 bytes are the end-record signature followed by 18 zero bytes: no entries, an empty
    // directory at offset 0 and no comment.
    EXPECT_EQ(cbtest::readFile(empty), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // A blank name touches nothing.
    TZipWriter z3;
    // SetZipName is never called, so ZipFiles returns 0.
    z3.FilesList() = {dir.file("a.txt")};
    EXPECT_EQ(z3.ZipFiles(), 0);
}

TEST(ZipWriter, WildcardsRecursionPathsAndLiteralNames) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    std::filesystem::create_directories(root + "src/sub/deeper");
    std::filesystem::create_directories(root + "src/skip");
    cbtest::writeFile(root + "src/one.txt", "one");
    cbtest::writeFile(root + "src/two.log", "two");
    cbtest::writeFile(root + "src/sub/three.txt", "three");
    cbtest::writeFile(root + "src/sub/deeper/four.txt", "four");
    cbtest::writeFile(root + "src/skip/five.txt", "five");
    // These names hold '*', '?' and '\\', and the literal part below adds them one at a time.
    cbtest::writeFile(root + "src/odd*name?.txt", "literal");
    cbtest::writeFile(root + "src/back\\slash.txt", "backslash");

    struct TCase {
        const char* Name;
        std::vector<std::string> Files;
        bool Recurse;
        std::vector<std::string> Exclude;
        std::vector<std::string> Expect;
    };
    // Each case gives masks, Recurse, exclusions and the expected stored names. A leading "|"
    // stops recursion even with Recurse on, and a leading ">" forces it with Recurse off.
    const TCase cases[] = {
        {"recursive star-dot-star",
         {"src/*.*"},
         true,
         {},
         {"src/back\\slash.txt", "src/odd*name?.txt", "src/one.txt", "src/skip/five.txt", "src/sub/deeper/four.txt",
          "src/sub/three.txt", "src/two.log"}},
        {"bar stops recursion", {"|src/*.txt"}, true, {}, {"src/back\\slash.txt", "src/odd*name?.txt", "src/one.txt"}},
        {"greater-than forces it", {">src/*.log"}, false, {}, {"src/two.log"}},
        {"exclusions",
         {"src/*"},
         true,
         {"skip/*", "*.log", "*name*", "*slash*"},
         {"src/one.txt", "src/sub/deeper/four.txt", "src/sub/three.txt"}},
        {"wildcard folder level", {"src/*/*.txt"}, false, {}, {"src/skip/five.txt", "src/sub/three.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string archive = root + "w.zip";
        std::remove(archive.c_str());
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.SetRootDir(root);
        zip.SetRelativePaths(true);
        zip.Recurse = c.Recurse;
        for (const auto& x : c.Exclude) zip.ExcludeList.push_back(x.find('/') == std::string::npos ? x : "*/" + x);
        for (const auto& f : c.Files)
            zip.FilesList().push_back(f[0] == '|' || f[0] == '>' ? f.substr(0, 1) + root + f.substr(1) : root + f);
        zip.ZipFiles();
        std::vector<std::string> names;
        for (int i = 0; i < zip.Count(); ++i) names.push_back(zip.Entry(i).FullName());
        // Names are sorted so the order of the walk does not matter.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.Expect);
    }

    // Names with wildcard characters and backslashes, asked for one by one,
    // are taken literally and stored as they are.
    const std::string archive = root + "lit.zip";
    TZipWriter zip;
    zip.SetZipName(archive);
    zip.AddFile(root + "src/odd*name?.txt");
    zip.AddFile(root + "src/back\\slash.txt");
    // The second argument is the name stored in the archive.
    zip.AddFile(root + "src/one.txt", "inside/renamed.txt");
    EXPECT_EQ(zip.ZipFiles(), 3);
    const std::string py = PythonCheck(archive);
    // "0 0 7" means stored, no flags, and the 7 bytes of "literal", under the name exactly as on
    // disk.
    EXPECT_NE(py.find("odd*name?.txt 0 0 7"), std::string::npos) << py;
    EXPECT_NE(py.find("back\\slash.txt 0 0 9"), std::string::npos) << py;
    EXPECT_NE(py.find("inside/renamed.txt 0 0 3"), std::string::npos) << py;
}

TEST(ZipWriter, UpdateKeepsReplacesAndAppends) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) cbtest::writeFile(root + n, std::string("first ") + n);
    const std::string archive = root + "u.zip";
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {root + "a.txt", root + "b.txt"};
        ASSERT_EQ(zip.ZipFiles(), 2);
        zip.SetZipComment("archive comment");
    }
    // Give the archive a comment through a python rewrite-free path: append with zip -z.
    ASSERT_EQ(cbtest::runCommand("echo 'kept comment' | zip -q -z " + Quote(archive)), 0);
    // b.txt becomes newer than its entry; a.txt older.
    cbtest::writeFile(root + "b.txt", "second b.txt, longer than before");
    const auto setTime = [](const std::string& f, std::time_t t) {
        struct timespec ts[2] = {{t, 0}, {t, 0}};
        utimensat(AT_FDCWD, f.c_str(), ts, 0);
    };
    // a.txt is dated ten days back, older than its entry, so it is kept; b.txt is dated ten days
    // ahead, newer, so it is replaced.
    setTime(root + "a.txt", std::time(nullptr) - 86400 * 10);
    setTime(root + "b.txt", std::time(nullptr) + 86400 * 10);
    TZipWriter zip;
    zip.SetZipName(archive);
    std::vector<std::pair<TUpdateAction, int>> updates;
    zip.OnUpdate = [&](TUpdateAction a, int i) { updates.emplace_back(a, i); };
    // The list order is c, b, a, yet the entries end up a, b, c: kept and replaced entries stay in
    // place and the new one is appended.
    zip.FilesList() = {root + "c.txt", root + "b.txt", root + "a.txt"};
    EXPECT_EQ(zip.ZipFiles(), 2);  // b replaced, c added; a kept
    // Only existing entries are reported, with their indexes; c.txt is new and produces no
    // OnUpdate call.
    EXPECT_EQ(updates, (std::vector<std::pair<TUpdateAction, int>>{{TUpdateAction::uaKeeping, 0},
                                                                   {TUpdateAction::uaReplacing, 1}}));
    ASSERT_EQ(zip.Count(), 3);
    EXPECT_EQ(zip.Entry(0).FileName(), "a.txt");
    EXPECT_EQ(zip.Entry(1).FileName(), "b.txt");
    EXPECT_EQ(zip.Entry(2).FileName(), "c.txt");
    const std::string py = PythonCheck(archive);
    EXPECT_NE(py.find("bad None"), std::string::npos) << py;
    // b.txt now holds the 32 bytes of its second content, stored.
    EXPECT_NE(py.find("b.txt 0 0 32"), std::string::npos) << py;
    int rc;
    const std::string list = Shell("unzip -z " + Quote(archive), &rc);
    // The comment added by zip -z survives the rewrite.
    EXPECT_NE(list.find("kept comment"), std::string::npos) << list;
    // No temporary file is left beside the archive.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(files, 0);

    // zaReplace replaces whatever the date; zaFreshen adds nothing new.
    TZipWriter fresh;
    fresh.SetZipName(archive);
    fresh.ZipAction = TZipAction::zaReplace;
    fresh.FilesList() = {root + "a.txt"};
    // With zaReplace, a.txt replaces its entry even though the file is older.
    EXPECT_EQ(fresh.ZipFiles(), 1);
    cbtest::writeFile(root + "d.txt", "new");
    TZipWriter freshen;
    freshen.SetZipName(archive);
    freshen.ZipAction = TZipAction::zaFreshen;
    freshen.FilesList() = {root + "d.txt"};
    // d.txt is not in the archive, so freshen writes nothing and the 3 entries remain.
    EXPECT_EQ(freshen.ZipFiles(), 0);
    EXPECT_EQ(freshen.Count(), 3);
}

TEST(ZipWriter, KeptEntryWithDataDescriptorLosesItsFlag) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const std::string archive = root + "dd.zip";
    // zip writes a data descriptor for data read from a pipe.
    ASSERT_EQ(cbtest::runCommand("cd " + Quote(root) + " && printf 'streamed data' | zip -q - - | cat > dd.zip"), 0);
    cbtest::writeFile(root + "new.txt", "appended");
    TZipWriter zip;
    zip.SetZipName(archive);
    zip.FilesList() = {root + "new.txt"};
    EXPECT_EQ(zip.ZipFiles(), 1);
    ASSERT_EQ(zip.Count(), 2);
    // The kept entry is copied with bit 3 (data descriptor) cleared.
    EXPECT_EQ(zip.Entry(0).Flags & 8, 0);
    const std::string py = PythonCheck(archive);
    EXPECT_NE(py.find("bad None"), std::string::npos) << py;
    EXPECT_NE(py.find("- 8 0 13"), std::string::npos) << py;
    int rc;
    Shell("unzip -t " + Quote(archive), &rc);
    EXPECT_EQ(rc, 0);
    const std::string info = Squash(Shell("zipinfo -v " + Quote(archive)));
    // No entry in the rewritten archive announces a data descriptor.
    EXPECT_EQ(info.find("extended local header: yes"), std::string::npos) << info;

    // Encrypted entries check their password against the time when they
    // have a descriptor: such an entry keeps it (and the update, with the
    // same password, reads that check).
    const std::string locked = root + "locked.zip";
    ASSERT_EQ(
        cbtest::runCommand("cd " + Quote(root) + " && printf 'secret data' | zip -q -P pw - - | cat > locked.zip"), 0);
    TZipWriter z2;
    z2.Password = "pw";
    z2.SetZipName(locked);
    z2.FilesList() = {root + "new.txt"};
    EXPECT_EQ(z2.ZipFiles(), 1);
    // Masking with 9 checks that both the encryption bit (1) and the descriptor bit (8) stay on
    // the kept encrypted entry.
    EXPECT_EQ(z2.Entry(0).Flags & 9, 9);
    const std::string test = Shell("unzip -t -P pw " + Quote(locked), &rc);
    EXPECT_EQ(rc, 0) << test;
    const std::string py2 = PythonCheck(locked, "pw");
    // Python reads every entry with "pw", the kept one and new.txt alike.
    EXPECT_NE(py2.find("bad None"), std::string::npos) << py2;
}

// A name code page 437 cannot hold is stored as UTF-8: an update, a freshen
// and a keep find its entry by that stored form.
TEST(ZipWriter, UpdateFreshenAndKeepFindNamesOutsideCodePage437) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    // The euro sign and the Greek letters are outside code page 437, so both names are stored as
    // UTF-8.
    const std::string euro = root + "\xE2\x82\xACuro.txt", greek = root + "\xCE\xB1\xCE\xB2.txt";
    const std::string archive = root + "names.zip";
    const auto setTime = [](const std::string& f, std::time_t t) {
        struct timespec ts[2] = {{t, 0}, {t, 0}};
        utimensat(AT_FDCWD, f.c_str(), ts, 0);
    };
    const std::time_t now = std::time(nullptr);
    cbtest::writeFile(euro, "first");
    cbtest::writeFile(greek, "alpha beta");
    // The times step forward (3000, then 2000, then 1000 seconds ago) so that each rewritten file
    // is newer than the entry it is compared with.
    setTime(euro, now - 3000);
    setTime(greek, now - 3000);
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.FilesList() = {euro, greek};
        ASSERT_EQ(zip.ZipFiles(), 2);
    }
    // What the archive holds, as Python's zipfile reads it.
    const auto contents = [&] {
        std::string out;
        EXPECT_EQ(RunPython("import zipfile\n"
                            "z = zipfile.ZipFile(" +
                                Quote(archive) +
                                ")\n"
                                "assert z.testzip() is None\n"
                                "for i in z.infolist(): print(i.filename, z.read(i).decode())\n",
                            &out),
                  0)
            << out;
        return out;
    };
    // Python gives back both names as the same UTF-8 text, so the stored form round-trips.
    const std::string both = "\xE2\x82\xACuro.txt first\n\xCE\xB1\xCE\xB2.txt alpha beta\n";
    ASSERT_EQ(contents(), both);

    // Update: a newer file replaces its entry at its place.
    cbtest::writeFile(euro, "second");
    setTime(euro, now - 2000);
    std::vector<std::string> skipped;
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.OnSkippingFile = [&](TSkipReason, const std::string& name, int, bool&) { skipped.push_back(name); };
        zip.FilesList() = {euro};
        // Only the euro file is rewritten, keeping its first place; the Greek entry is left as it
        // was.
        EXPECT_EQ(zip.ZipFiles(), 1);
    }
    EXPECT_EQ(contents(), "\xE2\x82\xACuro.txt second\n\xCE\xB1\xCE\xB2.txt alpha beta\n");

    // Keep: a file no newer than its entry leaves it as it is.
    std::vector<std::pair<TUpdateAction, int>> updates;
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        zip.OnSkippingFile = [&](TSkipReason, const std::string& name, int, bool&) { skipped.push_back(name); };
        zip.OnUpdate = [&](TUpdateAction a, int i) { updates.emplace_back(a, i); };
        zip.FilesList() = {euro, greek};
        // Neither file is newer than its entry, so nothing is written. OnUpdate reports uaKeeping
        // at indexes 0 and 1, which shows that both stored names were found.
        EXPECT_EQ(zip.ZipFiles(), 0);
    }
    EXPECT_EQ(updates, (std::vector<std::pair<TUpdateAction, int>>{{TUpdateAction::uaKeeping, 0},
                                                                   {TUpdateAction::uaKeeping, 1}}));

    // Freshen (with the directory read first): only the entry that is there.
    cbtest::writeFile(greek, "gamma");
    setTime(greek, now - 1000);
    cbtest::writeFile(root + "\xE2\x82\xAC"
                             "2.txt",
                      "not in the archive");
    {
        TZipWriter zip;
        zip.SetZipName(archive);
        // OpenArchive reads the directory before the build, as the comment above asks.
        zip.OpenArchive();
        zip.ZipAction = TZipAction::zaFreshen;
        zip.OnSkippingFile = [&](TSkipReason, const std::string& name, int, bool&) { skipped.push_back(name); };
        // The second name is not in the archive, so freshen passes over it.
        zip.FilesList() = {greek, root + "\xE2\x82\xAC"
                                         "2.txt"};
        // Only the Greek file, now newer, replaces its entry.
        EXPECT_EQ(zip.ZipFiles(), 1);
    }
    EXPECT_EQ(contents(), "\xE2\x82\xACuro.txt second\n\xCE\xB1\xCE\xB2.txt gamma\n");
    // None of the three builds called OnSkippingFile, so each name was matched by its stored form
    // and never passed over.
    EXPECT_TRUE(skipped.empty()) << skipped.front();
    std::string out;
    EXPECT_EQ(cbtest::runCommand("unzip -t " + Quote(archive), &out), 0) << out;
}
