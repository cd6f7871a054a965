/*
 * Exercises the help subsystem at several levels: composing help paths, reading the compiled help
 * file both through chmlib directly and through TChmFile, refusing bad or damaged files, the help
 * window's navigation and messages, host return codes and error texts, an external viewer program,
 * the hook that takes over the application's help event, and the debug log. Tests that touch
 * process-wide hook state use the HelpHookState fixture, aliased as Help, so each starts from a
 * fresh state with warnings captured. The compiled file is read from the build output folder, and
 * kProgramTopics lists its topics in contents order.
 */
#include "extras/ChmFile.h"
#include "extras/HelpHook.h"
#include "extras/HelpWindow.h"

#include "HelpFixture.h"

#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <chm_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

using namespace cb::extras;

namespace {

// The help file is read from the build's output folder, so tests that open it need it compiled
// there first.
const std::string kHelpFile = std::string(CB_BIN_DIR) + "/help/Tavo.chm";

// Topics in the order the contents list gives them: ChmlibListsEveryTopic compares Contents() with
// this order index by index, and the window test expects one list row per entry.
const std::vector<std::string> kProgramTopics = {"introduction.htm", "grid view.htm",  "grid menu.htm",
                                                 "chart view.htm",   "left menu.htm",  "member selection.htm",
                                                 "publishing.htm",   "local cubes.htm"};

using Help = HelpHookState;

// chmlib enumeration callback: appends each unit's path to the vector passed as context and tells
// chmlib to continue, so after chm_enumerate the vector holds every path it visited.
int CollectPath(chmFile*, chmUnitInfo* ui, void* context) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(ui->path);
    return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

// The cases fix the composition rules: percent escapes are decoded (a%20b to a b), backslashes in
// the topic become slashes, the topic follows '::' with exactly one leading slash, a non-empty
// window follows '>', and blanks around each part are trimmed. Prefix 0 adds nothing, 1 adds
// mk:@MSITStore:, 2 adds ms-its:. A topic of %20 decodes to a blank, trims to empty and so leaves
// only file and window.
TEST(HelpPath, ComposedFromFileTopicAndWindow) {
    struct Case {
        const char *file, *topic, *window;
        int prefix;
        const char* path;
    } cases[] = {
        {"a%20b.chm", "dir\\page.htm", "main", 0, "a b.chm::/dir/page.htm>main"},
        {"a%20b.chm", "dir\\page.htm", "main", 1, "mk:@MSITStore:a b.chm::/dir/page.htm>main"},
        {"a.chm", "page.htm", "", 2, "ms-its:a.chm::/page.htm"},
        {"a.chm", "", "", 0, "a.chm"},
        {"", "page.htm", "", 0, "/page.htm"},
        {"  a.chm ", " /page.htm  ", "  ", 0, "a.chm::/page.htm"},
        {"/opt/app/help/Tavo.chm", "grid view.htm", "", 0, "/opt/app/help/Tavo.chm::/grid view.htm"},
        {"a.chm", "%20", "w", 0, "a.chm>w"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HHComposeHelpPath(c.file, c.topic, c.window, c.prefix), c.path) << c.file << " | " << c.topic;
}

// chmlib itself reads the file the build compiled: every topic is there
// and holds its page.
TEST(HelpFileBuilt, ChmlibListsEveryTopic) {
    // chm_open gives null when it cannot open the file; the assert stops the test before h is
    // used.
    chmFile* h = chm_open(kHelpFile.c_str());
    ASSERT_NE(h, nullptr) << kHelpFile;
    std::vector<std::string> paths;
    // Paths come back with a leading slash, such as /grid view.htm, which is why every lookup
    // below puts "/" before the topic.
    chm_enumerate(h, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectPath, &paths);
    for (const auto& topic : kProgramTopics) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), "/" + topic), paths.end()) << topic;
        chmUnitInfo ui{};
        // Resolving fills ui with the unit's length; the buffer is sized from it and the retrieve
        // must return exactly that many bytes, or the page was read short.
        ASSERT_EQ(chm_resolve_object(h, ("/" + topic).c_str(), &ui), CHM_RESOLVE_SUCCESS) << topic;
        std::string page(std::size_t(ui.length), '\0');
        ASSERT_EQ(chm_retrieve_object(h, &ui, reinterpret_cast<unsigned char*>(page.data()), 0, LONGINT64(ui.length)),
                  LONGINT64(ui.length));
        EXPECT_NE(page.find("<title>"), std::string::npos) << topic;
        // Links between topics name topics that are in the file.
        static const std::regex kHref("href=\"([^\"#:]+)\"");
        // The capture stops at a quote, '#' or ':', and the closing quote must follow at once, so
        // links with a scheme or an anchor never match; only plain topic names are checked against
        // the list.
        for (std::sregex_iterator it(page.begin(), page.end(), kHref), end; it != end; ++it)
            EXPECT_NE(std::find(kProgramTopics.begin(), kProgramTopics.end(), (*it)[1].str()), kProgramTopics.end())
                << topic << " links to " << (*it)[1].str();
    }
    chm_close(h);

    // The same file through the project's reader: Topics counts the topics, DefaultTopic names the
    // introduction, and Contents gives (title, file) pairs in kProgramTopics order, so contents[1]
    // pairs "Grid view" with grid view.htm.
    TChmFile ours(kHelpFile);
    EXPECT_EQ(ours.Topics().size(), kProgramTopics.size());
    EXPECT_EQ(ours.DefaultTopic(), "introduction.htm");
    const auto contents = ours.Contents();
    ASSERT_EQ(contents.size(), kProgramTopics.size());
    for (std::size_t i = 0; i < contents.size(); ++i) EXPECT_EQ(contents[i].second, kProgramTopics[i]);
    EXPECT_EQ(contents[1].first, "Grid view");
    // An absent topic yields an empty optional, not an exception.
    EXPECT_FALSE(ours.Read("nothing.htm").has_value());
}

