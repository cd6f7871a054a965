/*
 * Tests the saved-connections file, which TOLAPConnectionList reads and writes as INI text with
 * CRLF lines and which TCubeBrowserConfig saves together with app.ini. Loading skips numbered
 * sections that are absent, and saving numbers the remaining entries from 1 with a ConnectionPort
 * for each. LoadedFully reports damage, and the save after a damaged load first copies the old
 * file to ".bak". Python's configparser runs as a second reader to confirm that the saved files
 * parse. Two forked processes, ordered by pipes, check that saves made one after the other keep
 * both changes, and the last test checks that lines the list does not read survive a save.
 */
#include "app/core/settings/Config.h"
#include "app/core/settings/OLAPConnectionList.h"
#include "platform/rtl/IniFile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cb::app;

TEST(ConfigConnections, MissingSectionsAreSkippedAndSavedRenumbered) {
    cbtest::TempDir dir;
    const std::string path = dir.file("tavo_browser_connection_list.con");
    // The count says 3 but Connection2 is absent, so the load keeps two entries and Connection3
    // becomes index 1.
    cbtest::writeFile(path, "[Connections]\r\nNumConnections=3\r\n"
                            "[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\nConnectionPort=2383\r\n"
                            "[Connection3]\r\nConnectionName=Three\r\nConnectionHost=h3\r\n");
    TOLAPConnectionList list;
    ASSERT_TRUE(list.LoadFromFile(path));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetConnection(0)->ConnectionPort, 2383);
    EXPECT_EQ(list.GetConnection(1)->ConnectionName, "Three");
    // A section without ConnectionPort reads -1, and the save below writes that -1 out explicitly.
    EXPECT_EQ(list.GetConnection(1)->ConnectionPort, -1);
    // An index past the end returns nullptr rather than failing.
    EXPECT_EQ(list.GetConnection(2), nullptr);

    ASSERT_TRUE(list.SaveToFile(path));
    // The saved text puts one blank CRLF line between sections and none at the end, with the
    // sections renumbered 1 and 2.
    EXPECT_EQ(cbtest::readFile(path),
              "[Connections]\r\nNumConnections=2\r\n\r\n"
              "[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\nConnectionPort=2383\r\n\r\n"
              "[Connection2]\r\nConnectionName=Three\r\nConnectionHost=h3\r\nConnectionPort=-1\r\n");

    // An independent reader agrees.
    std::string out;
    // configparser lowercases option names, hence 'connectionport'; exit code 0 and the printed
    // section list show that the file parses as standard INI.
    ASSERT_EQ(cbtest::runCommand("python3 -c \"import configparser,sys;p=configparser.ConfigParser();"
                                 "p.read(sys.argv[1]);print(p.sections(),p['Connection2']['connectionport'])\" '" +
                                     path + "'",
                                 &out),
              0);
    EXPECT_EQ(out, "['Connections', 'Connection1', 'Connection2'] -1\n");

    TOLAPConnectionList again;
    ASSERT_TRUE(again.LoadFromFile(path));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetConnection(1)->ConnectionHost, "h3");
}

TEST(ConfigConnections, EmptyListAndMissingFile) {
    cbtest::TempDir dir;
    const std::string path = dir.file("c.con");
    TOLAPConnectionList list;
    // A missing file is not an error: the load succeeds with an empty list.
    EXPECT_TRUE(list.LoadFromFile(path));
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_TRUE(list.SaveToFile(path));
    // An empty list still writes its header, with a count of 0.
    EXPECT_EQ(cbtest::readFile(path), "[Connections]\r\nNumConnections=0\r\n");
    // A save into a folder that does not exist returns false.
    EXPECT_FALSE(list.SaveToFile(dir.file("no/such/folder.con")));

    // Loading empties what was there.
    list.Add({"n", "h", 1});
    // Loading clears the entry added just before, so a load replaces the list and does not merge
    // into it.
    EXPECT_TRUE(list.LoadFromFile(path));
    EXPECT_EQ(list.GetCount(), 0);
}

