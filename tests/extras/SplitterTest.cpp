/*
 * Checks TKitSplitter as a user and a form loader see it: its defaults and the clamping of its
 * setters, collapsing and restoring the pane by a grip click, a drag or its flags, the geometry of
 * its buttons, and how the grip, arrows, texture and cursor are painted. Most tests build a
 * LeftPane, whose handlers append event names to events so that the order of OnMaximize,
 * OnMinimize, OnRestore and OnClose can be compared. Drag moves the pointer by a fixed screen
 * offset while the bar moves under it, and the two arrow helpers read grabbed pixels to tell which
 * way an arrow points.
 */
#include "extras/KitSplitter.h"

#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace cb::extras;
using cb::gfx::TColor;

namespace {

// A parent 600 x 400 with a pane at the left, the splitter and the rest.
struct LeftPane {
    QWidget form;
    QWidget* pane = new QWidget(&form);
    TKitSplitter* splitter = new TKitSplitter(&form);
    QWidget* rest = new QWidget(&form);
    std::vector<std::string> events;

    LeftPane() {
        form.resize(600, 400);
        pane->setGeometry(0, 0, 200, 400);
        splitter->move(200, 0);
        splitter->resize(10, 400);
        rest->setGeometry(210, 0, 390, 400);
        // MinSize 30 is the width the collapsed pane is expected to keep in the tests below.
        splitter->SetMinSize(30);
        splitter->OnMaximize = [this](TKitSplitter*) { events.push_back("max"); };
        splitter->OnMinimize = [this](TKitSplitter*) { events.push_back("min"); };
        splitter->OnRestore = [this](TKitSplitter*) { events.push_back("restore"); };
        splitter->OnClose = [this](TKitSplitter*) { events.push_back("close"); };
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QPoint Grip() const { return splitter->ButtonRect().center(); }
};

// Presses at From, moves the pointer by Delta and releases it there; the
// splitter moves under the pointer meanwhile.
void Drag(TKitSplitter* s, QPoint from, QPoint delta) {
    // The target is fixed in global coordinates before the press, because the splitter moves
    // during the drag and a local point taken later would be relative to its new place.
    const QPoint target = s->mapToGlobal(from) + delta;
    QTest::mousePress(s, Qt::LeftButton, {}, from);
    // Built by hand so that the move carries LeftButton as held, with its local point mapped from
    // the global target.
    QMouseEvent move(QEvent::MouseMove, QPointF(s->mapFromGlobal(target)), QPointF(target), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(s, &move);
    // Mapped again after the move, so the release lands on the same screen point in the splitter's
    // new coordinates.
    QTest::mouseRelease(s, Qt::LeftButton, {}, s->mapFromGlobal(target));
}

// The columns of the upper arrow that hold arrow pixels, counted per column:
// the base is the longest column.
int ArrowBaseColumn(TKitSplitter* s) {
    const QImage img = s->grab().toImage();
    const QRgb arrow = cb::gfx::ToQColor(s->ArrowColor()).rgb();
    const QRect br = s->ButtonRect();
    // Scans every column over the 20 rows below the button's top; the strict > keeps the leftmost
    // column on ties.
    int best = -1, bestCount = 0;
    for (int x = 0; x < img.width(); ++x) {
        int count = 0;
        for (int y = br.top(); y < br.top() + 20; ++y) count += img.pixel(x, y) == arrow;
        if (count > bestCount) best = x, bestCount = count;
    }
    return best;
}

// The leftmost column holding exactly one arrow pixel over the same 20 rows, taken as the tip, or
// -1 when there is none; an apex left of the base means the arrow points left.
int ArrowApexColumn(TKitSplitter* s) {
    const QImage img = s->grab().toImage();
    const QRgb arrow = cb::gfx::ToQColor(s->ArrowColor()).rgb();
    const QRect br = s->ButtonRect();
    for (int x = 0; x < img.width(); ++x) {
        int count = 0;
        for (int y = br.top(); y < br.top() + 20; ++y) count += img.pixel(x, y) == arrow;
        if (count == 1) return x;
    }
    return -1;
}

}  // namespace

TEST(Splitter, DefaultsOfTheConstruction) {
    TKitSplitter s;
    EXPECT_EQ(std::string(TKitSplitter::Version()), "TKitSplitter v2.03");
    EXPECT_TRUE(s.AllowDrag());
    EXPECT_TRUE(s.ShowButton());
    EXPECT_EQ(s.ButtonStyle(), bsNetscape);
    EXPECT_EQ(s.WindowsButtons(), unsigned(wbMin | wbMax | wbClose));
    EXPECT_EQ(s.ButtonWidthType(), btwPixels);
    EXPECT_EQ(s.ButtonWidth(), 100);
    EXPECT_EQ(s.ReadRestoreSize(), -1);
    EXPECT_EQ(s.Thickness(), 10);
    EXPECT_EQ(s.ArrowColor(), 0x800000u);
    EXPECT_EQ(s.ButtonHighlightColor(), 0xFFCFCFu);
    EXPECT_EQ(s.TextureColor1(), 0xFFFFFFu);
    EXPECT_EQ(s.TextureColor2(), 0x800000u);
    EXPECT_FALSE(s.Maximized() || s.Minimized() || s.Beveled() || s.AutoHighlightColor());

    // 250 pixels switched to percent is held to 100, and -5 is then held to 0, so percent widths
    // stay within 0-100.
    s.SetButtonWidth(250);
    s.SetButtonWidthType(btwPercentage);
    EXPECT_EQ(s.ButtonWidth(), 100);
    s.SetButtonWidth(-5);
    EXPECT_EQ(s.ButtonWidth(), 0);
    // While AutoHighlightColor is on, the highlight reads as KitAutoHighlightColor(); turning it
    // off brings back the earlier 0xFFCFCF.
    s.SetAutoHighlightColor(true);
    EXPECT_EQ(s.ButtonHighlightColor(), KitAutoHighlightColor());
    s.SetAutoHighlightColor(false);
    EXPECT_EQ(s.ButtonHighlightColor(), 0xFFCFCFu);
}

TEST(Splitter, ClickOnTheGripCollapsesAndRestoresThePane) {
    LeftPane f;
    // The pane on the splitter's left is found as the sized control, and its 200-pixel width is
    // taken as the restore size before any click.
    EXPECT_EQ(f.splitter->FindSizedControl(), f.pane);
    EXPECT_EQ(f.splitter->ReadRestoreSize(), 200);
    // Before the collapse the arrows point left: apex left of the base.
    EXPECT_LT(ArrowApexColumn(f.splitter), ArrowBaseColumn(f.splitter));

    std::filesystem::create_directories(std::string(CB_BIN_DIR) + "/../screenshots");
    f.form.grab().save(QString(CB_BIN_DIR) + "/../screenshots/splitter_open.png");

    // A click collapses the pane to MinSize 30 and the bar follows it to x 30, firing only
    // OnMaximize.
    QTest::mouseClick(f.splitter, Qt::LeftButton, {}, f.Grip());
    EXPECT_TRUE(f.splitter->Maximized());
    EXPECT_EQ(f.pane->width(), 30);
    EXPECT_EQ(f.splitter->x(), 30);
    EXPECT_EQ(f.events, std::vector<std::string>{"max"});
    EXPECT_GT(ArrowApexColumn(f.splitter), ArrowBaseColumn(f.splitter));
    f.form.grab().save(QString(CB_BIN_DIR) + "/../screenshots/splitter_collapsed.png");

    // The second click returns the pane to its restore size of 200 and fires OnRestore.
    QTest::mouseClick(f.splitter, Qt::LeftButton, {}, f.Grip());
    EXPECT_FALSE(f.splitter->Maximized());
    EXPECT_EQ(f.pane->width(), 200);
    EXPECT_EQ(f.splitter->x(), 200);
    EXPECT_EQ(f.events, (std::vector<std::string>{"max", "restore"}));
}

// A press on the grip moved by less than 6 pixels either way counts as a click and collapses the
// pane; a move of 6 or more drags it to 200 + dx, e.g. 180 for -20, and that width becomes the
// restore size.
TEST(Splitter, PressOnTheGripMovedSixPixelsIsADrag) {
    struct Case {
        int dx;
        bool click;
    } cases[] = {{5, true}, {-5, true}, {6, false}, {-20, false}};
    for (const auto& c : cases) {
        LeftPane f;
        Drag(f.splitter, f.Grip(), QPoint(c.dx, 0));
        EXPECT_EQ(f.splitter->Maximized(), c.click) << c.dx;
        EXPECT_EQ(f.pane->width(), c.click ? 30 : 200 + c.dx) << c.dx;
        EXPECT_EQ(f.splitter->ReadRestoreSize(), c.click ? 200 : 200 + c.dx) << c.dx;
    }
}

TEST(Splitter, DraggingToTheMinimumMaximizesAndOutAgainRestores) {
    LeftPane f;
    // y 350 is below the grip, which spans y 150-249 on this 400-pixel bar, so the press starts a
    // drag.
    const QPoint bar(5, 350);  // off the grip
    // Dragging 400 pixels left asks for a negative width; the pane is held at MinSize 30 and the
    // splitter reports itself maximized.
    Drag(f.splitter, bar, QPoint(-400, 0));
    EXPECT_TRUE(f.splitter->Maximized());
    EXPECT_EQ(f.pane->width(), 30);
    EXPECT_EQ(f.events, std::vector<std::string>{"max"});

    // From x 30, a drag of 120 pixels right gives a 150-pixel pane, which restores the splitter
    // and becomes the new restore size.
    Drag(f.splitter, bar, QPoint(120, 0));
    EXPECT_FALSE(f.splitter->Maximized());
    EXPECT_EQ(f.pane->width(), 150);
    EXPECT_EQ(f.splitter->ReadRestoreSize(), 150);
    EXPECT_EQ(f.events, (std::vector<std::string>{"max", "restore"}));

    // The pane never takes the other side's last MinSize pixels.
    Drag(f.splitter, bar, QPoint(2000, 0));
    EXPECT_EQ(f.pane->width(), 600 - 10 - 30);
}

TEST(Splitter, MinimizeAfterMaximizeKeepsTheFirstRestoreSize) {
    LeftPane f;
    f.splitter->SetMaximized(true);
    EXPECT_EQ(f.pane->width(), 30);
    // Minimizing a maximized bar clears Maximized and fires OnMinimize, but the restore size stays
    // at the 200 saved before the first collapse, so clearing Minimized returns the pane to 200.
    f.splitter->SetMinimized(true);
    EXPECT_FALSE(f.splitter->Maximized());
    EXPECT_TRUE(f.splitter->Minimized());
    EXPECT_EQ(f.pane->width(), 30);  // -3000 for a left pane
    EXPECT_EQ(f.splitter->ReadRestoreSize(), 200);
    f.splitter->SetMinimized(false);
    EXPECT_EQ(f.pane->width(), 200);
    EXPECT_EQ(f.events, (std::vector<std::string>{"max", "min", "restore"}));
}

TEST(Splitter, LoadingACollapsedFormKeepsItsSizes) {
    LeftPane f;
    // Inside BeginLoading and Loaded the flag and the restore size are taken as stored: the pane
    // is not moved from 200 and no handler runs.
    f.splitter->BeginLoading();
    f.splitter->SetMaximized(true);
    f.splitter->WriteRestoreSize(150);
    f.splitter->Loaded();
    EXPECT_TRUE(f.splitter->Maximized());
    // StoresRestorePos is true while the pane is collapsed, and goes false once
    // SetMaximized(false) has moved the pane back to the stored 150.
    EXPECT_TRUE(f.splitter->StoresRestorePos());
    EXPECT_EQ(f.pane->width(), 200);
    EXPECT_EQ(f.splitter->ReadRestoreSize(), 150);
    EXPECT_TRUE(f.events.empty());
    f.splitter->SetMaximized(false);
    EXPECT_EQ(f.pane->width(), 150);
    EXPECT_FALSE(f.splitter->StoresRestorePos());
}

// Expected grip rectangles. For example, kaTop at 500 wide with 20 percent gives a rectangle 100
// long at x (500 - 100) / 2 = 200, inset 1 pixel across the 10-pixel thickness to a height of 8.
// Beveled narrows it to 2 pixels at x 4, and width 0 gives no button. The Windows style puts a
// 25-long strip at the far end of a bottom bar (474 = 500 - 1 - 25) and at the start of a left
// bar.
TEST(Splitter, ButtonRectangles) {
    struct Case {
        TKitAlign align;
        QSize size;
        TKitButtonStyle style;
        TKitButtonWidthType type;
        int width;
        bool beveled;
        QRect rect;
    } cases[] = {
        {kaTop, {500, 10}, bsNetscape, btwPercentage, 20, false, QRect(200, 1, 100, 8)},
        {kaLeft, {10, 400}, bsNetscape, btwPixels, 100, false, QRect(1, 150, 8, 100)},
        {kaLeft, {10, 400}, bsNetscape, btwPixels, 100, true, QRect(4, 150, 2, 100)},
        {kaLeft, {10, 400}, bsNetscape, btwPixels, 0, false, QRect()},
        {kaBottom, {500, 10}, bsWindows, btwPixels, 100, false, QRect(474, 1, 25, 8)},
        {kaLeft, {10, 400}, bsWindows, btwPixels, 100, false, QRect(1, 1, 8, 25)},
    };
    for (const auto& c : cases) {
        QWidget parent;
        TKitSplitter s(&parent);
        s.SetAlign(c.align);
        s.SetButtonStyle(c.style);
        s.SetButtonWidthType(c.type);
        s.SetButtonWidth(c.width);
        s.SetBeveled(c.beveled);
        s.resize(c.size);
        EXPECT_EQ(s.ButtonRect(), c.rect) << c.align << " " << c.style << " " << c.beveled;
    }
}

TEST(Splitter, NoButtonWhenHiddenOrDisabled) {
    LeftPane f;
    const QPoint grip = f.Grip();
    // frame is the button's first column, read at the grip's height; while the button shows, that
    // pixel differs from the face colour.
    const int frame = f.splitter->ButtonRect().left();
    const QRgb face = cb::gfx::ToQColor(f.splitter->Color()).rgb();
    auto gripPixel = [&] { return f.splitter->grab().toImage().pixel(frame, grip.y()); };
    EXPECT_NE(gripPixel(), face);
    // Disabling the splitter or hiding the button paints that pixel in the face colour. A hidden
    // button also has an empty rectangle, so a click there no longer collapses the pane.
    f.splitter->setEnabled(false);
    EXPECT_EQ(gripPixel(), face);
    f.splitter->setEnabled(true);
    f.splitter->SetShowButton(false);
    EXPECT_EQ(gripPixel(), face);
    EXPECT_TRUE(f.splitter->ButtonRect().isEmpty());
    QTest::mouseClick(f.splitter, Qt::LeftButton, {}, grip);
    EXPECT_FALSE(f.splitter->Maximized());
}

TEST(Splitter, CaptionButtonsOfABottomBar) {
    QWidget form;
    form.resize(500, 400);
    auto* top = new QWidget(&form);
    top->setGeometry(0, 0, 500, 290);
    auto* s = new TKitSplitter(&form);
    s->SetAlign(kaBottom);
    s->setGeometry(0, 290, 500, 10);
    auto* chart = new QWidget(&form);
    chart->setGeometry(0, 300, 500, 100);
    s->SetButtonStyle(bsWindows);
    s->SetWindowsButtons(wbMax | wbClose);
    int closed = 0;
    s->OnClose = [&](TKitSplitter*) { ++closed; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect br = s->ButtonRect();  // two squares of 8 at the right end
    // The max point is 3 pixels into the left square and the close point 2 pixels from the right
    // end, both on the strip's middle row.
    const QPoint maxButton(br.left() + 3, br.center().y()), closeButton(br.right() - 2, br.center().y());
    EXPECT_EQ(s->CaptionButtonAt(maxButton.x(), maxButton.y()), wbMax);
    EXPECT_EQ(s->CaptionButtonAt(closeButton.x(), closeButton.y()), wbClose);
    // A point off both squares is expected to give wbMin.
    EXPECT_EQ(s->CaptionButtonAt(5, 5), wbMin);

    QTest::mouseClick(s, Qt::LeftButton, {}, closeButton);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(s->Maximized());
    QTest::mouseClick(s, Qt::LeftButton, {}, maxButton);
    EXPECT_TRUE(s->Maximized());
    // On a maximized bottom bar the upper widget shrinks to MinSize 30 and the chart takes the
    // rest: 400 - 10 - 30 = 360.
    EXPECT_EQ(chart->height(), 400 - 10 - 30);  // +3000 for a bottom pane
    EXPECT_EQ(top->height(), 30);
    // A click 3 pixels into the left square restores both widgets, to 290 and 100.
    QTest::mouseClick(s, Qt::LeftButton, {}, s->ButtonRect().topLeft() + QPoint(3, 3));
    EXPECT_FALSE(s->Maximized());
    EXPECT_EQ(chart->height(), 100);
    EXPECT_EQ(top->height(), 290);
}

// In a layout the pane's fixed width is what changes: it drops to 30 on collapse and returns to
// 180 on restore, and the layout places the bar at x 180 and then at x 30.
TEST(Splitter, PaneInALayoutGetsAFixedWidth) {
    QWidget form;
    form.resize(600, 300);
    auto* layout = new QHBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pane = new QWidget;
    pane->setFixedWidth(180);
    auto* s = new TKitSplitter;
    layout->addWidget(pane);
    layout->addWidget(s);
    layout->addWidget(new QWidget, 1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(s->x(), 180);
    QTest::mouseClick(s, Qt::LeftButton, {}, s->ButtonRect().center());
    EXPECT_TRUE(s->Maximized());
    EXPECT_EQ(pane->width(), 30);
    EXPECT_EQ(s->x(), 30);
    QTest::mouseClick(s, Qt::LeftButton, {}, s->ButtonRect().center());
    EXPECT_EQ(pane->width(), 180);
}

TEST(Splitter, GripLightsUpUnderThePointer) {
    LeftPane f;
    f.splitter->SetButtonCursor(Qt::PointingHandCursor);
    const QRect br = f.splitter->ButtonRect();
    const QPoint fillPixel(br.left() + 2, br.top() + 2);  // inside the frame and white lines
    auto fill = [&] { return f.splitter->grab().toImage().pixel(fillPixel); };
    const QRgb normal = fill();
    EXPECT_EQ(normal, cb::gfx::ToQColor(f.splitter->ButtonColor()).rgb());

    // Over the grip, the fill turns to the default highlight 0xFFCFCF and the cursor to the button
    // cursor set above. Off the grip both return, with SplitHCursor for this vertical bar.
    QTest::mouseMove(f.splitter, f.Grip());
    EXPECT_TRUE(f.splitter->Highlighted());
    EXPECT_EQ(fill(), cb::gfx::ToQColor(0xFFCFCF).rgb());
    EXPECT_EQ(f.splitter->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseMove(f.splitter, QPoint(5, 20));
    EXPECT_FALSE(f.splitter->Highlighted());
    EXPECT_EQ(fill(), normal);
    EXPECT_EQ(f.splitter->cursor().shape(), Qt::SplitHCursor);

    // Without dragging the bar shows the button cursor everywhere.
    f.splitter->SetAllowDrag(false);
    QTest::mouseMove(f.splitter, QPoint(5, 25));
    EXPECT_EQ(f.splitter->cursor().shape(), Qt::PointingHandCursor);
}

namespace {

// The grip's arrows point at the pane (away from it while maximized) for
// every alignment, and the texture between them repeats a 3 x 3 cell with
// TextureColor1 at (1, 1) and TextureColor2 at (2, 2).
TEST(Splitter, ArrowsPointAtThePaneAndTheTextureRepeats) {
    for (TKitAlign align : {kaTop, kaBottom, kaLeft, kaRight})
        for (bool maximized : {false, true}) {
            SCOPED_TRACE(std::to_string(align) + (maximized ? " maximized" : ""));
            QWidget parent;
            auto* s = new TKitSplitter(&parent);
            s->SetAlign(align);
            const bool horizontal = align == kaTop || align == kaBottom;
            s->resize(horizontal ? QSize(500, 11) : QSize(11, 300));
            s->BeginLoading();  // the flag alone, without a pane
            s->SetMaximized(maximized);
            s->SetTextureColor1(0x0000FF);
            s->SetTextureColor2(0x00FF00);
            parent.show();
            const QImage img = s->grab().toImage();
            const QRect br = s->ButtonRect();
            const QRgb arrow = cb::gfx::ToQColor(s->ArrowColor()).rgb();
            // Arrow pixels of the first arrow counted per line across the bar.
            std::map<int, int> perLine;
            // Walks the first 20 pixels along the bar from the button's start and every line
            // across it, counting arrow pixels per line.
            for (int along = 0; along < 20; ++along)
                for (int across = 0; across < 11; ++across) {
                    const QPoint p = horizontal ? QPoint(br.left() + along, across) : QPoint(across, br.top() + along);
                    if (img.pixel(p) == arrow) ++perLine[across];
                }
            ASSERT_FALSE(perLine.empty());
            // The line with the most arrow pixels is the base and the line with the fewest is the
            // apex, taking the first such line on ties; apex < base means the arrow points up or
            // left.
            const int base = std::max_element(perLine.begin(), perLine.end(), [](auto a, auto b) {
                                 return a.second < b.second;
                             })->first;
            const int apex = std::min_element(perLine.begin(), perLine.end(), [](auto a, auto b) {
                                 return a.second < b.second;
                             })->first;
            const bool towardsStart = align == kaTop || align == kaLeft;  // up or left
            // For example, kaLeft not collapsed: towardsStart is true and maximized is false, so
            // the apex must lie left of the base, towards the pane; collapsing flips this.
            EXPECT_EQ(apex < base, towardsStart != maximized);

            // Texture in the middle of the grip.
            const QRgb t1 = qRgb(255, 0, 0), t2 = qRgb(0, 255, 0);
            const QPoint mid = br.center();
            int ones = 0;
            QPoint one;
            // Scans a 9 x 9 square around the grip's centre, which is wide enough to hold a whole
            // 3 x 3 cell, and keeps the first t1 pixel in row order.
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const QRgb c = img.pixel(mid + QPoint(dx, dy));
                    if (c == t1 && !ones++) one = mid + QPoint(dx, dy);
                }
            ASSERT_GT(ones, 0);
            // From that pixel, the other colour sits one step diagonally, and the same colour
            // appears again 3 pixels right and 3 pixels down.
            EXPECT_EQ(img.pixel(one + QPoint(1, 1)), t2);
            EXPECT_EQ(img.pixel(one + QPoint(3, 0)), t1);
            EXPECT_EQ(img.pixel(one + QPoint(0, 3)), t1);
        }
}

// With AllowDrag off the bar does not drag, but a click on the grip still
// collapses and restores the pane.
TEST(Splitter, WithoutDraggingAClickOnTheGripStillCollapses) {
    LeftPane f;
    f.splitter->SetAllowDrag(false);
    Drag(f.splitter, QPoint(5, 20), QPoint(40, 0));
    EXPECT_EQ(f.pane->width(), 200);
    QTest::mouseClick(f.splitter, Qt::LeftButton, {}, f.Grip());
    EXPECT_TRUE(f.splitter->Maximized());
    EXPECT_EQ(f.pane->width(), 30);
    QTest::mouseClick(f.splitter, Qt::LeftButton, {}, f.Grip());
    EXPECT_EQ(f.pane->width(), 200);
    EXPECT_EQ(f.events, (std::vector<std::string>{"max", "restore"}));
}

}  // namespace
