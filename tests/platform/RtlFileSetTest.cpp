// Sets of files replaced together (CommitSet) when more than one writer is at
// work in a folder: saves that each find the set of a killed process and
// finish it, sets committed at once, and a journal that is not whole. Each
// row ends with every file whole: the set's or the one before it, never a
// mix, and nothing a stopped save wrote is thrown away.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/ErrorLog.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/RtlTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace cb::rtl;
using rtltest::FolderEntries;

namespace {

pid_t DeadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

std::string BlockName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "b.%03d", i + 1);
    return name;
}

// What a process killed right after writing its journal leaves: the old
// blocks, the new ones in temporary files, the journal naming the steps.
// Returns the journal's name.
template <class Dir>
std::string LeaveKilledSet(const Dir& dir, pid_t pid, int blocks, const std::string& journalText = {}) {
    const std::string temp = ".b.001.tmp-" + std::to_string(pid) + "-";
    std::string steps = "cubebrowser-file-set 1\n";
    for (int i = 0; i < blocks; ++i) {
        char random[16];
        std::snprintf(random, sizeof random, "m%05d", i);
        cbtest::writeFile(dir.file(BlockName(i)), "old " + BlockName(i));
        cbtest::writeFile(dir.file(temp + random), "new " + BlockName(i));
        steps += "rename " + temp + random + " " + BlockName(i) + "\n";
    }
    steps += "end\n";
    const std::string journal = temp + "jjjjjj-set";
    cbtest::writeFile(dir.file(journal), journalText.empty() ? steps : journalText);
    return journal;
}

// Runs fn on n threads released together.
void AtOnce(int n, const std::function<void()>& fn) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&] {
            ++ready;
            while (ready.load() < n) std::this_thread::yield();
            fn();
        });
    for (auto& t : threads) t.join();
}

}  // namespace

// Several saves into the folder find the set a killed process left and each
// goes to finish it: one does, and none removes a member while another is
// renaming it.
TEST(RtlFileSet, SavesThatFindOneKilledSetFinishItWhole) {
    cbtest::SmallFileSystem dir(std::size_t(16) << 20);
    ASSERT_TRUE(dir.mounted()) << dir.error();
    constexpr int kBlocks = 64;
    std::vector<std::string> whole;
    for (int i = 0; i < kBlocks; ++i) whole.push_back(BlockName(i));
    const pid_t dead = DeadPid();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        LeaveKilledSet(dir, dead, kBlocks);
        AtOnce(4, [&] { RemoveStaleTempFiles(dir.file("b.001")); });
        ASSERT_EQ(FolderEntries(dir.path()), whole);
        for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(cbtest::readFile(dir.file(BlockName(i))), "new " + BlockName(i));
    }
}

// Two sets of the same names committed at once (two builds of one archive):
// the names hold one set or the other, whole.
TEST(RtlFileSet, SetsCommittedAtOnceEachGoInWhole) {
    // In memory: flushes cost nothing, so the two commits meet.
    cbtest::SmallFileSystem dir(std::size_t(16) << 20);
    ASSERT_TRUE(dir.mounted()) << dir.error();
    constexpr int kBlocks = 64;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::atomic<int> started{0}, prepared{0};
        AtOnce(2, [&] {
            const std::string tag = started++ == 0 ? "first " : "second ";
            std::vector<std::unique_ptr<TAtomicReplace>> set;
            for (int i = 0; i < kBlocks; ++i) {
                set.push_back(std::make_unique<TAtomicReplace>(dir.file(BlockName(i))));
                cbtest::writeFile(set.back()->TempName(), tag + BlockName(i));
            }
            ++prepared;
            while (prepared.load() < 2) std::this_thread::yield();
            CommitSet(set, {}, {});
        });
        ASSERT_EQ(FolderEntries(dir.path()).size(), std::size_t(kBlocks));
        const std::string first = cbtest::readFile(dir.file(BlockName(0)));
        const std::string tag = first.substr(0, first.find(' ') + 1);
        for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(cbtest::readFile(dir.file(BlockName(i))), tag + BlockName(i));
    }
}

// A journal that is not whole cannot say which steps are left: it is kept,
// and so is everything its process wrote, and the save that finds it says
// so (once); the other temporary files of the folder go as before.
TEST(RtlFileSet, ADamagedJournalIsKeptAndSaid) {
    const std::string whole = "cubebrowser-file-set 1\nrename X b.001\nrename Y b.002\nend\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"header only", "cubebrowser-file-set 1\n"},
        {"cut in a line", whole.substr(0, 40)},
        {"without its end", whole.substr(0, whole.size() - 4)},
        {"no journal of ours", "something else\n"},
    };
    std::vector<std::string> said;
    std::mutex saidLock;
    SetErrorSink([&](const std::string& where, const std::string& message) {
        std::lock_guard lock(saidLock);
        said.push_back(where + ": " + message);
    });
    const auto reset = OnScopeExit([] { SetErrorSink(nullptr); });
    const pid_t pid = DeadPid(), otherPid = DeadPid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cbtest::TempDir dir;
        said.clear();
        // An empty text would make LeaveKilledSet write a whole journal.
        const std::string journal = LeaveKilledSet(dir, pid, 2, c.text.empty() ? std::string(" ") : c.text);
        if (c.text.empty()) cbtest::writeFile(dir.file(journal), "");
        const std::string other = ".c.txt.tmp-" + std::to_string(otherPid) + "-zzzzzz";
        cbtest::writeFile(dir.file(other), "stale");
        const auto before = FolderEntries(dir.path());
        // Two saves into the folder: the second says nothing more.
        RemoveStaleTempFiles(dir.file("c.txt"));
        TAtomicReplace save(dir.file("c.txt"));
        save.Discard();
        auto kept = before;
        kept.erase(std::find(kept.begin(), kept.end(), other));
        EXPECT_EQ(FolderEntries(dir.path()), kept);
        EXPECT_EQ(cbtest::readFile(dir.file(".b.001.tmp-" + std::to_string(pid) + "-m00000")), "new b.001");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(dir.file(journal)), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("damaged"), std::string::npos) << said[0];
    }
}
