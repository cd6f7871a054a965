// A writer used for more than one build of an archive.
#include "tests/common/TestSupport.h"
#include "tests/zip/ZipTestSupport.h"
#include "zip/ZipWriter.h"

#include <gtest/gtest.h>

using namespace cb::zip;
using namespace ziptest;

// The directory a build leaves in the writer is that of the archive it wrote:
// a second update by the same writer copies each kept entry's extra field
// from where its header now stands, not from where it stood before.
TEST(ZipWriterReuse, ASecondUpdateKeepsEachEntrysExtraField) {
    cbtest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    cbtest::writeFile(root + "a.txt", MakeText(20000));
    cbtest::writeFile(root + "b.txt", MakeText(3000, 4));
    cbtest::writeFile(root + "c.bin", MakeRandom(100000, 7));
    cbtest::writeFile(root + "d.txt", MakeText(4000, 6));
    const std::string archive = root + "u.zip";
    std::string out;
    // Info-ZIP's zip gives each entry extra fields (time stamps, owner).
    ASSERT_EQ(cbtest::runCommand("cd " + Quote(root) + " && zip -q u.zip a.txt b.txt 2>&1", &out), 0) << out;
    const std::string extras = "import zipfile\n"
                               "z = zipfile.ZipFile(" +
                               Quote(archive) +
                               ")\n"
                               "assert z.testzip() is None\n"
                               "for i in z.infolist(): print(i.filename, i.extra.hex())\n";
    std::string before;
    ASSERT_EQ(RunPython(extras, &before), 0) << before;
    ASSERT_NE(before.find("a.txt 5554"), std::string::npos) << before;  // "UT"

    TZipWriter zip;
    zip.SetZipName(archive);
    for (const std::string added : {"c.bin", "d.txt"}) {
        SCOPED_TRACE(added);
        zip.FilesList() = {root + added};
        EXPECT_EQ(zip.ZipFiles(), 1);
        std::string now;
        ASSERT_EQ(RunPython(extras, &now), 0) << now;
        EXPECT_EQ(now.substr(0, before.size()), before);
        EXPECT_EQ(cbtest::runCommand("unzip -tq " + Quote(archive) + " 2>&1", &out), 0) << out;
    }
}