TEST(HelpFileBuilt, BadFilesGiveClearErrors) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("junk.chm"), "not a help file at all");
    struct Case {
        std::string file, message;
    } cases[] = {
        {dir.file("missing.chm"), "was not found"},
        {dir.file("junk.chm"), "is not a valid help file"},
        {dir.path().string(), "was not found"},
    };
    // Each file must make the constructor throw EChmError whose text contains the case's phrase;
    // reaching ADD_FAILURE means the constructor returned. A folder given as the file is reported
    // as not found, like a missing path.
    for (const auto& c : cases) {
        try {
            TChmFile f(c.file);
            ADD_FAILURE() << c.file;
        } catch (const EChmError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// chmlib trusts a help file's tables (it allocates the sizes they give and
// follows their links): damaged ones are refused before it reads them.
TEST(HelpFileBuilt, DamagedTablesAreRefusedBeforeChmlibReadsThem) {
    // The built file's bytes; every case damages its own copy, so one case's change never reaches
    // the next.
    const std::string good = cbtest::readFile(kHelpFile);
    // Writes v little-endian: 0xC0000000 at offset a puts bytes 00 00 00 C0 at a to a+3.
    const auto le32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char(v >> (8 * i));
    };
    // Reads eight bytes of good little-endian, last byte first: bytes 10 00 00 00 00 00 00 00 give
    // 16.
    const auto at64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(good[at + std::size_t(i)]);
        return std::size_t(v);
    };
    // The value stored at byte 72 is taken as the directory's start and the first listing chunk as
    // 0x54 past it; the PMGL check confirms the layout was read as expected before anything is
    // damaged.
    const std::size_t directory = at64(72), firstChunk = directory + 0x54;
    ASSERT_EQ(good.substr(firstChunk, 4), "PMGL");
    // The reset table's entry: its name, then section, offset and length.
    std::size_t entry = good.find("InstanceData/ResetTable", directory);
    ASSERT_NE(entry, std::string::npos);
    // Skips the 23 characters of "InstanceData/ResetTable" so entry points at the first of the
    // three encoded numbers.
    entry += 23;
    std::uint64_t fields[3] = {};
    // Each field is a run of 7-bit groups, most significant first, with the top bit set on every
    // byte but the last: bytes 81 05 give (1 << 7) | 5 = 133.
    for (auto& f : fields) {
        unsigned char b = 0x80;
        while (b & 0x80) {
            b = static_cast<unsigned char>(good[entry++]);
            f = (f << 7) | (b & 0x7F);
        }
    }
    // The reset table's file position is the base stored at byte 88 plus the entry's offset field;
    // fields[0] and fields[2] are decoded only to keep the reading in step.
    const std::size_t resetTable = at64(88) + std::size_t(fields[1]);
    // Each case changes one stored value and names a phrase the refusal text must contain.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* message;
    } cases[] = {
        {"a listing chunk that links to itself", [&](std::string& s) { le32(s, firstChunk + 16, 0); }, "circle"},
        {"a chunk length of 3 GB", [&](std::string& s) { le32(s, directory + 16, 0xC0000000u); }, "do not fit"},
        {"an LZX block length of 1 GB", [&](std::string& s) { le32(s, resetTable + 32, 0x40000000u); },
         "compressed section"},
    };
    cbtest::TempDir dir;
    for (const Case& c : cases) {
        // A fresh copy per case written over the same bad.chm, so only one damage is present at a
        // time.
        std::string bytes = good;
        c.damage(bytes);
        cbtest::writeFile(dir.file("bad.chm"), bytes);
        try {
            TChmFile f(dir.file("bad.chm"));
            ADD_FAILURE() << c.what << " was read";
        } catch (const EChmError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // The undamaged bytes written the same way still open with every topic, so the refusals come
    // from the damage and not from copying the file.
    cbtest::writeFile(dir.file("good.chm"), good);
    EXPECT_EQ(TChmFile(dir.file("good.chm")).Topics().size(), kProgramTopics.size());
}

TEST_F(Help, WindowShowsTopicsFollowsLinksAndTellsWhatIsMissing) {
    // With the hhkApi host the topic is shown in the program's own THelpWindow, which HHHelpWindow
    // then returns.
    ASSERT_EQ(HHHelpTopic(kHelpFile, "grid view.htm", "", hhkApi), HH_CODE_OK);
    THelpWindow* w = HHHelpWindow();
    ASSERT_NE(w, nullptr);
    // Waiting for exposure makes the visibility checks and grabs below see a window that has
    // really been shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(w->isVisible());
    // The current topic carries the leading slash the path composer adds.
    EXPECT_EQ(w->CurrentTopic(), "/grid view.htm");
    EXPECT_NE(w->PageText().find("The grid view shows the current view of the cube"), std::string::npos);
    EXPECT_EQ(w->windowTitle().toStdString(), "Help - Grid view");
    ASSERT_EQ(w->TopicList()->count(), int(kProgramTopics.size()));
    EXPECT_EQ(w->TopicList()->item(0)->text().toStdString(), "Introduction");
    ASSERT_NE(w->TopicList()->currentItem(), nullptr);
    EXPECT_EQ(w->TopicList()->currentItem()->text().toStdString(), "Grid view");

    // Creating the folder first lets the save succeed in a fresh build tree.
    std::filesystem::create_directories(std::string(CB_BIN_DIR) + "/../screenshots");
    w->grab().save(QString(CB_BIN_DIR) + "/../screenshots/help_window.png");

    // A click on a link of the page opens the other topic.
    QTextBrowser* b = w->Browser();
    // Clicks on the link text itself: find selects the words, the cursor is scrolled into view so
    // the point lies inside the viewport, and a position three characters into the selection keeps
    // the click inside the link rather than on its edge.
    QTextCursor link = b->document()->find("member selection");
    ASSERT_FALSE(link.isNull());
    b->setTextCursor(link);
    b->ensureCursorVisible();
    QTextCursor mid(link);
    mid.setPosition(link.selectionStart() + 3);
    const QPoint at = b->cursorRect(mid).center();
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w->CurrentTopic(), "/member selection.htm");
    EXPECT_NE(w->PageText().find("chooses the members of one dimension"), std::string::npos);

    // Back returns to the first page; a link followed by name works too.
    b->backward();
    EXPECT_EQ(w->CurrentTopic(), "/grid view.htm");
    // FollowLink takes the topic name as it stands in an href and reports whether it opened.
    EXPECT_TRUE(w->FollowLink("chart view.htm"));
    EXPECT_EQ(w->CurrentTopic(), "/chart view.htm");

    // The topic list opens a topic.
    QListWidget* list = w->TopicList();
    // Clicks the row's centre in viewport coordinates; if no row were named "Local cubes" nothing
    // is clicked and the check below fails.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "Local cubes") {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
        }
    EXPECT_EQ(w->CurrentTopic(), "/local cubes.htm");

    // A missing topic and a missing file give a message in the window, and
    // the same window is reused.
    EXPECT_EQ(HHHelpTopic(kHelpFile, "no such page.htm", "", hhkApi), HH_CODE_OK);
    EXPECT_EQ(HHHelpWindow(), w);
    // A missing topic still returns HH_CODE_OK: the same window shows a message page, CurrentTopic
    // becomes empty, and the message quotes the topic with its slash and the full file path.
    EXPECT_EQ(w->CurrentTopic(), "");
    EXPECT_EQ(w->Message(), "The topic \"/no such page.htm\" is not in the help file \"" + kHelpFile + "\".");
    EXPECT_NE(w->PageText().find("no such page.htm"), std::string::npos);
    w->grab().save(QString(CB_BIN_DIR) + "/../screenshots/help_window_missing_topic.png");

    // The code is not checked here; the window's message names the missing file with its full
    // path.
    HHHelpTopic(dir.file("gone.chm"), "grid view.htm", "", hhkApi);
    EXPECT_EQ(w->Message(), "The help file \"" + dir.file("gone.chm") + "\" was not found.");

    // An empty topic opens the file's default topic.
    HHHelpTopic(kHelpFile, "", "", hhkApi);
    // An empty topic composes to the bare file path, which the window opens at the file's default
    // topic.
    EXPECT_EQ(w->CurrentTopic(), "/introduction.htm");
    // None of these failures went to the warning box: the window reports them on its page.
    EXPECT_TRUE(warnings.empty());

    HHCloseAll();
    EXPECT_EQ(HHHelpWindow(), nullptr);
}

