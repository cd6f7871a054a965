// What the help hook takes at the ends of what it accepts: help paths,
// topics, context numbers, host kinds, help commands and their data, and the
// folder probed for the log.
#include "extras/HelpHook.h"
#include "extras/HelpWindow.h"

#include "HelpFixture.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

using namespace cb::extras;
namespace fs = std::filesystem;

namespace {

const std::string kHelpFile = std::string(CB_BIN_DIR) + "/help/Tavo.chm";

using HelpDoors = HelpHookState;

// Probing a folder for the log never touches a file already there under the
// probe's name, nor what a link of that name points at.
TEST_F(HelpDoors, ProbingAFolderKeepsWhatIsThere) {
    const std::string probe = dir.file("$_Temp_$.$$$");
    cbtest::writeFile(probe, "someone's");
    EXPECT_TRUE(HHDirWritable(dir.path().string()));
    EXPECT_EQ(cbtest::readFile(probe), "someone's");
    fs::remove(probe);
    const std::string target = dir.file("target.txt");
    cbtest::writeFile(target, "kept");
    fs::create_symlink(target, probe);
    EXPECT_TRUE(HHDirWritable(dir.path().string() + "///"));
    EXPECT_EQ(cbtest::readFile(target), "kept");
    EXPECT_TRUE(fs::is_symlink(probe));
    fs::remove(probe);
    EXPECT_TRUE(HHDirWritable(dir.path().string()));
    EXPECT_FALSE(fs::exists(probe));
    EXPECT_FALSE(HHDirWritable(dir.file("missing")));
}

// The log in a shared folder: a link put there under its name (before the
// header or after it) is not written through, and a pipe is not waited on.
TEST_F(HelpDoors, TheLogIsWrittenOnlyAsAFileOfItsOwn) {
    const std::string target = dir.file("target.txt");
    const std::string log = dir.file("HHDebug.txt");
    cbtest::writeFile(target, "kept");
    fs::create_symlink(target, log);
    HHSetupState({"prog", "/debug"}, dir.file("prog"));
    ASSERT_EQ(HHLogFileName(), log);
    EXPECT_FALSE(fs::is_symlink(log));
    EXPECT_NE(cbtest::readFile(log).find("Filename:"), std::string::npos);
    // Put in place between the header and a line.
    fs::remove(log);
    fs::create_symlink(target, log);
    HHLogLine("ShowTopic(\"secret\", 0)");
    EXPECT_EQ(cbtest::readFile(target), "kept");
    EXPECT_TRUE(fs::is_symlink(log));
    fs::remove(log);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    HHLogLine("not waited on");
    fs::remove(log);
    HHLogLine("written");
    EXPECT_NE(cbtest::readFile(log).find("   written\n"), std::string::npos);
    EXPECT_EQ(fs::status(log).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(HelpDoors, PathsAtTheEnds) {
    const std::string big(1 << 20, 'a');
    // Escaped blanks by the million are replaced in one pass.
    std::string blanks;
    for (int i = 0; i < 1 << 20; ++i) blanks += "%20";
    const struct {
        std::string file, topic, window;
        int prefix;
        std::string path;
    } cases[] = {
        {"", "", "", 0, ""},
        {"   ", "%20%20", " ", 0, ""},
        {"", "", "w", 0, ">w"},
        {"f.chm", "\\", "", 0, "f.chm::/"},
        {"f.chm", "//x", "", 0, "f.chm:://x"},
        {"f.chm", "", "", INT_MIN, "f.chm"},
        {"f.chm", "", "", INT_MAX, "f.chm"},
        {"f.chm", "", "", 2, "ms-its:f.chm"},
        {"f.chm", big, "", 0, "f.chm::/" + big},
        {blanks + "f.chm", blanks + "x%20y" + blanks, blanks, 0, "f.chm::/x y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HHComposeHelpPath(c.file, c.topic, c.window, c.prefix), c.path) << c.file << "|" << c.prefix;
}

TEST_F(HelpDoors, HostsContextsAndTopicsAtTheEnds) {
    for (int host : {INT_MIN, -1, 3, INT_MAX}) {
        EXPECT_EQ(HHHelpTopic(kHelpFile, "grid view.htm", "", host), HH_CODE_OK) << host;
        EXPECT_EQ(HHHelpContext(kHelpFile, INT_MIN, "", host), HH_CODE_OK) << host;
    }
    EXPECT_EQ(HHHelpWindow(), nullptr);
    // Topics the file does not hold, and context numbers at the ends, show
    // the help window without a fault.
    for (const std::string& topic : {std::string("missing.htm"), std::string("../../etc/passwd"),
                                     std::string(70000, 'x'), std::string("\x01\xff", 2)})
        EXPECT_EQ(HHHelpTopic(kHelpFile, topic, "", hhkApi), HH_CODE_OK) << topic.size();
    for (int context : {INT_MIN, -1, 0, INT_MAX}) EXPECT_EQ(HHHelpContext(kHelpFile, context, "", hhkApi), HH_CODE_OK);
    ASSERT_NE(HHHelpWindow(), nullptr);
    ASSERT_FALSE(HHHelpWindow()->grab().toImage().isNull());
    EXPECT_TRUE(warnings.empty());
    for (int code : {INT_MIN, -1, 4, INT_MAX}) EXPECT_EQ(HHErrorText(code), "Unknown error returned by HHHelpContext");
    for (int error : {INT_MIN, -1, 0, INT_MAX})
        EXPECT_NE(HHLastErrorText(error).find("General Failure"), std::string::npos);
}

TEST_F(HelpDoors, CommandDataAtTheEnds) {
    THookHelpSystem hook(kHelpFile, "", hhkApi);
    std::vector<int> contexts;
    hook.ContextProc = [&](int c) { contexts.push_back(c); };
    const struct {
        std::intptr_t data;
        int x, y;
    } points[] = {
        {0, 0, 0}, {-1, -1, -1}, {INTPTR_MIN, 0, 0}, {INTPTR_MAX, -1, -1}, {std::intptr_t(0x7FFF8000), -32768, 32767},
    };
    for (const auto& p : points) {
        bool callHelp = true;
        EXPECT_TRUE(hook.HelpHook(HELP_SETPOPUP_POS, p.data, callHelp));
        EXPECT_FALSE(callHelp);
        EXPECT_EQ(hook.PopupX(), p.x) << p.data;
        EXPECT_EQ(hook.PopupY(), p.y) << p.data;
    }
    for (std::intptr_t data : {std::intptr_t(INT_MIN), std::intptr_t(-1), std::intptr_t(INT_MAX)})
        EXPECT_TRUE(ApplicationHelpCommand(HELP_CONTEXT, data));
    EXPECT_EQ(contexts, (std::vector<int>{INT_MIN, -1, INT_MAX}));
    for (unsigned command : {0u, 14u, 256u, UINT_MAX}) {
        bool callHelp = false;
        EXPECT_TRUE(hook.HelpHook(command, 0, callHelp));
        EXPECT_TRUE(callHelp) << command;
        EXPECT_EQ(HelpCommandText(command), std::to_string(command) + " (\?\?)");
    }
}

// A context procedure may free the hook that calls it, and with it the
// procedure itself: what the procedure holds stays until it returns, and a
// later help request reaches the handler from before the hook.
TEST_F(HelpDoors, AProcedureThatFreesItsHookRunsToItsEnd) {
    for (unsigned command : {unsigned(HELP_CONTEXT), unsigned(HELP_CONTEXTPOPUP)}) {
        SCOPED_TRACE(command);
        int before = 0;
        ApplicationHelpEvent() = [&](unsigned, std::intptr_t, bool&) { return ++before, false; };
        auto hook = std::make_unique<THookHelpSystem>(kHelpFile, "", hhkKeyHH);
        std::string seen;
        const std::string held(200, 'h');  // on the heap, as a procedure's own state is
        const auto freeThenRead = [&hook, &seen, held] {
            hook.reset();
            seen = held;
        };
        hook->ContextProc = [freeThenRead](int) { freeThenRead(); };
        hook->PopupContextProc = [freeThenRead](int, int, int) { freeThenRead(); };
        EXPECT_TRUE(ApplicationHelpCommand(command, 7));
        EXPECT_EQ(hook, nullptr);
        EXPECT_EQ(seen, held);
        EXPECT_FALSE(ApplicationHelpCommand(HELP_CONTEXT, 7));
        EXPECT_EQ(before, 1);
    }
}

}  // namespace
