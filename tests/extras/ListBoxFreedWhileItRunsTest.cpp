// The list boxes' events with a handler that frees the list box (or the
// window that owns it) while the list box's own code, or Qt's below it,
// still runs: the draw event from the box's own paint, the measure and
// width events from a caller's change, and the check list box's state
// event from its radio check, its stored form and its INI restore. A freed
// box fires nothing more and is gone once the events are processed; the
// window is painted again afterwards. Faults show under the sanitizers.
#include "extras/KitCheckListBox.h"
#include "extras/KitPlacement.h"
#include "platform/os/RegistryStore.h"
#include "platform/rtl/StringList.h"
#include "tests/common/DeferredDeletes.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::extras;

namespace {

void Settle(std::unique_ptr<QWidget>& owner) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (owner) (void)owner->grab();
}

// A window with a list box of five items, plain or with checks.
struct TRig {
    std::unique_ptr<QWidget> Owner = std::make_unique<QWidget>();
    QPointer<TKitCustomListBox> Box;
    explicit TRig(bool checks) {
        Owner->resize(200, 200);
        Box = checks ? new TKitCheckListBox(Owner.get()) : new TKitCustomListBox(Owner.get());
        Box->resize(200, 200);
        for (int i = 0; i < 5; ++i) Box->Items().Add("Item " + std::to_string(i));
    }
    TKitCheckListBox& Checks() { return dynamic_cast<TKitCheckListBox&>(*Box); }
};

// Frees the box or its window on the first call and counts the calls that
// come after.
struct TFreer {
    TRig& Rig;
    bool Window;
    bool Freed = false;
    int LaterCalls = 0;
    void operator()() {
        if (Freed) {
            ++LaterCalls;
            return;
        }
        Freed = true;
        if (Window)
            Rig.Owner.reset();
        else
            delete Rig.Box.data();
    }
};

const char* KindName(bool checks) {
    return checks ? "check list box" : "list box";
}

}  // namespace

// Qt paints the box; its draw event frees it on the second item. (Not its
// window: Qt paints the window around the box.)
TEST(ListBoxFreedWhileItRuns, TheDrawEventFromTheBoxsOwnPaint) {
    for (const bool checks : {false, true})
        for (const TListBoxStyle style : {lbOwnerDrawFixed, lbOwnerDrawVariable}) {
            SCOPED_TRACE(std::string(KindName(checks)) + (style == lbOwnerDrawFixed ? ", fixed" : ", variable"));
            TRig r(checks);
            r.Box->SetStyle(style);
            TFreer free{r, false};
            r.Box->OnDrawItem = [&free](TKitCustomListBox&, int index, const cb::gfx::TRect&, TOwnerDrawState) {
                if (index == 1 || free.Freed) free();
            };
            r.Owner->show();
            (void)QTest::qWaitForWindowExposed(r.Owner.get());
            Settle(r.Owner);
            EXPECT_TRUE(free.Freed);
            EXPECT_EQ(free.LaterCalls, 0);
            EXPECT_FALSE(r.Box);
            Settle(r.Owner);
        }
}

// A caller changes the box; the measure (variable heights) or width event
// (owner drawn, AutoScroll on) that the change asks frees the box or its
// window.
TEST(ListBoxFreedWhileItRuns, MeasureAndWidthEventsFromACallersChange) {
    using TAct = std::function<void(TKitCustomListBox&)>;
    struct TCase {
        const char* Name;
        bool Width;   // OnGetItemWidth, else OnMeasureItem
        TAct Before;  // before the handler is set
        TAct Act;
    };
    const TAct none = [](TKitCustomListBox&) {};
    const std::vector<TCase> cases = {
        {"an item added, measured", false, none, [](TKitCustomListBox& b) { b.Items().Add("new"); }},
        {"an item inserted, measured", false, none, [](TKitCustomListBox& b) { b.Items().Insert(0, "new"); }},
        {"items assigned, measured", false, none,
         [](TKitCustomListBox& b) {
             cb::rtl::TStringList list;
             for (const char* s : {"x", "y", "z"}) list.Add(s);
             b.Items().Assign(list);
         }},
        {"a font change, measured", false, none, [](TKitCustomListBox& b) { b.Font().SetSize(14); }},
        {"an item height, measured", false, none, [](TKitCustomListBox& b) { b.SetItemHeight(24); }},
        {"the style made variable", false, [](TKitCustomListBox& b) { b.SetStyle(lbOwnerDrawFixed); },
         [](TKitCustomListBox& b) { b.SetStyle(lbOwnerDrawVariable); }},
        {"RemeasureItems", false, none, [](TKitCustomListBox& b) { b.RemeasureItems(); }},
        {"an item added, widened", true, none, [](TKitCustomListBox& b) { b.Items().Add("new"); }},
        {"an item deleted", true, none, [](TKitCustomListBox& b) { b.Items().Delete(4); }},
        {"an item's text", true, none, [](TKitCustomListBox& b) { b.Items().SetStrings(0, "longer"); }},
        {"the end of an update", true, [](TKitCustomListBox& b) { b.Items().BeginUpdate(); },
         [](TKitCustomListBox& b) { b.Items().EndUpdate(); }},
        {"a font change, widened", true, none, [](TKitCustomListBox& b) { b.Font().SetSize(14); }},
        {"a tab width", true, none, [](TKitCustomListBox& b) { b.SetTabWidth(8); }},
        {"AutoScroll turned on", true, [](TKitCustomListBox& b) { b.SetAutoScroll(false); },
         [](TKitCustomListBox& b) { b.SetAutoScroll(true); }},
        {"columns back to none", true, [](TKitCustomListBox& b) { b.SetColumns(2); },
         [](TKitCustomListBox& b) { b.SetColumns(0); }},
        {"RecomputeExtent", true, none, [](TKitCustomListBox& b) { b.RecomputeExtent(); }},
    };
    for (const bool checks : {false, true})
        for (const bool window : {false, true})
            for (const TCase& c : cases) {
                SCOPED_TRACE(std::string(KindName(checks)) + ": " + c.Name + " frees " +
                             (window ? "its window" : "the box"));
                TRig r(checks);
                r.Box->SetStyle(c.Width ? lbOwnerDrawFixed : lbOwnerDrawVariable);
                r.Box->SetAutoScroll(true);
                r.Box->OnDrawItem = [](TKitCustomListBox&, int, const cb::gfx::TRect&, TOwnerDrawState) {};
                r.Owner->show();
                c.Before(*r.Box);
                TFreer free{r, window};
                if (c.Width)
                    r.Box->OnGetItemWidth = [&free](TKitCustomListBox&, int, int& width) {
                        free();
                        width = 300;
                    };
                else
                    r.Box->OnMeasureItem = [&free](TKitCustomListBox&, int, int& height) {
                        free();
                        height = 20;
                    };
                c.Act(*r.Box);
                EXPECT_TRUE(free.Freed);
                EXPECT_EQ(free.LaterCalls, 0);
                EXPECT_FALSE(r.Box);
                Settle(r.Owner);
            }
}