// With hhInstalled false every host reports not installed; with it true hhkKeyHH and hhkHH report
// their viewer missing, as the fixture's program folder holds neither program, and host 7 returns
// HH_CODE_OK yet opens no window.
TEST_F(Help, CodesOfTheHosts) {
    struct Case {
        bool installed;
        int host;
        int code;
    } cases[] = {
        {false, hhkApi, HH_CODE_NOT_INSTALLED}, {false, hhkKeyHH, HH_CODE_NOT_INSTALLED},
        {false, hhkHH, HH_CODE_NOT_INSTALLED},  {true, hhkKeyHH, HH_CODE_NO_KEYHH},
        {true, hhkHH, HH_CODE_NO_HH},           {true, 7, HH_CODE_OK},
    };
    for (const auto& c : cases) {
        // hhInstalled lives in the process-wide state the fixture resets, so changing it here does
        // not reach other tests.
        HHState().hhInstalled = c.installed;
        EXPECT_EQ(HHHelpTopic(kHelpFile, "grid view.htm", "", c.host), c.code) << c.host;
        EXPECT_EQ(HHHelpContext(kHelpFile, 12, "", c.host), c.code) << c.host;
    }
    EXPECT_EQ(HHHelpWindow(), nullptr);
    EXPECT_TRUE(warnings.empty());  // only the hook's context display warns

    // Codes 1, 2 and 3 have fixed texts, any other non-zero code gets the generic text, and code 0
    // shows nothing.
    const std::pair<int, const char*> texts[] = {
        {1, "MS Html Help is not installed on this PC."},
        {2, "System file KeyHH.EXE was not found in the Windows folder."},
        {3, "System file HH.EXE was not found in the Windows folder."},
        {9, "Unknown error returned by HHHelpContext"},
    };
    for (const auto& [code, text] : texts) {
        HHShowError(code);
        EXPECT_EQ(warnings.back(), text);
    }
    warnings.clear();
    HHShowError(0);
    EXPECT_TRUE(warnings.empty());
}