// A damaged list reads what can be read, and the first save keeps the old
// file as ".bak" (a later save does not overwrite that copy); an intact
// list leaves no copy.
TEST(ConfigConnections, DamagedListsAreReadAsFarAsPossibleAndKeptBeforeSaving) {
    // `two` has two intact sections but no [Connections] header; each case below puts its own
    // header, or none, in front.
    const std::string two = "[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\nConnectionPort=1\r\n"
                            "[Connection2]\r\nConnectionName=Two\r\nConnectionHost=h2\r\nConnectionPort=2\r\n";
    struct Case {
        const char* what;
        std::string text;
        // The number of entries the load should keep.
        int count;
        // Whether LoadedFully should be true, which also decides whether the first save leaves a
        // ".bak".
        bool whole;
    };
    // For "count below the sections" a count of 1 over two sections keeps only One, and the reload
    // below also finds 1, so Two stays only in ".bak". Counts that are not numbers, are negative,
    // or are past 32 bits (99999999999) fall back to the sections that are present.
    const Case cases[] = {
        {"count with junk", "[Connections]\r\nNumConnections=3x\r\n" + two, 2, false},
        {"negative count", "[Connections]\r\nNumConnections=-1\r\n" + two, 2, false},
        {"huge count", "[Connections]\r\nNumConnections=99999999999\r\n" + two, 2, false},
        {"no count", two, 2, false},
        {"count below the sections", "[Connections]\r\nNumConnections=1\r\n" + two, 1, false},
        {"port not a number", "[Connections]\r\nNumConnections=1\r\n[Connection1]\r\nConnectionPort=80x\r\n", 1, false},
        {"port beyond 16 bits", "[Connections]\r\nNumConnections=1\r\n[Connection1]\r\nConnectionPort=70000\r\n", 1,
         false},
        {"a line without =", "[Connections]\r\nNumConnections=2\r\n" + two + "the lab's server, port 8080\r\n", 2,
         false},
        {"a key repeated",
         "[Connections]\r\nNumConnections=2\r\n[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\n"
         "connectionhost=backup\r\n[Connection2]\r\nConnectionHost=h2\r\n",
         2, false},
        {"a section repeated",
         "[Connections]\r\nNumConnections=2\r\n" + two + "[connection1]\r\nConnectionName=Uno\r\n", 2, false},
        {"intact, with blank lines", "\r\n  \r\n[Connections]\r\nNumConnections=2\r\n" + two, 2, true},
        {"intact", "[Connections]\r\nNumConnections=2\r\n" + two, 2, true},
    };
    for (const Case& c : cases) {
        cbtest::TempDir dir;
        const std::string path = dir.file("list.con");
        cbtest::writeFile(path, c.text);
        TOLAPConnectionList list;
        ASSERT_TRUE(list.LoadFromFile(path)) << c.what;
        EXPECT_EQ(list.GetCount(), c.count) << c.what;
        EXPECT_EQ(list.LoadedFully(), c.whole) << c.what;
        // When both entries are read, the second comes from [Connection2] and is not overridden by
        // a repeated key or section.
        if (c.count == 2) {
            EXPECT_EQ(list.GetConnection(1)->ConnectionHost, "h2") << c.what;
        }

        ASSERT_TRUE(list.SaveToFile(path)) << c.what;
        // ".bak" appears exactly when the load was not full, and it holds the original bytes
        // unchanged.
        EXPECT_EQ(std::filesystem::exists(path + ".bak"), !c.whole) << c.what;
        if (!c.whole) {
            EXPECT_EQ(cbtest::readFile(path + ".bak"), c.text) << c.what;
        }
        TOLAPConnectionList again;
        // The saved file reads back with the same number of entries.
        ASSERT_TRUE(again.LoadFromFile(path));
        EXPECT_EQ(again.GetCount(), c.count) << c.what;
        list.Add({"Three", "h3", 3});
        ASSERT_TRUE(list.SaveToFile(path));
        // After a second save with an entry added, ".bak" still holds the original text, not the
        // first save's rewrite.
        if (!c.whole) {
            EXPECT_EQ(cbtest::readFile(path + ".bak"), c.text) << c.what;
        }
    }
}

// A list that cannot be read at all (a FIFO in its place) is not replaced
// by an empty one: without a copy of the old file nothing is written.
TEST(ConfigConnections, UnreadableListIsNotOverwritten) {
    cbtest::TempDir dir;
    const std::string path = dir.file("list.con");
    // A FIFO takes the file's place: the load fails, LoadedFully is false, and the save refuses,
    // so the path is still a FIFO afterwards.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TOLAPConnectionList list;
    EXPECT_FALSE(list.LoadFromFile(path));
    EXPECT_FALSE(list.LoadedFully());
    EXPECT_FALSE(list.SaveToFile(path));
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}

