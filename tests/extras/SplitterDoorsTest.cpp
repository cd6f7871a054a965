// Every value the splitter takes, at the ends of its type, for each
// alignment; the splitter is then painted, hovered, clicked and dragged
// under the sanitizers.
#include "extras/KitSplitter.h"

#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace cb::extras;

namespace {

// Both ends of int; every door below passes one of them, and exercise() sends both to
// ResizeControlTo, so each setter and the resize are tried at their extremes.
constexpr int kMin = INT_MIN, kMax = INT_MAX;

// A 600 x 400 parent with the pane on the side of the alignment, the
// splitter beside it and the rest of the room.
struct Bar {
    QWidget form;
    QWidget* pane = new QWidget(&form);
    TKitSplitter* splitter = new TKitSplitter(&form);
    QWidget* rest = new QWidget(&form);

    // Lays the three children across the 600 x 400 form so their sizes add up along the splitter's
    // axis: for kaRight, rest 0-390, splitter 390-400 and pane 400-600. The default branch places
    // a left pane, which the kaLeft cases use.
    explicit Bar(TKitAlign align) {
        form.resize(600, 400);
        splitter->SetAlign(align);
        switch (align) {
        case kaRight:
            rest->setGeometry(0, 0, 390, 400), splitter->setGeometry(390, 0, 10, 400),
                pane->setGeometry(400, 0, 200, 400);
            break;
        case kaTop:
            pane->setGeometry(0, 0, 600, 100), splitter->setGeometry(0, 100, 600, 10),
                rest->setGeometry(0, 110, 600, 290);
            break;
        case kaBottom:
            rest->setGeometry(0, 0, 600, 290), splitter->setGeometry(0, 290, 600, 10),
                pane->setGeometry(0, 300, 600, 100);
            break;
        default:
            pane->setGeometry(0, 0, 200, 400), splitter->setGeometry(200, 0, 10, 400),
                rest->setGeometry(210, 0, 390, 400);
            break;
        }
        // Shown and exposed first, so grab() paints a real window and the QTest mouse events reach
        // a mapped widget.
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Measured along the axis the splitter moves on: height for a horizontal (top or bottom) bar,
    // width otherwise.
    int paneSize() const { return splitter->Horizontal() ? pane->height() : pane->width(); }
    void click(QPoint p) { QTest::mouseClick(splitter, Qt::LeftButton, {}, p); }
    // Runs after a door has set its value and checks that the splitter still paints, hit-tests,
    // clicks, drags and resizes without the pane getting a negative size.
    void exercise() {
        ASSERT_FALSE(splitter->grab().toImage().isNull());
        const QRect br = splitter->ButtonRect();
        if (!br.isEmpty()) {
            EXPECT_TRUE(splitter->rect().contains(br)) << "button outside the bar";
        }
        // Without a button the hover and clicks go to the middle of the bar instead of the grip.
        const QPoint grip = br.isEmpty() ? splitter->rect().center() : br.center();
        QTest::mouseMove(splitter, grip);
        click(grip);
        click(grip);
        // A press and a release 59 pixels apart on each axis, with no move between them.
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(60, 60));
        // kMax comes last, so the pane is left at whatever size the largest request is held to,
        // and that size must not be negative.
        for (int size : {kMin, -1, 0, 50, kMax}) splitter->ResizeControlTo(size);
        EXPECT_GE(paneSize(), 0);
        ASSERT_FALSE(splitter->grab().toImage().isNull());
    }
};

// One property pushed to an extreme: set writes it, and check, which may be null, asserts the
// value the splitter keeps.
struct Door {
    const char* name;
    std::function<void(Bar&)> set;
    std::function<void(Bar&)> check;
};

const Door kDoors[] = {
    {"MinSizeMin", [](Bar& b) { b.splitter->SetMinSize(kMin); }, [](Bar& b) { EXPECT_EQ(b.splitter->MinSize(), 1); }},
    {"MinSizeMax", [](Bar& b) { b.splitter->SetMinSize(kMax); },
     [](Bar& b) { EXPECT_EQ(b.splitter->MinSize(), TKitSplitter::kMaxSize); }},
    {"ThicknessMin", [](Bar& b) { b.splitter->SetThickness(kMin); },
     [](Bar& b) { EXPECT_EQ(b.splitter->Thickness(), 1); }},
    {"ThicknessMax", [](Bar& b) { b.splitter->SetThickness(kMax); },
     [](Bar& b) { EXPECT_EQ(b.splitter->Thickness(), TKitSplitter::kMaxThickness); }},
    {"ButtonPixelsMin", [](Bar& b) { b.splitter->SetButtonWidth(kMin); },
     [](Bar& b) { EXPECT_TRUE(b.splitter->ButtonRect().isEmpty()); }},
    {"ButtonPixelsMax", [](Bar& b) { b.splitter->SetButtonWidth(kMax); },
     [](Bar& b) { EXPECT_EQ(b.splitter->ButtonWidth(), kMax); }},
    {"ButtonPercentMax",
     [](Bar& b) {
         // The type is switched to percent before the width is written, so kMax is held to 100
         // rather than kept as a pixel count.
         b.splitter->SetButtonWidthType(btwPercentage);
         b.splitter->SetButtonWidth(kMax);
     },
     [](Bar& b) { EXPECT_EQ(b.splitter->ButtonWidth(), 100); }},
    {"ButtonPercentMin",
     [](Bar& b) {
         b.splitter->SetButtonWidthType(btwPercentage);
         b.splitter->SetButtonWidth(kMin);
     },
     [](Bar& b) { EXPECT_EQ(b.splitter->ButtonWidth(), 0); }},
    {"WindowsButtonsAllBits",
     [](Bar& b) {
         b.splitter->SetButtonStyle(bsWindows);
         // ~0u sets every bit; only the three known button bits are expected to stay.
         b.splitter->SetWindowsButtons(~0u);
     },
     [](Bar& b) { EXPECT_EQ(b.splitter->WindowsButtons(), unsigned(wbMin | wbMax | wbClose)); }},
    {"WindowsButtonsNone",
     [](Bar& b) {
         b.splitter->SetButtonStyle(bsWindows);
         b.splitter->SetWindowsButtons(0);
     },
     [](Bar& b) { EXPECT_TRUE(b.splitter->ButtonRect().isEmpty()); }},
    // A stored "RestorePos" is read from a form: any number may come.
    {"StoredRestoreSizeMin",
     [](Bar& b) {
         // Between BeginLoading and Loaded the flag and the stored size are written as a form
         // would load them; clearing the flag afterwards restores the pane from that stored size.
         b.splitter->BeginLoading();
         b.splitter->SetMaximized(true);
         b.splitter->WriteRestoreSize(kMin);
         b.splitter->Loaded();
         b.splitter->SetMaximized(false);
     },
     // A negative size is unknown: the pane's size is taken in its place.
     [](Bar& b) {
         EXPECT_EQ(b.splitter->ReadRestoreSize(), b.paneSize());
         EXPECT_FALSE(b.splitter->Maximized());
     }},
    {"StoredRestoreSizeMax",
     [](Bar& b) {
         b.splitter->BeginLoading();
         b.splitter->SetMinimized(true);
         b.splitter->WriteRestoreSize(kMax);
         b.splitter->Loaded();
         b.splitter->SetMinimized(false);
     },
     [](Bar& b) {
         EXPECT_FALSE(b.splitter->Minimized());
         // kMax must not push the pane past the form's 600-pixel width.
         EXPECT_LE(b.paneSize(), 600);
     }},
    {"StoredRestoreSizeMinusOne",
     [](Bar& b) {
         b.splitter->BeginLoading();
         b.splitter->SetMaximized(true);
         // No check: -1 only has to leave the splitter usable for exercise().
         b.splitter->WriteRestoreSize(-1);
         b.splitter->Loaded();
         b.splitter->SetMaximized(false);
     },
     nullptr},
};

class SplitterDoors : public ::testing::TestWithParam<std::tuple<Door, TKitAlign>> {};

TEST_P(SplitterDoors, HeldAndUsable) {
    const auto& [door, align] = GetParam();
    Bar b(align);
    door.set(b);
    if (door.check) door.check(b);
    b.exercise();
}

// Names each case door_alignment by indexing aligns with the TKitAlign value, so the array's order
// must match the enum's values.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Door, TKitAlign>>& info) {
    static const char* const aligns[] = {"None", "Top", "Bottom", "Left", "Right"};
    return std::string(std::get<0>(info.param).name) + "_" + aligns[std::get<1>(info.param)];
}

// Thirteen doors times the four listed alignments gives 52 cases, each named by CaseName.
INSTANTIATE_TEST_SUITE_P(Doors, SplitterDoors,
                         ::testing::Combine(::testing::ValuesIn(kDoors),
                                            ::testing::Values(kaLeft, kaRight, kaTop, kaBottom)),
                         CaseName);

}  // namespace
