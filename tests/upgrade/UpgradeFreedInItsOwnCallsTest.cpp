// The upgrade component's objects freed from inside their own calls, with
// the program's loop running as it runs in the program: the worker thread
// and the HTTP client from their handlers against the loopback server, the
// upgrader and its wizard from the handlers the wizard's buttons run. Each
// victim reads as gone at once and is deleted once the call is over; no
// event follows, no worker is left running, and what an ended upgrade
// downloaded is removed. Faults show under the sanitizers.
#include "tests/common/DeferredDeletes.h"
#include "tests/common/ModalSupport.h"
#include "tests/upgrade/UpgradeFixture.h"
#include "upgrade/NetHTTP.h"
#include "upgrade/NetThread.h"

#include "platform/rtl/ObjectRef.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace cb::upgrade::test::freed_in_calls {
namespace {

// Runs the program's loop: start from its first turn, until done() holds
// (then a little longer, for whatever would wrongly follow) or 20 seconds.
void RunLoop(const std::function<void()>& start, const std::function<bool()>& done) {
    QEventLoop loop;
    bool ending = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ending || !done()) return;
        ending = true;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
    });
    poll.start(10);
    QTimer::singleShot(0, start);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tells when the object that holds its token is deleted.
struct TDeletionWatch {
    std::shared_ptr<int> Token = std::make_shared<int>(0);
    std::weak_ptr<int> Watch = Token;
    // Hands the token to the object and keeps none itself.
    std::shared_ptr<int> Give() { return std::move(Token); }
    bool Deleted() const { return Watch.expired(); }
};

// The components' classes as a caller uses them, holding a deletion watch's token.
template <class T>
struct TWatched : T {
    std::shared_ptr<int> Token;
};

}  // namespace