// A viewer program beside the program is started with the help path.
TEST_F(Help, ViewerProgramGetsThePath) {
    const std::string out = dir.file("args.txt");
    // The script writes its arguments, each followed by '|', to a temporary file and renames it to
    // args.txt, so the file appears only once complete.
    cbtest::writeFile(dir.file("HH.EXE"),
                      "#!/bin/sh\nprintf '%s|' \"$@\" > " + out + ".tmp && mv " + out + ".tmp " + out + "\n");
    // owner_all includes execute permission, so the script can be started.
    std::filesystem::permissions(dir.file("HH.EXE"), std::filesystem::perms::owner_all);
    EXPECT_EQ(HHHelpContext("a.chm", 42, "", hhkHH), HH_CODE_OK);
    // The viewer runs as its own process, so the test polls up to 200 times 10 ms, about two
    // seconds, for the file.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i) QTest::qWait(10);
    // A context request to hhkHH passes -mapid, the id, and the file with the mk:@MSITStore:
    // prefix.
    EXPECT_EQ(cbtest::readFile(out), "-mapid|42|mk:@MSITStore:a.chm|");
    EXPECT_TRUE(warnings.empty());

    // A viewer that cannot be started is told in a warning box; the code
    // still says that the request was handed on.
    cbtest::writeFile(dir.file("KeyHH.EXE"), "not a program");
    // rfind with position 0 tests that the warning starts with the call text: the -win switch, the
    // composed path, then the error.
    EXPECT_EQ(HHHelpTopic("a.chm", "p.htm", "", hhkKeyHH), HH_CODE_OK);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(
                  "Function ShellExecute(" + dir.file("KeyHH.EXE") + ", -win a.chm::/p.htm)\nReturned: [Error:", 0),
              0u)
        << warnings[0];
}