// Two programs open on one folder, each with the configuration read before
// either saved: the first saves, then the second. The hand-edited list
// (three sections under a count of two) is what ".bak" keeps, not the first
// program's rewrite of it; the connection and the setting each program
// changed are both in the files.
TEST(ConfigConnections, TwoProgramsSavingKeepWhatEachChanged) {
    cbtest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    // themes.ini is copied into the folder because the config is built from that folder; the check
    // of CurrentTheme below depends on it.
    std::filesystem::copy_file(std::string(CB_SOURCE_DIR) + "/data/themes.ini", folder + "themes.ini");
    const std::string list = folder + "tavo_browser_connection_list.con";
    const std::string written = "[Connections]\r\nNumConnections=2\r\n"
                                "[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\nConnectionPort=1\r\n"
                                "[Connection2]\r\nConnectionName=Two\r\nConnectionHost=h2\r\nConnectionPort=2\r\n"
                                "[Connection3]\r\nConnectionName=Three\r\nConnectionHost=h3\r\nConnectionPort=3\r\n";
    // A damaged list: three sections under a count of two, so each program loads only One and Two.
    cbtest::writeFile(list, written);
    cbtest::writeFile(folder + "app.ini", "[AppSettings]\r\nStartMaxed=0\r\nReopenLastCube=0\r\n");

    // Each program reads its configuration, says so, and saves when told.
    struct Program {
        // Ready is the read end the child signals on, and Go is the write end that releases it to
        // save.
        pid_t Pid = -1;
        int Ready = -1, Go = -1;
    };
    // start forks a child that builds its config (reading both files), sends one byte on ready,
    // waits for one byte on go, applies its change and saves. It exits 0 on success, 2 when the
    // save fails and 3 when the pipe fails.
    const auto start = [&](const std::function<void(TCubeBrowserConfig&)>& change) {
        int ready[2], go[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(go), 0);
        // Output buffers are flushed before fork so the child does not write a second copy of
        // output buffered in the parent.
        std::fflush(nullptr);
        Program p;
        p.Pid = ::fork();
        if (p.Pid == 0) {
            TCubeBrowserConfig config(folder + "app.ini", folder);
            char c = 1;
            // _exit ends the child without running atexit handlers or static destructors copied
            // from the parent.
            if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(3);
            change(config);
            ::_exit(config.SaveSettings() ? 0 : 2);
        }
        ::close(ready[1]);
        ::close(go[0]);
        // The parent keeps only the ends it uses; it closed the child's ends above.
        p.Ready = ready[0];
        p.Go = go[1];
        return p;
    };
    // This blocks until the child has read its configuration.
    const auto waitReady = [](const Program& p) {
        char c = 0;
        EXPECT_EQ(::read(p.Ready, &c, 1), 1);
    };
    // This releases the child, waits for it to exit, and expects exit code 0.
    const auto save = [](const Program& p) {
        char c = 1;
        EXPECT_EQ(::write(p.Go, &c, 1), 1);
        int status = 0;
        EXPECT_EQ(::waitpid(p.Pid, &status, 0), p.Pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ::close(p.Ready);
        ::close(p.Go);
    };
    const Program first = start([](TCubeBrowserConfig& c) {
        c.StartMaxed = true;
        c.GetConnectionList()->Add({"Added by the first", "a", 10});
    });
    const Program second = start([](TCubeBrowserConfig& c) {
        c.ReopenLastCube = true;
        c.GetConnectionList()->Add({"Added by the second", "b", 20});
    });
    // Both children have read the files before either saves, and the first has exited before the
    // second is released, so the second saves from a view that is out of date.
    waitReady(first);
    waitReady(second);
    save(first);
    save(second);

    // ".bak" keeps the hand-written three-section text, not the first program's rewrite, because a
    // later save does not overwrite a ".bak" that already exists.
    EXPECT_EQ(cbtest::readFile(list + ".bak"), written);
    TOLAPConnectionList saved;
    ASSERT_TRUE(saved.LoadFromFile(list));
    EXPECT_TRUE(saved.LoadedFully());
    std::vector<std::string> names;
    for (int i = 0; i < saved.GetCount(); ++i) names.push_back(saved.GetConnection(i)->ConnectionName);
    // Three is gone because the count of 2 limited both loads; each program's added connection is
    // present, in the order of saving.
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two", "Added by the first", "Added by the second"}));
    cb::rtl::TMemIniFile settings(folder + "app.ini");
    EXPECT_EQ(settings.ReadString("AppSettings", "StartMaxed", ""), "1");
    EXPECT_EQ(settings.ReadString("AppSettings", "ReopenLastCube", ""), "1");
    // The save writes CurrentTheme as Default even though app.ini did not have that key.
    EXPECT_EQ(settings.ReadString("AppSettings", "CurrentTheme", ""), "Default");
}

// What a person wrote into the saved connections that the list does not
// read (a comment, a key of their own in a connection's section, a section
// of their own) outlives the program's save at close, as it does in
// app.ini: it stays in the file, a key of a connection with its connection
// when the sections are numbered anew. What cannot stay (a comment inside
// a section numbered anew) is kept in ".bak" before the file is written.
TEST(ConfigConnections, LinesTheListDoesNotReadAreKept) {
    struct Case {
        const char* what;
        std::string text;
        // Python's configparser reading the saved file: "section.key=value" lines.
        std::string read;
        // Whether a ".bak" should exist after the first save.
        bool bak;
    };
    // Each file starts with a comment line before [Connections].
    const std::string head = "; Saved by hand\r\n[Connections]\r\nNumConnections=";
    // In the first case [Notes] is printed before the connections, so the save places that section
    // ahead of them. In the second case Connection3 becomes Connection2 and ConnectionUser=bob
    // moves with it. In the third case the comment inside the renumbered section cannot stay, so
    // ".bak" is expected.
    const Case cases[] = {
        {"a comment, a key and a section of the person's",
         head + "2\r\n[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\nConnectionPort=2383\r\n"
                "ConnectionUser=alice\r\n[Connection2]\r\nConnectionName=Two\r\nConnectionHost=h2\r\n"
                "ConnectionPort=1\r\n[Notes]\r\nOwner=ops\r\n",
         "Notes.owner=ops\nConnection1.connectionuser=alice\nConnection2.connectionname=Two\n", false},
        {"a key of a connection numbered anew",
         head + "3\r\n[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\nConnectionPort=2383\r\n"
                "[Connection3]\r\nConnectionName=Three\r\nConnectionHost=h3\r\nConnectionUser=bob\r\n",
         "Connection2.connectionname=Three\nConnection2.connectionuser=bob\n", false},
        {"a comment inside a connection numbered anew",
         head + "3\r\n[Connection1]\r\nConnectionName=One\r\nConnectionHost=h1\r\nConnectionPort=2383\r\n"
                "[Connection3]\r\n; the old server\r\nConnectionName=Three\r\nConnectionHost=h3\r\n",
         "Connection2.connectionname=Three\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cbtest::TempDir dir;
        const std::string folder = dir.path().string() + "/";
        std::filesystem::copy_file(std::string(CB_SOURCE_DIR) + "/data/themes.ini", folder + "themes.ini");
        const std::string list = folder + "tavo_browser_connection_list.con";
        cbtest::writeFile(list, c.text);
        {
            // Read at start, saved as the main window saves it when it closes.
            TCubeBrowserConfig config(folder + "app.ini", folder);
            // The save rewrites the list even though nothing was changed.
            EXPECT_TRUE(config.SaveSettings());
        }
        const std::string saved = cbtest::readFile(list);
        // rfind at position 0 checks that the saved file still starts with the person's comment
        // line.
        EXPECT_EQ(saved.rfind("; Saved by hand\r\n", 0), 0u) << saved;
        std::string out;
        ASSERT_EQ(cbtest::runCommand("python3 -c \"import configparser,sys\n"
                                     "p=configparser.ConfigParser(comment_prefixes=(';',))\n"
                                     "p.read(sys.argv[1])\n"
                                     "for s in p.sections():\n"
                                     "  for k,v in p[s].items():\n"
                                     "    if (s,k) in (('Connection2','connectionname'),) or k not in "
                                     "('connectionname','connectionhost','connectionport','numconnections'):"
                                     " print(s+'.'+k+'='+v)\" '" +
                                         list + "'",
                                     &out),
                  0)
            << out;
        EXPECT_EQ(out, c.read) << saved;
        EXPECT_EQ(std::filesystem::exists(list + ".bak"), c.bak);
        if (c.bak) EXPECT_EQ(cbtest::readFile(list + ".bak"), c.text);
        // A later save (a connection added meanwhile) keeps them as well.
        TCubeBrowserConfig again(folder + "app.ini", folder);
        again.GetConnectionList()->Add({"Added", "a", 10});
        EXPECT_TRUE(again.SaveSettings());
        const std::string later = cbtest::readFile(list);
        // Each line of the person's own that survived the first save is still there after the
        // second, and no line that was dropped comes back.
        for (const std::string& line : {std::string("; Saved by hand"), std::string("[Notes]"),
                                        std::string("ConnectionUser=alice"), std::string("ConnectionUser=bob")})
            EXPECT_EQ(later.find(line) != std::string::npos, saved.find(line) != std::string::npos) << line;
        EXPECT_NE(later.find("ConnectionName=Added"), std::string::npos);
    }
}
