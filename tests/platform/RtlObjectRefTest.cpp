#include "platform/rtl/Event.h"
#include "platform/rtl/ObjectRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace cb::rtl;

namespace {

struct TThing : TReferencedObject {
    int Id = 0;
};

}  // namespace

TEST(RtlObjectRef, ClearsOnceWhenTheObjectGoesAndNotOtherwise) {
    auto a = std::make_unique<TThing>();
    auto b = std::make_unique<TThing>();
    int gone = 0;
    TObjectRef<TThing> ref(a.get());
    ref.OnGone = [&] { ++gone; };
    EXPECT_EQ(ref.Get(), a.get());

    // Re-pointed: the first object's end no longer concerns it.
    ref = b.get();
    a.reset();
    EXPECT_EQ(ref.Get(), b.get());
    EXPECT_EQ(gone, 0);

    // A copy refers to the same object; the holder's OnGone is not copied.
    TObjectRef<TThing> copy = ref;
    EXPECT_EQ(copy.Get(), b.get());
    EXPECT_FALSE(copy.OnGone);
    b.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(gone, 1);

    // The reference ending first leaves the object nothing to tell.
    auto c = std::make_unique<TThing>();
    {
        TObjectRef<TThing> shortLived(c.get());
        shortLived.OnGone = [&] { ++gone; };
    }
    c.reset();
    EXPECT_EQ(gone, 1);
}

// What OnGone may do: free the holder of another reference to the same
// object still waiting to be told, free its own holder, or try to refer to
// the going object again (which leaves the reference empty).
TEST(RtlObjectRef, OnGoneMayEndReferencesAndTakesNoNewOne) {
    auto thing = std::make_unique<TThing>();
    auto first = std::make_unique<TObjectRef<TThing>>(thing.get());
    auto second = std::make_unique<TObjectRef<TThing>>(thing.get());
    auto self = std::make_unique<TObjectRef<TThing>>(thing.get());
    TObjectRef<TThing> again;
    int told = 0;
    first->OnGone = [&] {
        ++told;
        second.reset();
        again = thing.get();
    };
    second->OnGone = [&] { ++told; };
    self->OnGone = [&] {
        ++told;
        self.reset();
    };
    thing.reset();
    EXPECT_EQ(told, 2);  // first and self; second ended before its turn
    EXPECT_EQ(first->Get(), nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(again.Get(), nullptr);
}

// Random objects and references, made, pointed, copied and ended in any
// order, against a model of which object each reference should read.
TEST(RtlObjectRef, RandomLifetimesAgreeWithAModel) {
    std::mt19937 random(91);
    std::map<int, std::unique_ptr<TThing>> things;
    struct THeld {
        std::unique_ptr<TObjectRef<TThing>> Ref;
        int Expected = 0;  // 0: null
        int Told = 0;
        int ExpectedTold = 0;
    };
    std::vector<std::unique_ptr<THeld>> held;
    int nextId = 1;
    auto pick = [&](auto& container) { return std::uniform_int_distribution<size_t>(0, container.size() - 1)(random); };
    for (int step = 0; step < 3000; ++step) {
        switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0: {
            auto t = std::make_unique<TThing>();
            t->Id = nextId++;
            things[t->Id] = std::move(t);
            break;
        }
        case 1:
            if (!things.empty()) {
                auto it = std::next(things.begin(), static_cast<long>(pick(things)));
                const int id = it->first;
                things.erase(it);
                for (auto& h : held)
                    if (h->Expected == id) {
                        h->Expected = 0;
                        ++h->ExpectedTold;
                    }
            }
            break;
        case 2: {
            auto h = std::make_unique<THeld>();
            h->Ref = std::make_unique<TObjectRef<TThing>>();
            THeld* raw = h.get();
            h->Ref->OnGone = [raw] { ++raw->Told; };
            held.push_back(std::move(h));
            break;
        }
        case 3:
            if (!held.empty()) held.erase(held.begin() + static_cast<long>(pick(held)));
            break;
        case 4:
            if (!held.empty()) {
                THeld& h = *held[pick(held)];
                if (!things.empty() && random() % 4) {
                    auto it = std::next(things.begin(), static_cast<long>(pick(things)));
                    *h.Ref = it->second.get();
                    h.Expected = it->first;
                } else {
                    *h.Ref = nullptr;
                    h.Expected = 0;
                }
            }
            break;
        case 5:
            if (held.size() >= 2) {
                THeld& to = *held[pick(held)];
                const THeld& from = *held[pick(held)];
                *to.Ref = *from.Ref;
                to.Expected = from.Expected;
            }
            break;
        }
        for (const auto& h : held) {
            ASSERT_EQ(h->Ref->Get() ? h->Ref->Get()->Id : 0, h->Expected) << "step " << step;
            ASSERT_EQ(h->Told, h->ExpectedTold) << "step " << step;
        }
    }
    held.clear();
    things.clear();
}

