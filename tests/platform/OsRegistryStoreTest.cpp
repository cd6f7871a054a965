/*
 * Checks the registry-style key store, which keeps keys as sections of one ini file, together with
 * the ini view over one key. The fixture points the store's root at a temporary folder before each
 * test and clears it afterwards, while the XDG test relies on XDG_CONFIG_HOME instead. Covered are
 * absolute, relative and case-insensitive key paths, values shared between separate stores,
 * separate user and machine roots, subtree deletion, exact string round trips, and two processes
 * writing one key at once.
 */
#include "platform/os/RegistryIniFile.h"
#include "platform/os/RegistryStore.h"
#include "platform/rtl/IniFile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace cb::os;

namespace {

class OsRegistryStore : public ::testing::Test {
protected:
    // With the root set here, FileName resolves to cubebrowser/registry.ini inside the test's
    // folder; the empty path in TearDown drops the override before later tests.
    void SetUp() override { TRegistryStore::SetRootPath(dir.path().string()); }
    void TearDown() override { TRegistryStore::SetRootPath({}); }
    cbtest::TempDir dir;
};

}  // namespace

TEST_F(OsRegistryStore, KeysAreSectionsOfOneIniFile) {
    EXPECT_EQ(TRegistryStore::FileName(), dir.file("cubebrowser/registry.ini"));
    TRegistryStore reg;
    // Opening without create fails on a missing key and leaves the current path empty; with
    // create, leading and trailing backslashes are stripped from the stored path.
    EXPECT_FALSE(reg.OpenKey("Software\\Tavo\\Browser\\Placement", false));
    EXPECT_EQ(reg.CurrentPath(), "");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tavo\\Browser\\Placement\\", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Tavo\\Browser\\Placement");
    EXPECT_EQ(reg.ReadInteger("Left", -1), -1);
    reg.WriteInteger("Left", 120);
    reg.WriteBool("Maximized", true);
    reg.WriteString("Caption", "Cube \"Sales\"");

    // The key path is the section name verbatim, and an integer is stored as its decimal text.
    cb::rtl::TMemIniFile ini(TRegistryStore::FileName());
    EXPECT_EQ(ini.ReadString("Software\\Tavo\\Browser\\Placement", "Left", ""), "120");

    TRegistryStore other;
    // Lookups ignore case and match whole path parts: tavo exists as a parent, but tav is not a
    // key.
    EXPECT_TRUE(other.KeyExists("software\\tavo"));  // a parent of a key
    EXPECT_FALSE(other.KeyExists("software\\tav"));  // not a prefix match
    ASSERT_TRUE(other.OpenKey("SOFTWARE\\Tavo", false));
    ASSERT_TRUE(other.OpenKey("browser\\placement", false));  // relative to the open key
    EXPECT_EQ(other.ReadInteger("left", 0), 120);
    EXPECT_TRUE(other.ReadBool("MAXIMIZED", false));
    EXPECT_EQ(other.ReadString("Caption"), "Cube \"Sales\"");
    EXPECT_EQ(other.GetValueNames(), (std::vector<std::string>{"Left", "Maximized", "Caption"}));

    // Two stores open at once keep each other's changes.
    other.WriteInteger("Top", 5);
    // Reads through either store reflect writes made through the other after both opened the key.
    reg.WriteInteger("Width", 640);
    EXPECT_EQ(reg.ReadInteger("Top", 0), 5);
    EXPECT_EQ(other.ReadInteger("Width", 0), 640);

    EXPECT_TRUE(reg.DeleteValue("Top"));
    EXPECT_FALSE(reg.DeleteValue("Top"));
    EXPECT_FALSE(reg.ValueExists("Top"));
}

