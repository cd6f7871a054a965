// Object lists saved to and loaded from a stream through the class registry.
#include "zip/ObjectListStream.h"

#include <gtest/gtest.h>

using namespace cb::zip;

namespace {

struct TShape {
    virtual ~TShape() = default;
    int Size = 0;
};
struct TCircle : TShape {
    std::string Label;
};
struct TSquare : TShape {};

class TSortedShapes : public TSortedObjectList<TShape> {
public:
    using TSortedObjectList<TShape>::TSortedObjectList;
    int Compare(const TShape* a, const TShape* b) const override { return a->Size - b->Size; }
};

}  // namespace

TEST(ObjectListStream, RoundTripAndErrors) {
    RegisterStreamable<TCircle, TShape>(
        "TCircle",
        [](TCircle& c, cb::rtl::TStream& s) {
            c.Size = s.ReadI32();
            c.Label = s.ReadString(s.ReadU8());
        },
        [](const TCircle& c, cb::rtl::TStream& s) {
            s.WriteI32(c.Size);
            s.WriteU8(static_cast<std::uint8_t>(c.Label.size()));
            s.WriteBuffer(c.Label);
        });
    TObjectList<TShape> list;
    for (int i = 0; i < 3; ++i) {
        auto* c = new TCircle;
        c->Size = 10 - i;
        c->Label = "c" + std::to_string(i);
        list.Add(c);
    }
    cb::rtl::TMemoryStream stream;
    SaveObjectList(list, stream);
    const std::string bytes(stream.View());
    // SaveObjectList starts with a byte of 1, then the count 3 as a little-endian 32-bit value.
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x03\x00\x00\x00", 5));
    // Each object's class name follows as a length byte, 7, and then the seven characters of
    // "TCircle".
    EXPECT_EQ(bytes.substr(5, 8), "\x07TCircle");

    stream.SetPosition(0);
    // Loading into a sorted list puts the objects in Compare's order, so sizes 10, 9, 8 come back
    // as 8, 9, 10.
    TSortedShapes sorted(true, TDuplicates::dupAccept);
    LoadObjectList(sorted, stream);
    ASSERT_EQ(sorted.Count(), 3);
    EXPECT_EQ(sorted[0]->Size, 8);
    // The last slot holds the size-10 circle, which was saved first with the label "c0".
    EXPECT_EQ(dynamic_cast<TCircle*>(sorted[2])->Label, "c0");

    cb::rtl::TMemoryStream sortedStream;
    SaveSortedObjectList(sorted, sortedStream);
    // A sorted list is saved with its duplicates setting as the first byte, where the plain save
    // had 1.
    EXPECT_EQ(sortedStream.View()[0], static_cast<char>(TDuplicates::dupAccept));

    // An object of an unregistered class, a missing object, an unknown name.
    TObjectList<TShape> other;
    other.Add(new TSquare);
    cb::rtl::TMemoryStream out;
    EXPECT_THROW(SaveObjectList(other, out), EClassNotFound);
    // A null slot left by SetCount has no class to name, so it raises the same error as an
    // unregistered class.
    TObjectList<TShape> holes;
    holes.SetCount(1);
    EXPECT_THROW(SaveObjectList(holes, out), EClassNotFound);
    cb::rtl::TMemoryStream unknown;
    // This stream is laid out as SaveObjectList lays one out: a byte of 1, a count of 1, a name
    // length of 7 and the name, here one that was never registered.
    unknown.WriteU8(1);
    unknown.WriteU32(1);
    unknown.WriteU8(7);
    unknown.WriteBuffer(std::string_view("TSquare"));
    unknown.SetPosition(0);
    TObjectList<TShape> target;
    try {
        LoadObjectList(target, unknown);
        ADD_FAILURE();
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Class <TSquare> not registered");
    }
    // Unregistering lets the later tests register this name afresh.
    UnregisterStreamableClass("TCircle");
}

namespace {

// Counts the objects alive, so a leak or a double free shows.
struct TCounted {
    static inline int Alive = 0;
    TCounted() { ++Alive; }
    // With no copy constructor, every TCounted is made by the one constructor that counts it.
    TCounted(const TCounted&) = delete;
    virtual ~TCounted() { --Alive; }
    int Key = 0;
};
struct TCountedBox : TCounted {};

class TSortedCounted : public TSortedObjectList<TCounted> {
public:
    using TSortedObjectList<TCounted>::TSortedObjectList;
    int Compare(const TCounted* a, const TCounted* b) const override { return a->Key - b->Key; }
};

}  // namespace

TEST(ObjectListStream, RejectedObjectsAreFreedAndErrorsNameTheClass) {
    RegisterStreamable<TCountedBox, TCounted>(
        "TCountedBox", [](TCountedBox& c, cb::rtl::TStream& s) { c.Key = s.ReadI32(); },
        [](const TCountedBox& c, cb::rtl::TStream& s) { s.WriteI32(c.Key); });
    // Keys 1, 2, 1, 3: the second 1 is a duplicate.
    cb::rtl::TMemoryStream stream;
    {
        TObjectList<TCounted> source;
        for (int key : {1, 2, 1, 3}) {
            auto* c = new TCountedBox;
            c->Key = key;
            source.Add(c);
        }
        SaveObjectList(source, stream);
    }
    ASSERT_EQ(TCounted::Alive, 0);
    // The first round uses an owning list and the second a list that owns nothing. The same stream
    // is read each time, so it is rewound first.
    for (bool owns : {true, false}) {
        stream.SetPosition(0);
        TSortedCounted ignoring(owns, TDuplicates::dupIgnore);
        LoadObjectList(ignoring, stream);
        EXPECT_EQ(ignoring.Count(), 3);
        // Alive is 3, not 4, so the duplicate 1 that was ignored was freed and not leaked.
        EXPECT_EQ(TCounted::Alive, 3) << owns;
        // A list that does not own its items leaves them alive, so they are deleted by hand here.
        // That brings Alive back to 0 before the next round and before the check below.
        if (!owns)
            while (ignoring.Count() > 0) delete ignoring.Extract(0);
    }
    EXPECT_EQ(TCounted::Alive, 0);
    stream.SetPosition(0);
    {
        TSortedCounted refusing(true, TDuplicates::dupError);
        EXPECT_THROW(LoadObjectList(refusing, stream), cb::rtl::EListError);
        // The second 1 raises before key 3 is read. Keys 1 and 2 stay in the list and the rejected
        // object is freed.
        EXPECT_EQ(TCounted::Alive, 2);
    }
    EXPECT_EQ(TCounted::Alive, 0);

    // Messages name the class as its source does.
    TObjectList<TCounted> list;
    list.Add(new TCountedBox);
    TCountedBox stranger;
    try {
        list.Neighbour(&stranger, true);
        ADD_FAILURE();
    } catch (const cb::rtl::EListError& e) {
        EXPECT_STREQ(e.what(), "tObject TCountedBox not in item list");
    }
    UnregisterStreamableClass("TCountedBox");
    cb::rtl::TMemoryStream out;
    try {
        // Once TCountedBox is unregistered, saving an object of that class names it in a "Source
        // Class" message.
        SaveObjectList(list, out);
        ADD_FAILURE();
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Source Class <TCountedBox> not registered");
    }
}