// Each handler of the worker thread and of the HTTP client frees its object.
TEST(UpgradeFreedInItsOwnCalls, TheWorkerThreadAndTheHTTPClient) {
    const fs::path dir = fs::temp_directory_path() / ("cb-freed-calls-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct TVictim {
        std::vector<std::string> Events;
        std::function<void()> Free;    // frees the object, as a handler does
        std::function<bool()> Refers;  // a reference to it still reads it
        bool IsFreed = false, GoneAtOnce = false, DeletedAtOnce = false;
        TDeletionWatch Deletion;
        void Freed() {
            Events.push_back("freed");
            IsFreed = true;
            Free();
            GoneAtOnce = !Refers();
            DeletedAtOnce = Deletion.Deleted();
        }
    };
    struct TCase {
        const char* Name;
        // Makes the object, hooks its handlers (one of which calls v.Freed()) and starts it.
        std::function<void(TVictim& v, const fs::path& dir)> Start;
    };
    // The HTTP client with every event recorded; hook replaces one of them.
    const auto http = [](const std::string& url, bool toFile, std::function<void(TNetHTTP&, TVictim&)> hook) {
        return [url, toFile, hook](TVictim& v, const fs::path& dir) {
            auto* h = new TWatched<TNetHTTP>;
            h->Token = v.Deletion.Give();
            auto ref = std::make_shared<cb::rtl::TObjectRef<TNetCustomHTTP>>(h);
            v.Free = [h] { delete h; };
            v.Refers = [ref] { return ref->Get() != nullptr; };
            h->URL = url;
            h->CACertificates = NetServer().CACertificates;
            if (toFile) h->OutputFileName = (dir / "answer.bin").string();
            h->SetTransferBufferSize(255);
            auto* e = &v.Events;
            h->OnHeaderInfo = [e](TNetCustomHTTP&, const std::string&, const std::string&, const std::string&,
                                  const std::string&, std::int64_t, cb::rtl::TDateTime, cb::rtl::TDateTime,
                                  cb::rtl::TDateTime, bool&) { e->push_back("header"); };
            h->OnProgress = [e](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t, int, int, std::uint8_t,
                                float, cb::rtl::TStream*) {
                if (e->empty() || e->back() != "progress") e->push_back("progress");
            };
            h->OnDone = [e](TNetCustomHTTP&, const std::string&, std::int64_t, cb::rtl::TStream*) {
                e->push_back("done");
            };
            h->OnConnLost = [e](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t, cb::rtl::TStream*) {
                e->push_back("connlost");
            };
            h->OnHTTPError = [e](TNetCustomHTTP&, int, cb::rtl::TStream*) { e->push_back("httperror"); };
            h->OnHostUnreachable = [e](TNetCustomHTTP&) { e->push_back("unreachable"); };
            h->OnAnyError = [e](TNetCustomHTTP&) { e->push_back("anyerror"); };
            h->OnDoneInterrupted = [e](TNetCustomHTTP&) { e->push_back("interrupted"); };
            h->OnAborted = [e](TNetCustomHTTP&) { e->push_back("aborted"); };
            hook(*h, v);
            h->StartRequest();
        };
    };
    const auto thread = [](std::function<void(TNetCustomThread&, TVictim&)> hook) {
        return [hook](TVictim& v, const fs::path&) {
            auto* t = new TWatched<TNetCustomThread>;
            t->Token = v.Deletion.Give();
            auto ref = std::make_shared<cb::rtl::TObjectRef<TNetCustomThread>>(t);
            v.Free = [t] { delete t; };
            v.Refers = [ref] { return ref->Get() != nullptr; };
            auto* e = &v.Events;
            t->SetOnExecute([](TNetWorker&) {});
            t->SetOnException([e](const std::string&) { e->push_back("exception"); });
            t->SetOnFinish([e] { e->push_back("finish"); });
            hook(*t, v);
            t->Start();
        };
    };
    const std::vector<TCase> cases = {
        {"OnFinish", thread([](TNetCustomThread& t, TVictim& v) { t.SetOnFinish([&v] { v.Freed(); }); })},
        {"OnException", thread([](TNetCustomThread& t, TVictim& v) {
             t.SetOnExecute([](TNetWorker&) { throw std::runtime_error("boom"); });
             t.SetOnException([&v](const std::string&) { v.Freed(); });
         })},
        {"a call the work synchronizes", thread([](TNetCustomThread& t, TVictim& v) {
             t.SetOnExecute([&v](TNetWorker& w) {
                 w.Synchronize([&v] { v.Freed(); });
                 // Abandoned: nothing more is wanted of it.
                 if (!w.Abandoned()) w.Synchronize([&v] { v.Events.push_back("went on"); });
             });
         })},
        {"OnHeaderInfo", http(NetServer().Url("/files/a.bin"), false,
                              [](TNetHTTP& h, TVictim& v) {
                                  h.OnHeaderInfo = [&v](TNetCustomHTTP&, const std::string&, const std::string&,
                                                        const std::string&, const std::string&, std::int64_t,
                                                        cb::rtl::TDateTime, cb::rtl::TDateTime, cb::rtl::TDateTime,
                                                        bool&) { v.Freed(); };
                              })},
        {"OnProgress", http(NetServer().Url("/slow"), false,
                            [](TNetHTTP& h, TVictim& v) {
                                h.OnProgress = [&v](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t,
                                                    int, int, std::uint8_t, float, cb::rtl::TStream*) { v.Freed(); };
                            })},
        {"OnProgress, to a file", http(NetServer().Url("/slow"), true,
                                       [](TNetHTTP& h, TVictim& v) {
                                           h.OnProgress = [&v](TNetCustomHTTP&, const std::string&, std::int64_t,
                                                               std::int64_t, int, int, std::uint8_t, float,
                                                               cb::rtl::TStream*) { v.Freed(); };
                                       })},
        {"OnDone", http(NetServer().Url("/files/a.bin"), false,
                        [](TNetHTTP& h, TVictim& v) {
                            h.OnDone = [&v](TNetCustomHTTP&, const std::string&, std::int64_t, cb::rtl::TStream*) {
                                v.Freed();
                            };
                        })},
        {"OnAnyError", http(NetServer().Url("/404"), false,
                            [](TNetHTTP& h, TVictim& v) { h.OnAnyError = [&v](TNetCustomHTTP&) { v.Freed(); }; })},
        {"OnHTTPError", http(NetServer().Url("/404"), false,
                             [](TNetHTTP& h, TVictim& v) {
                                 h.OnHTTPError = [&v](TNetCustomHTTP&, int, cb::rtl::TStream*) { v.Freed(); };
                             })},
        {"OnConnLost", http(NetServer().Url("/truncated"), true,
                            [](TNetHTTP& h, TVictim& v) {
                                h.OnConnLost = [&v](TNetCustomHTTP&, const std::string&, std::int64_t, std::int64_t,
                                                    cb::rtl::TStream*) { v.Freed(); };
                            })},
        {"OnHostUnreachable",
         http("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", false,
              [](TNetHTTP& h, TVictim& v) { h.OnHostUnreachable = [&v](TNetCustomHTTP&) { v.Freed(); }; })},
        {"OnPasswordRequest", http(NetServer().Url("/auth"), false,
                                   [](TNetHTTP& h, TVictim& v) {
                                       h.OnPasswordRequest = [&v](TNetCustomHTTP&, const std::string&, bool& again) {
                                           again = true;
                                           v.Freed();
                                       };
                                   })},
        {"OnDoneInterrupted", http(NetServer().Url("/files/a.bin"), false,
                                   [](TNetHTTP& h, TVictim& v) {
                                       h.OnHeaderInfo = [](TNetCustomHTTP&, const std::string&, const std::string&,
                                                           const std::string&, const std::string&, std::int64_t,
                                                           cb::rtl::TDateTime, cb::rtl::TDateTime, cb::rtl::TDateTime,
                                                           bool& cont) { cont = false; };
                                       h.OnDoneInterrupted = [&v](TNetCustomHTTP&) { v.Freed(); };
                                   })},
        // Aborted from its progress, it frees itself in OnAborted.
        {"OnAborted", http(NetServer().Url("/slow"), true,
                           [](TNetHTTP& h, TVictim& v) {
                               h.OnProgress = [](TNetCustomHTTP& sender, const std::string&, std::int64_t, std::int64_t,
                                                 int, int, std::uint8_t, float, cb::rtl::TStream*) { sender.Abort(); };
                               h.OnAborted = [&v](TNetCustomHTTP&) { v.Freed(); };
                           })},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVictim v;
        RunLoop([&] { c.Start(v, dir); }, [&] { return v.IsFreed; });
        cbtest::RunDeferredDeletes();
        EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000)) << "a worker was left running";
        // A client freed while its request runs ends it as Abort does: OnAborted, then nothing.
        if (!v.Events.empty() && v.Events.back() == "aborted" && v.Events.size() > 1 &&
            v.Events[v.Events.size() - 2] == "freed")
            v.Events.pop_back();
        ASSERT_FALSE(v.Events.empty());
        EXPECT_EQ(v.Events.back(), "freed") << "events followed its going";
        EXPECT_TRUE(v.GoneAtOnce) << "a reference still read it once it was freed";
        EXPECT_FALSE(v.DeletedAtOnce) << "deleted inside its own call";
        EXPECT_TRUE(v.Deletion.Deleted()) << "never deleted";
        // An answer whose client went is not left on disk, whole or in part.
        EXPECT_TRUE(fs::is_empty(dir));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    fs::remove_all(dir);
}