TEST_F(Help, HookTakesOverTheHelpEventAndPutsTheOldOneBack) {
    int previousCalls = 0;
    // The handler in place before the hook counts its calls and returns false, showing when a
    // command reaches it.
    ApplicationHelpEvent() = [&](unsigned, std::intptr_t, bool&) { return ++previousCalls, false; };
    {
        // The hook replaces ApplicationHelpEvent for its lifetime and puts the previous handler
        // back when destroyed.
        THookHelpSystem hook(kHelpFile, "", hhkApi);
        std::vector<int> contexts;
        hook.ContextProc = [&](int c) { contexts.push_back(c); };
        std::vector<std::tuple<int, int, int>> popups;
        hook.PopupContextProc = [&](int c, int x, int y) { popups.emplace_back(c, x, y); };

        bool callHelp = true;
        // The popup position is packed in the data: low 16 bits give x = 5, and the high 16 bits
        // 0xFFFF read as signed give y = -1. The hook answers this command itself, returning true
        // and clearing callHelp.
        EXPECT_TRUE(hook.HelpHook(HELP_SETPOPUP_POS, std::intptr_t(0xFFFF0005u), callHelp));
        EXPECT_FALSE(callHelp);
        EXPECT_EQ(hook.PopupX(), 5);
        EXPECT_EQ(hook.PopupY(), -1);
        // HELP_CONTEXT reaches ContextProc and HELP_CONTEXTPOPUP reaches PopupContextProc with the
        // stored popup position, each once.
        EXPECT_TRUE(ApplicationHelpCommand(HELP_CONTEXT, 17));
        EXPECT_TRUE(ApplicationHelpCommand(HELP_CONTEXTPOPUP, 18));
        EXPECT_EQ(contexts, std::vector<int>{17});
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0], std::make_tuple(18, 5, -1));
        // Other commands, an unknown 999 among them, are still answered true, but callHelp set
        // true hands them on to normal help.
        for (unsigned other : {unsigned(HELP_QUIT), unsigned(HELP_FINDER), unsigned(HELP_KEY), 999u}) {
            callHelp = false;
            EXPECT_TRUE(hook.HelpHook(other, 0, callHelp));
            EXPECT_TRUE(callHelp) << other;
        }

        // Without the procedures a context request shows the help file; a
        // failure is told in a warning box.
        hook.ContextProc = nullptr;
        // Without ContextProc the hook displays the help file itself, opening the window at the
        // default topic.
        ApplicationHelpCommand(HELP_CONTEXT, 3);
        ASSERT_NE(HHHelpWindow(), nullptr);
        EXPECT_EQ(HHHelpWindow()->CurrentTopic(), "/introduction.htm");
        // With help marked not installed the same request fails and the hook shows HHShowError's
        // text in the warning box.
        HHState().hhInstalled = false;
        ApplicationHelpCommand(HELP_CONTEXT, 3);
        EXPECT_EQ(warnings, std::vector<std::string>{"MS Html Help is not installed on this PC."});
    }
    // After the hook is gone the window is closed and the old handler answers again: it returns
    // false, and previousCalls is 1 because nothing sent while the hook lived reached it.
    EXPECT_EQ(HHHelpWindow(), nullptr);  // the API host's hook closes the help
    EXPECT_FALSE(ApplicationHelpCommand(HELP_CONTEXT, 1));
    EXPECT_EQ(previousCalls, 1);
}