// --- objects freed while a call is under way ---

namespace {

struct TLog {
    std::vector<std::string> Lines;
};

// A part listed by its owner; it leaves the list as it goes, and a handler
// its destructor runs may free it again.
struct TPart : TReferencedObject {
    TPart(TLog& log, std::string name, std::vector<TPart*>* list = nullptr)
        : Log(log), Name(std::move(name)), List(list) {
        if (List) List->push_back(this);
    }
    ~TPart() override {
        Leave();
        Log.Lines.push_back(Name + " destroyed");
        CallOut(OnGoing, this);
    }
    void Withdraw() override {
        Log.Lines.push_back(Name + " withdrawn");
        Leave();
    }
    void Leave() {
        if (List) List->erase(std::remove(List->begin(), List->end(), this), List->end());
        List = nullptr;
    }
    TLog& Log;  // local: the test's record
    std::string Name;
    std::vector<TPart*>* List;  // owner: the list it stands in
    std::function<void(TPart*)> OnGoing;
};

// An owner whose parts go with it.
struct TOwner : TReferencedObject {
    explicit TOwner(TLog& log) : Log(log) {}
    ~TOwner() override {
        Log.Lines.push_back("owner going");
        Parts.clear();
        Log.Lines.push_back("owner gone");
    }
    TLog& Log;  // local: the test's record
    std::vector<std::unique_ptr<TPart>> Parts;
};

// A class whose going must be at once.
struct TAtOnce : TPart {
    using TPart::TPart;
    bool GoesAtOnce() const override { return true; }
};

}  // namespace

// Whatever its class, an object freed in a call leaves its list and its
// references at once and is destroyed once the calls are over; at rest, or
// of a class that goes at once, it is destroyed now.
TEST(RtlObjectRef, FreedInACallItWaitsWhateverItsClass) {
    DrainFreed();  // nothing under way
    TLog log;
    std::vector<TPart*> list;
    {
        auto* a = new TPart(log, "a", &list);
        auto* b = new TAtOnce(log, "b", &list);
        TObjectRef<TPart> refA(a), refB(b);
        {
            const TCallDepth call;
            delete a;
            delete a;  // again while it waits: nothing more
            EXPECT_FALSE(refA);
            EXPECT_EQ(list, std::vector<TPart*>{b});
            delete b;
            EXPECT_FALSE(refB);
            EXPECT_TRUE(list.empty());
        }
        DrainFreed();
    }
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"a withdrawn", "b destroyed", "a destroyed"}));
    log.Lines.clear();
    auto* c = new TPart(log, "c", &list);
    delete c;
    EXPECT_EQ(log.Lines, std::vector<std::string>{"c destroyed"});
}

// Where an owner's destruction frees its parts, the owner's going decides:
// an owner destroyed now takes its parts along now; one freed in a call
// waits with its parts, which a handler of theirs may free meanwhile.
TEST(RtlObjectRef, AnOwnersGoingDecidesForItsParts) {
    DrainFreed();
    for (const bool inCall : {false, true}) {
        SCOPED_TRACE(inCall ? "freed in a call" : "freed at rest");
        TLog log;
        auto* owner = new TOwner(log);
        owner->Parts.push_back(std::make_unique<TPart>(log, "p"));
        {
            std::optional<TCallDepth> call;
            if (inCall) call.emplace();
            delete owner;
            if (inCall) EXPECT_TRUE(log.Lines.empty());
        }
        DrainFreed();
        EXPECT_EQ(log.Lines, (std::vector<std::string>{"owner going", "p destroyed", "owner gone"}));
    }
}

// A handler run by an object's destructor frees the object again: its
// destruction under way goes on, once, at rest or drained after a call.
TEST(RtlObjectRef, FreedAgainWhileItsDestructionIsUnderWay) {
    DrainFreed();
    for (const bool inCall : {false, true}) {
        SCOPED_TRACE(inCall ? "freed in a call" : "freed at rest");
        TLog log;
        auto* p = new TPart(log, "p");
        int told = 0;
        p->OnGoing = [&told](TPart* going) {
            ++told;
            delete going;
        };
        {
            std::optional<TCallDepth> call;
            if (inCall) call.emplace();
            delete p;
        }
        DrainFreed();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(std::count(log.Lines.begin(), log.Lines.end(), "p destroyed"), 1);
    }
}