TEST_F(OsRegistryStore, SubkeysRootsAndDeletion) {
    TRegistryStore reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tavo\\Editor", true));
    reg.WriteString("Tab", "1");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tavo\\Browser\\Grid", true));
    reg.WriteString("Col0", "64");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tavoish", true));  // empty key is kept
    EXPECT_TRUE(reg.KeyExists("\\Software\\Tavoish"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tavo", false));
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Editor", "Browser"}));

    // The local-machine root is kept apart from the default one: the same path is missing there
    // until made, and after CloseKey the default root still lists only Software.
    TRegistryStore machine(TRegistryRoot::LocalMachine);
    EXPECT_FALSE(machine.KeyExists("Software\\Tavo"));
    ASSERT_TRUE(machine.OpenKey("Software\\Tavo", true));
    machine.WriteInteger("Shared", 1);
    reg.CloseKey();
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Software"}));

    // Deleting removes the whole subtree but neither a sibling that only shares a text prefix nor
    // the same path under the other root; a second delete reports false.
    EXPECT_TRUE(reg.DeleteKey("Software\\Tavo"));
    EXPECT_FALSE(reg.KeyExists("Software\\Tavo\\Browser\\Grid"));
    EXPECT_TRUE(reg.KeyExists("Software\\Tavoish"));
    EXPECT_TRUE(machine.KeyExists("\\Software\\Tavo"));
    EXPECT_FALSE(reg.DeleteKey("Software\\Tavo"));
}

TEST(OsRegistryStoreLocation, FollowsXdgConfigHome) {
    cbtest::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(TRegistryStore::FileName(), dir.file("cubebrowser/registry.ini"));
    TRegistryStore reg;
    ASSERT_TRUE(reg.OpenKey("Software\\X", true));
    reg.WriteBool("On", false);
    // Without the fixture the file lands under XDG_CONFIG_HOME, a false bool is written as 0, and
    // each line ends in CR LF.
    EXPECT_EQ(cbtest::readFile(dir.file("cubebrowser/registry.ini")), "[Software\\X]\r\nOn=0\r\n");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(OsRegistryStore, IniViewOfAKey) {
    // Sections of this view are subkeys of the given key, so a write through it is seen by a store
    // opening the full path.
    cb::os::TRegistryIniFile ini("Software\\Tavo\\Browser");
    EXPECT_EQ(ini.ReadInteger("Grid", "Col0", 64), 64);
    EXPECT_FALSE(ini.SectionExists("Grid"));
    ini.WriteInteger("Grid", "Col0", 80);
    ini.WriteInteger("Grid", "Col1", 20);
    EXPECT_EQ(ini.ReadInteger("grid", "col0", 0), 80);
    EXPECT_EQ(ini.ReadSection("Grid"), (std::vector<std::string>{"Col0", "Col1"}));
    TRegistryStore reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tavo\\Browser\\Grid", false));
    EXPECT_EQ(reg.ReadInteger("Col1", 0), 20);
    ini.DeleteKey("Grid", "Col1");
    EXPECT_FALSE(ini.ValueExists("Grid", "Col1"));
    ini.EraseSection("Grid");
    EXPECT_FALSE(ini.SectionExists("Grid"));
    EXPECT_EQ(ini.ReadInteger("Grid", "Col0", -1), -1);
}

// A string value reads back as written, as the registry keeps it.
TEST_F(OsRegistryStore, StringsReadBackAsWritten) {
    const std::string texts[] = {" lead", "trail ", "two\nlines", "\"quoted\"", "C:\\dir\\", "\t", ""};
    {
        TRegistryStore reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Tavo\\Texts", true));
        for (size_t i = 0; i < std::size(texts); ++i) reg.WriteString("V" + std::to_string(i), texts[i]);
    }
    TRegistryStore reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tavo\\Texts", false));
    // The default x would come back if any value, the empty one included, had been lost.
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(reg.ReadString("V" + std::to_string(i), "x"), texts[i]);
    cb::os::TRegistryIniFile ini("Software\\Tavo");
    EXPECT_EQ(ini.ReadString("Texts", "V2", ""), "two\nlines");
}

// Two programs writing into the store at the same time keep every value
// each wrote, and neither is told it succeeded when it did not.
TEST_F(OsRegistryStore, TwoProcessesWritingAtOnceKeepEveryValue) {
    int go[2];
    // The pipe is a start gate: each child blocks in read until every write end is closed, which
    // happens only after the parent has forked both and closed its own, so both write at once.
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (const char* prefix : {"A", "B"}) {
        // Flushing before fork keeps buffered output from being written once by the parent and
        // again by each child.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0) ::_exit(3);  // both start when the pipe closes
            // Each child reports through its exit status: 2 for an exception, 4 for a failed open,
            // and 0 only after all 200 writes.
            try {
                TRegistryStore reg;
                if (!reg.OpenKey("Software\\Tavo\\Both", true)) ::_exit(4);
                for (int i = 0; i < 200; ++i) reg.WriteInteger(prefix + std::to_string(i), i);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        writers.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    TRegistryStore reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tavo\\Both", false));
    // 400 names with none missing means both children's values survived each other's writes.
    EXPECT_EQ(reg.GetValueNames().size(), 400u);
    int missing = 0;
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < 200; ++i) missing += reg.ReadInteger(prefix + std::to_string(i), -1) != i;
    EXPECT_EQ(missing, 0);
}