// Hooks made one after another and freed in every order: a help command
// always reaches the newest hook still alive, else the handler from before
// the first; none answers from a hook that went. Each hook sets the popup
// position it is sent, so a freed one would be written into.
TEST_F(Help, HooksFreedInAnyOrderLeaveTheNewestOneAnswering) {
    // All six orders of freeing three hooks, plus one run with two hooks.
    std::vector<std::vector<int>> orders;
    std::vector<int> order{0, 1, 2};
    do orders.push_back(order);
    while (std::next_permutation(order.begin(), order.end()));
    orders.push_back({1, 0});  // two hooks, the older freed first
    for (const auto& freeing : orders) {
        std::string trace;
        for (int i : freeing) trace += std::to_string(i);
        SCOPED_TRACE("freed in the order " + trace);
        std::vector<int> answered;
        // Set anew for every order, since it captures this iteration's answered vector; it records
        // -1.
        ApplicationHelpEvent() = [&](unsigned, std::intptr_t, bool&) { return answered.push_back(-1), false; };
        // The two-element order runs with two hooks, every other order with three.
        const int count = int(freeing.size() == 2 ? 2 : 3);
        std::vector<std::unique_ptr<THookHelpSystem>> hooks;
        for (int i = 0; i < count; ++i) {
            hooks.push_back(std::make_unique<THookHelpSystem>(kHelpFile, "", hhkKeyHH));
            // Each hook records its own index, so answered shows which hook took the request.
            hooks.back()->ContextProc = [&answered, i](int) { answered.push_back(i); };
        }
        for (int gone : freeing) {
            hooks[std::size_t(gone)].reset();
            // The highest index still alive is the newest hook, the one expected to answer.
            int newest = -1;
            for (int i = 0; i < count; ++i)
                if (hooks[std::size_t(i)]) newest = i;
            answered.clear();
            // 0x00070003 gives x = 3 and y = 7; only the newest live hook must store y = 7.
            ApplicationHelpCommand(HELP_SETPOPUP_POS, 0x00070003);
            ApplicationHelpCommand(HELP_CONTEXT, 5);
            // With every hook gone both commands reach the old handler, giving -1 twice; with a
            // hook alive only HELP_CONTEXT is recorded, since the popup position is answered by
            // the hook without calling ContextProc.
            EXPECT_EQ(answered, (newest < 0 ? std::vector<int>{-1, -1} : std::vector<int>{newest})) << "after " << gone;
            if (newest >= 0) {
                EXPECT_EQ(hooks[std::size_t(newest)]->PopupY(), 7);
            }
        }
    }
}