// The check list box's state event, fired by the radio check of a caller's
// change or of a load, frees the box or its window.
TEST(ListBoxFreedWhileItRuns, TheStateEventFromTheRadioCheck) {
    using TAct = std::function<void(TKitCheckListBox&)>;
    const std::vector<std::pair<const char*, TAct>> acts = {
        {"the kind made radio", [](TKitCheckListBox& b) { b.SetCheckKind(ckRadioButtons); }},
        {"CheckedIndex", [](TKitCheckListBox& b) { b.SetCheckedIndex(3); }},
        {"the end of loading",
         [](TKitCheckListBox& b) {
             b.BeginLoading();
             b.SetCheckKind(ckRadioButtons);
             b.Loaded();
         }},
    };
    for (const bool window : {false, true})
        for (const auto& [name, act] : acts) {
            SCOPED_TRACE(std::string(name) + " frees " + (window ? "its window" : "the box"));
            TRig r(true);
            r.Owner->show();
            TFreer free{r, window};
            if (std::string(name) == "CheckedIndex") r.Checks().SetCheckKind(ckRadioButtons);
            r.Checks().OnStateChange = [&free](TKitCheckListBox&, int) { free(); };
            act(r.Checks());
            EXPECT_TRUE(free.Freed);
            EXPECT_EQ(free.LaterCalls, 0);
            EXPECT_FALSE(r.Box);
            Settle(r.Owner);
        }
}

// Reading the stored form adds its items; their measure frees the box.
TEST(ListBoxFreedWhileItRuns, TheMeasureEventWhileTheStoredFormIsRead) {
    cb::rtl::TMemoryStream stream;
    {
        TRig source(true);
        source.Checks().SetChecked(2, true);
        source.Checks().WriteStrings(stream);
    }
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "its window" : "the box");
        TRig r(true);
        r.Box->SetStyle(lbOwnerDrawVariable);
        TFreer free{r, window};
        r.Box->OnMeasureItem = [&free](TKitCustomListBox&, int, int&) { free(); };
        stream.SetPosition(0);
        r.Checks().ReadStrings(stream);
        EXPECT_TRUE(free.Freed);
        EXPECT_EQ(free.LaterCalls, 0);
        EXPECT_FALSE(r.Box);
        Settle(r.Owner);
    }
}

// The window shows and restores the box's states from the INI store; the
// first state restored frees the box. (Not its window: Qt shows the window
// around the restore.)
TEST(ListBoxFreedWhileItRuns, TheStateEventWhileTheIniStoreIsRestored) {
    cbtest::TempDir dir;
    cb::os::TRegistryStore::SetRootPath(dir.path().string());
    const std::string ini = dir.file("states.ini");
    cbtest::writeFile(ini, "[QWidgetcblMeasures]\nCount=5\nItem0=1\nItem1=1\nItem2=2\nItem3=1\nItem4=1\n");
    TRig r(true);
    auto* placement = new TKitFormPlacement(r.Owner.get());
    placement->SetIniFileName(ini);
    r.Box->setObjectName("cblMeasures");
    r.Checks().SetIniStorage(placement);
    TFreer free{r, false};
    r.Checks().OnStateChange = [&free](TKitCheckListBox&, int) { free(); };
    r.Owner->show();
    EXPECT_TRUE(free.Freed);
    EXPECT_EQ(free.LaterCalls, 0);
    // The restore calls the box's link out: the box waits, gone, for it to
    // be over.
    EXPECT_TRUE(cbtest::WentOnceCallsAreOver(r.Box));
    Settle(r.Owner);
    r.Owner.reset();
    cb::os::TRegistryStore::SetRootPath("");
}