// The wizard's buttons, pressed as a person presses them, run the upgrade's
// handlers, which free the upgrader, the wizard or the window the wizard
// stands over (and the wizard with it). The upgrade ends cleanly: an
// upgrader freed or an upgrade cancelled removes the downloads; a wizard
// freed before the hand-over leaves it to go on (it fails here: there is
// no upgrade program), which keeps them.
TEST(UpgradeFreedInItsOwnCalls, TheUpgraderAndItsWizardFromTheWizardsButtons) {
    enum TGesture {
        gFinish,
        gCancel,
        gEscape
    };
    enum TVictimKind {
        vUpgrader,
        vWizard,
        vWindow
    };
    struct TCase {
        const char* Name;
        TGesture Gesture;
        const char* Handler;  // OnEndUpgrade, OnHandOverFailed, OnAborted
        TVictimKind Victim;
        bool Kept;  // the downloads stay (a failed hand-over)
    };
    const std::vector<TCase> cases = {
        {"Finish, OnEndUpgrade frees the wizard", gFinish, "OnEndUpgrade", vWizard, true},
        {"Finish, OnEndUpgrade frees the upgrader", gFinish, "OnEndUpgrade", vUpgrader, false},
        {"Finish, OnEndUpgrade frees the window", gFinish, "OnEndUpgrade", vWindow, true},
        {"Finish, OnHandOverFailed frees the wizard", gFinish, "OnHandOverFailed", vWizard, true},
        {"Cancel, OnAborted frees the wizard", gCancel, "OnAborted", vWizard, false},
        {"Cancel, OnAborted frees the upgrader", gCancel, "OnAborted", vUpgrader, false},
        {"Escape, OnAborted frees the window", gEscape, "OnAborted", vWindow, false},
        {"Escape, OnAborted frees the upgrader", gEscape, "OnAborted", vUpgrader, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture f;
        f.Upgrader.UI = MakeUpgraderDialogs();
        f.Upgrader.ShowMessages = 0;  // no question before the wizard
        auto* window = new QWidget;
        window->resize(300, 200);
        window->show();
        QPointer<QWidget> windowAlive(window);
        f.Upgrader.ParentWindow = window;
        const cb::rtl::TObjectRef<TNetUpgrader> upgrader(&f.Upgrader);
        // The upgrader's handlers go with its deletion.
        TDeletionWatch upgraderDeletion;
        f.Upgrader.OnAfterRestart = [token = upgraderDeletion.Give()](TNetUpgrader&) {};
        const auto wizard = [&]() -> QDialog* {
            return windowAlive ? window->findChild<QDialog*>("NetUpgraderWizardForm") : nullptr;
        };
        QPointer<QDialog> wizardSeen;
        // Right after the free, the victim reads as gone but is not deleted yet.
        bool freed = false, goneAtOnce = false, deletedAtOnce = false;
        const auto free = [&] {
            if (freed) return;
            freed = true;
            f.Ended = true;
            f.Events.push_back("freed");
            switch (c.Victim) {
            case vUpgrader:
                f.Owned.reset();
                goneAtOnce = !upgrader;
                deletedAtOnce = upgraderDeletion.Deleted();
                break;
            case vWizard:
                delete wizard();
                goneAtOnce = cb::desktop::IsGone(wizardSeen.data());
                deletedAtOnce = wizardSeen.isNull();
                break;
            case vWindow:
                // A plain window goes at once, the wizard over it with it.
                delete window;
                goneAtOnce = !windowAlive && cb::desktop::IsGone(wizardSeen.data());
                deletedAtOnce = wizardSeen.isNull();
                break;
            }
        };
        const std::string handler = c.Handler;
        if (handler == "OnEndUpgrade") f.Upgrader.OnEndUpgrade = [&](TNetUpgrader&) { free(); };
        if (handler == "OnAborted") f.Upgrader.OnAborted = [&](TNetUpgrader&) { free(); };
        if (handler == "OnHandOverFailed")
            f.Upgrader.OnHandOverFailed = [&](TNetUpgrader&, const std::string&) {
                f.Events.push_back("handover failed");
                free();
            };
        // The last page comes at once; a cancel meets the second file still coming.
        std::string info = "#date=3/1/2004\n#url=" + NetServer().SecureUrl("/files/a.bin") + "\n";
        if (c.Gesture != gFinish) info += "#url0=" + NetServer().SecureUrl("/drip") + "\n";
        bool pressed = false;
        RunLoop(
            [&] {
                f.Upgrader.InfoFileURL = InfoUrl(info);
                f.Upgrader.CheckForUpdate();
            },
            [&] {
                if (!pressed) {
                    QDialog* w = wizard();
                    if (!w || !w->isVisible()) return false;
                    wizardSeen = w;
                    auto* finish = w->findChild<QPushButton*>("FinishBtn");
                    if (c.Gesture == gFinish) {
                        if (!finish->isEnabled()) return false;
                        pressed = true;
                        QTest::mouseClick(finish, Qt::LeftButton);
                        return false;
                    }
                    // The first file is in, the second on its way.
                    if (std::find(f.Events.begin(), f.Events.end(), "file:a.bin.uTMP") == f.Events.end()) return false;
                    pressed = true;
                    // The question asked: Yes, stop the upgrade.
                    cbtest::OnNextModal<QMessageBox>(
                        [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); });
                    if (c.Gesture == gCancel)
                        QTest::mouseClick(w->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
                    else
                        QTest::keyClick(w, Qt::Key_Escape);
                    return false;
                }
                return freed;
            });
        EXPECT_TRUE(pressed) << "the wizard never came to the gesture";
        EXPECT_TRUE(freed);
        EXPECT_TRUE(goneAtOnce) << "the freed object still read as there";
        EXPECT_FALSE(deletedAtOnce) << "deleted inside the call";
        cbtest::RunDeferredDeletes();
        EXPECT_TRUE(wizardSeen.isNull()) << "the wizard was left";
        if (c.Victim == vUpgrader) {
            EXPECT_FALSE(upgrader);
            EXPECT_TRUE(upgraderDeletion.Deleted()) << "the upgrader was never deleted";
            EXPECT_EQ(f.Events.back(), "freed") << "the upgrade went on after its upgrader went";
        }
        EXPECT_TRUE(TNetCustomThread::WaitForWorkers(5000)) << "a worker was left running";
        EXPECT_EQ(fs::is_empty(f.Dir), !c.Kept);
        delete windowAlive.data();
        cbtest::EndPendingModalWatches();
    }
}

}  // namespace cb::upgrade::test::freed_in_calls
