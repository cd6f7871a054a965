// Lists, buffered streams and the class registry where what they call does
// the unexpected: an item that leaves its list as it goes, a handler that
// frees its stream, another thread that unregisters a class.
#include "platform/rtl/Streams.h"
#include "zip/BufferStream.h"
#include "zip/ObjectList.h"
#include "zip/ObjectListStream.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace cb::zip;

namespace {

// An item that takes itself out of its list when it goes, as an item that
// knows its owner does.
struct TLeavingItem {
    TObjectList<TLeavingItem>* Owner = nullptr;
    int* Alive = nullptr;
    explicit TLeavingItem(TObjectList<TLeavingItem>* owner, int* alive) : Owner(owner), Alive(alive) { ++*alive; }
    ~TLeavingItem() {
        --*Alive;
        const int i = Owner->IndexOf(this);
        if (i >= 0) Owner->Extract(i);
    }
};

}  // namespace

// Clear and a smaller count free every dropped item once, though each item
// looks for itself in the list as it goes.
TEST(ObjectListFrees, ItemsThatLeaveTheListAsTheyGoAreEachFreedOnce) {
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "Clear" : "SetCount");
        int alive = 0;
        TObjectList<TLeavingItem> list;
        for (int i = 0; i < 10; ++i) list.Add(new TLeavingItem(&list, &alive));
        if (clear) {
            list.Clear();
            EXPECT_EQ(list.Count(), 0);
            EXPECT_EQ(alive, 0);
        } else {
            list.SetCount(3);
            EXPECT_EQ(list.Count(), 3);
            EXPECT_EQ(alive, 3);
            for (int i = 0; i < 3; ++i) EXPECT_NE(list.Items(i), nullptr);
        }
    }
}

// A handler that frees its stream ends the read or write that told it with
// EStreamError; the bytes flushed before are there. The destructor's own
// flush tells no one: no handler gets a stream half gone.
TEST(BufferStreamFrees, AHandlerThatFreesItsStreamEndsTheCallThatToldIt) {
    cb::rtl::TMemoryStream source;
    source.WriteBuffer(std::string(100, 'a'));
    source.SetPosition(0);
    auto* s = new TS_BufferStream(&source, 16);
    s->OnFill = [&s](TS_BufferStream& me) {
        delete &me;
        s = nullptr;
    };
    char buf[4];
    EXPECT_THROW(s->Read(buf, sizeof buf), cb::rtl::EStreamError);
    EXPECT_EQ(s, nullptr);

    cb::rtl::TMemoryStream target;
    s = new TS_BufferStream(&target, 16);
    s->OnFlush = [&s](TS_BufferStream& me) {
        delete &me;
        s = nullptr;
    };
    const std::string data(40, 'b');
    EXPECT_THROW(s->Write(data.data(), data.size()), cb::rtl::EStreamError);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(target.DataSize(), 16);

    cb::rtl::TMemoryStream quiet;
    int told = 0;
    s = new TS_BufferStream(&quiet, 16);
    s->OnFlush = [&told](TS_BufferStream&) { ++told; };
    s->Write("12345", 5);
    delete s;
    EXPECT_EQ(told, 0);
    EXPECT_EQ(quiet.DataSize(), 5);
}

namespace {

struct TRaceShape {
    int Size = 7;
};

}  // namespace

// Saving and loading while another thread registers and unregisters the
// class: each object is written and read whole or refused as unregistered.
TEST(ObjectListStreamThreads, AClassUnregisteredMeanwhileIsNeverUsedHalfGone) {
    std::atomic<bool> stop{false};
    const auto registerIt = [] {
        RegisterStreamable<TRaceShape>(
            "TRaceShape", [](TRaceShape& r, cb::rtl::TStream& s) { r.Size = s.ReadI32(); },
            [](const TRaceShape& r, cb::rtl::TStream& s) { s.WriteI32(r.Size); });
    };
    registerIt();
    cb::rtl::TMemoryStream saved;
    {
        TObjectList<TRaceShape> list;
        list.Add(new TRaceShape);
        SaveObjectList(list, saved);
    }
    std::thread churn([&] {
        while (!stop) {
            UnregisterStreamableClass("TRaceShape");
            registerIt();
        }
    });
    int whole = 0;
    for (int i = 0; i < 20000; ++i) {
        TObjectList<TRaceShape> list;
        list.Add(new TRaceShape);
        cb::rtl::TMemoryStream out;
        try {
            SaveObjectList(list, out);
            saved.SetPosition(0);
            TObjectList<TRaceShape> back;
            LoadObjectList(back, saved);
            whole += back.Count() == 1 && back.Items(0)->Size == 7;
        } catch (const EClassNotFound&) {}
    }
    stop = true;
    churn.join();
    UnregisterStreamableClass("TRaceShape");
    EXPECT_GT(whole, 0);
}