TEST_F(Help, DebugLogLines) {
    // After the fixture's setup with only the program name, debug is off and HHLogLine writes no
    // file.
    EXPECT_FALSE(HHState().Debug);
    HHLogLine("not written");
    EXPECT_FALSE(std::filesystem::exists(HHLogFileName()));

    // A stale log in the program's folder must be replaced when debug starts: the header below may
    // not contain it.
    cbtest::writeFile(dir.file("HHDebug.txt"), "old log\n");
    // /DEBUG among the arguments turns debug on; the log file lies beside the program.
    HHSetupState({"prog", "x", "/DEBUG"}, dir.file("prog"));
    EXPECT_TRUE(HHState().Debug);
    EXPECT_EQ(HHLogFileName(), dir.file("HHDebug.txt"));
    // The header starts with "Filename:", lists the arguments after the program name joined by " |
    // ", the decimal separator, the Qt version in two forms, and a rule of 79 '='.
    const std::string header = cbtest::readFile(HHLogFileName());
    EXPECT_EQ(header.find("old log"), std::string::npos);
    EXPECT_EQ(header.rfind("Filename:", 0), 0u);
    EXPECT_NE(header.find("Cmdline Param(s) =  \tx | /DEBUG\n"), std::string::npos);
    EXPECT_NE(header.find("\nDecimalSeparator:      \t.\n"), std::string::npos) << header;
    EXPECT_NE(header.find("\n_hhVerStr =         \t" + std::string(qVersion()) + ".0\n_hhFriendlyVerStr = \tQt " +
                          qVersion() + "\n"),
              std::string::npos)
        << header;
    EXPECT_NE(header.find("\n" + std::string(79, '=') + "\n"), std::string::npos);

    std::filesystem::remove(HHLogFileName());
    // '-' and '=' each write a 79-character rule, a leading '!' writes the rest with no time, "-x"
    // is written as x with no time, and an empty or ordinary line gets a time and three blanks
    // before it.
    for (const char* line : {"-", "=", "!plain", "", "ShowTopic(\"a\", 0)", "-x"}) HHLogLine(line);
    const std::string log = cbtest::readFile(HHLogFileName());
    static const std::regex kExpected("-{79}\n={79}\nplain\n\\S.*   \n\\S.*   ShowTopic\\(\"a\", 0\\)\nx\n");
    EXPECT_TRUE(std::regex_match(log, kExpected)) << log;

    // "debug.debug" beside the program turns it on without arguments.
    HHSetupState({"prog"}, dir.file("prog"));
    EXPECT_FALSE(HHState().Debug);
    cbtest::writeFile(dir.file("debug.debug"), "");
    // With debug.debug present debug is on again, here with -debugx among the arguments.
    HHSetupState({"prog", "-debugx"}, dir.file("prog"));
    EXPECT_TRUE(HHState().Debug);
}

