// Each event of the upgrade component, fired by a check against the
// loopback server, with a handler that frees the component (as closing the
// window that owns it does). Nothing more of the upgrade runs, no event
// follows, what it downloaded is removed, a reference to it reads null from
// the moment it is freed and no worker is left running. Faults show under
// the sanitizers.
#include "tests/upgrade/UpgradeFixture.h"

namespace cb::upgrade::test {
namespace {

std::string Listing(const std::string& path, bool withSum = true) {
    return "#date=3/1/2004\n#message={New}\n#url=" + NetServer().Url(path) + "\n" +
           (withSum ? "#sha256=" + Sha("content of a.bin") + "\n" : "");
}

}  // namespace

TEST(UpgraderFreedFromItsEvents, EachEventsHandlerFreesTheComponent) {
    using TFree = std::function<void()>;
    struct TCase {
        const char* Event;
        std::function<void(TNetUpgrader&, TFree)> Hook;
        std::function<void(TFixture&)> Run;
        bool Kept = false;  // a failed hand-over keeps the downloads for another try
    };
    const auto newer = [](TFixture& f) { f.Run(Listing("/files/a.bin")); };
    const std::vector<TCase> cases = {
        {"OnNoUpdateAvailable", [](TNetUpgrader& u, TFree free) { u.OnNoUpdateAvailable = [free](auto&) { free(); }; },
         [](TFixture& f) { f.Run("#date=1/1/2000\n#url=" + NetServer().Url("/files/a.bin") + "\n"); }},
        {"OnNoInfoFile", [](TNetUpgrader& u, TFree free) { u.OnNoInfoFile = [free](auto&) { free(); }; },
         [](TFixture& f) { f.RunAt(NetServer().SecureUrl("/404")); }},
        {"OnHostUnreachable",
         [](TNetUpgrader& u, TFree free) {
             u.OnHostUnreachable = [free](auto&, const std::string&, const std::string&) { free(); };
         },
         [](TFixture& f) { f.RunAt("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/info"); }},
        {"OnPasswordRequest",
         [](TNetUpgrader& u, TFree free) {
             u.OnPasswordRequest = [free](auto&, const std::string&, bool&) { free(); };
         },
         [](TFixture& f) { f.RunAt(NetServer().SecureUrl("/auth")); }},
        {"OnNotOffered",
         [](TNetUpgrader& u, TFree free) { u.OnNotOffered = [free](auto&, const std::string&) { free(); }; },
         [](TFixture& f) { f.Run(Listing("/files/a.bin"), false); }},
        {"OnBeginUpgrade",
         [](TNetUpgrader& u, TFree free) {
             u.OnBeginUpgrade = [free](auto&, const std::string&, TNetUpgradeMethod, const std::vector<std::string>&,
                                       bool&) { free(); };
         },
         newer},
        {"OnLaterUpgrade", [](TNetUpgrader& u, TFree free) { u.OnLaterUpgrade = [free](auto&) { free(); }; },
         [](TFixture& f) {
             f.UI->AnswerUpgrade = false;
             f.Run(Listing("/files/a.bin"));
         }},
        {"OnFileStart",
         [](TNetUpgrader& u, TFree free) {
             u.OnFileStart = [free](auto&, const std::string&, std::int64_t, cb::rtl::TDateTime, bool&) { free(); };
         },
         newer},
        {"OnProgress",
         [](TNetUpgrader& u, TFree free) {
             u.OnProgress = [free](auto&, const std::string&, std::int64_t, std::int64_t, int, int, std::uint8_t,
                                   std::uint8_t, float) { free(); };
         },
         newer},
        {"OnFileDone",
         [](TNetUpgrader& u, TFree free) { u.OnFileDone = [free](auto&, const std::string&) { free(); }; }, newer},
        {"OnEndUpgrade", [](TNetUpgrader& u, TFree free) { u.OnEndUpgrade = [free](auto&) { free(); }; }, newer},
        {"OnHandOverFailed",
         [](TNetUpgrader& u, TFree free) { u.OnHandOverFailed = [free](auto&, const std::string&) { free(); }; }, newer,
         true},
        // The caller's launcher, the upgrade program handed over: its downloads are the upgrade program's.
        {"Launcher",
         [](TNetUpgrader& u, TFree free) {
             u.UpgraderProgram = "/bin/true";
             u.Launcher = [free](const std::string& program, const std::vector<std::string>&) {
                 fs::remove_all(fs::path(program).parent_path());  // its private folder; nothing runs here
                 free();
                 return true;
             };
         },
         newer, true},
        {"OnLostFile",
         [](TNetUpgrader& u, TFree free) { u.OnLostFile = [free](auto&, const std::string&, int, bool&) { free(); }; },
         [](TFixture& f) { f.Run(Listing("/404", false)); }},
        {"OnConnLost", [](TNetUpgrader& u, TFree free) { u.OnConnLost = [free](auto&) { free(); }; },
         [](TFixture& f) { f.Run(Listing("/truncated", false)); }},
        {"OnAborted", [](TNetUpgrader& u, TFree free) { u.OnAborted = [free](auto&) { free(); }; },
         [](TFixture& f) {
             f.UI->AnswerYesNo = false;
             f.Run(Listing("/404", false));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Event);
        TFixture f;
        // Every message and question is asked for.
        f.Upgrader.ShowMessages = mAskUpgrade | mConnLost | mHostUnreachable | mLostFile | mNoInfoFile |
                                  mNoUpdateAvailable | mPasswordRequest;
        bool freed = false, goneAtOnce = false;
        const cb::rtl::TObjectRef<TNetUpgrader> ref(&f.Upgrader);
        c.Hook(f.Upgrader, [&f, &freed, &goneAtOnce, &ref] {
            if (freed) return;
            freed = true;
            f.Events.push_back("freed");
            f.Owned.reset();
            goneAtOnce = !ref;
            f.Ended = true;
        });
        c.Run(f);
        // What was under way when it went comes to its end.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(freed);
        EXPECT_TRUE(goneAtOnce);
        EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000)) << "a worker was left running";
        ASSERT_FALSE(f.Events.empty());
        EXPECT_EQ(f.Events.back(), "freed");
        EXPECT_EQ(fs::is_empty(f.Dir), !c.Kept);
    }
}

// OnEndUpgrade stops the upgrade instead: nothing is handed over, and the
// downloads go.
TEST(UpgraderFreedFromItsEvents, AnEndUpgradeHandlerThatStopsTheUpgradeHandsNothingOver) {
    TFixture f;
    f.Upgrader.OnEndUpgrade = [](TNetUpgrader& u) { u.Abort(); };
    f.Run(Listing("/files/a.bin"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(f.Events, (std::vector<std::string>{"file:a.bin.uTMP", "aborted"}));
    EXPECT_TRUE(fs::is_empty(f.Dir));
}

}  // namespace cb::upgrade::test
