#include "platform/rtl/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace cb::rtl;

namespace {

// A listener on the heap: under the sanitizers a call that reaches it after
// it went is a use after free.
struct TListener {
    std::vector<std::string>* Log;
    std::string Name;
    TConnection Hook;
    TListener(TEvent<int>& event, std::vector<std::string>& log, std::string name) : Log(&log), Name(std::move(name)) {
        Hook = event.Connect([this](int v) { Log->push_back(Name + std::to_string(v)); });
    }
};

}  // namespace

TEST(RtlEvent, HandlerFirstThenListenersInTheOrderTheyConnected) {
    TEvent<int> event;
    std::vector<std::string> log;
    EXPECT_FALSE(event);
    event(1);  // nothing to run
    TListener a(event, log, "a"), b(event, log, "b");
    event = [&](int v) { log.push_back("handler" + std::to_string(v)); };
    EXPECT_TRUE(event);
    event(2);
    EXPECT_EQ(log, (std::vector<std::string>{"handler2", "a2", "b2"}));
    // A copy takes the handler only: the listeners hooked the original.
    log.clear();
    TEvent<int> copy = event;
    copy(3);
    EXPECT_EQ(log, std::vector<std::string>{"handler3"});
    EXPECT_EQ(copy.ListenerCount(), 0);
    // The handler goes; the listeners stay.
    log.clear();
    event = nullptr;
    event(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a4", "b4"}));
}

// Three listeners and the event end in every order, the event called after
// each step: only the listeners still there run, and a connection that
// outlives its event ends quietly.
TEST(RtlEvent, ListenersAndTheEventEndInAnyOrder) {
    std::vector<int> order(4);
    std::iota(order.begin(), order.end(), 0);  // 0..2 the listeners, 3 the event
    int cases = 0;
    do {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<std::string> log;
        auto event = std::make_unique<TEvent<int>>();
        std::vector<std::unique_ptr<TListener>> listeners;
        for (const char* name : {"a", "b", "c"}) listeners.push_back(std::make_unique<TListener>(*event, log, name));
        std::vector<std::string> alive = {"a", "b", "c"};
        for (int step : order) {
            if (step == 3) {
                event.reset();
                alive.clear();
                for (const auto& l : listeners) {
                    if (l) {
                        EXPECT_FALSE(l->Hook.Connected());
                    }
                }
            } else {
                if (event) {
                    EXPECT_TRUE(listeners[std::size_t(step)]->Hook.Connected());
                }
                alive.erase(std::remove(alive.begin(), alive.end(), listeners[std::size_t(step)]->Name), alive.end());
                listeners[std::size_t(step)].reset();
            }
            if (!event) continue;
            log.clear();
            (*event)(7);
            std::vector<std::string> expected;
            for (const std::string& n : alive) expected.push_back(n + "7");
            EXPECT_EQ(log, expected);
            EXPECT_EQ(event->ListenerCount(), int(alive.size()));
        }
        ++cases;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(cases, 24);
}

// During a call a listener may end itself, end another one still waiting,
// connect a new one (which runs from the next call) or free the event's
// holder (the call stops there).
TEST(RtlEvent, ListenersChangeTheListDuringACall) {
    std::vector<std::string> log;
    auto event = std::make_unique<TEvent<>>();
    TConnection first, second, third, late;
    first = event->Connect([&] {
        log.push_back("first");
        first.Disconnect();
        second.Disconnect();
        late = event->Connect([&] { log.push_back("late"); });
    });
    second = event->Connect([&] { log.push_back("second"); });
    third = event->Connect([&] { log.push_back("third"); });
    (*event)();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    (*event)();
    EXPECT_EQ(log, (std::vector<std::string>{"third", "late"}));

    log.clear();
    TConnection freeing = event->Connect([&] {
        log.push_back("freeing");
        event.reset();
    });
    TConnection after = event->Connect([&] { log.push_back("after"); });
    (*event)();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"third", "late", "freeing"}));
    EXPECT_FALSE(after.Connected());
}

TEST(RtlEvent, AMuteSilencesEverythingWhileItLasts) {
    TEvent<int> event;
    int handled = 0, heard = 0;
    event = [&](int) { ++handled; };
    TConnection hook = event.Connect([&](int) { ++heard; });
    {
        TConnection mute = event.Mute();
        TConnection again = event.Mute();
        EXPECT_FALSE(event);
        event(1);
        mute.Disconnect();
        event(1);
    }
    event(1);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(event.ListenerCount(), 1);
    // A connection moved keeps its hook; the one it replaces ends.
    TConnection other = event.Connect([&](int) { heard += 10; });
    other = std::move(hook);
    event(1);
    EXPECT_EQ(heard, 2);
    EXPECT_FALSE(hook.Connected());  // NOLINT: moved from
    EXPECT_TRUE(other.Connected());
}

// A listener hooked first runs before the handler, whenever it connected;
// one that frees the event's holder, or mutes it, stops the call there,
// and ending it takes it out like any other.
TEST(RtlEvent, ListenersHookedFirstRunBeforeTheHandler) {
    auto event = std::make_unique<TEvent<int>>();
    std::vector<std::string> log;
    *event = [&](int v) { log.push_back("handler" + std::to_string(v)); };
    TListener after(*event, log, "after");
    TConnection first = event->ConnectFirst([&](int v) { log.push_back("first" + std::to_string(v)); });
    (*event)(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "handler1", "after1"}));

    log.clear();
    TConnection mute;
    TConnection muting = event->ConnectFirst([&](int) { mute = event->Mute(); });
    (*event)(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first2"}));
    mute.Disconnect();
    muting.Disconnect();

    log.clear();
    first.Disconnect();
    (*event)(3);
    EXPECT_EQ(log, (std::vector<std::string>{"handler3", "after3"}));

    log.clear();
    TConnection freeing = event->ConnectFirst([&](int) { event.reset(); });
    TEvent<int>* raw = event.get();
    (*raw)(4);
    EXPECT_EQ(event, nullptr);
    EXPECT_TRUE(log.empty()) << "nothing runs after the holder went";
}