TEST(HelpErrors, LastErrorTexts) {
    const std::pair<int, const char*> cases[] = {
        {2, "[Error:2] File Not Found"},
        {33, "[Error:33] File In Use"},
        {112, "[Error:112] Disk Full"},
        {1393, "[Error:1393] Corrupt File Or Disk"},
        {1151, "[Error:1151] Not A Windows Or MSDos Program"},
        {77, "[Error:77] General Failure"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(HHLastErrorText(code), text);
    EXPECT_EQ(HelpCommandText(3), "3 (HELP_INDEX or HELP_CONTENTS)");
    EXPECT_EQ(HelpCommandText(14), "14 (?"
                                   "?)");
}

// Help files of other makers: without a contents file the list holds the
// pages' titles; a broken contents file gives what can be read of it.
TEST(HelpFileBuilt, ContentsOfOtherHelpFiles) {
    cbtest::TempDir dir;
    // a.htm's title has blanks and a line break and is expected collapsed to "Alpha page"; b.htm
    // has no title, so its file name is listed.
    cbtest::writeFile(dir.file("a.htm"), "<html><head><title> Alpha\n page </title></head><body>A</body></html>");
    cbtest::writeFile(dir.file("b.htm"), "<html><body>B</body></html>");
    // One complete entry for b.htm, then the text stops inside an unfinished object; the list is
    // expected to hold only b.htm.
    cbtest::writeFile(dir.file("broken.hhc"),
                      "<ul><li><OBJECT type=\"text/sitemap\">\n<param name=\"Local\" "
                      "value=\"b.htm\"><param name=Name value=x>\n<li><object><param name=\"Name\"");
    struct Case {
        const char* contents;
        std::vector<std::string> names;
    } cases[] = {
        {"", {"Alpha page", "b.htm"}},
        {"broken.hhc", {"b.htm"}},
    };
    for (const auto& c : cases) {
        std::string project = "[OPTIONS]\nCompiled file=t.chm\n";
        // A "Contents file" line is written only when the case names one.
        if (*c.contents) project += std::string("Contents file=") + c.contents + "\n";
        project += "[FILES]\na.htm\nb.htm\n";
        cbtest::writeFile(dir.file("t.hhp"), project);
        // Removing the old output keeps a failed compile from leaving the previous case's file to
        // be read.
        std::filesystem::remove(dir.file("t.chm"));
        // The compile must exit with 0 before the window reads its output.
        ASSERT_EQ(cbtest::runCommand("cd '" + dir.path().string() +
                                     "' && /usr/bin/chmcmd --no-html-scan t.hhp >/dev/null 2>&1"),
                  0);
        // A window made directly, outside the hook, shows a.htm and builds its list from the
        // file's contents.
        THelpWindow w;
        w.ShowTopic(dir.file("t.chm"), "a.htm");
        EXPECT_NE(w.PageText().find("A"), std::string::npos);
        std::vector<std::string> names;
        for (int i = 0; i < w.TopicList()->count(); ++i) names.push_back(w.TopicList()->item(i)->text().toStdString());
        EXPECT_EQ(names, c.names) << c.contents;
    }
}

// With the debug switch on, every call of the hook's life writes its line:
// the hook made, a context request handed to it, the display and its code,
// the failure told, a topic shown, the hook freed. Each line has the time
// and three blanks in front.
TEST_F(Help, TheLogFollowsEveryCall) {
    // The switch is accepted as -Debug as well as /DEBUG.
    HHSetupState({"prog", "-Debug"}, dir.file("prog"));
    ASSERT_TRUE(HHState().Debug);
    // The header written at setup is removed so the log holds only lines from the block below.
    std::filesystem::remove(HHLogFileName());
    {
        // With no KeyHH.EXE in the program folder each display through hhkKeyHH returns 2, which
        // the log shows as "returned - 2".
        THookHelpSystem hook("a.chm", "w", hhkKeyHH);
        ApplicationHelpCommand(HELP_CONTEXT, 12);
        HHHelpTopic("a.chm", "dir\\p.htm", "", hhkKeyHH);
        ApplicationHelpCommand(HELP_SETPOPUP_POS, 0x00020001);
        ApplicationHelpCommand(HELP_FINDER, 0);
    }
    std::vector<std::string> lines;
    const std::string log = cbtest::readFile(HHLogFileName());
    // Splits the log at newlines; each line must have a time and then three blanks, which are cut
    // off so only the messages are compared.
    for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = log.substr(at, end - at);
        const auto blanks = line.find("   ");
        ASSERT_NE(blanks, std::string::npos) << line;
        EXPECT_NE(blanks, 0u) << "no time in front: " << line;
        lines.push_back(line.substr(blanks + 3));
    }
    const std::vector<std::string> expected = {
        "THookHelpSystem.Create(\"a.chm\",\"w\", 1)",
        "THookHelpSystem.HelpHook(1 (HELP_CONTEXT), 12)",
        "HHHelpContext(\"a.chm\", 12, \"w\", 1)",
        "ShowContext(\"a.chm>w\", 1)",
        "  returned - 2",
        "HHShowError(2), \"System file KeyHH.EXE was not found in the Windows folder.\"",
        "HHHelpContext(\"a.chm\", dir\\p.htm, \"\", 1)",
        "ShowTopic(\"a.chm::/dir/p.htm\", 1)",
        "  returned - 2",
        "THookHelpSystem.HelpHook(13 (HELP_SETPOPUP_POS), 131073)",
        "THookHelpSystem.HelpHook(11 (HELP_FINDER), 0)",
        "THookHelpSystem.Destroy",
    };
    EXPECT_EQ(lines, expected) << log;
    // Only the hook's context request shows a warning; the direct HHHelpTopic call only returns
    // its code.
    EXPECT_EQ(warnings, std::vector<std::string>{"System file KeyHH.EXE was not found in the Windows folder."});
}
